/*
 * Keeps named presets in memory as one JSON object and mirrors it to a file. The constructor loads
 * the file; save and remove first put their questions through ComposerUi, then change the object,
 * then have write replace the file. If that fails, the failure mode decides whether the object
 * returns to the copy taken before the change.
 */
#include "options/preset_file.h"

#include "platform/json_parse.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace sorvik::options {

using ojson = nlohmann::ordered_json;

PresetFile::PresetFile(QString path, ComposerUi& ui, OnFailedWrite on_failed_write)
    : path_(std::move(path)), on_failed_write_(on_failed_write) {
    QFile f(path_);
    // A file that does not exist yet is a normal start without presets, so no error is shown.
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        ui.show({ComposerMessage::Kind::Error, QStringLiteral("Error"), QStringLiteral("프리셋 파일을 불러오는 중 오류가 발생했습니다.")});
        return;
    }
    const QByteArray bytes = f.readAll();
    ojson doc = platform::parse_ordered_json(bytes);
    // Valid JSON such as a list is refused too, because names and find work on the keys of an
    // object.
    if (doc.is_discarded() || !doc.is_object()) {
        ui.show({ComposerMessage::Kind::Error, QStringLiteral("Error"), QStringLiteral("프리셋 파일을 불러오는 중 오류가 발생했습니다.")});
        return;
    }
    presets_ = std::move(doc);
}

QStringList PresetFile::names() const {
    QStringList out;
    for (auto it = presets_.begin(); it != presets_.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

// The pointer leads into presets_, so it must not be kept across a save or remove, which can move
// or replace the entries.
const ojson* PresetFile::find(const QString& name) const {
    auto it = presets_.find(name.toStdString());
    return it == presets_.end() ? nullptr : &*it;
}

bool PresetFile::write(ComposerUi& ui) {
    QString error;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    bool ok = false;
    // dump throws when a string is not valid UTF-8; the catch turns that into the same error box
    // as a failed write.
    try {
        ok = workbook::write_file_atomically(path_, QByteArray::fromStdString(presets_.dump(4)), &error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!ok)
        ui.show({ComposerMessage::Kind::Error, QStringLiteral("Error"),
                 QStringLiteral("프리셋을 저장하는 중 오류가 발생했습니다: %1").arg(error)});
    return ok;
}

bool PresetFile::save(const QString& entry_text, const ojson& preset, ComposerUi& ui) {
    const QString name = entry_text.trimmed();
    if (name.isEmpty()) {
        ui.show({ComposerMessage::Kind::Warning, QStringLiteral("Warning"), QStringLiteral("프리셋 이름을 입력해주세요.")});
        return false;
    }
    if (find(name) &&
        !ui.ask_yes_no(QStringLiteral("Overwrite"), QStringLiteral("프리셋 '%1'을(를) 덮어쓰시겠습니까?").arg(name)))
        return false;
    // The whole object is copied, so going back restores an overwritten preset's old content as
    // well as the order of the names.
    const ojson before = presets_;
    presets_[name.toStdString()] = preset;
    if (!write(ui)) {
        if (on_failed_write_ == OnFailedWrite::Revert) presets_ = before;
        return false;
    }
    ui.show({ComposerMessage::Kind::Info, QStringLiteral("Success"), QStringLiteral("프리셋 '%1'이(가) 저장되었습니다.").arg(name)});
    return true;
}

bool PresetFile::remove(const QString& shown_text, ComposerUi& ui) {
    if (shown_text.isEmpty()) {
        ui.show({ComposerMessage::Kind::Warning, QStringLiteral("Warning"), QStringLiteral("삭제할 프리셋을 선택해주세요.")});
        return false;
    }
    // The prompt, or any text that names no saved preset: nothing to delete.
    if (!find(shown_text)) return false;
    if (!ui.ask_yes_no(QStringLiteral("Confirm Delete"),
                       QStringLiteral("프리셋 '%1'을(를) 삭제하시겠습니까?").arg(shown_text)))
        return false;
    const ojson before = presets_;
    presets_.erase(shown_text.toStdString());
    if (!write(ui)) {
        if (on_failed_write_ == OnFailedWrite::Revert) presets_ = before;
        return false;
    }
    ui.show({ComposerMessage::Kind::Info, QStringLiteral("Deleted"), QStringLiteral("프리셋 '%1'이(가) 삭제되었습니다.").arg(shown_text)});
    return true;
}

}  // namespace sorvik::options

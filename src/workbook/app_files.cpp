/*
 * Keeps two small JSON records in the application's data directory: the workbook saved last and
 * the list of recent ones. Failed writes and unparsable content are logged as warnings, and the
 * caller goes on with an empty result or false. An unusable last-saved record is deleted on
 * loading, while an unusable recent list stays on disk until the next save replaces it.
 * RecentFiles writes its whole list after each change, so load must run before the first add, or
 * the stored list is replaced by that one path.
 */
#include "workbook/app_files.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "workbook/file_util.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace sorvik::workbook {

namespace {
void note(const QString& text) { root_logger().warning(text); }

// Nothing means the file could not be opened, a missing one included; an empty file gives an empty
// array and is left to the parser.
std::optional<QByteArray> read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}
}  // namespace

bool write_last_saved_file(const QString& excel_file, QString* error) {
    nlohmann::ordered_json j;
    j["last_saved_file"] = excel_file.toStdString();
    const std::string text = j.dump(-1, ' ', false);
    QString err;
    if (!write_file_atomically(app_data_file(LAST_SAVED_FILE_NAME), QByteArray::fromStdString(text), &err)) {
        note(QStringLiteral("last_saved_file.json not written: %1").arg(err));
        if (error) *error = err;
        return false;
    }
    return true;
}

std::optional<QString> load_recent_file_info() {
    const QString path = app_data_file(LAST_SAVED_FILE_NAME);
    std::optional<QString> result;
    if (auto data = read_all(path)) {
        std::string why;
        const auto j = platform::parse_json(*data, &why);
        if (j.is_discarded())
            note(QStringLiteral("last_saved_file.json unreadable: %1").arg(QString::fromStdString(why)));
        else if (j.is_object() && j.contains("last_saved_file") && j["last_saved_file"].is_string())
            result = nfc(QString::fromStdString(j["last_saved_file"].get<std::string>()));
    }
    // Each failure above ends here, so the next start does not meet the same bad record. Whether
    // the workbook itself still exists is not checked.
    if (!result) delete_last_saved_file_info();
    return result;
}

void delete_last_saved_file_info() {
    const QString path = app_data_file(LAST_SAVED_FILE_NAME);
    // Tested first so that a missing record causes no warning.
    if (QFileInfo::exists(path) && !QFile::remove(path)) note(QStringLiteral("cannot delete %1").arg(path));
}

void RecentFiles::load() {
    paths_.clear();
    auto data = read_all(app_data_file(RECENT_FILES_NAME));
    if (!data) return;
    std::string why;
    const auto j = platform::parse_json(*data, &why);
    if (j.is_discarded()) {
        note(QStringLiteral("recent_files.json unreadable: %1").arg(QString::fromStdString(why)));
        return;
    }
    if (!j.is_array()) return;
    // The list is not cut here: a file with 14 paths gives 14, and the next add brings it down to
    // ten.
    for (const auto& v : j)
        if (v.is_string()) paths_.append(QString::fromStdString(v.get<std::string>()));
}

bool RecentFiles::save(QString* error) const {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& p : paths_) j.push_back(p.toStdString());
    QString err;
    if (!write_file_atomically(app_data_file(RECENT_FILES_NAME), QByteArray::fromStdString(j.dump(-1, ' ', true)),
                               &err)) {
        note(QStringLiteral("recent_files.json not written: %1").arg(err));
        if (error) *error = err;
        return false;
    }
    return true;
}

void RecentFiles::add(const QString& file_path) {
    // Removing first keeps the path from standing twice: adding B to A, B, C gives B, A, C. Paths
    // are compared as exact text, so another spelling of the same file is a second entry.
    paths_.removeAll(file_path);
    paths_.prepend(file_path);
    while (paths_.size() > MAX_RECENT_FILES) paths_.removeLast();
    // A failed write is only logged; the list in memory keeps the change.
    save();
}

void RecentFiles::clear() {
    paths_.clear();
    save();
}

std::vector<RecentMenuEntry> recent_files_menu_entries(const QStringList& paths) {
    std::vector<RecentMenuEntry> out;
    // The full path goes along because two workbooks in different folders can share one label.
    for (const auto& p : paths) out.push_back({RecentMenuEntry::File, QFileInfo(p).fileName(), p});
    if (!paths.isEmpty()) {
        out.push_back({RecentMenuEntry::Separator, {}, {}});
        out.push_back({RecentMenuEntry::ClearList, QStringLiteral("최근 파일 목록 삭제"), {}});
    }
    return out;
}

}  // namespace sorvik::workbook

/*
 * Writes and copies files through the platform layer's staged files, and sweeps up temporaries
 * that interrupted work left behind. A copy goes through StagedCopy in two steps: copy_from fills
 * and flushes a new file in the target folder, then place sets its times and gives it its name,
 * and a failure in either discards the staged file. copy_file_keeping_times runs both steps at
 * once, while other callers may keep the copy waiting between them. The two stray removers share
 * one sweep and differ in the folders and temporary names they pass to it.
 */
#include "workbook/file_util.h"

#include "platform/file_copy.h"
#include "platform/temp_files.h"
#include "shared/logging.h"
#include "shared/file_failure_texts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace sorvik::workbook {

namespace {
// Goes through UTF-16, which std::filesystem::path converts itself; a narrow string would depend
// on the system's code page on Windows.
std::filesystem::path fs_path(const QString& p) { return std::filesystem::path(p.toStdU16String()); }

// Removes the files of `folder` that are temporary files of `names` and abandoned: those that
// got their name while held at once, the others once they are old enough.
int remove_stray_temporaries(const QString& folder, const platform::TemporaryNames& names, const QDateTime& now) {
    const QDir dir(folder);
    // QDir takes an empty path as the current directory, so without this test the sweep would run
    // there.
    if (folder.isEmpty() || !dir.exists()) return 0;
    const QDateTime older_than = now.addSecs(-STRAY_TEMPORARY_AGE_SECONDS);
    int removed = 0;
    // Hidden is needed for names that begin with a dot. The pattern only narrows the list; kind_of
    // decides what is ours.
    for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const platform::TemporaryKind kind = names.kind_of(name);
        if (kind == platform::TemporaryKind::None) continue;
        const QString path = dir.filePath(name);
        // The null time stands for no age limit. The call may decline to remove a file, so only a
        // true result is counted and logged.
        if (platform::remove_abandoned_temporary(path, kind == platform::TemporaryKind::Linked ? QDateTime() : older_than)) {
            ++removed;
            root_logger().info(QStringLiteral("removed %1, left by an interrupted save").arg(path));
        }
    }
    return removed;
}
}  // namespace

bool write_file_atomically(const QString& path, const QByteArray& data, QString* error) {
    QString why;
    int error_number = 0;
    if (platform::write_file_atomically(path, data, &why, std::nullopt, &error_number)) return true;
    if (error) *error = write_failure_text(error_number, why, WrittenFile::Program);
    return false;
}

bool StagedCopy::copy_from(const QString& from, QString* error) {
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        file_.discard();
        return false;
    };
    // Cleared first, so that a failed second copy cannot leave the first one's success standing.
    ready_ = false;
    QFile in(from);
    // The source is opened before the staged file is created, so an unreadable source creates no
    // new file.
    if (!in.open(QIODevice::ReadOnly)) return failed(in.errorString());
    if (!file_.create(folder_, platform::copy_temporary_names())) return failed(file_.error());
    QString why;
    if (!platform::copy_rest_of_file(in, file_.device(), &why)) return failed(why);
    // Buffered bytes can still fail to be written here, on a full disk for instance, so the copy
    // counts as ready only afterwards.
    if (!file_.flush()) return failed(file_.error());
    ready_ = true;
    return true;
}

bool StagedCopy::place(const QString& to, bool overwrite, const QDateTime& accessed, const QDateTime& modified,
                       QString* error, const std::function<bool()>& before_rename) {
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        file_.discard();
        return false;
    };
    if (!ready_) return failed(QStringLiteral("no copy to put at %1").arg(to));
    // One successful copy_from allows one place(), whatever its outcome; another call fails until
    // a new copy is made.
    ready_ = false;
    // Set before the file gets its name, so it appears at the target with these times already on
    // it.
    if (!file_.set_times(accessed, modified)) return failed(file_.error());
    if (before_rename && !before_rename()) return failed(QStringLiteral("the copy to %1 was stopped").arg(to));
    if (!file_.place(to, overwrite)) return failed(file_.error());
    file_.discard();  // closes it: it is in place
    return true;
}

bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error,
                             const std::function<bool()>& before_rename) {
    const QFileInfo src_info(from);
    if (!src_info.exists()) {
        if (error) *error = QStringLiteral("no file at %1").arg(from);
        return false;
    }
    // Read before the copy, because reading the source may change its access time.
    const QDateTime accessed = src_info.fileTime(QFileDevice::FileAccessTime);
    const QDateTime modified = src_info.fileTime(QFileDevice::FileModificationTime);
    // Written beside the target, then moved into place: a reader never sees half a copy.
    StagedCopy copy(QFileInfo(to).absolutePath());
    // place() is skipped when copy_from failed, so *error keeps the first reason.
    return copy.copy_from(from, error) && copy.place(to, overwrite, accessed, modified, error, before_rename);
}

int remove_stray_save_files(const QString& workbook, const QDateTime& now) {
    // Beside the workbook, and beside the file its links lead to, where its saves write.
    QStringList files{QFileInfo(workbook).absoluteFilePath()};
    if (const auto end = platform::resolve_links(workbook); end && !files.contains(*end)) files << *end;
    int removed = 0;
    for (const QString& file : files) {
        const QFileInfo info(file);
        // Names follow each file: for a link a.xlsx leading to data/b.xlsx, the link's folder is
        // searched for temporaries of a.xlsx and data for those of b.xlsx.
        removed += remove_stray_temporaries(info.absolutePath(), platform::save_temporary_names(info.fileName()), now);
    }
    return removed;
}

int remove_stray_copy_files(const QString& folder, const QDateTime& now) {
    return remove_stray_temporaries(folder, platform::copy_temporary_names(), now);
}

// A name stored as separate jamo, such as 한 in three parts, becomes the single composed syllable,
// so both spellings compare equal.
QString nfc(const QString& path) { return path.normalized(QString::NormalizationForm_C); }

// Asks the file system rather than comparing text, so a link and its target count as the same. A
// failed lookup gives false, not an exception.
bool same_file(const QString& a, const QString& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(fs_path(a), fs_path(b), ec);
    return !ec && same;
}

}  // namespace sorvik::workbook

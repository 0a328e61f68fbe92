#include "workbook/file_util.h"

#include "platform/temp_files.h"
#include "shared/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace sorvik::workbook {

namespace {
std::filesystem::path fs_path(const QString& p) { return std::filesystem::path(p.toStdU16String()); }

// Removes the files of `folder` whose names `ours` accepts, when abandoned and old enough.
int remove_stray_temporaries(const QString& folder, const std::function<bool(const QString&)>& ours,
                             const QDateTime& now) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return 0;
    const QDateTime older_than = now.addSecs(-STRAY_TEMPORARY_AGE_SECONDS);
    int removed = 0;
    for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours(name)) continue;
        const QString path = dir.filePath(name);
        if (platform::remove_abandoned_temporary(path, older_than)) {
            ++removed;
            root_logger().info(QStringLiteral("removed %1, left by an interrupted save").arg(path));
        }
    }
    return removed;
}
}  // namespace

bool write_file_atomically(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

StagedCopy::StagedCopy(const QString& folder) : tmp_(platform::copy_temporary_template(folder)) {
    tmp_.setAutoRemove(true);
}

bool StagedCopy::copy_from(const QString& from, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    if (!tmp_.open()) {
        if (error) *error = tmp_.errorString();
        return false;
    }
    // Live until renamed: the clean-up of the folder leaves it alone although its time is old.
    hold_ = platform::TemporaryHold(tmp_);
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        tmp_.remove();
        hold_.release();
        return false;
    };
#ifdef Q_OS_LINUX
    qint64 copied = 0;
    // File to file in the kernel (a workbook is in the page cache just after its save); where the
    // file systems do not allow it, the loop below copies what is left.
    for (;;) {
        const ssize_t n = ::copy_file_range(in.handle(), nullptr, tmp_.handle(), nullptr, std::size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        copied += n;
    }
    if (copied > 0 && (!in.seek(copied) || !tmp_.seek(copied))) return failed(tmp_.errorString());
#endif
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0 || (n > 0 && tmp_.write(buf, n) != n)) return failed(n < 0 ? in.errorString() : tmp_.errorString());
        if (n == 0) break;
    }
    if (!tmp_.flush()) return failed(tmp_.errorString());
    ready_ = true;
    return true;
}

bool StagedCopy::place(const QString& to, bool overwrite, const QDateTime& accessed, const QDateTime& modified,
                       QString* error, const std::function<bool()>& before_rename) {
    if (!ready_) {
        if (error) *error = QStringLiteral("no copy to put at %1").arg(to);
        return false;
    }
    ready_ = false;
    tmp_.setFileTime(accessed, QFileDevice::FileAccessTime);
    tmp_.setFileTime(modified, QFileDevice::FileModificationTime);
    const QString tmp_path = tmp_.fileName();
    tmp_.close();
    if (before_rename && !before_rename()) {
        if (error) *error = QStringLiteral("the copy to %1 was stopped").arg(to);
        return false;
    }
    if (overwrite) {
        std::error_code ec;
        std::filesystem::rename(fs_path(tmp_path), fs_path(to), ec);
        if (ec) {
            if (error) *error = QString::fromStdString(ec.message());
            return false;
        }
    } else {
        // QFile::rename refuses an existing target, so another file is never replaced.
        if (!QFile::rename(tmp_path, to)) {
            if (error) *error = QStringLiteral("%1 exists").arg(to);
            return false;
        }
    }
    tmp_.setAutoRemove(false);
    hold_.release();
    return true;
}

bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error,
                             const std::function<bool()>& before_rename) {
    const QFileInfo src_info(from);
    if (!src_info.exists()) {
        if (error) *error = QStringLiteral("no file at %1").arg(from);
        return false;
    }
    const QDateTime accessed = src_info.fileTime(QFileDevice::FileAccessTime);
    const QDateTime modified = src_info.fileTime(QFileDevice::FileModificationTime);
    // Written beside the target, then moved into place: a reader never sees half a copy.
    StagedCopy copy(QFileInfo(to).absolutePath());
    return copy.copy_from(from, error) && copy.place(to, overwrite, accessed, modified, error, before_rename);
}

int remove_stray_save_files(const QString& workbook, const QDateTime& now) {
    const QFileInfo info(workbook);
    const QString name = info.fileName();
    return remove_stray_temporaries(
        info.absolutePath(), [&](const QString& f) { return platform::is_save_temporary_name(f, name); }, now);
}

int remove_stray_copy_files(const QString& folder, const QDateTime& now) {
    return remove_stray_temporaries(folder, platform::is_copy_temporary_name, now);
}

QString nfc(const QString& path) { return path.normalized(QString::NormalizationForm_C); }

bool same_file(const QString& a, const QString& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(fs_path(a), fs_path(b), ec);
    return !ec && same;
}

}  // namespace sorvik::workbook

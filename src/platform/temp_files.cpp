#include "platform/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvik::platform {

namespace {
// QTemporaryFile puts six letters or digits in place of "XXXXXX".
const QString kRandomPart = QStringLiteral("[A-Za-z0-9]{6}");
}  // namespace

QString save_temporary_template(const QString& target) {
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX.tmp"));
}

bool is_save_temporary_name(const QString& file_name, const QString& target_name) {
    if (target_name.isEmpty()) return false;
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(target_name) + QStringLiteral("\\.") + kRandomPart +
        QStringLiteral("\\.tmp")));
    return re.match(file_name).hasMatch();
}

QString copy_temporary_template(const QString& folder) { return QDir(folder).filePath(QStringLiteral(".copy.XXXXXX")); }

bool is_copy_temporary_name(const QString& file_name) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("\\.copy\\.") + kRandomPart));
    return re.match(file_name).hasMatch();
}

TemporaryHold::TemporaryHold(QFileDevice& file) {
#ifdef Q_OS_UNIX
    // A duplicate shares the lock with the file's own descriptor and keeps it once that is closed.
    if (file.handle() < 0) return;
    fd_ = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) release();
#else
    (void)file;  // an open file cannot be deleted here
#endif
}

TemporaryHold& TemporaryHold::operator=(TemporaryHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void TemporaryHold::release() {
#ifdef Q_OS_UNIX
    if (fd_ >= 0) ::close(fd_);
#endif
    fd_ = -1;
}

bool remove_abandoned_temporary(const QString& path, const QDateTime& older_than) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool removed = false;
    // The age is read from the file that is locked, and it is unlinked while the lock is held, so
    // a save that takes the file in between is never robbed of it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.st_mtime));
        struct stat now_at_path {};
        const bool same = ::lstat(native.constData(), &now_at_path) == 0 && now_at_path.st_ino == st.st_ino &&
                          now_at_path.st_dev == st.st_dev;
        if (same && modified < older_than) removed = ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return removed;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.lastModified() >= older_than) return false;
    return QFile::remove(path);  // fails while a live save holds the file open
#endif
}

std::unique_ptr<QTemporaryFile> open_scratch_file(const QString& prefix) {
    // Qt gives no folder when the one it is told of does not exist (the file would land in the
    // current folder).
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) return nullptr;
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(prefix + QStringLiteral(".XXXXXX")));
    if (!file->open()) return nullptr;
#ifdef Q_OS_UNIX
    QFile::remove(file->fileName());
#endif
    return file;
}

}  // namespace sorvik::platform

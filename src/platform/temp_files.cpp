#include "platform/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sorvik::platform {

namespace {
// Six letters or digits, as QTemporaryFile put in place of "XXXXXX" in older versions.
const QString kRandomPart = QStringLiteral("[A-Za-z0-9]{6}");
constexpr int kRandomLength = 6;
}  // namespace

QString cut_to_utf8_bytes(const QString& text, int max_bytes) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= max_bytes) return text;
    int end = std::max(max_bytes, 0);
    // A byte 10xxxxxx continues a character: the cut goes before the character it belongs to.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    return QString::fromUtf8(bytes.left(end));
}

namespace {
QString random_name_part() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < kRandomLength; ++i)
        part += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters) - 1)]);
    return part;
}

bool matches(const QString& file_name, const QString& prefix, const QString& suffix) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(QRegularExpression::escape(prefix) + kRandomPart +
                                                                    QRegularExpression::escape(suffix)));
    return re.match(file_name).hasMatch();
}

const QString kNamedSaveSuffix = QStringLiteral(".tmp");
const QString kLinkedSuffix = QStringLiteral(".new");
}  // namespace

QString TemporaryNames::make(TemporaryKind kind) const {
    return prefix + random_name_part() + (kind == TemporaryKind::Linked ? linked_suffix : named_suffix);
}

TemporaryKind TemporaryNames::kind_of(const QString& file_name) const {
    if (prefix.isEmpty()) return TemporaryKind::None;
    if (matches(file_name, prefix, named_suffix)) return TemporaryKind::Named;
    if (matches(file_name, prefix, linked_suffix)) return TemporaryKind::Linked;
    return TemporaryKind::None;
}

TemporaryNames save_temporary_names(const QString& target_name) {
    if (target_name.isEmpty()) return {};
    const int suffix = static_cast<int>(std::max(kNamedSaveSuffix.size(), kLinkedSuffix.size()));
    const int room = kMaxFileNameBytes - 2 - kRandomLength - suffix;
    return {QStringLiteral(".") + cut_to_utf8_bytes(target_name, room) + QStringLiteral("."), kNamedSaveSuffix,
            kLinkedSuffix};
}

TemporaryNames copy_temporary_names() { return {QStringLiteral(".copy."), QString(), kLinkedSuffix}; }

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
        if (same && (!older_than.isValid() || modified < older_than)) removed = ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return removed;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || (older_than.isValid() && info.lastModified() >= older_than)) return false;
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

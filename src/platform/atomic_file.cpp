// The new file of a write in place, unnamed where the system allows it, and its commit (see
// atomic_file.h). POSIX calls throughout: the descriptor is what the fsync, the lock, the link of
// an unnamed file and the readers beside the fsync all need.
#include "platform/atomic_file.h"

#include "platform/temp_files.h"
#include "platform/thread_share.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::platform {

namespace {

std::atomic<bool> unnamed_allowed{true};

// A chain of links longer than this is taken for a loop, as the system itself does.
constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString reason(int error_number) {
    return QString::fromStdString(std::error_code(error_number, std::generic_category()).message());
}

double seconds_of(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// The folder part of an absolute path, as written (links in it are the system's to follow).
QString folder_of(const QString& absolute) {
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

// Opening this path opens the file of the descriptor anew (with an offset of its own), and
// linking it gives a file without a name one.
QByteArray descriptor_path(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

bool descriptor_paths_work() {
    static const bool work = ::access("/proc/self/fd", X_OK) == 0;
    return work;
}

unsigned mode_of(QFileDevice::Permissions p) {
    unsigned mode = 0;
    const std::pair<QFileDevice::Permission, unsigned> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto& [flag, bit] : bits)
        if (p.testFlag(flag)) mode |= bit;
    return mode;
}

timespec time_of(const QDateTime& t) {
    if (!t.isValid()) return {0, UTIME_OMIT};
    const qint64 ms = t.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    return {static_cast<time_t>(seconds), static_cast<long>((ms - seconds * 1000) * 1000000)};
}

// A rename puts the new name in the folder; the folder's fsync puts the rename on disk.
void sync_folder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Hands the reader to a worker thread (done before the group goes), or to the thread that waits
// for the group when no worker takes it first.
void start_reader(TaskGroup& group, const std::function<void(const QString&)>& read, const QString& path,
                  double* seconds) {
    group.run([&read, path, seconds] {
        QElapsedTimer timer;
        timer.start();
        try {
            read(path);
        } catch (...) {
            // A reader beside the save never fails the save.
        }
        if (seconds) *seconds = seconds_of(timer);
    });
}

}  // namespace

void allow_unnamed_files(bool allowed) { unnamed_allowed = allowed; }

std::optional<QString> resolve_links(const QString& path, QString* error) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        const QByteArray name = native(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t length = ::readlink(name.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (length < 0 || length >= target.size()) {
            if (error) *error = QStringLiteral("Cannot read the link %1: %2").arg(current, reason(length < 0 ? errno : ENAMETOOLONG));
            return std::nullopt;
        }
        const QString to = QFile::decodeName(target.left(length));
        current = to.startsWith(QLatin1Char('/')) ? to : folder_of(current) + QLatin1Char('/') + to;
    }
    if (error) *error = QStringLiteral("Too many symbolic links lead from %1").arg(path);
    return std::nullopt;
}

// ---- StagedFile

bool StagedFile::fail(const QString& message, int error_number) {
    error_ = message;
    error_number_ = error_number;
    return false;
}

bool StagedFile::create(const QString& folder, const TemporaryNames& names, unsigned mode) {
    discard();
    error_.clear();
    error_number_ = 0;
    folder_ = folder;
    names_ = names;
#ifdef O_TMPFILE
    if (unnamed_allowed && descriptor_paths_work()) {
        fd_ = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        unnamed_ = fd_ >= 0;
    }
#endif
    int failure = 0;
    for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
        const QString name = QDir(folder).filePath(names.make(TemporaryKind::Named));
        fd_ = ::open(native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        failure = errno;
        if (fd_ >= 0) name_ = name;
        else if (failure != EEXIST) break;
    }
    if (fd_ < 0)
        return fail(QStringLiteral("Cannot create a temporary file in %1: %2").arg(folder, reason(failure)), failure);
    // Live until placed: the clean-up of leftovers leaves a held file alone however old it looks.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (!file_.open(fd_, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
        const QString why = file_.errorString();
        discard();
        return fail(QStringLiteral("Cannot create a temporary file in %1: %2").arg(folder, why));
    }
    return true;
}

QString StagedFile::readable_path() const {
    if (fd_ < 0) return {};
    return unnamed_ ? QString::fromLatin1(descriptor_path(fd_)) : name_;
}

bool StagedFile::flush() {
    int failure = 0;
    if (!flush_fully(file_, &failure))
        return fail(QStringLiteral("Cannot write the new file in %1: %2").arg(folder_, file_.errorString()), failure);
    return true;
}

bool StagedFile::sync() {
    if (::fsync(fd_) != 0) {
        const int failure = errno;
        return fail(QStringLiteral("Cannot flush the new file in %1 to disk: %2").arg(folder_, reason(failure)), failure);
    }
    return true;
}

bool StagedFile::set_mode(unsigned mode) {
    if (::fchmod(fd_, mode) != 0) {
        const int failure = errno;
        return fail(QStringLiteral("Cannot set the permissions of the new file: %1").arg(reason(failure)), failure);
    }
    return true;
}

bool StagedFile::set_times(const QDateTime& accessed, const QDateTime& modified) {
    const timespec times[2] = {time_of(accessed), time_of(modified)};
    if (::futimens(fd_, times) != 0) {
        const int failure = errno;
        return fail(QStringLiteral("Cannot set the times of the new file: %1").arg(reason(failure)), failure);
    }
    return true;
}

bool StagedFile::link_named(const QString& to) {
    int failure = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString name = QDir(folder_).filePath(names_.make(TemporaryKind::Linked));
        if (::linkat(AT_FDCWD, descriptor_path(fd_).constData(), AT_FDCWD, native(name).constData(), AT_SYMLINK_FOLLOW) == 0) {
            name_ = name;
            return true;
        }
        failure = errno;
        if (failure != EEXIST) break;
    }
    return fail(QStringLiteral("Cannot replace %1: %2").arg(to, reason(failure)), failure);
}

bool StagedFile::place(const QString& to, bool overwrite) {
    if (fd_ < 0 || placed_) return fail(QStringLiteral("No new file to put at %1").arg(to));
    if (!flush()) return false;
    const QByteArray target = native(to);
    if (unnamed_ && name_.isEmpty()) {
        // Where nothing stands, the link itself is the one step; else the file first gets a
        // temporary name and the rename replaces what stands there.
        if (::linkat(AT_FDCWD, descriptor_path(fd_).constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
            placed_ = true;
            return true;
        }
        const int failure = errno;
        if (failure == EEXIST && !overwrite) return fail(QStringLiteral("%1 exists").arg(to));
        if (failure != EEXIST) return fail(QStringLiteral("Cannot replace %1: %2").arg(to, reason(failure)), failure);
        if (!link_named(to)) return false;
    }
    const QByteArray from = native(name_);
    if (overwrite) {
        if (::rename(from.constData(), target.constData()) != 0) {
            const int failure = errno;
            return fail(QStringLiteral("Cannot replace %1: %2").arg(to, reason(failure)), failure);
        }
    } else {
        int failure = 0;
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) failure = errno;
        else failure = -1;  // done
#endif
        if (failure == EEXIST) return fail(QStringLiteral("%1 exists").arg(to));
        if (failure != -1) {
            // No rename that refuses a target here: a link does, then the temporary name goes.
            if (::link(from.constData(), target.constData()) != 0) {
                const int e = errno;
                return fail(e == EEXIST ? QStringLiteral("%1 exists").arg(to) : QStringLiteral("Cannot write %1: %2").arg(to, reason(e)),
                            e);
            }
            ::unlink(from.constData());
        }
    }
    name_.clear();
    placed_ = true;
    return true;
}

void StagedFile::discard() {
    if (fd_ < 0) return;
    // Removed while the lock still holds it, so no clean-up takes it for a leftover meanwhile.
    if (!placed_ && !name_.isEmpty()) ::unlink(native(name_).constData());
    file_.close();
    ::close(fd_);
    fd_ = -1;
    unnamed_ = placed_ = false;
    name_.clear();
}

// ---- AtomicFile

bool AtomicFile::fail(const QString& message, int error_number) {
    error_ = message;
    error_number_ = error_number;
    return false;
}

bool AtomicFile::open(const QString& target, std::optional<QFileDevice::Permissions> permissions) {
    error_.clear();
    error_number_ = 0;
    read_only_ = false;
    mode_.reset();
    QString why;
    const std::optional<QString> resolved = resolve_links(target, &why);
    if (!resolved) return fail(why);
    target_ = *resolved;
    const QString folder = folder_of(target_);
    struct stat st {};
    if (::stat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(QStringLiteral("The folder %1 does not exist").arg(folder), ENOENT);
    const bool exists = ::stat(native(target_).constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return fail(QStringLiteral("%1 is not a file").arg(target_), EISDIR);
    if (exists && ::faccessat(AT_FDCWD, native(target_).constData(), W_OK, AT_EACCESS) != 0) {
        const int failure = errno;
        if (failure == EACCES || failure == EPERM || failure == EROFS) {
            read_only_ = true;
            return fail(QStringLiteral("%1 is read-only: this user may not change it").arg(target_), failure);
        }
    }
    // Made for its owner alone while it is written; the permissions come at the commit. A new
    // target gets the usual ones at once (the umask applies).
    unsigned create_mode = 0600;
    if (permissions) mode_ = mode_of(*permissions);
    else if (exists) mode_ = st.st_mode & 07777;
    else create_mode = 0666;
    const QString name = target_.mid(folder.size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1));
    if (!staged_.create(folder, save_temporary_names(name), create_mode))
        return fail(staged_.error(), staged_.error_number());
    return true;
}

qint64 AtomicFile::size() const { return staged_.is_open() ? staged_.device().size() : 0; }

bool AtomicFile::commit(const Hooks& hooks, Timings* timings) {
    Timings spent;
    if (!staged_.is_open()) return fail(QStringLiteral("No new file to put at %1").arg(target_));
    if (!staged_.flush()) return fail(staged_.error(), staged_.error_number());
    {
        // The file is complete: its reader runs while the disk takes it, and is done before the
        // rename (also when the fsync fails: leaving this block waits for it).
        TaskGroup reader;
        if (hooks.while_syncing) start_reader(reader, hooks.while_syncing, staged_.readable_path(), &spent.beside_fsync);
        QElapsedTimer timer;
        timer.start();
        const bool synced = staged_.sync();
        spent.fsync = seconds_of(timer);
        reader.wait();
        if (timings) *timings = spent;
        if (!synced) return fail(staged_.error(), staged_.error_number());
    }
    // Permissions that cannot be set (a file system without them) leave the new file's own.
    if (mode_) (void)staged_.set_mode(*mode_);
    if (hooks.before_replace && !hooks.before_replace()) {
        staged_.discard();
        return fail(QStringLiteral("The save was stopped before replacing %1").arg(target_));
    }
    QElapsedTimer timer;
    timer.start();
    if (!staged_.place(target_, true)) {
        const QString why = staged_.error();
        const int failure = staged_.error_number();
        staged_.discard();
        return fail(why, failure);
    }
    staged_.discard();  // closes it: it is in place
    sync_folder(folder_of(target_));
    spent.replace = seconds_of(timer);
    if (timings) *timings = spent;
    return true;
}

bool AtomicFile::commit() { return commit(Hooks{}); }

bool write_file_atomically(const QString& path, const QByteArray& data, QString* error,
                           std::optional<QFileDevice::Permissions> permissions, int* error_number) {
    AtomicFile file;
    const auto failed = [&](const QString& why, int number) {
        if (error) *error = why;
        if (error_number) *error_number = number;
        return false;
    };
    if (!file.open(path, permissions)) return failed(file.error(), file.error_number());
    int failure = 0;
    if (!write_fully(file.device(), data.constData(), data.size(), &failure))
        return failed(QStringLiteral("Cannot write %1: %2").arg(file.target(), file.device().errorString()), failure);
    if (!file.commit()) return failed(file.error(), file.error_number());
    return true;
}

bool rename_without_replacing(const QString& from, const QString& to, QString* error, int* error_number) {
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    int failure = 0;
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    failure = errno;
#else
    failure = EINVAL;
#endif
    // A file system without such a rename: a look first, then the plain one (a folder cannot be
    // linked, as StagedFile::place links a file).
    if (failure == EINVAL || failure == ENOSYS) {
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0) failure = EEXIST;
        else if (::rename(source.constData(), target.constData()) == 0) return true;
        else failure = errno;
    }
    if (error) *error = QStringLiteral("Cannot rename %1 to %2: %3").arg(from, to, reason(failure));
    if (error_number) *error_number = failure;
    return false;
}

bool flush_fully(QFileDevice& file, int* error_number) {
    for (;;) {
        const qint64 before = file.bytesToWrite();
        errno = 0;
        if (file.flush()) return true;
        const int failure = errno;
        // Some bytes went: the next try writes on from there, or hears why it cannot.
        const qint64 after = file.bytesToWrite();
        if (after > 0 && after < before) continue;
        if (error_number) *error_number = failure;
        return false;
    }
}

bool write_fully(QFileDevice& file, const char* data, qint64 size, int* error_number) {
    while (size > 0) {
        const qint64 before = file.bytesToWrite();
        errno = 0;
        const qint64 n = file.write(data, size);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        const int failure = errno;
        // A write into a full buffer flushes it first; a flush cut short gives -1 with nothing of
        // `data` taken. Once the buffer shrank, the next try goes on.
        const qint64 after = file.bytesToWrite();
        if (n < 0 && after > 0 && after < before) continue;
        if (error_number) *error_number = failure;
        return false;
    }
    return true;
}

}  // namespace sorvik::platform

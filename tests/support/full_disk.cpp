/*
 * Gives a process a small tmpfs of its own and then runs it out of space. fill_leaving writes
 * until a write fails, so it belongs after a successful mount, in the same process and with the
 * filler inside the mounted folder; elsewhere it would fill the real disk. An empty reason means
 * success from why_no_small_file_system through to no_full_disk.
 */
#include "support/full_disk.h"

#include "support/small_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace sorvik::test {

bool own_small_file_system(const QString& folder, int bytes, QString* why) {
    const auto fail = [&](const char* step) {
        *why = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWNS)");
    } else {
        // Read before unshare: until the maps are written, the new user namespace reports the
        // overflow ids instead.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return fail("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // Linux lets an unprivileged process write gid_map only after setgroups is denied, so this
        // order matters.
        if (!write_bytes("/proc/self/setgroups", "deny") ||
            !write_bytes("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1") ||
            !write_bytes("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1"))
            return fail("the user namespace's maps");
    }
    // Where the root mount is shared, the tmpfs would otherwise spread to the parent namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("mount --make-rprivate /");
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) return fail("mount tmpfs");
    return true;
}

QString why_no_small_file_system(const QString& folder, int bytes) {
    QString why;
    if (own_small_file_system(folder, bytes, &why)) return {};
    return why.isEmpty() ? QStringLiteral("unknown") : why;
}

bool no_full_disk(QStringList& lines, const QString& why) {
    if (why.isEmpty()) return false;
    lines << QStringLiteral("no full disk: ") + why;
    return true;
}

bool fill_leaving(const QString& filler, off_t left, QString* why) {
    const int fd = ::open(QFile::encodeName(filler).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) {
        *why = QStringLiteral("cannot make the filler");
        return false;
    }
    const std::string block(1 << 16, 'x');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n <= 0) break;
        size += n;
    }
    // errno is read before ftruncate can overwrite it; an error other than ENOSPC does not count
    // as full.
    const bool full = errno == ENOSPC;
    const bool given_back = size > left && ::ftruncate(fd, size - left) == 0;
    ::close(fd);
    if (!full || !given_back) *why = QStringLiteral("the file system did not fill (%1 bytes)").arg(size);
    return full && given_back;
}

}  // namespace sorvik::test

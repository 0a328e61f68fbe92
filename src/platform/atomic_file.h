// The one way this program writes a file in place: the new content goes into a new file in the
// target's folder, which is put on disk and then takes the target's name in one rename, so that
// a reader, a crash or a full disk never meets half a file. Workbook and document saves, backup
// copies, downloads and the small files of the app-data folder all go through here.
//
// - The new file has no name while it is written where the system allows it (Linux O_TMPFILE):
//   a process killed meanwhile leaves nothing behind. Elsewhere it has a hidden temporary name
//   (temp_files.h), held by a lock for the life of the write, which the leftover clean-up there
//   tells from what a killed write left. (A file without a name that replaces another gets a
//   temporary name of its own for the two calls of the link and the rename.)
// - A symbolic link is written through: the file at the end of its chain is replaced, the link
//   stays.
// - A file this user may not write is never replaced (root, whom permissions do not stop, may).
// - Any name the file system takes works: the temporary name is cut to fit beside it.
#pragma once

#include "platform/temp_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>

namespace sorvik::platform {

// The file that `path` stands for once its symbolic links are followed, one after another (each
// relative to the folder of its link), as an absolute path; `path` made absolute when it is no
// link. The end of the chain need not exist. Nothing, with *error set, when the chain loops or
// cannot be read.
std::optional<QString> resolve_links(const QString& path, QString* error = nullptr);

// Whether new files may be made without a name (on by default, where the system has them). Off,
// each new file takes its temporary name at once, as on a file system without unnamed files: the
// tests of the leftover clean-up use it. Process-wide.
void allow_unnamed_files(bool allowed);

// A new file in a folder that has no name until place() gives it one, where the system allows
// it; else it has a temporary name of the named kind (temp_files.h). It is held as live (a lock)
// from its creation until it is placed or discarded, and one never placed is removed. Used on one
// thread at a time.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the file in `folder`, open for reading and writing, with the permission bits `mode`
    // (less the process's umask); `names` are its temporary names there. False, with error()
    // set, when it cannot.
    bool create(const QString& folder, const TemporaryNames& names, unsigned mode = 0600);
    bool is_open() const { return fd_ >= 0; }
    QFile& device() { return file_; }
    const QFile& device() const { return file_; }
    int handle() const { return fd_; }
    // A path that opens this file (read-only or not) while it is not placed: its descriptor's when
    // it has no name, else its temporary name.
    QString readable_path() const;
    // Its temporary name; empty while it has none.
    const QString& temporary_name() const { return name_; }

    // Writes out Qt's buffer (flush), puts the file on disk (sync). False, with error() set,
    // when they fail.
    bool flush();
    bool sync();
    bool set_mode(unsigned mode);
    bool set_times(const QDateTime& accessed, const QDateTime& modified);

    // Flushes the file and gives it the name `to`. With `overwrite`, a file there is replaced in
    // one step (a file without a name first gets a temporary name of the linked kind, for the
    // rename); without it an existing `to` is never replaced (the call then fails). The file
    // stays open until discard() or the object goes.
    bool place(const QString& to, bool overwrite);
    // Closes the file; one never placed is removed.
    void discard();

    const QString& error() const { return error_; }
    // The system's error number behind error(); 0 when no system call gave one.
    int error_number() const { return error_number_; }

private:
    bool fail(const QString& message, int error_number = 0);
    bool link_named(const QString& to);
    int fd_ = -1;
    bool unnamed_ = false;
    bool placed_ = false;
    QFile file_;
    QString folder_;
    TemporaryNames names_;
    QString name_;  // the temporary name, while the file has one and is not placed
    QString error_;
    int error_number_ = 0;
};

// The new file of a save that replaces a target: open(), write through device(), commit().
// Until commit() renames it, the target is untouched; a file never committed is removed.
class AtomicFile {
public:
    // Checks that the target (the end of its links) may be replaced - its folder exists, it is a
    // file or nothing, this user may write it - and makes the new file beside it. With
    // `permissions` the new file gets these; else those of the file it replaces (the usual ones,
    // after the umask, for a new file). False, with error() (and read_only()) set, when it cannot.
    bool open(const QString& target, std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    QFileDevice& device() { return staged_.device(); }
    qint64 size() const;
    // The file the commit replaces (absolute, links followed).
    const QString& target() const { return target_; }

    struct Hooks {
        // Called with a path that opens the complete, flushed new file read-only, on a thread of
        // its own while the file is put on disk; returns before the rename (also when the fsync
        // fails). Runs on the committing thread when no other is free. An exception from it is
        // dropped.
        std::function<void(const QString& readable_path)> while_syncing = {};
        // Called once the file is on disk, before it replaces the target: false abandons it.
        std::function<bool()> before_replace = {};
    };
    // Seconds spent on each step of commit().
    struct Timings {
        double fsync = 0;
        double beside_fsync = 0;  // Hooks::while_syncing
        double replace = 0;       // the rename and the folder's fsync
    };
    // Flushes the file, puts it on disk, gives it its permissions and renames it over the target,
    // then puts the folder on disk. False, with error() set, when any step fails; the target is
    // then as it was.
    bool commit(const Hooks& hooks, Timings* timings = nullptr);
    bool commit();

    const QString& error() const { return error_; }
    // The system's error number behind error() (EACCES for a folder this user may not write in,
    // ENOSPC for a full disk ...); 0 when no system call gave one.
    int error_number() const { return error_number_; }
    // The failure was that the target is a file this user may not write.
    bool read_only() const { return read_only_; }

private:
    bool fail(const QString& message, int error_number = 0);
    QString target_;
    std::optional<unsigned> mode_;  // given at commit; none when the creation gave it
    StagedFile staged_;
    QString error_;
    int error_number_ = 0;
    bool read_only_ = false;
};

// Writes `data` to `path` through an AtomicFile (see there for `permissions`). False, with
// *error (and *error_number, AtomicFile::error_number()) set, when it cannot; the file at `path`
// is then as it was.
bool write_file_atomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                           int* error_number = nullptr);

// Gives the file or folder at `from` the name `to` in one rename that never replaces what stands
// at `to` (the call then fails with EEXIST). False, with *error and *error_number set, when it
// cannot; `from` then stands as it was.
bool rename_without_replacing(const QString& from, const QString& to, QString* error = nullptr,
                              int* error_number = nullptr);

// Writes out the buffer of `file` as QFileDevice::flush() does, but on to the end: flush() gives
// up at a short write (the last bytes that fit on a full disk) with no reason but "Unknown error";
// flushing on makes the system say why it cannot take more. False, with the system's error number
// in *error_number (0 when none is known) and file.errorString() saying it, when it fails.
bool flush_fully(QFileDevice& file, int* error_number = nullptr);
// The same for a write: writes all `size` bytes of `data`, on through the short writes and the
// short flushes of the buffer before them.
bool write_fully(QFileDevice& file, const char* data, qint64 size, int* error_number = nullptr);

}  // namespace sorvik::platform

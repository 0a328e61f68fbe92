// Temporary files that a save or a copy writes beside its target before renaming it into place,
// and the removal of the ones an interrupted save left behind.
//
// A save in progress holds its temporary file from its creation until the rename: on Unix with an
// exclusive advisory lock, which the system lets go when the process ends however it ends. So a
// leftover is told from a live file by that hold, not by its age alone: a very large save can
// write longer than any age limit, and a copy gives its temporary file the source's (old)
// modification time just before renaming it. (On Windows no hold is taken: the age decides, and a
// file still open there cannot be deleted anyway.)
#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace sorvik::platform {

// The QTemporaryFile template of a save of `target`: ".NAME.XXXXXX.tmp" beside it.
QString save_temporary_template(const QString& target);
// True when `file_name` is a name that template gives for a file named `target_name`.
bool is_save_temporary_name(const QString& file_name, const QString& target_name);

// The QTemporaryFile template of a copy into `folder`: ".copy.XXXXXX" there.
QString copy_temporary_template(const QString& folder);
bool is_copy_temporary_name(const QString& file_name);

// Marks an open temporary file as held by a live save (see above) for the life of this object,
// also after the file itself was closed: from its creation until it has been renamed into place.
class TemporaryHold {
public:
    TemporaryHold() = default;
    explicit TemporaryHold(QFileDevice& file);
    ~TemporaryHold() { release(); }
    TemporaryHold(TemporaryHold&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TemporaryHold& operator=(TemporaryHold&& other) noexcept;
    TemporaryHold(const TemporaryHold&) = delete;
    TemporaryHold& operator=(const TemporaryHold&) = delete;
    void release();

private:
    int fd_ = -1;
};

// Removes the regular file `path` when no live save holds it and it was last modified before
// `older_than`. True when it was removed.
bool remove_abandoned_temporary(const QString& path, const QDateTime& older_than);

// An open scratch file in the system's temporary folder, named from `prefix` ("sorvik-sheets"),
// for data that would otherwise wait in memory; null when none can be made. On Unix it has no
// name once open: it is reached through the open file alone and leaves nothing behind however the
// program ends.
std::unique_ptr<QTemporaryFile> open_scratch_file(const QString& prefix);

}  // namespace sorvik::platform

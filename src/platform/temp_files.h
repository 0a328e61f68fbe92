// Temporary files that a save or a copy writes beside its target before renaming it into place,
// and the removal of the ones an interrupted save left behind.
//
// Where the system allows it a new file has no name until it is placed (atomic_file.h), and a
// killed save leaves nothing. Elsewhere a save in progress holds its temporary file from its
// creation until the rename: on Unix with an exclusive advisory lock, which the system lets go
// when the process ends however it ends. So a leftover is told from a live file by that hold,
// not by its age alone: a very large save can write longer than any age limit, and a copy gives
// its temporary file the source's (old) modification time just before renaming it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace sorvik::platform {

// The longest file name, in bytes, that the file systems here take.
constexpr int kMaxFileNameBytes = 255;
// `text` cut to its first `max_bytes` bytes of UTF-8, never inside a character.
QString cut_to_utf8_bytes(const QString& text, int max_bytes);

// Six random letters and digits: the part of a temporary name that tells two apart.
QString random_name_part();

// The temporary name of a save of a file named `target_name` is PREFIX + six letters or digits +
// ".tmp" beside it, PREFIX being "." + the name (cut so that the whole stays a name the file
// system takes) + ".".
QString save_temporary_prefix(const QString& target_name);
inline const QString kSaveTemporarySuffix = QStringLiteral(".tmp");
// True when `file_name` is a name those give for a file named `target_name`.
bool is_save_temporary_name(const QString& file_name, const QString& target_name);

// The temporary name of a copy into a folder: ".copy." + six letters or digits.
inline const QString kCopyTemporaryPrefix = QStringLiteral(".copy.");
bool is_copy_temporary_name(const QString& file_name);

// Removes the regular file `path` when no live save holds it and it was last modified before
// `older_than`. True when it was removed.
bool remove_abandoned_temporary(const QString& path, const QDateTime& older_than);

// An open scratch file in the system's temporary folder, named from `prefix` ("sorvik-sheets"),
// for data that would otherwise wait in memory; null when none can be made. On Unix it has no
// name once open: it is reached through the open file alone and leaves nothing behind however the
// program ends.
std::unique_ptr<QTemporaryFile> open_scratch_file(const QString& prefix);

}  // namespace sorvik::platform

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

// How a temporary file of ours came by its name: made under it (where the system has no unnamed
// files), or given it by a link while it was held (a file without a name that gets a name only
// to be renamed over its target at once). One of the second kind that no live save holds is left
// by a killed save whatever its age: it was held from before it had its name.
enum class TemporaryKind { None, Named, Linked };

// The temporary names beside one target: the prefix, six random letters or digits, and the
// suffix of the kind.
struct TemporaryNames {
    QString prefix;
    QString named_suffix;
    QString linked_suffix;

    // A fresh name of that kind.
    QString make(TemporaryKind kind) const;
    // Of which kind `file_name` is a name; None when it is none of these.
    TemporaryKind kind_of(const QString& file_name) const;
};

// Those of a save of a file named `target_name`: ".NAME.XXXXXX.tmp" and ".NAME.XXXXXX.new", NAME
// the name, cut so that the whole stays a name the file system takes.
TemporaryNames save_temporary_names(const QString& target_name);
// Those of a copy into a folder: ".copy.XXXXXX" and ".copy.XXXXXX.new".
TemporaryNames copy_temporary_names();

// Removes the regular file `path` when no live save holds it and it was last modified before
// `older_than` (whatever its age when `older_than` is not valid). True when it was removed.
bool remove_abandoned_temporary(const QString& path, const QDateTime& older_than);

// An open scratch file in the system's temporary folder, named from `prefix` ("sorvik-sheets"),
// for data that would otherwise wait in memory; null when none can be made. On Unix it has no
// name once open: it is reached through the open file alone and leaves nothing behind however the
// program ends.
std::unique_ptr<QTemporaryFile> open_scratch_file(const QString& prefix);

}  // namespace sorvik::platform

// A full disk for a test's child process (support/paused_child.h): a small file system of its own
// mounted over a folder, then filled but for a few bytes, so that the program's writes there run
// out of space as on a teacher's full disk.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace sorvik::test {

// A file system of `bytes` for this process alone at `folder`: a private mount namespace (of a
// user namespace of its own where the process is not root), gone with the process. Call it in a
// child before it starts any thread. False, with *why set, when it cannot be made.
bool own_small_file_system(const QString& folder, int bytes, QString* why);
// The same for a child's first step, whose job reports the failure later: empty when the file
// system was made, else why not (never empty).
QString why_no_small_file_system(const QString& folder, int bytes);
// For a job whose file system could not be made (`why` not empty): says so among its lines, as
// "no full disk: <why>"; true then.
bool no_full_disk(QStringList& lines, const QString& why);

// Fills the file system of `filler` to the last byte, then gives `left` bytes back: less than a
// save needs, so that its writes run out of space part way. False, with *why set, when it does not
// fill.
bool fill_leaving(const QString& filler, off_t left, QString* why);

}  // namespace sorvik::test

// The bytes of one open file copied into another: file to file in the kernel where the system and
// the file systems allow it (copy_file_range on Linux), through a buffer for the rest.
#pragma once

#include <QFile>
#include <QString>

namespace sorvik::platform {

// Copies what is left of `in` (from its position to its end) into `out` at its position; both end
// past the bytes copied. False, with *error set, when a read or a write fails (`out` then holds a
// part of them).
bool copy_rest_of_file(QFile& in, QFile& out, QString* error = nullptr);

}  // namespace sorvik::platform

// Small file helpers of the workbook store: atomic writes, copies that keep the file times,
// Unicode normalisation of file names.
#pragma once

#include <QByteArray>
#include <QString>

namespace sorvik::workbook {

// Writes `data` to a temporary file beside `path`, then renames it over `path`.
bool write_file_atomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies `from` to `to` through a temporary file in the target folder, keeping the source's
// access and modification times. With `overwrite` false an existing `to` is never replaced
// (the copy then fails).
bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error = nullptr);

// The NFC form of a path.
QString nfc(const QString& path);

// True when both paths name one existing file (same device and inode).
bool same_file(const QString& a, const QString& b);

}  // namespace sorvik::workbook

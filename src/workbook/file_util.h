// Small file helpers of the workbook store: atomic writes, copies that keep the file times,
// Unicode normalisation of file names.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

namespace sorvik::workbook {

// Writes `data` to a temporary file beside `path`, then renames it over `path`.
bool write_file_atomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies `from` to `to` through a temporary file in the target folder, keeping the source's
// access and modification times. With `overwrite` false an existing `to` is never replaced
// (the copy then fails). `before_rename`, when given, runs once the copy is complete under its
// temporary name (".copy.XXXXXX" beside `to`); returning false abandons the copy.
bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error = nullptr,
                             const std::function<bool()>& before_rename = {});

// How old a temporary file of ours must be before it counts as left behind: no save writes that
// long without touching it, and a live one is held besides (platform/temp_files.h).
constexpr int STRAY_TEMPORARY_AGE_SECONDS = 60;

// Removes the temporary files that interrupted saves of `workbook` left beside it
// (".NAME.XXXXXX.tmp", NAME its file name) once they are older than STRAY_TEMPORARY_AGE_SECONDS
// and no live save holds them. Returns how many were removed.
int remove_stray_save_files(const QString& workbook, const QDateTime& now = QDateTime::currentDateTime());
// The same for copies into `folder` that were cut off (".copy.XXXXXX").
int remove_stray_copy_files(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// The NFC form of a path.
QString nfc(const QString& path);

// True when both paths name one existing file (same device and inode).
bool same_file(const QString& a, const QString& b);

}  // namespace sorvik::workbook

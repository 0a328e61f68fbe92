// Small file helpers of the workbook store: atomic writes, copies that keep the file times,
// Unicode normalisation of file names.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryFile>
#include <functional>

#include "platform/temp_files.h"

namespace sorvik::workbook {

// Writes `data` to a temporary file beside `path`, then renames it over `path`.
bool write_file_atomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies `from` to `to` through a temporary file in the target folder, keeping the source's
// access and modification times. With `overwrite` false an existing `to` is never replaced
// (the copy then fails). `before_rename`, when given, runs once the copy is complete under its
// temporary name (".copy.XXXXXX" beside `to`); returning false abandons the copy.
bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error = nullptr,
                             const std::function<bool()>& before_rename = {});

// A copy of a file written under a temporary name (".copy.XXXXXX") in a folder, held as live
// (platform/temp_files.h) from its creation until it is renamed into place, and removed when it
// never is. Where the system allows it (Linux), the file has no name at all until place() gives
// it one, so a killed process leaves nothing. The object may be made on one thread and copy on
// another, one at a time.
class StagedCopy {
public:
    explicit StagedCopy(const QString& folder);
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Copies the bytes of `from` (opened read-only) into a new temporary file. False, with
    // *error set, when it cannot; nothing is left in the folder then.
    bool copy_from(const QString& from, QString* error = nullptr);
    // True once copy_from succeeded, until place().
    bool ready() const { return ready_; }
    // Gives the copy these times and renames it to `to`; with `overwrite` false an existing `to`
    // is never replaced (the copy then fails). `before_rename`, when given, runs once the copy is
    // complete under its temporary name; returning false abandons the copy.
    bool place(const QString& to, bool overwrite, const QDateTime& accessed, const QDateTime& modified,
               QString* error = nullptr, const std::function<bool()>& before_rename = {});

private:
    platform::TemporaryHold hold_;  // declared before tmp_: let go only once the file is removed or renamed
    QTemporaryFile tmp_;
    bool ready_ = false;
};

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

// Small file helpers of the workbook store: atomic writes, copies that keep the file times,
// Unicode normalisation of file names.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/atomic_file.h"

namespace sorvik::workbook {

// Writes `data` to `path` in one step (platform/atomic_file.h): one of the program's own files of
// its data folder (settings, presets, samples). *error says in the teacher's words why it could
// not, with the system's text after them (failure_texts.h).
bool write_file_atomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies `from` to `to` through a temporary file in the target folder, keeping the source's
// access and modification times. With `overwrite` false an existing `to` is never replaced
// (the copy then fails). `before_rename`, when given, runs once the copy is complete, before it
// gets any name; returning false abandons the copy.
bool copy_file_keeping_times(const QString& from, const QString& to, bool overwrite, QString* error = nullptr,
                             const std::function<bool()>& before_rename = {});

// A copy of a file written into a new file of a folder (platform/atomic_file.h): without a name
// where the system allows it, so a killed process leaves nothing, else under a temporary name
// (platform/temp_files.h) held as live until it is placed, and removed when it never is. The object
// may be made on one thread and copy on another, one at a time.
class StagedCopy {
public:
    explicit StagedCopy(const QString& folder) : folder_(folder) {}
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Copies the bytes of `from` (opened read-only) into a new file. False, with *error set, when
    // it cannot; nothing is left in the folder then.
    bool copy_from(const QString& from, QString* error = nullptr);
    // True once copy_from succeeded, until place().
    bool ready() const { return ready_; }
    // Gives the copy these times and the name `to`; with `overwrite` false an existing `to` is
    // never replaced (the copy then fails). `before_rename`, when given, runs once the copy is
    // complete, before it gets any name; returning false abandons the copy.
    bool place(const QString& to, bool overwrite, const QDateTime& accessed, const QDateTime& modified,
               QString* error = nullptr, const std::function<bool()>& before_rename = {});

private:
    QString folder_;
    platform::StagedFile file_;
    bool ready_ = false;
};

// How old a temporary file of ours must be before it counts as left behind: no save writes that
// long without touching it, and a live one is held besides (platform/temp_files.h).
constexpr int STRAY_TEMPORARY_AGE_SECONDS = 60;

// Removes the temporary files that interrupted saves of `workbook` left beside it, or beside the
// file its links lead to (platform/temp_files.h), that no live save holds: those of the named
// kind once they are older than STRAY_TEMPORARY_AGE_SECONDS, those of the linked kind at once.
// Returns how many were removed.
int remove_stray_save_files(const QString& workbook, const QDateTime& now = QDateTime::currentDateTime());
// The same for copies into `folder` that were cut off (".copy.XXXXXX", ".copy.XXXXXX.new").
int remove_stray_copy_files(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// The NFC form of a path.
QString nfc(const QString& path);

// True when both paths name one existing file (same device and inode).
bool same_file(const QString& a, const QString& b);

}  // namespace sorvik::workbook

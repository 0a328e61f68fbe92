// The teacher's words for a failure of any file the program reads or writes that reaches a box:
// a workbook, a booklet, a speech file, the program's own files in its data folder. Each says what
// happened and what can be done about it (another folder, free space, the file opened again), in
// Korean, with the system's own text after it. The layers below say what failed in their own
// English words and with a code, the system's error number and the sheet concerned
// (platform/xlsx.h, platform/atomic_file.h, platform/docx.h); every box that shows such a
// failure words it here.
#pragma once

#include "platform/xlsx.h"

#include <QString>

namespace sorvik {

// Where the failure came: an open of a workbook (which saves it at once), the creation of a new
// workbook where the teacher chose to save it (another folder can be chosen), or any other change.
enum class FailureAt { Change, Open, Create };

// The words of a workbook's failure, then its English text in brackets on a line of its own.
QString failure_text(const platform::xlsx::Error& e, FailureAt at = FailureAt::Change);

// What a file written outside a workbook is, for the words of what the teacher can do about it.
enum class WrittenFile {
    Chosen,   // a file where the teacher chose to save it (a booklet, a speech file): another
              // folder can be chosen
    Program,  // one of the program's own files in its data folder (settings, presets, samples)
};

// The same for a file written in place outside a workbook (write_file_atomically): the system's
// error number and text as the atomic file gives them.
QString write_failure_text(int error_number, const QString& system_text, WrittenFile file = WrittenFile::Chosen);

// The words, then the system's own text in brackets on a line of its own (none when it is empty).
QString with_system_text(const QString& words, const QString& system_text);

}  // namespace sorvik

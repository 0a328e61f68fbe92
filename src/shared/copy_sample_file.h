// The same-form sample ("last_copy_question.txt" of app_data_dir) as a file: the sample editor
// writes it, a same-form run and the editor read it back, whole and as UTF-8.
#pragma once

#include <QString>

namespace sorvik {

inline const QString LAST_COPY_QUESTION_FILE = QStringLiteral("last_copy_question.txt");

struct CopySampleRead {
    enum class Status { Loaded, Missing, Unreadable };
    Status status = Status::Missing;
    QString text;   // Loaded: the whole file, unchanged
    QString error;  // Unreadable: why
};

CopySampleRead read_last_copy_question(const QString& path);

}  // namespace sorvik

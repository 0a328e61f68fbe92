// The server's past-exam workbook of one year (`ExamYearWorkbook`): its sheet "대기열" holds one
// exam item a row from row 1, without heading: A the item id (24-03-고1-18), B the passage,
// C question, D answer, E explanation, F translation, G vocabulary, H correct-answer rate,
// I to M the choice rates, N the question type. Read from the downloaded bytes; cells come out
// as their texts ("3", "0.85"), an empty cell as the empty text.
#pragma once

#include "platform/xlsx.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace sorvik::bank {

inline const QString BANK_WAITING_SHEET = QStringLiteral("대기열");
constexpr int EXAM_ROW_COLUMNS = 14;  // A to N

struct ExamRow {
    int row = 0;                // sheet row, from 1
    platform::xlsx::Row cells;  // as read: column A first, never empty
    bool id_is_text = false;    // column A holds a text (a number there never names a month)

    const QString& id() const { return value(0); }
    // The text of a column (from 0 for A); the empty text past the row's last cell.
    const QString& value(int column) const;
    // Every column's text, at least A to N.
    QStringList values() const;

    // A row of texts (tests, generated data).
    static ExamRow of_texts(int row, const QStringList& texts, bool id_is_text = true);
};

enum class ExamReadFailure { None, Unreadable, NoWaitingSheet };

struct ExamYearRead {
    ExamReadFailure failure = ExamReadFailure::None;
    std::vector<ExamRow> rows;  // rows whose column A is not empty, in sheet order
    bool ok() const { return failure == ExamReadFailure::None; }
};

// Reads "대기열" of a year workbook held in memory.
ExamYearRead read_exam_year_workbook(const QByteArray& bytes,
                                     const platform::xlsx::Limits& limits = platform::xlsx::Limits{});

// ---- grades, months and the exam prefix ----

// "1학년" → "고1", "2학년" → "고2", "3학년" → "고3"; empty for anything else.
QString grade_of_label(const QString& label);
inline const QStringList GRADE_LABELS = {QStringLiteral("1학년"), QStringLiteral("2학년"), QStringLiteral("3학년")};

// The months of one year and grade in a year workbook: the second "-" part of every text id
// whose first part is the year's last two characters and whose third part is the grade, when
// that part is exactly two digits; distinct, sorted by number ("03", "06", "11").
QStringList exam_months(const std::vector<ExamRow>& rows, const QString& year, const QString& grade);
// "03" → "3월".
QString month_label(const QString& month);
// The month of a menu entry: the text without "월" and blanks when that is all digits, else none.
std::optional<QString> month_of_label(const QString& label);
// The prefix all ids of one exam share: "24-03-고1" for 2024, "3" and 고1.
QString exam_prefix(const QString& year, const QString& month, const QString& grade);

}  // namespace sorvik::bank

// Program-wide constants, the question-type lists and what a sheet's name makes it to the program.
// Data and plain rules only: any folder may include it.
#pragma once

#include <QString>
#include <QStringList>

namespace sorvik {

inline const QString currentappver = QStringLiteral("v2.4.2");

constexpr int MAX_BACKUPS = 15;
constexpr int BACKUP_RETENTION_DAYS = 7;
constexpr int LAST_BACKUP_RETENTION_DAYS = 90;

// Height of the main window's log box.
int monitoring_window_height();

// Question-type lists. The order is significant everywhere: check-box rows, menus, sheets.
extern const QStringList 문제rows;                       // 26
extern const QStringList 문제rows_with_hard_level;       // 15
extern const QStringList 자료rows;                       // 8
extern const QStringList 자료rows_with_hard_level;       // 0
extern const QStringList 실모rows;                       // 19
extern const QStringList 실모rows_with_hard_level;       // 8
extern const QStringList 문제rows_with_options;          // 14
extern const QStringList 문제rows_with_options_in_검토창; // 7
extern const QStringList DEFAULT_ROWS_ORDER;             // 35
extern const QStringList 시트_DEFAULT_ORDER;             // 36

// The 40 circled numerals "①" to "㊵"; a numeral's number is its place in the list, from 1.
extern const QStringList circled_numbers;

// The first sheet of every workbook.
inline const QString WAITING_SHEET = QStringLiteral("대기열");

// The names of the set sheets begin with these: same-form, mock-test and past-exam sets.
inline const QString SAME_FORM_SHEET_PREFIX = QStringLiteral("동형문제");
inline const QString MOCK_TEST_SHEET_PREFIX = QStringLiteral("실전모의고사");
inline const QString PAST_EXAM_SHEET_PREFIX = QStringLiteral("기출문제세트");

// What a sheet is to the program, by its name: "대기열", a set sheet of one of the three groups, a
// type sheet (a type of DEFAULT_ROWS_ORDER, with the level after its last "_" when the name ends
// in "_Normal" or "_Hard"), or a sheet of the teacher's own that the program does not make. The
// export lists the set and type sheets; the tools that rewrite rows touch only the program's.
struct SheetRole {
    enum class Kind { Waiting, SameForm, MockTest, PastExam, Type, Own };
    Kind kind = Kind::Own;
    QString type;   // Type: the type, e.g. "요지"
    QString level;  // Type: "Normal", "Hard", or empty for a name without a level
    bool programs() const { return kind != Kind::Own; }
};
SheetRole sheet_role(const QString& name);

}  // namespace sorvik

// Program-wide constants and the question-type lists. Data only: any folder may include it.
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

}  // namespace sorvik

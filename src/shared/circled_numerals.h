// The circled numerals "①" to "㊵" of answer choices and marks, as the main window and the
// question editor's macros count them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvik {

// `index` is a text position "line.column" (lines from 1, columns from 0). The result is the
// number of characters before it in `text`, a line break counting as one character: the
// lengths of lines 1 to line-1, each plus one, plus the column. A malformed index gives -1.
int get_char_index(const QString& text, const QString& index);

// Every circled numeral "①" to "㊵" in the text, in order of appearance, repeats included.
QStringList fetch_circled_numbers(const QString& text);

// The first numeral from "①" on that is not in `existing_numbers`; nothing when all 40 are used.
std::optional<QString> find_smallest_unused_number(const QStringList& existing_numbers);

// The message box the main window shows when all 40 numerals are used.
inline const QString ALL_CIRCLED_NUMBERS_USED = QStringLiteral("모든 circled numbers가 사용되었습니다.");

}  // namespace sorvik

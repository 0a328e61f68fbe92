// Small text operations shared by the result parsers: labels, answer numerals, option
// analysis and explanation line breaks. All are plain functions of their arguments.
#pragma once

#include <QString>
#include <QStringList>

namespace sorvik::generation::blocks {

// The text that stands for a failed item.
inline const QString kErrorText = QStringLiteral("Error");

// Everything before the first / last `label`; `whole_if_missing` when it does not occur
// (true: the whole text, false: empty). Not stripped.
QString before_first(const QString& text, const QString& label, bool whole_if_missing);
QString before_last(const QString& text, const QString& label, bool whole_if_missing);
// Everything after the first `label`; empty when it does not occur. Not stripped.
QString after_first(const QString& text, const QString& label);

// The numeral "①" to "⑤" after the first "Answer:" that is followed by one, with any white
// space (none, blanks, line breaks) between; empty when there is none.
QString answer_numeral(const QString& text);
// A run of numerals "①" to "⑤" after "Answer:" and optional white space ("②④"); empty when
// there is none. "② ④" gives "②".
QString answer_numeral_run(const QString& text);

// Everything after the first "1. Option Analysis:", stripped; empty without the label.
QString option_analysis(const QString& text);

// A line break before every "[해석]" and every "[어휘]".
QString with_explanation_breaks(const QString& text);

// The question of the "Answer:" family: everything before the last "Answer:", stripped;
// empty when there is no "Answer:".
QString question_before_last_answer(const QString& text);

// The text between the first `open` and the next `close` after it, stripped; the search
// may cross lines. `at_least_one`: the text between must hold a character. Empty when no
// such pair exists.
QString between_labels(const QString& text, const QString& open, const QString& close,
                       bool at_least_one);

// The text inside the first "[" … "]" (on one line) that directly follows `prefix`, or the
// first "[" … "]" of the text when `prefix` is empty; empty when there is none.
QString bracket_after(const QString& text, const QString& prefix);

// The text split into lines at "\n".
QStringList lines_of(const QString& text);

}  // namespace sorvik::generation::blocks

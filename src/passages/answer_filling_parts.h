// The inside of answer filling, shared by its files and included by nothing else:
//   answer_filling.cpp        the operation: the text prepared, cut into sections, each section
//                             treated by its kind, the final pass over the results
//   answer_filling_text.cpp   what the treatments share: line and text helpers, option lines and
//                             answer lines, sections and their results
//   answer_filling_kinds.cpp  the kinds of question and the treatment of each (but the order kinds)
//   answer_filling_order.cpp  the two order kinds, whose parts are put back in the answer's order
#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace sorvik::passages::filling {

inline constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
inline const QString kSectionMark = QStringLiteral("►");
inline const QChar kMark(0x3141);  // ㅁ, the user's mark on the correct option
// Note lines carry this private character until the final pass is done, so no clean-up step
// removes them.
inline const QChar kNoteLine(0xE000);

// ---- text (answer_filling_text.cpp)

QRegularExpression re(const QString& pattern);
QString replaced(const QString& text, const QRegularExpression& pattern, const QString& literal);
QChar circled(int n);
int circled_value(QChar c);
bool is_circled(QChar c);
int answer_value(QChar c);
int count_of(const QString& text, const QString& what);
QStringList lines_of(const QString& text);
QString joined(const QStringList& lines);
QString remove_circled_and_marks(QString text);
QString collapse_blanks(QString text);
QString collapse_breaks(QString text);
QString without_lines(const QString& text, const std::function<bool(const QString&)>& drop);
QString note(const QString& text);

// ---- option lines and answer lines (answer_filling_text.cpp)

struct OptionLine {
    int number = 0;
    QString text;
    bool marked = false;
};

std::vector<OptionLine> option_lines(const QString& text);
QString remove_option_lines(const QString& text);
int answer_line_number(const QString& text);
QString remove_answer_lines(const QString& text);
int marked_number(const QString& text);
int stated_answer(const QString& text);
std::optional<QString> chosen_option(const QString& text, int n);
bool begins_trimmed_with_any(const QString& line, const QStringList& starts);

// ---- sections (answer_filling_text.cpp)

struct Section {
    QString text;   // begins with "►"
    bool titled = false;
    QString title;  // the first line, "►" included, when titled
    QString body;   // the rest (the whole text when untitled)
};

void split_title(Section& s);
QString section_result(const Section& s, bool title_aside, const QString& text, const QStringList& notes = {});

// What a treatment gives: the section's result, or the end of the whole operation.
struct Treated {
    std::optional<QString> result;  // nothing: the section is dropped
    bool end = false;               // the operation ends (with `warning`, or silently)
    QString warning;
};

Treated ends_silently();
Treated ends_with(const QString& warning);
Treated gives(const QString& result);

// ---- kinds and their treatments (answer_filling_kinds.cpp, answer_filling_order.cpp)

enum class Kind { Summary, PairedBlanks, Blank, Insertion, Grammar, Irrelevant, Reference, BoxedChoice, OrderThree, OrderFour, ContentMatch, Other };

bool has_abc(const QString& t);
bool has_insertion_marker(const QString& t);
bool has_arrow(const QString& t);
Kind kind_of(const QString& t);
Treated treat(Section& s, Kind kind);
Treated treat_order_three(Section& s);
Treated treat_order_four(Section& s);

}  // namespace sorvik::passages::filling

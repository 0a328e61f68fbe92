// Shared by the files of the marking keys and not part of the editor's API: the texts the keys
// show and test in more than one file, the start of a key's result and its messages, the words,
// lines and numerals the keys read, the cursor put back after a choice key, the brackets around
// the cursor, and each mode's key as its file writes it. The keys' public entry points and
// their modes are in marking_macros.h.
#pragma once

#include "editor/marking_macros.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace sorvik::editor::marking {

inline const QString GRAMMAR2 = QStringLiteral("어법2단계");
inline const QString MOCK_MARK = QStringLiteral("실전모의고사");
inline const QString ORIGINAL_WORDS = QStringLiteral("Original Words:");
inline const QString EXPLANATION_HEADER = QStringLiteral("Explanation:");

inline const QString TITLE_INFO = QStringLiteral("Info");
inline const QString TITLE_WARNING = QStringLiteral("Warning");
inline const QString TITLE_ERROR = QStringLiteral("Error");

// ---- a key's result ----

// Nothing changed yet; the macro state carried over.
MacroResult start(const MacroInput& in);
void message(MacroResult& r, MacroMessage::Kind kind, const QString& title, const QString& text);
void set_if_changed(std::optional<QString>& slot, const QString& before, const QString& after);
// The cursor at the line and column it had in the question box, the view at its scroll place;
// the end of the text when that line is too short or gone.
void restore_cursor(MacroResult& r, const MacroInput& in, const QString& new_question);

int selection_start(const MacroInput& in);
int selection_end(const MacroInput& in);
bool has_selection(const MacroInput& in);

// M is the mock-test type only on a mock-test sheet; the joined value adds the level.
QString mock_type_of(const MacroInput& in);
QString joined_mock(const MacroInput& in);

// ---- words, lines, numerals ----

// Word characters, apostrophes, double quotes and hyphens: the run a copy selects.
bool in_run_set(const QString& t, int i);
bool word_or_apostrophe(const QString& t, int i);
// Where the line holding `offset` begins.
int line_start_of(const QString& text, int offset);
// The line begins with this numeral, leading spaces aside.
bool line_begins_with(const QString& line, QChar n);
// The numeral that begins the line (leading spaces aside) as a number, 0 without one.
int leading_number(const QString& line);
// Lines with a leading numeral in the order of their numbers, the rest after them in their order.
QStringList sorted_by_numeral(const QStringList& lines);
// The lines of a box; none for an empty box.
QStringList lines_of(const QString& text);
QStringList without_lines_of(const QStringList& lines, QChar n);
// A pair number "(k)" right before "❮".
const QRegularExpression& pair_number_re();

// ---- the brackets around the cursor ----

struct Brackets {
    int open = -1;   // the last "[" before the cursor
    int close = -1;  // the first "]" at or after it
};
// Without either bracket, the key's message goes into `r` and there are none.
std::optional<Brackets> brackets_around(MacroResult& r, const QString& text, int cursor);

// ---- each mode's keys ----

// marking_pairs.cpp: the pair modes.
MacroResult f1_pair(const MacroInput& in, MacroMode mode);
MacroResult f2_pair(const MacroInput& in, MacroMode mode);
MacroResult f3_pair(const MacroInput& in, MacroMode mode);
MacroResult f3_numbered_pair(const MacroInput& in);
// marking_choices.cpp: F1 and F2 in the choice modes.
MacroResult f1_choice(const MacroInput& in);
MacroResult f2_choice(const MacroInput& in, MacroMode mode);
// marking_choice_edits.cpp: F3 on a choice or a word-table line (F4 and F5 are there too).
MacroResult f3_grammar_choice(const MacroInput& in);
MacroResult f3_vocabulary_choice(const MacroInput& in);
MacroResult f3_word_table(const MacroInput& in);

}  // namespace sorvik::editor::marking

// The question editor's marking keys F1 to F5 as a text engine: each key is a plain function of
// the three boxes it may rewrite, the cursor and selection of the question box, the row's type
// inputs and the macro state, and gives back the boxes it changed, where the cursor goes, the
// new macro state and the messages to show. Offsets count UTF-16 code units, as QTextCursor
// positions do. The window applies the result; nothing here touches a widget.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sorvik::editor {

// The state that outlives an editor window (kept by the main window, never saved).
struct MacroState {
    bool macro = false;        // a macro has just left a selection for the arrow keys
    QString clipboard_A;       // the passage phrase of the last F1 in a choice mode
    QString clipboard_B;       // the bracket phrase of the last F2 in a choice mode
    bool 어휘2단계동의어변경flag = false;  // the synonym choice, only while Shift+F2 runs
    bool operator==(const MacroState&) const = default;
};

struct MacroInput {
    QString question, answer, explanation;  // boxes 2, 3, 4
    int cursor = 0;                         // the question box's cursor position
    int anchor = 0;                         // its selection anchor; equal to cursor without one
    QString type;                           // T: the type display
    QString passage_id;                     // P: box 0
    QString mock_type;                      // the mock-test type menu, empty without menus
    QString mock_level;                     // the mock-test level menu, empty without menus
    QString sheet_shown;                    // the main window's sheet selector
    MacroState state;
};

struct MacroMessage {
    enum class Kind { Info, Warning, Error };
    Kind kind = Kind::Info;
    QString title, text;
    bool operator==(const MacroMessage&) const = default;
};

// Where the view goes after the key.
enum class ViewRestore {
    None,           // left to the text box
    EnsureVisible,  // scroll the cursor into view
    Scroll,         // the scroll position from before the key
};

struct MacroResult {
    std::optional<QString> question, answer, explanation;  // only the boxes that changed
    // The question box's cursor afterwards; nothing leaves it where it is.
    std::optional<int> cursor;
    std::optional<int> anchor;
    ViewRestore view = ViewRestore::None;
    bool focus_question = true;
    bool consumed = true;  // false: the box's own handling of the key runs too
    MacroState state;
    std::vector<MacroMessage> messages;
};

enum class MacroMode { None, GrammarPair, VocabularyPair, NumberedVocabularyPair, GrammarChoice, VocabularyChoice, WordTable };

// The mode of F1 and F2, and the mode of F3 (grammar choice tested before numbered pairs; the
// word-table mode).
MacroMode f1_f2_mode(const QString& type, const QString& passage_id, const QString& mock_type);
MacroMode f3_mode(const QString& type, const QString& passage_id, const QString& mock_type);

// Letters of any script, decimal digits and "_" (circled numerals are not word characters).
bool is_word_char(const QString& text, int i);

// ---- circled numerals ----
bool is_circled(QChar c);
int circled_num_to_int(QChar c);          // 1..40, 0 for any other character
QString int_to_circled_num(int n);        // empty outside 1..40
// Raising (delta +1): every numeral numbered at least `from` goes up by one, ㊵ staying ㊵.
// Lowering (delta -1): every numeral numbered above `from` goes down by one.
QString renumber_circled_numbers(const QString& text, int from, int delta);
// Lowering above `removed` only where the numeral stands before "<" or "[".
QString renumber_in_main_text(const QString& text, int removed);
QString renumber_answers(const QString& text, int removed);
// Lowering above `removed` only where the numeral is the first character of a line.
QString renumber_explanations(const QString& text, int removed);
// Pair numbers "(k)" before "❮" above `removed` go down by one.
QString renumber_patterns(const QString& text, int removed);

// ---- the keys ----
MacroResult F1_process_and_select_word(const MacroInput& in);
MacroResult F2_process_and_select_two_words(const MacroInput& in);
MacroResult F2_어휘2단계동의어변경(const MacroInput& in);
MacroResult F3_replace_phrase(const MacroInput& in);
MacroResult F4_어법2단계(const MacroInput& in);
MacroResult F5_어법2단계(const MacroInput& in);

enum class PlainKey { F2, Left, Right, Other };
// F2, the arrow keys after a macro, and every other key of the question box without a binding
// of its own (the result says whether the box still handles the key).
MacroResult general_key_handler(const MacroInput& in, PlainKey key);
MacroResult move_cursor_to_front_of_selected_word(const MacroInput& in);
MacroResult unselect_word(const MacroInput& in);

// The selection (anchor, cursor) of the next run after `from`, white space skipped.
std::pair<int, int> select_next_word(const QString& text, int from);
std::pair<int, int> select_next_two_words(const QString& text, int from);

}  // namespace sorvik::editor

// The marking keys' entry points: which mode each key works in for the row's type, F1, F2,
// Shift+F2 and F3 handed to their mode's file, and the keys of the question box right after a
// key (Left and Right finish its selection). F4 and F5 are in marking_choice_edits.cpp, the
// shared helpers in marking_common.cpp.
#include "editor/marking_common.h"

namespace sorvik::editor {

using namespace marking;

namespace {

// This type must match the whole text exactly. The four names below are looked for anywhere in the
// text they are tested on, so those types may carry more text around them.
const QString GRAMMAR_PAIR_TYPE = QStringLiteral("어법1단계_Normal");
const QString VOCAB1 = QStringLiteral("어휘1단계");
const QString VOCAB2 = QStringLiteral("어휘2단계");
const QString VOCAB3 = QStringLiteral("어휘3단계");
const QString WORD_TABLE = QStringLiteral("동반의어_Normal");

bool any_contains(const QString& t, const QString& p, const QString& m, const QString& what) {
    return t.contains(what) || p.contains(what) || m.contains(what);
}
bool is_pair_mode(MacroMode m) {
    return m == MacroMode::GrammarPair || m == MacroMode::VocabularyPair || m == MacroMode::NumberedVocabularyPair;
}
bool is_choice_mode(MacroMode m) { return m == MacroMode::GrammarChoice || m == MacroMode::VocabularyChoice; }

}  // namespace

// The first test that holds decides, so the order matters. A type holding 어휘2단계 beside a passage
// id holding 어법2단계 gives numbered pairs here but the grammar choice in f3_mode. Word tables have
// no test here and fall to None unless another test holds.
MacroMode f1_f2_mode(const QString& t, const QString& p, const QString& m) {
    if (t == GRAMMAR_PAIR_TYPE) return MacroMode::GrammarPair;
    if (t.contains(VOCAB1)) return MacroMode::VocabularyPair;
    if (t.contains(VOCAB2)) return MacroMode::NumberedVocabularyPair;
    if (any_contains(t, p, m, GRAMMAR2)) return MacroMode::GrammarChoice;
    if (any_contains(t, p, m, VOCAB3)) return MacroMode::VocabularyChoice;
    return MacroMode::None;
}

MacroMode f3_mode(const QString& t, const QString& p, const QString& m) {
    if (t == GRAMMAR_PAIR_TYPE) return MacroMode::GrammarPair;
    if (t.contains(VOCAB1)) return MacroMode::VocabularyPair;
    if (any_contains(t, p, m, GRAMMAR2)) return MacroMode::GrammarChoice;
    if (t.contains(VOCAB2)) return MacroMode::NumberedVocabularyPair;
    if (any_contains(t, p, m, VOCAB3)) return MacroMode::VocabularyChoice;
    if (t.contains(WORD_TABLE)) return MacroMode::WordTable;
    return MacroMode::None;
}

// ---- keys ----

MacroResult F1_process_and_select_word(const MacroInput& in) {
    const MacroMode mode = f1_f2_mode(in.type, in.passage_id, mock_type_of(in));
    if (is_pair_mode(mode)) return f1_pair(in, mode);
    if (is_choice_mode(mode)) return f1_choice(in);
    MacroResult r = start(in);
    // Without a mode the text stays as it is, but a selection already there can now be finished
    // with Left or Right. F2 differs: it hands the state back untouched.
    r.state.macro = true;
    return r;
}

MacroResult F2_process_and_select_two_words(const MacroInput& in) {
    const MacroMode mode = f1_f2_mode(in.type, in.passage_id, mock_type_of(in));
    if (is_pair_mode(mode)) return f2_pair(in, mode);
    if (is_choice_mode(mode)) return f2_choice(in, mode);
    return start(in);
}

MacroResult F2_어휘2단계동의어변경(const MacroInput& in) {
    // The input is const, so the flag is raised in a copy and seen only by this run of F2.
    MacroInput with_synonym = in;
    with_synonym.state.어휘2단계동의어변경flag = true;
    MacroResult r = F2_process_and_select_two_words(with_synonym);
    // The result carries over the state it was given, raised flag included. Left set, it would be
    // stored by the window and turn the next plain F2 into this variant.
    r.state.어휘2단계동의어변경flag = false;
    return r;
}

MacroResult F3_replace_phrase(const MacroInput& in) {
    const MacroMode mode = f3_mode(in.type, in.passage_id, mock_type_of(in));
    switch (mode) {
    case MacroMode::GrammarPair:
    case MacroMode::VocabularyPair:
        return f3_pair(in, mode);
    case MacroMode::NumberedVocabularyPair:
        return f3_numbered_pair(in);
    case MacroMode::GrammarChoice:
        return f3_grammar_choice(in);
    case MacroMode::VocabularyChoice:
        return f3_vocabulary_choice(in);
    case MacroMode::WordTable:
        return f3_word_table(in);
    case MacroMode::None:
        break;
    }
    return start(in);
}

MacroResult move_cursor_to_front_of_selected_word(const MacroInput& in) {
    MacroResult r = start(in);
    // An equal cursor and anchor drop the selection, here at its front.
    r.cursor = r.anchor = selection_start(in);
    r.state.macro = false;
    r.focus_question = false;
    return r;
}

MacroResult unselect_word(const MacroInput& in) {
    MacroResult r = start(in);
    // The pair keys put the cursor at the selection's end and the anchor at its front, so
    // collapsing to the cursor lands behind the selected text.
    r.cursor = r.anchor = in.cursor;
    r.state.macro = false;
    r.focus_question = false;
    return r;
}

MacroResult general_key_handler(const MacroInput& in, PlainKey key) {
    if (key == PlainKey::F2) return F2_process_and_select_two_words(in);
    // Both conditions are needed: a selection without the macro state is left to the box's usual
    // arrow handling.
    if ((key == PlainKey::Left || key == PlainKey::Right) && in.state.macro && has_selection(in))
        return key == PlainKey::Left ? move_cursor_to_front_of_selected_word(in) : unselect_word(in);
    MacroResult r = start(in);
    // With consumed false, the window stores just the returned state and lets the box handle the
    // key, so nothing else set in this result takes effect.
    r.consumed = false;
    r.focus_question = false;
    // Arrow keys without a selection move as usual and keep the after-macro state.
    if (key == PlainKey::Other) r.state.macro = false;
    return r;
}

}  // namespace sorvik::editor

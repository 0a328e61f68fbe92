// QuestionEditorWindow: the marking keys F1 to F5 applied to the boxes, the keys of the
// question box after a key, and the undo and redo of boxes 2 to 4 around the keys (one key is
// one step across every box it changed; see MacroUndo).
#include "editor/ui/question_editor_window.h"

#include "workbook/ui/clipboard_keys.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace sorvik::editor {

void QuestionEditorWindow::register_macro_actions() {
    using Key = std::function<MacroResult(const MacroInput&)>;
    auto add = [this](MacroKey key, Key fn) {
        register_action(macro_action(key), [this, fn = std::move(fn)] { run_macro(fn); });
    };
    add(MacroKey::F1, &F1_process_and_select_word);
    add(MacroKey::F2, [](const MacroInput& in) { return general_key_handler(in, PlainKey::F2); });
    add(MacroKey::ShiftF2, &F2_어휘2단계동의어변경);
    add(MacroKey::F3, &F3_replace_phrase);
    add(MacroKey::F4, &F4_어법2단계);
    add(MacroKey::F5, &F5_어법2단계);
}

MacroState QuestionEditorWindow::macro_state() const {
    return ctx_.load_macro_state ? ctx_.load_macro_state() : own_macros_;
}

void QuestionEditorWindow::set_macro_state(const MacroState& state) {
    if (ctx_.store_macro_state)
        ctx_.store_macro_state(state);
    else
        own_macros_ = state;
}

// A composition under way is committed first, so the key works on the text the user sees.
void QuestionEditorWindow::commit_preedit() {
    QPlainTextEdit* q = box(BOX_QUESTION);
    QInputMethod* im = QGuiApplication::inputMethod();
    if (im) im->commit();
    const QTextLayout* layout = q->textCursor().block().layout();
    const QString pending = layout ? layout->preeditAreaText() : QString();
    if (pending.isEmpty()) return;
    // The input method did not commit it (none is attached): the box takes it as typed, and the
    // input method drops its composition so it cannot arrive a second time.
    QInputMethodEvent commit;
    commit.setCommitString(pending);
    QCoreApplication::sendEvent(q, &commit);
    if (im) im->reset();
}

MacroInput QuestionEditorWindow::macro_input() const {
    MacroInput in;
    const QPlainTextEdit* q = box(BOX_QUESTION);
    in.question = q->toPlainText();
    in.answer = box(BOX_ANSWER)->toPlainText();
    in.explanation = box(BOX_EXPLANATION)->toPlainText();
    const QTextCursor c = q->textCursor();
    in.cursor = c.position();
    in.anchor = c.anchor();
    in.type = type_display();
    in.passage_id = box0()->text();
    if (const auto mock = mock_values()) {
        in.mock_type = mock->first;
        in.mock_level = mock->second;
    }
    in.sheet_shown = logic_->sheet_shown();
    in.state = macro_state();
    return in;
}

namespace {

const char* const TAKEN = "editorHistoryTaken";  // a context-menu entry already rewired

// The end of a step made here: a key's change of a box, or an undo or redo. A box merges an
// insertion typed right after another insertion into that one's undo step, which would make
// what is typed after a key and the key's change of the box one step; it never merges across
// the document's unmodified state, so that state is set here and whatever comes next is a step
// of its own. Nothing reads the boxes' modified flag.
void end_step(QPlainTextEdit* b) { b->document()->setModified(false); }

// One step of the box's own history back or forward.
void step_box(QPlainTextEdit* b, bool redo) {
    if (redo)
        b->redo();
    else
        b->undo();
    end_step(b);
}

// One edit block that replaces only the range that differs, so the box keeps its undo history
// and the key is one undo step of it.
void replace_changed_range(QPlainTextEdit* b, const QString& after) {
    const QString before = b->toPlainText();
    if (before == after) return;
    int p = 0;
    const int max_prefix = static_cast<int>(std::min(before.size(), after.size()));
    while (p < max_prefix && before[p] == after[p]) ++p;
    if (p > 0 && before[p - 1].isHighSurrogate()) --p;  // never split a character in two
    int s = 0;
    const int max_suffix = max_prefix - p;
    while (s < max_suffix && before[before.size() - 1 - s] == after[after.size() - 1 - s]) ++s;
    if (s > 0 && before[before.size() - s].isLowSurrogate()) --s;
    // Begun where the box's cursor is: the undo of a block puts the cursor back where the block
    // began, and the view follows it (from the start of the box it would jump to the first line).
    QTextCursor c(b->document());
    c.setPosition(b->textCursor().position());
    c.beginEditBlock();
    c.setPosition(p);
    c.setPosition(static_cast<int>(before.size()) - s, QTextCursor::KeepAnchor);
    c.insertText(after.mid(p, after.size() - s - p));
    c.endEditBlock();
    end_step(b);
}

}  // namespace

void QuestionEditorWindow::run_macro(const std::function<MacroResult(const MacroInput&)>& key) {
    commit_preedit();
    apply_macro(key(macro_input()));
}

void QuestionEditorWindow::apply_macro(const MacroResult& r) {
    QPlainTextEdit* q = box(BOX_QUESTION);
    const int scroll = q->verticalScrollBar()->value();
    set_macro_state(r.state);
    // The question box last, here and in the undo of the key (which steps the boxes in this
    // order): its cursor and view are set once the other boxes changed.
    std::vector<MacroUndo::Change> changes;
    auto write = [&changes](QPlainTextEdit* b, const std::optional<QString>& text) {
        const QString before = b->toPlainText();
        const int steps_before = b->document()->availableUndoSteps();
        if (text) replace_changed_range(b, *text);
        changes.push_back({b->document(), before, b->toPlainText(), steps_before, b->document()->availableUndoSteps(),
                           [b] { step_box(b, false); }, [b] { step_box(b, true); }});
    };
    write(box(BOX_ANSWER), r.answer);
    write(box(BOX_EXPLANATION), r.explanation);
    write(q, r.question);
    macro_undo_.record(std::move(changes));
    if (r.cursor) {
        const int end = static_cast<int>(q->document()->characterCount()) - 1;
        QTextCursor c = q->textCursor();
        c.setPosition(std::clamp(r.anchor.value_or(*r.cursor), 0, end));
        c.setPosition(std::clamp(*r.cursor, 0, end), QTextCursor::KeepAnchor);
        q->setTextCursor(c);
    }
    if (r.view == ViewRestore::Scroll)
        q->verticalScrollBar()->setValue(scroll);
    else if (r.view == ViewRestore::EnsureVisible)
        q->ensureCursorVisible();
    for (const MacroMessage& m : r.messages) {
        switch (m.kind) {
        case MacroMessage::Kind::Info: show_info(m.title, m.text); break;
        case MacroMessage::Kind::Warning: show_warning(m.title, m.text); break;
        case MacroMessage::Kind::Error: show_error(m.title, m.text); break;
        }
    }
    if (r.focus_question) focus_box(BOX_QUESTION);
}

std::optional<bool> QuestionEditorWindow::history_key(const QKeyEvent* event) const {
    const HistoryKey k = classify_history_key(event->key(), event->modifiers(), ctx_.platform);
    if (k != HistoryKey::None) return k == HistoryKey::Redo;
    // The box's own sequences, and presses under a Hangul layout.
    const workbook::ClipboardKey c = workbook::ui::text_box_clipboard_key(event);
    if (event->matches(QKeySequence::Undo) || c == workbook::ClipboardKey::Undo) return false;
    if (event->matches(QKeySequence::Redo) || c == workbook::ClipboardKey::Redo) return true;
    return std::nullopt;
}

void QuestionEditorWindow::history_press(int b, bool redo) {
    QPlainTextEdit* e = box(b);
    const QTextDocument* doc = e->document();
    const bool keys_box = b == BOX_QUESTION;
    const MacroUndo::Press press = redo ? macro_undo_.redo_press(doc, keys_box) : macro_undo_.undo_press(doc, keys_box);
    switch (press) {
    case MacroUndo::Press::Key:
        if (redo)
            macro_undo_.redo(doc, keys_box);
        else
            macro_undo_.undo(doc, keys_box);
        break;
    case MacroUndo::Press::Own:
        step_box(e, redo);
        break;
    case MacroUndo::Press::Refused:
        // The key is on top here but not in another box it changed: taken back here alone it
        // would leave a question whose key does not match.
        return;
    }
    // The selection a key left for the arrow keys is gone.
    if (keys_box || press == MacroUndo::Press::Key) {
        MacroState s = macro_state();
        s.macro = false;
        set_macro_state(s);
    }
}

void QuestionEditorWindow::take_history_actions(QMenu* menu) {
    if (!menu) return;
    for (int b = BOX_QUESTION; b <= BOX_EXPLANATION; ++b) {
        // The box makes the menu a child of its viewport.
        const QWidget* owner = menu->parentWidget();
        if (!owner || (owner != box(b) && !box(b)->isAncestorOf(owner))) continue;
        for (QAction* a : menu->actions()) {
            // The names the text box gives its own undo and redo entries.
            const bool redo = a->objectName() == QLatin1String("edit-redo");
            if ((!redo && a->objectName() != QLatin1String("edit-undo")) || a->property(TAKEN).toBool()) continue;
            a->setProperty(TAKEN, true);
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this, b, redo] { history_press(b, redo); });
        }
    }
}

bool QuestionEditorWindow::plain_question_key(QKeyEvent* event) {
    PlainKey key = PlainKey::Other;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left) key = PlainKey::Left;
        if (event->key() == Qt::Key_Right) key = PlainKey::Right;
    }
    const MacroInput in = macro_input();
    // Nothing to finish and nothing to end: the box handles the key alone.
    if (!in.state.macro) return false;
    const MacroResult r = general_key_handler(in, key);
    if (!r.consumed) {
        set_macro_state(r.state);
        return false;
    }
    apply_macro(r);
    return true;
}

}  // namespace sorvik::editor

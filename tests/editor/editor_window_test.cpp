// The real window "문제 검토창" over a real grid and workbook: sizes, keys by synthesised
// events (one run per press, also with Hangul text in a box), Tab, Return, Escape, the
// title-bar close, the mock-test menus, highlighting and the undo of a marking key.
#include "editor_window_fixture.h"
#include "mark_colours.h"

#include "editor/editor_keys.h"
#include "support/qt_print.h"
#include "support/widget_picks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAction>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvik::editor {
namespace {

using test::colours;
using test::EditorWindowTest;
using test::U;

TEST_F(EditorWindowTest, OpensAtTheStoredSizeNeverBelowTheMinimum) {
    ASSERT_TRUE(save_window_size(800, 500));
    open(U("빈칸추론_Normal"));
    EXPECT_EQ(window->size(), QSize(1250, 680));
    EXPECT_EQ(window->windowTitle(), U("문제 검토창"));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->box(1)->lineWrapMode() == QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window->box0()->text(), U("7"));
    EXPECT_EQ(window->first_column_유형text->text(), U("빈칸추론_Normal"));
    // The title-bar close keeps the size and saves nothing; the window is gone, not hidden.
    window->resize(1300, 720);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(load_window_size(), QSize(1300, 720));
    EXPECT_TRUE(dialogs.empty());
}

// Every key of the table runs its operation once per press, with the focus in box 2 holding
// Hangul text that came through an input method.
TEST_F(EditorWindowTest, EachKeyRunsItsOperationOncePerPress) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    q->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(U("한글"));
    QCoreApplication::sendEvent(q, &commit);
    ASSERT_TRUE(q->toPlainText().contains(U("한글")));

    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* action;
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, "increase_font_size"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "increase_font_size"},
        {Qt::Key_Minus, Qt::ControlModifier, "decrease_font_size"},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "decrease_font_size"},
        {Qt::Key_Down, cs, "next_row"},
        {Qt::Key_Up, cs, "previous_row"},
        {Qt::Key_Down, cs | Qt::AltModifier, "last_row"},
        {Qt::Key_Up, cs | Qt::AltModifier, "first_row"},
        {Qt::Key_Right, cs, "next_유형"},
        {Qt::Key_Left, cs, "previous_유형"},
        {Qt::Key_Right, cs | Qt::AltModifier, "끝유형"},
        {Qt::Key_Left, cs | Qt::AltModifier, "처음유형"},
        {Qt::Key_Return, cs, "on_ctrl_shift_return"},
    };
    for (const Case& c : cases) {
        trace.clear();
        window->box(2)->setFocus();
        QTest::keyClick(window->box(2), c.key, c.mods);
        EXPECT_EQ(trace, QStringList{U(c.action)}) << c.action;
    }
    // No line break went into the box on the Return key.
    EXPECT_FALSE(window->box(2)->toPlainText().endsWith('\n'));
}

TEST_F(EditorWindowTest, ControlShiftUpInABoxMovesTheRow) {
    open(U("어법2단계_Hard"), 1);
    window->box(1)->setFocus();
    QTest::keyClick(window->box(1), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(window->box0()->text(), U("7"));
    // Modifier+Return in box 0 saves and closes (the row unchanged, so nothing asked).
    window->box0()->setFocus();
    trace.clear();
    QTest::keyClick(window->box0(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(trace, QStringList{U("on_modifier_return")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(EditorWindowTest, TabCyclesTheFourBoxesAndEscapeCancels) {
    open(U("빈칸추론_Normal"));
    window->box(1)->setFocus();
    for (int expected : {2, 3, 4, 1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window->text_edits[expected]) << expected;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->text_edits[4]);
    EXPECT_FALSE(window->box(1)->toPlainText().contains('\t'));
    // A typed change: Escape asks "Save Changes" (answered Cancel), the window stays.
    QTest::keyClicks(window->box(4), U("x"));
    trace.clear();
    QTest::keyClick(window->box(4), Qt::Key_Escape);
    EXPECT_EQ(trace, QStringList{U("cancel_edit")});
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, U("Save Changes"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, HighlightingIsNoUndoStepAndFollowsTyping) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    EXPECT_EQ(colours(q), (QStringList{U("[was]:red"), U("[were]:blue")}));
    EXPECT_FALSE(q->document()->isUndoAvailable());
    q->moveCursor(QTextCursor::End);
    q->insertPlainText(U(" ④"));
    QTest::keyClicks(q, "[is]");
    EXPECT_EQ(colours(q).last(), U("[is]:red"));
    const int steps = q->document()->availableUndoSteps();
    window->logic().apply_bracket_highlighting();
    EXPECT_EQ(q->document()->availableUndoSteps(), steps);
    // A numeral typed into the answer box, or taken out of it, colours its choice at once.
    QPlainTextEdit* a = window->box(3);
    a->setFocus();
    a->moveCursor(QTextCursor::End);
    sorvik::test::type_text(a, U("③"));
    EXPECT_EQ(colours(q), (QStringList{U("[was]:red"), U("[were]:red"), U("[is]:red")}));
    QTest::keyClick(a, Qt::Key_Backspace);
    EXPECT_EQ(colours(q), (QStringList{U("[was]:red"), U("[were]:blue"), U("[is]:red")}));
}

// Every row move ends with the question box coloured by the answer of the row it shows, not
// by the answer of the row before.
TEST_F(EditorWindowTest, RowMoveColoursTheQuestionByTheNewAnswer) {
    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* move;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int target;
    };
    // From the middle row (answer ④⑤) to a row answered ④.
    const Case cases[] = {{"next", Qt::Key_Down, cs, 2},
                          {"previous", Qt::Key_Up, cs, 0},
                          {"first", Qt::Key_Up, cs | Qt::AltModifier, 0},
                          {"last", Qt::Key_Down, cs | Qt::AltModifier, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        open(U("어법2단계_Normal"), 1);
        QPlainTextEdit* q = window->box(2);
        ASSERT_EQ(colours(q), (QStringList{U("[shaded]:red"), U("[cool]:red")}));
        q->setFocus();
        QTest::keyClick(q, c.key, c.mods);
        ASSERT_EQ(position(), c.target);
        ASSERT_EQ(window->box(3)->toPlainText(), U("④"));
        EXPECT_EQ(colours(q), (QStringList{U("[shaded]:red"), U("[cool]:blue")}));
        EXPECT_TRUE(dialogs.empty());
        delete window.data();
    }
}

// One Ctrl+Z right after a marking key takes back its change in every box the key changed, and
// Ctrl+Shift+Z puts it back; what comes after is each box's own undo again.
TEST_F(EditorWindowTest, UndoRightAfterAMarkingKeyTakesBackEveryBoxItChanged) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    QPlainTextEdit* a = window->box(3);
    QPlainTextEdit* e = window->box(4);
    using Texts = QStringList;
    auto texts = [&] { return Texts{q->toPlainText(), a->toPlainText(), e->toPlainText()}; };
    const QString question = U("It ④[shaded] the street and ⑤[cool] the air. They were green.");
    auto press = [&](Qt::Key k) { return [&q, k] { QTest::keyClick(q, k); }; };
    struct Case {
        const char* name;
        const char* question;          // as the key finds it; none for the common one
        const char* at;                // the cursor goes into this phrase
        std::function<void()> prepare;  // before the key (not part of its change)
        std::function<void()> key;
        int boxes_changed;
    };
    const Case cases[] = {
        // F1 on a word and the wrong form typed over it; then F2 makes a new numbered choice.
        {"F2", nullptr, "were",
         [&] {
             QTest::keyClick(q, Qt::Key_F1);
             QTest::keyClicks(q, "was");
         },
         press(Qt::Key_F2), 3},
        {"F3", nullptr, "shaded", [] {}, press(Qt::Key_F3), 3},
        {"F4", nullptr, "cool", [] {}, press(Qt::Key_F4), 3},
        // F5 rewrites the explanation only.
        {"F5", "It ④[shaded] the street and ⑤[cooling] the air. They were green.", "cooling", [] {},
         press(Qt::Key_F5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q->setPlainText(c.question ? U(c.question) : question);
        a->setPlainText(U("④⑤"));
        e->setPlainText(U("④ shaded > shades\n⑤ cool > cools"));
        q->setFocus();
        sorvik::test::put_cursor(q, q->toPlainText().indexOf(U(c.at)) + 1);
        c.prepare();
        const Texts before = texts();
        c.key();
        const Texts after = texts();
        int changed = 0;
        for (int i = 0; i < 3; ++i) changed += before[i] != after[i];
        ASSERT_EQ(changed, c.boxes_changed) << after[0].toStdString();
        ASSERT_TRUE(dialogs.empty()) << dialogs.front().text.toStdString();

        QTest::keyClick(q, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texts(), before);
        QTest::keyClick(q, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(texts(), after);
        // The same from the explanation box, which every one of these keys changes.
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texts(), before);
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(texts(), after);
        // Typed afterwards: Ctrl+Z takes back the typing in that box alone, the next one the key.
        q->setFocus();
        q->moveCursor(QTextCursor::End);
        QTest::keyClicks(q, "x");
        QTest::keyClick(q, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texts(), after);
        QTest::keyClick(q, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texts(), before);
    }
}

TEST_F(EditorWindowTest, MockTestMenus) {
    open(U("실전모의고사 1회"));
    ASSERT_TRUE(window->실모_유형_menu);
    EXPECT_EQ(window->box0()->text(), U("7"));
    EXPECT_EQ(window->실모_유형_menu->currentText(), U("어휘3단계"));
    EXPECT_EQ(window->실모_난이도_menu->currentText(), U("Normal"));
    EXPECT_FALSE(window->실모_난이도_menu->isEnabled());
    sorvik::test::choose_with_keys(window->실모_유형_menu, U("빈칸추론"));
    EXPECT_TRUE(window->실모_난이도_menu->isEnabled());
    EXPECT_TRUE(window->logic().실모유형변경flag);
    EXPECT_TRUE(window->검토창옵션_button->isEnabled());
    EXPECT_TRUE(window->재해설_button->isEnabled());
    // The re-issue sends the menus' type.
    QTest::mouseClick(window->재출제_button, Qt::LeftButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].sheet_type, U("빈칸추론_Normal"));
}

TEST_F(EditorWindowTest, KeyTableHasOneOwnerPerKey) {
    for (Platform p : {Platform::Windows, Platform::MacOS, Platform::Other}) {
        const auto keys = editor_key_bindings(p);
        for (size_t i = 0; i < keys.size(); ++i)
            for (size_t j = i + 1; j < keys.size(); ++j)
                EXPECT_FALSE(keys[i].key == keys[j].key && keys[i].modifiers == keys[j].modifiers)
                    << keys[i].action.toStdString() << " / " << keys[j].action.toStdString();
    }
    // On macOS "Control" is the Control key (Meta to Qt), the modifier Command (Control to Qt).
    const auto mac = editor_key_bindings(Platform::MacOS);
    EXPECT_EQ(match_editor_key(mac, Qt::Key_Up, Qt::MetaModifier | Qt::ShiftModifier, 2)->action, U("previous_row"));
    EXPECT_EQ(match_editor_key(mac, Qt::Key_Return, Qt::ControlModifier, 2)->action, U("on_modifier_return"));
    EXPECT_FALSE(match_editor_key(mac, Qt::Key_Return, Qt::ControlModifier, -1));
    EXPECT_FALSE(match_editor_key(mac, Qt::Key_Tab, Qt::NoModifier, 5));
}

// ---- the marking keys ----

// A press as an input method hands it on: key 0 and the platform's native virtual key.
void press_native(QWidget* w, unsigned native_key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    for (QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, 0, mods, 0, native_key, 0);
        QCoreApplication::sendEvent(w, &e);
    }
}

void commit_hangul(QWidget* w) {
    QInputMethodEvent commit;
    commit.setCommitString(U("한"));
    QCoreApplication::sendEvent(w, &commit);
}

using sorvik::test::put_cursor;

// Each press acts once, by key() or by the native key after Hangul came through an input method;
// the window's own shortcut for the key never runs.
TEST_F(EditorWindowTest, MarkingKeysActOncePerPress) {
    open(U("어휘1단계_Normal"));
    QPlainTextEdit* q = window->box(2);
    int shortcut_runs = 0;
    auto* shortcut = new QAction(window);
    shortcut->setShortcut(Qt::Key_F1);
    window->addAction(shortcut);
    QObject::connect(shortcut, &QAction::triggered, [&] { ++shortcut_runs; });
    const QString original = U("It is a well-known fact.");
    const unsigned native_f1 = current_platform() == Platform::Windows ? 0x70 : current_platform() == Platform::MacOS ? 0x7A : 0xFFBE;
    const unsigned native_f3 = current_platform() == Platform::Windows ? 0x72 : current_platform() == Platform::MacOS ? 0x63 : 0xFFC0;

    for (bool native : {false, true}) {
        SCOPED_TRACE(native ? "native key" : "key()");
        q->setPlainText(original);
        q->setFocus();
        put_cursor(q, 0);
        commit_hangul(q);  // "한It is ..."
        put_cursor(q, original.indexOf(U("known")) + 1);
        trace.clear();
        if (native) press_native(q, native_f1);
        else QTest::keyClick(q, Qt::Key_F1);
        EXPECT_EQ(trace, QStringList{U("F1_process_and_select_word")});
        EXPECT_EQ(q->toPlainText(), U("한It is a ❮ ■ well-known / □ well-known ❯ fact."));
        EXPECT_EQ(q->textCursor().selectedText(), U("well-known"));
        EXPECT_EQ(window->macro_state().macro, true);
        trace.clear();
        if (native) press_native(q, native_f3);
        else QTest::keyClick(q, Qt::Key_F3);
        EXPECT_EQ(trace, QStringList{U("F3_replace_phrase")});
        EXPECT_EQ(q->toPlainText(), U("한") + original);
    }
    EXPECT_EQ(shortcut_runs, 0);
    EXPECT_TRUE(dialogs.empty());
}

// Every marking key runs its operation once per press, by key() and by the native key.
TEST_F(EditorWindowTest, EveryMarkingKeyOncePerPress) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    const unsigned f1 = current_platform() == Platform::Windows ? 0x70 : current_platform() == Platform::MacOS ? 0x7A : 0xFFBE;
    const unsigned mac_codes[] = {0x7A, 0x78, 0x63, 0x76, 0x60};
    auto native_of = [&](int fkey) {
        return current_platform() == Platform::MacOS ? mac_codes[fkey - 1] : f1 + static_cast<unsigned>(fkey - 1);
    };
    struct Case {
        int fkey;
        Qt::KeyboardModifiers mods;
        const char* action;
    };
    const Case cases[] = {{1, Qt::NoModifier, "F1_process_and_select_word"},
                          {2, Qt::NoModifier, "general_key_handler"},
                          {2, Qt::ControlModifier, "general_key_handler"},
                          {2, Qt::AltModifier, "general_key_handler"},
                          {2, Qt::ShiftModifier, "F2_어휘2단계동의어변경"},
                          {3, Qt::NoModifier, "F3_replace_phrase"},
                          {4, Qt::NoModifier, "F4_어법2단계"},
                          {5, Qt::NoModifier, "F5_어법2단계"}};
    for (const Case& c : cases) {
        for (bool native : {false, true}) {
            SCOPED_TRACE(std::string(c.action) + (native ? " native" : ""));
            q->setFocus();
            commit_hangul(q);
            trace.clear();
            if (native)
                press_native(q, native_of(c.fkey), c.mods);
            else
                QTest::keyClick(q, static_cast<Qt::Key>(Qt::Key_F1 + c.fkey - 1), c.mods);
            EXPECT_EQ(trace, QStringList{U(c.action)});
            dialogs.clear();
        }
    }
}

// A composition under way is committed before the key, so the key sees the text as shown.
TEST_F(EditorWindowTest, MarkingKeyCommitsThePreeditFirst) {
    open(U("어휘1단계_Normal"));
    QPlainTextEdit* q = window->box(2);
    q->setPlainText(U("It is "));
    q->setFocus();
    q->moveCursor(QTextCursor::End);
    QInputMethodEvent preedit(U("한글"), {});
    QCoreApplication::sendEvent(q, &preedit);
    ASSERT_EQ(q->toPlainText(), U("It is "));
    QTest::keyClick(q, Qt::Key_F1);
    EXPECT_EQ(q->toPlainText(), U("It is ❮ ■ 한글 / □ 한글 ❯"));
    EXPECT_EQ(q->textCursor().selectedText(), U("한글"));
}

// Offsets of the box and of the text agree past a character outside the basic plane.
TEST_F(EditorWindowTest, MarkAfterACharacterOutsideTheBasicPlane) {
    open(U("어휘1단계_Normal"));
    QPlainTextEdit* q = window->box(2);
    q->setPlainText(U("😀 𝐀 happy day"));
    q->setFocus();
    put_cursor(q, q->toPlainText().indexOf(U("happy")) + 2);
    QTest::keyClick(q, Qt::Key_F1);
    EXPECT_EQ(q->toPlainText(), U("😀 𝐀 ❮ ■ happy / □ happy ❯ day"));
    EXPECT_EQ(q->textCursor().selectedText(), U("happy"));
    q->undo();
    EXPECT_EQ(q->toPlainText(), U("😀 𝐀 happy day"));
}

// One undo in a box takes back exactly that key's change of it, in each box the key changed;
// what was typed before stays.
TEST_F(EditorWindowTest, EachMarkingKeyIsOneUndoStepOfEachBox) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    QPlainTextEdit* a = window->box(3);
    QPlainTextEdit* e = window->box(4);
    q->setFocus();
    put_cursor(q, 0);
    QTest::keyClicks(q, "It ");
    const QString typed = q->toPlainText();
    ASSERT_EQ(typed, U("It He ②[was] and ③[were]."));
    put_cursor(q, typed.indexOf(U("He")) + 1);
    QTest::keyClick(q, Qt::Key_F1);
    EXPECT_EQ(q->toPlainText(), U("It [He] ②[was] and ③[were]."));
    // The wrong form typed over the phrase, then F2: an answer choice in all three boxes.
    QTest::keyClicks(q, "Him");
    const QString q_before = q->toPlainText(), a_before = a->toPlainText(), e_before = e->toPlainText();
    QTest::keyClick(q, Qt::Key_F2);
    EXPECT_EQ(q->toPlainText(), U("It ①[Him] ②[was] and ③[were]."));
    EXPECT_EQ(a->toPlainText(), U("①②④"));
    EXPECT_EQ(e->toPlainText(), U("① Him > He\n② ④"));
    EXPECT_TRUE(window->hasFocus() || q->hasFocus());
    q->undo();
    EXPECT_EQ(q->toPlainText(), q_before);
    a->undo();
    EXPECT_EQ(a->toPlainText(), a_before);
    e->undo();
    EXPECT_EQ(e->toPlainText(), e_before);
    q->undo();  // the typed wrong form
    q->undo();  // the brackets of F1
    EXPECT_EQ(q->toPlainText(), typed);
}

// After F1, Left and Right finish the selection; a letter typed instead replaces the copy.
TEST_F(EditorWindowTest, ArrowKeysAfterAMarkingKey) {
    open(U("어휘1단계_Normal"));
    QPlainTextEdit* q = window->box(2);
    q->setFocus();
    const QString text = q->toPlainText();
    const QString marked = U("It is a ❮ ■ well-known / □ well-known ❯ fact.");
    const int copy = marked.lastIndexOf(U("well-known"));
    struct Case {
        Qt::Key key;
        int cursor;
        const char* text;
    };
    for (const Case& c : {Case{Qt::Key_Left, copy, nullptr}, Case{Qt::Key_Right, copy + 10, nullptr},
                          Case{Qt::Key_Z, copy + 1, "It is a ❮ ■ well-known / □ z ❯ fact."}}) {
        q->setPlainText(text);
        put_cursor(q, 10);
        QTest::keyClick(q, Qt::Key_F1);
        ASSERT_TRUE(q->textCursor().hasSelection());
        QTest::keyClick(q, c.key);
        EXPECT_FALSE(q->textCursor().hasSelection());
        EXPECT_EQ(q->textCursor().position(), c.cursor);
        EXPECT_EQ(q->toPlainText(), c.text ? U(c.text) : marked);
        EXPECT_FALSE(window->macro_state().macro);
    }
    // Without a selection an arrow moves as usual and the state stays.
    q->setPlainText(text);
    put_cursor(q, 10);
    QTest::keyClick(q, Qt::Key_F1);
    put_cursor(q, 5);
    QTest::keyClick(q, Qt::Key_Right);
    EXPECT_EQ(q->textCursor().position(), 6);
    EXPECT_TRUE(window->macro_state().macro);
}

// Messages go through the dialog seam in order (all 40 numerals used: two boxes) and the focus
// comes back to the question box.
TEST_F(EditorWindowTest, MarkingKeyMessagesThroughTheDialogs) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    QString all;
    for (int i = 1; i <= 40; ++i) all += int_to_circled_num(i) + U("[a] ");
    q->setPlainText(all + U("[is]"));
    q->setFocus();
    put_cursor(q, q->toPlainText().size() - 2);
    QTest::keyClick(q, Qt::Key_F1);  // the phrase "is"
    QTest::keyClick(q, Qt::Key_F2);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, U("Error"));
    EXPECT_EQ(dialogs[0].text, U("모든 circled numbers가 사용되었습니다."));
    EXPECT_EQ(dialogs[1].text, U("더 이상 사용할 수 있는 번호가 없습니다."));
    EXPECT_EQ(QApplication::focusWidget(), q);
    dialogs.clear();
    q->setPlainText(U("no choice"));
    put_cursor(q, 3);
    QTest::keyClick(q, Qt::Key_F4);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, U("Info"));
    EXPECT_EQ(dialogs[0].text, U("Cursor is not inside a bracket with a circled number."));
    EXPECT_EQ(q->toPlainText(), U("no choice"));
    EXPECT_EQ(QApplication::focusWidget(), q);
}

// The choice keys put the cursor back at its line and column and the view at its scroll place.
TEST_F(EditorWindowTest, ChoiceKeysKeepCursorAndScroll) {
    open(U("어법2단계_Hard"));
    QPlainTextEdit* q = window->box(2);
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << U("line %1 of the passage").arg(i);
    lines[120] = U("It [goes] well.");
    lines[150] = U("He ①[was] here.");
    q->setPlainText(lines.join('\n'));
    q->setFocus();
    const int at = q->toPlainText().indexOf(U("goes")) + 2;
    put_cursor(q, at);
    QTest::keyClick(q, Qt::Key_F1);  // "[goes]" selected: F1 puts the word in new brackets
    q->undo();
    put_cursor(q, at);
    q->verticalScrollBar()->setValue(30);  // the cursor line out of view
    const int scroll = q->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    QTest::keyClick(q, Qt::Key_F2);
    EXPECT_TRUE(q->toPlainText().contains(U("It ①[goes] well.")));
    EXPECT_TRUE(q->toPlainText().contains(U("He ②[was] here.")));
    EXPECT_EQ(q->textCursor().blockNumber(), 120);
    EXPECT_EQ(q->textCursor().positionInBlock(), at - q->document()->findBlockByNumber(120).position());
    EXPECT_EQ(q->verticalScrollBar()->value(), scroll);
}

TEST(MarkingKeyTable, KeysByQtKeyAndNativeKey) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        unsigned native;
        Platform platform;
        MacroKey want;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 0, Platform::Other, MacroKey::F1},
        {Qt::Key_F2, Qt::ControlModifier, 0, Platform::Other, MacroKey::F2},
        {Qt::Key_F2, Qt::AltModifier, 0, Platform::Windows, MacroKey::F2},
        {Qt::Key_F2, Qt::MetaModifier, 0, Platform::MacOS, MacroKey::F2},
        {Qt::Key_F2, Qt::ShiftModifier, 0, Platform::Other, MacroKey::ShiftF2},
        {Qt::Key_F5, Qt::KeypadModifier, 0, Platform::Other, MacroKey::F5},
        {Qt::Key_F3, Qt::ControlModifier, 0, Platform::Other, MacroKey::None},
        {Qt::Key_F6, Qt::NoModifier, 0, Platform::Other, MacroKey::None},
        {0, Qt::NoModifier, 0x70, Platform::Windows, MacroKey::F1},
        {0, Qt::NoModifier, 0x74, Platform::Windows, MacroKey::F5},
        {Qt::Key_unknown, Qt::ShiftModifier, 0x71, Platform::Windows, MacroKey::ShiftF2},
        {0, Qt::NoModifier, 0x7A, Platform::MacOS, MacroKey::F1},
        {0, Qt::NoModifier, 0x78, Platform::MacOS, MacroKey::F2},
        {0, Qt::NoModifier, 0x63, Platform::MacOS, MacroKey::F3},
        {0, Qt::NoModifier, 0x76, Platform::MacOS, MacroKey::F4},
        {0, Qt::NoModifier, 0x60, Platform::MacOS, MacroKey::F5},
        {0, Qt::NoModifier, 0xFFBE, Platform::Other, MacroKey::F1},
        {0, Qt::NoModifier, 0xFFC2, Platform::Other, MacroKey::F5},
        {0, Qt::NoModifier, 0xFFC3, Platform::Other, MacroKey::None},
        {0, Qt::NoModifier, 0x70, Platform::Other, MacroKey::None},
        {0, Qt::NoModifier, 0xFFBE, Platform::Windows, MacroKey::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_macro_key(c.key, c.mods, c.native, c.platform), c.want) << c.key << " " << c.native;
}

}  // namespace
}  // namespace sorvik::editor

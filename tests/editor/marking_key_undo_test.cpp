// Undo and redo around a marking key in the real window: whatever the box merges into one of its
// own undo steps, Ctrl+Z takes back either what was typed or the whole key in every box it
// changed, never the key in one box alone; the cursor and the view stay at the change; and what
// Ctrl+Return saves is what the boxes show.
#include "editor_window_fixture.h"

#include "support/widget_picks.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <functional>

namespace sorvik::editor {
namespace {

using test::EditorWindowTest;
using test::Rows;
using test::U;
using sorvik::test::put_cursor;

const char* const SHEET = "어법2단계_Normal";
const char* const QUESTION = "Trees ④[cool] the streets. Neighborhoods ⑤[was] cooler.";
const char* const ANSWER = "④⑤";
const char* const EXPLANATION = "④ cool > cools\n⑤ was > were";

// One thing the teacher does in the window: a marking key pressed in the question box, or text
// typed into a box (the question box at the cursor the last step left, any other box at its end).
struct Step {
    Qt::Key key = Qt::Key_unknown;  // a marking key, or Key_unknown for typing
    int box = BOX_QUESTION;
    const char* text = nullptr;
};
Step press(Qt::Key key) { return {key, BOX_QUESTION, nullptr}; }
Step type_in(int box, const char* text) { return {Qt::Key_unknown, box, text}; }

class MarkingKeyUndo : public EditorWindowTest {
protected:
    // The row of the report, or one like it, opened in the window.
    void open_row(const char* question, const char* answer, const char* explanation) {
        write_workbook({{U(SHEET), {test::row({"1", "Trees cool the streets.", question, answer, explanation})}}});
        open(U(SHEET));
        for (int b = BOX_QUESTION; b <= BOX_EXPLANATION; ++b) boxes[b] = window->box(b);
    }
    // The question, answer and explanation boxes (as UTF-8, for readable failures).
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int b = BOX_QUESTION; b <= BOX_EXPLANATION; ++b) out.push_back(boxes[b]->toPlainText().toStdString());
        return out;
    }
    void run(const Step& s) {
        QPlainTextEdit* b = boxes[s.box];
        b->setFocus();
        if (s.key != Qt::Key_unknown) {
            QTest::keyClick(b, s.key);
            return;
        }
        if (s.box != BOX_QUESTION) b->moveCursor(QTextCursor::End);
        QTest::keyClicks(b, s.text);
    }
    void undo_in(int box) { QTest::keyClick(boxes[box], Qt::Key_Z, Qt::ControlModifier); }
    // The undo or redo of the box's context menu, opened as by the right button and clicked.
    void menu_press(int box, bool redo) {
        QPlainTextEdit* b = boxes[box];
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            poll.stop();
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(redo ? "edit-redo" : "edit-undo") && a->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    clicked = true;
                }
            if (!clicked) menu->close();
        });
        poll.start(10);
        // What the window hands the box on a right-button press (QTest's clicks bypass that step).
        const QPoint at = b->viewport()->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, b->viewport()->mapToGlobal(at));
        QApplication::sendEvent(b->viewport(), &open);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !poll.isActive() && !QApplication::activePopupWidget(); }));
        ASSERT_TRUE(clicked) << "no enabled entry";
    }
    void redo_in(int box) { QTest::keyClick(boxes[box], Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    std::array<QPlainTextEdit*, BOX_COUNT> boxes{};
};

// Each case: the row, where the cursor starts, then the steps. Ctrl+Z, pressed in the box of the
// step it should take back, must go back exactly one step in all three boxes; Ctrl+Shift+Z must
// come forward the same way; one last Ctrl+Z and Ctrl+Return save the step before the last.
TEST_F(MarkingKeyUndo, EachUndoTakesBackOneWholeStep) {
    struct Case {
        const char* name;
        const char* question;
        const char* answer;
        const char* explanation;
        const char* at;  // the cursor starts right after this text
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // The report: "XYZ" typed where F3 left the cursor, at the end of what F3 wrote.
        {"F3 then typing at the cursor", QUESTION, ANSWER, EXPLANATION, "⑤[wa", {press(Qt::Key_F3), type_in(BOX_QUESTION, "XYZ")}},
        {"F4 then typing at the cursor", QUESTION, ANSWER, EXPLANATION, "④[cool]", {press(Qt::Key_F4), type_in(BOX_QUESTION, "XYZ")}},
        {"F1 then typing over its selection", QUESTION, ANSWER, EXPLANATION, "the str",
         {press(Qt::Key_F1), type_in(BOX_QUESTION, "XYZ")}},
        {"F1, a wrong form, F2, then typing at the cursor", QUESTION, ANSWER, EXPLANATION, "the str",
         {press(Qt::Key_F1), type_in(BOX_QUESTION, "street"), press(Qt::Key_F2), type_in(BOX_QUESTION, "XYZ")}},
        {"F5 then typing at the cursor", "Trees cool the streets. Neighborhoods ⑤[is] cooler.", "⑤", "⑤ was > were", "⑤[i",
         {press(Qt::Key_F5), type_in(BOX_QUESTION, "XYZ")}},
        {"typing before F3", QUESTION, ANSWER, EXPLANATION, "⑤[wa", {type_in(BOX_QUESTION, "XYZ"), press(Qt::Key_F3)}},
        {"F3 then typing in the explanation box", QUESTION, ANSWER, EXPLANATION, "⑤[wa",
         {press(Qt::Key_F3), type_in(BOX_EXPLANATION, " XYZ")}},
        // F2 adds ⑥ at the end of the answer box; typed right after it, the box merges the two.
        {"F1, a wrong form, F2, then typing in the answer box", QUESTION, ANSWER, EXPLANATION, "the str",
         {press(Qt::Key_F1), type_in(BOX_QUESTION, "street"), press(Qt::Key_F2), type_in(BOX_ANSWER, "XYZ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One case at a time: a failed check ends its case only.
        [&] {
            open_row(c.question, c.answer, c.explanation);
            QPlainTextEdit* q = boxes[BOX_QUESTION];
            q->setFocus();
            put_cursor(q, q->toPlainText().indexOf(U(c.at)) + U(c.at).size());
            // The boxes, and the question box's cursor, before each step and after the last.
            std::vector<std::vector<std::string>> states{texts()};
            std::vector<int> cursors{q->textCursor().position()};
            for (const Step& s : c.steps) {
                run(s);
                ASSERT_NE(texts(), states.back()) << "the step changed nothing";
                states.push_back(texts());
                cursors.push_back(q->textCursor().position());
            }
            ASSERT_TRUE(dialogs.empty()) << dialogs.front().text.toStdString();

            // A key whose boxes were typed in since cannot be taken back from the question box.
            const Step& last = c.steps.back();
            if (last.key == Qt::Key_unknown && last.box != BOX_QUESTION) {
                undo_in(BOX_QUESTION);
                EXPECT_EQ(texts(), states.back());
            }
            for (size_t i = c.steps.size(); i-- > 0;) {
                undo_in(c.steps[i].box);
                ASSERT_EQ(texts(), states[i]) << "undo of step " << i;
                // Taken back, a step leaves the question box's cursor where that step found it.
                if (c.steps[i].box == BOX_QUESTION) {
                    EXPECT_EQ(q->textCursor().position(), cursors[i]) << "undo of step " << i;
                }
            }
            for (size_t i = 0; i < c.steps.size(); ++i) {
                redo_in(c.steps[i].box);
                ASSERT_EQ(texts(), states[i + 1]) << "redo of step " << i;
            }

            undo_in(last.box);
            const std::vector<std::string> saved = states[states.size() - 2];
            ASSERT_EQ(texts(), saved);
            QTest::keyClick(boxes[last.box], Qt::Key_Return, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor([this] { return window.isNull() || !window->isVisible(); }));
            ASSERT_TRUE(dialogs.empty()) << dialogs.front().text.toStdString();
            const Rows rows = workbook::workbook_store().read_texts(path, U(SHEET)).value().dense();
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_TRUE(rows[0][2].startsWith(QString::fromStdString(saved[0]))) << rows[0][2].toStdString();
            EXPECT_EQ(rows[0][3].toStdString(), saved[1]);
            EXPECT_EQ(rows[0][4].toStdString(), saved[2]);
        }();
        delete window.data();
    }
}

// Presses that would take a key back, or put it back, in one box alone do nothing; the box's
// own steps still go and come. Each script: an action, then the state it must leave (a key or
// typing makes a new state; an undo or redo must land on the state named by its number).
TEST_F(MarkingKeyUndo, NoPressSplitsAKey) {
    enum Kind { Key, Type, Undo, Redo, MenuUndo, MenuRedo };
    struct Act {
        Kind kind;
        int box;
        Qt::Key key;
        const char* text;
        int state;  // undo and redo: the state they must leave
    };
    auto key = [](Qt::Key k) { return Act{Key, BOX_QUESTION, k, nullptr, -1}; };
    auto typed = [](const char* t, int box = BOX_QUESTION) { return Act{Type, box, Qt::Key_unknown, t, -1}; };
    auto undo = [](int box, int state) { return Act{Undo, box, Qt::Key_unknown, nullptr, state}; };
    auto redo = [](int box, int state) { return Act{Redo, box, Qt::Key_unknown, nullptr, state}; };
    auto menu = [](Kind kind, int box, int state) { return Act{kind, box, Qt::Key_unknown, nullptr, state}; };
    const int Q = BOX_QUESTION, A = BOX_ANSWER, E = BOX_EXPLANATION;
    struct Case {
        const char* name;
        std::vector<Act> acts;
    };
    const Case cases[] = {
        // Typed after the key was taken back: the question box's redo is the typing now, and the
        // key's step in the other boxes can never come back alone.
        {"typing after the undo of a key",
         {key(Qt::Key_F3), undo(Q, 0), typed("abc"), undo(Q, 0), redo(Q, 2), redo(A, 2), redo(E, 2), undo(Q, 0)}},
        // F1 on top of F3 in the question box: F3 cannot go from the answer or explanation box
        // until F1 went; then it goes from there, and comes back from the question box.
        {"a key on top of another",
         {key(Qt::Key_F3), key(Qt::Key_F1), undo(A, 2), undo(E, 2), undo(Q, 1), undo(A, 0), redo(Q, 1), redo(Q, 2)}},
        // The same rules for the entries of the boxes' context menus.
        {"the context menus",
         {key(Qt::Key_F3), typed(" XYZ", E), menu(MenuUndo, Q, 2), menu(MenuUndo, E, 1), menu(MenuUndo, Q, 0),
          menu(MenuRedo, E, 1), menu(MenuRedo, E, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        [&] {
            open_row(QUESTION, ANSWER, EXPLANATION);
            QPlainTextEdit* q = boxes[BOX_QUESTION];
            q->setFocus();
            put_cursor(q, q->toPlainText().indexOf(U("⑤[wa")) + 4);
            std::vector<std::vector<std::string>> states{texts()};
            for (size_t i = 0; i < c.acts.size(); ++i) {
                const Act& a = c.acts[i];
                switch (a.kind) {
                case Key: run(press(a.key)); break;
                case Type: run(type_in(a.box, a.text)); break;
                case Undo: undo_in(a.box); break;
                case Redo: redo_in(a.box); break;
                case MenuUndo:
                case MenuRedo: menu_press(a.box, a.kind == MenuRedo); break;
                }
                if (a.kind == Key || a.kind == Type) {
                    ASSERT_NE(texts(), states.back()) << "act " << i << " changed nothing";
                    states.push_back(texts());
                } else {
                    ASSERT_EQ(texts(), states[a.state]) << "act " << i;
                }
            }
            EXPECT_TRUE(dialogs.empty()) << dialogs.front().text.toStdString();
        }();
        delete window.data();
    }
}

// In a long passage scrolled down to the choice, the undo and redo of the typing and of the key
// keep the cursor on that line and the view where it was.
TEST_F(MarkingKeyUndo, UndoAndRedoKeepTheCursorAndTheView) {
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << U("line %1 of the passage").arg(i);
    lines[40] = U("Trees ④[cool] the streets.");
    lines[120] = U("Neighborhoods ⑤[was] cooler.");
    const QByteArray question = lines.join('\n').toUtf8();
    open_row(question.constData(), ANSWER, EXPLANATION);
    QPlainTextEdit* q = boxes[BOX_QUESTION];
    q->setFocus();
    put_cursor(q, q->toPlainText().indexOf(U("⑤[wa")) + 4);
    q->centerCursor();
    const int scroll = q->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    auto expect_in_place = [&](const char* what) {
        EXPECT_EQ(q->textCursor().blockNumber(), 120) << what;
        EXPECT_EQ(q->verticalScrollBar()->value(), scroll) << what;
    };
    QTest::keyClick(q, Qt::Key_F3);
    ASSERT_TRUE(q->toPlainText().contains(U("Neighborhoods were cooler.")));
    expect_in_place("the key");
    QTest::keyClicks(q, "XYZ");
    const std::function<void()> presses[] = {[&] { undo_in(BOX_QUESTION); }, [&] { undo_in(BOX_QUESTION); },
                                             [&] { redo_in(BOX_QUESTION); }, [&] { redo_in(BOX_QUESTION); }};
    const char* names[] = {"undo of the typing", "undo of the key", "redo of the key", "redo of the typing"};
    for (int i = 0; i < 4; ++i) {
        presses[i]();
        expect_in_place(names[i]);
    }
    EXPECT_TRUE(q->toPlainText().contains(U("Neighborhoods wereXYZ cooler.")));
}

}  // namespace
}  // namespace sorvik::editor

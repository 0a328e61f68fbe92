// The question box's marks after "문제 재출제", from the main window against the development
// server on 127.0.0.1: however the action fills the boxes or puts them back (ended by Escape,
// failed, answered), each mark ends up red exactly when the answer it ends with holds its numeral.
// With a display and SORVIK_SCREENS_DIR, the question box is also captured after the undo of
// typing that followed a marking key, and after a failed re-issue.
#include "app/launch_fixture.h"
#include "editor/mark_colours.h"

#include "editor/ui/question_editor_window.h"
#include "generation/editor_actions.h"
#include "support/screens.h"
#include "support/widget_picks.h"

#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace sorvik::editor {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The question box's marks as "[text]:red [text]:blue …" (UTF-8, for readable failures).
std::string marks(const QPlainTextEdit* box) { return editor::test::colours(box).join(U(" ")).toStdString(); }

const char* const SHEET = "어법2단계_Normal";
const char* const QUESTION = "Trees ④[cool] the streets. Neighborhoods ⑤[was] cooler.";

class EditorActionMarks : public sorvik::test::LaunchRun {
protected:
    // The editor on the one row of a grammar sheet: choices ④ and ⑤, both in the answer.
    QuestionEditorWindow* open_editor() {
        if (!frame) {
            sorvik::test::make_workbook(workbook_path(), {{U("대기열"), {{U("1"), U("Trees cool the streets.")}}},
                                            {U(SHEET),
                                             {{U("1"), U("Trees cool the streets."), U(QUESTION), U("④⑤"),
                                               U("④ cool > cools\n⑤ was > were")}}}});
            build();
            runtime().is_logged_in = true;
            if (!frame->load_file(workbook_path())) return nullptr;
            frame->on_sheet_select(U(SHEET));
            log_in();
        }
        QuestionEditorWindow* w = open_editor_on_row(0);
        if (!w) return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }
    void close_editor(QuestionEditorWindow* w) {
        QPointer<QuestionEditorWindow> alive(w);
        w->close();
        ASSERT_TRUE(pump_until([&] { return alive.isNull() || !alive->isVisible(); }));
        sorvik::test::settle_deletions();
    }
    size_t reissues() { return server.generation().requests(dev::kProcessPassage).size(); }
    // The re-issue clicked; `end` waits for (or makes) its end.
    void reissue(QuestionEditorWindow* w, const std::function<void()>& end) {
        const size_t sent = reissues();
        QTest::mouseClick(w->재출제_button, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return reissues() > sent; }, 20000));
        end();
        ASSERT_TRUE(pump_until([this] { return !runtime().processing_flag && frame->editor_actions->running() == 0; }));
    }
};

TEST_F(EditorActionMarks, EveryEndOfAReissueColoursTheMarksByTheAnswerItLeaves) {
    struct Case {
        const char* name;
        std::vector<dev::ScriptedAnswer> answers;  // the server's answers, in order
        bool escape;                                // the teacher ends the action while it waits
        const char* answer;                         // the answer box afterwards
        const char* marks;                          // the question box's marks afterwards
    };
    const dev::ScriptedAnswer failed = dev::ScriptedAnswer::status_code(500, "boom");
    const char* const kept = "[cool]:red [was]:red";
    const Case cases[] = {
        {"ended by Escape against a stalled server", {dev::ScriptedAnswer::stall()}, true, "④⑤", kept},
        {"failing with 500 three times", {failed, failed, failed}, false, "④⑤", kept},
        // The development server's grammar answer: choices ① to ⑤, key ④.
        {"answered with key ④",
         {},
         false,
         "④",
         "[known]:blue [release]:blue [to mitigate]:blue [cool]:red [were]:blue"},
    };
    timeouts().generation_read_ms = 600000;  // a stalled server is only ended by Escape
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const dev::ScriptedAnswer& a : c.answers) server.generation().script(dev::kProcessPassage, a);
        QuestionEditorWindow* w = open_editor();
        ASSERT_TRUE(w);
        ASSERT_EQ(marks(w->box(2)), kept);
        reissue(w, [&] {
            if (c.escape) QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_EQ(w->box(3)->toPlainText(), U(c.answer));
        EXPECT_EQ(marks(w->box(2)), c.marks) << w->box(2)->toPlainText().toStdString();
        close_editor(w);
        dialogs.clear();
    }
}

// Screenshots on a real display, looked at by a person: the question box after F3, typing and
// one Ctrl+Z; and after a re-issue that failed three times.
TEST_F(EditorActionMarks, Screens) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    QDir().mkpath(dir);
    auto grab = [&](QuestionEditorWindow* w, const char* name) {
        w->move(0, 0);
        ASSERT_TRUE(sorvik::test::settle_windows());
        ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + U("/") + U(name)));
    };
    QuestionEditorWindow* w = open_editor();
    ASSERT_TRUE(w);
    QPlainTextEdit* q = w->box(2);
    q->setFocus();
    sorvik::test::put_cursor(q, q->toPlainText().indexOf(U("⑤[wa")) + 4);
    QTest::keyClick(q, Qt::Key_F3);
    QTest::keyClicks(q, "XYZ");
    QTest::keyClick(q, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(q->toPlainText(), U("Trees ④[cool] the streets. Neighborhoods were cooler."));
    ASSERT_EQ(w->box(3)->toPlainText(), U("④"));
    grab(w, "editor_undo_after_key_and_typing.png");
    close_editor(w);

    const dev::ScriptedAnswer failed = dev::ScriptedAnswer::status_code(500, "boom");
    for (int i = 0; i < 3; ++i) server.generation().script(dev::kProcessPassage, failed);
    w = open_editor();
    ASSERT_TRUE(w);
    reissue(w, [] {});
    ASSERT_EQ(marks(w->box(2)), "[cool]:red [was]:red");
    grab(w, "editor_after_failed_reissue.png");
    close_editor(w);
}

}  // namespace
}  // namespace sorvik::editor

// The question editor from the main window: a double click on a grid row opens it, "문제
// 재출제" asks the development server once (a double click on it too), "저장 후 닫기" writes the
// row, and the workbook on disk holds it; marks made with the function keys reach the workbook.
#include "launch_fixture.h"
#include "support/idle_wakeups.h"
#include "support/widget_picks.h"

#include "editor/editor_texts.h"
#include "app/ui/notice_window.h"
#include "editor/ui/question_editor_window.h"
#include "options/ui/question_options_dialog.h"
#include "generation/editor_actions.h"
#include "generation/result_parsers.h"
#include "generation/run_engine.h"

#include <QCheckBox>
#include <QImage>
#include <QTextBrowser>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace sorvik::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class EditorPath : public LaunchRun {
protected:
    void double_click_row(int position) {
        auto* view = frame->treeview_widget;
        const QPoint p = view->visualRect(view->model()->index(position, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }
    // Waits until the editor closed and is gone.
    bool closed(const QPointer<editor::QuestionEditorWindow>& w) {
        if (!pump_until([&] { return w.isNull() || !w->isVisible(); }, 30000)) return false;
        settle_deletions();
        return w.isNull();
    }
    // The editor on the first row, shown and active.
    editor::QuestionEditorWindow* open_first_row() {
        frame->last_click_time = 0;
        double_click_row(0);
        editor::QuestionEditorWindow* w = frame->editor_window;
        if (!w || !QTest::qWaitForWindowExposed(w)) return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }
};

TEST_F(EditorPath, DoubleClickReissueSaveAndClose) {
    open_workbook({{"1", "First passage."}, {"2", "Second passage."}}, U("빈칸추론_Normal"));
    log_in();
    frame->last_click_time = 0;
    double_click_row(0);
    ASSERT_TRUE(frame->editor_window);
    editor::QuestionEditorWindow* w = frame->editor_window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->box0()->text(), U("1"));
    EXPECT_EQ(w->box(2)->toPlainText(), U("Q"));
    EXPECT_EQ(w->출제창안내문_label->text(), editor::guidance_text(U("빈칸추론_Normal")));
    EXPECT_TRUE(w->재해설_button->isEnabled());

    // A double click on "문제 재출제": one request, the second press refused.
    ASSERT_TRUE(w->재출제_button->isEnabled());
    QTest::mouseClick(w->재출제_button, Qt::LeftButton);
    QTest::mouseClick(w->재출제_button, Qt::LeftButton, {}, QPoint(), 50);
    ASSERT_TRUE(pump_until([] { return !runtime().processing_flag; }, 20000));
    EXPECT_EQ(server.generation().requests(dev::kProcessPassage).size(), 1u);
    bool refused = false;
    for (const auto& d : dialogs) refused = refused || d.text == U("출제 중입니다. 잠시만 기다려주세요.");
    EXPECT_TRUE(refused);
    const auto req = server.generation().requests(dev::kProcessPassage).front();
    EXPECT_EQ(req.field("sheet_type"), "빈칸추론_Normal");
    EXPECT_EQ(req.field("passage"), "P");
    const auto expected = generation::result가공_빈칸추론(generation::collapse_double_line_breaks(
        QString::fromStdString(server.generation().result_for("빈칸추론_Normal"))));
    EXPECT_EQ(w->box(2)->toPlainText(), *expected.c);
    EXPECT_TRUE(runtime().unsaved_changes_edit);
    EXPECT_TRUE(w->box(2)->isEnabled());

    // "옵션" reaches the main window's launcher by name, which opens the type's option dialog;
    // "도움말" opens the notice window.
    QTest::mouseClick(w->검토창옵션_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->options_popup && frame->options_popup->isVisible());
    QTest::keyClick(frame->options_popup.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QTest::mouseClick(w->검토창help_button, Qt::LeftButton);
    ASSERT_TRUE(root->notice);
    EXPECT_EQ(root->notice->shown_text(), *editor::help_text(U("빈칸추론_Normal")));
    // It stands over the editor: a root window minimised or behind cannot hide it.
    EXPECT_EQ(root->notice->parentWidget(), w);
    EXPECT_TRUE(root->notice->isVisible());
    // A white text area, as the main menu's notice has, not the editor's colours: most of it is
    // the white field between and beside the lines.
    const QImage area = root->notice->text_box->viewport()->grab().toImage();
    qint64 white = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) white += area.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, qint64(area.width()) * area.height() * 7 / 10);
    root->notice->close();
    QCoreApplication::processEvents();

    QPointer<editor::QuestionEditorWindow> alive(w);
    QTest::mouseClick(w->save_button, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return alive.isNull() || !alive->isVisible(); }, 30000));
    const Rows rows = sheet(U("빈칸추론_Normal"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][2], expected.c->trimmed());
    EXPECT_EQ(rows[0][3], expected.d->trimmed());
    EXPECT_EQ(rows[0][4], expected.e->trimmed());
}

TEST_F(EditorPath, OpeningRefusals) {
    // No workbook, the save-as declined: "오류" and no editor.
    build();
    frame->last_click_time = 0;
    double_click_row(0);
    EXPECT_FALSE(frame->editor_window);
    ASSERT_GE(dialogs.size(), 2u);
    EXPECT_EQ(dialogs.front().text, U("현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다."));
    EXPECT_EQ(dialogs.back().title, U("오류"));
    EXPECT_EQ(dialogs.back().text, U("파일이 저장되지 않았습니다. 현재 파일을 먼저 저장해야 합니다."));
}

TEST_F(EditorPath, RefusedWhileARunIsUnderWay) {
    open_workbook({{"1", "First passage."}});
    runtime().processing_flag = true;
    frame->last_click_time = 0;
    double_click_row(0);
    EXPECT_FALSE(frame->editor_window);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().text, U("출제중엔 내용을 수정할 수 없습니다."));
    runtime().processing_flag = false;
}

QStringList box_texts(editor::QuestionEditorWindow* w) {
    QStringList out{w->box0()->text()};
    for (int i = 1; i < editor::BOX_COUNT; ++i) out << w->box(i)->toPlainText();
    return out;
}

// Against a server that never answers, Escape ends each server action at once: the request is
// dropped, the boxes are as they were at the click and editable, and the editor is free again
// (the next Escape closes it, and it opens again). The title-bar close ends an action as well.
TEST_F(EditorPath, EscapeEndsAnActionAgainstAServerThatNeverAnswers) {
    open_workbook({{"1", "First passage."}}, U("빈칸추론_Normal"));
    log_in();
    timeouts().generation_read_ms = 600000;  // the time-out in use: ten minutes per attempt
    struct Case {
        const char* name;
        std::string path;
        QPushButton* editor::QuestionEditorWindow::*button;
    };
    const Case cases[] = {{"re-issue", dev::kProcessPassage, &editor::QuestionEditorWindow::재출제_button},
                          {"re-explanation", dev::kProcess재해설, &editor::QuestionEditorWindow::재해설_button},
                          {"extra choices", dev::kProcess추가선지, &editor::QuestionEditorWindow::추가선지_button}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.generation().script(c.path, dev::ScriptedAnswer::stall());
        editor::QuestionEditorWindow* w = open_first_row();
        ASSERT_TRUE(w);
        const QStringList before = box_texts(w);
        const size_t sent = server.generation().requests(c.path).size();
        QTest::mouseClick(w->*c.button, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return server.generation().requests(c.path).size() == sent + 1; }, 20000));
        ASSERT_TRUE(runtime().processing_flag);
        ASSERT_FALSE(w->box(4)->isEnabled());

        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(runtime().processing_flag);
        EXPECT_EQ(box_texts(w), before);
        EXPECT_TRUE(w->box(2)->isEnabled() && w->box(4)->isEnabled());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
        // The request is dropped, not waited for: no ten minutes, no second attempt.
        EXPECT_TRUE(pump_until([this] { return frame->editor_actions->running() == 0; }, 20000));
        EXPECT_EQ(server.generation().requests(c.path).size(), sent + 1);

        QPointer<editor::QuestionEditorWindow> alive(w);
        QTest::keyClick(w, Qt::Key_Escape);
        ASSERT_TRUE(closed(alive));
        EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    }

    // The title-bar close while the re-issue waits.
    server.generation().script(dev::ScriptedAnswer::stall());
    editor::QuestionEditorWindow* w = open_first_row();
    ASSERT_TRUE(w);
    QTest::mouseClick(w->재출제_button, Qt::LeftButton);
    ASSERT_TRUE(runtime().processing_flag);
    QPointer<editor::QuestionEditorWindow> alive(w);
    w->close();
    ASSERT_TRUE(closed(alive));
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_TRUE(pump_until([this] { return frame->editor_actions->running() == 0; }, 20000));
    EXPECT_TRUE(open_first_row());
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
}

// A re-issue or extra choices that bring nothing back say so in an "Error" box over the editor,
// with the reason the client logged; the boxes are as they were.
TEST_F(EditorPath, AFailedRequestSaysWhyInTheEditor) {
    open_workbook({{"1", "First passage."}}, U("빈칸추론_Normal"));
    log_in();
    struct Case {
        const char* name;
        std::string path;
        int answers;  // how many failing answers the server gives
        QPushButton* editor::QuestionEditorWindow::*button;
        QString first_line;
        QString reason_part;
    };
    const Case cases[] = {
        {"re-issue", dev::kProcessPassage, 3, &editor::QuestionEditorWindow::재출제_button, U("문제 재출제에 실패했습니다."),
         U("Error code: 500")},
        {"extra choices", dev::kProcess추가선지, 1, &editor::QuestionEditorWindow::추가선지_button,
         U("추가선지 제작에 실패했습니다."), U("code: 500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.answers; ++i) server.generation().script(c.path, dev::ScriptedAnswer::status_code(500, "boom"));
        editor::QuestionEditorWindow* w = open_first_row();
        ASSERT_TRUE(w);
        const QStringList before = box_texts(w);
        dialogs.clear();
        QTest::mouseClick(w->*c.button, Qt::LeftButton);
        ASSERT_TRUE(pump_until([] { return !runtime().processing_flag; }, 20000));
        ASSERT_TRUE(pump_until([this] { return !dialogs.empty(); }, 30000));
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Error);
        EXPECT_EQ(dialogs[0].title, U("Error"));
        EXPECT_TRUE(dialogs[0].text.startsWith(c.first_line + U("\n\n"))) << dialogs[0].text.toStdString();
        EXPECT_TRUE(dialogs[0].text.contains(c.reason_part)) << dialogs[0].text.toStdString();
        EXPECT_EQ(box_texts(w), before);
        QPointer<editor::QuestionEditorWindow> alive(w);
        w->close();
        ASSERT_TRUE(closed(alive));
    }
}

// A grammar choice made by hand and a distractor removed, through the real window, saved.
TEST_F(EditorPath, MarkingKeysReachTheWorkbook) {
    make_workbook(workbook_path(),
                  {{U("대기열"), {{"7", "Trees do more than shade a street."}}},
                   {U("어법2단계_Hard"),
                    {{"7", "Trees do more than shade a street.",
                      "Trees ①[do] more than shade a street. Their leaves ②[release] water.", "", ""}}}});
    build();
    runtime().is_logged_in = true;
    ASSERT_TRUE(frame->load_file(workbook_path()));
    frame->on_sheet_select(U("어법2단계_Hard"));
    QCoreApplication::processEvents();
    dialogs.clear();
    frame->last_click_time = 0;
    double_click_row(0);
    ASSERT_TRUE(frame->editor_window);
    editor::QuestionEditorWindow* w = frame->editor_window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QPlainTextEdit* q = w->box(2);
    q->setFocus();

    put_cursor(q, q->toPlainText().indexOf(U("shade")) + 2);
    QTest::keyClick(q, Qt::Key_F1);
    ASSERT_EQ(q->textCursor().selectedText(), U("shade"));
    QTest::keyClicks(q, "shading");
    QTest::keyClick(q, Qt::Key_F2);
    EXPECT_EQ(q->toPlainText(), U("Trees ①[do] more than ②[shading] a street. Their leaves ③[release] water."));
    EXPECT_EQ(w->box(3)->toPlainText(), U("②"));
    EXPECT_EQ(w->box(4)->toPlainText(), U("② shading > shade"));
    // The macro state is the main window's, for the next editor too.
    EXPECT_EQ(frame->clipboard_A, U("shade"));
    EXPECT_EQ(frame->clipboard_B, U("shading"));

    put_cursor(q, q->toPlainText().indexOf(U("[do]")) + 2);
    QTest::keyClick(q, Qt::Key_F3);
    EXPECT_EQ(q->toPlainText(), U("Trees do more than ①[shading] a street. Their leaves ②[release] water."));
    EXPECT_EQ(w->box(3)->toPlainText(), U("①"));
    EXPECT_EQ(w->box(4)->toPlainText(), U("① shading > shade"));
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();

    QPointer<editor::QuestionEditorWindow> alive(w);
    QTest::mouseClick(w->save_button, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return alive.isNull() || !alive->isVisible(); }, 30000));
    const Rows rows = sheet(U("어법2단계_Hard"));
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0][2].startsWith(U("Trees do more than ①[shading] a street. Their leaves ②[release] water.")))
        << rows[0][2].toStdString();
    EXPECT_EQ(rows[0][3], U("①"));
    EXPECT_EQ(rows[0][4], U("① shading > shade"));

    // A new editor window finds the passage phrase of the last F1.
    frame->last_click_time = 0;
    double_click_row(0);
    ASSERT_TRUE(frame->editor_window);
    EXPECT_EQ(frame->editor_window->macro_state().clipboard_A, U("shade"));
}

// After each server action of the editor and after a run of Make Questions, the idle program
// sleeps: a few timer events and repaints a second at most (the editor's cursor blinks), where a
// progress bar left animating behind the window woke it about sixty times a second for good.
TEST_F(EditorPath, TheIdleProgramSleepsAfterEditorActionsAndAfterARun) {
    open_workbook({{"1", "First passage."}}, U("빈칸추론_Normal"));
    log_in();
    const auto expect_asleep = [](const char* after) {
        const WakeUps idle = idle_wake_ups(2000);
        EXPECT_LE(idle.timers_per_second, 4.0) << after;
        EXPECT_LE(idle.repaints_per_second, 4.0) << after;
    };
    editor::QuestionEditorWindow* w = open_first_row();
    ASSERT_TRUE(w);
    struct Action {
        const char* name;
        QPushButton* editor::QuestionEditorWindow::*button;
    };
    const Action actions[] = {{"re-issue", &editor::QuestionEditorWindow::재출제_button},
                              {"re-explanation", &editor::QuestionEditorWindow::재해설_button},
                              {"extra choices", &editor::QuestionEditorWindow::추가선지_button}};
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE((w->*a.button)->isEnabled());
        QTest::mouseClick(w->*a.button, Qt::LeftButton);
        ASSERT_TRUE(pump_until([this] { return !runtime().processing_flag && frame->editor_actions->running() == 0; }));
        expect_asleep(a.name);
    }
    QPointer<editor::QuestionEditorWindow> alive(w);
    QTest::mouseClick(w->save_button, Qt::LeftButton);
    ASSERT_TRUE(closed(alive));
    expect_asleep("the editor closed");

    // One type over one passage, to "★★★작업 완료!★★★".
    frame->on_sheet_select(U("대기열"));
    open_dialog();
    auto* tick = frame->popup->findChild<QCheckBox*>(U("tick:주제_Normal"));
    ASSERT_TRUE(tick);
    tick->click();
    QTest::mouseClick(visible_button(U("출제 시작")), Qt::LeftButton);
    EXPECT_EQ(frame->progressbar->maximum(), 0) << "the bar runs";
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    ASSERT_EQ(logs->messages().last(), U("★★★작업 완료!★★★"));
    EXPECT_EQ(frame->progressbar->maximum(), 100);
    expect_asleep("a run");
}

}  // namespace
}  // namespace sorvik::test

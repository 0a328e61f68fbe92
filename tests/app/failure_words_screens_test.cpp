// Pictures, for a person to look at, of the boxes and lines that say in Korean why something
// failed and what to do, as the program itself shows them on a real display: the question
// editor's box after "문제 재출제", "해설 재시도" and "추가선지 제작" against the development server on
// 127.0.0.1 failing each way (an answer that cannot be read, an error code, no connection, no
// answer in time), the grid's save of a workbook moved away since it was opened, and the log box
// after a run whose rows came back without a question.
#include "app/launch_fixture.h"

#include "generation/editor_actions.h"
#include "generation/make_questions_state.h"
#include "generation/run_engine.h"
#include "support/modal.h"
#include "support/screens.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>

namespace sorvik::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class FailureWordsScreens : public LaunchRun {
protected:
    void SetUp() override {
        LaunchRun::SetUp();
        SORVIK_NEED_SCREENS();
        shots = screens_dir();
        QDir().mkpath(shots);
    }
    // Every error box is the real one, saved once it is up and closed with its OK.
    void show_real_boxes() {
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            a.show_real = call.kind == ui::DialogKind::Error;
            return a;
        });
    }
    // Runs `act`, saves the next box as `name` and gives its text (empty when none came up).
    QString shoot_box(const QString& name, const std::function<void()>& act) {
        auto text = std::make_shared<QString>();
        auto saved = std::make_shared<bool>(false);
        const QString path = QDir(shots).filePath(name);
        on_next_modal<QMessageBox>(
            [text, saved, path](QMessageBox* box) {
                QCoreApplication::processEvents();
                *saved = box->grab().save(path);
                *text = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            60000);
        act();
        EXPECT_TRUE(pump_until([&] { return *saved || !text->isEmpty(); }, 60000)) << name.toStdString();
        return *text;
    }
    editor::QuestionEditorWindow* open_editor() {
        make_workbook(workbook_path(), {{U("대기열"), {{U("1"), U("Trees cool the streets.")}}},
                                        {U("빈칸추론_Normal"),
                                         {{U("1"), U("Trees cool the streets."), U("Which fits the blank? ① a ② b"), U("②"),
                                           U("② fits.")}}}});
        build();
        runtime().is_logged_in = true;
        if (!frame->load_file(workbook_path())) return nullptr;
        frame->on_sheet_select(U("빈칸추론_Normal"));
        log_in();
        editor::QuestionEditorWindow* w = open_editor_on_row(0);
        if (w) w->move(0, 0);
        return w;
    }
    bool action_done() { return !runtime().processing_flag && frame->editor_actions->running() == 0; }

    QString shots;
};

TEST_F(FailureWordsScreens, EditorFailureBoxScreens) {
    editor::QuestionEditorWindow* w = open_editor();
    ASSERT_TRUE(w);
    show_real_boxes();
    dev::DevServer gone;  // an address where nothing listens any more
    ASSERT_NE(gone.start(), 0);
    const QString nowhere = QString::fromStdString(gone.base_url());
    gone.stop();
    const Settings reachable = settings();

    const struct {
        const char* picture;
        QPushButton* button;
        std::string path;
        int requests;
        std::function<dev::ScriptedAnswer()> answer;  // none: the server cannot be reached
        const char* words;
    } cases[] = {
        {"editor_reissue_unreadable_answer.png", w->재출제_button, dev::kProcessPassage, 3,
         [] { return dev::ScriptedAnswer::raw(200, "<html>busy</html>", "text/html"); }, "읽을 수 없는 형식"},
        {"editor_reissue_server_error.png", w->재출제_button, dev::kProcessPassage, 3,
         [] { return dev::ScriptedAnswer::status_code(500, "model overloaded"); }, "오류 코드 500"},
        {"editor_reissue_no_connection.png", w->재출제_button, dev::kProcessPassage, 3, nullptr, "연결할 수 없거나"},
        {"editor_reissue_timed_out.png", w->재출제_button, dev::kProcessPassage, 3,
         [] { return dev::ScriptedAnswer::stall(); }, "정해진 시간 안에"},
        {"editor_reexplain_server_error.png", w->재해설_button, dev::kProcess재해설, 1,
         [] { return dev::ScriptedAnswer::status_code(502, "bad gateway"); }, "오류 코드 502"},
        {"editor_extra_choices_timed_out.png", w->추가선지_button, dev::kProcess추가선지, 1,
         [] { return dev::ScriptedAnswer::stall(); }, "정해진 시간 안에"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        Settings s = reachable;
        if (!c.answer) s.base_url = nowhere;
        set_settings(s);
        if (c.answer)
            for (int i = 0; i < c.requests; ++i) server.generation().script(c.path, c.answer());
        ASSERT_TRUE(c.button->isEnabled());
        const QString said = shoot_box(U(c.picture), [&] { QTest::mouseClick(c.button, Qt::LeftButton); });
        EXPECT_TRUE(said.contains(U(c.words))) << said.toStdString();
        EXPECT_TRUE(said.contains(U("시도 횟수: %1회").arg(c.requests))) << said.toStdString();
        ASSERT_TRUE(pump_until([&] { return action_done(); }));
        set_settings(reachable);
    }
}

TEST_F(FailureWordsScreens, MovedWorkbookSaveBoxScreens) {
    open_workbook({{"1", "First passage."}, {"2", "Second passage."}});
    log_in();
    root->move(0, 0);
    show_real_boxes();
    const QString moved = home.path() + U("/다른 폴더/과제.xlsx");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QFile::rename(workbook_path(), moved));
    // The first passage picked in the grid and deleted: the grid writes its sheet.
    frame->treeview_widget->select_ids({frame->treeview().rows().front().id});
    const QString said = shoot_box(U("grid_save_workbook_moved.png"), [&] { frame->delete_row(); });
    EXPECT_TRUE(said.contains(U("옮겨졌거나 지워져서"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(workbook_path()));
}

TEST_F(FailureWordsScreens, RunClosingLineScreens) {
    // Passage 1 of "빈칸추론_Normal" is made already.
    open_workbook({{"1", "Trees cool the streets."}, {"2", "Parks make cities quieter."}, {"3", "Rivers shape valleys."}});
    log_in();
    const dev::ScriptedAnswer no_question = dev::ScriptedAnswer::result("Answer: ③\nExplanation: ③ fits the blank.");
    // 빈칸추론 2 and 3, the word table of passage 1, then 빈칸추론 2 again in the second pass.
    server.generation().script(no_question);
    server.generation().script(dev::ScriptedAnswer::result(server.generation().result_for("빈칸추론_Normal")));
    server.generation().script(dev::ScriptedAnswer::result(
        "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n| abate | 줄어들다 | lessen | increase |"));
    server.generation().script(no_question);
    open_dialog();
    generation::MakeQuestionsState& s = frame->make_questions_state;
    s.지문번호입력창in문제제작.set_text("2\n3\n");
    s.지문번호입력창in자료제작.set_text("1\n");
    ASSERT_TRUE(s.set_tick("빈칸추론_Normal", true));
    ASSERT_TRUE(s.set_tick("동반의어문제1_Normal", true));
    s.문제checked_var = true;
    s.자료checked_var = true;
    frame->submit_selections();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    // The log box lets long names break before "_" (a zero-width space), which the words ignore.
    const QString log = frame->monitoring_window->toPlainText().remove(QChar(0x200B));
    EXPECT_TRUE(log.contains(U("빈칸추론_Normal 출제 완료. 단, 전체 2문항 중 1문항은 출제되지 못했습니다: 2행(지문번호 2)")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(U("동반의어문제1_Normal 출제 실패: 전체 1문항 모두 출제되지 못했습니다: 1행(지문번호 1)")))
        << log.toStdString();
    // The main window with the closing line's start in the log box, then with its end.
    root->move(0, 0);
    QTextEdit* box = frame->monitoring_window;
    const int start = box->toPlainText().lastIndexOf(QStringLiteral("빈칸추론"), box->toPlainText().indexOf(QStringLiteral("출제 완료. 단,")));
    ASSERT_GE(start, 0);
    box->moveCursor(QTextCursor::End);
    QTextCursor at(box->document());
    at.setPosition(start);
    box->setTextCursor(at);
    box->ensureCursorVisible();
    ASSERT_TRUE(settle_windows());
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(U("run_closing_line_start.png"))));
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
    ASSERT_TRUE(settle_windows());
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(U("run_closing_line_end.png"))));
}

}  // namespace
}  // namespace sorvik::test

// "Make Questions" and "출제 시작" of the main window: the checks before the dialog opens, the
// launch checks over the open dialog, and whole runs from the dialog against the development
// server on 127.0.0.1.
#include "launch_fixture.h"
#include "support/log_gate.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "generation/make_questions_state.h"
#include "generation/run_engine.h"
#include "app/ui/main_frame_run_host.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/settings.h"
#include "shared/timeouts.h"
#include "support/screens.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace sorvik;
using namespace sorvik::test;

namespace {

// Takes the main window from the click on "Make Questions" to the finished workbook. The Launch
// tests stop short of a run: they fill the grid or a workbook, press the button or submit the
// dialog's state, and read the boxes recorded in `dialogs`. The LaunchRun tests submit to a run
// that talks to the local server, pump the event loop until the state they need is reached, and
// then read sheets, requests and log lines. Frame, engine and runtime() are shared by all the
// steps of a test, so a loop over cases has to rebuild the window or close the dialog between two
// cases.
const QString kEmptyRowMessage = QStringLiteral("오류: %1행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다.");
const QString kBusyMessage =
    QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요.");
// Compared with the last log line after a run, so the engine may log nothing behind it.
const QString kDone = QStringLiteral("★★★작업 완료!★★★");

// Top to bottom, one entry for each grid row. value() gives an empty text for a row with too few
// cells, so a short row fails a comparison instead of being read out of range.
QStringList grid_column(MainFrame* f, int column) {
    QStringList out;
    for (const auto& r : f->treeview().rows()) out << r.values.value(column);
    return out;
}


}  // namespace

// ---- "Make Questions" ----

TEST_F(Launch, WithoutWorkbookTheSaveIsAskedForAndCancellingKeepsTheGrid) {
    // In the first case row 2 has a number but no passage, so the message names row 2, counted
    // from 1. The second case is complete and expects nothing after the save dialog.
    struct Case {
        Rows rows;
        QStringList boxes;  // after the Info box and the save dialog
    } cases[] = {
        {{{"1", "P1"}, {"2", ""}}, {"오류 | " + kEmptyRowMessage.arg(2)}},  // the grid's own rows are checked
        {{{"1", "P1"}}, {}},
    };
    for (const Case& c : cases) {
        // A new window for each case, as the rows typed in the last one would otherwise still be
        // in the grid.
        root.reset();
        build();
        auto& g = frame->treeview();
        // Taken before the click and used again after it, so a reload that replaced the rows would
        // show as lost values. ids[i] is not range-checked: a case may not have more rows than a
        // new grid starts with.
        const std::vector<int> ids = g.ids();
        for (size_t i = 0; i < c.rows.size(); ++i) g.set_values(ids[i], c.rows[i]);
        // The checks below address the boxes by index, so any box put up during the build has to
        // be dropped first.
        clear_counts();
        dialogs.clear();

        QTest::mouseClick(frame->출제유형_button, Qt::LeftButton);
        // Asserted, because the next lines read dialogs[0] and dialogs[1]. No path was queued in
        // next_paths, so the save dialog ends as cancelled, which the log line further down
        // confirms.
        ASSERT_GE(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Info);
        EXPECT_EQ(call_text(dialogs[0]), "Info | 문제를 출제하기 전에 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 저장합니다.");
        EXPECT_EQ(dialogs[1].kind, ui::DialogKind::SaveFile);
        // Everything from index 2 on is compared as one list, so a box too many fails just as a
        // box too few does.
        QStringList rest;
        for (size_t i = 2; i < dialogs.size(); ++i) rest << call_text(dialogs[i]);
        EXPECT_EQ(rest, c.boxes);
        // Not reloaded: the rows typed into the grid are still there; no workbook, no dialog.
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(g.values(ids[i]).mid(0, 2), c.rows[i]);
        EXPECT_FALSE(runtime().excel_file);
        EXPECT_FALSE(frame->popup);
        EXPECT_TRUE(logs->messages().contains("저장이 취소되었습니다.\n"));
        // contains() on the list matches whole messages only. The success text is the start of a
        // longer message with the path in it, so the lines are joined and searched as one text.
        EXPECT_FALSE(logs->messages().join("\n").contains("저장 성공"));
    }
}

TEST_F(Launch, WithoutWorkbookASavedFileIsAnnouncedAndTheDialogOpens) {
    build();
    runtime().is_logged_in = true;
    auto& g = frame->treeview();
    // Only the first row is filled. Rows with neither number nor passage do not stop the launch.
    g.set_values(g.ids()[0], {"1", "Passage one."});
    const QString path = home.path() + "/새 과제";
    // Without the empty first entry the Info box would use up the path and the save dialog would
    // be left with none.
    next_paths = {QString(), path};  // the Info box, then the save dialog
    QTest::mouseClick(frame->출제유형_button, Qt::LeftButton);
    QCoreApplication::processEvents();

    // The path was given without an ending and the save adds ".xlsx". The log line, the path label
    // and the recent files must all show the completed name.
    const QString saved = path + ".xlsx";
    ASSERT_EQ(runtime().excel_file, saved);
    EXPECT_TRUE(logs->messages().contains(QStringLiteral("★[알림] 저장 성공\n(파일 경로: %1)\n삭제/덮어쓰기 주의!\n"
                                                         "★Make Questions를 클릭하여 출제를 시작하세요.\n")
                                              .arg(saved)));
    EXPECT_EQ(frame->filepath_label_widget->text(),
              "위에서 특정 행을 더블클릭하여 지문을 입력하거나 내용을 편집할 수 있습니다. 아래 엑셀 파일을 직접 열어보면 "
              "오류가 발생할 수 있습니다.\n현재 파일 경로 (클릭 시 이동): " + saved);
    EXPECT_EQ(frame->grid().recent_files().value(0), saved);
    // The grid shows "대기열" as saved, and the dialog is open over the main window.
    EXPECT_EQ(frame->get_sheetname(), "대기열");
    // Column 0 of the waiting sheet holds the passage number and column 1 the passage.
    EXPECT_EQ(grid_column(frame, 1).value(0), "Passage one.");
    ASSERT_TRUE(frame->popup);
    EXPECT_TRUE(frame->popup->isVisible());
    EXPECT_TRUE(frame->popup->isModal());
}

TEST_F(Launch, DuringARunOnlyTheErrorBoxIsShown) {
    // Row 2 is incomplete and another sheet is on show, both on purpose: if the row check or the
    // switch to "대기열" came before the busy check, a different box or a changed sheet would give it
    // away.
    open_workbook({{"1", "P1"}, {"2", ""}}, QStringLiteral("빈칸추론_Normal"));
    // Not 0, so that the reset checked at the end can be told from a counter nobody touched.
    frame->engine->completion_count = 1;
    // Only the flag is raised. No worker runs, so nothing but the busy check can answer the click.
    runtime().processing_flag = true;
    QTest::mouseClick(frame->출제유형_button, Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Error);
    EXPECT_EQ(call_text(dialogs[0]), "Error | " + kBusyMessage);
    // The grid still shows the sheet it showed; nothing opened.
    EXPECT_EQ(frame->get_sheetname(), "빈칸추론_Normal");
    EXPECT_EQ(grid_column(frame, 2).value(0), "Q");
    EXPECT_FALSE(frame->popup);
    // A new opening of the dialog all the same: the next run's first pass is a first pass.
    EXPECT_EQ(frame->engine->completion_count, 0);
    // Lowered by hand, since there is no run here that would do it at its end.
    runtime().processing_flag = false;
}

TEST_F(Launch, WaitingSheetRowsAreCheckedAfterItIsShown) {
    // The third case shows how numbers are compared: " 7 " in row 5 is trimmed and so equals "7"
    // in row 2. The blank row 4 is passed over but still counted, which is why the message says 5
    // and not 4.
    struct Case {
        Rows waiting;
        QString message;
    } cases[] = {
        {{{"1", "P1"}, {"2", ""}, {"3", "P3"}}, kEmptyRowMessage.arg(2)},
        {{{"", "P1"}}, kEmptyRowMessage.arg(1)},
        {{{"1", "P1"}, {"7", "P2"}, {"3", "P3"}, {"", ""}, {" 7 ", "P5"}},
         "오류: 2, 5행 (지문번호: 7)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다."},
    };
    for (const Case& c : cases) {
        // The last window goes before open_workbook writes the next workbook to the same path.
        root.reset();
        // Another sheet is shown first, so that finding "대기열" after the click proves that the
        // launch switched to it.
        open_workbook(c.waiting, QStringLiteral("빈칸추론_Normal"));
        QTest::mouseClick(frame->출제유형_button, Qt::LeftButton);
        ASSERT_EQ(dialogs.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(call_text(dialogs[0]), "오류 | " + c.message);
        EXPECT_EQ(frame->get_sheetname(), "대기열");
        EXPECT_EQ(grid_column(frame, 0).value(0), c.waiting[0][0]);
        EXPECT_FALSE(frame->popup);
    }
}

// ---- "출제 시작" ----

TEST_F(Launch, FailingChecksKeepTheDialogOpenAndWriteNothing) {
    using generation::MakeQuestionsState;
    // Each `set` starts from a state in which the question box holds 1 and 2 and the material box
    // holds 1, so a case spells out only what makes its own check fail.
    struct Case {
        const char* name;
        std::function<void(MakeQuestionsState&)> set;
        QString box;  // the only box shown
    } cases[] = {
        {"question box empty",
         [](MakeQuestionsState& s) { s.지문번호입력창in문제제작.set_text("  \n"); },
         "Warning | 문제를 출제하려면 메인 화면에서 '지문번호'와 '지문'을 먼저 입력해야 합니다."},
        // The grey hint is no passage number.
        {"question box shows its hint",
         [](MakeQuestionsState& s) { s.지문번호입력창in문제제작.show_hint(); },
         "Warning | 문제를 출제하려면 메인 화면에서 '지문번호'와 '지문'을 먼저 입력해야 합니다."},
        {"material group with its box on the hint",
         [](MakeQuestionsState& s) {
             // With the question group off, the 1 and 2 in its box do not count. The material box
             // is the one that matters, and its hint must be taken as empty.
             s.문제checked_var = false;
             s.자료checked_var = true;
             s.지문번호입력창in자료제작.show_hint();
         },
         "Warning | 문제를 출제하려면 메인 화면에서 '지문번호'와 '지문'을 먼저 입력해야 합니다."},
        {"same-form question without a sample",
         [](MakeQuestionsState& s) { s.set_tick("동형문제", true); },
         "Info | 동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 '동형문제'의 '옵션'버튼을 클릭하여 "
         "샘플을 만들어 주세요."},
        {"mock-test same-form count without a sample",
         [](MakeQuestionsState& s) {
             // The question group is off, so the sample can only be asked for because of the
             // mock-test count.
             s.문제checked_var = false;
             s.실모checked_var = true;
             s.지문번호입력창.set_text("1\n2\n");
             s.총문항수_var = "2";
             // Two types with 1 each add up to the total of 2, so the sum is right and the sample
             // is the one thing wanting. The binding is a reference, so the assignment changes the
             // state itself.
             for (auto& [type, count] : s.실모entry_vars) count = type == "동형문제" || type == "주제" ? "1" : "";
         },
         "Info | 동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 '동형문제'의 '옵션'버튼을 클릭하여 "
         "샘플을 만들어 주세요."},
        {"mock-test counts short of the total",
         [](MakeQuestionsState& s) {
             s.실모checked_var = true;
             s.지문번호입력창.set_text("1\n2\n\n3\n");
             s.총문항수_var = "3";
             // One type has 2 and the empty counts add nothing, so the sum is 2 against a total of
             // 3, the two numbers the box names.
             for (auto& [type, count] : s.실모entry_vars) count = type == "주제" ? "2" : "";
         },
         "오류 | <실전모의>에서 '입력된 문제 수 합계'가 부족합니다. \n총 3개의 문제를 만들려고 시도하였으나 '입력된 문제 수 "
         "합계'가 2개 입니다."},
        {"mock-test total that is no number",
         [](MakeQuestionsState& s) {
             s.실모checked_var = true;
             s.지문번호입력창.set_text("1\n");
             // The box uses the wording of Python's int() error with the typed value in quotes. It
             // is compared in full, so a change of wording fails here.
             s.총문항수_var = "열";
         },
         "Error | An error occurred: invalid literal for int() with base 10: '열'"},
        {"audio folder not chosen",
         [](MakeQuestionsState& s) {
             s.자료checked_var = true;
             s.set_tick("음성파일_Normal", true);
         },
         "오류 | 음성파일을 저장할 폴더가 선택되지 않았습니다."},
    };
    open_workbook({{"1", "P1"}, {"2", "P2"}});
    // Looked for before and after each submit, so a file left by an earlier case cannot pass for
    // one written by this case.
    const QStringList state_files = {"passagenum.json", "make_questions_last_checkbox_state.json",
                                     "checked_var_states.json", "MOCKTEST_last_state.json"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_dialog();
        for (const QString& f : state_files) ASSERT_FALSE(exists(f)) << f.toStdString();
        MakeQuestionsState& s = frame->make_questions_state;
        // Both boxes are filled before c.set runs. The other way round, the cases that empty a box
        // or put it on its hint would be undone.
        s.지문번호입력창in문제제작.set_text("1\n2\n");
        s.지문번호입력창in자료제작.set_text("1\n");
        c.set(s);
        frame->submit_selections();

        QStringList boxes;
        // The audio case also brings up a folder dialog. It is recorded like the others but is no
        // message, so it is left out.
        for (const auto& d : dialogs)
            if (d.kind != ui::DialogKind::Directory) boxes << call_text(d);
        // With no box at all the index is -1, for which value() gives an empty text: the
        // comparison fails and nothing is read out of range.
        EXPECT_EQ(boxes.value(boxes.size() - 1), c.box);
        ASSERT_TRUE(frame->popup);
        EXPECT_TRUE(frame->popup->isVisible());
        EXPECT_FALSE(runtime().processing_flag);
        EXPECT_FALSE(frame->engine->worker_running());
        for (const QString& f : state_files) EXPECT_FALSE(exists(f)) << f.toStdString();
        EXPECT_TRUE(frame->collected_data.empty());

        // Leave without writing the dialog's memory, for the next case.
        frame->popup->close_without_saving();
        QCoreApplication::processEvents();
        dialogs.clear();
    }
}

// The Make Questions dialog is hidden and on its way out once a run has started: a box the run
// puts up then stands over the main window, not over the dialog that would take it along.
TEST_F(Launch, ARunsBoxWhileTheDialogClosesStandsOverTheMainWindow) {
    open_workbook({{"1", "Passage one."}});
    open_dialog();
    frame->popup->close_without_saving();
    ASSERT_TRUE(frame->popup);  // deleted later, by the event loop
    ASSERT_FALSE(frame->popup->isVisible());
    ui::set_dialog_responder({});  // the real box
    // Stays null when no box turns up, which fails the comparison with the frame as well.
    QWidget* parent = nullptr;
    // The real box waits for its answer in an event loop of its own, so a timer has to find it and
    // press Ok while show_error is still running. Without the timer that call would not come back.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // Read before the click, which ends the box.
                parent = box->parentWidget();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
    });
    poll.start(10);
    frame->run_host->show_error(QStringLiteral("Error"), QStringLiteral("Not enough titles entered."));
    EXPECT_EQ(parent, frame);
}

TEST_F(LaunchRun, FullRunFromTheDialog) {
    open_workbook({{"1", "Passage one."}, {"2", "Passage two."}});
    log_in();
    open_dialog();
    // Remember flags off: the question box was filled from "대기열".
    EXPECT_EQ(frame->make_questions_state.지문번호입력창in문제제작.value(), "1\n2\n");

    // 빈칸추론 comes before 주제 in the dialog's order.
    for (const QString& key : {QStringLiteral("주제_Normal"), QStringLiteral("빈칸추론_Hard")}) {
        // findChild goes by object name, which is "tick:" and the type's key. The click must then
        // show under that same key in the dialog's state.
        auto* box = frame->popup->findChild<QCheckBox*>("tick:" + key);
        ASSERT_TRUE(box) << key.toStdString();
        box->click();
        EXPECT_TRUE(frame->make_questions_state.tick(key));
    }
    QPushButton* start = visible_button(QStringLiteral("출제 시작"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);

    // The run is under way: STOP on, the bar running, the dialog gone without a box.
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    EXPECT_TRUE(runtime().processing_flag);
    EXPECT_TRUE(frame->abort_button->isEnabled());
    // A maximum of 0 makes QProgressBar show a busy bar without a percentage. The end of the run
    // puts the range back to 100.
    EXPECT_EQ(frame->progressbar->maximum(), 0);
    // The end of the worker and the lowering of the flag are two separate states, so both are
    // waited for. The pump keeps the window's events going and gives up after 60 seconds.
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    EXPECT_FALSE(frame->popup);

    // Both type sheets are filled in the file, each passage in its row.
    for (const QString& type : {QStringLiteral("주제_Normal"), QStringLiteral("빈칸추론_Hard")}) {
        const Rows rows = sheet(type);
        // Asserted, as rows[0] and rows[1] are read without a further check.
        ASSERT_EQ(rows.size(), 2u) << type.toStdString();
        EXPECT_EQ(rows[0].value(0), "1");
        EXPECT_EQ(rows[0].value(1), "Passage one.");
        // The server gives fixed answers whatever the passage, so the test asks only whether the
        // cell was filled.
        EXPECT_FALSE(rows[0].value(2).isEmpty());
        EXPECT_EQ(rows[1].value(0), "2");
        EXPECT_FALSE(rows[1].value(2).isEmpty());
    }
    // What the requests carried.
    const auto requests = server.generation().requests(dev::kProcessPassage);
    // Two types times two passages. The run goes type by type in the dialog's order, not in the
    // order of the clicks: 주제_Normal was ticked first, yet it comes last.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].field("sheet_type"), "빈칸추론_Hard");
    EXPECT_EQ(requests[0].field("username"), server.accounts().username);
    EXPECT_EQ(requests[0].field("ai"), "gpt-4o");
    EXPECT_EQ(requests[3].field("sheet_type"), "주제_Normal");

    const QStringList lines = logs->messages();
    const int banner = lines.indexOf(QStringLiteral("\n★★★작업 시작 (출제 중엔 절대로 엑셀 파일을 열지 마세요)★★★\n"
                                                    "※인공지능은 실수를 할 수 있습니다. 중요한 자료는 꼭 검토하세요.\n"));
    // indexOf gives -1 for a line that was not logged, and the comparison after this one would
    // hold against -1 too. So the banner has to be found first.
    ASSERT_GE(banner, 0);
    EXPECT_GT(lines.indexOf("●빈칸추론_Hard - 출제중(1)"), banner);
    EXPECT_GT(lines.indexOf("●주제_Normal - 출제중(2)"), lines.indexOf("●빈칸추론_Hard - 출제중(2)"));
    EXPECT_EQ(lines.last(), kDone);
    // Opening the dialog set the counter to 0, and the one finished pass made it 1.
    EXPECT_EQ(frame->engine->completion_count, 1);

    // The widgets after the run.
    EXPECT_EQ(frame->progressbar->maximum(), 100);
    EXPECT_EQ(frame->progressbar->value(), 0);
    EXPECT_FALSE(frame->abort_button->isEnabled());

    // The dialog's memory was written by the submit.
    const auto ticks = generation::load_last_state(generation::last_checkbox_state_file());
    // The fallback is the opposite of what is expected, here and in the next two checks, so a key
    // absent from the file fails as well.
    EXPECT_TRUE(ticks.value("주제_Normal", false));
    EXPECT_TRUE(ticks.value("빈칸추론_Hard", false));
    EXPECT_FALSE(ticks.value("빈칸추론_Normal", true));
    generation::PassageNumFile passagenum(generation::passagenum_file());
    // The box held "1\n2\n"; the file keeps it without the last line break.
    EXPECT_EQ(passagenum.load_text(generation::PassageNumFile::TEXT_문제), "1\n2");
    EXPECT_TRUE(exists("checked_var_states.json"));
    EXPECT_TRUE(exists("MOCKTEST_last_state.json"));
}

// Under a display (xvfb-run, QT_QPA_PLATFORM=xcb) with SORVIK_SCREENS_DIR set: the main window's
// log box after a grammar run, whose type name is wider than the box, saved for a person to read.
TEST_F(LaunchRun, ScreenshotOfTheLogBoxAfterAGrammarRun) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    open_workbook({{"18", "Passage one."}, {"19", "Passage two."}});
    log_in();
    open_dialog();
    auto* box = frame->popup->findChild<QCheckBox*>(QStringLiteral("tick:어법2단계_Normal"));
    ASSERT_TRUE(box);
    box->click();
    QPushButton* start = visible_button(QStringLiteral("출제 시작"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    EXPECT_GE(logs->messages().indexOf(QStringLiteral("●어법2단계_Normal - 출제중(18)")), 0);
    // grabWindow(0) takes the whole screen, so the window has to be in view and painted before the
    // picture is taken.
    root->move(0, 0);
    ASSERT_TRUE(settle_windows());
    // Saving a picture creates no folders, so the folder has to be there first.
    QDir().mkpath(dir);
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/log_box_after_run.png")));
}

TEST_F(LaunchRun, MaterialsAloneRunWithAnEmptyQuestionBox) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    open_dialog();
    generation::MakeQuestionsState& s = frame->make_questions_state;
    s.지문번호입력창in문제제작.show_hint();
    s.지문번호입력창in자료제작.set_text("1\n");
    // Set in the state directly and not by a click. The returned value is asserted, since without
    // this tick the run would have nothing to make.
    ASSERT_TRUE(s.set_tick("요약문_Normal", true));
    s.문제checked_var = false;
    s.자료checked_var = true;
    frame->submit_selections();
    // The text behind << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    const Rows rows = sheet("요약문_Normal");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0), "1");
    // The hint was never sent as a passage number.
    EXPECT_EQ(frame->collected_data["지문번호모음_문제출제"], nlohmann::ordered_json::array({""}));
}

TEST_F(LaunchRun, StopEndsTheRunAfterTheItemUnderWay) {
    open_workbook({{"1", "Passage one."}, {"2", "Passage two."}});
    log_in();
    // STOP while nothing runs does nothing.
    frame->abort_button->setEnabled(true);
    // The button was enabled by hand because Qt ignores clicks on a disabled one, and the test
    // would then say nothing about the handler.
    QTest::mouseClick(frame->abort_button, Qt::LeftButton);
    EXPECT_FALSE(logs->messages().contains("작업 중단중..."));
    EXPECT_FALSE(runtime().abort_flag);

    open_dialog();
    ASSERT_TRUE(frame->make_questions_state.set_tick("주제_Normal", true));
    // Holds the run at the log line of passage 1 until release(), so that STOP comes while this
    // item is under way and not before or after it, depending on the machine's speed.
    auto gate = std::make_shared<LogGate>([](const QString& m) { return m == "●주제_Normal - 출제중(1)"; });
    app_logger().add_handler(gate);
    frame->submit_selections();
    ASSERT_TRUE(pump_until([&] { return gate->reached(); }));
    QTest::mouseClick(frame->abort_button, Qt::LeftButton);
    EXPECT_FALSE(frame->abort_button->isEnabled());
    // Released only after STOP has been taken. Any earlier, passage 2 could be started before the
    // click.
    gate->release();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    app_logger().remove_handler(gate);

    // One request for two passages: the item under way is finished and written to its sheet, and
    // passage 2 is not asked for.
    EXPECT_EQ(server.generation().requests(dev::kProcessPassage).size(), 1u);
    EXPECT_EQ(sheet("주제_Normal").size(), 1u);
    const QStringList lines = logs->messages();
    EXPECT_TRUE(lines.contains("작업 중단중..."));
    EXPECT_EQ(lines.last(), kDone);
    // The run takes the flag down again at its end, so the next run does not begin as a stopped
    // one.
    EXPECT_FALSE(runtime().abort_flag);
    EXPECT_EQ(frame->progressbar->value(), 0);
    EXPECT_FALSE(frame->abort_button->isEnabled());
}

TEST_F(LaunchRun, ClosingTheWindowDuringARunStopsTheEngineFirst) {
    open_workbook({{"1", "Passage one."}, {"2", "Passage two."}});
    log_in();
    open_dialog();
    ASSERT_TRUE(frame->make_questions_state.set_tick("주제_Normal", true));
    // No answer comes, so the worker is still waiting on its request when the window is closed.
    server.generation().script(dev::ScriptedAnswer::stall());
    frame->submit_selections();
    // The window may go only once the request has reached the server; sooner, the run could end
    // before there was a request to cut off.
    ASSERT_TRUE(pump_until([&] { return !server.generation().requests(dev::kProcessPassage).empty(); }));
    ASSERT_TRUE(runtime().processing_flag);

    // The request under way is ended, the worker finishes, and nothing it queued reaches the
    // widgets that are gone.
    root.reset();
    // Calls still queued for the destroyed window would be delivered here, inside this test and
    // not in a later one.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_EQ(logs->messages().last(), kDone);
    // Still one: the request that was cut off is not tried again and passage 2 is not begun.
    EXPECT_EQ(server.generation().requests(dev::kProcessPassage).size(), 1u);
}

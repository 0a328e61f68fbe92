// Whole runs of the engine against the development server over real HTTP on 127.0.0.1,
// writing a real workbook through the store.
#include "run_fixture.h"

#include "generation/run_copy_sample.h"
#include "workbook/backups.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>

using namespace sorvik;
using namespace sorvik::test;
using dev::ScriptedAnswer;
using namespace std::chrono_literals;

namespace {

const QString kDone = QStringLiteral("★★★작업 완료!★★★");

bool all_on(const std::vector<UiEvent>& events, std::thread::id thread) {
    for (const auto& e : events)
        if (e.thread != thread) return false;
    return !events.empty();
}

}  // namespace

TEST_F(RunTest, MakesEveryItemSavesBacksUpAndKeepsTheUiOnItsThread) {
    make_workbook({{"1", "Passage one."}, {"2", "Passage two."}});
    select({"주제_Normal", "빈칸추론_Normal"}, {}, {"1", " 2 ", ""});
    run_and_wait();

    EXPECT_EQ(sent_sheet_types(), (std::vector<std::string>{"주제_Normal:1", "주제_Normal:2", "빈칸추론_Normal:1",
                                                           "빈칸추론_Normal:2"}));
    EXPECT_EQ(sheet_names(), (QStringList{"대기열", "주제_Normal", "빈칸추론_Normal"}));
    const Rows topic = sheet("주제_Normal");
    ASSERT_EQ(topic.size(), 2u);
    EXPECT_EQ(topic[0][0], "1");
    EXPECT_EQ(topic[0][1], "Passage one.");
    EXPECT_TRUE(topic[0][2].startsWith("What is the most appropriate topic")) << topic[0][2].toStdString();
    EXPECT_EQ(topic[0][3], "②");
    EXPECT_FALSE(topic[0][4].isEmpty());
    EXPECT_EQ(topic[1][0], "2");

    // Every item was backed up (the grid's save at the start made the first copy).
    EXPECT_TRUE(QFile::exists(workbook::backup_slot_path(path, 5)));

    const QStringList lines = infos();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains("★★★작업 시작 (출제 중엔 절대로 엑셀 파일을 열지 마세요)★★★"));
    EXPECT_TRUE(lines.contains("●주제_Normal - 출제중(1)"));
    EXPECT_TRUE(lines.contains("●빈칸추론_Normal - 출제중(2)"));
    EXPECT_EQ(lines.last(), kDone);
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_FALSE(runtime().abort_flag);
    EXPECT_EQ(engine->completion_count, 1);

    // Widgets and keep-awake were touched on the UI thread only.
    const auto events = host->snapshot();
    EXPECT_TRUE(all_on(events, main_thread));
    const QStringList names = host->names();
    EXPECT_EQ(names.mid(0, 3), (QStringList{"save_dialog_state", "stop_enabled", "start_progress"}));
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"stop_progress", "stop_disabled"}));
    {
        std::lock_guard lock(keep_awake_mutex);
        ASSERT_EQ(keep_awake.size(), 2u);
        EXPECT_EQ(keep_awake[0].what, "prevent_sleep");
        EXPECT_EQ(keep_awake[1].what, "allow_sleep");
        EXPECT_TRUE(all_on(keep_awake, main_thread));
    }

    // The same selections again: every row is finished, nothing is asked for.
    gen().clear();
    log->clear();
    run_and_wait();
    EXPECT_TRUE(gen().requests().empty());
    EXPECT_FALSE(infos().join("\n").contains("출제중"));
}

TEST_F(RunTest, SkipAndRefillRulesWithNumericPassageNumbers) {
    // "대기열" holds 1 and 5 as numbers; the type sheet holds 1 as a number too.
    make_workbook_cells({{N(1), T("P1")}, {T("2"), T("P2")}, {T("3"), T("P3")}, {T("4"), T("P4")}, {N(5), T("P5")}},
                        {{"어휘1단계_Normal",
                          {{N(1), T("P1"), T("finished")},
                           {T("2"), T("P2"), T(" Error "), T("old D"), T("old E")},
                           {T(" 3"), T("P3"), T("done 3")},
                           {xlsx::Cell(), xlsx::Cell(), xlsx::Cell(), T("stale D"), T("stale E")}}}});
    select({"어휘1단계_Normal"}, {}, {"1", "2", "3", "4", "5"});
    run_and_wait();

    EXPECT_EQ(sent_sheet_types(), (std::vector<std::string>{"어휘1단계_Normal:2", "어휘1단계_Normal:3",
                                                           "어휘1단계_Normal:4", "어휘1단계_Normal:5"}));
    const QString made = gen().result_for("어휘1단계_Normal").c_str();
    const Rows rows = sheet("어휘1단계_Normal");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (QStringList{"1", "P1", "finished", "", ""}));      // a number matches its text
    EXPECT_EQ(rows[1], (QStringList{"2", "P2", made, "old D", "old E"}));  // refilled; one value leaves D, E
    EXPECT_EQ(rows[2], (QStringList{" 3", "P3", "done 3", "", ""}));
    EXPECT_EQ(rows[3], (QStringList{"4", "P4", made, "", ""}));            // a new row keeps no stale D, E
    EXPECT_EQ(rows[4], (QStringList{"3", "P3", made, "", ""}));            // appended after the last row
    EXPECT_EQ(rows[5], (QStringList{"5", "P5", made, "", ""}));
    EXPECT_TRUE(infos().contains("Passage ID '3' is in existing_passage_ids but not found in the sheet."));
}

TEST_F(RunTest, ErrorResultsAreAskedForFourTimesAndTheSecondPassTriesAgain) {
    struct Case {
        int errors_scripted;
        QString final_c;
        size_t requests;
    } cases[] = {
        {4, QString(), 6},                   // the second pass makes it
        {8, QStringLiteral("Error"), 9},    // "Error" stays after both passes
    };
    for (const auto& c : cases) {
        gen().clear();
        log->clear();
        QFile::remove(path);
        make_workbook({{"1", "P1"}, {"2", "P2"}});
        select({"주제_Normal"}, {}, {"1", "2"});
        for (int i = 0; i < 4; ++i) gen().script(ScriptedAnswer::error_text());
        gen().script(ScriptedAnswer::result(gen().result_for("주제_Normal")));
        for (int i = 4; i < c.errors_scripted; ++i) gen().script(ScriptedAnswer::error_text());
        run_and_wait();

        EXPECT_EQ(gen().requests().size(), c.requests);
        const Rows rows = sheet("주제_Normal");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][3], "②");  // passage 2 was made in the first pass
        if (c.final_c.isEmpty()) {
            EXPECT_EQ(rows[0][3], "②");
        } else {
            EXPECT_EQ(rows[0], (QStringList{"1", "P1", "Error", "", ""}));
        }
        EXPECT_TRUE(infos().contains("지문번호 1: 4번 모두 'Error' 결과를 받아 'Error'로 표시합니다."));
        EXPECT_EQ(infos().last(), kDone);
    }
}

TEST_F(RunTest, ARefusalIsFetchedAgain) {
    make_workbook({{"1", "P1"}});
    select({"주제_Normal"}, {}, {"1"});
    gen().script(ScriptedAnswer::refusal());
    run_and_wait();
    EXPECT_EQ(gen().requests().size(), 2u);
    EXPECT_EQ(sheet("주제_Normal")[0][3], "②");
    EXPECT_TRUE(errors().contains(
        "지문에 openAI 정책을 위반하는 내용이 있어 출제가 거부되었습니다. 자세한 사항은 관리자에게 문의해주세요."));
}

TEST_F(RunTest, AfterAGiveUpStopStaysLiveAndStopsBetweenItems) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    select({"주제_Normal"}, {"요약문_Normal"}, {"1", "2", "3"}, {"1"});
    gen().script(ScriptedAnswer::status_code(403));
    auto gate = std::make_shared<LogGate>([](const QString& m) { return m == "●주제_Normal - 출제중(2)"; });
    app_logger().add_handler(gate);
    bool live_after_give_up = false;
    run_and_wait([&] {
        ASSERT_TRUE(pump_until([&] { return gate->reached(); }));
        // The client gave up on passage 1; the run goes on with STOP and the progress bar live.
        live_after_give_up = host->stop_enabled && host->progress_running;
        engine->abort_processing();
        gate->release();
    });
    gate->release();
    app_logger().remove_handler(gate);

    EXPECT_TRUE(live_after_give_up);
    EXPECT_EQ(sent_sheet_types(), (std::vector<std::string>{"주제_Normal:1", "주제_Normal:2"}));
    const Rows rows = sheet("주제_Normal");
    ASSERT_EQ(rows.size(), 1u);  // passage 2 was finished and written; nothing after the stop
    EXPECT_EQ(rows[0][0], "2");
    EXPECT_FALSE(sheet_names().contains("요약문_Normal"));  // no later type, no second pass
    const QStringList lines = infos();
    EXPECT_TRUE(lines.contains("서버에 연결할 수 없습니다. 관리자에게 문의하세요."));
    EXPECT_TRUE(lines.contains("Failed to process passage_id 1"));
    EXPECT_TRUE(lines.contains("작업 중단중..."));
    EXPECT_EQ(lines.last(), kDone);
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_FALSE(runtime().abort_flag);
    std::lock_guard lock(keep_awake_mutex);
    ASSERT_EQ(keep_awake.size(), 3u);  // on, off at STOP, off again at the end
    EXPECT_TRUE(all_on(keep_awake, main_thread));
}

TEST_F(RunTest, AResultItsParserCannotCutMakesThatItemErrorAndTheRunGoesOn) {
    make_workbook({{"1", "P1"}, {"2", "P2"}});
    select({"빈칸추론_Normal"}, {}, {"1", "2"});
    const std::string uncut = "빈칸에 들어갈 말은? ① a ② b";  // no "Answer:"
    gen().script(ScriptedAnswer::result(uncut));
    gen().script(ScriptedAnswer::result(gen().result_for("빈칸추론_Normal")));
    gen().script(ScriptedAnswer::result(uncut));  // the second pass meets it again
    run_and_wait();

    const Rows rows = sheet("빈칸추론_Normal");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"1", "P1", "Error", "", ""}));
    EXPECT_FALSE(rows[1][3].isEmpty());
    EXPECT_EQ(gen().requests().size(), 3u);
    EXPECT_EQ(infos().last(), kDone);
    EXPECT_FALSE(errors().filter("'Error'로 표시합니다").isEmpty());
}

TEST_F(RunTest, SameFormSheetsAreNumberedAndTheSecondPassRefillsTheSameSheet) {
    make_workbook_cells({{T("1"), T("P1")}, {T("2"), T("P2")}},
                        {{"동형문제", {{T("9"), T("old"), T("old question")}}}});
    QDir().mkpath(app_data_dir());
    const QString sample = "[Passage]\nS\n[Question]\nQ\n[Answer]\n②\n[Explanation]\nE";
    {
        QFile f(app_data_file(generation::LAST_COPY_QUESTION_FILE));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sample.toUtf8());
    }
    select({"동형문제"}, {"요약문_Normal"}, {"1", "2"}, {"1"});
    host->selections.저장된동형문제샘플 = app_data_file(generation::LAST_COPY_QUESTION_FILE);
    gen().script(ScriptedAnswer::result(gen().result_for("동형문제")));
    for (int i = 0; i < 4; ++i) gen().script(ScriptedAnswer::error_text());  // passage 2 stays "Error"
    run_and_wait();

    // "동형문제" became "동형문제 1회"; this run wrote "동형문제 2회" and its second pass
    // filled passage 2 there, making no third sheet.
    EXPECT_EQ(sheet_names(), (QStringList{"대기열", "동형문제 1회", "동형문제 2회", "요약문_Normal"}));
    EXPECT_EQ(sheet("동형문제 1회")[0][2], "old question");
    const Rows made = sheet("동형문제 2회");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0][1], "P1");  // the passage without the sample
    EXPECT_EQ(made[1][0], "2");
    EXPECT_NE(made[1][2], "Error");
    EXPECT_FALSE(made[1][3].isEmpty());
    const auto reqs = gen().requests();
    ASSERT_EQ(reqs.size(), 7u);  // 1, 2 ×4, 요약문 1, then passage 2 again
    EXPECT_EQ(reqs[0].field("passage"), (sample + "\n\n#Your Passage\nP1").toStdString());
    EXPECT_EQ(reqs[6].field("sheet_type"), "동형문제");
    EXPECT_EQ(reqs[6].field("title"), "2");

    // A later run with only "동형문제" makes the next number and has no second pass.
    gen().clear();
    select({"동형문제"}, {}, {"1"});
    host->selections.저장된동형문제샘플 = app_data_file(generation::LAST_COPY_QUESTION_FILE);
    run_and_wait();
    EXPECT_EQ(sheet_names().last(), "동형문제 3회");
    EXPECT_EQ(gen().requests().size(), 1u);
}

TEST_F(RunTest, WordQuizzesMakeTheirTableFirst) {
    make_workbook({{"1", "P1"}});
    select({}, {"동반의어문제1_Normal"}, {}, {"1"});
    run_and_wait();
    EXPECT_EQ(sent_sheet_types(), std::vector<std::string>{"동반의어_Normal:1"});
    const Rows table = sheet("동반의어_Normal");
    const Rows quiz = sheet("동반의어문제1_Normal");
    ASSERT_EQ(quiz.size(), 1u);
    EXPECT_EQ(quiz[0][1], table[0][2]);  // the quiz row's B is the table it was made from
    EXPECT_TRUE(quiz[0][2].startsWith("(1) 다음 단어의 동의어를 고르시오: ")) << quiz[0][2].toStdString();
    EXPECT_TRUE(quiz[0][3].startsWith("(1) "));
    EXPECT_TRUE(infos().contains("'동반의어문제'를 출제하기 위해 '동반의어'를 먼저 제작합니다. (이미 있는 경우 자동 스킵)"));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
}

// Items whose answer or locally made quiz holds no question: each row is marked "Error", the
// second pass asks again (and makes what it can), and the run's closing line names, sheet by
// sheet and in red, the rows still without a question, with what to do about them: for a word
// quiz, its word table made again for that passage; for an item of the server, '문제 재출제'.
TEST_F(RunTest, RowsWithoutAQuestionAreMarkedAndNamedPerSheetInTheClosingLine) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    select({"빈칸추론_Normal"}, {"동반의어문제1_Normal", "영영정의문제_Normal"}, {"1", "2", "3"}, {"1", "2"});
    const ScriptedAnswer no_question = ScriptedAnswer::result("Answer: ③\nExplanation: ③ fits the blank.");
    const ScriptedAnswer blank = ScriptedAnswer::result(gen().result_for("빈칸추론_Normal"));
    // Tables a quiz can ask nothing from: no word with three synonyms and three antonyms, no
    // definition line of three cells.
    const ScriptedAnswer few_synonyms = ScriptedAnswer::result(
        "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n"
        "| abate | 줄어들다 | lessen, subside | increase |\n| vivid | 생생한 | bright, clear, intense | dull, faint |");
    const ScriptedAnswer no_definitions = ScriptedAnswer::result(
        "| English Word | Korean Translation | English Definition |\n|---|---|---|\n| abate | 줄어들다 |");
    // The first pass: 빈칸추론 1 to 3, the two word tables of each quiz; the second pass: 빈칸추론 1 and 3.
    for (const ScriptedAnswer& a : {no_question, blank, no_question, ScriptedAnswer::result(gen().result_for("동반의어_Normal")),
                                    few_synonyms, no_definitions, no_definitions, blank, no_question})
        gen().script(a);
    run_and_wait();
    EXPECT_EQ(gen().requests().size(), 9u);

    const Rows blanks = sheet("빈칸추론_Normal");
    ASSERT_EQ(blanks.size(), 3u);
    EXPECT_FALSE(blanks[0][2].isEmpty());  // made by the second pass
    EXPECT_NE(blanks[0][2], "Error");
    EXPECT_EQ(blanks[2], (QStringList{"3", "P3", "Error", "", ""}));
    const Rows synonyms = sheet("동반의어문제1_Normal");
    ASSERT_EQ(synonyms.size(), 2u);
    EXPECT_TRUE(synonyms[0][2].startsWith("(1) ")) << synonyms[0][2].toStdString();
    EXPECT_EQ(synonyms[1][2], "Error");
    const Rows definitions = sheet("영영정의문제_Normal");
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0][2], "Error");
    EXPECT_EQ(definitions[1][2], "Error");

    EXPECT_TRUE(errors().contains("지문번호 3: '빈칸추론_Normal'의 문제가 비어 있어 'Error'로 표시합니다."));
    EXPECT_TRUE(errors().contains("지문번호 2: '동반의어문제1_Normal'의 문제가 비어 있어 'Error'로 표시합니다."));
    const QStringList lines = infos();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.last(), kDone);
    const QString closing = lines[lines.size() - 2];
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_EQ(errors().last(), closing) << "in red";
    EXPECT_EQ(closing,
              "빈칸추론_Normal 출제 완료. 단, 전체 3문항 중 1문항은 출제되지 못했습니다: 3행(지문번호 3)\n"
              "메인 창에서 해당 행을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요.\n"
              "동반의어문제1_Normal 출제 완료. 단, 전체 2문항 중 1문항은 출제되지 못했습니다: 2행(지문번호 2)\n"
              "해당 지문의 '동반의어' 표에 동의어와 반의어가 각각 3개 이상인 단어가 없습니다. '동반의어_Normal' 시트에서 그 "
              "지문의 행을 더블클릭 한 후 '문제 재출제' 버튼으로 '동반의어'을(를) 다시 만든 뒤, 'Make Questions'에서 "
              "'동반의어문제1'을(를) 다시 출제하세요.\n"
              "영영정의문제_Normal 출제 실패: 전체 2문항 모두 출제되지 못했습니다: 1행(지문번호 1), 2행(지문번호 2)\n"
              "해당 지문의 '영영정의' 표에 문제로 낼 단어와 정의가 없습니다. '영영정의_Normal' 시트에서 그 지문의 행을 "
              "더블클릭 한 후 '문제 재출제' 버튼으로 '영영정의'을(를) 다시 만든 뒤, 'Make Questions'에서 '영영정의문제'을(를) "
              "다시 출제하세요.")
        << closing.toStdString();
}

TEST_F(RunTest, GridSavesDuringARunGoThroughTheStoreLock) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    select({"주제_Normal"}, {}, {"1", "2", "3"});
    auto gate = std::make_shared<LogGate>([](const QString& m) { return m == "●주제_Normal - 출제중(2)"; });
    app_logger().add_handler(gate);
    run_and_wait([&] {
        ASSERT_TRUE(pump_until([&] { return gate->reached(); }));
        // The user edits passage 3 in the grid while the worker holds item 2.
        const int id = grid->treeview().ids()[2];
        grid->treeview().set_values(id, {"3", "P3 edited", "", "", ""});
        EXPECT_TRUE(grid->save_treeview_to_excel(path, "대기열"));
        gate->release();
    });
    gate->release();
    app_logger().remove_handler(gate);

    EXPECT_EQ(sheet("대기열")[2][1], "P3 edited");
    EXPECT_EQ(sheet("주제_Normal").size(), 3u);
    EXPECT_EQ(gen().requests()[2].field("passage"), "P3 edited");
}

TEST_F(RunTest, ClosingTheProgramDuringARunReleasesKeepAwakeAndEndsTheWorker) {
    timeouts().generation_read_ms = 60000;
    make_workbook({{"1", "P1"}, {"2", "P2"}});
    select({"주제_Normal"}, {}, {"1", "2"});
    gen().script(ScriptedAnswer::stall());
    engine->completion_count = 0;
    engine->저장후run_processing_thread();
    ASSERT_TRUE(pump_until([&] { return gen().requests().size() == 1; }));

    const auto t0 = std::chrono::steady_clock::now();
    engine->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(engine->worker_running());
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_EQ(gen().requests().size(), 1u);  // nothing more was sent
    std::lock_guard lock(keep_awake_mutex);
    ASSERT_GE(keep_awake.size(), 2u);
    EXPECT_EQ(keep_awake[1].what, "allow_sleep");
    EXPECT_EQ(keep_awake[1].thread, main_thread);
}

// STOP ends the request in flight: a server that accepts and never answers does not hold the
// run; the item stays unfilled and the run ends as STOP ends it between items.
TEST_F(RunTest, StopEndsARequestThatTheServerNeverAnswers) {
    timeouts().generation_read_ms = 60000;
    make_workbook({{"1", "P1"}, {"2", "P2"}});
    select({"주제_Normal"}, {"요약문_Normal"}, {"1", "2"}, {"1"});
    gen().script(ScriptedAnswer::stall());
    std::chrono::steady_clock::duration stop_took{};
    run_and_wait([&] {
        ASSERT_TRUE(pump_until([&] { return gen().requests().size() == 1; }));
        QThread::msleep(100);  // the transfer is waiting for the answer
        const auto t0 = std::chrono::steady_clock::now();
        engine->abort_processing();
        ASSERT_TRUE(pump_until([&] { return !engine->worker_running(); }, 10000));
        stop_took = std::chrono::steady_clock::now() - t0;
    });
    EXPECT_LT(stop_took, 3s);  // the transfer checks the flag about once a second
    EXPECT_EQ(gen().requests().size(), 1u);
    const Rows rows = sheet("주제_Normal");
    EXPECT_TRUE(rows.empty() || rows[0][2].isEmpty()) << "the stopped item stays unfilled";
    EXPECT_FALSE(sheet_names().contains("요약문_Normal"));
    const QStringList lines = infos();
    EXPECT_FALSE(lines.contains("Failed to process passage_id 1"));
    EXPECT_EQ(lines.last(), kDone);
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_FALSE(runtime().abort_flag);

    // The next run is not cancelled by the last STOP.
    select({"주제_Normal"}, {}, {"1"});
    run_and_wait();
    ASSERT_FALSE(sheet("주제_Normal").empty());
    EXPECT_FALSE(sheet("주제_Normal")[0][2].isEmpty());
}

TEST_F(RunTest, StartingWithoutAWorkbookShowsTheBoxAndChangesNothing) {
    build();
    runtime().excel_file.reset();
    engine->run_processing_threaded();
    EXPECT_EQ(host->names(), (QStringList{"error: Error: No file selected.", "stop_disabled"}));
    EXPECT_FALSE(engine->worker_running());
    EXPECT_FALSE(runtime().processing_flag);
    std::lock_guard lock(keep_awake_mutex);
    EXPECT_TRUE(keep_awake.empty());
}

TEST_F(RunTest, ALostWorkbookEndsTheRunWithTheFinalisation) {
    make_workbook({{"1", "P1"}});
    select({"주제_Normal"}, {}, {"1"});
    QFile::remove(path);
    run_and_wait();
    EXPECT_TRUE(errors().filter("엑셀 파일을 열 수 없습니다").size() == 1);
    EXPECT_EQ(infos().last(), kDone);
    EXPECT_FALSE(runtime().processing_flag);
    EXPECT_TRUE(gen().requests().empty());
}

TEST_F(RunTest, TheSampleLoaderQueuesItsBoxFromAWorker) {
    build();
    bool loaded = true;
    std::thread worker([&] { loaded = engine->load_last_copy_question(); });
    worker.join();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(host->snapshot().empty());  // nothing shown from the worker itself
    QCoreApplication::processEvents();
    const auto events = host->snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].what.startsWith("info: Info: 동형문제 샘플이 제작되지 않았습니다."));
    EXPECT_EQ(events[0].thread, main_thread);
}

// Mock tests made by the run engine against the development server over real HTTP on
// 127.0.0.1, in a real workbook written through the store: the automatic one after the first
// pass of a run, and the manual one that a run of its own makes from the composer's rows.
#include "run_fixture.h"

#include "generation/run_copy_sample.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using dev::ScriptedAnswer;
using ojson = nlohmann::ordered_json;

namespace {

// These lines are compared whole. The two run endings differ in more than their use: the manual
// one starts with a line break and has no exclamation mark.
const QString kRunDone = QStringLiteral("★★★작업 완료!★★★");
const QString kManualDone = QStringLiteral("\n★★★작업 완료★★★");
const QString kMockDone = QStringLiteral("실전모의고사 출제 완료.");

ojson texts(const QStringList& l) {
    ojson a = ojson::array();
    for (const QString& s : l) a.push_back(s.toStdString());
    return a;
}

// The two kinds of run start differently: select_automatic only fills in the selections and the
// test then calls run_and_wait, while run_manual fills them in, starts the run and waits for its
// end.
class MockTestRun : public RunTest {
protected:
    // The mock-test tab alone: its box, the total and the counts (type → count), Hard ticks.
    void select_automatic(const QStringList& titles, const QString& total, const ojson& counts, const ojson& hard = {}) {
        auto& s = host->selections;
        s.문제checkbox_vars.clear();
        s.자료checkbox_vars.clear();
        s.문제checked_var = s.자료checked_var = false;
        s.실모checked_var = true;
        // The passage lists of the other two tabs are present but empty, so the requests a test
        // counts come from the mock test alone. Ticks that were left out arrive as null and are
        // passed on as an empty object.
        s.collected_data = {{"지문번호모음_문제출제", ojson::array()},
                            {"지문번호모음_자료제작", ojson::array()},
                            {"entered_titles", texts(titles)},
                            {"총문항수", total.toStdString()},
                            {"실모entry_vars", counts},
                            {"실모checkbox_vars", hard.is_null() ? ojson::object() : hard}};
    }

    // The composer's start: its rows, then a run of its own.
    void run_manual(const QStringList& titles, const QStringList& types, const ojson& samples = ojson::object()) {
        auto& s = host->selections;
        // The data is replaced as a whole, so nothing of an earlier automatic selection is left in
        // it. Samples are keyed by row number as text.
        s.collected_data = {{"entered_titles", texts(titles)}, {"entered_types", texts(types)},
                            {"copy_question_contents", samples}};
        engine->completion_count = 0;
        engine->run_processing_threaded(true);
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(pump_until([&] { return !engine->worker_running(); }));
        // The worker can stop while calls it queued for this thread are still waiting; a few more
        // rounds of the event loop deliver them before the test looks at the results.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    std::vector<dev::RecordedRequest> requests() { return gen().requests(dev::kProcessPassage); }

    // Saves the sample that a 동형문제 row falls back on when it brings none. It must be called before
    // the run starts; the file is closed, and so fully written, when f goes out of scope.
    void write_sample(const QString& text) {
        QDir().mkpath(app_data_dir());
        QFile f(app_data_file(generation::LAST_COPY_QUESTION_FILE));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // Matches a whole entry of the host's record. For a part of an entry the tests join the record
    // and search the text.
    bool noted(const QString& what) { return host->names().contains(what); }
};

}  // namespace

TEST_F(MockTestRun, AutomaticMockTestIsComposedIntoTheNextNumberedSheet) {
    make_workbook({{"1", "Passage one."}, {"2", "Passage two."}, {"3", "Passage three."}, {"4", "Passage four."}},
                  {{QStringLiteral("실전모의고사 1회"), {}}, {QStringLiteral("실전모의고사 3회"), {}}});
    select_automatic({"1", "2", "3", "4"}, "3", {{"빈칸추론", "2"}, {"주제", "1"}},
                     {{"빈칸추론_Hard", true}, {"주제_Hard", true}});
    // The seed makes a failure repeatable; the checks below hold for any draw and do not depend on
    // the number.
    engine->seed_random(11);
    // Passage 9 is not in the queue, so this mark must change no row. It is there so that the run
    // has a mark to clear at its end.
    host->selections.manual_edited_texts = {{"9 // 주제", "unused"}};
    run_and_wait();

    EXPECT_EQ(sheet_names().last(), "실전모의고사 4회");
    const Rows rows = sheet("실전모의고사 4회");
    ASSERT_EQ(rows.size(), 3u);
    QStringList types, ids;
    for (const auto& r : rows) {
        // The first cell holds "number // type"; both halves are kept in row order to be compared
        // with the requests further down.
        const QString pid = r[0].section(" // ", 0, 0);
        ids << pid;
        types << r[0].section(" // ", 1);
        EXPECT_EQ(r[1], QStringLiteral("Passage %1.").arg(pid == "1"   ? "one"
                                                          : pid == "2" ? "two"
                                                          : pid == "3" ? "three"
                                                                       : "four"));
        EXPECT_FALSE(r[2].isEmpty());
        EXPECT_FALSE(r[3].isEmpty());
    }
    EXPECT_EQ(types.count("빈칸추론_Hard"), 2);
    EXPECT_EQ(types.count("주제_Normal"), 1);
    ids.removeDuplicates();
    // Three numbers left after removing duplicates means that each row got a passage of its own.
    EXPECT_EQ(ids.size(), 3);

    // Each row went out once with "_실모", in row order.
    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(QString::fromStdString(reqs[i].field("sheet_type")), types[int(i)] + "_실모");
        EXPECT_EQ(QString::fromStdString(reqs[i].field("title")), ids[int(i)]);
    }
    const QStringList lines = infos();
    EXPECT_TRUE(lines.contains(QStringLiteral("●실전모의고사 4회 - 1행 출제중(%1)").arg(ids[0])));
    // Every row made: the mock test ends with its line as it always did.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], kMockDone);
    EXPECT_EQ(lines.last(), kRunDone);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_TRUE(noted("clear_manual_edited_texts"));
    EXPECT_EQ(engine->completion_count, 1);

    // The widths of a generated sheet; every cell wraps.
    auto wb = xlsx::Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    auto content = wb->read_sheet("실전모의고사 4회");
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->column_width(2), 80);
    EXPECT_EQ(content->column_width(5), 50);
    EXPECT_TRUE(content->cell(1, 1)->wrap);
    EXPECT_TRUE(content->cell(3, 3)->wrap);
    // The selector learnt the new sheet and stayed on the one it showed.
    EXPECT_TRUE(grid->sheet_selector().values().contains("실전모의고사 4회"));
    EXPECT_EQ(grid->get_sheetname(), "대기열");
    // The sheet name of the run moves on to the new sheet, independently of the one the grid still
    // shows.
    EXPECT_EQ(runtime().sheet_name, QStringLiteral("실전모의고사 4회"));
}

TEST_F(MockTestRun, ErrorsRefusalsAndMissingResultsPerRow) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}, {"4", "P4"}, {"5", "P5"}, {"6", "P6"}});
    // Row 1: three "Error" results. Row 2: a refusal its parser cannot cut. Row 3: a refusal taken
    // as an ordinary result (어휘1단계 keeps its text). Row 4: no result. Row 5: an answer without
    // its question. Row 6: made.
    for (int i = 0; i < 3; ++i) gen().script(ScriptedAnswer::error_text());
    gen().script(ScriptedAnswer::refusal());
    gen().script(ScriptedAnswer::refusal("Error - Claude 정책위반"));
    gen().script(ScriptedAnswer::result(""));
    gen().script(ScriptedAnswer::result("Answer: ③\nExplanation: ③ fits the blank."));
    run_manual({"1", "2", "3", "4", "5", "6"},
               {"빈칸추론_Hard", "빈칸추론_Normal", "어휘1단계_Normal", "주제_Normal", "빈칸추론_Normal", "제목_Normal"});

    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 6u);
    // Only the "Error" result is asked for again, three times in all. A failed row keeps its key
    // and passage, which is what it needs to be made again from the main window.
    EXPECT_EQ(rows[0], (QStringList{"1 // 빈칸추론_Hard", "P1", "Error", "", ""}));
    EXPECT_EQ(rows[1], (QStringList{"2 // 빈칸추론_Normal", "P2", "Error", "", ""}));
    EXPECT_EQ(rows[2][2], "Error - Claude 정책위반");
    // An empty result leaves the question cell empty instead of writing "Error"; the failure shows
    // in the log and in the closing line.
    EXPECT_EQ(rows[3], (QStringList{"4 // 주제_Normal", "P4", "", "", ""}));
    EXPECT_EQ(rows[4], (QStringList{"5 // 빈칸추론_Normal", "P5", "Error", "", ""}));
    EXPECT_EQ(rows[5][0], "6 // 제목_Normal");
    EXPECT_FALSE(rows[5][3].isEmpty());

    // Three calls for row 1, all with a single "_실모"; one call for each refusal.
    std::vector<std::string> sent;
    for (const auto& r : requests()) sent.push_back(r.field("sheet_type") + ":" + r.field("title"));
    EXPECT_EQ(sent, (std::vector<std::string>{"빈칸추론_Hard_실모:1", "빈칸추론_Hard_실모:1", "빈칸추론_Hard_실모:1",
                                              "빈칸추론_Normal_실모:2", "어휘1단계_Normal_실모:3", "주제_Normal_실모:4",
                                              "빈칸추론_Normal_실모:5", "제목_Normal_실모:6"}));
    const QStringList lines = infos();
    EXPECT_TRUE(lines.contains("1행-1 // 빈칸추론_Hard: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. 메인 창에서 "
                               "'문제'란에 Error라고 표시된 것을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요."));
    // Only part of the line is compared, so filter is used here where the neighbouring checks need
    // the whole line.
    EXPECT_FALSE(errors().filter("지문번호 2의 결과를 처리할 수 없어 'Error'로 표시합니다").isEmpty());
    EXPECT_TRUE(errors().contains("Failed to process row 4"));
    EXPECT_TRUE(errors().contains("지문번호 5: '5 // 빈칸추론_Normal'의 문제가 비어 있어 'Error'로 표시합니다."));
    // Failures of single rows must stay with their rows: none of them may end in the error box
    // that stands for the whole run.
    EXPECT_FALSE(host->names().join("\n").contains("An error occurred"));
    // The mock test's last line names the five rows without a question.
    EXPECT_FALSE(lines.contains(kMockDone));
    // Row 3 is counted as failed although its cell has text, because that text is a refusal, and
    // row 4 although its cell is empty. So the count does not rest on the word "Error" alone.
    EXPECT_EQ(errors().last(),
              "실전모의고사 출제 완료. 단, 전체 6문항 중 5문항은 출제되지 못했습니다: 1행(1 // 빈칸추론_Hard), "
              "2행(2 // 빈칸추론_Normal), 3행(3 // 어휘1단계_Normal), 4행(4 // 주제_Normal), 5행(5 // 빈칸추론_Normal)\n"
              "메인 창에서 해당 행을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요.");
    EXPECT_EQ(lines.last(), kManualDone);
    EXPECT_TRUE(noted("clear_manual_edited_texts"));
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(MockTestRun, AMockTestOfWhichNoRowWasMadeIsNotCalledComplete) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    select_automatic({"1", "2", "3"}, "3", {{"주제", "3"}});
    engine->seed_random(5);
    // Three "Error" results for each row, as from a server whose model keeps failing.
    for (int i = 0; i < 9; ++i) gen().script(ScriptedAnswer::error_text());
    run_and_wait();

    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 3u);
    QStringList which;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][2], "Error");
        // The draw decides which passage stands in which row, so the expected list is built from
        // the sheet and not written out.
        which << QStringLiteral("%1행(%2)").arg(i + 1).arg(rows[i][0]);
    }
    EXPECT_EQ(requests().size(), 9u);
    // Comparing the start of the line also catches the variant "완료. 단, ...", which belongs to a
    // mock test that was made in part.
    for (const QString& line : infos()) EXPECT_FALSE(line.startsWith("실전모의고사 출제 완료")) << line.toStdString();
    EXPECT_EQ(errors().last(), "실전모의고사 출제 실패: 전체 3문항 모두 출제되지 못했습니다: " + which.join(", ") +
                                   "\n메인 창에서 해당 행을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요.");
    EXPECT_EQ(infos().last(), kRunDone);
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(MockTestRun, StopBetweenRowsKeepsTheRestUnmadeAndTheMarks) {
    make_workbook({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    select_automatic({"1", "2", "3"}, "3", {{"주제", "3"}});
    // The gate holds the run at the line announcing row 1, so the stop arrives at a known point,
    // with that row begun and the others not.
    auto gate = std::make_shared<LogGate>([](const QString& m) { return m.startsWith("●실전모의고사 1회 - 1행 출제중"); });
    app_logger().add_handler(gate);
    run_and_wait([&] {
        ASSERT_TRUE(pump_until([&] { return gate->reached(); }));
        // The stop has to be set before the gate opens; the other way round, the worker could go
        // on to row 2 first.
        engine->abort_processing();
        gate->release();
    });
    // If the ASSERT in the lambda fails, it leaves the lambda before its release. This second one
    // keeps the worker from being held at the gate for good.
    gate->release();
    app_logger().remove_handler(gate);

    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0][2].isEmpty());  // the row under way was finished
    // Keys and passages of the rows not reached are already there, with the three result cells
    // empty, so each can still be made singly.
    for (int i : {1, 2}) {
        EXPECT_FALSE(rows[i][0].isEmpty());
        EXPECT_FALSE(rows[i][1].isEmpty());
        EXPECT_TRUE(rows[i][2].isEmpty() && rows[i][3].isEmpty() && rows[i][4].isEmpty());
    }
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(errors().contains(
        "\n★실전모의고사 출제가 중단되었습니다.★\n\n중단된 실전모의고사는 자동으로 이어서 출제되지 않습니다. 메인창에서 개별 "
        "문항을 더블클릭 후 '문제 재출제' 버튼을 눌러서 개별적으로 재출제하세요."));
    EXPECT_FALSE(infos().contains(kMockDone));
    // Unlike a mock test that ran to its end, one that was stopped does not have the marks
    // cleared, so they are still there for the remaining rows.
    EXPECT_FALSE(noted("clear_manual_edited_texts"));
    EXPECT_EQ(engine->completion_count, 0);  // a broken-off mock test gives no completion
    EXPECT_EQ(infos().last(), kRunDone);
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(MockTestRun, SameFormRowsUseTheirOwnSampleOrTheSavedOne) {
    make_workbook({{"1", "P1"}, {"2", "P2"}});
    const QString saved = "[Passage]\nSaved\n[Question]\nQ\n[Answer]\n②\n[Explanation]\nE";
    const QString own = "[Passage]\nOwn\n[Question]\nQ2\n[Answer]\n③\n[Explanation]\nE2";
    write_sample(saved);
    // Only row 2 brings a sample, so row 1 has to use the saved file.
    run_manual({"1", "2"}, {"동형문제_Normal", "동형문제_Normal"}, {{"2", own.toStdString()}});

    const auto reqs = requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The sample goes first, then a blank line, the heading "#Your Passage" and the row's passage,
    // all in the one passage field.
    EXPECT_EQ(reqs[0].field("passage"), (saved + "\n\n#Your Passage\nP1").toStdString());
    EXPECT_EQ(reqs[1].field("passage"), (own + "\n\n#Your Passage\nP2").toStdString());
    EXPECT_EQ(reqs[0].field("sheet_type"), "동형문제_Normal_실모");
    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "P1");  // the passage, never the sample
    EXPECT_EQ(rows[1][1], "P2");
    EXPECT_FALSE(rows[0][3].isEmpty());
    EXPECT_EQ(infos().last(), kManualDone);
}

TEST_F(MockTestRun, WithoutASavedSampleTheMockTestEndsAtThatRow) {
    make_workbook({{"1", "P1"}, {"2", "P2"}});
    // No sample is written and none is passed along. Row 1 needs none and is sent; row 2 ends the
    // mock test before a request goes out, hence the single request.
    run_manual({"1", "2"}, {"주제_Normal", "동형문제_Normal"});
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(host->names().join("\n").contains("info: Info: 동형문제 샘플이 제작되지 않았습니다."));
    EXPECT_FALSE(infos().contains(kMockDone));
    EXPECT_EQ(infos().last(), kManualDone);
}

TEST_F(MockTestRun, PassageNumbersAndMarksAreFoundAsTheRunFindsThem) {
    // A number cell and a passage number with a stray blank.
    make_workbook_cells({{N(12), T("Twelve.")}, {T("7 "), T("Seven.")}});
    select_automatic({"12", " 7"}, "2", {{"빈칸추론", "1"}, {"주제", "1"}}, {{"빈칸추론_Hard", true}});
    // The draw decides which passage gets which type, so 12 is marked in the tab's form and 7
    // under the row's own key for either type.
    host->selections.manual_edited_texts = {{"12 // 빈칸추론", "Twelve, marked in the tab."},
                                            {"12 // 주제", "Twelve, marked in the tab."},
                                            {"7 // 주제_Normal", "Seven, marked for the row."},
                                            {"7 // 빈칸추론_Hard", "Seven, marked for the row."}};
    run_and_wait();
    Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 2u);
    std::map<QString, QString> b_of;
    // Rows come in drawn order, so the passage cells are looked up by passage number instead of by
    // position.
    for (const auto& r : rows) b_of[r[0].section(" // ", 0, 0)] = r[1];
    for (const auto& r : rows)
        EXPECT_TRUE(r[0] == "12 // 빈칸추론_Hard" || r[0] == "12 // 주제_Normal" || r[0] == "7 // 주제_Normal" ||
                    r[0] == "7 // 빈칸추론_Hard")
            << r[0].toStdString();
    EXPECT_EQ(b_of["12"], "Twelve, marked in the tab.");
    EXPECT_EQ(b_of["7"], "Seven, marked for the row.");
    for (const auto& r : requests())
        EXPECT_TRUE(r.field("passage") == "Twelve, marked in the tab." || r.field("passage") == "Seven, marked for the row.");

    // The composer's rows use only the mark under their own key.
    gen().clear();
    // The marks set above are still in place for this second run. Passage 12 is marked only under
    // bare types, which manual rows ignore, so its queue text is used; 7 has a mark under its full
    // key.
    run_manual({"12", "7"}, {"빈칸추론_Hard", "주제_Normal"});
    rows = sheet("실전모의고사 2회");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "12 // 빈칸추론_Hard");
    EXPECT_EQ(rows[0][1], "Twelve.");
    EXPECT_EQ(rows[1][1], "Seven, marked for the row.");
}

TEST_F(MockTestRun, CompositionRefusals) {
    // broken_off separates the missing passage from the other refusals: it gives no completion and
    // logs a failure line, while the others show their box and still complete the run.
    const struct {
        QStringList titles;
        QString total;
        ojson counts;
        QString box;
        bool broken_off;
    } cases[] = {
        {{"1"}, "2", {{"주제", "2"}}, "error: Error: Not enough titles entered.", false},
        {{"1", "2"}, "2", {{"주제", "1"}},
         "error: Error: Mismatch between number of question types and selected titles/passages.", false},
        {{"1", "9"}, "2", {{"주제", "2"}},
         "error: Error: 지문번호 '9'로 실전모의고사를 출제하려고 시도했으나 해당 지문이 '대기열'에 없습니다.", true},
        {{"1"}, "하나", {{"주제", "1"}}, "error: Error: An error occurred: ", false},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh start: requests and log lines of the previous one would spoil
        // the checks, and a workbook left over could already hold sheets.
        gen().clear();
        log->clear();
        QFile::remove(path);
        engine.reset();
        make_workbook({{"1", "P1"}, {"2", "P2"}});
        select_automatic(c.titles, c.total, c.counts);
        run_and_wait();
        // The last case gives only the beginning of its message, as the text of the exception
        // follows it, so the box is searched for as part of the joined record.
        EXPECT_TRUE(host->names().join("\n").contains(c.box)) << c.box.toStdString() << "\n"
                                                              << host->names().join("\n").toStdString();
        EXPECT_TRUE(requests().empty());
        // A refusal comes before anything is written: no numbered sheet is added and, as checked
        // above, no request is sent.
        EXPECT_FALSE(sheet_names().contains("실전모의고사 1회"));
        EXPECT_EQ(engine->completion_count, c.broken_off ? 0 : 1) << c.box.toStdString();
        EXPECT_EQ(errors().contains("실전모의고사 출제 실패"), c.broken_off);
        EXPECT_EQ(infos().last(), kRunDone);
    }

    // The manual composition names the missing number in its own words.
    gen().clear();
    // This uses the workbook of the last case, which holds passages 1 and 2, so 8 is the number
    // that cannot be found.
    run_manual({"1", "8"}, {"주제_Normal", "주제_Normal"});
    EXPECT_TRUE(host->names().contains("error: Error: 지문번호 '8'가 '대기열'에 없습니다."));
    EXPECT_TRUE(errors().contains("지문번호 '8'가 '대기열'에 없습니다."));
    EXPECT_EQ(infos().last(), kManualDone);
}

// The question editor's server actions against the development server over real HTTP: what each
// request carries, which boxes each answer fills, and every end that writes nothing.
#include "run_fixture.h"

#include "generation/editor_actions.h"
#include "generation/result_parsers.h"
#include "shared/app_paths.h"

#include <QFile>

namespace sorvik::test {
namespace {

using dev::ScriptedAnswer;
using generation::EditorActionRequest;

// Takes a pointer known only at run time, such as a field of a case table, which QStringLiteral
// cannot do.
QString U(const char* s) { return QString::fromUtf8(s); }

// What the teacher reads of each kind of failure: what happened and what to do.
const char* const kServerFailed500 =
    "서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 500). 잠시 후 다시 시도해 주시고, 계속되면 관리자에게 문의해 주세요.";
// Expected where the status is 200 but the body is not JSON.
const char* const kUnreadable =
    "서버가 읽을 수 없는 형식으로 답해 결과를 쓰지 못했습니다. 잠시 후 다시 시도해 주시고, 계속되면 관리자에게 이 내용을 알려 주세요.";
const char* const kNoConnection =
    "서버에 연결할 수 없거나 연결이 도중에 끊겼습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.";
const char* const kTimedOut = "서버가 정해진 시간 안에 답하지 않았습니다. 서버가 바쁠 수 있으니 잠시 후 다시 시도해 주세요.";

// The editor's boxes as plain data; records every change and the thread that made it.
class FakeBoxes : public generation::EditorBoxes {
public:
    // A test sets "open" to false to play a window that was closed while its action was still
    // running.
    bool window_open() const override { return open; }
    // Counts each call, even one that writes the same text again. An unchanged count therefore
    // proves that nothing was written, which comparing the texts could not.
    void set_box_text(int box, const QString& text) override {
        check_thread();
        boxes[box] = text;
        ++writes;
    }
    void set_busy_look() override { look = "busy"; }
    void set_restored_look(bool themed) override { look = themed ? "themed" : "plain"; }
    void apply_row_load_rule() override { ++row_load_rules; }
    void set_explanation_red(bool r) override { red = r; }
    void focus_question_box() override { focused = true; }
    void clear_type_change_flag() override { type_flag_cleared = true; }
    void show_error(const QString& title, const QString& text) override {
        check_thread();
        errors << title + U(": ") + text;
    }
    // Called from the two methods that change text or show a message. The flag is not cleared
    // again, so one call from a wrong thread is still visible at the end of the test.
    void check_thread() {
        if (std::this_thread::get_id() != ui_thread) off_thread = true;
    }

    // Taken when the object is made, which SetUp() does on the test's own thread; the actions'
    // changes are expected to arrive on that thread.
    std::thread::id ui_thread = std::this_thread::get_id();
    bool open = true;
    // In the order used by request(): passage number, passage, question, answer, explanation,
    // memo. Box 2 is thus the question and box 5 the memo.
    std::array<QString, 6> boxes;
    QString look;
    int writes = 0;
    int row_load_rules = 0;
    QStringList errors;  // "title: text" of each box over the editor
    bool red = false, focused = false, type_flag_cleared = false, off_thread = false;
};

// Drives EditorActions the way the editor does: request() builds the state at the click,
// processing_flag is set, an action is started and wait() lets it end. The tests then compare the
// boxes, the log and the requests that reached the development server.
class EditorActionsTest : public DevServerTest {
protected:
    void SetUp() override {
        // The base comes first, as it provides the temporary home and the running server for what
        // is set up below.
        DevServerTest::SetUp();
        ASSERT_TRUE(ensure_app_data_dirs());
        // Built from the inside out: the host is given the grid, and the actions are given the
        // host, the session and the option record.
        grid = std::make_unique<workbook::WorkbookGrid>(grid_host);
        host = std::make_unique<RecordingRunHost>(*grid);
        actions = std::make_unique<generation::EditorActions>(*host, session, options);
        actions->sample_path = app_data_file(QStringLiteral("last_copy_question.txt"));
        // A fixed seed makes random choices the same on each run.
        actions->seed_random(7);
        boxes = std::make_shared<FakeBoxes>();
    }
    void TearDown() override {
        // The reverse of the order in SetUp(): whoever was given a reference goes before the
        // object it refers to. The server is stopped after that, in the base.
        actions.reset();
        host.reset();
        grid.reset();
        DevServerTest::TearDown();
    }

    // Builds the request and puts the same six texts into the fake boxes, so both show the state
    // at the click. Look, counters and error list are left alone; a test that starts several
    // actions clears what it wants to compare exactly.
    EditorActionRequest request(const char* sheet_type, const char* passage, const char* display = nullptr) {
        EditorActionRequest r;
        r.sheet_type = U(sheet_type);
        // The displayed name differs from the type on a mock sheet, where the sheet is called
        // "실전모의고사 2회" but the question still has a type of its own.
        r.type_display = U(display ? display : sheet_type);
        r.passage_id = U("7");
        r.boxes = {U("7"), U(passage), U("old q"), U("old a"), U("old e"), U("old memo")};
        // Only the request's copy is trimmed. The box keeps its spaces, and a later put-back has
        // to restore them.
        r.passage = r.boxes[1].trimmed();
        r.question = U("old q");
        r.answer = U("old a");
        r.explanation = U("old e");
        boxes->boxes = r.boxes;
        return r;
    }
    // Marks the flag as the editor's launcher does, then waits for the action's end.
    bool wait() {
        // Both conditions matter: running() reaching 0 shows that the work has ended, and the
        // cleared flag shows that the editor is free again. Events are pumped meanwhile because
        // the results are delivered on this thread.
        return pump_until([this] { return actions->running() == 0 && !runtime().processing_flag; }, 20000);
    }
    void reissue(const EditorActionRequest& r) {
        // Set here as the editor would before it starts an action; without it the later check that
        // the flag was cleared would prove nothing.
        runtime().processing_flag = true;
        actions->process_excel_재출제(r, boxes);
        ASSERT_TRUE(wait());
    }
    // Compares whole messages, while logged_part() below accepts a piece, for lines whose
    // remainder varies.
    bool logged(const QString& text) const { return log->messages().contains(text); }
    bool logged_part(const QString& part) const {
        for (const QString& m : log->messages())
            if (m.contains(part)) return true;
        return false;
    }
    // The click-time texts back, nothing marked unsaved.
    void expect_put_back(const EditorActionRequest& r) {
        for (int i = 0; i < 6; ++i) EXPECT_EQ(boxes->boxes[i], r.boxes[i]) << i;
        // Either restored look will do, since re-issue and re-explanation end in different ones.
        EXPECT_NE(boxes->look, U("busy"));
        // The counter adds up over the test, so after several actions it may be more than one.
        EXPECT_GE(boxes->row_load_rules, 1);
        // The caller must have this flag cleared before the action. A success earlier in the same
        // test leaves it set, which is why some tests reset it by hand.
        EXPECT_FALSE(runtime().unsaved_changes_edit);
        EXPECT_FALSE(runtime().processing_flag);
    }

    RecordingGridHost grid_host;
    std::unique_ptr<workbook::WorkbookGrid> grid;
    std::unique_ptr<RecordingRunHost> host;
    generation::HttpSession session;
    generation::OptionRecord options;
    std::unique_ptr<generation::EditorActions> actions;
    std::shared_ptr<FakeBoxes> boxes;
};

TEST_F(EditorActionsTest, ReissueOnAMockSheetSendsTheMenusTypeAndFillsThreeBoxes) {
    // The third argument is the sheet's displayed name. The request must carry 빈칸추론_Hard and not
    // that name.
    reissue(request("빈칸추론_Hard", "A passage about trees.", "실전모의고사 2회"));
    const auto reqs = gen().requests(dev::kProcessPassage);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].field("sheet_type"), "빈칸추론_Hard");
    EXPECT_EQ(reqs[0].field("title"), "7");
    // Follows the same road as the answer itself: line breaks are collapsed first and the parser
    // for the type runs on the outcome. The expected texts thus follow the server's fixed answer
    // if it changes.
    const generation::ParsedCells expected =
        generation::result가공_빈칸추론(generation::collapse_double_line_breaks(QString::fromStdString(gen().result_for("빈칸추론_Hard"))));
    EXPECT_EQ(boxes->boxes[2], *expected.c);
    EXPECT_EQ(boxes->boxes[3], *expected.d);
    EXPECT_EQ(boxes->boxes[4], *expected.e);
    // A re-issue replaces question, answer and explanation but leaves the memo as it was.
    EXPECT_EQ(boxes->boxes[5], U("old memo"));
    EXPECT_EQ(boxes->look, U("plain"));
    EXPECT_TRUE(runtime().unsaved_changes_edit);
    EXPECT_TRUE(boxes->type_flag_cleared);
    EXPECT_TRUE(boxes->focused);
    // The request runs apart from this thread, so this checks that its result was brought back
    // before a box was touched.
    EXPECT_FALSE(boxes->off_thread);
    EXPECT_TRUE(logged(U("재출제 작업 완료.")));
    EXPECT_TRUE(logged(U("●빈칸추론_Hard - 7 출제중")));
    EXPECT_TRUE(logged(U("\n★★★출제 중엔 메인화면에서 내용을 수정하거나 엑셀 파일을 열지 마세요★★★\n")));
    EXPECT_TRUE(host->names().contains("stop_progress"));
    EXPECT_TRUE(host->names().contains("stop_disabled"));
}

TEST_F(EditorActionsTest, ReissueRuleTable) {
    std::mt19937 rng(1);
    MemoryLogHandler sink;
    struct Case {
        const char* sheet_type;
        bool mock;
        bool written;
    };
    // 내용일치 on a mock sheet uses the mock parser, which drops "❮ T / F ❯" from the question.
    const QString match = QString::fromStdString(gen().result_for("내용일치_Normal"));
    // The two flags after the type say whether the answer is premade and whether the sheet is a
    // mock exam. These two calls differ in the second flag alone, so a difference in the question
    // comes from the choice of parser.
    const auto mock = generation::reissue_cells(match, U("내용일치_Normal"), false, true, U("p"), U("7"), rng, app_logger());
    const auto plain = generation::reissue_cells(match, U("내용일치_Normal"), false, false, U("p"), U("7"), rng, app_logger());
    ASSERT_TRUE(mock && plain);
    EXPECT_EQ(*mock->c, *generation::result가공_내용일치_실모(match).c);
    EXPECT_EQ(*plain->c, *generation::result가공_내용일치(match).c);
    // One-box types, the user's own sheet (nothing), a premade answer section by section.
    EXPECT_EQ(generation::reissue_cells(U("text"), U("어휘2단계_Hard"), false, false, {}, U("7"), rng, app_logger())->value_count(), 1);
    EXPECT_EQ(generation::reissue_cells(U("text"), U("요약문_Normal"), false, false, {}, U("7"), rng, app_logger())->c, U("text"));
    // A type without a rule gives no cells at all, which is different from cells that are empty.
    EXPECT_FALSE(generation::reissue_cells(U("text"), U("내 유형"), false, false, {}, U("7"), rng, app_logger()));
    // Sections start at the "ColumnCdata:" and "ColumnDdata:" lines. The text before the first one
    // and the rest of the marker line ("x") are dropped, and what remains is trimmed, so " Q "
    // becomes "Q". With no section for the explanation, e holds an empty text and not nullopt.
    const auto premade = generation::reissue_cells(U("intro\nColumnCdata: x\n Q \nColumnDdata:\n ② \n"), U("빈칸추론_Normal"),
                                                   true, false, {}, U("7"), rng, app_logger());
    EXPECT_EQ(premade->c, U("Q"));
    EXPECT_EQ(premade->d, U("②"));
    EXPECT_EQ(premade->e, QString());
}

TEST_F(EditorActionsTest, SummaryReissueSendsTheSummaryAndKeepsOnlyThePassageLines) {
    reissue(request("요약_Normal", "Line one.\nLine two.\nSummary with [[word]] and [[other]]."));
    const auto reqs = gen().requests(dev::kProcessPassage);
    ASSERT_EQ(reqs.size(), 1u);
    // The server gets the passage and its summary together. The summary line with the [[...]]
    // words is then taken out of the passage box, which keeps the first two lines.
    EXPECT_EQ(reqs[0].field("passage"), "Line one.\nLine two.\nSummary with [[word]] and [[other]].");
    EXPECT_EQ(boxes->boxes[1], U("Line one.\nLine two."));
}

TEST_F(EditorActionsTest, RefusalIsNotRepeatedThreeErrorsAreLogged) {
    gen().script(ScriptedAnswer::refusal());
    reissue(request("주제_Normal", "P"));
    EXPECT_EQ(gen().requests(dev::kProcessPassage).size(), 1u);

    // Empties the list of requests so that the next count starts at zero.
    gen().clear();
    // An "Error" text is a valid answer for the client, so these three requests come from the
    // action asking again and not from the client's retries.
    for (int i = 0; i < 3; ++i) gen().script(ScriptedAnswer::error_text());
    reissue(request("주제_Normal", "P"));
    EXPECT_EQ(gen().requests(dev::kProcessPassage).size(), 3u);
    EXPECT_TRUE(logged_part(U("7: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. 해당 유형/해당 지문번호의")));
    // After the third try the text "Error" is written into the question box. The boxes are not put
    // back, unlike when the requests themselves fail.
    EXPECT_EQ(boxes->boxes[2], U("Error"));
}

TEST_F(EditorActionsTest, WordQuizIsMadeWithoutTheServer) {
    // Reads the server's stored word table from the source tree, so the quiz is made from a table
    // in the real format.
    QFile f(QString::fromUtf8(SORVIK_SOURCE_DIR) + U("/devserver/fixtures/results/동반의어_Normal.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray table = f.readAll();
    reissue(request("동반의어문제1_Normal", table.constData()));
    EXPECT_TRUE(gen().requests().empty());
    EXPECT_FALSE(boxes->boxes[2].isEmpty());
    // A progress text would pass the check for a non-empty box, so it is ruled out by name.
    EXPECT_NE(boxes->boxes[2], U("재출제 중..."));
    EXPECT_FALSE(boxes->boxes[3].isEmpty());
    EXPECT_TRUE(runtime().unsaved_changes_edit);

    // A table without usable words: the error box, nothing written.
    runtime().unsaved_changes_edit = false;
    const EditorActionRequest r = request("동반의어문제2_Normal", "no table here");
    reissue(r);
    // The list was not emptied after the first quiz, so a single entry also shows that the
    // successful one reported nothing.
    EXPECT_EQ(boxes->errors, QStringList{U("Error: 출제 실패: 동반의어문제2_Normal - 7")});
    expect_put_back(r);
}

TEST_F(EditorActionsTest, NumberedSameFormSheetSendsItsNameWithTheSample) {
    QFile sample(actions->sample_path);
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("SAMPLE QUESTION");
    // Closed before the action starts, so that the buffered text is in the file when it is read.
    sample.close();
    reissue(request("동형문제 2회", "My passage."));
    const auto reqs = gen().requests(dev::kProcessPassage);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].field("sheet_type"), "동형문제 2회");
    // The sample comes first, then a heading line, then the teacher's passage. The sheet's number
    // stays in the type that is sent, while the answer is cut by the parser for plain 동형문제.
    EXPECT_EQ(reqs[0].field("passage"), "SAMPLE QUESTION\n\n#Your Passage\nMy passage.");
    const auto expected = generation::result가공_동형문제(
        generation::collapse_double_line_breaks(QString::fromStdString(gen().result_for("동형문제"))));
    // Asserted before the optional below is dereferenced.
    ASSERT_FALSE(expected.cannot_cut());
    EXPECT_EQ(boxes->boxes[2], *expected.c);
}

// Three requests that all fail: the client gives up; the boxes come back as they were, and the
// box over the editor says how many tries were made and why the last one failed.
TEST_F(EditorActionsTest, ReissueWhoseRequestsAllFailSaysHowManyAndTheLastReason) {
    struct Case {
        const char* name;
        std::vector<ScriptedAnswer> answers;
        const char* last_reason;  // the start of the reason of the third request
    };
    // The answers differ within a case, so taking the reason from the first or second request
    // would be noticed. The last case stops at "Unexpected error: " because the words after it
    // come from the network library.
    const Case cases[] = {
        {"three 500s", {ScriptedAnswer::status_code(500, "first"), ScriptedAnswer::status_code(500, "second"),
                        ScriptedAnswer::status_code(500, "third")},
         "서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 500). 잠시 후 다시 시도해 주시고, 계속되면 관리자에게 문의해 "
         "주세요.\n(Error code: 500.\nServer error message: third)"},
        {"503, a broken answer, 429", {ScriptedAnswer::status_code(503, "busy"), ScriptedAnswer::close_connection(),
                                       ScriptedAnswer::status_code(429, "slow down")},
         "서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 429). 잠시 후 다시 시도해 주시고, 계속되면 관리자에게 문의해 "
         "주세요.\n(Error code: 429.\nServer error message: slow down)"},
        {"two 503s, then no answer in time", {ScriptedAnswer::status_code(503, "busy"),
                                              ScriptedAnswer::status_code(503, "busy"), ScriptedAnswer::stall()},
         "서버가 정해진 시간 안에 답하지 않았습니다. 서버가 바쁠 수 있으니 잠시 후 다시 시도해 주세요.\n(Unexpected error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gen().clear();
        boxes->errors.clear();
        for (const ScriptedAnswer& a : c.answers) gen().script(a);
        const EditorActionRequest r = request("빈칸추론_Normal", "P");
        reissue(r);
        // The client has used its three attempts, and the action does not start a new round after
        // them.
        EXPECT_EQ(gen().requests(dev::kProcessPassage).size(), 3u);
        expect_put_back(r);
        // The closing line is logged even though nothing was written, so it marks the end of the
        // action and not its success.
        EXPECT_TRUE(logged(U("재출제 작업 완료.")));
        ASSERT_EQ(boxes->errors.size(), 1);
        EXPECT_TRUE(boxes->errors[0].startsWith(U("Error: ") + generation::REISSUE_FAILED +
                                                U("\n\n시도 횟수: 3회\n마지막 오류: ") + U(c.last_reason)))
            << boxes->errors[0].toStdString();
        // The log's own "1 of 3" counter must not reach the message, which states the number of
        // tries in its own words.
        EXPECT_FALSE(boxes->errors[0].contains(U("1 of 3"))) << boxes->errors[0].toStdString();
    }
}

TEST_F(EditorActionsTest, ReissueThatWritesNothingPutsTheBoxesBack) {
    // An answer refused outright: one request, its reason.
    gen().script(ScriptedAnswer::status_code(403));
    const EditorActionRequest r = request("빈칸추론_Normal", "P");
    reissue(r);
    EXPECT_EQ(gen().requests(dev::kProcessPassage).size(), 1u);
    expect_put_back(r);
    // The whole text can be compared here, since a 403 without a body leaves nothing of the
    // library's wording in it. The count is 1, as a refusal is not retried.
    EXPECT_EQ(boxes->errors, QStringList{U("Error: ") + generation::REISSUE_FAILED +
                                         U("\n\n시도 횟수: 1회\n마지막 오류: 서버가 요청을 거부했습니다(오류 코드 403). 로그아웃한 뒤 "
                                           "다시 로그인해 보시고, 계속되면 관리자에게 문의해 주세요.\n(Error code: 403.)")});

    // A sheet no rule names: "Failed to process", nothing written.
    boxes->errors.clear();
    const EditorActionRequest own = request("내 유형", "P");
    reissue(own);
    EXPECT_TRUE(logged(U("Failed to process 7")));
    expect_put_back(own);
    EXPECT_EQ(boxes->errors, QStringList{U("Error: ") + generation::REISSUE_FAILED + U("\n\nFailed to process 7")});

    // An empty passage: no request at all, nothing to report.
    boxes->errors.clear();
    gen().clear();
    // Three spaces trim to an empty passage, so no request goes out. The box must still show the
    // three spaces afterwards, and expect_put_back() compares them.
    const EditorActionRequest empty = request("빈칸추론_Normal", "   ");
    reissue(empty);
    EXPECT_TRUE(gen().requests().empty());
    expect_put_back(empty);
    EXPECT_TRUE(boxes->errors.isEmpty());

    // A text the parser cannot cut: the error line, the boxes back.
    gen().script(ScriptedAnswer::result("no answer marker at all"));
    const EditorActionRequest bad = request("동형문제", "P");
    // This type sends a sample along with the passage, so the file has to exist before the action
    // starts.
    QFile sample(actions->sample_path);
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("S");
    sample.close();
    reissue(bad);
    EXPECT_TRUE(logged_part(U("관리자에게 에러 내용과 엑셀파일을 보내주세요)")));
    expect_put_back(bad);
    ASSERT_EQ(boxes->errors.size(), 1);
    EXPECT_TRUE(boxes->errors[0].startsWith(U("Error: ") + generation::REISSUE_FAILED + U("\n\nError: ")));
}

TEST_F(EditorActionsTest, Reexplanation) {
    // The counterpart of reissue() for this action. A failed ASSERT_TRUE leaves only the lambda,
    // so the test itself would go on.
    auto reexplain = [this](const EditorActionRequest& r) {
        runtime().processing_flag = true;
        actions->process_excel_재해설(r, boxes);
        ASSERT_TRUE(wait());
    };
    // 주제: box 4 only.
    reexplain(request("주제_Normal", "P"));
    const QString topic = QString::fromStdString(gen().review_result_for(dev::kProcess재해설, "주제_Normal"));
    // If the rules gave no explanation, the "-" would make the comparison fail instead of
    // dereferencing an empty optional.
    EXPECT_EQ(boxes->boxes[4], generation::reexplain_writes(topic, U("주제_Normal"), U("P")).boxes.explanation.value_or(U("-")));
    EXPECT_EQ(boxes->boxes[2], U("old q"));
    // The re-issue test ends with "plain"; this action restores the themed look.
    EXPECT_EQ(boxes->look, U("themed"));
    EXPECT_TRUE(runtime().unsaved_changes_edit);
    EXPECT_TRUE(logged(U("해설 재시도 작업 완료.")));
    EXPECT_TRUE(logged(U("●주제_Normal - 7 해설 재시도 중...")));

    // 빈칸추론: the option-analysis marker dropped, runs of line breaks collapsed, a line
    // break before "[해석]" and "[어휘]".
    reexplain(request("빈칸추론_Normal", "P"));
    EXPECT_FALSE(boxes->boxes[4].contains(U("1. Option Analysis:")));
    EXPECT_FALSE(boxes->boxes[4].contains(U("\n\n\n")));
    EXPECT_TRUE(boxes->boxes[4].contains(U("\n[해석]")));
    EXPECT_TRUE(boxes->boxes[4].contains(U("\n[어휘]")));
    // Looked at before the ★정답오류★ answer below, so that the change to red can be put down to that
    // marker.
    EXPECT_FALSE(boxes->red);

    // 어휘종합: three boxes through its parser.
    reexplain(request("어휘종합_Normal", "P"));
    const QString answer = QString::fromStdString(gen().review_result_for(dev::kProcess재해설, "어휘종합_Normal"));
    const auto w = generation::reexplain_writes(answer, U("어휘종합_Normal"), U("P"));
    // Both optionals are dereferenced below, so a missing part must end the test here.
    ASSERT_TRUE(w.boxes.question && w.boxes.answer);
    EXPECT_EQ(boxes->boxes[2], *w.boxes.question);
    EXPECT_EQ(boxes->boxes[3], *w.boxes.answer);

    // "★정답오류★" turns the explanation red.
    gen().script(dev::kProcess재해설, ScriptedAnswer::result("해설 ★정답오류★ 정답은 ③"));
    reexplain(request("제목_Normal", "P"));
    EXPECT_TRUE(boxes->red);

    // A stall: no answer within the time-out, the boxes back and an "Error" box, not box 4.
    runtime().unsaved_changes_edit = false;
    // The fixture's read time-out of 1000 ms ends this request. The review endpoints do not retry,
    // so the message counts one try where a re-issue would count three.
    gen().script(dev::kProcess재해설, ScriptedAnswer::stall());
    const EditorActionRequest r = request("추론_Normal", "P");
    reexplain(r);
    expect_put_back(r);
    ASSERT_EQ(boxes->errors.size(), 1);
    EXPECT_TRUE(boxes->errors[0].startsWith(U("Error: ") + generation::REEXPLAIN_FAILED + U("\n\n시도 횟수: 1회\n마지막 오류: ") +
                                            U(kTimedOut) + U("\n(Unexpected error: ")))
        << boxes->errors[0].toStdString();
    EXPECT_TRUE(logged(U("Failed to process 7")));
}

TEST_F(EditorActionsTest, ExtraChoicesWriteTheMemoOnly) {
    runtime().processing_flag = true;
    actions->process_excel_추가선지(request("빈칸추론_Normal", "P"), boxes);
    ASSERT_TRUE(wait());
    // The answer goes into the memo box as it came, without being cut by a parser.
    EXPECT_EQ(boxes->boxes[5].toStdString(), gen().review_result_for(dev::kProcess추가선지, "빈칸추론_Normal"));
    EXPECT_EQ(boxes->boxes[2], U("old q"));
    EXPECT_EQ(boxes->boxes[4], U("old e"));
    const auto reqs = gen().requests(dev::kProcess추가선지);
    ASSERT_EQ(reqs.size(), 1u);
    // The request carries the question as it stood at the click.
    EXPECT_EQ(reqs[0].field("question"), "old q");
    EXPECT_TRUE(logged(U("추가선지 제작 완료.")));
    EXPECT_TRUE(runtime().unsaved_changes_edit);
}

// Extra choices that bring nothing back: the memo as it was, and in the box how many requests
// were sent (each call one, asked again only after an "Error" answer) and the last one's reason.
TEST_F(EditorActionsTest, ExtraChoicesThatBringNothingBackSayWhy) {
    struct Case {
        const char* name;
        std::vector<ScriptedAnswer> answers;
        const char* reason_part;
    };
    // In the last case each "Error" answer leads to a new call and the 502 ends the series: 1 + 1
    // + 1 requests make "3회". A server error on the first call is not asked again, hence "1회".
    const Case cases[] = {
        {"a server error", {ScriptedAnswer::status_code(500, "boom")},
         "1회\n마지막 오류: 서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 500)."},
        {"no answer within the time-out", {ScriptedAnswer::stall()},
         "1회\n마지막 오류: 서버가 정해진 시간 안에 답하지 않았습니다."},
        {"two \"Error\" answers, then a server error",
         {ScriptedAnswer::error_text(), ScriptedAnswer::error_text(), ScriptedAnswer::status_code(502, "x")},
         "3회\n마지막 오류: 서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 502)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->errors.clear();
        for (const ScriptedAnswer& a : c.answers) gen().script(dev::kProcess추가선지, a);
        runtime().processing_flag = true;
        const EditorActionRequest r = request("빈칸추론_Normal", "P");
        actions->process_excel_추가선지(r, boxes);
        ASSERT_TRUE(wait());
        // None of the cases succeeds, so the unsaved flag stays clear throughout and needs no
        // reset between them.
        expect_put_back(r);
        ASSERT_EQ(boxes->errors.size(), 1);
        EXPECT_TRUE(boxes->errors[0].startsWith(U("Error: ") + generation::EXTRA_CHOICES_FAILED + U("\n\n시도 횟수: ") +
                                                U(c.reason_part)))
            << boxes->errors[0].toStdString();
        EXPECT_FALSE(boxes->off_thread);
    }
}

// Each of the three actions against a server whose every answer fails in one way: the box over
// the editor says how many requests were sent, then in Korean why the last one failed and what to
// do, then the system's own text in brackets - never the bare log line.
TEST_F(EditorActionsTest, EveryActionSaysInKoreanWhyItsLastRequestFailedAndWhatToDo) {
    // Started once to be given a real address and stopped again, so that connecting to it fails.
    dev::DevServer gone;  // an address where nothing listens any more
    ASSERT_NE(gone.start(), 0);
    const QString nowhere = QString::fromStdString(gone.base_url());
    gone.stop();
    const Settings reachable = settings();

    enum class Action { Reissue, Reexplain, ExtraChoices };
    struct Failure {
        const char* name;
        // A function, so that each scripted answer is built anew; an empty one also marks the case
        // in which no server is reachable.
        std::function<ScriptedAnswer()> answer;  // none: the server cannot be reached
        const char* words;
        const char* system_start;
    };
    const Failure failures[] = {
        {"an answer that is no JSON", [] { return ScriptedAnswer::raw(200, "<html>busy</html>", "text/html"); }, kUnreadable,
         "Unexpected error: JSON decoding error: "},
        {"the server failed", [] { return ScriptedAnswer::status_code(500, "boom"); }, kServerFailed500,
         "Error code: 500.\nServer error message: boom"},
        {"no connection", nullptr, kNoConnection, "Unexpected error: "},
        {"the time ran out", [] { return ScriptedAnswer::stall(); }, kTimedOut, "Unexpected error: "},
    };
    const struct {
        Action action;
        std::string path;
        // Used twice below: as the number of answers to script and as the count expected in the
        // message.
        int requests;  // the re-issue's client sends three for each of these failures
        QString failed;
    } actions_[] = {
        {Action::Reissue, dev::kProcessPassage, 3, generation::REISSUE_FAILED},
        {Action::Reexplain, dev::kProcess재해설, 1, generation::REEXPLAIN_FAILED},
        {Action::ExtraChoices, dev::kProcess추가선지, 1, generation::EXTRA_CHOICES_FAILED},
    };
    // Three actions times four failures give twelve runs on the same fixture, so requests,
    // messages and address are set anew for each.
    for (const auto& a : actions_) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(a.path + ", " + f.name);
            gen().clear();
            boxes->errors.clear();
            // Starts from the saved copy each time, so the unreachable address of one run cannot
            // leak into the next.
            Settings s = reachable;
            if (!f.answer) s.base_url = nowhere;
            set_settings(s);
            // Exactly as many failures as requests are expected. One request more would get the
            // server's ordinary answer, the boxes would be filled and the checks below would fail.
            if (f.answer)
                for (int i = 0; i < a.requests; ++i) gen().script(a.path, f.answer());
            const EditorActionRequest r = request("빈칸추론_Normal", "P");
            runtime().processing_flag = true;
            if (a.action == Action::Reissue) actions->process_excel_재출제(r, boxes);
            if (a.action == Action::Reexplain) actions->process_excel_재해설(r, boxes);
            if (a.action == Action::ExtraChoices) actions->process_excel_추가선지(r, boxes);
            ASSERT_TRUE(wait());
            // Put back only after the action has ended, so that none of its requests can see the
            // other address.
            set_settings(reachable);
            expect_put_back(r);
            ASSERT_EQ(boxes->errors.size(), 1);
            const QString said = boxes->errors[0];
            // For the re-issue the %1 becomes 3, for the other two actions 1. Only the start is
            // compared, because the system's text may go on in the library's words.
            EXPECT_TRUE(said.startsWith(U("Error: ") + a.failed + U("\n\n시도 횟수: %1회\n마지막 오류: ").arg(a.requests) +
                                        U(f.words) + U("\n(") + U(f.system_start)))
                << said.toStdString();
            // With the opening bracket checked above, this shows that the system's text stays
            // enclosed whatever its length.
            EXPECT_TRUE(said.endsWith(U(")"))) << said.toStdString();
        }
    }
}

// The teacher ends an action whose server never answers: at once the boxes are as at the
// click (the summary lines of a 요약 re-issue included), processing_flag is clear and STOP is
// off; the request is dropped, nothing of it reaches the boxes, and the next action runs as usual.
TEST_F(EditorActionsTest, CancelEndsAStuckActionAtOnce) {
    // Longer than the waits below allow, so the stalled request cannot end by its own time-out and
    // the cancel must be what ends it.
    timeouts().generation_read_ms = 600000;
    // With no action under way there is nothing to end, and cancel() says so with false.
    EXPECT_FALSE(actions->cancel());
    struct Case {
        const char* name;
        std::string path;
        const char* sheet_type;
        std::function<void(const EditorActionRequest&)> start;
    };
    const Case cases[] = {
        {"re-issue", dev::kProcessPassage, "요약_Normal",
         [this](const EditorActionRequest& r) { actions->process_excel_재출제(r, boxes); }},
        {"re-explanation", dev::kProcess재해설, "주제_Normal",
         [this](const EditorActionRequest& r) { actions->process_excel_재해설(r, boxes); }},
        {"extra choices", dev::kProcess추가선지, "주제_Normal",
         [this](const EditorActionRequest& r) { actions->process_excel_추가선지(r, boxes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gen().clear();
        log->clear();
        gen().script(c.path, ScriptedAnswer::stall());
        // The last line matters for the 요약 re-issue, which takes it out of the passage box; the
        // put-back has to bring it back.
        const EditorActionRequest r = request(c.sheet_type, "Line one.\nSummary with [[word]] and [[other]].");
        runtime().processing_flag = true;
        c.start(r);
        ASSERT_TRUE(actions->busy());
        // Waits until the server has the request, so the cancel meets one that is really under way
        // and not one still to be sent.
        ASSERT_TRUE(pump_until([&] { return gen().requests(c.path).size() == 1; }, 20000));

        EXPECT_TRUE(actions->cancel());
        // busy() is false at once, while running() may still count the request that is being
        // dropped. The editor is therefore free before the background work has ended.
        EXPECT_FALSE(actions->busy());
        // Checked without pumping events first, so the boxes must have been put back inside
        // cancel() itself.
        expect_put_back(r);
        EXPECT_FALSE(host->stop_enabled);
        EXPECT_TRUE(logged(U("작업 중단중...")));
        // Taken after the put-back. The dropped request is then given time to end, and the same
        // count shows that nothing late reached the boxes.
        const int writes = boxes->writes;
        EXPECT_TRUE(pump_until([this] { return actions->running() == 0; }, 20000));
        EXPECT_EQ(boxes->writes, writes);
        EXPECT_EQ(gen().requests(c.path).size(), 1u);  // no second attempt
        EXPECT_FALSE(logged(U("Failed to process 7")));
        EXPECT_TRUE(boxes->errors.isEmpty());
        // The action has already been given up, so a second cancel finds nothing.
        EXPECT_FALSE(actions->cancel());

        // The next action is answered as usual.
        runtime().processing_flag = true;
        // The stall is used up, so this request gets the ordinary answer. It shows that a cancel
        // does not carry over to the next action.
        c.start(request(c.sheet_type, "P"));
        ASSERT_TRUE(wait());
        EXPECT_TRUE(runtime().unsaved_changes_edit);
        // Cleared for the next case, whose expect_put_back() would otherwise see the flag of this
        // success.
        runtime().unsaved_changes_edit = false;
    }
}

TEST_F(EditorActionsTest, WindowClosedMeanwhileWritesNothing) {
    gen().script(ScriptedAnswer::stall());
    runtime().processing_flag = true;
    actions->process_excel_재출제(request("주제_Normal", "P"), boxes);
    // Closed only after the action has started. The count is taken now because the start may
    // already have written to the boxes.
    boxes->open = false;
    const int writes = boxes->writes;
    // The stall ends at the time-out and the client's retry gets an ordinary answer, so a usable
    // result does arrive and must be discarded because the window is closed.
    ASSERT_TRUE(wait());
    EXPECT_EQ(boxes->writes, writes);
    EXPECT_FALSE(runtime().unsaved_changes_edit);
    EXPECT_FALSE(runtime().processing_flag);
}

TEST_F(EditorActionsTest, ShutdownEndsARequestUnderWayAtOnce) {
    // Well above the 3000 ms allowed for the shutdown, so merely waiting for the time-out would
    // fail the test.
    timeouts().generation_read_ms = 20000;
    gen().script(dev::kProcess추가선지, ScriptedAnswer::stall());
    runtime().processing_flag = true;
    actions->process_excel_추가선지(request("주제_Normal", "P"), boxes);
    // The shutdown is to meet a request the server has already received, not one that was never
    // sent.
    ASSERT_TRUE(pump_until([this] { return !gen().requests(dev::kProcess추가선지).empty(); }, 30000));
    QElapsedTimer t;
    t.start();
    actions->shutdown();
    EXPECT_LT(t.elapsed(), 3000);
    // Read straight after shutdown() with no events pumped in between, so shutdown() must itself
    // wait for the work to end.
    EXPECT_EQ(actions->running(), 0);
}

}  // namespace
}  // namespace sorvik::test

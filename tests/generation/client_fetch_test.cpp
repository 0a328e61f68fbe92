// The application-server client against the development server over real HTTP: the request
// as sent, the retry and back-off rules, refusals, 403, time-outs, the option record and the
// review endpoints; and against a raw server of our own, the connection of every request.
#include "client_fixture.h"

#include "generation/server_client.h"
#include "shared/app_paths.h"
#include "support/scripted_http_server.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <thread>

using namespace sorvik;
using namespace sorvik::generation;
using dev::ScriptedAnswer;
using namespace std::chrono_literals;

namespace {

// Gives the client fixed answers for the user name and the model, and counts calls of
// stop_progress_and_disable_stop(). Tests read the count to tell an ended call (one more) from one
// that recovered on a retry (unchanged).
class FakeHost : public ClientHost {
public:
    QString username() const override { return QStringLiteral("teacher"); }
    QString selected_ai() const override { return ai; }
    void stop_progress_and_disable_stop() override { ++give_ups; }

    QString ai = QStringLiteral("gpt-4o");
    std::atomic<int> give_ups{0};
};

// Runs a real ServerClient against the development server that the base fixture starts. Googletest
// builds a new object for each test, so session, option record and cancel state start fresh, but
// within one test they carry over from one fetch() to the next, and several tests depend on that.
class ClientTest : public test::DevServerTest {
protected:
    void TearDown() override {
        // Drop the kept-alive connection first, so the server need not wait it out.
        session.reset_session();
        // The base goes last because it stops the server and puts back the global time-outs and
        // settings that the client has been using.
        test::DevServerTest::TearDown();
    }
    // Varies only the sheet type. The model passed here equals the starting value of host.ai, so a
    // test must change host.ai to tell the argument from the host's choice.
    FetchOutcome fetch(const QString& sheet_type = QStringLiteral("주제_Normal")) {
        return client.fetch_result(sheet_type, QStringLiteral("12"), QStringLiteral("A passage."),
                                   QStringLiteral(""), QStringLiteral("gpt-4o"));
    }
    // The folder is made first because opening a file for writing does not create missing folders.
    // ASSERT_TRUE returns from this helper alone: a failed open marks the test as failed, yet the
    // caller goes on.
    void write_options(const QByteArray& json) {
        QDir().mkpath(app_data_dir());
        QFile f(app_data_file(QStringLiteral("make_questions_options.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    HttpSession session;
    OptionRecord options;
    FakeHost host;
    // Built from the three members above, so it has to stay declared after them: members are
    // constructed in order of declaration and destroyed in reverse.
    ServerClient client{session, options, host};
};

// Measures from arrival to arrival at the server. The time taken to answer the first request is
// included, so a gap can exceed the client's pause, and upper bounds need slack.
std::chrono::milliseconds gap(const dev::RecordedRequest& a, const dev::RecordedRequest& b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b.received - a.received);
}

}  // namespace

TEST_F(ClientTest, SendsTheEightFieldsInOrderWithBearerToken) {
    gen().script(ScriptedAnswer::result("Q\nAnswer: ②\nExplanation: E", /*premade=*/true));
    // Kept as a starting value, so that the check counts the resets of this one call and does not
    // depend on how many came before.
    const int resets_before = session.resets();
    const FetchOutcome out = client.fetch_result(QStringLiteral("빈칸추론_Hard"), QStringLiteral("7"),
                                                 QStringLiteral("지문 text"), QStringLiteral("my prompt"),
                                                 QStringLiteral("o4-mini"));
    ASSERT_TRUE(out.result);
    EXPECT_EQ(*out.result, QStringLiteral("Q\nAnswer: ②\nExplanation: E"));
    EXPECT_TRUE(out.premade);
    EXPECT_EQ(session.resets(), resets_before + 1);  // renewed after the answer was read

    const auto reqs = gen().requests(dev::kProcessPassage);
    ASSERT_EQ(reqs.size(), 1u);
    const auto& r = reqs[0];
    // A vector comparison, so the order of the fields counts as well as their names.
    EXPECT_EQ(r.field_names, (std::vector<std::string>{"username", "sheet_type", "title", "passage",
                                                       "custom_prompt", "ai", "option", "os"}));
    EXPECT_EQ(r.field("username"), "teacher");
    EXPECT_EQ(r.field("sheet_type"), "빈칸추론_Hard");
    EXPECT_EQ(r.field("title"), "7");
    EXPECT_EQ(r.field("passage"), "지문 text");
    EXPECT_EQ(r.field("custom_prompt"), "my prompt");
    EXPECT_EQ(r.field("ai"), "o4-mini");
    EXPECT_EQ(r.field("os"), current_os_name().toStdString());
    EXPECT_EQ(r.header("Authorization"), "Bearer " + server.accounts().token);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // No option file: the 빈칸추론 fallbacks, the mode as the text "1".
    EXPECT_EQ(r.body["option"].dump(),
              R"({"normal_min_val":"1","normal_max_val":"4","hard_min_val":"5","hard_max_val":"10","mode":"1"})");
}

TEST_F(ClientTest, ThreeServiceUnavailableAnswersRetryWithDoublingPausesThenGiveUp) {
    // Longer than the fixture's 100 ms so that the two pauses are easy to tell apart: 250 ms after
    // the first 503, 500 ms after the second.
    timeouts().retry_backoff_ms = 250;
    for (int i = 0; i < 3; ++i) gen().script(ScriptedAnswer::status_code(503, "overloaded"));
    const FetchOutcome out = fetch();
    EXPECT_FALSE(out.result);
    EXPECT_FALSE(out.premade);
    // One give-up for the whole call, not one for each failed attempt.
    EXPECT_EQ(host.give_ups, 1);

    const auto reqs = gen().requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The lower bounds sit 10 ms under the pauses of 250 and 500 ms to allow for timer rounding.
    // The upper bound of 480 ms still shows that the first pause was not the doubled one.
    EXPECT_GE(gap(reqs[0], reqs[1]), 240ms);
    EXPECT_LT(gap(reqs[0], reqs[1]), 480ms);
    EXPECT_GE(gap(reqs[1], reqs[2]), 490ms);
    EXPECT_LT(gap(reqs[1], reqs[2]), 900ms);

    const QString again = QStringLiteral("다시 시도중입니다. '완료!'가 뜨면 재시도 성공입니다.");
    // Two lines for each 503, which makes six. The "again" line follows the third failure as well,
    // although no fourth request is sent.
    EXPECT_EQ(errors(), (QStringList{
                            "Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 1 of 3\nServer error message: overloaded",
                            again,
                            "Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 2 of 3\nServer error message: overloaded",
                            again,
                            "Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 3 of 3\nServer error message: overloaded",
                            again,
                        }));
}

TEST_F(ClientTest, ServerErrorsAndBrokenConnectionsShareTheThreeAttempts) {
    // Three different failures, each using up one attempt of the same counter. That is why the
    // 429, the first of its kind, is already logged as "3 of 3".
    gen().script(ScriptedAnswer::status_code(500));  // empty body: "Unknown error"
    gen().script(ScriptedAnswer::close_connection());
    gen().script(ScriptedAnswer::status_code(429, "slow down"));
    const FetchOutcome out = fetch();
    EXPECT_FALSE(out.result);
    EXPECT_EQ(gen().requests().size(), 3u);
    EXPECT_EQ(host.give_ups, 1);
    const QStringList e = errors();
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0], "Error code: 500. 재시도 1 of 3\nServer error message: Unknown error");
    EXPECT_TRUE(e[2].startsWith("Unexpected error: ")) << e[2].toStdString();
    EXPECT_EQ(e[3], "재시도중...");
    EXPECT_EQ(e[4], "Error code: 429. 재시도 3 of 3\nServer error message: slow down");
}

TEST_F(ClientTest, AStalledServerTimesOutAndCountsAsAConnectionFailure) {
    // The stalled request ends at the fixture's read time-out of 1000 ms. After a pause of 100 ms
    // the second request is answered, so the call needs little more than a second, well under the
    // limit of 4 s.
    gen().script(ScriptedAnswer::stall());
    gen().script(ScriptedAnswer::result("late but fine"));
    const auto t0 = std::chrono::steady_clock::now();
    const FetchOutcome out = fetch();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4s);
    ASSERT_TRUE(out.result);
    EXPECT_EQ(*out.result, "late but fine");
    const QStringList e = errors();
    ASSERT_EQ(e.size(), 2);
    EXPECT_TRUE(e[0].startsWith("Unexpected error: ")) << e[0].toStdString();
    EXPECT_EQ(e[1], "재시도중...");
    // The retry succeeded, so the host is not told to stop, even though two error lines were
    // logged.
    EXPECT_EQ(host.give_ups, 0);
}

TEST_F(ClientTest, ForbiddenStopsAtOnce) {
    gen().script(ScriptedAnswer::status_code(403));
    EXPECT_FALSE(fetch().result);
    EXPECT_EQ(gen().requests().size(), 1u);
    EXPECT_EQ(errors(), QStringList{"서버에 연결할 수 없습니다. 관리자에게 문의하세요."});
    EXPECT_EQ(host.give_ups, 1);

    // A wrong bearer token is refused the same way by the server.
    runtime().user_token = QStringLiteral("stale-token");
    // The scripted 403 is used up, so this refusal comes from the server's own check of the token.
    EXPECT_FALSE(fetch().result);
    // The counter runs on through the test: one for each of the two refused calls.
    EXPECT_EQ(host.give_ups, 2);
}

TEST_F(ClientTest, RefusalComesBackAsTheResultAfterOneRequest) {
    gen().script(ScriptedAnswer::refusal("Error - Claude 정책위반"));
    const FetchOutcome out = fetch();
    // A refusal counts as a result: the server's text goes to the caller, who has to recognise it.
    // The log gets a message for the user that does not quote that text.
    ASSERT_TRUE(out.result);
    EXPECT_EQ(*out.result, "Error - Claude 정책위반");
    EXPECT_FALSE(out.premade);
    EXPECT_EQ(gen().requests().size(), 1u);
    EXPECT_EQ(errors(), QStringList{"지문에 openAI 정책을 위반하는 내용이 있어 출제가 거부되었습니다. "
                                    "자세한 사항은 관리자에게 문의해주세요."});
}

// Five answers that end the call after one request without a give-up. A 404 whose text begins
// "Failed to comply" becomes the result "Error" with nothing logged, while another 404 gives no
// result and one line. "Tries" follows "retries" in the body (2 in the third case) and is 1
// without it. A 200 that lacks "result" leaves no result and no error line.
TEST_F(ClientTest, OtherStatusesAndOddAnswers) {
    struct Case {
        ScriptedAnswer answer;
        std::optional<QString> result;
        QStringList errors;
    } cases[] = {
        {ScriptedAnswer::status_code(404, "Failed to comply with condition X"), QStringLiteral("Error"), {}},
        {ScriptedAnswer::status_code(404, "no such route"), std::nullopt, {"Error: no such route\nTries: 1"}},
        {ScriptedAnswer::raw(422, R"({"error":"bad","retries":2})"), std::nullopt, {"Error: bad\nTries: 2"}},
        {ScriptedAnswer::status_code(418), std::nullopt, {"Error: An unknown error occurred.\nTries: 1"}},
        {ScriptedAnswer::raw(200, R"({"premadedata_flag":true})"), std::nullopt, {}},
    };
    for (auto& c : cases) {
        // Requests and log are emptied for each case, so that the checks below can compare the
        // whole list and an exact count of one.
        gen().clear();
        log->clear();
        gen().script(c.answer);
        const FetchOutcome out = fetch();
        EXPECT_EQ(out.result, c.result) << c.answer.text;
        EXPECT_EQ(errors(), c.errors) << c.answer.text;
        EXPECT_EQ(gen().requests().size(), 1u) << c.answer.text;
    }
    EXPECT_EQ(host.give_ups, 0);
}

TEST_F(ClientTest, ARetryCarriesTheModelChosenMeanwhile) {
    // One scripted failure is enough: once the script is used up, the server gives its ordinary
    // answer, which makes the second request succeed.
    gen().script(ScriptedAnswer::status_code(502, "bad gateway"));
    host.ai = QStringLiteral("claude-sonnet-4-20250514");
    ASSERT_TRUE(fetch().result);
    const auto reqs = gen().requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The first request takes the model from the argument of fetch_result(); the retry asks the
    // host again and so picks up the value set above.
    EXPECT_EQ(reqs[0].field("ai"), "gpt-4o");
    EXPECT_EQ(reqs[1].field("ai"), "claude-sonnet-4-20250514");
}

TEST_F(ClientTest, OptionRecordFollowsTheSheetType) {
    // Keys are the sheet type's name followed by the field name, and each type is given only some
    // of them so that file values and fallbacks mix. The 99 under "추론" must not turn up for 추론불가
    // or 빈칸추론, whose names contain that word.
    write_options(R"({
        "빈칸추론normal_min_val": "2", "빈칸추론normal_max_val": "6", "빈칸추론mode": 2,
        "추론불가normal_min_val": "11", "추론불가hard_max_val": "30", "추론불가mode": 2,
        "추론normal_min_val": "99",
        "내용일치normal_min_val": "12", "내용일치mode": 1,
        "요지mode": 2 })");
    // Before any of the five types: an empty list.
    fetch(QStringLiteral("순서_Normal"));
    fetch(QStringLiteral("추론불가_Hard"));
    fetch(QStringLiteral("순서_Normal"));  // keeps the record last loaded
    // The part in brackets and the ending do not matter: this sheet reads the "내용일치" keys. In the
    // same way "요지_Normal_실모" below reads those of "요지".
    fetch(QStringLiteral("내용일치(한)_Normal"));
    fetch(QStringLiteral("요지_Normal_실모"));
    fetch(QStringLiteral("빈칸추론_Normal"));
    const auto reqs = gen().requests();
    ASSERT_EQ(reqs.size(), 6u);
    auto opt = [&](int i) { return reqs[i].body["option"].dump(); };
    EXPECT_EQ(opt(0), "[]");
    // Traced for 추론불가: 11 and 30 and the mode 2 come from the file, while 15 and 17 are the
    // fallbacks for the two limits it leaves out.
    EXPECT_EQ(opt(1),
              R"({"normal_min_val":"11","normal_max_val":"15","hard_min_val":"17","hard_max_val":"30","mode":2})");
    EXPECT_EQ(opt(2), opt(1));
    EXPECT_EQ(opt(3),
              R"({"normal_min_val":"12","normal_max_val":"15","hard_min_val":"15","hard_max_val":"20","mode":1})");
    EXPECT_EQ(opt(4),
              R"({"normal_min_val":"10","normal_max_val":"15","hard_min_val":"17","hard_max_val":"22","mode":2})");
    EXPECT_EQ(opt(5),
              R"({"normal_min_val":"2","normal_max_val":"6","hard_min_val":"5","hard_max_val":"10","mode":2})");

    // An unreadable file gives every fallback.
    write_options("{ not json");
    // The old file had 99 as the lower limit of 추론. Getting "10" shows that nothing of it is
    // remembered, and the mode is back to the text "1".
    fetch(QStringLiteral("추론_Normal"));
    EXPECT_EQ(gen().requests().back().body["option"].dump(),
              R"({"normal_min_val":"10","normal_max_val":"15","hard_min_val":"17","hard_max_val":"22","mode":"1"})");
}

TEST_F(ClientTest, CancelEndsAPauseAndTheRequestsAtOnce) {
    // Far longer than the 2 s allowed below, so the call can pass only if the cancel interrupts
    // the pause. The 503 comes at once, and the cancel after 300 ms falls inside the pause.
    timeouts().retry_backoff_ms = 5000;
    gen().script(ScriptedAnswer::status_code(503));
    // fetch() blocks the test's thread, so the cancel has to come from another one.
    std::thread canceller([this] {
        std::this_thread::sleep_for(300ms);
        client.cancel_all();
    });
    const auto t0 = std::chrono::steady_clock::now();
    // EXPECT and not ASSERT: an early return here would destroy a thread that has not been joined,
    // and that terminates the program.
    EXPECT_FALSE(fetch().result);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    canceller.join();
    EXPECT_EQ(gen().requests().size(), 1u);
    EXPECT_FALSE(fetch().result);  // still cancelled: nothing is sent
    EXPECT_EQ(gen().requests().size(), 1u);
    // The cancelled state lasts until it is cleared here. Without this call the next fetch would
    // also end without a request.
    client.clear_cancel();
    EXPECT_TRUE(fetch().result);
}

TEST_F(ClientTest, ReviewCallsUseTheirOwnConnectionAndNoRetry) {
    const int resets = session.resets();
    const auto re = client.fetch_result_재해설(QStringLiteral("내용일치_Normal"), QStringLiteral("3"),
                                            QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("A"),
                                            QStringLiteral("E"));
    ASSERT_TRUE(re);
    EXPECT_EQ(re->toStdString(), gen().review_result_for(dev::kProcess재해설, "내용일치_Normal"));
    const auto extra = client.fetch_result_추가선지(QStringLiteral("주제_Normal"), QStringLiteral("3"),
                                                QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("A"),
                                                QStringLiteral("E"));
    ASSERT_TRUE(extra);
    EXPECT_EQ(session.resets(), resets);  // the shared session is not involved

    const auto r = gen().requests(dev::kProcess재해설);
    ASSERT_EQ(r.size(), 1u);
    // Unlike the list for making a question, this one has the question, answer and explanation,
    // and no custom_prompt, ai or os.
    EXPECT_EQ(r[0].field_names, (std::vector<std::string>{"username", "sheet_type", "title", "passage", "question",
                                                          "answer", "explanation", "option"}));
    EXPECT_EQ(r[0].field("question"), "Q");
    EXPECT_EQ(r[0].header("Authorization"), "Bearer " + server.accounts().token);
    EXPECT_EQ(r[0].body["option"]["normal_min_val"], "10");

    gen().script(dev::kProcess추가선지, ScriptedAnswer::status_code(500, "x"));
    EXPECT_FALSE(client.fetch_result_추가선지(QStringLiteral("주제_Normal"), "3", "P", "Q", "A", "E"));
    // One request from the successful call above and one from this failure, so the 500 was not
    // tried again.
    EXPECT_EQ(gen().requests(dev::kProcess추가선지).size(), 2u);
    EXPECT_EQ(errors(), QStringList{"오류(code: 500)\n"});

    // A failed request also ends the busy state.
    runtime().processing_flag = true;
    gen().script(dev::kProcess재해설, ScriptedAnswer::close_connection());
    EXPECT_FALSE(client.fetch_result_재해설(QStringLiteral("주제_Normal"), "3", "P", "Q", "A", "E"));
    EXPECT_FALSE(runtime().processing_flag);
    // Two review calls have failed by now, but the host was told to stop once.
    EXPECT_EQ(host.give_ups, 1);
    EXPECT_TRUE(errors().back().startsWith("Unexpected error: "));
}

// ---------------------------------------------------------------------------------------
// Against a server of our own on raw sockets, which can read a request on a kept-alive
// connection and close it without one byte of answer: every request of a call is the
// client's own, on a connection opened for it, with its pause and its log lines.

namespace {

using Step = test::ScriptedHttpServer::Step;

class ClientOwnServerTest : public ClientTest {
protected:
    // The client pointed at a scripted server instead of the development server.
    std::unique_ptr<test::ScriptedHttpServer> serve(std::vector<Step> script) {
        // The development server of the base fixture keeps running, but base_url no longer leads
        // to it. The base TearDown() puts the saved settings back, so the change needs no undoing
        // here.
        auto own = std::make_unique<test::ScriptedHttpServer>(std::move(script));
        Settings s = settings();
        s.base_url = QString::fromStdString(own->base_url());
        set_settings(s);
        return own;
    }
    // The error lines, a failed request's own description left out (it is libcurl's).
    QStringList error_lines() const {
        // Swapping the library's wording for a fixed text lets a test compare the complete list of
        // lines, including their order and number.
        QStringList out;
        for (const QString& e : errors())
            out << (e.startsWith(QStringLiteral("Unexpected error: ")) ? QStringLiteral("Unexpected error: …") : e);
        return out;
    }
};

const std::string kHtmlPage = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";

Step result_answer(const std::string& text) {
    return Step::answer(200, nlohmann::json{{"result", text}, {"premadedata_flag", false}}.dump());
}

}  // namespace

TEST_F(ClientOwnServerTest, EveryRetryIsTheClientsOwnOnAConnectionOfItsOwn) {
    timeouts().retry_backoff_ms = 150;
    const QString busy_1 =
        QStringLiteral("Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 1 of 3\nServer error message: busy");
    const QString busy_3 =
        QStringLiteral("Error code: 503. Claude 서버에 문제가 있습니다. 재시도: 3 of 3\nServer error message: busy");
    const QString again = QStringLiteral("다시 시도중입니다. '완료!'가 뜨면 재시도 성공입니다.");
    const QString failed = QStringLiteral("Unexpected error: …");
    const QString retrying = QStringLiteral("재시도중...");
    const Step busy = Step::answer(503, R"({"error":"busy"})");
    // Sent with status 200, so the status alone looks like success. The client has to notice that
    // the body is not JSON and count the request as failed.
    const Step html = Step::answer(200, kHtmlPage, "text/html");
    // "requests" is the number expected to arrive, which may be smaller than the script: the last
    // case has four steps and expects three.
    struct Case {
        const char* name;
        std::vector<Step> script;
        std::optional<QString> result;
        std::size_t requests;
        QStringList errors;
    } cases[] = {
        {"503, close, 200", {busy, Step::silent_close(), result_answer("made")}, QStringLiteral("made"), 3,
         {busy_1, again, failed, retrying}},
        {"HTML 200, then 200", {html, result_answer("made")}, QStringLiteral("made"), 2, {failed, retrying}},
        {"HTML 200, close, 200", {html, Step::silent_close(), result_answer("made")}, QStringLiteral("made"), 3,
         {failed, retrying, failed, retrying}},
        // Three requests at most: the answer a fourth would have had is never asked for.
        {"503, close, 503, 200", {busy, Step::silent_close(), busy, result_answer("too late")}, std::nullopt, 3,
         {busy_1, again, failed, retrying, busy_3, again}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log, counter and server are renewed for each case, since host and log belong to the test
        // and would otherwise carry over.
        log->clear();
        host.give_ups = 0;
        const auto own = serve(c.script);
        const FetchOutcome out = fetch();
        // Drops whatever connection the session may still hold, so that the wait for the server to
        // see its connections closed can end.
        session.reset_session();
        ASSERT_TRUE(own->wait_all_closed(5s));
        const std::string record = own->record();
        std::string key = std::string("connections_") + c.name;
        // Makes the case name usable as an attribute name in the XML report: "503, close, 200"
        // becomes "connections_503__close__200". The cast is needed because isalnum() is undefined
        // for a negative char.
        for (char& ch : key)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        RecordProperty(key, record);
        RecordProperty(key + "_log", errors().join(QLatin1Char('\n')).toStdString());

        EXPECT_EQ(out.result, c.result) << record;
        EXPECT_EQ(out.requests, static_cast<int>(c.requests));
        EXPECT_EQ(host.give_ups, c.result ? 0 : 1);
        const auto requests = own->requests();
        ASSERT_EQ(requests.size(), c.requests) << record;
        // One connection per request, and no connection without its request.
        EXPECT_EQ(own->connections().size(), c.requests) << record;
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(requests[i].connection, static_cast<int>(i) + 1) << record;
        // The pauses: 1 and 2 times the first, from one request's arrival to the next one's.
        for (std::size_t i = 1; i < requests.size(); ++i)
            EXPECT_GE(requests[i].received - requests[i - 1].received, 150ms * (1 << (i - 1))) << record;
        EXPECT_EQ(error_lines(), c.errors) << record;
    }
}

TEST_F(ClientOwnServerTest, NoCallLeavesItsConnectionToTheNext) {
    // One call after the other, each ending another way: a 403, another status, a refusal, an
    // answer without a result, a give-up after three 503s, a result.
    const Step busy = Step::answer(503, R"({"error":"busy"})");
    // Eight answers for six calls: one each for the first four, three for the call that gives up,
    // one for the last.
    const auto own = serve({Step::answer(403, ""), Step::answer(404, R"({"error":"no such route"})"),
                            Step::answer(888, R"({"error":"Error - openAI 정책위반"})"),
                            Step::answer(200, R"({"premadedata_flag":true})"), busy, busy, busy,
                            result_answer("made")});
    const int resets_before = session.resets();
    EXPECT_FALSE(fetch().result);
    EXPECT_FALSE(fetch().result);
    EXPECT_EQ(fetch().result, QStringLiteral("Error - openAI 정책위반"));
    EXPECT_FALSE(fetch().result);
    EXPECT_FALSE(fetch().result);
    EXPECT_EQ(fetch().result, QStringLiteral("made"));
    // The 403 and the three 503s each end in a give-up; the 404, the refusal and the answer
    // without a result do not.
    EXPECT_EQ(host.give_ups, 2);
    ASSERT_TRUE(own->wait_all_closed(5s));  // the last one too: nothing is kept after an answer

    const std::string record = own->record();
    const auto requests = own->requests();
    ASSERT_EQ(requests.size(), 8u) << record;
    EXPECT_EQ(own->connections().size(), 8u) << record;
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].connection, static_cast<int>(i) + 1) << record;
    // The session is renewed once for each request and not once for each call, hence 8 and not 6.
    EXPECT_EQ(session.resets(), resets_before + 8);
}

TEST_F(ClientOwnServerTest, TheCountAndTheLastReasonComeBackWithNoResult) {
    const auto own = serve({Step::answer(500, R"({"error":"first"})"), Step::silent_close(),
                            Step::answer(502, R"({"error":"third"})")});
    const FetchOutcome out = fetch();
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.requests, 3);
    // The reason kept is that of the third request. Neither the 500 nor the closed connection
    // before it leaves a trace in kind, status or text.
    EXPECT_EQ(out.failure.kind, FailureKind::ServerStatus);
    EXPECT_EQ(out.failure.status, 502);
    // The same facts as the log line but without its "재시도 3 of 3", because the number of requests
    // is returned separately.
    EXPECT_EQ(out.failure.system_text, QStringLiteral("Error code: 502.\nServer error message: third"));

    log->clear();
    const auto other = serve({Step::answer(403, "")});
    const FetchOutcome forbidden = fetch();
    EXPECT_EQ(forbidden.requests, 1);
    // A kind of its own, although a 403 is also a status from the server: it ends the call after
    // one request.
    EXPECT_EQ(forbidden.failure.kind, FailureKind::Refused);
    EXPECT_EQ(forbidden.failure.status, 403);
    EXPECT_TRUE(errors().contains(QStringLiteral("서버에 연결할 수 없습니다. 관리자에게 문의하세요.")));
}

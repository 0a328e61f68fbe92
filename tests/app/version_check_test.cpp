// The version rule over a table of answers, and the "/check_version" exchange over real HTTP;
// with it the login exchanges against answers nested far deeper than any the services send.
#include "app/login_client.h"
#include "app/version_check.h"
#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "shared/timeouts.h"
#include "support/deep_json.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace sorvik;
using app::VersionDecision;
using json = nlohmann::json;

namespace {

// One row of the rule table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores; the body must be valid JSON, because the test parses
// it without catching errors.
struct RuleCase {
    const char* name;
    const char* body;
    VersionDecision expected;
};

// The program's version is "2.4.2" in every row.
const RuleCase kRuleCases[] = {
    {"listed_although_min_is_higher",
     R"({"latest_version":"3.1","min_allowed_version":"3.0","warning_version":"3.0","allowed_temp_versions":["2.4.2"]})",
     VersionDecision::MayRun},
    {"listed_with_every_other_field_missing", R"({"allowed_temp_versions":["2.4.1","2.4.2"]})", VersionDecision::MayRun},
    {"listed_with_fields_that_are_no_versions",
     R"({"latest_version":"new","min_allowed_version":"x","allowed_temp_versions":["2.4.2"]})", VersionDecision::MayRun},
    {"listed_only_in_another_spelling",
     R"({"latest_version":"3.1","min_allowed_version":"3.0","warning_version":"3.0","allowed_temp_versions":["v2.4.2","2.4.2 ","2.4.2.0"]})",
     VersionDecision::Outdated},
    {"list_that_is_not_a_list_counts_as_empty",
     R"({"latest_version":"2.5","min_allowed_version":"2.4.0","warning_version":"2.3","allowed_temp_versions":"2.4.2"})",
     VersionDecision::MayRun},
    {"above_warning", R"({"latest_version":"2.4.2","min_allowed_version":"2.4.0","warning_version":"2.3.0"})",
     VersionDecision::MayRun},
    {"at_min_and_warning", R"({"latest_version":"2.5","min_allowed_version":"2.4.2","warning_version":"2.4.2"})",
     VersionDecision::Warned},
    {"below_warning_short_form", R"({"latest_version":"2.5","min_allowed_version":"2","warning_version":"2.5"})",
     VersionDecision::Warned},
    {"missing_part_counts_as_zero", R"({"latest_version":"2.5","min_allowed_version":"2.4","warning_version":"2.4.2.0"})",
     VersionDecision::Warned},
    {"ten_is_later_than_nine_in_warning",
     R"({"latest_version":"2.10","min_allowed_version":"2.0","warning_version":"2.10"})", VersionDecision::Warned},
    {"ten_is_later_than_nine_in_min", R"({"latest_version":"2.10","min_allowed_version":"2.10","warning_version":"2.9"})",
     VersionDecision::Outdated},
    {"below_min_in_last_part", R"({"latest_version":"2.4.3","min_allowed_version":"2.4.3","warning_version":"2.4.3"})",
     VersionDecision::Outdated},
    {"leading_zeros_carry_no_value",
     R"({"latest_version":"2.4.2","min_allowed_version":"2.04.02","warning_version":"2.3"})", VersionDecision::MayRun},
    {"huge_part_does_not_overflow",
     R"({"latest_version":"2.5","min_allowed_version":"2.99999999999999999999999","warning_version":"1"})",
     VersionDecision::Outdated},
    {"latest_missing", R"({"min_allowed_version":"2.0","warning_version":"2.0"})", VersionDecision::Outdated},
    {"min_missing", R"({"latest_version":"2.4.2","warning_version":"2.0"})", VersionDecision::Outdated},
    {"latest_null", R"({"latest_version":null,"min_allowed_version":"2.0","warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"warning_missing", R"({"latest_version":"2.4.2","min_allowed_version":"2.0"})", VersionDecision::Outdated},
    {"warning_empty", R"({"latest_version":"2.4.2","min_allowed_version":"2.0","warning_version":""})",
     VersionDecision::Outdated},
    {"latest_not_a_version", R"({"latest_version":"latest","min_allowed_version":"2.0","warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"min_with_a_letter", R"({"latest_version":"2.5","min_allowed_version":"2.x","warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"min_with_an_empty_part", R"({"latest_version":"2.5","min_allowed_version":"2..4","warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"min_with_a_v", R"({"latest_version":"2.5","min_allowed_version":"v2.0","warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"min_as_a_number", R"({"latest_version":"2.5","min_allowed_version":2.0,"warning_version":"2.0"})",
     VersionDecision::Outdated},
    {"body_not_an_object", R"(["2.4.2"])", VersionDecision::Outdated},
};

class VersionRule : public ::testing::TestWithParam<RuleCase> {};

// Takes each row through the same two steps: the JSON is first read into an answer, then the
// answer is weighed against "2.4.2". A listed version wins over all else. Otherwise a missing or
// unreadable latest, minimum or warning version means Outdated, as does a minimum above the
// program's. A warning version at or above the program's gives Warned: with minimum and warning
// both "2.4.2", the minimum is met and the warning applies.
TEST_P(VersionRule, DecidesAsTheTableSays) {
    const RuleCase& c = GetParam();
    const auto answer = app::read_version_answer(json::parse(c.body));
    EXPECT_EQ(app::decide_version(answer, QStringLiteral("2.4.2")), c.expected) << c.body;
}

// Names each test after its row, so a failure shows the case and not just an index.
INSTANTIATE_TEST_SUITE_P(Answers, VersionRule, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumbers, CompareAsNumbersPartByPart) {
    // Gives the sign of the comparison as compare_versions reports it. The 99 only keeps the
    // lambda from reading an empty optional; the expectation above it has by then already failed
    // the test, even where 99 would satisfy a greater-than check.
    auto cmp = [](const char* a, const char* b) {
        auto x = app::parse_version(QString::fromLatin1(a));
        auto y = app::parse_version(QString::fromLatin1(b));
        EXPECT_TRUE(x && y) << a << " " << b;
        return x && y ? app::compare_versions(*x, *y) : 99;
    };
    // Parts are compared as numbers: 10 is greater than 9, while a comparison of the texts would
    // put "2.10" before "2.9".
    EXPECT_GT(cmp("2.10", "2.9"), 0);
    EXPECT_LT(cmp("2.9.9", "2.10"), 0);
    EXPECT_EQ(cmp("2.4", "2.4.0.0"), 0);
    EXPECT_GT(cmp("1.0.0.1", "1"), 0);
    EXPECT_EQ(cmp("007", "7"), 0);
    // A version is made of ASCII digits with single dots between non-empty parts. Signs, spaces
    // and suffixes are refused, and so are the full-width digits of the last entry, which a
    // general digit test for Unicode would let through. That entry is why the text is read as
    // UTF-8 here and not as Latin-1.
    for (const char* bad : {"", ".", "2.", ".2", "2.4-beta", " 2.4", "+2", "２.４"})
        EXPECT_FALSE(app::parse_version(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(app::current_version(), "2.4.2");
}

// A field of the wrong type does not spoil the rest of the answer: the number 7 as a notice reads
// as an empty text, and the 3 is dropped from the list while "2.4.2" stays. A version that is
// absent stays unset, which the rule can tell from one that was sent.
TEST(VersionAnswerFields, TextsOfAnAnswer) {
    const auto a = app::read_version_answer(json::parse(
        R"({"latest_version":"2.5","warning_message":"곧 업데이트하세요","notice_message":7,"allowed_temp_versions":["2.4.2",3]})"));
    EXPECT_EQ(a.latest_version, QStringLiteral("2.5"));
    EXPECT_FALSE(a.min_allowed_version);
    EXPECT_EQ(a.warning_message, QStringLiteral("곧 업데이트하세요"));
    EXPECT_EQ(a.notice_message, QString());  // not a text
    EXPECT_EQ(a.allowed_temp_versions, QStringList{"2.4.2"});
}

// Runs the real client calls against a development server started afresh for each test. The
// time-outs are shared by the whole process, so they are shortened here and put back in TearDown.
class VersionExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the two changes below, or TearDown would put the shortened values back
        // and later tests would run with them.
        saved = timeouts();
        timeouts().connect_ms = 1000;
        timeouts().read_ms = 1000;
        ASSERT_NE(server.start(), 0);
        base = QString::fromStdString(server.base_url());
    }
    void TearDown() override {
        server.stop();
        timeouts() = saved;
    }
    Timeouts saved;
    dev::DevServer server;
    QString base;
};

// Plays each of the server's prepared cases through the whole path of request, parsing and
// decision. The notice must arrive whatever the decision is, also when the version fields are
// missing.
TEST_F(VersionExchange, AnswersOfTheServerCases) {
    using dev::VersionCase;
    const std::pair<VersionCase, VersionDecision> cases[] = {
        {VersionCase::Allowed, VersionDecision::MayRun},   {VersionCase::MayRun, VersionDecision::MayRun},
        {VersionCase::Warned, VersionDecision::Warned},    {VersionCase::Outdated, VersionDecision::Outdated},
        {VersionCase::MissingFields, VersionDecision::Outdated},
    };
    for (const auto& [c, expected] : cases) {
        server.accounts().set_version_case(c, "공지 https://example.org/a");
        // The trailing slash is deliberate: the other tests pass the base without one, and both
        // forms must reach the same endpoint.
        const auto check = app::check_version(base + "/", QStringLiteral("2.4.2"));
        ASSERT_TRUE(check.reached) << check.failure.toStdString();
        EXPECT_EQ(check.decision, expected) << static_cast<int>(c);
        EXPECT_EQ(check.answer.notice_message, QStringLiteral("공지 https://example.org/a"));
    }
    const auto requests = server.accounts().requests(dev::kCheckVersion);
    // One request for each of the five cases, so an Outdated or incomplete answer does not make
    // the client ask again.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Authorization"), "");
}

TEST_F(VersionExchange, NonOkStatusesAndStallsFail) {
    // 201 is in the list because a success status other than 200 must not count as reached either,
    // although its body is readable JSON.
    for (int status : {201, 404, 500, 503}) {
        server.accounts().set_version_reply(dev::AccountReply::raw(status, R"({"latest_version":"2.4.2"})"));
        EXPECT_FALSE(app::check_version(base, QStringLiteral("2.4.2")).reached) << status;
    }
    server.accounts().set_version_reply(dev::AccountReply::stall());
    QElapsedTimer t;
    t.start();
    const auto check = app::check_version(base, QStringLiteral("2.4.2"));
    EXPECT_FALSE(check.reached);
    // The read time-out is 1000 ms here; the bound of 4000 leaves room for a slow machine and
    // still catches a call that goes on waiting.
    EXPECT_LT(t.elapsed(), 4000) << "the read time-out did not fire";
}

// Reached and decided are separate things: a 200 with an unreadable body did reach the server, so
// it yields a decision, and that decision is Outdated. Only a failed exchange leaves reached
// false.
TEST_F(VersionExchange, OkAnswerThatIsNotJsonIsOutdated) {
    server.accounts().set_version_reply(dev::AccountReply::raw(200, "<html>maintenance</html>", "text/html"));
    const auto check = app::check_version(base, QStringLiteral("2.4.2"));
    ASSERT_TRUE(check.reached);
    EXPECT_EQ(check.decision, VersionDecision::Outdated);
}

// Each counts as an answer that is not JSON, as a damaged or hostile server could send it.
TEST_F(VersionExchange, AnswersNestedTooDeepCountAsNotJson) {
    // The replies set here stay in force from one step to the next, so the order matters: the
    // login has to succeed with the deep block message before the token answer is damaged too.
    auto& accounts = server.accounts();
    auto deep = [](const char* key) { return dev::AccountReply::raw(200, test::object_with_nested(key).toStdString()); };
    const QString user = QString::fromStdString(accounts.username);
    const QString password = QString::fromStdString(accounts.password);

    accounts.set_version_reply(deep("allowed_temp_versions"));
    const auto check = app::check_version(base, QStringLiteral("2.4.2"));
    ASSERT_TRUE(check.reached);
    EXPECT_EQ(check.decision, VersionDecision::Outdated);

    // The block message: none, so the login goes on as after any unreadable answer.
    accounts.set_block_reply(deep("block_messages"));
    EXPECT_EQ(app::get_block_message(base, user, QStringLiteral("t")), std::nullopt);
    EXPECT_EQ(app::run_login_exchange(base, base, user, password).kind, app::LoginOutcome::Kind::LoggedIn);
    // One request from the direct call and one from the login exchange, which proves that the
    // login did ask for the message and got past the unreadable answer, and did not merely skip
    // the step.
    EXPECT_EQ(accounts.count(dev::kBlockMessage), 2u);

    // The token answer: a failed request.
    accounts.set_token_reply(deep("token"));
    EXPECT_TRUE(app::login_to_wordpress(base, user, password).failed);
    // The same exchange that logged in above now ends as RequestFailed, so only the token answer
    // decides here.
    EXPECT_EQ(app::run_login_exchange(base, base, user, password).kind, app::LoginOutcome::Kind::RequestFailed);
}

// The address is taken while the server still runs, then the server is stopped, so the call goes
// to a port that was just given up. TearDown stops the server a second time, so stop() has to bear
// being called twice.
TEST_F(VersionExchange, NoServerFails) {
    const std::string dead = server.base_url();
    server.stop();
    EXPECT_FALSE(app::check_version(QString::fromStdString(dead), QStringLiteral("2.4.2")).reached);
}

}  // namespace

// The login exchanges against answers nested far deeper than any the services send: each counts
// as an answer that is not JSON, as a damaged or hostile server could send it.
#include "app/login_client.h"
#include "app/version_check.h"
#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "shared/timeouts.h"
#include "support/deep_json.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

class DeepAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        saved = timeouts();
        timeouts().connect_ms = 2000;
        timeouts().read_ms = 5000;
        ASSERT_NE(server.start(), 0);
        base = QString::fromStdString(server.base_url());
    }
    void TearDown() override {
        server.stop();
        timeouts() = saved;
    }
    dev::AccountReply deep(const char* key) {
        return dev::AccountReply::raw(200, test::object_with_nested(key).toStdString());
    }
    Timeouts saved;
    dev::DevServer server;
    QString base;
};

TEST_F(DeepAnswers, CountAsAnswersThatAreNotJson) {
    auto& accounts = server.accounts();
    const QString user = QString::fromStdString(accounts.username);
    const QString password = QString::fromStdString(accounts.password);

    // The block message: no message, so the login goes on as after any unreadable answer.
    accounts.set_block_reply(deep("block_messages"));
    EXPECT_EQ(app::get_block_message(base, user, QStringLiteral("t")), std::nullopt);
    const auto outcome = app::run_login_exchange(base, base, user, password);
    EXPECT_EQ(outcome.kind, app::LoginOutcome::Kind::LoggedIn);
    EXPECT_EQ(accounts.count(dev::kBlockMessage), 2u);

    // The token answer: a failed request.
    accounts.set_token_reply(deep("token"));
    EXPECT_TRUE(app::login_to_wordpress(base, user, password).failed);
    EXPECT_EQ(app::run_login_exchange(base, base, user, password).kind, app::LoginOutcome::Kind::RequestFailed);

    // The version answer: outdated, as an answer that is not JSON.
    accounts.set_version_reply(deep("allowed_temp_versions"));
    const auto check = app::check_version(base, QStringLiteral("2.4.2"));
    ASSERT_TRUE(check.reached);
    EXPECT_EQ(check.decision, app::VersionDecision::Outdated);
}

}  // namespace

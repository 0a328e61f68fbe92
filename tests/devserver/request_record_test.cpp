// The development server keeps only its newest requests, so that a server left running for a
// long time does not keep every passage it was ever sent.
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using sorvik::dev::DevServer;
using sorvik::dev::DevServerOptions;

TEST(RequestRecord, KeepsTheNewestRequestsAndCountsEveryOne) {
    DevServerOptions options;
    options.kept_requests = 3;
    DevServer server(options);
    ASSERT_GT(server.start(), 0);
    server.generation().set_check_token(false);
    httplib::Client client("127.0.0.1", server.port());
    for (int i = 1; i <= 5; ++i) {
        const std::string body = R"({"sheet_type":"어휘1단계_Normal","passage":"passage )" + std::to_string(i) + R"("})";
        const auto answer = client.Post(sorvik::dev::kProcessPassage, body, "application/json");
        ASSERT_TRUE(answer) << "request " << i;
        EXPECT_EQ(answer->status, 200) << "request " << i;
    }
    const auto kept = server.generation().requests();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].field("passage"), "passage 3");
    EXPECT_EQ(kept[2].field("passage"), "passage 5");
    EXPECT_EQ(server.generation().received(), 5u);
    EXPECT_EQ(server.generation().requests(sorvik::dev::kProcessPassage).size(), 3u);

    server.generation().clear();
    EXPECT_TRUE(server.generation().requests().empty());
    EXPECT_EQ(server.generation().received(), 0u);
}

}  // namespace

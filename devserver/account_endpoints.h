// The version check, the web site's token login, the login log and block messages.
#pragma once

#include <mutex>
#include <string>

namespace sorvik::dev {

class DevServer;

class AccountEndpoints {
public:
    explicit AccountEndpoints(DevServer& server);

    // The one account the web site knows.
    std::string username = "teacher";
    std::string password = "sorvik-dev";
    std::string token = "dev-token-0001";

    // The body "/check_version" answers with.
    std::string version_answer =
        R"({"latest_version":"2.4.2","min_allowed_version":"2.4.0","warning_version":"2.3.0",)"
        R"("allowed_temp_versions":[],"notice_message":""})";

    std::mutex mutex;  // guards the fields above while the server runs

private:
    DevServer& server_;
};

}  // namespace sorvik::dev

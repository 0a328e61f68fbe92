// The version check, the web site's token login, the login log and block messages.
//
// By default the server behaves like the real services for one account: "/check_version"
// lets this version run, the token endpoint gives `token` for `username` and `password` and
// 403 for anything else, "/log_login" says ok and "/block_message" answers no message. Tests
// set the answer of each endpoint per case (a version answer, a status, a stall, a raw body,
// a block message); a setting stays until it is changed or clear() is called. Every request is
// recorded with its headers and body.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::dev {

class DevServer;

inline const std::string kCheckVersion = "/check_version";
inline const std::string kTokenPath = "/wp-json/jwt-auth/v1/token";
inline const std::string kLogLogin = "/log_login";
inline const std::string kBlockMessage = "/block_message";

// How one endpoint answers.
struct AccountReply {
    enum class Kind { Normal, Status, Stall, Raw };
    Kind kind = Kind::Normal;
    int status = 200;
    std::string body;
    std::string content_type = "application/json";

    // The endpoint's own behaviour.
    static AccountReply normal();
    // This status with a small JSON error body.
    static AccountReply status_code(int status);
    // No answer until the server stops (DevServer::stall).
    static AccountReply stall();
    // Exactly this answer.
    static AccountReply raw(int status, std::string body, std::string content_type = "application/json");
};

// Version answers of the cases the client must tell apart (for the program's "2.4.2").
enum class VersionCase {
    Allowed,        // listed in "allowed_temp_versions" although "min_allowed_version" is 3.0
    MayRun,         // above "warning_version", at or above "min_allowed_version"
    Warned,         // at "warning_version"
    Outdated,       // below "min_allowed_version"
    MissingFields,  // no "latest_version" nor "min_allowed_version"
};

struct AccountRequest {
    std::string path;
    std::string method;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::map<std::string, std::string> form;  // form fields of a form body
    nlohmann::json json;                      // a JSON body (null when not JSON)
    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
};

class AccountEndpoints {
public:
    explicit AccountEndpoints(DevServer& server);

    // The one account the web site knows (read under `mutex` while the server runs).
    std::string username = "teacher";
    std::string password = "sorvik-dev";
    std::string token = "dev-token-0001";
    std::mutex mutex;

    // The fields "/check_version" answers with (200) while its reply is normal.
    static nlohmann::ordered_json version_fields_for(VersionCase c);
    void set_version_fields(nlohmann::ordered_json fields);
    void set_version_case(VersionCase c, const std::string& notice_message = "", const std::string& warning_message = "");
    nlohmann::ordered_json version_fields() const;

    void set_version_reply(AccountReply reply);
    void set_token_reply(AccountReply reply);
    void set_log_login_reply(AccountReply reply);
    void set_block_reply(AccountReply reply);
    // The "block_messages" text answered while the block reply is normal ("" = none).
    void set_block_message(std::string message);
    void set_account(std::string user, std::string pass, std::string new_token);

    std::vector<AccountRequest> requests() const;
    std::vector<AccountRequest> requests(const std::string& path) const;
    size_t count(const std::string& path) const { return requests(path).size(); }

    // Back to the default answers; forgets the recorded requests.
    void clear();

private:
    AccountReply reply_for(const std::string& path) const;
    void record(const AccountRequest& r);

    DevServer& server_;
    mutable std::mutex state_mutex_;
    nlohmann::ordered_json version_fields_;
    std::map<std::string, AccountReply> replies_;
    std::string block_message_;
    std::vector<AccountRequest> requests_;
};

}  // namespace sorvik::dev

/*
 * Answers the version check, the token login, the login log and the block message from state that
 * tests set beforehand. Each of the four handlers first goes through one shared step, which
 * records the request and looks up the reply set for that path; the handler's own answer follows
 * only when that reply is Normal. Two locks divide the state: `state_mutex_` covers replies,
 * version fields, block message and recorded requests, while the public `mutex` covers the
 * account's name, password and token.
 */
#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace sorvik::dev {

using json = nlohmann::ordered_json;

AccountReply AccountReply::normal() { return {}; }

// The body repeats the status as text: 500 gives {"error":"status 500"}, sent with the default
// JSON content type.
AccountReply AccountReply::status_code(int status) {
    AccountReply r;
    r.kind = Kind::Status;
    r.status = status;
    r.body = json{{"error", "status " + std::to_string(status)}}.dump();
    return r;
}

// Status and body keep their defaults here and are not sent: the handler sets 503 itself once the
// server's stall() returns.
AccountReply AccountReply::stall() {
    AccountReply r;
    r.kind = Kind::Stall;
    return r;
}

AccountReply AccountReply::raw(int status, std::string body, std::string content_type) {
    AccountReply r;
    r.kind = Kind::Raw;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

// The map orders its keys by exact case, so a plain find("content-type") would miss
// "Content-Type"; hence the scan with both sides lowered. Of several matching headers the first in
// map order is returned.
std::string AccountRequest::header(const std::string& name) const {
    auto lower = [](std::string s) {
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes; taking unsigned char avoids that.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string want = lower(name);
    for (const auto& [k, v] : headers)
        if (lower(k) == want) return v;
    return {};
}

json AccountEndpoints::version_fields_for(VersionCase c) {
    switch (c) {
    case VersionCase::Allowed:
        // 2.4.2 is below the minimum 3.0, so only its place in the temporary list lets it run.
        return json{{"latest_version", "3.1.0"}, {"min_allowed_version", "3.0"}, {"warning_version", "3.0"},
                    {"allowed_temp_versions", json::array({"2.4.1", "2.4.2"})}, {"warning_message", ""},
                    {"notice_message", ""}};
    case VersionCase::MayRun:
        return json{{"latest_version", "2.4.2"}, {"min_allowed_version", "2.4.0"}, {"warning_version", "2.3.0"},
                    {"allowed_temp_versions", json::array()}, {"warning_message", ""}, {"notice_message", ""}};
    case VersionCase::Warned:
        return json{{"latest_version", "2.5.0"}, {"min_allowed_version", "2.4.2"}, {"warning_version", "2.4.2"},
                    {"allowed_temp_versions", json::array()},
                    {"warning_message", "새 버전 2.5.0이 나왔습니다. 곧 업데이트해 주세요."}, {"notice_message", ""}};
    case VersionCase::Outdated:
        // Compared as text, "2.10.0" sorts before "2.4.2"; compared number by number it comes
        // after. The client has to do the latter to see a newer version here.
        return json{{"latest_version", "2.10.0"}, {"min_allowed_version", "2.9"}, {"warning_version", "2.9"},
                    {"allowed_temp_versions", json::array()}, {"warning_message", ""}, {"notice_message", ""}};
    case VersionCase::MissingFields:
        return json{{"warning_version", "2.3.0"}, {"notice_message", ""}};
    }
    return json::object();
}

AccountEndpoints::AccountEndpoints(DevServer& server) : server_(server) {
    // Fills the version fields with the MayRun answer before a route exists that could send them.
    clear();
    auto& http = server_.http();

    // Records the request and answers it by its reply; true when the endpoint's own
    // behaviour should answer.
    auto begin = [this](const std::string& path, const httplib::Request& req, httplib::Response& res) {
        // The handlers hold copies of this lambda, as it is a local of the constructor, but they
        // share `this`: the object must live as long as the server may call them.
        AccountRequest r;
        r.path = path;
        r.method = req.method;
        r.body = req.body;
        for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
        // httplib puts query parameters into `params` too, so the form map is filled only for a
        // form body. A repeated field keeps its last value.
        if (req.get_header_value("Content-Type").find("application/x-www-form-urlencoded") != std::string::npos)
            for (const auto& [k, v] : req.params) r.form[k] = v;
        // Parsing without exceptions yields a discarded value for a bad or empty body; it is
        // turned into null so that readers have one case to test.
        r.json = nlohmann::json::parse(req.body, nullptr, false);
        if (r.json.is_discarded()) r.json = nullptr;
        // Recorded before the reply is chosen, so stalled and refused requests appear in
        // requests() as well.
        record(r);
        const AccountReply reply = reply_for(path);
        switch (reply.kind) {
        case AccountReply::Kind::Normal:
            return true;
        case AccountReply::Kind::Stall:
            // No lock is held at this point, so other requests and the setters go on while this
            // one waits.
            server_.stall();
            res.status = 503;
            return false;
        case AccountReply::Kind::Status:
        case AccountReply::Kind::Raw:
            res.status = reply.status;
            res.set_content(reply.body, reply.content_type);
            return false;
        }
        return false;
    };

    http.Get(kCheckVersion, [this, begin](const httplib::Request& req, httplib::Response& res) {
        if (!begin(kCheckVersion, req, res)) return;
        res.set_content(version_fields().dump(), "application/json");
    });
    http.Post(kTokenPath, [this, begin](const httplib::Request& req, httplib::Response& res) {
        if (!begin(kTokenPath, req, res)) return;
        // Code that changes the account fields directly must hold this same lock; set_account()
        // takes it.
        std::lock_guard lock(mutex);
        if (req.get_param_value("username") == username && req.get_param_value("password") == password) {
            res.set_content(json{{"token", token}, {"user_display_name", username}}.dump(), "application/json");
        } else {
            res.status = 403;
            res.set_content(R"({"code":"[jwt_auth] incorrect_password","message":"wrong password"})",
                            "application/json");
        }
    });
    http.Post(kLogLogin, [begin](const httplib::Request& req, httplib::Response& res) {
        if (!begin(kLogLogin, req, res)) return;
        res.set_content(R"({"status":"ok"})", "application/json");
    });
    http.Post(kBlockMessage, [this, begin](const httplib::Request& req, httplib::Response& res) {
        if (!begin(kBlockMessage, req, res)) return;
        std::string message;
        {
            std::lock_guard lock(state_mutex_);
            message = block_message_;
        }
        res.set_content(json{{"block_messages", message}}.dump(), "application/json");
    });
}

void AccountEndpoints::set_version_fields(json fields) {
    std::lock_guard lock(state_mutex_);
    version_fields_ = std::move(fields);
}

void AccountEndpoints::set_version_case(VersionCase c, const std::string& notice_message,
                                        const std::string& warning_message) {
    json fields = version_fields_for(c);
    // The notice is overwritten even by an empty string, whereas an empty warning leaves the
    // case's own text, so Warned keeps its message by default.
    fields["notice_message"] = notice_message;
    if (!warning_message.empty()) fields["warning_message"] = warning_message;
    set_version_fields(std::move(fields));
}

json AccountEndpoints::version_fields() const {
    std::lock_guard lock(state_mutex_);
    return version_fields_;
}

void AccountEndpoints::set_version_reply(AccountReply reply) {
    std::lock_guard lock(state_mutex_);
    replies_[kCheckVersion] = std::move(reply);
}
void AccountEndpoints::set_token_reply(AccountReply reply) {
    std::lock_guard lock(state_mutex_);
    replies_[kTokenPath] = std::move(reply);
}
void AccountEndpoints::set_log_login_reply(AccountReply reply) {
    std::lock_guard lock(state_mutex_);
    replies_[kLogLogin] = std::move(reply);
}
void AccountEndpoints::set_block_reply(AccountReply reply) {
    std::lock_guard lock(state_mutex_);
    replies_[kBlockMessage] = std::move(reply);
}

void AccountEndpoints::set_block_message(std::string message) {
    std::lock_guard lock(state_mutex_);
    block_message_ = std::move(message);
}

void AccountEndpoints::set_account(std::string user, std::string pass, std::string new_token) {
    // One lock for the three values: a login running at the same time never meets the new name
    // with the old password.
    std::lock_guard lock(mutex);
    username = std::move(user);
    password = std::move(pass);
    token = std::move(new_token);
}

AccountReply AccountEndpoints::reply_for(const std::string& path) const {
    std::lock_guard lock(state_mutex_);
    auto it = replies_.find(path);
    // A path without an entry answers normally, which is why clear() can simply empty the map.
    return it == replies_.end() ? AccountReply::normal() : it->second;
}

void AccountEndpoints::record(const AccountRequest& r) {
    std::lock_guard lock(state_mutex_);
    requests_.push_back(r);
}

std::vector<AccountRequest> AccountEndpoints::requests() const {
    std::lock_guard lock(state_mutex_);
    return requests_;
}

std::vector<AccountRequest> AccountEndpoints::requests(const std::string& path) const {
    std::lock_guard lock(state_mutex_);
    std::vector<AccountRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

// The account is left alone: after set_account() the changed name, password and token stay until
// they are set again.
void AccountEndpoints::clear() {
    std::lock_guard lock(state_mutex_);
    version_fields_ = version_fields_for(VersionCase::MayRun);
    replies_.clear();
    block_message_.clear();
    requests_.clear();
}

}  // namespace sorvik::dev

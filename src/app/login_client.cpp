/*
 * Performs the HTTP exchanges of a login and turns their answers into one outcome.
 * run_login_exchange asks the web site for a token first, because both requests to the application
 * server carry it as their bearer token; the login log follows, and the block message then decides
 * between Blocked and LoggedIn. Every request uses its own HttpClient and passes on the caller's
 * cancel flag, so a flag that is given must outlive the call.
 */
#include "app/login_client.h"

#include "platform/json_parse.h"
#include "shared/logging.h"
#include "shared/timeouts.h"

namespace sorvik::app {

namespace {

// ok() speaks of the transport alone: a 404 is a completed exchange, so the status has to be
// tested as well.
bool is_2xx(const platform::HttpResult& r) { return r.ok() && r.response.status >= 200 && r.response.status < 300; }

// The status is used only when the exchange completed; otherwise the transport's error message is
// the text for the log.
std::string describe(const platform::HttpResult& r) {
    if (!r.ok()) return r.error_message;
    return "status " + std::to_string(r.response.status);
}

}  // namespace

// Only the connect and read limits are taken from the program's settings; the other fields of
// HttpTimeouts, if it has any, keep their defaults.
platform::HttpTimeouts short_exchange_timeouts() {
    platform::HttpTimeouts t;
    t.connect_ms = timeouts().connect_ms;
    t.read_ms = timeouts().read_ms;
    return t;
}

// Takes off all trailing slashes, not just one: "host//" with "/log_login" gives "host/log_login".
// The path must bring its own leading slash, as none is added.
std::string service_url(const QString& base, const std::string& path) {
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    return b.toStdString() + path;
}

platform::HttpResult get_plain(const std::string& url, const std::atomic<bool>* cancel) {
    platform::HttpClient client;
    platform::HttpRequest r;
    r.method = "GET";
    r.url = url;
    r.timeouts = short_exchange_timeouts();
    r.cancel = cancel;
    return client.perform(r);
}

platform::HttpResult post_json(const std::string& url, const nlohmann::json& body, const QString& bearer_token,
                               const std::atomic<bool>* cancel) {
    platform::HttpClient client;
    // Non-ASCII characters of a user name travel as \u escapes, as a JSON body usually does.
    return client.post_json(url, body.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace), bearer_token.toStdString(), short_exchange_timeouts(),
                            cancel);
}

platform::HttpResult post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                               const std::atomic<bool>* cancel) {
    platform::HttpClient client;
    platform::HttpRequest r;
    r.method = "POST";
    r.url = url;
    // The encoding escapes characters such as "&" and "=", which would otherwise split a password
    // into further fields. The Content-Type header below tells the server to decode it this way.
    r.body = platform::url_encode_form(fields);
    r.timeouts = short_exchange_timeouts();
    r.cancel = cancel;
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return client.perform(r);
}

// Tests the type before each access, since an answer may be any JSON value. An array, an object
// without the key or a token that is a number gives none; an empty text still counts as a token.
std::optional<QString> TokenAnswer::token() const {
    if (failed || !body.is_object()) return std::nullopt;
    auto it = body.find("token");
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

TokenAnswer login_to_wordpress(const QString& website_url, const QString& username, const QString& password,
                               const std::atomic<bool>* cancel) {
    TokenAnswer answer;
    const auto result = post_form(service_url(website_url, TOKEN_PATH),
                                  {{"username", username.toStdString()}, {"password", password.toStdString()}},
                                  cancel);
    // Tested before parsing, so an error page that happens to hold JSON is never taken for a token
    // answer.
    if (!is_2xx(result)) {
        // The password never goes into a log line; the status or the transport error does.
        root_logger().warning(QStringLiteral("Token request failed: %1").arg(QString::fromStdString(describe(result))));
        answer.failed = true;
        return answer;
    }
    answer.body = platform::parse_json(result.response.body);
    if (answer.body.is_discarded()) {
        root_logger().warning(QStringLiteral("Token request answered with a body that is not JSON"));
        answer.failed = true;
        // Replaces the parser's discarded marker by null, so a failed answer still holds an
        // ordinary JSON value.
        answer.body = nullptr;
    }
    return answer;
}

bool log_login(const QString& base_url, const QString& username, const QString& token,
               const std::atomic<bool>* cancel) {
    const auto result = post_json(service_url(base_url, LOG_LOGIN_PATH), {{"username", username.toStdString()}},
                                  token, cancel);
    // Tests the transport only: a server that answers with status 500 has been reached and counts
    // as true here, unlike in the token and block message requests.
    if (!result.ok()) {
        root_logger().warning(QStringLiteral("Login log failed: %1").arg(QString::fromStdString(describe(result))));
        return false;
    }
    return true;
}

// The result has three cases: none for no usable field, an empty text for a value that means no
// block, and a filled text for a block. run_login_exchange reports Blocked for the last one only.
std::optional<QString> get_block_message(const QString& base_url, const QString& username, const QString& token,
                                         const std::atomic<bool>* cancel) {
    const auto result = post_json(service_url(base_url, BLOCK_MESSAGE_PATH), {{"username", username.toStdString()}},
                                  token, cancel);
    if (!is_2xx(result)) {
        root_logger().warning(
            QStringLiteral("Block message request failed: %1").arg(QString::fromStdString(describe(result))));
        return std::nullopt;
    }
    const auto body = platform::parse_json(result.response.body);
    if (!body.is_object()) return std::nullopt;
    auto it = body.find("block_messages");
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Any other non-empty value still blocks; it is shown as its JSON text.
    if ((it->is_array() || it->is_object()) && it->empty()) return QString();
    // false means no block, like the empty list and object above; true goes on and becomes the
    // text "true".
    if (it->is_boolean() && !it->get<bool>()) return QString();
    return QString::fromStdString(it->dump(-1, ' ', false));
}

LoginOutcome run_login_exchange(const QString& website_url, const QString& base_url, const QString& username,
                                const QString& password, const std::atomic<bool>* cancel) {
    LoginOutcome outcome;
    const TokenAnswer answer = login_to_wordpress(website_url, username, password, cancel);
    if (answer.failed) {
        outcome.kind = LoginOutcome::Kind::RequestFailed;
        return outcome;
    }
    const auto token = answer.token();
    if (!token) {
        outcome.kind = LoginOutcome::Kind::NoToken;
        return outcome;
    }
    // Set before the block check, so that Blocked and LoggedIn both carry the token.
    outcome.token = *token;
    // The result is ignored on purpose of the flow: a login that could not be logged continues
    // with the block message.
    log_login(base_url, username, *token, cancel);
    const auto block = get_block_message(base_url, username, *token, cancel);
    if (block && !block->isEmpty()) {
        outcome.kind = LoginOutcome::Kind::Blocked;
        outcome.block_message = *block;
        return outcome;
    }
    outcome.kind = LoginOutcome::Kind::LoggedIn;
    return outcome;
}

}  // namespace sorvik::app

// The shell's exchanges with the two outside services: the web site's token login, and the
// application server's login log and block message. Plain code without widgets: the login
// frame runs `run_login_exchange` on a worker thread and shows its outcome.
//
// Every request has the program's connect and read time-outs; a time-out is a failed request.
// HTTPS always verifies the certificate and host name (the HTTP layer has no switch for it).
#pragma once

#include "platform/http.h"

#include <QString>
#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::app {

// The time-outs of a short exchange (version, token, login log, block message).
platform::HttpTimeouts short_exchange_timeouts();

// `base` + `path`, with a trailing "/" of `base` dropped.
std::string service_url(const QString& base, const std::string& path);

// GET without headers.
platform::HttpResult get_plain(const std::string& url, const std::atomic<bool>* cancel = nullptr);
// POST with a JSON body, and a bearer token when `bearer_token` is not empty.
platform::HttpResult post_json(const std::string& url, const nlohmann::json& body, const QString& bearer_token,
                               const std::atomic<bool>* cancel = nullptr);
// POST with an application/x-www-form-urlencoded body.
platform::HttpResult post_form(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                               const std::atomic<bool>* cancel = nullptr);

inline const std::string TOKEN_PATH = "/wp-json/jwt-auth/v1/token";
inline const std::string LOG_LOGIN_PATH = "/log_login";
inline const std::string BLOCK_MESSAGE_PATH = "/block_message";

inline const QString LOGIN_FAILED_TITLE = QStringLiteral("Login Failed");
inline const QString LOGIN_SERVER_PROBLEM =
    QStringLiteral("서버에 문제가 있거나 아이디 혹은 비밀번호를 확인할 수 없습니다. 관리자에게 문의하세요.");
inline const QString BLOCK_MESSAGE_TITLE = QStringLiteral("이용 불가 알림");

// The web site's answer to a token request.
struct TokenAnswer {
    // The request failed: no connection, time-out, a status other than 2xx or a body that is
    // not JSON. The login frame then shows LOGIN_SERVER_PROBLEM.
    bool failed = false;
    nlohmann::json body;  // the answer (a JSON value) when not failed
    // The "token" text of the answer, when it has one.
    std::optional<QString> token() const;
};

// POST website + "/wp-json/jwt-auth/v1/token" with the form fields "username" and "password".
TokenAnswer login_to_wordpress(const QString& website_url, const QString& username, const QString& password,
                               const std::atomic<bool>* cancel = nullptr);

// POST base_url + "/log_login" with {"username": ...}; the answer is not read. False when the
// request failed (only written to the diagnostic output by the caller).
bool log_login(const QString& base_url, const QString& username, const QString& token,
               const std::atomic<bool>* cancel = nullptr);

// POST base_url + "/block_message" with {"username": ...}: the "block_messages" text of a 2xx
// answer; none when the field is absent or null, or on any failure.
std::optional<QString> get_block_message(const QString& base_url, const QString& username, const QString& token,
                                         const std::atomic<bool>* cancel = nullptr);

// The network half of one login attempt: the token, then (with a token) the login log and the
// block message, one after the other.
struct LoginOutcome {
    enum class Kind {
        RequestFailed,  // the token request failed: show LOGIN_SERVER_PROBLEM
        NoToken,        // an answer without "token": stop silently
        Blocked,        // a non-empty block message: show it, stay on the login frame
        LoggedIn,       // go on into the main window
    };
    Kind kind = Kind::RequestFailed;
    QString token;          // Blocked, LoggedIn
    QString block_message;  // Blocked
};

LoginOutcome run_login_exchange(const QString& website_url, const QString& base_url, const QString& username,
                                const QString& password, const std::atomic<bool>* cancel = nullptr);

}  // namespace sorvik::app

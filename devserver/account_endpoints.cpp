#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"

#include <httplib.h>

namespace sorvik::dev {

AccountEndpoints::AccountEndpoints(DevServer& server) : server_(server) {
    auto& http = server_.http();
    http.Get("/check_version", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        res.set_content(version_answer, "application/json");
    });
    http.Post("/wp-json/jwt-auth/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        if (req.get_param_value("username") == username && req.get_param_value("password") == password) {
            res.set_content(R"({"token":")" + token + R"(","user_display_name":")" + username + R"("})",
                            "application/json");
        } else {
            res.status = 403;
            res.set_content(R"({"code":"[jwt_auth] incorrect_password","message":"wrong password"})",
                            "application/json");
        }
    });
    http.Post("/log_login", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"status":"ok"})", "application/json");
    });
    http.Post("/block_message", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"block_messages":""})", "application/json");
    });
}

}  // namespace sorvik::dev

#include "devserver/dev_server.h"

#include <httplib.h>

#include <thread>

namespace sorvik::dev {

struct DevServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

DevServer::DevServer() : impl_(std::make_unique<Impl>()) {
    impl_->server.Get("/check_version", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"latest_version":"2.4.2","min_allowed_version":"2.4.0","warning_version":"2.3.0","allowed_temp_versions":[],"notice_message":""})",
                        "application/json");
    });
}

DevServer::~DevServer() { stop(); }

int DevServer::start(int port) {
    if (port == 0) {
        impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    } else {
        impl_->port = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (impl_->port <= 0) {
        impl_->port = 0;
        return 0;
    }
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->port;
}

void DevServer::stop() {
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

int DevServer::port() const { return impl_->port; }
std::string DevServer::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

}  // namespace sorvik::dev

/*
 * Owns one HTTP server, the thread it listens on and the endpoint groups that hang their handlers
 * on it. The constructor builds the groups, start() binds and listens on a background thread, and
 * stop() or the destructor ends that thread. Handlers that stall wait on a condition variable
 * shared with stop(), which has to wake them before the thread can be joined.
 */
#include "devserver/dev_server.h"
#include "devserver/account_endpoints.h"
#include "devserver/bank_endpoints.h"
#include "devserver/generation_endpoints.h"
#include "devserver/image_endpoints.h"
#include "devserver/speech_endpoints.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace sorvik::dev {

struct DevServer::Impl {
    DevServerOptions options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    std::unique_ptr<AccountEndpoints> accounts;
    std::unique_ptr<BankEndpoints> bank;
    std::unique_ptr<GenerationEndpoints> generation;
    std::unique_ptr<ImageEndpoints> images;
    std::unique_ptr<SpeechEndpoints> speech;
};

DevServer::DevServer(DevServerOptions options) : impl_(std::make_unique<Impl>()) {
    // Set before the groups are built, since each of them is handed *this and can ask for
    // options().
    impl_->options = options;
    impl_->accounts = std::make_unique<AccountEndpoints>(*this);
    impl_->generation = std::make_unique<GenerationEndpoints>(*this);
    impl_->images = std::make_unique<ImageEndpoints>(*this);
    impl_->speech = std::make_unique<SpeechEndpoints>(*this);
    impl_->bank = std::make_unique<BankEndpoints>(*this);
}

DevServer::~DevServer() { stop(); }

int DevServer::start(int port) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    // bind_to_any_port returns the port it got or a negative number, while bind_to_port returns
    // only a bool, so both are brought to one form: a value of 0 or less means failure.
    impl_->port = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                            : (impl_->server.bind_to_port("127.0.0.1", port) ? port : 0);
    if (impl_->port <= 0) {
        impl_->port = 0;
        return 0;
    }
    // The thread must not be joinable here, so a second start() needs a stop() before it.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Polls up to 5000 times, 1 ms apart, so that a caller can connect or stop as soon as this
    // returns.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->port;
}

void DevServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Must come before the join: listening ends only when the running handlers have returned, and
    // a stalled one returns only after this.
    impl_->released.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

void DevServer::stall() {
    std::unique_lock lock(impl_->mutex);
    impl_->released.wait(lock, [this] { return impl_->stopping; });
}

int DevServer::port() const { return impl_->port; }
std::string DevServer::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
const DevServerOptions& DevServer::options() const { return impl_->options; }
httplib::Server& DevServer::http() { return impl_->server; }
AccountEndpoints& DevServer::accounts() { return *impl_->accounts; }
BankEndpoints& DevServer::bank() { return *impl_->bank; }
GenerationEndpoints& DevServer::generation() { return *impl_->generation; }
ImageEndpoints& DevServer::images() { return *impl_->images; }
SpeechEndpoints& DevServer::speech() { return *impl_->speech; }

}  // namespace sorvik::dev

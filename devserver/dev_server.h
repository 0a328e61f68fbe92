// A development server on 127.0.0.1 that stands in for the application server, the web
// site and the speech service. Tests start it in-process on a free port; each area of
// endpoints lives in a file of its own and keeps its own per-case answers.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace sorvik::dev {

class AccountEndpoints;
class BankEndpoints;
class GenerationEndpoints;
class ImageEndpoints;
class SpeechEndpoints;

// What a test asks of the server beyond what a user's server does (main.cpp keeps the defaults).
struct DevServerOptions {
    // The question bank also serves the rows and files kept for the importers' tests
    // (fixtures/bank/test_rows.json): a repeated id, ids of other forms, an exam whose month
    // has one digit, a variant set whose month is no number and one the list names but the
    // server lacks. Without it the bank holds only whole items, as a real one does.
    bool bank_test_rows = false;
    // The generation endpoints keep the newest requests they answered, for the tests to read;
    // a server left running for a school year would otherwise keep every passage it was sent.
    size_t kept_requests = 5000;
};

class DevServer {
public:
    explicit DevServer(DevServerOptions options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts listening on 127.0.0.1:port (0 picks a free port); returns the port, 0 on failure.
    int start(int port = 0);
    // Stops listening and releases every stalled handler first.
    void stop();
    int port() const;
    std::string base_url() const;  // "http://127.0.0.1:<port>"
    const DevServerOptions& options() const;

    httplib::Server& http();
    // A handler that must stall calls this: it returns once stop() is called.
    void stall();

    AccountEndpoints& accounts();
    BankEndpoints& bank();
    GenerationEndpoints& generation();
    ImageEndpoints& images();
    SpeechEndpoints& speech();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sorvik::dev

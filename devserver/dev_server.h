// A development server on 127.0.0.1 that stands in for the application server, the web
// site and the speech service. Tests start it in-process on a free port.
#pragma once

#include <memory>
#include <string>

namespace sorvik::dev {

class DevServer {
public:
    DevServer();
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Starts listening on 127.0.0.1:port (0 picks a free port); returns the port, 0 on failure.
    int start(int port = 0);
    // Stops listening and releases every stalled handler.
    void stop();
    int port() const;
    std::string base_url() const;  // "http://127.0.0.1:<port>"

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sorvik::dev

// Which connection each request reached a server of ours over: the client's port of every
// request, in arrival order. Requests that share a kept-alive connection share a port; a
// connection of their own gives each a port of its own (the client's closed sockets wait
// before their port can come back). Attach it before the server starts.
#pragma once

#include <httplib.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::test {

class ConnectionLog {
public:
    explicit ConnectionLog(httplib::Server& server) {
        // Before routing, so each request is counted before its answer leaves.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex_);
            requests_.emplace_back(req.path, req.remote_port);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    // (decoded path, client port) of every request so far.
    std::vector<std::pair<std::string, int>> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // How many connections the requests so far came over.
    std::size_t connections() const {
        std::lock_guard lock(mutex_);
        std::set<int> ports;
        for (const auto& r : requests_) ports.insert(r.second);
        return ports.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, int>> requests_;
};

}  // namespace sorvik::test

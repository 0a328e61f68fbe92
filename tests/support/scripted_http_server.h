// A plain HTTP/1.1 server of our own on 127.0.0.1, on raw sockets, for what cpp-httplib cannot
// do: read a request on a kept-alive connection and close that connection without sending one
// byte back. Each request takes the next step of a script: an answer (the connection stays open
// for the next request) or a silent close. The server records every connection (when it was
// accepted, when and by whom it was closed) and every request (its connection, when its last
// byte arrived, its path and body).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::test {

class ScriptedHttpServer {
public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        bool close = false;  // close the connection without any answer byte
        int status = 200;
        std::string body;
        std::string content_type = "application/json";

        static Step answer(int status, std::string body, std::string content_type = "application/json") {
            Step s;
            s.status = status;
            s.body = std::move(body);
            s.content_type = std::move(content_type);
            return s;
        }
        static Step silent_close() {
            Step s;
            s.close = true;
            return s;
        }
        std::string describe() const {
            return close ? std::string("closed without an answer") : std::to_string(status) + " " + content_type;
        }
    };

    struct Connection {
        int number = 0;  // from 1, in the order of acceptance
        Clock::time_point accepted;
        Clock::time_point ended;
        std::string ended_by;  // "", "client" or "server"
    };
    struct Request {
        int connection = 0;
        Clock::time_point received;  // when its last byte arrived
        std::string method, path, body;
        std::string step;  // what the server did with it
    };

    // Requests beyond the script are answered 500, so that a test sees them.
    explicit ScriptedHttpServer(std::vector<Step> script) : script_(script.begin(), script.end()) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        started_ = Clock::now();
        acceptor_ = std::thread([this] { accept_loop(); });
    }

    ~ScriptedHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
        }
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& t : workers_)
            if (t.joinable()) t.join();
    }

    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Connection> connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }

    // Waits until every connection the server accepted has been closed, by either side.
    bool wait_all_closed(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [this] {
            for (const Connection& c : connections_)
                if (c.ended_by.empty()) return false;
            return true;
        });
    }

    // The record as lines: each connection with its times, and each request with its
    // connection, its time and what the server did, times in ms from the server's start.
    std::string record() const {
        std::lock_guard lock(mutex_);
        auto ms = [this](Clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(t - started_).count();
        };
        std::ostringstream out;
        for (const Connection& c : connections_) {
            out << "connection " << c.number << ": accepted at " << ms(c.accepted) << " ms";
            if (!c.ended_by.empty()) out << ", closed by the " << c.ended_by << " at " << ms(c.ended) << " ms";
            out << "\n";
        }
        for (std::size_t i = 0; i < requests_.size(); ++i) {
            const Request& r = requests_[i];
            out << "request " << i + 1 << ": " << r.method << " " << r.path << " on connection " << r.connection
                << " at " << ms(r.received) << " ms -> " << r.step << "\n";
        }
        return out.str();
    }

private:
    void accept_loop() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            Connection c;
            c.number = static_cast<int>(connections_.size()) + 1;
            c.accepted = Clock::now();
            connections_.push_back(c);
            open_fds_.push_back(fd);
            workers_.emplace_back([this, fd, number = c.number] { serve(fd, number); });
        }
    }

    // One connection: requests one after the other until a step closes it or the client does.
    void serve(int fd, int number) {
        std::string buffer;
        std::string ended_by = "client";
        for (;;) {
            Request r;
            if (!read_request(fd, buffer, r)) break;
            r.connection = number;
            r.received = Clock::now();
            Step step;
            {
                std::lock_guard lock(mutex_);
                if (script_.empty()) {
                    step = Step::answer(500, R"({"error":"beyond the script"})");
                } else {
                    step = script_.front();
                    script_.pop_front();
                }
                r.step = step.describe();
                requests_.push_back(r);
            }
            if (step.close) {
                ended_by = "server";
                break;
            }
            std::string head = "HTTP/1.1 " + std::to_string(step.status) + " Scripted\r\nContent-Type: " +
                               step.content_type + "\r\nContent-Length: " + std::to_string(step.body.size()) +
                               "\r\nConnection: keep-alive\r\n\r\n";
            if (!send_all(fd, head + step.body)) break;
        }
        std::lock_guard lock(mutex_);
        for (auto it = open_fds_.begin(); it != open_fds_.end(); ++it)
            if (*it == fd) {
                open_fds_.erase(it);
                break;
            }
        ::close(fd);
        Connection& c = connections_[static_cast<std::size_t>(number - 1)];
        c.ended = Clock::now();
        c.ended_by = stopping_ ? "server" : ended_by;
        cv_.notify_all();
    }

    static bool send_all(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads one whole request (head and a Content-Length body); false when the connection ended.
    static bool read_request(int fd, std::string& buffer, Request& r) {
        char chunk[4096];
        std::size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        const std::string head = buffer.substr(0, head_end);
        std::istringstream first(head.substr(0, head.find("\r\n")));
        first >> r.method >> r.path;
        std::size_t length = 0;
        std::istringstream lines(head);
        for (std::string line; std::getline(lines, line);) {
            std::string lower = line;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (lower.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
        }
        while (buffer.size() < head_end + 4 + length) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        r.body = buffer.substr(head_end + 4, length);
        buffer.erase(0, head_end + 4 + length);
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    Clock::time_point started_;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::deque<Step> script_;
    std::vector<Connection> connections_;
    std::vector<Request> requests_;
    std::vector<int> open_fds_;
    std::vector<std::thread> workers_;
};

}  // namespace sorvik::test

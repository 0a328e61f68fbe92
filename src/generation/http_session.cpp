/*
 * Holds one shared connection behind a mutex: client() hands out a shared_ptr copy, so
 * reset_session() can swap the object while a call still holds the old one.
 */
#include "generation/http_session.h"

namespace sorvik::generation {

HttpSession::HttpSession() : client_(std::make_shared<platform::HttpClient>()) {}

std::shared_ptr<platform::HttpClient> HttpSession::client() const {
    std::lock_guard lock(mutex_);
    return client_;
}

void HttpSession::reset_session() {
    auto fresh = std::make_shared<platform::HttpClient>();
    // Declared outside the locked block, so the old client is released after the mutex is free.
    std::shared_ptr<platform::HttpClient> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(client_);
        client_ = std::move(fresh);
        ++resets_;
    }
    // `old` closes its connection here unless a call still holds it.
}

std::uint64_t HttpSession::current_id() const {
    std::lock_guard lock(mutex_);
    return client_->id();
}

int HttpSession::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

}  // namespace sorvik::generation

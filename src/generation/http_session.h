// The main window's shared HTTP connection for the generation requests: one connection,
// thrown away and rebuilt after every request the client sent (whatever came of it) and at
// the end of every type sheet, so no connection carries two generation requests.
#pragma once

#include "platform/http.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace sorvik::generation {

class HttpSession {
public:
    HttpSession();

    // The current connection object. A call under way keeps the object it started with
    // even when the session is renewed meanwhile.
    std::shared_ptr<platform::HttpClient> client() const;

    // Closes the current connection object and makes a new one.
    void reset_session();

    // Id of the current connection object (changes with every reset).
    std::uint64_t current_id() const;
    // How many times the session was renewed since construction.
    int resets() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<platform::HttpClient> client_;
    int resets_ = 0;
};

}  // namespace sorvik::generation

// Work shared out by index between the calling thread and threads started for it, for the
// writers that split one large output into pieces (a sheet's deflate, a document's body).
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvik::platform {

// Runs fn(1) ... fn(count - 1) on threads of their own and fn(0) on the calling thread, and waits
// for them all. False when a thread could not be started: then fn(0) has not run, the threads
// that did start have run their shares, and the caller does the work another way.
template <typename Fn>
bool run_on_threads(std::size_t count, Fn&& fn) {
    std::vector<std::thread> threads;
    bool started = true;
    try {
        for (std::size_t k = 1; k < count; ++k) threads.emplace_back(fn, k);
    } catch (const std::system_error&) {
        started = false;
    }
    if (started) fn(std::size_t{0});
    for (std::thread& t : threads) t.join();
    return started;
}

}  // namespace sorvik::platform

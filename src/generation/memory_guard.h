// The memory guard of a generation run: a check of the resident memory before each item,
// a deeper clean-up when it is above the limit, and the calls that hand free heap memory
// back to the operating system. Diagnostic notes go to the root logger only (standard
// error), never to the log box.
#pragma once

#include "generation/http_session.h"

#include <QString>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace sorvik::generation {

class MemoryGuard {
public:
    using MemoryReader = std::function<double()>;  // resident memory in MiB; may throw

    static constexpr double kDefaultLimitMb = 1200.0;
    static constexpr double kItemLimitMb = 1000.0;  // the limit of one run item

    // `os_name` as the main window holds it ("MacOS" selects the macOS-only trim).
    MemoryGuard(HttpSession& session, QString os_name, MemoryReader reader = {});

    // Something that holds memory the guard may drop (a cache, a pool); run by deep_cleanup.
    void add_cleanup(std::function<void()> hook);

    // Renews the HTTP session, drops the registered caches, trims the heap, then notes
    // the resident memory.
    void deep_cleanup();

    // Runs `op` after the memory check: above `max_memory_mb` the deep clean-up runs
    // first. The operation always runs; a failure to read the memory propagates.
    template <class F>
    decltype(auto) memory_limited(double max_memory_mb, F&& op) {
        check_memory(max_memory_mb);
        return std::forward<F>(op)();
    }

    // End of a run (macOS): a note, then the heap trim.
    void force_memory_release();
    // End of a type sheet: the heap trim on macOS, nothing elsewhere; never fails.
    void compress_memory();

    int deep_cleanups() const;
    const QString& os_name() const { return os_name_; }

private:
    void check_memory(double max_memory_mb);

    HttpSession& session_;
    QString os_name_;
    MemoryReader reader_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> cleanups_;
    int deep_cleanups_ = 0;
};

}  // namespace sorvik::generation

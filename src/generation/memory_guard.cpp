/*
 * Keeps the resident memory of a run in check by reading it before an operation and cleaning up
 * when it is above the given limit. The clean-up renews the session, runs the registered hooks and
 * trims the heap, in that order. One mutex guards the hook list and the counter, but not the
 * session or the reader.
 */
#include "generation/memory_guard.h"

#include "platform/memory.h"
#include "shared/logging.h"

#include <exception>

namespace sorvik::generation {

// An empty reader falls back to the platform's own. The session is held by reference and must
// outlive the guard.
MemoryGuard::MemoryGuard(HttpSession& session, QString os_name, MemoryReader reader)
    : session_(session), os_name_(std::move(os_name)),
      reader_(reader ? std::move(reader) : MemoryReader(&platform::resident_memory_mib)) {}

void MemoryGuard::add_cleanup(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    cleanups_.push_back(std::move(hook));
}

void MemoryGuard::deep_cleanup() {
    session_.reset_session();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(mutex_);
        // Hooks run from a copy, outside the lock: one that calls add_cleanup() would otherwise
        // block on the mutex its own thread holds.
        hooks = cleanups_;
        ++deep_cleanups_;
    }
    for (auto& hook : hooks) hook();
    platform::heap_trim();
    root_logger().info(QStringLiteral("Memory after deep cleanup: %1 MB").arg(reader_(), 0, 'f', 2));
}

void MemoryGuard::check_memory(double max_memory_mb) {
    const double before = reader_();
    if (before <= max_memory_mb) return;
    root_logger().warning(QStringLiteral("Memory usage %1 MB exceeds the limit of %2 MB; cleaning up")
                              .arg(before, 0, 'f', 2)
                              .arg(max_memory_mb, 0, 'f', 0));
    deep_cleanup();
    const double after = reader_();
    // Memory that stays high is only logged; memory_limited() still runs its operation.
    if (after > max_memory_mb)
        root_logger().warning(QStringLiteral("Memory usage still high after cleanup: %1 MB").arg(after, 0, 'f', 2));
}

void MemoryGuard::force_memory_release() {
    root_logger().info(QStringLiteral("Releasing free heap memory to the system"));
    platform::heap_trim();
}

void MemoryGuard::compress_memory() {
    if (os_name_ != QStringLiteral("MacOS")) return;
    try {
        platform::heap_trim();
    } catch (const std::exception& e) {
        app_logger().error(QStringLiteral("Memory compression failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

int MemoryGuard::deep_cleanups() const {
    std::lock_guard lock(mutex_);
    return deep_cleanups_;
}

}  // namespace sorvik::generation

// Keeps the machine awake while long work runs. macOS: a "caffeinate" child process;
// Windows: the calling thread's execution state; elsewhere there is nothing to do.
// Both calls belong on the thread that owns the user interface (the Windows execution
// state is per thread, so the thread that set it must clear it).
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace sorvik::platform {

class SleepBlocker;  // opaque: the child process on macOS
using SleepHandle = std::shared_ptr<SleepBlocker>;

// Turns keep-awake on; the handle is empty where no child process is involved.
SleepHandle prevent_sleep();
// Turns it off again; ends the child when there is one. Safe to call twice or with none.
void allow_sleep(const SleepHandle& handle);

// Observes every call (on = true for prevent_sleep) with the thread that made it, on
// every platform, so tests can check the calls where the platform itself does nothing.
using KeepAwakeObserver = std::function<void(bool on, std::thread::id thread)>;
void set_keep_awake_observer(KeepAwakeObserver observer);

}  // namespace sorvik::platform

/*
 * Holds off sleep with a child process on macOS or the thread's execution state on Windows. Each
 * request is reported to the observer first, so the observer hears of it even when the platform
 * step then fails or does nothing.
 */
#include "platform/keep_awake.h"

#include <QProcess>
#include <QtGlobal>

#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace sorvik::platform {

class SleepBlocker {
public:
    ~SleepBlocker() { stop(); }
    bool start() {
        process_.start(QStringLiteral("caffeinate"), {});
        return process_.waitForStarted(3000);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        // Waits up to two seconds for a polite end, then kills and waits one more, so the caller
        // can block for about three seconds.
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(1000);
        }
    }

private:
    QProcess process_;
};

namespace {
std::mutex g_observer_mutex;
KeepAwakeObserver g_observer;

void notify(bool on) {
    KeepAwakeObserver observer;
    {
        // Copied under the lock but called after it is released, so an observer may replace itself
        // without deadlocking.
        std::lock_guard lock(g_observer_mutex);
        observer = g_observer;
    }
    if (observer) observer(on, std::this_thread::get_id());
}
}  // namespace

void set_keep_awake_observer(KeepAwakeObserver observer) {
    std::lock_guard lock(g_observer_mutex);
    g_observer = std::move(observer);
}

SleepHandle prevent_sleep() {
    notify(true);
#if defined(Q_OS_MACOS)
    auto blocker = std::make_shared<SleepBlocker>();
    if (!blocker->start()) return nullptr;
    return blocker;
#elif defined(Q_OS_WIN)
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    return nullptr;
#else
    return nullptr;
#endif
}

void allow_sleep(const SleepHandle& handle) {
    notify(false);
    if (handle) handle->stop();
#if defined(Q_OS_WIN)
    SetThreadExecutionState(ES_CONTINUOUS);
#endif
}

}  // namespace sorvik::platform

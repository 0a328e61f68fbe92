// A log handler that holds a worker thread at the first log line that `match` accepts until
// the test, on the UI thread, lets it go.
#pragma once

#include "shared/logging.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace sorvik::test {

class LogGate : public LogHandler {
public:
    explicit LogGate(std::function<bool(const QString&)> match) : match_(std::move(match)) {}
    void emit(const LogRecord& record) override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
        std::unique_lock lock(mutex_);
        if (used_ || !match_(record.message)) return;
        used_ = true;
        reached_ = true;
        cv_.wait(lock, [this] { return released_; });
    }
    bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    std::function<bool(const QString&)> match_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool used_ = false, reached_ = false, released_ = false;
};

}  // namespace sorvik::test

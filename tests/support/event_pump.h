// Runs the UI thread's event loop until a condition holds, so that calls queued by worker
// threads reach the widgets while a test waits.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <functional>

namespace sorvik::test {

// Pumps the events until `done` holds (false after `ms` milliseconds), then a few more turns so
// that the calls queued last have run.
inline bool pump_until(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (t.elapsed() > ms) return false;
    }
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return true;
}

// Lets the deletions that closed windows asked for (deleteLater) happen now.
inline void settle_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace sorvik::test

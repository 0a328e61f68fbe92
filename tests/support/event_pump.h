// Runs the UI thread's event loop until a condition holds, so that calls queued by worker
// threads reach the widgets while a test waits.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QApplication>
#include <QTest>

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

// Runs an event loop of its own, as the program's main loop runs, whose first event is `act`,
// until `done` holds (false after `ms` milliseconds). What the user does inside a running loop
// (a click that closes a window, a question a worker queues) meets the deferred deletions and
// nested loops of the program as it is, which a test pumping events by hand does not.
inline bool run_loop_until(const std::function<void()>& act, const std::function<bool()>& done, int ms = 60000) {
    QEventLoop loop;
    bool reached = false;
    QElapsedTimer t;
    t.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) reached = true;
        if (reached || t.elapsed() > ms) loop.quit();
    });
    QTimer::singleShot(0, &loop, act);
    poll.start(10);
    loop.exec();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return reached;
}

// For a check that something did not happen: runs the events until a timer of `ms` milliseconds
// started now has fired. Qt fires due timers in the order they fall due, so every timer of the
// code under test that was due earlier has fired by then, however slow the machine.
inline void run_past(int ms) {
    QObject context;
    bool fired = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&] { fired = true; });
    while (!fired) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Before a grab or a look at geometry: every visible window exposed on the screen, its
// layouts done and its paint events delivered (each event that one of them posts too).
inline bool settle_windows(int ms = 30000) {
    // Waiting runs the events, and with them the deletion of a window closed meanwhile: each
    // window is looked at only while it still exists.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible() && !QTest::qWaitForWindowExposed(w, ms)) return false;
    // On a real display, what the window system sent before now (such as the exposure of what a
    // moved window uncovered) is first brought into the queue, so that a grab of the screen shows
    // every window repainted.
    for (int i = 0; i < 3; ++i) {
        QGuiApplication::sync();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace sorvik::test

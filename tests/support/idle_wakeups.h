// How often the idle program wakes: the timer events that reach objects of the UI thread over a
// period, but those of the one marker timer whose single time-out ends it, and its repaints. A
// repaint of a window sends paint events to each widget under the changed area one after the
// other (a blinking cursor paints the box and the panels behind it): such a run of paint events
// is one repaint.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace sorvik::test {

class TimerEventCount : public QObject {
public:
    explicit TimerEventCount(const QTimer* marker) : marker_(marker) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        if (event->type() == QEvent::Timer && watched != marker_) ++timers;
        if (paint && !painting_) ++repaints;
        painting_ = paint;
        return false;
    }
    int timers = 0;
    int repaints = 0;

private:
    const QTimer* marker_;
    bool painting_ = false;
};

struct WakeUps {
    double timers_per_second = 0;
    double repaints_per_second = 0;
};

// Timer events and repaints per second while the program sits idle for about `ms`: the period ends
// with the marker's time-out, and its length is what the clock says it was.
inline WakeUps idle_wake_ups(int ms) {
    QTimer marker;
    marker.setSingleShot(true);
    marker.setInterval(ms);
    QEventLoop loop;
    QObject::connect(&marker, &QTimer::timeout, &loop, &QEventLoop::quit);
    TimerEventCount counted(&marker);
    QElapsedTimer clock;
    clock.start();
    marker.start();
    loop.exec();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return {counted.timers / seconds, counted.repaints / seconds};
}

}  // namespace sorvik::test

// Modal windows run with exec(): the test acts on the window once it is up, from inside its
// event loop.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace sorvik::test {

// Calls `act` with the first visible modal window of class W (within `ms` milliseconds).
template <class W>
void on_next_modal(std::function<void(W*)> act, int ms = 10000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, ms] {
        W* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = dynamic_cast<W*>(w); m && m->isVisible() && m->isModal()) found = m;
        if (!found && clock->elapsed() < ms) return;
        timer->stop();
        timer->deleteLater();
        if (found) act(found);
    });
    timer->start();
}

}  // namespace sorvik::test

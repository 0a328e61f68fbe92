#include "shared/ui/busy_bar.h"

#include <QAbstractAnimation>
#include <QProgressBar>

namespace sorvik::ui {

void start_busy(QProgressBar* bar) { bar->setRange(0, 0); }

void stop_busy(QProgressBar* bar, int maximum) {
    bar->setRange(0, maximum);
    bar->setValue(0);
    // A style keeps the animation of a widget as that widget's child and forgets it when it is
    // deleted; the next busy paint starts a new one. The bars of this program carry no animation
    // of their own.
    qDeleteAll(bar->findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly));
}

}  // namespace sorvik::ui

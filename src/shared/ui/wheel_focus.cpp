#include "shared/ui/wheel_focus.h"

#include <QEvent>
#include <QWidget>

namespace sorvik::ui {

namespace {

// Leaves a wheel event that reaches a control without the focus unhandled: the application
// then hands it on to the parents, and the scroll area among them scrolls.
class WheelOnlyWithFocus : public QObject {
public:
    explicit WheelOnlyWithFocus(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) return false;
        event->ignore();
        return true;
    }

private:
    QWidget* control_;
};

}  // namespace

void wheel_only_with_focus(QWidget* control) {
    // The wheel focus that drop-downs have by default would give them the focus at the first turn.
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelOnlyWithFocus(control));
}

}  // namespace sorvik::ui

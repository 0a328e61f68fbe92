// Drop-downs and spin boxes that stand in the rows of a scrolled list: turning the wheel over the
// list must scroll it, not change the row under the pointer. Such a control turns with the wheel
// only while it has the keyboard focus (a click or Tab gives it); otherwise the wheel goes on to
// the list around it.
#pragma once

class QWidget;

namespace sorvik::ui {

// Makes `control` (a QComboBox, a QAbstractSpinBox, ...) take the wheel only with the focus, and
// no longer take the focus from the wheel.
void wheel_only_with_focus(QWidget* control);

}  // namespace sorvik::ui

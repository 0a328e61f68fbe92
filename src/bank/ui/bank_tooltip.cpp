/*
 * Shows and hides one preview tip per ToolTip object, using the window maker shared with the rest
 * of the program.
 */
#include "bank/ui/bank_tooltip.h"

#include "shared/ui/tooltips.h"

namespace sorvik::bank {

int bank_tip_font_size() {
#if defined(Q_OS_MACOS)
    return 18;
#elif defined(Q_OS_WIN)
    return 13;
#else
    return 12;
#endif
}

ToolTip::ToolTip(QWidget* w, QString font) : widget(w), default_font(std::move(font)) {}

ToolTip::~ToolTip() { hidetip(); }

void ToolTip::showtip(const QString& tip_text, int x, int y) {
    text = tip_text;
    // The QPointer turns null when its window is destroyed elsewhere, so a later call can open a
    // new tip.
    if (tipwindow || tip_text.isEmpty()) return;
    tipwindow = make_tip_window(widget, tip_text, default_font, 0, bank_tip_font_size());
    tipwindow->move(x, y);
    tipwindow->show();
}

void ToolTip::hidetip() {
    if (tipwindow) {
        tipwindow->close();
        tipwindow = nullptr;
    }
}

}  // namespace sorvik::bank

// The two tooltip widgets: `ToolTip`, shown by its owner at a screen position, and
// `ToolTip유형설명`, which shows itself when the pointer rests on a widget.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>

class QLabel;

namespace sorvik {

namespace detail {
// A tip's entry with the program-wide watcher that closes tips (tooltips.cpp).
struct TipOwner {
    QPointer<QWidget> area;         // the widget the tip belongs to
    std::function<void()> close;    // hides the tip and cancels a pending showing
    std::function<bool()> showing;  // a tip is up or about to come up
};
}  // namespace detail

// Both tips close when the pointer leaves their widget, on a key or button press or the wheel,
// when a menu or window opens, or when the program loses the focus; they are placed wholly on
// the screen.

// The borderless tip window both tooltips show: one left-justified label on "#ffffe0", in the
// family at `point_size` (the platform's tip size when 0).
QWidget* make_tip_window(QWidget* owner, const QString& text, const QString& family, int extra_margin,
                         int point_size = 0);
int tip_font_size();

class ToolTip {
public:
    explicit ToolTip(QWidget* widget);
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Shows the text with the tip's top-left corner at (x + 20, y + 20) on the screen.
    void show_tip(const QString& tip_text, int x, int y);
    void hide_tip();

    QPointer<QWidget> widget;
    QPointer<QWidget> tip_window;
    QString default_font;

private:
    std::list<detail::TipOwner>::iterator registration_;
};

class ToolTip유형설명 {
public:
    ToolTip유형설명(QWidget* widget, QString tip_text, QString default_font = QStringLiteral("Arial"),
                 int delay = 500);
    ~ToolTip유형설명();
    ToolTip유형설명(const ToolTip유형설명&) = delete;
    ToolTip유형설명& operator=(const ToolTip유형설명&) = delete;

    // Pointer entered: the tip shows `delay` ms later at the pointer position plus 20.
    void schedule(const QPoint& global_pos);
    // Pointer left: a pending showing is cancelled and the tip hidden.
    void cancel();
    // The scheduled step.
    void enter();
    // Shows the tip at (x, y) exactly; it hides itself 15 000 ms later.
    void show_tip(const QString& text, int x, int y);
    void hide_tip();

    // The main window's hide-all and rebind operations: remove and restore the two bindings.
    void unbind();
    void bind();
    bool is_bound() const;
    bool is_scheduled() const { return id.isActive(); }

    QPointer<QWidget> widget;
    QString tip_text;
    QString default_font;
    int delay;
    QPointer<QWidget> tip_window;
    QTimer id;  // the pending scheduled show

private:
    class Watcher;
    std::unique_ptr<QObject> watcher_;
    QPoint enter_pos_;
    QTimer auto_hide_;
    std::list<detail::TipOwner>::iterator registration_;
};

}  // namespace sorvik

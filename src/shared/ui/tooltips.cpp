/*
 * Shows tooltips in small borderless windows and closes them once the user turns elsewhere. Each
 * tooltip object puts an entry into one shared list when it is constructed, and a single
 * application-wide event filter goes through that list and calls the close function of the tips it
 * picks. ToolTip appears when its owner calls it; ToolTip유형설명 watches its widget, waits on one
 * timer and hides itself on another. The entries' functions capture the tooltip's address, so each
 * destructor must erase its entry. The list has no lock: tips belong to the UI thread.
 */
#include "shared/ui/tooltips.h"
#include "shared/ui/font_handler.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <list>

namespace sorvik {

namespace {

// Every tip owner of the program, and one application-wide watcher over them: a tip closes
// when the pointer leaves its widget, when a key or button is pressed, the wheel turns, a
// menu or window opens over it, or the program loses the focus, as the toolkit's own tips do.
using detail::TipOwner;

// A std::list, because each tip keeps an iterator to its own entry, which must stay valid while
// other tips come and go.
std::list<TipOwner>& owners() {
    static std::list<TipOwner> list;
    return list;
}

// Walks up the parents, so a child of the area counts as inside. So does the tip window itself,
// which has the area as its parent: the pointer entering the tip does not close it here. Objects
// that are not widgets count as outside.
bool inside(QWidget* area, QObject* obj) {
    for (auto* w = qobject_cast<QWidget*>(obj); w; w = w->parentWidget())
        if (w == area) return true;
    return false;
}

class TipGuard : public QObject {
public:
    // Without an application object this returns before the pointer is set, so the next tip tries
    // again. The application owns the guard.
    static void ensure() {
        static TipGuard* guard = nullptr;
        if (guard || !QCoreApplication::instance()) return;
        guard = new TipGuard(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }

protected:
    explicit TipGuard(QObject* parent) : QObject(parent) {}

    // Sees events before their receivers do and only watches: it returns false on every path, so
    // no key, click or wheel turn is swallowed.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::Show: {
            auto* w = qobject_cast<QWidget*>(obj);
            // Tip windows are left out, or a tip would close itself while coming up.
            if (w && w->isWindow() && w->windowType() != Qt::ToolTip) close_where([](const TipOwner&) { return true; });
            break;
        }
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            close_where([](const TipOwner&) { return true; });
            break;
        case QEvent::Enter:
            // The pointer came onto another widget: tips of the widgets it left go.
            close_where([obj](const TipOwner& o) { return !inside(o.area, obj); });
            break;
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(ev)->globalPosition().toPoint();
            // Judged by screen position, not by the receiving widget. An area of 100 x 20 at (300,
            // 200) covers x 300 to 399, so a move to (400, 210) closes its tip. The null and
            // visibility tests come first because mapToGlobal needs a living widget.
            close_where([at](const TipOwner& o) {
                return !o.area || !o.area->isVisible() ||
                       !QRect(o.area->mapToGlobal(QPoint(0, 0)), o.area->size()).contains(at);
            });
            break;
        }
        default: break;
        }
        return false;
    }

private:
    template <class Pred>
    static void close_where(Pred pred) {
        // Copied first: closing a tip may destroy its owner.
        std::vector<std::function<void()>> closing;
        for (const TipOwner& o : owners())
            if (o.showing() && pred(o)) closing.push_back(o.close);
        for (auto& c : closing) c();
    }
};

std::list<TipOwner>::iterator add_owner(QWidget* area, std::function<void()> close, std::function<bool()> showing) {
    TipGuard::ensure();
    return owners().insert(owners().end(), TipOwner{area, std::move(close), std::move(showing)});
}

// The tip window at (x, y), moved as far as needed to lie wholly on the screen it is shown on.
void place_on_screen(QWidget* tip, int x, int y) {
    // A point in a gap between screens or beyond them belongs to no screen; the primary one then
    // serves.
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at(x, y);
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QSize size = tip->frameGeometry().size().expandedTo(tip->size());
        // QRect::right() is the last column inside, hence the + 1. On a screen 1920 wide from 0, a
        // tip 300 wide asked for at x 1800 goes to min(1800, 1919 + 1 - 300) = 1620. The outer max
        // wins when the tip is larger than the screen, so its top-left corner stays visible.
        at.setX(std::max(room.left(), std::min(x, room.right() + 1 - size.width())));
        at.setY(std::max(room.top(), std::min(y, room.bottom() + 1 - size.height())));
    }
    tip->move(at);
}

}  // namespace

int tip_font_size() {
#if defined(Q_OS_MACOS)
    return 13;
#elif defined(Q_OS_WIN)
    return 18;
#else
    return 12;
#endif
}

QWidget* make_tip_window(QWidget* owner, const QString& text, const QString& family, int extra_margin,
                         int point_size) {
    auto* tw = new QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint);
    // close() also destroys the window, so each showing builds a new one and the tooltips hold it
    // through a QPointer.
    tw->setAttribute(Qt::WA_DeleteOnClose);
    // The focus stays where the user is typing when the tip comes up.
    tw->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(tw);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, tw);
    label->setObjectName(QStringLiteral("tip_label"));
    // Characters such as "<" appear as written instead of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMaximumWidth(650);
    QFont f(family);
    f.setPixelSize(-1);
    f.setPointSize(point_size > 0 ? point_size : tip_font_size());
    f.setWeight(QFont::Normal);
    label->setFont(f);
    const int pad = 1 + extra_margin;
    label->setStyleSheet(QStringLiteral("QLabel { background: #ffffe0; color: black; border: 1px solid black;"
                                        " padding: %1px; }").arg(pad));
    layout->addWidget(label);
    // Gives the window its size before it is shown; place_on_screen needs it to keep the tip on
    // the screen.
    tw->adjustSize();
    return tw;
}

ToolTip::ToolTip(QWidget* w) : widget(w) {
    font_handler().set_default_font();
    default_font = *font_handler().default_font;
    registration_ = add_owner(
        w, [this] { hide_tip(); }, [this] { return tip_window && tip_window->isVisible(); });
}

ToolTip::~ToolTip() {
    hide_tip();
    owners().erase(registration_);
}

void ToolTip::show_tip(const QString& tip_text, int x, int y) {
    // A tip already up stays as it is: another text or position has no effect until it is hidden.
    if ((tip_window && tip_window->isVisible()) || tip_text.isEmpty()) return;
    tip_window = make_tip_window(widget, tip_text, default_font, 0);
    place_on_screen(tip_window, x + 20, y + 20);
    tip_window->show();
}

void ToolTip::hide_tip() {
    if (tip_window) {
        tip_window->close();
        tip_window = nullptr;
    }
}

// Turns the pointer entering and leaving the widget into schedule and cancel, and lets the events
// pass on to the widget.
class ToolTip유형설명::Watcher : public QObject {
public:
    explicit Watcher(ToolTip유형설명& owner) : owner_(owner) {}
    // While false the filter stays installed but ignores both events.
    bool bound = true;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (bound && obj == owner_.widget) {
            if (ev->type() == QEvent::Enter) {
                owner_.schedule(static_cast<QEnterEvent*>(ev)->globalPosition().toPoint());
            } else if (ev->type() == QEvent::Leave) {
                owner_.cancel();
            }
        }
        return false;
    }

private:
    ToolTip유형설명& owner_;
};

ToolTip유형설명::ToolTip유형설명(QWidget* w, QString text, QString font, int delay_ms)
    : widget(w), tip_text(std::move(text)), default_font(font.isEmpty() ? QStringLiteral("Arial") : font),
      delay(delay_ms) {
    id.setSingleShot(true);
    QObject::connect(&id, &QTimer::timeout, [this] { enter(); });
    auto_hide_.setSingleShot(true);
    QObject::connect(&auto_hide_, &QTimer::timeout, [this] { hide_tip(); });
    auto* watcher = new Watcher(*this);
    watcher_.reset(watcher);
    if (widget) widget->installEventFilter(watcher);
    // A running delay counts as showing, so a click or key press during the wait cancels the tip
    // before it appears.
    registration_ = add_owner(
        w, [this] { cancel(); }, [this] { return (tip_window && tip_window->isVisible()) || id.isActive(); });
}

ToolTip유형설명::~ToolTip유형설명() {
    // The widget may have been destroyed first; the QPointer is then null and there is no filter
    // to remove.
    if (widget) widget->removeEventFilter(watcher_.get());
    hide_tip();
    owners().erase(registration_);
}

void ToolTip유형설명::schedule(const QPoint& global_pos) {
    // The tip appears by the point of entry, not where the pointer is when the delay ends:
    // entering at (300, 200) gives (320, 220). Starting the running timer again counts the delay
    // from zero.
    enter_pos_ = global_pos;
    id.start(delay);
}

void ToolTip유형설명::cancel() {
    id.stop();
    hide_tip();
}

void ToolTip유형설명::enter() { show_tip(tip_text, enter_pos_.x() + 20, enter_pos_.y() + 20); }

void ToolTip유형설명::show_tip(const QString& text, int x, int y) {
    if ((tip_window && tip_window->isVisible()) || text.isEmpty()) return;
    tip_window = make_tip_window(widget, text, default_font, 5);
    place_on_screen(tip_window, x, y);
    tip_window->show();
    // hide_tip leaves this timer running. A later showing restarts it for the full time, and a
    // timeout with no tip up finds tip_window null and does nothing.
    auto_hide_.start(15000);
}

void ToolTip유형설명::hide_tip() {
    if (tip_window) {
        tip_window->close();
        tip_window = nullptr;
    }
}

// Drops a pending showing but leaves a visible tip up. As Leave is now ignored too, that tip goes
// through the application-wide filter, the hide timer or a direct hide_tip.
void ToolTip유형설명::unbind() {
    static_cast<Watcher*>(watcher_.get())->bound = false;
    id.stop();
}

// Takes effect with the next Enter event; a pointer already resting on the widget starts nothing.
void ToolTip유형설명::bind() { static_cast<Watcher*>(watcher_.get())->bound = true; }
bool ToolTip유형설명::is_bound() const { return static_cast<Watcher*>(watcher_.get())->bound; }

}  // namespace sorvik

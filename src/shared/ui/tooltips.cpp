#include "shared/ui/tooltips.h"
#include "shared/ui/font_handler.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

namespace sorvik {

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
    tw->setAttribute(Qt::WA_DeleteOnClose);
    tw->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(tw);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, tw);
    label->setObjectName(QStringLiteral("tip_label"));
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
    tw->adjustSize();
    return tw;
}

ToolTip::ToolTip(QWidget* w) : widget(w) {
    font_handler().set_default_font();
    default_font = *font_handler().default_font;
}

ToolTip::~ToolTip() { hide_tip(); }

void ToolTip::show_tip(const QString& tip_text, int x, int y) {
    if (tip_window || tip_text.isEmpty()) return;
    tip_window = make_tip_window(widget, tip_text, default_font, 0);
    tip_window->move(x + 20, y + 20);
    tip_window->show();
}

void ToolTip::hide_tip() {
    if (tip_window) {
        tip_window->close();
        tip_window = nullptr;
    }
}

class ToolTip유형설명::Watcher : public QObject {
public:
    explicit Watcher(ToolTip유형설명& owner) : owner_(owner) {}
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
}

ToolTip유형설명::~ToolTip유형설명() {
    if (widget) widget->removeEventFilter(watcher_.get());
    hide_tip();
}

void ToolTip유형설명::schedule(const QPoint& global_pos) {
    enter_pos_ = global_pos;
    id.start(delay);
}

void ToolTip유형설명::cancel() {
    id.stop();
    hide_tip();
}

void ToolTip유형설명::enter() { show_tip(tip_text, enter_pos_.x() + 20, enter_pos_.y() + 20); }

void ToolTip유형설명::show_tip(const QString& text, int x, int y) {
    if (tip_window || text.isEmpty()) return;
    tip_window = make_tip_window(widget, text, default_font, 5);
    tip_window->move(x, y);
    tip_window->show();
    auto_hide_.start(15000);
}

void ToolTip유형설명::hide_tip() {
    if (tip_window) {
        tip_window->close();
        tip_window = nullptr;
    }
}

void ToolTip유형설명::unbind() {
    static_cast<Watcher*>(watcher_.get())->bound = false;
    id.stop();
}

void ToolTip유형설명::bind() { static_cast<Watcher*>(watcher_.get())->bound = true; }
bool ToolTip유형설명::is_bound() const { return static_cast<Watcher*>(watcher_.get())->bound; }

}  // namespace sorvik

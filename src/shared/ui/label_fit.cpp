#include "shared/ui/eliding_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace sorvik {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::set_full_text(const QString& text) {
    setText(text);
    setToolTip(text);
    update();
}

QStringList ElidingLabel::shown_lines() const {
    const QFontMetrics fm(font());
    const int width = contentsRect().width();
    QStringList out;
    for (const QString& line : text().split(QLatin1Char('\n'))) out << fm.elidedText(line, Qt::ElideRight, width);
    return out;
}

QSize ElidingLabel::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.averageCharWidth() * 10, fm.lineSpacing() * static_cast<int>(text().count(QLatin1Char('\n')) + 1)};
}

QSize ElidingLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QStringList lines = shown_lines();
    const QFontMetrics fm(font());
    const QRect r = contentsRect();
    const int block = fm.lineSpacing() * static_cast<int>(lines.size());
    int y = r.top() + (alignment() & Qt::AlignVCenter ? (r.height() - block) / 2 : 0);
    for (const QString& line : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

bool fit_font_to_width(QWidget* widget, int max_width, int min_pixels) {
    QFont f = widget->font();
    if (f.pixelSize() < 0) f.setPixelSize(QFontMetrics(f).height());
    widget->setFont(f);
    while (widget->sizeHint().width() > max_width && f.pixelSize() > min_pixels) {
        f.setPixelSize(f.pixelSize() - 1);
        widget->setFont(f);
    }
    widget->adjustSize();
    return widget->sizeHint().width() <= max_width;
}

}  // namespace sorvik

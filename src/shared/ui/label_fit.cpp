/*
 * Draws label text wrapped to the width at hand and shrinks a widget's font until it fits a given
 * width. shown_lines() does the wrapping for both heightForWidth() and paintEvent(), so the height
 * asked of the layout and the lines drawn agree as long as they use the same font and width.
 * fit_font_to_width() stands apart and works on any widget through its size hint.
 */
#include "shared/ui/label_fit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace sorvik {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored lets the layout make the label narrower than its hint; the height-for-width flag
    // makes it ask heightForWidth() for the matching height.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::set_full_text(const QString& text) {
    setText(text);
    setToolTip(text);
    updateGeometry();
    // The holder's height follows the lines: its own layout is asked again as well.
    if (QWidget* holder = parentWidget()) holder->updateGeometry();
    update();
}

QStringList WrappingLabel::shown_lines(int width) const {
    if (width < 0) width = contentsRect().width();
    width = std::max(width, 1);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList out;
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        // An empty paragraph still takes a line: "a", a blank line and "b" give three entries, and
        // an empty text gives one.
        if (paragraph.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Setting the width decides how much text the line takes, so it must come before
            // textStart() and textLength() are used and before the next createLine().
            line.setLineWidth(width);
            out << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return out;
}

int WrappingLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // The lines get the width inside the margins: 200 with margins of 5 on each side wraps at 190.
    const int lines = static_cast<int>(shown_lines(width - m.left() - m.right()).size());
    return QFontMetrics(font()).lineSpacing() * lines + m.top() + m.bottom();
}

QSize WrappingLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // The height is worked out for the present width, but for no less than ten average characters,
    // so a label not yet laid out does not ask for a very tall column.
    const int width = std::max(contentsRect().width(), fm.averageCharWidth() * 10);
    return {fm.averageCharWidth() * 10, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).lineSpacing()}; }

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QStringList lines = shown_lines();
    const QFontMetrics fm(font());
    const QRect r = contentsRect();
    const int block = fm.lineSpacing() * static_cast<int>(lines.size());
    // Spare height is halved above the text: 100 pixels for a block of 40 start it 30 down. When
    // the block is taller than the label, max() keeps the first line at the top.
    int y = r.top() + (alignment() & Qt::AlignVCenter ? std::max(0, (r.height() - block) / 2) : 0);
    for (const QString& line : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

bool fit_font_to_width(QWidget* widget, int max_width, int min_pixels) {
    QFont f = widget->font();
    // A font set in points reports a pixel size of -1, which could not be counted down, so it is
    // first given a size in pixels.
    if (f.pixelSize() < 0) f.setPixelSize(QFontMetrics(f).height());
    widget->setFont(f);
    // The hint is read again after each setFont. The loop also ends at `min_pixels`, so the text
    // may still be too wide, which the return value tells.
    while (widget->sizeHint().width() > max_width && f.pixelSize() > min_pixels) {
        f.setPixelSize(f.pixelSize() - 1);
        widget->setFont(f);
    }
    widget->adjustSize();
    return widget->sizeHint().width() <= max_width;
}

}  // namespace sorvik

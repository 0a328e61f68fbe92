// A label whose lines that do not fit its width end in "…" at a character boundary, so no
// line is cut mid-word at the window's edge; text() stays the whole text, and the whole text
// is the label's tooltip.
#pragma once

#include <QLabel>
#include <QStringList>

namespace sorvik {

class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // Sets the text and the tooltip to it.
    void set_full_text(const QString& text);
    // The lines as they are drawn at the label's present width.
    QStringList shown_lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes the widget's font smaller, a pixel at a time down to `min_pixels`, until its size hint
// is at most `max_width` wide; then sizes the widget to its hint. Returns whether it fits.
bool fit_font_to_width(QWidget* widget, int max_width, int min_pixels = 9);

}  // namespace sorvik

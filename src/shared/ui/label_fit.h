// Labels whose whole text must stay readable however narrow their window is.
#pragma once

#include <QLabel>
#include <QStringList>

namespace sorvik {

// A label that wraps its text to its width: at a space where it can, inside a word only when
// the word is longer than a line (a long folder path), so every character is shown. It asks its
// layout for the height its lines take. text() is the whole text, which is also the tooltip.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    // Sets the text and the tooltip to it.
    void set_full_text(const QString& text);
    // The lines as they are drawn at `width` pixels of text (the present width when negative),
    // each with the spaces it ends in.
    QStringList shown_lines(int width = -1) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes the widget's font smaller, a pixel at a time down to `min_pixels`, until its size hint
// is at most `max_width` wide; then sizes the widget to its hint. Returns whether it fits.
bool fit_font_to_width(QWidget* widget, int max_width, int min_pixels = 9);

}  // namespace sorvik

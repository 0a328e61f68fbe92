// The question bank's own preview tip (not the shell's ToolTip): a borderless window with its
// top-left corner exactly at the given screen position, the text in the UI font at 18 points on
// macOS, 13 on Windows and 12 elsewhere, wrapped at 650 pixels, 1 pixel of inner space.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace sorvik::bank {

int bank_tip_font_size();

class ToolTip {
public:
    ToolTip(QWidget* widget, QString default_font);
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Nothing when a tip is shown already or the text is empty.
    void showtip(const QString& text, int x, int y);
    void hidetip();
    bool shown() const { return tipwindow; }

    QPointer<QWidget> widget;
    QPointer<QWidget> tipwindow;
    QString text;
    QString default_font;
};

}  // namespace sorvik::bank

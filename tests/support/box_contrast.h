// A message box raised over a window, as the dialog seam raises it, and how far its text stands
// out from its own background on a grab: a style sheet of the window that leaks into its boxes
// shows here as text the colour of its background.
#pragma once

#include "support/event_pump.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace sorvik::test {

inline int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

// The largest brightness step between `background` and any pixel of `area` of the grab.
inline int max_contrast(const QImage& shot, const QRect& area, int background) {
    const QRect r = area.intersected(shot.rect());
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, std::abs(luma(shot.pixel(x, y)) - background));
    return best;
}

// The largest brightness step between the text area's background (its corner pixel) and any
// pixel of the box's text; 0 when the text cannot be told from the background. With
// `save_as`, the grab is also written there for a person to look at.
inline int message_box_text_contrast(QWidget* parent, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                     const QString& save_as = {}) {
    QMessageBox box(icon, QStringLiteral("경고"), QStringLiteral("지문번호를 입력해 주세요. Please enter the numbers."),
                    buttons, parent);
    box.show();
    if (!settle_windows()) return -1;
    const QImage shot = box.grab().toImage();
    if (!save_as.isEmpty()) shot.save(save_as);
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) return -1;
    const qreal dpr = shot.devicePixelRatio();
    const QRect area(QPoint(label->mapTo(&box, QPoint(0, 0)) * dpr), label->size() * dpr);
    const int best = max_contrast(shot, area, luma(shot.pixel(area.intersected(shot.rect()).topLeft())));
    box.close();
    return best;
}

}  // namespace sorvik::test

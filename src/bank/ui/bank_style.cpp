/*
 * Builds the style sheets, fonts and ready-made controls the question-bank windows share. Each
 * style function fills numbered placeholders in a Qt style sheet with the colours declared in the
 * header, so a colour change there reaches the buttons, drop-downs, check boxes and radio buttons
 * made from it. The two make functions join a font and a style sheet on a new control.
 */
#include "bank/ui/bank_style.h"

#include "shared/app_paths.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>

namespace sorvik::bank {

QFont bank_font(const QString& family, int point_size, bool bold) {
    QFont f(family);
    f.setPointSize(point_size);
    f.setBold(bold);
    return f;
}

// All five values go in with one arg() call, which replaces the markers in a single pass, so a "%"
// inside the padding text is not taken for a marker. The :disabled rule stands last because, among
// rules of equal weight, the later one wins.
QString bank_button_style(const QString& padding) {
    return QStringLiteral("QPushButton { background: %1; color: black; border: none; border-radius: 6px; padding: %3; }"
                          " QPushButton:hover { background: %2; }"
                          " QPushButton:pressed { background: %2; }"
                          " QPushButton:disabled { background: %4; color: %5; }")
        .arg(BANK_BUTTON_FACE, BANK_BUTTON_HOVER, padding, BANK_DISABLED_FACE, BANK_DISABLED_TEXT);
}

// The open list's selection shares the drop-down button's colour through %1. The arrow picture's
// path is put in by the same single pass as the colours, so a "%" in the folder name does no harm.
QString bank_combo_style() {
    return QStringLiteral("QComboBox { background: white; color: black; border: 1px solid #C8CCC9; border-radius: 4px;"
                          " padding: 1px 6px; }"
                          " QComboBox::drop-down { background: %1; width: 22px; border: none; border-top-right-radius: 4px;"
                          " border-bottom-right-radius: 4px; }"
                          " QComboBox::drop-down:hover { background: %2; }"
                          " QComboBox::down-arrow { image: url(%3); width: 10px; height: 6px; }"
                          " QComboBox QAbstractItemView { background: white; color: black; selection-background-color: %1; }"
                          " QComboBox:disabled { background: %4; color: %5; border-color: %6; }"
                          " QComboBox::drop-down:disabled { background: %6; }")
        .arg(BANK_BUTTON_HOVER, BANK_ARROW_HOVER, QDir(assets_dir()).filePath(QStringLiteral("images/combo_arrow.png")),
             BANK_DISABLED_FACE, BANK_DISABLED_TEXT, BANK_DISABLED_EDGE);
}

// The style sheet width excludes the 2-pixel border on each side, hence box_pixels - 4: a box of
// 20 gives 16 inside and a radius of 10, a full circle for radio buttons. Each arg() call fills
// the lowest markers still left, so the calls must stay in marker order.
QString bank_check_style(int box_pixels) {
    return QStringLiteral("QCheckBox, QRadioButton { color: black; }"
                          " QCheckBox::indicator, QRadioButton::indicator { width: %1px; height: %1px;"
                          " border: 2px solid %2; background: white; }"
                          " QCheckBox::indicator { border-radius: 3px; }"
                          " QRadioButton::indicator { border-radius: %3px; }"
                          " QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %2; }"
                          " QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %4; }"
                          " QCheckBox:disabled, QRadioButton:disabled { color: %5; }"
                          " QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %6; background: %7; }"
                          " QCheckBox::indicator:checked:disabled, QRadioButton::indicator:checked:disabled { background: %6; }")
        .arg(box_pixels - 4)
        .arg(BANK_CHECK_FILL)
        .arg(box_pixels / 2)
        .arg(BANK_BUTTON_HOVER, BANK_DISABLED_TEXT, BANK_DISABLED_EDGE, BANK_DISABLED_FACE);
}

QPushButton* make_bank_button(const QString& text, const QString& family, int point_size) {
    auto* b = new QPushButton(text);
    b->setFont(bank_font(family, point_size, true));
    b->setStyleSheet(bank_button_style());
    // Inside a QDialog a push button is auto-default, and Enter would press it; this turns that
    // off.
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QComboBox* make_bank_combo(const QString& family, int point_size) {
    auto* c = new QComboBox;
    c->setFont(bank_font(family, point_size));
    c->setStyleSheet(bank_combo_style());
    return c;
}

}  // namespace sorvik::bank

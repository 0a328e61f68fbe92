// The question-bank windows' shared looks: buttons on "#FEF9E0" turning "#DDA15C" under the
// pointer, white drop-downs with an "#DDA15C" arrow, check boxes and radio buttons filled
// "#CA7900", and the dark bar "#2B3D2D" under the lists; disabled controls greyed.
#pragma once

#include <QFont>
#include <QString>

class QComboBox;
class QPushButton;

namespace sorvik::bank {

inline const QString BANK_BUTTON_FACE = QStringLiteral("#FEF9E0");
inline const QString BANK_BUTTON_HOVER = QStringLiteral("#DDA15C");
inline const QString BANK_ARROW_HOVER = QStringLiteral("#BB6C25");
inline const QString BANK_CHECK_FILL = QStringLiteral("#CA7900");
inline const QString BANK_BAR = QStringLiteral("#2B3D2D");
// A control that cannot be used: greyed face, grey text and edges, so it does not look usable.
inline const QString BANK_DISABLED_FACE = QStringLiteral("#ECEBE6");
inline const QString BANK_DISABLED_TEXT = QStringLiteral("#9A9A9A");
inline const QString BANK_DISABLED_EDGE = QStringLiteral("#D2D0C8");

// The UI font at a size, bold or not.
QFont bank_font(const QString& family, int point_size, bool bold = false);

// `padding` is the buttons' CSS padding: the small square buttons take less.
QString bank_button_style(const QString& padding = QStringLiteral("2px 6px"));
QString bank_combo_style();
QString bank_check_style(int box_pixels);  // check boxes and radio buttons

// A button in the bank's look, in the UI font at `point_size` bold.
QPushButton* make_bank_button(const QString& text, const QString& family, int point_size = 13);
// A drop-down in the bank's look, in the UI font at `point_size`.
QComboBox* make_bank_combo(const QString& family, int point_size);

}  // namespace sorvik::bank

/*
 * Provides the common frame of the tool windows: a styled dialog with one rounded panel, an
 * optional bar below it, factories for labels and buttons, and shared key handling. The
 * constructor sets up the layouts the other methods rely on: outer_ stacks around_panel_ and the
 * bar, and panel_layout_ sits inside panel_. The factories give object names that the style
 * sheet's selectors look for, so a renamed widget loses its look. Tools report back through
 * message_shower().
 */
#include "workbook/ui/tool_window.h"

#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sorvik::workbook::ui {

ToolWindow::ToolWindow(const QString& object_name, const QString& title, int width, int height, QWidget* parent,
                       Size size)
    : QDialog(parent), font_family_(font_handler().font_family()) {
    setObjectName(object_name);
    setWindowTitle(title);
    // Closing deletes the window, so it must be created with new, and a raw pointer kept elsewhere
    // dangles after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    if (size == Size::Fixed) {
        setFixedSize(width, height);
    } else {
        setMinimumSize(width, height);
        resize(width, height);
    }
    setFont(pixel_font(12));
    // Every rule is under this window's name, so the boxes it opens keep their own look.
    const QString w = QStringLiteral("QDialog#") + object_name;
    // arg() puts the same selector in for every %1, for example QDialog#FindReplaceWindow. The
    // type name QDialog in a style sheet also matches subclasses, so it fits the derived windows.
    setStyleSheet(QStringLiteral("%1 { background: white; }"
                                 "%1 QFrame#ToolPanel { background: #eff3f0; border-radius: 10px; }"
                                 "%1 QLabel#ToolLabel { color: black; background: white; padding: 2px 4px; }"
                                 "%1 QRadioButton#ToolRadio { color: black; background: transparent; spacing: 6px; }"
                                 "%1 QRadioButton#ToolRadio::indicator { width: 12px; height: 12px; border-radius: 7px;"
                                 " border: 1px solid #5d6b62; background: white; }"
                                 "%1 QRadioButton#ToolRadio::indicator:checked { background: #2f5d44;"
                                 " border: 1px solid #2f5d44; }"
                                 "%1 QLineEdit#ToolEntry { background: white; color: black; border: 1px solid #b8c0bb;"
                                 " border-radius: 4px; padding: 0 6px; }"
                                 "%1 QPushButton#ToolButton { background: #FEF9E0; color: black; font-weight: bold;"
                                 " border: 1px solid #c9b98a; border-radius: 6px; }"
                                 "%1 QPushButton#ToolButton:hover { background: #DDA15C; }"
                                 "%1 QFrame#ToolBar { background: #2B3D2D; }"
                                 "%1 QPlainTextEdit#ToolText { background: white; color: black; border: 1px solid #b8c0bb; }"
                                 "%1 QCheckBox#ToolCheck { color: black; background: transparent; spacing: 6px; }"
                                 "%1 QCheckBox#ToolCheck::indicator { width: 12px; height: 12px; border-radius: 2px;"
                                 " border: 1px solid #5d6b62; background: white; }"
                                 "%1 QCheckBox#ToolCheck::indicator:checked { background: #2f5d44; border: 1px solid #2f5d44; }"
                                 "%1 QGroupBox#ToolGroup { color: black; border: 1px solid #b8c0bb; border-radius: 4px;"
                                 " margin-top: 8px; padding-top: 4px; }"
                                 "%1 QGroupBox#ToolGroup::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"
                                 "%1 QPushButton#ToolButton:disabled { background: #e6e3d6; color: #8a8a8a; }")
                      .arg(w));
    // No margins here, so that a bar added later spans the full width; the 20 pixels lie only
    // around the panel. The stretch of 1 gives the panel the spare height.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    around_panel_ = new QVBoxLayout;
    around_panel_->setContentsMargins(20, 20, 20, 20);
    outer_->addLayout(around_panel_, 1);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("ToolPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    around_panel_->addWidget(panel_);
    panel_layout_ = new QVBoxLayout(panel_);
    panel_layout_->setContentsMargins(8, 8, 8, 8);
    panel_layout_->setSpacing(6);
}

void ToolWindow::set_panel_margin(int margin) { around_panel_->setContentsMargins(margin, margin, margin, margin); }

// Each call appends another bar below the panel. The returned row is empty and belongs to the bar;
// widgets the caller adds to it become the bar's children.
QHBoxLayout* ToolWindow::add_bottom_bar(int height) {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(height);
    outer_->addWidget(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 10, 4);
    return row;
}

QRadioButton* ToolWindow::make_radio(const QString& text, QWidget* parent) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QStringLiteral("ToolRadio"));
    b->setFont(pixel_font(12));
    return b;
}

// show() returns at once, even for a modal window, and does not bring forward one that is already
// open, hence raise() and activateWindow().
void ToolWindow::open_window() {
    show();
    raise();
    activateWindow();
}

void ToolWindow::on_popup_close() { close(); }

// Gets only the keys the focused child leaves: a QPlainTextEdit keeps Return as a line break, a
// QLineEdit passes it on. Return and the keypad's Enter stop here, before QDialog would look for a
// default button to click.
void ToolWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        run_action();
        return;
    case Qt::Key_Escape:
        event->accept();
        on_popup_close();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// Sizes are in pixels, not points, so the text stays in proportion to the fixed pixel sizes of
// windows and buttons. `pixel_size` must be above 0.
QFont ToolWindow::pixel_font(int pixel_size, bool bold) const {
    QFont f(font_family_);
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    return f;
}

QLabel* ToolWindow::make_label(const QString& text, int pixel_size) {
    auto* label = new QLabel(text, panel_);
    label->setObjectName(QStringLiteral("ToolLabel"));
    label->setFont(pixel_font(pixel_size));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton* ToolWindow::make_action_button(const QString& text, int width, int height) {
    auto* button = new QPushButton(text, panel_);
    button->setObjectName(QStringLiteral("ToolButton"));
    button->setFont(pixel_font(13, true));
    button->setFixedSize(width, height);
    // In a QDialog push buttons are auto default unless told otherwise, and Return on a focused
    // one would click it instead of reaching run_action().
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void ToolWindow::show_message(const ToolMessage& m) {
    switch (m.kind) {
    case ToolMessage::Kind::Error: sorvik::ui::show_error(this, m.title, m.text); break;
    case ToolMessage::Kind::Warning: sorvik::ui::show_warning(this, m.title, m.text); break;
    case ToolMessage::Kind::Info: sorvik::ui::show_info(this, m.title, m.text); break;
    }
}

// The QPointer turns null when the window is destroyed, so a copy of the function that outlives
// the window drops its message. Subclasses can call this in their initialiser lists because the
// ToolWindow part is complete by then.
ShowMessage ToolWindow::message_shower() {
    QPointer<ToolWindow> self(this);
    return [self](const ToolMessage& m) {
        if (self) self->show_message(m);
    };
}

}  // namespace sorvik::workbook::ui

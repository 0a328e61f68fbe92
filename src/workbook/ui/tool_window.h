// The look and keys that the workbook's small tool windows share: a non-modal window on white
// with one rounded inner panel, the UI font, closing on Escape and, where the window says so,
// its action on Return.
// The windows reach the main window only through GridServices.
#pragma once

#include "workbook/sheet_tools.h"

#include <QDialog>
#include <QString>

class QFont;
class QFrame;
class QHBoxLayout;
class QRadioButton;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik::workbook::ui {

class ToolWindow : public QDialog {
    Q_OBJECT
public:
    enum class Size { Fixed, AtLeast };
    ToolWindow(const QString& object_name, const QString& title, int width, int height, QWidget* parent,
               Size size = Size::Fixed);

    // Shows the window without making it modal, in front, with the keyboard focus.
    void open_window();
    // Closes without doing anything (Escape, the window manager's close).
    void on_popup_close();

protected:
    // What Return does.
    virtual void run_action() = 0;
    void keyPressEvent(QKeyEvent* event) override;

    // The panel's layout, and pieces in the shared look.
    QVBoxLayout* panel_layout() const { return panel_layout_; }
    QFrame* panel() const { return panel_; }
    // Sizes in pixels: the windows are laid out in pixels, and text in points would outgrow them
    // on a screen of more than 72 dots an inch.
    QFont pixel_font(int pixel_size, bool bold = false) const;
    QLabel* make_label(const QString& text, int pixel_size);
    QPushButton* make_action_button(const QString& text, int width, int height);
    QRadioButton* make_radio(const QString& text, QWidget* parent);
    // The space around the rounded panel (20 pixels unless set).
    void set_panel_margin(int margin);
    // A dark bar across the bottom of the window, below the panel; its row for the buttons.
    QHBoxLayout* add_bottom_bar(int height);
    // Shows a box of the tools through the dialog seam.
    void show_message(const ToolMessage& m);
    ShowMessage message_shower();
    QString font_family() const { return font_family_; }

private:
    QVBoxLayout* outer_ = nullptr;
    QVBoxLayout* around_panel_ = nullptr;
    QFrame* panel_ = nullptr;
    QVBoxLayout* panel_layout_ = nullptr;
    QString font_family_;
};

}  // namespace sorvik::workbook::ui

// What the question editor's logic needs of its window: the six boxes, the type display, the
// mock-test menus, the buttons, the guidance line, the main grid's selection, message boxes and
// closing. The window "문제 검토창" implements it; tests use a plain view.
#pragma once

#include "editor/editor_rules.h"

#include <QSize>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::editor {

// How a box looks. Normal: enabled, white with black text (dark mode #353638 with #DBE1EC);
// Grey: disabled, #d7d7d7 (dark mode black); Busy: disabled, gray text on #d7d7d7 (dark mode
// black) while a server action runs; Plain: enabled, black on white in both modes.
enum class BoxLook { Normal, Grey, Busy, Plain };

struct MockMenus {
    QString type;
    LevelChoice level;
};

class EditorView {
public:
    virtual ~EditorView() = default;

    // ---- boxes (index as Box) ----
    virtual QString box_text(int box) const = 0;
    virtual void set_box_text(int box, const QString& text) = 0;
    virtual void set_box_look(int box, BoxLook look) = 0;
    virtual void focus_box(int box) = 0;
    virtual void set_box_font_size(int size) = 0;
    // The explanation box's text colour: red, or back to the normal colour.
    virtual void set_explanation_red(bool red) = 0;
    // Bracket colouring of boxes 2 to 5; replaces the box's earlier colouring.
    virtual void set_highlights(int box, const std::vector<Span>& spans) = 0;

    // ---- the top bar ----
    virtual QString type_display() const = 0;
    virtual void set_type_display(const QString& sheet) = 0;
    // Builds the two menus with these values, or removes them.
    virtual void set_mock_menus(const std::optional<MockMenus>& menus) = 0;
    // The type and level menus' values; none while the row has no menus.
    virtual std::optional<std::pair<QString, QString>> mock_values() const = 0;
    // The level menu after the type changed (choices, value, enabled).
    virtual void set_level_menu(const LevelChoice& level) = 0;

    // ---- buttons and guidance ----
    virtual void set_server_buttons(const ServerButtons& buttons) = 0;
    virtual void set_option_button(bool enabled) = 0;
    virtual void set_guidance(const QString& text) = 0;

    // ---- the main window's grid selection ----
    // The first selected row's id, 0 when none.
    virtual int selected_grid_row() const = 0;
    // Selects, focuses and shows the row; 0 clears the selection.
    virtual void select_grid_row(int id) = 0;

    // ---- the window ----
    virtual QSize window_size() const = 0;
    virtual void close_window() = 0;

    // ---- boxes over the window (through the dialog seam) ----
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // Nothing for Cancel or a closed box.
    virtual std::optional<bool> ask_yes_no_cancel(const QString& title, const QString& text) = 0;
};

}  // namespace sorvik::editor

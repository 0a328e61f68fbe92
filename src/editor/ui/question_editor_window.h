// The question editor window "문제 검토창": one row of the main window's grid in six boxes, the
// type display, the mock-test menus, the move and action buttons, the guidance line and the
// keys. The window is a thin view over EditorLogic; it owns the key filter that takes the
// editor's keys before the boxes do.
#pragma once

#include "editor/editor_keys.h"
#include "editor/editor_logic.h"
#include "editor/editor_view.h"
#include "editor/macro_undo.h"
#include "editor/marking_macros.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QKeyEvent;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace sorvik::editor {

// What the main window gives the editor.
struct EditorWindowContext {
    workbook::GridServices* grid = nullptr;
    workbook::UndoManager* undo = nullptr;
    EditorHooks hooks;
    // The main grid's selection (row ids).
    std::function<int()> selected_row;
    std::function<void(int id)> select_row;
    QString font_family;
    Platform platform = current_platform();
    // The marking keys' state, kept by the main window so that it outlives the editor; without
    // these the window keeps its own.
    std::function<MacroState()> load_macro_state;
    std::function<void(const MacroState&)> store_macro_state;
};

class QuestionEditorWindow : public QDialog, public EditorView {
public:
    QuestionEditorWindow(EditorWindowContext context, QWidget* parent);
    ~QuestionEditorWindow() override;

    // Fills the boxes from the selected row and shows the window, application-modal.
    void open_row(int row_id);

    EditorLogic& logic() { return *logic_; }
    // The operations that keys and buttons start, by name (the key table's names); later parts
    // of the editor add theirs here.
    void register_action(const QString& name, std::function<void()> fn);
    bool run_action(const QString& name);
    // Called with each action name before it runs (tests watch it).
    std::function<void(const QString&)> action_trace;

    // ---- widgets (tests and later parts reach them) ----
    std::array<QWidget*, BOX_COUNT> text_edits{};
    QLineEdit* first_column_유형text = nullptr;
    QPointer<QComboBox> 실모_유형_menu;
    QPointer<QComboBox> 실모_난이도_menu;
    QPushButton* 재출제_button = nullptr;
    QPushButton* 추가선지_button = nullptr;
    QPushButton* 추가선지_button2 = nullptr;
    QPushButton* 재해설_button = nullptr;
    QPushButton* 검토창옵션_button = nullptr;
    QPushButton* 검토창help_button = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* 출제창안내문_label = nullptr;
    QPlainTextEdit* box(int i) const;  // boxes 1 to 5
    QLineEdit* box0() const;
    bool dark_mode() const { return dark_; }
    MacroState macro_state() const;

    // ---- EditorView ----
    QString box_text(int box) const override;
    void set_box_text(int box, const QString& text) override;
    void set_box_look(int box, BoxLook look) override;
    void focus_box(int box) override;
    void set_box_font_size(int size) override;
    void set_explanation_red(bool red) override;
    void set_highlights(int box, const std::vector<Span>& spans) override;
    QString type_display() const override;
    void set_type_display(const QString& sheet) override;
    void set_mock_menus(const std::optional<MockMenus>& menus) override;
    std::optional<std::pair<QString, QString>> mock_values() const override;
    void set_level_menu(const LevelChoice& level) override;
    void set_server_buttons(const ServerButtons& buttons) override;
    void set_option_button(bool enabled) override;
    void set_guidance(const QString& text) override;
    int selected_grid_row() const override;
    void select_grid_row(int id) override;
    QSize window_size() const override;
    void close_window() override;
    void show_info(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<bool> ask_yes_no_cancel(const QString& title, const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void build();
    QWidget* build_top_bar();
    QWidget* build_content();
    QWidget* build_button_bar();
    void register_actions();
    void apply_box_style(int box);
    int focused_box() const;
    void cycle_focus(bool forward);
    void after_box();  // the grab and the focus back after a box

    // ---- the marking keys ----
    void register_macro_actions();
    void set_macro_state(const MacroState& state);
    void commit_preedit();
    MacroInput macro_input() const;
    void run_macro(const std::function<MacroResult(const MacroInput&)>& key);
    void apply_macro(const MacroResult& r);
    // A key of the question box without a binding of its own; true when it was consumed.
    bool plain_question_key(QKeyEvent* event);
    // Whether the key is an undo (false) or a redo (true) of a text box.
    std::optional<bool> history_key(const QKeyEvent* event) const;
    // Undo or redo pressed in box `box` (2 to 4): the box's own step, or a whole marking key in
    // every box it changed, or nothing when that would split a key.
    void history_press(int box, bool redo);
    // The undo and redo of a box's context menu, as it shows, take the way of the keys.
    void take_history_actions(QMenu* menu);

    EditorWindowContext ctx_;
    std::unique_ptr<EditorLogic> logic_;
    std::vector<EditorKey> keys_;
    std::map<QString, std::function<void()>> actions_;
    QHBoxLayout* top_layout_ = nullptr;
    bool dark_ = false;
    bool closing_ = false;
    std::array<BoxLook, BOX_COUNT> looks_{};
    bool explanation_red_ = false;
    int font_size_ = DEFAULT_EDITOR_FONT_SIZE;
    MacroState own_macros_;
    MacroUndo macro_undo_;
};

}  // namespace sorvik::editor

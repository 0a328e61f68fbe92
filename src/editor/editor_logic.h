// The question editor's operations over the main window's grid: opening a row, saving with and
// without closing, the cancel, the row and type moves, the enabling rules, highlighting, font
// sizes, help and option buttons and the launchers of the server actions. It drives an
// EditorView and writes through GridServices; every grid write is preceded by an undo snapshot.
// UI thread only.
#pragma once

#include "editor/editor_rules.h"
#include "editor/editor_view.h"
#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sorvik::workbook {
class UndoManager;
class WorkbookReader;
}  // namespace sorvik::workbook

namespace sorvik::editor {

inline const QString BUSY_TITLE = QStringLiteral("Info");
inline const QString BUSY_TEXT = QStringLiteral("출제 중입니다. 잠시만 기다려주세요.");

// One server action as the editor starts it: the texts of the boxes at the click.
struct ActionRequest {
    enum class Kind { Reissue, Reexplain, ExtraChoices };
    Kind kind = Kind::Reissue;
    QString sheet_type;   // the item's sheet_type (mock-test rows: "type_level" of the menus)
    QString passage_id;   // box 0 as typed
    BoxTexts boxes;       // all six, untrimmed (the action restores them on failure)
    QString passage, question, answer, explanation;  // boxes 1 to 4, trimmed
};

struct EditorHooks {
    // Starts an action; processing_flag is already set. False when nothing started.
    std::function<bool(const ActionRequest&)> start_action;
    // Ends the action under way at once: its request dropped, the boxes back as they were at
    // the click, processing_flag cleared. False when no action was under way.
    std::function<bool()> cancel_action;
    // The option dialog's launcher, by name.
    std::function<void(const QString& launcher)> call_launcher;
    // The help window with the text.
    std::function<void(const QString& text)> show_help;
    // The save-as step for a grid without a workbook; true when a workbook is open afterwards.
    std::function<bool()> ensure_workbook;
};

class EditorLogic {
public:
    EditorLogic(workbook::GridServices& grid, workbook::UndoManager& undo, EditorView& view, EditorHooks hooks);

    // Opening, after the window was built: the row's values into the boxes, guidance, rules,
    // snapshot and a highlighting pass. `row_id` is the selected grid row.
    void open(int row_id);

    // ---- save, cancel ----
    // True when the row was written and the window closed.
    bool save_edit(const QString& sheet);
    bool save_edit_without_destroying();
    void cancel_edit();
    void on_closing();
    void on_modifier_return();
    void on_ctrl_shift_return();

    // ---- rows ----
    // The shown sheet loaded into the grid again, the same row selected. False, after the box that
    // says why, when the file cannot be read: the grid then keeps the rows it had.
    bool refresh_treeview();
    void update_text_edits(const QStringList& values);
    void first_row();
    void previous_row();
    void next_row();
    void last_row();

    // ---- type sheets ----
    void 처음유형();
    void 끝유형();
    void previous_유형();
    void next_유형();
    bool restore_selection(const QString& passage_key);
    // One selector step inside an open workbook.
    enum class Step { Moved, End, Missing };
    Step update_sheet_selector_to_previous(workbook::WorkbookReader& wb);
    Step update_sheet_selector_to_next(workbook::WorkbookReader& wb);

    // ---- server actions ----
    void reprocess();
    void reprocess_explanation();
    void provide_additional_options();

    // ---- rules and looks ----
    void 재해설버튼_refresh();
    void 컨트롤러버튼활성화여부();
    void 옵션버튼활성화여부();
    // A pick in a mock-test menu (the view already shows it); `type_changed` for the type menu.
    void 실모유형변경(bool type_changed);
    void setup_silm_option_menus();
    void apply_bracket_highlighting();
    void highlight_bracketed_text(int box);
    void 출제창안내문(const QString& sheet_name);
    void 검토창help();
    void 검토창option_popup();

    // ---- font size ----
    void increase_font_size();
    void decrease_font_size();
    int font_size() const { return font_size_; }

    // ---- state ----
    bool 실모유형변경flag = false;
    QString content_before_saving;
    QString 유형_part;
    const QString& opened_sheet() const { return opened_sheet_; }
    BoxTexts boxes() const;
    QString sheet_shown() const;

private:
    enum class RowMove { First, Previous, Next, Last };
    enum class TypeMove { First, Last, Previous, Next };
    void row_move(RowMove move);
    void type_move(TypeMove move);
    bool moves_refused();
    // The numbering check; false when the user declined.
    bool numbering_ok(bool cancel_wording);
    void add_instruction_sentences(const QString& sheet);
    bool mock_row() const;
    QString mock_type_for(const QString& sheet) const;
    QString sent_type(const QString& plain) const;
    void show_sheet(const QString& sheet, workbook::WorkbookReader& wb);
    Step step(workbook::WorkbookReader& wb, int direction);
    void common_end();
    ActionRequest request(ActionRequest::Kind kind, const QString& type) const;
    void launch(const ActionRequest& r);
    QString excel_file() const;
    QStringList padded_row(int id) const;
    void take_snapshot();

    workbook::GridServices& grid_;
    workbook::UndoManager& undo_;
    EditorView& view_;
    EditorHooks hooks_;
    QString opened_sheet_;
    QString pending_error_;  // a type move's edge message, shown once the workbook is closed
    int font_size_ = DEFAULT_EDITOR_FONT_SIZE;
};

}  // namespace sorvik::editor

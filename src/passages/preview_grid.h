// The preview grid "대기열 미리보기" of the passage editor as plain data: a two-column GridModel,
// its row operations, the refill from the splitter, and UndoManager1, the whole-grid snapshots
// that undo and redo its edits. Unlike the main grid's history this one never touches a
// workbook and knows no sheet.
#pragma once

#include "passages/splitter.h"
#include "workbook/grid_model.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace sorvik::passages {

inline const QStringList PREVIEW_HEADINGS = {QStringLiteral("지문번호"), QStringLiteral("지문")};
inline const std::vector<int> PREVIEW_COLUMN_WIDTHS = {105, 105};
constexpr int PREVIEW_COLUMNS = 2;

class UndoManager1 {
public:
    using Snapshot = std::vector<workbook::GridRow>;

    explicit UndoManager1(std::function<void()> on_change_callback = {});

    // Records the grid's rows before a change; the redo history is dropped.
    void save_state(const workbook::GridModel& treeview);
    // One step back or forward; nothing happens with an empty history.
    void undo(workbook::GridModel& treeview);
    void redo(workbook::GridModel& treeview);

    const std::vector<Snapshot>& undo_stack() const { return undo_stack_; }
    const std::vector<Snapshot>& redo_stack() const { return redo_stack_; }

private:
    void _restore_state(workbook::GridModel& treeview, const Snapshot& state);

    std::vector<Snapshot> undo_stack_;
    std::vector<Snapshot> redo_stack_;
    std::function<void()> on_change_callback_;
};

// The row operations of the grid's menu. Each records a snapshot first and re-stripes after.
// '행 삽입(위)' / '행 삽입(아래)': an empty row at / after the first selected row, at the end
// with no selection. Returns the new row's id.
int insert_preview_row(workbook::GridModel& grid, UndoManager1& undo, const std::vector<int>& selected, bool below);
// '행 삭제': the selected rows go; all of them leave one empty row. No selection changes nothing
// (the snapshot is recorded all the same).
void delete_preview_rows(workbook::GridModel& grid, UndoManager1& undo, const std::vector<int>& selected);
// A cell saved in the editing popup: a snapshot and the new text, only when the text changed.
// False when nothing changed.
bool set_preview_cell(workbook::GridModel& grid, UndoManager1& undo, int id, int column, const QString& text);

// The splitter's rows in place of all rows, every passage line trimmed. No snapshot.
void refill_preview(workbook::GridModel& grid, const std::vector<SplitRow>& rows);

// The rows as the hand-off delivers them: (passage number, passage) each.
std::vector<QStringList> preview_rows(const workbook::GridModel& grid);

}  // namespace sorvik::passages

/*
 * Edits the preview grid so that changes can be undone. Inserting, deleting and setting a cell
 * each store the whole set of rows in UndoManager1 before they touch the grid, and undo and redo
 * move such snapshots between two stacks. refill_preview and preview_rows carry rows in and out
 * without recording anything.
 */
#include "passages/preview_grid.h"

#include "workbook/row_operations.h"

namespace sorvik::passages {

UndoManager1::UndoManager1(std::function<void()> on_change_callback) : on_change_callback_(std::move(on_change_callback)) {}

// Must run before the change, since the snapshot is the state to return to. It also discards the
// redo states, which no longer follow from the grid once a new edit is made.
void UndoManager1::save_state(const workbook::GridModel& treeview) {
    undo_stack_.push_back(treeview.rows());
    redo_stack_.clear();
}

void UndoManager1::undo(workbook::GridModel& treeview) {
    if (undo_stack_.empty()) return;
    // The current rows are stored before being overwritten, so that redo can bring them back.
    redo_stack_.push_back(treeview.rows());
    Snapshot state = std::move(undo_stack_.back());
    undo_stack_.pop_back();
    _restore_state(treeview, state);
    if (on_change_callback_) on_change_callback_();
}

void UndoManager1::redo(workbook::GridModel& treeview) {
    if (redo_stack_.empty()) return;
    Snapshot state = std::move(redo_stack_.back());
    redo_stack_.pop_back();
    // Pushes directly instead of calling save_state, which would clear the remaining redo states.
    undo_stack_.push_back(treeview.rows());
    _restore_state(treeview, state);
    if (on_change_callback_) on_change_callback_();
}

void UndoManager1::_restore_state(workbook::GridModel& treeview, const Snapshot& state) { treeview.restore(state); }

int insert_preview_row(workbook::GridModel& grid, UndoManager1& undo, const std::vector<int>& selected, bool below) {
    undo.save_state(grid);
    const int id = workbook::insert_blank_row(grid, selected, below, PREVIEW_COLUMNS);
    grid.restripe();
    return id;
}

void delete_preview_rows(workbook::GridModel& grid, UndoManager1& undo, const std::vector<int>& selected) {
    undo.save_state(grid);
    workbook::delete_rows(grid, selected, PREVIEW_COLUMNS);
    // The grid is not left without rows. The snapshot predates both steps, so one undo brings the
    // deleted rows back.
    if (grid.row_count() == 0) grid.append_row(QStringList(PREVIEW_COLUMNS, QString()));
    grid.restripe();
}

bool set_preview_cell(workbook::GridModel& grid, UndoManager1& undo, int id, int column, const QString& text) {
    QStringList values = grid.values(id);
    // Returns before the snapshot, so an edit that changes nothing adds no undo step and keeps the
    // redo states.
    if (column < 0 || column >= values.size() || values[column] == text) return false;
    undo.save_state(grid);
    values[column] = text;
    grid.set_values(id, values);
    grid.restripe();
    return true;
}

void refill_preview(workbook::GridModel& grid, const std::vector<SplitRow>& rows) {
    std::vector<workbook::GridRow> fresh;
    fresh.reserve(rows.size());
    // New ids after the ones in use, as the grid's own inserts would give them.
    int next = 1;
    // With ids 1, 2 and 5 in use the new rows start at 6, so an id kept from before the refill
    // cannot point at a new row. An empty grid starts at 1.
    for (const auto& r : grid.rows()) next = std::max(next, r.id + 1);
    for (const auto& u : rows) fresh.push_back({next++, {u.passage_id, trimmed_lines(u.passage)}, {}});
    grid.restore(fresh);
}

std::vector<QStringList> preview_rows(const workbook::GridModel& grid) {
    std::vector<QStringList> out;
    out.reserve(grid.rows().size());
    for (const auto& r : grid.rows()) {
        // Each row leaves with exactly PREVIEW_COLUMNS values: longer ones are cut, shorter ones
        // filled with empty strings.
        QStringList v = r.values.mid(0, PREVIEW_COLUMNS);
        while (v.size() < PREVIEW_COLUMNS) v << QString();
        out.push_back(v);
    }
    return out;
}

}  // namespace sorvik::passages

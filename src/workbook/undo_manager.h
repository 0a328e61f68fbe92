// The grid's undo history: whole-grid snapshots, each kept with the workbook and the sheet it
// was taken from, so an undo or redo never writes one sheet's rows into another. Writes of a
// sheet by anyone but the grid drop that sheet's snapshots (an undo must not take back a run's
// results); opening another workbook or making a new one clears the history.
#pragma once

#include "workbook/grid_model.h"
#include "workbook/grid_services.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvik::workbook {

struct GridSnapshot {
    QString workbook;  // store key of the workbook, empty while none was open
    QString sheet;
    GridModel::Snapshot rows;
    // Where the sheet's filter and drawings stood then, put back with the rows.
    std::optional<RowPlaces> places;
};

class UndoManager {
public:
    // `select_sheet` loads a sheet into the grid and makes it the selector's value and the
    // previous selection (the main window's on_sheet_select).
    UndoManager(GridServices& main_frame, std::function<void(const QString& sheet)> select_sheet);
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void save_state(GridModel& treeview);
    // False when there was nothing to undo or redo.
    bool undo(GridModel& treeview);
    bool redo(GridModel& treeview);

    void clear();
    // Drops the snapshots of one sheet of one workbook (any thread).
    void drop_sheet(const QString& path, const QString& sheet);
    // Clears the history when `excel_file` names another workbook than the last one seen.
    void workbook_changed(const std::optional<QString>& excel_file);

    std::size_t undo_size() const;
    std::size_t redo_size() const;
    QString 기억할시트이름() const;

private:
    bool step(GridModel& treeview, std::vector<GridSnapshot>& from, std::vector<GridSnapshot>& to);
    GridSnapshot take(const GridModel& treeview, const QString& sheet) const;
    QString current_key() const;

    GridServices& main_frame_;
    WorkbookStore& store_;  // kept: the main window's grid may go before the history does
    std::function<void(const QString&)> select_sheet_;
    mutable std::mutex mutex_;
    std::vector<GridSnapshot> undo_stack;
    std::vector<GridSnapshot> redo_stack;
    QString 기억할시트이름_;
    QString seen_workbook_;
    int observer_ = 0;
};

}  // namespace sorvik::workbook

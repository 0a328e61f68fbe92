// What every window needs from the main window's grid and workbook, as one interface: the main
// window implements it (WorkbookGrid is the implementation it owns) and hands it to each window
// it opens, so windows never include the main window. The calls keep the names that the rest of
// the program knows them by. All are called on the UI thread unless a comment says otherwise.
#pragma once

#include "shared/logging.h"
#include "platform/xlsx.h"
#include "shared/runtime.h"
#include "workbook/grid_row_moves.h"

#include <QString>
#include <functional>
#include <optional>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

class GridModel;
class SheetSelectorModel;
class WorkbookReader;
class WorkbookStore;

class GridServices {
public:
    virtual ~GridServices() = default;

    // Shows exactly the named sheet of the file in the grid (five values a row, "대기열" padded
    // to 30 rows), rebuilds row_to_treeview_id_map and sets previous_sheet_selection. The sheet
    // selector is not touched. A failure is logged and leaves an empty grid that no save writes.
    virtual void load_excel_into_treeview(const QString& excel_file, const QString& sheet_name) = 0;

    // The same, reading from a workbook the caller has open under the store's lock (a scan over
    // several sheets opens the file once). Returns the failure, if any (it is also logged).
    virtual xlsx::Status load_excel_into_treeview_with_wb(const QString& excel_file, const QString& sheet_name,
                                                          WorkbookReader& wb) = 0;

    // Writes the grid into the named sheet (whole sheet replaced, values trimmed), then records
    // the file in "last_saved_file.json" and makes a backup. Returns false when nothing was
    // written: silently when no workbook is open (empty path), otherwise after reporting the
    // failure in the log (red) and in an "오류" box.
    virtual bool save_treeview_to_excel(const QString& excel_file, const QString& sheet_name) = 0;

    // Later, on the UI thread (may be called from any thread): refills the selector from the
    // file, selects the FIRST sheet and then calls `callback`. The grid is not reloaded. With an
    // empty path nothing happens and the callback is not called.
    virtual void update_sheet_selector(const QString& excel_file, std::function<void()> callback = {}) = 0;

    // At once: refills the selector and selects `sheet_name` when the file has it, else the first
    // sheet. The grid is not reloaded.
    virtual void update_sheet_selector_realtime(const QString& excel_file, const QString& sheet_name) = 0;

    // Puts the path first in the recent-files list (at most ten), saves it, rebuilds the submenu.
    virtual void add_to_recent_files(const QString& file_path) = 0;

    // Makes sure a workbook exists to write into: with none open, asks for a file name and
    // creates it from the grid. Afterwards values().file_saved tells the outcome.
    virtual void new_새파일저장묻기() = 0;

    // Opens a workbook that a question-bank loader wrote to disk. False on failure, when the
    // workbook open before stays open.
    virtual bool load_file_from_server(const QString& file_path) = 0;

    // "Make Questions" and "Export Questions" enabled exactly when a workbook is open and the
    // user is logged in; STOP disabled.
    virtual void update_run_button_state() = 0;

    // After rows were inserted, deleted or moved: re-stripes and shows the scroll bar.
    virtual void on_treeview_change() = 0;

    // The sheet the selector names (the sheet the grid shows and saves go into).
    virtual QString get_sheetname() const = 0;
    // The sheet last loaded into the grid.
    virtual QString previous_sheet_selection() const = 0;

    // A copy of the workbook into the backups folder (any thread).
    virtual void create_backup(const QString& excel_file) = 0;

    // The path label under the grid.
    virtual QString filepath_label() const = 0;
    virtual void set_filepath_label(const QString& text) = 0;

    // Where what sits on the shown sheet's rows (its filter, its drawings) stands as the grid last
    // wrote or read the sheet, for an undo snapshot; none while the grid mirrors no sheet.
    virtual std::optional<RowPlaces> row_places() const { return std::nullopt; }
    // The next write of the grid into that sheet puts them there again (an undo or redo).
    virtual void put_back_row_places(const RowPlaces& places) { static_cast<void>(places); }
    // Why the grid's rows may not be moved, put in or taken out on the shown sheet (a table), in
    // Korean with what the teacher can do; empty when they may.
    virtual QString row_operation_refusal() const { return {}; }

    // The grid, the sheet selector, the store behind them, the log and the run-time values.
    virtual GridModel& treeview() = 0;
    virtual SheetSelectorModel& sheet_selector() = 0;
    virtual WorkbookStore& store() = 0;
    virtual Logger& log() = 0;
    virtual RuntimeState& values() = 0;
};

}  // namespace sorvik::workbook

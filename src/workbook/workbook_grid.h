// The main window's workbook logic: which workbook is open, the grid and the sheet selector
// that mirror one sheet of it, opening, creating and reopening workbooks, the path label, the
// run buttons, backups and the recent-files list. The main window owns one WorkbookGrid,
// implements GridHost for the widgets and dialogs, and hands the WorkbookGrid to every window
// as its GridServices.
#pragma once

#include "workbook/app_files.h"
#include "workbook/grid_merge.h"
#include "workbook/grid_model.h"
#include "workbook/grid_row_moves.h"
#include "workbook/row_operations.h"
#include "workbook/grid_services.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <functional>
#include <optional>

namespace sorvik::workbook {

// Filters of the open and save dialogs.
inline const QString EXCEL_FILE_FILTER = QStringLiteral("Excel files (*.xlsx);;All files (*.*)");

// The path label's text while a workbook is open, and while none is.
QString open_workbook_label_text(const QString& excel_file);
QString no_workbook_label_text();

// The grid's way of writing rows into a sheet (every value trimmed, formats kept, rows below
// the last one dropped).
xlsx::SheetContent sheet_from_grid(xlsx::SheetContent content, const std::vector<QStringList>& rows);
// The same from the grid's spans: a run of blank rows writes nothing.
xlsx::SheetContent sheet_from_grid(xlsx::SheetContent content, const std::vector<GridSpan>& rows);

// Writes `rows` into the sheet as a grid save does, with its duties (the last saved file, a
// backup), but as a writer other than the grid: the undo history drops that sheet's snapshots,
// and the grid must be reloaded from the sheet afterwards. False (with `error`) when nothing
// was written.
bool write_grid_rows(GridServices& services, const QString& excel_file, const QString& sheet_name,
                     const std::vector<QStringList>& rows, QString* error = nullptr);

// What the widget side gives the logic: the UI thread's queue, message boxes and file dialogs,
// and word that a shown state changed. The main window implements it (StandardGridHost routes
// the dialogs through shared/ui/dialogs.h).
class GridHost {
public:
    virtual ~GridHost() = default;
    // Runs `fn` later on the UI thread, after the events already queued; any thread may call it.
    // The default queues it on the application object's thread.
    virtual void post_to_ui(std::function<void()> fn);
    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    // Empty for Cancel. The save dialog asks before replacing an existing file.
    virtual QString ask_open_file_name(const QString& filter) = 0;
    virtual QString ask_save_file_name(const QString& filter) = 0;
    virtual void run_buttons_changed() {}
    virtual void filepath_label_changed() {}
    virtual void recent_files_menu_changed() {}
};

struct RunButtonState {
    bool make_questions = false;    // 출제유형_button
    bool export_questions = false;  // 추출유형_button
    bool abort = false;             // abort_button (STOP)
};

class WorkbookGrid : public GridServices {
public:
    explicit WorkbookGrid(GridHost& host, WorkbookStore& store = workbook_store(), RuntimeState& values = runtime());

    // What the main window's construction does here, in order: read the recent files, give the
    // grid 30 blank rows, reopen the last saved workbook, set the path label, clean the backups.
    void start_up();

    // ---- GridServices ----
    void load_excel_into_treeview(const QString& excel_file, const QString& sheet_name) override;
    bool save_treeview_to_excel(const QString& excel_file, const QString& sheet_name) override;
    void update_sheet_selector(const QString& excel_file, std::function<void()> callback = {}) override;
    void update_sheet_selector_realtime(const QString& excel_file, const QString& sheet_name) override;
    void add_to_recent_files(const QString& file_path) override;
    void new_새파일저장묻기() override;
    bool load_file_from_server(const QString& file_path) override;
    void update_run_button_state() override;
    void on_treeview_change() override;
    QString get_sheetname() const override { return selector_.current(); }
    QString previous_sheet_selection() const override { return previous_sheet_selection_; }
    void create_backup(const QString& excel_file) override;
    QString filepath_label() const override { return filepath_label_; }
    void set_filepath_label(const QString& text) override;
    GridModel& treeview() override { return grid_; }
    SheetSelectorModel& sheet_selector() override { return selector_; }
    WorkbookStore& store() override { return store_; }
    Logger& log() override { return app_logger(); }
    RuntimeState& values() override { return rt_; }

    xlsx::Status load_excel_into_treeview_with_wb(const QString& excel_file, const QString& sheet_name,
                                                  WorkbookReader& wb) override;
    std::optional<RowPlaces> row_places() const override;
    void put_back_row_places(const RowPlaces& places) override;
    QString row_operation_refusal() const override;

    // The grid's own sort of the shown sheet (sort_sheet as the grid writes), and the grid loaded
    // from it again, its rows keeping their ids when the grid held what the sheet held.
    SortOutcome sort_shown_sheet(const QString& excel_file, const QString& sheet, bool ascending, QString* error);

    // ---- the rest of the main window's workbook operations ----
    // The user picked a sheet in the selector: reloads the grid when the choice changed.
    void on_sheet_select(const QString& selected_value);
    // "Open File", "파일 열기" and the "최근 파일" entries. True when a workbook was opened.
    bool load_file(const std::optional<QString>& file_path = std::nullopt);
    // Start-up reopen of the workbook named by "last_saved_file.json".
    void load_recent_file();
    void clear_treeview(GridModel& treeview) { treeview.clear(); }

    void cleanup_old_backups();
    void cleanup_all_old_backups();

    // Recent files and their submenu.
    void load_recent_files() { recent_.load(); }
    void save_recent_files() { recent_.save(); }
    void update_recent_files_menu();
    void clear_recent_files();
    // The submenu exists from this call on (it is built after the start-up reopen).
    void set_recent_files_menu_built();
    const QStringList& recent_files() const { return recent_.paths(); }
    const std::vector<RecentMenuEntry>& recent_files_menu() const { return recent_menu_; }

    const RunButtonState& run_buttons() const { return run_buttons_; }

    // Called for every sheet row a load puts into the grid, before the grid shows it. Tests make
    // it throw std::bad_alloc to run out of memory at that stage.
    void set_grid_stage_hook(std::function<void()> hook) { grid_stage_hook_ = std::move(hook); }

private:
    // The workbook's sheet names become the selector's choices; none (the error box shown)
    // when the workbook cannot be read.
    std::optional<QStringList> refill_selector(const QString& excel_file);

    struct LoadedSheet {
        bool found = false;
        SheetTexts rows;
        std::uint64_t revision = 0;
        xlsx::SheetContent skeleton;  // the sheet's cells without their values: formats and widths
    };
    // A sheet's rows made into grid rows beside the grid on show, with their row map, sync base
    // (revision still to be set) and formats: the shown grid changes only once all of it exists.
    struct StagedGrid {
        GridModel grid;
        RowIdMap map;
        GridSyncBase base;
        xlsx::SheetContent skeleton;
    };
    xlsx::Status read_for_grid(WorkbookReader& wb, const QString& sheet_name, LoadedSheet& out);
    // Throws std::bad_alloc when memory runs out; nothing on show has changed then.
    StagedGrid stage_grid(const QString& excel_file, const QString& sheet_name, const LoadedSheet& loaded) const;
    void show_staged(StagedGrid staged);
    xlsx::Status fill_grid(const QString& excel_file, const QString& sheet_name,
                           const xlsx::Status& read_status, const LoadedSheet& loaded);
    // Opening for the grid: reads the sheet that becomes "대기열" and builds its grid rows first,
    // and only then names it and saves, so a file that does not read as a workbook, or does not
    // fit in memory, is never written. `read_status` tells how the read of that sheet went when it
    // failed without making the file invalid; `staged` holds the rows when it succeeded.
    xlsx::Status open_for_grid(const QString& path, LoadedSheet& loaded, xlsx::Status& read_status, QStringList& names,
                               std::optional<StagedGrid>& staged, const std::function<void()>& before_naming = {});
    void show_loaded_waiting_sheet(const QString& path, const QStringList& names, const xlsx::Status& read_status,
                                   const LoadedSheet& loaded, std::optional<StagedGrid>& staged,
                                   xlsx::Status* filled);
    void report_save_failure(const QString& excel_file, const QString& sheet_name, const QString& why);
    bool open_workbook(const QString& path, std::optional<QString> previous);
    void report_open_failure(const QString& path, const xlsx::Error& e);
    QString normalise_file_name(const QString& path);

    GridHost& host_;
    WorkbookStore& store_;
    RuntimeState& rt_;
    GridModel grid_;
    SheetSelectorModel selector_;
    RecentFiles recent_;
    std::vector<RecentMenuEntry> recent_menu_;
    bool recent_menu_built_ = false;
    QString previous_sheet_selection_ = QStringLiteral("대기열");
    QString filepath_label_;
    RunButtonState run_buttons_;
    // The sheet as the grid last loaded or saved it, and its formats: while nobody else wrote the
    // sheet since, a save needs nothing more from the file.
    std::optional<GridSyncBase> base_;
    xlsx::SheetContent base_skeleton_;
    // Where an undo puts what sits on the rows back at the next save (put_back_row_places).
    std::optional<RowPlaces> put_back_;
    // Why the last load of the grid failed, while the grid shows no sheet because of it.
    std::optional<xlsx::Error> load_failure_;
    std::function<void()> grid_stage_hook_;
};

}  // namespace sorvik::workbook

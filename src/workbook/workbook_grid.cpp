#include "workbook/workbook_grid.h"

#include "shared/constants.h"
#include "workbook/backups.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"
#include "workbook/grid_row_moves.h"
#include "workbook/row_operations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace sorvik::workbook {

namespace {
void note(const QString& text) { root_logger().warning(text); }

QStringList five_values(const QStringList& values) {
    QStringList out = values.mid(0, GRID_COLUMNS);
    while (out.size() < GRID_COLUMNS) out.append(QString());
    return out;
}

// Every cell keeps its format and loses its value.
void clear_values(xlsx::SheetContent& content) {
    for (auto& row : content.rows)
        for (auto& [column, cell] : row.value) {
            cell.type = xlsx::CellType::Empty;
            cell.text = QString();
            cell.formula = QString();
        }
}

// The rows' formats of a sheet whose values were cleared: the rows with settings or with a cell
// that has a format (or keeps rich text for its text), and in them only those cells.
xlsx::Sparse<xlsx::Row> row_formats(const xlsx::SheetContent& content) {
    xlsx::Sparse<xlsx::Row> out;
    for (const auto& [number, row] : content.rows) {
        xlsx::Row kept;
        kept.format = row.format;
        for (const auto& [column, cell] : row)
            if (cell.style != 0 || cell.wrap || cell.shared_item != 0 || !cell.runs.empty()) kept.append(column, cell);
        if (!kept.format.empty() || !kept.empty()) out.append(number, std::move(kept));
    }
    return out;
}

// The text of an error that says a workbook does not fit in memory (or in the reader's limits),
// naming the file and its size, for the red log line of a failed open.
QString too_large_text(const QString& path, const xlsx::Error& e) {
    const QString size = QStringLiteral("%1 bytes").arg(WorkbookStore::stamp_of(path).size);
    return e.message.contains(size) ? e.message : QStringLiteral("%1 (%2, %3)").arg(e.message, path, size);
}

}  // namespace

// The grid's save: every cell of the sheet loses its value (keeping its format), then the grid's
// values go in from column A, trimmed; rows below the grid's last row are dropped. Runs of blank
// rows write nothing but the grid's last row, which the sheet keeps as its extent even when blank.
xlsx::SheetContent sheet_from_grid(xlsx::SheetContent content, const std::vector<GridSpan>& rows) {
    clear_values(content);
    int row = 1;
    for (const GridSpan& span : rows) {
        for (int k = 0; k < span.count; ++k)
            for (int j = 0; j < span.values.size(); ++j) {
                const QString v = span.values[j].trimmed();
                if (v.isEmpty()) continue;
                xlsx::Cell& cell = content.at(row + k, j + 1);
                cell.type = xlsx::CellType::Text;
                cell.text = v;
            }
        row += span.count;
    }
    content.rows.truncate(row - 1);
    if (row - 1 > content.rows.last_index()) content.rows.append(row - 1, xlsx::Row{});
    return content;
}

xlsx::SheetContent sheet_from_grid(xlsx::SheetContent content, const std::vector<QStringList>& rows) {
    std::vector<GridSpan> spans;
    spans.reserve(rows.size());
    for (const QStringList& r : rows) spans.push_back(GridSpan{0, 1, r, {}});
    return sheet_from_grid(std::move(content), spans);
}

bool write_grid_rows(GridServices& services, const QString& excel_file, const QString& sheet_name,
                     const std::vector<QStringList>& rows, QString* error) {
    SaveBackup backup(excel_file);
    auto st = services.store().modify(
        excel_file,
        [&](WorkbookEdit& e) -> xlsx::Status {
            if (!e.has_sheet(sheet_name)) {
                xlsx::Error gone{xlsx::ErrorCode::NoSuchSheet, QStringLiteral("No sheet named \"%1\"").arg(sheet_name)};
                gone.sheet = sheet_name;
                return gone;
            }
            auto content = e.read_sheet(sheet_name);
            if (!content) return content.error();
            return e.replace_sheet(sheet_name, sheet_from_grid(std::move(content).value(), rows));
        },
        ModifyOptions{Writer::Other, false, backup.copier()});
    if (!st) {
        if (error) *error = failure_text(st.error());
        return false;
    }
    write_last_saved_file(excel_file);
    backup.place();
    return true;
}

QString open_workbook_label_text(const QString& excel_file) {
    return QStringLiteral(
               "위에서 특정 행을 더블클릭하여 지문을 입력하거나 내용을 편집할 수 있습니다. 아래 엑셀 파일을 "
               "직접 열어보면 오류가 발생할 수 있습니다.\n현재 파일 경로 (클릭 시 이동): ") +
           excel_file;
}

QString no_workbook_label_text() {
    return QStringLiteral(
        "위에서 빈 행을 더블클릭하여 지문을 입력할 수 있으며, 이미 내용이 있는 경우 더블클릭하여 편집할 수 "
        "있습니다.\n현재 파일 경로: 없음");
}

void GridHost::post_to_ui(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

WorkbookGrid::WorkbookGrid(GridHost& host, WorkbookStore& store, RuntimeState& values)
    : host_(host), store_(store), rt_(values) {}

void WorkbookGrid::start_up() {
    load_recent_files();
    grid_.clear();
    for (int i = 0; i < WAITING_SHEET_MIN_ROWS; ++i) grid_.append_row(five_values({}));
    grid_.restripe();
    load_recent_file();
    set_filepath_label(rt_.excel_file ? open_workbook_label_text(*rt_.excel_file) : no_workbook_label_text());
    cleanup_old_backups();
    cleanup_all_old_backups();
}

// ---- loading ----

xlsx::Status WorkbookGrid::read_for_grid(WorkbookReader& wb, const QString& sheet_name, LoadedSheet& out) {
    out.found = wb.has_sheet(sheet_name);
    if (!out.found) return {};
    auto content = wb.read_sheet(sheet_name);
    if (!content) return content.error();
    out.rows = texts_of(content.value());
    out.revision = wb.revision(sheet_name);
    out.skeleton = std::move(content).value();
    clear_values(out.skeleton);
    return {};
}

WorkbookGrid::StagedGrid WorkbookGrid::stage_grid(const QString& excel_file, const QString& sheet_name,
                                                  const LoadedSheet& loaded) const {
    StagedGrid staged{grid_.successor(), {}, {}, {}};
    GridModel& grid = staged.grid;
    // The rows without a value between the filled ones go in as runs of one shared blank row:
    // they cost nothing until someone changes one of them.
    const QStringList blank = five_values({});
    int next = 1;
    for (const auto& [number, texts] : loaded.rows.rows()) {
        if (grid_stage_hook_) grid_stage_hook_();
        if (number > next) staged.map.add(next, grid.append_rows(number - next, blank), number - next);
        staged.map.add(number, grid.append_row(SheetTexts::list_of(texts, GRID_COLUMNS)));
        next = number + 1;
    }
    // Blank rows up to the last row the sheet holds, as one run.
    if (const int last = loaded.skeleton.row_count(); last >= next)
        staged.map.add(next, grid.append_rows(last - next + 1, blank), last - next + 1);
    staged.base = sync_base_of(grid, WorkbookStore::key_of(excel_file), sheet_name, loaded.revision);
    grid.restripe();
    if (sheet_name == WAITING_SHEET && grid.row_count() < WAITING_SHEET_MIN_ROWS)
        grid.append_rows(WAITING_SHEET_MIN_ROWS - grid.row_count(), blank);
    // Each row's formats go with the grid row made of it; the sheet keeps the rest.
    grid.set_formats_by_position(row_formats(loaded.skeleton));
    staged.skeleton = loaded.skeleton;
    staged.skeleton.rows.clear();
    return staged;
}

void WorkbookGrid::show_staged(StagedGrid staged) {
    load_failure_.reset();
    rt_.row_to_treeview_id_map = std::move(staged.map);
    grid_.take_rows_of(std::move(staged.grid));
    base_ = std::move(staged.base);
    base_skeleton_ = std::move(staged.skeleton);
    grid_.show_scrollbar();
}

xlsx::Status WorkbookGrid::fill_grid(const QString& excel_file, const QString& sheet_name,
                                     const xlsx::Status& read_status, const LoadedSheet& loaded) {
    // The grid was emptied before the read. Rows are shown only once the whole sheet has been
    // read and made into grid rows, so a failed load never leaves part of a sheet that a later
    // save would write back.
    auto failed = [&](const xlsx::Error& e) -> xlsx::Status {
        grid_.mark_failed_load();
        load_failure_ = e;
        log().error(QStringLiteral("Error loading Excel file into treeview: ") + e.message);
        note(QStringLiteral("grid load of '%1' in %2 failed (code %3)")
                 .arg(sheet_name, excel_file)
                 .arg(static_cast<int>(e.code)));
        return e;
    };
    if (!read_status) return failed(read_status.error());
    if (!loaded.found) {
        grid_.mark_failed_load();
        log().error(QStringLiteral("Sheet %1 not found in the workbook.").arg(sheet_name));
        xlsx::Error missing{xlsx::ErrorCode::NoSuchSheet, QStringLiteral("Sheet %1 not found").arg(sheet_name)};
        missing.sheet = sheet_name;
        load_failure_ = missing;
        return missing;
    }
    std::optional<StagedGrid> staged;
    try {
        staged.emplace(stage_grid(excel_file, sheet_name, loaded));
    } catch (const std::bad_alloc&) {
        return failed(xlsx::Error{xlsx::ErrorCode::TooLarge,
                                  QStringLiteral("Not enough memory to show the sheet %1 of %2 (%3 bytes)")
                                      .arg(sheet_name, excel_file)
                                      .arg(WorkbookStore::stamp_of(excel_file).size)});
    }
    show_staged(std::move(*staged));
    return {};
}

void WorkbookGrid::load_excel_into_treeview(const QString& excel_file, const QString& sheet_name) {
    previous_sheet_selection_ = sheet_name;
    if (excel_file.isEmpty() || sheet_name.isEmpty()) {
        log().error(QStringLiteral("excel_file이 없습니다."));
        return;
    }
    rt_.row_to_treeview_id_map.clear();
    grid_.clear();
    base_.reset();
    LoadedSheet loaded;
    auto st = store_.read(excel_file, [&](WorkbookReader& wb) { return read_for_grid(wb, sheet_name, loaded); });
    (void)fill_grid(excel_file, sheet_name, st, loaded);
}

xlsx::Status WorkbookGrid::load_excel_into_treeview_with_wb(const QString& excel_file, const QString& sheet_name,
                                                            WorkbookReader& wb) {
    previous_sheet_selection_ = sheet_name;
    if (excel_file.isEmpty() || sheet_name.isEmpty()) {
        log().error(QStringLiteral("excel_file이 없습니다."));
        return xlsx::Error{xlsx::ErrorCode::InvalidArgument, QStringLiteral("no workbook")};
    }
    rt_.row_to_treeview_id_map.clear();
    grid_.clear();
    base_.reset();
    LoadedSheet loaded;
    auto st = read_for_grid(wb, sheet_name, loaded);
    return fill_grid(excel_file, sheet_name, st, loaded);
}

// ---- saving ----

void WorkbookGrid::report_save_failure(const QString& excel_file, const QString& sheet_name, const QString& why) {
    log().error(QStringLiteral("'%1' 시트를 저장하지 못했습니다: %2\n(파일 경로: %3)").arg(sheet_name, why, excel_file));
    host_.show_error(QStringLiteral("오류"),
                     QStringLiteral("변경 내용을 '%1' 시트에 저장하지 못했습니다.\n%2").arg(sheet_name, why));
}

bool WorkbookGrid::save_treeview_to_excel(const QString& excel_file, const QString& sheet_name) {
    if (excel_file.isEmpty() || sheet_name.isEmpty()) {
        // No workbook open: the grid is a scratch sheet until a file is made for it.
        note(QStringLiteral("grid not saved: no workbook open"));
        return false;
    }
    if (!QFileInfo(excel_file).isFile()) {
        // Moved or deleted since it was opened: what the grid shows is in no file any more.
        report_save_failure(
            excel_file, sheet_name,
            with_system_text(QStringLiteral("파일이 열린 뒤에 다른 곳으로 옮겨졌거나 지워져서, 화면에 보이는 변경 내용은 "
                                            "저장되지 않았습니다. 파일을 지금 있는 곳에서 다시 연 뒤 같은 변경을 다시 해 "
                                            "주시거나, 상단 메뉴의 '설정' → '백업 파일 보기'에서 백업된 파일을 열어 주세요."),
                             QStringLiteral("%1: no such file").arg(QDir::toNativeSeparators(excel_file))));
        return false;
    }
    if (grid_.failed_load()) {
        // Said with the load's own reason: what the teacher can do depends on why it failed.
        report_save_failure(excel_file, sheet_name,
                            QStringLiteral("시트를 불러오지 못한 상태라 빈 표로 시트를 덮어쓰지 않았습니다. 불러오지 못한 "
                                           "까닭:\n") +
                                (load_failure_ ? failure_text(*load_failure_)
                                               : QStringLiteral("시트를 다시 불러온 뒤 편집하세요.")));
        return false;
    }

    const QString key = WorkbookStore::key_of(excel_file);
    const bool has_base = base_ && base_->key == key && base_->sheet == sheet_name;
    std::vector<GridSpan> written;
    GridMerge merge;
    bool merged = false;
    std::uint64_t new_revision = 0;
    bool missing_sheet = false;
    xlsx::SheetContent skeleton;
    // Copied from the new file while the save puts it on disk; into its slot once it is saved.
    SaveBackup backup(excel_file);

    auto st = store_.modify(
        excel_file,
        [&](WorkbookEdit& e) -> xlsx::Status {
            if (!e.has_sheet(sheet_name)) {
                missing_sheet = true;
                return xlsx::Error{xlsx::ErrorCode::NoSuchSheet,
                                   QStringLiteral("Sheet %1 not found in the workbook.").arg(sheet_name)};
            }
            if (has_base && e.revision(sheet_name) == base_->revision) {
                // The sheet is as the grid last saw it: its formats are known, nothing to read. What
                // sits on its rows goes where the grid's rows went; each row's formats are where the
                // grid has its row now.
                skeleton = base_skeleton_;
                const bool own_places = put_back_ && put_back_->workbook == key && put_back_->sheet == sheet_name;
                if (!skeleton.anchors.tables)
                    static_cast<void>(move_with_grid_rows(skeleton, grid_row_moves(*base_, grid_), sheet_name,
                                                          own_places ? &*put_back_ : nullptr));
                skeleton.rows = grid_.formats_by_position();
            } else {
                auto content = e.read_sheet(sheet_name);
                if (!content) return content.error();
                if (has_base) {
                    // Someone else wrote this sheet since the grid last saw it.
                    merge = merge_grid_rows(grid_.rows(), *base_, texts_of(content.value()).dense());
                    for (const QStringList& r : merge.rows) written.push_back(GridSpan{0, 1, r, {}});
                    merged = true;
                }
                skeleton = std::move(content).value();
            }
            if (!merged) written = grid_.spans();
            new_revision = e.next_revision();
            xlsx::SheetContent content = sheet_from_grid(std::move(skeleton), written);
            skeleton = content;
            clear_values(skeleton);
            return e.replace_sheet(sheet_name, std::move(content));
        },
        ModifyOptions{Writer::Grid, false, backup.copier()});
    put_back_.reset();
    if (!st) {
        report_save_failure(excel_file, sheet_name,
                            missing_sheet ? QStringLiteral("'%1' 시트가 없습니다.").arg(sheet_name) : failure_text(st.error()));
        return false;
    }

    if (merged) {
        for (const auto& [id, values] : merge.grid_updates) grid_.set_values(id, values);
        for (const auto& [pos, values] : merge.grid_inserts) grid_.insert_row(pos, values);
        on_treeview_change();
        log().info(QStringLiteral("'%1' 시트가 작업 중에 바뀌어, 바뀐 내용을 화면의 표와 합쳐 저장했습니다.").arg(sheet_name));
    }
    base_ = sync_base_of(grid_, key, sheet_name, new_revision);
    grid_.set_formats_by_position(row_formats(skeleton));
    base_skeleton_ = std::move(skeleton);
    base_skeleton_.rows.clear();

    write_last_saved_file(excel_file);
    backup.place();
    return true;
}

// ---- what sits on the rows ----

std::optional<RowPlaces> WorkbookGrid::row_places() const {
    if (!base_) return std::nullopt;
    return RowPlaces{base_->key, base_->sheet, base_skeleton_.anchors.filter, base_skeleton_.anchors.pictures};
}

void WorkbookGrid::put_back_row_places(const RowPlaces& places) { put_back_ = places; }

QString WorkbookGrid::row_operation_refusal() const {
    if (!base_ || base_->sheet != get_sheetname()) return {};
    return grid_row_refusal(base_skeleton_.anchors, base_->sheet);
}

SortOutcome WorkbookGrid::sort_shown_sheet(const QString& excel_file, const QString& sheet, bool ascending, QString* error) {
    // The grid's rows stand row for sheet row while it holds what it last wrote or read: then they
    // keep their ids through the sort, and an undo finds them.
    const bool in_step = base_ && base_->key == WorkbookStore::key_of(excel_file) && base_->sheet == sheet &&
                         store_.revision(excel_file, sheet) == base_->revision && base_rows_in_place(*base_, grid_);
    const std::vector<GridSpan> before = grid_.spans();
    xlsx::RowMove move;
    const SortOutcome outcome = sort_sheet(store_, excel_file, sheet, ascending, error, Writer::Grid, nullptr, &move);
    if (outcome != SortOutcome::Sorted) return outcome;
    load_excel_into_treeview(excel_file, sheet);
    if (!in_step || grid_.failed_load() || !base_) return outcome;
    keep_ids_after_move(grid_, before, move);
    base_ = sync_base_of(grid_, base_->key, sheet, base_->revision);
    const int loaded_rows = static_cast<int>(rt_.row_to_treeview_id_map.size());
    RowIdMap map;
    int row = 0;
    for (const GridSpan& s : grid_.spans()) {
        const int mapped = std::min(s.count, loaded_rows - row);
        if (mapped > 0) map.add(row + 1, s.id, mapped);
        row += s.count;
    }
    rt_.row_to_treeview_id_map = std::move(map);
    return outcome;
}

// ---- sheet selector ----

void WorkbookGrid::on_sheet_select(const QString& selected_value) {
    // A sheet that did not load is loaded again when it is chosen again: the file may be back.
    if (selected_value != previous_sheet_selection_ || grid_.failed_load())
        load_excel_into_treeview(rt_.excel_file.value_or(QString()), selected_value);
    grid_.show_scrollbar();
    previous_sheet_selection_ = selected_value;
}

void WorkbookGrid::update_sheet_selector(const QString& excel_file, std::function<void()> callback) {
    host_.post_to_ui([this, excel_file, callback = std::move(callback)] {
        if (excel_file.isEmpty()) return;
        const auto names = refill_selector(excel_file);
        if (!names) return;
        if (!names->isEmpty()) selector_.set_current(names->first());
        if (callback) callback();
    });
}

void WorkbookGrid::update_sheet_selector_realtime(const QString& excel_file, const QString& sheet_name) {
    if (excel_file.isEmpty()) return;
    const auto names = refill_selector(excel_file);
    if (!names) return;
    selector_.set_current(names->contains(sheet_name) ? sheet_name : names->value(0));
}

std::optional<QStringList> WorkbookGrid::refill_selector(const QString& excel_file) {
    auto names = store_.sheet_names(excel_file);
    if (!names) {
        host_.show_error(QStringLiteral("Error"),
                         QStringLiteral("시트 선택기 업데이트 중 오류가 발생했습니다: ") + failure_text(names.error()));
        return std::nullopt;
    }
    selector_.set_values(names.value());
    return names.value();
}

// ---- opening ----

QString WorkbookGrid::normalise_file_name(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString composed = nfc(name);
    if (composed == name) return path;
    const QString target = QDir(info.path()).filePath(composed);
    // Never replace another file; a file system that treats both forms as one name lands here too.
    if (QFileInfo::exists(target)) {
        note(QStringLiteral("file name kept in its decomposed form: %1 exists").arg(target));
        return path;
    }
    QString err;
    if (!copy_file_keeping_times(path, target, false, &err)) {
        note(QStringLiteral("file name kept in its decomposed form: %1").arg(err));
        return path;
    }
    if (!QFile::remove(path)) note(QStringLiteral("cannot delete %1 after copying it to %2").arg(path, target));
    return target;
}

void WorkbookGrid::report_open_failure(const QString& path, const xlsx::Error& e) {
    if (e.is_invalid_file()) {
        host_.show_error(QStringLiteral("Error"), QStringLiteral("The selected file is not a valid Excel file or is corrupted."));
        log().error(QStringLiteral("파일을 불러오는데 실패했습니다."));
        if (e.code == xlsx::ErrorCode::TooLarge) log().error(too_large_text(path, e));
    } else {
        host_.show_error(QStringLiteral("Unexpected Error"),
                         QStringLiteral("An unexpected error occurred: ") + failure_text(e, FailureAt::Open));
        log().error(QStringLiteral("파일을 불러오는데 실패했습니다: ") + e.message);
    }
}

xlsx::Status WorkbookGrid::open_for_grid(const QString& path, LoadedSheet& loaded, xlsx::Status& read_status,
                                         QStringList& names, std::optional<StagedGrid>& staged,
                                         const std::function<void()>& before_naming) {
    auto st = store_.modify(
        path,
        [&](WorkbookEdit& e) -> xlsx::Status {
            const QString source = waiting_sheet_source(e);
            if (!source.isEmpty()) read_status = read_for_grid(e, source, loaded);
            if (!read_status && read_status.error().is_invalid_file()) return read_status;
            // The save below copies the parts nothing reads as they are: a damaged one must fail
            // the open rather than travel on into the rewritten file.
            if (auto verified = e.workbook().verify_parts(); !verified) return verified;
            // Memory running out here fails the open (the store reports it) before anything is
            // written or shown.
            if (read_status && loaded.found) staged.emplace(stage_grid(path, WAITING_SHEET, loaded));
            if (before_naming) before_naming();
            if (auto named = name_first_sheet_waiting(e); !named) return named;
            names = e.sheet_names();
            return {};
        },
        ModifyOptions{Writer::Other, true});
    if (!st) {
        staged.reset();
        return st;
    }
    // The sheet was read before it got its name: its revision is the one the save gave it.
    loaded.revision = store_.revision(path, WAITING_SHEET);
    if (staged) staged->base.revision = loaded.revision;
    // What saves of this workbook killed half-way left beside it goes now.
    remove_stray_save_files(path);
    return {};
}

void WorkbookGrid::show_loaded_waiting_sheet(const QString& path, const QStringList& names,
                                             const xlsx::Status& read_status, const LoadedSheet& loaded,
                                             std::optional<StagedGrid>& staged, xlsx::Status* filled) {
    selector_.set_values(names);
    selector_.set_current(WAITING_SHEET);
    previous_sheet_selection_ = WAITING_SHEET;
    if (staged) {
        show_staged(std::move(*staged));
        staged.reset();
        *filled = {};
        return;
    }
    // The sheet did not read: the grid shows no rows and refuses to be saved.
    rt_.row_to_treeview_id_map.clear();
    grid_.clear();
    base_.reset();
    *filled = fill_grid(path, WAITING_SHEET, read_status, loaded);
}

bool WorkbookGrid::open_workbook(const QString& path, std::optional<QString> previous) {
    rt_.excel_file = path;
    auto fail = [&](const xlsx::Error& e) {
        report_open_failure(path, e);
        rt_.excel_file = previous;
        return false;
    };
    LoadedSheet loaded;
    xlsx::Status read;
    QStringList names;
    std::optional<StagedGrid> staged;
    if (auto st = open_for_grid(path, loaded, read, names, staged); !st) return fail(st.error());
    xlsx::Status filled;
    show_loaded_waiting_sheet(path, names, read, loaded, staged, &filled);
    if (!filled && filled.error().is_invalid_file()) return fail(filled.error());

    update_run_button_state();
    // The composed name only when the file really is there under it (the rename may not have
    // happened); otherwise the path that was opened.
    const QString composed = nfc(path);
    rt_.excel_file = (composed != path && same_file(path, composed)) ? composed : path;
    log().info(QStringLiteral("파일을 불러왔습니다.\n(파일 경로: ") + *rt_.excel_file);
    set_filepath_label(open_workbook_label_text(*rt_.excel_file));
    write_last_saved_file(*rt_.excel_file);
    add_to_recent_files(*rt_.excel_file);
    return true;
}

bool WorkbookGrid::load_file(const std::optional<QString>& file_path) {
    if (rt_.processing_flag) {
        host_.show_error(QStringLiteral("Error"), QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."));
        return false;
    }
    if (rt_.excel_file) save_treeview_to_excel(*rt_.excel_file, get_sheetname());
    const std::optional<QString> previous = rt_.excel_file;
    QString path = file_path.value_or(QString());
    if (!file_path) {
        path = host_.ask_open_file_name(EXCEL_FILE_FILTER);
        if (path.isEmpty()) return false;
    }
    path = normalise_file_name(path);
    if (!QFileInfo(path).isFile()) {
        host_.show_error(QStringLiteral("Error"), QStringLiteral("The file does not exist: ") + path);
        log().error(QStringLiteral("파일이 존재하지 않습니다: ") + path);
        return false;
    }
    return open_workbook(path, previous);
}

bool WorkbookGrid::load_file_from_server(const QString& file_path) {
    if (rt_.processing_flag) {
        host_.show_error(QStringLiteral("Error"), QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."));
        return false;
    }
    const std::optional<QString> previous = rt_.excel_file;
    return open_workbook(file_path, previous);
}

void WorkbookGrid::load_recent_file() {
    const std::optional<QString> path = load_recent_file_info();
    if (!path || !QFileInfo(*path).isFile()) return;
    const QString last_file_path = *path;
    auto fail = [&](const xlsx::Error& e) {
        if (e.code == xlsx::ErrorCode::NotAZip || e.code == xlsx::ErrorCode::DamagedZip) {
            host_.show_error(QStringLiteral("파일 오류"),
                             QStringLiteral("Excel 파일(%1)이 손상되었거나 유효하지 않습니다. 상단 메뉴에서 '설정' → "
                                            "'백업 파일 보기'를 클릭하여 백업된 파일을 확인하세요.")
                                 .arg(last_file_path));
            log().error(QStringLiteral("최근에 사용한 엑셀 파일(%1)이 손상되어 불러오지 못했습니다.\n상단 메뉴에서 "
                                       "'설정' → '백업 파일 보기'를 클릭하여 백업된 파일을 확인하세요.")
                            .arg(last_file_path));
        } else {
            log().error(QStringLiteral("파일 로딩 중 오류 발생: ") +
                        (e.code == xlsx::ErrorCode::TooLarge ? too_large_text(last_file_path, e) : e.message));
        }
        delete_last_saved_file_info();
        rt_.excel_file.reset();
    };
    LoadedSheet loaded;
    xlsx::Status read;
    QStringList names;
    std::optional<StagedGrid> staged;
    auto st = open_for_grid(last_file_path, loaded, read, names, staged, [&] {
        log().info(QStringLiteral("최근에 사용한 파일을 불러왔습니다.\n(파일경로: %1)\n").arg(last_file_path));
    });
    if (!st) return fail(st.error());
    rt_.sheet_name = WAITING_SHEET;
    xlsx::Status filled;
    show_loaded_waiting_sheet(last_file_path, names, read, loaded, staged, &filled);
    if (!filled && filled.error().is_invalid_file()) return fail(filled.error());
    run_buttons_ = RunButtonState{true, true, false};
    host_.run_buttons_changed();
    rt_.excel_file = last_file_path;
    add_to_recent_files(last_file_path);
}

void WorkbookGrid::new_새파일저장묻기() {
    if (rt_.excel_file) {
        rt_.file_saved = true;
        return;
    }
    QString path = host_.ask_save_file_name(EXCEL_FILE_FILTER);
    if (path.isEmpty()) {
        log().info(QStringLiteral("저장이 취소되었습니다.\n"));
        rt_.file_saved = false;
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    if (auto st = store_.create(path, WAITING_SHEET); !st) {
        const QString why = failure_text(st.error(), FailureAt::Create);
        log().error(QStringLiteral("새 파일을 만들지 못했습니다: %1\n(파일 경로: %2)").arg(why, path));
        host_.show_error(QStringLiteral("오류"), QStringLiteral("새 파일을 만들지 못했습니다.\n") + why);
        rt_.file_saved = false;
        return;
    }
    rt_.file_saved = true;
    rt_.excel_file = path;
    rt_.sheet_name = WAITING_SHEET;
    save_treeview_to_excel(path, WAITING_SHEET);
    update_sheet_selector(path);
}

// ---- small services ----

void WorkbookGrid::update_run_button_state() {
    const bool on = rt_.excel_file.has_value() && rt_.is_logged_in;
    run_buttons_ = RunButtonState{on, on, false};
    host_.run_buttons_changed();
}

void WorkbookGrid::on_treeview_change() {
    grid_.restripe();
    grid_.show_scrollbar();
}

void WorkbookGrid::create_backup(const QString& excel_file) { workbook::create_backup(excel_file); }

void WorkbookGrid::set_filepath_label(const QString& text) {
    filepath_label_ = text;
    host_.filepath_label_changed();
}

void WorkbookGrid::cleanup_old_backups() { workbook::cleanup_old_backups(); }
void WorkbookGrid::cleanup_all_old_backups() { workbook::cleanup_all_old_backups(); }

void WorkbookGrid::add_to_recent_files(const QString& file_path) {
    recent_.add(file_path);
    update_recent_files_menu();
}

void WorkbookGrid::update_recent_files_menu() {
    if (!recent_menu_built_) return;
    recent_menu_ = recent_files_menu_entries(recent_.paths());
    host_.recent_files_menu_changed();
}

void WorkbookGrid::set_recent_files_menu_built() {
    recent_menu_built_ = true;
    update_recent_files_menu();
}

void WorkbookGrid::clear_recent_files() {
    recent_.clear();
    update_recent_files_menu();
    host_.show_info(QStringLiteral("알림"), QStringLiteral("최근 파일 목록이 삭제되었습니다."));
}

}  // namespace sorvik::workbook

/*
 * Moves whole-grid snapshots between an undo and a redo stack, restores them into the grid and
 * writes them to their sheet. save_state() must run before a change, since undo brings back
 * exactly what it recorded. The mutex guards the stacks and the remembered names, because
 * drop_sheet() may come from another thread; it is released while sheets are loaded or saved, so a
 * call back into this class can't deadlock.
 */
#include "workbook/undo_manager.h"

#include "shared/logging.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_store.h"

namespace sorvik::workbook {

namespace {
QString key_or_empty(const std::optional<QString>& f) { return f ? WorkbookStore::key_of(*f) : QString(); }
}  // namespace

UndoManager::UndoManager(GridServices& main_frame, std::function<void(const QString&)> select_sheet)
    : main_frame_(main_frame), store_(main_frame.store()), select_sheet_(std::move(select_sheet)) {
    seen_workbook_ = current_key();
    observer_ = store_.add_sheet_written_observer(
        [this](const QString& path, const QString& sheet) { drop_sheet(path, sheet); });
}

// The observer captures this object, so it must be gone before the stacks are.
UndoManager::~UndoManager() { store_.remove_sheet_written_observer(observer_); }

QString UndoManager::current_key() const { return key_or_empty(main_frame_.values().excel_file); }

GridSnapshot UndoManager::take(const GridModel& treeview, const QString& sheet) const {
    GridSnapshot s{current_key(), sheet, treeview.snapshot(), main_frame_.row_places()};
    // The places describe the sheet the grid was last in step with, which may be another one; then
    // only the rows are kept.
    if (s.places && (s.places->workbook != s.workbook || s.places->sheet != sheet)) s.places.reset();
    return s;
}

void UndoManager::save_state(GridModel& treeview) {
    workbook_changed(main_frame_.values().excel_file);
    const QString sheet = main_frame_.get_sheetname();
    GridSnapshot s = take(treeview, sheet);
    std::lock_guard lock(mutex_);
    undo_stack.push_back(std::move(s));
    // A new change starts a new branch, so the undone states no longer follow from it.
    redo_stack.clear();
    기억할시트이름_ = sheet;
}

bool UndoManager::undo(GridModel& treeview) { return step(treeview, undo_stack, redo_stack); }
bool UndoManager::redo(GridModel& treeview) { return step(treeview, redo_stack, undo_stack); }

// With A and B on the undo stack and the grid at C, undo restores B, leaves A and puts C on the
// redo stack; redo then restores C and puts B back.
bool UndoManager::step(GridModel& treeview, std::vector<GridSnapshot>& from, std::vector<GridSnapshot>& to) {
    workbook_changed(main_frame_.values().excel_file);
    GridSnapshot target;
    {
        std::lock_guard lock(mutex_);
        if (from.empty()) return false;
        // Copied and not yet popped, as loading its sheet can still fail or the history can change
        // meanwhile.
        target = from.back();
    }
    // The snapshot's own sheet comes first into the grid, so the grid, the selector and the
    // previous selection all name the sheet that is then restored and written.
    if (target.sheet != main_frame_.get_sheetname() || target.sheet != main_frame_.previous_sheet_selection()) {
        if (select_sheet_) select_sheet_(target.sheet);
        if (main_frame_.get_sheetname() != target.sheet || treeview.failed_load()) {
            std::lock_guard lock(mutex_);
            // Removing the entry lets the next attempt reach the one before it.
            if (!from.empty()) from.pop_back();
            app_logger().info(QStringLiteral("실행 취소할 시트 '%1'을(를) 불러올 수 없어 기록에서 지웁니다.").arg(target.sheet));
            return false;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // The history may have dropped this sheet while it was loading.
        if (from.empty() || from.back().sheet != target.sheet || from.back().workbook != target.workbook) return false;
        from.pop_back();
        // Taken before the restore below, so it holds the state being left.
        to.push_back(take(treeview, target.sheet));
    }
    treeview.restore(target.rows);
    // Must precede the save, which uses these places and then forgets them.
    if (target.places) main_frame_.put_back_row_places(*target.places);
    main_frame_.on_treeview_change();
    if (const auto& f = main_frame_.values().excel_file) main_frame_.save_treeview_to_excel(*f, target.sheet);
    main_frame_.sheet_selector().set_current(target.sheet);
    return true;
}

void UndoManager::clear() {
    std::lock_guard lock(mutex_);
    undo_stack.clear();
    redo_stack.clear();
}

void UndoManager::drop_sheet(const QString& path, const QString& sheet) {
    const QString key = WorkbookStore::key_of(path);
    std::lock_guard lock(mutex_);
    auto drop = [&](std::vector<GridSnapshot>& v) {
        std::erase_if(v, [&](const GridSnapshot& s) { return s.workbook == key && s.sheet == sheet; });
    };
    drop(undo_stack);
    drop(redo_stack);
}

void UndoManager::workbook_changed(const std::optional<QString>& excel_file) {
    const QString key = key_or_empty(excel_file);
    std::lock_guard lock(mutex_);
    // No open workbook counts as an empty key, so going from a scratch grid to a file also clears
    // the history.
    if (key == seen_workbook_) return;
    seen_workbook_ = key;
    undo_stack.clear();
    redo_stack.clear();
}

std::size_t UndoManager::undo_size() const {
    std::lock_guard lock(mutex_);
    return undo_stack.size();
}
std::size_t UndoManager::redo_size() const {
    std::lock_guard lock(mutex_);
    return redo_stack.size();
}
QString UndoManager::기억할시트이름() const {
    std::lock_guard lock(mutex_);
    return 기억할시트이름_;
}

}  // namespace sorvik::workbook

/*
 * Supplies the checks and message boxes shared by the workbook's tool windows and, built on them,
 * the deleting, creating and renaming of a sheet. Each of these three first asks refused(), then
 * checks the name, makes one store change, shows the outcome and reloads selector and grid. A name
 * conflict or a sheet already gone is found inside the store change and comes back through a
 * captured flag, while the returned Status carries failures.
 */
#include "workbook/sheet_tools.h"

#include "shared/constants.h"
#include "shared/file_failure_texts.h"
#include "workbook/grid_model.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_store.h"

#include <utility>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

bool refuse_while_processing(GridServices& services) {
    if (!services.values().processing_flag) return false;
    services.log().info(PROCESSING_REFUSAL_TEXT);
    return true;
}

std::optional<QString> open_workbook(const RuntimeState& values) {
    if (values.excel_file && !values.excel_file->isEmpty()) return *values.excel_file;
    return std::nullopt;
}

std::optional<QString> open_workbook_or_say_so(GridServices& services, const ShowMessage& show) {
    if (auto file = open_workbook(services.values())) return file;
    show(error_message(QStringLiteral("Error"), NO_WORKBOOK_TEXT));
    return std::nullopt;
}

// Both paths go through WorkbookStore::key_of, so the match rests on the store's key and not on
// equal text. An empty path on either side never matches, not even another empty one.
bool is_open_workbook(const RuntimeState& values, const QString& kept) {
    if (!values.excel_file || values.excel_file->isEmpty() || kept.isEmpty()) return false;
    return WorkbookStore::key_of(*values.excel_file) == WorkbookStore::key_of(kept);
}

ToolMessage info_message(const QString& title, const QString& text) { return {ToolMessage::Kind::Info, title, text}; }
ToolMessage warning_message(const QString& title, const QString& text) { return {ToolMessage::Kind::Warning, title, text}; }
ToolMessage error_message(const QString& title, const QString& text) { return {ToolMessage::Kind::Error, title, text}; }
ToolMessage workbook_failure(const QString& prefix, const QString& reason) {
    return error_message(QStringLiteral("Error"), prefix + reason);
}

ToolMessage workbook_failure(const QString& prefix, const xlsx::Error& e) {
    return workbook_failure(prefix, failure_text(e));
}

bool sheet_name_taken(const QStringList& names, const QString& name, const QString& except) {
    for (const QString& n : names) {
        // The exact match comes before the exception, so renaming "abc" to "abc" counts as taken.
        // Renaming "abc" to "ABC" passes: the old name is skipped as `except` before the
        // case-insensitive test could catch it.
        if (n == name) return true;
        if (!except.isEmpty() && n == except) continue;
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Rows and columns count from 1, and a count of 0 or less gives content without cells.
xlsx::SheetContent blank_sheet(int rows) {
    xlsx::SheetContent content;
    // A cell with a format and no value: the file keeps the row, no value is invented.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= GRID_COLUMNS; ++c) content.at(r, c).wrap = true;
    return content;
}

void show_sheet_after_change(GridServices& services, const QString& excel_file, const QString& sheet) {
    services.update_sheet_selector_realtime(excel_file, sheet);
    // The name is read back after the refill because the selector may have fallen back to another
    // sheet; loading `sheet` directly could leave grid and selector on different sheets.
    services.load_excel_into_treeview(excel_file, services.sheet_selector().current());
}

bool refused(GridServices& services, const QString& excel_file, const ShowMessage& show) {
    // A running job is tested first and leaves just a log line, while a window whose workbook is
    // no longer open gets a box.
    if (refuse_while_processing(services)) return true;
    if (!is_open_workbook(services.values(), excel_file)) {
        // The window belongs to a workbook that is no longer open: acting would reload selector
        // and grid from it, and the next grid save would write its rows into the open one.
        show(error_message(QStringLiteral("Error"), NO_WORKBOOK_TEXT));
        return true;
    }
    return false;
}

// ---- delete ----

SheetDeleteTool::SheetDeleteTool(GridServices& services, QString excel_file, QString sheet_name, ShowMessage show)
    : services_(services), excel_file_(std::move(excel_file)), sheet_name_(std::move(sheet_name)), show_(std::move(show)) {}

bool SheetDeleteTool::delete_sheet() {
    if (refused(services_, excel_file_, show_)) return false;
    if (sheet_name_.isEmpty()) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("No sheet selected. Please select a sheet.")));
        return false;
    }
    bool missing = false;
    const xlsx::Status st = services_.store().modify(excel_file_, [&](WorkbookEdit& e) -> xlsx::Status {
        // Checked inside the change because the name was captured when the window opened and the
        // sheet may be gone since. The empty Status counts as success, so the flag is what tells
        // that nothing was removed.
        if (!e.has_sheet(sheet_name_)) {
            missing = true;
            return {};
        }
        return e.remove_sheet(sheet_name_);
    });
    if (!st) {
        show_(workbook_failure(QStringLiteral("시트 삭제 중 오류가 발생했습니다: "), st.error()));
        return false;
    }
    if (missing) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("Selected sheet does not exist in the workbook.")));
        return false;
    }
    show_(info_message(QStringLiteral("Success"),
                       QStringLiteral("'%1' 유형이 성공적으로 삭제되었습니다. '대기열' 화면으로 전환합니다.").arg(sheet_name_)));
    show_sheet_after_change(services_, excel_file_, WAITING_SHEET);
    return true;
}

// ---- create ----

SheetCreateTool::SheetCreateTool(GridServices& services, QString excel_file, ShowMessage show)
    : services_(services), excel_file_(std::move(excel_file)), show_(std::move(show)) {}

bool SheetCreateTool::create_sheet(const QString& typed_name) {
    if (refused(services_, excel_file_, show_)) return false;
    // Trimming comes before the checks, so " A " is created as "A" and a name of spaces alone is
    // refused as empty.
    const QString name = typed_name.trimmed();
    if (name.isEmpty()) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("시트 이름을 입력하세요.")));
        return false;
    }
    bool exists = false;
    const xlsx::Status st = services_.store().modify(excel_file_, [&](WorkbookEdit& e) -> xlsx::Status {
        if (sheet_name_taken(e.sheet_names(), name)) {
            exists = true;
            return {};
        }
        auto added = e.add_sheet(name);
        if (!added) return added.error();
        // Adding and filling belong to one change, so a failure here does not leave a sheet
        // without its rows in the file.
        return e.replace_sheet(name, blank_sheet(NEW_SHEET_ROWS));
    });
    if (!st) {
        show_(workbook_failure(QStringLiteral("시트 생성 중 오류가 발생했습니다: "), st.error()));
        return false;
    }
    if (exists) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("시트 '%1'이(가) 이미 존재합니다.").arg(name)));
        return false;
    }
    show_(info_message(QStringLiteral("Success"), QStringLiteral("시트 '%1'이(가) 성공적으로 생성되었습니다.").arg(name)));

    show_sheet_after_change(services_, excel_file_, name);
    // The loaded grid may hold fewer than NEW_SHEET_ROWS rows, so blank ones are appended up to
    // that number: 0 loaded rows gain 30, 30 gain none. This must follow the reload, so that the
    // rows go to the new sheet, and precede the save.
    GridModel& grid = services_.treeview();
    while (grid.row_count() < NEW_SHEET_ROWS) grid.append_row(QStringList(GRID_COLUMNS, QString()));
    services_.on_treeview_change();
    // The grid's own save: the "last saved" record and a backup follow.
    services_.save_treeview_to_excel(excel_file_, name);
    return true;
}

// ---- rename ----

SheetRenameTool::SheetRenameTool(GridServices& services, QString excel_file, QString sheet_name, ShowMessage show)
    : services_(services), excel_file_(std::move(excel_file)), sheet_name_(std::move(sheet_name)), show_(std::move(show)) {}

bool SheetRenameTool::rename_sheet(const QString& typed_name) {
    if (refused(services_, excel_file_, show_)) return false;
    const QString name = typed_name.trimmed();
    if (name.isEmpty()) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("새 시트 이름을 입력하세요.")));
        return false;
    }
    bool exists = false;
    const QString old_name = sheet_name_;
    const xlsx::Status st = services_.store().modify(excel_file_, [&](WorkbookEdit& e) -> xlsx::Status {
        // Passing the current name as the exception allows a change of letter case alone; typing
        // the name unchanged still ends in the "already exists" box.
        if (sheet_name_taken(e.sheet_names(), name, old_name)) {
            exists = true;
            return {};
        }
        return e.rename_sheet(old_name, name);
    });
    if (!st) {
        show_(workbook_failure(QStringLiteral("시트 이름 변경 중 오류가 발생했습니다: "), st.error()));
        return false;
    }
    if (exists) {
        show_(error_message(QStringLiteral("Error"), QStringLiteral("시트 '%1'이(가) 이미 존재합니다.").arg(name)));
        return false;
    }
    show_(info_message(QStringLiteral("Success"),
                       QStringLiteral("시트 이름이 '%1'에서 '%2'으로 성공적으로 변경되었습니다.").arg(old_name, name)));
    // Set only after the store change succeeded, so a later call on this object finds the sheet
    // under its new name and a failed attempt keeps the old one.
    sheet_name_ = name;
    show_sheet_after_change(services_, excel_file_, name);
    return true;
}

}  // namespace sorvik::workbook

// The sorting tools of the "정렬" menu as plain code: the standard order of sheets, rows ordered
// by passage number in one sheet or in all of them, rows ordered as "대기열" lists their passage
// numbers, and the sheets put into the standard order with the empty ones removed. Each tool's
// change of the file is one store change as Writer::Other.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_services.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_tools.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <compare>
#include <map>
#include <vector>

namespace sorvik::workbook {

// The standard order of a sheet: the place in 시트_DEFAULT_ORDER of what its name makes it
// (sheet_role: the type of a type sheet, "대기열", a bare set name; numbered sets and the teacher's
// own sheets after all listed ones), then Normal before Hard before neither, then the name by
// character codes.
struct SheetSortKey {
    int position = 0;
    int level = 0;
    QString name;
    std::strong_ordering operator<=>(const SheetSortKey& o) const;
    bool operator==(const SheetSortKey& o) const = default;
};
SheetSortKey sheet_sort_key(const QString& name);
// The names in the standard order.
QStringList sorted_by_sheet_order(QStringList names);

// Rows of one sheet ordered as "대기열" lists their passage numbers: `queue_positions` maps a
// column A text of "대기열" to its place (the last place when it occurs twice). Rows whose column A
// is listed come in that order; the others follow, sorted ascending by passage number.
std::vector<platform::xlsx::Row> rows_in_queue_order(std::vector<platform::xlsx::Row> rows,
                                                     const std::map<QString, int>& queue_positions);
// The same order of the rows whose column A texts are `texts` (indices into it).
std::vector<std::size_t> queue_order(const std::vector<QString>& texts, const std::map<QString, int>& queue_positions);
std::map<QString, int> queue_positions(const platform::xlsx::SheetContent& waiting);
// Where the rows up to the last with a value go in that order; the rows after them stay.
platform::xlsx::RowMove queue_order_move(const platform::xlsx::SheetContent& content,
                                         const std::map<QString, int>& queue_positions);

struct SortAllResult {
    platform::xlsx::Status status;
    bool no_queue = false;        // method 3 found no sheet "대기열"; nothing was written
    std::vector<LeftSheet> left;  // sheets left as they were: what sits on their rows cannot move
};
// Every sheet of the program's (sheet_role) with rows, in one change: by passage number
// (ascending or not) or in the order of "대기열" (which itself stays as it is then). The teacher's
// own sheets stay as they are.
SortAllResult sort_all_sheets(WorkbookStore& store, const QString& path, bool ascending);
SortAllResult sort_all_sheets_by_queue(WorkbookStore& store, const QString& path);

// The sheets in the standard order; on each of the program's (sheet_role) widths 10, 80, 80, 20,
// 60 on A to E and every non-empty cell of those columns wrapped, the teacher's own sheets left as
// they are; every sheet without a value removed except "대기열". The removed names, in the new
// order.
platform::xlsx::Result<QStringList> sort_sheets_and_remove_empty(WorkbookStore& store, const QString& path);

// "지문번호 정렬 툴": sorting_method 1 (ascending), 2 (descending) or 3 (as "대기열").
class CombinedSortingTool {
public:
    CombinedSortingTool(GridServices& services, ShowMessage show);
    int sorting_method = 1;
    // Whether "현재 유형만 실행" can run under the chosen method.
    bool current_allowed() const { return sorting_method != 3; }
    // Each returns true when the window should close.
    bool execute_sorting_current();
    bool execute_sorting_all();

private:
    bool finished(const QString& file, const std::vector<LeftSheet>& left);
    GridServices& services_;
    ShowMessage show_;
};

// "유형순서 정렬 및 빈 시트 삭제 툴".
class SheetOrderTool {
public:
    SheetOrderTool(GridServices& services, ShowMessage show);
    // The label's text: the standard order.
    static QString description();
    // True when the window should close (after a run, also a failed one).
    bool execute_sheet_sorting();

private:
    GridServices& services_;
    ShowMessage show_;
};

}  // namespace sorvik::workbook

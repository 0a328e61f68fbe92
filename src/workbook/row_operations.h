// Row arithmetic of the main window's grid: moving, deleting, inserting and sorting rows.
// Plain functions over GridModel and sheet contents, so the rules are tested without widgets.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_model.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace sorvik::workbook {

// The ids in `ids` put in grid order (unknown ids dropped).
std::vector<int> in_grid_order(const GridModel& grid, const std::vector<int>& ids);

// Each selected row, from the top down, moves one place up unless it is the first row.
void move_rows_up(GridModel& grid, const std::vector<int>& selected);
// Each selected row, from the bottom up, moves one place down unless it is the last row.
void move_rows_down(GridModel& grid, const std::vector<int>& selected);

// Removes the selected rows and returns the id of the row to select next (0 when nothing was
// selected). When every row is selected, one row stays with its `columns` cells emptied.
int delete_rows(GridModel& grid, const std::vector<int>& selected, int columns = GRID_COLUMNS);

// Inserts a blank row above or below the top-most selected row, at the end when none is
// selected. The row has `columns` empty cells. Returns the new id.
int insert_blank_row(GridModel& grid, const std::vector<int>& selected, bool below, int columns = GRID_COLUMNS);

// Empties one column (0-based) in every row.
void clear_grid_column(GridModel& grid, int column);

// The order (indices into `keys`) that sorts rows by their column A value: blank values last in
// both directions; numbers compare as numbers when every non-blank value reads as a number, else
// texts by character code. Equal keys keep their order.
std::vector<std::size_t> passage_order(const std::vector<QString>& keys, bool ascending);
// Orders sheet rows by their column A value, as passage_order does.
void sort_rows_by_passage_number(std::vector<platform::xlsx::Row>& rows, bool ascending);

// Widths 10, 80, 80, 20, 60 on columns A to E: the sorted and tidied sheets' standard look.
void set_standard_widths(platform::xlsx::SheetContent& content);

// Which cells the standard look wraps besides those of columns A to E.
enum class WrapReach { StandardColumns, EveryCell };
// The standard look of a sheet the row tools rewrite: the widths above, and wrapping added to the
// cells' own formats in columns A to E of every row up to the last with a value (made where
// missing) and, with EveryCell, in every other cell the sheet holds. Nothing else of the
// sheet's formats changes.
void give_standard_look(platform::xlsx::SheetContent& content, WrapReach reach);

// Where the rows go when the sheet is sorted by column A (passage_order): the rows with a value
// there first; the blank ones, and the rows between that hold nothing, after them in their order;
// the rows after the last row with a value stay. None for a sheet without a value.
std::optional<platform::xlsx::RowMove> passage_sort_move(const platform::xlsx::SheetContent& content, bool ascending);
// Where the rows go when those whose column A text is one of `keys` are taken out (blank rows
// always stay), the rows below moving up.
platform::xlsx::RowMove removal_move(const platform::xlsx::SheetContent& content, const std::set<QString>& keys);

// A sheet a row tool left as it was, and why.
struct LeftSheet {
    QString name;
    platform::xlsx::Unmovable why = platform::xlsx::Unmovable::None;
    bool operator==(const LeftSheet&) const = default;
};
// Each sheet with why, in Korean: "제목_Normal (표), 주제_Normal (다른 행을 가리키는 수식)".
QString left_sheet_names(const std::vector<LeftSheet>& left);
// The line that opens a sort's completion box when it left sheets as they were: empty for none.
QString left_sheets_text(const std::vector<LeftSheet>& left);
// True when the cell (1-based) lies in the header row of one of the sheet's tables, or the sheet
// has a table whose header is not known: its text is a column name of the table, which a tool that
// writes cells must leave as it is.
bool in_table_header(const platform::xlsx::SheetAnchors& anchors, int row, int column);
// The line that opens a tool's box when it left sheets because it would have written a table's
// header row: empty for none.
QString left_for_table_text(const std::vector<LeftSheet>& left);
// What the teacher can do about a sheet whose table keeps a tool from its rows or its header row:
// one text for every box that names such a sheet.
extern const QString TABLE_ADVICE;
// `text`, then TABLE_ADVICE on a line of its own when a table left one of `left` as it was.
QString with_table_advice(const QString& text, const std::vector<LeftSheet>& left);

// Moves the rows of sheet `name` as `move` says, with what is anchored to them, and gives it the
// standard look; changes nothing and says why when something anchored cannot follow its rows.
platform::xlsx::Unmovable move_rows_of(platform::xlsx::SheetContent& content, const platform::xlsx::RowMove& move,
                                       const QString& name, WrapReach reach);

enum class SortOutcome { Sorted, EmptySheet, LeftAsItWas, Failed };
// Rewrites `sheet` of the workbook sorted by column A (all columns move with their row), widths
// of A to E 10, 80, 80, 20, 60 and every cell wrapped. A sheet whose rows cannot move with what is
// anchored to them is left as it was (`error` says why). The grid's own sort writes as
// Writer::Grid; the sorting tools as Writer::Other, so the undo history forgets the sheet.
// `moved`, when given, learns where the rows went.
SortOutcome sort_sheet(WorkbookStore& store, const QString& path, const QString& sheet, bool ascending,
                       QString* error = nullptr, Writer writer = Writer::Grid,
                       platform::xlsx::Unmovable* why = nullptr, platform::xlsx::RowMove* moved = nullptr);

}  // namespace sorvik::workbook

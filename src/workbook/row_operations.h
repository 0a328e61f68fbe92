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

// Orders sheet rows by their column A value: blank values last in both directions; numbers
// compare as numbers when every non-blank value reads as a number, else texts by character code.
// Equal keys keep their order.
void sort_rows_by_passage_number(std::vector<platform::xlsx::Row>& rows, bool ascending);

// Widths 10, 80, 80, 20, 60 on columns A to E: the sorted and tidied sheets' standard look.
void set_standard_widths(platform::xlsx::SheetContent& content);

// A sheet written anew from these rows (formats of the old cells dropped): widths of A to E 10,
// 80, 80, 20, 60 and every cell wrapped.
platform::xlsx::SheetContent formatted_sheet(const std::vector<platform::xlsx::Row>& rows);

// The rows of `content` up to its last row with a value; trailing blank rows are not rows.
std::vector<platform::xlsx::Row> value_rows(const platform::xlsx::SheetContent& content);

// `content` without its rows whose column A value is one of `keys` (blank rows always stay), the
// rows below moving up, formatted as above. Walks only the rows the sheet holds.
platform::xlsx::SheetContent rows_without(const platform::xlsx::SheetContent& content, const std::set<QString>& keys);

// `content` sorted by column A and formatted as above; none for a sheet without rows.
std::optional<platform::xlsx::SheetContent> sorted_sheet_content(const platform::xlsx::SheetContent& content,
                                                                 bool ascending);

enum class SortOutcome { Sorted, EmptySheet, Failed };
// Rewrites `sheet` of the workbook sorted by column A (all columns move with their row), widths
// of A to E 10, 80, 80, 20, 60 and every cell wrapped. The grid's own sort writes as
// Writer::Grid; the sorting tools as Writer::Other, so the undo history forgets the sheet.
SortOutcome sort_sheet(WorkbookStore& store, const QString& path, const QString& sheet, bool ascending,
                       QString* error = nullptr, Writer writer = Writer::Grid);

}  // namespace sorvik::workbook

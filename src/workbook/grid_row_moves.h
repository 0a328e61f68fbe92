// The grid's row operations as moves of the sheet's rows, so that what sits on a sheet's rows
// besides their texts (pictures within one row, the filter, comments, links) goes where the
// grid's rows went, through the moves of the row tools (platform/xlsx.h: RowMove,
// SheetContent::move_rows). The grid knows its rows by id: the sheet as the grid last wrote or
// read it (GridSyncBase) and the grid as it stands now give the moves.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_merge.h"
#include "workbook/grid_model.h"

#include <QString>
#include <optional>
#include <vector>

namespace sorvik::workbook {

// The moves that make the base's rows the grid's: the rows the grid no longer has taken out, then
// the rows that changed places put in their new order, then the grid's new rows put in where they
// stand; each a move of its own, so that a filter shrinks with the rows taken out, keeps its place
// when rows trade places, and grows with rows put in inside it. None of them when the rows did not
// move.
std::vector<platform::xlsx::RowMove> grid_row_moves(const GridSyncBase& base, const GridModel& grid);

// True when every row of the base stands where it stood, only rows after them added (the blank
// rows "대기열" is padded with, rows added at the end).
bool base_rows_in_place(const GridSyncBase& base, const GridModel& grid);

// Where what sits on a sheet's rows stood (its filter and its drawings), kept with an undo
// snapshot so that the undo puts them back where they were, whatever the rows' moves back would
// make of them.
struct RowPlaces {
    QString workbook;  // WorkbookStore::key_of
    QString sheet;
    std::optional<platform::xlsx::SheetAnchors::Span> filter;
    std::vector<platform::xlsx::SheetAnchors::Span> pictures;
    bool operator==(const RowPlaces&) const = default;
};

// The content of a sheet as the grid writes it (its rows' formats left to the grid) with the moves
// made on what sits on its rows, and `places` (when given) put back: false, with the content as
// it was, when something on the rows cannot follow them (the grid's rows then go in by position
// as they stand, and what sits on the sheet stays where it is).
bool move_with_grid_rows(platform::xlsx::SheetContent& skeleton, const std::vector<platform::xlsx::RowMove>& moves,
                         const QString& sheet, const RowPlaces* places);

// The grid reloaded after its sheet's rows were moved as `move` (the grid's own sort) gets back
// the ids its rows had before (`before`, the grid's spans then, row for sheet row), so that an
// undo knows them; rows without an earlier row keep the ids the load gave them.
void keep_ids_after_move(GridModel& grid, const std::vector<GridSpan>& before, const platform::xlsx::RowMove& move);

// Why the grid's rows may not be moved, put in or taken out on the sheet `sheet` whose
// anchors these are (a table, whose header row and range do not follow the rows); empty when
// they may.
QString grid_row_refusal(const platform::xlsx::SheetAnchors& anchors, const QString& sheet);

}  // namespace sorvik::workbook

// Keeping the grid's save from overwriting what another writer put into the same sheet.
//
// The grid remembers the sheet as it loaded (or last saved) it. When the sheet's revision shows
// that someone else wrote it since (a generation worker, a tool window), the save merges row by
// row: a row the user did not touch takes the other writer's values, a row the user changed
// keeps the user's values, and rows the other writer added (or changed after the user deleted
// them) are kept after the grid's last filled row. Nothing written by either side is lost.
#pragma once

#include "workbook/grid_model.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace sorvik::workbook {

// The sheet as the grid last saw it.
struct GridSyncBase {
    QString key;                   // WorkbookStore::key_of(path)
    QString sheet;
    std::uint64_t revision = 0;
    std::vector<QStringList> rows; // sheet row r+1, as five trimmed values
    std::map<int, int> row_of_id;  // grid id -> index into rows
};

struct GridMerge {
    std::vector<QStringList> rows;                          // what the sheet receives
    std::vector<std::pair<int, QStringList>> grid_updates;  // grid id -> values to show now
    std::vector<std::pair<int, QStringList>> grid_inserts;  // (position, values), applied in order
};

// Five values, each trimmed: the form rows are compared in.
QStringList normalised_row(const QStringList& values);

GridMerge merge_grid_rows(const std::vector<GridRow>& grid, const GridSyncBase& base,
                          const std::vector<QStringList>& theirs);

}  // namespace sorvik::workbook

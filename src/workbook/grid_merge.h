// Keeping the grid's save from overwriting what another writer put into the same sheet.
//
// The grid remembers the sheet as it loaded (or last saved) it. When the sheet's revision shows
// that someone else wrote it since (a generation worker, a tool window), the save merges row by
// row: a row the user did not touch takes the other writer's values, a row the user changed
// keeps the user's values, and rows the other writer added (or changed after the user deleted
// them) are kept after the grid's last filled row. Nothing written by either side is lost.
#pragma once

#include "platform/xlsx.h"
#include "workbook/grid_model.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::workbook {

// The sheet as the grid last saw it. Blank rows are not kept one by one: a grid of a million
// mostly blank rows costs its filled rows and a few runs of ids.
struct GridSyncBase {
    QString key;                   // WorkbookStore::key_of(path)
    QString sheet;
    std::uint64_t revision = 0;
    int row_count = 0;                   // rows the grid had
    platform::xlsx::Sparse<QStringList> rows;  // index r (sheet row r+1) -> five trimmed values, blank rows left out

    // Appends `count` rows with the grid ids id .. id+count-1, all holding `values` (trimmed here).
    void add(int id, int count, const QStringList& values);
    // Five trimmed values of index r; blank for rows left out.
    QStringList row(int r) const;
    // Index of the row with this grid id.
    std::optional<int> index_of(int id) const;
    // Calls piece(index, n) on the pieces of the ids id .. id+count-1, in order, that the base has
    // at consecutive indices from `index`, and piece(-1, n) on those it does not have.
    void pieces_of(int id, int count, const std::function<void(int index, int n)>& piece) const;

private:
    struct IdRun {
        int id;
        int index;
        int count;
    };
    std::vector<IdRun> ids_;
    mutable std::vector<IdRun> by_id_;  // ids_ in the order of their ids, made by pieces_of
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

// The base of a grid as it stands (after a load or a save).
GridSyncBase sync_base_of(const GridModel& grid, QString key, QString sheet, std::uint64_t revision);

}  // namespace sorvik::workbook

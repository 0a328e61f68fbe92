/*
 * Works out how the grid's rows differ from the sheet the base describes, and carries such row
 * moves over to what sits on the sheet. The grid is first reduced to runs of base rows and new
 * rows, and both the list of moves and the check that nothing moved are read from those runs.
 * Applying the moves to a sheet's content is all or nothing. The last step runs the other way:
 * after a reload, one move tells which earlier row, and so which id, each row had. Base indices
 * and grid positions count from 0, the rows of a RowMove from 1.
 */
#include "workbook/grid_row_moves.h"

#include "workbook/row_operations.h"

#include <algorithm>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

namespace {

// A piece of the grid's rows in their order: `n` rows that stood at the base's indices `index`
// on (-1: rows the base does not have).
struct Piece {
    int index = -1;
    int n = 0;
};

// Splits each span into ids the base knows and ids it does not, then joins neighbours that
// continue each other, so a piece is as long as it can be. Two single-row spans at base indices 2
// and 3 become one piece with index 2 and n 2. base_rows_in_place relies on this joining.
std::vector<Piece> pieces_in_grid_order(const GridSyncBase& base, const GridModel& grid) {
    std::vector<Piece> out;
    for (const GridSpan& s : grid.spans())
        base.pieces_of(s.id, s.count, [&](int index, int n) {
            if (!out.empty()) {
                Piece& last = out.back();
                if ((index < 0 && last.index < 0) || (index >= 0 && last.index >= 0 && index == last.index + last.n)) {
                    last.n += n;
                    return;
                }
            }
            out.push_back(Piece{index, n});
        });
    return out;
}

}  // namespace

// Example: base rows A B C D E, grid C A X B. The pieces are (2,1) (0,1) (-1,1) (1,1). The first
// move keeps rows 1 to 3 and takes out the last two; the second sends A, B, C to rows 2, 3, 1; the
// third sends C, A, B to rows 1, 2, 4 and adds one row, which leaves row 3 for X.
std::vector<xlsx::RowMove> grid_row_moves(const GridSyncBase& base, const GridModel& grid) {
    const std::vector<Piece> pieces = pieces_in_grid_order(base, grid);
    std::vector<Piece> kept;  // in grid order
    for (const Piece& p : pieces)
        if (p.index >= 0) kept.push_back(p);
    std::vector<std::size_t> by_index(kept.size());  // positions in `kept`, by the base's order
    for (std::size_t k = 0; k < kept.size(); ++k) by_index[k] = k;
    std::sort(by_index.begin(), by_index.end(), [&](std::size_t a, std::size_t b) { return kept[a].index < kept[b].index; });
    std::vector<int> new_rank(kept.size());  // the first row of each kept piece among the kept rows, in grid order
    int rank = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        new_rank[k] = rank;
        rank += kept[k].n;
    }

    xlsx::RowMove taken_out, reordered, put_in;
    int cursor = 0;
    rank = 0;
    for (const std::size_t k : by_index) {
        // Target 0 means taken out: base rows between the last kept piece and this one are no
        // longer in the grid.
        if (kept[k].index > cursor) taken_out.add(kept[k].index - cursor, 0);
        taken_out.add(kept[k].n, rank + 1);
        reordered.add(kept[k].n, new_rank[k] + 1);
        rank += kept[k].n;
        cursor = kept[k].index + kept[k].n;
    }
    if (base.row_count > cursor) taken_out.add(base.row_count - cursor, 0);
    int position = 0;
    for (const Piece& p : pieces) {
        if (p.index < 0) put_in.added += p.n;
        else put_in.add(p.n, position + 1);
        position += p.n;
    }
    std::vector<xlsx::RowMove> out;
    // The order is fixed: each move numbers its rows as the move before it left them.
    for (xlsx::RowMove* m : {&taken_out, &reordered, &put_in})
        if (!m->moves_nothing()) out.push_back(std::move(*m));
    return out;
}

bool base_rows_in_place(const GridSyncBase& base, const GridModel& grid) {
    const std::vector<Piece> pieces = pieces_in_grid_order(base, grid);
    std::size_t k = 0;
    if (base.row_count > 0) {
        // An untouched base shows up as one joined piece from index 0 over all its rows; any gap,
        // swap or row put in between splits it.
        if (pieces.empty() || pieces[0].index != 0 || pieces[0].n != base.row_count) return false;
        k = 1;
    }
    for (; k < pieces.size(); ++k)
        if (pieces[k].index >= 0) return false;
    return true;
}

bool move_with_grid_rows(xlsx::SheetContent& skeleton, const std::vector<xlsx::RowMove>& moves, const QString& sheet,
                         const RowPlaces* places) {
    if (moves.empty()) return true;
    // The moves run on a copy, so a refusal halfway through the list leaves the caller's content
    // untouched.
    xlsx::SheetContent moved = skeleton;
    for (const xlsx::RowMove& m : moves)
        if (moved.move_rows(m, sheet) != xlsx::Unmovable::None) return false;
    if (places) {
        // What the rows' moves back would make of them gives way to where they stood.
        if (places->filter && moved.anchors.filter) moved.anchors.filter = places->filter;
        if (places->pictures.size() == moved.anchors.pictures.size()) moved.anchors.pictures = places->pictures;
    }
    skeleton = std::move(moved);
    return true;
}

void keep_ids_after_move(GridModel& grid, const std::vector<GridSpan>& before, const xlsx::RowMove& move) {
    // Where each row of the moved sheet came from: the runs of the move turned round.
    struct Back {
        int to, count, from;
    };
    std::vector<Back> back;
    for (const xlsx::RowMove::Run& r : move.runs)
        if (r.to > 0) back.push_back(Back{r.to, r.count, r.first});
    std::sort(back.begin(), back.end(), [](const Back& a, const Back& b) { return a.to < b.to; });
    // With no row dropped or added, rows after the last run keep their number, so they can be
    // matched with themselves.
    const bool same_tail = move.dropped() == 0 && move.added == 0;
    std::vector<int> starts;  // first position of each span of `before`
    int total = 0;
    for (const GridSpan& s : before) {
        starts.push_back(total);
        total += s.count;
    }
    // Calls fn(id, n) on the ids of positions q .. q+n-1 of `before` (0: positions it does not have).
    const auto old_ids = [&](int q, int n, const std::function<void(int, int)>& fn) {
        while (n > 0) {
            // 0 can stand for "no earlier row" because the grid gives out ids from 1.
            if (q >= total) return fn(0, n);
            const auto it = std::upper_bound(starts.begin(), starts.end(), q) - 1;
            const GridSpan& s = before[static_cast<std::size_t>(it - starts.begin())];
            const int m = std::min(n, *it + s.count - q);
            fn(s.id + (q - *it), m);
            q += m;
            n -= m;
        }
    };
    std::vector<GridSpan> out;
    int position = 0;
    for (const GridSpan& s : grid.spans()) {
        int row = position + 1, left = s.count;
        while (left > 0) {
            // The run of `back` that holds `row`, or the first after it.
            const auto it = std::upper_bound(back.begin(), back.end(), row, [](int r, const Back& b) { return r < b.to; });
            int n = left, from = 0;
            if (it != back.begin() && row < (it - 1)->to + (it - 1)->count) {
                n = std::min(left, (it - 1)->to + (it - 1)->count - row);
                // Example: if earlier rows 3 and 4 moved to rows 1 and 2, then row 2 came from 3 +
                // (2 - 1) = 4.
                from = (it - 1)->from + (row - (it - 1)->to);
            } else {
                if (it != back.end()) n = std::min(left, it->to - row);
                if (same_tail && it == back.end()) from = row;
            }
            const int offset = row - (position + 1);
            if (from == 0) {
                out.push_back(GridSpan{s.id + offset, n, s.values, {}});
            } else {
                int done = 0;
                old_ids(from - 1, n, [&](int id, int m) {
                    out.push_back(GridSpan{id ? id : s.id + offset + done, m, s.values, {}});
                    done += m;
                });
            }
            row += n;
            left -= n;
        }
        position += s.count;
    }
    // Formats are stored by id, and restore() changes the ids. They are therefore read by position
    // first and set by position again afterwards, while the restored snapshot itself carries none.
    const auto formats = grid.formats_by_position();
    grid.restore(GridModel::Snapshot{std::move(out), nullptr});
    grid.set_formats_by_position(formats);
}

QString grid_row_refusal(const xlsx::SheetAnchors& anchors, const QString& sheet) {
    if (!anchors.tables) return {};
    return QStringLiteral("행과 함께 옮길 수 없는 내용이 있어 행을 옮기거나 넣거나 지우지 않았습니다. 파일은 바뀌지 "
                          "않았습니다.\n") +
           left_sheet_names({{sheet, xlsx::Unmovable::Table}}) + QLatin1Char('\n') + TABLE_ADVICE;
}

}  // namespace sorvik::workbook

/*
 * Merges two versions of a sheet that grew from the same base: the grid's rows and the rows
 * another writer left. A GridSyncBase records the grid as it stood, with filled rows by index and
 * ids as runs. merge_grid_rows finds each grid row's base index through its id, so moved rows are
 * still matched, and compares both sides with the base in normalised form. It returns the rows for
 * the sheet, plus the updates and inserts that bring the grid to the same state.
 */
#include "workbook/grid_merge.h"

#include <algorithm>
#include <set>

namespace sorvik::workbook {

namespace {
bool all_blank(const QStringList& values) {
    return std::all_of(values.begin(), values.end(), [](const QString& v) { return v.trimmed().isEmpty(); });
}

QStringList five(const QStringList& values) {
    QStringList out = values.mid(0, GRID_COLUMNS);
    while (out.size() < GRID_COLUMNS) out.append(QString());
    return out;
}
}  // namespace

// Missing values become empty and values past the fifth are dropped, so rows of unequal length can
// compare equal.
QStringList normalised_row(const QStringList& values) {
    // Rows that are already in that form are shared, not copied.
    if (values.size() == GRID_COLUMNS &&
        std::all_of(values.begin(), values.end(), [](const QString& v) { return v.trimmed().size() == v.size(); }))
        return values;
    QStringList out;
    out.reserve(GRID_COLUMNS);
    for (int i = 0; i < GRID_COLUMNS; ++i) out.append(i < values.size() ? values[i].trimmed() : QString());
    return out;
}

void GridSyncBase::add(int id, int count, const QStringList& values) {
    if (count < 1) return;
    // pieces_of rebuilds by_id_ only when its size differs from ids_. Extending the last run
    // leaves the size as it was, so the sorted copy has to be dropped here.
    by_id_.clear();
    const QStringList five = normalised_row(values);
    if (!all_blank(five))
        for (int k = 0; k < count; ++k) rows.append(row_count + k, five);
    // A run grows only when both ids and indices go on without a gap: after ids 10 to 12 at
    // indices 0 to 2, id 13 at index 3 joins them.
    if (!ids_.empty() && ids_.back().id + ids_.back().count == id && ids_.back().index + ids_.back().count == row_count)
        ids_.back().count += count;
    else
        ids_.push_back(IdRun{id, row_count, count});
    row_count += count;
}

QStringList GridSyncBase::row(int r) const {
    const QStringList* found = rows.find(r);
    return found ? *found : normalised_row({});
}

std::optional<int> GridSyncBase::index_of(int id) const {
    for (const IdRun& run : ids_)
        if (id >= run.id && id < run.id + run.count) return run.index + (id - run.id);
    return std::nullopt;
}

// With ids 1 to 3 at index 0 and ids 7 to 8 at index 3, asking for 7 ids from 2 gives piece(1, 2),
// piece(-1, 3) and piece(3, 2).
void GridSyncBase::pieces_of(int id, int count, const std::function<void(int, int)>& piece) const {
    if (by_id_.size() != ids_.size()) {
        by_id_ = ids_;
        std::sort(by_id_.begin(), by_id_.end(), [](const IdRun& a, const IdRun& b) { return a.id < b.id; });
    }
    while (count > 0) {
        // The first run that starts after `id`; the one before it may hold `id`.
        const auto after = std::upper_bound(by_id_.begin(), by_id_.end(), id, [](int i, const IdRun& r) { return i < r.id; });
        const IdRun* in = after != by_id_.begin() && id < (after - 1)->id + (after - 1)->count ? &*(after - 1) : nullptr;
        const int n = in ? std::min(count, in->id + in->count - id)
                         : std::min(count, after != by_id_.end() ? after->id - id : count);
        piece(in ? in->index + (id - in->id) : -1, n);
        id += n;
        count -= n;
    }
}

GridSyncBase sync_base_of(const GridModel& grid, QString key, QString sheet, std::uint64_t revision) {
    GridSyncBase base;
    base.key = std::move(key);
    base.sheet = std::move(sheet);
    base.revision = revision;
    for (const GridSpan& s : grid.spans()) base.add(s.id, s.count, s.values);
    return base;
}

GridMerge merge_grid_rows(const std::vector<GridRow>& grid, const GridSyncBase& base,
                          const std::vector<QStringList>& theirs) {
    const int n_base = base.row_count;
    const int n_theirs = static_cast<int>(theirs.size());
    auto base_row = [&](int r) { return base.row(r); };
    auto their_row = [&](int r) { return r < n_theirs ? theirs[r] : QStringList(); };
    // A row past the end of `theirs` counts as blank, so a base row that was filled there is seen
    // as changed.
    auto changed_by_other = [&](int r) { return normalised_row(their_row(r)) != base_row(r); };

    GridMerge m;
    std::vector<int> out_ids;  // grid id of each output row, -1 for rows that are new to the grid
    std::set<int> represented;
    for (const GridRow& g : grid) {
        if (const std::optional<int> at = base.index_of(g.id)) {
            const int r = *at;
            // Marked even when the grid's values win, so that the other writer's version of this
            // row is not added again as an extra.
            represented.insert(r);
            if (changed_by_other(r) && normalised_row(g.values) == base_row(r)) {
                m.rows.push_back(their_row(r));
                m.grid_updates.emplace_back(g.id, five(their_row(r)));
                out_ids.push_back(g.id);
                continue;
            }
        }
        m.rows.push_back(g.values);
        out_ids.push_back(g.id);
    }

    // Rows of the other writer that the grid does not show.
    std::vector<QStringList> extras;
    // A row the user deleted comes back only if the other writer changed it and left it filled.
    // Past the base's end any filled row counts as changed.
    for (int r = 0; r < std::max(n_base, n_theirs); ++r)
        if (!represented.count(r) && changed_by_other(r) && !all_blank(their_row(r))) extras.push_back(their_row(r));
    if (extras.empty()) return m;

    // Extras start right behind the last filled row, or at 0 when all rows are blank.
    int pos = 0;
    for (int i = static_cast<int>(m.rows.size()) - 1; i >= 0; --i)
        if (!all_blank(m.rows[i])) {
            pos = i + 1;
            break;
        }
    for (const QStringList& extra : extras) {
        if (pos < static_cast<int>(m.rows.size()) && all_blank(m.rows[pos])) {
            // A blank row (such as the padding of "대기열") takes the row.
            m.rows[pos] = extra;
            if (out_ids[pos] >= 0) m.grid_updates.emplace_back(out_ids[pos], five(extra));
        } else {
            m.rows.insert(m.rows.begin() + pos, extra);
            // out_ids must stay parallel to m.rows. The -1 marks a row that has no grid id to
            // update.
            out_ids.insert(out_ids.begin() + pos, -1);
            m.grid_inserts.emplace_back(pos, five(extra));
        }
        ++pos;
    }
    return m;
}

}  // namespace sorvik::workbook

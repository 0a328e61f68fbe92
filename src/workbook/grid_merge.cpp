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

QStringList normalised_row(const QStringList& values) {
    QStringList out;
    out.reserve(GRID_COLUMNS);
    for (int i = 0; i < GRID_COLUMNS; ++i) out.append(i < values.size() ? values[i].trimmed() : QString());
    return out;
}

GridMerge merge_grid_rows(const std::vector<GridRow>& grid, const GridSyncBase& base,
                          const std::vector<QStringList>& theirs) {
    const int n_base = static_cast<int>(base.rows.size());
    const int n_theirs = static_cast<int>(theirs.size());
    auto base_row = [&](int r) { return r < n_base ? normalised_row(base.rows[r]) : normalised_row({}); };
    auto their_row = [&](int r) { return r < n_theirs ? theirs[r] : QStringList(); };
    auto changed_by_other = [&](int r) { return normalised_row(their_row(r)) != base_row(r); };

    GridMerge m;
    std::vector<int> out_ids;  // grid id of each output row, -1 for rows that are new to the grid
    std::set<int> represented;
    for (const GridRow& g : grid) {
        auto it = base.row_of_id.find(g.id);
        if (it != base.row_of_id.end()) {
            const int r = it->second;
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
    for (int r = 0; r < std::max(n_base, n_theirs); ++r)
        if (!represented.count(r) && changed_by_other(r) && !all_blank(their_row(r))) extras.push_back(their_row(r));
    if (extras.empty()) return m;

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
            out_ids.insert(out_ids.begin() + pos, -1);
            m.grid_inserts.emplace_back(pos, five(extra));
        }
        ++pos;
    }
    return m;
}

}  // namespace sorvik::workbook

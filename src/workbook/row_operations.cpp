#include "workbook/row_operations.h"

#include <algorithm>
#include <optional>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

std::vector<int> in_grid_order(const GridModel& grid, const std::vector<int>& ids) {
    std::vector<std::pair<int, int>> placed;
    for (int id : ids) {
        const int p = grid.position_of(id);
        if (p >= 0) placed.emplace_back(p, id);
    }
    std::sort(placed.begin(), placed.end());
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
    std::vector<int> out;
    for (const auto& [p, id] : placed) out.push_back(id);
    return out;
}

void move_rows_up(GridModel& grid, const std::vector<int>& selected) {
    for (int id : in_grid_order(grid, selected)) {
        const int p = grid.position_of(id);
        if (p > 0) grid.move_row(id, p - 1);
    }
}

void move_rows_down(GridModel& grid, const std::vector<int>& selected) {
    std::vector<int> ids = in_grid_order(grid, selected);
    std::reverse(ids.begin(), ids.end());
    for (int id : ids) {
        const int p = grid.position_of(id);
        if (p >= 0 && p < grid.row_count() - 1) grid.move_row(id, p + 1);
    }
}

int delete_rows(GridModel& grid, const std::vector<int>& selected, int columns) {
    const std::vector<int> ids = in_grid_order(grid, selected);
    if (ids.empty()) return 0;
    if (static_cast<int>(ids.size()) == grid.row_count()) {
        for (std::size_t i = 0; i + 1 < ids.size(); ++i) grid.remove_row(ids[i]);
        grid.set_values(ids.back(), QStringList(columns, QString()));
        return ids.back();
    }
    const int bottom_position = grid.position_of(ids.back());
    for (int id : ids) grid.remove_row(id);
    const std::vector<int> left = grid.ids();
    if (left.empty()) return 0;
    return left[std::min<std::size_t>(bottom_position, left.size() - 1)];
}

int insert_blank_row(GridModel& grid, const std::vector<int>& selected, bool below, int columns) {
    const std::vector<int> ids = in_grid_order(grid, selected);
    const QStringList blank(columns, QString());
    if (ids.empty()) return grid.append_row(blank);
    const int p = grid.position_of(ids.front());
    return grid.insert_row(below ? p + 1 : p, blank);
}

void clear_grid_column(GridModel& grid, int column) {
    if (column < 0) return;
    for (int id : grid.ids()) {
        QStringList v = grid.values(id);
        while (v.size() <= column) v.append(QString());
        v[column] = QString();
        grid.set_values(id, v);
    }
}

namespace {

QString key_text(const xlsx::Row& row) { return row.empty() ? QString() : row[0].text; }
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

void sort_rows_by_passage_number(std::vector<xlsx::Row>& rows, bool ascending) {
    bool numeric = true;
    for (const auto& r : rows) {
        const QString k = key_text(r);
        if (blank(k)) continue;
        bool ok = false;
        k.trimmed().toDouble(&ok);
        if (!ok) numeric = false;
    }
    auto less = [&](const xlsx::Row& a, const xlsx::Row& b) {
        const QString ka = key_text(a), kb = key_text(b);
        const bool ba = blank(ka), bb = blank(kb);
        if (ba || bb) return !ba && bb;  // blanks last, both directions
        if (numeric) {
            const double x = ka.trimmed().toDouble(), y = kb.trimmed().toDouble();
            return ascending ? x < y : y < x;
        }
        // Character by character, by character code.
        const int c = QString::compare(ka, kb, Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    };
    std::stable_sort(rows.begin(), rows.end(), less);
}

void set_standard_widths(xlsx::SheetContent& content) {
    const double widths[5] = {10, 80, 80, 20, 60};
    for (int c = 0; c < 5; ++c) content.set_column_width(c + 1, widths[c]);
}

xlsx::SheetContent formatted_sheet(const std::vector<xlsx::Row>& rows) {
    xlsx::SheetContent out;
    out.rows.reserve(rows.size());
    for (const auto& r : rows) {
        xlsx::Row nr;
        nr.reserve(r.size());
        for (const auto& c : r) {
            // Styles of the old sheet are not kept.
            xlsx::Cell cell = c;
            cell.style = 0;
            nr.push_back(cell);
        }
        out.rows.push_back(std::move(nr));
    }
    set_standard_widths(out);
    const int last_col = std::max(5, out.last_value_column());
    out.set_wrap(1, last_col, true, xlsx::WrapScope::AllCells);
    return out;
}

std::vector<xlsx::Row> value_rows(const xlsx::SheetContent& content) {
    std::vector<xlsx::Row> rows = content.rows;
    rows.resize(static_cast<std::size_t>(content.last_value_row()));
    return rows;
}

std::optional<xlsx::SheetContent> sorted_sheet_content(const xlsx::SheetContent& content, bool ascending) {
    std::vector<xlsx::Row> rows = value_rows(content);
    if (rows.empty()) return std::nullopt;
    sort_rows_by_passage_number(rows, ascending);
    return formatted_sheet(rows);
}

SortOutcome sort_sheet(WorkbookStore& store, const QString& path, const QString& sheet, bool ascending, QString* error,
                       Writer writer) {
    bool empty = false;
    const xlsx::Status st = store.modify(
        path,
        [&](WorkbookEdit& edit) -> xlsx::Status {
            auto content = edit.read_sheet(sheet);
            if (!content) return content.error();
            auto sorted = sorted_sheet_content(content.value(), ascending);
            if (!sorted) {
                empty = true;
                return {};
            }
            return edit.replace_sheet(sheet, std::move(*sorted));
        },
        ModifyOptions{writer, false});
    if (!st) {
        if (error) *error = st.error().message;
        return SortOutcome::Failed;
    }
    return empty ? SortOutcome::EmptySheet : SortOutcome::Sorted;
}

}  // namespace sorvik::workbook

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

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The order (indices into `keys`) that sorts rows by their column A value.
std::vector<std::size_t> passage_order(const std::vector<QString>& keys, bool ascending) {
    bool numeric = true;
    for (const QString& k : keys) {
        if (blank(k)) continue;
        bool ok = false;
        k.trimmed().toDouble(&ok);
        if (!ok) numeric = false;
    }
    auto less = [&](std::size_t ia, std::size_t ib) {
        const QString& ka = keys[ia];
        const QString& kb = keys[ib];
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
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

}  // namespace

void sort_rows_by_passage_number(std::vector<xlsx::Row>& rows, bool ascending) {
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (const auto& r : rows) keys.push_back(r.text(1));
    std::vector<xlsx::Row> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : passage_order(keys, ascending)) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

void set_standard_widths(xlsx::SheetContent& content) {
    const double widths[5] = {10, 80, 80, 20, 60};
    for (int c = 0; c < 5; ++c) content.set_column_width(c + 1, widths[c]);
}

namespace {

// The standard look of a sheet written anew: widths of A to E, every cell wrapped. Columns A to
// E of every row are made; the cells beyond them only where they exist, so a stray far cell does
// not fill the sheet up to it.
void format_sheet(xlsx::SheetContent& out) {
    set_standard_widths(out);
    out.set_wrap(1, 5, true, xlsx::WrapScope::AllCells);
    for (auto& r : out.rows)
        for (auto& c : r.value) c.value.wrap = true;
}

// A row of the old sheet in the new one: its cells without the old formats.
void put_row(xlsx::SheetContent& out, int number, const xlsx::Row& row) {
    if (row.empty()) return;
    xlsx::Row& nr = out.rows.at(number);
    for (const auto& [column, c] : row) {
        xlsx::Cell cell = c;
        cell.style = 0;
        nr.append(column, std::move(cell));
    }
}

}  // namespace

xlsx::SheetContent formatted_sheet(const std::vector<xlsx::Row>& rows) {
    xlsx::SheetContent out;
    for (std::size_t i = 0; i < rows.size(); ++i) put_row(out, static_cast<int>(i) + 1, rows[i]);
    format_sheet(out);
    return out;
}

std::vector<xlsx::Row> value_rows(const xlsx::SheetContent& content) {
    std::vector<xlsx::Row> rows(static_cast<std::size_t>(content.last_value_row()));
    for (const auto& [number, row] : content.rows) {
        if (number > static_cast<int>(rows.size())) break;
        rows[static_cast<std::size_t>(number - 1)] = row;
    }
    return rows;
}

xlsx::SheetContent rows_without(const xlsx::SheetContent& content, const std::set<QString>& keys) {
    const int last = content.last_value_row();  // trailing blank rows are not rows
    xlsx::SheetContent out;
    int dropped = 0;  // rows taken out above the current one
    for (const auto& [number, row] : content.rows) {
        if (number > last) break;
        if (!row.empty() && keys.contains(row.text(1))) ++dropped;
        else put_row(out, number - dropped, row);
    }
    format_sheet(out);
    return out;
}

std::optional<xlsx::SheetContent> sorted_sheet_content(const xlsx::SheetContent& content, bool ascending) {
    const int last = content.last_value_row();  // trailing blank rows are not rows
    if (last == 0) return std::nullopt;
    // Only the rows the sheet holds are sorted; the empty rows between them are blank keys, which
    // keep their places after the sorted rows, so a held row with a blank key lands where it
    // would among them. A stray row far down costs one row, not the rows up to it.
    std::vector<const xlsx::Sparse<xlsx::Row>::Entry*> held;
    std::vector<QString> keys;
    for (const auto& e : content.rows) {
        if (e.index > last) break;
        held.push_back(&e);
        keys.push_back(e.value.text(1));
    }
    std::vector<int> keyed_before(held.size());  // rows with a key above each held row
    int keyed = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        keyed_before[i] = keyed;
        if (!blank(keys[i])) ++keyed;
    }
    xlsx::SheetContent out;
    int next = 1;
    for (std::size_t i : passage_order(keys, ascending))
        put_row(out, blank(keys[i]) ? keyed + held[i]->index - keyed_before[i] : next++, held[i]->value);
    format_sheet(out);
    return out;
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

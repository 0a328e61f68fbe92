/*
 * Changes rows in two places: directly in the grid, by row id, and in stored sheets, by a plan of
 * where each row goes. For sheets, the plan is first worked out from the column A texts without
 * touching the content. It is then applied together with the standard look, and the sheet is
 * written back inside one store edit. A sheet whose rows cannot follow the plan is not written;
 * its name and the reason are turned into Korean text for the message boxes.
 */
#include "workbook/row_operations.h"

#include "shared/file_failure_texts.h"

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
    // An id given twice yields the same pair twice, side by side after the sort, so each row is
    // handled once.
    placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
    std::vector<int> out;
    for (const auto& [p, id] : placed) out.push_back(id);
    return out;
}

void move_rows_up(GridModel& grid, const std::vector<int>& selected) {
    // Top down, so that neighbours move as a block: rows at 1 and 2 go to 0 and 1. Bottom up, the
    // lower would pass the upper and the upper would then pass it back, leaving both where they
    // were. The position is asked again for each id because earlier moves shift it.
    for (int id : in_grid_order(grid, selected)) {
        const int p = grid.position_of(id);
        if (p > 0) grid.move_row(id, p - 1);
    }
}

void move_rows_down(GridModel& grid, const std::vector<int>& selected) {
    std::vector<int> ids = in_grid_order(grid, selected);
    // The mirror of moving up: the lowest row goes first and makes room for the one above it.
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
        // All but the bottom row are removed; that one is emptied and its id returned, so the grid
        // never ends up without a row.
        for (std::size_t i = 0; i + 1 < ids.size(); ++i) grid.remove_row(ids[i]);
        grid.set_values(ids.back(), QStringList(columns, QString()));
        return ids.back();
    }
    // Read before the removals, while the id still has a position. Below, it is capped at the last
    // row left, so deleting the last of five rows (position 4) selects position 3.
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
    // Only the top-most selected row counts: with rows 2 to 4 selected, "below" inserts right
    // under row 2, not under the block.
    const int p = grid.position_of(ids.front());
    return grid.insert_row(below ? p + 1 : p, blank);
}

void clear_grid_column(GridModel& grid, int column) {
    if (column < 0) return;
    for (int id : grid.ids()) {
        // Rows may hold fewer values than the column needs, so they are padded up to it before the
        // cell is emptied.
        QStringList v = grid.values(id);
        while (v.size() <= column) v.append(QString());
        v[column] = QString();
        grid.set_values(id, v);
    }
}

namespace {

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

std::vector<std::size_t> passage_order(const std::vector<QString>& keys, bool ascending) {
    // One non-blank key that is no number switches the whole sort to text, so that all keys are
    // compared by one rule. "9" and "10" sort as 9, 10; with "A1" among them the order is "10",
    // "9", "A1".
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
        // Two blanks count as equal, so the stable sort keeps their order.
        if (ba || bb) return !ba && bb;  // blanks last, both directions
        if (numeric) {
            const double x = ka.trimmed().toDouble(), y = kb.trimmed().toDouble();
            // Descending swaps the operands instead of negating the result: equal keys must
            // compare false both ways, or the sort's ordering would be invalid.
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

void sort_rows_by_passage_number(std::vector<xlsx::Row>& rows, bool ascending) {
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (const auto& r : rows) keys.push_back(r.text(1));
    std::vector<xlsx::Row> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (std::size_t i : passage_order(keys, ascending)) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

void set_standard_widths(xlsx::SheetContent& content) {
    const double widths[5] = {10, 80, 80, 20, 60};
    for (int c = 0; c < 5; ++c) content.set_column_width(c + 1, widths[c]);
}

void give_standard_look(xlsx::SheetContent& content, WrapReach reach) {
    set_standard_widths(content);
    // Columns A to E of every row are made; the cells beyond them only where they exist, so a
    // stray far cell does not fill the sheet up to it. A cell's wrapping is a variant of its own
    // format, so its font, fill and number format stay.
    content.set_wrap(1, GRID_COLUMNS, true, xlsx::WrapScope::AllCells);
    if (reach == WrapReach::EveryCell)
        for (auto& r : content.rows)
            for (auto& c : r.value) c.value.wrap = true;
}

std::optional<xlsx::RowMove> passage_sort_move(const xlsx::SheetContent& content, bool ascending) {
    const int last = content.last_value_row();  // the rows after it stay where they are
    if (last == 0) return std::nullopt;
    // Only the rows the sheet holds are sorted; the empty rows between them are blank keys, which
    // keep their places after the sorted rows, so a held row with a blank key lands where it
    // would among them. A stray row far down costs one row, not the rows up to it.
    std::vector<int> held;
    std::vector<QString> keys;
    for (const auto& e : content.rows) {
        // Stopping here relies on the rows being held in ascending order of their number.
        if (e.index > last) break;
        held.push_back(e.index);
        keys.push_back(e.value.text(1));
    }
    std::vector<int> keyed_before(held.size());  // rows with a key above each held row
    int keyed = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        keyed_before[i] = keyed;
        if (!blank(keys[i])) ++keyed;
    }
    // A keyed row takes the next place from 1; blanks come last in passage_order, so they do not
    // disturb that count. A blank row goes to `keyed` plus its rank among the unkeyed rows, gaps
    // included. With row 1 "3", row 2 blank, rows 3 and 4 not held and row 5 "1": row 5 goes to 1,
    // row 1 to 2, and row 2 to 2 + 2 - 1 = 3.
    std::vector<int> target(held.size());
    int next = 1;
    for (std::size_t i : passage_order(keys, ascending))
        target[i] = blank(keys[i]) ? keyed + held[i] - keyed_before[i] : next++;
    xlsx::RowMove move;
    int prev = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        // A gap moves as one run, given by its length and the new number of its first row. In the
        // example above, rows 3 and 4 go to 2 + 2 + 1 - 1 = 4 onwards.
        if (const int gap = held[i] - prev - 1; gap > 0) move.add(gap, keyed + prev + 1 - keyed_before[i]);
        move.add(1, target[i]);
        prev = held[i];
    }
    return move;
}

// Each row that stays moves up by the number of rows dropped above it; target 0 takes a row out.
// With rows 1, 2 and 5 held and row 2 dropped, the gap of rows 3 and 4 starts at 2 and row 5 goes
// to 4.
xlsx::RowMove removal_move(const xlsx::SheetContent& content, const std::set<QString>& keys) {
    const int last = content.last_value_row();
    xlsx::RowMove move;
    int prev = 0, dropped = 0;  // rows taken out above the current one
    for (const auto& [number, row] : content.rows) {
        if (number > last) break;
        if (const int gap = number - prev - 1; gap > 0) move.add(gap, prev + 1 - dropped);
        // The text is compared untrimmed: a cell "12 " does not match the key "12".
        if (!row.empty() && keys.contains(row.text(1))) {
            move.add(1, 0);
            ++dropped;
        } else {
            move.add(1, number - dropped);
        }
        prev = number;
    }
    return move;
}

QString left_sheet_names(const std::vector<LeftSheet>& left) {
    QStringList names;
    for (const LeftSheet& l : left) {
        QString why;
        switch (l.why) {
        case xlsx::Unmovable::Table: why = QStringLiteral("표"); break;
        case xlsx::Unmovable::Drawing: why = QStringLiteral("읽을 수 없는 그림이나 차트"); break;
        case xlsx::Unmovable::RangeAcrossRows: why = QStringLiteral("여러 행에 걸친 범위"); break;
        case xlsx::Unmovable::FormulaToOtherRow: why = QStringLiteral("다른 행을 가리키는 수식"); break;
        case xlsx::Unmovable::InvalidMove:
        case xlsx::Unmovable::None: why = QStringLiteral("행을 옮길 수 없음"); break;
        }
        // Both values go into one arg call, so a "%2" inside a sheet name is not taken for a
        // placeholder.
        names << QStringLiteral("%1 (%2)").arg(l.name, why);
    }
    return names.join(QStringLiteral(", "));
}

QString left_sheets_text(const std::vector<LeftSheet>& left) {
    if (left.empty()) return {};
    return QStringLiteral("행과 함께 옮길 수 없는 내용이 있어 그대로 둔 시트: ") + left_sheet_names(left);
}

const QString TABLE_ADVICE = QStringLiteral(
    "표를 일반 범위로 바꾸거나(엑셀: 표 디자인 → 범위로 변환), 그 시트의 행을 엑셀에서 직접 고친 뒤 다시 시도해 주세요.");

bool in_table_header(const xlsx::SheetAnchors& anchors, int row, int column) {
    if (!anchors.tables) return false;
    // Without knowing where the header is, every cell of the sheet counts as one.
    if (anchors.unread_tables) return true;
    return std::any_of(anchors.table_headers.begin(), anchors.table_headers.end(), [&](const auto& h) {
        return row >= h.first_row && row <= h.last_row && column >= h.first_column && column <= h.last_column;
    });
}

QString left_for_table_text(const std::vector<LeftSheet>& left) {
    if (left.empty()) return {};
    return with_table_advice(QStringLiteral("표의 머리글 행을 바꾸게 되어 그대로 둔 시트: ") + left_sheet_names(left), left);
}

QString with_table_advice(const QString& text, const std::vector<LeftSheet>& left) {
    const bool table = std::any_of(left.begin(), left.end(), [](const LeftSheet& l) { return l.why == xlsx::Unmovable::Table; });
    return table ? text + QLatin1Char('\n') + TABLE_ADVICE : text;
}

xlsx::Unmovable move_rows_of(xlsx::SheetContent& content, const xlsx::RowMove& move, const QString& name,
                             WrapReach reach) {
    const xlsx::Unmovable why = content.move_rows(move, name);
    // The look is given only after the rows have moved, so a refused sheet is not restyled.
    if (why == xlsx::Unmovable::None) give_standard_look(content, reach);
    return why;
}

SortOutcome sort_sheet(WorkbookStore& store, const QString& path, const QString& sheet, bool ascending, QString* error,
                       Writer writer, xlsx::Unmovable* why, xlsx::RowMove* moved) {
    bool empty = false;
    xlsx::Unmovable refused = xlsx::Unmovable::None;
    // An empty sheet and a refused move both end the edit with a good status and without replacing
    // the sheet. `empty` and `refused` carry the difference out to the checks below.
    const xlsx::Status st = store.modify(
        path,
        [&](WorkbookEdit& edit) -> xlsx::Status {
            auto content = edit.read_sheet(sheet);
            if (!content) return content.error();
            const auto move = passage_sort_move(content.value(), ascending);
            if (!move) {
                empty = true;
                return {};
            }
            refused = move_rows_of(content.value(), *move, sheet, WrapReach::EveryCell);
            if (refused != xlsx::Unmovable::None) return {};
            // Filled before the sheet is replaced and the change is stored, so a caller can rely
            // on `moved` only when the outcome is Sorted.
            if (moved) *moved = *move;
            return edit.replace_sheet(sheet, std::move(content).value());
        },
        ModifyOptions{writer, false});
    if (!st) {
        if (error) *error = failure_text(st.error());
        return SortOutcome::Failed;
    }
    if (refused != xlsx::Unmovable::None) {
        if (error) *error = left_sheets_text({{sheet, refused}});
        if (why) *why = refused;
        return SortOutcome::LeftAsItWas;
    }
    return empty ? SortOutcome::EmptySheet : SortOutcome::Sorted;
}

}  // namespace sorvik::workbook

/*
 * Sorts a workbook in two senses: the rows within its sheets, and the sheets themselves. Row sorts
 * turn column A, alone or matched against the queue sheet, into a row plan that is applied to each
 * of the program's sheets in one store edit. Sheets that cannot follow the plan are collected
 * while the rest are still sorted. The sheet sort ranks names by a fixed list and drops empty
 * sheets. The two window tools wrap this work: they refuse while processing runs, open the
 * workbook, run the sort, report the result and refresh the grid.
 */
#include "workbook/sheet_sorting.h"

#include "shared/constants.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_selector_model.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

// ---- the standard order of sheets ----

std::strong_ordering SheetSortKey::operator<=>(const SheetSortKey& o) const {
    // The list position decides first, then the level; the name only breaks ties, by character
    // code, so two different names never compare equal.
    if (auto c = position <=> o.position; c != 0) return c;
    if (auto c = level <=> o.level; c != 0) return c;
    const int c = QString::compare(name, o.name, Qt::CaseSensitive);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

SheetSortKey sheet_sort_key(const QString& name) {
    // The place in the list of the program's sheets: a type sheet's type, a bare set name
    // ("동형문제"); numbered sets and the teacher's own sheets come after every listed one.
    const SheetRole role = sheet_role(name);
    // The type is looked up for a type sheet and the whole name for any other sheet of the
    // program's; a teacher's sheet gets an empty text and is not looked up.
    const QString listed = role.kind == SheetRole::Kind::Type ? role.type : role.programs() ? name : QString();
    const qsizetype at = listed.isEmpty() ? -1 : 시트_DEFAULT_ORDER.indexOf(listed);
    SheetSortKey key;
    // An unlisted name gets the list's size, one past the last valid index, so it sorts behind
    // every listed one.
    key.position = at >= 0 ? static_cast<int>(at) : static_cast<int>(시트_DEFAULT_ORDER.size());
    // The level is read from the name of any sheet: "제목_Normal" comes before "제목_Hard", and a name
    // with neither mark after both.
    key.level = name.contains(QStringLiteral("_Normal")) ? 0 : name.contains(QStringLiteral("_Hard")) ? 1 : 2;
    key.name = name;
    return key;
}

QStringList sorted_by_sheet_order(QStringList names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return sheet_sort_key(a) < sheet_sort_key(b); });
    return names;
}

// ---- rows in the order of "대기열" ----

namespace {

// Trimmed, as queue_order trims the texts it looks up here; both sides must agree or a stray space
// would lose the match.
QString passage_key(const xlsx::Row& row) { return row.text(1).trimmed(); }

}  // namespace

std::map<QString, int> queue_positions(const xlsx::SheetContent& waiting) {
    std::map<QString, int> positions;
    const int last = waiting.last_value_row();
    // Row r (from 0) of "대기열" gives its key position r; a later row of the same key wins. The
    // rows the sheet does not hold are blank keys, so only the last of them counts.
    int next = 0;  // the first row not yet seen
    for (const auto& [number, row] : waiting.rows) {
        if (number > last) break;
        // A gap ends at row number - 1, which is position number - 2 counted from 0. With only
        // rows 1 and 4 held, the blank key gets 2 and row 4's key gets 3.
        if (number - 1 > next) positions[QString()] = number - 2;
        positions[passage_key(row)] = number - 1;
        next = number;
    }
    return positions;
}

// Returns indices into `texts`: rows whose passage is in the queue first, by queue position, then
// the rest in ascending passage order. With the queue "B", "A" and the texts "A", "C", "B", "10",
// the positions are 1, none, 0, none; "10" and "C" then get 2 and 3, so the result is 2, 0, 3, 1.
// A blank text is matched like any other, so a blank row in the queue draws the sheet's blank rows
// to its place.
std::vector<std::size_t> queue_order(const std::vector<QString>& texts, const std::map<QString, int>& positions) {
    std::vector<std::pair<int, std::size_t>> keyed;
    std::vector<std::size_t> rest;
    std::vector<QString> rest_texts;
    // Starts at -1 so that the unmatched rows are numbered from 0 when nothing matches.
    int largest = -1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto it = positions.find(texts[i].trimmed());
        if (it == positions.end()) {
            rest.push_back(i);
            rest_texts.push_back(texts[i]);
            continue;
        }
        largest = std::max(largest, it->second);
        keyed.emplace_back(it->second, i);
    }
    int next = largest + 1;
    for (std::size_t k : passage_order(rest_texts, true)) keyed.emplace_back(next++, rest[k]);
    // Rows of the same passage share a position; the stable sort keeps them in their sheet order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> out;
    out.reserve(keyed.size());
    for (const auto& [key, i] : keyed) out.push_back(i);
    return out;
}

std::vector<xlsx::Row> rows_in_queue_order(std::vector<xlsx::Row> rows, const std::map<QString, int>& positions) {
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const xlsx::Row& row : rows) texts.push_back(row.text(1));
    std::vector<xlsx::Row> out;
    // Holds as a permutation: every row is moved out exactly once.
    out.reserve(rows.size());
    for (std::size_t i : queue_order(texts, positions)) out.push_back(std::move(rows[i]));
    return out;
}

xlsx::RowMove queue_order_move(const xlsx::SheetContent& content, const std::map<QString, int>& positions) {
    // Every row up to the last with a value takes part, the rows the sheet does not hold as blank keys.
    std::vector<QString> texts(static_cast<std::size_t>(content.last_value_row()));
    for (const auto& [number, row] : content.rows) {
        if (number > static_cast<int>(texts.size())) break;
        texts[static_cast<std::size_t>(number - 1)] = row.text(1);
    }
    std::vector<int> target(texts.size());
    int next = 1;
    // queue_order tells which row comes next, while the move needs where each row goes, so the
    // order is inverted here: an order of 2, 0, 1 gives the targets 2, 3, 1.
    for (std::size_t i : queue_order(texts, positions)) target[i] = next++;
    xlsx::RowMove move;
    for (const int to : target) move.add(1, to);
    return move;
}

// ---- whole-workbook sorts ----

namespace {

// Each of the program's worksheets but `except`, with its content: moved by `move_of` (none: left
// as it is), given the standard look and replaced; those whose rows cannot move are left as
// they were and named in `left`.
xlsx::Status move_program_sheets(WorkbookEdit& e, const QString& except, std::vector<LeftSheet>& left,
                                 const std::function<std::optional<xlsx::RowMove>(const xlsx::SheetContent&)>& move_of) {
    // Emptied at the start of the edit, so the list holds only what this run left.
    left.clear();
    for (const QString& name : e.sheet_names()) {
        if (name == except || !e.is_worksheet(name) || !sheet_role(name).programs()) continue;
        auto content = e.read_sheet(name);
        if (!content) return content.error();
        const std::optional<xlsx::RowMove> move = move_of(content.value());
        if (!move) continue;
        if (const xlsx::Unmovable why = move_rows_of(content.value(), *move, name, WrapReach::EveryCell);
            why != xlsx::Unmovable::None) {
            // One immovable sheet does not stop the others; only a failed read or write ends the
            // edit with an error.
            left.push_back({name, why});
            continue;
        }
        if (auto st = e.replace_sheet(name, std::move(content).value()); !st) return st;
    }
    return {};
}

}  // namespace

SortAllResult sort_all_sheets(WorkbookStore& store, const QString& path, bool ascending) {
    SortAllResult result;
    result.status = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        // No sheet is excepted, so the queue sheet is not spared here, unlike in the sort by
        // queue. A sheet without a value gets no move and is not rewritten.
        return move_program_sheets(e, QString(), result.left,
                                   [&](const xlsx::SheetContent& c) { return passage_sort_move(c, ascending); });
    });
    return result;
}

SortAllResult sort_all_sheets_by_queue(WorkbookStore& store, const QString& path) {
    SortAllResult result;
    result.status = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        if (!e.has_sheet(WAITING_SHEET)) {
            // Reported by flag with a good status, so callers must look at `no_queue` as well as
            // at the status.
            result.no_queue = true;
            return {};
        }
        auto waiting = e.read_sheet(WAITING_SHEET);
        if (!waiting) return waiting.error();
        // Read once before any sheet is moved; the queue sheet itself is excepted below because it
        // defines the order.
        const std::map<QString, int> positions = queue_positions(waiting.value());
        return move_program_sheets(e, WAITING_SHEET, result.left, [&](const xlsx::SheetContent& c) -> std::optional<xlsx::RowMove> {
            // Without a value there are no rows to place, and skipping the sheet also keeps it
            // from being restyled.
            if (c.last_value_row() == 0) return std::nullopt;
            return queue_order_move(c, positions);
        });
    });
    return result;
}

xlsx::Result<QStringList> sort_sheets_and_remove_empty(WorkbookStore& store, const QString& path) {
    QStringList removed;
    const xlsx::Status st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        removed.clear();
        const QStringList order = sorted_by_sheet_order(e.sheet_names());
        for (const QString& name : order) {
            // Sheets that are not worksheets are neither read nor removed, but they keep their
            // place in `order`.
            if (!e.is_worksheet(name)) continue;
            auto content = e.read_sheet(name);
            if (!content) return content.error();
            // This test comes before the one on the sheet's role, so an empty sheet of the
            // teacher's is removed too. The queue sheet stays even when empty.
            if (content->holds_nothing() && name != WAITING_SHEET) {
                removed.append(name);
                continue;
            }
            // The teacher's own sheets keep the look the teacher gave them.
            if (!sheet_role(name).programs()) continue;
            set_standard_widths(content.value());
            content->set_wrap(1, 5, true, xlsx::WrapScope::NonEmptyCells);
            if (auto s = e.replace_sheet(name, std::move(content).value()); !s) return s;
        }
        // The order still names the sheets about to be removed, so the reordering must happen
        // while they exist.
        if (auto s = e.reorder_sheets(order); !s) return s;
        for (const QString& name : removed)
            if (auto s = e.remove_sheet(name); !s) return s;
        return {};
    });
    if (!st) return st.error();
    return removed;
}

// ---- the two windows' work ----

namespace {

const QString DONE_TEXT = QStringLiteral("실행이 완료되었습니다.");

const QString SORT_FAILED_PREFIX = QStringLiteral("정렬 중 오류가 발생했습니다: ");

}  // namespace

CombinedSortingTool::CombinedSortingTool(GridServices& services, ShowMessage show)
    : services_(services), show_(std::move(show)) {}

// The grid is loaded again because the sort wrote to the workbook, not to the grid. Sheets left
// unsorted still count as finished, so the result is true with or without them.
bool CombinedSortingTool::finished(const QString& file, const std::vector<LeftSheet>& left) {
    services_.load_excel_into_treeview(file, services_.sheet_selector().current());
    // The sheets left unsorted come first, so that the teacher reads them before the completion.
    show_(info_message(QStringLiteral("알림"), left.empty() ? DONE_TEXT : left_sheets_text(left) + u'\n' + DONE_TEXT));
    return true;
}

bool CombinedSortingTool::execute_sorting_current() {
    if (!current_allowed() || refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    const QString sheet = services_.sheet_selector().current();
    services_.values().sheet_name = sheet;
    QString error;
    xlsx::Unmovable why = xlsx::Unmovable::None;
    // Method 1 sorts ascending, any other value descending.
    switch (sort_sheet(services_.store(), *file, sheet, sorting_method == 1, &error, Writer::Other, &why)) {
    case SortOutcome::Failed: show_(workbook_failure(SORT_FAILED_PREFIX, error)); return false;
    // A sheet without a value ends quietly: no box and no reload, since nothing was written.
    case SortOutcome::EmptySheet: return false;
    // The reason comes back through `why` rather than `error`, so that finished can word it the
    // same way for one sheet as for many.
    case SortOutcome::LeftAsItWas: return finished(*file, {{sheet, why}});
    case SortOutcome::Sorted: break;
    }
    return finished(*file, {});
}

bool CombinedSortingTool::execute_sorting_all() {
    if (refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    // Method 3 follows the queue; otherwise 1 means ascending and anything else descending.
    const SortAllResult r = sorting_method == 3 ? sort_all_sheets_by_queue(services_.store(), *file)
                                                : sort_all_sheets(services_.store(), *file, sorting_method == 1);
    if (!r.status) {
        show_(workbook_failure(SORT_FAILED_PREFIX, r.status.error()));
        return false;
    }
    // Without a queue sheet the edit changed nothing, so the grid is not loaded again.
    if (r.no_queue) {
        show_(error_message(QStringLiteral("오류"), QStringLiteral("Sheet '") + WAITING_SHEET + QStringLiteral("' not found.")));
        return true;
    }
    return finished(*file, r.left);
}

SheetOrderTool::SheetOrderTool(GridServices& services, ShowMessage show) : services_(services), show_(std::move(show)) {
    services_.values().sheet_name = services_.sheet_selector().current();
}

QString SheetOrderTool::description() {
    return QStringLiteral("유형 순서를 초기값으로 재정렬합니다.\n\n초기값: ") + 시트_DEFAULT_ORDER.join(QStringLiteral(", "));
}

// False means that the sort never started, because processing runs or no workbook was opened. Once
// it was tried the result is true, even after a failure, which has its own box.
bool SheetOrderTool::execute_sheet_sorting() {
    if (refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    auto removed = sort_sheets_and_remove_empty(services_.store(), *file);
    if (!removed) {
        show_(workbook_failure(QStringLiteral("시트 정렬 또는 삭제 중 오류가 발생했습니다: "), removed.error()));
        return true;
    }
    QString text = DONE_TEXT;
    if (!removed->isEmpty()) text += QStringLiteral("\n빈 시트 삭제됨: ") + removed->join(QStringLiteral(", "));
    show_(info_message(QStringLiteral("Success"), text));
    // The sheet shown before may have been empty and is then gone; the queue sheet is the one
    // exempt from that removal, so the view moves there and `sheet_name` follows.
    show_sheet_after_change(services_, *file, WAITING_SHEET);
    services_.values().sheet_name = WAITING_SHEET;
    return true;
}

}  // namespace sorvik::workbook

#include "workbook/sheet_sorting.h"

#include "shared/constants.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_selector_model.h"

#include <algorithm>
#include <utility>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

// ---- the standard order of sheets ----

std::strong_ordering SheetSortKey::operator<=>(const SheetSortKey& o) const {
    if (auto c = position <=> o.position; c != 0) return c;
    if (auto c = level <=> o.level; c != 0) return c;
    const int c = QString::compare(name, o.name, Qt::CaseSensitive);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

SheetSortKey sheet_sort_key(const QString& name) {
    // The place in the list of the program's sheets: a type sheet's type, a bare set name
    // ("동형문제"); numbered sets and the teacher's own sheets come after every listed one.
    const SheetRole role = sheet_role(name);
    const QString listed = role.kind == SheetRole::Kind::Type ? role.type : role.programs() ? name : QString();
    const qsizetype at = listed.isEmpty() ? -1 : 시트_DEFAULT_ORDER.indexOf(listed);
    SheetSortKey key;
    key.position = at >= 0 ? static_cast<int>(at) : static_cast<int>(시트_DEFAULT_ORDER.size());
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
        if (number - 1 > next) positions[QString()] = number - 2;
        positions[passage_key(row)] = number - 1;
        next = number;
    }
    return positions;
}

std::vector<xlsx::Row> rows_in_queue_order(std::vector<xlsx::Row> rows, const std::map<QString, int>& positions) {
    std::vector<std::pair<int, xlsx::Row>> keyed;
    std::vector<xlsx::Row> rest;
    int largest = -1;
    for (auto& row : rows) {
        const auto it = positions.find(passage_key(row));
        if (it == positions.end()) {
            rest.push_back(std::move(row));
            continue;
        }
        largest = std::max(largest, it->second);
        keyed.emplace_back(it->second, std::move(row));
    }
    sort_rows_by_passage_number(rest, true);
    int next = largest + 1;
    for (auto& row : rest) keyed.emplace_back(next++, std::move(row));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<xlsx::Row> out;
    out.reserve(keyed.size());
    for (auto& [key, row] : keyed) out.push_back(std::move(row));
    return out;
}

// ---- whole-workbook sorts ----

SortAllResult sort_all_sheets(WorkbookStore& store, const QString& path, bool ascending) {
    SortAllResult result;
    result.status = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        for (const QString& name : e.sheet_names()) {
            if (!e.is_worksheet(name)) continue;
            auto content = e.read_sheet(name);
            if (!content) return content.error();
            auto sorted = sorted_sheet_content(content.value(), ascending);
            if (!sorted) continue;
            if (auto st = e.replace_sheet(name, std::move(*sorted)); !st) return st;
        }
        return {};
    });
    return result;
}

SortAllResult sort_all_sheets_by_queue(WorkbookStore& store, const QString& path) {
    SortAllResult result;
    result.status = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        if (!e.has_sheet(WAITING_SHEET)) {
            result.no_queue = true;
            return {};
        }
        auto waiting = e.read_sheet(WAITING_SHEET);
        if (!waiting) return waiting.error();
        const std::map<QString, int> positions = queue_positions(waiting.value());
        for (const QString& name : e.sheet_names()) {
            if (name == WAITING_SHEET || !e.is_worksheet(name)) continue;
            auto content = e.read_sheet(name);
            if (!content) return content.error();
            std::vector<xlsx::Row> rows = value_rows(content.value());
            if (rows.empty()) continue;
            if (auto st = e.replace_sheet(name, formatted_sheet(rows_in_queue_order(std::move(rows), positions))); !st)
                return st;
        }
        return {};
    });
    return result;
}

xlsx::Result<QStringList> sort_sheets_and_remove_empty(WorkbookStore& store, const QString& path) {
    QStringList removed;
    const xlsx::Status st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        removed.clear();
        const QStringList order = sorted_by_sheet_order(e.sheet_names());
        for (const QString& name : order) {
            if (!e.is_worksheet(name)) continue;
            auto content = e.read_sheet(name);
            if (!content) return content.error();
            if (content->last_value_row() == 0 && name != WAITING_SHEET) {
                removed.append(name);
                continue;
            }
            set_standard_widths(content.value());
            content->set_wrap(1, 5, true, xlsx::WrapScope::NonEmptyCells);
            if (auto s = e.replace_sheet(name, std::move(content).value()); !s) return s;
        }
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

bool CombinedSortingTool::finished(const QString& file) {
    services_.load_excel_into_treeview(file, services_.sheet_selector().current());
    show_(info_message(QStringLiteral("알림"), DONE_TEXT));
    return true;
}

bool CombinedSortingTool::execute_sorting_current() {
    if (!current_allowed() || refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    const QString sheet = services_.sheet_selector().current();
    services_.values().sheet_name = sheet;
    QString error;
    switch (sort_sheet(services_.store(), *file, sheet, sorting_method == 1, &error, Writer::Other)) {
    case SortOutcome::Failed: show_(workbook_failure(SORT_FAILED_PREFIX, error)); return false;
    case SortOutcome::EmptySheet: return false;
    case SortOutcome::Sorted: break;
    }
    return finished(*file);
}

bool CombinedSortingTool::execute_sorting_all() {
    if (refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    const SortAllResult r = sorting_method == 3 ? sort_all_sheets_by_queue(services_.store(), *file)
                                                : sort_all_sheets(services_.store(), *file, sorting_method == 1);
    if (!r.status) {
        show_(workbook_failure(SORT_FAILED_PREFIX, r.status.error().message));
        return false;
    }
    if (r.no_queue) {
        show_(error_message(QStringLiteral("오류"), QStringLiteral("Sheet '") + WAITING_SHEET + QStringLiteral("' not found.")));
        return true;
    }
    return finished(*file);
}

SheetOrderTool::SheetOrderTool(GridServices& services, ShowMessage show) : services_(services), show_(std::move(show)) {
    services_.values().sheet_name = services_.sheet_selector().current();
}

QString SheetOrderTool::description() {
    return QStringLiteral("유형 순서를 초기값으로 재정렬합니다.\n\n초기값: ") + 시트_DEFAULT_ORDER.join(QStringLiteral(", "));
}

bool SheetOrderTool::execute_sheet_sorting() {
    if (refuse_while_processing(services_)) return false;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return false;
    auto removed = sort_sheets_and_remove_empty(services_.store(), *file);
    if (!removed) {
        show_(workbook_failure(QStringLiteral("시트 정렬 또는 삭제 중 오류가 발생했습니다: "), removed.error().message));
        return true;
    }
    QString text = DONE_TEXT;
    if (!removed->isEmpty()) text += QStringLiteral("\n빈 시트 삭제됨: ") + removed->join(QStringLiteral(", "));
    show_(info_message(QStringLiteral("Success"), text));
    show_sheet_after_change(services_, *file, WAITING_SHEET);
    services_.values().sheet_name = WAITING_SHEET;
    return true;
}

}  // namespace sorvik::workbook

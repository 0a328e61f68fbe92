#include "workbook/find_replace.h"

#include "shared/constants.h"
#include "workbook/sheet_selector_model.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

std::vector<int> section_columns(const QString& section) {
    const qsizetype at = FIND_SECTIONS.indexOf(section);
    if (at <= 0) return {0, 1, 2, 3, 4};
    return {static_cast<int>(at) - 1};
}

QString expand_typed_escapes(QString text) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return text;
}

QString replace_literal(const QString& text, const QString& find, const QString& replacement, bool case_sensitive) {
    if (find.isEmpty()) return text;
    const Qt::CaseSensitivity cs = case_sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype at = text.indexOf(find, 0, cs);
    if (at < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // Simple case folding maps a code unit to one code unit, so a match is as long as `find`.
        from = at + find.size();
        at = text.indexOf(find, from, cs);
    }
    out += QStringView(text).mid(from);
    return out;
}

int replace_in_grid(GridModel& grid, const ReplaceSpec& spec) {
    int count = 0;
    // The rows of a span hold the same values, so each span is replaced once. A copy of the
    // spans: setting a row's values cuts the span that holds it.
    const std::vector<GridSpan> spans = grid.spans();
    for (const GridSpan& span : spans) {
        QStringList values = span.values;
        int changed = 0;
        for (const int c : spec.columns) {
            const QString before = values.value(c);
            const QString after = replace_literal(before, spec.find, spec.replacement, spec.case_sensitive);
            if (after == before) continue;
            while (values.size() <= c) values.append(QString());
            values[c] = after;
            ++changed;
        }
        if (changed == 0) continue;
        count += changed * span.count;
        for (int k = 0; k < span.count; ++k) grid.set_values(span.id + k, values);
    }
    return count;
}

namespace {

// A cell given a new text: its format stays, a formula it held does not.
void set_text(xlsx::Cell& cell, const QString& text) {
    xlsx::Cell fresh = xlsx::Cell::make_text(text, cell.wrap);
    fresh.style = cell.style;
    cell = std::move(fresh);
}

}  // namespace

// The worksheets of the edit that `wanted` names, calling `change` on each
// sheet's content (several sheets at once, on their own threads); the sheets for which it returns
// a count above 0 are written back, the others copied as they are. The sum of the counts.
// True when a cell of a table's header row holds another value in `changed` than in `content`.
bool header_changed(const xlsx::SheetContent& content, const xlsx::SheetContent& changed) {
    for (const auto& [number, row] : changed.rows)
        for (const auto& [column, cell] : row) {
            if (!in_table_header(content.anchors, number, column)) continue;
            const xlsx::Cell* was = content.cell(number, column);
            if (!was || was->text != cell.text || was->type != cell.type) return true;
        }
    return false;
}

// A sheet with a table is changed on a copy first: the change is kept only when it leaves the
// tables' header rows as they are.
xlsx::Result<int> change_sheets(WorkbookStore& store, const QString& path, const std::function<bool(const QString&)>& wanted,
                                const std::function<int(xlsx::SheetContent&)>& change, std::vector<LeftSheet>* left) {
    int count = 0;
    std::vector<LeftSheet> held;
    const xlsx::Status st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        count = 0;
        QStringList chosen;
        for (const QString& name : e.sheet_names())
            if (wanted(name) && e.is_worksheet(name)) chosen << name;
        std::atomic<int> total{0};
        std::vector<char> refused(static_cast<std::size_t>(chosen.size()), 0);
        const xlsx::Status done = e.rewrite_sheets(chosen, [&](const QString& name, xlsx::SheetContent& content) {
            if (content.anchors.tables) {
                xlsx::SheetContent copy = content;
                const int changed = change(copy);
                if (changed == 0) return false;
                if (header_changed(content, copy)) {
                    refused[static_cast<std::size_t>(chosen.indexOf(name))] = 1;
                    return false;
                }
                content = std::move(copy);
                total += changed;
                return true;
            }
            const int changed = change(content);
            total += changed;
            return changed > 0;
        });
        count = total;
        held.clear();
        for (qsizetype k = 0; k < chosen.size(); ++k)
            if (refused[static_cast<std::size_t>(k)]) held.push_back({chosen[k], xlsx::Unmovable::Table});
        return done;
    });
    if (!st) return st.error();
    if (left) *left = std::move(held);
    return count;
}

bool grid_replace_writes_table_header(const GridModel& grid, const ReplaceSpec& spec, const xlsx::SheetAnchors& anchors) {
    if (!anchors.tables) return false;
    for (int position = 0; position < grid.row_count(); ++position) {
        // Only the rows a header can stand in are looked at, unless no header is known.
        if (!anchors.unread_tables &&
            std::none_of(anchors.table_headers.begin(), anchors.table_headers.end(),
                         [&](const auto& h) { return position + 1 >= h.first_row && position + 1 <= h.last_row; }))
            continue;
        const QStringList values = grid.row_at(position).values;
        for (const int c : spec.columns) {
            const QString before = values.value(c);
            if (in_table_header(anchors, position + 1, c + 1) &&
                replace_literal(before, spec.find, spec.replacement, spec.case_sensitive) != before)
                return true;
        }
    }
    return false;
}

xlsx::Result<int> replace_in_all_sheets(WorkbookStore& store, const QString& path, const ReplaceSpec& spec,
                                        std::vector<LeftSheet>* left) {
    return change_sheets(store, path, [](const QString&) { return true; }, [&](xlsx::SheetContent& content) {
            int changed = 0;
            for (auto& entry : content.rows) {
                xlsx::Row& row = entry.value;
                for (const int c : spec.columns) {
                    xlsx::Cell* found = row.find(c + 1);
                    if (!found || found->type != xlsx::CellType::Text) continue;
                    xlsx::Cell& cell = *found;
                    const QString after = replace_literal(cell.text, spec.find, spec.replacement, spec.case_sensitive);
                    if (after == cell.text) continue;
                    set_text(cell, after);
                    ++changed;
                }
            }
            return changed;
        }, left);
}

QString with_addition(const QString& value, const QString& addition, bool after) {
    if (!after) return addition + value;
    const qsizetype key = value.indexOf(QStringLiteral(" // "));
    if (key > 0) return value.left(key) + addition + value.mid(key);
    return value + addition;
}

xlsx::Result<int> add_to_passage_numbers(WorkbookStore& store, const QString& path, const QStringList& sheets,
                                         const QString& addition, bool after, std::vector<LeftSheet>* left) {
    // Column A of the teacher's own sheets holds what they keep there, not passage numbers.
    const auto wanted = [&](const QString& name) { return sheets.isEmpty() ? sheet_role(name).programs() : sheets.contains(name); };
    return change_sheets(store, path, wanted, [&](xlsx::SheetContent& content) {
        int changed = 0;
        for (auto& entry : content.rows) {
            xlsx::Cell* a = entry.value.find(1);
            if (!a || a->empty() || a->text.isEmpty()) continue;
            set_text(*a, with_addition(a->text, addition, after));
            ++changed;
        }
        return changed;
    }, left);
}

// ---- the windows' work ----

namespace {

ReplaceSpec spec_of(const QString& find_text, const QString& replace_text, const QString& section, bool case_sensitive) {
    return ReplaceSpec{expand_typed_escapes(find_text), expand_typed_escapes(replace_text), section_columns(section),
                       case_sensitive};
}

// The box after a change: the sheets left for their tables first, when there are any.
ToolMessage done_message(const QString& text, const std::vector<LeftSheet>& left) {
    if (left.empty()) return info_message(QStringLiteral("완료"), text);
    return warning_message(QStringLiteral("완료"), left_for_table_text(left) + QLatin1Char('\n') + text);
}

ToolMessage replaced_message(int count, const std::vector<LeftSheet>& left = {}) {
    return done_message(QStringLiteral("총 %1개의 항목이 교체되었습니다.").arg(count), left);
}

}  // namespace

FindReplaceTool::FindReplaceTool(GridServices& services, ShowMessage show) : services_(services), show_(std::move(show)) {}

void FindReplaceTool::on_find_replace_confirm(const QString& find_text, const QString& replace_text,
                                              const QString& section, const QString& type_,
                                              const QString& case_sensitivity) {
    if (find_text.isEmpty()) {
        show_(warning_message(QStringLiteral("경고"), QStringLiteral("찾을 텍스트를 입력하세요.")));
        return;
    }
    if (refuse_while_processing(services_)) return;
    const bool case_sensitive = case_sensitivity == CASE_SENSITIVE;
    if (type_ == CURRENT_TYPE)
        find_replace_current_type(find_text, replace_text, section, case_sensitive);
    else
        find_replace_all_types(find_text, replace_text, section, case_sensitive);
}

void FindReplaceTool::find_replace_current_type(const QString& find_text, const QString& replace_text,
                                                const QString& section, bool case_sensitive) {
    const QString sheet = services_.sheet_selector().current();
    const ReplaceSpec spec = spec_of(find_text, replace_text, section, case_sensitive);
    const auto file_shown = open_workbook(services_.values());
    if (file_shown) {
        // A table's column names stand in its header row: the sheet is left as it is.
        xlsx::SheetAnchors anchors;
        static_cast<void>(services_.store().read(*file_shown, [&](WorkbookReader& r) -> xlsx::Status {
            if (!r.has_sheet(sheet)) return {};
            auto content = r.read_sheet(sheet);
            if (content) anchors = content.value().anchors;
            return {};
        }));
        if (grid_replace_writes_table_header(services_.treeview(), spec, anchors)) {
            show_(replaced_message(0, {{sheet, xlsx::Unmovable::Table}}));
            return;
        }
    }
    const int count = replace_in_grid(services_.treeview(), spec);
    // Without a workbook the grid alone changes; with one, a failed write has shown its box.
    const auto file = open_workbook(services_.values());
    if (!services_.save_treeview_to_excel(file.value_or(QString()), sheet) && file) return;
    show_(replaced_message(count));
}

void FindReplaceTool::find_replace_all_types(const QString& find_text, const QString& replace_text,
                                             const QString& section, bool case_sensitive) {
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return;
    const QString sheet = services_.sheet_selector().current();
    std::vector<LeftSheet> left;
    const auto count =
        replace_in_all_sheets(services_.store(), *file, spec_of(find_text, replace_text, section, case_sensitive), &left);
    if (!count) {
        show_(workbook_failure(QStringLiteral("찾아 바꾸기 중 오류가 발생했습니다: "), count.error()));
        return;
    }
    services_.load_excel_into_treeview(*file, sheet);
    show_(replaced_message(count.value(), left));
}

NumberEditTool::NumberEditTool(GridServices& services, ShowMessage show) : services_(services), show_(std::move(show)) {}

void NumberEditTool::on_number_edit_confirm(const QString& text_to_add, const QString& position, const QString& type_) {
    if (text_to_add.isEmpty()) {
        show_(warning_message(QStringLiteral("경고"), QStringLiteral("추가할 문자열을 입력하세요.")));
        return;
    }
    if (refuse_while_processing(services_)) return;
    const auto file = open_workbook_or_say_so(services_, show_);
    if (!file) return;
    const QString sheet = services_.sheet_selector().current();
    const QStringList sheets = type_ == CURRENT_TYPE ? QStringList{sheet} : QStringList{};
    if (type_ == CURRENT_TYPE && sheet.isEmpty()) return;
    std::vector<LeftSheet> left;
    const auto count = add_to_passage_numbers(services_.store(), *file, sheets, text_to_add, position == ADD_AFTER, &left);
    if (!count) {
        show_(workbook_failure(QStringLiteral("지문번호 수정 중 오류가 발생했습니다: "), count.error()));
        return;
    }
    services_.load_excel_into_treeview(*file, sheet);
    show_(done_message(QStringLiteral("총 %1개의 항목이 수정되었습니다.").arg(count.value()), left));
}

}  // namespace sorvik::workbook

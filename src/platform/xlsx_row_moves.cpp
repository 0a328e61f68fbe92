// Rows moved with what is anchored to them (xlsx.h: RowMove, SheetContent::move_rows): the runs of
// a move, the formulas that follow their row (their references are read in xlsx_formulas.cpp), the
// ranges of a sheet that sit on rows, and the moves made again on what the sheet's part holds
// besides cells (merged ranges, links, the filter, conditional formats and validations), on its
// comments and on its drawing (xlsx_sheet.h). When a sheet's moved content is written,
// which parts change is the workbook's (xlsx_write.cpp).
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cstring>

namespace sorvik::platform::xlsx {

// ---- the runs of a move

void RowMove::add(int count, int to) {
    if (count <= 0) return;
    const int first = end() + 1;
    if (!runs.empty()) {
        Run& last = runs.back();
        const bool both_dropped = last.to == 0 && to == 0;
        const bool follows = last.to != 0 && to == last.to + last.count;
        if (both_dropped || follows) {
            last.count += count;
            return;
        }
    }
    runs.push_back(Run{first, count, to});
}

int RowMove::dropped() const {
    int n = 0;
    for (const Run& r : runs)
        if (r.to == 0) n += r.count;
    return n;
}

int RowMove::target(int row) const {
    if (row > end()) return row - dropped() + added;
    const auto it = std::upper_bound(runs.begin(), runs.end(), row, [](int r, const Run& run) { return r < run.first; });
    if (it == runs.begin()) return row;
    const Run& run = *(it - 1);
    return run.to == 0 ? 0 : run.to + (row - run.first);
}

bool RowMove::valid() const {
    int next = 1;
    std::vector<std::pair<int, int>> kept;  // (to, count)
    for (const Run& r : runs) {
        if (r.first != next || r.count <= 0 || r.to < 0) return false;
        next += r.count;
        if (r.to > 0) kept.emplace_back(r.to, r.count);
    }
    if (next - 1 > detail::kMaxRows || added < 0 || added > detail::kMaxRows) return false;
    std::sort(kept.begin(), kept.end());
    int free_from = 1, total = 0;
    for (const auto& [to, count] : kept) {
        if (to < free_from) return false;
        free_from = to + count;
        total += count;
    }
    return free_from - 1 <= total + added;
}

bool RowMove::moves_nothing() const {
    if (added != 0) return false;
    for (const Run& r : runs)
        if (r.to != r.first) return false;
    return true;
}

bool RowMove::keeps_order() const {
    int last = 0;
    for (const Run& r : runs) {
        if (r.to == 0) continue;
        if (r.to <= last) return false;
        last = r.to + r.count - 1;
    }
    return true;
}

void RowMove::pieces(int first, int last, const std::function<void(int, int, int)>& piece) const {
    first = std::max(first, 1);
    last = std::min(last, detail::kMaxRows);
    if (first > last) return;
    auto it = std::upper_bound(runs.begin(), runs.end(), first, [](int r, const Run& run) { return r < run.first; });
    if (it != runs.begin()) --it;
    int row = first;
    for (; it != runs.end() && row <= last; ++it) {
        const int run_last = it->first + it->count - 1;
        if (run_last < row) continue;
        const int to_last = std::min(last, run_last);
        piece(row, to_last - row + 1, it->to == 0 ? 0 : it->to + (row - it->first));
        row = to_last + 1;
    }
    if (row <= last) piece(row, last - row + 1, row - dropped() + added);
}

namespace detail {

// ---- ranges on rows

namespace {

// The rows dropped among rows first..last.
int dropped_among(const RowMove& move, int first, int last) {
    int n = 0;
    move.pieces(first, last, [&](int, int count, int to) { n += to == 0 ? count : 0; });
    return n;
}

// A region keeps its place: its rows, less those taken out, and the rows above it fewer by those
// taken out there. Where rows are only taken out or put in, it goes from where its first kept row
// goes to where its last one goes: it grows by the rows put in between them, and moves down whole
// by those put in above it.
SpanMove move_region(const RowMove& move, int first, int last) {
    if (move.keeps_order()) {
        int new_first = 0, new_last = 0;
        move.pieces(first, last, [&](int, int count, int to) {
            if (to == 0) return;
            if (new_first == 0) new_first = to;
            new_last = to + count - 1;
        });
        if (new_first == 0) return {SpanFate::Dropped, 0, 0};
        return {SpanFate::Kept, new_first, new_last};
    }
    const int inside = dropped_among(move, first, last);
    if (inside == last - first + 1) return {SpanFate::Dropped, 0, 0};
    const int above = first > 1 ? dropped_among(move, 1, first - 1) : 0;
    return {SpanFate::Kept, first - above, last - above - inside};
}

// A stored order holds while every row under it stays where it is.
SpanMove move_order(const RowMove& move, int first, int last) {
    bool stays = true;
    move.pieces(first, last, [&](int from, int, int to) { stays = stays && to == from; });
    return stays ? SpanMove{SpanFate::Kept, first, last} : SpanMove{SpanFate::Dropped, 0, 0};
}

}  // namespace

SpanMove move_span(const RowMove& move, int first, int last, SpanKind kind) {
    if (kind == SpanKind::Region) return move_region(move, first, last);
    if (kind == SpanKind::Order) return move_order(move, first, last);
    bool any_kept = false, any_dropped = false, together = true;
    int new_first = 0, new_last = 0, expect = 0;
    std::vector<std::pair<int, int>> kept;  // (to, count) of the kept pieces
    move.pieces(first, last, [&](int, int count, int to) {
        if (to == 0) {
            any_dropped = true;
            return;
        }
        if (any_kept && to != expect) together = false;
        if (!any_kept) new_first = to;
        any_kept = true;
        expect = to + count;
        kept.emplace_back(to, count);
    });
    if (!any_kept) return {SpanFate::Dropped, 0, 0};
    if (kind == SpanKind::Block) {
        if (any_dropped || !together) return {SpanFate::Unmovable, 0, 0};
        return {SpanFate::Kept, new_first, expect - 1};
    }
    // An area: its rows, wherever they went, must lie side by side again.
    std::sort(kept.begin(), kept.end());
    new_first = kept.front().first;
    new_last = new_first - 1;
    for (const auto& [to, count] : kept) {
        if (to != new_last + 1) return {SpanFate::Unmovable, 0, 0};
        new_last = to + count - 1;
    }
    return {SpanFate::Kept, new_first, new_last};
}

namespace {

// One end of a range as written: "$B$12", "B", "12".
struct RangeEnd {
    std::string column;  // with its "$", empty for a whole row
    std::string row_mark;  // "$" or ""
    int row = 0;         // 0 for a whole column
};

std::optional<RangeEnd> parse_end(std::string_view text) {
    RangeEnd end;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$' && i + 1 < text.size() && !(text[i + 1] >= '0' && text[i + 1] <= '9')) ++i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
    end.column = std::string(text.substr(0, i));
    if (end.column == "$") return std::nullopt;
    if (i < text.size() && text[i] == '$') {
        end.row_mark = "$";
        ++i;
    }
    if (i == text.size()) {
        if (end.column.empty() || !end.row_mark.empty()) return std::nullopt;
        return end;
    }
    long row = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        row = row * 10 + (text[i] - '0');
        if (row > kMaxRows) return std::nullopt;
    }
    if (row < 1) return std::nullopt;
    end.row = static_cast<int>(row);
    return end;
}

struct RangeText {
    RangeEnd from, to;
    bool single = false;
    bool whole_columns() const { return from.row == 0; }
};

std::optional<RangeText> parse_range(std::string_view text) {
    RangeText r;
    const std::size_t colon = text.find(':');
    const auto a = parse_end(text.substr(0, colon));
    if (!a) return std::nullopt;
    r.from = *a;
    if (colon == std::string_view::npos) {
        if (a->row == 0) return std::nullopt;  // a column alone is no range
        r.to = r.from;
        r.single = true;
        return r;
    }
    const auto b = parse_end(text.substr(colon + 1));
    if (!b || (a->row == 0) != (b->row == 0)) return std::nullopt;
    r.to = *b;
    return r;
}

std::string end_text(const RangeEnd& e, int row) { return e.column + e.row_mark + std::to_string(row); }

std::vector<std::string_view> words(std::string_view list) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == ' ') ++i;
        const std::size_t j = std::min(list.find(' ', i), list.size());
        if (j > i) out.push_back(list.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

std::optional<SheetAnchors::Span> range_rows(std::string_view text) {
    const auto r = parse_range(text);
    if (!r || r->whole_columns()) return std::nullopt;
    return SheetAnchors::Span{std::min(r->from.row, r->to.row), std::max(r->from.row, r->to.row)};
}

std::vector<SheetAnchors::Span> list_rows(std::string_view list) {
    std::vector<SheetAnchors::Span> out;
    for (const std::string_view w : words(list))
        if (const auto span = range_rows(w)) out.push_back(*span);
    return out;
}

std::optional<std::string> range_with_rows(std::string_view range, int first, int last) {
    const auto r = parse_range(range);
    if (!r || r->whole_columns() || first < 1 || last < first) return std::nullopt;
    if (r->single && first == last) return end_text(r->from, first);
    const bool down = r->from.row <= r->to.row;
    return end_text(r->from, down ? first : last) + ":" + end_text(r->single ? r->from : r->to, down ? last : first);
}

MovedText move_range_list(std::string_view list, const RowMove& move, SpanKind kind) {
    std::string text;
    bool any = false;
    for (const std::string_view w : words(list)) {
        std::string piece(w);
        if (const auto r = parse_range(w); r && !r->whole_columns()) {
            const int first = std::min(r->from.row, r->to.row), last = std::max(r->from.row, r->to.row);
            const SpanMove m = move_span(move, first, last, kind);
            if (m.fate == SpanFate::Unmovable) return {SpanFate::Unmovable, {}};
            if (m.fate == SpanFate::Dropped) continue;
            piece = r->single ? end_text(r->from, m.first)
                              : end_text(r->from, r->from.row <= r->to.row ? m.first : m.last) + ":" +
                                    end_text(r->to, r->from.row <= r->to.row ? m.last : m.first);
        }
        if (any) text += ' ';
        text += piece;
        any = true;
    }
    if (!any) return {SpanFate::Dropped, {}};
    return {SpanFate::Kept, std::move(text)};
}

}  // namespace detail

// ---- the rows of a content moved

namespace {

// A formula's references to this sheet as spans of rows, each with its references' places.
struct FormulaSpan {
    int first = 0, last = 0;
    std::vector<const detail::FormulaRef*> refs;
};

std::vector<FormulaSpan> spans_of(const detail::FormulaScan& scan) {
    std::vector<FormulaSpan> out;
    for (const detail::FormulaRef& r : scan.refs) {
        if (r.range_end && !out.empty()) {
            FormulaSpan& s = out.back();
            s.first = std::min(s.first, r.row);
            s.last = std::max(s.last, r.row);
            s.refs.push_back(&r);
            continue;
        }
        out.push_back({r.row, r.row, {&r}});
    }
    return out;
}

bool stays(const RowMove& move, int first, int last) {
    bool same = true;
    move.pieces(first, last, [&](int from, int, int to) { same = same && to == from; });
    return same;
}

// The formula of a cell at `row` once the cell goes to `to`: references to its own row name the
// row it goes to; none when it refers to other rows that the move changes, or to what is not
// known here.
std::optional<QString> moved_formula(const QString& formula, int row, int to, const RowMove& move, const QString& sheet) {
    const detail::FormulaScan scan = detail::scan_formula(formula, sheet);
    if (scan.unknown) return std::nullopt;
    std::vector<const detail::FormulaRef*> own;
    for (const FormulaSpan& s : spans_of(scan)) {
        if (s.first == row && s.last == row) {
            own.insert(own.end(), s.refs.begin(), s.refs.end());
            continue;
        }
        if (to != row || !stays(move, s.first, s.last)) return std::nullopt;
    }
    if (to == row) return formula;
    QString out = formula;
    const QString number = QString::number(to);
    std::sort(own.begin(), own.end(), [](auto* a, auto* b) { return a->at > b->at; });
    for (const detail::FormulaRef* r : own) out.replace(r->at, r->length, number);
    return out;
}

}  // namespace

Unmovable SheetContent::move_rows(const RowMove& move, const QString& sheet) {
    if (!move.valid()) return Unmovable::InvalidMove;
    if (move.moves_nothing()) return Unmovable::None;
    if (anchors.tables) return Unmovable::Table;
    if (anchors.unread_drawing) return Unmovable::Drawing;
    if (anchors.fixed_rows) return Unmovable::FormulaToOtherRow;
    SheetAnchors moved;
    for (const auto& [list, kind] : {std::pair{&anchors.blocks, detail::SpanKind::Block}, std::pair{&anchors.areas, detail::SpanKind::Area}}) {
        std::vector<SheetAnchors::Span>& into = kind == detail::SpanKind::Block ? moved.blocks : moved.areas;
        for (const SheetAnchors::Span& span : *list) {
            const detail::SpanMove m = detail::move_span(move, span.first, span.last, kind);
            if (m.fate == detail::SpanFate::Unmovable) return Unmovable::RangeAcrossRows;
            if (m.fate == detail::SpanFate::Kept) into.push_back({m.first, m.last});
        }
    }
    // The formulas as they will read, checked before anything changes.
    std::vector<QString> formulas;
    for (const auto& [number, row] : rows) {
        const int to = move.target(number);
        if (to == 0) continue;
        for (const auto& [column, cell] : row) {
            if (cell.formula.isEmpty()) continue;
            std::optional<QString> f = moved_formula(cell.formula, number, to, move, sheet);
            if (!f) return Unmovable::FormulaToOtherRow;
            formulas.push_back(std::move(*f));
        }
    }
    std::vector<std::pair<int, Row>> kept;
    kept.reserve(rows.count());
    std::size_t next_formula = 0;
    for (auto& [number, row] : rows) {
        const int to = move.target(number);
        if (to == 0) continue;
        for (auto& [column, cell] : row)
            if (!cell.formula.isEmpty()) cell.formula = std::move(formulas[next_formula++]);
        kept.emplace_back(to, std::move(row));
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Sparse<Row> out;
    out.reserve(kept.size());
    for (auto& [to, row] : kept) out.append(to, std::move(row));
    rows = std::move(out);
    // A drawing within one row goes with it unless the row is taken out; the others stay.
    moved.pictures = anchors.pictures;
    for (SheetAnchors::Span& p : moved.pictures)
        if (p.first > 0 && p.first == p.last)
            if (const int to = move.target(p.first); to != 0) p.first = p.last = to;
    // The filter keeps its place, losing the rows taken out and taking in those put in within it.
    if (anchors.filter) {
        const detail::SpanMove m = detail::move_span(move, anchors.filter->first, anchors.filter->last, detail::SpanKind::Region);
        if (m.fate == detail::SpanFate::Kept) moved.filter = SheetAnchors::Span{m.first, m.last};
    }
    moved.table_headers = anchors.table_headers;
    moved.unread_tables = anchors.unread_tables;
    moved.tables = anchors.tables;
    moved.drawings = anchors.drawings;
    moved.unread_drawing = anchors.unread_drawing;
    moved.fixed_rows = anchors.fixed_rows;
    anchors = std::move(moved);
    moves.push_back(move);
    return Unmovable::None;
}

bool SheetContent::holds_nothing() const {
    if (anchors.drawings) return false;
    for (const auto& row : rows)
        for (const auto& cell : row.value)
            if ((!cell.value.empty() && !cell.value.text.isEmpty()) || !cell.value.formula.isEmpty()) return false;
    return true;
}

}  // namespace sorvik::platform::xlsx

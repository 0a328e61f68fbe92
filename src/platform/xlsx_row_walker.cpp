// The walk over a sheetData's rows and cells (RowWalker, see xlsx_row_walker.h): each row's number
// and order, each cell's column, format and value, kept in the sheet's rows or its texts; the join
// of blocks walked on their own; the shared strings and shared formulas filled in at the end.
#include "platform/xlsx_row_walker.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sorvik::platform::xlsx::detail {

namespace {

std::optional<long> parse_uint(const char* text) {
    if (!text || !*text) return std::nullopt;
    long value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

// Whether an element's name is `local` once its namespace prefix is left out.
bool local_is(const char* name, const char* local) {
    if (std::strcmp(name, local) == 0) return true;
    const char* colon = std::strchr(name, ':');
    return colon && std::strcmp(colon + 1, local) == 0;
}

// The length of `text` when it is a whole number as number_text() writes one (digits without a
// leading zero, few enough to be exact in a double); 0 otherwise.
std::size_t plain_integer(const char* text) {
    std::size_t n = 0;
    while (text[n] >= '0' && text[n] <= '9') ++n;
    if (text[n] != '\0' || n == 0 || n > 15 || (n > 1 && text[0] == '0')) return 0;
    return n;
}

SheetParse rows_out_of_order(int row, int before) {
    return {SheetFailure::Malformed, "row " + std::to_string(row) + " after row " + std::to_string(before)};
}

// A cell's attributes r, s and t, found in one pass (the first of each name counts, as for a lookup).
struct CellAttributes {
    pugi::xml_attribute ref, style, type;
};

CellAttributes cell_attributes(pugi::xml_node c) {
    CellAttributes found;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        if (!n[0] || n[1]) continue;
        if (n[0] == 'r' && !found.ref) found.ref = a;
        else if (n[0] == 's' && !found.style) found.style = a;
        else if (n[0] == 't' && !found.type) found.type = a;
    }
    return found;
}

// A cell's elements <v>, <f> and <is>, under any prefix (the last of each name counts).
struct CellChildren {
    pugi::xml_node v, f, is;
};

CellChildren cell_children(pugi::xml_node c) {
    CellChildren found;
    for (pugi::xml_node ch = c.first_child(); ch; ch = ch.next_sibling()) {
        if (ch.type() != pugi::node_element) continue;
        const char* n = ch.name();
        if (local_is(n, "v")) found.v = ch;
        else if (local_is(n, "f")) found.f = ch;
        else if (local_is(n, "is")) found.is = ch;
    }
    return found;
}

}  // namespace

SheetParse RowWalker::walk(pugi::xml_node container) {
    for (pugi::xml_node rowx = container.first_child(); rowx; rowx = rowx.next_sibling()) {
        if (rowx.type() != pugi::node_element || !local_is(rowx.name(), "row")) continue;
        if (SheetParse walked = walk_row(rowx); !walked || deferred) return walked;
    }
    return {};
}

SheetParse RowWalker::walk_row(pugi::xml_node rowx) {
    int rnum = prev_row + 1;
    if (const char* rv = rowx.attribute("r").value(); *rv) {
        const auto v = parse_uint(rv);
        if (!v || *v < 1 || *v > kMaxRows) return {SheetFailure::Malformed, std::string("bad row number ") + rv};
        rnum = static_cast<int>(*v);
    } else if (open_start && first_row == 0) {
        deferred = true;  // the walk stops here
        return {};
    }
    if (rnum > kMaxRows) return {SheetFailure::Malformed, "row number beyond the sheet"};
    // Rows come in ascending order, as the format requires; a file that goes back is damaged.
    if (rnum <= prev_row) return rows_out_of_order(rnum, prev_row);
    if (first_row == 0) first_row = rnum;
    prev_row = rnum;
    RowPlace place;
    place.number = rnum;
    // Room for every cell element at once: a row's cells are not moved as it grows.
    for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++place.elements;
    if (rows) {
        if (RowFormat format = read_row_format(rowx); !format.empty()) {
            // Kept even without cells, so that a rewrite keeps a hidden or tall empty row.
            if (++cells > max_cells) return too_many_cells();
            place.row = &rows->append(rnum, Row{});
            place.row->format = format;
            place.row->reserve(place.elements);
        }
    }
    int prev_col = 0;
    for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !local_is(c.name(), "c")) continue;
        const CellAttributes attributes = cell_attributes(c);
        int col = prev_col + 1;
        if (const char* ref = attributes.ref.value(); *ref) {
            const auto cr = parse_cell_ref(ref);
            if (!cr) return {SheetFailure::Malformed, std::string("bad cell reference ") + ref};
            col = cr->column;
        }
        if (col > kMaxColumns) return {SheetFailure::Malformed, "cell beyond the last column"};
        if (col <= prev_col)
            return {SheetFailure::Malformed, std::string("cell ") + cell_ref(col, rnum) + " out of order in its row"};
        prev_col = col;

        std::optional<std::uint32_t> shared_index;
        Cell cell;
        cell.style = attributes.style.as_uint(0);
        cell.wrap = styles.wraps(cell.style);
        const CellChildren children = cell_children(c);
        const std::optional<unsigned> shared_formula =
            children.f ? read_formula(children.f, cell, rnum, col) : std::nullopt;
        if (SheetParse read = read_value(attributes.type.value(), children.v, children.is, cell, shared_index); !read)
            return read;
        if (cell.type == CellType::Empty && cell.style == 0 && cell.formula.isEmpty() && !shared_formula) continue;
        if (++cells > max_cells) return too_many_cells();
        keep_cell(place, col, std::move(cell), shared_index, shared_formula);
    }
    return {};
}

SheetParse RowWalker::read_value(const char* t, pugi::xml_node v, pugi::xml_node is, Cell& cell,
                                 std::optional<std::uint32_t>& shared_index) {
    if (std::strcmp(t, "inlineStr") == 0) {
        if (is) {
            cell.type = CellType::Text;
            cell.text = string_item_text(is);
            if (std::string runs = item_runs_xml(is); !runs.empty() && rows) cell.runs = InlineRuns(std::move(runs), cell.text);
        } else if (v) {
            cell.type = CellType::Text;
            cell.text = decode_ooxml_text(v.child_value());
        }
        return {};
    }
    if (!v || !*v.child_value()) return {};
    const char* vt = v.child_value();
    if (std::strcmp(t, "s") == 0) {
        const auto idx = parse_uint(vt);
        // Checked against the table once the walk is over: the table is looked at only when a
        // cell needs it.
        if (!idx || *idx > static_cast<long>(UINT32_MAX))
            return {SheetFailure::Malformed, std::string("shared string index out of range: ") + vt};
        cell.type = CellType::Text;
        shared_index = static_cast<std::uint32_t>(*idx);  // its text comes after the walk
    } else if (std::strcmp(t, "str") == 0 || std::strcmp(t, "d") == 0) {
        cell.type = CellType::Text;
        cell.text = decode_ooxml_text(vt);
    } else if (std::strcmp(t, "b") == 0) {
        cell.type = CellType::Boolean;
        const auto n = parse_number(vt);
        cell.text = (n && *n != 0) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (std::strcmp(t, "e") == 0) {
        cell.type = CellType::Error;
        cell.text = QString::fromUtf8(vt);
    } else if (const std::size_t digits = plain_integer(vt)) {
        // Already in the form number_text() gives it.
        cell.type = CellType::Number;
        cell.text = QString::fromLatin1(vt, static_cast<qsizetype>(digits));
    } else if (const auto n = parse_number(vt)) {
        cell.type = CellType::Number;
        cell.text = QString::fromLatin1(number_text(*n));
    } else {
        cell.type = CellType::Text;  // not a number after all: keep what is stored
        cell.text = QString::fromUtf8(vt);
    }
    return {};
}

void RowWalker::keep_cell(RowPlace& place, int col, Cell&& cell, std::optional<std::uint32_t> shared_index,
                          std::optional<unsigned> shared_formula) {
    if (texts) {
        if (cell.text.isEmpty() && !shared_index) return;
        if (!place.texts) {
            place.texts = &texts->append(place.number, {});
            place.texts->reserve(place.elements);
        }
        place.texts->append(col, std::move(cell.text));
        if (shared_index) pending.push_back({*shared_index, texts->count() - 1, place.texts->count() - 1});
        return;
    }
    if (!place.row) {
        place.row = &rows->append(place.number, Row{});
        place.row->reserve(place.elements);
    }
    place.row->append(col, std::move(cell));
    if (shared_index) pending.push_back({*shared_index, rows->count() - 1, place.row->count() - 1});
    if (shared_formula) formulas.add_use(*shared_formula, rows->count() - 1, place.row->count() - 1, place.number, col);
}

SheetParse RowWalker::join(RowWalker& block, const SheetParse& outcome) {
    if (block.first_row != 0 && block.first_row <= prev_row) return rows_out_of_order(block.first_row, prev_row);
    if (cells + block.cells > max_cells) return too_many_cells();
    if (!outcome) return outcome;
    cells += block.cells;
    fixed_formulas = fixed_formulas || block.fixed_formulas;
    if (block.first_row != 0) prev_row = block.prev_row;
    const std::size_t offset = rows ? rows->count() : texts->count();
    if (rows) {
        for (auto& [number, row] : *block.rows) rows->append(number, std::move(row));
    } else {
        for (auto& [number, row] : *block.texts) texts->append(number, std::move(row));
    }
    for (Pending p : block.pending) {
        p.row += offset;
        pending.push_back(p);
    }
    formulas.join(std::move(block.formulas), offset);
    return {};
}

SheetParse RowWalker::finish() {
    // The sheet holds rows up to its last row element, an empty one included: a row there
    // keeps the sheet's extent, so blank rows saved at its end read back as rows.
    if (rows && prev_row > rows->last_index()) rows->append(prev_row, Row{});
    if (rows && !formulas.empty() && !formulas.write_out(*rows)) fixed_formulas = true;
    if (pending.empty()) return {};
    // The distinct indices in ascending order and, for each cell, its place among them, by a
    // sort whose cost follows the number of cells.
    const std::vector<std::uint32_t> order = order_by_index();
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> slot(pending.size());
    for (const std::uint32_t k : order) {
        const std::uint32_t index = pending[k].index;
        if (indices.empty() || indices.back() != index) indices.push_back(index);
        slot[k] = static_cast<std::uint32_t>(indices.size() - 1);
    }
    const SharedStrings* table = shared ? shared() : nullptr;
    if (!table) return {SheetFailure::SharedStrings, "the shared strings cannot be read"};
    if (indices.back() >= table->size())
        return {SheetFailure::Malformed, "shared string index out of range: " + std::to_string(indices.back())};
    std::vector<QString> found(indices.size());
    if (const XmlResult r = table->visit(indices, [&](std::size_t k, const QString& text) { found[k] = text; }); !r)
        return failure_of(r, "the shared strings: ");
    bool some_empty = false;
    for (std::size_t k = 0; k < pending.size(); ++k) {
        const Pending& p = pending[k];
        const QString& text = found[slot[k]];
        if (texts) {
            (texts->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value = text;
            some_empty = some_empty || text.isEmpty();
        } else {
            Cell& cell = (rows->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value;
            cell.text = text;
            if (table->rich(p.index)) cell.shared_item = p.index + 1;
        }
    }
    if (some_empty) drop_empty_texts();  // a rebuild of all the texts, for the rare empty item
    return {};
}

// A radix sort on 11 bits at a time, leaving out the passes above the largest index.
std::vector<std::uint32_t> RowWalker::order_by_index() const {
    constexpr unsigned kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    std::vector<std::uint32_t> order(pending.size()), next(pending.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
    std::uint32_t largest = 0;
    for (const Pending& p : pending) largest = std::max(largest, p.index);
    for (unsigned shift = 0; shift < 32 && (shift == 0 || (largest >> shift) != 0); shift += kBits) {
        std::vector<std::size_t> start(kBuckets + 1, 0);
        for (const Pending& p : pending) ++start[((p.index >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
        for (const std::uint32_t k : order) next[start[(pending[k].index >> shift) & (kBuckets - 1)]++] = k;
        order.swap(next);
    }
    return order;
}

void RowWalker::drop_empty_texts() {
    TextRows kept;
    for (auto& [number, row] : *texts) {
        Sparse<QString> cells;
        for (auto& [column, text] : row)
            if (!text.isEmpty()) cells.append(column, std::move(text));
        if (!cells.empty()) kept.append(number, std::move(cells));
    }
    *texts = std::move(kept);
}

std::optional<unsigned> RowWalker::read_formula(pugi::xml_node f, Cell& cell, int row, int column) {
    const char* ft = f.attribute("t").value();
    if (!*ft || std::strcmp(ft, "normal") == 0) {
        cell.formula = QString::fromUtf8(f.child_value());
    } else if (std::strcmp(ft, "shared") == 0 && rows && f.attribute("si")) {
        const unsigned si = f.attribute("si").as_uint();
        if (!f.attribute("ref") || !*f.child_value()) return si;
        cell.formula = QString::fromUtf8(f.child_value());
        formulas.add_master(si, cell.formula, row, column);
    } else {
        fixed_formulas = true;  // array formulas: the cell keeps only the result
    }
    return std::nullopt;
}

}  // namespace sorvik::platform::xlsx::detail

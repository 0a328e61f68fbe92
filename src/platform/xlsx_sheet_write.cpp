// Writing SheetContent as a worksheet part inside its shell (write_sheet), the formats it will ask
// of the styles settled beforehand (prepare_styles), and the shell of a sheet made here. Text is
// written as inline strings, but for the unchanged texts of the shared strings' rich items, which
// stay references to them. Reading a sheet is xlsx_sheet_read.cpp's.
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"
#include "platform/xlsx_package.h"
#include "platform/thread_share.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace sorvik::platform::xlsx::detail {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

void append_int(std::string& out, long long v) {
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, ptr);
}

// The attributes of a <row> start tag after its number, for these settings.
void append_row_format(std::string& out, const RowFormat& f, StyleTable& styles) {
    if (const std::uint32_t st = styles.valid(f.style)) {
        out += " s=\"";
        append_int(out, st);
        out += '"';
    }
    if (f.custom_format) out += " customFormat=\"1\"";
    if (f.height > 0) {
        out += " ht=\"";
        out += number_text(f.height);
        out += '"';
    }
    if (f.custom_height) out += " customHeight=\"1\"";
    if (f.hidden) out += " hidden=\"1\"";
    if (f.outline_level > 0) {
        out += " outlineLevel=\"";
        append_int(out, f.outline_level);
        out += '"';
    }
    if (f.collapsed) out += " collapsed=\"1\"";
}

}  // namespace

SheetShell SheetShell::fresh(bool selected) {
    SheetShell s;
    s.root_open = std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">";
    s.root_close = "</worksheet>";
    s.before_cols = selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                             : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    s.before_cols += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    s.after_data = "<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>";
    return s;
}

void prepare_styles(const SheetContent& content, StyleTable& styles) {
    for (const auto& [rnum, row] : content.rows) {
        if (rnum < 1 || rnum > kMaxRows) continue;
        for (const auto& [cnum, cell] : row)
            if (cnum >= 1 && cnum <= kMaxColumns) styles.resolve(cell.style, cell.wrap);
    }
}

bool styles_ready(const SheetContent& content, const StyleTable& styles) {
    for (const auto& [rnum, row] : content.rows) {
        if (rnum < 1 || rnum > kMaxRows) continue;
        for (const auto& [cnum, cell] : row)
            if (cnum >= 1 && cnum <= kMaxColumns && !styles.resolves_as_is(cell.style, cell.wrap)) return false;
    }
    return true;
}

namespace {

// What comes before a sheet's cells and after them, once they are written.
struct SheetEnds {
    std::string head;
    std::string tail;
};

// The cells a run of rows wrote: the first and last row and column (0 when none) and whether
// anything was written.
struct Extent {
    int min_row = 0, max_row = 0, min_col = 0, max_col = 0;
    bool written = false;
    void take(const Extent& e) {
        if (e.min_row && (!min_row || e.min_row < min_row)) min_row = e.min_row;
        max_row = std::max(max_row, e.max_row);
        if (e.min_col && (!min_col || e.min_col < min_col)) min_col = e.min_col;
        max_col = std::max(max_col, e.max_col);
        written = written || e.written;
    }
};

using RowIt = Sparse<Row>::const_iterator;

// ` xmlns="…"` naming the namespace of the shell's prefix, empty without a prefix.
std::string default_namespace_of_prefix(const SheetShell& shell) {
    if (shell.prefix.empty()) return {};
    const std::string decl = "xmlns:" + shell.prefix.substr(0, shell.prefix.size() - 1) + "=";
    const std::size_t at = shell.root_open.find(decl);
    if (at == std::string::npos || at + decl.size() >= shell.root_open.size()) return {};
    const char quote = shell.root_open[at + decl.size()];
    const std::size_t from = at + decl.size() + 1;
    const std::size_t end = shell.root_open.find(quote, from);
    if (end == std::string::npos) return {};
    return " xmlns=\"" + shell.root_open.substr(from, end - from) + "\"";
}

// The tags of a cell's parts under the shell's prefix, made once for a run of rows.
struct CellTags {
    explicit CellTags(const SheetShell& shell)
        : c_open("<" + shell.prefix + "c r=\""),
          c_close("</" + shell.prefix + "c>"),
          v_open("<" + shell.prefix + "v>"),
          v_close("</" + shell.prefix + "v>"),
          f_open("<" + shell.prefix + "f>"),
          f_close("</" + shell.prefix + "f>"),
          is_open("<" + shell.prefix + "is><" + shell.prefix + "t"),
          is_close("</" + shell.prefix + "t></" + shell.prefix + "is>"),
          row_close("</" + shell.prefix + "row>"),
          // Runs kept as read carry no prefix: under a prefixed root their string item makes the
          // spreadsheet namespace the default one.
          runs_open("<" + shell.prefix + "is" + default_namespace_of_prefix(shell) + ">"),
          runs_close("</" + shell.prefix + "is>") {}
    const std::string c_open, c_close, v_open, v_close, f_open, f_close, is_open, is_close, row_close;
    const std::string runs_open, runs_close;
};

// How a cell is written: not at all, as its format alone, as an inline string, as the runs it was
// read with, as a reference to its rich shared item, as a number, a boolean, or a formula with its
// stored result.
enum class CellKind { Skip, Styled, Inline, Runs, Shared, Number, Boolean, Formula };

struct CellForm {
    CellKind kind = CellKind::Skip;
    std::string number;       // a Number's value as written
    bool bool_value = false;  // a Boolean's value
};

// The form of `cell`, whose format is `style` in the workbook written (0 for none). A value its
// type cannot hold (a number or a boolean that does not parse) is written as the text it is.
CellForm cell_form(const Cell& cell, std::uint32_t style, const SharedStrings* shared) {
    CellForm form;
    const CellKind as_text = cell.text.isEmpty() ? (style ? CellKind::Styled : CellKind::Skip) : CellKind::Inline;
    if (!cell.formula.isEmpty()) {
        form.kind = CellKind::Formula;
    } else {
        switch (cell.type) {
        case CellType::Empty: form.kind = style ? CellKind::Styled : CellKind::Skip; break;
        case CellType::Text:
        case CellType::Error: form.kind = as_text; break;
        case CellType::Number:
            if (const auto n = parse_number(cell.text.toStdString())) {
                form.kind = CellKind::Number;
                form.number = number_text(*n);
            } else {
                form.kind = as_text;
            }
            break;
        case CellType::Boolean: {
            const QString b = cell.text.trimmed().toUpper();
            if (b == QLatin1String("TRUE") || b == QLatin1String("1")) {
                form.kind = CellKind::Boolean;
                form.bool_value = true;
            } else if (b == QLatin1String("FALSE") || b == QLatin1String("0")) {
                form.kind = CellKind::Boolean;
            } else {
                form.kind = as_text;
            }
            break;
        }
        }
    }
    if (form.kind == CellKind::Inline && cell.type == CellType::Text && cell.shared_item && shared &&
        shared->rich_with_text(cell.shared_item - 1, SharedStrings::text_hash(cell.text)))
        form.kind = CellKind::Shared;
    else if (form.kind == CellKind::Inline && cell.type == CellType::Text && cell.runs.of(cell.text))
        form.kind = CellKind::Runs;
    return form;
}

// The rest of a formula's cell after its reference and format: the type of its stored result, the
// formula, the result.
void append_formula_cell(std::string& data, const Cell& cell, const CellTags& tags) {
    std::string value;
    const char* t = nullptr;
    switch (cell.type) {
    case CellType::Empty: break;
    case CellType::Number:
        if (const auto n = parse_number(cell.text.toStdString())) {
            value = number_text(*n);
        } else {
            t = "str";
            value = escaped(cell.text, false);
        }
        break;
    case CellType::Boolean:
        t = "b";
        value += (cell.text.trimmed().toUpper() == QLatin1String("TRUE") || cell.text.trimmed() == QLatin1String("1")) ? '1' : '0';
        break;
    case CellType::Error:
        t = "e";
        value = escaped(cell.text, false);
        break;
    case CellType::Text:
        t = "str";
        value = escaped(cell.text, false);
        break;
    }
    if (t) {
        data += " t=\"";
        data += t;
        data += '"';
    }
    data += '>';
    data += tags.f_open;
    append_escaped(data, cell.formula, false);
    data += tags.f_close;
    if (cell.type != CellType::Empty) {
        data += tags.v_open;
        data += value;
        data += tags.v_close;
    }
    data += tags.c_close;
}

// The rest of a cell's element after its reference and format, in its form.
void append_cell_value(std::string& data, const Cell& cell, const CellForm& form, const CellTags& tags) {
    switch (form.kind) {
    case CellKind::Styled: data += "/>"; break;
    case CellKind::Inline:
        data += " t=\"inlineStr\">";
        data += tags.is_open;
        if (has_space_at_ends(cell.text)) data += " xml:space=\"preserve\"";
        data += '>';
        append_escaped(data, cell.text, false);
        data += tags.is_close;
        data += tags.c_close;
        break;
    case CellKind::Runs:
        data.append(" t=\"inlineStr\">").append(tags.runs_open).append(cell.runs.xml()).append(tags.runs_close).append(tags.c_close);
        break;
    case CellKind::Shared:
        data += " t=\"s\">";
        data += tags.v_open;
        append_int(data, cell.shared_item - 1);
        data += tags.v_close;
        data += tags.c_close;
        break;
    case CellKind::Number:
        data += '>';
        data += tags.v_open;
        data += form.number;
        data += tags.v_close;
        data += tags.c_close;
        break;
    case CellKind::Boolean:
        data += " t=\"b\">";
        data += tags.v_open;
        data += form.bool_value ? '1' : '0';
        data += tags.v_close;
        data += tags.c_close;
        break;
    case CellKind::Formula: append_formula_cell(data, cell, tags); break;
    case CellKind::Skip: break;
    }
}

// Writes the rows [from, to) of `content` into `data`.
Extent write_cells(const SheetContent& content, RowIt from, RowIt to, const SheetShell& shell, StyleTable& styles,
                   const SharedStrings* shared, std::string& data) {
    const std::string& p = shell.prefix;
    const CellTags tags(shell);
    int min_row = 0, max_row = 0, min_col = 0, max_col = 0;
    const std::size_t size_before = data.size();
    // A row's start tag up to its format; the caller ends it as an open or an empty element.
    const auto open_row_tag = [&](auto rnum, const RowFormat& format) {
        data += '<';
        data += p;
        data += "row r=\"";
        append_int(data, rnum);
        data += '"';
        append_row_format(data, format, styles);
    };
    for (RowIt it = from; it != to; ++it) {
        const int rnum = it->index;
        const Row& row = it->value;
        if (rnum < 1) continue;
        if (rnum > kMaxRows) break;
        bool row_open = false;
        for (const auto& [cnum, cell] : row) {
            if (cnum < 1) continue;
            if (cnum > kMaxColumns) break;
            const std::uint32_t st = styles.resolve(cell.style, cell.wrap);
            const CellForm form = cell_form(cell, st, shared);
            if (form.kind == CellKind::Skip) continue;
            if (!row_open) {
                open_row_tag(rnum, row.format);
                data += '>';
                row_open = true;
            }
            if (!min_row) min_row = rnum;
            max_row = rnum;
            if (!min_col || cnum < min_col) min_col = cnum;
            if (cnum > max_col) max_col = cnum;

            data += tags.c_open;
            append_column_letters(data, cnum);
            append_int(data, rnum);
            data += '"';
            if (st) {
                data += " s=\"";
                append_int(data, st);
                data += '"';
            }
            append_cell_value(data, cell, form, tags);
        }
        if (row_open) {
            data += tags.row_close;
        } else if (!row.format.empty() || rnum == content.rows.last_index()) {
            // The last row held is written even when empty: it is the sheet's extent.
            open_row_tag(rnum, row.format);
            data += "/>";
        }
    }
    return Extent{min_row, max_row, min_col, max_col, data.size() > size_before};
}

// What goes before the cells of `content` and after them, for cells of this extent.
SheetEnds sheet_ends(const SheetContent& content, const Extent& extent, const SheetShell& shell, StyleTable& styles) {
    const std::string& p = shell.prefix;
    const auto [min_row, max_row, min_col, max_col, written] = extent;
    std::string out;  // everything before the cells
    out += kDeclaration;
    out += shell.root_open;
    out += shell.before_dimension;
    out += '<';
    out += p;
    out += "dimension ref=\"";
    if (min_row) {
        out += cell_ref(min_col, min_row);
        if (min_row != max_row || min_col != max_col) {
            out += ':';
            out += cell_ref(max_col, max_row);
        }
    } else {
        out += "A1";
    }
    out += "\"/>";
    out += shell.before_cols;

    std::string cols;
    for (const ColumnFormat& f : content.columns) {
        const int first = std::max(1, f.first);
        const int last = std::min(kMaxColumns, f.last);
        if (first > last) continue;
        const std::uint32_t st = styles.valid(f.style);
        if (f.width <= 0 && !f.hidden && st == 0) continue;
        cols += '<';
        cols += p;
        cols += "col min=\"";
        append_int(cols, first);
        cols += "\" max=\"";
        append_int(cols, last);
        cols += '"';
        if (f.width > 0) {
            cols += " width=\"";
            cols += number_text(f.width);
            cols += '"';
            if (f.custom_width) cols += " customWidth=\"1\"";
        }
        if (st) {
            cols += " style=\"";
            append_int(cols, st);
            cols += '"';
        }
        if (f.hidden) cols += " hidden=\"1\"";
        cols += "/>";
    }
    if (!cols.empty()) {
        out += '<';
        out += p;
        out += "cols>";
        out += cols;
        out += "</";
        out += p;
        out += "cols>";
    }

    SheetEnds ends;
    out += '<';
    out += p;
    if (!written) {
        out += "sheetData/>";
    } else {
        out += "sheetData>";
        ends.tail += "</";
        ends.tail += p;
        ends.tail += "sheetData>";
    }
    ends.head = std::move(out);
    ends.tail += shell.after_data;
    ends.tail += shell.root_close;
    return ends;
}

}  // namespace

std::string write_sheet(const SheetContent& content, const SheetShell& shell, StyleTable& styles,
                        const SharedStrings* shared) {
    std::string data;
    // The cells are written into the buffer that becomes the part; what comes before them is put in
    // front at the end, so the part is never copied whole. Room is reserved for the worst case of
    // UTF-8 (three bytes a unit): pages never written cost no memory.
    std::size_t estimate = 1024 + shell.root_open.size() + shell.before_dimension.size() + shell.before_cols.size() +
                           shell.after_data.size() + shell.root_close.size() + content.columns.size() * 96;
    for (const auto& r : content.rows)
        for (const auto& c : r.value)
            estimate += 64 + static_cast<std::size_t>(c.value.text.size() + c.value.formula.size()) * 3;
    data.reserve(estimate);
    const Extent extent = write_cells(content, content.rows.begin(), content.rows.end(), shell, styles, shared, data);
    const SheetEnds ends = sheet_ends(content, extent, shell, styles);
    data.insert(0, ends.head);
    data += ends.tail;
    return data;
}

bool write_sheet_deflated(const SheetContent& content, const SheetShell& shell, StyleTable& styles,
                          const SharedStrings* shared, int level, int threads, zipio::ZipWriter::Deflated& out,
                          std::size_t piece_bytes) {
    // The rows are cut into runs of about `piece_bytes` of XML (weighed by their texts, before they
    // are written), each written and deflated on its own; on one thread the runs follow each other,
    // so only one run's XML is held at a time.
    std::vector<RowIt> cuts{content.rows.begin()};
    std::size_t weight = 0;
    for (RowIt it = content.rows.begin(); it != content.rows.end(); ++it) {
        for (const auto& c : it->value) weight += 24 + static_cast<std::size_t>(c.value.text.size() + c.value.formula.size()) * 2;
        if (weight >= piece_bytes) {
            cuts.push_back(it + 1);
            weight = 0;
        }
    }
    if (cuts.back() != content.rows.end()) cuts.push_back(content.rows.end());
    const std::size_t runs = cuts.size() - 1;
    std::vector<zipio::DeflatedPiece> pieces(runs);
    std::vector<Extent> extents(runs);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](std::size_t) {
        std::string data;
        for (std::size_t k = next++; k < runs && !failed; k = next++) {
            try {
                data.clear();
                extents[k] = write_cells(content, cuts[k], cuts[k + 1], shell, styles, shared, data);
                if (!zipio::deflate_middle_piece(data, level, pieces[k])) failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    };
    const std::size_t workers = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), 1, std::max<std::size_t>(runs, 1));
    run_on_threads(workers, work);
    if (failed) return false;
    Extent extent;
    for (const Extent& e : extents) extent.take(e);
    const SheetEnds ends = sheet_ends(content, extent, shell, styles);
    return zipio::join_pieces(ends.head, pieces, ends.tail, level, out);
}

}  // namespace sorvik::platform::xlsx::detail

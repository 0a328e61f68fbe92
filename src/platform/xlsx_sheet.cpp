/*
 * Turns worksheet XML into rows, cells and column formats, and writes such content back as a
 * complete part. Reading takes the part in pieces: a tokenizer cuts it into tags, hands complete
 * rows to the XML parser in blocks, and gathers what lies outside the rows for a parse of its own
 * at the end. One row walker lives through the blocks, so row order, the cell count and the cells
 * waiting for a shared string carry over. Shared strings are fetched last, so finish() must follow
 * the last add(), and its result decides whether the targets are usable. Writing produces the
 * cells first and then puts the head, with the range they cover, in front.
 */
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

namespace sorvik::platform::xlsx::detail {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A missing attribute reads as an empty string in pugixml and so counts as false. The comparison
// is exact: "TRUE" or "yes" is false too.
bool truthy(const char* v) { return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0; }

void append_int(std::string& out, long long v) {
    // The longest 64-bit value, the lowest negative one, takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, ptr);
}

// The settings of a <row> that the program keeps as they are.
RowFormat read_row_format(pugi::xml_node rowx) {
    RowFormat f;
    // A height that is no number, is zero or negative, or reaches a million is ignored and leaves
    // the field at its default. append_row_format() writes a height only when it is above zero.
    if (const auto h = parse_number(rowx.attribute("ht").value()); h && *h > 0 && *h < 1e6) f.height = *h;
    f.custom_height = truthy(rowx.attribute("customHeight").value());
    f.hidden = truthy(rowx.attribute("hidden").value());
    f.style = rowx.attribute("s").as_uint(0);
    f.custom_format = truthy(rowx.attribute("customFormat").value());
    // Levels outside 0 to 7 are pulled to the nearer end, so 9 becomes 7 and -1 becomes 0.
    f.outline_level = std::clamp(rowx.attribute("outlineLevel").as_int(0), 0, 7);
    f.collapsed = truthy(rowx.attribute("collapsed").value());
    return f;
}

// The attributes of a <row> start tag after its number, for these settings.
void append_row_format(std::string& out, const RowFormat& f, StyleTable& styles) {
    // The style is written only if the table returns a nonzero index for it. Style 0 is what a
    // reader assumes without the attribute, so it is left out.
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

std::optional<long> parse_uint(const char* text) {
    // The whole text must be digits. "12" gives 12, while "12a" stops before the end, "-3" is
    // negative, and "+3" or " 3" is refused by from_chars, which takes neither a plus sign nor
    // leading space. A value too large for long sets the error code and gives nothing as well.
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
    // "x:row" matches "row" by the part after the first colon. Comparing in place avoids building
    // a string for each element, which counts in a walk over many cells.
    const char* colon = std::strchr(name, ':');
    return colon && std::strcmp(colon + 1, local) == 0;
}

// The length of `text` when it is a whole number as number_text() writes one (digits without a
// leading zero, few enough to be exact in a double); 0 otherwise.
std::size_t plain_integer(const char* text) {
    std::size_t n = 0;
    while (text[n] >= '0' && text[n] <= '9') ++n;
    // Fifteen digits stay below 2 to the power 53 (about 9.007e15), up to which a double holds
    // each whole number exactly. "0" returns 1 and "120" returns 3; "007", "-5" and "1.5" return 0
    // and take the slower way through parse_number().
    if (text[n] != '\0' || n == 0 || n > 15 || (n > 1 && text[0] == '0')) return 0;
    return n;
}

std::string utf8_attr(const char* value) { return escaped(QString::fromUtf8(value), true); }

// Rebuilds the start tag of a parsed element. The parser has already decoded the attribute values,
// so they must be escaped again. Namespace declarations are plain attributes to pugixml and are
// therefore kept, which the prefixes used further down depend on. The tag comes out open even if
// the element was empty, so the caller has to supply the end tag.
std::string start_tag(pugi::xml_node node) {
    std::string out = "<";
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        out += utf8_attr(a.value());
        out += '"';
    }
    out += '>';
    return out;
}

// Reads the col elements into ranges that are in ascending order, lie within the sheet and do not
// overlap. Entries that have no columns left are dropped.
std::vector<ColumnFormat> read_columns(pugi::xml_node cols) {
    std::vector<ColumnFormat> out;
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (col.type() != pugi::node_element || local_name(col.name()) != "col") continue;
        ColumnFormat f;
        // A missing min reads as 0 and becomes column 1. A missing max reads as 0 too, which
        // leaves the range empty, and the entry is dropped.
        f.first = std::max(1, col.attribute("min").as_int(0));
        f.last = std::min(kMaxColumns, col.attribute("max").as_int(0));
        if (f.last < f.first) continue;
        f.width = std::max(0.0, col.attribute("width").as_double(0));
        f.custom_width = truthy(col.attribute("customWidth").value());
        f.hidden = truthy(col.attribute("hidden").value());
        f.style = col.attribute("style").as_uint(0);
        out.push_back(f);
    }
    // The sort is stable, so of two ranges with the same first column the one that stands earlier
    // in the part comes first and wins the overlap below.
    std::stable_sort(out.begin(), out.end(), [](const ColumnFormat& a, const ColumnFormat& b) { return a.first < b.first; });
    std::vector<ColumnFormat> clean;
    for (ColumnFormat f : out) {
        // The last range kept reaches furthest to the right, so comparing with it is enough. After
        // 1-5, a range 3-8 is cut to 6-8. After 1-10, the same 3-8 would start at 11 and is
        // dropped as empty.
        if (!clean.empty() && f.first <= clean.back().last) f.first = clean.back().last + 1;
        if (f.first > f.last) continue;
        clean.push_back(f);
    }
    return clean;
}

// Where a child of the root goes when the sheet is written again. Skip marks the elements that
// write_sheet() makes anew from the content, so keeping their old text would put them into the
// part twice.
enum class Place { BeforeDimension, BeforeCols, Skip, After };

// Expects the name without its prefix. A name not listed here counts as standing after the rows,
// so an element that belongs before them needs an entry of its own.
Place place_of(std::string_view name) {
    if (name == "sheetPr") return Place::BeforeDimension;
    if (name == "sheetViews" || name == "sheetFormatPr") return Place::BeforeCols;
    if (name == "dimension" || name == "cols" || name == "sheetData") return Place::Skip;
    return Place::After;
}

}  // namespace

SheetShell SheetShell::fresh(bool selected) {
    SheetShell s;
    // The main namespace is the default one here, so the elements below are written without a
    // prefix. The r prefix is declared for relationship attributes in elements added later.
    s.root_open = std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">";
    s.root_close = "</worksheet>";
    s.before_cols = selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                             : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    s.before_cols += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    s.after_data = "<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>";
    return s;
}

namespace {

// The bytes of a worksheet part as the tokenizer below reads them: UTF-8 (or ASCII), as every
// program writes them. Other encodings go through the whole-document parse.
bool byte_scannable(std::string_view xml) {
    // A first byte of FE or FF begins a UTF-16 byte order mark, and a zero among the first two
    // bytes shows wide characters without a mark: the opening bracket in little-endian UTF-16 is
    // 3C 00. The tokenizer compares single bytes and would find no tags in such text.
    if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) >= 0xFE || xml[0] == 0 || xml[1] == 0)) return false;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    if (xml.substr(0, 5) != "<?xml") return true;
    const std::string_view decl = xml.substr(0, xml.find("?>"));
    const std::size_t at = decl.find("encoding");
    // XML without a declared encoding is UTF-8 unless a byte order mark says otherwise, and the
    // wide marks have been ruled out above.
    if (at == std::string_view::npos) return true;
    std::string_view rest = decl.substr(at + 8);
    const std::size_t q = rest.find_first_of("\"'");
    if (q == std::string_view::npos) return false;
    rest = rest.substr(q + 1);
    std::string name(rest.substr(0, rest.find_first_of("\"'")));
    // Encoding names do not depend on case, so "UTF-8" and "Utf-8" are both brought to "utf-8".
    // Another name, or an encoding without a quoted value, sends the part to the whole-document
    // parse.
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return name == "utf-8" || name == "utf8";
}

// Keeps the difference between XML refused as unsafe and XML that is merely broken; the other
// kinds of failure are reported as malformed. The text in about goes before the description to say
// which part was being read.
SheetParse failure_of(const XmlResult& r, const std::string& about = {}) {
    return {r.failure == XmlFailure::Unsafe ? SheetFailure::Unsafe : SheetFailure::Malformed, about + r.description};
}

// The walk over rows and cells, into the sheet's content or only its texts, block after block.
class RowWalker {
public:
    // One of content and texts must be set before walk() is called, and the other null. With texts
    // set, cells go there without style or formula. The style table is held by reference and has
    // to outlive the walker.
    RowWalker(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, SheetContent* content,
              TextRows* texts)
        : shared(std::move(shared)), styles(styles), max_cells(max_cells), content(content), texts(texts) {}

    // Takes the rows that are direct children of the container, which is a parsed block or a whole
    // sheetData element. May be called again for the next rows: the last row number, the cell
    // count and the pending shared strings continue from the call before. On a failure, the rows
    // taken so far stay in the target.
    SheetParse walk(pugi::xml_node container) {
        for (pugi::xml_node rowx = container.first_child(); rowx; rowx = rowx.next_sibling()) {
            if (rowx.type() != pugi::node_element || !local_is(rowx.name(), "row")) continue;
            int rnum = prev_row + 1;
            // A row without a number follows the one before it: after row 4 it is row 5, even if
            // row 4 was in an earlier block.
            if (const char* rv = rowx.attribute("r").value(); *rv) {
                const auto v = parse_uint(rv);
                if (!v || *v < 1 || *v > kMaxRows) return {SheetFailure::Malformed, std::string("bad row number ") + rv};
                rnum = static_cast<int>(*v);
            }
            // Only a row without a number gets here with a value too large, when it follows the
            // last row of the sheet.
            if (rnum > kMaxRows) return {SheetFailure::Malformed, "row number beyond the sheet"};
            // Rows come in ascending order, as the format requires; a file that goes back is damaged.
            if (rnum <= prev_row)
                return {SheetFailure::Malformed, "row " + std::to_string(rnum) + " after row " + std::to_string(prev_row)};
            prev_row = rnum;
            // Room for every cell element at once: a row's cells are not moved as it grows.
            std::size_t elements = 0;
            for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) ++elements;
            Row* row = nullptr;               // made at the first cell the row keeps
            if (content) {
                // A row with settings of its own counts as one cell against the limit, so a sheet
                // made of nothing but formatted empty rows is bounded too.
                if (RowFormat format = read_row_format(rowx); !format.empty()) {
                    // Kept even without cells, so that a rewrite keeps a hidden or tall empty row.
                    if (++cells > max_cells) return {SheetFailure::TooLarge, "the sheet holds too many cells"};
                    row = &content->rows.append(rnum, Row{});
                    row->format = format;
                    row->reserve(elements);
                }
            }
            // Points into the container like row above, so it is good only until the next row is
            // appended. Both are set anew for each row element.
            Sparse<QString>* row_texts = nullptr;
            int prev_col = 0;
            for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || !local_is(c.name(), "c")) continue;
                // The cell's attributes in one pass (the first of each name counts, as for a lookup).
                pugi::xml_attribute ref_attr, style_attr, type_attr;
                for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                    const char* n = a.name();
                    // The three attributes sought have names of one letter, so a name of another
                    // length is passed over after looking at two bytes.
                    if (!n[0] || n[1]) continue;
                    if (n[0] == 'r' && !ref_attr) ref_attr = a;
                    else if (n[0] == 's' && !style_attr) style_attr = a;
                    else if (n[0] == 't' && !type_attr) type_attr = a;
                }
                // A cell without a reference stands right after the one before it: following B2 it
                // lands in column 3.
                int col = prev_col + 1;
                if (const char* ref = ref_attr.value(); *ref) {
                    const auto cr = parse_cell_ref(ref);
                    if (!cr) return {SheetFailure::Malformed, std::string("bad cell reference ") + ref};
                    // Only the column is taken from the reference. The row comes from the row
                    // element, so cells of one row element stay together.
                    col = cr->column;
                }
                if (col > kMaxColumns) return {SheetFailure::Malformed, "cell beyond the last column"};
                // Columns must rise strictly, so a repeated column is refused as well as one that
                // goes back.
                if (col <= prev_col)
                    return {SheetFailure::Malformed, std::string("cell ") + cell_ref(col, rnum) + " out of order in its row"};
                prev_col = col;

                std::optional<std::uint32_t> shared_index;
                Cell cell;
                cell.style = style_attr.as_uint(0);
                cell.wrap = styles.wraps(cell.style);
                const char* t = type_attr.value();
                pugi::xml_node v, f, is;
                for (pugi::xml_node ch = c.first_child(); ch; ch = ch.next_sibling()) {
                    if (ch.type() != pugi::node_element) continue;
                    const char* n = ch.name();
                    if (local_is(n, "v")) v = ch;
                    else if (local_is(n, "f")) f = ch;
                    else if (local_is(n, "is")) is = ch;
                }
                if (f) {
                    const char* ft = f.attribute("t").value();
                    // Only a plain formula is kept. For the other kinds, such as shared or array
                    // formulas, the formula text stays empty and the cell keeps the value stored
                    // beside it.
                    if (!*ft || std::strcmp(ft, "normal") == 0) cell.formula = QString::fromUtf8(f.child_value());
                }
                // Inline text is looked for in the is element first and in v if there is none.
                // With neither, the type is not touched, and the cell is kept only for its style
                // or formula.
                if (std::strcmp(t, "inlineStr") == 0) {
                    if (is) {
                        cell.type = CellType::Text;
                        cell.text = string_item_text(is);
                    } else if (v) {
                        cell.type = CellType::Text;
                        cell.text = decode_ooxml_text(v.child_value());
                    }
                } else if (v && *v.child_value()) {
                    // A v element without text does not reach this point, so such a cell stays
                    // without a value instead of becoming an empty text or a zero.
                    const char* vt = v.child_value();
                    if (std::strcmp(t, "s") == 0) {
                        const auto idx = parse_uint(vt);
                        // Checked against the table once the walk is over: the table is looked at
                        // only when a cell needs it.
                        if (!idx || *idx > static_cast<long>(UINT32_MAX))
                            return {SheetFailure::Malformed, std::string("shared string index out of range: ") + vt};
                        cell.type = CellType::Text;
                        shared_index = static_cast<std::uint32_t>(*idx);  // its text comes after the walk
                    } else if (std::strcmp(t, "str") == 0 || std::strcmp(t, "d") == 0) {
                        // A date stored in ISO form (type d) is kept as the text it is; nothing
                        // turns it into a serial number.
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
                }
                // A cell with no value, style or formula carries nothing to keep. Its column has
                // already gone into prev_col, so a following cell without a reference is still
                // placed correctly.
                if (cell.type == CellType::Empty && cell.style == 0 && cell.formula.isEmpty()) continue;
                // Counted before the texts are filtered, so a reading for texts meets the limit on
                // cells that it then leaves out. Exactly max_cells entries are accepted; the next
                // one stops the walk.
                if (++cells > max_cells) return {SheetFailure::TooLarge, "the sheet holds too many cells"};
                if (texts) {
                    // A shared string is not known yet and its text is empty here, so the index
                    // alone keeps the cell. finish() removes it if the string turns out to be
                    // empty.
                    if (cell.text.isEmpty() && !shared_index) continue;
                    if (!row_texts) {
                        row_texts = &texts->append(rnum, {});
                        row_texts->reserve(elements);
                    }
                    row_texts->append(col, std::move(cell.text));
                    // Positions are noted, not pointers: the containers go on growing until
                    // finish(), and growth may move their entries. The entry just appended is the
                    // last one, hence the count less one.
                    if (shared_index) pending.push_back({*shared_index, texts->count() - 1, row_texts->count() - 1});
                } else {
                    if (!row) {
                        row = &content->rows.append(rnum, Row{});
                        row->reserve(elements);
                    }
                    row->append(col, std::move(cell));
                    if (shared_index) pending.push_back({*shared_index, content->rows.count() - 1, row->count() - 1});
                }
            }
        }
        return {};
    }

    // Decodes the shared strings the cells use, each once, and puts them into their cells.
    SheetParse finish() {
        // The sheet holds rows up to its last row element, an empty one included: a row there
        // keeps the sheet's extent, so blank rows saved at its end read back as rows.
        if (content && prev_row > content->rows.last_index()) content->rows.append(prev_row, Row{});
        // A sheet that uses no shared strings returns here without asking for the table, so a
        // table that cannot be read does no harm to it.
        if (pending.empty()) return {};
        // The distinct indices in ascending order and, for each cell, its place among them, by a
        // sort whose cost follows the number of cells.
        const std::vector<std::uint32_t> order = order_by_index();
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> slot(pending.size());
        // Pending indices 7, 2, 7 give the order 1, 0, 2. The distinct indices become 2, 7 and the
        // slots 1, 0, 1, so string 7 is decoded once and used by two cells.
        for (const std::uint32_t k : order) {
            const std::uint32_t index = pending[k].index;
            if (indices.empty() || indices.back() != index) indices.push_back(index);
            slot[k] = static_cast<std::uint32_t>(indices.size() - 1);
        }
        const SharedStrings* table = shared ? shared() : nullptr;
        if (!table) return {SheetFailure::SharedStrings, "the shared strings cannot be read"};
        // The indices ascend, so checking the last one checks them all.
        if (indices.back() >= table->size())
            return {SheetFailure::Malformed, "shared string index out of range: " + std::to_string(indices.back())};
        std::vector<QString> found(indices.size());
        // The callback gets the place in indices, not the string's own index, which is why found
        // is sized and filled by that place.
        if (const XmlResult r = table->visit(indices, [&](std::size_t k, const QString& text) { found[k] = text; }); !r)
            return failure_of(r, "the shared strings: ");
        bool some_empty = false;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const Pending& p = pending[k];
            // Cells with the same string share one buffer, since copying a QString only adds a
            // reference to its data.
            const QString& text = found[slot[k]];
            if (texts) {
                (texts->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value = text;
                some_empty = some_empty || text.isEmpty();
            } else {
                (content->rows.begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value.text = text;
            }
        }
        // Must wait until the loop is over: the rebuild changes the positions of rows and cells
        // that the pending entries refer to.
        if (some_empty) drop_empty_texts();  // a rebuild of all the texts, for the rare empty item
        return {};
    }

private:
    // A cell whose text is still to come from the shared strings. Its positions stay true because
    // entries are only appended while the rows are walked.
    struct Pending {
        std::uint32_t index;  // into the shared strings
        std::size_t row;      // entry of the row
        std::size_t cell;     // entry of the cell in its row
    };
    // Positions in `pending` ordered by shared-string index (stable): a radix sort on 11 bits at a
    // time, leaving out the passes above the largest index.
    std::vector<std::uint32_t> order_by_index() const {
        constexpr unsigned kBits = 11;
        constexpr std::size_t kBuckets = std::size_t(1) << kBits;
        std::vector<std::uint32_t> order(pending.size()), next(pending.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
        std::uint32_t largest = 0;
        for (const Pending& p : pending) largest = std::max(largest, p.index);
        // Eleven bits a pass cover 32 bits in at most three passes. With a largest index of 3000
        // there are two: shifted by 11 it leaves 1, shifted by 22 it leaves 0, and the loop ends.
        // The first pass runs even if the largest index is 0.
        for (unsigned shift = 0; shift < 32 && (shift == 0 || (largest >> shift) != 0); shift += kBits) {
            std::vector<std::size_t> start(kBuckets + 1, 0);
            // Each count goes one bucket higher than its digit, so the running sum below leaves in
            // start[b] the number of entries with a smaller digit, which is the first place for
            // digit b. Index 3000 has the digit 952 in the first pass and 1 in the second.
            for (const Pending& p : pending) ++start[((p.index >> shift) & (kBuckets - 1)) + 1];
            for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
            // Entries are taken in the order of the pass before, so equal digits keep it. Without
            // that, the sorting by the lower bits would be lost.
            for (const std::uint32_t k : order) next[start[(pending[k].index >> shift) & (kBuckets - 1)]++] = k;
            order.swap(next);
        }
        return order;
    }

    // A shared string may be empty: the texts keep only cells that hold one.
    void drop_empty_texts() {
        TextRows kept;
        for (auto& [number, row] : *texts) {
            Sparse<QString> cells;
            // Columns keep their numbers, so a dropped text leaves a gap and does not shift its
            // neighbours. A row left without texts is dropped as well.
            for (auto& [column, text] : row)
                if (!text.isEmpty()) cells.append(column, std::move(text));
            if (!cells.empty()) kept.append(number, std::move(cells));
        }
        *texts = std::move(kept);
    }

    SharedLookup shared;
    const StyleTable& styles;
    std::int64_t max_cells;
    SheetContent* content;
    TextRows* texts;
    // Stays 0 until the first row, so a first row without a number becomes row 1. finish() reads
    // it as the extent of the sheet.
    int prev_row = 0;
    // Cells kept and rows kept for their settings, over the walks together, as the limit is meant
    // for the sheet and not for a block.
    std::int64_t cells = 0;
    std::vector<Pending> pending;
};

}  // namespace

namespace {

// Whether `xml`, the first bytes of a part, can be read in steps; nothing while that cannot be
// told yet (fewer bytes than the byte order mark and the declaration need).
std::optional<bool> scannable_start(std::string_view xml, bool at_end) {
    // A declaration this long is no declaration; the parse says what is wrong with it.
    constexpr std::size_t kDeclarationBytes = 64 * 1024;
    // At the end of the part, or once 64 KiB have come, the answer is given with what is there.
    // finish() relies on this when it takes the value without checking for one.
    if (!at_end && xml.size() < kDeclarationBytes) {
        if (xml.size() < 2) return std::nullopt;
        std::string_view v = xml;
        // EF may be the first byte of the three-byte UTF-8 mark, so the decision waits until three
        // bytes can be compared.
        if (static_cast<unsigned char>(v[0]) == 0xEF) {
            if (v.size() < 3) return std::nullopt;
            if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
        }
        const std::string_view decl = "<?xml";
        // Bytes that could still grow into a declaration, such as its first three, must wait.
        // Otherwise its encoding would be missed and the part scanned as UTF-8.
        if (v.size() < decl.size() && decl.substr(0, v.size()) == v) return std::nullopt;
        if (v.substr(0, decl.size()) == decl && v.find("?>") == std::string_view::npos) return std::nullopt;
    }
    return byte_scannable(xml);
}

}  // namespace

// The state of a reading between two calls of add(). Bytes pass from buf either to the walker, as
// blocks of complete rows, or into rest, which ends up as the same document with its sheetData
// emptied. Memory then follows the size of a block and of the parts around the rows, not that of
// the sheet's XML.
struct SheetReader::Impl {
    Impl(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, SheetContent* content,
         SheetShell* shell, TextRows* texts)
        : content(content), shell(shell), cells_wanted(content || texts),
          walker(std::move(shared), styles, max_cells, content, content ? nullptr : texts) {
        // Both targets are emptied at the start, so nothing of an earlier reading is mixed in. If
        // both are given, the cells go to content and texts stays empty.
        if (content) *content = SheetContent{};
        if (texts) *texts = TextRows{};
    }

    // Start gathers bytes until the encoding is known, Scan cuts tokens as they come, and Whole
    // only collects the part for one parse in finish().
    enum class Stage { Start, Scan, Whole };

    SheetContent* content;
    SheetShell* shell;
    // False when only the shell is asked for. The walker then has no target, so neither walk() nor
    // its finish() may be called.
    bool cells_wanted;
    RowWalker walker;
    std::size_t block_bytes = kRowBlockBytes;

    Stage stage = Stage::Start;
    std::string buf;               // bytes not yet handed on (Whole: the part)
    std::size_t pos = 0;           // scanned up to here: the start of a token not yet complete
    std::size_t kept = 0;          // outside sheetData: bytes before this are in `rest`
    std::size_t block_start = 0;   // inside sheetData: the start of the rows not yet parsed
    std::size_t token_from = 0;    // where the scan of the incomplete token goes on (from its '<')
    char token_quote = 0;          // the quote that scan stands in
    int depth = 0;                 // element depth at `pos` (1 = inside the root)
    bool in_data = false;
    std::string rest;              // the part without the content of its sheetData elements
    SheetParse form;               // of the part's form: on a failure the reading stops
    SheetParse rows;               // of its rows: reported once the form is known to be sound

    // Frees the buffers at once, since nothing more will be read from them. Views into buf, such
    // as the current token, are dead afterwards, so the scan has to leave its loop right after
    // calling this.
    void fail(XmlFailure kind, const char* what) {
        form = failure_of(XmlResult{kind, what});
        buf = std::string();
        rest = std::string();
    }

    void add(const char* data, std::size_t size) {
        // After a failure of the form, further bytes are dropped; the failure itself comes out of
        // finish().
        if (!form) return;
        buf.append(data, size);
        if (stage == Stage::Start) {
            const std::optional<bool> scannable = scannable_start(buf, false);
            if (!scannable) return;
            stage = *scannable ? Stage::Scan : Stage::Whole;
        }
        if (stage == Stage::Scan) scan(false);
    }

    // Parses and walks the complete rows in buf[b, e).
    void walk_block(std::size_t b, std::size_t e) {
        // After a failure in the rows no further block is parsed, but the scan goes on, so that a
        // fault in the part's form is still found and reported ahead of it.
        if (!cells_wanted || !rows) return;
        pugi::xml_document block;
        // A block is a run of row elements without a common root, hence the fragment parse. They
        // become children of the document node, which stands in for sheetData in walk().
        if (const XmlResult r = parse_xml_fragment(block, buf.data() + b, e - b, true); !r) rows = failure_of(r);
        else if (SheetParse p = walker.walk(block); !p) rows = std::move(p);
    }

    // Cuts what has arrived into tokens up to the first one not yet complete (at the end of the
    // part, that is a form).
    void scan(bool at_end) {
        // In the middle of a part an unfinished token is no fault: the loop just stops and the
        // next add() brings more. Only at the end is it reported.
        const auto incomplete = [&](const char* what) {
            if (at_end) fail(XmlFailure::Malformed, what);
        };
        while (true) {
            const std::size_t lt = buf.find('<', pos);
            if (lt == std::string::npos) {
                // Text without a tag after it needs no second look. Whether it is kept is decided
                // after the loop, by the place it stands in.
                pos = buf.size();
                break;
            }
            // A token carried over from the last call begins exactly at pos. If the bracket is
            // found elsewhere it is a new token, and the search state of the old one must not be
            // used for it.
            if (lt != pos) {
                pos = lt;
                token_from = 0;
                token_quote = 0;
            }
            const std::string_view tok(buf.data() + lt, buf.size() - lt);
            // Searches for `terminator` after `skip` bytes, from where an earlier search stopped.
            const auto find_end = [&](std::string_view terminator, std::size_t skip) {
                const std::size_t e = tok.find(terminator, std::max(skip, token_from));
                // The terminator may be cut in two by the end of the buffer, so the next search
                // starts just before it. With 10 bytes and a terminator of 3 it goes on from 8, as
                // bytes 8 and 9 may be its beginning. Starting from the front each time would make
                // long comments arriving in small pieces costly.
                if (e == std::string_view::npos)
                    token_from = tok.size() >= terminator.size() ? tok.size() - terminator.size() + 1 : 0;
                return e;
            };
            if (tok.size() < 2) {
                incomplete("the part ends inside a tag");
                break;
            }
            std::size_t end = 0;  // just after the token
            if (tok[1] == '?') {
                const std::size_t e = find_end("?>", 2);
                if (e == std::string_view::npos) {
                    incomplete("the part ends inside a processing instruction");
                    break;
                }
                end = lt + e + 2;
            } else if (tok[1] == '!') {
                if (tok.substr(0, 4) == "<!--") {
                    // The search starts behind the four opening bytes, so their dashes are not
                    // taken as part of the end mark.
                    const std::size_t e = find_end("-->", 4);
                    if (e == std::string_view::npos) {
                        incomplete("the part ends inside a comment");
                        break;
                    }
                    end = lt + e + 3;
                } else if (tok.substr(0, 9) == "<![CDATA[") {
                    const std::size_t e = find_end("]]>", 9);
                    if (e == std::string_view::npos) {
                        incomplete("the part ends inside a CDATA section");
                        break;
                    }
                    end = lt + e + 3;
                } else if (tok.substr(0, 9) == "<!DOCTYPE") {
                    // Refused as soon as its first nine bytes are seen, without waiting for its
                    // end.
                    fail(XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted");
                    break;
                } else if (!at_end && (may_become(tok, "<!--") || may_become(tok, "<![CDATA[") ||
                                       may_become(tok, "<!DOCTYPE"))) {
                    // A few bytes such as a bracket and an exclamation mark may still become one
                    // of the known forms, so nothing is decided until more arrive.
                    break;
                } else {
                    fail(XmlFailure::Malformed, "an unknown declaration");
                    break;
                }
            } else {
                // A tag may be split at any byte. The place reached and the open quote are carried
                // over together, because a closing bracket inside a quoted value does not end the
                // tag.
                std::size_t from = std::max<std::size_t>(token_from, 1);
                const TagEnd tag = find_tag_end(tok, from, token_quote);
                token_from = from;
                if (tag.lt_inside) {
                    fail(XmlFailure::Malformed, "a '<' inside a tag");
                    break;
                }
                const std::size_t e = tag.at;
                if (e >= tok.size()) {
                    incomplete("the part ends inside a tag");
                    break;
                }
                end = lt + e + 1;
                const bool closing = tok[1] == '/';
                const bool empty = !closing && tok[e - 1] == '/';
                if (closing) {
                    if (depth == 0) {
                        fail(XmlFailure::Malformed, "an end tag without its start");
                        break;
                    }
                    // Inside the root the depth is 1, inside sheetData 2 and inside a row 3. Once
                    // lowered, 1 therefore means sheetData has just ended and 2 means a row has.
                    // Names are not matched here; the parse of the block or of the remainder does
                    // that.
                    --depth;
                    if (in_data && depth == 1) {  // the end of sheetData
                        if (lt > block_start) walk_block(block_start, lt);
                        in_data = false;
                        // The end tag itself goes into rest, where it closes the start tag stored
                        // when sheetData began.
                        kept = lt;
                    } else if (in_data && depth == 2 && end - block_start >= block_bytes) {
                        // Blocks are cut only behind a complete row. A row larger than block_bytes
                        // thus stays in the buffer until its end tag has come.
                        walk_block(block_start, end);
                        block_start = end;
                    }
                } else {
                    // Only a direct child of the root can be the rows' container. An empty
                    // sheetData has no rows to cut, so it passes into rest like other elements.
                    if (depth == 1 && !empty) {
                        const std::size_t name_end = tok.find_first_of(" \t\r\n/>", 1);
                        if (local_name(std::string(tok.substr(1, name_end - 1)).c_str()) == "sheetData") {
                            in_data = true;
                            rest.append(buf, kept, end - kept);
                            block_start = end;
                        }
                    }
                    if (!empty) ++depth;
                    else if (in_data && depth == 2 && end - block_start >= block_bytes) {
                        // An empty row element does not change the depth, so the end of a block is
                        // checked here as well. Otherwise a long run of such rows would pile up in
                        // the buffer.
                        walk_block(block_start, end);
                        block_start = end;
                    }
                }
            }
            pos = end;
            token_from = 0;
            token_quote = 0;
        }
        if (!form) return;
        // Keep only what is still needed: the rows not yet parsed, or the token not yet complete.
        std::size_t drop = pos;
        if (in_data) {
            // Within sheetData the bytes from block_start on are still needed, even those already
            // scanned, because a block is parsed from its first row.
            drop = block_start;
        } else {
            rest.append(buf, kept, pos - kept);
            kept = pos;
        }
        if (drop > 0) {
            // One erase per call moves the remaining bytes to the front, and the offsets into buf
            // shift with them. token_from counts from the token's own bracket and needs no change.
            buf.erase(0, drop);
            pos -= drop;
            if (in_data) block_start = 0;
            else kept = 0;
        }
    }

    // The part outside the rows: the shell and the column formats; and, when the part was read
    // whole, its rows.
    SheetParse finish_document(std::string& xml, bool rows_inside) {
        pugi::xml_document doc;
        if (const XmlResult xr = parse_xml(doc, xml, true); !xr) return failure_of(xr);
        const pugi::xml_node root = doc.document_element();
        if (local_name(root.name()) != "worksheet") return {SheetFailure::Malformed, "the root element is not a worksheet"};
        if (shell) {
            *shell = SheetShell{};
            // Taken from the root as read, so its namespaces, its further attributes and its
            // prefix stay the same when the sheet is written again.
            shell->root_open = start_tag(root);
            shell->root_close = std::string("</") + root.name() + ">";
            shell->prefix = prefix_of(root.name());
        }
        for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
            if (part.type() != pugi::node_element) continue;
            const std::string_view pname = local_name(part.name());
            if (shell) {
                // The text of elements with the same place is joined in the order of the part.
                // Comments between the elements are not kept.
                switch (place_of(pname)) {
                case Place::BeforeDimension: shell->before_dimension += node_to_string(part); break;
                case Place::BeforeCols: shell->before_cols += node_to_string(part); break;
                case Place::After: shell->after_data += node_to_string(part); break;
                case Place::Skip: break;
                }
            }
            if (!cells_wanted) continue;  // only the shell is wanted
            if (pname == "cols" && content) {
                std::vector<ColumnFormat> cols = read_columns(part);
                // A part may hold more than one cols element; their ranges are added one after the
                // other. Overlaps are resolved within one element only.
                content->columns.insert(content->columns.end(), cols.begin(), cols.end());
                continue;
            }
            // After a scan the rows have been walked already and sheetData is empty here, so only
            // the whole-document way walks them now.
            if (pname == "sheetData" && rows_inside)
                if (SheetParse p = walker.walk(part); !p) return p;
        }
        return {};
    }

    SheetParse finish() {
        // A part of a byte or two may end before its encoding could be told; now the decision has
        // to be made from what there is.
        if (stage == Stage::Start && form) stage = *scannable_start(buf, true) ? Stage::Scan : Stage::Whole;
        if (stage == Stage::Whole) {
            if (SheetParse p = finish_document(buf, true); !p) return p;
        } else {
            if (form) {
                scan(true);
                // Tokens may all be complete and elements still open, which the depth shows.
                if (form && (in_data || depth != 0)) fail(XmlFailure::Malformed, "the part ends inside an element");
            }
            if (!form) return form;
            rest.append(buf, kept, std::string::npos);
            // Frees the scanned bytes before the remainder is parsed, so both are not held at the
            // same time.
            buf = std::string();
            if (SheetParse p = finish_document(rest, false); !p) return p;
            // A fault in the rows comes after those of the form and of the elements around the
            // rows, and before those of the shared strings.
            if (!rows) return rows;
        }
        if (!cells_wanted) return {};
        return walker.finish();
    }
};

SheetReader::SheetReader(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells,
                         SheetContent* content, SheetShell* shell, TextRows* texts)
    : d_(std::make_unique<Impl>(std::move(shared), styles, max_cells, content, shell, texts)) {}

SheetReader::~SheetReader() = default;

void SheetReader::add(const char* data, std::size_t size) { d_->add(data, size); }

SheetParse SheetReader::finish() { return d_->finish(); }

// Counts the XML text still held, not the rows and texts already made from it.
std::size_t SheetReader::held_bytes() const { return d_->buf.size() + d_->rest.size(); }

// The smallest size is 1, with which each row is parsed as soon as it is complete. Larger blocks
// mean fewer parses and more bytes held.
void SheetReader::set_block_bytes(std::size_t bytes) { d_->block_bytes = std::max<std::size_t>(bytes, 1); }

// Asks the table for the same pairs of style and wrap that write_sheet() will ask for, within the
// same limits on rows and columns. The results are dropped; the calls are made for what they do to
// the table.
void prepare_styles(const SheetContent& content, StyleTable& styles) {
    for (const auto& [rnum, row] : content.rows) {
        if (rnum < 1 || rnum > kMaxRows) continue;
        for (const auto& [cnum, cell] : row)
            if (cnum >= 1 && cnum <= kMaxColumns) styles.resolve(cell.style, cell.wrap);
    }
}

// Answers for the same cells without changing the table, and stops at the first one that does not
// resolve as it is. A sheet without cells is ready.
bool styles_ready(const SheetContent& content, const StyleTable& styles) {
    for (const auto& [rnum, row] : content.rows) {
        if (rnum < 1 || rnum > kMaxRows) continue;
        for (const auto& [cnum, cell] : row)
            if (cnum >= 1 && cnum <= kMaxColumns && !styles.resolves_as_is(cell.style, cell.wrap)) return false;
    }
    return true;
}

// Writes content between the elements kept in the shell and returns the whole part. Rows and
// columns must be in ascending order: the loops stop at the first number beyond the sheet. The
// table is not const because resolving a style with its wrap setting may change it.
std::string write_sheet(const SheetContent& content, const SheetShell& shell, StyleTable& styles) {
    // Holds the colon as well, if there is a prefix: "x:" gives x:row and x:c. The new elements
    // must have the prefix of the root, or they would fall into another namespace.
    const std::string& p = shell.prefix;
    const std::string c_open = "<" + p + "c r=\"";
    const std::string c_close = "</" + p + "c>";
    const std::string v_open = "<" + p + "v>";
    const std::string v_close = "</" + p + "v>";
    const std::string f_open = "<" + p + "f>";
    const std::string f_close = "</" + p + "f>";
    const std::string is_open = "<" + p + "is><" + p + "t";
    const std::string is_close = "</" + p + "t></" + p + "is>";
    const std::string row_close = "</" + p + "row>";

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

    // Zero means no cell written yet, which is clear because rows and columns count from 1.
    int min_row = 0, max_row = 0, min_col = 0, max_col = 0;
    std::string ref;
    for (const auto& [rnum, row] : content.rows) {
        if (rnum < 1) continue;
        if (rnum > kMaxRows) break;
        bool row_open = false;
        for (const auto& [cnum, cell] : row) {
            if (cnum < 1) continue;
            if (cnum > kMaxColumns) break;
            const std::uint32_t st = styles.resolve(cell.style, cell.wrap);

            // How the cell will be written. This is settled before any output, since a skipped
            // cell must not open its row.
            enum class Kind { Skip, Styled, Inline, Number, Boolean, Formula } kind = Kind::Skip;
            std::string number;
            bool bool_value = false;
            // A formula comes before the type, which then describes only the stored result. A cell
            // with a formula is written even without a value or style.
            if (!cell.formula.isEmpty()) {
                kind = Kind::Formula;
            } else {
                switch (cell.type) {
                case CellType::Empty: kind = st ? Kind::Styled : Kind::Skip; break;
                // Text goes into the cell itself and not into a shared table, so the part can be
                // written alone. An error value without a formula is written the same way and
                // reads back as text.
                case CellType::Text:
                case CellType::Error:
                    kind = cell.text.isEmpty() ? (st ? Kind::Styled : Kind::Skip) : Kind::Inline;
                    break;
                case CellType::Number:
                    if (const auto n = parse_number(cell.text.toStdString())) {
                        kind = Kind::Number;
                        number = number_text(*n);
                    } else {
                        // Text that is no number is kept as inline text and not lost, as the
                        // reader does with a stored value it cannot parse.
                        kind = cell.text.isEmpty() ? (st ? Kind::Styled : Kind::Skip) : Kind::Inline;
                    }
                    break;
                case CellType::Boolean: {
                    // Space around the word and its case are ignored, so " true " counts as TRUE.
                    // A word that is neither of the two values is written as text.
                    const QString b = cell.text.trimmed().toUpper();
                    if (b == QLatin1String("TRUE") || b == QLatin1String("1")) {
                        kind = Kind::Boolean;
                        bool_value = true;
                    } else if (b == QLatin1String("FALSE") || b == QLatin1String("0")) {
                        kind = Kind::Boolean;
                    } else {
                        kind = cell.text.isEmpty() ? (st ? Kind::Styled : Kind::Skip) : Kind::Inline;
                    }
                    break;
                }
                }
            }
            if (kind == Kind::Skip) continue;

            // The start tag waits for the first cell that is really written, so a row with skipped
            // cells only can still take the short form below.
            if (!row_open) {
                data += '<';
                data += p;
                data += "row r=\"";
                append_int(data, rnum);
                data += '"';
                append_row_format(data, row.format, styles);
                data += '>';
                row_open = true;
            }
            // Rows ascend, so the first one written is the lowest and the latest the highest.
            // Columns start again in each row and need a comparison both ways.
            if (!min_row) min_row = rnum;
            max_row = rnum;
            if (!min_col || cnum < min_col) min_col = cnum;
            if (cnum > max_col) max_col = cnum;

            data += c_open;
            append_column_letters(data, cnum);
            append_int(data, rnum);
            data += '"';
            if (st) {
                data += " s=\"";
                append_int(data, st);
                data += '"';
            }
            switch (kind) {
            case Kind::Styled: data += "/>"; break;
            case Kind::Inline:
                data += " t=\"inlineStr\">";
                data += is_open;
                // Without this attribute a program reading the sheet may strip the space at the
                // ends of the text.
                if (has_space_at_ends(cell.text)) data += " xml:space=\"preserve\"";
                data += '>';
                append_escaped(data, cell.text, false);
                data += is_close;
                data += c_close;
                break;
            case Kind::Number:
                data += '>';
                data += v_open;
                data += number;
                data += v_close;
                data += c_close;
                break;
            case Kind::Boolean:
                data += " t=\"b\">";
                data += v_open;
                data += bool_value ? '1' : '0';
                data += v_close;
                data += c_close;
                break;
            case Kind::Formula: {
                std::string value;
                const char* t = nullptr;
                switch (cell.type) {
                case CellType::Empty: break;
                case CellType::Number:
                    // A number is the default type of a cell and needs no type attribute. Text in
                    // its place is marked "str", the type for the text result of a formula.
                    if (const auto n = parse_number(cell.text.toStdString())) {
                        value = number_text(*n);
                    } else {
                        t = "str";
                        value = escaped(cell.text, false);
                    }
                    break;
                case CellType::Boolean:
                    t = "b";
                    value = (cell.text.trimmed().toUpper() == QLatin1String("TRUE") || cell.text.trimmed() == QLatin1String("1")) ? "1" : "0";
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
                data += f_open;
                append_escaped(data, cell.formula, false);
                data += f_close;
                // A formula without a stored result gets no v element, which leaves the value to
                // be worked out by the program that opens the sheet.
                if (cell.type != CellType::Empty) {
                    data += v_open;
                    data += value;
                    data += v_close;
                }
                data += c_close;
                break;
            }
            case Kind::Skip: break;
            }
        }
        if (row_open) {
            data += row_close;
        } else if (!row.format.empty() || rnum == content.rows.last_index()) {
            // The last row held is written even when empty: it is the sheet's extent.
            data += '<';
            data += p;
            data += "row r=\"";
            append_int(data, rnum);
            data += '"';
            append_row_format(data, row.format, styles);
            data += "/>";
        }
    }

    std::string out;  // everything before the cells
    out += kDeclaration;
    out += shell.root_open;
    out += shell.before_dimension;
    out += '<';
    out += p;
    out += "dimension ref=\"";
    // Only cells that were written count, not rows kept for their settings or as the extent. Cells
    // from B2 to D9 give "B2:D9", a single one gives "B2", and a sheet without cells gets "A1".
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
        // A column range with neither a width, a style known to the table nor the hidden mark says
        // nothing and is left out.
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
    // The format does not allow a cols element without a col in it, so the element is written only
    // if a range was left.
    if (!cols.empty()) {
        out += '<';
        out += p;
        out += "cols>";
        out += cols;
        out += "</";
        out += p;
        out += "cols>";
    }

    // No row was written, so there is no buffer to go on with and the head becomes the part.
    if (data.empty()) {
        out += '<';
        out += p;
        out += "sheetData/>";
        data = std::move(out);
    } else {
        out += '<';
        out += p;
        out += "sheetData>";
        // Moves the cells back once to make room for the head. The estimate counted the shell and
        // 96 bytes a column range for this, so the buffer normally need not grow here.
        data.insert(0, out);
        data += "</";
        data += p;
        data += "sheetData>";
    }
    // These elements have to follow the rows, as the format fixes the order of the root's
    // children.
    data += shell.after_data;
    data += shell.root_close;
    return data;
}

}  // namespace sorvik::platform::xlsx::detail

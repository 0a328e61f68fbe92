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

bool truthy(const char* v) { return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0; }

void append_int(std::string& out, long long v) {
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, ptr);
}

// The settings of a <row> that the program keeps as they are.
RowFormat read_row_format(pugi::xml_node rowx) {
    RowFormat f;
    if (const auto h = parse_number(rowx.attribute("ht").value()); h && *h > 0 && *h < 1e6) f.height = *h;
    f.custom_height = truthy(rowx.attribute("customHeight").value());
    f.hidden = truthy(rowx.attribute("hidden").value());
    f.style = rowx.attribute("s").as_uint(0);
    f.custom_format = truthy(rowx.attribute("customFormat").value());
    f.outline_level = std::clamp(rowx.attribute("outlineLevel").as_int(0), 0, 7);
    f.collapsed = truthy(rowx.attribute("collapsed").value());
    return f;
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

std::optional<long> parse_uint(const char* text) {
    if (!text || !*text) return std::nullopt;
    long value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

std::string utf8_attr(const char* value) { return escaped(QString::fromUtf8(value), true); }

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

std::vector<ColumnFormat> read_columns(pugi::xml_node cols) {
    std::vector<ColumnFormat> out;
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (col.type() != pugi::node_element || local_name(col.name()) != "col") continue;
        ColumnFormat f;
        f.first = std::max(1, col.attribute("min").as_int(0));
        f.last = std::min(kMaxColumns, col.attribute("max").as_int(0));
        if (f.last < f.first) continue;
        f.width = std::max(0.0, col.attribute("width").as_double(0));
        f.custom_width = truthy(col.attribute("customWidth").value());
        f.hidden = truthy(col.attribute("hidden").value());
        f.style = col.attribute("style").as_uint(0);
        out.push_back(f);
    }
    std::stable_sort(out.begin(), out.end(), [](const ColumnFormat& a, const ColumnFormat& b) { return a.first < b.first; });
    std::vector<ColumnFormat> clean;
    for (ColumnFormat f : out) {
        if (!clean.empty() && f.first <= clean.back().last) f.first = clean.back().last + 1;
        if (f.first > f.last) continue;
        clean.push_back(f);
    }
    return clean;
}

enum class Place { BeforeDimension, BeforeCols, Skip, After };

Place place_of(std::string_view name) {
    if (name == "sheetPr") return Place::BeforeDimension;
    if (name == "sheetViews" || name == "sheetFormatPr") return Place::BeforeCols;
    if (name == "dimension" || name == "cols" || name == "sheetData") return Place::Skip;
    return Place::After;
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

namespace {

// The bytes of a worksheet part as the tokenizer below reads them: UTF-8 (or ASCII), as every
// program writes them. Other encodings go through the whole-document parse.
bool byte_scannable(std::string_view xml) {
    if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) >= 0xFE || xml[0] == 0 || xml[1] == 0)) return false;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    if (xml.substr(0, 5) != "<?xml") return true;
    const std::string_view decl = xml.substr(0, xml.find("?>"));
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return true;
    std::string_view rest = decl.substr(at + 8);
    const std::size_t q = rest.find_first_of("\"'");
    if (q == std::string_view::npos) return false;
    rest = rest.substr(q + 1);
    std::string name(rest.substr(0, rest.find_first_of("\"'")));
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return name == "utf-8" || name == "utf8";
}

// Where the content of the sheetData elements lies in a worksheet part, and that content cut
// into blocks of whole rows (about kBlockBytes each). The rows are then parsed block by block, so
// the parsed form of a sheet of a million rows never exists at once; the rest of the part is parsed
// whole without them. A document type declaration is refused here as the parser refuses it.
struct SheetDataCut {
    std::vector<std::pair<std::size_t, std::size_t>> contents;  // [begin, end) of each sheetData's content
    std::vector<std::pair<std::size_t, std::size_t>> blocks;    // [begin, end) of rows, in order
};

constexpr std::size_t kRowBlockBytes = 256 * 1024;

XmlResult cut_sheet_data(std::string_view xml, SheetDataCut& cut) {
    const auto malformed = [](const char* what) { return XmlResult{XmlFailure::Malformed, what}; };
    int depth = 0;
    bool in_data = false;
    std::size_t block_start = 0, content_start = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t lt = xml.find('<', pos);
        if (lt == std::string_view::npos) break;
        const std::string_view rest = xml.substr(lt);
        if (rest.size() < 2) return malformed("the part ends inside a tag");
        std::size_t end = std::string_view::npos;
        if (rest[1] == '?') {
            const std::size_t e = rest.find("?>", 2);
            if (e == std::string_view::npos) return malformed("the part ends inside a processing instruction");
            end = lt + e + 2;
        } else if (rest[1] == '!') {
            if (rest.substr(0, 4) == "<!--") {
                const std::size_t e = rest.find("-->", 4);
                if (e == std::string_view::npos) return malformed("the part ends inside a comment");
                end = lt + e + 3;
            } else if (rest.substr(0, 9) == "<![CDATA[") {
                const std::size_t e = rest.find("]]>", 9);
                if (e == std::string_view::npos) return malformed("the part ends inside a CDATA section");
                end = lt + e + 3;
            } else if (rest.substr(0, 9) == "<!DOCTYPE") {
                return {XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted"};
            } else {
                return malformed("an unknown declaration");
            }
        } else {
            const TagEnd tag = find_tag_end(rest);
            if (tag.lt_inside) return malformed("a '<' inside a tag");
            const std::size_t e = tag.at;
            if (e >= rest.size()) return malformed("the part ends inside a tag");
            end = lt + e + 1;
            const bool closing = rest[1] == '/';
            const bool empty = !closing && rest[e - 1] == '/';
            if (closing) {
                if (depth == 0) return malformed("an end tag without its start");
                --depth;
                if (in_data && depth == 1) {  // the end of sheetData
                    if (lt > block_start) cut.blocks.emplace_back(block_start, lt);
                    cut.contents.emplace_back(content_start, lt);
                    in_data = false;
                } else if (in_data && depth == 2 && end - block_start >= kRowBlockBytes) {
                    cut.blocks.emplace_back(block_start, end);
                    block_start = end;
                }
            } else {
                if (depth == 1 && !empty) {
                    const std::size_t name_end = rest.find_first_of(" \t\r\n/>", 1);
                    if (local_name(std::string(rest.substr(1, name_end - 1)).c_str()) == "sheetData") {
                        in_data = true;
                        content_start = block_start = end;
                    }
                }
                if (!empty) ++depth;
                else if (in_data && depth == 2 && end - block_start >= kRowBlockBytes) {
                    cut.blocks.emplace_back(block_start, end);
                    block_start = end;
                }
            }
        }
        pos = end;
    }
    if (in_data || depth != 0) return malformed("the part ends inside an element");
    return {};
}

// The part without the content of its sheetData elements.
std::string without_contents(const std::string& xml, const SheetDataCut& cut) {
    std::string out;
    out.reserve(xml.size() - [&] {
        std::size_t n = 0;
        for (const auto& [b, e] : cut.contents) n += e - b;
        return n;
    }());
    std::size_t at = 0;
    for (const auto& [b, e] : cut.contents) {
        out.append(xml, at, b - at);
        at = e;
    }
    out.append(xml, at, std::string::npos);
    return out;
}

SheetParse failure_of(const XmlResult& r, const std::string& about = {}) {
    return {r.failure == XmlFailure::Unsafe ? SheetFailure::Unsafe : SheetFailure::Malformed, about + r.description};
}

// The walk over rows and cells, into the sheet's content or only its texts, block after block.
class RowWalker {
public:
    RowWalker(const SharedStrings* shared, const StyleTable& styles, std::int64_t max_cells, SheetContent* content,
              TextRows* texts)
        : shared(shared), styles(styles), max_cells(max_cells), content(content), texts(texts) {}

    SheetParse walk(pugi::xml_node container) {
        for (pugi::xml_node rowx = container.first_child(); rowx; rowx = rowx.next_sibling()) {
            if (rowx.type() != pugi::node_element || local_name(rowx.name()) != "row") continue;
            int rnum = prev_row + 1;
            if (const char* rv = rowx.attribute("r").value(); *rv) {
                const auto v = parse_uint(rv);
                if (!v || *v < 1 || *v > kMaxRows) return {SheetFailure::Malformed, std::string("bad row number ") + rv};
                rnum = static_cast<int>(*v);
            }
            if (rnum > kMaxRows) return {SheetFailure::Malformed, "row number beyond the sheet"};
            // Rows come in ascending order, as the format requires; a file that goes back is damaged.
            if (rnum <= prev_row)
                return {SheetFailure::Malformed, "row " + std::to_string(rnum) + " after row " + std::to_string(prev_row)};
            prev_row = rnum;
            Row* row = nullptr;               // made at the first cell the row keeps
            if (content) {
                if (RowFormat format = read_row_format(rowx); !format.empty()) {
                    // Kept even without cells, so that a rewrite keeps a hidden or tall empty row.
                    if (++cells > max_cells) return {SheetFailure::TooLarge, "the sheet holds too many cells"};
                    row = &content->rows.append(rnum, Row{});
                    row->format = format;
                }
            }
            Sparse<QString>* row_texts = nullptr;
            int prev_col = 0;
            for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || local_name(c.name()) != "c") continue;
                int col = prev_col + 1;
                if (const char* ref = c.attribute("r").value(); *ref) {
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
        cell.style = c.attribute("s").as_uint(0);
        cell.wrap = styles.wraps(cell.style);
        const char* t = c.attribute("t").value();
        pugi::xml_node v, f, is;
        for (pugi::xml_node ch = c.first_child(); ch; ch = ch.next_sibling()) {
            if (ch.type() != pugi::node_element) continue;
            const std::string_view n = local_name(ch.name());
            if (n == "v") v = ch;
            else if (n == "f") f = ch;
            else if (n == "is") is = ch;
        }
        if (f) {
            const char* ft = f.attribute("t").value();
            if (!*ft || std::strcmp(ft, "normal") == 0) cell.formula = QString::fromUtf8(f.child_value());
        }
        if (std::strcmp(t, "inlineStr") == 0) {
            if (is) {
                cell.type = CellType::Text;
                cell.text = string_item_text(is);
            } else if (v) {
                cell.type = CellType::Text;
                cell.text = decode_ooxml_text(v.child_value());
            }
        } else if (v && *v.child_value()) {
            const char* vt = v.child_value();
            if (std::strcmp(t, "s") == 0) {
                const auto idx = parse_uint(vt);
                if (!idx || !shared || static_cast<std::size_t>(*idx) >= shared->size())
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
            } else {
                if (const auto n = parse_number(vt)) {
                    cell.type = CellType::Number;
                    cell.text = QString::fromLatin1(number_text(*n));
                } else {
                    cell.type = CellType::Text;  // not a number after all: keep what is stored
                    cell.text = QString::fromUtf8(vt);
                }
            }
        }
                if (cell.type == CellType::Empty && cell.style == 0 && cell.formula.isEmpty()) continue;
                if (++cells > max_cells) return {SheetFailure::TooLarge, "the sheet holds too many cells"};
                if (texts) {
                    if (cell.text.isEmpty() && !shared_index) continue;
                    if (!row_texts) row_texts = &texts->append(rnum, {});
                    row_texts->append(col, std::move(cell.text));
                    if (shared_index) pending.push_back({*shared_index, texts->count() - 1, row_texts->count() - 1});
                } else {
                    if (!row) row = &content->rows.append(rnum, Row{});
                    row->append(col, std::move(cell));
                    if (shared_index) pending.push_back({*shared_index, content->rows.count() - 1, row->count() - 1});
                }
            }
        }
        return {};
    }

    // Decodes the shared strings the cells use, each once, and puts them into their cells.
    SheetParse finish() {
        if (pending.empty()) return {};
        std::vector<std::uint32_t> indices;
        indices.reserve(pending.size());
        for (const Pending& p : pending) indices.push_back(p.index);
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        std::vector<QString> found(indices.size());
        if (const XmlResult r = shared->visit(indices, [&](std::size_t k, const QString& text) { found[k] = text; }); !r)
            return failure_of(r, "the shared strings: ");
        for (const Pending& p : pending) {
            const QString& text =
                found[static_cast<std::size_t>(std::lower_bound(indices.begin(), indices.end(), p.index) - indices.begin())];
            if (texts) (texts->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value = text;
            else (content->rows.begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value.text = text;
        }
        if (texts) drop_empty_texts();
        return {};
    }

private:
    struct Pending {
        std::uint32_t index;  // into the shared strings
        std::size_t row;      // entry of the row
        std::size_t cell;     // entry of the cell in its row
    };
    // A shared string may be empty: the texts keep only cells that hold one.
    void drop_empty_texts() {
        TextRows kept;
        for (auto& [number, row] : *texts) {
            Sparse<QString> cells;
            for (auto& [column, text] : row)
                if (!text.isEmpty()) cells.append(column, std::move(text));
            if (!cells.empty()) kept.append(number, std::move(cells));
        }
        *texts = std::move(kept);
    }

    const SharedStrings* shared;
    const StyleTable& styles;
    std::int64_t max_cells;
    SheetContent* content;
    TextRows* texts;
    int prev_row = 0;
    std::int64_t cells = 0;
    std::vector<Pending> pending;
};

}  // namespace

SheetParse parse_sheet(std::string& bytes, const SharedStrings* shared, const StyleTable& styles,
                       std::int64_t max_cells, SheetContent* content_out, SheetShell* shell, TextRows* texts_out) {
    SheetContent scratch;
    SheetContent& content = content_out ? *content_out : scratch;
    content = SheetContent{};
    if (texts_out) *texts_out = TextRows{};
    const bool cells_wanted = content_out || texts_out;

    // Rows are parsed block by block where the part allows it; the rest of the part at once.
    SheetDataCut cut;
    const bool blocks = byte_scannable(bytes);
    std::string rest;
    if (blocks) {
        if (const XmlResult r = cut_sheet_data(bytes, cut); !r) return failure_of(r);
        rest = without_contents(bytes, cut);
    }
    pugi::xml_document doc;
    if (const XmlResult xr = parse_xml(doc, blocks ? rest : bytes, true); !xr) return failure_of(xr);
    const pugi::xml_node root = doc.document_element();
    if (local_name(root.name()) != "worksheet") return {SheetFailure::Malformed, "the root element is not a worksheet"};

    if (shell) {
        *shell = SheetShell{};
        shell->root_open = start_tag(root);
        shell->root_close = std::string("</") + root.name() + ">";
        shell->prefix = prefix_of(root.name());
    }

    RowWalker walker(shared, styles, max_cells, content_out ? &content : nullptr, content_out ? nullptr : texts_out);
    for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
        if (part.type() != pugi::node_element) continue;
        const std::string_view pname = local_name(part.name());
        if (shell) {
            switch (place_of(pname)) {
            case Place::BeforeDimension: shell->before_dimension += node_to_string(part); break;
            case Place::BeforeCols: shell->before_cols += node_to_string(part); break;
            case Place::After: shell->after_data += node_to_string(part); break;
            case Place::Skip: break;
            }
        }
        if (!cells_wanted) continue;  // only the shell is wanted
        if (pname == "cols" && content_out) {
            std::vector<ColumnFormat> cols = read_columns(part);
            content.columns.insert(content.columns.end(), cols.begin(), cols.end());
            continue;
        }
        if (pname == "sheetData" && !blocks)
            if (SheetParse p = walker.walk(part); !p) return p;
    }
    if (!cells_wanted) return {};
    doc.reset();
    rest = std::string();
    for (const auto& [b, e] : cut.blocks) {
        pugi::xml_document block;
        if (const XmlResult r = parse_xml_fragment(block, bytes.data() + b, e - b, true); !r) return failure_of(r);
        if (SheetParse p = walker.walk(block); !p) return p;
    }
    return walker.finish();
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

std::string write_sheet(const SheetContent& content, const SheetShell& shell, StyleTable& styles) {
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

            enum class Kind { Skip, Styled, Inline, Number, Boolean, Formula } kind = Kind::Skip;
            std::string number;
            bool bool_value = false;
            if (!cell.formula.isEmpty()) {
                kind = Kind::Formula;
            } else {
                switch (cell.type) {
                case CellType::Empty: kind = st ? Kind::Styled : Kind::Skip; break;
                case CellType::Text:
                case CellType::Error:
                    kind = cell.text.isEmpty() ? (st ? Kind::Styled : Kind::Skip) : Kind::Inline;
                    break;
                case CellType::Number:
                    if (const auto n = parse_number(cell.text.toStdString())) {
                        kind = Kind::Number;
                        number = number_text(*n);
                    } else {
                        kind = cell.text.isEmpty() ? (st ? Kind::Styled : Kind::Skip) : Kind::Inline;
                    }
                    break;
                case CellType::Boolean: {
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
        } else if (!row.format.empty()) {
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

    if (data.empty()) {
        out += '<';
        out += p;
        out += "sheetData/>";
        data = std::move(out);
    } else {
        out += '<';
        out += p;
        out += "sheetData>";
        data.insert(0, out);
        data += "</";
        data += p;
        data += "sheetData>";
    }
    data += shell.after_data;
    data += shell.root_close;
    return data;
}

}  // namespace sorvik::platform::xlsx::detail

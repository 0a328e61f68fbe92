// What a worksheet part holds besides cells that sits on rows (xlsx_sheet.h): read into
// SheetAnchors as the part is read, and moved in the part's own XML (merged ranges, links, the
// filter, conditional formats, validations, protected ranges, ignored errors) and in its comments
// when a content whose rows were moved is written. The arithmetic of the moves is
// xlsx_row_moves.cpp's.
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cstring>

namespace sorvik::platform::xlsx::detail {

namespace {

// A place of the part that holds a list of ranges.
struct RangePlace {
    pugi::xml_node owner;      // removed when every range of the list is dropped
    pugi::xml_attribute attr;  // the list, in an attribute ...
    pugi::xml_node text;       // ... or as the text of an element (xm:sqref of the x14 extensions)
    SpanKind kind = SpanKind::Block;
    std::string list() const { return attr ? attr.value() : text.text().get(); }
};

struct PartRanges {
    std::vector<RangePlace> places;
    std::vector<pugi::xml_node> formulas;  // of conditional formats and validations
    bool tables = false;
    bool drawings = false;
};

// The places of `n` and of what it holds.
void find_ranges(pugi::xml_node n, PartRanges& out) {
    if (n.type() != pugi::node_element) return;
    const std::string_view name = local_name(n.name());
    const auto attr = [&](const char* a, SpanKind kind) {
        if (pugi::xml_attribute at = attr_local(n, a)) out.places.push_back({n, at, {}, kind});
    };
    if (name == "mergeCell" || name == "hyperlink" || name == "autoFilter" || name == "sortState" || name == "sortCondition") {
        attr("ref", SpanKind::Block);
    } else if (name == "conditionalFormatting" || name == "dataValidation" || name == "protectedRange" ||
               name == "ignoredError") {
        attr("sqref", SpanKind::Area);
    } else if (name == "sqref") {
        out.places.push_back({n.parent(), {}, n, SpanKind::Area});
        return;
    } else if (name == "formula" || name == "formula1" || name == "formula2" || name == "f") {
        out.formulas.push_back(n);
        return;
    } else if (name == "tablePart") {
        out.tables = true;
    } else if (name == "drawing") {
        out.drawings = true;
    }
    for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) find_ranges(ch, out);
}

// True when a formula of a conditional format or a validation names a row of its own sheet as a
// fixed row ("$B$2"): moved rows would leave it naming another row's cells.
bool names_fixed_row(pugi::xml_node formula) {
    const QString text = QString::fromUtf8(formula.text().get());
    for (const FormulaRef& r : scan_formula(text, QString()).refs)
        if (r.absolute) return true;
    return false;
}

// The containers that a part holds only with at least one child.
bool emptied_container(pugi::xml_node n) {
    static const char* const kContainers[] = {"mergeCells", "hyperlinks", "dataValidations", "protectedRanges",
                                              "ignoredErrors", "conditionalFormattings"};
    const std::string_view name = local_name(n.name());
    for (const char* c : kContainers)
        if (name == c) return !n.find_child([](pugi::xml_node ch) { return ch.type() == pugi::node_element; });
    return false;
}

void recount(pugi::xml_node container) {
    if (pugi::xml_attribute count = container.attribute("count")) {
        unsigned n = 0;
        for (pugi::xml_node ch = container.first_child(); ch; ch = ch.next_sibling()) n += ch.type() == pugi::node_element;
        count = n;
    }
}

// Removes `n` and the containers it leaves without children.
void remove_with_emptied(pugi::xml_node n) {
    pugi::xml_node parent = n.parent();
    parent.remove_child(n);
    while (parent && parent.type() == pugi::node_element) {
        recount(parent);
        if (!emptied_container(parent)) break;
        pugi::xml_node up = parent.parent();
        up.remove_child(parent);
        parent = up;
    }
}

}  // namespace

void read_anchors(pugi::xml_node part, SheetAnchors& anchors) {
    PartRanges found;
    find_ranges(part, found);
    for (const RangePlace& p : found.places)
        for (const SheetAnchors::Span& s : list_rows(p.list()))
            (p.kind == SpanKind::Block ? anchors.blocks : anchors.areas).push_back(s);
    for (pugi::xml_node f : found.formulas)
        if (names_fixed_row(f)) anchors.fixed_rows = true;
    anchors.tables = anchors.tables || found.tables;
    anchors.drawings = anchors.drawings || found.drawings;
}

std::optional<std::string> moved_after_data(const std::string& after_data, const std::vector<RowMove>& moves) {
    if (moves.empty() || after_data.empty()) return after_data;
    std::string bytes = after_data;
    pugi::xml_document doc;
    if (!parse_xml_fragment(doc, bytes.data(), bytes.size(), false)) return std::nullopt;
    for (const RowMove& move : moves) {
        PartRanges found;
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) find_ranges(n, found);
        std::vector<pugi::xml_node> gone;
        for (RangePlace& p : found.places) {
            const MovedText m = move_range_list(p.list(), move, p.kind);
            if (m.fate == SpanFate::Unmovable) return std::nullopt;
            if (m.fate == SpanFate::Dropped) {
                if (std::find(gone.begin(), gone.end(), p.owner) == gone.end()) gone.push_back(p.owner);
            } else if (p.attr) {
                p.attr.set_value(m.text.c_str());
            } else {
                p.text.text().set(m.text.c_str());
            }
        }
        // An owner inside another that goes is gone with it.
        for (pugi::xml_node n : gone) {
            bool inside_gone = false;
            for (pugi::xml_node up = n.parent(); up; up = up.parent())
                if (std::find(gone.begin(), gone.end(), up) != gone.end()) inside_gone = true;
            if (!inside_gone) remove_with_emptied(n);
        }
    }
    std::string out;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) out += node_to_string(n);
    return out;
}

std::optional<std::string> moved_comments(std::string xml, const std::vector<RowMove>& moves) {
    pugi::xml_document doc;
    if (!parse_xml(doc, xml, false)) return std::nullopt;
    std::vector<pugi::xml_node> comments;
    const std::function<void(pugi::xml_node)> find = [&](pugi::xml_node n) {
        for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) {
            if (ch.type() != pugi::node_element) continue;
            const std::string_view name = local_name(ch.name());
            if (name == "comment" || name == "threadedComment") comments.push_back(ch);
            else find(ch);
        }
    };
    find(doc);
    for (pugi::xml_node c : comments) {
        pugi::xml_attribute ref = c.attribute("ref");
        const std::optional<CellRef> at = parse_cell_ref(ref.value());
        if (!at) continue;
        int row = at->row;
        for (const RowMove& m : moves) row = row ? m.target(row) : 0;
        if (row == 0) {
            pugi::xml_node list = c.parent();
            list.remove_child(c);
            recount(list);
        } else {
            ref.set_value(cell_ref(at->column, row).c_str());
        }
    }
    return document_to_string(doc);
}

namespace {

// The number between `open` and `close` inside [from, to) of `text`, with where it stands.
struct Found {
    std::size_t at = std::string::npos, size = 0;
    std::string value;
};
Found between(const std::string& text, std::size_t from, std::size_t to, std::string_view open, std::string_view close) {
    Found f;
    const std::size_t a = text.find(open, from);
    if (a == std::string::npos || a >= to) return f;
    const std::size_t b = text.find(close, a + open.size());
    if (b == std::string::npos || b >= to) return f;
    f.at = a + open.size();
    f.size = b - f.at;
    f.value = text.substr(f.at, f.size);
    return f;
}

}  // namespace

std::string moved_vml(std::string vml, const std::vector<RowMove>& moves) {
    // The drawing Office keeps the notes' boxes in: each note a <v:shape> whose client data names
    // its cell's row (from 0) and anchors the box by rows. Read as text, as Office writes markup
    // there that XML parsers refuse.
    std::size_t pos = 0;
    while ((pos = vml.find("<v:shape", pos)) != std::string::npos) {
        if (pos + 8 < vml.size() && vml[pos + 8] != ' ' && vml[pos + 8] != '>') {
            pos += 8;  // <v:shapetype ...>
            continue;
        }
        const std::size_t close = vml.find("</v:shape>", pos);
        if (close == std::string::npos) break;
        const std::size_t end = close + std::strlen("</v:shape>");
        const std::string_view shape(vml.data() + pos, end - pos);
        const Found row = between(vml, pos, end, "<x:Row>", "</x:Row>");
        if (shape.find("ObjectType=\"Note\"") == std::string_view::npos || row.at == std::string::npos) {
            pos = end;
            continue;
        }
        const int old_row = std::atoi(row.value.c_str()) + 1;
        int new_row = old_row;
        for (const RowMove& m : moves) new_row = new_row ? m.target(new_row) : 0;
        if (new_row == 0) {
            vml.erase(pos, end - pos);
            continue;
        }
        const int by = new_row - old_row;
        std::string shape_text = vml.substr(pos, end - pos);
        const std::size_t row_at = row.at - pos;
        shape_text.replace(row_at, row.size, std::to_string(new_row - 1));
        const Found anchor = between(shape_text, 0, shape_text.size(), "<x:Anchor>", "</x:Anchor>");
        if (anchor.at != std::string::npos) {
            // "left column, offset, top row, offset, right column, offset, bottom row, offset"
            std::vector<std::string> parts;
            std::size_t from = 0;
            for (std::size_t comma; (comma = anchor.value.find(',', from)) != std::string::npos; from = comma + 1)
                parts.push_back(anchor.value.substr(from, comma - from));
            parts.push_back(anchor.value.substr(from));
            if (parts.size() == 8) {
                for (const std::size_t k : {std::size_t(2), std::size_t(6)})
                    parts[k] = " " + std::to_string(std::max(0, std::atoi(parts[k].c_str()) + by));
                std::string joined = parts[0];
                for (std::size_t k = 1; k < parts.size(); ++k) joined += "," + parts[k];
                shape_text.replace(anchor.at, anchor.size, joined);
            }
        }
        vml.replace(pos, end - pos, shape_text);
        pos += shape_text.size();
    }
    return vml;
}

}  // namespace sorvik::platform::xlsx::detail

// What a worksheet part holds besides cells that sits on rows (xlsx_sheet.h): read into
// SheetAnchors as the part is read, and moved in the part's own XML (merged ranges, links, the
// filter and its sort, conditional formats, validations, protected ranges, ignored errors), in its
// comments and in its drawing when a content whose rows were moved is written. The arithmetic of the moves is
// xlsx_row_moves.cpp's.
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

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
    if (name == "mergeCell" || name == "hyperlink") {
        attr("ref", SpanKind::Block);
    } else if (name == "autoFilter") {
        attr("ref", SpanKind::Region);
    } else if (name == "sortState") {
        attr("ref", SpanKind::Order);
        return;  // its conditions go or stay with it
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
    // A region and a stored order follow any move (xlsx_row_moves.cpp): they never keep rows where
    // they are.
    for (const RangePlace& p : found.places) {
        if (p.kind != SpanKind::Block && p.kind != SpanKind::Area) continue;
        for (const SheetAnchors::Span& s : list_rows(p.list()))
            (p.kind == SpanKind::Block ? anchors.blocks : anchors.areas).push_back(s);
    }
    for (pugi::xml_node f : found.formulas)
        if (names_fixed_row(f)) anchors.fixed_rows = true;
    if (part.type() == pugi::node_element && local_name(part.name()) == "autoFilter")
        anchors.filter = range_rows(part.attribute("ref").value());
    anchors.tables = anchors.tables || found.tables;
    // What the drawing holds is in its own part, which the workbook reads next (read_drawing);
    // until then it counts as holding something that cannot move.
    anchors.drawings = anchors.drawings || found.drawings;
    anchors.unread_drawing = anchors.unread_drawing || found.drawings;
}

namespace {

// The range of the sheet's own filter (the <autoFilter> among the elements after its cells, not
// one inside another element); none when it has none.
std::optional<std::string> sheet_filter(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && local_name(n.name()) == "autoFilter") return std::string(n.attribute("ref").value());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> moved_after_data(const std::string& after_data, const std::vector<RowMove>& moves,
                                            FilterChange* filter, const std::optional<SheetAnchors::Span>& filter_rows) {
    if (moves.empty() || after_data.empty()) return after_data;
    std::string bytes = after_data;
    pugi::xml_document doc;
    if (!parse_xml_fragment(doc, bytes.data(), bytes.size(), false)) return std::nullopt;
    const std::optional<std::string> filter_before = sheet_filter(doc);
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
    if (filter_rows)
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && local_name(n.name()) == "autoFilter")
                if (const auto ref = range_with_rows(n.attribute("ref").value(), filter_rows->first, filter_rows->last))
                    if (*ref != n.attribute("ref").value()) {
                        n.attribute("ref").set_value(ref->c_str());
                        // A stored sort was of the rows it had.
                        if (pugi::xml_node sort = child_local(n, "sortState")) n.remove_child(sort);
                    }
    if (filter) {
        const std::optional<std::string> filter_after = sheet_filter(doc);
        filter->changed = filter_before != filter_after;
        filter->ref = filter_after.value_or(std::string());
    }
    std::string out;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) out += node_to_string(n);
    return out;
}

std::optional<std::string> moved_comments(std::string xml, const std::vector<RowMove>& moves, std::string* why) {
    pugi::xml_document doc;
    if (const XmlResult parsed = parse_xml(doc, xml, false); !parsed) {
        if (why) *why = parsed.description;
        return std::nullopt;
    }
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

// ---- the drawing part

namespace {

// The anchors of a drawing part in their order: those directly in its root, and those inside the
// alternative contents there (each choice of one counted).
std::vector<pugi::xml_node> drawing_anchors(pugi::xml_node root) {
    std::vector<pugi::xml_node> out;
    const auto is_anchor = [](pugi::xml_node n) {
        const std::string_view name = local_name(n.name());
        return n.type() == pugi::node_element &&
               (name == "twoCellAnchor" || name == "oneCellAnchor" || name == "absoluteAnchor");
    };
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (is_anchor(n)) {
            out.push_back(n);
        } else if (n.type() == pugi::node_element && local_name(n.name()) == "AlternateContent") {
            for (pugi::xml_node choice = n.first_child(); choice; choice = choice.next_sibling())
                for (pugi::xml_node a = choice.first_child(); a; a = a.next_sibling())
                    if (is_anchor(a)) out.push_back(a);
        }
    }
    return out;
}

std::optional<long long> number_of(pugi::xml_node n) {
    const char* text = n.text().get();
    if (!*text) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (*end || v < 0) return std::nullopt;
    return v;
}

constexpr double kEmuPerPoint = 12700;

// The rows an anchor covers (1-based); first 0 for an anchor placed by position. A corner at the
// very top of a row (offset 0) does not reach into that row. A one-cell anchor gives its size:
// it lies within its row when it ends above the row's bottom.
std::optional<SheetAnchors::Span> anchor_rows(pugi::xml_node anchor, const std::function<double(int)>& row_height) {
    const std::string_view kind = local_name(anchor.name());
    if (kind == "absoluteAnchor") return SheetAnchors::Span{0, 0};
    const pugi::xml_node from = child_local(anchor, "from");
    const std::optional<long long> row = number_of(child_local(from, "row"));
    const std::optional<long long> offset = number_of(child_local(from, "rowOff"));
    if (!row || *row >= kMaxRows) return std::nullopt;
    const int first = static_cast<int>(*row) + 1;
    if (kind == "oneCellAnchor") {
        const pugi::xml_attribute cy = child_local(anchor, "ext").attribute("cy");
        if (!cy) return std::nullopt;
        // Down from the top of its first row by its height, row after row.
        double below = static_cast<double>(offset.value_or(0)) + cy.as_double() - row_height(first) * kEmuPerPoint;
        int last = first;
        while (below > 0 && last < kMaxRows) below -= row_height(++last) * kEmuPerPoint;
        return SheetAnchors::Span{first, last};
    }
    const pugi::xml_node to = child_local(anchor, "to");
    const std::optional<long long> to_row = number_of(child_local(to, "row"));
    const std::optional<long long> to_offset = number_of(child_local(to, "rowOff"));
    if (!to_row || *to_row >= kMaxRows || *to_row < *row) return std::nullopt;
    int last = static_cast<int>(*to_row) + 1;
    if (last > first && to_offset.value_or(0) == 0) --last;
    return SheetAnchors::Span{first, last};
}

}  // namespace

std::optional<std::vector<SheetAnchors::Span>> drawing_rows(std::string xml, const std::function<double(int)>& row_height) {
    pugi::xml_document doc;
    if (!parse_xml(doc, xml, true)) return std::nullopt;
    std::vector<SheetAnchors::Span> out;
    for (pugi::xml_node a : drawing_anchors(doc.document_element())) {
        const std::optional<SheetAnchors::Span> rows = anchor_rows(a, row_height);
        if (!rows) return std::nullopt;
        out.push_back(*rows);
    }
    return out;
}

std::optional<std::string> moved_drawing(std::string xml, const std::vector<SheetAnchors::Span>& rows) {
    pugi::xml_document doc;
    if (!parse_xml(doc, xml, false)) return std::nullopt;
    const std::vector<pugi::xml_node> anchors = drawing_anchors(doc.document_element());
    if (anchors.size() != rows.size()) return std::nullopt;
    bool changed = false;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        if (rows[k].first == 0) continue;
        pugi::xml_node from_row = child_local(child_local(anchors[k], "from"), "row");
        const std::optional<long long> row = number_of(from_row);
        if (!row || *row + 1 == rows[k].first) continue;
        const long long by = rows[k].first - (*row + 1);
        from_row.text().set(std::to_string(*row + by).c_str());
        if (pugi::xml_node to_row = child_local(child_local(anchors[k], "to"), "row"))
            if (const std::optional<long long> to = number_of(to_row)) to_row.text().set(std::to_string(*to + by).c_str());
        changed = true;
    }
    if (!changed) return std::nullopt;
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

// Tables of the document model: cells (text, shading, borders, widths, merges) and tables (rows,
// columns, grid, borders, layout) over w:tbl and its rows and cells. Paragraphs and runs are
// docx_paragraphs.cpp's.
#include "platform/docx.h"

#include "platform/docx_internal.h"

#include <cmath>
#include <cstring>

namespace sorvik::platform::docx {

using namespace detail;
using pugi::xml_node;

// ---------------------------------------------------------------- Cell

std::vector<Paragraph> Cell::paragraphs() const {
    // Direct w:p children are taken, in document order. A paragraph inside a nested table of the
    // cell lies deeper in the tree and is not listed.
    std::vector<Paragraph> out;
    for (xml_node p : N(node_).children("w:p")) out.push_back(Paragraph(doc_, p.internal_object()));
    return out;
}

QString Cell::text() const {
    // Each paragraph gives one line, also an empty one: paragraphs "A", "" and "B" come out as
    // "A\n\nB".
    QStringList parts;
    for (const Paragraph& p : paragraphs()) parts << p.text();
    return parts.join('\n');
}

Paragraph Cell::add_paragraph(const QString& text, const QString& style_name) {
    // The w:p goes behind whatever the cell holds already. An empty style name or text skips its
    // step, so with both empty a bare paragraph is left.
    Paragraph p(doc_, N(node_).append_child("w:p").internal_object());
    if (!style_name.isEmpty()) p.set_style(style_name);
    if (!text.isEmpty()) p.add_run(text);
    return p;
}

// Strips the cell to its w:tcPr and its first paragraph. That paragraph element is kept, not made
// anew, because a cell must hold at least one paragraph; a cell without one gets it here.
Paragraph Cell::clear() {
    xml_node tc = N(node_);
    xml_node first = tc.child("w:p");
    for (xml_node c = tc.first_child(); c;) {
        // The next sibling is fetched before the removal, since a removed node can no longer be
        // asked for it.
        xml_node next = c.next_sibling();
        if (c != first && !named(c, "w:tcPr")) {
            tc.remove_child(c);
            // The counter tells holders of remembered nodes that some may be gone: Table::cell
            // drops its row cursor when the count differs from the one it stored.
            ++doc_->removals;  // a nested table may have gone
        }
        c = next;
    }
    if (!first) first = tc.append_child("w:p");
    Paragraph p(doc_, first.internal_object());
    p.clear_content();
    return p;
}

// clear() returns the one paragraph left in the cell, which takes the new text as a run.
void Cell::set_text(const QString& text) { clear().add_run(text); }

// Creates the w:tcPr as the cell's first child when it is missing, so it is for the setters. The
// getters further down go through child() and leave the tree unchanged.
#define TCPR ensure_first(N(node_), "w:tcPr")

void Cell::set_width(Length width) {
    // The type "dxa" says that the number is in twips, twentieths of a point: a width of 72 points
    // is written as 1440.
    xml_node w = ensure_child(TCPR, "w:tcW", kTcPrOrder);
    set_attr(w, "w:w", width.to_twips());
    set_attr(w, "w:type", "dxa");
}

void Cell::set_border(const QString& edge, const Border& b) {
    // The edge is checked before anything is created: an unknown one throws while the cell is
    // still untouched.
    const char* name = valid_edge(edge, kTcBordersOrder);
    xml_node borders = ensure_child(TCPR, "w:tcBorders", kTcPrOrder);
    // The next box border must not copy these changed borders.
    if (borders.internal_object() == doc_->box_border_xml.last) doc_->box_border_xml.last = nullptr;
    set_border_element(ensure_child(borders, name, kTcBordersOrder), b);
}

void Cell::set_box_border(const Border& b) {
    xml_node tcPr = TCPR;
    DocImpl::BoxBorderXml& made = doc_->box_border_xml;
    // True when the text kept from an earlier call was made from the same four values and can
    // serve again. The text is empty before the first call.
    const bool as_made = !made.xml.empty() && made.size == b.size && made.space == b.space && made.style == b.style &&
                         made.color == b.color;
    // Edge by edge is the way when the cell has a w:tcBorders, whose other edges must stay, or
    // when the style or colour holds a character that might need escaping in text put together by
    // hand. Kept text passed that token test when it was made, so it is not tested again.
    if (tcPr.child("w:tcBorders") || (!as_made && (!is_plain_token(b.style) || !is_plain_token(b.color)))) {
        for (const char* edge : {"top", "left", "bottom", "right"}) set_border(QLatin1String(edge), b);
        return;
    }
    // A cell without borders yet (each answer and word-list cell): the set is written whole, as
    // the edges one by one would leave it.
    if (!as_made) {
        // The attributes shared by the four edges, with the end of the tag. Style "single", size
        // 4, space 0 and colour "000000" give ` w:val="single" w:sz="4" w:space="0"
        // w:color="000000"/>`, to which each edge adds its start.
        std::string attrs = " w:val=\"" + to_utf8(b.style) + "\" w:sz=\"" + std::to_string(b.size) + "\" w:space=\"" +
                            std::to_string(b.space) + "\" w:color=\"" + to_utf8(b.color) + "\"/>";
        std::string xml = "<w:tcBorders>";
        for (const char* edge : {"<w:top", "<w:left", "<w:bottom", "<w:right"}) xml.append(edge).append(attrs);
        xml += "</w:tcBorders>";
        made.remake(std::move(xml));
        // These values must change together with the text: the next call compares against them to
        // decide whether the text still fits.
        made.style = b.style;
        made.color = b.color;
        made.size = b.size;
        made.space = b.space;
    }
    made.insert_into(tcPr, "w:tcBorders", doc_->removals);
}

void Cell::set_margins(int top, int bottom, int left, int right) {
    // The parameters run top, bottom, left, right, while the sides are listed as kTcMarOrder has
    // them, top, left, bottom, right. The text below is written in this order, so the list must
    // keep it.
    const std::pair<const char*, int> sides[] = {{"w:top", top}, {"w:left", left}, {"w:bottom", bottom}, {"w:right", right}};
    xml_node tcPr = TCPR;
    if (!tcPr.child("w:tcMar")) {
        // Written whole, in the order the sides one by one would leave.
        DocImpl::MarginsXml& made = doc_->margins_xml;
        // Remade when one of the four numbers differs. Integers need no escaping, so no token test
        // is needed here as in set_box_border.
        if (made.xml.empty() || made.top != top || made.bottom != bottom || made.left != left || made.right != right) {
            std::string xml = "<w:tcMar>";
            for (const auto& [name, v] : sides)
                xml.append("<").append(name).append(" w:w=\"").append(std::to_string(v)).append("\" w:type=\"dxa\"/>");
            xml += "</w:tcMar>";
            made.remake(std::move(xml));
            made.top = top;
            made.bottom = bottom;
            made.left = left;
            made.right = right;
        }
        made.insert_into(tcPr, "w:tcMar", doc_->removals);
        return;
    }
    // The cell has margins already: the four sides are set in place, and other children of the
    // w:tcMar stay.
    xml_node mar = ensure_child(tcPr, "w:tcMar", kTcPrOrder);
    if (mar.internal_object() == doc_->margins_xml.last) doc_->margins_xml.last = nullptr;  // not to be copied changed
    for (const auto& [name, v] : sides) {
        xml_node m = ensure_child(mar, name, kTcMarOrder);
        set_attr(m, "w:w", std::int64_t{v});
        set_attr(m, "w:type", "dxa");
    }
}

void Cell::set_shading(const QString& fill_hex) { set_shading_element(TCPR, "w:shd", kTcPrOrder, fill_hex); }

void Cell::set_vertical_alignment(VerticalAlignment v) {
    xml_node va = ensure_child(TCPR, "w:vAlign", kTcPrOrder);
    set_attr(va, "w:val", v == VerticalAlignment::Top ? "top" : v == VerticalAlignment::Center ? "center" : "bottom");
}

#undef TCPR

std::optional<Length> Cell::width() const {
    // A missing w:tcPr or w:tcW gives a null node, and a lookup on a null node gives null again,
    // so the chain needs no test at each step.
    auto v = attr_int(N(node_).child("w:tcPr").child("w:tcW"), "w:w");
    if (!v) return std::nullopt;
    return Length::twips(*v);
}

std::optional<Border> Cell::border(const QString& edge) const {
    // The edge is not checked as in set_border: a name that does not exist finds no element and
    // gives nothing instead of an exception.
    const std::string name = "w:" + edge.toStdString();
    xml_node b = N(node_).child("w:tcPr").child("w:tcBorders").child(name.c_str());
    if (!b) return std::nullopt;
    return read_border(b);
}

std::optional<int> Cell::margin(const QString& edge) const {
    // The lookup is by exact name: "left" does not find a margin stored as w:start.
    const std::string name = "w:" + edge.toStdString();
    auto v = attr_int(N(node_).child("w:tcPr").child("w:tcMar").child(name.c_str()), "w:w");
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<QString> Cell::shading() const {
    xml_node s = N(node_).child("w:tcPr").child("w:shd");
    if (!s) return std::nullopt;
    // A w:shd without a fill gives an empty string, which differs from the nothing of a cell
    // without w:shd.
    return attr(s, "w:fill");
}

std::optional<VerticalAlignment> Cell::vertical_alignment() const {
    xml_node v = N(node_).child("w:tcPr").child("w:vAlign");
    if (!v) return std::nullopt;
    const QString s = attr(v, "w:val");
    if (s == "center") return VerticalAlignment::Center;
    if (s == "bottom") return VerticalAlignment::Bottom;
    // Whatever is neither "center" nor "bottom", a missing w:val included, reads as top.
    return VerticalAlignment::Top;
}

// ---------------------------------------------------------------- Table

int Table::row_count() const {
    // Counted by walking the table's own rows on each call; rows of nested tables are not among
    // these siblings.
    int n = 0;
    for (xml_node r = N(node_).child("w:tr"); r; r = r.next_sibling("w:tr")) ++n;
    return n;
}

int Table::column_count() const {
    // Columns are those of the w:tblGrid, not the cells of a row, which may be fewer where cells
    // are merged. Without a grid the count is 0.
    int n = 0;
    for (xml_node c = N(node_).child("w:tblGrid").child("w:gridCol"); c; c = c.next_sibling("w:gridCol")) ++n;
    return n;
}

Cell Table::cell(int row, int column) const {
    if (row < 0 || column < 0) return {};
    // Tables are filled row after row: the walk goes on from the row last asked for in this table
    // when it lies before, so filling a table of n rows costs n steps, not n squared.
    detail::DocImpl::RowCursor& cursor = doc_->row_cursor;
    xml_node r;
    int i = 0;
    // The remembered row serves if it is of this table, nothing was removed since (the row might
    // be gone) and it does not lie past the wanted one. After row 5, asking for row 7 takes two
    // steps, while asking for row 3 starts again at the first row.
    if (cursor.table == node_ && cursor.removals == doc_->removals && cursor.row >= 0 && cursor.row <= row) {
        r = xml_node(cursor.tr);
        i = cursor.row;
    } else {
        r = N(node_).child("w:tr");
    }
    for (; r && i < row; ++i) r = r.next_sibling("w:tr");
    if (!r) return {};
    // Stored before the column is looked up, so a column that is missing still leaves the row
    // remembered. A row past the end returned above and left the cursor as it was.
    cursor = {node_, row, r.internal_object(), doc_->removals};
    xml_node c = r.child("w:tc");
    // The column counts w:tc elements, so a cell spanning several grid columns counts as one.
    for (int i = 0; c && i < column; ++i) c = c.next_sibling("w:tc");
    if (!c) return {};
    return Cell(doc_, c.internal_object());
}

void detail::add_table_row(xml_node tbl, const std::vector<std::int64_t>& widths) {
    xml_node tr = tbl.append_child("w:tr");
    for (std::int64_t w : widths) {
        // Each width gives one cell with its w:tcPr first and then an empty paragraph, which a
        // cell must have. The elements are new, so appending them in this sequence already gives
        // the right order.
        xml_node tc = tr.append_child("w:tc");
        xml_node tcW = tc.append_child("w:tcPr").append_child("w:tcW");
        set_attr(tcW, "w:w", w);
        set_attr(tcW, "w:type", "dxa");
        tc.append_child("w:p");
    }
}

namespace {
// A grid column without a readable width counts as 0 instead of being left out, so the positions
// in the result are the column numbers.
std::vector<std::int64_t> grid_widths(xml_node tbl) {
    std::vector<std::int64_t> out;
    for (xml_node c = tbl.child("w:tblGrid").child("w:gridCol"); c; c = c.next_sibling("w:gridCol"))
        out.push_back(attr_int(c, "w:w").value_or(0));
    return out;
}
}  // namespace

int Table::add_row() {
    // The new row is appended last and gets one cell for each grid column. Its index is the new
    // count less one: a table of three rows returns 3.
    add_table_row(N(node_), grid_widths(N(node_)));
    return row_count() - 1;
}

Section Table::section() const {
    // The block of the body that holds the table (a nested table lies in a cell of it).
    xml_node block = N(node_);
    while (block.parent() && block.parent() != doc_->body) block = block.parent();
    // A section's properties stand in the last paragraph of the section, so the first w:sectPr
    // found after the block is the one that governs the table.
    for (xml_node b = block.next_sibling(); b; b = b.next_sibling())
        if (xml_node s = b.child("w:pPr").child("w:sectPr"); named(b, "w:p") && s)
            return Section(doc_, s.internal_object());
    // No later paragraph ends a section: the table is in the last one, whose properties belong to
    // the body itself.
    return Section(doc_, doc_->body_sectpr(true).internal_object());
}

void Table::set_column_width(int column, Length width) {
    xml_node g = N(node_).child("w:tblGrid").child("w:gridCol");
    for (int i = 0; g && i < column; ++i) g = g.next_sibling("w:gridCol");
    // Thrown before the first change, so a failed call leaves grid and cells as they were.
    if (!g) throw DocxError(QStringLiteral("the table has no column %1").arg(column));
    set_attr(g, "w:w", width.to_twips());
    for (xml_node r = N(node_).child("w:tr"); r; r = r.next_sibling("w:tr")) {
        xml_node c = r.child("w:tc");
        for (int i = 0; c && i < column; ++i) c = c.next_sibling("w:tc");
        // The cells repeat the width of the grid and must be kept in step with it. A row with
        // fewer cells is passed over.
        if (c) Cell(doc_, c.internal_object()).set_width(width);
    }
}

void Table::set_column_widths(const std::vector<Length>& widths) {
    // The grid columns are collected first, so that too few of them throw before a width is
    // written. The message names the first column missing: three widths for a grid of two columns
    // report column 2.
    std::vector<xml_node> grid;
    grid.reserve(widths.size());
    for (xml_node g = N(node_).child("w:tblGrid").child("w:gridCol"); g && grid.size() < widths.size();
         g = g.next_sibling("w:gridCol"))
        grid.push_back(g);
    if (grid.size() < widths.size()) throw DocxError(QStringLiteral("the table has no column %1").arg(grid.size()));
    for (std::size_t i = 0; i < widths.size(); ++i) set_attr(grid[i], "w:w", widths[i].to_twips());
    for (xml_node r = N(node_).child("w:tr"); r; r = r.next_sibling("w:tr")) {
        xml_node c = r.child("w:tc");
        // Widths and cells advance together, one pass a row. With fewer widths than columns, the
        // columns further right keep theirs.
        for (std::size_t i = 0; c && i < widths.size(); ++i, c = c.next_sibling("w:tc"))
            Cell(doc_, c.internal_object()).set_width(widths[i]);
    }
}

void Table::set_border(const QString& edge, const Border& b) {
    // kTblBordersOrder has no diagonals, so "tl2br", which a cell accepts, throws here.
    const char* name = valid_edge(edge, kTblBordersOrder);
    xml_node tblPr = ensure_first(N(node_), "w:tblPr");
    xml_node borders = ensure_child(tblPr, "w:tblBorders", kTblPrOrder);
    set_border_element(ensure_child(borders, name, kTblBordersOrder), b);
}

namespace {
// The row's properties, created after the row's table exceptions (w:tblPrEx) when missing.
xml_node row_properties(xml_node tr) {
    if (xml_node p = tr.child("w:trPr")) return p;
    // The exceptions have to stand before the row's properties, so here the new element must not
    // become the first child.
    if (xml_node exceptions = tr.child("w:tblPrEx")) return tr.insert_child_after("w:trPr", exceptions);
    return ensure_first(tr, "w:trPr");
}
}  // namespace

void Table::set_rows_cant_split(bool on) {
    // Switching off writes an explicit "0" to each row, so row_cant_split then reads false and not
    // nothing.
    for (xml_node r = N(node_).child("w:tr"); r; r = r.next_sibling("w:tr"))
        set_on_off(row_properties(r), "w:cantSplit", on, kTrPrOrder);
}

std::optional<bool> Table::row_cant_split(int row) const {
    xml_node r = N(node_).child("w:tr");
    for (int i = 0; r && i < row; ++i) r = r.next_sibling("w:tr");
    // A negative row leaves the walk standing at the first row, hence its own test. Nothing is
    // returned for a row that does not exist and also for one that does not say.
    if (row < 0 || !r) return std::nullopt;
    return on_off(r.child("w:trPr"), "w:cantSplit");
}

std::optional<Length> Table::grid_column_width(int column) const {
    const auto w = grid_widths(N(node_));
    // Out of range gives nothing, while a grid column without a width gives a length of 0 (see
    // grid_widths).
    if (column < 0 || column >= static_cast<int>(w.size())) return std::nullopt;
    return Length::twips(w[static_cast<std::size_t>(column)]);
}

}  // namespace sorvik::platform::docx

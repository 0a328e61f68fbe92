// The document model of the .docx layer: the document (its body, settings, saving through the
// package), its sections and styles, and the text filter. Runs and paragraphs are in
// docx_paragraphs.cpp, tables in docx_tables.cpp, the DOM helpers in docx_xml.cpp and the package
// in docx_package.cpp.
#include "platform/docx.h"

#include "platform/docx_internal.h"

#include <cmath>
#include <cstring>

namespace sorvik::platform::docx {

using namespace detail;
using pugi::xml_node;

namespace {

// Measures only the body's closing section and never creates one. With page width 11906 and side
// margins of 1440, the result is 11906 - 1440 - 1440 = 9026, the same as the fallback.
std::int64_t text_width_twips(DocImpl* d) {
    xml_node sect = d->body_sectpr(false);
    const auto w = attr_int(sect.child("w:pgSz"), "w:w");
    const auto l = attr_int(sect.child("w:pgMar"), "w:left");
    const auto r = attr_int(sect.child("w:pgMar"), "w:right");
    // Margins that use up the whole page count as no answer, so callers get a positive width to
    // divide.
    if (w && l && r && *w - *l - *r > 0) return *w - *l - *r;
    return 9026;  // A4 with 1-inch margins
}

}  // namespace

// ---------------------------------------------------------------- text filter

namespace {

// True when xml_safe_text would keep every unit of the text (it usually does).
bool all_xml_safe(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // One test settles the units from space up to just below the surrogate range; only control
        // characters, surrogates and the units above them go on to the tests below.
        if (c >= 0x20 && c < 0xD800) continue;
        if (c < 0x20) {
            if (c == u'\t' || c == u'\n' || c == u'\r') continue;
            return false;
        }
        // A valid pair takes two units, so the index skips the low half; otherwise the next round
        // would see it as a lone surrogate and reject the text.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

}  // namespace

// Drops what XML 1.0 cannot hold: control characters other than tab, line feed and carriage
// return, unpaired surrogates, and U+FFFE and U+FFFF. These rules must stay in step with
// all_xml_safe, or the shortcut would let through what the loop removes.
QString xml_safe_text(const QString& text) {
    // The text itself (shared, not copied) when nothing is to go.
    if (!text.isEmpty() && all_xml_safe(text)) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            // For the units 'A', 0xD83D, 'B' the high surrogate has no partner: it is dropped and
            // 'B' is still looked at in the next round, because only a complete pair advances the
            // index twice.
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out.append(text.at(i));
                out.append(text.at(++i));
            }
            continue;  // a lone high surrogate
        }
        // The low half of a valid pair was consumed above, so one that arrives here has no
        // partner.
        if (QChar::isLowSurrogate(c)) continue;
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
        if (c == 0xFFFE || c == 0xFFFF) continue;
        out.append(QChar(c));
    }
    return out;
}

// ---------------------------------------------------------------- DocImpl helpers

namespace detail {

// Adds one style to the lookup tables, which hold pointers into the styles DOM rather than copies.
// The first style with a given id or name wins and later duplicates are ignored. The id, name and
// type must already be set on the node, since they are read here once.
void DocImpl::index_style(xml_node s) {
    // A cached name may have been found through its folded form, and the new style may match it
    // exactly; as find_style asks the cache first, the cache has to be emptied.
    recent_styles.fill({});
    const QString id = attr(s, "w:styleId");
    const QString name = attr(s.child("w:name"), "w:val");
    const QString type = attr(s, "w:type");
    if (!id.isEmpty() && !style_by_id.contains(id)) style_by_id.insert(id, s.internal_object());
    // A style without a type counts as a paragraph style. Other types are indexed by id only, so
    // find_style never returns them.
    if (type.isEmpty() || type == "paragraph") {
        if (!name.isEmpty() && !style_by_name.contains(name)) style_by_name.insert(name, s.internal_object());
        const QString f = name.toCaseFolded();
        if (is_builtin_style_name(f) && !style_by_folded_builtin.contains(f))
            style_by_folded_builtin.insert(f, s.internal_object());
        const QString def = attr(s, "w:default");
        if ((def == "1" || def == "true" || def == "on") && !default_paragraph_style)
            default_paragraph_style = s.internal_object();
    }
}

// Rebuilds the tables from the styles part. They must be emptied first, because index_style keeps
// entries that are already there and would leave pointers to old nodes.
void DocImpl::index_styles() {
    recent_styles.fill({});
    style_by_id.clear();
    style_by_name.clear();
    style_by_folded_builtin.clear();
    default_paragraph_style = nullptr;
    for (xml_node s : styles_root.children("w:style")) index_style(s);
}

// Looks in the recent hits, then for the exact name, then, for built-in names only, for the name
// without regard to case. An unknown name gives an empty node. Though const, it updates the recent
// hits.
xml_node DocImpl::find_style(const QString& name) const {
    // Emptied slots have a null style and an empty name; the null test keeps them from matching a
    // search for an empty name.
    for (const auto& [recent, s] : recent_styles)
        if (s && recent == name) return N(s);
    pugi::xml_node_struct* found = style_by_name.value(name);
    if (!found) {
        const QString f = name.toCaseFolded();
        if (is_builtin_style_name(f)) found = style_by_folded_builtin.value(f);
    }
    // Slots are reused in rotation, and the entry is stored under the spelling asked for, so the
    // next such call skips the folding. Misses are not stored.
    if (found) recent_styles[next_recent_style++ % recent_styles.size()] = {name, found};
    return N(found);
}

// Only a built-in name written wholly in lower case is changed: if "heading 1" is built in, it
// shows as "Heading 1". Names with capitals of their own, and custom names, come back as stored.
QString DocImpl::display_name(xml_node style) const {
    QString name = attr(style.child("w:name"), "w:val");
    if (!name.isEmpty() && is_builtin_style_name(name.toCaseFolded()) && name == name.toLower())
        name[0] = name[0].toUpper();
    return name;
}

// The closing section's properties are the body's last element. With create false a missing one
// gives an empty node and the body stays untouched; with create true an A4 portrait section with
// 1-inch margins is appended.
xml_node DocImpl::body_sectpr(bool create) {
    xml_node last = last_element(body);
    if (named(last, "w:sectPr")) return last;
    if (!create) return {};
    xml_node s = body.append_child("w:sectPr");
    // Sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm. The children are
    // appended in the order the schema wants: size, margins, columns.
    xml_node sz = s.append_child("w:pgSz");
    set_attr(sz, "w:w", std::int64_t{11906});
    set_attr(sz, "w:h", std::int64_t{16838});
    xml_node m = s.append_child("w:pgMar");
    for (const char* a : {"w:top", "w:right", "w:bottom", "w:left"}) set_attr(m, a, std::int64_t{1440});
    set_attr(m, "w:header", std::int64_t{720});
    set_attr(m, "w:footer", std::int64_t{720});
    set_attr(m, "w:gutter", std::int64_t{0});
    set_attr(s.append_child("w:cols"), "w:space", std::int64_t{720});
    return s;
}

// New blocks go in front of the closing w:sectPr. It has to stay last: the schema demands it, and
// body_sectpr looks for it only there.
xml_node DocImpl::append_body_block(const char* name) {
    xml_node last = last_element(body);
    if (named(last, "w:sectPr")) return body.insert_child_before(name, last);
    return body.append_child(name);
}

}  // namespace detail

// ---------------------------------------------------------------- Section

std::optional<SectionStart> Section::start_type() const {
    // No w:type element gives nothing, while an element with a missing or unknown value reads as
    // NewPage, the format's default.
    xml_node t = N(node_).child("w:type");
    if (!t) return std::nullopt;
    const QString v = attr(t, "w:val");
    if (v == "continuous") return SectionStart::Continuous;
    if (v == "oddPage") return SectionStart::OddPage;
    if (v == "evenPage") return SectionStart::EvenPage;
    if (v == "nextColumn") return SectionStart::NewColumn;
    return SectionStart::NewPage;
}

void Section::set_start_type(SectionStart start) {
    const char* v = "nextPage";
    switch (start) {
        case SectionStart::Continuous: v = "continuous"; break;
        case SectionStart::NewPage: v = "nextPage"; break;
        case SectionStart::OddPage: v = "oddPage"; break;
        case SectionStart::EvenPage: v = "evenPage"; break;
        case SectionStart::NewColumn: v = "nextColumn"; break;
    }
    xml_node t = ensure_child(N(node_), "w:type", kSectPrOrder);
    // append_attribute adds without looking for an attribute of the same name, so the old value
    // has to go first or the element would carry w:val twice.
    t.remove_attribute("w:val");
    t.append_attribute("w:val") = v;
}

std::optional<Length> Section::page_width() const {
    auto v = attr_int(N(node_).child("w:pgSz"), "w:w");
    if (!v) return std::nullopt;
    return Length::twips(*v);
}

std::optional<Length> Section::page_height() const {
    auto v = attr_int(N(node_).child("w:pgSz"), "w:h");
    if (!v) return std::nullopt;
    return Length::twips(*v);
}

// Goes by the w:orient attribute alone; the width and height are not compared, so a wide page
// without the attribute reads as portrait.
bool Section::landscape() const {
    return QString::fromUtf8(N(node_).child("w:pgSz").attribute("w:orient").value()) == QStringLiteral("landscape");
}

void Section::set_page_size(Length width, Length height) {
    xml_node sz = ensure_child(N(node_), "w:pgSz", kSectPrOrder);
    set_attr(sz, "w:w", width.to_twips());
    set_attr(sz, "w:h", height.to_twips());
    // The paper code describes the former size and would contradict the new one. The orientation
    // is derived again below: 16838 by 11906 becomes landscape, and a square page gets no
    // attribute.
    sz.remove_attribute("w:code");
    sz.remove_attribute("w:orient");
    if (width.to_twips() > height.to_twips()) sz.append_attribute("w:orient") = "landscape";
}

// A missing element or attribute reads as 0, so the result does not tell an absent margin from a
// zero one.
PageMargins Section::margins() const {
    xml_node m = N(node_).child("w:pgMar");
    auto get = [&](const char* a) { return Length::twips(attr_int(m, a).value_or(0)); };
    return {get("w:top"), get("w:bottom"), get("w:left"), get("w:right"), get("w:header"), get("w:footer"), get("w:gutter")};
}

// Header, footer and gutter distances that are already there are kept; only missing ones are
// filled in.
void Section::set_margins(Length top, Length bottom, Length left, Length right) {
    xml_node m = ensure_child(N(node_), "w:pgMar", kSectPrOrder);
    set_attr(m, "w:top", top.to_twips());
    set_attr(m, "w:right", right.to_twips());
    set_attr(m, "w:bottom", bottom.to_twips());
    set_attr(m, "w:left", left.to_twips());
    // The schema requires all seven attributes.
    if (!m.attribute("w:header")) set_attr(m, "w:header", std::int64_t{720});
    if (!m.attribute("w:footer")) set_attr(m, "w:footer", std::int64_t{720});
    if (!m.attribute("w:gutter")) set_attr(m, "w:gutter", std::int64_t{0});
}

void Section::set_columns(int count, bool separator, Length space) {
    xml_node cols = ensure_child(N(node_), "w:cols", kSectPrOrder);
    while (xml_node c = cols.first_child()) cols.remove_child(c);  // unequal column definitions
    // Without this attribute the columns are equally wide, so w:num and w:space alone describe the
    // layout once the separate column definitions are gone.
    cols.remove_attribute("w:equalWidth");
    set_attr(cols, "w:num", std::int64_t{count});
    if (separator) {
        set_attr(cols, "w:sep", "1");
    } else {
        cols.remove_attribute("w:sep");
    }
    set_attr(cols, "w:space", space.to_twips());
}

// A section that states no number of columns has one.
int Section::column_count() const {
    return static_cast<int>(attr_int(N(node_).child("w:cols"), "w:num").value_or(1));
}

bool Section::column_separator() const {
    const QString v = attr(N(node_).child("w:cols"), "w:sep");
    return v == "1" || v == "true" || v == "on";
}

// ---------------------------------------------------------------- Style

QString Style::name() const { return doc_->display_name(N(node_)); }
QString Style::style_id() const { return attr(N(node_), "w:styleId"); }
// The file stores the base as an id, which is turned into a display name here. An id that no
// indexed style carries is returned as it stands, so a dangling reference remains visible.
QString Style::based_on() const {
    const QString id = attr(N(node_).child("w:basedOn"), "w:val");
    if (id.isEmpty()) return {};
    xml_node base = N(doc_->style_by_id.value(id));
    return base ? doc_->display_name(base) : id;
}

// The setters create the property element when it is missing, through these macros; the getters
// below walk with child() instead, so reading never adds empty elements to the style.
#define SPPR ensure_child(N(node_), "w:pPr", kStyleOrder)
#define SRPR ensure_child(N(node_), "w:rPr", kStyleOrder)

void Style::set_font(const QString& family) { set_fonts(SRPR, family); }
// The qualification is needed: inside the class the plain name finds this member, which hides the
// free function. The same goes for set_color.
void Style::set_size(double pt) { detail::set_size(SRPR, pt); }
void Style::set_color(Rgb color) { detail::set_color(SRPR, color); }
void Style::set_bold(bool on) { set_on_off(SRPR, "w:b", on, kRPrOrder); }
void Style::set_line_spacing(double multiple) { set_spacing_line(SPPR, multiple); }
void Style::set_space_before(Length v) { set_spacing_before(SPPR, v); }
void Style::set_space_after(Length v) { set_spacing_after(SPPR, v); }
void Style::set_alignment(Alignment a) { set_justification(SPPR, a); }

#undef SPPR
#undef SRPR

// Reports only what this style states itself, as the other getters here do; nothing is looked up
// in the style it is based on.
std::optional<QString> Style::font() const {
    xml_node f = N(node_).child("w:rPr").child("w:rFonts");
    if (!f.attribute("w:ascii")) return std::nullopt;
    return attr(f, "w:ascii");
}
std::optional<QString> Style::east_asia_font() const {
    xml_node f = N(node_).child("w:rPr").child("w:rFonts");
    if (!f.attribute("w:eastAsia")) return std::nullopt;
    return attr(f, "w:eastAsia");
}
std::optional<double> Style::size() const {
    auto v = attr_int(N(node_).child("w:rPr").child("w:sz"), "w:val");
    if (!v) return std::nullopt;
    // w:sz counts half-points, so a value of 21 means 10.5 pt.
    return static_cast<double>(*v) / 2.0;
}
std::optional<Rgb> Style::color() const {
    xml_node c = N(node_).child("w:rPr").child("w:color");
    if (!c) return std::nullopt;
    return parse_hex(attr(c, "w:val"));
}
std::optional<bool> Style::bold() const { return on_off(N(node_).child("w:rPr"), "w:b"); }
std::optional<double> Style::line_spacing() const { return spacing_line(N(node_).child("w:pPr")); }
std::optional<Length> Style::space_before() const { return spacing_twips(N(node_).child("w:pPr"), "w:before"); }
std::optional<Length> Style::space_after() const { return spacing_twips(N(node_).child("w:pPr"), "w:after"); }
std::optional<Alignment> Style::alignment() const { return justification(N(node_).child("w:pPr")); }

// Strips the style down to its name and, if given, a base. Its attributes stay, so text that
// refers to its id still finds it and the lookup tables remain valid.
void Style::reset(const QString& based_on) {
    xml_node self = N(node_);
    xml_node base;
    if (!based_on.isEmpty()) {
        // The base is looked up before anything is removed, so an unknown name throws while the
        // style is still whole.
        base = doc_->find_style(based_on);
        if (!base) throw DocxError(QStringLiteral("no paragraph style named \"%1\" to base \"%2\" on").arg(based_on, name()));
    }
    for (xml_node c = self.first_child(); c;) {
        // The next sibling is taken first, because removing the child destroys the node the loop
        // stands on.
        xml_node next = c.next_sibling();
        if (!named(c, "w:name")) self.remove_child(c);
        c = next;
    }
    // A style named as its own base gets no w:basedOn, since that would make a cycle.
    if (base && base != self) set_attr(ensure_child(self, "w:basedOn", kStyleOrder), "w:val", attr(base, "w:styleId"));
}

// Theme attributes take precedence over the plain font and colour beside them, so when this is
// true font() and color() may not tell what is shown.
bool Style::uses_theme_attributes() const {
    xml_node rPr = N(node_).child("w:rPr");
    xml_node f = rPr.child("w:rFonts");
    for (const char* a : {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"})
        if (f.attribute(a)) return true;
    return bool(rPr.child("w:color").attribute("w:themeColor"));
}

// ---------------------------------------------------------------- Document

Paragraph Document::add_paragraph(const QString& text, const QString& style_name) {
    Paragraph p(impl_.get(), impl_->append_body_block("w:p").internal_object());
    if (!style_name.isEmpty()) p.set_style(style_name);
    // Empty text leaves the paragraph without any run; add_page_break starts from such a paragraph
    // and adds its own.
    if (!text.isEmpty()) p.add_run(text);
    return p;
}

Table Document::add_table(int rows, int columns) {
    // Checked before the body is touched, and it also rules out a division by zero columns below.
    // Zero rows are allowed and give a table with a grid only.
    if (rows < 0 || columns < 1) throw DocxError(QStringLiteral("a table needs at least one column"));
    xml_node tbl = impl_->append_body_block("w:tbl");
    xml_node tblPr = tbl.append_child("w:tblPr");
    xml_node tblW = tblPr.append_child("w:tblW");
    set_attr(tblW, "w:w", std::int64_t{0});
    set_attr(tblW, "w:type", "auto");
    xml_node look = tblPr.append_child("w:tblLook");
    set_attr(look, "w:val", "04A0");
    // Whole-number division: 9026 twips over 4 columns gives 2256 each, and the 2 left over are
    // not handed out. The grid and the rows get the same widths.
    const std::int64_t each = text_width_twips(impl_.get()) / columns;
    xml_node grid = tbl.append_child("w:tblGrid");
    std::vector<std::int64_t> widths(static_cast<std::size_t>(columns), each);
    for (int c = 0; c < columns; ++c) set_attr(grid.append_child("w:gridCol"), "w:w", each);
    for (int r = 0; r < rows; ++r) add_table_row(tbl, widths);
    return Table(impl_.get(), tbl.internal_object());
}

Paragraph Document::add_page_break() {
    Paragraph p = add_paragraph();
    p.add_run().add_break(BreakType::Page);
    return p;
}

// Direct children of the body only; paragraphs inside table cells are not listed.
std::vector<Paragraph> Document::paragraphs() const {
    std::vector<Paragraph> out;
    for (xml_node p : impl_->body.children("w:p")) out.push_back(Paragraph(impl_.get(), p.internal_object()));
    return out;
}

std::vector<Table> Document::tables() const {
    std::vector<Table> out;
    for (xml_node t : impl_->body.children("w:tbl")) out.push_back(Table(impl_.get(), t.internal_object()));
    return out;
}

// Walks back over anything that is not a paragraph, so the result may stand before a table that
// ends the body; ends_with_table tells the two cases apart. Without any paragraph the result is
// empty.
Paragraph Document::last_paragraph() const {
    for (xml_node c = impl_->body.last_child(); c; c = c.previous_sibling())
        if (named(c, "w:p")) return Paragraph(impl_.get(), c.internal_object());
    return {};
}

// The nearest paragraph or table from the end decides; the closing section properties and other
// elements are passed over.
bool Document::ends_with_table() const {
    for (xml_node c = impl_->body.last_child(); c; c = c.previous_sibling()) {
        if (named(c, "w:tbl")) return true;
        if (named(c, "w:p")) return false;
    }
    return false;
}

int Document::body_block_count() const {
    int n = 0;
    for (xml_node c = impl_->body.first_child(); c; c = c.next_sibling())
        if (named(c, "w:p") || named(c, "w:tbl")) ++n;
    return n;
}

// Works from the end and stops at the first paragraph that has content, ends a section or, if
// asked, holds a page break. Returns how many were removed.
int Document::remove_trailing_blank_paragraphs(bool keep_page_break) {
    int removed = 0;
    for (;;) {
        Paragraph p = last_paragraph();
        if (!p || !p.is_blank() || p.ends_section()) break;
        if (keep_page_break && p.holds_page_break()) break;
        // A paragraph that could not be removed would be found again in the next round, so the
        // loop has to end here.
        if (!p.remove()) break;
        ++removed;
    }
    return removed;
}

std::vector<Section> Document::sections() const {
    std::vector<Section> out;
    for (xml_node p : impl_->body.children("w:p"))
        if (xml_node s = p.child("w:pPr").child("w:sectPr")) out.push_back(Section(impl_.get(), s.internal_object()));
    // Paragraphs carry the properties of the sections they end, and the body carries those of the
    // last one, so it comes last. It is created if missing, so the list is never empty and a call
    // may change the document.
    out.push_back(Section(impl_.get(), impl_->body_sectpr(true).internal_object()));
    return out;
}

Section Document::first_section() const {
    for (xml_node p : impl_->body.children("w:p"))
        if (xml_node s = p.child("w:pPr").child("w:sectPr")) return Section(impl_.get(), s.internal_object());
    return last_section();
}

Section Document::last_section() const { return Section(impl_.get(), impl_->body_sectpr(true).internal_object()); }

namespace {

// A w:br without a type is a line break and other types such as column breaks exist, so only the
// explicit "page" counts.
bool is_page_break(xml_node n) { return named(n, "w:br") && attr(n, "w:type") == "page"; }

// Elements that mark a place without showing anything.
bool is_marker(xml_node n) {
    for (const char* name : {"w:rPr", "w:lastRenderedPageBreak", "w:bookmarkStart", "w:bookmarkEnd", "w:proofErr",
                             "w:permStart", "w:permEnd", "w:commentRangeStart", "w:commentRangeEnd"})
        if (named(n, name)) return true;
    // A text element with nothing in it shows nothing either.
    return named(n, "w:t") && !*n.child_value();
}

// Removes the page breaks after the paragraph's last visible content.
void drop_final_page_breaks(xml_node p) {
    // Goes backwards through the runs and through each run's children. In a run holding "End", a
    // page break and a marker, the marker is passed, the break removed and the walk ends at the
    // text. Several breaks in a row all go; emptied runs stay.
    for (xml_node c = p.last_child(); c; c = c.previous_sibling()) {
        if (c.type() != pugi::node_element || named(c, "w:pPr") || is_marker(c)) continue;
        // Any other element, such as a hyperlink, counts as visible content, so breaks before it
        // are not final.
        if (!named(c, "w:r")) return;
        for (xml_node r = c.last_child(); r;) {
            xml_node before = r.previous_sibling();
            if (is_page_break(r))
                c.remove_child(r);
            else if (r.type() == pugi::node_element && !is_marker(r))
                return;
            r = before;
        }
    }
}

}  // namespace

// Ends the current section in the last paragraph itself where it can, so that no extra empty
// paragraph appears, and returns the section that follows.
Section Document::end_section_at_last_block(SectionStart start, bool drop_final_page_break) {
    // Created if missing, because the search for the last block starts from the element before it.
    xml_node body_sect = impl_->body_sectpr(true);
    xml_node last = body_sect.previous_sibling();
    while (last && last.type() != pugi::node_element) last = last.previous_sibling();
    // The last paragraph already ends a section, so the one after it is still empty and is
    // returned as it is, with its own start type.
    if (named(last, "w:p") && last.child("w:pPr").child("w:sectPr")) return last_section();
    // After a table, or in an empty body, there is no paragraph to carry the properties, so
    // add_section's own paragraph stays.
    if (!named(last, "w:p")) return add_section(start);
    if (drop_final_page_break) drop_final_page_breaks(last);
    // add_section closes the section with a paragraph of its own, right after `last`; its
    // properties move into `last`, where the schema places them, and it goes.
    Section next = add_section(start);
    xml_node added = last.next_sibling("w:p");
    // The placeholder is there to find the right position among the paragraph's properties; the
    // real element is copied in next to it, and then the placeholder goes.
    xml_node placeholder = ensure_child(ensure_first(last, "w:pPr"), "w:sectPr", kPPrOrder);
    placeholder.parent().insert_copy_after(added.child("w:pPr").child("w:sectPr"), placeholder);
    placeholder.parent().remove_child(placeholder);
    // Only now, since the properties copied above lived inside this paragraph. The returned
    // section is not affected: it points at the body's own element.
    impl_->body.remove_child(added);
    return next;
}

// The body's element goes on as the new last section, while a copy of it in a new paragraph closes
// the section so far. The new section thus starts with the same page size, margins and columns.
Section Document::add_section(SectionStart start) {
    xml_node body_sect = impl_->body_sectpr(true);
    xml_node p = impl_->append_body_block("w:p");
    // Copied before the references are removed and the start type is set, so the section being
    // closed keeps its own headers, footers and start type.
    p.append_child("w:pPr").append_copy(body_sect);
    // Header and footer references are inherited from the section before when absent.
    for (xml_node c = body_sect.first_child(); c;) {
        xml_node next = c.next_sibling();
        if (named(c, "w:headerReference") || named(c, "w:footerReference")) body_sect.remove_child(c);
        c = next;
    }
    Section s(impl_.get(), body_sect.internal_object());
    s.set_start_type(start);
    return s;
}

namespace {
// Turns an option into its element name, accepting only names listed in kCompatOrder.
// w:compatSetting is listed there but refused, because it carries a name and a value rather than
// being on or off.
std::string compat_element(const QString& option) {
    const std::string name = "w:" + to_utf8(option);
    for (const char* n : kCompatOrder)
        if (name == n && name != "w:compatSetting") return name;
    throw DocxError(QStringLiteral("\"%1\" is no compatibility option").arg(option));
}
}  // namespace

void Document::set_compatibility_option(const QString& option, bool on) {
    // The name is checked before the settings are reached, so an unknown option throws without
    // changing them.
    const std::string name = compat_element(option);
    xml_node compat = ensure_child_before_extensions(impl_->settings_root(), "w:compat", kSettingsOrder);
    set_on_off(compat, name.c_str(), on, kCompatOrder);
}

std::optional<bool> Document::compatibility_option(const QString& option) const {
    const std::string name = compat_element(option);
    // A package without a settings part has no options; reading creates none.
    if (!impl_->settings_loaded && impl_->source && impl_->settings_part.isEmpty()) return std::nullopt;
    return on_off(impl_->settings_root().child("w:compat"), name.c_str());
}

// An unknown name does not throw; it gives a Style without a node.
Style Document::find_style(const QString& name) const {
    return Style(impl_.get(), impl_->find_style(name).internal_object());
}

Style Document::default_paragraph_style() const { return Style(impl_.get(), impl_->default_paragraph_style); }

namespace {

// Goes through styles of every type, unlike the name table, which holds paragraph styles only.
// Built-in names clash regardless of case, as find_style would not keep them apart.
void ensure_style_name_free(const detail::DocImpl& impl, const QString& name) {
    for (xml_node s : impl.styles_root.children("w:style")) {
        const QString existing = attr(s.child("w:name"), "w:val");
        if (existing == name || (is_builtin_style_name(name.toCaseFolded()) && existing.toCaseFolded() == name.toCaseFolded()))
            throw DocxError(QStringLiteral("the document already has a style named \"%1\"").arg(name));
    }
}

// Spaces are removed and a number is added while the id is taken: "My Style" gives "MyStyle", then
// "MyStyle1", then "MyStyle2".
QString unused_style_id(const detail::DocImpl& impl, QString wanted) {
    wanted.remove(' ');
    QString id = wanted;
    for (int k = 1; impl.style_by_id.contains(id); ++k) id = QStringLiteral("%1%2").arg(wanted).arg(k);
    return id;
}

}  // namespace

Style Document::add_paragraph_style(const QString& raw_name, const QString& based_on) {
    // Filtered first, so that the tests for an empty or taken name see the text that will be
    // stored.
    const QString name = xml_safe_text(raw_name);
    if (name.isEmpty()) throw DocxError(QStringLiteral("a style needs a name"));
    ensure_style_name_free(*impl_, name);
    xml_node base;
    if (!based_on.isEmpty()) {
        base = impl_->find_style(based_on);
        if (!base) throw DocxError(QStringLiteral("no paragraph style named \"%1\" to base \"%2\" on").arg(based_on, name));
    }
    const QString id = unused_style_id(*impl_, name);

    // Before any latent-style or trailing element: styles come at the end of the part.
    xml_node s = impl_->styles_root.append_child("w:style");
    s.append_attribute("w:type") = "paragraph";
    s.append_attribute("w:customStyle") = "1";
    set_attr(s, "w:styleId", id);
    set_attr(s.append_child("w:name"), "w:val", name);
    if (base) set_attr(s.append_child("w:basedOn"), "w:val", attr(base, "w:styleId"));
    s.append_child("w:qFormat");
    // Comes last because index_style reads the id and name from the finished node; until then
    // find_style does not know the style.
    impl_->index_style(s);
    return Style(impl_.get(), s.internal_object());
}

// Copies a style, possibly from another document, under its own name. Ids are local to a document,
// so the copy gets a free one here and its references are translated.
Style Document::add_style_copy(const Style& source) {
    const xml_node from = N(source.node_);
    const QString name = attr(from.child("w:name"), "w:val");
    if (name.isEmpty()) throw DocxError(QStringLiteral("a style needs a name"));
    ensure_style_name_free(*impl_, name);
    xml_node s = impl_->styles_root.append_copy(from);
    // The copy is not indexed yet, so its own old id does not count as taken. If another style
    // here has "Heading1", the copy becomes "Heading11".
    set_attr(s, "w:styleId", unused_style_id(*impl_, attr(from, "w:styleId").isEmpty() ? name : attr(from, "w:styleId")));
    // A document has one default paragraph style, so the copy keeps the mark only if there is none
    // here yet.
    if (impl_->default_paragraph_style) s.remove_attribute("w:default");
    // The link names a partner style by its id in the source, which could mean nothing or another
    // style here.
    s.remove_child("w:link");
    // Styles are named across documents by their names, not their ids.
    for (const char* reference : {"w:basedOn", "w:next"}) {
        xml_node ref = s.child(reference);
        if (!ref) continue;
        const xml_node named_in_source = N(source.doc_->style_by_id.value(attr(ref, "w:val")));
        // The path is source id, source style, display name, then the style of that name here.
        // Without a match the reference is removed, so a base has to be copied before the styles
        // built on it. A w:next that names the style itself finds nothing either, as the copy is
        // indexed last; without it the next paragraph keeps the same style.
        const xml_node here = named_in_source ? impl_->find_style(source.doc_->display_name(named_in_source)) : xml_node();
        if (here)
            set_attr(ref, "w:val", attr(here, "w:styleId"));
        else
            s.remove_child(ref);
    }
    impl_->index_style(s);
    return Style(impl_.get(), s.internal_object());
}

// Compares with display names, in exact case and for styles of every type, so it can answer
// differently from find_style, which knows paragraph styles only and folds built-in names.
bool Document::has_style_named(const QString& name) const {
    for (xml_node s : impl_->styles_root.children("w:style"))
        if (impl_->display_name(s) == name) return true;
    return false;
}

std::vector<Style> Document::paragraph_styles() const {
    std::vector<Style> out;
    for (xml_node s : impl_->styles_root.children("w:style")) {
        const QString type = attr(s, "w:type");
        // A missing type means a paragraph style, as in index_style.
        if (type.isEmpty() || type == "paragraph") out.push_back(Style(impl_.get(), s.internal_object()));
    }
    return out;
}

}  // namespace sorvik::platform::docx

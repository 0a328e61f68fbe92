// Runs and paragraphs of the document model: their text, breaks, pictures and formats over the
// w:r and w:p elements. Tables are docx_tables.cpp's; sections, styles and the document
// docx_document.cpp's.
#include "platform/docx.h"

#include "platform/docx_internal.h"

#include <cmath>
#include <cstring>

namespace sorvik::platform::docx {

using namespace detail;
using pugi::xml_node;

// ---------------------------------------------------------------- Run

QString Run::text() const { return run_text(N(node_)); }

void Run::add_text(const QString& text) { append_run_text(N(node_), text); }

void Run::add_break(BreakType type) {
    // A line break keeps w:type off, since WordprocessingML reads a w:br without it as a break to
    // the next line.
    xml_node br = N(node_).append_child("w:br");
    if (type == BreakType::Page) br.append_attribute("w:type") = "page";
    if (type == BreakType::Column) br.append_attribute("w:type") = "column";
}

// Fields without a value are skipped, so what the run already says about them stays. Bold set to
// false is a value and is applied, unlike bold left unset.
void Run::apply(const RunFormat& f) {
    if (f.font) set_font(*f.font);
    if (f.bold) set_bold(*f.bold);
    if (f.italic) set_italic(*f.italic);
    if (f.color) set_color(*f.color);
    if (f.size_pt) set_size(*f.size_pt);
    if (f.underline) set_underline(*f.underline);
    if (f.shading) set_shading(*f.shading);
}

// For the setters: w:rPr is created when the run lacks it. The readers below go through child()
// instead, so asking a run for its format adds no element to the document.
#define RPR ensure_child(N(node_), "w:rPr", kRunOrder)

void Run::set_bold(bool on) { set_on_off(RPR, "w:b", on, kRPrOrder); }
void Run::set_italic(bool on) { set_on_off(RPR, "w:i", on, kRPrOrder); }
// Off is written as "none" rather than by removing w:u, so it overrides an underline coming from a
// style, and underline() then answers false instead of no value.
void Run::set_underline(bool on) {
    xml_node u = ensure_child(RPR, "w:u", kRPrOrder);
    set_attr(u, "w:val", on ? "single" : "none");
}
// The detail:: prefix is needed here and in set_color: inside a member, the class's own function
// of that name hides the one in the namespace.
void Run::set_size(double pt) { detail::set_size(RPR, pt); }
void Run::set_color(Rgb color) { detail::set_color(RPR, color); }
void Run::set_font(const QString& family) { set_fonts(RPR, family); }
void Run::set_shading(Rgb fill) { set_shading_element(RPR, "w:shd", kRPrOrder, fill.hex()); }

#undef RPR

std::optional<bool> Run::bold() const { return on_off(N(node_).child("w:rPr"), "w:b"); }
std::optional<bool> Run::italic() const { return on_off(N(node_).child("w:rPr"), "w:i"); }
// No value means the run itself has no w:u, so a style may still underline it. Every line kind
// other than "none", such as "double", reads as true.
std::optional<bool> Run::underline() const {
    xml_node u = N(node_).child("w:rPr").child("w:u");
    if (!u) return std::nullopt;
    const QString v = attr(u, "w:val");
    return !(v == "none");
}
std::optional<double> Run::size() const {
    auto v = attr_int(N(node_).child("w:rPr").child("w:sz"), "w:val");
    if (!v) return std::nullopt;
    // w:sz counts half-points: 21 is 10.5 pt.
    return static_cast<double>(*v) / 2.0;
}
std::optional<Rgb> Run::color() const {
    xml_node c = N(node_).child("w:rPr").child("w:color");
    if (!c) return std::nullopt;
    return parse_hex(attr(c, "w:val"));
}
std::optional<QString> Run::font() const {
    xml_node f = N(node_).child("w:rPr").child("w:rFonts");
    // Looks at w:ascii alone: a run whose w:rFonts names fonts just for other scripts, or through
    // theme attributes, gives no value. A missing w:rPr needs no check, as pugixml's null nodes
    // answer with null children and attributes.
    if (!f.attribute("w:ascii")) return std::nullopt;
    return attr(f, "w:ascii");
}
std::optional<Rgb> Run::shading() const {
    xml_node s = N(node_).child("w:rPr").child("w:shd");
    if (!s) return std::nullopt;
    return parse_hex(attr(s, "w:fill"));
}

// Both checks come before the document is touched, so a refused picture leaves no image part
// behind and takes no id.
void Run::add_picture(const QByteArray& bytes, Length width) {
    const auto info = sniff_image(bytes);
    if (!info) throw DocxError(QStringLiteral("the picture is no complete PNG, JPEG or GIF"));
    if (width.emu <= 0) throw DocxError(QStringLiteral("a picture needs a positive width"));
    const std::int64_t cx = width.emu;
    // The height follows from the image's own proportions: 300 by 200 pixels at a width of 914400
    // EMU gives 609600.
    const std::int64_t cy = static_cast<std::int64_t>(
        std::llround(static_cast<double>(cx) * info->height / static_cast<double>(info->width)));
    const QString rid = doc_->add_image_part(*info, bytes);
    const std::int64_t id = doc_->take_docpr_id();
    const QString name = QStringLiteral("Picture %1").arg(id);
    // Each single arg() fills the lowest marker left, at all its places, so the order of the calls
    // matters: cx, cy and id take %1 to %3, and the last call fills %4 to %8 in one pass. The a
    // and pic prefixes are declared in the markup itself; w, wp and r must be declared by an
    // ancestor in the document.
    const QString xml =
        QStringLiteral(
            "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
            "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
            "<wp:docPr id=\"%3\" name=\"%4\"/>"
            "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"%5\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
            "<a:graphic xmlns:a=\"%5\"><a:graphicData uri=\"%6\"><pic:pic xmlns:pic=\"%6\">"
            "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"image%3.%7\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip r:embed=\"%8\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>")
            .arg(cx)
            .arg(cy)
            .arg(id)
            .arg(name, QString::fromLatin1(kANs), QString::fromLatin1(kPicNs), info->extension, rid);
    const QByteArray utf8 = xml.toUtf8();
    if (!N(node_).append_buffer(utf8.constData(), static_cast<size_t>(utf8.size())))
        throw DocxError(QStringLiteral("internal: picture markup does not parse"));
}

// ---------------------------------------------------------------- Paragraph

QString Paragraph::text() const {
    QString out;
    collect_text(N(node_), out);
    return out;
}

QString Paragraph::style_name() const {
    const QString id = attr(N(node_).child("w:pPr").child("w:pStyle"), "w:val");
    xml_node s;
    // A paragraph without w:pStyle, or with an id that yields no style, falls back to the
    // document's default paragraph style, and to the name "Normal" when there is none either.
    if (!id.isEmpty()) s = N(doc_->style_by_id.value(id));
    if (!s) s = N(doc_->default_paragraph_style);
    return s ? doc_->display_name(s) : QStringLiteral("Normal");
}

bool Paragraph::holds_page_break() const { return contains_page_break(N(node_)); }
// A w:sectPr inside w:pPr marks the last paragraph of a section and holds that section's
// properties, which is why remove() refuses such a paragraph.
bool Paragraph::ends_section() const { return bool(N(node_).child("w:pPr").child("w:sectPr")); }
bool Paragraph::is_blank() const { return text().trimmed().isEmpty(); }

// Lists direct children: a run nested in a hyperlink or a tracked insertion is not among them. The
// handles point into the tree and must not be used after clear_content(), set_text() or remove()
// on this paragraph.
std::vector<Run> Paragraph::runs() const {
    std::vector<Run> out;
    for (xml_node r : N(node_).children("w:r")) out.push_back(Run(doc_, r.internal_object()));
    return out;
}

void Paragraph::set_style(const QString& style_name) {
    // Looked up before w:pPr is created, so an unknown name throws with the paragraph unchanged.
    xml_node s = doc_->find_style(style_name);
    if (!s) throw DocxError(QStringLiteral("no paragraph style named \"%1\"").arg(style_name));
    xml_node pPr = ensure_first(N(node_), "w:pPr");
    // The style's id as its bytes stand.
    set_attr(ensure_child(pPr, "w:pStyle", kPPrOrder), "w:val", s.attribute("w:styleId").value());
}

// The run is appended even for empty text, which gives callers a formatted run to put a break or
// picture in.
Run Paragraph::add_run(const QString& text, const RunFormat& format) {
    xml_node r = N(node_).append_child("w:r");
    Run run(doc_, r.internal_object());
    run.apply(format);
    if (!text.isEmpty()) run.add_text(text);
    return run;
}

// Keeps w:pPr, and with it the style, the paragraph's formats and any section end; everything else
// goes, including bookmarks and hyperlinks.
void Paragraph::clear_content() {
    xml_node p = N(node_);
    for (xml_node c = p.first_child(); c;) {
        // Taken before the removal, which destroys c and its link to the next sibling.
        xml_node next = c.next_sibling();
        if (!named(c, "w:pPr")) p.remove_child(c);
        c = next;
    }
}

// The new text stands in one run with no format of its own; the formats of the former runs are not
// carried over.
void Paragraph::set_text(const QString& text) {
    clear_content();
    add_run(text);
}

#define PPR ensure_first(N(node_), "w:pPr")

void Paragraph::set_alignment(Alignment a) { set_justification(PPR, a); }
void Paragraph::set_indent_left(Length v) {
    xml_node ind = ensure_child(PPR, "w:ind", kPPrOrder);
    // w:start is another spelling of w:left, and w:leftChars takes precedence over it in Word.
    // Left in place, either could contradict the new value. The right indent does the same with
    // w:end and w:rightChars.
    ind.remove_attribute("w:start");
    ind.remove_attribute("w:leftChars");
    set_attr(ind, "w:left", v.to_twips());
}
void Paragraph::set_indent_right(Length v) {
    xml_node ind = ensure_child(PPR, "w:ind", kPPrOrder);
    ind.remove_attribute("w:end");
    ind.remove_attribute("w:rightChars");
    set_attr(ind, "w:right", v.to_twips());
}
void Paragraph::set_space_before(Length v) { set_spacing_before(PPR, v); }
void Paragraph::set_space_after(Length v) { set_spacing_after(PPR, v); }
void Paragraph::set_line_spacing(double multiple) { set_spacing_line(PPR, multiple); }
void Paragraph::set_keep_with_next(bool on) { set_on_off(PPR, "w:keepNext", on, kPPrOrder); }
void Paragraph::set_keep_lines(bool on) { set_on_off(PPR, "w:keepLines", on, kPPrOrder); }
void Paragraph::set_widow_control(bool on) { set_on_off(PPR, "w:widowControl", on, kPPrOrder); }

// Keeps the stops in ascending order with one per position. With stops at 720 and 2160 twips,
// adding 1440 inserts it before 2160, while adding 720 again just changes that stop's alignment.
void Paragraph::add_tab_stop(Length position, const QString& alignment) {
    xml_node tabs = ensure_child(PPR, "w:tabs", kPPrOrder);
    const std::int64_t pos = position.to_twips();
    xml_node before;
    for (xml_node t : tabs.children("w:tab")) {
        const std::int64_t p = attr_int(t, "w:pos").value_or(0);
        if (p == pos) {
            set_attr(t, "w:val", xml_safe_text(alignment));
            return;
        }
        // Remembers the first later stop but goes on looking, since a file's list may be unsorted
        // and still hold an equal position further on.
        if (p > pos && !before) before = t;
    }
    xml_node t = before ? tabs.insert_child_before("w:tab", before) : tabs.append_child("w:tab");
    set_attr(t, "w:val", xml_safe_text(alignment));
    set_attr(t, "w:pos", pos);
}

namespace {
// Sides share one w:pBdr, created on first use; kPBdrOrder places each side in it, whatever order
// the setters are called in.
void set_pbdr(xml_node pPr, const char* side, const Border& b) {
    xml_node bdr = ensure_child(pPr, "w:pBdr", kPPrOrder);
    set_border_element(ensure_child(bdr, side, kPBdrOrder), b);
}
}  // namespace

void Paragraph::set_border_top(const Border& b) { set_pbdr(PPR, "w:top", b); }
void Paragraph::set_border_left(const Border& b) { set_pbdr(PPR, "w:left", b); }
void Paragraph::set_border_bottom(const Border& b) { set_pbdr(PPR, "w:bottom", b); }
void Paragraph::set_border_right(const Border& b) { set_pbdr(PPR, "w:right", b); }

#undef PPR

std::optional<Alignment> Paragraph::alignment() const { return justification(N(node_).child("w:pPr")); }
std::optional<bool> Paragraph::keep_with_next() const { return on_off(N(node_).child("w:pPr"), "w:keepNext"); }
std::optional<bool> Paragraph::keep_lines() const { return on_off(N(node_).child("w:pPr"), "w:keepLines"); }
std::optional<bool> Paragraph::widow_control() const { return on_off(N(node_).child("w:pPr"), "w:widowControl"); }
std::optional<Length> Paragraph::indent_left() const {
    xml_node ind = N(node_).child("w:pPr").child("w:ind");
    auto v = attr_int(ind, "w:left");
    // Files may use either spelling; w:left wins when both are present, matching what the setter
    // writes.
    if (!v) v = attr_int(ind, "w:start");
    if (!v) return std::nullopt;
    return Length::twips(*v);
}
std::optional<Length> Paragraph::indent_right() const {
    xml_node ind = N(node_).child("w:pPr").child("w:ind");
    auto v = attr_int(ind, "w:right");
    if (!v) v = attr_int(ind, "w:end");
    if (!v) return std::nullopt;
    return Length::twips(*v);
}
std::optional<Length> Paragraph::space_before() const { return spacing_twips(N(node_).child("w:pPr"), "w:before"); }
std::optional<Length> Paragraph::space_after() const { return spacing_twips(N(node_).child("w:pPr"), "w:after"); }
std::optional<double> Paragraph::line_spacing() const { return spacing_line(N(node_).child("w:pPr")); }

// Stops come in file order, with w:val as it stands, so a "clear" entry, which cancels a stop
// inherited from a style, is listed too.
std::vector<TabStop> Paragraph::tab_stops() const {
    std::vector<TabStop> out;
    for (xml_node t : N(node_).child("w:pPr").child("w:tabs").children("w:tab"))
        out.push_back({Length::twips(attr_int(t, "w:pos").value_or(0)), attr(t, "w:val")});
    return out;
}

// The side is the element's name without its prefix, such as "top" or "left"; an unknown one finds
// no element and gives no value.
std::optional<Border> Paragraph::border(const QString& side) const {
    const std::string name = "w:" + side.toStdString();
    xml_node b = N(node_).child("w:pPr").child("w:pBdr").child(name.c_str());
    if (!b) return std::nullopt;
    return read_border(b);
}

// True means the paragraph is gone and this handle is empty. False means it is still there: it has
// no parent, it ends a section, or its cell needs it, in which case it has been emptied.
bool Paragraph::remove() {
    xml_node p = N(node_);
    xml_node parent = p.parent();
    if (!parent || ends_section()) return false;
    if (named(parent, "w:tc")) {
        // A cell must end with a paragraph: never remove the last one.
        xml_node last = last_element(parent);
        if (last == p) {
            xml_node prev = p.previous_sibling();
            while (prev && prev.type() != pugi::node_element) prev = prev.previous_sibling();
            // In a cell holding w:tcPr and one paragraph, the element before is no paragraph, so
            // it is only emptied; the same goes for one following a nested table. With two
            // paragraphs in a row the last can go, as the one before then ends the cell.
            if (!named(prev, "w:p")) {
                clear_content();
                return false;
            }
        }
    }
    parent.remove_child(p);
    node_ = nullptr;
    return true;
}

// The new paragraph takes over none of this one's properties. It goes directly after this one, so
// to add several in reading order, call this on the paragraph returned last: two calls on the same
// paragraph put the second result first.
Paragraph Paragraph::insert_paragraph_after(const QString& style_name) {
    xml_node p = N(node_).parent().insert_child_after("w:p", N(node_));
    Paragraph out(doc_, p.internal_object());
    if (!style_name.isEmpty()) out.set_style(style_name);
    return out;
}

}  // namespace sorvik::platform::docx

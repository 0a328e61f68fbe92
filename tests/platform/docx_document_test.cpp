// The document model: a blank document, paragraphs, runs, tables, styles and the read-back
// that the export relies on, checked in our own XML and by python-docx.
#include "platform/docx.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace sorvik::platform::docx;
using DocxRun = sorvik::platform::docx::Run;
namespace du = sorvik::test::docx_util;

// The blank document is checked twice, through the model's own getters and then by python-docx on
// the bytes of to_bytes(), so a mistake that our writer and our reader share still shows.
TEST(DocxBlank, HasBuiltInStylesAndAnA4Section) {
    Document doc = Document::blank();
    // The display name and the id are separate keys: "Heading 1" carries a space that its id
    // "Heading1" does not. Only the first entry spells out std::pair, since the element type is
    // deduced from it and the braced ones convert to it.
    for (const auto& [name, id] : {std::pair{"Normal", "Normal"}, {"Heading 1", "Heading1"}, {"Heading 2", "Heading2"}}) {
        Style s = doc.find_style(QString::fromLatin1(name));
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s.style_id(), QString::fromLatin1(id));
        EXPECT_EQ(s.name(), QString::fromLatin1(name));
    }
    EXPECT_TRUE(doc.find_style("heading 1")) << "built-in names match without regard to case";
    EXPECT_FALSE(doc.find_style("Heading_ans"));
    Section s = doc.last_section();
    // A4 in twips (1440 to the inch): 210 mm / 25.4 * 1440 = 11905.5, rounded to 11906, and 297 mm
    // gives 16838.
    EXPECT_EQ(s.page_width()->to_twips(), 11906);
    EXPECT_EQ(s.page_height()->to_twips(), 16838);

    // python-docx keeps lengths in EMU, 635 to the twip, so a height of 16838 twips arrives as
    // 10692130 and is divided back before printing.
    const QString out = du::python_docx(doc.to_bytes(), R"(
names = [s.name for s in doc.styles]
print('Normal' in names, 'Heading 1' in names, 'Heading 2' in names)
sec = doc.sections[0]
print(sec.page_width.twips if hasattr(sec.page_width, 'twips') else int(sec.page_width / 635), int(sec.page_height / 635))
)");
    EXPECT_EQ(out, "True True True\n11906 16838\n");
}

TEST(DocxRuns, FormattingAndTextReadBackByPythonDocx) {
    Document doc = Document::blank();
    Paragraph p = doc.add_paragraph("plain ", "Heading 2");
    RunFormat f;
    f.bold = true;
    f.underline = true;
    // WordprocessingML stores font sizes in half points, so 10.5 is written as 21 and comes back
    // exact, which lets the checks below compare without a tolerance.
    f.size_pt = 10.5;
    f.color = Rgb{0x33, 0x55, 0x81};
    f.font = QStringLiteral("나눔고딕");
    // The tab and the line end sit inside one run: both readers must return them as the same
    // characters, and the run must not be split, or the count of three below fails.
    p.add_run("bold\tund\nline", f);
    RunFormat i;
    i.italic = true;
    i.shading = Rgb{0xD8, 0xD8, 0xD8};
    p.add_run(" it ", i);

    EXPECT_EQ(p.text(), "plain bold\tund\nline it ");
    EXPECT_EQ(p.style_name(), "Heading 2");
    const auto runs = p.runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].bold(), true);
    EXPECT_EQ(runs[1].size(), 10.5);
    EXPECT_EQ(runs[1].color(), (Rgb{0x33, 0x55, 0x81}));
    EXPECT_EQ(runs[2].shading(), (Rgb{0xD8, 0xD8, 0xD8}));
    // Unset is not the same as false: an empty optional leaves the weight to the paragraph style,
    // while false would switch it off. python-docx shows the same state as None.
    EXPECT_FALSE(runs[0].bold().has_value());

    // The eastAsia attribute is read from the raw rFonts element because python-docx's font.name
    // reports the ascii font only, and Word takes Hangul glyphs from the eastAsia one.
    const QString out = du::python_docx(doc.to_bytes(), R"(
p = doc.paragraphs[0]
print(p.style.name)
print(repr(p.text))
for r in p.runs:
    print(r.bold, r.italic, r.underline, r.font.size.pt if r.font.size else None,
          str(r.font.color.rgb) if r.font.color and r.font.color.type else None, r.font.name,
          r._r.rPr.rFonts.get('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}eastAsia') if r._r.rPr is not None and r._r.rPr.rFonts is not None else None)
)");
    // The columns are bold, italic, underline, size, colour, font and East Asian font. The colour
    // 335581 is Rgb{0x33, 0x55, 0x81} in hex.
    EXPECT_EQ(out, "Heading 2\n'plain bold\\tund\\nline it '\n"
                   "None None None None None None None\n"
                   "True None True 10.5 335581 나눔고딕 나눔고딕\n"
                   "None True None None None None None\n");
}

TEST(DocxRuns, CharactersThatXmlForbidsAreDropped) {
    const QString bad = QStringLiteral("a\u0001b\u000Bc\u000Cd\u001Fe") + QChar(0xD800) + "f" + QChar(0xDC00) +
                        QChar(0xFFFE) + "g\U0001F600h";
    EXPECT_EQ(xml_safe_text(bad), QStringLiteral("abcdef") + "g\U0001F600h");

    Document doc = Document::blank();
    doc.add_paragraph(bad);
    Table t = doc.add_table(1, 1);
    // Paragraphs and cells are two ways for text to enter the document, so both are tried. Dropped
    // characters leave no space behind: the cell reads "celltext".
    t.cell(0, 0).set_text(QStringLiteral("cell\u000B\u0001text"));
    const QString out = du::python_docx(doc.to_bytes(), R"(
print(doc.paragraphs[0].text == 'abcdefg\U0001F600h', doc.tables[0].cell(0, 0).text)
)");
    EXPECT_EQ(out, "True celltext\n");
}

// Word expects the children of a property element in the order the schema gives, so each setter
// has to find the place of its element among those already there instead of appending it.
TEST(DocxParagraphs, PropertiesAreWrittenInSchemaOrderWhateverTheCallOrder) {
    Document doc = Document::blank();
    Paragraph p = doc.add_paragraph("x");
    // Deliberately in reverse of the schema order.
    p.set_alignment(Alignment::Justify);
    // 5 pt is 100 twips, the value read back for the left indent below.
    p.set_indent_right(Length::pt(5));
    p.set_indent_left(Length::pt(5));
    // Proportional line spacing is written in 240ths of a line: 1.2 becomes 288, and 288 / 240 is
    // 1.2 again, so the exact comparison below holds.
    p.set_line_spacing(1.2);
    p.add_tab_stop(Length::inches(3.0));
    p.add_tab_stop(Length::inches(1.1));
    p.set_border_right(Border{});
    p.set_border_bottom(Border{});
    p.set_border_left(Border{});
    p.set_border_top(Border{});
    p.set_widow_control(true);
    p.set_keep_lines(true);
    p.set_keep_with_next(true);
    // The style is set last among the paragraph properties, yet its element, pStyle, has to be the
    // first child of pPr.
    p.set_style("Heading 1");
    DocxRun r = p.add_run();
    r.set_shading(Rgb{1, 2, 3});
    r.set_underline(true);
    r.set_size(9);
    r.set_color(Rgb{});
    r.set_italic(true);
    r.set_bold(true);
    r.set_font("Arial");
    r.add_text("y");

    Table t = doc.add_table(2, 2);
    Cell c = t.cell(1, 1);
    c.set_vertical_alignment(VerticalAlignment::Top);
    // The arguments are top, bottom, left, right, so the left margin read back at the end is 60
    // and not 100.
    c.set_margins(100, 100, 60, 60);
    c.set_shading("D9D9D9");
    c.set_border("insideV", Border{});
    c.set_border("right", Border{});
    c.set_border("bottom", Border{});
    c.set_border("left", Border{});
    c.set_border("top", Border{});
    c.set_width(Length::inches(1));
    t.set_border("insideH", Border{});
    t.set_border("top", Border{});

    doc.last_section().set_columns(2, true);
    doc.last_section().set_margins(Length::cm(1.5), Length::cm(1.6), Length::cm(1.9), Length::cm(1.9));
    doc.last_section().set_start_type(SectionStart::OddPage);
    // The added section gives the part a second sectPr, so the order is checked both for the one
    // held by a paragraph and for the one that closes the body.
    doc.add_section(SectionStart::NewPage);

    pugi::xml_document holder;
    // Nodes are only handles into the pugi document, so holder has to live as long as root is
    // used.
    pugi::xml_node root = du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"));
    int checked = 0;
    EXPECT_EQ(du::order_violations(root, &checked), QStringList());
    // An empty list of violations would also come from a walk that met no property elements, so
    // the number of elements looked at is checked too.
    EXPECT_GE(checked, 10) << "pPr, rPr, pBdr, tblPr, tcPr, tcBorders, tcMar, two sectPr";

    EXPECT_EQ(p.indent_left()->to_twips(), 100);
    EXPECT_EQ(*p.line_spacing(), 1.2);
    EXPECT_EQ(p.keep_lines(), true);
    EXPECT_EQ(p.widow_control(), true);
    const QString out = du::python_docx(doc.to_bytes(), R"(
f = doc.paragraphs[0].paragraph_format
print(f.keep_with_next, f.keep_together, f.widow_control)
)");
    EXPECT_EQ(out, "True True True\n") << "what Word calls keep with next, keep lines together and widow control";
    ASSERT_EQ(p.tab_stops().size(), 2u);
    // The stop at 1.1 inches (1.1 * 1440 = 1584 twips) was added after the one at 3.0 inches but
    // comes first.
    EXPECT_EQ(p.tab_stops()[0].position.to_twips(), 1584) << "tab stops stay sorted";
    EXPECT_EQ(c.margin("left"), 60);
}

TEST(DocxParagraphs, ReadBackOfTemplateLikeParagraphs) {
    // Word's own spelling: lower-case built-in names, ids that are not the names, hyperlinks,
    // page breaks and rendered page breaks.
    Document doc = Document::blank();
    Paragraph h = doc.add_paragraph("Title", "Heading 1");
    Paragraph br = doc.add_page_break();
    Paragraph plain = doc.add_paragraph("  ");
    // A line break is a w:br element just like a page break, so this paragraph must still count as
    // blank, report no page break and read as "  \n".
    plain.add_run().add_break(BreakType::Line);
    EXPECT_EQ(h.style_name(), "Heading 1");
    EXPECT_EQ(plain.style_name(), "Normal") << "no pStyle: the default paragraph style";
    EXPECT_TRUE(br.holds_page_break());
    EXPECT_FALSE(plain.holds_page_break());
    EXPECT_TRUE(plain.is_blank());
    EXPECT_EQ(plain.text(), "  \n");
    // The page break makes a paragraph of its own: heading, break and blank text are three.
    EXPECT_EQ(doc.paragraphs().size(), 3u);
    // An unknown style is refused at the call, so no paragraph ends up pointing at an id that the
    // styles part lacks.
    EXPECT_THROW(h.set_style("No such style"), DocxError);
}

TEST(DocxParagraphs, TrailingBlankRemovalNeverMergesSections) {
    Document doc = Document::blank();
    doc.add_paragraph("first section");
    doc.add_section(SectionStart::NewPage);  // appends the paragraph that closes section 1
    doc.add_paragraph("");
    doc.add_paragraph(" \t");
    ASSERT_EQ(doc.sections().size(), 2u);
    // The walk goes backwards: " \t" goes, then "", then it meets the paragraph that carries the
    // section's sectPr. Dropping that one would join section 1 to section 2, which is why the
    // count is 2 although the paragraph is blank too.
    EXPECT_EQ(doc.remove_trailing_blank_paragraphs(), 2);
    EXPECT_EQ(doc.sections().size(), 2u) << "the blank paragraph holding the section break stays";
    EXPECT_TRUE(doc.last_paragraph().ends_section());
    // remove() reports the refusal by its result and does not throw.
    EXPECT_FALSE(doc.last_paragraph().remove());

    Document other = Document::blank();
    other.add_paragraph("text");
    other.add_page_break();
    other.add_paragraph();
    // Only the empty paragraph after the break goes. The paragraph with the page break has no
    // visible text either, but it affects the layout and stays.
    EXPECT_EQ(other.remove_trailing_blank_paragraphs(true), 1) << "stops at the page break";
    EXPECT_TRUE(other.last_paragraph().holds_page_break());
}

TEST(DocxTables, WidthsBordersMarginsShadingReadBackByPythonDocx) {
    Document doc = Document::blank();
    Table t = doc.add_table(2, 3);
    // The widths are set before the row is added, so the new row has to take them from the grid: 1
    // inch is the 1440 twips checked below.
    t.set_column_width(0, Length::inches(1));
    t.set_column_width(2, Length::inches(5.7));
    t.cell(0, 0).set_text("번호");
    t.cell(0, 1).set_shading("D9D9D9");
    t.cell(1, 2).set_text("a\nb");
    t.cell(1, 2).set_vertical_alignment(VerticalAlignment::Top);
    // add_row() returns the index of the new row, here 2 after rows 0 and 1.
    EXPECT_EQ(t.add_row(), 2);
    EXPECT_EQ(t.row_count(), 3);
    EXPECT_EQ(t.cell(2, 0).width()->to_twips(), 1440) << "a new row follows the grid";
    // A row past the end gives a cell that tests false, while an unknown edge name is an error and
    // throws.
    EXPECT_FALSE(t.cell(3, 0));
    EXPECT_THROW(t.cell(0, 0).set_border("diagonal", Border{}), DocxError);
    // A second table right after the first, with no paragraph between them.
    doc.add_table(1, 1).cell(0, 0).set_text("second");
    // Word shows adjoining tables with nothing between them as one, so python-docx below has to
    // count two tables and find "second" in its own.
    EXPECT_TRUE(doc.ends_with_table());

    const QString out = du::python_docx(doc.to_bytes(), R"(
t = doc.tables[0]
print(len(doc.tables), len(t.rows), len(t.columns))
print(t.columns[0].width.inches, t.cell(0, 0).width.inches, t.cell(1, 2).width.inches)
print(t.cell(0, 0).text, repr(t.cell(1, 2).text), doc.tables[1].cell(0, 0).text)
print(t.cell(1, 2).vertical_alignment)
)");
    // 5.7 inches is exactly 8208 twips, so the width comes back as 5.7 with no rounding.
    EXPECT_EQ(out, "2 3 3\n1.0 1.0 5.7\n번호 'a\\nb' second\nTOP (0)\n");
}

TEST(DocxStyles, AddedStylesAndThemeAttributesStripped) {
    Document doc = Document::blank();
    Style s = doc.add_paragraph_style("Normal_modified", "Normal");
    s.set_font("나눔고딕");
    s.set_size(8);
    s.set_color(Rgb{0, 0, 0});
    s.set_line_spacing(1.2);
    s.set_space_before(Length::pt(0));
    s.set_alignment(Alignment::Justify);
    EXPECT_EQ(s.based_on(), "Normal");
    // The id is made from the name: an underscore stays, while spaces are taken out, as "Heading 1
    // copy" shows with "Heading1copy".
    EXPECT_EQ(s.style_id(), "Normal_modified");
    EXPECT_THROW(doc.add_paragraph_style("Normal_modified", "Normal"), DocxError);
    EXPECT_THROW(doc.add_paragraph_style("normal", "Normal"), DocxError) << "built-in names ignore case";
    // The base has to exist when the style is added.
    EXPECT_THROW(doc.add_paragraph_style("X", "No base"), DocxError);
    Style spaced = doc.add_paragraph_style("Heading 1 copy");
    EXPECT_EQ(spaced.style_id(), "Heading1copy");
    doc.add_paragraph("body", "Normal_modified");

    pugi::xml_document holder;
    // The setters above ran in no schema order, so styles.xml gets the same order check as the
    // main part.
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/styles.xml"))), QStringList());
    const QString out = du::python_docx(doc.to_bytes(), R"(
st = doc.styles['Normal_modified']
print(st.base_style.name, st.font.name, st.font.size.pt, st.paragraph_format.line_spacing, st.paragraph_format.alignment)
print(doc.paragraphs[0].style.name)
)");
    EXPECT_EQ(out, "Normal 나눔고딕 8.0 1.2 JUSTIFY (3)\nNormal_modified\n");
}

// Cells are found in any order of asking, also between two tables and after a cell was cleared
// (the walk to a row may go on from the row last asked for).
TEST(DocxTables, CellsAreFoundInAnyOrderOfAsking) {
    Document doc = Document::blank();
    Table a = doc.add_table(6, 2);
    Table b = doc.add_table(3, 2);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c) a.cell(r, c).set_text(QStringLiteral("a%1%2").arg(r).arg(c));
    // Only column 1 of the second table is filled, with texts unlike those of the first, so a row
    // remembered for the wrong table gives a wrong text.
    for (int r = 0; r < 3; ++r) b.cell(r, 1).set_text(QStringLiteral("b%1").arg(r));
    // The requests go forwards, backwards and across tables: a51, then back to a20, over to b2,
    // and back into the first table at a31. A remembered row may be used only for its own table
    // and only when it does not lie past the row wanted.
    const std::vector<std::tuple<Table*, int, int, QString>> asks = {
        {&a, 5, 1, "a51"}, {&a, 2, 0, "a20"}, {&b, 2, 1, "b2"}, {&a, 3, 1, "a31"}, {&a, 0, 0, "a00"},
        {&b, 0, 1, "b0"},  {&a, 4, 0, "a40"}, {&a, 4, 1, "a41"}, {&b, 1, 1, "b1"}, {&a, 1, 0, "a10"}};
    for (const auto& [table, row, column, text] : asks) EXPECT_EQ(table->cell(row, column).text(), text) << row << "," << column;
    // Clearing changes the tree under a remembered row, so rows after it and before it are read
    // again.
    a.cell(3, 0).clear();
    EXPECT_EQ(a.cell(3, 0).text(), "");
    EXPECT_EQ(a.cell(5, 0).text(), "a50");
    EXPECT_EQ(a.cell(2, 1).text(), "a21");
    // Row 6 is asked for before it exists and again after add_row(), so a miss must not be
    // remembered.
    EXPECT_FALSE(a.cell(6, 0));
    EXPECT_EQ(a.add_row(), 6);
    EXPECT_EQ(a.cell(6, 1).text(), "");
    EXPECT_EQ(a.cell(0, 1).text(), "a01");
}

namespace {

// The cell's properties as written, one cell a row in a one-column table.
std::string cell_properties(const Document& doc, int row) {
    pugi::xml_document holder;
    pugi::xml_node root = du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"));
    pugi::xml_node tr = root.child("w:body").child("w:tbl").child("w:tr");
    // Siblings are walked by name, which skips whatever else stands between the rows, such as
    // table properties.
    for (int i = 0; i < row; ++i) tr = tr.next_sibling("w:tr");
    // pugixml may hand over its output in several pieces, so write() appends.
    struct : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    // format_raw leaves out indentation and line ends, so the strings of two cells can be compared
    // byte for byte.
    tr.child("w:tc").child("w:tcPr").print(w, "", pugi::format_raw);
    return w.out;
}

}  // namespace

TEST(DocxTables, BoxBorderIsTheFourEdgesSetOneByOne) {
    // What the cell holds before, and the border: a fresh cell; elements that come after the
    // borders already there; an edge already set, which the others join; text to escape.
    const std::vector<std::tuple<const char*, std::function<void(Cell)>, Border>> cases = {
        {"fresh", [](Cell) {}, Border{"single", 8, 0, "auto"}},
        {"later elements first",
         [](Cell c) {
             // All three elements follow tcBorders in the schema, so the borders have to be put in
             // front of them.
             c.set_vertical_alignment(VerticalAlignment::Top);
             c.set_margins(1, 2, 3, 4);
             c.set_shading("D9D9D9");
         },
         Border{"double", 5, 2, "00FF00"}},
        {"an edge set before", [](Cell c) { c.set_border("insideV", Border{"dotted", 3, 1, "123456"}); }, Border{}},
        {"the same edges set before", [](Cell c) { for (const char* e : {"right", "top"}) c.set_border(e, Border{"dotted", 3, 1, "123456"}); },
         Border{"single", 12, 0, "auto"}},
        {"text to escape", [](Cell) {}, Border{"a&b<c", 4, 0, "\"x\" 'y'"}},
        {"empty texts", [](Cell) {}, Border{"", 0, 0, ""}},
    };
    for (const auto& [what, before, border] : cases) {
        SCOPED_TRACE(what);
        Document doc = Document::blank();
        Table t = doc.add_table(2, 1);
        // Both rows get the same start. Cell is passed by value but is a handle, so the changes
        // reach the document.
        for (int r = 0; r < 2; ++r) before(t.cell(r, 0));
        t.cell(0, 0).set_box_border(border);
        // Row 1 is the reference, built by the single-edge setter, and set_box_border() on row 0
        // must give the same markup, including attributes, escaping and the place among other
        // elements.
        for (const char* e : {"top", "left", "bottom", "right"}) t.cell(1, 0).set_border(e, border);
        EXPECT_EQ(cell_properties(doc, 0), cell_properties(doc, 1));
        // Read through the model, the texts come back unescaped: the style "a&b<c" is the same
        // string that went in.
        EXPECT_EQ(t.cell(0, 0).border("bottom")->style, border.style);
        EXPECT_EQ(t.cell(0, 0).border("left")->color, border.color);
    }
}

TEST(DocxTables, MarginsWrittenWholeAtTheirPlace) {
    // The schema order is top, left, bottom, right, but set_margins() takes top, bottom, left,
    // right: the call with 20, 40, 60, 80 puts 60 second and 40 third.
    const std::string margins = R"(<w:tcMar><w:top w:w="20" w:type="dxa"/><w:left w:w="60" w:type="dxa"/>)"
                                R"(<w:bottom w:w="40" w:type="dxa"/><w:right w:w="80" w:type="dxa"/></w:tcMar>)";
    // The width a single column has in a blank document. It equals the A4 width of 11906 twips
    // less two inches, 2880.
    const std::string width = R"(<w:tcW w:w="9026" w:type="dxa"/>)";
    const std::vector<std::tuple<const char*, std::function<void(Cell)>, std::string>> cases = {
        {"fresh", [](Cell) {}, "<w:tcPr>" + width + margins + "</w:tcPr>"},
        {"between elements before and after",
         [](Cell c) {
             c.set_vertical_alignment(VerticalAlignment::Center);
             c.set_shading("D9D9D9");
         },
         "<w:tcPr>" + width + R"(<w:shd w:val="clear" w:color="auto" w:fill="D9D9D9"/>)" + margins +
             R"(<w:vAlign w:val="center"/></w:tcPr>)"},
        {"margins set before", [](Cell c) { c.set_margins(7, 7, 7, 7); }, "<w:tcPr>" + width + margins + "</w:tcPr>"},
    };
    for (const auto& [what, before, want] : cases) {
        SCOPED_TRACE(what);
        Document doc = Document::blank();
        Table t = doc.add_table(1, 1);
        before(t.cell(0, 0));
        // In the last case this call has to replace the four sevens and not add a second tcMar.
        t.cell(0, 0).set_margins(20, 40, 60, 80);
        EXPECT_EQ(cell_properties(doc, 0), want);
        EXPECT_EQ(t.cell(0, 0).margin("bottom"), 40);
    }
}

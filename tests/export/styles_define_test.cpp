// The booklet's nine paragraph styles, from the layout values, in a blank document and in a
// Word-made cover template.
#include "export/document_styles.h"
#include "platform/docx_test_util.h"
#include "primitives_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;
using sorvik::test::primitives::booklet_document;

namespace {

// One row of expected values for a style. A null based_on means the base is not checked. An empty
// colour, bold or alignment is checked: the style must then have no value of its own, so that it
// inherits one.
struct Expected {
    const char* name;
    const char* based_on;
    const char* font;
    double size;
    std::optional<docx::Rgb> color;
    std::optional<bool> bold;
    // Line spacing as a multiple of single spacing, not a length in points.
    double line;
    std::optional<docx::Alignment> alignment;
};

// The document as python-docx leaves it after the script (which gets `doc` opened).
docx::Document edited_by_python(const docx::Document& doc, const QString& body) {
    // The directory and its file are removed when this function returns, so the edited document is
    // opened in the return statement, before that happens.
    QTemporaryDir dir;
    const QString path = du::write_file(dir, QStringLiteral("doc.docx"), doc.to_bytes());
    bool ok = false;
    QString error;
    // The path arrives as sys.argv[1], and the script saves over the same file, which is then read
    // back.
    sorvik::test::run_system_python(QStringLiteral("import sys, docx\ndoc = docx.Document(sys.argv[1])\n") + body +
                                        QStringLiteral("\ndoc.save(sys.argv[1])\n"),
                                    {path}, &ok, &error);
    // EXPECT and not ASSERT, since GoogleTest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(ok) << error.toStdString();
    return docx::Document::open(path);
}

QString template_path() { return QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"); }

// Returns void so that ASSERT_TRUE can be used. A style that is not found ends the whole table,
// and the rows after it are not checked.
void expect_styles(const docx::Document& doc, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        // Adds the style name to failure messages, which would otherwise all point to the same
        // lines.
        SCOPED_TRACE(e.name);
        docx::Style s = doc.find_style(QString::fromUtf8(e.name));
        ASSERT_TRUE(s);
        if (e.based_on) { EXPECT_EQ(s.based_on(), QString::fromUtf8(e.based_on)); }
        EXPECT_EQ(s.font(), QString::fromUtf8(e.font));
        EXPECT_EQ(s.east_asia_font(), QString::fromUtf8(e.font)) << "Latin and East Asian text share the font";
        EXPECT_EQ(s.size(), e.size);
        EXPECT_EQ(s.color(), e.color);
        EXPECT_EQ(s.bold(), e.bold);
        EXPECT_EQ(s.line_spacing(), e.line);
        // The spacing has to be set on the style itself as zero: the value is dereferenced, so an
        // inherited one is not enough.
        EXPECT_EQ(s.space_before()->to_twips(), 0);
        EXPECT_EQ(s.space_after()->to_twips(), 0);
        EXPECT_EQ(s.alignment(), e.alignment);
        // In WordprocessingML a theme font attribute takes precedence over the font named beside
        // it, so one left behind would override the chosen font.
        EXPECT_FALSE(s.uses_theme_attributes());
    }
}

}  // namespace

TEST(BookletStyles, DefaultsGiveTheNineStyles) {
    docx::Document doc = booklet_document();
    using A = docx::Alignment;
    // The default heading, number and text colours. Normal gets none of them: its row expects no
    // colour of its own, and the styles based on it set black themselves. Normal_right is one
    // point smaller than the text size, 8 - 1 = 7.
    const docx::Rgb heading{51, 85, 129}, num{75, 118, 176}, black{0, 0, 0};
    expect_styles(doc, {
                           {"Heading 1", nullptr, "나눔고딕", 12, heading, true, 1.2, A::Justify},
                           {"Heading_ans", "Heading 2", "나눔고딕", 12, heading, true, 1.2, A::Justify},
                           {"Heading_num", "Heading 2", "나눔고딕", 10, num, true, 1.2, std::nullopt},
                           {"Normal", nullptr, "나눔고딕", 8, std::nullopt, std::nullopt, 1.2, A::Justify},
                           {"Normal_modified", "Normal", "나눔고딕", 8, black, std::nullopt, 1.2, A::Justify},
                           {"Normal_modified_box", "Normal", "나눔고딕", 8, black, std::nullopt, 1.2, A::Justify},
                           {"Normal_left", "Normal", "나눔고딕", 8, black, std::nullopt, 1.2, A::Left},
                           {"Normal_right", "Normal", "나눔고딕", 7, black, std::nullopt, 1.2, A::Right},
                           {"Normal_exp", "Normal", "나눔고딕", 7, black, std::nullopt, 1.1, A::Left},
                       });
    // Declared outside the check because pugixml nodes are handles into the document that owns
    // them, so it has to outlive the node in use.
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/styles.xml"))), QStringList());
}

// The values differ from the defaults and mostly from each other, so a setting that reaches the
// wrong style shows up. Normal must keep its font, 8 points and 1.2 spacing whatever the layout
// says.
TEST(BookletStyles, LayoutValuesReachTheirStylesAndNormalStaysFixed) {
    StyleLayout layout;
    layout.selected_font_for_title = "NanumMyeongjo";
    layout.selected_font_for_num = "NanumBarunGothic";
    layout.selected_font_for_text = "NanumGothic";
    layout.selected_font_for_exp = "Arial";
    layout.size_heading = 14;
    layout.size_num = 11;
    layout.size_text = 10;
    // A half point is worth testing because Word stores font sizes in half-points, here 19.
    layout.size_exp = 9.5;
    layout.color_heading = "#FF0000";
    // Lower-case hex digits must be read like the upper-case ones in the other colours.
    layout.color_num = "#00ff00";
    layout.color_text = "#0000FF";
    // Three different bytes, 0x12, 0x34 and 0x56, so swapped colour channels would be noticed.
    layout.color_exp = "#123456";
    layout.line_text = 1.5;
    layout.line_exp = 1.0;
    docx::Document doc = booklet_document(layout);
    using A = docx::Alignment;
    // Headings stay at 1.2 although line_text is 1.5, since that setting governs the text styles.
    // Normal_right follows size_text at one point less, 10 - 1 = 9.
    expect_styles(doc, {
                           {"Heading 1", nullptr, "NanumMyeongjo", 14, docx::Rgb{255, 0, 0}, true, 1.2, A::Justify},
                           {"Heading_ans", "Heading 2", "NanumMyeongjo", 14, docx::Rgb{255, 0, 0}, true, 1.2, A::Justify},
                           {"Heading_num", "Heading 2", "NanumBarunGothic", 11, docx::Rgb{0, 255, 0}, true, 1.2, std::nullopt},
                           {"Normal", nullptr, "나눔고딕", 8, std::nullopt, std::nullopt, 1.2, A::Justify},
                           {"Normal_modified", "Normal", "NanumGothic", 10, docx::Rgb{0, 0, 255}, std::nullopt, 1.5, A::Justify},
                           {"Normal_right", "Normal", "NanumGothic", 9, docx::Rgb{0, 0, 255}, std::nullopt, 1.5, A::Right},
                           {"Normal_exp", "Normal", "Arial", 9.5, docx::Rgb{0x12, 0x34, 0x56}, std::nullopt, 1.0, A::Left},
                       });
    // Reads the saved bytes with python-docx, so the result does not rest on this library's own
    // getters. None in the output stands for a property the style does not set.
    const QString out = du::python_docx(doc.to_bytes(), R"(
for n in ['Normal', 'Normal_right', 'Heading_num', 'Normal_exp']:
    s = doc.styles[n]
    print(n, s.font.name, s.font.size.pt, s.font.bold, s.paragraph_format.line_spacing)
)");
    EXPECT_EQ(out, "Normal 나눔고딕 8.0 None 1.2\nNormal_right NanumGothic 9.0 None 1.5\n"
                   "Heading_num NanumBarunGothic 11.0 True 1.2\nNormal_exp Arial 9.5 None 1.0\n");
}

// A template brings its own definitions. Heading_num sets no alignment, so it takes the centring
// of the template's Heading 2, which define_styles() must leave as it is.
TEST(BookletStyles, CoverTemplateKeepsItsHeading2AlignmentAndLosesThemeFonts) {
    docx::Document doc = docx::Document::open(template_path());
    define_styles(doc, {});
    docx::Style num = doc.find_style("Heading_num");
    EXPECT_EQ(num.based_on(), "Heading 2");
    EXPECT_FALSE(num.alignment()) << "alignment comes from the template's centred Heading 2";
    EXPECT_EQ(doc.find_style("Heading 2").alignment(), docx::Alignment::Center);
    EXPECT_FALSE(doc.find_style("Heading 1").uses_theme_attributes());
    EXPECT_EQ(doc.find_style("Normal").color(), (docx::Rgb{0x1F, 0x38, 0x64})) << "Normal keeps its own colour";

    // The split strips the XML namespace from the attribute names. The sorted list then shows
    // exactly which font attributes remain, so a leftover theme attribute would appear by name.
    const QString out = du::python_docx(doc.to_bytes(), R"(
s = doc.styles['Heading_num']
print(s.base_style.name, s.base_style.paragraph_format.alignment, s.paragraph_format.alignment)
for n in ['Heading 1', 'Normal', 'Heading_num']:
    f = doc.styles[n]._element.rPr.rFonts
    print(n, sorted(k.split('}')[1] for k in f.attrib), f.get('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}eastAsia'))
)");
    // "CENTER (1)" is how python-docx prints the inherited alignment, and the None after it is the
    // style's own.
    EXPECT_EQ(out, "Heading 2 CENTER (1) None\n"
                   "Heading 1 ['ascii', 'eastAsia', 'hAnsi'] 나눔고딕\n"
                   "Normal ['ascii', 'eastAsia', 'hAnsi'] 나눔고딕\n"
                   "Heading_num ['ascii', 'eastAsia', 'hAnsi'] 나눔고딕\n");
}

TEST(BookletStyles, ACoverFromAnotherOfficeSuiteGetsTheBaseStylesItLacks) {
    // A one-line cover typed in LibreOffice Writer and saved as .docx: its styles are "Normal",
    // "Heading", "Body Text" and a few more, no "Heading 1" and no "Heading 2".
    docx::Document doc = docx::Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/office_cover.docx"));
    // Guards the sample file: if it already had these headings, the checks below would not show
    // that missing ones are created.
    ASSERT_FALSE(doc.find_style("Heading 1"));
    ASSERT_FALSE(doc.find_style("Heading 2"));
    define_styles(doc, {});
    EXPECT_EQ(doc.find_style("Heading 1").size(), 12.0);
    // The missing parent has to be created too, giving the chain Heading_num, Heading 2, Normal.
    EXPECT_EQ(doc.find_style("Heading_num").based_on(), "Heading 2");
    EXPECT_EQ(doc.find_style("Heading 2").based_on(), "Normal");
    // Uses the new styles on real paragraphs. They are added after the cover's text, which is why
    // paragraphs[0] in the script is still the cover line.
    doc.add_paragraph("1. 빈칸추론_Normal", STYLE_HEADING_1);
    doc.add_paragraph("1", STYLE_HEADING_NUM);
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/styles.xml"))), QStringList());
    const QString out = du::python_docx(doc.to_bytes(), R"(
for n in ['Heading 1', 'Heading 2']:
    s = doc.styles[n]
    print(n, s.base_style.name, s.paragraph_format.keep_with_next)
print(doc.styles['Heading_num'].font.size.pt, doc.paragraphs[0].text)
)");
    EXPECT_EQ(out, "Heading 1 Normal True\nHeading 2 Normal True\n10.0 Sorvik 영어 표지\n")
        << "headings keep with their next paragraph as a word processor's do; the cover's text stays";
}

TEST(BookletStyles, ABookletUsedAsCoverHasItsStylesReplacedNotAddedTwice) {
    // Size 14 and Arial differ from the defaults of 8 and 나눔고딕, so values surviving from the first
    // definition would be seen after the second.
    StyleLayout first;
    first.size_text = 14;
    first.selected_font_for_text = "Arial";
    docx::Document doc = booklet_document(first);
    doc.add_paragraph("old question", STYLE_NORMAL_MODIFIED);
    // A teacher's own touch on one of them: italic, indented, on another base.
    doc = edited_by_python(doc, R"(
from docx.shared import Pt
s = doc.styles['Normal_modified']
s.font.italic = True
s.paragraph_format.left_indent = Pt(20)
s.base_style = doc.styles['Heading 1']
)");

    // The second definition, now with default values, meets styles of the same names already in
    // the document.
    define_styles(doc, {});
    // Also shows that the base is back to Normal after the script had moved it to Heading 1.
    expect_styles(doc, {{"Normal_modified", "Normal", "나눔고딕", 8, docx::Rgb{0, 0, 0}, std::nullopt, 1.2,
                         docx::Alignment::Justify}});
    // The first line printed lists the style names that occur more than once. The last one checks
    // that the old paragraph is still tied to its style after the replacement.
    const QString out = du::python_docx(doc.to_bytes(), R"(
names = [s.name for s in doc.styles]
print(sorted(n for n in set(names) if names.count(n) > 1))
s = doc.styles['Normal_modified']
print(s.font.italic, s.paragraph_format.left_indent, doc.paragraphs[0].style.name)
)");
    EXPECT_EQ(out, "[]\nNone None Normal_modified\n") << "no name twice, nothing of the old definition left";
}

// Layout values that cannot be used raise std::invalid_argument and must leave no booklet style
// behind; a clash inside the document itself raises DocxError.
TEST(BookletStyles, RefusesWhatTheBookletCannotBeMadeFrom) {
    StyleLayout bad;
    // Colours are expected as # and six hex digits, so a colour name is refused.
    bad.color_text = "blue";
    docx::Document doc = docx::Document::blank();
    EXPECT_THROW(define_styles(doc, bad), std::invalid_argument);
    EXPECT_FALSE(doc.find_style("Heading_ans")) << "a bad colour leaves the document as it was";

    // Sizes and spacings that no booklet can be set in: as the layout holds them they would
    // reach the styles as huge, negative or zero values.
    struct Bad {
        // A pointer to member lets one table reach different fields of the layout, as long as they
        // are doubles.
        double StyleLayout::*field;
        double value;
    };
    // Several values lie just past an end of the range: 401 over 400 and 1.5 under 2 for sizes,
    // 0.4 under 0.5 and 5.01 over 5 for spacing. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "too small or too large" alone would let it pass.
    const std::vector<Bad> out_of_range = {
        {&StyleLayout::size_heading, 1e300}, {&StyleLayout::size_heading, 401}, {&StyleLayout::size_num, 0},
        {&StyleLayout::size_text, -8},       {&StyleLayout::size_text, 1.5},    {&StyleLayout::size_exp, std::nan("")},
        {&StyleLayout::line_text, -3.8e16},  {&StyleLayout::line_text, 0.4},    {&StyleLayout::line_exp, 5.01},
    };
    for (const Bad& b : out_of_range) {
        SCOPED_TRACE(b.value);
        StyleLayout layout;
        // Member access binds tighter than .*, so this reads as layout.*(b.field).
        layout.*b.field = b.value;
        // A new document per case, so a style left behind by one case cannot affect the next.
        docx::Document blank = docx::Document::blank();
        EXPECT_THROW(define_styles(blank, layout), std::invalid_argument);
        EXPECT_FALSE(blank.find_style("Heading_ans"));
    }
    StyleLayout edges;
    edges.size_heading = 400;
    edges.size_text = 2;
    edges.line_text = 0.5;
    edges.line_exp = 5;
    // Normal_right comes out at 2 - 1 = 1 point. The lower limit of 2 applies to size_text as
    // entered, not to the size derived from it.
    EXPECT_EQ(booklet_document(edges).find_style("Normal_right").size(), 1.0) << "the range's ends are allowed";

    // A name the booklet needs, taken by a character style: no paragraph style can have it.
    docx::Document taken = edited_by_python(docx::Document::blank(), R"(
from docx.enum.style import WD_STYLE_TYPE
doc.styles.add_style('Normal_exp', WD_STYLE_TYPE.CHARACTER)
)");
    // The layout is valid here and the document is at fault, hence the other exception type.
    // Word's style names are shared between style types, so the character style blocks the name.
    EXPECT_THROW(define_styles(taken, {}), docx::DocxError);
}

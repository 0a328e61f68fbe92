// The boxed passage: one paragraph per line forming one closed box, and the marker rule of
// generated question texts rendered into runs.
#include "export/formatting_primitives.h"
#include "platform/docx_test_util.h"
#include "primitives_support.h"

#include <gtest/gtest.h>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;
using sorvik::test::primitives::booklet_document;
using sorvik::test::primitives::describe;

namespace {

// Writes passages into a blank styled document and reads the paragraphs back to check the box
// around them. `box` adds a plain paragraph, then a placeholder that one of two writers turns into
// a paragraph per line, and returns what stands from the placeholder's place on. `sides` checks
// the look of the borders it finds and reduces them to letters, so a whole box compares as a list
// such as "tlr", "lbr". `add_passage_box` is tested apart for its keep-together switches. The
// remaining tests fix which brackets turn into which runs and which stay as text.
QString sides(const docx::Paragraph& p) {
    QString s;
    for (const char* side : {"top", "left", "bottom", "right"}) {
        auto b = p.border(QString::fromLatin1(side));
        if (!b) continue;
        EXPECT_EQ(b->style, "single");
        EXPECT_EQ(b->size, 10);
        EXPECT_EQ(b->space, 6);
        EXPECT_EQ(b->color, "000000");
        s += side[0];
    }
    return s;
}

// The slice is counted from the end of the document as it stood before the call, so tests can call
// this repeatedly on one document and still get just the paragraphs of their own box.
std::vector<docx::Paragraph> box(docx::Document& doc, const QStringList& lines, bool remove_brackets = false) {
    doc.add_paragraph("before", STYLE_NORMAL_MODIFIED);
    // Taken after "before" is added and before the placeholder exists, so the index points at the
    // placeholder's place. A placeholder left behind by the writer would make the slice one longer
    // than `lines`.
    const std::size_t start = doc.paragraphs().size();
    docx::Paragraph placeholder = create_bordered_paragraph(doc);
    EXPECT_EQ(placeholder.style_name(), "Normal_modified_box");
    if (remove_brackets)
        apply_remove_brackets_to_paragraph(placeholder, lines);
    else
        apply_bold_underline_to_paragraph(placeholder, lines);
    // The list is read again because the writer has replaced the placeholder; the handle from
    // above is not used any more.
    auto all = doc.paragraphs();
    return {all.begin() + static_cast<std::ptrdiff_t>(start), all.end()};
}

}  // namespace

TEST(BookletBox, LinesFormOneClosedBox) {
    // The top edge belongs to the first line and the bottom edge to the last, while every line has
    // left and right. A single line is first and last at once and gets all four; an empty line in
    // the middle still carries the sides, so the frame is not interrupted.
    struct Case {
        QStringList lines;
        QStringList sides;
    } cases[] = {
        {{"only"}, {"tlbr"}},
        {{"first", "second"}, {"tlr", "lbr"}},
        {{"first", "", "third"}, {"tlr", "lr", "lbr"}},
    };
    for (const Case& c : cases) {
        docx::Document doc = booklet_document();
        const auto ps = box(doc, c.lines);
        ASSERT_EQ(ps.size(), static_cast<std::size_t>(c.lines.size())) << "the placeholder is gone";
        QStringList got;
        for (const auto& p : ps) {
            got << sides(p);
            EXPECT_EQ(p.indent_left()->to_twips(), 100);
            EXPECT_EQ(p.indent_right()->to_twips(), 100);
            EXPECT_EQ(p.space_before()->to_twips(), 0);
            EXPECT_EQ(p.space_after()->to_twips(), 0);
            EXPECT_EQ(p.style_name(), "Normal_modified_box");
        }
        EXPECT_EQ(got, c.sides) << c.lines.join('/').toStdString();
        EXPECT_EQ(ps[1 % ps.size()].text(), c.lines[1 % c.lines.size()]);
    }
}

// A passage box keeps on the page by its length in the section being written: one that fits in
// a column (a page in one column, at the passage's size) stands whole - every line kept with
// the next, none split - and a longer one flows, each paragraph with widow control; either way
// its last line keeps with what follows (the stem), unless it is a part of a long reading. The
// same box can be whole on a page of one column and flow in one of two.
TEST(BookletBox, ABoxThatFitsAColumnIsKeptWholeALongerOneFlows) {
    // `passage(4, 18)` gives four lines of eighteen words joined by three line feeds, so its box
    // has four paragraphs.
    auto passage = [](int lines, int words) {
        QStringList out;
        for (int l = 0; l < lines; ++l) out << QStringList(words, QStringLiteral("passage")).join(' ');
        return out.join('\n');
    };
    struct Case {
        const char* what;
        int columns;
        double size;
        QString text;
        bool whole;
        bool follows = true;  // kept with what follows
    };
    // The rows with `passage(12, 18)` at 11 pt carry the same text; with one column it is kept
    // whole, with two it flows. The column count alone changes the result there.
    const Case cases[] = {
        {"a short box in one column", 1, 8, passage(4, 18), true},
        {"a page and a half in one column", 1, 8, passage(70, 18), false},
        {"a short box in two columns", 2, 8, passage(4, 18), true},
        {"half a page at 11 pt in one column", 1, 11, passage(12, 18), true},
        {"the same half page at 11 pt in two columns", 2, 11, passage(12, 18), false},
        {"one line", 2, 11, QStringLiteral("A single line."), true},
        {"a short part of a long reading", 2, 11, passage(3, 18), true, false},
        {"a long part of a long reading", 2, 11, passage(12, 18), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size has to be in the layout before the document is made, because `booklet_document`
        // defines the styles from it.
        sorvik::booklet::StyleLayout layout;
        layout.size_text = c.size;
        docx::Document doc = booklet_document(layout);
        // Margins and columns are set before the box is written, since the choice between whole
        // and flowing depends on the column of the section at that moment.
        doc.last_section().set_margins(docx::Length::cm(1.5), docx::Length::cm(1.6), docx::Length::cm(1.9), docx::Length::cm(1.9));
        doc.last_section().set_columns(c.columns, c.columns > 1);
        const std::vector<docx::Paragraph> ps = add_passage_box(doc, c.text, c.follows);
        ASSERT_EQ(ps.size(), static_cast<std::size_t>(c.text.count('\n') + 1));
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const bool last = i + 1 == ps.size();
            EXPECT_EQ(ps[i].keep_lines().value_or(false), c.whole) << i;
            // The last paragraph follows `follows`, the others follow `whole`. For the short box
            // of four lines, paragraphs 0 to 2 are kept because the box is whole and paragraph 3
            // because a stem comes next; a switch that is not set counts as off.
            EXPECT_EQ(ps[i].keep_with_next().value_or(false), last ? c.follows : c.whole) << i;
            EXPECT_EQ(ps[i].widow_control().value_or(false), !c.whole) << i;
        }
    }
}

TEST(BookletBox, GlossLinesAreRightAlignedInsideTheBox) {
    docx::Document doc = booklet_document();
    // The gloss line starts with "*" and takes a style of its own, yet it is still the last line
    // of the box and has to carry the bottom edge.
    const auto ps = box(doc, {"The passage.", "*abundant 풍부한"});
    EXPECT_EQ(ps[1].style_name(), "Normal_right");
    EXPECT_EQ(ps[1].text(), "*abundant 풍부한");
    EXPECT_EQ(sides(ps[1]), "lbr");
    EXPECT_EQ(doc.find_style("Normal_right").size(), 7) << "one point below the text size";
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"))), QStringList());
}

TEST(BookletBox, MarkersBecomeRuns) {
    // Square and angle brackets give bold and underline, braces give italics, and braces inside
    // square brackets give all three, while brackets inside braces stay as text. An empty pair
    // "<>" leaves no run. In "[[a]b]]" the double pair does not match, so the first "[" closes at
    // the first "]" and "[a" is marked. A "❮ ❯" pair turns bold when its number stands directly
    // before it; with a space between, it stays plain.
    struct Case {
        const char* line;
        QStringList runs;
    } cases[] = {
        {"a [[word]] b", {"a ", "word{BU}", " b"}},
        {"<angle> x", {"angle{BU}", " x"}},
        {"[x {y} z]", {"x {BU}", "y{BIU}", " z{BU}"}},
        {"[{}]", {"{}{BU}"}},
        {"{it [b] c}", {"it [b] c{I}"}},
        {"only {braces} here", {"only ", "braces{I}", " here"}},
        {"(2)❮ above / below ❯ then", {"(2)❮ above / below ❯{B}", " then"}},
        {"x <> y", {"x ", " y"}},
        {"[[a]b]]", {"[a{BU}", "b]]"}},
        {"open [ and < and { unclosed", {"open [ and < and { unclosed"}},
        {"closing ] > } first", {"closing ] > } first"}},
        {"❮ no number ❯ (3) ❮ spaced ❯", {"❮ no number ❯ (3) ❮ spaced ❯"}},
    };
    docx::Document doc = booklet_document();
    for (const Case& c : cases) {
        const auto ps = box(doc, {QString::fromUtf8(c.line)});
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(describe(ps[0]), c.runs) << c.line;
    }
}

TEST(BookletBox, BracketRemovingBoxWritesPlainText) {
    // One layer of brackets goes, so "[[word]]" keeps the inner pair, and braces are left alone. A
    // pair holding nothing but spaces loses its signs and keeps the spaces: three inside and one
    // on either side make the five before "x".
    struct Case {
        const char* line;
        QString text;
    } cases[] = {
        {"<a> and [b] {c}", "a and b {c}"},
        {"[[word]] stays bracketed once", "[word] stays bracketed once"},
        {"(A) <   > x", "(A)     x"},
        {"unclosed [ and <", "unclosed [ and <"},
    };
    docx::Document doc = booklet_document();
    for (const Case& c : cases) {
        const auto ps = box(doc, {QString::fromUtf8(c.line)}, true);
        ASSERT_EQ(ps.size(), 1u);
        EXPECT_EQ(ps[0].text(), c.text) << c.line;
        for (const auto& r : ps[0].runs()) EXPECT_FALSE(r.bold().value_or(false) || r.underline().value_or(false));
        EXPECT_EQ(sides(ps[0]), "tlbr");
    }
}

TEST(BookletBox, NestedFormattingWritesOneRunWithoutMatches) {
    docx::Document doc = booklet_document();
    docx::Paragraph p = doc.add_paragraph();
    process_nested_formatting(p, "", nested_brace_pattern(), true, true);
    EXPECT_EQ(p.runs().size(), 1u) << "even when the text is empty";
    docx::Paragraph q = doc.add_paragraph();
    // The two switches apply to the text between the brace matches: bold off and underline on give
    // "b{U}". The matches themselves come out with all three, although bold was passed as off.
    process_nested_formatting(q, "{a}b{c}", nested_brace_pattern(), false, true);
    EXPECT_EQ(describe(q), (QStringList{"a{BIU}", "b{U}", "c{BIU}"}));
}

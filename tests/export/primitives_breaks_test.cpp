// Page and section breaks at the end of the booklet.
#include "export/formatting_primitives.h"
#include "platform/docx_test_util.h"
#include "primitives_support.h"

#include <gtest/gtest.h>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;
using sorvik::test::primitives::booklet_document;

// Checks what adding a page break or a section break does to the end of a document. Both replace a
// blank last paragraph instead of standing after it, so the paragraph count shows what was
// dropped. A blank paragraph that closes a section is the exception: it carries that section's
// settings and has to stay, which the second break in a row checks. The result is read through the
// document itself and, for sections, through python-docx from the saved bytes.
TEST(BookletBreaks, PageBreakReplacesABlankLastParagraph) {
    docx::Document doc = booklet_document();
    doc.add_paragraph("text", STYLE_NORMAL_MODIFIED);
    doc.add_paragraph("   ", STYLE_NORMAL_MODIFIED);
    add_page_break(doc);
    auto ps = doc.paragraphs();
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_TRUE(ps[1].holds_page_break());

    add_page_break(doc);  // the last paragraph now holds only a break: white space as well
    EXPECT_EQ(doc.paragraphs().size(), 2u);

    docx::Document empty = booklet_document();
    add_page_break(empty);
    EXPECT_EQ(empty.paragraphs().size(), 1u);

    docx::Document table_last = booklet_document();
    table_last.add_paragraph("heading", STYLE_HEADING_ANS);
    table_last.add_table(1, 1);
    add_page_break(table_last);
    EXPECT_EQ(table_last.paragraphs().size(), 2u) << "a table is not a paragraph; the heading stays";
}

TEST(BookletBreaks, SectionBreakKeepsMarginsAndColumns) {
    docx::Document doc = booklet_document();
    docx::Section s = doc.last_section();
    s.set_margins(docx::Length::cm(1.5), docx::Length::cm(1.6), docx::Length::cm(1.9), docx::Length::cm(1.9));
    s.set_columns(2, true);
    doc.add_paragraph("two-column questions", STYLE_NORMAL_MODIFIED);
    doc.add_paragraph("", STYLE_NORMAL_MODIFIED);
    docx::Section next = add_section_break(doc);
    EXPECT_EQ(doc.sections().size(), 2u);
    EXPECT_EQ(next.start_type(), docx::SectionStart::NewPage);
    EXPECT_EQ(next.column_count(), 2);
    EXPECT_TRUE(next.column_separator());
    // One centimetre is about 566.93 twips, so 1.5 cm is 850.39 and is held as 850; 1.6 cm gives
    // 907 and 1.9 cm gives 1077.
    EXPECT_EQ(next.margins().top.to_twips(), 850);
    EXPECT_EQ(next.margins().bottom.to_twips(), 907);
    EXPECT_EQ(next.margins().left.to_twips(), 1077);
    ASSERT_EQ(doc.paragraphs().size(), 2u) << "the blank paragraph went, the closing paragraph came";
    EXPECT_TRUE(doc.paragraphs()[1].ends_section());

    // A second break straight away: the blank paragraph closing section 1 must stay.
    add_section_break(doc);
    EXPECT_EQ(doc.sections().size(), 3u);
    EXPECT_TRUE(doc.paragraphs()[1].ends_section());

    // The margin is rounded to one decimal because whole twips do not give back the exact length:
    // 850 twips are about 1.499 cm.
    const QString out = du::python_docx(doc.to_bytes(), R"(
print([(str(s.start_type), round(s.top_margin.cm, 1), s._sectPr.xpath('string(w:cols/@w:num)')) for s in doc.sections])
)");
    EXPECT_EQ(out, "[('NEW_PAGE (2)', 1.5, '2'), ('NEW_PAGE (2)', 1.5, '2'), ('NEW_PAGE (2)', 1.5, '2')]\n");
}

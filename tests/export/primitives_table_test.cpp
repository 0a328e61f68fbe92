// Word-list tables and the cell formatting of the answer and quick-answer tables.
#include "export/formatting_primitives.h"
#include "platform/docx_test_util.h"
#include "primitives_support.h"

#include "table_widths.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;
using sorvik::test::primitives::booklet_document;

namespace {

// Builds word-list tables and an answer table in a blank booklet document and reads the cells
// back. `boxed` is true when all four edges of a cell carry the same plain border of the given
// width. The word-list tests cover the header row, rows shorter or longer than the header and
// input without data; the last test puts an answer table together with the cell helpers. Column
// widths are compared with what `fitted_twips` works out from the whole list of widths, and the
// saved file is also read with python-docx.
bool boxed(const docx::Cell& c, int width) {
    for (const char* e : {"top", "bottom", "left", "right"}) {
        auto b = c.border(QString::fromLatin1(e));
        if (!b || b->size != width || b->style != "single" || b->color != "auto" || b->space != 0) return false;
    }
    return true;
}

}  // namespace

TEST(BookletWordList, SynonymTable) {
    docx::Document doc = booklet_document();
    // The second row gives two words for four columns. With the header the table has three rows,
    // and the cells at row 2, columns 2 and 3, exist but hold no text.
    const WordListRows rows = {{"abundant", "풍부한", "plentiful", "scarce"}, {"rare", "드문"}};
    docx::Table t = insert_data_into_table(doc, rows);
    ASSERT_EQ(t.row_count(), 3);
    ASSERT_EQ(t.column_count(), 4);
    // The four widths add up to 8 inches, so a column is not expected at its nominal width; the
    // whole list goes into the expected value.
    const std::vector<double> widths = {1, 1, 3, 3};  // inches, wider than the text together
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            docx::Cell cell = t.cell(r, c);
            EXPECT_EQ(cell.width()->to_twips(), sorvik::test::fitted_twips(t, widths, widths[c]));
            // Margins are read in twentieths of a point: 60 is 3 pt and 100 is 5 pt.
            EXPECT_EQ(cell.margin("top"), 60);
            EXPECT_EQ(cell.margin("bottom"), 60);
            EXPECT_EQ(cell.margin("left"), 100);
            EXPECT_EQ(cell.margin("right"), 100);
            EXPECT_EQ(boxed(cell, 5), !(r == 2 && c >= 2)) << "cells a row gives no text stay unbordered";
            for (const auto& p : cell.paragraphs()) EXPECT_EQ(p.style_name(), "Normal") << "default style";
        }
    // This asks that bold is not set at all, which is stricter than being off: a run with bold
    // explicitly false would fail here.
    for (const auto& run : t.cell(0, 0).paragraphs()[0].runs()) EXPECT_FALSE(run.bold().has_value()) << "header not bold";

    const QString out = du::python_docx(doc.to_bytes(), R"(
t = doc.tables[0]
for row in t.rows:
    print('|'.join(c.text for c in row.cells))
)");
    EXPECT_EQ(out, "영어|뜻|동의어|반의어\nabundant|풍부한|plentiful|scarce\nrare|드문||\n");
    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"))), QStringList());
}

TEST(BookletWordList, DefinitionTableAndOddShapes) {
    docx::Document doc = booklet_document();
    docx::Table t = insert_data_into_table_영영정의(doc, {{"abundant", "풍부한", "existing in large quantities"}});
    EXPECT_EQ(t.column_count(), 3);
    EXPECT_EQ(t.cell(0, 2).text(), "영영정의");
    EXPECT_EQ(t.cell(1, 2).width()->to_twips(), sorvik::test::fitted_twips(t, {1, 1, 6}, 6));

    // A row with one value is filled up to the three header columns, and a row with five values
    // widens the four-column table to five, so neither shape loses text.
    docx::Table narrow = insert_data_into_table_영영정의(doc, {{"a"}});
    EXPECT_EQ(narrow.column_count(), 3) << "never fewer columns than headers";
    docx::Table wide = insert_data_into_table(doc, {{"a", "b", "c", "d", "e"}});
    EXPECT_EQ(wide.column_count(), 5);
    EXPECT_EQ(wide.cell(1, 4).text(), "e");

    EXPECT_THROW(insert_data_into_table(doc, {}), std::invalid_argument) << "a table needs a data row";
    // The header and the rule line alone parse to no rows, so this is the empty list again,
    // reached by way of the parser.
    EXPECT_THROW(insert_data_into_table_영영정의(doc, parse_data("| h |\n|---|")), std::invalid_argument);
}

TEST(BookletCells, AnswerTableLook) {
    docx::Document doc = booklet_document();
    docx::Table t = doc.add_table(2, 3);
    set_table_column_widths(t, {1, 0.3, 5.7});
    const QStringList headers = {"번호", "정답", "해설"};
    for (int c = 0; c < 3; ++c) {
        docx::Cell h = t.cell(0, c);
        h.set_text(headers[c]);
        set_cell_font_hdr(h, "나눔고딕", 7);
        set_cell_box_border(h, 8);
        set_cell_margins(h, 1, 1, 1, 1);
        h.set_shading("D9D9D9");
        h.set_vertical_alignment(docx::VerticalAlignment::Top);
    }
    docx::Cell body = t.cell(1, 2);
    // The text goes in before the style is set, because writing into a cell leaves a single
    // paragraph with the new text, and that is the paragraph to be styled.
    add_formatted_text_to_cell(body, "해설 {italic}");
    set_cell_paragraph_style(body, STYLE_NORMAL_EXP);
    set_cell_margins(body, 5, 5, 5, 5);
    // The first edge gives just its name and takes the defaults for the rest, the second gives
    // every value. Word counts border widths in eighths of a point, so the default of 12 read
    // below is 1.5 pt.
    set_cell_border(body, {{"top"}, {"insideH", "dashed", 4, 2, "FF0000"}});

    docx::Cell h = t.cell(0, 1);
    for (const auto& r : h.paragraphs()[0].runs()) {
        EXPECT_EQ(r.font(), "나눔고딕");
        EXPECT_EQ(r.size(), 8) << "one point above the table text";
        EXPECT_EQ(r.bold(), true);
    }
    EXPECT_EQ(h.paragraphs()[0].alignment(), docx::Alignment::Center);
    EXPECT_EQ(h.paragraphs()[0].line_spacing(), 1.1);
    // `set_cell_margins` takes points and the reading is in twentieths: 1 pt gives 20 here, and
    // the 5 pt of the body cell give 100.
    EXPECT_EQ(h.margin("left"), 20);
    EXPECT_EQ(body.margin("top"), 100);
    EXPECT_EQ(body.border("top")->size, 12) << "set_cell_border's default width";
    EXPECT_EQ(body.border("insideH")->style, "dashed");
    EXPECT_FALSE(body.border("left")) << "edges not given are left alone";
    EXPECT_EQ(body.paragraphs()[0].style_name(), "Normal_exp");
    EXPECT_EQ(t.grid_column_width(1)->to_twips(), sorvik::test::fitted_twips(t, {1, 0.3, 5.7}, 0.3));

    docx::Cell tiny = t.cell(1, 0);
    // With two values the first is the top and the second the bottom: 0.07 pt is 1.4 twentieths
    // and is stored as 1, 2.56 pt is 51.2 and is stored as 51.
    set_cell_margins(tiny, 0.07, 2.56);
    EXPECT_EQ(tiny.margin("top"), 1) << "twentieths of a point, truncated";
    EXPECT_EQ(tiny.margin("bottom"), 51);

    pugi::xml_document holder;
    EXPECT_EQ(du::order_violations(du::xml(holder, du::part(doc.to_bytes(), "word/document.xml"))), QStringList());
    const QString out = du::python_docx(doc.to_bytes(), R"(
t = doc.tables[0]
print(t.cell(0, 1).paragraphs[0].runs[0].font.size.pt, t.cell(0, 1).paragraphs[0].alignment, t.cell(1, 2).paragraphs[0].style.name)
print(t.cell(0, 0)._tc.tcPr.xpath('string(w:shd/@w:fill)'), t.cell(0, 0).vertical_alignment)
)");
    EXPECT_EQ(out, "8.0 CENTER (1) Normal_exp\nD9D9D9 TOP (0)\n");
}

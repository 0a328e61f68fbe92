// Emphasis of question lines, brace italics, colours, the pipe-table parser and the cut of a
// text into its lines.
#include "export/document_styles.h"
#include "export/formatting_primitives.h"
#include "export/shaping_text.h"
#include "platform/docx_test_util.h"
#include "primitives_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <stdexcept>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;
using sorvik::test::primitives::booklet_document;
using sorvik::test::primitives::describe;

// Checks the functions that turn plain text into runs, colours, table rows and lines. The emphasis
// tests are tables of cases: each text is written into a new paragraph and `describe` gives its
// runs back as strings with letters for the switches on, so one comparison covers both the cut and
// the formatting. The colour, pipe-table and line-end tests call their functions directly, without
// a document, and concentrate on malformed or unusual input.
TEST(BookletEmphasis, KeyWords) {
    // Where two words match at one place the longer wins, whatever their order in the list: "다른 것"
    // is marked whole, while "다른" is still marked in "다른것". An empty word matches nothing. The
    // no-break space, the zero-width space and the byte order mark each come out as an ordinary
    // space.
    struct Case {
        QString text;
        QStringList words;
        QStringList runs;
    } cases[] = {
        {"않은 것은? 2개 중 않은 것 2개", {"않은", "2개"}, {"않은{BU}", " 것은? ", "2개{BU}", " 중 ", "않은{BU}", " 것 ", "2개{BU}"}},
        {QStringLiteral("옳지\u00A0않은\u200B것\uFEFF"), {"않은"}, {"옳지 ", "않은{BU}", " 것 "}},
        {"다른 것과 다른것", {"다른", "다른 것"}, {"다른 것{BU}", "과 ", "다른{BU}", "것"}},
        {"없는 것", {"", "모두"}, {"없는 것"}},
        {"없는 것", {}, {"없는 것"}},
        // Decomposed jamo in the text still match the composed word.
        {QString("않은").normalized(QString::NormalizationForm_D) + "!", {"않은"}, {"않은{BU}", "!"}},
    };
    docx::Document doc = booklet_document();
    for (const Case& c : cases) {
        docx::Paragraph p = doc.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
        add_formatted_text(p, c.text, c.words);
        EXPECT_EQ(describe(p), c.runs) << c.text.toStdString();
    }
}

TEST(BookletEmphasis, BracketedSpansOfQuestionLines) {
    // A double pair is looked for before a single one: "[a]" in front of "[[b]]" stays plain text,
    // while "[b]" after "[[a]]" is marked. Signs that do not close in order are written as they
    // stand, and "[[]]" leaves no run at all.
    struct Case {
        const char* text;
        QStringList runs;
    } cases[] = {
        {"밑줄 친 [[take off]]가 의미하는 바는?", {"밑줄 친 ", "take off{BU}", "가 의미하는 바는?"}},
        {"see [[a]] and [b] end", {"see ", "a{BU}", " and ", "b{BU}", " end"}},
        {"[a] before [[b]] after", {"[a] before ", "b{BU}", " after"}},
        {"[[a]] x [[b]]", {"a{BU}", " x ", "b{BU}"}},
        {"]] only [[x", {"]] only [[x"}},
        {"] single [ reversed", {"] single [ reversed"}},
        {"[[]]", {}},
    };
    docx::Document doc = booklet_document();
    for (const Case& c : cases) {
        docx::Paragraph p = doc.add_paragraph();
        테이블없는본문_괄호에볼드밑줄더하기(p, QString::fromUtf8(c.text));
        EXPECT_EQ(describe(p), c.runs) << c.text;
    }
}

TEST(BookletEmphasis, WordCounts) {
    docx::Document doc = booklet_document();
    docx::Paragraph p = doc.add_paragraph();
    테이블없는본문_영작단어수에볼드밑줄더하기(p, "123단어, 8단어로 (12단어)");
    // The count takes at most two digits, so "123단어" is cut into a plain "1" and a marked "23단어".
    // The brackets around "12단어" stay outside the emphasis.
    EXPECT_EQ(describe(p), (QStringList{"1", "23단어{BU}", ", ", "8단어{BU}", "로 (", "12단어{BU}", ")"}));
    docx::Paragraph q = doc.add_paragraph();
    테이블없는본문_영작단어수에볼드밑줄더하기(q, "단어 no count");
    EXPECT_EQ(describe(q), QStringList{"단어 no count"});
}

TEST(BookletEmphasis, BraceItalicsInParagraphsAndCells) {
    docx::Document doc = booklet_document();
    // A brace pair may reach over a line feed, an empty pair disappears without a run, and an
    // opening brace that is not closed stays in the text.
    docx::Paragraph p = add_paragraph_with_formatting(doc, "a {x\ny} b {} {unclosed");
    EXPECT_EQ(p.style_name(), "Normal_modified");
    EXPECT_EQ(describe(p), (QStringList{"a ", "x\ny{I}", " b ", " {unclosed"}));
    EXPECT_EQ(add_paragraph_with_formatting(doc, "x", STYLE_NORMAL_RIGHT).style_name(), "Normal_right");

    docx::Table t = doc.add_table(1, 1);
    docx::Cell cell = t.cell(0, 0);
    // The cell starts with two paragraphs so that the check below shows both being replaced, not
    // just the first.
    cell.set_text("old");
    cell.add_paragraph("old second");
    add_formatted_text_to_cell(cell, "line one\n{italic} two");
    ASSERT_EQ(cell.paragraphs().size(), 1u) << "line feeds stay inside one paragraph";
    EXPECT_EQ(describe(cell.paragraphs()[0]), (QStringList{"line one\n", "italic{I}", " two"}));
    const QString out = du::python_docx(doc.to_bytes(), "print(repr(doc.tables[0].cell(0, 0).text))\n");
    EXPECT_EQ(out, "'line one\\nitalic two'\n");
}

TEST(BookletColours, HexToRgb) {
    // All leading "#" signs are dropped and the rest is shared out among the three channels. Three
    // digits give one digit each, taken at its own value: "abc" is 10, 11, 12 and not the doubled
    // 170, 187, 204 of CSS. Wrong lengths, other letters and signed parts are refused.
    struct Case {
        const char* text;
        docx::Rgb rgb;
    } good[] = {{"#335581", {51, 85, 129}}, {"#4B76B0", {75, 118, 176}}, {"#000000", {0, 0, 0}},
                {"##ffffff", {255, 255, 255}}, {"abc", {10, 11, 12}}};
    for (const Case& c : good) EXPECT_EQ(hex_to_rgb(c.text), c.rgb) << c.text;
    for (const char* bad : {"", "#", "#12345", "#GGGGGG", "#FFFFFFFFFFFF", "#-1-1-1"})
        EXPECT_THROW(hex_to_rgb(bad), std::invalid_argument) << bad;
}

TEST(BookletWordList, PipeTableParser) {
    const QString text = "  \n| 영어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n"
                         "| abundant | 풍부한 | plentiful | scarce |\n"
                         "no pipes here\n\n"
                         "|a|b|\n";
    // The blank first line is trimmed away, then the header and the rule line are dropped. Each
    // line left gives a row, even one without pipes or without text, so rows 1 and 2 are empty
    // lists; the final line feed adds no fifth row.
    const WordListRows rows = parse_data(text);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (QStringList{"abundant", "풍부한", "plentiful", "scarce"}));
    EXPECT_EQ(rows[1], QStringList{});
    EXPECT_EQ(rows[2], QStringList{});
    EXPECT_EQ(rows[3], (QStringList{"a", "b"}));
    EXPECT_TRUE(parse_data("| h |\n|---|").empty()) << "two lines or fewer: no data row";
    EXPECT_TRUE(parse_data("").empty());
}

TEST(ShapingText, LinesCutAsTheLineEndPatternCutsThem) {
    // The pattern is the reference that the hand-written splitter has to agree with. It tries
    // "\r\n" first, so that pair is one line end, while "\n\r" is two and leaves an empty line
    // between. A text that ends in a line end gives an empty last line, and an empty text gives
    // one empty line.
    static const QRegularExpression line_ends(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& text : {QString(), QStringLiteral("one line"), QStringLiteral("a\n"), QStringLiteral("\n"),
                                QStringLiteral("a\nb\n\nc"), QStringLiteral("a\r\nb"), QStringLiteral("a\rb"),
                                QStringLiteral("a\n\rb"), QStringLiteral("a\r\r\nb\r"), QStringLiteral("\r\n\r\n"),
                                QStringLiteral("한 줄\n두 줄\r\n세 줄")})
        EXPECT_EQ(sorvik::shaping::split_line_ends(text), text.split(line_ends)) << text.toStdString();
}

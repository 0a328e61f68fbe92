// The chapter "빠른 정답 찾기": table shapes, the shortened answers and the sections that get
// no quick answers.
#include "booklet_support.h"
#include "export/quick_answers.h"

#include "table_widths.h"

#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;

namespace {

// The answer is the same for all items while the explanation carries the number, so a cell shows
// which of the two fields was printed and for which item.
std::vector<AnswerRecord> numbered(int n) {
    std::vector<AnswerRecord> out;
    for (int i = 1; i <= n; ++i) out.push_back({QString::number(i), "③", "해설" + QString::number(i)});
    return out;
}

// A cell of a quick-answer table whose columns are all `width_in` wide as given.
void expect_quick_cell(const docx::Table& table, int row, int column, docx::Alignment alignment, double width_in,
                       bool header) {
    const docx::Cell cell = table.cell(row, column);
    for (const char* edge : {"top", "bottom", "left", "right"}) {
        // Ends the helper when a border is missing, before the lines below read through it.
        ASSERT_TRUE(cell.border(edge).has_value()) << edge;
        EXPECT_EQ(cell.border(edge)->size, 8);
        EXPECT_EQ(cell.border(edge)->color, "auto");
        EXPECT_EQ(cell.margin(edge), 100);
    }
    EXPECT_EQ(cell.vertical_alignment(), docx::VerticalAlignment::Top);
    // The width list repeats width_in once for each column: ten columns of 0.7 or five of 1.4,
    // both 7 inches in all.
    EXPECT_EQ(cell.width()->to_twips(),
              sorvik::test::fitted_twips(table, std::vector<double>(table.column_count(), width_in), width_in));
    // A body cell must have no shading at all, not merely another colour.
    EXPECT_EQ(cell.shading(), header ? std::optional<QString>("D9D9D9") : std::nullopt);
    for (const auto& p : cell.paragraphs()) {
        EXPECT_EQ(p.style_name(), "Normal_exp");
        EXPECT_EQ(p.alignment(), alignment);
        // Bold is only required of header runs. A blank header cell may have no runs, and then
        // nothing is compared.
        if (header) {
            for (const auto& r : p.runs()) EXPECT_EQ(r.bold(), true);
        }
    }
}

// 23 items at ten a table give tables of 10, 10 and 3, with numbers in row 0 and answers in row 1.
// Item 23 has index 22, hence table 2, column 2. The last table still has ten columns, and its
// seven unused ones are blank but formatted.
TEST(QuickAnswers, TwentyThreeItemsGiveThreeTablesOfTen) {
    docx::Document doc = styled_document();
    빠른정답찾기(doc, "2. 빈칸추론_Normal", numbered(23));
    EXPECT_EQ(doc.paragraphs().back().text(), "2. 빈칸추론_Normal_정답");
    EXPECT_EQ(doc.paragraphs().back().style_name(), "Heading_ans");
    const auto tables = doc.tables();
    ASSERT_EQ(tables.size(), 3u);
    // Counting body blocks catches an empty paragraph between two tables, which the list of tables
    // would not show.
    EXPECT_EQ(doc.body_block_count(), 1 + 3) << "the heading and three tables with nothing between them";
    for (const auto& t : tables) {
        EXPECT_EQ(t.row_count(), 2);
        EXPECT_EQ(t.column_count(), 10);
        for (int c = 0; c < 10; ++c) {
            expect_quick_cell(t, 0, c, docx::Alignment::Center, 0.7, true);
            expect_quick_cell(t, 1, c, docx::Alignment::Center, 0.7, false);
        }
    }
    EXPECT_EQ(tables[1].cell(0, 0).text(), "11");
    EXPECT_EQ(tables[2].cell(0, 2).text(), "23");
    EXPECT_EQ(tables[2].cell(1, 2).text(), "③");
    EXPECT_EQ(tables[2].cell(0, 3).text(), "");
    EXPECT_EQ(tables[2].cell(1, 9).text(), "");
}

// These kinds take five columns of 1.4 inches, aligned left. Six items therefore need two tables,
// with item 6 first in the second. The definition quiz is written to the same document and becomes
// table 2.
TEST(QuickAnswers, ShapesOfCompositionAndDefinitionQuizzes) {
    docx::Document doc = styled_document();
    빠른정답찾기(doc, "1. 영작1_Normal", numbered(6));
    빠른정답찾기(doc, "2. 영영정의문제_Normal", {{"1", "1. ⓐ abundant", ""}});
    const auto tables = doc.tables();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].column_count(), 5);
    EXPECT_EQ(tables[0].cell(1, 4).text(), "해설5") << "영작 shows the explanation";
    EXPECT_EQ(tables[1].cell(1, 0).text(), "해설6");
    expect_quick_cell(tables[0], 1, 0, docx::Alignment::Left, 1.4, false);
    EXPECT_EQ(tables[2].column_count(), 5);
    EXPECT_EQ(tables[2].cell(1, 0).text(), "1. ⓐ abundant") << "not shortened";
    // Column 3 has no item, so this also covers a blank header cell.
    expect_quick_cell(tables[2], 0, 3, docx::Alignment::Left, 1.4, true);
}

TEST(QuickAnswers, ShortenedAnswers) {
    struct Case {
        QString answer;
        QStringList signs;
        QString expected;
    };
    const QStringList letters = {"ⓐ", "ⓑ"};
    const QStringList circled = {"①", "②", "③", "④", "⑤"};
    // Each line is cut right after its first sign, and a line without a sign is kept whole. First
    // means first in the text, not in the list: "(2) ③ Thus ① Also" ends at ③ although ① stands
    // earlier in the list.
    for (const Case& c : {Case{"1. ⓑ rapid (=quick)", letters, "1. ⓑ"},
                          Case{"1. ⓐ big\n2. ⓑ small (=little)\nno sign", letters, "1. ⓐ\n2. ⓑ\nno sign"},
                          Case{"(1) ② However", circled, "(1) ②"},
                          Case{"(2) ③ Thus ① Also", circled, "(2) ③"},
                          Case{"", circled, ""}}) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(modify_answer_part_line_by_line(c.answer, c.signs), c.expected);
    }
    // The two named variants bring their own signs: this one stops at a circled letter, the next
    // at a circled number.
    EXPECT_EQ(modify_answer_part_voca_grammar("3. ⓐ word"), "3. ⓐ");
    EXPECT_EQ(modify_answer_part_connectives("(1) ④ Instead"), "(1) ④");

    docx::Document doc = styled_document();
    // Here the title chooses the cut: 어휘2단계 stops at letters and 연결어 at numbers. 순서 is not
    // shortened, so "(A) ② x" keeps its tail.
    빠른정답찾기(doc, "1. 어휘2단계_Hard", {{"1", "1. ⓑ word (=source)\n2. ⓐ other (=x)", ""}});
    빠른정답찾기(doc, "2. 연결어", {{"1", "(1) ② However\n(2) ① Thus", ""}});
    빠른정답찾기(doc, "3. 순서_Normal", {{"1", "(A) ② x", ""}});
    EXPECT_EQ(doc.tables()[0].cell(1, 0).text(), "1. ⓑ\n2. ⓐ");
    EXPECT_EQ(doc.tables()[1].cell(1, 0).text(), "(1) ②\n(2) ①");
    EXPECT_EQ(doc.tables()[2].cell(1, 0).text(), "(A) ② x");
}

// The first four sections must leave no trace, not even a heading. 빈칸암기 gets its heading and a
// line pointing to the answer chapter, and only the mock test gets a table.
TEST(QuickAnswers, SectionsWithoutTablesAndSkippedOnes) {
    SectionsDict dict;
    dict.add("1. 동반의어_Normal", {"1", " ", " "});
    dict.add("2. 영영정의", {"1", " ", " "});
    dict.add("3. 요약문_Normal", {"1", " ", " "});
    dict.add("4. 커스텀", {"1", " ", " "});
    dict.add("5. 빈칸암기_Normal", {"1", "a [b]", ""});
    dict.add("6. 실전모의고사 1회", {"1. 12", "②", ""});
    ConverterHarness h;
    docx::Document doc = styled_document();
    빠른정답찾기용(h.make(), doc, dict, dict.last_section_title());

    QStringList written;
    // Paragraphs without text are left out of the comparison, so breaks and spacing do not matter
    // here.
    for (const auto& p : doc.paragraphs())
        if (!p.text().isEmpty()) written << p.style_name() + "|" + p.text();
    EXPECT_EQ(written, (QStringList{"Heading_ans|5. 빈칸암기_Normal_정답", "Normal_modified|'정답 및 해설' 참조",
                                    "Heading_ans|6. 실전모의고사 1회_정답"}));
    ASSERT_EQ(doc.tables().size(), 1u);
    // A single record still gets the full ten columns, and the mock test's number "1. 12" is
    // printed as it is.
    EXPECT_EQ(doc.tables()[0].column_count(), 10);
    EXPECT_EQ(doc.tables()[0].cell(0, 0).text(), "1. 12");
}

}  // namespace

// The booklet's tables as LibreOffice breaks them over pages: word tables of many lengths one
// after another, as a 동반의어 or 영영정의 sheet prints them, never leave one or two rows alone on
// a page; the quick answers of many sections, one after another, never leave a row of item
// numbers at a page's foot without its answers, nor a short section's tables on two pages, nor
// an answer's lines on two pages; the keys of quizzes print each answer once; and the key's
// narrow columns hold their headers and two circled answers on one line at 9 pt. The pages are
// kept as PNG files in build/screens to be looked at.
#include "booklet_support.h"
#include "export/answer_tables.h"
#include "export/formatting_primitives.h"
#include "export/quick_answers.h"
#include "export/set_pages_entry.h"
#include "pdf_pages.h"
#include "support/libreoffice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace sorvik::test::booklet_support;
using sorvik::test::Line;
using sorvik::test::Page;

namespace {

class BookletTables : public ::testing::Test {
protected:
    void SetUp() override { SORVIK_NEED_LIBREOFFICE(); }

    // Saves, renders and keeps the pages as build/screens/<name>-<n>.png; returns the pages.
    std::vector<Page> render(docx::Document& doc, const QString& name) {
        return sorvik::test::render_booklet(doc, h.output_path(), h.path("pdf"), name);
    }

    ConverterHarness h;
};

// Sixteen word tables of forty rows, each on a page of its own below 0 to 15 lines of text, so
// that the page break falls anywhere from before the table's end to well inside it: every table
// that runs over has at least three of its rows on its last page.
TEST_F(BookletTables, WordTablesEndWithAtLeastThreeRowsOnTheirLastPage) {
    docx::Document doc = a4_booklet_document();
    const int tables = 16;
    for (int t = 0; t < tables; ++t) {
        if (t > 0) add_section_break(doc);
        for (int f = 0; f < t; ++f)
            doc.add_paragraph(QStringLiteral("A line of the passage before table %1.").arg(t + 1), STYLE_NORMAL_MODIFIED);
        doc.add_paragraph(QStringLiteral("%1").arg(t + 1), STYLE_HEADING_NUM).set_keep_with_next(true);
        WordListRows rows;
        for (int r = 0; r < 40; ++r) {
            const QString id = QStringLiteral("w%1x%2").arg(t).arg(r);
            if (t % 2)
                rows.push_back({id, QStringLiteral("격려하다 %1").arg(r), "promote, support", "discourage, hinder"});
            else
                rows.push_back({id, QStringLiteral("신선한 %1").arg(r), "new and not yet old, changed or used"});
        }
        if (t % 2)
            insert_data_into_table(doc, rows);
        else
            insert_data_into_table_영영정의(doc, rows);
    }
    const std::vector<Page> pages = render(doc, "word_tables_over_pages");
    ASSERT_GE(pages.size(), 3u);

    static const QRegularExpression id(QStringLiteral("^w(\\d+)x(\\d+)"));
    std::map<int, std::map<std::size_t, int>> rows_per_page;  // table -> page -> rows
    QStringList stranded;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Line* lowest = nullptr;
        for (const Line& l : pages[p].lines) {
            const QRegularExpressionMatch m = id.match(l.text);
            if (m.hasMatch()) ++rows_per_page[m.captured(1).toInt()][p];
            if (!lowest || l.y > lowest->y) lowest = &l;
        }
        if (lowest && lowest->text.startsWith(QStringLiteral("영어")) && p + 1 < pages.size())
            stranded << QStringLiteral("page %1 ends with a header row").arg(p + 1);
    }
    int spilling = 0;
    QStringList layout;  // per table, its rows on each page
    for (const auto& [table, per_page] : rows_per_page) {
        QStringList counts;
        for (const auto& [page, n] : per_page) counts << QString::number(n);
        layout << counts.join('+');
        if (per_page.size() < 2) continue;
        ++spilling;
        const int last = per_page.rbegin()->second;
        if (last < 3) stranded << QStringLiteral("table %1 leaves %2 row(s) on page %3").arg(table + 1).arg(last).arg(per_page.rbegin()->first + 1);
    }
    EXPECT_GE(spilling, tables / 2) << "tables run over page breaks: " << layout.join(", ").toStdString();
    EXPECT_EQ(stranded, QStringList()) << layout.join(", ").toStdString();
}

// The quick answers of twenty-five sections of 1 to 34 answers, one after another: a row of item
// numbers never ends a page (its answers under it on the next), and the few tables of a section
// stand on one page.
TEST_F(BookletTables, QuickAnswerTablesKeepTheirRowsAndTheirSectionTogether) {
    docx::Document doc = a4_booklet_document();
    const int sections = 25;
    for (int s = 0; s < sections; ++s) {
        std::vector<AnswerRecord> records;
        const int n = 1 + (s * 13) % 34;
        for (int i = 1; i <= n; ++i) records.push_back({QStringLiteral("s%1n%2").arg(s).arg(i), i % 3 ? "②" : "①④", "해설"});
        빠른정답찾기(doc, QStringLiteral("%1. 실전모의고사 %1회").arg(s + 1), records);
    }
    const std::vector<Page> pages = render(doc, "quick_answers_over_pages");
    ASSERT_GE(pages.size(), 3u);

    static const QRegularExpression number(QStringLiteral("^s(\\d+)n\\d+"));
    std::map<int, std::set<std::size_t>> pages_of_section;
    QStringList stranded;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Line* lowest = nullptr;
        for (const Line& l : pages[p].lines) {
            const QRegularExpressionMatch m = number.match(l.text);
            if (m.hasMatch()) pages_of_section[m.captured(1).toInt()].insert(p);
            if (!lowest || l.y > lowest->y) lowest = &l;
        }
        if (lowest && number.match(lowest->text).hasMatch() && p + 1 < pages.size())
            stranded << QStringLiteral("page %1 ends with item numbers: %2").arg(p + 1).arg(lowest->text);
    }
    for (const auto& [section, on] : pages_of_section)
        if (on.size() > 1) stranded << QStringLiteral("section %1 on pages %2 and %3").arg(section + 1).arg(*on.begin() + 1).arg(*on.rbegin() + 1);
    EXPECT_EQ(stranded, QStringList());
}

// The quick answers of composition sections, whose answers run over several lines (an 영작 row
// shows the explanation), each on a page of its own below more and more lines of text, so that
// its page ends fall anywhere within the rows: every item's lines stand on one page, as the key's
// rows do, though the sections' tables run over several pages.
TEST_F(BookletTables, QuickAnswerRowsOfSeveralLinesStandOnOnePage) {
    docx::Document doc = a4_booklet_document();
    const int sections = 8;
    for (int s = 0; s < sections; ++s) {
        if (s > 0) add_page_break(doc);
        for (int f = 0; f < 4 * s; ++f)
            doc.add_paragraph(QStringLiteral("A line above section %1.").arg(s + 1), STYLE_NORMAL_MODIFIED);
        std::vector<AnswerRecord> records;
        for (int i = 1; i <= 40; ++i) {
            QStringList lines;
            for (int l = 1; l <= 4 + (i + s) % 5; ++l) lines << QStringLiteral("(%1) q%2i%3 T").arg(l).arg(s).arg(i);
            records.push_back({QString::number(i), QStringLiteral(" "), lines.join('\n')});
        }
        빠른정답찾기(doc, QStringLiteral("%1. 영작1_Hard").arg(s + 1), records);
    }
    const std::vector<Page> pages = render(doc, "quick_answer_rows_over_pages");

    static const QRegularExpression token(QStringLiteral("q(\\d+)i(\\d+) "));
    std::map<std::pair<int, int>, std::set<std::size_t>> pages_of_item;
    std::map<int, std::set<std::size_t>> pages_of_section;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const Line& l : pages[p].lines)
            for (auto it = token.globalMatch(l.text + ' '); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                pages_of_item[{m.captured(1).toInt(), m.captured(2).toInt()}].insert(p);
                pages_of_section[m.captured(1).toInt()].insert(p);
            }
    ASSERT_EQ(pages_of_item.size(), static_cast<std::size_t>(sections * 40));
    QStringList split;
    for (const auto& [item, on] : pages_of_item)
        if (on.size() > 1)
            split << QStringLiteral("section %1 item %2 on pages %3 and %4")
                         .arg(item.first + 1)
                         .arg(item.second)
                         .arg(*on.begin() + 1)
                         .arg(*on.rbegin() + 1);
    EXPECT_EQ(split, QStringList());
    int running_over = 0;
    for (const auto& [section, on] : pages_of_section) running_over += on.size() > 1 ? 1 : 0;
    EXPECT_EQ(running_over, sections) << "every section's rows meet a page end";
}

// The keys of 어휘종합 and 내용종합 quizzes whose explanation cells hold what the quiz parser
// stores: the answers ("(1) ②" a line, or all on one), the label "Explanations:", the
// explanations. On the key's pages every answer stands once, in the answer column, and no
// English label is printed.
TEST_F(BookletTables, QuizKeysPrintEachAnswerOnceAndNoEnglishLabel) {
    const QStringList circled = {"①", "②", "③", "④"};
    Rows vocabulary, content;
    int answers = 0;
    for (int n = 1; n <= 6; ++n) {
        QStringList lines, why;
        for (int q = 1; q <= 4; ++q) {
            lines << QStringLiteral("(%1) %2").arg(q).arg(circled[(n + q) % 4]);
            why << QStringLiteral("(%1) 지문 %2의 %1번 문항 해설이다.").arg(q).arg(n);
            ++answers;
        }
        const QString stored = (n % 2 ? lines.join('\n') + "\n" : lines.join(' ')) + "\nExplanations:\n" + why.join('\n');
        const QString id = QString::number(n);
        vocabulary.push_back(row(id, "Trees cool streets.\n(1) 밑줄 친 \"cool\"의 의미는?\n① warm ② chill ③ dry ④ hold",
                                 lines.join('\n'), stored, "Trees cool streets."));
        content.push_back(row(id, "(1) 윗글의 내용과 일치하는 것은?\n① Trees warm.\n② Trees cool.", lines.join('\n'), stored));
    }
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {"어휘종합_Normal", vocabulary}, {"내용종합_Normal", content}});
    h.box = "1\n2\n3\n4\n5\n6";
    ASSERT_TRUE(h.run({{"어휘종합_Normal", true}, {"내용종합_Normal", true}}, {"어휘종합", "내용종합"}))
        << h.all_messages().join("\n").toStdString();
    const std::vector<Page> pages = sorvik::test::render_pages(h.output_path(), h.path("pdf"), "quiz_keys");

    static const QRegularExpression answer(QStringLiteral("\\(\\d\\) [①-④]"));
    int printed = 0;
    QStringList labels;
    bool key = false;
    for (const Page& p : pages)
        for (const Line& l : p.lines) {
            if (l.text == "정답 및 해설") key = true;
            if (l.text == "빠른 정답 찾기") key = false;
            if (!key) continue;
            printed += static_cast<int>(l.text.count(answer));
            if (l.text.contains("Explanation")) labels << l.text;
        }
    EXPECT_EQ(printed, 2 * answers) << "each answer once in each of the two keys";
    EXPECT_EQ(labels, QStringList());
}

// The key of a mock test and of a past-exam set at 9 pt: "번호" and "정답" stay whole, and
// every two-answer item's answers ("②⑤", "①④") stand on one line of the answer column.
TEST_F(BookletTables, KeyColumnsHoldTheirHeadersAndTwoAnswersAtNinePoints) {
    h.settings.layout.size_exp = 9;
    ExcelToWordConverter& conv = h.make();
    docx::Document doc = a4_booklet_document();
    std::vector<AnswerRecord> records;
    for (int i = 1; i <= 12; ++i) {
        const QString answer = i % 3 == 0 ? "②⑤" : i % 3 == 1 ? "①④" : "③";
        records.push_back({QStringLiteral("%1. %2").arg(i).arg(17 + i), answer, QStringLiteral("[해설] 해설 %1").arg(i)});
    }
    const ColumnConfigurations layouts = get_column_configurations();
    handle_mock_test_section_해설지(conv, doc, "1. 실전모의고사 1회", records, layouts);
    add_page_break(doc);
    for (AnswerRecord& r : records) r.title = r.title.section('.', 0, 0);
    handle_past_test_section_해설지(conv, doc, "2. 기출문제세트1", records, layouts);
    const std::vector<Page> pages = render(doc, "key_columns_at_9pt");

    QStringList words;
    for (const Page& p : pages)
        for (const Line& l : p.lines) words << l.text.split(' ');
    EXPECT_EQ(words.count("번호"), 2) << words.join(' ').toStdString();
    EXPECT_EQ(words.count("정답"), 2);
    EXPECT_EQ(words.count("②⑤"), 8) << "four items in each key";
    EXPECT_EQ(words.count("①④"), 8);
    for (const char* broken : {"번", "호", "정", "답", "②", "⑤", "①", "④"}) EXPECT_EQ(words.count(broken), 0) << broken;
}

}  // namespace

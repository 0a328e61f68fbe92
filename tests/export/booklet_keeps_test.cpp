// What keeps the booklet's tables readable across page breaks, read back from the written
// document: a header row keeps with the row after it; a table's last rows keep with the rows
// before them, so it ends with at least three rows on its last page or stands whole; every row
// of the key and of the quick answers stands whole on one page; a section's quick-answer tables
// keep together as one block while a page holds them, and otherwise at least the last table
// keeps with the one before it. Choice lines are set flush left in the justified
// question text.
#include "booklet_support.h"
#include "export/formatting_primitives.h"
#include "export/quick_answers.h"

#include <gtest/gtest.h>
#include <functional>

using namespace sorvik::test::booklet_support;

namespace {

// Per row: whether every paragraph of every cell keeps with the next ('K'), none does ('-'),
// or only some ('?').
QString row_keeps(const docx::Table& table) {
    QString out;
    for (int r = 0; r < table.row_count(); ++r) {
        int kept = 0, all = 0;
        for (int c = 0; c < table.column_count(); ++c)
            for (const docx::Paragraph& p : table.cell(r, c).paragraphs()) {
                ++all;
                kept += p.keep_with_next().value_or(false) ? 1 : 0;
            }
        out += kept == 0 ? QLatin1Char('-') : kept == all ? QLatin1Char('K') : QLatin1Char('?');
    }
    return out;
}

// The keeps a table of `rows` rows with a header row must have: the header, and every row from
// the third last on but the last.
QString header_and_last_three(int rows) {
    QString out;
    for (int r = 0; r < rows; ++r) out += (r == 0 || (r >= rows - 3 && r < rows - 1)) ? QLatin1Char('K') : QLatin1Char('-');
    return out;
}

WordListRows word_rows(int n) {
    WordListRows rows;
    const QStringList words = {"encourage", "fresh", "abandon", "brief", "capture", "decline", "eager", "fragile"};
    for (int i = 0; i < n; ++i) {
        const QString w = words[i % words.size()] + (i >= words.size() ? QString::number(i) : QString());
        rows.push_back({w, QStringLiteral("뜻 %1").arg(i), "syn" + QString::number(i), "ant" + QString::number(i)});
    }
    return rows;
}

TEST(BookletKeeps, WordTablesKeepTheirHeaderAndLastRowsWithTheirNeighbours) {
    for (int n : {1, 2, 3, 4, 12, 40}) {
        SCOPED_TRACE(n);
        docx::Document doc = styled_document();
        const docx::Table synonyms = insert_data_into_table(doc, word_rows(n));
        EXPECT_EQ(row_keeps(synonyms), header_and_last_three(n + 1));
        WordListRows definitions;
        for (const QStringList& r : word_rows(n)) definitions.push_back({r[0], r[1], "a definition of " + r[0]});
        const docx::Table english = insert_data_into_table_영영정의(doc, definitions);
        EXPECT_EQ(row_keeps(english), header_and_last_three(n + 1));
    }
}

TEST(BookletKeeps, AnswerTablesKeepTheirRowsWholeTheirHeaderAndLastRowsWithTheirNeighbours) {
    for (int n : {1, 2, 5, 30}) {
        SCOPED_TRACE(n);
        ConverterHarness h;
        ExcelToWordConverter& conv = h.make();
        std::vector<AnswerRecord> records;
        for (int i = 1; i <= n; ++i)
            records.push_back({QString::number(i), i % 2 ? "②" : "①④", QStringLiteral("해설 %1\n둘째 줄").arg(i)});
        struct Writer {
            const char* what;
            std::function<void(docx::Document&)> write;
        };
        const Writer writers[] = {
            {"a type section", [&](docx::Document& d) {
                 handle_regular_section_해설지(conv, d, "2. 빈칸추론_Normal", records, get_column_configurations());
             }},
            {"a word-answer grid", [&](docx::Document& d) {
                 handle_regular_section_해설지(conv, d, "3. 어휘1단계_Normal", records, get_column_configurations());
             }},
        };
        for (const Writer& w : writers) {
            SCOPED_TRACE(w.what);
            docx::Document doc = styled_document();
            w.write(doc);
            ASSERT_EQ(doc.tables().size(), 1u);
            const docx::Table table = doc.tables().front();
            EXPECT_EQ(row_keeps(table), header_and_last_three(table.row_count()));
            for (int r = 0; r < table.row_count(); ++r) EXPECT_EQ(table.row_cant_split(r), true) << "row " << r;
        }
    }
}

TEST(BookletKeeps, ASectionsQuickAnswerTablesKeepTogetherWhileAPageHoldsThem) {
    struct Case {
        const char* what;
        int items;
        QString answer;
        bool whole;  // the block fits a page
    };
    const Case cases[] = {
        {"two answers", 2, "②", true},
        {"twenty-two answers, the last table of two", 22, "②", true},
        {"a hundred answers", 100, "③", true},
        {"a course of four hundred", 400, "④", false},
        {"long connective answers", 80, "① However ② Therefore ③ In addition ④ As a result ⑤ For example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        docx::Document doc = styled_document();
        std::vector<AnswerRecord> records;
        for (int i = 1; i <= c.items; ++i) records.push_back({QStringLiteral("%1. %2번").arg(i).arg(17 + i % 28), c.answer, "해설"});
        빠른정답찾기(doc, "5. 실전모의고사 1회", records);
        const std::vector<docx::Table> tables = doc.tables();
        ASSERT_EQ(tables.size(), static_cast<std::size_t>((c.items + 9) / 10));
        for (std::size_t i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE(i);
            // The header keeps with its answers; a table keeps with the next while the block is
            // kept whole, and the one before the last always.
            const bool with_next = i + 1 < tables.size() && (c.whole || i + 2 == tables.size());
            EXPECT_EQ(row_keeps(tables[i]), with_next ? QStringLiteral("KK") : QStringLiteral("K-"));
            for (int r = 0; r < tables[i].row_count(); ++r) EXPECT_EQ(tables[i].row_cant_split(r), true) << "row " << r << " whole";
        }
    }
}

// The mock test's quick answers through a whole export: the title row of passage numbers keeps
// with the answers under it, and the set's tables with each other; the booklet's other tables
// keep their ends too; no row of any table splits.
TEST(BookletKeeps, TheMockTestsQuickAnswersThroughAnExport) {
    ConverterHarness h;
    Rows rows;
    for (int n = 1; n <= 23; ++n)
        rows.push_back(row(QStringLiteral("%1 // 빈칸추론_Normal").arg(11 + n), blank_question(QStringLiteral("P%1").arg(n)),
                           n % 4 ? "②" : "②⑤"));
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {"실전모의고사 1회", rows}});
    ASSERT_TRUE(h.run({{"실전모의고사 1회", true}}, {"실전모의고사 1회"})) << h.all_messages().join("\n").toStdString();
    const docx::Document doc = docx::Document::open(h.output_path());
    const std::vector<docx::Table> tables = doc.tables();
    ASSERT_EQ(tables.size(), 1u + 3u) << "the key and three quick-answer tables";
    EXPECT_EQ(row_keeps(tables[0]), header_and_last_three(24));
    EXPECT_EQ(tables[1].cell(0, 0).text(), "1. 12");
    EXPECT_EQ(row_keeps(tables[1]), "KK");
    EXPECT_EQ(row_keeps(tables[2]), "KK");
    EXPECT_EQ(row_keeps(tables[3]), "K-");
    for (const docx::Table& t : tables)
        for (int r = 0; r < t.row_count(); ++r) EXPECT_EQ(t.row_cant_split(r), true) << t.cell(0, 0).text().toStdString() << " row " << r;
}

// A wrapped choice is not stretched: every choice line is set flush left, in sheet sections, in
// mock and past-exam sets and in long reading items, while the passage box and the question
// lines keep the justified style.
TEST(BookletKeeps, ChoiceLinesAreFlushLeftAndThePassageStaysJustified) {
    ConverterHarness h;
    const QString long_choices =
        "Which of the following fits the blank?\n① Leo는 재킷으로 강아지를 감싸 집으로 데려왔다는 것을 나중에야 알았다\n"
        "② the second choice of a question that is long enough to wrap in a column of its own\n③ short";
    const Rows past = {row("24-03-고1-31 // 빈칸추론_Normal", "PAST passage [text].\n" + long_choices, "②", "해설", ""),
                       row("24-03-고1-41~42 // 장문독해1_Normal",
                           "다음 글을 읽고, 물음에 답하시오.\nLONG passage.\n문제1) 윗글의 제목은?\n① Title one\n② Title two\n"
                           "문제2) 윗글의 요지는?\n① Point one\n② Point two",
                           "①②", "문제1) [해설] one 문제2) [해설] two", "")};
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"빈칸추론_Normal", {row("1", "SHEET passage [text].\n" + long_choices)}},
                   {"실전모의고사 1회", {row("1 // 빈칸추론_Normal", "MOCK passage [text].\n" + long_choices)}},
                   {"기출문제세트1", past}});
    h.box = "1";
    ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}, {"실전모의고사 1회", true}, {"기출문제세트1", true}},
                      {"빈칸추론", "실전모의고사 1회", "기출문제세트1"}))
        << h.all_messages().join("\n").toStdString();
    const docx::Document doc = docx::Document::open(h.output_path());
    int choices = 0, justified = 0;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        if (p.style_name() != STYLE_NORMAL_MODIFIED && p.style_name() != STYLE_NORMAL_MODIFIED_BOX) continue;
        if (is_choice_line(p.text())) {
            ++choices;
            EXPECT_EQ(p.alignment(), docx::Alignment::Left) << p.text().toStdString();
        } else if (!p.text().trimmed().isEmpty()) {
            ++justified;
            EXPECT_FALSE(p.alignment().has_value()) << "the style's justification: " << p.text().toStdString();
        }
    }
    EXPECT_EQ(choices, 3 * 3 + 4) << "three questions of three choices, two sub-questions of two";
    EXPECT_GE(justified, 4) << "the passages and question lines";
    EXPECT_EQ(doc.find_style(STYLE_NORMAL_MODIFIED).alignment(), docx::Alignment::Justify);
}

}  // namespace

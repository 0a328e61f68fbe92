// The chapter "정답 및 해설": grids, layout tables, the blank-memorisation answer boxes, the
// column switches between answer sections and the reports of empty explanations.
#include "booklet_support.h"
#include "export/formatting_primitives.h"
#include "export/set_pages_entry.h"
#include "primitives_support.h"

#include "table_widths.h"

#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
namespace prim = sorvik::test::primitives;

namespace {

// Numbers run from "1" to n and answers from "답1", so a cell's text tells which item landed there.
// The explanation is the same for all items and by default not empty, since an empty one would
// raise an error report in the table layouts.
std::vector<AnswerRecord> items(int n, const QString& explanation = QStringLiteral("해설")) {
    std::vector<AnswerRecord> out;
    for (int i = 1; i <= n; ++i) out.push_back({QString::number(i), "답" + QString::number(i), explanation});
    return out;
}

// Checks a cell below the header row, blank ones included. A failed ASSERT leaves only this
// helper, so a caller's loop goes on to its next cell. Margins are in twentieths of a point: 100
// is 5 pt, against 20, or 1 pt, in the header.
void expect_body_cell(const docx::Cell& cell) {
    ASSERT_TRUE(bool(cell));
    for (const char* edge : {"top", "bottom", "left", "right"}) {
        const auto b = cell.border(edge);
        // Must stop here when the border is missing, because the next lines read through b.
        ASSERT_TRUE(b.has_value()) << edge;
        EXPECT_EQ(b->style, "single");
        EXPECT_EQ(b->size, 8);
        EXPECT_EQ(cell.margin(edge), 100) << edge;
    }
    for (const auto& p : cell.paragraphs()) EXPECT_EQ(p.style_name(), "Normal_exp");
}

// The grid column and each cell of that column must carry the same width. The wanted value comes
// from fitted_twips, given the table and the whole list, so a test states its widths in inches and
// leaves the fitting to the helper. The column count is asserted first because the loops index the
// table by the list's length.
void expect_widths(const docx::Table& t, const std::vector<double>& inches) {
    ASSERT_EQ(t.column_count(), static_cast<int>(inches.size()));
    for (std::size_t c = 0; c < inches.size(); ++c) {
        const std::int64_t want = sorvik::test::fitted_twips(t, inches, inches[c]);
        EXPECT_EQ(t.grid_column_width(static_cast<int>(c))->to_twips(), want);
        for (int r = 0; r < t.row_count(); ++r) EXPECT_EQ(t.cell(r, static_cast<int>(c)).width()->to_twips(), want);
    }
}

// The widths of a table of the layout table, at the default explanation size.
void expect_layout_widths(const docx::Table& t, const std::vector<double>& inches) {
    // The header texts are read from the table's own row 0, so a wrong header is not caught here;
    // tests that care compare row 0 themselves.
    QStringList headers;
    for (int c = 0; c < t.column_count(); ++c) headers << t.cell(0, c).text();
    sorvik::test::expect_answer_widths(t, inches, headers, 7);
}

// Tests write sections into the shared doc and then read it back, while h collects the error boxes
// and log messages they count. Each test gets a new fixture, so table 0 is the first table that
// test wrote.
class AnswerKey : public ::testing::Test {
protected:
    // Appends to doc: a second call leaves the earlier heading and table in place, and its own
    // table comes next in doc.tables().
    void regular(const QString& title, const std::vector<AnswerRecord>& records) {
        handle_regular_section_해설지(conv(), doc, title, records, get_column_configurations());
    }
    // The converter is built on first use and then kept. A test that needs other settings changes
    // h.settings first and calls h.make() itself, as the two-column test does.
    ExcelToWordConverter& conv() {
        if (!h.converter) h.make();
        return *h.converter;
    }
    ConverterHarness h;
    docx::Document doc = styled_document();
};

// Five items need three rows a side, so the table has 3 + 1 = 4 rows. Items 1 to 3 go down the
// left pair and 4 and 5 down the right, which leaves the right pair of row 3 blank.
TEST_F(AnswerKey, GridOfFiveItemsFillsTheLeftPairFirst) {
    regular("3. 어휘1단계_Normal", items(5));
    ASSERT_EQ(doc.paragraphs().back().text(), "3. 어휘1단계_Normal_정답");
    EXPECT_EQ(doc.paragraphs().back().style_name(), "Heading_ans");
    const docx::Table t = doc.tables().at(0);
    ASSERT_EQ(t.row_count(), 4);
    EXPECT_EQ(t.cell(0, 0).text(), "번호");
    EXPECT_EQ(t.cell(0, 3).text(), "정답");
    EXPECT_EQ(t.cell(1, 0).text(), "1");
    EXPECT_EQ(t.cell(1, 1).text(), "답1");
    EXPECT_EQ(t.cell(3, 0).text(), "3");
    EXPECT_EQ(t.cell(1, 2).text(), "4");
    EXPECT_EQ(t.cell(2, 3).text(), "답5");
    EXPECT_EQ(t.cell(3, 2).text(), "");
    EXPECT_EQ(t.cell(3, 3).text(), "");
    // Starts at row 1 because the header has narrower margins. The two blank cells of row 3 are
    // covered too: they keep borders and style although they hold nothing.
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c) expect_body_cell(t.cell(r, c));
    expect_widths(t, {1, 2.5, 1, 2.5});

    // The header look: explanation font at its size plus one, bold, centred, margins 1 pt.
    const docx::Cell head = t.cell(0, 1);
    const docx::Run run = head.paragraphs()[0].runs()[0];
    EXPECT_EQ(run.bold(), true);
    // The default explanation size is 7, so the header is 7 + 1 = 8.
    EXPECT_EQ(run.size(), 8.0);
    EXPECT_EQ(run.font(), "나눔고딕");
    EXPECT_EQ(head.paragraphs()[0].alignment(), docx::Alignment::Center);
    EXPECT_EQ(head.margin("top"), 20);
    EXPECT_EQ(head.border("left")->size, 8);
}

// The smallest grid: one item gives one body row, and the right pair is still drawn with its
// borders rather than left out.
TEST_F(AnswerKey, GridOfOneItemHasOneRowWithAnEmptyRightPair) {
    regular("1. 영영정의문제_Normal", items(1));
    const docx::Table t = doc.tables().at(0);
    ASSERT_EQ(t.row_count(), 2);
    EXPECT_EQ(t.cell(1, 1).text(), "답1");
    expect_body_cell(t.cell(1, 3));
}

// Three records with the empty explanation in the middle, so that both a stop at the error and a
// dropped row would show: "13" has to appear in row 3. The report is expected twice over, as an
// error box and as a log entry with the same text.
TEST_F(AnswerKey, EmptyExplanationIsReportedOnceAndTheTableGoesOn) {
    std::vector<AnswerRecord> records = {{"11", "②", "첫 {기울임} 해설\n둘째 줄"}, {"12", "③", ""}, {"13", "④", "끝"}};
    regular("2. 어휘3단계_Hard", records);
    // Fatal, since h.errors[0] is read below.
    ASSERT_EQ(h.errors.size(), 1u);
    // The title appears without its "2. " but with its level "_Hard", followed by the number of
    // the record, "12".
    const QString message =
        "오류: '어휘3단계_Hard' 유형의 '12' 지문에서 문제 오류가 발견되었습니다.\n(오류내용: '해설'칸이 비어 있음)\n"
        "해당 문제를 삭제하거나 재출제하세요.\n\n(재출제 방법: 해당 유형, 해당 지문번호의 '문제' 칸을 더블클릭하여 내용을 지운 후 "
        "다시 'Make Questions' → '출제 시작'을 클릭하세요.)";
    EXPECT_EQ(h.errors[0].title, "오류");
    EXPECT_EQ(h.errors[0].text, message);
    EXPECT_EQ(h.messages(sorvik::LogLevel::Error), QStringList{message});

    const docx::Table t = doc.tables().at(0);
    ASSERT_EQ(t.row_count(), 4) << "the items after the empty explanation are written";
    EXPECT_EQ(t.cell(0, 2).text(), "해설");
    EXPECT_EQ(t.cell(2, 1).text(), "③");
    EXPECT_EQ(t.cell(2, 2).text(), "");
    EXPECT_EQ(t.cell(3, 2).text(), "끝");
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c) expect_body_cell(t.cell(r, c));
    expect_layout_widths(t, {1, 0.3, 5.7});

    const auto cell = t.cell(1, 2);
    ASSERT_EQ(cell.paragraphs().size(), 1u) << "line breaks stay inside the cell's one paragraph";
    EXPECT_EQ(cell.text(), "첫 기울임 해설\n둘째 줄");
    EXPECT_TRUE(prim::describe(cell.paragraphs()[0]).contains("기울임{I}"));
}

// For 영작 the column headed "정답" prints the explanation field, and the stored answer "해설참조" appears
// nowhere. An empty explanation is reported and its row stays as a blank formatted cell, so three
// records still give 4 rows.
TEST_F(AnswerKey, CompositionShowsTheExplanationAndReportsAnEmptyOne) {
    regular("4. 영작1_Normal", {{"1", "해설참조", "the way people lived"}, {"2", "해설참조", ""}, {"3", "해설참조", "{x}"}});
    const docx::Table t = doc.tables().at(0);
    ASSERT_EQ(t.row_count(), 4);
    EXPECT_EQ(t.cell(0, 1).text(), "정답");
    EXPECT_EQ(t.cell(1, 1).text(), "the way people lived");
    EXPECT_EQ(t.cell(3, 1).text(), "{x}") << "plain text: braces stay";
    expect_body_cell(t.cell(2, 1));
    expect_layout_widths(t, {1, 6});
    // Unlike the report for 어휘3단계, this one drops the level as well as the number: "4. 영작1_Normal"
    // becomes "영작1". The box title is also different, "Error" instead of "오류".
    const QString message = "영작1 - 2: 해설 부분이 비어 있습니다. 해당 문제를 재출제하세요.";
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].title, "Error");
    EXPECT_EQ(h.errors[0].text, message);
    EXPECT_EQ(h.messages(sorvik::LogLevel::Error), QStringList{message});
}

// One title for each group of widths. Three of them fill 7 inches, such as 1 + 0.5 + 5.5, while 순서
// takes 2 and 연결어 5. The level suffix, the "2회" and the "(한)" must not keep a title from finding
// its layout.
TEST_F(AnswerKey, LayoutsByKind) {
    struct Case {
        const char* title;
        std::vector<double> widths;
    };
    for (const Case& c : {Case{"1. 순서_Normal", {1, 1}}, Case{"5. 동형문제 2회", {1, 0.3, 5.7}},
                          Case{"2. 내용일치(한)_Hard", {1, 0.5, 5.5}}, Case{"3. 연결어_Normal", {1, 2, 2}},
                          Case{"6. 어휘종합_Normal", {1, 0.7, 5.3}}}) {
        SCOPED_TRACE(c.title);
        // A new document for each case, so that tables().at(0) is the table of this case and not
        // of the first one.
        docx::Document d = styled_document();
        handle_regular_section_해설지(conv(), d, c.title, {{"1", "", "해설"}}, get_column_configurations());
        const docx::Table t = d.tables().at(0);
        expect_layout_widths(t, c.widths);
        EXPECT_EQ(t.cell(1, 1).text(), "") << "an empty answer is an empty cell";
    }
    // The answers were empty but the explanations were not, and an empty answer alone is not
    // reported.
    EXPECT_TRUE(h.errors.empty());

    docx::Document d = styled_document();
    handle_regular_section_해설지(conv(), d, "7. 음성파일_Normal", items(2), get_column_configurations());
    EXPECT_TRUE(d.tables().empty()) << "a kind without a layout keeps its heading only";
    EXPECT_EQ(d.paragraphs().back().text(), "7. 음성파일_Normal_정답");
}

// The bracketed word is printed in full with spaces around it, and the braces of the explanation
// vanish from the text. This kind writes paragraphs only, so no table may appear.
TEST_F(AnswerKey, BlankMemorisationShowsTheWholeWords) {
    regular("4. 빈칸암기_Hard", {{"7", "The [rapid] city.", "{note} 설명"}});
    QStringList texts;
    for (const auto& p : doc.paragraphs()) texts << p.style_name() + "|" + p.text();
    EXPECT_TRUE(texts.contains("Heading_num|7"));
    EXPECT_TRUE(texts.contains("Normal_modified|The  rapid    city.")) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.contains("Normal_modified|note 설명"));
    // The paragraph text would be the same if the letters were hidden by their colour, so the runs
    // are searched. [rapid] is split after its first letter, and "apid" must be a black run of its
    // own. The count of 1 keeps the test from passing when no run matches.
    int hidden_letters = 0;
    for (const auto& p : doc.paragraphs()) {
        for (const auto& r : p.runs()) {
            if (r.text() != "apid") continue;
            ++hidden_letters;
            EXPECT_EQ(r.color(), (docx::Rgb{0, 0, 0})) << "the hidden letters show";
        }
    }
    EXPECT_EQ(hidden_letters, 1);
    EXPECT_TRUE(doc.tables().empty());
}

// What the column tests compare of a section: its number of columns and which answer headings fell
// into it.
struct SectionShape {
    int columns;
    QStringList headings;  // the "Heading_ans" paragraphs of the section
};

// One entry for each section in document order, so index 0 is whatever precedes the first column
// switch.
std::vector<SectionShape> shapes(const docx::Document& doc) {
    std::vector<SectionShape> out;
    const auto sections = outline(doc);
    for (const auto& s : sections) out.push_back({s.properties.column_count(), s.in_style("Heading_ans")});
    return out;
}

// The order of the sections matters: two neighbouring 빈칸암기 sections must share one two-column
// section, 빈칸추론 must switch back to one column, and the later 빈칸암기 must open two columns again.
// 동반의어 comes last to show that a skipped section causes no switch.
TEST_F(AnswerKey, BlankMemorisationSectionsShareOneTwoColumnSection) {
    SectionsDict dict;
    dict.add("1. 빈칸암기_Normal", {"1", "a [b]", ""});
    dict.add("2. 빈칸암기_Hard", {"1", "c [d]", ""});
    dict.add("3. 빈칸추론_Normal", {"1", "②", "해설"});
    dict.add("4. 빈칸암기_Normal", {"2", "e [f]", ""});
    dict.add("5. 동반의어_Normal", {"1", " ", " "});

    h.settings.two_column = true;
    // Made after two_column is set; conv() below then returns this converter instead of building
    // another.
    h.make();
    doc.add_paragraph("정답 및 해설", "Heading 1");
    // Puts a page break right before the first column switch, the case the paragraph count of the
    // first section checks: with the break left in, there would be more than two paragraphs.
    add_page_break(doc);
    process_sections_dict_해설지(conv(), doc, dict, dict.last_section_title());

    const auto s = shapes(doc);
    ASSERT_EQ(s.size(), 4u) << "title page, two columns, one column, two columns; nothing for the word list";
    EXPECT_EQ(s[0].columns, 1);
    EXPECT_EQ(s[1].columns, 2);
    EXPECT_EQ(s[1].headings, (QStringList{"1. 빈칸암기_Normal_정답", "2. 빈칸암기_Hard_정답"}));
    EXPECT_EQ(s[2].columns, 1);
    EXPECT_EQ(s[2].headings, QStringList{"3. 빈칸추론_Normal_정답"});
    EXPECT_EQ(s[3].columns, 2);
    const auto first = outline(doc)[0];
    EXPECT_EQ(first.paragraphs.size(), 2) << "the title and the paragraph that ends its section; the page break "
                                             "gave way to the section break";
    // 1.9 cm is about 53.86 pt; the tolerance of 0.1 pt absorbs rounding to whole twips.
    EXPECT_NEAR(outline(doc)[1].properties.margins().right.to_pt(), docx::Length::cm(1.9).to_pt(), 0.1);

    // Two columns off: everything stays in one section.
    docx::Document one = styled_document();
    // The setting is changed and the converter made again before the second run, and the same dict
    // goes into a fresh document that has no title page.
    h.settings.two_column = false;
    h.make();
    process_sections_dict_해설지(*h.converter, one, dict, dict.last_section_title());
    EXPECT_EQ(shapes(one).size(), 1u);
}

// The kinds are told apart by their whole name: 영영정의 is skipped here, while 영영정의문제 gets a grid in
// an earlier test. A match on the beginning of the name would lose that grid.
TEST_F(AnswerKey, WordListsAndFreeTextsGetNoAnswerSection) {
    SectionsDict dict;
    dict.add("1. 영영정의_Normal", {"1", " ", " "});
    dict.add("2. 동반의어", {"1", " ", " "});
    dict.add("3. 커스텀", {"1", " ", " "});
    dict.add("4. 요약문_Normal", {"1", " ", " "});
    dict.add("5. 빈칸암기", {"1", "x [y]", ""});
    process_sections_dict_해설지(conv(), doc, dict, dict.last_section_title());
    QStringList headings;
    for (const auto& p : doc.paragraphs())
        if (p.style_name() == "Heading_ans") headings << p.text();
    EXPECT_EQ(headings, QStringList{"5. 빈칸암기_정답"});
    EXPECT_TRUE(doc.paragraphs().back().holds_page_break()) << "a page break after every written section";
}

// Every row of an answer table stays whole on its page: a long explanation that would spill its
// last lines onto the next page moves there with its row.
TEST_F(AnswerKey, EveryAnswerRowStaysWholeOnItsPage) {
    // The two calls of regular and the two handlers below cover four writers' cases: a layout
    // table with a two-line explanation, a grid, a past test and a mock test. Each call adds
    // exactly one table, which the count of 4 relies on.
    regular("1. 빈칸추론_Normal", items(3, "긴 해설\n둘째 줄"));
    regular("2. 어휘1단계_Normal", items(3));
    handle_past_test_section_해설지(conv(), doc, "3. 기출문제세트1", items(2), get_column_configurations());
    handle_mock_test_section_해설지(conv(), doc, "4. 실전모의고사 1회", items(2), get_column_configurations());
    const std::vector<docx::Table> tables = doc.tables();
    ASSERT_EQ(tables.size(), 4u);
    for (const docx::Table& t : tables) {
        SCOPED_TRACE(t.cell(1, 0).text().toStdString());
        // Starts at row 0, so the header row must be unsplittable too.
        for (int r = 0; r < t.row_count(); ++r) EXPECT_EQ(t.row_cant_split(r), true) << "row " << r;
    }
}

// A 어휘3단계 explanation cell holds what its parser wrote: the answer and the label
// "Explanation:" ahead of the explanation. Its keys - the type sheets' and a mock test's - give
// the answer once, in its column, and print no English label; a head that says more than the
// answer stays, and other types' explanations stay as they are.
TEST(VocabularyKeys, PrintTheAnswerOnceAndNoLabel) {
    const QString question = "Streets ①<absorb> heat and are ⑤<warmer>.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.";
    struct Case {
        QString stored;
        QString printed;
    };
    // The answer column is "⑤" for all of them. "③ ⑥ ⑨" differs from it but is nothing but signs,
    // so it goes with the label. "⑤ warmer → cooler" says more, so only the label goes and one
    // line break remains. The label may also stand on the same line as the head, as in the third
    // case.
    const std::vector<Case> cases = {
        {"⑤\nExplanation:\n⑤ warmer → cooler: 시원했다.\n[해석] 번역", "⑤ warmer → cooler: 시원했다.\n[해석] 번역"},
        {"③ ⑥ ⑨\nExplanation:\n③ retain → release: 방출\n⑥ heats → cools: 식힌다", "③ retain → release: 방출\n⑥ heats → cools: 식힌다"},
        {"②, ⑤ Explanation: ② rarely → often", "② rarely → often"},
        {"⑤ warmer → cooler\nExplanation:\n시원했다.", "⑤ warmer → cooler\n시원했다."},
        {"⑤ warmer → cooler: 시원했다.", "⑤ warmer → cooler: 시원했다."},
    };
    // The same stored texts go into three sheets, so one table of cases checks both type sheets
    // and the mock test.
    Rows normal, hard, mock;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString id = QString::number(i + 1);
        normal.push_back(row(id, question, "⑤", cases[i].stored));
        hard.push_back(row(id, question, "⑤", cases[i].stored));
        // A mock test row names its type after the number, as in "1 // 어휘3단계_Normal".
        mock.push_back(row(id + " // 어휘3단계_Normal", question, "⑤", cases[i].stored));
    }
    // The control: a label in a 빈칸추론 explanation has to survive, which shows that the clean-up is
    // tied to the type.
    Rows blank = {row("1", blank_question(), "②", "Explanation: 그대로")};
    ConverterHarness h;
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {"어휘3단계_Normal", normal}, {"어휘3단계_Hard", hard},
                                      {"빈칸추론_Normal", blank}, {"실전모의고사 1회", mock}});
    // One number for each case; a case added above needs its number here too.
    h.box = "1\n2\n3\n4\n5";
    ASSERT_TRUE(h.run({{"어휘3단계_Normal", true}, {"어휘3단계_Hard", true}, {"빈칸추론_Normal", true}, {"실전모의고사 1회", true}},
                      {"어휘3단계", "빈칸추론", "실전모의고사 1회"}))
        << h.all_messages().join("\n").toStdString();

    const docx::Document booklet = docx::Document::open(h.output_path());
    const std::vector<docx::Table> tables = booklet.tables();
    ASSERT_GE(tables.size(), 4u);
    // Tables 0, 1 and 3 are the two 어휘3단계 sheets and the mock test. Table 2 belongs to 빈칸추론 and is
    // checked after the loop.
    for (int t : {0, 1, 3}) {
        SCOPED_TRACE(t);
        // One row for each case plus the header. Fatal, because the loop reads cells by case
        // index.
        ASSERT_EQ(tables[t].row_count(), static_cast<int>(cases.size()) + 1);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const docx::Table& table = tables[static_cast<std::size_t>(t)];
            EXPECT_EQ(table.cell(static_cast<int>(i) + 1, 1).text(), "⑤");
            EXPECT_EQ(table.cell(static_cast<int>(i) + 1, 2).text(), cases[i].printed) << cases[i].stored.toStdString();
        }
    }
    EXPECT_EQ(tables[2].cell(1, 2).text(), "Explanation: 그대로") << "another type's explanation as it stands";
    EXPECT_TRUE(h.errors.empty());
}

// A 어휘종합 or 내용종합 explanation cell holds the answer part of its quiz: the answers of its
// questions ("(1) ②" a line, or "(1) ① (2) ④" on one line), the label "Explanations:" and the
// explanations. Their keys print the answers once, in their column, and no English label: the
// head goes when it is nothing but answers or is the answer cell itself; a head that says more
// stays, and so does a cell without the label.
TEST(QuizKeys, PrintTheAnswersOnceAndNoLabel) {
    struct Case {
        QString answer;  // column D
        QString stored;  // column E
        QString printed;
    };
    // In the second case the head has its answers on one line and the cell has them on four, yet
    // it is dropped as nothing but answers. "(1) T (2) F" matches its cell apart from the line
    // break. "(1) ② 셋째 문장이 근거다." carries a reason, so it stays and only the label goes. The last
    // case has no label and is left alone.
    const std::vector<Case> cases = {
        {"(1) ②\n(2) ①\n(3) ②\n(4) ③", "(1) ②\n(2) ①\n(3) ②\n(4) ③\n\nExplanations:\n(1) mitigate는 ease와 같다.\n(2) release는 give off다.",
         "(1) mitigate는 ease와 같다.\n(2) release는 give off다."},
        {"(1) ①\n(2) ④\n(3) ②\n(4) ③", "(1) ① (2) ④ (3) ② (4) ③\nExplanations:\n(1) 첫째 해설\n(2) 둘째 해설", "(1) 첫째 해설\n(2) 둘째 해설"},
        {"(1) ①, ③\n(2) ⑤", "(1) ①, ③ (2) ⑤ Explanations: (1) 둘 다 맞다.", "(1) 둘 다 맞다."},
        {"(1) T\n(2) F", "(1) T (2) F\n\nExplanations:\n(1) 본문과 같다.\n(2) 본문과 다르다.", "(1) 본문과 같다.\n(2) 본문과 다르다."},
        {"(1) ②", "(1) ② 셋째 문장이 근거다.\nExplanations:\n(1) 나무가 식힌다.", "(1) ② 셋째 문장이 근거다.\n(1) 나무가 식힌다."},
        {"(1) ②", "(1) 나무가 공기를 식힌다고 했다.", "(1) 나무가 공기를 식힌다고 했다."},
    };
    const QString passage = "Trees cool the streets.";
    const QString vocabulary = passage + "\n(1) 밑줄 친 \"cool\"의 의미로 가장 적절한 것은?\n① warm ② chill ③ dry ④ hold";
    const QString content = "(1) 윗글의 내용과 일치하는 것은?\n① Trees warm streets.\n② Trees cool streets.";
    Rows vocabulary_rows, content_rows;
    // Both sheets get the same answers and explanations and differ only in the question text, so
    // each case is checked for both types.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString id = QString::number(i + 1);
        vocabulary_rows.push_back(row(id, vocabulary, cases[i].answer, cases[i].stored, passage));
        content_rows.push_back(row(id, content, cases[i].answer, cases[i].stored, passage));
    }
    ConverterHarness h;
    make_workbook(h.workbook_path(), {{"대기열", {{"1", passage}}}, {"어휘종합_Normal", vocabulary_rows},
                                      {"내용종합_Normal", content_rows}});
    // Six numbers for the six cases; the two lists have to grow together.
    h.box = "1\n2\n3\n4\n5\n6";
    ASSERT_TRUE(h.run({{"어휘종합_Normal", true}, {"내용종합_Normal", true}}, {"어휘종합", "내용종합"}))
        << h.all_messages().join("\n").toStdString();

    const docx::Document booklet = docx::Document::open(h.output_path());
    const std::vector<docx::Table> tables = booklet.tables();
    ASSERT_GE(tables.size(), 2u);
    // Table 0 is 어휘종합 and table 1 is 내용종합, in the order they were given to the run.
    for (std::size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(tables[t].row_count(), static_cast<int>(cases.size()) + 1);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            // The answer column keeps the line breaks of the stored cell; only the explanation
            // column is cleaned.
            EXPECT_EQ(tables[t].cell(r, 1).text(), cases[i].answer);
            EXPECT_EQ(tables[t].cell(r, 2).text(), cases[i].printed) << cases[i].stored.toStdString();
        }
    }
    EXPECT_TRUE(h.errors.empty());
}

TEST(AnswerKeyNames, KindsAndLastTitle) {
    // The kind loses the number, the level and a round such as "2회", but brackets belong to it:
    // 내용일치(한) stays whole. title_without_number takes off the number alone and leaves "_Hard".
    EXPECT_EQ(answer_kind_name("3. 빈칸추론_Normal"), "빈칸추론");
    EXPECT_EQ(answer_kind_name("12. 내용일치(한)"), "내용일치(한)");
    EXPECT_EQ(answer_kind_name("5. 동형문제 2회"), "동형문제");
    EXPECT_EQ(answer_kind_name("5. 동형문제"), "동형문제");
    EXPECT_EQ(title_without_number("10. 순서_Hard"), "순서_Hard");

    SectionsDict dict;
    // An empty dict gives an empty title instead of failing.
    EXPECT_EQ(dict.last_section_title(), "");
    dict.add("1. 순서_Normal", {"1", "②", ""});
    dict.add("2. 커스텀_Normal", {"1", " ", " "});
    // The trailing 커스텀 section is passed over, so the last title is the one before it. With
    // nothing but 동반의어 and 요약문, as in the next dict, the last of those is returned instead of an
    // empty title.
    EXPECT_EQ(dict.last_section_title(), "1. 순서_Normal");
    SectionsDict materials;
    materials.add("1. 동반의어_Normal", {"1", " ", " "});
    materials.add("2. 요약문_Normal", {"1", " ", " "});
    EXPECT_EQ(materials.last_section_title(), "2. 요약문_Normal");
}

}  // namespace

// The pages of mock-test and past-exam sets written by the converter: numbering and the rows
// passed over, the answer records and their titles, the layouts by type, the source lines,
// the long reading items, the picture of chart items fetched from the development server, and
// how an empty answer ends a set.
#include "booklet_support.h"
#include "export/exam_picture.h"
#include "export/set_pages_entry.h"

#include "devserver/dev_server.h"
#include "devserver/image_endpoints.h"
#include "shared/timeouts.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include "table_widths.h"

#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;

namespace sorvik::booklet {
// Runs the converter on small workbooks and checks the booklet, the answer records, the log and
// the list of rows left out. Tests call `export_set`, which writes a workbook with one set sheet,
// runs the harness and opens the result; the two tests that need more sheets build the workbook
// themselves. `body_from` flattens the paragraphs to "style|text", and `records` looks answers up
// by the numbered heading. The harness keeps the state of the latest run, so it has to be read
// before the next export. A local server answers the picture requests and is started for each
// test.
void PrintTo(const AnswerRecord& r, std::ostream* os) {
    *os << "{" << r.title.toStdString() << " | " << r.answer.toStdString() << " | " << r.explanation.toStdString() << "}";
}
// The printers stand in the namespace of the types they print, because googletest finds `PrintTo`
// by argument-dependent lookup; elsewhere they would be passed over and a failed comparison would
// lose this text. The reason is cast since a scoped enum has no stream output.
void PrintTo(const LeftOutItem& r, std::ostream* os) {
    *os << r.sheet.toStdString() << " " << r.passage_id.toStdString() << " (" << static_cast<int>(r.reason) << " "
        << r.detail.toStdString() << ")";
}
}  // namespace sorvik::booklet

namespace {

// The sheet's name decides the look of the records: a mock test titles them with number and
// passage, such as "2. 13", while a past-exam set gives the number alone and adds a source line to
// the explanation.
const QString kMock = QStringLiteral("실전모의고사 1회");
const QString kPast = QStringLiteral("기출문제세트1");

// The English question line does not reach the booklet, where a Korean title takes its place, and
// the brackets around "text" go as well. The marker word makes the passage easy to find or to
// miss.
QString blank_item(const QString& marker) {
    return marker + QStringLiteral(" passage [text].\nWhich of the following best fits the blank?\n① a\n② b");
}

// The body as "style|text", from the paragraph whose text is `from` on.
QStringList body_from(const docx::Document& doc, const QString& from) {
    QStringList out;
    // Once set, the flag stays set, so the list runs on through the answer section to the end of
    // the document. If no paragraph has exactly this text the list is empty, and indexing into it
    // needs a check first.
    bool on = false;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        if (p.text() == from) on = true;
        if (on) out << p.style_name() + QLatin1Char('|') + p.text();
    }
    return out;
}

// Gives the first paragraph with exactly this text. Without a match the result is an empty
// paragraph, which tests as false, so a caller that is not sure of the text should assert it
// before reading runs.
docx::Paragraph paragraph_with(const docx::Document& doc, const QString& text) {
    for (const docx::Paragraph& p : doc.paragraphs())
        if (p.text() == text) return p;
    return {};
}

class SetPages : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first assertion, because googletest calls `TearDown` even when `SetUp`
        // has failed; otherwise the global timeouts would be overwritten there with a value that
        // was not read from them.
        saved_timeouts = sorvik::timeouts();
        ASSERT_NE(server.start(), 0);
        // The address can be read once the server is running, so this comes after the start.
        h.settings.base_url = QString::fromStdString(server.base_url());
    }
    void TearDown() override {
        server.stop();
        // The timeouts are global to the process. One test shortens them, and later tests would
        // inherit its limits without this.
        sorvik::timeouts() = saved_timeouts;
    }

    // Exports one set sheet (ticked alone) and opens the booklet.
    docx::Document export_set(const QString& sheet, const Rows& rows) {
        make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {sheet, rows}});
        // `saved` tells whether a booklet was written. On failure the caller gets a blank
        // document, so tests that read the document assert `saved` first to stop at the real
        // cause.
        saved = h.run({{sheet, true}}, {sheet});
        return saved ? docx::Document::open(h.output_path()) : docx::Document::blank();
    }

    const std::vector<AnswerRecord>& records(const QString& title) {
        // The function returns a reference, so the empty list for an unknown title has to outlive
        // the call; hence the static.
        static const std::vector<AnswerRecord> none;
        const auto* r = h.converter->sections_dict().find(title);
        return r ? *r : none;
    }
    QStringList record_titles(const QString& title) {
        QStringList out;
        for (const AnswerRecord& r : records(title)) out << r.title;
        return out;
    }

    ConverterHarness h;
    sorvik::dev::DevServer server;
    sorvik::Timeouts saved_timeouts;
    bool saved = false;
};

TEST_F(SetPages, RowsPassedOverUseNoNumberAndTitlesNameThePassage) {
    // Four of the eight rows are written and take the numbers 1 to 4. The second holds an error
    // text, "16 빈칸추론_Normal" lacks the " // " between passage and type, one has no id, and the
    // chart type has no layout in a mock test.
    const docx::Document doc = export_set(kMock, {row("11 // 빈칸추론_Normal", blank_item("ONE")),
                                                  row("12 // 빈칸추론_Hard", "Error - openAI 정책위반"),
                                                  row("13 // 빈칸추론_Normal", blank_item("THREE")),
                                                  row("14 // 주제_Normal", "What is the most suitable topic?\n① a\n② b"),
                                                  row("15 // 빈칸추론_Hard", blank_item("FIVE")),
                                                  row("16 빈칸추론_Normal", blank_item("NO-KEY")),
                                                  row("", blank_item("NO-ID")),
                                                  row("17 // 도표_Normal", "다음 도표는?")});
    ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();
    EXPECT_EQ(record_titles("1. 실전모의고사 1회"), (QStringList{"1. 11", "2. 13", "3. 14", "4. 15"}));
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Info).contains("12 // 빈칸추론_Hard: 문제 조건에 맞지 않아 추출하지 않습니다."));
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Error).contains("Invalid passage_id format: 16 빈칸추론_Normal"));
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Error).contains("Function 도표_편집_실모 not found in FUNCTION_MAP."));
    // Three entries for four skipped rows: the row without an id has nothing to be named by and is
    // not listed. The count in the completion message agrees with this list.
    EXPECT_EQ(h.converter->left_out(),
              (std::vector<LeftOutItem>{{kMock, "12 // 빈칸추론_Hard", LeftOutReason::QuestionError, {}},
                                        {kMock, "16 빈칸추론_Normal", LeftOutReason::InvalidId, {}},
                                        {kMock, "17 // 도표_Normal", LeftOutReason::NoLayout, {}}}));
    EXPECT_TRUE(h.all_messages().last().contains("추출하지 않은 지문: 3개"));

    const QStringList body = body_from(doc, "1. 실전모의고사 1회");
    ASSERT_FALSE(body.isEmpty());
    EXPECT_EQ(body[0], "Heading 1|1. 실전모의고사 1회");
    // The title carries the running number, not the passage's: after the skipped row, passage 13
    // is question 2.
    EXPECT_EQ(body[1], "Normal_left|1. 다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.");
    EXPECT_EQ(body[2], "Normal_modified_box|ONE passage text.") << "brackets of the blank passage removed";
    EXPECT_EQ(body[3], "Normal_modified|① a");
    EXPECT_EQ(body[4], "Normal_modified|② b");
    EXPECT_EQ(body[5], "Normal_modified|");
    EXPECT_EQ(body[6], "Normal_left|2. 다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.");
    EXPECT_EQ(body[7], "Normal_modified_box|THREE passage text.");
    EXPECT_TRUE(body.contains("Normal_left|3. 다음 글의 주제로 가장 적절한 것은?"));
    EXPECT_TRUE(body.contains("Normal_modified_box|FIVE passage text."));
    EXPECT_FALSE(body.join("\n").contains("NO-")) << "rows without a key or an id are not written";

    // The answer section: heading and a three-column table in the layout "실전모의고사".
    EXPECT_TRUE(body.contains("Heading_ans|1. 실전모의고사 1회_정답"));
    // The answer table comes first among the tables; its five rows are the header and the four
    // written questions. The row for passage 14 was given no answer or explanation, so "②" and
    // "해설" are what `row` fills in.
    const docx::Table table = doc.tables().front();
    ASSERT_EQ(table.row_count(), 5);
    EXPECT_EQ(table.cell(0, 0).text(), "번호");
    EXPECT_EQ(table.cell(0, 2).text(), "해설");
    EXPECT_EQ(table.cell(3, 0).text(), "3. 14");
    EXPECT_EQ(table.cell(3, 1).text(), "②");
    EXPECT_EQ(table.cell(3, 2).text(), "해설");
    // 1, 0.3 and 5.7 inches, narrowed together to the text width, the answers' column as wide
    // as two answers need.
    sorvik::test::expect_answer_widths(table, {1, 0.3, 5.7}, {"번호", "정답", "해설"}, 7);
}

TEST_F(SetPages, ARepeatedKeyWritesTheLaterRowAtTheEarlierPlace) {
    // The third row repeats the first key with spaces around it, so the key is compared trimmed.
    // The later text and answer win, but they stand where the earlier row stood, and two questions
    // remain.
    const docx::Document doc = export_set(kMock, {row("11 // 빈칸추론_Normal", blank_item("OLD")),
                                                  row("12 // 주제_Normal", "What is the most suitable topic?\n① a"),
                                                  row(" 11 // 빈칸추론_Normal ", blank_item("NEW"), "③")});
    ASSERT_TRUE(saved);
    ASSERT_EQ(records("1. 실전모의고사 1회").size(), 2u);
    EXPECT_EQ(records("1. 실전모의고사 1회")[0], (AnswerRecord{"1. 11", "③", "해설"}));
    const QString text = body_from(doc, "1. 실전모의고사 1회").join("\n");
    EXPECT_FALSE(text.contains("OLD"));
    // "NEW" has to come before the title of question 2, which shows that the replacement kept the
    // first place instead of moving to the end.
    EXPECT_LT(text.indexOf("NEW passage"), text.indexOf("2. 다음 글의 주제로"));
}

TEST_F(SetPages, EmptyAnswerOfACompositionIsWrittenButOfABlankItemEndsTheSet) {
    // A composition may come without an answer. The blank item may not: it ends the set, and the
    // row after it is listed as `SetEnded` although nothing is wrong with it.
    const docx::Document doc = export_set(
        kMock, {row("11 // 영작1_Normal", "다음의 밑줄 친 우리말을 영작하시오. (7단어)\nText <우리말>.\n[보기] a, b", ""),
                row("12 // 빈칸추론_Normal", blank_item("EMPTY"), ""),
                row("13 // 빈칸추론_Normal", blank_item("AFTER"))});
    ASSERT_TRUE(saved) << "the booklet is saved with what the set wrote before";
    // The stopped question has no record although its title and passage are already in the
    // booklet, because the question is written before its missing answer is noticed.
    EXPECT_EQ(records("1. 실전모의고사 1회"), (std::vector<AnswerRecord>{{"1. 11", "", "해설"}}));
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].title, "오류");
    // The message quotes the title as it was written, number included: the composition took 1, so
    // the failing item is number 2.
    EXPECT_EQ(h.errors[0].text,
              "오류: '실전모의고사 1회' 유형의 '2. 다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.' 지문에서 문제 오류가 "
              "발견되었습니다.\n(오류내용: '정답'칸이 비어 있음)\n해당 문제를 삭제하거나 재출제하세요.");
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Error).contains(h.errors[0].text));
    EXPECT_EQ(h.converter->left_out(),
              (std::vector<LeftOutItem>{{kMock, "12 // 빈칸추론_Normal", LeftOutReason::EmptyAnswer, {}},
                                        {kMock, "13 // 빈칸추론_Normal", LeftOutReason::SetEnded, {}}}));

    const QString text = body_from(doc, "1. 실전모의고사 1회").join("\n");
    EXPECT_TRUE(text.contains("Normal_modified_box|EMPTY passage text.")) << "the question stands before the box";
    EXPECT_FALSE(text.contains("AFTER"));
    // The composition layout: the title line holds the instruction, the box the passage part,
    // then the example, two empty lines and the answer line.
    const QStringList body = body_from(doc, "1. 실전모의고사 1회");
    EXPECT_EQ(body[1], "Normal_left|1. 다음의 밑줄 친 우리말을 영작하시오. (7단어)");
    EXPECT_EQ(body[2], "Normal_modified_box|Text 우리말.");
    EXPECT_EQ(body[3], "Normal_modified|[보기] a, b");
    EXPECT_EQ(body[4], "Normal_modified|");
    EXPECT_EQ(body[5], "Normal_modified| → " + QString(92, '_'));
}

TEST_F(SetPages, SourceLinesOfPastExamItems) {
    // The id is read as year, month, grade and question. November of the third grade is the 수능,
    // which is named after the following year: 24 becomes 25, and 99 becomes 100 without wrapping
    // around. November of another grade stays an ordinary exam, and an id that does not have this
    // form is returned unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"24-03-고1-18", "고1 24년 03월 18번"},       {"24-03-고1-41~42", "고1 24년 03월 41~42번"},
        {"24-11-고3-18", "25 수능 18번"},             {"24-11-고2-18", "고2 24년 11월 18번"},
        {"24-06-고3-18", "고3 24년 06월 18번"},       {"99-11-고3-41~42", "100 수능 41~42번"},
        {"item", "item"},
    };
    for (const auto& [id, source] : cases) EXPECT_EQ(exam_source_text(id), source) << id.toStdString();

    export_set(kPast, {row("24-03-고1-18 // 목적_Normal", "다음 글의 목적으로 가장 적절한 것은?\nDear Kim,\n① a", "①", "[해설] 편지"),
                       row("24-11-고3-18 // 목적_Normal", "다음 글의 목적으로 가장 적절한 것은?\nDear Lee,\n① a", "①", "")});
    ASSERT_TRUE(saved);
    // The source line is joined on with a line feed even when the explanation is empty, so the
    // second text begins with one.
    EXPECT_EQ(records("1. 기출문제세트1"), (std::vector<AnswerRecord>{{"1", "①", "[해설] 편지\n[출처] 고1 24년 03월 18번"},
                                                                   {"2", "①", "\n[출처] 25 수능 18번"}}));
}

TEST_F(SetPages, LongReadingItemsNumberTheirQuestions) {
    Rows rows;
    // Four single questions come first so that the long items start at a number other than 1: the
    // first takes 5 and 6, the second 7 to 9, and the last single question 10.
    for (int i = 1; i <= 4; ++i)
        rows.push_back(row(QString("24-03-고1-%1 // 빈칸추론_Normal").arg(20 + i),
                           "다음 빈칸에 들어갈 말로 가장 적절한 것은?\nText ____.\n① a"));
    rows.push_back(row("24-03-고1-41~42 // 장문독해1_Normal",
                       "다음 글을 읽고, 물음에 답하시오.\nLONG passage.\n문제1) 윗글의 제목으로 가장 적절한 것은?\n① a\n② b\n"
                       "문제2) 밑줄 친 (a)~(e) 중에서 문맥상 낱말의 쓰임이 적절하지 않은 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)",
                       "②", "[해설] 제목은 a이다."));
    rows.push_back(row("24-03-고1-43~45 // 장문독해2_Normal",
                       "다음 글을 읽고, 물음에 답하시오.\n(A)\nFirst part {a}.\n(B)\nSecond part.\n* note: 각주\n"
                       "문제1) 주어진 글 (A)에 이어질 내용을 순서에 맞게 배열한 것으로 가장 적절한 것은?\n① (B)-(D)-(C)\n"
                       "문제2) 밑줄 친 (a)~(e) 중에서 가리키는 대상이 나머지 넷과 다른 것은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)\n"
                       "문제3) 윗글에 관한 내용으로 적절하지 않은 것은?\n① x",
                       "②③④", "[해설] 문제1) 순서 해설 문제2) 대상 해설\n[해석] 번역"));
    // Without any sub-question marker the item has no question: it is left out whole.
    rows.push_back(row("24-06-고1-41~42 // 장문독해1_Normal", "다음 글을 읽고, 물음에 답하시오.\nNO-MARKER passage.\n문제1 없이",
                       "①②"));
    // Without "문제1" the shaping fails (logged), and the item is left out as well.
    rows.push_back(row("24-09-고1-41~42 // 장문독해1_Normal", "NO-PART passage.", "①②", "해설", "B-PASSAGE"));
    rows.push_back(row("24-06-고1-18 // 목적_Normal", "다음 글의 목적으로 가장 적절한 것은?\nDear Kim,\n① a"));
    const docx::Document doc = export_set(kPast, rows);
    ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();

    const std::vector<AnswerRecord>& r = records("1. 기출문제세트1");
    QStringList titles;
    for (const AnswerRecord& a : r) titles << a.title;
    // Ten titles from seven printed rows: four single questions, two and three sub-questions, and
    // one more single question. The two rows left out in between use no number.
    EXPECT_EQ(titles, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // 장문독해1 at q = 5: one answer character, so the second gets N/A; "[해설]" without a
    // marker goes, with the source line, to the second sub-question.
    auto text_of = [](const AnswerRecord& a) { return QStringList{a.title, a.answer, a.explanation}; };
    EXPECT_EQ(text_of(r[4]), (QStringList{"5", "②", ""}));
    EXPECT_EQ(text_of(r[5]), (QStringList{"6", "N/A", "[해설] 제목은 a이다.\n[출처] 고1 24년 03월 41~42번"}));
    // 장문독해2: explanations by marker, the translation and source line to the third.
    EXPECT_EQ(text_of(r[6]), (QStringList{"7", "②", "순서 해설"}));
    EXPECT_EQ(text_of(r[7]), (QStringList{"8", "③", "대상 해설"}));
    // The explanation has no marker for the third question, so that question's text consists of
    // what belongs to no marker: the translation, followed by the source line.
    EXPECT_EQ(text_of(r[8]), (QStringList{"9", "④", "[해석] 번역\n[출처] 고1 24년 03월 43~45번"}));
    const QString no_parts = QStringLiteral("소문항(문제1) 등)이 없음");
    EXPECT_EQ(h.converter->left_out(),
              (std::vector<LeftOutItem>{{kPast, "24-06-고1-41~42 // 장문독해1_Normal", LeftOutReason::NoQuestion, no_parts},
                                        {kPast, "24-09-고1-41~42 // 장문독해1_Normal", LeftOutReason::NoQuestion, no_parts}}));
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Error).contains(QStringLiteral(
        "Error executing 장문독해1_편집_기출: the text has no \"문제1\" part")));

    const QStringList body = body_from(doc, "1. 기출문제세트1");
    // The following lines are read by their distance from this label, so a paragraph added or
    // dropped in the layout shifts all of them.
    const int label = static_cast<int>(body.indexOf("Normal_modified|[5~6] 다음 글을 읽고, 물음에 답하시오."));
    ASSERT_GE(label, 0) << body.join("\n").toStdString();
    EXPECT_EQ(body[label + 1], "Normal_modified_box|LONG passage.");
    EXPECT_EQ(body[label + 2], "Normal_left|5. 윗글의 제목으로 가장 적절한 것은?");
    EXPECT_EQ(body[label + 3], "Normal_modified|① a");
    EXPECT_EQ(body[label + 5], "Normal|") << "an empty paragraph between the sub-questions";
    EXPECT_EQ(body[label + 6], "Normal_left|6. 밑줄 친 (a)~(e) 중에서 문맥상 낱말의 쓰임이 적절하지 않은 것은?");
    // The choices stored on one line with spaces between them come out parted by tabs.
    EXPECT_EQ(body[label + 7], "Normal_modified|① (a)\t② (b)\t③ (c)\t④ (d)\t⑤ (e)");
    EXPECT_EQ(body[label + 8], "Normal_modified|");
    EXPECT_TRUE(paragraph_with(doc, "[5~6] 다음 글을 읽고, 물음에 답하시오.").runs().front().bold().value_or(false));

    // 장문독해2: the part labels centred outside any box, the footnote right, the rest boxed
    // line by line.
    const int second = static_cast<int>(body.indexOf("Normal_modified|[7~9] 다음 글을 읽고, 물음에 답하시오."));
    ASSERT_GE(second, 0);
    // The part labels cut the passage into separate boxes, and the braces around "a" are taken off
    // in the boxed text. The footnote comes after the last box.
    EXPECT_EQ(body.mid(second + 1, 5), (QStringList{"Normal_modified|(A)", "Normal_modified_box|First part a.",
                                                    "Normal_modified|(B)", "Normal_modified_box|Second part.",
                                                    "Normal_right|* note: 각주"}));
    EXPECT_EQ(paragraph_with(doc, "(B)").alignment(), docx::Alignment::Center);
    EXPECT_TRUE(body.contains("Normal_left|9. 윗글에 관한 내용으로 적절하지 않은 것은?"));
    // The items without sub-questions leave nothing in the booklet - no label, no passage -
    // and use no number: the next item is 10.
    EXPECT_FALSE(body.join("\n").contains("[10~11]"));
    EXPECT_FALSE(body.join("\n").contains("NO-MARKER"));
    EXPECT_FALSE(body.join("\n").contains("B-PASSAGE"));
    EXPECT_TRUE(body.contains("Normal_left|10. 다음 글의 목적으로 가장 적절한 것은?"));

    // The answer table in the layout "기출문제세트".
    const docx::Table table = doc.tables().front();
    EXPECT_EQ(table.row_count(), 11);
    EXPECT_EQ(table.cell(10, 0).text(), "10");
    // 0.3, 0.3 and 6.7 inches, narrowed together to the text width, the number and answer
    // columns as wide as their headers and two answers need.
    sorvik::test::expect_answer_widths(table, {0.3, 0.3, 6.7}, {"번호", "정답", "해설"}, 7);
    EXPECT_EQ(table.cell(5, 2).text(), "") << "an empty explanation is an empty cell";
}

// Each sub-question of a long reading item keeps its own explanation, whatever the order of the
// markers and labels in the explanation; what belongs to no marker (an explanation without
// markers, the translation) is added to the last question's own text, and nothing is lost.
TEST_F(SetPages, LongItemExplanationsKeepEveryQuestionsOwnText) {
    // The shortest texts with two and with three sub-questions. Their wording does not matter
    // here, since the cases differ in the explanation alone.
    const QString two = "다음 글을 읽고, 물음에 답하시오.\nPassage.\n문제1) 윗글의 제목은?\n① a\n문제2) 윗글의 요지는?\n① b";
    const QString three = "다음 글을 읽고, 물음에 답하시오.\n(A)\nPart.\n문제1) 순서는?\n① a\n문제2) 대상은?\n① b\n"
                          "문제3) 내용은?\n① c";
    struct Case {
        const char* what;
        QString type;
        QString explanation;
        QStringList expected;  // per sub-question; "@" stands for the line break and source line
    };
    // The source line stands behind whatever text ends the explanation, not behind the last
    // question. With the markers in reverse, "문제1) 하나" comes last, so question 1 carries the
    // source line and question 2 has just "둘". A marker that comes twice has its two texts joined
    // by a line feed.
    const std::vector<Case> cases = {
        {"three questions as the bank writes them", "장문독해2", "[해설] 문제1) 하나\n문제2) 둘\n문제3) 셋\n[해석] 번역",
         {"하나", "둘", "셋\n[해석] 번역@"}},
        {"three questions, a translation only", "장문독해2", "[해석] 번역", {"", "", "[해석] 번역@"}},
        {"three questions, an explanation without markers", "장문독해2", "[해설] 전체 해설\n[해석] 번역",
         {"", "", "[해설] 전체 해설\n[해석] 번역@"}},
        {"two questions as the bank writes them", "장문독해1", "[해설] 문제1) 하나\n문제2) 둘\n[해석] 번역",
         {"하나", "둘\n[해석] 번역@"}},
        {"two questions, markers in reverse", "장문독해1", "[해설] 문제2) 둘\n문제1) 하나", {"하나@", "둘"}},
        {"two questions, a marker twice", "장문독해1", "[해설] 문제1) 하나\n문제2) 둘\n문제2) 둘의 보충",
         {"하나", "둘\n둘의 보충@"}},
        {"two questions, the translation first", "장문독해1", "[해석] 번역\n[해설] 문제1) 하나\n문제2) 둘",
         {"하나", "[해석] 번역\n둘@"}},
        // A label right after a marker is that question's own.
        {"two questions, each label after its marker", "장문독해1", "문제1) [해설] one 문제2) [해설] two",
         {"[해설] one", "[해설] two@"}},
        {"two questions, labels on lines of their own", "장문독해1", "문제1)\n[해설] one\n\n문제2)\n[해설] two",
         {"[해설] one", "[해설] two@"}},
        {"two questions, a second label without a marker", "장문독해1", "문제1) [해설] one\n[해설] more",
         {"[해설] one", "[해설] more@"}},
        {"three questions, each translation after its marker", "장문독해2",
         "문제1) [해석] 하나 문제2) [해석] 둘 문제3) [해석] 셋", {"[해석] 하나", "[해석] 둘", "[해석] 셋@"}},
        {"three questions, the first label without a marker", "장문독해2", "[해석] 전체 번역 문제1) [해석] 하나",
         {"[해석] 하나@", "", "[해석] 전체 번역"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool long_two = c.type == "장문독해1";
        // The range in the id agrees with the type, 41~42 for two questions and 43~45 for three,
        // and the answer given below has one numeral for each, so no question lacks an answer.
        const QString id = long_two ? "24-03-고1-41~42" : "24-03-고1-43~45";
        export_set(kPast, {row(id + " // " + c.type + "_Normal", long_two ? two : three, long_two ? "①②" : "①②③",
                               c.explanation)});
        ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();
        QStringList explanations, expected;
        for (const AnswerRecord& r : records("1. 기출문제세트1")) explanations << r.explanation;
        // The expected text is copied in the loop because `replace` changes the string in place.
        for (QString e : c.expected) expected << e.replace("@", "\n[출처] " + exam_source_text(id));
        EXPECT_EQ(explanations, expected);
    }
}

TEST_F(SetPages, ChartItemsFetchTheirPicture) {
    sorvik::dev::ImageEndpoints& images = server.images();
    // The server is told to answer the third picture with a page of HTML. The first picture is
    // there without further set-up, and the second is missing and gives 404, so the three chart
    // and notice items cover success and two kinds of failure.
    images.set_answer("24-03-1-27.png", sorvik::dev::ImageAnswer::picture("<html>not a picture</html>", "text/html"));
    const docx::Document doc = export_set(
        kPast, {row("24-03-고1-25 // 도표_Normal", "다음 도표의 내용과 일치하지 않는 것은?\nThe graph shows rates.\n① In 2020, a"),
                row("24-03-고1-26 // 도표_Normal", "다음 도표의 내용과 일치하는 것은?\nNO-PICTURE graph.\n① b"),
                row("24-03-고1-27 // 안내문_Normal", "Camp에 관한 다음 안내문의 내용과 일치하는 것은?\nCamp\n① c"),
                row("24-03-고1-35 // 무관한 문장_Normal",
                    "다음 글에서 전체 흐름과 관계 없는 문장은?\nSleep. ① a ② b\n* replay: 다시 재생하다")});
    ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();

    std::vector<std::string> targets;
    for (const auto& r : images.requests()) {
        targets.push_back(r.target);
        EXPECT_EQ(r.header("Authorization"), "");
    }
    // Three requests for four questions: the sentence item asks for no picture. The grade "고1" of
    // the id is written as "1" in the address.
    EXPECT_EQ(targets, (std::vector<std::string>{"/get_image/24-03-1-25.png", "/get_image/24-03-1-26.png",
                                                 "/get_image/24-03-1-27.png"}));
    const QString base = QString::fromStdString(server.base_url());
    // Status 200 alone does not make a picture: the content is looked at too, and the HTML page
    // gives a warning just as the missing file does.
    EXPECT_EQ(h.messages(sorvik::LogLevel::Warning),
              (QStringList{"Image fetch failed for " + base + "/get_image/24-03-1-26.png, status=404",
                           "Image fetch failed for " + base +
                               "/get_image/24-03-1-27.png, status=200 (the picture is no complete PNG, JPEG or GIF)"}));
    EXPECT_EQ(records("1. 기출문제세트1").size(), 4u) << "every question goes on";

    // One picture, in a left-aligned paragraph of the default style after the title line;
    // the failed ones leave that paragraph empty.
    int media = 0;
    // Pictures are stored as parts under word/media, so counting these shows that neither failed
    // answer was embedded.
    for (const QString& part : doc.part_names()) media += part.startsWith("word/media/") ? 1 : 0;
    EXPECT_EQ(media, 1);
    const QStringList body = body_from(doc, "1. 기출문제세트1");
    // A paragraph that holds just a picture has no text, so "Normal|" looks the same here with and
    // without one. The part count above tells the two apart.
    EXPECT_EQ(body.mid(1, 3), (QStringList{"Normal_left|1. 다음 도표의 내용과 일치하지 않는 것은?", "Normal|",
                                           "Normal_modified|The graph shows rates."}));
    const int second = static_cast<int>(body.indexOf("Normal_left|2. 다음 도표의 내용과 일치하는 것은?"));
    EXPECT_EQ(body.mid(second + 1, 2), (QStringList{"Normal|", "Normal_modified|NO-PICTURE graph."}));
    const std::vector<docx::Paragraph> all = doc.paragraphs();
    // The loop stops one short of the end because the check reads the paragraph after the match;
    // the sum on the left also keeps an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].text().startsWith("1. 다음 도표")) {
            EXPECT_EQ(all[i + 1].alignment(), docx::Alignment::Left);
        }
    // 무관한 문장: no box; the footnote right-aligned.
    const int fourth = static_cast<int>(body.indexOf("Normal_left|4. 다음 글에서 전체 흐름과 관계 없는 문장은?"));
    ASSERT_GE(fourth, 0);
    EXPECT_EQ(body.mid(fourth + 1, 2), (QStringList{"Normal_modified|Sleep. ① a ② b", "Normal_right|* replay: 다시 재생하다"}));
}

TEST_F(SetPages, ThePictureAddressIsOneSegmentAndAStallEndsInTime) {
    // Everything that would have a meaning in an address is percent-encoded, so an id gives one
    // path segment: the slash in "../x" becomes %2F, and "?" and "#" start neither a query nor a
    // fragment.
    EXPECT_EQ(exam_picture_url("http://h", "24-03-고1-25"), "http://h/get_image/24-03-1-25.png");
    EXPECT_EQ(exam_picture_url("http://h", "../x"), "http://h/get_image/..%2Fx.png");
    EXPECT_EQ(exam_picture_url("http://h", "a?b#c%d"), "http://h/get_image/a%3Fb%23c%25d.png");

    sorvik::timeouts().image_connect_ms = 1000;
    // The total limit is shorter than the one for connecting, so a server that accepts the request
    // and then stays silent is given up after 300 ms.
    sorvik::timeouts().image_total_ms = 300;
    server.images().set_answer("24-03-1-25.png", sorvik::dev::ImageAnswer::stall());
    QElapsedTimer clock;
    clock.start();
    export_set(kPast, {row("../x // 도표_Normal", "다음 도표는?\nODD graph.\n① a"),
                       row("24-03-고1-25 // 도표_Normal", "다음 도표는?\nSTALLED graph.\n① a"),
                       row("24-03-고1-26 // 목적_Normal", "다음 글의 목적으로 가장 적절한 것은?\nDear Kim,\n① a")});
    // Five seconds leave ample room for writing the booklet on a slow machine while still failing
    // if the stalled request were waited out.
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_TRUE(saved);
    const auto requests = server.images().requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/get_image/..%2Fx.png");
    // The server decodes the segment back to the id with its slash, so the encoding lost nothing.
    EXPECT_EQ(requests[0].name, "../x.png");
    const QString base = QString::fromStdString(server.base_url());
    const QStringList errors = h.messages(sorvik::LogLevel::Error);
    // Just the stall counts as an error. The picture that the server does not have is a warning,
    // as in the test before, so it does not show up in this list.
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Exception fetching image from " + base + "/get_image/24-03-1-25.png: "));
    EXPECT_EQ(records("1. 기출문제세트1").size(), 3u) << "the export goes on after the stalled picture";
}

TEST_F(SetPages, SummaryLayoutsWithAndWithoutChoices) {
    const docx::Document doc = export_set(
        kMock, {row("11 // 요약_Normal",
                    "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
                    "Habits are (A)____ and (B)____.\n(A) - (B)\n① built - kept",
                    "①", "해설", "The [passage] text."),
                row("12 // 요약_Normal", "Only a <summary> sentence (A)____.", "②", "해설", "Second passage.")});
    ASSERT_TRUE(saved);
    const QStringList body = body_from(doc, "1. 실전모의고사 1회");
    // The stored instruction speaks of the text above ("윗글"), the title of the text below ("다음
    // 글"). Then come the passage, the arrow, the sentence in a box of its own, the heading of the
    // two columns and the choices, with the hyphen of "built - kept" turned into tabs and dots.
    EXPECT_EQ(body.mid(1, 6),
              (QStringList{"Normal_left|1. 다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
                           "Normal_modified_box|The passage text.", "Normal_modified|⇩",
                           "Normal_modified_box|Habits are (A)____ and (B)____.",
                           "Normal_modified|          (A)\t\t       (B)", "Normal_modified|① built\t...\t kept"}));
    const int second = static_cast<int>(body.indexOf("Normal_modified_box|Second passage."));
    ASSERT_GE(second, 0);
    EXPECT_EQ(body.mid(second + 1, 2), (QStringList{"Normal_modified|⇩", "Normal_modified_box|Only a summary sentence (A)____."}));
    // The pipe in the searched text matters: without it "Normal_modified_box" would match too.
    EXPECT_FALSE(body.mid(second + 3).join("\n").contains("Normal_modified|")) << "no choice lines without \"(A) -\"";
}

TEST_F(SetPages, EmphasisOfTheTitleLines) {
    const docx::Document doc = export_set(
        kMock, {row("11 // 함축의미_Normal",
                    "He said [[a piece of cake]].\nWhich of the following is the most appropriate meaning of the bracketed "
                    "expression?\n① easy"),
                row("12 // 내용일치_Normal", "(1) a ❮ T / F ❯\n(2) b ❮ T / F ❯", "(1) T\n(2) F\n(3) T\n(4) F\n(5) F")});
    ASSERT_TRUE(saved);
    // The phrase in double brackets is taken from the passage into the title, in place of the
    // English question line.
    const docx::Paragraph first = paragraph_with(doc, "1. 밑줄 친 a piece of cake가 다음 글에서 의미하는 바로 가장 적절한 것은?");
    ASSERT_TRUE(first);
    // The flag stays false if the phrase is not a run of its own, so this also checks where the
    // title is cut.
    bool underlined = false;
    for (const docx::Run& r : first.runs())
        if (r.text() == "a piece of cake") underlined = r.bold().value_or(false) && r.underline().value_or(false);
    EXPECT_TRUE(underlined);
    // The title's count comes from the stored key: of the five statements the first and third are
    // marked T, which gives "2개" here and "①③" as the answer below.
    const docx::Paragraph second = paragraph_with(doc, "2. 다음 글의 내용과 일치하는 것을 2개 고르시오.");
    ASSERT_TRUE(second);
    bool count_marked = false;
    for (const docx::Run& r : second.runs())
        if (r.text() == "2개") count_marked = r.bold().value_or(false);
    EXPECT_TRUE(count_marked);
    EXPECT_EQ(records("1. 실전모의고사 1회")[1].answer, "①③");
}

TEST_F(SetPages, ASetWhoseRowsAreAllPassedOverKeepsItsHeadingOnly) {
    // The set has one row with an error text and one with an empty question, so nothing in it can
    // be written, while the type sheet beside it keeps the export going.
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}},
                                      {kMock, {row("11 // 빈칸추론_Normal", "Error"), row("12 // 주제_Normal", "")}},
                                      {"빈칸추론_Normal", {row("1", blank_item("TYPE"))}}});
    h.box = "1";
    ASSERT_TRUE(h.run({{kMock, true}, {"빈칸추론_Normal", true}}, {kMock, "빈칸추론"}));
    const docx::Document doc = docx::Document::open(h.output_path());
    const auto sections = outline(doc);
    EXPECT_EQ(sections[0].in_style("Heading 1"), QStringList{"1. 실전모의고사 1회"});
    EXPECT_EQ(sections[1].in_style("Heading 1"), QStringList{"2. 빈칸추론_Normal"});
    // A set that wrote no question has no entry at all, rather than an empty one.
    EXPECT_EQ(h.converter->sections_dict().find("1. 실전모의고사 1회"), nullptr);
    QStringList answer_headings;
    for (const auto& s : sections) answer_headings += s.in_style("Heading_ans");
    // The second section keeps its number 2 although the first has no answers. Its heading appears
    // twice, once over the answer section and once over the quick answers.
    EXPECT_EQ(answer_headings, (QStringList{"2. 빈칸추론_Normal_정답", "2. 빈칸추론_Normal_정답"}))
        << "neither an answer section nor a quick-answer block for the set";

    // A set of nothing but passed-over rows, alone: nothing to export.
    ConverterHarness alone;
    make_workbook(alone.workbook_path(), {{"대기열", {{"1", "지문"}}}, {kMock, {row("11 // 빈칸추론_Normal", "Error")}}});
    // The run reports failure and signals once that there is nothing to export, instead of writing
    // a booklet with a bare heading.
    EXPECT_FALSE(alone.run({{kMock, true}}, {kMock}));
    EXPECT_EQ(alone.nothing_to_export, 1);
    EXPECT_FALSE(QFileInfo::exists(alone.output_path()));
}

// A vocabulary item that asks for every wrong word: its title says so, the stored sentence is
// not repeated below the box, and the key gives both numerals.
TEST_F(SetPages, MockVocabularyWithTwoAnswersAsksForAllOfThem) {
    // The two rows differ in the stored sentence, which asks for all wrong words in the first, and
    // in the number of numerals in the key. Their titles have to differ accordingly.
    const docx::Document doc = export_set(
        kMock, {row("11 // 어휘3단계_Hard",
                    "Streets ①<absorb> heat and rarely ②<warm up>. Trees ③<mitigate> it; their leaves ④<shade> the "
                    "ground, and tree-lined streets are ⑤<warmer>.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.",
                    "②⑤"),
                row("12 // 어휘3단계_Normal",
                    "One ①<word> only.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.", "①")});
    ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();
    const QStringList body = body_from(doc, "1. 실전모의고사 1회");
    EXPECT_EQ(body.mid(1, 3),
              (QStringList{"Normal_left|1. 다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것을 모두 고르시오.",
                           "Normal_modified_box|Streets ①absorb heat and rarely ②warm up. Trees ③mitigate it; their leaves "
                           "④shade the ground, and tree-lined streets are ⑤warmer.",
                           "Normal_modified|"}))
        << "nothing below the box but the closing blank line";
    EXPECT_TRUE(body.contains("Normal_left|2. 다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?"));
    // One hit is expected and it is the new title of question 1; the title of question 2 ends in
    // "것은?". A stored sentence left in the text would raise the count.
    EXPECT_EQ(body.filter("고르시오.").size(), 1) << "the stored sentences are gone";
    EXPECT_EQ(records("1. 실전모의고사 1회").front().answer, "②⑤");
}

// In a set of two columns the composition's answer line takes the column's width, as in the
// question sections; a line of the page's width would wrap in the column.
TEST_F(SetPages, CompositionAnswerLineIsAsWideAsTheSetsColumn) {
    // Both composition types are there because each has to give an answer line; the filter below
    // therefore expects two equal lines for each setting.
    const Rows rows = {row("11 // 영작1_Normal", "다음의 밑줄 친 우리말을 영작하시오. (7단어)\nText <우리말>.\n[보기] a, b", ""),
                       row("12 // 영작2_Hard", "[보기]에 주어진 단어를 활용하여 영작하시오. (8단어)\nText [[a part]].\n[보기] c", "")};
    // The line is 48 signs long in a set of two columns and 92 in one column.
    for (const auto& [two_columns, width] : {std::pair{true, 48}, std::pair{false, 92}}) {
        SCOPED_TRACE(width);
        h.settings.two_column = two_columns;
        const docx::Document doc = export_set(kMock, rows);
        ASSERT_TRUE(saved);
        EXPECT_EQ(doc.sections()[0].column_count(), two_columns ? 2 : 1);
        EXPECT_EQ(body_from(doc, "1. 실전모의고사 1회").filter(QRegularExpression("→")),
                  (QStringList{"Normal_modified| → " + QString(width, '_'), "Normal_modified| → " + QString(width, '_')}));
    }
}

// The completion line names exactly the items the booklet leaves out: long reading items that
// hold no sub-question (as a bank may hand them out) leave no trace in the booklet - no label,
// no passage, no number - and an item with its sub-questions is not named.
TEST_F(SetPages, CompletionLineNamesExactlyWhatTheBookletLeavesOut) {
    Rows rows;
    // Sixteen single questions, 18 to 33, take the numbers 1 to 16, so the first long item that is
    // printed has to start at 17.
    for (int i = 18; i <= 33; ++i)
        rows.push_back(row(QString("24-03-고1-%1 // 목적_Normal").arg(i), "다음 글의 목적으로 가장 적절한 것은?\nDear Kim,\n① a"));
    struct Item {
        QString id;
        QString type;
        QString marker;  // a word of its passage
        // Decides which question text the row gets below: one with the markers of its
        // sub-questions, or one that goes straight to the choices and so holds no sub-question.
        bool printed;
    };
    const std::vector<Item> items = {
        {"24-03-고1-41~42", "장문독해1_Normal", "HABITS", false},
        {"24-03-고1-43~45", "장문독해2_Normal", "JOURNEY", false},
        {"24-06-고1-41~42", "장문독해1_Normal", "MEMORY", true},
    };
    for (const Item& item : items) {
        const QString question = item.printed
                                     ? "다음 글을 읽고, 물음에 답하시오.\n" + item.marker +
                                           " passage.\n문제1) 윗글의 제목으로 가장 적절한 것은?\n① a\n문제2) 윗글의 요지는?\n① b"
                                     : "윗글의 제목으로 가장 적절한 것은?\n① Make It Easy\n② Motivation";
        // The marker also goes into the separate passage column, so a left-out item whose passage
        // were printed from there would be noticed.
        rows.push_back(row(item.id + " // " + item.type, question, "②", "[해설] 해설", item.marker + " passage of the bank."));
    }
    const docx::Document doc = export_set(kPast, rows);
    ASSERT_TRUE(saved) << h.all_messages().join("\n").toStdString();
    const QString body = body_from(doc, "1. 기출문제세트1").join("\n");
    const QString completion = h.all_messages().last();
    ASSERT_TRUE(completion.startsWith("추출하지 않은 지문: 2개")) << completion.toStdString();
    for (const Item& item : items) {
        SCOPED_TRACE(item.id.toStdString());
        // The two checks are opposites: an item is either found in the booklet by its marker or
        // named in the completion line by its id, and not both.
        EXPECT_EQ(body.contains(item.marker), item.printed);
        EXPECT_EQ(completion.contains(item.id), !item.printed);
    }
    // This would be the label of the second item if left-out items used numbers: the first would
    // take 17 and 18, the second 19 to 21.
    EXPECT_FALSE(body.contains("[19~21]"));
    EXPECT_TRUE(body.contains("[17~18] 다음 글을 읽고, 물음에 답하시오.")) << "the printed item takes the next numbers";
    EXPECT_EQ(records("1. 기출문제세트1").size(), 16u + 2u);
}

// A question's first line (its title, a long item's label, a sub-question) keeps with the
// first lines of what follows it, a long passage's part label with its part, the line before a
// footnote with the footnote, a box that fits its column with itself and with what follows it
// (a long reading's parts but the last with nothing after them, its end with its first
// question), the stem with the first choice, the summary's arrow with its sentence, a
// composition's example with its answer line, and a question's choices with one another, so
// none of them stands alone at the foot or the head of a page or column; nothing else is held
// together.
TEST_F(SetPages, TitlesLabelsFootnotesAndChoicesKeepWithWhatFollows) {
    // One item for each layout whose paragraphs are held together in a different way: a chart, a
    // boxed passage of two lines, a long item of two questions, an unboxed text with a footnote,
    // and a long item in labelled parts.
    const Rows past = {
        row("24-03-고1-25 // 도표_Normal", "다음 도표의 내용과 일치하지 않는 것은?\nThe graph shows rates.\n① In 2020, a"),
        row("24-03-고1-18 // 목적_Normal", "다음 글의 목적으로 가장 적절한 것은?\nDear Kim,\nLine two.\n① a\n② b"),
        row("24-03-고1-41~42 // 장문독해1_Normal",
            "다음 글을 읽고, 물음에 답하시오.\nLONG passage.\n문제1) 윗글의 제목으로 가장 적절한 것은?\n① a\n문제2) 윗글의 요지는?\n① b",
            "②③"),
        row("24-03-고1-35 // 무관한 문장_Normal", "다음 글에서 전체 흐름과 관계 없는 문장은?\nSleep. ① a ② b\n* sleep: 잠"),
        row("24-03-고1-43~45 // 장문독해2_Normal",
            "다음 글을 읽고, 물음에 답하시오.\n(A)\nFirst part.\n(B)\nSecond part.\n* part: 부분\n"
            "문제1) 순서는?\n① (B)-(A)\n② (A)-(B)\n문제2) 대상은?\n① (a) ② (b) ③ (c) ④ (d) ⑤ (e)\n"
            "문제3) 내용은?\n① x\n② y\n③ z",
            "①②③"),
    };
    // The mock test adds what the past exam does not have here: an answer line to be kept with its
    // example, a summary with its arrow, and a passage with its brackets removed.
    const Rows mock = {
        row("11 // 영작1_Normal", "다음의 밑줄 친 우리말을 영작하시오. (7단어)\nText <우리말>.\n[보기] a, b", ""),
        row("12 // 요약_Normal", "Habits are (A)____ and (B)____.\n(A) - (B)\n① built - kept\n② lost - found", "①", "해설",
            "The passage."),
        row("13 // 빈칸추론_Normal", blank_item("BLANK")),
    };
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}}, {kPast, past}, {kMock, mock}});
    ASSERT_TRUE(h.run({{kPast, true}, {kMock, true}}, {kPast, kMock})) << h.all_messages().join("\n").toStdString();
    const docx::Document doc = docx::Document::open(h.output_path());

    QStringList kept;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        // The answer section has rules of its own and is not part of this check, so the walk stops
        // at its heading.
        if (p.text() == "정답 및 해설") break;
        if (p.keep_with_next().value_or(false)) kept << p.style_name() + "|" + p.text();
    }
    // The list is complete, so a paragraph missing from it must not be kept with the next. In
    // question 2 "① a" is listed and "② b" is not, because the last choice is free to end a page.
    // "First part." is missing since just the last part of a long reading is tied to the question
    // after it. The numbers begin again at 1 in the second set.
    EXPECT_EQ(kept, (QStringList{
                        "Heading 1|1. 기출문제세트1",
                        "Normal_left|1. 다음 도표의 내용과 일치하지 않는 것은?",
                        "Normal_modified|The graph shows rates.",
                        "Normal_left|2. 다음 글의 목적으로 가장 적절한 것은?",
                        "Normal_modified_box|Dear Kim,",
                        "Normal_modified_box|Line two.",
                        "Normal_modified|① a",
                        "Normal_modified|[3~4] 다음 글을 읽고, 물음에 답하시오.",
                        "Normal_modified_box|LONG passage.",
                        "Normal_left|3. 윗글의 제목으로 가장 적절한 것은?",
                        "Normal_left|4. 윗글의 요지는?",
                        "Normal_left|5. 다음 글에서 전체 흐름과 관계 없는 문장은?",
                        "Normal_modified|Sleep. ① a ② b",
                        "Normal_modified|[6~8] 다음 글을 읽고, 물음에 답하시오.",
                        "Normal_modified|(A)",
                        "Normal_modified|(B)",
                        "Normal_modified_box|Second part.",
                        "Normal_right|* part: 부분",
                        "Normal_left|6. 순서는?",
                        "Normal_modified|① (B)-(A)",
                        "Normal_left|7. 대상은?",
                        "Normal_left|8. 내용은?",
                        "Normal_modified|① x",
                        "Normal_modified|② y",
                        "Heading 1|2. 실전모의고사 1회",
                        "Normal_left|1. 다음의 밑줄 친 우리말을 영작하시오. (7단어)",
                        "Normal_modified_box|Text 우리말.",
                        "Normal_modified|[보기] a, b",
                        "Normal_modified|",
                        "Normal_left|2. 다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
                        "Normal_modified_box|The passage.",
                        "Normal_modified|⇩",
                        "Normal_modified_box|Habits are (A)____ and (B)____.",
                        "Normal_modified|          (A)\t\t       (B)",
                        "Normal_modified|① built\t...\t kept",
                        "Normal_left|3. 다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.",
                        "Normal_modified_box|BLANK passage text.",
                        "Normal_modified|① a",
                    }));
}

}  // namespace

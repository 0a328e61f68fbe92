// Shaping of mock-test and past-exam set rows: the keys, every function's six members on a
// row as the mock-test run and the question bank store it, and the rows that make a function
// fail.
#include "export/set_pages_entry.h"
#include "export/set_shaping.h"
#include "shaping_support.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using booklet::SetKind;
using test::ShapingHarness;

// One table row: the key, columns B to E as the sheet stores them, then the members expected back.
// The table uses plain aggregate initialisation, so a new row must fill all ten fields in this
// order; swapping two of them still compiles, because they share one type.
struct Case {
    const char* key;
    // Comes back as the passage when column C has no passage of its own, as for 주제_편집_실모. When
    // column C does hold one, the text cut from there replaces it. 무관한문장_편집_기출 and 도표_편집_기출 return
    // an empty passage instead and put their text in the body.
    const char* passage_b;  // column B
    const char* question;   // column C
    // For the 내용일치 and 내용일치한 rows this is one numbered T or F line per statement, from which the
    // printed answer is worked out. The other rows store the answer as it is printed.
    const char* answer;     // column D
    const char* explanation;
    // The six members (the title is always the row's).
    const char* passage;
    // The instruction expected above the question. Mock-test rows often replace the stored
    // sentence, for example an English one by a Korean one, while past-exam rows mostly carry over
    // their first line. It is empty only for 동형문제_편집_실모.
    const char* question_line;
    // The body below the instruction. Empty is a valid result, as for the grammar rows whose
    // numbered choices stand inside the passage. The two 영작 rows keep the instruction here as well
    // as in question_line.
    const char* question_part;
    // Equal to column D except in the T / F rows, where it lists the numerals of the statements
    // asked for: T at (1) and (3) gives "①③".
    const char* answer_part;
    // Equal to column E except in the T / F rows, which turn "(1)" into "①" to match the rewritten
    // statements. An empty explanation stays empty.
    const char* explanation_part;
};

// Shared by the mock-test and the past-exam summary rows. The last past-exam summary row has no
// instruction in column C and still expects this line, so the function supplies it rather than
// copying it.
const char* const kSummaryLine = "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?";

// The T / F rows ask for whichever letter is rarer. With T F T F F two statements are true, so the
// line asks for 2 matching ones and the answer is ①③; with T T F T F two are false, so it asks for
// 2 that do not match, ③⑤. A single T or a single F drops the count, as in the third and fourth
// rows. The 추론 rows take their count from "(Choose Two)" or "(Choose Three)" in the text, not from
// the answer.
const Case kCases[] = {
    // ---- mock-test rows
    {"내용일치_편집_실모", "원문.", "(1) The city grew. ❮ T / F ❯\n(2) It shrank. ❮ T / F ❯",
     "(1) T\n(2) F\n(3) T\n(4) F\n(5) F", "(1) 맞다. (2) 틀리다.",
     "원문.", "다음 글의 내용과 일치하는 것을 2개 고르시오.", "① The city grew. \n② It shrank. ", "①③", "① 맞다. ② 틀리다."},
    {"내용일치한_편집_실모", "원문.", "(1) 도시가 컸다. ❮ T / F ❯", "(1) T\n(2) T\n(3) F\n(4) T\n(5) F", "",
     "원문.", "다음 글의 내용과 일치하지 않는 것을 2개 고르시오.", "① 도시가 컸다. ", "③⑤", ""},
    {"내용일치_편집_실모", "원문.", "(1) a", "(1) F\n(2) F\n(3) F\n(4) T\n(5) F", "해설",
     "원문.", "다음 글의 내용과 일치하는 것을 고르시오.", "① a", "④", "해설"},
    {"내용일치_편집_실모", "원문.", "(1) a", "(1) T\n(2) T\n(3) F\n(4) T\n(5) T", "해설",
     "원문.", "다음 글의 내용과 일치하지 않는 것을 고르시오.", "① a", "③", "해설"},
    {"추론_편집_실모", "원문.", "Which of the following can be inferred? (Choose Two)\n① a\n② b", "①②", "해설",
     "원문.", "다음 글을 바탕으로 추론할 수 있는 것을 2개 고르시오.\n", "① a\n② b", "①②", "해설"},
    {"추론불가_편집_실모", "원문.", "Which of the following cannot be inferred? (Choose Three)\n① a", "①②③", "해설",
     "원문.", "다음 글을 바탕으로 추론할 수 없는 것을 3개 고르시오.\n", "① a", "①②③", "해설"},
    {"추론_편집_실모", "원문.", "Which of the following can be inferred?\n① a", "①", "해설",
     "원문.", "다음 글을 바탕으로 추론할 수 있는 것을 고르시오.\n", "① a", "①", "해설"},
    // A single-answer text keeps its line even when the answer names two numerals.
    {"어법2단계_편집_실모", "원문.", "The boy ①go to ②school.\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.", "②④", "해설",
     "The boy ①go to ②school.", "다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것은?", "", "②④", "해설"},
    {"어법2단계_편집_실모", "원문.", "The boy ①go.\n밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.\n(2개)", "②④", "해설",
     "The boy ①go.", "다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것을 모두 고르시오.", "(2개)", "②④", "해설"},
    {"어휘3단계_편집_실모", "원문.", "It was ①big.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.", "①", "해설",
     "It was ①big.", "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?", "", "①", "해설"},
    // Two answers asked for: the line says so and the stored sentence is gone from below the box.
    {"어휘3단계_편집_실모", "원문.", "It was ①big and ②small.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.", "②⑤",
     "해설", "It was ①big and ②small.",
     "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것을 모두 고르시오.", "", "②⑤", "해설"},
    {"빈칸추론_편집_실모", "원문.", "The [key] is ____.\nWhich of the following best fits the blank?\n① a\n② b", "①", "해설",
     "The key is ____.", "다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.", "① a\n② b", "①", "해설"},
    // Without the marker the whole text is the passage and the rest is empty.
    {"빈칸추론_편집_실모", "원문.", "The [key] is ____.\n① a", "①", "해설",
     "The key is ____.\n① a", "다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오.", "", "①", "해설"},
    {"함축의미_편집_실모", "원문.",
     "He said [[a piece of cake]] today.\nWhich of the following is the most appropriate meaning of the bracketed "
     "expression?\n① easy\n② hard",
     "①", "해설", "He said [[a piece of cake]] today.", "밑줄 친 [[a piece of cake]]가 다음 글에서 의미하는 바로 가장 적절한 것은?",
     "① easy\n② hard", "①", "해설"},
    {"밑줄의미_편집_실모", "원문.", "Text ⓐ.\nWhich of the following interpretations of ⓐ-ⓔ is NOT correct?\n① ⓐ: x", "①", "해설",
     "Text ⓐ.", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.", "① ⓐ: x", "①", "해설"},
    {"무관한문장_편집_실모", "원문.", "A. ① B. ② C.\n윗글에서 전체 흐름과 관계 없는 문장은?", "②", "해설",
     "A. ① B. ② C.", "다음 글에서 전체 흐름과 관계 없는 문장은?", "", "②", "해설"},
    {"순서_편집_실모", "원문.", "Given.\n(A) x\n(B) y\n① (A)-(B)", "①", "해설",
     "Given.", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.", "(A) x\n(B) y\n① (A)-(B)", "①", "해설"},
    {"삽입_편집_실모", "원문.", "❮ Given sentence. ❯\nText ( ① ) more ( ② ).", "②", "해설",
     "Given sentence.", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.", "Text ( ① ) more ( ② ).", "②", "해설"},
    {"주제_편집_실모", "원문.", "What is the most suitable topic?\n① a\n② b", "①", "해설",
     "원문.", "다음 글의 주제로 가장 적절한 것은?", "① a\n② b", "①", "해설"},
    {"제목_편집_실모", "원문.", "What is the most suitable title?\n① a", "①", "해설",
     "원문.", "다음 글의 제목으로 가장 적절한 것은?", "① a", "①", "해설"},
    {"요지_편집_실모", "원문.", "윗글의 요지로 가장 적절한 것은?\n① a", "①", "해설",
     "원문.", "다음 글의 요지로 가장 적절한 것은?", "① a", "①", "해설"},
    {"요약_편집_실모", "원문.", "Sum (A)____.\n(A) - (B)\n① a - b", "①", "해설",
     "원문.", kSummaryLine, "Sum (A)____.\n(A) - (B)\n① a - b", "①", "해설"},
    {"영작1_편집_실모", "원문.", "다음의 밑줄 친 우리말을 영작하시오. (8단어)\nText <우리말>.\n[보기] a, b", "Answer.", "해설",
     "원문.", "다음의 밑줄 친 우리말을 영작하시오. (8단어)", "다음의 밑줄 친 우리말을 영작하시오. (8단어)\nText <우리말>.\n[보기] a, b",
     "Answer.", "해설"},
    {"영작2_편집_실모", "원문.", "Text <우리말>.\n[보기]에 주어진 단어를 배열하시오. (7단어)\n[보기] a / b", "", "해설",
     "원문.", "[보기]에 주어진 단어를 배열하시오. (7단어)", "Text <우리말>.\n[보기]에 주어진 단어를 배열하시오. (7단어)\n[보기] a / b", "",
     "해설"},
    {"동형문제_편집_실모", "원문.", "[Passage]\nP\n[Question]\n주제는?\n① a", "①", "해설",
     "[Passage]\nP", "", "주제는?\n① a", "①", "해설"},

    // ---- past-exam rows
    {"목적_편집_기출", "원문.", "다음 글의 목적으로 가장 적절한 것은?\nDear [Mr.] Kim, I am writing.\n① to thank\n② to ask", "②",
     "해설", "Dear Mr. Kim, I am writing.", "다음 글의 목적으로 가장 적절한 것은?", "① to thank\n② to ask", "②", "해설"},
    {"제목_편집_기출", "원문.", "다음 글의 제목으로 가장 적절한 것은?\nText.", "②", "해설",
     "Text.", "다음 글의 제목으로 가장 적절한 것은?", "", "②", "해설"},
    {"함축의미_편집_기출", "원문.",
     "밑줄 친 make a splash가 다음 글에서 의미하는 바로 가장 적절한 것은?\nShe wanted to [make a splash].\n① be noticed\n② swim",
     "①", "해설", "She wanted to [make a splash].", "밑줄 친 [make a splash]가 다음 글에서 의미하는 바로 가장 적절한 것은?",
     "① be noticed\n② swim", "①", "해설"},
    {"안내문_편집_기출", "원문.", "Summer Camp에 관한 다음 안내문의 내용과 일치하지 않는 것은?\nSummer [Camp]\n- Date: July\n① a\n② b",
     "②", "해설", "Summer Camp\n- Date: July", "Summer Camp에 관한 다음 안내문의 내용과 일치하지 않는 것은?", "① a\n② b", "②", "해설"},
    {"어휘_편집_기출", "원문.", "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?\nIt was ①big.", "①", "해설",
     "It was ①big.", "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?", "", "①", "해설"},
    // Two answers asked for: the line says so and the stored sentence is gone from below the box.
    {"어휘3단계_편집_실모", "원문.", "It was ①big and ②small.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.", "②⑤",
     "해설", "It was ①big and ②small.",
     "다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것을 모두 고르시오.", "", "②⑤", "해설"},
    {"빈칸추론_편집_기출", "원문.", "다음 빈칸에 들어갈 말로 가장 적절한 것은?\nText [blank] ____.\n① a", "①", "해설",
     "Text blank ____.", "다음 빈칸에 들어갈 말로 가장 적절한 것은?", "① a", "①", "해설"},
    {"연결어_편집_기출", "원문.",
     "다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nText (A) ____ more (B) ____.\n(A) - (B)\n① However - Thus", "①",
     "해설", "Text (A) ____ more (B) ____.", "다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
     "(A) - (B)\n① However - Thus", "①", "해설"},
    {"무관한문장_편집_기출", "원문.", "다음 글에서 전체 흐름과 관계 없는 문장은?\nIntro. ① s1 ② s2\n* note: 각주", "②", "해설",
     "", "다음 글에서 전체 흐름과 관계 없는 문장은?", "Intro. ① s1 ② s2\n* note: 각주", "②", "해설"},
    {"도표_편집_기출", "원문.", "다음 도표의 내용과 일치하지 않는 것은?\nThe graph shows rates.\n① In 2020, a", "①", "해설",
     "", "다음 도표의 내용과 일치하지 않는 것은?", "The graph shows rates.\n① In 2020, a", "①", "해설"},
    {"순서_편집_기출", "원문.", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nGiven.\n(A) a\n(B) b\n① (A)-(B)", "①",
     "해설", "Given.", "주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.", "(A) a\n(B) b\n① (A)-(B)", "①", "해설"},
    {"삽입_편집_기출", "원문.", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.\n[[Given sentence.]]\nText ( ① ).",
     "①", "해설", "Given sentence.", "글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.", "Text ( ① ).", "①", "해설"},
    {"요약_편집_기출", "Passage text.",
     "다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nPassage text.\n* footnote: 각주\n"
     "↓\nPeople (A)__________ when they (B)__________.\n(A) - (B)\n① a - b",
     "①", "해설", "Passage text.\n* footnote: 각주", kSummaryLine,
     "People (A)__________ when they (B)__________.\n(A) - (B)\n① a - b", "①", "해설"},
    {"요약_편집_기출", "Passage text.", "Passage text.\n(A) - (B)\n① a - b", "①", "해설",
     "Passage text.", kSummaryLine, "", "①", "해설"},
    {"장문독해1_편집_기출", "원문.", "다음 글을 읽고, 물음에 답하시오.\nLong text.\n문제1) 제목?\n① a\n문제2) 낱말?\n① (a) ② (b)", "①②",
     "해설", "Long text.", "다음 글을 읽고, 물음에 답하시오.", "문제1) 제목?\n① a\n문제2) 낱말?\n① (a) ② (b)", "①②", "해설"},
};

// Runs the whole table through shape_question, which picks the function by key, and compares each
// member of the result with the row. Keys may repeat in the table, since one function can need
// several rows to show its branches.
TEST(SetShaping, EachFunctionGivesItsSixMembers) {
    for (const Case& c : kCases) {
        // A new harness per row keeps the log of one row out of the next, so the messages printed
        // on a failure belong to this row alone.
        ShapingHarness h;
        ShapingContext context = h.context();
        // The members are set by position: title, then columns B, C, D and E. The title is a fixed
        // "3.", because no function here changes it.
        const ShapingInput row{QStringLiteral("3."), c.passage_b, c.question, c.answer, c.explanation};
        const ShapingOutcome out = shape_question(c.key, row, context);
        // Column C is part of the trace because several rows share a key and the key alone would
        // not tell which one failed.
        SCOPED_TRACE(std::string(c.key) + " / " + c.question);
        // An ASSERT inside the loop ends the whole test, so the first row that is not shaped hides
        // the results of the rows after it. The logged errors are printed because they hold the
        // reason.
        ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped) << h.messages(LogLevel::Error).join("\n").toStdString();
        // Building a ShapedQuestion turns the literals into QString once, in the order title,
        // passage, line, body, answer, explanation.
        const ShapedQuestion expected{QStringLiteral("3."), c.passage, c.question_line, c.question_part, c.answer_part,
                                      c.explanation_part};
        // Members are compared one at a time, so a failure names the member that differs and the
        // remaining ones are still checked.
        EXPECT_EQ(out.question.passage, expected.passage);
        EXPECT_EQ(out.question.question_line, expected.question_line);
        EXPECT_EQ(out.question.question_part, expected.question_part);
        EXPECT_EQ(out.question.answer_part, expected.answer_part);
        EXPECT_EQ(out.question.explanation_part, expected.explanation_part);
        EXPECT_EQ(out.question.title, expected.title);
    }
}

TEST(SetShaping, RowsThatMakeAFunctionFail) {
    // Each entry is key, column C, column D. The first order row fails although "(B) y" is well
    // formed, because "(A)x" has no space after the label. "문제 1)" with a space does not count as
    // the "문제1)" that the long-reading functions split at. In the T / F rows, none or five true
    // leaves no rarer letter to ask for, and a chosen line must carry a number from 1 to 5 to
    // become a numeral.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"순서_편집_실모", "Given.\n(A)x\n(B) y", "①"},
        {"순서_편집_기출", "Given text without parts.", "①"},
        {"장문독해1_편집_기출", "다음 글을 읽고, 물음에 답하시오.\nLong text.\n① a", "①②"},
        {"장문독해2_편집_기출", "Long text.\n문제 1) a", "①②③"},
        {"내용일치_편집_실모", "(1) a", "(1) F\n(2) F\n(3) F\n(4) F\n(5) F"},  // no true statement
        {"내용일치_편집_실모", "(1) a", "(1) T\n(2) T\n(3) T\n(4) T\n(5) T"},  // five
        {"내용일치한_편집_실모", "(1) a", "T\n(2) F\n(3) F"},                   // chosen line without a number
        {"내용일치_편집_실모", "(1) a", "(6) T\n(2) F"},                        // above 5
    };
    for (const auto& [key, question, answer] : cases) {
        // The check below expects exactly one error, which holds only if every row starts with an
        // empty log.
        ShapingHarness h;
        ShapingContext context = h.context();
        const ShapingInput row{QStringLiteral("2."), QStringLiteral("원문."), question, answer, QStringLiteral("해설")};
        const ShapingOutcome out = shape_question(key, row, context);
        SCOPED_TRACE(std::string(key) + " / " + answer);
        // EXPECT rather than ASSERT, so the fallback members of the same row are still compared
        // when the status is wrong.
        EXPECT_EQ(out.status, ShapingOutcome::Status::Failed);
        // The page prints the row with an empty question line and body.
        EXPECT_EQ(out.question.question_line, QString());
        EXPECT_EQ(out.question.question_part, QString());
        // On failure the passage falls back to column B, even for functions that would otherwise
        // cut it from column C.
        EXPECT_EQ(out.question.passage, QStringLiteral("원문."));
        // The answer comes back as stored: "(6) T\n(2) F" stays two lines and is not turned into
        // numerals.
        EXPECT_EQ(out.question.answer_part, QString(answer));
        const QStringList errors = h.messages(LogLevel::Error);
        // ASSERT, because the next line reads errors[0], which must exist.
        ASSERT_EQ(errors.size(), 1);
        // Only the prefix with the key is fixed; the text after the colon depends on what went
        // wrong and is left open.
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error executing %1: ").arg(key))) << errors[0].toStdString();
    }
}

// The past-exam function gives plain text whatever the column setting, unlike 연결어_편집, which writes
// its own paragraphs and breaks four options over two lines in two columns.
TEST(SetShaping, ConnectivesOfAPastExamShapeAlikeInTwoColumns) {
    ShapingHarness h;
    // No document is handed over, so the function has to succeed on text alone; the second
    // argument turns two columns on.
    ShapingContext context = h.context(nullptr, true);
    const ShapingInput row{"1.", "원문.", "다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nText.\n(A) - (B)\n① a - b", "①", "해설"};
    const ShapingOutcome out = shape_question("연결어_편집_기출", row, context);
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped);
    // The "(A) - (B)" heading and the options stay together in the body, with no tabs put in for
    // the columns.
    EXPECT_EQ(out.question.question_part, "(A) - (B)\n① a - b");
    // find gives a pointer, so it is checked for null before the flags are read through it.
    const ShapingEntry* entry = FUNCTION_MAP.find("연결어_편집_기출");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->takes_two_column);
    EXPECT_FALSE(entry->writes_document);
}

// Ties the row types of the sheets to the function table: a type must give the expected key, and
// that key must exist in FUNCTION_MAP, or a row of that type would have no function to shape it.
TEST(SetShaping, KeysOfTheRowTypes) {
    // The cases show what the key drops: the part from the underscore on, the brackets in 내용일치(한),
    // which becomes 내용일치한, and the space in 무관한 문장. The set kind alone decides the ending, so
    // 무관한문장 exists once for each kind.
    const std::vector<std::tuple<QString, SetKind, QString>> cases = {
        {"빈칸추론_Hard", SetKind::MockTest, "빈칸추론_편집_실모"},
        {"내용일치(한)_Normal", SetKind::MockTest, "내용일치한_편집_실모"},
        {"동형문제_Normal", SetKind::MockTest, "동형문제_편집_실모"},
        {"무관한문장_Hard", SetKind::MockTest, "무관한문장_편집_실모"},
        {"무관한 문장_Normal", SetKind::PastExam, "무관한문장_편집_기출"},
        {"목적_Normal", SetKind::PastExam, "목적_편집_기출"},
        {"장문독해2_Normal", SetKind::PastExam, "장문독해2_편집_기출"},
    };
    for (const auto& [type, kind, key] : cases) {
        EXPECT_EQ(booklet::set_shaping_key(type, kind), key) << type.toStdString();
        EXPECT_TRUE(FUNCTION_MAP.contains(key)) << key.toStdString();
    }
    // Counting by ending catches a function that is added to or removed from the map without a
    // change here.
    int mock = 0, past = 0;
    for (const auto& [key, entry] : FUNCTION_MAP.entries()) {
        if (key.endsWith("_편집_실모")) ++mock;
        if (key.endsWith("_편집_기출")) ++past;
    }
    // These 19 are the distinct mock-test keys of kCases, so a new mock-test function needs a row
    // there as well as a new count.
    EXPECT_EQ(mock, 19);
    // One more than the 19 types listed below; the twentieth is 연결어_편집_기출, which has its own test
    // above.
    EXPECT_EQ(past, 20);
    // Goes through the types with their _Normal ending, since the lookup must work from what a
    // sheet holds and not from a finished key.
    for (const char* type : {"목적", "심경", "주장", "함축의미", "요지", "주제", "제목", "도표", "일치", "안내문", "어법", "어휘",
                                "빈칸추론", "무관한 문장", "순서", "삽입", "요약", "장문독해1", "장문독해2"})
        EXPECT_TRUE(FUNCTION_MAP.contains(booklet::set_shaping_key(QString(type) + "_Normal", SetKind::PastExam))) << type;
}

}  // namespace
}  // namespace sorvik

// The shaping functions that only cut and rewrite text, as a table of rows run through
// FUNCTION_MAP: key, question cell and answer in; passage, body, answer and explanation out.
#include "shaping_support.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using test::make_row;
using test::ShapingHarness;

// The input cells and the expected passage and body of one row. The answer serves as both input
// and expectation, since these functions hand it back untouched.
struct CutCase {
    // Becomes the last part of the test name, so it must be unique in the table and use only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* key;
    QString result;
    QString answer;
    // "원문 지문" is the passage that make_row puts into each row; a case that expects it shows that
    // the function found no passage in the question cell and left the row's own in place.
    QString passage;  // expected
    QString body;     // expected
};

// Answer and explanation pass unchanged through every function of this table.
const std::vector<CutCase>& cut_cases() {
    // For the grammar key "②④" turns 것을 into 것을 모두, while "③\n" still counts as one answer, so
    // numerals are counted and not characters. Without its marker, blank inference returns all the
    // text as the passage and an empty body. The same-form row splits at the first [Question] and
    // deletes the later one. Outer blanks matter: blank inference trims them, the vocabulary
    // summary keeps those before its passage, and the last two rows keep every blank and line
    // break.
    static const std::vector<CutCase> cases = {
        {"vocabulary_choice_cut", "어휘3단계_편집",
         "He ①[rose] and ②<fell>.\n밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.\n", "②",
         "He ①[rose] and ②<fell>.", "밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오."},
        {"grammar_choice_single_answer", "어법2단계_편집",
         "She ①[go] home.\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.", "③", "She ①[go] home.",
         "밑줄 친 부분 중 어법상 틀린 것을 고르시오."},
        {"grammar_choice_two_answers_asks_for_all", "어법2단계_편집",
         "She ①[go] ②[were].\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\n", "②④",
         "She ①[go] ②[were].", "밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오."},
        {"grammar_choice_line_break_after_one_numeral", "어법2단계_편집",
         "She ①[go].\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.", "③\n", "She ①[go].",
         "밑줄 친 부분 중 어법상 틀린 것을 고르시오."},
        {"underlined_meaning_understanding", "밑줄의미_편집",
         "Text ⓐ[one].\nWhich of the following understanding for ⓐ-ⓔ is NOT correct?\n① a\n② b",
         "①", "Text ⓐ[one].", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.\n① a\n② b"},
        {"underlined_meaning_interpretations", "밑줄의미_편집",
         "Text.\nWhich of the following interpretations of ⓐ-ⓔ is NOT correct?\n① a", "①",
         "Text.", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.\n① a"},
        {"implied_meaning_takes_first_double_bracket", "함축의미_편집",
         "He [[kept the ball rolling]] and [[x]].\nWhich of the following is the most appropriate "
         "meaning of the bracketed expression?\n① go on",
         "①", "He [[kept the ball rolling]] and [[x]].",
         "밑줄 친 [[kept the ball rolling]]가 다음 글에서 의미하는 바로 가장 적절한 것은?\n① go on"},
        {"implied_meaning_without_brackets", "함축의미_편집",
         "Plain text.\nWhich of the following is the most appropriate meaning of the bracketed "
         "expression?\n① a",
         "①", "Plain text.", "밑줄 친 [[]]가 다음 글에서 의미하는 바로 가장 적절한 것은?\n① a"},
        {"blank_inference", "빈칸추론_편집", "  It is [      ].\n\nWhich of the following best fits?\n① x",
         "①", "It is [      ].", "Which of the following best fits?\n① x"},
        {"blank_inference_without_marker_keeps_all", "빈칸추론_편집", "  No marker here.\n① x ",
         "①", "No marker here.\n① x", ""},
        {"order", "순서_편집", "Given text.\n(A) aaa\n(B) bbb\n", "②", "Given text.",
         "(A) aaa\n(B) bbb"},
        {"insertion", "삽입_편집", "\n❮ The given sentence. ❯\nText ( ① ) more ( ② ).\n", "②",
         "The given sentence.", "Text ( ① ) more ( ② )."},
        {"insertion_without_given_sentence", "삽입_편집", " Text ( ① ) more.\n", "①", "",
         "Text ( ① ) more."},
        {"vocabulary_summary", "어휘종합_편집", "  Passage line.\n\n(1) first?\n(2) second?\n", "a",
         "  Passage line.", "(1) first?\n\n(2) second?"},
        {"content_summary", "내용종합_편집", "  Intro\n(1) a\n(2) b  ", "a", "원문 지문",
         "Intro\n\n(1) a\n\n(2) b"},
        {"same_form", "동형문제_편집", "[Passage]\nText\n[Question]\nWhat is it?\n[Question] more",
         "②", "[Passage]\nText", "What is it?\n more"},
        {"definition_question", "영영정의문제_편집",
         "Passage text\n아래 주어진   영영정의에 해당하는 단어는?\n① a", "①", "Passage text",
         "아래 주어진 영영정의에 해당하는 단어는?\n① a"},
        {"definition_question_without_marker", "영영정의문제_편집", "  Only a question.\n", "①",
         "원문 지문", "Only a question."},
        {"content_match_passes_unchanged", "내용일치_편집", "  (1) A ❮ T / F ❯\n", "(1) T",
         "원문 지문", "  (1) A ❮ T / F ❯\n"},
        {"custom_passes_unchanged", "커스텀_편집", "free text\n", "x", "원문 지문", "free text\n"},
    };
    return cases;
}

// Has no state of its own; it only carries the table row to the test body, which builds its own
// harness.
class CutShaping : public ::testing::TestWithParam<CutCase> {};

// Runs once for each table row as a separate test, so a failing row does not stop the others.
TEST_P(CutShaping, GivesPassageAndBody) {
    const CutCase& c = GetParam();
    ShapingHarness h;
    ShapingContext context = h.context();
    const ShapingOutcome out =
        shape_question(QString::fromUtf8(c.key), make_row(c.result, c.answer), context);
    // The members mean nothing unless the row was shaped, so the test stops here and prints the
    // logged reason.
    ASSERT_EQ(out.status, ShapingOutcome::Status::Shaped) << h.messages(LogLevel::Error).join('\n').toStdString();
    EXPECT_EQ(out.question.title, QStringLiteral("7"));
    EXPECT_EQ(out.question.passage, c.passage);
    // These keys leave the instruction at the head of the body. Their counterparts ending in
    // _편집_실모 move it into question_line, so the two families must not be mixed up.
    EXPECT_EQ(out.question.question_line, QString());
    EXPECT_EQ(out.question.question_part, c.body);
    // Compared with the input itself, including the line break at the end of "③\n".
    EXPECT_EQ(out.question.answer_part, c.answer);
    EXPECT_EQ(out.question.explanation_part, QStringLiteral("해설"));
    // Nothing at any level may be logged, not even for the rows that lack their marker: falling
    // back to the whole text is a normal result there.
    EXPECT_TRUE(h.log->records().empty());
}

// The lambda replaces the default numeric suffix, so a failure is reported by the name of the row
// and keeps that name when rows are inserted before it.
INSTANTIATE_TEST_SUITE_P(Table, CutShaping, ::testing::ValuesIn(cut_cases()),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

// The order function needs an "(A)" to split at. Unlike blank inference it has no fallback without
// its marker, so the row fails and the error is logged under its key.
TEST(CutShapingFailure, OrderWithoutItemsTakesTheFailurePath) {
    ShapingHarness h;
    ShapingContext context = h.context();
    const ShapingInput row = make_row(QStringLiteral("Given text without items."), QStringLiteral("②"));
    const ShapingOutcome out = shape_question(QStringLiteral("순서_편집"), row, context);
    EXPECT_EQ(out.status, ShapingOutcome::Status::Failed);
    // The row prints with its own passage, answer and explanation and an empty body.
    EXPECT_EQ(out.question, (ShapedQuestion{QStringLiteral("7"), QStringLiteral("원문 지문"), QString(),
                                            QString(), QStringLiteral("②"), QStringLiteral("해설")}));
    const QStringList errors = h.messages(LogLevel::Error);
    // Stops before errors[0] is read from an empty list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error executing 순서_편집: "))) << errors[0].toStdString();
}

}  // namespace
}  // namespace sorvik

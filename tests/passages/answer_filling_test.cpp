// Answer filling on pasted exam questions: sections and titles, the preparation, every kind's
// treatment with the examples teachers paste, the warnings that change nothing, the notes and
// the final pass.
#include "passages/answer_filling.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using namespace passages;

const QStringList kStemPrefixes = {"다음 글", "주어진 글", "밑줄", "다음 빈칸", "글의 흐름", "윗 글", "윗글", "다음 밑줄", "→"};
const QStringList kStemPhrases = {"내용과 일치하는 것은", "내용과 일치하지 않는 것은"};

AnswerFillingResult fill(const QString& text, const QString& triggers = {}) {
    AnswerFillingInputs in;
    in.text = text;
    in.triggers_text = triggers;
    in.stem_prefixes = kStemPrefixes;
    in.stem_phrases = kStemPhrases;
    return fill_answers(in);
}

QString filled(const QString& text, const QString& triggers = {}) {
    const auto r = fill(text, triggers);
    EXPECT_EQ(r.outcome, AnswerFillingResult::Filled) << r.warning.toStdString() << " for\n" << text.toStdString();
    EXPECT_FALSE(r.text.contains(QStringLiteral("►")));
    EXPECT_FALSE(r.text.contains('[') || r.text.contains(']')) << r.text.toStdString();
    return r.text;
}

const QString kBlankStem = "다음 빈칸에 들어갈 말로 가장 적절한 것은?";

TEST(AnswerFilling, BlankKindFillsTheAnswerByLineOrMarkWithTheArticle) {
    EXPECT_EQ(filled("[문제] 1\n" + kBlankStem + "\nIt was a(n) ___ of the tree.\n① apple\n② banana\n정답 1"),
              "문제 1\nIt was an apple of the tree.");
    EXPECT_EQ(filled("[문제] 1\n" + kBlankStem + "\nIt was a(n) ___ of the tree.\n① apple\n② bananaㅁ"),
              "문제 1\nIt was a banana of the tree.");
    // Options in one line are put on lines of their own first.
    EXPECT_EQ(filled("[문제] 2\nThe ___ fell.\n① a ② b ③ c ④ d ⑤ e\n정답 ③"), "문제 2\nThe c fell.");
    // A run of blanks stands for the blank: one blank, the answer and one blank.
    EXPECT_EQ(filled("[문제] 3\nIt was      that mattered.\n① apple\n② pear\n정답: 1"),
              "문제 3\nIt was apple that mattered.");
}

TEST(AnswerFilling, ItemIdTitlesAndTypedTriggersStartSections) {
    const QString text = "24-06-고3-31 가나\nThe ___ rose.\n① sun\n② moon\n정답 2\n"
                         " Q3. 두 번째\nThe ___ set.\n① sun\n② moon\n정답 1";
    EXPECT_EQ(filled(text, " Q \n"), "24-06-고3-31 가나\nThe moon rose.\nQ3. 두 번째\nThe sun set.");
    // The item-id title is set aside first, so its leading digits never make it an option line.
    EXPECT_EQ(filled("24-06-고3-31\nThe ___ rose.\n① sun\n② moon\n정답 2"), "24-06-고3-31\nThe moon rose.");
}

TEST(AnswerFilling, PreparationSoftHyphenPointsAndExceptions) {
    AnswerFillingInputs in;
    in.text = QStringLiteral("[문제] 1 [3점]\nwell\u00ADknown ___ here.   \n  ▶keep  \n① a\n② b\n정답 1");
    in.exception_prefixes = {"  ▶"};
    const auto r = fill_answers(in);
    ASSERT_EQ(r.outcome, AnswerFillingResult::Filled);
    EXPECT_EQ(r.text, "문제 1\nwell-known a here.\n▶keep");
}

TEST(AnswerFilling, InsertionPutsTheGivenSentenceAtTheMarkedPlace) {
    const QString q = "[문제] 5\n글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?\nBut it rained.\n"
                      "We planned a trip. ( ① ) The sky was clear. ( ② ) We left early. ( ③ ㅁ ) We got wet. ( ④ ) We "
                      "came home. ( ⑤ )";
    EXPECT_EQ(filled(q), "문제 5\nWe planned a trip. The sky was clear. We left early. But it rained. We got wet. We came home.");
    const QString by_line = "[문제] 5\nBut it rained.\nA. (①) B. (②) C. (③) D.\n정답 2";
    EXPECT_EQ(filled(by_line), "문제 5\nA. B. But it rained. C. D.");
}

TEST(AnswerFilling, OrderKindsPutThePartsInTheAnswersOrder) {
    const QString three = "[문제] 6\n주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nLead text.\n"
                          "(A) Part a.\n(B) Part b.\n(C) Part c.\n① (A)-(C)-(B)\n② (B)-(A)-(C)\n정답 ④\n* gloss: a word";
    EXPECT_EQ(filled(three), "문제 6\nLead text. Part c. Part a. Part b.");
    const QString four = "[문제] 7\nLead.\n(A) First part.\n(B) Part b.\n(C) Part c.\n(D) Part d.\n정답 ②";
    EXPECT_EQ(filled(four), "문제 7\nLead.\nFirst part.\nPart c.\nPart b.\nPart d.");
    // A marker without a blank is a part; without an answer the parts keep their order, noted.
    const QString no_answer = "[문제] 8\nLead.\n(A)The a.\n(B) The b.\n(C) The c.";
    EXPECT_EQ(filled(no_answer), "문제 8\nLead. The a. The b. The c.\n\n" + MISSING_ANSWER_NOTE);
}

TEST(AnswerFilling, GrammarCorrectsOnlyWithinTheThreeWordsAfterTheAnswer) {
    const QString q = "[문제] 9\n밑줄 친 부분 중, 어법상 틀린 것은?\nThe cold air ① [was] cold. It ③ [felt cold today] and cold.\n정답 3\ncold > hot";
    EXPECT_EQ(filled(q), "문제 9\nThe cold air was cold. It felt hot today and cold.");
    const QString deleting = "[문제] 9\nIt ③ [felt very cold] and ① [was] x.\n정답 3\nvery >";
    EXPECT_EQ(filled(deleting), "문제 9\nIt felt cold and was x.");
    // The mark may stand between the number and the words; the correction still applies.
    const QString marked = "[문제] 9\nPrices ③ㅁ[increased] a lot, ① [as] said.\nincreased → decreased";
    EXPECT_EQ(filled(marked), "문제 9\nPrices decreased a lot, as said.");
    // No replacement took place: the note says what is missing.
    const QString no_line = "[문제] 9\nIt ③ [felt very cold] and ① [was] x >.\n정답 3";
    EXPECT_TRUE(filled(no_line).endsWith(MISSING_EXPRESSION_NOTE));
}

// Punctuation ends a word, so a correction next to it is made; the apostrophes belong to the
// word, so a part of "it's" or "don’t" is no whole word.
TEST(AnswerFilling, GrammarWordsEndAtPunctuationButKeepTheirApostrophes) {
    struct Case {
        const char* passage;
        const char* correction;
        const char* expected;  // the passage as filled
        bool noted;            // the missing-expression note follows
    };
    const Case cases[] = {
        {"the air grew ③ [colder]. People stayed inside.", "colder > cold", "the air grew cold. People stayed inside.", false},
        {"as it got ③ [colder], people stayed inside.", "colder > cold", "as it got cold, people stayed inside.", false},
        {"the rule ③ [(applies)] to all of us.", "applies -> apply", "the rule (apply) to all of us.", false},
        {"it is a ③ [well-known] fact to all.", "known → kept", "it is a well-kept fact to all.", false},
        {"I think ③ [it's] time to go.", "it > that", "I think it's time to go.", true},
        {"we ③ [don’t] know it yet.", "don > do", "we don’t know it yet.", true},
    };
    for (const Case& c : cases) {
        const QString q = QStringLiteral("[문제] 9\n① [Then] %1\n정답 3\n%2").arg(QString::fromUtf8(c.passage), QString::fromUtf8(c.correction));
        const QString expected = QStringLiteral("문제 9\nThen ") + QString::fromUtf8(c.expected) +
                                 (c.noted ? QStringLiteral("\n\n") + MISSING_EXPRESSION_NOTE : QString());
        EXPECT_EQ(filled(q), expected) << c.passage;
    }
}

TEST(AnswerFilling, IrrelevantFifthSentenceGoesAloneAndOtherKinds) {
    const QString q = "[문제] 10\n다음 글에서 전체 흐름과 관계 없는 문장은?\nIntro. ① One. ② Two. ③ Three. ④ Four. ⑤ Five is off. "
                      "After five.\n정답 ⑤";
    // The options were put on lines of their own before the kind was sought.
    EXPECT_EQ(filled(q), "문제 10\nIntro.\nOne.\nTwo.\nThree.\nFour.\nAfter five.");
    const QString third = "[문제] 10\n다음 글에서 전체 흐름과 관계 없는 문장은?\nIntro. ① One. ② Two. ③ㅁ Three. ④ Four. ⑤ Five.";
    EXPECT_EQ(filled(third), "문제 10\nIntro.\nOne.\nTwo.\nFour.\nFive.");
    EXPECT_EQ(filled("[문제] 11\n요약하고자 한다.\nThe text.\n(A) ___ and (B) ___\n① a - b\n정답 1"), "문제 11\n요약하고자 한다.\nThe text.");
    EXPECT_EQ(filled("[문제] 12\nJane에 관한 내용과 일치하지 않는 것은?\nJane lives here.\n① a\n정답 1"), "문제 12\nJane lives here.");
}

TEST(AnswerFilling, PairedBlanksAndBoxedChoiceTakeDigitOrCircledAnswers) {
    const QString paired = "[문제] 13\n다음 글의 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\nIt was (A) ___ and (B) ___.\n"
                           "(A) - (B)\n① big - small\n② hot - cold\n정답 ②";
    EXPECT_EQ(filled(paired), "문제 13\nIt was hot and cold.");
    const QString boxed = "[문제] 14\n(A), (B), (C)의 각 네모 안에서 어법에 맞는 표현으로 가장 적절한 것은?\n"
                          "He (A)[is / are] here, (B)[go / goes] and (C)[was / were].\n(A) - (B) - (C)\n① is - go - was\n"
                          "② are - goes - were\n정답 1";
    EXPECT_EQ(filled(boxed), "문제 14\nHe is here, go and was.");
    // Without the answer both end the whole operation silently, also for questions before.
    const auto r = fill("[문제] 1\nThe ___ fell.\n① a\n정답 1\n[문제] 2\n빈칸 (A), (B)\nIt (A) ___ (B) ___.\n① a - b");
    EXPECT_EQ(r.outcome, AnswerFillingResult::Unchanged);
}

TEST(AnswerFilling, WarningsEndTheWholeOperation) {
    // Untitled text holding two kinds of questions.
    auto r = fill("It was (①) here → there and more text.\nAnother ___ one.");
    EXPECT_EQ(r.outcome, AnswerFillingResult::Warning);
    EXPECT_EQ(r.warning, UNTITLED_QUESTIONS_WARNING);
    // Two untitled blank questions; the same under "[문제]" are both filled.
    const QString one = "The ___ rose.\n① sun\n② moon\n정답 2\n";
    const QString two = "The ___ set.\n① sun\n② moon\n정답 1\n";
    r = fill(" " + one + " " + two);
    EXPECT_EQ(r.outcome, AnswerFillingResult::Warning);
    EXPECT_TRUE(r.warning.startsWith("빈칸추론 문제가 2개 이상 인식되었습니다."));
    EXPECT_EQ(filled("[문제]\n" + one + "[문제]\n" + two), "문제\nThe moon rose.\n문제\nThe sun set.");
    // An untitled header above titled questions is checked on its own text only: the arrow and
    // the insertion marker of the questions below raise nothing.
    r = fill("Week 3 homework for class 2-1\n[문제] 1\nIt rains.\nA. (①) B. (②) C.\n정답 1\n[문제] 2\n" + two +
             "[문제] 3\nIt ① [goes] far away now.\n정답 1\ngoes > went");
    ASSERT_EQ(r.outcome, AnswerFillingResult::Filled) << r.warning.toStdString();
    EXPECT_EQ(r.text, "문제 1\nA. It rains. B. C.\n문제 2\nThe sun set.\n문제 3\nIt went far away now.");
}

TEST(AnswerFilling, EveryUnfilledBlankGetsTheNoteAndOptionLinesAreRecognisedWisely) {
    EXPECT_EQ(filled("[문제] 1\nThe ___ rose.\n① sun\n② moon\n[문제] 2\nThe ___ set.\n① sun\n정답 1"),
              "문제 1\nThe ___ rose.\n\n" + MISSING_ANSWER_NOTE + "\n문제 2\nThe sun set.");
    // In a section with circled options, digit lines are passage text.
    EXPECT_EQ(filled("[문제] 3\n1990, the ___ grew.\n3 million people.\n① city\n② town\n정답 1"),
              "문제 3\n1990, the city grew.\n3 million people.");
}

TEST(AnswerFilling, FinalPassGlossaryLinesFootnoteMarksAndStems) {
    EXPECT_EQ(filled("[문제] 1\n윗글의 제목으로 가장 적절한 것은?\nThe cortisol* levels ___ rise.\nThe cortisol** levels.\n"
                     "① may\n정답 1\n*cortisol: a hormone"),
              "문제 1\nThe cortisol* levels may rise.\nThe cortisol ** levels.");
    // A text of no known kind and without title is dropped: nothing changes.
    EXPECT_EQ(fill("just some words").outcome, AnswerFillingResult::Unchanged);
}

}  // namespace
}  // namespace sorvik::test

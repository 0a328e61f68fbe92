// The editor modes on the texts teachers paste: sentences split and merged around protected
// abbreviations, find and replace with typed escapes, the scramble with a fixed seed, the two
// lists interleaved, word lists split into term and meaning, and the refusals.
#include "passages/editor_modes.h"

#include "support/english_pipeline.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using namespace passages;

// Each row pairs a pasted text with its split. A break takes the place of one blank only, so the
// second blank of "He left.  Then" stays at the start of the next line. The row with "Dr." at a
// line end shows that existing line breaks are joined first: "Dr.\nLee" becomes "Dr. Lee", and the
// protected period then opens no new line.
TEST(SplitSentences, BreaksAfterSentenceEndsButNotProtectedPeriods) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"Mr. Kim met Dr. Lee. They talked.", "Mr. Kim met Dr. Lee.\nThey talked."},
        {"He said 'Stop.' Then he left.", "He said 'Stop.'\nThen he left."},
        {"He left.  Then", "He left.\n Then"},
        {"Dr.\nLee", "Dr. Lee"},
        {"in the U.S. They", "in the U.S. They"},
        {"Really? Yes! \u201cNo.\u201d Fine.", "Really?\nYes!\n\u201cNo.\u201d\nFine."},
        {"a (see above.) next", "a (see above.)\nnext"},
        {"one \u2022 two. three", "one . two.\nthree"},  // a typed bullet comes back as a period
        {"DR. Who. mr. x", "DR.\nWho.\nmr.\nx"},           // exact case only
    };
    for (const auto& c : cases) EXPECT_EQ(split_sentences(c.in), c.out) << c.in.toStdString();
}

TEST(MergeLines, TriggerLinesStandAloneAndTheRestJoins) {
    // The trigger box is typed by hand, so its entries are trimmed and its empty lines ignored: "
    // Q  " works as "Q". A trigger line gets a line break on both sides and the other lines are
    // joined by blanks, which is why the result begins with an empty line and blanks stay next to
    // the breaks.
    EXPECT_EQ(merge_lines("Q1\na\nb\nQ2\nc", "  Q  \n\n"), "\nQ1\n a b \nQ2\n c");
    // Without triggers no line may stand alone, although every line starts with an empty prefix.
    // The double blank and the empty line shrink to single blanks.
    EXPECT_EQ(merge_lines("one\ntwo  three\n\nMr.\nKim \u2022 ok", ""), "one two three Mr. Kim . ok");
    EXPECT_EQ(merge_lines(" Q1\nx", "Q"), " Q1 x") << "leading blanks count: no trigger";
}

TEST(FindReplace, TypedEscapesLiteralReplacementAndTheTwoBoxes) {
    // The C++ "\\n" is a backslash and an n, as typed into the box, and must match a real line
    // break. An empty replacement deletes the match.
    auto r = find_and_replace("a\nb\nc", "\\n", "");
    EXPECT_EQ(r.outcome, FindReplaceOutcome::Replaced);
    EXPECT_EQ(r.text, "abc");
    // In the replacement "\b" is no typed escape, so its backslash comes through as it is.
    EXPECT_EQ(find_and_replace("x y", " ", "a\\b").text, "xa\\by");
    EXPECT_EQ(find_and_replace("a\tb", "\\t", "\\n").text, "a\nb");
    EXPECT_EQ(find_and_replace("aaa", "aa", "b").text, "ba") << "left to right, no overlaps";
    EXPECT_EQ(find_and_replace("Cat cat", "cat", "dog").text, "Cat dog") << "letter case counts";

    // find_text is still empty here, so the mode has to answer with its warning instead of
    // searching.
    ModeInputs in{FindReplace, "abc", {}, {}, "x"};
    std::mt19937 rng(1);
    const auto* nlp = english_pipeline();
    ASSERT_TRUE(nlp);
    auto empty = run_editor_mode(in, *nlp, rng);
    ASSERT_TRUE(empty.message);
    EXPECT_EQ(empty.message->title, "경고");
    EXPECT_EQ(empty.message->text, "찾을 텍스트를 왼쪽 텍스트창에 입력하세요.");
    EXPECT_FALSE(empty.text);
    in.find_text = "zz";
    auto none = run_editor_mode(in, *nlp, rng);
    ASSERT_TRUE(none.message);
    EXPECT_EQ(none.message->title, "알림");
    EXPECT_EQ(none.message->text, "일치하는 텍스트를 찾지 못했습니다.");
}

TEST(Scramble, TokensShuffledWithTheGivenGeneratorAndTheCapitalRule) {
    const auto* nlp = english_pipeline();
    ASSERT_TRUE(nlp);
    std::mt19937 rng(7);
    // A bracketed group is one token and loses its brackets; the comma and the period are dropped.
    const QString out = scramble("[shape and weight] matters, a lot.", *nlp, rng);
    QStringList tokens = out.split(" / ");
    // Sorting takes the shuffle out of the comparison, so only the set of tokens is checked here.
    std::sort(tokens.begin(), tokens.end());
    EXPECT_EQ(tokens, (QStringList{"a", "lot", "matters", "shape and weight"})) << out.toStdString();
    // The first generator has moved on, so repeating the order takes a new one with the same seed.
    std::mt19937 same(7);
    EXPECT_EQ(scramble("[shape and weight] matters, a lot.", *nlp, same), out) << "the seed decides the order";

    auto sorted_tokens = [&](const QString& line) {
        std::mt19937 r(3);
        QStringList t = scramble(line, *nlp, r).split(" / ");
        std::sort(t.begin(), t.end());
        return t;
    };
    // An ordinary first word loses its capital, since it would give away the start of the
    // sentence; names, "I" and words in capitals keep theirs.
    EXPECT_TRUE(sorted_tokens("The Korean War ended").contains("the"));
    EXPECT_TRUE(sorted_tokens("Seoul is big").contains("Seoul"));
    EXPECT_TRUE(sorted_tokens("I am here").contains("I"));
    EXPECT_TRUE(sorted_tokens("I'm here").contains("I'm"));
    EXPECT_TRUE(sorted_tokens("NASA sent it").contains("NASA"));
    EXPECT_TRUE(sorted_tokens("[The big] dog ran").contains("the big"));
    std::mt19937 r(1);
    // Four lines go in, one empty and one of punctuation only, and four must come out.
    EXPECT_EQ(scramble("one two\n\n, .\nthree", *nlp, r).split('\n').size(), 4);
}

TEST(Interleave, PairsNumberedLinesOrShowsTheGuideOrTheMismatch) {
    EXPECT_EQ(interleave("(A)\nA1\nA2\n(B)\nB1\nB2\n"), "1. A1\nB1\n\n2. A2\nB2\n");
    // The empty line between "Dog." and "Cat." is the second line of its part, so it forms pair 2
    // with the empty line of the other part, and "Cat." becomes number 3.
    EXPECT_EQ(interleave("(A)\nDog.\n\nCat.\n(B)\n개.\n\n고양이."), "1. Dog.\n개.\n\n2. \n\n\n3. Cat.\n고양이.\n")
        << "empty lines inside a part count";
    const QString three_two = "(A)\na\nb\nc\n(B)\nx\ny";
    EXPECT_EQ(interleave(three_two), INTERLEAVE_MISMATCH + "\n\n" + three_two);
    EXPECT_EQ(interleave("just text"), interleave_guide() + "\n\njust text");
    EXPECT_TRUE(interleave_guide().endsWith(QString(34, '-')));
    EXPECT_TRUE(interleave_guide().startsWith("교차할 문장들을 아래와 같이 (A)와 (B)로 구분한 뒤 \"편집 실행\"을 클릭하세요. \n\n(A)\n"));
}

TEST(SplitMeanings, TermTabMeaningPerPair) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"apple 사과", "apple\t사과\n"},
        {"look after 돌보다 apple 사과", "look after\t돌보다\napple\t사과\n"},
        {"1. abandon 버리다", "abandon\t버리다\n"},
        {"apple 사과 give up 포기하다", "apple\t사과 give\nup\t포기하다\n"},
        {"가나다\n   \nrun 달리다", "가나다\n\nrun\t달리다\n"},
    };
    // The meaning ends a pair. In "apple 사과 give up 포기하다" only the last word before the second
    // meaning becomes its term, so "give" stays with the first pair. A line without a term passes
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(split_meanings(c.in), c.out) << c.in.toStdString();
}

TEST(EditorModes, RefusalsBeforeAnyMode) {
    EXPECT_EQ(refuse_edit(NoMode, "text")->text, "편집할 유형을 선택하세요.");
    EXPECT_EQ(refuse_edit(SplitSentences, "  \n")->text, "지문을 입력하세요");
    // "Write here." counts as no passage, even with blanks around it.
    EXPECT_EQ(refuse_edit(SplitSentences, " Write here. ")->text, "지문을 입력하세요");
    EXPECT_FALSE(refuse_edit(Scramble, "x"));
}

}  // namespace
}  // namespace sorvik::test

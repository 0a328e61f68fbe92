// Choice pairs of 어휘1단계, 어법1단계 and 어휘2단계: numbering, random swaps, labels and
// answer lines, and the word list of the numbered pairs.
#include "shaping_support.h"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

using test::make_row;
using test::ShapingHarness;

// A pair as the booklet shows it: ⓐ and ⓑ in the drawn order. `middle` is " / " for the
// plain pairs and "/ " for the numbered ones; the choices keep their blanks.
QString labelled(const QString& right, const QString& wrong, bool swapped, const QString& middle) {
    // Swapping changes only which choice comes first; the letters ⓐ and ⓑ stay in place. With
    // right "up", wrong "down", swapped true and middle " / " the result is "❮ ⓐ down  / ⓑ up ❯".
    // The blank added after the first choice joins the one in " / ", so plain pairs show two
    // blanks before the slash and numbered pairs one.
    const QString first = swapped ? wrong : right;
    const QString second = swapped ? right : wrong;
    return QStringLiteral("❮ ⓐ ") + first + QLatin1Char(' ') + middle + QStringLiteral("ⓑ ") +
           second + QStringLiteral(" ❯");
}

// Matches labelled(): a swap puts the wrong choice first, so the right one then stands at ⓑ.
QString answer_letter(bool swapped) { return swapped ? QStringLiteral("ⓑ") : QStringLiteral("ⓐ"); }

// The middle bracket has no ■ and □ choices. It keeps its text and uses up number 2, so the pairs
// around it come out as 1 and 3, in the question as well as in the answers.
TEST(VocabularyPairs, NumbersPairsAndSkipsUnreadableMarkers) {
    // Every seed: the result must follow the draws the same source makes.
    for (unsigned seed = 0; seed < 16; ++seed) {
        // A fresh harness per seed keeps the log to one call, which the exact warning list below
        // relies on.
        ShapingHarness h(seed);
        // Copying the generator before the call lets the test make the same draws without
        // advancing h.random. The copy must come before the shaping call, or the two sequences
        // would no longer line up.
        std::mt19937 probe = h.random;
        const bool s1 = draw_pair_swap(probe);
        // The second draw belongs to pair 3: the unreadable bracket takes a number but no draw. A
        // draw spent on it would shift this value for some seeds.
        const bool s3 = draw_pair_swap(probe);

        ShapingContext context = h.context();
        const ShapeResult r = 어휘1단계_편집(
            make_row(QStringLiteral("A ❮ ■ up / □ down ❯ B ❮ c ❯ C ❮ ■ big / □ small ❯.\n")), context);
        ASSERT_TRUE(r.has_value());
        // The newline that ends the input is gone from the expected text.
        EXPECT_EQ(r->question_part,
                  QStringLiteral("A (1)") + labelled("up", "down", s1, " / ") +
                      QStringLiteral(" B ❮ c ❯ C (3)") + labelled("big", "small", s3, " / ") +
                      QStringLiteral("."));
        // The answer names the right choice with the letter it landed on. Number 2 has no line, so
        // the list goes from 1 to 3.
        EXPECT_EQ(r->answer_part, QStringLiteral("1. %1 up\n3. %2 big")
                                      .arg(answer_letter(s1), answer_letter(s3)));
        // make_row() fills in an explanation by default, so the empty string shows that the row's
        // own explanation is not carried over, while the passage is.
        EXPECT_EQ(r->explanation_part, QString());
        EXPECT_EQ(r->passage, QStringLiteral("원문 지문"));
        EXPECT_EQ(h.messages(LogLevel::Warning),
                  QStringList{QStringLiteral("Pattern not found in bracket: ❮ c ❯")});
    }
}

// The letter read from an answer line decides what the question must show for that pair, so the
// two parts are checked against each other without repeating the draws.
TEST(VocabularyPairs, AboutHalfThePairsSwapAndTheAnswerAlwaysNamesTheFilledChoice) {
    ShapingHarness h(7);
    QString text;
    const int pairs = 400;
    // The words carry the index i, so an answer attached to the wrong pair cannot match by chance.
    for (int i = 0; i < pairs; ++i) text += QStringLiteral("w ❮ ■ r%1 / □ x%1 ❯ ").arg(i);
    ShapingContext context = h.context();
    const ShapeResult r = 어휘1단계_편집(make_row(text), context);
    ASSERT_TRUE(r.has_value());
    const QStringList answers = r->answer_part.split('\n');
    // Must stop the test on a mismatch, because the loop indexes answers up to pairs - 1.
    ASSERT_EQ(answers.size(), pairs);
    int swapped = 0;
    for (int i = 0; i < pairs; ++i) {
        const bool b = answers[i].startsWith(QStringLiteral("%1. ⓑ ").arg(i + 1));
        swapped += b ? 1 : 0;
        // Pair numbers start at 1 but the words at 0: for i = 0 an unswapped pair gives "1. ⓐ r0".
        EXPECT_EQ(answers[i], QStringLiteral("%1. %2 r%3").arg(i + 1).arg(answer_letter(b)).arg(i));
        EXPECT_TRUE(r->question_part.contains(QStringLiteral("(%1)").arg(i + 1) +
                                              labelled(QStringLiteral("r%1").arg(i),
                                                       QStringLiteral("x%1").arg(i), b, " / ")));
    }
    // The bounds are 160 and 240, both excluded. For 400 fair draws the mean is 200 and the
    // standard deviation 10, so they lie four deviations out, and the fixed seed keeps the
    // generator's sequence the same from run to run.
    EXPECT_GT(swapped, pairs * 4 / 10);
    EXPECT_LT(swapped, pairs * 6 / 10);
}

// The pairs here have no ■ or □: the first choice in the brackets is the right one. Slashes
// outside ❮ ❯, as in "and/or" and "1/2", must neither take a number nor use a draw.
TEST(GrammarPairs, MarksThePairsOnlyAndLeavesOtherSlashesAlone) {
    ShapingHarness h(3);
    std::mt19937 probe = h.random;
    const bool s1 = draw_pair_swap(probe);
    const bool s2 = draw_pair_swap(probe);
    ShapingContext context = h.context();
    const ShapeResult r = 어법1단계_편집(
        make_row(QStringLiteral("She ❮ goes / go ❯ to work and/or school, ❮ which / what ❯ 1/2 of us do.")),
        context);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->question_part, QStringLiteral("She (1)") + labelled("goes", "go", s1, " / ") +
                                    QStringLiteral(" to work and/or school, (2)") +
                                    labelled("which", "what", s2, " / ") +
                                    QStringLiteral(" 1/2 of us do."));
    EXPECT_EQ(r->answer_part,
              QStringLiteral("1. %1 goes\n2. %2 which").arg(answer_letter(s1), answer_letter(s2)));
    // Checks the log at all levels, so even an informational line would fail here.
    EXPECT_TRUE(h.log->records().empty());
}

// The numbers in the passage serve to find the listed word and are then replaced: 3 becomes 1 and
// 5 becomes 2, yet the words are still those listed under (3) and (5).
TEST(NumberedPairs, RenumbersFromOneAndAddsThePassageWord) {
    ShapingHarness h(11);
    std::mt19937 probe = h.random;
    const bool s1 = draw_pair_swap(probe);
    // The second draw goes to the pair numbered 5; the unnumbered pair between the two must not
    // use one.
    const bool s2 = draw_pair_swap(probe);
    ShapingContext context = h.context();
    const ShapeResult r = 어휘2단계_편집(
        make_row(QStringLiteral("The (3)❮ ■ glad / □ sad ❯ dog ❮ ■ odd / □ one ❯ (5)❮ ■ fast / □ slow ❯ ran.\n"
                                "Original Words:\n(3)happy (5) run quickly")),
        context);
    ASSERT_TRUE(r.has_value());
    // Only numbered pairs count; the unnumbered one is left as it is.
    EXPECT_EQ(r->question_part, QStringLiteral("The (1)") + labelled("glad", "sad", s1, "/ ") +
                                    QStringLiteral(" dog ❮ ■ odd / □ one ❯ (2)") +
                                    labelled("fast", "slow", s2, "/ ") + QStringLiteral(" ran."));
    EXPECT_EQ(r->answer_part, QStringLiteral("1. %1 glad (=happy)\n2. %2 fast (=run quickly)")
                                  .arg(answer_letter(s1), answer_letter(s2)));
    EXPECT_EQ(r->explanation_part, QString());
    // The last pair and the last listed word are both numbered 5 before renumbering, so no
    // mismatch is reported.
    EXPECT_TRUE(h.log->records().empty());
}

TEST(NumberedPairs, ReportsListsThatDoNotFitThePairs) {
    {
        // The last pair number differs from the last listed number; a missing entry is empty.
        ShapingHarness h;
        ShapingContext context = h.context();
        const ShapeResult r = 어휘2단계_편집(
            make_row(QStringLiteral("(1)❮ ■ a / □ b ❯ (2)❮ ■ c / □ d ❯\nOriginal Words:\n(1) x")),
            context);
        ASSERT_TRUE(r.has_value());
        // The check starts after the letter because the swap is not probed here. Pair 2 has no
        // listed word and still gets its line, with nothing after the equals sign.
        EXPECT_TRUE(r->answer_part.endsWith(QStringLiteral(" c (=)"))) << r->answer_part.toStdString();
        // The leading 7 is the question number set by make_row(). A mismatch is logged as Info and
        // the row is still shaped.
        EXPECT_EQ(h.messages(LogLevel::Info),
                  QStringList{QStringLiteral("7: Error! The last number in the passage (2) does not "
                                             "match the last number in the original words (1).")});
    }
    {
        ShapingHarness h;
        ShapingContext context = h.context();
        const ShapeResult r =
            어휘2단계_편집(make_row(QStringLiteral("No pairs.\nOriginal Words:\n(1) x")), context);
        ASSERT_TRUE(r.has_value());
        // The word list and the newline before it are cut off even when there is no pair to use
        // them.
        EXPECT_EQ(r->question_part, QStringLiteral("No pairs."));
        EXPECT_EQ(r->answer_part, QString());
        EXPECT_EQ(h.messages(LogLevel::Warning),
                  QStringList{QStringLiteral("7: Warning! No brackets found in the passage.")});
    }
    {
        // Pairs with a list of which nothing can be read: the function fails.
        ShapingHarness h;
        ShapingContext context = h.context();
        // Goes through shape_question() because that call turns the failure into a status and logs
        // it.
        const ShapingOutcome out = shape_question(
            QStringLiteral("어휘2단계_편집"),
            make_row(QStringLiteral("(1)❮ ■ a / □ b ❯\nOriginal Words:\nhappy sad")), context);
        EXPECT_EQ(out.status, ShapingOutcome::Status::Failed);
        EXPECT_EQ(out.question.question_part, QString());
        const QStringList errors = h.messages(LogLevel::Error);
        // One error names the unreadable entry, the next one the function that failed. The count
        // is asserted because both are indexed below.
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error processing word 'happy sad': ")));
        EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Error executing 어휘2단계_편집: ")));
    }
}

// The list may be neither absent nor doubled: the first text has none, the second has two.
TEST(NumberedPairs, RowWithoutExactlyOneWordListIsSkipped) {
    for (const QString& text : {QStringLiteral("(1)❮ ■ a / □ b ❯ without a list"),
                                QStringLiteral("(1)❮ ■ a / □ b ❯\nOriginal Words:\n(1) x\nOriginal Words:\n(1) y")}) {
        ShapingHarness h;
        ShapingContext context = h.context();
        EXPECT_FALSE(어휘2단계_편집(make_row(text), context).has_value());
        // The same row goes through both ways of calling: the direct call returns no value, and
        // shape_question() reports that as Skipped, not Failed.
        const ShapingOutcome out = shape_question(QStringLiteral("어휘2단계_편집"), make_row(text), context);
        EXPECT_EQ(out.status, ShapingOutcome::Status::Skipped);
        const QStringList errors = h.messages(LogLevel::Error);
        // Both calls write to the same log, so two errors are expected in total.
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("어휘 2단계 Error: ")));
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" - 어휘2단계 문제가 형식에 맞지 않습니다.")));
    }
}

}  // namespace
}  // namespace sorvik

/*
 * Runs split_passages over a table of texts and settings, comparing the rows and the format error,
 * then checks the helpers that read the prefix boxes, the numbers and the lines. The table covers
 * three ways of splitting: whole passages, one row per body line, and chunks of lines gathered up
 * to a word limit. A text without passage numbers and a body line ahead of the first number are
 * reported as different errors, and the second matters in the last two modes alone.
 */
#include "passages/splitter.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvik::passages {
namespace {

using Rows = std::vector<SplitRow>;

// Gives exactly n words: words(3) is "w1 w2 end.". The final full stop keeps a short result such
// as words(2) from being taken for a passage number under the automatic rule.
QString words(int n, const QString& last = QStringLiteral("end.")) {
    QStringList w;
    for (int i = 1; i < n; ++i) w << QStringLiteral("w%1").arg(i);
    w << last;
    return w.join(' ');
}

struct Case {
    const char* name;
    QString text;
    std::function<void(SplitOptions&)> set;
    Rows rows;
    // Empty when no format error is expected. Empty rows without an error are a result of their
    // own: passage numbers were found but had no bodies.
    std::optional<QString> error;
};

TEST(Splitter, Table) {
    const QString ten_words = "Passage one of the big test on this fine day";  // ten words, no final mark
    // Nine and ten words stand on either side of the default limit: a passage number needs fewer
    // words than the limit, so 9 passes under 10, and 10 passes once the limit is 11.
    const QString nine_words = "Passage one of the big test on this day";
    const QString hundred = words(100);
    const std::vector<Case> cases = {
        {"two passages, clean-up, curly quotes",
         "18번\n“Yes,” he said.\n\n  \n→ 정답 ③\n출처: 교과서\nIt’s `odd`.\n19번\nLast line.\n",
         [](SplitOptions& o) { o.extra_delete_prefixes = "출처"; },
         {{"18번", "\"Yes,\" he said.\nIt's 'odd'."}, {"19번", "Last line."}}, {}},
        {"limit 10: nine words can be a passage number", nine_words + "\nBody.", {}, {{nine_words, "Body."}}, {}},
        {"limit 10: ten words cannot", "18번\n" + ten_words + "\nBody.", {}, {{"18번", ten_words + "\nBody."}}, {}},
        {"limit 11: ten words can", "18번\n" + ten_words + "\nBody.", [](SplitOptions& o) { o.title_word_limit = " 11 "; },
         {{"18번", ""}, {ten_words, "Body."}}, {}},
        {"a limit that is no number gives 10", "18번\n" + ten_words + "\nBody.",
         [](SplitOptions& o) { o.title_word_limit = "열"; }, {{"18번", ten_words + "\nBody."}}, {}},
        {"body lines before the first number open the first passage; a last number alone gives no row",
         "Intro.\n18번\nBody.\n19번", {}, {{"18번", "Intro.\nBody."}}, {}},
        {"a short heading inside a passage starts a new one", "18번\nBody.\nA Heading\nMore.", {},
         {{"18번", "Body."}, {"A Heading", "More."}}, {}},
        {"tabs leave the passage number", "18\t번\nBody.", {}, {{"18번", "Body."}}, {}},
        {"forbidden endings only when ticked", "Really?\nBody.", [](SplitOptions& o) { o.no_question = false; },
         {{"Really?", "Body."}}, {}},
        {"no passage number at all", "One.\nTwo.", {}, {}, NO_TITLE_MESSAGE},
        {"manual rule with an empty box is the automatic rule (mode 1)", "18번\nBody.",
         [](SplitOptions& o) { o.rule = TitleRule::Manual; }, {{"18번", "Body."}}, {}},
        {"manual rule with the untouched hint finds nothing", "18번\nBody.",
         [](SplitOptions& o) {
             o.rule = TitleRule::Manual;
             // The hint is read as an ordinary prefix. No line starts with it, so the result is an
             // error and not the automatic rule that an empty box gives in this mode.
             o.manual_prefixes = "대소문자 구분, 여러개 입력시 엔터로 구분";
         },
         {}, NO_TITLE_MESSAGE},
        {"manual prefixes are case-sensitive and not trimmed", "Q1 first\nq2 x\nBody.\n Q3 x\n",
         [](SplitOptions& o) {
             o.rule = TitleRule::Manual;
             // "q2 x" differs in case and " Q3 x" begins with a blank, so both are body lines. The
             // blank is absent from the expected row because the loop below compares bodies
             // through trimmed_lines.
             o.manual_prefixes = "Q";
         },
         {{"Q1 first", "q2 x\nBody.\nQ3 x"}}, {}},
        {"mode 2: one line plain, three lines numbered", "18번\nOnly.\n19번\nA.\nB.\nC.",
         [](SplitOptions& o) { o.mode = SplitMode::PerLine; },
         {{"18번", "Only."}, {"19번 (1)", "A."}, {"19번 (2)", "B."}, {"19번 (3)", "C."}}, {}},
        {"mode 2: the same number twice with one line each", "18번\n  A.  \n18번\nB.",
         [](SplitOptions& o) { o.mode = SplitMode::PerLine; }, {{"18번 (1)", "A."}, {"18번 (1)", "B."}}, {}},
        {"mode 2: a body line first", "First.\n18번\nA.", [](SplitOptions& o) { o.mode = SplitMode::PerLine; }, {},
         NO_FIRST_TITLE_MESSAGE},
        {"mode 2: a body line first under the manual rule", "First.\nQ1\nA.",
         [](SplitOptions& o) {
             o.mode = SplitMode::PerLine;
             o.rule = TitleRule::Manual;
             o.manual_prefixes = "Q";
         },
         {}, NO_FIRST_TITLE_MESSAGE},
        {"mode 2: manual rule with an empty box recognises nothing", "18번\nA.",
         [](SplitOptions& o) {
             o.mode = SplitMode::PerLine;
             // Unlike mode 1, an empty box does not fall back to the automatic rule here, so "18번"
             // itself is the body line that comes before a number.
             o.rule = TitleRule::Manual;
         },
         {}, NO_FIRST_TITLE_MESSAGE},
        {"mode 3: 100-word lines under 150 give (1-2), (3-4), (5); a single body line unmarked",
         "18번\n" + QStringList(5, hundred).join('\n') + "\n 19번 \nSolo.",
         [](SplitOptions& o) { o.mode = SplitMode::ByWordLimit; },
         {{"18번 (1-2)", hundred + "\n" + hundred},
          {"18번 (3-4)", hundred + "\n" + hundred},
          {"18번 (5)", hundred},
          {"19번", "Solo."}},
         {}},
        {"mode 3: an emptied limit is 150", "18번\n" + hundred + "\n" + hundred + "\n" + hundred,
         [](SplitOptions& o) {
             o.mode = SplitMode::ByWordLimit;
             // An empty box means 150, not 0, which would close a chunk at each line. The first
             // line brings 100 words, the second makes 200 and closes (1-2), and the third is left
             // over as (3).
             o.word_limit = "";
         },
         {{"18번 (1-2)", hundred + "\n" + hundred}, {"18번 (3)", hundred}}, {}},
        {"mode 3: a line reaching the limit is a chunk of its own", "18번\n" + words(5) + "\n" + words(2),
         [](SplitOptions& o) {
             o.mode = SplitMode::ByWordLimit;
             // Five words reach the limit of 5, so the first chunk closes at once. The two words
             // after it never reach the limit but still come out as the last chunk.
             o.word_limit = "5";
         },
         {{"18번 (1)", words(5)}, {"18번 (2)", words(2)}}, {}},
        {"mode 3: a body line first", "First.\n18번\nA.\nB.", [](SplitOptions& o) { o.mode = SplitMode::ByWordLimit; },
         {}, NO_FIRST_TITLE_MESSAGE},
        {"mode 3: numbers without bodies empty the grid", "18번\n19번",
         [](SplitOptions& o) { o.mode = SplitMode::ByWordLimit; }, {}, {}},
        {"mode 3: nothing left after the clean-up", "\n  \n→ x", [](SplitOptions& o) { o.mode = SplitMode::ByWordLimit; },
         {}, NO_TITLE_MESSAGE},
        {"Korean lines go; a blank first, a jamo first and an exception stay",
         "18번\n한국어 줄입니다.\n 한국어 문장.\nㄱ. 보기.\n정답: 3.\nBody.",
         [](SplitOptions& o) {
             o.delete_korean = true;
             // Trimmed to "정답"; the blank lines must give no prefix, since an empty one would
             // match "한국어 줄입니다." and keep it.
             o.korean_exceptions = " 정답 \n\n";
         },
         {{"18번", "한국어 문장.\nㄱ. 보기.\n정답: 3.\nBody."}}, {}},
        {"Korean removal keeps manual passage numbers", "문항 18\n한국어 줄.\nBody.",
         [](SplitOptions& o) {
             o.delete_korean = true;
             o.rule = TitleRule::Manual;
             // "문항 18" begins with Korean itself, so the removal has to spare lines that the
             // manual rule takes as passage numbers, or no number would be left.
             o.manual_prefixes = "문항";
         },
         {{"문항 18", "Body."}}, {}},
        {"the exception hint is read as a prefix", "여러개 입력시 엔터로 구분 됩니다.\n18번\nBody.",
         [](SplitOptions& o) {
             o.delete_korean = true;
             o.korean_exceptions = "여러개 입력시 엔터로 구분";
         },
         {{"18번", "여러개 입력시 엔터로 구분 됩니다.\nBody."}}, {}},
        {"separators and invisible characters", QString("18번\nA.\u2028B\u2013C\u200B\u000C.\uFEFF"), {},
         {{"18번", "A.\nB-C."}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOptions o;
        // Rows with {} hold an empty std::function, and calling that would throw.
        if (c.set) c.set(o);
        const SplitResult r = split_passages(c.text, o);
        EXPECT_EQ(r.format_error, c.error);
        // Stops the test on a mismatch, because the loop below indexes r.rows by the expected
        // count.
        ASSERT_EQ(r.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r.rows[i].passage_id, c.rows[i].passage_id) << i;
            // Blanks at the ends of body lines are not compared, while passage_id must match
            // exactly.
            EXPECT_EQ(trimmed_lines(r.rows[i].passage), c.rows[i].passage) << i;
        }
    }
}

TEST(Splitter, PrefixBoxesAndNumbers) {
    EXPECT_EQ(prefix_list("  a \n\n b\n  "), (QStringList{"a", "b"}));
    // The extra deletion box keeps its lines as typed, so " b" (after the first) keeps its blank.
    EXPECT_EQ(prefix_list("  a \n\n b\n  ", true), (QStringList{"a ", " b"}));
    // Blanks around the number are allowed; a fraction or an empty text gives the second argument.
    EXPECT_EQ(whole_number_or(" 12 ", 10), 12);
    EXPECT_EQ(whole_number_or("12.5", 10), 10);
    EXPECT_EQ(whole_number_or("", 150), 150);
    EXPECT_EQ(word_count("  a  b\tc "), 3);
    // A prefix that begins with a space never matches: lines are tested trimmed.
    SplitOptions o;
    o.extra_delete_prefixes = "x\n Src";
    // The kept line comes back with its leading blanks: trimming serves the comparison and does
    // not change the line.
    EXPECT_EQ(clean_lines("  Src line\nx gone\nkept", o), (QStringList{"  Src line", "kept"}));
}

}  // namespace
}  // namespace sorvik::passages

// The plain rules of a mock test: the numbered sheet, the two compositions, the lookups that
// match passage numbers as the run does, the hand-marked passages and the mock-test dispatch.
#include "generation/mock_test.h"

#include "platform/nlp.h"
#include "shared/logging.h"

#include <gtest/gtest.h>

#include <set>

using namespace sorvik;
using namespace sorvik::generation;
using ojson = nlohmann::ordered_json;

namespace {

// Each text is built from its own number, as "Passage 3." for "3", so a test can tell from an item
// alone whether number and text still belong together.
WaitingPairs queue(int n) {
    WaitingPairs w;
    for (int i = 1; i <= n; ++i) w.emplace_back(QString::number(i), QStringLiteral("Passage %1.").arg(i));
    return w;
}

// The total goes in as text, which lets a test hand over one that is no number. A call that passes
// {} for the ticks stores a JSON null, not an empty object.
ojson automatic(const QString& total, const QStringList& titles, const ojson& counts, const ojson& hard) {
    ojson t = ojson::array();
    for (const QString& s : titles) t.push_back(s.toStdString());
    return ojson{{"총문항수", total.toStdString()}, {"entered_titles", t}, {"실모entry_vars", counts}, {"실모checkbox_vars", hard}};
}

}  // namespace

TEST(MockTestRules, TheNewSheetTakesTheNextNumber) {
    // The highest number counts, not the first gap: 1 and 3 give 4, although 2 is free. Blanks
    // around the number may vary, so "실전모의고사12회" leads to 13, and an extra 회 before the number
    // does not hide the 7.
    const struct {
        QStringList names;
        QString expected;
    } cases[] = {
        {{"대기열", "실전모의고사 1회", "실전모의고사 3회"}, "실전모의고사 4회"},
        {{"대기열", "빈칸추론_Normal"}, "실전모의고사 1회"},
        {{"대기열", "실전모의고사"}, "실전모의고사 1회"},          // the bare name counts for nothing
        {{"실전모의고사 2회", "실전모의고사 복습", "실전모의고사12회"}, "실전모의고사 13회"},
        {{"실전모의고사 회 7 회"}, "실전모의고사 8회"},
    };
    for (const auto& c : cases) EXPECT_EQ(next_mocktest_sheet(c.names), c.expected) << c.names.join(",").toStdString();
}

TEST(MockTestRules, AutomaticCompositionDrawsDistinctPassagesAndShufflesTheTypes) {
    // 빈칸추론 2 with Hard ticked, 주제 1 with a Hard tick that 주제 cannot take.
    const ojson counts = {{"빈칸추론", "2"}, {"주제", " 1 "}, {"제목", "0"}, {"요지", ""}};
    // 주제_Hard is ticked on purpose: the items must still come out as 주제_Normal. The counts add up
    // to the total of 3, since " 1 " is read without its blanks and the empty text adds nothing.
    const ojson hard = {{"빈칸추론_Hard", true}, {"주제_Hard", true}};
    const WaitingPairs waiting = queue(8);
    std::set<QString> first_passages, type_orders;
    // Forty seeds give the random checks after the loop enough draws. A new generator for each
    // seed keeps every draw repeatable.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const Composition c =
            compose_automatic(waiting, automatic("3", {"1", "2", "3", "4", "5", "6", "7", "8"}, counts, hard), rng);
        // ASSERT, not EXPECT, because the loop goes on to index items[0], which a refused
        // composition need not have.
        ASSERT_EQ(c.status, Composition::Status::Ok);
        ASSERT_EQ(c.items.size(), 3u);
        std::set<QString> ids;
        QStringList types;
        for (const MockItem& item : c.items) {
            ids.insert(item.passage_id);
            types << item.sheet_type;
            EXPECT_EQ(item.passage, QStringLiteral("Passage %1.").arg(item.passage_id));
            EXPECT_EQ(item.key(), item.passage_id + " // " + item.sheet_type);
        }
        // The set swallows repeated numbers, so three entries for three items prove that no
        // passage was drawn twice.
        EXPECT_EQ(ids.size(), 3u);
        EXPECT_EQ(types.count("빈칸추론_Hard"), 2);
        EXPECT_EQ(types.count("주제_Normal"), 1);
        first_passages.insert(c.items[0].passage_id);
        type_orders.insert(types.join(","));
    }
    // Drawn at random, in a random order of types.
    EXPECT_GT(first_passages.size(), 3u);
    // Two 빈칸추론_Hard and one 주제_Normal can be ordered in 3!/2! = 3 ways, so each possible order
    // must have turned up.
    EXPECT_EQ(type_orders.size(), 3u);

    // The same seed gives the same mock test.
    std::mt19937 a(7), b(7);
    // Drawing advances a generator, hence two generators with the same seed; one shared between
    // both calls would be in another state at the second.
    const ojson data = automatic("3", {"1", "2", "3", "4", "5"}, counts, hard);
    EXPECT_EQ(compose_automatic(waiting, data, a).items[0].key(), compose_automatic(waiting, data, b).items[0].key());
}

TEST(MockTestRules, AutomaticCompositionRefusals) {
    std::mt19937 rng(3);
    const ojson counts = {{"주제", "2"}};
    const WaitingPairs waiting = queue(3);
    // The counts also miss the total here, 2 against 3, so this case fixes the order as well: too
    // few titles is reported before a wrong number of types.
    EXPECT_EQ(compose_automatic(waiting, automatic("3", {"1", "2"}, counts, {}), rng).status,
              Composition::Status::NotEnoughTitles);
    // Now there are three titles for a total of 3, all of them in the queue, and only the type
    // counts, which add up to 2, are wrong.
    EXPECT_EQ(compose_automatic(waiting, automatic("3", {"1", "2", "3"}, counts, {}), rng).status,
              Composition::Status::TypeCountMismatch);
    // The type counts do not fit here either, 2 against a total of 1, yet the missing passage is
    // what gets reported. The number comes back without its blanks.
    const Composition missing = compose_automatic(waiting, automatic("1", {" 9 "}, counts, {}), rng);
    EXPECT_EQ(missing.status, Composition::Status::MissingPassage);
    EXPECT_EQ(missing.missing, "9");
    // Text that is no number throws instead of giving a status, whether it stands in the total or,
    // as in the next check, in a type count.
    EXPECT_THROW(compose_automatic(waiting, automatic("세 개", {"1"}, counts, {}), rng), std::runtime_error);
    EXPECT_THROW(compose_automatic(waiting, automatic("1", {"1"}, {{"주제", "x"}}, {}), rng), std::runtime_error);
}

TEST(MockTestRules, PassageNumbersMatchStrippedAndAsText) {
    // A number cell reads as its text; blanks on either side do not matter; the first row wins.
    const WaitingPairs waiting = {{" 12 ", "Twelve."}, {"7", ""}, {"12", "Second twelve."}, {"", "No number."}};
    // The row " 12 " precedes the row "12" and supplies the passage. The number returned is the
    // stripped one, not the cell's text.
    EXPECT_EQ(find_waiting_passage(waiting, "12"), std::make_pair(QStringLiteral("12"), QStringLiteral("Twelve.")));
    EXPECT_EQ(find_waiting_passage(waiting, "12 "), std::make_pair(QStringLiteral("12"), QStringLiteral("Twelve.")));
    // A passage number without passage is found; its row is skipped later.
    EXPECT_EQ(find_waiting_passage(waiting, "7"), std::make_pair(QStringLiteral("7"), QString()));
    EXPECT_FALSE(find_waiting_passage(waiting, "8"));

    // Title and type are paired by position and keep their order, so no generator is needed. The
    // types arrive complete with _Normal or _Hard.
    const ojson manual = {{"entered_titles", {" 12", "7"}}, {"entered_types", {"빈칸추론_Hard", "주제_Normal"}}};
    const Composition c = compose_manual(waiting, manual);
    ASSERT_EQ(c.status, Composition::Status::Ok);
    EXPECT_EQ(c.items[0].key(), "12 // 빈칸추론_Hard");
    EXPECT_EQ(c.items[1].key(), "7 // 주제_Normal");
    // One unknown number refuses the whole composition, although 12 could be found.
    const Composition missing = compose_manual(waiting, {{"entered_titles", {"12", "99"}}, {"entered_types", {"주제_Normal", "주제_Normal"}}});
    EXPECT_EQ(missing.status, Composition::Status::MissingPassage);
    EXPECT_EQ(missing.missing, "99");
    // A title without a type at the same position throws. The empty list is spelled ojson::array()
    // because {} would be null.
    EXPECT_THROW(compose_manual(waiting, {{"entered_titles", {"12"}}, {"entered_types", ojson::array()}}), std::runtime_error);
}

TEST(MockTestRules, HandMarkedPassagesOfTheRows) {
    // Marks come under two kinds of key: with the bare type, or with the row's full type including
    // _Normal or _Hard. Passage 3 has both, to show which one wins.
    const std::map<QString, QString> marks = {{"12 // 빈칸추론", "list mark"}, {"3 // 주제_Normal", "row mark"},
                                              {"3 // 주제", "list mark of 3"}};
    // With true, a row whose own key has no mark falls back to the bare type: "12 // 빈칸추론_Hard"
    // finds "12 // 빈칸추론".
    EXPECT_EQ(manual_text_for_row(marks, "12 // 빈칸추론_Hard", true), "list mark");
    EXPECT_FALSE(manual_text_for_row(marks, "12 // 빈칸추론_Hard", false));  // the composer's rows: their own key only
    EXPECT_EQ(manual_text_for_row(marks, "3 // 주제_Normal", true), "row mark");
    EXPECT_EQ(manual_text_for_row(marks, "3 // 주제_Normal", false), "row mark");
    EXPECT_FALSE(manual_text_for_row(marks, "4 // 주제_Normal", true));

    // Samples are keyed by the row number written as text, so row 2 looks up "2". A row without an
    // entry and data without the whole object both give nothing.
    const ojson data = {{"copy_question_contents", {{"2", "[Passage]\nA"}}}};
    EXPECT_EQ(row_sample(data, 2), "[Passage]\nA");
    EXPECT_FALSE(row_sample(data, 1));
    EXPECT_FALSE(row_sample(ojson::object(), 2));
}

TEST(MockTestRules, DispatchTable) {
    // Some names contain others: 빈칸추론 and 추론불가 both include 추론, and 빈칸추론 needs a parser of its
    // own. An empty parser name stands for a type that has none.
    const struct {
        const char* sheet_type;
        const char* parser;
    } cases[] = {
        {"어휘1단계_Normal_실모", "text"},
        {"어휘2단계_Hard_실모", "text"},
        {"어법2단계_Hard_실모", "result가공_어법2단계"},
        {"어휘3단계_Normal_실모", "result가공_어휘3단계"},
        {"내용일치_Hard_실모", "result가공_내용일치_실모"},
        {"내용일치(한)_Normal_실모", "result가공_내용일치_실모"},
        {"밑줄의미_Normal_실모", "result가공_옵션anal말고exp"},
        {"함축의미_Normal_실모", "result가공_3단분리"},
        {"무관한문장_Hard_실모", "result가공_옵션anal말고exp"},
        {"빈칸추론_Hard_실모", "result가공_빈칸추론"},
        {"추론_Normal_실모", "result가공_문제만"},
        {"추론불가_Hard_실모", "result가공_문제만"},
        {"순서_Normal_실모", "result가공_순서"},
        {"삽입_Normal_실모", "result가공_삽입"},
        {"주제_Normal_실모", "result가공_문제만"},
        {"제목_Normal_실모", "result가공_문제만"},
        {"요지_Normal_실모", "result가공_옵션anal말고exp"},
        {"요약_Normal_실모", "result가공_문제만"},
        {"영작1_Hard_실모", "result가공_영작1"},
        {"영작2_Normal_실모", "result가공_영작2"},
        {"동형문제_Normal_실모", "result가공_동형문제"},
        {"연결어_Normal_실모", ""},
        {"빈칸암기_Normal_실모", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mock_test_parser(QString::fromUtf8(c.sheet_type)), QString::fromUtf8(c.parser)) << c.sheet_type;
}

TEST(MockTestRules, DispatchCells) {
    std::mt19937 rng(1);
    // The call takes a pipeline by reference, so the test has to supply one; this one finds no
    // tokens in any text.
    class NoNlp : public platform::NlpPipeline {
    public:
        std::vector<platform::NlpToken> analyse(const QString&) const override { return {}; }
    } nlp;
    // The mock-test 내용일치 parser drops the T/F mark; the type sheets' one keeps it.
    const QString content =
        "Questions:\n(1) The writer likes tea. ❮ T / F ❯\n(2) The writer dislikes coffee. ❮ T / F ❯\nAnswers:\n(1) ... True.\n(2) ... False.\n[해석]\n해석\n[어휘]\n어휘";
    const ParsedCells c = mock_test_result_cells(content, "내용일치_Normal_실모", "1", nlp, rng, app_logger());
    ASSERT_TRUE(c.c);
    EXPECT_FALSE(c.c->contains("❮ T / F ❯")) << c.c->toStdString();
    // Each numbered answer is cut down to one letter: "(1) ... True." becomes "(1) T".
    EXPECT_EQ(*c.d, "(1) T\n(2) F");

    const ParsedCells vocabulary = mock_test_result_cells("free text", "어휘1단계_Normal_실모", "1", nlp, rng, app_logger());
    EXPECT_EQ(vocabulary.value_count(), 1);
    EXPECT_EQ(*vocabulary.c, "free text");
    // A type without a parser yields no values at all, which differs from the next case, where a
    // parser exists but cannot cut the text.
    EXPECT_EQ(mock_test_result_cells("x", "연결어_Normal_실모", "1", nlp, rng, app_logger()).value_count(), 0);
    EXPECT_TRUE(mock_test_result_cells("no answer", "빈칸추론_Hard_실모", "1", nlp, rng, app_logger()).cannot_cut());
}

TEST(MockTestRules, CountWindowNumbers) {
    // Only the number cell decides: "1" and "3" count, the latter even without a passage, while
    // the blank numbers and the empty row do not.
    EXPECT_EQ(count_queue_passages({{"1", "P"}, {"  ", "P"}, {}, {"3"}, {"", "orphan"}}), 2);
    // Zero and negative numbers are parsed like any other, so a caller that needs a positive count
    // must check the range itself. No value means the text is not a whole number.
    const struct {
        const char* text;
        std::optional<long long> count;
    } cases[] = {{"3", 3}, {" 12 ", 12}, {"+2", 2}, {"-1", -1}, {"0", 0}, {"abc", std::nullopt}, {"", std::nullopt},
                 {"2.5", std::nullopt}, {"1 2", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_question_count(QString::fromUtf8(c.text)), c.count) << c.text;
}

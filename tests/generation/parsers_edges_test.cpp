// Parser behaviour beyond the cells of one text: the order parser's log lines, premade
// sections, the mock-test content parser, the line-break collapse and the word-box shuffle.
#include "generation/parsers_support.h"
#include "generation/result_parsers.h"
#include "shared/logging.h"

#include <QSet>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvik;
using namespace sorvik::generation;

namespace {

// Feeds short literals and fixture texts to the result parsers and checks the cells c, d and e,
// where an unset cell differs from an empty string. A test that checks log lines hands the log of
// a LogCapture to the parser and reads the records back from the memory handler. Parsers that need
// the language pipeline get it from pipeline(), and those that draw at random get a seeded
// std::mt19937, so a run can be repeated.
struct LogCapture {
    // Both members are initialised before this body runs, so the handler already exists although
    // it is declared after the log.
    LogCapture() { log.add_handler(handler); }
    Logger log{QStringLiteral("parsers-test"), LogLevel::Info, nullptr};
    std::shared_ptr<MemoryLogHandler> handler = std::make_shared<MemoryLogHandler>();
};

// A null pipeline becomes an exception carrying the load error, so a test fails with that reason
// instead of dereferencing null.
const platform::NlpPipeline& pipeline() {
    QString error;
    const platform::NlpPipeline* p = sorvik::test::english_pipeline(&error);
    if (!p) throw std::runtime_error("the English pipeline did not load: " + error.toStdString());
    return *p;
}

}  // namespace

TEST(OrderParser, LogsTheSpecialTextsWithThePassageNumber) {
    LogCapture cap;
    const ParsedCells error = result가공_순서(QStringLiteral("Error"), QStringLiteral("3-7"), cap.log);
    EXPECT_EQ(error.c, QStringLiteral("Error"));
    // An unset optional never equals a QString, so d and e have to be set and empty here, not
    // missing.
    EXPECT_EQ(error.d, QString());
    EXPECT_EQ(error.e, QString());
    // The cell gets a fixed short wording, not the input text; the sentence count of the input
    // (3개) does not appear in it.
    const ParsedCells short_passage =
        result가공_순서(QStringLiteral("문제 미출제: 문장이 3개뿐입니다."), QStringLiteral("12"), cap.log);
    EXPECT_EQ(short_passage.c, QStringLiteral("문제 미출제 (문장 수 부족)"));

    const auto records = cap.handler->records();
    // Fatal on purpose: the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, LogLevel::Info);
    EXPECT_EQ(records[0].message, QStringLiteral("지문번호 '3-7' 출제시 에러가 발생했습니다."));
    EXPECT_EQ(records[1].level, LogLevel::Info);
    EXPECT_EQ(records[1].message,
              QStringLiteral("지문번호 '12'는 문장 수가 부족하여 순서 문제가 출제되지 않았습니다."));

    // An ordinary order question logs nothing.
    cap.handler->clear();
    result가공_순서(sorvik::test::result_fixture(QStringLiteral("순서_Hard")), QStringLiteral("12"), cap.log);
    EXPECT_TRUE(cap.handler->records().empty());
}

TEST(OrderParser, DispatchPassesThePassageNumberToTheLog) {
    LogCapture cap;
    std::mt19937 rng(1);
    // The returned cells are ignored, as only the log matters. Comparing the whole message list
    // also proves that exactly one line was logged.
    process_result_based_on_sheet_type(QStringLiteral("Error"), QStringLiteral("순서_Hard"), QString(),
                                       QStringLiteral("41"), false, pipeline(), rng, cap.log);
    EXPECT_EQ(cap.handler->messages(), QStringList{QStringLiteral("지문번호 '41' 출제시 에러가 발생했습니다.")});
}

TEST(PremadeResult, SectionsGoToTheirColumns) {
    // An unset optional stands for a column whose section is absent or empty, which differs from
    // an empty cell.
    struct Case {
        const char* text;
        std::optional<QString> c, d, e;
    };
    // The texts also vary the order of the markers. In the last one E comes before D, and the ① on
    // the marker line itself is dropped, so d is a single ①.
    const Case cases[] = {
        // The rest of a marker line is dropped.
        {"ColumnCdata: x\ny", QStringLiteral("y"), std::nullopt, std::nullopt},
        {"preamble\nColumnCdata:\nq1\nq2\nColumnDdata:\n②\nColumnEdata:\ne1\ne2\n", QStringLiteral("q1\nq2"),
         QStringLiteral("②"), QStringLiteral("e1\ne2")},
        // An empty section is not recorded; of two sections with lines the last counts.
        {"ColumnCdata:\nfirst\nColumnDdata:\nColumnCdata:\nsecond\nColumnCdata:", QStringLiteral("second"), std::nullopt,
         std::nullopt},
        {"no markers at all", std::nullopt, std::nullopt, std::nullopt},
        {"ColumnEdata:\n[해석] x\nColumnDdata: ①\n①", std::nullopt, QStringLiteral("①"), QStringLiteral("[해석] x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedCells p = parse_premade_result(QString::fromUtf8(c.text));
        // A premade text is not a cutting failure even when it has no marker; its three cells are
        // just unset.
        EXPECT_FALSE(p.cannot_cut());
        EXPECT_EQ(p.c, c.c);
        EXPECT_EQ(p.d, c.d);
        EXPECT_EQ(p.e, c.e);
    }
}

TEST(PremadeResult, TheFlagOverridesTheTypeParser) {
    LogCapture cap;
    std::mt19937 rng(1);
    // Without "Answer:" the blank parser could not cut this text; premade it is three sections.
    const QString text = QStringLiteral("ColumnCdata:\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\nColumnDdata:\n③\nColumnEdata:\n해설");
    // The fifth argument is the premade flag. It is the only argument that differs from the call
    // below, so the different outcome comes from it alone.
    const ParsedCells p = process_result_based_on_sheet_type(text, QStringLiteral("빈칸추론_Normal"), QString(),
                                                             QStringLiteral("1"), true, pipeline(), rng, cap.log);
    EXPECT_EQ(p.c, QStringLiteral("다음 빈칸에 들어갈 말로 가장 적절한 것은?"));
    EXPECT_EQ(p.d, QStringLiteral("③"));
    EXPECT_EQ(p.e, QStringLiteral("해설"));
    const ParsedCells plain = process_result_based_on_sheet_type(text, QStringLiteral("빈칸추론_Normal"), QString(),
                                                                 QStringLiteral("1"), false, pipeline(), rng, cap.log);
    EXPECT_TRUE(plain.cannot_cut());
}

TEST(ContentMatchParser, MockTestVersionDropsTheTrueFalseMarks) {
    const QString text =
        collapse_double_line_breaks(sorvik::test::result_fixture(QStringLiteral("내용일치(한)_Normal")));
    // Both parsers get the same collapsed text, so a difference between the cells comes from the
    // parsers and not from the input.
    const ParsedCells normal = result가공_내용일치(text);
    const ParsedCells mock = result가공_내용일치_실모(text);
    // Fatal because c is dereferenced below.
    ASSERT_TRUE(normal.c && mock.c);
    EXPECT_EQ(normal.c->count(QStringLiteral("❮ T / F ❯")), 5);
    EXPECT_FALSE(mock.c->contains(QStringLiteral("❮ T / F ❯")));
    // The blank between the full stop and the line break is part of the expected text, so trimming
    // the line ends would fail here.
    EXPECT_TRUE(mock.c->startsWith(QStringLiteral("(1) 도시는 주변 시골 지역보다 기온이 높은 경우가 많다. \n(2)")));
    EXPECT_EQ(mock.d, normal.d);
    EXPECT_EQ(mock.e, normal.e);
    EXPECT_TRUE(result가공_내용일치_실모(QStringLiteral("Questions:\n(1) a")).cannot_cut());
}

TEST(CollapseLineBreaks, PairsBecomeOneFromLeftToRight) {
    EXPECT_EQ(collapse_double_line_breaks(QStringLiteral("a\n\nb")), QStringLiteral("a\nb"));
    // One pass over pairs: of three breaks the first two become one and the third stays, which
    // leaves two. Four breaks are two pairs and leave two as well. Repeating the replacement until
    // no pair is left would give one in both cases.
    EXPECT_EQ(collapse_double_line_breaks(QStringLiteral("a\n\n\nb")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(collapse_double_line_breaks(QStringLiteral("a\n\n\n\nb")), QStringLiteral("a\n\nb"));
    EXPECT_EQ(collapse_double_line_breaks(QStringLiteral("a\nb\n")), QStringLiteral("a\nb\n"));
}

TEST(CompositionWordBox, IsShuffledByTheRandomSource) {
    const QString text = sorvik::test::result_fixture(QStringLiteral("영작1_Hard"));
    const QString in_order = QStringLiteral(
        "a / study / in / Phoenix / found / that / neighborhoods / with / dense / tree / cover / were / up / to / four "
        "/ degrees / cooler / on / summer / afternoons");
    // Returns what follows the last "[보기] " in cell c; the 5 is the length of that label with its
    // blank.
    auto box_of = [&](unsigned seed) {
        std::mt19937 rng(seed);
        const ParsedCells p = result가공_영작1(text, pipeline(), rng);
        return p.c->mid(p.c->lastIndexOf(QStringLiteral("[보기] ")) + 5);
    };
    // The same seed gives the same box; different seeds give different orders.
    EXPECT_EQ(box_of(5), box_of(5));
    QSet<QString> orders;
    // At least five different orders out of eight seeds are required, which leaves room for a few
    // repeats. With twenty words in the box, a chance hit on the original order is practically
    // excluded.
    for (unsigned seed = 0; seed < 8; ++seed) orders.insert(box_of(seed));
    EXPECT_GT(orders.size(), 4);
    EXPECT_FALSE(orders.contains(in_order));
}

TEST(CannotCut, EachFailureSaysWhy) {
    // Each text lacks parts that its parser needs, so each goes through the failure path of a
    // different parser.
    const ParsedCells cases[] = {
        result가공_어법2단계(QStringLiteral("①[a]"), QStringLiteral("어법2단계_Normal")),
        result가공_내용일치(QStringLiteral("(1) a")),
        result가공_빈칸추론(QStringLiteral("blank ____")),
        result가공_동형문제(QStringLiteral("[Passage] p [Question] q")),
    };
    for (const ParsedCells& p : cases) {
        EXPECT_TRUE(p.cannot_cut());
        EXPECT_FALSE(p.reason.isEmpty());
        // A failed cut leaves no cell set, so a caller cannot mistake part of a text for a result.
        EXPECT_EQ(p.value_count(), 0);
    }
    EXPECT_EQ(ParsedCells::one(QStringLiteral("x")).value_count(), 1);
    // value_count() counts the cells that are set, not those with text: three empty strings count
    // as 3.
    EXPECT_EQ(ParsedCells::three(QString(), QString(), QString()).value_count(), 3);
}

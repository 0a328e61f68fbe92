// The layouts of the question section writer, one passage at a time: what each type writes
// after the passage number, in which style, with which emphasis.
#include "booklet_support.h"
#include "export/section_writer.h"
#include "primitives_support.h"

#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
using sorvik::ShapedQuestion;
namespace prim = sorvik::test::primitives;

namespace {

class Layout : public ::testing::Test {
protected:
    // Lays out one shaped question of the sheet and returns the paragraphs written.
    std::vector<docx::Paragraph> lay_out(const QString& sheet, ShapedQuestion q, bool two_column = false) {
        conv.row_needs_two_column = two_column;
        const std::size_t before = doc.paragraphs().size();
        write_passage_layout(conv, doc, section_shaping_key(sheet, SectionKind::TypeSheet), sheet,
                             SectionKind::TypeSheet, q);
        last = q;
        const auto all = doc.paragraphs();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    static QStringList texts(const std::vector<docx::Paragraph>& ps) {
        QStringList out;
        for (const auto& p : ps) out << p.text();
        return out;
    }
    static QStringList styles(const std::vector<docx::Paragraph>& ps) {
        QStringList out;
        for (const auto& p : ps) out << p.style_name();
        return out;
    }

    ConverterHarness h;
    ExcelToWordConverter& conv = h.make();
    docx::Document doc = styled_document();
    ShapedQuestion last;
};

ShapedQuestion shaped(const QString& passage, const QString& question, const QString& answer = "①") {
    return ShapedQuestion{"1", passage, QString(), question, answer, "해설"};
}

TEST_F(Layout, UnderlinedMeaningWithoutChoicesKeepsTheWholeLine) {
    const auto ps = lay_out("밑줄의미_Normal", shaped("P1\nP2", "밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오."));
    EXPECT_EQ(texts(ps), (QStringList{"밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.", "P1", "P2"}));
    EXPECT_EQ(styles(ps), (QStringList{"Normal_modified", "Normal_modified_box", "Normal_modified_box"}));
    EXPECT_TRUE(prim::describe(ps[0]).contains("않은{BU}"));
}

TEST_F(Layout, ImpliedMeaningPutsTheLineBeforeTheBoxAndTheChoicesAfter) {
    const auto ps = lay_out("함축의미_Hard", shaped("The [[key phrase]] here.", "밑줄 친 [[key phrase]]가 뜻하는 것은?\n① one\n② two"));
    EXPECT_EQ(texts(ps), (QStringList{"밑줄 친 key phrase가 뜻하는 것은?", "The key phrase here.", "① one", "② two"}));
    EXPECT_TRUE(prim::describe(ps[0]).contains("key phrase{BU}"));
}

TEST_F(Layout, IrrelevantSentenceBracketsBySheetLevel) {
    const QString question = "Text ① [first] ② [second]\n윗글에서 전체 흐름과 관계 없는 문장은?";
    const auto normal = lay_out("무관한문장_Normal", shaped("", question));
    EXPECT_EQ(texts(normal), (QStringList{"Text ① first ② second", "윗글에서 전체 흐름과 관계 없는 문장은?"}));
    EXPECT_TRUE(prim::describe(normal[0]).contains("first{BU}"));
    EXPECT_TRUE(prim::describe(normal[1]).contains("없는{BU}"));

    const auto hard = lay_out("무관한 문장_Hard", shaped("", question));
    EXPECT_EQ(texts(hard)[0], "Text ① first ② second");
    for (const auto& r : hard[0].runs()) EXPECT_FALSE(r.bold().value_or(false)) << r.text().toStdString();
}

TEST_F(Layout, SummaryChoicesOnTabs) {
    const QString question =
        "윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n"
        "Cities grew <(A)> and [(B)] lives.\n(A) - (B)\n① rapidly - changed\n② slowly - kept";
    const auto ps = lay_out("요약_Normal", shaped("PASSAGE", question));
    EXPECT_EQ(texts(ps), (QStringList{"다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?",
                                      "PASSAGE", "⇩", "Cities grew (A) and (B) lives.",
                                      "          (A)\t\t       (B)", "① rapidly\t...\t changed", "② slowly\t...\t kept"}));
    EXPECT_EQ(ps[0].alignment(), docx::Alignment::Left);
    EXPECT_EQ(ps[2].alignment(), docx::Alignment::Center);
    EXPECT_EQ(ps[3].style_name(), "Normal_modified_box");
    ASSERT_EQ(ps[5].tab_stops().size(), 1u);
    EXPECT_EQ(ps[5].tab_stops()[0].position.to_twips(), 1584);
}

TEST_F(Layout, SummaryWithoutChoicesBoxesTheWholeSentence) {
    const auto ps = lay_out("요약_Hard", shaped("P", "One <sentence> only."));
    EXPECT_EQ(texts(ps).mid(3), QStringList{"One sentence only."});
}

TEST_F(Layout, CompositionAnswerLineFollowsTheColumns) {
    const QString question = "[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 8단어로 영작하시오. (어형변화 가능)\n"
                             "Text with [[a part]].\n[보기]  word / other ";
    for (const auto& [two, width] : {std::pair{true, 48}, std::pair{false, 92}}) {
        SCOPED_TRACE(width);
        const auto ps = lay_out("영작2_Normal", shaped("", question, ""), two);
        EXPECT_EQ(texts(ps), (QStringList{"[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 8단어로 영작하시오. (어형변화 가능)",
                                          "Text with a part.", "[보기] word / other", "",
                                          "→ " + QString(width, '_')}));
        EXPECT_TRUE(prim::describe(ps[0]).contains("8단어{BU}"));
    }
}

TEST_F(Layout, CompositionWithoutExampleStandsAfterTwoEmptyLines) {
    const auto ps = lay_out("영작1_Hard", shaped("", "다음의 밑줄 친 부분을 영작하시오. (5단어)\nOnly [[this]].", ""));
    EXPECT_EQ(texts(ps), (QStringList{"다음의 밑줄 친 부분을 영작하시오. (5단어)", "Only this.", "", "",
                                      "→ " + QString(92, '_')}));
}

TEST_F(Layout, VocabularyLevelThreeEmphasisesTheKeyWords) {
    const auto ps = lay_out("어휘3단계_Hard", shaped("Box ⓐ word", "밑줄 친 부분 중 문맥상 쓰임이 적절하지 않은 것을 모두 고르시오.\n(2개)"));
    EXPECT_EQ(texts(ps), (QStringList{"Box ⓐ word", "밑줄 친 부분 중 문맥상 쓰임이 적절하지 않은 것을 모두 고르시오.\n(2개)"}));
    const QStringList runs = prim::describe(ps[1]);
    EXPECT_TRUE(runs.contains("않은{BU}"));
    EXPECT_TRUE(runs.contains("모두{BU}"));
    EXPECT_TRUE(runs.contains("2개{BU}"));
}

TEST_F(Layout, WordListsAndFreeTextsRecordASingleSpace) {
    const auto ps = lay_out("커스텀_Normal", shaped("", "Free line 1\nFree {line} 2"));
    EXPECT_EQ(texts(ps), (QStringList{"Free line 1", "Free line 2"}));
    EXPECT_EQ(last.answer_part, " ");
    EXPECT_EQ(last.explanation_part, " ");

    lay_out("영영정의_Normal", shaped("", "| 영어 | 뜻 | 영영정의 |\n|--|--|--|\n| big | 큰 | large in size |"));
    EXPECT_EQ(last.answer_part, " ");
    const auto tables = doc.tables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].cell(1, 2).text(), "large in size");
}

TEST(SectionPlan, SynonymQuizChoicesBreakOnlyInTwoColumns) {
    ConverterHarness h;
    ExcelToWordConverter& conv = h.make();
    h.box = "1";
    xlsx::SheetContent sheet;
    sheet.at(1, 1) = xlsx::Cell::make_text("1");
    sheet.at(1, 3) = xlsx::Cell::make_text("1. big ① large ② huge ③ small ④ vast");
    sheet.at(1, 4) = xlsx::Cell::make_text("③");
    const SectionPlan two = plan_sheet_section(conv, sheet, "동반의어문제1_Normal", SectionKind::TypeSheet, true);
    ASSERT_EQ(two.passages.size(), 1u);
    EXPECT_EQ(two.passages[0].row.result, "1. big ① large ② huge \n③ small ④ vast");
    EXPECT_TRUE(two.passages[0].writes_document);
    const SectionPlan one = plan_sheet_section(conv, sheet, "동반의어문제1_Normal", SectionKind::TypeSheet, false);
    EXPECT_EQ(one.passages[0].row.result, "1. big ① large ② huge ③ small ④ vast");
}

TEST(SectionPlan, KeysAndTitles) {
    ConverterHarness h;
    ExcelToWordConverter& conv = h.make();
    EXPECT_EQ(section_shaping_key("내용일치(한)_Hard", SectionKind::TypeSheet), "내용일치한_편집");
    EXPECT_EQ(section_shaping_key("무관한 문장_Normal", SectionKind::TypeSheet), "무관한문장_편집");
    EXPECT_EQ(section_shaping_key("동형문제 3회", SectionKind::SameFormSet), "동형문제_편집");
    EXPECT_EQ(section_title(conv, "빈칸추론_Hard", 4, SectionKind::TypeSheet), "4. 빈칸추론_Hard");
    h.settings.tagremoval_flag = true;
    ExcelToWordConverter& tagless = h.make();
    EXPECT_EQ(section_title(tagless, "빈칸추론_Hard", 4, SectionKind::TypeSheet), "4. 빈칸추론");
    EXPECT_EQ(section_title(tagless, "동형문제_x", 5, SectionKind::SameFormSet), "5. 동형문제_x");
}

TEST(SectionPlan, UnknownKeyIsLeftOutWithItsLine) {
    ConverterHarness h;
    ExcelToWordConverter& conv = h.make();
    h.box = "1";
    xlsx::SheetContent sheet;
    sheet.at(1, 1) = xlsx::Cell::make_text(" 1 ");
    sheet.at(1, 3) = xlsx::Cell::make_text("text");
    const SectionPlan plan = plan_sheet_section(conv, sheet, "새유형_Normal", SectionKind::TypeSheet, false);
    EXPECT_FALSE(plan.writes());
    EXPECT_EQ(h.messages(sorvik::LogLevel::Error), QStringList{"Function 새유형_편집 not found in FUNCTION_MAP."});
    EXPECT_EQ(conv.left_out(), (std::vector<LeftOutItem>{{"새유형_Normal", "1", LeftOutReason::NoLayout, {}}}));
}

}  // namespace

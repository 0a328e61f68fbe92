// The driver's sections: one per written sheet section, breaks only between two sections that
// both write, the column changes of the two-column setting, and the two closing chapters on
// odd pages in one column.
#include "booklet_support.h"

#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;

namespace {

struct ExpectedSection {
    QStringList titles;  // the "Heading 1" paragraphs of the section
    int columns;
};

struct SectionCase {
    const char* name;
    bool two_column;
    QStringList order;
    QStringList ticked;  // keys of the export window's boxes that are ticked
    std::vector<ExpectedSection> question_sections;
};

const Rows kTwoPassages = {row("1", blank_question("ONE")), row("2", blank_question("TWO"))};
const Rows kWordList = {row("1", "| 영어 | 뜻 | 동의어 | 반의어 |\n|--|--|--|--|\n| big | 큰 | large | small |")};
const Rows kOtherPassages = {row("7", blank_question("SEVEN"))};  // none of the box's numbers
const Rows kFailedOnly = {row("1", "Error - 정책위반"), row("2", "")};

std::vector<SheetSpec> case_workbook() {
    return {{"대기열", {{"1", "지문"}, {"2", "지문"}}},
            {"빈칸추론_Normal", kTwoPassages},
            {"빈칸추론_Hard", kTwoPassages},
            {"순서_Normal", {row("1", "Given.\n(A) a\n(B) b\n(C) c\n① (A)-(B)-(C)"), row("2", "Given.\n(A) a\n(B) b")}},
            {"동반의어_Normal", kWordList},
            {"주제_Normal", kOtherPassages},
            {"제목_Normal", kTwoPassages},
            {"제목_Hard", kFailedOnly},
            {"요지_Normal", kTwoPassages},
            {"영영정의_Normal", kOtherPassages}};
}

class DriverSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DriverSections, BreaksOnlyBetweenWritingBlocks) {
    const SectionCase& c = GetParam();
    ConverterHarness h;
    make_workbook(h.workbook_path(), case_workbook());
    h.settings.two_column = c.two_column;
    h.box = "1\n2";
    ExportState state;
    for (const QString& key : c.ticked) state[key] = true;
    ASSERT_TRUE(h.run(state, c.order)) << h.all_messages().join("\n").toStdString();

    const docx::Document doc = docx::Document::open(h.output_path());
    const std::vector<OutlineSection> sections = outline(doc);
    ASSERT_EQ(sections.size(), c.question_sections.size() + 2) << "question sections, answer chapter, quick answers";
    for (std::size_t i = 0; i < c.question_sections.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sections[i].in_style("Heading 1"), c.question_sections[i].titles);
        EXPECT_EQ(sections[i].properties.column_count(), c.question_sections[i].columns);
        EXPECT_EQ(sections[i].properties.column_separator(), c.question_sections[i].columns == 2);
        if (i > 0) {
            EXPECT_EQ(sections[i].properties.start_type().value_or(docx::SectionStart::NewPage),
                      docx::SectionStart::NewPage);
        }
        EXPECT_NEAR(sections[i].properties.margins().left.to_pt(), docx::Length::cm(1.9).to_pt(), 0.1);
    }
    const OutlineSection& answers = sections[sections.size() - 2];
    const OutlineSection& quick = sections.back();
    EXPECT_EQ(answers.in_style("Heading 1"), QStringList{"정답 및 해설"});
    EXPECT_EQ(quick.in_style("Heading 1"), QStringList{"빠른 정답 찾기"});
    for (const OutlineSection* s : {&answers, &quick}) {
        EXPECT_EQ(s->properties.start_type(), docx::SectionStart::OddPage);
        EXPECT_EQ(s->properties.column_count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DriverSections,
    ::testing::Values(
        // Both levels in one column: n and n+1 with a break between them; the last section
        // is followed directly by the odd-page answer chapter, with no section of its own.
        SectionCase{"BothLevelsOneColumn", false, {"빈칸추론", "순서"},
                    {"빈칸추론_Normal", "빈칸추론_Hard", "순서_Normal"},
                    {{{"1. 빈칸추론_Normal"}, 1}, {{"2. 빈칸추론_Hard"}, 1}, {{"3. 순서_Normal"}, 1}}},
        // Two columns: the blank page's only section takes the first row's two columns, the
        // word list gets one column, the next row two again.
        SectionCase{"ColumnChanges", true, {"빈칸추론", "동반의어", "순서"},
                    {"빈칸추론_Normal", "동반의어_Normal", "순서_Normal"},
                    {{{"1. 빈칸추론_Normal"}, 2}, {{"2. 동반의어_Normal"}, 1}, {{"3. 순서_Normal"}, 2}}},
        // Unticked rows, a missing sheet, a sheet without the box's passages and a level whose
        // rows all fail lie between the written ones: they write nothing, use no number and
        // leave no empty section or break.
        SectionCase{"NonWritingBlocksBetween", false, {"빈칸추론", "어휘3단계", "삽입", "주제", "제목", "요지"},
                    {"빈칸추론_Normal", "삽입_Normal", "주제_Normal", "제목_Normal", "제목_Hard", "요지_Normal"},
                    {{{"1. 빈칸추론_Normal"}, 1}, {{"2. 제목_Normal"}, 1}, {{"3. 요지_Normal"}, 1}}},
        // A one-column row that writes nothing between two-column rows changes no columns.
        SectionCase{"NonWritingColumnChange", true, {"빈칸추론", "영영정의", "요지"},
                    {"빈칸추론_Normal", "영영정의_Normal", "요지_Normal"},
                    {{{"1. 빈칸추론_Normal"}, 2}, {{"2. 요지_Normal"}, 2}}},
        // The last ticked rows write nothing: no trailing section before the answer chapter.
        SectionCase{"NonWritingAtTheEnd", true, {"빈칸추론", "영영정의", "주제"},
                    {"빈칸추론_Normal", "빈칸추론_Hard", "영영정의_Normal", "주제_Normal"},
                    {{{"1. 빈칸추론_Normal"}, 2}, {{"2. 빈칸추론_Hard"}, 2}}},
        // The first ticked rows write nothing: the first written one still starts on page 1.
        SectionCase{"NonWritingAtTheStart", true, {"영영정의", "주제", "동반의어", "요지"},
                    {"영영정의_Normal", "주제_Normal", "동반의어_Normal", "요지_Normal"},
                    {{{"1. 동반의어_Normal"}, 1}, {{"2. 요지_Normal"}, 2}}}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST(DriverSections, PassagesOfEachSectionFollowTheBox) {
    ConverterHarness h;
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"빈칸추론_Normal",
                    {row("1", blank_question("FIRST-ROW")), row("2", blank_question("B")), row("3", blank_question("C")),
                     row("1", blank_question("LATER-ROW"))}},
                   {"요지_Normal", {row("2", blank_question("D")), row("3", blank_question("E"))}}});
    h.box = " 3\n\n1\n2\n3 \n";
    ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}, {"요지_Normal", true}}, {"빈칸추론", "요지"}));

    const auto sections = outline(docx::Document::open(h.output_path()));
    EXPECT_EQ(sections[0].in_style("Heading_num"), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(sections[1].in_style("Heading_num"), (QStringList{"3", "2"}));
    const QString first = sections[0].paragraphs.join("\n");
    EXPECT_TRUE(first.contains("LATER-ROW")) << "the later row of a passage number wins";
    EXPECT_FALSE(first.contains("FIRST-ROW"));

    QStringList duplicates = h.messages(sorvik::LogLevel::Info).filter("지문번호 중복");
    EXPECT_EQ(duplicates, (QStringList{"●[오류] 지문번호 중복: 3\n첫 번째 지문만 추출됩니다.",
                                       "●[오류] 지문번호 중복: 3\n첫 번째 지문만 추출됩니다."}))
        << "once for every sheet exported";
    EXPECT_EQ(h.messages(sorvik::LogLevel::Error),
              QStringList{"[에러★] '요지_Normal' 유형에 '1' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)"});

    const SectionsDict& dict = h.converter->sections_dict();
    ASSERT_EQ(dict.sections().size(), 2u);
    EXPECT_EQ(dict.sections()[0].title, "1. 빈칸추론_Normal");
    EXPECT_EQ(dict.sections()[0].records[1], (AnswerRecord{"1", "②", "해설"}));
}

TEST(DriverSections, TagRemovalAndSameFormSet) {
    ConverterHarness h;
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"내용일치(한)_Normal", {row("1", "본문\n일치하는 것은?\n① 가")}},
                   {"내용일치(한)_Hard", {row("1", "본문\n일치하는 것은?\n① 나")}},
                   {"동형문제 2회", {row("1", "[Passage]\nSAME-FORM\n[Question]\n주제는?\n① a")}}});
    h.box = "1";
    h.settings.tagremoval_flag = true;
    ASSERT_TRUE(h.run({{"내용일치(한)_Normal", true}, {"내용일치(한)_Hard", true}, {"동형문제 2회", true}},
                      {"내용일치(한)", "동형문제 2회"}));
    const auto sections = outline(docx::Document::open(h.output_path()));
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].in_style("Heading 1"), QStringList{"1. 내용일치(한)"});
    EXPECT_EQ(sections[1].in_style("Heading 1"), QStringList{"2. 내용일치(한)"});
    EXPECT_EQ(sections[2].in_style("Heading 1"), QStringList{"3. 동형문제 2회"}) << "a set keeps its full name";
    EXPECT_TRUE(sections[2].in_style("Normal_modified_box").join("\n").contains("SAME-FORM"));
}

TEST(DriverSections, SetRowsGoToTheSetPagesWithTheirNumber) {
    ConverterHarness h;
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}},
                                      {"실전모의고사 1회", {row("1 // 빈칸추론_Normal", blank_question())}},
                                      {"빈칸추론_Normal", kTwoPassages}});
    h.box = "1";
    ASSERT_TRUE(h.run({{"실전모의고사 2회", true}, {"실전모의고사 1회", true}, {"빈칸추론_Normal", true}},
                      {"실전모의고사 2회", "실전모의고사 1회", "빈칸추론"}));
    EXPECT_TRUE(h.messages(sorvik::LogLevel::Error).contains("Sheet 실전모의고사 2회 does not exist in the workbook."));
    const auto sections = outline(docx::Document::open(h.output_path()));
    ASSERT_EQ(sections.size(), 4u) << "the missing set writes no page and no break";
    EXPECT_EQ(sections[0].in_style("Heading 1"), QStringList{"2. 실전모의고사 1회"}) << "the missing set used number 1";
    EXPECT_EQ(sections[1].in_style("Heading 1"), QStringList{"3. 빈칸추론_Normal"});
    ASSERT_NE(h.converter->sections_dict().find("2. 실전모의고사 1회"), nullptr);
}

}  // namespace

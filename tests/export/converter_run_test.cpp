// The driver's run as a whole: the base document (cover template or blank page), the cover
// texts, the failures that end a run unsaved, and the lines that close a saved run.
#include "booklet_support.h"
#include "export/formatting_primitives.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
using sorvik::LogLevel;

namespace {

// SORVIK_SOURCE_DIR has to expand to a string literal: it is joined to the folder name at compile
// time, so the tests read the covers of the source tree whatever the working directory.
const QString kCoverDir = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers");

// The ticked state is keyed by the full sheet name, while the order list takes the part before the
// underscore. Both have to name the same sheet, which the workbook of the test must hold.
bool run_simple(ConverterHarness& h) { return h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"}); }

// Paragraphs before the first section title, and how many of them hold a page break.
struct Front {
    // One entry per paragraph, blank ones included, so the list is empty only when the first
    // paragraph is already a section title.
    QStringList texts;
    // Counts paragraphs that hold a page break, not the breaks themselves: two in one paragraph
    // count once.
    int page_breaks = 0;
};

// Walks the paragraphs up to the first "Heading 1". In a document without such a title it takes in
// every paragraph, so the result means front matter only for a booklet with a section.
Front front_matter(const docx::Document& doc) {
    Front f;
    for (const docx::Paragraph& p : doc.paragraphs()) {
        if (p.style_name() == "Heading 1") break;
        f.texts << p.text();
        if (p.holds_page_break()) ++f.page_breaks;
    }
    return f;
}

QString styled_text(const docx::Document& doc, const QString& style) {
    for (const docx::Paragraph& p : doc.paragraphs())
        if (p.style_name() == style) return p.text();
    return QStringLiteral("<none>");
}

// The three cover texts are found again by the paragraph styles School, Examtype and Week. Two
// columns are switched on so that the cover's single column shows that the setting reaches the
// question section and not the cover.
TEST(DriverCover, DefaultCoverGetsTheCoverTextsAndItsOwnSection) {
    ConverterHarness h;
    simple_workbook(h);
    h.settings.applyoption_var = "1";
    h.settings.two_column = true;
    h.settings.text_school_grade = "2025 한국학교 1학년 1학기";
    h.settings.text_exam_type = "중간고사 내신대비";
    h.settings.text_week = "1주차 숙제";
    ASSERT_TRUE(run_simple(h)) << h.all_messages().join("\n").toStdString();

    const docx::Document doc = docx::Document::open(h.output_path());
    EXPECT_EQ(styled_text(doc, "School"), "2025 한국학교 1학년 1학기");
    EXPECT_EQ(styled_text(doc, "Examtype"), "중간고사 내신대비");
    EXPECT_EQ(styled_text(doc, "Week"), "1주차 숙제");
    EXPECT_EQ(front_matter(doc).page_breaks, 1) << "the cover's own page break, none added";

    const auto sections = outline(doc);
    // Ends the test on a wrong count, because the checks below index the first two sections.
    ASSERT_EQ(sections.size(), 4u) << "cover, questions, answers, quick answers";
    EXPECT_EQ(sections[0].properties.column_count(), 1) << "the cover is not set in two columns";
    // Compared with a tolerance because Word files hold margins in twips: 1.5 cm is about 850.4
    // twips, and 850 twips read back as 42.5 pt against 42.52 pt.
    EXPECT_NEAR(sections[0].properties.margins().top.to_pt(), docx::Length::cm(1.5).to_pt(), 0.1);
    EXPECT_EQ(sections[1].in_style("Heading 1"), QStringList{"1. 빈칸추론_Normal"});
    EXPECT_EQ(sections[1].properties.column_count(), 2);
    // The cover's page break, still in place here, has already turned the page. A section start
    // that also turned it would do so twice.
    EXPECT_EQ(sections[1].properties.start_type(), docx::SectionStart::Continuous)
        << "the questions start on the page after the cover's page break";
}

TEST(DriverCover, DefaultSettingsUseTheShippedCover) {
    ConverterHarness h;
    simple_workbook(h);
    // Replaces the whole settings object, so the cover option has to be set after this line or it
    // would be overwritten.
    h.settings = default_converter_settings(QStringLiteral(SORVIK_SOURCE_DIR));
    EXPECT_TRUE(QFile::exists(h.settings.book_cover_path));
    h.settings.applyoption_var = "1";
    ASSERT_TRUE(run_simple(h));
    const docx::Document doc = docx::Document::open(h.output_path());
    EXPECT_EQ(styled_text(doc, "School"), "2025 한국학교 1학년 1학기");
    EXPECT_EQ(styled_text(doc, "Examtype"), "중간고사 내신대비");
    EXPECT_EQ(styled_text(doc, "Week"), "1주차 숙제");
    // The 8 pt size comes from the default settings as well, and shows that they reach the
    // question style and not just the cover.
    EXPECT_EQ(doc.find_style("Normal_modified").size(), 8.0);
}

// Only the exam type and the week are given. Their replacement shows that the cover texts were
// handled, so the placeholder left in School is due to its empty text.
TEST(DriverCover, AnEmptyCoverTextLeavesItsPlaceholder) {
    ConverterHarness h;
    simple_workbook(h);
    h.settings.applyoption_var = "1";
    h.settings.text_exam_type = "기말고사";
    h.settings.text_week = "3주차";
    ASSERT_TRUE(run_simple(h));
    const docx::Document doc = docx::Document::open(h.output_path());
    EXPECT_EQ(styled_text(doc, "School"), SCHOOL_PLACEHOLDER);
    EXPECT_EQ(styled_text(doc, "Examtype"), "기말고사");
    EXPECT_EQ(styled_text(doc, "Week"), "3주차");
}

// Two ways to the same blank page: the option on with "No Cover.docx" chosen, and the option off
// although the path names the default cover. In the second case the path must have no effect.
TEST(DriverCover, NoCoverAndOptionOffGiveABlankA4Page) {
    for (const auto& [option, cover] : {std::pair{"1", "No Cover.docx"}, std::pair{"0", "default_bookcover01.docx"}}) {
        SCOPED_TRACE(cover);
        ConverterHarness h;
        simple_workbook(h);
        h.settings.applyoption_var = option;
        h.settings.book_cover_path = kCoverDir + "/" + cover;
        h.settings.text_school_grade = "학교";
        ASSERT_TRUE(run_simple(h));
        const docx::Document doc = docx::Document::open(h.output_path());
        EXPECT_TRUE(front_matter(doc).texts.isEmpty()) << "no page before the first section";
        EXPECT_EQ(styled_text(doc, "School"), "<none>");
        const docx::Section first = doc.first_section();
        EXPECT_EQ(first.page_width()->to_twips(), docx::Length::cm(21).to_twips());
        EXPECT_EQ(first.page_height()->to_twips(), docx::Length::cm(29.7).to_twips());
    }
}

TEST(DriverCover, TrailingBlanksAfterThePageBreakAreRemoved) {
    // The Word-made template ends in a page-break paragraph and two blank paragraphs.
    ConverterHarness h;
    simple_workbook(h);
    h.settings.applyoption_var = "1";
    h.settings.book_cover_path = QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx");
    ASSERT_TRUE(run_simple(h)) << h.all_messages().join("\n").toStdString();
    const docx::Document doc = docx::Document::open(h.output_path());
    // Held in a variable because the iterators below must all come from one container that
    // outlives them; each call to paragraphs() may return a list of its own.
    const auto all = doc.paragraphs();
    const auto heading = std::find_if(all.begin(), all.end(), [](const docx::Paragraph& p) { return p.style_name() == "Heading 1"; });
    ASSERT_NE(heading, all.end());
    // Without a paragraph before the title, stepping back from it below would leave the list.
    ASSERT_NE(heading, all.begin());
    const docx::Paragraph closing = *(heading - 1);
    EXPECT_TRUE(closing.is_blank());
    EXPECT_TRUE(closing.ends_section()) << "the blanks after the page break are gone; its paragraph closes the cover";
    EXPECT_EQ(front_matter(doc).page_breaks, 0) << "the page break gave way to the section break";
    // The counterpart of the dropped page break: with no break left in the cover, the section
    // start has to turn the page. The default cover above shows the other pairing, its break kept
    // and the section continuous.
    EXPECT_EQ(doc.sections()[1].start_type(), docx::SectionStart::NewPage);
}

// This cover has neither a page break nor a section of its own. The run must not add a break; the
// blank last paragraph carries the section end, and the next section starts the new page.
TEST(DriverCover, ACoverWithoutPageBreakEndsInASectionOfItsOwn) {
    ConverterHarness h;
    simple_workbook(h);
    // The blank document brings no paragraph of its own, so the two added here are the whole
    // cover, as the expected texts below show.
    docx::Document cover = docx::Document::blank();
    cover.add_paragraph("MY-COVER");
    cover.add_paragraph(QString());
    cover.save(h.path("plain cover.docx"));
    h.settings.applyoption_var = "1";
    h.settings.book_cover_path = h.path("plain cover.docx");
    ASSERT_TRUE(run_simple(h));
    const docx::Document doc = docx::Document::open(h.output_path());
    const Front f = front_matter(doc);
    EXPECT_EQ(f.texts, (QStringList{"MY-COVER", ""})) << "cover text and its blank paragraph, which closes the cover";
    EXPECT_EQ(f.page_breaks, 0);
    const auto sections = outline(doc);
    ASSERT_GE(sections.size(), 2u);
    // Each entry is the style name, a bar and the text, so "Normal|" is the blank paragraph.
    EXPECT_EQ(sections[0].paragraphs, (QStringList{"Normal|MY-COVER", "Normal|"}));
    EXPECT_EQ(sections[1].properties.start_type(), docx::SectionStart::NewPage) << "the questions start a page";
}

// A .docx file is a zip package, so plain text under that name exists on disk but cannot be
// opened. The exception leaves the run instead of becoming a logged error, unlike an unreadable
// workbook.
TEST(DriverCover, ACoverThatIsNoWordDocumentThrows) {
    ConverterHarness h;
    simple_workbook(h);
    QFile bad(h.path("bad.docx"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a zip");
    // Closed before the run so that the bytes are on disk when the converter opens the file.
    bad.close();
    h.settings.applyoption_var = "1";
    h.settings.book_cover_path = h.path("bad.docx");
    EXPECT_THROW(run_simple(h), std::exception) << "the handover reports it as an unexpected error";
    EXPECT_FALSE(QFile::exists(h.output_path()));
    // The converter made for the run is still there after the exception, and must not report a
    // saved booklet.
    EXPECT_FALSE(h.converter->close_export_popup());
}

// A cover that is gone from the disk ends no export: the default cover takes its place, and
// without the default cover the booklet has none; the log says which cover was missing and what
// was printed. A cover that is there but no Word document still fails (above).
TEST(DriverCover, AMissingCoverGivesWayToTheDefaultCoverOrToNone) {
    // Declared outside the loop because the folder is deleted with this object, and two of the
    // cases use it as their base path.
    QTemporaryDir empty_program;  // a program folder whose library lacks the default cover
    struct Case {
        const char* what;
        QString base_path;
        QString chosen;  // relative to the harness folder; empty: none chosen
        // Whether the default cover stands in the booklet, told by the School text; without it the
        // booklet must begin at its first section title.
        bool default_printed;
        // The whole text of the one warning expected; empty means that no warning at all may be
        // logged. It names files without their folder, so it does not depend on the temporary
        // path.
        QString warning;
    };
    const Case cases[] = {
        {"a chosen cover removed", QStringLiteral(SORVIK_SOURCE_DIR), "gone/a3cover.docx", true,
         "표지 파일 'a3cover.docx'이(가) 없어 기본 표지 'default_bookcover01.docx'(으)로 인쇄합니다."},
        {"a chosen cover removed, and the default cover", empty_program.path(), "gone/a3cover.docx", false,
         "표지 파일 'a3cover.docx'이(가) 없고 기본 표지 'default_bookcover01.docx'도 없어 표지 없이 인쇄합니다."},
        {"the default cover chosen and removed", empty_program.path(), "", false,
         "기본 표지 'default_bookcover01.docx'이(가) 없어 표지 없이 인쇄합니다."},
        {"the default cover in place", QStringLiteral(SORVIK_SOURCE_DIR), "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConverterHarness h;
        simple_workbook(h);
        h.settings.base_path = c.base_path;
        h.settings.applyoption_var = "1";
        // An empty path stands for no choice and leads to the default cover. A chosen name becomes
        // a path in the harness folder, where "gone" is not created, so the file is missing.
        h.settings.book_cover_path = c.chosen.isEmpty() ? QString() : h.path(c.chosen);
        h.settings.text_school_grade = "한빛고";
        ASSERT_TRUE(run_simple(h)) << h.all_messages().join("\n").toStdString();
        EXPECT_TRUE(h.errors.empty());
        // Compares the complete list, so a second warning fails the test as much as a missing one.
        EXPECT_EQ(h.messages(LogLevel::Warning), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        const docx::Document doc = docx::Document::open(h.output_path());
        EXPECT_EQ(styled_text(doc, "School"), c.default_printed ? "한빛고" : "<none>");
        if (!c.default_printed) {
            EXPECT_TRUE(front_matter(doc).texts.isEmpty()) << "the booklet starts with its first section";
            EXPECT_EQ(doc.first_section().page_height()->to_twips(), docx::Length::cm(29.7).to_twips());
        }
    }
}

// ---- failures that end the run unsaved

TEST(DriverFailures, UnreadableWorkbookAndMissingQueue) {
    {
        // No workbook is written here, so loading it is what fails.
        ConverterHarness h;
        h.box = "1";
        EXPECT_FALSE(run_simple(h));
        const QStringList errors = h.messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1);
        // Only the start is compared, since the reason after the colon comes from whatever failed
        // to read the file.
        EXPECT_TRUE(errors[0].startsWith("Failed to load workbook '" + h.workbook_path() + "': ")) << errors[0].toStdString();
    }
    {
        // This workbook loads and has the ticked sheet, but lacks the queue sheet named in the
        // run. That alone must end it.
        ConverterHarness h;
        make_workbook(h.workbook_path(), {{"빈칸추론_Normal", {row("1", blank_question())}}});
        h.box = "1";
        EXPECT_FALSE(run_simple(h));
        EXPECT_EQ(h.messages(LogLevel::Error), QStringList{"Sheet '대기열' does not exist in the workbook."});
        EXPECT_FALSE(QFile::exists(h.output_path()));
    }
}

// Three sheets in a row: the first is good, the second fails at its last row, the third must not
// be reached. Rows already handled do not lead to a partly filled booklet.
TEST(DriverFailures, EmptyAnswerEndsTheRunWithoutSaving) {
    ConverterHarness h;
    Rows second;
    // Rows 1 to 5, of which only the fifth has no answer, so four good questions of the sheet come
    // before the failure.
    for (int i = 1; i <= 5; ++i) second.push_back(row(QString::number(i), blank_question(), i == 5 ? "" : "②"));
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}},
                                      {"빈칸추론_Normal", {row("1", blank_question()), row("2", blank_question())}},
                                      {"순서_Normal", second},
                                      {"요지_Normal", {row("1", blank_question())}}});
    h.box = "1\n2\n3\n4\n5";
    EXPECT_FALSE(h.run({{"빈칸추론_Normal", true}, {"순서_Normal", true}, {"요지_Normal", true}},
                       {"빈칸추론", "순서", "요지"}));
    const QString message = "오류: '순서_Normal' 유형의 '5' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)";
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0].title, "오류");
    EXPECT_EQ(h.errors[0].text, message);
    // Looks for the message among the errors instead of comparing the list, because the first
    // sheet has no rows 3 to 5 and those numbers may be logged as errors too.
    EXPECT_TRUE(h.messages(LogLevel::Error).contains(message));
    EXPECT_FALSE(QFile::exists(h.output_path()));
    EXPECT_FALSE(h.all_messages().join("\n").contains("요지_Normal")) << "the run ended at once";
}

TEST(DriverFailures, CompositionAnswersMayBeEmptyButSameFormAnswersMayNot) {
    ConverterHarness h;
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"영작1_Normal", {row("1", "다음의 밑줄 친 부분을 영작하시오. (8단어)\n글 [[부분]].\n[보기] a / b", "", "모범답안")}},
                   {"동형문제", {row("1", "[Passage]\nP\n[Question]\nQ", "")}}});
    h.box = "1";
    EXPECT_TRUE(h.run({{"영작1_Normal", true}}, {"영작1"}));
    // The record holds number, answer and explanation: the empty answer is kept as it is, next to
    // the model answer. Read before the next run on the same harness.
    EXPECT_EQ(h.converter->sections_dict().sections()[0].records[0], (AnswerRecord{"1", "", "모범답안"}));

    // The same composition sheet with a second one added, so the failure can come only from the
    // empty answer of "동형문제". The output file is not checked, as the run before has already saved
    // one.
    EXPECT_FALSE(h.run({{"영작1_Normal", true}, {"동형문제", true}}, {"영작1", "동형문제"}));
    ASSERT_FALSE(h.errors.empty());
    EXPECT_EQ(h.errors.back().text, "오류: '동형문제' 유형의 '1' 지문에서 문제 오류가 발견되었습니다.\n(정답이 비어 있음)");
}

TEST(DriverFailures, NothingToExportOpensTheDialogAndSavesNothing) {
    ConverterHarness h;
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}},
                                      {"빈칸추론_Normal", {row("1", blank_question())}},
                                      {"순서_Normal", {row("1", blank_question())}}});
    // Neither number is in any sheet, so both sheets end up without a question although they are
    // ticked and filled.
    h.box = "8\n9";
    EXPECT_FALSE(h.run({{"빈칸추론_Normal", true}, {"순서_Normal", true}}, {"빈칸추론", "순서"}));
    // Counts the calls to the harness's dialog: one for the run, not one per sheet.
    EXPECT_EQ(h.nothing_to_export, 1);
    EXPECT_EQ(h.messages(LogLevel::Error),
              (QStringList{"[에러★] '빈칸추론_Normal' 유형에 '8', '9' 지문이 없음 (2개). (추출할 유형과 지문번호를 다시 확인해보세요)",
                           "[에러★] '순서_Normal' 유형에 '8', '9' 지문이 없음 (2개). (추출할 유형과 지문번호를 다시 확인해보세요)"}))
        << "one line per sheet, naming its numbers";
    EXPECT_FALSE(QFile::exists(h.output_path()));

    // Without a dialog of its own the converter shows the same text in its error box.
    ConverterHarness plain;
    make_workbook(plain.workbook_path(), {{"대기열", {{"1", "지문"}}}});
    // Built by hand with four arguments, leaving out a handler for the case of nothing to export.
    // The error callback is then the one way left to show the text.
    plain.converter = std::make_unique<ExcelToWordConverter>(
        plain.settings, plain.logger, [] { return QString("1"); },
        [&plain](const QString& t, const QString& x) { plain.errors.push_back({t, x}); });
    // With no sheet ticked and an empty order there is nothing to export either, whatever the
    // workbook holds.
    plain.converter->excel_to_word(plain.workbook_path(), "대기열", plain.output_path(), {}, {});
    ASSERT_EQ(plain.errors.size(), 1u);
    EXPECT_EQ(plain.errors[0].text, NOTHING_TO_EXPORT_TEXT);
}

TEST(DriverFailures, SaveFailureIsLoggedAndNotReportedAsDone) {
    ConverterHarness h;
    simple_workbook(h);
    // The folder is not created, so the booklet is built in full and only the last step, writing
    // it, fails.
    const QString output = h.path("no such folder/booklet.docx");
    h.make().excel_to_word(h.workbook_path(), "대기열", output, {{"빈칸추론_Normal", true}}, {"빈칸추론"});
    EXPECT_FALSE(h.converter->close_export_popup());
    const QStringList errors = h.messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Failed to save Word document '" + output + "': "));
    // The completion line must depend on the save having worked, not on reaching the end of the
    // run.
    EXPECT_FALSE(h.all_messages().join("\n").contains("편집본 추출 완료"));
}

// ---- the lines of a saved run

TEST(DriverCompletion, CompletionLineThenTheItemsLeftOut) {
    // Three sheets times four numbers make 12 requests, of which two are exported: 빈칸추론 1 and 연결어
    // 2. The ten left out are five numbers the sheets lack (1 + 1 + 3) and five rows that are
    // there but unusable (2 + 2 + 1).
    ConverterHarness h;
    make_workbook(h.workbook_path(),
                  {{"대기열", {{"1", "지문"}}},
                   {"빈칸추론_Normal",
                    {row("1", blank_question()), row("2", "Error - openAI 정책위반"), row("3", "")}},
                   {"연결어_Normal",
                    {row("1", "연결어 없음"), row("2", "연결어 없음 "), row("3", "문제 미출제 (문장 수 부족)")}},
                   {"어휘2단계_Normal", {row("1", "❮ ■ a / □ b ❯ without a word list")}}});
    h.box = "1\n2\n3\n4";
    // An output path in decomposed form is logged in composed form.
    const QString nfd_name = QString("편집본.docx").normalized(QString::NormalizationForm_D);
    // The path handed to the run has its Hangul split into single letters. Comparing it with the
    // unsplit form below would fail if the log repeated the path unchanged.
    const QString output = h.path(nfd_name);
    h.make().excel_to_word(h.workbook_path(), "대기열", output,
                           {{"빈칸추론_Normal", true}, {"연결어_Normal", true}, {"어휘2단계_Normal", true}},
                           {"빈칸추론", "연결어", "어휘2단계"});
    ASSERT_TRUE(h.converter->close_export_popup()) << h.all_messages().join("\n").toStdString();

    const QStringList lines = h.all_messages();
    ASSERT_GE(lines.size(), 2);
    // Second to last, because the summary of what was left out has to close the log.
    EXPECT_EQ(lines[lines.size() - 2], "-------------------\n편집본 추출 완료\n-------------------\n편집본 경로: " +
                                           output.normalized(QString::NormalizationForm_C));
    // The count per sheet, then every row left out but the numbers a sheet simply lacks, with why.
    EXPECT_EQ(lines.last(),
              "추출하지 않은 지문: 10개 (빈칸추론_Normal 3개, 연결어_Normal 3개, 어휘2단계_Normal 4개)\n"
              "문제가 없거나 추출할 수 없는 행 5개:\n"
              "- 빈칸추론_Normal 2: 문제 에러 (재출제하세요)\n"
              "- 빈칸추론_Normal 3: 문제 칸이 비어 있음\n"
              "- 연결어_Normal 1: 연결어 없음\n"
              "- 연결어_Normal 3: 문제 미출제 (문장 수 부족)\n"
              "- 어휘2단계_Normal 1: 문제 형식을 읽지 못함");
    // The numbers a sheet lacks: one line per sheet, a single one in the line of old.
    EXPECT_EQ(h.messages(LogLevel::Error).filter("[에러★]"),
              (QStringList{"[에러★] '빈칸추론_Normal' 유형에 '4' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)",
                           "[에러★] '연결어_Normal' 유형에 '4' 지문이 없음. (추출할 유형과 지문번호를 다시 확인해보세요)",
                           "[에러★] '어휘2단계_Normal' 유형에 '2', '3', '4' 지문이 없음 (3개). (추출할 유형과 지문번호를 "
                           "다시 확인해보세요)"}));
    const QStringList info = h.messages(LogLevel::Info);
    EXPECT_TRUE(info.contains("빈칸추론_Normal - 2: 문제 에러로 추출하지 않습니다. 재출제하세요."));
    EXPECT_TRUE(info.contains("빈칸추론_Normal - 3: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다."));
    EXPECT_TRUE(info.contains("연결어_Normal - 1: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다."));
    // "연결어 없음" marks a row without a question only when it is the whole cell. Trimming the cell
    // before the comparison would drop this row and change the counts above.
    EXPECT_FALSE(info.contains("연결어_Normal - 2: 문제가 없거나 조건에 맞지 않아 추출하지 않습니다."))
        << "연결어 없음 followed by a space is exported";

    // With nothing left out the summary is still written, so the end of a log always says how the
    // run went.
    ConverterHarness clean;
    simple_workbook(clean);
    ASSERT_TRUE(run_simple(clean));
    EXPECT_EQ(clean.all_messages().last(), "추출하지 않은 지문: 없음");
}

// A booklet of a whole course: the box holds every passage number of the course, each ticked
// sheet holds questions for a few of them, and a bought variant set and a sheet hold rows without
// a question. The log does not bury what the teacher must act on under a line per missing number:
// one "[에러★]" line per sheet names them, the summary comes last with its count per sheet, and
// the rows that hold no question follow it, each with its sheet and passage number.
TEST(DriverCompletion, ALargeExportEndsItsLogWithTheSummaryAndTheRowsWithoutAQuestion) {
    ConverterHarness h;
    QStringList course;
    // 20 units with items 18 to 45, 28 each, give 560 numbers. The unit is padded to two digits,
    // so the first is "24-01-고1-18".
    for (int unit = 1; unit <= 20; ++unit)
        for (int item = 18; item <= 45; ++item) course << QStringLiteral("24-%1-고1-%2").arg(unit, 2, 10, QLatin1Char('0')).arg(item);
    const QStringList sheets = {"빈칸추론_Normal", "주제_Normal", "제목_Hard", "요지_Normal", "함축의미_Normal", "삽입_Hard"};
    std::vector<SheetSpec> spec = {{"대기열", {{course.first(), "지문"}}}};
    QStringList expected_rows;
    for (int s = 0; s < sheets.size(); ++s) {
        Rows rows;
        for (int i = 0; i < 12; ++i) {
            // Sheet s holds every third number from index s * 40 on: 0, 3 ... 33 for the first, 40
            // ... 73 for the second, 200 ... 233 for the last. The ranges do not meet, so each
            // sheet lacks a different set.
            const QString id = course[s * 40 + i * 3];
            // The sixth row of the first, third and fifth sheets, three in all. In the first sheet
            // that is index 15, "24-01-고1-33".
            const bool none = i == 5 && s % 2 == 0;  // a row the server wrote no question for
            rows.push_back(row(id, none ? "문제 미출제 (문장 수 부족)" : blank_question("P" + id)));
            if (none) expected_rows << "- " + sheets[s] + " " + id + ": 문제 미출제 (문장 수 부족)";
        }
        spec.push_back({sheets[s], rows});
    }
    Rows variant;
    // Ten rows whose number cell also names a question type after "//". They are no plain passage
    // numbers from the box, yet they are exported, and the set gets no line of missing numbers.
    for (int q = 1; q <= 10; ++q)
        variant.push_back(row(QStringLiteral("%1 // 빈칸추론_Normal").arg(course[q]),
                              q == 4 ? "문제 미출제 (문장 수 부족)" : blank_question(QStringLiteral("V%1").arg(q))));
    // Put in front because the variant set comes first in the order of the run, and the summary
    // lists rows in that order.
    expected_rows.insert(0, QStringLiteral("- 실전모의고사 1회 %1 // 빈칸추론_Normal: 문제 미출제 (문장 수 부족)").arg(course[4]));
    spec.push_back({"실전모의고사 1회", variant});
    make_workbook(h.workbook_path(), spec);
    h.box = course.join('\n');

    ExportState state{{"실전모의고사 1회", true}};
    QStringList order = {"실전모의고사 1회"};
    for (const QString& sheet : sheets) {
        state[sheet] = true;
        // The order list holds each type once, even if two ticked sheets, say a Normal and a Hard
        // one, shared the part before the underscore.
        if (!order.contains(sheet.section('_', 0, 0))) order << sheet.section('_', 0, 0);
    }
    ASSERT_TRUE(h.run(state, order)) << h.all_messages().join("\n").left(2000).toStdString();

    const QStringList lines = h.all_messages();
    // Writes the log out for reading when the variable names a folder. The test does not depend on
    // it: with the variable unset or the file not opened it goes on.
    if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty()) {
        QFile log(QDir(dir).filePath("large_export_log.txt"));
        if (log.open(QIODevice::WriteOnly)) log.write(lines.join("\n").toUtf8());
    }
    const QStringList missing_lines = h.messages(LogLevel::Error).filter("[에러★]");
    EXPECT_EQ(missing_lines.size(), sheets.size()) << "one line per sheet";
    // Runs to the shorter of the two lists, because the count check above does not stop the test
    // and a missing line would otherwise be indexed.
    for (qsizetype s = 0; s < std::min(missing_lines.size(), sheets.size()); ++s) {
        // The sheet's first ten missing numbers, then how many more.
        QStringList first;
        // Takes numbers the sheet does not hold: before its first index, after its last (11 * 3 =
        // 33 further on), or between its steps of three. The first sheet gives indexes 1, 2, 4, 5,
        // 7, 8, 10, 11, 13, 14; the others give 0 to 9.
        for (int c = 0; c < course.size() && first.size() < 10; ++c)
            if (c < s * 40 || c > s * 40 + 33 || (c - s * 40) % 3 != 0) first << "'" + course[c] + "'";
        // 560 - 12 = 548. A row without a question still counts as present here, so the line reads
        // ten numbers, 538 more, 548 in all.
        const int missing = static_cast<int>(course.size()) - 12;
        EXPECT_EQ(missing_lines[s], QStringLiteral("[에러★] '%1' 유형에 %2 외 %3개 지문이 없음 (%4개). (추출할 유형과 "
                                                   "지문번호를 다시 확인해보세요)")
                                        .arg(sheets[s], first.join(", "))
                                        .arg(missing - 10)
                                        .arg(missing));
    }
    // Six sheets lacking 548 numbers each would make 3288 lines if every number had its own.
    EXPECT_LE(lines.size(), 60) << "a few lines, not one per missing number";
    const QString summary = lines.last();
    // Every number of the course but the sheet's twelve, and its row without a question.
    QStringList counts;
    // Starts at one for the variant set's single row without a question, which the loop over the
    // other sheets does not see.
    int left_out = 1;
    for (int s = 0; s < sheets.size(); ++s) {
        // 548 missing numbers, plus one for the sheets that hold a row without a question. Three
        // sheets with 549 and three with 548 make 3291, and the variant row brings the total to
        // 3292.
        const int count = static_cast<int>(course.size()) - 12 + (s % 2 == 0 ? 1 : 0);
        counts << sheets[s] + " " + QString::number(count) + "개";
        left_out += count;
    }
    EXPECT_EQ(summary.section('\n', 0, 0),
              QStringLiteral("추출하지 않은 지문: %1개 (실전모의고사 1회 1개, %2)").arg(left_out).arg(counts.join(", ")))
        << summary.left(500).toStdString();
    // Everything after the first line, so the four rows without a question must be the whole rest:
    // no missing number may be listed among them.
    EXPECT_EQ(summary.section('\n', 1), QStringLiteral("문제가 없거나 추출할 수 없는 행 %1개:\n").arg(expected_rows.size()) +
                                            expected_rows.join('\n'));
    EXPECT_TRUE(lines[lines.size() - 2].contains("편집본 추출 완료"));
}

}  // namespace

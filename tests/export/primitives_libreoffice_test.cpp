// A booklet-like document written through the styles and primitives on the cover template,
// read by LibreOffice: the PDF shows the texts with their markers rendered, not printed.
#include "export/document_styles.h"
#include "export/formatting_primitives.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;

namespace {

// Builds one booklet-like document on the cover template, has it converted to PDF once for the
// suite and searches the extracted text in each test. The text and the conversion error live in
// static pointers that the tests share and read without changing. When LibreOffice is not found
// the suite set-up returns early and both pointers stay null, so `SetUp` has to run its check
// macro before it touches `text_`.
class BookletLibreOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (sorvik::test::soffice_program().isEmpty()) return;
        docx::Document doc = docx::Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"));
        define_styles(doc, {});
        doc.remove_trailing_blank_paragraphs(true);
        docx::Section s = add_section_break(doc);
        // The columns are set on the section that the break returned, the one after the cover.
        s.set_columns(2, true);
        doc.add_paragraph("1. 빈칸추론_Normal", STYLE_HEADING_1);
        doc.add_paragraph("12", STYLE_HEADING_NUM);
        docx::Paragraph box = create_bordered_paragraph(doc);
        apply_bold_underline_to_paragraph(box, {"The [[BOXED-WORD]] and <ANGLED> text {ITALIC-PART}.",
                                                "(2)❮ above / below ❯ stays", "*gloss 뜻"});
        docx::Paragraph q = doc.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
        add_formatted_text(q, "다음 중 옳지 않은 것은?", {"않은"});
        insert_data_into_table(doc, parse_data("| 영어 | 뜻 | 동의어 | 반의어 |\n|--|--|--|--|\n| abundant | 풍부한 | plentiful | scarce |"));
        add_page_break(doc);
        doc.add_paragraph("AFTER-THE-BREAK", STYLE_NORMAL_EXP);
        // The assignment inside the call creates the error string and hands it over in one step.
        // Both strings are owned here and freed in `TearDownTestSuite`, where deleting a null
        // pointer after an early return does nothing.
        text_ = new QString(sorvik::test::converted_pdf_text(doc.to_bytes(), error_ = new QString));
    }
    static void TearDownTestSuite() {
        delete text_;
        delete error_;
    }
    void SetUp() override {
        SORVIK_NEED_LIBREOFFICE();
        ASSERT_FALSE(text_->isEmpty()) << error_->toStdString();
    }
    static inline QString* text_ = nullptr;
    static inline QString* error_ = nullptr;
};

}  // namespace

TEST_F(BookletLibreOffice, MarkersAreRenderedNotPrinted) {
    EXPECT_TRUE(text_->contains("BOXED-WORD"));
    EXPECT_TRUE(text_->contains("ANGLED"));
    EXPECT_TRUE(text_->contains("ITALIC-PART"));
    EXPECT_FALSE(text_->contains("[[")) << text_->toStdString();
    EXPECT_FALSE(text_->contains("<ANGLED>"));
    // The opening brace together with the word is enough to show a marker that was printed instead
    // of turned into italics.
    EXPECT_FALSE(text_->contains("{ITALIC"));
    EXPECT_TRUE(text_->contains("(2)❮ above / below ❯")) << "the numbered pair keeps its signs";
}

TEST_F(BookletLibreOffice, HeadingsTablesAndBreaksArePresent) {
    EXPECT_TRUE(text_->contains("1. 빈칸추론_Normal"));
    EXPECT_TRUE(text_->contains("옳지 않은 것은?"));
    EXPECT_TRUE(text_->contains("abundant"));
    EXPECT_TRUE(text_->contains("풍부한"));
    EXPECT_TRUE(text_->contains("AFTER-THE-BREAK"));
    EXPECT_TRUE(text_->contains("2025 학교이름 ㅇ학년 ㅇ학기")) << "the cover stays";
    // A form feed parts the pages in the extracted text, so three pages give at least two of them,
    // whether or not the last page ends with one.
    EXPECT_GE(text_->count(QChar('\f')), 2) << "cover, questions and the page after the break";
}

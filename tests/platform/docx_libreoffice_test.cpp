// LibreOffice as a real consumer: the documents we write convert to PDF and the PDF holds
// what we wrote. One conversion per document serves all the checks on it.
#include "platform/docx.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace sorvik::platform::docx;
using DocxRun = sorvik::platform::docx::Run;
namespace du = sorvik::test::docx_util;

namespace {

// Returns the number of pages pdfinfo reports for the converted document, or -1 if its output has
// no "Pages:" line, for example because the program did not start.
int pdf_pages(const QByteArray& docx_bytes) {
    QTemporaryDir dir;
    const QString in = du::write_file(dir, "pages.docx", docx_bytes);
    // Blank pages that an odd-page start inserts are kept in the PDF.
    const auto c = sorvik::test::convert_with_libreoffice(
        in, dir.path(), R"(pdf:writer_pdf_Export:{"IsSkipEmptyPages":{"type":"boolean","value":"false"}})");
    EXPECT_TRUE(c.ok) << c.error.toStdString();
    QProcess p;
    p.start("pdfinfo", {c.output_path});
    p.waitForFinished(30000);
    // "Pages:" is six characters, so mid(6) of "Pages:    5" leaves the blanks and the 5, which
    // trimmed() and toInt() turn into the number.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// The conversion is slow, so it runs once for the suite and the tests only search the extracted
// text, held in static pointers.
class DocxLibreOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without LibreOffice nothing is built and the three pointers stay null.
        if (sorvik::test::soffice_program().isEmpty()) return;
        Document doc = Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"));
        doc.find_style("Normal").set_font("NanumGothic");
        doc.add_paragraph("APPENDED-PARAGRAPH 한글 문단", "Heading 1");
        Table t = doc.add_table(1, 2);
        // The two control characters are not allowed in XML: left in, they would make the part
        // unreadable for the converter.
        t.cell(0, 0).set_text(QStringLiteral("CELL\u000BWITH\u0001CONTROLS"));
        t.cell(0, 1).set_text("SECOND-CELL");
        t.cell(0, 1).set_border("top", Border{});
        t.cell(0, 1).set_shading("D9D9D9");
        Paragraph p = doc.add_paragraph();
        p.add_run("BOLD-RUN", RunFormat{.bold = true, .underline = true});
        p.add_run("\tTAB-AFTER");
        bytes_ = new QByteArray(doc.to_bytes());
        // error_ is allocated within the call, so the converter's message is at hand when SetUp()
        // finds the text empty.
        text_ = new QString(sorvik::test::converted_pdf_text(*bytes_, error_ = new QString));
    }
    static void TearDownTestSuite() {
        delete bytes_;
        delete text_;
        delete error_;
    }
    void SetUp() override {
        // This has to stand before the next line, which dereferences text_, null when LibreOffice
        // is not installed.
        SORVIK_NEED_LIBREOFFICE();
        ASSERT_FALSE(text_->isEmpty()) << error_->toStdString();
    }
    static inline QByteArray* bytes_ = nullptr;
    static inline QString* text_ = nullptr;
    static inline QString* error_ = nullptr;
};

}  // namespace

TEST_F(DocxLibreOffice, TemplateContentAndHeaderSurvive) {
    EXPECT_TRUE(text_->contains("2025 학교이름 ㅇ학년 ㅇ학기"));
    EXPECT_TRUE(text_->contains("머리글 HEADER-TEXT"));
}

TEST_F(DocxLibreOffice, AppendedTextTablesAndRunsAreThere) {
    EXPECT_TRUE(text_->contains("APPENDED-PARAGRAPH 한글 문단"));
    EXPECT_TRUE(text_->contains("CELLWITHCONTROLS")) << "the control characters are dropped, the text stays";
    EXPECT_TRUE(text_->contains("SECOND-CELL"));
    EXPECT_TRUE(text_->contains("BOLD-RUN"));
    EXPECT_TRUE(text_->contains("TAB-AFTER"));
}

TEST(DocxLibreOfficePages, OddPageSectionsAndPageBreaksPaginate) {
    SORVIK_NEED_LIBREOFFICE();
    Document doc = Document::blank();
    doc.add_paragraph("page one");
    doc.add_section(SectionStart::OddPage);  // page two stays empty
    doc.add_paragraph("page three");
    doc.add_page_break();
    doc.add_paragraph("page four");
    doc.add_section(SectionStart::NewPage).set_columns(2, true);
    doc.add_paragraph("page five");
    // One text page, the empty page 2 that the odd start leaves, then pages 3, 4 and 5, the last
    // in two columns.
    EXPECT_EQ(pdf_pages(doc.to_bytes()), 5);
}

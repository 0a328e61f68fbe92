// Covers on other paper than the booklet's: US Letter, as python-docx and a LibreOffice in a US
// locale make pages, a landscape page, a cover whose last section is landscape. Each cover keeps
// its own pages, while every section of the booklet after it is A4 portrait with the booklet's
// margins, as without a cover: read back by python-docx, measured in the tables' widths, and on
// the pages LibreOffice prints. The pages are kept as PNG files in build/screens.
#include "booklet_support.h"
#include "pdf_pages.h"
#include "support/libreoffice.h"
#include "support/python_peer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;
using sorvik::test::Page;

namespace {

// A flat OpenDocument text of one page of that size and orientation, for LibreOffice to save as
// a Word cover.
QByteArray office_page(const char* width, const char* height, const char* orientation, const char* text) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles><style:page-layout style:name="cover"><style:page-layout-properties fo:page-width="%1"
  fo:page-height="%2" style:print-orientation="%3" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2.5cm"
  fo:margin-right="2.5cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="cover"/></office:master-styles>
 <office:body><office:text><text:p>%4</text:p></office:text></office:body>
</office:document>
)")
        .arg(width, height, orientation, text)
        .toUtf8();
}

struct Cover {
    const char* what;
    QString file;  // under the suite's folder
};

// What python-docx reads of every section: width and height in twips, orientation, top and left
// margins in twips.
const char* kSections = R"PY(
import sys
from docx import Document
for s in Document(sys.argv[1]).sections:
    print(s.page_width.twips, s.page_height.twips, s.orientation, s.top_margin.twips, s.left_margin.twips)
)PY";

QStringList sections_of(const QString& path) {
    bool ok = false;
    QString error;
    const QString out = sorvik::test::run_system_python(kSections, {path}, &ok, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return out.trimmed().split('\n');
}

const QString kA4Portrait = QStringLiteral("11906 16838 PORTRAIT (0) 850 1077");

class CoverPaper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString python_letter = dir_->filePath("python letter.docx");
        const QString python_two = dir_->filePath("python two sections.docx");
        const sorvik::test::PeerResult made = sorvik::test::run_python(QStringLiteral(R"(
import sys, docx
from docx.enum.section import WD_ORIENT, WD_SECTION
d = docx.Document()  # python-docx's own page: US Letter, portrait
d.add_paragraph('2025 LETTER COVER')
d.save(sys.argv[1])
d = docx.Document()
d.add_paragraph('PORTRAIT PAGE OF THE COVER')
s = d.add_section(WD_SECTION.NEW_PAGE)
s.orientation = WD_ORIENT.LANDSCAPE
s.page_width, s.page_height = s.page_height, s.page_width
d.add_paragraph('LANDSCAPE PAGE OF THE COVER')
d.save(sys.argv[2])
)"),
                                                                       {python_letter, python_two});
        made_ = made.exit_code == 0;
        if (!made_) ADD_FAILURE() << made.err.toStdString();
        const QString in = dir_->filePath("office");
        QDir().mkpath(in);
        auto office = [&](const QString& name, const QByteArray& page) {
            QFile f(in + "/" + name + ".fodt");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(page);
        };
        office("office letter", office_page("21.59cm", "27.94cm", "portrait", "2025 OFFICE LETTER COVER"));
        office("office landscape", office_page("29.7cm", "21cm", "landscape", "2025 OFFICE LANDSCAPE COVER"));
        if (!sorvik::test::soffice_program().isEmpty()) {
            const auto conversion = sorvik::test::convert_all_with_libreoffice(
                {in + "/office letter.fodt", in + "/office landscape.fodt"}, dir_->path(), "docx:MS Word 2007 XML");
            if (!conversion.ok) ADD_FAILURE() << conversion.error.toStdString();
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        SORVIK_NEED_LIBREOFFICE();
        ASSERT_TRUE(made_);
    }

    static std::vector<Cover> covers() {
        return {{"US Letter by python-docx", "python letter.docx"},
                {"US Letter by LibreOffice", "office letter.docx"},
                {"landscape by LibreOffice", "office landscape.docx"},
                {"its last section landscape, by python-docx", "python two sections.docx"}};
    }

    // The booklet of one 빈칸추론 passage in two columns on the cover.
    static void export_on(ConverterHarness& h, const QString& cover) {
        simple_workbook(h);
        h.settings.applyoption_var = "1";
        h.settings.two_column = true;
        h.settings.book_cover_path = cover;
        ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"})) << h.all_messages().join("\n").toStdString();
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline bool made_ = false;
};

TEST_F(CoverPaper, EverySectionAfterTheCoverIsA4PortraitWithTheBookletsMargins) {
    for (const Cover& c : covers()) {
        SCOPED_TRACE(c.what);
        const QString cover = dir_->filePath(c.file);
        ASSERT_TRUE(QFile::exists(cover));
        ConverterHarness h;
        export_on(h, cover);
        const QStringList own = sections_of(cover);
        const QStringList booklet = sections_of(h.output_path());
        ASSERT_GT(booklet.size(), own.size());
        for (qsizetype i = 0; i < own.size(); ++i)
            EXPECT_EQ(booklet[i].section(' ', 0, 3), own[i].section(' ', 0, 3)) << "the cover's section " << i + 1 << " keeps its paper";
        EXPECT_NE(own.back().section(' ', 0, 3), kA4Portrait.section(' ', 0, 3)) << "the cover is on other paper";
        for (qsizetype i = own.size(); i < booklet.size(); ++i) EXPECT_EQ(booklet[i], kA4Portrait) << "section " << i + 1;

        // Tables are as wide as A4 holds: the key's 7 inches are narrowed to the text's width.
        const docx::Document doc = docx::Document::open(h.output_path());
        const std::int64_t a4_text = 11906 - 2 * docx::Length::cm(MARGIN_LEFT_CM).to_twips();
        ASSERT_FALSE(doc.tables().empty());
        for (const docx::Table& t : doc.tables()) {
            std::int64_t grid = 0;
            for (int col = 0; col < t.column_count(); ++col) grid += t.grid_column_width(col)->to_twips();
            EXPECT_LE(grid, a4_text) << t.cell(0, 0).text().toStdString();
        }
    }
}

TEST_F(CoverPaper, TheBookletsPagesPrintOnA4WhateverTheCover) {
    int n = 0;
    for (const Cover& c : covers()) {
        SCOPED_TRACE(c.what);
        ConverterHarness h;
        export_on(h, dir_->filePath(c.file));
        const std::vector<Page> pages =
            sorvik::test::render_pages(h.output_path(), h.path("pdf"), QStringLiteral("cover_paper_%1").arg(++n), 40);

        std::size_t first_question = pages.size();
        for (std::size_t p = 0; p < pages.size() && first_question == pages.size(); ++p)
            for (const auto& l : pages[p].lines)
                if (l.text == "1. 빈칸추론_Normal") first_question = p;
        ASSERT_GT(first_question, 0u) << "the cover's pages come first";
        ASSERT_LT(first_question, pages.size());
        const Page& cover_page = pages[first_question - 1];
        EXPECT_FALSE(std::abs(cover_page.width - 595.3) < 1 && std::abs(cover_page.height - 841.9) < 1)
            << "the cover's last page keeps its paper: " << cover_page.width << " x " << cover_page.height;
        for (std::size_t p = first_question; p < pages.size(); ++p) {
            EXPECT_NEAR(pages[p].width, 595.3, 1) << "page " << p + 1;
            EXPECT_NEAR(pages[p].height, 841.9, 1) << "page " << p + 1;
        }
    }
}

}  // namespace

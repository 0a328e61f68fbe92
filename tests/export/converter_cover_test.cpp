// Covers that were not made for the booklet, exported with two columns: a one-section cover
// with a picture, a cover saved by LibreOffice, a booklet of this program, a cover set in two
// columns itself. Each ends in a one-column section of its own with the template's margins and
// paper; the questions start in the next section, on a new page, with the booklet's margins on
// A4 portrait (covers on other paper: cover_paper_test.cpp).
#include "booklet_support.h"
#include "export/cover_document.h"
#include "support/broken_docx.h"
#include "support/deep_docx.h"
#include "support/python_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace sorvik::test::booklet_support;
namespace du = sorvik::test::docx_util;

namespace {

bool run_two_columns(ConverterHarness& h, const QString& cover) {
    h.settings.applyoption_var = "1";
    h.settings.two_column = true;
    h.settings.book_cover_path = cover;
    h.settings.text_school_grade = "2025 소르빅고 1학년 1학기";
    return h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"});
}

// The import check refuses the cover with `expected` (the whole text, or how it starts and ends),
// and an export with it stops in the same words and writes no booklet.
void expect_refused(ConverterHarness& h, const QString& cover, const std::function<void(const QString&)>& expected) {
    const std::optional<QString> refusal = cover_refusal(cover);
    if (refusal) expected(*refusal);
    else ADD_FAILURE() << "the cover passed the import check";
    try {
        run_two_columns(h, cover);
        ADD_FAILURE() << "the export went on";
    } catch (const sorvik::platform::docx::DocxError& e) {
        expected(e.message());
    }
    EXPECT_FALSE(QFileInfo::exists(h.output_path()));
}

// The cover "깊은 표지.docx" nests too deeply: refused in the words of a deep body.
void expect_refused_as_too_deep(ConverterHarness& h, const QString& cover) {
    expect_refused(h, cover, [](const QString& said) {
        EXPECT_EQ(said, QStringLiteral("표지 파일 '깊은 표지.docx'을(를) 열 수 없습니다: 문서 안의 요소가 256단계보다 깊이 "
                                       "겹쳐 있습니다. 손상되었거나 잘못 만들어진 파일입니다."));
    });
}

// A cover made by python-docx with a header and a numbered list: "머리글 표지.docx" in `folder`.
QString cover_with_header_in(const QString& folder) {
    const QString source = QDir(folder).filePath(QStringLiteral("머리글 표지.docx"));
    EXPECT_TRUE(sorvik::test::write_cover_with_header(source));
    return source;
}

}  // namespace

TEST(DriverCoverSection, EveryCoverEndsInAOneColumnSectionOfItsOwn) {
    struct Case {
        const char* name;
        std::function<QString(ConverterHarness&)> make;  // writes the cover, gives its path
    };
    const std::vector<Case> cases = {
        {"one section with a picture", [](ConverterHarness& h) { return write_picture_cover(h.path("picture.docx")); }},
        {"saved by LibreOffice", [](ConverterHarness&) { return QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/office_cover.docx"); }},
        {"a booklet of this program",
         [](ConverterHarness& h) {
             ConverterHarness first;
             simple_workbook(first);
             EXPECT_TRUE(first.run({{"빈칸추론_Normal", true}}, {"빈칸추론"}));
             QFile::copy(first.output_path(), h.path("booklet as cover.docx"));
             return h.path("booklet as cover.docx");
         }},
        {"set in two columns itself",
         [](ConverterHarness& h) {
             docx::Document cover = docx::Document::blank();
             cover.first_section().set_columns(2, true);
             cover.add_paragraph("TWO-COLUMN COVER");
             cover.save(h.path("two columns.docx"));
             return h.path("two columns.docx");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConverterHarness h;
        simple_workbook(h);
        const QString cover = c.make(h);
        const docx::Document original = docx::Document::open(cover);
        const docx::PageMargins own = original.sections().back().margins();
        // Every section of the cover stays the cover's; the questions come in the next one.
        const std::size_t cover_sections = original.sections().size();
        ASSERT_TRUE(run_two_columns(h, cover)) << h.all_messages().join("\n").toStdString();
        EXPECT_TRUE(h.errors.empty());

        const docx::Document doc = docx::Document::open(h.output_path());
        const auto sections = outline(doc);
        ASSERT_GT(sections.size(), cover_sections);
        const OutlineSection& cover_end = sections[cover_sections - 1];
        const OutlineSection& questions = sections[cover_sections];
        EXPECT_EQ(questions.in_style("Heading 1"), QStringList{"1. 빈칸추론_Normal"}) << "the questions follow the cover";
        EXPECT_EQ(cover_end.properties.column_count(), 1);
        EXPECT_EQ(cover_end.properties.margins().left.to_twips(), own.left.to_twips()) << "the cover keeps its margins";
        EXPECT_EQ(cover_end.properties.margins().top.to_twips(), own.top.to_twips());
        EXPECT_EQ(questions.properties.column_count(), 2);
        EXPECT_TRUE(questions.properties.column_separator());
        EXPECT_EQ(questions.properties.margins().left.to_twips(), docx::Length::cm(1.9).to_twips());
        EXPECT_EQ(questions.properties.margins().top.to_twips(), docx::Length::cm(1.5).to_twips());
        EXPECT_EQ(questions.properties.start_type(), docx::SectionStart::NewPage);
        EXPECT_EQ(cover_end.properties.page_width(), original.sections().back().page_width()) << "the cover's paper";
        EXPECT_EQ(questions.properties.page_width()->to_twips(), 11906) << "the booklet's A4";
        EXPECT_EQ(questions.properties.page_height()->to_twips(), 16838);
        EXPECT_FALSE(questions.properties.landscape());
    }
}

TEST(DriverCoverSection, ThePictureAndTextsOfAOneSectionCoverStayAsTheTeacherMadeThem) {
    ConverterHarness h;
    simple_workbook(h);
    ASSERT_TRUE(run_two_columns(h, write_picture_cover(h.path("picture.docx"))));
    QFile booklet(h.output_path());
    ASSERT_TRUE(booklet.open(QIODevice::ReadOnly));
    const QString out = du::python_docx(booklet.readAll(), R"(
from docx.oxml.ns import qn
shape = doc.inline_shapes[0]
print(round(shape.width.inches, 3), round(shape.height.inches, 3))
first = doc.sections[0]
cols = first._sectPr.find(qn('w:cols'))
print(cols.get(qn('w:num')), round(first.left_margin.inches, 2), round(first.right_margin.inches, 2))
print([p.text for p in doc.paragraphs if p.style.name in ('School', 'Examtype', 'Week')])
)");
    EXPECT_EQ(out, "6.0 3.0\n1 1.0 1.0\n['2025 소르빅고 1학년 1학기', 'ㅇㅇ고사 내신대비', 'ㅇ주차 숙제']\n")
        << "the picture 6 x 3 in, in one column between the blank document's 1-inch margins";
}

TEST(CoverRefusal, WhatCannotStartABookletIsNamedEverythingElsePasses) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    EXPECT_FALSE(cover_refusal(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/office_cover.docx")));
    EXPECT_FALSE(cover_refusal(QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers/default_bookcover01.docx")));
    EXPECT_FALSE(cover_refusal(write_picture_cover(dir.filePath("picture.docx"))));

    const std::optional<QString> not_zip = cover_refusal(write("text.docx", "just some text, renamed"));
    ASSERT_TRUE(not_zip);
    EXPECT_FALSE(not_zip->isEmpty());
    const std::optional<QString> missing = cover_refusal(dir.filePath("nowhere.docx"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isEmpty());
}

// A cover whose XML nests far deeper than any word processor writes (a damaged or hostile file
// of a few kilobytes) is refused by the import check and stops the export, in words the teacher
// can read, without anything walking it.
TEST(CoverRefusal, ACoverNestedTooDeeplyIsRefusedAndStopsTheExportInWords) {
    using sorvik::test::DeepKind;
    for (DeepKind kind : {DeepKind::Hyperlinks, DeepKind::ContentControls, DeepKind::Tables}) {
        SCOPED_TRACE(sorvik::test::deep_kind_name(kind));
        ConverterHarness h;
        simple_workbook(h);
        const QString cover = h.path(QStringLiteral("깊은 표지.docx"));
        ASSERT_TRUE(sorvik::test::write_deep_docx(
            QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers/default_bookcover01.docx"), cover, kind, 100000));
        ASSERT_LT(QFileInfo(cover).size(), 100 * 1024);
        expect_refused_as_too_deep(h, cover);
    }
}

// A cover whose header or numbering - parts a booklet copies as they are, without reading them -
// nests 200,000 levels deep: the booklet made from it would stop the word processors that open
// it, so the import check refuses the cover, and an export stops before it copies one that is
// already in the library, in the words given for a deep body.
TEST(CoverRefusal, ACoverWhosePartsCopiedUnreadNestTooDeeplyIsRefusedAndStopsTheExport) {
    QTemporaryDir made;
    const QString source = cover_with_header_in(made.path());
    EXPECT_FALSE(cover_refusal(source)) << "the cover as python-docx wrote it serves";

    for (const char* part : {"word/header1.xml", "word/numbering.xml"}) {
        SCOPED_TRACE(part);
        ConverterHarness h;
        simple_workbook(h);
        const QString cover = h.path(QStringLiteral("깊은 표지.docx"));
        ASSERT_TRUE(sorvik::test::write_deep_docx_part(source, cover, part, sorvik::test::DeepKind::Hyperlinks, 200000));
        ASSERT_LT(QFileInfo(cover).size(), 100 * 1024);
        expect_refused_as_too_deep(h, cover);
    }
}

// The same cover with its header or its numbering - parts a booklet copies without reading them -
// cut off in the middle (support/broken_docx.h), as a broken copy leaves them: no longer XML, so a
// word processor may refuse every booklet made on it. The import check refuses the cover and an
// export stops before it writes anything, in the words of a cover that cannot be read (not those
// of a deep one), the layer's reason after them.
TEST(CoverRefusal, ACoverWhosePartsCopiedUnreadAreNoXmlIsRefusedAndStopsTheExport) {
    QTemporaryDir made;
    const QString source = cover_with_header_in(made.path());
    for (const char* part : {"word/header1.xml", "word/numbering.xml"}) {
        SCOPED_TRACE(part);
        ConverterHarness h;
        simple_workbook(h);
        const QString cover = h.path(QStringLiteral("깨진 표지.docx"));
        ASSERT_TRUE(sorvik::test::write_docx_with_cut_part(source, cover, QString::fromUtf8(part)));
        expect_refused(h, cover, [&](const QString& said) {
            EXPECT_TRUE(said.startsWith(COVER_UNREADABLE_TEXT.arg(QStringLiteral("깨진 표지.docx")) + QStringLiteral("\n(") +
                                        QString::fromUtf8(part) + QStringLiteral(" is not well-formed XML: ")))
                << said.toStdString();
            EXPECT_TRUE(said.endsWith(QLatin1Char(')'))) << said.toStdString();
        });
    }
}

// The chosen fonts really reach the page: a Word-made template whose styles name theme fonts
// (Times New Roman, Courier New, 맑은 고딕), given the booklet styles with four distinct
// families, renders only those families in LibreOffice's PDF.
#include "export/document_styles.h"
#include "platform/docx_test_util.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace du = sorvik::test::docx_util;

TEST(BookletStylesLibreOffice, OnlyTheChosenFamiliesAreRendered) {
    SORVIK_NEED_LIBREOFFICE();
    docx::Document doc = docx::Document::open(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/word_template.docx"));
    StyleLayout layout;
    layout.selected_font_for_title = "NanumMyeongjo";
    layout.selected_font_for_num = "NanumBarunGothic";
    layout.selected_font_for_text = "NanumSquareRound";
    layout.selected_font_for_exp = "NanumGothicCoding";
    define_styles(doc, layout);
    doc.add_paragraph("Title 제목", STYLE_HEADING_1);
    doc.add_paragraph("12 번호", STYLE_HEADING_NUM);
    doc.add_paragraph("Passage 지문", STYLE_NORMAL_MODIFIED);
    doc.add_paragraph("Explanation 해설", STYLE_NORMAL_EXP);

    QTemporaryDir dir;
    const QString in = du::write_file(dir, "fonts.docx", doc.to_bytes());
    const auto c = sorvik::test::convert_with_libreoffice(in, dir.path());
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    QProcess p;
    p.start("pdffonts", {c.output_path});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList families;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {  // after the two header lines
        QString name = lines[i].section(' ', 0, 0);
        name = name.mid(name.indexOf('+') + 1);  // subset prefix
        families << name;
    }
    families.removeDuplicates();
    for (const char* want : {"NanumMyeongjo", "NanumBarunGothic", "NanumSquareRound", "NanumGothicCoding", "NanumGothic"})
        EXPECT_TRUE(families.filter(QString::fromLatin1(want)).size() > 0) << want << " missing from " << families.join(", ").toStdString();
    for (const QString& f : families)
        EXPECT_TRUE(f.startsWith("Nanum")) << "a theme font leaked into the page: " << f.toStdString();
}

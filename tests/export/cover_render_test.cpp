// Covers a teacher brings, as LibreOffice renders the booklets made with them: a one-line cover
// typed and saved by LibreOffice itself, a booklet of this program, and a one-section cover
// with a 6 x 3 in picture. Each is imported through "표지 추가" (with LibreOffice making its
// thumbnail) and used for an export in two columns. The pages are kept in build/screens.
#include "booklet_support.h"
#include "cover_support.h"
#include "export/cover_library.h"
#include "support/libreoffice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

using namespace sorvik::test::booklet_support;

namespace sorvik::test {
namespace {

// The rendered pages of a PDF at `dpi`, in order.
QStringList render_pages(const QString& pdf, const QString& prefix, int dpi) {
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", QString::number(dpi), "-png", pdf, prefix});
    EXPECT_TRUE(pdftoppm.waitForFinished(120000));
    EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    const QFileInfo info(prefix);
    QStringList pages;
    for (const QString& name : QDir(info.absolutePath()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name))
        pages << info.absoluteDir().filePath(name);
    return pages;
}

// The text of each page (pdftotext ends every page with a form feed).
QStringList page_texts(const QString& pdf) {
    QStringList pages = pdf_text(pdf).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The box around the pixels that are clearly red.
QRect red_box(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(CoverRender, ImportedCoversOfAnyMakerStandAloneBeforeTwoColumnQuestions) {
    CoverFolders f;
    f.use_system_path();
    SORVIK_NEED_LIBREOFFICE();
    const QString in = f.root() + "/in";
    QDir().mkpath(in);

    // 1. A one-line cover typed in LibreOffice and saved as .docx.
    write_bytes(in + "/office cover.txt", "2025 우리학교 1학년 영어 표지\n");
    const Conversion typed = convert_with_libreoffice(in + "/office cover.txt", in, "docx:MS Word 2007 XML");
    ASSERT_TRUE(typed.ok) << typed.error.toStdString();
    // 2. A booklet this program exported, in one column.
    ConverterHarness first;
    simple_workbook(first);
    ASSERT_TRUE(first.run({{"빈칸추론_Normal", true}}, {"빈칸추론"}));
    ASSERT_TRUE(QFile::copy(first.output_path(), in + "/booklet cover.docx"));
    // 3. One section: the three cover texts, a 6 x 3 in picture, a page break.
    write_picture_cover(in + "/picture cover.docx");

    const QStringList names = {"office cover", "booklet cover", "picture cover"};
    ConverterHarness h;
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}, {"2", "지문"}}},
                                      {"빈칸추론_Normal", {row("1", blank_question("NEW-ONE")),
                                                           row("2", blank_question("NEW-TWO"))}}});
    h.box = "1\n2";
    h.settings.applyoption_var = "1";
    h.settings.two_column = true;
    h.settings.text_school_grade = "2025 소르빅고 1학년 1학기";
    h.settings.text_exam_type = "기말고사 내신대비";
    h.settings.text_week = "3주차 숙제";
    QStringList booklets;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const CoverStepResult imported = import_book_cover(in + "/" + name + ".docx", f.covers(),
                                                           [](const QString&, const QString&) { return true; });
        ASSERT_TRUE(imported.message);
        EXPECT_EQ(imported.message->title, "Success") << imported.message->text.toStdString();
        EXPECT_NEAR(QImage(f.cover(name + ".png")).width(), 1654, 2) << "LibreOffice drew the thumbnail";

        h.settings.book_cover_path = f.cover(name + ".docx");
        ASSERT_TRUE(h.run({{"빈칸추론_Normal", true}}, {"빈칸추론"})) << h.all_messages().join("\n").toStdString();
        EXPECT_TRUE(h.errors.empty());
        booklets << h.path(name + " booklet.docx");
        QFile::remove(booklets.last());
        ASSERT_TRUE(QFile::rename(h.output_path(), booklets.last()));
    }

    const QString pdf_dir = h.path("pdf");
    QDir().mkpath(pdf_dir);
    const Conversion pdfs = convert_all_with_libreoffice(booklets + QStringList{in + "/booklet cover.docx"}, pdf_dir, "pdf");
    ASSERT_TRUE(pdfs.ok) << pdfs.error.toStdString();
    const QString screens = QStringLiteral(SORVIK_BUILD_DIR "/screens");
    QDir().mkpath(screens);
    constexpr int kDpi = 60;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString pdf = pdf_dir + "/" + name + " booklet.pdf";
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdfs.log.toStdString();
        const QStringList texts = page_texts(pdf);
        int questions = -1;
        for (int i = 0; i < texts.size() && questions < 0; ++i)
            if (texts[i].contains("NEW-ONE")) questions = i;
        // The earlier booklet is a cover of several pages.
        const int cover_pages = name == "booklet cover" ? static_cast<int>(page_texts(pdf_dir + "/booklet cover.pdf").size()) : 1;
        EXPECT_EQ(questions, cover_pages) << "the questions follow the cover's last page, no blank page between";
        EXPECT_TRUE(texts[questions].contains("1. 빈칸추론_Normal"));
        ASSERT_GT(questions, 0);
        EXPECT_EQ(texts[questions].count("1. 빈칸추론_Normal"), 1) << "nothing of the cover on the questions' page";
        EXPECT_TRUE(texts[questions].contains("NEW-TWO")) << "both questions on the first page, in two columns";

        const QStringList pages = render_pages(pdf, h.path(name + " page"), kDpi);
        ASSERT_GT(pages.size(), questions);
        const QString stem = QString(name).replace(' ', '_');
        for (const auto& [page, label] : {std::pair{0, QStringLiteral("cover")}, std::pair{questions, QStringLiteral("questions")}}) {
            const QString kept = screens + "/imported_" + stem + "_" + label + ".png";
            QFile::remove(kept);
            EXPECT_TRUE(QFile::copy(pages[page], kept));
        }
        if (name == "picture cover") {
            // pdftotext spaces the digits of Korean text apart.
            EXPECT_TRUE(QString(texts[0]).remove(' ').contains("2025소르빅고1학년1학기")) << "the cover texts are filled in";
            // Drawn 6 x 3 in, as the teacher made it, not squeezed into a column.
            const QRect box = red_box(QImage(pages[0]));
            EXPECT_NEAR(box.width(), 6 * kDpi, 4);
            EXPECT_NEAR(box.height(), 3 * kDpi, 4);
        }
        if (name == "office cover") {
            EXPECT_TRUE(texts[0].contains("우리학교"));
        }
    }
}

}  // namespace
}  // namespace sorvik::test

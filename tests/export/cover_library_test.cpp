// The cover library: listing and order, thumbnails from a converter that works, fails or
// writes nothing, the placeholder, and the import, delete and reset steps on real folders.
#include "cover_support.h"

#include "export/cover_library.h"
#include "shared/app_paths.h"
#include "support/libreoffice.h"

#include <QDateTime>
#include <QUrl>
#include <QImage>
#include <gtest/gtest.h>

namespace sorvik::test {
namespace {

using namespace booklet;

// Stands in for the yes/no box that import, delete and reset put up. It gives the same answer at
// every call and, when a list is passed, appends "title / text" to it, so that one string checks
// both. Only the pointer is captured, so the list must outlive the callback.
auto answer(bool yes, QStringList* asked = nullptr) {
    return [yes, asked](const QString& title, const QString& text) {
        if (asked) *asked << title + " / " + text;
        return yes;
    };
}

// Keeps the extension and the order of the entries, so comparing the result with a list checks the
// sorting as well as which covers were found.
QStringList stems(const std::vector<CoverEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << QFileInfo(e.docx).fileName();
    return out;
}

// Dark pixels in the picture: the placeholder's text, a rendered page's ink.
int dark_pixels(const QImage& image) {
    // Looks at every second pixel in both directions, about a quarter of the picture, so the
    // thresholds in the tests count samples and not pixels. A 400 by 400 corner gives 200 * 200 =
    // 40000 samples.
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
}

TEST(CoverLibrary, ListsDocxInAnyCaseSortedByStemAndSkipsOfficeLockFiles) {
    CoverFolders f;
    // The two shipped covers are already in the folder, so four of these six names join them. The
    // expected order compares character codes: "X" comes before the small letters, and "a10"
    // before "a2" because "1" is less than "2"; numbers are not read as numbers.
    for (const char* name : {"b.docx", "a10.docx", "a2.docx", "X.DOCX", "~$x.docx", "notes.txt"})
        write_bytes(f.cover(name), "x");
    const QStringList names = stems(cover_entries(f.covers()));
    EXPECT_EQ(names, (QStringList{"X.DOCX", "a10.docx", "a2.docx", "b.docx", "default_bookcover01.docx", "no cover.docx"}));
    // The shipped covers alone: the one that a first opening selects comes first.
    EXPECT_EQ(stems(cover_entries(kShippedCovers)), (QStringList{"default_bookcover01.docx", "no cover.docx"}));
    // The extension is replaced whatever its case, so X.DOCX and x.docx differ only by their stem.
    EXPECT_EQ(thumbnail_path_of(f.cover("X.DOCX")), f.cover("X.png"));
    // Only the last extension is cut. Cutting at the first dot would give a.b.docx and a.c.docx
    // the same PDF.
    EXPECT_EQ(pdf_path_of(f.cover("a.b.docx")), f.cover("a.b.pdf"));
}

TEST(CoverLibrary, WithoutConverterAPlaceholderIsDrawnOnceAndReusedNextTime) {
    CoverFolders f;
    // The folder is emptied first because the shipped covers would be listed too, and the test
    // counts on exactly one entry.
    QDir(f.covers()).removeRecursively();
    QDir().mkpath(f.covers());
    const QString docx = f.add_cover(QStringLiteral("과제 표지.docx"));
    QString error;
    auto entries = generate_thumbnails_for_docx(f.covers(), &error);
    ASSERT_TRUE(entries) << error.toStdString();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().png, f.cover("과제 표지.png"));
    const QImage png(entries->front().png);
    // 600 by 800 is the size of the placeholder. The tests below use it to tell a placeholder from
    // a rendered page, whose size follows from the PDF.
    ASSERT_EQ(png.size(), QSize(600, 800));
    // White in two opposite corners shows that the background was filled right to the edges and
    // not left as uninitialised memory.
    EXPECT_EQ(qGray(png.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(png.pixel(599, 799)), 255);
    EXPECT_GT(dark_pixels(png), 100) << "the cover's name is drawn";
    // The text sits in the middle: no ink in the top and bottom quarters.
    EXPECT_EQ(dark_pixels(png.copy(0, 0, 600, 200)), 0);
    EXPECT_EQ(dark_pixels(png.copy(0, 600, 600, 200)), 0);

    // Two signs would give away a second drawing: a new time on the PNG, or the file "called" that
    // the stub leaves in the covers folder, where the converter runs.
    const QDateTime made = QFileInfo(entries->front().png).lastModified();
    f.install_converter("touch called; exit 1");
    ASSERT_TRUE(generate_thumbnails_for_docx(f.covers()));
    EXPECT_EQ(QFileInfo(entries->front().png).lastModified(), made);
    EXPECT_FALSE(QFileInfo::exists(f.covers() + "/called")) << "an existing thumbnail starts no converter";
    EXPECT_TRUE(QFileInfo::exists(docx));
}

TEST(CoverLibrary, MissingFolderIsNamed) {
    CoverFolders f;
    QString error;
    // The call returns nothing and puts the reason in the error text, with the full path, so that
    // a caller can show it as it is.
    EXPECT_FALSE(generate_thumbnails_for_docx(f.root() + "/nowhere", &error));
    EXPECT_EQ(error, "Bookcovers folder not found: " + f.root() + "/nowhere");
}

TEST(CoverLibrary, ConverterRunsInTheCoversFolderWithItsOwnProfileAndThePageIsRendered) {
    CoverFolders f;
    // The leading dash could be taken for an option and the space could split the name in two.
    // This name therefore checks both how the cover is handed over and how the PDF is found again.
    const QString docx = f.add_cover(QStringLiteral("-weird name.docx"));
    const QString fixture = f.root() + "/page.pdf";
    write_pdf(fixture, QSizeF(595.28, 841.89));  // A4
    // Records where and how it was run, then writes the PDF as LibreOffice would.
    f.install_converter(QStringLiteral("pwd > \"%1/cwd\"\nfor a in \"$@\"; do echo \"$a\"; done > \"%1/args\"\n"
                                       "cp -- \"%2\" \"-weird name.pdf\"")
                            .arg(f.root(), fixture));
    // The stub writes "-weird name.pdf" to its working directory under a relative name. The PDF
    // can only be found if the converter is started in the folder where the cover lies.
    ASSERT_TRUE(docx_first_page_to_image(docx, thumbnail_path_of(docx)));
    // canonicalFilePath resolves symbolic links, so the test also holds where the temporary folder
    // is reached through one and the shell reports the real path.
    EXPECT_EQ(QString::fromUtf8(file_bytes(f.root() + "/cwd")).trimmed(), QFileInfo(f.covers()).canonicalFilePath());
    // The stub wrote one argument to a line, so a cover name with a space still counts as one
    // argument. Five are expected: the profile, the two words of the conversion, the cover and the
    // headless switch.
    const QStringList args = QString::fromUtf8(file_bytes(f.root() + "/args")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 5);
    EXPECT_EQ(args[0], "-env:UserInstallation=" + QUrl::fromLocalFile(f.home() + "/.my_application_data/lo_profile").toString());
    EXPECT_EQ(args.mid(1), (QStringList{"--convert-to", "pdf", docx, "--headless"})) << "the cover as an absolute path";
    const QImage png(thumbnail_path_of(docx));
    // PDF sizes are in points, 72 to the inch: 595.28 / 72 * 200 = 1653.6 and 841.89 / 72 * 200 =
    // 2338.6, which round to 1654 and 2339. The width may be one pixel off, the height may not.
    EXPECT_NEAR(png.width(), 1654, 1) << "A4 at 200 dpi";
    EXPECT_EQ(png.height(), 2339);
    EXPECT_GT(dark_pixels(png.copy(0, 0, 400, 400)), 1000) << "the page's ink, not a placeholder";
}

TEST(CoverLibrary, AnOlderPdfIsNeverShownWhenTheConverterWritesNothing) {
    CoverFolders f;
    const QString docx = f.add_cover(QStringLiteral("stale.docx"));
    // The old PDF lies at the very path where a new one would appear, and the stub reports success
    // without writing. Neither the exit status nor the presence of a PDF is then enough to show
    // that the page belongs to this cover.
    write_pdf(f.cover("stale.pdf"), QSizeF(595.28, 841.89));
    f.install_converter("exit 0");
    ASSERT_TRUE(docx_first_page_to_image(docx, thumbnail_path_of(docx)));
    EXPECT_EQ(QImage(thumbnail_path_of(docx)).size(), QSize(600, 800)) << "the placeholder, not the old page";
    // The old PDF must be gone afterwards too, or a later look at that path would still find a
    // page of some earlier cover.
    EXPECT_FALSE(QFileInfo::exists(f.cover("stale.pdf")));
}

TEST(CoverLibrary, FailingOrMissingConverterGivesThePlaceholder) {
    CoverFolders f;
    // Two kinds of failure: an exit status other than 0, and a status of 0 with a PDF that cannot
    // be read. Both must end in a picture and not in an error.
    for (const QString& body : {QStringLiteral("exit 3"), QStringLiteral("echo garbage > c.pdf; exit 0")}) {
        const QString docx = f.add_cover(QStringLiteral("c.docx"));
        // Without this the second round would find the placeholder of the first and could pass
        // without drawing anything.
        QFile::remove(thumbnail_path_of(docx));
        f.install_converter(body);
        ASSERT_TRUE(docx_first_page_to_image(docx, thumbnail_path_of(docx)));
        EXPECT_EQ(QImage(thumbnail_path_of(docx)).size(), QSize(600, 800)) << body.toStdString();
    }
}

TEST(CoverLibrary, ImportRefusesWrongTypesAndNamesBeforeAnyCopy) {
    CoverFolders f;
    const QStringList before = QDir(f.covers()).entryList(QDir::Files);
    const QString elsewhere = f.root() + "/in";
    QDir().mkpath(elsewhere);
    // A question mark is allowed in file names on Linux, so the file can really be created here
    // and the refusal must come from the check of the name, not from a missing source.
    write_bytes(elsewhere + "/a?b.docx", "x");
    write_bytes(elsewhere + "/a.doc", "x");

    // The callback says yes in all these calls, so a refusal cannot come from the user's answer.
    auto r = import_book_cover(elsewhere + "/a.doc", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Invalid File Type");
    EXPECT_EQ(r.message->text, "Only .docx files are allowed. Please select a Word document.");
    r = import_book_cover(elsewhere + "/a?b.docx", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Invalid Filename");
    EXPECT_EQ(r.message->text, "Filename contains invalid characters: <>:\"|?*");
    // An empty path means that no file was chosen. It gives no message at all, so the window has
    // nothing to show.
    EXPECT_FALSE(import_book_cover(QString(), f.covers(), answer(true)).message) << "a cancelled dialog";
    // One comparison at the end covers the three calls above, since a copy made by any of them
    // would add a name.
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::Files), before);
}

TEST(CoverLibrary, ImportAddsAndReplacesOnlyAfterYes) {
    CoverFolders f;
    const QString source_dir = f.root() + "/in";
    QDir().mkpath(source_dir);
    QFile::copy(kShippedCovers + "/no cover.docx", source_dir + "/새 표지.docx");
    auto r = import_book_cover(source_dir + "/새 표지.docx", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Success");
    EXPECT_EQ(r.message->text, "Book cover '새 표지.docx' has been added.");
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(file_bytes(f.cover("새 표지.docx")), file_bytes(source_dir + "/새 표지.docx"));
    // No converter has been installed yet in this test, so the picture is the placeholder, and the
    // import still counts as a success.
    EXPECT_EQ(QImage(f.cover("새 표지.png")).size(), QSize(600, 800));
    // Names with ".import" in them would be leftovers of the import's own working files. Hidden
    // entries are listed as well, because a leftover whose name starts with a dot would otherwise
    // go unseen.
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).filter(".import").size(), 0);

    // The same name again: No keeps the old one, Yes replaces .docx and PNG.
    const QByteArray old_png = file_bytes(f.cover("새 표지.png"));
    // QFile::copy does not overwrite an existing file. Without the removal the source would keep
    // the old content, and the test could not tell a replaced cover from a kept one.
    QFile::remove(source_dir + "/새 표지.docx");
    QFile::copy(kShippedCovers + "/default_bookcover01.docx", source_dir + "/새 표지.docx");
    QStringList asked;
    r = import_book_cover(source_dir + "/새 표지.docx", f.covers(), answer(false, &asked));
    EXPECT_EQ(asked, QStringList{"File Exists / '새 표지.docx' already exists. Do you want to replace it?"});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(file_bytes(f.cover("새 표지.docx")), file_bytes(kShippedCovers + "/no cover.docx"));

    // The stub is only text until an import starts it, so it may name page.pdf before the next
    // line writes that file.
    f.install_converter(QStringLiteral("cp \"%1\" \"새 표지.pdf\"").arg(f.root() + "/page.pdf"));
    write_pdf(f.root() + "/page.pdf", QSizeF(300, 400));
    r = import_book_cover(source_dir + "/새 표지.docx", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Success");
    EXPECT_EQ(file_bytes(f.cover("새 표지.docx")), file_bytes(kShippedCovers + "/default_bookcover01.docx"));
    EXPECT_NE(file_bytes(f.cover("새 표지.png")), old_png);
    // At 200 dpi a page of 300 by 400 points becomes about 833 by 1111 pixels, so it cannot be
    // mistaken for the placeholder.
    EXPECT_NE(QImage(f.cover("새 표지.png")).size(), QSize(600, 800)) << "the new cover's page";
    EXPECT_TRUE(QFileInfo::exists(f.cover("새 표지.pdf")));
}

TEST(CoverLibrary, AFailedImportLeavesTheOldCoverWhole) {
    CoverFolders f;
    const QString source_dir = f.root() + "/in";
    QDir().mkpath(source_dir);
    QFile::copy(kShippedCovers + "/no cover.docx", source_dir + "/default_bookcover01.docx");
    const QByteArray old_docx = file_bytes(f.cover("default_bookcover01.docx"));
    const QByteArray old_png = file_bytes(f.cover("default_bookcover01.png"));
    // Reading a missing file could give empty bytes, and two empty values would compare equal at
    // the end. This makes sure that there is an old picture to lose.
    ASSERT_FALSE(old_png.isEmpty());
    // A folder where the picture should go: neither the page nor the placeholder can be saved.
    f.install_converter("mkdir default_bookcover01.png; exit 1");
    // The failure comes after the user's yes and after the converter has started, the latest point
    // at which the old cover could already have been touched. Both old files must still be there
    // byte for byte.
    auto r = import_book_cover(source_dir + "/default_bookcover01.docx", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Error");
    // Only the start of the message is fixed; what follows depends on the cause.
    EXPECT_TRUE(r.message->text.startsWith("Failed to import book cover: ")) << r.message->text.toStdString();
    EXPECT_EQ(file_bytes(f.cover("default_bookcover01.docx")), old_docx);
    EXPECT_EQ(file_bytes(f.cover("default_bookcover01.png")), old_png);
}

TEST(CoverLibrary, DeleteAsksThenRemovesCoverPictureAndPdf) {
    CoverFolders f;
    const QString docx = f.add_cover("old.docx");
    // The content does not matter, since deleting works on paths alone. The PDF is not handed to
    // delete_book_cover, so its path has to be worked out from the cover's name.
    write_bytes(f.cover("old.png"), "png");
    write_bytes(f.cover("old.pdf"), "pdf");
    QStringList asked;
    auto r = delete_book_cover(docx, f.cover("old.png"), answer(false, &asked));
    EXPECT_EQ(asked, QStringList{"Confirm Delete / Are you sure you want to delete 'old.docx'?"});
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(QFileInfo::exists(docx));
    r = delete_book_cover(docx, f.cover("old.png"), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->text, "Book cover 'old.docx' has been deleted.");
    // All three must go together. A PNG left behind would pass for the thumbnail of a new cover
    // added under the same name, since an existing thumbnail is not made again.
    for (const char* name : {"old.docx", "old.png", "old.pdf"}) EXPECT_FALSE(QFileInfo::exists(f.cover(name))) << name;
}

TEST(CoverLibrary, ResetBringsBackTheShippedCoversOnly) {
    CoverFolders f;
    // The folder is changed in three ways before the reset: a cover of the user's with its picture
    // and PDF, nested folders, and a shipped cover that is missing.
    f.add_cover("mine.docx");
    write_bytes(f.cover("mine.png"), "png");
    write_bytes(f.cover("mine.pdf"), "pdf");
    QDir().mkpath(f.covers() + "/sub/deeper");
    QFile::remove(f.cover("no cover.docx"));
    QStringList asked;
    EXPECT_FALSE(reset_covers(f.covers(), f.defaults(), answer(false, &asked)).changed);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "초기화 확인 / 모든 표지를 초기값으로 되돌립니다 (사용자가 추가하거나 수정한 모든 표지가 삭제됩니다.)\n실행하시겠습니까?");
    EXPECT_TRUE(QFileInfo::exists(f.cover("mine.docx")));

    auto r = reset_covers(f.covers(), f.defaults(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "완료");
    EXPECT_EQ(r.message->text, "표지가 초기값으로 복원되었습니다.");
    // Folders are listed along with files, so a surviving "sub" would show. Both lists come in the
    // default name order and can be compared directly.
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QDir(f.defaults()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    // Equal names do not prove equal content, so the cover that had been removed is also compared
    // by its bytes.
    EXPECT_EQ(file_bytes(f.cover("no cover.docx")), file_bytes(f.defaults() + "/no cover.docx"));
}

TEST(CoverLibrary, ResetWithoutTheShippedCoversDeletesNothing) {
    CoverFolders f;
    f.add_cover("mine.docx");
    // The source of the reset is gone before the user says yes. This has to be noticed before the
    // first deletion, because afterwards there would be nothing to restore the folder from.
    QDir(f.defaults()).removeRecursively();
    auto r = reset_covers(f.covers(), f.defaults(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Error");
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(QFileInfo::exists(f.cover("mine.docx")));
    EXPECT_TRUE(QFileInfo::exists(f.cover("default_bookcover01.docx")));
}

TEST(CoverLibrary, ButtonPicturesAreScaledOnceAndKeptWhileThePngIsUnchanged) {
    CoverFolders f;
    const QString png = f.cover("default_bookcover01.png");
    const QImage first = cover_button_image(png);
    ASSERT_EQ(first.size(), QSize(140, 200));
    // Copies of a QImage that share their data have the same cacheKey, while a picture decoded and
    // scaled anew gets another. Equal keys therefore show that the kept copy was returned, which
    // equal pixels would not.
    EXPECT_EQ(cover_button_image(png).cacheKey(), first.cacheKey()) << "the kept copy";
    // A new picture under the same name is decoded again.
    QImage other(300, 400, QImage::Format_RGB888);
    other.fill(Qt::black);
    QFile::remove(png);
    ASSERT_TRUE(other.save(png));
    // The point in the middle of the 140 by 200 button. The new picture is black all over, so
    // scaling cannot change the value expected here.
    EXPECT_EQ(qGray(cover_button_image(png).pixel(70, 100)), 0);
}

TEST(CoverLibrary, EveryMissingThumbnailIsMadeInOneConverterRun) {
    CoverFolders f;
    for (const QString& name : QStringList{"a.docx", "b.docx", "c.docx", "c.DOCX"}) f.add_cover(name);
    const QString fixture = f.root() + "/page.pdf";
    write_pdf(fixture, QSizeF(595.28, 841.89));
    // Counts its starts and the covers given, and writes a PDF for each, as LibreOffice does.
    f.install_converter(QStringLiteral("echo run >> \"%1/runs\"\n"
                                       "for a in \"$@\"; do case \"$a\" in *.docx|*.DOCX) echo \"$a\" >> \"%1/given\";"
                                       " cp -- \"%2\" \"$(basename \"$a\" | sed 's/[.][^.]*$//').pdf\";; esac; done")
                            .arg(f.root(), fixture));
    QString error;
    const auto entries = generate_thumbnails_for_docx(f.covers(), &error);
    ASSERT_TRUE(entries) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(file_bytes(f.root() + "/runs")), "run\n") << "one start for the covers";
    // Four covers were added but only three given, and the shipped ones, which have their
    // pictures, are not among them.
    EXPECT_EQ(QString::fromUtf8(file_bytes(f.root() + "/given")).count('\n'), 3)
        << "c.docx and c.DOCX share one picture, which one of them makes";
    for (const QString& name : QStringList{"a", "b", "c"}) {
        const QImage png(f.cover(name + ".png"));
        EXPECT_NEAR(png.width(), 1654, 1) << name.toStdString() << ": its page, not a placeholder";
    }
    EXPECT_EQ(QImage(f.cover("default_bookcover01.png")), QImage(kShippedCovers + "/default_bookcover01.png"))
        << "a cover that has its thumbnail is left alone";

    // A run that fails leaves no cover of it with a page, and later openings start no run.
    for (const QString& name : QStringList{"d.docx", "e.docx"}) f.add_cover(name);
    // The stub does write a page for d before it fails. The status of the run counts for the whole
    // batch, so d gets the placeholder just as e does, whose PDF was never written.
    f.install_converter(QStringLiteral("echo run >> \"%1/runs\"; cp -- \"%2\" d.pdf; exit 1").arg(f.root(), fixture));
    ASSERT_TRUE(generate_thumbnails_for_docx(f.covers()));
    EXPECT_EQ(QImage(f.cover("d.png")).size(), QSize(600, 800));
    EXPECT_EQ(QImage(f.cover("e.png")).size(), QSize(600, 800));
    ASSERT_TRUE(generate_thumbnails_for_docx(f.covers()));
    // Two lines: the first batch and the failed one. The saved placeholders count as thumbnails,
    // so the last call finds nothing to make; a third line would mean that failed covers are tried
    // again at each opening.
    EXPECT_EQ(QString::fromUtf8(file_bytes(f.root() + "/runs")), "run\nrun\n");
}

TEST(CoverLibrary, ImportRefusesAtOnceAFileThatCannotServeAsACover) {
    CoverFolders f;
    // The marker goes to the root and not to the covers folder, so that it cannot disturb the
    // comparison of the folder's files below.
    f.install_converter(QStringLiteral("touch \"%1/called\"").arg(f.root()));
    const QString in = f.root() + "/in";
    QDir().mkpath(in);
    write_bytes(in + "/renamed text.docx", "a note saved as text, then renamed");
    // A .docx that names a character style as the booklet names one of its paragraph styles,
    // and one whose settings part (which every booklet writes to) is cut off.
    bool ok = false;
    QString python_error;
    // The first document is whole but has a clashing style. The second is saved under a helper
    // name and then copied part by part, with only the first half of word/settings.xml. The zip
    // itself stays readable, so the damage shows only when that part is parsed.
    run_system_python(R"(
import sys, zipfile, docx
from docx.enum.style import WD_STYLE_TYPE
doc = docx.Document()
doc.styles.add_style('Normal_exp', WD_STYLE_TYPE.CHARACTER)
doc.add_paragraph('cover')
doc.save(sys.argv[1])
doc = docx.Document()
doc.add_paragraph('cover')
doc.save(sys.argv[2] + '.whole')
with zipfile.ZipFile(sys.argv[2] + '.whole') as whole, zipfile.ZipFile(sys.argv[2], 'w') as cut:
    for item in whole.infolist():
        data = whole.read(item)
        cut.writestr(item, data[:len(data) // 2] if item.filename == 'word/settings.xml' else data)
)",
                      {in + "/character style.docx", in + "/cut settings.docx"}, &ok, &python_error);
    ASSERT_TRUE(ok) << python_error.toStdString();
    QFile::remove(in + "/cut settings.docx.whole");
    const QStringList before = QDir(f.covers()).entryList(QDir::Files);
    for (const QString& name : {QStringLiteral("renamed text.docx"), QStringLiteral("character style.docx"),
                                QStringLiteral("cut settings.docx")}) {
        SCOPED_TRACE(name.toStdString());
        const auto r = import_book_cover(in + "/" + name, f.covers(), answer(true));
        ASSERT_TRUE(r.message);
        EXPECT_EQ(r.message->kind, CoverMessageKind::Error);
        EXPECT_EQ(r.message->title, "Error");
        // The bracket opens the reason, which differs for the three files and is left out of the
        // comparison.
        EXPECT_TRUE(r.message->text.startsWith("Failed to import book cover: '" + name + "' cannot serve as a book cover ("))
            << r.message->text.toStdString();
        EXPECT_FALSE(r.changed);
    }
    EXPECT_TRUE(QFile(in + "/character style.docx").exists());
    EXPECT_EQ(QDir(f.covers()).entryList(QDir::Files), before) << "nothing copied";
    EXPECT_FALSE(QFileInfo::exists(f.root() + "/called")) << "and no converter started";

    // A cover saved by another office suite is taken.
    QFile::copy(QStringLiteral(SORVIK_TEST_DATA_DIR "/export/data/office_cover.docx"), in + "/office.docx");
    // The stub from the start of the test is still in place and writes no PDF. Success here
    // therefore depends on the check of the document and not on a rendered page.
    const auto r = import_book_cover(in + "/office.docx", f.covers(), answer(true));
    ASSERT_TRUE(r.message);
    EXPECT_EQ(r.message->title, "Success");
}

TEST(CoverLibrary, WithRealLibreOfficeTheShippedCoversGetTheirFirstPage) {
    CoverFolders f;
    f.use_system_path();
    SORVIK_NEED_LIBREOFFICE();
    QDir().mkpath(SORVIK_BUILD_DIR "/screens");
    const QStringList names = {QStringLiteral("default_bookcover01"), QStringLiteral("no cover")};
    // The shipped covers come with their pictures, and a cover that has one is skipped. Without
    // the removal LibreOffice would not be started.
    for (const QString& name : names) QFile::remove(f.cover(name + ".png"));
    ASSERT_TRUE(generate_thumbnails_for_docx(f.covers())) << "both in one run of LibreOffice";
    for (const QString& name : names) {
        const QString docx = f.cover(name + ".docx");
        const QImage png(thumbnail_path_of(docx));
        // The size of A4 at 200 dpi; a placeholder would be 600 by 800, so a run that failed
        // quietly does not pass.
        EXPECT_EQ(png.size(), QSize(1654, 2339)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(pdf_path_of(docx))) << "the PDF stays beside the cover";
        // QFile::copy refuses to overwrite, so the picture of an earlier test run has to go first
        // or it would stay in the build folder.
        QFile::remove(QStringLiteral(SORVIK_BUILD_DIR "/screens/cover_thumbnail_") + name + ".png");
        QFile::copy(thumbnail_path_of(docx), QStringLiteral(SORVIK_BUILD_DIR "/screens/cover_thumbnail_") + name + ".png");
    }
}

}  // namespace
}  // namespace sorvik::test

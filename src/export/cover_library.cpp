/*
 * Keeps a folder of .docx cover templates and the files that belong to each: a PNG thumbnail and a
 * PDF, tied to the template by the same name with another suffix. A missing thumbnail is made by
 * having LibreOffice convert the template to PDF and drawing its first page; where that fails, a
 * picture showing the cover's name takes its place. Import, delete and reset change the folder,
 * ask the user through a callback, and return a CoverStepResult that says whether the folder may
 * have changed and what to tell the user. Import prepares its files in a temporary folder before
 * it touches an existing cover.
 */
#include "export/cover_library.h"

#include "export/cover_document.h"
#include "platform/atomic_file.h"
#include "platform/media_module.h"
#include "shared/app_paths.h"
#include "shared/timeouts.h"
#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <memory>

namespace sorvik::booklet {

namespace {

// The slash needs no place here: the name tested comes from QFileInfo::fileName(), which holds
// only what follows the last slash.
const QString kInvalidNameCharacters = QStringLiteral("<>:\"|?*");

// Only the last suffix goes: "covers/a.b.docx" with ".png" gives "covers/a.b.png". A dot in first
// place is part of the name, so ".docx" becomes ".docx.png" and not a bare ".png".
QString without_suffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    return info.dir().filePath(name + suffix);
}

// Follows the same dot rule as without_suffix, so the name shown and sorted by is the one the PNG
// and PDF share.
QString stem_of(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Word puts a small owner file beside a document it has open, named with a leading "~$" and the
// same suffix. It is no template and must not appear as a cover.
bool is_cover_file(const QFileInfo& info) {
    return info.isFile() && info.fileName().endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) &&
           !info.fileName().startsWith(QStringLiteral("~$"));
}

bool save_png(const QImage& image, const QString& png, QString* error) {
    // Through a temporary file: an interrupted save never leaves half a picture that later
    // openings would take as the cover's thumbnail.
    platform::AtomicFile file;
    // The steps stop at the first failure, so commit() puts the file in place only after the whole
    // picture was written.
    if (!file.open(png) || !image.save(&file.device(), "PNG") || !file.commit()) {
        // When the picture encoder fails, the file itself may have no error to report; the general
        // text then keeps the message from being empty.
        const QString why = file.error().isEmpty() ? QStringLiteral("cannot write %1").arg(png) : file.error();
        if (error) *error = write_failure_text(file.error_number(), why, WrittenFile::Program);
        return false;
    }
    return true;
}

// The converter writes each PDF into its working directory, the covers' folder. Nearly all of a
// conversion's time is the converter's start, so one run converts every cover given (all of one
// folder).
bool convert_to_pdf(const QStringList& covers) {
    const QString program = cover_converter_program();
    // cover_converter_program() may return its fixed fallback path without having looked for it,
    // so the file is checked here. False sends the caller to placeholders.
    if (covers.isEmpty() || program.isEmpty() || !QFileInfo::exists(program)) return false;
    QStringList arguments;
    // Its own profile, so a LibreOffice the user has open cannot take the job over and two
    // conversions with different homes never share one; the covers go as absolute paths,
    // which the converter never reads as options.
    arguments << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(lo_profile_dir()).toString()
              << QStringLiteral("--convert-to") << QStringLiteral("pdf");
    for (const QString& docx : covers) arguments << QFileInfo(docx).absoluteFilePath();
    arguments << QStringLiteral("--headless");
    QProcess process;
    process.setProgram(program);
    // The working directory decides where the PDFs land, and make_thumbnails looks for each beside
    // its cover. The first cover's folder therefore has to be the folder of them all.
    process.setWorkingDirectory(QFileInfo(covers.front()).absolutePath());
    process.setArguments(arguments);
    // Nobody reads the converter's output; success is judged by the exit code and by the PDFs
    // found afterwards.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    const int limit = timeouts().cover_conversion_ms;
    if (!process.waitForStarted(limit)) return false;
    // The time allowed grows with the number of covers: a limit of 60000 ms and 3 covers give
    // 180000 ms. The product is formed in 64 bits and capped at INT_MAX, because waitForFinished
    // takes an int.
    if (!process.waitForFinished(static_cast<int>(std::min<qint64>(qint64{limit} * covers.size(), INT_MAX)))) {
        process.kill();
        // Gives the killed process up to five seconds to end, so that the QProcess is not
        // destroyed while its program still runs.
        process.waitForFinished(5000);
        return false;
    }
    // An exit code of 0 does not prove that each cover got its PDF; make_thumbnails checks them
    // one by one.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString placeholder_font_family() {
    // The font is registered once, on the first call, and the family name is kept for the life of
    // the program. If loading fails the name stays empty, and placeholder_image falls back to the
    // default font.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QDir(assets_dir()).filePath(QStringLiteral("fonts/NanumGothic.ttf")));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.value(0);
    }();
    return family;
}

}  // namespace

QString thumbnail_path_of(const QString& docx) { return without_suffix(docx, QStringLiteral(".png")); }
QString pdf_path_of(const QString& docx) { return without_suffix(docx, QStringLiteral(".pdf")); }

// The png path of an entry is only derived from the name; the picture need not exist yet. A folder
// that cannot be listed gives an empty result.
std::vector<CoverEntry> cover_entries(const QString& folder) {
    std::vector<CoverEntry> entries;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (!is_cover_file(info)) continue;
        entries.push_back({info.absoluteFilePath(), thumbnail_path_of(info.absoluteFilePath())});
    }
    // Plain code unit order puts "Z" before "a" and "10" before "2". Covers with equal stems, such
    // as "a.docx" and "a.DOCX", keep the order the folder listing gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const CoverEntry& a, const CoverEntry& b) {
        return stem_of(a.docx) < stem_of(b.docx);  // QString compares by UTF-16 code units
    });
    return entries;
}

// The search path is tried first, "soffice" before "libreoffice". An application installed on
// macOS is usually not on that path, hence the fixed place inside its bundle.
QString cover_converter_program() {
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
    }
    return QStringLiteral("/Applications/LibreOffice.app/Contents/MacOS/soffice");
}

// An empty list means a folder without covers; nullopt means that the folder is missing or a
// picture could not be written.
std::optional<std::vector<CoverEntry>> generate_thumbnails_for_docx(const QString& folder, QString* error) {
    if (!QFileInfo(folder).isDir()) {
        if (error) *error = COVERS_FOLDER_MISSING + folder;
        return std::nullopt;
    }
    std::vector<CoverEntry> entries = cover_entries(folder);
    // "a.docx" and "a.DOCX" share their picture (and PDF): the first makes it, as when each
    // cover was converted on its own.
    std::vector<CoverEntry> missing;
    QSet<QString> pictures;
    // Only a missing picture is made; an existing one is not compared with its cover's age. A
    // placeholder counts as a picture too, so that cover is not converted again until its PNG is
    // gone.
    for (const CoverEntry& e : entries)
        if (!QFileInfo::exists(e.png) && !pictures.contains(e.png)) {
            pictures.insert(e.png);
            missing.push_back(e);
        }
    if (!make_thumbnails(missing, 200, error)) return std::nullopt;
    return entries;
}

bool docx_first_page_to_image(const QString& docx, const QString& png, int dpi, QString* error) {
    return make_thumbnails({CoverEntry{docx, png}}, dpi, error);
}

// A failed conversion is no failure here, since a placeholder takes its place. The result is false
// only when a placeholder cannot be written, and the covers after that one are then left without a
// new picture.
bool make_thumbnails(const std::vector<CoverEntry>& covers, int dpi, QString* error) {
    // Returns before the slow start of the converter when no picture is missing.
    if (covers.empty()) return true;
    QStringList docx;
    for (const CoverEntry& c : covers) {
        QFile::remove(pdf_path_of(c.docx));  // a run that writes nothing cannot show an older page
        docx << c.docx;
    }
    const bool converted = convert_to_pdf(docx);
    for (const CoverEntry& c : covers) {
        const QString pdf = pdf_path_of(c.docx);
        // After a run that failed or was killed, a PDF that exists may be incomplete, so none of
        // that run's PDFs is used.
        if (converted && QFileInfo::exists(pdf)) {
            const QImage page = platform::pdf_first_page(pdf, dpi);
            // No error text is asked for, because a picture that cannot be saved leads on to the
            // placeholder, whose own failure is the one reported.
            if (!page.isNull() && save_png(page, c.png, nullptr)) continue;
        }
        if (!create_placeholder_image(c.docx, c.png, QSize(600, 800), error)) return false;
    }
    return true;
}

QImage placeholder_image(const QString& docx, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    // File names on macOS may hold Hangul split into single letters. The composed form lets the
    // font draw whole syllables.
    const QString text = stem_of(docx).normalized(QString::NormalizationForm_C);
    const QString family = placeholder_font_family();
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    // A size in pixels keeps the lettering the same whatever resolution the image reports.
    font.setPixelSize(70);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The box is measured from the pen's starting point on the baseline, so its top is usually
    // negative. For 600x800 and a box with left 4, top -52, width 300 and height 60, x is 150 and
    // y is 370. The text is drawn from (146, 422), and its ink covers 150 to 450 across and 370 to
    // 430 down. A name wider than the image gives a negative x and is cut evenly at both sides.
    const QRect box = QFontMetrics(font, &image).tightBoundingRect(text);
    const int x = (size.width() - box.width()) / 2;
    const int y = (size.height() - box.height()) / 2;
    painter.drawText(QPoint(x - box.left(), y - box.top()), text);
    // Painting has to be finished before the image is handed out.
    painter.end();
    return image;
}

bool create_placeholder_image(const QString& docx, const QString& png, QSize size, QString* error) {
    return save_png(placeholder_image(docx, size), png, error);
}

// Returns the picture at exactly `size`, stretched if its proportions differ, or a null image when
// the file cannot be read.
QImage cover_button_image(const QString& png, QSize size) {
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QFileInfo info(png);
    // The time and length of the file are part of the key, so a replaced picture is normally read
    // afresh instead of being served from the cache.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(info.absoluteFilePath())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    {
        // The lock covers the lookup alone, and reading and scaling run without it. Two threads
        // may then prepare the same picture at once; the second insert merely puts an equal image
        // under the same key.
        QMutexLocker lock(&mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    }
    QImage image(png);
    // A failed read is not cached, so a picture that appears later is found at the next call.
    if (image.isNull()) return {};
    // A page is about twelve times the button: a fast step to twice the button, then a smooth
    // one, looks as good as one smooth step over the whole page at a fraction of its cost.
    const QSize twice = size * 2;
    if (image.width() > twice.width() && image.height() > twice.height())
        image = image.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QMutexLocker lock(&mutex);
    cache.insert(key, image);
    return image;
}

// ---- import, delete, reset

CoverStepResult import_book_cover(const QString& source, const QString& covers_dir,
                                  const std::function<bool(const QString&, const QString&)>& ask_replace) {
    CoverStepResult result;
    // No file chosen: the result has no message and reports no change.
    if (source.isEmpty()) return result;
    auto fail = [&](const QString& title, const QString& text) {
        // `changed` is still false at each place that calls this, so an error from here reports
        // the library as unchanged.
        result.message = CoverMessage{CoverMessageKind::Error, title, text};
        return result;
    };
    if (!source.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        return fail(QStringLiteral("Invalid File Type"),
                    QStringLiteral("Only .docx files are allowed. Please select a Word document."));
    const QString filename = QFileInfo(source).fileName();
    if (std::any_of(filename.begin(), filename.end(), [](QChar c) { return kInvalidNameCharacters.contains(c); }))
        return fail(QStringLiteral("Invalid Filename"),
                    QStringLiteral("Filename contains invalid characters: ") + kInvalidNameCharacters);
    // A file the export could not start a booklet from is refused before anything is copied or
    // the converter started.
    if (const std::optional<QString> refusal = cover_refusal(source))
        return fail(QStringLiteral("Error"),
                    QStringLiteral("Failed to import book cover: '%1' cannot serve as a book cover (%2)").arg(filename, *refusal));
    const QString target = QDir(covers_dir).filePath(filename);
    // The question comes after all checks of the source, so the user is not asked to replace a
    // cover with a file that would be refused anyway. Saying no ends without a message.
    if (QFileInfo::exists(target) &&
        !ask_replace(QStringLiteral("File Exists"),
                     QStringLiteral("'%1' already exists. Do you want to replace it?").arg(filename)))
        return result;

    const QString import_failed = QStringLiteral("Failed to import book cover: ");
    // The new cover gets its thumbnail in a folder of its own first, so an existing cover of
    // that name stays whole until the replacement is complete.
    QTemporaryDir staging(QDir(covers_dir).filePath(QStringLiteral(".import-XXXXXX")));
    if (!staging.isValid()) return fail(QStringLiteral("Error"), import_failed + staging.errorString());
    const QString staged = QDir(staging.path()).filePath(filename);
    QString error;
    if (!workbook::copy_file_keeping_times(source, staged, false, &error))
        return fail(QStringLiteral("Error"), import_failed + error);
    const QString staged_png = thumbnail_path_of(staged);
    // A template the converter cannot handle still passes here with a placeholder; an error means
    // that no picture could be written at all.
    if (!docx_first_page_to_image(staged, staged_png, 200, &error)) {
        if (QFileInfo::exists(staged_png)) QFile::remove(staged_png);
        return fail(QStringLiteral("Error"), import_failed + error);
    }
    if (!QFileInfo::exists(staged_png))
        return fail(QStringLiteral("Error"),
                    QStringLiteral("Failed to generate thumbnail. The file may be corrupted or incompatible."));
    // The picture first: a cover without its own PNG would get one made from the old file.
    const QString staged_pdf = pdf_path_of(staged);
    // If the picture cannot be copied, the template is not copied either, and the existing .docx
    // stays as it was.
    if (!workbook::copy_file_keeping_times(staged_png, thumbnail_path_of(target), true, &error) ||
        !workbook::copy_file_keeping_times(staged, target, true, &error))
        return fail(QStringLiteral("Error"), import_failed + error);
    // The PDF is an extra, so a failed copy does not fail the import. When this cover has none,
    // the PDF of the cover it replaces is removed, as it would show the old page.
    if (QFileInfo::exists(staged_pdf))
        workbook::copy_file_keeping_times(staged_pdf, pdf_path_of(target), true);
    else
        QFile::remove(pdf_path_of(target));
    result.changed = true;
    result.message = CoverMessage{CoverMessageKind::Info, QStringLiteral("Success"),
                                  QStringLiteral("Book cover '%1' has been added.").arg(filename)};
    return result;
}

CoverStepResult delete_book_cover(const QString& docx, const QString& png,
                                  const std::function<bool(const QString&, const QString&)>& confirm) {
    CoverStepResult result;
    const QString filename = QFileInfo(docx).fileName();
    if (!confirm(QStringLiteral("Confirm Delete"), QStringLiteral("Are you sure you want to delete '%1'?").arg(filename)))
        return result;
    // The template goes first: if it cannot be removed, its picture and PDF are still there and
    // the cover stays complete.
    for (const QString& path : {docx, png, pdf_path_of(docx)}) {
        // A cover that was never converted has no PDF; a file that is not there does not count as
        // a failure.
        if (!QFileInfo::exists(path)) continue;
        QFile file(path);
        if (!file.remove()) {
            // Reported as changed despite the error, because files earlier in the list may already
            // be gone and the view has to be read again.
            result.changed = true;
            result.message = CoverMessage{CoverMessageKind::Error, QStringLiteral("Error"),
                                          QStringLiteral("Failed to delete book cover: ") + file.errorString()};
            return result;
        }
    }
    result.changed = true;
    result.message = CoverMessage{CoverMessageKind::Info, QStringLiteral("Success"),
                                  QStringLiteral("Book cover '%1' has been deleted.").arg(filename)};
    return result;
}

namespace {

// Copies a file or a whole folder; the names that failed go into `failed`.
void copy_entry(const QFileInfo& from, const QString& to, QStringList& failed) {
    if (from.isDir()) {
        if (!QDir().mkpath(to)) {
            // The folder's name stands for everything in it; its contents are not tried one by
            // one.
            failed << from.fileName();
            return;
        }
        const QDir dir(from.absoluteFilePath());
        for (const QFileInfo& child : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            copy_entry(child, QDir(to).filePath(child.fileName()), failed);
        return;
    }
    // A failed file is noted and the copying goes on, so one bad file does not hold back the
    // others.
    if (!workbook::copy_file_keeping_times(from.absoluteFilePath(), to, true)) failed << from.fileName();
}

}  // namespace

CoverStepResult reset_covers(const QString& covers_dir, const QString& defaults_dir,
                             const std::function<bool(const QString&, const QString&)>& confirm) {
    CoverStepResult result;
    if (!confirm(QStringLiteral("초기화 확인"),
                 QStringLiteral("모든 표지를 초기값으로 되돌립니다 (사용자가 추가하거나 수정한 모든 표지가 삭제됩니다.)\n"
                                "실행하시겠습니까?")))
        return result;
    // Without the shipped covers the library would be emptied and nothing brought back.
    if (!QFileInfo(QDir(defaults_dir).filePath(DEFAULT_COVER_NAME)).isFile()) {
        result.message = CoverMessage{CoverMessageKind::Error, QStringLiteral("Error"),
                                      QStringLiteral("기본 표지를 찾을 수 없어 초기화하지 않았습니다: ") + defaults_dir};
        return result;
    }
    QStringList failed;
    QDir covers(covers_dir);
    // A covers folder that is missing is created here, so the shipped covers can be copied even
    // when there is nothing to delete.
    if (!covers.exists() && !QDir().mkpath(covers_dir)) failed << covers_dir;
    for (const QFileInfo& entry : covers.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // isDir() is also true for a link to a folder. Such a link is removed as a file, so the
        // folder it points to keeps its contents.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                                                 : QFile::remove(entry.absoluteFilePath());
        if (!removed) failed << entry.fileName();
    }
    const QDir defaults(defaults_dir);
    // Runs even when some entries could not be deleted, so the library gets back as many of the
    // shipped covers as can be copied.
    for (const QFileInfo& entry : defaults.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        copy_entry(entry, covers.filePath(entry.fileName()), failed);
    // Set with or without failures, since by now entries may have been deleted or copied.
    result.changed = true;
    if (!failed.isEmpty()) {
        // An entry that could be neither deleted nor overwritten was noted in both loops; it is
        // named once.
        failed.removeDuplicates();
        result.message = CoverMessage{CoverMessageKind::Error, QStringLiteral("Error"),
                                      QStringLiteral("다음 항목을 삭제하거나 복사하지 못했습니다:\n") + failed.join(QLatin1Char('\n'))};
        return result;
    }
    result.message = CoverMessage{CoverMessageKind::Info, QStringLiteral("완료"), QStringLiteral("표지가 초기값으로 복원되었습니다.")};
    return result;
}

}  // namespace sorvik::booklet

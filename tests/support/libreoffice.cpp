/*
 * Runs soffice, pdftotext, pdftoppm and Python as child processes, waits for each with a time
 * limit and reports failure as an error text. A single conversion goes through the batch one,
 * which gives soffice a throw-away profile, and then checks the written file itself.
 * converted_pdf_text chains both steps, .docx to PDF to text, behind a cache in memory and a
 * second one on disk; that cache is the only state kept between calls. The CSV reader takes
 * exported sheets apart into rows of cells.
 */
#include "support/libreoffice.h"

#include "export/cover_library.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace sorvik::test {

QString soffice_program() {
    // The program's own search, so tests convert with the LibreOffice the covers use.
    const QString program = booklet::cover_converter_program();
    // Only a path that exists is passed on, so callers need to test for nothing but an empty
    // string.
    return QFileInfo::exists(program) ? program : QString();
}

Conversion convert_all_with_libreoffice(const QStringList& inputs, const QString& out_dir, const QString& format,
                                        int timeout_ms) {
    Conversion result;
    const QString program = soffice_program();
    if (program.isEmpty()) {
        result.error = QStringLiteral("LibreOffice is not installed");
        return result;
    }
    // Declared before the process and so destroyed after it: the folder goes away only when
    // soffice no longer uses it.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        result.error = QStringLiteral("no temporary profile folder");
        return result;
    }
    QProcess p;
    p.setProgram(program);
    // The child runs inside out_dir, so a relative input path would be looked up there; pass
    // absolute paths.
    p.setWorkingDirectory(out_dir);
    p.setArguments(QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                               QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                               QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out_dir} +
                   inputs);
    // Both channels go into one stream, so the single readAll() below also catches what soffice
    // prints as errors.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(30000)) {
        result.error = QStringLiteral("soffice did not start: ") + p.errorString();
        return result;
    }
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        // kill() does not wait. This gives the process time to go before its profile folder is
        // deleted.
        p.waitForFinished(5000);
        result.error = QStringLiteral("soffice timed out after %1 ms").arg(timeout_ms);
        return result;
    }
    result.log = QString::fromUtf8(p.readAll());
    // The exit code means nothing after a crash, hence the look at the exit status too.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        result.error = QStringLiteral("soffice failed (%1): %2").arg(p.exitCode()).arg(result.log);
        return result;
    }
    result.ok = true;
    return result;
}

Conversion convert_with_libreoffice(const QString& input, const QString& out_dir, const QString& format,
                                    int timeout_ms) {
    Conversion result = convert_all_with_libreoffice({input}, out_dir, format, timeout_ms);
    if (!result.ok) return result;
    // The filter part is cut off, so "csv:Text - txt" gives "csv" and "pdf" stays as it is. With
    // completeBaseName, "a.b.docx" becomes "a.b.pdf".
    const QString ext = format.section(QLatin1Char(':'), 0, 0);
    result.output_path = QDir(out_dir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + ext);
    // An exit code of 0 does not prove that a file was written. The format with one CSV file per
    // sheet makes other names, so it has to go through convert_all_with_libreoffice.
    if (!QFileInfo(result.output_path).isFile() || QFileInfo(result.output_path).size() == 0) {
        result.ok = false;
        result.error = QStringLiteral("soffice wrote no %1: %2").arg(result.output_path, result.log);
    }
    return result;
}

// Walks the text once with one flag for being inside quotes. The line a,"x ""y"", z" gives the two
// cells a and x "y", z: a doubled quote inside quotes adds one quote and skips a character, a
// single one ends the quoted part. Commas and line breaks split only outside quotes, where a
// carriage return is dropped.
std::vector<QStringList> read_csv_rows(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) field += c, ++i;
            else if (c == QLatin1Char('"')) quoted = false;
            else field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // Takes in a last line without a line break. Text that ends with a break adds no extra row.
    if (!field.isEmpty() || !row.isEmpty()) rows.push_back(row << field);
    return rows;
}

bool keep_pages_as_pictures(const QString& pdf_path, const QString& name, int dpi, QString* error) {
    const QString screens = QStringLiteral(SORVIK_SOURCE_DIR "/build/screens");
    QDir().mkpath(screens);
    // Without this, a PDF that now has fewer pages would leave old pictures among the new ones.
    for (const QString& old : QDir(screens).entryList({name + QStringLiteral("-*.png")}))
        QFile::remove(screens + QLatin1Char('/') + old);
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf_path, screens + QLatin1Char('/') + name});
    if (!pdftoppm.waitForFinished(120000) || pdftoppm.exitCode() != 0) {
        if (error) *error = QStringLiteral("pdftoppm: ") + QString::fromUtf8(pdftoppm.readAllStandardError());
        return false;
    }
    return true;
}

QString pdf_text(const QString& pdf_path, QString* error) {
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below, instead of to a
    // file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf_path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error) *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Looks in memory, then in the shared folder, and converts only when both miss. The lock is held
// through the conversion, so a second thread waits and then finds the text.
QString converted_pdf_text(const QByteArray& docx_bytes, QString* error) {
    static QMutex mutex;
    static QHash<QByteArray, QString> cache;
    const QByteArray key = QCryptographicHash::hash(docx_bytes, QCryptographicHash::Sha256);
    QMutexLocker lock(&mutex);
    if (auto it = cache.find(key); it != cache.end()) return *it;
    // ctest runs every test in a process of its own: the text is also kept in a shared
    // folder by content, written atomically, so a fixture's tests convert once between them.
    const QString shared_dir = QDir(QDir::tempPath()).filePath(QStringLiteral("sorvik-test-pdf-text"));
    const QString shared = QDir(shared_dir).filePath(QString::fromLatin1(key.toHex()) + QStringLiteral(".txt"));
    if (QFile cached(shared); cached.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(cached.readAll());
        cache.insert(key, text);
        return text;
    }

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("document.docx"));
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly) || f.write(docx_bytes) != docx_bytes.size()) {
        if (error) *error = QStringLiteral("cannot write the document");
        return {};
    }
    // Flushes the buffered bytes, so that soffice reads the whole document.
    f.close();
    const Conversion c = convert_with_libreoffice(input, dir.path());
    if (!c.ok) {
        if (error) *error = c.error;
        return {};
    }
    const QString text = pdf_text(c.output_path, error);
    // An empty text is not kept, so a failed extraction is tried again on the next call.
    if (!text.isEmpty()) {
        cache.insert(key, text);
        QDir().mkpath(shared_dir);
        QSaveFile out(shared);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8());
            out.commit();
        }
    }
    return text;
}

QString run_system_python(const QString& script, const QStringList& args, bool* ok, QString* error,
                          int timeout_ms) {
    QProcess p;
    QStringList all{QStringLiteral("-c"), script};
    all += args;
    p.start(QStringLiteral("/usr/bin/python3"), all);
    const bool finished = p.waitForFinished(timeout_ms);
    if (!finished) p.kill(), p.waitForFinished(5000);
    const bool good = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = good;
    // Filled on success as well, so warnings can stand here; judge the outcome by `ok`.
    if (error) *error = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace sorvik::test

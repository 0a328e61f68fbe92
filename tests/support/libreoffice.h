// LibreOffice (headless) and poppler as real consumers of the documents we write.
//
// Every conversion runs with a profile folder of its own (-env:UserInstallation), a time-out
// and a check that the output exists, so tests that run in parallel never share a profile.
// `converted_pdf_text` converts a document once per test program and keeps the text, so a
// fixture can check several things against one conversion.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/require.h"
#include <vector>

namespace sorvik::test {

// The soffice program on the path (or in the macOS application folder); empty when none.
QString soffice_program();

struct Conversion {
    bool ok = false;
    QString output_path;  // the converted file, inside the given folder
    QString error;        // why it failed (time-out, exit status, no output)
    QString log;          // what soffice printed (one "convert …" line per input, and so on)
};

// Converts `input` with soffice --headless --convert-to `format` into `out_dir`.
Conversion convert_with_libreoffice(const QString& input, const QString& out_dir,
                                    const QString& format = QStringLiteral("pdf"),
                                    int timeout_ms = 180000);
// Converts every input in one start of LibreOffice (each start costs seconds). `ok` when soffice
// ended normally; the caller looks for the converted files. `output_path` stays empty.
Conversion convert_all_with_libreoffice(const QStringList& inputs, const QString& out_dir, const QString& format,
                                        int timeout_ms = 180000);

// The CSV export of LibreOffice, UTF-8, every sheet: a workbook "name.xlsx" becomes one file
// "name-<sheet>.csv" per sheet, and the log names the sheets in workbook order
// ("Writing sheet <sheet> -> …").
inline const QString LIBREOFFICE_CSV_ALL_SHEETS =
    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1");
// The rows of such a CSV file as cell texts (quoted fields may hold commas, quotes and line
// breaks); empty when the file cannot be read.
std::vector<QStringList> read_csv_rows(const QString& path);

// The text of a PDF as pdftotext gives it (UTF-8); empty with `error` set on failure.
QString pdf_text(const QString& pdf_path, QString* error = nullptr);

// Keeps the pages of a PDF as pictures for a person to look at: build/screens/<name>-<n>.png at
// `dpi` (pdftoppm), the earlier pictures of that name removed first. False, with `error` set, when
// pdftoppm did not end well.
bool keep_pages_as_pictures(const QString& pdf_path, const QString& name, int dpi, QString* error = nullptr);

// Converts a .docx given as bytes to PDF and returns the PDF's text. The result is kept per
// content for the life of the test program. Empty with `error` set on failure.
QString converted_pdf_text(const QByteArray& docx_bytes, QString* error = nullptr);

// Runs a Python script with the system Python (/usr/bin/python3, which has python3-docx and
// python3-openpyxl) and the given arguments; returns its standard output. `ok` tells whether
// it exited with status 0 within the time-out; `error` gets standard error.
QString run_system_python(const QString& script, const QStringList& args, bool* ok,
                          QString* error = nullptr, int timeout_ms = 60000);

}  // namespace sorvik::test

// In a test's body or SetUp: ends the test here when LibreOffice is missing (support/require.h).
#define SORVIK_NEED_LIBREOFFICE()                                                               \
    SORVIK_NEED(::sorvik::test::soffice_program().isEmpty() ? QStringLiteral("LibreOffice is not installed") \
                                                            : QString(),                                   \
                "SORVIK_REQUIRE_LIBREOFFICE")

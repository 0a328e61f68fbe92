// A teacher's workbook in which one sheet is named from everywhere a spreadsheet program names a
// sheet from, written by python3-openpyxl, and the readings that tell whether a rename or a
// delete of that sheet kept what names it: the references of every part, as a reader of the
// format finds them, the hash of every part, and the values of the formulas once a reader has
// to calculate them.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace sorvik::test {

// Writes the workbook at `path`. The sheet `sheet` holds passages 3, 1, 4, 2 (column A; B to E the
// passage, question, answer and explanation; F the number times ten) under a filter A1:F4, with
// a print area and print titles; it comes first when `first` is set, else after "대기열" (passages
// 1 to 3). A sheet named `sheet` + "_사본" (a name that holds the other) has 100 to 400 in F1:F4.
// "계산" names `sheet` from formulas in the unquoted and the quoted form (A1 to A3, A7 an array
// formula), through the teacher's defined name "점수" (A4), in a text that only looks like a
// reference (A5), and names `sheet` + "_사본" (A6); B1:B4 is one shared formula over column F;
// C1:C4 a conditional format, D1:D4 a list and E1 an internal link name `sheet`, and a chart at H1
// takes its series, its categories, its series title and its title from it. False, with the
// reason in *why, when the workbook cannot be written.
bool write_named_sheet_workbook(const QString& path, const QString& sheet, bool first, QString* why = nullptr);

// What change_named_sheet_workbook() does to a workbook of write_named_sheet_workbook() whose
// sheet comes after "대기열": a part that names the sheet made unreadable, a part that does not
// name it made unreadable, or a part that stays readable in a form of its own.
enum class NamedSheetChange {
    DeepFormulas,      // "계산", which names the sheet, nested deeper than any program nests
    DoctypeFormulas,   // "계산" with a document type declaration
    CutChart,          // the chart, which names the sheet, cut off inside an element
    ChartChecksum,     // the chart stored as it is, a byte of it changed after its checksum was taken
    DeepWaiting,       // "대기열", which does not name the sheet, nested deeper than any program nests
    Utf16Chart,        // the chart in UTF-16
    CalculationChain,  // a calculation chain of "계산"'s formula cells, as Excel keeps one
};
const char* change_name(NamedSheetChange change);
bool change_named_sheet_workbook(const QString& path, NamedSheetChange change, QString* why = nullptr);

// The sheets of a formula as a reader of the format finds them: before each "!", quoted or not,
// the sheet's name or the two ends of a range of sheets; nothing inside texts in double quotes,
// and nothing of other workbooks ("[1]Sheet1!A1"). Read by the system's Python.
//
// {part: [[kind, text, [sheets named]], ...]} for every XML part that holds a reference: kind is
// "f", "formula", "formula1", "formula2" (the text of such an element, whatever its prefix),
// "definedName <name>" or "hyperlink" (its location); "sheet" lists the workbook's sheet names.
QJsonObject sheet_references(const QString& path);

// The places of sheet_references() that name `sheet` (case aside, as sheet names compare), as
// "part: kind text".
QStringList places_naming(const QJsonObject& references, const QString& sheet);

// The SHA-256 of every entry of the package, by entry name.
QJsonObject part_hashes(const QString& path);

// The part of each sheet, by sheet name, as the workbook's relationships give it.
QJsonObject sheet_parts(const QString& path);

// A copy of the workbook at `from` with the stored results of its formulas left out, so that a
// reader has to calculate every formula; false when it cannot be written.
bool without_stored_results(const QString& from, const QString& to);

// What openpyxl reads of a workbook: "values" {sheet: {ref: stored value as text}} of the named
// sheets' formula cells as the file stores their results; "filters" {sheet: {"ref": the sheet's
// filter range or null, "name": the text of the workbook's hidden name of that filter or null}}
// for the named sheets; "names" {name: text} of the defined names that belong to no sheet.
QJsonObject stored_reading(const QString& path, const QStringList& sheets);

}  // namespace sorvik::test

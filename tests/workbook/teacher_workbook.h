// A workbook as a teacher's real one may be: written by python3-openpyxl with cell formats, rich
// text, comments, links, merged cells and sheets of the teacher's own, and read back by openpyxl
// and by LibreOffice (through LibreOffice's own save of the file, which openpyxl then reads).
#pragma once

#include "tool_window_fixture.h"

#include "support/libreoffice.h"
#include "support/python_peer.h"
#include "workbook/ui/passage_delete_window.h"
#include "workbook/ui/sorting_windows.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace sorvik::workbook::test {

// Runs an openpyxl script (sys and openpyxl imported) with `path` as sys.argv[1].
inline void write_with_openpyxl(const QString& script, const QString& path) {
    const auto r = sorvik::test::run_python(QStringLiteral("import sys, openpyxl\n") + script, {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// The parts of a package, found through its relationships as every reader finds them.
inline const QString kPackageParts = QStringLiteral(R"(
import posixpath, zipfile
import xml.etree.ElementTree as ET
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
P = "{http://schemas.openxmlformats.org/package/2006/relationships}"
def rels_of(z, part):
    d, n = posixpath.split(part)
    name = posixpath.join(d, "_rels", n + ".rels")
    if name not in z.namelist(): return {}
    out = {}
    for r in ET.fromstring(z.read(name)).iter(P + "Relationship"):
        t = r.get("Target")
        full = t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join(d, t))
        out[r.get("Id")] = (r.get("Type").rsplit("/", 1)[-1], full)
    return out
def sheet_parts(z):
    wb_part = [p for _, (t, p) in rels_of(z, "").items() if t == "officeDocument"][0]
    rels = rels_of(z, wb_part)
    wb = ET.fromstring(z.read(wb_part))
    return {s.get("name"): rels[s.get(R + "id")][1] for s in wb.iter(M + "sheet")}, rels
)");

// The SHA-256 of each sheet's part by sheet name: a sheet left byte for byte keeps its hash.
inline QJsonObject sheet_part_hashes(const QString& path) {
    const auto r = sorvik::test::run_python(kPackageParts + QStringLiteral(R"(
import hashlib, json, sys
z = zipfile.ZipFile(sys.argv[1])
parts, _ = sheet_parts(z)
print(json.dumps({n: hashlib.sha256(z.read(p)).hexdigest() for n, p in parts.items()}))
)"),
                                            {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// The types of the relationships of each sheet's part ("drawing", "comments", ...), by sheet name.
inline QJsonObject sheet_relationships(const QString& path) {
    const auto r = sorvik::test::run_python(kPackageParts + QStringLiteral(R"(
import json, sys
z = zipfile.ZipFile(sys.argv[1])
parts, _ = sheet_parts(z)
print(json.dumps({n: sorted(t for t, _ in rels_of(z, p).values()) for n, p in parts.items()}))
)"),
                                            {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// What openpyxl reads of the named sheets, by sheet: "cells" {ref: {"v" value as text (a formula
// as its text), "bold", "color" (font rgb), "fill" (solid fill rgb), "fmt" (number format),
// "date", "wrap"}} for every cell with a value or a format; "heights" {row: height} of the rows
// with a height; "widths" {column letter: width}; "comments" {ref: text}; "links" {ref: target};
// "merged" [ranges]; "runs" {ref: [[text, rgb or null], ...]} of the cells whose text has runs, as
// the package holds them (shared or inline); "hidden" whether the sheet is hidden; "cf" and "dv"
// the ranges of its conditional formats and data validations.
inline QJsonObject openpyxl_cells(const QString& path, const QStringList& sheets) {
    QStringList args{path};
    args += sheets;
    const auto r = sorvik::test::run_python(kPackageParts + QStringLiteral(R"(
import json, sys, openpyxl
path, names = sys.argv[1], sys.argv[2:]
wb = openpyxl.load_workbook(path)
z = zipfile.ZipFile(path)
parts, wb_rels = sheet_parts(z)
shared = [p for _, (t, p) in wb_rels.items() if t == "sharedStrings"]
items = list(ET.fromstring(z.read(shared[0])).iter(M + "si")) if shared else []
def runs(item):
    out = []
    for r in item.findall(M + "r"):
        t, pr = r.find(M + "t"), r.find(M + "rPr")
        c = pr.find(M + "color") if pr is not None else None
        out.append([t.text or "" if t is not None else "", c.get("rgb") if c is not None else None])
    return out
def rgb(c):
    return c.rgb if c is not None and c.type == "rgb" else None
out = {}
for name in names:
    ws = wb[name]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style: continue
            v = c.value.isoformat() if hasattr(c.value, "isoformat") else c.value
            cells[c.coordinate] = {"v": None if v is None else str(v), "bold": bool(c.font.b), "color": rgb(c.font.color),
                                   "fill": rgb(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
                                   "fmt": c.number_format, "date": c.is_date, "wrap": bool(c.alignment.wrap_text)}
    rich = {}
    for c in ET.fromstring(z.read(parts[name])).iter(M + "c"):
        item = None
        if c.get("t") == "s" and c.find(M + "v") is not None: item = items[int(c.find(M + "v").text)]
        elif c.get("t") == "inlineStr": item = c.find(M + "is")
        if item is not None and item.findall(M + "r"): rich[c.get("r")] = runs(item)
    out[name] = {
        "cells": cells,
        "heights": {str(r): d.ht for r, d in ws.row_dimensions.items() if d.ht},
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
        "comments": {c.coordinate: c.comment.text for row in ws.iter_rows() for c in row if c.comment},
        "links": {c.coordinate: c.hyperlink.target for row in ws.iter_rows() for c in row if c.hyperlink},
        "merged": sorted(str(m) for m in ws.merged_cells.ranges),
        "runs": rich,
        "hidden": ws.sheet_state != "visible",
        "cf": sorted(str(cf.sqref) for cf in ws.conditional_formatting),
        "dv": sorted(str(dv.sqref) for dv in ws.data_validations.dataValidation),
    }
print(json.dumps(out))
)"),
                                            args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// What the package and openpyxl read of the named sheets, by sheet, for what sits on a sheet
// besides its cells: "a" [column A texts] and "formulas" {ref: formula} as openpyxl reads them,
// "charts" [first row of each chart's anchor, from 0] as openpyxl reads them; and from the
// package itself "filter" (the sheet's own filter range or null; "openpyxl_filter" as openpyxl
// reads it), "sorted" (whether it keeps a stored sort), "filter_name" (the range of the
// workbook's hidden name of that sheet's filter, or null), "anchors" [[kind, first row, last row
// or null, column], from 0] of its drawing, in order, and "shared" (how many cells hold a shared
// formula).
inline QJsonObject package_view(const QString& path, const QStringList& sheets) {
    QStringList args{path};
    args += sheets;
    const auto r = sorvik::test::run_python(kPackageParts + QStringLiteral(R"(
import json, re, sys, openpyxl
path, names = sys.argv[1], sys.argv[2:]
wb = openpyxl.load_workbook(path)
z = zipfile.ZipFile(path)
parts, wb_rels = sheet_parts(z)
wb_part = [p for _, (t, p) in rels_of(z, "").items() if t == "officeDocument"][0]
book = ET.fromstring(z.read(wb_part))
order = [s.get("name") for s in book.iter(M + "sheet")]
D = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
def num(e, tag):
    x = e.find(D + tag) if e is not None else None
    return int(x.text) if x is not None else None
out = {}
for name in names:
    ws = wb[name]
    root = ET.fromstring(z.read(parts[name]))
    f = root.find(M + "autoFilter")
    fname = None
    for d in book.iter(M + "definedName"):
        if d.get("name") == "_xlnm._FilterDatabase" and d.get("localSheetId") == str(order.index(name)):
            fname = d.text.split("!")[-1]
    anchors = []
    for t, p in rels_of(z, parts[name]).values():
        if t != "drawing": continue
        for a in ET.fromstring(z.read(p)):
            kind = a.tag.split("}")[-1]
            fr, to = a.find(D + "from"), a.find(D + "to")
            anchors.append([kind, num(fr, "row"), num(to, "row"), num(fr, "col")])
    out[name] = {
        "a": ["" if c.value is None else str(c.value) for c in ws["A"]] if ws._cells else [],
        "formulas": {c.coordinate: c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith("=")},
        "charts": [c.anchor._from.row for c in ws._charts],
        "filter": f.get("ref") if f is not None else None,
        "openpyxl_filter": ws.auto_filter.ref,
        "sorted": f is not None and f.find(M + "sortState") is not None or root.find(M + "sortState") is not None,
        "filter_name": fname,
        "anchors": anchors,
        "shared": sum(1 for x in root.iter(M + "f") if x.get("t") == "shared"),
    }
print(json.dumps(out))
)"),
                                            args);
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// LibreOffice's own save of each workbook, as LibreOffice read it, in `out_dir` (one start of
// LibreOffice for all): the paths in the order given; empty when LibreOffice failed.
inline QStringList saved_by_libreoffice(const QStringList& paths, const QString& out_dir) {
    EXPECT_TRUE(QDir().mkpath(out_dir));
    const auto c = sorvik::test::convert_all_with_libreoffice(paths, out_dir, QStringLiteral("xlsx:Calc MS Excel 2007 XML"));
    EXPECT_TRUE(c.ok) << c.error.toStdString() << c.log.toStdString();
    if (!c.ok) return {};
    QStringList out;
    for (const QString& p : paths) {
        const QString saved = QDir(out_dir).filePath(QFileInfo(p).fileName());
        EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString() << c.log.toStdString();
        out << saved;
    }
    return out;
}

// "대기열" (3, 1, 2) and "요지_Normal" (2, 9, 1, 3, 7) with formats on the rows of passages 9, 1
// and 3: C2 bold red on yellow, G2 0.5 as "0.00%", G3 a date, row 3 42 points high, G4 "=1+2"
// without a stored result, column G 15 wide, and E4 a shared string "rich " + red "red".
inline const QString kFormats = QStringLiteral(R"(
import datetime, re, zipfile
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 9, 1, 3, 7], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
ws["C2"].font = Font(bold=True, color="FFFF0000"); ws["C2"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["G2"] = 0.5; ws["G2"].number_format = "0.00%"
ws["G3"] = datetime.date(2024, 3, 5)
ws.row_dimensions[3].height = 42
ws["G4"] = "=1+2"
ws.column_dimensions["G"].width = 15
wb.save(sys.argv[1])
src = zipfile.ZipFile(sys.argv[1]); data = {i.filename: src.read(i.filename) for i in src.infolist()}; src.close()
part = "xl/worksheets/sheet2.xml"
x, n = re.subn(r'<c r="E4"([^>]*) t="inlineStr"><is><t>E3</t></is></c>', r'<c r="E4"\1 t="s"><v>0</v></c>', data[part].decode())
assert n == 1
data[part] = x.encode()
data["xl/sharedStrings.xml"] = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">'
    '<si><r><t xml:space="preserve">rich </t></r><r><rPr><color rgb="FFFF0000"/></rPr><t>red</t></r></si></sst>').encode()
data["[Content_Types].xml"] = data["[Content_Types].xml"].replace(b"</Types>",
    b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
data["xl/_rels/workbook.xml.rels"] = data["xl/_rels/workbook.xml.rels"].replace(b"</Relationships>",
    b'<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, b in data.items(): z.writestr(name, b)
)");

inline QJsonObject cell_of(const QJsonObject& sheet, const QString& ref) { return sheet["cells"].toObject()[ref].toObject(); }

// The red run of "rich red" in the cell, as the package holds it.
inline void expect_red_run(const QJsonObject& sheet, const QString& ref) {
    const QJsonArray runs = sheet["runs"].toObject()[ref].toArray();
    QString text;
    QString red;
    for (const QJsonValue& r : runs) {
        text += r.toArray()[0].toString();
        if (r.toArray()[1].toString().endsWith("FF0000")) red += r.toArray()[0].toString();
    }
    EXPECT_EQ(text, "rich red") << ref.toStdString();
    EXPECT_EQ(red, "red") << ref.toStdString();
}

// A tool run through its window as the teacher runs it.
struct ToolRun {
    enum Tool { SortAll, SortCurrent, DeletePassages } tool = SortAll;
    int method = 1;       // "지문번호 정렬 툴": the sorting method
    QString passages;     // "특정 지문 전체 삭제 툴": the typed passage numbers
    const char* name = "";
    bool closes = true;   // the window closes after the run (a deletion held back keeps it open)
};

// When SORVIK_READINGS_DIR is set, `reading` (what openpyxl or LibreOffice read of a workbook a
// test saved) is written there as <test>/<name>.json, for a person to look at.
inline void keep_reading(const QString& name, const QJsonObject& reading) {
    const QString dir = qEnvironmentVariable("SORVIK_READINGS_DIR");
    if (dir.isEmpty()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QDir(dir).filePath(QString::fromUtf8(info->test_suite_name()) + "." + QString::fromUtf8(info->name()));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(QDir(folder).filePath(name + ".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(reading).toJson(QJsonDocument::Indented));
}

class TeacherWorkbookTest : public ToolWindowTest {
protected:
    // The workbook at `path` written anew by the openpyxl `script` and opened in the grid.
    void open_written(const QString& script) {
        write_with_openpyxl(script, path);
        ASSERT_TRUE(grid->load_file(path));
        dialogs.calls.clear();
    }
    // The workbook written by `script`, opened with the sheet `shown` in the grid, and the tool run
    // on it: the hashes of its sheets' parts as they were before the run.
    QJsonObject run_on_shown(const QString& script, const QString& shown, const ToolRun& r) {
        open_written(script);
        show_sheet(shown);
        dialogs.calls.clear();
        const QJsonObject before = sheet_part_hashes(path);
        run(r);
        return before;
    }
    // Keeps a copy of the workbook as it stands now, for LibreOffice to read with the others.
    void keep_copy(const char* name) {
        const QString copy = file(QString::fromUtf8(name) + ".xlsx");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        kept_copies << copy;
    }
    // LibreOffice's own saves of the copies kept, in their order (one start of LibreOffice). The
    // test has asked for LibreOffice first (SORVIK_NEED_LIBREOFFICE); a failed save fails it here.
    QStringList libreoffice_saves() {
        const QStringList saves = saved_by_libreoffice(kept_copies, file("calc"));
        EXPECT_FALSE(kept_copies.isEmpty());
        EXPECT_EQ(saves.size(), kept_copies.size());
        return saves;
    }
    QStringList kept_copies;

    // The workbook written by the openpyxl `script` as it is, and as LibreOffice saves it, both in
    // `folder`: "as_written.xlsx" and "resaved.xlsx" (one start of LibreOffice; the second missing
    // when it failed).
    QStringList written_and_resaved(const QString& script, const QString& folder) {
        const QString dir = file(folder);
        EXPECT_TRUE(QDir().mkpath(dir));
        const QString written = QDir(dir).filePath("as_written.xlsx");
        write_with_openpyxl(script, written);
        const QString resaved = QDir(dir).filePath("resaved.xlsx");
        QFile::copy(written, resaved);
        const QStringList saves = saved_by_libreoffice({resaved}, QDir(dir).filePath("calc"));
        if (saves.size() == 1) {
            QFile::remove(resaved);
            EXPECT_TRUE(QFile::copy(saves[0], resaved));
        }
        return {written, resaved};
    }
    // The workbook at `source` copied to the fixture's path and opened in the grid.
    void open_copy(const QString& source) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(source, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(grid->load_file(path));
        dialogs.calls.clear();
    }

    // Runs the tool on the open workbook, the answer "확인" given to a confirmation.
    void run(const ToolRun& r) {
        if (r.tool == ToolRun::DeletePassages) {
            QPointer<ui::ExcelDeleteAppCurrent> w = new ui::ExcelDeleteAppCurrent(*grid, path, nullptr);
            w->confirm = [](const QString&) { return true; };
            w->open_window();
            w->manual_entry->setFocus();
            type_text(w->manual_entry, r.passages);
            QTest::mouseClick(w->delete_button, Qt::LeftButton);
            settle();
            EXPECT_EQ(w.isNull(), r.closes);
            if (w) {
                w->close();
                delete w.data();
            }
            return;
        }
        QPointer<ui::CombinedSortingApp> w = new ui::CombinedSortingApp(*grid, nullptr);
        w->open_window();
        QTest::mouseClick(w->method_buttons[r.method - 1], Qt::LeftButton);
        QTest::mouseClick(r.tool == ToolRun::SortAll ? w->all_button : w->current_button, Qt::LeftButton);
        settle();
        EXPECT_TRUE(w.isNull());
    }
};

}  // namespace sorvik::workbook::test

/*
 * Builds a workbook in which one sheet is referred to in many ways, damages or extends it on
 * request, and reads back what it holds, so tests can check what happens to sheet references. The
 * work is done by Python scripts kept here as strings; the C++ functions pass them paths and names
 * and turn their JSON output into Qt objects. The writing script comes first, since the one that
 * makes changes relies on its sheet names and chart part. The readers serve to compare a file
 * before and after an operation.
 */
#include "support/named_sheets.h"

#include "support/python_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace sorvik::test {

namespace {

// The target name stands unquoted in some formulas, so it must be one that needs no quotes there.
// Column F holds 30, 10, 40, 20, so A1 stands for 20, A2 for 41 and A3 for 100. A5 only mentions
// the sheet inside a string, and A6 refers to a sheet whose name merely starts alike: neither is a
// reference to the target. The calculating sheet is the third or fourth part, depending on
// `first`. Each rewrite asserts exactly one match, so a different cell layout from openpyxl stops
// the script.
const char* const kWorkbook = R"PY(
import re, sys, zipfile, openpyxl
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.chart.data_source import StrRef
from openpyxl.chart.series import SeriesLabel
from openpyxl.chart.text import Text
from openpyxl.chart.title import Title
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.hyperlink import Hyperlink
path, target, first = sys.argv[1], sys.argv[2], sys.argv[3] == "first"
quoted = "'" + target.replace("'", "''") + "'"
wb = openpyxl.Workbook(); q = wb.active
if first:
    ws = q; ws.title = target
else:
    q.title = "대기열"
    for r in range(1, 4): q.cell(r, 1, r); q.cell(r, 2, "passage %d" % r)
    ws = wb.create_sheet(target)
for r, n in enumerate([3, 1, 4, 2], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n, n * 10], 1): ws.cell(r, c, v)
ws.auto_filter.ref = "A1:F4"
ws.print_area = "A1:E4"
ws.print_title_rows = "1:1"
copy = wb.create_sheet(target + "_사본")
for r in range(1, 5): copy.cell(r, 6, r * 100)
calc = wb.create_sheet("계산")
calc["A1"] = "=%s!F2*2" % target
calc["A2"] = "=%s!F3+1" % quoted
calc["A3"] = "=SUM(%s!F1:F4)" % target
calc["A4"] = "=SUM(점수)"
calc["A5"] = '="%s!F2"' % target
calc["A6"] = "=%s_사본!F1+1" % target
calc["A7"] = "=SUM(%s!F1:F4*2)" % target
for r in range(1, 5): calc.cell(r, 2, "=%s!F%d*10" % (target, r))
calc["E1"] = "go"
calc["E1"].hyperlink = Hyperlink(ref="E1", location=quoted + "!A1")
calc.conditional_formatting.add("C1:C4", FormulaRule(formula=["C1=%s!$F$1" % target], fill=PatternFill("solid", fgColor="FFCCCCCC")))
dv = DataValidation(type="list", formula1="%s!$B$1:$B$4" % quoted); calc.add_data_validation(dv); dv.add("D1:D4")
wb.defined_names.append(DefinedName("점수", attr_text="%s!$F$1:$F$4" % quoted))
chart = BarChart()
series = Series(Reference(ws, min_col=6, min_row=1, max_row=4))
series.tx = SeriesLabel(strRef=StrRef("%s!$B$1" % quoted))
chart.series.append(series)
chart.set_categories(Reference(ws, min_col=2, min_row=1, max_row=4))
chart.title = Title(tx=Text(strRef=StrRef("%s!$C$1" % quoted)))
calc.add_chart(chart, "H1")
wb.save(path)
# B1:B4 as one formula filled down and A7 as an array formula, as a spreadsheet program stores
# them (openpyxl writes each cell's formula on its own).
src = zipfile.ZipFile(path); data = {i.filename: src.read(i.filename) for i in src.infolist()}; src.close()
part = "xl/worksheets/sheet%d.xml" % (3 if first else 4)
xml = data[part].decode()
xml, n = re.subn(r'<c r="B1"><f>([^<]*)</f>', r'<c r="B1"><f t="shared" ref="B1:B4" si="0">\1</f>', xml)
assert n == 1, xml
for r in range(2, 5):
    xml, n = re.subn(r'<c r="B%d"><f>[^<]*</f>' % r, r'<c r="B%d"><f t="shared" si="0"/>' % r, xml)
    assert n == 1, xml
xml, n = re.subn(r'<c r="A7"><f>', r'<c r="A7"><f t="array" ref="A7">', xml)
assert n == 1, xml
data[part] = xml.encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, b in data.items(): z.writestr(name, b)
)PY";

// Edits the parts in memory and rewrites the same file. The deep variants nest 300 elements:
// worksheet, extLst, ext and 297 more. For chart_checksum the chart is stored uncompressed, so its
// bytes can be found in the file; 19 bytes are then replaced by 19 others, which keeps all offsets
// right but no longer fits the recorded checksum. calc_chain needs three entries to be a proper
// part: the file, its relationship and its content type. deep_waiting works only on a workbook
// written with `first` false, as the other kind lacks that sheet.
const char* const kChange = R"PY(
import posixpath, re, sys, zipfile
path, what = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path); items = z.infolist(); data = {i.filename: z.read(i.filename) for i in items}; z.close()
def attr(tag, name): return re.search(r'\b%s="([^"]*)"' % name, tag).group(1)
rels = {attr(t, "Id"): attr(t, "Target") for t in re.findall(r"<Relationship\b[^>]*>", data["xl/_rels/workbook.xml.rels"].decode())}
def part(target): return target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join("xl", target))
sheets = {m.group(1): part(rels[m.group(2)])
          for m in re.finditer(r'<sheet [^>]*name="([^"]+)"[^>]*r:id="([^"]+)"', data["xl/workbook.xml"].decode())}
calc, waiting, chart = sheets["계산"], sheets.get("대기열"), "xl/charts/chart1.xml"
sheet_id = re.search(r'<sheet [^>]*name="계산"[^>]*sheetId="(\d+)"', data["xl/workbook.xml"].decode()).group(1)
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
def deep(xml):  # worksheet 1 > extLst 2 > ext 3 > a ... (300 levels in all)
    return xml.decode().replace("</worksheet>", '<extLst><ext uri="{x}">' + "<a>" * 297 + "</a>" * 297 + "</ext></extLst></worksheet>").encode()
added = {}
if what == "deep_formulas": data[calc] = deep(data[calc])
elif what == "doctype_formulas": data[calc] = b'<!DOCTYPE worksheet [<!ENTITY e "x">]>' + data[calc]
elif what == "cut_chart": data[chart] = data[chart][:len(data[chart]) // 2]
elif what == "deep_waiting": data[waiting] = deep(data[waiting])
elif what == "utf16_chart": data[chart] = ('<?xml version="1.0" encoding="UTF-16"?>' + data[chart].decode()).encode("utf-16")
elif what == "calc_chain":
    cells = "".join('<c r="%s" i="%s"/>' % (r, sheet_id) for r in ["A1", "A2", "A3", "A4", "A5", "A6", "A7", "B1", "B2", "B3", "B4"])
    added["xl/calcChain.xml"] = ('<calcChain xmlns="%s">%s</calcChain>' % (MAIN, cells)).encode()
    data["xl/_rels/workbook.xml.rels"] = data["xl/_rels/workbook.xml.rels"].replace(b"</Relationships>",
        b'<Relationship Id="rIdChain" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>')
    data["[Content_Types].xml"] = data["[Content_Types].xml"].replace(b"</Types>",
        b'<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')
elif what != "chart_checksum": raise SystemExit("no change " + what)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
    for i in items:
        out.writestr(i.filename, data[i.filename], zipfile.ZIP_STORED if what == "chart_checksum" and i.filename == chart else zipfile.ZIP_DEFLATED)
    for name, b in added.items(): out.writestr(name, b)
if what == "chart_checksum":
    raw = open(path, "rb").read()
    at = raw.index(b'<barDir val="col"/>')
    open(path, "wb").write(raw[:at] + b'<barDir val="bar"/>' + raw[at + 19:])
)PY";

// Gives, for each XML part with references, a list of [kind, text, sheet names]. String literals
// are blanked first, so "Data!F2" in quotes does not count. A doubled apostrophe in a quoted name
// becomes one, Jan:Mar!A1 yields both Jan and Mar, and names with a bracket, which point into
// other workbooks, are left out, as is #REF!. Chart formulas are found too, because namespaces are
// ignored. Parts that do not parse are skipped silently, so a cut chart simply has no entry. A
// shared formula counts once, at the cell that holds its text.
const char* const kReferences = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
def sheets_named(text):
    text = re.sub(r'"(?:[^"]|"")*"', '""', text)
    out = []
    for m in re.finditer(r"'((?:[^']|'')+)'!|(?<![\w.\]'#])([\w.]+(?::[\w.]+)?)!", text):
        name = m.group(1).replace("''", "'") if m.group(1) is not None else m.group(2)
        if "[" not in name: out.extend(name.split(":"))
    return out
z = zipfile.ZipFile(sys.argv[1])
out = {}
for name in z.namelist():
    if not name.endswith(".xml"): continue
    try: root = ET.fromstring(z.read(name))
    except ET.ParseError: continue
    places = []
    for el in root.iter():
        local = el.tag.rsplit("}", 1)[-1]
        if local in ("f", "formula", "formula1", "formula2") and el.text:
            places.append([local, el.text, sheets_named(el.text)])
        elif local == "definedName":
            places.append(["definedName " + el.get("name"), el.text or "", sheets_named(el.text or "")])
        elif local == "hyperlink" and el.get("location"):
            places.append(["hyperlink", el.get("location"), sheets_named(el.get("location"))])
        elif local == "sheet" and root.tag.rsplit("}", 1)[-1] == "workbook":
            places.append(["sheet", el.get("name"), [el.get("name")]])
    if places: out[name] = places
print(json.dumps(out, ensure_ascii=False))
)PY";

// Hashes the unpacked bytes, so packing a part again with another compression changes nothing
// here. Reading checks the checksums, so a file changed with ChartChecksum makes this script fail.
const char* const kHashes = R"PY(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist()}))
)PY";

// Relationship targets may be absolute or relative to xl: "/xl/worksheets/sheet1.xml" and
// "worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml", the form that part_hashes and
// sheet_references use as keys.
const char* const kSheetParts = R"PY(
import json, posixpath, sys, zipfile
import xml.etree.ElementTree as ET
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
P = "{http://schemas.openxmlformats.org/package/2006/relationships}"
z = zipfile.ZipFile(sys.argv[1])
rels = {}
for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(P + "Relationship"):
    t = r.get("Target")
    rels[r.get("Id")] = t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join("xl", t))
book = ET.fromstring(z.read("xl/workbook.xml"))
print(json.dumps({s.get("name"): rels[s.get(R + "id")] for s in book.iter(M + "sheet")}, ensure_ascii=False))
)PY";

// Drops a value only where it directly follows a formula: <f>F2*2</f><v>20</v> keeps just the <f>
// element, while the value of a plain cell stays. The target is opened for writing while the
// source is still being read, so the two paths must differ.
const char* const kWithoutResults = R"PY(
import re, sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as out:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename.startswith("xl/worksheets/") and item.filename.endswith(".xml"):
            data = re.sub(rb'(<f\b[^>]*/>|<f\b[^>]*>[^<]*</f>)(<v>[^<]*</v>|<v/>)', rb'\1', data)
        out.writestr(item.filename, data)
)PY";

// Loads the workbook twice, since openpyxl gives either the formulas or their stored results.
// Values come as strings, or null where no result is stored. A filter is reported from the sheet
// and from its hidden defined name, which is matched by the sheet's position counted from 0. Only
// names valid for the whole workbook go into "names". A sheet that does not exist ends the script
// with an error.
const char* const kStored = R"PY(
import json, sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
path, names = sys.argv[1], sys.argv[2:]
formulas = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
book = ET.fromstring(zipfile.ZipFile(path).read("xl/workbook.xml"))
order = [s.get("name") for s in book.iter(M + "sheet")]
out = {"values": {}, "filters": {}, "names": {}}
for name in names:
    ws = formulas[name]
    out["values"][name] = {c.coordinate: None if values[name][c.coordinate].value is None else str(values[name][c.coordinate].value)
                           for row in ws.iter_rows() for c in row if c.data_type == "f"}
    hidden = [d.text for d in book.iter(M + "definedName")
              if d.get("name") == "_xlnm._FilterDatabase" and d.get("localSheetId") == str(order.index(name))]
    out["filters"][name] = {"ref": ws.auto_filter.ref, "name": hidden[0] if hidden else None}
for d in book.iter(M + "definedName"):
    if d.get("localSheetId") is None: out["names"][d.get("name")] = d.text
print(json.dumps(out, ensure_ascii=False))
)PY";

// The words have to match those that kChange compares with; a new change needs an entry in both
// places.
const char* change_word(NamedSheetChange change) {
    switch (change) {
    case NamedSheetChange::DeepFormulas: return "deep_formulas";
    case NamedSheetChange::DoctypeFormulas: return "doctype_formulas";
    case NamedSheetChange::CutChart: return "cut_chart";
    case NamedSheetChange::ChartChecksum: return "chart_checksum";
    case NamedSheetChange::DeepWaiting: return "deep_waiting";
    case NamedSheetChange::Utf16Chart: return "utf16_chart";
    case NamedSheetChange::CalculationChain: return "calc_chain";
    }
    return "";
}

// A failed script marks the test as failed but does not end it; output that is not a JSON object
// comes back as an empty object.
QJsonObject json_of(const PeerResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace

// Reports failure through the return value and `why` without failing the test itself, so the
// caller has to assert on it.
bool write_named_sheet_workbook(const QString& path, const QString& sheet, bool first, QString* why) {
    const PeerResult r = run_python(QString::fromUtf8(kWorkbook), {path, sheet, first ? QStringLiteral("first") : QStringLiteral("after")});
    if (r.exit_code == 0) return true;
    if (why) *why = QString::fromUtf8(r.err + r.out);
    return false;
}

const char* change_name(NamedSheetChange change) { return change_word(change); }

// Changes the file in place; work on a copy if the original is needed for comparison.
bool change_named_sheet_workbook(const QString& path, NamedSheetChange change, QString* why) {
    const PeerResult r = run_python(QString::fromUtf8(kChange), {path, QString::fromLatin1(change_word(change))});
    if (r.exit_code == 0) return true;
    if (why) *why = QString::fromUtf8(r.err + r.out);
    return false;
}

QJsonObject sheet_references(const QString& path) { return json_of(run_python(QString::fromUtf8(kReferences), {path})); }

// Turns the output of sheet_references into readable lines such as "xl/worksheets/sheet3.xml: f
// Data!F2*2", in the order of the part names.
QStringList places_naming(const QJsonObject& references, const QString& sheet) {
    QStringList out;
    for (auto it = references.begin(); it != references.end(); ++it)
        for (const QJsonValue& p : it.value().toArray()) {
            const QJsonArray place = p.toArray();
            // Sheet names are compared without regard to case, as spreadsheet programs do. The
            // break lists a place once even if it names the sheet several times.
            for (const QJsonValue& s : place.at(2).toArray())
                if (s.toString().compare(sheet, Qt::CaseInsensitive) == 0) {
                    out << it.key() + ": " + place.at(0).toString() + " " + place.at(1).toString();
                    break;
                }
        }
    return out;
}

QJsonObject part_hashes(const QString& path) { return json_of(run_python(QString::fromUtf8(kHashes), {path})); }

QJsonObject sheet_parts(const QString& path) { return json_of(run_python(QString::fromUtf8(kSheetParts), {path})); }

// Unlike the two writers above, this one also fails the running test when the script does.
bool without_stored_results(const QString& from, const QString& to) {
    const PeerResult r = run_python(QString::fromUtf8(kWithoutResults), {from, to});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return r.exit_code == 0;
}

QJsonObject stored_reading(const QString& path, const QStringList& sheets) {
    return json_of(run_python(QString::fromUtf8(kStored), QStringList{path} + sheets));
}

}  // namespace sorvik::test

// What a rewrite through the store keeps of a workbook made elsewhere, and what a failed open
// leaves behind: files made by python3-openpyxl (or damaged here), changed through the store,
// then read back by openpyxl and by LibreOffice.
#include "support/libreoffice.h"
#include "support/qt_print.h"
#include "workbook/app_files.h"
#include "workbook_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sorvik::workbook::test {
namespace {

namespace xlsx = platform::xlsx;

// Runs a python3-openpyxl script with the workbook path as its argument; its JSON output.
QJsonObject openpyxl_json(const QString& script, const QString& path) {
    const auto r = sorvik::test::run_python(script, {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

std::string json_of(const QJsonValue& v) {
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

void make_with_openpyxl(const QString& script, const QString& path) {
    const auto r = sorvik::test::run_python(QStringLiteral("import sys, openpyxl\n") + script, {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// Changes one cell of a sheet through the store, as every grid save does.
void edit_one_cell(const QString& path, const QString& sheet, int row, int column, const QString& text) {
    auto st = workbook_store().modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        auto content = e.read_sheet(sheet);
        if (!content) return content.error();
        content->at(row, column) = xlsx::Cell::make_text(text);
        return e.replace_sheet(sheet, std::move(content).value());
    });
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
}

const QString kRowDimensions = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for r in range(1, 9):
    d = ws.row_dimensions[r]
    out[str(r)] = {"ht": d.ht, "hidden": bool(d.hidden), "outline": d.outline_level or 0,
                   "collapsed": bool(d.collapsed), "a": ws.cell(r, 1).value}
print(json.dumps(out))
)");

// Hidden, tall, outlined and collapsed rows (row 7 has no cells).
const QString kRowsWorkbook = QStringLiteral(R"(
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "대기열"
for r in range(1, 6): ws.cell(r, 1, "row %d" % r)
ws.row_dimensions[2].hidden = True
ws.row_dimensions[3].height = 50
ws.row_dimensions[4].outline_level = 1
ws.row_dimensions[5].outline_level = 1
ws.row_dimensions[5].hidden = True
ws.row_dimensions[6].collapsed = True
ws.row_dimensions[7].height = 23.85
ws.row_dimensions[7].hidden = True   # a row without cells
wb.save(sys.argv[1])
)");

TEST_F(WorkbookTest, RewriteKeepsRowHeightsHiddenRowsAndOutlines) {
    const QString path = file("rows.xlsx");
    make_with_openpyxl(kRowsWorkbook, path);
    const QJsonObject before = openpyxl_json(kRowDimensions, path);
    ASSERT_EQ(before["2"].toObject()["hidden"].toBool(), true);
    ASSERT_EQ(before["3"].toObject()["ht"].toDouble(), 50.0);

    edit_one_cell(path, QStringLiteral("대기열"), 1, 1, QStringLiteral("changed"));

    const QJsonObject after = openpyxl_json(kRowDimensions, path);
    EXPECT_EQ(after["1"].toObject()["a"].toString(), QStringLiteral("changed"));
    for (const char* r : {"2", "3", "4", "5", "6", "7", "8"}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(json_of(after[QLatin1String(r)]), json_of(before[QLatin1String(r)]));
    }
}

// A workbook made by openpyxl with its first sheet "Sheet1", then damaged: `how` is "xml" (the
// part's XML cut short), "crc" (its stored checksum wrong in both headers) or "none".
void make_damaged(const QString& path, const QString& how, const QString& part) {
    const auto r = sorvik::test::run_python(QStringLiteral(R"(
import io, struct, sys, zipfile, openpyxl
path, how, part = sys.argv[1:4]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Sheet1"; ws["A1"] = "passage"
wb.create_sheet("Other")["A1"] = "x"
wb.save(path)
data = bytearray(open(path, "rb").read())
if how == "xml":
    zin = zipfile.ZipFile(io.BytesIO(bytes(data))); out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zout:
        for i in zin.infolist():
            zout.writestr(i, b"<worksheet><sheetData><row r='1'><c r='A1'" if i.filename == part else zin.read(i.filename))
    data = bytearray(out.getvalue())
elif how == "crc":
    info = zipfile.ZipFile(io.BytesIO(bytes(data))).getinfo(part)
    bad = struct.pack("<I", info.CRC ^ 0xFFFFFFFF)
    data[info.header_offset + 14:info.header_offset + 18] = bad
    pos = data.find(b"PK\x01\x02")
    while pos >= 0:
        n = struct.unpack("<H", data[pos + 28:pos + 30])[0]
        if data[pos + 46:pos + 46 + n].decode() == part: data[pos + 16:pos + 20] = bad
        pos = data.find(b"PK\x01\x02", pos + 4)
open(path, "wb").write(data)
)"),
                                            {path, how, part});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

const QString kInvalidFile = QStringLiteral("Error | The selected file is not a valid Excel file or is corrupted.");

struct DamageCase {
    const char* how;
    const char* part;
    bool damaged_container;  // the zip's own checks fail (the start-up box is for those)
};

class DamagedOpen : public WorkbookTest, public ::testing::WithParamInterface<DamageCase> {};

// A file that does not read as a workbook is left as it was, from the menu and at start-up, and
// gets the invalid-file box (at start-up the "파일 오류" box that points to the backups).
TEST_P(DamagedOpen, LeavesTheFileAndReportsAnInvalidFile) {
    const QString previous = file("previous.xlsx");
    make_workbook(previous, {{QStringLiteral("대기열"), {cells({"kept"})}}});
    ASSERT_TRUE(grid->load_file(previous));

    const QString path = file("damaged.xlsx");
    make_damaged(path, QString::fromUtf8(GetParam().how), QString::fromUtf8(GetParam().part));
    const QByteArray bytes = sorvik::test::file_bytes(path);

    dialogs.calls.clear();
    EXPECT_FALSE(grid->load_file(path));
    EXPECT_EQ(sorvik::test::file_bytes(path), bytes);
    ASSERT_EQ(dialogs.boxes(ui::DialogKind::Error).size(), 1u);
    EXPECT_EQ(dialogs.boxes(ui::DialogKind::Error).front(), kInvalidFile);
    EXPECT_EQ(runtime().excel_file, previous);  // the previous workbook stays open
    EXPECT_EQ(grid_rows().front().front(), QStringLiteral("kept"));

    if (!GetParam().damaged_container) return;  // see StartUpBoxOnlyForDamagedContainers
    dialogs.calls.clear();
    ASSERT_TRUE(write_last_saved_file(path));
    WorkbookGrid starting(host);
    starting.load_recent_file();
    EXPECT_EQ(sorvik::test::file_bytes(path), bytes);
    ASSERT_EQ(dialogs.boxes(ui::DialogKind::Error).size(), 1u);
    EXPECT_TRUE(dialogs.boxes(ui::DialogKind::Error).front().startsWith(QStringLiteral("파일 오류 | Excel 파일(") + path));
    EXPECT_FALSE(load_recent_file_info().has_value());
}

INSTANTIATE_TEST_SUITE_P(Parts, DamagedOpen,
                         ::testing::Values(DamageCase{"xml", "xl/worksheets/sheet1.xml", false},
                                           DamageCase{"crc", "xl/worksheets/sheet1.xml", true},
                                           DamageCase{"crc", "xl/theme/theme1.xml", true}));

TEST_F(WorkbookTest, StartUpBoxOnlyForDamagedContainers) {
    // A first sheet whose XML is broken is not a damaged zip: the start-up only logs it.
    const QString path = file("broken_xml.xlsx");
    make_damaged(path, QStringLiteral("xml"), QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray bytes = sorvik::test::file_bytes(path);
    ASSERT_TRUE(write_last_saved_file(path));
    grid->load_recent_file();
    EXPECT_EQ(sorvik::test::file_bytes(path), bytes);
    EXPECT_TRUE(dialogs.boxes(ui::DialogKind::Error).empty());
    EXPECT_TRUE(logged_error(QStringLiteral("파일 로딩 중 오류 발생: ")));
}

const QString kSheetsAndViews = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
v = wb.views[0]
print(json.dumps({"sheets": wb.sheetnames, "kinds": [type(s).__name__ for s in wb._sheets],
                  "firstSheet": v.firstSheet or 0, "activeTab": v.activeTab or 0}))
)");

const QString kChartFirstWorkbook = QStringLiteral(R"(
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Data"
for r in range(1, 4): ws.cell(r, 1, r)
cs = wb.create_chartsheet("Chart", 0)
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=3)); cs.add_chart(chart)
wb.save(sys.argv[1])
)");

// A chart sheet before the first worksheet keeps its name and place, and the grid can save.
TEST_F(WorkbookTest, ChartSheetBeforeTheFirstWorksheetKeepsItsPlace) {
    const QString path = file("chart_first.xlsx");
    make_with_openpyxl(kChartFirstWorkbook, path);
    ASSERT_TRUE(grid->load_file(path));
    const QJsonObject view = openpyxl_json(kSheetsAndViews, path);
    EXPECT_EQ(json_texts(view["sheets"]), QStringList({"Chart", "대기열"}));
    EXPECT_EQ(json_texts(view["kinds"]), QStringList({"Chartsheet", "Worksheet"}));
    grid->treeview().set_values(grid->treeview().rows().front().id, cells({"edited"}));
    dialogs.calls.clear();
    EXPECT_TRUE(grid->save_treeview_to_excel(path, QStringLiteral("대기열")));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(sheet_texts(path, QStringLiteral("대기열")).front().front(), QStringLiteral("edited"));
}

// "대기열" last, the tab strip scrolled and another tab active.
const QString kWaitingSheetLastWorkbook = QStringLiteral(R"(
wb = openpyxl.Workbook(); wb.active.title = "A"
for n in ["B", "C", "대기열"]: wb.create_sheet(n)
wb.views[0].firstSheet = 1; wb.views[0].activeTab = 2
wb.save(sys.argv[1])
)");

// "대기열" moved to the front: the tab strip starts at it, and it is the active tab.
TEST_F(WorkbookTest, MovingTheWaitingSheetToTheFrontResetsTheTabStrip) {
    const QString path = file("views.xlsx");
    make_with_openpyxl(kWaitingSheetLastWorkbook, path);
    ASSERT_TRUE(grid->load_file(path));
    const QJsonObject view = openpyxl_json(kSheetsAndViews, path);
    EXPECT_EQ(json_texts(view["sheets"]), QStringList({"대기열", "A", "B", "C"}));
    EXPECT_EQ(view["firstSheet"].toInt(-1), 0);
    EXPECT_EQ(view["activeTab"].toInt(-1), 0);
}

// The sheets of a workbook as LibreOffice read it: names in workbook order, and the rows of
// each (converted to CSV in `out_dir`).
struct CalcView {
    QStringList sheets;
    std::map<QString, Rows> rows;
};

CalcView calc_view(const QString& log, const QString& workbook, const QString& out_dir) {
    CalcView view;
    const QString base = QFileInfo(workbook).completeBaseName();
    const QRegularExpression written(QStringLiteral("Writing sheet (.+) -> (.*%1-.+\\.csv)$")
                                         .arg(QRegularExpression::escape(QDir(out_dir).filePath(base))),
                                     QRegularExpression::MultilineOption);
    for (auto it = written.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        view.sheets << m.captured(1);
        view.rows[m.captured(1)] = sorvik::test::read_csv_rows(m.captured(2));
    }
    return view;
}

// Column A of CSV rows.
QStringList column_a(const Rows& rows) {
    QStringList out;
    for (const QStringList& r : rows) out << r.value(0);
    return out;
}

// LibreOffice opens every kind of file the rewrites above produce and reads the values in them:
// kept row formats, a chart sheet first, "대기열" moved to the front, and a first sheet renamed
// with one cell then changed in a workbook whose other cells are shared strings. One start of
// LibreOffice converts them all.
TEST_F(WorkbookTest, LibreOfficeReadsTheRewrittenFiles) {
    SORVIK_NEED_LIBREOFFICE();

    const QString rows = file("rows.xlsx");
    make_with_openpyxl(kRowsWorkbook, rows);
    edit_one_cell(rows, QStringLiteral("대기열"), 1, 1, QStringLiteral("changed"));

    const QString chart = file("chart_first.xlsx");
    make_with_openpyxl(kChartFirstWorkbook, chart);
    ASSERT_TRUE(grid->load_file(chart));
    grid->treeview().set_values(grid->treeview().rows().front().id, cells({"edited"}));
    ASSERT_TRUE(grid->save_treeview_to_excel(chart, QStringLiteral("대기열")));

    const QString last = file("waiting_last.xlsx");
    make_with_openpyxl(kWaitingSheetLastWorkbook, last);
    ASSERT_TRUE(grid->load_file(last));

    const QString shared = file("shared.xlsx");
    make_with_openpyxl(QStringLiteral(R"(
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Sheet1"
for r in range(1, 4): ws.cell(r, 1, "지문 %d" % r); ws.cell(r, 2, "공유 문자열")
other = wb.create_sheet("Other"); other["A1"] = "공유 문자열"; other["B2"] = "다른 시트, \"따옴표\""
wb.save(sys.argv[1])
)"),
                       shared);
    ASSERT_TRUE(grid->load_file(shared));
    edit_one_cell(shared, QStringLiteral("대기열"), 2, 2, QStringLiteral("바뀐 칸"));

    const QString out = file("calc");
    ASSERT_TRUE(QDir().mkpath(out));
    const auto c = sorvik::test::convert_all_with_libreoffice({rows, chart, last, shared}, out,
                                                              sorvik::test::LIBREOFFICE_CSV_ALL_SHEETS, 120000);
    ASSERT_TRUE(c.ok) << c.error.toStdString();

    CalcView r = calc_view(c.log, rows, out);
    EXPECT_EQ(r.sheets, QStringList({"대기열"})) << c.log.toStdString();
    EXPECT_EQ(column_a(r.rows["대기열"]), QStringList({"changed", "row 2", "row 3", "row 4", "row 5"}));

    CalcView ch = calc_view(c.log, chart, out);
    EXPECT_EQ(ch.sheets, QStringList({"Chart", "대기열"})) << c.log.toStdString();
    EXPECT_EQ(column_a(ch.rows["대기열"]), QStringList({"edited", "2", "3"}));

    CalcView l = calc_view(c.log, last, out);
    EXPECT_EQ(l.sheets, QStringList({"대기열", "A", "B", "C"})) << c.log.toStdString();

    CalcView sh = calc_view(c.log, shared, out);
    EXPECT_EQ(sh.sheets, QStringList({"대기열", "Other"})) << c.log.toStdString();
    EXPECT_EQ(sh.rows["대기열"], Rows({cells({"지문 1", "공유 문자열"}), cells({"지문 2", "바뀐 칸"}),
                                       cells({"지문 3", "공유 문자열"})}));
    EXPECT_EQ(sh.rows["Other"], Rows({cells({"공유 문자열", ""}), cells({"", "다른 시트, \"따옴표\""})}));
}

// Memory running out inside the store fails the call as a file too large, naming its size; the
// file stays as it was and the store goes on working.
TEST_F(WorkbookTest, OutOfMemoryInTheStoreIsAFileTooLarge) {
    const QString path = file("large.xlsx");
    make_workbook(path, {{QStringLiteral("대기열"), {cells({"a"})}}});
    const QByteArray bytes = sorvik::test::file_bytes(path);
    auto st = workbook_store().modify(path, [](WorkbookEdit& e) -> xlsx::Status {
        (void)e.replace_sheet(QStringLiteral("대기열"), {});
        throw std::bad_alloc();
    });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, xlsx::ErrorCode::TooLarge);
    EXPECT_TRUE(st.error().is_invalid_file());
    EXPECT_TRUE(st.error().message.contains(QString::number(bytes.size()) + QStringLiteral(" bytes")));
    auto read = workbook_store().read(path, [](WorkbookReader&) -> xlsx::Status { throw std::bad_alloc(); });
    EXPECT_EQ(read.error().code, xlsx::ErrorCode::TooLarge);
    EXPECT_EQ(sorvik::test::file_bytes(path), bytes);
    EXPECT_EQ(sheet_texts(path, QStringLiteral("대기열")).front().front(), QStringLiteral("a"));
}


// Memory running out while the rows go into the grid: the open fails as a file too large, the
// previous workbook stays open with its grid and selector as they were (and can be saved), and
// the file that did not fit is left as it was; a sheet switch and the start-up reopen survive it
// too.
TEST_F(WorkbookTest, OutOfMemoryWhileFillingTheGridKeepsThePreviousWorkbook) {
    const QString previous = file("previous.xlsx");
    make_workbook(previous, {{QStringLiteral("대기열"), {cells({"1", "kept"})}}, {QStringLiteral("Other"), {cells({"o"})}}});
    ASSERT_TRUE(grid->load_file(previous));
    const auto rows_before = grid->treeview().rows();
    const QStringList selector_before = grid->sheet_selector().values();

    const QString large = file("large.xlsx");
    Rows many;
    for (int i = 1; i <= 40; ++i) many.push_back({QString::number(i), QStringLiteral("passage %1").arg(i)});
    make_workbook(large, {{QStringLiteral("Sheet1"), many}, {QStringLiteral("Second"), {cells({"s"})}}});
    const QByteArray bytes = sorvik::test::file_bytes(large);

    int staged = 0;
    grid->set_grid_stage_hook([&] {
        if (++staged == 20) throw std::bad_alloc();
    });
    dialogs.calls.clear();
    EXPECT_FALSE(grid->load_file(large));
    EXPECT_EQ(staged, 20);
    ASSERT_EQ(dialogs.boxes(ui::DialogKind::Error).size(), 1u);
    EXPECT_EQ(dialogs.boxes(ui::DialogKind::Error).front(), kInvalidFile);
    EXPECT_TRUE(logged_error(QString::number(bytes.size()) + QStringLiteral(" bytes")));
    EXPECT_EQ(runtime().excel_file, previous);
    EXPECT_EQ(grid->treeview().rows(), rows_before);
    EXPECT_FALSE(grid->treeview().failed_load());
    EXPECT_EQ(grid->sheet_selector().values(), selector_before);
    EXPECT_EQ(grid->sheet_selector().current(), QStringLiteral("대기열"));
    EXPECT_EQ(sorvik::test::file_bytes(large), bytes);

    grid->set_grid_stage_hook({});
    grid->treeview().set_values(rows_before.front().id, cells({"1", "edited"}));
    dialogs.calls.clear();
    EXPECT_TRUE(grid->save_treeview_to_excel(previous, QStringLiteral("대기열")));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(sheet_texts(previous, QStringLiteral("대기열")).front(), cells({"1", "edited"}));

    // A sheet switch that runs out: an empty grid that refuses to be saved over the sheet.
    grid->set_grid_stage_hook([] { throw std::bad_alloc(); });
    grid->on_sheet_select(QStringLiteral("Other"));
    EXPECT_TRUE(grid->treeview().failed_load());
    EXPECT_EQ(grid->treeview().row_count(), 0);
    EXPECT_TRUE(logged_error(QStringLiteral("Error loading Excel file into treeview: Not enough memory")));
    EXPECT_FALSE(grid->save_treeview_to_excel(previous, QStringLiteral("Other")));
    EXPECT_EQ(sheet_texts(previous, QStringLiteral("Other")).front().front(), QStringLiteral("o"));

    // At start-up: reported and forgotten, nothing open.
    runtime().excel_file.reset();
    ASSERT_TRUE(write_last_saved_file(large));
    WorkbookGrid starting(host);
    starting.set_grid_stage_hook([] { throw std::bad_alloc(); });
    starting.load_recent_file();
    EXPECT_FALSE(runtime().excel_file.has_value());
    EXPECT_FALSE(load_recent_file_info().has_value());
    EXPECT_TRUE(logged_error(QStringLiteral("파일 로딩 중 오류 발생: Not enough memory")));
    EXPECT_EQ(sorvik::test::file_bytes(large), bytes);
}

}  // namespace
}  // namespace sorvik::workbook::test

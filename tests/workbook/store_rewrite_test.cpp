// What a rewrite through the store keeps of a workbook made elsewhere, and what a failed open
// leaves behind: files made by python3-openpyxl (or damaged here), changed through the store,
// then read back by openpyxl.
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

TEST_F(WorkbookTest, RewriteKeepsRowHeightsHiddenRowsAndOutlines) {
    const QString path = file("rows.xlsx");
    make_with_openpyxl(QStringLiteral(R"(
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
)"),
                       path);
    const QJsonObject before = openpyxl_json(kRowDimensions, path);
    ASSERT_EQ(before["2"].toObject()["hidden"].toBool(), true);
    ASSERT_EQ(before["3"].toObject()["ht"].toDouble(), 50.0);

    edit_one_cell(path, QStringLiteral("대기열"), 1, 1, QStringLiteral("changed"));

    const QJsonObject after = openpyxl_json(kRowDimensions, path);
    EXPECT_EQ(after["1"].toObject()["a"].toString(), QStringLiteral("changed"));
    for (const QString& r : {"2", "3", "4", "5", "6", "7", "8"}) {
        SCOPED_TRACE(r.toStdString());
        EXPECT_EQ(json_of(after[r]), json_of(before[r]));
    }
}

}  // namespace
}  // namespace sorvik::workbook::test

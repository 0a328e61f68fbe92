// A tool that writes cells (the passage-number edit, find and replace) leaves a sheet where it
// would write the header row of a table, whose texts are the table's column names, and names the
// sheet with what the teacher can do; a sheet whose table's header stays as it is changes as
// before. On a workbook written by python3-openpyxl and read back by openpyxl.
#include "teacher_workbook.h"

#include "workbook/find_replace.h"
#include "workbook/row_operations.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

// "대기열" passages 1 to 4; "주제_Normal" passages 4, 1, 3, 2 (texts) under the table T1 over
// A1:E4, whose header row is passage 4's row; "요지_Normal" passages 2, 1 without a table.
const QString kTable = QStringLiteral(R"(
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 5): q.cell(r, 1, str(r)); q.cell(r, 2, "P%d" % r)
t = wb.create_sheet("주제_Normal")
for r, n in enumerate([4, 1, 3, 2], 1):
    for c, v in enumerate([str(n), "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): t.cell(r, c, v)
t.add_table(Table(displayName="T1", ref="A1:E4"))
g = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 1], 1):
    for c, v in enumerate([str(n), "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): g.cell(r, c, v)
wb.save(sys.argv[1])
)");

// Column A and B of each named sheet as openpyxl reads them, and of each sheet's tables whether
// their column names are still the texts of their header row.
QJsonObject read_back(const QString& path) {
    const auto r = sorvik::test::run_python(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
    tables = {}
    for t in ws.tables.values():
        first = ws[t.ref.split(":")[0]].row
        cols = [c.name for c in t.tableColumns]
        cells = [str(ws.cell(first, k + 1).value) for k in range(len(cols))]
        tables[t.displayName] = cols == cells
    out[ws.title] = {"a": [str(c.value) for c in ws["A"]], "b": [str(c.value) for c in ws["B"]], "tables": tables}
print(json.dumps(out))
)"),
                                            {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}


class TableHeaders : public TeacherWorkbookTest {};

TEST_F(TableHeaders, AToolThatWouldWriteATablesHeaderRowLeavesThatSheetAndSaysWhatToDo) {
    struct Case {
        const char* name;
        std::function<void(GridServices&, const ShowMessage&)> run;
        QString shown;        // the sheet shown when the tool runs
        bool table_left;      // 주제_Normal left as it was, and named
        QStringList table_a, table_b, other_a, other_b;  // 주제_Normal's and 요지_Normal's A and B afterwards
        QString done;         // the box's last line
    };
    const QString left = QStringLiteral("표의 머리글 행을 바꾸게 되어 그대로 둔 시트: 주제_Normal (표)\n") + TABLE_ADVICE;
    const QStringList a = {"4", "1", "3", "2"}, b = {"P4", "P1", "P3", "P2"};
    const std::vector<Case> cases = {
        {"number edit, every type",
         [](GridServices& g, const ShowMessage& s) { NumberEditTool(g, s).on_number_edit_confirm("-A", ADD_AFTER, ALL_TYPES); },
         "대기열", true, a, b, {"2-A", "1-A"}, {"P2", "P1"}, "총 6개의 항목이 수정되었습니다."},
        {"number edit, the table's sheet",
         [](GridServices& g, const ShowMessage& s) { NumberEditTool(g, s).on_number_edit_confirm("-A", ADD_BEFORE, CURRENT_TYPE); },
         "주제_Normal", true, a, b, {"2", "1"}, {"P2", "P1"}, "총 0개의 항목이 수정되었습니다."},
        {"replace in every sheet, a header cell",
         [](GridServices& g, const ShowMessage& s) {
             FindReplaceTool(g, s).on_find_replace_confirm("P4", "P four", "전체", ALL_TYPES, CASE_SENSITIVE);
         },
         "대기열", true, a, b, {"2", "1"}, {"P2", "P1"}, "총 1개의 항목이 교체되었습니다."},
        {"replace in every sheet, no header cell",
         [](GridServices& g, const ShowMessage& s) {
             FindReplaceTool(g, s).on_find_replace_confirm("P2", "P two", "지문", ALL_TYPES, CASE_SENSITIVE);
         },
         "대기열", false, a, {"P4", "P1", "P3", "P two"}, {"2", "1"}, {"P two", "P1"}, "총 3개의 항목이 교체되었습니다."},
        {"replace in the table's sheet, a header cell",
         [](GridServices& g, const ShowMessage& s) {
             FindReplaceTool(g, s).on_find_replace_confirm("4", "four", "지문번호", CURRENT_TYPE, CASE_SENSITIVE);
         },
         "주제_Normal", true, a, b, {"2", "1"}, {"P2", "P1"}, "총 0개의 항목이 교체되었습니다."},
        {"replace in the table's sheet, no header cell",
         [](GridServices& g, const ShowMessage& s) {
             FindReplaceTool(g, s).on_find_replace_confirm("Q3", "Q three", "문제", CURRENT_TYPE, CASE_SENSITIVE);
         },
         "주제_Normal", false, a, b, {"2", "1"}, {"P2", "P1"}, "총 1개의 항목이 교체되었습니다."},
    };
    const QString written = file("table.xlsx");
    write_with_openpyxl(kTable, written);
    keep_reading("fixture", read_back(written));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_copy(written);
        show_sheet(c.shown);
        std::vector<ToolMessage> shown;
        c.run(*grid, [&](const ToolMessage& m) { shown.push_back(m); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.table_left ? left + "\n" + c.done : c.done);
        EXPECT_EQ(shown[0].kind, c.table_left ? ToolMessage::Kind::Warning : ToolMessage::Kind::Info);
        const QJsonObject view = read_back(path);
        const QJsonObject table = view["주제_Normal"].toObject();
        EXPECT_EQ(sorvik::test::json_texts(table["a"]), c.table_a);
        EXPECT_EQ(sorvik::test::json_texts(table["b"]), c.table_b);
        EXPECT_TRUE(table["tables"].toObject()["T1"].toBool()) << "the table's column names are its header's texts";
        EXPECT_EQ(sorvik::test::json_texts(view["요지_Normal"].toObject()["a"]), c.other_a);
        EXPECT_EQ(sorvik::test::json_texts(view["요지_Normal"].toObject()["b"]), c.other_b);
        keep_reading(QString::fromUtf8(c.name), view);
    }
}

}  // namespace

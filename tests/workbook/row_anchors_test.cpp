// Rows that the row tools move or take out carry what is anchored to them: comments, links,
// merged ranges inside the row, formulas on their own row; conditional formats and validations
// keep covering their rows. A sheet where a range across rows would be separated, a table or a
// formula that refers to another row stands is left as it was by a sort, whose box names it
// first; a deletion that would have to change such a sheet changes nothing and says why. Read
// back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

#include "workbook/row_operations.h"
#include "workbook/sheet_sorting.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

// "대기열" (3, 1, 2); "요지_Normal" (2, 9, 1, 3, 7) with a comment on passage 1's question (B3), a
// link on passage 9's answer (D2), a merged range in passage 7's row (H5:I5), a formula on
// passage 3's own row (F4), a conditional format on E1:E5 and a list on D1:D5; and three sheets
// of passages (2, 1) with what cannot move: a merged range across their rows, a formula on row 2
// that refers to row 1, a table.
const QString kAnchors = QStringLiteral(R"(
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
def passages(name, numbers):
    ws = wb.create_sheet(name)
    for r, n in enumerate(numbers, 1):
        for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
    return ws
ws = passages("요지_Normal", [2, 9, 1, 3, 7])
ws["B3"].comment = Comment("note on passage 1", "teacher")
ws["D2"].hyperlink = "https://example.org/9"
ws["H5"] = "merged 7"; ws.merge_cells("H5:I5")
ws["F4"] = "=A4*2"
ws.conditional_formatting.add("E1:E5", CellIsRule(operator="equal", formula=['"E9"'], fill=PatternFill("solid", fgColor="FFCCCCCC")))
dv = DataValidation(type="list", formula1='"A1,A2,A3"'); ws.add_data_validation(dv); dv.add("D1:D5")
across = passages("빈칸추론_Normal", [2, 1]); across["F1"] = "both"; across.merge_cells("F1:F2")
formula = passages("주제_Normal", [2, 1]); formula["F2"] = "=B1"
table = passages("제목_Normal", [2, 1]); table["G1"] = "h"; table["H1"] = "k"; table["G2"] = 1; table["H2"] = 2
table.add_table(Table(displayName="Marks", ref="G1:H2"))
wb.save(sys.argv[1])
)");

class RowAnchors : public TeacherWorkbookTest {};

struct AnchorCase {
    ToolRun run;
    QString shown;  // the sheet shown when the tool runs
    const char* box;   // when no sheet was left
    QStringList left;  // the sheets left as they were (by a deletion: those that held it back)
    // Where 요지_Normal's anchored things stand afterwards.
    QString comment;   // the cell of the note, empty when it went with its row
    QString link;
    QStringList merged;
    QString formula_cell, formula;
    QString cf, dv;
};

void expect_anchors_moved(const QJsonObject& sheet, const AnchorCase& c) {
    const QJsonObject comments = sheet["comments"].toObject();
    if (c.comment.isEmpty()) {
        EXPECT_TRUE(comments.isEmpty()) << QJsonDocument(comments).toJson().toStdString();
    } else {
        EXPECT_EQ(comments.keys(), QStringList({c.comment}));
        EXPECT_TRUE(comments[c.comment].toString().startsWith("note on passage 1"));
        EXPECT_EQ(sheet["cells"].toObject()["A" + c.comment.mid(1)].toObject()["v"].toString(), "1");
    }
    EXPECT_EQ(sheet["links"].toObject().keys(), c.link.isEmpty() ? QStringList() : QStringList({c.link}));
    if (!c.link.isEmpty()) { EXPECT_EQ(sheet["links"].toObject()[c.link].toString(), "https://example.org/9"); }
    EXPECT_EQ(json_texts(sheet["merged"]), c.merged);
    const QString merged_row = c.merged.value(0).mid(1, c.merged.value(0).indexOf(':') - 1);
    EXPECT_EQ(sheet["cells"].toObject()["A" + merged_row].toObject()["v"].toString(), "7");
    EXPECT_EQ(sheet["cells"].toObject()["H" + merged_row].toObject()["v"].toString(), "merged 7");
    EXPECT_EQ(sheet["cells"].toObject()[c.formula_cell].toObject()["v"].toString(), c.formula);
    EXPECT_EQ(json_texts(sheet["cf"]), QStringList({c.cf}));
    EXPECT_EQ(json_texts(sheet["dv"]), QStringList({c.dv}));
}

TEST_F(RowAnchors, AnchoredThingsMoveWithTheirRowsOrTheSheetStays) {
    const QString names = QStringLiteral("행과 함께 옮길 수 없는 내용이 있어 그대로 둔 시트: ");
    const QString held = QStringLiteral("아래 시트에 행과 함께 옮길 수 없는 내용이 있어 지문을 삭제하지 않았습니다. 파일은 바뀌지 않았습니다.\n");
    const std::vector<AnchorCase> cases = {
        // 1, 2, 3, 7, 9: passage 1 from row 3 to 1, 9 from 2 to 5, 7 from 5 to 4, 3 from 4 to 3.
        {{ToolRun::SortAll, 1, {}, "sorted"},
         "대기열",
         "",
         {"빈칸추론_Normal (여러 행에 걸친 범위)", "주제_Normal (다른 행을 가리키는 수식)", "제목_Normal (표)"},
         "B1", "D5", {"H4:I4"}, "F3", "=A3*2", "E1:E5", "D1:D5"},
        // Passage 1 stands in sheets whose rows cannot move: nothing is deleted anywhere, and the
        // warning names them.
        {{ToolRun::DeletePassages, 1, "1", "held back", false},
         "대기열",
         "",
         {"빈칸추론_Normal (여러 행에 걸친 범위)", "제목_Normal (표)"},
         "B3", "D2", {"H5:I5"}, "F4", "=A4*2", "E1:E5", "D1:D5"},
        // Passage 9 stands only in 요지_Normal: its row goes with its link, the rows below move up.
        {{ToolRun::DeletePassages, 1, "9", "deleted"},
         "대기열",
         "성공적으로 삭제되었습니다.",
         {},
         "B2", "", {"H4:I4"}, "F3", "=A3*2", "E1:E4", "D1:D4"},
        // The sheet shown, with a table: left as it was, and the box says so; 요지_Normal untouched.
        {{ToolRun::SortCurrent, 1, {}, "shown sheet"},
         "제목_Normal",
         "",
         {"제목_Normal (표)"},
         "B3", "D2", {"H5:I5"}, "F4", "=A4*2", "E1:E5", "D1:D5"},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.run.name);
        const QJsonObject before = run_on_shown(kAnchors, c.shown, c.run);
        ASSERT_EQ(boxes().size(), 1u);
        const bool held_back = c.run.tool == ToolRun::DeletePassages && !c.left.isEmpty();
        // A table among them: what the teacher can do about it comes after the names.
        const QString box = held_back      ? held + c.left.join(", ") + "\n" + TABLE_ADVICE
                            : c.left.empty() ? QString::fromUtf8(c.box)
                                             : names + c.left.join(", ") + "\n실행이 완료되었습니다.";
        EXPECT_EQ(boxes()[0].text, box);
        EXPECT_EQ(boxes()[0].kind, held_back ? sorvik::ui::DialogKind::Warning : sorvik::ui::DialogKind::Info);
        const QJsonObject after = sheet_part_hashes(path);
        if (held_back) { EXPECT_EQ(after, before); }
        for (const QString& left : c.left) {
            const QString sheet = left.left(left.indexOf(' '));
            EXPECT_EQ(after[sheet], before[sheet]) << sheet.toStdString();
        }
        expect_anchors_moved(openpyxl_cells(path, {"요지_Normal"})["요지_Normal"].toObject(), c);
        keep_copy(c.run.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    ASSERT_EQ(calc.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(std::string("LibreOffice, ") + cases[k].run.name);
        expect_anchors_moved(openpyxl_cells(calc[static_cast<qsizetype>(k)], {"요지_Normal"})["요지_Normal"].toObject(), cases[k]);
    }
}

// "대기열" passages 1 to 4; "요지_Normal" with passages 3, 1, 4, 2 under a filter over its rows
// that keeps a sort; "빈칸추론_Normal" with passages 2, 1 and a filter on row 1 alone; "메모" with a
// filter and nothing else.
const QString kFilters = QStringLiteral(R"(
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 5): q.cell(r, 1, r); q.cell(r, 2, "passage %d" % r)
def passages(name, numbers):
    ws = wb.create_sheet(name)
    for r, n in enumerate(numbers, 1):
        for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
    return ws
ws = passages("요지_Normal", [3, 1, 4, 2]); ws.auto_filter.ref = "A1:E4"; ws.auto_filter.add_sort_condition("A1:A4")
passages("빈칸추론_Normal", [2, 1]).auto_filter.ref = "A1:E1"
wb.create_sheet("메모").auto_filter.ref = "A1:B1"
wb.save(sys.argv[1])
)");

struct FilterCase {
    ToolRun run;
    QString shown;
    const char* box;
    QStringList waiting, type, blank;  // column A of 대기열, 요지_Normal and 빈칸추론_Normal afterwards
    QString filter, name;              // 요지_Normal's filter and the range of its hidden name
    bool sorted_kept;                  // 요지_Normal keeps its stored sort
    QString blank_filter;              // 빈칸추론_Normal's filter ("" for none)
};

void expect_filters(const QJsonObject& view, const FilterCase& c) {
    const QJsonObject type = view["요지_Normal"].toObject(), blank = view["빈칸추론_Normal"].toObject();
    EXPECT_EQ(json_texts(view["대기열"].toObject()["a"]), c.waiting);
    EXPECT_EQ(json_texts(type["a"]), c.type);
    EXPECT_EQ(json_texts(blank["a"]), c.blank);
    EXPECT_EQ(type["filter"].toString(), c.filter);
    EXPECT_EQ(type["openpyxl_filter"].toString(), c.filter);
    EXPECT_EQ(blank["openpyxl_filter"].toString(), c.blank_filter);
    EXPECT_EQ(type["filter_name"].toString(), c.name);
    EXPECT_EQ(type["sorted"].toBool(), c.sorted_kept);
    EXPECT_EQ(blank["filter"].toString(), c.blank_filter);
}

// A filter is a region of the sheet: in a sort it keeps its rows' places (a filter on row 1 alone
// stays on row 1), in a deletion it loses the rows taken out (and goes with the last of them),
// and its hidden name follows it; a stored sort goes once rows under it move. The same on the
// workbook as LibreOffice saves it, which gives each sheet with a filter an empty drawing: a
// drawing that holds nothing holds no row back. Read back by openpyxl and by LibreOffice.
TEST_F(RowAnchors, AFilterKeepsItsPlaceOnTheSheet) {
    SORVIK_NEED_LIBREOFFICE();
    const QStringList sources = written_and_resaved(kFilters, "filters");
    ASSERT_EQ(sources.size(), 2);
    const QJsonObject resaved = package_view(sources[1], {"요지_Normal", "메모"});
    ASSERT_FALSE(resaved["요지_Normal"].toObject()["filter"].toString().isEmpty()) << "LibreOffice kept the filter";
    keep_reading("fixture_as_written", package_view(sources[0], {"대기열", "요지_Normal", "빈칸추론_Normal", "메모"}));
    keep_reading("fixture_resaved", resaved);
    const std::vector<FilterCase> cases = {
        {{ToolRun::SortAll, 1, {}, "sort_all"}, "대기열", "실행이 완료되었습니다.", {"1", "2", "3", "4"}, {"1", "2", "3", "4"},
         {"1", "2"}, "A1:E4", "$A$1:$E$4", false, "A1:E1"},
        {{ToolRun::SortCurrent, 1, {}, "sort_shown"}, "요지_Normal", "실행이 완료되었습니다.", {"1", "2", "3", "4"},
         {"1", "2", "3", "4"}, {"2", "1"}, "A1:E4", "$A$1:$E$4", false, "A1:E1"},
        // Passage 2 is the only row under 빈칸추론_Normal's filter: the filter goes with it.
        {{ToolRun::DeletePassages, 1, "2", "delete_2"}, "대기열", "성공적으로 삭제되었습니다.", {"1", "3", "4"}, {"3", "1", "4"},
         {"1"}, "A1:E3", "$A$1:$E$3", false, ""},
    };
    for (int k = 0; k < 2; ++k) {
        for (const FilterCase& c : cases) {
            const std::string name = std::string(k ? "resaved_" : "written_") + c.run.name;
            SCOPED_TRACE(name);
            open_copy(sources[k]);
            show_sheet(c.shown);
            dialogs.calls.clear();
            run(c.run);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].text, QString::fromUtf8(c.box));
            const QJsonObject view = package_view(path, {"대기열", "요지_Normal", "빈칸추론_Normal"});
            expect_filters(view, c);
            keep_reading(QString::fromStdString(name), view);
            keep_copy(name.c_str());
        }
    }
    const QStringList calc = libreoffice_saves();
    ASSERT_EQ(calc.size(), static_cast<qsizetype>(2 * cases.size()));
    for (qsizetype k = 0; k < calc.size(); ++k) {
        const FilterCase& c = cases[static_cast<std::size_t>(k) % cases.size()];
        SCOPED_TRACE(("LibreOffice, " + QFileInfo(calc[k]).baseName()).toStdString());
        const QJsonObject view = package_view(calc[k], {"대기열", "요지_Normal", "빈칸추론_Normal"});
        FilterCase read = c;
        read.sorted_kept = view["요지_Normal"].toObject()["sorted"].toBool();  // LibreOffice's own choice
        expect_filters(view, read);
        keep_reading("libreoffice_" + QFileInfo(calc[k]).baseName(), view);
    }
}

// The sheet order tool removes a sheet whose drawing holds nothing (the one LibreOffice gives a
// sheet with a filter), and leaves the others.
TEST_F(RowAnchors, AnEmptyDrawingLeavesAnEmptySheetEmpty) {
    SORVIK_NEED_LIBREOFFICE();
    const QStringList sources = written_and_resaved(kFilters, "empty_drawing");
    ASSERT_EQ(sources.size(), 2);
    const QJsonObject memo = package_view(sources[1], {"메모"})["메모"].toObject();
    keep_reading("fixture_resaved_memo", memo);
    ASSERT_EQ(memo["anchors"].toArray().size(), 0);
    ASSERT_EQ(sheet_relationships(sources[1])["메모"].toArray().size(), 1) << "LibreOffice gave 메모 its empty drawing";
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        open_copy(source);
        QPointer<workbook::ui::ExcelSheetSortingApp> w = new workbook::ui::ExcelSheetSortingApp(*grid, nullptr);
        w->open_window();
        QTest::mouseClick(w->run_button, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "실행이 완료되었습니다.\n빈 시트 삭제됨: 메모");
        EXPECT_EQ(sheet_names(path), sorted_by_sheet_order({"대기열", "빈칸추론_Normal", "요지_Normal"}));
        keep_reading(QFileInfo(source).baseName() + "_sheets_after", QJsonObject{{"sheets", QJsonArray::fromStringList(sheet_names(path))}});
    }
}

// "대기열" passages 1 to 4 with a logo at J2 (a picture 16 pixels high, within row 2);
// "요지_Normal" with passages 3, 1, 4, 2, a chart at K1 over several rows and a mark at G2 within
// passage 1's row.
const QString kDrawings = QStringLiteral(R"(
import base64
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
class Png(Image):  # a picture without the imaging library openpyxl would measure it with
    def __init__(self, data, size):
        self.data = data; self.ref = None; self.width = self.height = size; self.format = "png"
    def _data(self): return self.data
png = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC")
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 5): q.cell(r, 1, r); q.cell(r, 2, "passage %d" % r)
q.add_image(Png(png, 16), "J2")
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([3, 1, 4, 2], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=4)); ws.add_chart(chart, "K1")
ws.add_image(Png(png, 12), "G2")
wb.save(sys.argv[1])
)");

// The first row (from 0) of each drawn thing of a sheet, in its drawing's order.
QList<int> first_rows(const QJsonObject& sheet) {
    QList<int> out;
    for (const QJsonValue& a : sheet["anchors"].toArray()) out << a.toArray()[1].toInt();
    return out;
}

// A picture within one row goes with its row when the rows are sorted, and up with it when rows
// above are deleted; a chart over several rows stays, and so does a picture whose row is deleted.
// Read back from the package, by openpyxl (the chart) and by LibreOffice.
TEST_F(RowAnchors, APictureWithinOneRowGoesWithItEveryOtherDrawingStays) {
    struct Case {
        ToolRun run;
        const char* box;
        QStringList waiting, type;  // column A afterwards
        QList<int> logo, drawn;     // first rows of 대기열's logo and of 요지_Normal's chart and mark
    };
    const std::vector<Case> cases = {
        {{ToolRun::DeletePassages, 1, "2", "delete_2"}, "성공적으로 삭제되었습니다.", {"1", "3", "4"}, {"3", "1", "4"}, {1}, {0, 1}},
        {{ToolRun::DeletePassages, 1, "1", "delete_1"}, "성공적으로 삭제되었습니다.", {"2", "3", "4"}, {"3", "4", "2"}, {0}, {0, 1}},
        {{ToolRun::SortAll, 2, {}, "sort_descending"}, "실행이 완료되었습니다.", {"4", "3", "2", "1"}, {"4", "3", "2", "1"}, {2}, {0, 3}},
    };
    const QString written = file("drawings.xlsx");
    write_with_openpyxl(kDrawings, written);
    const QJsonObject as_written = package_view(written, {"대기열", "요지_Normal"});
    keep_reading("fixture", as_written);
    ASSERT_EQ(first_rows(as_written["대기열"].toObject()), QList<int>({1}));
    ASSERT_EQ(first_rows(as_written["요지_Normal"].toObject()), QList<int>({0, 1}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.name);
        open_copy(written);
        run(c.run);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QString::fromUtf8(c.box));
        const QJsonObject view = package_view(path, {"대기열", "요지_Normal"});
        EXPECT_EQ(json_texts(view["대기열"].toObject()["a"]), c.waiting);
        EXPECT_EQ(json_texts(view["요지_Normal"].toObject()["a"]), c.type);
        EXPECT_EQ(first_rows(view["대기열"].toObject()), c.logo);
        EXPECT_EQ(first_rows(view["요지_Normal"].toObject()), c.drawn);
        EXPECT_EQ(view["요지_Normal"].toObject()["charts"].toArray(), QJsonArray({0}));
        keep_reading(c.run.name, view);
        keep_copy(c.run.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    ASSERT_EQ(calc.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(std::string("LibreOffice, ") + cases[k].run.name);
        const QJsonObject view = package_view(calc[static_cast<qsizetype>(k)], {"대기열", "요지_Normal"});
        EXPECT_EQ(first_rows(view["대기열"].toObject()), cases[k].logo);
        EXPECT_EQ(first_rows(view["요지_Normal"].toObject()), cases[k].drawn);
        keep_reading(QStringLiteral("libreoffice_") + cases[k].run.name, view);
    }
}

// "요지_Normal" with passages 2, 9, 1, 3, 7 and G1:G5 filled down with A1*10, stored as one shared
// formula as spreadsheet programs store a column filled down.
const QString kSharedFormula = QStringLiteral(R"(
import re, zipfile
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 9, 1, 3, 7], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
    ws.cell(r, 7, "=A%d*10" % r)
wb.save(sys.argv[1])
src = zipfile.ZipFile(sys.argv[1]); data = {i.filename: src.read(i.filename) for i in src.infolist()}; src.close()
part = "xl/worksheets/sheet2.xml"
x = data[part].decode()
x, n = re.subn(r'<c r="G1"([^>]*)><f>A1\*10</f><v></v></c>', r'<c r="G1"\1><f t="shared" ref="G1:G5" si="0">A1*10</f><v>20</v></c>', x)
assert n == 1, x
for r in range(2, 6):
    x, n = re.subn(r'<c r="G%d"([^>]*)><f>A%d\*10</f><v></v></c>' % (r, r), r'<c r="G%d"\1><f t="shared" si="0"/></c>' % r, x)
    assert n == 1, x
data[part] = x.encode()
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, b in data.items(): z.writestr(name, b)
)");

// The rows of a shared formula move: each of its cells is written out as a formula of its own,
// which follows its row. openpyxl reads the formulas, LibreOffice computes them.
TEST_F(RowAnchors, ASharedFormulaIsWrittenOutCellByCellAndFollowsItsRows) {
    open_written(kSharedFormula);
    const QJsonObject as_written = package_view(path, {"요지_Normal"});
    keep_reading("fixture", as_written);
    ASSERT_EQ(as_written["요지_Normal"].toObject()["shared"].toInt(), 5);
    run({ToolRun::SortAll, 1, {}, "sorted"});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "실행이 완료되었습니다.");
    const QJsonObject view = package_view(path, {"요지_Normal"});
    keep_reading("sorted", view);
    const QJsonObject sheet = view["요지_Normal"].toObject();
    EXPECT_EQ(json_texts(sheet["a"]), QStringList({"1", "2", "3", "7", "9"}));
    EXPECT_EQ(sheet["shared"].toInt(), 0);
    QJsonObject formulas;
    for (int r = 1; r <= 5; ++r) formulas[QStringLiteral("G%1").arg(r)] = QStringLiteral("=A%1*10").arg(r);
    EXPECT_EQ(sheet["formulas"].toObject(), formulas);
    keep_copy("sorted");
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    ASSERT_EQ(calc.size(), 1);
    const auto computed = sorvik::test::run_python(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["요지_Normal"]
print(json.dumps([[ws.cell(r, 1).value, ws.cell(r, 7).value] for r in range(1, 6)]))
)"),
                                                   {calc[0]});
    ASSERT_EQ(computed.exit_code, 0) << computed.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(computed.out).array();
    keep_reading("libreoffice_sorted", QJsonObject{{"A and G", rows}});
    ASSERT_EQ(rows.size(), 5);
    for (const QJsonValue& r : rows) EXPECT_EQ(r.toArray()[1].toDouble(), r.toArray()[0].toDouble() * 10) << r.toArray()[0].toDouble();
}

}  // namespace

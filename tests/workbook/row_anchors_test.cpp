// Rows that the row tools move or take out carry what is anchored to them: comments, links,
// merged ranges inside the row, formulas on their own row; conditional formats and validations
// keep covering their rows. A sheet where a range across rows would be separated, a table or a
// formula that refers to another row stands is left as it was, and the completion box names it.
// Read back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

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
    const char* box;
    QStringList left;  // the sheets left as they were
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
    EXPECT_EQ(sheet["links"].toObject().keys(), QStringList({c.link}));
    EXPECT_EQ(sheet["links"].toObject()[c.link].toString(), "https://example.org/9");
    EXPECT_EQ(json_texts(sheet["merged"]), c.merged);
    const QString merged_row = c.merged.value(0).mid(1, c.merged.value(0).indexOf(':') - 1);
    EXPECT_EQ(sheet["cells"].toObject()["A" + merged_row].toObject()["v"].toString(), "7");
    EXPECT_EQ(sheet["cells"].toObject()["H" + merged_row].toObject()["v"].toString(), "merged 7");
    EXPECT_EQ(sheet["cells"].toObject()[c.formula_cell].toObject()["v"].toString(), c.formula);
    EXPECT_EQ(json_texts(sheet["cf"]), QStringList({c.cf}));
    EXPECT_EQ(json_texts(sheet["dv"]), QStringList({c.dv}));
}

TEST_F(RowAnchors, AnchoredThingsMoveWithTheirRowsOrTheSheetStays) {
    const QString names = QStringLiteral("\n행과 함께 옮길 수 없는 내용이 있어 그대로 둔 시트: ");
    const std::vector<AnchorCase> cases = {
        // 1, 2, 3, 7, 9: passage 1 from row 3 to 1, 9 from 2 to 5, 7 from 5 to 4, 3 from 4 to 3.
        {{ToolRun::SortAll, 1, {}, "sorted"},
         "대기열",
         "실행이 완료되었습니다.",
         {"빈칸추론_Normal (여러 행에 걸친 범위)", "주제_Normal (다른 행을 가리키는 수식)", "제목_Normal (표)"},
         "B1", "D5", {"H4:I4"}, "F3", "=A3*2", "E1:E5", "D1:D5"},
        // Passage 1 taken out: its note goes with its row, the rows below move up. The formula of
        // 주제_Normal goes with its row too; the merged range of 빈칸추론_Normal would be cut.
        {{ToolRun::DeletePassages, 1, "1", "deleted"},
         "대기열",
         "성공적으로 삭제되었습니다.",
         {"빈칸추론_Normal (여러 행에 걸친 범위)", "제목_Normal (표)"},
         "", "D2", {"H4:I4"}, "F3", "=A3*2", "E1:E4", "D1:D4"},
        // The sheet shown, with a table: left as it was, and the box says so; 요지_Normal untouched.
        {{ToolRun::SortCurrent, 1, {}, "shown sheet"},
         "제목_Normal",
         "실행이 완료되었습니다.",
         {"제목_Normal (표)"},
         "B3", "D2", {"H5:I5"}, "F4", "=A4*2", "E1:E5", "D1:D5"},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.run.name);
        const QJsonObject before = run_on_shown(kAnchors, c.shown, c.run);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QString::fromUtf8(c.box) + names + c.left.join(", "));
        const QJsonObject after = sheet_part_hashes(path);
        for (const QString& left : c.left) {
            const QString sheet = left.left(left.indexOf(' '));
            EXPECT_EQ(after[sheet], before[sheet]) << sheet.toStdString();
        }
        expect_anchors_moved(openpyxl_cells(path, {"요지_Normal"})["요지_Normal"].toObject(), c);
        keep_copy(c.run.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    for (std::size_t k = 0; k < cases.size() && k < static_cast<std::size_t>(calc.size()); ++k) {
        SCOPED_TRACE(std::string("LibreOffice, ") + cases[k].run.name);
        expect_anchors_moved(openpyxl_cells(calc[static_cast<qsizetype>(k)], {"요지_Normal"})["요지_Normal"].toObject(), cases[k]);
    }
}

}  // namespace

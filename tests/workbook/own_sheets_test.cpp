// The row tools rewrite only the program's sheets: the teacher's own sheets beside them ("메모"
// with a table and formulas, a hidden one) stay byte for byte through "전체 유형 실행" and the
// passage deletion, while "현재 유형만 실행" sorts the sheet shown whatever it is; the passage-number
// edit on every sheet and the sheet order tool's widths leave them as they are too; what makes a
// sheet the program's is one rule for the tools, the sheet order and the export.
#include "teacher_workbook.h"

#include "export/extract_selection.h"
#include "shared/constants.h"
#include "workbook/sheet_sorting.h"
#include "workbook/ui/find_replace_windows.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

TEST(SheetRoles, TheProgramsSheetsByName) {
    using Kind = SheetRole::Kind;
    struct Case {
        const char* name;
        Kind kind;
        const char* type;
        const char* level;
    };
    const Case cases[] = {
        {"대기열", Kind::Waiting, "", ""},
        {"요지_Normal", Kind::Type, "요지", "Normal"},
        {"빈칸추론_Hard", Kind::Type, "빈칸추론", "Hard"},
        {"요지", Kind::Type, "요지", ""},
        {"동형문제", Kind::SameForm, "", ""},
        {"동형문제 2회", Kind::SameForm, "", ""},
        {"실전모의고사 1회", Kind::MockTest, "", ""},
        {"기출문제세트3", Kind::PastExam, "", ""},
        // A level only at the end of the name, the type before its last "_".
        {"빈칸추론_Normal_Hard", Kind::Own, "", ""},
        {"요지_Normal 복사", Kind::Own, "", ""},
        {"음성파일", Kind::Own, "", ""},
        {"메모", Kind::Own, "", ""},
        {"대기열 ", Kind::Own, "", ""},
        {"x_Normal", Kind::Own, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetRole role = sheet_role(QString::fromUtf8(c.name));
        EXPECT_EQ(role.kind, c.kind);
        EXPECT_EQ(role.type, QString::fromUtf8(c.type));
        EXPECT_EQ(role.level, QString::fromUtf8(c.level));
        EXPECT_EQ(role.programs(), c.kind != Kind::Own);
    }
}

// The sheet order and the export agree on what the program's sheets are: each listed type sheet
// takes its type's place, the rest come after every listed one.
TEST(SheetRoles, SheetOrderAndExportListTheSameSheets) {
    const QStringList names = {"요지_Normal", "빈칸추론_Normal_Hard", "메모", "빈칸추론_Hard", "요지"};
    const booklet::DynamicRows rows = booklet::get_dynamic_rows_and_levels(names);
    EXPECT_EQ(rows.type_rows, QStringList({"빈칸추론", "요지"}));
    EXPECT_EQ(rows.levels.at("빈칸추론"), QStringList({"Hard"}));
    const int unlisted = static_cast<int>(시트_DEFAULT_ORDER.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const bool listed = rows.type_rows.contains(sheet_role(name).type) && sheet_role(name).programs();
        EXPECT_EQ(sheet_sort_key(name).position != unlisted, listed);
    }
}

// "대기열" (3, 1, 2) and "요지_Normal" (2, 9, 1, 3, 7) of the program's; "메모" with a table and
// formulas on its rows, a hidden sheet and "연습" of the teacher's.
const QString kOwnSheets = QStringLiteral(R"(
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 9, 1, 3, 7], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
memo = wb.create_sheet("메모")
memo.append(["이름", "점수", "두 배"])
for r, (n, v) in enumerate([("다", 3), ("가", 1), ("나", 2)], 2): memo.append([n, v, "=B%d*2" % r])
memo.add_table(Table(displayName="Scores", ref="A1:C4"))
hidden = wb.create_sheet("숨김"); hidden.append([5, "x"]); hidden.append([4, "y"]); hidden.sheet_state = "hidden"
practice = wb.create_sheet("연습"); practice.append(["b", "2"]); practice.append(["a", "1"])
wb.save(sys.argv[1])
)");

class OwnSheets : public TeacherWorkbookTest {};

// "전체 유형 실행" and the deletion leave the teacher's sheets byte for byte; "현재 유형만 실행"
// sorts the sheet shown, which the teacher chose, whatever it is.
TEST_F(OwnSheets, RowToolsRewriteOnlyTheProgramsSheetsOrTheOneShown) {
    struct Case {
        ToolRun run;
        QString shown;
        QStringList waiting;   // column A of "대기열" afterwards
        QStringList type;      // of "요지_Normal"
        QStringList practice;  // of "연습"
    };
    const QStringList type_as_made = {"2", "9", "1", "3", "7"};
    const QStringList practice_as_made = {"b", "a"};
    const Case cases[] = {
        {{ToolRun::SortAll, 1, {}, "전체 유형 실행, ascending"}, "대기열", {"1", "2", "3"}, {"1", "2", "3", "7", "9"},
         practice_as_made},
        {{ToolRun::SortAll, 2, {}, "전체 유형 실행, descending"}, "대기열", {"3", "2", "1"}, {"9", "7", "3", "2", "1"},
         practice_as_made},
        {{ToolRun::SortAll, 3, {}, "전체 유형 실행, as 대기열"}, "대기열", {"3", "1", "2"}, {"3", "1", "2", "7", "9"},
         practice_as_made},
        {{ToolRun::DeletePassages, 1, "999", "passage 999 deleted"}, "대기열", {"3", "1", "2"}, type_as_made,
         practice_as_made},
        {{ToolRun::SortCurrent, 1, {}, "현재 유형만 실행 on 연습"}, "연습", {"3", "1", "2"}, type_as_made, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.name);
        const QJsonObject before = run_on_shown(kOwnSheets, c.shown, c.run);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].kind, sorvik::ui::DialogKind::Error) << boxes()[0].text.toStdString();
        const QJsonObject after = sheet_part_hashes(path);
        for (const char* own : {"메모", "숨김"}) EXPECT_EQ(after[own], before[own]) << own;
        const bool sorts_practice = c.run.tool == ToolRun::SortCurrent;
        EXPECT_EQ(after["연습"] != before["연습"], sorts_practice);
        EXPECT_EQ(after["요지_Normal"] != before["요지_Normal"], !sorts_practice);
        const QJsonObject view = openpyxl_view(path);
        EXPECT_EQ(json_texts(view["대기열"].toObject()["a"]), c.waiting);
        EXPECT_EQ(json_texts(view["요지_Normal"].toObject()["a"]), c.type);
        EXPECT_EQ(json_texts(view["연습"].toObject()["a"]), c.practice);
        // The standard widths where the tool rewrote a sheet, none where it did not.
        for (const char* sheet : {"요지_Normal", "연습"}) {
            const bool rewritten = after[sheet] != before[sheet];
            const QJsonValue width = view[sheet].toObject()["widths"].toArray()[1];
            EXPECT_EQ(width.isNull(), !rewritten) << sheet;
            EXPECT_EQ(width.toDouble(80.0), 80.0) << sheet;
        }
    }
}

// "대기열" (3, 1, 2) and "요지_Normal" (2, 9, 1, 3, 7) of the program's; the teacher's "계산" with
// 12, a date and TRUE in column A and formulas that use them, and "메모" whose column A is 33 wide.
const QString kTeacherSheets = QStringLiteral(R"py(
import datetime
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 9, 1, 3, 7], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
calc = wb.create_sheet("계산")
calc["A1"] = 12; calc["A2"] = datetime.date(2024, 3, 5); calc["A3"] = True
calc["B1"] = "=A1*2"; calc["B2"] = "=YEAR(A2)"; calc["B3"] = "=IF(A3,1,0)"
memo = wb.create_sheet("메모"); memo["A1"] = "note"; memo["B1"] = "kept wide"; memo.column_dimensions["A"].width = 33
wb.save(sys.argv[1])
)py");

// What LibreOffice computes on the teacher's "계산" and what openpyxl reads of the widths of "메모"
// and "요지_Normal", in the file at `p`.
QJsonObject teacher_sheets_view(const QString& p) {
    const auto r = sorvik::test::run_python(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); values = openpyxl.load_workbook(sys.argv[1], data_only=True)
def text(v): return None if v is None else (v.isoformat() if hasattr(v, "isoformat") else str(v))
print(json.dumps({
    "calc": [[text(wb["계산"].cell(r, c).value) for c in (1, 2)] for r in (1, 2, 3)],
    "calc_values": [text(values["계산"].cell(r, 2).value) for r in (1, 2, 3)],
    "memo_width": wb["메모"].column_dimensions["A"].width,
    "type_widths": [wb["요지_Normal"].column_dimensions[l].width for l in "ABCDE"],
    "a": [str(wb[n]["A1"].value) for n in ("대기열", "요지_Normal")],
}))
)"),
                                            {p});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// The passage-number edit on every sheet and the sheet order tool change the program's sheets
// only: the teacher's numbers, dates and truth values stay what they are (and the formulas that
// use them compute in LibreOffice), the teacher's widths stay.
TEST_F(OwnSheets, NumberEditAndSheetOrderLeaveTheTeachersSheets) {
    struct Case {
        const char* name;
        bool number_edit;  // else the sheet order tool
        const char* box;
        QStringList a;     // A1 of 대기열 and 요지_Normal afterwards
    };
    const Case cases[] = {
        {"number_edit", true, "총 8개의 항목이 수정되었습니다.", {"3-A", "2-A"}},
        {"sheet_order", false, "실행이 완료되었습니다.", {"3", "2"}},
    };
    const QJsonArray calc_as_made = QJsonArray{QJsonArray{"12", "=A1*2"}, QJsonArray{"2024-03-05T00:00:00", "=YEAR(A2)"},
                                               QJsonArray{"True", "=IF(A3,1,0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_written(kTeacherSheets);
        const QJsonObject before = sheet_part_hashes(path);
        if (c.number_edit) {
            QPointer<workbook::ui::NumberEditWindow> w = new workbook::ui::NumberEditWindow(*grid, nullptr);
            w->open_window();
            w->text_box->setFocus();
            type_text(w->text_box, "-A");
            QRadioButton* after = w->position.button("모든 지문번호 뒤");
            ASSERT_TRUE(after);
            QTest::mouseClick(after, Qt::LeftButton, {}, QPoint(6, after->height() / 2));
            QTest::mouseClick(w->run_button, Qt::LeftButton);
            w->close();
        } else {
            QPointer<workbook::ui::ExcelSheetSortingApp> w = new workbook::ui::ExcelSheetSortingApp(*grid, nullptr);
            w->open_window();
            QTest::mouseClick(w->run_button, Qt::LeftButton);
        }
        settle();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QString::fromUtf8(c.box));
        const QJsonObject after = sheet_part_hashes(path);
        for (const char* own : {"계산", "메모"}) EXPECT_EQ(after[own], before[own]) << own;
        const QJsonObject view = teacher_sheets_view(path);
        keep_reading(c.name, view);
        EXPECT_EQ(view["calc"].toArray(), calc_as_made);
        EXPECT_EQ(view["memo_width"].toDouble(), 33);
        EXPECT_EQ(json_texts(view["a"]), c.a);
        if (!c.number_edit) { EXPECT_EQ(view["type_widths"].toArray(), QJsonArray({10, 80, 80, 20, 60})); }
        keep_copy(c.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    ASSERT_EQ(calc.size(), 2);
    for (const QString& saved : calc) {
        SCOPED_TRACE(saved.toStdString());
        const QJsonObject view = teacher_sheets_view(saved);
        keep_reading("libreoffice_" + QFileInfo(saved).baseName(), view);
        EXPECT_EQ(json_texts(view["calc_values"]), QStringList({"24", "2024", "1"}));
        EXPECT_NEAR(view["memo_width"].toDouble(), 33, 0.8);
    }
}

}  // namespace

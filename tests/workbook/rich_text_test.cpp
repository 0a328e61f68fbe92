// A sheet rewritten for what changed in it keeps the runs of the cells that did not change: rich
// text, in the shared strings or in its cell, stays rich through a one-cell edit in the grid and a
// find and replace that matched elsewhere. Read back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

#include "workbook/ui/find_replace_windows.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

class RichText : public TeacherWorkbookTest {};

// "대기열" (3, 1, 2) and "요지_Normal" (2, 9, 1, 3, 7) as openpyxl writes them, every text held in
// its cell, and E4 patched to hold "rich " + red "red" as runs there.
const QString kInlineRich = QStringLiteral(R"(
import re, zipfile
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r, n in enumerate([3, 1, 2], 1): q.cell(r, 1, n); q.cell(r, 2, "P%d" % n)
ws = wb.create_sheet("요지_Normal")
for r, n in enumerate([2, 9, 1, 3, 7], 1):
    for c, v in enumerate([n, "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): ws.cell(r, c, v)
wb.save(sys.argv[1])
src = zipfile.ZipFile(sys.argv[1]); data = {i.filename: src.read(i.filename) for i in src.infolist()}; src.close()
part = "xl/worksheets/sheet2.xml"
x, n = re.subn(r'<c r="E4"([^>]*) t="inlineStr"><is><t>E3</t></is></c>',
               r'<c r="E4"\1 t="inlineStr"><is><r><t xml:space="preserve">rich </t></r><r><rPr><color rgb="FFFF0000"/></rPr><t>red</t></r></is></c>',
               data[part].decode())
assert n == 1
data[part] = x.encode()
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, b in data.items(): z.writestr(name, b)
)");

// A sheet rewritten for what changed in it keeps the runs of the cells that did not change, in
// the shared strings or in the cell itself: a one-cell edit in the grid, a find and replace over
// every sheet that matched elsewhere.
TEST_F(RichText, UnchangedCellsKeepTheirRuns) {
    struct Case {
        const char* name;
        bool find_replace;
        const QString* fixture;
    };
    const Case cases[] = {{"grid_edit", false, &kFormats}, {"find_replace", true, &kFormats},
                          {"inline_grid_edit", false, &kInlineRich}, {"inline_find_replace", true, &kInlineRich}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_written(*c.fixture);
        if (c.fixture == &kInlineRich) expect_red_run(openpyxl_cells(path, {"요지_Normal"})["요지_Normal"].toObject(), "E4");
        show_sheet("요지_Normal");
        if (c.find_replace) {
            QPointer<workbook::ui::FindReplaceWindow> w = new workbook::ui::FindReplaceWindow(*grid, nullptr);
            w->open_window();
            type_text(w->find_box, "Q9");
            type_text(w->replace_box, "changed");
            QRadioButton* every = w->type_.button("전체유형");
            ASSERT_TRUE(every);
            QTest::mouseClick(every, Qt::LeftButton, {}, QPoint(6, every->height() / 2));
            QTest::mouseClick(w->run_button, Qt::LeftButton);
            w->close();
            settle();
        } else {
            const GridRow r = grid->treeview().rows()[1];
            QStringList values = r.values;
            values[2] = "changed";
            grid->treeview().set_values(r.id, values);
            ASSERT_TRUE(grid->save_treeview_to_excel(path, "요지_Normal"));
        }
        const QJsonObject sheet = openpyxl_cells(path, {"요지_Normal"})["요지_Normal"].toObject();
        keep_reading(c.name, sheet);
        EXPECT_EQ(cell_of(sheet, "C2")["v"].toString(), "changed");
        expect_red_run(sheet, "E4");
        keep_copy(c.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc_saves = libreoffice_saves();
    ASSERT_EQ(calc_saves.size(), 4);
    for (const QString& calc : calc_saves) {
        SCOPED_TRACE(calc.toStdString());
        const QJsonObject sheet = openpyxl_cells(calc, {"요지_Normal"})["요지_Normal"].toObject();
        keep_reading("libreoffice_" + QFileInfo(calc).baseName(), sheet);
        EXPECT_EQ(cell_of(sheet, "C2")["v"].toString(), "changed");
        expect_red_run(sheet, "E4");
    }
}

}  // namespace

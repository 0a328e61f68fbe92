// A sheet rewritten for what changed in it keeps the runs of the cells that did not change: rich
// text stays rich through a one-cell edit in the grid and a find and replace that matched
// elsewhere. Read back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

#include "workbook/ui/find_replace_windows.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

class RichText : public TeacherWorkbookTest {};

// A sheet rewritten for what changed in it keeps the runs of the cells that did not change: a
// one-cell edit in the grid, a find and replace over every sheet that matched elsewhere.
TEST_F(RichText, UnchangedCellsKeepTheirRuns) {
    struct Case {
        const char* name;
        bool find_replace;
    };
    for (const Case c : {Case{"grid_edit", false}, Case{"find_replace", true}}) {
        SCOPED_TRACE(c.name);
        open_written(kFormats);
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
        EXPECT_EQ(cell_of(sheet, "C2")["v"].toString(), "changed");
        expect_red_run(sheet, "E4");
        keep_copy(c.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc_saves = libreoffice_saves();
    for (const QString& calc : calc_saves) {
        SCOPED_TRACE(calc.toStdString());
        const QJsonObject sheet = openpyxl_cells(calc, {"요지_Normal"})["요지_Normal"].toObject();
        EXPECT_EQ(cell_of(sheet, "C2")["v"].toString(), "changed");
        expect_red_run(sheet, "E4");
    }
}

}  // namespace

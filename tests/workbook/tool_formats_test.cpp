// The row tools move and keep rows with what the teacher put in their cells: fonts, fills, number
// formats, dates, row heights, formulas without a stored result and rich text, with only the
// standard widths and wrapping added. Read back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

#include <map>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

using Rows = std::map<int, int>;  // passage number -> its row

// What the tool moved or kept of the formatted rows, with passage n at row rows[n]; `wrap_g`
// whether the tool wraps the cells beyond column E too.
void expect_rows_kept(const QJsonObject& sheet, const Rows& rows, bool wrap_g) {
    const QString r9 = QString::number(rows.at(9)), r1 = QString::number(rows.at(1)), r3 = QString::number(rows.at(3));
    for (const auto& [n, row] : rows) {
        EXPECT_EQ(cell_of(sheet, "A" + QString::number(row))["v"].toString(), QString::number(n));
        EXPECT_EQ(cell_of(sheet, "B" + QString::number(row))["v"].toString(), "P" + QString::number(n));
        EXPECT_TRUE(cell_of(sheet, "B" + QString::number(row))["wrap"].toBool()) << row;
    }
    const QJsonObject c = cell_of(sheet, "C" + r9);
    EXPECT_EQ(c["v"].toString(), "Q9");
    EXPECT_TRUE(c["bold"].toBool());
    EXPECT_EQ(c["color"].toString(), "FFFF0000");
    EXPECT_EQ(c["fill"].toString(), "FFFFFF00");
    EXPECT_TRUE(c["wrap"].toBool());  // wrapping added to the cell's own format
    const QJsonObject percent = cell_of(sheet, "G" + r9);
    EXPECT_EQ(percent["v"].toString(), "0.5");
    EXPECT_EQ(percent["fmt"].toString(), "0.00%");
    EXPECT_EQ(percent["wrap"].toBool(), wrap_g);
    const QJsonObject date = cell_of(sheet, "G" + r1);
    EXPECT_TRUE(date["date"].toBool());
    EXPECT_TRUE(date["v"].toString().startsWith("2024-03-05")) << date["v"].toString().toStdString();
    EXPECT_NEAR(sheet["heights"].toObject()[r1].toDouble(), 42, 0.5)
        << QJsonDocument(sheet["heights"].toObject()).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(cell_of(sheet, "G" + r3)["v"].toString(), "=1+2");
    expect_red_run(sheet, "E" + r3);
    const QJsonObject widths = sheet["widths"].toObject();
    EXPECT_NEAR(widths["G"].toDouble(), 15, 0.8);
    EXPECT_NEAR(widths["B"].toDouble(), 80, 0.8);
    EXPECT_NEAR(widths["D"].toDouble(), 20, 0.8);
}

class ToolFormats : public TeacherWorkbookTest {};

TEST_F(ToolFormats, MovedAndKeptRowsCarryTheirFormats) {
    struct Case {
        ToolRun run;
        Rows rows;
        bool wrap_g;
    };
    const std::vector<Case> cases = {
        {{ToolRun::SortAll, 1, {}, "ascending"}, {{1, 1}, {2, 2}, {3, 3}, {7, 4}, {9, 5}}, true},
        {{ToolRun::SortAll, 3, {}, "as_queue"}, {{3, 1}, {1, 2}, {2, 3}, {7, 4}, {9, 5}}, true},
        {{ToolRun::DeletePassages, 1, "999", "deletion"}, {{2, 1}, {9, 2}, {1, 3}, {3, 4}, {7, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.name);
        open_written(kFormats);
        run(c.run);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].kind, sorvik::ui::DialogKind::Error) << boxes()[0].text.toStdString();
        expect_rows_kept(openpyxl_cells(path, {"요지_Normal"})["요지_Normal"].toObject(), c.rows, c.wrap_g);
        keep_copy(c.run.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc = libreoffice_saves();
    for (std::size_t k = 0; k < cases.size() && k < static_cast<std::size_t>(calc.size()); ++k) {
        SCOPED_TRACE(std::string("LibreOffice, ") + cases[k].run.name);
        expect_rows_kept(openpyxl_cells(calc[static_cast<qsizetype>(k)], {"요지_Normal"})["요지_Normal"].toObject(),
                         cases[k].rows, cases[k].wrap_g);
    }
}

}  // namespace

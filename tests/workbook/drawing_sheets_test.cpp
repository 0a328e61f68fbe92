// A sheet that holds only a chart or a picture is not empty: the passage deletion and the sheet
// order tool remove only the sheets that hold nothing, and the drawings stay with their sheets.
// Read back by openpyxl and by LibreOffice.
#include "teacher_workbook.h"

#include "support/drawing_sheets.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {

class DrawingSheets : public TeacherWorkbookTest {};

TEST_F(DrawingSheets, OnlyTheSheetsThatHoldNothingAreRemoved) {
    struct Case {
        const char* name;
        bool sheet_order;  // the sheet order tool, else the deletion of a passage that is nowhere
        const char* box;
    };
    const Case cases[] = {
        {"deletion", false, "성공적으로 삭제되었습니다."},
        {"sheet_order", true, "실행이 완료되었습니다.\n빈 시트 삭제됨: 빈 시트"},
    };
    const QStringList kept = {"대기열", "요지_Normal", "자료", "차트", "그림", "차트시트"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_written(sorvik::test::kDrawingSheetsScript);
        if (c.sheet_order) {
            QPointer<workbook::ui::ExcelSheetSortingApp> w = new workbook::ui::ExcelSheetSortingApp(*grid, nullptr);
            w->open_window();
            QTest::mouseClick(w->run_button, Qt::LeftButton);
            settle();
        } else {
            run({ToolRun::DeletePassages, 1, "999", c.name});
        }
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QString::fromUtf8(c.box));
        QStringList names = sheet_names(path);
        if (c.sheet_order) {
            EXPECT_EQ(names, QStringList({"대기열", "요지_Normal", "그림", "자료", "차트", "차트시트"}));
        }
        names.sort();
        QStringList want = kept;
        want.sort();
        EXPECT_EQ(names, want);
        EXPECT_EQ(grid->sheet_selector().values().size(), kept.size());
        const QJsonObject rels = sheet_relationships(path);
        for (const char* drawn : {"차트", "그림", "차트시트"}) EXPECT_EQ(json_texts(rels[drawn]), QStringList({"drawing"})) << drawn;
        keep_copy(c.name);
    }
    SORVIK_NEED_LIBREOFFICE();
    const QStringList calc_saves = libreoffice_saves();
    for (const QString& calc : calc_saves) {
        SCOPED_TRACE(calc.toStdString());
        QStringList names = sheet_names(calc);
        names.sort();
        QStringList want = kept;
        want.sort();
        EXPECT_EQ(names, want);
        const QJsonObject rels = sheet_relationships(calc);
        for (const char* drawn : {"차트", "그림", "차트시트"}) EXPECT_TRUE(json_texts(rels[drawn]).contains("drawing")) << drawn;
    }
}

}  // namespace

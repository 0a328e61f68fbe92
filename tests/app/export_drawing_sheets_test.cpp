// Every opening of "Export Questions" removes the sheets without values, but a sheet that holds
// only a chart or a picture is not one of them.
#include "main_frame_support.h"

#include "export/ui/extract_window.h"
#include "support/drawing_sheets.h"
#include "support/python_peer.h"

#include <QPushButton>

namespace sorvik::test {
namespace {

class ExportDrawingSheets : public MainFrameFixture {};

TEST_F(ExportDrawingSheets, OpeningKeepsTheSheetsThatHoldADrawing) {
    const QString path = home.path() + "/과제.xlsx";
    QDir().mkpath(home.path());
    const auto made = run_python(QStringLiteral("import sys, openpyxl\n") + kDrawingSheetsScript, {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    build();
    ASSERT_TRUE(frame->load_file(path));
    runtime().is_logged_in = true;
    frame->trigger("open_extract_checkbox");
    auto* window = dynamic_cast<booklet::ui::ExtractWindow*>(frame->extract_popup.data());
    ASSERT_NE(window, nullptr);
    const QStringList kept = {"대기열", "요지_Normal", "자료", "차트", "그림", "차트시트"};
    auto names = workbook::workbook_store().sheet_names(path);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names.value(), kept);
    EXPECT_EQ(frame->sheet_selector().values(), kept);
    QTest::mouseClick(window->cancel_button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace sorvik::test

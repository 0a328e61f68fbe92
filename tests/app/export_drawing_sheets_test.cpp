// Every opening of "Export Questions" removes the sheets without values, but a sheet that holds
// only a chart or a picture is not one of them; a drawing that holds nothing (LibreOffice gives
// one to every sheet with a filter) does not make a sheet hold something.
#include "main_frame_support.h"

#include "export/ui/extract_window.h"
#include "support/drawing_sheets.h"
#include "support/libreoffice.h"
#include "support/python_peer.h"

#include <QPushButton>

namespace sorvik::test {
namespace {

class ExportDrawingSheets : public MainFrameFixture {};

// The sheet list is compared twice, once as read from the workbook file and once in the frame's
// selector, so the two must agree after the opening.
TEST_F(ExportDrawingSheets, OpeningKeepsTheSheetsThatHoldADrawing) {
    const QString path = home.path() + "/과제.xlsx";
    QDir().mkpath(home.path());
    const auto made = run_python(QStringLiteral("import sys, openpyxl\n") + kDrawingSheetsScript, {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    build();
    ASSERT_TRUE(frame->load_file(path));
    runtime().is_logged_in = true;
    frame->trigger("open_extract_checkbox");
    // The cast gives null for a missing popup as well as for one of another type, so one check
    // covers both.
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

TEST_F(ExportDrawingSheets, OpeningRemovesASheetWhoseDrawingHoldsNothing) {
    SORVIK_NEED_LIBREOFFICE();
    // "필터만" holds a filter and no value; LibreOffice's save gives it an empty drawing.
    const QString script = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"; q.append([1, "P1"])
wb.create_sheet("요지_Normal").append([1, "P1", "Q1", "①", "E1"])
wb.create_sheet("필터만").auto_filter.ref = "A1:B1"
wb.save(sys.argv[1])
)");
    QDir().mkpath(home.path() + "/calc");
    const QString written = home.path() + "/필터.xlsx";
    const auto made = run_python(script, {written});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    // The converted copy keeps the base name 필터.xlsx, so it goes into its own folder and leaves
    // the openpyxl file as it was.
    const Conversion c = convert_with_libreoffice(written, home.path() + "/calc", QStringLiteral("xlsx:Calc MS Excel 2007 XML"));
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    // Counts the drawing parts in the converted package. With none, the second round below would
    // only repeat the first and prove nothing about empty drawings.
    const auto drawn = run_python(QStringLiteral(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(sum(1 for n in z.namelist() if n.startswith("xl/drawings/drawing")))
)"),
                                  {c.output_path});
    ASSERT_EQ(drawn.exit_code, 0);
    ASSERT_GE(drawn.out.trimmed().toInt(), 1) << "LibreOffice wrote a drawing for the sheet with a filter";
    build();
    int k = 0;
    // The first source comes straight from openpyxl, the second has been through LibreOffice. Both
    // must lose "필터만" and keep the two sheets with values.
    for (const QString& source : {written, c.output_path}) {
        SCOPED_TRACE(source.toStdString());
        // Each round works on its own copy, 과제 1.xlsx and then 과제 2.xlsx, because opening the
        // export window changes the workbook.
        const QString path = home.path() + QStringLiteral("/과제 %1.xlsx").arg(++k);
        ASSERT_TRUE(QFile::copy(source, path));
        // QFile::copy carries over the permissions of the source, and the copy must be writable
        // for its empty sheet to be removed.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(frame->load_file(path));
        runtime().is_logged_in = true;
        frame->trigger("open_extract_checkbox");
        auto* window = dynamic_cast<booklet::ui::ExtractWindow*>(frame->extract_popup.data());
        ASSERT_NE(window, nullptr);
        auto names = workbook::workbook_store().sheet_names(path);
        ASSERT_TRUE(names.ok());
        EXPECT_EQ(names.value(), QStringList({"대기열", "요지_Normal"}));
        // Closes this round's export window before the next workbook is loaded.
        QTest::mouseClick(window->cancel_button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace sorvik::test

// A rename that would leave a part naming the old sheet, because the part cannot be read, is
// refused as a whole: the rename window says in Korean that the file is damaged and what to do,
// and the first open of a workbook that would have named its first sheet "대기열" fails as the
// open of a damaged file does. The file stays as it was.
#include "tool_window_fixture.h"

#include "support/named_sheets.h"
#include "support/qt_print.h"
#include "shared/file_failure_texts.h"
#include "workbook/ui/sheet_windows.h"

#include <QLineEdit>
#include <QPushButton>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::NamedSheetChange;

namespace {

class SheetRenameRefusal : public ToolWindowTest {
protected:
    // A workbook naming `sheet` (first, or after "대기열") with `change` made to it, at `name`.
    QString damaged(const QString& name, const QString& sheet, bool first, NamedSheetChange change) {
        const QString p = file(name);
        QString why;
        EXPECT_TRUE(sorvik::test::write_named_sheet_workbook(p, sheet, first, &why)) << why.toStdString();
        EXPECT_TRUE(sorvik::test::change_named_sheet_workbook(p, change, &why)) << why.toStdString();
        return p;
    }
};

const QString kDamaged =
    QStringLiteral("엑셀 파일이 손상되었거나 올바르지 않아 읽을 수 없습니다. 파일을 다시 열거나, 상단 메뉴의 '설정' → '백업 파일 보기'에서 "
                   "백업된 파일을 열어 주세요.");

}  // namespace

TEST_F(SheetRenameRefusal, TheRenameWindowSaysThePartCannotBeReadAndChangesNothing) {
    struct Case {
        NamedSheetChange change;
        QString words;  // the box's words before the system's text
    };
    const Case cases[] = {
        {NamedSheetChange::DeepFormulas, "'계산' 시트: " + kDamaged},
        {NamedSheetChange::DoctypeFormulas, "'계산' 시트: " + kDamaged},
        {NamedSheetChange::CutChart, kDamaged},
        {NamedSheetChange::ChartChecksum, kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sorvik::test::change_name(c.change));
        // Opened whole (a damaged part fails the open), then damaged on disk while it is open.
        QString why;
        ASSERT_TRUE(sorvik::test::write_named_sheet_workbook(path, "요지_Normal", false, &why)) << why.toStdString();
        ASSERT_TRUE(grid->load_file(path));
        show_sheet("요지_Normal");
        ASSERT_TRUE(sorvik::test::change_named_sheet_workbook(path, c.change, &why)) << why.toStdString();
        dialogs.calls.clear();
        const QByteArray before = bytes_of(path);
        QPointer<workbook::ui::ExcelSheetRenameApp> w = new workbook::ui::ExcelSheetRenameApp(*grid, path, nullptr);
        w->open_window();
        type_text(w->entry, "Gist");
        QTest::mouseClick(w->confirm_button, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].kind, sorvik::ui::DialogKind::Error);
        EXPECT_EQ(boxes()[0].title, "Error");
        const QString prefix = QStringLiteral("시트 이름 변경 중 오류가 발생했습니다: ") + c.words + "\n(";
        EXPECT_TRUE(boxes()[0].text.startsWith(prefix)) << boxes()[0].text.toStdString();
        EXPECT_EQ(bytes_of(path), before);
        EXPECT_EQ(sheet_names(path), QStringList({"대기열", "요지_Normal", "요지_Normal_사본", "계산"}));
        EXPECT_EQ(shown(), "요지_Normal");
        ASSERT_FALSE(w.isNull()) << "the window stays open for another name";
        w->close();
        delete w.data();
        settle();
    }
}

TEST_F(SheetRenameRefusal, TheFirstOpenThatWouldNameTheFirstSheetFailsAsADamagedFileDoes) {
    const QString source = damaged("first.xlsx", "Sheet1", true, NamedSheetChange::DeepFormulas);
    const QString opened = file("opened.xlsx");
    ASSERT_TRUE(QFile::copy(source, opened));
    const QByteArray before = bytes_of(opened);
    dialogs.calls.clear();
    EXPECT_FALSE(grid->load_file(opened));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].text, "The selected file is not a valid Excel file or is corrupted.");
    EXPECT_EQ(bytes_of(opened), before);
    EXPECT_EQ(runtime().excel_file, std::optional<QString>(path)) << "the workbook open before stays open";
}

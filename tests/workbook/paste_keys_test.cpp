// Pasting into the tool windows' boxes through their own keys: "찾아 바꾸기", "지문번호 일괄수정
// 툴", the delete-by-number window and the sheet windows. A clipboard without text changes nothing
// (and ends nothing); text pastes as plain text.
#include "tool_window_fixture.h"

#include "support/paste_checks.h"
#include "workbook/ui/find_replace_windows.h"
#include "workbook/ui/passage_delete_window.h"
#include "workbook/ui/sheet_windows.h"

#include <QPlainTextEdit>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::editable_boxes;
using sorvik::test::expect_safe_paste_in;

namespace {

class PasteKeys : public ToolWindowTest {};

TEST_F(PasteKeys, FindReplaceBoxesTakeOnlyText) {
    QPointer<workbook::ui::FindReplaceWindow> w = new workbook::ui::FindReplaceWindow(*grid, nullptr);
    w->open_window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
    // The find box as a teacher meets it: "abc" typed, then Control+V.
    expect_safe_paste_in({w->find_box, w->replace_box});
    EXPECT_EQ(editable_boxes(w.data()).size(), 2u);
    delete w.data();
}

TEST_F(PasteKeys, EveryBoxOfTheOtherToolWindows) {
    struct Window {
        const char* name;
        std::function<workbook::ui::ToolWindow*()> make;
    };
    const Window windows[] = {
        {"지문번호 일괄수정 툴", [&] { return new workbook::ui::NumberEditWindow(*grid, nullptr); }},
        {"특정 지문 전체 삭제 툴", [&] { return new workbook::ui::ExcelDeleteAppCurrent(*grid, path, nullptr); }},
        {"시트 생성", [&] { return new workbook::ui::ExcelSheetCreateApp(*grid, path, nullptr); }},
        {"시트 이름 변경", [&] { return new workbook::ui::ExcelSheetRenameApp(*grid, path, nullptr); }},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        QPointer<workbook::ui::ToolWindow> w = window.make();
        w->open_window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
        expect_safe_paste_in(editable_boxes(w.data()), QStringLiteral("12"));
        delete w.data();
        settle();
    }
}

}  // namespace

// Workbooks with a part nested 100,000 levels deep (a few kilobytes, made from an openpyxl
// workbook): each used to end the program in a walk over that part - the open of one with a deep
// extension list after its cells or a deep cell format, "전체 유형 실행" on one with deep comments.
// The open now takes the road of any damaged file; the tool stops, writes nothing and names the
// sheet in Korean.
#include "teacher_workbook.h"

#include "support/deep_workbooks.h"

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::DeepPart;

namespace {

class DeepWorkbooks : public TeacherWorkbookTest {};

TEST_F(DeepWorkbooks, AnOpenTakesTheInvalidFileRoadAndTheSortingToolStopsNamingTheSheet) {
    for (const DeepPart part : sorvik::test::kWalkedDeepParts) {
        SCOPED_TRACE(sorvik::test::deep_part_name(part));
        const QString deep = file(QStringLiteral("깊은 파일.xlsx"));
        QString why;
        ASSERT_TRUE(sorvik::test::write_deep_workbook(deep, part, 100000, &why)) << why.toStdString();
        const QByteArray before = bytes_of(deep);
        dialogs.calls.clear();
        const bool opened = grid->load_file(deep);
        if (part != DeepPart::Comments) {
            EXPECT_FALSE(opened);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].title, QStringLiteral("Error"));
            EXPECT_EQ(boxes()[0].text, QStringLiteral("The selected file is not a valid Excel file or is corrupted."));
            EXPECT_TRUE(logged_error(QStringLiteral("파일을 불러오는데 실패했습니다.")));
            EXPECT_EQ(runtime().excel_file, path) << "the workbook open before stays open";
            EXPECT_EQ(bytes_of(deep), before);
            continue;
        }
        // The comments are read only when rows move with them.
        ASSERT_TRUE(opened);
        const QByteArray as_opened = bytes_of(deep);
        dialogs.calls.clear();
        QPointer<workbook::ui::CombinedSortingApp> w = new workbook::ui::CombinedSortingApp(*grid, nullptr);
        w->open_window();
        QTest::mouseClick(w->method_buttons[1], Qt::LeftButton);  // descending: the rows of 1, 2, 3 move
        QTest::mouseClick(w->all_button, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].kind, sorvik::ui::DialogKind::Error);
        EXPECT_EQ(boxes()[0].text,
                  QStringLiteral("정렬 중 오류가 발생했습니다: '요지_Normal' 시트의 메모를 읽을 수 없어 작업을 멈췄습니다. "
                                 "파일은 바뀌지 않았습니다. 엑셀에서 이 시트의 메모를 지우거나 고친 뒤, 또는 백업된 파일을 "
                                 "열어 다시 시도해 주세요.\n(Sheet \"요지_Normal\": its comments cannot be read "
                                 "(xl/comments/comment1.xml: elements nested deeper than 256 levels))"));
        EXPECT_EQ(bytes_of(deep), as_opened) << "nothing was written";
        if (w) w->close();
        settle();
        ASSERT_TRUE(grid->load_file(path));
    }
}

}  // namespace

// The hand-off of the preview rows into "대기열", on real workbook files.
#include "editor_fixture.h"

#include "passages/queue_handoff.h"
#include "shared/constants.h"

#include <QFile>

namespace sorvik::passages::test {
namespace {

using sorvik::ui::DialogKind;
namespace xlsx = platform::xlsx;
using sorvik::test::make_workbook;

const QStringList FIRST = {"18번", "The first passage starts here.\nIt has a second sentence."};
const QStringList SECOND = {"19번", "Another passage begins."};

class HandOff : public EditorTest {
protected:
    // A workbook whose "대기열" has a blank row between two passages, opened in the grid.
    QString open_workbook_with_gaps() {
        const QString path = file("수업/3월 모의고사.xlsx");
        make_workbook(path, {{WAITING_SHEET, {{"1", "First."}, {}, {"2", "Second."}, {}}}, {"빈칸추론_Normal", {{"1", "First.", "Q"}}}});
        EXPECT_TRUE(grid->load_file(path));
        return path;
    }
    void open_and_split() {
        open();
        paste("18번\nThe first passage starts here.\nIt has a second sentence.\n19번\nAnother passage begins.");
        click(editor->split_button);
        ASSERT_EQ(editor->preview.row_count(), 2);
    }
    static Rows trimmed(Rows rows) {
        for (auto& r : rows)
            while (!r.isEmpty() && r.back().isEmpty()) r.removeLast();
        return rows;
    }
    bool five_lines_logged(const QString& path) const {
        const QStringList m = logs->messages();
        const qsizetype i = m.indexOf("★[알림] 저장 성공");
        return i >= 0 && i + 4 < m.size() && m[i + 1] == QStringLiteral("(파일 경로: %1)").arg(path) &&
               m[i + 2] == "삭제/덮어쓰기 주의!" && m[i + 3] == "★Make Questions를 클릭하여 출제를 시작하세요." &&
               m[i + 4].isEmpty();
    }
};

TEST_F(HandOff, BlankRowsGoAndTheRowsFollowTheLastFilledOne) {
    const QString path = open_workbook_with_gaps();
    open_and_split();
    // A cell the user typed as a formula stays text.
    ASSERT_TRUE(set_preview_cell(editor->preview, editor->undo_manager, editor->preview.rows()[1].id, 1, "=SUM(A1)"));
    click(editor->save_button);
    QCoreApplication::processEvents();

    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, WAITING_SHEET)),
              (Rows{{"1", "First."}, {"2", "Second."}, FIRST, {"19번", "=SUM(A1)"}}));
    auto content = workbook::workbook_store().read(path, [](workbook::WorkbookReader& r) -> xlsx::Status {
        auto sheet = r.read_sheet(WAITING_SHEET);
        if (!sheet) return sheet.error();
        const xlsx::Cell* c = sheet.value().cell(4, 2);
        EXPECT_TRUE(c && c->type == xlsx::CellType::Text && c->formula.isEmpty());
        return {};
    });
    EXPECT_TRUE(content.ok());
    // Other sheets stay as they were.
    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, "빈칸추론_Normal")), (Rows{{"1", "First.", "Q"}}));

    EXPECT_TRUE(five_lines_logged(path));
    EXPECT_EQ(grid->filepath_label(), QStringLiteral("현재 파일 경로: %1").arg(path));
    EXPECT_EQ(grid->recent_files().value(0), path);
    EXPECT_EQ(runtime().sheet_name, WAITING_SHEET);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(rebinds, 1);
    // The close that ends the hand-off asks nothing, though the text and the rows were there.
    EXPECT_EQ(dialogs.count(DialogKind::AskYesNo), 0);
    // The main grid shows the sheet as written, and its next save has nothing to merge.
    EXPECT_EQ(grid->treeview().rows()[2].values.mid(0, 2), FIRST);
    logs->clear();
    EXPECT_TRUE(grid->save_treeview_to_excel(path, WAITING_SHEET));
    for (const QString& m : logs->messages()) EXPECT_FALSE(m.contains("합쳐 저장")) << m.toStdString();
}

TEST_F(HandOff, NoWorkbookAsksForAName) {
    const QString path = file("새 지문.xlsx");
    dialogs.paths = {path};
    open_and_split();
    QTest::keyClick(editor->edit_box, Qt::Key_Return, Qt::ControlModifier);  // Mod-Return: the same hand-off
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(workbook::test::sheet_names(path), QStringList{WAITING_SHEET});
    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, WAITING_SHEET)), (Rows{FIRST, SECOND}));
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_TRUE(five_lines_logged(path));
}

TEST_F(HandOff, CancelledNameKeepsTheEditorThenAWorkbookOpenedSinceTakesTheRows) {
    open_and_split();
    click(editor->save_button);
    EXPECT_EQ(dialogs.count(DialogKind::SaveFile), 1);
    EXPECT_TRUE(logged("저장이 취소되었습니다.\n"));
    EXPECT_FALSE(runtime().excel_file);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->preview.row_count(), 2);
    EXPECT_TRUE(editor->edit_box->toPlainText().startsWith("18번"));
    EXPECT_EQ(rebinds, 0);

    // The user opens a workbook (as the main window can while the editor waits) and saves again.
    const QString path = file("열린 파일.xlsx");
    make_workbook(path, {{WAITING_SHEET, {{"1", "First."}}}});
    ASSERT_TRUE(grid->load_file(path));
    click(editor->save_button);
    EXPECT_EQ(dialogs.count(DialogKind::SaveFile), 1);  // no second question
    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, WAITING_SHEET)), (Rows{{"1", "First."}, FIRST, SECOND}));
}

TEST_F(HandOff, AnEmptyPreviewRowIsDeliveredAndAnEmptyPreviewIsRefused) {
    const QString path = file("빈 행.xlsx");
    make_workbook(path, {{WAITING_SHEET, {}}});
    ASSERT_TRUE(grid->load_file(path));
    open();
    click(editor->save_button);
    ASSERT_NE(dialogs.last(DialogKind::Info), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Info)->title, "Information");
    EXPECT_EQ(dialogs.last(DialogKind::Info)->text, "'대기열 미리보기'가 비어 있습니다.");
    EXPECT_TRUE(editor->isVisible());

    paste("18번\nThe first passage starts here.\nIt has a second sentence.\n19번\nAnother passage begins.");
    click(editor->split_button);
    editor->tree_view->select_ids({editor->preview.rows()[0].id});
    editor->insert_row_below();
    click(editor->save_button);
    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, WAITING_SHEET)), (Rows{FIRST, {}, SECOND}));
}

TEST_F(HandOff, WorkbookRemovedFromDiskBeforeSaving) {
    const QString path = open_workbook_with_gaps();
    const auto loaded = grid->treeview().rows();
    open_and_split();
    ASSERT_TRUE(QFile::remove(path));
    click(editor->save_button);
    const auto* box = dialogs.last(DialogKind::Error);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "오류");
    EXPECT_TRUE(logged_error(path));
    EXPECT_FALSE(QFile::exists(path));
    // The editor waits with its rows; the main grid holds none of them.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->preview.row_count(), 2);
    for (const auto& r : grid->treeview().rows()) EXPECT_NE(r.values.value(0), "18번");
    EXPECT_FALSE(logs->messages().contains("★[알림] 저장 성공"));
    EXPECT_EQ(rebinds, 0);
}

// A workbook replaced by a file of another kind since it was opened: one box, which says that the
// file is no longer an Excel file; the editor keeps its rows for another try.
TEST_F(HandOff, AWorkbookReplacedByAnotherKindOfFileIsSaidOnceWithItsReason) {
    const QString path = open_workbook_with_gaps();
    open_and_split();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("a page of notes, not a workbook\n");
    }
    dialogs.calls.clear();
    click(editor->save_button);
    // What the save left for later (the sheet selector's refill) has run too.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.count(DialogKind::Error), 1) << dialogs.last(DialogKind::Error)->text.toStdString();
    EXPECT_TRUE(dialogs.last(DialogKind::Error)->text.contains("이 파일은 엑셀 파일(.xlsx)이 아닙니다."))
        << dialogs.last(DialogKind::Error)->text.toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->preview.row_count(), 2);
    EXPECT_FALSE(logs->messages().contains("★[알림] 저장 성공"));
}

TEST_F(HandOff, SecondWriteReportsItsFailure) {
    const QString path = file("시트.xlsx");
    make_workbook(path, {{WAITING_SHEET, {{"1", "First."}}}});
    ASSERT_TRUE(grid->load_file(path));
    EXPECT_TRUE(NewWindowApp에서트리뷰저장(*grid, QString(), WAITING_SHEET).ok());
    EXPECT_TRUE(NewWindowApp에서트리뷰저장(*grid, path, QString()).ok());
    const auto st = NewWindowApp에서트리뷰저장(*grid, path, "없는 시트");
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(trimmed(workbook::test::sheet_texts(path, WAITING_SHEET)), (Rows{{"1", "First."}}));
}

}  // namespace
}  // namespace sorvik::passages::test

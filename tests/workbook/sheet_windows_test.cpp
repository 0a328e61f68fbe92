// The sheet windows of "편집": delete, create and rename, through the keys and buttons of the
// windows, against real workbooks; the refusals and the failures they report.
#include "tool_window_fixture.h"

#include "support/read_only_file.h"
#include "workbook/app_files.h"
#include "workbook/backups.h"
#include "workbook/sheet_tools.h"
#include "workbook/undo_manager.h"
#include "workbook/ui/sheet_windows.h"

#include <QLabel>
#include <iostream>
#include <QLineEdit>
#include <QPushButton>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using workbook::ui::ExcelSheetCreateApp;
using workbook::ui::ExcelSheetDeleteApp;
using workbook::ui::ExcelSheetRenameApp;

namespace {

// Tests each window by opening it on the shown sheet, acting through its entry, button or method,
// and comparing sheet names, boxes, grid and file bytes. A window is given the workbook path when
// it is made, and the delete window also fixes its sheet then, so show_sheet has to come before
// open. Success closes the window, while a refusal or failure leaves it open for another try.
// Closing takes effect through settle, after which the QPointer from open is null.
class SheetWindows : public ToolWindowTest {
public:
    // Returns a QPointer because the window deletes itself after closing; a plain pointer would
    // dangle in the tests that ask whether it is gone.
    template <class W>
    QPointer<W> open(bool show = true) {
        auto* w = new W(*grid, path, nullptr);
        if (show) w->open_window();
        return QPointer<W>(w);
    }
    // Clears first, so that a second use on the same entry replaces the name instead of adding to
    // it. Return is sent to the entry, as a user would press it after typing.
    void type_and_return(QLineEdit* entry, const QString& text) {
        entry->clear();
        type_text(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }
};

// Separates the sheet the window was opened on from the one shown when the user confirms.
TEST_F(SheetWindows, DeleteRemovesTheSheetShownAtOpeningThenShowsTheQueue) {
    show_sheet("빈칸추론_Normal");
    auto w = open<ExcelSheetDeleteApp>();
    EXPECT_EQ(w->windowTitle(), "현재 유형 전체 삭제 툴");
    EXPECT_EQ(w->size(), QSize(400, 170));
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->message_label->text(),
              "선택된 유형(\"빈칸추론_Normal\")을 통째로 삭제합니다.\n삭제하면 되돌릴 수 없습니다. 삭제하시겠습니까?");
    // The user moves on in the main window; the window keeps its sheet.
    show_sheet("요지_Normal");
    // 요지_Normal is shown by now, yet the sheet to go is 빈칸추론_Normal, the one named in the window's
    // message.
    QTest::keyClick(w.data(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(sheet_names(path), QStringList({"대기열", "요지_Normal"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, sorvik::ui::DialogKind::Info);
    EXPECT_EQ(boxes()[0].title, "Success");
    EXPECT_EQ(boxes()[0].text, "'빈칸추론_Normal' 유형이 성공적으로 삭제되었습니다. '대기열' 화면으로 전환합니다.");
    // After a delete the grid goes to the queue, not back to the sheet that was shown at the time.
    EXPECT_EQ(shown(), "대기열");
    EXPECT_EQ(grid->sheet_selector().values(), QStringList({"대기열", "요지_Normal"}));
    // The stored row has a number and a passage; the grid fills it up to five cells.
    EXPECT_EQ(grid_rows().front(), cells({"1", "P1", "", "", ""}));
    EXPECT_EQ(grid->treeview().row_count(), WAITING_SHEET_MIN_ROWS);
}

// Existence is checked when the user confirms, not when the window opens.
TEST_F(SheetWindows, DeleteOfASheetThatVanishedKeepsTheWindowOpen) {
    show_sheet("요지_Normal");
    auto w = open<ExcelSheetDeleteApp>();
    // Removes the sheet through the store, so the window learns nothing of it before the click.
    ASSERT_TRUE(workbook_store().modify(path, [](WorkbookEdit& e) { return e.remove_sheet("요지_Normal"); }).ok());
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    settle();
    ASSERT_FALSE(w.isNull());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].text, "Selected sheet does not exist in the workbook.");
    w->close();
}

TEST_F(SheetWindows, CreateTrimsTheNameAddsItLastWithThirtyBlankRowsAndShowsIt) {
    // Backups and the record of the last saved file may exist from earlier saves. With both gone,
    // whatever is found further down was written by this creation.
    QDir(backup_data_dir()).removeRecursively();
    QDir().mkpath(backup_data_dir());
    QFile::remove(app_data_file(LAST_SAVED_FILE_NAME));
    auto w = open<ExcelSheetCreateApp>();
    EXPECT_EQ(w->windowTitle(), "새 시트 생성 툴");
    EXPECT_EQ(w->size(), QSize(400, 200));
    EXPECT_EQ(w->entry->placeholderText(), "시트 이름 입력");
    // The blanks around the name must go, but the one inside it has to stay.
    type_and_return(w->entry, "  새 시트  ");
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(sheet_names(path), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal", "새 시트"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success");
    EXPECT_EQ(boxes()[0].text, "시트 '새 시트'이(가) 성공적으로 생성되었습니다.");
    EXPECT_EQ(shown(), "새 시트");
    EXPECT_EQ(grid->sheet_selector().values().last(), "새 시트");
    EXPECT_EQ(grid->treeview().row_count(), NEW_SHEET_ROWS);
    // The grid remembers the sheet it last changed to; it must name the new one, as if the user
    // had picked it in the selector.
    EXPECT_EQ(grid->previous_sheet_selection(), "새 시트");
    // The grid's own save followed: the "last saved" record and a backup with the new sheet.
    EXPECT_EQ(load_recent_file_info().value_or(""), path);
    // Slot 1 is looked at because the folder was emptied above, so the first backup made goes
    // there.
    const QString backup = backup_slot_path(path, 1);
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_TRUE(sheet_names(backup).contains("새 시트"));
    const QJsonObject view = openpyxl_view(path);
    // The thirty rows are really in the file and not just in the grid: openpyxl counts them and
    // finds column A empty in each.
    EXPECT_EQ(view["새 시트"].toObject()["max_row"].toInt(), 30);
    EXPECT_EQ(json_texts(view["새 시트"].toObject()["a"]), QStringList(30, QString()));

    // A first change in the grid goes into the new sheet.
    const int first = grid->treeview().ids().front();
    grid->treeview().set_values(first, cells({"7", "New passage", "", "", ""}));
    ASSERT_TRUE(grid->save_treeview_to_excel(path, shown()));
    // Compares the first two cells, the ones given a text above.
    EXPECT_EQ(sheet_texts(path, "새 시트").front().mid(0, 2), cells({"7", "New passage"}));
}

// Runs all refusals over one unchanged workbook, half of them through the create window and half
// through the rename window.
TEST_F(SheetWindows, CreateAndRenameRefuseTakenAndEmptyNames) {
    struct Case {
        bool rename;
        // Typed as it stands, with outer blanks; the message shows the trimmed name in the letter
        // case that was typed.
        QString typed;
        QString text;
    };
    const std::vector<Case> cases = {
        {false, "요지_Normal", "시트 '요지_Normal'이(가) 이미 존재합니다."},
        // The file format would take the two for one sheet.
        {false, " 요지_normal ", "시트 '요지_normal'이(가) 이미 존재합니다."},
        {false, "   ", "시트 이름을 입력하세요."},
        {true, "빈칸추론_Normal", "시트 '빈칸추론_Normal'이(가) 이미 존재합니다."},
        {true, "대기열", "시트 '대기열'이(가) 이미 존재합니다."},
        {true, "요지_NORMAL", "시트 '요지_NORMAL'이(가) 이미 존재합니다."},
        {true, "", "새 시트 이름을 입력하세요."},
    };
    // The rename window works on the shown sheet, so the case that types 빈칸추론_Normal gives the
    // sheet its own present name, which is refused as taken.
    show_sheet("빈칸추론_Normal");
    const QByteArray before = bytes_of(path);
    for (const Case& c : cases) {
        dialogs.calls.clear();
        // The two branches open different window types; the base class pointer lets the checks
        // below serve both.
        QPointer<workbook::ui::ToolWindow> w;
        if (c.rename) {
            auto r = open<ExcelSheetRenameApp>();
            type_and_return(r->entry, c.typed);
            w = r.data();
        } else {
            auto r = open<ExcelSheetCreateApp>();
            type_and_return(r->entry, c.typed);
            w = r.data();
        }
        settle();
        ASSERT_FALSE(w.isNull()) << c.typed.toStdString();
        ASSERT_EQ(boxes().size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(boxes()[0].title, "Error");
        EXPECT_EQ(boxes()[0].text, c.text);
        w->close();
    }
    // Compared once after all cases: a write in any of them would show here.
    EXPECT_EQ(bytes_of(path), before);
}

// A slash is not allowed in an Excel sheet name. The window does not test for it beforehand like
// the empty name, so the text begins as that of a failed creation.
TEST_F(SheetWindows, CreateReportsANameTheFormatRefuses) {
    auto w = open<ExcelSheetCreateApp>();
    type_and_return(w->entry, "a/b");
    settle();
    ASSERT_FALSE(w.isNull());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_TRUE(boxes()[0].text.startsWith("시트 생성 중 오류가 발생했습니다: ")) << boxes()[0].text.toStdString();
    // The prefix alone would tell the user nothing; a longer text means that a reason follows. Its
    // wording is left open.
    EXPECT_GT(boxes()[0].text.size(), QStringLiteral("시트 생성 중 오류가 발생했습니다: ").size());
    w->close();
}

// Checks that nothing goes on using the old name after a rename: not the selector, not the grid
// and not the next save.
TEST_F(SheetWindows, RenameShowsTheRenamedSheetWhichTakesTheNextGridChange) {
    show_sheet("빈칸추론_Normal");
    auto w = open<ExcelSheetRenameApp>();
    EXPECT_EQ(w->windowTitle(), "현재 시트 이름 변경 툴");
    EXPECT_EQ(w->size(), QSize(400, 250));
    EXPECT_EQ(w->prompt_label->text(), "새로운 시트 이름을 입력하고 \"확인\" 버튼을 클릭하세요.");
    EXPECT_EQ(w->current_label->text(), "현재 시트 이름: 빈칸추론_Normal");
    EXPECT_EQ(w->entry->placeholderText(), "새 시트 이름 입력");
    // Set directly and confirmed by button, where the other tests use the keys; the blanks at both
    // ends are trimmed here too.
    w->entry->setText(" 빈칸 복습 ");
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(sheet_names(path), QStringList({"대기열", "빈칸 복습", "요지_Normal"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "시트 이름이 '빈칸추론_Normal'에서 '빈칸 복습'으로 성공적으로 변경되었습니다.");
    EXPECT_EQ(shown(), "빈칸 복습");
    EXPECT_EQ(grid->sheet_selector().values(), QStringList({"대기열", "빈칸 복습", "요지_Normal"}));
    ASSERT_FALSE(grid_rows().empty());
    // The rows came along unchanged under the new name.
    EXPECT_EQ(grid_rows().front(), cells({"1", "P1", "Q1", "②", "E1"}));

    // Changes one cell and saves under the shown name, as an edit in the main window would.
    const int first = grid->treeview().ids().front();
    grid->treeview().set_values(first, cells({"1", "P1", "Q1 고침", "②", "E1"}));
    ASSERT_TRUE(grid->save_treeview_to_excel(path, shown()));
    EXPECT_EQ(sheet_texts(path, "빈칸 복습").front().value(2), "Q1 고침");
    // A save under the old name would have brought that sheet back as a fourth one.
    EXPECT_EQ(sheet_names(path).size(), 3);
}

TEST_F(SheetWindows, EscapeClosesWithoutTouchingTheFile) {
    show_sheet("요지_Normal");
    const QByteArray before = bytes_of(path);
    // All three stay open side by side, so this also shows that Escape closes just the window that
    // receives it.
    std::vector<QPointer<workbook::ui::ToolWindow>> windows = {open<ExcelSheetDeleteApp>().data(),
                                                               open<ExcelSheetCreateApp>().data(),
                                                               open<ExcelSheetRenameApp>().data()};
    for (auto& w : windows) {
        ASSERT_FALSE(w.isNull());
        QTest::keyClick(w.data(), Qt::Key_Escape);
    }
    settle();
    for (auto& w : windows) EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bytes_of(path), before);
}

// A window outlives the workbook it was opened on: acting then would reload selector and grid from
// a workbook no longer open, and the next grid save would write its rows into the open one.
TEST_F(SheetWindows, AWindowOfAWorkbookNoLongerOpenRefusesItsAction) {
    // The other workbook also has a 요지_Normal, so an action going by sheet name alone would find
    // something to delete or rename there.
    const QString other = file("다른.xlsx");
    make_workbook(other, {{"대기열", {cells({"9", "P9"})}}, {"요지_Normal", {cells({"9", "P9", "Q9"})}}});
    // First round: another workbook has been opened in place of the first. Second round: none is
    // open at all. Both must give the same text.
    for (bool none : {false, true}) {
        show_sheet("요지_Normal");
        // Opened while the first workbook is still the open one; the change comes after that.
        auto del = open<ExcelSheetDeleteApp>();
        auto create = open<ExcelSheetCreateApp>();
        auto rename = open<ExcelSheetRenameApp>();
        if (none)
            runtime().excel_file.reset();
        else
            ASSERT_TRUE(grid->load_file(other));
        // Both files are watched: the one the windows were made for and the one that is open now.
        const QByteArray a = bytes_of(path), b = bytes_of(other);
        dialogs.calls.clear();
        // The actions are called directly, in the order delete, create, rename, and each must
        // answer with one box.
        del->delete_sheet();
        create->entry->setText("새 시트");
        create->create_sheet();
        rename->entry->setText("새 이름");
        rename->rename_sheet();
        ASSERT_EQ(boxes().size(), 3u);
        for (const auto& box : boxes()) {
            EXPECT_EQ(box.title, "Error");
            EXPECT_EQ(box.text, NO_WORKBOOK_TEXT);
        }
        EXPECT_EQ(bytes_of(path), a);
        EXPECT_EQ(bytes_of(other), b);
        for (auto* w : std::initializer_list<workbook::ui::ToolWindow*>{del.data(), create.data(), rename.data()}) {
            ASSERT_NE(w, nullptr);
            w->close();
        }
        settle();
        // The next round opens its windows on the first workbook again, so it has to be loaded
        // once more.
        ASSERT_TRUE(grid->load_file(path));
    }
}

// Crosses three faults with three actions; each pair must give exactly one box with the action's
// own prefix and leave the bytes alone.
TEST_F(SheetWindows, AFailedWriteOrReadShowsTheReasonAndLeavesTheFileAsItWas) {
    show_sheet("요지_Normal");
    struct Step {
        const char* prefix;
        // Gets the fixture as an argument, so the table can be built from lambdas that capture
        // nothing.
        std::function<void(SheetWindows&)> act;
    };
    const std::vector<Step> steps = {
        {"시트 삭제 중 오류가 발생했습니다: ", [](SheetWindows& t) { t.open<ExcelSheetDeleteApp>()->delete_sheet(); }},
        {"시트 생성 중 오류가 발생했습니다: ",
         [](SheetWindows& t) {
             auto w = t.open<ExcelSheetCreateApp>();
             t.type_and_return(w->entry, "새 시트");
         }},
        {"시트 이름 변경 중 오류가 발생했습니다: ",
         [](SheetWindows& t) {
             auto w = t.open<ExcelSheetRenameApp>();
             t.type_and_return(w->entry, "새 이름");
         }},
    };
    // A read-only workbook, a save that fails just before it would replace the file, and a file
    // that cannot be read.
    enum class Fault { ReadOnly, SaveFails, Unreadable };
    // The order matters: the last fault overwrites the workbook for good, so the two that need a
    // readable file come first.
    for (Fault fault : {Fault::ReadOnly, Fault::SaveFails, Fault::Unreadable}) {
        std::unique_ptr<sorvik::test::ReadOnlyFile> read_only;
        if (fault == Fault::ReadOnly) {
            read_only = std::make_unique<sorvik::test::ReadOnlyFile>(path);
            if (!read_only->made()) {
                // A file system without immutable files (tmpfs, for one): the other faults still run.
                std::cout << "[  NOTE    ] no read-only workbook can be made here; that case is skipped\n";
                continue;
            }
        } else if (fault == Fault::SaveFails) {
            fail_saves();
        } else {
            // Takes back the failing save set in the round before, so that the error shown now
            // comes from reading.
            workbook_store().set_save_options({});
            // Lives in this block alone; leaving it closes the file and puts the text on disk
            // before the bytes are read below.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a workbook");
        }
        // Taken after the fault is in place, so in the last round it is the unreadable text that
        // must survive.
        const QByteArray before = bytes_of(path);
        for (const Step& s : steps) {
            dialogs.calls.clear();
            s.act(*this);
            ASSERT_EQ(boxes().size(), 1u) << s.prefix;
            EXPECT_EQ(boxes()[0].title, "Error");
            EXPECT_TRUE(boxes()[0].text.startsWith(QString::fromUtf8(s.prefix))) << boxes()[0].text.toStdString();
            EXPECT_GT(boxes()[0].text.size(), QString::fromUtf8(s.prefix).size());
            EXPECT_EQ(bytes_of(path), before);
        }
        // The lambdas keep no pointer to their windows, and a failed action leaves its window
        // open, so they are found among the top-level widgets and closed before the next round.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<workbook::ui::ToolWindow*>(w)) w->close();
        settle();
    }
}

// A refused action must neither write nor close its window, and must not use the window up.
TEST_F(SheetWindows, WhileARunWritesTheWorkbookTheActionsWait) {
    show_sheet("요지_Normal");
    auto del = open<ExcelSheetDeleteApp>();
    auto create = open<ExcelSheetCreateApp>();
    auto rename = open<ExcelSheetRenameApp>();
    const QByteArray before = bytes_of(path);
    runtime().processing_flag = true;
    // Delete is called directly, the other two start from Return in the entry; all three have to
    // meet the same check.
    del->delete_sheet();
    type_and_return(create->entry, "새 시트");
    type_and_return(rename->entry, "새 이름");
    runtime().processing_flag = false;
    EXPECT_TRUE(boxes().empty());
    // Three refusals, three log lines, no box.
    EXPECT_EQ(logs->messages().count(PROCESSING_REFUSAL_TEXT), 3);
    EXPECT_EQ(bytes_of(path), before);
    settle();
    EXPECT_FALSE(del.isNull());
    EXPECT_FALSE(create.isNull());
    EXPECT_FALSE(rename.isNull());
    // Once the run is over the same window acts.
    type_and_return(rename->entry, "새 이름");
    settle();
    EXPECT_TRUE(rename.isNull());
    EXPECT_TRUE(sheet_names(path).contains("새 이름"));
    del->close();
    create->close();
    settle();
}

// An undo after a rename or a delete must not write the old rows into a sheet of that name again.
TEST_F(SheetWindows, TheUndoHistoryForgetsRenamedAndDeletedSheets) {
    // The manager takes a callback for changing the shown sheet; here it is the fixture's own
    // show_sheet.
    UndoManager undo(*grid, [this](const QString& sheet) { show_sheet(sheet); });
    show_sheet("빈칸추론_Normal");
    // One state is saved for each of two sheets, so that it can be seen which of them a later step
    // drops.
    undo.save_state(grid->treeview());
    show_sheet("요지_Normal");
    undo.save_state(grid->treeview());
    ASSERT_EQ(undo.undo_size(), 2u);
    auto rename = open<ExcelSheetRenameApp>();
    type_and_return(rename->entry, "요지 복습");
    // Renaming 요지_Normal drops its state and leaves that of 빈칸추론_Normal; emptying the whole
    // history would give 0 here.
    EXPECT_EQ(undo.undo_size(), 1u);
    show_sheet("빈칸추론_Normal");
    // Deletes the sheet whose state is the one left, which brings the count to 0.
    open<ExcelSheetDeleteApp>()->delete_sheet();
    EXPECT_EQ(undo.undo_size(), 0u);
    settle();
}

// The optional third argument is the sheet being renamed, which is excused from the comparison by
// letter case but not from the exact one.
TEST(SheetNameTaken, ExactOrByLetterCaseExceptTheRenamedSheetItself) {
    const QStringList names = {"대기열", "Summary", "요지_Normal"};
    EXPECT_TRUE(sheet_name_taken(names, "Summary"));
    EXPECT_TRUE(sheet_name_taken(names, "summary"));
    // Case is ignored in the Latin part of a mixed name as well.
    EXPECT_TRUE(sheet_name_taken(names, "요지_normal"));
    EXPECT_FALSE(sheet_name_taken(names, "Summary 2"));
    // Renaming "Summary": its own exact name stays taken, a change of case of it is free.
    EXPECT_TRUE(sheet_name_taken(names, "Summary", "Summary"));
    // SUMMARY differs from Summary in case alone, and the one sheet it collides with is the one
    // being renamed.
    EXPECT_FALSE(sheet_name_taken(names, "SUMMARY", "Summary"));
    // The exception covers the renamed sheet alone: this name collides with 요지_Normal, a different
    // sheet.
    EXPECT_TRUE(sheet_name_taken(names, "요지_NORMAL", "Summary"));
}

}  // namespace

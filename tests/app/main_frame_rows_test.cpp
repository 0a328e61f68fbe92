/*
 * Drives the main window's row commands on real workbook files: moving, deleting, cutting,
 * pasting, sorting, undo and redo, by direct calls and by key and mouse events. A test writes a
 * workbook, builds the window and loads the file, then selects rows by id and acts on them.
 * Results are checked mainly in the stored sheet, read back through the workbook store, so a
 * change that reached the grid alone would fail. The clipboard, the undo history and the
 * processing flag are the state that steps of a test share.
 */
#include "main_frame_support.h"
#include "support/event_pump.h"

#include "workbook/undo_manager.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>

#include "support/box_contrast.h"

#include "workbook/ui/clipboard_keys.h"

namespace sorvik::test {
namespace {

class MainFrameRows : public MainFrameFixture {
protected:
    // Returns the path so that tests can read the file back. The sheet 대기열 has three rows and 요약
    // two, and the tests rely on 대기열 being the one shown after loading.
    QString open_two_sheets() {
        const QString path = home.path() + "/rows.xlsx";
        make_workbook(path, {{QStringLiteral("대기열"), {{"1", "A"}, {"2", "B"}, {"3", "C"}}},
                             {QStringLiteral("요약"), {{"7", "X"}, {"8", "Y"}}}});
        build();
        EXPECT_TRUE(frame->load_file(path));
        return path;
    }
    // Reads the stored sheet, not the grid. Empty cells at the end of a row are dropped, so {"1",
    // "A", "", ""} compares equal to {"1", "A"} whatever the sheet's width, and a blank row
    // becomes an empty list.
    Rows sheet(const QString& path, const QString& name) {
        auto r = workbook::workbook_store().read_texts(path, name);
        EXPECT_TRUE(r.ok());
        Rows out;
        for (const auto& row : r->dense()) {
            QStringList trimmed = row;
            while (!trimmed.isEmpty() && trimmed.back().isEmpty()) trimmed.removeLast();
            out.push_back(trimmed);
        }
        return out;
    }
    // Sends a press with a freely chosen key code and text, which lets a test pair Hangul text
    // with key code 0. sendEvent delivers it at once and straight to the widget, so the handler
    // has finished on return; no release follows.
    void press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods, 0, 0, 0, text);
        QCoreApplication::sendEvent(w, &e);
    }
    // Asks the grid anew on each call, so after a sheet switch ids()[0] is the first row of the
    // sheet now shown.
    std::vector<int> ids() { return frame->treeview().ids(); }
};

TEST_F(MainFrameRows, UndoAcrossTwoSheetsRestoresEachIntoItsOwnSheet) {
    const QString path = open_two_sheets();
    frame->treeview_widget->select_ids({ids()[0]});
    frame->move_row_down();  // on 대기열
    frame->on_sheet_select(QStringLiteral("요약"));
    frame->treeview_widget->select_ids({ids()[0]});
    frame->delete_row();
    EXPECT_EQ(sheet(path, "요약"), Rows({{"8", "Y"}}));

    frame->undo();
    EXPECT_EQ(sheet(path, "요약"), Rows({{"7", "X"}, {"8", "Y"}}));
    frame->undo();  // the older step belongs to 대기열: it is loaded first
    EXPECT_EQ(frame->get_sheetname(), QStringLiteral("대기열"));
    EXPECT_EQ(frame->previous_sheet_selection(), QStringLiteral("대기열"));
    EXPECT_EQ(frame->sheet_selector_widget->currentText(), QStringLiteral("대기열"));
    EXPECT_EQ(sheet(path, "대기열").front(), QStringList({"1", "A"}));
    EXPECT_EQ(sheet(path, "요약"), Rows({{"7", "X"}, {"8", "Y"}}));

    frame->on_sheet_select(QStringLiteral("요약"));
    // Redo takes the step undone last, the move, so {"2", "B"} leads 대기열 again. The delete on 요약
    // stays undone.
    frame->redo();
    EXPECT_EQ(frame->get_sheetname(), QStringLiteral("대기열"));
    EXPECT_EQ(sheet(path, "대기열").front(), QStringList({"2", "B"}));
    EXPECT_EQ(sheet(path, "요약"), Rows({{"7", "X"}, {"8", "Y"}}));
}

TEST_F(MainFrameRows, OtherWritersDropSnapshotsAndAnotherWorkbookClearsTheHistory) {
    const QString path = open_two_sheets();
    frame->treeview_widget->select_ids({ids()[0]});
    frame->delete_row();
    ASSERT_EQ(frame->undo_manager->undo_size(), 1u);
    // A run writes 대기열 through the store.
    auto st = workbook::workbook_store().modify(path, [](workbook::WorkbookEdit& e) -> platform::xlsx::Status {
        auto c = e.read_sheet(QStringLiteral("대기열"));
        if (!c) return c.error();
        // Cells count from 1 here, while the lists from sheet() count from 0: row 1, column 3 is
        // front().value(2) below.
        c->at(1, 3) = platform::xlsx::Cell::make_text("result");
        return e.replace_sheet(QStringLiteral("대기열"), *c);
    });
    ASSERT_TRUE(st.ok());
    // A snapshot from before the write would erase "result" if it were restored, so the write by
    // another party must drop it.
    EXPECT_EQ(frame->undo_manager->undo_size(), 0u);
    frame->undo();
    EXPECT_EQ(sheet(path, "대기열").front().value(2), QStringLiteral("result"));

    frame->treeview_widget->select_ids({ids()[0]});
    frame->delete_row();
    ASSERT_EQ(frame->undo_manager->undo_size(), 1u);
    // Taken after the delete: if the undo below still reached the old workbook, the deleted row
    // would be back and the comparison would fail.
    const Rows written = sheet(path, "대기열");
    frame->newfile_clicked();
    frame->undo();
    EXPECT_EQ(frame->undo_manager->undo_size(), 0u);
    EXPECT_EQ(sheet(path, "대기열"), written);
}

TEST_F(MainFrameRows, GridChangesAreRefusedDuringARunButCopyAndSelectionWork) {
    const QString path = open_two_sheets();
    const Rows before = sheet(path, "대기열");
    runtime().processing_flag = true;
    // The middle row can move up, so an unchanged sheet shows that the move was refused, not that
    // it had nowhere to go.
    frame->treeview_widget->select_ids({ids()[1]});
    frame->move_row_up();
    frame->delete_row();
    frame->cut_row();
    frame->insert_row_above();
    frame->sort_descend();
    frame->undo();
    EXPECT_EQ(sheet(path, "대기열"), before);
    // Six calls were refused, undo among them, and each must leave its own notice.
    EXPECT_GE(logs->messages().count(QStringLiteral("[알림] 문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요.")), 6);
    frame->shift_select_down();
    EXPECT_EQ(frame->treeview_widget->selected_ids().size(), 2u);
    frame->copy_row();
    // The first five characters are the two filled cells and the tabs after them, ending with the
    // tab of an empty third cell.
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(5), QStringLiteral("2\tB\t\t"));
    // The flag lives in runtime(), not in the frame, so the test has to clear it itself.
    runtime().processing_flag = false;
}

// With key code 0 the handler has only the text to go by: ㅊ, ㅍ and ㅋ sit on the C, V and Z keys of
// the Korean layout. The history sizes show that each press acted once, since a second paste would
// leave two undo steps.
TEST_F(MainFrameRows, HangulKeyPressesActOncePerPress) {
    const QString path = open_two_sheets();
    frame->treeview_widget->setFocus();
    frame->treeview_widget->select_ids({ids()[0]});
    frame->treeview_widget->set_focus_id(ids()[0]);
    press(frame->treeview_widget, 0, QStringLiteral("ㅊ"));  // copy
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(4), QStringLiteral("1\tA\t"));
    frame->treeview_widget->select_ids({ids()[2]});
    frame->treeview_widget->set_focus_id(ids()[2]);
    press(frame->treeview_widget, 0, QStringLiteral("ㅍ"));  // paste onto the third row
    EXPECT_EQ(frame->undo_manager->undo_size(), 1u);
    EXPECT_EQ(sheet(path, "대기열")[2], QStringList({"1", "A"}));
    press(frame->treeview_widget, 0, QStringLiteral("ㅋ"));  // undo, once
    EXPECT_EQ(frame->undo_manager->undo_size(), 0u);
    EXPECT_EQ(frame->undo_manager->redo_size(), 1u);
    EXPECT_EQ(sheet(path, "대기열")[2], QStringList({"3", "C"}));

    // A text box: Hangul paste is cleaned and pasted once; the Latin key is left to the box.
    auto* box = new QTextEdit(frame);
    new workbook::ui::TextBoxClipboard(box);
    // The en dash must become a plain hyphen and the zero-width space must vanish. Pasting twice
    // would give "a-ba-b".
    QGuiApplication::clipboard()->setText(QString("a") + QChar(0x2013) + "b" + QChar(0x200B));
    press(box, 0, QStringLiteral("ㅍ"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a-b"));
}

TEST_F(MainFrameRows, CutAllRowsLeavesOneRowAndPastesBack) {
    const QString path = home.path() + "/cut.xlsx";
    make_workbook(path, {{QStringLiteral("대기열"), {{"1", "A"}}}, {QStringLiteral("요약"), {{"7", "X"}, {"8", "Y"}}}});
    build();
    ASSERT_TRUE(frame->load_file(path));
    frame->on_sheet_select(QStringLiteral("요약"));
    frame->treeview_widget->select_ids(ids());
    frame->cut_row();
    // The grid keeps one blank row even when every row is cut, which gives the paste below a row
    // to land on.
    ASSERT_EQ(frame->treeview().row_count(), 1);
    // The emptied sheet may be stored with no rows or with one blank row; both count as empty.
    EXPECT_TRUE(sheet(path, "요약").empty() || sheet(path, "요약") == Rows({{}}));
    frame->treeview_widget->set_focus_id(ids()[0]);
    frame->paste_row();
    // Two rows pasted onto the single blank one: the first fills it, the second is added below,
    // and no blank row remains.
    EXPECT_EQ(sheet(path, "요약"), Rows({{"7", "X"}, {"8", "Y"}}));
}

TEST_F(MainFrameRows, SortAndWaitingSheetDeleteWarning) {
    const QString path = home.path() + "/sort.xlsx";
    make_workbook(path, {{QStringLiteral("대기열"), {{"10", "A"}, {"", "blank"}, {"2", "B"}, {"1", "C"}}}});
    build();
    ASSERT_TRUE(frame->load_file(path));
    frame->sort_ascend();
    // Numbers are compared by value: as text, "10" would come before "2". The expected order is 1,
    // 2, 10, and the row without a number goes last.
    const Rows sorted = sheet(path, "대기열");
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0][0], "1");
    EXPECT_EQ(sorted[2][0], "10");
    EXPECT_EQ(sorted[3].value(1), "blank");

    int asked = 0;
    // Stands in for the real window, so nothing blocks. Returning false declines the delete, and
    // all four rows must remain.
    frame->warning_window = [&](const QString& msg, const QString& ok, bool) -> std::optional<bool> {
        ++asked;
        EXPECT_TRUE(msg.startsWith(QStringLiteral("[주의사항 (필독))]\n\n")));
        EXPECT_EQ(ok, QStringLiteral("삭제"));
        return false;
    };
    frame->treeview_widget->select_ids({ids()[0]});
    frame->on_backspace_key();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sheet(path, "대기열").size(), 4u);
}


// The real warning window before rows of "대기열" go: "취소" beside "삭제", "다시 보지 않기"
// readable on the dark bar in the UI font; "취소" keeps the rows, "삭제" with the box ticked
// deletes them and the next Delete asks no more.
TEST_F(MainFrameRows, WaitingSheetWarningOffersCancelAndReadableBox) {
    const QString path = open_two_sheets();
    // What was on screen when the window was answered. A contrast of -1 means that no check box
    // was found, which fails the threshold below.
    struct Seen {
        QStringList buttons;
        int box_contrast = -1;
        QString box_font;
    };
    std::vector<Seen> seen;
    // Answers the window once it is up: `tick` the box, then press the button named `press`.
    auto answer = [&](const QString& press, bool tick) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, press, tick, poll] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Checks the name and visibility too, so another modal window is not answered by
            // mistake; until the right one is up it looks again every 20 ms.
            if (!dlg || dlg->objectName() != QStringLiteral("warning_window") || !dlg->isVisible()) {
                QTimer::singleShot(20, *poll);
                return;
            }
            // Found: the stored poll (which holds `poll` itself) goes, so nothing is left behind;
            // this call is one of its copies and keeps running.
            *poll = nullptr;
            Seen s;
            QList<QPushButton*> buttons;  // left to right
            for (auto* b : dlg->findChildren<QPushButton*>())
                if (b->isVisible()) buttons << b;
            // findChildren does not follow the screen layout, so the buttons are sorted by their x
            // position in the window.
            std::sort(buttons.begin(), buttons.end(),
                      [dlg](QPushButton* a, QPushButton* b) { return a->mapTo(dlg, QPoint()).x() < b->mapTo(dlg, QPoint()).x(); });
            for (auto* b : buttons) s.buttons << b->text();
            auto* box = dlg->findChild<QCheckBox*>(QStringLiteral("dont_show_again"));
            if (box) {
                test::settle_windows();
                const QImage shot = dlg->grab().toImage();
                const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
                if (!dir.isEmpty() && seen.empty()) shot.save(dir + QStringLiteral("/waiting_delete_warning.png"));
                // Widget positions are in logical pixels and the image is in device pixels: at a
                // ratio of 2, a box at (10, 20) is found at (20, 40) in the shot.
                const QRect r(box->mapTo(dlg, QPoint(0, 0)) * shot.devicePixelRatio(),
                              box->size() * shot.devicePixelRatio());
                // A pixel near the corner of the box's parent gives the background brightness that
                // the label is measured against.
                const int bar = luma(shot.pixel(box->parentWidget()->mapTo(dlg, QPoint(2, 2)) *
                                                shot.devicePixelRatio()));
                s.box_contrast = max_contrast(shot, r, bar);
                s.box_font = box->font().family();
                // Ticked after the grab, so the contrast is measured on the unticked box.
                box->setChecked(tick);
            }
            // Recorded before the click, because the click closes the window and the test then
            // goes on to read seen.
            seen.push_back(s);
            for (auto* b : dlg->findChildren<QPushButton*>())
                if (b->text() == press) return QTest::mouseClick(b, Qt::LeftButton);
            dlg->reject();  // no such button: the test fails on the buttons seen, not by waiting
        };
        QTimer::singleShot(0, *poll);
    };

    frame->treeview_widget->select_ids({ids()[0]});
    // Queued before the key press: keyClick does not return until the modal window is closed, and
    // the timer fires inside that window's event loop.
    answer(QStringLiteral("취소"), true);
    QTest::keyClick(frame->treeview_widget, Qt::Key_Delete);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].buttons, QStringList({QStringLiteral("취소"), QStringLiteral("삭제")}));
    EXPECT_GE(seen[0].box_contrast, 120);
    EXPECT_EQ(seen[0].box_font, frame->default_font);
    EXPECT_EQ(sheet(path, "대기열").size(), 3u);

    frame->treeview_widget->select_ids({ids()[0]});
    // The box was ticked along with 취소 as well, yet the window must appear again: a tick has no
    // effect when the delete is cancelled.
    answer(QStringLiteral("삭제"), true);
    QTest::keyClick(frame->treeview_widget, Qt::Key_Delete);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(sheet(path, "대기열"), Rows({{"2", "B"}, {"3", "C"}}));

    // No answer is queued this time: the row must go without any window being opened, and seen
    // stays at 2.
    frame->treeview_widget->select_ids({ids()[0]});
    QTest::keyClick(frame->treeview_widget, Qt::Key_Delete);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(sheet(path, "대기열"), Rows({{"3", "C"}}));
}


// Ctrl+C in the grid copies the selected rows, and the view's own copy of the current cell does
// not follow it; Ctrl+V then writes every copied row whole. Latin and Hangul text on the key.
TEST_F(MainFrameRows, GridClipboardKeysOwnTheClipboard) {
    for (const QString& copy_text : {QStringLiteral("c"), QStringLiteral("ㅊ")}) {
        SCOPED_TRACE(copy_text.toStdString());
        const QString path = home.path() + "/keys.xlsx";
        make_workbook(path, {{QStringLiteral("대기열"), {{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "D"}}},
                             {QStringLiteral("요약"), {{"1", "A", "Q1", "A1", "E1"}, {"2", "B", "Q2", "A2", "E2"},
                                                      {"3", "C", "Q3", "A3", "E3"}, {"4", "D", "Q4", "A4", "E4"}}}});
        build();
        ASSERT_TRUE(frame->load_file(path));
        frame->on_sheet_select(QStringLiteral("요약"));
        auto* grid = frame->treeview_widget;
        grid->setFocus();
        // A click on the first row's question cell, Shift+click on the second: two rows, the
        // current cell one of them.
        const QRect first = grid->visualRect(grid->model()->index(0, 2));
        const QRect second = grid->visualRect(grid->model()->index(1, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, second.center());
        ASSERT_EQ(grid->selected_ids().size(), 2u);

        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Clearing the clipboard first makes sure that the text checked below comes from the
        // Hangul press and not from the Latin one before it. Unlike press(), this event keeps the
        // key code of C and changes just the text.
        if (copy_text != QStringLiteral("c")) {
            QGuiApplication::clipboard()->clear();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, copy_text);
            QCoreApplication::sendEvent(grid, &press);
        }
        const workbook::ClipRows copied{{"1", "A", "Q1", "A1", "E1"}, {"2", "B", "Q2", "A2", "E2"}};
        // The clipboard format depends on the platform, so the expected text is built for the
        // current one. If the view's own copy had followed, a single cell's text would be here
        // instead.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  workbook::rows_to_clipboard_text(copied, workbook::current_clipboard_platform()));

        // Pasting from the third row overwrites rows 3 and 4 with the two copied ones, so the
        // sheet still has four rows.
        grid->select_ids({ids()[2]});
        grid->set_focus_id(ids()[2]);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(sheet(path, "요약"), Rows({{"1", "A", "Q1", "A1", "E1"},
                                            {"2", "B", "Q2", "A2", "E2"},
                                            {"1", "A", "Q1", "A1", "E1"},
                                            {"2", "B", "Q2", "A2", "E2"}}));
        // Each pass tears its window down so that the next build() starts afresh. The pointer is
        // cleared first, so it does not outlive the window.
        frame = nullptr;
        root.reset();
    }
}

}  // namespace
}  // namespace sorvik::test

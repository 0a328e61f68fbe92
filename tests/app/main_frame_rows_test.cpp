#include "main_frame_support.h"

#include "workbook/undo_manager.h"

#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QTextEdit>

#include "workbook/ui/clipboard_keys.h"

namespace sorvik::test {
namespace {

class MainFrameRows : public MainFrameFixture {
protected:
    QString open_two_sheets() {
        const QString path = home.path() + "/rows.xlsx";
        make_workbook(path, {{QStringLiteral("대기열"), {{"1", "A"}, {"2", "B"}, {"3", "C"}}},
                             {QStringLiteral("요약"), {{"7", "X"}, {"8", "Y"}}}});
        build();
        EXPECT_TRUE(frame->load_file(path));
        return path;
    }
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
    void press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods, 0, 0, 0, text);
        QCoreApplication::sendEvent(w, &e);
    }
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
        c->at(1, 3) = platform::xlsx::Cell::make_text("result");
        return e.replace_sheet(QStringLiteral("대기열"), *c);
    });
    ASSERT_TRUE(st.ok());
    EXPECT_EQ(frame->undo_manager->undo_size(), 0u);
    frame->undo();
    EXPECT_EQ(sheet(path, "대기열").front().value(2), QStringLiteral("result"));

    frame->treeview_widget->select_ids({ids()[0]});
    frame->delete_row();
    ASSERT_EQ(frame->undo_manager->undo_size(), 1u);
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
    frame->treeview_widget->select_ids({ids()[1]});
    frame->move_row_up();
    frame->delete_row();
    frame->cut_row();
    frame->insert_row_above();
    frame->sort_descend();
    frame->undo();
    EXPECT_EQ(sheet(path, "대기열"), before);
    EXPECT_GE(logs->messages().count(QStringLiteral("[알림] 문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요.")), 6);
    frame->shift_select_down();
    EXPECT_EQ(frame->treeview_widget->selected_ids().size(), 2u);
    frame->copy_row();
    EXPECT_EQ(QGuiApplication::clipboard()->text().left(5), QStringLiteral("2\tB\t\t"));
    runtime().processing_flag = false;
}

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
    ASSERT_EQ(frame->treeview().row_count(), 1);
    EXPECT_TRUE(sheet(path, "요약").empty() || sheet(path, "요약") == Rows({{}}));
    frame->treeview_widget->set_focus_id(ids()[0]);
    frame->paste_row();
    EXPECT_EQ(sheet(path, "요약"), Rows({{"7", "X"}, {"8", "Y"}}));
}

TEST_F(MainFrameRows, SortAndWaitingSheetDeleteWarning) {
    const QString path = home.path() + "/sort.xlsx";
    make_workbook(path, {{QStringLiteral("대기열"), {{"10", "A"}, {"", "blank"}, {"2", "B"}, {"1", "C"}}}});
    build();
    ASSERT_TRUE(frame->load_file(path));
    frame->sort_ascend();
    const Rows sorted = sheet(path, "대기열");
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0][0], "1");
    EXPECT_EQ(sorted[2][0], "10");
    EXPECT_EQ(sorted[3].value(1), "blank");

    int asked = 0;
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

}  // namespace
}  // namespace sorvik::test

// Both set importers end to end, as a new user would try them: from the chooser, over the real
// grid and workbook, against the development server, with the results read back by openpyxl.
#include "bank/ui/drag_drop_dialog_tk.h"
#include "bank/ui/load_questions_variant.h"
#include "bank/ui/load_text_or_question_popup.h"
#include "bank/ui/multi_drag_drop_treeview.h"
#include "importer_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

using namespace sorvik;
using namespace sorvik::bank;
using sorvik::test::kWaitingSheet;

namespace {

// The bank's stored variant items: item number → type sheet → question, answer, explanation.
QJsonObject stored_variants() {
    QFile f(QStringLiteral(SORVIK_SOURCE_DIR "/devserver/fixtures/bank/variants.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

class SetImportersEndToEnd : public test::ImporterWindows {
protected:
    template <class W>
    W* through_chooser(QPushButton* LoadTextOrQuestionPopup::*button) {
        auto* chooser = new LoadTextOrQuestionPopup(args());
        chooser->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
        QTest::mouseClick(chooser->*button, Qt::LeftButton);
        W* w = test::shown_top_level<W>();
        EXPECT_TRUE(w);
        if (w) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return w;
    }
    // A press held on one row and dragged onto another, as the list's viewport receives it.
    static void hold_and_drag(MultiDragDropTreeview* list, const QString& from, const QString& onto) {
        auto send = [list](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, pos, list->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &e);
        };
        const QPoint a = list->visualItemRect(item(list, from)).center();
        const QPoint b = list->visualItemRect(item(list, onto)).center();
        send(QEvent::MouseButtonPress, a, Qt::LeftButton);
        // Held until the list has taken the press as a drag: its hold timer fires only when
        // the events run, later on a busy machine.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->_is_dragging; }, 30000));
        send(QEvent::MouseMove, b, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
};

TEST_F(SetImportersEndToEnd, AByTypeSetAndThenAVariantSetAsANewFile) {
    open_workbook({{kWaitingSheet, {{"24-03-고1-18", "a passage"}}}});

    // The past-exam set: by type, everything, one drag, then the import.
    auto* builder = through_chooser<DragDropDialogTK>(&LoadTextOrQuestionPopup::originals_button);
    ASSERT_TRUE(builder);
    QPointer<DragDropDialogTK> builder_alive(builder);
    QTest::mouseClick(builder->type_mode, Qt::LeftButton);
    pick(builder->type_menu, "빈칸추론");
    ASSERT_EQ(ids(builder->left_list), QStringList({"24-03-고1-31", "24-06-고1-31"}));
    QTest::mouseClick(builder->add_all_button, Qt::LeftButton);
    hold_and_drag(builder->right_list, "24-06-고1-31", "24-03-고1-31");
    ASSERT_EQ(ids(builder->right_list), QStringList({"24-06-고1-31", "24-03-고1-31"}));
    dialogs.calls.clear();
    QTest::mouseClick(builder->import_button, Qt::LeftButton);
    test::settle_deletions();
    EXPECT_FALSE(builder_alive);
    EXPECT_TRUE(all_boxes().empty());
    EXPECT_EQ(grid->sheet_selector().current(), "기출문제세트1");
    ASSERT_GE(grid->treeview().rows().size(), 2u);
    EXPECT_EQ(grid->treeview().rows()[0].values.value(0), "24-06-고1-31 // 빈칸추론_Normal");
    const QJsonObject seen = workbook::test::openpyxl_view(path());
    EXPECT_EQ(workbook::test::json_texts(seen["sheets"]), QStringList({kWaitingSheet, "기출문제세트1"}));
    EXPECT_EQ(workbook::test::json_texts(seen["기출문제세트1"].toObject()["a"]),
              QStringList({"24-06-고1-31 // 빈칸추론_Normal", "24-03-고1-31 // 빈칸추론_Normal"}));

    // A variant set saved as a new file, which becomes the current workbook.
    auto* variants = through_chooser<LoadQuestions_변형문제>(&LoadTextOrQuestionPopup::variants_button);
    ASSERT_TRUE(variants);
    QPointer<LoadQuestions_변형문제> variants_alive(variants);
    EXPECT_EQ(variants->current_file_label->text(), "※현재 파일: 과제.xlsx");
    pick(variants->month_menu, "6월");
    QTest::mouseClick(variants->add_all_button, Qt::LeftButton);
    ASSERT_EQ(variants->right_list->topLevelItemCount(), 19);
    const QString target = file("6월 변형세트.xlsx");
    dialogs.paths = {target};
    dialogs.calls.clear();
    QTest::mouseClick(variants->import_button, Qt::LeftButton);
    test::settle_deletions();
    EXPECT_FALSE(variants_alive);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"완료 | 새 파일이 저장되었습니다: " + target}));
    EXPECT_EQ(runtime().excel_file.value_or(QString()), target);
    EXPECT_EQ(grid->sheet_selector().current(), kWaitingSheet);
    EXPECT_EQ(grid->treeview().rows()[0].values.value(0), "24-06-고1-18");
    const QJsonObject made = workbook::test::openpyxl_view(target);
    EXPECT_EQ(workbook::test::json_texts(made[kWaitingSheet].toObject()["a"]).size(), 19);
    // Every type sheet holds the bank's own rows, cell for cell as the bank stores them.
    const QJsonObject stored = stored_variants();
    const QStringList type_sheets = stored["18"].toObject().keys();
    ASSERT_EQ(type_sheets.size(), 4);
    for (const QString& sheet : type_sheets) {
        SCOPED_TRACE(sheet.toStdString());
        const auto rows = workbook::test::sheet_texts(target, sheet);
        ASSERT_EQ(rows.size(), 19u);
        for (const QStringList& row : rows) {
            SCOPED_TRACE(row.value(0).toStdString());
            ASSERT_TRUE(row.value(0).startsWith("24-06-고1-"));
            const QJsonObject cells = stored[row.value(0).section('-', 3)].toObject()[sheet].toObject();
            ASSERT_FALSE(cells["question"].toString().isEmpty());
            EXPECT_EQ(row.value(2), cells["question"].toString());
            EXPECT_EQ(row.value(3), cells["answer"].toString());
            EXPECT_EQ(row.value(4), cells["explanation"].toString());
        }
    }
    // The workbook of before is as the set builder left it.
    EXPECT_EQ(workbook::test::sheet_names(path()), QStringList({kWaitingSheet, "기출문제세트1"}));
}

}  // namespace

// The reorderable list, its editing, the copy buttons and the preview tips on a test window,
// driven by synthesised mouse and key events sent to the widgets that receive them.
#include "bank/ui/standard_bank_prompts.h"
#include "bank/ui/bank_tooltip.h"
#include "bank/ui/list_tools.h"
#include "bank/ui/multi_drag_drop_treeview.h"
#include "support/event_pump.h"
#include "workbook/workbook_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace sorvik;
using namespace sorvik::bank;

namespace {

// Checks the reorderable right list with hand-made events, so that each step of a gesture is under
// the test's control. A press on a row starts a hold timer; once it fires, _is_dragging is set,
// later moves shift the selected rows, and the release ends the drag. The helpers are layered in
// the same way: press(), move() and release() go through send(), hold() waits for the timer, and
// hold_and_drag() plays the whole gesture. Rows are named by single letters, so order() and
// selection() read as short strings such as "DEABCF". Later tests cover editing, copying and
// preview tips on the same window.
class DragList : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* h = new QHBoxLayout(window.get());
        left = new QTreeWidget;
        left->setHeaderLabels({"문항", "sourceFile"});
        left->setSelectionMode(QAbstractItemView::ExtendedSelection);
        h->addWidget(left);
        auto* v = new QVBoxLayout;
        clear_button = make_clear_all_button("NanumGothic");
        v->addWidget(clear_button);
        right = new MultiDragDropTreeview({"문항", "sourceFile"});
        v->addWidget(right);
        h->addLayout(v);
        editing = std::make_unique<RightListEditing>(right, clear_button);
        window->resize(700, 400);
        window->show();
        // Positions come from the rows' rectangles on screen, so the window has to be laid out
        // before the first event is aimed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // fill("ABC") gives three rows with the same source file. The old items are deleted, so a row
    // pointer taken before the call must not be used after it.
    void fill(const QString& letters) {
        right->clear();
        for (QChar c : letters) right->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(c), "24-3-g1.xlsx"}));
    }
    QString order() const {
        QString s;
        for (auto* item : right->rows()) s += item->text(0);
        return s;
    }
    // Reads from top to bottom, whatever the order of selecting: rows picked as C, then A give
    // "AC".
    QString selection() const {
        QString s;
        for (auto* item : right->rows())
            if (item->isSelected()) s += item->text(0);
        return s;
    }
    // Null for a letter that is not in the list. select() uses the result unchecked, so tests name
    // only rows they have filled in.
    QTreeWidgetItem* row(QChar letter) const {
        for (auto* item : right->rows())
            if (item->text(0) == QString(letter)) return item;
        return nullptr;
    }
    QPoint at(QChar letter) const { return right->visualItemRect(row(letter)).center(); }

    // Mouse events as the list's viewport receives them.
    void send(QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Qt's convention: a move names no button of its own and carries the held ones in
        // `buttons`, while a press or release names the button that changed.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, right->viewport()->mapToGlobal(pos), button, buttons, mods);
        QApplication::sendEvent(right->viewport(), &e);
    }
    void press(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
    }
    void move(QPoint pos) { send(QEvent::MouseMove, pos, Qt::LeftButton); }
    void release(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The left button is already up when its release is reported, so the set of held buttons
        // is empty.
        send(QEvent::MouseButtonRelease, pos, Qt::NoButton, mods);
    }
    void click(QChar letter, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(at(letter), mods);
        release(at(letter), mods);
    }
    // The press is held until the list has taken it as a drag (its hold timer has fired).
    void hold(QPoint pos) {
        press(pos);
        // Polls the flag instead of sleeping for the threshold, so a slow machine only takes
        // longer; 30 seconds is the limit, not the usual wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return right->_is_dragging; }, 30000));
    }
    void hold_and_drag(QChar from, const QString& through) {
        hold(at(from));
        QPoint last = at(from);
        for (QChar c : through) {
            // Looked up anew for each letter, because the move before may have put the rows
            // elsewhere.
            last = at(c);
            move(last);
        }
        // Released where the pointer last was. The row named last may have moved away from that
        // point, so it is not looked up again.
        release(last);
    }
    void select(const QString& letters) {
        right->clearSelection();
        for (QChar c : letters) row(c)->setSelected(true);
    }

    std::unique_ptr<QWidget> window;
    QTreeWidget* left = nullptr;
    MultiDragDropTreeview* right = nullptr;
    QPushButton* clear_button = nullptr;
    // Declared after the window and so destroyed first, while the list and the button it was given
    // still exist.
    std::unique_ptr<RightListEditing> editing;
};

TEST_F(DragList, APlainClickKeepsThreeSelectedRowsAndAHoldDragsThemAll) {
    fill("ABCDEF");
    click('A');
    click('C', Qt::ShiftModifier);
    ASSERT_EQ(selection(), "ABC");
    // On a standard list this click would leave B alone selected. Here the three rows stay, so
    // that a press on one of them can begin a drag of all.
    click('B');
    EXPECT_EQ(selection(), "ABC");
    EXPECT_EQ(order(), "ABCDEF");
    // A, B and C travel as one block although only B is held. Going down, the block lands below
    // the row under the pointer: past E, which gives DEABCF.
    hold_and_drag('B', "E");
    EXPECT_EQ(order(), "DEABCF");
    EXPECT_EQ(selection(), "ABC");
    EXPECT_FALSE(right->_is_dragging);
    // The release has to forget the press completely, or the next gesture would start with this
    // one's row and selection.
    EXPECT_EQ(right->_clicked_row, nullptr);
    EXPECT_TRUE(right->_initial_selection.isEmpty());
}

TEST_F(DragList, ShiftAndControlClicksAreTheStandardOnes) {
    // The same clicks on a plain list of the toolkit give the same selection: nothing is suppressed.
    QTreeWidget plain;
    plain.setHeaderLabels({"문항", "sourceFile"});
    plain.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QChar c : QString("ABCDEF")) plain.addTopLevelItem(new QTreeWidgetItem(QStringList{QString(c), "x"}));
    plain.resize(right->size());
    plain.show();
    fill("ABCDEF");
    auto click_both = [&](int index, Qt::KeyboardModifiers mods) {
        // Each list gets the click at its own row's position, so a difference in layout cannot
        // pass for a difference in selection.
        for (QTreeWidget* list : {static_cast<QTreeWidget*>(right), &plain}) {
            const QPoint p = list->visualItemRect(list->topLevelItem(index)).center();
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, p, list->viewport()->mapToGlobal(p), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mods);
                QApplication::sendEvent(list->viewport(), &e);
            }
        }
    };
    auto selected = [](QTreeWidget* list) {
        QString s;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->isSelected()) s += QChar('A' + i);
        return s;
    };
    click_both(0, Qt::NoModifier);
    click_both(2, Qt::ShiftModifier);
    EXPECT_EQ(selected(right), "ABC");
    click_both(1, Qt::ControlModifier);  // on a selected row: toggled off
    EXPECT_EQ(selected(right), "AC");
    EXPECT_EQ(selected(right), selected(&plain));
    click_both(4, Qt::ShiftModifier);
    // What a Shift click selects now depends on the toolkit's anchor row, so the plain list
    // supplies the expected answer instead of a fixed string.
    EXPECT_EQ(selected(right), selected(&plain));
    click_both(2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(right), selected(&plain));
    EXPECT_EQ(order(), "ABCDEF");
}

TEST_F(DragList, AnUnselectedRowQuickOrHeld) {
    fill("ABCDE");
    select("AB");
    click('D');  // released at once: that row only
    EXPECT_EQ(selection(), "D");

    select("AB");
    // Held instead of clicked, the unselected row joins the selection: AB and D make ABD. Without
    // a move the order stays as it was.
    hold(at('D'));
    EXPECT_TRUE(right->_is_dragging);
    EXPECT_EQ(selection(), "ABD");
    release(at('D'));
    EXPECT_FALSE(right->_is_dragging);
    EXPECT_EQ(order(), "ABCDE");
}

TEST_F(DragList, TwoRowsDownThenUp) {
    fill("ABCDE");
    select("BC");
    // Down past D the pair lands below it, ADBCE; then up to A it lands above it, BCADE. The two
    // rows keep their own order both times.
    hold_and_drag('B', "D");
    EXPECT_EQ(order(), "ADBCE");
    hold_and_drag('B', "A");
    EXPECT_EQ(order(), "BCADE");
    // A move without the hold never drags.
    press(at('B'));
    // The three events are delivered directly, with no event loop between them, so the hold timer
    // has no chance to fire.
    move(at('E'));
    release(at('E'));
    EXPECT_EQ(order(), "BCADE");
}

TEST_F(DragList, APressBelowTheLastRowNeverDrags) {
    fill("ABC");
    select("A");
    // Measured from the last row's lower edge; the ASSERT makes sure that the point is really on
    // no row.
    const QPoint below(20, right->visualItemRect(row('C')).bottom() + 40);
    ASSERT_EQ(right->itemAt(below), nullptr);
    press(below);
    EXPECT_FALSE(right->_drag_start_after_id.isActive());
    sorvik::test::run_past(MultiDragDropTreeview::TIME_THRESHOLD_MS + 80);  // a hold would have begun by now
    EXPECT_FALSE(right->_is_dragging);
    // A is selected, so a drag begun by mistake would carry it down to C and change the order.
    move(at('A'));
    move(at('C'));
    release(at('C'));
    EXPECT_EQ(order(), "ABC");
}

TEST_F(DragList, DeleteBackSpaceMenuAndClearAll) {
    fill("ABCDE");
    select("DE");
    QTest::keyClick(right, Qt::Key_Delete);
    EXPECT_EQ(order(), "ABC");
    // After D and E are gone the selection falls on C, the row above them. Deleting A further down
    // leaves no row above, so the new first row, B, takes it.
    EXPECT_EQ(selection(), "C");
    EXPECT_EQ(right->currentItem(), row('C'));
    select("A");
    QTest::keyClick(right, Qt::Key_Backspace);
    EXPECT_EQ(order(), "BC");
    EXPECT_EQ(selection(), "B");

    // The menu: shown at the pointer only while a row is selected.
    fill("ABCDE");
    auto context = [&](QChar letter) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at(letter), right->viewport()->mapToGlobal(at(letter)));
        QApplication::sendEvent(right->viewport(), &e);
        // Lets the menu appear. It has to open without blocking, since the test goes on to work it
        // with keys after this returns.
        QCoreApplication::processEvents();
    };
    right->clearSelection();
    // The pointer is over a row, but nothing is selected, so there is nothing for the menu to act
    // on.
    context('A');
    EXPECT_FALSE(editing->menu->isVisible());
    auto choose = [&](const QString& entry) {
        ASSERT_TRUE(editing->menu->isVisible());
        const QList<QAction*> actions = editing->menu->actions();
        // The first Down highlights the upper entry, a second one the entry below it. The text is
        // compared before Return, so a changed menu order fails there and does not trigger the
        // wrong action.
        QTest::keyClick(editing->menu, Qt::Key_Down);
        if (entry == "아래로 이동") QTest::keyClick(editing->menu, Qt::Key_Down);
        ASSERT_EQ(editing->menu->activeAction()->text(), entry);
        QTest::keyClick(editing->menu, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Rows already at the top have nowhere to go and must not swap with each other; D and E at the
    // bottom are the same case downwards.
    select("AB");
    context('A');
    choose("위로 이동");
    EXPECT_EQ(order(), "ABCDE");  // the first two keep their order
    select("DE");
    context('D');
    choose("아래로 이동");
    EXPECT_EQ(order(), "ABCDE");
    // Both rows pass A together, so ABCDE becomes BCADE, and they stay selected for another move.
    select("BC");
    context('B');
    choose("위로 이동");
    EXPECT_EQ(order(), "BCADE");
    EXPECT_EQ(selection(), "BC");

    QTest::mouseClick(clear_button, Qt::LeftButton);
    EXPECT_EQ(right->topLevelItemCount(), 0);
    EXPECT_EQ(clear_button->size(), QSize(60, 20));
}

TEST_F(DragList, CopyButtonsTellNothingSelectedAndDuplicates) {
    // Records each dialog's kind, title and text in calls, which is what the checks below read.
    workbook::test::DialogScript dialogs;
    StandardBankPrompts prompts(window.get());
    for (const char* id : {"24-03-고1-18", "24-03-고1-19", "24-03-고1-20"})
        left->addTopLevelItem(new QTreeWidgetItem(QStringList{id, "24-3-g1.xlsx"}));
    copy_to_right(left, right, CopyKind::Selected, SetImporter::VariantSetImporter, prompts);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ui::DialogKind::Info);
    EXPECT_EQ(dialogs.calls[0].title + " | " + dialogs.calls[0].text, "정보 | 위 목록에서 선택된 항목이 없습니다.");

    left->topLevelItem(1)->setSelected(true);
    copy_to_right(left, right, CopyKind::Selected, SetImporter::VariantSetImporter, prompts);
    EXPECT_EQ(order(), "24-03-고1-19");
    EXPECT_EQ(right->topLevelItem(0)->text(1), "24-3-g1.xlsx");
    copy_to_right(left, right, CopyKind::All, SetImporter::VariantSetImporter, prompts);
    // order() joins the ids without a separator: 19 was there first, then 18 and 20 were added
    // below it in the left list's order.
    EXPECT_EQ(order(), "24-03-고1-1924-03-고1-1824-03-고1-20");
    // The nothing-selected notice and this warning make 2, so the copy that succeeded in between
    // showed no dialog.
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, ui::DialogKind::Warning);
    EXPECT_EQ(dialogs.calls[1].title + " | " + dialogs.calls[1].text, "중복 경고 | 이미 존재하는 항목: 24-03-고1-19");
    // All three ids are on the right by now, so none is added. This importer words the same report
    // differently, which is why the kind of importer is passed in.
    copy_to_right(left, right, CopyKind::All, SetImporter::PastExamSetBuilder, prompts);
    EXPECT_EQ(dialogs.calls.back().title + " | " + dialogs.calls.back().text,
              "중복 알림 | 이미 존재하여 추가되지 않은 항목: 24-03-고1-18, 24-03-고1-19, 24-03-고1-20");

    // "전체 추가" of an empty left list does nothing at all.
    left->clear();
    const size_t before = dialogs.calls.size();
    copy_to_right(left, right, CopyKind::All, SetImporter::PastExamSetBuilder, prompts);
    EXPECT_EQ(dialogs.calls.size(), before);
}

TEST_F(DragList, TipsShowThePreviewOfTheLastFetchOnly) {
    // Three cases for the tips: an id with a passage, an id whose passage is empty, and
    // 24-03-고1-20, which is in the lists but not here.
    std::map<QString, QString> preview = {{"24-03-고1-18", "Dear Residents, the center will be closed."},
                                          {"24-03-고1-19", ""}};
    // Held by reference, so that replacing the map later in the test changes what both lists find.
    const PreviewLookup lookup = [&preview](const QString& id) -> std::optional<QString> {
        auto it = preview.find(id);
        if (it == preview.end()) return std::nullopt;
        return it->second;
    };
    ListPreview left_preview(left, "NanumGothic", lookup);
    ListPreview right_preview(right, "NanumGothic", lookup);
    // The box has no parent, so the test owns it. Declared last, it is destroyed before the two
    // previews it points to.
    std::unique_ptr<QCheckBox> box(make_preview_checkbox("NanumGothic", {&left_preview, &right_preview}));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), "지문 미리보기");
    for (const char* id : {"24-03-고1-18", "24-03-고1-19", "24-03-고1-20"}) {
        left->addTopLevelItem(new QTreeWidgetItem(QStringList{id, "24-3-g1.xlsx"}));
        right->addTopLevelItem(new QTreeWidgetItem(QStringList{id, "24-3-g1.xlsx"}));
    }
    auto hover = [](QTreeWidget* list, int index) {
        const QPoint p = list->visualItemRect(list->topLevelItem(index)).center();
        QMouseEvent e(QEvent::MouseMove, p, list->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &e);
        // The pointer's place on the screen, from which the tip's own offset of 20 pixels each way
        // is checked.
        return list->viewport()->mapToGlobal(p);
    };
    const QPoint g = hover(left, 0);
    ASSERT_TRUE(left_preview.tip.shown());
    EXPECT_EQ(left_preview.tip.tipwindow->pos(), g + QPoint(20, 20));
    EXPECT_EQ(left_preview.tip.tipwindow->findChild<QLabel*>("tip_label")->text(), preview["24-03-고1-18"]);
    EXPECT_EQ(left_preview.tip.tipwindow->findChild<QLabel*>("tip_label")->font().pointSize(), bank_tip_font_size());
    hover(left, 1);  // an empty preview: no window
    EXPECT_FALSE(left_preview.tip.shown());
    hover(left, 2);  // not in the map
    EXPECT_FALSE(left_preview.tip.shown());
    hover(right, 0);
    EXPECT_TRUE(right_preview.tip.shown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(right->viewport(), &leave);
    EXPECT_FALSE(right_preview.tip.shown());

    // Switching the preview off hides both tips at once, and motion shows none.
    hover(left, 0);
    hover(right, 0);
    box->setChecked(false);
    EXPECT_FALSE(left_preview.tip.shown());
    EXPECT_FALSE(right_preview.tip.shown());
    hover(left, 0);
    EXPECT_FALSE(left_preview.tip.shown());
    // Switched on again so that the last check depends on the map alone and not on the box.
    box->setChecked(true);

    // A new fetch replaces the map: the right list's rows from before show nothing.
    preview = {{"24-06-고1-18", "Another exam's passage."}};
    // The row 24-03-고1-18 is still in the right list, but its id is no longer in the map.
    hover(right, 0);
    EXPECT_FALSE(right_preview.tip.shown());
}

TEST(BankToolTip, EmptyTextShowsNothingAndALongPassageWraps) {
    QWidget owner;
    ToolTip tip(&owner, "NanumGothic");
    tip.showtip("", 100, 100);
    EXPECT_FALSE(tip.shown());
    QString passage;
    // Twelve copies make nearly 1000 characters, far too wide for one line within the limit
    // checked below, so the label has to wrap and grow in height.
    for (int i = 0; i < 12; ++i)
        passage += "When we face a difficult decision, we often wait for the perfect moment to arrive. ";
    tip.showtip(passage, 120, 80);
    ASSERT_TRUE(tip.shown());
    EXPECT_EQ(tip.tipwindow->pos(), QPoint(120, 80));
    EXPECT_LE(tip.tipwindow->width(), 652);
    EXPECT_GT(tip.tipwindow->height(), 60);
    const QLabel* label = tip.tipwindow->findChild<QLabel*>("tip_label");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_FALSE(label->font().bold());
    EXPECT_TRUE(label->styleSheet().contains("#ffffe0"));
    EXPECT_TRUE(label->styleSheet().contains("padding: 1px"));
    // Shown already: a second text waits for hidetip.
    tip.showtip("other", 0, 0);
    // The open tip keeps its text, which callers must allow for: to show another passage they call
    // hidetip() first.
    EXPECT_EQ(label->text(), passage);
    tip.hidetip();
    EXPECT_FALSE(tip.shown());
}

}  // namespace

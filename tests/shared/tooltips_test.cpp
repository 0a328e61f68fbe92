/*
 * Drives two kinds of tooltip with hand-made enter and leave events, direct show calls, key
 * presses and an opened menu, and reads tip_window to learn whether a tip is up. ToolTip is shown
 * here by calling show_tip; the other kind also schedules itself when the pointer enters its
 * widget, and can be unbound and bound again. Events are sent synchronously, so their effect is
 * checked on the next line, while delayed showings are waited for through the event loop.
 */
#include "shared/ui/tooltips.h"
#include "support/event_pump.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Only the global position differs between calls; the delayed tip is placed from it. The real
// pointer does not move.
void send_enter(QWidget& w, QPoint global) {
    QEnterEvent ev(QPointF(1, 1), QPointF(1, 1), QPointF(global));
    QApplication::sendEvent(&w, &ev);
}

void send_leave(QWidget& w) {
    QEvent ev(QEvent::Leave);
    QApplication::sendEvent(&w, &ev);
}

TEST(ToolTip, ShowsOnceAtOffsetAndIgnoresEmptyText) {
    QWidget owner;
    ToolTip tip(&owner);
    tip.show_tip("", 10, 10);
    EXPECT_FALSE(tip.tip_window);
    tip.show_tip("cell text", 100, 200);
    ASSERT_TRUE(tip.tip_window);
    // The tip stands 20 pixels right of and below the given point: 100 + 20 and 200 + 20.
    EXPECT_EQ(tip.tip_window->pos(), QPoint(120, 220));
    QWidget* first = tip.tip_window;
    tip.show_tip("other", 0, 0);  // a tip is already shown: nothing changes
    EXPECT_EQ(tip.tip_window.data(), first);
    EXPECT_EQ(first->findChild<QLabel*>("tip_label")->text(), "cell text");
    tip.hide_tip();
    EXPECT_FALSE(tip.tip_window);
}

TEST(ToolTip유형설명, ShowsAfterTheDelayAndNotWhenThePointerLeavesFirst) {
    QWidget w;
    ToolTip유형설명 tip(&w, "설명", "Arial", 30);
    send_enter(w, QPoint(50, 60));
    EXPECT_TRUE(tip.is_scheduled());
    EXPECT_FALSE(tip.tip_window);
    // The wait ends as soon as the tip is up; the long limit only keeps a slow machine from
    // failing the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(tip.tip_window); }, 30000));
    // The delayed showing adds the same 20 pixels to the pointer's position: (50, 60) gives (70,
    // 80).
    EXPECT_EQ(tip.tip_window->pos(), QPoint(70, 80));
    send_leave(w);
    EXPECT_FALSE(tip.tip_window);

    send_enter(w, QPoint(5, 5));
    send_leave(w);  // before the delay has passed
    sorvik::test::run_past(80);  // the 30 ms showing would have come by now
    EXPECT_FALSE(tip.tip_window);
    EXPECT_FALSE(tip.is_scheduled());
}

TEST(ToolTip유형설명, UnboundWidgetShowsNothingUntilBoundAgain) {
    QWidget w;
    ToolTip유형설명 tip(&w, "설명", "Arial", 10);
    send_enter(w, QPoint(5, 5));
    tip.unbind();  // also cancels the pending showing
    sorvik::test::run_past(40);  // past the 10 ms delay
    EXPECT_FALSE(tip.tip_window);
    // A new enter after unbind() must not schedule anything either, which the cancelled showing
    // above would not prove.
    send_enter(w, QPoint(5, 5));
    sorvik::test::run_past(40);
    EXPECT_FALSE(tip.tip_window);
    tip.bind();
    send_enter(w, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(tip.tip_window); }, 30000));
}

TEST(ToolTip유형설명, ExplicitShowAtExactPositionAndNoEmptyTip) {
    QWidget w;
    // An empty font name falls back to Arial.
    ToolTip유형설명 tip(&w, "", "", 10);
    EXPECT_EQ(tip.default_font, "Arial");
    tip.show_tip("", 1, 1);
    EXPECT_FALSE(tip.tip_window);
    tip.show_tip("x", 30, 40);
    ASSERT_TRUE(tip.tip_window);
    // Called directly, this kind's show_tip adds no offset, unlike ToolTip's.
    EXPECT_EQ(tip.tip_window->pos(), QPoint(30, 40));
}

// A tip next to the screen's right or bottom edge is moved onto the screen whole.
TEST(ToolTip, NearTheScreenEdgeStaysOnTheScreen) {
    QWidget owner;
    ToolTip tip(&owner);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QString text = QStringLiteral("a long cell text that needs room, ").repeated(6);
    // Each point lies 5 pixels inside one edge, so the usual offset of 20 would start the tip 15
    // pixels beyond it.
    for (const QPoint at : {QPoint(room.right() - 5, room.top() + 10), QPoint(room.left() + 10, room.bottom() - 5)}) {
        tip.show_tip(text, at.x(), at.y());
        ASSERT_TRUE(tip.tip_window);
        EXPECT_TRUE(room.contains(tip.tip_window->frameGeometry())) << at.x() << "," << at.y();
        // Needed before the next point: while a tip is up, a further show_tip changes nothing.
        tip.hide_tip();
    }
}

// A tip closes when a menu opens over it, on a key press (Ctrl+Z in the grid) and when the
// pointer comes onto another widget; a pending delayed tip is cancelled by the menu too.
TEST(ToolTip, ClosesForMenusKeysAndThePointerLeaving) {
    QWidget window;
    window.resize(300, 200);
    auto* area = new QWidget(&window);
    area->setGeometry(0, 0, 150, 200);
    auto* other = new QWidget(&window);
    other->setGeometry(150, 0, 150, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ToolTip cell(area);
    ToolTip유형설명 hover(other, QStringLiteral("설명"), QStringLiteral("Arial"), 30);

    cell.show_tip(QStringLiteral("cell"), 10, 10);
    // Here and below, a tip counts as closed whether its window is gone or merely hidden.
    ASSERT_TRUE(cell.tip_window && cell.tip_window->isVisible());
    QMenu menu(&window);
    menu.addAction(QStringLiteral("행 삭제"));
    // popup() returns at once, where exec() would block the test in the menu's own loop.
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(cell.tip_window && cell.tip_window->isVisible()) << "the row menu";
    menu.close();

    cell.show_tip(QStringLiteral("cell"), 10, 10);
    ASSERT_TRUE(cell.tip_window && cell.tip_window->isVisible());
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(cell.tip_window && cell.tip_window->isVisible()) << "Ctrl+Z";

    cell.show_tip(QStringLiteral("cell"), 10, 10);
    // No leave event goes to the first widget: the enter on its neighbour alone has to close the
    // tip. The same enter schedules the neighbour's own tip, which the next step cancels.
    send_enter(*other, other->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(cell.tip_window && cell.tip_window->isVisible()) << "the pointer left for another widget";
    ASSERT_TRUE(hover.is_scheduled());
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(hover.is_scheduled()) << "no tip comes up under an open menu";
    menu.close();
    sorvik::test::run_past(60);  // past the 30 ms delay of the cancelled tip
    EXPECT_FALSE(hover.tip_window);

    // Shown directly, without the delay, to check the move in the opposite direction.
    hover.show_tip(QStringLiteral("설명"), 200, 20);
    send_enter(*area, area->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(hover.tip_window && hover.tip_window->isVisible()) << "the selector's tip after moving onto the grid";
}

}  // namespace

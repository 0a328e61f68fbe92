#include "shared/ui/tooltips.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvik;

namespace {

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
    QTest::qWait(80);
    ASSERT_TRUE(tip.tip_window);
    EXPECT_EQ(tip.tip_window->pos(), QPoint(70, 80));
    send_leave(w);
    EXPECT_FALSE(tip.tip_window);

    send_enter(w, QPoint(5, 5));
    send_leave(w);  // before the delay has passed
    QTest::qWait(80);
    EXPECT_FALSE(tip.tip_window);
    EXPECT_FALSE(tip.is_scheduled());
}

TEST(ToolTip유형설명, UnboundWidgetShowsNothingUntilBoundAgain) {
    QWidget w;
    ToolTip유형설명 tip(&w, "설명", "Arial", 10);
    send_enter(w, QPoint(5, 5));
    tip.unbind();  // also cancels the pending showing
    QTest::qWait(40);
    EXPECT_FALSE(tip.tip_window);
    send_enter(w, QPoint(5, 5));
    QTest::qWait(40);
    EXPECT_FALSE(tip.tip_window);
    tip.bind();
    send_enter(w, QPoint(5, 5));
    QTest::qWait(40);
    EXPECT_TRUE(tip.tip_window);
}

TEST(ToolTip유형설명, ExplicitShowAtExactPositionAndNoEmptyTip) {
    QWidget w;
    ToolTip유형설명 tip(&w, "", "", 10);
    EXPECT_EQ(tip.default_font, "Arial");
    tip.show_tip("", 1, 1);
    EXPECT_FALSE(tip.tip_window);
    tip.show_tip("x", 30, 40);
    ASSERT_TRUE(tip.tip_window);
    EXPECT_EQ(tip.tip_window->pos(), QPoint(30, 40));
}

}  // namespace

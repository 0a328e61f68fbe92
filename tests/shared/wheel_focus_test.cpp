// A drop-down or spin box in a scrolled list takes the wheel only with the focus; without it the
// wheel scrolls the list.
#include "shared/ui/wheel_focus.h"
#include "support/widget_picks.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace sorvik;

namespace {

// Runs the same steps for both kinds of control: first a wheel turn over one without the focus,
// then over one that has it.
TEST(WheelOnlyWithFocus, DropDownsAndSpinBoxesInAScrolledList) {
    struct Case {
        const char* kind;
        std::function<QWidget*()> make;
        std::function<int(QWidget*)> value;
    };
    // Both start at 5, in the middle of 0 to 9 or 0 to 10, so a turn either way would show as a
    // change.
    const Case cases[] = {
        {"drop-down",
         [] {
             auto* c = new QComboBox;
             for (int i = 0; i < 10; ++i) c->addItem(QString::number(i));
             c->setCurrentIndex(5);
             return c;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"spin box",
         [] {
             auto* s = new QSpinBox;
             s->setRange(0, 10);
             s->setValue(5);
             return s;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QScrollArea area;
        area.resize(200, 150);
        auto* rows = new QWidget;
        auto* v = new QVBoxLayout(rows);
        std::vector<QWidget*> controls;
        // Twenty rows are taller than the 150-pixel area, which gives the bar something to scroll;
        // the check on its maximum confirms it.
        for (int i = 0; i < 20; ++i) {
            QWidget* w = c.make();
            ui::wheel_only_with_focus(w);
            v->addWidget(w);
            controls.push_back(w);
        }
        area.setWidget(rows);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        QScrollBar* bar = area.verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);

        test::turn_wheel(controls[1], -1);
        EXPECT_GT(bar->value(), 0);
        EXPECT_EQ(c.value(controls[1]), 5);
        // Qt's wheel focus policy would hand the control the focus on the turn, and the next turn
        // would then change its value.
        EXPECT_FALSE(controls[1]->hasFocus());

        // Back at the top, so that scrolling by the focused control's turn would show as a value
        // other than 0.
        bar->setValue(0);
        controls[0]->setFocus();
        ASSERT_TRUE(controls[0]->hasFocus());
        test::turn_wheel(controls[0], -1);
        EXPECT_NE(c.value(controls[0]), 5);
        EXPECT_EQ(bar->value(), 0);
    }
}

}  // namespace

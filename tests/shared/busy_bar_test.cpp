// A progress bar runs while busy and, once set back, stands still without waking the program:
// with the toolkit's own look and with a style sheet as the main window's bar has, and again on
// the next busy period.
#include "shared/ui/busy_bar.h"
#include "support/idle_wakeups.h"

#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvik;

namespace {

TEST(BusyBar, RunsWhileBusyAndSleepsAfter) {
    const struct {
        const char* name;
        const char* style_sheet;
    } looks[] = {
        {"the toolkit's look", ""},
        {"a style sheet",
         "QProgressBar { background: #FEF9E0; border: none; } QProgressBar::chunk { background: #BF7503; }"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        QProgressBar bar;
        bar.setStyleSheet(QString::fromLatin1(look.style_sheet));
        bar.setTextVisible(false);
        bar.setFixedSize(153, 4);
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        for (int period = 1; period <= 2; ++period) {
            SCOPED_TRACE(period);
            ui::start_busy(&bar);
            EXPECT_EQ(bar.maximum(), 0);
            // It moves: the bar repaints many times a second.
            EXPECT_GE(test::idle_wake_ups(500).repaints_per_second, 10.0);
            ui::stop_busy(&bar);
            EXPECT_EQ(bar.maximum(), 100);
            EXPECT_EQ(bar.value(), 0);
            const test::WakeUps idle = test::idle_wake_ups(1000);
            EXPECT_LE(idle.timers_per_second, 2.0);
            EXPECT_LE(idle.repaints_per_second, 2.0);
        }
    }
}

}  // namespace

// A progress bar's busy state: the bar runs without a value while work goes on and stands still
// after it. The toolkit's styles (Qt 6.4) animate a busy bar and end that animation only once the
// bar is hidden: a bar set back from busy that stays on screen goes on repainting itself thirty to
// sixty times a second for as long as the program runs, though nothing on it moves, and wakes the
// idle program and the display server with it.
#pragma once

class QProgressBar;

namespace sorvik::ui {

// The bar runs without a value.
void start_busy(QProgressBar* bar);
// The bar stands at 0 of 0..`maximum`, and the style's animation ends with the busy state; the
// next start_busy animates the bar again.
void stop_busy(QProgressBar* bar, int maximum = 100);

}  // namespace sorvik::ui

// Test entry: every test program gets a QApplication (offscreen when no display is set),
// SDL's dummy audio driver and a HOME of its own, so no test touches the real home folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shared/ui/paste_guard.h"
#include "support/paused_child.h"

int main(int argc, char** argv) {
    // Started by a test as the process of one of its jobs: that job, and no tests.
    if (const int code = sorvik::test::run_child_job_if_asked(argc, argv); code >= 0) return code;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The voice clips play into SDL's dummy driver: test machines have no sound card. (Set
    // here: gtest_discover_tests passes only the first variable of an ENVIRONMENT list.)
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    // The text boxes paste as in the program.
    sorvik::ui::install_paste_guard();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

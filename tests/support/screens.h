// Screenshot tests: the real windows built, shown and saved on a display (the xcb platform, as
// under xvfb-run) into the folder SORVIK_SCREENS_DIR names, for a person to look at. Where there
// is no display or no folder such a test skips; with SORVIK_REQUIRE_DISPLAY set (as
// scripts/test.sh sets it) it fails instead, so that a run meant to take them cannot pass without
// them. Their names say "Screens" or "Screenshot": scripts/test.sh runs those, and only those, in a
// pass of their own under Xvfb.
#pragma once

#include <QGuiApplication>
#include <QString>
#include <gtest/gtest.h>

namespace sorvik::test {

// Why this process takes no screenshots (no display, or no folder named); empty when it does.
inline QString why_no_screenshots() {
    QStringList missing;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        missing << QStringLiteral("the platform is %1, not xcb").arg(QGuiApplication::platformName());
    if (qEnvironmentVariableIsEmpty("SORVIK_SCREENS_DIR")) missing << QStringLiteral("SORVIK_SCREENS_DIR is not set");
    if (missing.isEmpty()) return {};
    return QStringLiteral("screenshots only under Xvfb with SORVIK_SCREENS_DIR set (") + missing.join(QStringLiteral("; ")) +
           QLatin1Char(')');
}

// The folder the screenshots go to; empty when this process takes none.
inline QString screens_dir() {
    return why_no_screenshots().isEmpty() ? qEnvironmentVariable("SORVIK_SCREENS_DIR") : QString();
}

// True when a screenshot test that cannot take its screenshots fails rather than skips.
inline bool display_required() { return !qEnvironmentVariableIsEmpty("SORVIK_REQUIRE_DISPLAY"); }

}  // namespace sorvik::test

// In a screenshot test's body or SetUp: ends the test here when this process takes no
// screenshots, as a skip, or as a failure when the run requires the display.
#define SORVIK_NEED_SCREENS()                                                                  \
    do {                                                                                       \
        if (const QString why_ = ::sorvik::test::why_no_screenshots(); !why_.isEmpty()) {      \
            if (::sorvik::test::display_required())                                            \
                FAIL() << why_.toStdString() << ", and this run requires them (SORVIK_REQUIRE_DISPLAY)"; \
            GTEST_SKIP() << why_.toStdString();                                                \
        }                                                                                      \
    } while (false)

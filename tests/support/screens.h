// Screenshot tests: the real windows built, shown and saved on a display (the xcb platform, as
// under xvfb-run) into the folder SORVIK_SCREENS_DIR names, for a person to look at. Where there
// is no display or no folder such a test skips, or fails where the run requires the display
// (SORVIK_REQUIRE_DISPLAY, support/require.h). Their names say "Screens" or "Screenshot":
// scripts/test.sh runs those, and only those, in a pass of their own under Xvfb.
#pragma once

#include <QGuiApplication>
#include <QString>
#include <gtest/gtest.h>

#include "support/require.h"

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

}  // namespace sorvik::test

// In a screenshot test's body or SetUp: ends the test here when this process takes no
// screenshots (support/require.h).
#define SORVIK_NEED_SCREENS() SORVIK_NEED(::sorvik::test::why_no_screenshots(), "SORVIK_REQUIRE_DISPLAY")

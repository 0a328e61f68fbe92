// The one rule for a test that needs something a machine may lack (LibreOffice, a display): where
// it is missing, the test ends as skipped, and where the run requires it (SORVIK_REQUIRE_LIBREOFFICE,
// SORVIK_REQUIRE_DISPLAY set, as scripts/test.sh sets them after installing everything) it fails
// instead, so that a run meant to have it cannot pass without it. Every such test goes through
// SORVIK_NEED; no other skip is written for a missing program or privilege (what the system's
// Python and its modules give, the tests take as given, and fail without).
#pragma once

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace sorvik::test {

// True when the run requires what the environment variable stands for.
inline bool required(const char* variable) { return !qEnvironmentVariableIsEmpty(variable); }

}  // namespace sorvik::test

// In a test's body or SetUp: `missing` says what is missing (empty when nothing is); the test then
// ends here, as a skip, or as a failure when the variable `requirement` is set.
#define SORVIK_NEED(missing, requirement)                                                               \
    do {                                                                                                \
        if (const QString why_ = (missing); !why_.isEmpty()) {                                          \
            if (::sorvik::test::required(requirement))                                                  \
                FAIL() << why_.toStdString() << ", and this run requires it (" << (requirement) << ")"; \
            GTEST_SKIP() << why_.toStdString();                                                         \
        }                                                                                               \
    } while (false)

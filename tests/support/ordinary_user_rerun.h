// Tests whose cases need a file that its user may not write. Root passes by permission bits, and
// an immutable file (chattr +i) is not to be had on every file system (not in many containers):
// so under root such a test runs again, alone, as the ordinary user (support/ordinary_user.h) in a
// child process, the test program itself started through setpriv, and takes that run's result.
// As any other user the test runs where it is.
#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace sorvik::test {

struct RerunOutcome {
    bool passed = false;
    QString output;  // what the child printed, and why it did not pass
};

// True when this process must hand the running test to the ordinary user (it runs as root).
bool must_rerun_as_ordinary_user();
// Runs the test that is running now as the ordinary user in a child: passed when that child ran it
// and it passed (neither failed nor skipped).
RerunOutcome rerun_as_ordinary_user();

}  // namespace sorvik::test

// First in the body of such a test: under root the test ends here with the result of its run as
// the ordinary user; otherwise it goes on.
#define SORVIK_AS_ORDINARY_USER()                                                               \
    do {                                                                                        \
        if (::sorvik::test::must_rerun_as_ordinary_user()) {                                    \
            const ::sorvik::test::RerunOutcome rerun_ = ::sorvik::test::rerun_as_ordinary_user(); \
            ASSERT_TRUE(rerun_.passed) << rerun_.output.toStdString();                          \
            return;                                                                             \
        }                                                                                       \
    } while (false)

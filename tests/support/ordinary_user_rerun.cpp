#include "support/ordinary_user_rerun.h"

#include "support/ordinary_user.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <unistd.h>

namespace sorvik::test {
namespace {

// Set in the child: a child that is still root has not been handed to the ordinary user.
constexpr const char* kRerunVar = "SORVIK_TEST_ORDINARY_USER_RERUN";

}  // namespace

bool must_rerun_as_ordinary_user() { return ::geteuid() == 0; }

RerunOutcome rerun_as_ordinary_user() {
    RerunOutcome out;
    if (!qEnvironmentVariableIsEmpty(kRerunVar)) {
        out.output = QStringLiteral("the run as the ordinary user is still root");
        return out;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const OrdinaryUser user = ordinary_user();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRerunVar), QStringLiteral("1"));
    // Root's runtime folder is not the ordinary user's; the child's HOME is its own (test_main.cpp).
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/usr/bin/setpriv"),
                {QStringLiteral("--reuid=%1").arg(user.uid), QStringLiteral("--regid=%1").arg(user.gid),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program,
                 QStringLiteral("--gtest_filter=") + name, QStringLiteral("--gtest_color=no")});
    if (!child.waitForStarted(30000)) {
        out.output = QStringLiteral("setpriv did not start: ") + child.errorString();
        return out;
    }
    // ctest's time-out ends a run that hangs; this one only keeps the child from outliving it.
    const bool finished = child.waitForFinished(850000);
    if (!finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    out.output = QStringLiteral("the run of %1 as uid %2:\n").arg(name).arg(user.uid) + QString::fromUtf8(child.readAll());
    std::printf("%s\n", qPrintable(out.output));
    out.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 out.output.contains(QStringLiteral("[  PASSED  ] 1 test.")) &&
                 !out.output.contains(QStringLiteral("[  SKIPPED ]"));
    return out;
}

}  // namespace sorvik::test

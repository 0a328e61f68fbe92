// Screenshots of the real windows for a person to look at: run test_app under Xvfb with the
// xcb platform and SORVIK_SCREENS_DIR set (QT_QPA_PLATFORM=xcb, xvfb-run, the filter
// "RootScreens.*"). Skipped everywhere else.
#include "app/ui/notice_window.h"
#include "support/event_pump.h"
#include "app/ui/version_dialogs.h"
#include "root_fixture.h"
#include "support/screens.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>

using namespace sorvik;

namespace {

// Starts the root window against the development server, lays the windows out and saves what the
// screen shows as PNG files. SetUp() settles first whether pictures are wanted and only then runs
// the shared set-up. Each test sets the version answer before start_root(), because the start
// makes the version check, and calls shoot() once its windows are exposed and moved.
class RootScreens : public test::RootFixture {
protected:
    void SetUp() override {
        // Comes before the shared set-up, so a skipped run starts no server.
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        test::RootFixture::SetUp();
        QDir().mkpath(dir);
    }
    void shoot(const QString& name) {
        // A failed ASSERT leaves only shoot(); the test itself goes on.
        ASSERT_TRUE(sorvik::test::settle_windows());
        // Window 0 is the whole screen, so a notice lying over the login frame is in the picture
        // with it.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name))) << name.toStdString();
    }
    QString dir;
};

TEST_F(RootScreens, NoticeOverTheLoginFrameThenTheLoginFrame) {
    accounts().set_version_case(
        dev::VersionCase::MayRun,
        "[공지] 12월 20일(토) 02:00~04:00 서버 점검이 있습니다.\n\n"
        "점검 중에는 문제 출제가 되지 않습니다. 자세한 내용: https://sorvik.example/notice/2024-12 을 확인하세요.\n"
        "<b>이 글자는 굵게 보이지 않습니다</b>");
    MainApp& r = start_root();
    r.move(0, 0);
    ASSERT_TRUE(r.notice);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.notice));
    r.notice->move(200, 120);
    shoot("notice_window.png");

    r.notice->close();
    login_frame().login_entry->setText("teacher");
    login_frame().pw_entry->setText("sorvik-dev");
    login_frame().remember_me_checkbox->setChecked(true);
    shoot("login_frame.png");
}

TEST_F(RootScreens, WarningDialog) {
    accounts().set_version_case(dev::VersionCase::Warned, "", "새 버전 2.5.0이 나왔습니다. 곧 업데이트해 주세요.");
    MainApp& r = start_root();
    r.move(0, 0);
    ASSERT_TRUE(r.version_dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.version_dialog));
    r.version_dialog->move(300, 180);
    shoot("version_warning_dialog.png");
}

}  // namespace

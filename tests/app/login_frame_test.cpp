// The login frame against the development server over real HTTP on 127.0.0.1: the field and
// box rules, the exchange and what it remembers, block messages, stalls, logout and closing.
#include "app/credentials.h"
#include "app/notices.h"
#include "app/ui/notice_window.h"
#include "app/ui/usage_guide.h"
#include "root_fixture.h"
#include "support/event_pump.h"
#include "support/idle_wakeups.h"
#include "support/paste_checks.h"

#include <QImage>
#include <QLabel>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

using namespace sorvik;
using ui::DialogKind;

namespace {

// Goes through the login as a user does, from the typed fields to the frame shown afterwards, and
// checks it against the requests the server recorded. A test first scripts replies or saves
// credentials, as the frame picks those up at the start; then started() or start_root() builds the
// program, type() fills the fields and press_login() clicks. The exchange runs beside the event
// loop, so a test waits with wait_for or wait_for_exchange before it reads the frame, runtime() or
// the boxes. The server lives through a second start within a test, so expected request counts are
// totals.
class LoginFrame : public test::RootFixture {
protected:
    // Starts the program to its login frame and lets the automatic-login slot pass.
    LoginWindowApp& started() {
        start_root();
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(root->login_frame);
        test::run_past(150);  // the slot comes 100 ms after the frame is built
        return login_frame();
    }

    // Sets all four controls on each call. A call with only name and password therefore unticks
    // both boxes, and nothing stays over from an earlier attempt.
    void type(const QString& user, const QString& password, bool remember = false, bool auto_login = false) {
        auto& lf = login_frame();
        lf.login_entry->setText(user);
        lf.pw_entry->setText(password);
        lf.remember_me_checkbox->setChecked(remember);
        lf.auto_login_checkbox->setChecked(auto_login);
    }

    void press_login() { QTest::mouseClick(login_frame().login_button, Qt::LeftButton); }

    // Used to see what an attempt or a closing left on disk, apart from what the fields show.
    std::optional<app::Credentials> remembered() {
        // Read without the side effects of the frame.
        return app::load_credentials();
    }

    std::string user() { return accounts().username; }
    std::string password() { return accounts().password; }
};

TEST_F(LoginFrame, FieldRulesComeBeforeAnyRequest) {
    auto& lf = started();
    EXPECT_EQ(current_frame(), &lf);
    EXPECT_EQ(lf.pw_entry->echoMode(), QLineEdit::Password);
    // The style hint is the character drawn for each hidden letter; the frame asks for a star
    // whatever the platform's style would use.
    EXPECT_EQ(lf.pw_entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, lf.pw_entry), '*');
    EXPECT_EQ(lf.remember_me_var(), "0");
    EXPECT_EQ(lf.auto_login_var(), "0");

    // With both fields empty only the name is asked for, which shows that it is checked before the
    // password.
    const struct {
        const char* user;
        const char* password;
        const char* message;
    } empty_cases[] = {{"", "pw", "아이디를 입력하세요."}, {"", "", "아이디를 입력하세요."}, {"teacher", "", "비밀번호를 입력하세요."}};
    for (const auto& c : empty_cases) {
        // Each case reads dialogs[0], so the box of the last case has to go first.
        dialogs.clear();
        type(c.user, c.password);
        press_login();
        ASSERT_EQ(dialogs.size(), 1u) << c.user << "/" << c.password;
        EXPECT_EQ(dialogs[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogs[0].title, "Login Failed");
        EXPECT_EQ(dialogs[0].text, c.message);
    }
    // Looked at once after the three cases: not one of them got as far as the server.
    EXPECT_EQ(accounts().count(dev::kTokenPath), 0u);

    // A name of spaces is not empty: the request goes out (and is refused).
    dialogs.clear();
    type("   ", " ");
    // Return in the password entry starts a login just as the button does.
    QTest::keyClick(lf.pw_entry, Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return accounts().count(dev::kTokenPath) == 1; }));
    ASSERT_TRUE(wait_for_exchange());
    // The name arrives as typed, with its three spaces and not trimmed.
    EXPECT_EQ(accounts().requests(dev::kTokenPath)[0].form.at("username"), "   ");
}

TEST_F(LoginFrame, AutoLoginBoxCarriesRememberMe) {
    auto& lf = started();
    QTest::mouseClick(lf.auto_login_checkbox, Qt::LeftButton);
    EXPECT_TRUE(lf.auto_login_checkbox->isChecked());
    EXPECT_TRUE(lf.remember_me_checkbox->isChecked());
    // Unticking goes along as well: this second click takes remember me off together with
    // automatic login.
    QTest::mouseClick(lf.auto_login_checkbox, Qt::LeftButton);
    EXPECT_FALSE(lf.remember_me_checkbox->isChecked());
    // The other way round there is no such link: ticking remember me leaves automatic login off.
    QTest::mouseClick(lf.remember_me_checkbox, Qt::LeftButton);
    EXPECT_TRUE(lf.remember_me_checkbox->isChecked());
    EXPECT_FALSE(lf.auto_login_checkbox->isChecked());
}

TEST_F(LoginFrame, SuccessfulLoginRaisesTheMainWindowWithTheTokenOnEveryCall) {
    auto& lf = started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    // The click only starts the exchange, so everything below holds only once the main window has
    // come up.
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));

    EXPECT_EQ(runtime().user_token, QString::fromStdString(accounts().token));
    EXPECT_TRUE(runtime().is_logged_in);
    EXPECT_EQ(root->main_frame->username, QString::fromStdString(user()));
    EXPECT_EQ(root->main_frame->username_label->text(), QString::fromStdString(user()));
    EXPECT_TRUE(dialogs.empty());

    const auto token = accounts().requests(dev::kTokenPath);
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token[0].form.at("username"), user());
    EXPECT_EQ(token[0].form.at("password"), password());
    // The two calls that follow the token. Both have to be made exactly once and carry the token
    // just received.
    for (const std::string& path : {dev::kLogLogin, dev::kBlockMessage}) {
        const auto r = accounts().requests(path);
        ASSERT_EQ(r.size(), 1u) << path;
        // The whole body is compared and not one field, so a password or anything else added to
        // these calls would fail here.
        EXPECT_EQ(r[0].json, nlohmann::json({{"username", user()}})) << path;
        EXPECT_EQ(r[0].header("Authorization"), "Bearer " + accounts().token) << path;
    }
    // The usage guide opens after the login, not modal; the frame keeps its fields.
    ASSERT_TRUE(root->guide);
    EXPECT_FALSE(root->guide->isModal());
    EXPECT_EQ(lf.login_entry->text(), QString::fromStdString(user()));
}

TEST_F(LoginFrame, DismissedGuideStaysClosedAfterLogin) {
    // Saved before the program starts, as a user who dismissed the guide in an earlier session
    // would have left it.
    ASSERT_TRUE(app::save_notice_preferences_mainframe(true));
    started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    EXPECT_TRUE(root->guide.isNull());
}

TEST_F(LoginFrame, WrongPasswordWithRememberMeIsRememberedAndRetriedAtTheNextStart) {
    started();
    type(QString::fromStdString(user()), "wrong-password", true, true);
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    // Counted by kind, so that a box of another kind does not disturb the index.
    ASSERT_EQ(calls(DialogKind::Error).size(), 1u);
    EXPECT_EQ(calls(DialogKind::Error)[0].title, "Login Failed");
    EXPECT_EQ(calls(DialogKind::Error)[0].text, app::LOGIN_SERVER_PROBLEM);
    EXPECT_EQ(current_frame(), root->login_frame);
    EXPECT_FALSE(runtime().user_token);
    EXPECT_EQ(accounts().count(dev::kLogLogin), 0u);  // no token, no further request
    // Written although the login was refused: what is remembered depends on the box and not on the
    // result.
    EXPECT_EQ(remembered(), (app::Credentials{QString::fromStdString(user()), "wrong-password", true, true}));

    // The next start logs in by itself with the remembered (wrong) password, and fails again.
    dialogs.clear();
    // A second start on the same data folder and server, so the saved file is found again and the
    // request count goes on from 1.
    start_root();
    EXPECT_EQ(login_frame().pw_entry->text(), "wrong-password");
    EXPECT_TRUE(login_frame().auto_login_checkbox->isChecked());
    // One request came from the click and one from the automatic login, hence 2.
    ASSERT_TRUE(wait_for([&] { return accounts().count(dev::kTokenPath) == 2; }));
    // The server counts a request before the frame has handled the answer, so the box has to be
    // waited for separately.
    ASSERT_TRUE(wait_for([&] { return calls(DialogKind::Error).size() == 1; }));
    EXPECT_EQ(current_frame(), root->login_frame);
}

TEST_F(LoginFrame, RememberedCredentialsFollowEachAttempt) {
    started();
    // Ticked: written, the fields as typed.
    type(QString::fromStdString(user()), QString::fromStdString(password()), true);
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    // The last two values are remember me and automatic login, in the order type() takes them.
    EXPECT_EQ(remembered(), (app::Credentials{QString::fromStdString(user()), QString::fromStdString(password()), true, false}));

    // Another user with the box ticked replaces them (the attempt itself fails).
    root->show_frame(root->login_frame);
    // A name the server does not know. The attempt fails, yet its fields take the place of those
    // of the login that worked.
    type("다른선생", "pw2", true);
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    EXPECT_EQ(remembered(), (app::Credentials{"다른선생", "pw2", true, false}));

    // Any attempt with the box unticked deletes them.
    type("다른선생", "pw2", false);
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    // The file itself must be gone. An empty entry in it would not be enough.
    EXPECT_FALSE(QFile::exists(app::credentials_path()));
}

TEST_F(LoginFrame, BlockMessageKeepsTheUserOnTheLoginFrame) {
    // Holds a tag and a link on purpose: the box must be given the text exactly as the server sent
    // it.
    const QString message = QStringLiteral("<b>이용 기간이 끝났습니다.</b> 문의: https://sorvik.example");
    accounts().set_block_message(message.toStdString());
    started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    ASSERT_EQ(calls(DialogKind::Info).size(), 1u);
    EXPECT_EQ(calls(DialogKind::Info)[0].title, "이용 불가 알림");
    EXPECT_EQ(calls(DialogKind::Info)[0].text, message);
    EXPECT_EQ(current_frame(), root->login_frame);
    // The token was granted, but a block message outweighs it: the user does not count as logged
    // in and the main window gets no name.
    EXPECT_FALSE(runtime().is_logged_in);
    EXPECT_FALSE(root->main_frame->username);
    EXPECT_TRUE(root->guide.isNull());

    // Again: the whole exchange, the login log included.
    press_login();
    ASSERT_TRUE(wait_for_exchange());
    // Totals over both attempts. The second one asks for a token again instead of using the first.
    EXPECT_EQ(accounts().count(dev::kTokenPath), 2u);
    EXPECT_EQ(accounts().count(dev::kLogLogin), 2u);
    EXPECT_EQ(calls(DialogKind::Info).size(), 2u);

    // Lifted: the next attempt goes in.
    accounts().set_block_message("");
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
}

TEST_F(LoginFrame, FailingLogAndBlockCallsDoNotStopTheLogin) {
    accounts().set_log_login_reply(dev::AccountReply::status_code(500));
    // The body does hold a message, but with status 500 it counts as none. Were the body read
    // whatever the status, an Info box would come up and the login would stop.
    accounts().set_block_reply(dev::AccountReply::raw(500, R"({"block_messages":"막힘"})"));
    started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    EXPECT_TRUE(calls(DialogKind::Info).empty());
}

TEST_F(LoginFrame, StalledTokenRequestTimesOutWhileTheWindowStaysResponsive) {
    accounts().set_token_reply(dev::AccountReply::stall());
    auto& lf = started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    // Counts turns of the event loop during the wait. At one tick in 50 ms, a wait of 800 ms gives
    // about 16, so the 10 asked for below leave room for a slow machine.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QElapsedTimer t;
    t.start();
    press_login();
    // The wait for the answer takes more than 800 ms, as checked below, so a click that waited for
    // it could not be back within 500.
    EXPECT_LT(t.elapsed(), 500) << "the click waited for the server";
    EXPECT_TRUE(lf.exchange_running());
    press_login();  // does nothing while the first is under way
    QTest::keyClick(lf.pw_entry, Qt::Key_Return);
    ASSERT_TRUE(wait_for_exchange(6000));
    // The lower bound shows that the exchange really waited for the stalled answer, the upper one
    // that the time-out ended it.
    EXPECT_GT(t.elapsed(), 800);
    EXPECT_LT(t.elapsed(), 5000) << "the read time-out did not fire";
    EXPECT_GE(ticks, 10) << "the event loop did not run while waiting";
    // Login was asked for three times, by two clicks and one Return, but while an exchange is
    // running the others start nothing.
    EXPECT_EQ(accounts().count(dev::kTokenPath), 1u);
    ASSERT_EQ(calls(DialogKind::Error).size(), 1u);
    EXPECT_EQ(calls(DialogKind::Error)[0].text, app::LOGIN_SERVER_PROBLEM);
    EXPECT_EQ(current_frame(), root->login_frame);
}

TEST_F(LoginFrame, StalledBlockMessageCountsAsNone) {
    accounts().set_block_reply(dev::AccountReply::stall());
    started();
    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    // The block call ends by its time-out and the login then goes on as if there were no message,
    // so this wait has to cover that time.
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    EXPECT_TRUE(runtime().is_logged_in);
}

TEST_F(LoginFrame, LogoutReturnsToTheFilledLoginFrameWithoutLoggingIn) {
    // Both boxes are remembered as ticked, so the start that follows logs in without a click.
    ASSERT_TRUE(app::save_credentials(QString::fromStdString(user()), QString::fromStdString(password()), true, true));
    start_root();
    // The automatic login.
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    EXPECT_EQ(accounts().count(dev::kTokenPath), 1u);

    root->main_frame->perform_logout();
    EXPECT_EQ(current_frame(), root->login_frame);
    EXPECT_FALSE(runtime().user_token);
    EXPECT_FALSE(runtime().is_logged_in);
    EXPECT_EQ(login_frame().login_entry->text(), QString::fromStdString(user()));
    EXPECT_EQ(login_frame().pw_entry->text(), QString::fromStdString(password()));
    // Logging out clears the token and the login flag in runtime(), but the main window's label
    // keeps the name.
    EXPECT_EQ(root->main_frame->username_label->text(), QString::fromStdString(user()));
    test::run_past(300);  // an automatic login of the frame would have been under way by now
    EXPECT_FALSE(login_frame().exchange_running());
    // Still the one request of the start: showing the login frame again does not set off another
    // automatic login.
    EXPECT_EQ(accounts().count(dev::kTokenPath), 1u);

    // The next login runs the whole exchange again.
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    // One from the automatic login and one from the click.
    EXPECT_EQ(accounts().count(dev::kLogLogin), 2u);
}

TEST_F(LoginFrame, ClosingSavesWhatTheFieldsHoldOrDeletes) {
    // Ticked: the file holds the fields at the moment of closing, from the main window too.
    started();
    type(QString::fromStdString(user()), QString::fromStdString(password()), true);
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    // Changed after the attempt had already written the file. File and fields now differ, so only
    // a second write on closing can give the result expected below.
    login_frame().pw_entry->setText("changed-later");
    login_frame().auto_login_checkbox->setChecked(true);
    root->close();
    // Closing must report the end of the program once, neither twice nor not at all.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(remembered(), (app::Credentials{QString::fromStdString(user()), "changed-later", true, true}));

    // Unticked: deleted.
    ended = 0;
    started();
    // The entry is filled from the file the last closing wrote, and not from the password that
    // logged in.
    EXPECT_EQ(login_frame().pw_entry->text(), "changed-later");
    // Both boxes came back ticked from the file, so both are unticked before the program is closed
    // again.
    login_frame().remember_me_checkbox->setChecked(false);
    login_frame().auto_login_checkbox->setChecked(false);
    root->close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(QFile::exists(app::credentials_path()));
}

TEST_F(LoginFrame, LostKeyDeletesTheOldCredentialsAndStartsEmpty) {
    // Written with the key in use now, the one about to be replaced.
    ASSERT_TRUE(app::save_credentials(QString::fromStdString(user()), QString::fromStdString(password()), true, true));
    // "key.key" replaced: the next start makes a new key.
    ASSERT_TRUE(QFile::remove(app_data_file("key.key")));
    QString error;
    // The saved credentials cannot be decrypted with the new key. The frame has to notice this at
    // its start, drop the file and leave fields and boxes empty.
    auto key = load_or_create_key(&error);
    ASSERT_TRUE(key) << error.toStdString();
    // Must come before started(), because the frame reads the credentials while the program
    // starts.
    set_cipher_suite(*key);

    auto& lf = started();
    EXPECT_FALSE(QFile::exists(app::credentials_path()));
    EXPECT_EQ(lf.login_entry->text(), "");
    EXPECT_EQ(lf.pw_entry->text(), "");
    EXPECT_FALSE(lf.remember_me_checkbox->isChecked());
    EXPECT_FALSE(lf.auto_login_checkbox->isChecked());
    // Twice the 100 ms after which an automatic login would begin, so one that was coming would
    // show by now.
    test::run_past(200);
    EXPECT_FALSE(lf.exchange_running());
    EXPECT_EQ(accounts().count(dev::kTokenPath), 0u);  // no automatic login
}

TEST_F(LoginFrame, AutoLoginRunsUnderTheNoticeWindow) {
    // The version check lets the program run but brings a notice, so a window lies over the login
    // frame from the start.
    accounts().set_version_case(dev::VersionCase::MayRun, "오늘의 공지");
    ASSERT_TRUE(app::save_credentials(QString::fromStdString(user()), QString::fromStdString(password()), true, true));
    start_root();
    ASSERT_TRUE(root->notice);
    // Nobody closes the notice, so reaching the main window shows that it does not hold the login
    // back.
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    // Tested for null once more, as the notice could have gone away during the wait.
    EXPECT_TRUE(root->notice && root->notice->isVisible());
}

TEST_F(LoginFrame, LinksOpenTheSitesPages) {
    auto& lf = started();
    QTest::mouseClick(lf.signup_button, Qt::LeftButton);
    QTest::mouseClick(lf.forgot_button, Qt::LeftButton);
    QTest::mouseClick(lf.logo_button, Qt::LeftButton);
    const QString site = QString::fromStdString(server.base_url());
    // Asserted, as the next lines go by index. The addresses are collected in `opened` in the
    // order of the clicks.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].toString(), site + "/register/");
    EXPECT_EQ(opened[1].toString(), site + "/password-reset/");
    EXPECT_EQ(opened[2].toString(), site);
}

// At 1100 x 650 with the installed fonts no text of the frame overlaps another or is cut:
// "remember me" ends before "auto login", which ends inside its panel, and the contact line
// shows whole inside the introduction panel.
// The band moves while the login frame is shown and stands still behind the main window, which
// then wakes the process only a few times a second; logging out sets it moving again.
TEST_F(LoginFrame, TheBandMovesOnlyWhileTheLoginFrameIsShown) {
    auto& lf = started();
    ASSERT_TRUE(lf.isVisible());
    EXPECT_TRUE(lf.band_running());
    // Only a change from this value is waited for, so the test does not depend on how far or which
    // way the band moves.
    const int start = lf.progress_bar->value();
    EXPECT_TRUE(wait_for([&] { return lf.progress_bar->value() != start; })) << "the band moves";

    type(QString::fromStdString(user()), QString::fromStdString(password()));
    press_login();
    ASSERT_TRUE(wait_for([&] { return current_frame() == root->main_frame; }));
    // The guide opens by itself after a login. It is closed so that the measurement below sees the
    // main window alone.
    if (root->guide) root->guide->close();
    EXPECT_FALSE(lf.band_running());
    const int stopped = lf.progress_bar->value();
    // Measured over 1500 ms, so the limit of 4 a second allows at most 6 timer events in that
    // time.
    const double rate = test::idle_wake_ups(1500).timers_per_second;
    EXPECT_LE(rate, 4.0) << "timer events a second behind an idle main window";
    EXPECT_EQ(lf.progress_bar->value(), stopped) << "the hidden band stood still";

    root->main_frame->perform_logout();
    ASSERT_EQ(current_frame(), root->login_frame);
    EXPECT_TRUE(lf.band_running());
    EXPECT_TRUE(wait_for([&] { return lf.progress_bar->value() != stopped; })) << "the band moves again";
}

// Control+V and Shift+Insert in the two entries: a clipboard without text changes nothing (a
// selected name stays), text pastes as plain text.
TEST_F(LoginFrame, PasteKeysInTheEntriesTakeOnlyText) {
    auto& lf = started();
    test::expect_safe_paste_in({lf.login_entry, lf.pw_entry});
}

TEST_F(LoginFrame, TextsFitAtTheSmallestWindow) {
    auto& lf = started();
    root->resize(1100, 650);
    root->show();
    // Positions and sizes are final only when the window has been laid out and shown, so nothing
    // is measured before this.
    ASSERT_TRUE(test::settle_windows());
    const QImage shot = root->grab().toImage();
    // The picture is kept only when a folder is named; the checks below run either way.
    if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty())
        shot.save(dir + QStringLiteral("/login_frame_1100x650.png"));

    // The panel the boxes lie in. geometry() is relative to the parent, so the comparisons hold as
    // long as both boxes share this one.
    QWidget* form = lf.remember_me_checkbox->parentWidget();
    const QRect remember = lf.remember_me_checkbox->geometry();
    const QRect automatic = lf.auto_login_checkbox->geometry();
    EXPECT_EQ(remember.topLeft(), QPoint(315, 290)) << "the boxes keep their places";
    EXPECT_EQ(automatic.topLeft(), QPoint(420, 290));
    // QRect::right() is left + width - 1. From x 315, a box 105 wide ends at 419 and still clears
    // the one at 420; one pixel more fails.
    EXPECT_LT(remember.right(), automatic.left()) << "remember me runs under auto login";
    EXPECT_LE(automatic.right(), form->width());
    // sizeHint() is the width the text needs in the fonts in use, so a widget narrower than that
    // cuts its text. The casts give the list one common type.
    for (QWidget* w : {static_cast<QWidget*>(lf.remember_me_checkbox), static_cast<QWidget*>(lf.auto_login_checkbox),
                       static_cast<QWidget*>(lf.contact_label)})
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString() << " is cut";
    QWidget* intro = lf.contact_label->parentWidget();
    EXPECT_LE(lf.contact_label->geometry().right(), intro->width()) << "the contact line is cut at the panel's edge";
    EXPECT_EQ(lf.contact_label->x(), 340);
    // The address comes from the settings and stands at the end of the line, the part that would
    // be cut off first.
    EXPECT_TRUE(lf.contact_label->text().endsWith(settings().support_email));
}

}  // namespace

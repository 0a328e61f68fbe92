// The login frame: user name and password, "remember me" and "auto login", the token
// exchange with the web site, the login log and block message of the application server,
// the remembered credentials ("credentials.enc") and what closing the root window does.
//
// The exchange runs on a worker thread so the window stays responsive; its outcome comes back
// to the UI thread by a queued call. While one is under way the login button does nothing.
//
// LoginWindowApp has Korean-named members, which moc cannot read: it has no Q_OBJECT and
// connects through lambdas.
#pragma once

#include "app/login_client.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QHideEvent;
class QResizeEvent;
class QShowEvent;
class QTimer;

namespace sorvik {

class MainApp;

class LoginWindowApp : public QWidget {
public:
    // Builds the frame inside the root window `controller`, fills the fields from the
    // remembered credentials, schedules the automatic login 100 ms later and makes closing the
    // root window run on_exit.
    LoginWindowApp(MainApp* controller, QWidget* parent);
    ~LoginWindowApp() override;
    LoginWindowApp(const LoginWindowApp&) = delete;
    LoginWindowApp& operator=(const LoginWindowApp&) = delete;

    MainApp* controller = nullptr;
    QString default_font;

    QLineEdit* login_entry = nullptr;
    QLineEdit* pw_entry = nullptr;
    QCheckBox* remember_me_checkbox = nullptr;
    QCheckBox* auto_login_checkbox = nullptr;
    QPushButton* login_button = nullptr;
    QPushButton* logo_button = nullptr;
    QPushButton* signup_button = nullptr;
    QPushButton* forgot_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* contact_label = nullptr;
    // The band's animation: runs while the frame is shown.
    bool band_running() const;

    // The boxes' values: "1" ticked, "0" not.
    QString remember_me_var() const;
    QString auto_login_var() const;

    // The login button and Return: checks the fields, then perform_login.
    void 실행_perform_login();
    // One login attempt (the remembered credentials first, then the exchange in the background).
    void perform_login(const QString& username, const QString& password, bool remember, bool auto_login = false);
    // "auto login" ticks and unticks "remember me" with it.
    void on_auto_login_check();
    // With remembered credentials whose "auto_login" is true: logs in with them.
    void auto_login_check();
    // The root window's close action: the credentials as the fields and boxes say, then the end.
    void on_exit();

    void open_website();
    void open_signup_website();
    void open_forgot_website();

    // An exchange is under way.
    bool exchange_running() const { return running_; }
    // Called on the UI thread after an exchange's outcome has been acted on (tests wait on it).
    std::function<void(const app::LoginOutcome& outcome)> on_exchange_done;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void build_title_band(QGridLayout* grid);
    void build_logo(QGridLayout* grid);
    void build_progress_band(QGridLayout* grid);
    void build_intro(QGridLayout* grid);
    void build_form(QGridLayout* grid);
    void finish_login(const QString& username, const app::LoginOutcome& outcome);
    void join_worker();

    QWidget* intro_panel_ = nullptr;
    QTimer* progress_timer_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

// The main window's side of a successful login: is_logged_in, the user name in the main
// window, and the main window raised. Defined beside MainFrame's set_username.
void enter_main_window(MainApp& root, const QString& username);

}  // namespace sorvik

// The root window. Building it and then calling start() decides whether this version may run
// (the application server's "/check_version"), shows the version dialogs or the server notice,
// and builds the two frames that share its one cell: the login frame and the main window.
// It also owns the notice window, the usage guide and the web pages the shell opens.
//
// MainApp has a Korean-named member, which moc cannot read: it has no Q_OBJECT and connects
// through lambdas.
#pragma once

#include "app/version_check.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

class QCloseEvent;
class QStackedWidget;

namespace sorvik {

class LoginWindowApp;
class MainFrame;

namespace app {
class NoticeWindow;
class UsageGuide;
class VersionDialog;
}  // namespace app

class MainApp : public QMainWindow {
public:
    // Title, size, UI font, icon and the usage-guide text; nothing is asked of any server yet.
    explicit MainApp(QWidget* parent = nullptr);
    ~MainApp() override;
    MainApp(const MainApp&) = delete;
    MainApp& operator=(const MainApp&) = delete;

    // The version check and what follows from it: shows this window, then the outdated or
    // warning dialog, or the notice when one is due together with the frames. A failed check
    // shows the error box and ends the program before any frame exists.
    void start();

    // ---- fields ----
    std::map<QString, QWidget*> frames;  // "LoginWindowApp", "MainFrame"
    QStackedWidget* container = nullptr;  // the one cell both frames share
    LoginWindowApp* login_frame = nullptr;
    MainFrame* main_frame = nullptr;
    QString default_font;
    QString newfile_notice_data;  // path of "newfile_notice_data.json"
    QString 안내메시지;            // the usage-guide text
    QString current_version;      // "2.4.2"
    QString notice_message, warning_message;
    std::optional<QString> latest_version_str, min_allowed_version_str, warning_version_str;
    QStringList allowed_temp_versions;
    bool dont_show_again_var = false;            // the notice window's box
    bool dont_show_again_var_mainframe = false;  // the usage guide's box

    // What closing this window does; the login frame sets it to its on_exit. Unset: the
    // program ends.
    std::function<void()> close_action;
    // Opens a page in the web browser (the address as one argument); tests replace it.
    std::function<bool(const QUrl& url)> open_url;
    // Ends the process; tests replace it. The default leaves the event loop with status 0
    // (or, before the loop runs, makes start-up return).
    std::function<void()> end_process;
    // The answer of a version check started before this window (start-up asks the server while
    // it loads the tagger); unset: start() asks itself.
    std::function<app::VersionCheck()> version_answer;
    // Called once the version is known, before this window is shown: start-up finishes loading
    // the tagger there. False ends the program (the reason was shown).
    std::function<bool()> before_show;
    // Set by start-up: initialize_app() builds of the main window only its menu bar, and the rest
    // once the login frame has been drawn (or sooner, when a login or a menu entry needs it), so
    // that the login frame is on the screen sooner.
    bool main_frame_after_login_drawn = false;
    // Set by start-up: the remembered login lost with a damaged key file, told in a box over the
    // login frame once it is first drawn; empty: nothing to tell.
    QString login_notice;

    // The windows shown at the moment (none when closed).
    QPointer<app::NoticeWindow> notice;
    QPointer<app::UsageGuide> guide;
    QPointer<app::VersionDialog> version_dialog;

    // ---- operations ----
    // 0 outdated, 1 warned, 2 may run; -1 when the check failed (the program is ending).
    int check_app_version();
    void _show_version_dialog(const QString& title, const QString& warning_message, const QString& ok_button_text,
                              const QString& cancel_button_text, bool on_cancel_exit);
    void show_version_outdated_message();
    void show_version_upgrade_message(const QString& warning_message);
    void _exit_application();
    bool exit_requested() const { return exit_requested_; }

    // Builds the login frame and the main window once, and raises the login frame.
    void initialize_app();
    // Raises a frame above the other, lifts it and gives it the keyboard focus.
    void show_frame(QWidget* frame);

    // The notice window, shown without waiting for it to close.
    // `over` is the window it stands over (the root window when none is given): the editor's help
    // opens over the editor, so that a root window minimised or hidden behind it cannot hide a
    // window that holds the whole program modal.
    app::NoticeWindow* notice_window(const QString& notice_message, bool show_checkbox = true, QWidget* over = nullptr);
    void check_notice_and_show_if_needed(const QString& notice_message);
    void save_notice_preferences(const QString& notice_message);
    nlohmann::ordered_json load_notice_data();
    void save_notice_data(const nlohmann::ordered_json& record);

    // The usage guide, not modal; returns at once.
    app::UsageGuide* manual_window(const QString& notice_message);
    nlohmann::ordered_json load_notice_data_mainframe();
    void save_notice_preferences_mainframe();
    void save_notice_data_mainframe(const nlohmann::ordered_json& record);

    void open_download_webpage();
    void open_help_webpage();
    void help_menu_window();
    // Any page of the web site or a link of a notice.
    void open_webpage(const QString& address);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The login frame's first drawing, with main_frame_after_login_drawn.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool exit_requested_ = false;
    bool frames_built_ = false;
};

}  // namespace sorvik

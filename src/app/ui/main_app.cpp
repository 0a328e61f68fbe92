/*
 * Takes the program from a bare root window to its two frames, or ends it. start() asks for the
 * version decision, and the result picks the path: a dialog whose buttons exit or continue, or the
 * frames straight away. The dialogs and notices come back through callbacks set on each window, so
 * start() has usually returned before the user answers. Two flags guard these late paths:
 * exit_requested_ lets the exit run once and blocks building afterwards, and frames_built_ keeps a
 * second call from building the frames again. Web pages opened from here go through
 * open_webpage().
 */
#include "app/ui/main_app.h"

#include "app/notices.h"
#include "app/startup_steps.h"
#include "app/startup_texts.h"
#include "app/ui/login_window.h"
#include "app/ui/main_frame.h"
#include "app/ui/notice_window.h"
#include "app/ui/usage_guide.h"
#include "app/ui/version_dialogs.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/settings.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

namespace sorvik {

MainApp::MainApp(QWidget* parent) : QMainWindow(parent) {
    // 1. Title and size; the one cell takes all space.
    setWindowTitle(QStringLiteral("Sorvik ") + currentappver);
#ifdef Q_OS_MACOS
    const QSize size(1100, 700);
#else
    const QSize size(1100, 650);
#endif
    resize(size);
    // The starting size is also the minimum, so the window can grow but never shrink below the
    // layout it opened with.
    setMinimumSize(size);
    container = new QStackedWidget(this);
    container->setObjectName(QStringLiteral("root_cell"));
    setCentralWidget(container);

    // 2. The UI font.
    font_handler().set_default_font();
    default_font = font_handler().font_family();

    // 3. The icon, for this window and every later top-level window.
#ifdef Q_OS_WIN
    const QString icon_path = base_path() + QStringLiteral("/wexmoorlogo.ico");
#else
    const QString icon_path = assets_dir() + QStringLiteral("/images/wexmoorlogo.png");
#endif
    // Without the icon file both icons stay at the toolkit's default and start-up goes on.
    if (QFile::exists(icon_path)) {
        const QIcon icon(icon_path);
        setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }

    // 4. The usage guide.
    newfile_notice_data = app_data_file(app::NEWFILE_NOTICE_DATA_FILE);
    안내메시지 = app::usage_guide_text(settings().website_url);
    current_version = app::current_version();

    open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

MainApp::~MainApp() {
    // The frames go before the window's other children: the login frame stops its exchange,
    // and nothing they do on the way out finds a half-destroyed root window.
    close_action = {};
    // Both frames are deleted by hand while this object is still a complete QMainWindow, because
    // ~MainFrame removes the menu bar and shortcuts it put on the root window. A deleted widget
    // leaves its parent's child list, so the container does not delete it again. If the frames
    // were never built, the pointers are null and delete does nothing.
    delete login_frame;
    login_frame = nullptr;
    delete main_frame;
    main_frame = nullptr;
    frames.clear();
}

// Nothing here waits for a version dialog: for results 0 and 1 the function returns with the
// dialog open, and its callbacks decide whether initialize_app() runs.
void MainApp::start() {
    // 5. The version decides what comes next.
    const int result = check_app_version();
    startup_mark("version check");
    // A negative result means the exit has already been requested, so the window must not be
    // shown.
    if (result < 0 || exit_requested_) return;
    if (before_show && !before_show()) {
        _exit_application();
        return;
    }
    show();
    startup_mark("root window shown");
    if (result == 0) {
        show_version_outdated_message();
    } else if (result == 1) {
        show_version_upgrade_message(warning_message);
    } else {
        if (!notice_message.trimmed().isEmpty()) check_notice_and_show_if_needed(notice_message);
        // The notice does not wait: the frames are built under it, and an automatic login
        // may run while it is open.
        initialize_app();
        startup_mark("login frame and menu bar built");
    }
}

// Copies the server's answer into the fields before returning, since start() then reads
// warning_message and notice_message from there. On failure the fields keep their previous values.
int MainApp::check_app_version() {
    const app::VersionCheck check = version_answer ? version_answer() : app::check_version(settings().base_url, current_version);
    if (!check.reached) {
        root_logger().error(QStringLiteral("Version check failed: %1").arg(check.failure));
        ui::show_error(this, QStringLiteral("오류"),
                       QStringLiteral("서버에 연결할 수 없습니다. wexmoor 측에 문의하세요. (문의: ") +
                           settings().support_email + QStringLiteral(")"));
        _exit_application();
        return -1;
    }
    const app::VersionAnswer& a = check.answer;
    latest_version_str = a.latest_version;
    min_allowed_version_str = a.min_allowed_version;
    warning_version_str = a.warning_version;
    allowed_temp_versions = a.allowed_temp_versions;
    warning_message = a.warning_message;
    notice_message = a.notice_message;
    // start() compares this number directly: 0 is outdated, 1 is warned, anything higher builds
    // the frames. The enum's values must keep that order.
    return static_cast<int>(check.decision);
}

// One dialog serves both cases, and on_cancel_exit is the difference. With true, every way out
// ends the program; with false, the cancel button continues to the frames, while closing the
// dialog still exits.
void MainApp::_show_version_dialog(const QString& title, const QString& message, const QString& ok_button_text,
                                   const QString& cancel_button_text, bool on_cancel_exit) {
    auto* dialog = new app::VersionDialog(this, title, message, ok_button_text, cancel_button_text, default_font);
    version_dialog = dialog;
    // The download page is opened first, because the exit that follows hides this window and ends
    // the event loop.
    dialog->on_ok = [this] {
        open_download_webpage();
        _exit_application();
    };
    if (on_cancel_exit) dialog->on_cancel = [this] { _exit_application(); };
    else dialog->on_cancel = [this] { initialize_app(); };  // no notice after a warning
    dialog->on_close = [this] { _exit_application(); };
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
}

void MainApp::show_version_outdated_message() {
    _show_version_dialog(app::VERSION_DIALOG_TITLE, app::outdated_message(current_version, latest_version_str),
                         QStringLiteral("OK"), QStringLiteral("Cancel"), true);
}

void MainApp::show_version_upgrade_message(const QString& message) {
    _show_version_dialog(app::VERSION_DIALOG_TITLE, message, QStringLiteral("업데이트"), QStringLiteral("나중에"), false);
}

void MainApp::_exit_application() {
    // Set before hide() and end_process(), so a further exit request arriving during either
    // returns here and end_process() runs only once.
    if (exit_requested_) return;
    exit_requested_ = true;
    hide();
    if (end_process) end_process();
    else QCoreApplication::exit(0);
}

void MainApp::initialize_app() {
    // The flag is set before the frames are constructed, so a nested call during construction
    // cannot build a second pair. After an exit request nothing is built at all.
    if (frames_built_ || exit_requested_) return;
    frames_built_ = true;
    login_frame = new LoginWindowApp(this, container);
    frames[QStringLiteral("LoginWindowApp")] = login_frame;
    container->addWidget(login_frame);
    // Later leaves the main frame with only its menu bar until complete() is called; AtOnce makes
    // its constructor call complete() itself.
    main_frame = new MainFrame(this, container,
                               main_frame_after_login_drawn ? MainFrame::Completion::Later : MainFrame::Completion::AtOnce);
    frames[QStringLiteral("MainFrame")] = main_frame;
    container->addWidget(main_frame);
    show_frame(login_frame);
    // The filter is needed only when work waits for the first drawing: an incomplete main frame or
    // a login notice to tell.
    if (!main_frame->completed() || !login_notice.isEmpty()) login_frame->installEventFilter(this);
}

bool MainApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == login_frame && event->type() == QEvent::Paint) {
        // Removed on the first paint event, so later repaints do not queue the work again. The
        // event still goes on to the frame through the base class.
        login_frame->removeEventFilter(this);
        // After this drawing has reached the screen: the rest of the main window, then start-up's
        // notice over the login frame the teacher sees, once.
        if (!main_frame->completed()) QTimer::singleShot(0, main_frame, [frame = main_frame] { frame->complete(); });
        // std::exchange moves the text into the callback and empties login_notice at once, so it
        // cannot be shown twice. With login_frame as the timer's context, the callback is dropped
        // if that frame is destroyed first.
        if (!login_notice.isEmpty())
            QTimer::singleShot(0, login_frame, [this, text = std::exchange(login_notice, QString())] {
                ui::show_warning(login_frame, app::SAVED_LOGIN_LOST_TITLE, text);
            });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainApp::show_frame(QWidget* frame) {
    if (!frame) return;
    container->setCurrentWidget(frame);
    frame->raise();
    activateWindow();
    frame->setFocus(Qt::OtherFocusReason);
}

app::NoticeWindow* MainApp::notice_window(const QString& message, bool show_checkbox, QWidget* over) {
    auto* window = new app::NoticeWindow(over ? over : this, message, show_checkbox, default_font,
                                         [this](const QString& link) { open_webpage(link); });
    notice = window;
    // The message is captured by value, so the preference is saved for the notice that was shown.
    // The box's value must be stored first, because save_notice_preferences() reads it from
    // dont_show_again_var.
    window->on_confirm = [this, message](bool dont_show_again) {
        dont_show_again_var = dont_show_again;
        save_notice_preferences(message);
    };
    window->show();
    window->raise();
    window->activateWindow();
    window->confirm_button->setFocus();
    return window;
}

void MainApp::check_notice_and_show_if_needed(const QString& message) {
    if (message.isEmpty()) return;
    if (app::notice_due(message)) notice_window(message);
}

void MainApp::save_notice_preferences(const QString& message) {
    app::save_notice_preferences(message, dont_show_again_var);
}

nlohmann::ordered_json MainApp::load_notice_data() { return app::load_notice_data(); }
void MainApp::save_notice_data(const nlohmann::ordered_json& record) { app::save_notice_data(record); }

app::UsageGuide* MainApp::manual_window(const QString& message) {
    auto* window = new app::UsageGuide(this, message, app::usage_guide_dismissed(), default_font,
                                       [this](const QString& link) { open_webpage(link); });
    guide = window;
    // Same order as for the notice: the field is set first, then the save reads it.
    window->on_confirm = [this](bool dont_show_again) {
        dont_show_again_var_mainframe = dont_show_again;
        save_notice_preferences_mainframe();
    };
    window->show();
    window->raise();
    return window;
}

nlohmann::ordered_json MainApp::load_notice_data_mainframe() { return app::load_notice_data_mainframe(); }
void MainApp::save_notice_preferences_mainframe() {
    app::save_notice_preferences_mainframe(dont_show_again_var_mainframe);
}
void MainApp::save_notice_data_mainframe(const nlohmann::ordered_json& record) {
    app::save_notice_data_mainframe(record);
}

void MainApp::open_download_webpage() { open_webpage(app::download_page_url(settings().website_url)); }
void MainApp::open_help_webpage() { open_webpage(app::help_page_url(settings().website_url)); }
void MainApp::help_menu_window() { open_help_webpage(); }

// Tolerant parsing accepts small mistakes, such as a bare space, and encodes them. An address that
// is still invalid is logged and never reaches the browser.
void MainApp::open_webpage(const QString& address) {
    // Percent-escapes in the address stay as they are written.
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    if (!url.isValid()) {
        root_logger().warning(QStringLiteral("Not an address that a browser can open: %1").arg(address));
        return;
    }
    // In the log box, in red, so the user can open the address by hand.
    if (open_url && !open_url(url))
        app_logger().error(QStringLiteral("웹 브라우저를 열 수 없습니다: %1").arg(url.toString()));
}

void MainApp::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window by itself; the close action or
    // _exit_application() decides what happens, so the login frame's on_exit can run first.
    event->ignore();
    if (close_action) close_action();
    else _exit_application();
}

}  // namespace sorvik

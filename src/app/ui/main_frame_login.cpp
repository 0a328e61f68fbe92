// The main window's share of the login: the user line after a login, and the way back to the
// login frame.
#include "app/ui/login_window.h"
#include "app/ui/main_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_frame_run_host.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "workbook/backup_mailer.h"

#include <QLabel>

namespace sorvik {

void MainFrame::set_username(const QString& name) {
    username = name;
    // The sender account of the settings, the name as typed, the workbook open now (the send
    // takes the workbook open at that moment again).
    const Settings& st = settings();
    mailer = std::make_shared<workbook::BackupMailer>(st.mail_server, 587, st.mail_login, st.mail_password, st.mail_sender,
                                                      QStringList{st.mail_recipient}, name, runtime().excel_file);
    // The user line shows the bare name from now on.
    if (username_label) username_label->setText(name);
}

void MainFrame::perform_logout() {
    runtime().user_token.reset();
    runtime().is_logged_in = false;
    // The speech key belongs to the login that fetched it: the next login asks for its own.
    if (run_host) run_host->set_openai_client(nullptr);
    else openai_client.reset();
    // The fields keep what they hold, no automatic login follows, and this frame keeps its
    // workbook, grid and user line.
    if (controller) controller->show_frame(controller->login_frame);
}

void enter_main_window(MainApp& root, const QString& username) {
    runtime().is_logged_in = true;
    if (root.main_frame) {
        root.main_frame->complete();
        root.main_frame->set_username(username);
        root.show_frame(root.main_frame);
    }
}

}  // namespace sorvik

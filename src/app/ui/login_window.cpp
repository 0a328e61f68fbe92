/*
 * Shows the login frame and runs the login exchange behind it. The constructor builds the widgets,
 * fills them from the stored credentials and schedules the automatic login; the button, the Return
 * and Enter keys and that timer all end in perform_login(). It starts one worker thread, which
 * posts its outcome back to finish_login() on the frame's own thread. running_ allows one attempt
 * at a time, and cancel_ with join_worker() makes sure that the thread has ended before the frame
 * is gone.
 */
#include "app/ui/login_window.h"

#include "app/credentials.h"
#include "app/notices.h"
#include "app/ui/main_app.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/label_fit.h"
#include "shared/ui/font_handler.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>

namespace sorvik {

namespace {

const QString kText = QStringLiteral("Times New Roman");
const QString kGreen = QStringLiteral("#2B3D2D");

// The frame's elements stand at fixed places, so their type is sized in pixels, as the
// places are.
QFont sized(const QString& family, int pixels, bool bold = false) {
    // A pixel size, unlike a point size, does not grow with the screen's DPI setting, so the text
    // keeps its proportion to the fixed coordinates.
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont text_font(int pixels, bool bold = false) { return sized(kText, pixels, bold); }

// Shows each character of the password as "*".
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // The hint is answered with a character code, here that of the asterisk; every other hint
        // goes on to the base style, so the rest of the field looks as usual.
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// No layout manages these labels, so they get their size from adjustSize(), which has to come
// after the font is set: measured earlier, the label would keep the size of its former font and
// could cut the text.
QLabel* label_at(QWidget* parent, const QString& text, const QFont& font, const QString& colour, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    l->adjustSize();
    l->move(x, y);
    return l;
}

// `name` serves as object name and as style selector at once. Through "#name" the background
// applies to the panel alone and is not inherited by the labels and fields inside it. The name
// must therefore be unique in the frame and valid as a selector, without spaces. The minimum width
// of 550 is also what build_form() measures its right edge against.
QWidget* panel(QWidget* parent, const QString& name, const QString& colour) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, colour));
    w->setMinimumWidth(550);
    return w;
}

// A field group: the caption at (10, 5) and the field at (10, 30) of a 438 x 80 group.
QLineEdit* field_group(QWidget* parent, const QString& caption, int x, int y, const QString& name) {
    auto* group = new QWidget(parent);
    group->setGeometry(x, y, 438, 80);
    label_at(group, caption, text_font(13, true), QStringLiteral("black"), 10, 5);
    auto* field = new QLineEdit(group);
    field->setObjectName(name);
    // With the group at x = 56 the field begins at 66 in the form, the same left edge and the same
    // width of 430 as the login button.
    field->setGeometry(10, 30, 430, 40);
    field->setFont(text_font(17));
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { color: black; background: #FAF3E8; border: none; border-radius: 10px; padding: 0 8px; }"));
    return field;
}

QCheckBox* login_box(QWidget* parent, const QString& text, int x, int y, const QString& name) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFont(text_font(12));
    box->setStyleSheet(QStringLiteral(
        "QCheckBox { color: black; background: transparent; spacing: 3px; }"
        "QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #CA7900; border-radius: 4px;"
        " background: white; }"
        "QCheckBox::indicator:hover { background: #F3DDB8; }"
        "QCheckBox::indicator:checked { background: #CA7900; }"));
    box->adjustSize();
    box->move(x, y);
    return box;
}

QPushButton* link_button(QWidget* parent, const QString& text, int x, int y, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFont(text_font(12, true));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { color: #CA7900; background: transparent; border: none; padding: 2px; }"
        "QPushButton:hover, QPushButton:pressed { color: #CA7900; background: transparent; }"));
    b->adjustSize();
    b->move(x, y);
    return b;
}

const char* kIntroHeading = "Your exam questions,\nwritten with AI.";
const char* kIntroText =
    "Sorvik turns the English reading passages of your course into exam, homework and mock-test "
    "questions of every type and level, written by the AI model you choose and reviewed by you in "
    "the question editor.\n\n"
    "Keep your passages in one workbook, let Sorvik fill in questions, answers and explanations, and "
    "export a finished Word booklet with answer pages and quick-answer tables.";

}  // namespace

// The order matters: default_font is read by build_title_band(), and the stored login can be
// filled in only once build() has made the fields and boxes.
LoginWindowApp::LoginWindowApp(MainApp* controller_, QWidget* parent) : QWidget(parent), controller(controller_) {
    font_handler().set_default_font();
    default_font = font_handler().font_family();
    build();

    if (auto c = app::load_credentials()) {
        login_entry->setText(c->username);
        pw_entry->setText(c->password);
        // setChecked() emits no clicked signal, so on_auto_login_check() does not run here and the
        // two stored flags are restored independently of each other.
        remember_me_checkbox->setChecked(c->remember);
        auto_login_checkbox->setChecked(c->auto_login);
    }
    // The delay lets the constructor return and the event loop run before a login begins. With
    // `this` as context the call is dropped if the frame is destroyed within those 100 ms.
    QTimer::singleShot(100, this, [this] { auto_login_check(); });

    // Qt tells the main Return key from the Enter key of the number pad, so each needs a shortcut.
    // They work while the focus is in this frame or one of its children.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { 실행_perform_login(); });
    }
    // Lets the controller's close action save the entries first. It captures `this`, so the
    // destructor has to clear it again.
    if (controller) controller->close_action = [this] { on_exit(); };
}

LoginWindowApp::~LoginWindowApp() {
    if (controller && controller->close_action) controller->close_action = {};
    // A request under way is cut off; its queued outcome dies with this frame.
    cancel_ = true;
    // Must come after cancel_ is set, and waits until run_login_exchange() has returned. From then
    // on no thread uses `this`, and the members can be destroyed.
    join_worker();
}

// Does nothing when there is no thread to wait for: join() on a std::thread that is not joinable
// throws. It must not be called from the worker itself, which would wait for its own end.
void LoginWindowApp::join_worker() {
    if (worker_.joinable()) worker_.join();
}

// Lays out two equal columns in three rows: the 150-pixel header, the thin band across both
// columns, and the body, which takes the remaining height through its stretch.
void LoginWindowApp::build() {
    setObjectName(QStringLiteral("login_frame"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#login_frame { background: white; }"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(0, 150);
    grid->setRowStretch(2, 1);
    build_title_band(grid);
    build_logo(grid);
    build_progress_band(grid);
    build_intro(grid);
    build_form(grid);
}

// Row 0, left: the title band with the program's name and version.
void LoginWindowApp::build_title_band(QGridLayout* grid) {
    QWidget* title_panel = panel(this, QStringLiteral("title_panel"), kGreen);
    title_panel->setFixedHeight(150);
    auto* title_row = new QHBoxLayout(title_panel);
    title_row->setContentsMargins(50, 0, 30, 14);
    auto* title = new QLabel(QStringLiteral("Sorvik"), title_panel);
    title->setFont(sized(default_font, 30, true));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_row->addWidget(title, 0, Qt::AlignLeft | Qt::AlignBottom);
    title_row->addStretch(1);
    auto* version = new QLabel(currentappver, title_panel);
    version->setObjectName(QStringLiteral("version_label"));
    version->setFont(sized(default_font, 15));
    version->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_row->addWidget(version, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(title_panel, 0, 0);
}

// Row 0, right: the logo, a button to the website.
void LoginWindowApp::build_logo(QGridLayout* grid) {
    QWidget* logo_panel = panel(this, QStringLiteral("logo_panel"), QStringLiteral("white"));
    logo_panel->setFixedHeight(150);
    auto* logo_row = new QHBoxLayout(logo_panel);
    logo_row->setContentsMargins(0, 10, 20, 10);
    logo_row->addStretch(1);
    logo_button = new QPushButton(logo_panel);
    logo_button->setObjectName(QStringLiteral("logo_button"));
    logo_button->setFixedSize(130, 130);
    logo_button->setCursor(Qt::PointingHandCursor);
    const QPixmap logo(assets_dir() + QStringLiteral("/images/wexmoorlogo1.png"));
    // Without the image the button stays empty but keeps its size and still opens the website.
    if (!logo.isNull()) {
        logo_button->setIcon(QIcon(logo));
        logo_button->setIconSize(QSize(100, 100));
    }
    logo_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; border-radius: 10px; }"
        "QPushButton:hover { background: #DDA15C; }"));
    logo_row->addWidget(logo_button, 0, Qt::AlignVCenter);
    grid->addWidget(logo_panel, 0, 1);
    connect(logo_button, &QPushButton::clicked, this, [this] { open_website(); });
}

// Row 1: the animated band.
void LoginWindowApp::build_progress_band(QGridLayout* grid) {
    progress_bar = new QProgressBar(this);
    progress_bar->setObjectName(QStringLiteral("login_progress"));
    progress_bar->setFixedHeight(4);
    progress_bar->setTextVisible(false);
    progress_bar->setRange(0, 1000);
    progress_bar->setValue(0);
    progress_bar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #2B3D2D; border: none; }"
        "QProgressBar::chunk { background: #BF7503; }"));
    grid->addWidget(progress_bar, 1, 0, 1, 2);
    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(20);
    connect(progress_timer_, &QTimer::timeout, this, [this] {
        // Adds 4 on each 20 ms tick, so one sweep takes about 250 ticks or five seconds. The
        // modulus is 1001, as 1000 is itself a valid value: 996 goes to 1000, and 1000 goes to
        // 1004 % 1001 = 3, where the next sweep begins.
        progress_bar->setValue((progress_bar->value() + 4) % (progress_bar->maximum() + 1));
    });
    // The band moves only while the frame is on screen (showEvent and hideEvent): a timer left
    // running behind the main window would wake the process fifty times a second for nothing.
}

// Row 2, left: the introduction and the contact line.
void LoginWindowApp::build_intro(QGridLayout* grid) {
    intro_panel_ = panel(this, QStringLiteral("intro_panel"), kGreen);
    auto* heading = label_at(intro_panel_, QString::fromUtf8(kIntroHeading), text_font(28), QStringLiteral("white"),
                             50, 100);
    heading->setAlignment(Qt::AlignLeft);
    auto* intro = new QLabel(QString::fromUtf8(kIntroText), intro_panel_);
    intro->setFont(text_font(16));
    intro->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    intro->setWordWrap(true);
    // The width has to be fixed before adjustSize(), which then works out the height of the
    // wrapped text. From x = 50 the text ends at 500, inside the panel's minimum of 550.
    intro->setFixedWidth(450);
    intro->adjustSize();
    intro->move(50, 200);
    // Only a starting place: resizeEvent() sets the size of the type and the position anew for the
    // panel's real width and height.
    contact_label = label_at(intro_panel_, QStringLiteral("Contact: ") + settings().support_email, text_font(14),
                             QStringLiteral("white"), 340, 500);
    contact_label->setObjectName(QStringLiteral("contact_label"));
    grid->addWidget(intro_panel_, 2, 0);
}

// Row 2, right: the form, its two boxes, the login button and the two links.
void LoginWindowApp::build_form(QGridLayout* grid) {
    QWidget* form = panel(this, QStringLiteral("form_panel"), QStringLiteral("white"));
    label_at(form, QStringLiteral("login"), text_font(24), QStringLiteral("#CA7900"), 56, 108);
    login_entry = field_group(form, QStringLiteral("ID:"), 56, 147, QStringLiteral("login_entry"));
    pw_entry = field_group(form, QStringLiteral("PASSWORD:"), 56, 216, QStringLiteral("pw_entry"));
    auto* stars = new StarPasswordStyle;
    stars->setParent(this);  // outlives the field, which is deleted before it
    pw_entry->setStyle(stars);
    pw_entry->setEchoMode(QLineEdit::Password);
    remember_me_checkbox = login_box(form, QStringLiteral("remember me"), 315, 290, QStringLiteral("remember_me"));
    auto_login_checkbox = login_box(form, QStringLiteral("auto login"), 420, 290, QStringLiteral("auto_login"));
    // clicked is sent for the user's own clicks and not for setChecked(), so filling in the stored
    // login does not overwrite "remember me".
    connect(auto_login_checkbox, &QCheckBox::clicked, this, [this] { on_auto_login_check(); });
    // The boxes keep their places; their text is made smaller where the installed fonts would
    // run "remember me" under "auto login" or "auto login" past the panel.
    // Both keep one size, the smaller that fits.
    fit_font_to_width(remember_me_checkbox, auto_login_checkbox->x() - remember_me_checkbox->x() - 4);
    // The limits follow from the places: 420 - 315 - 4 = 101 pixels for "remember me" and 550 -
    // 420 - 8 = 122 for "auto login". If one had to shrink to 11 pixels and the other stayed at
    // 12, both get 11.
    fit_font_to_width(auto_login_checkbox, form->minimumWidth() - auto_login_checkbox->x() - 8);
    const int pixels = std::min(remember_me_checkbox->font().pixelSize(), auto_login_checkbox->font().pixelSize());
    for (QCheckBox* box : {remember_me_checkbox, auto_login_checkbox}) {
        box->setFont(text_font(pixels));
        box->adjustSize();
    }

    login_button = new QPushButton(QStringLiteral("login"), form);
    login_button->setObjectName(QStringLiteral("login_button"));
    login_button->setGeometry(66, 340, 430, 50);
    login_button->setFont(text_font(15, true));
    login_button->setCursor(Qt::PointingHandCursor);
    login_button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #DDA15C; border: none; border-radius: 10px; }"
        "QPushButton:hover { background: #CA7900; }"));
    connect(login_button, &QPushButton::clicked, this, [this] { 실행_perform_login(); });

    signup_button = link_button(form, QStringLiteral("Sign up"), 56, 398, QStringLiteral("signup_button"));
    forgot_button = link_button(form, QStringLiteral("Forgot ID/Password?"), 370, 398, QStringLiteral("forgot_button"));
    connect(signup_button, &QPushButton::clicked, this, [this] { open_signup_website(); });
    connect(forgot_button, &QPushButton::clicked, this, [this] { open_forgot_website(); });
    grid->addWidget(form, 2, 1);
}

void LoginWindowApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    progress_timer_->start();
}

void LoginWindowApp::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    progress_timer_->stop();
}

void LoginWindowApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The contact line stays inside a short panel, and inside its width: from its 14-pixel size
    // its type is made smaller until the whole address fits.
    if (intro_panel_ && contact_label) {
        // Starting from 14 pixels each time lets the type grow back when the window is widened;
        // fitting from the current size could only keep it small.
        contact_label->setFont(text_font(14));
        fit_font_to_width(contact_label, intro_panel_->width() - 340 - 8);
        // The line sits at y = 500 unless that leaves less than 12 pixels below it. With a label
        // 20 pixels high, a panel of 600 gives min(500, 568) = 500 and one of 400 gives 368; max()
        // keeps it from going above the top edge.
        contact_label->move(340, std::max(0, std::min(500, intro_panel_->height() - contact_label->height() - 12)));
    }
}

bool LoginWindowApp::band_running() const { return progress_timer_->isActive(); }

QString LoginWindowApp::remember_me_var() const {
    return remember_me_checkbox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}
QString LoginWindowApp::auto_login_var() const {
    return auto_login_checkbox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// The way in for the button and the keys. It takes the login from the fields and stops at the
// first empty one with a message, before any stored credentials are touched or a request is sent.
// auto_login_check() does not pass through here.
void LoginWindowApp::실행_perform_login() {
    if (running_) return;
    const QString username = login_entry->text();
    const QString password = pw_entry->text();
    if (username.isEmpty()) {
        ui::show_error(this, app::LOGIN_FAILED_TITLE, QStringLiteral("아이디를 입력하세요."));
        return;
    }
    if (password.isEmpty()) {
        ui::show_error(this, app::LOGIN_FAILED_TITLE, QStringLiteral("비밀번호를 입력하세요."));
        return;
    }
    perform_login(username, password, remember_me_checkbox->isChecked(), auto_login_checkbox->isChecked());
}

// Shared by the typed and the automatic login, so it tests running_ itself. It updates the stored
// credentials on the calling thread and leaves only the network exchange to the worker; the call
// returns before the answer is known, which arrives in finish_login().
void LoginWindowApp::perform_login(const QString& username, const QString& password, bool remember,
                                   bool auto_login) {
    if (running_) return;
    // 1. Remembered credentials of another user, or remembered when they should not be: gone.
    if (auto remembered = app::load_credentials(); remembered && (remembered->username != username || !remember))
        app::delete_credentials();
    // 3. Every attempt with "remember me" rewrites the file, whatever the answer will be (the
    //    answer does not change what is written, so it is written before the request goes out).
    if (remember) app::save_credentials(username, password, true, auto_login);

    // 2, 6, 7. The token, the login log and the block message, in the background.
    running_ = true;
    cancel_ = false;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker
    // must be joined before worker_ is set again.
    join_worker();
    // The addresses are read here and captured by value, like the name and password, so the worker
    // uses neither settings() nor the widgets.
    const QString website = settings().website_url;
    const QString base = settings().base_url;
    worker_ = std::thread([this, website, base, username, password] {
        const app::LoginOutcome outcome = app::run_login_exchange(website, base, username, password, &cancel_);
        // After a cancel nothing is posted. If the cancel comes just after this test, the call is
        // already queued for `this`, and Qt drops it when the frame is destroyed.
        if (cancel_) return;
        // Widgets may be used only on the GUI thread, hence the queued call: finish_login() runs
        // from the event loop of the frame's thread and not on the worker.
        QMetaObject::invokeMethod(this, [this, username, outcome] { finish_login(username, outcome); },
                                  Qt::QueuedConnection);
    });
}

void LoginWindowApp::finish_login(const QString& username, const app::LoginOutcome& outcome) {
    // The worker posts this call as its last step, so the wait is short. Clearing running_ before
    // the outcome is handled makes a new attempt possible after every kind of outcome.
    join_worker();
    running_ = false;
    using Kind = app::LoginOutcome::Kind;
    switch (outcome.kind) {
    case Kind::RequestFailed:
        ui::show_error(this, app::LOGIN_FAILED_TITLE, app::LOGIN_SERVER_PROBLEM);
        break;
    // No box is opened from here for this kind; the frame is simply ready for another attempt.
    case Kind::NoToken:
        break;
    // The token is kept for a blocked user too, but the main window is not entered and the login
    // frame stays.
    case Kind::Blocked:
        runtime().user_token = outcome.token;
        // The server's text is shown as it stands (message boxes take it as plain text).
        ui::show_info(this, app::BLOCK_MESSAGE_TITLE, outcome.block_message);
        break;
    case Kind::LoggedIn:
        runtime().user_token = outcome.token;
        if (!controller) break;
        enter_main_window(*controller, username);
        // Comes after enter_main_window(), so the guide opens on top of a finished login, and only
        // while the user has not dismissed it.
        if (!app::usage_guide_dismissed()) controller->manual_window(controller->안내메시지);
        break;
    }
    // Called last, for each kind of outcome, and only when a callback has been set.
    if (on_exchange_done) on_exchange_done(outcome);
}

// Automatic login needs a stored login, so ticking it ticks "remember me" as well, and unticking
// it unticks both. The link goes one way: a click on "remember me" leaves "auto login" as it is.
void LoginWindowApp::on_auto_login_check() { remember_me_checkbox->setChecked(auto_login_checkbox->isChecked()); }

// Reads the stored login again instead of the fields, so text typed during the 100 ms delay has no
// effect on it. `remember` is passed as true, because false would make perform_login() delete the
// very record that asked for the automatic login.
void LoginWindowApp::auto_login_check() {
    const auto remembered = app::load_credentials();
    if (!remembered || !remembered->auto_login) return;
    perform_login(remembered->username, remembered->password, true, remembered->auto_login);
}

void LoginWindowApp::on_exit() {
    // Saving comes before the exit call, while the fields and boxes still exist to be read. What
    // was typed is passed on even if no login was attempted with it.
    app::save_credentials(login_entry->text(), pw_entry->text(), remember_me_checkbox->isChecked(),
                          auto_login_checkbox->isChecked());
    if (controller) controller->_exit_application();
}

// This and the two page links below go through the controller, and a frame made without one
// ignores the clicks.
void LoginWindowApp::open_website() {
    if (controller) controller->open_webpage(settings().website_url);
}
void LoginWindowApp::open_signup_website() {
    if (controller) controller->open_webpage(app::signup_page_url(settings().website_url));
}
void LoginWindowApp::open_forgot_website() {
    if (controller) controller->open_webpage(app::forgot_page_url(settings().website_url));
}

}  // namespace sorvik

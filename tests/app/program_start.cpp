/*
 * Runs one start of the program in a child process and turns what the child reported into a
 * StartSeen. StartFolder prepares a home folder and a settings file for the ordinary user, and
 * start() passes their paths to the job "program-start". The job sets the environment, hooks a
 * StartWatch into the dialogs and start-up marks, then calls run_program(). Parent and child share
 * the argument order and the kind|field|field lines of the result file, so both ends have to
 * change together.
 */
#include "program_start.h"

#include "app/startup_steps.h"
#include "app/ui/login_window.h"
#include "app/ui/main_app.h"
#include "app/ui/startup.h"
#include "shared/app_paths.h"
#include "shared/ui/dialogs.h"
#include "support/event_pump.h"
#include "support/modal.h"
#include "support/paused_child.h"
#include "support/screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include <unistd.h>

namespace sorvik::test {
namespace {

QString kind_name(ui::DialogKind kind) {
    switch (kind) {
    case ui::DialogKind::Info: return QStringLiteral("info");
    case ui::DialogKind::Warning: return QStringLiteral("warning");
    case ui::DialogKind::Error: return QStringLiteral("error");
    default: return QStringLiteral("other");
    }
}

MainApp* root_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* root = dynamic_cast<MainApp*>(w)) return root;
    return nullptr;
}

// What one start in the child saw, line by line (support/paused_child.h), and its pictures.
class StartWatch {
public:
    StartWatch(QStringList& lines, const QString& shots, const QString& prefix)
        : lines_(lines), shots_(shots), prefix_(prefix) {}

    // Every box is seen; with pictures it is the real one, saved once it is up, then closed by its
    // button.
    void watch_boxes() {
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            // The text goes last because it may hold a | itself; start() joins everything from the
            // fourth field on. The three-argument arg() fills all places in one pass, so a % in a
            // title is not taken for a place.
            lines_ << QStringLiteral("box|%1|%2|%3").arg(kind_name(call.kind), call.title, call.text);
            ui::DialogAnswer a;
            a.show_real = !shots_.isEmpty();
            // Registered before the answer is returned, since the real box then runs its own event
            // loop until something presses its button.
            if (a.show_real) on_next_modal<QMessageBox>([this](QMessageBox* box) { shoot_box(box); });
            return a;
        });
    }

    // Once the login frame is drawn and no box stands over it: what it holds, then the close.
    void watch_login_window() {
        set_startup_marks([this](const char* step) {
            if (QByteArray(step) != "login frame drawn") return;
            // A box may still stand over the frame at this mark. The timer also fires inside the
            // box's own event loop, where it only returns, so the report waits until the box is
            // gone; stopping the timer first keeps it to one report.
            auto* poll = new QTimer;
            poll->setInterval(10);
            QObject::connect(poll, &QTimer::timeout, [this, poll] {
                if (QApplication::activeModalWidget()) return;
                poll->stop();
                poll->deleteLater();
                at_login_window();
            });
            poll->start();
        });
    }

private:
    void save(const QPixmap& picture, const QString& name) {
        const QString file = prefix_ + name;
        // With the prefix start_key_damaged_ the first box gives
        // picture|start_key_damaged_box1.png|1, or 0 at the end when saving failed; start() copies
        // only those marked 1.
        lines_ << QStringLiteral("picture|%1|%2").arg(file).arg(picture.save(QDir(shots_).filePath(file)));
    }

    void shoot_box(QMessageBox* box) {
        settle_windows();
        ++boxes_;
        save(box->grab(), QStringLiteral("box%1.png").arg(boxes_));
        // The box over the window it belongs to, where there is one.
        if (box->parentWidget()) save(QGuiApplication::primaryScreen()->grabWindow(0), QStringLiteral("box%1_screen.png").arg(boxes_));
        box->button(QMessageBox::Ok)->click();
    }

    void at_login_window() {
        MainApp* root = root_window();
        if (!root || !root->login_frame) {
            lines_ << QStringLiteral("no login frame");
            QCoreApplication::exit(5);
            return;
        }
        LoginWindowApp& login = *root->login_frame;
        // The first field is 1 only when the login frame is both the container's current page and
        // visible. Empty entries without the tick give login|1|||0; the empty parts keep their
        // places when start() splits the line.
        lines_ << QStringLiteral("login|%1|%2|%3|%4")
                      .arg(root->container->currentWidget() == &login && login.isVisible())
                      .arg(login.login_entry->text(), login.pw_entry->text())
                      .arg(login.remember_me_checkbox->isChecked());
        if (!shots_.isEmpty()) {
            settle_windows();
            save(root->grab(), QStringLiteral("login_window.png"));
        }
        root->close();
    }

    QStringList& lines_;
    QString shots_, prefix_;
    int boxes_ = 0;
};

// args: the home folder, the settings file, the folder of the program's own files (empty: the
// build's), the result file, the folder of the pictures (empty: none) and their names' prefix.
[[maybe_unused]] const bool start_job = register_widget_child_job(
    "program-start", [](const QStringList& args, const std::function<void()>& pause) {
        qputenv("HOME", args.at(0).toUtf8());
        qputenv("SORVIK_SETTINGS", args.at(1).toUtf8());
        set_base_path_for_tests(args.at(2).isEmpty() ? QString::fromUtf8(SORVIK_BUILD_DIR) : args.at(2));
        QStringList lines;
        const auto finish = child_finish(args.at(3), lines, pause);
        StartWatch watch(lines, args.at(4), args.at(5));
        // Both hooks have to be in place before run_program(), which returns only when the program
        // has ended. A refused start shows its box without reaching the login window and still
        // leaves a status line.
        watch.watch_boxes();
        watch.watch_login_window();
        const int status = run_program(nullptr);
        lines << QStringLiteral("status|%1").arg(status);
        finish();
    });

bool hand_over_one(const QString& path) {
    const OrdinaryUser user = ordinary_user();
    // Giving files to another user takes root; run as anyone else, this changes nothing and
    // answers true. lchown() changes a link itself, not the file it points to.
    return ::geteuid() != 0 || ::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
}

}  // namespace

StartFolder::StartFolder(const dev::DevServer& server) : server_(server) {
    made_ = folder_.made() && QDir().mkpath(home()) && hand_over();
}

QString StartFolder::home() const { return folder_.file(QStringLiteral("집")); }
QString StartFolder::data_dir() const { return QDir(home()).filePath(QStringLiteral(".my_application_data")); }
QString StartFolder::settings_path() const { return folder_.file(QStringLiteral("settings.json")); }

// The value of mail_password is also what expect_refused_with() looks for in a box's text, so the
// two have to change together.
nlohmann::json StartFolder::good_settings() const {
    const std::string server = server_.base_url();
    return {{"base_url", server},
            {"website_url", server},
            {"support_email", "help@sorvik.test"},
            {"mail_server", "smtp.sorvik.test"},
            {"mail_sender", "sender@sorvik.test"},
            {"mail_recipient", "admin@sorvik.test"},
            {"mail_login", "sender@sorvik.test"},
            {"mail_password", "mail-secret"},
            {"speech_token_key", "signing-key"},
            {"speech_url", "https://speech.sorvik.test"},
            {"voice_sample_url", "https://cdn.sorvik.test/voices"}};
}

bool StartFolder::write_settings(const QByteArray& content) const {
    QFile f(settings_path());
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size() && hand_over_one(settings_path());
}

bool StartFolder::hand_over() const {
    // The iterator yields only what lies inside the folder, so the folder itself goes first.
    // Hidden entries are needed for .my_application_data.
    if (!hand_over_one(path())) return false;
    QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!hand_over_one(it.next())) return false;
    return true;
}

StartSeen StartFolder::start(const QString& base_path, const QString& picture_prefix) const {
    StartSeen seen;
    const QString result = folder_.file(QStringLiteral("start.txt"));
    // A test may start the program twice in one folder; without this, a child that died early
    // would leave the previous start's lines to be read as its own.
    QFile::remove(result);
    const QString shots = screens_dir().isEmpty() ? QString() : folder_.path();
    PausedChild child;
    seen.ran = child.start("program-start", {home(), settings_path(), base_path, result, shots, picture_prefix}, true);
    child.kill();
    const QStringList lines = read_child_lines(result);
    seen.lines = lines.join(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.first() == QStringLiteral("status")) seen.status = f.value(1).toInt();
        if (f.first() == QStringLiteral("box")) seen.boxes.push_back({f.value(1), f.value(2), f.mid(3).join(QLatin1Char('|'))});
        if (f.first() == QStringLiteral("login")) {
            seen.login_window = f.value(1) == QStringLiteral("1");
            seen.login_name = f.value(2);
            seen.password = f.value(3);
            seen.remember = f.value(4) == QStringLiteral("1");
        }
        if (f.first() == QStringLiteral("picture") && f.value(2) == QStringLiteral("1")) {
            // Saved where the ordinary user may write, then put among the others.
            const QString target = QDir(screens_dir()).filePath(f.value(1));
            QDir().mkpath(screens_dir());
            // QFile::copy() does not overwrite, so a picture from an earlier run has to go first.
            QFile::remove(target);
            if (QFile::copy(folder_.file(f.value(1)), target)) seen.pictures << f.value(1);
        }
    }
    return seen;
}

}  // namespace sorvik::test

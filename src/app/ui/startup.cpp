#include "app/ui/startup.h"

#include "app/startup_steps.h"
#include "app/startup_texts.h"
#include "app/version_check.h"
#include "app/ui/main_app.h"
#include "platform/memory.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"
#include "shared/ui/paste_guard.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

namespace sorvik {

QTranslator* install_qt_translation(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator;
    }
    delete translator;
    return nullptr;
}

namespace {
// Marks the first paint of the login frame, once it is on the screen (the event after it).
class FirstPaintMark : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("login_frame")) {
            done_ = true;
            QTimer::singleShot(0, [] { startup_mark("login frame drawn"); });
        }
        return false;
    }

private:
    bool done_ = false;
};
}  // namespace

int run_application(int argc, char** argv) {
    platform::return_large_blocks();
    startup_mark("main");
    // The toolkit takes the first thread that uses it for its main thread: this one, before the
    // threads below do.
    QThread::currentThread();
    // Read while the platform starts: the tagger and the font system's configuration.
    std::shared_ptr<TaggerLoad> tagger = start_tagger_load();
    std::future<void> fonts = FontHandler::read_font_system_ahead();
    QApplication app(argc, argv);
    fonts.wait();  // before the first text is laid out
    startup_mark("QApplication (platform)");
    return run_program(tagger);
}

int run_program(std::shared_ptr<TaggerLoad> tagger) {
    // Every text box of every window takes its paste from the guard.
    ui::install_paste_guard();
    FirstPaintMark first_paint;
    if (startup_marks_set()) qApp->installEventFilter(&first_paint);
    // The standard buttons and file dialogs follow the system's language, as native boxes do.
    install_qt_translation(QLocale::system());
    startup_mark("translations");
    QString error;
    // The text is the teacher's words with the system's after them (startup_texts.h).
    const auto cannot_start = [](const QString& text) {
        std::fprintf(stderr, "Sorvik cannot start: %s\n", text.toLocal8Bit().constData());
        ui::show_error(nullptr, app::CANNOT_START_TITLE, text);
    };
    StartupFindings findings;
    if (!begin_startup(&error, &tagger, &findings)) {
        finish_startup(tagger, nullptr);
        cannot_start(error);
        return 1;
    }
    // The server is asked for the version while the tagger loads and the root window is made.
    auto version = std::async(std::launch::async, [base_url = settings().base_url, current = app::current_version()] {
        return app::check_version(base_url, current);
    });
    bool tagger_failed = false;
    int status = 0;
    {
        // The version check and everything after it; a refused version or a failed check ends
        // the program before the event loop runs.
        MainApp root;
        root.main_frame_after_login_drawn = true;
        root.login_notice = findings.login_notice();
        startup_mark("root window made");
        root.version_answer = [&version] { return version.get(); };
        // The tagger is ready before the root window is shown.
        root.before_show = [&] {
            QString why;
            if (finish_startup(tagger, &why)) return true;
            tagger_failed = true;
            cannot_start(why);
            return false;
        };
        root.start();
        // Also when the version check failed, the tagger's thread is done with before the end.
        if (!tagger_failed && !finish_startup(tagger, &error)) {
            cannot_start(error);
            return 1;
        }
        if (tagger_failed) return 1;
        if (root.exit_requested()) return 0;
        status = QApplication::exec();
        // Closing the window while a run or a server action is under way ends the process at
        // once: the worker is not waited for. Workbook saves replace the file only when
        // complete, so none is left half-written. The tooltip setting was saved as the event
        // loop ended.
        if (runtime().processing_flag) {
            std::fflush(nullptr);
            std::_Exit(status);
        }
    }
    return status;
}

}  // namespace sorvik

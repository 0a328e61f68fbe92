#include "app/ui/startup.h"

#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "platform/memory.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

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

int run_application(int argc, char** argv) {
    platform::return_large_blocks();
    QApplication app(argc, argv);
    // The standard buttons and file dialogs follow the system's language, as native boxes do.
    install_qt_translation(QLocale::system());
    QString error;
    if (!prepare_startup(&error)) {
        std::fprintf(stderr, "Sorvik cannot start: %s\n", error.toLocal8Bit().constData());
        ui::show_error(nullptr, QStringLiteral("Sorvik"), QStringLiteral("Sorvik cannot start:\n") + error);
        return 1;
    }
    int status = 0;
    {
        // The version check and everything after it; a refused version or a failed check ends
        // the program before the event loop runs.
        MainApp root;
        root.start();
        if (root.exit_requested()) return 0;
        status = app.exec();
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

#include "app/ui/startup.h"

#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace sorvik {

int run_application(int argc, char** argv) {
    QApplication app(argc, argv);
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

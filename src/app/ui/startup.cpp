#include "app/ui/startup.h"

#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "shared/ui/dialogs.h"

#include <QApplication>
#include <cstdio>

namespace sorvik {

int run_application(int argc, char** argv) {
    QApplication app(argc, argv);
    QString error;
    if (!prepare_startup(&error)) {
        std::fprintf(stderr, "Sorvik cannot start: %s\n", error.toLocal8Bit().constData());
        ui::show_error(nullptr, QStringLiteral("Sorvik"), QStringLiteral("Sorvik cannot start:\n") + error);
        return 1;
    }
    MainApp root;
    root.show();
    return app.exec();
}

}  // namespace sorvik

#include "app/ui/main_app.h"

#include "shared/constants.h"
#include "shared/ui/font_handler.h"

namespace sorvik {

MainApp::MainApp(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Sorvik ") + currentappver);
#ifdef Q_OS_MACOS
    const QSize size(1100, 700);
#else
    const QSize size(1100, 650);
#endif
    resize(size);
    setMinimumSize(size);
    font_handler().set_default_font();
}

}  // namespace sorvik

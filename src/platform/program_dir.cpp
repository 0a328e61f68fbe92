#include "platform/program_dir.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sorvik::platform {

QString program_dir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    // What the application object reads too.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#else
    return {};
#endif
}

}  // namespace sorvik::platform

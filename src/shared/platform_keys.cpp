/*
 * Names the platform and its modifier keys and maps the keys to Qt's modifier bits. Apart from
 * current_platform, the functions take the platform as an argument, so they can answer for a
 * platform other than the one running.
 */
#include "shared/platform_keys.h"

#include <QSysInfo>

namespace sorvik {

// ---- platform ----

Platform current_platform() {
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::MacOS;
#else
    return Platform::Other;
#endif
}

QString modifier_name(Platform p) { return p == Platform::MacOS ? QStringLiteral("Command") : QStringLiteral("Control"); }
QString second_modifier_name(Platform p) { return p == Platform::MacOS ? QStringLiteral("Option") : QStringLiteral("Alt"); }

QString os_name(Platform p) {
    switch (p) {
    case Platform::Windows:
        return QStringLiteral("Windows");
    case Platform::MacOS:
        return QStringLiteral("MacOS");
    case Platform::Other:
        break;
    }
    const QString kernel = QSysInfo::kernelType();  // "linux", "freebsd", ...
    if (kernel.isEmpty()) return QSysInfo::productType();
    // Only the first letter is raised: "linux" becomes "Linux".
    return kernel.left(1).toUpper() + kernel.mid(1);
}

Qt::KeyboardModifier control_key_bit(Platform p) { return p == Platform::MacOS ? Qt::MetaModifier : Qt::ControlModifier; }
// No platform case is needed: on macOS Qt already reports Command under this bit.
Qt::KeyboardModifier modifier_bit(Platform) { return Qt::ControlModifier; }
Qt::KeyboardModifier second_modifier_bit(Platform) { return Qt::AltModifier; }

}  // namespace sorvik

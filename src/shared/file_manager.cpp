/*
 * Picks the file manager's program at compile time and returns it with its argument; starting it
 * is left to the caller.
 */
#include "shared/file_manager.h"

namespace sorvik {

std::pair<QString, QStringList> file_manager_command(const QString& folder) {
#if defined(Q_OS_WIN)
    return {QStringLiteral("explorer"), {folder}};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("open"), {folder}};
#else
    return {QStringLiteral("xdg-open"), {folder}};
#endif
}

}  // namespace sorvik

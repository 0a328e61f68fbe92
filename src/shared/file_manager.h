// Opening a folder in the platform's file manager.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace sorvik {

// The platform's file manager and its argument vector for a folder: "explorer" on Windows,
// "open" on macOS, "xdg-open" elsewhere. The folder is one argument, never part of a command
// line that a shell reads.
std::pair<QString, QStringList> file_manager_command(const QString& folder);

}  // namespace sorvik

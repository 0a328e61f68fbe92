/*
 * Builds the paths of the per-user data under the home folder and of the assets found near the
 * program. The asset paths all go through base_path, so an override set for tests moves them
 * together, while the per-user paths stay where they are. Without an override base_path looks at
 * the disk on each call. Only ensure_app_data_dirs creates anything.
 */
#include "shared/app_paths.h"

#include "platform/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace sorvik {

namespace {
QString& base_path_override() {
    static QString path;
    return path;
}
}  // namespace

QString app_data_dir() { return QDir(QDir::homePath()).filePath(".my_application_data"); }
QString backup_data_dir() { return QDir(app_data_dir()).filePath("backups"); }
QString app_data_file(const QString& name) { return QDir(app_data_dir()).filePath(name); }
QString OPTIONS_FILE() { return app_data_file("app_options.json"); }

QString base_path() {
    if (!base_path_override().isEmpty()) return base_path_override();
    // The build and the installed layout both put the program in bin/ beside assets/.
    QString exe_dir = platform::program_dir();
    if (exe_dir.isEmpty()) exe_dir = QDir::currentPath();
    QDir dir(exe_dir);
    // Tries the program's own folder and the two above it: for /opt/app/bin it finds
    // /opt/app/assets in the second round and returns /opt/app. If none has assets, the program's
    // folder is returned.
    for (int i = 0; i < 3; ++i) {
        if (QFileInfo(dir.filePath("assets")).isDir()) return dir.absolutePath();
        if (!dir.cdUp()) break;
    }
    return exe_dir;
}

void set_base_path_for_tests(const QString& path) { base_path_override() = path; }
QString assets_dir() { return QDir(base_path()).filePath("assets"); }
QString bookcovers_dir() { return QDir(assets_dir()).filePath("bookcovers"); }
QString bookcovers_default_dir() { return QDir(assets_dir()).filePath("bookcovers_default"); }
QString lo_profile_dir() { return app_data_file("lo_profile"); }

bool ensure_app_data_dirs(QString* error) {
    // (The standard library's, for the system's reason of a failure: QDir::mkpath gives none.)
    std::error_code failure;
    // Creates the missing parents too, so the data folder comes with its backups folder; folders
    // that exist already are no error.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(backup_data_dir()).toStdString()), failure);
    if (failure || !QFileInfo(backup_data_dir()).isDir()) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2")
                         .arg(backup_data_dir(), failure ? QString::fromLocal8Bit(failure.message().c_str())
                                                         : QStringLiteral("not a folder"));
        return false;
    }
    return true;
}

}  // namespace sorvik

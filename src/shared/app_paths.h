// Where the program's files live. The per-user folder follows HOME at each call, so a
// test that sets HOME gets a folder of its own.
#pragma once

#include <QString>

namespace sorvik {

QString app_data_dir();      // ~/.my_application_data
QString backup_data_dir();   // app_data_dir/backups
QString app_data_file(const QString& name);  // a file inside app_data_dir
QString OPTIONS_FILE();      // app_data_dir/app_options.json

// The folder that holds the program's own files (its "assets" folder among them).
QString base_path();
void set_base_path_for_tests(const QString& path);
QString assets_dir();        // base_path/assets
QString bookcovers_dir();    // base_path/assets/bookcovers
QString bookcovers_default_dir();  // base_path/assets/bookcovers_default: the shipped covers
QString lo_profile_dir();    // app_data_dir/lo_profile: the program's own LibreOffice profile

// Creates app_data_dir and its backups folder when missing; false when that fails.
bool ensure_app_data_dirs(QString* error = nullptr);

}  // namespace sorvik

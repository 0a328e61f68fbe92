// The main window's plain helpers: the circled-numeral functions of the marking macros, the
// remembered Word output folder ("recent_folder.txt"), the folder that a click on the path
// label opens, the start values read from the settings files, the platform's modifier names
// and the table of key bindings. Nothing here touches a widget, so tests call it directly.
#pragma once

#include "shared/circled_numerals.h"
#include "shared/file_manager.h"
#include "shared/platform_keys.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::app {

// ---- circled numerals (shared with the question editor) ----

using sorvik::ALL_CIRCLED_NUMBERS_USED;
using sorvik::fetch_circled_numbers;
using sorvik::find_smallest_unused_number;
using sorvik::get_char_index;

// ---- the Word output folder ----

inline const QString RECENT_FOLDER_FILE = QStringLiteral("recent_folder.txt");
inline const QString DEFAULT_OUTPUT_FILE_NAME = QStringLiteral("output.docx");

// "recent_folder.txt": its first two lines when the first names an existing folder; otherwise
// (missing, unreadable, one line, deleted folder) the home folder and "output.docx". A problem
// is written to the diagnostic output only.
std::pair<QString, QString> get_most_recent_folder_and_file();

// Writes the two lines, joined by one line break, no line break at the end (atomically).
// False on failure, which is written to the diagnostic output only.
bool set_most_recent_folder_and_file(const QString& folder_path, const QString& file_name);

// ---- the workbook's folder ----

// The folder (NFC form) that a click on the path label opens for `excel_file`: nothing when no
// path is given or its folder does not exist.
std::optional<QString> folder_to_open(const std::optional<QString>& excel_file);

// The file manager's command for a folder (shared/file_manager.h).
using sorvik::file_manager_command;

// ---- start values from files ----

// A JSON object file (presets): its object, or an empty object when the file is missing,
// unreadable or holds anything but an object.
nlohmann::ordered_json read_json_object_file(const QString& path);

// "two_column" of "export_options_presets_last_state.json" as a whole number; 0 when the file
// is missing or not JSON, the key is absent or the value is not a whole number.
int read_two_column_option(const QString& path);

// A text value of "app_options.json", or `default_value` when the file, the key or a text
// value is missing.
QString load_last_option(const QString& options_file, const QString& option_key, const QString& default_value);

// "dont_show_again" of "newfile_notice_data.json" is true.
bool newfile_notice_dismissed();

// The message that the callback-error filter drops; every other message passes.
bool is_dropped_callback_error(const QString& message);

// ---- platform (shared with the question editor) ----

using sorvik::control_key_bit;
using sorvik::current_platform;
using sorvik::modifier_bit;
using sorvik::modifier_name;
using sorvik::os_name;
using sorvik::Platform;
using sorvik::second_modifier_bit;
using sorvik::second_modifier_name;

// ---- key bindings ----

enum class BindingScope { Root, Grid };

struct KeyBinding {
    BindingScope scope;
    int key;                          // a Qt::Key
    Qt::KeyboardModifiers modifiers;  // exactly these
    QString action;                   // the method it calls
    bool consumes;                    // the key goes no further (grid bindings)
};

// The keys of the root window (active in every frame of it) and of the grid. One key has one
// owner in each scope; a grid binding that consumes its key keeps the root window's binding of
// the same key from running as well.
std::vector<KeyBinding> root_key_bindings(Platform p);
std::vector<KeyBinding> grid_key_bindings(Platform p);

// The grid's binding for a key press, if any. Keypad keys count as their main-keyboard twins.
std::optional<KeyBinding> match_binding(const std::vector<KeyBinding>& bindings, int key,
                                        Qt::KeyboardModifiers modifiers);

}  // namespace sorvik::app

// The main window's plain helpers: the circled-numeral functions of the marking macros, the
// remembered Word output folder ("recent_folder.txt"), the folder that a click on the path
// label opens, the start values read from the settings files, the platform's modifier names
// and the table of key bindings. Nothing here touches a widget, so tests call it directly.
#pragma once

#include "shared/file_manager.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::app {

// ---- circled numerals ----

// `index` is a text position "line.column" (lines from 1, columns from 0). The result is the
// number of characters before it in `text`, a line break counting as one character: the
// lengths of lines 1 to line-1, each plus one, plus the column. A malformed index gives -1.
int get_char_index(const QString& text, const QString& index);

// Every circled numeral "①" to "㊵" in the text, in order of appearance, repeats included.
QStringList fetch_circled_numbers(const QString& text);

// The first numeral from "①" on that is not in `existing_numbers`; nothing when all 40 are used.
std::optional<QString> find_smallest_unused_number(const QStringList& existing_numbers);

// The message box the main window shows when all 40 numerals are used.
inline const QString ALL_CIRCLED_NUMBERS_USED = QStringLiteral("모든 circled numbers가 사용되었습니다.");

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

// ---- platform ----

enum class Platform { Windows, MacOS, Other };
Platform current_platform();

// "Command"/"Option" on macOS, "Control"/"Alt" elsewhere.
QString modifier_name(Platform p);
QString second_modifier_name(Platform p);
// "Windows", "MacOS", else the platform's own system name (Linux, FreeBSD, ...).
QString os_name(Platform p);

// ---- key bindings ----

// Qt reports the Command key of macOS as Control and the Control key as Meta; these give the
// Qt modifier bit of each key by its name.
Qt::KeyboardModifier control_key_bit(Platform p);   // the Control key itself
Qt::KeyboardModifier modifier_bit(Platform p);      // `modifier`
Qt::KeyboardModifier second_modifier_bit(Platform p);  // `second_modifier`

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

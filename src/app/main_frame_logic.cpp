/*
 * Supplies the main window with start values, remembered paths and key tables, without keeping
 * state of its own. The readers share parse_file, which folds a missing, unreadable or malformed
 * file into one empty result, and each then tests the type of its value and falls back to a
 * default, so no settings file can stop the start. The key tables are built for a platform on
 * request and searched by match_binding.
 */
#include "app/main_frame_logic.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace sorvik::app {

namespace {
void note(const QString& text) { root_logger().warning(text); }

// Does not say why it failed and logs nothing. It accepts any JSON value, so callers must test for
// an object before they look up a key.
std::optional<nlohmann::ordered_json> parse_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    auto j = platform::parse_ordered_json(bytes);
    if (j.is_discarded()) return std::nullopt;
    return j;
}
}  // namespace

// ---- the Word output folder ----

std::pair<QString, QString> get_most_recent_folder_and_file() {
    // Built first because every early return below uses it; folder and name are replaced together,
    // never one without the other.
    const std::pair<QString, QString> fallback{QDir::homePath(), DEFAULT_OUTPUT_FILE_NAME};
    QFile f(app_data_file(RECENT_FOLDER_FILE));
    if (!f.exists()) return fallback;
    if (!f.open(QIODevice::ReadOnly)) {
        note(QStringLiteral("recent_folder.txt cannot be read: %1").arg(f.errorString()));
        return fallback;
    }
    // Trimming also removes line breaks at the end, so a file with a folder and an empty second
    // line counts as one line and gives the fallback.
    const QString text = QString::fromUtf8(f.readAll()).trimmed();
    // "\r\n" stands first in the pattern; were "\r" tried before it, a Windows line end would
    // split twice and leave an empty text as the file name.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() < 2) return fallback;
    if (!QFileInfo(lines[0]).isDir()) {
        note(QStringLiteral("recent_folder.txt names a folder that does not exist: %1").arg(lines[0]));
        return fallback;
    }
    return {lines[0], lines[1]};
}

bool set_most_recent_folder_and_file(const QString& folder_path, const QString& file_name) {
    QString error;
    // The folder must stay on the first line and the name on the second, as the reader takes them
    // by position.
    const QByteArray data = (folder_path + QLatin1Char('\n') + file_name).toUtf8();
    if (!workbook::write_file_atomically(app_data_file(RECENT_FOLDER_FILE), data, &error)) {
        note(QStringLiteral("recent_folder.txt not written: %1").arg(error));
        return false;
    }
    return true;
}

// ---- the workbook's folder ----

std::optional<QString> folder_to_open(const std::optional<QString>& excel_file) {
    if (!excel_file || excel_file->isEmpty()) return std::nullopt;
    // The workbook itself need not exist: only its path is used, and the folder is tested on the
    // next line. A relative path is resolved against the current directory.
    const QString folder = QFileInfo(workbook::nfc(*excel_file)).absolutePath();
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// ---- start values from files ----

nlohmann::ordered_json read_json_object_file(const QString& path) {
    auto j = parse_file(path);
    if (!j || !j->is_object()) return nlohmann::ordered_json::object();
    return *j;
}

int read_two_column_option(const QString& path) {
    auto j = parse_file(path);
    if (!j || !j->is_object() || !j->contains("two_column")) return 0;
    // operator[] on a JSON object inserts a missing key, so the contains() test above has to come
    // first.
    const auto& v = (*j)["two_column"];
    if (v.is_number_integer()) {
        const auto n = v.get<long long>();
        // The range is tested before the cast: 3000000000 does not fit an int and gives 0 instead
        // of a changed number.
        return (n >= INT32_MIN && n <= INT32_MAX) ? static_cast<int>(n) : 0;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 2.0 gives 2, while 1.5 differs from its floor and gives 0. The limit of 2e9 lies below
        // the largest int, 2147483647, so the cast stays defined.
        return (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2e9) ? static_cast<int>(d) : 0;
    }
    if (v.is_string()) {
        bool ok = false;
        // A number stored as text is accepted with blanks around it: " 2 " gives 2, "two" gives 0.
        const int n = QString::fromStdString(v.get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    // Reached by null, lists, objects and also true and false, which the JSON library does not
    // count as numbers.
    return 0;
}

QString load_last_option(const QString& options_file, const QString& option_key, const QString& default_value) {
    auto j = parse_file(options_file);
    const std::string key = option_key.toStdString();
    // The tests run from left to right and stop at the first that fails, so the key is read only
    // from an object that holds it. A number under the key gives the default, not its digits.
    if (!j || !j->is_object() || !j->contains(key) || !(*j)[key].is_string()) return default_value;
    return QString::fromStdString((*j)[key].get<std::string>());
}

bool newfile_notice_dismissed() {
    auto j = parse_file(app_data_file(QStringLiteral("newfile_notice_data.json")));
    if (!j || !j->is_object() || !j->contains("dont_show_again")) return false;
    const auto& v = (*j)["dont_show_again"];
    return v.is_boolean() && v.get<bool>();
}

bool is_dropped_callback_error(const QString& message) {
    // Looks for the phrase anywhere in the message, case-sensitively, so text before or after it
    // does not matter.
    return message.contains(QStringLiteral("'str' object has no attribute 'master'"));
}

// ---- key bindings ----

std::vector<KeyBinding> root_key_bindings(Platform p) {
    const Qt::KeyboardModifiers cs = control_key_bit(p) | Qt::ShiftModifier;
    // Adds the second modifier to the same arrow keys, which turns "previous" and "next" into
    // "first" and "last". match_binding compares modifiers exactly, so the two sets cannot catch
    // each other's keys; undo and redo differ by Shift in the same way.
    const Qt::KeyboardModifiers csa = cs | second_modifier_bit(p);
    const Qt::KeyboardModifiers m = modifier_bit(p);
    const auto R = BindingScope::Root;
    return {
        {R, Qt::Key_Delete, cs, QStringLiteral("open_excel_sheet_delete_app"), true},
        {R, Qt::Key_Up, cs, QStringLiteral("select_previous_item_in_sheet_selector"), true},
        {R, Qt::Key_Left, cs, QStringLiteral("select_previous_item_in_sheet_selector"), true},
        {R, Qt::Key_Down, cs, QStringLiteral("select_next_item_in_sheet_selector"), true},
        {R, Qt::Key_Right, cs, QStringLiteral("select_next_item_in_sheet_selector"), true},
        {R, Qt::Key_Up, csa, QStringLiteral("select_first_item_in_sheet_selector"), true},
        {R, Qt::Key_Left, csa, QStringLiteral("select_first_item_in_sheet_selector"), true},
        {R, Qt::Key_Down, csa, QStringLiteral("select_last_item_in_sheet_selector"), true},
        {R, Qt::Key_Right, csa, QStringLiteral("select_last_item_in_sheet_selector"), true},
        {R, Qt::Key_Z, m, QStringLiteral("undo"), true},
        {R, Qt::Key_Z, m | Qt::ShiftModifier, QStringLiteral("redo"), true},
    };
}

// Plain Shift with Up or Down extends the selection here, so the sheet actions need the control
// key as well. Left and Right with these modifiers have no entry and are found in the root table
// only.
std::vector<KeyBinding> grid_key_bindings(Platform p) {
    const Qt::KeyboardModifiers cs = control_key_bit(p) | Qt::ShiftModifier;
    const Qt::KeyboardModifiers csa = cs | second_modifier_bit(p);
    const auto G = BindingScope::Grid;
    return {
        {G, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("on_backspace_key"), true},
        {G, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("on_backspace_key"), true},
        {G, Qt::Key_Up, Qt::ShiftModifier, QStringLiteral("shift_select_up"), true},
        {G, Qt::Key_Down, Qt::ShiftModifier, QStringLiteral("shift_select_down"), true},
        {G, Qt::Key_Up, cs, QStringLiteral("handle_select_previous_item_in_sheet_selector"), true},
        {G, Qt::Key_Down, cs, QStringLiteral("handle_select_next_item_in_sheet_selector"), true},
        {G, Qt::Key_Up, csa, QStringLiteral("handle_select_first_item_in_sheet_selector"), true},
        {G, Qt::Key_Down, csa, QStringLiteral("handle_select_last_item_in_sheet_selector"), true},
    };
}

std::optional<KeyBinding> match_binding(const std::vector<KeyBinding>& bindings, int key,
                                        Qt::KeyboardModifiers modifiers) {
    // Qt sets KeypadModifier on keypad keys, and on macOS on the arrow keys too. Without clearing
    // it, Shift and Up from such a key would not equal the table's ShiftModifier and would find
    // nothing.
    modifiers &= ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    // The scope is not compared, so the caller must pass the table of the scope it wants. The
    // first entry that fits wins.
    for (const auto& b : bindings)
        if (b.key == key && b.modifiers == modifiers) return b;
    return std::nullopt;
}

}  // namespace sorvik::app

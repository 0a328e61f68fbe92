// The grid clipboard: rows as tab-separated clipboard text (per platform), the cleaned paste of
// text boxes, the recognition of the clipboard and undo keys, and copy, cut and paste of grid
// rows. No widget here: the clipboard is reached through two callables.
#pragma once

#include "workbook/grid_model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sorvik::workbook {

enum class ClipboardPlatform { MacOS, Windows, Other };
ClipboardPlatform current_clipboard_platform();

using ClipRows = std::vector<QStringList>;

// macOS: every cell quoted (quotes doubled), tabs between cells, line feeds between rows, none
// after the last. Elsewhere: the spreadsheet dialect, quoting only cells that need it, CRLF
// after every row.
QString rows_to_clipboard_text(const ClipRows& rows, ClipboardPlatform platform);
// Reads either format (and spreadsheet text): nothing when the text cannot be read as rows.
std::optional<ClipRows> clipboard_text_to_rows(const QString& text);
// Line and paragraph separators become line feeds; form feeds, zero-width characters and the
// byte-order mark go; en dashes become hyphens.
QString cleaned_paste_text(const QString& text);

enum class ClipboardKey { None, Copy, Cut, Paste, CleanedPaste, SelectAll, Undo, Redo };

// What a key press means to the clipboard handler in the grid (`tree_view`) or in a text box.
// Latin letters are owned elsewhere where they have an owner (undo and redo by the root window,
// everything in a text box by the box itself); a press whose text is Hangul (a Korean input
// method) is read from its native virtual key or, failing that, from the two-set keyboard
// layout, and handled here, so each press acts once.
ClipboardKey classify_clipboard_key(int qt_key, bool platform_modifier, bool shift, const QString& text,
                                    unsigned native_virtual_key, ClipboardPlatform platform, bool tree_view);

struct ClipboardAccess {
    std::function<std::optional<QString>()> text;  // nothing for an empty or non-text clipboard
    std::function<void(const QString&)> set_text;
};

class CopyManager {
public:
    CopyManager(ClipboardAccess clipboard, ClipboardPlatform platform = current_clipboard_platform());

    // Copies the rows (in grid order) with their formats, which mean something in the workbook
    // `workbook` only (a store key; empty: none); false when no row was given.
    bool copy_rows(const GridModel& grid, const std::vector<int>& ids, const QString& workbook = {});
    void update_clipboard();
    // Overwrites from `focus_position` down, appending where the grid ends; on "대기열" only two
    // values of each row are used. Rows copied here from the same `workbook`, while the system
    // clipboard still holds them, bring their formats; other text leaves the rows' own.
    void paste_rows(GridModel& grid, int focus_position, bool waiting_sheet, const QString& workbook = {}) const;

    const ClipRows& clipboard_data() const { return clipboard_data_; }
    const std::optional<QString>& last_system_clipboard() const { return last_system_clipboard_; }
    ClipboardPlatform platform() const { return platform_; }
    ClipboardAccess& clipboard() { return clipboard_; }

private:
    ClipboardAccess clipboard_;
    ClipboardPlatform platform_;
    ClipRows clipboard_data_;
    // The copied rows' formats (none for a row without), while clipboard_data_ holds those rows.
    std::vector<std::optional<platform::xlsx::Row>> clipboard_formats_;
    QString formats_workbook_;
    std::optional<QString> last_system_clipboard_;
};

}  // namespace sorvik::workbook

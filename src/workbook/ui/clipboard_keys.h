// The widget side of the clipboard keys: reading a QKeyEvent, and the text-box twin of the grid
// clipboard (copy, cut, cleaned paste, select all, undo and redo for presses that the box itself
// does not recognise, such as those made while a Korean input method is active). The paste keys
// the box recognises go to the application's paste guard (shared/ui/paste_guard.h).
#pragma once

#include "workbook/copy_manager.h"

#include <QObject>

class QKeyEvent;

namespace sorvik::workbook::ui {

ClipboardKey grid_clipboard_key(const QKeyEvent* event, ClipboardPlatform platform = current_clipboard_platform());
// The platform's standard copy, cut, paste and select-all sequences (Ctrl+Insert, Shift+Delete,
// Shift+Insert among them), which an item view would otherwise act on by itself.
bool is_view_clipboard_key(const QKeyEvent* event);
ClipboardKey text_box_clipboard_key(const QKeyEvent* event, ClipboardPlatform platform = current_clipboard_platform());

// Installed on a QTextEdit, QPlainTextEdit or QLineEdit (it becomes the filter's parent).
// Never consumes the event.
//
// `control_shift_z_redo`: on macOS, Control (not Command) with Shift and Z redoes as well, for
// the windows whose teachers came with that key from the earlier program; the box has no key of
// its own there. Other boxes keep their keys.
class TextBoxClipboard : public QObject {
    Q_OBJECT
public:
    explicit TextBoxClipboard(QObject* text_box, ClipboardPlatform platform = current_clipboard_platform(),
                              bool control_shift_z_redo = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClipboardPlatform platform_;
    bool control_shift_z_redo_;
};

}  // namespace sorvik::workbook::ui

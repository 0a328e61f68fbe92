// The question editor's keys as one table, a plain function of the platform. Modifier is the
// platform modifier (Command on macOS, Control elsewhere: Qt's ControlModifier on both);
// Control is the Control key itself (Qt's MetaModifier on macOS); Option is Qt's AltModifier.
// Each key has one owner: the window's key filter takes it before the boxes see it.
#pragma once

#include "shared/platform_keys.h"

#include <QString>
#include <Qt>
#include <optional>
#include <vector>

namespace sorvik::editor {

enum class KeyScope {
    Window,      // wherever the focus is inside the window
    Boxes,       // only while one of the six boxes has the focus
    CycleBoxes,  // only while one of boxes 1 to 4 has the focus
};

struct EditorKey {
    int key;                          // a Qt::Key (keypad keys are matched by their own key)
    Qt::KeyboardModifiers modifiers;  // exactly these, the keypad bit aside
    KeyScope scope;
    QString action;                   // the operation's name
};

std::vector<EditorKey> editor_key_bindings(Platform p);

// The binding of a press, if any. `focused_box` is the box index with the focus, -1 for none.
std::optional<EditorKey> match_editor_key(const std::vector<EditorKey>& bindings, int key,
                                          Qt::KeyboardModifiers modifiers, int focused_box);

// The marking keys of the question box. F2 with Control or Alt counts as F2, with Shift as
// Shift+F2; F1 and F3 to F5 only alone.
enum class MacroKey { None, F1, F2, ShiftF2, F3, F4, F5 };

// `qt_key` is the press's key(); when an input method hands the press on with key 0 or
// Qt::Key_unknown, the platform's native virtual key tells the function key (Windows virtual
// keys, macOS key codes, X11 keysyms).
MacroKey classify_macro_key(int qt_key, Qt::KeyboardModifiers modifiers, unsigned native_virtual_key, Platform p);

// The operation of each marking key, by name.
QString macro_action(MacroKey key);

// Undo and redo in a box: Modifier+Z and Modifier+Shift+Z, and on macOS Control+Shift+Z as well.
enum class HistoryKey { None, Undo, Redo };
HistoryKey classify_history_key(int qt_key, Qt::KeyboardModifiers modifiers, Platform p);

}  // namespace sorvik::editor

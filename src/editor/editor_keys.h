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

}  // namespace sorvik::editor

#include "editor/editor_keys.h"

namespace sorvik::editor {

std::vector<EditorKey> editor_key_bindings(Platform p) {
    const Qt::KeyboardModifiers m = modifier_bit(p);
    const Qt::KeyboardModifiers cs = control_key_bit(p) | Qt::ShiftModifier;
    const Qt::KeyboardModifiers cso = cs | second_modifier_bit(p);
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    auto s = [](const char* a) { return QString::fromUtf8(a); };
    return {
        {Qt::Key_Escape, none, KeyScope::Window, s("cancel_edit")},
        {Qt::Key_Return, m, KeyScope::Boxes, s("on_modifier_return")},
        {Qt::Key_Enter, m, KeyScope::Boxes, s("on_modifier_return")},
        {Qt::Key_Return, cs, KeyScope::Window, s("on_ctrl_shift_return")},
        {Qt::Key_Enter, cs, KeyScope::Window, s("on_ctrl_shift_return")},
        {Qt::Key_Up, cs, KeyScope::Window, s("previous_row")},
        {Qt::Key_Down, cs, KeyScope::Window, s("next_row")},
        {Qt::Key_Left, cs, KeyScope::Window, s("previous_유형")},
        {Qt::Key_Right, cs, KeyScope::Window, s("next_유형")},
        {Qt::Key_Up, cso, KeyScope::Window, s("first_row")},
        {Qt::Key_Down, cso, KeyScope::Window, s("last_row")},
        {Qt::Key_Left, cso, KeyScope::Window, s("처음유형")},
        {Qt::Key_Right, cso, KeyScope::Window, s("끝유형")},
        // "+" needs Shift on most layouts; both forms are the same key to the user.
        {Qt::Key_Plus, m, KeyScope::Window, s("increase_font_size")},
        {Qt::Key_Plus, m | Qt::ShiftModifier, KeyScope::Window, s("increase_font_size")},
        {Qt::Key_Equal, m, KeyScope::Window, s("increase_font_size")},
        {Qt::Key_Minus, m, KeyScope::Window, s("decrease_font_size")},
        {Qt::Key_Tab, none, KeyScope::CycleBoxes, s("cycle_focus_forward")},
        {Qt::Key_Backtab, Qt::ShiftModifier, KeyScope::CycleBoxes, s("cycle_focus_backward")},
        {Qt::Key_Tab, Qt::ShiftModifier, KeyScope::CycleBoxes, s("cycle_focus_backward")},
    };
}

std::optional<EditorKey> match_editor_key(const std::vector<EditorKey>& bindings, int key,
                                          Qt::KeyboardModifiers modifiers, int focused_box) {
    // The keypad's plus and minus arrive as Key_Plus / Key_Minus with the keypad bit.
    modifiers &= ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    for (const EditorKey& b : bindings) {
        if (b.key != key || b.modifiers != modifiers) continue;
        if (b.scope == KeyScope::Boxes && focused_box < 0) continue;
        if (b.scope == KeyScope::CycleBoxes && (focused_box < 1 || focused_box > 4)) continue;
        return b;
    }
    return std::nullopt;
}

}  // namespace sorvik::editor

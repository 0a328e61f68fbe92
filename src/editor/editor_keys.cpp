/*
 * Turns key presses into named operations for the question editor, without touching any window or
 * state. One function builds the shortcut table for a platform, and a second looks up a press in
 * it, given the focused box. The marking keys and undo/redo have classifiers of their own outside
 * that table. The functions return values and names only; carrying out the operation is left to
 * the caller. Each classifier and the lookup drop the keypad bit before comparing modifiers.
 */
#include "editor/editor_keys.h"

namespace sorvik::editor {

std::vector<EditorKey> editor_key_bindings(Platform p) {
    const Qt::KeyboardModifiers m = modifier_bit(p);
    // The second modifier is added on top of Control+Shift, so a jump to the first or last entry
    // is the single-step arrow key with one more modifier held.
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
    // Modifiers must be equal, not merely contained, so Control+Shift+Up cannot also match the row
    // that adds the second modifier. A row whose scope does not fit is passed over and the search
    // goes on; the first full match wins.
    for (const EditorKey& b : bindings) {
        if (b.key != key || b.modifiers != modifiers) continue;
        if (b.scope == KeyScope::Boxes && focused_box < 0) continue;
        if (b.scope == KeyScope::CycleBoxes && (focused_box < 1 || focused_box > 4)) continue;
        return b;
    }
    return std::nullopt;
}

namespace {

// F1 to F5 by native virtual key.
int function_key_of_native(unsigned vk, Platform p) {
    // Windows and X11 number these keys consecutively, so an offset from the first code is enough:
    // 0x72 is 2 above 0x70 and gives Qt::Key_F1 + 2, which is F3. The macOS codes are in no order
    // and need a case each. 0 means no function key.
    switch (p) {
    case Platform::Windows:
        if (vk >= 0x70 && vk <= 0x74) return Qt::Key_F1 + static_cast<int>(vk - 0x70);
        return 0;
    case Platform::MacOS:
        switch (vk) {
        case 0x7A: return Qt::Key_F1;
        case 0x78: return Qt::Key_F2;
        case 0x63: return Qt::Key_F3;
        case 0x76: return Qt::Key_F4;
        case 0x60: return Qt::Key_F5;
        default: return 0;
        }
    case Platform::Other:
        if (vk >= 0xFFBE && vk <= 0xFFC2) return Qt::Key_F1 + static_cast<int>(vk - 0xFFBE);
        return 0;
    }
    return 0;
}

}  // namespace

MacroKey classify_macro_key(int qt_key, Qt::KeyboardModifiers modifiers, unsigned native_virtual_key, Platform p) {
    int key = qt_key;
    // The native code is consulted only when Qt gave no usable key; a key Qt did recognise is
    // never overridden.
    if (key == 0 || key == Qt::Key_unknown) key = function_key_of_native(native_virtual_key, p);
    modifiers &= ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (key == Qt::Key_F2) {
        // Shift is tested first, so Control+Shift+F2 counts as Shift+F2.
        if (modifiers & Qt::ShiftModifier) return MacroKey::ShiftF2;
        // Control, Alt and Meta are masked out, so F2 is refused only when some other modifier bit
        // remains.
        const Qt::KeyboardModifiers other = modifiers & ~(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        return other ? MacroKey::None : MacroKey::F2;
    }
    if (modifiers != Qt::NoModifier) return MacroKey::None;
    switch (key) {
    case Qt::Key_F1: return MacroKey::F1;
    case Qt::Key_F3: return MacroKey::F3;
    case Qt::Key_F4: return MacroKey::F4;
    case Qt::Key_F5: return MacroKey::F5;
    default: return MacroKey::None;
    }
}

QString macro_action(MacroKey key) {
    switch (key) {
    case MacroKey::F1: return QStringLiteral("F1_process_and_select_word");
    case MacroKey::F2: return QStringLiteral("general_key_handler");
    case MacroKey::ShiftF2: return QStringLiteral("F2_어휘2단계동의어변경");
    case MacroKey::F3: return QStringLiteral("F3_replace_phrase");
    case MacroKey::F4: return QStringLiteral("F4_어법2단계");
    case MacroKey::F5: return QStringLiteral("F5_어법2단계");
    case MacroKey::None: break;
    }
    return {};
}

HistoryKey classify_history_key(int qt_key, Qt::KeyboardModifiers modifiers, Platform p) {
    if (qt_key != Qt::Key_Z) return HistoryKey::None;
    modifiers &= ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const Qt::KeyboardModifiers m = modifier_bit(p);
    if (modifiers == m) return HistoryKey::Undo;
    if (modifiers == (m | Qt::ShiftModifier)) return HistoryKey::Redo;
    // The same press is Redo on macOS only; elsewhere this branch is skipped.
    if (p == Platform::MacOS && modifiers == (control_key_bit(p) | Qt::ShiftModifier)) return HistoryKey::Redo;
    return HistoryKey::None;
}

}  // namespace sorvik::editor

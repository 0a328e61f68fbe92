/*
 * Reads key presses as clipboard commands for the grid and for text boxes, and carries them out on
 * text boxes. The filter sees a press before its box does, has it classified, adds the optional
 * macOS redo, and runs the matching edit on the widget.
 */
#include "workbook/ui/clipboard_keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace sorvik::workbook::ui {

namespace {
ClipboardKey classify(const QKeyEvent* e, ClipboardPlatform p, bool tree) {
    const auto m = e->modifiers();
    return classify_clipboard_key(e->key(), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), e->text(),
                                  e->nativeVirtualKey(), p, tree);
}

// A template because QTextEdit, QPlainTextEdit and QLineEdit offer these calls under the same
// names but share no base class that declares them.
template <class W>
void act(W* w, ClipboardKey k) {
    switch (k) {
    case ClipboardKey::Copy: w->copy(); break;
    case ClipboardKey::Cut: w->cut(); break;
    case ClipboardKey::Paste:
    case ClipboardKey::CleanedPaste: {
        const QString t = QGuiApplication::clipboard()->text();
        if (t.isEmpty()) return;  // empty or not text: nothing to paste
        // paste() reads the system clipboard, so the cleaned text has to be put there first. This
        // replaces the clipboard's content, rich formatting included, for later pastes too.
        QGuiApplication::clipboard()->setText(cleaned_paste_text(t));
        w->paste();
        break;
    }
    case ClipboardKey::SelectAll: w->selectAll(); break;
    case ClipboardKey::Undo: w->undo(); break;
    case ClipboardKey::Redo: w->redo(); break;
    case ClipboardKey::None: break;
    }
}
}  // namespace

ClipboardKey grid_clipboard_key(const QKeyEvent* event, ClipboardPlatform platform) { return classify(event, platform, true); }
bool is_view_clipboard_key(const QKeyEvent* event) {
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::SelectAll);
}
ClipboardKey text_box_clipboard_key(const QKeyEvent* event, ClipboardPlatform platform) {
    return classify(event, platform, false);
}

TextBoxClipboard::TextBoxClipboard(QObject* text_box, ClipboardPlatform platform, bool control_shift_z_redo)
    : QObject(text_box), platform_(platform), control_shift_z_redo_(control_shift_z_redo) {
    // `text_box` must not be null. As its child, the filter is deleted together with the box.
    text_box->installEventFilter(this);
}

bool TextBoxClipboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    ClipboardKey k = text_box_clipboard_key(key, platform_);
    if (k == ClipboardKey::None && control_shift_z_redo_ && platform_ == ClipboardPlatform::MacOS &&
        key->key() == Qt::Key_Z) {
        // Qt names the macOS Control key Meta and Command Control.
        const Qt::KeyboardModifiers m = key->modifiers() & (Qt::MetaModifier | Qt::ControlModifier | Qt::ShiftModifier |
                                                            Qt::AltModifier);
        // The match is exact among the four masked modifiers: adding Command or Option to
        // Control+Shift+Z prevents the redo, while other bits such as the keypad flag are ignored.
        if (m == (Qt::MetaModifier | Qt::ShiftModifier)) k = ClipboardKey::Redo;
    }
    if (k == ClipboardKey::None) return false;
    if (auto* t = qobject_cast<QTextEdit*>(watched)) act(t, k);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(watched)) act(p, k);
    else if (auto* l = qobject_cast<QLineEdit*>(watched)) act(l, k);
    // The box still receives the press, so a key that it also handles itself would act twice if it
    // were classified above.
    return false;
}

}  // namespace sorvik::workbook::ui

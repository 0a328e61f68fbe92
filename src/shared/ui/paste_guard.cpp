#include "shared/ui/paste_guard.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

namespace sorvik::ui {

namespace {

// The editable text box that a paste aimed at `target` goes into: the box itself, the box whose
// viewport `target` is (the viewport receives a box's mouse and context-menu events), or the edit
// of a spin box or editable drop-down (which receive the keys and hand them to their edit).
// Nothing for any other widget, and for read-only or disabled boxes.
QWidget* editable_text_box(QObject* target) {
    auto* w = qobject_cast<QWidget*>(target);
    if (!w) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w) w = area;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        if (spin->isReadOnly()) return nullptr;
        w = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        w = combo->lineEdit();
    }
    if (!w || !w->isEnabled()) return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->isReadOnly() ? nullptr : line;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->isReadOnly() ? nullptr : plain;
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->isReadOnly() ? nullptr : rich;
    return nullptr;
}

template <class Edit>
void insert_into(Edit* box, const QString& text) {
    QTextCursor cursor = box->textCursor();
    // An edit block of its own: one undo takes the paste back, not the typing before it.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

// The standard context menu of a plain-text or rich-text box pastes through the toolkit, so its
// paste entry is given the paste of this file, and is on only while the clipboard holds text. (A
// line edit's own menu reads only the clipboard's text and is off without it.)
void take_menu_paste(QMenu* menu) {
    QWidget* box = editable_text_box(menu->parentWidget());
    if (!box || qobject_cast<QLineEdit*>(box)) return;
    static const char* const kTaken = "sorvik_paste_taken";
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") || action->property(kTaken).toBool()) continue;
        action->setProperty(kTaken, true);
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
        QObject::connect(action, &QAction::triggered, box, [box = QPointer<QWidget>(box)] {
            if (box) paste_plain_text(box);
        });
    }
}

class PasteGuard : public QObject {
public:
    explicit PasteGuard(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: return paste_key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonRelease: return middle_click(watched, static_cast<QMouseEvent*>(event));
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(watched)) take_menu_paste(menu);
            return false;
        default: return false;
        }
    }

private:
    // Control+V, Shift+Insert and the platform's other paste keys.
    static bool paste_key(QObject* watched, QKeyEvent* key) {
        if (!key->matches(QKeySequence::Paste)) return false;
        QWidget* box = editable_text_box(watched);
        if (!box) return false;
        QClipboard::Mode mode = QClipboard::Clipboard;
        // Control+Shift+Insert pastes the X11 selection, as the boxes themselves do.
        if (key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
            QGuiApplication::clipboard()->supportsSelection())
            mode = QClipboard::Selection;
        paste_plain_text(box, mode);
        key->accept();
        return true;
    }

    // The middle-click paste of the selection into a plain-text or rich-text box, at the click. (A
    // line edit's own middle-click reads only the selection's text.)
    static bool middle_click(QObject* watched, QMouseEvent* click) {
        if (click->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
        QWidget* box = editable_text_box(watched);
        if (!box || box == watched || qobject_cast<QLineEdit*>(box)) return false;
        const QPoint at = click->position().toPoint();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setTextCursor(plain->cursorForPosition(at));
        else if (auto* rich = qobject_cast<QTextEdit*>(box)) rich->setTextCursor(rich->cursorForPosition(at));
        paste_plain_text(box, QClipboard::Selection);
        click->accept();
        return true;
    }
};

}  // namespace

void install_paste_guard() {
    static QPointer<PasteGuard> guard;
    QCoreApplication* app = QCoreApplication::instance();
    if (guard || !app) return;
    guard = new PasteGuard(app);
    app->installEventFilter(guard);
}

bool paste_plain_text(QWidget* box, QClipboard::Mode mode) {
    QWidget* target = editable_text_box(box);
    if (!target) return false;
    // The text alone: nothing when the clipboard holds none (empty, an image, HTML only).
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty()) return false;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        // A line edit's own paste reads only the clipboard's text, and is a step of its own.
        if (mode == QClipboard::Clipboard) line->paste();
        else line->insert(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        insert_into(plain, text);
    } else {
        insert_into(static_cast<QTextEdit*>(target), text);
    }
    return true;
}

}  // namespace sorvik::ui

// The passage editor's window: construction, the text box and its menu, the preview grid's
// menu, the window menu, the keys and closing. Its layout is in passage_editor_layout.cpp, what
// its buttons and the preview grid do in passage_editor_actions.cpp, the option popups of the
// line deleter in passage_editor_popups.cpp.
#include "passages/ui/passage_editor_window.h"

#include "passages/splitter.h"
#include "passages/ui/hint_box.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"
#include "shared/ui/tooltips.h"
#include "workbook/ui/clipboard_keys.h"
#include "workbook/ui/workbook_grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QButtonGroup>
#include <QRadioButton>

namespace sorvik::passages::ui {

namespace {

// Feeds the menu labels only. The key handling tests Qt::ControlModifier instead, which Qt reports
// for the Command key on macOS, so both platforms share one check there.
QString platform_modifier_name(workbook::ClipboardPlatform p) {
    return p == workbook::ClipboardPlatform::MacOS ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
}

// Qt separates the paragraphs of a selection with U+2029 instead of a newline. Two selected lines
// "a" and "b" arrive as a, U+2029, b and leave here as "a\nb", so other programs get ordinary line
// breaks.
QString selected_text(const QPlainTextEdit* box) {
    QString s = box->textCursor().selectedText();
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return s;
}

}  // namespace

// Members initialise in the header's order, so main_frame is read from `context` before context_
// moves it away; declaring context_ ahead of main_frame would break that.
NewWindowApp::NewWindowApp(PassageEditorContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), main_frame(context.main_frame), undo_manager([this] { on_treeview_change(); }),
      context_(std::move(context)) {
    setObjectName(QStringLiteral("NewWindowApp"));
    // Closing deletes the object, so it must be created with new, and a caller's pointer dangles
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(WINDOW_TITLE);
    resize(1100, 700);
    setMinimumSize(1100, 700);
    setWindowModality(Qt::ApplicationModal);

    font_handler().set_default_font();
    default_font = *font_handler().default_font;
    setul_편집기_default_value();

    setup_ui();
    // The tooltip and the callbacks below need tree_view, which is null until setup_ui has run.
    tree_view_tooltip = std::make_unique<ToolTip>(tree_view);
    build_menus();
    create_window_menu();
    tree_view->on_motion = [this](QMouseEvent* e) { on_treeview_motion(e); };
    tree_view->on_pointer_left = [this] { tree_view_tooltip->hide_tip(); };
    tree_view->on_right_click = [this](QMouseEvent* e) { on_right_click(e); };
    tree_view->on_double_click = [this](QMouseEvent* e) { edit_cell(e->position().toPoint()); };

    // The popups' remembered copies start as the option values do.
    한글옵션_radio_state = options.korean_choice;
    start_with_case_states = {options.upper_case, options.lower_case};
    checkbox_states = options.kinds;
    radio_button_state = options.marker_method;
    whatnumber_state = options.count_method;
    options.threshold = 10;

    // Elsewhere copy_manager stays null, and handle_window_key then leaves the grid's clipboard
    // keys alone.
    if (context_.platform == workbook::ClipboardPlatform::MacOS) {
        workbook::ClipboardAccess access;
        access.text = []() -> std::optional<QString> {
            const QString t = QGuiApplication::clipboard()->text();
            // QClipboard::text() is empty both for an empty clipboard and for one without text;
            // both become nullopt.
            if (t.isEmpty()) return std::nullopt;
            return t;
        };
        access.set_text = [](const QString& t) { QGuiApplication::clipboard()->setText(t); };
        copy_manager = std::make_unique<workbook::CopyManager>(std::move(access), context_.platform);
    }
    // Covers only the boxes that exist at this moment, hence after setup_ui; a box created later
    // needs its own TextBoxClipboard.
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) new workbook::ui::TextBoxClipboard(box, context_.platform);
    for (QLineEdit* box : findChildren<QLineEdit*>()) new workbook::ui::TextBoxClipboard(box, context_.platform);

    // An application-wide filter sees the events of every widget, so eventFilter has to sort out
    // whose they are. It also dereferences edit_box and tree_view, so it goes in once they exist.
    qApp->installEventFilter(this);
    // The window itself takes the focus, so the text box keeps its hint until clicked into.
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    activateWindow();
    setFocus();
}

NewWindowApp::~NewWindowApp() {
    // Goes first, so that no event reaches eventFilter while the widgets it dereferences are being
    // torn down.
    qApp->removeEventFilter(this);
    tree_view_tooltip.reset();
    // The grid view reads `preview`, a member that goes before the children do.
    delete tree_view;
    tree_view = nullptr;
}

// ---- menus ----

void NewWindowApp::build_menus() {
    context_menu = new QMenu(this);
    context_menu->addAction(QStringLiteral("행 삽입(위)"), this, [this] { insert_row_above(); });
    context_menu->addAction(QStringLiteral("행 삽입(아래)"), this, [this] { insert_row_below(); });
    context_menu->addAction(QStringLiteral("행 삭제"), this, [this] { delete_row(); });
    context_menu->addSeparator();
    context_menu->addAction(QStringLiteral("실행취소"), this, [this] { undo(); });
    context_menu->addAction(QStringLiteral("재실행"), this, [this] { redo(); });

    context_menu2 = new QMenu(this);
    context_menu2->addAction(QStringLiteral("복사"), this, [this] { copy_text(); });
    context_menu2->addAction(QStringLiteral("붙여넣기"), this, [this] { paste_text(); });
    context_menu2->addAction(QStringLiteral("잘라내기"), this, [this] { cut_text(); });
    context_menu2->addSeparator();
    context_menu2->addAction(QStringLiteral("실행취소"), this, [this] { undo_text(); });
    context_menu2->addAction(QStringLiteral("재실행"), this, [this] { redo_text(); });
}

void NewWindowApp::create_window_menu() {
    QMenu* edit = menu_bar->addMenu(QStringLiteral("편집"));
    const QString m = platform_modifier_name(context_.platform);
    // The key is plain label text, "실행취소(Ctrl+z)" for example. The action has no shortcut of its
    // own; handle_window_key catches the press.
    edit->addAction(QStringLiteral("실행취소(%1+z)").arg(m), this, [this] { undo(); });
    edit->addAction(QStringLiteral("재실행(%1+Shift+z)").arg(m), this, [this] { redo(); });
}

// ---- the text box ----

void NewWindowApp::copy_text() {
    QClipboard* cb = QGuiApplication::clipboard();
    // Clearing comes before the selection is looked at, so copying or cutting with nothing
    // selected leaves the clipboard empty.
    cb->clear();
    const QString s = selected_text(edit_box);
    if (!s.isEmpty()) cb->setText(s);
}

void NewWindowApp::cut_text() {
    // The copy must come first, since removing the text also ends the selection it reads.
    copy_text();
    QTextCursor c = edit_box->textCursor();
    if (c.hasSelection()) {
        c.removeSelectedText();
        edit_box->setTextCursor(c);
    }
}

void NewWindowApp::paste_text() {
    // The box keeps its hint until it is focused, so the focus comes before the cursor is taken
    // and the text inserted.
    edit_box->setFocus();
    const QString t = cleaned_paste(QGuiApplication::clipboard()->text());
    // Leaves a selection in place; insertText below would replace it.
    if (t.isEmpty()) return;
    QTextCursor c = edit_box->textCursor();
    c.insertText(t);
    edit_box->setTextCursor(c);
}

void NewWindowApp::undo_text() { edit_box->undo(); }
void NewWindowApp::redo_text() { edit_box->redo(); }

// Puts the two headings above the existing text: "Hello" becomes "(A)\n\n(B)\n\nHello". The hint
// can be part of the box's plain text, so it is taken out before the text is written back.
// Headings already there are not looked for, and a second run adds another pair.
void NewWindowApp::on_한영교차() {
    edit_box_hint->show_text();
    QString text = edit_box->toPlainText();
    text.remove(EDIT_BOX_HINT);
    replace_all_text(edit_box, QStringLiteral("(A)\n\n(B)\n\n") + text);
}

// ---- keys ----

bool NewWindowApp::in_this_window(QObject* o) const {
    // window() gives the nearest enclosing window, so widgets in a separate dialog fail this test
    // even when the dialog's parent is this window. Null and non-widget receivers fail too.
    return o && o->isWidgetType() && static_cast<QWidget*>(o)->window() == this;
}

bool NewWindowApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Checked before in_this_window, because a popup is a window of its own. The QPointer
        // turns null once the dialog is destroyed.
        if (popup && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == popup) {
            const bool mod = key->modifiers().testFlag(Qt::ControlModifier);
            if (mod && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (popup_submit) popup_submit();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                if (popup_escape) popup_escape();
                // Consumed even without a popup_escape, so QDialog's built-in Escape handling
                // never runs.
                return true;
            }
            return false;
        }
        if (in_this_window(watched)) return handle_window_key(watched, key);
        return false;
    }
    case QEvent::KeyRelease:
        // Typing in the find box selects the mode with id 4. Returning false below still lets the
        // box have the release.
        if (watched == find_textbox) 편집기_radio_var->button(4)->setChecked(true);
        else if (watched == check06_textbox) on_textbox_change();
        return false;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        // Mouse presses in a scroll area go to its viewport, so the box itself would never match
        // here.
        if (watched == edit_box->viewport() && (m->button() == Qt::RightButton || m->button() == Qt::MiddleButton)) {
            context_menu2->popup(m->globalPosition().toPoint());
            return true;
        }
        if (watched == tree_view->viewport() && m->button() == Qt::LeftButton) tree_view_tooltip->hide_tip();
        return false;
    }
    default: return false;
    }
}

bool NewWindowApp::handle_window_key(QObject* watched, QKeyEvent* key) {
    // A key the grid ignores travels on to its parents: the same press, acted on once.
    auto* receiver = static_cast<QWidget*>(watched);
    // Example: a press that tree_view ignores comes back as the same event object with tree_view's
    // parent as receiver. The parent test is needed as well, since a later event may reuse the
    // address; last_key_ is only compared, never dereferenced. Both fields are updated before the
    // early return, so the press is recognised at each further level.
    const bool travelling = key == last_key_ && last_receiver_ && receiver == last_receiver_->parentWidget();
    last_key_ = key;
    last_receiver_ = receiver;
    if (travelling) return false;
    const bool mod = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    if (mod && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        append_content_to_main_treeview();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        on_popup_close();
        return true;
    }
    // A plain text box would insert a tab character here. The mode is set by hand because the
    // key's release now goes to the replace box, where the KeyRelease case does not look for it.
    if (watched == find_textbox && key->key() == Qt::Key_Tab && !mod) {
        replace_textbox->setFocus(Qt::TabFocusReason);
        편집기_radio_var->button(4)->setChecked(true);
        return true;
    }
    const workbook::ClipboardKey k = workbook::ui::text_box_clipboard_key(key, context_.platform);
    const bool latin_z = mod && key->key() == Qt::Key_Z;
    if (latin_z || k == workbook::ClipboardKey::Undo || k == workbook::ClipboardKey::Redo) {
        // The preview grid's step; a text box under the focus still takes its own.
        if (shift || k == workbook::ClipboardKey::Redo) redo();
        else undo();
        return false;
    }
    if (copy_manager && (watched == tree_view || watched == tree_view->viewport())) {
        return handle_grid_clipboard(key);
    }
    return false;
}

// True consumes the press; keys that are no clipboard command return false and go on to the grid.
bool NewWindowApp::handle_grid_clipboard(QKeyEvent* key) {
    switch (workbook::ui::grid_clipboard_key(key, context_.platform)) {
    case workbook::ClipboardKey::Copy:
        if (!copy_manager->copy_rows(preview, tree_view->selected_ids()))
            sorvik::ui::show_warning(this, QStringLiteral("Warning"), QStringLiteral("No rows selected."));
        return true;
    case workbook::ClipboardKey::SelectAll:
        tree_view->select_ids(preview.ids());
        return true;
    case workbook::ClipboardKey::Paste:
    case workbook::ClipboardKey::Cut:
        return true;  // no sheet to paste into or cut from
    default: return false;
    }
}

// ---- closing ----

void NewWindowApp::on_popup_close() { close(); }

// Spaces and line breaks alone do not count as work, so such a box closes unasked, while a single
// preview row is enough to bring the question.
bool NewWindowApp::holds_work() const {
    return !edit_box_hint->typed_text().trimmed().isEmpty() || preview.row_count() > 0;
}

// Escape and the close button both end up here. Refusing leaves closed_ false, so the next attempt
// asks again. After a hand-off the question is skipped but the clean-up below still runs.
void NewWindowApp::closeEvent(QCloseEvent* event) {
    if (!closed_ && !handed_off_ && holds_work() &&
        !sorvik::ui::ask_yes_no(this, CLOSE_QUESTION_TITLE, CLOSE_QUESTION, sorvik::ui::BoxIcon::Warning)) {
        event->ignore();
        return;
    }
    // A repeated close event neither asks again nor calls the main window's callback twice.
    if (!closed_) {
        closed_ = true;
        tree_view_tooltip->hide_tip();
        if (context_.rebind_all_menubutton_tooltips) context_.rebind_all_menubutton_tooltips();
    }
    event->accept();
}

}  // namespace sorvik::passages::ui

// QuestionEditorWindow: the window built, its buttons and the key filter that takes the editor's
// keys before the boxes do, and the EditorView calls (boxes, looks, menus, grid, message boxes).
// The marking keys and the undo around them are in question_editor_marking.cpp.
#include "editor/ui/question_editor_window.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/ui/dialogs.h"
#include "workbook/ui/clipboard_keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace sorvik::editor {

namespace {

// The selectors in style_sheet() spell this property name out, so a rename has to change both
// places. A widget whose role value matches no selector there simply keeps its default look.
const char* ROLE = "editorRole";  // the style sheet's property selector

QFont make_font(const QString& family, int points, bool bold = false) {
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// The window's style sheet: every rule names a role property of the editor's own widgets, so
// the message boxes it opens keep their own look.
QString style_sheet() {
    // The bars and buttons have fixed colours, while the content area takes palette(window) and so
    // follows the system's light or dark scheme. Only the action role has a disabled rule, since
    // the buttons this window switches off all carry it. The text boxes get their colours from
    // apply_box_style() instead.
    return QStringLiteral(
        "QDialog#question_editor { background: #2B3D2D; }"
        "QWidget[editorRole=\"content\"] { background: palette(window); }"
        "QPushButton[editorRole=\"nav\"] { background: #FEF9E0; color: black; border: 1px solid #b8b29a; border-radius: 3px; }"
        "QPushButton[editorRole=\"nav\"]:hover { background: #DDA15C; }"
        "QPushButton[editorRole=\"action\"] { background: #D6EAF8; color: black; border: 1px solid #9fb7c9; border-radius: 3px; }"
        "QPushButton[editorRole=\"action\"]:hover { background: #AED6F1; }"
        "QPushButton[editorRole=\"action\"]:disabled { background: #e6eef3; color: #9a9a9a; }"
        "QPushButton[editorRole=\"help\"] { background: white; color: black; border: 1px solid #9a9a9a; border-radius: 3px; }"
        "QPushButton[editorRole=\"help\"]:hover { background: #DDA15C; }"
        "QLabel[editorRole=\"bar\"] { color: #FEF9E0; }"
        "QFrame[editorRole=\"bar\"] { background: #2B3D2D; }"
        "QLabel[editorRole=\"guidance\"] { background: white; color: black; padding: 2px 6px; }"
        "QLineEdit[editorRole=\"type\"] { background: #d7d7d7; color: black; }"
        "QComboBox[editorRole=\"menu\"] { background: white; color: black; padding-left: 4px; }"
        "QComboBox[editorRole=\"menu\"]::drop-down { background: #FEF9E0; width: 22px; }"
        "QComboBox[editorRole=\"menu\"]::drop-down:hover { background: #CA7900; }");
}

// The button belongs to its parent and needs a role that style_sheet() knows. Having no focus
// policy matters for the actions: a click leaves the keyboard focus in the text box, so
// focused_box() still finds that box while the action runs.
QPushButton* make_button(const QString& text, const char* role, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty(ROLE, role);
    // Return in a box must never press a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Without a role no editor rule matches and the label follows the palette, as the headings over
// the boxes do. The labels on the dark button bar pass "bar" to get light text.
QLabel* make_label(const QString& text, const QFont& font, QWidget* parent, const char* role = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    if (role) l->setProperty(ROLE, role);
    return l;
}

}  // namespace

// The order of the steps matters. build() styles the boxes with dark_, so the palette is read
// first; EditorLogic takes this window as its view, so the boxes exist before it;
// register_actions() dereferences logic_, so it follows that. The grid and undo pointers in the
// context are dereferenced here and must not be null.
QuestionEditorWindow::QuestionEditorWindow(EditorWindowContext context, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("question_editor"));
    setWindowTitle(QStringLiteral("문제 검토창"));
    // The window deletes itself once it is closed, so it has to be created with new, and a plain
    // pointer to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    // Dark mode follows the palette: a window colour darker than its text.
    const QPalette pal = QApplication::palette();
    // Lightness runs from 0 to 255: a window colour of 40 under text of 220 counts as dark, a
    // window of 240 under text of 0 as light.
    dark_ = pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
    keys_ = editor_key_bindings(ctx_.platform);
    build();
    logic_ = std::make_unique<EditorLogic>(*ctx_.grid, *ctx_.undo, *this, ctx_.hooks);
    register_actions();
    // Installed on the application, the filter sees the events of every widget, menus included, so
    // eventFilter() has to sort out the ones that concern this window. It comes last, when the key
    // table and the actions it uses are ready.
    qApp->installEventFilter(this);
}

// The filter is taken off before the members are destroyed, so an event sent during the teardown
// does not reach eventFilter() with its members already gone.
QuestionEditorWindow::~QuestionEditorWindow() { qApp->removeEventFilter(this); }

// The cast is unchecked. It holds for BOX_PASSAGE to BOX_MEMO, which build_content() fills with
// QPlainTextEdit; BOX_PASSAGE_ID holds a QLineEdit and must go through box0(). Neither accessor
// may be used before build() has filled the array.
QPlainTextEdit* QuestionEditorWindow::box(int i) const { return static_cast<QPlainTextEdit*>(text_edits[i]); }
QLineEdit* QuestionEditorWindow::box0() const { return static_cast<QLineEdit*>(text_edits[BOX_PASSAGE_ID]); }

// ---- building ----

void QuestionEditorWindow::build() {
    // build_top_bar() creates box 0 and build_content() the other boxes, so the loops over the
    // boxes further down have to stay after both calls.
    setStyleSheet(style_sheet());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget(this);
    content->setProperty(ROLE, "content");
    content->setAutoFillBackground(true);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(6, 6, 6, 4);
    inner->setSpacing(4);
    inner->addWidget(build_top_bar());
    inner->addWidget(build_content(), 1);
    출제창안내문_label = new QLabel(content);
    출제창안내문_label->setProperty(ROLE, "guidance");
    출제창안내문_label->setFont(make_font(ctx_.font_family, ctx_.platform == Platform::MacOS ? 13 : 10));
    출제창안내문_label->setMinimumHeight(40);
    출제창안내문_label->setWordWrap(true);
    출제창안내문_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text keeps a guidance message that contains angle brackets from being read as rich
    // text and losing characters.
    출제창안내문_label->setTextFormat(Qt::PlainText);
    inner->addWidget(출제창안내문_label);
    outer->addWidget(content, 1);
    outer->addWidget(build_button_bar());

    // Gives each box its first colours and enabled state from the initial values in looks_, before
    // the logic exists to choose others.
    for (int i = BOX_PASSAGE_ID; i < BOX_COUNT; ++i) apply_box_style(i);
    // Control+Shift+Z redoes in the boxes too, as the editor's redo key.
    if (ctx_.platform == Platform::MacOS)
        for (QWidget* b : text_edits) new workbook::ui::TextBoxClipboard(b, workbook::current_clipboard_platform(), true);
    // Each box colours itself when it changes; the answer box's numerals colour every box, so a
    // change of it colours all four. However a refill orders its boxes (a server action fills the
    // question before the answer), the marks end up coloured by the answer the boxes end with.
    for (int i = BOX_QUESTION; i <= BOX_MEMO; ++i)
        connect(box(i), &QPlainTextEdit::textChanged, this, [this, i] {
            // logic_ is created only after build() returns, so a text change before that has
            // nothing to call.
            if (!logic_) return;
            if (i == BOX_ANSWER)
                logic_->apply_bracket_highlighting();
            else
                logic_->highlight_bracketed_text(i);
        });
    // A box whose redo steps are gone (an edit cleared them) cannot put a key back any more.
    for (int i = BOX_QUESTION; i <= BOX_EXPLANATION; ++i)
        connect(box(i)->document(), &QTextDocument::redoAvailable, this, [this, i](bool available) {
            // The signal reports both directions; only the loss of the redo steps matters to
            // macro_undo_, which is told which document lost them.
            if (!available) macro_undo_.redo_lost(box(i)->document());
        });
}

// The layout is kept in a member because set_mock_menus() later inserts its two menus into it,
// just before the help button.
QWidget* QuestionEditorWindow::build_top_bar() {
    auto* bar = new QWidget(this);
    top_layout_ = new QHBoxLayout(bar);
    top_layout_->setContentsMargins(0, 0, 0, 0);
    const QFont label_font = make_font(ctx_.font_family, 13, true);
    top_layout_->addWidget(make_label(QStringLiteral("유형: "), label_font, bar));
    first_column_유형text = new QLineEdit(bar);
    // This field only displays the type: set_type_display() writes it and type_display() reads it
    // back. Read-only and without focus, it cannot be typed into or take the focus from a box.
    first_column_유형text->setReadOnly(true);
    first_column_유형text->setFocusPolicy(Qt::NoFocus);
    first_column_유형text->setProperty(ROLE, "type");
    first_column_유형text->setFont(make_font(ctx_.font_family, 13));
    first_column_유형text->setFixedWidth(150);
    top_layout_->addWidget(first_column_유형text);
    top_layout_->addSpacing(8);
    top_layout_->addWidget(make_label(QStringLiteral("지문번호:"), label_font, bar));
    auto* b0 = new QLineEdit(bar);
    b0->setFont(make_font(ctx_.font_family, 13));
    // This is the one slot of text_edits that holds a single-line QLineEdit, which is why reading,
    // writing and styling treat BOX_PASSAGE_ID apart.
    text_edits[BOX_PASSAGE_ID] = b0;
    // The stretch gives box 0 all the spare width, so it is the part that shrinks when the
    // fixed-width menus of 150 and 110 pixels are inserted beside it.
    top_layout_->addWidget(b0, 1);
    검토창help_button = make_button(QStringLiteral("도움말"), "help", bar);
    검토창help_button->setFixedSize(70, 30);
    검토창help_button->setFont(make_font(ctx_.font_family, 11, true));
    connect(검토창help_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("검토창help")); });
    top_layout_->addWidget(검토창help_button);
    return bar;
}

// Headings fill row 0 and boxes row 1 of a four-column grid. The last column is a nested widget
// that stacks the explanation box, a strip with a label and button, and the memo box, with both
// boxes sharing the height equally.
QWidget* QuestionEditorWindow::build_content() {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const QFont label_font = make_font(ctx_.font_family, 13, true);
    const QStringList heads = {QStringLiteral("지문"), QStringLiteral("문제"), QStringLiteral("정답"), QStringLiteral("해설")};
    for (int c = 0; c < 4; ++c) grid->addWidget(make_label(heads[c], label_font, area), 0, c);
    // The weights add up to 31, so by stretch alone 620 pixels would give the answer column 20 and
    // the others 200 each. The minimum box width of 30 set below keeps the answer box from
    // becoming that narrow.
    const int weights[] = {10, 10, 1, 10};
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, weights[c]);
    grid->setRowStretch(1, 1);
    for (int i = BOX_PASSAGE; i <= BOX_MEMO; ++i) {
        auto* b = new QPlainTextEdit(area);
        b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        b->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        b->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The box itself does not move the focus on Tab. Focus moves through the cycle_focus
        // actions, run from the key filter; a Tab that the filter leaves alone is typed into the
        // text.
        b->setTabChangesFocus(false);
        b->setMinimumWidth(30);
        text_edits[i] = b;
    }
    grid->addWidget(box(BOX_PASSAGE), 1, 0);
    grid->addWidget(box(BOX_QUESTION), 1, 1);
    grid->addWidget(box(BOX_ANSWER), 1, 2);
    auto* column = new QWidget(area);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(box(BOX_EXPLANATION), 1);
    auto* strip = new QHBoxLayout();
    strip->addWidget(make_label(QStringLiteral("제작된 추가선지"), label_font, column));
    strip->addStretch(1);
    // A second button for the same action as 추가선지_button in the bar below; set_server_buttons()
    // switches the two together.
    추가선지_button2 = make_button(QStringLiteral("AI 추가선지 제작"), "action", column);
    추가선지_button2->setFont(make_font(ctx_.font_family, 9, true));
    추가선지_button2->setMinimumSize(70, 18);
    connect(추가선지_button2, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("provide_additional_options")); });
    strip->addWidget(추가선지_button2);
    v->addLayout(strip);
    v->addWidget(box(BOX_MEMO), 1);
    grid->addWidget(column, 1, 3);
    return area;
}

// Two rows of buttons stand on the left and the save button on the right. Each click goes through
// run_action() with an action name, the same path the keys take, so a button and a key for one
// action cannot drift apart.
QWidget* QuestionEditorWindow::build_button_bar() {
    auto* bar = new QFrame(this);
    bar->setProperty(ROLE, "bar");
    bar->setAutoFillBackground(true);
    bar->setFixedHeight(100);
    const bool mac = ctx_.platform == Platform::MacOS;
    const QFont label_font = make_font(ctx_.font_family, mac ? 13 : 11, true);
    const QFont arrow_font = label_font;
    const QFont action_font = make_font(ctx_.font_family, mac ? 12 : 11, true);
    const int arrow_w = mac ? 40 : 35;
    const int action_w = mac ? 90 : 85;

    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 8, 14, 8);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(8);
    auto* upper = new QHBoxLayout();
    auto* lower = new QHBoxLayout();
    upper->setSpacing(4);
    lower->setSpacing(4);

    // The lambda captures this function's locals by reference and is used only while it runs. The
    // connected slot outlives the call, so it holds its own copy of the action name.
    auto nav = [&](const QString& text, const QString& action, int width, const QFont& font) {
        QPushButton* b = make_button(text, "nav", bar);
        b->setFixedSize(width, 25);
        b->setFont(font);
        connect(b, &QPushButton::clicked, this, [this, action] { run_action(action); });
        return b;
    };
    auto action_button = [&](const QString& text, const QString& action) {
        QPushButton* b = make_button(text, "action", bar);
        // At least the given width; wider where the UI font needs it, so no label is cut.
        b->setMinimumWidth(action_w);
        b->setFixedHeight(25);
        // With a fixed policy the button takes its size hint but not less than the minimum: a hint
        // of 110 over a minimum of 90 gives 110, a hint of 70 gives 90. It does not stretch with
        // the window.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFont(action_font);
        connect(b, &QPushButton::clicked, this, [this, action] { run_action(action); });
        return b;
    };
    auto bar_label = [&](const QString& text) { return make_label(text, label_font, bar, "bar"); };

    upper->addWidget(nav(QStringLiteral("Aa+"), QStringLiteral("increase_font_size"), 45, make_font(ctx_.font_family, 16, true)));
    upper->addSpacing(6);
    upper->addWidget(bar_label(QStringLiteral("유형이동: ")));
    upper->addWidget(nav(QStringLiteral("|◀"), QStringLiteral("처음유형"), arrow_w, arrow_font));
    upper->addWidget(nav(QStringLiteral("◀"), QStringLiteral("previous_유형"), arrow_w, arrow_font));
    upper->addWidget(nav(QStringLiteral("▶"), QStringLiteral("next_유형"), arrow_w, arrow_font));
    upper->addWidget(nav(QStringLiteral("▶|"), QStringLiteral("끝유형"), arrow_w, arrow_font));
    upper->addSpacing(10);
    재출제_button = action_button(QStringLiteral("문제 재출제"), QStringLiteral("reprocess"));
    추가선지_button = action_button(QStringLiteral("추가선지 제작"), QStringLiteral("provide_additional_options"));
    upper->addWidget(재출제_button);
    upper->addWidget(추가선지_button);
    upper->addStretch(1);

    lower->addWidget(nav(QStringLiteral("Aa-"), QStringLiteral("decrease_font_size"), 45, make_font(ctx_.font_family, 12, true)));
    lower->addSpacing(6);
    lower->addWidget(bar_label(QStringLiteral("지문이동: ")));
    QPushButton* first = nav(QString(), QStringLiteral("first_row"), arrow_w, arrow_font);
    first->setIcon(QIcon(assets_dir() + QStringLiteral("/images/up_end.ico")));
    first->setIconSize(QSize(15, 15));
    // The button shows an icon and has no text, so the object name is what tells it from its
    // neighbours in a widget search.
    first->setObjectName(QStringLiteral("first_row_button"));
    QPushButton* last = nav(QString(), QStringLiteral("last_row"), arrow_w, arrow_font);
    last->setIcon(QIcon(assets_dir() + QStringLiteral("/images/down_end.ico")));
    last->setIconSize(QSize(15, 15));
    last->setObjectName(QStringLiteral("last_row_button"));
    lower->addWidget(first);
    lower->addWidget(nav(QStringLiteral("▲"), QStringLiteral("previous_row"), arrow_w, arrow_font));
    lower->addWidget(nav(QStringLiteral("▼"), QStringLiteral("next_row"), arrow_w, arrow_font));
    lower->addWidget(last);
    lower->addSpacing(10);
    재해설_button = action_button(QStringLiteral("해설 재시도"), QStringLiteral("reprocess_explanation"));
    // This button starts disabled and stays so until set_server_buttons() enables it; the other
    // action buttons start enabled.
    재해설_button->setEnabled(false);
    검토창옵션_button = action_button(QStringLiteral("옵션"), QStringLiteral("검토창option_popup"));
    lower->addWidget(재해설_button);
    lower->addWidget(검토창옵션_button);
    lower->addStretch(1);

    lines->addLayout(upper);
    lines->addLayout(lower);
    h->addLayout(lines, 1);
    save_button = make_button(QStringLiteral("저장 후 닫기"), "nav", bar);
    save_button->setFixedSize(mac ? 110 : 100, 30);
    save_button->setFont(make_font(ctx_.font_family, mac ? 14 : 12, true));
    connect(save_button, &QPushButton::clicked, this, [this] { run_action(QStringLiteral("save_edit")); });
    h->addWidget(save_button, 0, Qt::AlignVCenter);
    return bar;
}

// The names are the link between buttons, key table and operations: a button whose name is missing
// here does nothing when clicked, without any message. The lambdas hold a reference to the object
// in logic_, so logic_ must not be replaced once they are registered.
void QuestionEditorWindow::register_actions() {
    EditorLogic& l = *logic_;
    auto add = [this](const char* name, std::function<void()> fn) { register_action(QString::fromUtf8(name), std::move(fn)); };
    add("cancel_edit", [&l] { l.cancel_edit(); });
    add("on_closing", [&l] { l.on_closing(); });
    // The button saves for the sheet the editor opened on, as the key does for the sheet shown:
    // both are the sheet shown, since every move keeps the two the same.
    add("save_edit", [&l] { l.save_edit(l.sheet_shown()); });
    add("on_modifier_return", [&l] { l.on_modifier_return(); });
    add("on_ctrl_shift_return", [&l] { l.on_ctrl_shift_return(); });
    add("first_row", [&l] { l.first_row(); });
    add("previous_row", [&l] { l.previous_row(); });
    add("next_row", [&l] { l.next_row(); });
    add("last_row", [&l] { l.last_row(); });
    add("처음유형", [&l] { l.처음유형(); });
    add("previous_유형", [&l] { l.previous_유형(); });
    add("next_유형", [&l] { l.next_유형(); });
    add("끝유형", [&l] { l.끝유형(); });
    add("increase_font_size", [&l] { l.increase_font_size(); });
    add("decrease_font_size", [&l] { l.decrease_font_size(); });
    add("reprocess", [&l] { l.reprocess(); });
    add("reprocess_explanation", [&l] { l.reprocess_explanation(); });
    add("provide_additional_options", [&l] { l.provide_additional_options(); });
    add("검토창option_popup", [&l] { l.검토창option_popup(); });
    add("검토창help", [&l] { l.검토창help(); });
    add("cycle_focus_forward", [this] { cycle_focus(true); });
    add("cycle_focus_backward", [this] { cycle_focus(false); });
    // The marking actions go into the same map, since the key filter runs them by the name that
    // macro_action() returns.
    register_macro_actions();
}

// Registering a name again silently replaces the earlier function.
void QuestionEditorWindow::register_action(const QString& name, std::function<void()> fn) { actions_[name] = std::move(fn); }

// False means that no action has this name and nothing ran. True means only that the action was
// called, not that it succeeded.
bool QuestionEditorWindow::run_action(const QString& name) {
    auto it = actions_.find(name);
    if (it == actions_.end()) return false;
    if (action_trace) action_trace(name);
    // Copied: the action may close the window, which drops the map.
    const std::function<void()> fn = it->second;
    // No member is touched after this call, because the action may have closed the window.
    fn();
    return true;
}

void QuestionEditorWindow::open_row(int row_id) {
    const QSize stored = load_window_size();
    // A stored size below the minimum is raised to it, each side on its own: a width that is too
    // small is corrected while a large enough height is kept.
    resize(std::max(stored.width(), MIN_WINDOW_WIDTH), std::max(stored.height(), MIN_WINDOW_HEIGHT));
    // The boxes are filled before show(), so the window does not appear empty first. The focus is
    // set last, after the window is active and the logic has decided which boxes are enabled.
    logic_->open(row_id);
    show();
    raise();
    activateWindow();
    focus_box(BOX_QUESTION);
}

// ---- keys ----

int QuestionEditorWindow::focused_box() const {
    // The focus may sit on a child widget inside a box, so descendants count as the box. The
    // result is -1 when nothing has the focus or something other than a box has it.
    QWidget* f = QApplication::focusWidget();
    for (int i = 0; i < BOX_COUNT; ++i)
        if (f && (f == text_edits[i] || text_edits[i]->isAncestorOf(f))) return i;
    return -1;
}

// A key can arrive twice, first as ShortcutOverride and then as KeyPress. Accepting the override
// stops a shortcut from taking the key, and the work is done on the press, so it happens once. The
// stages are tried in a fixed order and the first match wins: undo and redo, marking keys, the key
// table, then the plain question keys.
bool QuestionEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // This stands before the key test because it concerns menus being shown, not keys. The cast
    // gives null for every shown object that is not a QMenu, so take_history_actions() is called
    // with null too.
    if (t == QEvent::Show) take_history_actions(qobject_cast<QMenu*>(watched));
    if (t != QEvent::KeyPress && t != QEvent::ShortcutOverride) return QDialog::eventFilter(watched, event);
    // The application filter also sees a key on the QWindow, where this cast gives null and the
    // event passes on; it is handled when it reaches the widget. isAncestorOf() stops at window
    // borders, so the widgets of a separate dialog do not count as part of this window.
    auto* w = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window; a box or dialog it opened has its own keys.
    if (!w || (w != this && !isAncestorOf(w)) || !isActiveWindow()) return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool in_question_box = watched == text_edits[BOX_QUESTION];
    for (int b = BOX_QUESTION; b <= BOX_EXPLANATION; ++b) {
        if (watched != text_edits[b]) continue;
        // Three outcomes: true is redo, false is undo, and empty is neither, which leaves the loop
        // for the later stages. The passage number, passage and memo boxes are outside the loop
        // and keep their own undo.
        const std::optional<bool> redo = history_key(ke);
        if (!redo) break;
        // Claimed on the override, so the box's own undo does not run as well.
        ke->accept();
        if (t == QEvent::KeyPress) history_press(b, *redo);
        return true;
    }
    if (in_question_box) {
        // Marking keys count only in the question box and are tested before the key table, so a
        // combination found in both is a marking key there.
        const MacroKey mk = classify_macro_key(ke->key(), ke->modifiers(), ke->nativeVirtualKey(), ctx_.platform);
        if (mk != MacroKey::None) {
            // Claimed on the override, so no shortcut runs too; the macro runs on the press.
            ke->accept();
            if (t == QEvent::KeyPress) run_action(macro_action(mk));
            return true;
        }
    }
    // The focused box is part of the match, so a binding can depend on where the cursor is; the
    // index is -1 when no box has the focus.
    const std::optional<EditorKey> k = match_editor_key(keys_, ke->key(), ke->modifiers(), focused_box());
    if (!k) {
        // Reached only when no earlier stage claimed the key. True means the key was dealt with
        // and the box does not see it; false lets it go on as ordinary typing.
        if (in_question_box && t == QEvent::KeyPress && plain_question_key(ke)) return true;
        return QDialog::eventFilter(watched, event);
    }
    if (t == QEvent::ShortcutOverride) {
        // Claimed, so no shortcut takes it; it runs once, on the key press that follows.
        ke->accept();
        return true;
    }
    ke->accept();
    run_action(k->action);
    return true;
}

// Runs round the boxes from passage to explanation: forward from the explanation box leads to the
// passage box, and backward from the passage box to the explanation box. From the passage number,
// the memo box or no box at all it does nothing.
void QuestionEditorWindow::cycle_focus(bool forward) {
    int i = focused_box();
    if (i < BOX_PASSAGE || i > BOX_EXPLANATION) return;
    i = forward ? (i == BOX_EXPLANATION ? BOX_PASSAGE : i + 1) : (i == BOX_PASSAGE ? BOX_EXPLANATION : i - 1);
    text_edits[i]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void QuestionEditorWindow::closeEvent(QCloseEvent* event) {
    // The title-bar close: the size is kept, nothing saved, no question. Accepted once the
    // operation closed the window, so the close goes through and the window is deleted.
    if (!closing_) run_action(QStringLiteral("on_closing"));
    // closing_ is set by close_window(). If the action left the window open the flag is still
    // false and the close is refused; once it is set, a later close event is accepted without
    // running the action again.
    if (closing_)
        event->accept();
    else
        event->ignore();
}

// Escape reaches the key filter first; this is only the dialog's own reject path.
void QuestionEditorWindow::reject() { run_action(QStringLiteral("cancel_edit")); }

// ---- EditorView: boxes ----

QString QuestionEditorWindow::box_text(int i) const {
    if (i == BOX_PASSAGE_ID) return box0()->text();
    return box(i)->toPlainText();
}

void QuestionEditorWindow::set_box_text(int i, const QString& text) {
    if (i == BOX_PASSAGE_ID) {
        box0()->setText(text);
        return;
    }
    // A box filled anew starts a history of its own; no marking key can be taken back across it.
    if (i >= BOX_QUESTION && i <= BOX_EXPLANATION) macro_undo_.clear();
    // setPlainText() discards the box's own undo history, so recorded marking steps would no
    // longer match it; that is why they are cleared first, for all boxes at once. It also emits
    // textChanged, which makes the handlers from build() colour the new text.
    box(i)->setPlainText(text);
}

// Works out the whole look from looks_, explanation_red_ and dark_, so a caller changes the state
// first and then calls this. Nothing is carried over from the previous style.
void QuestionEditorWindow::apply_box_style(int i) {
    QWidget* b = text_edits[i];
    const BoxLook look = looks_[i];
    QString bg, fg;
    switch (look) {
    case BoxLook::Normal:
        bg = dark_ ? QStringLiteral("#353638") : QStringLiteral("white");
        fg = dark_ ? QStringLiteral("#DBE1EC") : QStringLiteral("black");
        break;
    case BoxLook::Grey:
        bg = dark_ ? QStringLiteral("black") : QStringLiteral("#d7d7d7");
        fg = dark_ ? QStringLiteral("#DBE1EC") : QStringLiteral("black");
        break;
    case BoxLook::Busy:
        bg = dark_ ? QStringLiteral("black") : QStringLiteral("#d7d7d7");
        fg = QStringLiteral("gray");
        break;
    // Unlike Normal, this look stays black on white in dark mode too.
    case BoxLook::Plain:
        bg = QStringLiteral("white");
        fg = QStringLiteral("black");
        break;
    }
    // Placed after the switch so that red wins over the text colour of whichever look is set,
    // including the gray of Busy.
    if (i == BOX_EXPLANATION && explanation_red_) fg = QStringLiteral("red");
    // Grey and Busy also disable the box, so it cannot be edited and focus_box() passes over it.
    b->setEnabled(look == BoxLook::Normal || look == BoxLook::Plain);
    const char* cls = i == BOX_PASSAGE_ID ? "QLineEdit" : "QPlainTextEdit";
    // The rule names the box's class, so child widgets such as the scroll bars do not take on its
    // border and colours.
    b->setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid #9a9a9a; }").arg(cls, bg, fg));
}

void QuestionEditorWindow::set_box_look(int i, BoxLook look) {
    looks_[i] = look;
    apply_box_style(i);
}

void QuestionEditorWindow::focus_box(int i) {
    // A request for a disabled box is dropped and the focus stays where it was.
    if (text_edits[i]->isEnabled()) text_edits[i]->setFocus(Qt::OtherFocusReason);
}

void QuestionEditorWindow::set_box_font_size(int size) {
    font_size_ = size;
    // Starts at BOX_PASSAGE, so the passage number keeps the fixed size it was given in the top
    // bar.
    for (int i = BOX_PASSAGE; i <= BOX_MEMO; ++i) box(i)->setFont(make_font(ctx_.font_family, size));
}

void QuestionEditorWindow::set_explanation_red(bool red) {
    explanation_red_ = red;
    apply_box_style(BOX_EXPLANATION);
}

// Extra selections are painted over the text and do not alter the document. Colouring therefore
// adds no undo step and emits no textChanged, which would otherwise call the highlighting again
// without end. Each call replaces the previous set, so an empty list removes all colours.
void QuestionEditorWindow::set_highlights(int i, const std::vector<Span>& spans) {
    QPlainTextEdit* b = box(i);
    QList<QTextEdit::ExtraSelection> selections;
    for (const Span& s : spans) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(b->document());
        sel.cursor.setPosition(s.start);
        // The end is exclusive: start 3 with length 4 puts the anchor at 3 and the cursor at 7,
        // covering characters 3 to 6. Spans must be computed from the text the box holds now, as
        // positions beyond the document cannot be selected.
        sel.cursor.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
        sel.format.setForeground(s.red ? QColor(Qt::red) : QColor(Qt::blue));
        selections.append(sel);
    }
    b->setExtraSelections(selections);
}

// ---- EditorView: top bar ----

QString QuestionEditorWindow::type_display() const { return first_column_유형text->text(); }
void QuestionEditorWindow::set_type_display(const QString& sheet) { first_column_유형text->setText(sheet); }

// The old pair is deleted on each call, and without a value none is put in its place. The guarded
// pointers turn null on deletion, which is what mock_values() and set_level_menu() test.
void QuestionEditorWindow::set_mock_menus(const std::optional<MockMenus>& menus) {
    delete 실모_유형_menu.data();
    delete 실모_난이도_menu.data();
    if (!menus) return;
    auto make_menu = [this](int width) {
        auto* m = new QComboBox(this);
        m->setProperty(ROLE, "menu");
        m->setFixedSize(width, 30);
        m->setFont(make_font(ctx_.font_family, 11));
        m->setFocusPolicy(Qt::NoFocus);
        return m;
    };
    실모_유형_menu = make_menu(150);
    실모_유형_menu->addItems(실모rows);
    실모_유형_menu->setCurrentText(menus->type);
    실모_난이도_menu = make_menu(110);
    // The menu has to be created before this call, because set_level_menu() returns at once when
    // there is none.
    set_level_menu(menus->level);
    // Right of box 0, before the help button.
    const int at = top_layout_->indexOf(검토창help_button);
    // Both inserts use the same index, so the second pushes the first to the right. With the help
    // button at 5, the level menu goes to 5 and then the type menu takes 5, giving type, level,
    // help.
    top_layout_->insertWidget(at, 실모_난이도_menu);
    top_layout_->insertWidget(at, 실모_유형_menu);
    // activated is emitted for a user's choice, not for changes made in code, so filling the menus
    // does not call the logic. The argument tells it which menu was used: true for the type, false
    // for the level.
    connect(실모_유형_menu, &QComboBox::activated, this, [this](int) { logic_->실모유형변경(true); });
    connect(실모_난이도_menu, &QComboBox::activated, this, [this](int) { logic_->실모유형변경(false); });
}

std::optional<std::pair<QString, QString>> QuestionEditorWindow::mock_values() const {
    if (!실모_유형_menu || !실모_난이도_menu) return std::nullopt;
    return std::pair{실모_유형_menu->currentText(), 실모_난이도_menu->currentText()};
}

void QuestionEditorWindow::set_level_menu(const LevelChoice& level) {
    if (!실모_난이도_menu) return;
    // Refilling changes the current entry several times; blocking the signals keeps listeners from
    // seeing those intermediate states.
    QSignalBlocker block(실모_난이도_menu.data());
    실모_난이도_menu->clear();
    실모_난이도_menu->addItems(level.choices);
    // If the wanted level is not among the choices, the first one, selected when the items were
    // added, stays current.
    실모_난이도_menu->setCurrentText(level.level);
    실모_난이도_menu->setEnabled(level.enabled);
}

// ---- EditorView: buttons, guidance, grid ----

void QuestionEditorWindow::set_server_buttons(const ServerButtons& b) {
    재출제_button->setEnabled(b.재출제);
    재해설_button->setEnabled(b.재해설);
    추가선지_button->setEnabled(b.추가선지);
    추가선지_button2->setEnabled(b.추가선지);
}

void QuestionEditorWindow::set_option_button(bool enabled) { 검토창옵션_button->setEnabled(enabled); }
void QuestionEditorWindow::set_guidance(const QString& text) { 출제창안내문_label->setText(text); }
// Without a callback in the context the answer is 0, and select_grid_row() does nothing.
int QuestionEditorWindow::selected_grid_row() const { return ctx_.selected_row ? ctx_.selected_row() : 0; }
void QuestionEditorWindow::select_grid_row(int id) {
    if (ctx_.select_row) ctx_.select_row(id);
}

// ---- EditorView: the window and its boxes ----

QSize QuestionEditorWindow::window_size() const { return size(); }

void QuestionEditorWindow::close_window() {
    // Set before done(), because closeEvent() and after_box() read the flag to know that the
    // window is going away.
    closing_ = true;
    // done() rather than close(): QDialog's close path would run reject(), the cancel.
    QDialog::done(QDialog::Accepted);
}

void QuestionEditorWindow::after_box() {
    // A message box runs its own event loop, so the window may have been closed while it was up;
    // raising it then would bring back attention to a window on its way out.
    if (closing_) return;
    raise();
    activateWindow();
}

void QuestionEditorWindow::show_info(const QString& title, const QString& text) {
    ui::show_info(this, title, text);
    after_box();
}
void QuestionEditorWindow::show_warning(const QString& title, const QString& text) {
    ui::show_warning(this, title, text);
    after_box();
}
void QuestionEditorWindow::show_error(const QString& title, const QString& text) {
    ui::show_error(this, title, text);
    after_box();
}
bool QuestionEditorWindow::ask_yes_no(const QString& title, const QString& text) {
    // The answer is stored first, so the window is back in front before the caller acts on it.
    const bool a = ui::ask_yes_no(this, title, text);
    after_box();
    return a;
}
std::optional<bool> QuestionEditorWindow::ask_yes_no_cancel(const QString& title, const QString& text) {
    // The optional carries a third outcome besides yes and no, so a caller has to test for a value
    // before reading it.
    const std::optional<bool> a = ui::ask_yes_no_cancel(this, title, text);
    after_box();
    return a;
}

}  // namespace sorvik::editor

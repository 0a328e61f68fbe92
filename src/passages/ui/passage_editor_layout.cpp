// The passage editor's layout: the window's look, the text box on the left, the preview grid
// in the centre, and the two tabs on the right with their controls: '출제용 편집기' (the
// splitter's modes, the title rule, the Korean and extra deletions) and '고급 편집기' (the line
// deleter's boxes and option buttons, the editor modes). What the controls do is in
// passage_editor_actions.cpp.
#include "passages/ui/passage_editor_window.h"

#include "passages/ui/hint_box.h"
#include "workbook/ui/workbook_grid_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sorvik::passages::ui {

namespace {

// The rules select by object name, so they hold only while the window is named NewWindowApp and
// the helpers below keep their names: action, option, tab_panel. The hint="true" rules match a
// dynamic property and grey a box's text while it is true; Qt reads such a property when it
// polishes the widget, so changing it later needs a re-polish to show. The indicators are 16px
// wide inside 2px borders, 20px in all, so the radio buttons' radius of 10px makes a full circle,
// while 4px only rounds the check boxes' corners.
QString window_style() {
    // Everything is selected through the window or a named part of it, so the boxes and popups it
    // opens keep their own look.
    return QStringLiteral(
        "QWidget#NewWindowApp { background: #FFFFFF; }"
        "QWidget#NewWindowApp QLabel#column_title { color: black; }"
        "QWidget#NewWindowApp QPlainTextEdit#edit_box { background: #FEF9E0; color: black; border: 1px solid #C8C2A8; }"
        "QWidget#NewWindowApp QPlainTextEdit#edit_box[hint=\"true\"] { color: #9A9A9A; }"
        "QWidget#NewWindowApp QFrame#preview_frame { border: 1px solid black; background: white; }"
        "QWidget#NewWindowApp QTabWidget#tabs::pane { border: none; background: #2B3D2D; }"
        "QWidget#NewWindowApp QTabWidget#tabs QTabBar { background: #FEF9E0; }"
        "QWidget#NewWindowApp QTabWidget#tabs QTabBar::tab { background: #B4B4B4; color: white; font-weight: bold;"
        " padding: 5px 12px; margin-right: 2px; border-top-left-radius: 5px; border-top-right-radius: 5px; }"
        "QWidget#NewWindowApp QTabWidget#tabs QTabBar::tab:!selected:hover { background: #E3E3E3; }"
        "QWidget#NewWindowApp QTabWidget#tabs QTabBar::tab:selected { background: #CA7900; }"
        "QWidget#NewWindowApp QTabWidget#tabs QTabBar::tab:selected:hover { background: #DDA15C; }"
        "QWidget#NewWindowApp QWidget#tab_panel { background: #2B3D2D; }"
        "QWidget#NewWindowApp QWidget#tab_panel QLabel { color: #FEF9E0; background: transparent; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox, QWidget#NewWindowApp QWidget#tab_panel QRadioButton"
        " { color: #FEF9E0; background: transparent; spacing: 5px; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox:disabled, QWidget#NewWindowApp QWidget#tab_panel "
        "QRadioButton:disabled { color: #8C8C8C; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox::indicator, QWidget#NewWindowApp QWidget#tab_panel "
        "QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid #FEF9E0; background: transparent; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox::indicator { border-radius: 4px; }"
        "QWidget#NewWindowApp QWidget#tab_panel QRadioButton::indicator { border-radius: 10px; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox::indicator:checked, QWidget#NewWindowApp "
        "QWidget#tab_panel QRadioButton::indicator:checked { background: #DDA15C; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox::indicator:hover, QWidget#NewWindowApp "
        "QWidget#tab_panel QRadioButton::indicator:hover { background: #BB6C25; }"
        "QWidget#NewWindowApp QWidget#tab_panel QCheckBox::indicator:disabled, QWidget#NewWindowApp "
        "QWidget#tab_panel QRadioButton::indicator:disabled { border-color: #8C8C8C; background: #6F6F6F; }"
        "QWidget#NewWindowApp QPushButton#action { background: #FEF9E0; color: black; font-weight: bold; border: none;"
        " border-radius: 5px; }"
        "QWidget#NewWindowApp QPushButton#action:hover { background: #DDA15C; }"
        "QWidget#NewWindowApp QPushButton#option { background: #EFF3F0; color: black; border: none; border-radius: 3px;"
        " padding: 0px; }"
        "QWidget#NewWindowApp QPushButton#option:hover { background: #DDA15C; }"
        "QWidget#NewWindowApp QWidget#tab_panel QPlainTextEdit, QWidget#NewWindowApp QWidget#tab_panel QLineEdit"
        " { background: white; color: black; border: 1px solid #6F6F6F; padding: 0px; }"
        "QWidget#NewWindowApp QWidget#tab_panel QPlainTextEdit[hint=\"true\"] { color: #9A9A9A; }"
        "QWidget#NewWindowApp QWidget#tab_panel QPlainTextEdit:disabled, QWidget#NewWindowApp QWidget#tab_panel "
        "QLineEdit:disabled { background: #BDBDBD; color: #555555; }");
}

// The colour is not set here: it comes from the tab_panel QLabel rule, so the parent must be a
// tab's panel, or something inside one, for the title to be legible on the dark ground.
QLabel* section_title(const QString& text, const QString& family, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f(family, 15);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The object name ties the button to the window's style. Several buttons share it, so it cannot be
// used to look up one of them; callers keep the returned pointer and connect the click themselves.
QPushButton* action_button(const QString& text, int w, int h, const QString& family, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("action"));
    b->setFixedSize(w, h);
    // Narrow buttons get the smaller type so that the label fits: the 60-wide buttons of the
    // section heads use 9 points, the 80-wide ones at the top of the split tab use 11.
    QFont f(family, w < 70 ? 9 : 11);
    f.setBold(true);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Makes the small button that opens an option popup. It neither places nor connects it: the caller
// wires the click and add_with_option puts it at the end of a row.
QPushButton* option_button(const QString& family, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("옵션"), parent);
    b->setObjectName(QStringLiteral("option"));
    b->setFixedSize(35, 20);
    b->setFont(QFont(family, 9));
    return b;
}

// A plain-text box of fixed size that wraps at its own width. With both scroll bars off, text
// beyond the box is still kept and can be reached with the cursor, but nothing shows that there is
// more.
QPlainTextEdit* small_box(int w, int h, const QString& family, int size, QWidget* parent) {
    auto* b = new QPlainTextEdit(parent);
    b->setFixedSize(w, h);
    b->setFont(QFont(family, size));
    b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's default document margin is 4 pixels on each side. At 1, a 40-high box with the style's
    // 1px border keeps about 36 pixels for text, which is what lets two small lines stand in it.
    b->document()->setDocumentMargin(1);
    return b;
}

// The text passed in is the starting value, such as a default word limit, and not a hint: it is
// read like anything the user types.
QLineEdit* small_entry(int w, int h, const QString& text, const QString& family, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setFixedSize(w, h);
    e->setFont(QFont(family, 10));
    e->setTextMargins(1, 0, 1, 0);
    return e;
}

// The page of a tab: named so that the window's style gives it the dark panel.
QWidget* tab_panel(QWidget* window) {
    // The window is only the first parent. Adding the page to the tab widget reparents it, but it
    // stays a descendant of the window, so the style rules go on matching.
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("tab_panel"));
    // Asks Qt to paint the style sheet's background on this bare widget. The labels and boxes on
    // it are transparent and rely on that dark ground.
    panel->setAttribute(Qt::WA_StyledBackground);
    return panel;
}

// A section's head row: its title and its button.
QPushButton* add_section_head(QVBoxLayout* v, const QString& title, const QString& label, const QString& family,
                              QWidget* panel) {
    // The row has no parent until addLayout hands it to the column, which then owns it. The button
    // comes back unconnected, so each caller links it to its own action.
    auto* h = new QHBoxLayout();
    h->addWidget(section_title(title, family, panel));
    h->addSpacing(6);
    QPushButton* button = action_button(label, 60, 25, family, panel);
    h->addWidget(button);
    h->addStretch(1);
    v->addLayout(h);
    return button;
}

// A check or radio box on its row, its option button (when it has one) at the row's end.
void add_with_option(QVBoxLayout* v, QWidget* w, QPushButton* b) {
    // The stretch between the two pushes the button to the right edge, so the option buttons line
    // up under one another whatever the length of the labels. A null button gives a row with the
    // box alone.
    auto* h = new QHBoxLayout();
    h->addWidget(w);
    h->addStretch(1);
    if (b) h->addWidget(b);
    v->addLayout(h);
}

}  // namespace

// Builds the whole window once and stores the controls in members that the actions read later.
// default_font and preview are used throughout, so both must be set before this runs. The widgets
// are held by raw pointers and belong to their Qt parents, so nothing here is deleted by hand.
void NewWindowApp::setup_ui() {
    setStyleSheet(window_style());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    menu_bar = new QMenuBar(this);
    // A menu bar set this way sits above the layout's contents and takes its own height, outside
    // the column row and its margins. It is left empty here.
    root->setMenuBar(menu_bar);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(8);
    // The stretch of 1 gives the row of columns the height left under the menu bar.
    root->addLayout(row, 1);

    QFont title_font(default_font, 12);
    title_font.setBold(true);

    // Left: the text box.
    auto* left = new QVBoxLayout();
    auto* left_title = new QLabel(QStringLiteral("편집창"), this);
    // Both column titles carry this name, and the window's style colours them through it. They lie
    // outside the tab panels, so the panels' light label colour does not reach them.
    left_title->setObjectName(QStringLiteral("column_title"));
    left_title->setFont(title_font);
    left->addWidget(left_title);
    edit_box = new QPlainTextEdit(this);
    edit_box->setObjectName(QStringLiteral("edit_box"));
    edit_box->setFont(QFont(default_font, 11));
    edit_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_box->setUndoRedoEnabled(true);
    // With this policy the box does not open Qt's standard cut and paste menu; a context menu
    // request passes to the parent widget instead.
    edit_box->setContextMenuPolicy(Qt::NoContextMenu);
    edit_box->setMinimumWidth(620);
    left->addWidget(edit_box, 1);
    edit_box_hint = new HintBox(edit_box, EDIT_BOX_HINT, default_font, 25, 12);
    // The hint is real text in the box, so toPlainText returns it until it is replaced, and code
    // that reads the box has to tell it from a passage. setPlainText also clears the undo stack,
    // so this step leaves nothing to undo.
    edit_box->setPlainText(EDIT_BOX_HINT);  // at once, before any history
    edit_box_hint->show_hint();
    // The text box is the only column with a stretch factor, so when the window is widened the
    // extra width goes to it while the preview and the tabs keep theirs.
    row->addLayout(left, 1);

    // Centre: the preview grid in a framed box.
    auto* centre = new QVBoxLayout();
    auto* centre_title = new QLabel(QStringLiteral("대기열 미리보기"), this);
    centre_title->setObjectName(QStringLiteral("column_title"));
    centre_title->setFont(title_font);
    centre->addWidget(centre_title);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("preview_frame"));
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(1, 1, 1, 1);
    // The grid is built directly on preview, with the editor's own headings and column widths. The
    // frame is its parent and destroys it.
    tree_view = new workbook::ui::WorkbookGridView(preview, frame, PREVIEW_HEADINGS, PREVIEW_COLUMN_WIDTHS);
    tree_view->setObjectName(QStringLiteral("tree_view"));
    tree_view->setFont(QFont(default_font, 10));
    tree_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's style has no rule for the grid, so it carries its own, matched through the
    // object name given above. Renaming the grid means changing this selector as well.
    tree_view->setStyleSheet(QStringLiteral("QTreeView#tree_view { background: white; color: black; }"));
    fl->addWidget(tree_view);
    centre->addWidget(frame, 1);
    // A layout cannot be given a fixed width, so the centre column is wrapped in a widget that
    // can. Setting the layout moves the title and the frame from the window to this wrapper; they
    // remain below the window, so its style still applies.
    auto* centre_box = new QWidget(this);
    centre_box->setLayout(centre);
    // A layout installed on a widget takes the style's default margins, while the left column, a
    // nested layout, has none. Clearing them keeps the two titles at the same height and gives the
    // grid the full 210 pixels.
    centre->setContentsMargins(0, 0, 0, 0);
    centre_box->setFixedWidth(210);
    row->addWidget(centre_box);

    // Right: the two tabs.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    QFont tab_font(default_font, 11);
    tab_font.setBold(true);
    tabs->tabBar()->setFont(tab_font);
    tabs->setFixedWidth(230);
    // Both pages are built at once, not when first shown, so the controls of the hidden tab exist
    // and can be read from the start. addTab takes ownership of each page.
    tabs->addTab(build_split_tab(), QStringLiteral("출제용 편집기"));
    tabs->addTab(build_advanced_tab(), QStringLiteral("고급 편집기"));
    tabs->setCurrentIndex(0);
    auto* right_box = new QWidget(this);
    right_box->setMinimumWidth(210);
    auto* rl = new QVBoxLayout(right_box);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(tabs);
    row->addWidget(right_box);
}

// Fills the page from top to bottom in the order of the calls and returns it without a place;
// setup_ui puts it in the tabs. The controls have the page as their parent and go with it.
QWidget* NewWindowApp::build_split_tab() {
    QWidget* panel = tab_panel(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(7, 10, 3, 8);
    v->setSpacing(5);
    const QString& f = default_font;

    auto* buttons = new QHBoxLayout();
    split_button = action_button(QStringLiteral("분류 실행"), 80, 30, f, panel);
    save_button = action_button(QStringLiteral("저장"), 80, 30, f, panel);
    buttons->addWidget(split_button);
    buttons->addWidget(save_button);
    buttons->addStretch(1);
    v->addLayout(buttons);
    // The lambda drops the checked flag that clicked carries, so the action is called without it.
    // Passing this as the context ends the connection when the window is destroyed.
    connect(split_button, &QPushButton::clicked, this, [this] { process_and_update_tree_view(); });
    connect(save_button, &QPushButton::clicked, this, [this] { append_content_to_main_treeview(); });

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 지문 분류 방식"), f, panel));
    // Radio buttons with the same parent exclude one another unless they are in groups. This page
    // holds two sets, the split modes and the title rule, and a group for each keeps a choice in
    // one from clearing the other.
    radio_value = new QButtonGroup(panel);
    const QStringList modes = {QStringLiteral("지문 통째로 사용하기"), QStringLiteral("단락 별로 나누기"),
                               QStringLiteral("기준 대로 나누기")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* r = with_font(new QRadioButton(modes[i], panel), f, 12);
        // The ids run from 1 in the order of the labels: the whole passage is 1, by paragraph is
        // 2, by limit is 3. Code that asks the group for its checked id depends on this, so a new
        // mode belongs at the end of the list.
        radio_value->addButton(r, i + 1);
        v->addWidget(r);
    }
    radio_value->button(1)->setChecked(true);
    auto* limit_row = new QHBoxLayout();
    // The indent of 20 sets the word limit under the third mode, which it belongs to. The entry
    // stays enabled whichever mode is ticked, so its number can be typed before the mode is
    // chosen.
    limit_row->setContentsMargins(20, 0, 0, 0);
    limit_row->setSpacing(3);
    limit_row->addWidget(with_font(new QLabel(QStringLiteral("( 1 단락"), panel), f, 11));
    분류3_entry = small_entry(40, 18, QStringLiteral("150"), f, panel);
    limit_row->addWidget(분류3_entry);
    limit_row->addWidget(with_font(new QLabel(QStringLiteral("단어 이하로 )"), panel), f, 11));
    limit_row->addStretch(1);
    v->addLayout(limit_row);

    add_title_rule(panel, v);

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 한글 삭제 옵션"), f, panel));
    한글삭제checkbox = with_font(new QCheckBox(QStringLiteral("한글 삭제"), panel), f, 12);
    v->addWidget(한글삭제checkbox);
    v->addWidget(with_font(new QLabel(QStringLiteral("다음 문자로 시작하면 삭제 예외"), panel), f, 11));
    삭제예외_entry = small_box(145, 50, f, 11, panel);
    // The hint object is made after its box because it works on it. show_hint then puts the grey
    // example in place, so the user sees the expected form before typing.
    삭제예외_hint = new HintBox(삭제예외_entry, EXCEPTION_HINT, f, 11, 11);
    삭제예외_hint->show_hint();
    v->addWidget(삭제예외_entry);

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 추가 삭제 옵션"), f, panel));
    v->addWidget(with_font(new QLabel(QStringLiteral("다음 문자로 시작하면 삭제"), panel), f, 11));
    // This box has no hint and starts empty, so whatever it holds was typed or pasted.
    추가삭제옵션_entry = small_box(145, 50, f, 11, panel);
    v->addWidget(추가삭제옵션_entry);
    // Takes up the spare height at the bottom; without it the rows would spread apart over a tall
    // window.
    v->addStretch(1);
    return panel;
}

// The split tab's "지문 번호 인식 규칙": automatic (a line under the word limit that does not end
// in the ticked marks) or manual (a line beginning with one of the typed prefixes).
void NewWindowApp::add_title_rule(QWidget* panel, QVBoxLayout* v) {
    const QString& f = default_font;
    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 지문 번호 인식 규칙"), f, panel));
    // A second group, apart from the split modes above. Automatic is 1 and manual is 2, and the
    // connection at the end of this method tests for that 2.
    지문번호규칙radio_value = new QButtonGroup(panel);
    auto* rule_row = new QHBoxLayout();
    auto* automatic = with_font(new QRadioButton(QStringLiteral("자동 인식"), panel), f, 12);
    auto* manual = with_font(new QRadioButton(QStringLiteral("수동 인식"), panel), f, 12);
    지문번호규칙radio_value->addButton(automatic, 1);
    지문번호규칙radio_value->addButton(manual, 2);
    automatic->setChecked(true);
    rule_row->addWidget(automatic);
    rule_row->addWidget(manual);
    rule_row->addStretch(1);
    v->addLayout(rule_row);

    auto* columns = new QHBoxLayout();
    auto* rules = new QVBoxLayout();
    rules->setSpacing(3);
    auto* limit = new QHBoxLayout();
    // The label reads "fewer than", so at the starting value of 10 the rule speaks of lines of
    // nine words at most; a line of exactly ten is outside it.
    지문번호규칙_entry = small_entry(30, 18, QStringLiteral("10"), f, panel);
    limit->addWidget(지문번호규칙_entry);
    limit->addWidget(with_font(new QLabel(QStringLiteral("단어 미만임"), panel), f, 11));
    limit->addStretch(1);
    rules->addLayout(limit);
    checkbox_1 = with_font(new QCheckBox(QStringLiteral(".로 끝나지 않음"), panel), f, 11);
    checkbox_2 = with_font(new QCheckBox(QStringLiteral("!로 끝나지 않음"), panel), f, 11);
    checkbox_3 = with_font(new QCheckBox(QStringLiteral("?로 끝나지 않음"), panel), f, 11);
    // The three marks start ticked, so at first the automatic rule asks that a title line end in
    // none of them. Unticking one lifts that condition alone.
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) {
        c->setChecked(true);
        rules->addWidget(c);
    }
    rules->addStretch(1);
    columns->addLayout(rules);
    지문번호수동지정_entry = small_box(65, 100, f, 10, panel);
    지문번호수동지정_entry->setPlainText(MANUAL_PREFIX_HINT);  // black at first, and disabled
    // There is no show_hint here, unlike for the other hint boxes: this one starts disabled, and
    // set_title_rule shows the hint once the manual rule enables it.
    지문번호수동지정_hint = new HintBox(지문번호수동지정_entry, MANUAL_PREFIX_HINT, f, 10, 10);
    columns->addWidget(지문번호수동지정_entry, 0, Qt::AlignTop);
    columns->addStretch(1);
    v->addLayout(columns);
    // setChecked does not emit idClicked, so the starting state has to be applied by hand. The
    // call must stay below the creation of the check boxes and both entries, since set_title_rule
    // uses them without testing for null.
    set_title_rule(false);
    // idClicked also comes when the ticked button is clicked again. That does no harm, because
    // set_title_rule sets the same states a second time.
    connect(지문번호규칙radio_value, &QButtonGroup::idClicked, this, [this](int id) { set_title_rule(id == 2); });
}

// Stacks the deleter above the editor modes in one column. The spacing is 2 here against 5 on the
// split tab, as this page has to hold nine deletions, seven modes and four text boxes.
QWidget* NewWindowApp::build_advanced_tab() {
    QWidget* panel = tab_panel(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(7, 8, 3, 6);
    v->setSpacing(2);
    add_deleter(panel, v);
    v->addSpacing(4);
    add_editor_modes(panel, v);
    v->addStretch(1);
    return panel;
}

// The advanced tab's "삭제기": its button, the nine deletions (six with an option popup), the
// strings box and the exception box.
void NewWindowApp::add_deleter(QWidget* panel, QVBoxLayout* v) {
    const QString& f = default_font;
    delete_button = add_section_head(v, QStringLiteral("◼ 삭제기"), QStringLiteral("삭제 실행"), f, panel);
    connect(delete_button, &QPushButton::clicked, this, [this] { pre_execute_delete(); });

    // Captures by reference, which is sound because it is called only inside this method.
    // with_font gives back the pointer it was passed with its type kept, so the result can go
    // straight into a QCheckBox member.
    auto check = [&](const QString& text) {
        auto* c = with_font(new QCheckBox(text, panel), f, 12);
        return c;
    };
    check01 = check(QStringLiteral("공백 2칸"));
    check02 = check(QStringLiteral("빈 줄(enter)"));
    check02_1 = check(QStringLiteral("단락 앞/뒤 공백"));
    // These three have no options and go in as plain rows. The other six are only created below;
    // the loop places them together with their buttons.
    for (QCheckBox* c : {check01, check02, check02_1}) v->addWidget(c);
    check03 = check(QStringLiteral("한글 문장"));
    check04 = check(QStringLiteral("영어 문장"));
    check05 = check(QStringLiteral("숫자/문자"));
    check06 = check(QStringLiteral("특정 문자열"));
    check07 = check(QStringLiteral("단어 n개 이상/이하"));
    check08 = check(QStringLiteral("수능 독해 발문"));
    // The two arrays and option_buttons share one index: at 3, for example, stand check06, the
    // opener of its strings popup and its button. A new deletion needs an entry at the same place
    // in both arrays and a larger size in all three.
    const std::array<QCheckBox*, 6> with_options = {check03, check04, check05, check06, check07, check08};
    const std::array<std::function<void()>, 6> openers = {
        [this] { create_options_popup_한글삭제(); },      [this] { create_options_popup_영어삭제(); },
        [this] { create_options_popup_숫자(); },          [this] { create_options_popup_특정문자열(); },
        [this] { create_options_popup_단어이상이하(); }, [this] { create_options_popup_발문(); }};
    for (size_t i = 0; i < with_options.size(); ++i) {
        option_buttons[i] = option_button(f, panel);
        // connect stores its own copy of the opener, so the local array may go out of scope when
        // the method ends.
        connect(option_buttons[i], &QPushButton::clicked, this, openers[i]);
        add_with_option(v, with_options[i], option_buttons[i]);
        // The strings box belongs directly under its own check box, so it is added inside the
        // loop. The test compares the pointer and not the index, so it still holds if the rows are
        // reordered.
        if (with_options[i] == check06) {
            check06_textbox = small_box(145, 40, f, 11, panel);
            check06_hint = new HintBox(check06_textbox, STRINGS_HINT, f, 11, 11);
            check06_hint->show_hint();
            auto* h = new QHBoxLayout();
            // The left margin of 24 indents the box past the check mark, to about where the label
            // above begins.
            h->setContentsMargins(24, 0, 0, 2);
            h->addWidget(check06_textbox);
            h->addStretch(1);
            v->addLayout(h);
        }
    }
    auto* exception_row = new QHBoxLayout();
    // The line break splits the label in two, so it stays narrow and leaves the width to the box
    // beside it.
    exception_row->addWidget(with_font(new QLabel(QStringLiteral("삭제\n 예외:"), panel), f, 12));
    // Wide enough for its two-line hint to show whole in the box's two lines.
    delete_exception_textbox = small_box(170, 40, f, 9, panel);
    delete_exception_hint = new HintBox(delete_exception_textbox, DELETE_EXCEPTION_HINT, f, 9, 11);
    delete_exception_hint->show_hint();
    exception_row->addWidget(delete_exception_textbox);
    exception_row->addStretch(1);
    v->addLayout(exception_row);
}

// The advanced tab's "편집기": its button, the seven modes (two with an option popup) and the
// find and replace boxes.
void NewWindowApp::add_editor_modes(QWidget* panel, QVBoxLayout* v) {
    const QString& f = default_font;
    edit_button = add_section_head(v, QStringLiteral("◼ 편집기"), QStringLiteral("편집 실행"), f, panel);
    connect(edit_button, &QPushButton::clicked, this, [this] { pre_execute_edit(); });
    // No mode is ticked when the window opens, so checkedId() is -1 until the user clicks one or a
    // popup's confirm button ticks its own.
    편집기_radio_var = new QButtonGroup(panel);
    // One row of the mode list. value is the id in the button group. button points to the member
    // that receives the option button, or is null for a mode without options. button and open go
    // together: a row with a button but an empty open would throw std::bad_function_call when
    // clicked.
    struct Mode {
        QString label;
        int value;
        QPushButton** button;
        std::function<void()> open;
    };
    // The order here is the order on screen, not that of the ids: find and replace has id 4 but
    // stands last, so that its two boxes come right below it. The popups and the test for 6 below
    // go by id, so rows may be moved but not renumbered.
    const std::vector<Mode> modes = {
        {QStringLiteral("문장 쪼개기"), 1, nullptr, {}},
        {QStringLiteral("문장 합치기"), 2, &문장합치기_option_button, [this] { create_options_popup_문장합치기(); }},
        {QStringLiteral("정답 채우기"), 3, &정답채우기_option_button, [this] { create_options_popup_정답채우기(); }},
        {QStringLiteral("스크램블"), 5, nullptr, {}},
        {QStringLiteral("한영교차"), 6, nullptr, {}},
        {QStringLiteral("단어 뜻 분리"), 7, nullptr, {}},
        {QStringLiteral("찾아 바꾸기"), 4, nullptr, {}},
    };
    for (const Mode& m : modes) {
        auto* r = with_font(new QRadioButton(m.label, panel), f, 12);
        편집기_radio_var->addButton(r, m.value);
        QPushButton* b = nullptr;
        if (m.button) {
            b = option_button(f, panel);
            *m.button = b;
            connect(b, &QPushButton::clicked, this, m.open);
        }
        add_with_option(v, r, b);
        if (m.value == 6) edit_check6 = r;
    }
    // This has to follow the loop, which sets edit_check6 when it meets id 6. clicked is emitted
    // for a user's click and not for setChecked, so ticking the mode from code does not run the
    // handler.
    connect(edit_check6, &QRadioButton::clicked, this, [this] { on_한영교차(); });
    auto* fr = new QHBoxLayout();
    // Find and replace use multi-line boxes rather than line edits, so either text can contain a
    // line break. Neither has a hint.
    find_textbox = small_box(60, 40, f, 10, panel);
    replace_textbox = small_box(60, 40, f, 10, panel);
    fr->addWidget(find_textbox);
    fr->addWidget(with_font(new QLabel(QStringLiteral("→"), panel), f, 12));
    fr->addWidget(replace_textbox);
    fr->addStretch(1);
    v->addLayout(fr);
}

// Enables the controls of one rule and disables those of the other: with manual true, the three
// marks and the word limit go grey and the prefix box opens. Only the enabled state changes, so
// ticks and numbers survive a switch there and back. The radio buttons themselves are left alone.
void NewWindowApp::set_title_rule(bool manual) {
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) c->setEnabled(!manual);
    지문번호규칙_entry->setEnabled(!manual);
    지문번호수동지정_entry->setEnabled(manual);
    // Enabled, the untouched box shows its text as a grey hint.
    if (manual && 지문번호수동지정_entry->toPlainText().trimmed() == MANUAL_PREFIX_HINT) 지문번호수동지정_hint->show_hint();
}

}  // namespace sorvik::passages::ui

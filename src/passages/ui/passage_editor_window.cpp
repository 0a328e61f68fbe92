// The passage editor's window: construction, layout, the text box and its menu, the preview
// grid's menu, hover tip and cell popup, the window menu, the keys and closing. The option
// popups of the line deleter are in passage_editor_popups.cpp.
#include "passages/ui/passage_editor_window.h"

#include "passages/answer_filling.h"
#include "passages/editor_modes.h"
#include "passages/queue_handoff.h"
#include "passages/ui/hint_box.h"
#include "shared/app_data.h"
#include "shared/logging.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/font_handler.h"
#include "shared/ui/tooltips.h"
#include "workbook/ui/clipboard_keys.h"
#include "workbook/ui/workbook_grid_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik::passages::ui {

namespace {

const QString C_PANEL = QStringLiteral("#2B3D2D");
const QString C_CREAM = QStringLiteral("#FEF9E0");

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

QString platform_modifier_name(workbook::ClipboardPlatform p) {
    return p == workbook::ClipboardPlatform::MacOS ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
}

QLabel* section_title(const QString& text, const QString& family, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f(family, 15);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* action_button(const QString& text, int w, int h, const QString& family, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("action"));
    b->setFixedSize(w, h);
    QFont f(family, w < 70 ? 9 : 11);
    f.setBold(true);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* option_button(const QString& family, QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("옵션"), parent);
    b->setObjectName(QStringLiteral("option"));
    b->setFixedSize(35, 20);
    b->setFont(QFont(family, 9));
    return b;
}

QPlainTextEdit* small_box(int w, int h, const QString& family, int size, QWidget* parent) {
    auto* b = new QPlainTextEdit(parent);
    b->setFixedSize(w, h);
    b->setFont(QFont(family, size));
    b->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->document()->setDocumentMargin(1);
    return b;
}

QLineEdit* small_entry(int w, int h, const QString& text, const QString& family, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setFixedSize(w, h);
    e->setFont(QFont(family, 10));
    e->setTextMargins(1, 0, 1, 0);
    return e;
}

double seconds_now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QString selected_text(const QPlainTextEdit* box) {
    QString s = box->textCursor().selectedText();
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return s;
}

}  // namespace

NewWindowApp::NewWindowApp(PassageEditorContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), main_frame(context.main_frame), undo_manager([this] { on_treeview_change(); }),
      context_(std::move(context)) {
    setObjectName(QStringLiteral("NewWindowApp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(WINDOW_TITLE);
    resize(1100, 700);
    setMinimumSize(1100, 700);
    setWindowModality(Qt::ApplicationModal);

    font_handler().set_default_font();
    default_font = *font_handler().default_font;
    setul_편집기_default_value();

    setup_ui();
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

    if (context_.platform == workbook::ClipboardPlatform::MacOS) {
        workbook::ClipboardAccess access;
        access.text = []() -> std::optional<QString> {
            const QString t = QGuiApplication::clipboard()->text();
            if (t.isEmpty()) return std::nullopt;
            return t;
        };
        access.set_text = [](const QString& t) { QGuiApplication::clipboard()->setText(t); };
        copy_manager = std::make_unique<workbook::CopyManager>(std::move(access), context_.platform);
    }
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) new workbook::ui::TextBoxClipboard(box, context_.platform);
    for (QLineEdit* box : findChildren<QLineEdit*>()) new workbook::ui::TextBoxClipboard(box, context_.platform);

    qApp->installEventFilter(this);
    // The window itself takes the focus, so the text box keeps its hint until clicked into.
    setFocusPolicy(Qt::StrongFocus);
    show();
    raise();
    activateWindow();
    setFocus();
}

NewWindowApp::~NewWindowApp() {
    qApp->removeEventFilter(this);
    tree_view_tooltip.reset();
    // The grid view reads `preview`, a member that goes before the children do.
    delete tree_view;
    tree_view = nullptr;
}

// ---- layout ----

void NewWindowApp::setup_ui() {
    setStyleSheet(window_style());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    menu_bar = new QMenuBar(this);
    root->setMenuBar(menu_bar);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(8);
    root->addLayout(row, 1);

    QFont title_font(default_font, 12);
    title_font.setBold(true);

    // Left: the text box.
    auto* left = new QVBoxLayout();
    auto* left_title = new QLabel(QStringLiteral("편집창"), this);
    left_title->setObjectName(QStringLiteral("column_title"));
    left_title->setFont(title_font);
    left->addWidget(left_title);
    edit_box = new QPlainTextEdit(this);
    edit_box->setObjectName(QStringLiteral("edit_box"));
    edit_box->setFont(QFont(default_font, 11));
    edit_box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_box->setUndoRedoEnabled(true);
    edit_box->setContextMenuPolicy(Qt::NoContextMenu);
    edit_box->setMinimumWidth(620);
    left->addWidget(edit_box, 1);
    edit_box_hint = new HintBox(edit_box, EDIT_BOX_HINT, default_font, 25, 12);
    edit_box->setPlainText(EDIT_BOX_HINT);  // at once, before any history
    edit_box_hint->show_hint();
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
    tree_view = new workbook::ui::WorkbookGridView(preview, frame, PREVIEW_HEADINGS, PREVIEW_COLUMN_WIDTHS);
    tree_view->setObjectName(QStringLiteral("tree_view"));
    tree_view->setFont(QFont(default_font, 10));
    tree_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_view->setStyleSheet(QStringLiteral("QTreeView#tree_view { background: white; color: black; }"));
    fl->addWidget(tree_view);
    centre->addWidget(frame, 1);
    auto* centre_box = new QWidget(this);
    centre_box->setLayout(centre);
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

QWidget* NewWindowApp::build_split_tab() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("tab_panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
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
    connect(split_button, &QPushButton::clicked, this, [this] { process_and_update_tree_view(); });
    connect(save_button, &QPushButton::clicked, this, [this] { append_content_to_main_treeview(); });

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 지문 분류 방식"), f, panel));
    radio_value = new QButtonGroup(panel);
    const QStringList modes = {QStringLiteral("지문 통째로 사용하기"), QStringLiteral("단락 별로 나누기"),
                               QStringLiteral("기준 대로 나누기")};
    for (int i = 0; i < modes.size(); ++i) {
        auto* r = with_font(new QRadioButton(modes[i], panel), f, 12);
        radio_value->addButton(r, i + 1);
        v->addWidget(r);
    }
    radio_value->button(1)->setChecked(true);
    auto* limit_row = new QHBoxLayout();
    limit_row->setContentsMargins(20, 0, 0, 0);
    limit_row->setSpacing(3);
    limit_row->addWidget(with_font(new QLabel(QStringLiteral("( 1 단락"), panel), f, 11));
    분류3_entry = small_entry(40, 18, QStringLiteral("150"), f, panel);
    limit_row->addWidget(분류3_entry);
    limit_row->addWidget(with_font(new QLabel(QStringLiteral("단어 이하로 )"), panel), f, 11));
    limit_row->addStretch(1);
    v->addLayout(limit_row);

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 지문 번호 인식 규칙"), f, panel));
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
    지문번호규칙_entry = small_entry(30, 18, QStringLiteral("10"), f, panel);
    limit->addWidget(지문번호규칙_entry);
    limit->addWidget(with_font(new QLabel(QStringLiteral("단어 미만임"), panel), f, 11));
    limit->addStretch(1);
    rules->addLayout(limit);
    checkbox_1 = with_font(new QCheckBox(QStringLiteral(".로 끝나지 않음"), panel), f, 11);
    checkbox_2 = with_font(new QCheckBox(QStringLiteral("!로 끝나지 않음"), panel), f, 11);
    checkbox_3 = with_font(new QCheckBox(QStringLiteral("?로 끝나지 않음"), panel), f, 11);
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) {
        c->setChecked(true);
        rules->addWidget(c);
    }
    rules->addStretch(1);
    columns->addLayout(rules);
    지문번호수동지정_entry = small_box(65, 100, f, 10, panel);
    지문번호수동지정_entry->setPlainText(MANUAL_PREFIX_HINT);  // black at first, and disabled
    지문번호수동지정_hint = new HintBox(지문번호수동지정_entry, MANUAL_PREFIX_HINT, f, 10, 10);
    columns->addWidget(지문번호수동지정_entry, 0, Qt::AlignTop);
    columns->addStretch(1);
    v->addLayout(columns);
    set_title_rule(false);
    connect(지문번호규칙radio_value, &QButtonGroup::idClicked, this, [this](int id) { set_title_rule(id == 2); });

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 한글 삭제 옵션"), f, panel));
    한글삭제checkbox = with_font(new QCheckBox(QStringLiteral("한글 삭제"), panel), f, 12);
    v->addWidget(한글삭제checkbox);
    v->addWidget(with_font(new QLabel(QStringLiteral("다음 문자로 시작하면 삭제 예외"), panel), f, 11));
    삭제예외_entry = small_box(145, 50, f, 11, panel);
    삭제예외_hint = new HintBox(삭제예외_entry, EXCEPTION_HINT, f, 11, 11);
    삭제예외_hint->show_hint();
    v->addWidget(삭제예외_entry);

    v->addSpacing(6);
    v->addWidget(section_title(QStringLiteral("◼ 추가 삭제 옵션"), f, panel));
    v->addWidget(with_font(new QLabel(QStringLiteral("다음 문자로 시작하면 삭제"), panel), f, 11));
    추가삭제옵션_entry = small_box(145, 50, f, 11, panel);
    v->addWidget(추가삭제옵션_entry);
    v->addStretch(1);
    return panel;
}

QWidget* NewWindowApp::build_advanced_tab() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("tab_panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(7, 8, 3, 6);
    v->setSpacing(2);
    const QString& f = default_font;

    auto titled = [&](const QString& title, QPushButton*& button, const QString& label) {
        auto* h = new QHBoxLayout();
        h->addWidget(section_title(title, f, panel));
        h->addSpacing(6);
        button = action_button(label, 60, 25, f, panel);
        h->addWidget(button);
        h->addStretch(1);
        v->addLayout(h);
    };
    titled(QStringLiteral("◼ 삭제기"), delete_button, QStringLiteral("삭제 실행"));
    connect(delete_button, &QPushButton::clicked, this, [this] { pre_execute_delete(); });

    auto check = [&](const QString& text) {
        auto* c = with_font(new QCheckBox(text, panel), f, 12);
        return c;
    };
    auto with_option = [&](QWidget* w, QPushButton* b) {
        auto* h = new QHBoxLayout();
        h->addWidget(w);
        h->addStretch(1);
        if (b) h->addWidget(b);
        v->addLayout(h);
    };
    check01 = check(QStringLiteral("공백 2칸"));
    check02 = check(QStringLiteral("빈 줄(enter)"));
    check02_1 = check(QStringLiteral("단락 앞/뒤 공백"));
    for (QCheckBox* c : {check01, check02, check02_1}) v->addWidget(c);
    check03 = check(QStringLiteral("한글 문장"));
    check04 = check(QStringLiteral("영어 문장"));
    check05 = check(QStringLiteral("숫자/문자"));
    check06 = check(QStringLiteral("특정 문자열"));
    check07 = check(QStringLiteral("단어 n개 이상/이하"));
    check08 = check(QStringLiteral("수능 독해 발문"));
    const std::array<QCheckBox*, 6> with_options = {check03, check04, check05, check06, check07, check08};
    const std::array<std::function<void()>, 6> openers = {
        [this] { create_options_popup_한글삭제(); },      [this] { create_options_popup_영어삭제(); },
        [this] { create_options_popup_숫자(); },          [this] { create_options_popup_특정문자열(); },
        [this] { create_options_popup_단어이상이하(); }, [this] { create_options_popup_발문(); }};
    for (size_t i = 0; i < with_options.size(); ++i) {
        option_buttons[i] = option_button(f, panel);
        connect(option_buttons[i], &QPushButton::clicked, this, openers[i]);
        with_option(with_options[i], option_buttons[i]);
        if (with_options[i] == check06) {
            check06_textbox = small_box(145, 40, f, 11, panel);
            check06_hint = new HintBox(check06_textbox, STRINGS_HINT, f, 11, 11);
            check06_hint->show_hint();
            auto* h = new QHBoxLayout();
            h->setContentsMargins(24, 0, 0, 2);
            h->addWidget(check06_textbox);
            h->addStretch(1);
            v->addLayout(h);
        }
    }
    auto* exception_row = new QHBoxLayout();
    exception_row->addWidget(with_font(new QLabel(QStringLiteral("삭제\n 예외:"), panel), f, 12));
    // Wide enough for its two-line hint to show whole in the box's two lines.
    delete_exception_textbox = small_box(170, 40, f, 9, panel);
    delete_exception_hint = new HintBox(delete_exception_textbox, DELETE_EXCEPTION_HINT, f, 9, 11);
    delete_exception_hint->show_hint();
    exception_row->addWidget(delete_exception_textbox);
    exception_row->addStretch(1);
    v->addLayout(exception_row);

    v->addSpacing(4);
    titled(QStringLiteral("◼ 편집기"), edit_button, QStringLiteral("편집 실행"));
    connect(edit_button, &QPushButton::clicked, this, [this] { pre_execute_edit(); });
    편집기_radio_var = new QButtonGroup(panel);
    struct Mode {
        QString label;
        int value;
        QPushButton** button;
        std::function<void()> open;
    };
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
        with_option(r, b);
        if (m.value == 6) edit_check6 = r;
    }
    connect(edit_check6, &QRadioButton::clicked, this, [this] { on_한영교차(); });
    auto* fr = new QHBoxLayout();
    find_textbox = small_box(60, 40, f, 10, panel);
    replace_textbox = small_box(60, 40, f, 10, panel);
    fr->addWidget(find_textbox);
    fr->addWidget(with_font(new QLabel(QStringLiteral("→"), panel), f, 12));
    fr->addWidget(replace_textbox);
    fr->addStretch(1);
    v->addLayout(fr);
    v->addStretch(1);
    return panel;
}

void NewWindowApp::set_title_rule(bool manual) {
    for (QCheckBox* c : {checkbox_1, checkbox_2, checkbox_3}) c->setEnabled(!manual);
    지문번호규칙_entry->setEnabled(!manual);
    지문번호수동지정_entry->setEnabled(manual);
    // Enabled, the untouched box shows its text as a grey hint.
    if (manual && 지문번호수동지정_entry->toPlainText().trimmed() == MANUAL_PREFIX_HINT) 지문번호수동지정_hint->show_hint();
}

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
    edit->addAction(QStringLiteral("실행취소(%1+z)").arg(m), this, [this] { undo(); });
    edit->addAction(QStringLiteral("재실행(%1+Shift+z)").arg(m), this, [this] { redo(); });
}

// ---- the splitter and the hand-off ----

SplitOptions NewWindowApp::split_options() const {
    SplitOptions o;
    o.extra_delete_prefixes = 추가삭제옵션_entry->toPlainText();
    o.delete_korean = 한글삭제checkbox->isChecked();
    o.korean_exceptions = 삭제예외_entry->toPlainText();
    o.mode = static_cast<SplitMode>(radio_value->checkedId());
    o.word_limit = 분류3_entry->text();
    o.rule = static_cast<TitleRule>(지문번호규칙radio_value->checkedId());
    o.title_word_limit = 지문번호규칙_entry->text();
    o.no_period = checkbox_1->isChecked();
    o.no_exclamation = checkbox_2->isChecked();
    o.no_question = checkbox_3->isChecked();
    o.manual_prefixes = 지문번호수동지정_entry->toPlainText();
    return o;
}

void NewWindowApp::process_and_update_tree_view() {
    const SplitResult r = split_passages(edit_box->toPlainText(), split_options());
    if (r.format_error) {
        sorvik::ui::show_error(this, FORMAT_ERROR_TITLE, *r.format_error);
        return;
    }
    refill_preview(preview, r.rows);
    on_treeview_change();
}

void NewWindowApp::append_content_to_main_treeview() {
    if (!main_frame) return;
    const HandOffResult r = passages::append_content_to_main_treeview(*main_frame, preview_rows(preview));
    switch (r.outcome) {
    case HandOffOutcome::EmptyPreview:
        sorvik::ui::show_info(this, QStringLiteral("Information"), EMPTY_PREVIEW_MESSAGE);
        return;
    case HandOffOutcome::NoWorkbook:
    case HandOffOutcome::GridSaveFailed:
        // The text and the rows stay for another try.
        return;
    case HandOffOutcome::SecondWriteFailed:
        sorvik::ui::show_error(this, QStringLiteral("오류"),
                               QStringLiteral("'대기열' 시트를 다시 쓰지 못했습니다. 행은 파일에 저장되었습니다.\n") + r.error);
        break;
    case HandOffOutcome::Delivered: break;
    }
    handed_off_ = true;
    on_popup_close();
}

// ---- the preview grid ----

void NewWindowApp::on_treeview_change() { preview.restripe(); }

void NewWindowApp::insert_row_above() { insert_preview_row(preview, undo_manager, tree_view->selected_ids(), false); }
void NewWindowApp::insert_row_below() { insert_preview_row(preview, undo_manager, tree_view->selected_ids(), true); }
void NewWindowApp::delete_row() { delete_preview_rows(preview, undo_manager, tree_view->selected_ids()); }
void NewWindowApp::undo() { undo_manager.undo(preview); }
void NewWindowApp::redo() { undo_manager.redo(preview); }

void NewWindowApp::on_right_click(QMouseEvent* event) {
    if (tree_view->id_at(event->position().toPoint()) == 0) return;
    // Opened once the press is over: the view's own press handling would close it at once.
    const QPoint at = event->globalPosition().toPoint();
    QTimer::singleShot(0, context_menu, [menu = context_menu, at] { menu->popup(at); });
}

void NewWindowApp::on_treeview_motion(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QModelIndex index = tree_view->indexAt(p);
    tree_view_tooltip->hide_tip();
    if (!index.isValid() || !tree_view->visualRect(index).intersects(tree_view->viewport()->rect())) return;
    const QStringList v = preview.values(tree_view->id_at(p));
    if (index.column() >= v.size()) return;
    const QPoint g = event->globalPosition().toPoint();
    tree_view_tooltip->show_tip(v[index.column()], g.x(), g.y());
}

void NewWindowApp::edit_cell(const QPoint& viewport_pos) {
    tree_view_tooltip->hide_tip();
    const double now = seconds_now();
    if (now - last_click_time < 0.3) return;
    last_click_time = now;
    const std::vector<int> selected = tree_view->selected_ids();
    if (selected.empty()) return;
    const int id = selected.front();
    const int column = tree_view->columnAt(viewport_pos.x());
    const QStringList values = preview.values(id);
    if (column < 0 || column >= values.size()) return;

    auto* dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("edit_cell_popup"));
    dlg->setWindowTitle(QStringLiteral("Edit Cell"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->resize(600, 400);
    dlg->setStyleSheet(QStringLiteral(
        "QDialog#edit_cell_popup { background: #2B3D2D; }"
        "QDialog#edit_cell_popup QPlainTextEdit { background: white; color: black; }"
        "QDialog#edit_cell_popup QPushButton { background: #FEF9E0; color: black; font-weight: bold; border: none;"
        " border-radius: 5px; }"
        "QDialog#edit_cell_popup QPushButton:hover { background: #DDA15C; }"));
    auto* v = new QVBoxLayout(dlg);
    auto* text = new QPlainTextEdit(values[column], dlg);
    text->setObjectName(QStringLiteral("cell_text"));
    text->setFont(QFont(default_font, 16));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new workbook::ui::TextBoxClipboard(text, context_.platform);
    v->addWidget(text, 1);
    auto* bar = new QHBoxLayout();
    QFont bf(default_font, 14);
    bf.setBold(true);
    auto* save = new QPushButton(QStringLiteral("Save"), dlg);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dlg);
    for (QPushButton* b : {save, cancel}) {
        b->setFixedSize(127, 30);
        b->setFont(bf);
        b->setAutoDefault(false);
    }
    bar->addStretch(1);
    bar->addWidget(save);
    bar->addSpacing(20);
    bar->addWidget(cancel);
    bar->addStretch(1);
    v->addLayout(bar);

    auto do_save = [this, text, id, column] {
        set_preview_cell(preview, undo_manager, id, column, text->toPlainText());
        close_popup();
    };
    connect(save, &QPushButton::clicked, this, do_save);
    connect(cancel, &QPushButton::clicked, this, [this] { close_popup(); });
    popup = dlg;
    popup_submit = do_save;
    popup_escape = [this] { close_popup(); };
    dlg->show();
    text->setFocus();
}

// ---- the line deleter ----

DeleteOptions NewWindowApp::delete_options() const {
    DeleteOptions o = options;
    o.double_spaces = check01->isChecked();
    o.empty_lines = check02->isChecked();
    o.trim_lines = check02_1->isChecked();
    o.korean = check03->isChecked();
    o.english = check04->isChecked();
    o.markers = check05->isChecked();
    o.strings = check06->isChecked();
    o.word_count = check07->isChecked();
    o.stems = check08->isChecked();
    o.exceptions = delete_exception_hint->typed_text();
    o.strings_text = check06_hint->typed_text();
    return o;
}

void NewWindowApp::pre_execute_delete() {
    const DeleteOptions o = delete_options();
    if (const auto refusal = delete_refusal(edit_box->toPlainText(), o)) {
        sorvik::ui::show_error(this, QStringLiteral("오류"), *refusal);
        return;
    }
    execute_delete();
}

void NewWindowApp::execute_delete() {
    const QString result = passages::execute_delete(edit_box->toPlainText(), delete_options());
    edit_box_hint->show_text();
    replace_all_text(edit_box, result);
}

void NewWindowApp::on_textbox_change() { check06->setChecked(!check06_textbox->toPlainText().trimmed().isEmpty()); }

void NewWindowApp::setul_편집기_default_value() {
    options = DeleteOptions{};
    제목인식.clear();
}

// ---- the editor modes ----

int NewWindowApp::editor_mode() const { return std::max(0, 편집기_radio_var->checkedId()); }

void NewWindowApp::pre_execute_edit() {
    if (const auto refusal = refuse_edit(editor_mode(), edit_box->toPlainText())) {
        sorvik::ui::show_error(this, refusal->title, refusal->text);
        return;
    }
    execute_edit();
}

void NewWindowApp::execute_edit() {
    const QString text = edit_box->toPlainText();
    auto write = [this](const QString& result) {
        edit_box_hint->show_text();
        replace_all_text(edit_box, result);
    };
    if (editor_mode() == FillAnswers) {
        const DeleteOptions o = delete_options();
        AnswerFillingInputs in;
        in.text = text;
        in.triggers_text = 제목인식;
        in.two_spaces = o.double_spaces;
        in.empty_lines = o.empty_lines;
        in.exception_prefixes = prefix_list(o.exceptions);
        in.stem_prefixes = o.unwanted_prefixes;
        in.stem_phrases = o.unwanted_phrases;
        const AnswerFillingResult r = fill_answers(in);
        if (r.outcome == AnswerFillingResult::Warning) sorvik::ui::show_warning(this, QStringLiteral("경고"), r.warning);
        else if (r.outcome == AnswerFillingResult::Filled) write(r.text);
        return;
    }
    ModeInputs in;
    in.mode = editor_mode();
    in.text = text;
    in.triggers_text = 제목인식;
    in.find_text = find_textbox->toPlainText();
    in.replace_text = replace_textbox->toPlainText();
    const ModeResult r = run_editor_mode(in, nlp(), edit_rng);
    if (r.message) {
        switch (r.message->kind) {
        case ModeMessage::Error: sorvik::ui::show_error(this, r.message->title, r.message->text); break;
        case ModeMessage::Warning: sorvik::ui::show_warning(this, r.message->title, r.message->text); break;
        case ModeMessage::Info: sorvik::ui::show_info(this, r.message->title, r.message->text); break;
        }
    }
    if (r.text) write(*r.text);
}

void NewWindowApp::create_options_popup_문장합치기() {
    open_trigger_popup(MergeLines, 350,
                       {QStringLiteral("위 문자열이 나올 때마다 하나의 문제로 인식합니다."),
                        QStringLiteral("(여러 항목인 경우 엔터로 구분)")},
                       {});
}

void NewWindowApp::create_options_popup_정답채우기() {
    open_trigger_popup(FillAnswers, 450,
                       {QStringLiteral("위 문자열로 시작할 때마다 하나의 문제로 인식합니다."),
                        QStringLiteral("(여러 항목은 엔터로 구분)")},
                       {QStringLiteral("[사용방법] "),
                        QStringLiteral("사용법: 문제 하단에 정답을 아래와 같은 형식으로 적어주세요."),
                        QStringLiteral("ex) 정답 3"),
                        QString(),
                        QStringLiteral("\"어법/어휘\" 유형의 경우 지문의 밑줄친 단어에 대괄호를 씌운 후 (ex: ①[increased])"),
                        QStringLiteral("정답 아래에 \"기존단어 > 바꿀단어\" 형태로 적어주세요."),
                        QStringLiteral("ex) 정답 3"),
                        QStringLiteral("cold > hot"),
                        QString(),
                        QStringLiteral("주의사항 : 빈칸추론의 경우 지문에 \"___\" (언더바 3개 이상) 혹은"),
                        QStringLiteral(" \"    \" (공백 4칸 이상)이 있어야 빈칸으로 인식합니다. (따옴표는 제외)"),
                        QString()});
}

// ---- the text box ----

void NewWindowApp::copy_text() {
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    const QString s = selected_text(edit_box);
    if (!s.isEmpty()) cb->setText(s);
}

void NewWindowApp::cut_text() {
    copy_text();
    QTextCursor c = edit_box->textCursor();
    if (c.hasSelection()) {
        c.removeSelectedText();
        edit_box->setTextCursor(c);
    }
}

void NewWindowApp::paste_text() {
    edit_box->setFocus();
    const QString t = cleaned_paste(QGuiApplication::clipboard()->text());
    if (t.isEmpty()) return;
    QTextCursor c = edit_box->textCursor();
    c.insertText(t);
    edit_box->setTextCursor(c);
}

void NewWindowApp::undo_text() { edit_box->undo(); }
void NewWindowApp::redo_text() { edit_box->redo(); }

void NewWindowApp::on_한영교차() {
    edit_box_hint->show_text();
    QString text = edit_box->toPlainText();
    text.remove(EDIT_BOX_HINT);
    replace_all_text(edit_box, QStringLiteral("(A)\n\n(B)\n\n") + text);
}

// ---- keys ----

bool NewWindowApp::in_this_window(QObject* o) const {
    return o && o->isWidgetType() && static_cast<QWidget*>(o)->window() == this;
}

bool NewWindowApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (popup && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == popup) {
            const bool mod = key->modifiers().testFlag(Qt::ControlModifier);
            if (mod && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                if (popup_submit) popup_submit();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                if (popup_escape) popup_escape();
                return true;
            }
            return false;
        }
        if (in_this_window(watched)) return handle_window_key(watched, key);
        return false;
    }
    case QEvent::KeyRelease:
        if (watched == find_textbox) 편집기_radio_var->button(4)->setChecked(true);
        else if (watched == check06_textbox) on_textbox_change();
        return false;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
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

bool NewWindowApp::holds_work() const {
    return !edit_box_hint->typed_text().trimmed().isEmpty() || preview.row_count() > 0;
}

void NewWindowApp::closeEvent(QCloseEvent* event) {
    if (!closed_ && !handed_off_ && holds_work() &&
        !sorvik::ui::ask_yes_no(this, CLOSE_QUESTION_TITLE, CLOSE_QUESTION, sorvik::ui::BoxIcon::Warning)) {
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        tree_view_tooltip->hide_tip();
        if (context_.rebind_all_menubutton_tooltips) context_.rebind_all_menubutton_tooltips();
    }
    event->accept();
}

}  // namespace sorvik::passages::ui

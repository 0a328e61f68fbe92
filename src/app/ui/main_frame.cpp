// MainFrame: construction, attributes and layout.
#include "app/ui/main_frame.h"

#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "app/ui/main_frame_run_host.h"
#include "workbook/ui/workbook_grid_view.h"
#include "generation/memory_guard.h"
#include "editor/ui/question_editor_window.h"
#include "generation/editor_actions.h"
#include "generation/run_engine.h"
#include "generation/server_client.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/ui/font_handler.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace sorvik {

namespace {

// ---- the callback-error filter ----
// Reports of errors inside toolkit callbacks reach Qt's message handler; the one known harmless
// report is dropped, every other one goes to the handler that was installed before.
QtMessageHandler& previous_message_handler() {
    static QtMessageHandler h = nullptr;
    return h;
}

void callback_error_filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (app::is_dropped_callback_error(message)) return;
    if (QtMessageHandler prev = previous_message_handler()) {
        prev(type, context, message);
    } else {
        // Qt's own default output.
        const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
        if (type == QtFatalMsg) std::abort();
    }
}

void install_callback_error_filter() {
    static std::once_flag once;
    std::call_once(once, [] { previous_message_handler() = qInstallMessageHandler(callback_error_filter); });
}

// ---- the tooltip setting, saved when the process ends ----
std::atomic<bool>& tooltip_setting_at_exit() {
    static std::atomic<bool> value{true};
    return value;
}
std::atomic<bool>& tooltip_setting_registered() {
    static std::atomic<bool> registered{false};
    return registered;
}
std::atomic<bool>& tooltip_setting_saved() {
    static std::atomic<bool> saved{false};
    return saved;
}

void save_tooltip_setting_at_exit() {
    if (tooltip_setting_saved().exchange(true)) return;
    // Only into an app-data folder that still exists (never made anew at exit).
    if (QDir(app_data_dir()).exists()) save_tooltip_setting(tooltip_setting_at_exit());
}

QMainWindow* root_window_of(MainApp* controller) { return controller; }

// The left column's buttons: size 13, bold.
QFont left_button_font(const QString& family) { return QFont(family, 13, QFont::Bold); }

QString button_style(const QString& background) {
    return QStringLiteral(
               "QPushButton { background: %1; color: black; border: none; padding: 0px; }"
               "QPushButton:hover { background: #DDA15C; }"
               "QPushButton:pressed { background: #DDA15C; }"
               "QPushButton:disabled { color: #8C8C8C; }")
        .arg(background);
}

}  // namespace

MainFrame::MainFrame(MainApp* controller_, QWidget* parent, Completion completion)
    : MainFrame(root_window_of(controller_), controller_, parent, completion) {}

MainFrame::MainFrame(QMainWindow* root_window, MainApp* controller_, QWidget* parent, Completion completion)
    : QWidget(parent), controller(controller_), root(root_window) {
    // 1. The callback-error filter.
    install_callback_error_filter();
    register_actions();
    // 2. Attributes, the preset and option files, the recent files.
    set_attributes();
    set_option_windows();
    // 3. The menu bar, attached to the root window so it works while the login frame is up; it is
    //    there from the root window's first drawing on, whenever the rest is built.
    build_menu_bar();
    grid_->set_recent_files_menu_built();
    if (completion == Completion::AtOnce) complete();
}

void MainFrame::complete() {
    if (completed_) return;
    completed_ = true;
    // 4. The widgets, the log handler, the tooltip setting, the start-up reopen, the path
    //    label, the grid's and the root window's keys.
    build_widgets();
    // 5. Undo and redo on the root window.
    bind_root_keys(true);
    // 6. The grid's cell tooltip, the backups cleanup, pointer motion.
    tooltip = std::make_unique<ToolTip>(treeview_widget);
    grid_->cleanup_old_backups();
    grid_->cleanup_all_old_backups();
    treeview_widget->on_motion = [this](QMouseEvent* e) { on_treeview_motion(e); };
    treeview_widget->on_pointer_left = [this] {
        if (tooltip) tooltip->hide_tip();
    };
    // 7. The shared HTTP connection.
    session = std::make_unique<generation::HttpSession>();
    // 8. The run engine, its option record and memory guard, and its way back to this window.
    option_record = std::make_unique<generation::OptionRecord>();
    memory_guard = std::make_unique<generation::MemoryGuard>(*session, os_name);
    run_host = std::make_unique<app::MainFrameRunHost>(*this);
    engine = std::make_unique<generation::RunEngine>(*run_host, *session, *option_record, *memory_guard);
    editor_actions = std::make_unique<generation::EditorActions>(*run_host, *session, *option_record);
    editor_actions->sample_path = 저장된동형문제샘플;
}

MainFrame::~MainFrame() {
    // The run first: its worker uses the session, the grid services and this window's fields.
    // Nothing it queues from now on reaches the widgets.
    if (run_host) run_host->detach();
    if (engine) engine->shutdown();
    if (editor_actions) editor_actions->shutdown();
    editor_actions.reset();
    delete editor_window.data();
    engine.reset();
    run_host.reset();
    memory_guard.reset();
    option_record.reset();
    // The dialog points into make_questions_state, a member that goes before the children do.
    delete popup.data();
    if (text_handler_) app_logger().remove_handler(text_handler_);
    // The menu bar and the key bindings live on the root window; they go with this frame.
    for (auto& s : root_shortcuts) delete s.data();
    delete menubar.data();
    // The undo history unsubscribes from the store that grid_ holds, so it goes first.
    undo_manager.reset();
    copy_manager.reset();
    // The grid widget watches the grid model inside grid_, which goes before the children do.
    tooltip.reset();
    delete treeview_widget;
    treeview_widget = nullptr;
    grid_->sheet_selector().set_on_changed({});
    // A frame that was never completed never read the setting.
    if (completed_) tooltip_setting_at_exit() = tooltip_enabled_var;
}

void MainFrame::set_attributes() {
    const app::Platform platform = app::current_platform();
    modifier = app::modifier_name(platform);
    second_modifier = app::second_modifier_name(platform);
    os_name = app::os_name(platform);
    font_handler().set_default_font();
    default_font = font_handler().font_family();
    default_font_size = 15;
    circled_numbers = sorvik::circled_numbers;
    // One definition, shared with the question editor's enabling rules.
    재해설keywords = editor::재해설keywords;
    추가선지keywords = editor::추가선지keywords;

    MAKE_QUESTIONS_PRESETS_FILE = app_data_file(QStringLiteral("checkbox_presets_make_questions.json"));
    MAKE_QUESTIONS_LAST_CHECKBOX_STATE_FILE = app_data_file(QStringLiteral("make_questions_last_checkbox_state.json"));
    출제창지문번호기억_file = app_data_file(QStringLiteral("passagenum.json"));
    make_questions_options_file_path = app_data_file(QStringLiteral("make_questions_options.json"));
    저장된동형문제샘플 = app_data_file(QStringLiteral("last_copy_question.txt"));

    selected_voice = load_last_option(QStringLiteral("last_voice"), QStringLiteral("alloy"));
    selected_ai = load_last_option(QStringLiteral("last_ai"), QStringLiteral("gpt-4o"));
    MAKE_QUESTIONS_presets = MAKE_QUESTIONS_load_presets_from_file();
    실모presets = load_실모presets_from_file();
    base_path = sorvik::base_path();

    // Export format: the booklet's defaults (the tag switch written as false), the default cover
    // and the remembered two-column choice.
    applyoption_var = QStringLiteral("0");
    편집옵션_last_state_file = app_data_file(QStringLiteral("export_options_presets_last_state.json"));
    book_cover_path_default = QDir(bookcovers_dir()).filePath(QStringLiteral("default_bookcover01.docx"));
    export_layout() = booklet::default_export_layout(book_cover_path_default);
    multicol_var = app::read_two_column_option(편집옵션_last_state_file);
    extract_window_remember_file = app_data_file(QStringLiteral("extract_window_remember.json"));
    extract_window_remember_var = false;
    EXPORT_QUESTIONS_PRESETS_FILE = app_data_file(QStringLiteral("checkbox_presets_export_questions.json"));
    EXPORT_QUESTONS_LAST_CHECKBOX_STATE = app_data_file(QStringLiteral("export_questions_last_checkbox_state.json"));
    row_order_presets_file = app_data_file(QStringLiteral("row_order_presets.json"));
    EXPORT_QUESTIONS_presets = EXPORT_QUESTIONS_load_presets_from_file();

    // The workbook logic and the recent-files list; the undo history arrives with its own
    // subsystem and is made here then.
    grid_ = std::make_unique<workbook::WorkbookGrid>(*this);
    grid_->load_recent_files();
}

void MainFrame::build_widgets() {
    setObjectName(QStringLiteral("main_frame"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("main_inner"));
    inner->setAttribute(Qt::WA_StyledBackground, true);
    inner->setStyleSheet(QStringLiteral("QWidget#main_inner { background: white; }"));
    outer->addWidget(inner);
    auto* columns = new QHBoxLayout(inner);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    build_left_column(inner);
    columns->addWidget(left_frame);
    build_right_area(inner);
    auto* right = findChild<QWidget*>(QStringLiteral("right_area"));
    columns->addWidget(right, 1);

    // The start-up reopen of the last workbook, then the path label's text.
    workbook::GridModel& g = grid_->treeview();
    g.clear();
    for (int i = 0; i < workbook::WAITING_SHEET_MIN_ROWS; ++i) g.append_row(QStringList(workbook::GRID_COLUMNS, QString()));
    g.restripe();
    reopen_last_workbook(*grid_);
    grid_->set_filepath_label(runtime().excel_file ? workbook::open_workbook_label_text(*runtime().excel_file)
                                                   : workbook::no_workbook_label_text());
    build_row_menus();
    bind_grid_keys();
    bind_root_keys(false);
}

void MainFrame::build_left_column(QWidget* inner) {
    left_frame = new QFrame(inner);
    left_frame->setObjectName(QStringLiteral("left_frame"));
    left_frame->setFixedWidth(200);
    left_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    left_frame->setStyleSheet(QStringLiteral("QFrame#left_frame { background: #2B3D2D; border: none; }"));
    auto* col = new QVBoxLayout(left_frame);
    col->setContentsMargins(0, 12, 0, 10);
    col->setSpacing(8);
    add_menu_buttons(col);
    add_sheet_selector(col);
    add_log_box(col);
    init_tooltip_setting();
    add_run_controls(col);
    attach_left_column_tips_and_commands();
}

// The logo, the four file buttons and the two question buttons, with their separators.
void MainFrame::add_menu_buttons(QVBoxLayout* col) {
    const QFont button_font = left_button_font(default_font);
    auto make_button = [&](const QString& text, const QString& background) {
        auto* b = new QPushButton(text, left_frame);
        b->setFixedSize(127, 25);
        // Size 13 throughout; a text wider than the button is set a little narrower instead.
        QFont f = button_font;
        const int room = 127 - 6;
        const int wide = QFontMetrics(f).horizontalAdvance(text);
        if (wide > room) f.setStretch(std::max(75, 100 * room / wide));
        b->setFont(f);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(button_style(background));
        col->addWidget(b, 0, Qt::AlignHCenter);
        return b;
    };
    auto make_separator = [&] {
        auto* line = new QFrame(left_frame);
        line->setFixedSize(135, 2);
        line->setStyleSheet(QStringLiteral("background: #FEF9E0; border: none;"));
        col->addWidget(line, 0, Qt::AlignHCenter);
    };

    // The logo on a white square.
    logo_label = new QLabel(left_frame);
    logo_label->setObjectName(QStringLiteral("logo"));
    logo_label->setFixedSize(60, 60);
    logo_label->setAlignment(Qt::AlignCenter);
    logo_label->setStyleSheet(QStringLiteral("background: white;"));
    const QPixmap logo(QDir(assets_dir()).filePath(QStringLiteral("images/wexmoorlogo.png")));
    if (!logo.isNull()) logo_label->setPixmap(logo.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    col->addWidget(logo_label, 0, Qt::AlignHCenter);
    col->addSpacing(4);

    newfile_button = make_button(QStringLiteral("New File"), QStringLiteral("#FEF9E0"));
    openfile_button = make_button(QStringLiteral("Open File"), QStringLiteral("#FEF9E0"));
    loadfrom_button = make_button(QStringLiteral("Load from"), QStringLiteral("#FEF9E0"));
    if (!logo.isNull()) {
        loadfrom_button->setIcon(QIcon(logo.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        loadfrom_button->setIconSize(QSize(20, 20));
        loadfrom_button->setLayoutDirection(Qt::RightToLeft);  // the image to the right of the text
    }
    editor_button = make_button(QStringLiteral("Editor"), QStringLiteral("#FEF9E0"));
    make_separator();
    출제유형_button = make_button(QStringLiteral("Make Questions"), QStringLiteral("#F2CC8F"));
    추출유형_button = make_button(QStringLiteral("Export Questions"), QStringLiteral("#F2CC8F"));
    make_separator();
}

// The sheet selector, which shows the grid's sheet list and switches the sheet.
void MainFrame::add_sheet_selector(QVBoxLayout* col) {
    sheet_selector_widget = new QComboBox(left_frame);
    sheet_selector_widget->setObjectName(QStringLiteral("sheet_selector"));
    sheet_selector_widget->setFixedSize(127, 30);
    sheet_selector_widget->setFont(QFont(default_font, 11));
    // Editable with a read-only line, so it can show "대기열" while its list is empty.
    sheet_selector_widget->setEditable(true);
    sheet_selector_widget->lineEdit()->setReadOnly(true);
    sheet_selector_widget->lineEdit()->installEventFilter(this);
    sheet_selector_widget->setInsertPolicy(QComboBox::NoInsert);
    sheet_selector_widget->setStyleSheet(QStringLiteral(
        "QComboBox { background: white; color: black; border: 1px solid #FEF9E0; padding-left: 3px; }"
        "QComboBox:hover { border: 1px solid #CA7900; }"
        "QComboBox QLineEdit { background: white; color: black; border: none; }"
        "QComboBox::drop-down { background: #FEF9E0; width: 18px; border: none; }"
        "QComboBox::drop-down:hover { background: #CA7900; }"
        "QComboBox::down-arrow { image: url(%1); width: 10px; height: 6px; }"
        "QComboBox QAbstractItemView { background: white; color: black; selection-background-color: #CA7900; }")
                                             .arg(QDir(assets_dir()).filePath(QStringLiteral("images/combo_arrow.png"))));
    col->addWidget(sheet_selector_widget, 0, Qt::AlignHCenter);
    grid_->sheet_selector().set_values({});
    grid_->sheet_selector().set_current(WAITING_SHEET);
    grid_->sheet_selector().set_on_changed([this] { refresh_sheet_selector_widget(); });
    refresh_sheet_selector_widget();
    QObject::connect(sheet_selector_widget, &QComboBox::activated, this, [this](int index) {
        const QString value = sheet_selector_widget->itemText(index);
        if (action_trace) action_trace(QStringLiteral("on_sheet_select"));
        on_sheet_select(value);
    });
}

// The log box; copy_manager, made just before it, arrives with the grid clipboard.
void MainFrame::add_log_box(QVBoxLayout* col) {
    monitoring_window = new LogBox(left_frame);
    monitoring_window->setObjectName(QStringLiteral("monitoring_window"));
    monitoring_window->setReadOnly(true);
    monitoring_window->setFont(QFont(default_font, 11));
    monitoring_window->setFixedWidth(153);
    monitoring_window->setMinimumHeight(monitoring_window_height());
    monitoring_window->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    monitoring_window->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    monitoring_window->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: black; border: none; }"));
    col->addWidget(monitoring_window, 1, Qt::AlignHCenter);
    text_handler_ = std::make_shared<TextHandler>(monitoring_window);
    app_logger().add_handler(text_handler_);
}

// The tooltip setting, saved again when the process ends.
void MainFrame::init_tooltip_setting() {
    tooltip_enabled_var = load_settings();
    tooltip_setting_at_exit() = tooltip_enabled_var;
    if (!tooltip_setting_registered().exchange(true)) {
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { save_tooltip_setting_at_exit(); });
        std::atexit(save_tooltip_setting_at_exit);
    }
}

// The progress bar, STOP and the user line at the bottom.
void MainFrame::add_run_controls(QVBoxLayout* col) {
    progressbar = new QProgressBar(left_frame);
    progressbar->setObjectName(QStringLiteral("progressbar"));
    progressbar->setOrientation(Qt::Horizontal);
    progressbar->setFixedSize(153, 4);
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
    progressbar->setTextVisible(false);
    progressbar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #FEF9E0; border: none; }"
        "QProgressBar::chunk { background: #BF7503; }"));
    col->addWidget(progressbar, 0, Qt::AlignHCenter);

    abort_button = new QPushButton(QStringLiteral("STOP"), left_frame);
    abort_button->setObjectName(QStringLiteral("abort_button"));
    abort_button->setFixedSize(127, 30);
    abort_button->setFont(left_button_font(default_font));
    abort_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #8B3A3A; color: white; border: none; }"
        "QPushButton:hover { background: #A25050; }"
        "QPushButton:disabled { background: #8B3A3A; color: #C9A0A0; }"));
    col->addWidget(abort_button, 0, Qt::AlignHCenter);

    // The user line at the bottom.
    auto* user_line = new QHBoxLayout();
    user_line->setContentsMargins(14, 4, 14, 0);
    username_label = new QLabel(QStringLiteral("ID: "), left_frame);
    username_label->setObjectName(QStringLiteral("username_label"));
    username_label->setFont(QFont(default_font, 12));
    username_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    user_line->addWidget(username_label, 1);
    logout_button = new QPushButton(QStringLiteral("logout"), left_frame);
    logout_button->setObjectName(QStringLiteral("logout_button"));
    logout_button->setFlat(true);
    logout_button->setCursor(Qt::PointingHandCursor);
    logout_button->setFont(QFont(default_font, 11));
    logout_button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; text-decoration: underline; }"
        "QPushButton:hover { color: #DDA15C; }"));
    user_line->addWidget(logout_button, 0);
    col->addLayout(user_line);
}

void MainFrame::attach_left_column_tips_and_commands() {
    // The hover tooltips: the six menu buttons, then the selector and STOP.
    const int delay = 1000;
    const std::vector<std::pair<QWidget*, QString>> tips = {
        {newfile_button, QStringLiteral("아무것도 들어 있지 않은 빈 파일을 새로 생성합니다.")},
        {openfile_button, QStringLiteral("Sorvik으로 제작한 기존의 엑셀(.xslx)파일을 불러옵니다.")},
        {loadfrom_button, QStringLiteral("역대 수능/평가원/모의고사의 지문, 기출문제 원본, 변형문제를 불러옵니다.")},
        {editor_button, QStringLiteral("많은 지문을 한 번에 편집하고 입력할 수 있는 초강력 편집기입니다.\n자세한 사용법은 상단 "
                                       "메뉴에서 '도움말' → '전체 매뉴얼'을 클릭하세요.")},
        {출제유형_button, QStringLiteral("'대기열'에 있는 지문으로 AI 변형문제를 제작합니다.")},
        {추출유형_button, QStringLiteral("제작된 문제들을 MS word 문서(.docx)로 추출합니다.")},
    };
    for (const auto& [w, text] : tips) menubutton_tooltips.push_back(std::make_unique<ToolTip유형설명>(w, text, default_font, delay));
    sheet_selector_tooltip = std::make_unique<ToolTip유형설명>(
        sheet_selector_widget, QStringLiteral("원하는 유형을 선택하면 해당 유형으로 제작된 문제를 볼 수 있습니다."), default_font, delay);
    abort_button_tooltip =
        std::make_unique<ToolTip유형설명>(abort_button, QStringLiteral("문제 출제를 중지합니다."), default_font, delay);

    // The buttons' commands.
    const std::vector<std::pair<QPushButton*, QString>> commands = {
        {newfile_button, QStringLiteral("newfile_clicked")},
        {openfile_button, QStringLiteral("load_file")},
        {loadfrom_button, QStringLiteral("load_questions")},
        {editor_button, QStringLiteral("button_1_clicked")},
        {출제유형_button, QStringLiteral("pre_open_question_checkbox")},
        {추출유형_button, QStringLiteral("open_extract_checkbox")},
        {abort_button, QStringLiteral("abort_processing")},
        {logout_button, QStringLiteral("perform_logout")},
    };
    for (const auto& [b, action] : commands) {
        const QString name = action;
        QObject::connect(b, &QPushButton::clicked, this, [this, name] { trigger(name); });
    }
}

void MainFrame::build_right_area(QWidget* inner) {
    auto* right = new QWidget(inner);
    right->setObjectName(QStringLiteral("right_area"));
    right->setAttribute(Qt::WA_StyledBackground, true);
    right->setStyleSheet(QStringLiteral("QWidget#right_area { background: white; }"));
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    treeview_widget = new workbook::ui::WorkbookGridView(grid_->treeview(), right);
    treeview_widget->setObjectName(QStringLiteral("treeview"));
    treeview_widget->setFont(QFont(default_font, 13));
    treeview_widget->header()->setFont(QFont(default_font, 12, QFont::Bold));
    treeview_widget->setStyleSheet(QStringLiteral(
        "QTreeView { background: #EFF3F0; color: black; border: none; selection-background-color: #4A6984;"
        " selection-color: white; }"
        "QHeaderView::section { background: #DCDAD5; color: black; border: none;"
        " border-right: 1px solid #C8C6C1; padding: 3px; }"));
    layout->addWidget(treeview_widget, 1);

    filepath_strip = new QWidget(right);
    filepath_strip->setObjectName(QStringLiteral("filepath_strip"));
    // At least 40 high; taller when the label's text wraps to more lines than fit in that.
    filepath_strip->setMinimumHeight(40);
    filepath_strip->setAttribute(Qt::WA_StyledBackground, true);
    filepath_strip->setStyleSheet(QStringLiteral("QWidget#filepath_strip { background: #FEF9E0; }"));
    auto* strip = new QHBoxLayout(filepath_strip);
    strip->setContentsMargins(8, 0, 8, 0);
    // The whole text stays readable: lines too long for the window wrap.
    filepath_label_widget = new WrappingLabel(filepath_strip);
    filepath_label_widget->setObjectName(QStringLiteral("filepath_label"));
    filepath_label_widget->setFont(QFont(default_font, 12));
    filepath_label_widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    filepath_label_widget->setTextFormat(Qt::PlainText);
    filepath_label_widget->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    filepath_label_widget->setCursor(Qt::PointingHandCursor);
    filepath_label_widget->installEventFilter(this);
    strip->addWidget(filepath_label_widget, 1);
    layout->addWidget(filepath_strip, 0);
}

void MainFrame::refresh_sheet_selector_widget() {
    if (!sheet_selector_widget) return;
    const workbook::SheetSelectorModel& m = grid_->sheet_selector();
    const QSignalBlocker block(sheet_selector_widget);
    QStringList shown;
    for (int i = 0; i < sheet_selector_widget->count(); ++i) shown.append(sheet_selector_widget->itemText(i));
    if (shown != m.values()) {
        sheet_selector_widget->clear();
        sheet_selector_widget->addItems(m.values());
    }
    const int idx = m.values().indexOf(m.current());
    if (idx >= 0) sheet_selector_widget->setCurrentIndex(idx);
    sheet_selector_widget->setEditText(m.current());
    // The box keeps its width; its list opens as wide as its longest name, so no name is cut.
    QAbstractItemView* list = sheet_selector_widget->view();
    int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 6;
    if (sheet_selector_widget->count() > sheet_selector_widget->maxVisibleItems())
        wanted += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(std::max(wanted, sheet_selector_widget->width()));
}

}  // namespace sorvik

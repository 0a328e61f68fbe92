// MainFrame: the menu bar, the row menus, the key and mouse bindings and the table of actions
// that every control reaches its method through.
#include "app/ui/main_frame.h"

#include "workbook/ui/clipboard_keys.h"
#include "workbook/ui/workbook_grid_view.h"
#include "shared/logging.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>

namespace sorvik {

// Fills actions_, the table that trigger() looks names up in. The menu bar, the row menus and the
// key bindings hold just the name as text, so a name changed here must change there too. The
// compiler cannot see a mismatch; it shows up as a warning in the log when the control is used.
void MainFrame::register_actions() {
    // Adding a name a second time replaces the earlier closure without notice, so names have to
    // stay unique. The closures capture the frame and read its members when they run, not when
    // they are registered.
    auto add = [this](const QString& name, std::function<void()> fn) { actions_[name] = std::move(fn); };
    add(QStringLiteral("newfile_clicked"), [this] { newfile_clicked(); });
    add(QStringLiteral("load_file"), [this] { load_file(); });
    add(QStringLiteral("load_questions"), [this] { load_questions(); });
    add(QStringLiteral("button_1_clicked"), [this] { button_1_clicked(); });
    add(QStringLiteral("pre_open_question_checkbox"), [this] { pre_open_question_checkbox(); });
    add(QStringLiteral("open_extract_checkbox"), [this] { open_extract_checkbox(); });
    add(QStringLiteral("abort_processing"), [this] { abort_processing(); });
    add(QStringLiteral("perform_logout"), [this] { perform_logout(); });
    add(QStringLiteral("open_excel_merger"), [this] { open_excel_merger(); });
    add(QStringLiteral("undo"), [this] { undo(); });
    add(QStringLiteral("redo"), [this] { redo(); });
    add(QStringLiteral("open_find_replace_window"), [this] { open_find_replace_window(); });
    add(QStringLiteral("open_number_edit_window"), [this] { open_number_edit_window(); });
    add(QStringLiteral("open_excel_sheet_delete_app"), [this] { open_excel_sheet_delete_app(); });
    add(QStringLiteral("open_excel_sheet_create_app"), [this] { open_excel_sheet_create_app(); });
    add(QStringLiteral("open_excel_sheet_rename_app"), [this] { open_excel_sheet_rename_app(); });
    add(QStringLiteral("open_excel_deleteapp_current"), [this] { open_excel_deleteapp_current(); });
    add(QStringLiteral("open_combined_sorting_app"), [this] { open_combined_sorting_app(); });
    add(QStringLiteral("open_excel_sheet_sorting_app"), [this] { open_excel_sheet_sorting_app(); });
    add(QStringLiteral("default_options"), [this] { default_options(); });
    add(QStringLiteral("open_custom_options_from_menu"), [this] { open_custom_options_from_menu(); });
    add(QStringLiteral("open_backupfile_folder"), [this] { open_backupfile_folder(); });
    add(QStringLiteral("open_notice_window"), [this] { open_notice_window(); });
    // The name and the method differ here: the control asks for "manual_window" and
    // open_usage_guide() runs.
    add(QStringLiteral("manual_window"), [this] { open_usage_guide(); });
    add(QStringLiteral("help_menu_window"), [this] { help_menu_window(); });
    add(QStringLiteral("on_send_excelfile_email"), [this] { on_send_excelfile_email(); });
    add(QStringLiteral("clear_recent_files"), [this] { grid_->clear_recent_files(); });
    // The path is read at the moment of the call, so the folder is that of the workbook open then,
    // not of the one open at registration.
    add(QStringLiteral("open_folder"), [this] { open_folder(runtime().excel_file); });
    add(QStringLiteral("select_previous_item_in_sheet_selector"), [this] { select_previous_item_in_sheet_selector(); });
    add(QStringLiteral("select_next_item_in_sheet_selector"), [this] { select_next_item_in_sheet_selector(); });
    add(QStringLiteral("select_first_item_in_sheet_selector"), [this] { select_first_item_in_sheet_selector(); });
    add(QStringLiteral("select_last_item_in_sheet_selector"), [this] { select_last_item_in_sheet_selector(); });
    add(QStringLiteral("handle_select_previous_item_in_sheet_selector"),
        [this] { handle_select_previous_item_in_sheet_selector(); });
    add(QStringLiteral("handle_select_next_item_in_sheet_selector"), [this] { handle_select_next_item_in_sheet_selector(); });
    add(QStringLiteral("handle_select_first_item_in_sheet_selector"), [this] { handle_select_first_item_in_sheet_selector(); });
    add(QStringLiteral("handle_select_last_item_in_sheet_selector"), [this] { handle_select_last_item_in_sheet_selector(); });
    add(QStringLiteral("on_backspace_key"), [this] { on_backspace_key(); });
    add(QStringLiteral("shift_select_up"), [this] { shift_select_up(); });
    add(QStringLiteral("shift_select_down"), [this] { shift_select_down(); });
    add(QStringLiteral("move_row_up"), [this] { move_row_up(); });
    add(QStringLiteral("move_row_down"), [this] { move_row_down(); });
    add(QStringLiteral("insert_row_above"), [this] { insert_row_above(); });
    add(QStringLiteral("insert_row_below"), [this] { insert_row_below(); });
    add(QStringLiteral("delete_row"), [this] { delete_row(); });
    add(QStringLiteral("copy_row"), [this] { copy_row(); });
    add(QStringLiteral("cut_row"), [this] { cut_row(); });
    add(QStringLiteral("paste_row"), [this] { paste_row(); });
    add(QStringLiteral("sort_ascend"), [this] { sort_ascend(); });
    add(QStringLiteral("sort_descend"), [this] { sort_descend(); });
    add(QStringLiteral("add_new_row"), [this] { add_new_row(); });
}

// Runs an action by name for menu entries, bound keys, root shortcuts and the click on the file
// path label. An unknown name is logged and nothing else happens.
void MainFrame::trigger(const QString& action) {
    // A menu entry chosen before the rest of the frame was built finds it built.
    complete();
    // find() leaves the table as it is for an unknown name, where indexing with [] would add an
    // empty entry under it.
    auto it = actions_.find(action);
    if (it == actions_.end()) {
        root_logger().warning(QStringLiteral("main window: no action named %1").arg(action));
        return;
    }
    // The trace comes after the lookup and before the call: it reports known names only, and does
    // so even when the action then blocks in a window or throws.
    if (action_trace) action_trace(action);
    it->second();
}

// ---- the menu bar ----

void MainFrame::build_menu_bar() {
    // Without a root window the frame itself is the parent, and the setMenuBar step at the end is
    // skipped.
    menubar = new QMenuBar(root ? static_cast<QWidget*>(root) : static_cast<QWidget*>(this));
    menubar->setObjectName(QStringLiteral("main_menubar"));
    // The action name does two jobs: it is the object name of the entry and the key passed to
    // trigger(). A root shortcut for the same action gets the same object name, so a search by
    // name should also give the type.
    auto entry = [this](QMenu* menu, const QString& text, const QString& action) {
        QAction* a = menu->addAction(text);
        a->setObjectName(action);
        // The name is captured by value because the handler runs long after this call has
        // returned. With the frame as the context object, the connection ends when the frame is
        // destroyed.
        QObject::connect(a, &QAction::triggered, this, [this, action] { trigger(action); });
        return a;
    };

    QMenu* file = menubar->addMenu(QStringLiteral("파일"));
    entry(file, QStringLiteral("새 열기"), QStringLiteral("newfile_clicked"));
    entry(file, QStringLiteral("파일 열기"), QStringLiteral("load_file"));
    // Stays empty here and is kept in a member, since recent_files_menu_changed() fills it and
    // rebuilds it later.
    recent_files_menu = file->addMenu(QStringLiteral("최근 파일"));
    recent_files_menu->setObjectName(QStringLiteral("recent_files_menu"));
    file->addSeparator();
    entry(file, QStringLiteral("엑셀파일 합치기"), QStringLiteral("open_excel_merger"));
    file->addSeparator();
    entry(file, QStringLiteral("로그아웃"), QStringLiteral("perform_logout"));

    QMenu* edit = menubar->addMenu(QStringLiteral("편집"));
    entry(edit, QStringLiteral("실행 취소"), QStringLiteral("undo"));
    entry(edit, QStringLiteral("재실행"), QStringLiteral("redo"));
    edit->addSeparator();
    entry(edit, QStringLiteral("찾아 바꾸기"), QStringLiteral("open_find_replace_window"));
    entry(edit, QStringLiteral("지문번호 일괄수정 툴"), QStringLiteral("open_number_edit_window"));
    edit->addSeparator();
    entry(edit, QStringLiteral("현재 유형(시트) 삭제 툴"), QStringLiteral("open_excel_sheet_delete_app"));
    entry(edit, QStringLiteral("새로운 시트 생성 툴"), QStringLiteral("open_excel_sheet_create_app"));
    entry(edit, QStringLiteral("시트 이름 변경 툴"), QStringLiteral("open_excel_sheet_rename_app"));
    edit->addSeparator();
    entry(edit, QStringLiteral("특정 지문 전체 삭제 툴"), QStringLiteral("open_excel_deleteapp_current"));

    QMenu* sort = menubar->addMenu(QStringLiteral("정렬"));
    entry(sort, QStringLiteral("지문번호 정렬 툴"), QStringLiteral("open_combined_sorting_app"));
    entry(sort, QStringLiteral("유형순서 정렬 툴"), QStringLiteral("open_excel_sheet_sorting_app"));

    QMenu* settings = menubar->addMenu(QStringLiteral("설정"));
    entry(settings, QStringLiteral("문제 출제 옵션 초기화"), QStringLiteral("default_options"));
    entry(settings, QStringLiteral("커스텀 프롬프트 편집"), QStringLiteral("open_custom_options_from_menu"));
    entry(settings, QStringLiteral("백업 파일 보기"), QStringLiteral("open_backupfile_folder"));

    QMenu* help = menubar->addMenu(QStringLiteral("도움말"));
    entry(help, QStringLiteral("공지사항 보기"), QStringLiteral("open_notice_window"));
    entry(help, QStringLiteral("기본 사용법 보기"), QStringLiteral("manual_window"));
    entry(help, QStringLiteral("Sorvik 전체 매뉴얼"), QStringLiteral("help_menu_window"));
    help->addSeparator();
    entry(help, QStringLiteral("관리자에게 현재 파일 보내기"), QStringLiteral("on_send_excelfile_email"));

    // The main window takes ownership of the bar from here on.
    if (root) root->setMenuBar(menubar);
}

// Rebuilds the whole submenu from the grid's list, in the order of that list, rather than patching
// single entries.
void MainFrame::recent_files_menu_changed() {
    // Before build_menu_bar() has run there is nothing to fill. Such a call is dropped, not
    // remembered, so the list needs another call once the menu exists.
    if (!recent_files_menu) return;
    // Clearing deletes the actions the menu owns, and their connections with them, so repeated
    // rebuilds do not pile up old handlers.
    recent_files_menu->clear();
    for (const workbook::RecentMenuEntry& e : grid_->recent_files_menu()) {
        switch (e.kind) {
        case workbook::RecentMenuEntry::File: {
            QAction* a = recent_files_menu->addAction(e.label);
            // A copy for the handler: the entry e belongs to the list being looped over, which may
            // be gone when the user clicks.
            const QString path = e.path;
            // This does not go through trigger(): the table's closures take no argument, and its
            // "load_file" calls load_file() without a path. The two steps trigger() would do
            // first, complete() and the trace, are therefore repeated here and should stay in step
            // with it.
            QObject::connect(a, &QAction::triggered, this, [this, path] {
                complete();
                if (action_trace) action_trace(QStringLiteral("load_file"));
                load_file(path);
            });
            break;
        }
        case workbook::RecentMenuEntry::Separator:
            recent_files_menu->addSeparator();
            break;
        case workbook::RecentMenuEntry::ClearList: {
            QAction* a = recent_files_menu->addAction(e.label);
            QObject::connect(a, &QAction::triggered, this, [this] { trigger(QStringLiteral("clear_recent_files")); });
            break;
        }
        }
    }
}

// ---- the row menus ----

void MainFrame::build_row_menus() {
    // Both row menus are children of the frame and are built once. Their entries carry action
    // names like those of the menu bar, so a row command behaves the same from a menu as from a
    // key bound to that name.
    context_menu = new QMenu(this);
    context_menu->setObjectName(QStringLiteral("context_menu"));
    auto entry = [this](QMenu* menu, const QString& text, const QString& action) {
        QAction* a = menu->addAction(text);
        a->setObjectName(action);
        QObject::connect(a, &QAction::triggered, this, [this, action] { trigger(action); });
    };
    entry(context_menu, QStringLiteral("위로 이동"), QStringLiteral("move_row_up"));
    entry(context_menu, QStringLiteral("아래로 이동"), QStringLiteral("move_row_down"));
    context_menu->addSeparator();
    entry(context_menu, QStringLiteral("행 삽입 (위)"), QStringLiteral("insert_row_above"));
    entry(context_menu, QStringLiteral("행 삽입 (아래)"), QStringLiteral("insert_row_below"));
    entry(context_menu, QStringLiteral("행 삭제"), QStringLiteral("delete_row"));
    context_menu->addSeparator();
    entry(context_menu, QStringLiteral("행 복사하기"), QStringLiteral("copy_row"));
    entry(context_menu, QStringLiteral("행 잘라내기"), QStringLiteral("cut_row"));
    entry(context_menu, QStringLiteral("행 붙여넣기"), QStringLiteral("paste_row"));
    context_menu->addSeparator();
    entry(context_menu, QStringLiteral("오름차순 정렬"), QStringLiteral("sort_ascend"));
    entry(context_menu, QStringLiteral("내림차순 정렬"), QStringLiteral("sort_descend"));

    empty_area_menu = new QMenu(this);
    empty_area_menu->setObjectName(QStringLiteral("empty_area_menu"));
    entry(empty_area_menu, QStringLiteral("행 추가"), QStringLiteral("add_new_row"));
}

// ---- key and mouse bindings ----

void MainFrame::bind_grid_keys() {
    // Filled before the handlers are set, because owns_key and on_grid_key() both match against
    // this one table. A key claimed by the first is thus found by the second.
    grid_bindings_ = app::grid_key_bindings(app::current_platform());
    treeview_widget->owns_key = [this](QKeyEvent* e) {
        // The table is asked first, so a key bound there belongs to the grid whatever the
        // clipboard test below would say of it.
        if (app::match_binding(grid_bindings_, e->key(), e->modifiers())) return true;
        // The clipboard keys belong to the grid's row operations, not to any shortcut; undo and
        // redo stay with the root window's shortcuts.
        const workbook::ClipboardKey k = workbook::ui::grid_clipboard_key(e);
        // For example, a key read as Undo fails the first part and is owned only if
        // is_view_clipboard_key() accepts it, while a key read as None gets the same second
        // chance.
        return (k != workbook::ClipboardKey::None && k != workbook::ClipboardKey::Undo &&
                k != workbook::ClipboardKey::Redo) ||
               workbook::ui::is_view_clipboard_key(e);
    };
    treeview_widget->on_key = [this](QKeyEvent* e) { return on_grid_key(e); };
    // The mouse handlers need the event or the heading, which a table action cannot receive. They
    // call their methods directly and report to the trace themselves.
    treeview_widget->on_double_click = [this](QMouseEvent* e) {
        if (action_trace) action_trace(QStringLiteral("edit_cell_main"));
        edit_cell_main(e);
    };
    treeview_widget->on_right_click = [this](QMouseEvent* e) {
        if (action_trace) action_trace(QStringLiteral("on_right_click"));
        on_right_click(e);
    };
    treeview_widget->on_header_click = [this](const QString& heading) {
        if (action_trace) action_trace(QStringLiteral("on_header_click"));
        on_header_click(heading);
    };
}

// A bound key runs its action, and other keys go to handle_keypress(). The result tells the grid
// view whether the key is used up.
bool MainFrame::on_grid_key(QKeyEvent* e) {
    if (auto b = app::match_binding(grid_bindings_, e->key(), e->modifiers())) {
        trigger(b->action);
        // Whether the key is used up is a fixed property of the binding and does not depend on how
        // the action went.
        return b->consumes;
    }
    if (action_trace) action_trace(QStringLiteral("handle_keypress"));
    return handle_keypress(e);
}

// Creates one half of the root shortcuts per call: undo and redo for true, the others for false.
// Call it once with each value. A repeated call would create the same shortcuts twice, and Qt
// reports a doubled key as ambiguous instead of activating either one.
void MainFrame::bind_root_keys(bool undo_and_redo) {
    QWidget* host = root ? static_cast<QWidget*>(root) : static_cast<QWidget*>(this);
    for (const app::KeyBinding& b : app::root_key_bindings(app::current_platform())) {
        const bool is_undo_redo = b.action == QLatin1String("undo") || b.action == QLatin1String("redo");
        // With undo_and_redo false, an "undo" binding gives true != false and is skipped, while
        // any other action gives false != false and is created.
        if (is_undo_redo != undo_and_redo) continue;
        auto* s = new QShortcut(QKeySequence(QKeyCombination(b.modifiers, static_cast<Qt::Key>(b.key))), host);
        // The shortcut works while the host's window is the active one, so a separate dialog in
        // front does not set it off.
        s->setContext(Qt::WindowShortcut);
        s->setObjectName(b.action);
        const QString action = b.action;
        // The host owns the shortcut and may outlive the frame. The frame as context object cuts
        // the connection when the frame goes.
        QObject::connect(s, &QShortcut::activated, this, [this, action] { trigger(action); });
        root_shortcuts.push_back(s);
    }
}

// Handles left clicks on two watched widgets, the file path label and the line of the sheet
// selector. It sees events only from objects it has been installed on, and returning true keeps
// the event from the widget.
bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The type test has to come before the cast, as only a mouse event may be read as a
    // QMouseEvent.
    if (watched == filepath_label_widget && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        trigger(QStringLiteral("open_folder"));
        return true;
    }
    // Press, double click and release of the left button are all kept from the line. A press
    // inside followed by a release outside its rectangle therefore opens nothing and still does
    // not reach the line.
    if (sheet_selector_widget && watched == sheet_selector_widget->lineEdit() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The read-only line opens the list like the arrow, but on the release: a list opened by
        // the press would take the release as a choice and close at once.
        if (event->type() == QEvent::MouseButtonRelease &&
            sheet_selector_widget->lineEdit()->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            sheet_selector_widget->showPopup();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sorvik

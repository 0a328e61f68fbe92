// MainFrame: what its own controls do, the grid services it offers the other windows, and the
// methods whose windows arrive with their own subsystems (they say so in the log until then).
#include "app/ui/main_frame.h"

#include "app/ui/main_app.h"
#include "bank/ui/load_text_or_question_popup.h"
#include "passages/ui/passage_editor_window.h"
#include "workbook/ui/workbook_grid_view.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/settings.h"
#include "shared/ui/dialogs.h"
#include "workbook/file_util.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

namespace sorvik {

// ---- New File, Editor, Load from ----

void MainFrame::newfile_clicked() {
    RuntimeState& rt = runtime();
    // Refusing comes before any state is touched, so a click during a run leaves the path, the
    // label and the rows as they were.
    if (rt.processing_flag) {
        show_error(QStringLiteral("Error"), QStringLiteral("출제중엔 새 파일을 만들 수 없습니다."));
        return;
    }
    // The normalised path serves only the log line below, because the optional is emptied straight
    // after it.
    if (rt.excel_file) {
        // Its content is saved already: every change was written when it was made.
        rt.excel_file = workbook::nfc(*rt.excel_file);
        app_logger().info(QStringLiteral("[알림] 기존 파일을 저장하고 새로 시작합니다. (기존 파일 경로: %1)\n\n빈 행을 "
                                         "더블클릭하여 '지문번호'와 '지문'을 입력하세요. 혹은 'Editor'를 사용해 여러 지문을 "
                                         "간편하게 입력할 수도 있습니다.\n(사용법은 상단 메뉴의 '도움말' 참고)")
                              .arg(*rt.excel_file));
    }
    // From here on there is no workbook on disk: button_1_clicked skips its reload, and
    // edit_cell_main asks for a save before it opens the editor.
    rt.excel_file.reset();
    set_filepath_label(workbook::no_workbook_label_text());
    if (!app::newfile_notice_dismissed()) open_usage_guide();

    workbook::GridModel& g = grid_->treeview();
    grid_->clear_treeview(g);
    // The entries belong to rows that were just cleared, so the map is emptied together with the
    // grid.
    rt.row_to_treeview_id_map.clear();
    // Each blank row gets one empty string per grid column, so its cells exist before anyone types
    // into them.
    for (int i = 0; i < workbook::WAITING_SHEET_MIN_ROWS; ++i) g.append_row(QStringList(workbook::GRID_COLUMNS, QString()));
    // Runs after the blank rows are in place, so the change handler sees the finished grid and not
    // the emptied one.
    on_treeview_change();
    if (g.row_count() > 0) {
        // The selection calls below take the row's id, not its position. The count check above is
        // needed because row_at(0) has nothing to return in an empty grid.
        const int first = g.row_at(0).id;
        treeview_widget->select_ids({first});
        treeview_widget->set_focus_id(first);
        treeview_widget->see(first);
        treeview_widget->setFocus();
    }

    // The list stays empty while the waiting sheet is shown as the current value. edit_cell_main
    // puts that name into the list once the new workbook has been saved.
    grid_->sheet_selector().set_values({});
    grid_->sheet_selector().set_current(WAITING_SHEET);
    // Kept equal to the selector's current value, so the runtime state and the selector name the
    // same sheet.
    rt.sheet_name = WAITING_SHEET;
}

void MainFrame::button_1_clicked() {
    // From here the tooltips are off, and every way out must see to their return: the refusal
    // below does it directly, a failed opening does it at the end, and an opened editor does it
    // through the callback in its context.
    hide_all_menubutton_tooltips();
    RuntimeState& rt = runtime();
    if (rt.processing_flag) {
        show_error(QStringLiteral("Error"), QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 "
                                                           "기존 작업을 중단하세요."));
        // No window opens, so nothing else would give the tooltips back.
        rebind_all_menubutton_tooltips();
        return;
    }
    // An existing workbook is read back into the grid on its waiting sheet before the editor
    // opens. Without a path the rows in the grid stay as they are.
    if (rt.excel_file) {
        update_sheet_selector(*rt.excel_file);
        load_excel_into_treeview(*rt.excel_file, WAITING_SHEET);
    }
    if (!NewWindowApp()) rebind_all_menubutton_tooltips();
}

void MainFrame::load_questions() {
    hide_all_menubutton_tooltips();
    // False means no window took over the duty of giving the tooltips back, so it is done here.
    // After true, the chooser holds the callback for it.
    if (!LoadTextOrQuestionPopup()) rebind_all_menubutton_tooltips();
}

// The passage editor over the root window, with this frame's grid services (the grid and
// new_새파일저장묻기, update_sheet_selector, load_excel_into_treeview, save_treeview_to_excel
// among them). It lives until it is closed; closing gives the tooltips back.
bool MainFrame::NewWindowApp() {
    passages::ui::PassageEditorContext context;
    context.main_frame = this;
    // The callback captures this frame, so the frame has to outlive the editor window.
    context.rebind_all_menubutton_tooltips = [this] { rebind_all_menubutton_tooltips(); };
    // No pointer to the window is kept here. Without a root window, the top-level widget that
    // holds this frame takes its place.
    new passages::ui::NewWindowApp(std::move(context), root ? static_cast<QWidget*>(root) : window());
    return true;
}

// The question-bank chooser, built with this frame (its grid, row_to_treeview_id_map and the
// workbook calls), the UI font, excel_file, base_url, user_token and the way back for the
// button tips; it takes all input until it closes or an importer opens.
bool MainFrame::LoadTextOrQuestionPopup() {
    bank::BankWindowArgs args;
    args.parent = this;
    args.main_frame = this;
    args.default_font = default_font;
    // The path, the base URL and the token are read at each opening, so a chooser opened later
    // gets the values of that moment.
    args.excel_file = runtime().excel_file;
    args.base_url = settings().base_url;
    args.user_token = runtime().user_token;
    args.rebind_all_menubutton_tooltips = [this] { rebind_all_menubutton_tooltips(); };
    auto* chooser = new bank::LoadTextOrQuestionPopup(std::move(args));
    bank_chooser = chooser;
    // show() returns at once, so this method ends while the chooser is still open; raise and
    // activateWindow then bring it to the front.
    chooser->show();
    chooser->raise();
    chooser->activateWindow();
    return true;
}

// ---- the root window's text windows ----

// The root window's last server notice again, without the box for not showing it again.
void MainFrame::open_notice_window() {
    if (controller) controller->notice_window(controller->notice_message, false);
}

void MainFrame::open_usage_guide() {
    if (controller) controller->manual_window(controller->안내메시지);
}

void MainFrame::help_menu_window() {
    if (controller) controller->help_menu_window();
}

// ---- folders and files ----

void MainFrame::open_folder(const std::optional<QString>& excel_file) {
    const std::optional<QString> folder = app::folder_to_open(excel_file);
    // No folder to open is not treated as an error: nothing is launched and nothing is logged.
    if (!folder) return;
    launch_file_manager(*folder);
}

void MainFrame::launch_file_manager(const QString& folder) {
    const auto [program, arguments] = app::file_manager_command(folder);
    // When launch_detached is set, it replaces the real process start and gets the same program
    // and arguments. True says only that the process started, not that a folder window appeared; a
    // failure goes to the log without a dialog.
    const bool started = launch_detached ? launch_detached(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started)
        app_logger().error(QStringLiteral("파일 탐색기를 열 수 없습니다: %1").arg(QDir::toNativeSeparators(folder)));
}

std::pair<QString, QString> MainFrame::get_most_recent_folder_and_file() { return app::get_most_recent_folder_and_file(); }

void MainFrame::set_most_recent_folder_and_file(const QString& folder_path, const QString& file_name) {
    app::set_most_recent_folder_and_file(folder_path, file_name);
}

// ---- tooltips ----

void MainFrame::hide_all_menubutton_tooltips() {
    // Hiding removes a tip that is showing now, and unbinding keeps new ones from appearing until
    // rebind_all_menubutton_tooltips runs.
    for (auto& t : menubutton_tooltips) {
        t->hide_tip();
        t->unbind();
    }
}

void MainFrame::rebind_all_menubutton_tooltips() {
    for (auto& t : menubutton_tooltips) t->bind();
}

void MainFrame::attach_tooltip(QWidget* widget, const QString& text) {
    // The frame owns the tooltip through this list. It is separate from menubutton_tooltips, so
    // hiding and rebinding the button tips does not go through it.
    tooltips.push_back(std::make_unique<ToolTip유형설명>(widget, text, default_font));
}

// Despite the general name, only the tooltip setting is loaded here; save_settings is its
// counterpart and writes only tooltip_enabled_var.
bool MainFrame::load_settings() { return load_tooltip_setting(); }
void MainFrame::save_settings() { save_tooltip_setting(tooltip_enabled_var); }

// ---- circled numerals ----

int MainFrame::get_char_index(const QTextEdit* text_widget, const QString& index) const {
    // A null widget is searched as empty text. Positions refer to the plain text, so formatting in
    // the widget does not shift them.
    return app::get_char_index(text_widget ? text_widget->toPlainText() : QString(), index);
}

QStringList MainFrame::fetch_circled_numbers(const QString& text) const { return app::fetch_circled_numbers(text); }

std::optional<QString> MainFrame::find_smallest_unused_number(const QStringList& existing_numbers) {
    auto n = app::find_smallest_unused_number(existing_numbers);
    // The user has already been told when the result is empty, so a caller must check for a value
    // but need not show a message of its own.
    if (!n) show_error(QStringLiteral("Error"), app::ALL_CIRCLED_NUMBERS_USED);
    return n;
}

// ---- start values ----

nlohmann::ordered_json MainFrame::MAKE_QUESTIONS_load_presets_from_file() {
    // The file is read on each call, with no copy kept here, and ordered_json preserves the order
    // of the keys as they stand in the file.
    return app::read_json_object_file(MAKE_QUESTIONS_PRESETS_FILE);
}

nlohmann::ordered_json MainFrame::load_실모presets_from_file() {
    return app::read_json_object_file(app_data_file(QStringLiteral("MOCKTEST_preset.json")));
}

nlohmann::ordered_json MainFrame::EXPORT_QUESTIONS_load_presets_from_file() {
    return app::read_json_object_file(app_data_file(QStringLiteral("checkbox_presets_export_questions.json")));
}

QString MainFrame::load_last_option(const QString& option_key, const QString& default_value) {
    return app::load_last_option(OPTIONS_FILE(), option_key, default_value);
}

// ---- the workbook ----

bool MainFrame::load_file(const std::optional<QString>& file_path) { return grid_->load_file(file_path); }

void MainFrame::on_sheet_select(const QString& selected_value) {
    // The selector's value names the sheet that every save writes into.
    grid_->sheet_selector().set_current(selected_value);
    // Runs second, so the grid code already finds the new name in the selector.
    grid_->on_sheet_select(selected_value);
}

void MainFrame::load_excel_into_treeview(const QString& excel_file, const QString& sheet_name) {
    grid_->load_excel_into_treeview(excel_file, sheet_name);
}
// Unlike load_excel_into_treeview, this works with the caller's reader and returns a status, so
// use it where the outcome of the load matters.
workbook::xlsx::Status MainFrame::load_excel_into_treeview_with_wb(const QString& excel_file, const QString& sheet_name,
                                                        workbook::WorkbookReader& wb) {
    return grid_->load_excel_into_treeview_with_wb(excel_file, sheet_name, wb);
}
bool MainFrame::save_treeview_to_excel(const QString& excel_file, const QString& sheet_name) {
    return grid_->save_treeview_to_excel(excel_file, sheet_name);
}
// The result may be empty, while put_back_row_places takes a plain value, so check it before
// handing it back.
std::optional<workbook::RowPlaces> MainFrame::row_places() const { return grid_->row_places(); }
void MainFrame::put_back_row_places(const workbook::RowPlaces& places) { grid_->put_back_row_places(places); }
QString MainFrame::row_operation_refusal() const { return grid_->row_operation_refusal(); }
void MainFrame::update_sheet_selector(const QString& excel_file, std::function<void()> callback) {
    // The callback is only passed on; nothing in this method runs it.
    grid_->update_sheet_selector(excel_file, std::move(callback));
}
void MainFrame::update_sheet_selector_realtime(const QString& excel_file, const QString& sheet_name) {
    grid_->update_sheet_selector_realtime(excel_file, sheet_name);
}
void MainFrame::add_to_recent_files(const QString& file_path) { grid_->add_to_recent_files(file_path); }
void MainFrame::new_새파일저장묻기() { grid_->new_새파일저장묻기(); }
bool MainFrame::load_file_from_server(const QString& file_path) { return grid_->load_file_from_server(file_path); }
void MainFrame::update_run_button_state() { grid_->update_run_button_state(); }
void MainFrame::on_treeview_change() { grid_->on_treeview_change(); }
QString MainFrame::get_sheetname() const { return grid_->get_sheetname(); }
QString MainFrame::previous_sheet_selection() const { return grid_->previous_sheet_selection(); }
void MainFrame::create_backup(const QString& excel_file) { grid_->create_backup(excel_file); }
QString MainFrame::filepath_label() const { return grid_->filepath_label(); }
void MainFrame::set_filepath_label(const QString& text) { grid_->set_filepath_label(text); }
// Hands out a reference, so a caller's edits land in the live model and not in a copy.
workbook::GridModel& MainFrame::treeview() { return grid_->treeview(); }
workbook::SheetSelectorModel& MainFrame::sheet_selector() { return grid_->sheet_selector(); }
workbook::WorkbookStore& MainFrame::store() { return grid_->store(); }
Logger& MainFrame::log() { return app_logger(); }
RuntimeState& MainFrame::values() { return grid_->values(); }

// ---- GridHost ----

void MainFrame::show_error(const QString& title, const QString& text) { ui::show_error(this, title, text); }
void MainFrame::show_info(const QString& title, const QString& text) { ui::show_info(this, title, text); }
QString MainFrame::ask_open_file_name(const QString& filter) { return ui::get_open_file_name(this, QString(), QString(), filter); }
QString MainFrame::ask_save_file_name(const QString& filter) { return ui::get_save_file_name(this, QString(), QString(), filter); }

void MainFrame::run_buttons_changed() {
    // The state is fetched from the grid, not passed in. Each button is checked for null, so one
    // that does not exist does not keep the others from being updated.
    const workbook::RunButtonState& s = grid_->run_buttons();
    if (출제유형_button) 출제유형_button->setEnabled(s.make_questions);
    if (추출유형_button) 추출유형_button->setEnabled(s.export_questions);
    if (abort_button) abort_button->setEnabled(s.abort);
}

void MainFrame::filepath_label_changed() {
    // The grid holds the text and the widget only mirrors it: set_filepath_label writes to the
    // grid, and this copies the result to the screen.
    if (filepath_label_widget) filepath_label_widget->set_full_text(grid_->filepath_label());
}

// ---- methods that arrive with their own subsystems ----

void MainFrame::not_built(const QString& action, bool once) {
    // With once set, the first call for an action marks it and logs, and a second call with the
    // same text returns early. Calls without once log each time and leave no mark.
    if (once) {
        if (reported_once_[action]) return;
        reported_once_[action] = true;
    }
    log_not_built(action);
}


// The grid's key handlers: each runs its namesake; the grid binding consumes the key, so the
// root window's binding of the same key does not run as well.
void MainFrame::handle_select_previous_item_in_sheet_selector() { select_previous_item_in_sheet_selector(); }
void MainFrame::handle_select_next_item_in_sheet_selector() { select_next_item_in_sheet_selector(); }
void MainFrame::handle_select_first_item_in_sheet_selector() { select_first_item_in_sheet_selector(); }
void MainFrame::handle_select_last_item_in_sheet_selector() { select_last_item_in_sheet_selector(); }

}  // namespace sorvik

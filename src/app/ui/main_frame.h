// The main window's content: the left column (logo, the six buttons, sheet selector, log box,
// progress bar, STOP, the "ID:" line), the grid with the path label under it, the menu bar
// attached to the root window, the key and mouse bindings, and the attributes that the other
// windows share. MainFrame implements the grid services that every window receives; the
// workbook logic itself lives in WorkbookGrid.
//
// MainFrame has Korean-named members, which moc cannot read: it has no Q_OBJECT and connects
// through lambdas.
#pragma once

#include "app/main_frame_logic.h"
#include "export/export_settings.h"
#include "generation/http_session.h"
#include "generation/make_questions_state.h"
#include "options/manual_mocktest.h"
#include "options/ui/question_options_dialog.h"
#include "platform/keep_awake.h"
#include "shared/ui/label_fit.h"
#include "shared/ui/text_handler.h"
#include "shared/ui/tooltips.h"
#include "workbook/grid_services.h"
#include "workbook/workbook_grid.h"

#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace sorvik {

class MainApp;
namespace workbook {
class BackupMailer;  // the workbook mailer, prepared at login
class UndoManager;  // the grid's undo history
class CopyManager;  // the grid clipboard
}  // namespace workbook
namespace generation {
class MakeQuestionsDialog;
class QuestionCountPopup;
class OptionRecord;
class MemoryGuard;
class RunEngine;
}

namespace options {
class ManualMocktestPopup;
}
namespace booklet {
struct ExportChoice;  // the boxes and rows the export window hands over
}
namespace generation {
class EditorActions;
}
namespace editor {
class QuestionEditorWindow;
}

namespace platform {
class SpeechClient;
}

namespace app {
class MainFrameRunHost;
}
namespace workbook::ui {
class WorkbookGridView;
}

// The booklet's layout between exports (fonts, sizes, colours, spacings, the tag switch, the cover
// and its texts, the two-column choice) is the frame's one ExportLayout: its fields are read and
// written by name, and the record, the last state and the cover window's submit take it whole
// through export_layout().
class MainFrame : public QWidget,
                  public workbook::GridServices,
                  public workbook::GridHost,
                  public options::OptionsMainFrame,
                  public booklet::ExportLayout {
public:
    // When the frame is built: all of it at once, or (Later) first only what the root window
    // shows of it while the login frame is raised - the menu bar, with the attributes and files
    // it needs - and the rest by complete().
    enum class Completion { AtOnce, Later };
    // Builds the frame inside the root window `controller` (menu bar and key bindings go on it).
    MainFrame(MainApp* controller, QWidget* parent, Completion completion = Completion::AtOnce);
    // The same with the root window given directly; `controller` may be null (tests).
    MainFrame(QMainWindow* root_window, MainApp* controller, QWidget* parent,
              Completion completion = Completion::AtOnce);
    ~MainFrame() override;
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    // Builds the rest of a frame made with Later: the widgets (which reopen the last workbook),
    // the key bindings, the cell tooltip, the backups cleanup and the run engine. Once only; any
    // action of the frame (trigger) completes it first.
    void complete();
    bool completed() const { return completed_; }

    MainApp* controller = nullptr;
    QMainWindow* root = nullptr;

    // ---- attributes ----
    QString modifier, second_modifier;
    QString os_name;
    QString default_font;
    int default_font_size = 15;
    std::optional<QString> username;
    std::shared_ptr<workbook::BackupMailer> mailer;
    QStringList circled_numbers;
    QStringList 재해설keywords;
    QStringList 추가선지keywords;
    std::map<QString, QString> manual_edited_texts;
    nlohmann::ordered_json collected_data = nlohmann::ordered_json::object();
    nlohmann::ordered_json make_questions_options = nlohmann::ordered_json::array();
    QString selected_voice, selected_ai;
    nlohmann::ordered_json MAKE_QUESTIONS_presets = nlohmann::ordered_json::object();
    nlohmann::ordered_json 실모presets = nlohmann::ordered_json::object();
    nlohmann::ordered_json EXPORT_QUESTIONS_presets = nlohmann::ordered_json::object();
    QString MAKE_QUESTIONS_PRESETS_FILE, MAKE_QUESTIONS_LAST_CHECKBOX_STATE_FILE, 출제창지문번호기억_file,
        make_questions_options_file_path, 저장된동형문제샘플;
    bool 출제창_문제출제지문번호기억_var = false;
    bool 출제창_자료제작지문번호기억_var = false;
    bool 출제창_실모지문번호기억_var = false;
    std::optional<bool> 실모유형변경flag;
    QString 유형_part;
    double last_click_time = 0;
    QString clipboard_A, clipboard_B;
    bool macro = false;
    bool 어휘2단계동의어변경flag = false;
    int completion_count = 0;
    platform::SleepHandle caffeinate_process;
    // The speech-service client, made at its first use; worker threads reach it through run_host
    // under its lock. Dropped at logout, so each login fetches its own key.
    std::shared_ptr<platform::SpeechClient> openai_client;
    std::shared_ptr<workbook::UndoManager> undo_manager;
    std::shared_ptr<workbook::CopyManager> copy_manager;
    std::unique_ptr<generation::HttpSession> session;
    std::unique_ptr<ToolTip> tooltip;                          // the grid's cell tooltip
    std::vector<std::unique_ptr<ToolTip유형설명>> tooltips;     // attach_tooltip's
    bool tooltip_enabled_var = true;
    QString base_path;

    // Export-format attributes besides the layout (read by the Word booklet export).
    QString applyoption_var;
    QString book_cover_path_default;
    QString extract_window_remember_file;
    bool extract_window_remember_var = false;
    QString EXPORT_QUESTIONS_PRESETS_FILE, EXPORT_QUESTONS_LAST_CHECKBOX_STATE, row_order_presets_file,
        편집옵션_last_state_file;

    // ---- widgets (the grid, selector and path label carry "_widget": their plain names are
    // the grid services' accessors of the model behind them) ----
    workbook::ui::WorkbookGridView* treeview_widget = nullptr;
    QComboBox* sheet_selector_widget = nullptr;
    WrappingLabel* filepath_label_widget = nullptr;
    QWidget* filepath_strip = nullptr;
    QTextEdit* monitoring_window = nullptr;
    QProgressBar* progressbar = nullptr;
    QPushButton* abort_button = nullptr;
    QPushButton* 출제유형_button = nullptr;
    QPushButton* 추출유형_button = nullptr;
    QPushButton* newfile_button = nullptr;
    QPushButton* openfile_button = nullptr;
    QPushButton* loadfrom_button = nullptr;
    QPushButton* editor_button = nullptr;
    QPushButton* logout_button = nullptr;
    QLabel* logo_label = nullptr;
    QFrame* left_frame = nullptr;
    QMenu* context_menu = nullptr;
    QMenu* empty_area_menu = nullptr;
    QLabel* username_label = nullptr;
    QPointer<QMenuBar> menubar;  // owned by the root window
    QMenu* recent_files_menu = nullptr;
    // The six menu-button tooltips, then the selector's and STOP's.
    std::vector<std::unique_ptr<ToolTip유형설명>> menubutton_tooltips;
    std::unique_ptr<ToolTip유형설명> sheet_selector_tooltip, abort_button_tooltip;
    std::vector<QPointer<QShortcut>> root_shortcuts;  // owned by the root window

    // Every button, menu entry, row-menu entry and key binding reaches its method through
    // trigger(name); a test may watch the names.
    std::function<void(const QString& action)> action_trace;
    void trigger(const QString& action);
    bool has_action(const QString& action) const { return actions_.count(action) != 0; }
    // Starts the file manager; tests replace it.
    std::function<bool(const QString& program, const QStringList& arguments)> launch_detached;

    // ---- this window's own operations ----
    void newfile_clicked();
    void button_1_clicked();
    void load_questions();
    void open_notice_window();
    void open_folder(const std::optional<QString>& excel_file);
    // Opens a folder in the platform's file manager; its exit status is not looked at.
    void launch_file_manager(const QString& folder);
    void hide_all_menubutton_tooltips();
    void rebind_all_menubutton_tooltips();
    void attach_tooltip(QWidget* widget, const QString& text);
    std::pair<QString, QString> get_most_recent_folder_and_file();
    void set_most_recent_folder_and_file(const QString& folder_path, const QString& file_name);
    int get_char_index(const QTextEdit* text_widget, const QString& index) const;
    QStringList fetch_circled_numbers(const QString& text) const;
    std::optional<QString> find_smallest_unused_number(const QStringList& existing_numbers);

    // The usage guide and the web manual of the root window.
    void open_usage_guide();
    void help_menu_window();

    // The tooltip setting ("settings.enc").
    bool load_settings();
    void save_settings();

    // Start values read from files.
    nlohmann::ordered_json MAKE_QUESTIONS_load_presets_from_file();
    nlohmann::ordered_json load_실모presets_from_file();
    nlohmann::ordered_json EXPORT_QUESTIONS_load_presets_from_file();
    QString load_last_option(const QString& option_key, const QString& default_value);

    // Defined with the login frame: the user line and the mailer, and the way back to login.
    void set_username(const QString& name);
    void perform_logout();

    // ---- the workbook (held by WorkbookGrid, reached through this window) ----
    bool load_file(const std::optional<QString>& file_path = std::nullopt);
    void on_sheet_select(const QString& selected_value);
    workbook::WorkbookGrid& grid() { return *grid_; }

    // ---- methods whose windows and logic come with their own subsystems ----
    void open_extract_checkbox();
    void pre_open_question_checkbox();
    void abort_processing();
    void open_excel_merger();
    void undo();
    void redo();
    void open_find_replace_window();
    void open_number_edit_window();
    void open_excel_sheet_delete_app();
    void open_excel_sheet_create_app();
    void open_excel_sheet_rename_app();
    void open_excel_deleteapp_current();
    void open_combined_sorting_app();
    void open_excel_sheet_sorting_app();
    void default_options();
    void open_custom_options_from_menu();
    void open_backupfile_folder();
    void on_send_excelfile_email();
    void select_previous_item_in_sheet_selector();
    void select_next_item_in_sheet_selector();
    void select_first_item_in_sheet_selector();
    void select_last_item_in_sheet_selector();
    void handle_select_previous_item_in_sheet_selector();
    void handle_select_next_item_in_sheet_selector();
    void handle_select_first_item_in_sheet_selector();
    void handle_select_last_item_in_sheet_selector();
    // The grid's rows.
    void on_backspace_key();
    void shift_select_up();
    void shift_select_down();
    void edit_cell_main(QMouseEvent* event);
    void on_right_click(QMouseEvent* event);
    void on_treeview_motion(QMouseEvent* event);
    void on_header_click(const QString& heading);
    // True when the press was a clipboard key: the grid consumes it.
    bool handle_keypress(QKeyEvent* event);
    void move_row_up();
    void move_row_down();
    void insert_row_above();
    void insert_row_below();
    void delete_row();
    void copy_row();
    void cut_row();
    void paste_row();
    void sort_ascend();
    void sort_descend();
    void add_new_row();
    // Sorting the shown sheet by passage number (also the menu's two sorts).
    void sort_data(bool ascending);
    // The heading clicked last; Delete with no selected row offers to clear its column.
    std::optional<QString> last_clicked_header;
    // Before rows of "대기열" are deleted: true for the OK button, false for "취소", nothing when
    // the window was closed. Tests replace it.
    std::function<std::optional<bool>(const QString& notice_message, const QString& ok_button_name,
                                      bool show_checkbox)>
        warning_window;
    // The neighbouring windows that the buttons open. False: no window opened.
    bool NewWindowApp();
    bool LoadTextOrQuestionPopup();
    // The question-bank chooser last opened (gone once it closed or opened an importer).
    QPointer<QWidget> bank_chooser;

    // ---- Make Questions: the dialog, the launch and the run (main_frame_generation.cpp) ----
    // The dialog's values: they outlive the dialog, the run copies them when it starts.
    generation::MakeQuestionsState make_questions_state;
    QPointer<generation::MakeQuestionsDialog> popup;
    std::optional<QString> tts_file_path;
    void open_question_checkbox();
    bool check_treeview_for_empty_cells();
    void submit_selections();
    void cancel_select();
    void set_custom_checkbox_state(bool state);
    void set_tts_checkbox_state(bool state);
    void open_custom_options();
    void open_voice_options();
    // The main window's prompt editor: reloads existing_prompt, opens and returns at once.
    void update_prompt();
    // The windows while they are open (tests find them here).
    QPointer<QDialog> prompt_window;
    QPointer<QDialog> custom_option_window;
    QPointer<QDialog> voice_window;
    // The dialog's option buttons and "수동출제" by launcher name; a row of the manual mock-test
    // composer adds its mock-test arguments.
    void call_launcher(const QString& launcher, bool 자동실모flag,
                       const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    // ---- the per-type options: launchers, reset and hand-marked passages (main_frame_options.cpp) ----
    // Each launcher opens the dialog of its type over the root window, modal, without a blocking
    // loop. With `mock_test` a composer row calls it (its 실모flag, passage, row, level, composer).
    void 어휘3단계_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 내용일치_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 내용일치한_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 함축의미_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 빈칸추론_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 추론_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 추론불가_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 순서_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 삽입_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 요지_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 요약_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 영작1_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 영작2_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 동형문제_option(bool 자동실모flag = false, const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    void 빈칸추론_option_from검토창(bool 자동실모flag = false,
                                  const std::optional<options::MockTestArgs>& mock_test = std::nullopt);
    // The option dialog that a launcher opened last, while it is open.
    QPointer<options::QuestionOptionsDialog> options_popup;
    // The windows of manual placement and the same-form sample editor, opened by the dialogs
    // and by 동형문제_option, each modal over every window without a blocking loop.
    std::function<void(const options::ManualSelectionArgs&)> ManualQuestionPopup문제선택;
    std::function<void(const options::ManualPlacementArgs&)> ManualPlacementPopup;
    std::function<void(const options::CopyQuestionArgs&)> CopyQuestionPopup;
    // The window that each of them opened last, while it is open.
    QPointer<QDialog> manual_selection_popup, manual_placement_popup, copy_question_popup;
    // OptionsMainFrame: what the dialogs hand back.
    std::map<QString, QString>& edited_texts() override { return manual_edited_texts; }
    void save_manual_placement_text일반(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                      const QString& 난이도, const QString& edited_text) override;
    void save_manual_placement_text실모(int row_idx, const QString& 수동출제할지문번호, const QString& 유형,
                                      const QString& 난이도, const QString& edited_text) override;
    void open_manual_question_selection(const options::ManualSelectionArgs& args) override;
    void open_manual_placement(const options::ManualPlacementArgs& args) override;

    // ---- the manual mock test: count window and composer (main_frame_mocktest.cpp) ----
    QPointer<generation::QuestionCountPopup> 수동실모popup;
    QPointer<QLineEdit> question_count_entry;
    long long question_count = 0;
    QPointer<options::ManualMocktestPopup> manual_mocktest_popup;
    // "수동출제": the workbook checks, then the dialog closes (nothing written) and the count
    // window opens.
    void open_question_count_popup();
    void on_confirm_question_count(const QString& count_str);
    void on_popup_close();
    // The composer's start: its rows into collected_data, then a manual mock-test run.
    void process_excel_실모_wrapper(const QStringList& selected_waiting, const QStringList& selected_types,
                                    const std::map<int, QString>& copy_question_contents);
    // The custom prompt of the run, read again from its file before every use.
    QString existing_prompt;
    // The run: the engine works on a worker thread and reaches this window through run_host.
    // Made in the constructor; the engine is shut down first when the window goes.
    std::unique_ptr<generation::OptionRecord> option_record;
    std::unique_ptr<generation::MemoryGuard> memory_guard;
    std::unique_ptr<app::MainFrameRunHost> run_host;
    std::unique_ptr<generation::RunEngine> engine;

    // ---- the question editor (main_frame_editor.cpp) ----
    QPointer<editor::QuestionEditorWindow> editor_window;
    std::unique_ptr<generation::EditorActions> editor_actions;
    // The editor's re-issue and the Make Questions button ask for a file name the same way when
    // the grid is in no workbook yet; true when a workbook was saved.
    bool save_new_workbook_first(const QString& info_text);
    void 검토창help();
    void 검토창option_popup();

    // ---- Export: the handover and the layout fields (main_frame_export_handover.cpp) ----
    // The handover of "편집본 추출": `choice` is what the export window shows.
    void save_document_as(QWidget* parent, const booklet::ExportChoice& choice);
    // Writes the export settings record; one that could not be written (logged) is kept, and
    // the next read below takes it instead of the file's older record.
    void save_추출옵션_for_save_document_as(const nlohmann::ordered_json& record);
    void load_편집옵션_for_save_document_as();
    std::optional<nlohmann::ordered_json> unwritten_export_record;
    void set_default_values_for_save_document_as();
    // The export settings record built from the layout, keys in the file's order.
    nlohmann::ordered_json export_settings_record() const;
    // The layout as one value (the cover window's submit is booklet::apply_submitted_settings on it).
    booklet::ExportLayout& export_layout() { return *this; }
    const booklet::ExportLayout& export_layout() const { return *this; }

    // ---- Export: the selection window "추출 유형 선택" (main_frame_export.cpp) ----
    QPointer<QWidget> extract_popup;
    // The window's passage-number box, read by the converter while it runs.
    std::function<QString()> global_text_input_to_extract;
    // The remember box "추출할 지문번호 기억(추출용)" and its file (extract_window_remember_file).
    void save_extract_window_remember_state();
    void load_extract_window_remember_state();
    // "편집 옵션": the cover and layout options window, and what its "선택" hands back.
    void create_edit_popup();
    // Opens the cover window over `master`; false when none opened.
    bool ThumbnailPopupWindow(QWidget* master, const QString& applyoption, const QString& covers_dir,
                              std::function<void(const nlohmann::ordered_json&)> on_submit);
    void on_popup_submit(const nlohmann::ordered_json& submitted);
    // Alive while this window's members are: the export window may be destroyed after them,
    // as a child, when this window goes.
    std::shared_ptr<int> extract_members_alive = std::make_shared<int>(0);

    // ---- GridServices ----
    void load_excel_into_treeview(const QString& excel_file, const QString& sheet_name) override;
    workbook::xlsx::Status load_excel_into_treeview_with_wb(const QString& excel_file, const QString& sheet_name,
                                                            workbook::WorkbookReader& wb) override;
    bool save_treeview_to_excel(const QString& excel_file, const QString& sheet_name) override;
    std::optional<workbook::RowPlaces> row_places() const override;
    void put_back_row_places(const workbook::RowPlaces& places) override;
    QString row_operation_refusal() const override;
    void update_sheet_selector(const QString& excel_file, std::function<void()> callback = {}) override;
    void update_sheet_selector_realtime(const QString& excel_file, const QString& sheet_name) override;
    void add_to_recent_files(const QString& file_path) override;
    void new_새파일저장묻기() override;
    bool load_file_from_server(const QString& file_path) override;
    void update_run_button_state() override;
    void on_treeview_change() override;
    QString get_sheetname() const override;
    QString previous_sheet_selection() const override;
    void create_backup(const QString& excel_file) override;
    QString filepath_label() const override;
    void set_filepath_label(const QString& text) override;
    workbook::GridModel& treeview() override;
    workbook::SheetSelectorModel& sheet_selector() override;
    workbook::WorkbookStore& store() override;
    Logger& log() override;
    RuntimeState& values() override;

    // ---- GridHost ----
    void show_error(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    QString ask_open_file_name(const QString& filter) override;
    QString ask_save_file_name(const QString& filter) override;
    void run_buttons_changed() override;
    void filepath_label_changed() override;
    void recent_files_menu_changed() override;

private:
    void set_attributes();
    void build_widgets();
    void build_left_column(QWidget* inner);
    void add_menu_buttons(QVBoxLayout* col);
    void add_sheet_selector(QVBoxLayout* col);
    void add_log_box(QVBoxLayout* col);
    void init_tooltip_setting();
    void add_run_controls(QVBoxLayout* col);
    void attach_left_column_tips_and_commands();
    void build_right_area(QWidget* inner);
    void build_menu_bar();
    void build_row_menus();
    void bind_grid_keys();
    // The root window's keys: undo and redo, or all the others.
    void bind_root_keys(bool undo_and_redo);
    void register_actions();
    void not_built(const QString& action, bool once = false);
    void refresh_sheet_selector_widget();
    void run_custom_option_window(std::function<void(bool)> set_checkbox_func);
    bool on_grid_key(QKeyEvent* e);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The undo history and the clipboard, made at their first use.
    void ensure_row_tools();
    // True (with a log line) while a run writes the workbook: grid changes wait until it ends.
    bool refuse_while_processing();
    // True, after the box that says why, when the shown sheet's rows may not be moved, put in or
    // taken out (a table on it).
    bool refuse_row_operation();
    void write_shown_grid(const QString& sheet);
    // The store key of the open workbook (empty with none): where the grid's row formats belong.
    QString shown_workbook_key() const;
    // The launchers' common road, and the dialog of one type opened over the root window.
    void open_options_launcher(const QString& launcher, bool 자동실모flag,
                               const std::optional<options::MockTestArgs>& mock_test);
    void open_option_dialog(const QString& 유형, const options::ManualPlacementContext& manual);
    void set_option_windows();

    std::unique_ptr<workbook::WorkbookGrid> grid_;
    std::shared_ptr<TextHandler> text_handler_;
    std::map<QString, std::function<void()>> actions_;
    std::vector<app::KeyBinding> grid_bindings_;
    std::map<QString, bool> reported_once_;
    bool completed_ = false;
};

}  // namespace sorvik

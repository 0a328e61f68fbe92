// MainFrame: the main window's side of a generation run. "Make Questions" checks the workbook,
// the run state and "대기열" before the dialog opens; "출제 시작" runs the launch checks, records
// the selections and hands the run to the engine; STOP goes to the engine. The checks themselves
// are plain functions of generation/; this file asks the user through the dialog seam.
#include "app/ui/main_frame.h"
#include "app/ui/main_frame_run_host.h"
#include "generation/launch_checks.h"
#include "generation/make_questions_opening.h"
#include "generation/run_copy_sample.h"
#include "generation/run_engine.h"
#include "generation/ui/make_questions_dialog.h"
#include "generation/ui/prompt_windows.h"
#include "generation/ui/voice_window.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "shared/ui/modal_dialog.h"
#include "workbook/file_util.h"
#include "workbook/workbook_grid.h"


#include <exception>

namespace sorvik {

namespace {

// The launch checks' boxes stand over the dialog while it is open, else over the main window.
QWidget* box_parent(MainFrame& frame) {
    return frame.popup ? static_cast<QWidget*>(frame.popup.data()) : static_cast<QWidget*>(&frame);
}

// The launch checks' questions, asked over the dialog while it is open.
class DialogLaunchUi : public generation::LaunchUi {
public:
    explicit DialogLaunchUi(MainFrame& frame) : frame_(frame) {}

    void show_info(const QString& title, const QString& text) override { ui::show_info(parent(), title, text); }
    void show_warning(const QString& title, const QString& text) override { ui::show_warning(parent(), title, text); }
    void show_error(const QString& title, const QString& text) override { ui::show_error(parent(), title, text); }
    generation::Answer ask_yes_no_cancel(const QString& title, const QString& text) override {
        const std::optional<bool> a = ui::ask_yes_no_cancel(parent(), title, text);
        if (!a) return generation::Answer::Cancel;
        return *a ? generation::Answer::Yes : generation::Answer::No;
    }
    std::optional<QString> select_directory(const std::optional<QString>& start) override {
        const QString folder = ui::get_existing_directory(parent(), QString(), start.value_or(QString()));
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    }
    // The saved sample, kept by the engine as the one in use when the run cannot reload it.
    std::optional<QString> load_last_copy_question() override {
        generation::CopySampleUi box;
        box.show_info = [this](const QString& t, const QString& x) { ui::show_info(parent(), t, x); };
        box.show_error = [this](const QString& t, const QString& x) { ui::show_error(parent(), t, x); };
        box.post_to_ui = [this](std::function<void()> fn) { frame_.run_host->post_to_ui(std::move(fn)); };
        QString text = frame_.engine->로딩된동형문제샘플();
        if (!generation::load_last_copy_question(frame_.저장된동형문제샘플, text, box)) return std::nullopt;
        frame_.engine->set_로딩된동형문제샘플(text);
        return text;
    }
    void 동형문제_option() override { frame_.call_launcher(QStringLiteral("동형문제_option"), false); }
    void update_prompt() override { frame_.call_launcher(QStringLiteral("update_prompt"), false); }

private:
    QWidget* parent() const { return box_parent(frame_); }
    MainFrame& frame_;
};

}  // namespace

// ---- "Make Questions" ----

bool MainFrame::save_new_workbook_first(const QString& info_text) {
    RuntimeState& rt = runtime();
    show_info(QStringLiteral("Info"), info_text);
    new_새파일저장묻기();
    if (!rt.excel_file || !rt.file_saved) return false;
    rt.excel_file = workbook::nfc(*rt.excel_file);
    const QString path = *rt.excel_file;
    app_logger().info(QStringLiteral("★[알림] 저장 성공\n(파일 경로: %1)\n삭제/덮어쓰기 주의!\n★Make Questions를 클릭하여 "
                                     "출제를 시작하세요.\n")
                          .arg(path));
    set_filepath_label(workbook::open_workbook_label_text(path));
    add_to_recent_files(path);
    return true;
}

void MainFrame::pre_open_question_checkbox() {
    RuntimeState& rt = runtime();
    // A new opening of the dialog: the next run's first pass logs as a first pass.
    completion_count = 0;
    if (engine) engine->completion_count = 0;

    if (!rt.excel_file)
        save_new_workbook_first(QStringLiteral("문제를 출제하기 전에 현재 파일을 먼저 저장해야 합니다. 'OK'를 클릭하면 파일을 "
                                               "저장합니다."));

    if (rt.processing_flag) {
        show_error(QStringLiteral("Error"), QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 "
                                                           "기존 작업을 중단하세요."));
        return;
    }

    // "대기열" on display; without a workbook the load logs its error and the grid stays.
    grid_->sheet_selector().set_current(WAITING_SHEET);
    load_excel_into_treeview(rt.excel_file.value_or(QString()), WAITING_SHEET);

    if (!check_treeview_for_empty_cells()) return;
    if (rt.excel_file) open_question_checkbox();
}

bool MainFrame::check_treeview_for_empty_cells() {
    std::vector<QStringList> rows;
    rows.reserve(treeview().rows().size());
    for (const workbook::GridRow& r : treeview().rows()) rows.push_back(r.values);
    if (const std::optional<QString> message = generation::check_treeview_for_empty_cells(rows)) {
        show_error(QStringLiteral("오류"), *message);
        return false;
    }
    return true;
}

// ---- the dialog ----

void MainFrame::open_question_checkbox() {
    // One dialog at a time: a window left from before goes without writing anything.
    if (popup) {
        generation::MakeQuestionsDialog* old = popup.data();
        popup = nullptr;
        old->close_without_saving();
        delete old;
    }
    generation::reset_make_questions_state(make_questions_state);

    generation::MakeQuestionsDialogContext context;
    context.state = &make_questions_state;
    context.make_questions_presets = &MAKE_QUESTIONS_presets;
    context.mock_presets = &실모presets;
    context.font = default_font;
    context.submit = [this] { submit_selections(); };
    context.launch = [this](const QString& launcher, bool 자동실모flag) { call_launcher(launcher, 자동실모flag); };

    auto* dialog = new generation::MakeQuestionsDialog(std::move(context), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    popup = dialog;
    // Modal over the main window without a blocking loop: the handlers run as the user acts.
    dialog->setModal(true);
    dialog->show();
    dialog->activateWindow();
}

void MainFrame::submit_selections() {
    try {
        DialogLaunchUi launch_ui(*this);
        const generation::LaunchResult r = generation::submit_checks(
            make_questions_state, generation::load_custom_prompt(), launch_ui, generation::last_checkbox_state_file());
        if (!r.ok) return;  // the check said why; the dialog stays open with the selections
        existing_prompt = r.existing_prompt;
        collected_data = r.collected_data;
        tts_file_path = r.tts_file_path;
        generation::save_passage_texts(make_questions_state);
        // Saves the ticks, the mock-test state and the group flags, starts the run and the bar.
        engine->저장후run_processing_thread();
        if (popup) popup->close_without_saving();
    } catch (const std::exception& e) {
        ui::show_error(box_parent(*this), QStringLiteral("Error"), QStringLiteral("An error occurred: %1").arg(QString::fromUtf8(e.what())));
    }
}

void MainFrame::cancel_select() {
    if (popup) popup->cancel_select();
}

void MainFrame::set_custom_checkbox_state(bool state) {
    if (make_questions_state.set_tick(QStringLiteral("커스텀_Normal"), state) && popup) popup->refresh_ticks();
}

void MainFrame::set_tts_checkbox_state(bool state) {
    if (make_questions_state.set_tick(QStringLiteral("음성파일_Normal"), state) && popup) popup->refresh_ticks();
}

// ---- the custom prompt, model and voice windows ----

void MainFrame::update_prompt() {
    existing_prompt = generation::load_custom_prompt();
    auto* window = new generation::PromptEditorWindow(existing_prompt, box_parent(*this));
    window->setAttribute(Qt::WA_DeleteOnClose);
    prompt_window = window;
    // Modal without a blocking loop: the launch that asked for it has already stopped.
    window->setModal(true);
    window->show();
    window->activateWindow();
}

void MainFrame::run_custom_option_window(std::function<void(bool)> set_checkbox_func) {
    // Over the Make Questions dialog, which a run's queued call may close while this waits.
    auto* window = new generation::CustomOptionWindow(box_parent(*this), std::move(set_checkbox_func));
    custom_option_window = window;
    const auto closed = ui::exec_dialog(window);
    if (closed && closed->selected_ai) {
        selected_ai = *closed->selected_ai;
        if (run_host) run_host->sync_values();
    }
}

void MainFrame::open_custom_options() {
    run_custom_option_window([this](bool state) { set_custom_checkbox_state(state); });
}

void MainFrame::open_custom_options_from_menu() { run_custom_option_window({}); }

void MainFrame::open_voice_options() {
    auto* window = new generation::VoiceOptionsWindow(box_parent(*this), [this](bool state) { set_tts_checkbox_state(state); });
    voice_window = window;
    const auto closed = ui::exec_dialog(window);
    if (closed && closed->selected_voice) selected_voice = *closed->selected_voice;
}

// ---- STOP ----

void MainFrame::abort_processing() {
    if (engine) engine->abort_processing();
}

}  // namespace sorvik

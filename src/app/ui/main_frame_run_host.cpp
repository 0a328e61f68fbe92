/*
 * Lets a question run drive the main frame by forwarding its requests to the frame's widgets and
 * fields. The calls that touch widgets, dialog state and selections use the frame directly and
 * belong on its thread. Worker threads instead get copies of the user name and model id, kept
 * under the mutex and refreshed at construction, before a posted call runs and when run_selections
 * is called. detach flips a flag that posting, queued calls and the refresh check before they use
 * the frame.
 */
#include "app/ui/main_frame_run_host.h"

#include "app/ui/main_frame.h"
#include "generation/make_questions_state.h"
#include "generation/ui/file_exists_dialog.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/ui/busy_bar.h"
#include "shared/ui/dialogs.h"

#include <QMetaObject>
#include <QPushButton>

namespace sorvik::app {

MainFrameRunHost::MainFrameRunHost(MainFrame& frame) : frame_(frame) { sync_values(); }

MainFrameRunHost::~MainFrameRunHost() { detach(); }

// Waits for the mutex, so a post_to_ui already past its check finishes queueing before the flag
// falls. The destructor may repeat an earlier detach, which changes nothing.
void MainFrameRunHost::detach() {
    std::lock_guard lock(mutex_);
    *attached_ = false;
}

void MainFrameRunHost::sync_values() {
    std::lock_guard lock(mutex_);
    // After detach the frame's fields are no longer read, and the getters go on returning the last
    // copies.
    if (!*attached_) return;
    username_ = frame_.username.value_or(QString());
    selected_ai_ = frame_.selected_ai;
}

void MainFrameRunHost::post_to_ui(std::function<void()> fn) {
    // Held until the call is queued, so detach cannot come between the check and the use of
    // frame_.
    std::lock_guard lock(mutex_);
    if (!*attached_) return;
    // The flag is read again when the call runs: the frame may have let go in between.
    std::shared_ptr<bool> attached = attached_;
    // Queued even when the caller is already on the UI thread: run directly, sync_values would
    // lock the same non-recursive mutex this method still holds.
    QMetaObject::invokeMethod(
        &frame_,
        [this, attached, fn = std::move(fn)] {
            // Tested before any member is touched, since `this` may be gone by now; the captured
            // pointer keeps the flag itself alive.
            if (!*attached) return;
            sync_values();
            fn();
        },
        Qt::QueuedConnection);
}

workbook::GridServices& MainFrameRunHost::grid() { return frame_; }

QString MainFrameRunHost::username() const {
    std::lock_guard lock(mutex_);
    return username_;
}

QString MainFrameRunHost::selected_ai() const {
    std::lock_guard lock(mutex_);
    return selected_ai_;
}

generation::RunSelections MainFrameRunHost::run_selections() {
    sync_values();
    const generation::MakeQuestionsState& st = frame_.make_questions_state;
    generation::RunSelections s;
    s.문제checkbox_vars = st.문제checkbox_vars;
    s.자료checkbox_vars = st.자료checkbox_vars;
    s.문제checked_var = st.문제checked_var;
    s.자료checked_var = st.자료checked_var;
    s.실모checked_var = st.실모checked_var;
    s.collected_data = frame_.collected_data;
    s.manual_edited_texts = frame_.manual_edited_texts;
    // The custom prompt is read again before every use.
    frame_.existing_prompt = generation::load_custom_prompt();
    s.existing_prompt = frame_.existing_prompt;
    s.저장된동형문제샘플 = frame_.저장된동형문제샘플;
    s.tts_file_path = frame_.tts_file_path;
    s.selected_voice = frame_.selected_voice;
    return s;
}

void MainFrameRunHost::start_progress() {
    if (!frame_.progressbar) return;
    // Indeterminate while the run goes on.
    ui::start_busy(frame_.progressbar);
}

void MainFrameRunHost::stop_progress() {
    if (!frame_.progressbar) return;
    // Still once the run is over, its animation ended too: the idle window sleeps.
    ui::stop_busy(frame_.progressbar, 100);
}

void MainFrameRunHost::set_stop_enabled(bool enabled) {
    if (frame_.abort_button) frame_.abort_button->setEnabled(enabled);
}

QWidget* MainFrameRunHost::box_parent() const {
    if (frame_.popup && frame_.popup->isVisible()) return frame_.popup.data();
    return &frame_;
}

void MainFrameRunHost::show_info(const QString& title, const QString& text) { ui::show_info(box_parent(), title, text); }

void MainFrameRunHost::show_error(const QString& title, const QString& text) { ui::show_error(box_parent(), title, text); }

void MainFrameRunHost::save_dialog_state() { generation::save_ticks_mock_and_flags(frame_.make_questions_state); }

void MainFrameRunHost::close_make_questions_dialog() {
    if (frame_.popup) frame_.popup->close_without_saving();
}

void MainFrameRunHost::clear_manual_edited_texts() { frame_.manual_edited_texts.clear(); }

// The caller shares ownership, so its client stays alive even if set_openai_client replaces the
// frame's pointer meanwhile.
std::shared_ptr<platform::SpeechClient> MainFrameRunHost::openai_client() const {
    std::lock_guard lock(mutex_);
    return frame_.openai_client;
}

void MainFrameRunHost::set_openai_client(std::shared_ptr<platform::SpeechClient> client) {
    std::lock_guard lock(mutex_);
    frame_.openai_client = std::move(client);
}

void MainFrameRunHost::custom_file_exists_dialog(const QString& final_file_name,
                                                 std::function<void(const generation::ExistingFileAnswer&)> answer) {
    // Over the main window, which outlives every run, never over the closing dialog.
    generation::custom_file_exists_dialog(&frame_, final_file_name, std::move(answer));
}

}  // namespace sorvik::app

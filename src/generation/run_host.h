// What the run engine needs from the main window. The engine itself has no widget: the
// window layer implements this interface, and everything a worker thread shows reaches the
// widgets through post_to_ui (a queued call onto the UI thread).
#pragma once

#include "generation/server_client.h"
#include "generation/tts_rules.h"
#include "workbook/grid_services.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvik::platform {
class SpeechClient;
}

namespace sorvik::generation {

// The selections of one run, as the Make Questions dialog and the launch left them in the
// main window's fields. Taken on the UI thread when the run starts.
struct RunSelections {
    // The dialog's check boxes in dialog order: sheet_type → ticked.
    std::vector<std::pair<QString, bool>> 문제checkbox_vars;
    std::vector<std::pair<QString, bool>> 자료checkbox_vars;
    // The group flags under "함께 출제:".
    bool 문제checked_var = false;
    bool 자료checked_var = false;
    bool 실모checked_var = false;
    // "지문번호모음_문제출제" and "지문번호모음_자료제작" (lists of lines) and the mock-test keys.
    nlohmann::ordered_json collected_data = nlohmann::ordered_json::object();
    // Hand-marked passages, "«passage number» // «type name»" → passage.
    std::map<QString, QString> manual_edited_texts;
    QString existing_prompt;        // the custom prompt sent with every request
    QString 저장된동형문제샘플;        // path of the same-form sample file
    std::optional<QString> tts_file_path;
    QString selected_voice;          // the speech voice of the audio files
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // Any thread: runs `fn` later on the UI thread (QMetaObject::invokeMethod(...,
    // Qt::QueuedConnection) in the window layer), after the calls already queued.
    virtual void post_to_ui(std::function<void()> fn) = 0;

    // The main window's grid services (load, save, selector, backups, the store).
    virtual workbook::GridServices& grid() = 0;

    // Any thread: the logged-in user and the model id in force at this moment.
    virtual QString username() const = 0;
    virtual QString selected_ai() const = 0;
    // Any thread, under the host's lock: the speech-service client, none until a key was
    // fetched (and again after logout). A worker keeps its own reference while it uses it.
    virtual std::shared_ptr<platform::SpeechClient> openai_client() const = 0;
    virtual void set_openai_client(std::shared_ptr<platform::SpeechClient> client) = 0;

    // ---- UI thread only ----
    virtual RunSelections run_selections() = 0;
    virtual void start_progress() = 0;
    virtual void stop_progress() = 0;  // stops the progress bar and sets it to 0
    virtual void set_stop_enabled(bool enabled) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // The dialog's memory files (check boxes, mock-test entries, passage-number boxes).
    virtual void save_dialog_state() {}
    // The manual mock-test run closes the Make Questions dialog when it is still open.
    virtual void close_make_questions_dialog() {}
    // The end of a manual mock-test run empties the hand-marked passages.
    virtual void clear_manual_edited_texts() {}
    // The question "파일 이름 중복" for an audio file that exists, shown modally; returns at once
    // and calls `answer` once on the UI thread when the user has answered (or the window went
    // away: a skip). The worker waits for it.
    virtual void custom_file_exists_dialog(const QString& final_file_name,
                                           std::function<void(const ExistingFileAnswer&)> answer) = 0;
};

}  // namespace sorvik::generation

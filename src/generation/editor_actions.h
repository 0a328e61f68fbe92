// The question editor's three one-question server actions: the re-issue ("/process_passage",
// or the word quizzes made here), the re-explanation ("/process_재해설") and the extra answer
// choices ("/process_추가선지"). Each runs on a thread of its own with plain copies of the boxes
// taken at the click; every change of the editor's boxes, the log box, the progress bar and
// STOP goes to the UI thread through RunHost::post_to_ui. Nothing here touches the workbook.
#pragma once

#include "generation/result_parsers.h"
#include "generation/run_host.h"
#include "generation/server_client.h"

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace sorvik::generation {

// What an action changes in the editor window. UI thread only; after the window is gone every
// call does nothing and window_open() is false.
class EditorBoxes {
public:
    virtual ~EditorBoxes() = default;
    virtual bool window_open() const = 0;
    virtual void set_box_text(int box, const QString& text) = 0;
    // All six boxes disabled, gray text on grey.
    virtual void set_busy_look() = 0;
    // All six boxes enabled: black on white (`themed` false) or the normal colours of the mode.
    virtual void set_restored_look(bool themed) = 0;
    // The row-load rule: box states and buttons for the sheet shown.
    virtual void apply_row_load_rule() = 0;
    virtual void set_explanation_red(bool red) = 0;
    virtual void focus_question_box() = 0;
    virtual void clear_type_change_flag() = 0;
    // A message box over the editor window, which takes the focus back afterwards.
    virtual void show_error(const QString& title, const QString& text) = 0;
};

struct EditorActionRequest {
    QString sheet_type;     // as sent (mock-test rows: the menus' "type_level")
    QString type_display;   // the editor's type display
    QString passage_id;     // box 0 as typed
    std::array<QString, 6> boxes;  // all six at the click
    QString passage, question, answer, explanation;  // boxes 1 to 4, trimmed
};

// Boxes 2, 3, 4 as an action writes them (a box without a value is not written).
struct BoxWrites {
    std::optional<QString> question, answer, explanation;
    bool any() const { return question || answer || explanation; }
};

// The re-issue's table: the boxes an answer gives, by the first rule that holds; nothing for a
// type that no rule names. A text its parser cannot cut gives a CannotCut result.
std::optional<ParsedCells> reissue_cells(const QString& answer, const QString& sheet_type, bool premade,
                                         bool mock_sheet, const QString& passage_sent, const QString& passage_id,
                                         std::mt19937& rng, Logger& log);

// The re-explanation's table: the answer text prepared and written by the first rule that holds;
// nothing written for the other types.
struct ReexplainWrites {
    BoxWrites boxes;
    bool red = false;  // the answer flags a wrong answer key ("★정답오류★")
};
ReexplainWrites reexplain_writes(const QString& answer, const QString& sheet_type, const QString& passage);

// The "Error" box of a re-issue, a re-explanation or an extra-choices request that brought
// nothing back; after a blank line follow how many requests were sent and why the last one
// failed (what happened and what to do, the system's text in brackets).
inline const QString REEXPLAIN_FAILED =
    QStringLiteral("해설 재시도에 실패했습니다. '문제 재출제'를 시도해보세요.");
inline const QString REISSUE_FAILED = QStringLiteral("문제 재출제에 실패했습니다.");
inline const QString EXTRA_CHOICES_FAILED = QStringLiteral("추가선지 제작에 실패했습니다.");

class EditorActions {
public:
    EditorActions(RunHost& host, HttpSession& session, OptionRecord& options);
    ~EditorActions();
    EditorActions(const EditorActions&) = delete;
    EditorActions& operator=(const EditorActions&) = delete;

    // UI thread, processing_flag already set by the caller. Each returns at once.
    void process_excel_재출제(const EditorActionRequest& r, std::shared_ptr<EditorBoxes> target);
    void process_excel_재해설(const EditorActionRequest& r, std::shared_ptr<EditorBoxes> target,
                          std::function<void()> callback = {});
    void process_excel_추가선지(const EditorActionRequest& r, std::shared_ptr<EditorBoxes> target);

    // UI thread. The teacher ends the action under way: its request is dropped (its thread
    // ends within about a second and nothing it brings back is used), the boxes come back as
    // they were at the click in their restored look, and processing_flag is cleared. False
    // when no action is under way.
    bool cancel();
    // UI thread: an action is under way.
    bool busy() const { return current_ != nullptr; }

    // The program closes: requests under way end at once, then the threads are joined.
    void shutdown();
    // Threads still working (tests wait on this).
    int running() const { return running_.load(); }

    // Where the same-form sample is read from ("last_copy_question.txt" of app_data_dir).
    QString sample_path;
    void seed_random(std::uint32_t seed) { rng_.seed(seed); }

private:
    struct Run;
    using RunPtr = std::shared_ptr<Run>;
    struct Worker {
        std::thread thread;
        RunPtr run;
    };

    class ClientAdapter : public ClientHost {
    public:
        explicit ClientAdapter(EditorActions& a) : a_(a) {}
        QString username() const override { return a_.host_.username(); }
        QString selected_ai() const override { return a_.host_.selected_ai(); }
        void stop_progress_and_disable_stop() override { a_.post([this] { a_.stop_progress(); }); }

    private:
        EditorActions& a_;
    };

    // UI thread: the action starts; it is the one under way until its end or cancel().
    RunPtr begin(const EditorActionRequest& r, const std::shared_ptr<EditorBoxes>& t, bool themed,
                 const QString& failed_text);
    // UI thread: the action is no longer under way (its later calls do nothing).
    void end(const Run& run);
    // Any thread: `fn` later on the UI thread (while this object lives), and with `run` only
    // while it is still the action under way.
    void post(std::function<void()> fn);
    void ui(const Run& run, std::function<void()> fn);
    void spawn(const RunPtr& run, std::function<void()> work);
    void stop_progress();
    void log_busy_banner();
    // Every end that wrote nothing: the boxes as they were at the click, in the restored look.
    void put_back(const EditorActionRequest& r, EditorBoxes& t, bool themed);
    // The "Error" box of an end that brought nothing back, with the reason when there is one.
    void show_failure(const Run& run, const QString& reason);
    // A failure inside an action (any exception): logged by kind, then the common clean-up.
    void fail(const QString& line, const RunPtr& run);
    void run_guarded(const RunPtr& run, const std::function<void()>& body);
    // Up to three answers while each is exactly "Error".
    FetchOutcome fetch_three_times(const std::function<FetchOutcome()>& call, const QString& passage_id);
    // Worker thread: the cells of a word quiz made from the passage; nothing when it holds no
    // question (end_without_quiz then ends the action, nothing written).
    std::optional<ParsedCells> quiz_cells(const EditorActionRequest& r);
    void end_without_quiz(const EditorActionRequest& r, const std::shared_ptr<EditorBoxes>& t, const RunPtr& run);
    // Worker thread: the passage of a same-form question, after the sample it follows (ActionTypeError
    // when there is no sample).
    QString same_form_passage(const RunPtr& run, const QString& passage);
    // Worker thread: the re-issue's cells from the server's answer; nothing, with `reason` when one
    // is known, when none came or it could not be cut.
    std::optional<ParsedCells> server_reissue_cells(const EditorActionRequest& r, const RunPtr& run,
                                                    const QString& prompt, QString& reason);

    RunHost& host_;
    HttpSession& session_;
    OptionRecord& options_;
    ClientAdapter client_host_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    RunPtr current_;                 // UI thread: the action under way
    std::uint64_t last_run_id_ = 0;  // UI thread
    std::mutex threads_mutex_;
    std::vector<Worker> workers_;
    std::atomic<int> running_{0};
    std::mutex rng_mutex_;
    std::mt19937 rng_{std::random_device{}()};
    std::mutex sample_mutex_;
    QString sample_;  // the sample last read in this program run
};

}  // namespace sorvik::generation

// One generation run on a worker thread: for every ticked sheet_type in dialog order, every
// passage number of its list becomes an item (target row, generation, parse, write, backup,
// grid refresh); then the mock test and, under fixed conditions, a second pass over the rows
// still empty or "Error". STOP ends the run between items; the machine stays awake while a
// run is under way.
//
// Each item is one read-change-save of the workbook through the store's lock, so the grid's
// own saves and the worker's never overwrite each other. Between items the engine keeps the
// last content of the sheets it works on only together with the sheet's revision; before a
// kept content is used the store is asked whether the sheet changed since, and it is read
// again when it did.
//
// The engine changes no widget: what it shows goes through RunHost::post_to_ui.
#pragma once

#include "generation/memory_guard.h"
#include "generation/mock_test.h"
#include "generation/result_parsers.h"
#include "generation/run_host.h"
#include "generation/run_rules.h"
#include "generation/server_client.h"
#include "platform/http.h"
#include "platform/keep_awake.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace sorvik::platform {
class SpeechClient;
}

namespace sorvik::generation {

// Ends a run as an operation on a value of the wrong kind (a missing text where one is needed).
class RunTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RunEngine {
public:
    static constexpr int kFetchCalls = 4;  // calls of fetch_result per item while the result is "Error"

    RunEngine(RunHost& host, HttpSession& session, OptionRecord& options, MemoryGuard& guard);
    ~RunEngine();
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // ---- UI thread ----
    // The dialog's "출제 시작": saves the dialog state, starts the run, starts the progress bar.
    void 저장후run_processing_thread();
    // Starts a run (a manual mock test with `수동flag`). Refused with a box without a workbook.
    void run_processing_threaded(bool 수동flag = false);
    // STOP: the worker sees it before the next type, passage, mock test or mock-test row.
    void abort_processing();
    // The program is closing: ends the request under way, releases keep-awake and waits for
    // the worker, which stops at once.
    void shutdown();
    // A worker thread exists and has not finished.
    bool worker_running() const { return worker_alive_.load(); }
    // The worker has put the existing-file question to the UI thread and waits for its answer.
    bool waiting_for_answer() const {
        std::lock_guard lock(question_mutex_);
        return question_waiting_;
    }

    // ---- worker thread (public under the names the rest of the program knows) ----
    void process_excel_기본(const QString& excel_file, const QString& user_token, bool 수동flag);
    void second_pass_somehow(const QString& excel_file, const QString& user_token);
    void process_other_sheet(const QString& sheet_type, const QStringList& entered_passage_ids_문제출제,
                             const QStringList& entered_passage_ids_자료제작, const QString& user_token,
                             const QString& excel_file);
    void process_passage_for_sheet(const QString& passage_id, const QString& passage, const QString& sheet_type,
                                   const QString& sheet, const std::set<QString>& existing_passage_ids,
                                   const QString& excel_file, const QString& user_token);
    FetchOutcome fetch_and_retry_result(const QString& sheet_type, const QString& passage_id, const QString& passage);
    // The TypeSheet of a key, created when missing; a new numbered sheet for "동형문제".
    QString get_or_create_sheet(const QString& excel_file, const QString& sheet_type);
    std::vector<std::pair<QString, bool>> get_combined_state() const;
    QStringList get_passage_ids(const QString& key) const;
    // The spoken-audio files of the run (run_engine_tts.cpp): one MP3 per passage number of
    // the "자료제작" list into the run's audio folder. A file that cannot be made ends the run
    // (the exception reaches the run's failure path).
    void process_tts_sheet(const QString& sheet_type, const QStringList& entered_passage_ids, const QString& user_token,
                           const QString& excel_file);
    ApplyToAllMemory process_tts_passage(const QString& passage_id, const QString& passage, const QString& sheet_type,
                                         const QString& user_token, ApplyToAllMemory memory);
    void create_and_combine_audio_files(const QString& passage, const QString& path, const QString& user_token);
    // One batch into the part file "speech_part_«number».mp3" of `parts_dir`; none on failure
    // (logged).
    std::optional<QString> save_speech_to_file(const QString& text, int number, const QString& parts_dir,
                                               const QString& voice, const QString& user_token);
    // Asks the application server for the speech key; the client is kept by the host. A
    // request that cannot connect is logged as a failed speech call (`reported` set).
    std::shared_ptr<platform::SpeechClient> get_openai_key(const QString& user_token, bool* reported = nullptr);
    // The mock test of this run in the workbook `excel_file` (run_engine_mocktest.cpp): composed
    // from the mock-test tab, or from the composer's rows with `수동flag`, into a new numbered
    // "실전모의고사" sheet, then generated row by row. Never throws: a failure ends the mock test
    // with its box and the run goes on.
    void process_excel_실모(const QString& excel_file, bool 수동flag = false);

    // Any thread: stops the progress bar and sets it to 0 (on the UI thread).
    void stop_processing();
    // Reloads the same-form sample into 로딩된동형문제샘플; false (box shown) when it cannot.
    bool load_last_copy_question();

    // ---- fields of the run ----
    std::atomic<int> completion_count{0};  // 0 when Make Questions is pressed; 1 after a first pass
    QString versioned_name;                // the sheet get_or_create_sheet chose last (worker)
    QString original_passage;              // the current "동형문제" passage without the sample (worker)
    QString 로딩된동형문제샘플() const;
    void set_로딩된동형문제샘플(const QString& text);
    platform::SleepHandle caffeinate_process;  // UI thread only

    ServerClient& client() { return client_; }
    // The generator of the mock test's draw and shuffle and of the quizzes (tests seed it).
    void seed_random(std::uint32_t seed) { rng_.seed(seed); }

private:
    class ClientAdapter : public ClientHost {
    public:
        explicit ClientAdapter(RunHost& host) : host_(host) {}
        QString username() const override { return host_.username(); }
        QString selected_ai() const override { return host_.selected_ai(); }
        // A run goes on after the client gave up on one item: STOP and the progress bar stay.
        void stop_progress_and_disable_stop() override {}

    private:
        RunHost& host_;
    };

    struct CachedSheet {
        std::uint64_t revision = 0;
        xlsx::SheetContent content;
    };

    void ui(std::function<void()> fn);
    void handle_exception(const QString& message, const QStringList& extra = {});
    void finalize_processing();
    void run_first_pass(const QString& excel_file, const QString& user_token);
    void process_item(const QString& passage_id, const QString& passage, const QString& sheet_type,
                      const QString& sheet, const std::set<QString>& existing_passage_ids, const QString& excel_file);
    // The row written (from 1), or 0 when the row was finished meanwhile and nothing was written.
    int write_item(const QString& excel_file, const QString& sheet, const QString& passage_id,
                   const QString& column_b, const ParsedCells& cells, const std::set<QString>& existing_passage_ids);
    // Keeps what a written row holds for the run's closing line.
    void note_written(const QString& sheet, const QString& sheet_type, int row, const QString& passage_id, bool made);
    // The sheet as the file holds it now (kept content when unchanged); none when missing.
    const xlsx::SheetContent* sheet_now(const QString& excel_file, const QString& sheet);
    void forget_sheets();
    void refresh_grid_if_showing(const QString& excel_file, const QString& sheet);
    void end_of_type();
    const platform::NlpPipeline& nlp_for(const QString& sheet_type);
    [[noreturn]] void fail(const xlsx::Error& e);
    // "파일 이름 중복" on the UI thread; the worker waits. shutdown() answers it as a skip.
    ExistingFileAnswer ask_file_exists(const QString& final_file_name);
    // The mock test's steps (run_engine_mocktest.cpp).
    // The composition written into a new sheet: its name and number of rows; none when the
    // composition refused (its box shown).
    std::optional<std::pair<QString, int>> make_mocktest_sheet(const QString& excel_file, bool 수동flag);
    // One row, whose key it leaves in `key`; EndsTest when the mock test ends there (no
    // same-form sample to send).
    MockRowOutcome generate_mocktest_row(const QString& excel_file, const QString& sheet, int row, bool automatic,
                                         QString& key);

    RunHost& host_;
    HttpSession& session_;
    MemoryGuard& guard_;
    ClientAdapter client_host_;
    ServerClient client_;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread worker_;
    std::atomic<bool> worker_alive_{false};
    int run_id_ = 0;         // UI thread: counts the runs started
    int worker_run_id_ = 0;  // the worker's copy, set before the worker starts

    // Taken on the UI thread when a run starts; read by the worker.
    RunSelections sel_;
    bool 수동flag_ = false;

    mutable std::mutex sample_mutex_;
    QString sample_;

    // Worker state of the current run.
    std::map<QString, CachedSheet> sheets_;
    std::optional<QString> run_same_form_sheet_;  // the "동형문제" sheet this run made
    std::vector<WrittenSheet> written_;            // the rows this run wrote, by sheet
    QString location_;
    std::mt19937 rng_{std::random_device{}()};

    // The speech exchanges of the TTS pass (worker), ended at once by shutdown().
    std::unique_ptr<platform::HttpClient> speech_http_;
    std::atomic<bool> speech_cancel_{false};
    // The worker's wait for the existing-file question.
    mutable std::mutex question_mutex_;
    std::condition_variable question_cv_;
    bool question_waiting_ = false;
    std::uint64_t question_serial_ = 0;
    std::optional<ExistingFileAnswer> question_answer_;
    bool question_cancelled_ = false;
};

}  // namespace sorvik::generation

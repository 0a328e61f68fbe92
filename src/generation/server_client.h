// Client of the application server's generation endpoint "/process_passage" and of the
// two review endpoints "/process_재해설" and "/process_추가선지".
//
// Retries for an overloaded or failing server (429, 500, 502, 503, failed requests: three
// attempts, pauses of 1 s and 2 s), the reading of refusals (888) and the renewal of the
// shared HTTP session after every request, whatever came of it, are decided here; retries
// because of a bad or refused result are the callers'. Every failure ends in a log line and
// "no result"; nothing is thrown to the caller. The calls block the calling worker thread;
// widget actions go to the host, which hands them to the UI thread.
#pragma once

#include "generation/http_session.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace sorvik::generation {

// The operating system's name as requests carry it: "Windows", "MacOS", else the
// system's own name ("Linux").
QString current_os_name();

// The option record sent as "option": an empty list until a record was loaded, then an
// object "normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val", "mode" of one
// option type, rebuilt from "make_questions_options.json" before each request whose
// sheet_type names one of the five option types.
class OptionRecord {
public:
    // The option type a sheet_type selects ("내용일치", "빈칸추론", "추론불가", "추론", "요지"),
    // first match wins; empty when none matches.
    static QString option_type_for(const QString& sheet_type);

    // Rebuilds the record of option type T from the option file of app_data_dir; missing
    // file, key or an unreadable file give the fallbacks.
    void load_values_from_json(const QString& T);

    // Reloads the record for a request of `sheet_type` (no change when no type matches).
    void reload_for(const QString& sheet_type);

    nlohmann::ordered_json value() const;

private:
    mutable std::mutex mutex_;
    nlohmann::ordered_json record_ = nlohmann::ordered_json::array();
};

// What the client needs from the main window.
class ClientHost {
public:
    virtual ~ClientHost() = default;
    virtual QString username() const = 0;      // the logged-in user name
    virtual QString selected_ai() const = 0;   // the model id in force at this moment
    // Stops the progress bar, sets it to 0 and disables STOP, on the UI thread (queued).
    virtual void stop_progress_and_disable_stop() = 0;
};

// Why a request brought no result back, for the teacher's words.
enum class FailureKind {
    None,          // nothing known (no request sent, or it was ended by the program)
    Unreadable,    // an answer in a form that cannot be read (no JSON, no text where one belongs)
    ServerStatus,  // the server answered with an error code (`status`)
    Refused,       // the server refused the request (403)
    NoConnection,  // no connection could be made, or it broke off before the answer was whole
    TimedOut,      // no answer within the time-out
    Other,         // anything else the HTTP layer met
};

struct FetchFailure {
    FailureKind kind = FailureKind::None;
    long status = 0;      // ServerStatus, Refused: the HTTP status
    QString system_text;  // what the layers said, as logged (may be empty)
};

// What the teacher reads of a failure: in Korean what happened and what to do, then the system's
// text in brackets on a line of its own; empty for FailureKind::None.
QString failure_words(const FetchFailure& failure);

struct FetchOutcome {
    std::optional<QString> result;  // none: no result
    bool premade = false;
    int requests = 0;      // requests this call sent
    FetchFailure failure;  // no result: why the last request brought none
};

class ServerClient {
public:
    ServerClient(HttpSession& session, OptionRecord& options, ClientHost& host);

    // One item through the shared session. `attempt` counts from 0; at most `max_attempts`
    // requests are sent for server errors and failed requests together.
    FetchOutcome fetch_result(const QString& sheet_type, const QString& passage_id, const QString& passage,
                              const QString& custom_prompt, const QString& ai, int attempt = 0,
                              int max_attempts = 3);

    // The review calls: one request each, on a connection of its own, no retry. Without a
    // result, `failure` (when given) says why.
    std::optional<QString> fetch_result_재해설(const QString& sheet_type, const QString& passage_id,
                                             const QString& passage, const QString& question,
                                             const QString& answer, const QString& explanation,
                                             FetchFailure* failure = nullptr);
    std::optional<QString> fetch_result_추가선지(const QString& sheet_type, const QString& passage_id,
                                              const QString& passage, const QString& question,
                                              const QString& answer, const QString& explanation,
                                              FetchFailure* failure = nullptr);

    // Ends a request under way and any back-off pause at once (the program is closing);
    // calls made while cancelled return no result without sending anything.
    void cancel_all();
    // STOP: ends the call under way (its request and back-off pauses) at once; a call that has
    // not begun yet is left to run, since STOP ends the run between items.
    void cancel_in_flight();
    void clear_cancel();
    bool cancelled() const { return cancel_.load(); }

private:
    std::optional<QString> review_call(const char* path, const QString& sheet_type, const QString& passage_id,
                                       const QString& passage, const QString& question, const QString& answer,
                                       const QString& explanation, FetchFailure* failure);
    // Waits `ms` unless cancelled first; false when cancelled.
    bool pause(int ms);
    // Posts one generation request on the session's connection, then renews the session.
    platform::HttpResult post_once(const std::string& body);
    // Stops the progress bar and disables STOP; no result, the count and reason kept.
    FetchOutcome give_up(FetchOutcome failed);

    HttpSession& session_;
    OptionRecord& options_;
    ClientHost& host_;
    std::atomic<bool> cancel_{false};
    int in_flight_ = 0;  // calls under way; guarded by pause_mutex_
    struct InFlight;
    std::mutex pause_mutex_;
    std::condition_variable pause_cv_;
};

}  // namespace sorvik::generation

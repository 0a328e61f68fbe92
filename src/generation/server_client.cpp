/*
 * Sends passages to the server, reads its answers and turns failures into Korean text for the
 * teacher. fetch_result reloads the option record, builds the body, posts it through the shared
 * session and has read_answer sort the exchange into a Reading, whose kind decides between
 * returning, pausing for another attempt and giving up. review_call sends a single request on its
 * own client and reads the answer inline. Both share cancel_: once set, it ends requests and
 * pauses and holds back new ones until clear_cancel, which must therefore run before the client is
 * used again. What went wrong travels in a FetchFailure, which failure_words later puts into
 * words.
 */
#include "generation/server_client.h"

#include "platform/json_parse.h"
#include "shared/file_failure_texts.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "shared/timeouts.h"

#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sorvik::generation {

using json = nlohmann::ordered_json;

QString current_os_name() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MacOS");
#else
    QString kernel = QSysInfo::kernelType();  // "linux", "freebsd", …
    // The guard matters: an empty name has no first character to change. "linux" becomes "Linux".
    if (!kernel.isEmpty()) kernel[0] = kernel[0].toUpper();
    return kernel;
#endif
}

// ---------------------------------------------------------------------------------------
// Option record

namespace {

// The bounds are texts, not numbers, so they enter the request as JSON strings such as "10".
struct OptionFallback {
    const char* normal_min;
    const char* normal_max;
    const char* hard_min;
    const char* hard_max;
};

// Compares the whole option type, not a sheet_type: "빈칸추론" matches, "빈칸추론_Hard" would fall through
// to the last line. Callers pass what option_type_for returned.
OptionFallback fallback_for(const QString& T) {
    if (T == QStringLiteral("빈칸추론")) return {"1", "4", "5", "10"};
    if (T == QStringLiteral("내용일치")) return {"10", "15", "15", "20"};
    return {"10", "15", "17", "22"};  // 추론불가, 추론, 요지
}

const QString kOptionsFileName = QStringLiteral("make_questions_options.json");

}  // namespace

QString OptionRecord::option_type_for(const QString& sheet_type) {
    // "빈칸추론" and "추론불가" both contain "추론": the order decides.
    static const QStringList order = {QStringLiteral("내용일치"), QStringLiteral("빈칸추론"),
                                      QStringLiteral("추론불가"), QStringLiteral("추론"),
                                      QStringLiteral("요지")};
    for (const QString& t : order)
        if (sheet_type.contains(t)) return t;
    // An empty type tells reload_for to leave the record alone.
    return {};
}

// Builds the complete record aside, fallbacks first and file values over them, so a missing file
// or a single missing key still leaves all five fields filled.
void OptionRecord::load_values_from_json(const QString& T) {
    const OptionFallback fb = fallback_for(T);
    json record = json::object();
    record["normal_min_val"] = fb.normal_min;
    record["normal_max_val"] = fb.normal_max;
    record["hard_min_val"] = fb.hard_min;
    record["hard_max_val"] = fb.hard_max;
    record["mode"] = "1";

    QFile file(app_data_file(kOptionsFileName));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        json doc = platform::parse_ordered_json(bytes);
        if (!doc.is_discarded() && doc.is_object()) {
            const std::string prefix = T.toStdString();
            for (const char* suffix : {"normal_min_val", "normal_max_val", "hard_min_val", "hard_max_val", "mode"}) {
                // The file holds all types in one flat object, the key being type and field name
                // joined without a separator: for "요지" the lower normal bound is under
                // "요지normal_min_val". The value is taken over with whatever JSON type it has
                // there.
                auto it = doc.find(prefix + suffix);
                if (it != doc.end()) record[suffix] = *it;
            }
        }
    }
    // Locked only for the swap: file reading and parsing happen before it, so value() does not
    // wait for the disk and sees either the old record or the new one, never a half-filled one.
    std::lock_guard lock(mutex_);
    record_ = std::move(record);
}

void OptionRecord::reload_for(const QString& sheet_type) {
    const QString T = option_type_for(sheet_type);
    // For a sheet_type without an option type the record of the previous request stays and is sent
    // again, or the initial empty list if nothing was loaded yet.
    if (!T.isEmpty()) load_values_from_json(T);
}

json OptionRecord::value() const {
    // The copy is made while the lock is held, so the caller can serialise it while another thread
    // reloads the record.
    std::lock_guard lock(mutex_);
    return record_;
}

// ---------------------------------------------------------------------------------------
// Failures in the teacher's words

namespace {

// What happened and what to do, by the kind of failure.
QString words_of(const FetchFailure& failure) {
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // added later without words. Unreadable and Other carry no status in their text; ServerStatus
    // and Refused insert it.
    switch (failure.kind) {
        case FailureKind::None: return {};
        case FailureKind::Unreadable:
            return QStringLiteral("서버가 읽을 수 없는 형식으로 답해 결과를 쓰지 못했습니다. 잠시 후 다시 시도해 주시고, "
                                  "계속되면 관리자에게 이 내용을 알려 주세요.");
        case FailureKind::ServerStatus:
            return QStringLiteral("서버에 문제가 있어 요청이 처리되지 않았습니다(오류 코드 %1). 잠시 후 다시 시도해 주시고, "
                                  "계속되면 관리자에게 문의해 주세요.")
                .arg(failure.status);
        case FailureKind::Refused:
            return QStringLiteral("서버가 요청을 거부했습니다(오류 코드 %1). 로그아웃한 뒤 다시 로그인해 보시고, 계속되면 "
                                  "관리자에게 문의해 주세요.")
                .arg(failure.status);
        case FailureKind::NoConnection:
            return QStringLiteral("서버에 연결할 수 없거나 연결이 도중에 끊겼습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.");
        case FailureKind::TimedOut:
            return QStringLiteral("서버가 정해진 시간 안에 답하지 않았습니다. 서버가 바쁠 수 있으니 잠시 후 다시 시도해 주세요.");
        case FailureKind::Other:
            return QStringLiteral("서버에 요청하는 중 오류가 났습니다. 잠시 후 다시 시도해 주시고, 계속되면 관리자에게 이 내용을 "
                                  "알려 주세요.");
    }
    return {};
}

}  // namespace

QString failure_words(const FetchFailure& failure) {
    const QString words = words_of(failure);
    // FailureKind::None has no words, and then the system text is dropped too: a cancelled call
    // shows the teacher nothing.
    return words.isEmpty() ? QString() : with_system_text(words, failure.system_text.trimmed());
}

// ---------------------------------------------------------------------------------------
// Client

namespace {

// The kind of failure of an exchange that brought no answer.
FailureKind kind_of(platform::HttpErrorKind error) {
    // Cancelled would land in Other here, so both request paths test for it before they ask for a
    // kind.
    switch (error) {
        case platform::HttpErrorKind::Connect: return FailureKind::NoConnection;
        case platform::HttpErrorKind::Timeout: return FailureKind::TimedOut;
        default: return FailureKind::Other;
    }
}

std::string utf8(const QString& s) { return s.toStdString(); }
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The fields every request about one passage starts with, in the order the server reads them.
json passage_body(const QString& username, const QString& sheet_type, const QString& passage_id,
                  const QString& passage) {
    // The body is an ordered_json, which keeps the order of insertion; the plain nlohmann type
    // would sort the keys. Callers append their own fields after these four.
    json body = json::object();
    body["username"] = utf8(username);
    body["sheet_type"] = utf8(sheet_type);
    body["title"] = utf8(passage_id);
    body["passage"] = utf8(passage);
    return body;
}

// A JSON value as the log shows it: a text bare, anything else in JSON form.
QString value_text(const json& v) {
    // Dumping a text would put quotes around it and escape its line breaks. A number is dumped as
    // it stands, so a "retries" of 2 reads "2".
    if (v.is_string()) return qs(v.get<std::string>());
    return qs(v.dump());
}

// The answer's body as a JSON object. `error` is set when the body is not JSON.
std::optional<json> parse_body(const std::string& body, QString* error) {
    std::string why;
    json doc = platform::parse_ordered_json(body, &why);
    // Discarded marks a parse error only. Valid JSON of another shape, such as a list, passes, so
    // callers or text_field still check for an object.
    if (doc.is_discarded()) {
        if (error) *error = QStringLiteral("JSON decoding error: %1").arg(qs(why));
        return std::nullopt;
    }
    return doc;
}

// Text of a field when the body is an object holding it as a non-null value.
std::optional<QString> text_field(const json& doc, const char* name) {
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(name);
    // An explicit null counts as absent, so the callers' value_or defaults apply to both; without
    // the test the text would read "null".
    if (it == doc.end() || it->is_null()) return std::nullopt;
    return value_text(*it);
}

platform::HttpTimeouts generation_timeouts() {
    platform::HttpTimeouts t;
    t.connect_ms = timeouts().connect_ms;
    t.read_ms = timeouts().generation_read_ms;
    return t;
}

// The base address and the path, the path's non-ASCII bytes percent-encoded.
std::string endpoint(const char* path) {
    static const char* hex = "0123456789ABCDEF";
    // Only bytes from 0x80 up are encoded, so slashes and ASCII letters of the path stay as they
    // are and a path must not hold ASCII characters that need escaping. The UTF-8 bytes EC 9E AC
    // of "재" become "%EC%9E%AC": the high four bits pick the first digit, the low four the second.
    std::string out = utf8(settings().base_url);
    for (const char* p = path; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Read anew for each request, so a token that changes between two attempts is used by the next
// one; without a token the text is empty.
std::string bearer() { return utf8(runtime().user_token.value_or(QString())); }

}  // namespace

// Keeps references only: the session, the option record and the host must outlive the client.
ServerClient::ServerClient(HttpSession& session, OptionRecord& options, ClientHost& host)
    : session_(session), options_(options), host_(host) {}

void ServerClient::cancel_all() {
    {
        // The flag is atomic, yet it is set under the mutex: otherwise it could change just after
        // pause() tested it and just before it slept, and the notification would be lost until the
        // back-off ran out.
        std::lock_guard lock(pause_mutex_);
        cancel_ = true;
    }
    pause_cv_.notify_all();
}

// Counts a call for as long as the object lives, so every way out of the call, an exception
// included, takes it off again. The count shares pause_mutex_ with cancel_in_flight, which must
// see it and set the flag in one step.
struct ServerClient::InFlight {
    explicit InFlight(ServerClient& c) : client(c) {
        std::lock_guard lock(client.pause_mutex_);
        ++client.in_flight_;
    }
    ~InFlight() {
        std::lock_guard lock(client.pause_mutex_);
        --client.in_flight_;
    }
    ServerClient& client;
};

void ServerClient::cancel_in_flight() {
    {
        std::lock_guard lock(pause_mutex_);
        // With no call under way the flag must stay clear, or it would stop the next call before
        // it sent anything. With several under way, one flag ends them all.
        if (in_flight_ == 0) return;
        cancel_ = true;
    }
    pause_cv_.notify_all();
}

void ServerClient::clear_cancel() {
    std::lock_guard lock(pause_mutex_);
    cancel_ = false;
}

bool ServerClient::pause(int ms) {
    std::unique_lock lock(pause_mutex_);
    // wait_for returns the predicate's value, true when cancelled, hence the negation. The
    // predicate also covers spurious wake-ups and a cancel that came before the wait; a negative
    // time counts as 0.
    return !pause_cv_.wait_for(lock, std::chrono::milliseconds(std::max(0, ms)), [this] { return cancel_.load(); });
}

// The common end of a call that is refused or has used up its attempts. The request count and the
// failure pass through for the caller's message.
FetchOutcome ServerClient::give_up(FetchOutcome failed) {
    host_.stop_progress_and_disable_stop();
    failed.result.reset();
    failed.premade = false;
    return failed;
}

namespace {

// What one exchange of "/process_passage" comes to for the call.
struct Reading {
    enum class Kind {
        Done,       // the call ends with `out`: a result, "Error", or none after its log line
        Retryable,  // 429, 500, 502, 503, its two lines logged: sent again while attempts remain
        Failed,     // no connection, no answer, a body that is not JSON: sent again likewise
        Forbidden,  // 403, its line logged: given up at once
    };
    Kind kind = Kind::Done;
    FetchOutcome out;
    QString why;  // Failed, Forbidden: the line logged
};

// Used for transport errors and for bodies that are not JSON. The line is only prepared here;
// fetch_result logs it, since it also decides whether a retry line follows.
Reading failed_reading(FailureKind kind, const QString& description) {
    Reading r;
    r.kind = Reading::Kind::Failed;
    r.why = QStringLiteral("Unexpected error: %1").arg(description);
    r.out.failure = {kind, 0, r.why};
    return r;
}

Reading read_answer(const platform::HttpResult& http, int attempt, int max_attempts) {
    // Without a complete HTTP exchange there is no status or body to look at, so this comes before
    // everything else.
    if (!http.ok()) return failed_reading(kind_of(http.error), qs(http.error_message));
    const long status = http.response.status;
    const std::string& raw = http.response.body;
    QString failure;
    Reading r;
    if (status == 200) {
        auto doc = parse_body(raw, &failure);
        // A body that is not JSON is worth another attempt, while valid JSON without a usable
        // "result" is not: that case stays Done below and ends the call with a failure.
        if (!doc) return failed_reading(FailureKind::Unreadable, failure);
        if (doc->is_object()) {
            auto it = doc->find("result");
            // Only a JSON string counts, an empty one included; a number or null leaves the result
            // unset.
            if (it != doc->end() && it->is_string()) r.out.result = qs(it->get<std::string>());
            auto flag = doc->find("premadedata_flag");
            // Needs a real JSON true: an absent flag, 1 or "true" all count as not premade.
            r.out.premade = flag != doc->end() && flag->is_boolean() && flag->get<bool>();
        }
        if (!r.out.result) r.out.failure = {FailureKind::Unreadable, 0, QStringLiteral("the answer holds no text \"result\"")};
        return r;
    }
    if (status == 429 || status == 500 || status == 502 || status == 503) {
        QString error = QStringLiteral("Unknown error");
        if (!raw.empty()) {
            auto doc = parse_body(raw, &failure);
            // An error page in HTML, as a proxy may send with a 502, ends up here: it is still
            // retried, but as Failed with kind Unreadable and without the status.
            if (!doc) return failed_reading(FailureKind::Unreadable, failure);
            error = text_field(*doc, "error").value_or(error);
        }
        const QString code = status == 503 ? QStringLiteral("Error code: 503. Claude 서버에 문제가 있습니다.")
                                           : QStringLiteral("Error code: %1.").arg(status);
        const QString counter = status == 503 ? QStringLiteral(" 재시도: %1 of %2") : QStringLiteral(" 재시도 %1 of %2");
        const QString message = QStringLiteral("\nServer error message: %1").arg(error);
        // The numbers go into the counter before the server's text is appended, so a "%1" inside
        // that text is not taken for a placeholder. Attempt 0 of 3 is logged as "1 of 3". The
        // failure kept below leaves the counter out.
        app_logger().error(code + counter.arg(attempt + 1).arg(max_attempts) + message);
        app_logger().error(QStringLiteral("다시 시도중입니다. '완료!'가 뜨면 재시도 성공입니다."));
        r.kind = Reading::Kind::Retryable;
        r.out.failure = {FailureKind::ServerStatus, status, code + message};
        return r;
    }
    if (status == 888) {
        auto doc = parse_body(raw, &failure);
        if (!doc) return failed_reading(FailureKind::Unreadable, failure);
        app_logger().error(QStringLiteral(
            "지문에 openAI 정책을 위반하는 내용이 있어 출제가 거부되었습니다. 자세한 사항은 관리자에게 문의해주세요."));
        // The refusal's text is handed back as the result, not as a failure, so the call ends here
        // without a retry and the caller recognises the refusal by its text.
        r.out.result = text_field(*doc, "error");
        if (!r.out.result) r.out.failure = {FailureKind::Unreadable, 0, QStringLiteral("the refusal holds no text \"error\"")};
        return r;
    }
    if (status == 403) {
        // Another attempt would send the same credentials, so the loop gives up at once. The log
        // gets the Korean line, the failure the bare code.
        r.kind = Reading::Kind::Forbidden;
        r.why = QStringLiteral("서버에 연결할 수 없습니다. 관리자에게 문의하세요.");
        r.out.failure = {FailureKind::Refused, status, QStringLiteral("Error code: 403.")};
        app_logger().error(r.why);
        return r;
    }
    QString error = QStringLiteral("An unknown error occurred.");
    QString retries = QStringLiteral("1");
    if (!raw.empty()) {
        auto doc = parse_body(raw, &failure);
        if (!doc) return failed_reading(FailureKind::Unreadable, failure);
        error = text_field(*doc, "error").value_or(error);
        retries = text_field(*doc, "retries").value_or(retries);
    }
    // An unmet condition is an outcome of the item, not of the connection: it becomes the result
    // "Error", the text that the run rules count among those to be asked for again.
    if (error.contains(QStringLiteral("Failed to comply with condition"))) {
        r.out.result = QStringLiteral("Error");
        return r;
    }
    // Both texts go in through one arg call, which replaces them together; chained calls would
    // also replace a "%2" that the server's message happens to contain.
    r.out.failure = {FailureKind::ServerStatus, status, QStringLiteral("Error: %1\nTries: %2").arg(error, retries)};
    app_logger().error(r.out.failure.system_text);
    return r;
}

}  // namespace

platform::HttpResult ServerClient::post_once(const std::string& body) {
    // The request keeps the connection object it started with, even if the session is renewed
    // meanwhile. Whatever comes back, that connection is then done with: the next request (a
    // retry, or the next item's) goes out on a connection opened for it. libcurl sends a request
    // again by itself when the kept connection it went out on died before any byte of the answer,
    // and the server may have read it all the same: a request on a new connection is never sent
    // twice.
    platform::HttpResult http =
        session_.client()->post_json(endpoint("/process_passage"), body, bearer(), generation_timeouts(), &cancel_);
    session_.reset_session();
    return http;
}

FetchOutcome ServerClient::fetch_result(const QString& sheet_type, const QString& passage_id,
                                        const QString& passage, const QString& custom_prompt,
                                        const QString& ai_in, int attempt, int max_attempts) {
    // Needs its name: an unnamed temporary would be destroyed at the end of the statement. Held
    // through the whole loop, it lets STOP reach the pauses as well as the requests.
    const InFlight under_way(*this);
    QString ai = ai_in;
    int sent = 0;
    for (;; ++attempt) {
        if (cancel_) return {};
        // Reloaded and rebuilt for each attempt, so options saved during a pause and a newly
        // chosen model reach the next request.
        options_.reload_for(sheet_type);

        json body = passage_body(host_.username(), sheet_type, passage_id, passage);
        body["custom_prompt"] = utf8(custom_prompt);
        body["ai"] = utf8(ai);
        body["option"] = options_.value();
        body["os"] = utf8(current_os_name());

        const platform::HttpResult http = post_once(body.dump());
        ++sent;
        // The flag is tested as well as the error, so an answer that arrived just as the call was
        // cancelled is dropped and neither logged nor retried.
        if (http.error == platform::HttpErrorKind::Cancelled || cancel_) return {};

        Reading reading = read_answer(http, attempt, max_attempts);
        reading.out.requests = sent;
        // Done includes answers without a result, such as an unlisted status. They go back as they
        // are, without give_up, so the progress bar is left running.
        if (reading.kind == Reading::Kind::Done) return reading.out;
        if (reading.kind == Reading::Kind::Forbidden) return give_up(reading.out);

        if (reading.kind == Reading::Kind::Failed) app_logger().error(reading.why);
        // With 3 attempts counted from 0, requests go out at 0, 1 and 2, and the third failure
        // ends here. A call started at attempt 2 sends one request, and even a maximum of 0 sends
        // one, since the test follows the request.
        if (attempt >= max_attempts - 1) return give_up(reading.out);
        // Only for Failed: read_answer has already logged the retry line of a Retryable answer.
        if (reading.kind == Reading::Kind::Failed) app_logger().error(QStringLiteral("재시도중..."));
        // The factor is 2 to the power of the attempt: 1 after attempt 0, 2 after attempt 1. A
        // cancelled pause returns a blank outcome without give_up.
        if (!pause(static_cast<int>(timeouts().retry_backoff_ms * std::pow(2.0, attempt)))) return {};
        // The caller's model id serves the first request only; from then on the host's current
        // choice is used.
        ai = host_.selected_ai();
    }
}

std::optional<QString> ServerClient::review_call(const char* path, const QString& sheet_type,
                                                 const QString& passage_id, const QString& passage,
                                                 const QString& question, const QString& answer,
                                                 const QString& explanation, FetchFailure* failure) {
    // The failure is left untouched on cancellation, here and after the request, so a caller that
    // passed a fresh one sees FailureKind::None.
    if (cancel_) return std::nullopt;
    const InFlight under_way(*this);
    options_.reload_for(sheet_type);
    json body = passage_body(host_.username(), sheet_type, passage_id, passage);
    body["question"] = utf8(question);
    body["answer"] = utf8(answer);
    body["explanation"] = utf8(explanation);
    body["option"] = options_.value();

    // These two collect the reason of the cases that fall through to the end of the method: no
    // answer, a 200 that is not JSON, or an exception. The other cases fill the failure themselves
    // and return from inside the try block.
    FetchFailure why;
    QString detail;
    try {
        // A connection of its own, not the shared session.
        platform::HttpClient client;
        const platform::HttpResult http =
            client.post_json(endpoint(path), body.dump(), bearer(), generation_timeouts(), &cancel_);
        if (http.error == platform::HttpErrorKind::Cancelled) return std::nullopt;
        if (!http.ok()) {
            why.kind = kind_of(http.error);
            detail = qs(http.error_message);
        } else if (http.response.status == 200) {
            auto doc = parse_body(http.response.body, &detail);
            if (doc) {
                // text_field also accepts a value that is not a string and gives its JSON text;
                // only a missing or null field, or a body that is no object, counts as no result.
                std::optional<QString> text = text_field(*doc, "final_result");
                if (!text && failure)
                    *failure = {FailureKind::Unreadable, 0, QStringLiteral("the answer holds no \"final_result\"")};
                return text;
            }
            why.kind = FailureKind::Unreadable;
        } else {
            const long status = http.response.status;
            app_logger().error(QStringLiteral("오류(code: %1)\n").arg(status));
            if (failure) {
                QString said;
                // The parse error is ignored on purpose of the null argument: when the error body
                // is not JSON, or names no error, the failure carries just the status code.
                if (auto doc = parse_body(http.response.body, nullptr)) said = text_field(*doc, "error").value_or(QString());
                *failure = {status == 403 ? FailureKind::Refused : FailureKind::ServerStatus, status,
                            said.isEmpty() ? QStringLiteral("Error code: %1.").arg(status)
                                           : QStringLiteral("Error code: %1.\nServer error message: %2").arg(status).arg(said)};
            }
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        why.kind = FailureKind::Other;
        detail = qs(e.what());
    }
    // Reached only by the cases that set a kind above. Besides logging, it clears the processing
    // flag and has the host stop the progress bar, which the early returns do not do.
    why.system_text = QStringLiteral("Unexpected error: %1").arg(detail);
    app_logger().error(why.system_text);
    if (failure) *failure = why;
    runtime().processing_flag = false;
    host_.stop_progress_and_disable_stop();
    return std::nullopt;
}

std::optional<QString> ServerClient::fetch_result_재해설(const QString& sheet_type, const QString& passage_id,
                                                      const QString& passage, const QString& question,
                                                      const QString& answer, const QString& explanation,
                                                      FetchFailure* failure) {
    // The two review calls differ only in the path, whose Korean part endpoint() encodes before
    // sending.
    return review_call("/process_재해설", sheet_type, passage_id, passage, question, answer, explanation, failure);
}

std::optional<QString> ServerClient::fetch_result_추가선지(const QString& sheet_type, const QString& passage_id,
                                                       const QString& passage, const QString& question,
                                                       const QString& answer, const QString& explanation,
                                                       FetchFailure* failure) {
    return review_call("/process_추가선지", sheet_type, passage_id, passage, question, answer, explanation, failure);
}

}  // namespace sorvik::generation

/*
 * Carries out the actions on an open question: making it anew, explaining it again and adding
 * answer choices. Each action records the boxes as they were, becomes the current run, shows a
 * progress text and hands the slow work to its own thread. That thread gets an answer from the
 * server, or makes a word quiz itself, and posts the outcome back to the UI. A posted step acts
 * only while its run is still the current one, so a cancelled run can no longer change the boxes.
 * The threads share the random generator and the same-form sample, each under a mutex, and
 * shutdown() has to join them because they use this object.
 */
#include "generation/editor_actions.h"

#include "generation/make_questions_state.h"
#include "generation/run_copy_sample.h"
#include "generation/word_quizzes.h"
#include "shared/logging.h"
#include "shared/runtime.h"

#include <QRegularExpression>
#include <exception>

namespace sorvik::generation {

namespace {

// Indexes into EditorActionRequest::boxes and for set_box_text(). Index 0 has no name here, but
// put_back() restores it with the rest.
constexpr int BOX_PASSAGE = 1, BOX_QUESTION = 2, BOX_ANSWER = 3, BOX_EXPLANATION = 4, BOX_MEMO = 5;

const QString THREE_ERRORS_1 = QStringLiteral(": GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다.");
const QString THREE_ERRORS_2 = QStringLiteral(
    "해당 유형/해당 지문번호의 '문제' 부분에 Error라고 써 있는 부분을 문제를 더블클릭 후 '문제 재출제'를 클릭하여 다시 "
    "출제하세요.");

// A parser's value as the wrong kind: the run's "TypeError" report.
class ActionTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

BoxWrites from_cells(const ParsedCells& c) { return {c.c, c.d, c.e}; }

// What the "Error" box says after requests that brought nothing back: how many were sent, and
// why the last one failed, in the teacher's words with the system's text after them.
QString tries_reason(const FetchOutcome& out) {
    // Three requests give "시도 횟수: 3회". The second line is added only when failure_words() has
    // something to say.
    QString text = QStringLiteral("시도 횟수: %1회").arg(out.requests);
    const QString why = failure_words(out.failure);
    if (!why.isEmpty()) text += QStringLiteral("\n마지막 오류: ") + why;
    return text;
}

}  // namespace

// ---- the tables ----

std::optional<ParsedCells> reissue_cells(const QString& answer, const QString& sheet_type, bool premade,
                                         bool mock_sheet, const QString& passage_sent, const QString& passage_id,
                                         std::mt19937& rng, Logger& log) {
    // A premade answer is already divided into sections, so this comes before the tests by type
    // and applies whatever the sheet type is.
    if (premade) {
        // Each section stripped; a missing or empty section empties its box.
        const ParsedCells p = parse_premade_result(answer);
        return ParsedCells::three(p.c.value_or(QString()).trimmed(), p.d.value_or(QString()).trimmed(),
                                  p.e.value_or(QString()).trimmed());
    }
    // The tests look for a part of the type's name and the first hit wins, so their order matters
    // wherever one name contains another.
    auto has = [&](const char* t) { return sheet_type.contains(QString::fromUtf8(t)); };
    if (has("어휘1단계") || has("어휘2단계")) return ParsedCells::one(answer);
    if (has("어법1단계")) return result가공_어법1단계(answer);
    if (has("어법2단계")) return result가공_어법2단계(answer, sheet_type);
    if (has("어휘3단계")) return result가공_어휘3단계(answer);
    if (has("내용일치")) return mock_sheet ? result가공_내용일치_실모(answer) : result가공_내용일치(answer);
    if (has("밑줄의미")) return result가공_옵션anal말고exp(answer);
    if (has("함축의미")) return result가공_3단분리(answer);
    if (has("무관한문장")) return result가공_옵션anal말고exp(answer);
    // Has to stand before the test for "추론", which "빈칸추론" also contains. The other way round,
    // these answers would go to result가공_문제만.
    if (has("빈칸추론")) return result가공_빈칸추론(answer);
    if (has("추론")) return result가공_문제만(answer);
    if (has("순서")) return result가공_순서(answer, passage_id, log);
    if (has("삽입")) return result가공_삽입(answer);
    if (has("주제") || has("제목")) return result가공_문제만(answer);
    if (has("요지")) return result가공_옵션anal말고exp(answer);
    if (has("요약_Normal")) return result가공_문제만(answer);
    if (has("연결어")) return result가공_연결어(answer);
    if (has("빈칸암기")) return ParsedCells::one(answer);
    if (has("어휘종합")) return result가공_어휘종합(passage_sent, answer);
    if (has("내용종합")) return result가공_내용종합(passage_sent, answer);
    // The only branch that draws from rng. Because of it the caller holds the generator's lock
    // during the whole call.
    if (has("영작1")) return result가공_영작1(answer, pipeline_for(sheet_type), rng);
    if (has("영작2")) return result가공_영작2(answer);
    if (has("동형문제")) return result가공_동형문제(answer);
    if (has("동반의어_Normal") || has("영영정의") || has("요약문")) return ParsedCells::one(answer);
    if (has("커스텀")) return result가공_커스텀(answer);
    // An unknown type is told apart from an answer that could not be cut: here there are no cells
    // at all, while a failed cut comes back as cells whose cannot_cut() is true.
    return std::nullopt;
}

ReexplainWrites reexplain_writes(const QString& raw, const QString& sheet_type, const QString& passage) {
    static const QRegularExpression runs(QStringLiteral("\n{2,}"));
    QString answer = raw;
    // Line breaks are collapsed before the markers get theirs, otherwise the blank line would be
    // lost again. "a\n\n\n[해석]b" becomes "a\n[해석]b" and then "a\n\n[해석]b", so each marked section
    // follows an empty line.
    answer.replace(runs, QStringLiteral("\n"));
    answer.replace(QStringLiteral("[해석]"), QStringLiteral("\n[해석]"));
    answer.replace(QStringLiteral("[어휘]"), QStringLiteral("\n[어휘]"));
    ReexplainWrites w;
    auto has = [&](const char* t) { return sheet_type.contains(QString::fromUtf8(t)); };
    if (has("내용일치")) {
        w.boxes.explanation = answer;
    } else if (has("밑줄의미") || has("함축의미") || has("빈칸추론") || has("추론")) {
        // The heading is removed from a copy, so the test for the error mark below still sees the
        // whole answer.
        w.boxes.explanation = QString(answer).remove(QStringLiteral("1. Option Analysis:\n"));
    } else if (has("주제") || has("제목") || has("요지")) {
        w.boxes.explanation = answer;
    } else if (has("어휘종합")) {
        w.boxes = from_cells(result가공_어휘종합(passage, answer));
    } else if (has("내용종합")) {
        w.boxes = from_cells(result가공_내용종합(passage, answer));
    }
    // Set for every sheet type, also for one that matched no branch above and therefore writes no
    // box.
    w.red = answer.contains(QStringLiteral("★정답오류★"));
    return w;
}

// ---- the actions ----

// One action from its click to its end. Its own client, so that ending it drops only its request.
struct EditorActions::Run {
    Run(HttpSession& session, OptionRecord& options, ClientHost& host) : client(session, options, host) {}
    // Compared in ui() to decide whether a posted step still belongs to the current run.
    std::uint64_t id = 0;
    ServerClient client;
    EditorActionRequest click;  // the boxes as they were at the click
    // Shared, so the boxes object outlives the thread's work even when its window closes. Whether
    // the window is still there has to be asked with window_open() before touching it.
    std::shared_ptr<EditorBoxes> target;
    bool themed = false;        // the look the boxes come back in
    QString failed_text;        // the first line of its "Error" box
    // Atomic, as cancel() sets it while the run's thread reads it between its steps.
    std::atomic<bool> cancelled{false};  // the teacher ended it
    std::atomic<bool> done{false};       // its thread has nothing more to do
};

EditorActions::EditorActions(RunHost& host, HttpSession& session, OptionRecord& options)
    : host_(host), session_(session), options_(options), client_host_(*this) {}

EditorActions::~EditorActions() { shutdown(); }

void EditorActions::shutdown() {
    std::vector<Worker> workers;
    {
        // The list is taken out under the lock and joined without it. A second call, such as the
        // one from the destructor, finds an empty list and has nothing to join.
        std::lock_guard lock(threads_mutex_);
        workers.swap(workers_);
    }
    // All requests are dropped before the first join, so the threads wind down side by side
    // instead of one after the other.
    for (Worker& w : workers) w.run->client.cancel_all();
    for (Worker& w : workers)
        if (w.thread.joinable()) w.thread.join();
    // Replaced only after the joins, because post() reads alive_ from those threads. Dropping the
    // old pointer makes the weak copies in queued calls expire.
    alive_ = std::make_shared<int>(0);  // calls still queued from those threads do nothing
    current_.reset();
}

EditorActions::RunPtr EditorActions::begin(const EditorActionRequest& r, const std::shared_ptr<EditorBoxes>& t,
                                           bool themed, const QString& failed_text) {
    auto run = std::make_shared<Run>(session_, options_, client_host_);
    // Ids only grow, so a step left over from an earlier run can never match a later one.
    run->id = ++last_run_id_;
    run->click = r;
    run->target = t;
    run->themed = themed;
    run->failed_text = failed_text;
    current_ = run;
    return run;
}

void EditorActions::end(const Run& run) {
    // Compares the run itself: one that was already cancelled or replaced must not clear its
    // successor.
    if (current_.get() != &run) return;
    current_.reset();
}

bool EditorActions::cancel() {
    // A copy of the pointer, since end() lets go of current_ and the run is still needed below.
    const RunPtr run = current_;
    if (!run) return false;
    // Ended first, so steps its thread has queued or will still queue fail the check in ui(). The
    // thread is not joined here; it finishes by itself and is collected by a later spawn() or by
    // shutdown().
    end(*run);
    run->cancelled = true;
    run->client.cancel_all();
    // A request started from now on takes a new connection; the dropped one stays with its thread.
    session_.reset_session();
    if (run->target->window_open()) {
        put_back(run->click, *run->target, run->themed);
        run->target->focus_question_box();
    }
    runtime().processing_flag = false;
    app_logger().info(QStringLiteral("작업 중단중..."));
    stop_progress();
    return true;
}

void EditorActions::post(std::function<void()> fn) {
    // Holds the token weakly: a strong copy in the queue would keep it alive and let the call run
    // after shutdown().
    std::weak_ptr<int> alive = alive_;
    host_.post_to_ui([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void EditorActions::ui(const Run& run, std::function<void()> fn) {
    post([this, id = run.id, fn = std::move(fn)] {
        // Checked when the step runs, not when it is posted, because the run may be cancelled
        // while the step waits in the queue.
        if (current_ && current_->id == id) fn();
    });
}

void EditorActions::spawn(const RunPtr& run, std::function<void()> work) {
    std::lock_guard lock(threads_mutex_);
    // Threads that ended are joined here, so the list stays short.
    for (auto it = workers_.begin(); it != workers_.end();) {
        // `done` is the last thing a thread sets, so this join waits only for the thread to
        // return. A thread still at work is left in the list and does not hold up the new action.
        if (it->run->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    ++running_;
    // The thread keeps the run alive through its own pointer but holds `this` bare, which is why
    // shutdown() must join it before the object goes.
    workers_.push_back({std::thread([this, run, work = std::move(work)] {
                            work();
                            --running_;
                            run->done = true;
                        }),
                        run});
}

void EditorActions::stop_progress() {
    host_.stop_progress();
    host_.set_stop_enabled(false);
}

void EditorActions::log_busy_banner() {
    app_logger().info(QStringLiteral("\n★★★출제 중엔 메인화면에서 내용을 수정하거나 엑셀 파일을 열지 마세요★★★\n"));
}

void EditorActions::put_back(const EditorActionRequest& r, EditorBoxes& t, bool themed) {
    // Writes all six boxes, so progress texts and emptied boxes from the start of the action are
    // undone together.
    for (int i = 0; i < 6; ++i) t.set_box_text(i, r.boxes[i]);
    t.set_restored_look(themed);
    t.apply_row_load_rule();
}

void EditorActions::show_failure(const Run& run, const QString& reason) {
    if (!run.target->window_open()) return;
    const QString why = reason.trimmed();
    // A blank reason leaves just the first line. Otherwise the reason follows after an empty line.
    run.target->show_error(QStringLiteral("Error"),
                           why.isEmpty() ? run.failed_text : run.failed_text + QStringLiteral("\n\n") + why);
}

void EditorActions::fail(const QString& line, const RunPtr& run) {
    app_logger().error(line);
    // The log line is written at once, but the rest goes through ui(), so a run that was cancelled
    // meanwhile shows no error box and leaves the flags of a newer run alone.
    ui(*run, [this, run, line] {
        if (run->target->window_open()) put_back(run->click, *run->target, run->themed);
        end(*run);
        runtime().processing_flag = false;
        host_.grid().update_run_button_state();
        stop_progress();
        show_failure(*run, line);
    });
}

void EditorActions::run_guarded(const RunPtr& run, const std::function<void()>& body) {
    // An exception that left the thread's function would end the program, so the work inside is
    // turned into a report here. The two special kinds are caught first because both derive from
    // std::exception, whose handler would otherwise take them.
    try {
        body();
    } catch (const nlohmann::json::exception& e) {
        fail(QStringLiteral("JSON decoding error: %1 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)").arg(QString::fromUtf8(e.what())),
             run);
    } catch (const ActionTypeError&) {
        fail(QStringLiteral("Error code 403 - TypeError (관리자에게 문의시 에러코드와 엑셀파일을 보내주세요)"), run);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Error: %1 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)").arg(QString::fromUtf8(e.what())), run);
    }
}

FetchOutcome EditorActions::fetch_three_times(const std::function<FetchOutcome()>& call, const QString& passage_id) {
    FetchOutcome out;
    bool premade = false;
    int requests = 0;
    for (int i = 0; i < 3; ++i) {
        out = call();
        // Stays true once one attempt was premade, and the requests add up over the attempts. Both
        // are put back into the last outcome below, which would otherwise describe only the final
        // call.
        premade = premade || out.premade;
        requests += out.requests;
        // Only the literal answer "Error" is worth another try; a missing result ends the loop at
        // once. With one request a call, three such answers give 3 requests and a result that
        // still reads "Error", so callers treat it as an answer and not as a failure.
        if (!out.result || *out.result != QStringLiteral("Error")) break;
    }
    if (out.result && *out.result == QStringLiteral("Error")) {
        app_logger().error(passage_id + THREE_ERRORS_1 + QLatin1Char(' ') + THREE_ERRORS_2);
    }
    out.premade = premade;
    out.requests = requests;
    return out;
}

// ---- re-issue ----

namespace {

// The word quizzes are made here from the passage, not by the server.
bool is_word_quiz(const QString& sheet_type) {
    return sheet_type.contains(QStringLiteral("동반의어문제1")) || sheet_type.contains(QStringLiteral("동반의어문제2")) ||
           sheet_type.contains(QStringLiteral("영영정의문제"));
}

// A summary's request carries the summary lines; the 지문 box keeps only the passage.
void keep_summary_lines_out(EditorActionRequest& r, EditorBoxes& t) {
    // Taken before the filter below, so the request keeps what the box loses. From "A\n[[s]]\nB"
    // the request gets all three lines, while the box and r.boxes keep "A\nB".
    r.passage = r.boxes[BOX_PASSAGE].trimmed();
    QStringList kept;
    for (const QString& line : r.boxes[BOX_PASSAGE].split(QLatin1Char('\n')))
        if (!line.contains(QStringLiteral("[["))) kept << line;
    t.set_box_text(BOX_PASSAGE, kept.join(QLatin1Char('\n')));
    r.boxes[BOX_PASSAGE] = kept.join(QLatin1Char('\n'));
}

}  // namespace

void EditorActions::process_excel_재출제(const EditorActionRequest& req, std::shared_ptr<EditorBoxes> t) {
    RuntimeState& rt = runtime();
    rt.작업중단flag = false;
    rt.processing_flag = true;
    const RunPtr run = begin(req, t, false, REISSUE_FAILED);
    // A working copy that the summary step may change. The run keeps its own copy of the request
    // as it came in, and cancel() and fail() restore from that one.
    EditorActionRequest r = req;
    // Read before the thread starts, so all attempts of this action send the same prompt.
    const QString prompt = load_custom_prompt();
    if (r.sheet_type == QStringLiteral("요약_Normal")) keep_summary_lines_out(r, *t);
    for (int i : {BOX_QUESTION, BOX_ANSWER, BOX_EXPLANATION}) t->set_box_text(i, QString());
    t->set_box_text(BOX_QUESTION, QStringLiteral("재출제 중..."));
    t->set_busy_look();
    log_busy_banner();

    // Every end: the flags, the log line, the bar, the focus and the row-load rule.
    auto finish = [this, t, run](bool wrote) {
        // The run ends before anything else, so no later step of it gets through ui(). The
        // lambda's own pointer keeps it valid until the end.
        end(*run);
        RuntimeState& rt = runtime();
        rt.processing_flag = false;
        if (wrote) rt.unsaved_changes_edit = true;
        if (t->window_open()) t->clear_type_change_flag();
        app_logger().info(QStringLiteral("재출제 작업 완료."));
        stop_progress();
        if (t->window_open()) {
            t->focus_question_box();
            t->apply_row_load_rule();
        }
    };
    // The boxes already show the progress text at this point, so they are restored before leaving.
    // No thread is started.
    if (r.passage.isEmpty()) {
        put_back(r, *t, false);
        finish(false);
        return;
    }
    spawn(run, [this, r, t, prompt, finish, run] {
        run_guarded(run, [&] {
            app_logger().info(QStringLiteral("●") + r.sheet_type + QStringLiteral(" - ") + r.passage_id +
                              QStringLiteral(" 출제중"));
            std::optional<ParsedCells> cells;
            QString reason;  // why nothing came back, for the box
            if (is_word_quiz(r.sheet_type)) {
                cells = quiz_cells(r);
                if (!cells) {
                    // This way out does not pass through `finish`; end_without_quiz() posts its
                    // own ending.
                    end_without_quiz(r, t, run);
                    return;
                }
            } else {
                cells = server_reissue_cells(r, run, prompt, reason);
            }
            // A cancelled request also comes back without a result. Leaving here keeps that from
            // being handled as a failure.
            if (run->cancelled) return;
            if (cells && cells->cannot_cut())
                throw std::runtime_error(cells->reason.toStdString());
            const BoxWrites w = cells ? from_cells(*cells) : BoxWrites{};
            ui(*run, [this, r, t, w, finish, reason, run] {
                // The window may have closed during the request. The flags and the progress bar
                // still need resetting, but nothing was written, so the unsaved mark is not set.
                if (!t->window_open()) {
                    finish(false);
                    return;
                }
                // Nothing to write means that no usable answer came, so the old question returns
                // instead of leaving empty boxes.
                if (!w.any()) {
                    put_back(r, *t, false);
                    finish(false);
                    show_failure(*run, reason);
                    return;
                }
                t->set_restored_look(false);
                // Boxes the answer does not fill are left empty, as the re-issue emptied them.
                t->set_box_text(BOX_QUESTION, w.question.value_or(QString()));
                // Without a value these two boxes need no write, having been emptied at the start.
                // The question box above is always written because it still holds the progress
                // text.
                if (w.answer) t->set_box_text(BOX_ANSWER, *w.answer);
                if (w.explanation) t->set_box_text(BOX_EXPLANATION, *w.explanation);
                finish(true);
            });
        });
    });
}

std::optional<ParsedCells> EditorActions::quiz_cells(const EditorActionRequest& r) {
    const bool q1 = r.sheet_type.contains(QStringLiteral("동반의어문제1"));
    const bool qd = r.sheet_type.contains(QStringLiteral("영영정의문제"));
    QString quiz;
    {
        // A cancelled run's thread may still be working while the next one starts, so the shared
        // generator is used under its lock.
        std::lock_guard lock(rng_mutex_);
        quiz = qd ? 영영정의문제출제(r.passage, rng_)
                  : 동반의어문제출제(r.passage, q1 ? QStringLiteral("type1") : QStringLiteral("type2"), rng_);
    }
    const ParsedCells c = qd ? result가공_영영정의문제(collapse_double_line_breaks(quiz))
                             : result가공_동반의어문제(collapse_double_line_breaks(quiz));
    // One box with visible text is enough for a quiz. If c is empty, d is a single space and e is
    // unset, nothing is returned and the caller reports the failure.
    auto filled = [](const std::optional<QString>& v) { return v && !v->trimmed().isEmpty(); };
    if (c.cannot_cut() || !(filled(c.c) || filled(c.d) || filled(c.e))) return std::nullopt;
    return c;
}

void EditorActions::end_without_quiz(const EditorActionRequest& r, const std::shared_ptr<EditorBoxes>& t,
                                     const RunPtr& run) {
    const QString line = QStringLiteral("출제 실패: ") + r.sheet_type + QStringLiteral(" - ") + r.passage_id;
    app_logger().error(line);
    // Goes through ui() like the other endings, so nothing happens if the run was cancelled. The
    // box shows the logged line itself, without the run's failed_text.
    ui(*run, [this, r, t, line, run] {
        end(*run);
        runtime().processing_flag = false;
        if (t->window_open()) {
            put_back(r, *t, false);
            t->show_error(QStringLiteral("Error"), line);
        }
    });
}

QString EditorActions::same_form_passage(const RunPtr& run, const QString& passage) {
    QString sample;
    {
        // The lock covers only the copying. Loading works on the local copy with the mutex free,
        // so its callbacks never run under it, and the result is stored under a second short lock.
        std::lock_guard lock(sample_mutex_);
        sample = sample_;
    }
    CopySampleUi box;
    box.show_info = [this](const QString& a, const QString& b) { host_.show_info(a, b); };
    box.show_error = [this](const QString& a, const QString& b) { host_.show_error(a, b); };
    // Steps the loader posts are tied to this run and are dropped once it has ended.
    box.post_to_ui = [this, run](std::function<void()> fn) { ui(*run, std::move(fn)); };
    if (load_last_copy_question(sample_path, sample, box)) {
        std::lock_guard lock(sample_mutex_);
        sample_ = sample;
    }
    // Ends the action, as the request cannot be built without a sample. run_guarded() turns this
    // type into its "TypeError" message.
    if (sample.isEmpty()) throw ActionTypeError("no same-form sample");
    return sample + QStringLiteral("\n\n#Your Passage\n") + passage;
}

std::optional<ParsedCells> EditorActions::server_reissue_cells(const EditorActionRequest& r, const RunPtr& run,
                                                               const QString& prompt, QString& reason) {
    std::optional<ParsedCells> cells;
    QString passage = r.passage;
    if (r.sheet_type.contains(QStringLiteral("동형문제"))) passage = same_form_passage(run, passage);
    const FetchOutcome out = fetch_three_times(
        [&] { return run->client.fetch_result(r.sheet_type, r.passage_id, passage, prompt, host_.selected_ai()); },
        r.passage_id);
    // When no request was sent there is no count to report, so the reason stays empty and the box
    // shows only its first line.
    if (!out.result && out.requests > 0) reason = tries_reason(out);
    if (out.result) {
        const QString answer = collapse_double_line_breaks(*out.result);
        std::lock_guard lock(rng_mutex_);
        // Takes the passage as it was sent, since the two 종합 cutters work on it together with the
        // answer.
        cells = reissue_cells(answer, r.sheet_type, out.premade, r.type_display.contains(QStringLiteral("실전모의고사")),
                              passage, r.passage_id, rng_, app_logger());
        if (!cells) {
            reason = QStringLiteral("Failed to process ") + r.passage_id;
            app_logger().info(reason);
        }
    }
    return cells;
}

// ---- re-explanation ----

void EditorActions::process_excel_재해설(const EditorActionRequest& r, std::shared_ptr<EditorBoxes> t,
                                      std::function<void()> callback) {
    RuntimeState& rt = runtime();
    rt.작업중단flag = false;
    rt.processing_flag = true;
    // The true is the look that cancel() and fail() give the boxes back in, matching the
    // put_back() calls of this action.
    const RunPtr run = begin(r, t, true, REEXPLAIN_FAILED);
    t->set_box_text(BOX_EXPLANATION, QStringLiteral("해설 재시도 중..."));
    t->set_busy_look();
    log_busy_banner();
    auto finish = [this, callback, run](bool wrote) {
        end(*run);
        RuntimeState& rt = runtime();
        rt.processing_flag = false;
        if (wrote) rt.unsaved_changes_edit = true;
        app_logger().info(QStringLiteral("해설 재시도 작업 완료."));
        stop_progress();
        // The callback is reached only through `finish`. A run ended by cancel() or fail() does
        // not call it.
        if (callback) callback();
    };
    if (r.passage.isEmpty()) {
        put_back(r, *t, true);
        finish(false);
        return;
    }
    spawn(run, [this, r, t, finish, run] {
        run_guarded(run, [&] {
            app_logger().info(QStringLiteral("●") + r.sheet_type + QStringLiteral(" - ") + r.passage_id +
                              QStringLiteral(" 해설 재시도 중..."));
            FetchOutcome out;
            // Asked once, without fetch_three_times(). The outcome is filled in by hand so that
            // tries_reason() can report one attempt and its failure.
            out.result = run->client.fetch_result_재해설(r.sheet_type, r.passage_id, r.passage, r.question, r.answer,
                                                      r.explanation, &out.failure);
            out.requests = 1;
            if (run->cancelled) return;
            const std::optional<QString> answer = out.result;
            if (!answer) {
                app_logger().info(QStringLiteral("Failed to process ") + r.passage_id);
                ui(*run, [this, r, t, finish, run, reason = tries_reason(out)] {
                    if (t->window_open()) put_back(r, *t, true);
                    finish(false);
                    show_failure(*run, reason);
                });
                return;
            }
            const ReexplainWrites w = reexplain_writes(*answer, r.sheet_type, r.passage);
            ui(*run, [this, r, t, w, finish] {
                if (!t->window_open()) {
                    finish(false);
                    return;
                }
                // Everything is restored first and the new parts are written over it. A box
                // without a new value thus shows its old text again, and the progress text goes
                // even when the answer fills nothing.
                put_back(r, *t, true);
                if (w.boxes.question) t->set_box_text(BOX_QUESTION, *w.boxes.question);
                if (w.boxes.answer) t->set_box_text(BOX_ANSWER, *w.boxes.answer);
                if (w.boxes.explanation) t->set_box_text(BOX_EXPLANATION, *w.boxes.explanation);
                t->set_explanation_red(w.red);
                // The unsaved mark depends on a box having been written; for a sheet type that
                // reexplain_writes() does not know, it is not set.
                finish(w.boxes.any());
            });
        });
    });
}

// ---- extra answer choices ----

void EditorActions::process_excel_추가선지(const EditorActionRequest& r, std::shared_ptr<EditorBoxes> t) {
    RuntimeState& rt = runtime();
    rt.작업중단flag = false;
    rt.processing_flag = true;
    const RunPtr run = begin(r, t, false, EXTRA_CHOICES_FAILED);
    t->set_box_text(BOX_MEMO, QStringLiteral("추가선지 제작중..."));
    t->set_busy_look();
    log_busy_banner();
    auto finish = [this, run](bool wrote) {
        end(*run);
        RuntimeState& rt = runtime();
        rt.processing_flag = false;
        if (wrote) rt.unsaved_changes_edit = true;
        app_logger().info(QStringLiteral("추가선지 제작 완료."));
        stop_progress();
    };
    if (r.passage.isEmpty()) {
        put_back(r, *t, false);
        finish(false);
        return;
    }
    spawn(run, [this, r, t, finish, run] {
        run_guarded(run, [&] {
            app_logger().info(QStringLiteral("●") + r.sheet_type + QStringLiteral(" - ") + r.passage_id +
                              QStringLiteral(" 추가선지 제작중"));
            // Each call sends one request, so at most three go out, and the total in the error box
            // equals the number of calls.
            const FetchOutcome out = fetch_three_times(
                [&] {
                    // One request a call, no retry of its own.
                    FetchOutcome o;
                    o.result = run->client.fetch_result_추가선지(r.sheet_type, r.passage_id, r.passage, r.question,
                                                            r.answer, r.explanation, &o.failure);
                    o.requests = 1;
                    return o;
                },
                r.passage_id);
            if (run->cancelled) return;
            const QString reason = out.result ? QString() : tries_reason(out);
            if (!out.result) app_logger().info(QStringLiteral("Failed to process ") + r.passage_id);
            const std::optional<QString> memo =
                out.result ? std::optional<QString>(collapse_double_line_breaks(*out.result)) : std::nullopt;
            ui(*run, [this, r, t, memo, finish, reason, run] {
                if (!t->window_open()) {
                    finish(false);
                    return;
                }
                // Takes the progress text out of the memo box. Without a new memo, the old one is
                // back.
                put_back(r, *t, false);
                if (memo) t->set_box_text(BOX_MEMO, *memo);
                finish(memo.has_value());
                // Comes after `finish`, so the flags and the progress bar are already reset when
                // the error box appears.
                if (!memo) show_failure(*run, reason);
            });
        });
    });
}

}  // namespace sorvik::generation

/*
 * Runs the making of questions and materials for an Excel file on one worker thread. The UI thread
 * copies the selections and starts the worker, which walks the ticked types and, for each passage,
 * finds the text, gets a result from the server or a local quiz maker, cuts it into cells and
 * saves the row before going on. Sheets are cached with their revision, so a change made through
 * the grid in the meantime is noticed. A completed first pass can lead to a second over the same
 * types; completion_count tells the two apart. STOP and shutdown work through flags that the
 * worker checks between steps.
 */
#include "generation/run_engine.h"

#include "generation/run_copy_sample.h"
#include "generation/word_quizzes.h"
#include "platform/memory.h"
#include "shared/app_data.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/file_failure_texts.h"
#include "workbook/sheet_selector_model.h"
#include "workbook/workbook_store.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <variant>

namespace sorvik::generation {

namespace {

// Keys into collected_data. An item source whose list_key equals kMaterialList takes its passage
// numbers from the second list; any other source uses the first.
const QString kProblemList = QStringLiteral("지문번호모음_문제출제");
const QString kMaterialList = QStringLiteral("지문번호모음_자료제작");

// A store failure as the run reports it ("Error: …").
class StoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failures a run reports as a TypeError: a value of the wrong kind (RunTypeError), an empty
// optional or the wrong alternative of a variant read.
bool is_type_error(const std::exception& e) {
    return dynamic_cast<const RunTypeError*>(&e) || dynamic_cast<const std::bad_optional_access*>(&e) ||
           dynamic_cast<const std::bad_variant_access*>(&e);
}

// Blanks type, text and formula together, so that no formula is left behind the emptied text. An
// absent cell is already blank and is left alone.
void empty_cell(xlsx::SheetContent& sheet, int row, int column) {
    if (!sheet.cell(row, column)) return;
    xlsx::Cell& c = sheet.at(row, column);
    c.type = xlsx::CellType::Empty;
    c.text.clear();
    c.formula.clear();
}

}  // namespace

RunEngine::RunEngine(RunHost& host, HttpSession& session, OptionRecord& options, MemoryGuard& guard)
    : host_(host), session_(session), guard_(guard), client_host_(host), client_(session, options, client_host_) {}

// The worker must be joined before alive_ goes, since it still calls ui(), which copies alive_.
// After the reset, calls that are still queued find the weak pointer expired and do nothing.
RunEngine::~RunEngine() {
    shutdown();
    alive_.reset();
}

// The queued call holds only a weak pointer, so it cannot keep the engine alive. The test and fn()
// are separate steps, so the engine has to be destroyed on the thread that runs the queue;
// otherwise it could vanish between them.
void RunEngine::ui(std::function<void()> fn) {
    std::weak_ptr<int> alive = alive_;
    host_.post_to_ui([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

// Returns a copy made under the lock, so the caller can use the text while another thread replaces
// it.
QString RunEngine::로딩된동형문제샘플() const {
    std::lock_guard lock(sample_mutex_);
    return sample_;
}

void RunEngine::set_로딩된동형문제샘플(const QString& text) {
    std::lock_guard lock(sample_mutex_);
    sample_ = text;
}

// Prefers the path chosen in the selections and falls back to the file in the app data folder. The
// file is read into a local copy without holding sample_mutex_, and the shared sample is replaced
// only on success.
bool RunEngine::load_last_copy_question() {
    const QString path = sel_.저장된동형문제샘플.isEmpty() ? app_data_file(LAST_COPY_QUESTION_FILE)
                                                        : sel_.저장된동형문제샘플;
    CopySampleUi box;
    box.show_info = [this](const QString& t, const QString& x) { host_.show_info(t, x); };
    box.show_error = [this](const QString& t, const QString& x) { host_.show_error(t, x); };
    box.post_to_ui = [this](std::function<void()> fn) { ui(std::move(fn)); };
    QString text = 로딩된동형문제샘플();
    const bool ok = generation::load_last_copy_question(path, text, box);
    if (ok) set_로딩된동형문제샘플(text);
    return ok;
}

// ---------------------------------------------------------------------------------------
// UI thread

void RunEngine::저장후run_processing_thread() {
    host_.save_dialog_state();
    run_processing_threaded();
    host_.start_progress();
}

// Order matters here: flags, run number, selections and cancel states are all set before the
// thread is created, because the worker reads them without a lock.
void RunEngine::run_processing_threaded(bool 수동flag) {
    RuntimeState& rt = runtime();
    if (!rt.excel_file || rt.excel_file->isEmpty()) {
        host_.show_error(QStringLiteral("Error"), QStringLiteral("No file selected."));
        host_.set_stop_enabled(false);
        return;
    }
    // At most one run: a worker that is still finishing its last steps is waited for.
    if (worker_.joinable()) {
        // A start request during a live run is ignored rather than queued.
        if (worker_alive_) return;
        // The worker function has returned, but its std::thread is still joinable. Assigning a new
        // thread over a joinable one calls std::terminate, so the join cannot be left out.
        worker_.join();
    }
    rt.abort_flag = false;
    rt.processing_flag = true;
    // The number identifies the run in calls queued by finalize_processing. The worker gets its
    // own copy, because run_id_ moves on with the next start.
    ++run_id_;
    worker_run_id_ = run_id_;
    caffeinate_process = platform::prevent_sleep();
    host_.set_stop_enabled(true);
    auto& grid = host_.grid();
    // Puts what the grid shows into the file first, since the worker reads passages and existing
    // rows from the workbook and not from the widgets.
    grid.save_treeview_to_excel(*rt.excel_file, grid.get_sheetname());

    sel_ = host_.run_selections();
    수동flag_ = 수동flag;
    // A cancel left over from an earlier STOP or shutdown would otherwise still apply to this
    // run's requests.
    client_.clear_cancel();
    speech_cancel_ = false;
    {
        std::lock_guard lock(question_mutex_);
        question_cancelled_ = false;
    }
    const QString excel_file = *rt.excel_file;
    const QString token = rt.user_token.value_or(QString());
    // Set before the thread exists. If it were set afterwards, a very short run could store false
    // first and then be marked alive for good, and every later start would be ignored.
    worker_alive_ = true;
    worker_ = std::thread([this, excel_file, token, 수동flag] {
        process_excel_기본(excel_file, token, 수동flag);
        worker_alive_ = false;
    });
}

// Does not wait for the worker. The worker looks at abort_flag between types and between passages,
// so an item whose answer has already arrived is still cut and saved before the run ends.
void RunEngine::abort_processing() {
    RuntimeState& rt = runtime();
    if (!rt.processing_flag && !rt.abort_flag) return;
    rt.abort_flag = true;
    // A request in flight ends too (the transfer's progress check sees the flag), so a server
    // that never answers cannot hold the run.
    client_.cancel_in_flight();
    host_.set_stop_enabled(false);
    app_logger().info(QStringLiteral("작업 중단중..."));
    platform::allow_sleep(caffeinate_process);
}

// Blocks until the worker has ended, so no thread touches the engine afterwards. A finished but
// unjoined worker skips the cancelling and is only joined.
void RunEngine::shutdown() {
    if (!worker_.joinable()) return;
    if (worker_alive_) {
        runtime().abort_flag = true;
        client_.cancel_all();
        speech_cancel_ = true;
        {
            // A worker waiting for the existing-file question takes it as a skip.
            std::lock_guard lock(question_mutex_);
            // Set under the mutex that the waiting side uses, so the change cannot fall between
            // its test and its wait and be missed. The flag stays set until the next run start
            // clears it.
            question_cancelled_ = true;
        }
        question_cv_.notify_all();
        platform::allow_sleep(caffeinate_process);
        caffeinate_process.reset();
    }
    worker_.join();
    // Cleared only after the join; clearing earlier could let the worker pass a check without
    // seeing the cancel.
    client_.clear_cancel();
    speech_cancel_ = false;
}

// ---------------------------------------------------------------------------------------
// Worker thread

void RunEngine::stop_processing() {
    // Only takes the progress display down. It sets no flag and unwinds nothing, so a caller that
    // wants to end its loop has to break or return itself.
    ui([this] { host_.stop_progress(); });
}

// Reports and returns normally, without ending the run by itself. process_excel_기본 goes on to its
// closing steps and finalize_processing after calling it.
void RunEngine::handle_exception(const QString& message, const QStringList& extra) {
    app_logger().error(message);
    for (const QString& line : extra) app_logger().error(line);
    ui([this] { host_.grid().update_run_button_state(); });
    stop_processing();
}

void RunEngine::finalize_processing() {
    // Releases the keep-awake of this run only: a run started in the meantime keeps its own.
    const int run = worker_run_id_;
    // run_id_ is compared when the queued call runs, not when it is posted. For example, if run 1
    // posts this and run 2 starts before it is handled, 1 differs from 2 and run 2's keep-awake
    // stays in place.
    ui([this, run] {
        if (run != run_id_) return;
        platform::allow_sleep(caffeinate_process);
        caffeinate_process.reset();
    });
    stop_processing();
    ui([this] { host_.set_stop_enabled(false); });
    runtime().abort_flag = false;
    runtime().processing_flag = false;
}

// In the teacher's words, with the layer's text after them: the run's failure line and the mock
// test's box show it.
void RunEngine::fail(const xlsx::Error& e) { throw StoreFailure(failure_text(e).toStdString()); }

// Problem types come before material types, which fixes the order of the run. A group whose master
// box is off adds nothing, even if boxes inside it are ticked. Unticked types are included, so
// callers test the bool.
std::vector<std::pair<QString, bool>> RunEngine::get_combined_state() const {
    std::vector<std::pair<QString, bool>> out;
    if (sel_.문제checked_var) out.insert(out.end(), sel_.문제checkbox_vars.begin(), sel_.문제checkbox_vars.end());
    if (sel_.자료checked_var) out.insert(out.end(), sel_.자료checkbox_vars.begin(), sel_.자료checkbox_vars.end());
    return out;
}

// A missing key, or data that is not a JSON object, gives an empty list: the loops over passages
// then do nothing and no error is raised.
QStringList RunEngine::get_passage_ids(const QString& key) const {
    const auto& data = sel_.collected_data;
    if (!data.is_object()) return {};
    auto it = data.find(key.toStdString());
    if (it == data.end()) return {};
    return passage_ids_from(*it);
}

// The worker's entry point. An exception that left a thread's function would end the program, so
// failures of the store, the JSON library and the type checks are turned into log lines here, and
// finalize_processing follows on both the manual and the normal path.
void RunEngine::process_excel_기본(const QString& excel_file, const QString& user_token, bool 수동flag) {
    RuntimeState& rt = runtime();
    rt.작업중단flag = false;
    forget_sheets();
    // Forgotten for each run, so that only passes of the same run share a same-form sheet; a new
    // run asks next_same_form_sheet again.
    run_same_form_sheet_.reset();
    written_.clear();
    location_ = QStringLiteral("process_excel_기본");

    if (수동flag) {
        ui([this] { host_.start_progress(); });
        try {
            // The names are not used; the call only proves that the workbook opens. A failure
            // becomes an exception, so it takes the same reporting path as a failure of the mock
            // test itself.
            auto names = host_.grid().store().sheet_names(excel_file);
            if (!names) fail(names.error());
            process_excel_실모(excel_file, true);
        } catch (const std::exception& e) {
            handle_exception(QStringLiteral("Error: %1 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)")
                                 .arg(QString::fromUtf8(e.what())));
        }
        ui([this] { host_.close_make_questions_dialog(); });
        app_logger().info(QStringLiteral("\n★★★작업 완료★★★"));
        ui([this] { host_.clear_manual_edited_texts(); });
        finalize_processing();
        return;
    }

    try {
        // The workbook must open before anything is made.
        auto names = host_.grid().store().sheet_names(excel_file);
        if (!names) {
            app_logger().error(QStringLiteral("엑셀 파일을 열 수 없습니다: %1").arg(failure_text(names.error())));
        } else {
            run_first_pass(excel_file, user_token);
        }
    } catch (const nlohmann::json::exception& e) {
        // Must stand before the std::exception handler, because nlohmann's exceptions derive from
        // that class and would be caught there under the general message.
        handle_exception(QStringLiteral("JSON decoding error: %1 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)")
                             .arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        // what() carries UTF-8, as fail() writes it with toStdString(), so fromUtf8 restores
        // Korean text intact.
        const QString d = QString::fromUtf8(e.what());
        if (is_type_error(e)) {
            handle_exception(QStringLiteral("Error code 403 - TypeError: %1 (관리자에게 문의시 에러코드와 엑셀파일을 보내주세요)").arg(d),
                             {QStringLiteral("TypeError details - TypeError: %1").arg(d),
                              QStringLiteral("Error location: %1").arg(location_)});
        } else {
            handle_exception(QStringLiteral("Error: %1 - 관리자에게 에러 내용과 엑셀파일을 보내주세요)").arg(d));
        }
    } catch (...) {
        handle_exception(QStringLiteral("Error: unknown failure - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"));
    }

    // The end, whatever ended the run: every item is already in the file. Rows that are there
    // without their question are easy to miss before an export: the closing line names them.
    forget_sheets();
    if (guard_.os_name() == QStringLiteral("MacOS")) guard_.force_memory_release();
    if (const QString unmade = run_unmade_rows_line(written_); !unmade.isEmpty()) app_logger().error(unmade);
    app_logger().info(QStringLiteral("★★★작업 완료!★★★"));
    finalize_processing();
}

void RunEngine::run_first_pass(const QString& excel_file, const QString& user_token) {
    RuntimeState& rt = runtime();
    const QStringList ids_문제 = get_passage_ids(kProblemList);
    const QStringList ids_자료 = get_passage_ids(kMaterialList);
    const auto state = get_combined_state();

    if (completion_count == 0)
        app_logger().info(QStringLiteral("\n★★★작업 시작 (출제 중엔 절대로 엑셀 파일을 열지 마세요)★★★\n"
                                         "※인공지능은 실수를 할 수 있습니다. 중요한 자료는 꼭 검토하세요.\n"));

    QString last_ticked;
    bool non_audio_ran = false;
    // STOP is tested before each type. A type skipped because it is unticked does not count for
    // last_ticked, which the second-pass decision below uses.
    for (const auto& [sheet_type, ticked] : state) {
        if (rt.abort_flag) {
            stop_processing();
            break;
        }
        if (!ticked) continue;
        last_ticked = sheet_type;
        if (sheet_type == AUDIO_KEY) {
            process_tts_sheet(sheet_type, ids_자료, user_token, excel_file);
        } else {
            non_audio_ran = true;
            process_other_sheet(sheet_type, ids_문제, ids_자료, user_token, excel_file);
        }
    }

    if (sel_.실모checked_var) {
        if (rt.abort_flag) {
            stop_processing();
            return;
        }
        // The mock test comes after all single types and has no part in the second pass.
        process_excel_실모(excel_file, false);
    }

    if (!rt.작업중단flag) ++completion_count;
    // From a count of 0 the increment gives 1 and a second pass may follow; from 1 it gives 2 and
    // none does. Only the last ticked type is tested by name: if it is audio or the same-form type
    // there is no second pass, but a same-form type followed by another ticked type is run again.
    const bool second = !rt.작업중단flag && non_audio_ran && completion_count == 1 && !rt.abort_flag &&
                        !last_ticked.contains(QStringLiteral("음성파일")) && !last_ticked.contains(SAME_FORM_TYPE);
    if (second) second_pass_somehow(excel_file, user_token);
}

// Walks the same types again except audio. Items that are already there are passed over by the row
// decision in process_item, so the requests go to those that still need making. As
// completion_count is no longer 0, process_other_sheet now also logs passage numbers it cannot
// find.
void RunEngine::second_pass_somehow(const QString& excel_file, const QString& user_token) {
    RuntimeState& rt = runtime();
    const QStringList ids_문제 = get_passage_ids(kProblemList);
    const QStringList ids_자료 = get_passage_ids(kMaterialList);
    for (const auto& [sheet_type, ticked] : get_combined_state()) {
        if (rt.abort_flag) {
            stop_processing();
            break;
        }
        if (!ticked || sheet_type == AUDIO_KEY) continue;
        process_other_sheet(sheet_type, ids_문제, ids_자료, user_token, excel_file);
    }
}

void RunEngine::process_other_sheet(const QString& sheet_type, const QStringList& ids_문제,
                                    const QStringList& ids_자료, const QString& user_token,
                                    const QString& excel_file) {
    RuntimeState& rt = runtime();
    const bool second_pass = completion_count != 0;
    // A destructor runs on every way out of the function: the normal end, the early return for a
    // missing source sheet and an exception. end_of_type must not throw, as an exception leaving a
    // destructor ends the program.
    struct TypeEnd {
        RunEngine* engine;
        ~TypeEnd() { engine->end_of_type(); }
    } type_end{this};

    location_ = QStringLiteral("process_other_sheet (%1)").arg(sheet_type);
    QString sheet = get_or_create_sheet(excel_file, sheet_type);
    const ItemSource source = item_source(sheet_type);
    const QStringList& ids = source.list_key == kMaterialList ? ids_자료 : ids_문제;

    // A sheet that does not exist gives an empty set, the same as a sheet without passages.
    auto existing_of = [&](const QString& name) {
        const xlsx::SheetContent* content = sheet_now(excel_file, name);
        return content ? get_existing_passage_ids(*content) : std::set<QString>{};
    };
    std::set<QString> existing = existing_of(sheet);

    // A word quiz is built from a word table, so the table is made first, with the same passage
    // numbers, and the quiz loop below then reads it from the workbook.
    if (!source.word_table.isEmpty()) {
        if (!second_pass)
            app_logger().info(source.word_table.startsWith(QStringLiteral("동반의어"))
                                  ? QStringLiteral("'동반의어문제'를 출제하기 위해 '동반의어'를 먼저 제작합니다. (이미 있는 경우 자동 스킵)")
                                  : QStringLiteral("'영영정의문제'를 출제하기 위해 '영영정의'를 먼저 제작합니다. (이미 있는 경우 자동 스킵)"));
        const QString table_sheet = get_or_create_sheet(excel_file, source.word_table);
        const std::set<QString> table_existing = existing_of(table_sheet);
        for (const QString& pid : ids) {
            if (rt.abort_flag) break;
            // Fetched anew for each passage: the grid may have changed the sheet since the last
            // one, and a pointer kept across items could dangle once the cache is cleared.
            const xlsx::SheetContent* waiting = sheet_now(excel_file, WAITING_SHEET);
            const std::optional<QString> passage =
                waiting ? find_passage_in_sheet(*waiting, pid, 1) : std::optional<QString>();
            if (!passage) {
                // Reported in the second pass only, so that one missing number does not produce
                // the same line in both passes.
                if (second_pass)
                    app_logger().error(QStringLiteral("●지문번호 '%1'가 '대기열'에 없습니다.").arg(pid));
                continue;
            }
            process_passage_for_sheet(pid, *passage, source.word_table, table_sheet, table_existing, excel_file,
                                      user_token);
        }
        // The quiz's own sheet and set again.
        sheet = get_or_create_sheet(excel_file, sheet_type);
        // The call for the table left the table's name in versioned_name; asking for the quiz's
        // sheet again has put the right name back.
        existing = existing_of(sheet);
    }

    if (!sheet_now(excel_file, source.sheet)) {
        app_logger().error(QStringLiteral("Sheet '%1' does not exist in the workbook.").arg(source.sheet));
        return;
    }

    const QString base = base_type(sheet_type);
    for (const QString& pid : ids) {
        if (rt.abort_flag) break;
        std::optional<QString> passage;
        // A hand-edited text takes precedence over the sheet. Its key is the passage number, " //
        // " and the base type, so number 12 is looked up as "12 // " followed by that type.
        auto manual = sel_.manual_edited_texts.find(pid + QStringLiteral(" // ") + base);
        if (manual != sel_.manual_edited_texts.end()) {
            passage = manual->second;
        } else if (const xlsx::SheetContent* src = sheet_now(excel_file, source.sheet)) {
            passage = find_passage_in_sheet(*src, pid, source.column);
        }
        if (!passage) {
            if (second_pass)
                app_logger().error(QStringLiteral("●지문번호 '%1'가 '%2'에 없습니다.").arg(pid, source.sheet));
            continue;
        }
        QString sent = *passage;
        if (sheet_type == SAME_FORM_TYPE) {
            load_last_copy_question();  // when it cannot, the sample of the launch checks stays
            // The text sent starts with the sample, so the bare passage is kept aside for column
            // B, where process_item puts it.
            original_passage = *passage;
            sent = 로딩된동형문제샘플() + QStringLiteral("\n\n#Your Passage\n") + *passage;
        }
        process_passage_for_sheet(pid, sent, sheet_type, sheet, existing, excel_file, user_token);
    }
}

void RunEngine::end_of_type() {
    // Every item is saved as it is written; the type's end renews the connection and hands
    // memory back.
    session_.reset_session();
    guard_.compress_memory();
    if (guard_.os_name() == QStringLiteral("Windows")) platform::trim_working_set();
}

void RunEngine::process_passage_for_sheet(const QString& passage_id, const QString& passage,
                                          const QString& sheet_type, const QString& sheet,
                                          const std::set<QString>& existing_passage_ids, const QString& excel_file,
                                          const QString&) {
    guard_.memory_limited(MemoryGuard::kItemLimitMb, [&] {
        process_item(passage_id, passage, sheet_type, sheet, existing_passage_ids, excel_file);
    });
}

// Makes one item from start to finish: decide on the row, get a text, cut it, save it. An item
// that needs nothing returns before any request is made, which is what makes repeated runs and the
// second pass cheap.
void RunEngine::process_item(const QString& passage_id, const QString& passage, const QString& sheet_type,
                             const QString& sheet, const std::set<QString>& existing, const QString& excel_file) {
    location_ = QStringLiteral("process_passage_for_sheet (%1, %2)").arg(sheet_type, passage_id);
    const xlsx::SheetContent* content = sheet_now(excel_file, sheet);
    if (!content) fail(xlsx::Error{xlsx::ErrorCode::NoSuchSheet, QStringLiteral("no sheet named '%1'").arg(sheet), {}, 0, sheet, {}});
    const TargetRow target = should_insert_result(passage_id, *content, existing);
    if (target.warned)
        app_logger().warning(
            QStringLiteral("Passage ID '%1' is in existing_passage_ids but not found in the sheet.").arg(passage_id));
    if (!target.insert) return;

    app_logger().info(QStringLiteral("●%1 - 출제중(%2)").arg(sheet_type, passage_id));

    std::optional<QString> result;
    bool premade = false;
    const ItemSource source = item_source(sheet_type);
    // Word quizzes are made locally; here `passage` is the text found in the quiz's source sheet,
    // and no request is sent.
    if (source.quiz_kind == QStringLiteral("type1") || source.quiz_kind == QStringLiteral("type2")) {
        result = 동반의어문제출제(passage, source.quiz_kind, rng_);
    } else if (source.quiz_kind == QStringLiteral("definition")) {
        result = 영영정의문제출제(passage, rng_);
    } else {
        const FetchOutcome out = fetch_and_retry_result(sheet_type, passage_id, passage);
        result = out.result;
        premade = out.premade;
    }
    // No text at all leaves the sheet untouched, whereas a text that cannot be cut marks the row
    // "Error" further down.
    if (!result || result->isEmpty()) {
        // A request ended by STOP leaves the item unfilled without an error.
        if (!runtime().abort_flag)
            app_logger().error(QStringLiteral("Failed to process passage_id %1").arg(passage_id));
        return;
    }

    const QString text = collapse_double_line_breaks(*result);
    const QString column_b = sheet_type.contains(SAME_FORM_TYPE) ? original_passage : passage;
    ParsedCells cells = process_result_based_on_sheet_type(text, sheet_type, passage, passage_id, premade,
                                                           nlp_for(sheet_type), rng_, app_logger());
    if (cells.cannot_cut()) {
        // One text that its parser cannot cut does not end the run: the item is "Error" and
        // a later run or the second pass makes it again.
        app_logger().error(cannot_cut_line(cells.reason, passage_id));
        // D and E are given empty strings rather than no value. They are therefore written, and a
        // refilled row loses old answers that would no longer match its C.
        cells = ParsedCells::three(QStringLiteral("Error"), QString(), QString());
    } else if (!cells.c || cells.c->trimmed().isEmpty()) {
        // An answer or a quiz without a question (a word table without a word to ask about) is
        // not made either: "Error" marks the row, which the second pass and a later run refill.
        app_logger().error(empty_question_line(passage_id, sheet_type));
        cells = ParsedCells::three(QStringLiteral("Error"), QString(), QString());
    }

    const int row = write_item(excel_file, sheet, passage_id, column_b, cells, existing);
    // Row 0 means that the second decision inside write_item found nothing to insert, so there is
    // no row to report at the end.
    if (row > 0) note_written(sheet, sheet_type, row, passage_id, !holds_no_question(cells.c));
    host_.grid().create_backup(excel_file);
    refresh_grid_if_showing(excel_file, sheet);
}

// Reads, decides and writes inside one store.modify call, so no grid edit can slip in between.
// Returns the row, or 0 when the item turned out not to be needed; a store failure is thrown.
int RunEngine::write_item(const QString& excel_file, const QString& sheet, const QString& passage_id,
                          const QString& column_b, const ParsedCells& cells, const std::set<QString>& existing) {
    auto& store = host_.grid().store();
    std::optional<CachedSheet> written;
    int row = 0;
    const auto status = store.modify(excel_file, [&](workbook::WorkbookEdit& edit) -> xlsx::Status {
        CachedSheet now;
        now.revision = edit.revision(sheet);
        auto kept = sheets_.find(sheet);
        // An equal revision means the cached content is what the file holds, which saves reading
        // the sheet again for every item.
        if (kept != sheets_.end() && kept->second.revision == now.revision) {
            now.content = kept->second.content;
        } else {
            auto read = edit.read_sheet(sheet);
            if (!read) return read.error();
            now.content = std::move(read).value();
        }
        // The row is decided again under the lock: the grid may have changed the sheet while
        // the item was being made.
        const TargetRow target = should_insert_result(passage_id, now.content, existing);
        if (!target.insert) return {};
        const int r = target.row;
        row = r;
        set_text_cell(now.content, r, 1, passage_id);
        set_text_cell(now.content, r, 2, column_b);
        // Cells without a value are not written below, so a one-value type would leave a former D
        // and E beside the new passage. C needs no clearing, as process_item always supplies it. A
        // refilled row keeps the columns that the new result does not set.
        if (!target.refill) {
            // A row newly given to this passage keeps nothing of what was there before.
            empty_cell(now.content, r, 4);
            empty_cell(now.content, r, 5);
        }
        if (cells.c) set_text_cell(now.content, r, 3, *cells.c);
        if (cells.d) set_text_cell(now.content, r, 4, *cells.d);
        if (cells.e) set_text_cell(now.content, r, 5, *cells.e);
        set_column_widths_a_to_e(now.content, {10, 80, 80, 20, 50});
        if (auto st = edit.replace_sheet(sheet, now.content); !st) return st;
        // The copy is stored under the revision the sheet will have after this edit, so the next
        // sheet_now accepts it without a read. `written` is filled only after replace_sheet
        // succeeds, and the cache is updated only once the whole edit has.
        now.revision = edit.next_revision();
        written = std::move(now);
        return {};
    });
    if (!status) fail(status.error());
    if (written) sheets_[sheet] = std::move(*written);
    return written ? row : 0;
}

void RunEngine::note_written(const QString& sheet, const QString& sheet_type, int row, const QString& passage_id,
                             bool made) {
    auto it = std::find_if(written_.begin(), written_.end(), [&](const WrittenSheet& w) { return w.sheet == sheet; });
    if (it == written_.end()) it = written_.insert(written_.end(), WrittenSheet{sheet, sheet_type, {}});
    // A later write to the same row replaces the earlier note. A row noted as not made in the
    // first pass and filled in the second thus counts as made in the closing line.
    it->rows[row] = {passage_id, made};
}

// Returns a pointer into the cache, or nullptr when the workbook has no such sheet; a failed read
// throws. The pointer is good only until the entry is replaced or the cache is cleared, so callers
// copy what they need before writing.
const xlsx::SheetContent* RunEngine::sheet_now(const QString& excel_file, const QString& sheet) {
    auto& store = host_.grid().store();
    auto kept = sheets_.find(sheet);
    if (kept != sheets_.end() && kept->second.revision == store.revision(excel_file, sheet))
        return &kept->second.content;
    bool missing = false;
    CachedSheet fresh;
    const auto status = store.read(excel_file, [&](workbook::WorkbookReader& reader) -> xlsx::Status {
        if (!reader.has_sheet(sheet)) {
            missing = true;
            return {};
        }
        auto content = reader.read_sheet(sheet);
        if (!content) return content.error();
        // Revision and content come from the same reader, so they belong together. They go into a
        // local first, and a failed read leaves the cached entry as it was.
        fresh.revision = reader.revision(sheet);
        fresh.content = std::move(content).value();
        return {};
    });
    if (!status) fail(status.error());
    if (missing) {
        sheets_.erase(sheet);
        return nullptr;
    }
    auto& slot = sheets_[sheet];
    slot = std::move(fresh);
    return &slot.content;
}

void RunEngine::forget_sheets() { sheets_.clear(); }

void RunEngine::refresh_grid_if_showing(const QString& excel_file, const QString& sheet) {
    ui([this, excel_file, sheet] {
        // The displayed sheet is checked when the call runs on the UI thread, because the user may
        // have switched sheets since it was posted.
        auto& grid = host_.grid();
        if (grid.get_sheetname() == sheet) grid.load_excel_into_treeview(excel_file, sheet);
    });
}

FetchOutcome RunEngine::fetch_and_retry_result(const QString& sheet_type, const QString& passage_id,
                                               const QString& passage) {
    FetchOutcome out;
    bool premade = false;
    for (int call = 0; call < kFetchCalls; ++call) {
        out = client_.fetch_result(sheet_type, passage_id, passage, sel_.existing_prompt, host_.selected_ai());
        premade = premade || out.premade;
        // Only a retry text leads to another call. An absent result, as after a cancelled request,
        // is handed back at once.
        if (!out.result || !is_retry_result(*out.result)) {
            out.premade = premade;
            return out;
        }
    }
    app_logger().info(QStringLiteral("지문번호 %1: %2번 모두 'Error' 결과를 받아 'Error'로 표시합니다.")
                          .arg(passage_id)
                          .arg(kFetchCalls));
    out.result = QStringLiteral("Error");
    // Once any call has reported premade data the flag stays true, even if the last answer did not
    // carry it.
    out.premade = premade;
    return out;
}

// Ordinary types use their own name as the sheet name. The same-form type gets a name from
// next_same_form_sheet, and a sheet with the bare type name may be renamed to "동형문제 1회" in the
// same edit.
QString RunEngine::get_or_create_sheet(const QString& excel_file, const QString& sheet_type) {
    auto& store = host_.grid().store();
    QString name = sheet_type;
    bool created = false;
    bool renamed = false;
    const bool same_form = sheet_type == SAME_FORM_TYPE;
    const auto status = store.modify(excel_file, [&](workbook::WorkbookEdit& edit) -> xlsx::Status {
        const QStringList names = edit.sheet_names();
        if (same_form) {
            // The second pass fills the sheet that this run's first pass made.
            if (run_same_form_sheet_ && names.contains(*run_same_form_sheet_)) {
                name = *run_same_form_sheet_;
                return {};
            }
            bool rename_bare = false;
            name = next_same_form_sheet(names, &rename_bare);
            if (rename_bare) {
                if (auto st = edit.rename_sheet(SAME_FORM_TYPE, QStringLiteral("동형문제 1회")); !st) return st;
                renamed = true;
            }
        }
        if (!edit.has_sheet(name)) {
            auto added = edit.add_sheet(name, -1);
            if (!added) return added.error();
            created = true;
        }
        return {};
    });
    if (!status) fail(status.error());
    if (same_form) run_same_form_sheet_ = name;
    versioned_name = name;
    // After a rename, an entry cached under the old name would describe a sheet that no longer has
    // it, so the whole cache goes.
    if (created || renamed) {
        forget_sheets();
        auto& grid = host_.grid();
        grid.update_sheet_selector(excel_file, [this, excel_file, renamed] {
            auto& g = host_.grid();
            QString shown = g.previous_sheet_selection();
            if (renamed && shown == SAME_FORM_TYPE) {
                // The sheet on display was renamed: the grid follows it under its new name.
                shown = QStringLiteral("동형문제 1회");
                g.sheet_selector().set_current(shown);
                g.load_excel_into_treeview(excel_file, shown);
                return;
            }
            // Puts the earlier selection back after the list was rebuilt, but only if that sheet
            // is still listed.
            if (g.sheet_selector().values().contains(shown)) g.sheet_selector().set_current(shown);
        });
    }
    return name;
}

// For the type that needs the real pipeline this can throw. process_item does not catch it, so a
// failed load is not handled like a text that cannot be cut.
const platform::NlpPipeline& RunEngine::nlp_for(const QString& sheet_type) { return pipeline_for(sheet_type); }

}  // namespace sorvik::generation

// A run engine wired to the real workbook store and grid logic, a host that records what
// reaches the widgets (and on which thread), and the development server over real HTTP.
#pragma once

#include "client_fixture.h"
#include "support/event_pump.h"
#include "support/log_gate.h"

#include "generation/memory_guard.h"
#include "generation/run_engine.h"
#include "platform/keep_awake.h"
#include "platform/xlsx.h"
#include "shared/app_paths.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvik::test {

namespace xlsx = sorvik::platform::xlsx;

// Makes a text cell; its neighbour makes a numeric one. make_workbook writes text cells only, so a
// test that needs a real number in a cell builds CellRows itself and calls make_workbook_cells.
inline xlsx::Cell T(const QString& text) { return xlsx::Cell::make_text(text); }
inline xlsx::Cell N(double value) { return xlsx::Cell::make_number(value); }
using CellRows = std::vector<std::vector<xlsx::Cell>>;

// Answers both file questions with an empty name and collects errors and infos alike in `boxes` as
// "title: text". The list has no lock, so read it only while no other thread can be showing a box.
class RecordingGridHost : public workbook::GridHost {
public:
    void show_error(const QString& title, const QString& text) override { boxes << title + ": " + text; }
    void show_info(const QString& title, const QString& text) override { boxes << title + ": " + text; }
    QString ask_open_file_name(const QString&) override { return {}; }
    QString ask_save_file_name(const QString&) override { return {}; }
    QStringList boxes;
};

// What reached the widgets, in order, each with the thread that ran it.
struct UiEvent {
    QString what;
    std::thread::id thread;
};

// Stands in for the window during a run: widget calls become named events through note(), and
// settings come from fixed values or public fields a test fills beforehand. Only `events` and the
// speech client are locked; `selections` and the two flags are plain fields.
class RecordingRunHost : public generation::RunHost {
public:
    explicit RecordingRunHost(workbook::WorkbookGrid& grid) : grid_(grid) {}

    void post_to_ui(std::function<void()> fn) override {
        // Queued even when the caller is already on the UI thread, so `fn` runs only once the
        // event loop is pumped. A test that blocks without pumping never sees its effect.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    }
    workbook::GridServices& grid() override { return grid_; }
    QString username() const override { return QStringLiteral("teacher"); }
    QString selected_ai() const override { return QStringLiteral("gpt-4o"); }
    generation::RunSelections run_selections() override { return selections; }
    void start_progress() override {
        note("start_progress");
        progress_running = true;
    }
    void stop_progress() override {
        note("stop_progress");
        progress_running = false;
    }
    void set_stop_enabled(bool enabled) override {
        note(enabled ? "stop_enabled" : "stop_disabled");
        stop_enabled = enabled;
    }
    void show_info(const QString& title, const QString& text) override { note("info: " + title + ": " + text); }
    void show_error(const QString& title, const QString& text) override { note("error: " + title + ": " + text); }
    void save_dialog_state() override { note("save_dialog_state"); }
    void close_make_questions_dialog() override { note("close_make_questions_dialog"); }
    void clear_manual_edited_texts() override { note("clear_manual_edited_texts"); }
    std::shared_ptr<platform::SpeechClient> openai_client() const override {
        // The pointer is copied under the lock, so a caller keeps its client alive even if another
        // thread replaces it straight afterwards.
        std::lock_guard lock(client_mutex);
        return speech_client;
    }
    void set_openai_client(std::shared_ptr<platform::SpeechClient> client) override {
        std::lock_guard lock(client_mutex);
        speech_client = std::move(client);
    }
    // "파일 이름 중복": answered by `file_exists_answer` (a closed window without it).
    void custom_file_exists_dialog(const QString& name,
                                   std::function<void(const generation::ExistingFileAnswer&)> answer) override {
        note("file_exists: " + name);
        // The answer is given before this call returns and on the calling thread, with no wait for
        // a window.
        answer(file_exists_answer ? file_exists_answer(name) : generation::ExistingFileAnswer{});
    }
    std::function<generation::ExistingFileAnswer(const QString&)> file_exists_answer;
    mutable std::mutex client_mutex;
    std::shared_ptr<platform::SpeechClient> speech_client;

    // Stores the id of the thread that calls it, which lets a test tell UI calls from worker
    // calls. The mutex is not recursive, so do not call this while holding it.
    void note(const QString& what) {
        std::lock_guard lock(mutex);
        events.push_back({what, std::this_thread::get_id()});
    }
    // Returns a copy, so the caller can walk the events without the lock while a run goes on
    // adding more.
    std::vector<UiEvent> snapshot() {
        std::lock_guard lock(mutex);
        return events;
    }
    QStringList names() {
        QStringList out;
        for (const auto& e : snapshot()) out << e.what;
        return out;
    }

    generation::RunSelections selections;
    bool progress_running = false;
    bool stop_enabled = false;
    std::mutex mutex;
    std::vector<UiEvent> events;

private:
    workbook::WorkbookGrid& grid_;
};


using Rows = std::vector<QStringList>;

// Drives a whole run: make_workbook saves the file, builds the engine and loads the grid, select
// ticks the types, run_and_wait runs to the end, and sheet reads the result back from disk.
// `grid`, `host`, `guard` and `engine` are null until build() has run, so select cannot come
// first.
class RunTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        path = QDir(home->path()).filePath("과제.xlsx");
        // The observer captures `this` and may be called from a thread other than the test's,
        // hence the separate mutex. TearDown has to remove it before the fixture goes.
        platform::set_keep_awake_observer([this](bool on, std::thread::id t) {
            std::lock_guard lock(keep_awake_mutex);
            keep_awake.push_back({on ? "prevent_sleep" : "allow_sleep", t});
        });
        main_thread = std::this_thread::get_id();
        runtime().is_logged_in = true;
    }
    void TearDown() override {
        // The engine goes first, while the objects it was built on still exist and the observer is
        // still in place for anything it reports on its way out.
        engine.reset();
        platform::set_keep_awake_observer({});
        DevServerTest::TearDown();
    }

    // Writes the workbook: "대기열" with `waiting` rows, then the other sheets.
    void make_workbook(const Rows& waiting, const std::vector<std::pair<QString, CellRows>>& sheets = {}) {
        CellRows cells;
        for (const auto& row : waiting) {
            cells.emplace_back();
            // An empty string becomes an empty cell, which make_workbook_cells then skips: {"1",
            // "", "x"} fills A and C and leaves B absent rather than holding empty text.
            for (const auto& v : row) cells.back().push_back(v.isEmpty() ? xlsx::Cell() : T(v));
        }
        make_workbook_cells(cells, sheets);
    }
    // The ASSERT lines leave only this helper, so after a failure here the calling test carries on
    // unless it checks for it.
    void make_workbook_cells(const CellRows& waiting, const std::vector<std::pair<QString, CellRows>>& sheets = {}) {
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        ASSERT_TRUE(wb.ok());
        std::vector<std::pair<QString, CellRows>> all{{QStringLiteral("대기열"), waiting}};
        all.insert(all.end(), sheets.begin(), sheets.end());
        for (const auto& [name, rows] : all) {
            // The first sheet exists since create(), so only the others are added. An entry in
            // `sheets` with that same name would replace the waiting rows.
            if (name != QStringLiteral("대기열")) {
                ASSERT_TRUE(wb->add_sheet(name).ok());
            }
            xlsx::SheetContent s;
            // Vector indexes start at 0 and sheet positions at 1, so rows[0][2] lands in row 1,
            // column 3.
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].empty()) s.at(int(r) + 1, int(c) + 1) = rows[r][c];
            ASSERT_TRUE(wb->replace_sheet(name, s).ok());
        }
        ASSERT_TRUE(wb->save_as(path).ok());
        runtime().excel_file = path;
        // The grid must exist before its selector and table are filled below.
        build();
        auto names = workbook::workbook_store().sheet_names(path);
        ASSERT_TRUE(names.ok());
        grid->sheet_selector().set_values(*names);
        grid->sheet_selector().set_current(QStringLiteral("대기열"));
        grid->load_excel_into_treeview(path, QStringLiteral("대기열"));
    }

    void build() {
        // Builds once per test: a second workbook in the same test keeps the same grid, host and
        // engine, with the events recorded so far.
        if (engine) return;
        grid = std::make_unique<workbook::WorkbookGrid>(grid_host);
        host = std::make_unique<RecordingRunHost>(*grid);
        // A fixed reading of 100 and a fixed system name keep the memory use and platform of the
        // test machine out of the run.
        guard = std::make_unique<generation::MemoryGuard>(session, QStringLiteral("Linux"), [] { return 100.0; });
        engine = std::make_unique<generation::RunEngine>(*host, session, options, *guard);
    }

    // Ticks these keys (question types first, then material types) with their lists.
    void select(const QStringList& problems, const QStringList& materials, const QStringList& ids_문제,
                const QStringList& ids_자료 = {}) {
        auto& s = host->selections;
        s.문제checkbox_vars.clear();
        s.자료checkbox_vars.clear();
        for (const auto& k : problems) s.문제checkbox_vars.push_back({k, true});
        for (const auto& k : materials) s.자료checkbox_vars.push_back({k, true});
        // The group's own tick follows its list: it is on as soon as one key is given.
        s.문제checked_var = !problems.isEmpty();
        s.자료checked_var = !materials.isEmpty();
        // Started as arrays so that an empty list is stored as [] and not as null.
        nlohmann::ordered_json a = nlohmann::ordered_json::array(), b = nlohmann::ordered_json::array();
        for (const auto& id : ids_문제) a.push_back(id.toStdString());
        for (const auto& id : ids_자료) b.push_back(id.toStdString());
        // Replaces the whole object, so no passage list of an earlier select stays behind.
        s.collected_data = {{"지문번호모음_문제출제", a}, {"지문번호모음_자료제작", b}};
    }

    // Pumps the UI thread until `done` holds (or 60 s pass).
    bool pump_until(const std::function<bool()>& done, int ms = 60000) { return test::pump_until(done, ms); }

    // Starts a run from the dialog and waits for its end.
    void run_and_wait(const std::function<void()>& while_running = {}) {
        engine->completion_count = 0;  // a new opening of the Make Questions dialog
        engine->저장후run_processing_thread();
        // Called on the test's thread right after the start, before this helper pumps anything:
        // calls the worker has queued for the UI are still waiting unless the callback pumps them
        // itself.
        if (while_running) while_running();
        // A run of every type on a loaded machine can take minutes: the limit only ends a run that
        // never ends.
        ASSERT_TRUE(pump_until([&] { return !engine->worker_running(); }, 600000));
        // The queued calls of the finalisation.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Reads the saved file through the store, not the grid, so it shows what was written to disk.
    // A failed read marks the test as failed and gives no rows.
    Rows sheet(const QString& name) {
        auto rows = workbook::workbook_store().read_texts(path, name);
        EXPECT_TRUE(rows.ok()) << name.toStdString();
        if (!rows.ok()) return {};
        Rows out = rows->dense();
        // Short rows are padded to five columns so that tests can index r[0] to r[4]; longer rows
        // keep their length.
        for (auto& r : out)
            while (r.size() < 5) r << QString();
        return out;
    }
    // A failed read gives an empty list without failing the test, unlike sheet().
    QStringList sheet_names() {
        auto names = workbook::workbook_store().sheet_names(path);
        return names.ok() ? *names : QStringList();
    }
    QStringList infos() const {
        QStringList out;
        for (const auto& r : log->records()) out << r.message;
        return out;
    }
    // One "sheet_type:title" entry for each passage request the development server received.
    std::vector<std::string> sent_sheet_types() {
        std::vector<std::string> out;
        for (const auto& r : gen().requests(dev::kProcessPassage)) out.push_back(r.field("sheet_type") + ":" + r.field("title"));
        return out;
    }

    QString path;
    RecordingGridHost grid_host;
    std::unique_ptr<workbook::WorkbookGrid> grid;
    std::unique_ptr<RecordingRunHost> host;
    generation::HttpSession session;
    generation::OptionRecord options;
    std::unique_ptr<generation::MemoryGuard> guard;
    // Declared after the objects it is built on, so it is also destroyed before them.
    std::unique_ptr<generation::RunEngine> engine;
    std::thread::id main_thread;
    std::mutex keep_awake_mutex;
    std::vector<UiEvent> keep_awake;
};

}  // namespace sorvik::test

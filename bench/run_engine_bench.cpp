// The run engine's cost per item on the large benchmark workbook, against one plain save.
//   bench_run_engine FILE [ITEMS]
// FILE is a copy of the workbook that bench/make_large_workbook.py writes; it is changed.
// The development server answers every request at once, so what is measured is the engine's
// own work per item: the target row, the request on 127.0.0.1, the parse, the one
// read-change-save through the store, the backup copy. A plain save is the grid's
// save_treeview_to_excel of a 200-row sheet (write one sheet, save, backup copy).
// Prints the median plain save, the time per item and their ratio.
// HOME should point at a scratch folder: the backups go to its app-data folder.
#include "bench_measure.h"
#include "quiet_grid_host.h"
#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "generation/memory_guard.h"
#include "generation/run_engine.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/settings.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace sorvik;
using Clock = std::chrono::steady_clock;

using namespace sorvik::bench;

namespace {

class BenchRunHost : public generation::RunHost {
public:
    explicit BenchRunHost(workbook::WorkbookGrid& grid) : grid_(grid) {}
    void post_to_ui(std::function<void()> fn) override {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
    }
    workbook::GridServices& grid() override { return grid_; }
    QString username() const override { return QStringLiteral("teacher"); }
    QString selected_ai() const override { return QStringLiteral("gpt-4o"); }
    generation::RunSelections run_selections() override { return selections; }
    void start_progress() override {}
    void stop_progress() override {}
    void set_stop_enabled(bool) override {}
    void show_info(const QString&, const QString&) override {}
    void show_error(const QString& t, const QString& x) override { std::fprintf(stderr, "%s: %s\n", qPrintable(t), qPrintable(x)); }
    std::shared_ptr<platform::SpeechClient> openai_client() const override { return nullptr; }
    void set_openai_client(std::shared_ptr<platform::SpeechClient>) override {}
    void custom_file_exists_dialog(const QString&,
                                   std::function<void(const generation::ExistingFileAnswer&)> answer) override {
        answer({});
    }
    generation::RunSelections selections;

private:
    workbook::WorkbookGrid& grid_;
};

// Notes when each item starts ("●… - 출제중(n)").
class ItemClock : public LogHandler {
public:
    void emit(const LogRecord& r) override;
    std::mutex mutex;
    std::vector<Clock::time_point> starts;
    std::vector<double> cpu;
};

void ItemClock::emit(const LogRecord& r) {
    if (!r.message.startsWith(QStringLiteral("●"))) return;
    std::lock_guard lock(mutex);
    starts.push_back(Clock::now());
    cpu.push_back(cpu_seconds());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_run_engine FILE [ITEMS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int items = argc > 2 ? std::max(3, std::atoi(argv[2])) : 20;
    ensure_app_data_dirs();
    auto& store = workbook::workbook_store();
    const QString sheet = QStringLiteral("빈칸추론_Normal");

    // The items refill rows of a full 200-row sheet: their C is "Error".
    auto st = store.modify(path, [&](workbook::WorkbookEdit& e) -> platform::xlsx::Status {
        auto c = e.read_sheet(sheet);
        if (!c) return c.error();
        for (int r = 1; r <= items; ++r) c->at(r, 3) = platform::xlsx::Cell::make_text(QStringLiteral("Error"));
        return e.replace_sheet(sheet, std::move(c).value());
    });
    if (!st) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(st.error().message));
        return 1;
    }

    // One plain save: the grid's save of the same sheet, median of five.
    QuietGridHost grid_host;
    workbook::WorkbookGrid grid(grid_host);
    runtime().excel_file = path;
    grid.load_excel_into_treeview(path, sheet);
    std::vector<double> saves, save_cpu;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        const double c0 = cpu_seconds();
        if (!grid.save_treeview_to_excel(path, sheet)) return 1;
        saves.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        save_cpu.push_back(cpu_seconds() - c0);
    }
    const double plain = median(saves);
    const double plain_cpu = median(save_cpu);

    // The run: the development server answers at once.
    dev::DevServer server;
    if (server.start() == 0) return 1;
    Settings s = settings();
    s.base_url = QString::fromStdString(server.base_url());
    set_settings(s);
    runtime().user_token = QString::fromStdString(server.accounts().token);
    runtime().is_logged_in = true;

    auto names = store.sheet_names(path);
    grid.sheet_selector().set_values(*names);
    grid.sheet_selector().set_current(QStringLiteral("대기열"));
    grid.load_excel_into_treeview(path, QStringLiteral("대기열"));

    BenchRunHost host(grid);
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (int i = 1; i <= items; ++i) ids.push_back(std::to_string(i));
    host.selections.문제checkbox_vars = {{sheet, true}};
    host.selections.문제checked_var = true;
    host.selections.collected_data = {{"지문번호모음_문제출제", ids}, {"지문번호모음_자료제작", nlohmann::ordered_json::array()}};

    generation::HttpSession session;
    generation::OptionRecord options;
    generation::MemoryGuard guard(session, QStringLiteral("Linux"));
    generation::RunEngine engine(host, session, options, guard);
    auto clock = std::make_shared<ItemClock>();
    app_logger().add_handler(clock);

    const auto t_run = Clock::now();
    engine.저장후run_processing_thread();
    while (engine.worker_running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto t_end = Clock::now();
    QCoreApplication::processEvents();
    app_logger().remove_handler(clock);

    std::lock_guard lock(clock->mutex);
    if (static_cast<int>(clock->starts.size()) != items) {
        std::fprintf(stderr, "expected %d items, saw %zu\n", items, clock->starts.size());
        return 1;
    }
    // From the start of the first item to the start of the last: whole item cycles only.
    const double per_item =
        std::chrono::duration<double>(clock->starts.back() - clock->starts.front()).count() / (items - 1);
    const double per_item_cpu = (clock->cpu.back() - clock->cpu.front()) / (items - 1);
    std::printf("plain save (grid, 200-row sheet, backup): %.4f s wall, %.4f s cpu\n", plain, plain_cpu);
    std::printf("run: %d items in %.3f s; per item %.4f s wall, %.4f s cpu (server included)\n", items,
                std::chrono::duration<double>(t_end - t_run).count(), per_item, per_item_cpu);
    std::printf("per item / plain save: %.2f wall, %.2f cpu\n", per_item / plain, per_item_cpu / plain_cpu);
    std::printf("requests sent: %zu\n", server.generation().received());
    return 0;
}

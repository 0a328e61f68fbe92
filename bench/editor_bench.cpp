// Timing of the question editor's type moves on a large workbook, against one whole read of it:
//   bench_editor FILE [REPEATS]
// The file gets one row with a key only its last sheet holds and one with a key only "대기열"
// holds. Then, REPEATS times each (median printed): WorkbookStore::read_copy of the file; "first
// type" from the last sheet's row (every sheet is tried, the match is the last one); "last type"
// from the row of "대기열" (every sheet in reverse). HOME should point at a scratch folder.
#include "bench_measure.h"
#include "quiet_grid_host.h"
#include "editor/editor_logic.h"
#include "editor/editor_view.h"
#include "shared/app_paths.h"
#include "shared/runtime.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::editor;

using namespace sorvik::bench;

namespace {

// The editor's view without a window: boxes in memory, the grid selection as an id.
class BenchView : public EditorView {
public:
    QString box_text(int box) const override { return boxes[box]; }
    void set_box_text(int box, const QString& text) override { boxes[box] = text; }
    void set_box_look(int, BoxLook) override {}
    void focus_box(int) override {}
    void set_box_font_size(int) override {}
    void set_explanation_red(bool) override {}
    void set_highlights(int, const std::vector<Span>&) override {}
    QString type_display() const override { return type; }
    void set_type_display(const QString& sheet) override { type = sheet; }
    void set_mock_menus(const std::optional<MockMenus>&) override {}
    std::optional<std::pair<QString, QString>> mock_values() const override { return std::nullopt; }
    void set_level_menu(const LevelChoice&) override {}
    void set_server_buttons(const ServerButtons&) override {}
    void set_option_button(bool) override {}
    void set_guidance(const QString&) override {}
    int selected_grid_row() const override { return selected; }
    void select_grid_row(int id) override { selected = id; }
    QSize window_size() const override { return {1250, 680}; }
    void close_window() override {}
    void show_info(const QString&, const QString&) override {}
    void show_warning(const QString&, const QString&) override {}
    void show_error(const QString& t, const QString& x) override { std::fprintf(stderr, "%s: %s\n", qPrintable(t), qPrintable(x)); }
    bool ask_yes_no(const QString&, const QString&) override { return true; }
    std::optional<bool> ask_yes_no_cancel(const QString&, const QString&) override { return false; }

    BoxTexts boxes;
    QString type;
    int selected = 0;
};

const QString LAST_KEY = QStringLiteral("bench-last-sheet-only");
const QString WAITING_KEY = QStringLiteral("bench-waiting-only");

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor FILE [REPEATS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    ensure_app_data_dirs();
    WorkbookStore& store = workbook_store();

    // One row per key, after the last row of its sheet.
    QStringList names;
    auto st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        names = e.sheet_names();
        for (const auto& [sheet, key] : {std::pair{names.back(), LAST_KEY}, std::pair{names.front(), WAITING_KEY}}) {
            auto content = e.read_sheet(sheet);
            if (!content) return content.error();
            xlsx::SheetContent c = std::move(content.value());
            const int row = static_cast<int>(texts_of(c).size()) + 1;
            c.at(row, 1) = xlsx::Cell::make_text(key);
            c.at(row, 2) = xlsx::Cell::make_text(QStringLiteral("bench passage"));
            if (auto s = e.replace_sheet(sheet, std::move(c)); !s) return s;
        }
        return {};
    });
    if (!st) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(st.error().message));
        return 1;
    }

    QuietGridHost host;
    WorkbookGrid grid(host);
    UndoManager undo(grid, [](const QString&) {});
    BenchView view;
    EditorLogic logic(grid, undo, view, {});
    runtime().excel_file = path;

    auto open_on = [&](const QString& sheet, const QString& key) {
        grid.sheet_selector().set_values(names);
        grid.sheet_selector().set_current(sheet);
        grid.load_excel_into_treeview(path, sheet);
        runtime().sheet_name = sheet;
        for (const GridRow& r : grid.treeview().rows())
            if (r.values.value(0) == key) view.selected = r.id;
        logic.open(view.selected);
    };

    std::vector<double> copy_times, first_times, last_times;
    for (int i = 0; i < repeats; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        auto copy = store.read_copy(path);
        copy_times.push_back(seconds_since(t0));
        if (!copy.ok()) return 1;

        open_on(names.back(), LAST_KEY);
        t0 = std::chrono::steady_clock::now();
        logic.처음유형();
        first_times.push_back(seconds_since(t0));
        if (grid.get_sheetname() != names.back() || view.boxes[0] != LAST_KEY) {
            std::fprintf(stderr, "first type ended on %s\n", qPrintable(grid.get_sheetname()));
            return 1;
        }

        open_on(names.front(), WAITING_KEY);
        t0 = std::chrono::steady_clock::now();
        logic.끝유형();
        last_times.push_back(seconds_since(t0));
        if (grid.get_sheetname() != names.front() || view.boxes[0] != WAITING_KEY) {
            std::fprintf(stderr, "last type ended on %s\n", qPrintable(grid.get_sheetname()));
            return 1;
        }
    }
    const double copy = median(copy_times);
    std::printf("sheets %lld, repeats %d (median seconds)\n", static_cast<long long>(names.size()), repeats);
    std::printf("read_copy             %.3f\n", copy);
    std::printf("first type from last  %.3f  (%.2f x read_copy)\n", median(first_times), median(first_times) / copy);
    std::printf("last type from 대기열  %.3f  (%.2f x read_copy)\n", median(last_times), median(last_times) / copy);
    return 0;
}

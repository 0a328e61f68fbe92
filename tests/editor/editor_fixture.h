// The editor's logic over a real grid and workbook, with a plain view that records what the
// window would show and answers the boxes from a queue.
#pragma once

#include "editor/editor_logic.h"
#include "editor/editor_view.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"
#include "workbook/ui/standard_grid_host.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace sorvik::editor::test {

using Rows = std::vector<QStringList>;

// Each literal is decoded as UTF-8, so Hangul and circled digits survive. One value stands for one
// column, starting at column A, and "" gives an empty cell.
inline QStringList row(std::initializer_list<const char*> values) {
    QStringList out;
    for (const char* v : values) out << QString::fromUtf8(v);
    return out;
}

// One box the logic put up. `kind` is the word texts() filters on: "info", "warning", "error",
// "yesno" or "yesnocancel".
struct Shown {
    QString kind, title, text;
};

// Setters store what the logic sends and getters hand the stored values back. The fields are
// public so that a test can also play the user, for example by writing boxes[2] before a save.
// Writing a field notifies nobody, so the test must call the matching logic method itself.
class PlainView : public EditorView {
public:
    explicit PlainView(workbook::GridModel& grid) : grid_(grid) {}

    // The index goes into the array unchecked, so it must lie between 0 and BOX_COUNT - 1.
    QString box_text(int box) const override { return boxes[box]; }
    void set_box_text(int box, const QString& text) override { boxes[box] = text; }
    void set_box_look(int box, BoxLook look) override { looks[box] = look; }
    void focus_box(int box) override { focused = box; }
    void set_box_font_size(int size) override { font_size = size; }
    void set_explanation_red(bool red) override { explanation_red = red; }
    void set_highlights(int box, const std::vector<Span>& spans) override { highlights[box] = spans; }
    QString type_display() const override { return type; }
    void set_type_display(const QString& sheet) override { type = sheet; }
    // Replaces the menus as a whole; nullopt takes them away. Both count as a build, while
    // set_level_menu leaves the count alone.
    void set_mock_menus(const std::optional<MockMenus>& m) override {
        menus = m;
        ++menu_builds;
    }
    std::optional<std::pair<QString, QString>> mock_values() const override {
        if (!menus) return std::nullopt;
        return std::pair{menus->type, menus->level.level};
    }
    void set_level_menu(const LevelChoice& level) override {
        // Without menus the level is dropped, so a stray call cannot bring menus into being.
        if (menus) menus->level = level;
    }
    void set_server_buttons(const ServerButtons& b) override { buttons = b; }
    void set_option_button(bool enabled) override { option = enabled; }
    void set_guidance(const QString& text) override { guidance = text; }
    int selected_grid_row() const override { return selected; }
    void select_grid_row(int id) override { selected = id; }
    QSize window_size() const override { return size; }
    void close_window() override { closed = true; }
    void show_info(const QString& t, const QString& x) override { shown.push_back({"info", t, x}); }
    void show_warning(const QString& t, const QString& x) override { shown.push_back({"warning", t, x}); }
    void show_error(const QString& t, const QString& x) override { shown.push_back({"error", t, x}); }
    bool ask_yes_no(const QString& t, const QString& x) override {
        shown.push_back({"yesno", t, x});
        // A yes/no box has no third result, so a queued nullopt and an empty queue both come out
        // as No.
        return next_answer().value_or(false);
    }
    std::optional<bool> ask_yes_no_cancel(const QString& t, const QString& x) override {
        shown.push_back({"yesnocancel", t, x});
        // An empty queue reads as Cancel here, so a question the test did not expect is never
        // answered Yes.
        return next_answer();
    }

    // Takes answers from the front, one per question: {nullopt, false} cancels the first box and
    // says No to the second.
    std::optional<bool> next_answer() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // The texts of the boxes shown, in order.
    QStringList texts(const QString& kind = {}) const {
        QStringList out;
        for (const auto& s : shown)
            if (kind.isEmpty() || s.kind == kind) out << s.text;
        return out;
    }
    // Picks a menu value as the user would.
    void pick_type(const QString& t) { menus->type = t; }
    // Needs menus to be present, since the optional is not tested. Only the stored value changes;
    // the rules run once the test calls 실모유형변경.
    void pick_level(const QString& l) { menus->level.level = l; }

    std::array<QString, BOX_COUNT> boxes;
    std::array<BoxLook, BOX_COUNT> looks{};
    std::map<int, std::vector<Span>> highlights;
    // -1 means no box has had the focus yet, because 0 is a real box.
    int focused = -1;
    int font_size = 0;
    bool explanation_red = false;
    QString type, guidance;
    std::optional<MockMenus> menus;
    int menu_builds = 0;
    ServerButtons buttons;
    bool option = false;
    // Holds a grid row id, not a position; 0 stands for no selection.
    int selected = 0;
    QSize size{1250, 680};
    bool closed = false;
    std::vector<Shown> shown;
    std::deque<std::optional<bool>> answers;

private:
    workbook::GridModel& grid_;
};

// A test calls open_workbook, then open_editor_at, then methods of `logic`, and checks `view`,
// `runtime()` or the file. SetUp builds the grid first because the undo manager, the view and the
// logic are all given references to it or its tree.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime state outlives a single test, so it is reset at both ends; a processing_flag
        // left set would make the next test's saves and moves be refused.
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        grid = std::make_unique<workbook::WorkbookGrid>(host);
        // `path` is still empty here. The callback captures `this`, so it reads the path that
        // open_workbook has set by the time it is called.
        undo = std::make_unique<workbook::UndoManager>(*grid, [this](const QString& s) {
            grid->sheet_selector().set_current(s);
            grid->load_excel_into_treeview(path, s);
        });
        view = std::make_unique<PlainView>(grid->treeview());
        EditorHooks hooks;
        // Records the request and reports a start, but runs nothing, so processing_flag stays set
        // until the test clears it.
        hooks.start_action = [this](const ActionRequest& r) {
            started.push_back(r);
            return true;
        };
        hooks.call_launcher = [this](const QString& l) { launchers << l; };
        hooks.show_help = [this](const QString& t) { helps << t; };
        logic = std::make_unique<EditorLogic>(*grid, *undo, *view, std::move(hooks));
    }
    void TearDown() override {
        // Taken down in reverse order of building, so nothing is left holding a reference to a
        // destroyed object.
        logic.reset();
        undo.reset();
        grid.reset();
        runtime().reset();
    }

    // A workbook with these sheets, opened in the grid on `sheet`.
    void open_workbook(const std::vector<std::pair<QString, Rows>>& sheets, const QString& sheet) {
        path = QDir(home.path()).filePath(QStringLiteral("book.xlsx"));
        sorvik::test::make_workbook(path, sheets);
        runtime().excel_file = path;
        show(sheet);
    }
    // Also switches sheets in the middle of a test. It does not touch the editor, so
    // open_editor_at has to follow before the boxes match the new sheet.
    void show(const QString& sheet) {
        grid->sheet_selector().set_values(workbook::workbook_store().sheet_names(path).value());
        grid->sheet_selector().set_current(sheet);
        grid->load_excel_into_treeview(path, sheet);
        runtime().sheet_name = sheet;
    }
    // Opens the editor on the grid row at `position`.
    void open_editor_at(int position) {
        // Positions count from 0 and are not checked. The selection is set before open() so that
        // later calls asking the view for the selected row get this same row.
        view->selected = grid->treeview().rows()[position].id;
        logic->open(view->selected);
    }
    int selected_position() const { return grid->treeview().position_of(view->selected); }
    // Reads through the workbook store, not the grid, so a test sees what was written and not
    // merely what is displayed.
    Rows file_rows(const QString& sheet) const { return workbook::workbook_store().read_texts(path, sheet).value().dense(); }

    sorvik::test::TempHome home;
    // Declared before `grid`, which is constructed with it, so it is also destroyed after it.
    workbook::StandardGridHost host;
    std::unique_ptr<workbook::WorkbookGrid> grid;
    std::unique_ptr<workbook::UndoManager> undo;
    std::unique_ptr<PlainView> view;
    std::unique_ptr<EditorLogic> logic;
    std::vector<ActionRequest> started;
    QStringList launchers, helps;
    QString path;
};

}  // namespace sorvik::editor::test

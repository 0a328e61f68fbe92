// The real window "문제 검토창" over a real grid and a workbook on disk, with its message boxes
// answered (and recorded) through the dialog seam.
#pragma once

#include "editor/ui/question_editor_window.h"
#include "shared/app_paths.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"
#include "workbook/ui/standard_grid_host.h"
#include "workbook/undo_manager.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sorvik::editor::test {

using Rows = std::vector<QStringList>;

inline QString U(const char* s) { return QString::fromUtf8(s); }
// Builds one sheet row with a cell per argument; an empty literal stays as an empty cell, so later
// columns keep their place.
inline QStringList row(std::initializer_list<const char*> v) {
    QStringList out;
    for (const char* s : v) out << U(s);
    return out;
}

// Gives each test its own home folder, workbook, grid and undo manager; the window appears only
// when the test calls open(). What the window did is read back through trace, dialogs, started and
// selected.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime state outlives a single fixture, so it is reset both before and after a
        // test.
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            dialogs.push_back(c);
            return ui::DialogAnswer{};
        });
        grid = std::make_unique<workbook::WorkbookGrid>(host);
        undo = std::make_unique<workbook::UndoManager>(*grid, [](const QString&) {});
        path = QDir(home.path()).filePath(U("book.xlsx"));
        write_workbook(standard_sheets());
        runtime().excel_file = path;
    }
    void TearDown() override {
        // The window goes first because its context holds plain pointers to the grid and the undo
        // manager, and the undo manager goes before the grid it was built on. If the window has
        // already deleted itself, the QPointer is null and delete does nothing.
        delete window.data();
        undo.reset();
        grid.reset();
        // The responder captures this, so it must not outlive the fixture.
        ui::set_dialog_responder({});
        runtime().reset();
    }

    void open(const QString& sheet, int position = 0) {
        grid->sheet_selector().set_values(workbook::workbook_store().sheet_names(path).value());
        grid->sheet_selector().set_current(sheet);
        grid->load_excel_into_treeview(path, sheet);
        runtime().sheet_name = sheet;
        // position counts from 0 and must be below the sheet's row count, as the index is not
        // checked.
        selected = grid->treeview().rows()[position].id;
        EditorWindowContext ctx;
        ctx.grid = grid.get();
        ctx.undo = undo.get();
        ctx.selected_row = [this] { return selected; };
        // Row moves made by the window land in selected, which position() turns back into a row
        // index.
        ctx.select_row = [this](int id) { selected = id; };
        ctx.hooks.start_action = [this](const ActionRequest& r) {
            started.push_back(r);
            // Clearing the flag at once makes the accepted action look finished.
            runtime().processing_flag = false;
            return true;
        };
        window = new QuestionEditorWindow(std::move(ctx), nullptr);
        window->action_trace = [this](const QString& a) { trace << a; };
        window->open_row(selected);
        // Synthesised keys and focus checks need a window that is both shown and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
    }
    // The sheets every test starts from.
    static std::vector<std::pair<QString, Rows>> standard_sheets() {
        // Three rows share this question with the answers ④, ④⑤ and ④, so leaving the middle row
        // must turn [cool] from red to blue.
        const char* q = "It ④[shaded] the street and ⑤[cool] the air.";
        return {{U("대기열"), {row({"7", "p7"}), row({"8", "p8"})}},
                {U("어법2단계_Hard"), {row({"7", "p7", "He ②[was] and ③[were].", "②④", "② ④"}), row({"8", "p8", "q8", "①", "①"})}},
                {U("빈칸추론_Normal"), {row({"7", "p7", "q", "②", "e"})}},
                {U("실전모의고사 1회"), {row({"7 // 어휘3단계_Hard", "p7", "mq", "①", "x"})}},
                {U("어휘1단계_Normal"), {row({"7", "p7", "It is a well-known fact.", "", ""})}},
                {U("어법2단계_Normal"),
                 {row({"1", "p1", q, "④", "④"}), row({"2", "p2", q, "④⑤", "④ ⑤"}), row({"3", "p3", q, "④", "④"})}}};
    }
    // Replaces the workbook the next open() reads.
    void write_workbook(const std::vector<std::pair<QString, Rows>>& sheets) { sorvik::test::make_workbook(path, sheets); }
    int position() const { return grid->treeview().position_of(selected); }

    // Declared first and so destroyed last, after the other members.
    sorvik::test::TempHome home;
    workbook::StandardGridHost host;
    std::unique_ptr<workbook::WorkbookGrid> grid;
    std::unique_ptr<workbook::UndoManager> undo;
    QPointer<QuestionEditorWindow> window;
    QString path;
    int selected = 0;
    QStringList trace;
    std::vector<ui::DialogCall> dialogs;
    std::vector<ActionRequest> started;
};

}  // namespace sorvik::editor::test

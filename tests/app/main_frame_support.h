// The main window in a root window of its own, over a fresh HOME, with its dialogs answered by
// the test and every action it runs counted.
#pragma once

#include "app/ui/main_app.h"
#include "app/ui/main_frame.h"
#include "workbook/ui/workbook_grid_view.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/event_pump.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"
#include "workbook/app_files.h"
#include "workbook/workbook_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace sorvik::test {

using Rows = std::vector<QStringList>;


// Swaps the window's outside contacts for recorders that a test reads back: dialogs, opened links,
// launched programs, traced actions and log lines each land in a member. SetUp prepares shared
// state but builds no window, so a test first writes its workbooks and then calls build(). The
// runtime, the application logger and the dialog responder outlive a single test, so whatever
// SetUp registers has to be taken back in TearDown.
class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        logs = std::make_shared<MemoryLogHandler>();
        app_logger().add_handler(logs);
        // Records the call, then hands out at most one queued path, whatever the kind of dialog.
        // With next_paths = {a, b} the first dialog gets a, the second b and later ones a default
        // answer; a message box uses up a path too.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            if (!next_paths.empty()) {
                a.paths = {next_paths.front()};
                next_paths.erase(next_paths.begin());
            }
            return a;
        });
    }

    void TearDown() override {
        // The window goes first, while the log handler and the responder it may still call are in
        // place.
        root.reset();
        app_logger().remove_handler(logs);
        // Drops the lambda that captured this fixture, which would dangle in the next test.
        ui::set_dialog_responder({});
        runtime().reset();
    }

    // The workbook that the next start reopens.
    QString reopenable_workbook() {
        const QString path = home.path() + "/수업 자료/과제.xlsx";
        make_workbook(path, {{QStringLiteral("대기열"),
                              {{"1", "First passage."}, {"2", "Second passage."}, {"3", "Third passage."}}},
                             {QStringLiteral("빈칸추론_Normal"), {{"1", "First passage.", "Q1", "②", "E1"}}}});
        // build() takes no path: this record tells the new window which workbook to open, so it
        // has to be written before build().
        EXPECT_TRUE(workbook::write_last_saved_file(path));
        return path;
    }

    // Builds the root window with the login frame and the main window in one stack, shown.
    void build(bool show_main = true) {
        root = std::make_unique<MainApp>();
        root->open_url = [this](const QUrl& url) {
            opened_urls.push_back(url);
            return true;
        };
        stack = root->container;
        login = new QWidget(stack);
        login_field = new QLineEdit(login);
        frame = new MainFrame(root.get(), stack);
        // Set after the constructor has run, so actions run during construction are not in the
        // trace.
        frame->action_trace = [this](const QString& a) { trace.push_back(a); };
        frame->launch_detached = [this](const QString& program, const QStringList& args) {
            launches.push_back({program, args});
            return true;
        };
        stack->addWidget(login);
        stack->addWidget(frame);
        stack->setCurrentWidget(show_main ? static_cast<QWidget*>(frame) : login);
        root->resize(1100, 650);
        root->show();
        root->activateWindow();
        // Key events and active-window checks need the root window active. A failed ASSERT here
        // returns from build() only, not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        QCoreApplication::processEvents();
    }

    int traced(const QString& action) const {
        return static_cast<int>(std::count(trace.begin(), trace.end(), action));
    }

    // Methods whose work is built: they do it instead of logging that they are not built yet.
    static bool is_built(const QString& action) {
        // Kept by hand: a name missing from this list is reported as not built.
        static const QStringList built = {
            "add_new_row", "copy_row", "cut_row", "delete_row", "handle_keypress", "insert_row_above",
            "insert_row_below", "move_row_down", "move_row_up", "on_backspace_key", "on_header_click",
            "on_right_click", "on_treeview_motion", "open_extract_checkbox", "paste_row", "redo", "shift_select_down",
            "shift_select_up", "sort_ascend", "sort_descend", "undo", "pre_open_question_checkbox", "default_options",
            "abort_processing", "open_excel_sheet_delete_app", "open_excel_sheet_create_app",
            "open_excel_sheet_rename_app", "open_combined_sorting_app", "open_excel_sheet_sorting_app",
            "open_backupfile_folder", "on_send_excelfile_email", "select_previous_item_in_sheet_selector",
            "select_next_item_in_sheet_selector", "select_first_item_in_sheet_selector",
            "select_last_item_in_sheet_selector", "open_custom_options_from_menu", "open_find_replace_window",
            "open_number_edit_window", "open_excel_merger", "open_excel_deleteapp_current"};
        return built.contains(action);
    }

    // How often a method that is not built yet said so in the log.
    int not_built_lines(const QString& action) const {
        return static_cast<int>(logs->messages().count(QStringLiteral("'%1' 기능은 아직 준비 중입니다.").arg(action)));
    }

    // Leaves dialogs, launches and opened_urls as they are; tests clear those themselves.
    void clear_counts() {
        trace.clear();
        logs->clear();
    }

    // A left click on the grid row at `position`, then a right click and the row menu's `entry`.
    void choose_in_row_menu(int position, const QString& entry) {
        auto* grid = frame->treeview_widget;
        // `position` counts rows from 0. The rectangle is in viewport coordinates, so the clicks
        // go to viewport() and the row has to be in view.
        const QPoint cell = grid->visualRect(grid->model()->index(position, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell);
        ASSERT_TRUE(pump_until([&] { return frame->context_menu->isVisible(); }, 10000)) << entry.toStdString();
        QAction* action = nullptr;
        for (QAction* a : frame->context_menu->actions())
            if (a->text() == entry) action = a;
        ASSERT_NE(action, nullptr) << entry.toStdString();
        // A real click on the entry's own rectangle also closes the menu, which the wait below
        // checks; action->trigger() would leave it open.
        QTest::mouseClick(frame->context_menu, Qt::LeftButton, {}, frame->context_menu->actionGeometry(action).center());
        ASSERT_TRUE(pump_until([&] { return !frame->context_menu->isVisible(); }, 10000));
    }

    // Declared first, so the fresh HOME is there before the other members and outlasts them.
    TempHome home;
    std::shared_ptr<MemoryLogHandler> logs;
    std::vector<ui::DialogCall> dialogs;
    QStringList next_paths;
    std::unique_ptr<MainApp> root;
    std::vector<QUrl> opened_urls;
    // Borrowed pointers: null until build(), never deleted here, and not to be used once root is
    // reset.
    QStackedWidget* stack = nullptr;
    QWidget* login = nullptr;
    QLineEdit* login_field = nullptr;
    MainFrame* frame = nullptr;
    std::vector<QString> trace;
    std::vector<std::pair<QString, QStringList>> launches;
};

}  // namespace sorvik::test

// "Make Questions" from the main window: a workbook opened in a logged-in main window, the
// dialog opened through its button, and (LaunchRun) the development server on 127.0.0.1 that
// the runs talk to.
#pragma once

#include "main_frame_support.h"
#include "support/event_pump.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "editor/ui/question_editor_window.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/settings.h"
#include "shared/timeouts.h"

#include <QFile>
#include <QPushButton>

#include <functional>

namespace sorvik::test {

inline QString call_text(const ui::DialogCall& c) { return c.title + " | " + c.text; }

class Launch : public MainFrameFixture {
protected:
    QString workbook_path() const { return home.path() + "/수업/과제.xlsx"; }

    // Opens a workbook whose "대기열" holds `waiting`, showing `shown` in the grid.
    void open_workbook(const Rows& waiting, const QString& shown = QStringLiteral("대기열")) {
        make_workbook(workbook_path(), {{QStringLiteral("대기열"), waiting},
                                        {QStringLiteral("빈칸추론_Normal"), {{"1", "P", "Q", "②", "E"}}}});
        build();
        runtime().is_logged_in = true;
        ASSERT_TRUE(frame->load_file(workbook_path()));
        if (shown != QStringLiteral("대기열")) frame->on_sheet_select(shown);
        QCoreApplication::processEvents();
        clear_counts();
        dialogs.clear();
    }

    // "Make Questions" with the dialog expected to open.
    void open_dialog() {
        QTest::mouseClick(frame->출제유형_button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->popup) << (dialogs.empty() ? std::string() : call_text(dialogs.back()).toStdString());
        ASSERT_TRUE(frame->popup->isVisible());
        dialogs.clear();
    }

    static bool exists(const QString& name) { return QFile::exists(app_data_file(name)); }

    bool pump_until(const std::function<bool()>& done, int ms = 60000) { return test::pump_until(done, ms); }

    QPushButton* visible_button(const QString& text) {
        for (QPushButton* b : frame->popup->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
};

class LaunchRun : public Launch {
protected:
    void SetUp() override {
        Launch::SetUp();
        saved_timeouts = timeouts();
        saved_settings = settings();
        timeouts().connect_ms = 1000;
        timeouts().generation_read_ms = 2000;
        timeouts().retry_backoff_ms = 100;
        ASSERT_NE(server.start(), 0);
        // The windows under test, not the items: the server's fixed answers, whatever the toy passages.
        server.generation().set_answers(dev::GenerationEndpoints::Answers::Fixtures);
        Settings s = settings();
        s.base_url = QString::fromStdString(server.base_url());
        set_settings(s);
    }
    void TearDown() override {
        root.reset();  // the engine stops before the server does
        server.stop();
        timeouts() = saved_timeouts;
        set_settings(saved_settings);
        Launch::TearDown();
    }

    // Logged in as the development server's user.
    void log_in() {
        runtime().is_logged_in = true;
        runtime().user_token = QString::fromStdString(server.accounts().token);
        frame->set_username(QString::fromStdString(server.accounts().username));
    }

    // The question editor opened by a double click on row `row` of the grid (from 0), as a teacher
    // opens it; null when it does not come up.
    editor::QuestionEditorWindow* open_editor_on_row(int row = 0) {
        auto* view = frame->treeview_widget;
        const QPoint p = view->visualRect(view->model()->index(row, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        frame->last_click_time = 0;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
        editor::QuestionEditorWindow* w = frame->editor_window;
        return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    Rows sheet(const QString& name) {
        auto rows = workbook::workbook_store().read_texts(workbook_path(), name);
        EXPECT_TRUE(rows.ok()) << name.toStdString();
        return rows.ok() ? rows->dense() : Rows{};
    }

    dev::DevServer server;
    Timeouts saved_timeouts;
    Settings saved_settings;
};

}  // namespace sorvik::test

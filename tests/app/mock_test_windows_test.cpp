// The mock test from the main window, as a teacher reaches it: Make Questions, the tab
// "실전모의", "수동출제", the count window, the composer and its start, or "출제 시작" on the tab;
// the runs go to the development server on 127.0.0.1.
#include "launch_fixture.h"
#include "support/event_pump.h"
#include "support/widget_picks.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "generation/make_questions_state.h"
#include "generation/run_engine.h"
#include "generation/ui/make_questions_dialog.h"
#include "generation/ui/question_count_popup.h"
#include "options/ui/manual_mocktest_popup.h"
#include "shared/settings.h"
#include "shared/timeouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace sorvik;
using namespace sorvik::test;

namespace {

// Drives the mock test dialogs with simulated clicks and keys. The helpers build on each other:
// log in with a workbook, open the tab, open the count window, then type a count. The windows and
// entries they need hang off `frame`, so a helper called out of turn finds a null pointer. Most of
// them end with `processEvents()`, so that windows opened or closed by the input are settled
// before the next check.
class MockTestWindows : public LaunchRun {
protected:
    // A logged-in teacher with a workbook open on "대기열".
    void open_logged_in(const Rows& waiting) {
        open_workbook(waiting);
        log_in();
    }

    // "Make Questions", then the tab "실전모의".
    void open_mock_tab() {
        open_dialog();
        // The tab is picked by position, 2 being the third one. A tab inserted before it would
        // send every test here to another page.
        frame->popup->questions_tabview->setCurrentIndex(2);
        QCoreApplication::processEvents();
    }

    // "수동출제" with the count window expected to open.
    generation::QuestionCountPopup* open_count_window() {
        QPushButton* manual = visible_button(QStringLiteral("수동출제"));
        // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
        // returns a value. Callers assert on the returned pointer instead.
        EXPECT_TRUE(manual);
        if (!manual) return nullptr;
        QTest::mouseClick(manual, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->수동실모popup);
        if (frame->수동실모popup) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(frame->수동실모popup.data()));
        }
        return frame->수동실모popup.data();
    }

    // The count window must be open, since the entry belongs to it. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void type_count(const QString& text) {
        QLineEdit* entry = frame->question_count_entry.data();
        ASSERT_TRUE(entry);
        entry->setFocus();
        QTest::keyClicks(entry, text);
        // Return submits the count just as "확인" does; the second test below goes through the
        // button instead.
        QTest::keyClick(entry, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // The composer's row widgets by row (from 1).
    template <class W>
    W* row_widget(int row, const char* name) {
        // All rows give their widgets the same object names, so the row number is what tells them
        // apart. Look the widget up again after adding or removing rows, because the numbers
        // shift.
        return nth_visible<W>(frame->manual_mocktest_popup, QString::fromUtf8(name), row);
    }

    // Screenshots for a person to look at, only under Xvfb with SORVIK_SCREENS_DIR set.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
        // The test is on the platform name, so a run on another platform, such as offscreen,
        // returns here without failing.
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb") return;
        QDir().mkpath(dir);
        ASSERT_TRUE(settle_windows());
        // Window id 0 grabs the whole screen, so the windows have to be settled first or the
        // picture may catch them half drawn.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QDir(dir).filePath(name))) << name.toStdString();
    }

};

}  // namespace

TEST_F(MockTestWindows, WorkbookChecksKeepTheDialogOpen) {
    open_logged_in({{"1", "P1"}});
    open_mock_tab();
    // The workbook changed on disk after the dialog opened: its "대기열" is gone.
    ASSERT_TRUE(workbook::workbook_store()
                    .modify(workbook_path(), [](workbook::WorkbookEdit& e) { return e.rename_sheet("대기열", "Sheet1"); })
                    .ok());
    // The click has to read the workbook again: the dialog was opened while the sheet still had
    // its old name, so only a fresh read can give this error.
    QTest::mouseClick(visible_button(QStringLiteral("수동출제")), Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), "Error | 대기열 sheet not found in the workbook.");
    // A refusal leaves the dialog up. When the count window does open, the dialog goes away, as
    // the next test checks.
    EXPECT_TRUE(frame->popup && frame->popup->isVisible());
    EXPECT_FALSE(frame->수동실모popup);

    // No workbook at all.
    dialogs.clear();
    // `dialogs` collects every message, so it is cleared before each case; the size of 1 then
    // means one new error and no more.
    runtime().excel_file.reset();
    frame->open_question_count_popup();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), "Error | No excel file loaded.");
    // A file that cannot be read.
    dialogs.clear();
    const QString broken = home.path() + "/broken.xlsx";
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Closing flushes the buffered bytes; without it the load could see an empty file.
    f.close();
    runtime().excel_file = broken;
    frame->open_question_count_popup();
    ASSERT_EQ(dialogs.size(), 1u);
    // Only the beginning is compared, because the rest is the reader's own error text.
    EXPECT_TRUE(call_text(dialogs[0]).startsWith("Error | Failed to load the 대기열 sheet: ")) << call_text(dialogs[0]).toStdString();
}

TEST_F(MockTestWindows, CountWindowRefusesLettersAndZeroOpensAnEmptyComposer) {
    open_logged_in({{"1", "P1"}, {"2", "P2"}, {"3", "P3"}});
    open_mock_tab();
    // A QPointer turns null when its object is deleted, so the check below passes whether the
    // dialog was hidden or destroyed.
    QPointer<generation::MakeQuestionsDialog> dialog = frame->popup.data();
    // A change that a cancel would write: "수동출제" must not.
    QTest::mouseClick(frame->popup->findChild<QCheckBox*>("hard:빈칸추론_Hard"), Qt::LeftButton);
    // Taken after the tick and before the click, so only files created by "수동출제" can make a
    // difference. The comparison covers names, not contents.
    const QStringList written_before = QDir(app_data_dir()).entryList(QDir::Files);
    generation::QuestionCountPopup* window = open_count_window();
    ASSERT_TRUE(window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_EQ(QDir(app_data_dir()).entryList(QDir::Files), written_before);
    EXPECT_FALSE(QFile::exists(generation::mock_last_state_file()));

    EXPECT_EQ(window->windowTitle(), "출제 문항 수 설정");
    EXPECT_EQ(window->size(), QSize(300, 200));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->isModal());
    // The three waiting rows given to `open_logged_in`.
    EXPECT_EQ(window->findChild<QLabel*>("queue_count")->text(), "3");
    EXPECT_EQ(QApplication::focusWidget(), frame->question_count_entry.data());
    shoot("count_window.png");

    // "abc": the error, the window stays with the focus in its entry.
    type_count("abc");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), "Error | 올바른 숫자를 입력하세요.");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frame->question_count_entry.data());
    EXPECT_FALSE(frame->manual_mocktest_popup);

    // 0 through "확인": the composer with no rows.
    frame->question_count_entry->clear();
    // The spaces are deliberate: " 0 " must be read as 0, a valid count, unlike "abc". The entry
    // was cleared first because the refused text was still in it.
    QTest::keyClicks(frame->question_count_entry.data(), " 0 ");
    QTest::mouseClick(window->findChild<QPushButton*>("confirm"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->수동실모popup);
    ASSERT_TRUE(frame->manual_mocktest_popup);
    EXPECT_EQ(frame->manual_mocktest_popup->row_count(), 0);
    EXPECT_EQ(frame->question_count, 0);
    EXPECT_TRUE(frame->manual_mocktest_popup->isModal());

    // Escape closes the count window without a composer.
    frame->manual_mocktest_popup->close();
    QCoreApplication::processEvents();
    // The close above had its events processed first, so this starts with no composer left over
    // and the last check can only fail for a new one.
    frame->open_question_count_popup();
    ASSERT_TRUE(frame->수동실모popup);
    QTest::keyClick(frame->question_count_entry.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->수동실모popup);
    EXPECT_FALSE(frame->manual_mocktest_popup);
}

TEST_F(MockTestWindows, ManualMockTestEndToEnd) {
    open_logged_in({{"1", "Passage one."}, {"2", "Passage two."}, {"3", "Passage three."}, {"4", "Passage four."}});
    open_mock_tab();
    ASSERT_TRUE(open_count_window());
    // Three of the four waiting passages, so the composer opens with passages 1 to 3 and leaves 4
    // free for an added row.
    type_count("3");
    ASSERT_TRUE(frame->manual_mocktest_popup);
    options::ManualMocktestPopup* composer = frame->manual_mocktest_popup.data();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(composer));
    EXPECT_EQ(composer->row_count(), 3);

    // Rows set as a teacher would: types, one Hard, one hand-marked row; two rows added with "+"
    // and taken away again.
    choose_with_keys(row_widget<QComboBox>(1, "type"), "빈칸추론");
    choose_with_keys(row_widget<QComboBox>(1, "level"), "Hard");
    // No level is chosen for rows 2 and 3; they come out as "_Normal" in the keys checked after
    // the run.
    choose_with_keys(row_widget<QComboBox>(2, "type"), "주제");
    choose_with_keys(row_widget<QComboBox>(3, "type"), "내용일치");
    QTest::mouseClick(composer->findChild<QPushButton*>("add_row"), Qt::LeftButton);
    QTest::mouseClick(composer->findChild<QPushButton*>("add_row"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(composer->row_count(), 5);
    // The first added row takes the one unused passage; the second finds none left and stays
    // without a selection.
    EXPECT_EQ(row_widget<QComboBox>(4, "passage")->currentText(), "4");
    EXPECT_EQ(row_widget<QComboBox>(5, "passage")->currentIndex(), -1);  // "지문을 선택하세요"
    choose_with_keys(row_widget<QComboBox>(4, "type"), "제목");
    frame->manual_edited_texts["3 // 내용일치_Normal"] = "Passage three, marked.";
    // The mark was put straight into the map, so the status labels must be refreshed by hand. Its
    // key has to match the row's passage, type and level exactly: "3 // 내용일치_Normal" is row 3 as
    // set above.
    composer->update_current_status_label수동실모();
    EXPECT_EQ(row_widget<QLabel>(3, "status")->text(), "수동");
    EXPECT_FALSE(row_widget<QComboBox>(2, "level")->isEnabled());
    // "옵션" of the row opens its type's dialog for that row; Escape closes it again.
    QTest::mouseClick(row_widget<QPushButton>(1, "option"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->options_popup);
    EXPECT_EQ(frame->options_popup->windowTitle(), "빈칸추론 옵션");
    ASSERT_TRUE(frame->options_popup->manual_button);
    EXPECT_EQ(frame->options_popup->manual_button->text(), "빈칸 위치 수동출제\n(현재 문항)");
    QTest::keyClick(frame->options_popup.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->options_popup && frame->options_popup->isVisible());
    shoot("manual_mocktest_composer.png");
    // The last row goes first. Removing row 4 first would leave four rows, and the lookup of row 5
    // would find nothing.
    QTest::mouseClick(row_widget<QPushButton>(5, "remove"), Qt::LeftButton);
    QTest::mouseClick(row_widget<QPushButton>(4, "remove"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(composer->row_count(), 3);

    QTest::mouseClick(composer->findChild<QPushButton*>("start"), Qt::LeftButton);
    // The streamed message is evaluated only when the check fails, so `front()` is not called on
    // an empty list.
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    EXPECT_TRUE(runtime().processing_flag);
    // Waits for both the worker to stop and the flag to drop, while events keep running; reading
    // the sheet earlier would race with the run.
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    EXPECT_FALSE(frame->manual_mocktest_popup);

    // The new sheet is in the selector, with three filled rows in the composer's order.
    QStringList selector;
    for (int i = 0; i < frame->sheet_selector_widget->count(); ++i) selector << frame->sheet_selector_widget->itemText(i);
    EXPECT_TRUE(selector.contains("실전모의고사 1회")) << selector.join(",").toStdString();
    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 3u);
    const QStringList keys = {"1 // 빈칸추론_Hard", "2 // 주제_Normal", "3 // 내용일치_Normal"};
    // Column 0 holds the key and column 1 the passage; columns 2 and 3 are checked only for being
    // filled, since their text comes from the server.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[size_t(i)].value(0), keys[i]);
        EXPECT_FALSE(rows[size_t(i)].value(2).isEmpty()) << i;
        EXPECT_FALSE(rows[size_t(i)].value(3).isEmpty()) << i;
    }
    // The marked text replaces "Passage three." both in the sheet and in the request sent to the
    // server.
    EXPECT_EQ(rows[2].value(1), "Passage three, marked.");
    const auto reqs = server.generation().requests(dev::kProcessPassage);
    ASSERT_EQ(reqs.size(), 3u);
    // The request carries the type and level with "_실모" appended, while the sheet's key does not
    // have that ending.
    EXPECT_EQ(reqs[0].field("sheet_type"), "빈칸추론_Hard_실모");
    EXPECT_EQ(reqs[2].field("passage"), "Passage three, marked.");

    // The run ended as a manual mock test does; the marks are gone.
    const QStringList lines = logs->messages();
    EXPECT_TRUE(lines.contains("실전모의고사 출제 완료."));
    EXPECT_EQ(lines.last(), "\n★★★작업 완료★★★");
    EXPECT_TRUE(frame->manual_edited_texts.empty());
    EXPECT_FALSE(frame->abort_button->isEnabled());

    // Shown in the grid by the teacher, with its rows.
    frame->on_sheet_select("실전모의고사 1회");
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->treeview().rows().size(), 3u);
}

TEST_F(MockTestWindows, AutomaticMockTestThroughStart) {
    open_logged_in({{"1", "Passage one."}, {"2", "Passage two."}, {"3", "Passage three."}});
    open_mock_tab();
    auto* total = frame->popup->findChild<QLineEdit*>("total");
    ASSERT_TRUE(total);
    // Cleared first, or the typed 3 would be added to whatever the entry already shows.
    total->clear();
    QTest::keyClicks(total, "3");
    // The counts of the types add up to the total: 2 + 1 = 3. The Hard tick below applies to both
    // questions of its type.
    QTest::keyClicks(frame->popup->findChild<QLineEdit*>("count:빈칸추론"), "2");
    QTest::keyClicks(frame->popup->findChild<QLineEdit*>("count:요지"), "1");
    QTest::mouseClick(frame->popup->findChild<QCheckBox*>("hard:빈칸추론_Hard"), Qt::LeftButton);
    QTest::mouseClick(visible_button(QStringLiteral("출제 시작")), Qt::LeftButton);
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));

    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 3u);
    QStringList types;
    for (const auto& r : rows) {
        // Keeps what follows the separator: "1 // 빈칸추론_Hard" becomes "빈칸추론_Hard". Only the number
        // of each type is checked, so the test does not depend on which passage got which type.
        types << r.value(0).section(" // ", 1);
        EXPECT_FALSE(r.value(2).isEmpty());
    }
    EXPECT_EQ(types.count("빈칸추론_Hard"), 2);
    EXPECT_EQ(types.count("요지_Normal"), 1);
    QStringList selector;
    for (int i = 0; i < frame->sheet_selector_widget->count(); ++i) selector << frame->sheet_selector_widget->itemText(i);
    EXPECT_TRUE(selector.contains("실전모의고사 1회"));
    const QStringList lines = logs->messages();
    EXPECT_TRUE(lines.contains("실전모의고사 출제 완료."));
    // The automatic run ends with a different line from the manual one: it has an exclamation mark
    // and no leading line break.
    EXPECT_EQ(lines.last(), "★★★작업 완료!★★★");
}

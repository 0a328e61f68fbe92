// The per-type options from the main window, as a teacher reaches them: the "옵션" buttons of
// the Make Questions dialog and of the composer's rows, the launchers that the question editor
// calls, the menu's reset and the requests of runs against the development server.
#include "launch_fixture.h"
#include "support/event_pump.h"
#include "support/python_peer.h"
#include "support/widget_picks.h"

#include "devserver/generation_endpoints.h"
#include "generation/run_engine.h"
#include "options/question_options.h"
#include "options/ui/manual_mocktest_popup.h"
#include "options/ui/copy_question_popup.h"
#include "options/ui/manual_placement_popup.h"
#include "options/ui/question_options_dialog.h"
#include "support/screens.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <deque>

using namespace sorvik;
using namespace sorvik::test;
using ojson = nlohmann::ordered_json;

namespace {

// Drives the per-type option dialogs with simulated clicks and keys, then checks the window that
// opens, the options file, the stored marks and the requests the server recorded. The tests share
// the fixture's `frame` and `server`; message boxes land in `dialogs`, and the arguments of the
// manual windows in `selections` and `placements`. open_dialog() must come before set_box(),
// press_option() and run_one(), because they search the widgets of `frame->popup`. The option
// dialog is modal, so a test closes it before it works on the windows below.
class OptionLaunchers : public LaunchRun {
protected:
    // The base SetUp runs first, so the responder set here is the one in force while the test body
    // runs.
    void SetUp() override {
        LaunchRun::SetUp();
        // Boxes recorded with their icon; question boxes answered from `answers`.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            // The call is recorded before it is answered, so a test can check the text and icon
            // even of a box it gave no answer for.
            dialogs.push_back(call);
            ui::DialogAnswer a;
            // Answers are used from the front, one for each box shown, whatever its kind. With the
            // queue empty, the default DialogAnswer goes back, so a test that needs a Yes must
            // queue it before the click.
            if (!answers.empty()) {
                a.choice = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }

    // The windows that come later are watched on their way to the log.
    void watch_placement_windows() {
        // The current launcher is copied first and captured by value. The replacement records the
        // arguments and then calls that copy, so the real window still opens; calling the member
        // from inside the lambda would recurse without end. A second call of this helper in one
        // test would record each opening twice.
        auto selection = frame->ManualQuestionPopup문제선택;
        frame->ManualQuestionPopup문제선택 = [this, selection](const options::ManualSelectionArgs& a) {
            selections.push_back(a);
            selection(a);
        };
        auto placement = frame->ManualPlacementPopup;
        frame->ManualPlacementPopup = [this, placement](const options::ManualPlacementArgs& a) {
            placements.push_back(a);
            placement(a);
        };
    }

    // The option dialog open now, if any.
    options::QuestionOptionsDialog* opened() {
        // Pending events are handled first, so a dialog just asked to open or close has reached
        // its new state. A hidden dialog counts as closed, even if its object still exists.
        QCoreApplication::processEvents();
        return frame->options_popup && frame->options_popup->isVisible() ? frame->options_popup.data() : nullptr;
    }

    // A window of the main window's that is open now: checked by its title, then closed with Escape.
    void expect_open_then_escape(QPointer<QDialog>& window, const QString& title) {
        // The pointer is taken by reference, so the last check sees it turn null when the window
        // is destroyed. A failed ASSERT here leaves just this helper; the calling test goes on.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        QTest::keyClick(window.data(), Qt::Key_Escape);
        // A plain processEvents() may leave deferred deletions waiting when no event loop is
        // running. They are sent by hand, so the window is really gone before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window);
    }

    // Does nothing to the windows if no option dialog is open. Otherwise Escape closes it, and the
    // deferred deletion is flushed so that the next opened() cannot find the old dialog.
    void close_opened() {
        if (options::QuestionOptionsDialog* d = opened()) QTest::keyClick(d, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_FALSE(opened());
    }

    // The passage box `index` of the dialog (0 문제출제, 2 실전모의) typed anew, line by line;
    // an empty text leaves it showing its hint.
    void set_box(int index, const QStringList& lines) {
        // The dialog takes the focus back from a closed option dialog first.
        frame->popup->activateWindow();
        // Key events and focus changes need an active window; without this wait the typing below
        // could go to a box that has no focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->popup.data()));
        auto* tabs = frame->popup->questions_tabview;
        tabs->setCurrentIndex(index);
        QCoreApplication::processEvents();
        auto* box = frame->popup->findChild<QTextEdit*>(QStringLiteral("passage_box:%1").arg(index));
        ASSERT_TRUE(box);
        box->setFocus();
        QCoreApplication::processEvents();
        // The old text goes by select-all and Delete, so the box gets the same key and change
        // events as from a user. With no lines to type, it ends here empty.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (int i = 0; i < lines.size(); ++i) {
            // Return is pressed between lines and not after the last: {"13", "12"} gives "13\n12",
            // without a trailing newline.
            if (i) QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
        // The focus leaves the box, as a click elsewhere would take it.
        tabs->tabBar()->setFocus();
        // Lets the focus change be handled before the caller reads the state; the check of
        // `hint_shown` after an emptied box depends on it.
        QCoreApplication::processEvents();
    }

    // Buttons are found by object name, so tab 2 and "순서" look for "option:2:순서". The tab is
    // brought to the front first, because a click needs a visible button.
    void press_option(int tab, const QString& type) {
        frame->popup->questions_tabview->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        auto* b = frame->popup->findChild<QPushButton*>(QStringLiteral("option:%1:%2").arg(tab).arg(type));
        ASSERT_TRUE(b) << type.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The order is normal min, normal max, hard min, hard max; the expected lists in the tests
    // follow it.
    static QStringList shown(const options::QuestionOptionsDialog* d) {
        return {d->normal_min_entry->text(), d->normal_max_entry->text(), d->hard_min_entry->text(),
                d->hard_max_entry->text()};
    }


    // A missing or unreadable file gives an empty array, the same as an empty file, so a non-empty
    // result proves that options were written.
    QByteArray option_file() const {
        QFile f(options::make_questions_options_file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Looks one level deep, in the entries of each top menu, and relies on each menu bar entry
    // having a menu. Gives nullptr if no action has that object name, so callers check it or know
    // the name exists.
    QAction* menu_action(const QString& name) {
        for (QAction* top : root->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->objectName() == name) return a;
        return nullptr;
    }

    // A run of one ticked type from the dialog; the option each of its requests carried.
    std::vector<ojson> run_one(const QString& tick, const QString& passage) {
        // The server keeps the requests of earlier runs in the same test, so their number is noted
        // first and just the later ones are returned.
        const std::size_t before = server.generation().requests(dev::kProcessPassage).size();
        set_box(0, {passage});
        auto* box = frame->popup->findChild<QCheckBox*>("tick:" + tick);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // with EXPECT and the function leaves by hand with an empty list.
        EXPECT_TRUE(box);
        if (!box) return {};
        // A click toggles the box, so one that is already ticked is left alone.
        if (!box->isChecked()) box->click();
        QTest::mouseClick(visible_button(QStringLiteral("출제 시작")), Qt::LeftButton);
        // Both conditions are needed: the worker must have stopped and the processing flag must be
        // cleared, or a following run could start while this one is still finishing. Events are
        // pumped meanwhile, since the run needs them to make progress.
        EXPECT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
        std::vector<ojson> options;
        const auto requests = server.generation().requests(dev::kProcessPassage);
        for (std::size_t i = before; i < requests.size(); ++i) options.push_back(requests[i].body["option"]);
        return options;
    }

    // Replies for coming boxes, first one first; the two lists below fill up once
    // watch_placement_windows() has been called.
    std::deque<bool> answers;
    std::vector<options::ManualSelectionArgs> selections;
    std::vector<options::ManualPlacementArgs> placements;
};

// Walks through which passage box each launcher reads, from which tab. The passage ids handed to
// the selection window show the box that was used, so the two boxes hold different numbers
// whenever the choice matters.
TEST_F(OptionLaunchers, TheLaunchersReadTheBoxesTheirTableNames) {
    open_workbook({{"12", "Passage twelve."}, {"13", "Passage thirteen."}});
    watch_placement_windows();
    open_dialog();

    // "문제출제" box "12\n13\n" (filled from "대기열"): 순서 opens in list mode over the root window.
    EXPECT_EQ(frame->make_questions_state.지문번호입력창in문제제작.value(), "12\n13\n");
    press_option(0, "순서");
    options::QuestionOptionsDialog* d = opened();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "순서 옵션");
    EXPECT_EQ(d->parentWidget(), root.get());
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(frame->popup->isVisible());
    EXPECT_EQ(d->manual_button->text(), "순서 수동출제");
    QTest::mouseClick(d->manual_button, Qt::LeftButton);
    // The manual button closes the option dialog and opens the selection window in its place.
    EXPECT_FALSE(opened());
    ASSERT_EQ(selections.size(), 1u);
    // The box holds "12\n13\n", but the ids are passed on without the trailing newline.
    EXPECT_EQ(selections[0].passage_ids, "12\n13");
    EXPECT_EQ(selections[0].유형, "순서");
    EXPECT_EQ(selections[0].excel_file, workbook_path());
    EXPECT_EQ(selections[0].parent, root.get());
    EXPECT_EQ(frame->manual_selection_popup->parentWidget(), root.get());
    expect_open_then_escape(frame->manual_selection_popup, "수동으로 출제할 문제 선택");

    // The box back to its grey hint is empty: "Info", nothing opens.
    set_box(0, {});
    ASSERT_TRUE(frame->make_questions_state.지문번호입력창in문제제작.hint_shown);
    dialogs.clear();
    press_option(0, "빈칸추론");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), "Info | 출제할 지문번호가 입력되지 않았습니다.");
    EXPECT_FALSE(opened());

    // From the tab "실전모의" 빈칸추론 needs both boxes and takes the mock-test box.
    set_box(0, {"12"});
    set_box(2, {});
    dialogs.clear();
    press_option(2, "빈칸추론");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), "Info | 출제할 지문번호가 입력되지 않았습니다.");
    EXPECT_FALSE(opened());
    // The numbers are typed in descending order on purpose: the ids must come out as "13\n12", in
    // the order of the box and not sorted.
    set_box(2, {"13", "12"});
    press_option(2, "빈칸추론");
    d = opened();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->manual_button->text(), "빈칸 위치 수동출제");
    QTest::mouseClick(d->manual_button, Qt::LeftButton);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[1].passage_ids, "13\n12");
    expect_open_then_escape(frame->manual_selection_popup, "수동으로 출제할 문제 선택");
    EXPECT_FALSE(opened());  // its ranges were valid: saved and closed
    EXPECT_FALSE(option_file().isEmpty());

    // 순서 from the same tab takes the "문제출제" box; 추론 reads no box at all.
    press_option(2, "순서");
    ASSERT_TRUE(opened());
    QTest::mouseClick(opened()->manual_button, Qt::LeftButton);
    ASSERT_EQ(selections.size(), 3u);
    // The mock-test box still holds "13\n12" here, so "12" can only have come from the "문제출제" box.
    EXPECT_EQ(selections[2].passage_ids, "12");
    expect_open_then_escape(frame->manual_selection_popup, "수동으로 출제할 문제 선택");
    // With both boxes empty, a launcher that read either one would show the "Info" box. No dialog
    // recorded below therefore proves that 추론 looks at neither.
    set_box(0, {});
    set_box(2, {});
    dialogs.clear();
    press_option(2, "추론");
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->windowTitle(), "추론 옵션");
    EXPECT_TRUE(dialogs.empty());
    // While it is open it is the modal window on top, over the Make Questions dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), opened());
    close_opened();

    // The question editor's 빈칸추론 reads no box and has no manual button.
    frame->call_launcher("빈칸추론_option_from검토창", false);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->windowTitle(), "빈칸추론 옵션");
    EXPECT_FALSE(opened()->manual_button);
    EXPECT_TRUE(dialogs.empty());
    close_opened();

    // The sample editor, over the root window.
    frame->call_launcher("동형문제_option", false);
    EXPECT_FALSE(opened());
    ASSERT_TRUE(frame->copy_question_popup);
    EXPECT_EQ(frame->copy_question_popup->parentWidget(), root.get());
    expect_open_then_escape(frame->copy_question_popup, "동형문제 복사기");

    // A mock-test call without a row number: the manual button says what is missing.
    options::MockTestArgs args;
    args.수동출제할지문번호 = "12";
    // Composer rows count from 1, so 0 stands for no row. The dialog still opens in mock-test
    // mode, with "(현재 문항)" on its button, and the lack is reported when that button is pressed.
    args.row_idx = 0;
    args.난이도 = "Hard";
    frame->call_launcher("빈칸추론_option", false, args);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->manual_button->text(), "빈칸 위치 수동출제\n(현재 문항)");
    QTest::mouseClick(opened()->manual_button, Qt::LeftButton);
    EXPECT_EQ(call_text(dialogs.back()), "오류 | 필요한 정보가 부족합니다.");
    // Unlike the complete calls, a refused one keeps the option dialog open and reaches no
    // placement window.
    EXPECT_TRUE(opened());
    EXPECT_TRUE(placements.empty());
    close_opened();

    // Two saves of a list-mode mark for 12 // 빈칸추론 keep the second.
    frame->save_manual_placement_text일반(0, "12", "빈칸추론", "Normal", "first");
    frame->save_manual_placement_text일반(0, "12", "빈칸추론", "Normal", "second");
    EXPECT_EQ(frame->manual_edited_texts, (std::map<QString, QString>{{"12 // 빈칸추론", "second"}}));
}

// Follows one composer row from its "옵션" button to the stored mark. In mock-test mode the passage
// is already known from the row, so the manual button goes straight to the placement window and
// skips the selection list.
TEST_F(OptionLaunchers, AComposerRowOpensItsDialogInMockTestMode) {
    open_workbook({{"10", "Passage ten."}, {"11", "Passage eleven."}, {"12", "Passage twelve."}});
    watch_placement_windows();
    frame->on_confirm_question_count("3");
    ASSERT_TRUE(frame->manual_mocktest_popup);
    options::ManualMocktestPopup* composer = frame->manual_mocktest_popup.data();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(composer));
    // Finds the widget by object name and row, counted from 1. The static_casts at the calls are
    // unchecked, so the name must belong to a widget of that type.
    auto row_widget = [&](int row, const char* name) { return nth_visible<QWidget>(composer, name, row); };
    choose_with_keys(static_cast<QComboBox*>(row_widget(3, "type")), "빈칸추론");
    choose_with_keys(static_cast<QComboBox*>(row_widget(3, "level")), "Hard");
    // Three questions were asked for and the workbook has three passages; row 3 starts with the
    // third, "12", without a choice being made.
    EXPECT_EQ(static_cast<QComboBox*>(row_widget(3, "passage"))->currentText(), "12");
    EXPECT_EQ(static_cast<QLabel*>(row_widget(3, "status"))->text(), "자동");

    QTest::mouseClick(static_cast<QPushButton*>(row_widget(3, "option")), Qt::LeftButton);
    options::QuestionOptionsDialog* d = opened();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->mock_test_mode());
    EXPECT_EQ(d->manual_button->text(), "빈칸 위치 수동출제\n(현재 문항)");
    QTest::mouseClick(d->manual_button, Qt::LeftButton);
    EXPECT_FALSE(opened());
    ASSERT_EQ(placements.size(), 1u);
    ASSERT_TRUE(frame->manual_placement_popup);
    EXPECT_EQ(static_cast<options::ManualPlacementPopup*>(frame->manual_placement_popup.data())->key(),
              "12 // 빈칸추론_Hard");
    // A reference into the vector: it holds as long as no further placement window is opened,
    // since another push_back could move the elements.
    const options::ManualPlacementArgs& a = placements[0];
    EXPECT_EQ(a.row_idx, 3);
    EXPECT_EQ(a.수동출제할지문번호, "12");
    EXPECT_EQ(a.유형, "빈칸추론");
    EXPECT_EQ(a.난이도, "Hard");
    EXPECT_EQ(a.excel_file, workbook_path());
    EXPECT_EQ(a.manual_mocktest_popup, composer);
    // The window gets the address of the main window's own map, so both work on the same marks.
    EXPECT_EQ(a.manual_edited_texts, &frame->manual_edited_texts);

    // The placement window's save: stored under the row's key, the composer shows "수동".
    a.save_callback(3, "12", "빈칸추론", "Hard", "Passage twelve, marked.");
    EXPECT_EQ(frame->manual_edited_texts["12 // 빈칸추론_Hard"], "Passage twelve, marked.");
    EXPECT_EQ(static_cast<QLabel*>(row_widget(3, "status"))->text(), "수동");
    EXPECT_EQ(static_cast<QLabel*>(row_widget(2, "status"))->text(), "자동");
    // The same row, passage, type and level give the same key, so the text is replaced and the map
    // keeps one entry.
    a.save_callback(3, "12", "빈칸추론", "Hard", "again");
    EXPECT_EQ(frame->manual_edited_texts.size(), 1u);
    EXPECT_EQ(frame->manual_edited_texts["12 // 빈칸추론_Hard"], "again");
    // "닫기" of the open placement window refreshes the composer: the key is held, "수동" stays.
    expect_open_then_escape(frame->manual_placement_popup, "수동출제할 지문 수정");
    EXPECT_EQ(static_cast<QLabel*>(row_widget(3, "status"))->text(), "수동");
}

// First answers No and expects the file untouched, then Yes and expects it replaced as a whole.
TEST_F(OptionLaunchers, TheMenusResetAsksWithAWarningAndRewritesTheFile) {
    open_workbook({{"1", "Passage one."}});
    QAction* reset = menu_action("default_options");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->text(), "문제 출제 옵션 초기화");
    // Holds a key the options do not know, a changed value and an incomplete set, so both keeping
    // the file and rewriting it leave a visible difference.
    const QByteArray before = R"({"기타": "값", "내용일치normal_min_val": "12", "요지mode": 2})";
    QDir().mkpath(app_data_dir());
    {
        // The block ends the life of the file object, which flushes and closes it before the reset
        // reads or writes the same path.
        QFile f(options::make_questions_options_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    answers = {false};
    reset->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, ui::DialogKind::AskYesNo);
    EXPECT_EQ(dialogs[0].icon, ui::BoxIcon::Warning);
    EXPECT_EQ(call_text(dialogs[0]),
              "옵션 초기화 | 모든 문제 출제 옵션을 기본값으로 되돌립니다 (ex: 정답 개수, 선지 길이 등). 진행 하시겠습니까?");
    EXPECT_EQ(option_file(), before);

    dialogs.clear();
    answers = {true};
    reset->trigger();
    // Two boxes this time: the question takes the queued Yes, and the closing message finds the
    // queue empty and gets the default answer.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(call_text(dialogs[1]), "옵션 초기화 완료 | 모든 문제 출제 옵션이 기본값으로 변경되었습니다.");
    EXPECT_EQ(option_file(), options::option_file_bytes(options::default_options_object()));
    // Passing the file through Python's JSON writer must give the same bytes, so spacing and
    // escaping agree with it too.
    EXPECT_EQ(option_file(), python_json_dumps(option_file()));
    EXPECT_FALSE(ojson::parse(option_file().toStdString()).contains("기타"));

    frame->call_launcher("내용일치_option", false);
    ASSERT_TRUE(opened());
    // The "12" written above as the normal minimum of 내용일치 has become "10", so the dialog reads
    // the file after the reset.
    EXPECT_EQ(shown(opened()), (QStringList{"10", "20", "15", "25"}));
    close_opened();
}

// Compares two sources of defaults that differ. After a reset the maxima are 20 and 25 and the
// mode is the number 1; with no file they are 15 and 20 and the mode is the string "1". JSON
// equality tells 1 from "1", so the types are checked as well.
TEST_F(OptionLaunchers, ContentMatchKoreanRequestsCarryTheResetOrTheFallbacks) {
    open_workbook({{"1", "Passage one."}, {"2", "Passage two."}});
    log_in();
    answers = {true};
    frame->default_options();
    open_dialog();
    const std::vector<ojson> after_reset = run_one("내용일치(한)_Normal", "1");
    ASSERT_EQ(after_reset.size(), 1u);
    EXPECT_EQ(after_reset[0], ojson::parse(R"({"normal_min_val": "10", "normal_max_val": "20", "hard_min_val": "15",
                                               "hard_max_val": "25", "mode": 1})"));

    // With the file gone, the next request has to use the fallbacks. The dialog is opened anew
    // before the second run.
    ASSERT_TRUE(QFile::remove(options::make_questions_options_file()));
    open_dialog();
    const std::vector<ojson> without_file = run_one("내용일치(한)_Normal", "2");
    ASSERT_EQ(without_file.size(), 1u);
    EXPECT_EQ(without_file[0], ojson::parse(R"({"normal_min_val": "10", "normal_max_val": "15", "hard_min_val": "15",
                                                "hard_max_val": "20", "mode": "1"})"));
}

// A new user sets the 추론 options from the dialog, runs 추론 Hard, then resets them.
TEST_F(OptionLaunchers, EndToEndInferenceOptionsReachTheRequestsAndTheResetUndoesThem) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    open_dialog();
    press_option(0, "추론");
    options::QuestionOptionsDialog* d = opened();
    ASSERT_TRUE(d);
    EXPECT_EQ(shown(d), (QStringList{"10", "15", "17", "22"}));
    EXPECT_TRUE(d->mode1_button->isChecked());
    // 12 to 14 is a valid range, so the confirm button accepts it without a message. The hard
    // range is left alone and must reach the request as 17 to 22.
    retype(d->normal_min_entry, "12");
    retype(d->normal_max_entry, "14");
    QTest::mouseClick(d->mode2_button, Qt::LeftButton);
    QTest::mouseClick(d->confirm_button, Qt::LeftButton);
    // The text after << is evaluated just when the check fails, and then the list is not empty, so
    // front() has an element to read.
    EXPECT_TRUE(dialogs.empty()) << call_text(dialogs.front()).toStdString();
    EXPECT_FALSE(opened());

    const std::vector<ojson> sent = run_one("추론_Hard", "1");
    ASSERT_EQ(sent.size(), 1u);
    // The request for the Hard type carries all four limits, the edited normal ones included, and
    // the mode as a number.
    EXPECT_EQ(sent[0], ojson::parse(R"({"normal_min_val": "12", "normal_max_val": "14", "hard_min_val": "17",
                                        "hard_max_val": "22", "mode": 2})"));
    EXPECT_EQ(server.generation().requests(dev::kProcessPassage).back().field("sheet_type"), "추론_Hard");

    answers = {true};
    menu_action("default_options")->trigger();
    open_dialog();
    press_option(0, "추론");
    d = opened();
    ASSERT_TRUE(d);
    EXPECT_EQ(shown(d), (QStringList{"10", "15", "17", "22"}));
    EXPECT_TRUE(d->mode1_button->isChecked());
    close_opened();
}

}  // namespace

namespace {

// Goes through the full list of launcher names, so a name added there is tested without a change
// here. Each window is closed before the next round; otherwise opened() could return the dialog of
// the previous name.
TEST_F(OptionLaunchers, CallLauncherDispatchesEveryName) {
    open_workbook({{"1", "Passage one."}});
    open_dialog();
    for (const QString& name : options::launcher_names()) {
        clear_counts();
        frame->call_launcher(name, false);
        EXPECT_EQ(not_built_lines(name), 0) << name.toStdString();
        const auto info = options::launcher_info(name);
        ASSERT_TRUE(info);
        // The same-form launcher opens the sample editor, which is held in another pointer than
        // the option dialogs, so opened() would not find it.
        if (info->kind == options::LauncherKind::SameForm) {
            expect_open_then_escape(frame->copy_question_popup, "동형문제 복사기");
            continue;
        }
        ASSERT_TRUE(opened()) << name.toStdString();
        EXPECT_EQ(opened()->windowTitle(), info->유형 + " 옵션");
        close_opened();
    }
    // The composer names 내용일치(한) with its parentheses.
    frame->call_launcher("내용일치(한)_option", false);
    ASSERT_TRUE(opened());
    EXPECT_EQ(opened()->windowTitle(), "내용일치(한) 옵션");
    close_opened();
}

}  // namespace

// ---- a screenshot for a person to look at (Xvfb, SORVIK_SCREENS_DIR) ----

namespace {

TEST_F(OptionLaunchers, ScreenshotOverTheMakeQuestionsDialog) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    open_workbook({{"12", "Passage twelve."}});
    open_dialog();
    press_option(0, "빈칸추론");
    ASSERT_TRUE(opened());
    // The picture is taken after the windows have settled, or it could show a half-painted dialog.
    ASSERT_TRUE(settle_windows());
    QDir().mkpath(dir);
    // Window id 0 means the whole screen, which brings both the option dialog and the dialog
    // beneath it into the picture.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("options_over_make_questions.png")));
    close_opened();
}

}  // namespace

// ---- hand-marked passages and same-form samples reaching the development server ----

namespace {

// The passage marked as the blank in the placement window: "[[" before the first word of the
// second sentence, "]]" at the end, typed with the keys.
void mark_second_sentence(QPlainTextEdit* box) {
    box->setFocus();
    // textCursor() returns a copy, so the moved cursor has to be set back on the box to take
    // effect.
    QTextCursor c = box->textCursor();
    c.movePosition(QTextCursor::Start);
    box->setTextCursor(c);
    // In "Passage twelve. The span to blank." the first ". " is at 14, so `at` is 16 and sixteen
    // Right keys stop before "The". The text must contain ". "; without it indexOf gives -1 and
    // the mark would open after the first character.
    const int at = box->toPlainText().indexOf(". ") + 2;
    for (int i = 0; i < at; ++i) QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClicks(box, "[[");
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, "]]");
}

std::vector<dev::RecordedRequest> requests_of(dev::DevServer& server, std::size_t from) {
    auto all = server.generation().requests(dev::kProcessPassage);
    // The start is capped at the size, so a `from` beyond the end gives an empty list instead of
    // an invalid range. The elements are copied out of the local vector.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// One pass from the option dialog to the finished sheets, first with a marked passage and then
// with a same-form sample. The second half reuses the dialog and server of the first, so it
// unticks the earlier types and counts the requests anew.
TEST_F(OptionLaunchers, EndToEndAMarkedBlankAndASameFormSampleMakeTheirSheets) {
    open_workbook({{"11", "Passage eleven. It has two sentences."}, {"12", "Passage twelve. The span to blank."}});
    log_in();
    open_dialog();
    set_box(0, {"12"});

    // "옵션" of 빈칸추론, "빈칸 위치 수동출제": the list of the passages of the box.
    press_option(0, "빈칸추론");
    ASSERT_TRUE(opened());
    QTest::mouseClick(opened()->manual_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->manual_selection_popup);
    auto* list = static_cast<options::ManualQuestionPopup문제선택*>(frame->manual_selection_popup.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_EQ(list->passage_ids(), QStringList{"12"});
    EXPECT_EQ(list->status_label(1)->text(), "자동");

    // The row's "수동출제", a span marked, "확인": the row shows "수동".
    QTest::mouseClick(list->manual_button(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->placement);
    options::ManualPlacementPopup* w = list->placement.data();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage twelve. The span to blank.");
    mark_second_sentence(w->passage_box);
    const QString marked = "Passage twelve. [[The span to blank.]]";
    EXPECT_EQ(w->passage_box->toPlainText(), marked);
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->placement);
    EXPECT_EQ(list->status_label(1)->text(), "수동");
    // In list mode the key has no level, which is why a single mark serves both the Normal and the
    // Hard request below.
    EXPECT_EQ(frame->manual_edited_texts, (std::map<QString, QString>{{"12 // 빈칸추론", marked}}));
    QTest::mouseClick(list->confirm_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->manual_selection_popup);

    // Both levels ticked, "출제 시작": both requests carry the mark, both sheets are made.
    frame->popup->activateWindow();
    for (const char* tick : {"tick:빈칸추론_Normal", "tick:빈칸추론_Hard"}) {
        auto* box = frame->popup->findChild<QCheckBox*>(tick);
        ASSERT_TRUE(box) << tick;
        if (!box->isChecked()) box->click();
    }
    std::size_t before = server.generation().requests(dev::kProcessPassage).size();
    QTest::mouseClick(visible_button(QStringLiteral("출제 시작")), Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    auto reqs = requests_of(server, before);
    QStringList types;
    for (const auto& r : reqs) {
        types << QString::fromStdString(r.field("sheet_type"));
        EXPECT_EQ(r.field("title"), "12");
        EXPECT_EQ(QString::fromStdString(r.field("passage")), marked) << r.field("sheet_type");
    }
    EXPECT_EQ(types, (QStringList{"빈칸추론_Normal", "빈칸추론_Hard"}));
    for (const char* name : {"빈칸추론_Normal", "빈칸추론_Hard"}) {
        const Rows rows = sheet(name);
        bool made = false;
        // QStringList::value() gives an empty string past the end, so short rows are simply passed
        // over. A row counts as made if its first cell is "12" and its third is neither empty nor
        // "Error".
        for (const QStringList& r : rows)
            if (r.value(0) == "12" && !r.value(2).isEmpty() && r.value(2) != "Error") made = true;
        EXPECT_TRUE(made) << name;
    }
    // An ordinary run leaves the marks as they are.
    EXPECT_EQ(frame->manual_edited_texts.size(), 1u);

    // "옵션" of 동형문제: a sample written, "저장 후 닫기"; 동형문제 ticked, the preview answered
    // Yes: the sheet made from the sample.
    open_dialog();
    set_box(0, {"11"});
    press_option(0, "동형문제");
    ASSERT_TRUE(frame->copy_question_popup);
    auto* editor = static_cast<options::CopyQuestionPopup*>(frame->copy_question_popup.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(editor->passage_box->toPlainText(), "");
    const std::pair<QPlainTextEdit*, QString> typed[] = {{editor->passage_box, "A sample [passage] here."},
                                                          {editor->question_box, "What does the bracket mean?"},
                                                          {editor->answer_box, "3"}};
    for (const auto& [box, text] : typed) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(editor->save_close_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->copy_question_popup);
    // Nothing was typed as an explanation, so the saved sample carries the standing text in that
    // section.
    const QString sample = "[Passage]\nA sample [passage] here.\n[Question]\nWhat does the bracket mean?\n[Answer]\n3\n"
                           "[Explanation]\n(Write your own explanation for the answer(s))";
    EXPECT_EQ(file_bytes(app_data_file("last_copy_question.txt")), sample.toUtf8());

    frame->popup->activateWindow();
    auto* same_form = frame->popup->findChild<QCheckBox*>("tick:동형문제");
    ASSERT_TRUE(same_form);
    // The blank types may still be ticked from the first run; left so, they would add requests and
    // break the count of one below.
    for (const char* tick : {"tick:빈칸추론_Normal", "tick:빈칸추론_Hard"})
        if (auto* b = frame->popup->findChild<QCheckBox*>(tick); b && b->isChecked()) b->click();
    if (!same_form->isChecked()) same_form->click();
    // Cleared so that the first box recorded after the click is the preview of the sample.
    dialogs.clear();
    answers = {true};  // the preview of the sample
    before = server.generation().requests(dev::kProcessPassage).size();
    QTest::mouseClick(visible_button(QStringLiteral("출제 시작")), Qt::LeftButton);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_TRUE(call_text(dialogs[0]).startsWith("확인 | 현재 입력된 동형문제 샘플:\n\n[Passage]\nA sample [passage] here.")) <<
        call_text(dialogs[0]).toStdString();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    reqs = requests_of(server, before);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].field("sheet_type"), "동형문제");
    // The request joins the sample and the passage of the box with the "#Your Passage" heading
    // between them.
    EXPECT_EQ(QString::fromStdString(reqs[0].field("passage")),
              sample + "\n\n#Your Passage\nPassage eleven. It has two sentences.");
    const Rows made = sheet("동형문제");  // the first same-form sheet of the workbook
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0].value(0), "11");
    EXPECT_FALSE(made[0].value(2).isEmpty());
}

// Two composer rows with different kinds of own content: a mark stored under a key, and a sample
// stored under the row number. Both must reach the request of their own row.
TEST_F(OptionLaunchers, AComposerRowsMarkAndOwnSampleReachTheirRowsOfTheMockTest) {
    open_workbook({{"11", "Passage eleven."}, {"12", "Passage twelve. The span to blank."}});
    log_in();
    frame->on_confirm_question_count("2");
    ASSERT_TRUE(frame->manual_mocktest_popup);
    options::ManualMocktestPopup* composer = frame->manual_mocktest_popup.data();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(composer));
    auto row_widget = [&](int row, const char* name) { return nth_visible<QWidget>(composer, name, row); };

    // Row 1: 12 at 빈칸추론 Hard, marked through "옵션", "빈칸 위치 수동출제".
    choose_with_keys(static_cast<QComboBox*>(row_widget(1, "passage")), "12");
    choose_with_keys(static_cast<QComboBox*>(row_widget(1, "type")), "빈칸추론");
    choose_with_keys(static_cast<QComboBox*>(row_widget(1, "level")), "Hard");
    QTest::mouseClick(static_cast<QPushButton*>(row_widget(1, "option")), Qt::LeftButton);
    ASSERT_TRUE(opened());
    QTest::mouseClick(opened()->manual_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->manual_placement_popup);
    auto* w = static_cast<options::ManualPlacementPopup*>(frame->manual_placement_popup.data());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->key(), "12 // 빈칸추론_Hard");
    mark_second_sentence(w->passage_box);
    // Ctrl+Return saves from the keyboard here; the list-mode test uses the confirm button.
    QTest::keyClick(w->passage_box, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QString marked = "Passage twelve. [[The span to blank.]]";
    EXPECT_EQ(frame->manual_edited_texts, (std::map<QString, QString>{{"12 // 빈칸추론_Hard", marked}}));
    EXPECT_EQ(static_cast<QLabel*>(row_widget(1, "status"))->text(), "수동");

    // Row 2: 11 at 동형문제, its own sample through "옵션", "현재 동형문제에만 적용".
    choose_with_keys(static_cast<QComboBox*>(row_widget(2, "passage")), "11");
    choose_with_keys(static_cast<QComboBox*>(row_widget(2, "type")), "동형문제");
    QTest::mouseClick(static_cast<QPushButton*>(row_widget(2, "option")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->copy_question_popup);
    auto* editor = static_cast<options::CopyQuestionPopup*>(frame->copy_question_popup.data());
    ASSERT_TRUE(editor->mock_test_mode());
    for (auto [box, text] : {std::pair{editor->passage_box, "Row [sample]."}, std::pair{editor->question_box, "Row Q?"},
                             std::pair{editor->answer_box, "1"}}) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(editor->apply_current_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QString row_sample = "[Passage]\nRow [sample].\n[Question]\nRow Q?\n[Answer]\n1\n[Explanation]\n"
                               "(Write your own explanation for the answer(s))";
    // Held by row number, so row 2 has its sample and row 1 has no entry.
    EXPECT_EQ(composer->copy_question_contents(), (std::map<int, QString>{{2, row_sample}}));
    // The ordinary sample changes afterwards; the row keeps its own.
    {
        QFile f(app_data_file("last_copy_question.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The saved file now says "Other" in each typed section. If the run read it for row 2, the
        // passage check below would fail.
        f.write("[Passage]\nOther\n[Question]\nOther\n[Answer]\n2\n[Explanation]\nE");
    }

    const std::size_t before = server.generation().requests(dev::kProcessPassage).size();
    QTest::mouseClick(composer->findChild<QPushButton*>("start"), Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    const auto reqs = requests_of(server, before);
    ASSERT_EQ(reqs.size(), 2u);
    // Requests come in row order, and the mock test adds "_실모" to the type and level of the row.
    EXPECT_EQ(reqs[0].field("sheet_type"), "빈칸추론_Hard_실모");
    EXPECT_EQ(QString::fromStdString(reqs[0].field("passage")), marked);
    EXPECT_EQ(QString::fromStdString(reqs[1].field("passage")), row_sample + "\n\n#Your Passage\nPassage eleven.");
    const Rows rows = sheet("실전모의고사 1회");
    ASSERT_EQ(rows.size(), 2u);
    // The first cell holds the whole key of the mark, "12 // 빈칸추론_Hard", where the ordinary sheets
    // hold the passage number alone.
    EXPECT_EQ(rows[0].value(0), "12 // 빈칸추론_Hard");
    EXPECT_EQ(rows[0].value(1), marked);
    EXPECT_FALSE(rows[1].value(2).isEmpty());
}

}  // namespace

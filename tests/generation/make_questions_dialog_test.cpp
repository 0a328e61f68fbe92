// The Make Questions window over its state: the opening and the remember rule, the memory across
// openings, the presets of both stores, the select buttons, the group flags, the hint of the
// passage-number boxes, the mock-test tab's arithmetic and the launcher names of the buttons.
#include "generation/make_questions_opening.h"
#include "support/event_pump.h"
#include "generation/mocktest_tab_logic.h"
#include "generation/ui/make_questions_dialog.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/screens.h"
#include "support/temp_home.h"
#include "support/workbook_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::generation;

namespace {

namespace xlsx = platform::xlsx;

// Reads a store back from disk, so an assertion sees what was written and not what the window
// still holds in memory.
ojson file_json(const QString& path) { return read_json_object(path); }

// Drives the real window by clicks and keys and compares three places: the widgets, `state` and
// the files under the temporary home. The window borrows `state` and both preset stores by
// pointer, so these belong to the fixture and outlast each window. Message boxes, launches and
// submits are recorded instead of carried out.
class MakeQuestionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is shared by the whole process, so what an earlier test left there is
        // dropped first.
        runtime().reset();
        workbook = QDir(home.path()).filePath(QStringLiteral("수업/교재.xlsx"));
        // Column A of "대기열": a blank cell, a value with blanks around it and a number.
        test::make_workbook(workbook, {{QStringLiteral("대기열"),
                                        {{"1", "첫 지문"}, {"", "이름 없는 지문"}, {" 3 ", "셋째"}, {"", ""}}},
                                       {QStringLiteral("빈칸추론_Normal"), {{"1", "첫 지문", "문제"}}}});
        // The id 12 is stored as a number cell, unlike the text ids above, to show that a numeric
        // id is fetched as plain "12". An error returned from the lambda reaches `st` and ends the
        // setup.
        auto st = workbook::workbook_store().modify(workbook, [](workbook::WorkbookEdit& e) -> xlsx::Status {
            auto content = e.read_sheet(QStringLiteral("대기열"));
            if (!content) return content.error();
            content->at(5, 1) = xlsx::Cell::make_number(12);
            content->at(5, 2) = xlsx::Cell::make_text(QStringLiteral("숫자 번호"));
            return e.replace_sheet(QStringLiteral("대기열"), std::move(content).value());
        });
        ASSERT_TRUE(st.ok());
        runtime().excel_file = workbook;
        // Each message box is recorded and gets a default answer at once, so no test waits for a
        // person.
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            calls.push_back(c);
            return ui::DialogAnswer{};
        });
    }
    void TearDown() override {
        // The window goes first, while the responder and the runtime it was opened under are still
        // in place.
        dialog.reset();
        ui::set_dialog_responder({});
        runtime().reset();
    }

    // An opening as the main window makes it: the state reset from the files, then the window.
    MakeQuestionsDialog& open() {
        // The previous window points at `state`, so it is destroyed before the state is reset
        // beneath it. Whatever a second opening shows again must have come through the files or
        // the preset stores.
        dialog.reset();
        reset_make_questions_state(state);
        MakeQuestionsDialogContext c;
        c.state = &state;
        c.make_questions_presets = &presets;
        c.mock_presets = &mock_presets;
        c.font = QStringLiteral("NanumGothic");
        // Both callbacks just take notes. Tests can count submits and compare launcher names
        // without starting a run or opening another window.
        c.submit = [this] { ++submits; };
        c.launch = [this](const QString& name, bool flag) { launches.emplace_back(name, flag); };
        dialog = std::make_unique<MakeQuestionsDialog>(std::move(c), nullptr);
        return *dialog;
    }

    // Finds a widget by its object name, which the tests rely on as a fixed key. ASSERT cannot be
    // used in a function that returns a value, so a missing widget is reported by name and null is
    // returned.
    template <class W>
    W* find(const QString& name) {
        W* w = dialog->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Names are a prefix and a key: "tick:" for a type, and for the combo boxes the tab number
    // counted from 0.
    QCheckBox* tick(const QString& key) { return find<QCheckBox>(QStringLiteral("tick:") + key); }
    QPushButton* button(const QString& name) { return find<QPushButton>(name); }
    QLineEdit* line(const QString& name) { return find<QLineEdit>(name); }
    QComboBox* combo(int tab) { return find<QComboBox>(QStringLiteral("preset_combo:%1").arg(tab)); }

    // Delivers the focus event straight to the widget, so the hint can be tested without the
    // window being shown or active.
    static void focus(QWidget* w, bool in) {
        QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut);
        QCoreApplication::sendEvent(w, &e);
    }

    // Counts just the type boxes; the "hard:", "remember:" and "group:" boxes are left out by
    // their prefix.
    int ticked_widgets() {
        int n = 0;
        for (QCheckBox* c : dialog->findChildren<QCheckBox*>())
            if (c->objectName().startsWith(QStringLiteral("tick:")) && c->isChecked()) ++n;
        return n;
    }

    test::TempHome home;
    QString workbook;
    MakeQuestionsState state;
    // Not reloaded by `open`, so saved presets stay in memory between openings as well as in their
    // file.
    ojson presets = ojson::object();
    ojson mock_presets = ojson::object();
    // Declared after the state and the presets, so it is also destroyed before them.
    std::unique_ptr<MakeQuestionsDialog> dialog;
    std::vector<ui::DialogCall> calls;
    std::vector<std::pair<QString, bool>> launches;
    int submits = 0;
};

// What a fetch from the sheet built in `SetUp` must give: rows with a blank id are skipped, " 3 "
// keeps its blanks, the number cell reads "12", and each id ends with a line break.
const QString WAITING_IDS = QStringLiteral("1\n 3 \n12\n");

}  // namespace

TEST_F(MakeQuestionsDialogTest, FirstOpeningFetchesFromTheSavedWaitingSheetWithEverythingUnticked) {
    MakeQuestionsDialog& d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("문제 유형 선택"));
    ASSERT_EQ(d.questions_tabview->count(), 3);
    EXPECT_EQ(d.questions_tabview->tabText(0), QStringLiteral("문제출제"));
    EXPECT_EQ(d.questions_tabview->tabText(2), QStringLiteral("실전모의"));

    // Nothing is remembered yet, so all three boxes are filled from the waiting sheet, and the
    // state follows the widgets.
    for (QTextEdit* box : {d.지문번호입력창in문제제작, d.지문번호입력창in자료제작, d.지문번호입력창})
        EXPECT_EQ(box->toPlainText(), WAITING_IDS);
    EXPECT_EQ(state.지문번호입력창in문제제작.value(), WAITING_IDS);
    EXPECT_EQ(state.지문번호입력창.value(), WAITING_IDS);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(find<QCheckBox>(QStringLiteral("remember:%1").arg(i))->isChecked());

    EXPECT_EQ(ticked_widgets(), 0);
    EXPECT_EQ(dialog->findChildren<QCheckBox*>(QRegularExpression("^tick:")).size(), 49);
    EXPECT_TRUE(state.문제checked_var);
    EXPECT_FALSE(state.자료checked_var || state.실모checked_var);
    // The first number in "group:0:0" is the tab, the second the group. A tab's own group is
    // ticked and locked, so it cannot be switched off there; other groups can be added.
    QCheckBox* own = find<QCheckBox>(QStringLiteral("group:0:0"));
    EXPECT_TRUE(own->isChecked());
    EXPECT_FALSE(own->isEnabled());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("group:1:0"))->isEnabled());

    // 15 is the total when nothing is stored, and 3 counts the fetched ids. A total above the
    // passage count raises no warning on opening, as the empty `calls` below shows.
    EXPECT_EQ(line("total")->text(), QStringLiteral("15"));
    EXPECT_EQ(line("passage_count")->text(), QStringLiteral("3"));
    EXPECT_EQ(line("sum")->text(), QStringLiteral("0"));
    // The mark for a sum above the total is readable as the property "over", apart from the
    // colour.
    EXPECT_FALSE(line("sum")->property("over").toBool());
    EXPECT_TRUE(calls.empty());

    // Tooltips: the table's lines, and the stand-in text for a type without one.
    EXPECT_EQ(tooltip_text(QStringLiteral("영작1")).section('\n', 0, 0).back(), QLatin1Char(' '));
    EXPECT_EQ(tooltip_text(QStringLiteral("무관한문장")), QStringLiteral("No description available."));
    EXPECT_EQ(tooltip_text(QStringLiteral("동형문제")), QStringLiteral("No description available."));
}

TEST_F(MakeQuestionsDialogTest, EscapeRemembersTicksAndRememberedBoxesForTheNextOpening) {
    open();
    tick("빈칸추론_Hard")->click();
    tick("음성파일_Normal")->click();
    find<QCheckBox>(QStringLiteral("hard:추론_Hard"))->click();
    line("count:빈칸추론")->setText(QStringLiteral("4"));
    find<QCheckBox>(QStringLiteral("remember:0"))->click();
    // The flag is written at once, and alone.
    EXPECT_EQ(file_json(passagenum_file()).dump(), R"({"create_questions":true})");
    // The outer blanks and the last line break are trimmed when the text is stored, so "7\n8" is
    // what returns. The materials box below is not set to be remembered, and its text is replaced
    // by a fetch at the next opening.
    dialog->지문번호입력창in문제제작->setPlainText(QStringLiteral("  7\n8\n"));
    dialog->지문번호입력창in자료제작->setPlainText(QStringLiteral("자료 9"));
    // The audio folder lives in the same file as the ticks. Saving the ticks must merge with it
    // and not overwrite it.
    ASSERT_TRUE(set_last_tts_folder(last_checkbox_state_file(), QStringLiteral("/tmp/소리")));

    // Shown first, so that being hidden afterwards proves Escape closed it.
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    const ojson ticks = file_json(last_checkbox_state_file());
    EXPECT_EQ(ticks.size(), 50u);  // the 49 ticks beside the audio folder
    EXPECT_EQ(ticks["last_tts_folder"], "/tmp/소리");
    // Comparing the dumped text also pins the order of the keys.
    EXPECT_EQ(file_json(checked_var_states_file()).dump(), R"({"문제":true,"자료":false,"실모":false})");
    EXPECT_EQ(file_json(passagenum_file())["입력된지문번호_문제제작"], "7\n8");

    // The state is reset here, so the values checked below have been through the files.
    open();
    EXPECT_TRUE(tick("빈칸추론_Hard")->isChecked());
    EXPECT_TRUE(tick("음성파일_Normal")->isChecked());
    EXPECT_FALSE(tick("빈칸추론_Normal")->isChecked());
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("hard:추론_Hard"))->isChecked());
    EXPECT_EQ(line("count:빈칸추론")->text(), QStringLiteral("4"));
    // The sum is not taken over blindly: it must match the one restored count, 4, as soon as the
    // window opens.
    EXPECT_EQ(line("sum")->text(), QStringLiteral("4"));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("remember:0"))->isChecked());
    EXPECT_EQ(dialog->지문번호입력창in문제제작->toPlainText(), QStringLiteral("7\n8"));
    // Not remembered: fetched anew.
    EXPECT_EQ(dialog->지문번호입력창in자료제작->toPlainText(), WAITING_IDS);

    // The window's close button is a cancel too; "수동출제" writes nothing.
    tick("요지_Normal")->click();
    dialog->close();
    EXPECT_TRUE(file_json(last_checkbox_state_file())["요지_Normal"].get<bool>());
    open();
    // This unticks the box that was just saved as ticked. The file must still say true after
    // "manual", which shows that this way out saves nothing.
    tick("요지_Normal")->click();
    button("manual")->click();
    EXPECT_TRUE(file_json(last_checkbox_state_file())["요지_Normal"].get<bool>());
    EXPECT_EQ(launches, (std::vector<std::pair<QString, bool>>{{"open_question_count_popup", false}}));
}

TEST_F(MakeQuestionsDialogTest, PresetsAreOneStoreForBothTabsAndWrittenAtOnce) {
    open();
    // One tick from the materials and one from the questions: a preset covers both groups,
    // whichever tab saves it.
    tick("요약문_Normal")->click();
    tick("순서_Hard")->click();
    line("preset_name:1")->setText(QStringLiteral("기말 대비"));
    button("preset_save:1")->click();
    line("preset_name:0")->setText(QStringLiteral("둘째"));
    button("preset_save:0")->click();
    ASSERT_EQ(presets.size(), 2u);
    // All 49 ticks are stored, the unticked ones too, so choosing a preset can also clear boxes.
    EXPECT_EQ(presets["기말 대비"].size(), 49u);
    // Both combo boxes list the same store, so a save on one tab selects the new name on the
    // other.
    EXPECT_EQ(combo(0)->currentText(), QStringLiteral("둘째"));
    EXPECT_EQ(combo(1)->currentText(), QStringLiteral("둘째"));
    // Written at once, Korean as it is.
    QFile f(presets_file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are searched because escaped Korean would read back as the same JSON and pass
    // the comparison below.
    EXPECT_TRUE(f.readAll().contains("\"기말 대비\""));
    EXPECT_EQ(file_json(presets_file()), presets);

    // Saving again under the first name keeps its place.
    tick("주제_Normal")->click();
    line("preset_name:0")->setText(QStringLiteral("기말 대비"));
    button("preset_save:0")->click();
    // Names keep the order in which they were first saved; overwriting changes the content but not
    // the position.
    EXPECT_EQ(preset_names(presets), (QStringList{"기말 대비", "둘째"}));
    EXPECT_EQ(combo(1)->itemText(0), QStringLiteral("기말 대비"));

    // Clears the question ticks, so that with the click below no box is ticked and those seen
    // later must come from the preset.
    button("untoggle")->click();
    tick("요약문_Normal")->click();  // "전체해제" leaves the materials
    EXPECT_EQ(ticked_widgets(), 0);
    // The signal is sent by hand because `setCurrentIndex` does not emit `activated`, which Qt
    // keeps for a choice made by the user. Index 0 is the first preset, saved again with
    // "주제_Normal" added.
    combo(0)->activated(0);  // chosen on tab "문제출제"
    EXPECT_TRUE(tick("요약문_Normal")->isChecked());
    EXPECT_TRUE(tick("순서_Hard")->isChecked());
    EXPECT_TRUE(tick("주제_Normal")->isChecked());
    EXPECT_TRUE(state.tick(QStringLiteral("주제_Normal")));
    EXPECT_EQ(combo(1)->currentText(), QStringLiteral("기말 대비"));

    // "삭제" with the placeholder shown does nothing; with a name it removes that name.
    combo(0)->setCurrentIndex(-1);
    button("preset_delete:0")->click();
    EXPECT_EQ(presets.size(), 2u);
    // Index 1 is "둘째". Deleting it on one tab removes it from both lists and leaves neither with a
    // selection.
    combo(1)->setCurrentIndex(1);
    button("preset_delete:1")->click();
    EXPECT_EQ(preset_names(file_json(presets_file())), QStringList{"기말 대비"});
    EXPECT_EQ(combo(0)->count(), 1);
    EXPECT_EQ(combo(0)->currentIndex(), -1);
    EXPECT_EQ(combo(1)->currentIndex(), -1);
    // An empty name saves nothing.
    line("preset_name:0")->clear();
    button("preset_save:0")->click();
    EXPECT_EQ(presets.size(), 1u);
}

TEST_F(MakeQuestionsDialogTest, SelectButtonsNeverTouchTheSameFormBox) {
    open();
    // Ticked beforehand, so each count below includes this one box.
    tick("동형문제")->click();
    button("toggle:Normal")->click();
    // Checked in the state as well as in the widgets, since the run reads its ticks from the
    // state.
    for (const auto& [key, on] : state.문제checkbox_vars)
        if (key.endsWith(QStringLiteral("_Normal"))) {
            EXPECT_TRUE(on) << key.toStdString();
        }
    EXPECT_EQ(ticked_widgets(), 26);  // 25 Normal boxes and "동형문제"
    button("toggle:Normal")->click();  // all were ticked: all unticked
    EXPECT_EQ(ticked_widgets(), 1);
    // With a single Normal box ticked the button fills in the rest. It clears them just when all
    // are ticked already.
    tick("어휘1단계_Normal")->click();
    button("toggle:Normal")->click();  // one was ticked: all ticked
    EXPECT_EQ(ticked_widgets(), 26);
    button("toggle:Hard")->click();
    // The 26 from before and 15 Hard boxes.
    EXPECT_EQ(ticked_widgets(), 41);
    button("untoggle")->click();
    EXPECT_EQ(ticked_widgets(), 1);
    EXPECT_TRUE(tick("동형문제")->isChecked());
    EXPECT_TRUE(state.tick(QStringLiteral("동형문제")));

    // Materials: every box, the two with windows included, and no window opens.
    button("toggle:자료")->click();
    EXPECT_TRUE(tick("커스텀_Normal")->isChecked());
    EXPECT_TRUE(state.tick(QStringLiteral("음성파일_Normal")));
    EXPECT_TRUE(launches.empty());
    // All the materials were ticked, so the second press clears them.
    button("toggle:자료")->click();
    EXPECT_FALSE(state.tick(QStringLiteral("동반의어_Normal")));

    // The opener changed a tick (a confirmed voice): the window shows it.
    state.set_tick(QStringLiteral("음성파일_Normal"), true);
    // Changing the state directly does not move the widgets, so the window has to be told to read
    // it again.
    dialog->refresh_ticks();
    EXPECT_TRUE(tick("음성파일_Normal")->isChecked());
}

TEST_F(MakeQuestionsDialogTest, ChangingTabClearsTheExtraGroups) {
    MakeQuestionsDialog& d = open();
    // On tab 0 this adds the materials group. The boxes for one group mirror each other, so the
    // one on tab 2 follows.
    find<QCheckBox>(QStringLiteral("group:0:1"))->click();
    EXPECT_TRUE(state.자료checked_var);
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("group:2:1"))->isChecked());
    // Materials is now the tab's own group and stays on; the question group is not carried along.
    d.questions_tabview->setCurrentIndex(1);
    EXPECT_TRUE(state.자료checked_var);
    EXPECT_FALSE(state.문제checked_var);
    // Going back does not bring the extra group back: each change of tab starts from the tab's own
    // group alone.
    d.questions_tabview->setCurrentIndex(0);
    EXPECT_TRUE(state.문제checked_var);
    EXPECT_FALSE(state.자료checked_var);
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("group:0:1"))->isChecked());
    d.questions_tabview->setCurrentIndex(2);
    EXPECT_TRUE(state.실모checked_var && !state.문제checked_var);
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("group:2:2"))->isEnabled());
}

TEST_F(MakeQuestionsDialogTest, HintIsGreyTextThatReadsAsEmpty) {
    MakeQuestionsDialog& d = open();
    QTextEdit* box = d.지문번호입력창in자료제작;
    // Clearing a box without focus shows the hint. From here the widget's text and the state's
    // value differ on purpose: the widget holds the hint, the state reads as empty.
    button("clear:1")->click();
    EXPECT_EQ(box->toPlainText(), HINT_자료제작);
    EXPECT_TRUE(box->styleSheet().contains(QStringLiteral("grey")));
    EXPECT_TRUE(state.지문번호입력창in자료제작.value().isEmpty());

    // Taking the focus removes the hint, so typing starts in an empty box and the hint never mixes
    // with the number.
    focus(box, true);
    EXPECT_EQ(box->toPlainText(), QString());
    QTest::keyClicks(box, QStringLiteral("5"));
    EXPECT_EQ(state.지문번호입력창in자료제작.value(), QStringLiteral("5"));
    EXPECT_TRUE(box->styleSheet().contains(QStringLiteral("black")));
    box->clear();
    // Losing the focus while empty brings the hint back.
    focus(box, false);
    EXPECT_EQ(box->toPlainText(), HINT_자료제작);
    EXPECT_TRUE(state.지문번호입력창in자료제작.hint_shown);

    // The mock-test box's hint is no passage number, and a close stores it as nothing.
    button("clear:2")->click();
    EXPECT_EQ(line("passage_count")->text(), QStringLiteral("0"));
    // Closes the way Escape does, with saving, so the files show what a hint turns into.
    dialog->cancel_select();
    const ojson texts = file_json(passagenum_file());
    EXPECT_EQ(texts["입력된지문번호_자료제작"], "");
    EXPECT_EQ(texts["입력된지문번호_실모"], "");
    // The mock-test box is stored in two files, and neither may hold the hint.
    EXPECT_EQ(file_json(mock_last_state_file())["지문번호입력창"], "");

    // Fetching over the hint replaces it.
    open();
    button("clear:0")->click();
    // The fetch must also drop the hint flag. Otherwise the fetched ids would be read as empty.
    button("fetch:0")->click();
    EXPECT_EQ(dialog->지문번호입력창in문제제작->toPlainText(), WAITING_IDS);
    EXPECT_FALSE(state.지문번호입력창in문제제작.hint_shown);
}

TEST_F(MakeQuestionsDialogTest, FetchLeavesTheBoxWhenThereIsNothingToRead) {
    // Collects what is logged during this test. The logger is shared, so the handler is taken off
    // again at the end.
    auto log = std::make_shared<MemoryLogHandler>();
    app_logger().add_handler(log);
    MakeQuestionsDialog& d = open();
    // Text typed by hand, so a fetch that wrote anything at all would be noticed.
    d.지문번호입력창in문제제작->setPlainText(QStringLiteral("직접 1"));

    // First of three cases: no workbook is loaded, and the user is told so.
    runtime().excel_file.reset();
    button("fetch:0")->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ui::DialogKind::Error);
    EXPECT_EQ(calls[0].title, QStringLiteral("Error"));
    EXPECT_EQ(calls[0].text, QStringLiteral("새 파일이 저장되지 않았거나 엑셀 파일이 로딩되지 않았습니다."));

    // Second case: a readable workbook without the sheet "대기열".
    const QString other = QDir(home.path()).filePath(QStringLiteral("no_queue.xlsx"));
    test::make_workbook(other, {{QStringLiteral("빈칸추론_Normal"), {{"1", "x"}}}});
    runtime().excel_file = other;
    button("fetch:0")->click();

    // Third case: the file exists but cannot be read as a workbook.
    const QString broken = QDir(home.path()).filePath(QStringLiteral("broken.xlsx"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("not a workbook");
    b.close();
    runtime().excel_file = broken;
    button("fetch:0")->click();

    // The last two cases add no box, so the count stays at the one from the first, and the typed
    // text is still there.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(d.지문번호입력창in문제제작->toPlainText(), QStringLiteral("직접 1"));
    EXPECT_EQ(state.지문번호입력창in문제제작.value(), QStringLiteral("직접 1"));
    // Across all three cases a single error is logged.
    ASSERT_EQ(log->records().size(), 1u);
    EXPECT_EQ(log->records()[0].level, LogLevel::Error);
    app_logger().remove_handler(log);
}

TEST_F(MakeQuestionsDialogTest, MockTabRefusesLettersCapsTheTotalAndMarksAnOverfullSum) {
    MakeQuestionsDialog& d = open();
    d.questions_tabview->setCurrentIndex(2);
    QLineEdit* count = line("count:빈칸추론");
    // The keystroke is refused as a whole and the field stays empty.
    QTest::keyClicks(count, QStringLiteral("a"));
    EXPECT_EQ(count->text(), QString());
    QTest::keyClicks(count, QStringLiteral("12"));
    EXPECT_EQ(count->text(), QStringLiteral("12"));
    // An empty field has to be accepted too, or the last digit could not be deleted.
    QTest::keyClick(count, Qt::Key_Backspace);
    QTest::keyClick(count, Qt::Key_Backspace);
    EXPECT_EQ(count->text(), QString());

    // Ten passages and a total typed as 12: warned and lowered to 10.
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QString::number(i);
    // The trailing blank lines must not count. The total still stands at 15 here, above the ten
    // passages, and that alone raises no box.
    d.지문번호입력창->setPlainText(ten.join('\n') + QStringLiteral("\n\n"));
    EXPECT_EQ(line("passage_count")->text(), QStringLiteral("10"));
    QLineEdit* total = line("total");
    total->clear();
    // Typed digit by digit: "1" is within the ten passages, and "12" is not, so the warning comes
    // once, at the second key.
    QTest::keyClicks(total, QStringLiteral("12"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ui::DialogKind::Warning);
    EXPECT_EQ(calls[0].title, QStringLiteral("경고"));
    EXPECT_EQ(calls[0].text, QStringLiteral("'출제할 총 문제 수'는 '입력된 총 지문 수'를 초과할 수 없습니다."));
    EXPECT_EQ(total->text(), QStringLiteral("10"));
    EXPECT_EQ(state.총문항수_var, QStringLiteral("10"));

    // Sums above the total are marked; below are not.
    line("count:주제")->setText(QStringLiteral("5"));
    line("count:제목")->setText(QStringLiteral("5"));
    line("count:요지")->setText(QStringLiteral("1"));
    // 5 + 5 + 1 = 11 against a total of 10.
    EXPECT_EQ(line("sum")->text(), QStringLiteral("11"));
    EXPECT_TRUE(line("sum")->property("over").toBool());
    EXPECT_TRUE(line("sum")->styleSheet().contains(QStringLiteral("red")));
    line("count:요지")->clear();
    // A sum equal to the total is not marked.
    EXPECT_EQ(line("sum")->text(), QStringLiteral("10"));
    EXPECT_FALSE(line("sum")->property("over").toBool());

    // Random counts add up to the total; the Hard boxes stay.
    find<QCheckBox>(QStringLiteral("hard:영작1_Hard"))->click();
    button("random")->click();
    EXPECT_EQ(line("sum")->text(), QStringLiteral("10"));
    // The field and the state must agree, whatever split was drawn.
    EXPECT_EQ(calculate_total_entries(state.실모entry_vars), 10);
    // The list is read by position here: the seventh entry belongs to the "영작1_Hard" box ticked
    // above.
    EXPECT_TRUE(state.실모checkbox_vars[6].second);
    button("random_clear")->click();
    EXPECT_EQ(line("sum")->text(), QStringLiteral("0"));
    // With no total there is nothing to distribute, so the button answers with a message, the
    // second one in this test.
    total->clear();
    button("random")->click();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].title, QStringLiteral("오류"));
    EXPECT_EQ(calls[1].text, QStringLiteral("좌측 상단의 '총 문제 수'를 입력하세요."));

    // "전체선택": one unticked → all ticked; again → none.
    button("toggle:실모")->click();
    // One Hard box was ticked already; a mixed row is filled first and cleared by the next press.
    for (const auto& [k, v] : state.실모checkbox_vars) EXPECT_TRUE(v) << k.toStdString();
    button("toggle:실모")->click();
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("hard:영작1_Hard"))->isChecked());
}

TEST_F(MakeQuestionsDialogTest, MockPresetRestoresCountsHardBoxesAndTheCappedTotal) {
    MakeQuestionsDialog& d = open();
    QLineEdit* total = line("total");
    line("count:빈칸추론")->setText(QStringLiteral("3"));
    find<QCheckBox>(QStringLiteral("hard:빈칸추론_Hard"))->click();
    EXPECT_EQ(line("passage_count")->text(), QStringLiteral("3"));
    // Equal to the three fetched passages, so the total is accepted as it is and no warning
    // disturbs the count of boxes below.
    total->setText(QStringLiteral("3"));
    line("preset_name:2")->setText(QStringLiteral("모의 A"));
    button("preset_save:2")->click();
    EXPECT_EQ(file_json(mock_preset_file()), mock_presets);
    EXPECT_EQ(mock_presets["모의 A"]["총문항수"], "3");
    // A preset leaves out the passage numbers, so choosing one does not replace those in the box.
    EXPECT_FALSE(mock_presets["모의 A"].contains("지문번호입력창"));
    EXPECT_EQ(combo(2)->currentText(), QStringLiteral("모의 A"));

    // From here each stored value is changed: the count is emptied, another type gets 2, the Hard
    // box is unticked and one passage fewer is entered. What matches afterwards was restored by
    // the preset.
    button("random_clear")->click();
    line("count:주제")->setText(QStringLiteral("2"));
    find<QCheckBox>(QStringLiteral("hard:빈칸추론_Hard"))->click();
    d.지문번호입력창->setPlainText(QStringLiteral("1\n2"));
    combo(2)->activated(0);
    EXPECT_EQ(line("count:빈칸추론")->text(), QStringLiteral("3"));
    EXPECT_EQ(line("count:주제")->text(), QString());  // the preset names every count
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("hard:빈칸추론_Hard"))->isChecked());
    // The preset's total is above the two passages now: warned and lowered.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, QStringLiteral("경고"));
    EXPECT_EQ(total->text(), QStringLiteral("2"));
    EXPECT_EQ(state.총문항수_var, QStringLiteral("2"));
    // Lowering the total leaves the counts alone: the restored 3 now stands against a total of 2.
    EXPECT_TRUE(line("sum")->property("over").toBool());

    // This selects the name for the delete button but does not apply the preset.
    combo(2)->setCurrentIndex(0);
    button("preset_delete:2")->click();
    // Deleting the last preset leaves an empty object in the file.
    EXPECT_TRUE(file_json(mock_preset_file()).empty());
    EXPECT_EQ(combo(2)->currentIndex(), -1);
}

TEST_F(MakeQuestionsDialogTest, OptionButtonsCallTheirLaunchers) {
    open();
    // One option button and the single launch it must cause. The flag is true for the mock-test
    // tab and false for the other two.
    struct Case {
        const char* button;
        const char* launcher;
        bool 자동실모flag;
    };
    // Object names carry the tab and the type. Launcher names mostly follow the type, but
    // "내용일치(한)" loses its brackets, and the two materials have names of their own.
    const Case cases[] = {
        {"option:0:어휘3단계", "어휘3단계_option", false},
        {"option:0:내용일치(한)", "내용일치한_option", false},
        {"option:0:빈칸추론", "빈칸추론_option", false},
        {"option:0:요지", "요지_option", false},
        {"option:0:동형문제", "동형문제_option", false},
        {"option:1:커스텀", "open_custom_options", false},
        {"option:1:음성파일", "open_voice_options", false},
        {"option:2:내용일치(한)", "내용일치한_option", true},
        {"option:2:영작2", "영작2_option", true},
        {"option:2:동형문제", "동형문제_option", true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison also catches a button that launches twice.
        launches.clear();
        QPushButton* b = button(QString::fromUtf8(c.button));
        // `button` has already reported the missing name; going on lets the other cases run.
        if (!b) continue;
        b->click();
        EXPECT_EQ(launches, (std::vector<std::pair<QString, bool>>{{QString::fromUtf8(c.launcher), c.자동실모flag}}))
            << c.button;
    }
    // Every type with options has its button on tabs "문제출제" and "실전모의", and only those.
    EXPECT_EQ(dialog->findChildren<QPushButton*>(QRegularExpression("^option:0:")).size(), 14);
    EXPECT_EQ(dialog->findChildren<QPushButton*>(QRegularExpression("^option:1:")).size(), 2);
    EXPECT_EQ(dialog->findChildren<QPushButton*>(QRegularExpression("^option:2:")).size(), 14);

    // "출제 시작" and Control+Return hand over to the opener; nothing is written.
    button("submit:1")->click();
    dialog->show();
    dialog->activateWindow();
    // The key combination is sent once the window is active, since Qt matches shortcuts against
    // the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Sent to the text box on purpose: there a Return could end up as a line break instead of
    // starting the run.
    QTest::keyClick(dialog->지문번호입력창in문제제작, Qt::Key_Return, Qt::ControlModifier);
    // One from the button and one from the key.
    EXPECT_EQ(submits, 2);
    EXPECT_FALSE(QFile::exists(last_checkbox_state_file()));
    // Unlike `cancel_select`, this way of closing leaves the ticks unsaved.
    dialog->close_without_saving();
    EXPECT_FALSE(QFile::exists(last_checkbox_state_file()));
}

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR) ----

class MakeQuestionsScreens : public MakeQuestionsDialogTest {
protected:
    void SetUp() override {
        // Comes before the base setup, so the need for screens is dealt with before a workbook is
        // built.
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        MakeQuestionsDialogTest::SetUp();
        // Saving a picture does not create its folder.
        QDir().mkpath(dir);
    }
    // Waits for the windows to settle before grabbing, so the picture shows the finished layout. A
    // failed ASSERT leaves just this function, and the test goes on to its next picture.
    void shoot(const QString& name) {
        ASSERT_TRUE(sorvik::test::settle_windows());
        ASSERT_TRUE(dialog->grab().save(QDir(dir).filePath(name))) << name.toStdString();
    }
    QString dir;
};

TEST_F(MakeQuestionsScreens, ThreeTabs) {
    MakeQuestionsDialog& d = open();
    d.show();
    // The window has to be on the screen before the first picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    tick("빈칸추론_Normal")->click();
    tick("빈칸추론_Hard")->click();
    tick("동형문제")->click();
    shoot(QStringLiteral("make_questions_문제출제.png"));
    d.questions_tabview->setCurrentIndex(1);
    tick("요약문_Normal")->click();
    // Clears the box so the picture shows the grey hint.
    button("clear:1")->click();
    shoot(QStringLiteral("make_questions_자료제작.png"));
    d.questions_tabview->setCurrentIndex(2);
    // 2 + 2 = 4 against the total of 3 set below, so this picture shows the sum marked as too
    // high. The total does not exceed the three fetched passages, so it is not lowered.
    line("count:빈칸추론")->setText(QStringLiteral("2"));
    line("count:순서")->setText(QStringLiteral("2"));
    find<QCheckBox>(QStringLiteral("hard:빈칸추론_Hard"))->click();
    line("total")->setText(QStringLiteral("3"));
    shoot(QStringLiteral("make_questions_실전모의.png"));
}

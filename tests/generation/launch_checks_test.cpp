// "Make Questions" and "출제 시작": every check with its message, the hint that counts as
// empty, and the selections handed to the run.
#include "generation/launch_checks.h"
#include "generation/mocktest_tab_logic.h"
#include "support/temp_home.h"

#include <QDir>
#include <gtest/gtest.h>

#include <deque>

using namespace sorvik;
using namespace sorvik::generation;

namespace {

// One message box as the checks raised it. `kind` tells which method was called: "info",
// "warning", "error" or "ask".
struct Box {
    QString kind, title, text;
};

// Plays the user for `submit_checks`. Each box is recorded in `boxes` in the order it was raised,
// the replies come from values set beforehand, and the windows the checks ask for land in `opened`
// by name. A test can therefore assert both what was said and in what order.
class ScriptedUi : public LaunchUi {
public:
    std::vector<Box> boxes;
    // Used up from the front, one for each question asked.
    std::deque<Answer> answers;
    // Empty stands for a folder picker closed without a choice.
    std::optional<QString> folder;
    std::optional<QString> sample;
    QStringList opened;

    void show_info(const QString& t, const QString& x) override { boxes.push_back({"info", t, x}); }
    void show_warning(const QString& t, const QString& x) override { boxes.push_back({"warning", t, x}); }
    void show_error(const QString& t, const QString& x) override { boxes.push_back({"error", t, x}); }
    // A question with no scripted reply gets Cancel, so an unexpected extra question stops the run
    // instead of letting it through.
    Answer ask_yes_no_cancel(const QString& t, const QString& x) override {
        boxes.push_back({"ask", t, x});
        Answer a = answers.empty() ? Answer::Cancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    std::optional<QString> select_directory(const std::optional<QString>&) override { return folder; }
    // The box about the missing sample is raised here, by the UI side, and not by `submit_checks`.
    // That is why the mock-test case below expects exactly one "Info" box.
    std::optional<QString> load_last_copy_question() override {
        if (!sample)
            boxes.push_back({"info", "Info", "동형문제 샘플이 제작되지 않았습니다. 'Make Questions' 버튼을 누른 뒤 '동형문제'의 "
                                             "'옵션'버튼을 클릭하여 샘플을 만들어 주세요."});
        return sample;
    }
    void 동형문제_option() override { opened << "동형문제_option"; }
    void update_prompt() override { opened << "update_prompt"; }
};

// A reset state with no stored values, two passage numbers for questions and one for materials.
// The mock-test box is left for the tests that need it.
MakeQuestionsState fresh() {
    MakeQuestionsState s;
    s.reset(ojson::object(), ojson::object());
    s.지문번호입력창in문제제작.set_text("1\n2\n");
    s.지문번호입력창in자료제작.set_text("1\n");
    return s;
}

}  // namespace

TEST(TreeviewCheckTest, PassageNumberWithoutPassageAndDuplicatesNameTheirRows) {
    // A row whose number and passage are both blank is skipped, even if a cell holds spaces.
    EXPECT_FALSE(check_treeview_for_empty_cells({{"1", "a"}, {" ", ""}, {"2", "b"}}));
    // Rows are counted from 1 with the blank row included, so the "3" whose passage is just spaces
    // is reported as row 3.
    EXPECT_EQ(check_treeview_for_empty_cells({{"1", "a"}, {"", ""}, {"3", "  "}}),
              QStringLiteral("오류: 3행\n 반드시 '지문번호'와 '지문' 모두가 입력되어 있어야 합니다."));
    // Numbers are compared without surrounding blanks: " 7" in row 5 repeats "7" in row 2, and the
    // message names both rows.
    EXPECT_EQ(check_treeview_for_empty_cells({{"1", "a"}, {"7", "b"}, {"3", "c"}, {"4", "d"}, {" 7", "e"}}),
              QStringLiteral("오류: 2, 5행 (지문번호: 7)\n지문번호가 동일한 지문이 있습니다. 지문번호는 모두 달라야 합니다."));
}

TEST(SubmitChecksTest, HintShownIsEmptyAndOnlyTheGroupsThatRunAreChecked) {
    test::TempHome home;
    const QString warning = "문제를 출제하려면 메인 화면에서 '지문번호'와 '지문'을 먼저 입력해야 합니다.";
    MakeQuestionsState s = fresh();
    s.지문번호입력창in문제제작.show_hint();
    ScriptedUi ui;
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Warning");
    EXPECT_EQ(ui.boxes[0].text, warning);

    // Materials alone: the empty question box does not matter.
    s.on_tab_clicked(1);
    ui.boxes.clear();
    const LaunchResult r = submit_checks(s, "", ui, "");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(ui.boxes.empty());
    // The group that does not run is still handed over. Its empty box gives a list holding one
    // empty string, not an empty list, while "1\n" gives just "1".
    EXPECT_EQ(r.collected_data["지문번호모음_문제출제"], ojson::array({""}));
    EXPECT_EQ(r.collected_data["지문번호모음_자료제작"], ojson::array({"1"}));

    // Now the box of the running group shows its hint, so the same warning returns.
    s.지문번호입력창in자료제작.show_hint();
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    EXPECT_EQ(ui.boxes.back().text, warning);
}

// Each case breaks one rule and expects a single box, so the checks must stop at the first
// failure.
TEST(SubmitChecksTest, MockTestNumbersMustAddUp) {
    struct Case {
        QString lines, total;
        std::vector<int> counts;
        QString message;
    };
    // The numbers isolate one rule at a time. "1\n\n2\n" is two passages because the blank line
    // does not count, too few for a total of 3. With three passages and a total of 2, the counts 2
    // + 1 = 3 are too many. With ten passages and a total of 10, 5 + 4 = 9 are too few.
    const std::vector<Case> cases = {
        {"1\n2", "", {}, "<실전모의>에서 출제할 '총 문항 수'를 입력하세요."},
        {"1\n\n2\n", "3", {3}, "<실전모의>에서 출제할 지문 수가 부족합니다. \n총 3개의 문제를 만들려고 시도하였으나 입력된 지문 수는 2개 뿐입니다."},
        {"1\n2\n3", "2", {2, 1}, "<실전모의>에서 '입력된 문제 수 합계'가 너무 많습니다. \n총 2개의 문제를 만들려고 시도하였으나 '입력된 문제 수 합계'가 3개 입니다."},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "10", {5, 4}, "<실전모의>에서 '입력된 문제 수 합계'가 부족합니다. \n총 10개의 문제를 만들려고 시도하였으나 '입력된 문제 수 합계'가 9개 입니다."},
    };
    for (const Case& c : cases) {
        MakeQuestionsState s = fresh();
        s.on_tab_clicked(2);
        s.지문번호입력창.set_text(c.lines);
        s.총문항수_var = c.total;
        // Types beyond the given counts stay blank and add nothing to the sum.
        for (std::size_t i = 0; i < c.counts.size(); ++i) s.실모entry_vars[i].second = QString::number(c.counts[i]);
        ScriptedUi ui;
        EXPECT_FALSE(submit_checks(s, "", ui, "").ok) << c.message.toStdString();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "오류");
        EXPECT_EQ(ui.boxes[0].text, c.message);
    }
}

TEST(SubmitChecksTest, MockTestHintIsNoPassageAndSameFormNeedsASample) {
    test::TempHome home;
    MakeQuestionsState s = fresh();
    s.on_tab_clicked(2);
    s.지문번호입력창.show_hint();
    s.총문항수_var = "1";
    // One question matches the total of 1, so once passages are entered nothing but the sample is
    // left to fail.
    s.실모entry_vars.back().second = "1";  // 동형문제
    ScriptedUi ui;
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    EXPECT_TRUE(ui.boxes[0].text.contains("입력된 지문 수는 0개 뿐입니다."));

    s.지문번호입력창.set_text(" 12 \n\n13");
    ui.boxes.clear();
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Info");

    ui.boxes.clear();
    ui.sample = "[Passage]\nshort\n[Question]\nq";
    const LaunchResult r = submit_checks(s, "", ui, "");
    ASSERT_TRUE(r.ok);
    // Titles are passed on as typed: the blank line is dropped, but the blanks around 12 stay.
    EXPECT_EQ(r.collected_data["entered_titles"], ojson::array({" 12 ", "13"}));
    EXPECT_EQ(r.collected_data["총문항수"], "1");
    EXPECT_EQ(r.collected_data["실모entry_vars"]["동형문제"], "1");
    EXPECT_EQ(r.collected_data["실모checkbox_vars"].size(), 8u);
}

TEST(SubmitChecksTest, SameFormCustomPromptAndAudioFolderAskTheUser) {
    test::TempHome home;
    MakeQuestionsState s = fresh();
    s.set_tick("동형문제", true);
    s.set_tick("어법1단계_Normal", true);
    ScriptedUi ui;
    ui.sample = "[Passage]\nA short passage.\n[Question]\nWhich?\n[Answer]\n①";
    // Refusing the sample ends the run and opens the window where another one can be made.
    ui.answers = {Answer::No};
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    EXPECT_EQ(ui.boxes[0].text, "어법문제는 반드시 결과물을 검토하세요.");
    // The preview shows the sample, then its part from "[Question]" on once more. "..." follows
    // both even though this sample is short.
    EXPECT_EQ(ui.boxes[1].text, "현재 입력된 동형문제 샘플:\n\n[Passage]\nA short passage.\n[Question]\nWhich?\n[Answer]\n①...\n\n[Question]\nWhich?\n[Answer]\n①...\n\n위 샘플을 바탕으로 동형문제를 출제하시겠습니까?");
    EXPECT_EQ(ui.opened, QStringList{"동형문제_option"});

    s.set_tick("동형문제", false);
    // The flags are set directly here, which moves the run from questions to materials without a
    // tab click.
    s.문제checked_var = false;
    s.자료checked_var = true;
    s.set_tick("커스텀_Normal", true);
    s.set_tick("음성파일_Normal", true);
    // A new object drops the earlier boxes, replies and sample, so the indexes start at 0 again.
    ui = ScriptedUi();
    ui.answers = {Answer::Yes};
    // Agreeing to write a prompt opens its window, but this run still ends.
    EXPECT_FALSE(submit_checks(s, "", ui, "").ok);
    EXPECT_EQ(ui.boxes[0].text, "커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?");
    EXPECT_EQ(ui.opened, QStringList{"update_prompt"});

    ui = ScriptedUi();
    ui.answers = {Answer::Yes};
    // Eleven words with a double space and a line break: the question shows the first ten, joined
    // by single blanks, then "...".
    const QString prompt = "one two  three\nfour five six seven eight nine ten eleven";
    EXPECT_FALSE(submit_checks(s, prompt, ui, "/nonexistent-not-used").ok);  // no folder chosen
    EXPECT_EQ(ui.boxes[0].text, "현재 프롬프트 내용: one two three four five six seven eight nine ten...\n이 프롬프트로 출제하시겠습니까?");
    EXPECT_EQ(ui.boxes[1].title, "폴더 선택");
    EXPECT_EQ(ui.boxes[2].text, "음성파일을 저장할 폴더가 선택되지 않았습니다.");

    ui = ScriptedUi();
    ui.answers = {Answer::Yes};
    // This folder does not exist yet; the checks have to create it.
    ui.folder = home.path() + "/audio/new";
    const QString state_file = last_checkbox_state_file();
    const LaunchResult r = submit_checks(s, prompt, ui, state_file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tts_file_path, ui.folder);
    EXPECT_TRUE(QDir(*ui.folder).exists());
    // The choice is also kept in the state file that was passed in.
    EXPECT_EQ(get_last_tts_folder(state_file), ui.folder);
    EXPECT_EQ(r.existing_prompt, prompt);
}

TEST(MockTabLogicTest, CountsCapSumAndRandomChoice) {
    EXPECT_EQ(update_passage_count("1\n \n2\n"), 2);
    EXPECT_TRUE(validate_numeric_input("12"));
    EXPECT_TRUE(validate_numeric_input(""));
    EXPECT_FALSE(validate_numeric_input("1a"));
    // A value comes back only when the total has to be lowered: 12 over 10 passages gives 10,
    // while an equal or empty total gives nothing.
    EXPECT_EQ(validate_total_questions("12", "10"), QStringLiteral("10"));
    EXPECT_FALSE(validate_total_questions("10", "10"));
    EXPECT_FALSE(validate_total_questions("", "10"));

    MakeQuestionsState s;
    s.reset(ojson::object(), ojson::object());
    s.실모entry_vars[0].second = "5";
    s.실모entry_vars[1].second = "5";
    s.실모entry_vars[2].second = "6";
    // 5 + 5 + 6 = 16 is over 15; with 4 in the third place the sum is 14, and falling short is not
    // marked.
    EXPECT_TRUE(refresh_total_number_of_problems(s.실모entry_vars, "15").over);
    s.실모entry_vars[2].second = "4";
    EXPECT_FALSE(refresh_total_number_of_problems(s.실모entry_vars, "15").over);
    EXPECT_EQ(calculate_total_entries(s.실모entry_vars), 14);

    // The fixed seed makes the draw repeatable, but the assertion rests on the sum and not on a
    // particular split.
    std::mt19937 rng(7);
    TextList before = s.실모entry_vars;
    // Without a total there is nothing to divide, so the counts must stay untouched.
    EXPECT_FALSE(random_select_function(s.실모entry_vars, "", rng));
    EXPECT_EQ(s.실모entry_vars, before);
    ASSERT_TRUE(random_select_function(s.실모entry_vars, "15", rng));
    EXPECT_EQ(calculate_total_entries(s.실모entry_vars), 15);
}

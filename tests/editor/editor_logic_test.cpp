#include "editor/editor_fixture.h"
#include "editor/editor_texts.h"
#include "shared/ui/dialogs.h"

#include <QFile>

namespace sorvik::editor::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const Rows WAITING = {row({"7", "passage seven"}), row({"8", "passage eight"}), row({"9", "passage nine"})};

// Sheets in workbook order; passage 7 is on 대기열, 빈칸추론_Normal and 제목_Normal.
std::vector<std::pair<QString, Rows>> book() {
    return {{U("대기열"), WAITING},
            {U("빈칸추론_Normal"), {row({"7", "p7", "blank q", "②", "exp"}), row({"8", "p8", "q8", "③", "e8"})}},
            {U("어휘1단계_Normal"), {row({"8", "p8", "[a / b]", "", ""}), row({"9", "p9", "[c / d]", "", ""})}},
            {U("제목_Normal"), {row({"7", "p7", "title q", "①", "title e"})}},
            {U("실전모의고사 1회"),
             {row({"7 // 빈칸추론_Hard", "p7", "mq", "②", "me"}), row({"8 // 어휘3단계_Normal", "p8", "m8", "①", "x"})}}};
}

std::uint64_t revision(const QString& path, const QString& sheet) { return workbook::workbook_store().revision(path, sheet); }

TEST_F(EditorTest, OpeningOnWaitingSheetAndTypeSheets) {
    open_workbook(book(), U("대기열"));
    open_editor_at(0);
    EXPECT_EQ(view->boxes[0], U("7"));
    EXPECT_EQ(view->boxes[1], U("passage seven"));
    EXPECT_EQ(view->type, U("대기열"));
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(view->looks[i], BoxLook::Grey) << i;
    EXPECT_EQ(view->buttons, ServerButtons{});
    EXPECT_TRUE(view->guidance.startsWith(U("[주의사항]")));
    EXPECT_FALSE(view->menus);

    // 어휘1단계_Normal: boxes 3 to 5 editable at opening, grey after a row move.
    show(U("어휘1단계_Normal"));
    view->looks = {};
    open_editor_at(0);
    EXPECT_EQ(view->looks[3], BoxLook{});
    logic->next_row();
    EXPECT_EQ(selected_position(), 1);
    EXPECT_EQ(view->boxes[0], U("9"));
    EXPECT_EQ(view->looks[2], BoxLook::Normal);
    EXPECT_EQ(view->looks[3], BoxLook::Grey);
    EXPECT_EQ(view->looks[5], BoxLook::Grey);
}

TEST_F(EditorTest, MockTestRowSplitsAndJoinsItsKey) {
    open_workbook(book(), U("실전모의고사 1회"));
    open_editor_at(0);
    EXPECT_EQ(view->boxes[0], U("7"));
    ASSERT_TRUE(view->menus);
    EXPECT_EQ(view->menus->type, U("빈칸추론"));
    EXPECT_EQ(view->menus->level.level, U("Hard"));
    EXPECT_TRUE(view->menus->level.enabled);
    EXPECT_TRUE(view->option);
    EXPECT_EQ(view->guidance, U("[수동 재출제 가능] 우측 상단에서 '유형'과 '난이도(Normal, Hard)'를 변경한 후 '문제 "
                                "재출제'를 클릭하면 해당 유형으로 재출제합니다."));

    // A type pick: level rule, option rule, server rule, and the flag.
    view->pick_type(U("순서"));
    logic->실모유형변경(true);
    EXPECT_TRUE(logic->실모유형변경flag);
    EXPECT_EQ(view->menus->level.level, U("Normal"));
    EXPECT_FALSE(view->menus->level.enabled);
    EXPECT_FALSE(view->option);
    EXPECT_FALSE(view->buttons.재해설);

    // "주의" Cancel: nothing written, window open, the flag consumed.
    const auto before = revision(path, U("실전모의고사 1회"));
    view->answers = {std::nullopt};
    EXPECT_FALSE(logic->save_edit(U("실전모의고사 1회")));
    EXPECT_FALSE(view->closed);
    EXPECT_EQ(grid->treeview().values(view->selected).value(0), U("7 // 빈칸추론_Hard"));
    EXPECT_EQ(revision(path, U("실전모의고사 1회")), before);
    // The next save does not ask again and writes the joined key.
    EXPECT_TRUE(logic->save_edit(U("실전모의고사 1회")));
    EXPECT_TRUE(view->closed);
    EXPECT_EQ(file_rows(U("실전모의고사 1회"))[0][0], U("7 // 순서_Normal"));
    EXPECT_EQ(view->texts("yesnocancel").size(), 1);
}

TEST_F(EditorTest, TypeChangeQuestionYesStartsTheReissueAndKeepsTheWindow) {
    open_workbook(book(), U("실전모의고사 1회"));
    open_editor_at(0);
    view->pick_level(U("Normal"));
    logic->실모유형변경(false);
    const auto before = revision(path, U("실전모의고사 1회"));
    view->answers = {true};
    EXPECT_FALSE(logic->save_edit(U("실전모의고사 1회")));
    EXPECT_FALSE(view->closed);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, ActionRequest::Kind::Reissue);
    EXPECT_EQ(started[0].sheet_type, U("빈칸추론_Normal"));
    EXPECT_EQ(started[0].passage_id, U("7"));
    EXPECT_TRUE(runtime().processing_flag);
    EXPECT_EQ(grid->treeview().values(view->selected).value(0), U("7 // 빈칸추론_Hard"));
    EXPECT_EQ(revision(path, U("실전모의고사 1회")), before);
}

TEST_F(EditorTest, SaveAndCloseWritesOnlyWhatItMayAndClosesOnlyWhenWritten) {
    open_workbook(book(), U("빈칸추론_Normal"));
    open_editor_at(0);
    // Nothing changed: the sheet is written all the same, and the window size stored.
    const auto before = revision(path, U("빈칸추론_Normal"));
    view->size = QSize(1300, 700);
    EXPECT_TRUE(logic->save_edit(logic->opened_sheet()));
    EXPECT_GT(revision(path, U("빈칸추론_Normal")), before);
    EXPECT_EQ(load_window_size(), QSize(1300, 700));
    EXPECT_EQ(undo->undo_size(), 1u);

    // A run under way: refused, open.
    view->closed = false;
    view->boxes[2] = U("changed");
    runtime().processing_flag = true;
    EXPECT_FALSE(logic->save_edit(logic->opened_sheet()));
    EXPECT_EQ(view->texts("info").back(), BUSY_TEXT);
    EXPECT_FALSE(view->closed);
    runtime().processing_flag = false;

    // A failed write keeps the window open.
    ui::set_dialog_responder([](const ui::DialogCall&) { return ui::DialogAnswer{}; });
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    EXPECT_FALSE(logic->save_edit(logic->opened_sheet()));
    EXPECT_FALSE(view->closed);
    ui::set_dialog_responder({});
}

TEST_F(EditorTest, NumberingWarningAndSentences) {
    open_workbook({{U("대기열"), WAITING}, {U("어휘3단계_Hard"), {row({"7", "p", "Q", "①③", "①, ②, ③\nExplanation: x"})}}},
                  U("어휘3단계_Hard"));
    open_editor_at(0);
    const auto before = revision(path, U("어휘3단계_Hard"));
    view->answers = {false};
    EXPECT_FALSE(logic->save_edit(logic->opened_sheet()));
    EXPECT_EQ(view->shown.back().title, U("불일치 경고"));
    EXPECT_TRUE(view->shown.back().text.endsWith(U("정답에 없는 해설 번호: ②")));
    EXPECT_EQ(view->boxes[2], U("Q"));  // declined before the sentence
    EXPECT_EQ(revision(path, U("어휘3단계_Hard")), before);
    EXPECT_FALSE(view->closed);
    // A declined check stops a move, and the cancel's wording is its own.
    view->answers = {false};
    logic->next_row();
    EXPECT_EQ(selected_position(), 0);
    view->answers = {false};
    logic->cancel_edit();
    EXPECT_TRUE(view->shown.back().text.startsWith(U("정답과 해설이 일치하지 않습니다. 그래도 이대로 창을 닫으시겠습니까?")));
    EXPECT_FALSE(view->closed);
    // Yes: S2 appended right after the last character, written.
    view->answers = {true};
    EXPECT_TRUE(logic->save_edit(logic->opened_sheet()));
    EXPECT_EQ(file_rows(U("어휘3단계_Hard"))[0][2], U("Q") + S2);
}

TEST_F(EditorTest, CancelAsksOnlyAboutBoxChanges) {
    open_workbook(book(), U("실전모의고사 1회"));
    open_editor_at(0);
    // A menu pick alone: closes without asking, nothing saved.
    view->pick_type(U("제목"));
    logic->실모유형변경(true);
    logic->cancel_edit();
    EXPECT_TRUE(view->closed);
    EXPECT_TRUE(view->texts("yesnocancel").isEmpty());
    EXPECT_EQ(file_rows(U("실전모의고사 1회"))[0][0], U("7 // 빈칸추론_Hard"));

    // Memo typing asks; Cancel keeps the window, No closes without saving.
    view->closed = false;
    open_editor_at(0);
    view->boxes[5] = U("memo");
    view->answers = {std::nullopt, false};
    logic->cancel_edit();
    EXPECT_FALSE(view->closed);
    EXPECT_EQ(view->shown.back().title, U("Save Changes"));
    logic->cancel_edit();
    EXPECT_TRUE(view->closed);

    // Yes saves and closes through save and close.
    view->closed = false;
    open_editor_at(1);
    view->boxes[2] = U("new question");
    view->answers = {true};
    logic->cancel_edit();
    EXPECT_TRUE(view->closed);
    // The row is a 어휘3단계_Normal item: its sentence is added on the way.
    EXPECT_EQ(file_rows(U("실전모의고사 1회"))[1][2], U("new question") + S1);
}

TEST_F(EditorTest, RowMovesAndTheirEdges) {
    open_workbook(book(), U("빈칸추론_Normal"));
    open_editor_at(0);
    const auto before = revision(path, U("빈칸추론_Normal"));
    logic->first_row();  // reloads the first row, no message
    EXPECT_TRUE(view->shown.empty());
    EXPECT_EQ(revision(path, U("빈칸추론_Normal")), before);  // nothing changed, nothing written
    logic->previous_row();
    EXPECT_EQ(view->texts(), QStringList{U("첫 번째 지문입니다.")});
    EXPECT_EQ(view->focused, 2);
    EXPECT_EQ(selected_position(), 0);

    view->boxes[2] = U("edited");
    logic->next_row();
    EXPECT_EQ(selected_position(), 1);
    EXPECT_EQ(view->boxes[0], U("8"));
    EXPECT_EQ(file_rows(U("빈칸추론_Normal"))[0][2], U("edited"));
    EXPECT_EQ(runtime().unsaved_changes_edit, false);
    logic->next_row();
    EXPECT_EQ(view->texts().back(), U("마지막 지문입니다."));
    logic->first_row();
    EXPECT_EQ(selected_position(), 0);
    logic->last_row();
    EXPECT_EQ(selected_position(), 1);

    view->selected = 0;
    logic->previous_row();
    EXPECT_EQ(view->shown.back().title, U("Error"));
    EXPECT_EQ(view->texts().back(), U("No row selected."));

    view->selected = grid->treeview().rows()[0].id;
    runtime().processing_flag = true;
    logic->next_row();
    EXPECT_EQ(view->texts().back(), BUSY_TEXT);
    EXPECT_EQ(selected_position(), 0);
}

TEST_F(EditorTest, WaitingSheetNextReachesBlankRows) {
    open_workbook(book(), U("대기열"));
    open_editor_at(2);
    logic->next_row();
    EXPECT_EQ(selected_position(), 3);
    EXPECT_EQ(view->boxes[0], QString());
    logic->last_row();
    EXPECT_EQ(selected_position(), 29);
}

TEST_F(EditorTest, TypeMoves) {
    open_workbook(book(), U("빈칸추론_Normal"));
    open_editor_at(0);  // passage 7
    // Next type skips 어휘1단계_Normal (no 7) and lands on 제목_Normal.
    logic->next_유형();
    EXPECT_EQ(grid->get_sheetname(), U("제목_Normal"));
    EXPECT_EQ(view->type, U("제목_Normal"));
    EXPECT_EQ(runtime().sheet_name, U("제목_Normal"));
    EXPECT_EQ(view->boxes[2], U("title q"));
    EXPECT_EQ(view->guidance, guidance_text(U("제목_Normal")));
    // Next again: the mock sheet holds "7 // …", not "7": the end message, then back here.
    logic->next_유형();
    EXPECT_EQ(view->texts("error"), QStringList{U("지문번호 '7'가 존재하는 마지막 유형입니다.")});
    EXPECT_EQ(grid->get_sheetname(), U("제목_Normal"));
    EXPECT_EQ(view->boxes[2], U("title q"));
    // First type: the entry form on 대기열.
    logic->처음유형();
    EXPECT_EQ(grid->get_sheetname(), U("대기열"));
    EXPECT_EQ(view->boxes[1], U("passage seven"));
    EXPECT_EQ(view->looks[2], BoxLook::Grey);
    EXPECT_EQ(view->buttons, ServerButtons{});
    // Previous type on the first sheet: the first-type message, staying.
    view->shown.clear();
    logic->previous_유형();
    EXPECT_EQ(view->texts("error"), QStringList{U("지문번호 '7'가 존재하는 첫 번째 유형입니다.")});
    EXPECT_EQ(grid->get_sheetname(), U("대기열"));
    // Last type from 대기열: 제목_Normal (the last sheet holding 7).
    logic->끝유형();
    EXPECT_EQ(grid->get_sheetname(), U("제목_Normal"));
}

TEST_F(EditorTest, TypeMoveFallBacks) {
    open_workbook(book(), U("실전모의고사 1회"));
    open_editor_at(1);  // 8 // 어휘3단계_Normal: only this sheet holds the whole key
    logic->previous_유형();
    EXPECT_EQ(grid->get_sheetname(), U("실전모의고사 1회"));
    EXPECT_EQ(selected_position(), 1);
    EXPECT_EQ(view->type, U("실전모의고사 1회"));
    ASSERT_TRUE(view->menus);
    EXPECT_EQ(view->menus->type, U("어휘3단계"));
    EXPECT_EQ(view->texts("error"), QStringList{U("지문번호 '8'가 존재하는 첫 번째 유형입니다.")});

    // A key matching nowhere (empty column A): the remembered position again.
    show(U("빈칸추론_Normal"));
    grid->treeview().set_values(grid->treeview().rows()[1].id, row({"", "p", "q", "", ""}));
    ASSERT_TRUE(grid->save_treeview_to_excel(path, U("빈칸추론_Normal")));
    open_editor_at(1);
    logic->처음유형();
    EXPECT_EQ(grid->get_sheetname(), U("빈칸추론_Normal"));
    EXPECT_EQ(selected_position(), 1);
    EXPECT_EQ(view->boxes[2], U("q"));

    // The sheet shown is gone from the workbook: one message, the move ends on the row.
    grid->sheet_selector().set_current(U("없는시트"));
    view->shown.clear();
    logic->next_유형();
    EXPECT_EQ(view->texts(), QStringList{U("선택된 유형이 없습니다.")});
    EXPECT_EQ(selected_position(), 1);

    // The workbook damaged behind the editor: each move says it could not read the file and
    // leaves the editor on its row.
    grid->sheet_selector().set_current(U("빈칸추론_Normal"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a workbook");
    }
    for (void (EditorLogic::*move)() : {&EditorLogic::next_유형, &EditorLogic::previous_유형, &EditorLogic::처음유형,
                                         &EditorLogic::끝유형}) {
        view->shown.clear();
        (logic.get()->*move)();
        ASSERT_EQ(view->texts("error").size(), 1);
        EXPECT_TRUE(view->texts("error").front().startsWith(U("파일을 읽지 못했습니다: "))) << view->texts("error").front().toStdString();
        EXPECT_EQ(grid->get_sheetname(), U("빈칸추론_Normal"));
        EXPECT_EQ(selected_position(), 1);
    }
}

TEST_F(EditorTest, LaunchersAndTheirRefusals) {
    open_workbook({{U("대기열"), WAITING},
                   {U("어휘3단계_Hard"), {row({"7", "one <word> here", "q", "", ""})}},
                   {U("주제_Normal"), {row({"", "p", "q", "a", "e"})}}},
                  U("어휘3단계_Hard"));
    open_editor_at(0);
    logic->reprocess();
    EXPECT_EQ(view->shown.back().title, U("Warning"));
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(runtime().processing_flag);
    view->boxes[1] = U("<a> and <b>");
    logic->reprocess();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].sheet_type, U("어휘3단계_Hard"));
    EXPECT_EQ(started[0].passage, U("<a> and <b>"));
    EXPECT_TRUE(runtime().processing_flag);
    // A second click while the first runs is refused.
    logic->provide_additional_options();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(view->texts("info").back(), BUSY_TEXT);
    runtime().processing_flag = false;

    // The re-explain needs a passage number on a type-sheet row.
    show(U("주제_Normal"));
    open_editor_at(0);
    logic->reprocess_explanation();
    EXPECT_EQ(started.size(), 1u);
    view->boxes[0] = U("5");
    logic->reprocess_explanation();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].kind, ActionRequest::Kind::Reexplain);
    EXPECT_EQ(started[1].explanation, U("e"));
}

TEST_F(EditorTest, HelpOptionAndFontSize) {
    open_workbook(book(), U("빈칸추론_Normal"));
    open_editor_at(0);
    logic->검토창help();
    ASSERT_EQ(helps.size(), 1);
    EXPECT_TRUE(helps[0].startsWith(U("[유형설명]\n")));
    logic->검토창option_popup();
    EXPECT_EQ(launchers, QStringList{U("빈칸추론_option_from검토창")});
    grid->sheet_selector().set_current(U("동형문제 2회"));
    logic->검토창help();
    EXPECT_EQ(helps.size(), 1);
    EXPECT_EQ(view->shown.back().title, U("경고"));
    EXPECT_EQ(view->shown.back().text, U("현재 유형은 도움말이 없습니다."));

    EXPECT_EQ(logic->font_size(), 12);
    logic->increase_font_size();
    EXPECT_EQ(view->font_size, 13);
    EXPECT_EQ(load_font_size(), 13);
    for (int i = 0; i < 20; ++i) logic->decrease_font_size();
    EXPECT_EQ(logic->font_size(), 1);
}

TEST_F(EditorTest, FontSizeStopsAtTheTopOfItsRange) {
    ASSERT_TRUE(save_font_size(MAX_EDITOR_FONT_SIZE - 1));
    open_workbook(book(), U("빈칸추론_Normal"));
    open_editor_at(0);
    EXPECT_EQ(view->font_size, MAX_EDITOR_FONT_SIZE - 1);
    for (int i = 0; i < 3; ++i) logic->increase_font_size();
    EXPECT_EQ(logic->font_size(), MAX_EDITOR_FONT_SIZE);
    EXPECT_EQ(view->font_size, MAX_EDITOR_FONT_SIZE);
    EXPECT_EQ(load_font_size(), MAX_EDITOR_FONT_SIZE);  // what is stored reads back
    logic->decrease_font_size();
    EXPECT_EQ(load_font_size(), MAX_EDITOR_FONT_SIZE - 1);
}

}  // namespace
}  // namespace sorvik::editor::test

// "찾아 바꾸기" and "지문번호 일괄수정 툴": the matching rules as a table, then both windows through
// their boxes, radio buttons and "실행" against real workbooks, read back by the store and by
// python3-openpyxl; the refusals and the failures they report.
#include "tool_window_fixture.h"

#include "workbook/find_replace.h"
#include "workbook/ui/find_replace_windows.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using workbook::ui::FindReplaceWindow;
using workbook::ui::NumberEditWindow;

namespace {

// Find text and replacement go through expand_typed_escapes before replace_literal, while the cell
// text is passed as it is. In a row, "\\n" is therefore the two typed characters backslash and n,
// which become a line feed before matching starts.
TEST(FindReplaceRules, LiteralNonOverlappingAndUnicodeCaseInsensitive) {
    struct Case {
        const char* text;
        const char* find;  // as typed: escapes expanded first
        const char* replacement;
        bool case_sensitive;
        const char* want;
    };
    // The scan resumes behind each match and does not look at inserted text again: "aaa" with "aa"
    // matches the first two letters, leaves one "a" that is too short, and gives "ba". The Ä and
    // Greek rows fail if case is folded for ASCII letters only.
    const std::vector<Case> cases = {
        {"Cat CAT cat", "cat", "dog", false, "dog dog dog"},
        {"Cat CAT cat", "cat", "dog", true, "Cat CAT dog"},
        {"abc", "a.c", "X", false, "abc"},             // no pattern meaning
        {"a.c abc", "a.c", "X", false, "X abc"},
        {"x", "x", "a\\b", true, "a\\b"},              // a backslash inserted as typed
        {"x", "x", "a\\\\1", true, "a\\\\1"},
        {"one\ntwo\nthree", "\\n", " ", true, "one two three"},
        {"a\tb", "\\t", "-", true, "a-b"},
        {"aaaa", "aa", "b", true, "bb"},               // left to right, no overlaps
        {"aaa", "aa", "b", true, "ba"},
        {"ÄPFEL äpfel", "äpfel", "Obst", false, "Obst Obst"},
        {"ΣΟΦΙΑ σοφια", "σοφια", "ok", false, "ok ok"},
        {"빈칸 빈칸", "빈칸", "칸", false, "칸 칸"},
        {"cat", "cat", "cat", false, "cat"},
    };
    for (const auto& c : cases) {
        const QString got = replace_literal(QString::fromUtf8(c.text), expand_typed_escapes(QString::fromUtf8(c.find)),
                                            expand_typed_escapes(QString::fromUtf8(c.replacement)), c.case_sensitive);
        // The replacement's own backslashes are typed escapes only when followed by n or t.
        EXPECT_EQ(got, QString::fromUtf8(c.want)) << c.text << " / " << c.find;
    }
    // Both escapes in one string, each turned into a single character.
    EXPECT_EQ(expand_typed_escapes("a\\nb\\tc"), "a\nb\tc");
    // The last argument picks the side: true puts the addition behind the number, false in front
    // of it.
    EXPECT_EQ(with_addition("12", "-A", true), "12-A");
    EXPECT_EQ(with_addition("12", "A-", false), "A-12");
    // Text from " // " on is not part of the number, so "-A" lands right after 12 and not at the
    // end of the cell.
    EXPECT_EQ(with_addition("12 // 빈칸추론_Hard", "-A", true), "12-A // 빈칸추론_Hard");
    EXPECT_EQ(with_addition("12 // 빈칸추론_Hard", "A-", false), "A-12 // 빈칸추론_Hard");
    // Columns count from 0 here, so column A is 0 and "해설" is 4; cell_type and put_numbers in the
    // tests below count rows and columns from 1.
    EXPECT_EQ(section_columns("전체"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(section_columns("지문번호"), std::vector<int>{0});
    EXPECT_EQ(section_columns("해설"), std::vector<int>{4});
}

// Drives both windows as a user would, by keys and clicks, and keeps each one in a QPointer, which
// turns null when the window is destroyed. The windows get no parent, so a test closes its window
// and calls settle() before it ends.
class FindReplaceWindows : public ToolWindowTest {
protected:
    QPointer<FindReplaceWindow> open_find() {
        QPointer<FindReplaceWindow> w = new FindReplaceWindow(*grid, nullptr);
        w->open_window();
        return w;
    }
    QPointer<NumberEditWindow> open_numbers() {
        QPointer<NumberEditWindow> w = new NumberEditWindow(*grid, nullptr);
        w->open_window();
        return w;
    }
    // Clearing first matters when a window is used for several runs, since typing would otherwise
    // add to the text left from the run before.
    static void set_box(QPlainTextEdit* box, const QString& text) {
        box->clear();
        box->setFocus();
        type_text(box, text);
    }
    // Picks a radio button by its label and checks that the choice reports it. The function
    // returns void because the ASSERT macros need that.
    static void choose(const workbook::ui::RadioChoice& c, const QString& text) {
        QRadioButton* b = c.button(text);
        ASSERT_TRUE(b) << text.toStdString();
        // Clicks near the left edge, on the indicator. The default aim is the centre of the
        // widget, and a radio button stretched wider than its label ignores clicks beyond the
        // label.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        ASSERT_EQ(c.value(), text);
    }
    // Expects exactly one box since the last clear, then empties the record so that the next run's
    // box is counted from zero.
    void expect_one_box(const char* title, const QString& text) {
        const auto b = boxes();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].title, title);
        EXPECT_EQ(b[0].text, text);
        dialogs.calls.clear();
    }
};

TEST_F(FindReplaceWindows, ShownSheetGoesThroughTheGridAndItsSave) {
    make_workbook(path, {{"대기열", {cells({"1", "Cat CAT cat", "", "", ""}), cells({"2", "line one\nline two"})}},
                         {"빈칸추론_Normal", {cells({"1", "cat", "cat"})}}});
    ASSERT_TRUE(grid->load_file(path));
    // Drops whatever loading recorded, so that the box counts below cover the window's runs alone.
    dialogs.calls.clear();
    auto w = open_find();
    EXPECT_EQ(w->windowTitle(), "찾아 바꾸기");
    EXPECT_EQ(w->size(), QSize(760, 270));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->section.value(), "전체");
    EXPECT_EQ(w->type_.value(), "현재유형");
    EXPECT_EQ(w->case_sensitivity.value(), "구분 있음");
    QStringList sections;
    for (auto* b : w->section.buttons) sections << b->text();
    EXPECT_EQ(sections, QStringList({"전체", "지문번호", "지문", "문제", "정답", "해설"}));
    // The find box has the focus; Tab moves to the replace box instead of typing a tab.
    EXPECT_EQ(w->focusWidget(), w->find_box);
    type_text(w->find_box, "cat");
    QTest::keyClick(w->find_box, Qt::Key_Tab);
    EXPECT_EQ(w->find_box->toPlainText(), "cat");
    EXPECT_EQ(w->focusWidget(), w->replace_box);
    type_text(w->replace_box, "dog");
    choose(w->case_sensitivity, "구분 없음");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    // The total counts changed cells, not matches: the three matches in row 1 lie in one cell and
    // give 1.
    expect_one_box("완료", "총 1개의 항목이 교체되었습니다.");
    EXPECT_EQ(sheet_texts(path, "대기열")[0].value(1), "dog dog dog");
    // Only the shown sheet; the blank padding rows stay blank in the grid and out of the file.
    EXPECT_EQ(sheet_texts(path, "빈칸추론_Normal")[0], QStringList({"1", "cat", "cat"}));
    // The grid pads this sheet to the minimum row count. Rows 0 and 1 hold data, so the loop below
    // starts at 2, and the file must still have just two rows.
    EXPECT_EQ(grid->treeview().row_count(), WAITING_SHEET_MIN_ROWS);
    for (int i = 2; i < grid->treeview().row_count(); ++i) EXPECT_EQ(grid_rows()[i].join(""), "") << i;
    EXPECT_EQ(sheet_texts(path, "대기열").size(), 2u);

    // A typed backslash-n replaced by a space joins the lines; the window stays open for it.
    set_box(w->find_box, "\\n");
    set_box(w->replace_box, " ");
    choose(w->section, "지문");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    expect_one_box("완료", "총 1개의 항목이 교체되었습니다.");
    // The line feed lies inside one cell, so replacing it joins the two lines and again counts as
    // 1.
    EXPECT_EQ(sheet_texts(path, "대기열")[1].value(1), "line one line two");

    // Nothing found: still written, and a count of none.
    set_box(w->find_box, "zebra");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    expect_one_box("완료", "총 0개의 항목이 교체되었습니다.");

    // An empty find text warns and changes nothing.
    w->find_box->clear();
    // Taken after the earlier runs, which did write the file, so the comparison covers only the
    // refused one.
    const QByteArray before = bytes_of(path);
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, sorvik::ui::DialogKind::Warning);
    EXPECT_EQ(b[0].title, "경고");
    EXPECT_EQ(b[0].text, "찾을 텍스트를 입력하세요.");
    EXPECT_EQ(bytes_of(path), before);
    ASSERT_FALSE(w.isNull());
    // Escape closes the window, and settle() lets the pending deletion happen before the pointer
    // is checked.
    QTest::keyClick(w.data(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(FindReplaceWindows, AllSheetsTouchTextCellsOnlyAndReloadTheGrid) {
    make_workbook(path, {{"대기열", {cells({"1", "P1"}), cells({"x", "P1"}), cells({"1", "P one"})}},
                         {"빈칸추론_Normal", {cells({"1", "P1", "Q1"}), cells({"", "", ""}), cells({"1", "P1"})}},
                         {"요지_Normal", {cells({"2", "P2"})}}});
    // The numbers are put into the file after this load, so they take the place of the texts "x"
    // and "2" on disk.
    ASSERT_TRUE(grid->load_file(path));
    // Column A of a row of "대기열" and of "요지_Normal" hold the number 1.
    put_numbers(path, "대기열", {{2, 1, 1}});
    put_numbers(path, "요지_Normal", {{1, 1, 1}});
    show_sheet("빈칸추론_Normal");
    dialogs.calls.clear();
    auto w = open_find();
    type_text(w->find_box, "1");
    type_text(w->replace_box, "X");
    choose(w->section, "지문번호");
    choose(w->type_, "전체유형");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    // Rows 1 and 3 of "대기열" and of "빈칸추론_Normal" give 2 + 2 = 4. The two numeric cells holding 1
    // are passed over although they read the same, and "P1" and "Q1" lie outside the chosen
    // column.
    expect_one_box("완료", "총 4개의 항목이 교체되었습니다.");
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({"X", "1", "X"}));
    // The skipped cell must also keep its type; its text alone would not show a number rewritten
    // as text.
    EXPECT_EQ(cell_type(path, "대기열", 2, 1), platform::xlsx::CellType::Number);
    EXPECT_EQ(sheet_texts(path, "대기열")[0].value(1), "P1");  // only column A
    EXPECT_EQ(column_a(sheet_texts(path, "빈칸추론_Normal")), QStringList({"X", "", "X"}));
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"1"}));
    // The grid shows the shown sheet as the file has it now.
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    EXPECT_EQ(grid_rows()[0].value(0), "X");
    const QJsonObject view = openpyxl_view(path);
    EXPECT_EQ(json_texts(view["빈칸추론_Normal"].toObject()["a"]), QStringList({"X", "", "X"}));
    EXPECT_EQ(json_texts(view["대기열"].toObject()["a"]), QStringList({"X", "1", "X"}));
    w->close();
    settle();
}

TEST_F(FindReplaceWindows, PassageNumberEditOnEverySheetOrTheShownOne) {
    make_workbook(path, {{"대기열", {cells({"", "P0"}), cells({"7", "P7"})}},
                         {"실전모의고사 1회", {cells({"12 // 빈칸추론_Hard", "P12"}), cells({"", ""}), cells({"3 // 요지_Normal"})}},
                         {"요지_Normal", {cells({"x", "P2"})}}});
    ASSERT_TRUE(grid->load_file(path));
    put_numbers(path, "요지_Normal", {{1, 1, 12}});
    dialogs.calls.clear();
    auto w = open_numbers();
    EXPECT_EQ(w->windowTitle(), "지문번호 일괄수정 툴");
    EXPECT_EQ(w->size(), QSize(500, 200));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->position.value(), "모든 지문번호 앞");
    EXPECT_EQ(w->type_.value(), "전체유형");

    // An empty string warns.
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].kind, sorvik::ui::DialogKind::Warning);
    EXPECT_EQ(boxes()[0].text, "추가할 문자열을 입력하세요.");
    dialogs.calls.clear();

    set_box(w->text_box, "-A");
    choose(w->position, "모든 지문번호 뒤");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    // Four cells: "7", "12 // …", "3 // …" and the numeric 12. A blank column A stays blank, even
    // in the first row of "대기열", which does have a passage.
    expect_one_box("완료", "총 4개의 항목이 수정되었습니다.");
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({"", "7-A"}));
    EXPECT_EQ(column_a(sheet_texts(path, "실전모의고사 1회")),
              QStringList({"12-A // 빈칸추론_Hard", "", "3-A // 요지_Normal"}));
    // 12 as a number gives "12", never "12.0".
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"12-A"}));
    // Unlike find and replace, this tool edits numeric cells too, and the result is stored as
    // text.
    EXPECT_EQ(cell_type(path, "요지_Normal", 1, 1), platform::xlsx::CellType::Text);
    EXPECT_EQ(grid_rows()[1].value(0), "7-A");
    EXPECT_EQ(json_texts(openpyxl_view(path)["요지_Normal"].toObject()["a"]), QStringList({"12-A"}));

    // "현재유형": only the shown sheet, reloaded.
    show_sheet("요지_Normal");
    set_box(w->text_box, "B");
    choose(w->position, "모든 지문번호 앞");
    choose(w->type_, "현재유형");
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    expect_one_box("완료", "총 1개의 항목이 수정되었습니다.");
    // The prefix goes onto the result of the previous run: "12-A" becomes "B12-A".
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"B12-A"}));
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({"", "7-A"}));
    EXPECT_EQ(grid_rows()[0].value(0), "B12-A");
    QTest::keyClick(w.data(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.isNull());
}

TEST_F(FindReplaceWindows, FailuresLeaveTheFileAsItWasWithAnErrorBox) {
    fail_saves();
    // Read after fail_saves(), so any change that the set-up itself makes to the file is not
    // mistaken for one made by the tools.
    const QByteArray before = bytes_of(path);
    auto f = open_find();
    type_text(f->find_box, "P");
    type_text(f->replace_box, "Q");
    // Sends the run through all sheets of the workbook. The number window needs no such step
    // because "전체유형" is its default.
    choose(f->type_, "전체유형");
    QTest::mouseClick(f->run_button, Qt::LeftButton);
    auto n = open_numbers();
    set_box(n->text_box, "-A");
    QTest::mouseClick(n->run_button, Qt::LeftButton);
    const auto b = boxes();
    // The record is not cleared between the two runs, so the boxes stand in run order: find and
    // replace first, number edit second.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].title, "Error");
    EXPECT_TRUE(b[0].text.startsWith("찾아 바꾸기 중 오류가 발생했습니다: ")) << b[0].text.toStdString();
    EXPECT_EQ(b[1].title, "Error");
    EXPECT_TRUE(b[1].text.startsWith("지문번호 수정 중 오류가 발생했습니다: ")) << b[1].text.toStdString();
    EXPECT_EQ(bytes_of(path), before);
    f->close();
    n->close();
    settle();
}

TEST_F(FindReplaceWindows, WhileARunWritesTheWorkbookBothWait) {
    const QByteArray before = bytes_of(path);
    auto f = open_find();
    auto n = open_numbers();
    type_text(f->find_box, "P");
    set_box(n->text_box, "-A");
    // Stands in for a run in progress. The three clicks that follow try the shown sheet, all
    // sheets and the number edit, and each must add one refusal to the log without opening a box.
    runtime().processing_flag = true;
    QTest::mouseClick(f->run_button, Qt::LeftButton);
    choose(f->type_, "전체유형");
    QTest::mouseClick(f->run_button, Qt::LeftButton);
    QTest::mouseClick(n->run_button, Qt::LeftButton);
    runtime().processing_flag = false;
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(logs->messages().count(PROCESSING_REFUSAL_TEXT), 3);
    EXPECT_EQ(bytes_of(path), before);
    // The shown-sheet run changes the grid as well as the file, so the grid has to be checked
    // separately.
    EXPECT_EQ(grid_rows()[0].value(1), "P1");
    f->close();
    n->close();
    settle();
}

TEST_F(FindReplaceWindows, WithoutAWorkbookOnlyTheGridChanges) {
    // Only the record of the open workbook is dropped; the grid keeps its loaded rows and the file
    // stays on disk.
    runtime().excel_file.reset();
    auto f = open_find();
    type_text(f->find_box, "P1");
    type_text(f->replace_box, "R1");
    QTest::mouseClick(f->run_button, Qt::LeftButton);
    expect_one_box("완료", "총 1개의 항목이 교체되었습니다.");
    EXPECT_EQ(grid_rows()[0].value(1), "R1");
    choose(f->type_, "전체유형");
    QTest::mouseClick(f->run_button, Qt::LeftButton);
    // A run over all sheets works on the workbook itself, so without one it ends in an error box
    // instead of a count.
    expect_one_box("Error", NO_WORKBOOK_TEXT);
    // The file still has "P1" while the grid shows "R1": the first run reached the grid alone.
    EXPECT_EQ(sheet_texts(path, "대기열")[0].value(1), "P1");
    f->close();
    settle();
}

}  // namespace

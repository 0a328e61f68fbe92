// The sorting tools of "정렬" through their windows against real workbooks, read back by the
// store and by python3-openpyxl; the standard order of sheets; the sheet steps.
#include "tool_window_fixture.h"

#include "support/read_only_file.h"
#include "workbook/sheet_sorting.h"
#include "workbook/sheet_steps.h"
#include "workbook/ui/sorting_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using workbook::ui::CombinedSortingApp;
using workbook::ui::ExcelSheetSortingApp;

namespace {

// Drives the sorting windows with clicks and keys on a workbook that make writes, then checks the
// file, the grid and the message boxes. The rules beneath the windows, namely sort keys, queue
// order and sheet steps, are also tested as plain functions on lists. numbered_rows puts the same
// number into all five cells of a row, so a sort that moved one column without the others would
// show. A window that closes deletes itself, so tests hold it in a QPointer and call settle before
// they ask whether it is gone.
Rows numbered_rows(const QStringList& numbers) {
    Rows rows;
    for (const auto& n : numbers) rows.push_back({n, "P" + n, "Q" + n, "A" + n, "E" + n});
    return rows;
}

// Takes the JSON that openpyxl_view made of the workbook. A sheet missing from it yields an empty
// array and fails the size check instead of being passed over. ASSERT_EQ returns from this helper
// alone, so the calling test goes on after a failure here.
void expect_formatted(const QJsonObject& view, const QString& sheet) {
    const QJsonArray w = view[sheet].toObject()["widths"].toArray();
    ASSERT_EQ(w.size(), 5) << sheet.toStdString();
    // Widths of columns 1 to 5 in the order of the cells that numbered_rows fills; the sorting
    // tools have to write them along with the rows.
    const double want[5] = {10, 80, 80, 20, 60};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(w[i].toDouble(), want[i]) << sheet.toStdString() << " column " << i;
}

// Checks pairs of names rather than one complete list, so a failure tells which rule of the order
// broke.
TEST(SheetSortKey, StandardOrderThenLevelThenCharacterCodes) {
    const QStringList in = {"동형문제 2회", "요지_Hard", "제목_Normal", "대기열", "내 시트", "동형문제 10회",
                            "요지_Normal", "동형문제", "실전모의고사 1회", "빈칸추론_Hard", "빈칸추론_Normal"};
    // The input is deliberately out of order: the queue stands fourth, and 빈칸추론_Hard comes before
    // its Normal sheet.
    const QStringList out = sorted_by_sheet_order(in);
    // Both names must occur in the input list: indexOf gives -1 for an absent name, which would
    // count as standing before all others.
    auto before = [&](const char* a, const char* b) { return out.indexOf(a) < out.indexOf(b); };
    EXPECT_EQ(out.front(), "대기열");
    EXPECT_TRUE(before("빈칸추론_Normal", "빈칸추론_Hard"));
    EXPECT_TRUE(before("요지_Normal", "요지_Hard"));
    // Unlisted names after every listed one, among them by character codes.
    for (const char* listed : {"빈칸추론_Hard", "요지_Hard", "제목_Normal", "동형문제"})
        for (const char* unlisted : {"동형문제 2회", "동형문제 10회", "실전모의고사 1회", "내 시트"})
            EXPECT_TRUE(before(listed, unlisted)) << listed << " / " << unlisted;
    // The codes are compared one by one, so "1" of 10 comes before "2" and 10 precedes 2, although
    // it is the greater number.
    EXPECT_TRUE(before("동형문제 10회", "동형문제 2회"));
    // With both marks in the name Normal wins: level 0. Hard alone gives 1 and a name with neither
    // gives 2, so within one type Normal sorts first and unmarked sheets last.
    EXPECT_EQ(sheet_sort_key("x_Normal_Hard").level, 0);
    EXPECT_EQ(sheet_sort_key("x_Hard").level, 1);
    EXPECT_EQ(sheet_sort_key("x").level, 2);
    // The queue has the smallest position, 0, which is what keeps it at the front.
    EXPECT_EQ(sheet_sort_key("대기열").position, 0);
}

// Works on rows and sheet content built in memory, without a file or a window.
TEST(QueueOrder, ListedRowsInQueueOrderTheRestAscendingAfterThem) {
    namespace xlsx = platform::xlsx;
    // Makes one row per value, with "p" and the same value in column 2, so that firsts can tell
    // whether the two cells stayed together.
    auto rows_of = [](const QStringList& a) {
        std::vector<xlsx::Row> rows;
        for (const auto& v : a) {
            xlsx::Row r;
            r.at(1) = xlsx::Cell::make_text(v);
            r.at(2) = xlsx::Cell::make_text("p" + v);
            rows.push_back(r);
        }
        return rows;
    };
    // Reduces the rows to their first column for comparing, and checks on the way that each row
    // still has its own second cell.
    auto firsts = [](const std::vector<xlsx::Row>& rows) {
        QStringList out;
        for (const auto& r : rows) {
            EXPECT_EQ(r.text(2), "p" + r.text(1));
            out << r.text(1);
        }
        return out;
    };
    // The queue holds 3, 1, 2, 1 in rows 1 to 4. The last row repeats a number on purpose.
    xlsx::SheetContent queue;
    for (const auto& [r, v] : std::vector<std::pair<int, QString>>{{1, "3"}, {2, "1"}, {3, "2"}, {4, "1"}})
        queue.at(r, 1) = xlsx::Cell::make_text(v);
    // With the last place counting, 3 is at row 1, 2 at row 3 and 1 at row 4, which gives 3, 2, 1.
    // Were the first place to count, 1 would come before 2. The unlisted 9 and 7 follow as 7, 9.
    const auto positions = queue_positions(queue);
    // "1" occurs twice in the queue: its last place counts.
    EXPECT_EQ(firsts(rows_in_queue_order(rows_of({"2", "9", "1", "3", "7"}), positions)),
              QStringList({"3", "2", "1", "7", "9"}));
    // None of these is in the queue, so the whole list is ordered by number: 9, 20, 100. Compared
    // as text it would be 100, 20, 9.
    EXPECT_EQ(firsts(rows_in_queue_order(rows_of({"20", "9", "100"}), positions)), QStringList({"9", "20", "100"}));
}

class SortingWindows : public ToolWindowTest {};

// Follows method three from the choice in the window to the file and the grid, with a sheet partly
// in the queue, one not in it at all and one without rows.
TEST_F(SortingWindows, MethodThreeOrdersEverySheetAsTheQueueListsItsNumbers) {
    make({{"대기열", numbered_rows({"3", "1", "2"})},
          {"빈칸추론_Normal", numbered_rows({"2", "9", "1", "3", "7"})},
          {"요지_Normal", numbered_rows({"12", "10", "11"})},
          {"제목_Normal", {}}});
    // The shown sheet is one that the run reorders, so the grid check further down can tell a
    // reload from rows left over from before.
    show_sheet("빈칸추론_Normal");
    QPointer<CombinedSortingApp> w = new CombinedSortingApp(*grid, nullptr);
    w->open_window();
    EXPECT_EQ(w->windowTitle(), "지문번호 정렬 툴");
    EXPECT_EQ(w->size(), QSize(400, 200));
    EXPECT_EQ(w->minimumSize(), QSize(400, 200));
    // A new window starts on method one; later tests rely on this when they click no method
    // button.
    EXPECT_EQ(w->sorting_method(), 1);
    EXPECT_TRUE(w->current_button->isEnabled());
    // method_buttons counts from 0 while sorting_method counts from 1, so index 2 is method three.
    // That method is offered for the whole workbook alone, hence the disabled button for the shown
    // sheet.
    QTest::mouseClick(w->method_buttons[2], Qt::LeftButton);
    EXPECT_EQ(w->sorting_method(), 3);
    EXPECT_FALSE(w->current_button->isEnabled());
    // Going back to method two has to enable the button again; the state follows each change of
    // method, not just the first one.
    QTest::mouseClick(w->method_buttons[1], Qt::LeftButton);
    EXPECT_TRUE(w->current_button->isEnabled());
    QTest::mouseClick(w->method_buttons[2], Qt::LeftButton);
    // A click on the disabled button does nothing.
    QTest::mouseClick(w->current_button, Qt::LeftButton);
    EXPECT_TRUE(boxes().empty());
    QTest::mouseClick(w->all_button, Qt::LeftButton);
    settle();
    // A successful run closes the window, and the QPointer turns null once settle has let the
    // deletion happen.
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "알림");
    EXPECT_EQ(boxes()[0].text, "실행이 완료되었습니다.");
    // The queue lists 3, 1, 2, so those rows come first in that order; 7 and 9 are not in it and
    // follow ascending.
    EXPECT_EQ(column_a(sheet_texts(path, "빈칸추론_Normal")), QStringList({"3", "1", "2", "7", "9"}));
    // Index 3 is the fourth row, which was the last one before the sort. All five of its cells
    // must have moved together.
    EXPECT_EQ(sheet_texts(path, "빈칸추론_Normal")[3], QStringList({"7", "P7", "Q7", "A7", "E7"}));
    // No row of it in the queue: ascending.
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"10", "11", "12"}));
    // The queue sets the order for the others and keeps its own, neither ascending nor descending.
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({"3", "1", "2"}));
    // The grid shows the sorted shown sheet.
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    EXPECT_EQ(column_a(grid_rows()), QStringList({"3", "1", "2", "7", "9"}));
    // openpyxl reads the file independently of the store, so an error the store would make both in
    // writing and in reading still shows.
    const QJsonObject view = openpyxl_view(path);
    EXPECT_EQ(json_texts(view["빈칸추론_Normal"].toObject()["a"]), QStringList({"3", "1", "2", "7", "9"}));
    expect_formatted(view, "빈칸추론_Normal");
    expect_formatted(view, "요지_Normal");
}

// Runs three windows one after the other on the same workbook: descending on one sheet, ascending
// on all, and a sheet with nothing to sort.
TEST_F(SortingWindows, MethodsOneAndTwoSortTheShownSheetOrEverySheet) {
    make({{"대기열", numbered_rows({"3", "1", "2"})},
          {"빈칸추론_Normal", numbered_rows({"2", "10", "1"})},
          {"요지_Normal", numbered_rows({"5", "4"})},
          {"제목_Normal", {}}});
    show_sheet("빈칸추론_Normal");
    QPointer<CombinedSortingApp> w = new CombinedSortingApp(*grid, nullptr);
    w->open_window();
    QTest::mouseClick(w->method_buttons[1], Qt::LeftButton);
    QTest::mouseClick(w->current_button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isNull());
    // The start order 2, 10, 1 is already descending as text, so only a comparison by number turns
    // it into 10, 2, 1.
    EXPECT_EQ(column_a(sheet_texts(path, "빈칸추론_Normal")), QStringList({"10", "2", "1"}));
    // The other sheet stays at 5, 4, which is not what a sort in either direction over the whole
    // workbook would leave for both sheets alike; the file change must be confined to the shown
    // sheet.
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"5", "4"}));
    EXPECT_EQ(column_a(grid_rows()), QStringList({"10", "2", "1"}));
    // The run reloads the grid, and the sheet name kept in the runtime must still be that of the
    // shown sheet afterwards.
    EXPECT_EQ(runtime().sheet_name.value_or(""), "빈칸추론_Normal");
    expect_formatted(openpyxl_view(path), "빈칸추론_Normal");

    // Every sheet, ascending. A stray Return does nothing; Space on the focused button runs it.
    w = new CombinedSortingApp(*grid, nullptr);
    w->open_window();
    // Taken after the first run, since the bytes have changed by then.
    const QByteArray unsorted = bytes_of(path);
    QTest::keyClick(w.data(), Qt::Key_Return);
    EXPECT_EQ(bytes_of(path), unsorted);
    ASSERT_FALSE(w.isNull());
    // Space works on the button that has the focus, so the focus has to be set before the key is
    // sent.
    w->all_button->setFocus();
    QTest::keyClick(w->all_button, Qt::Key_Space);
    settle();
    EXPECT_TRUE(w.isNull());
    // The queue is sorted here too: methods one and two treat it as an ordinary sheet, unlike
    // method three.
    for (const char* s : {"대기열", "빈칸추론_Normal", "요지_Normal"}) {
        QStringList a = column_a(sheet_texts(path, s));
        QStringList sorted = a;
        // Compares as numbers, since plain QString order would put 10 before 2 and accept a wrong
        // result.
        std::sort(sorted.begin(), sorted.end(), [](const QString& x, const QString& y) { return x.toInt() < y.toInt(); });
        EXPECT_EQ(a, sorted) << s;
    }
    // Sorting rows leaves a sheet without rows in place; removing those is the job of the sheet
    // sorting window.
    EXPECT_TRUE(sheet_names(path).contains("제목_Normal"));

    // The shown sheet without rows: nothing changes, no box, the window stays.
    show_sheet("제목_Normal");
    // The earlier runs left their boxes in the list; without clearing it the check for no box
    // would fail on them.
    dialogs.calls.clear();
    const QByteArray before = bytes_of(path);
    w = new CombinedSortingApp(*grid, nullptr);
    w->open_window();
    QTest::mouseClick(w->current_button, Qt::LeftButton);
    settle();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bytes_of(path), before);
    w->close();
    settle();
}

TEST_F(SortingWindows, MethodThreeWithoutAQueueSaysSoAndSortsNothing) {
    make({{"요지_Normal", numbered_rows({"2", "1"})}, {"제목_Normal", numbered_rows({"5", "4"})}});
    // Opening gave the first sheet the queue's name; take it away again.
    ASSERT_TRUE(workbook_store().modify(path, [](WorkbookEdit& e) { return e.rename_sheet("대기열", "요지_Normal"); }).ok());
    // Taken after the rename, so the comparison at the end covers the run alone.
    const QByteArray before = bytes_of(path);
    QPointer<CombinedSortingApp> w = new CombinedSortingApp(*grid, nullptr);
    w->open_window();
    QTest::mouseClick(w->method_buttons[2], Qt::LeftButton);
    QTest::mouseClick(w->all_button, Qt::LeftButton);
    settle();
    // The window closes although nothing was sorted, unlike after a failed write, where it stays
    // open.
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "오류");
    EXPECT_EQ(boxes()[0].text, "Sheet '대기열' not found.");
    // Neither sheet was in ascending order, and an unchanged file shows that the missing queue was
    // noticed before anything was written.
    EXPECT_EQ(bytes_of(path), before);
}

TEST_F(SortingWindows, SheetSortingPutsTheStandardOrderAndRemovesEmptySheets) {
    make({{"요지_Normal", numbered_rows({"1"})},
          {"대기열", numbered_rows({"1"})},
          {"빈칸추론_Hard", numbered_rows({"1"})},
          {"빈칸추론_Normal", numbered_rows({"1"})},
          {"동형문제 1회", numbered_rows({"1"})},
          {"제목_Normal", {}}});
    // Opening a workbook names its first sheet "대기열" by moving the existing one to the front.
    ASSERT_TRUE(workbook_store().modify(path, [](WorkbookEdit& e) { return e.move_sheet("대기열", 1); }).ok());
    // Without the queue in second place the run could leave it where it was and the test would
    // prove nothing about moving it.
    ASSERT_EQ(sheet_names(path).value(1), "대기열");
    // Not the queue, so that the change to the queue after the run can be seen.
    show_sheet("빈칸추론_Hard");
    QPointer<ExcelSheetSortingApp> w = new ExcelSheetSortingApp(*grid, nullptr);
    w->open_window();
    EXPECT_EQ(runtime().sheet_name.value_or(""), "빈칸추론_Hard");
    EXPECT_EQ(w->windowTitle(), "유형순서 정렬 및 빈 시트 삭제 툴");
    EXPECT_EQ(w->size(), QSize(400, 250));
    EXPECT_EQ(w->minimumSize(), QSize(400, 250));
    EXPECT_TRUE(w->description_label->text().startsWith("유형 순서를 초기값으로 재정렬합니다.\n\n초기값: 대기열, "));
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isNull());
    // The empty 제목_Normal is gone, the listed types come first with Normal before Hard, and 동형문제
    // 1회, which is no listed name, goes last.
    const QStringList want = {"대기열", "빈칸추론_Normal", "빈칸추론_Hard", "요지_Normal", "동형문제 1회"};
    EXPECT_EQ(sheet_names(path), want);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success");
    EXPECT_EQ(boxes()[0].text, "실행이 완료되었습니다.\n빈 시트 삭제됨: 제목_Normal");
    // The selector has to be filled again after the run, or it would still offer the removed
    // sheet.
    EXPECT_EQ(grid->sheet_selector().values(), want);
    EXPECT_EQ(shown(), "대기열");
    EXPECT_EQ(grid_rows().front().value(0), "1");
    EXPECT_EQ(runtime().sheet_name.value_or(""), "대기열");
    const QJsonObject view = openpyxl_view(path);
    EXPECT_EQ(json_texts(view["sheets"]), want);
    for (const auto& s : want) expect_formatted(view, s);
}

// The queue is kept even without rows, because other tools look it up by name; here it must also
// not be counted among the removed sheets.
TEST_F(SortingWindows, SheetSortingKeepsAnEmptyQueueAndSaysNothingWasRemoved) {
    make({{"대기열", {}}, {"요지_Normal", numbered_rows({"1"})}, {"빈칸추론_Normal", numbered_rows({"1"})}});
    QPointer<ExcelSheetSortingApp> w = new ExcelSheetSortingApp(*grid, nullptr);
    w->open_window();
    // Return on the window must not start the run: the order checked next is still the one from
    // before.
    QTest::keyClick(w.data(), Qt::Key_Return);
    EXPECT_EQ(sheet_names(path), QStringList({"대기열", "요지_Normal", "빈칸추론_Normal"}));
    QTest::mouseClick(w->run_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet_names(path), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "실행이 완료되었습니다.");
}

// One round per fault. Both windows have to report it, and the bytes must be equal after all three
// attempts.
TEST_F(SortingWindows, FailuresShowTheReasonAndLeaveTheFileWhole) {
    make({{"대기열", numbered_rows({"2", "1"})}, {"요지_Normal", numbered_rows({"2", "1"})}});
    // A read-only workbook, then a save that fails just before it would replace the file.
    for (bool read_only_file : {true, false}) {
        // Declared inside the loop, so the holder lives for the whole round and is gone before the
        // next fault is set up.
        std::unique_ptr<sorvik::test::ReadOnlyFile> read_only;
        if (read_only_file) {
            read_only = std::make_unique<sorvik::test::ReadOnlyFile>(path);
            if (!read_only->made()) continue;  // a file system without immutable files
        } else {
            fail_saves();
        }
        // Must come before the clicks, so that the count of three below covers this round alone.
        dialogs.calls.clear();
        const QByteArray before = bytes_of(path);
        QPointer<CombinedSortingApp> c = new CombinedSortingApp(*grid, nullptr);
        c->open_window();
        // The window survives the failed run, which is why its second button can be clicked
        // straight away.
        QTest::mouseClick(c->all_button, Qt::LeftButton);
        QTest::mouseClick(c->current_button, Qt::LeftButton);
        QPointer<ExcelSheetSortingApp> s = new ExcelSheetSortingApp(*grid, nullptr);
        s->open_window();
        QTest::mouseClick(s->run_button, Qt::LeftButton);
        settle();
        const auto b = boxes();
        // One box per click, in click order: all sheets, shown sheet, sheet sorting. The size is
        // asserted because the indexing below relies on it.
        ASSERT_EQ(b.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(b[i].title, "Error");
            EXPECT_TRUE(b[i].text.startsWith("정렬 중 오류가 발생했습니다: ")) << b[i].text.toStdString();
        }
        EXPECT_EQ(b[2].title, "Error");
        EXPECT_TRUE(b[2].text.startsWith("시트 정렬 또는 삭제 중 오류가 발생했습니다: ")) << b[2].text.toStdString();
        EXPECT_EQ(bytes_of(path), before);
        // The row tool stays open for another try, the sheet tool closes after its run.
        EXPECT_FALSE(c.isNull());
        EXPECT_TRUE(s.isNull());
        // The row tool is still open and would otherwise live on into the next round.
        c->close();
        settle();
    }
}

TEST_F(SortingWindows, WhileARunWritesTheWorkbookTheToolsWait) {
    make({{"대기열", numbered_rows({"2", "1"})}, {"제목_Normal", {}}});
    QPointer<CombinedSortingApp> c = new CombinedSortingApp(*grid, nullptr);
    QPointer<ExcelSheetSortingApp> s = new ExcelSheetSortingApp(*grid, nullptr);
    const QByteArray before = bytes_of(path);
    // Set by hand in place of a real run. The buttons stay clickable; the refusal comes when the
    // action starts.
    runtime().processing_flag = true;
    QTest::mouseClick(c->current_button, Qt::LeftButton);
    QTest::mouseClick(c->all_button, Qt::LeftButton);
    QTest::mouseClick(s->run_button, Qt::LeftButton);
    // Put back before the first check, so no outcome of the checks can leave the runtime in the
    // busy state.
    runtime().processing_flag = false;
    EXPECT_TRUE(boxes().empty());
    // One log line for each of the three clicks and no box: a refusal of this kind goes to the log
    // alone.
    EXPECT_EQ(logs->messages().count(PROCESSING_REFUSAL_TEXT), 3);
    EXPECT_EQ(bytes_of(path), before);
    c->close();
    s->close();
    settle();
}

TEST_F(SortingWindows, EscapeClosesWithoutTouchingTheFile) {
    make({{"대기열", numbered_rows({"2", "1"})}, {"제목_Normal", {}}});
    const QByteArray before = bytes_of(path);
    // Held as the common base class so that one loop can serve both windows.
    QPointer<workbook::ui::ToolWindow> c = new CombinedSortingApp(*grid, nullptr);
    QPointer<workbook::ui::ToolWindow> s = new ExcelSheetSortingApp(*grid, nullptr);
    for (auto* w : {c.data(), s.data()}) {
        w->open_window();
        QTest::keyClick(w, Qt::Key_Escape);
    }
    settle();
    EXPECT_TRUE(c.isNull());
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bytes_of(path), before);
}

// Pure function on a list of names: the table covers wrapping, a shown name that is no longer in
// the list, a single sheet and an empty list.
TEST(SheetSteps, WrapAroundAndJumpToTheEnds) {
    const QStringList three = {"대기열", "빈칸추론_Normal", "요지_Normal"};
    struct Case {
        QStringList names;
        QString shown;
        SheetStep step;
        // Empty when there is no sheet to go to.
        std::optional<QString> want;
    };
    // With three names, Next from the last gives the first and Previous from the first gives the
    // last. A vanished name has no place to step from: Previous then gives the first sheet, while
    // Last does not depend on it. A single sheet steps to itself.
    const std::vector<Case> cases = {
        {three, "요지_Normal", SheetStep::Next, "대기열"},
        {three, "대기열", SheetStep::Previous, "요지_Normal"},
        {three, "대기열", SheetStep::Next, "빈칸추론_Normal"},
        {three, "빈칸추론_Normal", SheetStep::Previous, "대기열"},
        {three, "빈칸추론_Normal", SheetStep::First, "대기열"},
        {three, "빈칸추론_Normal", SheetStep::Last, "요지_Normal"},
        {three, "사라진 시트", SheetStep::Previous, "대기열"},
        {three, "사라진 시트", SheetStep::Last, "요지_Normal"},
        {{"대기열"}, "대기열", SheetStep::Next, "대기열"},
        {{"대기열"}, "대기열", SheetStep::Previous, "대기열"},
        {{}, "대기열", SheetStep::Next, std::nullopt},
        {{}, "", SheetStep::First, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepped_sheet(c.names, c.shown, c.step), c.want)
            << c.shown.toStdString() << " step " << static_cast<int>(c.step);
}

// With one sheet the step lands where it started; skipping the load in that case would leave old
// rows in the grid.
TEST_F(SortingWindows, AStepLoadsTheSheetAlsoWhenItIsTheOneShown) {
    make({{"대기열", numbered_rows({"1"})}});
    // Someone else writes the only sheet; a step reloads it.
    ASSERT_TRUE(workbook_store()
                    .modify(path,
                            [](WorkbookEdit& e) {
                                // Replaces the sheet through the store, past the grid, which goes
                                // on showing 1 until the step.
                                platform::xlsx::SheetContent c;
                                c.at(1, 1) = platform::xlsx::Cell::make_text("8");
                                return e.replace_sheet("대기열", c);
                            })
                    .ok());
    step_sheet(*grid, SheetStep::Next);
    EXPECT_EQ(shown(), "대기열");
    EXPECT_EQ(grid_rows().front().value(0), "8");
}

}  // namespace

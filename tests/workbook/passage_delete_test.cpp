// "현재 파일에서 지문 전체 삭제 툴": the shortened path in both systems' forms, the list from "대기열",
// and the deletion through the window's check boxes, box and button against real workbooks,
// read back by the store and by python3-openpyxl; the refusals and failures.
#include "tool_window_fixture.h"

#include "workbook/passage_delete.h"
#include "workbook/ui/passage_delete_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using workbook::ui::ExcelDeleteAppCurrent;

namespace {

// The separator and the drive rule are passed in rather than taken from the running system, so the
// Windows and the Unix forms are both checked wherever the test runs.
TEST(PassageDeleteRules, ShortenedPathInBothForms) {
    struct Case {
        QString path;
        QChar sep;
        DriveRule rule;
        QString want;
    };
    const QString long_unix = "/home/teacher/Documents/2024 수업 자료/고2 영어/모의고사/과제.xlsx";
    const QString long_win = "C:\\Users\\teacher\\Documents\\2024 수업 자료\\고2 영어\\모의고사\\과제.xlsx";
    const QString long_unc = "\\\\server\\share\\teacher\\Documents\\2024 수업 자료\\고2 영어\\과제.xlsx";
    // The limit lies at 50 characters: the name of 50 stays as it is, while the same name behind a
    // slash, 51 long, becomes "/.../" and the name. The file name is kept whole, so that result is
    // 55 long, more than went in. Under the Windows rule the drive, or the server and share, stays
    // in front, and forward slashes come out as backslashes.
    const std::vector<Case> cases = {
        {long_unix, '/', DriveRule::None, "/.../과제.xlsx"},
        {long_win, '\\', DriveRule::Windows, "C:\\...\\과제.xlsx"},
        {"C:/Users/teacher/Documents/2024 수업 자료/고2 영어/모의고사/과제.xlsx", '\\', DriveRule::Windows,
         "C:\\...\\과제.xlsx"},
        {long_unc, '\\', DriveRule::Windows, "\\\\server\\share\\...\\과제.xlsx"},
        {"/home/t/과제.xlsx", '/', DriveRule::None, "/home/t/과제.xlsx"},
        {QString(50, 'a'), '/', DriveRule::None, QString(50, 'a')},
        {"/" + QString(50, 'a'), '/', DriveRule::None, "/.../" + QString(50, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(format_file_path(c.path, c.sep, c.rule), c.want) << c.path.toStdString();
    // The first case tests the shortening only while its path is over the limit; it has 53
    // characters now, so a shorter example would quietly test nothing.
    EXPECT_GT(long_unix.size(), 50);
}

TEST(PassageDeleteRules, CriteriaAndConfirmationText) {
    // Ticked numbers come first, then the typed lines in their order, trimmed, with blank lines
    // dropped. A blank that got through would match the rows whose column A is empty.
    EXPECT_EQ(deletion_criteria({"3"}, "  7 \n\n\t9\n \n"), QStringList({"3", "7", "9"}));
    EXPECT_EQ(deletion_criteria({}, "\n  \n"), QStringList());
    EXPECT_EQ(deletion_confirmation_text({"3", "7"}, false),
              "아래 지문(들)을 현재 작업중인 파일의 모든 유형에서 삭제합니다.\n삭제 후엔 복구할 수 없습니다. 삭제 하시겠습니까?\n\n3 / 7");
    EXPECT_TRUE(deletion_confirmation_text({"3"}, true)
                    .startsWith("아래 지문(들)을 현재 작업중인 파일의 대기열을 제외한 모든 유형에서 삭제합니다.\n"));
}

// The fixture answers the tool's question in place of a dialog: each text asked is kept in
// confirmations, and answer is what the tool gets back.
class PassageDelete : public ToolWindowTest {
protected:
    // The window has no parent, and the QPointer turns null once it is destroyed, which is how the
    // tests tell a closed tool from one that stayed open.
    QPointer<ExcelDeleteAppCurrent> open(const QString& file) {
        QPointer<ExcelDeleteAppCurrent> w = new ExcelDeleteAppCurrent(*grid, file, nullptr);
        // The lambda reads answer when the question is asked, so a test can change it while the
        // window is open. It holds the fixture's this, so the window must not use it after the
        // fixture is gone.
        w->confirm = [this](const QString& text) {
            confirmations << text;
            return answer;
        };
        w->open_window();
        return w;
    }
    // Gives null when no box has exactly this text. The tests use the result unchecked, so the
    // number has to stand in "대기열".
    QCheckBox* box_of(ExcelDeleteAppCurrent* w, const QString& n) {
        for (QCheckBox* b : w->checkbox_vars)
            if (b->text() == n) return b;
        return nullptr;
    }
    static QStringList labels(ExcelDeleteAppCurrent* w) {
        QStringList out;
        for (QCheckBox* b : w->checkbox_vars) out << b->text();
        return out;
    }
    // Grows over all the windows a test opens; clear it before reading index 0 for a later run.
    QStringList confirmations;
    bool answer = true;
};

TEST_F(PassageDelete, TickedAndTypedNumbersLeaveEverySheetAndEmptiedSheetsGo) {
    // With 3 and 7 deleted, 빈칸추론_Normal loses both its rows and 요지_Normal one of four, while
    // 제목_Normal has no rows from the start.
    make({{"대기열", {cells({"3", "P3"}), cells({" 5 ", "P5"}), cells({"7", "P7"}), cells({"5", "again"}), cells({"", "x"}),
                      cells({"12", "P12"})}},
          {"빈칸추론_Normal", {cells({"3", "P3", "Q3"}), cells({"7", "P7", "Q7"})}},
          {"요지_Normal", {cells({"5", "P5", "Q5"}), cells({"3", "P3", "Q3"}), cells({"", ""}), cells({"12", "P12"})}},
          {"실전모의고사 1회", {cells({"12 // 빈칸추론_Normal", "P12"}), cells({"3 // 요지_Normal", "P3"})}},
          {"제목_Normal", {}}});
    // After the opening's rewrite: a number cell, and a number with spaces around it.
    put_numbers(path, "빈칸추론_Normal", {{2, 1, 7}});
    ASSERT_TRUE(workbook_store()
                    .modify(path,
                            [](WorkbookEdit& e) -> platform::xlsx::Status {
                                auto content = e.read_sheet("대기열");
                                // A failed read is handed back as the status of the edit, so the
                                // assertion around it stops the test.
                                if (!content) return content.error();
                                content->at(2, 1) = platform::xlsx::Cell::make_text(" 5 ");
                                return e.replace_sheet("대기열", std::move(content).value());
                            })
                    .ok());
    // The sheet shown is the one the deletion will empty, so that the selector and the grid have
    // to move to another.
    show_sheet("빈칸추론_Normal");
    dialogs.calls.clear();
    auto w = open(path);
    EXPECT_EQ(w->windowTitle(), "현재 파일에서 지문 전체 삭제 툴");
    EXPECT_EQ(w->size(), QSize(640, 500));
    EXPECT_EQ(w->minimumSize(), QSize(640, 400));
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->intro_label->text(),
              "아래의 지문을 현재 작업중인 파일의 모든 유형에서 삭제합니다.\n(현재 파일 경로: " + format_file_path(path) + ")");
    // Trimmed, each once, in the order of first appearance.
    EXPECT_EQ(labels(w), QStringList({"3", "5", "7", "12"}));
    EXPECT_FALSE(w->exclude_waiting_var->isChecked());

    // Nothing chosen: the error box, the tool stays.
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].text, "삭제할 지문번호를 선택하거나 입력하세요.");
    EXPECT_TRUE(confirmations.isEmpty());
    dialogs.calls.clear();

    // The click goes to the left edge, where the indicator is. A check box reacts on its indicator
    // and text, and the default click at the centre can miss both when the widget is wide.
    QTest::mouseClick(box_of(w, "3"), Qt::LeftButton, {}, QPoint(6, box_of(w, "3")->height() / 2));
    ASSERT_TRUE(box_of(w, "3")->isChecked());
    w->manual_entry->setFocus();
    type_text(w->manual_entry, "  7 ");
    // The two Returns leave blank lines after "  7 ", yet the question below names just 3 and 7.
    QTest::keyClick(w->manual_entry, Qt::Key_Return);
    QTest::keyClick(w->manual_entry, Qt::Key_Return);

    // "취소": nothing happens.
    answer = false;
    // Bytes are compared, not cells, so that even a save with equal contents would show.
    const QByteArray before = bytes_of(path);
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations[0], deletion_confirmation_text({"3", "7"}, false));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bytes_of(path), before);
    ASSERT_FALSE(w.isNull());

    // The tick and the typed text outlived the refusal, so the second click needs no new input.
    answer = true;
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w.isNull());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success");
    EXPECT_EQ(boxes()[0].text, "성공적으로 삭제되었습니다.");
    // The number cell 7 matched as its text; " 5 " is not "5"; the row keys stay.
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({" 5 ", "5", "", "12"}));
    EXPECT_EQ(column_a(sheet_texts(path, "요지_Normal")), QStringList({"5", "", "12"}));
    // The whole cell text is compared: "3" does not match "3 // 요지_Normal".
    EXPECT_EQ(column_a(sheet_texts(path, "실전모의고사 1회")), QStringList({"12 // 빈칸추론_Normal", "3 // 요지_Normal"}));
    // The emptied sheet and the one that was empty before are gone, from the file and the
    // selector; the shown sheet went with them, so both show "대기열".
    const QStringList want = {"대기열", "요지_Normal", "실전모의고사 1회"};
    EXPECT_EQ(sheet_names(path), want);
    EXPECT_EQ(grid->sheet_selector().values(), want);
    EXPECT_EQ(shown(), "대기열");
    // P5 is the first row left in "대기열" after 3 went, so the grid shows the file as it is after
    // the deletion.
    EXPECT_EQ(grid_rows()[0].value(1), "P5");
    const QJsonObject view = openpyxl_view(path);
    EXPECT_EQ(json_texts(view["sheets"]), want);
    EXPECT_EQ(json_texts(view["요지_Normal"].toObject()["a"]), QStringList({"5", "", "12"}));
    for (const auto& s : want) {
        const QJsonArray widths = view[s].toObject()["widths"].toArray();
        EXPECT_EQ(widths[0].toDouble(), 10) << s.toStdString();
        EXPECT_EQ(widths[4].toDouble(), 60) << s.toStdString();
    }
}

TEST_F(PassageDelete, TheExcludedQueueKeepsItsRowsAndIsNeverRemoved) {
    make({{"대기열", {cells({"3", "P3"})}}, {"빈칸추론_Normal", {cells({"3", "P3", "Q3"}), cells({"4", "P4", "Q4"})}}});
    show_sheet("빈칸추론_Normal");
    auto w = open(path);
    box_of(w, "3")->setChecked(true);
    QTest::mouseClick(w->exclude_waiting_var, Qt::LeftButton, {}, QPoint(6, w->exclude_waiting_var->height() / 2));
    ASSERT_TRUE(w->exclude_waiting_var->isChecked());
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    settle();
    // value(0) gives an empty string if nothing was asked, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(confirmations.value(0), deletion_confirmation_text({"3"}, true));
    EXPECT_EQ(column_a(sheet_texts(path, "대기열")), QStringList({"3"}));
    EXPECT_EQ(column_a(sheet_texts(path, "빈칸추론_Normal")), QStringList({"4"}));
    // The shown sheet stayed: selector and grid show it again.
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    EXPECT_EQ(grid_rows()[0].value(0), "4");

    // Without the exclusion every row of "대기열" may go; the sheet itself stays.
    confirmations.clear();
    w = open(path);
    // "대기열" still holds just 3, so 4 has no check box and must be typed. Together they empty both
    // sheets.
    w->manual_entry->setPlainText("3\n4");
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet_names(path), QStringList({"대기열"}));
    EXPECT_TRUE(sheet_texts(path, "대기열").empty());
    EXPECT_EQ(shown(), "대기열");
    EXPECT_EQ(grid->sheet_selector().values(), QStringList({"대기열"}));
}

TEST_F(PassageDelete, ListMessagesInsteadOfCheckBoxes) {
    // No passage number in "대기열": blue.
    make({{"대기열", {cells({"", "P"})}}, {"요지_Normal", {cells({"1"})}}});
    // Passage 1 in 요지_Normal does not count, since the list is taken from "대기열" alone.
    auto w = open(path);
    ASSERT_TRUE(w->list_message);
    EXPECT_EQ(w->list_message->text(), "대기열에 항목이 없습니다.");
    EXPECT_TRUE(w->list_message->styleSheet().contains("blue"));
    EXPECT_TRUE(w->checkbox_vars.isEmpty());
    w->close();
    // No "대기열" at all: red.
    ASSERT_TRUE(workbook_store().modify(path, [](WorkbookEdit& e) { return e.rename_sheet("대기열", "시트1"); }).ok());
    w = open(path);
    ASSERT_TRUE(w->list_message);
    EXPECT_EQ(w->list_message->text(), "'대기열' 시트를 찾을 수 없습니다.");
    EXPECT_TRUE(w->list_message->styleSheet().contains("red"));
    w->close();
    // Not a workbook: the reason, red.
    const QString broken = not_a_workbook("깨진.xlsx");
    // The broken file goes to the tool alone; the grid keeps its own workbook.
    w = open(broken);
    ASSERT_TRUE(w->list_message);
    EXPECT_TRUE(w->list_message->text().startsWith("오류: ")) << w->list_message->text().toStdString();
    w->close();
    settle();
}

TEST_F(PassageDelete, AFailedSaveLeavesTheFileWholeAndARunIsWaitedFor) {
    auto w = open(path);
    box_of(w, "1")->setChecked(true);
    const QByteArray before = bytes_of(path);
    // The flag stands for a run in progress. It is lowered right after the click, or the next
    // click would be refused too and never reach the failing save.
    runtime().processing_flag = true;
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    runtime().processing_flag = false;
    EXPECT_EQ(logs->messages().count(PROCESSING_REFUSAL_TEXT), 1);
    EXPECT_TRUE(boxes().empty());
    fail_saves();
    QTest::mouseClick(w->delete_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_TRUE(boxes()[0].text.startsWith("지문 삭제 중 오류가 발생했습니다: ")) << boxes()[0].text.toStdString();
    EXPECT_EQ(bytes_of(path), before);
    // The tool stays open after a failed save, and the Escape below needs a living window.
    ASSERT_FALSE(w.isNull());
    QTest::keyClick(w.data(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.isNull());
}

}  // namespace

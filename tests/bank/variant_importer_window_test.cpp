// "모의고사 변형문제 불러오기" and its duplicate report as a user meets them: over a real grid and
// workbook, driven by clicks and keys, against the development server's variant sets.
#include "bank/new_workbook_step.h"
#include "bank/passage_loader.h"
#include "bank/ui/duplicate_dialog.h"
#include "bank/ui/load_questions_variant.h"
#include "bank/ui/multi_drag_drop_treeview.h"
#include "importer_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

using namespace sorvik;
using namespace sorvik::bank;
using sorvik::test::kWaitingSheet;
using workbook::test::Rows;

namespace {

// The same path both counts downloads with requests() and picks which answer
// server_bank().script() replaces.
const std::string kMarch = "/get_excel_file_Sorvik/24-3-g1.xlsx";
const std::string kJune = "/get_excel_file_Sorvik/24-6-g1.xlsx";

// An empty row gives an empty string, not a skipped entry, so list positions still match row
// positions.
QStringList column_a(const Rows& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.value(0);
    return out;
}

// Shared by all tests here. A successful import deletes its window, so after one a test must ask
// `alive` and no longer touch the raw pointer that open() returned.
class VariantWindow : public test::ImporterWindows {
protected:
    // The window is created without a stack owner. Each call overwrites `alive`, so only the
    // window opened last is tracked.
    LoadQuestions_변형문제* open() {
        auto* w = new LoadQuestions_변형문제(args());
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        alive = w;
        return w;
    }
    // Picks items of the listed set into the right list, one "선택 항목 추가" each, in this order.
    void add_items(LoadQuestions_변형문제* w, const QStringList& items) {
        // One click pair per item makes the right list's order equal to the order of `items`,
        // which the grouping and ordering tests depend on.
        for (const QString& id : items) {
            click_row(w->left_list, id);
            QTest::mouseClick(w->add_selected_button, Qt::LeftButton);
        }
    }
    // The next duplicate report: its text, closed with "확인".
    void answer_reports(QStringList* texts, int count) {
        // Ends the recursion. With a count of 0 no handler is armed.
        if (count == 0) return;
        // Must be armed before the click that starts the import, because the modal report blocks
        // inside that click. `texts` is written from the handler, so it has to outlive the import.
        test::on_next_modal<DuplicateReportDialog>([this, texts, count](DuplicateReportDialog* d) {
            *texts << d->text_box->toPlainText();
            // The text is read before this click, since the click ends the dialog. The handler
            // then arms itself again for the next report until the count runs out.
            QTest::mouseClick(d->ok_button, Qt::LeftButton);
            answer_reports(texts, count - 1);
        });
    }
    // A QPointer turns null when its widget is destroyed, so it tells a closed and deleted window
    // from one left open.
    QPointer<LoadQuestions_변형문제> alive;
};

TEST_F(VariantWindow, MenusFollowTheFileListAndAGradeChangeFetches) {
    auto* w = open();
    EXPECT_EQ(w->windowTitle(), "모의고사 변형문제 불러오기");
    EXPECT_EQ(w->size(), QSize(800, 600));
    EXPECT_EQ(w->minimumSize(), QSize(800, 600));
    EXPECT_EQ(entries(w->grade_menu), GRADE_LABELS);
    EXPECT_EQ(entries(w->year_menu), QStringList({"2024", "2023"}));
    EXPECT_EQ(entries(w->month_menu), QStringList({"3월", "6월"}));  // "특별" is no month
    EXPECT_TRUE(w->new_file_radio->isChecked());
    EXPECT_EQ(w->current_file_label->text(), "※현재 파일: 없음");
    // Column 1 is hidden from the user but holds the file name of each row, as the check of
    // text(1) below shows.
    EXPECT_TRUE(w->left_list->isColumnHidden(1));
    EXPECT_EQ(w->left_list->columnWidth(0), 200);
    // Opening the window fills the menus but downloads no set. The first request comes from the
    // button.
    EXPECT_EQ(requests(kMarch), 0u);

    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    EXPECT_EQ(requests(kMarch), 1u);
    ASSERT_EQ(w->left_list->topLevelItemCount(), 19);
    EXPECT_EQ(w->left_list->topLevelItem(0)->text(0), "24-03-고1-18");
    EXPECT_EQ(w->left_list->topLevelItem(0)->text(1), "24-3-g1.xlsx");
    EXPECT_FALSE(w->previews().at("24-03-고1-18").isEmpty());

    // The shown month stays while the new grade offers it.
    pick(w->month_menu, "6월");
    // No click on the fetch button follows. The grade change alone has to replace the list with
    // the 고2 items, keeping 2024 and 6월 because the new grade offers both.
    pick(w->grade_menu, "2학년");
    EXPECT_EQ(w->year_menu->currentText(), "2024");
    EXPECT_EQ(w->month_menu->currentText(), "6월");
    EXPECT_EQ(ids(w->left_list).first(), "24-06-고2-18");
    // A grade without the shown year: its highest year and first month, then the fetch (a set
    // the list names but the server lacks).
    dialogs.calls.clear();
    // 3학년 has no 2024, so the year falls to 2023 and the month to 9월, the first one there. The
    // file asked for is therefore 23-9-g3.xlsx.
    pick(w->grade_menu, "3학년");
    EXPECT_EQ(entries(w->year_menu), QStringList({"2023"}));
    EXPECT_EQ(entries(w->month_menu), QStringList({"9월", "11월"}));
    EXPECT_EQ(w->month_menu->currentText(), "9월");
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 서버에서 23-9-g3.xlsx 파일을 찾을 수 없습니다."}));
    // The failed fetch also clears the list, so no rows of the former grade remain under the new
    // menu choice.
    EXPECT_EQ(w->left_list->topLevelItemCount(), 0);
    pick(w->month_menu, "11월");
    // A month change fetches by itself too, and works normally after the failure before it.
    EXPECT_EQ(ids(w->left_list).first(), "23-11-고3-18");
}

// One window goes through all cases, so a failure must also leave it able to fetch again. Each
// case expects exactly one box and an empty list.
TEST_F(VariantWindow, FetchFailuresAndAnEmptySet) {
    struct Case {
        const char* name;
        dev::ScriptedAnswer answer;
        QString text;
    };
    // The status is 200 throughout, so these cases fail on the content of the answer and not on
    // the HTTP status.
    const auto raw = [](const QByteArray& b) { return dev::ScriptedAnswer::raw(200, b.toStdString(), "application/octet-stream"); };
    // Expected texts are "title | message", the form all_boxes() gives. In the last case the sheet
    // has a row, but its ID is empty, so it counts as no data and gives a "정보" box, not an error.
    const std::vector<Case> cases = {
        {"stall", dev::ScriptedAnswer::stall(), "오류 | 데이터를 불러오는 중 오류가 발생했습니다."},
        {"no workbook", raw("not a workbook"), "오류 | 데이터를 불러오는 중 오류가 발생했습니다."},
        {"no waiting sheet", raw(test::bank_workbook("주제_Normal", {{"24-03-고1-18"}})),
         "오류 | 24-3-g1.xlsx에 '대기열' 시트가 없습니다."},
        {"empty", raw(test::bank_workbook("대기열", {{"", "a passage without id"}})),
         "정보 | 대기열 시트에 데이터가 없습니다."},
    };
    auto* w = open();
    for (const Case& c : cases) {
        // Needed for the stalled answer alone, and set before the click because the fetch runs to
        // its end inside it. answers_in_time() follows after each case.
        if (c.answer.kind == dev::ScriptedAnswer::Kind::Stall) test::LocalBank::stalls_end_after();
        server_bank().script(kMarch, c.answer);
        dialogs.calls.clear();
        QTest::mouseClick(w->fetch_button, Qt::LeftButton);
        test::LocalBank::answers_in_time();
        EXPECT_EQ(all_boxes(), std::vector<QString>({c.text})) << c.name;
        EXPECT_EQ(w->left_list->topLevelItemCount(), 0) << c.name;
    }
}

// Each chosen ID is a duplicate in one existing sheet and new in the other, which shows that
// duplicates are judged sheet by sheet and not for the whole workbook.
TEST_F(VariantWindow, MergesIntoTheCurrentWorkbookSheetBySheetInFileOrder) {
    Rows waiting;
    for (int i = 1; i <= 12; ++i) waiting.push_back({QStringLiteral("own-%1").arg(i), "p"});
    // Index 4 is the fifth row, so the sheet still has 12 rows, one of them with an ID that will
    // be imported.
    waiting[4] = {"24-03-고1-18", "the teacher's copy"};
    open_workbook({{kWaitingSheet, waiting}, {"주제_Normal", {{"24-03-고1-20", "q"}}}});
    auto* w = open();
    EXPECT_EQ(w->current_file_label->text(), "※현재 파일: 과제.xlsx");
    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    // 20 is added above 18 on purpose, against the file's order, so the sheets written later show
    // which order counts.
    add_items(w, {"24-03-고1-20", "24-03-고1-18"});
    ASSERT_EQ(ids(w->right_list), QStringList({"24-03-고1-20", "24-03-고1-18"}));
    QTest::mouseClick(w->current_file_radio, Qt::LeftButton);
    // Fetching has already asked for this file, so only the difference shows what the import
    // downloads: one request for two chosen items.
    const std::size_t before = requests(kMarch);
    dialogs.calls.clear();
    QStringList reports;
    answer_reports(&reports, 1);
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    // The window's deletion is pending when the click returns. Without this step `alive` could
    // still be set.
    test::settle_deletions();
    EXPECT_FALSE(alive);
    EXPECT_EQ(requests(kMarch), before + 1);
    // 18 was already in 대기열 and 20 in 주제_Normal, so each sheet reports one ID.
    EXPECT_EQ(reports, QStringList({"\n• 대기열:\n  24-03-고1-18\n\n• 주제_Normal:\n  24-03-고1-20\n"}));
    EXPECT_TRUE(all_boxes().empty());

    const Rows merged = workbook::test::sheet_texts(path(), kWaitingSheet);
    // 12 rows plus one: 18 is skipped and 20 goes to index 12, below the teacher's own rows.
    ASSERT_EQ(merged.size(), 13u);
    EXPECT_EQ(merged[12].value(0), "24-03-고1-20");
    // 20 was there before and 18 is appended under it. Existing rows are not sorted again to match
    // the set.
    EXPECT_EQ(column_a(workbook::test::sheet_texts(path(), "주제_Normal")), QStringList({"24-03-고1-20", "24-03-고1-18"}));
    // The set's other type sheets come last, each with 18 before 20, as in the file.
    EXPECT_EQ(workbook::test::sheet_names(path()),
              QStringList({kWaitingSheet, "주제_Normal", "빈칸추론_Normal", "순서_Normal", "어휘1단계_Normal"}));
    EXPECT_EQ(column_a(workbook::test::sheet_texts(path(), "순서_Normal")), QStringList({"24-03-고1-18", "24-03-고1-20"}));
    // The grid must show the saved result without being reloaded by the test: the waiting sheet is
    // selected and its new row is present.
    EXPECT_EQ(grid->sheet_selector().current(), kWaitingSheet);
    EXPECT_EQ(grid->treeview().rows()[12].values.value(0), "24-03-고1-20");
    EXPECT_TRUE(logged("문제 불러오기를 완료했습니다."));
}

// The June item is picked first, so June's rows lead in every shared sheet. Within March, 18
// precedes 20 although 20 was picked first.
TEST_F(VariantWindow, TwoSetsIntoANewFileTheTopmostRowsFileFirst) {
    auto* w = open();
    pick(w->month_menu, "6월");
    add_items(w, {"24-06-고1-19"});
    pick(w->month_menu, "3월");
    add_items(w, {"24-03-고1-20", "24-03-고1-18"});
    const QString target = file("새 세트.xlsx");
    // The path the save dialog will answer with. It has to be set before the import starts.
    dialogs.paths = {target};
    dialogs.calls.clear();
    // Ctrl+Return runs the same import as the button. No radio is clicked, as the new-file mode is
    // the one chosen at opening.
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    test::settle_deletions();
    EXPECT_FALSE(alive);
    ASSERT_EQ(dialogs.count(ui::DialogKind::SaveFile), 1);
    EXPECT_EQ(dialogs.last(ui::DialogKind::SaveFile)->title, "새로운 세트 저장");
    EXPECT_EQ(all_boxes(), std::vector<QString>({"완료 | 새 파일이 저장되었습니다: " + target}));
    EXPECT_EQ(requests(kJune), 2u);  // the fetch and the import
    EXPECT_EQ(column_a(workbook::test::sheet_texts(target, kWaitingSheet)),
              QStringList({"24-06-고1-19", "24-03-고1-18", "24-03-고1-20"}));
    EXPECT_EQ(column_a(workbook::test::sheet_texts(target, "주제_Normal")),
              QStringList({"24-06-고1-19", "24-03-고1-18", "24-03-고1-20"}));
    // The new file is the current workbook now.
    EXPECT_EQ(runtime().excel_file.value_or(QString()), target);
    // Reads the file with openpyxl, a library apart from the one that wrote it. With no sheets
    // beforehand, 주제_Normal takes its place from the set, after 빈칸추론_Normal, and not second as in
    // the merge test.
    const QJsonObject seen = workbook::test::openpyxl_view(target);
    EXPECT_EQ(workbook::test::json_texts(seen["sheets"]),
              QStringList({kWaitingSheet, "빈칸추론_Normal", "주제_Normal", "순서_Normal", "어휘1단계_Normal"}));
}

TEST_F(VariantWindow, AFailedDownloadSkipsOnlyItsFileAndAllFailedWritesNoFile) {
    open_workbook({{kWaitingSheet, {{"own", "p"}}}});
    auto* w = open();
    pick(w->month_menu, "6월");
    add_items(w, {"24-06-고1-19"});
    pick(w->month_menu, "3월");
    add_items(w, {"24-03-고1-20"});
    // New file, every download failing: nothing at the path, the window open.
    const QString target = file("실패.xlsx");
    // Two different failures: a 404 is reported as a failed download, while a 200 with unreadable
    // bytes is reported as a file that cannot be read.
    server_bank().script(kJune, dev::ScriptedAnswer::status_code(404));
    server_bank().script(kMarch, dev::ScriptedAnswer::raw(200, "not a workbook", "application/octet-stream"));
    dialogs.paths = {target};
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    // The boxes follow the right list, June before March, and the closing one appears because no
    // file gave any rows.
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 24-6-g1.xlsx 다운로드 실패.",
                                                 "오류 | 24-3-g1.xlsx 파일을 읽는 중 오류가 발생했습니다.",
                                                 "오류 | 가져온 데이터가 없어 새 파일을 저장하지 않았습니다."}));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The selection survives too: the second import below uses the same right list without picking
    // again.
    EXPECT_TRUE(alive);
    // The current file, one set stalling: the other is merged and saved.
    QTest::mouseClick(w->current_file_radio, Qt::LeftButton);
    // Only June is scripted again. March's earlier bad answer was used up by the first import, so
    // its real set arrives now.
    server_bank().script(kJune, dev::ScriptedAnswer::stall());
    test::LocalBank::stalls_end_after();
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    test::LocalBank::answers_in_time();
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 24-6-g1.xlsx 다운로드 실패."}));
    // The workbook's own row stays first, March's 20 follows, and June's 19 is absent.
    EXPECT_EQ(column_a(workbook::test::sheet_texts(path(), kWaitingSheet)), QStringList({"own", "24-03-고1-20"}));
}

TEST_F(VariantWindow, RefusalsAndAFailedSaveLeaveTheWindowOpen) {
    auto* w = open();
    // The right list is empty, so the import stops at this message before it asks for a path.
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 위 '3. 선택된 문제'에 항목이 없습니다."}));
    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    add_items(w, {"24-03-고1-18"});
    // The save dialog cancelled in the new-file mode: silently nothing.
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_TRUE(all_boxes().empty());
    // The dialog did appear, so the silence comes from cancelling it and not from an earlier
    // refusal.
    EXPECT_EQ(dialogs.count(ui::DialogKind::SaveFile), 1);
    // No workbook, "현재 파일에 추가", Cancel: the 'OK' text.
    QTest::mouseClick(w->current_file_radio, Qt::LeftButton);
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"Info | " + variant_importer_new_workbook_texts().info,
                                                 "오류 | " + variant_importer_new_workbook_texts().error}));
    EXPECT_TRUE(alive);
    EXPECT_TRUE(alive->isVisible());

    // A workbook that cannot be written: the message, the file untouched.
    dialogs.paths = {path()};
    dialogs.calls.clear();
    // A before_replace hook that returns false makes the save fail. It is taken back right after
    // the click, so that later saves are not affected.
    workbook::workbook_store().set_save_options({.deflate_level = 1, .before_replace = [] { return false; }});
    QTest::mouseClick(w->import_button, Qt::LeftButton);  // the new-workbook step's file cannot be made either
    workbook::workbook_store().set_save_options({});
    EXPECT_TRUE(alive);
    // Now a real workbook is put at the path and loaded into the grid, which makes it the current
    // file for the next import.
    workbook::test::make_workbook(path(), {{kWaitingSheet, {{"own"}}}});
    ASSERT_TRUE(grid->load_file(path()));
    // The old window is closed and its deletion settled before another opens. `w` dangles from
    // here until open() assigns it again.
    alive->close();
    test::settle_deletions();
    w = open();
    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    add_items(w, {"24-03-고1-18"});
    QTest::mouseClick(w->current_file_radio, Qt::LeftButton);
    // Taken just before the failing import, so the comparison below covers every byte and not only
    // the cell texts.
    const QByteArray bytes = test::xlsx_file_bytes(path());
    workbook::workbook_store().set_save_options({.deflate_level = 1, .before_replace = [] { return false; }});
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    workbook::workbook_store().set_save_options({});
    // An ASSERT, because the next line indexes the list. Only the start of the message is
    // compared, as its second line is left open.
    ASSERT_EQ(all_boxes().size(), 1u);
    EXPECT_TRUE(all_boxes()[0].startsWith("오류 | " + path() + " 파일을 저장할 수 없습니다.\n"));
    EXPECT_EQ(test::xlsx_file_bytes(path()), bytes);
    EXPECT_TRUE(alive);
    // And during a run.
    runtime().processing_flag = true;
    // With processing_flag set, the import is refused even though a workbook is loaded and an item
    // is chosen.
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | " + RUN_UNDER_WAY_TEXT}));
    // The flag lives in the shared runtime. The checks before it are EXPECTs, so a failing one
    // still reaches this reset.
    runtime().processing_flag = false;
}

TEST_F(VariantWindow, TheDuplicateReportStaysOnTopBrieflyAndReturnsWhenClosed) {
    auto* w = open();
    // Set in the timer's handler. It stays false if the dialog goes away before the timer fires,
    // which would otherwise pass unnoticed.
    bool checked = false;
    QElapsedTimer clock;
    clock.start();
    test::on_next_modal<DuplicateReportDialog>([&](DuplicateReportDialog* d) {
        EXPECT_EQ(d->windowTitle(), "중복 알림");
        EXPECT_EQ(d->size(), QSize(500, 500));
        EXPECT_TRUE(d->isSizeGripEnabled());
        EXPECT_EQ(d->parentWidget(), w);
        EXPECT_EQ(d->heading->text(), "다음 항목들은 이미 존재하여 추가되지 않았습니다:");
        // The IDs are passed below as b, a and appear sorted.
        EXPECT_EQ(d->text_box->toPlainText(), "\n• 순서_Normal:\n  a, b\n");
        EXPECT_TRUE(d->text_box->isReadOnly());
        EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
        // Centred on its parent, with some pixels of tolerance for window frames and rounding.
        EXPECT_LT((d->frameGeometry().center() - w->frameGeometry().center()).manhattanLength(), 40);
        // Past the first 500 ms the report is still up, no longer on top, and waits for the user.
        QTimer::singleShot(ON_TOP_MS + 200, d, [&, d] {
            // Worth checking because setWindowFlags() hides a widget: after the on-top flag is
            // dropped, the dialog must have been shown again.
            EXPECT_TRUE(d->isVisible());
            EXPECT_FALSE(d->windowFlags() & Qt::WindowStaysOnTopHint);
            checked = true;
            // Escape rejects a QDialog, which lets the blocked call below return.
            QTest::keyClick(d, Qt::Key_Escape);
        });
    });
    // Blocks until the dialog closes, so the handlers may capture this test's locals by reference.
    show_duplicate_dialog(w, {{"순서_Normal", {"b", "a"}}}, QStringLiteral("NanumGothic"));
    EXPECT_TRUE(checked);
    // The clock started before the dialog opened, so a shorter time would mean that the call
    // returned without waiting for the user.
    EXPECT_GE(clock.elapsed(), ON_TOP_MS + 200);
}

}  // namespace

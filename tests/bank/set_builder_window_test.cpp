// "모의고사 원본문제 불러오기" as a user meets it: over a real grid and workbook, driven by keys
// and clicks, against the development server's year workbooks.
#include "bank/passage_loader.h"
#include "bank/ui/drag_drop_dialog_tk.h"
#include "bank/ui/multi_drag_drop_treeview.h"
#include "importer_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>

using namespace sorvik;
using namespace sorvik::bank;
using sorvik::test::kWaitingSheet;
using workbook::test::Rows;

namespace {

// Both the scripted answers and the request counts of these tests are keyed by this path.
const std::string kYear2024 = "/get_excel_file/2024.xlsx";

// Tests read the QPointer after an import to tell whether the window was destroyed or stayed open;
// a plain pointer would dangle once the window is gone.
class SetBuilderWindow : public test::ImporterWindows {
protected:
    DragDropDialogTK* open() {
        auto* w = new DragDropDialogTK(args());
        w->show();
        w->activateWindow();
        // Key events need an active window. EXPECT is used because the ASSERT macros return
        // without a value and so do not compile in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        alive = w;
        return w;
    }
    // Fetches 24-03-고1 with the button.
    void fetch_march(DragDropDialogTK* w) {
        // The recorded boxes are cleared after the pick, so what a test then reads comes from the
        // button click alone.
        pick(w->exam_month, "3월");
        dialogs.calls.clear();
        QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    }
    QPointer<DragDropDialogTK> alive;
};

TEST_F(SetBuilderWindow, OpensWithItsMenusAndFetchesOnlyTheMenus) {
    // Scripted before the window exists, because the year lists are requested while it opens. The
    // answer serves one request, so the second list already gets the server's real one.
    server_bank().script(dev::kListExcelFiles, dev::ScriptedAnswer::status_code(500));
    auto* w = open();
    EXPECT_EQ(w->windowTitle(), "모의고사 원본문제 불러오기");
    EXPECT_EQ(w->size(), QSize(800, 600));
    EXPECT_EQ(w->minimumSize(), QSize(800, 600));
    // The first year list failed: the fallback; the second came from the server.
    EXPECT_EQ(entries(w->exam_year), QStringList({"2024", "2023"}));
    EXPECT_EQ(entries(w->type_year), QStringList({"2024", "2023"}));
    EXPECT_EQ(entries(w->exam_month), QStringList({"3월", "6월"}));
    EXPECT_EQ(entries(w->type_menu), past_exam_types());
    EXPECT_EQ(w->type_menu->currentText(), "목적");
    // A workbook without sets gives the menu this placeholder entry, which is not the name of a
    // sheet.
    EXPECT_EQ(entries(w->set_menu), QStringList({"기존 세트 없음"}));
    EXPECT_TRUE(w->exam_mode->isChecked());
    EXPECT_TRUE(w->new_set_radio->isChecked());
    EXPECT_FALSE(w->type_grade->isEnabled());
    EXPECT_FALSE(w->type_menu->isEnabled());
    EXPECT_EQ(w->left_list->topLevelItemCount(), 0);
    EXPECT_EQ(requests(kYear2024), 1u);  // the month list only
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(w->preview_checkbox->text(), "지문 미리보기");

    // A grade picked by the user rebuilds the months and fetches.
    pick(w->exam_grade, "2학년");
    EXPECT_EQ(entries(w->exam_month), QStringList({"3월", "6월"}));  // one 24-03-고2 row stands among the edge rows
    EXPECT_EQ(ids(w->left_list), QStringList({"24-03-고2-18"}));
    // One request came from opening; the pick adds two, one to rebuild the months and one to fetch
    // the rows.
    EXPECT_EQ(requests(kYear2024), 3u);
    // The columns follow the left list's width: 50 %, 25 %, 25 % in both lists.
    w->resize(1000, 650);
    // The resize reaches the lists through events, so the test waits for the wider viewport and
    // then handles what is still pending before it measures.
    test::pump_until([&] { return w->left_list->columnWidth(0) != 0 && w->left_list->viewport()->width() > 250; }, 500);
    QCoreApplication::processEvents();
    const int width = w->left_list->viewport()->width();
    for (QTreeWidget* list : {w->left_list, static_cast<QTreeWidget*>(w->right_list)}) {
        EXPECT_EQ(list->columnWidth(0), width / 2);
        // The quarter is cut down to whole pixels: a viewport of 403 gives columns of 201, 100 and
        // 100. The right list is held to the left one's width, so both must be equally wide.
        EXPECT_EQ(list->columnWidth(1), static_cast<int>(width * 0.25));
        EXPECT_EQ(list->columnWidth(2), static_cast<int>(width * 0.25));
    }
}

// A menu of the mode not chosen is disabled and looks it: a grey field and grey text, where a
// usable menu has a white field and black text. Switching the mode swaps the looks.
TEST_F(SetBuilderWindow, DisabledMenusLookDisabled) {
    struct Look {
        QColor field;
        int darkest = 255;  // the darkest grey of the text area
    };
    auto look_of = [](QComboBox* menu) {
        const QImage shot = menu->grab().toImage();
        Look l;
        // Three pixels in from the left edge at half height is ahead of the text, so this samples
        // the background.
        l.field = shot.pixelColor(3, shot.height() / 2);
        // The margins leave out the frame and the right end, where a combo box draws its arrow; a
        // dark arrow would otherwise pass for black text.
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 6; x < shot.width() - 26; ++x) l.darkest = std::min(l.darkest, qGray(shot.pixel(x, y)));
        return l;
    };
    auto* w = open();
    const std::vector<QComboBox*> exam = {w->exam_grade, w->exam_year, w->exam_month};
    const std::vector<QComboBox*> type = {w->type_grade, w->type_year, w->type_menu};
    // Whole exam has to come first, since the window opens in that mode; the second turn clicks
    // over to the other one and the two groups swap roles.
    for (bool whole_exam : {true, false}) {
        SCOPED_TRACE(whole_exam ? "whole exam" : "by type");
        if (!whole_exam) QTest::mouseClick(w->type_mode, Qt::LeftButton);
        for (QComboBox* m : whole_exam ? exam : type) {
            ASSERT_TRUE(m->isEnabled());
            const Look l = look_of(m);
            EXPECT_EQ(l.field, QColor(Qt::white)) << m->currentText().toStdString();
            // Usable text must be darker than 80 and disabled text lighter than 120. The gap
            // between the limits leaves room for smoothed glyph edges without letting one look
            // pass for the other.
            EXPECT_LT(l.darkest, 80) << m->currentText().toStdString();
        }
        for (QComboBox* m : whole_exam ? type : exam) {
            ASSERT_FALSE(m->isEnabled());
            const Look l = look_of(m);
            EXPECT_NE(l.field, QColor(Qt::white)) << m->currentText().toStdString() << ": a usable field";
            EXPECT_GT(l.darkest, 120) << m->currentText().toStdString() << ": black text";
        }
    }
}

TEST_F(SetBuilderWindow, FetchesAWholeExamAndThenOneTypeWithoutLosingTheListOnASwitch) {
    auto* w = open();
    fetch_march(w);
    const QStringList march = ids(w->left_list);
    // The year workbook has two rows for 24-03-고1-20, but the list takes the id once and a warning
    // names it. 41a is listed too, since a whole exam goes by prefix and does not check the form
    // of the number.
    EXPECT_EQ(march.size(), 21);
    EXPECT_EQ(march.count("24-03-고1-20"), 1);
    EXPECT_TRUE(march.contains("24-03-고1-41a"));
    EXPECT_EQ(boxes(ui::DialogKind::Warning),
              std::vector<QString>({"중복 알림 | 24-03-고1-20는 이미 존재하여 추가되지 않았습니다."}));
    QTreeWidgetItem* first = w->left_list->topLevelItem(0);
    EXPECT_EQ(first->text(1), "목적");
    EXPECT_TRUE(first->text(2).endsWith("%"));
    // The mask strips the vertical part of the alignment, so only the horizontal centring is
    // compared.
    EXPECT_EQ(first->textAlignment(2) & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_TRUE(w->previews().at("24-03-고1-18").contains("\n\n정답: "));

    // Switching the mode keeps the list; the next fetch replaces it.
    QTest::mouseClick(w->type_mode, Qt::LeftButton);
    EXPECT_TRUE(w->type_menu->isEnabled());
    EXPECT_FALSE(w->exam_month->isEnabled());
    EXPECT_EQ(ids(w->left_list), march);
    dialogs.calls.clear();
    // Picking a type fetches by itself, with no click on the button. 41a drops out here, because
    // this mode accepts only whole ids.
    pick(w->type_menu, "장문독해1");
    EXPECT_EQ(ids(w->left_list), QStringList({"24-03-고1-41~42", "24-06-고1-41~42"}));
    EXPECT_TRUE(dialogs.calls.empty());

    // A type no item of that grade has.
    pick(w->type_grade, "3학년");
    pick(w->type_menu, "목적");
    EXPECT_EQ(ids(w->left_list), QStringList({"24-11-고3-18"}));  // 24-3-고3-18 is no whole-id match
    // A change of year fetches again as well and keeps the chosen grade and type.
    pick(w->type_year, "2023");
    EXPECT_EQ(ids(w->left_list), QStringList({"23-11-고3-18"}));
}

TEST_F(SetBuilderWindow, FetchFailuresSayWhatWentWrongAndLeaveTheListEmpty) {
    struct Case {
        const char* name;
        dev::ScriptedAnswer answer;
        QString text;
    };
    // A 404 has its own text, a stalled answer and an unreadable file share one, and a readable
    // workbook without the waiting sheet is told apart from both.
    const std::vector<Case> cases = {
        {"404", dev::ScriptedAnswer::status_code(404), "오류 | 서버에 접근할 수 없습니다."},
        {"stall", dev::ScriptedAnswer::stall(), "오류 | 데이터를 불러오는 중 오류가 발생했습니다."},
        {"no workbook", dev::ScriptedAnswer::raw(200, "PK not a workbook", "application/octet-stream"),
         "오류 | 데이터를 불러오는 중 오류가 발생했습니다."},
        {"no waiting sheet",
         dev::ScriptedAnswer::raw(200, test::bank_workbook("Sheet1", {{"24-03-고1-18"}}).toStdString(),
                                  "application/octet-stream"),
         "오류 | 요청한 시트가 존재하지 않습니다."},
    };
    // The list is filled first, so that an empty list after a failure means the fetch cleared it.
    auto* w = open();
    fetch_march(w);
    ASSERT_GT(w->left_list->topLevelItemCount(), 0);
    for (const Case& c : cases) {
        if (c.answer.kind == dev::ScriptedAnswer::Kind::Stall) test::LocalBank::stalls_end_after();
        // One scripted answer is used up by the next request for the path, so each case needs a
        // single click.
        server_bank().script(kYear2024, c.answer);
        dialogs.calls.clear();
        QTest::mouseClick(w->fetch_button, Qt::LeftButton);
        test::LocalBank::answers_in_time();
        EXPECT_EQ(all_boxes(), std::vector<QString>({c.text})) << c.name;
        EXPECT_EQ(w->left_list->topLevelItemCount(), 0) << c.name;
        EXPECT_TRUE(w->previews().empty());
    }
    // No month: refused before anything is fetched.
    server_bank().remove_file(kYear2024);
    dialogs.calls.clear();
    pick(w->exam_grade, "3학년");  // the month list fails: one empty entry
    EXPECT_EQ(entries(w->exam_month), QStringList({""}));
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 유효한 월을 선택하세요."}));
}

TEST_F(SetBuilderWindow, SortsAndKeysInTheLists) {
    auto* w = open();
    fetch_march(w);
    QTest::mouseClick(w->add_all_button, Qt::LeftButton);
    ASSERT_EQ(w->right_list->topLevelItemCount(), 21);
    QTest::mouseClick(w->right_id_up, Qt::LeftButton);
    const QStringList up = ids(w->right_list);
    // The id without a number is a prefix of the others and therefore sorts ahead of them.
    EXPECT_EQ(up.first(), "24-03-고1");
    // indexOf gives -1 for an id that is not listed; the list's size stands in for it then, so the
    // comparison still holds.
    EXPECT_LT(up.indexOf("24-03-고1-18"), up.indexOf("24-03-고1-2") < 0 ? up.size() : up.indexOf("24-03-고1-2"));
    EXPECT_LT(up.indexOf("24-03-고1-18"), up.indexOf("24-03-고1-19"));
    QTest::mouseClick(w->right_id_down, Qt::LeftButton);
    EXPECT_EQ(ids(w->right_list).first(), "24-03-고1-43~45");
    // Rates: the blank ones (41a and the number-less id have none) stay last both ways.
    for (QPushButton* b : {w->right_rate_down, w->right_rate_up, w->left_rate_down, w->left_rate_up}) {
        QTest::mouseClick(b, Qt::LeftButton);
        QTreeWidget* list = (b == w->left_rate_down || b == w->left_rate_up) ? w->left_list : w->right_list;
        const int n = list->topLevelItemCount();
        EXPECT_TRUE(list->topLevelItem(n - 1)->text(2).trimmed().isEmpty());
        EXPECT_TRUE(list->topLevelItem(n - 2)->text(2).trimmed().isEmpty());
        QList<double> rates;
        // The last three rows are left out of the number check, and the two at the very end were
        // tested as blank above. Chopping the percent sign lets "62%" read as 62.
        for (int i = 0; i < n - 3; ++i) rates << list->topLevelItem(i)->text(2).chopped(1).toDouble();
        // Equal neighbours are allowed in both directions, since several items can share one rate.
        for (int i = 1; i < rates.size(); ++i)
            EXPECT_TRUE(b == w->right_rate_down || b == w->left_rate_down ? rates[i - 1] >= rates[i] : rates[i - 1] <= rates[i]);
    }

    // Control-A, Shift-Down at the end and Shift-Up in the middle.
    w->left_list->setFocus();
    // The row is chosen by position because the sorts above have changed the order. From row 3,
    // two Shift-Ups select rows 1 to 3; Shift-Down then adds row 4 below the block instead of
    // shrinking it, which makes four.
    click_row(w->left_list, ids(w->left_list)[3]);
    QTest::keyClick(w->left_list, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(w->left_list, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w->left_list->selectedItems().size(), 3);
    QTest::keyClick(w->left_list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w->left_list->selectedItems().size(), 4);
    EXPECT_TRUE(w->left_list->topLevelItem(4)->isSelected());
    QTest::keyClick(w->left_list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->left_list->selectedItems().size(), 21);
    w->right_list->clearSelection();
    // With nothing selected there is no block to extend, so the key must leave the selection
    // empty.
    QTest::keyClick(w->right_list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(w->right_list->selectedItems().isEmpty());
    QTest::keyClick(w->right_list, Qt::Key_A, Qt::MetaModifier);
    EXPECT_EQ(w->right_list->selectedItems().size(), 21);
}

TEST_F(SetBuilderWindow, ImportsANewSetIntoTheFirstFreeNumberWithOneDownloadPerRow) {
    // Sets 1 and 3 leave number 2 free, which is the name the import has to choose.
    open_workbook({{kWaitingSheet, {}}, {"기출문제세트1", {{"x // y_Normal"}}}, {"기출문제세트3", {}}});
    auto* w = open();
    EXPECT_EQ(entries(w->set_menu), QStringList({"기출문제세트1", "기출문제세트3"}));
    fetch_march(w);
    click_row(w->left_list, "24-03-고1-35");
    click_row(w->left_list, "24-03-고1-20", Qt::ControlModifier);
    click_row(w->left_list, "24-03-고1", Qt::ControlModifier);
    QTest::mouseClick(w->add_selected_button, Qt::LeftButton);
    // Rows are added in the order of the left list, not in the order of the clicks: 35 was clicked
    // first but follows 20.
    ASSERT_EQ(ids(w->right_list), QStringList({"24-03-고1-20", "24-03-고1-35", "24-03-고1"}));
    const std::size_t before = requests(kYear2024);
    dialogs.calls.clear();
    // Control-Return does the same as the import button.
    QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
    // The QPointer turns null only when the window is really destroyed, so pending deletions have
    // to run before it is read.
    test::settle_deletions();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(all_boxes().empty());
    // Both numbered rows belong to 2024, yet each costs its own download. The third row costs none
    // and raises no box.
    EXPECT_EQ(requests(kYear2024), before + 2);  // the id without a number is skipped
    // The new sheet goes to the end of the workbook, although its number lies between the other
    // two.
    EXPECT_EQ(workbook::test::sheet_names(path()),
              QStringList({kWaitingSheet, "기출문제세트1", "기출문제세트3", "기출문제세트2"}));
    const Rows rows = workbook::test::sheet_texts(path(), "기출문제세트2");
    ASSERT_EQ(rows.size(), 2u);
    // The later row of a repeated id wins.
    EXPECT_EQ(rows[0].value(0), "24-03-고1-20 // 주장_Normal");
    EXPECT_TRUE(rows[0].value(1).startsWith("A second row"));
    EXPECT_EQ(rows[1].value(0), "24-03-고1-35 // 무관한 문장_Normal");
    EXPECT_TRUE(rows[1].value(4).startsWith("[해설] "));
    // After the import the grid shows the new set, and the remembered selection has moved along
    // with it.
    EXPECT_EQ(grid->sheet_selector().current(), "기출문제세트2");
    EXPECT_EQ(grid->previous_sheet_selection(), "기출문제세트2");
    EXPECT_EQ(grid->treeview().rows()[0].values.value(0), "24-03-고1-20 // 주장_Normal");
    EXPECT_TRUE(logged("문제 불러오기를 완료했습니다."));
}

TEST_F(SetBuilderWindow, AnExistingSetNamesItsDuplicatesOnceAndGetsTheRest) {
    // The set holds one full key, one bare id and one row whose key is blank. The first two must
    // count as already present; the third must be kept.
    open_workbook({{kWaitingSheet, {}},
                   {"기출문제세트1", {{"24-03-고1-18 // 목적_Normal", "p"}, {"24-03-고1-19", "p"}, {"", "note"}}}});
    auto* w = open();
    fetch_march(w);
    QTest::mouseClick(w->add_all_button, Qt::LeftButton);
    // Refusals first: with the menu on no set.
    pick(w->set_menu, "기출문제세트1");
    EXPECT_TRUE(w->existing_set_radio->isChecked());
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    test::settle_deletions();
    EXPECT_FALSE(alive);
    EXPECT_EQ(boxes(ui::DialogKind::Warning),
              std::vector<QString>({"중복 알림 | 이미 존재하는 데이터가 있어 추가되지 않았습니다: 24-03-고1-18, 24-03-고1-19"}));
    const Rows rows = workbook::test::sheet_texts(path(), "기출문제세트1");
    ASSERT_EQ(rows.size(), 3u + 18u);  // 21 listed, one without a number, two already there
    // The keyless row still counts as the last one, so the first new row is written below it, at
    // index 3.
    EXPECT_EQ(rows[2].value(1), "note");
    EXPECT_EQ(rows[3].value(0), "24-03-고1-20 // 주장_Normal");
}

TEST_F(SetBuilderWindow, RefusalsLeaveTheWindowOpen) {
    open_workbook({{kWaitingSheet, {}}});
    auto* w = open();
    // The refusals are met in turn: no chosen items, no set to add to, a run under way and a save
    // that fails. Each is set up so that the earlier ones no longer apply.
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 위 '3. 선택된 문제'에 항목이 없습니다."}));
    fetch_march(w);
    QTest::mouseClick(w->add_all_button, Qt::LeftButton);
    QTest::mouseClick(w->existing_set_radio, Qt::LeftButton);
    EXPECT_EQ(entries(w->set_menu), QStringList({"기존 세트 없음"}));
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"경고 | 기존 세트가 없습니다. '새로운 세트 생성' 옵션을 선택하세요."}));
    // During a run nothing is downloaded or written.
    QTest::mouseClick(w->new_set_radio, Qt::LeftButton);
    EXPECT_TRUE(w->new_set_radio->isChecked());
    // The flag is shared by the whole program and not owned by the window; left on, it would make
    // the save case below stop at this same refusal.
    runtime().processing_flag = true;
    const std::size_t before = requests(kYear2024);
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | " + RUN_UNDER_WAY_TEXT}));
    // An unchanged count shows that the run is checked before any download starts.
    EXPECT_EQ(requests(kYear2024), before);
    runtime().processing_flag = false;
    // A save that fails: the message, the file as it was, the window open.
    const QByteArray bytes = test::xlsx_file_bytes(path());
    // A before_replace that returns false makes the save fail before the file is replaced. The
    // options belong to the shared store, so they are put back right after the click, ahead of an
    // ASSERT that could leave the test early.
    workbook::workbook_store().set_save_options({.deflate_level = 1, .before_replace = [] { return false; }});
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    workbook::workbook_store().set_save_options({});
    ASSERT_EQ(all_boxes().size(), 1u);
    EXPECT_TRUE(all_boxes()[0].startsWith("오류 | " + path() + " 파일을 저장할 수 없습니다."));
    // Comparing the bytes shows that the failed save did not touch the file at all.
    EXPECT_EQ(test::xlsx_file_bytes(path()), bytes);
    EXPECT_TRUE(alive);
}

TEST_F(SetBuilderWindow, ImportDownloadFailuresSkipOnlyTheirRow) {
    open_workbook({{kWaitingSheet, {}}});
    auto* w = open();
    fetch_march(w);
    // Five rows meet four scripted answers. With one download per row, in list order, 18 gets the
    // 404, 19 the stall, 21 the unreadable file and 22 the workbook without the waiting sheet,
    // while 23 reaches the real file.
    for (const char* id : {"24-03-고1-18", "24-03-고1-19", "24-03-고1-21", "24-03-고1-22", "24-03-고1-23"})
        click_row(w->left_list, id, Qt::ControlModifier);
    QTest::mouseClick(w->add_selected_button, Qt::LeftButton);
    ASSERT_EQ(w->right_list->topLevelItemCount(), 5);
    test::LocalBank::stalls_end_after();
    server_bank().script(kYear2024, dev::ScriptedAnswer::status_code(404));
    server_bank().script(kYear2024, dev::ScriptedAnswer::stall());
    server_bank().script(kYear2024, dev::ScriptedAnswer::raw(200, "no zip at all", "application/octet-stream"));
    server_bank().script(kYear2024, dev::ScriptedAnswer::raw(
                                 200, test::bank_workbook("Sheet1", {{"24-03-고1-22"}}).toStdString(), "application/octet-stream"));
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    test::LocalBank::answers_in_time();
    // The boxes follow the order of the rows. Unlike in the fetch, a 404 and a stall give the same
    // text here, and the texts name the year file.
    EXPECT_EQ(all_boxes(), std::vector<QString>({"오류 | 2024.xlsx 파일을 서버에서 불러올 수 없습니다.",
                                                 "오류 | 2024.xlsx 파일을 서버에서 불러올 수 없습니다.",
                                                 "오류 | 2024.xlsx 파일을 읽는 중 오류가 발생했습니다.",
                                                 "오류 | 2024.xlsx에 '대기열' 시트가 없습니다."}));
    const Rows rows = workbook::test::sheet_texts(path(), "기출문제세트1");
    // The set is still created, holding the one row that could be read.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0), "24-03-고1-23 // 주제_Normal");
}

TEST_F(SetBuilderWindow, AYearFileWrittenByOpenpyxlIsFetchedAndImported) {
    // Shared strings for the texts, numbers for the rates, a listed id with a trailing blank.
    const QString year_file = file("2024.xlsx");
    // The second row ends at H, has a trailing blank in its id and a number for its answer, so it
    // covers padding, trimming and the conversion of numbers to text.
    const auto made = test::run_python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "대기열"
ws.append(["24-03-고1-18", "Dear club members,", "다음 글의 목적으로 가장 적절한 것은?", "②", None, "해석문",
           "a\n\n b \n", 0.625, 0.1, 0.625, 0.1, 0.1, 0.075, "목적"])
ws.append(["24-03-고1-35 ", "Short row", "Q", 3, "해설", "해석", "w", 0.85])
wb.save(sys.argv[1])
)"),
                                           {year_file});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    // The file has to be in place before the window opens, because the month list is built from
    // it.
    server_bank().set_file(kYear2024, test::xlsx_file_bytes(year_file).toStdString());
    open_workbook({{kWaitingSheet, {}}});
    auto* w = open();
    fetch_march(w);
    // The list shows the id with its blank as stored; the import still finds the row, because both
    // sides are matched without it.
    ASSERT_EQ(ids(w->left_list), QStringList({"24-03-고1-18", "24-03-고1-35 "}));
    // 0.625 is 62.5 percent and goes to the even 62. The imported row below keeps 0.625, since
    // only the list rounds.
    EXPECT_EQ(w->left_list->topLevelItem(0)->text(2), "62%");
    QTest::mouseClick(w->add_all_button, Qt::LeftButton);
    dialogs.calls.clear();
    QTest::mouseClick(w->import_button, Qt::LeftButton);
    EXPECT_TRUE(all_boxes().empty());
    const Rows rows = workbook::test::sheet_texts(path(), "기출문제세트1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(4), "[해석] 해석문\n[어휘] a / b\n[정답률] 0.625\n[선지 선택 비율] ①: 0.1 ②: 0.625 ③: 0.1 ④: 0.1 ⑤: 0.075");
    // The row that ends at H imports with its remaining columns empty.
    EXPECT_EQ(rows[1].value(0), "24-03-고1-35 // _Normal");
    // A numeric 3 becomes "3", with no decimal part.
    EXPECT_EQ(rows[1].value(3), "3");
    EXPECT_TRUE(rows[1].value(4).startsWith("[해설] 해설\n[해석] 해석\n[어휘] w\n[정답률] 0.85\n"));
    // Reading the result back with openpyxl checks the saved file with a second reader,
    // independent of the code that wrote it.
    const QJsonObject seen = workbook::test::openpyxl_view(path());
    EXPECT_EQ(workbook::test::json_texts(seen["기출문제세트1"].toObject()["a"]),
              QStringList({"24-03-고1-18 // 목적_Normal", "24-03-고1-35 // _Normal"}));
}

}  // namespace

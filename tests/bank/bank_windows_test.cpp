// The chooser and the passage loader as a user meets them: built over a stand-in main window
// with a real grid and workbook, driven by keys and clicks, against the development server.
#include "bank/ui/load_questions_popup.h"
#include "bank/ui/load_text_or_question_popup.h"
#include "bank_fixture.h"
#include "support/event_pump.h"
#include "support/widget_picks.h"
#include "workbook/workbook_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace sorvik;
using namespace sorvik::bank;
using workbook::test::Rows;

namespace {

// Runs the chooser and the passage loader against a live local server and checks what the menus
// offer, what reaches the waiting sheet named here and which errors are shown. A loading test
// writes a one-row workbook with open_workbook(), builds the window from args() and acts on it
// with keys or clicks. It then calls settle(), so that deferred deletions have happened before a
// QPointer is looked at. The sheet is read back from the file, where a refused or cancelled load
// leaves just the row it began with.
const QString kWaiting = QStringLiteral("대기열");

class BankWindows : public workbook::test::WorkbookTest {
protected:
    void SetUp() override {
        WorkbookTest::SetUp();
        ASSERT_TRUE(local.started);
        main_window = std::make_unique<QWidget>();
        main_window->resize(800, 500);
        main_window->show();
    }
    void TearDown() override {
        // The main window goes first and takes a loader still open as its child with it, before
        // the base class takes down what those windows were given.
        main_window.reset();
        WorkbookTest::TearDown();
    }

    QString path() const { return file("과제.xlsx"); }

    // The workbook path is copied from runtime() at the time of the call, so a test that loads
    // passages opens its workbook before it builds the window.
    BankWindowArgs args() {
        BankWindowArgs a;
        a.parent = main_window.get();
        a.main_frame = grid.get();
        a.default_font = QStringLiteral("NanumGothic");
        a.excel_file = runtime().excel_file;
        a.base_url = local.base_url();
        a.user_token = QStringLiteral("dev-token-0001");
        // Counts the requests to bind the main window's tips again; the tests expect one for each
        // chooser that ends.
        a.rebind_all_menubutton_tooltips = [this] { ++rebinds; };
        return a;
    }

    void open_workbook(const Rows& waiting) {
        workbook::test::make_workbook(path(), {{kWaiting, waiting}});
        ASSERT_TRUE(grid->load_file(path()));
        // Drops whatever opening the workbook recorded, so errors() later holds only what the test
        // itself caused.
        dialogs.calls.clear();
    }

    static LoadQuestionsPopup* shown_loader() { return test::shown_top_level<LoadQuestionsPopup>(); }

    static QStringList entries(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    std::vector<QString> errors() const { return dialogs.boxes(ui::DialogKind::Error); }

    static void settle() { test::settle_deletions(); }

    test::LocalBank local;
    std::unique_ptr<QWidget> main_window;
    int rebinds = 0;
};

TEST_F(BankWindows, ChooserOffersThreeImportersAndOpensThePassageLoader) {
    auto* chooser = new LoadTextOrQuestionPopup(args());
    // Becomes null when the chooser is deleted, which tells a deleted window from one that is
    // merely hidden.
    QPointer<LoadTextOrQuestionPopup> alive(chooser);
    chooser->show();
    EXPECT_EQ(chooser->windowTitle(), "지문/문제 불러오기");
    EXPECT_EQ(chooser->size(), QSize(600, 250));
    EXPECT_EQ(chooser->minimumSize(), QSize(600, 250));
    EXPECT_EQ(chooser->windowModality(), Qt::ApplicationModal);
    QStringList texts;
    for (QLabel* l : chooser->findChildren<QLabel*>("choice_text")) texts << l->text();
    EXPECT_EQ(texts, QStringList({"지문만 불러오기", "기출문제(원본) 불러오기", "변형문제 불러오기"}));
    for (QPushButton* b : {chooser->passages_button, chooser->originals_button, chooser->variants_button}) {
        EXPECT_GE(b->width(), 150);
        EXPECT_GE(b->height(), 150);
    }
    ASSERT_EQ(chooser->tips.size(), 3u);
    EXPECT_EQ(chooser->tips[0]->tip_text, PASSAGES_ONLY_TIP);
    EXPECT_EQ(chooser->tips[1]->tip_text, ORIGINAL_QUESTIONS_TIP);
    EXPECT_EQ(chooser->tips[2]->tip_text, VARIANT_SETS_TIP);
    for (const auto& t : chooser->tips) EXPECT_EQ(t->delay, 500);

    // Opening an importer ends the chooser, so the tips are asked for here, once; closing the
    // loader further down must not add a second request.
    QTest::mouseClick(chooser->passages_button, Qt::LeftButton);
    EXPECT_EQ(rebinds, 1);
    LoadQuestionsPopup* loader = shown_loader();
    ASSERT_TRUE(loader);
    // The loader belongs to the main window and not to the chooser, so it lives on when the
    // chooser is deleted.
    EXPECT_EQ(loader->parentWidget(), main_window.get());
    EXPECT_EQ(loader->windowModality(), Qt::ApplicationModal);
    settle();
    EXPECT_FALSE(alive);  // hidden for good
    loader->close();
    settle();
    EXPECT_EQ(rebinds, 1);
}

TEST_F(BankWindows, EscapeAndTheCloseBoxGiveTheTipsBack) {
    // One round ends with the key, the other with close(). Each has to delete the chooser and ask
    // for the tips once, which makes 2 in all.
    for (bool escape : {true, false}) {
        auto* chooser = new LoadTextOrQuestionPopup(args());
        QPointer<LoadTextOrQuestionPopup> alive(chooser);
        chooser->show();
        if (escape) QTest::keyClick(chooser, Qt::Key_Escape);
        else chooser->close();
        settle();
        EXPECT_FALSE(alive);
    }
    EXPECT_EQ(rebinds, 2);
}

TEST_F(BankWindows, LoaderMenusFollowGradeAndYearAndReturnLoads) {
    open_workbook({{"1", "First passage."}});
    auto* loader = new LoadQuestionsPopup(args());
    QPointer<LoadQuestionsPopup> alive(loader);
    loader->show();
    EXPECT_EQ(loader->windowTitle(), "모의고사 지문 불러오기");
    EXPECT_EQ(loader->size(), QSize(300, 200));
    EXPECT_EQ(loader->minimumSize(), QSize(300, 200));
    EXPECT_EQ(entries(loader->grade_menu), QStringList({"1학년", "2학년", "3학년"}));
    EXPECT_EQ(loader->grade_menu->currentText(), "1학년");
    EXPECT_EQ(entries(loader->year_menu), QStringList({"2024", "2023"}));
    EXPECT_EQ(loader->year_menu->currentText(), "2024");
    EXPECT_EQ(entries(loader->month_menu), QStringList({"3월", "6월"}));
    EXPECT_EQ(loader->month_menu->currentText(), "3월");

    // In 2024 grade 3 has only November, so the month chosen before, March, cannot stay. The
    // change of year below gives the same single entry again.
    test::choose_with_keys(loader->grade_menu, "3학년");
    EXPECT_EQ(entries(loader->month_menu), QStringList({"11월"}));
    test::choose_with_keys(loader->year_menu, "2023");
    EXPECT_EQ(entries(loader->month_menu), QStringList({"11월"}));
    // The year stays at 2023 when the grade changes, so grade 1 now offers March and September,
    // not the March and June of 2024.
    test::choose_with_keys(loader->grade_menu, "1학년");
    EXPECT_EQ(entries(loader->month_menu), QStringList({"3월", "9월"}));
    test::choose_with_keys(loader->month_menu, "9월");

    // Every refresh downloaded the year's workbook again.
    EXPECT_EQ(local.bank().requests("/get_excel_file/2023.xlsx").size(), 2u);

    QTest::keyClick(loader->month_menu, Qt::Key_Return);
    settle();
    EXPECT_FALSE(alive);
    const Rows rows = workbook::test::sheet_texts(path(), kWaiting);
    // The row the workbook began with and 19 new ones. New rows go below the old one, so the first
    // loaded id is at index 1.
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[1][0], "23-09-고1-18");
    EXPECT_TRUE(errors().empty());
}

TEST_F(BankWindows, ModReturnLoadsAndEscapeLeavesEverythingAsItWas) {
    open_workbook({{"1", "First passage."}});
    {
        auto* loader = new LoadQuestionsPopup(args());
        QPointer<LoadQuestionsPopup> alive(loader);
        loader->show();
        // The key goes to a menu inside the window, as it does when a user has just chosen
        // something there.
        QTest::keyClick(loader->grade_menu, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(alive);
        EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting).size(), 1u);
    }
    auto* loader = new LoadQuestionsPopup(args());
    QPointer<LoadQuestionsPopup> alive(loader);
    loader->show();
    // Qt matches window shortcuts only in the active window, so being visible is not enough for a
    // key chord.
    ASSERT_TRUE(QTest::qWaitForWindowActive(loader));
    QTest::keyClick(loader->grade_menu, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(alive);
    // One old row and 21 new ones. The menus were not touched, so this is the exam they start on:
    // grade 1, March 2024.
    EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting).size(), 22u);
}

TEST_F(BankWindows, WithoutYearsTheLoadIsRefusedAndTheWindowStays) {
    open_workbook({{"1", "First passage."}});
    // Two ways to be without years: a good answer whose list is empty, and a 503, which the entry
    // without a body stands for.
    for (const std::string& list : {std::string(R"({"years": []})"), std::string()}) {
        SCOPED_TRACE(list);
        if (list.empty()) local.bank().script("/list_excel_files", dev::ScriptedAnswer::status_code(503));
        else local.bank().script("/list_excel_files", dev::ScriptedAnswer::raw(200, list));
        // The error of the round before would otherwise be counted in this one.
        dialogs.calls.clear();
        auto* loader = new LoadQuestionsPopup(args());
        loader->show();
        if (list.empty()) {
            // A failed request and an answer without years leave different texts in the menus.
            // None of them may pass for a month when the button is clicked.
            EXPECT_EQ(entries(loader->year_menu), QStringList({"Loading..."}));
            EXPECT_EQ(entries(loader->month_menu), QStringList({"Loading..."}));
        } else {
            EXPECT_EQ(entries(loader->year_menu), QStringList({"데이터가 없음"}));
            EXPECT_EQ(entries(loader->month_menu), QStringList({""}));
        }
        QTest::mouseClick(loader->load_button, Qt::LeftButton);
        EXPECT_EQ(errors(), std::vector<QString>{"오류 | 유효한 월을 선택하세요."});
        EXPECT_TRUE(loader->isVisible());
        loader->close();
        settle();
    }
}

TEST_F(BankWindows, DuringARunTheButtonRefusesAndTheWindowStays) {
    open_workbook({{"1", "First passage."}});
    auto* loader = new LoadQuestionsPopup(args());
    loader->show();
    // Set only after the window has opened, so it is the click that gets refused. The flag is
    // shared by the whole process and is put back before the checks.
    runtime().processing_flag = true;
    QTest::mouseClick(loader->load_button, Qt::LeftButton);
    runtime().processing_flag = false;
    EXPECT_EQ(errors(), std::vector<QString>{"오류 | 문제 출제 작업이 진행중입니다. 작업이 끝난 뒤 다시 시도하세요."});
    EXPECT_TRUE(loader->isVisible());
    // Counted in the file itself, so a row written in spite of the error would show.
    EXPECT_EQ(workbook::test::sheet_texts(path(), kWaiting).size(), 1u);
    loader->close();
    settle();
}

}  // namespace

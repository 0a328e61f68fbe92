// Screenshots of the question-bank windows for a person to look at: run test_bank under Xvfb
// with the xcb platform and SORVIK_SCREENS_DIR set (filter "BankScreens.*"). Skipped elsewhere.
#include "bank/exam_year_workbook.h"
#include "support/event_pump.h"
#include "bank/ui/drag_drop_dialog_tk.h"
#include "bank/ui/duplicate_dialog.h"
#include "bank/ui/list_tools.h"
#include "bank/ui/load_questions_variant.h"
#include "bank/ui/load_questions_popup.h"
#include "bank/ui/load_text_or_question_popup.h"
#include "bank/ui/multi_drag_drop_treeview.h"
#include "bank_fixture.h"
#include "shared/ui/font_handler.h"
#include "workbook/workbook_fixture.h"
#include "support/screens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace sorvik;
using namespace sorvik::bank;

namespace {

class BankScreens : public workbook::test::WorkbookTest {
protected:
    void SetUp() override {
        // Comes before the other steps, so a skipped run makes no directory and opens no window.
        // The bank server is a member and has been started by then all the same.
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        WorkbookTest::SetUp();
        ASSERT_TRUE(local.started);
        QDir().mkpath(dir);
        font_handler().set_default_font();
        family = *font_handler().default_font;
        main_window = std::make_unique<QWidget>();
        main_window->setWindowTitle("Sorvik v2.4.2");
        main_window->setGeometry(0, 0, 1100, 650);
        main_window->show();
    }
    void shoot(const QString& name) {
        ASSERT_TRUE(sorvik::test::settle_windows());
        // Window 0 is the whole screen, so menus, tips and dialogs that are windows of their own
        // come out in the picture too.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        // A null pixmap cannot be saved, so a failed grab is reported here as well. The ASSERT
        // leaves only shoot(); the calling test goes on and still closes its window.
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name))) << name.toStdString();
    }
    BankWindowArgs args() {
        BankWindowArgs a;
        a.parent = main_window.get();
        a.main_frame = grid.get();
        a.default_font = family;
        a.base_url = local.base_url();
        return a;
    }

    QString dir, family;
    test::LocalBank local;
    // Declared after the server and so destroyed before it: windows parented to it are gone by the
    // time the server stops.
    std::unique_ptr<QWidget> main_window;
};

TEST_F(BankScreens, Chooser) {
    auto* chooser = new LoadTextOrQuestionPopup(args());
    chooser->move(250, 180);
    chooser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    shoot("bank_chooser.png");
    chooser->close();
}

TEST_F(BankScreens, LoaderWithTheServersYearsAndMonths) {
    auto* loader = new LoadQuestionsPopup(args());
    loader->move(400, 200);
    loader->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loader));
    shoot("bank_loader.png");
    loader->month_menu->showPopup();
    shoot("bank_loader_months.png");
    loader->month_menu->hidePopup();
    loader->close();
}

TEST_F(BankScreens, SetBuilderWithFilledLists) {
    auto* w = new DragDropDialogTK(args());
    w->move(150, 30);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->exam_month->setCurrentIndex(0);
    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    // The rows are used straight after the click, so the fetch has to be complete when mouseClick
    // returns. It must give at least six rows: topLevelItem() returns null past the end.
    for (int i = 0; i < 6; ++i) w->left_list->topLevelItem(i)->setSelected(true);
    QTest::mouseClick(w->add_selected_button, Qt::LeftButton);
    w->left_list->clearSelection();
    shoot("bank_set_builder.png");
    w->close();
}

TEST_F(BankScreens, VariantImporterWithFilledLists) {
    auto* w = new LoadQuestions_변형문제(args());
    w->move(150, 30);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->fetch_button, Qt::LeftButton);
    QTest::mouseClick(w->add_all_button, Qt::LeftButton);
    shoot("bank_variant_importer.png");
    w->close();
}

TEST_F(BankScreens, DuplicateReport) {
    QWidget over;
    over.setWindowTitle("모의고사 변형문제 불러오기");
    over.setGeometry(150, 30, 800, 600);
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    // Set before the report opens, because the test runs no event loop after that call: the timer
    // can fire only in the loop of the dialog itself. Accepting the report lets the call return.
    QTimer::singleShot(900, [this] {
        shoot("bank_duplicate_report.png");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<DuplicateReportDialog*>(w)) d->accept();
    });
    show_duplicate_dialog(&over,
                          {{"대기열", {"24-03-고1-18", "24-03-고1-20", "24-03-고1-19"}},
                           {"빈칸추론_Normal", {"24-03-고1-31", "24-03-고1-41~42"}},
                           {"어휘1단계_Normal", {"24-03-고1-43~45"}}},
                          family);
}

TEST_F(BankScreens, LongPassageTip) {
    QWidget window;
    window.setWindowTitle("모의고사 변형문제 불러오기");
    auto* h = new QHBoxLayout(&window);
    auto* left = new QTreeWidget;
    left->setHeaderLabels({"문항", "sourceFile"});
    left->setRootIsDecorated(false);
    auto* right = new MultiDragDropTreeview({"문항", "sourceFile"});
    for (QTreeWidget* list : {left, static_cast<QTreeWidget*>(right)}) list->setColumnWidth(0, 200);
    h->addWidget(left);
    h->addWidget(right);
    const ExamYearRead read = read_exam_year_workbook(QByteArray::fromStdString(local.bank().year_file("2024.xlsx")));
    std::map<QString, QString> preview;
    for (const ExamRow& r : read.rows) {
        if (!r.id().startsWith("24-03-고1-")) continue;
        left->addTopLevelItem(new QTreeWidgetItem(QStringList{r.id(), "24-3-g1.xlsx"}));
        // A repeated id gives two rows in the list but one entry in the map, where the later
        // passage replaces the earlier one.
        preview[r.id()] = r.value(1);
    }
    // The lookup holds the map by reference, so the map is declared first and outlives the tip. An
    // unknown id gives nullopt, not an empty passage.
    ListPreview tip(left, family, [&](const QString& id) -> std::optional<QString> {
        auto it = preview.find(id);
        return it == preview.end() ? std::nullopt : std::optional<QString>(it->second);
    });
    window.setGeometry(60, 40, 800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Stays null if the exam has no 43~45 item; the ASSERT below then stops the test before the
    // missing row is measured.
    QTreeWidgetItem* longest = nullptr;
    for (int i = 0; i < left->topLevelItemCount(); ++i)
        if (left->topLevelItem(i)->text(0) == "24-03-고1-43~45") longest = left->topLevelItem(i);
    ASSERT_TRUE(longest);
    const QPoint p = left->visualItemRect(longest).center();
    // A made-up move with no button held. It goes to the viewport, the widget that gets an item
    // view's mouse events, so the real pointer need not move.
    QMouseEvent e(QEvent::MouseMove, p, left->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(left->viewport(), &e);
    ASSERT_TRUE(tip.tip.shown());
    shoot("bank_passage_tip.png");
}

}  // namespace

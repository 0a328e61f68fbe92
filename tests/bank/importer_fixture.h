// The set importers' windows over a stand-in main window with a real grid and workbook, the
// development server's bank, and the dialogs answered by a script.
#pragma once

#include "bank/ui/bank_window_args.h"
#include "bank_fixture.h"
#include "support/event_pump.h"
#include "support/modal.h"
#include "support/widget_picks.h"
#include "workbook/workbook_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

namespace sorvik::test {

inline const QString kWaitingSheet = QStringLiteral("대기열");

// Base for tests that open importer windows and drive them as a user would. The fixture owns the
// main window and the local server; args() hands out only plain pointers to the main window and
// the grid, so no window may outlive the test.
class ImporterWindows : public workbook::test::WorkbookTest {
protected:
    void SetUp() override {
        WorkbookTest::SetUp();
        ASSERT_TRUE(local.started);
        main_window = std::make_unique<QWidget>();
        main_window->resize(900, 700);
        main_window->show();
    }
    void TearDown() override {
        // The windows under test hold pointers to main_window and the grid, so they go first.
        // close() on a WA_DeleteOnClose widget only posts its deletion, which is why
        // settle_deletions() comes before main_window.reset().
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_window.get() && w->isVisible() && w->testAttribute(Qt::WA_DeleteOnClose)) w->close();
        settle_deletions();
        main_window.reset();
        WorkbookTest::TearDown();
    }

    QString path() const { return file("과제.xlsx"); }

    bank::BankWindowArgs args() {
        bank::BankWindowArgs a;
        a.parent = main_window.get();
        a.main_frame = grid.get();
        a.default_font = QStringLiteral("NanumGothic");
        // Read at the moment args() is called, so open the workbook first if the window is to
        // start with it.
        a.excel_file = runtime().excel_file;
        a.base_url = local.base_url();
        a.rebind_all_menubutton_tooltips = [] {};
        return a;
    }

    void open_workbook(const std::vector<workbook::test::SheetSpec>& sheets) {
        workbook::test::make_workbook(path(), sheets);
        // A failed ASSERT leaves only this helper, and the calling test runs on. The calls are
        // cleared last so that boxes from the opening do not count in later checks.
        ASSERT_TRUE(grid->load_file(path()));
        dialogs.calls.clear();
    }

    static QStringList entries(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    static QStringList ids(const QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
        return out;
    }
    static QTreeWidgetItem* item(QTreeWidget* list, const QString& id) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == id) return list->topLevelItem(i);
        return nullptr;
    }
    // Clicks a row of a list, as the user would (with Control: adds it to the selection).
    static void click_row(QTreeWidget* list, const QString& id, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTreeWidgetItem* it = item(list, id);
        ASSERT_TRUE(it) << id.toStdString();
        // visualItemRect() is in viewport coordinates: for a row scrolled out of sight the click
        // would land outside the viewport and miss it.
        list->scrollToItem(it);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(it).center());
    }

    // Picks an entry from a drop-down's open list, as a click on it would (even the shown one).
    static void pick(QComboBox* box, const QString& text) {
        ASSERT_TRUE(box);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // This moves only the highlight in the open list; Return then makes the choice. QComboBox
        // emits activated() for such a choice even when the entry was already current, which
        // setCurrentIndex() on the box would not do.
        view->setCurrentIndex(box->model()->index(i, 0));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(box->currentText(), text);
    }

    std::vector<QString> boxes(ui::DialogKind kind) const { return dialogs.boxes(kind); }
    // Keeps error, warning and info boxes in the order they came, as "title | text", and drops
    // other calls such as SaveFile.
    std::vector<QString> all_boxes() const {
        std::vector<QString> out;
        for (const auto& c : dialogs.calls)
            if (c.kind == ui::DialogKind::Error || c.kind == ui::DialogKind::Warning || c.kind == ui::DialogKind::Info)
                out.push_back(c.title + " | " + c.text);
        return out;
    }
    dev::BankEndpoints& server_bank() { return local.bank(); }
    std::size_t requests(const std::string& p) { return local.bank().requests(p).size(); }

    LocalBank local;
    std::unique_ptr<QWidget> main_window;
};

}  // namespace sorvik::test

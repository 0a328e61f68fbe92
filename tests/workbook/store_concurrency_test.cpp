// The store's one lock, its partial saves, the observer of non-grid writes, and a worker that
// writes items while the UI keeps saving the grid.
#include "workbook/backups.h"
#include "workbook_fixture.h"

#include <atomic>
#include <thread>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;

namespace {
// Sheet of the rows the grid edits in the first worker test; the worker fills a different sheet
// there, so neither side changes the other's cells.
const QString Q = QStringLiteral("대기열");

// One generation item as the run engine does it: open, write the first empty row of `sheet`,
// save, back up. Nothing of the workbook is kept between items.
void write_item(const QString& path, const QString& sheet, int n) {
    // Reading the sheet, choosing the row and replacing the sheet share one modify call, so no
    // other save through the store can come between them and make the chosen row stale.
    auto st = workbook_store().modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
        auto content = e.read_sheet(sheet);
        if (!content) return content.error();
        // An empty sheet gives row 1. With one row already there, item 1 lands in row 2 and item
        // 30 in row 31, which the row checks below rely on.
        const int row = content->last_value_row() + 1;
        content->at(row, 1) = xlsx::Cell::make_text(QString::number(n));
        content->at(row, 2) = xlsx::Cell::make_text(QStringLiteral("passage %1").arg(n));
        // The last argument turns on wrapping, the format whose survival is checked after the
        // grid's saves.
        content->at(row, 3) = xlsx::Cell::make_text(QStringLiteral("question %1").arg(n), true);
        return e.replace_sheet(sheet, std::move(content).value());
    });
    // A failed assertion returns from this helper only: the backup is skipped, but the calling
    // test or worker loop goes on.
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    create_backup(path);
}
}  // namespace

TEST_F(WorkbookTest, OnlyWritesByOthersThanTheGridAreAnnounced) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p"})}}, {"T", {}}});
    std::vector<std::pair<QString, QString>> heard;
    const int id = workbook_store().add_sheet_written_observer(
        [&](const QString& p, const QString& s) { heard.emplace_back(p, s); });

    // Three cells change but one sheet is replaced, so a single announcement is expected.
    write_item(path, "T", 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(path, QStringLiteral("T")));

    grid->load_excel_into_treeview(path, Q);
    ASSERT_TRUE(grid->save_treeview_to_excel(path, Q));
    EXPECT_EQ(heard.size(), 1u);  // the grid's own save is not announced

    auto renamed = workbook_store().modify(path, [](WorkbookEdit& e) { return e.rename_sheet("T", "U"); });
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(heard.size(), 3u);  // both names of a rename
    // The callback refers to the local list, so it must not stay registered once the test has
    // returned.
    workbook_store().remove_sheet_written_observer(id);
}

TEST_F(WorkbookTest, StoreRefusesNestedCallsAndGivesConsistentCopies) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p"})}}, {"T", {cells({"1", "t"})}}});
    // The inner call's error becomes the result of the outer one. Had the inner call succeeded,
    // the empty status would make the outer one succeed and the check below fail.
    auto nested = workbook_store().modify(path, [&](WorkbookEdit&) -> xlsx::Status {
        auto inner = workbook_store().sheet_names(path);
        if (inner) return {};
        return inner.error();
    });
    EXPECT_FALSE(nested.ok());

    // A failing change leaves the file as it was.
    auto failing = workbook_store().modify(path, [](WorkbookEdit& e) -> xlsx::Status {
        (void)e.rename_sheet("T", "renamed");
        // The rename has already been applied to the edit at this point, so the error must discard
        // it and not merely stop further changes.
        return xlsx::Error{xlsx::ErrorCode::InvalidArgument, "caller gave up"};
    });
    EXPECT_FALSE(failing.ok());
    EXPECT_EQ(sheet_names(path), (QStringList{Q, "T"}));

    auto copy = workbook_store().read_copy(path);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy->sheet_names, (QStringList{Q, "T"}));
    ASSERT_EQ(copy->sheets.size(), 2u);
    // Indexes into the texts start at 0, so this is row 1, column 2 of the sheet.
    EXPECT_EQ(copy->sheets[1].texts()[0][1], "t");
}

TEST_F(WorkbookTest, WorkerItemsAndGridSavesOfOtherSheetsLoseNothing) {
    const QString path = file("run.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p1"}), cells({"2", "p2"})}}, {"빈칸추론_Normal", {}}});
    grid->load_excel_into_treeview(path, Q);
    constexpr int items = 30;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= items; ++i) write_item(path, "빈칸추론_Normal", i);
        done = true;
    });
    int edits = 0;
    // Saves go on for as long as the worker runs, and at least five are made even if it finishes
    // first.
    while (!done || edits < 5) {
        GridModel& g = grid->treeview();
        // The counter rises before the text is built, so its final value names the last text
        // saved.
        g.set_values(g.rows()[0].id, cells({"1", QString("edit %1").arg(++edits).toUtf8().constData()}));
        ASSERT_TRUE(grid->save_treeview_to_excel(path, Q));
    }
    worker.join();
    const Rows type_rows = sheet_texts(path, "빈칸추론_Normal");
    ASSERT_EQ(type_rows.size(), static_cast<size_t>(items));
    for (int i = 1; i <= items; ++i) EXPECT_EQ(type_rows[i - 1][0], QString::number(i));
    EXPECT_EQ(sheet_texts(path, Q)[0][1], QStringLiteral("edit %1").arg(edits));
}

TEST_F(WorkbookTest, GridSavesOfTheSheetAWorkerFillsKeepTheWorkersRows) {
    const QString path = file("run.xlsx");
    // The existing row gives the grid something to edit from the start and pushes the worker's
    // items to row 2 and below.
    make_workbook(path, {{Q, {}}, {"T", {cells({"0", "existing", "Error"})}}});
    grid->load_excel_into_treeview(path, "T");
    constexpr int items = 30;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= items; ++i) write_item(path, "T", i);
        done = true;
    });
    int edits = 0;
    while (!done || edits < 5) {
        GridModel& g = grid->treeview();
        // Starting from the row's current values changes only column 5 and leaves the other four
        // as loaded.
        QStringList v = g.rows()[0].values;
        v[4] = QStringLiteral("memo %1").arg(++edits);
        g.set_values(g.rows()[0].id, v);
        ASSERT_TRUE(grid->save_treeview_to_excel(path, "T"));
    }
    worker.join();
    // The worker may have added items after the loop's last save; this one runs after the join, so
    // the grid takes in all of them.
    ASSERT_TRUE(grid->save_treeview_to_excel(path, "T"));
    int merges = 0;
    for (const auto& m : logs->messages()) merges += m.contains(QStringLiteral("합쳐 저장"));
    // How many saves meet new worker rows depends on thread timing, so only the presence of a
    // merge is checked.
    EXPECT_GT(merges, 0);
    // The grid now shows what the file holds.
    EXPECT_EQ(grid->treeview().row_count(), items + 1);
    const Rows rows = sheet_texts(path, "T");
    ASSERT_EQ(rows.size(), static_cast<size_t>(items) + 1);
    EXPECT_EQ(rows[0][4], QStringLiteral("memo %1").arg(edits));
    for (int i = 1; i <= items; ++i) {
        EXPECT_EQ(rows[i][0], QString::number(i));
        EXPECT_EQ(rows[i][2], QStringLiteral("question %1").arg(i));
    }
    // The grid's saves keep the cells' formats (the worker wrapped its question cells).
    auto copy = workbook_store().read_copy(path);
    ASSERT_TRUE(copy.ok());
    // Cell coordinates start at 1: row 31 holds item 30, and column 3 its question.
    EXPECT_TRUE(copy->sheets[1].cell(items + 1, 3)->wrap);
    // Loading afresh first checks that the format also survives a save with no worker running.
    grid->load_excel_into_treeview(path, "T");
    ASSERT_TRUE(grid->save_treeview_to_excel(path, "T"));
    copy = workbook_store().read_copy(path);
    EXPECT_TRUE(copy->sheets[1].cell(items + 1, 3)->wrap);
}

TEST_F(WorkbookTest, ChangesMadeOutsideTheStoreAreNotOverwrittenByTheGrid) {
    const QString path = file("shared.xlsx");
    make_workbook(path, {{Q, {}}, {"T", {cells({"1", "p1"}), cells({"2", "p2"})}}});
    grid->load_excel_into_treeview(path, "T");
    {
        // Another program writes the file behind the store's back.
        auto wb = xlsx::Workbook::open(path);
        ASSERT_TRUE(wb.ok());
        auto content = wb->read_sheet("T");
        ASSERT_TRUE(content.ok());
        content->at(2, 3) = xlsx::Cell::make_text("written elsewhere");
        ASSERT_TRUE(wb->replace_sheet("T", std::move(content).value()).ok());
        ASSERT_TRUE(wb->save().ok());
    }
    GridModel& g = grid->treeview();
    // The grid was not reloaded, so its row 2 still has an empty third column; writing its rows
    // out as they stand would erase the outside change.
    g.set_values(g.rows()[0].id, cells({"1", "p1 edited", "", "", ""}));
    ASSERT_TRUE(grid->save_treeview_to_excel(path, "T"));
    const Rows rows = sheet_texts(path, "T");
    EXPECT_EQ(rows[0][1], "p1 edited");
    EXPECT_EQ(rows[1][2], "written elsewhere");
}

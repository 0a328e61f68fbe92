// The workbook layer's sheet operations: additions, renames, removals and moves that keep each
// sheet's content with it, the operations it refuses, and rows inserted into a sheet.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"
#include "xlsx_workbook_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

// Checks one workbook in three states: edited in memory, saved and reopened, then reordered and
// saved again. The cell at row 1, column 1 of each sheet holds a marker text, so a name that ends
// up on another sheet's content fails even when the order of names is right.
TEST(XlsxSheets, OperationsKeepContentWithItsSheet) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"대기열", "B", "C"});
    {
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.add_sheet("D").ok());                     // at the end
        ASSERT_EQ(wb.add_sheet("Front", 0).value(), 0);         // at an index
        ASSERT_TRUE(wb.replace_sheet("D", one_cell("D")).ok());
        ASSERT_TRUE(wb.replace_sheet("Front", one_cell("Front")).ok());
        ASSERT_TRUE(wb.rename_sheet("B", "B renamed").ok());
        ASSERT_TRUE(wb.remove_sheet("C").ok());
        // Before this move the order is Front, 대기열, B renamed, D; taking D to index 1 puts it
        // right after Front and shifts the other two along.
        ASSERT_TRUE(wb.move_sheet("D", 1).ok());
        EXPECT_EQ(wb.sheet_names(), (QStringList{"Front", "D", "대기열", "B renamed"}));
        ASSERT_TRUE(wb.save().ok());
    }
    Workbook wb = open_ok(path);
    EXPECT_EQ(wb.sheet_names(), (QStringList{"Front", "D", "대기열", "B renamed"}));
    // The marker is the text the sheet was given under its earlier name, so "B renamed" must still
    // hold "B".
    for (const auto& [sheet, marker] : std::vector<std::pair<QString, QString>>{
             {"Front", "Front"}, {"D", "D"}, {"대기열", "대기열"}, {"B renamed", "B"}})
        EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), marker) << sheet.toStdString();
    // The removed sheet's part is gone from the package.
    const auto names = zip_names(path);
    int sheet_parts = 0;
    for (const auto& n : names)
        if (n.rfind("xl/worksheets/sheet", 0) == 0) ++sheet_parts;
    // Three sheets at the start, two added and one removed leave four; a part left behind for C
    // would make five.
    EXPECT_EQ(sheet_parts, 4);

    ASSERT_TRUE(wb.reorder_sheets({"대기열", "B renamed", "D", "Front"}).ok());
    ASSERT_TRUE(wb.save().ok());
    Workbook again = open_ok(path);
    EXPECT_EQ(again.sheet_names(), (QStringList{"대기열", "B renamed", "D", "Front"}));
    EXPECT_EQ(text_at(read_ok(again, "Front"), 1, 1), "Front");
}

TEST(XlsxSheets, RefusedOperations) {
    Result<Workbook> wb = Workbook::create("대기열");
    ASSERT_TRUE(wb.ok());
    ASSERT_TRUE(wb->add_sheet("Other").ok());
    struct Case {
        const char* what;
        Status status;
        ErrorCode code;
    };
    // The calls run here, in list order and on the same workbook, and the loop below only inspects
    // their results. Each refusal must therefore leave the workbook unchanged: had the rename to
    // "a/b" gone through, the later cases would no longer find "Other". With two sheets the valid
    // positions for a move are 0 and 1, so 2 is just out of range.
    const std::vector<Case> cases = {
        {"duplicate ignoring case", status_of(wb->add_sheet("OTHER")), ErrorCode::InvalidSheetName},
        {"new sheet at a bad index", status_of(wb->add_sheet("New", 5)), ErrorCode::InvalidArgument},
        {"empty name", wb->rename_sheet("Other", ""), ErrorCode::InvalidSheetName},
        {"forbidden character", wb->rename_sheet("Other", "a/b"), ErrorCode::InvalidSheetName},
        {"bracket", wb->rename_sheet("Other", "[x]"), ErrorCode::InvalidSheetName},
        {"32 characters", wb->rename_sheet("Other", QString(32, 'x')), ErrorCode::InvalidSheetName},
        {"apostrophe at the start", wb->rename_sheet("Other", "'quoted"), ErrorCode::InvalidSheetName},
        {"rename onto another sheet", wb->rename_sheet("Other", "대기열"), ErrorCode::InvalidSheetName},
        {"missing sheet", wb->remove_sheet("Nope"), ErrorCode::NoSuchSheet},
        {"move out of range", wb->move_sheet("Other", 2), ErrorCode::InvalidArgument},
        {"reorder naming one twice", wb->reorder_sheets({"Other", "Other"}), ErrorCode::InvalidArgument},
        {"reorder missing one", wb->reorder_sheets({"Other"}), ErrorCode::InvalidArgument},
        {"width out of range", wb->set_column_widths("Other", {{0, 10}}), ErrorCode::InvalidArgument},
        {"save without a path", wb->save(), ErrorCode::InvalidArgument},
    };
    for (const Case& c : cases) {
        // Stops the test here if a call succeeded, since the next lines read an error that only a
        // failed status has.
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.error().code, c.code) << c.what;
        EXPECT_FALSE(c.status.error().message.isEmpty()) << c.what;
    }
    EXPECT_TRUE(wb->rename_sheet("Other", "other").ok());  // a sheet may change its own case
    // 31 characters is the longest name accepted; the case above refuses 32.
    EXPECT_TRUE(wb->rename_sheet("other", QString(31, 'x')).ok());
    EXPECT_TRUE(wb->remove_sheet(QString(31, 'x')).ok());
    // Only this sheet is left, and a workbook must keep at least one, so the removal is refused
    // although the name exists.
    const Status last = wb->remove_sheet("대기열");
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error().code, ErrorCode::InvalidArgument);
}

TEST(XlsxSheets, InsertRowsMovesLaterRowsDown) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"S"});
    Workbook wb = open_ok(path);
    SheetContent c;
    // Each row's text is its original number, which shows where it went.
    for (int r = 1; r <= 3; ++r) c.at(r, 1) = Cell::make_text(QString::number(r));
    ASSERT_TRUE(wb.replace_sheet("S", c).ok());
    // Two rows go in before row 2: row 1 stays, row 2 becomes 4 and row 3 becomes 5.
    ASSERT_TRUE(wb.insert_rows("S", 2, 2).ok());
    ASSERT_TRUE(wb.set_column_widths("S", {{1, 10}, {2, 80}, {3, 80}, {4, 20}, {5, 60}}).ok());
    ASSERT_TRUE(wb.save().ok());
    const SheetContent r = read_ok(wb, "S");
    EXPECT_EQ(r.texts(), (std::vector<std::vector<QString>>{{"1"}, {}, {}, {"2"}, {"3"}}));
    // Column 5 has no cells, yet its width must survive the save.
    EXPECT_EQ(r.column_width(5), 60.0);
    // Rows count from 1, so 0 is refused.
    EXPECT_FALSE(wb.insert_rows("S", 0, 1).ok());
}

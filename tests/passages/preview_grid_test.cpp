#include "passages/preview_grid.h"

#include <gtest/gtest.h>

namespace sorvik::passages {
namespace {

using workbook::GridModel;

QStringList ids_text(const GridModel& g) {
    QStringList out;
    for (const auto& r : g.rows()) out << r.values.value(0);
    return out;
}

class PreviewGrid : public ::testing::Test {
protected:
    void SetUp() override {
        refill_preview(grid, {{"007", " a \n  b "}, {" 18번 (1) ", "c"}, {"19", "d"}});
    }
    GridModel grid;
    int changes = 0;
    UndoManager1 undo{[this] { ++changes; }};
};

TEST_F(PreviewGrid, RefillTrimsPassageLinesAndRecordsNoStep) {
    ASSERT_EQ(grid.row_count(), 3);
    EXPECT_EQ(grid.rows()[0].values, (QStringList{"007", "a\nb"}));
    EXPECT_EQ(grid.rows()[1].tag, workbook::ODD_ROW_TAG);
    EXPECT_TRUE(undo.undo_stack().empty());
    undo.undo(grid);  // nothing to undo right after opening
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(grid.row_count(), 3);
}

TEST_F(PreviewGrid, InsertDeleteUndoRedo) {
    // Insert above with no selection: at the end; below the first selected row.
    insert_preview_row(grid, undo, {}, false);
    EXPECT_EQ(ids_text(grid), (QStringList{"007", " 18번 (1) ", "19", ""}));
    const int second = grid.rows()[1].id;
    insert_preview_row(grid, undo, {grid.rows()[2].id, second}, true);
    EXPECT_EQ(ids_text(grid), (QStringList{"007", " 18번 (1) ", "", "19", ""}));
    insert_preview_row(grid, undo, {second}, false);
    EXPECT_EQ(ids_text(grid), (QStringList{"007", "", " 18번 (1) ", "", "19", ""}));
    for (int i = 0; i < grid.row_count(); ++i) EXPECT_EQ(grid.rows()[i].tag, workbook::stripe_tag(i));

    // Every row selected and deleted: one empty row; undo brings all back exactly.
    const std::vector<workbook::GridRow> before = grid.rows();
    delete_preview_rows(grid, undo, grid.ids());
    ASSERT_EQ(grid.row_count(), 1);
    EXPECT_EQ(grid.rows()[0].values, (QStringList{"", ""}));
    undo.undo(grid);
    EXPECT_EQ(grid.rows(), before);
    EXPECT_EQ(changes, 1);
    undo.redo(grid);
    EXPECT_EQ(grid.row_count(), 1);
    undo.undo(grid);
    EXPECT_EQ(ids_text(grid), (QStringList{"007", "", " 18번 (1) ", "", "19", ""}));

    // An edit after an undo empties the redo history.
    undo.undo(grid);
    ASSERT_FALSE(undo.redo_stack().empty());
    EXPECT_TRUE(set_preview_cell(grid, undo, grid.rows()[0].id, 1, "new"));
    EXPECT_TRUE(undo.redo_stack().empty());
    const size_t steps = undo.undo_stack().size();
    undo.redo(grid);
    EXPECT_EQ(undo.undo_stack().size(), steps);

    // Deleting some rows keeps the others; no selection records a step and changes nothing.
    delete_preview_rows(grid, undo, {grid.rows()[1].id});
    EXPECT_EQ(grid.row_count(), 4);
    delete_preview_rows(grid, undo, {});
    EXPECT_EQ(grid.row_count(), 4);
    EXPECT_EQ(undo.undo_stack().size(), steps + 2);
}

TEST_F(PreviewGrid, UnchangedCellRecordsNothing) {
    EXPECT_FALSE(set_preview_cell(grid, undo, grid.rows()[0].id, 0, "007"));
    EXPECT_FALSE(set_preview_cell(grid, undo, grid.rows()[0].id, 5, "x"));
    EXPECT_TRUE(undo.undo_stack().empty());
    EXPECT_EQ(preview_rows(grid)[1], (QStringList{" 18번 (1) ", "c"}));
}

}  // namespace
}  // namespace sorvik::passages

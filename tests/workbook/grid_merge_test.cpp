// The grid model's stripes and the merge that keeps a grid save from overwriting another
// writer's rows.
#include "workbook/grid_merge.h"
#include "workbook/grid_model.h"

#include <gtest/gtest.h>

using namespace sorvik::workbook;

namespace {
QStringList row(std::initializer_list<const char*> cells) {
    QStringList out;
    for (const char* c : cells) out.append(QString::fromUtf8(c));
    return out;
}

// A grid loaded from `sheet`, with its base.
struct Loaded {
    GridModel grid;
    GridSyncBase base;
    explicit Loaded(const std::vector<QStringList>& sheet, int pad_to = 0) {
        for (size_t r = 0; r < sheet.size(); ++r) {
            const int id = grid.append_row(normalised_row(sheet[r]));
            base.add(id, 1, sheet[r]);
        }
        while (grid.row_count() < pad_to) grid.append_row(normalised_row({}));
    }
    int id_at(int pos) const { return grid.rows()[pos].id; }
};
}  // namespace

TEST(GridModelTest, StripesAlternateFromZeroAndFollowChanges) {
    GridModel g;
    for (int i = 0; i < 4; ++i) g.append_row(row({"x"}));
    EXPECT_EQ(g.rows()[0].tag, "evenrow");
    EXPECT_EQ(g.rows()[3].tag, "oddrow");
    const int first = g.ids()[0];
    g.remove_row(first);
    g.restripe();
    for (int i = 0; i < g.row_count(); ++i) EXPECT_EQ(g.rows()[i].tag, stripe_tag(i));

    // A snapshot comes back with its ids.
    const auto snapshot = g.rows();
    g.clear();
    g.append_row(row({"other"}));
    g.restore(snapshot);
    EXPECT_EQ(g.rows(), snapshot);
    EXPECT_NE(g.append_row({}), snapshot.back().id);  // new ids never collide with restored ones
}

TEST(GridModelTest, FailedLoadFlagLastsUntilTheGridStartsAnew) {
    GridModel g;
    g.mark_failed_load();
    g.append_row(row({"typed"}));
    EXPECT_TRUE(g.failed_load());
    g.clear();
    EXPECT_FALSE(g.failed_load());
}

TEST(GridMergeTest, UntouchedRowsTakeTheOtherWritersValuesAndEditedRowsKeepTheUsers) {
    Loaded l({row({"1", "p1", "", "", ""}), row({"2", "p2", "Error", "", ""}), row({"3", "p3", "q3", "a3", "e3"})});
    l.grid.set_values(l.id_at(0), row({"1", "p1 edited", "", "", ""}));  // the user's edit
    const std::vector<QStringList> theirs = {row({"1", "p1", ""}), row({"2", "p2", "new q2", "a2", "e2"}),
                                             row({"3", "p3", "q3", "a3", "e3"}), row({"4", "p4", "q4", "a4", "e4"})};
    const GridMerge m = merge_grid_rows(l.grid.rows(), l.base, theirs);
    ASSERT_EQ(m.rows.size(), 4u);
    EXPECT_EQ(m.rows[0][1], "p1 edited");
    EXPECT_EQ(m.rows[1][2], "new q2");
    EXPECT_EQ(m.rows[2][2], "q3");
    EXPECT_EQ(m.rows[3][0], "4");
    ASSERT_EQ(m.grid_updates.size(), 1u);
    EXPECT_EQ(m.grid_updates[0].first, l.id_at(1));
    ASSERT_EQ(m.grid_inserts.size(), 1u);
    EXPECT_EQ(m.grid_inserts[0].first, 3);
}

TEST(GridMergeTest, RowsAddedElsewhereFillTheBlankPaddingAfterTheLastFilledRow) {
    Loaded l({row({"1", "p1"}), row({"2", "p2"})}, 30);
    l.grid.set_values(l.id_at(1), row({"2", "p2 fixed"}));
    const GridMerge m = merge_grid_rows(l.grid.rows(), l.base,
                                        {row({"1", "p1"}), row({"2", "p2"}), row({"3", "p3"})});
    ASSERT_EQ(m.rows.size(), 30u);  // the padding took the row, the grid did not grow
    EXPECT_EQ(m.rows[1][1], "p2 fixed");
    EXPECT_EQ(m.rows[2][1], "p3");
    EXPECT_TRUE(m.grid_inserts.empty());
    ASSERT_EQ(m.grid_updates.size(), 1u);
    EXPECT_EQ(m.grid_updates[0].first, l.id_at(2));
}

TEST(GridMergeTest, UserMovesAndDeletionsStandWhileTheOtherWritersChangesSurvive) {
    Loaded l({row({"1", "p1"}), row({"2", "p2"}), row({"3", "p3"})});
    l.grid.move_row(l.id_at(2), 0);      // the user moved row 3 to the top
    l.grid.remove_row(l.grid.rows()[2].id);  // and deleted row 2
    // Meanwhile row 2 was refilled by the worker and row 1 was not touched by anyone.
    const GridMerge m = merge_grid_rows(l.grid.rows(), l.base,
                                        {row({"1", "p1"}), row({"2", "p2", "q2"}), row({"3", "p3"})});
    ASSERT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.rows[0][0], "3");
    EXPECT_EQ(m.rows[1][0], "1");
    EXPECT_EQ(m.rows[2][2], "q2");  // the worker's item is kept, not lost with the deleted row
}

TEST(GridMergeTest, TrimmedWhitespaceIsNoChange) {
    Loaded l({row({"1", "p1"})});
    l.grid.set_values(l.id_at(0), row({" 1 ", "p1  "}));
    const GridMerge m = merge_grid_rows(l.grid.rows(), l.base, {row({"1", "p1", "q1"})});
    EXPECT_EQ(m.rows[0][2], "q1");
}

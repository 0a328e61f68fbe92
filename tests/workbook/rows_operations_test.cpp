/*
 * Checks sorting of sheet rows by passage number, and deleting, moving and inserting rows in a
 * GridModel. The grid tests build rows whose first column holds their starting position, then name
 * rows by id, since positions shift with each edit. They compare the resulting column, row count
 * or id returned for selection.
 */
#include "workbook/row_operations.h"

#include <gtest/gtest.h>

namespace sorvik::workbook {
namespace {

namespace xlsx = platform::xlsx;

QStringList column_a(const GridModel& g) {
    QStringList out;
    for (const auto& r : g.rows()) out << r.values.value(0);
    return out;
}

GridModel numbered(int n) {
    GridModel g;
    for (int i = 0; i < n; ++i) g.append_row({QString::number(i), "p", "q", "a", "e"});
    return g;
}

TEST(RowsSort, PassageNumbersAsNumbersOrTextBlanksLast) {
    struct Case {
        QStringList in;
        bool ascending;
        QStringList want;
    };
    // Numerically 10 follows 2, where text order would put it first. The blank stays last in both
    // directions, so descending is not ascending reversed.
    const std::vector<Case> cases = {
        {{"1", "10", "2", ""}, true, {"1", "2", "10", ""}},
        {{"1", "10", "2", ""}, false, {"10", "2", "1", ""}},
        {{"b", "A", "a"}, true, {"A", "a", "b"}},
        {{"", "b", "A", "a"}, false, {"b", "a", "A", ""}},
    };
    for (const auto& c : cases) {
        std::vector<xlsx::Row> rows;
        for (const auto& v : c.in) {
            xlsx::Row r;
            if (!v.isEmpty()) r.at(1) = xlsx::Cell::make_text(v);
            // Derived from the key, so a sort that moved only column 1 would show up as a
            // mismatch.
            r.at(2) = xlsx::Cell::make_text("x" + v);
            rows.push_back(r);
        }
        sort_rows_by_passage_number(rows, c.ascending);
        QStringList got;
        for (const auto& r : rows) {
            got << r.text(1);
            EXPECT_EQ(r.text(2), "x" + r.text(1)) << "the row's other cells move with it";
        }
        EXPECT_EQ(got, c.want) << c.in.join(',').toStdString();
    }
}

TEST(RowsDelete, SelectsTheRowNowAtTheBottomMostRemovedPosition) {
    GridModel g = numbered(10);
    const auto ids = g.ids();
    // Positions 3 to 5 go, leaving 0 1 2 6 7 8 9; position 5 now holds ids[8].
    const int next = delete_rows(g, {ids[5], ids[3], ids[4]});
    EXPECT_EQ(g.row_count(), 7);
    EXPECT_EQ(next, ids[8]);
    EXPECT_EQ(g.position_of(next), 5);

    // The last row: the new last row is selected.
    GridModel h = numbered(4);
    const int last = h.ids().back();
    const int selected = delete_rows(h, {last});
    EXPECT_EQ(selected, h.ids().back());
    EXPECT_EQ(h.row_count(), 3);
}

TEST(RowsDelete, AllRowsLeaveOneEmptiedRow) {
    GridModel g = numbered(3);
    const auto ids = g.ids();
    const int next = delete_rows(g, ids);
    ASSERT_EQ(g.row_count(), 1);
    // The surviving row keeps the last id; only its five values are blanked.
    EXPECT_EQ(next, ids.back());
    EXPECT_EQ(g.values(next), QStringList(5, QString()));
    EXPECT_EQ(delete_rows(g, {}), 0);
}

TEST(RowsMove, RowsMoveOneAtATime) {
    GridModel g = numbered(5);
    auto ids = g.ids();
    // The result fits working from the bottom: row 4 cannot move, then row 3 passes it. Top first,
    // the second move would undo the first.
    move_rows_down(g, {ids[3], ids[4]});  // the last two: they change places
    EXPECT_EQ(column_a(g), QStringList({"0", "1", "2", "4", "3"}));
    GridModel h = numbered(4);
    ids = h.ids();
    move_rows_up(h, {ids[0], ids[2]});
    EXPECT_EQ(column_a(h), QStringList({"0", "2", "1", "3"}));
}

TEST(RowsInsert, AboveBelowOrAtTheEnd) {
    GridModel g = numbered(3);
    const auto ids = g.ids();
    // One blank goes above the topmost selected row, whatever the order of the ids.
    insert_blank_row(g, {ids[2], ids[1]}, false);
    EXPECT_EQ(column_a(g), QStringList({"0", "", "1", "2"}));
    insert_blank_row(g, {ids[1]}, true);
    EXPECT_EQ(column_a(g), QStringList({"0", "", "1", "", "2"}));
    insert_blank_row(g, {}, true);
    EXPECT_EQ(g.row_count(), 6);
    EXPECT_EQ(g.rows().back().values, QStringList(5, QString()));
}

}  // namespace
}  // namespace sorvik::workbook

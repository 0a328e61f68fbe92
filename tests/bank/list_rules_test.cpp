// The list rules as tables: the drag's block move, the one-step moves, deletion and copying.
#include "bank/list_rules.h"

#include <gtest/gtest.h>

using namespace sorvik::bank;

namespace {

// Rows named by letters, for readable tables.
RowOrder rows(const std::string& s) { return RowOrder(s.begin(), s.end()); }
std::set<int> sel(const std::string& s) { return std::set<int>(s.begin(), s.end()); }
std::string str(const RowOrder& o) { return std::string(o.begin(), o.end()); }

TEST(ListRules, BlockMoveOfADrag) {
    struct Case {
        const char* order;
        const char* selected;
        char pointer;
        const char* expected;
    };
    const Case cases[] = {
        // two adjacent rows one down: directly below the entered row
        {"ABCDE", "BC", 'D', "ADBCE"},
        // and up: at the entered row's place, order kept
        {"ABCDE", "BC", 'A', "BCADE"},
        // three rows dragged to the end
        {"ABCDEF", "ABC", 'E', "DEABCF"},
        {"ABCDEF", "ABC", 'F', "DEFABC"},
        // scattered rows gather as one block, in list order
        {"ABCDEF", "BE", 'F', "ACDFBE"},
        {"ABCDEF", "BE", 'A', "BEACDF"},
        {"ABCDEF", "DB", 'C', "ACBDEF"},
        // a selected pointer row below the first selected row: below the nearest unselected above it
        {"ABCDEF", "BDE", 'E', "ACBDEF"},
        {"ABCDEF", "BCE", 'E', "ADBCEF"},
        // ... and with no unselected row above it: the block goes to the top
        {"ABCDE", "ABD", 'B', "ABDCE"},
        {"ABCDE", "AB", 'B', "ABCDE"},
        // the pointer on the first selected row: the block starts there
        {"ABCDE", "BD", 'B', "ABDCE"},
        // nothing selected, or a pointer row the list does not have: no change
        {"ABC", "", 'B', "ABC"},
        {"ABC", "A", 'Z', "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " / " + c.selected + " -> " + c.pointer);
        EXPECT_EQ(str(move_block(rows(c.order), sel(c.selected), c.pointer)), c.expected);
    }
}

TEST(ListRules, OneStepMovesKeepABlockAtTheEdge) {
    struct Case {
        const char* order;
        const char* selected;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {"ABCDE", "AB", "ABCDE", "CABDE"},   // the first two stay up (they would swap otherwise)
        {"ABCDE", "DE", "ABDEC", "ABCDE"},   // the last two stay down
        {"ABCDE", "BC", "BCADE", "ADBCE"},
        {"ABCDE", "ACE", "ACBED", "BADCE"},
        {"ABCDE", "ABD", "ABDCE", "CABED"},
        {"ABCDE", "", "ABCDE", "ABCDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " / " + c.selected);
        EXPECT_EQ(str(move_selected_up(rows(c.order), sel(c.selected))), c.up);
        EXPECT_EQ(str(move_selected_down(rows(c.order), sel(c.selected))), c.down);
    }
}

TEST(ListRules, DeletionSelectsTheRowNowAtTheFirstGap) {
    struct Case {
        const char* order;
        const char* selected;
        const char* rest;
        char select;  // 0: none
    };
    const Case cases[] = {
        {"ABCDE", "DE", "ABC", 'C'},  // the last two of five: the row now last
        {"ABCDE", "B", "ACDE", 'C'},
        {"ABCDE", "BD", "ACE", 'C'},
        {"ABCDE", "A", "BCDE", 'B'},
        {"ABCDE", "ABCDE", "", 0},
        {"ABC", "", "ABC", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " / " + c.selected);
        const DeleteResult r = delete_selected_rows(rows(c.order), sel(c.selected));
        EXPECT_EQ(str(r.order), c.rest);
        EXPECT_EQ(r.select.has_value(), c.select != 0);
        if (r.select) {
            EXPECT_EQ(*r.select, c.select);
        }
    }
}

TEST(ListRules, CopyingSkipsIdsAlreadyThereAndNamesThemPerImporter) {
    const std::vector<QStringList> left = {
        {"24-03-고1-18", "목적", "92%"}, {"24-03-고1-19", "심경", "88%"}, {"24-03-고1-18", "목적", "92%"}, {"24-03-고1-20", "주장", "81%"}};
    const CopyResult r = copy_rows(left, {"24-03-고1-20"});
    ASSERT_EQ(r.added.size(), 2u);
    EXPECT_EQ(r.added[0], left[0]);
    EXPECT_EQ(r.added[1], left[1]);
    EXPECT_EQ(r.duplicates, QStringList({"24-03-고1-18", "24-03-고1-20"}));

    const QStringList d = {"a", "b"};
    struct Case {
        SetImporter importer;
        CopyKind kind;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {SetImporter::PastExamSetBuilder, CopyKind::Selected, "중복 알림", "이미 존재하여 추가되지 않은 항목: a, b"},
        {SetImporter::PastExamSetBuilder, CopyKind::All, "중복 알림", "이미 존재하여 추가되지 않은 항목: a, b"},
        {SetImporter::VariantSetImporter, CopyKind::Selected, "중복 알림", "a, b는 이미 존재하여 추가되지 않았습니다."},
        {SetImporter::VariantSetImporter, CopyKind::All, "중복 경고", "이미 존재하는 항목: a, b"},
    };
    for (const Case& c : cases) {
        const BoxText box = duplicate_copy_box(c.importer, c.kind, d);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.text, c.text);
    }
}

}  // namespace

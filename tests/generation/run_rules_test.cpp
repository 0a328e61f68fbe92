// The plain rules of a run: target rows, lookups, lists, sources and same-form sheet names.
#include "generation/run_rules.h"

#include <gtest/gtest.h>

using namespace sorvik::generation;
namespace xlsx = sorvik::platform::xlsx;

namespace {

// Turns rows written as literals into sheet positions that start at 1. Empty cells are skipped, so
// they stay absent from the sheet.
xlsx::SheetContent sheet_of(const std::vector<std::vector<xlsx::Cell>>& rows) {
    xlsx::SheetContent s;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty()) s.at(int(r) + 1, int(c) + 1) = rows[r][c];
    return s;
}
xlsx::Cell T(const char* t) { return xlsx::Cell::make_text(QString::fromUtf8(t)); }
xlsx::Cell N(double v) { return xlsx::Cell::make_number(v); }
// A gap in a row: it keeps the later cells in their columns, as in the row that has only D filled.
const xlsx::Cell E;

}  // namespace

TEST(RunRules, TargetRow) {
    const xlsx::SheetContent s = sheet_of({
        {T("1"), T("P"), T("done")},
        {N(2), T("P"), T("  ")},
        {T("3"), T("P"), T("Error")},
        {T(" 4 "), T("P"), T("done")},
        {E, E, E, T("D only")},
        {T("6"), T("P"), T("done")},
    });
    // Ids are collected as stripped text, so the number 2 gives "2" and " 4 " gives "4". The fifth
    // row has nothing in A and adds no id.
    const std::set<QString> existing = get_existing_passage_ids(s);
    EXPECT_EQ(existing, (std::set<QString>{"1", "2", "3", "4", "6"}));
    struct Case {
        const char* id;
        bool insert;
        int row;
        bool refill;
        bool warned;
    } cases[] = {
        {"1", false, 1, false, false},  // finished
        {"2", true, 2, true, false},    // blank C, A a number
        {"3", true, 3, true, false},    // "Error"
        {"4", true, 7, false, true},    // only " 4 " in A: appended after the last row
        {"5", true, 5, false, false},   // first row with A, B, C empty, whatever D holds
    };
    // Passage "4" is the odd case: the stripped ids contain it, but the row search does not match
    // " 4 ", so it is inserted with a warning at row 7, after the six existing rows, although row
    // 5 is free. Passage "5" is in no row and takes that free row without counting as a refill.
    for (const auto& c : cases) {
        const TargetRow t = should_insert_result(c.id, s, existing);
        EXPECT_EQ(t.insert, c.insert) << c.id;
        EXPECT_EQ(t.row, c.row) << c.id;
        EXPECT_EQ(t.refill, c.refill) << c.id;
        EXPECT_EQ(t.warned, c.warned) << c.id;
    }
    // An empty sheet: row 1.
    EXPECT_EQ(should_insert_result("9", xlsx::SheetContent{}, {}).row, 1);
    // No free row: after the last.
    const xlsx::SheetContent full = sheet_of({{T("1"), T("P"), T("x")}});
    EXPECT_EQ(should_insert_result("2", full, get_existing_passage_ids(full)).row, 2);
}

// The column argument counts from 0: 2 reads the third cell, "table", and the default reads the
// second. The numeric 12 is found by the text "12".
TEST(RunRules, FindPassageComparesColumnAAsStrippedText) {
    const xlsx::SheetContent s = sheet_of({{N(12), T("twelve")}, {T(" 7 "), T("seven"), T("table")}, {T("8")}});
    EXPECT_EQ(find_passage_in_sheet(s, "12"), std::optional<QString>("twelve"));
    EXPECT_EQ(find_passage_in_sheet(s, "7"), std::optional<QString>("seven"));
    EXPECT_EQ(find_passage_in_sheet(s, "7", 2), std::optional<QString>("table"));
    EXPECT_EQ(find_passage_in_sheet(s, "8"), std::nullopt);  // the row has no passage
    EXPECT_EQ(find_passage_in_sheet(s, "13"), std::nullopt);
}

// Both list forms are stripped and lose their blanks, but order and duplicates stay: "3" given
// twice is returned twice.
TEST(RunRules, PassageListsAndSources) {
    EXPECT_EQ(passage_ids_from(nlohmann::ordered_json::array({" 3 ", "", "4", "3", "  "})),
              (QStringList{"3", "4", "3"}));
    EXPECT_EQ(passage_ids_from(nlohmann::ordered_json("1\n\n 2\n")), (QStringList{"1", "2"}));

    struct Case {
        const char* key;
        const char* list;
        const char* sheet;
        int column;
        const char* table;
    } cases[] = {
        {"빈칸추론_Hard", "지문번호모음_문제출제", "대기열", 1, ""},
        {"동형문제", "지문번호모음_문제출제", "대기열", 1, ""},
        {"커스텀_Normal", "지문번호모음_자료제작", "대기열", 1, ""},
        {"요약문_Normal", "지문번호모음_자료제작", "대기열", 1, ""},
        {"동반의어_Normal", "지문번호모음_자료제작", "대기열", 1, ""},
        {"음성파일_Normal", "지문번호모음_자료제작", "대기열", 1, ""},
        {"동반의어문제2_Normal", "지문번호모음_자료제작", "동반의어_Normal", 2, "동반의어_Normal"},
        {"영영정의문제_Normal", "지문번호모음_자료제작", "영영정의_Normal", 2, "영영정의_Normal"},
    };
    // Most types read the passage from column 1 of the waiting sheet. The last two cases read
    // column 2 of a sheet made by another type, and that sheet is also their word table, so that
    // type's results have to exist first.
    for (const auto& c : cases) {
        const ItemSource s = item_source(QString::fromUtf8(c.key));
        EXPECT_EQ(s.list_key, QString::fromUtf8(c.list)) << c.key;
        EXPECT_EQ(s.sheet, QString::fromUtf8(c.sheet)) << c.key;
        EXPECT_EQ(s.column, c.column) << c.key;
        EXPECT_EQ(s.word_table, QString::fromUtf8(c.table)) << c.key;
    }
    // Only the part from the underscore goes; the brackets belong to the type, and a key without a
    // suffix comes back unchanged.
    EXPECT_EQ(base_type("내용일치(한)_Normal"), "내용일치(한)");
    EXPECT_EQ(base_type("동형문제"), "동형문제");
}

// The next number is the highest one plus 1, not the first gap, and numbers compare as numbers: 1,
// 10 and 3 give 11. A lone unnumbered sheet counts as the first set, so it is to be renamed and
// the new one gets 2; if number 1 is already taken, no rename is asked for.
TEST(RunRules, SameFormSheetNumbers) {
    struct Case {
        QStringList names;
        const char* next;
        bool rename;
    } cases[] = {
        {{"대기열"}, "동형문제", false},
        {{"대기열", "동형문제"}, "동형문제 2회", true},
        {{"대기열", "동형문제 1회", "동형문제 2회"}, "동형문제 3회", false},
        {{"동형문제 1회", "동형문제 10회", "동형문제 3회"}, "동형문제 11회", false},
        {{"동형문제", "동형문제 1회"}, "동형문제 2회", false},
        {{"동형문제1회", "동형문제 x회", "동형문제 2"}, "동형문제", false},  // other names do not count
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unwritten, even where false is expected.
        bool rename = !c.rename;
        EXPECT_EQ(next_same_form_sheet(c.names, &rename), QString::fromUtf8(c.next)) << c.names.join(",").toStdString();
        EXPECT_EQ(rename, c.rename) << c.names.join(",").toStdString();
    }
}

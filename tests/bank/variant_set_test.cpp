// The variant-set importer's rules: menus from the file list, the file name, the grouping of
// the right list by file, the cut to the chosen rows and the merge into target sheets.
#include "bank/variant_set.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::bank;
namespace xlsx = platform::xlsx;

namespace {

// Turns zero-based positions into the sheet's one-based ones. An empty string creates no cell at
// all, so {"", "gap"} becomes a row with only column B.
xlsx::SheetContent sheet_of(const std::vector<QStringList>& rows) {
    xlsx::SheetContent c;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k = 0; k < rows[r].size(); ++k)
            if (!rows[r][k].isEmpty()) c.at(static_cast<int>(r) + 1, k + 1) = xlsx::Cell::make_text(rows[r][k]);
    return c;
}

// Walks to the last used row and gives an empty string for a missing row or ID, so gaps keep their
// place in the comparison.
QStringList column_a(const xlsx::SheetContent& c) {
    QStringList out;
    for (int r = 1; r <= c.rows.last_index(); ++r) {
        // find() gives null for a row that was never written, hence the check before text().
        const xlsx::Row* row = c.rows.find(r);
        out << (row ? row->text(1) : QString());
    }
    return out;
}

TEST(VariantRules, MenusFromTheFileList) {
    const std::vector<VariantFileEntry> files = {
        {"1학년", "2023", "3"}, {"1학년", "2024", "11"}, {"1학년", "2024", "3"}, {"1학년", "2024", "6"},
        {"1학년", "2024", "3"}, {"1학년", "2024", "특별"}, {"2학년", "2022", "9"}, {"1학년", "2024", "10"}};
    // Each year appears once, the highest first, and 2022 is left out because it belongs to
    // another grade.
    EXPECT_EQ(variant_years(files, "1학년"), QStringList({"2024", "2023"}));
    // A grade without files gives one empty entry, not an empty list, while its months below are
    // an empty list.
    EXPECT_EQ(variant_years(files, "3학년"), QStringList({""}));
    // Months sort as numbers; as text, 10 and 11 would come before 3. The repeated 3 appears once
    // and "특별" is dropped.
    EXPECT_EQ(variant_months(files, "1학년", "2024"), QStringList({"3월", "6월", "10월", "11월"}));
    EXPECT_TRUE(variant_months(files, "3학년", "").isEmpty());
    // The result is an index: the old choice's place if it is still offered, else 0, and -1 when
    // there is nothing to choose.
    EXPECT_EQ(kept_choice({"2024", "2023"}, "2023"), 1);
    EXPECT_EQ(kept_choice({"2022"}, "2024"), 0);
    EXPECT_EQ(kept_choice({}, "2024"), -1);
}

TEST(VariantRules, FileNames) {
    EXPECT_EQ(variant_file_name("2024", "3월", "1학년"), "24-3-g1.xlsx");
    // Spaces around the month's number are ignored, so " 11 월" still gives 11.
    EXPECT_EQ(variant_file_name("2023", " 11 월", "3학년"), "23-11-g3.xlsx");
    EXPECT_EQ(variant_file_name("2024", "6월", "2학년"), "24-6-g2.xlsx");
    // The grade must match a label such as "2학년". Anything else falls back to g1, so "고2" does not
    // become g2.
    EXPECT_EQ(variant_file_name("2024", "6월", "고2"), "24-6-g1.xlsx");
    // Empty choices raise no error. They give a name with empty parts.
    EXPECT_EQ(variant_file_name("", "", "1학년"), "--g1.xlsx");
}

// B.xlsx leads because its row b-20 is on top. Its later row b-18 joins that group, and the set
// drops the order in which the IDs were picked.
TEST(VariantRules, GroupingFollowsTheTopmostRowOfEachFile) {
    const auto g = group_by_file({{"b-20", "B.xlsx"}, {"a-18", "A.xlsx"}, {"b-18", "B.xlsx"}, {"a-19", "A.xlsx"}});
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].file, "B.xlsx");
    EXPECT_EQ(g[0].ids, (std::set<QString>{"b-18", "b-20"}));
    EXPECT_EQ(g[1].file, "A.xlsx");
}

TEST(VariantRules, CutAndMergeKeepFileOrderAndSkipKnownIds) {
    std::vector<NamedSheet> source = {
        {"대기열", sheet_of({{"24-03-고1-18", "p18"}, {"", "no id"}, {"24-03-고1-19", "p19"}, {"24-03-고1-20", "p20"}})},
        {"주제_Normal", sheet_of({{"24-03-고1-20", "q20"}, {"24-03-고1-18", "q18"}})},
        {"순서_Normal", sheet_of({{"24-03-고1-19", "q19"}})},
        {"빈칸추론_Normal", sheet_of({{"24-03-고1-18", "b18"}})}};
    // The right list held 20 above 18: the file's order still decides.
    keep_chosen_rows(source, {"24-03-고1-20", "24-03-고1-18"});
    EXPECT_EQ(column_a(source[0].content), QStringList({"24-03-고1-18", "24-03-고1-20"}));
    // 순서_Normal holds only 19, which was not chosen. Its rows go but its entry stays, and the
    // merge below still creates the sheet.
    EXPECT_TRUE(source[2].content.rows.empty());

    std::vector<NamedSheet> target;
    std::vector<QStringList> filled;
    for (int i = 1; i <= 12; ++i) filled.push_back({QStringLiteral("old-%1").arg(i), "x"});
    // Row 2 of the 12 already has 18, so in this sheet 18 is a duplicate and 20 is new.
    filled[1] = {"24-03-고1-18", "already"};
    target.push_back({"대기열", sheet_of(filled)});
    target.push_back({"주제_Normal", sheet_of({{"a", "1"}, {"", "gap"}, {"b", "2"}})});
    std::set<QString> written;
    const DuplicateTracking d = merge_variant_sheets(target, source, &written);
    // Only sheets with a duplicate are reported. 주제_Normal took both rows and has no entry.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].first, "대기열");
    EXPECT_EQ(d[0].second, QStringList({"24-03-고1-18"}));
    // 12 rows plus the one new ID, written to row 13.
    EXPECT_EQ(target[0].content.row_count(), 13);
    EXPECT_EQ(target[0].content.cell(13, 1)->text, "24-03-고1-20");
    // Below the gap's last filled row, nothing written over.
    EXPECT_EQ(column_a(target[1].content), QStringList({"a", "", "b", "24-03-고1-20", "24-03-고1-18"}));
    // The row without an ID still holds text in column B, so it must not be taken for free space.
    EXPECT_EQ(target[1].content.cell(2, 2)->text, "gap");
    // Missing sheets come last, in the source's order, even the emptied one.
    ASSERT_EQ(target.size(), 4u);
    EXPECT_EQ(target[2].name, "순서_Normal");
    EXPECT_EQ(target[3].name, "빈칸추론_Normal");
    // 순서_Normal counts as written although it received no rows, because the merge created it.
    EXPECT_EQ(written, (std::set<QString>{"대기열", "주제_Normal", "순서_Normal", "빈칸추론_Normal"}));
}

TEST(VariantRules, CopiedCellsKeepTypesButNotFormatsOrFormulas) {
    xlsx::SheetContent src;
    src.at(1, 1) = xlsx::Cell::make_text("24-03-고1-18");
    src.at(1, 2) = xlsx::Cell::make_number(3);
    src.at(1, 2).style = 7;
    src.at(1, 3) = xlsx::Cell::make_number(5);
    // The formula's result, 3 + 2 = 5, is stored in the cell beside it. The copy keeps that 5 and
    // loses the formula.
    src.at(1, 3).formula = "B1+2";
    src.at(1, 4) = xlsx::Cell::make_boolean(true);
    src.at(1, 5) = xlsx::Cell::make_text("wrapped", true);
    std::vector<NamedSheet> target;
    // The target starts empty, so the merge has to create sheet "S". The set of written names is
    // optional and left out here.
    merge_variant_sheets(target, {{"S", src}});
    ASSERT_TRUE(target[0].content.rows.find(1));
    const xlsx::Row& row = *target[0].content.rows.find(1);
    // Stops the test before the checks below dereference a missing cell.
    ASSERT_TRUE(row.find(2) && row.find(3) && row.find(4) && row.find(5));
    EXPECT_EQ(row.find(2)->type, xlsx::CellType::Number);
    EXPECT_EQ(row.find(2)->style, 0u);
    EXPECT_EQ(row.find(3)->text, "5");
    EXPECT_TRUE(row.find(3)->formula.isEmpty());
    EXPECT_EQ(row.find(4)->type, xlsx::CellType::Boolean);
    // Wrapping is kept although the style index is reset to 0, as it is a field of its own on the
    // cell.
    EXPECT_TRUE(row.find(5)->wrap);
}

TEST(VariantRules, ReportTextSortsDistinctIdsPerSheet) {
    // b, a, b becomes "a, b". Each sheet's block begins and ends with a line break, which leaves a
    // blank line between two sheets.
    EXPECT_EQ(duplicate_report_text({{"대기열", {"b", "a", "b"}}, {"주제_Normal", {"c"}}}),
              "\n• 대기열:\n  a, b\n\n• 주제_Normal:\n  c\n");
}

}  // namespace

// The past-exam year workbook as the server hands it out: rows, months, prefixes.
#include "bank_fixture.h"

#include "bank/variant_set.h"
#include "support/deep_workbooks.h"
#include "support/small_files.h"

#include <QTemporaryDir>

using namespace sorvik;
using namespace sorvik::bank;

namespace {

class ExamYearWorkbookTest : public test::BankServer {
protected:
    ExamYearRead year(const std::string& y) { return read_exam_year_workbook(QByteArray::fromStdString(bank().year_file(y + ".xlsx"))); }
    static const ExamRow* find(const ExamYearRead& r, const QString& id) {
        for (const auto& row : r.rows)
            if (row.id() == id) return &row;
        return nullptr;
    }
};

TEST_F(ExamYearWorkbookTest, RowsComeAsTextsPaddedToColumnN) {
    const ExamYearRead r = year("2024");
    ASSERT_TRUE(r.ok());
    const ExamRow* purpose = find(r, "24-03-고1-18");
    ASSERT_TRUE(purpose);
    EXPECT_EQ(purpose->row, 1);
    EXPECT_TRUE(purpose->value(1).startsWith("Dear Residents,\nThe Greenfield"));
    EXPECT_EQ(purpose->value(7), "0.92");  // the rate, a number cell
    EXPECT_EQ(purpose->value(8), "0.01");
    EXPECT_EQ(purpose->value(13), "목적");
    EXPECT_TRUE(purpose->id_is_text);

    const ExamRow* short_row = find(r, "24-06-고1-90");  // ends at H
    ASSERT_TRUE(short_row);
    EXPECT_EQ(short_row->values().size(), EXAM_ROW_COLUMNS);
    EXPECT_EQ(short_row->cells.last_column(), 8);
    EXPECT_EQ(short_row->value(7), "0.625");
    EXPECT_EQ(short_row->value(13), "");

    const ExamRow* numeric = find(r, "240318");
    ASSERT_TRUE(numeric);
    EXPECT_FALSE(numeric->id_is_text);
    EXPECT_EQ(numeric->value(1), "An id stored as a number never names a month.");

    // The row with a passage but no id is not read; every other row is.
    for (const auto& row : r.rows) EXPECT_FALSE(row.id().isEmpty());
    const int exams = 5, pool = 19, edges = 8;
    EXPECT_EQ(static_cast<int>(r.rows.size()), exams * pool + edges - 1);
}

TEST_F(ExamYearWorkbookTest, MonthsOfAYearAndGrade) {
    const ExamYearRead r = year("2024");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(exam_months(r.rows, "2024", "고1"), QStringList({"03", "06"}));
    // One lone row "24-03-고2-18" gives March; the June exam the rest.
    EXPECT_EQ(exam_months(r.rows, "2024", "고2"), QStringList({"03", "06"}));
    // "24-3-고3-…" has a one-digit month: only November remains.
    EXPECT_EQ(exam_months(r.rows, "2024", "고3"), QStringList({"11"}));
    // Ids of another year do not count.
    EXPECT_TRUE(exam_months(r.rows, "2023", "고1").isEmpty());
    const ExamYearRead y2023 = year("2023");
    EXPECT_EQ(exam_months(y2023.rows, "2023", "고1"), QStringList({"03", "09"}));

    // Sorted by number, distinct, only two digits, only text ids.
    std::vector<ExamRow> rows;
    for (const auto& [id, text] : std::vector<std::pair<QString, bool>>{
             {"24-11-고1-1", true}, {"24-03-고1-1", true}, {"24-03-고1-2", true}, {"24-3-고1-1", true},
             {"24-003-고1-1", true}, {"24-1a-고1-1", true}, {"24-09-고1", true}, {"24-10-고1-1", false},
             {"23-05-고1-1", true}, {"24-07-고2-1", true}, {"24-12-고1x-1", true}})
        rows.push_back(ExamRow::of_texts(0, {id, "p"}, text));
    EXPECT_EQ(exam_months(rows, "2024", "고1"), QStringList({"03", "09", "11"}));
}

TEST(ExamMonths, LabelsPrefixesAndGrades) {
    EXPECT_EQ(month_label("03"), "3월");
    EXPECT_EQ(month_label("11"), "11월");
    EXPECT_EQ(month_of_label("3월"), "3");
    EXPECT_EQ(month_of_label(" 11 월 "), "11");
    EXPECT_EQ(month_of_label(""), std::nullopt);
    EXPECT_EQ(month_of_label("Loading..."), std::nullopt);
    EXPECT_EQ(month_of_label("특별월"), std::nullopt);
    EXPECT_EQ(month_of_label("٣월"), std::nullopt);  // digits of another script are no month
    EXPECT_EQ(exam_prefix("2024", "3", "고1"), "24-03-고1");
    EXPECT_EQ(exam_prefix("2023", "11", "고3"), "23-11-고3");
    EXPECT_EQ(grade_of_label("1학년"), "고1");
    EXPECT_EQ(grade_of_label("3학년"), "고3");
    EXPECT_EQ(grade_of_label("4학년"), "");
}

TEST_F(ExamYearWorkbookTest, BrokenFilesAreTold) {
    EXPECT_EQ(read_exam_year_workbook("not a workbook").failure, ExamReadFailure::Unreadable);
    EXPECT_EQ(read_exam_year_workbook(QByteArray()).failure, ExamReadFailure::Unreadable);
    EXPECT_EQ(read_exam_year_workbook(test::bank_workbook("Sheet1", {{"24-03-고1-18", "p"}})).failure, ExamReadFailure::NoWaitingSheet);
    const ExamYearRead ok = read_exam_year_workbook(test::bank_workbook("대기열", {{"24-03-고1-18", "p"}}));
    ASSERT_TRUE(ok.ok());
    ASSERT_EQ(ok.rows.size(), 1u);
    EXPECT_EQ(ok.rows[0].values().size(), EXAM_ROW_COLUMNS);
}

// A downloaded workbook (a server's answer) with a part nested 100,000 levels deep is a
// workbook that cannot be read, for the year's rows and for a set's sheets (read on several
// threads): it used to end the program. Its comments are not read here, so that one reads.
TEST(BankWorkbooks, ADeeplyNestedDownloadIsUnreadableAndEndsNothing) {
    using sorvik::test::DeepPart;
    QTemporaryDir dir;
    for (const DeepPart part : sorvik::test::kEveryDeepPart) {
        SCOPED_TRACE(sorvik::test::deep_part_name(part));
        const QString path = dir.filePath(QStringLiteral("download.xlsx"));
        QString why;
        ASSERT_TRUE(sorvik::test::write_deep_workbook(path, part, 100000, &why)) << why.toStdString();
        const QByteArray bytes = sorvik::test::read_bytes(path);
        const bool readable = part == DeepPart::Comments;
        const ExamYearRead year = read_exam_year_workbook(bytes);
        EXPECT_EQ(year.failure, readable ? ExamReadFailure::None : ExamReadFailure::Unreadable);
        if (readable) { EXPECT_EQ(year.rows.size(), 3u); }
        const auto sets = read_variant_workbook(bytes);
        EXPECT_EQ(sets.has_value(), readable);
        if (sets) { EXPECT_EQ(sets->size(), 2u); }
    }
}

}  // namespace

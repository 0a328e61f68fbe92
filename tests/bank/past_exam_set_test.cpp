// The past-exam set builder's rules on rows: the fetch filters, the rate text, the sorts, the
// next set name, the set rows with their explanation text and the append into a set sheet.
#include "bank/past_exam_set.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::bank;
namespace xlsx = platform::xlsx;

namespace {

// A year-workbook row: id, then columns B.. as given, N the type.
ExamRow item(const QString& id, const QString& type, const QString& rate = QStringLiteral("0.5")) {
    // Index 7 (column H) carries the rate, 8 to 12 the five choice shares and 13 (column N) the
    // type; index 4, the stored explanation, stays empty.
    QStringList v = {id, "passage " + id, "question", "②", "", "해석", "word 단어", rate, "0.1", "0.2", "0.3", "0.2", "0.2", type};
    return ExamRow::of_texts(1, v);
}

QStringList ids_of(const std::vector<ListRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.value(0);
    return out;
}

TEST(PastExamRules, RateTextRoundsHalvesToEvenAndKeepsTexts) {
    // A percentage that ends in exactly one half goes to the even neighbour: 0.625 is 62.5 and
    // gives 62, 0.375 is 37.5 and gives 38. Blanks around a number are ignored, and text that is
    // no number comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"0.625", "62%"}, {"0.635", "64%"}, {"0.85", "85%"}, {"1", "100%"}, {"0", "0%"},
        {"0.125", "12%"}, {"0.375", "38%"},  {"", ""},        {"미공개", "미공개"}, {" 0.5 ", "50%"},
    };
    for (const auto& [h, want] : cases) EXPECT_EQ(rate_text(h), want) << h.toStdString();
}

TEST(PastExamRules, WholeExamTakesThePrefixAndReportsRepeatsOnce) {
    // 24-03-고1-20 stands three times, so two repeats have to collapse into one reported id. The 고2
    // row must fail the prefix.
    const std::vector<ExamRow> rows = {item("24-03-고1-18", "목적"), item("24-03-고1-20", "주장"),
                                       item("24-03-고2-18", "목적"), item("24-03-고1-20", "주장"),
                                       item("24-03-고1-20", "주장"), item("24-03-고1-41~42", "장문독해1")};
    const ExamFetch f = fetch_whole_exam(rows, "24-03-고1");
    EXPECT_EQ(ids_of(f.rows), QStringList({"24-03-고1-18", "24-03-고1-20", "24-03-고1-41~42"}));
    EXPECT_EQ(f.duplicates, QStringList({"24-03-고1-20"}));
    EXPECT_EQ(f.rows[0], QStringList({"24-03-고1-18", "목적", "50%"}));
    // Here the rate is the rounded percent text, while the choice shares appear as stored.
    EXPECT_EQ(f.previews.at("24-03-고1-18"),
              "question\n\n정답: ②\n정답률: 50%\n선지 선택 비율: ①: 0.1 ②: 0.2 ③: 0.3 ④: 0.2 ⑤: 0.2");
}

TEST(PastExamRules, ByTypeMatchesTheWholeIdAndTheTypeExactly) {
    // Two rows pass: a closed range counts as a whole id, and so does a plain number. The others
    // each miss one condition: a letter after the number, a blank after the type, another year, a
    // one-digit month, another grade, digits that are not ASCII, or a range without its end.
    const std::vector<ExamRow> rows = {
        item("24-03-고1-41~42", "장문독해1"), item("24-03-고1-41a", "장문독해1"), item("24-06-고1-41", "장문독해1"),
        item("24-06-고1-41", "장문독해1 "),   item("23-03-고1-41", "장문독해1"),  item("24-3-고1-41", "장문독해1"),
        item("24-03-고2-41", "장문독해1"),    item("24-03-고1-٤١", "장문독해1"),  item("24-03-고1-41~", "장문독해1"),
    };
    const ExamFetch f = fetch_by_type(rows, "2024", "고1", "장문독해1");
    EXPECT_EQ(ids_of(f.rows), QStringList({"24-03-고1-41~42", "24-06-고1-41"}));
    // 24-06-고1-41 occurs twice, but its second row already fails on the type's trailing blank, so
    // it is not reported as a repeat.
    EXPECT_TRUE(f.duplicates.isEmpty());
}

TEST(PastExamRules, SortsAreStableAndKeepBlankRatesLast) {
    // The two 50% rows show stability: id 2 stands before 19 and must stay there in both
    // directions, so ascending is not simply descending reversed. "x%" is not blank and ranks
    // below every readable rate, whereas "" and " " go last either way.
    const std::vector<ListRow> start = {{"24-03-고1-2", "a", "50%"}, {"24-03-고1-18", "b", ""},
                                        {"24-03-고1-20", "c", "90%"}, {"24-03-고1-19", "d", "50%"},
                                        {"24-03-고1-21", "e", " "},  {"24-03-고1-22", "f", "x%"}};
    auto rows = start;
    sort_by_rate(rows, true);
    EXPECT_EQ(ids_of(rows), QStringList({"24-03-고1-20", "24-03-고1-2", "24-03-고1-19", "24-03-고1-22",
                                         "24-03-고1-18", "24-03-고1-21"}));
    rows = start;
    sort_by_rate(rows, false);
    EXPECT_EQ(ids_of(rows), QStringList({"24-03-고1-22", "24-03-고1-2", "24-03-고1-19", "24-03-고1-20",
                                         "24-03-고1-18", "24-03-고1-21"}));
    rows = start;
    // Ids compare as text, not by their number: 18 and 19 come before 2, because "1" is less than
    // "2".
    sort_by_id(rows, false);
    EXPECT_EQ(ids_of(rows).first(2), QStringList({"24-03-고1-18", "24-03-고1-19"}));
    EXPECT_EQ(ids_of(rows).last(), "24-03-고1-22");
    EXPECT_LT(ids_of(rows).indexOf("24-03-고1-18"), ids_of(rows).indexOf("24-03-고1-2"));
    sort_by_id(rows, true);
    EXPECT_EQ(ids_of(rows).first(), "24-03-고1-22");
    EXPECT_EQ(ids_of(rows).last(), "24-03-고1-18");
    // Code-point order, not UTF-16 order: a character above the surrogates sorts below one after them.
    std::vector<ListRow> wide = {{QString::fromUcs4(U"\U0001F600"), "", ""}, {QStringLiteral("\uFF21"), "", ""}};
    // In UTF-16 the first id begins with the unit D83D, which is below FF21; as code points 1F600
    // is above FF21, so the second id must come first.
    sort_by_id(wide, false);
    EXPECT_EQ(wide[0].value(0), QStringLiteral("\uFF21"));
}

TEST(PastExamRules, NextSetNameFillsTheFirstGap) {
    // Sets 1 and 3 exist, so the answer is 2; counting on from the highest number would give 4.
    EXPECT_EQ(next_set_name({"대기열", "기출문제세트1", "기출문제세트3"}), "기출문제세트2");
    EXPECT_EQ(next_set_name({"대기열"}), "기출문제세트1");
    EXPECT_EQ(next_set_name({"기출문제세트1", "기출문제세트2"}), "기출문제세트3");
    // The result keeps the order of the sheets given and is not sorted by number.
    EXPECT_EQ(set_sheets({"대기열", "기출문제세트3", "빈칸_Normal", "기출문제세트1"}),
              QStringList({"기출문제세트3", "기출문제세트1"}));
}

TEST(PastExamRules, ExplanationAndSetRow) {
    QStringList v = {"24-03-고1-35", "P", "Q", "③", "", "해석문", "a\n\n b \n", "0.85", "0.1", "0.05", "0.85", "0", "0",
                     "무관한 문장", "extra O", "extra P"};
    // With index 4 empty there is no [해설] line. The word lines are trimmed, blank ones dropped and
    // the rest joined with " / "; the rate stays 0.85 and is not turned into a percentage.
    EXPECT_EQ(explanation_text(v),
              "[해석] 해석문\n[어휘] a / b\n[정답률] 0.85\n[선지 선택 비율] ①: 0.1 ②: 0.05 ③: 0.85 ④: 0 ⑤: 0");
    const QStringList row = set_row(v);
    EXPECT_EQ(row.value(0), "24-03-고1-35 // 무관한 문장_Normal");
    EXPECT_EQ(row.mid(1, 3), QStringList({"P", "Q", "③"}));
    // Everything from column F on passes through untouched, including the cells beyond the type
    // column.
    EXPECT_EQ(row.mid(5), v.mid(5));
    v[4] = "해설문";
    v[7] = "0.625";
    EXPECT_TRUE(explanation_text(v).startsWith("[해설] 해설문\n[해석] 해석문"));
    EXPECT_TRUE(explanation_text(v).contains("[정답률] 0.625\n"));
    // An empty type still leaves the separator and the suffix in the key.
    v[13] = "";
    EXPECT_EQ(set_row(v).value(0), "24-03-고1-35 // _Normal");
}

TEST(PastExamRules, YearIndexPadsShortRowsAndTrimsIds) {
    // The first row ends at H and its id has a trailing blank; it must be found under the trimmed
    // id with 14 cells. Of two rows with one id, the later replaces the earlier.
    const std::vector<ExamRow> rows = {ExamRow::of_texts(1, {"24-06-고1-90 ", "P", "Q", "③", "해설", "해석", "w", "0.625"}),
                                       ExamRow::of_texts(2, {"24-06-고1-91", "old"}),
                                       ExamRow::of_texts(3, {"24-06-고1-91", "new"})};
    const auto index = index_year_rows(rows);
    ASSERT_TRUE(index.count("24-06-고1-90"));
    EXPECT_EQ(index.at("24-06-고1-90").size(), 14);
    EXPECT_EQ(index.at("24-06-고1-90").value(13), "");
    EXPECT_EQ(index.at("24-06-고1-91").value(1), "new");
    EXPECT_EQ(set_row(index.at("24-06-고1-90")).size(), 14);
}

TEST(PastExamRules, AppendSkipsIdsTheSetHoldsAndWritesBelowItsLastRow) {
    // The held ids come in two forms, a full key with a leading blank and a bare id, and both must
    // be recognised. Row 4 has no key but still counts as the last row.
    xlsx::SheetContent sheet;
    sheet.at(1, 1) = xlsx::Cell::make_text(" 24-03-고1-18 // 목적_Normal");
    sheet.at(2, 1) = xlsx::Cell::make_text("24-03-고1-19");
    sheet.at(4, 2) = xlsx::Cell::make_text("a passage without a key");
    auto values = [](const QString& id) {
        return QStringList{id, "P", "Q", "①", "", "F", "", "0.5", "", "", "", "", "", "목적"};
    };
    const std::vector<std::pair<QString, QStringList>> items = {
        {"24-03-고1-18", values("24-03-고1-18")}, {"24-03-고1-20", values("24-03-고1-20")},
        {"24-03-고1-19", values("24-03-고1-19")}, {"24-03-고1-21", values("24-03-고1-21")}};
    EXPECT_EQ(set_ids(sheet), (std::set<QString>{"24-03-고1-18", "24-03-고1-19"}));
    const SetAppend a = append_set_rows(sheet, items, false);
    EXPECT_EQ(a.written, 2);
    EXPECT_EQ(a.duplicates, QStringList({"24-03-고1-18", "24-03-고1-19"}));
    // Four rows in use plus two written make six, so the new ones land in rows 5 and 6 and the
    // passage in row 4 survives.
    ASSERT_EQ(sheet.row_count(), 6);
    EXPECT_EQ(sheet.cell(5, 1)->text, "24-03-고1-20 // 목적_Normal");
    EXPECT_EQ(sheet.cell(6, 1)->text, "24-03-고1-21 // 목적_Normal");
    EXPECT_EQ(sheet.cell(4, 2)->text, "a passage without a key");

    xlsx::SheetContent fresh;
    EXPECT_EQ(append_set_rows(fresh, items, true).written, 4);
    EXPECT_EQ(fresh.cell(1, 1)->text, "24-03-고1-18 // 목적_Normal");
    // Column 5 receives the composed explanation text, not the empty cell of the source values.
    EXPECT_EQ(fresh.cell(1, 5)->text.left(5), "[해석] ");
}

}  // namespace

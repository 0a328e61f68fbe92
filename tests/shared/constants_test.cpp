/*
 * Checks the shared constant lists as data: the size of each type list, that no list repeats an
 * entry, the relative order of two similar names, and which list is built from or contained in
 * which other. A second test checks the circled numbers by position and by code point. The tests
 * only read the constants, so an intended change to a list has to be made here too.
 */
#include "shared/constants.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace sorvik;

TEST(TypeLists, CountsAndOrders) {
    struct Case { const char* name; const QStringList& list; int count; };
    const Case cases[] = {
        {"문제rows", 문제rows, 26},
        {"문제rows_with_hard_level", 문제rows_with_hard_level, 15},
        {"자료rows", 자료rows, 8},
        {"자료rows_with_hard_level", 자료rows_with_hard_level, 0},
        {"실모rows", 실모rows, 19},
        {"실모rows_with_hard_level", 실모rows_with_hard_level, 8},
        {"문제rows_with_options", 문제rows_with_options, 14},
        {"문제rows_with_options_in_검토창", 문제rows_with_options_in_검토창, 7},
        {"DEFAULT_ROWS_ORDER", DEFAULT_ROWS_ORDER, 35},
        {"시트_DEFAULT_ORDER", 시트_DEFAULT_ORDER, 36},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.list.size(), c.count) << c.name;
        // A set drops duplicates, so its size equals the expected count only if every entry is
        // distinct; the empty list passes with 0.
        EXPECT_EQ(QSet<QString>(c.list.begin(), c.list.end()).size(), c.count) << c.name << " has repeats";
    }
    // "내용일치(한)" before "내용일치" in the row lists, the reverse in the level and option lists.
    auto before = [](const QStringList& l, const char* a, const char* b) {
        return l.indexOf(QString::fromUtf8(a)) < l.indexOf(QString::fromUtf8(b));
    };
    EXPECT_TRUE(before(문제rows, "내용일치(한)", "내용일치"));
    EXPECT_TRUE(before(실모rows, "내용일치(한)", "내용일치"));
    EXPECT_TRUE(before(DEFAULT_ROWS_ORDER, "내용일치(한)", "내용일치"));
    EXPECT_TRUE(before(문제rows_with_hard_level, "내용일치", "내용일치(한)"));
    EXPECT_TRUE(before(실모rows_with_hard_level, "내용일치", "내용일치(한)"));
    EXPECT_TRUE(before(문제rows_with_options, "내용일치", "내용일치(한)"));
    EXPECT_TRUE(before(문제rows_with_options_in_검토창, "내용일치", "내용일치(한)"));

    EXPECT_EQ(문제rows.first(), "어휘1단계");
    EXPECT_EQ(문제rows.last(), "동형문제");
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(0, 26), 문제rows);
    // The 26 problem types come first and these nine follow, which gives the 35 counted above.
    EXPECT_EQ(DEFAULT_ROWS_ORDER.mid(26),
              (QStringList{"동반의어", "동반의어문제1", "동반의어문제2", "영영정의", "영영정의문제", "요약문",
                           "커스텀", "실전모의고사", "기출문제세트"}));
    EXPECT_EQ(시트_DEFAULT_ORDER.first(), "대기열");
    // One leading entry plus the 35 default rows makes the 36 counted above.
    EXPECT_EQ(시트_DEFAULT_ORDER.mid(1), DEFAULT_ROWS_ORDER);
    // Every list of a subset names only types of its parent list.
    for (const QString& t : 문제rows_with_hard_level) EXPECT_TRUE(문제rows.contains(t)) << t.toStdString();
    for (const QString& t : 실모rows_with_hard_level) EXPECT_TRUE(실모rows.contains(t)) << t.toStdString();
    // Together with the loop before it, this also places each entry of 실모rows_with_hard_level in
    // 문제rows.
    for (const QString& t : 실모rows) EXPECT_TRUE(문제rows.contains(t)) << t.toStdString();
}

TEST(CircledNumbers, FortyInOrder) {
    // An assertion, since the indexing below goes up to 39.
    ASSERT_EQ(circled_numbers.size(), 40);
    EXPECT_EQ(circled_numbers[0], "①");
    EXPECT_EQ(circled_numbers[19], "⑳");
    EXPECT_EQ(circled_numbers[20], "㉑");
    EXPECT_EQ(circled_numbers[39], "㊵");
    // Unicode keeps these numbers in three separate runs, so each loop restarts from its own base:
    // index 19 gives 0x2473, index 20 gives 0x3251 and index 35 gives 0x32B1.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(circled_numbers[i].at(0).unicode(), 0x2460 + i);
    for (int i = 20; i < 35; ++i) EXPECT_EQ(circled_numbers[i].at(0).unicode(), 0x3251 + i - 20);
    for (int i = 35; i < 40; ++i) EXPECT_EQ(circled_numbers[i].at(0).unicode(), 0x32B1 + i - 35);
}

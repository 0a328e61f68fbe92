// The shaping table and its calling contract: keys of the sheets, lookup, and what a caller
// gets back for a missing key, a failing function and a skipped row.
#include "shaping_support.h"

#include <gtest/gtest.h>
#include <set>

namespace sorvik {
namespace {

using test::make_row;
using test::ShapingHarness;

TEST(ShapingKeys, FollowTheSheetNames) {
    // The _Normal or _Hard ending gives way to "_편집", and brackets and blanks drop out of the
    // name. A round number after "동형문제" is dropped when a blank precedes it; "동형문제3회" has none and
    // comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"빈칸추론_Hard", "빈칸추론_편집"},
        {"어휘1단계_Normal", "어휘1단계_편집"},
        {"내용일치(한)_Normal", "내용일치한_편집"},
        {"내용일치(한)_Hard", "내용일치한_편집"},
        {"무관한 문장_Normal", "무관한문장_편집"},
        {"동형문제", "동형문제_편집"},
        {"동형문제 3회", "동형문제_편집"},
        {"동형문제 12회", "동형문제_편집"},
        {"동형문제3회", "동형문제3회"},
    };
    for (const auto& [sheet, key] : cases) {
        EXPECT_EQ(shaping_key_for_sheet(sheet), key) << sheet.toStdString();
        // The unchanged name does not end in "_편집", so it is not looked up in the table.
        if (key.endsWith(QStringLiteral("_편집"))) {
            EXPECT_TRUE(FUNCTION_MAP.contains(key)) << key.toStdString();
        }
    }
}

// A new "_편집" entry in the table must also be added to one of these two lists, which differ in
// whether the function writes into the document itself.
TEST(ShapingKeys, TableHoldsEveryRegularSheetKey) {
    const QStringList plain = {
        "어휘1단계_편집", "어휘2단계_편집", "어법1단계_편집", "어휘3단계_편집", "어법2단계_편집",
        "밑줄의미_편집", "함축의미_편집", "빈칸추론_편집", "순서_편집", "삽입_편집",
        "어휘종합_편집", "내용종합_편집", "동형문제_편집", "영영정의문제_편집", "내용일치_편집",
        "내용일치한_편집", "무관한문장_편집", "추론_편집", "추론불가_편집", "주제_편집",
        "제목_편집", "요지_편집", "요약_편집", "영작1_편집", "영작2_편집", "동반의어_편집",
        "영영정의_편집", "요약문_편집", "커스텀_편집"};
    const QStringList writing = {"빈칸암기_편집", "빈칸암기_정답_편집", "연결어_편집",
                                 "동반의어문제1_편집", "동반의어문제2_편집"};
    // These are the table's regular keys, and no other (the mock-test and past-exam keys end in
    // "_실모" and "_기출").
    std::set<QString> listed(plain.begin(), plain.end());
    // As sets, the two sides compare without regard to order, and a key missing from either side
    // fails the test.
    listed.insert(writing.begin(), writing.end());
    std::set<QString> regular;
    for (const auto& [key, entry] : FUNCTION_MAP.entries())
        if (key.endsWith(QStringLiteral("_편집"))) regular.insert(key);
    EXPECT_EQ(regular, listed);
    for (const QString& key : plain) {
        const ShapingEntry* e = FUNCTION_MAP.find(key);
        // Stops before e is dereferenced if the key is absent.
        ASSERT_NE(e, nullptr) << key.toStdString();
        EXPECT_FALSE(e->writes_document) << key.toStdString();
        EXPECT_FALSE(e->takes_two_column) << key.toStdString();
    }
    for (const QString& key : writing) {
        const ShapingEntry* e = FUNCTION_MAP.find(key);
        ASSERT_NE(e, nullptr) << key.toStdString();
        EXPECT_TRUE(e->writes_document) << key.toStdString();
        // Of the writing functions, 연결어_편집 alone takes the two-column flag.
        EXPECT_EQ(e->takes_two_column, key == QStringLiteral("연결어_편집")) << key.toStdString();
    }
}

// An unknown key gives a status and one error naming the key; nothing is thrown to the caller.
TEST(ShapingCall, UnknownKeyIsLoggedAndLeavesTheRowOut) {
    ShapingHarness h;
    // Called without arguments, context() holds a null document, which is the condition under
    // test.
    ShapingContext context = h.context();
    const ShapingOutcome out =
        shape_question(QStringLiteral("도표_편집"), make_row(QStringLiteral("text")), context);
    EXPECT_EQ(out.status, ShapingOutcome::Status::NotFound);
    EXPECT_EQ(h.messages(LogLevel::Error),
              QStringList{QStringLiteral("Function 도표_편집 not found in FUNCTION_MAP.")});
}

TEST(ShapingCall, WritingFunctionWithoutDocumentFailsCleanly) {
    ShapingHarness h;
    ShapingContext context = h.context();
    const ShapingOutcome out = shape_question(QStringLiteral("빈칸암기_편집"),
                                              make_row(QStringLiteral("The [cat].")), context);
    EXPECT_EQ(out.status, ShapingOutcome::Status::Failed);
    EXPECT_EQ(out.question.question_part, QString());
    // After a failure the question is empty but the answer is still the row's own, here the "③"
    // that make_row() supplies.
    EXPECT_EQ(out.question.answer_part, QStringLiteral("③"));
    const QStringList errors = h.messages(LogLevel::Error);
    // Asserted because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Error executing 빈칸암기_편집: ")));
}

}  // namespace
}  // namespace sorvik

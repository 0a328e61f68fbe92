// The rules of the spoken-audio files: names, batches, cuts and the existing-file memory.
#include "generation/tts_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvik::generation {
namespace {

int code_points(const QString& s) { return int(s.toStdU32String().size()); }

TEST(TtsRules, FileNamesKeepLettersDigitsHangulAndSpaces) {
    const std::pair<QString, QString> cases[] = {
        {"12-3", "12_3.mp3"},
        {"2024 고1 3월", "2024 고1 3월.mp3"},
        {"a/b\\c:d", "a_b_c_d.mp3"},
        {"ㄱ①é", "___.mp3"},  // a jamo, a circled numeral and a Latin letter outside ASCII
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(tts_file_name(id), name) << id.toStdString();
}

TEST(TtsRules, ParagraphsJoinWhileTheyFitAndANewBatchOpensWhenNot) {
    const QString a(2000, 'a'), b(2000, 'b'), c(100, 'c');
    const QStringList two = create_batches({a, b});
    ASSERT_EQ(two.size(), 1);
    EXPECT_EQ(two[0], a + "\n\n" + b);
    EXPECT_EQ(code_points(two[0]), 4002);
    const QStringList three = create_batches({a, b, c});
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[1], c);
    // Paragraphs come from the passage split at blank lines, stripped at both ends.
    EXPECT_EQ(tts_paragraphs("  one\n\ntwo\nthree \n"), QStringList({"one", "two\nthree"}));
}

TEST(TtsRules, LongProseIsCutAtTheLastSpaceWithinTheLimit) {
    QString prose;
    while (code_points(prose) < 5000) prose += QStringLiteral("The cat sat on the mat. Then it slept. ");
    prose = prose.left(5000).trimmed();
    const QStringList batches = create_batches({prose});
    ASSERT_EQ(batches.size(), 2);
    const int last_space = prose.left(4096).lastIndexOf(' ');
    EXPECT_EQ(batches[0], prose.left(last_space));
    EXPECT_EQ(batches[1], prose.mid(last_space + 1));
    // Not right after the last sentence end: ". " followed by a capital letter is no cut mark.
    const QString head = prose.left(4096);
    EXPECT_NE(batches[0], head.left(head.lastIndexOf(QStringLiteral(". ")) + 2));
}

TEST(TtsRules, DialogueIsCutRightAfterTheSentenceEndBeforeAQuote) {
    QString dialogue;
    while (code_points(dialogue) < 5000) dialogue += QStringLiteral("\"Come here,\" she said. \"We are late.\" He nodded. ");
    dialogue = dialogue.left(5000);
    const QStringList batches = create_batches({dialogue});
    ASSERT_GE(batches.size(), 2);
    EXPECT_LE(code_points(batches[0]), 4096);
    EXPECT_TRUE(batches[0].endsWith(QStringLiteral("said. "))) << batches[0].right(20).toStdString();
    EXPECT_TRUE(batches[1].startsWith('"'));
    // The last ". " within the limit that is followed by a quote.
    const QString head = dialogue.left(4096);
    EXPECT_EQ(code_points(batches[0]), head.lastIndexOf(QStringLiteral("said. \"")) + 6);
}

TEST(TtsRules, TheLimitCountsCodePointsNotUtf16Units) {
    // 3000 emoji are 3000 code points but 6000 UTF-16 units: one batch.
    QString emoji;
    for (int i = 0; i < 3000; ++i) emoji += QString::fromUcs4(U"😀", 1);
    const QStringList batches = create_batches({emoji});
    ASSERT_EQ(batches.size(), 1);
    // Without a space the cut falls at the limit itself.
    QString long_emoji = emoji + emoji;
    const QStringList cut = create_batches({long_emoji});
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(code_points(cut[0]), 4096);
    EXPECT_EQ(code_points(cut[1]), 6000 - 4096);
}

class ExistingFile : public ::testing::Test {
protected:
    QString touch(const QString& name) {
        const QString p = QDir(dir.path()).filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        return p;
    }
    std::optional<QString> decide(const QString& name, const ExistingFileAnswer& answer) {
        return handle_existing_tts_file(QDir(dir.path()).filePath(name), name, memory, [&](const QString& asked) {
            asks << asked;
            return answer;
        });
    }
    QTemporaryDir dir;
    ApplyToAllMemory memory;
    QStringList asks;
};

TEST_F(ExistingFile, ANewNameTakesTheFirstFreeNumber) {
    touch("12.mp3");
    touch("12_1.mp3");
    EXPECT_EQ(decide("12.mp3", {"new_name", false}), QDir(dir.path()).filePath("12_2.mp3"));
    EXPECT_EQ(decide("12.mp3", {"overwrite", false}), QDir(dir.path()).filePath("12.mp3"));
    EXPECT_EQ(decide("12.mp3", {"", false}), std::nullopt);  // the window was closed
    EXPECT_EQ(decide("13.mp3", {"skip", false}), QDir(dir.path()).filePath("13.mp3"));  // no file: no question
    EXPECT_EQ(asks, QStringList({"12.mp3", "12.mp3", "12.mp3"}));
}

TEST_F(ExistingFile, SkipForAllAsksOnceInAPassAndANewPassAsksAgain) {
    touch("1.mp3");
    touch("2.mp3");
    touch("3.mp3");
    EXPECT_EQ(decide("1.mp3", {"skip", true}), std::nullopt);
    EXPECT_EQ(decide("2.mp3", {"overwrite", false}), std::nullopt);
    EXPECT_EQ(decide("3.mp3", {"overwrite", false}), std::nullopt);
    EXPECT_EQ(asks.size(), 1);
    memory = {};  // the next pass
    EXPECT_EQ(decide("2.mp3", {"overwrite", false}), QDir(dir.path()).filePath("2.mp3"));
    EXPECT_EQ(asks.size(), 2);
}

}  // namespace
}  // namespace sorvik::generation

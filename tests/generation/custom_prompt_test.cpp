// The prompt file, the prompt presets and "app_options.json".
#include "generation/custom_prompt.h"
#include "generation/make_questions_state.h"
#include "shared/app_paths.h"
#include "support/small_files.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace sorvik::generation {
namespace {

// Gives each test its own home folder and works on the files' raw bytes, so encoding and key order
// are checked as well as values.
class PromptFiles : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(QFileInfo(custom_prompt_file()).absolutePath()); }
    static void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(test::write_bytes(path, bytes)); }
    static QByteArray read(const QString& path) { return test::read_bytes(path); }
    // Constructed with the fixture and so in place before SetUp() asks for any path.
    test::TempHome home;
};

TEST_F(PromptFiles, ACp949PromptIsReadAndSavedBackAsUtf8) {
    const QString prompt = QStringLiteral("  지문을 요약하고 핵심 어휘 5개를 뽑으세요.\n");
    QStringEncoder cp949("cp949");
    // Whether Qt knows this code page depends on how it was built, so its absence is reported here
    // and not as a wrong prompt later.
    ASSERT_TRUE(cp949.isValid());
    write(custom_prompt_file(), cp949.encode(prompt));
    EXPECT_EQ(load_custom_prompt(), prompt);
    ASSERT_TRUE(save_custom_prompt(load_custom_prompt()));
    // Loading keeps the leading spaces and the line break; saving trims them.
    EXPECT_EQ(read(custom_prompt_file()), prompt.trimmed().toUtf8());
}

TEST_F(PromptFiles, OneOptionMergeKeepsTheOtherMembersAndABrokenFileReadsAsDefaults) {
    write(OPTIONS_FILE(), R"({"last_voice":"nova","window":{"x":1}})");
    ASSERT_TRUE(save_app_option("last_ai", "claude-sonnet-4-20250514"));
    // The new key goes to the end and the others keep their order.
    EXPECT_EQ(read(OPTIONS_FILE()),
              QByteArray(R"({"last_voice":"nova","window":{"x":1},"last_ai":"claude-sonnet-4-20250514"})"));
    EXPECT_EQ(load_app_option("last_voice", DEFAULT_VOICE), "nova");

    write(OPTIONS_FILE(), "{not json");
    EXPECT_EQ(load_app_option("last_voice", DEFAULT_VOICE), "alloy");
    EXPECT_EQ(load_app_option("last_ai", DEFAULT_AI), "gpt-4o");
    // Saving over an unreadable file starts from an empty object, so afterwards it holds just this
    // key.
    ASSERT_TRUE(save_app_option("last_voice", "echo"));
    EXPECT_EQ(read(OPTIONS_FILE()), QByteArray(R"({"last_voice":"echo"})"));
    EXPECT_EQ(known_or_first("robot", {"alloy", "echo"}), "alloy");
}

TEST_F(PromptFiles, PresetsKeepTheirPlaceWhenReplacedAndTheLastDeletionLeavesAnEmptyObject) {
    PromptPresets p = PromptPresets::load();
    EXPECT_TRUE(p.names().isEmpty());
    // Name and text are both trimmed, and the trimmed name is returned. A blank name, as below, is
    // not saved and returns nullopt.
    EXPECT_EQ(p.save("  요약 ", " 요약하세요 "), std::optional<QString>("요약"));
    EXPECT_EQ(p.save("어휘", "어휘를 뽑으세요"), std::optional<QString>("어휘"));
    EXPECT_EQ(p.save("요약", "세 문장으로 요약하세요"), std::optional<QString>("요약"));
    EXPECT_EQ(p.save("   ", "무시"), std::nullopt);
    EXPECT_EQ(read(custom_prompt_presets_file()),
              QByteArray(R"({"요약":"세 문장으로 요약하세요","어휘":"어휘를 뽑으세요"})"));
    // Loaded anew, so the names come from the file and not from p.
    PromptPresets again = PromptPresets::load();
    EXPECT_EQ(again.names(), QStringList({"요약", "어휘"}));
    EXPECT_TRUE(again.remove("요약"));
    EXPECT_FALSE(again.remove("불러올 이름 선택"));
    EXPECT_TRUE(again.remove("어휘"));
    EXPECT_EQ(read(custom_prompt_presets_file()), QByteArray("{}"));
}

TEST_F(PromptFiles, AFileThatCannotBeWrittenGivesItsReason) {
    // A folder where the file should be.
    QDir().mkpath(custom_prompt_file());
    QString error;
    EXPECT_FALSE(save_custom_prompt("x", &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace sorvik::generation

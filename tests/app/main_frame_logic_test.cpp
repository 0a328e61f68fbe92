/*
 * Exercises the plain functions behind the main window: text positions, circled numbers, the
 * record of the last output folder, start values read from JSON, and the key tables for each
 * platform. The cases are mostly tables of input and expected result, with bad input expected to
 * give a default, an empty result or -1. Tests that touch the disk create a TempHome first, which
 * redirects the home folder, so records and option files are written and read back there.
 */
#include "app/main_frame_logic.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "support/deep_json.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>

using namespace sorvik;
using namespace sorvik::app;

namespace {

// Creates the parent folders first, so callers can name a path in a folder that does not exist
// yet. The file closes when f goes out of scope, so the bytes are on disk before the caller reads
// them. A failed ASSERT leaves this helper, not the calling test.
void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as empty bytes, so a missing file and an empty one look alike
// to the caller.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(GetCharIndex, CountsLineBreaksAsOneCharacter) {
    struct Case {
        const char* text;
        const char* index;
        int expected;
    };
    // Positions count characters, not UTF-8 bytes: for "2.1" in the circled text, three
    // characters, the line break and one more make 5.
    const Case cases[] = {
        {"abcde\nfghij", "2.3", 9},   // five characters, the line break, then three
        {"abcde\nfghij", "1.0", 0},
        {"abcde\nfghij", "1.5", 5},
        {"ab\n\ncd", "3.1", 5},       // an empty line still counts its line break
        {"①②③\n④", "2.1", 5},
        {"abc", "2x3", -1},
        {"abc", "0.1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_char_index(QString::fromUtf8(c.text), QString::fromUtf8(c.index)), c.expected)
            << c.text << " @ " << c.index;
}

TEST(CircledNumbers, FetchKeepsOrderAndRepeats) {
    EXPECT_EQ(fetch_circled_numbers(QStringLiteral("가 ① 나 ㊵ 다 ①.")),
              (QStringList{QStringLiteral("①"), QStringLiteral("㊵"), QStringLiteral("①")}));
    // The circled digits are not contiguous in Unicode: the runs break between ⑳ and ㉑ and again
    // between ㉟ and ㊱, so a single range check would lose some of these four.
    EXPECT_EQ(fetch_circled_numbers(QStringLiteral("⑳㉑㉟㊱")),
              (QStringList{QStringLiteral("⑳"), QStringLiteral("㉑"), QStringLiteral("㉟"), QStringLiteral("㊱")}));
    EXPECT_TRUE(fetch_circled_numbers(QStringLiteral("(1) 1. ⓐ")).isEmpty());
}

TEST(CircledNumbers, SmallestUnusedNumber) {
    // The gap is filled first: with ① and ③ taken the result is ②, not ④.
    EXPECT_EQ(find_smallest_unused_number({QStringLiteral("①"), QStringLiteral("③")}), QStringLiteral("②"));
    EXPECT_EQ(find_smallest_unused_number({}), QStringLiteral("①"));
    QStringList all_but_last = circled_numbers;
    all_but_last.removeLast();
    EXPECT_EQ(find_smallest_unused_number(all_but_last), QStringLiteral("㊵"));
    // With every number in the list taken there is nothing to offer, and the result is empty
    // rather than a wrap back to ①.
    EXPECT_EQ(find_smallest_unused_number(circled_numbers), std::nullopt);
}

class RecentFolderTest : public ::testing::Test {
protected:
    test::TempHome home;
};

TEST_F(RecentFolderTest, WritesTwoLinesWithoutTrailingBreakAndReadsThemBack) {
    const QString folder = home.path() + "/출력 폴더";
    // The folder has to exist, because the reader falls back to the home folder when the recorded
    // one is gone.
    QDir().mkpath(folder);
    QDir().mkpath(app_data_dir());
    ASSERT_TRUE(set_most_recent_folder_and_file(folder, QStringLiteral("3월 모의고사.docx")));
    EXPECT_EQ(read_file(app_data_file(RECENT_FOLDER_FILE)), (folder + "\n3월 모의고사.docx").toUtf8());
    EXPECT_EQ(get_most_recent_folder_and_file(), std::make_pair(folder, QStringLiteral("3월 모의고사.docx")));
}

TEST_F(RecentFolderTest, DeletedMissingOrShortRecordGivesHomeAndOutputDocx) {
    const auto fallback = std::make_pair(QDir::homePath(), QStringLiteral("output.docx"));
    EXPECT_EQ(fallback.first, home.path());
    EXPECT_EQ(get_most_recent_folder_and_file(), fallback);  // no file

    const QString folder = home.path() + "/gone";
    QDir().mkpath(folder);
    write_file(app_data_file(RECENT_FOLDER_FILE), (folder + "\nweek1.docx").toUtf8());
    // Proves that the record is readable while its folder exists, so the fallback after the
    // removal can only come from the missing folder.
    ASSERT_EQ(get_most_recent_folder_and_file().second, QStringLiteral("week1.docx"));
    QDir(folder).removeRecursively();
    EXPECT_EQ(get_most_recent_folder_and_file(), fallback);

    write_file(app_data_file(RECENT_FOLDER_FILE), (home.path() + "\n").toUtf8());  // one line after trimming
    EXPECT_EQ(get_most_recent_folder_and_file(), fallback);

    // Leading spaces, Windows line breaks and blank lines at the end are tolerated: the two values
    // come out clean.
    write_file(app_data_file(RECENT_FOLDER_FILE), ("  " + home.path() + "\r\nnext.docx\r\n\r\n").toUtf8());
    EXPECT_EQ(get_most_recent_folder_and_file(), std::make_pair(home.path(), QStringLiteral("next.docx")));
}

TEST_F(RecentFolderTest, FailedWriteIsOnlyANote) {
    // No app-data folder and a file where it should be: the write fails and says so.
    write_file(home.path() + "/.my_application_data", "not a folder");
    EXPECT_FALSE(set_most_recent_folder_and_file(home.path(), QStringLiteral("a.docx")));
}

TEST(FolderToOpen, OnlyAnExistingFolderInComposedForm) {
    test::TempHome home;
    EXPECT_EQ(folder_to_open(std::nullopt), std::nullopt);
    EXPECT_EQ(folder_to_open(QString()), std::nullopt);
    EXPECT_EQ(folder_to_open(home.path() + "/no/such/dir/x.xlsx"), std::nullopt);
    const QString composed = home.path() + QStringLiteral("/과제");
    QDir().mkpath(composed);
    // Form D splits each Hangul syllable into its letters, so the same visible name is a different
    // string. The result must be the composed spelling, under which the folder was created. The
    // file a.xlsx is never created: the folder alone decides.
    const QString decomposed_file = (home.path() + QStringLiteral("/과제/a.xlsx")).normalized(QString::NormalizationForm_D);
    EXPECT_EQ(folder_to_open(decomposed_file), composed);

    const auto [program, args] = file_manager_command(QStringLiteral("/tmp/a b; rm -rf x"));
    EXPECT_EQ(program, QStringLiteral("xdg-open"));
    EXPECT_EQ(args, QStringList{QStringLiteral("/tmp/a b; rm -rf x")});  // one argument, no shell
}

// A number or a numeric string counts if it is whole, so 2.0 gives 2 while 1.5 gives 0 instead of
// being rounded. A missing key, a null, broken JSON and a top-level array give 0 as well.
TEST(StartValues, TwoColumnOptionIsAWholeNumberOrZero) {
    test::TempHome home;
    const QString path = home.path() + "/export_options_presets_last_state.json";
    struct Case {
        const char* content;
        int expected;
    };
    const Case cases[] = {
        {R"({"two_column": 1})", 1},   {R"({"two_column": "1"})", 1}, {R"({"two_column": 2.0})", 2},
        {R"({"two_column": 1.5})", 0}, {R"({"two_column": "두"})", 0}, {R"({"two_column": null})", 0},
        {R"({"other": 1})", 0},        {"not json", 0},               {"[1]", 0},
    };
    // Must come before the loop, whose first pass creates the file.
    EXPECT_EQ(read_two_column_option(path), 0);  // missing file
    for (const Case& c : cases) {
        write_file(path, c.content);
        EXPECT_EQ(read_two_column_option(path), c.expected) << c.content;
    }
}

TEST(StartValues, LastOptionAndPresetsFallBackToDefaults) {
    test::TempHome home;
    const QString options = home.path() + "/app_options.json";
    EXPECT_EQ(load_last_option(options, "last_voice", "alloy"), QStringLiteral("alloy"));
    write_file(options, R"({"last_voice": "nova", "last_ai": 3})");
    EXPECT_EQ(load_last_option(options, "last_voice", "alloy"), QStringLiteral("nova"));
    // The stored 3 is a number, not a string, so the default is returned rather than "3".
    EXPECT_EQ(load_last_option(options, "last_ai", "gpt-4o"), QStringLiteral("gpt-4o"));

    const QString presets = home.path() + "/presets.json";
    EXPECT_TRUE(read_json_object_file(presets).empty());
    write_file(presets, R"({"내 프리셋": {"문제_어휘1단계_Normal": true}})");
    const auto j = read_json_object_file(presets);
    ASSERT_TRUE(j.contains("내 프리셋"));
    EXPECT_TRUE(j["내 프리셋"]["문제_어휘1단계_Normal"].get<bool>());
    // Valid JSON that is not an object counts as no presets, so callers can look up keys without
    // checking the type.
    write_file(presets, "[]");
    EXPECT_TRUE(read_json_object_file(presets).empty());
}

TEST(StartValues, DeeplyNestedFilesReadAsMissing) {
    test::TempHome home;
    const QString path = home.path() + "/start_values.json";
    // Each file goes through all three readers, whichever key holds the nested value: one bad
    // entry makes the whole file count as missing, not just its own key.
    for (const char* key : {"내 프리셋", "two_column", "last_voice", "dont_show_again"}) {
        write_file(path, test::object_with_nested(key));
        EXPECT_TRUE(read_json_object_file(path).empty()) << key;
        EXPECT_EQ(read_two_column_option(path), 0) << key;
        EXPECT_EQ(load_last_option(path, "last_voice", "alloy"), QStringLiteral("alloy")) << key;
    }
    write_file(app_data_file(QStringLiteral("newfile_notice_data.json")), test::object_with_nested("dont_show_again"));
    EXPECT_FALSE(newfile_notice_dismissed());
}

TEST(Platform, ModifierNamesAndKeyBits) {
    EXPECT_EQ(modifier_name(Platform::MacOS), QStringLiteral("Command"));
    EXPECT_EQ(second_modifier_name(Platform::MacOS), QStringLiteral("Option"));
    EXPECT_EQ(modifier_name(Platform::Windows), QStringLiteral("Control"));
    EXPECT_EQ(second_modifier_name(Platform::Other), QStringLiteral("Alt"));
    EXPECT_EQ(os_name(Platform::Windows), QStringLiteral("Windows"));
    EXPECT_EQ(os_name(Platform::MacOS), QStringLiteral("MacOS"));
    EXPECT_FALSE(os_name(Platform::Other).isEmpty());
    // The sheet keys use the Control key itself: Qt calls it Meta on macOS.
    EXPECT_EQ(control_key_bit(Platform::MacOS), Qt::MetaModifier);
    EXPECT_EQ(control_key_bit(Platform::Windows), Qt::ControlModifier);
    // Undo is Command+Z on macOS, which Qt reports as Control.
    EXPECT_EQ(modifier_bit(Platform::MacOS), Qt::ControlModifier);
    const auto mac = root_key_bindings(Platform::MacOS);
    auto undo = match_binding(mac, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->action, QStringLiteral("undo"));
    // The physical Control key arrives as Meta on macOS, so this is Control+Shift+Up. The same
    // arrow with Qt's Control bit is Command+Shift+Up and must match nothing.
    auto prev = match_binding(mac, Qt::Key_Up, Qt::MetaModifier | Qt::ShiftModifier);
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->action, QStringLiteral("select_previous_item_in_sheet_selector"));
    EXPECT_FALSE(match_binding(mac, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier));
}

TEST(KeyBindings, OneOwnerPerKeyInEachScope) {
    for (Platform p : {Platform::Windows, Platform::MacOS, Platform::Other}) {
        for (const auto& table : {root_key_bindings(p), grid_key_bindings(p)}) {
            // A new set for each table: a key may appear in both the root and the grid table, but
            // twice in one table would leave its owner unclear.
            std::set<std::pair<int, int>> seen;
            for (const KeyBinding& b : table)
                EXPECT_TRUE(seen.insert({b.key, static_cast<int>(b.modifiers)}).second)
                    << b.action.toStdString() << " shares its key";
        }
    }
    // The grid's sheet keys are consumed, so the root window's binding of the same key stays idle.
    const auto grid = grid_key_bindings(Platform::Other);
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        auto b = match_binding(grid, key, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->consumes);
        EXPECT_TRUE(b->action.startsWith(QStringLiteral("handle_select_")));
    }
    // Keypad arrows are the same keys.
    EXPECT_TRUE(match_binding(grid, Qt::Key_Up, Qt::ShiftModifier | Qt::KeypadModifier));
    // A key without a binding gives an empty result, which leaves it free for other handlers.
    EXPECT_FALSE(match_binding(grid, Qt::Key_A, Qt::NoModifier));
}

// The Make Questions dialog's memory: "passagenum.json" in its three encodings, the last ticks,
// the mock-test state and the presets, read back across openings.
#include "generation/make_questions_state.h"
#include "support/deep_json.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::generation;

namespace {

// Plants raw bytes in a temporary home, lets the real readers and writers work on them, and
// compares either the bytes left on disk or what a second object reads from the same path. The
// path functions are called only once a TempHome exists, so a test that touches the disk declares
// it first. PassageNumFile loads and saves single keys, while MakeQuestionsState holds the ticks
// in memory: reset fills it from loaded JSON, and ticks_json and mock_state_json give it back for
// saving. The last test needs no home, as it works on that memory alone.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The folder is made first because opening a file for writing creates no folders. The file closes
// when f goes out of scope, so the bytes are on disk before the caller reads them. A failed ASSERT
// leaves only this helper, not the test that called it.
void put(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString fixture(const QString& name) {
    return QStringLiteral(SORVIK_TEST_DATA_DIR) + QStringLiteral("/generation/data/passagenum/") + name;
}

// The file field is a base name: "utf8" stands for utf8.json, which is read, and
// utf8.expected.json, which the save must produce. The expected text is UTF-8 here whatever the
// encoding of the fixture file.
struct EncodingCase {
    const char* file;
    const char* encoding_after_read;
    const char* first_text;
};

class PassageNumEncodings : public ::testing::TestWithParam<EncodingCase> {
protected:
    test::TempHome home;
};

}  // namespace

TEST_P(PassageNumEncodings, ReadsAndWritesBackByteForByteButForTheChangedKey) {
    const EncodingCase c = GetParam();
    // Works on a copy in the temporary home, so the save below never changes the fixture itself.
    put(passagenum_file(), bytes_of(fixture(QString::fromLatin1(c.file) + ".json")));

    PassageNumFile f(passagenum_file());
    EXPECT_TRUE(f.load_flag(PassageNumFile::KEY_문제));
    EXPECT_FALSE(f.load_flag(PassageNumFile::KEY_자료));
    EXPECT_EQ(f.load_text(PassageNumFile::TEXT_문제), QString::fromUtf8(c.first_text));
    EXPECT_EQ(f.load_text(PassageNumFile::TEXT_실모), QStringLiteral("모의 4\n5"));
    EXPECT_EQ(f.file_encoding, QString::fromLatin1(c.encoding_after_read));

    ASSERT_TRUE(f.save_flag(PassageNumFile::KEY_자료, true));
    // Compared as bytes, not as parsed JSON, so a changed key order, indent or encoding fails too.
    EXPECT_EQ(bytes_of(passagenum_file()), bytes_of(fixture(QString::fromLatin1(c.file) + ".expected.json")));

    // A fresh reader (a later opening) finds the same values.
    PassageNumFile again(passagenum_file());
    EXPECT_TRUE(again.load_flag(PassageNumFile::KEY_자료));
    EXPECT_EQ(again.load_text(PassageNumFile::TEXT_자료), QStringLiteral("가나 3"));
}

// The euckr case expects "cp949" because CP949 is a superset of EUC-KR and reads such a file
// unchanged. Its text differs because 똠 exists in CP949 but not in EUC-KR.
INSTANTIATE_TEST_SUITE_P(Files, PassageNumEncodings,
                         ::testing::Values(EncodingCase{"utf8", "utf-8", "똠방각하 1\n2"},
                                           EncodingCase{"cp949", "cp949", "똠방각하 1\n2"},
                                           EncodingCase{"euckr", "cp949", "한글 1\n2"}));

TEST(PassageNumFileTest, CharacterOutsideCp949IsWrittenAsUtf8AndKept) {
    test::TempHome home;
    put(passagenum_file(), bytes_of(fixture("cp949.json")));
    PassageNumFile f(passagenum_file());
    ASSERT_TRUE(f.load_flag(PassageNumFile::KEY_문제));
    ASSERT_EQ(f.file_encoding, "cp949");

    // The emoji has no code in CP949, so saving this one key moves the whole file to UTF-8. The
    // Korean text stored earlier under another key must survive the change.
    const QString text = QStringLiteral("12 😀 ŋ");
    // The blanks and the line break around the text are there to be stripped: the fresh reader
    // below gets the bare text.
    ASSERT_TRUE(f.save_text(PassageNumFile::TEXT_자료, QStringLiteral("  ") + text + QStringLiteral("\n")));
    EXPECT_EQ(f.file_encoding, "utf-8");
    PassageNumFile again(passagenum_file());
    EXPECT_EQ(again.load_text(PassageNumFile::TEXT_자료), text);
    EXPECT_EQ(again.load_text(PassageNumFile::TEXT_문제), QStringLiteral("똠방각하 1\n2"));
    EXPECT_EQ(again.file_encoding, "utf-8");
}

TEST(PassageNumFileTest, DamagedFileReadsAsOffAndIsReplacedByTheOneKey) {
    test::TempHome home;
    put(passagenum_file(), "this is { not json");
    PassageNumFile f(passagenum_file());
    EXPECT_FALSE(f.load_flag(PassageNumFile::KEY_문제));
    EXPECT_EQ(f.load_text(PassageNumFile::TEXT_문제), QString());
    ASSERT_TRUE(f.save_flag(PassageNumFile::KEY_실모, true));
    // The exact bytes show that nothing of the damaged text is carried over: one key, an indent of
    // four spaces and no line break at the end.
    EXPECT_EQ(bytes_of(passagenum_file()), QByteArray("{\n    \"create_mocktest\": true\n}"));

    // Missing file: off and empty.
    QFile::remove(passagenum_file());
    // The same object saved this flag as true just above, so false here shows that a load goes
    // back to the file and not to a remembered value.
    EXPECT_FALSE(f.load_flag(PassageNumFile::KEY_실모));
}

TEST(DialogMemoryTest, TicksAndMockStateSurviveAnOpeningAndKeepTheAudioFolder) {
    test::TempHome home;
    // The audio folder shares its file with the ticks and is written first, so the later save of
    // the ticks has to merge into the file instead of replacing it.
    ASSERT_TRUE(set_last_tts_folder(last_checkbox_state_file(), QStringLiteral("/tmp/음성")));

    MakeQuestionsState s;
    s.reset(load_last_state(last_checkbox_state_file()), load_last_state실모(mock_last_state_file()));
    EXPECT_EQ(s.문제checkbox_vars.size(), 41u);
    EXPECT_EQ(s.문제checkbox_vars.back().first, "동형문제");
    EXPECT_EQ(s.자료checkbox_vars.size(), 8u);
    EXPECT_EQ(s.실모entry_vars.size(), 19u);
    EXPECT_EQ(s.실모checkbox_vars.size(), 8u);
    EXPECT_EQ(s.총문항수_var, "15");  // no mock-test state yet
    EXPECT_FALSE(s.tick("빈칸추론_Hard"));

    s.set_tick("빈칸추론_Hard", true);
    s.set_tick("커스텀_Normal", true);
    // Ticking the same box a second time leaves it ticked: set_tick sets a value and does not
    // toggle.
    s.set_tick("빈칸추론_Hard", true);
    // Entry 6 is 빈칸추론, as the check on the reopened state shows. The entries are reached by
    // position, so a change in their order breaks this line.
    s.실모entry_vars[6].second = "3";
    s.총문항수_var = "3";
    s.toggle_all_checkboxes실모();
    ASSERT_TRUE(save_last_state(last_checkbox_state_file(), s.ticks_json()));
    ASSERT_TRUE(save_last_state실모(mock_last_state_file(), s.mock_state_json()));

    // A second state filled only from the files, so a value that was never saved cannot pass
    // unnoticed.
    MakeQuestionsState next;
    next.reset(load_last_state(last_checkbox_state_file()), load_last_state실모(mock_last_state_file()));
    EXPECT_TRUE(next.tick("빈칸추론_Hard"));
    EXPECT_TRUE(next.tick("커스텀_Normal"));
    EXPECT_FALSE(next.tick("빈칸추론_Normal"));
    EXPECT_EQ(next.실모entry_vars[6], (std::pair<QString, QString>{"빈칸추론", "3"}));
    EXPECT_EQ(next.총문항수_var, "3");
    EXPECT_EQ(next.실모checkbox_vars.back(), (std::pair<QString, bool>{"영작2_Hard", true}));
    EXPECT_EQ(get_last_tts_folder(last_checkbox_state_file()), QStringLiteral("/tmp/음성"));
    // 41 boxes of 문제 and 8 of 자료 make the 49 ticks, and the folder is the fiftieth key.
    EXPECT_EQ(load_last_state(last_checkbox_state_file()).size(), 50u);  // 49 ticks and the folder
}

// Not JSON, or JSON nested far deeper than any of these files: each reads as if it were empty.
TEST(DialogMemoryTest, BrokenStateFilesReadAsEmpty) {
    test::TempHome home;
    const QByteArray broken[] = {"{ not json", test::object_with_nested("checkbox_vars"),
                                 test::object_with_nested(PassageNumFile::KEY_문제.toUtf8().constData())};
    // All contents go through the same home. Each pass overwrites the four files, including the
    // one the previous pass saved properly.
    for (const QByteArray& content : broken) {
        SCOPED_TRACE(content.left(30).toStdString());
        for (const QString& path : {last_checkbox_state_file(), mock_last_state_file(), presets_file(), passagenum_file()})
            put(path, content);
        EXPECT_TRUE(load_last_state(last_checkbox_state_file()).empty());
        EXPECT_TRUE(load_last_state실모(mock_last_state_file()).empty());
        EXPECT_TRUE(read_json_object(presets_file()).empty());
        EXPECT_FALSE(get_last_tts_folder(last_checkbox_state_file()));
        PassageNumFile f(passagenum_file());
        EXPECT_FALSE(f.load_flag(PassageNumFile::KEY_문제));

        MakeQuestionsState s;
        s.reset(load_last_state(last_checkbox_state_file()), load_last_state실모(mock_last_state_file()));
        EXPECT_FALSE(s.tick("빈칸추론_Hard"));
        // A save merges into what the broken file read as: nothing of it survives.
        ASSERT_TRUE(save_last_state(last_checkbox_state_file(), s.ticks_json()));
        // 49 and not 50: the file read as empty, so there was no folder key to merge with the
        // ticks.
        EXPECT_EQ(load_last_state(last_checkbox_state_file()).size(), 49u);
    }
}

TEST(DialogMemoryTest, PresetsKeepTheirPlaceApplyAcrossTabsAndWriteKorean) {
    test::TempHome home;
    MakeQuestionsState s;
    s.reset(ojson::object(), ojson::object());
    ojson presets = ojson::object();
    s.set_tick("주제_Normal", true);
    ASSERT_TRUE(s.save_preset(presets, "첫째"));
    s.set_tick("영영정의_Normal", true);
    ASSERT_TRUE(s.save_preset(presets, "둘째"));
    EXPECT_EQ(presets["첫째"].size(), 49u);
    s.set_tick("주제_Normal", false);
    // Saving under an existing name must not move it to the end, which would turn the order into
    // 둘째, 첫째.
    ASSERT_TRUE(s.save_preset(presets, "첫째"));  // replaced in place
    EXPECT_EQ(preset_names(presets), (QStringList{"첫째", "둘째"}));
    EXPECT_FALSE(s.save_preset(presets, ""));

    // A record that lacks a key leaves that box; a key without a box is ignored.
    presets["옛것"] = {{"문제_주제_Normal", true}, {"문제_없는유형_Normal", true}};
    // Ticked before the old record is applied. The record says nothing about this box, so it must
    // still be ticked afterwards, while 주제_Normal goes from off to on.
    s.set_tick("영영정의_Normal", true);
    ASSERT_TRUE(s.apply_preset(presets, "옛것"));
    EXPECT_TRUE(s.tick("주제_Normal"));
    EXPECT_TRUE(s.tick("영영정의_Normal"));
    EXPECT_FALSE(s.apply_preset(presets, PRESET_PLACEHOLDER));
    EXPECT_FALSE(MakeQuestionsState::delete_preset(presets, PRESET_PLACEHOLDER));

    ASSERT_TRUE(write_json_file(presets_file(), presets));
    EXPECT_TRUE(bytes_of(presets_file()).contains("첫째"));
    const ojson read = read_json_object(presets_file());
    EXPECT_EQ(preset_names(read), (QStringList{"첫째", "둘째", "옛것"}));
    ASSERT_TRUE(MakeQuestionsState::delete_preset(presets, "둘째"));
    EXPECT_EQ(preset_names(presets), (QStringList{"첫째", "옛것"}));
}

TEST(DialogMemoryTest, SelectAllAndTabSwitchRules) {
    MakeQuestionsState s;
    s.reset(ojson::object(), ojson::object());
    // This key ends in neither _Normal nor _Hard. It is ticked first to show that the toggles and
    // the untoggle below pass it by.
    s.set_tick("동형문제", true);
    s.toggle_all_checkboxes("Normal");
    int normal = 0;
    // The && binds before the +=, so each box adds 1 only if it is a Normal box and ticked.
    for (const auto& [k, v] : s.문제checkbox_vars) normal += k.endsWith("_Normal") && v;
    EXPECT_EQ(normal, 25);
    // With 24 of 25 ticked the next toggle ticks the missing one; with 25 of 25 the one after it
    // clears them all.
    s.set_tick("주제_Normal", false);
    s.toggle_all_checkboxes("Normal");  // one unticked: all ticked
    EXPECT_TRUE(s.tick("주제_Normal"));
    s.toggle_all_checkboxes("Normal");  // all ticked: all unticked
    EXPECT_FALSE(s.tick("주제_Normal"));
    s.untoggle_all_checkboxes();
    EXPECT_TRUE(s.tick("동형문제"));
    s.toggle_all_checkboxes자료();
    EXPECT_TRUE(s.tick("커스텀_Normal"));
    EXPECT_TRUE(s.tick("음성파일_Normal"));

    s.자료checked_var = true;
    // Goes to another tab and back. Returning to tab 0 must leave only the 문제 flag set, although
    // the 자료 flag was on before.
    s.on_tab_clicked(1);
    s.on_tab_clicked(0);
    EXPECT_TRUE(s.문제checked_var);
    EXPECT_FALSE(s.자료checked_var);
    EXPECT_FALSE(s.실모checked_var);
}

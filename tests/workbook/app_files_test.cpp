// "last_saved_file.json" and "recent_files.json": formats, repairs and list rules.
#include "shared/app_paths.h"
#include "support/temp_home.h"
#include "workbook/app_files.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::workbook;

namespace {
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Returns void because ASSERT_TRUE needs it. The file is closed when f goes out of scope, so the
// bytes are flushed before the code under test reads them.
void write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The home member is built before SetUp runs, so HOME already points at the temporary folder when
// the app-data folders are made. Each test gets a new fixture and so starts without records.
class AppFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensure_app_data_dirs()); }
    test::TempHome home;
};
}  // namespace

TEST_F(AppFilesTest, LastSavedFileKeepsKoreanAsItIsAndReadsBackInComposedForm) {
    const QString path = QStringLiteral("/tmp/수업/과제.xlsx");
    ASSERT_TRUE(write_last_saved_file(path));
    const QByteArray raw = read_file(app_data_file("last_saved_file.json"));
    EXPECT_TRUE(raw.contains(QStringLiteral("과제").toUtf8())) << raw.constData();
    EXPECT_TRUE(raw.contains("\"last_saved_file\""));
    EXPECT_EQ(load_recent_file_info(), path);

    // A decomposed record comes back composed.
    ASSERT_TRUE(write_last_saved_file(path.normalized(QString::NormalizationForm_D)));
    // The decomposed form spells each Korean syllable as separate letters, and QString compares
    // code units, so this equality holds only if the path was composed again on the way.
    EXPECT_EQ(load_recent_file_info(), path);
}

TEST_F(AppFilesTest, BrokenLastSavedRecordIsDeleted) {
    const QString record = app_data_file("last_saved_file.json");
    // In turn: text that is no JSON, an object without the key, a value that is a number instead
    // of text, and an array where an object belongs.
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("{\"other\": \"x\"}"),
                                  QByteArray("{\"last_saved_file\": 3}"), QByteArray("[]")}) {
        write_file(record, bad);
        EXPECT_FALSE(load_recent_file_info().has_value()) << bad.constData();
        EXPECT_FALSE(QFile::exists(record)) << bad.constData();
    }
    // No record at all is no error.
    EXPECT_FALSE(load_recent_file_info().has_value());
}

TEST_F(AppFilesTest, RecentFilesAreWrittenWithUnicodeEscapesAndReadEitherWay) {
    RecentFiles list;
    list.add(QStringLiteral("/home/t/대기열.xlsx"));
    const QByteArray raw = read_file(app_data_file("recent_files.json"));
    // The three syllables are U+B300, U+AE30 and U+C5F4. The doubled backslashes make this look
    // for the escapes as written in the file, with lower-case hex digits.
    EXPECT_TRUE(raw.contains("\\ub300\\uae30\\uc5f4")) << raw.constData();
    for (char c : raw) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "non-ASCII byte in " << raw.constData();

    // Here the Korean stands as plain UTF-8, and the 7 is no path: it is dropped while the texts
    // around it are kept in order.
    write_file(app_data_file("recent_files.json"), QStringLiteral("[\"/a/과제.xlsx\", 7, \"/b/x.xlsx\"]").toUtf8());
    RecentFiles again;
    again.load();
    EXPECT_EQ(again.paths(), (QStringList{QStringLiteral("/a/과제.xlsx"), QStringLiteral("/b/x.xlsx")}));

    write_file(app_data_file("recent_files.json"), "{broken");
    // The same object still holds two paths from the load before, so a broken file must empty the
    // list and not leave the old entries standing.
    again.load();
    EXPECT_TRUE(again.paths().isEmpty());
}

TEST_F(AppFilesTest, RecentListMovesReopenedPathToTopAndKeepsTen) {
    RecentFiles list;
    for (int i = 1; i <= 10; ++i) list.add(QStringLiteral("/w/%1.xlsx").arg(i));
    // The list runs from 10 down to 1 before this. Adding 3 again moves it to the front, giving 3,
    // 10, 9 and so on to 1, still ten entries.
    list.add(QStringLiteral("/w/3.xlsx"));
    EXPECT_EQ(list.paths().size(), 10);
    EXPECT_EQ(list.paths().first(), "/w/3.xlsx");
    EXPECT_EQ(list.paths().count("/w/3.xlsx"), 1);

    list.add(QStringLiteral("/w/11.xlsx"));  // the eleventh distinct workbook
    EXPECT_EQ(list.paths().size(), 10);
    EXPECT_EQ(list.paths().first(), "/w/11.xlsx");
    EXPECT_FALSE(list.paths().contains("/w/1.xlsx"));  // the oldest entry is gone

    // A new object knows only what is on disk, so this shows that add() saves the list, order
    // included, without a separate call.
    RecentFiles reread;
    reread.load();
    EXPECT_EQ(reread.paths(), list.paths());
}

TEST_F(AppFilesTest, RecentMenuEntriesShowFileNamesThenTheClearEntry) {
    // With no recent files there is no separator or clear entry either.
    EXPECT_TRUE(recent_files_menu_entries({}).empty());
    const auto entries = recent_files_menu_entries({QStringLiteral("/a/b/과제.xlsx"), QStringLiteral("plain.xlsx")});
    // Two files, the separator and the clear entry. An ASSERT, since the indexing below would run
    // past the end of a shorter list.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].label, QStringLiteral("과제.xlsx"));
    EXPECT_EQ(entries[0].path, QStringLiteral("/a/b/과제.xlsx"));
    EXPECT_EQ(entries[1].label, "plain.xlsx");
    EXPECT_EQ(entries[2].kind, RecentMenuEntry::Separator);
    EXPECT_EQ(entries[3].kind, RecentMenuEntry::ClearList);
    EXPECT_EQ(entries[3].label, QStringLiteral("최근 파일 목록 삭제"));
}

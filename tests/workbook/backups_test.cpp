// Backup slots, rotation and retention.
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "support/temp_home.h"
#include "workbook/backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::workbook;

namespace {
void write_file(const QString& path, const QByteArray& data, const QDateTime& mtime = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.flush();
    if (mtime.isValid()) {
        ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
    }
}
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BackupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensure_app_data_dirs());
        workbook_path = QDir(home.path()).filePath(QStringLiteral("수업/과제.xlsx"));
    }
    // Fills slots 1..15 with "slot k" written `minutes_ago(k)` minutes ago.
    template <class F>
    void fill_slots(F minutes_ago) {
        const QDateTime now = QDateTime::currentDateTime();
        for (int k = 1; k <= MAX_BACKUPS; ++k)
            write_file(backup_slot_path(workbook_path, k), QByteArray("slot ") + QByteArray::number(k),
                       now.addSecs(-60 * minutes_ago(k)));
    }
    test::TempHome home;
    QString workbook_path;
};
}  // namespace

TEST_F(BackupsTest, SlotNamesFollowTheFileNameNotTheFolder) {
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).fileName(), QStringLiteral("과제_backup.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 2)).fileName(), QStringLiteral("과제_backup2.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 15)).fileName(), QStringLiteral("과제_backup15.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).absolutePath(), QFileInfo(backup_data_dir()).absoluteFilePath());
    EXPECT_EQ(backup_slot_path(workbook_path, 3), backup_slot_path(QStringLiteral("/elsewhere/과제.xlsx"), 3));
}

TEST_F(BackupsTest, CopiesFillTheLowestFreeSlotKeepingTheModificationTime) {
    const QDateTime saved = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    write_file(workbook_path, "v1", saved);
    ASSERT_TRUE(create_backup(workbook_path));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 1)), "v1");
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(),
              saved.toSecsSinceEpoch());
    write_file(workbook_path, "v2");
    ASSERT_TRUE(create_backup(workbook_path));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 2)), "v2");

    // After the cleanup removed slot 3 while slot 4 remains, the next copy lands in slot 3.
    fill_slots([](int k) { return 100 - k; });
    QFile::remove(backup_slot_path(workbook_path, 3));
    write_file(workbook_path, "gap");
    ASSERT_TRUE(create_backup(workbook_path));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 3)), "gap");
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 4)), "slot 4");
}

TEST_F(BackupsTest, SixteenthCopyDropsTheOldestAndShiftsTheRestDown) {
    fill_slots([](int k) { return 100 - k; });  // slot 1 oldest, slot 15 newest
    write_file(workbook_path, "new");
    ASSERT_TRUE(create_backup(workbook_path));
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k + 1)) << k;
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 15)), "new");
    EXPECT_FALSE(QFile::exists(backup_slot_path(workbook_path, 16)));
}

TEST_F(BackupsTest, FullSlotsNeverDeleteANewerCopyBeforeAnOlderOne) {
    // After gaps were refilled, slot 6 holds the oldest copy and slot 1 a newer one.
    fill_slots([](int k) { return k < 6 ? 20 - k : (k == 6 ? 500 : 200 - k); });
    write_file(workbook_path, "new");
    ASSERT_TRUE(create_backup(workbook_path));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k)) << k;
    for (int k = 6; k <= 14; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k + 1)) << k;
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 15)), "new");
}

TEST_F(BackupsTest, NoCopyOfAMissingWorkbook) {
    EXPECT_FALSE(create_backup(workbook_path));
    EXPECT_TRUE(QDir(backup_data_dir()).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupsTest, RetentionKeepsOnlyTheNewestFileOfAllWorkbooksForNinetyDays) {
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        int age_days;
        bool kept;
    };
    const Case cases[] = {
        {"a_backup.xlsx", 30, true},    // the newest of them all: 90 days
        {"b_backup3.xlsx", 31, false},  // another workbook's copy past 7 days
        {"a_backup2.xlsx", 45, false},
        {"c_backup.xlsx", 50, false},
        {"notes.xlsx", 400, true},      // not a backup name
        {"a_backup.txt", 400, true},
    };
    for (const auto& c : cases)
        write_file(QDir(backup_data_dir()).filePath(c.name), "x", now.addDays(-c.age_days));
    write_file(QDir(backup_data_dir()).filePath("d_backup5.xlsx"), "x", now.addDays(-6));  // fresh: kept
    // d_backup5 is now the newest; a_backup (30 days) falls under the 7-day rule.
    cleanup_old_backups(now);
    EXPECT_TRUE(QFile::exists(QDir(backup_data_dir()).filePath("d_backup5.xlsx")));
    EXPECT_FALSE(QFile::exists(QDir(backup_data_dir()).filePath("a_backup.xlsx")));
    QFile::remove(QDir(backup_data_dir()).filePath("d_backup5.xlsx"));

    for (const auto& c : cases)
        write_file(QDir(backup_data_dir()).filePath(c.name), "x", now.addDays(-c.age_days));
    cleanup_old_backups(now);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(QDir(backup_data_dir()).filePath(c.name)), c.kept) << c.name;

    // Past 90 days even the newest goes.
    cleanup_old_backups(now.addDays(61));
    EXPECT_FALSE(QFile::exists(QDir(backup_data_dir()).filePath("a_backup.xlsx")));
}

TEST_F(BackupsTest, OldLayoutCopiesInTheAppDataFolderAreDeletedWhateverTheirAge) {
    write_file(app_data_file("과제_backup3.xlsx"), "old layout");
    write_file(app_data_file("recent_files.json"), "[]");
    write_file(QDir(backup_data_dir()).filePath("과제_backup.xlsx"), "current");
    cleanup_all_old_backups();
    EXPECT_FALSE(QFile::exists(app_data_file("과제_backup3.xlsx")));
    EXPECT_TRUE(QFile::exists(app_data_file("recent_files.json")));
    EXPECT_TRUE(QFile::exists(QDir(backup_data_dir()).filePath("과제_backup.xlsx")));
}

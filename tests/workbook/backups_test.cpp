// Backup slots, rotation and retention.
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "support/temp_home.h"
#include "workbook/backups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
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

// How a copy comes to its slot: copied from the saved workbook, or taken from the new file while
// its save puts it on disk and placed once the save replaced the workbook.
enum class Maker { AfterTheSave, DuringTheSave };

// The file a save writes beside the workbook before renaming it over it.
QString new_file_of(const QString& workbook) {
    return QDir(QFileInfo(workbook).absolutePath()).filePath(QStringLiteral(".") + QFileInfo(workbook).fileName() +
                                                             QStringLiteral(".Abc123.tmp"));
}

void replace_with(const QString& from, const QString& to) {
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()));
}

// Saves `data` as the workbook (modified at `mtime` when valid) and backs it up `maker`'s way.
bool save_and_back_up(Maker maker, const QString& path, const QByteArray& data, const QDateTime& mtime = {}) {
    if (maker == Maker::AfterTheSave) {
        write_file(path, data, mtime);
        return create_backup(path);
    }
    const QString new_file = new_file_of(path);
    write_file(new_file, data, mtime);
    SaveBackup backup(path);
    backup.copier()(new_file);
    replace_with(new_file, path);
    return backup.place();
}

class BackupSlotsTest : public BackupsTest, public ::testing::WithParamInterface<Maker> {};

// The hidden files of the backup folder (copies under their temporary names).
QStringList hidden_backup_files() {
    return QDir(backup_data_dir()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}
}  // namespace

TEST_F(BackupsTest, SlotNamesFollowTheFileNameNotTheFolder) {
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).fileName(), QStringLiteral("과제_backup.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 2)).fileName(), QStringLiteral("과제_backup2.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 15)).fileName(), QStringLiteral("과제_backup15.xlsx"));
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).absolutePath(), QFileInfo(backup_data_dir()).absoluteFilePath());
    EXPECT_EQ(backup_slot_path(workbook_path, 3), backup_slot_path(QStringLiteral("/elsewhere/과제.xlsx"), 3));
}

TEST_P(BackupSlotsTest, CopiesFillTheLowestFreeSlotKeepingTheModificationTime) {
    const QDateTime saved = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    ASSERT_TRUE(save_and_back_up(GetParam(), workbook_path, "v1", saved));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 1)), "v1");
    EXPECT_EQ(QFileInfo(backup_slot_path(workbook_path, 1)).fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(),
              saved.toSecsSinceEpoch());
    ASSERT_TRUE(save_and_back_up(GetParam(), workbook_path, "v2"));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 2)), "v2");

    // After the cleanup removed slot 3 while slot 4 remains, the next copy lands in slot 3.
    fill_slots([](int k) { return 100 - k; });
    QFile::remove(backup_slot_path(workbook_path, 3));
    ASSERT_TRUE(save_and_back_up(GetParam(), workbook_path, "gap"));
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 3)), "gap");
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 4)), "slot 4");
}

TEST_P(BackupSlotsTest, SixteenthCopyDropsTheOldestAndShiftsTheRestDown) {
    fill_slots([](int k) { return 100 - k; });  // slot 1 oldest, slot 15 newest
    ASSERT_TRUE(save_and_back_up(GetParam(), workbook_path, "new"));
    for (int k = 1; k <= 14; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k + 1)) << k;
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 15)), "new");
    EXPECT_FALSE(QFile::exists(backup_slot_path(workbook_path, 16)));
}

TEST_P(BackupSlotsTest, FullSlotsNeverDeleteANewerCopyBeforeAnOlderOne) {
    // After gaps were refilled, slot 6 holds the oldest copy and slot 1 a newer one.
    fill_slots([](int k) { return k < 6 ? 20 - k : (k == 6 ? 500 : 200 - k); });
    ASSERT_TRUE(save_and_back_up(GetParam(), workbook_path, "new"));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k)) << k;
    for (int k = 6; k <= 14; ++k)
        EXPECT_EQ(read_file(backup_slot_path(workbook_path, k)), QByteArray("slot ") + QByteArray::number(k + 1)) << k;
    EXPECT_EQ(read_file(backup_slot_path(workbook_path, 15)), "new");
}

INSTANTIATE_TEST_SUITE_P(Makers, BackupSlotsTest, ::testing::Values(Maker::AfterTheSave, Maker::DuringTheSave),
                         [](const ::testing::TestParamInfo<Maker>& info) {
                             return info.param == Maker::AfterTheSave ? "AfterTheSave" : "DuringTheSave";
                         });

TEST_F(BackupsTest, ACopyTakenDuringASaveWaitsInTheBackupFolderAndIsNeverLost) {
    enum class Given { TheNewFile, AMissingFile, Nothing };
    struct Case {
        const char* name;
        Given copied;  // what the save handed the copier
        bool saved;    // the save replaced the workbook (else it failed or was stopped)
    };
    const Case cases[] = {
        {"copied and saved", Given::TheNewFile, true},
        {"copied, the save stopped", Given::TheNewFile, false},
        {"the copy failed: the saved file is copied", Given::AMissingFile, true},
        {"never copied: the saved file is copied", Given::Nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backup_data_dir()).removeRecursively();
        write_file(workbook_path, "old");
        const QString new_file = new_file_of(workbook_path);
        write_file(new_file, "new");
        {
            SaveBackup backup(workbook_path);
            if (c.copied != Given::Nothing)
                backup.copier()(c.copied == Given::TheNewFile ? new_file : new_file + QStringLiteral(".gone"));
            // Until the save is over the copy waits (on Linux without a name; elsewhere under the
            // name the clean-up of the folder knows), and no slot changes.
            for (const QString& name : hidden_backup_files())
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.copy\\.[A-Za-z0-9]{6}$")).match(name).hasMatch())
                    << name.toStdString();
            EXPECT_FALSE(QFile::exists(backup_slot_path(workbook_path, 1)));
            // What the copier got and what the save left differ here, to tell which one is kept.
            write_file(new_file, "new, as saved");
            if (c.saved) {
                replace_with(new_file, workbook_path);
                EXPECT_TRUE(backup.place());
            }
        }
        EXPECT_TRUE(hidden_backup_files().isEmpty()) << hidden_backup_files().join(' ').toStdString();
        if (c.saved) {
            EXPECT_EQ(read_file(backup_slot_path(workbook_path, 1)),
                      c.copied == Given::TheNewFile ? "new" : "new, as saved");
        } else {
            EXPECT_FALSE(QFile::exists(backup_slot_path(workbook_path, 1)));
            EXPECT_EQ(read_file(workbook_path), "old");
            QFile::remove(new_file);
        }
    }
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

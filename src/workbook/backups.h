// Rotating copies of workbooks in the "backups" folder of app_data_dir. Slots are per
// workbook file name (the folder of the workbook plays no part): 과제.xlsx has
// 과제_backup.xlsx, 과제_backup2.xlsx … 과제_backup15.xlsx (a stem too long for that is cut to
// fit). Every failure here is a diagnostic note only.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace sorvik::workbook {

class StagedCopy;

// The file of slot k (1 to MAX_BACKUPS) for a workbook path, in backup_data_dir().
QString backup_slot_path(const QString& excel_file, int slot);

// Copies the workbook (keeping its modification time) into its first free slot. With all
// slots taken, the slot with the oldest modification time is deleted, the slots after it
// move down by one and the copy lands in the last slot, so a newer copy is never deleted
// before an older one. Then cleanup_old_backups(). False when no copy was made.
bool create_backup(const QString& excel_file);

// A backup of a workbook taken from the new file of its save while the save puts that file on
// disk, so that the copy costs the save no time of its own:
//   SaveBackup backup(path);
//   store.modify(path, edit, ModifyOptions{..., backup.copier()});
//   if (saved) backup.place();
// The copy is written into a temporary file of the backup folder as every copy there is (one that
// a killed process left is removed by cleanup_old_backups), and only place() puts it in a slot:
// with the slot choice and rotation of create_backup, the saved file's times, and then
// cleanup_old_backups(). When the copy could not be made (or the save never called copier()),
// place() falls back to create_backup(). A SaveBackup that is never placed (the save failed or
// was stopped) removes its temporary file and changes no slot.
class SaveBackup {
public:
    explicit SaveBackup(const QString& excel_file);
    ~SaveBackup();
    SaveBackup(const SaveBackup&) = delete;
    SaveBackup& operator=(const SaveBackup&) = delete;

    // For ModifyOptions::while_syncing: copies the save's new file. Valid while this object lives.
    std::function<void(const QString& new_file)> copier();
    // After the save replaced the workbook: the copy goes into its slot. As create_backup, false
    // when no backup was made.
    bool place();

private:
    QString excel_file_;
    std::unique_ptr<StagedCopy> copy_;
};

// Deletes copies ("*_backup*.xlsx", all workbooks together) older than
// BACKUP_RETENTION_DAYS; the single newest of them all keeps LAST_BACKUP_RETENTION_DAYS.
// Copies into the folder that were cut off (remove_stray_copy_files) go too. `now` is the
// moment the ages are measured from.
void cleanup_old_backups(const QDateTime& now = QDateTime::currentDateTime());

// Deletes every "*_backup*.xlsx" lying directly in app_data_dir (a layout of old versions).
void cleanup_all_old_backups();

}  // namespace sorvik::workbook

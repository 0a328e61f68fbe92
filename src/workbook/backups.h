// Rotating copies of workbooks in the "backups" folder of app_data_dir. Slots are per
// workbook file name (the folder of the workbook plays no part): 과제.xlsx has
// 과제_backup.xlsx, 과제_backup2.xlsx … 과제_backup15.xlsx. Every failure here is a
// diagnostic note only.
#pragma once

#include <QDateTime>
#include <QString>

namespace sorvik::workbook {

// The file of slot k (1 to MAX_BACKUPS) for a workbook path, in backup_data_dir().
QString backup_slot_path(const QString& excel_file, int slot);

// Copies the workbook (keeping its modification time) into its first free slot. With all
// slots taken, the slot with the oldest modification time is deleted, the slots after it
// move down by one and the copy lands in the last slot, so a newer copy is never deleted
// before an older one. Then cleanup_old_backups(). False when no copy was made.
bool create_backup(const QString& excel_file);

// Deletes copies ("*_backup*.xlsx", all workbooks together) older than
// BACKUP_RETENTION_DAYS; the single newest of them all keeps LAST_BACKUP_RETENTION_DAYS.
// Copies into the folder that were cut off (".copy.XXXXXX", older than a minute and held by no
// live copy) go too. `now` is the moment the ages are measured from.
void cleanup_old_backups(const QDateTime& now = QDateTime::currentDateTime());

// Deletes every "*_backup*.xlsx" lying directly in app_data_dir (a layout of old versions).
void cleanup_all_old_backups();

}  // namespace sorvik::workbook

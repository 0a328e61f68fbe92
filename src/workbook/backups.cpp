#include "workbook/backups.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/logging.h"
#include "workbook/file_util.h"
#include "platform/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <mutex>

namespace sorvik::workbook {

namespace {
void note(const QString& text) { root_logger().info(text); }

// The UI thread and a worker may both back up; slot choice and rotation must not interleave.
std::mutex& backup_mutex() {
    static std::mutex m;
    return m;
}

QFileInfoList backup_files(const QString& folder) {
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*_backup*.xlsx")});
    dir.setFilter(QDir::Files | QDir::CaseSensitive);
    return dir.entryInfoList();
}

QDateTime mtime(const QString& path) { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); }
}  // namespace

QString backup_slot_path(const QString& excel_file, int slot) {
    const QFileInfo info(excel_file);
    const QString tail = QStringLiteral("_backup") + (slot == 1 ? QString() : QString::number(slot)) +
                         (info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix());
    // A workbook's name may take the whole of what a name may be: its stem is then cut (never
    // inside a character) so that the slot's name still is one, "_backup" and all.
    const int room = platform::kMaxFileNameBytes - static_cast<int>(tail.toUtf8().size());
    return QDir(backup_data_dir()).filePath(platform::cut_to_utf8_bytes(info.completeBaseName(), room) + tail);
}

namespace {
// Under the backup mutex: the workbook's first free slot, or with all slots taken the last one
// after the oldest copy was deleted and the slots after it moved down; `write` puts the copy at
// the slot's path. Then cleanup_old_backups(). False when no copy was made.
bool put_in_slot(const QString& excel_file, const std::function<bool(const QString& dest, QString* error)>& write) {
    bool made = false;
    {
        std::lock_guard lock(backup_mutex());
        if (excel_file.isEmpty() || !QFileInfo(excel_file).isFile()) {
            note(QStringLiteral("No backup: no file at %1").arg(excel_file));
            return false;
        }
        QDir().mkpath(backup_data_dir());
        int target = 0;
        for (int k = 1; k <= MAX_BACKUPS; ++k) {
            if (!QFileInfo::exists(backup_slot_path(excel_file, k))) {
                target = k;
                break;
            }
        }
        if (target == 0) {
            // All slots are taken: drop the oldest copy and close the gap it leaves.
            int oldest = 1;
            QDateTime oldest_time = mtime(backup_slot_path(excel_file, 1));
            for (int k = 2; k <= MAX_BACKUPS; ++k) {
                const QDateTime t = mtime(backup_slot_path(excel_file, k));
                if (t < oldest_time) {
                    oldest = k;
                    oldest_time = t;
                }
            }
            if (!QFile::remove(backup_slot_path(excel_file, oldest))) {
                note(QStringLiteral("Backup rotation: cannot delete %1").arg(backup_slot_path(excel_file, oldest)));
                return false;
            }
            for (int k = oldest + 1; k <= MAX_BACKUPS; ++k) {
                if (!QFile::rename(backup_slot_path(excel_file, k), backup_slot_path(excel_file, k - 1))) {
                    note(QStringLiteral("Backup rotation: cannot move %1").arg(backup_slot_path(excel_file, k)));
                    return false;
                }
            }
            target = MAX_BACKUPS;
        }
        QString err;
        const QString dest = backup_slot_path(excel_file, target);
        if (write(dest, &err)) {
            note(QStringLiteral("Backup created: %1").arg(dest));
            made = true;
        } else {
            note(QStringLiteral("Backup failed: %1").arg(err));
        }
    }
    cleanup_old_backups();
    return made;
}
}  // namespace

bool create_backup(const QString& excel_file) {
    return put_in_slot(excel_file, [&](const QString& dest, QString* error) {
        return copy_file_keeping_times(excel_file, dest, true, error);
    });
}

SaveBackup::SaveBackup(const QString& excel_file)
    : excel_file_(excel_file), copy_(std::make_unique<StagedCopy>(backup_data_dir())) {}

SaveBackup::~SaveBackup() = default;

std::function<void(const QString&)> SaveBackup::copier() {
    return [this](const QString& new_file) {
        // A copy that fails leaves nothing behind; place() then copies the saved file.
        QDir().mkpath(backup_data_dir());
        (void)copy_->copy_from(new_file);
    };
}

bool SaveBackup::place() {
    if (!copy_->ready()) return create_backup(excel_file_);
    return put_in_slot(excel_file_, [&](const QString& dest, QString* error) {
        const QFileInfo saved(excel_file_);
        return copy_->place(dest, true, saved.fileTime(QFileDevice::FileAccessTime),
                            saved.fileTime(QFileDevice::FileModificationTime), error);
    });
}

void cleanup_old_backups(const QDateTime& now) {
    std::lock_guard lock(backup_mutex());
    remove_stray_copy_files(backup_data_dir(), now);
    const QFileInfoList files = backup_files(backup_data_dir());
    if (files.isEmpty()) return;
    int newest = 0;
    for (int i = 1; i < files.size(); ++i)
        if (files[i].fileTime(QFileDevice::FileModificationTime) >
            files[newest].fileTime(QFileDevice::FileModificationTime))
            newest = i;
    for (int i = 0; i < files.size(); ++i) {
        const int days = i == newest ? LAST_BACKUP_RETENTION_DAYS : BACKUP_RETENTION_DAYS;
        if (files[i].fileTime(QFileDevice::FileModificationTime) < now.addDays(-days)) {
            if (QFile::remove(files[i].absoluteFilePath()))
                note(QStringLiteral("Old backup deleted: %1").arg(files[i].absoluteFilePath()));
            else
                note(QStringLiteral("Cannot delete old backup %1").arg(files[i].absoluteFilePath()));
        }
    }
}

void cleanup_all_old_backups() {
    for (const QFileInfo& f : backup_files(app_data_dir())) {
        if (QFile::remove(f.absoluteFilePath()))
            note(QStringLiteral("Old backup deleted: %1").arg(f.absoluteFilePath()));
        else
            note(QStringLiteral("Cannot delete old backup %1").arg(f.absoluteFilePath()));
    }
}

}  // namespace sorvik::workbook

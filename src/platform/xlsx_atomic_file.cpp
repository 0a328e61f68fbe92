// The temporary file of a save and its commit (see xlsx_atomic_file.h).
#include "platform/xlsx_atomic_file.h"

#include "platform/thread_share.h"
#include "platform/xlsx_workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sorvik::platform::xlsx::detail {

namespace {
// Hands options.while_syncing to a worker thread (done before the group goes), or to the thread
// that waits for the group when no worker takes it first.
void start_reader(TaskGroup& group, const SaveOptions& options, const QString& path) {
    if (!options.while_syncing) return;
    SaveSteps* steps = options.steps;
    group.run([&callback = options.while_syncing, path, steps] {
        QElapsedTimer timer;
        timer.start();
        try {
            callback(path);
        } catch (...) {
            // A reader beside the save never fails the save.
        }
        if (steps) steps->beside_fsync = seconds_of(timer);
    });
}
}  // namespace

Status AtomicFile::open(const QString& target) {
    target_ = target;
    const QFileInfo info(target);
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return err(ErrorCode::WriteFailed, QStringLiteral("The folder %1 does not exist").arg(dir.path()));
    if (info.exists() && !info.isFile())
        return err(ErrorCode::WriteFailed, QStringLiteral("%1 is not a file").arg(target));
    tmp_ = std::make_unique<QTemporaryFile>(save_temporary_template(target));
    tmp_->setAutoRemove(true);
    if (!tmp_->open())
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("Cannot create a temporary file in %1: %2").arg(dir.path(), tmp_->errorString()));
    // Opening the workbook again removes what a killed save left; this one is alive.
    hold_ = TemporaryHold(*tmp_);
    return {};
}

Status AtomicFile::commit(const SaveOptions& options) {
    const QFileInfo info(target_);
    const QDir dir = info.absoluteDir();
    QTemporaryFile& tmp = *tmp_;
    if (!tmp.flush())
        return err(ErrorCode::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(tmp.fileName(), tmp.errorString()));
    // The file is complete: its reader runs while the disk takes it, and is done before the rename
    // (also when the fsync fails: leaving this block waits for it).
    {
        TaskGroup reader;
        start_reader(reader, options, tmp.fileName());
        QElapsedTimer timer;
        timer.start();
#ifdef Q_OS_UNIX
        const bool synced = ::fsync(tmp.handle()) == 0;
#else
        const bool synced = true;
#endif
        if (options.steps) options.steps->fsync = seconds_of(timer);
        reader.wait();  // also when the fsync failed: the reader is done with the file before it goes
        if (!synced) return err(ErrorCode::WriteFailed, QStringLiteral("Cannot flush %1 to disk").arg(tmp.fileName()));
    }
    const QFileDevice::Permissions perms =
        info.exists() ? QFile::permissions(target_)
                      : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther | QFileDevice::ReadUser | QFileDevice::WriteUser);
    tmp.setPermissions(perms);
    const QString tmp_name = tmp.fileName();
    tmp.close();

    if (options.before_replace && !options.before_replace())
        return err(ErrorCode::WriteFailed, QStringLiteral("The save was stopped before replacing %1").arg(target_));

    QElapsedTimer timer;
    timer.start();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(tmp_name).toStdString()),
                            std::filesystem::path(QFile::encodeName(info.absoluteFilePath()).toStdString()), ec);
    if (ec)
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("Cannot replace %1: %2").arg(target_, QString::fromLocal8Bit(ec.message().c_str())));
    tmp.setAutoRemove(false);
    hold_.release();
#ifdef Q_OS_UNIX
    const QByteArray native_dir = QFile::encodeName(dir.absolutePath());
    const int fd = ::open(native_dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
    if (options.steps) options.steps->replace = seconds_of(timer);
    return {};
}

}  // namespace sorvik::platform::xlsx::detail

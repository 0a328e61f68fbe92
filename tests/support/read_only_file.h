// Makes a file that cannot be replaced or changed for the life of the object: the file read-only
// and its folder too, so that it can be neither written nor renamed over. Permission bits do not
// stop root: a test that uses this runs its cases as the ordinary user under root
// (SORVIK_AS_ORDINARY_USER, support/ordinary_user_rerun.h), and made() is false for root.
#pragma once

#include "support/ordinary_user_rerun.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>

#include <unistd.h>

namespace sorvik::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path), folder_(QFileInfo(path).absolutePath()) {
        if (::geteuid() == 0) return;
        old_ = QFile::permissions(folder_);
        made_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
                QFile::setPermissions(path_, QFileDevice::ReadOwner);
    }
    ~ReadOnlyFile() {
        if (old_) {
            QFile::setPermissions(folder_, *old_);
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool made() const { return made_; }

private:
    QString path_, folder_;
    bool made_ = false;
    std::optional<QFileDevice::Permissions> old_;
};

}  // namespace sorvik::test

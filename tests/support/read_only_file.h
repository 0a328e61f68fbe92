// Makes a file that cannot be replaced or changed for the life of the object: its folder read-only
// for an ordinary user, the file immutable (chattr +i) for root, whom permissions do not stop.
// made() is false where neither works (the test then says it skipped that case).
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <optional>

#include <unistd.h>

namespace sorvik::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path), folder_(QFileInfo(path).absolutePath()) {
        if (geteuid() == 0) {
            immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
            made_ = immutable_;
        } else {
            old_ = QFile::permissions(folder_);
            made_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
                    QFile::setPermissions(path_, QFileDevice::ReadOwner);
        }
    }
    ~ReadOnlyFile() {
        if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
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
    bool made_ = false, immutable_ = false;
    std::optional<QFileDevice::Permissions> old_;
};

}  // namespace sorvik::test

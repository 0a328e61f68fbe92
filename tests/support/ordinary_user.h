// The ordinary user that the tests of permission bits run their cases as: "nobody" when the tests
// run as root (whom permission bits do not stop), else the user they run as. A case runs in a
// child process (PausedChild::start with as_ordinary_user), on files and folders given to that
// user beforehand.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::test {

struct OrdinaryUser {
    uid_t uid;
    gid_t gid;
};

inline OrdinaryUser ordinary_user() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? OrdinaryUser{nobody->pw_uid, nobody->pw_gid} : OrdinaryUser{65534, 65534};
}

// Makes the file or folder the ordinary user's, with the permission bits `mode`.
inline bool give_to_ordinary_user(const QString& path, mode_t mode) {
    const OrdinaryUser user = ordinary_user();
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() == 0 && ::chown(native.constData(), user.uid, user.gid) != 0) return false;
    return ::chmod(native.constData(), mode) == 0;
}

// A folder of the ordinary user's (mode 0755) in the system's temporary folder, removed with the
// object; the folders above it let that user in.
class OrdinaryUserFolder {
public:
    OrdinaryUserFolder() {
        made_ = dir_.isValid() && give_to_ordinary_user(dir_.path(), 0755);
    }
    OrdinaryUserFolder(const OrdinaryUserFolder&) = delete;
    OrdinaryUserFolder& operator=(const OrdinaryUserFolder&) = delete;
    bool made() const { return made_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QTemporaryDir dir_;
    bool made_ = false;
};

}  // namespace sorvik::test

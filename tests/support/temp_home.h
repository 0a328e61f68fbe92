// A fresh HOME folder for one test: the program's app-data folder lands inside it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace sorvik::test {

class TempHome {
public:
    TempHome() : old_(qgetenv("HOME")) { qputenv("HOME", dir_.path().toUtf8()); }
    ~TempHome() { qputenv("HOME", old_); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

}  // namespace sorvik::test

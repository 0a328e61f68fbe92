// Whole small files read and written by tests (settings files, prompts, sound bytes), and the
// names and links they stand under.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace sorvik::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes, making the folder; false when it cannot.
inline bool write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file name of exactly `bytes` bytes of UTF-8 ending in `extension`: Korean letters with a
// space after every fourth, padded with ASCII letters where three bytes no longer fit.
inline QString name_of_utf8_bytes(int bytes, const QString& extension) {
    QString name;
    int used = static_cast<int>(extension.toUtf8().size());
    for (int k = 0; used + 3 <= bytes; ++k) {
        const bool space = k % 5 == 4;
        name += space ? QChar(u' ') : QChar(0xAC00 + k % 100);  // 가, 각, 갂 …
        used += space ? 1 : 3;
    }
    while (used < bytes) {
        name += QLatin1Char('a');
        ++used;
    }
    return name + extension;
}

// The text of the symbolic link; empty when it is none.
inline QString link_text(const QString& link) {
    char buf[4096] = {};
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, static_cast<qsizetype>(n)));
}

}  // namespace sorvik::test

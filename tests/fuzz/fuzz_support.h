// What the fuzz targets share: files of this process in memory-backed storage, and an app-data
// folder of their own for the targets that read the program's stored state.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace sorvik::fuzz {

// A file name of this process, in memory-backed storage where the system has it.
inline QString scratch(const char* name) {
    static const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/sorvik-fuzz-%2-%3").arg(dir).arg(::getpid()).arg(QString::fromLatin1(name));
}

// Writes the bytes as the whole file; false when it cannot.
inline bool put_file(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

// Points HOME at a fresh folder of this process, so that the app-data folder of the program
// lies inside it; called once, from LLVMFuzzerInitialize.
inline void use_scratch_home() {
    const QString home = scratch("home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    ::setenv("HOME", home.toLocal8Bit().constData(), 1);
}

// Empties the app-data folder between inputs: no input sees what an earlier one left.
inline void clear_folder(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
}

// An input: its first byte chooses one of `count` readers ('a' the first, 'b' the second, and
// so on; every other byte one of them too), the rest is the file's content.
struct Choice {
    unsigned reader = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

inline Choice choose(const std::uint8_t* data, std::size_t size, unsigned count) {
    if (size == 0) return {count, data, 0};  // no reader
    return {static_cast<std::uint8_t>(data[0] - 'a') % count, data + 1, size - 1};
}

// A broken property: the fuzzer reports it as a crash and keeps the input.
[[noreturn]] inline void finding() { __builtin_trap(); }

}  // namespace sorvik::fuzz

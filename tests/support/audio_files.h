// Sound files for the speech and audio tests: tone MP3s as the development server makes them,
// and the length of a file as libsndfile and `lame --decode` read it.
#pragma once

#include "devserver/speech_endpoints.h"
#include "platform/audio.h"
#include "support/small_files.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace sorvik::test {

// One MP3 frame of MPEG-2 layer III at 24 kHz.
inline constexpr long long kMp3FrameSamples = 576;

inline bool write_bytes(const QString& path, const std::string& data) {
    return write_bytes(path, QByteArray::fromStdString(data));
}

// A tone MP3 of `ms` milliseconds at `path`.
inline bool write_tone_mp3(const QString& path, int ms) {
    const std::string mp3 = dev::make_tone_mp3(ms);
    return !mp3.empty() && write_bytes(path, mp3);
}

inline long long sndfile_frames(const QString& path) { return platform::sound_info(path.toStdString()).frames; }

// Samples that `lame --decode` writes for an MP3 (mono 16-bit WAV, 44-byte header); -1 on failure.
inline long long lame_decoded_frames(const QString& mp3) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("decoded.wav");
    QProcess p;
    p.start("lame", {"--quiet", "--decode", mp3, wav});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    const platform::SoundInfo info = platform::sound_info(wav.toStdString());
    return info.frames;
}

}  // namespace sorvik::test

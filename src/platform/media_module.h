// The libraries that only later windows need - libsndfile and SDL2_mixer for speech files and voice
// clips, poppler for the pictures of cover pages - live in a module of their own (sorvik_media,
// beside the program), loaded when one of them is first used. The program then starts without
// loading them and the libraries they bring along.
#pragma once

#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace sorvik::platform {

struct SoundInfo;  // platform/audio.h

inline constexpr int kMediaApiVersion = 2;

// What the module does, as plain functions (the module and the program are built together).
struct MediaApi {
    int version;
    // The parts joined into the bytes of one MP3 file: the program writes them where they go
    // (atomic_file.h), so the module never writes a file in place. "" on success, else the reason.
    std::string (*join_to_mp3)(const std::vector<std::string>& parts, std::string& mp3);
    SoundInfo (*sound_info)(const std::string& path);
    void* (*clip_create)();
    void (*clip_destroy)(void* clip);
    bool (*clip_play)(void* clip, const std::string& path, std::string& error);
    void (*clip_pause)(void* clip);
    void (*clip_stop)(void* clip);
    bool (*clip_playing)(const void* clip);
    bool (*clip_paused)(const void* clip);
    QImage (*pdf_first_page)(const QString& pdf, int dpi);
};

// The module's table, loading the module on the first call (from any thread); null when it cannot
// be loaded, with the reason in `why` (when given).
const MediaApi* media_api(std::string* why = nullptr);

// The first page of a PDF drawn at `dpi` (poppler); a null image when it cannot be read or drawn,
// or the module cannot be loaded.
QImage pdf_first_page(const QString& pdf, int dpi);

}  // namespace sorvik::platform

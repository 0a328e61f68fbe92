// Inside the media module: what it does with libsndfile, SDL2_mixer and poppler, behind the table
// of platform/media_module.h.
#pragma once

#include "platform/audio.h"

#include <QImage>
#include <QString>
#include <string>
#include <vector>

namespace sorvik::platform::media {

// The parts joined into the bytes of one MP3 file in `mp3`; "" on success, else the reason.
std::string join_to_mp3(const std::vector<std::string>& parts, std::string& mp3);
SoundInfo sound_info(const std::string& path);

// One clip at a time on one mixer channel; the mixer opens at the first play.
class Clip {
public:
    Clip() = default;
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    bool play(const std::string& path);
    void pause();
    void stop();
    bool playing() const;
    bool paused() const;
    const std::string& error() const { return error_; }

private:
    bool open_mixer();
    void free_chunk();

    bool opened_ = false;
    int channel_ = -1;
    void* chunk_ = nullptr;  // Mix_Chunk
    std::string error_;
};

// The first page of a PDF at `dpi`; a null image when it cannot be read or drawn.
QImage pdf_first_page(const QString& pdf, int dpi);

}  // namespace sorvik::platform::media

// Audio files and clips: joining MP3 parts into one MP3 file (libsndfile), and playing a
// short clip (SDL2_mixer), both done by the media module (platform/media_module.h), which is
// loaded at the first use. Nothing here knows the program.
#pragma once

#include <string>
#include <vector>

namespace sorvik::platform {

// Reads every part as 32-bit float samples, joins them in order along time and writes the
// result to `target` as MP3 (MPEG layer III) at the sample rate of the last part read. The
// module encodes the file in memory and it is written through atomic_file.h, so an existing
// `target` stays whole when anything fails, a link to it stays a link, and a file this user may
// not write is left alone. Returns "" on success, else the reason; a failure to write `target`
// also sets *error_number to the system's error number (atomic_file.h), when given.
std::string join_to_mp3(const std::vector<std::string>& parts, const std::string& target, int* error_number = nullptr);

// Frames and sample rate of a sound file as libsndfile reads it; frames < 0 when it cannot.
struct SoundInfo {
    long long frames = -1;
    int samplerate = 0;
    int channels = 0;
};
SoundInfo sound_info(const std::string& path);

// One clip at a time on one mixer channel. The mixer opens at the first load; a clip that
// cannot be loaded or played is not played.
class ClipPlayer {
public:
    ClipPlayer();
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;

    // Stops what plays, loads `path` and plays it from the start. False when it cannot.
    bool play(const std::string& path);
    void pause();
    void stop();
    // The channel is busy; SDL counts a paused channel as playing.
    bool playing() const;
    bool paused() const;
    // The reason of the last failure.
    const std::string& error() const { return error_; }

private:
    void* clip_ = nullptr;  // the media module's player, made at the first play
    std::string error_;
};

}  // namespace sorvik::platform

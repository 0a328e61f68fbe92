/*
 * Passes sound work on to the function table from media_api() and turns a missing table into a
 * default result or a reason. A ClipPlayer gets its handle at the first play() and keeps it for
 * later clips. Until then pause() and stop() do nothing, and both queries answer false.
 */
#include "platform/audio.h"

#include "platform/atomic_file.h"
#include "platform/media_module.h"

namespace sorvik::platform {

SoundInfo sound_info(const std::string& path) {
    const MediaApi* api = media_api();
    return api ? api->sound_info(path) : SoundInfo{};
}

// The MP3 is built in a string first, so a failed encoding returns before the target is touched
// and leaves *error_number at 0.
std::string join_to_mp3(const std::vector<std::string>& parts, const std::string& target, int* error_number) {
    if (error_number) *error_number = 0;
    std::string why;
    const MediaApi* api = media_api(&why);
    if (!api) return why;
    std::string mp3;
    if (std::string failure = api->join_to_mp3(parts, mp3); !failure.empty()) return failure;
    QString error;
    if (!write_file_atomically(QString::fromStdString(target), QByteArray::fromStdString(mp3), &error, std::nullopt,
                               error_number))
        return error.toStdString();
    return {};
}

// ---- clips: the player of the module, made at the first play ----

ClipPlayer::ClipPlayer() = default;

ClipPlayer::~ClipPlayer() {
    if (clip_) media_api()->clip_destroy(clip_);
}

bool ClipPlayer::play(const std::string& path) {
    // clip_ is set only after media_api() gave a table, so the other methods test clip_ alone.
    if (!clip_) {
        const MediaApi* api = media_api(&error_);
        if (!api) return false;
        clip_ = api->clip_create();
    }
    return media_api()->clip_play(clip_, path, error_);
}

void ClipPlayer::pause() {
    if (clip_) media_api()->clip_pause(clip_);
}

void ClipPlayer::stop() {
    if (clip_) media_api()->clip_stop(clip_);
}

bool ClipPlayer::playing() const { return clip_ && media_api()->clip_playing(clip_); }

bool ClipPlayer::paused() const { return clip_ && media_api()->clip_paused(clip_); }

}  // namespace sorvik::platform

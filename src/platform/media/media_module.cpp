// The entry of the media module: its table of functions, which the program finds by name.
#include "platform/media_module.h"
#include "platform/media/media_parts.h"

namespace {

using namespace sorvik::platform;

// The clip crosses the module boundary as a bare pointer, and clip_destroy deletes it here, so
// that new and delete come from the same module.
void* clip_create() { return new media::Clip; }
void clip_destroy(void* clip) { delete static_cast<media::Clip*>(clip); }
bool clip_play(void* clip, const std::string& path, std::string& error) {
    auto* c = static_cast<media::Clip*>(clip);
    const bool played = c->play(path);
    // `error` is left as it was when the clip starts.
    if (!played) error = c->error();
    return played;
}
void clip_pause(void* clip) { static_cast<media::Clip*>(clip)->pause(); }
void clip_stop(void* clip) { static_cast<media::Clip*>(clip)->stop(); }
bool clip_playing(const void* clip) { return static_cast<const media::Clip*>(clip)->playing(); }
bool clip_paused(const void* clip) { return static_cast<const media::Clip*>(clip)->paused(); }

// Filled by position, so the order must follow the fields of MediaApi.
const MediaApi kApi{kMediaApiVersion, &media::join_to_mp3, &media::sound_info, &clip_create, &clip_destroy, &clip_play,
                    &clip_pause,      &clip_stop,          &clip_playing,      &clip_paused, &media::pdf_first_page};

}  // namespace

// C linkage keeps the name unmangled, so that a lookup by plain string finds it.
extern "C" Q_DECL_EXPORT const MediaApi* sorvik_media_api() { return &kApi; }

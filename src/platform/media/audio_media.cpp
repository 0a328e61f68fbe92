// The audio half of the media module: libsndfile and SDL2_mixer, loaded by the program only when
// a part of it first joins or plays audio (see platform/media_module.h).
#include "platform/media/media_parts.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sorvik::platform::media {

namespace {

// Closes the handle on every early return of the functions below; code that closes it by hand must
// null `f` to avoid a second close.
struct SndFile {
    SNDFILE* f = nullptr;
    ~SndFile() {
        if (f) sf_close(f);
    }
};

// With a null handle libsndfile gives the reason of the last failed open, when there is no handle
// to ask.
std::string sf_reason(SNDFILE* f) { return sf_strerror(f); }

// An MP3 file being made in memory, as libsndfile's virtual file: it writes, seeks back to fill
// in what it wrote first, and may read back.
struct MemoryFile {
    std::string bytes;
    sf_count_t at = 0;

    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t length(void* user) { return static_cast<sf_count_t>(of(user).bytes.size()); }
    // The position may lie past the end, where a later write grows the buffer, but not before the
    // start: with 100 bytes, SEEK_END and -128 give -1 and leave `at` unchanged.
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& f = of(user);
        const sf_count_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? length(user) : 0;
        if (base + offset < 0) return -1;
        f.at = base + offset;
        return f.at;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        MemoryFile& f = of(user);
        const sf_count_t size = length(user);
        // Clamped at both ends: with 100 bytes and `at` 90, a request for 64 returns 10; with `at`
        // 120 the difference is negative and the result is 0.
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f.at));
        if (n > 0) std::memcpy(out, f.bytes.data() + f.at, static_cast<std::size_t>(n));
        f.at += n;
        return n;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user) {
        MemoryFile& f = of(user);
        const auto end = static_cast<std::size_t>(f.at + count);
        // Grows only when the write passes the end. Four bytes at 0 of a 1000-byte buffer
        // overwrite in place and keep its size; four bytes at 998 make it 1002.
        if (end > f.bytes.size()) f.bytes.resize(end);
        std::memcpy(f.bytes.data() + f.at, in, static_cast<std::size_t>(count));
        f.at += count;
        return count;
    }
    static sf_count_t tell(void* user) { return of(user).at; }
};

}  // namespace

SoundInfo sound_info(const std::string& path) {
    SF_INFO info{};
    SndFile in;
    in.f = sf_open(path.c_str(), SFM_READ, &info);
    if (!in.f) return {};
    return SoundInfo{static_cast<long long>(info.frames), info.samplerate, info.channels};
}

std::string join_to_mp3(const std::vector<std::string>& parts, std::string& mp3) {
    if (parts.empty()) return "no parts to join";
    std::vector<float> samples;
    int samplerate = 0;
    int channels = 0;
    for (const std::string& part : parts) {
        SF_INFO info{};
        SndFile in;
        in.f = sf_open(part.c_str(), SFM_READ, &info);
        if (!in.f) return "cannot read " + part + ": " + sf_reason(nullptr);
        // Zero channels means no part has been read yet, so the first part sets the count that the
        // others must match.
        if (channels != 0 && info.channels != channels) return "the parts differ in their channels: " + part;
        channels = info.channels;
        samplerate = info.samplerate;
        // Only saves reallocations; the loop below decides how many samples are really taken.
        if (info.frames > 0) samples.reserve(samples.size() + size_t(info.frames) * size_t(info.channels));
        // Read in blocks: an MP3's frame count is an estimate.
        std::vector<float> block(size_t(4096) * size_t(info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(in.f, block.data(), 4096);
            if (got <= 0) break;
            // `got` counts frames, not floats: 1000 stereo frames append 2000 values.
            samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
        }
        // The loop ends alike at the end of the file and on a read error, so the error state is
        // what tells a complete part from a broken one.
        if (sf_error(in.f) != SF_ERR_NO_ERROR) return "cannot read " + part + ": " + sf_reason(in.f);
    }
    if (samples.empty()) return "the parts hold no audio";

    SF_INFO out_info{};
    out_info.samplerate = samplerate;
    out_info.channels = channels;
    out_info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
    // Declared before `out` so that it is destroyed after it: on an early return, closing the
    // encoder may still write into this buffer.
    MemoryFile file;
    SndFile out;
    out.f = sf_open_virtual(&io, SFM_WRITE, &out_info, &file);
    if (!out.f) return "cannot encode the MP3: " + sf_reason(nullptr);
    // Samples are interleaved, so 88200 floats in two channels are 44100 frames. The empty check
    // above also ensures that `channels` is not zero here.
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    if (sf_writef_float(out.f, samples.data(), frames) != frames) return "cannot encode the MP3: " + sf_reason(out.f);
    // Closed by hand because the encoder writes its last data on closing; the bytes are complete
    // only afterwards, and a failure here can still be reported.
    const int closed = sf_close(out.f);
    out.f = nullptr;
    if (closed != 0) return "cannot finish the MP3";
    // The caller's string is touched only on full success.
    mp3 = std::move(file.bytes);
    return {};
}

// ---- clips ----

Clip::~Clip() {
    // Halts the channel and frees the chunk while the mixer is still open, as SDL_mixer requires.
    stop();
    if (opened_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // SDL keeps state of its own (the error text of a failed load among it) until SDL_Quit;
    // nothing else of the program uses SDL.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool Clip::open_mixer() {
    // The mixer stays open between clips, until the destructor.
    if (opened_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        SDL_Quit();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        error_ = Mix_GetError();
        // Undoes the audio start, so `opened_` stays false with nothing held and the next play can
        // try again from the beginning.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;
    return true;
}

void Clip::free_chunk() {
    if (chunk_) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
        chunk_ = nullptr;
    }
}

bool Clip::play(const std::string& path) {
    // The previous clip ends first, even if the new file then turns out to be unplayable.
    stop();
    if (!open_mixer()) return false;
    // The file is opened and closed here: SDL_mixer 2.6 does not free it on every failure.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error_ = SDL_GetError();
        return false;
    }
    // The 0 leaves closing the file to the next line. The chunk holds the decoded sound, so the
    // file is not needed during playback.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (!chunk) {
        error_ = Mix_GetError();
        return false;
    }
    chunk_ = chunk;
    // -1 takes the first free channel, and 0 repeats means the clip plays once.
    channel_ = Mix_PlayChannel(-1, chunk, 0);
    if (channel_ < 0) {
        error_ = Mix_GetError();
        free_chunk();
        return false;
    }
    return true;
}

void Clip::pause() {
    if (opened_ && channel_ >= 0) Mix_Pause(channel_);
}

void Clip::stop() {
    if (opened_ && channel_ >= 0) Mix_HaltChannel(channel_);
    // With the channel reset and the chunk pointer nulled, a repeated stop does nothing.
    channel_ = -1;
    free_chunk();
}

// Mix_Playing does not look at pausing, so a paused clip counts as playing too; use paused() to
// tell them apart. After a natural end this turns false, though the chunk stays until the next
// stop.
bool Clip::playing() const { return opened_ && channel_ >= 0 && Mix_Playing(channel_) != 0; }

bool Clip::paused() const { return opened_ && channel_ >= 0 && Mix_Paused(channel_) != 0; }

}  // namespace sorvik::platform::media

// The audio half of the media module: libsndfile and SDL2_mixer, loaded by the program only when
// a part of it first joins or plays audio (see platform/media_module.h).
#include "platform/media/media_parts.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace sorvik::platform::media {

namespace {

struct SndFile {
    SNDFILE* f = nullptr;
    ~SndFile() {
        if (f) sf_close(f);
    }
};

std::string sf_reason(SNDFILE* f) { return sf_strerror(f); }

// A free name beside `target` (UTF-8) for the file being written.
std::string temporary_beside(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device rd;
    std::string candidate;
    for (int i = 0; i < 100; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", unsigned(rd()));
        candidate = dir + "." + name + "." + tag + ".part";
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::u8path(candidate), ec)) break;
    }
    return candidate;
}

}  // namespace

SoundInfo sound_info(const std::string& path) {
    SF_INFO info{};
    SndFile in;
    in.f = sf_open(path.c_str(), SFM_READ, &info);
    if (!in.f) return {};
    return SoundInfo{static_cast<long long>(info.frames), info.samplerate, info.channels};
}

std::string join_to_mp3(const std::vector<std::string>& parts, const std::string& target) {
    namespace fs = std::filesystem;
    if (parts.empty()) return "no parts to join";
    std::vector<float> samples;
    int samplerate = 0;
    int channels = 0;
    for (const std::string& part : parts) {
        SF_INFO info{};
        SndFile in;
        in.f = sf_open(part.c_str(), SFM_READ, &info);
        if (!in.f) return "cannot read " + part + ": " + sf_reason(nullptr);
        if (channels != 0 && info.channels != channels) return "the parts differ in their channels: " + part;
        channels = info.channels;
        samplerate = info.samplerate;
        if (info.frames > 0) samples.reserve(samples.size() + size_t(info.frames) * size_t(info.channels));
        // Read in blocks: an MP3's frame count is an estimate.
        std::vector<float> block(size_t(4096) * size_t(info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(in.f, block.data(), 4096);
            if (got <= 0) break;
            samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
        }
        if (sf_error(in.f) != SF_ERR_NO_ERROR) return "cannot read " + part + ": " + sf_reason(in.f);
    }
    if (samples.empty()) return "the parts hold no audio";

    const std::string temp_name = temporary_beside(target);
    const fs::path final_path = fs::u8path(target);
    const fs::path temp = fs::u8path(temp_name);
    SF_INFO out_info{};
    out_info.samplerate = samplerate;
    out_info.channels = channels;
    out_info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    std::string failure;
    {
        SndFile out;
        out.f = sf_open(temp_name.c_str(), SFM_WRITE, &out_info);
        if (!out.f) return "cannot write " + target + ": " + sf_reason(nullptr);
        const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
        if (sf_writef_float(out.f, samples.data(), frames) != frames) failure = "cannot write " + target + ": " + sf_reason(out.f);
        if (sf_close(out.f) != 0 && failure.empty()) failure = "cannot finish " + target;
        out.f = nullptr;
    }
    std::error_code ec;
    if (failure.empty()) {
        fs::rename(temp, final_path, ec);
        if (ec) failure = "cannot rename the new file to " + target + ": " + ec.message();
    }
    if (!failure.empty()) fs::remove(temp, ec);
    return failure;
}

// ---- clips ----

Clip::~Clip() {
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
    if (opened_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        SDL_Quit();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        error_ = Mix_GetError();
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
    stop();
    if (!open_mixer()) return false;
    // The file is opened and closed here: SDL_mixer 2.6 does not free it on every failure.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error_ = SDL_GetError();
        return false;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (!chunk) {
        error_ = Mix_GetError();
        return false;
    }
    chunk_ = chunk;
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
    channel_ = -1;
    free_chunk();
}

bool Clip::playing() const { return opened_ && channel_ >= 0 && Mix_Playing(channel_) != 0; }

bool Clip::paused() const { return opened_ && channel_ >= 0 && Mix_Paused(channel_) != 0; }

}  // namespace sorvik::platform::media

// The cost of joining the speech parts of one audio file: 1 and 10 parts of 4 s of 24 kHz mono
// MP3 joined by platform::join_to_mp3, beside a plain libsndfile decode of the same parts and
// an encode of their samples. Prints the time per audio second of each; the join may take at
// most 1.2 times the plain decode and encode, and 10 parts at most 11 times 1 part. Exits with
// 1 when either bound is broken.
//
// Usage: bench_audio_join [repeats]   (default 5; each figure is the median)
#include "bench_measure.h"
#include "devserver/speech_endpoints.h"
#include "platform/audio.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace sorvik::bench;

namespace {

// Decode every part and encode the samples, with nothing else around it.
void plain_decode_encode(const std::vector<std::string>& parts, const std::string& out) {
    std::vector<float> samples;
    int rate = 0;
    for (const auto& p : parts) {
        SF_INFO info{};
        SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
        if (!f) std::exit(2);
        std::vector<float> block(4096);
        sf_count_t got;
        while ((got = sf_readf_float(f, block.data(), 4096)) > 0) samples.insert(samples.end(), block.begin(), block.begin() + got);
        rate = info.samplerate;
        sf_close(f);
    }
    SF_INFO w{};
    w.samplerate = rate;
    w.channels = 1;
    w.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* o = sf_open(out.c_str(), SFM_WRITE, &w);
    if (!o) std::exit(2);
    sf_writef_float(o, samples.data(), sf_count_t(samples.size()));
    sf_close(o);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path dir = fs::temp_directory_path() / ("sorvik-audio-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string mp3 = sorvik::dev::make_tone_mp3(4000);
    if (mp3.empty()) {
        std::fprintf(stderr, "lame is needed to make the parts\n");
        return 2;
    }
    std::vector<std::string> all;
    for (int i = 0; i < 10; ++i) {
        const fs::path p = dir / ("speech_part_" + std::to_string(i) + ".mp3");
        std::ofstream(p, std::ios::binary).write(mp3.data(), std::streamsize(mp3.size()));
        all.push_back(p.string());
    }
    const double part_seconds = double(sorvik::platform::sound_info(all[0]).frames) / 24000.0;

    struct Figure {
        double join, plain;
    };
    auto measure = [&](size_t n) {
        const std::vector<std::string> parts(all.begin(), all.begin() + long(n));
        std::vector<double> join, plain;
        for (int r = 0; r < repeats; ++r) {
            auto t = Clock::now();
            if (!sorvik::platform::join_to_mp3(parts, (dir / "joined.mp3").string()).empty()) std::exit(2);
            join.push_back(seconds_since(t));
            t = Clock::now();
            plain_decode_encode(parts, (dir / "plain.mp3").string());
            plain.push_back(seconds_since(t));
        }
        const double audio = part_seconds * double(n);
        return Figure{median(join) / audio, median(plain) / audio};
    };
    const Figure one = measure(1), ten = measure(10);
    std::printf("parts  join ms/audio s  plain decode+encode ms/audio s  ratio\n");
    std::printf("%5d  %15.3f  %30.3f  %5.2f\n", 1, one.join * 1000, one.plain * 1000, one.join / one.plain);
    std::printf("%5d  %15.3f  %30.3f  %5.2f\n", 10, ten.join * 1000, ten.plain * 1000, ten.join / ten.plain);
    const double growth = (ten.join * 10) / one.join;
    std::printf("10 parts take %.2f times 1 part (bound 11)\n", growth);
    fs::remove_all(dir);
    const bool ok = one.join <= 1.2 * one.plain && ten.join <= 1.2 * ten.plain && growth <= 11.0;
    std::printf("%s\n", ok ? "within bounds" : "OUT OF BOUNDS");
    return ok ? 0 : 1;
}

/*
 * Installs the HTTP handlers for key hand-out, speech and voice samples, and builds their audio
 * from a generated sine wave. Each handler first records the request, then lets a queued scripted
 * answer replace its normal checks and reply. A client passes the token check to obtain the API
 * key, then sends that key with its speech request. The sample clips need neither. Keys, scripts
 * and recorded requests share one mutex, which is held just for each short access, so no encoding
 * or network work runs under it.
 */
#include "devserver/speech_endpoints.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

extern char** environ;

namespace sorvik::dev {

using json = nlohmann::ordered_json;

namespace {

// Both the speech request's voice and the id in a sample path are looked up here,
// case-sensitively: "Nova" is refused.
const std::set<std::string> kVoices = {"alloy", "echo", "fable", "onyx", "nova", "shimmer"};

std::string base64url_decode(const std::string& in) {
    std::string s = in;
    for (char& c : s) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    while (s.size() % 4) s += '=';
    // Four characters decode to three bytes, so the buffer is sized for the padded text.
    std::string out((s.size() / 4) * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts the bytes that padding stands for, so they are cut off here. "QQ"
    // becomes "QQ==", decodes to 3 bytes, and 2 are dropped, leaving "A".
    size_t pad = 0;
    while (pad < 2 && !s.empty() && s[s.size() - 1 - pad] == '=') ++pad;
    out.resize(size_t(n) - pad);
    return out;
}

std::string base64url_encode(const unsigned char* data, size_t size) {
    // The extra byte is for the terminating NUL that EVP_EncodeBlock writes; its return value
    // leaves the NUL out. A 32-byte MAC needs 45 bytes here, gives 44 characters, and is 43 long
    // once the "=" is stripped.
    std::string out(((size + 2) / 3) * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(size_t(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

std::vector<std::int16_t> tone(int ms, int samplerate) {
    // The product is taken in 64 bits because at 24000 Hz an int would overflow from 89479 ms. The
    // division rounds down: 1 ms at 22050 Hz gives 22 samples.
    const size_t n = size_t(std::int64_t(ms) * samplerate / 1000);
    std::vector<std::int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i)
        pcm[i] = std::int16_t(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / samplerate));
    return pcm;
}

int utf8_code_points(const std::string& s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A file that cannot be opened gives an empty string, which make_tone_mp3 passes on as its failure
// result.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::string make_tone_mp3(int ms) {
    namespace fs = std::filesystem;
    // mkdtemp writes the unique name over the X characters, so this must be a writable array. A
    // folder per call keeps concurrent requests apart.
    char dir_template[] = "/tmp/sorvik-lame-XXXXXX";
    if (!mkdtemp(dir_template)) return {};
    const fs::path dir(dir_template);
    const fs::path wav = dir / "tone.wav";
    const fs::path mp3 = dir / "tone.mp3";
    {
        // The enclosing block closes the stream, and so flushes the WAV, before the encoder starts
        // reading it.
        const std::string data = make_tone_wav(ms, kSpeechSampleRate);
        std::ofstream out(wav, std::ios::binary);
        out.write(data.data(), std::streamsize(data.size()));
    }
    // No shell: the arguments go to lame as they are.
    std::vector<std::string> args = {"lame", "--quiet", "-m", "m", wav.string(), mp3.string()};
    std::vector<char*> argv;
    // The pointers refer into the strings of args, which must stay unchanged until the spawn; the
    // list must end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::string result;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Blocks until the encoder ends, so the MP3 is complete when read and the child is reaped.
        // A signal or a non-zero exit leaves the result empty.
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) result = read_all(mp3);
    }
    // With an error code, a failed clean-up does not throw and the result is still returned.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return result;
}

std::string make_tone_wav(int ms, int samplerate) {
    const std::vector<std::int16_t> pcm = tone(ms, samplerate);
    const std::uint32_t data_size = std::uint32_t(pcm.size() * 2);
    std::string out;
    // Writes the low byte first, as WAV requires, whatever the host's byte order.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&out](std::uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes. For 1500 ms at 22050 Hz there are 33075
    // samples, so data_size is 66150 and this is 66186.
    u32(36 + data_size);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(std::uint32_t(samplerate));
    u32(std::uint32_t(samplerate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(data_size);
    out.append(reinterpret_cast<const char*>(pcm.data()), data_size);
    return out;
}

// The handlers capture this, so the object must outlive the server's use of them.
SpeechEndpoints::SpeechEndpoints(DevServer& server) : server_(server) {
    auto& http = server_.http();
    http.Get(kGetOpenaiKey, [this](const httplib::Request& req, httplib::Response& res) {
        const RecordedRequest rec = record_request(kGetOpenaiKey, req);
        record(kGetOpenaiKey, rec);
        if (auto s = next_script(kGetOpenaiKey)) return send_scripted(server_, *s, res, "api_key", false);
        const std::string auth = rec.header("Authorization");
        // Without the "Bearer " prefix the token is empty, which token_valid refuses for having no
        // dots.
        const std::string bearer = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : std::string();
        if (!token_valid(bearer)) {
            res.status = 401;
            res.set_content(json{{"error", "Unauthorized"}}.dump(), "application/json");
            return;
        }
        res.status = 200;
        res.set_content(json{{"api_key", api_key()}}.dump(), "application/json");
    });
    http.Post(kAudioSpeech, [this](const httplib::Request& req, httplib::Response& res) {
        const RecordedRequest rec = record_request(kAudioSpeech, req);
        record(kAudioSpeech, rec);
        if (auto s = next_script(kAudioSpeech)) return send_scripted(server_, *s, res, "error", false);
        if (rec.header("Authorization") != "Bearer " + api_key()) {
            res.status = 401;
            res.set_content(json{{"error", {{"message", "Incorrect API key provided"}}}}.dump(), "application/json");
            return;
        }
        const std::string input = rec.field("input");
        if (input.empty() || rec.field("model").empty() || !kVoices.count(rec.field("voice"))) {
            res.status = 400;
            res.set_content(json{{"error", {{"message", "invalid request"}}}}.dump(), "application/json");
            return;
        }
        // Counting code points rather than bytes keeps the tone's length independent of how many
        // bytes each character takes.
        const std::string mp3 = make_tone_mp3(utf8_code_points(input));
        if (mp3.empty()) {
            res.status = 500;
            res.set_content(json{{"error", {{"message", "the encoder failed"}}}}.dump(), "application/json");
            return;
        }
        res.status = 200;
        res.set_content(mp3, "audio/mpeg");
    });
    http.Get(R"(/voices/([a-z]+)\.wav)", [this](const httplib::Request& req, httplib::Response& res) {
        // The concrete path is the script key, so each voice has its own queue.
        const std::string path = req.path;
        record(path, record_request(path, req));
        if (auto s = next_script(path)) return send_scripted(server_, *s, res, "error", false);
        const std::string id = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        if (!kVoices.count(id)) {
            res.status = 404;
            return;
        }
        res.status = 200;
        res.set_content(make_tone_wav(1500), "audio/wav");
    });
}

void SpeechEndpoints::set_signing_key(std::string key) {
    std::lock_guard lock(mutex_);
    signing_key_ = std::move(key);
}

std::string SpeechEndpoints::signing_key() const {
    std::lock_guard lock(mutex_);
    return signing_key_;
}

void SpeechEndpoints::set_api_key(std::string key) {
    std::lock_guard lock(mutex_);
    api_key_ = std::move(key);
}

std::string SpeechEndpoints::api_key() const {
    std::lock_guard lock(mutex_);
    return api_key_;
}

void SpeechEndpoints::script(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(answer));
}

std::optional<ScriptedAnswer> SpeechEndpoints::next_script(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto& q = scripts_[path];
    // An empty queue means the handler goes on to its normal answer; otherwise each script is used
    // once, in the order queued.
    if (q.empty()) return std::nullopt;
    ScriptedAnswer a = std::move(q.front());
    q.pop_front();
    return a;
}

void SpeechEndpoints::record(const std::string&, const RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    requests_.push_back(r);
}

std::vector<RecordedRequest> SpeechEndpoints::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

std::vector<RecordedRequest> SpeechEndpoints::voice_requests() const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path.rfind(kVoicesPrefix, 0) == 0) out.push_back(r);
    return out;
}

// Both keys keep their values.
void SpeechEndpoints::clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    requests_.clear();
}

bool SpeechEndpoints::token_valid(const std::string& token) const {
    // Exactly two dots are required. In "hh.cc.ss", a is 2 and b is 5: "hh.cc" is signed, "cc"
    // holds the claims and "ss" is the signature.
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? std::string::npos : token.find('.', a + 1);
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return false;
    const std::string signed_part = token.substr(0, b);
    // signing_key() takes mutex_ itself, so this method must not be called with it held.
    const std::string key = signing_key();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int mac_len = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(signed_part.data()),
              signed_part.size(), mac, &mac_len))
        return false;
    const std::string expected = base64url_encode(mac, mac_len);
    const std::string given = token.substr(b + 1);
    // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from
    // both sides.
    if (expected.size() != given.size() || CRYPTO_memcmp(expected.data(), given.data(), given.size()) != 0) return false;

    // Parsing without exceptions turns malformed JSON into a discarded value, which the is_object
    // checks refuse.
    const json header = json::parse(base64url_decode(token.substr(0, a)), nullptr, false);
    const json claims = json::parse(base64url_decode(token.substr(a + 1, b - a - 1)), nullptr, false);
    if (!header.is_object() || header.value("alg", "") != "HS256") return false;
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer() || !claims.contains("sub") ||
        !claims["sub"].is_string())
        return false;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    // A token whose "exp" equals the current second is already refused.
    if (claims["exp"].get<std::int64_t>() <= now) return false;
    std::string account_token;
    {
        // The account's token is copied under the account's own mutex, which is released before
        // the comparison.
        std::lock_guard lock(server_.accounts().mutex);
        account_token = server_.accounts().token;
    }
    return claims["sub"].get<std::string>() == account_token;
}

}  // namespace sorvik::dev

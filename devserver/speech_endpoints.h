// The speech side: the application server's "/get_openai_key" and the speech service's
// "/v1/audio/speech", and the published voice sample clips "/voices/<id>.wav".
//
// "/get_openai_key" checks the bearer token as an HS256 JSON Web Token against the signing key
// (HMAC-SHA256 with OpenSSL), with "exp" in the future and "sub" the account's login token,
// and answers 200 {"api_key"} or 401. "/v1/audio/speech" wants that key as bearer (else 401)
// and answers a real MP3 (encoded by `lame`): a tone of 1 ms per input character, 24 kHz mono.
// "/voices/<id>.wav" answers a short WAV clip for each of the six voices. Tests queue scripted
// answers per path, as for the generation endpoints; every request is recorded.
#pragma once

#include "devserver/generation_endpoints.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::dev {

class DevServer;

inline const std::string kGetOpenaiKey = "/get_openai_key";
inline const std::string kAudioSpeech = "/v1/audio/speech";
inline const std::string kVoicesPrefix = "/voices/";

inline constexpr int kSpeechSampleRate = 24000;

// An MP3 of `ms` milliseconds of a tone, 24 kHz mono, made by `lame`; empty when it cannot.
std::string make_tone_mp3(int ms);
// A 16-bit mono WAV of `ms` milliseconds of a tone.
std::string make_tone_wav(int ms, int samplerate = 22050);

class SpeechEndpoints {
public:
    explicit SpeechEndpoints(DevServer& server);

    // The key that signs the token requests (the client's speech_token_key).
    void set_signing_key(std::string key);
    std::string signing_key() const;
    // The speech service's key that "/get_openai_key" hands out.
    void set_api_key(std::string key);
    std::string api_key() const;

    // Queues an answer for the next request of `path` (kGetOpenaiKey, kAudioSpeech or a
    // "/voices/<id>.wav" path); an empty queue gives the normal behaviour.
    void script(const std::string& path, ScriptedAnswer answer);

    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Requests of every "/voices/" path.
    std::vector<RecordedRequest> voice_requests() const;
    void clear();

private:
    std::optional<ScriptedAnswer> next_script(const std::string& path);
    void record(const std::string& path, const RecordedRequest& r);
    bool token_valid(const std::string& bearer) const;

    DevServer& server_;
    mutable std::mutex mutex_;
    std::string signing_key_ = "devsigningkey0000000";
    std::string api_key_ = "sk-dev-speech-0001";
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace sorvik::dev

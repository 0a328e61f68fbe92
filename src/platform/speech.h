// The speech service: the signed token that asks the application server for the service's
// key, and the speech request whose MP3 answer is streamed into a file. The key lives in
// memory only; nothing here logs or writes it.
#pragma once

#include "platform/http.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvik::platform {

// A JSON Web Token, HS256 with `key`, claims "exp" (now + 3600), "iat" (now) and "sub".
// Empty when the token cannot be made.
std::string generate_token(const std::string& subject, const std::string& key, std::int64_t now_seconds);
std::int64_t now_utc_seconds();

// GET base_url + "/get_openai_key" with the token as bearer. The member "api_key" of a 200
// answer, else nothing; `result` (when given) holds the exchange.
std::optional<std::string> fetch_speech_key(HttpClient& http, const std::string& base_url, const std::string& token,
                                            const HttpTimeouts& timeouts, HttpResult* result = nullptr);

// The outcome of one speech request.
struct SpeechOutcome {
    enum class Kind { Ok, FileError, Failed };
    Kind kind = Kind::Ok;
    std::string error_type;  // Failed: the kind of failure
    std::string message;     // FileError / Failed: the detail
    bool has_response = false;  // Failed: the service answered (status and body below)
    long status = 0;
    std::string body;
    bool ok() const { return kind == Kind::Ok; }
};

class SpeechClient {
public:
    explicit SpeechClient(std::string api_key) : api_key_(std::move(api_key)) {}

    // POST speech_url + "/v1/audio/speech" {"model": "tts-1-hd", "input", "voice"}; a 200
    // answer is streamed into `path` (replaced). On any failure `path` does not exist afterwards.
    // The request is sent at most once, even on a kept-alive connection of `http` that died.
    SpeechOutcome speak_to_file(HttpClient& http, const std::string& speech_url, const std::string& text,
                                const std::string& voice, const std::string& path, const HttpTimeouts& timeouts,
                                const std::atomic<bool>* cancel = nullptr) const;

private:
    std::string api_key_;
};

}  // namespace sorvik::platform

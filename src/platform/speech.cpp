/*
 * Gets the speech service's key from the application server and turns text into an audio file with
 * it. The calls build on each other: generate_token signs a token, fetch_speech_key trades it for
 * the key, and a SpeechClient made with that key sends the speech requests. speak_to_file writes
 * the answer to disk as it arrives and folds file errors, transport errors and refusals into one
 * SpeechOutcome, removing the file unless all went well.
 */
#include "platform/speech.h"

#include "platform/json_parse.h"

#include <jwt.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sorvik::platform {

std::int64_t now_utc_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The first step that fails skips the rest and leaves the result empty. The token is valid for an
// hour: with now_seconds 1000, "iat" is 1000 and "exp" 4600. The string from jwt_encode_str is the
// caller's to free.
std::string generate_token(const std::string& subject, const std::string& key, std::int64_t now_seconds) {
    jwt_t* jwt = nullptr;
    if (jwt_new(&jwt) != 0 || !jwt) return {};
    std::string out;
    const bool made =
        jwt_add_grant_int(jwt, "exp", long(now_seconds + 3600)) == 0 && jwt_add_grant_int(jwt, "iat", long(now_seconds)) == 0 &&
        jwt_add_grant(jwt, "sub", subject.c_str()) == 0 &&
        jwt_set_alg(jwt, JWT_ALG_HS256, reinterpret_cast<const unsigned char*>(key.data()), int(key.size())) == 0;
    if (made) {
        if (char* s = jwt_encode_str(jwt)) {
            out = s;
            std::free(s);
        }
    }
    jwt_free(jwt);
    return out;
}

std::optional<std::string> fetch_speech_key(HttpClient& http, const std::string& base_url, const std::string& token,
                                            const HttpTimeouts& timeouts, HttpResult* result) {
    HttpRequest req;
    req.method = "GET";
    req.url = base_url + "/get_openai_key";
    req.headers.emplace_back("Authorization", "Bearer " + token);
    req.timeouts = timeouts;
    HttpResult r = http.perform(req);
    std::optional<std::string> key;
    if (r.ok() && r.response.status == 200) {
        const auto j = parse_json(r.response.body);
        if (j.is_object() && j.contains("api_key") && j["api_key"].is_string()) key = j["api_key"].get<std::string>();
    }
    // Handed over on failure too, so the caller can see why there is no key. It is moved from, so
    // this must come after the body has been read.
    if (result) *result = std::move(r);
    return key;
}

namespace {

// Sink has no name of its own here: speak_to_file reports it as a FileError before it gets this
// far.
const char* error_type_of(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::RefusedUrl: return "RefusedUrl";
        case HttpErrorKind::Connect: return "APIConnectionError";
        case HttpErrorKind::Timeout: return "APITimeoutError";
        case HttpErrorKind::Tls: return "TLSError";
        case HttpErrorKind::Cancelled: return "Cancelled";
        default: return "Error";
    }
}

// At most this much of a refusal's body is kept for the log.
constexpr std::size_t kBodyKept = 4096;

}  // namespace

SpeechOutcome SpeechClient::speak_to_file(HttpClient& http, const std::string& speech_url, const std::string& text,
                                          const std::string& voice, const std::string& path,
                                          const HttpTimeouts& timeouts, const std::atomic<bool>* cancel) const {
    namespace fs = std::filesystem;
    SpeechOutcome out;
    std::error_code ec;
    // Removing first means a symbolic link at `path` is replaced and its target left alone.
    // Opening the file before the request means an unwritable path costs no call to the service.
    fs::remove(fs::u8path(path), ec);
    std::ofstream file(fs::u8path(path), std::ios::binary | std::ios::trunc);
    if (!file) {
        out.kind = SpeechOutcome::Kind::FileError;
        out.message = "cannot open " + path + " for writing";
        return out;
    }

    HttpRequest req;
    req.method = "POST";
    req.url = speech_url + "/v1/audio/speech";
    req.headers.emplace_back("Authorization", "Bearer " + api_key_);
    req.headers.emplace_back("Content-Type", "application/json");
    // dump() escapes quotes and line breaks in the text; it throws on invalid UTF-8, so `text` and
    // `voice` must be valid.
    req.body = nlohmann::json{{"model", "tts-1-hd"}, {"input", text}, {"voice", voice}}.dump();
    req.timeouts = timeouts;
    req.cancel = cancel;
    // The batches of a pass share one kept-alive connection; a batch the service may already
    // have read (and charged for) when that connection died is not sent again behind the
    // caller's back: it fails as a connection failure.
    req.at_most_once = true;
    bool write_failed = false;
    // Returning false stops the transfer at the first failed write.
    const HttpResult r = http.perform(req, [&](const char* data, size_t size) {
        file.write(data, std::streamsize(size));
        if (!file) write_failed = true;
        return !write_failed;
    });
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as this.
    file.close();
    if (file.fail()) write_failed = true;

    auto drop = [&] { fs::remove(fs::u8path(path), ec); };
    // Checked before r.ok(): a transfer stopped by the sink is a failed exchange too, but its
    // cause is the file.
    if (write_failed || r.error == HttpErrorKind::Sink) {
        drop();
        out.kind = SpeechOutcome::Kind::FileError;
        out.message = "cannot write " + path;
        return out;
    }
    if (!r.ok()) {
        drop();
        out.kind = SpeechOutcome::Kind::Failed;
        out.error_type = error_type_of(r.error);
        out.message = r.error_message;
        return out;
    }
    // Any other status is a failure, even another 2xx, and the file opened above is removed.
    if (r.response.status != 200) {
        // A refusal's body comes with the answer, not into the file.
        const std::string body = r.response.body.substr(0, kBodyKept);
        drop();
        out.kind = SpeechOutcome::Kind::Failed;
        out.error_type = "APIStatusError";
        out.message = "Error code: " + std::to_string(r.response.status);
        out.has_response = true;
        out.status = r.response.status;
        out.body = body;
        return out;
    }
    return out;
}

}  // namespace sorvik::platform

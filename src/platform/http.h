// HTTP(S) client on libcurl. One HttpClient holds one easy handle and reuses it, so the
// connection to a host stays alive between requests; throw the client away to drop it.
// Certificates and host names are always verified; plain http is refused except on a
// loopback host. Every request has a connect time-out and a read time-out (no byte for
// that long), optionally a total time-out; a time-out is a failed request.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::platform {

enum class HttpErrorKind {
    None,
    RefusedUrl,   // not https, and not plain http on a loopback host; nothing was sent
    Connect,      // host not found, connection refused or reset, closed mid-answer
    Timeout,      // connect, read or total time-out
    Tls,          // certificate or host-name check failed, handshake failed
    Cancelled,    // the caller's cancel flag was raised
    Sink,         // the download sink refused the data (disk full, for example)
    Other,
};

struct HttpTimeouts {
    int connect_ms = 10'000;
    int read_ms = 30'000;   // longest wait without receiving (or sending) a byte; 0 = none
    int total_ms = 0;       // whole exchange; 0 = none
};

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::string body;
    bool follow_redirects = false;  // https targets only, at most 5
    HttpTimeouts timeouts;
    // Raised by another thread to end the request at once (Cancelled).
    const std::atomic<bool>* cancel = nullptr;
    // A POST sent at most once. libcurl sends a request again by itself, on a new connection,
    // when the kept-alive connection it went out on closed before any byte of the answer; the
    // server may have read it and acted on it all the same. With this set, such a request
    // fails instead (Connect) and the caller decides whether to ask again.
    bool at_most_once = false;
};

struct HttpResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, names as sent
    std::string body;
    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
};

struct HttpResult {
    HttpErrorKind error = HttpErrorKind::None;
    std::string error_message;  // human-readable; empty on success
    HttpResponse response;      // valid when ok()
    bool ok() const { return error == HttpErrorKind::None; }
};

// Receives a download's body piece by piece; false stops the transfer (Sink).
using HttpSink = std::function<bool(const char* data, size_t size)>;

// https, or http on 127.0.0.0/8, ::1 or "localhost".
bool is_permitted_url(const std::string& url);

// "a=1&b=%EC%A7%80" from name/value pairs (UTF-8), for form bodies and query strings.
std::string url_encode_form(const std::vector<std::pair<std::string, std::string>>& fields);

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any request; the body is collected into the response.
    HttpResult perform(const HttpRequest& request);
    // The body goes to `sink` as it arrives; the response's body stays empty.
    HttpResult perform(const HttpRequest& request, const HttpSink& sink);

    // POST with a JSON body (already serialised), optionally a bearer token.
    HttpResult post_json(const std::string& url, const std::string& json_body,
                         const std::string& bearer_token, const HttpTimeouts& timeouts,
                         const std::atomic<bool>* cancel = nullptr);
    // POST with an application/x-www-form-urlencoded body.
    HttpResult post_form(const std::string& url,
                         const std::vector<std::pair<std::string, std::string>>& fields,
                         const HttpTimeouts& timeouts);
    // GET streamed into a file, written atomically (temporary file, then rename). A failed
    // or non-2xx download leaves no file behind; the status is in the result.
    HttpResult download_to_file(const HttpRequest& request, const std::string& path);

    // Distinguishes client objects (a replaced session has a new id).
    std::uint64_t id() const { return id_; }
    // How many connections the handle opened so far (1 while one connection is reused).
    long connections_opened() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint64_t id_;
};

}  // namespace sorvik::platform

/*
 * Sends blocking HTTP requests through one reused libcurl handle per client. perform refuses a
 * forbidden address first, then sets up the handle and runs the transfer, while the callbacks
 * above it fill a Transfer on its stack with headers, body and the reason for any abort. Once
 * libcurl returns, that state and the curl code together decide the error kind. The JSON, form and
 * download helpers all end in perform. Because the handle and its error buffer are shared by
 * successive calls, a client can run only one request at a time.
 */
#include "platform/http.h"

#include "platform/atomic_file.h"

#include <QString>

#include "platform/curl_library.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace sorvik::platform {

namespace {

void ensure_curl() { curl_api(); }

// Atomic, so that clients constructed on different threads still get different ids.
std::atomic<std::uint64_t> g_next_id{1};

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Expects a bare host without a port. The IPv6 address is accepted with brackets, as libcurl's URL
// parser returns it, and without.
bool is_loopback_host(std::string host) {
    host = lower(host);
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return dots == 3;
}

using Clock = std::chrono::steady_clock;

// The state of one perform call, handed to each callback as its user pointer. It borrows the
// request, sink and response, so these must outlive the transfer.
struct Transfer {
    CURL* easy = nullptr;
    const HttpRequest* request = nullptr;
    const HttpSink* sink = nullptr;
    HttpResponse* response = nullptr;
    Clock::time_point last_activity = Clock::now();
    curl_off_t seen_down = 0;
    curl_off_t seen_up = 0;
    HttpErrorKind abort_reason = HttpErrorKind::None;
    bool sink_refused = false;
    bool body_to_sink = false;   // decided when the first body byte arrives
    bool body_decided = false;
    std::size_t body_sent = 0;   // how much of an at-most-once body libcurl has read
};

// An at-most-once body goes to libcurl through this, with no way to rewind it: libcurl then
// cannot send the request again on a fresh connection of its own accord.
size_t on_read(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string& body = t->request->body;
    // Hands out at most what is left. With a 16384-byte buffer, a body of 40000 bytes goes out as
    // 16384, 16384 and 7232; a further call would return 0, which libcurl takes as the end.
    const size_t n = std::min(size * count, body.size() - t->body_sent);
    std::memcpy(buffer, body.data() + t->body_sent, n);
    t->body_sent += n;
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // libcurl passes the line with its length and without a terminating zero, so it is copied by
    // size.
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    t->last_activity = Clock::now();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after a redirect or a 100 Continue): the headers start again.
        t->response->headers.clear();
        return n;
    }
    const auto colon = line.find(':');
    // The blank line that ends the headers has no colon and is skipped. It must still report n,
    // since any other count makes libcurl fail the transfer.
    if (colon == std::string::npos) return n;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // Strips blanks before the value only: "Content-Type: text/html" is stored as "text/html", and
    // a value of nothing but blanks becomes empty.
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first);
    t->response->headers.emplace_back(std::move(name), std::move(value));
    return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->last_activity = Clock::now();
    // The choice is made once and holds for the whole body, so one answer is never split between
    // the sink and response.body. The status line has been read by the time body bytes arrive.
    if (!t->body_decided) {
        t->body_decided = true;
        long status = 0;
        curl_api().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // Only a successful answer is streamed; an error page is kept for the caller.
        t->body_to_sink = t->sink && status >= 200 && status < 300;
    }
    if (t->body_to_sink) {
        if (!(*t->sink)(data, n)) {
            t->sink_refused = true;
            return 0;  // makes curl fail with CURLE_WRITE_ERROR
        }
        return n;
    }
    t->response->body.append(data, n);
    return n;
}

// libcurl calls this throughout the transfer, also while no data moves, about once a second. A
// non-zero return aborts with CURLE_ABORTED_BY_CALLBACK, and abort_reason tells perform why.
// Cancellation and the read time-out therefore take effect at the next call, not at once.
int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    if (t->request->cancel && t->request->cancel->load()) {
        t->abort_reason = HttpErrorKind::Cancelled;
        return 1;
    }
    // Bytes sent count as activity too, so a long upload does not run into the read time-out.
    if (dlnow != t->seen_down || ulnow != t->seen_up) {
        t->seen_down = dlnow;
        t->seen_up = ulnow;
        t->last_activity = now;
    }
    // The connect time-out governs until the connection (and its TLS handshake) stands.
    curl_off_t pretransfer = 0;
    curl_api().easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    // Moving the idle clock along here makes the read time-out start from zero once the connection
    // is ready. Otherwise a slow connect would already have used up part of it.
    if (pretransfer == 0) {
        t->last_activity = now;
        return 0;
    }
    const int read_ms = t->request->timeouts.read_ms;
    // This limits silence, not duration: with read_ms at 30000, a server sending one byte every 20
    // seconds never trips it. Only total_ms bounds such a transfer. Zero or less turns the check
    // off.
    if (read_ms > 0 && now - t->last_activity > std::chrono::milliseconds(read_ms)) {
        t->abort_reason = HttpErrorKind::Timeout;
        return 1;
    }
    return 0;
}

HttpErrorKind classify(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpErrorKind::None;
        case CURLE_OPERATION_TIMEDOUT: return HttpErrorKind::Timeout;
        // Besides odd schemes this covers a redirect to plain http, which the redirect protocol
        // list rejects, so it is reported like an address refused at the start.
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpErrorKind::RefusedUrl;
        // Connect also covers connections that broke after the request went out, such as
        // CURLE_RECV_ERROR or CURLE_PARTIAL_FILE. It does not prove that the server never acted on
        // the request.
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return HttpErrorKind::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpErrorKind::Tls;
        default: return HttpErrorKind::Other;
    }
}

// The prefix for libcurl's own error text; an empty string means that text stands alone.
const char* kind_text(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::Timeout: return "Timeout";
        case HttpErrorKind::Cancelled: return "Cancelled";
        default: return "";
    }
}

}  // namespace

// Names compare without regard to case and the first match wins when a header is repeated. A
// missing header and an empty one both give an empty string.
std::string HttpResponse::header(const std::string& name) const {
    const std::string want = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == want) return v;
    return {};
}

// The address is split by libcurl's own parser, so the host judged here is the one libcurl will
// see. Without a scheme, as in "example.com/x", parsing fails and the address is refused.
bool is_permitted_url(const std::string& url) {
    ensure_curl();
    CURLU* u = curl_api().url();
    if (!u) return false;
    bool permitted = false;
    if (curl_api().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_api().url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_api().url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = lower(scheme);
            if (s == "https") permitted = true;
            else if (s == "http") permitted = is_loopback_host(host);
        }
        // The parser allocates both strings, so they go back through libcurl's own free. Either
        // may still be null if its lookup failed or was not reached.
        curl_api().free(scheme);
        curl_api().free(host);
    }
    curl_api().url_cleanup(u);
    return permitted;
}

// Fields keep their order and duplicates. A field named q with the value "a b&c" becomes
// q=a+b%26c; an empty list gives an empty string.
std::string url_encode_form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    auto encode = [&](const std::string& s) {
        // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127, so UTF-8 text is
        // escaped byte by byte: C3 A9 becomes %C3%A9.
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '&';
        encode(fields[i].first);
        out += '=';
        encode(fields[i].second);
    }
    return out;
}

struct HttpClient::Impl {
    CURL* easy = nullptr;
    long connects = 0;
    char errbuf[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()), id_(g_next_id++) {
    ensure_curl();
    impl_->easy = curl_api().easy_init();
    // The destructor does not run when a constructor throws, but there is no handle to release
    // here and impl_ frees itself.
    if (!impl_->easy) throw std::runtime_error("libcurl could not make a handle");
}

HttpClient::~HttpClient() {
    if (impl_->easy) curl_api().easy_cleanup(impl_->easy);
}

long HttpClient::connections_opened() const { return impl_->connects; }

HttpResult HttpClient::perform(const HttpRequest& request) { return perform(request, HttpSink()); }

HttpResult HttpClient::perform(const HttpRequest& request, const HttpSink& sink) {
    HttpResult result;
    if (!is_permitted_url(request.url)) {
        result.error = HttpErrorKind::RefusedUrl;
        result.error_message = "Refused address (https required; plain http only on a loopback host): " +
                               request.url;
        return result;
    }
    CURL* easy = impl_->easy;
    // Resetting the options keeps the handle's live connection for the next request.
    curl_api().easy_reset(easy);
    // The buffer outlives each call; an old message left in it could be reported as the detail of
    // a new failure.
    impl_->errbuf[0] = '\0';

    Transfer t;
    t.easy = easy;
    t.request = &request;
    // An empty std::function becomes a null pointer, which on_body tests to keep the body in
    // memory.
    t.sink = sink ? &sink : nullptr;
    t.response = &result.response;

    curl_api().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Narrower than the list for the first address: even a request that starts on a loopback http
    // server can be redirected to https only.
    curl_api().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_api().easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_api().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One cached connection is enough for a client that runs one request at a time; going to
    // another host replaces it.
    curl_api().easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L);
    curl_api().easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_api().easy_setopt(easy, CURLOPT_ERRORBUFFER, impl_->errbuf);
    // libcurl reads 0 as its long built-in default, so zero and negative values are raised to 1
    // ms.
    curl_api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, request.timeouts.connect_ms)));
    if (request.timeouts.total_ms > 0)
        curl_api().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.total_ms));
    // Progress calls are off by default; without this line neither cancel nor read_ms would have
    // any effect.
    curl_api().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_api().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_api().easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_api().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_api().easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
    curl_api().easy_setopt(easy, CURLOPT_WRITEDATA, &t);

    if (request.method == "POST") {
        curl_api().easy_setopt(easy, CURLOPT_POST, 1L);
        curl_api().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // With POSTFIELDS libcurl holds the whole body and may resend it when a reused connection
        // turns out dead. With a read callback and no seek function it gives up with
        // CURLE_SEND_FAIL_REWIND once it has read some of the body, which is reported as Connect
        // below.
        if (request.at_most_once) {
            curl_api().easy_setopt(easy, CURLOPT_READFUNCTION, &on_read);
            curl_api().easy_setopt(easy, CURLOPT_READDATA, &t);
        } else {
            // libcurl keeps this pointer without copying the body, which works because the request
            // outlives the blocking easy_perform.
            curl_api().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    } else if (request.method == "GET") {
        curl_api().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_api().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_api().slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip before large bodies.
    headers = curl_api().slist_append(headers, "Expect:");
    curl_api().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_api().easy_perform(easy);
    // libcurl does not copy the list either, so it can be freed only after the transfer has ended.
    curl_api().slist_free_all(headers);

    long connects = 0;
    curl_api().easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    // Counts new connections: a request that reuses the live one adds 0.
    impl_->connects += connects;
    curl_api().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.response.status);

    // CURLE_OK means that an answer arrived, whatever its status. A 404 returns here without an
    // error, so callers must check response.status themselves.
    if (code == CURLE_OK) return result;

    // The curl code says only that a callback stopped the transfer; the reason was noted by
    // on_progress.
    if (code == CURLE_ABORTED_BY_CALLBACK && t.abort_reason != HttpErrorKind::None) {
        result.error = t.abort_reason;
        result.error_message = t.abort_reason == HttpErrorKind::Timeout
                                   ? "Read timed out (no data for " +
                                         std::to_string(request.timeouts.read_ms) + " ms): " + request.url
                                   : std::string("Request cancelled: ") + request.url;
    } else if (code == CURLE_SEND_FAIL_REWIND && request.at_most_once) {
        result.error = HttpErrorKind::Connect;
        result.error_message =
            "The connection closed before any answer came back; the request was not sent again: " + request.url;
    } else if (code == CURLE_WRITE_ERROR && t.sink_refused) {
        result.error = HttpErrorKind::Sink;
        result.error_message = "The download could not be stored: " + request.url;
    } else {
        // The error buffer usually says more than the general text for the code, but libcurl does
        // not fill it for every failure.
        result.error = classify(code);
        const std::string detail = impl_->errbuf[0] ? std::string(impl_->errbuf) : curl_api().easy_strerror(code);
        const std::string prefix = kind_text(result.error);
        result.error_message = (prefix.empty() ? std::string() : prefix + ": ") + detail;
    }
    return result;
}

HttpResult HttpClient::post_json(const std::string& url, const std::string& json_body,
                                 const std::string& bearer_token, const HttpTimeouts& timeouts,
                                 const std::atomic<bool>* cancel) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = json_body;
    r.timeouts = timeouts;
    r.cancel = cancel;
    // An empty token sends no Authorization header at all.
    if (!bearer_token.empty()) r.headers.emplace_back("Authorization", "Bearer " + bearer_token);
    r.headers.emplace_back("Content-Type", "application/json");
    return perform(r);
}

HttpResult HttpClient::post_form(const std::string& url,
                                 const std::vector<std::pair<std::string, std::string>>& fields,
                                 const HttpTimeouts& timeouts) {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = url_encode_form(fields);
    r.timeouts = timeouts;
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return perform(r);
}

HttpResult HttpClient::download_to_file(const HttpRequest& request, const std::string& path) {
    // Written beside the target and put in its place once complete: a failed download leaves
    // whatever stood there.
    AtomicFile file;
    bool opened = false;
    bool wrote = false;
    HttpSink sink = [&](const char* data, size_t size) {
        // The file is opened at the first byte of a 2xx body. An error page goes to response.body
        // instead and never opens it.
        if (!opened) {
            if (!file.open(QString::fromStdString(path))) return false;
            opened = true;
        }
        wrote = true;
        // A short write counts as a refusal: on_body then stops the transfer and perform reports
        // Sink.
        return file.device().write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    };
    HttpResult result = perform(request, sink);
    const bool success = result.ok() && result.response.status >= 200 && result.response.status < 300;
    if (success) {
        // An empty successful body still makes an (empty) file.
        if (!opened && !wrote) opened = file.open(QString::fromStdString(path));
        // The transfer can succeed and storing still fail. The error then becomes Sink, while the
        // status and headers of the answer stay in the result.
        if (!opened || !file.commit()) {
            result.error = HttpErrorKind::Sink;
            result.error_message = "The download could not be stored: " + path;
        }
    }
    return result;
}

}  // namespace sorvik::platform

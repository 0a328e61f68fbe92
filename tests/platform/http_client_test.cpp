// The libcurl client against real servers on 127.0.0.1: kept-alive connection, bodies and
// headers, the address rule, time-outs, broken connections, TLS verification, downloads.
#include "platform/http.h"
#include "support/mail_server.h"

#include "support/scripted_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace sorvik::platform;
using namespace std::chrono_literals;

namespace {

// A server whose handlers can hold until the test ends (released in the destructor).
template <class S>
class LocalServer {
public:
    // The arguments go straight to the server's constructor: none for a plain server, certificate
    // and key paths for the TLS one.
    template <class... A>
    explicit LocalServer(A&&... args) : server(std::forward<A>(args)...) {}
    // The order matters. Handlers waiting in hold() are let go first, because the listening thread
    // ends only when its workers have finished, and join() would otherwise block for good. The
    // joinable() check covers a test that leaves through a failed ASSERT before start().
    ~LocalServer() {
        release();
        server.stop();
        if (thread.joinable()) thread.join();
    }
    // The port is bound before the thread starts, so it is known, and url() is usable, as soon as
    // this returns. The system picks a free one, which lets tests run side by side.
    void start() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits for the accept loop in steps of 1 ms, at least two seconds in all before giving
        // up; stop() could otherwise come before the server runs.
        for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    // Blocks the calling handler until release(). The predicate covers spurious wake-ups and a
    // release that came before the wait.
    void hold() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return released; });
    }
    // The flag is set under the mutex so that a handler between its check and its wait cannot miss
    // the wake-up. It never goes back to false: later calls of hold() return at once.
    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        cv.notify_all();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    S server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
};

// Keeps a failing test short. Only the connect and read limits are set; a test that needs a total
// limit sets total_ms itself.
HttpTimeouts short_timeouts(int read_ms = 1000) {
    HttpTimeouts t;
    t.connect_ms = 1000;
    t.read_ms = read_ms;
    return t;
}

}  // namespace

TEST(HttpAddressRule, HttpsAnywherePlainHttpOnlyOnLoopback) {
    struct Case {
        const char* url;
        bool permitted;
    } cases[] = {
        {"https://api.example.com/process_passage", true},
        {"HTTPS://api.example.com", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.4.5.6/", true},
        {"http://localhost:1/", true},
        {"http://[::1]:9000/", true},
        {"http://api.example.com/", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_permitted_url(c.url), c.permitted) << c.url;
}

TEST(HttpClient, RefusedAddressSendsNothing) {
    HttpClient client;
    HttpRequest r;
    r.url = "http://example.com/";
    r.timeouts = short_timeouts();
    const HttpResult res = client.perform(r);
    EXPECT_EQ(res.error, HttpErrorKind::RefusedUrl);
    // Zero connections show that the address is judged before any network traffic, not after a
    // failed attempt.
    EXPECT_EQ(client.connections_opened(), 0);
}

TEST(HttpClient, KeepsOneConnectionAliveAcrossRequests) {
    LocalServer<httplib::Server> s;
    std::mutex m;
    // The client's port as the server sees it identifies the TCP connection, so the size of the
    // set is the number of connections used. Handlers run on the server's worker threads, hence
    // the mutex.
    std::set<int> remote_ports;
    s.server.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(m);
            remote_ports.insert(req.remote_port);
        }
        res.set_content(req.body, "application/json");
    });
    s.start();

    HttpClient client;
    for (int i = 0; i < 3; ++i) {
        const HttpResult r = client.post_json(s.url("/echo"), "{\"i\":" + std::to_string(i) + "}", "", short_timeouts());
        ASSERT_TRUE(r.ok()) << r.error_message;
        EXPECT_EQ(r.response.status, 200);
        EXPECT_EQ(r.response.body, "{\"i\":" + std::to_string(i) + "}");
    }
    // Counted on both sides: the client's own counter and the ports seen by the server have to
    // agree that three requests shared one connection.
    EXPECT_EQ(client.connections_opened(), 1);
    EXPECT_EQ(remote_ports.size(), 1u);

    // A new client object is a new connection.
    HttpClient other;
    // The first client still holds its connection, so the second one cannot appear under the same
    // port.
    ASSERT_TRUE(other.post_json(s.url("/echo"), "{}", "", short_timeouts()).ok());
    EXPECT_EQ(remote_ports.size(), 2u);
    EXPECT_NE(other.id(), client.id());
}

TEST(HttpClient, SendsJsonWithBearerAndFormFields) {
    LocalServer<httplib::Server> s;
    // Copies of the requests, kept so that the checks can run in the test after the handlers have
    // returned.
    httplib::Request seen_json, seen_form;
    s.server.Post("/json", [&](const httplib::Request& req, httplib::Response& res) {
        seen_json = req;
        res.status = 201;
        res.set_header("X-Reply", "yes");
        res.set_content("{\"ok\":true}", "application/json");
    });
    s.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        seen_form = req;
        res.set_content("done", "text/plain");
    });
    s.start();

    HttpClient client;
    // The body is long on purpose: libcurl can add an "Expect: 100-continue" header to a large
    // POST and then wait for the server's go-ahead. The check for that header below would mean
    // little with a short body.
    const std::string body = "{\"passage\":\"지문 본문 " + std::string(5000, 'x') + "\"}";
    const HttpResult r = client.post_json(s.url("/json"), body, "tok-1", short_timeouts());
    ASSERT_TRUE(r.ok()) << r.error_message;
    EXPECT_EQ(r.response.status, 201);
    // The server sent the name as X-Reply; the lookup has to work whatever the case, as header
    // names are case-insensitive.
    EXPECT_EQ(r.response.header("x-reply"), "yes");
    EXPECT_EQ(seen_json.body, body);
    EXPECT_EQ(seen_json.get_header_value("Authorization"), "Bearer tok-1");
    EXPECT_EQ(seen_json.get_header_value("Content-Type"), "application/json");
    EXPECT_FALSE(seen_json.has_header("Expect"));

    // The values hold the characters that form encoding has to escape. A bare & would end the
    // field early, and a bare + in "p=1+2" would arrive as a space.
    const HttpResult f = client.post_form(s.url("/form"), {{"username", "선생님 a&b"}, {"password", "p=1+2"}},
                                          short_timeouts());
    ASSERT_TRUE(f.ok()) << f.error_message;
    EXPECT_EQ(seen_form.get_param_value("username"), "선생님 a&b");
    EXPECT_EQ(seen_form.get_param_value("password"), "p=1+2");
}

TEST(HttpClient, ReadTimeoutEndsAStalledAnswer) {
    LocalServer<httplib::Server> s;
    s.server.Post("/stall", [&](const httplib::Request&, httplib::Response& res) {
        // The handler stays here until the server object is destroyed, so no answer can reach the
        // client while it is measured.
        s.hold();
        res.set_content("late", "text/plain");
    });
    s.start();

    HttpClient client;
    const auto t0 = std::chrono::steady_clock::now();
    const HttpResult r = client.post_json(s.url("/stall"), "{}", "", short_timeouts(700));
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.error, HttpErrorKind::Timeout) << r.error_message;
    EXPECT_FALSE(r.error_message.empty());
    // The lower bound sits a little under the 700 ms limit to allow for timer rounding. The upper
    // one leaves room for a slow machine but still shows that the limit ended the wait.
    EXPECT_GE(elapsed, 650ms);
    EXPECT_LT(elapsed, 3000ms);
}

TEST(HttpClient, TotalTimeoutAndCancelFlag) {
    LocalServer<httplib::Server> s;
    s.server.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
        // A byte every 100 ms never trips the read time-out, only the total one.
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(100ms);
            return sink.write("x", 1);
        });
    });
    s.start();

    HttpClient client;
    HttpRequest r;
    r.url = s.url("/trickle");
    r.timeouts = short_timeouts(500);
    // Each byte arrives well within the 500 ms read limit, so the first Timeout can only come from
    // this one, after about eight bytes.
    r.timeouts.total_ms = 800;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(client.perform(r).error, HttpErrorKind::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3000ms);

    std::atomic<bool> cancel{false};
    r.timeouts.total_ms = 0;
    // The request holds only a pointer, so the flag has to outlive perform().
    r.cancel = &cancel;
    // perform() blocks this thread, so the flag has to be set from another one. The endless
    // trickle keeps the transfer open until then, and the bytes keep the read limit from ending it
    // first with a different error.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    EXPECT_EQ(client.perform(r).error, HttpErrorKind::Cancelled);
    canceller.join();
}

TEST(HttpClient, RefusedAndBrokenConnectionsAreConnectionFailures) {
    // A port that nobody listens on.
    int free_port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address was zeroed, so the port is 0 and the system chooses a free one;
        // getsockname() then tells which.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        free_port = ntohs(addr.sin_port);
        ::close(fd);  // bound, never listened on, now closed: connections are refused
    }
    HttpClient client;
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(free_port) + "/";
    r.timeouts = short_timeouts();
    EXPECT_EQ(client.perform(r).error, HttpErrorKind::Connect);

    LocalServer<httplib::Server> s;
    s.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Announces 100 bytes and then gives up without sending one. The client has a valid status
        // line and headers but a body that is too short, and this has to count as a broken
        // connection, not as a short answer.
        res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    s.start();
    r.url = s.url("/cut");
    const HttpResult cut = client.perform(r);
    EXPECT_EQ(cut.error, HttpErrorKind::Connect) << cut.error_message;
}

// A server that reads the second request on the kept-alive connection and closes it without
// one byte of answer: libcurl sends a POST again by itself on a new connection, unless the
// request is to be sent at most once; then it fails, the server has it once, and the client's
// next request goes out as usual.
TEST(HttpClient, AnAtMostOncePostIsNotSentAgainWhenItsKeptConnectionDies) {
    using sorvik::test::ScriptedHttpServer;
    using Step = ScriptedHttpServer::Step;
    // Both settings run the same script, so the difference in what the server receives comes from
    // the flag alone.
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once ? "at most once" : "as libcurl does by itself");
        // Each request takes the next step. Without the flag the three are batch 1, batch 2 and
        // batch 2 again; with it they are batch 1, batch 2 and batch 3. The fourth step is there
        // in case a further request comes.
        ScriptedHttpServer s({Step::answer(200, "{}"), Step::silent_close(), Step::answer(200, R"({"n":2})"),
                              Step::answer(200, R"({"n":3})")});
        HttpClient client;
        auto post = [&](const std::string& body) {
            HttpRequest r;
            r.method = "POST";
            r.url = s.base_url() + "/speak";
            r.body = body;
            r.timeouts = short_timeouts();
            r.at_most_once = once;
            return client.perform(r);
        };
        ASSERT_TRUE(post(R"({"batch":1})").ok());
        const HttpResult second = post(R"({"batch":2})");
        if (once) {
            EXPECT_EQ(second.error, HttpErrorKind::Connect) << second.error_message;
            // Checked before the third post: the closed request was received once and no repeat
            // has followed it.
            ASSERT_EQ(s.requests().size(), 2u) << s.record();
            const HttpResult third = post(R"({"batch":3})");
            ASSERT_TRUE(third.ok()) << third.error_message;
            // The second script answer is still unused at this point, because no repeat took it,
            // so batch 3 gets "n":2.
            EXPECT_EQ(third.response.body, R"({"n":2})");
        } else {
            // The condition the guard is for: the server had the second batch twice.
            ASSERT_TRUE(second.ok()) << second.error_message;
            EXPECT_EQ(second.response.body, R"({"n":2})");
        }
        const auto requests = s.requests();
        ASSERT_EQ(requests.size(), 3u) << s.record();
        EXPECT_EQ(requests[1].body, R"({"batch":2})");
        EXPECT_EQ(requests[2].body, once ? R"({"batch":3})" : R"({"batch":2})") << s.record();
        EXPECT_EQ(requests[0].connection, requests[1].connection) << s.record();  // kept alive
        // The connection that the server closed cannot be used again, so the third request, a
        // repeat or a new one, has to open another.
        EXPECT_NE(requests[1].connection, requests[2].connection) << s.record();
    }
}

TEST(HttpClient, CertificateVerificationIsAlwaysOn) {
    // A certificate for 127.0.0.1 from an authority that nobody trusts.
    QTemporaryDir dir;
    QString error;
    const sorvik::test::TestCertificates certs = sorvik::test::make_test_certificates(dir.path(), &error);
    ASSERT_FALSE(certs.untrusted_cert_file.isEmpty()) << error.toStdString();

    // Only the issuer is at fault here: the certificate is made for the address that is called, so
    // a failure comes from the trust check and not from a wrong host name.
    LocalServer<httplib::SSLServer> s(certs.untrusted_cert_file.toStdString().c_str(),
                                      certs.untrusted_key_file.toStdString().c_str());
    ASSERT_TRUE(s.server.is_valid());
    bool reached = false;
    s.server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        reached = true;
        res.set_content("secret", "text/plain");
    });
    s.start();

    HttpClient client;
    HttpRequest r;
    // Built by hand because url() writes plain http.
    r.url = "https://127.0.0.1:" + std::to_string(s.port) + "/";
    // The handshake counts towards the connect time-out; on a loaded machine it takes seconds.
    r.timeouts = short_timeouts(10000);
    r.timeouts.connect_ms = 10000;
    const HttpResult res = client.perform(r);
    EXPECT_EQ(res.error, HttpErrorKind::Tls) << res.error_message;
    // The word in the message tells a rejected certificate from other TLS failures, such as a
    // broken handshake.
    EXPECT_NE(res.error_message.find("certificate"), std::string::npos) << res.error_message;
    // The handler never ran, so the request, with any token it might carry, was not sent to the
    // unverified server.
    EXPECT_FALSE(reached);
}

TEST(HttpClient, StreamsDownloadsIntoAFileAtomically) {
    LocalServer<httplib::Server> s;
    // 3 MiB, far more than one network read, so the file has to be put together from many pieces.
    const std::string big(3 << 20, 'z');
    s.server.Get("/file", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    s.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("{\"error\":\"no such file\"}", "application/json");
    });
    s.start();

    QTemporaryDir dir;
    const std::string target = dir.filePath("bank.xlsx").toStdString();
    HttpClient client;
    HttpRequest r;
    r.url = s.url("/file");
    r.timeouts = short_timeouts();
    HttpResult ok = client.download_to_file(r, target);
    ASSERT_TRUE(ok.ok()) << ok.error_message;
    EXPECT_EQ(ok.response.status, 200);
    EXPECT_TRUE(ok.response.body.empty());  // went to the file, not to memory
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), static_cast<qint64>(big.size()));
    f.close();

    // An error answer leaves the earlier file alone and writes nothing.
    r.url = s.url("/missing");
    HttpResult missing = client.download_to_file(r, dir.filePath("other.xlsx").toStdString());
    // ok() speaks of the transfer alone: a 404 that arrived whole is still ok, and callers have to
    // look at the status as well. Its body is kept in memory, so that the server's reason can be
    // shown.
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_EQ(missing.response.body, "{\"error\":\"no such file\"}");
    EXPECT_FALSE(QFile::exists(dir.filePath("other.xlsx")));
    // The listing would also show a partial file left under another name by either download,
    // though not a hidden one, which QDir::Files leaves out.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"bank.xlsx"});
}

#include "devserver/dev_server.h"
#include "devserver/speech_endpoints.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    sorvik::dev::DevServer server;
    // The key that signs the speech-key requests comes from the environment, never the
    // command line (which other users of the machine can read).
    if (const char* key = std::getenv("SORVIK_SPEECH_TOKEN_KEY"); key && *key) server.speech().set_signing_key(key);
    // The record of what came in: one line per answered request on stderr, method, path and
    // status only (bodies carry passwords and tokens).
    server.http().set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "devserver: %s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
    if (server.start(port) == 0) {
        std::fprintf(stderr, "development server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%s\n", server.base_url().c_str());
    std::fflush(stdout);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    int sig = 0;
    sigwait(&set, &sig);
    server.stop();
    return 0;
}

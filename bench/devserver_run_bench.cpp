// A run of Make Questions over a school unit, against the development server on 127.0.0.1.
//   bench_devserver_run PASSAGES [TYPES]
// PASSAGES different passages of eight sentences (tests/devserver/unit_passages.h) and the first
// TYPES (17 unless given) types of the question rows at the Normal level, asked as the program's
// run asks them: type by type, each type over every passage, one request at a time through
// /process_passage. One item on a passage outside the unit first loads the tagger and the lexicon, outside
// the time. Prints one line of numbers: the passages, types and requests, the run's wall and
// processor seconds, the passages the server analysed in it, and its resident memory in KiB
// (/proc/self/status: the server is this process) before and after the run, all of it (VmRSS,
// which counts the pages of the mapped lexicon read so far) and its own allocations (RssAnon),
// and the peak; last the passages whose analyses the server keeps, with the KiB it reckons them at.
// bench/run_devserver_bench.sh runs it in fresh processes and prints the medians.
#include "bench_measure.h"
#include "devserver/dev_server.h"
#include "devserver/generation_endpoints.h"
#include "devserver/items_text.h"
#include "devserver/unit_passages.h"
#include "shared/constants.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace sorvik;
using namespace sorvik::bench;

namespace {

// A figure of this process's memory now, in KiB, as /proc/self/status gives it ("VmRSS", "RssAnon").
long status_kib(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool ask(httplib::Client& client, const QString& type, const QString& passage) {
    const nlohmann::json body = {{"sheet_type", type.toStdString()}, {"passage", passage.toStdString()},
                                 {"custom_prompt", ""}, {"option", nlohmann::json::array()}};
    const auto res = client.Post(dev::kProcessPassage, body.dump(), "application/json");
    return res && res->status == 200;
}

}  // namespace

int main(int argc, char** argv) {
    const int passages = argc > 1 ? std::atoi(argv[1]) : 40;
    const int type_count = argc > 2 ? std::atoi(argv[2]) : 17;
    if (passages < 1 || type_count < 1 || type_count > 문제rows.size()) {
        std::fprintf(stderr, "usage: bench_devserver_run PASSAGES [TYPES, 1 to %d]\n", static_cast<int>(문제rows.size()));
        return 2;
    }
    dev::DevServer server;
    server.generation().set_check_token(false);  // no login: what is measured is the items' making
    if (server.start(0) == 0) {
        std::fprintf(stderr, "the development server does not listen\n");
        return 1;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(600);
    const QStringList unit = test::unit_passages::unit(passages);
    // The tagger and the lexicon load at the first item: on a passage that is none of the unit's.
    if (!ask(client, QStringLiteral("주제_Normal"), test::teacher_passages::kNoConnective)) {
        std::fprintf(stderr, "the first request failed\n");
        return 1;
    }
    const long before_kib = status_kib("VmRSS"), before_anon_kib = status_kib("RssAnon");
    const std::uint64_t analysed_before = dev::items::passages_analysed();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    int failed = 0;
    for (int t = 0; t < type_count; ++t)
        for (const QString& passage : unit) failed += ask(client, 문제rows[t] + QStringLiteral("_Normal"), passage) ? 0 : 1;
    const double wall = seconds_since(t0);
    const double cpu = cpu_seconds() - cpu0;
    const long after_kib = status_kib("VmRSS"), after_anon_kib = status_kib("RssAnon");
    const dev::items::KeptAnalysesSize kept = dev::items::kept_analyses();
    std::printf("%d %d %d %.3f %.3f %llu %ld %ld %ld %ld %ld %zu %zu\n", passages, type_count, passages * type_count, wall, cpu,
                static_cast<unsigned long long>(dev::items::passages_analysed() - analysed_before), before_kib, after_kib,
                before_anon_kib, after_anon_kib, std::max(peak_kib(), after_kib), kept.passages, kept.bytes / 1024);
    if (failed) std::fprintf(stderr, "%d requests failed\n", failed);
    server.stop();
    return failed == 0 ? 0 : 1;
}

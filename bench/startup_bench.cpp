// The start-up of the program as a whole process, up to the drawn login frame, with a fresh HOME:
// the program's own run_application (the version check against a server, the tagger, the frames,
// the translations and the platform, X when DISPLAY is set), in a child process of this binary,
// which links what the program links. Each step's end is marked (set_startup_marks) and timed from
// just before this process started the child, so the first mark ("main") holds the loading of the
// shared libraries and the static set-up before main.
//   bench_startup BASE_URL [runs]   (a development server at BASE_URL answers the version check)
// Prints the median of each step over the runs, in milliseconds from the start of the child, and
// the last line "drawn MS" for scripts.
#include "app/startup_steps.h"
#include "app/ui/startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

long long monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int child(int argc, char** argv) {
    const long long t0 = qEnvironmentVariable("SORVIK_BENCH_T0").toLongLong();
    sorvik::set_startup_marks([t0](const char* step) {
        std::printf("%s\t%.1f\n", step, static_cast<double>(monotonic_ns() - t0) / 1e6);
        if (std::string_view(step) == "login frame drawn") {
            std::fflush(stdout);
            std::_Exit(0);
        }
    });
    sorvik::run_application(argc, argv);
    std::fflush(stdout);
    return 3;  // the login frame was never drawn
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("SORVIK_BENCH_CHILD")) return child(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup BASE_URL [runs]\n");
        return 2;
    }
    const QString base_url = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.json");
    QFile f(settings);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(QStringLiteral(R"({"base_url":"%1","website_url":"%1","support_email":"a@b.invalid",
"mail_server":"127.0.0.1","mail_sender":"a@b.invalid","mail_recipient":"a@b.invalid","mail_login":"a@b.invalid",
"mail_password":"x","speech_token_key":"x","speech_url":"%1","voice_sample_url":"%1/v"})")
                .arg(base_url)
                .toUtf8());
    f.close();

    std::vector<QString> order;
    std::map<QString, std::vector<double>> steps;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("SORVIK_BENCH_CHILD", "1");
        env.insert("HOME", home.path());
        env.insert("SORVIK_SETTINGS", settings);
        if (!env.contains("DISPLAY") && !env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setProgram(QCoreApplication::applicationFilePath());
        // The child's clock starts here, as late as can be before it is started.
        env.insert("SORVIK_BENCH_T0", QString::number(monotonic_ns()));
        p.setProcessEnvironment(env);
        p.start();
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "run %d: the login frame was not drawn (exit %d)\n", i + 1, p.exitCode());
            return 1;
        }
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() != 2) continue;
            const QString step = QString::fromUtf8(parts[0]);
            if (!steps.count(step)) order.push_back(step);
            steps[step].push_back(parts[1].toDouble());
        }
    }
    std::printf("start-up to the drawn login frame, median of %d runs (ms from the start of the process):\n", runs);
    double previous = 0;
    double drawn = 0;
    for (const QString& step : order) {
        std::vector<double> v = steps[step];
        std::sort(v.begin(), v.end());
        const double m = v[v.size() / 2];
        std::printf("  %-30s %7.1f   (+%.1f)   fastest %.1f\n", qPrintable(step), m, m - previous, v.front());
        previous = m;
        if (step == QStringLiteral("login frame drawn")) drawn = m;
    }
    std::printf("drawn %.1f\n", drawn);
    return 0;
}

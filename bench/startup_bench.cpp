// Times the start-up of the program up to the shown root window, the tagger load included,
// in a fresh process with a fresh HOME. Run it a few times: bench_startup [runs]
#include "app/startup_steps.h"
#include "app/ui/main_app.h"
#include "shared/app_paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int one_start(int argc, char** argv) {
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    QString error;
    if (!sorvik::prepare_startup(&error)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 prepared = timer.elapsed();
    sorvik::MainApp root;
    root.show();
    QApplication::processEvents();
    std::printf("%lld %lld\n", static_cast<long long>(prepared), static_cast<long long>(timer.elapsed()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("SORVIK_BENCH_CHILD")) return one_start(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.json");
    QFile f(settings);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"base_url":"http://127.0.0.1:9","website_url":"http://127.0.0.1:9","support_email":"a@b.invalid",
"mail_server":"127.0.0.1","mail_sender":"a@b.invalid","mail_recipient":"a@b.invalid","mail_login":"a@b.invalid",
"mail_password":"x","speech_token_key":"x","speech_url":"http://127.0.0.1:9","voice_sample_url":"http://127.0.0.1:9/v"})");
    f.close();
    std::printf("start-up to the shown root window (ms): prepared / shown\n");
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("SORVIK_BENCH_CHILD", "1");
        env.insert("HOME", home.path());
        env.insert("SORVIK_SETTINGS", settings);
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(argv[0]), {});
        p.waitForFinished(30000);
        std::printf("run %d: %s", i + 1, p.readAllStandardOutput().constData());
    }
    return 0;
}

// The whole booklet export, one run per process, the way the export window starts it:
//   bench_booklet WORKBOOK OUT.docx [N]
// exports passages 1..N (1,000) of "빈칸추론_Normal" (bench/make_booklet_workbook.py writes such a
// workbook) with the default settings into OUT.docx, and prints "seconds peak_kib cpu_seconds"
// of the export. HOME should point at a scratch folder. Where the program sets the allocator at
// start, so does this, unless SORVIK_BENCH_ALLOCATOR=default keeps the C runtime's own settings
// (to see what that setting costs the export).
#include "bench_measure.h"
#include "export/converter.h"
#include "shared/logging.h"
#ifdef SORVIK_BENCH_LARGE_BLOCKS
#include "platform/memory.h"
#endif

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>

using namespace sorvik;
using namespace sorvik::bench;

int main(int argc, char** argv) {
#ifdef SORVIK_BENCH_LARGE_BLOCKS
    // As the program does at start (defined where it does).
    if (qEnvironmentVariable("SORVIK_BENCH_ALLOCATOR") != QLatin1String("default")) platform::return_large_blocks();
#endif
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_booklet WORKBOOK OUT.docx [N]\n");
        return 2;
    }
    const QString workbook = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
    QStringList numbers;
    for (int i = 1; i <= count; ++i) numbers << QString::number(i);
    const QString box = numbers.join(QLatin1Char('\n'));

    Logger logger(QStringLiteral("bench"), LogLevel::Info, nullptr);
    int errors = 0;
    booklet::ExcelToWordConverter converter(
        booklet::default_converter_settings(QStringLiteral(SORVIK_SOURCE_DIR)), logger, [&] { return box; },
        [&](const QString& title, const QString& text) {
            ++errors;
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        });
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    converter.excel_to_word(workbook, QStringLiteral("대기열"), out, {{QStringLiteral("빈칸추론_Normal"), true}},
                            {QStringLiteral("빈칸추론")});
    const double seconds = seconds_since(t0);
    if (!converter.close_export_popup() || errors > 0) {
        std::fprintf(stderr, "the booklet was not written\n");
        return 1;
    }
    std::printf("%.4f %ld %.4f\n", seconds, peak_kib(), cpu_seconds() - c0);
    std::fprintf(stderr, "booklet: %lld bytes\n", static_cast<long long>(QFileInfo(out).size()));
    return 0;
}

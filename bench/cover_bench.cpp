// The cover window's opening over a library of N covers whose PNGs are present (A4 pages at
// 200 dpi), against decoding the N PNGs one after the other with QImage; then a second opening
// in the same process, which takes the scaled copies kept in memory. No converter may start:
// the search path holds none. Usage: bench_covers [N ...]  (default 10 100)
#include "export/cover_library.h"
#include "export/ui/thumbnail_popup_window.h"
#include "shared/app_paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using sorvik::booklet::ui::CoverWindowContext;
using sorvik::booklet::ui::ThumbnailPopupWindow;

// Returns the milliseconds from the open call until one round of pending events has been handled,
// or -1 when no window came up. Closing the window is not part of the figure.
double open_window_ms(const QString& covers, const QString& home) {
    CoverWindowContext c;
    c.ui_font = QStringLiteral("NanumGothic");
    c.covers_dir = covers;
    c.defaults_dir = covers;
    c.default_cover = covers + "/default_bookcover01.docx";
    c.last_state_file = home + "/last.json";
    c.presets_file = home + "/presets.json";
    QElapsedTimer t;
    t.start();
    QString error;
    ThumbnailPopupWindow* w = ThumbnailPopupWindow::open(c, nullptr, &error);
    // Inside the timed span, so work the opening leaves in the event queue counts as part of it.
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    if (!w) {
        std::fprintf(stderr, "no window: %s\n", qPrintable(error));
        return -1;
    }
    w->close();
    // Handles what the close has queued now, so that it does not fall into the timing of the next
    // opening.
    QApplication::processEvents();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("HOME", scratch.path().toUtf8());
    // Names a folder that is never created, so a program looked up through PATH is not found.
    qputenv("PATH", (scratch.path() + "/nothing").toUtf8());
    QApplication app(argc, argv);
    const QString page_png = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers_default/default_bookcover01.png");
    const QString page_docx = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers_default/default_bookcover01.docx");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 100};
    std::printf("%6s %14s %14s %8s %14s %8s\n", "N", "decode ms", "open ms", "ratio", "reopen ms", "reopen/");
    double first_open_small = 0;
    for (int n : sizes) {
        // Each N has its own folder, so a size never counts the covers of another.
        const QString covers = scratch.path() + QStringLiteral("/covers%1").arg(n);
        QDir().mkpath(covers);
        for (int i = 0; i < n; ++i) {
            // The number is padded to four digits: i = 7 gives cover0007.
            const QString stem = covers + QStringLiteral("/cover%1").arg(i, 4, 10, QLatin1Char('0'));
            QFile::copy(page_docx, stem + ".docx");
            QFile::copy(page_png, stem + ".png");
        }
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i) {
            QImage image(covers + QStringLiteral("/cover%1.png").arg(i, 4, 10, QLatin1Char('0')));
            if (image.isNull()) return 1;
        }
        const double decode = t.nsecsElapsed() / 1e6;
        const double open = open_window_ms(covers, scratch.path());
        // Same folder and same process as the line before, so this must stay the second call to
        // measure a reopening.
        const double reopen = open_window_ms(covers, scratch.path());
        std::printf("%6d %14.1f %14.1f %8.2f %14.1f %8.3f\n", n, decode, open, open / decode, reopen, reopen / open);
        // Zero marks that no size has been timed yet. With 10 and 100, the first pass stores its
        // opening and the second prints the growth: 50 ms, then 400 ms, gives 8.00.
        if (first_open_small == 0) first_open_small = open;
        else std::printf("growth of the opening from N=%d to N=%d: %.2f times\n", sizes.front(), n, open / first_open_small);
        if (QFileInfo::exists(covers + "/cover0000.pdf")) std::printf("a converter ran!\n");
    }
    return 0;
}

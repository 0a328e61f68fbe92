// The passage editor's text engines over pastes of 50 and 500 passages, side by side:
//   bench_passages [REPEATS [PASSAGES]]
// Each passage is a passage-number line, eight sentence lines, a Korean stem line and five
// option lines. Measured: the splitter in each of its three modes, the line deleter with every
// rule ticked (all 13 marker kinds, markers removed inside lines) and the preview grid's refill
// from the rows of the first mode. Prints the fastest of the repeats for both sizes and their
// ratio; ten times the input should cost at most eleven times the time.
#include "passages/line_deleter.h"
#include "passages/preview_grid.h"
#include "passages/splitter.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorvik;
using Clock = std::chrono::steady_clock;

namespace {

QString paste_of(int passages) {
    static const QStringList circled = {"①", "②", "③", "④", "⑤"};
    QString text;
    for (int p = 1; p <= passages; ++p) {
        text += QStringLiteral("%1번\n").arg(p);
        for (int s = 1; s <= 8; ++s)
            text += QStringLiteral("Sentence %1 of passage %2 tells the “reader” about (A) lessons  and   plans.\n").arg(s).arg(p);
        text += QStringLiteral("다음 글의 요지로 가장 적절한 것은?\n");
        for (int o = 0; o < 5; ++o) text += QStringLiteral("%1 option %2 of the question\n").arg(circled[o]).arg(o + 1);
    }
    return text;
}

// The fastest of the repeats: on a shared machine the other runs only add others' time.
double best_ms(const std::function<void()>& fn, int repeats) {
    double best = 0;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        fn();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

passages::DeleteOptions every_rule() {
    passages::DeleteOptions o;
    o.double_spaces = o.empty_lines = o.trim_lines = o.korean = o.english = o.markers = o.strings = o.word_count =
        o.stems = true;
    o.korean_choice = passages::KoreanChoice::Contains;
    o.upper_case = false;
    o.lower_case = false;
    o.kinds.fill(true);
    o.marker_method = passages::MarkerMethod::MarkersOnly;
    o.strings_text = QStringLiteral("Source\n출처");
    o.string_contain = true;
    o.threshold = 3;
    o.exceptions = QStringLiteral("###");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // A third argument changes the smaller size (the larger is always ten times it).
    const int base = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const QString small = paste_of(base);
    const QString large = paste_of(base * 10);

    struct Step {
        const char* name;
        std::function<void(const QString&)> run;
    };
    passages::SplitOptions mode1, mode2, mode3;
    mode2.mode = passages::SplitMode::PerLine;
    mode3.mode = passages::SplitMode::ByWordLimit;
    const passages::DeleteOptions deleter = every_rule();
    std::size_t sink = 0;
    const std::vector<Step> steps = {
        {"split, whole passages", [&](const QString& t) { sink += passages::split_passages(t, mode1).rows.size(); }},
        {"split, one row per line", [&](const QString& t) { sink += passages::split_passages(t, mode2).rows.size(); }},
        {"split, by word limit", [&](const QString& t) { sink += passages::split_passages(t, mode3).rows.size(); }},
        {"deleter, every rule", [&](const QString& t) { sink += passages::execute_delete(t, deleter).size(); }},
        {"preview refill", {}},
    };

    // Every step once on the larger paste, untimed: the process's heap reaches its working size
    // before anything is measured, so the first step measured pays no more than the others.
    for (const Step& s : steps)
        if (s.run) s.run(large);
    std::printf("%-26s %9d (ms) %9d (ms) %8s\n", "step", base, base * 10, "ratio");
    bool within = true;
    for (const Step& s : steps) {
        double a = 0, b = 0;
        if (std::string(s.name) == "preview refill") {
            // The refill alone: the split that feeds it is done outside the timing.
            const auto rows_small = passages::split_passages(small, mode1).rows;
            const auto rows_large = passages::split_passages(large, mode1).rows;
            a = best_ms([&] { workbook::GridModel g; passages::refill_preview(g, rows_small); sink += g.row_count(); }, repeats);
            b = best_ms([&] { workbook::GridModel g; passages::refill_preview(g, rows_large); sink += g.row_count(); }, repeats);
        } else {
            a = best_ms([&] { s.run(small); }, repeats);
            b = best_ms([&] { s.run(large); }, repeats);
        }
        const double ratio = a > 0 ? b / a : 0;
        within = within && ratio <= 11.0;
        std::printf("%-26s %12.3f %12.3f %8.2f\n", s.name, a, b, ratio);
    }
    std::printf("ten times the input within eleven times the time: %s (%zu)\n", within ? "yes" : "no", sink);
    return within ? 0 : 1;
}

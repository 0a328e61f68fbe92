// The passage editor's text engines over pastes of 50 and 500 passages, side by side:
//   bench_passages [REPEATS [PASSAGES]]
// Each passage is a passage-number line, eight sentence lines, a Korean stem line and five
// option lines. Measured: the splitter in each of its three modes, the line deleter with every
// rule ticked (all 13 marker kinds, markers removed inside lines) and the preview grid's refill
// from the rows of the first mode; the editor modes 1, 2, 4, 5, 6 and 7 (6 and 7 over
// interleaving lists and word lists of the same size) and answer filling over 50 and 500
// questions of mixed kinds, each under "[문제]". Prints the fastest of the repeats for both sizes
// and their ratio; ten times the input should cost at most eleven times the time.
#include "passages/answer_filling.h"
#include "passages/editor_modes.h"
#include "passages/line_deleter.h"
#include "passages/preview_grid.h"
#include "passages/splitter.h"
#include "platform/nlp.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <random>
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

QString interleave_text_of(int passages) {
    QStringList a, b;
    for (int i = 0; i < passages * 8; ++i) {
        a << QStringLiteral("한국어 문장 %1 입니다.").arg(i);
        b << QStringLiteral("English sentence %1 is here.").arg(i);
    }
    return "(A)\n" + a.join('\n') + "\n(B)\n" + b.join('\n');
}

QString word_list_of(int passages) {
    QStringList lines;
    for (int i = 0; i < passages * 15; ++i) lines << QStringLiteral("%1. look after 돌보다 apple 사과, 과일").arg(i);
    return lines.join('\n');
}

QString questions_of(int n) {
    const QStringList kinds = {
        "[문제] %1\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\nIt was a(n) ___ of the tree and more words here.\n① apple\n② banana\n③ pear\n④ plum\n⑤ kiwi\n정답 1",
        "[문제] %1\n글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?\nBut it rained.\nWe planned. ( ① ) The sky. ( ② ) We left. ( ③ ) We got wet. ( ④ ) Home. ( ⑤ )\n정답 3",
        "[문제] %1\n주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\nLead text.\n(A) Part a.\n(B) Part b.\n(C) Part c.\n① (A)-(C)-(B)\n정답 ④",
        "[문제] %1\n밑줄 친 부분 중, 어법상 틀린 것은?\nThe air ① [was] cold. It ③ [felt cold today] and cold.\n정답 3\ncold > hot",
        "[문제] %1\n다음 글에서 전체 흐름과 관계 없는 문장은?\nIntro. ① One. ② Two. ③ Three. ④ Four. ⑤ Five.\n정답 ②",
    };
    QStringList out;
    for (int i = 0; i < n; ++i) out << kinds[i % kinds.size()].arg(i + 1);
    return out.join('\n');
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

    QString error;
    const auto nlp = platform::NlpPipeline::load(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../assets/nlp/wsj.wp39.poslexR"), &error);
    if (!nlp) {
        std::fprintf(stderr, "no English pipeline: %s\n", qPrintable(error));
        return 2;
    }
    std::mt19937 rng(1);
    struct Step {
        const char* name;
        std::function<void(const QString&)> run;
        std::function<QString(int)> input = paste_of;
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
        {"mode 1, sentences", [&](const QString& t) { sink += passages::split_sentences(t).size(); }},
        {"mode 2, merged lines", [&](const QString& t) { sink += passages::merge_lines(t, QStringLiteral("번")).size(); }},
        {"mode 4, find and replace", [&](const QString& t) { sink += passages::find_and_replace(t, "of", "in").text.size(); }},
        {"mode 5, scramble", [&](const QString& t) { sink += passages::scramble(t, *nlp, rng).size(); }},
        {"mode 6, interleave", [&](const QString& t) { sink += passages::interleave(t).size(); }, interleave_text_of},
        {"mode 7, meanings", [&](const QString& t) { sink += passages::split_meanings(t).size(); }, word_list_of},
        {"answer filling",
         [&](const QString& t) {
             passages::AnswerFillingInputs in;
             in.text = t;
             in.stem_prefixes = passages::default_unwanted_prefixes();
             in.stem_phrases = passages::default_unwanted_phrases();
             sink += passages::fill_answers(in).text.size();
         },
         questions_of},
    };

    // Every step once on the larger paste, untimed: the process's heap reaches its working size
    // before anything is measured, so the first step measured pays no more than the others.
    for (const Step& s : steps)
        if (s.run) s.run(s.input(base * 10));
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
            const QString in_small = s.input(base), in_large = s.input(base * 10);
            a = best_ms([&] { s.run(in_small); }, repeats);
            b = best_ms([&] { s.run(in_large); }, repeats);
        }
        const double ratio = a > 0 ? b / a : 0;
        within = within && ratio <= 11.0;
        std::printf("%-26s %12.3f %12.3f %8.2f\n", s.name, a, b, ratio);
    }
    std::printf("ten times the input within eleven times the time: %s (%zu)\n", within ? "yes" : "no", sink);
    return within ? 0 : 1;
}

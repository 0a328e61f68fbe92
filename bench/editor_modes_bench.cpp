// The passage editor's modes over pastes of 50 and 500 passages (a passage-number line, eight
// sentence lines, a Korean stem line, five option lines) and answer filling over 50 and 500
// questions of mixed kinds, each under "[문제]"; 10 times the input should cost at most 11 times
// the time. Usage: bench_editor_modes [repeats]
#include "passages/answer_filling.h"
#include "passages/editor_modes.h"
#include "platform/nlp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace sorvik::passages;

// Each passage comes to 15 lines (1 number line, 8 sentences, 1 stem, 5 options), so 50 passages
// give 750 lines and 500 give 7500. The join leaves no newline after the last line.
QString paste(int passages) {
    QStringList lines;
    for (int p = 1; p <= passages; ++p) {
        lines << QStringLiteral("%1번").arg(p);
        for (int s = 0; s < 8; ++s)
            lines << QStringLiteral("Mr. Kim met Dr. Lee in the U.S. on day %1, and they talked about book %2 for a while.").arg(s).arg(p);
        lines << QStringLiteral("다음 글의 요지로 가장 적절한 것은?");
        // U+2460 is ①, so adding 0 to 4 gives ① to ⑤.
        for (int o = 0; o < 5; ++o) lines << QString(QChar(0x2460 + o)) + QStringLiteral(" option number %1 of it").arg(o);
    }
    return lines.join('\n');
}

// 15 entries per passage match the line count of paste, so the sizes 50 and 500 mean the same
// number of lines in both.
QString word_list(int passages) {
    QStringList lines;
    for (int i = 0; i < passages * 15; ++i) lines << QStringLiteral("%1. look after 돌보다 apple 사과, 과일").arg(i);
    return lines.join('\n');
}

// Both lists get the same length, 8 lines per passage, and entry i of one belongs to entry i of
// the other: size 50 gives 400 lines under each heading.
QString interleave_text(int passages) {
    QStringList a, b;
    for (int i = 0; i < passages * 8; ++i) {
        a << QStringLiteral("한국어 문장 %1 입니다.").arg(i);
        b << QStringLiteral("English sentence %1 is here.").arg(i);
    }
    return "(A)\n" + a.join('\n') + "\n(B)\n" + b.join('\n');
}

// The kinds take turns by i % 5, so 50 questions hold each kind 10 times and 500 hold each 100
// times. The equal mix keeps the ratio a matter of size alone.
QString questions(int n) {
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

// Keeps the fastest run, since interruptions can only add time. The start value of 1e18 lies above
// any real timing and is replaced by the first run, so repeats must be at least 1.
double best_ms(int repeats, const std::function<void()>& work) {
    double best = 1e18;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
    QString error;
    // The path starts at the executable's folder, not the working directory, and needs the
    // application object made above.
    auto nlp = sorvik::platform::NlpPipeline::load(
        QCoreApplication::applicationDirPath() + "/../assets/nlp/wsj.wp39.poslexR", &error);
    // Mode 5 dereferences the pipeline, so nothing is timed without it.
    if (!nlp) {
        std::fprintf(stderr, "no pipeline: %s\n", qPrintable(error));
        return 1;
    }
    struct Row {
        const char* name;
        std::function<QString(int)> input;
        std::function<void(const QString&)> run;
    };
    // The fixed seed repeats the same random sequence in every process; within one, the state
    // moves on from repeat to repeat.
    std::mt19937 rng(1);
    const std::vector<Row> rows = {
        {"mode 1 split", paste, [](const QString& t) { split_sentences(t); }},
        {"mode 2 merge", paste, [](const QString& t) { merge_lines(t, "번"); }},
        {"mode 4 replace", paste, [](const QString& t) { find_and_replace(t, "Dr.", "Doctor"); }},
        {"mode 5 scramble", paste, [&](const QString& t) { scramble(t, *nlp, rng); }},
        {"mode 6 interleave", interleave_text, [](const QString& t) { interleave(t); }},
        {"mode 7 meanings", word_list, [](const QString& t) { split_meanings(t); }},
        {"answer filling", questions, [](const QString& t) {
             // Filling these inputs is part of the timed work, at a cost that does not grow with
             // the text.
             AnswerFillingInputs in;
             in.text = t;
             in.stem_prefixes = {"다음 글", "주어진 글", "밑줄", "다음 빈칸", "글의 흐름", "윗 글", "윗글", "다음 밑줄", "→"};
             in.stem_phrases = {"내용과 일치하는 것은", "내용과 일치하지 않는 것은"};
             fill_answers(in);
         }},
    };
    std::printf("%-20s %12s %12s %8s\n", "", "50 ms", "500 ms", "ratio");
    for (const Row& r : rows) {
        // Both texts are built before the clock starts, so generating them is not measured.
        const QString small = r.input(50), large = r.input(500);
        const double a = best_ms(repeats, [&] { r.run(small); });
        const double b = best_ms(repeats, [&] { r.run(large); });
        // 2 ms against 24 ms prints 12.00 and the mark; exactly 11 passes. The mark is only
        // printed and leaves the exit code at 0.
        std::printf("%-20s %12.2f %12.2f %8.2f%s\n", r.name, a, b, b / a, b / a > 11 ? "  over 11" : "");
    }
    return 0;
}

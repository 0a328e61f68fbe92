// The booklet writer's cost per question: N shaped questions written through the styles and
// the writing primitives onto the cover template, then the document saved. The work per
// question is fixed, so the time must grow linearly: 10 N questions may take at most 11 times
// as long as N. Prints the figures and exits with 1 when the growth is worse.
//
// Each figure is the median over fresh processes, each writing one booklet as an export does
// (so every size pays for its own memory; repeated runs in one process would let a small
// booklet reuse memory the allocator already holds while a large one maps fresh pages).
//
// Usage: bench_docx [N [repeats [template.docx]]]   (defaults: 200, 5, the test fixture)
//        bench_docx --one N template.docx out.docx  (one run; prints its seconds)
#include "export/document_styles.h"
#include "export/formatting_primitives.h"
#include "platform/docx.h"

#include <QCoreApplication>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace sorvik::booklet;
namespace docx = sorvik::platform::docx;

namespace {

const QStringList kPassage = {
    "Many people believe that [[success]] depends on talent, but research suggests otherwise.",
    "In one study, students who <practised> daily outperformed those with more natural ability.",
    "The key, the researchers argue, is a [habit of {deliberate} practice] sustained over years.",
    "(1)❮ ⓐ Therefore / ⓑ However ❯, talent still matters in the early stages of learning.",
    "우리는 매일 조금씩 연습함으로써 큰 차이를 만들 수 있다는 점을 기억해야 한다.",
    "*deliberate 의도적인",
};
const QStringList kChoices = {"① Talent is the only key to success.", "② Practice matters more than talent.",
                              "③ {Deliberate} practice is a waste of time.", "④ Research has no view on talent.",
                              "⑤ Students should stop practising."};

void write_question(docx::Document& doc, int i) {
    doc.add_paragraph(QString::number(i + 1), STYLE_HEADING_NUM);
    apply_bold_underline_to_paragraph(create_bordered_paragraph(doc), kPassage);
    docx::Paragraph q = doc.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
    add_formatted_text(q, "윗글의 내용과 일치하지 않는 것은? (2개)", {"없는", "않는", "않은", "틀린", "2개", "3개", "모두"});
    for (const QString& c : kChoices) add_paragraph_with_formatting(doc, c, STYLE_NORMAL_MODIFIED);
    if (i % 10 == 0) {
        insert_data_into_table(doc, parse_data("| 영어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n"
                                               "| abundant | 풍부한 | plentiful | scarce |\n"
                                               "| rare | 드문 | scarce | common |\n"
                                               "| vivid | 생생한 | bright | dull |"));
    }
    doc.add_paragraph(QString(), STYLE_NORMAL_MODIFIED);
    if (i % 50 == 49) add_section_break(doc);
}

double run_once(int n, const QString& cover, const QString& out) {
    const auto start = std::chrono::steady_clock::now();
    docx::Document doc = cover.isEmpty() ? docx::Document::blank() : docx::Document::open(cover);
    define_styles(doc, {});
    for (int i = 0; i < n; ++i) write_question(doc, i);
    add_page_break(doc);
    doc.save(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median_time(int n, int repeats, const QString& cover, const QString& out) {
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {"--one", QString::number(n), cover, out});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "a run failed: %s\n", p.readAllStandardError().constData());
            std::exit(2);
        }
        t.push_back(p.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--one") {
        try {
            std::printf("%.6f\n", run_once(atoi(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QString cover = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(SORVIK_SOURCE_DIR "/tests/export/data/word_template.docx");
    if (!QFileInfo::exists(cover)) cover.clear();
    QTemporaryDir dir;
    const QString out = dir.filePath("booklet.docx");

    const double small = median_time(n, repeats, cover, out);
    const qint64 small_size = QFileInfo(out).size();
    const double large = median_time(10 * n, repeats, cover, out);
    const qint64 large_size = QFileInfo(out).size();
    const double ratio = large / small;
    std::printf("cover: %s\n", cover.isEmpty() ? "blank document" : qPrintable(cover));
    std::printf("%6d questions: %8.1f ms  (%.1f us a question, %lld bytes)\n", n, small * 1e3, small * 1e6 / n,
                static_cast<long long>(small_size));
    std::printf("%6d questions: %8.1f ms  (%.1f us a question, %lld bytes)\n", 10 * n, large * 1e3,
                large * 1e6 / (10 * n), static_cast<long long>(large_size));
    std::printf("ratio %.2f (limit 11.00): %s\n", ratio, ratio <= 11.0 ? "linear" : "NOT LINEAR");
    return ratio <= 11.0 ? 0 : 1;
}

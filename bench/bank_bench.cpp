// The question bank's work on a year workbook from bytes: the plain open and read of "대기열"
// (the reference), the reader with the month rule (parse and filter), the month rule alone,
// and the merge of one exam into grids of 30 and 3,000 rows, for year files of 700 and 7,000
// realistic items, side by side. Checks: parse and filter at most 1.5 times the reference,
// and ten times the input at most eleven times the time. Then the set builder's two fetches
// against the same plain read, and the variant-set merge (a set of 45 or 450 items over 25 type
// sheets into a workbook of the same size, downloaded bytes to saved file) against one plain
// store change replacing those sheets; the same limits, judged on the fastest runs. bench_bank [repeats]
#include "bank/exam_year_workbook.h"
#include "bank/passage_loader.h"
#include "bank/past_exam_set.h"
#include "bank/variant_set.h"
#include "workbook/workbook_store.h"
#include "devserver/bank_endpoints.h"
#include "workbook/grid_model.h"
#include "platform/memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

using namespace sorvik;
namespace xlsx = platform::xlsx;

namespace {

double g_last_min = 0;  // the fastest run of the last measurement

// Median wall time in milliseconds of `repeats` runs, after one run that warms the caches and
// the allocator up. A `prepare` runs untimed before every run, the warm-up too, for runs that
// need a fresh start (a file they change).
double median_ms(int repeats, const std::function<void()>& fn, const std::function<void()>& prepare = {}) {
    if (prepare) prepare();
    fn();
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        if (prepare) prepare();
        QElapsedTimer timer;
        timer.start();
        fn();
        t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    g_last_min = t.front();
    return t[t.size() / 2];
}

workbook::GridModel grid_of(int rows) {
    workbook::GridModel g;
    for (int i = 0; i < rows; ++i)
        g.append_row({QString::number(i + 1), QStringLiteral("A passage the teacher typed in earlier, number %1.").arg(i + 1),
                      QString(), QString(), QString()});
    return g;
}

struct Figures {
    double reference = 0, parse_filter = 0, month_rule = 0, merge30 = 0, merge3000 = 0;
    double fetch_exam = 0, fetch_type = 0;
    double reference_min = 0, parse_filter_min = 0, fetch_exam_min = 0, fetch_type_min = 0;
    std::size_t bytes = 0;
    int merged = 0;
};

Figures measure(const std::vector<dev::BankItem>& pool, int items, int repeats) {
    Figures f;
    const std::string bytes_s =
        dev::BankEndpoints::workbook_bytes({{QStringLiteral("대기열"), dev::BankEndpoints::generated_year_sheet(pool, "2024", items)}});
    const QByteArray bytes = QByteArray::fromStdString(bytes_s);
    f.bytes = bytes_s.size();
    f.reference = median_ms(repeats, [&] {
        auto wb = xlsx::Workbook::open_bytes(bytes);
        auto content = wb->read_sheet(QStringLiteral("대기열"));
        if (!content || content->rows.empty()) std::abort();
    });
    f.reference_min = g_last_min;
    f.parse_filter = median_ms(repeats, [&] {
        const bank::ExamYearRead r = bank::read_exam_year_workbook(bytes);
        if (bank::exam_months(r.rows, "2024", "고1").isEmpty()) std::abort();
    });
    f.parse_filter_min = g_last_min;
    f.fetch_exam = median_ms(repeats, [&] {
        const bank::ExamYearRead r = bank::read_exam_year_workbook(bytes);
        if (bank::fetch_whole_exam(r.rows, QStringLiteral("24-03-고1")).rows.empty()) std::abort();
    });
    f.fetch_exam_min = g_last_min;
    f.fetch_type = median_ms(repeats, [&] {
        const bank::ExamYearRead r = bank::read_exam_year_workbook(bytes);
        if (bank::fetch_by_type(r.rows, "2024", QStringLiteral("고1"), QStringLiteral("빈칸추론")).rows.empty()) std::abort();
    });
    f.fetch_type_min = g_last_min;
    const bank::ExamYearRead read = bank::read_exam_year_workbook(bytes);
    f.month_rule = median_ms(repeats * 5, [&] {
        if (bank::exam_months(read.rows, "2024", "고1").isEmpty()) std::abort();
    });
    const QString prefix = bank::exam_prefix("2024", "03", "고1");
    for (int size : {30, 3000}) {
        const workbook::GridModel base = grid_of(size);
        const double ms = median_ms(repeats, [&] {
            workbook::GridModel g = base;
            RowIdMap map;
            const bank::PassageMergeResult r = bank::merge_exam_passages(g, read.rows, prefix);
            bank::finish_merged_grid(g, map);
            f.merged = r.inserted;
        });
        (size == 30 ? f.merge30 : f.merge3000) = ms;
    }
    return f;
}

// ---- the variant-set merge ----

constexpr int TYPE_SHEETS = 25;

// A workbook of "대기열" and 25 type sheets, `items` rows each, ids from `first`.
std::vector<std::pair<QString, xlsx::SheetContent>> variant_sheets(const std::vector<dev::BankItem>& pool, int items,
                                                                   int first) {
    std::vector<std::pair<QString, xlsx::SheetContent>> sheets;
    for (int s = 0; s <= TYPE_SHEETS; ++s) {
        xlsx::SheetContent c;
        for (int i = 0; i < items; ++i) {
            const dev::BankItem& item = pool[static_cast<std::size_t>(i) % pool.size()];
            c.at(i + 1, 1) = xlsx::Cell::make_text(QStringLiteral("24-03-고1-%1").arg(first + i));
            c.at(i + 1, 2) = xlsx::Cell::make_text(QString::fromStdString(item.passage));
            if (s == 0) continue;
            c.at(i + 1, 3) = xlsx::Cell::make_text(QString::fromStdString(item.question));
            c.at(i + 1, 4) = xlsx::Cell::make_text(QString::fromStdString(item.answer));
            c.at(i + 1, 5) = xlsx::Cell::make_text(QString::fromStdString(item.explanation));
        }
        sheets.emplace_back(s == 0 ? QStringLiteral("대기열") : QStringLiteral("유형%1_Normal").arg(s), std::move(c));
    }
    return sheets;
}

struct MergeFigures {
    double plain_modify = 0, merge = 0;
    double plain_modify_min = 0, merge_min = 0;
};

MergeFigures measure_merge(const std::vector<dev::BankItem>& pool, int items, int repeats) {
    MergeFigures f;
    QTemporaryDir dir;
    const QString pristine = QDir(dir.path()).filePath(QStringLiteral("pristine.xlsx"));
    const QString work = QDir(dir.path()).filePath(QStringLiteral("work.xlsx"));
    workbook::WorkbookStore store;
    if (!store.create_with(pristine, variant_sheets(pool, items, 1000))) std::abort();
    auto source = variant_sheets(pool, items, 5000);
    const QByteArray bytes = QByteArray::fromStdString(dev::BankEndpoints::workbook_bytes(source));
    std::set<QString> ids;
    for (int i = 0; i < items; ++i) ids.insert(QStringLiteral("24-03-고1-%1").arg(5000 + i));
    auto fresh = [&] {
        QFile::remove(work);
        if (!QFile::copy(pristine, work)) std::abort();
    };
    // The reference writes the same sheets the merge ends with, in one change.
    std::vector<std::pair<QString, xlsx::SheetContent>> merged = variant_sheets(pool, items, 1000);
    for (std::size_t k = 0; k < merged.size(); ++k)
        for (const auto& entry : source[k].second.rows)
            merged[k].second.rows.append(merged[k].second.rows.last_index() + 1, entry.value);
    f.plain_modify = median_ms(repeats, [&] {
        const auto st = store.modify(work, [&](workbook::WorkbookEdit& wb) -> xlsx::Status {
            for (const auto& [name, content] : merged)
                if (auto r = wb.replace_sheet(name, content); !r) return r;
            return {};
        });
        if (!st) std::abort();
    }, fresh);
    f.plain_modify_min = g_last_min;
    f.merge = median_ms(repeats, [&] {
        std::vector<std::optional<std::vector<bank::NamedSheet>>> files(1);
        files[0] = bank::read_variant_workbook(bytes);
        if (!files[0]) std::abort();
        bank::keep_chosen_rows(*files[0], ids);
        std::vector<bank::DuplicateTracking> duplicates;
        const auto st = store.modify(work, [&](workbook::WorkbookEdit& wb) {
            return bank::merge_into_workbook(wb, files, duplicates);
        });
        if (!st || !duplicates[0].empty()) std::abort();
    }, fresh);
    f.merge_min = g_last_min;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start.
    platform::return_large_blocks();
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::vector<dev::BankItem> pool = dev::BankEndpoints::fixture_items();
    if (pool.empty()) {
        std::fprintf(stderr, "no fixture items\n");
        return 1;
    }
    // The small file is timed ten times as often, so both sizes take about as long to measure.
    const Figures small = measure(pool, 700, repeats * 10);
    const Figures large = measure(pool, 7000, repeats);

    std::printf("year workbook from bytes, median of %d runs (700 items) and %d runs (7,000 items), ms\n", repeats * 10,
                repeats);
    std::printf("%-34s %12s %12s %8s\n", "", "700 items", "7,000 items", "ratio");
    auto line = [](const char* what, double a, double b) { std::printf("%-34s %12.2f %12.2f %8.2f\n", what, a, b, b / a); };
    std::printf("%-34s %12zu %12zu\n", "file size (bytes)", small.bytes, large.bytes);
    line("open + read 대기열 (reference)", small.reference, large.reference);
    line("reader + month rule", small.parse_filter, large.parse_filter);
    line("month rule alone", small.month_rule, large.month_rule);
    line("merge into a grid of 30 rows", small.merge30, large.merge30);
    line("merge into a grid of 3,000 rows", small.merge3000, large.merge3000);
    std::printf("%-34s %12d %12d\n", "passages merged", small.merged, large.merged);
    line("fastest open + read (reference)", small.reference_min, large.reference_min);
    line("fastest reader + month rule", small.parse_filter_min, large.parse_filter_min);
    line("fetch: whole exam", small.fetch_exam, large.fetch_exam);
    line("fetch: one type over the year", small.fetch_type, large.fetch_type);
    line("fastest fetch: whole exam", small.fetch_exam_min, large.fetch_exam_min);
    line("fastest fetch: one type", small.fetch_type_min, large.fetch_type_min);

    const MergeFigures set45 = measure_merge(pool, 45, repeats);
    const MergeFigures set450 = measure_merge(pool, 450, repeats);
    std::printf("\nvariant set over %d type sheets into a workbook of the same size, median of %d runs, ms\n",
                TYPE_SHEETS, repeats);
    std::printf("%-34s %12s %12s %8s\n", "", "45 items", "450 items", "ratio");
    line("one modify replacing the sheets", set45.plain_modify, set450.plain_modify);
    line("download bytes, cut, merge, save", set45.merge, set450.merge);

    line("fastest modify replacing the sheets", set45.plain_modify_min, set450.plain_modify_min);
    line("fastest download, cut, merge, save", set45.merge_min, set450.merge_min);

    // The limits are judged on the fastest runs: on a shared machine other work only ever adds
    // time, and the medians of the two sizes are taken minutes apart under different loads.
    std::printf("\nlimits, on the fastest runs\n");
    bool ok = true;
    for (const Figures* f : {&small, &large}) {
        const double r = f->parse_filter_min / f->reference_min;
        std::printf("parse and filter / reference: %.2f (limit 1.5)\n", r);
        ok = ok && r <= 1.5;
    }
    for (const Figures* f : {&small, &large})
        for (double fetch : {f->fetch_exam_min, f->fetch_type_min}) {
            const double r = fetch / f->reference_min;
            std::printf("fetch / reference: %.2f (limit 1.5)\n", r);
            ok = ok && r <= 1.5;
        }
    for (const MergeFigures* m : {&set45, &set450}) {
        const double r = m->merge_min / m->plain_modify_min;
        std::printf("merge / plain modify: %.2f (limit 1.5)\n", r);
        ok = ok && r <= 1.5;
    }
    for (double x : {large.fetch_exam_min / small.fetch_exam_min, large.fetch_type_min / small.fetch_type_min,
                     set450.merge_min / set45.merge_min}) {
        std::printf("10x input: %.2fx time (limit 11)\n", x);
        ok = ok && x <= 11.0;
    }
    const double scale = large.parse_filter_min / small.parse_filter_min;
    std::printf("parse and filter, 10x input: %.2fx time (limit 11)\n", scale);
    ok = ok && scale <= 11.0;
    std::printf("%s\n", ok ? "within the limits" : "OUTSIDE THE LIMITS");
    return ok ? 0 : 2;
}

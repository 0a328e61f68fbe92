// The cost of reading workbooks whose cells lie far apart or come by the million, one operation
// per process (bench/run_sparse_bench.sh runs it beside python3-openpyxl):
//   bench_sparse make KIND FILE   writes hostile workbook KIND (0 far corner, 1 far column,
//                                 2 damaged row number, 3 a million rows) at FILE
//   bench_sparse read FILE        opens FILE and reads the texts of every sheet through the store
//   bench_sparse grid FILE        loads "대기열" of FILE into the grid
// read and grid print "seconds peak_above_start_kib start_kib values".
#include "bench_measure.h"
#include "quiet_grid_host.h"
#include "platform/memory.h"
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "support/hostile_workbooks.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace sorvik;
using namespace sorvik::workbook;

using namespace sorvik::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("make") && argc == 4) {
        const int kind = std::atoi(argv[2]);
        const auto& kinds = test::hostile_workbooks();
        if (kind < 0 || kind >= static_cast<int>(kinds.size())) return 2;
        return test::write_hostile_workbook(kinds[static_cast<std::size_t>(kind)], QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if ((mode != QLatin1String("read") && mode != QLatin1String("grid")) || argc != 3) {
        std::fprintf(stderr, "usage: bench_sparse make KIND FILE | read FILE | grid FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    ensure_app_data_dirs();
    QuietGridHost host;
    WorkbookGrid grid(host);  // made before the start figure, like the rest of the program
    const long start = std::lround(platform::resident_memory_mib() * 1024);
    const auto t0 = std::chrono::steady_clock::now();
    long long values = 0;
    if (mode == QLatin1String("read")) {
        auto st = workbook_store().read(path, [&](WorkbookReader& r) -> xlsx::Status {
            for (const QString& name : r.sheet_names()) {
                auto texts = r.read_texts(name);
                if (!texts) return texts.error();
                for (const auto& row : texts->rows()) values += static_cast<long long>(row.value.count());
            }
            return {};
        });
        if (!st) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(st.error().message));
            return 1;
        }
    } else {
        grid.load_excel_into_treeview(path, WAITING_SHEET);
        if (grid.treeview().failed_load()) return 1;
        values = grid.treeview().row_count();
    }
    const double seconds = seconds_since(t0);
    std::printf("%.4f %ld %ld %lld\n", seconds, peak_kib() - start, start, values);
    return 0;
}

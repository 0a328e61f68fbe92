// Timing of the workbook store on a large workbook, one operation per process:
//   bench_workbook open-read-save FILE   open, read every cell of every sheet, save
//   bench_workbook change-all FILE       change every sheet and save (as the every-sheet tools do)
//   bench_workbook change-all-in-turn FILE   the same, reading and replacing one sheet after another
//   bench_workbook change-one FILE       the grid's edit path: save one sheet and back it up
//   bench_workbook save-parts FILE       the parts of such a save, each alone (see below)
//   bench_workbook switch FILE           the grid showing "대기열", then switching between type sheets
//   bench_workbook replace-all FILE      "찾아 바꾸기" of a word found in every sheet, "전체유형", "전체"
//   bench_workbook number-edit FILE      "지문번호 일괄수정 툴", "-A" after every passage number, "전체유형"
//   bench_workbook merge OUT FILE...     the merger of the files into OUT
// Prints "seconds peak_kib cpu_seconds" of the operation. change-one adds the time the grid took to
// load the sheet first, then the steps of the save: the open of the file, the grid's edit, writing
// the changed sheet (on threads of its own, while the new file takes the unchanged parts), writing
// the new file (of which the copy of the unchanged parts), its fsync, the rename with the folder's
// fsync, the open of the saved file, and last the backup copy of the new file (on a thread of its
// own while the fsync runs: the save waits only for what it takes beyond the fsync); its
// "seconds" hold the backup's move into its slot as well. It does nothing more, so that its
// process is the save's.
// save-parts prints "backup fsync copy": the backup copy alone, an fsync of as many bytes as the
// file, and a save that changes nothing (open, copy every part, fsync, rename).
// switch gives the median of the switches; it adds the first load and the median of the switches
// after the grid saved a sheet.
// HOME should point at a scratch folder: the backups go to its app-data folder.
#include "bench_measure.h"
#include "quiet_grid_host.h"
#include "platform/memory.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "workbook/find_replace.h"
#include "workbook/workbook_grid.h"
#include "workbook/workbook_merger.h"
#include "workbook/workbook_store.h"

#include "workbook/backups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace sorvik;
using namespace sorvik::workbook;

using namespace sorvik::bench;

namespace {
// The time of an fsync of a file as large as `path`, written beside it.
double fsync_seconds(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = in.readAll();
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.fsync.XXXXXX"));
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush()) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    ::fsync(tmp.handle());
    return seconds_since(t0);
}

int fail(const xlsx::Status& st) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(st.error().message));
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    // As the program does at start.
    platform::return_large_blocks();
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_workbook open-read-save|change-all|change-one|save-parts|switch|replace-all|number-edit FILE\n"
                             "       bench_workbook merge OUT FILE...\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    ensure_app_data_dirs();
    WorkbookStore& store = workbook_store();

    if (mode == "open-read-save") {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        long long chars = 0;
        auto st = store.modify(
            path,
            [&](WorkbookEdit& e) -> xlsx::Status {
                for (const QString& name : e.sheet_names()) {
                    auto content = e.read_sheet(name);
                    if (!content) return content.error();
                    for (const auto& row : content->rows)
                        for (const auto& cell : row.value) chars += cell.value.text.size();
                }
                return {};
            },
            ModifyOptions{Writer::Other, true});
        if (!st) return fail(st);
        std::printf("%.4f %ld %.4f\n", seconds_since(t0), peak_kib(), cpu_seconds() - c0);
        std::fprintf(stderr, "characters read: %lld\n", chars);
        return 0;
    }
    if (mode == "change-all" || mode == "change-all-in-turn") {
        // Every sheet changed as the program's every-sheet tools change them (a few at a time, each
        // read, changed and written on its own thread), or in turn: read, change and replace one
        // sheet after the other.
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        auto st = store.modify(path, [&](WorkbookEdit& e) -> xlsx::Status {
            if (mode == "change-all")
                return e.rewrite_sheets(e.sheet_names(), [](const QString& name, xlsx::SheetContent& content) {
                    content.at(1, 5) = xlsx::Cell::make_text(QStringLiteral("changed ") + name);
                    return true;
                });
            for (const QString& name : e.sheet_names()) {
                auto content = e.read_sheet(name);
                if (!content) return content.error();
                content->at(1, 5) = xlsx::Cell::make_text(QStringLiteral("changed ") + name);
                if (auto s = e.replace_sheet(name, std::move(content).value()); !s) return s;
            }
            return {};
        });
        if (!st) return fail(st);
        std::printf("%.4f %ld %.4f\n", seconds_since(t0), peak_kib(), cpu_seconds() - c0);
        return 0;
    }
    if (mode == "change-one") {
        QuietGridHost host;
        WorkbookGrid grid(host);
        runtime().excel_file = path;
        const QString sheet = QStringLiteral("빈칸추론_Normal");
        const auto t_load = std::chrono::steady_clock::now();
        grid.load_excel_into_treeview(path, sheet);
        const double load_seconds = seconds_since(t_load);
        GridModel& g = grid.treeview();
        if (g.row_count() == 0) {
            std::fprintf(stderr, "sheet %s did not load\n", qPrintable(sheet));
            return 1;
        }
        QStringList v = g.rows()[0].values;
        v[4] = QStringLiteral("changed by the grid");
        g.set_values(g.rows()[0].id, v);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        if (!grid.save_treeview_to_excel(path, sheet)) return 1;
        const double total = seconds_since(t0);
        const double cpu = cpu_seconds() - c0;
        const WorkbookStore::ChangeCost c = store.last_change_cost();
        std::printf("%.4f %ld %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", total, peak_kib(), cpu,
                    load_seconds, c.open, c.edit, c.save.sheets, c.save.archive, c.save.copy, c.save.fsync,
                    c.save.replace, c.save.reopen, c.save.beside_fsync);
        return 0;
    }
    if (mode == "save-parts") {
        const auto t_backup = std::chrono::steady_clock::now();
        create_backup(path);
        const double backup_seconds = seconds_since(t_backup);
        const double fsync_s = fsync_seconds(path);
        const auto t_copy = std::chrono::steady_clock::now();
        auto copied = store.modify(path, [](WorkbookEdit&) -> xlsx::Status { return {}; }, ModifyOptions{Writer::Other, true});
        if (!copied) return fail(copied);
        std::printf("%.4f %.4f %.4f\n", backup_seconds, fsync_s, seconds_since(t_copy));
        return 0;
    }
    if (mode == "switch") {
        QuietGridHost host;
        WorkbookGrid grid(host);
        runtime().excel_file = path;
        const auto load = [&](const QString& sheet) {
            const auto t = std::chrono::steady_clock::now();
            grid.load_excel_into_treeview(path, sheet);
            const double s = seconds_since(t);
            if (grid.treeview().row_count() == 0) std::fprintf(stderr, "sheet %s did not load\n", qPrintable(sheet));
            return s;
        };
        const QStringList sheets{QStringLiteral("빈칸추론_Normal"), QStringLiteral("주제_Normal"), QStringLiteral("요약_Normal"),
                                 QStringLiteral("순서_Normal"), QStringLiteral("제목_Normal")};
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        const double first = load(QStringLiteral("대기열"));
        std::vector<double> switches;
        for (int round = 0; round < 2; ++round)
            for (const QString& s : sheets) switches.push_back(load(s));
        // The grid saves a sheet (rewriting it with inline strings); switching goes on.
        load(sheets[0]);
        GridModel& g = grid.treeview();
        QStringList v = g.rows()[0].values;
        v[4] = QStringLiteral("changed by the grid");
        g.set_values(g.rows()[0].id, v);
        if (!grid.save_treeview_to_excel(path, sheets[0])) return 1;
        std::vector<double> after;
        for (const QString& s : sheets) after.push_back(load(s));
        std::printf("%.4f %ld %.4f %.4f %.4f\n", median(switches), peak_kib(), cpu_seconds() - c0, first,
                    median(after));
        std::fprintf(stderr, "total %.3f s; shared-strings tables read %llu, reused %llu\n", seconds_since(t0),
                     static_cast<unsigned long long>(store.shared_strings().loads()),
                     static_cast<unsigned long long>(store.shared_strings().reuses()));
        return 0;
    }
    if (mode == "replace-all" || mode == "number-edit") {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        const auto count = mode == "replace-all"
                               ? replace_in_all_sheets(store, path, ReplaceSpec{QStringLiteral("students"), QStringLiteral("pupils"),
                                                                               section_columns(QStringLiteral("전체")), true})
                               : add_to_passage_numbers(store, path, {}, QStringLiteral("-A"), true);
        if (!count) return fail(count.error());
        std::printf("%.4f %ld %.4f\n", seconds_since(t0), peak_kib(), cpu_seconds() - c0);
        std::fprintf(stderr, "cells changed: %d\n", count.value());
        return 0;
    }
    if (mode == "merge") {
        QStringList inputs;
        for (int i = 3; i < argc; ++i) inputs << QString::fromLocal8Bit(argv[i]);
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds();
        const ToolMessage m = merge_excel_files(store, inputs, path);
        if (m.kind != ToolMessage::Kind::Info) {
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
            return 1;
        }
        std::printf("%.4f %ld %.4f\n", seconds_since(t0), peak_kib(), cpu_seconds() - c0);
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}

// The grid host of the benchmarks: errors go to standard error, nothing is asked.
#pragma once

#include "workbook/workbook_grid.h"

#include <QString>
#include <cstdio>

namespace sorvik::bench {

class QuietGridHost : public workbook::GridHost {
public:
    void show_error(const QString& title, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void show_info(const QString&, const QString&) override {}
    QString ask_open_file_name(const QString&) override { return {}; }
    QString ask_save_file_name(const QString&) override { return {}; }
};

}  // namespace sorvik::bench

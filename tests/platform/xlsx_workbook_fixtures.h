// The small fixtures of the workbook layer's tests: a workbook opened or a sheet read that must
// succeed, a cell's text, a status of a result, a sheet of one text, and a workbook saved by the
// layer with a given set of sheets.
#pragma once

#include "platform/xlsx.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace sorvik::test::xlsx {

inline platform::xlsx::Workbook open_ok(const QString& path) {
    platform::xlsx::Result<platform::xlsx::Workbook> wb = platform::xlsx::Workbook::open(path);
    EXPECT_TRUE(wb.ok()) << (wb.ok() ? "" : wb.error().message.toStdString());
    if (!wb.ok()) std::abort();
    return std::move(wb).value();
}

inline platform::xlsx::SheetContent read_ok(platform::xlsx::Workbook& wb, const QString& name) {
    platform::xlsx::Result<platform::xlsx::SheetContent> c = wb.read_sheet(name);
    EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message.toStdString());
    return c.ok() ? std::move(c).value() : platform::xlsx::SheetContent{};
}

inline QString text_at(const platform::xlsx::SheetContent& c, int row, int col) {
    const platform::xlsx::Cell* cell = c.cell(row, col);
    return cell ? cell->text : QString();
}

inline platform::xlsx::Status status_of(const platform::xlsx::Result<int>& r) {
    return r.ok() ? platform::xlsx::Status{} : platform::xlsx::Status{r.error()};
}

inline platform::xlsx::SheetContent one_cell(const QString& text) {
    platform::xlsx::SheetContent c;
    c.at(1, 1) = platform::xlsx::Cell::make_text(text);
    return c;
}

// A workbook saved by this layer with the given sheets, each holding its name in A1.
inline QString make_workbook(const QString& dir, const QStringList& sheets, const QString& file = "book.xlsx") {
    platform::xlsx::Result<platform::xlsx::Workbook> wb = platform::xlsx::Workbook::create(sheets.front());
    EXPECT_TRUE(wb.ok());
    for (qsizetype i = 1; i < sheets.size(); ++i) EXPECT_TRUE(wb->add_sheet(sheets[i]).ok());
    for (const QString& s : sheets) EXPECT_TRUE(wb->replace_sheet(s, one_cell(s)).ok());
    const QString path = dir + "/" + file;
    const platform::xlsx::Status saved = wb->save_as(path);
    EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().message.toStdString());
    return path;
}

}  // namespace sorvik::test::xlsx

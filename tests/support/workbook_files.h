// Writes test workbooks through the store.
#pragma once

#include "workbook/workbook_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace sorvik::test {

// A file's bytes; empty when it cannot be read.
inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a workbook with these sheets (in order) and text rows.
inline void make_workbook(const QString& path, const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
    namespace xlsx = platform::xlsx;
    // front() below needs at least one sheet. A failed ASSERT_ returns from this helper only, so
    // the calling test runs on unless it checks for the failure itself.
    ASSERT_FALSE(sheets.empty());
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(workbook::workbook_store().create(path, sheets.front().first).ok());
    auto st = workbook::workbook_store().modify(path, [&](workbook::WorkbookEdit& e) -> xlsx::Status {
        for (size_t i = 0; i < sheets.size(); ++i) {
            // The first sheet was named when the workbook was created, so only the later ones are
            // added here; the first just has its content replaced.
            if (i > 0) {
                auto added = e.add_sheet(sheets[i].first);
                if (!added) return added.error();
            }
            xlsx::SheetContent content;
            // Lists count from 0 and cells from 1: the third text of the first row goes to row 1,
            // column 3. An empty text sets no cell but keeps its place, so the texts after it stay
            // in their columns.
            for (size_t r = 0; r < sheets[i].second.size(); ++r)
                for (int c = 0; c < sheets[i].second[r].size(); ++c)
                    if (!sheets[i].second[r][c].isEmpty())
                        content.at(static_cast<int>(r) + 1, c + 1) = xlsx::Cell::make_text(sheets[i].second[r][c]);
            // The first error ends the edit, and the sheets after it are not attempted.
            if (auto s = e.replace_sheet(sheets[i].first, std::move(content)); !s) return s;
        }
        return {};
    });
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
}

}  // namespace sorvik::test

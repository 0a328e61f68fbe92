// The widths that tables get on the page: a table whose columns together are wider than the
// text of its section (the page less its side margins) is narrowed to it, every column in
// proportion and cut to whole twips; a narrower table keeps the widths it was given.
#pragma once

#include "platform/docx.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace sorvik::test {

// The twips that a column given `inches` gets in `table`, whose columns were given `all`.
inline std::int64_t fitted_twips(const platform::docx::Table& table, const std::vector<double>& all, double inches) {
    const platform::docx::Section s = table.section();
    const double total = std::accumulate(all.begin(), all.end(), 0.0);
    const auto m = s.margins();
    const double text = s.page_width() ? s.page_width()->to_inches() - m.left.to_inches() - m.right.to_inches() -
                                             m.gutter.to_inches()
                                       : 0;
    if (text <= 0 || total <= text) return platform::docx::Length::inches(inches).to_twips();
    return static_cast<std::int64_t>(std::floor(inches * text / total * 1440.0));
}

// The widths of an answer table whose layout gives `inches`, at the explanation size
// `size_exp`: the layout's widths fitted as above, then every narrow column widened where its
// header or two answers would not fit on one line - a header in the header look (one point
// larger, 1 pt margins), the "정답" column also two circled answers in the body look (5 pt
// margins), each such character a full em wide; the widest column gives up what they gain, so the
// table is as wide as before. `headers` are the header row's texts.
inline void expect_answer_widths(const platform::docx::Table& table, const std::vector<double>& inches,
                                 const QStringList& headers, double size_exp) {
    ASSERT_EQ(table.column_count(), static_cast<int>(inches.size()));
    const std::size_t widest = static_cast<std::size_t>(std::max_element(inches.begin(), inches.end()) - inches.begin());
    std::int64_t fitted_total = 0, total = 0;
    for (std::size_t c = 0; c < inches.size(); ++c) {
        const std::int64_t fitted = fitted_twips(table, inches, inches[c]);
        const std::int64_t width = table.grid_column_width(static_cast<int>(c))->to_twips();
        for (int r = 0; r < table.row_count(); ++r)
            EXPECT_EQ(table.cell(r, static_cast<int>(c)).width()->to_twips(), width) << "row " << r << " column " << c;
        fitted_total += fitted;
        total += width;
        if (c == widest) {
            EXPECT_LE(width, fitted) << "the widest column pays";
            continue;
        }
        const QString header = headers.value(static_cast<qsizetype>(c));
        double needed_pt = header.size() * (size_exp + 1) + 2;
        if (header == QStringLiteral("정답")) needed_pt = std::max(needed_pt, 2 * size_exp + 10);
        const std::int64_t needed = static_cast<std::int64_t>(std::ceil(needed_pt * 20));
        EXPECT_GE(width, std::max(fitted, needed)) << "column " << c << " (" << header.toStdString() << ")";
        EXPECT_LE(width, std::max(fitted, needed + 144)) << "column " << c << ": no wider than it needs, a tenth of an inch aside";
    }
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(fitted_total), static_cast<double>(inches.size()));
}

}  // namespace sorvik::test

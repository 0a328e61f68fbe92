// The widths that tables get on the page: a table whose columns together are wider than the
// text of its section (the page less its side margins) is narrowed to it, every column in
// proportion and cut to whole twips; a narrower table keeps the widths it was given.
#pragma once

#include "platform/docx.h"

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

}  // namespace sorvik::test

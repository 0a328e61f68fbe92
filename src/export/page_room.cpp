/*
 * Turns a section's page setup into the point size of one column, and a text into a line count and
 * a line height, so a caller can compare the two before anything is laid out. The functions share
 * no state and work in points throughout.
 */
#include "export/page_room.h"

#include <algorithm>
#include <cmath>

namespace sorvik::booklet {

namespace {

constexpr double kPointsPerInch = 72;
// The space between two columns: the booklet's sections are set with the .docx layer's default.
const double kColumnSpacePt = docx::Length::twips(720).to_inches() * kPointsPerInch;

}  // namespace

ColumnRoom column_room(const docx::Section& section) {
    const double width = section.page_width() ? section.page_width()->to_inches() * kPointsPerInch : 21 / 2.54 * kPointsPerInch;
    const double height = section.page_height() ? section.page_height()->to_inches() * kPointsPerInch : 29.7 / 2.54 * kPointsPerInch;
    const docx::PageMargins m = section.margins();
    const double text_width = width - (m.left.to_inches() + m.right.to_inches() + m.gutter.to_inches()) * kPointsPerInch;
    const int columns = std::max(1, section.column_count());
    ColumnRoom room;
    // With 500 pt of text width and two columns, the 36 pt gap leaves (500 - 36) / 2 = 232 pt
    // each; margins wider than the page give 0, not a negative width.
    room.width_pt = std::max(0.0, (text_width - (columns - 1) * kColumnSpacePt) / columns);
    room.height_pt = std::max(0.0, height - (m.top.to_inches() + m.bottom.to_inches()) * kPointsPerInch);
    return room;
}

int estimated_lines(const QString& text, double width_pt, double size_pt) {
    // A column narrower than one character counts as one em wide, which also keeps a zero width
    // out of the division below.
    const double room = std::max(width_pt, size_pt);
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        double em = 0;
        for (const QChar c : paragraph) em += c.unicode() >= 0x1100 ? 1.0 : 0.6;
        lines += std::max(1, static_cast<int>(std::ceil(em * size_pt / room)));
    }
    return lines;
}

double line_height_pt(double size_pt, double multiple) { return size_pt * 1.3 * multiple; }

StyleMeasure style_measure(const docx::Document& doc, const QString& style, StyleMeasure fallback) {
    const docx::Style s = doc.find_style(style);
    if (!s) return fallback;
    return {s.size().value_or(fallback.size_pt), s.line_spacing().value_or(fallback.line_multiple)};
}

}  // namespace sorvik::booklet

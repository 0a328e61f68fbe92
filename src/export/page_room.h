// How much a column of the booklet holds and how much room a text takes in it, for the writers
// that decide what to keep together on a page. Counted generously - a text is taken for rather
// more lines than a word processor sets it in - so that what is measured to fit a column does.
#pragma once

#include "platform/docx.h"

#include <QString>

namespace sorvik::booklet {

namespace docx = platform::docx;

// The text area of one column of a section, in points: the page less its margins (and gutter),
// shared out among the columns less the space between them. A section that does not say its
// page size is taken for A4.
struct ColumnRoom {
    double width_pt = 0;
    double height_pt = 0;
};
ColumnRoom column_room(const docx::Section& section);

// The lines a text takes in a column `width_pt` wide at `size_pt`: a Hangul syllable, a circled
// number or any other wide character one em, every other character 0.6 em, each paragraph
// (cut at line feeds) on lines of its own, at least one.
int estimated_lines(const QString& text, double width_pt, double size_pt);

// The height of one line at `size_pt` with the line spacing `multiple` (of single spacing).
double line_height_pt(double size_pt, double multiple);

// The font size and line spacing of a paragraph style, the given values where it sets none.
struct StyleMeasure {
    double size_pt;
    double line_multiple;
};
StyleMeasure style_measure(const docx::Document& doc, const QString& style, StyleMeasure fallback);

}  // namespace sorvik::booklet

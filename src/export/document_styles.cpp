#include "export/document_styles.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace sorvik::booklet {

namespace docx = platform::docx;

namespace {

using docx::Alignment;
using docx::Length;

struct StyleValues {
    QString font;
    double size = 0;
    std::optional<docx::Rgb> color;
    bool bold = false;
    double line_spacing = 1.2;
    std::optional<Alignment> alignment;
};

void apply(docx::Style style, const StyleValues& v) {
    style.set_font(v.font);
    style.set_size(v.size);
    style.set_line_spacing(v.line_spacing);
    style.set_space_before(Length::pt(0));
    style.set_space_after(Length::pt(0));
    if (v.alignment) style.set_alignment(*v.alignment);
    if (v.color) style.set_color(*v.color);
    if (v.bold) style.set_bold(true);
}

// The styles every booklet builds on. A cover made by another office suite may lack them
// ("Heading 1" and "Heading 2" above all): it gets those of a blank document, whose headings
// keep with the next paragraph as a word processor's do.
void add_missing_base_styles(docx::Document& doc) {
    const QString names[] = {STYLE_NORMAL, STYLE_HEADING_1, STYLE_HEADING_2};
    if (std::all_of(std::begin(names), std::end(names), [&](const QString& n) { return bool(doc.find_style(n)); })) return;
    const docx::Document blank = docx::Document::blank();
    for (const QString& name : names)
        if (!doc.find_style(name)) doc.add_style_copy(blank.find_style(name));
}

// A style the booklet adds. A cover that already holds one of that name (a booklet of this
// program used as a cover) has it replaced: the booklet's values on the right base, nothing
// of the old definition left over.
docx::Style booklet_style(docx::Document& doc, const QString& name, const QString& based_on) {
    if (docx::Style s = doc.find_style(name)) {
        s.reset(based_on);
        return s;
    }
    return doc.add_paragraph_style(name, based_on);
}

std::invalid_argument out_of_range(const char* what, double value) {
    return std::invalid_argument(QStringLiteral("%1 %2 is out of range").arg(QString::fromUtf8(what)).arg(value).toStdString());
}

}  // namespace

std::optional<docx::Rgb> colour_of(const QString& color) {
    QString digits = color;
    while (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
    const qsizetype part = digits.size() / 3;
    if (digits.isEmpty() || digits.size() % 3 != 0) return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = digits.mid(i * part, part).toInt(&ok, 16);
        if (!ok || v[i] < 0 || v[i] > 255) return std::nullopt;
    }
    return docx::Rgb{v[0], v[1], v[2]};
}

docx::Rgb hex_to_rgb(const QString& color) {
    if (const std::optional<docx::Rgb> rgb = colour_of(color)) return *rgb;
    throw std::invalid_argument(("not a colour: \"" + color + "\"").toStdString());
}

void define_styles(docx::Document& doc, const StyleLayout& layout) {
    // Values first: a bad colour, size or spacing leaves the document as it was.
    for (double size : {layout.size_heading, layout.size_num, layout.size_text, layout.size_exp})
        if (!font_size_in_range(size)) throw out_of_range("font size", size);
    for (double line : {layout.line_text, layout.line_exp})
        if (!line_spacing_in_range(line)) throw out_of_range("line spacing", line);
    const docx::Rgb heading = hex_to_rgb(layout.color_heading);
    const docx::Rgb num = hex_to_rgb(layout.color_num);
    const docx::Rgb text = hex_to_rgb(layout.color_text);
    const docx::Rgb exp = hex_to_rgb(layout.color_exp);
    add_missing_base_styles(doc);

    apply(doc.find_style(STYLE_HEADING_1),
          {layout.selected_font_for_title, layout.size_heading, heading, true, 1.2, Alignment::Justify});
    apply(booklet_style(doc, STYLE_HEADING_ANS, STYLE_HEADING_2),
          {layout.selected_font_for_title, layout.size_heading, heading, true, 1.2, Alignment::Justify});
    apply(booklet_style(doc, STYLE_HEADING_NUM, STYLE_HEADING_2),
          {layout.selected_font_for_num, layout.size_num, num, true, 1.2, std::nullopt});
    apply(doc.find_style(STYLE_NORMAL), {NORMAL_FONT, NORMAL_SIZE, std::nullopt, false, 1.2, Alignment::Justify});
    apply(booklet_style(doc, STYLE_NORMAL_MODIFIED, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Justify});
    apply(booklet_style(doc, STYLE_NORMAL_MODIFIED_BOX, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Justify});
    apply(booklet_style(doc, STYLE_NORMAL_LEFT, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Left});
    apply(booklet_style(doc, STYLE_NORMAL_RIGHT, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text - 1, text, false, layout.line_text, Alignment::Right});
    apply(booklet_style(doc, STYLE_NORMAL_EXP, STYLE_NORMAL),
          {layout.selected_font_for_exp, layout.size_exp, exp, false, layout.line_exp, Alignment::Left});
}

}  // namespace sorvik::booklet

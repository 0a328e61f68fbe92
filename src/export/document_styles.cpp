#include "export/document_styles.h"

#include "export/formatting_primitives.h"

namespace sorvik::booklet {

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

docx::Style existing(docx::Document& doc, const QString& name) {
    docx::Style s = doc.find_style(name);
    if (!s) throw docx::DocxError(QStringLiteral("the document has no paragraph style \"%1\"").arg(name));
    return s;
}

}  // namespace

void define_styles(docx::Document& doc, const StyleLayout& layout) {
    // Colours first: a bad colour leaves the document as it was.
    const docx::Rgb heading = hex_to_rgb(layout.color_heading);
    const docx::Rgb num = hex_to_rgb(layout.color_num);
    const docx::Rgb text = hex_to_rgb(layout.color_text);
    const docx::Rgb exp = hex_to_rgb(layout.color_exp);

    apply(existing(doc, STYLE_HEADING_1),
          {layout.selected_font_for_title, layout.size_heading, heading, true, 1.2, Alignment::Justify});
    apply(doc.add_paragraph_style(STYLE_HEADING_ANS, STYLE_HEADING_2),
          {layout.selected_font_for_title, layout.size_heading, heading, true, 1.2, Alignment::Justify});
    apply(doc.add_paragraph_style(STYLE_HEADING_NUM, STYLE_HEADING_2),
          {layout.selected_font_for_num, layout.size_num, num, true, 1.2, std::nullopt});
    apply(existing(doc, STYLE_NORMAL), {NORMAL_FONT, NORMAL_SIZE, std::nullopt, false, 1.2, Alignment::Justify});
    apply(doc.add_paragraph_style(STYLE_NORMAL_MODIFIED, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Justify});
    apply(doc.add_paragraph_style(STYLE_NORMAL_MODIFIED_BOX, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Justify});
    apply(doc.add_paragraph_style(STYLE_NORMAL_LEFT, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text, text, false, layout.line_text, Alignment::Left});
    apply(doc.add_paragraph_style(STYLE_NORMAL_RIGHT, STYLE_NORMAL),
          {layout.selected_font_for_text, layout.size_text - 1, text, false, layout.line_text, Alignment::Right});
    apply(doc.add_paragraph_style(STYLE_NORMAL_EXP, STYLE_NORMAL),
          {layout.selected_font_for_exp, layout.size_exp, exp, false, layout.line_exp, Alignment::Left});
}

}  // namespace sorvik::booklet

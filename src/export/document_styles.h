// The booklet's nine paragraph styles. Every paragraph of a booklet names one of them, so the
// user's layout choices (fonts, sizes, colours, line spacing) reach the document only here.
#pragma once

#include "platform/docx.h"

#include <QString>
#include <optional>

namespace sorvik::booklet {

// Style names as the page writers use them.
inline const QString STYLE_HEADING_1 = QStringLiteral("Heading 1");
inline const QString STYLE_HEADING_2 = QStringLiteral("Heading 2");
inline const QString STYLE_HEADING_ANS = QStringLiteral("Heading_ans");
inline const QString STYLE_HEADING_NUM = QStringLiteral("Heading_num");
inline const QString STYLE_NORMAL = QStringLiteral("Normal");
inline const QString STYLE_NORMAL_MODIFIED = QStringLiteral("Normal_modified");
inline const QString STYLE_NORMAL_MODIFIED_BOX = QStringLiteral("Normal_modified_box");
inline const QString STYLE_NORMAL_LEFT = QStringLiteral("Normal_left");
inline const QString STYLE_NORMAL_RIGHT = QStringLiteral("Normal_right");
inline const QString STYLE_NORMAL_EXP = QStringLiteral("Normal_exp");

// The layout values that the styles are made from, under the names of the main window's
// export-format fields. The start values are those in force when no saved options apply.
// Colours are "#" and six hexadecimal digits; sizes in points; line spacing as a multiple
// of single spacing.
struct StyleLayout {
    QString selected_font_for_title = QStringLiteral("나눔고딕");
    QString selected_font_for_num = QStringLiteral("나눔고딕");
    QString selected_font_for_text = QStringLiteral("나눔고딕");
    QString selected_font_for_exp = QStringLiteral("나눔고딕");
    double size_heading = 12;
    double size_num = 10;
    double size_text = 8;
    double size_exp = 7;
    QString color_heading = QStringLiteral("#335581");
    QString color_num = QStringLiteral("#4B76B0");
    QString color_text = QStringLiteral("#000000");
    QString color_exp = QStringLiteral("#000000");
    double line_text = 1.2;
    double line_exp = 1.1;

    bool operator==(const StyleLayout&) const = default;
};

// The sizes and spacings a booklet may be made with: font sizes from 2 to 400 points (so that
// "Normal_right", one point below the text, stays visible), line spacing from half to five
// times single. The cover window refuses other values and a stored one counts as missing.
constexpr double MIN_FONT_SIZE = 2;
constexpr double MAX_FONT_SIZE = 400;
constexpr double MIN_LINE_SPACING = 0.5;
constexpr double MAX_LINE_SPACING = 5;
constexpr bool font_size_in_range(double pt) { return pt >= MIN_FONT_SIZE && pt <= MAX_FONT_SIZE; }
constexpr bool line_spacing_in_range(double multiple) { return multiple >= MIN_LINE_SPACING && multiple <= MAX_LINE_SPACING; }

// The fixed font and size of "Normal", whatever the layout says.
inline const QString NORMAL_FONT = QStringLiteral("나눔고딕");
constexpr double NORMAL_SIZE = 8;

// "#335581" → {51, 85, 129}: leading "#" signs stripped, the rest cut into three equal parts,
// each read as a hexadecimal number. Nothing when the rest is empty, cannot be cut in three, is
// not hexadecimal or gives a component above 255: then the text is no colour.
std::optional<platform::docx::Rgb> colour_of(const QString& color);
// The same, throwing std::invalid_argument for a text that is no colour.
platform::docx::Rgb hex_to_rgb(const QString& color);

// Prepares the nine styles once per document, before any paragraph names them:
// "Heading 1" and "Normal" are changed, "Heading_ans", "Heading_num" (based on "Heading 2"),
// "Normal_modified", "Normal_modified_box", "Normal_left", "Normal_right" and "Normal_exp"
// (based on "Normal") are added. Every font is set for Latin and East Asian text alike, with
// the template's theme fonts and colours removed from these styles.
//
// A cover template need not be made for the booklet: one that lacks "Normal", "Heading 1" or
// "Heading 2" gets those of a blank document, and a paragraph style of one of the seven added
// names that it already holds is replaced by the booklet's.
//
// Throws docx::DocxError when one of the names is taken by a style of another kind (a
// character or table style), and std::invalid_argument for a colour that is not "#" and six
// hexadecimal digits or a size or spacing outside the range above.
void define_styles(platform::docx::Document& doc, const StyleLayout& layout);

}  // namespace sorvik::booklet

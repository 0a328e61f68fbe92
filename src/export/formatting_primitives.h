// The booklet's small writers, shared by every page writer: how the markers of a generated
// question text (angle brackets, single and double square brackets, braces, numbered ❮ ❯
// pairs) become bold, underlined and italic runs; the boxed passage; key-word, bracket and
// word-count emphasis of question lines; the pipe-table parser and the two word-list tables;
// table-cell formatting; colour parsing; page and section breaks.
//
// They write only into the document or element they are given and read no workbook or
// setting, apart from the style names of document_styles.h. Everything is appended at the end
// of the document body. A failure (for example a word list without a data row) throws; the
// export driver reports it.
#pragma once

#include "platform/docx.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace sorvik::booklet {

namespace docx = platform::docx;

// ---- boxes

// Appends an empty paragraph of that style and returns it. It only marks where a box goes:
// call one of the two box writers with it right away, before anything else is appended.
docx::Paragraph create_bordered_paragraph(docx::Document& doc,
                                          const QString& style = QStringLiteral("Normal_modified_box"));

// Writes the lines as one closed box (one paragraph per line, at the placeholder's container
// end), rendering the markers:
//   <x>, [[x]], [x]        x bold and underlined, marks dropped; inside [x] a non-empty {y}
//                          is bold, italic and underlined, braces dropped
//   {x}                    x italic, marks dropped; brackets inside stay literal
//   (n)❮ … ❯               the whole marker unchanged and bold
// A line beginning with "*" gets "Normal_right", every other line "Normal_modified_box".
// Borders: single, width 10, spacing 6 pt, colour 000000 - the first line top, left, right
// (and bottom when alone), the last bottom, left, right, the others left and right. Every
// line has left and right indents of 5 pt and no space before or after. The placeholder
// paragraph is removed afterwards. Returns the box's paragraphs, in order.
std::vector<docx::Paragraph> apply_bold_underline_to_paragraph(docx::Paragraph placeholder, const QStringList& lines);

// The same box, knowing only <x> and [x], whose marks are dropped and text written plain.
std::vector<docx::Paragraph> apply_remove_brackets_to_paragraph(docx::Paragraph placeholder, const QStringList& lines);

// Keeps a box just written at the end of the document (its paragraphs and their lines) on the
// page. A box that fits in one column of its section (one page in one column), measured
// generously, stands whole: every paragraph keeps its lines together and keeps with the next.
// A longer one flows over its columns, each paragraph with widow control, so no line of it
// stands alone at a column's head or foot. With `with_what_follows` the last paragraph keeps
// with what follows (a question's stem, its answer line); a part of a long passage, followed by
// the next part's label, leaves it free.
void keep_box_on_page(const docx::Document& doc, const std::vector<docx::Paragraph>& box, const QStringList& lines,
                      bool with_what_follows = true);

// A passage box at the end of the document: the text cut into lines at its line ends, written
// by apply_bold_underline_to_paragraph and kept on the page by keep_box_on_page.
std::vector<docx::Paragraph> add_passage_box(docx::Document& doc, const QString& text, bool with_what_follows = true);

// The brace pattern used inside single square brackets: a pair around at least one
// character other than "}"; capture 1 is the enclosed text.
const QRegularExpression& nested_brace_pattern();

// Appends runs for the text: each match of `inner` (capture 1 = the text to show) bold,
// italic and underlined, the rest with the given switches. Without a match the whole text is
// one run, even when it is empty.
void process_nested_formatting(docx::Paragraph paragraph, const QString& text,
                               const QRegularExpression& inner, bool bold, bool underline);

// Gives the paragraph a border on each side switched on: single, width 10 (eighths of a
// point), spacing 6 pt, colour 000000.
void add_paragraph_border(docx::Paragraph paragraph, bool top = true, bool bottom = true,
                          bool left = true, bool right = true);

// ---- emphasised text

// Appends a paragraph of that style in which every {x} (no "}" inside; it may span line
// feeds) is x in italic, braces dropped. Line feeds become line breaks.
docx::Paragraph add_paragraph_with_formatting(docx::Document& doc, const QString& text,
                                              const QString& style = QStringLiteral("Normal_modified"));

// Replaces the cell's content by one paragraph holding the text with brace italics.
void add_formatted_text_to_cell(docx::Cell cell, const QString& text);

// Appends the text (normalised to NFC, zero-width characters, BOM and no-break spaces turned
// into plain spaces) with every occurrence of the words bold and underlined; the leftmost
// occurrence wins, the longest word where several start at one place.
void add_formatted_text(docx::Paragraph paragraph, const QString& text, const QStringList& words);

// Question lines with [[x]] and then [x] spans bold and underlined, brackets dropped. Single
// brackets are emphasised only after the last double-bracket span.
void 테이블없는본문_괄호에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text);

// Every one or two digits directly followed by "단어" bold and underlined (123단어 → 1 plain,
// 23단어 emphasised).
void 테이블없는본문_영작단어수에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text);

// ---- table cells

// A cell border edge: "top", "bottom", "left", "right", "insideH" or "insideV".
struct CellBorderEdge {
    QString edge;
    QString style = QStringLiteral("single");
    int width = 12;  // eighths of a point
    int space = 0;
    QString color = QStringLiteral("auto");
};

// Sets those edges of the cell's own border set; edges not given are left alone.
void set_cell_border(docx::Cell cell, const std::vector<CellBorderEdge>& edges);
// Top, bottom, left and right single, of the given width, colour auto, spacing 0 - the look
// of every answer table cell (width 8) and word-list cell (width 5).
void set_cell_box_border(docx::Cell cell, int width);

// Margins in points, written in twentieths of a point (multiplied by 20 and truncated).
void set_cell_margins(docx::Cell cell, double top = 0, double bottom = 0, double left = 0,
                      double right = 0);
void set_table_cell_margins(docx::Table table, double top, double bottom, double left, double right);

// Sets the style of every paragraph in the cell.
void set_cell_paragraph_style(docx::Cell cell, const QString& style);

// Header-cell look: every run in the font (Latin and East Asian) at size + 1 pt, bold;
// paragraphs centred with line spacing 1.1. Call it after the cell's text is written.
void set_cell_font_hdr(docx::Cell cell, const QString& font, double size);

// Widths in inches, set on the grid and on every row for the first columns. A table wider
// than its section's text is narrowed in proportion. A column then narrower than its entry of
// `minimums` (inches) is widened to it, the widest column giving up what it gains.
void set_table_column_widths(docx::Table table, const std::vector<double>& inches,
                             const std::vector<double>& minimums = {});

// ---- tables across pages

// Keeps the row on the page of the row after it (for a table's last row: of what follows the
// table): every paragraph of its cells keeps with the next.
void keep_row_with_next(docx::Table table, int row);

// Keeps a table's ends with their neighbours: the header row (row 0) with the first row after
// it, and the last rows with the rows before them, so that the table ends with at least
// `last_rows` rows on its last page, or stands whole on one when it has no more.
void keep_table_ends(docx::Table table, int last_rows = 3);

// ---- word lists

using WordListRows = std::vector<QStringList>;

// Pipe-table text → rows: trimmed, cut into lines, the header and rule lines dropped; each
// line cut at "|", first and last pieces dropped, the others trimmed. A line without pipes
// (or an empty line) gives an empty row.
WordListRows parse_data(const QString& text);

// The word-list tables keep their ends with their neighbours (keep_table_ends).
// The 동반의어 table: headers "영어", "뜻", "동의어", "반의어", widths 1, 1, 3, 3 in.
// Throws std::invalid_argument when there is no data row.
docx::Table insert_data_into_table(docx::Document& doc, const WordListRows& rows);
// The 영영정의 table: headers "영어", "뜻", "영영정의", widths 1, 1, 6 in. Same failure.
docx::Table insert_data_into_table_영영정의(docx::Document& doc, const WordListRows& rows);

// ---- keeping lines together

// True when the line, leading white space aside, opens with a circled number (① to ⑳): one
// of a question's choices.
bool is_choice_line(const QString& line);

// The choices of a question: each choice line is set flush left, as exam papers set them (a
// wrapped choice in the passage's justified style would be stretched gap by gap), and they
// stand in one column: every paragraph from the first choice line to the one before the last
// keeps with the next. The stem keeps with the first choice: the lines before it when they are
// one or two, else only the last of them. `lines` are the paragraphs' texts, in the same order.
void lay_out_choices(const std::vector<docx::Paragraph>& paragraphs, const QStringList& lines);

// ---- breaks

// When the body's last paragraph has nothing but white space (a line or page break counts as
// white space) it is removed - unless it closes a section, which would merge two sections -
// then a paragraph holding a page break is appended; returns it.
docx::Paragraph add_page_break(docx::Document& doc);

// Drops a blank last body paragraph the same way, then starts a new section on a new page
// that carries on the previous section's page size, columns and top, bottom, left and right
// margins; returns the new section.
docx::Section add_section_break(docx::Document& doc);

}  // namespace sorvik::booklet

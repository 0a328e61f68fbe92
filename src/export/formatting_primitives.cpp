/*
 * Turns marked-up question text into runs, boxes, tables and breaks in a docx document. Most of
 * the text writers share one loop: a pattern walks the text, the stretch before each match goes
 * out plain, the match goes out formatted, and the tail after the last match ends the paragraph. A
 * box grows from an anchor paragraph that is removed once the lines stand after it, and the
 * page-keeping step then works on the returned paragraphs and an estimate of their height. Both
 * word lists pass through one table builder, which sets widths, texts, borders, margins and
 * page-keeping in turn. The only lasting state is one constant border and the patterns compiled on
 * first use.
 */
#include "export/formatting_primitives.h"

#include "export/document_styles.h"
#include "export/page_room.h"
#include "export/shaping_text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace sorvik::booklet {

namespace {

using docx::Length;
using docx::RunFormat;

// The width counts eighths of a point, so 10 is 1.25 pt; the spacing is in points.
// box_fits_a_column reads both fields, so its estimate follows a change made here.
const docx::Border kBoxBorder{QStringLiteral("single"), 10, 6, QStringLiteral("000000")};

RunFormat bold_underline() {
    RunFormat f;
    f.bold = true;
    f.underline = true;
    return f;
}

RunFormat italic() {
    RunFormat f;
    f.italic = true;
    return f;
}

RunFormat bold() {
    RunFormat f;
    f.bold = true;
    return f;
}

// A switch that is off leaves its field at RunFormat's default instead of assigning false.
RunFormat switches(bool b, bool u) {
    RunFormat f;
    if (b) f.bold = true;
    if (u) f.underline = true;
    return f;
}

// Empty text adds no run, so the match loops can pass the gap between two adjoining matches
// without testing it.
void plain(docx::Paragraph p, const QString& text) {
    if (!text.isEmpty()) p.add_run(text);
}

// True when the text holds one of the characters: a marker pattern that needs one of them
// need not run over a text without any (most lines of a booklet).
bool holds_any_of(const QString& text, std::initializer_list<char16_t> characters) {
    for (const char16_t c : characters)
        if (text.contains(QChar(c))) return true;
    return false;
}

// Plain text with every {x} in italics, braces dropped.
void write_brace_italics(docx::Paragraph p, const QString& text) {
    if (!text.contains(QLatin1Char('{'))) {
        plain(p, text);
        return;
    }
    // The inside may hold a line feed or another opening brace: "{a{b}" matches from the first
    // brace and shows "a{b" in italics. A brace that is not closed matches nothing and stays as
    // written.
    static const QRegularExpression braces(QStringLiteral("\\{([^}]*)\\}"));
    qsizetype pos = 0;
    for (auto it = braces.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(p, text.mid(pos, m.capturedStart() - pos));
        // An empty pair "{}" disappears: no run is added, yet the position still moves past it.
        if (!m.captured(1).isEmpty()) p.add_run(m.captured(1), italic());
        pos = m.capturedEnd();
    }
    plain(p, text.mid(pos));
}

using LineWriter = void (*)(docx::Paragraph, const QString&);

void write_marked_line(docx::Paragraph p, const QString& line) {
    // The numbered marker is looked for by its ❮ and not by its parenthesis, which ordinary lines
    // may hold as well.
    if (!holds_any_of(line, {u'<', u'[', u'{', u'❮'})) {
        plain(p, line);
        return;
    }
    // Tried at each position in this order: <x>, [[x]], [x], {x}, (n)❮…❯.
    static const QRegularExpression markers(QStringLiteral(
        "<([^>]*)>|\\[\\[([^\\]]*)\\]\\]|\\[([^\\]]*)\\]|\\{([^}]*)\\}|(\\(\\d+\\)❮[^❯]*❯)"));
    // Everything before this position has been written. In "a <b> c" the match covers positions 2
    // to 4: "a " goes out plain, "b" emphasised, the position becomes 5, and " c" is left for the
    // tail.
    qsizetype pos = 0;
    for (auto it = markers.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(p, line.mid(pos, m.capturedStart() - pos));
        // A group that took no part in the match starts at -1, while one that matched empty text
        // has a real start. Testing the start and not the text therefore keeps "<>" in its own
        // branch instead of letting it fall through to the last one.
        if (m.capturedStart(1) >= 0) {
            if (!m.captured(1).isEmpty()) p.add_run(m.captured(1), bold_underline());
        } else if (m.capturedStart(2) >= 0) {
            if (!m.captured(2).isEmpty()) p.add_run(m.captured(2), bold_underline());
        } else if (m.capturedStart(3) >= 0) {
            // Only single brackets look for braces inside; in <x> and [[x]] they are written
            // literally. An empty "[]" still reaches the nested writer, which adds an empty run
            // for it.
            process_nested_formatting(p, m.captured(3), nested_brace_pattern(), true, true);
        } else if (m.capturedStart(4) >= 0) {
            if (!m.captured(4).isEmpty()) p.add_run(m.captured(4), italic());
        } else {
            // The one alternative left is the numbered marker, whose group spans all of it:
            // "(3)❮word❯" keeps its number and marks.
            p.add_run(m.captured(5), bold());
        }
        pos = m.capturedEnd();
    }
    plain(p, line.mid(pos));
}

void write_unbracketed_line(docx::Paragraph p, const QString& line) {
    // One pair of marks goes per match. "[[x]]" matches up to the first closing bracket and gives
    // "[x", and the second closing bracket follows as plain text.
    static const QRegularExpression markers(QStringLiteral("<([^>]*)>|\\[([^\\]]*)\\]"));
    qsizetype pos = 0;
    for (auto it = markers.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(p, line.mid(pos, m.capturedStart() - pos));
        plain(p, m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
        pos = m.capturedEnd();
    }
    plain(p, line.mid(pos));
}

// An empty list of lines only removes the placeholder and returns an empty box.
std::vector<docx::Paragraph> write_box(docx::Paragraph placeholder, const QStringList& lines, LineWriter writer) {
    std::vector<docx::Paragraph> box;
    box.reserve(static_cast<std::size_t>(lines.size()));
    // Each line is inserted after the one written before it. Inserting them all after the
    // placeholder would put them in reverse order.
    docx::Paragraph after = placeholder;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString& line = lines.at(i);
        // The asterisk only selects the style; the writer gets the whole line, so the mark stays
        // in the text.
        docx::Paragraph p = after.insert_paragraph_after(
            line.startsWith(QLatin1Char('*')) ? STYLE_NORMAL_RIGHT : STYLE_NORMAL_MODIFIED_BOX);
        const bool first = i == 0;
        const bool last = i == n - 1;
        add_paragraph_border(p, first, last, true, true);
        p.set_indent_left(Length::pt(5));
        p.set_indent_right(Length::pt(5));
        p.set_space_before(Length::pt(0));
        p.set_space_after(Length::pt(0));
        writer(p, line);
        box.push_back(p);
        after = p;
    }
    // The placeholder goes last because the first line needs it as its anchor. The caller's handle
    // to it must not be used after this.
    placeholder.remove();
    return box;
}

docx::Table word_list_table(docx::Document& doc, const WordListRows& rows, const QStringList& headers,
                            const std::vector<double>& widths) {
    // Checked before the table is added, so a failure leaves no partial table in the document.
    if (rows.empty()) throw std::invalid_argument("the word list has no data row");
    // The longest row can widen the table beyond its headers: four headers and a row of six pieces
    // give six columns, the last two with an empty header cell. A shorter row leaves its remaining
    // cells without text or box border.
    qsizetype columns = headers.size();
    for (const QStringList& r : rows) columns = std::max(columns, r.size());
    docx::Table table = doc.add_table(static_cast<int>(rows.size()) + 1, static_cast<int>(columns));
    set_table_column_widths(table, widths);
    for (int c = 0; c < headers.size(); ++c) {
        docx::Cell cell = table.cell(0, c);
        cell.set_text(headers.at(c));
        set_cell_box_border(cell, 5);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        for (int c = 0; c < row.size(); ++c) {
            docx::Cell cell = table.cell(static_cast<int>(r) + 1, c);
            cell.set_text(row.at(c));
            set_cell_box_border(cell, 5);
        }
    }
    set_table_cell_margins(table, 3, 3, 5, 5);
    keep_table_ends(table);
    return table;
}

// True when the box, measured generously, fits in one column of the section being written.
bool box_fits_a_column(const docx::Document& doc, const QStringList& lines) {
    const StyleMeasure text = style_measure(doc, STYLE_NORMAL_MODIFIED_BOX, {8.0, 1.2});
    const ColumnRoom room = column_room(doc.last_section());
    // The text stands inside the indents and the borders' spacing and lines on either side.
    const double side = 2 * (5 + kBoxBorder.space + kBoxBorder.size / 8.0);
    // Starts with the top and bottom borders, 2 * (6 + 1.25) = 14.5 pt. Box paragraphs have no
    // space before or after, so only the lines' own heights are added.
    double height = 2 * (kBoxBorder.space + kBoxBorder.size / 8.0);
    const double line = line_height_pt(text.size_pt, text.line_multiple);
    // Each line is a paragraph of its own, so its wrapping is estimated separately. Right-aligned
    // lines are measured in the box style too.
    for (const QString& l : lines) height += estimated_lines(l, room.width_pt - side, text.size_pt) * line;
    return height <= room.height_pt;
}

void drop_blank_last_paragraph(docx::Document& doc) {
    // The handle is tested before it is asked anything, so a body without a last paragraph is left
    // alone.
    docx::Paragraph last = doc.last_paragraph();
    if (last && last.is_blank() && !last.ends_section()) last.remove();
}

}  // namespace

// ---- boxes

docx::Paragraph create_bordered_paragraph(docx::Document& doc, const QString& style) {
    return doc.add_paragraph(QString(), style);
}

std::vector<docx::Paragraph> apply_bold_underline_to_paragraph(docx::Paragraph placeholder, const QStringList& lines) {
    return write_box(placeholder, lines, &write_marked_line);
}

std::vector<docx::Paragraph> apply_remove_brackets_to_paragraph(docx::Paragraph placeholder, const QStringList& lines) {
    return write_box(placeholder, lines, &write_unbracketed_line);
}

void keep_box_on_page(const docx::Document& doc, const std::vector<docx::Paragraph>& box, const QStringList& lines,
                      bool with_what_follows) {
    // The lines must be those the box was written from, since the height comes from them and not
    // from the paragraphs.
    const bool whole = box_fits_a_column(doc, lines);
    for (std::size_t i = 0; i < box.size(); ++i) {
        docx::Paragraph p = box[i];
        const bool last = i + 1 == box.size();
        if (whole) p.set_keep_lines(true);
        if (!whole) p.set_widow_control(true);
        // In a whole box of three paragraphs the first two keep with the next, and the third does
        // so only on request. In a box that flows, the last paragraph is the only one that can get
        // this setting.
        if ((whole && !last) || (last && with_what_follows)) p.set_keep_with_next(true);
    }
}

std::vector<docx::Paragraph> add_passage_box(docx::Document& doc, const QString& text, bool with_what_follows) {
    const QStringList lines = shaping::split_line_ends(text);
    // The placeholder is created and used up within this one expression; only the returned
    // paragraphs live on.
    const std::vector<docx::Paragraph> box = apply_bold_underline_to_paragraph(create_bordered_paragraph(doc), lines);
    keep_box_on_page(doc, box, lines, with_what_follows);
    return box;
}

const QRegularExpression& nested_brace_pattern() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QRegularExpression re(QStringLiteral("\\{([^}]+)\\}"));
    return re;
}

void process_nested_formatting(docx::Paragraph paragraph, const QString& text, const QRegularExpression& inner,
                               bool bold_on, bool underline_on) {
    qsizetype pos = 0;
    // Tells a text without a match, written whole even when empty, from one whose matches leave
    // nothing over, where no empty run is wanted.
    bool any = false;
    RunFormat all;
    all.bold = true;
    all.italic = true;
    all.underline = true;
    // For "a {b} c" with both switches on, "a " and " c" come out bold and underlined, and "b"
    // bold, italic and underlined.
    for (auto it = inner.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        any = true;
        const QString before = text.mid(pos, m.capturedStart() - pos);
        if (!before.isEmpty()) paragraph.add_run(before, switches(bold_on, underline_on));
        paragraph.add_run(m.captured(1), all);
        pos = m.capturedEnd();
    }
    if (!any) {
        paragraph.add_run(text, switches(bold_on, underline_on));
        return;
    }
    const QString rest = text.mid(pos);
    if (!rest.isEmpty()) paragraph.add_run(rest, switches(bold_on, underline_on));
}

// A side switched off is left as it is, not cleared.
void add_paragraph_border(docx::Paragraph paragraph, bool top, bool bottom, bool left, bool right) {
    if (top) paragraph.set_border_top(kBoxBorder);
    if (left) paragraph.set_border_left(kBoxBorder);
    if (bottom) paragraph.set_border_bottom(kBoxBorder);
    if (right) paragraph.set_border_right(kBoxBorder);
}

// ---- emphasised text

docx::Paragraph add_paragraph_with_formatting(docx::Document& doc, const QString& text, const QString& style) {
    docx::Paragraph p = doc.add_paragraph(QString(), style);
    write_brace_italics(p, text);
    return p;
}

void add_formatted_text_to_cell(docx::Cell cell, const QString& text) { write_brace_italics(cell.clear(), text); }

void add_formatted_text(docx::Paragraph paragraph, const QString& raw_text, const QStringList& raw_words) {
    // Text and words are both brought to NFC because the pattern compares code points: a Korean
    // syllable stored as separate letters would not match the same syllable stored as one.
    QString text = raw_text.normalized(QString::NormalizationForm_C);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x200B && u <= 0x200D) || u == 0xFEFF || u == 0x00A0) c = QLatin1Char(' ');
    }
    QStringList words;
    for (const QString& w : raw_words) {
        const QString n = w.normalized(QString::NormalizationForm_C);
        // An empty word would become an empty alternative that matches at every position, so it is
        // dropped here.
        if (!n.isEmpty() && !words.contains(n)) words << n;
    }
    if (words.isEmpty()) {
        paragraph.add_run(text);
        return;
    }
    // Longest first, so that of several words starting at one place the longest wins.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    // Words are literal text: without escaping, the dot in "a.b" would match any character.
    for (const QString& w : words) escaped << QRegularExpression::escape(w);
    // There are no word boundaries, so "art" is also emphasised inside "party".
    const QRegularExpression re(escaped.join(QLatin1Char('|')));
    qsizetype pos = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(paragraph, text.mid(pos, m.capturedStart() - pos));
        paragraph.add_run(m.captured(0), bold_underline());
        pos = m.capturedEnd();
    }
    plain(paragraph, text.mid(pos));
}

void 테이블없는본문_괄호에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text) {
    QString remaining = text;
    // Both calls work on the same remaining text. Each round writes the front part and cuts it
    // off, so the text shrinks until no pair is left.
    auto emphasise = [&](const QString& open, const QString& close) {
        while (remaining.contains(open) && remaining.contains(close)) {
            const qsizetype i = remaining.indexOf(open);
            const qsizetype j = remaining.indexOf(close, i + open.size());
            // A closing mark only in front of the opening one pairs with nothing: the rest
            // stays as written.
            if (j < 0) break;
            plain(paragraph, remaining.left(i));
            const QString inside = remaining.mid(i + open.size(), j - i - open.size());
            if (!inside.isEmpty()) paragraph.add_run(inside, bold_underline());
            remaining = remaining.mid(j + close.size());
        }
    };
    // Double brackets must go first, or the single pass would pair the outer "[" with the first
    // "]". In "[a] [[b]] [c]" this pass writes "[a] " plain and "b" emphasised; the next one sees
    // only " [c]" and emphasises "c".
    emphasise(QStringLiteral("[["), QStringLiteral("]]"));
    emphasise(QStringLiteral("["), QStringLiteral("]"));
    plain(paragraph, remaining);
}

void 테이블없는본문_영작단어수에볼드밑줄더하기(docx::Paragraph paragraph, const QString& text) {
    // In "123단어" a match from the 1 fails, because neither "12" nor "1" is directly followed by
    // 단어. The search moves on and finds "23단어".
    static const QRegularExpression count(QStringLiteral("[0-9]{1,2}단어"));
    qsizetype pos = 0;
    for (auto it = count.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        plain(paragraph, text.mid(pos, m.capturedStart() - pos));
        paragraph.add_run(m.captured(0), bold_underline());
        pos = m.capturedEnd();
    }
    plain(paragraph, text.mid(pos));
}

// ---- table cells

void set_cell_border(docx::Cell cell, const std::vector<CellBorderEdge>& edges) {
    for (const CellBorderEdge& e : edges) cell.set_border(e.edge, docx::Border{e.style, e.width, e.space, e.color});
}

void set_cell_box_border(docx::Cell cell, int width) {
    cell.set_box_border(docx::Border{QStringLiteral("single"), width, 0, QStringLiteral("auto")});
}

void set_cell_margins(docx::Cell cell, double top, double bottom, double left, double right) {
    // For example, 5 pt becomes 100, and 0.33 pt gives 6.6, cut to 6.
    auto tw = [](double pt) { return static_cast<int>(pt * 20); };
    cell.set_margins(tw(top), tw(bottom), tw(left), tw(right));
}

void set_table_cell_margins(docx::Table table, double top, double bottom, double left, double right) {
    const int rows = table.row_count();
    for (int r = 0; r < rows; ++r)
        for (int c = 0;; ++c) {
            docx::Cell cell = table.cell(r, c);
            // The loop has no column count: a missing cell ends the row, so rows may differ in
            // their number of cells.
            if (!cell) break;
            set_cell_margins(cell, top, bottom, left, right);
        }
}

void set_cell_paragraph_style(docx::Cell cell, const QString& style) {
    for (docx::Paragraph p : cell.paragraphs()) p.set_style(style);
}

void set_cell_font_hdr(docx::Cell cell, const QString& font, double size) {
    for (docx::Paragraph p : cell.paragraphs()) {
        // Font, size and bold reach only the runs present now, while alignment and line spacing
        // apply to a paragraph even without runs.
        for (docx::Run r : p.runs()) {
            r.set_font(font);
            r.set_size(size + 1);
            r.set_bold(true);
        }
        p.set_alignment(docx::Alignment::Center);
        p.set_line_spacing(1.1);
    }
}

// A result of 0 means that no usable width is known, and set_table_column_widths then does not
// scale. A page of 8.5 in with side margins of 1 in and no gutter gives 6.5.
double table_text_width_inches(docx::Table table) {
    const docx::Section section = table.section();
    const std::optional<Length> page = section.page_width();
    if (!page) return 0;  // no page size written: nothing to fit to
    const docx::PageMargins m = section.margins();
    const double width = page->to_inches() - m.left.to_inches() - m.right.to_inches() - m.gutter.to_inches();
    return width > 0 ? width : 0;
}

// Raises every column below its minimum to it, taking what it gains from the widest column
// that has room above its own minimum; true when a width changed.
static bool raise_to_minimums(std::vector<double>& widths, const std::vector<double>& minimums) {
    bool changed = false;
    for (std::size_t c = 0; c < widths.size() && c < minimums.size(); ++c) {
        const double gain = minimums[c] - widths[c];
        if (gain <= 0) continue;
        // An index one past the end stands for "no donor found yet".
        std::size_t donor = widths.size();
        // The donor must cover the whole gain and stay at or above its own minimum, so a column
        // already raised is not pushed down again. On equal widths the first one wins. Widths 1,
        // 1, 3, 3 with a single minimum of 1.5 become 1.5, 1, 2.5, 3, and the sum stays 8.
        for (std::size_t d = 0; d < widths.size(); ++d) {
            const double room = widths[d] - (d < minimums.size() ? minimums[d] : 0);
            if (d != c && room >= gain && (donor == widths.size() || widths[d] > widths[donor])) donor = d;
        }
        if (donor == widths.size()) continue;  // no column can give it: the width stays
        widths[donor] -= gain;
        widths[c] = minimums[c];
        changed = true;
    }
    return changed;
}

void set_table_column_widths(docx::Table table, const std::vector<double>& inches, const std::vector<double>& minimums) {
    // Surplus widths are ignored, and columns beyond the given widths get none from here.
    const int columns = std::min(table.column_count(), static_cast<int>(inches.size()));
    // A table wider than the text would lose its right border and words at the paper's edge:
    // every column is narrowed in proportion until it fits. Narrower tables keep their widths.
    double total = 0;
    for (int c = 0; c < columns; ++c) total += inches[static_cast<std::size_t>(c)];
    const double text_width = table_text_width_inches(table);
    // Widths 1, 1, 3, 3 add up to 8 in; on a text width of 6.5 in the scale is 0.8125, which gives
    // 0.8125, 0.8125, 2.4375 and 2.4375.
    const double scale = text_width > 0 && total > text_width ? text_width / total : 1.0;
    std::vector<double> fitted(inches.begin(), inches.begin() + std::max(columns, 0));
    for (double& w : fitted) w *= scale;
    // This follows the scaling because the minimums are final widths: scaling afterwards would
    // shrink the raised columns below them again.
    const bool raised = raise_to_minimums(fitted, minimums);
    std::vector<Length> widths;
    widths.reserve(fitted.size());
    // In the 6.5 in example the columns become 1170, 1170, 3510 and 3510 twips, together 9360,
    // which is 6.5 * 1440. A table that was neither scaled nor raised takes the caller's inches as
    // given.
    for (std::size_t c = 0; c < fitted.size(); ++c) {
        // Changed columns are cut to whole twips, so their sum never passes the text width.
        widths.push_back(scale < 1.0 || raised ? Length::twips(static_cast<std::int64_t>(std::floor(fitted[c] * 1440.0)))
                                               : Length::inches(inches[c]));
    }
    table.set_column_widths(widths);
}

// ---- tables across pages

void keep_row_with_next(docx::Table table, int row) {
    for (int c = 0; c < table.column_count(); ++c) {
        const docx::Cell cell = table.cell(row, c);
        // A position without a cell is passed over, and the columns after it are still visited.
        if (!cell) continue;
        for (docx::Paragraph p : cell.paragraphs()) p.set_keep_with_next(true);
    }
}

// With ten rows and last_rows 3 the loop marks rows 7 and 8, which ties rows 7 to 9 together. It
// starts at row 1 at the earliest, since row 0 is marked separately, and it leaves out the last
// row, which would otherwise be tied to whatever follows the table.
void keep_table_ends(docx::Table table, int last_rows) {
    const int rows = table.row_count();
    if (rows < 2) return;
    keep_row_with_next(table, 0);
    // Rows from the one that opens the last `last_rows` on, but the last: each keeps with the
    // next, so the last ones move to a new page together (with the header when they are all).
    for (int r = std::max(1, rows - last_rows); r < rows - 1; ++r) keep_row_with_next(table, r);
}

// ---- word lists

WordListRows parse_data(const QString& text) {
    // Trimming first matters for the two lines skipped below: a blank line at the top would
    // otherwise count as the header. Text of fewer than three lines gives no rows, which the table
    // builder refuses with an exception.
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    WordListRows rows;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList pieces = lines.at(i).split(QLatin1Char('|'));
        QStringList row;
        // "| apple | 사과 |" splits into four pieces, the outer two empty, and leaves "apple" and
        // "사과". The outer pieces are dropped whatever they hold, so "a|b|c" leaves only "b".
        for (qsizetype k = 1; k + 1 < pieces.size(); ++k) row << pieces.at(k).trimmed();
        rows.push_back(row);
    }
    return rows;
}

docx::Table insert_data_into_table(docx::Document& doc, const WordListRows& rows) {
    // The widths add up to 8 in, so a narrower text width scales them down in the ratio 1:1:3:3.
    return word_list_table(doc, rows, {QStringLiteral("영어"), QStringLiteral("뜻"), QStringLiteral("동의어"), QStringLiteral("반의어")},
                           {1, 1, 3, 3});
}

docx::Table insert_data_into_table_영영정의(docx::Document& doc, const WordListRows& rows) {
    return word_list_table(doc, rows, {QStringLiteral("영어"), QStringLiteral("뜻"), QStringLiteral("영영정의")}, {1, 1, 6});
}

// ---- breaks

bool is_choice_line(const QString& line) {
    for (const QChar c : line) {
        if (c.isSpace()) continue;
        // The first character that is not white space decides, so a circled number further along
        // does not count.
        return c >= QChar(0x2460) && c <= QChar(0x2473);
    }
    return false;
}

void lay_out_choices(const std::vector<docx::Paragraph>& paragraphs, const QStringList& lines) {
    const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(paragraphs.size()), lines.size());
    // Without a choice line both indexes stay at -1, and neither loop below runs.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (!is_choice_line(lines[i])) continue;
        docx::Paragraph choice = paragraphs[static_cast<std::size_t>(i)];
        choice.set_alignment(docx::Alignment::Left);
        if (first < 0) first = i;
        last = i;
    }
    // Lines standing between two choices are tied in as well, such as the second line of a choice.
    // The last choice is left free.
    for (qsizetype i = first; i >= 0 && i < last; ++i) {
        docx::Paragraph p = paragraphs[static_cast<std::size_t>(i)];
        p.set_keep_with_next(true);
    }
    // The stem keeps with the first choice: the lines before it when they are one or two (a
    // question line), else the last of them (the parts of an order question stay free to flow).
    for (qsizetype i = first - 1; i >= 0 && i >= (first <= 2 ? 0 : first - 1); --i)
        docx::Paragraph(paragraphs[static_cast<std::size_t>(i)]).set_keep_with_next(true);
}

docx::Paragraph add_page_break(docx::Document& doc) {
    // This must come before the break is appended, because only the body's last paragraph is
    // examined.
    drop_blank_last_paragraph(doc);
    return doc.add_page_break();
}

docx::Section add_section_break(docx::Document& doc) {
    drop_blank_last_paragraph(doc);
    // The margins are read before the new section exists; afterwards the last section would be the
    // new one.
    const docx::PageMargins m = doc.last_section().margins();
    docx::Section s = doc.add_section(docx::SectionStart::NewPage);
    s.set_margins(m.top, m.bottom, m.left, m.right);
    return s;
}

}  // namespace sorvik::booklet

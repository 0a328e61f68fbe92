/*
 * Writes the quick answers section by section: a heading, then two-row tables with item numbers
 * above answers. The section title, matched by substrings, decides the table's shape and how an
 * answer is shortened. While the tables are filled, the same texts are collected beside them,
 * because the block's height can be estimated only once all of them are known; the keep-with-next
 * settings are therefore made last.
 */
#include "export/quick_answers.h"

#include "export/answer_key.h"
#include "export/formatting_primitives.h"
#include "export/page_room.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace sorvik::booklet {

namespace {

struct TableShape {
    int columns;
    double width;
    docx::Alignment alignment;
    bool shows_explanation;
};

// Both shapes come to 7 inches: 5 × 1.4 or 10 × 0.7. The wide columns suit long texts, and only 영작
// prints the explanation in place of the answer.
TableShape shape_for(const QString& title) {
    if (title.contains(QStringLiteral("영작"))) return {5, 1.4, docx::Alignment::Left, true};
    if (title.contains(QStringLiteral("영영정의문제"))) return {5, 1.4, docx::Alignment::Left, false};
    return {10, 0.7, docx::Alignment::Center, false};
}

QString shortened(const QString& title, const QString& answer) {
    if (title.contains(QStringLiteral("어휘1단계")) || title.contains(QStringLiteral("어휘2단계")) ||
        title.contains(QStringLiteral("어법1단계")))
        return modify_answer_part_voca_grammar(answer);
    if (title.contains(QStringLiteral("연결어"))) return modify_answer_part_connectives(answer);
    return answer;
}

void format_quick_cell(docx::Cell cell, docx::Alignment alignment) {
    for (docx::Paragraph p : cell.paragraphs()) {
        p.set_style(STYLE_NORMAL_EXP);
        p.set_alignment(alignment);
    }
    set_cell_box_border(cell, 8);
    set_cell_margins(cell, 5, 5, 5, 5);
    cell.set_vertical_alignment(docx::VerticalAlignment::Top);
}

// A section's quick-answer tables stand together as one block, none of them alone at the head
// of a page: each header row keeps with its answers, and every table with the next one - while
// the block, measured generously, takes at most four fifths of a page, so that a fresh page
// holds it. A longer block flows over its pages, its last table still kept with the one before.
void keep_quick_tables_together(docx::Document& doc, const std::vector<docx::Table>& tables,
                                const std::vector<std::array<QStringList, 2>>& texts, double column_inches) {
    // The fallback of 7 pt at 1.1 spacing counts only for what the style leaves unset.
    const StyleMeasure exp = style_measure(doc, STYLE_NORMAL_EXP, {7.0, 1.1});
    const double line = line_height_pt(exp.size_pt, exp.line_multiple);
    double height = 2 * line;  // the section's heading
    for (const auto& rows : texts)
        for (const QStringList& cells : rows) {
            // A row is as tall as its fullest cell, and an empty one still takes a line. In a 0.7
            // inch column 50.4 - 10 = 40.4 pt remain, so at 7 pt six wide characters (42 pt)
            // already count as two lines.
            int lines = 1;
            for (const QString& cell : cells)
                lines = std::max(lines, estimated_lines(cell, column_inches * 72 - 10, exp.size_pt));  // 5 pt margins
            height += lines * line + 11;  // the margins and the borders of a row
        }
    const bool whole = height <= 0.8 * column_room(doc.last_section()).height_pt;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        keep_row_with_next(tables[i], 0);
        // Row 1 holds the answers, so keeping it with the next paragraph ties this table to the
        // following one. With three tables too tall for the limit, only the second is tied, to the
        // third. The last table is never tied, or it would pull along whatever follows the block.
        if (i + 1 < tables.size() && (whole || i + 2 == tables.size())) keep_row_with_next(tables[i], 1);
    }
}

}  // namespace

QString modify_answer_part_line_by_line(const QString& answer, const QStringList& signs) {
    QStringList lines = answer.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // -1 stands for no sign found yet. The signs are tried in list order but the smallest
        // position wins, so "1) ⓑ rise ⓐ" is cut at index 3 to "1) ⓑ", although ⓐ is tried first.
        qsizetype cut = -1;
        qsizetype length = 0;
        for (const QString& sign : signs) {
            const qsizetype at = line.indexOf(sign);
            if (at >= 0 && (cut < 0 || at < cut)) {
                cut = at;
                length = sign.size();
            }
        }
        if (cut >= 0) line = line.left(cut + length);
    }
    return lines.join(QLatin1Char('\n'));
}

QString modify_answer_part_voca_grammar(const QString& answer) {
    return modify_answer_part_line_by_line(answer, {QStringLiteral("ⓐ"), QStringLiteral("ⓑ")});
}

QString modify_answer_part_connectives(const QString& answer) {
    return modify_answer_part_line_by_line(answer, {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                                                    QStringLiteral("④"), QStringLiteral("⑤")});
}

void 빠른정답찾기용(ExcelToWordConverter&, docx::Document& doc, const SectionsDict& sections_dict,
                  const QString& /*last_section_title*/) {
    for (const SectionsDict::Section& section : sections_dict.sections()) {
        if (is_unanswered_section(section.title)) continue;
        빠른정답찾기(doc, section.title, section.records);
    }
}

void 빠른정답찾기(docx::Document& doc, const QString& section_title,
               const std::vector<AnswerRecord>& title_answer_explanations) {
    doc.add_paragraph(section_title + QStringLiteral("_정답"), STYLE_HEADING_ANS);
    if (section_title.contains(QStringLiteral("빈칸암기"))) {
        doc.add_paragraph(QStringLiteral("'정답 및 해설' 참조"), STYLE_NORMAL_MODIFIED);
        return;
    }
    const TableShape shape = shape_for(section_title);
    const std::size_t per_table = static_cast<std::size_t>(shape.columns);
    std::vector<docx::Table> tables;
    std::vector<std::array<QStringList, 2>> texts;
    // 23 records in ten columns make three tables of 10, 10 and 3; no records make no table and
    // leave the heading alone.
    for (std::size_t start = 0; start < title_answer_explanations.size(); start += per_table) {
        const std::size_t end = std::min(start + per_table, title_answer_explanations.size());
        docx::Table table = doc.add_table(2, shape.columns);
        std::array<QStringList, 2>& written = texts.emplace_back();
        for (std::size_t i = start; i < end; ++i) {
            const AnswerRecord& item = title_answer_explanations[i];
            const int c = static_cast<int>(i - start);
            // The measuring lists take the very strings the cells show, after shortening, so the
            // height estimate matches what is printed.
            written[0] << item.title;
            written[1] << (shape.shows_explanation ? item.explanation : shortened(section_title, item.answer));
            table.cell(0, c).set_text(written[0].back());
            table.cell(1, c).set_text(written[1].back());
        }
        // Runs over every column, so the unused cells of a last, partly filled table get the same
        // borders and shading. It comes after the texts are set because bold is applied to the
        // runs already in the cell.
        for (int c = 0; c < shape.columns; ++c) {
            docx::Cell head = table.cell(0, c);
            format_quick_cell(head, shape.alignment);
            head.set_shading(QStringLiteral("D9D9D9"));
            for (docx::Paragraph p : head.paragraphs())
                for (docx::Run r : p.runs()) r.set_bold(true);
            format_quick_cell(table.cell(1, c), shape.alignment);
        }
        set_table_column_widths(table, std::vector<double>(per_table, shape.width));
        // A row of several lines (an 영작 answer, "(1) T … (5) T") is read across: it stands on
        // one page, as the key's rows do.
        table.set_rows_cant_split(true);
        tables.push_back(table);
    }
    keep_quick_tables_together(doc, tables, texts, shape.width);
}

}  // namespace sorvik::booklet

#include "export/quick_answers.h"

#include "export/answer_key.h"
#include "export/formatting_primitives.h"

#include <QRegularExpression>
#include <algorithm>

namespace sorvik::booklet {

namespace {

struct TableShape {
    int columns;
    double width;
    docx::Alignment alignment;
    bool shows_explanation;
};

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

}  // namespace

QString modify_answer_part_line_by_line(const QString& answer, const QStringList& signs) {
    QStringList lines = answer.split(QLatin1Char('\n'));
    for (QString& line : lines) {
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
    for (std::size_t start = 0; start < title_answer_explanations.size(); start += per_table) {
        const std::size_t end = std::min(start + per_table, title_answer_explanations.size());
        docx::Table table = doc.add_table(2, shape.columns);
        for (std::size_t i = start; i < end; ++i) {
            const AnswerRecord& item = title_answer_explanations[i];
            const int c = static_cast<int>(i - start);
            table.cell(0, c).set_text(item.title);
            table.cell(1, c).set_text(shape.shows_explanation ? item.explanation
                                                              : shortened(section_title, item.answer));
        }
        for (int c = 0; c < shape.columns; ++c) {
            docx::Cell head = table.cell(0, c);
            format_quick_cell(head, shape.alignment);
            head.set_shading(QStringLiteral("D9D9D9"));
            for (docx::Paragraph p : head.paragraphs())
                for (docx::Run r : p.runs()) r.set_bold(true);
            format_quick_cell(table.cell(1, c), shape.alignment);
        }
        set_table_column_widths(table, std::vector<double>(per_table, shape.width));
    }
}

}  // namespace sorvik::booklet

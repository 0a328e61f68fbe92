// The answer-table layouts and cell looks (see answer_tables.h).
#include "export/answer_tables.h"

#include "export/formatting_primitives.h"

#include <QRegularExpression>
#include <algorithm>

namespace sorvik::booklet {

ColumnConfigurations get_column_configurations() {
    const QStringList three = {QStringLiteral("번호"), QStringLiteral("정답"), QStringLiteral("해설")};
    const QStringList two = {QStringLiteral("번호"), QStringLiteral("정답")};
    const ColumnConfiguration narrow{3, three, {1, 0.3, 5.7}};
    const ColumnConfiguration content{3, three, {1, 0.5, 5.5}};
    const ColumnConfiguration wide{3, three, {1, 0.7, 5.3}};
    const ColumnConfiguration order{2, two, {1, 1}};
    const ColumnConfiguration composition{2, two, {1, 6}};

    ColumnConfigurations table;
    for (const char* key : {"어휘3단계", "밑줄의미", "함축의미", "무관한문장", "빈칸추론", "추론", "추론불가", "주제",
                            "제목", "요지", "요약", "어법2단계", "동형문제", "실전모의고사"})
        table[QString::fromUtf8(key)] = narrow;
    table[QStringLiteral("내용일치")] = content;
    table[QStringLiteral("내용일치(한)")] = content;
    table[QStringLiteral("순서")] = order;
    table[QStringLiteral("삽입")] = order;
    table[QStringLiteral("연결어")] = ColumnConfiguration{3, three, {1, 2, 2}};
    table[QStringLiteral("어휘종합")] = wide;
    table[QStringLiteral("내용종합")] = wide;
    table[QStringLiteral("영작1")] = composition;
    table[QStringLiteral("영작2")] = composition;
    table[QStringLiteral("기출문제세트")] = ColumnConfiguration{3, three, {0.3, 0.3, 6.7}};
    return table;
}

namespace {

// The label a type's parser leaves ahead of the explanations in column E, for the types whose
// column E also holds the answer: 어휘3단계 ("Explanation:") and the two quizzes of several
// questions, 어휘종합 and 내용종합 ("Explanations:", their answers "(1) ② (2) ④" ahead of it).
QString explanation_label(const QString& type) {
    if (type.contains(QStringLiteral("어휘3단계"))) return QStringLiteral("Explanation:");
    if (type.contains(QStringLiteral("어휘종합")) || type.contains(QStringLiteral("내용종합")))
        return QStringLiteral("Explanations:");
    return QString();
}

// True when the text is nothing but answers: circled numerals, each perhaps after its
// question's number ("(2) ④"), with commas and white space between them. Every part of the
// pattern takes what it can and gives nothing back, so a long cell is read in one pass.
bool answers_only(const QString& text) {
    static const QRegularExpression answers(QStringLiteral(R"(^[,\s]*+(?:(?:\(\d++\)\s*+)?[①-⑳][,\s]*+)*+$)"));
    return answers.match(text).hasMatch();
}

QString without_white_space(QString text) {
    static const QRegularExpression white(QStringLiteral("\\s+"));
    return text.remove(white);
}

}  // namespace

QString key_explanation(const QString& type, const QString& answer, const QString& explanation) {
    const QString label = explanation_label(type);
    if (label.isEmpty()) return explanation;
    const qsizetype at = explanation.indexOf(label);
    if (at < 0) return explanation;
    const QString head = explanation.left(at).trimmed();
    const QString rest = explanation.mid(at + label.size()).trimmed();
    if (answers_only(head) || without_white_space(head) == without_white_space(answer)) return rest;
    return rest.isEmpty() ? head : head + QLatin1Char('\n') + rest;
}

double key_column_minimum(const QString& header, double size_exp) {
    // A Hangul syllable and a circled number are one em wide in the fonts a booklet uses; a
    // point of room is left on either side of a line so it does not wrap at its last letter.
    const double header_pt = header.size() * (size_exp + 1) + 2 * 1 + 2;
    const double answer_pt = header == QStringLiteral("정답") ? 2 * size_exp + 2 * 5 + 2 : 0;
    return std::max(header_pt, answer_pt) / 72.0;
}

void set_answer_table_widths(ExcelToWordConverter& conv, docx::Table table, const ColumnConfiguration& layout) {
    std::vector<double> minimums;
    for (const QString& header : layout.headers) minimums.push_back(key_column_minimum(header, conv.settings().layout.size_exp));
    set_table_column_widths(table, layout.widths, minimums);
}

void keep_answer_table_on_pages(docx::Table table) {
    table.set_rows_cant_split(true);
    keep_table_ends(table);
}

void format_answer_header_cell(ExcelToWordConverter& conv, docx::Cell cell) {
    const StyleLayout& layout = conv.settings().layout;
    set_cell_font_hdr(cell, layout.selected_font_for_exp, layout.size_exp);
    set_cell_box_border(cell, 8);
    set_cell_margins(cell, 1, 1, 1, 1);
}

void format_answer_body_cell(docx::Cell cell) {
    set_cell_paragraph_style(cell, STYLE_NORMAL_EXP);
    set_cell_box_border(cell, 8);
    set_cell_margins(cell, 5, 5, 5, 5);
}

}  // namespace sorvik::booklet

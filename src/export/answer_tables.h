// The answer tables that the answer chapter (answer_key.h) and the sets' answer sections
// (set_pages_entry.h) both draw: the layout of each kind of section (column count, header texts,
// column widths) and the looks of a header cell and a body cell. Which section gets which table,
// and what goes into it, is theirs.
#pragma once

#include "export/converter.h"
#include "platform/docx.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace sorvik::booklet {

// One answer-table layout: column count, header texts and column widths in inches.
struct ColumnConfiguration {
    int columns = 0;
    QStringList headers;
    std::vector<double> widths;
};

using ColumnConfigurations = std::map<QString, ColumnConfiguration>;

// The layout table, by kind name ("빈칸추론", "영작1", "동형문제", "실전모의고사", ...).
ColumnConfigurations get_column_configurations();

// The explanation of a question as its row in the answer key shows it. The key has the answer
// in a column of its own, but some cells of column E hold it too, as their parsers wrote them:
// a 어휘3단계 cell the answer and the label "Explanation:" ahead of the explanation (where the
// question editor cuts it), a 어휘종합 or 내용종합 cell its questions' answers ("(1) ②" a line, or
// "(1) ① (2) ④" on one) and the label "Explanations:" ahead of theirs (the sheet type or a set
// row's type names the kind). There the head goes when it is nothing but answers or is the
// answer `answer` (column D) itself, and the label goes in any case; every other explanation
// stays as it is.
QString key_explanation(const QString& type, const QString& answer, const QString& explanation);

// The narrowest a key column may be, in inches, at the explanation size `size_exp`: its header
// on one line in the header look (a point larger, bold, 1 pt margins), and for the answer
// column ("정답") two circled answers on one line in the body look (5 pt margins). The layout
// table's widths are the least a column gets; a larger size widens it.
double key_column_minimum(const QString& header, double size_exp);

// The layout's widths set on the table, each column at least its key_column_minimum at the
// export's explanation size, the widest column giving up what the narrow ones gain.
void set_answer_table_widths(ExcelToWordConverter& conv, docx::Table table, const ColumnConfiguration& layout);

// The answer-table cell looks (explanation font and size from the layout).
void format_answer_header_cell(ExcelToWordConverter& conv, docx::Cell cell);
void format_answer_body_cell(docx::Cell cell);

// Keeps an answer table readable across pages: every row whole (a row that would spill its
// last lines onto the next page starts there instead), the header row with the first answer,
// the last rows with those before them (keep_table_ends).
void keep_answer_table_on_pages(docx::Table table);

}  // namespace sorvik::booklet

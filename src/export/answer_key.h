// The chapter "정답 및 해설": one answer section per exported section, in export order - a
// four-column grid of numbers and answers for the pair and quiz types, the answer boxes of the
// blank memorisation type, and a table of number, answer and explanation for the others.
#pragma once

#include "export/answer_tables.h"
#include "export/converter.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace sorvik::booklet {

// The section title without its number: "3. 빈칸추론_Normal" → "빈칸추론_Normal".
QString title_without_number(const QString& section_title);
// The kind name: the title without its number, cut at its first "_"; a numbered same-form
// sheet ("동형문제 2회") counts as "동형문제".
QString answer_kind_name(const QString& section_title);
// True for the sections that get neither an answer section nor quick answers: the word lists
// and the free texts ("동반의어_Normal", "영영정의_Normal", "요약문", "커스텀", and the bare
// "동반의어" and "영영정의" of titles without level).
bool is_unanswered_section(const QString& section_title);

// Every answer section, the column switches between them and a page break after each.
// `last_section_title` plays no part in the output.
void process_sections_dict_해설지(ExcelToWordConverter& conv, docx::Document& doc,
                                  const SectionsDict& sections_dict, const QString& last_section_title);

// The answer section of one ordinary section.
void handle_regular_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& section_title,
                                  const std::vector<AnswerRecord>& title_answer_explanations,
                                  const ColumnConfigurations& column_configurations);

}  // namespace sorvik::booklet

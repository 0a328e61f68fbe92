// The chapter "빠른 정답 찾기": per exported section a heading and compact tables of item
// numbers over shortened answers, for checking answers at a glance.
#pragma once

#include "export/converter.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sorvik::booklet {

// Every line of the answer cut right after the earliest of the signs in it; lines without
// any sign stay whole. Lines are joined with line feeds again.
QString modify_answer_part_line_by_line(const QString& answer, const QStringList& signs);
// The cut of 어휘1단계, 어휘2단계 and 어법1단계 (after ⓐ or ⓑ) and of 연결어 (after ① to ⑤).
QString modify_answer_part_voca_grammar(const QString& answer);
QString modify_answer_part_connectives(const QString& answer);

// The quick answers of every section that has them, in order, nothing between sections.
// `last_section_title` plays no part in the output.
void 빠른정답찾기용(ExcelToWordConverter& conv, docx::Document& doc, const SectionsDict& sections_dict,
                  const QString& last_section_title);

// One section's heading and tables. Every row stands whole on one page, and the tables keep
// together while a page holds them.
void 빠른정답찾기(docx::Document& doc, const QString& section_title,
               const std::vector<AnswerRecord>& title_answer_explanations);

}  // namespace sorvik::booklet

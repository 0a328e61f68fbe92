// Where the driver hands over the mock-test sets ("실전모의고사 N회") and past-exam sets
// ("기출문제세트N"): their question pages, and their answer sections in the answer chapter.
//
// These pages are not built yet: each entry logs that and writes nothing, and a set never
// adds answer records, so its section number is used up but no page and no break is spent on
// it. The driver asks set_pages_would_write() before it places a break in front of a set.
#pragma once

#include "export/answer_key.h"
#include "export/converter.h"

#include <QString>
#include <vector>

namespace sorvik::booklet {

enum class SetKind { MockTest, PastExam };

// The information line of a set whose pages are not built yet.
QString set_pages_not_built_line(const QString& row_key);

// Whether the set's pages write anything: its sheet exists and has a row to write.
bool set_pages_would_write(ExcelToWordConverter& conv, SetKind kind, const ExportWorkbook& wb,
                           const QString& row_key);

// The question pages of one set: heading, questions, answer records under the set's title.
void handle_mock_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict);
void handle_past_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict);

// The answer section of one set in the answer chapter.
void handle_mock_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations);
void handle_past_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations);

}  // namespace sorvik::booklet

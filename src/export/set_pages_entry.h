// The pages of mock-test sets ("실전모의고사 N회") and past-exam sets ("기출문제세트N"):
// each set is written as one numbered exam - its heading, then every usable row of the sheet
// as question 1, 2, 3 … in the layout of the row's type - and its answers go to the answer
// chapter as one three-column table.
//
// A row's type stands in its column A after " // " (a TypedRowKey). Rows that cannot be
// written (no " // ", no question, no shaping function) are logged and use no number; they
// and the rows an empty answer leaves unwritten are counted with
// ExcelToWordConverter::leave_out, so the completion message names them. Past-exam questions
// carry a source line in their explanation, and chart and notice items the exam's picture
// from the application server.
#pragma once

#include "export/answer_tables.h"
#include "export/converter.h"

#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace sorvik::booklet {

enum class SetKind { MockTest, PastExam };

// Whether the set writes anything: its sheet exists. Its heading stands even when every row is
// passed over, so the driver places a break before it.
bool set_pages_would_write(ExcelToWordConverter& conv, SetKind kind, const ExportWorkbook& wb,
                           const QString& row_key);

// The question pages of one set: heading, questions, answer records under the set's title.
void handle_mock_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict);
void handle_past_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook& wb, const QString& row_key,
                            docx::Document& doc, int section_number, SectionsDict& sections_dict);

// The answer section of one set in the answer chapter: the heading and a table of number,
// answer and explanation in the layout "실전모의고사" or "기출문제세트". An answer too wide
// for the narrow answer column (a sentence) heads its explanation cell as "[정답] …".
void handle_mock_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations);
void handle_past_test_section_해설지(ExcelToWordConverter& conv, docx::Document& doc, const QString& title,
                                    const std::vector<AnswerRecord>& title_answer_explanations,
                                    const ColumnConfigurations& column_configurations);

// ---- the pieces, for tests

// The FUNCTION_MAP key of a row's type: "빈칸추론_Hard" → "빈칸추론_편집_실모",
// "무관한 문장_Normal" → "무관한문장_편집_기출".
QString set_shaping_key(const QString& type, SetKind kind);

// The source of a past-exam item: 24-03-고1-18 → "고1 24년 03월 18번", 24-11-고3-18 → "25 수능 18번".
QString exam_source_text(const QString& exam_item_id);

// A sub-question marker is "문제", digits and ")". The text is cut at every marker; each
// marker with the text up to the next one, both trimmed, is a pair; text before the first
// marker is dropped.
std::vector<std::pair<QString, QString>> split_multi_questions(const QString& text);
// The characters of the answer, in order.
QStringList split_answers(const QString& answer);
// Cut like split_multi_questions into marker → text; the text of a marker that occurs again is
// added after the earlier one on a line of its own, so no order of markers loses a text. A
// piece that is empty or a bare label ("[해설]") adds nothing.
std::map<QString, QString> split_explanations(const QString& explanation);

}  // namespace sorvik::booklet

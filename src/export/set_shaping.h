// Shaping of the rows of mock-test sets ("실전모의고사 N회") and past-exam sets
// ("기출문제세트N"). These sets print like an exam paper: every function cuts the stored
// question text into the passage for the box, the Korean instruction sentence that follows the
// question number (question_line) and the choices, and hands back all six members of
// ShapedQuestion. The keys end in "_편집_실모" (mock-test rows) and "_편집_기출" (past-exam
// rows); they join FUNCTION_MAP through add_set_shaping_entries().
//
// A cut whose marker is absent gives the whole text before it and an empty rest, except where
// a layout cannot do without the marker: 순서 rows without "(A) ", long-reading rows without
// "문제1" and 내용일치 rows whose answer cannot be read throw ShapingError.
#pragma once

#include "export/question_shaping.h"

#include <map>

namespace sorvik {

// Adds the 19 mock-test and the 20 past-exam keys.
void add_set_shaping_entries(std::map<QString, ShapingEntry>& map);

// ---- mock-test rows
ShapeResult 어휘3단계_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 어법2단계_편집_실모(const ShapingInput& row, ShapingContext& context);
// 내용일치 and 내용일치(한): the question line and the answer by the number of true statements.
ShapeResult 내용일치_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 밑줄의미_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 함축의미_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 무관한문장_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 빈칸추론_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 추론_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 추론불가_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 순서_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 삽입_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 주제_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 제목_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 요지_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 요약_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 영작1_편집_실모(const ShapingInput& row, ShapingContext& context);
ShapeResult 영작2_편집_실모(const ShapingInput& row, ShapingContext& context);

// "2개 " for "Choose Two", "3개 " for "Choose Three", otherwise nothing.
QString inference_count_text(const QString& question);

// ---- past-exam rows
// 목적, 심경, 주장, 요지, 주제, 제목.
ShapeResult 다음글_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 함축의미_편집_기출(const ShapingInput& row, ShapingContext& context);
// 일치, 안내문.
ShapeResult 일치안내문_편집_기출(const ShapingInput& row, ShapingContext& context);
// 어법, 어휘.
ShapeResult 어법어휘_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 빈칸추론_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 연결어_편집_기출(const ShapingInput& row, ShapingContext& context);
// 무관한 문장, 도표.
ShapeResult 무관한문장_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 순서_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 삽입_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 요약_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 장문독해1_편집_기출(const ShapingInput& row, ShapingContext& context);
ShapeResult 장문독해2_편집_기출(const ShapingInput& row, ShapingContext& context);

}  // namespace sorvik

// The development server's items: for a sheet_type and the passage a request carries, the
// ResultText a language model would write, made from that passage's own sentences and words
// in the labels the program's result parsers cut and with the marks its booklet shaping cuts
// at. The same request always gives the same item (the random source is seeded from the
// passage and the type); a later request of the same passage and type (a re-issue) names a
// later variant and gets another item. The review answers (a new explanation, extra choices)
// are made from what the editor sends of its row.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace sorvik::dev::items {

struct ItemRequest {
    QString sheet_type;  // as sent: "빈칸추론_Hard", "어휘3단계_Normal_실모", "동형문제 2회"
    QString passage;     // as sent: for a same-form item the sample, "#Your Passage" and the passage
    QString custom_prompt;
    nlohmann::ordered_json option;  // the request's "option" record (an empty list when none)
    int variant = 0;                // 0 for the first request of this passage and type, then 1, 2, …
};

// The answer of "/process_passage". "Error" when the passage cannot carry the type (too short,
// no word the item needs); "문제 미출제 (문장 수 부족)" for an order item on too few sentences;
// "연결어 없음" for a connective item on a passage without one. A type the server does not know
// (a sheet the teacher named) gets the topic item of the passage.
QString make_item(const ItemRequest& request);

struct ReviewRequest {
    QString sheet_type, passage, question, answer, explanation;
    nlohmann::ordered_json option;
    int variant = 0;
};

// The answer of "/process_재해설": an explanation of the row's own answer in the form of the
// type's explanation box (statement by statement, choice by choice, or the whole question of
// the several-question types anew).
QString make_reexplanation(const ReviewRequest& request);
// The answer of "/process_추가선지": more choices from the passage, as the memo box lists them.
QString make_extra_choices(const ReviewRequest& request);

}  // namespace sorvik::dev::items

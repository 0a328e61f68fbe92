// Answer filling ("정답 채우기"): pasted exam questions turned back into clean passages. The
// text is cut into sections at trigger lines (the typed triggers, "[문제]", an exam item id);
// each section's question kind is found by its stem and markers, and the kind's treatment
// works the answer into the passage and removes stems, options, answer lines and markers.
// Plain code: the window passes the edit box and the deleter's settings.
#pragma once

#include <QString>
#include <QStringList>

namespace sorvik::passages {

inline const QString MISSING_ANSWER_NOTE =
    QStringLiteral("정답이 발견되지 않았습니다. 각 문제마다 지문 아래에 다음과 같이 정답을 적어주세요\n정답: 3");
inline const QString MISSING_EXPRESSION_NOTE = QStringLiteral(
    "수정할 표현이 발견되지 않았습니다. 어떤 표현을 어떻게 고쳐야 하는지 문재 아래에 다음과 같이 적어주세요.\n"
    "include -> exclude");
inline const QString UNTITLED_QUESTIONS_WARNING = QStringLiteral(
    "제목이 없는 채로 2개 이상의 문제가 인식되었습니다. 문제들이 구분될 수 있도록 각 문제마다 위에 "
    "\"[문제]\"(따옴표 제외)라고 적어주세요.");

struct AnswerFillingInputs {
    QString text;             // the edit box
    QString triggers_text;    // `제목인식`
    bool two_spaces = false;  // the deleter's "공백 2칸"
    bool empty_lines = false; // the deleter's "빈 줄(enter)"
    QStringList exception_prefixes;  // lines beginning with one are not trimmed
    QStringList stem_prefixes;       // `unwanted_prefixes`
    QStringList stem_phrases;        // `unwanted_phrases`
};

struct AnswerFillingResult {
    enum Outcome {
        Filled,     // `text` replaces the edit box
        Unchanged,  // nothing to write (also an answer that a kind needs is missing)
        Warning,    // `warning` goes into a "경고" box; nothing is written
    } outcome = Unchanged;
    QString text;
    QString warning;
};

AnswerFillingResult fill_answers(const AnswerFillingInputs& in);

}  // namespace sorvik::passages

// Shaping functions that cut the question cell into the boxed passage and the question body.
//
// Where a text lacks the marker a function cuts at (such texts do not come from the result
// parsers), nothing is lost: the whole text stays in the passage box and the question body is
// empty, so the box never prints empty.
// 순서 is the exception: its layout cannot do without the "(A) " items, so it fails.
#include "export/question_shaping.h"
#include "export/shaping_text.h"

#include <QRegularExpression>

namespace sorvik {

using shaping::cut_at;

namespace {

ShapedQuestion unchanged(const ShapingInput& row) {
    return ShapedQuestion{row.title, row.passage, QString(), row.result, row.answer_part,
                          row.explanation_part};
}

// Passage = the text before the first marker, question = the text from it on, both trimmed.
ShapedQuestion cut_shape(const ShapingInput& row, const QString& marker) {
    ShapedQuestion q = unchanged(row);
    const shaping::Cut cut = cut_at(row.result, marker);
    if (cut.found) {
        q.passage = cut.before.trimmed();
        q.question_part = cut.from.trimmed();
    } else {
        q.passage = row.result.trimmed();
        q.question_part.clear();
    }
    return q;
}

const QString kUnderlinedAmong = QStringLiteral("밑줄 친 부분 중");
const QString kWhichOfThe = QStringLiteral("Which of the");

}  // namespace

ShapeResult 어휘3단계_편집(const ShapingInput& row, ShapingContext&) {
    return cut_shape(row, kUnderlinedAmong);
}

ShapeResult 어법2단계_편집(const ShapingInput& row, ShapingContext&) {
    static const QString single = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 고르시오.");
    static const QString several = QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.");
    ShapingInput rewritten = row;
    // An answer of more than one numeral asks for all wrong forms. The answer is trimmed
    // first, so a stray line break after a single numeral does not count as a second one.
    if (row.result.contains(single) && row.answer_part.trimmed().size() > 1) {
        rewritten.result.remove(single);
        rewritten.result += several;
    }
    ShapedQuestion q = cut_shape(rewritten, kUnderlinedAmong);
    return q;
}

ShapeResult 밑줄의미_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = cut_shape(row, kWhichOfThe);
    static const QString korean =
        QStringLiteral("밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오.\n");
    q.question_part.replace(
        QStringLiteral("Which of the following understanding for ⓐ-ⓔ is NOT correct?\n"), korean);
    q.question_part.replace(
        QStringLiteral("Which of the following interpretations of ⓐ-ⓔ is NOT correct?\n"), korean);
    return q;
}

ShapeResult 함축의미_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = cut_shape(row, kWhichOfThe);
    // The expression in question is the first [[…]] of the passage, on one line.
    static const QRegularExpression doubled(QStringLiteral("\\[\\[(.*?)\\]\\]"));
    const QRegularExpressionMatch m = doubled.match(q.passage);
    const QString underline_part = m.hasMatch() ? m.captured(1) : QString();
    q.question_part.replace(
        QStringLiteral(
            "Which of the following is the most appropriate meaning of the bracketed expression?"),
        QStringLiteral("밑줄 친 [[%1]]가 다음 글에서 의미하는 바로 가장 적절한 것은?")
            .arg(underline_part));
    return q;
}

ShapeResult 빈칸추론_편집(const ShapingInput& row, ShapingContext&) {
    return cut_shape(row, kWhichOfThe);
}

ShapeResult 순서_편집(const ShapingInput& row, ShapingContext&) {
    static const QString marker = QStringLiteral("(A) ");
    if (!row.result.contains(marker))
        throw ShapingError(QStringLiteral("the text has no \"(A) \" part"));
    return cut_shape(row, marker);
}

ShapeResult 삽입_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = unchanged(row);
    const qsizetype close = row.result.indexOf(QStringLiteral("❯"));
    if (close < 0) {
        q.passage.clear();
        q.question_part = row.result.trimmed();
        return q;
    }
    // The given sentence is the first ❮ … ❯; its signs are dropped.
    q.passage = shaping::strip_chars(row.result.left(close + 1).trimmed(), QStringLiteral("❮❯"))
                    .trimmed();
    q.question_part = row.result.mid(close + 1).trimmed();
    return q;
}

ShapeResult 어휘종합_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = unchanged(row);
    const shaping::Cut cut = cut_at(row.result, QStringLiteral("(1) "));
    const QString questions = cut.found ? cut.from : row.result;
    q.passage = cut.found ? shaping::strip_chars(cut.before, QStringLiteral("\r\n")) : QString();
    q.question_part = shaping::blank_line_before_items(questions.trimmed()).trimmed();
    return q;
}

ShapeResult 내용종합_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = unchanged(row);
    q.question_part = shaping::blank_line_before_items(row.result.trimmed());
    return q;
}

ShapeResult 동형문제_편집(const ShapingInput& row, ShapingContext&) {
    ShapedQuestion q = cut_shape(row, QStringLiteral("[Question]"));
    q.question_part = q.question_part.remove(QStringLiteral("[Question]")).trimmed();
    return q;
}

ShapeResult 영영정의문제_편집(const ShapingInput& row, ShapingContext&) {
    static const QString marker = QStringLiteral("아래 주어진");
    ShapedQuestion q = unchanged(row);
    const shaping::Cut cut = cut_at(row.result, marker);
    if (!cut.found) {
        q.question_part = row.result.trimmed();
        return q;
    }
    q.passage = cut.before.trimmed();
    q.question_part = marker + QLatin1Char(' ') + cut.from.mid(marker.size()).trimmed();
    return q;
}

ShapeResult 그대로_편집(const ShapingInput& row, ShapingContext&) {
    return unchanged(row);
}

}  // namespace sorvik

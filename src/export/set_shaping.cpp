/*
 * Turns one stored row of a mock-test or past-exam set into the passage, instruction line and
 * question body of a ShapedQuestion. The unnamed-namespace helpers do the text work: cut() divides
 * the text at a marker, split_lines_by() moves whole lines out by a test, and shaped() puts the
 * parts together with the row's own title, answer and explanation. The shaping functions mainly
 * choose markers, prefixes and instruction sentences for these helpers. They keep no state between
 * calls and leave the ShapingContext unused, so rows can be shaped in any order.
 * add_set_shaping_entries() ties the functions to their lookup keys.
 */
#include "export/set_shaping.h"

#include "export/shaping_text.h"
#include "shared/constants.h"

#include <QRegularExpression>
#include <QStringList>

namespace sorvik {

namespace {

QStringList lines_of(const QString& text) {
    // "\r\n" stands first so that a Windows line break counts once: "a\r\nb" gives two lines, not
    // three with an empty one between. Blank lines are kept, and an empty text gives one empty
    // line.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    return text.split(breaks);
}

// The passage part before the first marker and the rest from it on, both trimmed. Without the
// marker the whole text is the passage part and the rest is empty.
struct Parts {
    // Read only by layouts that must have their marker. The others accept the empty rest.
    bool found = false;
    QString passage;
    QString rest;
};

Parts cut(const QString& text, const QString& marker) {
    const shaping::Cut c = shaping::cut_at(text, marker);
    // Because of the trimming, the rest begins with the marker itself, so callers that do not want
    // it printed have to remove it.
    return Parts{c.found, c.before.trimmed(), c.from.trimmed()};
}

// The lines of a text split by a test: those that meet it (collected) and the others (kept),
// each joined with line breaks and trimmed.
struct LineSplit {
    QString kept;
    QString collected;
};

template <typename Test>
LineSplit split_lines_by(const QString& text, Test test) {
    QStringList kept, collected;
    // Both lists keep the order of the text, and each line goes to exactly one of them. Joining
    // with "\n" also evens out mixed line breaks.
    for (const QString& line : lines_of(text)) (test(line) ? collected : kept) << line;
    return LineSplit{kept.join(QLatin1Char('\n')).trimmed(), collected.join(QLatin1Char('\n')).trimmed()};
}

LineSplit lines_beginning_with(const QString& text, const QStringList& prefixes) {
    // Capturing by reference is fine here because the test runs before this function returns;
    // begins_with_any() hands its test out and has to own its list.
    return split_lines_by(text, [&prefixes](const QString& line) {
        // The prefix must stand at the very start of the line; a line indented by a space is not
        // matched.
        for (const QString& p : prefixes)
            if (line.startsWith(p)) return true;
        return false;
    });
}

QString without_lines_beginning_with(const QString& text, const QString& prefix) {
    return lines_beginning_with(text, {prefix}).kept;
}

QString without_brackets(QString text) {
    // Removes every single bracket, so "[[x]]" and "[x]" both become "x".
    return text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

QString removed(QString text, std::initializer_list<QString> parts) {
    // Each part is removed wherever it occurs, not just once, and the match is exact, so a part
    // that ends in "\n" is removed only where that line break follows it.
    for (const QString& p : parts) text.remove(p);
    return text;
}

ShapedQuestion shaped(const ShapingInput& row, QString passage, QString question_line, QString question_part) {
    // Answer and explanation pass through unchanged; a function that rewrites them has to build
    // the ShapedQuestion itself, as 내용일치_편집_실모 does.
    return ShapedQuestion{row.title, std::move(passage), std::move(question_line), std::move(question_part),
                          row.answer_part, row.explanation_part};
}

// "(1)" to "(5)" written as "①" to "⑤".
QString circled_statement_numbers(QString text) {
    // The replacement works anywhere in the text, while "(12)" stays because the bracket must
    // close right after the digit. circled_numbers counts from 0, hence n - 1.
    for (int n = 1; n <= 5; ++n)
        text.replace(QStringLiteral("(%1)").arg(n), circled_numbers.at(n - 1));
    return text;
}

// The first text that begins with `start` and runs to the nearest ")" on the same line.
QString instruction_from(const QString& text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch m = pattern.match(text);
    // A text without the instruction gives an empty question line, not an error.
    return m.hasMatch() ? m.captured(0) : QString();
}

const QString kUnderlinedAmong = QStringLiteral("밑줄 친 부분 중");
// A beginning of kWhichOfTheFollowing: the shorter form is the place to cut, the longer one picks
// out the instruction lines to drop.
const QString kWhichOfThe = QStringLiteral("Which of the");
const QString kWhichOfTheFollowing = QStringLiteral("Which of the following");
// The space belongs to the marker, so a "①" with other text directly behind it is not taken for
// the first choice.
const QString kChoiceOne = QStringLiteral("① ");
// The space keeps an order such as "(A)-(C)-(B)" from being taken for the start of the (A) part.
const QString kOrderMarker = QStringLiteral("(A) ");
const QString kOrderLine = QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.");
const QString kInsertLine = QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오.");
const QString kSummaryLine =
    QStringLiteral("다음 글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?");
const QString kLongReadingLine = QStringLiteral("다음 글을 읽고, 물음에 답하시오.");

ShapedQuestion inference(const ShapingInput& row, const QString& can) {
    // The count text brings its own trailing space, so without a count the sentence closes up: "있는
    // 것을 2개 고르시오." against "있는 것을 고르시오.". The count is read from the full text, before the "Which
    // of the following" lines are dropped.
    const QString line = QStringLiteral("다음 글을 바탕으로 추론할 수 %1 것을 %2고르시오.\n")
                             .arg(can, inference_count_text(row.result));
    return shaped(row, row.passage, line, without_lines_beginning_with(row.result, kWhichOfTheFollowing));
}

ShapedQuestion topic_like(const ShapingInput& row, const QString& line, const QString& english_prefix) {
    // Nothing is cut here: the passage comes from the row's own passage, and the result loses only
    // its instruction lines. Despite its name the prefix need not be English; 요지_편집_실모 passes a
    // Korean one.
    return shaped(row, row.passage, line, without_lines_beginning_with(row.result, english_prefix));
}

ShapedQuestion composition(const ShapingInput& row, const QRegularExpression& pattern) {
    // The body stays whole, so the instruction found for the question line is still in it as well.
    return shaped(row, row.passage, instruction_from(row.result, pattern), row.result);
}

// Past-exam items whose instruction lines stand above the passage: the passage part before
// the first choice, brackets removed, its instruction lines (by `is_instruction`) moved to
// the question line; the choices are the question body.
template <typename Test>
ShapedQuestion past_with_choices(const ShapingInput& row, const QString& choices_marker, Test is_instruction) {
    // Cutting comes before the line test, so a choice that happens to meet the test stays a
    // choice. Example with the prefix "다음 글": "다음 글의 주제는?\nText [a] b.\n① x ② y" gives the line
    // "다음 글의 주제는?", the passage "Text a b." and the body "① x ② y".
    const Parts parts = cut(row.result, choices_marker);
    const LineSplit lines = split_lines_by(parts.passage, is_instruction);
    // Brackets are removed from the passage lines alone; those in the instruction and the choices
    // stay.
    return shaped(row, without_brackets(lines.kept).trimmed(), lines.collected, parts.rest);
}

auto begins_with_any(QStringList prefixes) {
    // The list is moved into the test because the test outlives this call.
    return [prefixes = std::move(prefixes)](const QString& line) {
        for (const QString& p : prefixes)
            if (line.startsWith(p)) return true;
        return false;
    };
}

}  // namespace

QString inference_count_text(const QString& question) {
    // "Choose Two" is looked for first and wins if a text has both phrases.
    if (question.contains(QStringLiteral("Choose Two"))) return QStringLiteral("2개 ");
    if (question.contains(QStringLiteral("Choose Three"))) return QStringLiteral("3개 ");
    return QString();
}

// ---- mock-test rows

namespace {

// The underlined-choice types (어휘3단계, 어법2단계): the passage before "밑줄 친 부분 중",
// the exam's instruction as the question line, and the rest without the stored instruction
// sentences. The line follows the question text, not the answer: a text that asks for one
// answer keeps the single-answer line even when the answer names two numerals, and one that
// says "모두 고르시오" asks for all of them.
ShapedQuestion underlined_choices(const ShapingInput& row, const QString& single_line, const QString& all_line,
                                  std::initializer_list<QString> stored_sentences) {
    const Parts parts = cut(row.result, kUnderlinedAmong);
    // Looks at the whole text, since the request may stand on either side of the cut.
    const QString line = row.result.contains(QStringLiteral("모두 고르시오")) ? all_line : single_line;
    // Neither stored sentence is contained in the other, as "모두" stands in the middle, so the
    // order of removal does not matter.
    return shaped(row, parts.passage, line, removed(parts.rest, stored_sentences).trimmed());
}

}  // namespace

ShapeResult 어휘3단계_편집_실모(const ShapingInput& row, ShapingContext&) {
    return underlined_choices(row, QStringLiteral("다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것은?"),
                              QStringLiteral("다음 글의 밑줄 친 부분 중, 문맥상 낱말의 쓰임이 적절하지 않은 것을 모두 고르시오."),
                              {QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오."),
                               QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.")});
}

ShapeResult 어법2단계_편집_실모(const ShapingInput& row, ShapingContext&) {
    return underlined_choices(row, QStringLiteral("다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것은?"),
                              QStringLiteral("다음 글의 밑줄 친 부분 중, 어법상 적절하지 않은 것을 모두 고르시오."),
                              {QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 고르시오."),
                               QStringLiteral("밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.")});
}

ShapeResult 내용일치_편집_실모(const ShapingInput& row, ShapingContext&) {
    // Counts every capital T in the answer, so the answer lines may hold no other T than the
    // marks. The wording below rests on five statements: with three true, two are false, and those
    // two are asked for.
    const qsizetype trues = row.answer_part.count(QLatin1Char('T'));
    QString line;
    QChar chosen;
    switch (trues) {
        // The rarer mark is asked for, so the exam asks for one or two statements. Example: marks
        // T, F, T, F, F on statements 1 to 5 count 2, choose T and give the answer "①③"; T, T, F,
        // T, F count 3, choose F and give "③⑤".
        case 1: line = QStringLiteral("다음 글의 내용과 일치하는 것을 고르시오."), chosen = QLatin1Char('T'); break;
        case 2: line = QStringLiteral("다음 글의 내용과 일치하는 것을 2개 고르시오."), chosen = QLatin1Char('T'); break;
        case 3: line = QStringLiteral("다음 글의 내용과 일치하지 않는 것을 2개 고르시오."), chosen = QLatin1Char('F'); break;
        case 4: line = QStringLiteral("다음 글의 내용과 일치하지 않는 것을 고르시오."), chosen = QLatin1Char('F'); break;
        default:
            throw ShapingError(QStringLiteral("%1 true statements in the answer; 1 to 4 are needed").arg(trues));
    }
    static const QRegularExpression number(QStringLiteral("\\((\\d+)\\)"));
    QString answer;
    for (const QString& statement : lines_of(row.answer_part)) {
        if (!statement.contains(chosen)) continue;
        const QRegularExpressionMatch m = number.match(statement);
        // Skipping such a line would print an answer with one numeral too few, so the row fails
        // instead.
        if (!m.hasMatch()) throw ShapingError(QStringLiteral("the answer line \"%1\" has no number").arg(statement));
        const int n = m.captured(1).toInt();
        // Guards the lookup below, which has entries for 1 to 5 here. A digit run too long for an
        // int becomes 0 and fails as well.
        if (n < 1 || n > 5) throw ShapingError(QStringLiteral("the answer line \"%1\" names no statement 1 to 5").arg(statement));
        answer += circled_numbers.at(n - 1);
    }
    QString body = circled_statement_numbers(row.result);
    // The statements are now choices to pick from, so the box for marking each one true or false
    // goes.
    body.remove(QStringLiteral("❮ T / F ❯"));
    // The explanation gets the same circled numerals, so that it matches the renumbered choices
    // and the new answer.
    return ShapedQuestion{row.title, row.passage, line, body, answer, circled_statement_numbers(row.explanation_part)};
}

ShapeResult 밑줄의미_편집_실모(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, kWhichOfThe);
    return shaped(row, parts.passage, QStringLiteral("밑줄 친 ⓐ-ⓔ에 대한 설명으로 적절하지 않은 것을 고르시오."),
                  removed(parts.rest, {QStringLiteral("Which of the following understanding for ⓐ-ⓔ is NOT correct?\n"),
                                       QStringLiteral("Which of the following interpretations of ⓐ-ⓔ is NOT correct?\n")})
                      .trimmed());
}

ShapeResult 함축의미_편집_실모(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, kWhichOfThe);
    // The shortest match on one line: "He [[ran]] to [[it]]" gives "ran". The passage keeps its
    // double brackets, and the question line repeats them around the expression.
    static const QRegularExpression doubled(QStringLiteral("\\[\\[(.*?)\\]\\]"));
    const QRegularExpressionMatch m = doubled.match(parts.passage);
    return shaped(row, parts.passage,
                  QStringLiteral("밑줄 친 [[%1]]가 다음 글에서 의미하는 바로 가장 적절한 것은?")
                      .arg(m.hasMatch() ? m.captured(1) : QString()),
                  removed(parts.rest, {QStringLiteral("Which of the following is the most appropriate meaning of the "
                                                      "bracketed expression?\n")})
                      .trimmed());
}

ShapeResult 무관한문장_편집_실모(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, QStringLiteral("윗글에서"));
    return shaped(row, parts.passage, QStringLiteral("다음 글에서 전체 흐름과 관계 없는 문장은?"),
                  removed(parts.rest, {QStringLiteral("윗글에서 전체 흐름과 관계 없는 문장은?")}).trimmed());
}

ShapeResult 빈칸추론_편집_실모(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, kWhichOfThe);
    // Here the passage loses its brackets, unlike 함축의미_편집_실모, whose question line refers to the
    // bracketed expression.
    return shaped(row, without_brackets(parts.passage), QStringLiteral("다음 빈칸에 들어갈 말로 가장 적절한 것을 고르시오."),
                  without_lines_beginning_with(parts.rest, kWhichOfTheFollowing));
}

ShapeResult 추론_편집_실모(const ShapingInput& row, ShapingContext&) {
    return inference(row, QStringLiteral("있는"));
}

ShapeResult 추론불가_편집_실모(const ShapingInput& row, ShapingContext&) {
    return inference(row, QStringLiteral("없는"));
}

ShapeResult 순서_편집_실모(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, kOrderMarker);
    // Without this check the whole text would land in the passage and the question would have no
    // parts to order.
    if (!parts.found) throw ShapingError(QStringLiteral("the text has no \"(A) \" part"));
    return shaped(row, parts.passage, kOrderLine, parts.rest);
}

ShapeResult 삽입_편집_실모(const ShapingInput& row, ShapingContext&) {
    const qsizetype close = row.result.indexOf(QStringLiteral("❯"));
    // The end lies just past the closing sign: in "❮Go.❯ He" the sign is at 4 and the end at 5,
    // giving "Go." and "He". Without a sign the whole text becomes the given sentence and the body
    // is empty.
    const qsizetype end = close < 0 ? row.result.size() : close + 1;
    // The given sentence is the first ❮ … ❯; its signs are dropped.
    const QString given = shaping::strip_chars(row.result.left(end).trimmed(), QStringLiteral("❮❯")).trimmed();
    return shaped(row, given, kInsertLine, row.result.mid(end).trimmed());
}

ShapeResult 주제_편집_실모(const ShapingInput& row, ShapingContext&) {
    return topic_like(row, QStringLiteral("다음 글의 주제로 가장 적절한 것은?"), QStringLiteral("What is the most"));
}

ShapeResult 제목_편집_실모(const ShapingInput& row, ShapingContext&) {
    return topic_like(row, QStringLiteral("다음 글의 제목으로 가장 적절한 것은?"), QStringLiteral("What is the most"));
}

ShapeResult 요지_편집_실모(const ShapingInput& row, ShapingContext&) {
    return topic_like(row, QStringLiteral("다음 글의 요지로 가장 적절한 것은?"), QStringLiteral("윗글의 요지로"));
}

ShapeResult 요약_편집_실모(const ShapingInput& row, ShapingContext&) {
    return shaped(row, row.passage, kSummaryLine, row.result);
}

ShapeResult 영작1_편집_실모(const ShapingInput& row, ShapingContext&) {
    return composition(row, shaping::composition1_instruction());
}

ShapeResult 영작2_편집_실모(const ShapingInput& row, ShapingContext&) {
    return composition(row, shaping::composition2_instruction());
}

// ---- past-exam rows

ShapeResult 다음글_편집_기출(const ShapingInput& row, ShapingContext&) {
    return past_with_choices(row, kChoiceOne, begins_with_any({QStringLiteral("다음 글")}));
}

ShapeResult 함축의미_편집_기출(const ShapingInput& row, ShapingContext&) {
    // Does not use past_with_choices(), which would remove the brackets that mark the expression.
    const Parts parts = cut(row.result, kChoiceOne);
    // Brackets stay: the underlined expression is the passage's first [x].
    const QString passage = without_lines_beginning_with(parts.passage, QStringLiteral("밑줄 친"));
    // Excluding both brackets inside finds the innermost pair, so "[[x]]" also gives "x".
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    const QRegularExpressionMatch m = bracket.match(passage);
    return shaped(row, passage,
                  QStringLiteral("밑줄 친 [%1]가 다음 글에서 의미하는 바로 가장 적절한 것은?")
                      .arg(m.hasMatch() ? m.captured(1) : QString()),
                  parts.rest);
}

ShapeResult 일치안내문_편집_기출(const ShapingInput& row, ShapingContext&) {
    // Tests for "다음" anywhere in the line, so an instruction that opens with another word, such as
    // a name, is found too.
    return past_with_choices(row, kChoiceOne, [](const QString& line) { return line.contains(QStringLiteral("다음")); });
}

ShapeResult 어법어휘_편집_기출(const ShapingInput& row, ShapingContext&) {
    const LineSplit lines = lines_beginning_with(row.result, {QStringLiteral("다음 글의")});
    // There is no choice marker to cut at: everything but the instruction is passage, and the body
    // stays empty.
    return shaped(row, lines.kept, lines.collected, QString());
}

ShapeResult 빈칸추론_편집_기출(const ShapingInput& row, ShapingContext&) {
    return past_with_choices(row, kChoiceOne, begins_with_any({QStringLiteral("다음 빈칸에")}));
}

ShapeResult 연결어_편집_기출(const ShapingInput& row, ShapingContext&) {
    // The heading "(A) - (B)" is the marker, so it stays as the first line of the body, above the
    // choices. Both kinds of instruction line are collected, each on its own line.
    return past_with_choices(row, QStringLiteral("(A) - (B)"),
                             begins_with_any({QStringLiteral("다음 글의"), QStringLiteral("빈칸 ")}));
}

ShapeResult 무관한문장_편집_기출(const ShapingInput& row, ShapingContext&) {
    const LineSplit lines = lines_beginning_with(row.result, {QStringLiteral("다음")});
    // The passage box stays empty and the text itself is the body. 도표 rows share this layout.
    return shaped(row, QString(), lines.collected, lines.kept);
}

ShapeResult 순서_편집_기출(const ShapingInput& row, ShapingContext&) {
    const Parts parts = cut(row.result, kOrderMarker);
    if (!parts.found) throw ShapingError(QStringLiteral("the text has no \"(A) \" part"));
    // The stored text may hold the same instruction; it is taken out here so that it is not
    // printed twice.
    return shaped(row, removed(parts.passage, {kOrderLine}).trimmed(), kOrderLine, parts.rest);
}

ShapeResult 삽입_편집_기출(const ShapingInput& row, ShapingContext&) {
    const qsizetype close = row.result.indexOf(QStringLiteral("]]"));
    // "]]" is two characters, hence + 2: in "[[Go.]] He" it is found at 5 and the end is 7, which
    // leaves "Go." and "He".
    const qsizetype end = close < 0 ? row.result.size() : close + 2;
    const QString given =
        removed(row.result.left(end).trimmed(), {QStringLiteral("[["), QStringLiteral("]]"), kInsertLine}).trimmed();
    return shaped(row, given, kInsertLine, row.result.mid(end).trimmed());
}

ShapeResult 요약_편집_기출(const ShapingInput& row, ShapingContext&) {
    const QStringList lines = lines_of(row.result);
    QString passage = row.passage;
    qsizetype from = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines that begin with "*" are added below the row's own passage, each on a new line.
        if (lines[i].startsWith(QLatin1Char('*'))) passage += QLatin1Char('\n') + lines[i];
        if (lines[i].contains(QStringLiteral("(A)__"))) from = i;
    }
    QString body;
    if (from >= 0) body = removed(lines.mid(from).join(QLatin1Char('\n')).trimmed(), {kSummaryLine}).trimmed();
    return shaped(row, passage, kSummaryLine, body);
}

namespace {

ShapedQuestion long_reading(const ShapingInput& row) {
    const Parts parts = cut(row.result, QStringLiteral("문제1"));
    if (!parts.found) throw ShapingError(QStringLiteral("the text has no \"문제1\" part"));
    // The body begins with "문제1" itself, so the label of the first sub-question is kept.
    return shaped(row, removed(parts.passage, {kLongReadingLine}).trimmed(), kLongReadingLine, parts.rest);
}

}  // namespace

ShapeResult 장문독해1_편집_기출(const ShapingInput& row, ShapingContext&) {
    return long_reading(row);
}

ShapeResult 장문독해2_편집_기출(const ShapingInput& row, ShapingContext&) {
    return long_reading(row);
}

// ---- the table

void add_set_shaping_entries(std::map<QString, ShapingEntry>& map) {
    // The keys are Korean literals read as UTF-8. Assigning through [] replaces an entry that
    // already has the key, so a later add wins.
    const auto add = [&map](const char* key, ShapingFunction f) { map[QString::fromUtf8(key)] = ShapingEntry{f, false, false}; };

    add("어휘3단계_편집_실모", &어휘3단계_편집_실모);
    add("어법2단계_편집_실모", &어법2단계_편집_실모);
    add("내용일치_편집_실모", &내용일치_편집_실모);
    // The same function serves both keys, because it reads just the T and F marks and the
    // statement numbers.
    add("내용일치한_편집_실모", &내용일치_편집_실모);
    add("밑줄의미_편집_실모", &밑줄의미_편집_실모);
    add("함축의미_편집_실모", &함축의미_편집_실모);
    add("무관한문장_편집_실모", &무관한문장_편집_실모);
    add("빈칸추론_편집_실모", &빈칸추론_편집_실모);
    add("추론_편집_실모", &추론_편집_실모);
    add("추론불가_편집_실모", &추론불가_편집_실모);
    add("순서_편집_실모", &순서_편집_실모);
    add("삽입_편집_실모", &삽입_편집_실모);
    add("주제_편집_실모", &주제_편집_실모);
    add("제목_편집_실모", &제목_편집_실모);
    add("요지_편집_실모", &요지_편집_실모);
    add("요약_편집_실모", &요약_편집_실모);
    add("영작1_편집_실모", &영작1_편집_실모);
    add("영작2_편집_실모", &영작2_편집_실모);
    // The one mock-test key with a function from outside this group; that function leaves the
    // question line empty and cuts at "[Question]".
    add("동형문제_편집_실모", &동형문제_편집);

    // These six types share one layout: an instruction that begins with "다음 글", the passage, then
    // the choices from "① " on.
    for (const char* key : {"목적_편집_기출", "심경_편집_기출", "주장_편집_기출", "요지_편집_기출", "주제_편집_기출",
                            "제목_편집_기출"})
        add(key, &다음글_편집_기출);
    add("함축의미_편집_기출", &함축의미_편집_기출);
    add("일치_편집_기출", &일치안내문_편집_기출);
    add("안내문_편집_기출", &일치안내문_편집_기출);
    add("어법_편집_기출", &어법어휘_편집_기출);
    add("어휘_편집_기출", &어법어휘_편집_기출);
    add("빈칸추론_편집_기출", &빈칸추론_편집_기출);
    add("연결어_편집_기출", &연결어_편집_기출);
    add("무관한문장_편집_기출", &무관한문장_편집_기출);
    add("도표_편집_기출", &무관한문장_편집_기출);
    add("순서_편집_기출", &순서_편집_기출);
    add("삽입_편집_기출", &삽입_편집_기출);
    add("요약_편집_기출", &요약_편집_기출);
    add("장문독해1_편집_기출", &장문독해1_편집_기출);
    add("장문독해2_편집_기출", &장문독해2_편집_기출);
}

}  // namespace sorvik

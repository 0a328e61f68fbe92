/*
 * Cuts the text of a generated question into the cells C, D and E.
 * process_result_based_on_sheet_type picks a parser by the first needle found in the sheet type;
 * the parser looks for its labels with the helpers in blocks and returns ParsedCells. Most parsers
 * turn the result "Error" into an error row first, and some return a failure with a reason when a
 * label they depend on is missing. A cell left unset is different from a cell set to empty text.
 * pipeline_for supplies the word tagger, which must be loaded only for 영작1.
 */
#include "generation/result_parsers.h"

#include "shared/app_data.h"

#include "generation/parser_blocks.h"
#include "platform/nlp.h"
#include "shared/logging.h"
#include "shared/text_case.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace sorvik::generation {

using namespace blocks;

// Only C is set. D and E stay unset, whereas three() sets all of them, if need be to empty text.
ParsedCells ParsedCells::one(QString c) {
    ParsedCells p;
    p.c = std::move(c);
    return p;
}

ParsedCells ParsedCells::three(QString c, QString d, QString e) {
    ParsedCells p;
    p.c = std::move(c);
    p.d = std::move(d);
    p.e = std::move(e);
    return p;
}

// Carries a reason and no cells, so a caller must look at the status before it uses C, D or E.
ParsedCells ParsedCells::failure(QString reason) {
    ParsedCells p;
    p.status = Status::CannotCut;
    p.reason = std::move(reason);
    return p;
}

namespace {

const QString kAnswer = QStringLiteral("Answer:");
const QString kExplanation = QStringLiteral("Explanation:");

// D and E are set to empty text here, not left unset.
ParsedCells error_row() { return ParsedCells::three(kErrorText, QString(), QString()); }

// "[[" … "]]" spans, the translation line and the answer shared by both composition types.
struct Composition {
    QString text;         // the passage with each span replaced by the translation
    QString answer;       // what the first span held
};

// Takes the translation from the first "해석: " line and puts it into every "[[ ]]" span; the answer
// is what the first span held. From "I [[like tea]] a lot." with the line "해석: 차를 좋아한다" come the
// text "I [[차를 좋아한다]] a lot." and the answer "like tea". Without a translation the spans become
// "[[]]".
Composition read_composition(const QString& result) {
    static const QRegularExpression translation_re(QStringLiteral("해석: (.*)"));
    static const QRegularExpression span_re(QStringLiteral("\\[\\[(.*?)\\]\\]"));
    static const QRegularExpression translation_line_re(QStringLiteral("해석:.*"));

    const auto tm = translation_re.match(result);
    const QString translation = tm.hasMatch() ? tm.captured(1) : QString();
    const auto am = span_re.match(result);
    Composition comp;
    comp.answer = am.hasMatch() ? am.captured(1) : QString();

    // Replace the spans literally: a translation may hold characters that a replacement
    // pattern would read as back-references.
    QString text;
    // `pos` is the end of what has been copied so far. Each round copies the text up to the next
    // span, and the line after the loop copies the rest.
    qsizetype pos = 0;
    auto it = span_re.globalMatch(result);
    while (it.hasNext()) {
        const auto m = it.next();
        text += result.mid(pos, m.capturedStart() - pos);
        text += QStringLiteral("[[") + translation + QStringLiteral("]]");
        pos = m.capturedEnd();
    }
    text += result.mid(pos);
    // The translation now stands inside the spans, so its own line goes. The pattern stops at the
    // line end and leaves the line break behind; trimming removes it only at the edges of the
    // text.
    text.remove(translation_line_re);
    comp.text = text.trimmed();
    return comp;
}

// Makes one line of the word box: "Tea is good here." may become "good / tea / here / is". The
// first word loses its capital, which would otherwise show where the sentence begins, unless it is
// tagged as a proper noun or keeps_capital holds it back.
QString scramble_line(const QString& line, const platform::NlpPipeline& nlp, std::mt19937& rng) {
    QString cleaned = line;
    // Removed before the split, since a full stop left on a word would mark it as the last one.
    cleaned.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    QStringList words = cleaned.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A line without words gives an empty line. The return also protects words.front() below.
    if (words.isEmpty()) return {};
    const auto tokens = nlp.analyse(cleaned);
    // Only the first token is looked at, because only the first word may have its capital taken
    // away.
    const bool proper = !tokens.empty() && tokens.front().pos == QLatin1String("PROPN");
    QString& first = words.front();
    if (!proper && first.at(0).isUpper() && !keeps_capital(first))
        first[0] = first.at(0).toLower();
    std::shuffle(words.begin(), words.end(), rng);
    return words.join(QStringLiteral(" / "));
}

// The phrases that one numbered question of 어휘종합 quotes.
struct QuotedQuestion {
    QString first;
    QString second;  // empty when the question quotes one phrase
    bool has_second = false;
};

// A pattern that matches `phrase` literally, case-insensitive, between word boundaries,
// where each of , . ! ? may stand as any one of them or be missing.
QRegularExpression loose_phrase_pattern(const QString& phrase) {
    QString pattern = QStringLiteral("\\b");
    for (const QChar ch : phrase) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.') || ch == QLatin1Char('!') ||
            ch == QLatin1Char('?'))
            pattern += QStringLiteral("[,.!?]?");
        else
            pattern += QRegularExpression::escape(QString(ch));
    }
    pattern += QStringLiteral("\\b");
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption |
                                           QRegularExpression::DotMatchesEverythingOption);
}

// Only `phrase` is escaped. `before` and `after` go in as raw patterns outside the word
// boundaries, so a caller can add optional neighbouring words.
QRegularExpression whole_word_pattern(const QString& phrase, const QString& before = {},
                                      const QString& after = {}) {
    return QRegularExpression(before + QStringLiteral("\\b") + QRegularExpression::escape(phrase) +
                                  QStringLiteral("\\b") + after,
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

// Puts "(k)[ ]" around the words in the passage that question k quotes. The longer quotation finds
// the place and the shorter one is marked inside it. When question 1 quotes "the old house" and
// "old", the passage "He saw the old house." becomes "He saw the (1)[old] house."
QString mark_passage(QString passage, const QString& questions) {
    static const QRegularExpression stretch_re(
        QStringLiteral("\\(\\d+\\).*? \"(.*?)\"(?:.*?\"(.*?)\")?"));
    int k = 0;
    auto it = stretch_re.globalMatch(questions);
    while (it.hasNext()) {
        const auto m = it.next();
        // Counted before the search, so a question whose phrase is not found still uses up its
        // number and the later marks do not move.
        ++k;
        const QString a = m.captured(1);
        // The start is -1 when the second quotation is absent. Both phrases are then the same, and
        // the whole phrase is marked.
        const bool two = m.capturedStart(2) >= 0;
        const QString b = two ? m.captured(2) : a;
        const QString short_phrase = b.size() < a.size() ? b : a;
        QString long_phrase = b.size() < a.size() ? a : b;

        QRegularExpression long_re = loose_phrase_pattern(long_phrase);
        if (!long_re.match(passage).hasMatch() && two) {
            // The long quotation may differ from the passage. It is then cut down to the short
            // phrase with at most one word on either side, and searched again: "he saw the old
            // house" with "old" becomes "the old house".
            const auto piece = whole_word_pattern(short_phrase, QStringLiteral("(?:\\w+\\s)?"),
                                                  QStringLiteral("(?:\\s\\w+)?"))
                                   .match(long_phrase);
            if (piece.hasMatch()) {
                long_phrase = piece.captured(0);
                long_re = loose_phrase_pattern(long_phrase);
            }
        }
        const auto found = long_re.match(passage);
        // A phrase that cannot be placed leaves the passage as it is; the question itself still
        // appears in C.
        if (!found.hasMatch()) continue;
        QString stretch = found.captured(0);
        const auto inner = whole_word_pattern(short_phrase).match(stretch);
        if (inner.hasMatch()) {
            stretch = stretch.left(inner.capturedStart()) + QStringLiteral("(%1)[").arg(k) +
                      inner.captured(0) + QStringLiteral("]") + stretch.mid(inner.capturedEnd());
        }
        // The stretch is the passage's own text, not the quotation, so its capitals and
        // punctuation stay. Later questions search the passage with these marks already in it.
        passage = passage.left(found.capturedStart()) + stretch + passage.mid(found.capturedEnd());
    }
    return passage;
}

// D and E of the two summary types: the answer lines "(n) ②" and the answer part.
std::pair<QString, QString> summary_answers(const QString& result) {
    // D takes only entries of the form "(3) ②", with one blank and a numeral from ① to ④. Whatever
    // else stands in the answer part shows up in E alone.
    static const QRegularExpression line_re(QStringLiteral("\\(\\d+\\) [①②③④]"));
    const QString answers = after_first(result, QStringLiteral("Answers:")).trimmed();
    QStringList found;
    auto it = line_re.globalMatch(answers);
    while (it.hasNext()) found << it.next().captured(0);
    return {found.join(QLatin1Char('\n')), answers};
}

// Shared by the two 내용일치 parsers. C is the text between "Questions:" and "Answers:", D is one
// verdict for each numbered line, and E is the whole answer part. The mock-test form differs only
// in that the "❮ T / F ❯" choices are removed from C.
ParsedCells content_match(const QString& result, bool mock_test) {
    if (result == kErrorText) return error_row();
    static const QString answers_label = QStringLiteral("Answers:");
    static const QString questions_label = QStringLiteral("Questions:");
    const qsizetype split = result.indexOf(answers_label);
    if (split < 0) return ParsedCells::failure(QStringLiteral("no \"Answers:\" in the result"));
    const QString question_part = result.left(split);
    const QString answer_part = result.mid(split + answers_label.size());
    // Searched only in front of "Answers:", so the labels must come in this order.
    const qsizetype q = question_part.indexOf(questions_label);
    if (q < 0)
        return ParsedCells::failure(QStringLiteral("no \"Questions:\" before \"Answers:\" in the result"));
    QString c = question_part.mid(q + questions_label.size()).trimmed();
    if (mock_test) c.remove(QStringLiteral("❮ T / F ❯"));

    QStringList d_lines;
    // The verdicts end at the first "[해석]"; otherwise translated lines that begin with "(" would
    // add verdicts of their own.
    const QString verdicts = before_first(answer_part, QStringLiteral("[해석]"), true).trimmed();
    for (const QString& raw : lines_of(verdicts)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('('))) continue;
        // before_first drops the closing bracket, so it is put back. The line "(1) True. He left."
        // gives "(1) T", and a line without "True." gives F.
        const QString number = before_first(line, QStringLiteral(")"), true) + QLatin1Char(')');
        d_lines << number + QLatin1Char(' ') +
                       (line.contains(QStringLiteral("True.")) ? QStringLiteral("T") : QStringLiteral("F"));
    }
    return ParsedCells::three(c, d_lines.join(QLatin1Char('\n')),
                              with_explanation_breaks(answer_part.trimmed()));
}

// "Answer: (C) - (A) - (B) - (D)" or "Answer: (B) - (A) - (C)".
QString order_answer(const QString& result) {
    // A numeral goes first; the written-out order is looked for only when no numeral follows
    // "Answer:".
    const QString numeral = answer_numeral(result);
    if (!numeral.isEmpty()) return numeral;
    static const QRegularExpression four_re(QStringLiteral(
        "Answer: (\\([A-Za-z0-9]\\) - \\([A-Za-z0-9]\\) - \\([A-Za-z0-9]\\) - \\([A-Za-z0-9]\\))"));
    static const QRegularExpression three_re(
        QStringLiteral("Answer: (\\([A-Za-z0-9]\\) - \\([A-Za-z0-9]\\) - \\([A-Za-z0-9]\\))"));
    // Four parts must be tried before three. The shorter pattern also matches the start of "(C) -
    // (A) - (B) - (D)" and would drop the "(D)".
    if (const auto m = four_re.match(result); m.hasMatch()) return m.captured(1);
    if (const auto m = three_re.match(result); m.hasMatch()) return m.captured(1);
    return {};
}

// The word quizzes' layout: C before "Answers:", D up to "Explanations:", E after it.
ParsedCells cut_quiz(const QString& result) {
    if (result == kErrorText) return error_row();
    static const QString answers = QStringLiteral("Answers:");
    static const QString explanations = QStringLiteral("Explanations:");
    const QStringList parts = result.split(answers);
    if (parts.size() < 2) return ParsedCells::failure(QStringLiteral("no \"Answers:\" in the quiz"));
    // "Explanations:" is searched only in the piece directly after the first "Answers:", so one
    // that stands earlier does not count.
    const QStringList tail = parts.at(1).split(explanations);
    if (tail.size() < 2)
        return ParsedCells::failure(QStringLiteral("no \"Explanations:\" after \"Answers:\" in the quiz"));
    return ParsedCells::three(parts.at(0).trimmed(), tail.at(0).trimmed(), tail.at(1).trimmed());
}

}  // namespace

// One pass without a second look at the outcome: two breaks become one, but three or four become
// two.
QString collapse_double_line_breaks(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return out;
}

// Reads line by line and gathers lines under the marker seen last. "ColumnCdata:", "Q1", "Q2",
// "ColumnDdata:", "②" on separate lines give C as "Q1" and "Q2", D as "②", and leave E unset.
// Lines before the first marker belong to no cell and are dropped.
ParsedCells parse_premade_result(const QString& result) {
    static const QString markers[3] = {QStringLiteral("ColumnCdata:"), QStringLiteral("ColumnDdata:"),
                                       QStringLiteral("ColumnEdata:")};
    std::optional<QString> recorded[3];
    int open = -1;
    QStringList section;
    // A section without lines is not recorded, so its cell stays unset and does not become empty
    // text. If a marker comes twice, the later section with lines replaces the earlier one.
    auto close_section = [&] {
        if (open >= 0 && !section.isEmpty()) recorded[open] = section.join(QLatin1Char('\n'));
        section.clear();
    };
    QStringList lines = lines_of(result);
    // Splitting "a\n" gives "a" and an empty piece, which would add a line break to the last cell.
    if (result.endsWith(QLatin1Char('\n'))) lines.removeLast();  // a final line break ends the last line
    for (const QString& line : lines) {
        int marker = -1;
        for (int i = 0; i < 3; ++i)
            if (line.startsWith(markers[i])) marker = i;
        if (marker >= 0) {
            close_section();
            open = marker;
            // The marker line itself is not content; the cell starts on the line below it.
            continue;
        }
        if (open >= 0) section << line;
    }
    // No marker follows the last section, so it has to be closed here or it would be lost.
    close_section();
    ParsedCells p;
    p.c = recorded[0];
    p.d = recorded[1];
    p.e = recorded[2];
    return p;
}

// Keeps the left choice of five fixed pairs, so "❮ to / toing ❯ go" becomes "to go"; other pairs
// stay open for the student. There is no check for "Error" here: that text passes through to C,
// with D and E unset.
ParsedCells result가공_어법1단계(const QString& result) {
    static const std::pair<QString, QString> pairs[] = {
        {QStringLiteral("❮ To / For ❯"), QStringLiteral("To")},
        {QStringLiteral("❮ to / for ❯"), QStringLiteral("to")},
        {QStringLiteral("❮ to the / to be the ❯"), QStringLiteral("to the")},
        {QStringLiteral("❮ to / toing ❯"), QStringLiteral("to")},
        {QStringLiteral("❮ to an / aning ❯"), QStringLiteral("to an")},
    };
    QString text = result;
    for (const auto& [pair, keep] : pairs) text.replace(pair, keep);
    return ParsedCells::one(text);
}

// Builds the correction in E from two places: the form printed in brackets in the question, and
// the original form given after the answer. A Normal sheet has one answer numeral, while a Hard
// sheet has a list of answers and one original form per line.
ParsedCells result가공_어법2단계(const QString& result, const QString& sheet_type) {
    if (result == kErrorText) return error_row();
    const qsizetype at = result.indexOf(kAnswer);
    if (at < 0) return ParsedCells::failure(QStringLiteral("no \"Answer:\" in the result"));
    const QString c = result.left(at).trimmed();
    const QString rest = result.mid(at + kAnswer.size());

    QString d;
    QString e;
    // A sheet type with neither suffix, or with both, is treated as Normal.
    const bool hard = sheet_type.contains(QStringLiteral("_Hard")) &&
                      !sheet_type.contains(QStringLiteral("_Normal"));
    if (!hard) {
        d = answer_numeral(result);
        static const QRegularExpression original_re(QStringLiteral("Original form: (.*)"));
        const auto om = original_re.match(result);
        const QString original = om.hasMatch() ? om.captured(1).trimmed() : QString();
        // With "He ②[goes] home" in C, "Answer: ②" and "Original form: go", D is "②" and E is
        // "goes > go".
        e = bracket_after(c, d) + QStringLiteral(" > ") + original;
    } else {
        static const QString original_label = QStringLiteral("Original form:");
        // D runs up to "Original form:" at the start of a line. Without such a line, everything
        // after "Answer:" goes to D.
        const qsizetype end = rest.indexOf(QStringLiteral("\n") + original_label);
        d = (end < 0 ? rest : rest.left(end)).trimmed();
        const QString block = after_first(rest, original_label).trimmed();
        static const QRegularExpression space_re(QStringLiteral("\\s+"));
        QStringList e_lines;
        for (const QString& raw : lines_of(block)) {
            const QString line = raw.trimmed();
            if (line.isEmpty()) continue;
            // The first white space separates the numeral from the original form: "② go" gives "②"
            // and "go", and the E line "② goes > go".
            const auto sm = space_re.match(line);
            // Without a blank, the numeral and the form cannot be told apart, so the whole result
            // is refused and no cell is filled.
            if (!sm.hasMatch())
                return ParsedCells::failure(
                    QStringLiteral("original-form line without a blank: \"%1\"").arg(line));
            const QString number = line.left(sm.capturedStart());
            const QString original = line.mid(sm.capturedEnd()).trimmed();
            e_lines << number + QLatin1Char(' ') + bracket_after(c, number) + QStringLiteral(" > ") + original;
        }
        e = e_lines.join(QLatin1Char('\n'));
    }
    // Turns a list such as "②, ④" into "②,④". The blanks go only after the Hard branch has taken D
    // from the answer text.
    d.remove(QLatin1Char(' '));
    return ParsedCells::three(c, d, e);
}

ParsedCells result가공_어휘3단계(const QString& result) {
    if (result == kErrorText) return error_row();
    static const QString step1 = QStringLiteral("Step 1:");
    static const QString step2 = QStringLiteral("Step 2:");

    // A missing label does not lose text: the question then runs from the start or up to
    // the answer, and a missing "Explanation:" leaves the rest in the answer part.
    const qsizetype s1 = result.indexOf(step1);
    const qsizetype q_start = s1 < 0 ? 0 : s1 + step1.size();
    const qsizetype s2 = result.indexOf(step2);
    // Starting at "Step 2:" keeps an "Answer:" inside the first step from being taken for the
    // final one.
    const qsizetype answer_from = s2 < 0 ? q_start : s2;
    const qsizetype a = result.indexOf(kAnswer, answer_from);
    // The comparisons with q_start reject both a missing label (-1) and one that stands before the
    // question, so the length given to mid() is not negative.
    const qsizetype q_end = s2 >= q_start ? s2 : (a >= q_start ? a : result.size());
    const QString question = result.mid(q_start, q_end - q_start).trimmed();

    // Without an answer the question is still worth keeping, so C is filled and D and E are set to
    // empty text.
    if (a < 0) return ParsedCells::three(question, QString(), QString());
    const qsizetype part_start = a + kAnswer.size();
    // The answer part keeps the label "Explanation:" at its end. E then goes on below it with the
    // explanation, so the label is not added a second time.
    const qsizetype x = result.indexOf(kExplanation, part_start);
    const QString answer_part =
        x < 0 ? result.mid(part_start) : result.mid(part_start, x + kExplanation.size() - part_start);

    // The circled numbers ① to ⑳ follow one another in Unicode, so a range covers them. "① apt ③
    // keen" gives "①③" in D; numerals after "Explanation:" are not collected, as the part ends at
    // that label.
    static const QRegularExpression numeral_re(QStringLiteral("[①-⑳]"));
    QString d;
    auto it = numeral_re.globalMatch(answer_part.trimmed());
    while (it.hasNext()) d += it.next().captured(0);

    QString e = answer_part.trimmed();
    if (x >= 0) e += QLatin1Char('\n') + result.mid(x + kExplanation.size()).trimmed();
    return ParsedCells::three(question, d, e);
}

ParsedCells result가공_내용일치(const QString& result) { return content_match(result, false); }

ParsedCells result가공_내용일치_실모(const QString& result) { return content_match(result, true); }

// Has no failure: without "Answer:" the whole text goes to C, and D and E become empty. The
// explanation is searched only after the answer label, so the same word inside the question does
// not start E.
ParsedCells result가공_옵션anal말고exp(const QString& result) {
    if (result == kErrorText) return error_row();
    const QString c = before_first(result, kAnswer, true).trimmed();
    const QString after_answer = after_first(result, kAnswer);
    const QString e = after_first(after_answer, kExplanation).trimmed();
    return ParsedCells::three(c, answer_numeral(result), with_explanation_breaks(e));
}

// E is made of two parts, the original expression and, below it, the option analysis. A missing
// "Answer:" is a failure here, whereas result가공_3단분리 and result가공_문제만 would give an empty C.
ParsedCells result가공_빈칸추론(const QString& result) {
    if (result == kErrorText) return error_row();
    if (!result.contains(kAnswer))
        return ParsedCells::failure(QStringLiteral("no \"Answer:\" in the result"));
    static const QString label = QStringLiteral("Original expression: ");
    // Only what stands inside "< >" is kept, from a line that begins with the label: "Original
    // expression: (a) <keep going>" becomes "Original expression: keep going".
    static const QRegularExpression original_re(
        QStringLiteral("^Original expression: [^<\\n]*<([^>\\n]*)>"), QRegularExpression::MultilineOption);
    const auto om = original_re.match(result);
    const QString original = om.hasMatch() ? label + om.captured(1) : QString();
    const QString c = before_first(result, kAnswer, false).trimmed();
    // The line break is added even when no original expression was found, and E then starts with
    // an empty line.
    const QString e = original + QLatin1Char('\n') + option_analysis(result);
    return ParsedCells::three(c, answer_numeral(result), with_explanation_breaks(e));
}

// C ends at the last "Answer:", while D takes the first "Answer:" that is followed by a numeral. A
// label that is missing empties its cell and is not reported as a failure.
ParsedCells result가공_3단분리(const QString& result) {
    if (result == kErrorText) return error_row();
    return ParsedCells::three(question_before_last_answer(result), answer_numeral(result),
                              with_explanation_breaks(option_analysis(result)));
}

// Differs from result가공_3단분리 only in D, which may hold several numerals: "Answer: ②④" gives "②④",
// where the other parser would give "②".
ParsedCells result가공_문제만(const QString& result) {
    if (result == kErrorText) return error_row();
    return ParsedCells::three(question_before_last_answer(result), answer_numeral_run(result),
                              with_explanation_breaks(option_analysis(result)));
}

// Cut as in result가공_3단분리, but the analysis goes to E without extra breaks before "[해석]" and
// "[어휘]".
ParsedCells result가공_삽입(const QString& result) {
    if (result == kErrorText) return error_row();
    return ParsedCells::three(question_before_last_answer(result), answer_numeral(result),
                              option_analysis(result));
}

// The two special results are logged with the passage number, because the cells alone do not say
// which passage was affected.
ParsedCells result가공_순서(const QString& result, const QString& passage_id, Logger& log) {
    if (result == kErrorText) {
        log.info(QStringLiteral("지문번호 '%1' 출제시 에러가 발생했습니다.").arg(passage_id));
        return error_row();
    }
    // The phrase may stand anywhere in the result; C then gets a fixed text and the rest of the
    // result is dropped. This has to come before the normal cut, which would look for an "Answer:"
    // label.
    if (result.contains(QStringLiteral("문제 미출제"))) {
        log.info(QStringLiteral("지문번호 '%1'는 문장 수가 부족하여 순서 문제가 출제되지 않았습니다.")
                     .arg(passage_id));
        return ParsedCells::three(QStringLiteral("문제 미출제 (문장 수 부족)"), QString(), QString());
    }
    // order_answer is used because the answer may be a written order such as "(B) - (A) - (C)",
    // which answer_numeral does not read.
    return ParsedCells::three(question_before_last_answer(result), order_answer(result),
                              option_analysis(result));
}

ParsedCells result가공_연결어(const QString& result) {
    if (result == kErrorText) return error_row();
    static const QString none = QStringLiteral("연결어 없음");
    // Only the exact text counts. It is a valid outcome, so it is shown in C and is not treated as
    // an error.
    if (result == none) return ParsedCells::three(none, QString(), QString());
    // D needs both labels with at least one character between them. Without "Explanation:" both D
    // and E are empty.
    return ParsedCells::three(question_before_last_answer(result),
                              between_labels(result, kAnswer, kExplanation, true),
                              after_first(result, kExplanation).trimmed());
}

// C holds the instruction, the passage with the translation in the spans, and the word box; E
// holds the answer. The shuffle uses the caller's generator, so the same seed and input give the
// same box.
ParsedCells result가공_영작1(const QString& result, const platform::NlpPipeline& nlp,
                             std::mt19937& rng) {
    if (result == kErrorText) return error_row();
    const Composition comp = read_composition(result);
    QStringList box;
    // Each line of the answer is scrambled on its own, so words do not move from one line to
    // another.
    for (const QString& line : lines_of(comp.answer.trimmed())) box << scramble_line(line, nlp, rng);
    QString c = QStringLiteral("다음의 밑줄 친 부분을 영작하고자 한다. [보기]에 주어진 단어를 올바르게 배열하시오. "
                               "(어형변화 불가, 단어추가 불가)") +
                QLatin1Char('\n') + comp.text + QLatin1Char('\n') + QStringLiteral("[보기] ") +
                box.join(QLatin1Char('\n'));
    // A translation that ends in a full stop would double the one after the span: "[[차를 좋아한다.]]."
    // becomes "[[차를 좋아한다]]."
    c.replace(QStringLiteral(".]]."), QStringLiteral("]]."));
    return ParsedCells::three(c, QStringLiteral("해설참조"), comp.answer);
}

// The counterpart of result가공_영작1 without a word box: it tells the student how many words the
// answer has, and so needs neither tagger nor generator.
ParsedCells result가공_영작2(const QString& result) {
    if (result == kErrorText) return error_row();
    const Composition comp = read_composition(result);
    // Words are the pieces between white space, so the answer "like green tea" gives 3. Skipping
    // empty parts keeps blanks at the ends from being counted.
    const qsizetype n =
        comp.answer.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
    // arg() is applied to the instruction before the passage is joined on, so a "%1" inside the
    // passage is left alone.
    QString c = QStringLiteral("[보기]에 주어진 단어를 활용하여 밑줄 친 부분을 %1단어로 영작하시오. "
                               "(어형변화 가능, 단어추가 가능)")
                    .arg(n) +
                QLatin1Char('\n') + comp.text;
    c.replace(QStringLiteral(".]]."), QStringLiteral("]]."));
    static const QRegularExpression breaks_re(QStringLiteral("\\n+"));
    // Closes the gap that the removed "해석:" line leaves in the middle of the text, along with
    // other empty lines.
    c.replace(breaks_re, QStringLiteral("\n"));
    return ParsedCells::three(c, QStringLiteral("해설참조"), comp.answer);
}

ParsedCells result가공_동반의어문제(const QString& result) { return cut_quiz(result); }

ParsedCells result가공_영영정의문제(const QString& result) { return cut_quiz(result); }

// Cuts by four bracketed headings that must come in this order. The first three groups stop at the
// next heading, and the last takes everything to the end, line breaks included.
ParsedCells result가공_동형문제(const QString& result) {
    if (result == kErrorText) return error_row();
    static const QRegularExpression sections_re(
        QStringLiteral("\\[Passage\\](.*?)\\[Question\\](.*?)\\[Answer\\](.*?)\\[Explanation\\](.*)"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = sections_re.match(result);
    if (!m.hasMatch())
        return ParsedCells::failure(QStringLiteral(
            "the result lacks the sections [Passage], [Question], [Answer], [Explanation] in this order"));
    // The headings are not part of the captured text, so "[Question]" is written back to separate
    // the passage from its question in the one cell.
    const QString c = m.captured(1).trimmed() + QStringLiteral("\n\n[Question]\n") + m.captured(2).trimmed();
    return ParsedCells::three(c, m.captured(3).trimmed(), m.captured(4).trimmed());
}

// C is the passage with its marks, followed by the questions. The questions are cut first because
// mark_passage reads the quoted phrases from them; without "Answers:" they are empty and the
// passage stays unmarked.
ParsedCells result가공_어휘종합(const QString& passage, const QString& result) {
    if (result == kErrorText) return error_row();
    const QString questions = before_last(result, QStringLiteral("Answers:"), false).trimmed();
    const auto [d, e] = summary_answers(result);
    return ParsedCells::three(mark_passage(passage, questions) + QLatin1Char('\n') + questions, d, e);
}

// Cut like result가공_어휘종합, but the passage is not used and C holds the questions alone.
ParsedCells result가공_내용종합(const QString& /*passage*/, const QString& result) {
    if (result == kErrorText) return error_row();
    const QString questions = before_last(result, QStringLiteral("Answers:"), false).trimmed();
    const auto [d, e] = summary_answers(result);
    return ParsedCells::three(questions, d, e);
}

// Lenient about missing labels: without "Answer:" the whole text goes to C, and without
// "Explanation:" D and E are empty.
ParsedCells result가공_커스텀(const QString& result) {
    if (result == kErrorText) return error_row();
    return ParsedCells::three(before_first(result, kAnswer, true).trimmed(),
                              between_labels(result, kAnswer, kExplanation, false),
                              after_first(result, kExplanation).trimmed());
}

// The chain for the ordinary type sheets. Mock tests have a chain of their own in
// mock_test_result_cells, so a new type that is used in both needs a row in both.
ParsedCells process_result_based_on_sheet_type(const QString& result, const QString& sheet_type,
                                               const QString& passage, const QString& passage_id,
                                               bool premade, const platform::NlpPipeline& nlp,
                                               std::mt19937& rng, Logger& log) {
    // A premade result carries its own column markers, so the sheet type plays no part in cutting
    // it.
    if (premade) return parse_premade_result(result);

    using Parser = std::function<ParsedCells()>;
    // The lambdas refer to the arguments of this call, which is sound because the table does not
    // outlive the call. For the same reason the table must not be made static.
    const auto unchanged = [&] { return ParsedCells::one(result); };
    struct Row {
        QStringList needles;  // the first row with a needle in sheet_type decides
        Parser parse;
    };
    // The order matters where one name contains another: "빈칸추론" before "추론",
    // "요약문" before "요약".
    const std::vector<Row> table = {
        {{QStringLiteral("어휘1단계"), QStringLiteral("어휘2단계")}, unchanged},
        {{QStringLiteral("어법1단계")}, [&] { return result가공_어법1단계(result); }},
        {{QStringLiteral("어법2단계")}, [&] { return result가공_어법2단계(result, sheet_type); }},
        {{QStringLiteral("어휘3단계")}, [&] { return result가공_어휘3단계(result); }},
        {{QStringLiteral("내용일치")}, [&] { return result가공_내용일치(result); }},
        {{QStringLiteral("밑줄의미")}, [&] { return result가공_옵션anal말고exp(result); }},
        {{QStringLiteral("함축의미")}, [&] { return result가공_3단분리(result); }},
        {{QStringLiteral("무관한문장")}, [&] { return result가공_옵션anal말고exp(result); }},
        {{QStringLiteral("빈칸추론")}, [&] { return result가공_빈칸추론(result); }},
        {{QStringLiteral("추론")}, [&] { return result가공_문제만(result); }},
        {{QStringLiteral("순서")}, [&] { return result가공_순서(result, passage_id, log); }},
        {{QStringLiteral("삽입")}, [&] { return result가공_삽입(result); }},
        {{QStringLiteral("주제")}, [&] { return result가공_문제만(result); }},
        {{QStringLiteral("제목")}, [&] { return result가공_문제만(result); }},
        {{QStringLiteral("요지")}, [&] { return result가공_옵션anal말고exp(result); }},
        {{QStringLiteral("연결어")}, [&] { return result가공_연결어(result); }},
        {{QStringLiteral("요약문")}, unchanged},
        {{QStringLiteral("요약")}, [&] { return result가공_문제만(result); }},
        {{QStringLiteral("빈칸암기")}, unchanged},
        {{QStringLiteral("영작1")}, [&] { return result가공_영작1(result, nlp, rng); }},
        {{QStringLiteral("영작2")}, [&] { return result가공_영작2(result); }},
        {{QStringLiteral("동형문제")}, [&] { return result가공_동형문제(result); }},
        {{QStringLiteral("어휘종합")}, [&] { return result가공_어휘종합(passage, result); }},
        {{QStringLiteral("내용종합")}, [&] { return result가공_내용종합(passage, result); }},
        {{QStringLiteral("동반의어_Normal")}, unchanged},
        {{QStringLiteral("동반의어문제1_Normal"), QStringLiteral("동반의어문제2_Normal")},
         [&] { return result가공_동반의어문제(result); }},
        {{QStringLiteral("영영정의_Normal")}, unchanged},
        {{QStringLiteral("영영정의문제_Normal")}, [&] { return result가공_영영정의문제(result); }},
        {{QStringLiteral("커스텀")}, [&] { return result가공_커스텀(result); }},
    };
    // The ending in "동반의어_Normal" matters: "동반의어문제1_Normal" does not contain that needle and so
    // goes on to its own row, and the 영영정의 rows work the same way.
    for (const Row& row : table) {
        const bool hit = std::any_of(row.needles.begin(), row.needles.end(),
                                     [&](const QString& n) { return sheet_type.contains(n); });
        if (hit) return row.parse();
    }
    // An unknown type puts the full text in C, so nothing is lost. The mock-test chain differs
    // here and fills no cell.
    return unchanged();
}

namespace {
// Stands in for the English pipeline for every type but 영작1, which alone tags words.
class NoPipeline : public platform::NlpPipeline {
public:
    std::vector<platform::NlpToken> analyse(const QString&) const override {
        throw std::logic_error("the NLP pipeline is used only by the 영작1 parser");
    }
};
}  // namespace

// Loads the tagger on the first 영작1 call and hands out the loaded one afterwards; for other types
// nothing is loaded. The needle must agree with the 영작1 rows of both chains. Throws
// std::runtime_error when the pipeline cannot be loaded.
const platform::NlpPipeline& pipeline_for(const QString& sheet_type) {
    // Static, so the returned reference stays valid after the call.
    static NoPipeline none;
    if (!sheet_type.contains(QStringLiteral("영작1"))) return none;
    if (!nlp_loaded()) {
        QString error;
        auto pipeline = platform::NlpPipeline::load(nlp_lexicon_path(), &error);
        if (!pipeline) throw std::runtime_error(("the NLP pipeline could not be loaded: " + error).toStdString());
        // Stored in the shared application data, where nlp() below and later calls find it. If
        // loading fails nothing is stored, and the next call tries again.
        set_nlp(std::move(pipeline));
    }
    return nlp();
}

}  // namespace sorvik::generation

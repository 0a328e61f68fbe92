// Answer filling: the operation itself. The text is prepared (the deleter's spaces and empty
// lines, trimmed lines, options on lines of their own), cut into sections at trigger lines, each
// section treated by its kind, and the results go through a final pass (glossary lines, stem and
// answer lines, brackets). The pieces are in answer_filling_parts.h.
#include "passages/answer_filling.h"

#include "passages/answer_filling_parts.h"
#include "passages/editor_modes.h"
#include "passages/line_deleter.h"

#include <algorithm>

namespace sorvik::passages {

using namespace filling;

namespace {

int multi_question_features(const QString& t) {
    int n = 0;
    if (t.contains(QStringLiteral("___"))) ++n;
    if (has_insertion_marker(t)) ++n;
    if (has_arrow(t)) ++n;
    if (has_abc(t) && !t.contains("(D)")) ++n;
    if (has_abc(t) && t.contains("(D)")) ++n;
    return n;
}

QString long_reading_cleanup(QString t) {
    const QString read = QStringLiteral("다음 글을 읽고, 물음에 답하시오.");
    if (t.contains(read + QStringLiteral("\n(A)"))) {
        if (const int cut = t.indexOf(QStringLiteral("문제2)")); cut >= 0) t.truncate(cut);
        t.remove(QStringLiteral("문제1) "));
        t.remove(QStringLiteral("주어진 글 (A)에 이어질 내용을 순서에 맞게 배열한 것으로 가장 적절한 것은?\n"));
        t.remove(read + QLatin1Char('\n'));
    } else if (t.contains(read)) {
        const int one = t.indexOf(QStringLiteral("문제1)"));
        const int two = t.indexOf(QStringLiteral("문제2)"));
        if (one >= 0 && two >= 0 && two > one) t.remove(one, two - one);
        t.remove(QStringLiteral("문제2) "));
        t.remove(read + QLatin1Char('\n'));
        t.remove(QStringLiteral("다음 글을 읽고, 물음에 답하시오\n"));
    }
    return t;
}

// A single "*" right after a letter or digit is a footnote mark inside a line; every other
// "*" starts a glossary line.
QString star_lines(QString text) {
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('*')) {
            const bool single = (i == 0 || text.at(i - 1) != QLatin1Char('*')) &&
                                (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('*'));
            const bool after_word = i > 0 && text.at(i - 1).isLetterOrNumber();
            if (!(single && after_word)) out += QLatin1Char('\n');
        }
        out += c;
    }
    out.replace(QStringLiteral("*\n*"), QStringLiteral("**"));
    out.replace(QStringLiteral("**\n*"), QStringLiteral("***"));
    out.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
    out.replace(QStringLiteral("\n**"), QStringLiteral(" **"));
    return out;
}

// The deleter's spaces and empty lines, each line trimmed unless it begins with an exception
// prefix, soft hyphens and "[3점]"; options ①-⑤ on lines of their own, except where a marker
// or an arrow needs them where they stand.
QString prepared_text(const AnswerFillingInputs& in) {
    QString text = in.text;
    if (in.two_spaces) text.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (in.empty_lines) text = collapse_breaks(text);
    QStringList lines = lines_of(text);
    for (QString& line : lines) {
        const bool excepted = std::any_of(in.exception_prefixes.begin(), in.exception_prefixes.end(),
                                          [&](const QString& p) { return !p.isEmpty() && line.startsWith(p); });
        if (!excepted) line = line.trimmed();
    }
    text = joined(lines);
    text.replace(QChar(0x00AD), QLatin1Char('-'));
    text.remove(QStringLiteral("[3점]"));
    if (has_insertion_marker(text) || has_arrow(text)) {
        text = collapse_breaks(text);
    } else {
        static const QRegularExpression circles(QStringLiteral("([①②③④⑤])"));
        text.replace(circles, QStringLiteral("\n\\1"));
        text = collapse_breaks(text);
    }
    return text;
}

// The text cut before every trigger line: the typed triggers, "[문제]" and an exam item id. A
// section is titled when it begins with a trigger line and has more lines.
std::vector<Section> sections_of(const QString& text, const QString& triggers_text) {
    const QStringList typed = trigger_lines(triggers_text);
    static const QRegularExpression item_id(QStringLiteral("^\\d{2}-\\d{2}-고\\d-\\d{2}"));
    auto is_trigger_line = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("[문제]")) || item_id.match(line).hasMatch()) return true;
        return std::any_of(typed.begin(), typed.end(), [&](const QString& t) { return line.startsWith(t); });
    };
    std::vector<QStringList> pieces(1);
    for (const QString& line : lines_of(text)) {
        if (is_trigger_line(line)) pieces.emplace_back();
        pieces.back() << line;
    }
    std::vector<Section> sections;
    for (const QStringList& piece : pieces) {
        const QString t = joined(piece).trimmed();
        if (t.isEmpty()) continue;
        Section s;
        s.titled = is_trigger_line(t) && t.contains(QLatin1Char('\n'));
        s.text = kSectionMark + t;
        sections.push_back(s);
    }
    return sections;
}

// The results joined: lines trimmed, glossary lines set apart, stem, answer, correction and
// glossary-mark lines dropped (never a note), brackets removed, bullets made full stops.
QString final_pass(const QString& results, const AnswerFillingInputs& in) {
    QStringList final_lines = lines_of(results.trimmed());
    for (QString& l : final_lines) l = l.trimmed();
    QString joined_text = star_lines(joined(final_lines));
    const QStringList drops = {QStringLiteral("정답"), QStringLiteral("*")};
    joined_text = without_lines(joined_text, [&](const QString& l) {
        if (l.startsWith(kNoteLine)) return false;
        if (is_stem_line(l, in.stem_prefixes, in.stem_phrases)) return true;
        if (l.contains(QLatin1Char('>'))) return true;
        return begins_trimmed_with_any(l, drops);
    });
    joined_text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    joined_text.replace(QChar(0x2022), QLatin1Char('.'));
    joined_text.remove(kNoteLine);
    while (joined_text.endsWith(QLatin1Char('\n'))) joined_text.chop(1);
    return joined_text;
}

}  // namespace

AnswerFillingResult fill_answers(const AnswerFillingInputs& in) {
    AnswerFillingResult out;
    std::vector<Section> sections = sections_of(prepared_text(in), in.triggers_text);
    QString results;
    for (Section& s : sections) {
        if (!s.titled && s.text.size() > 20 && multi_question_features(s.text) >= 2) {
            out.outcome = AnswerFillingResult::Warning;
            out.warning = UNTITLED_QUESTIONS_WARNING;
            return out;
        }
        s.text = long_reading_cleanup(s.text);
        const Treated t = treat(s, kind_of(s.text));
        if (t.end) {
            if (!t.warning.isEmpty()) {
                out.outcome = AnswerFillingResult::Warning;
                out.warning = t.warning;
            }
            return out;
        }
        if (t.result) results += *t.result;
    }
    const QString text = final_pass(results, in);
    if (text.trimmed().isEmpty()) return out;
    out.outcome = AnswerFillingResult::Filled;
    out.text = text;
    return out;
}

}  // namespace sorvik::passages

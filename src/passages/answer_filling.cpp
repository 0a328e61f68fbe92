#include "passages/answer_filling.h"

#include "passages/editor_modes.h"
#include "passages/line_deleter.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace sorvik::passages {

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
const QString kSectionMark = QStringLiteral("►");
const QChar kMark(0x3141);  // ㅁ, the user's mark on the correct option
// Note lines carry this private character until the final pass is done, so no clean-up step
// removes them.
const QChar kNoteLine(0xE000);

const QString kBlankWarning = QStringLiteral(
    "빈칸추론 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");
const QString kInsertionWarning = QStringLiteral(
    "삽입 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");
const QString kGrammarWarning = QStringLiteral(
    "어법/어휘 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");
const QString kOrderWarning = QStringLiteral(
    "순서 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");

QRegularExpression re(const QString& pattern) { return QRegularExpression(pattern, kUnicode); }

// Every match of `pattern` replaced by `literal` as it stands (no back-references).
QString replaced(const QString& text, const QRegularExpression& pattern, const QString& literal) {
    QString out;
    int pos = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos) + literal;
        pos = m.capturedEnd();
    }
    return out + text.mid(pos);
}

QChar circled(int n) { return QChar(0x2460 + n - 1); }
int circled_value(QChar c) { return c.unicode() >= 0x2460 && c.unicode() <= 0x2464 ? c.unicode() - 0x2460 + 1 : 0; }
bool is_circled(QChar c) { return circled_value(c) > 0; }
// ①-⑤, or a digit 1-5 standing for the circled number of the same value.
int answer_value(QChar c) {
    if (is_circled(c)) return circled_value(c);
    if (c >= QLatin1Char('1') && c <= QLatin1Char('5')) return c.unicode() - '0';
    return 0;
}

int count_of(const QString& text, const QString& what) {
    int n = 0;
    for (int at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size())) ++n;
    return n;
}

QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n')); }
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

QString remove_circled_and_marks(QString text) {
    static const QRegularExpression circles(QStringLiteral("[①②③④⑤ㅁ]"));
    return text.remove(circles);
}

QString collapse_blanks(QString text) {
    static const QRegularExpression blanks(QStringLiteral("[ \\t]{2,}"));
    return text.replace(blanks, QStringLiteral(" "));
}

QString collapse_breaks(QString text) {
    static const QRegularExpression breaks(QStringLiteral("\n{2,}"));
    return text.replace(breaks, QStringLiteral("\n"));
}

QString without_lines(const QString& text, const std::function<bool(const QString&)>& drop) {
    QStringList kept;
    for (const QString& line : lines_of(text))
        if (!drop(line)) kept << line;
    return joined(kept);
}

QString note(const QString& text) {
    QStringList lines = lines_of(text);
    for (QString& l : lines) l.prepend(kNoteLine);
    return joined(lines);
}

// ---- option lines and answer lines

struct OptionLine {
    int number = 0;
    QString text;
    bool marked = false;
};

bool section_has_circled_options(const QString& text) {
    for (const QString& line : lines_of(text))
        if (!line.isEmpty() && is_circled(line.front())) return true;
    return false;
}

// A line that begins with ①-⑤, or, where no line does, with one digit 1-5 followed by ".",
// ")" or a blank (so «1990, the …» stays passage text).
std::optional<OptionLine> option_line(const QString& line, bool circled_section) {
    static const QRegularExpression circled_re(QStringLiteral("^([①-⑤])\\s*(.*?)\\s*(ㅁ)?\\s*$"));
    static const QRegularExpression digit_re(QStringLiteral("^([1-5])(?:[.)]|\\s)\\s*(.*?)\\s*(ㅁ)?\\s*$"));
    const auto m = (circled_section ? circled_re : digit_re).match(line);
    if (!m.hasMatch()) return std::nullopt;
    return OptionLine{answer_value(m.captured(1).front()), m.captured(2).trimmed(), !m.captured(3).isEmpty()};
}

std::vector<OptionLine> option_lines(const QString& text) {
    const bool circled_section = section_has_circled_options(text);
    std::vector<OptionLine> out;
    for (const QString& line : lines_of(text))
        if (auto o = option_line(line, circled_section)) out.push_back(*o);
    return out;
}

QString remove_option_lines(const QString& text) {
    const bool circled_section = section_has_circled_options(text);
    return without_lines(text, [&](const QString& line) { return option_line(line, circled_section).has_value(); });
}

// "정답" and, anywhere after it, the first of ①-⑤ or 1-5.
int answer_line_number(const QString& text) {
    static const QRegularExpression answer_re(QStringLiteral("정답[\\s\\S]*?([①②③④⑤1-5])"));
    const auto m = answer_re.match(text);
    return m.hasMatch() ? answer_value(m.captured(1).front()) : 0;
}

bool begins_with_answer_char(const QString& line) { return !line.isEmpty() && answer_value(line.front()) > 0; }

QString remove_answer_lines(const QString& text) {
    static const QRegularExpression own_answer(QStringLiteral("정답.*[①②③④⑤1-5]"));
    const QStringList lines = lines_of(text);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("정답"))) {
            out << lines[i];
            continue;
        }
        if (own_answer.match(lines[i]).hasMatch()) {
            out << QString();
            continue;
        }
        int next = i + 1;
        while (next < lines.size() && lines[next].trimmed().isEmpty()) ++next;
        if (next < lines.size() && begins_with_answer_char(lines[next].trimmed())) {
            out << QString();
            i = next;
            continue;
        }
        out << lines[i];
    }
    return joined(out);
}

// The marked circled number: ①-⑤ followed by optional blanks and the mark.
int marked_number(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("([①②③④⑤])\\s*ㅁ"));
    const auto m = marked.match(text);
    return m.hasMatch() ? circled_value(m.captured(1).front()) : 0;
}

// ---- sections

struct Section {
    QString text;   // begins with "►"
    bool titled = false;
    QString title;  // the first line, "►" included, when titled
    QString body;   // the rest (the whole text when untitled)
};

void split_title(Section& s) {
    const QString t = s.text.trimmed();
    if (!s.titled) {
        s.body = t;
        return;
    }
    const int nl = t.indexOf(QLatin1Char('\n'));
    s.title = nl < 0 ? t : t.left(nl);
    s.body = nl < 0 ? QString() : t.mid(nl + 1);
}

// The result of a section: the title line on top (when set aside), the text, the notes, a
// final line break; no "►".
QString section_result(const Section& s, bool title_aside, const QString& text, const QStringList& notes = {}) {
    QString out;
    if (title_aside && s.titled) out += s.title + QLatin1Char('\n');
    out += text;
    for (const QString& n : notes) out += QStringLiteral("\n\n") + note(n);
    out += QLatin1Char('\n');
    return out.remove(kSectionMark);
}

enum class Kind { Summary, PairedBlanks, Blank, Insertion, Grammar, Irrelevant, Reference, BoxedChoice, OrderThree, OrderFour, ContentMatch, Other };

bool has_abc(const QString& t) { return t.contains("(A)") && t.contains("(B)") && t.contains("(C)"); }
bool has_insertion_marker(const QString& t) { return t.contains(QStringLiteral("(①")) || t.contains(QStringLiteral("( ①")); }
bool has_arrow(const QString& t) { return t.contains(QStringLiteral("→")) || t.contains(QLatin1Char('>')); }

Kind kind_of(const QString& t) {
    if (t.contains(QStringLiteral("요약"))) return Kind::Summary;
    if (t.contains(QStringLiteral("빈칸 (A), (B)"))) return Kind::PairedBlanks;
    if (t.contains(QStringLiteral("___")) || t.trimmed().contains(QStringLiteral("      "))) return Kind::Blank;
    if (has_insertion_marker(t)) return Kind::Insertion;
    if (has_arrow(t) && (t.contains(QStringLiteral("①")) || t.contains(QStringLiteral("⒜")) || t.contains(QStringLiteral("(a)"))))
        return Kind::Grammar;
    if (t.contains(QStringLiteral("관계 없는 문장"))) return Kind::Irrelevant;
    if (t.contains(QStringLiteral("밑줄 친 부분이 가리키는 대상이")) || t.contains(QStringLiteral("가리키는 대상이 나머지")))
        return Kind::Reference;
    if (t.contains(QStringLiteral("각 네모 안에서"))) return Kind::BoxedChoice;
    if (has_abc(t) && !t.contains("(D)")) return Kind::OrderThree;
    if (has_abc(t) && t.contains("(D)")) return Kind::OrderFour;
    if (t.contains(QStringLiteral("일치"))) return Kind::ContentMatch;
    return Kind::Other;
}

// What a treatment gives: the section's result, or the end of the whole operation.
struct Treated {
    std::optional<QString> result;  // nothing: the section is dropped
    bool end = false;               // the operation ends (with `warning`, or silently)
    QString warning;
};

Treated ends_silently() { return Treated{std::nullopt, true, {}}; }
Treated ends_with(const QString& warning) { return Treated{std::nullopt, true, warning}; }
Treated gives(const QString& result) { return Treated{result, false, {}}; }

// "정답", optional blanks, an optional ":" or "=", optional blanks and the answer.
int stated_answer(const QString& text) {
    static const QRegularExpression stated(QStringLiteral("정답\\s*[:=]?\\s*([1-5①②③④⑤])"));
    const auto m = stated.match(text);
    return m.hasMatch() ? answer_value(m.captured(1).front()) : 0;
}

// The rest of the first line that, trimmed, begins with the answer's circled number and white space.
std::optional<QString> chosen_option(const QString& text, int n) {
    for (const QString& line : lines_of(text)) {
        const QString t = line.trimmed();
        if (t.size() > 1 && t.front() == circled(n) && t.at(1).isSpace()) return t.mid(2);
    }
    return std::nullopt;
}

bool begins_trimmed_with_any(const QString& line, const QStringList& starts) {
    const QString t = line.trimmed();
    if (!t.isEmpty() && is_circled(t.front())) return true;
    return std::any_of(starts.begin(), starts.end(), [&](const QString& s) { return t.startsWith(s); });
}

Treated treat_summary(Section& s) {
    split_title(s);
    const QString rest = without_lines(s.body, [](const QString& l) { return l.contains("(A)"); }).trimmed();
    return gives(section_result(s, true, rest));
}

Treated treat_paired_blanks(Section& s) {
    split_title(s);
    QString body = without_lines(s.body, [](const QString& l) {
        return l.contains(QStringLiteral("글의")) || l.contains(QStringLiteral("윗글의")) || l.contains(QStringLiteral("빈칸"));
    });
    const int n = stated_answer(body);
    if (n == 0) return ends_silently();
    const auto option = chosen_option(body, n);
    if (!option) return ends_silently();
    QStringList pieces = option->split(re(QStringLiteral("\\s*-\\s*")));
    for (QString& p : pieces) p = p.trimmed();
    if (pieces.size() != 2) return ends_silently();
    body = replaced(body, re(QStringLiteral("\\(A\\)\\s*_{3,}")), pieces[0]);
    body = replaced(body, re(QStringLiteral("\\(B\\)\\s*_{3,}")), pieces[1]);
    body = without_lines(body, [](const QString& l) {
        return begins_trimmed_with_any(l, {QStringLiteral("(A) - (B)"), QStringLiteral("정답")});
    });
    body.remove(QStringLiteral("(A)")).remove(QStringLiteral("(B)"));
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('/'));
    body.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    body = collapse_breaks(body).trimmed();
    return gives(section_result(s, true, body));
}

QString with_article(const QString& answer) {
    const QChar first = answer.isEmpty() ? QChar() : answer.front().toLower();
    const bool vowel = QStringLiteral("aeiou").contains(first) && !first.isNull();
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + answer;
}

Treated treat_blank(Section& s) {
    if (!s.titled && ((count_of(s.text, QStringLiteral(" ___")) > 1 && count_of(s.text, QStringLiteral("①")) > 1) ||
                      (count_of(s.text, QStringLiteral("    ")) > 1 && count_of(s.text, QStringLiteral("①")) > 1)))
        return ends_with(kBlankWarning);
    // The title line is set aside first, so an item-id title never counts as an option line.
    split_title(s);
    QString body = s.body;
    std::optional<QString> answer;
    for (const OptionLine& o : option_lines(body))
        if (o.marked) {
            answer = o.text;
            break;
        }
    if (!answer) {
        if (const int n = answer_line_number(body); n > 0) {
            body = remove_answer_lines(body);
            for (const OptionLine& o : option_lines(body))
                if (o.number == n) {
                    answer = o.text;
                    break;
                }
        }
    }
    QStringList notes;
    bool filled = false;
    if (answer && !answer->isEmpty()) {
        body = remove_option_lines(body);
        if (body.contains(QStringLiteral("___"))) {
            static const QRegularExpression with_an(QStringLiteral("a\\(n\\)\\s+_{3,}"));
            static const QRegularExpression run(QStringLiteral("_{3,}"));
            const auto m = with_an.match(body);
            if (m.hasMatch()) body.replace(m.capturedStart(), m.capturedLength(), with_article(*answer));
            else if (const auto r = run.match(body); r.hasMatch()) body.replace(r.capturedStart(), r.capturedLength(), *answer);
            filled = true;
        } else if (body.contains(QStringLiteral("    "))) {
            // The run of blanks stands for the blank: one blank, the answer and one blank.
            static const QRegularExpression with_an(QStringLiteral("a\\(n\\)\\s{4,}"));
            static const QRegularExpression run(QStringLiteral("\\s{4,}"));
            const auto m = with_an.match(body);
            if (m.hasMatch()) body.replace(m.capturedStart(), m.capturedLength(), with_article(*answer) + QLatin1Char(' '));
            else if (const auto r = run.match(body); r.hasMatch())
                body.replace(r.capturedStart(), r.capturedLength(), QLatin1Char(' ') + *answer + QLatin1Char(' '));
            filled = true;
        }
    }
    if (!filled) notes << MISSING_ANSWER_NOTE;
    return gives(section_result(s, true, body.trimmed(), notes));
}

Treated treat_insertion(Section& s) {
    if (!s.titled && (count_of(s.text, QStringLiteral("(①)")) > 1 || count_of(s.text, QStringLiteral("( ① )")) > 1))
        return ends_with(kInsertionWarning);
    QString text = s.text;
    for (const QString& stem : {QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오."),
                                QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳을 고르시오"),
                                QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?")}) {
        text.remove(stem + QLatin1Char('\n'));
        text.remove(stem);
    }
    if (text.contains(QStringLiteral("[["))) text.remove(QStringLiteral("[[")).remove(QStringLiteral("]]"));
    s.text = text;
    split_title(s);
    const QString body = s.body.trimmed();
    const int nl = body.indexOf(QLatin1Char('\n'));
    // Without a given sentence and a passage there is nothing to insert: the section stays as it is.
    if (nl < 0 || body.mid(nl + 1).trimmed().isEmpty()) return gives(section_result(s, true, body));
    const QString sentence = body.left(nl).trimmed();
    QString passage = body.mid(nl + 1);
    QStringList notes;
    static const QRegularExpression marked(QStringLiteral("\\(\\s*([①②③④⑤])\\s*ㅁ\\s*\\)"));
    bool answered = false;
    if (marked.match(passage).hasMatch()) {
        passage = replaced(passage, marked, sentence);
        answered = true;
    } else if (const int n = answer_line_number(passage); n > 0) {
        passage = remove_answer_lines(passage);
        passage = replaced(passage, re(QStringLiteral("\\(\\s*%1\\s*\\)").arg(circled(n))), sentence);
        answered = true;
    }
    if (answered) {
        passage.remove(re(QStringLiteral("\\( ?[①②③④] ?\\) ?")));
        passage.remove(re(QStringLiteral("\\( ?⑤ ?\\)")));
    } else {
        notes << MISSING_ANSWER_NOTE;
    }
    passage = passage.trimmed();
    passage.replace(QStringLiteral("  "), QStringLiteral(" "));
    return gives(section_result(s, true, passage, notes));
}

// The characters of a word of the grammar kind: letters, digits, "_", both apostrophes (' and
// ’), '"' and "!". Punctuation such as ". , ( ) -" ends a word.
const QString kWordCharacter = QStringLiteral("[\\p{L}\\p{N}_'\\x{2019}\"!]");
// One of the three words after an answer number, with the punctuation that clings to it
// ("colder.", "(applies)", "well-known"): the words are told apart by the white space between
// them. Possessive, so a long run of letters is never tried in pieces.
const QString kWord = QStringLiteral("(?:\\p{P}*+%1++)++\\p{P}*+").arg(kWordCharacter);

QString replace_whole_word(QString text, const QString& old_word, const QString& new_word) {
    const QRegularExpression word_re(
        QStringLiteral("(?<!%1)%2(?!%1)").arg(kWordCharacter, QRegularExpression::escape(old_word)), kUnicode);
    return replaced(text, word_re, new_word);
}

Treated treat_grammar(Section& s) {
    if (!s.titled && count_of(s.text, QStringLiteral(">")) > 1) return ends_with(kGrammarWarning);
    split_title(s);
    QString body = s.body;
    const QString letters = QStringLiteral("abcde");
    for (int i = 0; i < 5; ++i) {
        body.replace(QStringLiteral("(%1)").arg(letters.at(i)), QString(circled(i + 1)));
        body.replace(QChar(0x249C + i), circled(i + 1));  // ⒜ to ⒠
    }
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']'));

    // The correction line: the first line with an arrow; old and new expression around it.
    static const QRegularExpression arrow(QStringLiteral("->|→|>"));
    std::optional<std::pair<QString, QString>> correction;
    for (const QString& line : lines_of(body)) {
        const auto m = arrow.match(line);
        if (!m.hasMatch()) continue;
        correction = std::make_pair(line.left(m.capturedStart()).trimmed(), line.mid(m.capturedEnd()).trimmed());
        break;
    }

    QStringList notes;
    // The three words after N, the correction worked into them as whole words; the mark case
    // needs both expressions, the answer-line case deletes the old word for an empty new one.
    auto correct_after = [&](int n, const QString& lead, bool empty_new_deletes) {
        const QRegularExpression target =
            re(QStringLiteral("%1\\s*(?:ㅁ\\s*)?(%2)\\s+(%2)\\s+(%2)").arg(circled(n), kWord));
        bool changed_word = false;
        if (const auto m = target.match(body); m.hasMatch()) {
            QString words = QStringList{m.captured(1), m.captured(2), m.captured(3)}.join(QLatin1Char(' '));
            const bool usable = correction && !correction->first.isEmpty() &&
                                (empty_new_deletes || !correction->second.isEmpty());
            if (usable) {
                const QString new_word = correction->second.isEmpty() ? QStringLiteral(" ") : correction->second;
                const QString changed = replace_whole_word(words, correction->first, new_word);
                changed_word = changed != words;
                words = changed;
            }
            body = replaced(body, target, lead + QLatin1Char(' ') + words);
        }
        if (!changed_word) notes << MISSING_EXPRESSION_NOTE;
    };
    if (const int n = marked_number(body); n > 0) {
        correct_after(n, QString(circled(n)) + kMark, false);
    } else if (const int a = answer_line_number(body); a > 0) {
        body = remove_answer_lines(body);
        correct_after(a, QString(circled(a)), true);
    } else {
        notes << MISSING_ANSWER_NOTE;
    }
    body = without_lines(body, [](const QString& l) { return l.contains(QStringLiteral("→")) || l.contains(QLatin1Char('>')); });
    body = collapse_blanks(remove_circled_and_marks(body)).trimmed();
    return gives(section_result(s, true, body, notes));
}

Treated treat_irrelevant(Section& s) {
    split_title(s);
    QString body = s.body;
    QStringList notes;
    int n = marked_number(body);
    if (n == 0) {
        n = answer_line_number(body);
        if (n > 0) body = remove_answer_lines(body);
    }
    if (n == 0) {
        notes << MISSING_ANSWER_NOTE;
    } else if (const int from = body.indexOf(circled(n)); from >= 0) {
        const int next = n < 5 ? body.indexOf(circled(n + 1), from + 1) : -1;
        int to = next;
        if (to < 0) {
            // The last numbered sentence goes to its own end, not the rest of the section.
            static const QRegularExpression sentence_end(QStringLiteral("[.?!][\"'’”)]?|\n"));
            const auto m = sentence_end.match(body, from + 1);
            to = m.hasMatch() ? m.capturedEnd() : body.size();
            if (m.hasMatch() && m.captured(0) == QStringLiteral("\n")) to = m.capturedStart();
        }
        body.remove(from, to - from);
    }
    body = collapse_blanks(remove_circled_and_marks(body)).trimmed();
    return gives(section_result(s, true, body, notes));
}

Treated treat_reference(Section& s) {
    split_title(s);
    QString body = s.body;
    QStringList notes;
    if (answer_line_number(body) > 0) body = remove_answer_lines(body);
    else notes << MISSING_ANSWER_NOTE;
    body = collapse_blanks(remove_circled_and_marks(body)).trimmed();
    return gives(section_result(s, true, body, notes));
}

Treated treat_boxed_choice(Section& s) {
    split_title(s);
    QString body = without_lines(s.body, [](const QString& l) { return l.contains(QStringLiteral("각 네모 안에서")); });
    const int n = stated_answer(body);
    if (n == 0) return ends_silently();
    const auto option = chosen_option(body, n);
    if (!option) return ends_silently();
    const QStringList pieces = option->split(re(QStringLiteral("(?<!\\s)\\s-\\s(?!\\s)")));
    if (pieces.size() != 3) return ends_silently();
    const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int i = 0; i < 3; ++i) {
        body = replaced(body, re(QStringLiteral("\\(%1\\)\\[[^\\]]+\\]").arg(letters[i])), pieces[i]);
    }
    body = without_lines(body, [](const QString& l) {
        return begins_trimmed_with_any(l, {QStringLiteral("(A) - (B) - (C)"), QStringLiteral("정답")});
    });
    body.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('/'));
    body.remove(re(QStringLiteral("\\([A-Z]\\)")));
    body.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    body = collapse_breaks(body).trimmed();
    return gives(section_result(s, true, body));
}

// The answer of the order kinds: a circled number with the mark after it on its line, else
// the first ①-⑤ or 1-5 after "정답".
int order_answer(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("([①②③④⑤])[^\n]*ㅁ"));
    if (const auto m = marked.match(text); m.hasMatch()) return circled_value(m.captured(1).front());
    return answer_line_number(text);
}

// Takes out the first line beginning with "*" (the glossary line).
QString take_glossary(QString& text) {
    QStringList lines = lines_of(text);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().startsWith(QLatin1Char('*'))) {
            const QString g = lines.takeAt(i).trimmed();
            text = joined(lines);
            return g;
        }
    return {};
}

QString options_on_own_lines_removed(QString text) {
    static const QRegularExpression circles(QStringLiteral("([①②③④⑤])"));
    text.replace(circles, QStringLiteral("\n\\1"));
    text = collapse_breaks(text);
    text = remove_answer_lines(text);
    return remove_option_lines(text);
}

QString finish_glossary(QString result) {
    result.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
    return result;
}

Treated treat_order_three(Section& s) {
    if (!s.titled && count_of(s.text, QStringLiteral("(A)")) > 6) return ends_with(kOrderWarning);
    QString text = s.text;
    text.remove(QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오."));
    text.remove(QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오"));
    const int n = order_answer(text);
    const QString glossary = take_glossary(text);
    s.text = text;
    split_title(s);
    const QString body = options_on_own_lines_removed(s.body);

    // The parts: each marker (with or without a blank after it) and the rest of its line.
    static const QRegularExpression part_re(QStringLiteral("\\(([ABC])\\) ?[^\n]*"));
    std::vector<std::pair<QChar, QString>> parts;
    for (auto it = part_re.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        parts.emplace_back(m.captured(1).front(), m.captured(0));
    }
    const int first_a = body.indexOf(QStringLiteral("(A)"));
    const QString lead = (first_a >= 0 ? body.left(first_a) : body).trimmed();
    static const std::map<int, QString> orders = {{1, "ACB"}, {2, "BAC"}, {3, "BCA"}, {4, "CAB"}, {5, "CBA"}};
    QStringList paragraph{lead};
    QStringList notes;
    const QString order = n > 0 ? orders.at(n) : QStringLiteral("ABC");
    if (n == 0) notes << MISSING_ANSWER_NOTE;  // the parts keep their given order
    if (n == 0) {
        for (const auto& p : parts) paragraph << p.second;
    } else {
        for (const QChar letter : order)
            for (const auto& p : parts)
                if (p.first == letter) paragraph << p.second;
    }
    QString joined_paragraph = paragraph.join(QLatin1Char(' '));
    joined_paragraph.remove(re(QStringLiteral("\\([ABC]\\) ?")));
    joined_paragraph.replace(re(QStringLiteral("\\s{2,}")), QStringLiteral(" "));
    joined_paragraph = joined_paragraph.trimmed();
    QString result = joined_paragraph;
    if (!glossary.isEmpty()) result += QLatin1Char('\n') + glossary;
    return gives(finish_glossary(section_result(s, true, result, notes)));
}

Treated treat_order_four(Section& s) {
    QString text = s.text;
    const int n = order_answer(text);
    const QString glossary = take_glossary(text);
    s.text = text;
    split_title(s);
    const QString body = options_on_own_lines_removed(s.body);
    static const QRegularExpression marker(QStringLiteral("\\(([ABCD])\\)"));
    std::map<QChar, QString> parts;
    std::vector<QChar> given;
    int first_marker = -1;
    QRegularExpressionMatchIterator it = marker.globalMatch(body);
    std::vector<QRegularExpressionMatch> markers;
    while (it.hasNext()) markers.push_back(it.next());
    for (size_t i = 0; i < markers.size(); ++i) {
        const QChar letter = markers[i].captured(1).front();
        const int from = markers[i].capturedEnd();
        const int to = i + 1 < markers.size() ? markers[i + 1].capturedStart() : body.size();
        if (first_marker < 0) first_marker = markers[i].capturedStart();
        if (parts.count(letter)) continue;
        parts[letter] = body.mid(from, to - from).trimmed();
        given.push_back(letter);
    }
    const int first_a = body.indexOf(QStringLiteral("(A)"));
    const QString lead = s.titled && first_a >= 0 ? body.left(first_a).trimmed() : QString();
    static const std::map<int, QString> orders = {{1, "BDC"}, {2, "CBD"}, {3, "CDB"}, {4, "DBC"}, {5, "DCB"}};
    QStringList notes;
    QString built = lead + QLatin1Char('\n');
    if (parts.count(QLatin1Char('A'))) built += QStringLiteral("(A) ") + parts[QLatin1Char('A')] + QLatin1Char('\n');
    auto add = [&](QChar letter) {
        if (letter == QLatin1Char('A') || !parts.count(letter)) return;
        built += QStringLiteral("(") + letter + QStringLiteral(") ") + parts[letter] + QLatin1Char('\n');
    };
    if (n > 0) {
        for (const QChar letter : orders.at(n)) add(letter);
    } else {
        notes << MISSING_ANSWER_NOTE;  // the parts keep their given order
        for (const QChar letter : given) add(letter);
    }
    built.remove(re(QStringLiteral("\\([a-e]\\)")));
    built.remove(re(QStringLiteral("\\([A-D]\\) ")));
    built = collapse_breaks(built);
    built.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    QString result;
    if (s.titled) result += s.title;
    result += QLatin1Char('\n') + built.trimmed();
    for (const QString& nt : notes) result += QStringLiteral("\n\n") + note(nt);
    result += QStringLiteral("\n\n");
    if (!glossary.isEmpty()) result += glossary + QLatin1Char('\n');
    return gives(finish_glossary(result.remove(kSectionMark)));
}

Treated treat_content_match(Section& s) {
    split_title(s);
    const QString body = without_lines(s.body, [](const QString& l) { return l.contains(QStringLiteral("일치")); }).trimmed();
    return gives(section_result(s, true, body));
}

Treated treat_other(Section& s) {
    if (s.titled && s.text.size() > 20) return gives(QString(s.text).remove(kSectionMark) + QLatin1Char('\n'));
    return Treated{};
}

Treated treat(Section& s, Kind kind) {
    switch (kind) {
    case Kind::Summary: return treat_summary(s);
    case Kind::PairedBlanks: return treat_paired_blanks(s);
    case Kind::Blank: return treat_blank(s);
    case Kind::Insertion: return treat_insertion(s);
    case Kind::Grammar: return treat_grammar(s);
    case Kind::Irrelevant: return treat_irrelevant(s);
    case Kind::Reference: return treat_reference(s);
    case Kind::BoxedChoice: return treat_boxed_choice(s);
    case Kind::OrderThree: return treat_order_three(s);
    case Kind::OrderFour: return treat_order_four(s);
    case Kind::ContentMatch: return treat_content_match(s);
    case Kind::Other: return treat_other(s);
    }
    return Treated{};
}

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

}  // namespace

AnswerFillingResult fill_answers(const AnswerFillingInputs& in) {
    AnswerFillingResult out;
    // Preparation.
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

    // Sections.
    const QStringList typed = trigger_lines(in.triggers_text);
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

    // Final pass.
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
    if (joined_text.trimmed().isEmpty()) return out;
    out.outcome = AnswerFillingResult::Filled;
    out.text = joined_text;
    return out;
}

}  // namespace sorvik::passages

// F1 and F2 in the choice modes (어법2단계 and 어휘3단계 rows): F1 puts the phrase at the cursor
// in brackets and keeps it; F2 numbers the bracket at the cursor and, when its text was changed,
// enters it as an answer with its explanation lines, raising the numerals after it.
#include "editor/marking_common.h"

#include "shared/circled_numerals.h"

#include <algorithm>

namespace sorvik::editor::marking {

namespace {

const QString NO_WORD = QStringLiteral("먼저 특정 어구를 선택하거나, 특정 단어에 커서를 위치시키세요.");
const QString NO_PHRASE = QStringLiteral("특정 어구를 선택한 뒤 F1을 먼저 누르세요.");
const QString NO_MORE_NUMBERS = QStringLiteral("더 이상 사용할 수 있는 번호가 없습니다.");

// Numerals of the answer box first, in the order of their numbers; other characters after them.
QString ordered_answer(const QString& answer) {
    QString numerals, rest;
    for (QChar c : answer) (is_circled(c) ? numerals : rest) += c;
    std::stable_sort(numerals.begin(), numerals.end(),
                     [](QChar a, QChar b) { return circled_num_to_int(a) < circled_num_to_int(b); });
    return numerals + rest;
}

// The word at the cursor as a text box delimits words: a run of word characters, or else the
// single character at the cursor.
std::pair<int, int> word_at(const QString& t, int c) {
    auto word = [&](int i) { return i >= 0 && i < t.size() && is_word_char(t, i); };
    if (word(c) || word(c - 1)) {
        int s = c, e = c;
        while (word(s - 1)) --s;
        while (word(e)) ++e;
        return {s, e};
    }
    if (c < t.size()) return {c, c + 1};
    return {c, c};
}

// The three sections of a vocabulary-choice explanation box. Without "Explanation:" the
// explanation section is empty and stands before "Original Words:"; without "Original Words:"
// that section is empty and stands at the end.
struct Sections {
    QStringList corrections, explanations, originals;
};
Sections read_sections(const QString& text) {
    Sections s;
    int section = 0;
    for (const QString& l : lines_of(text)) {
        const QString t = l.trimmed();
        if (t == EXPLANATION_HEADER) {
            section = 1;
            continue;
        }
        if (t == ORIGINAL_WORDS) {
            section = 2;
            continue;
        }
        if (t.isEmpty()) continue;
        (section == 0 ? s.corrections : section == 1 ? s.explanations : s.originals) << l;
    }
    return s;
}
QString written_sections(const Sections& s) {
    QStringList out = sorted_by_numeral(s.corrections);
    out << EXPLANATION_HEADER;
    out += sorted_by_numeral(s.explanations);
    out << ORIGINAL_WORDS;
    out += sorted_by_numeral(s.originals);
    return out.join(QLatin1Char('\n'));
}

}  // namespace

MacroResult f1_choice(const MacroInput& in) {
    MacroResult r = start(in);
    int s = selection_start(in), e = selection_end(in);
    QString phrase;
    if (has_selection(in)) {
        phrase = in.question.mid(s, e - s);
    } else {
        std::tie(s, e) = word_at(in.question, in.cursor);
        const QString raw = in.question.mid(s, e - s);
        phrase = raw.trimmed();
        if (!phrase.isEmpty()) {
            s += raw.indexOf(phrase);
            e = s + phrase.size();
        }
    }
    if (phrase.isEmpty()) {
        message(r, MacroMessage::Kind::Warning, TITLE_WARNING, NO_WORD);
        return r;
    }
    r.state.clipboard_A = phrase;
    QString t = in.question;
    t.replace(s, e - s, QLatin1Char('[') + phrase + QLatin1Char(']'));
    r.question = t;
    r.anchor = s + 1;
    r.cursor = s + 1 + phrase.size();
    r.state.macro = true;
    return r;
}

namespace {

// The numeral of a new bracket at the cursor `c`: the one after the cursor when the numerals
// around it follow each other (or it is ①), raising it and those after it in the three boxes;
// else the smallest one `original` does not use. Nothing, with the messages, when every numeral
// is used.
std::optional<QChar> new_numeral(MacroResult& r, const QString& original, int c, QString& q, QString& answer,
                                 QString& expl) {
    int before = -1, after = -1;
    for (int i = c - 1; i >= 0; --i)
        if (is_circled(q[i])) {
            before = i;
            break;
        }
    for (int i = c; i < q.size(); ++i)
        if (is_circled(q[i])) {
            after = i;
            break;
        }
    const int nb = before >= 0 ? circled_num_to_int(q[before]) : 0;
    const int na = after >= 0 ? circled_num_to_int(q[after]) : 0;
    if ((before >= 0 && after >= 0 && na == nb + 1) || (before < 0 && na == 1)) {
        const QChar n = q[after];
        q = renumber_circled_numbers(q, na, +1);
        answer = renumber_circled_numbers(answer, na, +1);
        expl = renumber_circled_numbers(expl, na, +1);
        return n;
    }
    const std::optional<QString> free = find_smallest_unused_number(fetch_circled_numbers(original));
    if (!free) {
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, ALL_CIRCLED_NUMBERS_USED);
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, NO_MORE_NUMBERS);
        return std::nullopt;
    }
    return free->at(0);
}

// The bracket numbered by F2: its numeral, the phrase kept by F1 (A), the bracket's text as it
// stands (B), the numbered bracket as written, and whether it had its numeral already.
struct Choice {
    QChar numeral;
    QString kept, text, written;
    bool renumbering = false;
};

// The choice's numeral in the answer box, the numerals in order.
void add_answer(QString& answer, QChar numeral) {
    if (!answer.contains(numeral)) answer += numeral;
    answer = ordered_answer(answer);
}

// A grammar choice whose text was changed: its answer, and its line "N B > A" in the
// explanation box. A first explanation line without its numeral gets the numeral of the bracket
// that holds its wrong words.
void enter_grammar_change(const Choice& ch, const QString& q, QString& answer, QString& expl) {
    add_answer(answer, ch.numeral);
    if (!expl.isEmpty() && !is_circled(expl[0]) && expl.contains(QStringLiteral(" > "))) {
        const QString wrong = expl.left(expl.indexOf(QStringLiteral(" > "))).trimmed();
        for (int i = 0; i + 1 < q.size(); ++i) {
            const int num = circled_num_to_int(q[i]);
            if (num < 1 || num > 20 || q[i + 1] != u'[') continue;
            const int close = q.indexOf(QLatin1Char(']'), i + 2);
            if (close < 0) break;
            if (q.mid(i + 2, close - i - 2).contains(wrong)) {
                expl = QString(q[i]) + QLatin1Char(' ') + expl;
                break;
            }
        }
    }
    QStringList lines = lines_of(expl);
    if (ch.renumbering) lines = without_lines_of(lines, ch.numeral);
    lines << QString(ch.numeral) + QLatin1Char(' ') + ch.text + QStringLiteral(" > ") + ch.kept;
    expl = sorted_by_numeral(lines).join(QLatin1Char('\n'));
}

// A vocabulary choice: a changed text is the answer (in angle brackets, with its correction and
// explanation lines) unless a synonym is being entered; otherwise the original word's line.
void enter_vocabulary_choice(const Choice& ch, bool synonym, QString& q, QString& answer, QString& expl) {
    Sections s = read_sections(expl);
    if (ch.renumbering) {
        s.corrections = without_lines_of(s.corrections, ch.numeral);
        s.explanations = without_lines_of(s.explanations, ch.numeral);
        s.originals = without_lines_of(s.originals, ch.numeral);
    }
    const QString n(ch.numeral);
    const QString& A = ch.kept;
    const QString& B = ch.text;
    if (B != A && !synonym) {
        add_answer(answer, ch.numeral);
        const int at = q.indexOf(ch.written);
        if (at >= 0) q.replace(at, ch.written.size(), n + QLatin1Char('<') + B + QLatin1Char('>'));
        s.corrections << n + QLatin1Char(' ') + B + QStringLiteral(" → ") + A;
        s.explanations << n + QStringLiteral(" 문맥상 ") + B + QStringLiteral("를 ") + A + QStringLiteral("로 바꾸어야 한다.");
    } else if (B != A) {
        s.originals << n + QLatin1Char(' ') + B + QStringLiteral(" = ") + A;
    } else {
        s.originals << n + QStringLiteral(" 원문 단어 그대로");
    }
    expl = written_sections(s);
}

}  // namespace

MacroResult f2_choice(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    Choice ch;
    ch.kept = in.state.clipboard_A;
    if (ch.kept.isEmpty()) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_PHRASE);
        return r;
    }
    const int c = in.cursor;
    QString q = in.question, answer = in.answer, expl = in.explanation;
    const std::optional<Brackets> br = brackets_around(r, q, c);
    if (!br) return r;
    const int L = br->open, R = br->close;
    ch.text = q.mid(L + 1, R - L - 1);
    r.state.clipboard_B = ch.text;

    // A bracket that already carries its numeral keeps it: numbering it again would write a
    // second numeral and raise the rest.
    ch.renumbering = L > 0 && is_circled(q[L - 1]);
    if (ch.renumbering) {
        ch.numeral = q[L - 1];
    } else {
        const std::optional<QChar> n = new_numeral(r, in.question, c, q, answer, expl);
        if (!n) return r;
        ch.numeral = *n;
    }
    ch.written = QString(ch.numeral) + QLatin1Char('[') + ch.text + QLatin1Char(']');
    if (ch.renumbering)
        q.replace(L - 1, R - L + 2, ch.written);
    else
        q.replace(L, R - L + 1, ch.written);

    if (mode == MacroMode::GrammarChoice && ch.text != ch.kept)
        enter_grammar_change(ch, q, answer, expl);
    else if (mode == MacroMode::VocabularyChoice)
        enter_vocabulary_choice(ch, in.state.어휘2단계동의어변경flag, q, answer, expl);
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    restore_cursor(r, in, q);
    return r;
}

}  // namespace sorvik::editor::marking

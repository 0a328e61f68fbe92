#include "editor/marking_macros.h"

#include "shared/circled_numerals.h"
#include "shared/constants.h"

#include <QRegularExpression>
#include <algorithm>

namespace sorvik::editor {

namespace {

const QString GRAMMAR_PAIR_TYPE = QStringLiteral("어법1단계_Normal");
const QString VOCAB1 = QStringLiteral("어휘1단계");
const QString VOCAB2 = QStringLiteral("어휘2단계");
const QString GRAMMAR2 = QStringLiteral("어법2단계");
const QString VOCAB3 = QStringLiteral("어휘3단계");
const QString WORD_TABLE = QStringLiteral("동반의어_Normal");
const QString GRAMMAR2_HARD = QStringLiteral("어법2단계_Hard");
const QString GRAMMAR2_NORMAL = QStringLiteral("어법2단계_Normal");
const QString MOCK_MARK = QStringLiteral("실전모의고사");
const QString ORIGINAL_WORDS = QStringLiteral("Original Words:");
const QString EXPLANATION_HEADER = QStringLiteral("Explanation:");
const QChar OPEN_MARK(0x276E);   // ❮
const QChar CLOSE_MARK(0x276F);  // ❯
const QChar FILLED(0x25A0);      // ■
const QChar EMPTY(0x25A1);       // □

const QString TITLE_INFO = QStringLiteral("Info");
const QString TITLE_WARNING = QStringLiteral("Warning");
const QString TITLE_ERROR = QStringLiteral("Error");
const QString NO_WORD = QStringLiteral("먼저 특정 어구를 선택하거나, 특정 단어에 커서를 위치시키세요.");
const QString NO_PHRASE = QStringLiteral("특정 어구를 선택한 뒤 F1을 먼저 누르세요.");
const QString NO_OPEN_BRACKET = QStringLiteral("커서 위치에 '[' 가 없습니다.");
const QString NO_CLOSE_BRACKET = QStringLiteral("커서 위치에 ']' 가 없습니다.");
const QString NO_MORE_NUMBERS = QStringLiteral("더 이상 사용할 수 있는 번호가 없습니다.");
const QString NOT_IN_CHOICE = QStringLiteral("Cursor is not inside a bracket with a circled number.");
const QString HEADER_KEPT = QStringLiteral("헤더는 삭제할 수 없습니다");
const QString F4_NOT_ANSWER = QStringLiteral("는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다.");
const QString F5_NOT_ANSWER = QStringLiteral("는 정답 선지가 아니므로 해설지를 수정할 수 없습니다.");
const QString EMPTY_PHRASE = QStringLiteral("선택된 어구가 비어 있습니다.");
const QString NOTHING_TO_EDIT = QStringLiteral("수정할 내용이 없습니다.");
const QString BAD_FORMAT = QStringLiteral("수정 형식이 올바르지 않습니다.");
const QString WRONG_SHEET = QStringLiteral("해당 조건에 맞는 sheet_name이 아닙니다.");

bool in_run_set(const QString& t, int i) {
    const QChar c = t[i];
    return is_word_char(t, i) || c == u'\'' || c == u'"' || c == u'-';
}
bool word_or_apostrophe(const QString& t, int i) { return is_word_char(t, i) || t[i] == u'\''; }

MacroResult start(const MacroInput& in) {
    MacroResult r;
    r.state = in.state;
    return r;
}

void message(MacroResult& r, MacroMessage::Kind kind, const QString& title, const QString& text) {
    r.messages.push_back({kind, title, text});
}

int selection_start(const MacroInput& in) { return std::min(in.cursor, in.anchor); }
int selection_end(const MacroInput& in) { return std::max(in.cursor, in.anchor); }
bool has_selection(const MacroInput& in) { return in.cursor != in.anchor; }

// M is the mock-test type only on a mock-test sheet; the joined value adds the level.
QString mock_type_of(const MacroInput& in) { return in.type.contains(MOCK_MARK) ? in.mock_type : QString(); }
QString joined_mock(const MacroInput& in) {
    const QString m = mock_type_of(in);
    return m.isEmpty() ? QString() : m + QLatin1Char('_') + in.mock_level;
}

bool any_contains(const QString& t, const QString& p, const QString& m, const QString& what) {
    return t.contains(what) || p.contains(what) || m.contains(what);
}

// Where the line holding `offset` begins (a search from -1 would run from the end of the text).
int line_start_of(const QString& text, int offset) {
    return offset > 0 ? static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1 : 0;
}

// The line and column of `offset` in `before` carried into `after`; the end of `after` when that
// line is too short or missing.
std::pair<int, ViewRestore> same_line_and_column(const QString& before, int offset, const QString& after) {
    const int line_start = line_start_of(before, offset);
    const int line = before.left(line_start).count(QLatin1Char('\n'));
    const int column = offset - line_start;
    const QStringList lines = after.split(QLatin1Char('\n'));
    if (line < lines.size() && column <= lines[line].size()) {
        int pos = 0;
        for (int i = 0; i < line; ++i) pos += lines[i].size() + 1;
        return {pos + column, ViewRestore::Scroll};
    }
    return {static_cast<int>(after.size()), ViewRestore::EnsureVisible};
}

void restore_cursor(MacroResult& r, const MacroInput& in, const QString& new_question) {
    const auto [pos, view] = same_line_and_column(in.question, in.cursor, new_question);
    r.cursor = pos;
    r.anchor = pos;
    r.view = view;
}

void set_if_changed(std::optional<QString>& slot, const QString& before, const QString& after) {
    if (before != after) slot = after;
}

// ---- numerals in lines ----

// The line begins with this numeral, leading spaces aside.
bool line_begins_with(const QString& line, QChar n) {
    int i = 0;
    while (i < line.size() && line[i].isSpace()) ++i;
    return i < line.size() && line[i] == n;
}
int leading_number(const QString& line) {
    int i = 0;
    while (i < line.size() && line[i].isSpace()) ++i;
    return i < line.size() ? circled_num_to_int(line[i]) : 0;
}
// Lines with a leading numeral in the order of their numbers, the rest after them in their order.
QStringList sorted_by_numeral(const QStringList& lines) {
    QStringList numbered, plain;
    for (const QString& l : lines) (leading_number(l) ? numbered : plain) << l;
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const QString& a, const QString& b) { return leading_number(a) < leading_number(b); });
    return numbered + plain;
}
QStringList lines_of(const QString& text) {
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}
QStringList without_lines_of(const QStringList& lines, QChar n) {
    QStringList out;
    for (const QString& l : lines)
        if (!line_begins_with(l, n)) out << l;
    return out;
}

// Numerals of the answer box first, in the order of their numbers; other characters after them.
QString ordered_answer(const QString& answer) {
    QString numerals, rest;
    for (QChar c : answer) (is_circled(c) ? numerals : rest) += c;
    std::stable_sort(numerals.begin(), numerals.end(),
                     [](QChar a, QChar b) { return circled_num_to_int(a) < circled_num_to_int(b); });
    return numerals + rest;
}

// ---- choices at the cursor ----

struct Found {
    int start = -1, end = -1;  // [start, end)
    QChar numeral;
    QString content;
    bool ok() const { return start >= 0; }
};

// The first stretch numeral, `open`, content, `close` whose start or end is at or around c.
// The content holds no line break and no `close`; `non_empty` refuses an empty one.
Found choice_at(const QString& text, int c, QChar open, QChar close, bool non_empty) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (!is_circled(text[i]) || text[i + 1] != open) continue;
        int j = i + 2;
        while (j < text.size() && text[j] != close && text[j] != u'\n') ++j;
        if (j >= text.size() || text[j] != close) continue;
        if (non_empty && j == i + 2) continue;
        const int end = j + 1;
        if (i <= c && c <= end) return {i, end, text[i], text.mid(i + 2, j - i - 2)};
    }
    return {};
}

// The text after the first ">" up to a second ">" if any, trimmed; nothing without ">".
std::optional<QString> form_after_arrow(const QString& text) {
    const int gt = text.indexOf(QLatin1Char('>'));
    if (gt < 0) return std::nullopt;
    const int second = text.indexOf(QLatin1Char('>'), gt + 1);
    return text.mid(gt + 1, second < 0 ? -1 : second - gt - 1).trimmed();
}

// The Hard rule: the lines of N go; the last of them with a ">" gives the correct form.
struct FormFromLines {
    std::optional<QString> form;
    QStringList kept;
};
FormFromLines form_from_lines_of(const QString& explanation, QChar n) {
    FormFromLines out;
    for (const QString& l : lines_of(explanation)) {
        if (!line_begins_with(l, n)) {
            out.kept << l;
            continue;
        }
        if (const auto f = form_after_arrow(l)) out.form = f;
    }
    return out;
}

// ---- pairs ----

struct PairMarks {
    QString opening, middle, closing;
    int cursor_step = 0;  // from the end of the first part to just before the middle's last space
};
PairMarks pair_marks(MacroMode mode) {
    if (mode == MacroMode::GrammarPair) return {QStringLiteral("❮ "), QStringLiteral(" / "), QStringLiteral(" ❯"), 2};
    return {QStringLiteral("❮ ■ "), QStringLiteral(" / □ "), QStringLiteral(" ❯"), 4};
}
bool is_pair_mode(MacroMode m) {
    return m == MacroMode::GrammarPair || m == MacroMode::VocabularyPair || m == MacroMode::NumberedVocabularyPair;
}
bool is_choice_mode(MacroMode m) { return m == MacroMode::GrammarChoice || m == MacroMode::VocabularyChoice; }

// Complete pairs "❮" … the next "❯", as [start, end).
std::vector<std::pair<int, int>> pairs_in(const QString& text) {
    std::vector<std::pair<int, int>> out;
    int i = text.indexOf(OPEN_MARK);
    while (i >= 0) {
        const int j = text.indexOf(CLOSE_MARK, i + 1);
        if (j < 0) break;
        out.emplace_back(i, j + 1);
        i = text.indexOf(OPEN_MARK, j + 1);
    }
    return out;
}

const QRegularExpression& list_item_re() {
    static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)([^()]*)"));
    return re;
}
const QRegularExpression& pair_number_re() {
    static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)(?=❮)"));
    return re;
}
QString written_items(const QStringList& items) {
    QStringList parts;
    for (int i = 0; i < items.size(); ++i) parts << QStringLiteral("(%1) %2").arg(i + 1).arg(items[i]);
    return parts.join(QLatin1Char(' '));
}

// Pair numbers and the original-words tail after a pair was written at `p`.
void number_pairs(MacroResult& r, QString text, int p, const QString& word) {
    int n = 1;
    for (const auto& [s, e] : pairs_in(text))
        if (e <= p) ++n;
    const int tail = text.indexOf(ORIGINAL_WORDS);
    if (tail < 0) {
        text.insert(p, QStringLiteral("(1)"));
        text += QStringLiteral("\n") + ORIGINAL_WORDS + QStringLiteral("\n(1) ") + word;
        r.question = text;
        r.anchor = *r.anchor + 3;
        r.cursor = *r.cursor + 3;
        return;
    }
    int list_start = tail + ORIGINAL_WORDS.size();
    while (list_start < text.size() && text[list_start].isSpace()) ++list_start;
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    const QRegularExpressionMatch bm = blank.match(text, list_start);
    const int list_end = bm.hasMatch() ? bm.capturedStart() : static_cast<int>(text.size());
    const int tail_end = bm.hasMatch() ? bm.capturedEnd() : static_cast<int>(text.size());
    QStringList items;
    auto it = list_item_re().globalMatch(text.mid(list_start, list_end - list_start));
    while (it.hasNext()) items << it.next().captured(2).trimmed();
    items.insert(std::clamp(n - 1, 0, static_cast<int>(items.size())), word);

    QString main = text.left(tail);
    const QString after = text.mid(tail_end);
    main.remove(pair_number_re());
    QString numbered;
    int k = 0, last = 0;
    for (const auto& [s, e] : pairs_in(main)) {
        numbered += main.mid(last, s - last) + QStringLiteral("(%1)").arg(++k);
        last = s;
    }
    numbered += main.mid(last);
    QString result = numbered + ORIGINAL_WORDS + QLatin1Char('\n') + written_items(items) + QLatin1Char('\n') + after;
    while (!result.isEmpty() && result.back().isSpace()) result.chop(1);
    r.question = result;
    // The wrong choice of pair n, selected.
    const auto pairs = pairs_in(result);
    if (n - 1 < static_cast<int>(pairs.size())) {
        const auto [s, e] = pairs[n - 1];
        int a = result.indexOf(EMPTY, s);
        if (a < 0 || a >= e) a = s;
        else ++a;
        int b = e - 1;
        while (a < b && result[a].isSpace()) ++a;
        while (b > a && result[b - 1].isSpace()) --b;
        r.anchor = a;
        r.cursor = b;
    }
}

// Start of the word for F1 without a selection.
int f1_word_start(const QString& t, int c) {
    int ws = c - 1;
    while (ws >= 0 && !t[ws].isSpace()) --ws;
    if (t.mid(ws + 1, c - ws - 1).contains(QLatin1Char('-'))) return ws + 1;
    int s = c;
    while (s > 0 && !t[s - 1].isSpace() && t[s - 1] != u'\'' && t[s - 1] != u'"' && t[s - 1] != u'-') --s;
    return s;
}

MacroResult f1_pair(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const PairMarks m = pair_marks(mode);
    QString t = in.question;
    int p = 0;
    QString word;
    if (has_selection(in)) {
        p = selection_start(in);
        word = t.mid(p, selection_end(in) - p);
        t.replace(p, word.size(), m.opening + word + m.middle + word + m.closing);
        r.anchor = p + m.opening.size() + word.size() + m.middle.size();
        r.cursor = *r.anchor + word.size();
    } else {
        p = f1_word_start(t, in.cursor);
        t.insert(p, m.opening);
        const int ws = p + m.opening.size();
        int we = ws;
        if (ws < t.size() && is_word_char(t, ws)) {
            int run = ws;
            while (run < t.size() && in_run_set(t, run)) ++run;
            we = run;
            while (we > ws && !is_word_char(t, we - 1)) --we;
        }
        word = t.mid(ws, we - ws);
        t.insert(we, m.middle + word + m.closing);
        const auto [a, c] = select_next_word(t, we + m.cursor_step);
        r.anchor = a;
        r.cursor = c;
    }
    r.question = t;
    r.view = ViewRestore::EnsureVisible;
    if (mode == MacroMode::NumberedVocabularyPair) number_pairs(r, t, p, word);
    r.state.macro = true;
    return r;
}

MacroResult f2_pair(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const PairMarks m = pair_marks(mode);
    QString t = in.question;
    int p = in.cursor;
    while (p > 0 && !t[p - 1].isSpace() && t[p - 1] != u'\'') --p;
    t.insert(p, m.opening);
    const int after_opening = p + m.opening.size();
    int i = after_opening;
    while (i < t.size() && t[i].isSpace()) ++i;
    int end = after_opening;
    QString phrase;
    const int r1s = i;
    while (i < t.size() && word_or_apostrophe(t, i)) ++i;
    if (i > r1s) {
        const QString first = t.mid(r1s, i - r1s);
        phrase = first;
        end = i;
        int j = i;
        while (j < t.size() && t[j].isSpace()) ++j;
        const int r2s = j;
        while (j < t.size() && word_or_apostrophe(t, j)) ++j;
        if (r2s > i && j > r2s) {
            phrase = first + QLatin1Char(' ') + t.mid(r2s, j - r2s);
            end = j;
        }
    }
    t.insert(end, m.middle + phrase + m.closing);
    const auto [a, c] = select_next_two_words(t, end + m.cursor_step);
    r.question = t;
    r.anchor = a;
    r.cursor = c;
    r.view = ViewRestore::EnsureVisible;
    r.state.macro = true;
    if (mode == MacroMode::NumberedVocabularyPair) number_pairs(r, t, p, phrase);
    return r;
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

MacroResult f2_choice(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const QString& A = in.state.clipboard_A;
    if (A.isEmpty()) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_PHRASE);
        return r;
    }
    const int c = in.cursor;
    QString q = in.question, answer = in.answer, expl = in.explanation;
    const int L = c > 0 ? q.lastIndexOf(QLatin1Char('['), c - 1) : -1;
    if (L < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_OPEN_BRACKET);
        return r;
    }
    const int R = q.indexOf(QLatin1Char(']'), c);
    if (R < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_CLOSE_BRACKET);
        return r;
    }
    const QString B = q.mid(L + 1, R - L - 1);
    r.state.clipboard_B = B;

    // A bracket that already carries its numeral keeps it: numbering it again would write a
    // second numeral and raise the rest.
    const bool renumbering = L > 0 && is_circled(q[L - 1]);
    QChar N;
    if (renumbering) {
        N = q[L - 1];
    } else {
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
        if (before >= 0 && after >= 0 && na == nb + 1) {
            N = q[after];
            q = renumber_circled_numbers(q, na, +1);
            answer = renumber_circled_numbers(answer, na, +1);
            expl = renumber_circled_numbers(expl, na, +1);
        } else if (before < 0 && na == 1) {
            N = q[after];
            q = renumber_circled_numbers(q, 1, +1);
            answer = renumber_circled_numbers(answer, 1, +1);
            expl = renumber_circled_numbers(expl, 1, +1);
        } else {
            const std::optional<QString> free = find_smallest_unused_number(fetch_circled_numbers(in.question));
            if (!free) {
                message(r, MacroMessage::Kind::Error, TITLE_ERROR, ALL_CIRCLED_NUMBERS_USED);
                message(r, MacroMessage::Kind::Error, TITLE_ERROR, NO_MORE_NUMBERS);
                return r;
            }
            N = free->at(0);
        }
    }
    const QString choice = QString(N) + QLatin1Char('[') + B + QLatin1Char(']');
    if (renumbering)
        q.replace(L - 1, R - L + 2, choice);
    else
        q.replace(L, R - L + 1, choice);
    auto add_answer = [&] {
        if (!answer.contains(N)) answer += N;
        answer = ordered_answer(answer);
    };

    if (mode == MacroMode::GrammarChoice && B != A) {
        add_answer();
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
        if (renumbering) lines = without_lines_of(lines, N);
        lines << QString(N) + QLatin1Char(' ') + B + QStringLiteral(" > ") + A;
        expl = sorted_by_numeral(lines).join(QLatin1Char('\n'));
    } else if (mode == MacroMode::VocabularyChoice) {
        Sections s = read_sections(expl);
        if (renumbering) {
            s.corrections = without_lines_of(s.corrections, N);
            s.explanations = without_lines_of(s.explanations, N);
            s.originals = without_lines_of(s.originals, N);
        }
        const QString n(N);
        if (B != A && !in.state.어휘2단계동의어변경flag) {
            add_answer();
            const int at = q.indexOf(choice);
            if (at >= 0) q.replace(at, choice.size(), n + QLatin1Char('<') + B + QLatin1Char('>'));
            s.corrections << n + QLatin1Char(' ') + B + QStringLiteral(" → ") + A;
            s.explanations << n + QStringLiteral(" 문맥상 ") + B + QStringLiteral("를 ") + A + QStringLiteral("로 바꾸어야 한다.");
        } else if (B != A) {
            s.originals << n + QLatin1Char(' ') + B + QStringLiteral(" = ") + A;
        } else {
            s.originals << n + QStringLiteral(" 원문 단어 그대로");
        }
        expl = written_sections(s);
    }
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    restore_cursor(r, in, q);
    return r;
}

// ---- F3 ----

MacroResult f3_pair(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const QString& t = in.question;
    const int c = in.cursor;
    const int open = c > 0 ? t.lastIndexOf(OPEN_MARK, c - 1) : -1;
    const int closed = c > 0 ? t.lastIndexOf(CLOSE_MARK, c - 1) : -1;
    if (closed >= 0 && closed > open) return r;
    const int end = t.indexOf(CLOSE_MARK, c);
    if (open < 0 || end < 0) return r;
    const QString pair = t.mid(open, end - open + 1);
    const int slash = pair.indexOf(QLatin1Char('/'));
    if (slash < 0) return r;
    QString kept;
    if (mode == MacroMode::VocabularyPair) {
        const int sq = pair.indexOf(FILLED);
        if (sq < 0 || sq > slash) return r;
        kept = pair.mid(sq + 1, slash - sq - 1).trimmed();
    } else {
        kept = pair.mid(1, slash - 1).trimmed();
    }
    QString q = t;
    q.replace(open, pair.size(), kept);
    r.question = q;
    r.cursor = r.anchor = open + kept.size();
    return r;
}

MacroResult f3_numbered_pair(const MacroInput& in) {
    MacroResult r = start(in);
    const QString& t = in.question;
    const int c = in.cursor;
    static const QRegularExpression numbered(QStringLiteral("\\((\\d+)\\)❮[^❯]*❯"));
    QRegularExpressionMatch found;
    auto it = numbered.globalMatch(t);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() <= c && c <= m.capturedEnd()) {
            found = m;
            break;
        }
    }
    if (!found.hasMatch()) return r;
    const int k = found.captured(1).toInt();
    const QString header = ORIGINAL_WORDS + QLatin1Char('\n');
    if (t.count(header) != 1) return r;
    const int h = t.indexOf(header);
    QString main = t.left(h);
    const QString list = t.mid(h + header.size());
    QStringList items;
    std::optional<QString> word;
    auto li = list_item_re().globalMatch(list);
    while (li.hasNext()) {
        const QRegularExpressionMatch m = li.next();
        const QString item = m.captured(2).trimmed();
        if (!word && m.captured(1).toInt() == k)
            word = item;
        else
            items << item;
    }
    if (!word) return r;
    if (found.capturedStart() >= main.size()) return r;
    main.replace(found.capturedStart(), found.capturedLength(), *word);
    main = renumber_patterns(main, k);
    r.question = main + header + written_items(items);
    int cursor = c;
    if (c > found.capturedStart()) cursor = std::max<int>(found.capturedStart(), c - (found.capturedLength() - word->size()));
    r.cursor = r.anchor = cursor;
    r.view = ViewRestore::EnsureVisible;
    return r;
}

bool hard_rule(const MacroInput& in) {
    return in.type == GRAMMAR2_HARD || in.passage_id.contains(GRAMMAR2) || joined_mock(in).contains(GRAMMAR2_HARD);
}
bool normal_rule(const MacroInput& in) { return in.type == GRAMMAR2_NORMAL || joined_mock(in).contains(GRAMMAR2_NORMAL); }

void not_in_choice(MacroResult& r) { message(r, MacroMessage::Kind::Info, TITLE_INFO, NOT_IN_CHOICE); }

MacroResult f3_grammar_choice(const MacroInput& in) {
    MacroResult r = start(in);
    const Found f = choice_at(in.question, in.cursor, u'[', u']', false);
    if (!f.ok()) {
        not_in_choice(r);
        return r;
    }
    const QChar N = f.numeral;
    const bool was_answer = in.answer.contains(N);
    QString answer = in.answer;
    answer.remove(N);
    std::optional<QString> form;
    QStringList kept = lines_of(in.explanation);
    if (hard_rule(in)) {
        FormFromLines ff = form_from_lines_of(in.explanation, N);
        form = ff.form;
        kept = ff.kept;
    } else if (was_answer && normal_rule(in)) {
        if (!fetch_circled_numbers(answer).isEmpty()) {
            FormFromLines ff = form_from_lines_of(in.explanation, N);
            form = ff.form;
            kept = ff.kept;
        } else {
            form = form_after_arrow(in.explanation);
            kept.clear();
        }
    }
    QString q = in.question;
    QString expl = in.explanation;
    if (form) {
        q.replace(f.start, f.end - f.start, *form);
        expl = kept.join(QLatin1Char('\n'));
    } else {
        q.replace(f.start, f.end - f.start, f.content);
    }
    const int n = circled_num_to_int(N);
    q = renumber_circled_numbers(q, n, -1);
    answer = renumber_circled_numbers(answer, n, -1);
    expl = renumber_circled_numbers(expl, n, -1);
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    restore_cursor(r, in, q);
    return r;
}

bool is_header(const QString& line) { return line.contains(EXPLANATION_HEADER) || line.contains(ORIGINAL_WORDS); }

MacroResult f3_vocabulary_choice(const MacroInput& in) {
    MacroResult r = start(in);
    const QString& t = in.question;
    Found f = choice_at(t, in.cursor, u'<', u'>', true);
    const bool answer_choice = f.ok();
    if (!answer_choice) f = choice_at(t, in.cursor, u'[', u']', true);
    if (!f.ok()) return r;
    const QChar N = f.numeral;
    const QStringList lines = lines_of(in.explanation);
    QString replacement;
    if (answer_choice) {
        std::optional<QString> word;
        for (const QString& l : lines)
            if (line_begins_with(l, N) && l.contains(QStringLiteral("→"))) {
                word = l.mid(l.indexOf(QStringLiteral("→")) + 1).trimmed();
                break;
            }
        if (!word) return r;
        replacement = *word;
    } else {
        replacement = f.content;
        bool third = false;
        for (const QString& l : lines) {
            if (l.trimmed() == ORIGINAL_WORDS) {
                third = true;
                continue;
            }
            if (!third || !line_begins_with(l, N)) continue;
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                const int second = l.indexOf(QLatin1Char('='), eq + 1);
                replacement = l.mid(eq + 1, second < 0 ? -1 : second - eq - 1).trimmed();
            }
            break;
        }
    }
    QString q = t;
    q.replace(f.start, f.end - f.start, replacement);
    QString answer = in.answer.trimmed();
    answer.remove(N);

    QStringList kept;
    bool third = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (is_header(l)) {
            if (l.contains(ORIGINAL_WORDS)) third = true;
            kept << l;
            continue;
        }
        if (!line_begins_with(l, N)) {
            kept << l;
            continue;
        }
        if (third) continue;  // the third section's line of N goes in both cases
        if (!answer_choice) {
            kept << l;
            continue;
        }
        // The line of N goes, and with it a continuation line right after it.
        if (i + 1 < lines.size()) {
            const QString& next = lines[i + 1];
            if (!next.trimmed().isEmpty() && !is_header(next) && !leading_number(next)) ++i;
        }
    }
    const int n = circled_num_to_int(N);
    q = renumber_in_main_text(q, n);
    answer = renumber_answers(answer, n);
    const QString expl = renumber_explanations(kept.join(QLatin1Char('\n')), n);
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    int cursor = in.cursor;
    if (cursor > f.start) cursor = std::max<int>(f.start, cursor - ((f.end - f.start) - replacement.size()));
    r.cursor = r.anchor = cursor;
    r.view = ViewRestore::EnsureVisible;
    return r;
}

MacroResult f3_word_table(const MacroInput& in) {
    MacroResult r = start(in);
    const QString& t = in.question;
    const int ls = line_start_of(t, in.cursor);
    const int nl = t.indexOf(QLatin1Char('\n'), ls);
    const int le = nl < 0 ? static_cast<int>(t.size()) : nl + 1;
    const QString line = t.mid(ls, le - ls).trimmed();
    static const QRegularExpression header(QStringLiteral(
        "^\\|\\s*English Word\\s*\\|\\s*Korean Translation\\s*\\|\\s*Synonyms\\s*\\|\\s*Antonyms\\s*\\|"));
    static const QRegularExpression rule(QStringLiteral("^\\|(-+\\|){4}"));
    if (header.match(line).hasMatch() || rule.match(line).hasMatch()) {
        message(r, MacroMessage::Kind::Warning, TITLE_WARNING, HEADER_KEPT);
        return r;
    }
    QString q = t;
    q.remove(ls, le - ls);
    set_if_changed(r.question, t, q);
    r.cursor = r.anchor = std::min<int>(ls, q.size());
    return r;
}

// S of F4 and F5: the sheet shown, or on a mock-test sheet the grammar level chosen.
QString grammar_sheet(const MacroInput& in) {
    QString s = in.sheet_shown;
    if (s.contains(MOCK_MARK)) {
        const QString j = in.mock_type.isEmpty() ? QString() : in.mock_type + QLatin1Char('_') + in.mock_level;
        if (j == GRAMMAR2_NORMAL || j == GRAMMAR2_HARD) s = j;
    }
    return s;
}

}  // namespace

// ---- public helpers ----

bool is_word_char(const QString& text, int i) {
    if (i < 0 || i >= text.size()) return false;
    const QChar c = text[i];
    if (c == u'_') return true;
    // A letter outside the basic plane is one character in two halves; each half counts as it.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(c, text[i + 1]));
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return QChar::isLetter(QChar::surrogateToUcs4(text[i - 1], c));
    return c.isLetter() || c.isDigit();
}

bool is_circled(QChar c) { return circled_num_to_int(c) > 0; }

int circled_num_to_int(QChar c) {
    const int i = circled_numbers.indexOf(QString(c));
    return i < 0 ? 0 : i + 1;
}

QString int_to_circled_num(int n) { return n >= 1 && n <= circled_numbers.size() ? circled_numbers[n - 1] : QString(); }

QString renumber_circled_numbers(const QString& text, int from, int delta) {
    QString out = text;
    for (QChar& c : out) {
        const int n = circled_num_to_int(c);
        if (!n) continue;
        if (delta > 0 && n >= from && n < 40) c = int_to_circled_num(n + 1)[0];
        if (delta < 0 && n > from) c = int_to_circled_num(n - 1)[0];
    }
    return out;
}

QString renumber_in_main_text(const QString& text, int removed) {
    QString out = text;
    for (int i = 0; i + 1 < out.size(); ++i) {
        const int n = circled_num_to_int(out[i]);
        if (n > removed && (out[i + 1] == u'<' || out[i + 1] == u'[')) out[i] = int_to_circled_num(n - 1)[0];
    }
    return out;
}

QString renumber_answers(const QString& text, int removed) { return renumber_circled_numbers(text, removed, -1); }

QString renumber_explanations(const QString& text, int removed) {
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        if (i > 0 && out[i - 1] != u'\n') continue;
        const int n = circled_num_to_int(out[i]);
        if (n > removed) out[i] = int_to_circled_num(n - 1)[0];
    }
    return out;
}

QString renumber_patterns(const QString& text, int removed) {
    QString out;
    int last = 0;
    auto it = pair_number_re().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int k = m.captured(1).toInt();
        out += text.mid(last, m.capturedStart() - last);
        out += k > removed ? QStringLiteral("(%1)").arg(k - 1) : m.captured(0);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

MacroMode f1_f2_mode(const QString& t, const QString& p, const QString& m) {
    if (t == GRAMMAR_PAIR_TYPE) return MacroMode::GrammarPair;
    if (t.contains(VOCAB1)) return MacroMode::VocabularyPair;
    if (t.contains(VOCAB2)) return MacroMode::NumberedVocabularyPair;
    if (any_contains(t, p, m, GRAMMAR2)) return MacroMode::GrammarChoice;
    if (any_contains(t, p, m, VOCAB3)) return MacroMode::VocabularyChoice;
    return MacroMode::None;
}

MacroMode f3_mode(const QString& t, const QString& p, const QString& m) {
    if (t == GRAMMAR_PAIR_TYPE) return MacroMode::GrammarPair;
    if (t.contains(VOCAB1)) return MacroMode::VocabularyPair;
    if (any_contains(t, p, m, GRAMMAR2)) return MacroMode::GrammarChoice;
    if (t.contains(VOCAB2)) return MacroMode::NumberedVocabularyPair;
    if (any_contains(t, p, m, VOCAB3)) return MacroMode::VocabularyChoice;
    if (t.contains(WORD_TABLE)) return MacroMode::WordTable;
    return MacroMode::None;
}

std::pair<int, int> select_next_word(const QString& t, int from) {
    int i = std::clamp<int>(from, 0, t.size());
    while (i < t.size() && t[i].isSpace()) ++i;
    const int s = i;
    while (i < t.size() && in_run_set(t, i)) ++i;
    // Nothing to select (an empty copy): the cursor stays where the macro put it.
    if (i == s) return {from, from};
    return {s, i};
}

std::pair<int, int> select_next_two_words(const QString& t, int from) {
    int i = std::clamp<int>(from, 0, t.size());
    while (i < t.size() && t[i].isSpace()) ++i;
    const int s = i;
    while (i < t.size() && word_or_apostrophe(t, i)) ++i;
    const int first_end = i;
    int j = i;
    while (j < t.size() && t[j].isSpace()) ++j;
    const int s2 = j;
    while (j < t.size() && word_or_apostrophe(t, j)) ++j;
    if (first_end > s && s2 > first_end && j > s2) return {s, j};
    if (first_end == s) return {from, from};
    return {s, first_end};
}

// ---- keys ----

MacroResult F1_process_and_select_word(const MacroInput& in) {
    const MacroMode mode = f1_f2_mode(in.type, in.passage_id, mock_type_of(in));
    if (is_pair_mode(mode)) return f1_pair(in, mode);
    if (is_choice_mode(mode)) return f1_choice(in);
    MacroResult r = start(in);
    r.state.macro = true;
    return r;
}

MacroResult F2_process_and_select_two_words(const MacroInput& in) {
    const MacroMode mode = f1_f2_mode(in.type, in.passage_id, mock_type_of(in));
    if (is_pair_mode(mode)) return f2_pair(in, mode);
    if (is_choice_mode(mode)) return f2_choice(in, mode);
    return start(in);
}

MacroResult F2_어휘2단계동의어변경(const MacroInput& in) {
    MacroInput with_synonym = in;
    with_synonym.state.어휘2단계동의어변경flag = true;
    MacroResult r = F2_process_and_select_two_words(with_synonym);
    r.state.어휘2단계동의어변경flag = false;
    return r;
}

MacroResult F3_replace_phrase(const MacroInput& in) {
    const MacroMode mode = f3_mode(in.type, in.passage_id, mock_type_of(in));
    switch (mode) {
    case MacroMode::GrammarPair:
    case MacroMode::VocabularyPair:
        return f3_pair(in, mode);
    case MacroMode::NumberedVocabularyPair:
        return f3_numbered_pair(in);
    case MacroMode::GrammarChoice:
        return f3_grammar_choice(in);
    case MacroMode::VocabularyChoice:
        return f3_vocabulary_choice(in);
    case MacroMode::WordTable:
        return f3_word_table(in);
    case MacroMode::None:
        break;
    }
    return start(in);
}

MacroResult F4_어법2단계(const MacroInput& in) {
    MacroResult r = start(in);
    const QString S = grammar_sheet(in);
    const Found f = choice_at(in.question, in.cursor, u'[', u']', false);
    if (!f.ok()) {
        not_in_choice(r);
        return r;
    }
    const QChar N = f.numeral;
    const QString refused = QString(N) + F4_NOT_ANSWER;
    if (!in.answer.contains(N)) {
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, refused);
        return r;
    }
    QString answer = in.answer;
    answer.remove(N);
    // The correct form is worked out before anything changes: without one nothing does.
    std::optional<QString> form;
    QString expl;
    const bool others_remain = !fetch_circled_numbers(answer).isEmpty();
    if (S == GRAMMAR2_HARD || (S == GRAMMAR2_NORMAL && others_remain)) {
        FormFromLines ff = form_from_lines_of(in.explanation, N);
        form = ff.form;
        expl = ff.kept.join(QLatin1Char('\n'));
    } else if (S == GRAMMAR2_NORMAL) {
        form = form_after_arrow(in.explanation);
    }
    if (!form) {
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, refused);
        return r;
    }
    QString q = in.question;
    q.replace(f.start, f.end - f.start, QString(N) + QLatin1Char('[') + *form + QLatin1Char(']'));
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    restore_cursor(r, in, q);
    return r;
}

MacroResult F5_어법2단계(const MacroInput& in) {
    MacroResult r = start(in);
    const QString S = grammar_sheet(in);
    const QString& q = in.question;
    const int c = in.cursor;
    const int L = c > 0 ? q.lastIndexOf(QLatin1Char('['), c - 1) : -1;
    if (L < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_OPEN_BRACKET);
        return r;
    }
    const int R = q.indexOf(QLatin1Char(']'), c);
    if (R < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_CLOSE_BRACKET);
        return r;
    }
    const QString B = q.mid(L + 1, R - L - 1).trimmed();
    if (B.isEmpty()) {
        message(r, MacroMessage::Kind::Warning, TITLE_WARNING, EMPTY_PHRASE);
        return r;
    }
    const Found f = choice_at(q, c, u'[', u']', false);
    if (!f.ok()) {
        not_in_choice(r);
        return r;
    }
    const QChar N = f.numeral;
    if (!in.answer.contains(N)) {
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, QString(N) + F5_NOT_ANSWER);
        return r;
    }
    QString expl;
    if (S == GRAMMAR2_HARD) {
        const QRegularExpression line_re(QStringLiteral("^\\s*") + QRegularExpression::escape(QString(N)) +
                                         QStringLiteral("\\s*([^>]*?)\\s*>\\s*(.*)$"));
        QStringList out;
        for (const QString& l : lines_of(in.explanation)) {
            const QRegularExpressionMatch m = line_re.match(l);
            out << (m.hasMatch() ? QString(N) + QLatin1Char(' ') + B + QStringLiteral(" > ") + m.captured(2) : l);
        }
        expl = out.join(QLatin1Char('\n'));
    } else if (S == GRAMMAR2_NORMAL) {
        const QString e = in.explanation.trimmed();
        if (e.isEmpty()) {
            message(r, MacroMessage::Kind::Error, TITLE_ERROR, NOTHING_TO_EDIT);
            return r;
        }
        if (e.contains(QLatin1Char('\n')) || !e.contains(QLatin1Char('>'))) {
            message(r, MacroMessage::Kind::Error, TITLE_ERROR, BAD_FORMAT);
            return r;
        }
        QString y = e.mid(e.indexOf(QLatin1Char('>')) + 1);
        while (!y.isEmpty() && y.front().isSpace()) y.remove(0, 1);
        expl = B + QStringLiteral(" > ") + y;
    } else {
        message(r, MacroMessage::Kind::Error, TITLE_ERROR, WRONG_SHEET);
        return r;
    }
    set_if_changed(r.explanation, in.explanation, expl);
    return r;
}

MacroResult move_cursor_to_front_of_selected_word(const MacroInput& in) {
    MacroResult r = start(in);
    r.cursor = r.anchor = selection_start(in);
    r.state.macro = false;
    r.focus_question = false;
    return r;
}

MacroResult unselect_word(const MacroInput& in) {
    MacroResult r = start(in);
    r.cursor = r.anchor = in.cursor;
    r.state.macro = false;
    r.focus_question = false;
    return r;
}

MacroResult general_key_handler(const MacroInput& in, PlainKey key) {
    if (key == PlainKey::F2) return F2_process_and_select_two_words(in);
    if ((key == PlainKey::Left || key == PlainKey::Right) && in.state.macro && has_selection(in))
        return key == PlainKey::Left ? move_cursor_to_front_of_selected_word(in) : unselect_word(in);
    MacroResult r = start(in);
    r.consumed = false;
    r.focus_question = false;
    // Arrow keys without a selection move as usual and keep the after-macro state.
    if (key == PlainKey::Other) r.state.macro = false;
    return r;
}

}  // namespace sorvik::editor

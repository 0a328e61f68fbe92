// The marking keys' shared pieces (see marking_common.h), and the public helpers of
// marking_macros.h: word characters, circled numerals and their renumbering, the selection of
// the next word or two.
#include "editor/marking_common.h"

#include "shared/constants.h"

#include <algorithm>

namespace sorvik::editor {

namespace marking {

namespace {
const QString NO_OPEN_BRACKET = QStringLiteral("커서 위치에 '[' 가 없습니다.");
const QString NO_CLOSE_BRACKET = QStringLiteral("커서 위치에 ']' 가 없습니다.");
}  // namespace

// Quotes and hyphens belong to the run, so "well-known" is selected in one piece. i must be a
// valid index, as t[i] is read without a check.
bool in_run_set(const QString& t, int i) {
    const QChar c = t[i];
    return is_word_char(t, i) || c == u'\'' || c == u'"' || c == u'-';
}
// Unlike in_run_set, a hyphen or a double quote ends the word here.
bool word_or_apostrophe(const QString& t, int i) { return is_word_char(t, i) || t[i] == u'\''; }

// Carries the incoming state over, so a macro that returns early hands it back unchanged.
MacroResult start(const MacroInput& in) {
    MacroResult r;
    r.state = in.state;
    return r;
}

// Appends, so one key can report several messages, kept in the order they were added.
void message(MacroResult& r, MacroMessage::Kind kind, const QString& title, const QString& text) {
    r.messages.push_back({kind, title, text});
}

// The cursor may stand before the anchor when text was selected backwards, hence the min and max.
int selection_start(const MacroInput& in) { return std::min(in.cursor, in.anchor); }
int selection_end(const MacroInput& in) { return std::max(in.cursor, in.anchor); }
bool has_selection(const MacroInput& in) { return in.cursor != in.anchor; }

// Empty unless the type carries the mock mark, whatever in.mock_type holds. joined_mock is then
// empty as well, and the rule tests on it fail.
QString mock_type_of(const MacroInput& in) { return in.type.contains(MOCK_MARK) ? in.mock_type : QString(); }
QString joined_mock(const MacroInput& in) {
    const QString m = mock_type_of(in);
    return m.isEmpty() ? QString() : m + QLatin1Char('_') + in.mock_level;
}

// A search from -1 would run from the end of the text.
int line_start_of(const QString& text, int offset) {
    // Searching from offset - 1 makes an offset that sits on a newline belong to the line it ends:
    // in "ab\ncd", offset 2 gives 0 and offset 3 gives 3.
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

// The slot stays unset when the text came out the same, so a key that ends where it began reports
// no change for that box.
void set_if_changed(std::optional<QString>& slot, const QString& before, const QString& after) {
    if (before != after) slot = after;
}

// ---- numerals in lines ----

bool line_begins_with(const QString& line, QChar n) {
    int i = 0;
    while (i < line.size() && line[i].isSpace()) ++i;
    return i < line.size() && line[i] == n;
}
// 0 stands for a blank line or one without a numeral in front, so callers also use the result as a
// yes or no.
int leading_number(const QString& line) {
    int i = 0;
    while (i < line.size() && line[i].isSpace()) ++i;
    return i < line.size() ? circled_num_to_int(line[i]) : 0;
}
// The stable sort keeps lines with the same numeral in their order; lines without one follow after
// all the numbered ones.
QStringList sorted_by_numeral(const QStringList& lines) {
    QStringList numbered, plain;
    for (const QString& l : lines) (leading_number(l) ? numbered : plain) << l;
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const QString& a, const QString& b) { return leading_number(a) < leading_number(b); });
    return numbered + plain;
}
QStringList lines_of(const QString& text) {
    // Splitting an empty text would give one empty line, which would then be written back as a
    // blank line once others are added.
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}
QStringList without_lines_of(const QStringList& lines, QChar n) {
    QStringList out;
    for (const QString& l : lines)
        if (!line_begins_with(l, n)) out << l;
    return out;
}

const QRegularExpression& pair_number_re() {
    // The lookahead leaves ❮ out of the match, so renumber_patterns replaces just the
    // parenthesised number.
    static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)(?=❮)"));
    return re;
}

// The opening bracket must lie before the cursor and the closing one at or after it: for "[go]" at
// offset 0, cursors 1 to 3 work. The message is added here, so callers can simply return on
// nullopt.
std::optional<Brackets> brackets_around(MacroResult& r, const QString& text, int cursor) {
    Brackets b;
    b.open = cursor > 0 ? static_cast<int>(text.lastIndexOf(QLatin1Char('['), cursor - 1)) : -1;
    if (b.open < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_OPEN_BRACKET);
        return std::nullopt;
    }
    b.close = static_cast<int>(text.indexOf(QLatin1Char(']'), cursor));
    if (b.close < 0) {
        message(r, MacroMessage::Kind::Info, TITLE_INFO, NO_CLOSE_BRACKET);
        return std::nullopt;
    }
    return b;
}

}  // namespace marking

// ---- public helpers ----

using namespace marking;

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

// The number is the position in circled_numbers plus one, which leaves 0 free to mean "not a
// circled numeral".
int circled_num_to_int(QChar c) {
    const int i = circled_numbers.indexOf(QString(c));
    return i < 0 ? 0 : i + 1;
}

// Empty outside the range. The renumbering functions read element 0 of the result, so they must
// pass a number that exists.
QString int_to_circled_num(int n) { return n >= 1 && n <= circled_numbers.size() ? circled_numbers[n - 1] : QString(); }

// Only the sign of delta counts; the step is one. Raising includes `from`: from ② on, ②③ becomes
// ③④ and ② is free for a new choice. Lowering starts above `from`, which the caller has already
// taken out. Lowering needs a `from` of at least 1, or ① would have no numeral to move to.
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
        // A numeral counts as a choice just when a bracket follows it: with 2 removed, "③ and
        // ④<x>" becomes "③ and ③<x>".
        if (n > removed && (out[i + 1] == u'<' || out[i + 1] == u'[')) out[i] = int_to_circled_num(n - 1)[0];
    }
    return out;
}

QString renumber_answers(const QString& text, int removed) { return renumber_circled_numbers(text, removed, -1); }

QString renumber_explanations(const QString& text, int removed) {
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        // Skips everything but the first character of each line, so a numeral mentioned within an
        // explanation keeps its value.
        if (i > 0 && out[i - 1] != u'\n') continue;
        const int n = circled_num_to_int(out[i]);
        if (n > removed) out[i] = int_to_circled_num(n - 1)[0];
    }
    return out;
}

// Rebuilds the text piece by piece instead of editing in place because the length can change, as
// when "(10)❮" becomes "(9)❮". Numbers up to the removed one are copied as found.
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

// Returns [start, end) after skipping spaces: "  well-known, x" from 0 gives {2, 12}.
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
    // Both words are taken only if whitespace alone separates them: "go  home now" gives {0, 8},
    // but in "go, home" the comma stops the search and the result is {0, 2}.
    if (first_end > s && s2 > first_end && j > s2) return {s, j};
    if (first_end == s) return {from, from};
    return {s, first_end};
}

}  // namespace sorvik::editor

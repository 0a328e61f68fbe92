// The marking keys that edit a choice already made: F3 removes the grammar or vocabulary choice
// at the cursor (the passage's text back in its place, its answer and explanation lines gone,
// the numbering closed) or a word-table line; F4 turns a grammar answer choice back into a
// correct-form choice; F5 rewrites the wrong form in that choice's explanation line.
#include "editor/marking_common.h"

#include "shared/circled_numerals.h"

#include <algorithm>

namespace sorvik::editor {

namespace marking {

namespace {

// Compared whole with the sheet or type name, and also with the mock type and level joined by "_",
// so the underscore spelling here has to match what joined_mock and grammar_sheet build.
const QString GRAMMAR2_HARD = QStringLiteral("어법2단계_Hard");
const QString GRAMMAR2_NORMAL = QStringLiteral("어법2단계_Normal");
const QString NOT_IN_CHOICE = QStringLiteral("Cursor is not inside a bracket with a circled number.");
const QString HEADER_KEPT = QStringLiteral("헤더는 삭제할 수 없습니다");
// Starts with a particle because the callers put the numeral in front of it: for ② the message
// opens "②는".
const QString F4_NOT_ANSWER = QStringLiteral("는 정답 선지가 아니므로 원래 형태로 되돌릴 수 없습니다.");
const QString F5_NOT_ANSWER = QStringLiteral("는 정답 선지가 아니므로 해설지를 수정할 수 없습니다.");
const QString EMPTY_PHRASE = QStringLiteral("선택된 어구가 비어 있습니다.");
const QString NOTHING_TO_EDIT = QStringLiteral("수정할 내용이 없습니다.");
const QString BAD_FORMAT = QStringLiteral("수정 형식이 올바르지 않습니다.");
const QString WRONG_SHEET = QStringLiteral("해당 조건에 맞는 sheet_name이 아닙니다.");

// A start of -1 means no choice was found. The range covers the numeral and both brackets, so
// replacing [start, end) swaps the whole choice, while content is just the text between the
// brackets.
struct Found {
    int start = -1, end = -1;  // [start, end)
    QChar numeral;
    QString content;
    bool ok() const { return start >= 0; }
};

// The first stretch numeral, `open`, content, `close` whose start or end is at or around c.
// The content holds no line break and no `close`; `non_empty` refuses an empty one.
Found choice_at(const QString& text, int c, QChar open, QChar close, bool non_empty) {
    // Both ends count as inside: in "a ①[go] b" the choice is [2, 7) and any cursor from 2 to 7
    // finds it. Where two choices touch, the left one wins because the scan returns the first hit.
    // A bracket left open on its line is passed over and the scan goes on.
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
// A line of n leaves kept even when it has no ">", so form can stay unset while lines were
// dropped. Callers must therefore look at form before they use kept.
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

// One match out of the three is enough, and f3_grammar_choice asks this before normal_rule, so the
// passage id alone can select the Hard handling whatever in.type says.
bool hard_rule(const MacroInput& in) {
    return in.type == GRAMMAR2_HARD || in.passage_id.contains(GRAMMAR2) || joined_mock(in).contains(GRAMMAR2_HARD);
}
bool normal_rule(const MacroInput& in) { return in.type == GRAMMAR2_NORMAL || joined_mock(in).contains(GRAMMAR2_NORMAL); }

void not_in_choice(MacroResult& r) { message(r, MacroMessage::Kind::Info, TITLE_INFO, NOT_IN_CHOICE); }

bool is_header(const QString& line) { return line.contains(EXPLANATION_HEADER) || line.contains(ORIGINAL_WORDS); }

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

// Works on copies of the three boxes and writes them to the result at the end. The correct form
// comes from the explanation under the Hard or Normal rule; when neither yields one, the bracket's
// own text goes back and the explanation loses no line.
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
    // Taken out before the Normal rule counts numerals, so that count below sees just the other
    // answers.
    answer.remove(N);
    std::optional<QString> form;
    QStringList kept = lines_of(in.explanation);
    if (hard_rule(in)) {
        FormFromLines ff = form_from_lines_of(in.explanation, N);
        form = ff.form;
        kept = ff.kept;
    } else if (was_answer && normal_rule(in)) {
        // With other answers left, the explanation has a numbered line for each, and the line of N
        // is picked out. With none left, the whole box is read as one correction that may lack a
        // numeral: "goes > go" gives "go" and the box is emptied.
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
    // The removed number closes up in all three boxes: after ② goes, ③ becomes ② and ④ becomes ③.
    // Numerals up to N stay as they are.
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

// Angle brackets mark an answer and square ones an ordinary choice, so the answer form is tried
// first. The original word is found before any box is changed, and an answer without its "→" line
// returns with nothing altered and no message.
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
        // The first line of N with an arrow decides: "② big → large" gives "large".
        for (const QString& l : lines)
            if (line_begins_with(l, N) && l.contains(QStringLiteral("→"))) {
                word = l.mid(l.indexOf(QStringLiteral("→")) + 1).trimmed();
                break;
            }
        if (!word) return r;
        replacement = *word;
    } else {
        // The bracket's own text is the original word unless the original-words section says
        // otherwise. There "③ big = large" means a synonym was entered, so "large" goes back; a
        // line of N without "=" leaves the text as it is. The search ends at the first line of N
        // in that section.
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
    // Filters the lines by section. Headers stay; in the original-words section the line of N goes
    // for both kinds of choice, while before it the line goes just for an answer choice.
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
            // A continuation is a non-blank line that is no header and has no leading numeral.
            // Without those three tests the next choice's line or a section header would be
            // swallowed too.
            const QString& next = lines[i + 1];
            if (!next.trimmed().isEmpty() && !is_header(next) && !leading_number(next)) ++i;
        }
    }
    // Narrower renumbering than for grammar: in the passage just numerals directly before a
    // bracket move, in the explanation just those that open a line, so numerals inside running
    // text are left alone.
    const int n = circled_num_to_int(N);
    q = renumber_in_main_text(q, n);
    answer = renumber_answers(answer, n);
    const QString expl = renumber_explanations(kept.join(QLatin1Char('\n')), n);
    set_if_changed(r.question, in.question, q);
    set_if_changed(r.answer, in.answer, answer);
    set_if_changed(r.explanation, in.explanation, expl);
    int cursor = in.cursor;
    // Shifts the cursor by the change in length but not past the choice's start. With "①<big>" at
    // 10 replaced by "large", a cursor at 16 becomes 16 - (6 - 5) = 15, the end of the word.
    // Renumbering swaps one character for one, so it does not disturb this offset.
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
    // The line's own newline is removed with it, so no blank row stays in the table. A last line
    // without one ends at the text's end.
    const int le = nl < 0 ? static_cast<int>(t.size()) : nl + 1;
    const QString line = t.mid(ls, le - ls).trimmed();
    static const QRegularExpression header(QStringLiteral(
        "^\\|\\s*English Word\\s*\\|\\s*Korean Translation\\s*\\|\\s*Synonyms\\s*\\|\\s*Antonyms\\s*\\|"));
    static const QRegularExpression rule(QStringLiteral("^\\|(-+\\|){4}"));
    // Both patterns are anchored at the left and run on the trimmed line, so an indented header
    // row or a "|---|---|---|---|" row is protected too.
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

}  // namespace marking

using namespace marking;

// The bracket keeps its numeral and gets the correct form: "②[goes]" with the line "② goes > go"
// becomes "②[go]". Since the choice itself stays, nothing is renumbered, unlike F3.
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

// The bracket's present text is the new wrong form, and the explanation is rewritten to match it;
// the question and answer boxes are not touched. Two lookups are needed: brackets_around supplies
// the text and choice_at the numeral.
MacroResult F5_어법2단계(const MacroInput& in) {
    MacroResult r = start(in);
    const QString S = grammar_sheet(in);
    const QString& q = in.question;
    const int c = in.cursor;
    const std::optional<Brackets> br = brackets_around(r, q, c);
    // brackets_around has already put its message in r.
    if (!br) return r;
    const QString B = q.mid(br->open + 1, br->close - br->open - 1).trimmed();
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
        // The second group takes everything after the first ">", so the correct form survives
        // whatever the old wrong form was. With "gone" in the bracket, "② goes > go" becomes "②
        // gone > go"; lines that do not match pass through unchanged.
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
        // The Normal sheet's explanation is rewritten as one line, so with several lines there
        // would be no telling which to change, and without ">" there is no correct form to keep.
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

}  // namespace sorvik::editor

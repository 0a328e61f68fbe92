// The pair modes of the marking keys: F1 and F2 write a pair "❮ … / … ❯" around a word or two
// (numbered, with the list of original words, on 어휘2단계 sheets), F3 turns the pair at the
// cursor back into the text it kept.
#include "editor/marking_common.h"

#include <algorithm>

namespace sorvik::editor::marking {

namespace {

const QChar OPEN_MARK(0x276E);   // ❮
const QChar CLOSE_MARK(0x276F);  // ❯
const QChar FILLED(0x25A0);      // ■
const QChar EMPTY(0x25A1);       // □

// A pair is written as opening, text, middle, text, closing. The step must match the middle: " / "
// has three units and a step of 2, " / □ " has five and a step of 4, so the search for the next
// word begins at the last space and meets neither slash nor square.
struct PairMarks {
    QString opening, middle, closing;
    int cursor_step = 0;  // from the end of the first part to just before the middle's last space
};
// Vocabulary pairs mark the kept half with ■ and the other with □. f3_pair and number_pairs look
// for these squares, so a change here must be made there too.
PairMarks pair_marks(MacroMode mode) {
    if (mode == MacroMode::GrammarPair) return {QStringLiteral("❮ "), QStringLiteral(" / "), QStringLiteral(" ❯"), 2};
    return {QStringLiteral("❮ ■ "), QStringLiteral(" / □ "), QStringLiteral(" ❯"), 4};
}

// Complete pairs "❮" … the next "❯", as [start, end).
std::vector<std::pair<int, int>> pairs_in(const QString& text) {
    std::vector<std::pair<int, int>> out;
    int i = text.indexOf(OPEN_MARK);
    while (i >= 0) {
        const int j = text.indexOf(CLOSE_MARK, i + 1);
        // An opening mark that is never closed ends the scan. A second "❮" before the "❯" starts
        // no pair of its own.
        if (j < 0) break;
        out.emplace_back(i, j + 1);
        i = text.indexOf(OPEN_MARK, j + 1);
    }
    return out;
}

// An item's text runs to the next parenthesis of either kind or the end, so "(1) big (2) small"
// gives "big " and "small"; callers trim the spaces.
const QRegularExpression& list_item_re() {
    static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)([^()]*)"));
    return re;
}
// Numbers come from the position in the list, so inserting or dropping an item renumbers those
// after it.
QString written_items(const QStringList& items) {
    QStringList parts;
    for (int i = 0; i < items.size(); ++i) parts << QStringLiteral("(%1) %2").arg(i + 1).arg(items[i]);
    return parts.join(QLatin1Char(' '));
}

// Pair numbers and the original-words tail after a pair was written at `p`.
void number_pairs(MacroResult& r, QString text, int p, const QString& word) {
    // The text already holds the new pair, which ends after `p` and so is not counted. With two
    // complete pairs before it, n becomes 3.
    int n = 1;
    for (const auto& [s, e] : pairs_in(text))
        if (e <= p) ++n;
    const int tail = text.indexOf(ORIGINAL_WORDS);
    if (tail < 0) {
        text.insert(p, QStringLiteral("(1)"));
        text += QStringLiteral("\n") + ORIGINAL_WORDS + QStringLiteral("\n(1) ") + word;
        r.question = text;
        // The inserted "(1)" is three units long and stands before the selection. The caller must
        // have set anchor and cursor by now, as both are read here.
        r.anchor = *r.anchor + 3;
        r.cursor = *r.cursor + 3;
        return;
    }
    int list_start = tail + ORIGINAL_WORDS.size();
    while (list_start < text.size() && text[list_start].isSpace()) ++list_start;
    // The list ends at the first blank line, or at the end of the text. White space after the
    // header was skipped first, so a blank line right there does not end it.
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    const QRegularExpressionMatch bm = blank.match(text, list_start);
    const int list_end = bm.hasMatch() ? bm.capturedStart() : static_cast<int>(text.size());
    const int tail_end = bm.hasMatch() ? bm.capturedEnd() : static_cast<int>(text.size());
    QStringList items;
    auto it = list_item_re().globalMatch(text.mid(list_start, list_end - list_start));
    while (it.hasNext()) items << it.next().captured(2).trimmed();
    // The word takes the place its pair has in the text. The clamp covers a list shorter than the
    // pairs: with n = 3 and one item, the word goes to index 1.
    items.insert(std::clamp(n - 1, 0, static_cast<int>(items.size())), word);

    QString main = text.left(tail);
    const QString after = text.mid(tail_end);
    // Old numbers go first and all pairs are counted afresh, so a pair put between (1) and (2)
    // becomes (2) and the old (2) becomes (3).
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
    // Removing and writing numbers moved the offsets, so the pair is looked up again in the
    // finished text. In "(1)❮ ■ big / □ big ❯" the range after □ and before ❯ is trimmed to the
    // second "big".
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
    // With a hyphen between the last white space and the cursor, the whole compound is taken: a
    // cursor inside "known" of "well-known" starts at "well". Otherwise the walk below also stops
    // at quotes and apostrophes, leaving an opening quote outside the pair.
    if (t.mid(ws + 1, c - ws - 1).contains(QLatin1Char('-'))) return ws + 1;
    int s = c;
    while (s > 0 && !t[s - 1].isSpace() && t[s - 1] != u'\'' && t[s - 1] != u'"' && t[s - 1] != u'-') --s;
    return s;
}

}  // namespace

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
        // Points at the second copy. For "big" selected at 5 in grammar mode the anchor is 5 + 2 +
        // 3 + 3 = 13 and the cursor 16.
        r.anchor = p + m.opening.size() + word.size() + m.middle.size();
        r.cursor = *r.anchor + word.size();
    } else {
        p = f1_word_start(t, in.cursor);
        t.insert(p, m.opening);
        const int ws = p + m.opening.size();
        int we = ws;
        // If no word character follows, the word stays empty. Otherwise the run may hold quotes
        // and hyphens, and the loop below drops them from its end: big" gives big, while
        // well-known stays whole.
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
    // This must come after question, anchor and cursor are set, since number_pairs shifts or
    // replaces them.
    if (mode == MacroMode::NumberedVocabularyPair) number_pairs(r, t, p, word);
    r.state.macro = true;
    return r;
}

MacroResult f2_pair(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const PairMarks m = pair_marks(mode);
    QString t = in.question;
    // F2 works from the cursor and ignores a selection. Unlike F1, it walks back over hyphens and
    // double quotes, stopping at white space or an apostrophe.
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
        // The second word counts only when white space alone separates it from the first. In "big,
        // red" the comma ends the run, so the phrase is just "big".
        if (r2s > i && j > r2s) {
            // The copy has a single space between the words, while the first half keeps the
            // spacing of the text.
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

// ---- F3 ----

MacroResult f3_pair(const MacroInput& in, MacroMode mode) {
    MacroResult r = start(in);
    const QString& t = in.question;
    const int c = in.cursor;
    // The guard matters at the start of the text, where c - 1 would be -1, which lastIndexOf takes
    // as the last character.
    const int open = c > 0 ? t.lastIndexOf(OPEN_MARK, c - 1) : -1;
    const int closed = c > 0 ? t.lastIndexOf(CLOSE_MARK, c - 1) : -1;
    // A closing mark nearer than the opening one means the cursor stands outside a pair, as it
    // does right after "❯". Right before "❯" it is still inside.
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
        // In "❮ ■ big / □ small ❯" the square is at 2 and the slash at 8, so five units from 3 are
        // taken and trimmed to "big".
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

// Puts back the word listed under the pair's number, not the pair's first half, then closes the
// gap in both the pair numbers and the list. If the pair, a single header or the item is not
// found, the text stays unchanged.
MacroResult f3_numbered_pair(const MacroInput& in) {
    MacroResult r = start(in);
    const QString& t = in.question;
    const int c = in.cursor;
    static const QRegularExpression numbered(QStringLiteral("\\((\\d+)\\)❮[^❯]*❯"));
    QRegularExpressionMatch found;
    auto it = numbered.globalMatch(t);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Both ends count as inside, so the cursor may stand right before "(" or right after "❯".
        // Where two pairs touch, the earlier one wins.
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
        // The first item numbered k is taken out; a later one with the same number stays in the
        // list.
        if (!word && m.captured(1).toInt() == k)
            word = item;
        else
            items << item;
    }
    if (!word) return r;
    // The match was made on the whole text, so it may lie beyond the header, where `main` has
    // nothing to replace.
    if (found.capturedStart() >= main.size()) return r;
    main.replace(found.capturedStart(), found.capturedLength(), *word);
    // Renumbering follows the replacement because the match's offsets belong to the text before
    // it. With pair 2 gone, (3) becomes (2).
    main = renumber_patterns(main, k);
    r.question = main + header + written_items(items);
    int cursor = c;
    // A cursor behind the pair's start moves back by the length lost, but not past that start. If
    // 22 units become "big", a cursor at their end lands right after the word, and one 10 units in
    // is held at the start.
    if (c > found.capturedStart()) cursor = std::max<int>(found.capturedStart(), c - (found.capturedLength() - word->size()));
    r.cursor = r.anchor = cursor;
    r.view = ViewRestore::EnsureVisible;
    return r;
}

}  // namespace sorvik::editor::marking

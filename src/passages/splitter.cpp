/*
 * Cuts a pasted text into rows of passage number and passage. split_passages() drives it:
 * clean_lines() drops blank and unwanted lines, title_test() settles how a passage-number line is
 * told from a body line, and the mode picks one of three cutters that go through the kept lines in
 * order. The cutters lean on that clean-up, so they meet no blank lines. Nothing is remembered
 * between calls, and a failure comes back as format_error with no rows.
 */
#include "passages/splitter.h"

#include <QStringTokenizer>
#include <algorithm>
#include <iterator>

#include <QHash>

namespace sorvik::passages {

namespace {

// Covers the composed syllable blocks; a lone jamo such as ㄱ (U+3131) falls outside the range.
bool is_hangul_syllable_for_split(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7AF; }

// An empty prefix would match every line; prefix_list() leaves blank entries out, so none gets
// here from the boxes.
bool starts_with_any(const QString& line, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (line.startsWith(p)) return true;
    return false;
}

// Which rule decides passage-number lines in this split.
struct TitleTest {
    // A reference, so the test must not outlive the options it was made from; split_passages()
    // uses both within one call.
    const SplitOptions& options;
    bool manual = false;
    QStringList prefixes;

    bool operator()(const QString& line) const {
        if (manual) return starts_with_any(line, prefixes);
        return is_title(line, options);
    }
};

TitleTest title_test(const SplitOptions& o) {
    TitleTest t{o, false, {}};
    if (o.rule == TitleRule::Manual) {
        t.prefixes = prefix_list(o.manual_prefixes);
        // Whole passages fall back to the automatic rule when no prefix is given; the other modes
        // take the rule as chosen, so no line is a passage-number line then.
        t.manual = o.mode != SplitMode::WholePassages || !t.prefixes.isEmpty();
    }
    return t;
}

SplitResult error(const QString& message) {
    SplitResult r;
    r.format_error = message;
    return r;
}

// Lines [begin, end) joined by line breaks.
QString join_lines(const QStringList& lines, qsizetype begin, qsizetype end) {
    // One line break fewer than there are lines, and 0 for an empty range: three lines need two
    // breaks.
    qsizetype size = end > begin ? end - begin - 1 : 0;
    for (qsizetype i = begin; i < end; ++i) size += lines[i].size();
    QString out;
    out.reserve(size);
    for (qsizetype i = begin; i < end; ++i) {
        if (i > begin) out += QLatin1Char('\n');
        out += lines[i];
    }
    return out;
}

SplitResult split_whole(const QStringList& lines, const TitleTest& title) {
    // A passage's body is the run of lines after its number, kept as a range of `lines`; the
    // lines before the first number open the first passage.
    SplitResult r;
    // Empty until the first passage number is met, which tells the opening lines apart from a
    // body.
    std::optional<QString> current;
    QStringList opening;
    qsizetype body_begin = 0;
    auto body_until = [&](qsizetype end) {
        if (opening.isEmpty()) return join_lines(lines, body_begin, end);
        QStringList all = std::move(opening);
        // Emptied so that just the first passage gets these lines; a moved-from list has no
        // guaranteed content.
        opening.clear();
        all << lines.mid(body_begin, end - body_begin);
        return all.join(QLatin1Char('\n'));
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!title(lines[i])) continue;
        QString id = lines[i];
        id.remove(QLatin1Char('\t'));
        // A row is made when the next number turns up, so two numbers in succession give the first
        // one an empty passage.
        if (current) r.rows.push_back({*current, body_until(i)});
        else opening = lines.mid(0, i);
        current = std::move(id);
        body_begin = i + 1;
    }
    // A last number with nothing after it makes no row unless opening lines still wait for one.
    // For the lines "x", "No. 1" the body starts at 2, the end of the list, but the opening holds
    // "x", so the row is ("No. 1", "x").
    if (current && (body_begin < lines.size() || !opening.isEmpty()))
        r.rows.push_back({*current, body_until(lines.size())});
    if (r.rows.empty()) return error(NO_TITLE_MESSAGE);
    return r;
}

SplitResult split_per_line(const QStringList& lines, const TitleTest& title) {
    // One pass over the lines makes every row with the number of its passage-number text and its
    // line counter, and counts each text's body lines over all its occurrences; the names follow
    // once the counts are known.
    struct Pending {
        int title;    // index into `titles`
        int counter;  // from 1 within one occurrence
    };
    std::vector<Pending> pending;
    pending.reserve(lines.size());
    SplitResult r;
    r.rows.reserve(lines.size());
    QHash<QString, int> number_of;
    QStringList titles;
    std::vector<int> counts;
    int current = -1;
    int counter = 1;
    for (const QString& line : lines) {
        if (title(line)) {
            auto it = number_of.constFind(line);
            if (it == number_of.constEnd()) {
                it = number_of.insert(line, static_cast<int>(titles.size()));
                titles << line;
                counts.push_back(0);
            }
            // The counter restarts at each occurrence while counts[] runs on. If "A" stands twice
            // with one line under each, its count is 2 and both rows are named "A (1)".
            current = it.value();
            counter = 1;
            continue;
        }
        // A body line ahead of the first number fails the whole split; here, unlike in
        // split_whole(), it is not carried into the first passage.
        if (current < 0) return error(NO_FIRST_TITLE_MESSAGE);
        ++counts[current];
        pending.push_back({current, counter++});
        // Pushed in step with `pending`, so row k and pending entry k belong together when the
        // names are filled in below.
        r.rows.push_back({QString(), line.trimmed()});
    }
    if (r.rows.empty()) return error(NO_TITLE_MESSAGE);
    for (size_t k = 0; k < pending.size(); ++k) {
        const Pending& p = pending[k];
        r.rows[k].passage_id = counts[p.title] > 1 ? QStringLiteral("%1 (%2)").arg(titles[p.title]).arg(p.counter)
                                                    : titles[p.title];
    }
    return r;
}

SplitResult split_by_limit(const QStringList& lines, const TitleTest& title, long long limit) {
    const qsizetype n = lines.size();
    // Both are worked out once per line because the look-ahead loops below visit the same lines
    // again.
    std::vector<bool> is_title_line(n);
    std::vector<int> words(n);
    for (qsizetype i = 0; i < n; ++i) {
        is_title_line[i] = title(lines[i]);
        words[i] = word_count(lines[i]);
    }
    SplitResult r;
    bool any_title = false;
    bool any_chunk = false;
    std::optional<QString> current;
    int counter = 0;
    qsizetype i = 0;
    while (i < n) {
        if (is_title_line[i]) {
            any_title = true;
            qsizetype body = 0;
            for (qsizetype j = i + 1; j < n && !is_title_line[j]; ++j) ++body;
            // A number with a single body line makes one unmarked row, whatever the limit. The
            // counter needs no reset: the line after that body is another number or the end of the
            // text.
            if (body == 1) {
                r.rows.push_back({lines[i].trimmed(), lines[i + 1]});
                current = lines[i];
                i += 2;
            } else {
                current = lines[i];
                counter = 0;
                ++i;
            }
            continue;
        }
        // A chunk: this line, then the next ones while the total stays below the limit.
        QStringList chunk{lines[i]};
        long long total = words[i];
        qsizetype j = i;
        // The total is tested before a line is added, so the line that reaches the limit still
        // joins the chunk. With limit 150 and lines of 80, 60, 30 and 40 words, the total goes 80,
        // 140, 170 and stops: the first chunk has three lines, marked (1-3), and the fourth line
        // becomes (4). A limit of 0 or less leaves each line alone.
        while (j + 1 < n && total < limit && !is_title_line[j + 1]) {
            ++j;
            chunk << lines[j];
            total += words[j];
        }
        any_chunk = true;
        if (!current) return error(NO_FIRST_TITLE_MESSAGE);
        const int s = counter + 1;
        // Counts lines, not chunks, so the marks give line positions within the passage.
        counter += static_cast<int>(chunk.size());
        const int e = counter;
        const QString mark = s == e ? QStringLiteral("(%1)").arg(s) : QStringLiteral("(%1-%2)").arg(s).arg(e);
        r.rows.push_back({(*current + QLatin1Char(' ') + mark).trimmed(), chunk.join(QLatin1Char('\n'))});
        i = j + 1;
    }
    // Any line at all sets one of the two flags, so this is the case where the clean-up kept
    // nothing.
    if (!any_title && !any_chunk) return error(NO_TITLE_MESSAGE);
    return r;
}

}  // namespace

QString cleaned_paste(const QString& text) {
    QString t = text;
    t.replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0x2029), QLatin1Char('\n'));
    t.remove(QChar(0x000C));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    return t;
}

// Counts at the step from blank to non-blank, so repeated blanks add nothing and "well-known" is
// one word.
int word_count(const QString& line) {
    int count = 0;
    bool in_word = false;
    for (QChar c : line) {
        const bool space = c.isSpace();
        if (!space && !in_word) ++count;
        in_word = !space;
    }
    return count;
}

QStringList prefix_list(const QString& box_text, bool keep_lines_as_typed) {
    QStringList out;
    // The outer trim comes first, so even with keep_lines_as_typed the first entry loses its
    // leading blanks and the last one its trailing blanks.
    for (const QString& line : box_text.trimmed().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        out << (keep_lines_as_typed ? line : line.trimmed());
    }
    return out;
}

// Empty text, "12.5" and a number too large for long long all give the fallback; a negative number
// is accepted as typed.
long long whole_number_or(const QString& text, long long fallback) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

bool is_title(const QString& line, const SplitOptions& o) {
    const QString t = line.trimmed();
    if (o.no_period && t.endsWith(QLatin1Char('.'))) return false;
    if (o.no_exclamation && t.endsWith(QLatin1Char('!'))) return false;
    if (o.no_question && t.endsWith(QLatin1Char('?'))) return false;
    // Strictly below the limit: with 10, a line of nine words is a passage number and one of ten
    // is body. An entry that is no whole number counts as 10.
    return word_count(line) < whole_number_or(o.title_word_limit, 10);
}

QString normalize_quotations(const QString& line) {
    static constexpr char16_t quotes[] = {0x201C, 0x201D, 0x2018, 0x2019, u'`'};
    QString s = line;  // shared with the line unless a quote is found
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (std::find(std::begin(quotes), std::end(quotes), c) == std::end(quotes)) continue;
        // Writing through s[i] detaches the copy at the first quote found; at() above reads
        // without doing so. One character replaces one, so the length and index stay valid.
        s[i] = c == 0x201C || c == 0x201D ? QLatin1Char('"') : QLatin1Char('\'');
    }
    return s;
}

QStringList get_allowed_prefixes(const SplitOptions& o) {
    QStringList allowed = prefix_list(o.korean_exceptions);
    // Lets Korean passage-number lines survive the Korean-line removal, which runs before the
    // cutters look for them.
    if (o.rule == TitleRule::Manual) allowed << prefix_list(o.manual_prefixes);
    return allowed;
}

// Judged by the first character alone: "1번" opens with a digit and is therefore not Korean here.
bool is_korean_unless_allowed(const QString& line, const QStringList& allowed_prefixes) {
    if (line.isEmpty() || !is_hangul_syllable_for_split(line.front())) return false;
    return !starts_with_any(line, allowed_prefixes);
}

QStringList clean_lines(const QString& text, const SplitOptions& o) {
    // Most pastes hold none of these characters: one look over the text then spares the passes
    // of the replacements.
    QString t = text;
    // The list must name every character that cleaned_paste() and the loop below replace; one left
    // out would stay in a text that holds no other.
    const bool special = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.unicode()) {
        case 0x2028: case 0x2029: case 0x000C: case 0x2013: case 0x200B: case 0x200C: case 0x200D: case 0xFEFF:
            return true;
        default: return false;
        }
    });
    if (special) {
        t = cleaned_paste(text);
        // These zero-width characters are not whitespace to trimmed(), so a line made of them
        // would pass for a filled one, and one at the front would hide a prefix.
        for (char16_t c : {u'\u200B', u'\u200C', u'\u200D', u'\uFEFF'}) t.remove(QChar(c));
    }

    QStringList deletion{QStringLiteral("→")};
    deletion << prefix_list(o.extra_delete_prefixes, true);
    const QStringList allowed = o.delete_korean ? get_allowed_prefixes(o) : QStringList();
    QStringList kept;
    // Lines are looked at in place; only the kept ones become strings of their own.
    for (const QStringView line : QStringTokenizer(t, u'\n')) {
        // The trimmed view serves the tests; a kept line retains its own outer blanks.
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        bool deleted = false;
        for (const QString& p : deletion)
            if (trimmed.startsWith(p)) {
                deleted = true;
                break;
            }
        if (deleted) continue;
        // Done after the deletion prefixes, which are compared with the quotes as pasted, and
        // before the Korean test and the cutters, which see them straight.
        QString straight = normalize_quotations(line.toString());
        if (o.delete_korean && is_korean_unless_allowed(straight, allowed)) continue;
        kept << std::move(straight);
    }
    return kept;
}

SplitResult split_passages(const QString& text, const SplitOptions& o) {
    const QStringList lines = clean_lines(text, o);
    const TitleTest title = title_test(o);
    switch (o.mode) {
    case SplitMode::PerLine: return split_per_line(lines, title);
    case SplitMode::ByWordLimit: return split_by_limit(lines, title, whole_number_or(o.word_limit, 150));
    case SplitMode::WholePassages: break;
    }
    // WholePassages comes here, as does a mode value outside the three named ones.
    return split_whole(lines, title);
}

QString trimmed_lines(const QString& passage) {
    QStringList lines = passage.split(QLatin1Char('\n'));
    for (QString& l : lines) l = l.trimmed();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace sorvik::passages

/*
 * Deletes lines, or markers inside lines, by the rules ticked in DeleteOptions. execute_delete
 * applies the two whole-text rules first and then walks the lines: exceptions are copied
 * untouched, the others pass the line rules in a fixed order, each seeing the line as the earlier
 * ones left it, save for the stem test, which reads the original. Markers are looked up in a
 * MarkerIndex made for each call from tables that build_kinds fills once. delete_refusal is a
 * separate check that execute_delete does not make itself, so the caller has to ask it first.
 */
#include "passages/line_deleter.h"

#include "passages/splitter.h"

#include <QRegularExpression>
#include <QStringTokenizer>
#include <algorithm>
#include <unordered_map>

namespace sorvik::passages {

// Display texts only; matching uses the tables of build_kinds. The order here, the order there and
// the positions in DeleteOptions::kinds must agree.
const std::array<QString, MARKER_KINDS> MARKER_KIND_LABELS = {
    QStringLiteral("1234567890"),
    QStringLiteral("①②③④⑤ ... ⑳"),
    QStringLiteral("❶❷❸❹❺ ... ⓴"),
    QStringLiteral("(1)(2)(3) ... (20) & ( 1 ), ( 2 ) ..."),
    QStringLiteral("(①)(②)(③) ... (⑳) & ( ① ), ( ② ) ..."),
    QStringLiteral("ⒶⒷⒸⒹⒺⒻⒼⒽ ... Ⓩ"),
    QStringLiteral("ⓐⓑⓒⓓⓔⓕⓖⓗ ... ⓩ"),
    QStringLiteral("(A)(B)(C) ... (Z) & ( A ), ( B ) ..."),
    QStringLiteral("(a)(b)(c) ... (z) & ( a ), ( b ) ..."),
    QStringLiteral("㉠㉡㉢㉣㉤㉥㉦㉧㉨㉩㉪㉫㉬㉭"),
    QStringLiteral("㉮㉯㉰㉱㉲㉳㉴㉵㉶㉷㉸㉹㉺㉻"),
    QStringLiteral("(ㄱ)(ㄴ)(ㄷ) ... (ㅎ)) & ( ㄱ ), ( ㄴ ) ..."),
    QStringLiteral("(가)(나)(다) ... (하) & ( 가 ), ( 나 ) ..."),
};

namespace {

// Both ends are included. The last character must lie below 0xFFFF, where the 16-bit counter would
// wrap to zero and the loop would never end.
void add_range(QStringList& out, char16_t first, char16_t last) {
    for (char16_t c = first; c <= last; ++c) out << QString(QChar(c));
}

// Each text in parentheses, tight and with one blank inside each parenthesis.
void add_bracketed(QStringList& out, const QStringList& inner) {
    for (const QString& s : inner) out << QLatin1Char('(') + s + QLatin1Char(')');
    for (const QString& s : inner) out << QStringLiteral("( ") + s + QStringLiteral(" )");
}

// Splits by UTF-16 unit, which is right for the Korean letters passed in here but would cut a
// surrogate pair in two.
QStringList chars(const QString& s) {
    QStringList out;
    for (QChar c : s) out << QString(c);
    return out;
}

// Entry k[n] holds kind n + 1. The order inside a kind does not affect matching, since MarkerIndex
// regroups the markers by first character and length.
std::array<QStringList, MARKER_KINDS> build_kinds() {
    std::array<QStringList, MARKER_KINDS> k;
    add_range(k[0], u'0', u'9');
    // Unicode keeps the circled numbers in separate stretches: 1 to 20 here, then 21 to 35 and 36
    // to 40 in the next two ranges.
    add_range(k[1], 0x2460, 0x2473);
    add_range(k[1], 0x3251, 0x325F);
    add_range(k[1], 0x32B1, 0x32B5);
    add_range(k[2], 0x2776, 0x277F);
    add_range(k[2], 0x24EB, 0x24F4);
    {
        QStringList numbers;
        for (int i = 1; i <= 20; ++i) numbers << QString::number(i);
        add_bracketed(k[3], numbers);
        // Unicode also has "(1)" to "(20)" as single characters, which pasted text may hold in
        // place of the typed forms above.
        add_range(k[3], 0x2474, 0x2487);
    }
    {
        QStringList circled;
        add_range(circled, 0x2460, 0x2473);
        add_bracketed(k[4], circled);
    }
    add_range(k[5], 0x24B6, 0x24CF);
    add_range(k[6], 0x24D0, 0x24E9);
    {
        QStringList upper, lower;
        add_range(upper, u'A', u'Z');
        add_range(lower, u'a', u'z');
        add_bracketed(k[7], upper);
        add_bracketed(k[8], lower);
        add_range(k[8], 0x249C, 0x24B5);
    }
    add_range(k[9], 0x3260, 0x326D);
    add_range(k[10], 0x326E, 0x327B);
    add_bracketed(k[11], chars(QStringLiteral("ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ")));
    add_range(k[11], 0x3200, 0x320D);
    add_bracketed(k[12], chars(QStringLiteral("가나다라마바사아자차카타파하")));
    add_range(k[12], 0x320E, 0x321B);
    return k;
}

// The tables are built on first use and then shared by all calls.
const std::array<QStringList, MARKER_KINDS>& all_kinds() {
    static const std::array<QStringList, MARKER_KINDS> kinds = build_kinds();
    return kinds;
}

// The ticked markers by their first character, longest first, so a bracketed text wins over the
// single character it starts with.
class MarkerIndex {
public:
    explicit MarkerIndex(const std::array<bool, MARKER_KINDS>& ticked) {
        for (int k = 0; k < MARKER_KINDS; ++k)
            if (ticked[k])
                for (const QString& m : all_kinds()[k]) by_first_[m.front().unicode()].push_back(m);
        // The sort makes match return the longest fitting marker, as it stops at the first hit.
        // Being stable, it leaves markers of equal length in kind order.
        for (auto& [c, list] : by_first_)
            std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }

    // Length of the marker that starts at `pos`, 0 when none does.
    qsizetype match(const QString& line, qsizetype pos) const {
        // Reads the character at the position, so callers must make sure it lies inside the line.
        // Most positions end at the next test, because few characters begin a marker.
        auto it = by_first_.find(line.at(pos).unicode());
        if (it == by_first_.end()) return 0;
        for (const QString& m : it->second)
            if (QStringView(line).mid(pos).startsWith(m)) return m.size();
        return 0;
    }

private:
    std::unordered_map<char16_t, std::vector<QString>> by_first_;
};

// Covers complete syllables such as "가" only; single letters such as "ㄱ" lie outside the range.
bool is_hangul_syllable(QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; }

// Returns the line's length when the line is empty or blank, so callers must compare against the
// size before reading that character.
qsizetype first_non_blank(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    return i;
}

// An empty entry would match every text, here and in contains_any_ci, so the lists must not hold
// one.
bool starts_with_any_ci(QStringView text, const QStringList& entries) {
    for (const QString& e : entries)
        if (text.startsWith(e, Qt::CaseInsensitive)) return true;
    return false;
}

bool contains_any_ci(const QString& text, const QStringList& entries) {
    for (const QString& e : entries)
        if (text.contains(e, Qt::CaseInsensitive)) return true;
    return false;
}

// Any run of two or more white space characters becomes one blank, while a single tab stays.
// Needed after markers are cut out: "a ① b" leaves two blanks between the letters.
QString collapse_blanks(const QString& line) {
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"), QRegularExpression::UseUnicodePropertiesOption);
    QString s = line;
    return s.replace(runs, QStringLiteral(" "));
}

}  // namespace

const QStringList& markers_of_kind(int kind) {
    static const QStringList none;
    // Kinds count from 1 and the tables from 0. A number out of range gets the static empty list,
    // so the returned reference stays valid.
    return kind >= 1 && kind <= MARKER_KINDS ? all_kinds()[kind - 1] : none;
}

QStringList default_unwanted_prefixes() {
    return {QStringLiteral("다음 글"), QStringLiteral("주어진 글"), QStringLiteral("밑줄"), QStringLiteral("다음 빈칸"),
            QStringLiteral("글의 흐름"), QStringLiteral("윗 글"), QStringLiteral("윗글"), QStringLiteral("다음 밑줄"),
            QStringLiteral("→")};
}

QStringList default_unwanted_phrases() {
    return {QStringLiteral("내용과 일치하는 것은"), QStringLiteral("내용과 일치하지 않는 것은")};
}

// Counts only the rule switches, not their settings. A new switch has to be added here, or
// delete_refusal turns the user away when it is the only one ticked.
bool DeleteOptions::any_rule() const {
    return double_spaces || empty_lines || trim_lines || korean || english || markers || strings || word_count || stems;
}

std::optional<QString> delete_refusal(const QString& text, const DeleteOptions& options) {
    if (!options.any_rule()) return NO_RULE_MESSAGE;
    const QString t = text.trimmed();
    if (t.isEmpty() || t == EDIT_BOX_HINT) return NO_TEXT_MESSAGE;
    return std::nullopt;
}

std::optional<long long> read_threshold(const QString& text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    // The flag tells a typed 0 from a failed reading: empty text, "10.5" and numbers too large for
    // the type all give no value.
    if (!ok) return std::nullopt;
    return v;
}

QString execute_delete(const QString& text, const DeleteOptions& o) {
    QString t = text;
    // One pass from left to right: two blanks become one, four become two.
    if (o.double_spaces) t.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Only runs of line breaks are squeezed, so a line holding blanks survives. This runs before
    // the line rules, so lines that those rules empty later remain as empty lines.
    if (o.empty_lines) {
        static const QRegularExpression breaks(QStringLiteral("\n{2,}"));
        t.replace(breaks, QStringLiteral("\n"));
    }
    const QStringList exceptions = prefix_list(o.exceptions);
    const QStringList strings = prefix_list(o.strings_text);
    // The index exists only when the rule is ticked, and its presence serves as the switch inside
    // the loop.
    const std::optional<MarkerIndex> markers = o.markers ? std::optional<MarkerIndex>(MarkerIndex(o.kinds)) : std::nullopt;

    // The result grows as one text; lines are looked at in place and copied only when changed.
    QString result;
    result.reserve(t.size());
    bool first = true;
    auto keep = [&](QStringView line) {
        // The break goes before each line but the first, so none is added at the end. A flag is
        // needed because the first kept line may be empty, which an empty result could not tell
        // apart from no line at all.
        if (!first) result += QLatin1Char('\n');
        result += line;
        first = false;
    };
    // The pieces are views into t, which must therefore not change while the loop runs.
    for (const QStringView original_view : QStringTokenizer(t, u'\n')) {
        bool excepted = false;
        // Exceptions are compared with exact case at the very start of the line, without skipping
        // blanks. Such a line escapes all rules below, though the two whole-text rules have
        // already touched it.
        for (const QString& e : exceptions)
            if (original_view.startsWith(e)) excepted = true;
        if (excepted) {
            keep(original_view);
            continue;
        }
        const QString original = original_view.toString();
        QString line = original;
        if (o.trim_lines) line = line.trimmed();
        // Valid until the marker rule changes the line; no later rule uses it.
        const qsizetype lead = first_non_blank(line);
        if (o.korean) {
            if (o.korean_choice == KoreanChoice::StartsWith) {
                // Skipping the rest of the loop drops the line together with its break, unlike the
                // marker rule, which only empties it.
                if (lead < line.size() && is_hangul_syllable(line.at(lead))) continue;
            } else if (std::any_of(line.begin(), line.end(), is_hangul_syllable)) {
                continue;
            }
        }
        // Looks at the first non-blank character alone, so an English line that opens with a quote
        // or a digit stays. With both letter cases off the rule deletes nothing.
        if (o.english && lead < line.size()) {
            const char16_t c = line.at(lead).unicode();
            if ((o.upper_case && c >= u'A' && c <= u'Z') || (o.lower_case && c >= u'a' && c <= u'z')) continue;
        }
        if (markers) {
            if (o.marker_method == MarkerMethod::WholeLine) {
                // The line is cleared, not dropped: it goes on through the later rules and, if
                // none removes it, remains as an empty line.
                if (lead < line.size() && markers->match(line, lead) > 0) line.clear();
            } else {
                QString kept;
                kept.reserve(line.size());
                // Markers are cut wherever they stand, not just at the start. With kinds 1 and 2
                // ticked "Q12 ① a" loses "1", "2" and "①", and the two blanks left over are then
                // collapsed, giving "Q a".
                for (qsizetype i = 0; i < line.size();) {
                    const qsizetype n = markers->match(line, i);
                    if (n > 0) {
                        i += n;
                    } else {
                        kept += line.at(i);
                        ++i;
                    }
                }
                line = kept;
            }
            line = collapse_blanks(line);
        }
        if (o.strings && !strings.isEmpty()) {
            // Leading blanks are not skipped here, so an indented line matches only when trimming
            // is on or the entry is indented alike. Letter case is ignored.
            if (o.string_start && starts_with_any_ci(line, strings)) continue;
            if (o.string_contain && contains_any_ci(line, strings)) continue;
        }
        // Without a readable threshold the rule does nothing. With 10, AtLeast deletes a line of
        // 10 words, while FewerThan keeps it and deletes one of 9. Words are counted after the
        // markers have gone.
        if (o.word_count && o.threshold) {
            const long long n = passages::word_count(line);
            if (o.count_method == CountMethod::AtLeast ? n >= *o.threshold : n < *o.threshold) continue;
        }
        // Tests the original because the marker rule may have emptied or altered the line, and a
        // stem must still be recognised then.
        if (o.stems && is_stem_line(original, o.unwanted_prefixes, o.unwanted_phrases)) continue;
        keep(line);
    }
    return result;
}

bool is_stem_line(const QString& line, const QStringList& prefixes, const QStringList& phrases) {
    const qsizetype l = first_non_blank(line);
    return starts_with_any_ci(QStringView(line).mid(l), prefixes) || contains_any_ci(line, phrases);
}

}  // namespace sorvik::passages

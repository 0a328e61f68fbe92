/*
 * Turns the text of the edit box into new text, with one function per mode and run_editor_mode
 * choosing between them. It asks refuse_edit first, and only then hands the text to the chosen
 * mode's function; the result carries a new text, a message, or neither. Sentence splitting and
 * line merging work between the same two steps: protect_abbreviations hides the periods of
 * abbreviations behind a bullet, and restore_bullets brings periods back at the end. Nothing is
 * remembered between calls but word lists and compiled patterns, and the caller's random generator
 * advances when lines are scrambled.
 */
#include "passages/editor_modes.h"

#include "passages/line_deleter.h"

#include "platform/nlp.h"
#include "shared/text_case.h"

#include <QRegularExpression>

#include <algorithm>

namespace sorvik::passages {

namespace {

// Makes \w and \s follow Unicode, so a Hangul letter directly before an abbreviation counts as
// part of the same word.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
const QChar kBullet(0x2022);

// The entries carry no period, because protect_abbreviations adds it in its pattern. They are
// joined into that pattern unescaped, so a new entry must be free of regular expression signs.
const QStringList& protected_abbreviations() {
    static const QStringList words = {
        "Mr",   "Mrs",  "Ms",  "Mt",  "Dr",   "Prof", "St",   "Ave",  "Blvd", "Capt", "Col", "Gen", "Lt",  "Pvt",
        "Jr",   "Sr",   "Rev", "Etc", "Inc",  "Ltd",  "Co",   "esp",  "Fig",  "Op",   "No",  "Vol", "Rd",  "Tel",
        "Gov",  "Esq",  "Maj", "Sgt", "Cpl",  "Adm",  "Mdm",  "Fr",   "Bros", "Dept", "Assn", "Univ", "Inst", "Corp",
        "Rep",  "Sen",  "Ed",  "Fwd", "Mfg",  "Jan",  "Feb",  "Mar",  "Apr",  "Aug",  "Sept", "Oct", "Nov", "Dec",
        "CEO",  "CFO",  "CIO", "ct",  "oz",   "lb",   "ft",   "in",   "yr",   "wk",   "mo",  "vs"};
    return words;
}

QString restore_bullets(QString text) { return text.replace(kBullet, QLatin1Char('.')); }

// Lets a one-line entry field express line breaks and tabs: a typed backslash and "n" become one
// real line break. A backslash before any other character stays as typed.
QString with_escapes(QString text) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return text;
}

// The rule of a scrambled line's first token: lower its first letter (inside the brackets of
// a group) unless the pipeline calls the line's first word a proper noun or the word keeps its
// capital.
QString lowered_first_token(const QString& token, bool proper_noun) {
    if (proper_noun) return token;
    const bool group = token.startsWith(QLatin1Char('['));
    const int at = group ? 1 : 0;
    if (at >= token.size() || !token.at(at).isUpper()) return token;
    const QString word = token.mid(at).section(QRegularExpression(QStringLiteral("[\\s\\]]"), kUnicode), 0, 0);
    if (keeps_capital(word)) return token;
    QString out = token;
    out[at] = out.at(at).toLower();
    return out;
}

}  // namespace

QString interleave_guide() {
    return QStringList{QStringLiteral("교차할 문장들을 아래와 같이 (A)와 (B)로 구분한 뒤 \"편집 실행\"을 클릭하세요. "),
                       QString(),
                       QStringLiteral("(A)"),
                       QStringLiteral("한국어 문장1"),
                       QStringLiteral("한국어 문장2"),
                       QStringLiteral("한국어 문장3"),
                       QString(),
                       QStringLiteral("(B)"),
                       QStringLiteral("영어 문장1"),
                       QStringLiteral("영어 문장2"),
                       QStringLiteral("영어 문장3 "),
                       QString(),
                       QStringLiteral("(한글/영어 순서 반대도 가능)"),
                       QString(34, QLatin1Char('-'))}
        .join(QLatin1Char('\n'));
}

// The look-behind demands that no word character stands before the abbreviation. Without it
// "begin. Then" would be protected too, because "in" is listed. "Mr. Kim" becomes "Mr• Kim", which
// the sentence pattern no longer takes for an end. The result must go through restore_bullets
// before it is shown.
QString protect_abbreviations(const QString& text) {
    static const QRegularExpression abbreviation(
        QStringLiteral("(?<!\\w)(%1)\\.\\s+").arg(protected_abbreviations().join(QLatin1Char('|'))), kUnicode);
    // Matches a period whose preceding letter itself follows a period: in "U.S. law" the one after
    // "S". The letters sit in a look-behind, so the replacement need not put them back.
    static const QRegularExpression dotted(QStringLiteral("(?<=\\.[A-Za-z])\\.\\s+"), kUnicode);
    QString out = text;
    out.replace(abbreviation, QStringLiteral("\\1") + kBullet + QLatin1Char(' '));
    out.replace(dotted, QString(kBullet) + QLatin1Char(' '));
    return out;
}

QStringList trigger_lines(const QString& triggers_text) {
    QStringList out;
    for (const QString& line : triggers_text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // An empty trigger must not get through: every line starts with the empty string, so
        // merge_lines would treat all of them as headings.
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QString split_sentences(const QString& text) {
    // An end is a period, question or exclamation mark, at most one closing bracket or quote, and
    // one blank. "Dr. Kim left. He ran." is first protected as "Dr• Kim left. He ran.", then
    // broken after "left.", and gets its "Dr." back last. The final period stays untouched, since
    // no blank follows it.
    static const QRegularExpression end(QStringLiteral("([.?!][)\"'\\x{201D}]?) "));
    QString out = protect_abbreviations(text);
    out.replace(end, QStringLiteral("\\1\n"));
    return restore_bullets(out);
}

QString merge_lines(const QString& text, const QString& triggers_text) {
    const QStringList triggers = trigger_lines(triggers_text);
    QStringList pieces;
    for (const QString& line : protect_abbreviations(text).split(QLatin1Char('\n'))) {
        const bool trigger = std::any_of(triggers.begin(), triggers.end(), [&](const QString& t) { return line.startsWith(t); });
        // A heading carries its own line breaks into the join, so it keeps a line to itself while
        // its neighbours flow together: "a", "Title", "b" with the trigger "Title" give "a",
        // "Title" and "b" on three lines.
        pieces << (trigger ? QLatin1Char('\n') + line + QLatin1Char('\n') : line);
    }
    // An empty line is an empty piece, so "a", "", "b" join with two blanks in the middle, which
    // shrink to one here. Only blanks are matched, because \s would also swallow the breaks around
    // headings.
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    return restore_bullets(pieces.join(QLatin1Char(' '))).replace(spaces, QStringLiteral(" "));
}

FindReplaceResult find_and_replace(const QString& text, const QString& find, const QString& replace) {
    FindReplaceResult r;
    // Has to come before the search, as an empty needle is contained in every text and would count
    // as found.
    if (find.isEmpty()) {
        r.outcome = FindReplaceOutcome::EmptyFind;
        return r;
    }
    const QString needle = with_escapes(find);
    const QString with = with_escapes(replace);
    // The untouched result already says NotFound, its default outcome.
    if (!text.contains(needle, Qt::CaseSensitive)) return r;
    r.outcome = FindReplaceOutcome::Replaced;
    r.text = text;
    r.text.replace(needle, with, Qt::CaseSensitive);  // literal, left to right, no overlaps
    return r;
}

QString scramble(const QString& text, const platform::NlpPipeline& nlp, std::mt19937& rng) {
    // A token is a whole bracketed group or a run without white space and brackets: "[in the park]
    // he ran" gives "[in the park]", "he" and "ran". A bracket without its partner fits neither
    // form and drops out.
    static const QRegularExpression token_re(QStringLiteral("\\[[^\\]]+\\]|[^\\s\\[\\]]+"), kUnicode);
    QStringList out;
    for (const QString& raw : text.trimmed().split(QLatin1Char('\n'))) {
        QString line = raw;
        line.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        QStringList tokens;
        for (auto it = token_re.globalMatch(line); it.hasNext();) tokens << it.next().captured(0);
        // A line without tokens still yields an empty line, so input and output lines correspond
        // one to one.
        if (tokens.isEmpty()) {
            out << QString();
            continue;
        }
        // The pipeline gets the sentence without group brackets, while the tokens keep theirs
        // until after the shuffle.
        QString plain = line;
        plain.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const auto tagged = nlp.analyse(plain);
        const bool proper = !tagged.empty() && tagged.front().pos == QLatin1String("PROPN");
        // Must happen before the shuffle, since only until then is the front token the first of
        // the sentence.
        tokens.front() = lowered_first_token(tokens.front(), proper);
        std::shuffle(tokens.begin(), tokens.end(), rng);
        // The brackets have done their work of holding a group together, so they go now: "[in the
        // park]" is shown as "in the park".
        for (QString& t : tokens)
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2);
        out << tokens.join(QStringLiteral(" / "));
    }
    return out.join(QLatin1Char('\n'));
}

QString interleave(const QString& text) {
    const int a = text.indexOf(QStringLiteral("(A)"));
    const int b = text.indexOf(QStringLiteral("(B)"));
    if (a < 0 || b < 0) return interleave_guide() + QStringLiteral("\n\n") + text;
    const int a_start = a + 3;
    // The first list ends at the nearest marker after it, whether a second "(A)" or the "(B)", and
    // at the end of the text when neither follows.
    int a_end = text.size();
    for (const QString& m : {QStringLiteral("(A)"), QStringLiteral("(B)")}) {
        const int next = text.indexOf(m, a_start);
        if (next >= 0) a_end = std::min(a_end, next);
    }
    const int b_start = b + 3;
    const int b_next = text.indexOf(QStringLiteral("(B)"), b_start);
    const int b_end = b_next >= 0 ? b_next : text.size();
    const QStringList first = text.mid(a_start, a_end - a_start).trimmed().split(QLatin1Char('\n'));
    const QStringList second = text.mid(b_start, b_end - b_start).trimmed().split(QLatin1Char('\n'));
    // Both parts were trimmed before being split, so blank lines around a list do not count, but
    // blank lines inside it do. On a mismatch the user's text is kept below the message.
    if (first.size() != second.size()) return INTERLEAVE_MISMATCH + QStringLiteral("\n\n") + text;
    QStringList pairs;
    // Gives "1. " with a line of the first list, the matching line of the second below it, and an
    // empty line between pairs. Both sentences go into one arg call, so a "%3" typed in the first
    // is not taken for a place to fill.
    for (int i = 0; i < first.size(); ++i)
        pairs << QStringLiteral("%1. %2\n%3").arg(i + 1).arg(first[i], second[i]);
    return pairs.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString split_meanings(const QString& text) {
    // The term runs as far as the rest allows; the meaning is the shortest run that ends at the
    // line's end or before a one-word term followed by a Hangul or CJK character.
    static const QString term = QStringLiteral("[A-Za-z][A-Za-z~.…'’\\s-]*");
    static const QString meaning_char =
        QStringLiteral("[\\x{3130}-\\x{318F}\\x{4E00}-\\x{9FFF}\\x{AC00}-\\x{D7A3}A-Za-z0-9~\\[\\],.;()\\x{00B7}\\x{318D}…'’\\s-]");
    static const QString cjk = QStringLiteral("[\\x{3130}-\\x{318F}\\x{4E00}-\\x{9FFF}\\x{AC00}-\\x{D7A3}]");
    // In "apple 사과 banana 바나나" the first meaning stops at "사과", because " banana 바" satisfies the
    // look-ahead; that part is not consumed, so the next match can begin at "banana". A term of
    // several words stays whole: "look up 찾다" gives "look up" and "찾다".
    static const QRegularExpression pair_re(QStringLiteral("(%1)\\s+(%2+?)(?=$|\\s+[A-Za-z][A-Za-z~.…'’-]*\\s+%3)")
                                                .arg(term, meaning_char, cjk),
                                            kUnicode);
    QString out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            out += QLatin1Char('\n');
            continue;
        }
        QStringList pairs;
        for (auto it = pair_re.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            pairs << m.captured(1).trimmed() + QLatin1Char('\t') + m.captured(2).trimmed();
        }
        // A line without a pair passes through unchanged. Every line gets a break after it, the
        // last one included.
        out += (pairs.isEmpty() ? line : pairs.join(QLatin1Char('\n'))) + QLatin1Char('\n');
    }
    return out;
}

std::optional<ModeMessage> refuse_edit(int mode, const QString& text) {
    // The mode is checked before the text, so with neither chosen nor typed the user is told about
    // the mode.
    if (mode == NoMode) return ModeMessage{ModeMessage::Error, QStringLiteral("오류"), QStringLiteral("편집할 유형을 선택하세요.")};
    const QString t = text.trimmed();
    if (t.isEmpty() || t == EDIT_BOX_HINT)
        return ModeMessage{ModeMessage::Error, QStringLiteral("오류"), QStringLiteral("지문을 입력하세요")};
    return std::nullopt;
}

ModeResult run_editor_mode(const ModeInputs& in, const platform::NlpPipeline& nlp, std::mt19937& rng) {
    ModeResult r;
    if (auto refusal = refuse_edit(in.mode, in.text)) {
        r.message = refusal;
        return r;
    }
    switch (in.mode) {
    case SplitSentences:
        if (QString out = split_sentences(in.text); !out.isEmpty()) r.text = out;
        break;
    case MergeLines:
        if (QString out = merge_lines(in.text, in.triggers_text); !out.isEmpty()) r.text = out;
        break;
    case FindReplace: {
        // A replacement that leaves nothing still sets the text, to an empty string, and that
        // empties the box; only an unset text leaves the box as it is.
        const auto fr = find_and_replace(in.text, in.find_text, in.replace_text);
        if (fr.outcome == FindReplaceOutcome::EmptyFind)
            r.message = ModeMessage{ModeMessage::Warning, QStringLiteral("경고"), QStringLiteral("찾을 텍스트를 왼쪽 텍스트창에 입력하세요.")};
        else if (fr.outcome == FindReplaceOutcome::NotFound)
            r.message = ModeMessage{ModeMessage::Info, QStringLiteral("알림"), QStringLiteral("일치하는 텍스트를 찾지 못했습니다.")};
        else
            r.text = fr.text;
        break;
    }
    case Scramble:
        r.text = scramble(in.text, nlp, rng);
        break;
    case Interleave:
        r.text = interleave(in.text);
        break;
    case SplitMeanings:
        r.text = split_meanings(in.text);
        break;
    // Mode 3 and unknown numbers end here with neither text nor message.
    default:
        break;
    }
    return r;
}

}  // namespace sorvik::passages

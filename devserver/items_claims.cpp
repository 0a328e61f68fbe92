// What a sentence claims, as a main-point key and the explanations that quote it say it: where the
// sentence turns ("Owls and hawks are both birds of prey, but they are built for very different
// hours of the day"), the clause it turns to, with its subject named where that clause says "it"
// or "they" for it; the concession before the turn is what the writer grants, not the point.
#include "devserver/items_builders.h"

#include <QSet>

#include <optional>

namespace sorvik::dev::items {

namespace {

bool finite(const Token& t) {
    return t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("VBP") || t.tag == QLatin1String("VBD") || t.tag == QLatin1String("MD");
}
bool comma(const Token& t) { return t.text == QLatin1String(","); }
// A finite verb, or a base form the tagger gives a present verb after its subject ("they also create").
bool finite_at(const Sentence& s, int i) {
    if (finite(s.tokens[i])) return true;
    if (s.tokens[i].tag != QLatin1String("VB")) return false;
    int back = i - 1;
    while (back >= 0 && s.tokens[back].tag.startsWith(QLatin1String("RB"))) --back;
    return back >= 0 && (s.tokens[back].tag == QLatin1String("PRP") || s.tokens[back].tag == QLatin1String("NNS") ||
                         s.tokens[back].tag == QLatin1String("NNPS"));
}

// Whether a clause with its own subject opens at `from`: a noun phrase, a pronoun or a phrase of
// time or place first ("yet for many families the harvest is …"), then a finite verb before the
// next comma. "but only when …" opens none.
bool clause_opens(const Sentence& s, int from) {
    const int n = static_cast<int>(s.tokens.size());
    if (from >= n) return false;
    const QString& tag = s.tokens[from].tag;
    static const QSet<QString> openers = {"PRP", "DT", "NN", "NNS", "NNP", "NNPS", "EX", "CD", "PRP$", "JJ", "JJS", "JJR", "IN", "VBG", "PDT"};
    if (!openers.contains(tag) || s.tokens[from].lower == QLatin1String("that")) return false;
    for (int i = from + 1; i < n && !comma(s.tokens[i]); ++i)
        if (finite_at(s, i)) return true;
    return false;
}

// The clause a sentence turns to: its first and last token, and where the clause it turns from
// begins (its subject names what the turned clause's pronoun stands for).
struct Turn {
    int first = 0, last = 0;
    int conceded = 0;  // the first token of the conceded clause
};

std::optional<Turn> turn_of(const Sentence& s) {
    const int n = static_cast<int>(s.tokens.size());
    int end = n - 1;
    while (end > 0 && s.tokens[end].pos == QLatin1String("PUNCT")) --end;
    // "…, but they …", "…, yet for many families …".
    for (int i = 2; i < end; ++i)
        if ((s.tokens[i].lower == QLatin1String("but") || s.tokens[i].lower == QLatin1String("yet")) && comma(s.tokens[i - 1]) &&
            clause_opens(s, i + 1))
            return Turn{i + 1, end, 0};
    // "Although the old bridge still stands, engineers say …": the main clause after the concession's comma.
    static const QSet<QString> conceding = {"although", "though", "whereas", "while"};
    const bool even_though = n > 1 && s.tokens[0].lower == QLatin1String("even") && s.tokens[1].lower == QLatin1String("though");
    if (conceding.contains(s.tokens[0].lower) || even_though) {
        bool verb = false;
        for (int i = 1; i < end; ++i) {
            verb = verb || finite_at(s, i);
            if (comma(s.tokens[i])) return verb && clause_opens(s, i + 1) ? std::optional<Turn>(Turn{i + 1, end, even_though ? 2 : 1}) : std::nullopt;
        }
        return std::nullopt;
    }
    // "…, although it is cheap": the main clause before the concession.
    static const QSet<QString> conceding_after = {"although", "though", "whereas"};
    for (int i = 3; i < end; ++i)
        if (conceding_after.contains(s.tokens[i].lower) && comma(s.tokens[i - 1]) && clause_opens(s, i + 1)) return Turn{0, i - 2, -1};
    return std::nullopt;
}

// The subject of the clause that opens at `from`: its words before its first finite verb, when they
// name something ("Owls and hawks", "Doing one thing at a time"), with whether they name several.
struct Subject {
    QString text;
    bool plural = false;
};
std::optional<Subject> subject_at(const Sentence& s, int from) {
    int verb = -1;
    for (int i = from; i < s.tokens.size() && !comma(s.tokens[i]); ++i)
        if (finite_at(s, i)) {
            verb = i;
            break;
        }
    if (verb <= from || s.tokens[from].tag.startsWith(QLatin1String("PRP")) || s.tokens[from].tag == QLatin1String("EX")) return std::nullopt;
    bool names = false, plural = false;
    for (int i = from; i < verb; ++i) {
        const Token& t = s.tokens[i];
        names = names || t.tag.startsWith(QLatin1String("NN")) || t.tag == QLatin1String("VBG");
        if (t.lower == QLatin1String("and")) plural = true;
        if (t.tag.startsWith(QLatin1String("NN"))) plural = plural || t.tag.endsWith(QLatin1Char('S'));
    }
    // "Doing one thing at a time": a gerund names one doing, whatever its object.
    if (s.tokens[from].tag == QLatin1String("VBG")) plural = false;
    if (!names) return std::nullopt;
    return Subject{s.span_text(from, verb - 1), plural};
}

// The place of a turn in the words of a sentence as a rewriting of it writes them: its commas stay
// where they were, so the turn is told by the comma before it (or after the claim) counted from the
// start; the subject a pronoun stands for is the passage's own words.
struct TurnInText {
    int comma = 0;         // which comma of the sentence (from 1)
    bool claim_after = true;
    bool skip_word = false;  // "but" or "yet" after the comma
    QString subject;       // what the turned clause's pronoun stands for, empty when it says no pronoun
};

std::optional<TurnInText> turn_in_text(const Sentence& s) {
    const auto turn = turn_of(s);
    if (!turn) return std::nullopt;
    TurnInText out;
    // The comma just before the turned clause ("…, but they"), or just after the claim ("…, although").
    int comma_at = turn->first > 0 ? turn->first - 1 : turn->last + 1;
    if (turn->first > 0 && !comma(s.tokens[comma_at])) {
        out.skip_word = true;
        --comma_at;
    }
    for (int i = 0; i <= comma_at; ++i) out.comma += comma(s.tokens[i]) ? 1 : 0;
    out.claim_after = turn->first > 0;
    const Token& head = s.tokens[turn->first];
    static const QSet<QString> singular = {"it", "he", "she"};
    const bool pronoun = singular.contains(head.lower) || head.lower == QLatin1String("they");
    if (out.claim_after && pronoun) {
        if (turn->conceded < 0) return std::nullopt;
        const auto subject = subject_at(s, turn->conceded);
        // A pronoun that stands for nothing the conceded clause names leaves the sentence whole.
        if (!subject || subject->plural != (head.lower == QLatin1String("they"))) return std::nullopt;
        out.subject = subject->text;
    }
    return out;
}

// The claim of a rewritten sentence by the turn of its original.
QString claim_by_turn(const TurnInText& turn, const QString& sentence) {
    const QString body = without_end_mark(sentence);
    int seen = 0;
    qsizetype at = -1;
    for (qsizetype i = 0; i < body.size(); ++i)
        if (body[i] == QLatin1Char(',') && ++seen == turn.comma) {
            at = i;
            break;
        }
    if (at < 0) return claim_of(sentence);
    if (!turn.claim_after) return claim_of(body.left(at));
    QStringList words = body.mid(at + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (turn.skip_word && !words.isEmpty()) words.removeFirst();
    if (!turn.subject.isEmpty() && !words.isEmpty()) {
        words.removeFirst();
        // "they also create": "also" leans on the clause left out.
        if (!words.isEmpty() && (words.front().toLower() == QLatin1String("also") || words.front().toLower() == QLatin1String("too")))
            words.removeFirst();
        words.prepend(turn.subject);
    }
    return words.isEmpty() ? claim_of(sentence) : claim_of(words.join(QLatin1Char(' ')));
}

}  // namespace

ClaimCut claim_cut(const Sentence& s) {
    ClaimCut out{0, static_cast<int>(s.tokens.size()) - 1, {}};
    const auto turn = turn_of(s);
    const auto in_text = turn ? turn_in_text(s) : std::nullopt;
    if (!in_text) return out;
    out.first = turn->first;
    out.last = turn->last;
    // The clause left out goes with its commas; the end mark stays.
    for (int i = 0; i < s.tokens.size(); ++i) {
        const QString& x = s.tokens[i].text;
        const bool end_mark = i > turn->last && (x == QLatin1String(".") || x == QLatin1String("!") || x == QLatin1String("?"));
        if ((i < turn->first || i > turn->last) && !end_mark) out.replacements[i] = QString();
    }
    if (!in_text->subject.isEmpty()) {
        out.replacements[out.first++] = in_text->subject;
        if (out.first <= out.last && (s.tokens[out.first].lower == QLatin1String("also") || s.tokens[out.first].lower == QLatin1String("too")))
            out.replacements[out.first++] = QString();
    }
    return out;
}

QString turned_claim_of(const Sentence& original, const QString& rewritten) {
    const auto turn = turn_in_text(original);
    return turn ? claim_by_turn(*turn, rewritten) : claim_of(rewritten);
}

QString point_claim(const Text& text, int sentence) {
    const Sentence& s = text.sentences()[sentence];
    return turned_claim_of(s, s.text);
}

}  // namespace sorvik::dev::items

// What a sentence claims, as a main-point key and the explanations that quote it say it: where the
// sentence turns ("Owls and hawks are both birds of prey, but they are built for very different
// hours of the day"), the clause it turns to, with its subject named where that clause says "it"
// or "they" for it; the concession before the turn is what the writer grants, not the point.
#include "devserver/items_builders.h"
#include "devserver/wordnet.h"

#include <QHash>
#include <QRegularExpression>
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

// ---- what a pronoun stands for ----

// A noun phrase a pronoun can stand for: tokens [first, last], and what it names.
struct Named {
    int first = 0, last = 0;
    bool plural = false;
    int person = -1;  // as person_object reads it
};

bool clause_after_noun(const Sentence& s, int i) {
    const Token& t = s.tokens[i];
    return t.tag == QLatin1String("WDT") || t.tag == QLatin1String("WP") ||
           (t.lower == QLatin1String("that") && i > 0 && s.tokens[i - 1].tag.startsWith(QLatin1String("NN")));
}

// The noun phrase of tokens [from, to], without a clause it holds ("The drops that carry a virus"
// names "The drops"): nouns, adjectives, an article, "of" between them; nullopt for anything else
// (a pronoun, a demonstrative, a verb, a phrase of time or place) and for more than seven words.
std::optional<Named> noun_phrase(const Sentence& s, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (clause_after_noun(s, i)) {
            to = i - 1;
            break;
        }
    while (to >= from && s.tokens[to].tag.startsWith(QLatin1String("RB"))) --to;
    if (to < from || to - from > 6 || !s.tokens[to].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    static const QSet<QString> kinds = {"NN", "NNS", "NNP", "NNPS", "JJ", "JJR", "JJS", "CD", "VBN", "VBG", "POS", "CC"};
    static const QSet<QString> articles = {"a", "an", "the", "some", "many", "most", "all", "both", "every", "each", "no"};
    Named out{from, to, false, -1};
    for (int i = from; i <= to; ++i) {
        const Token& t = s.tokens[i];
        const bool of = t.lower == QLatin1String("of") && i > from && i < to;
        if (!kinds.contains(t.tag) && !articles.contains(t.lower) && !of && !t.tag.startsWith(QLatin1String("RB"))) return std::nullopt;
        if (t.lower == QLatin1String("and")) out.plural = true;
    }
    int head = to;
    // "the history of maps": the head is the noun before "of".
    for (int i = from + 1; i < to; ++i)
        if (s.tokens[i].lower == QLatin1String("of")) {
            head = i - 1;
            break;
        }
    if (!s.tokens[head].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    out.plural = out.plural || s.tokens[head].tag.endsWith(QLatin1Char('S'));
    out.person = s.tokens[head].tag.startsWith(QLatin1String("NNP")) ? 1 : person_object(s.tokens, head, head);
    return out;
}

// Where the subject of the main verb at `v` begins: after the last comma before it, or before a
// linking adverbial set off by commas after the subject ("Supermarkets, by contrast, offer …").
int subject_start(const Sentence& s, int v) {
    auto comma_before = [&s](int i) {
        while (i >= 0 && !comma(s.tokens[i])) --i;
        return i;
    };
    const int last = comma_before(v - 1);
    if (last < 0) return 0;
    const int before = comma_before(last - 1);
    const int first = before + 1;
    const bool adverbial = before >= 0 && last - first <= 3 && last > first &&
                           (s.tokens[first].tag.startsWith(QLatin1String("RB")) || s.tokens[first].tag == QLatin1String("IN"));
    return adverbial ? comma_before(before - 1) + 1 : last + 1;
}

// The subject of the verb at `v`, as a noun phrase.
std::optional<Named> subject_of(const Sentence& s, int v) {
    if (v <= 0) return std::nullopt;
    const int from = subject_start(s, v);
    // "Supermarkets, by contrast, offer": the subject before the adverbial.
    int to = v - 1;
    for (int i = from; i < v; ++i)
        if (comma(s.tokens[i])) {
            to = i - 1;
            break;
        }
    return noun_phrase(s, from, to);
}

// The main verb of a sentence as main_verb reads it, but past a clause that opens the sentence
// ("As the stars appear, they steer …", "Then, as the stars appear, they steer …"): the verb of that
// clause is not the main one, which comes after the clause's comma.
int clause_main_verb(const Sentence& s) {
    const int v = main_verb(s);
    const int n = static_cast<int>(s.tokens.size());
    static const QSet<QString> opening_clause = {"when", "if", "because", "after", "before", "once", "as", "since", "while",
                                                 "although", "though", "until", "unless"};
    const int open = n > 2 && comma(s.tokens[1]) ? 2 : 0;
    if (v <= open || !opening_clause.contains(s.tokens[open].lower)) return v;
    int after = v;
    while (after < n && !comma(s.tokens[after])) ++after;
    for (int k = after + 1; k < n; ++k)
        if (finite_at(s, k)) return k;
    return v;
}

// The subject of a sentence's main clause, as a noun phrase.
std::optional<Named> main_subject(const Sentence& s) {
    int v = clause_main_verb(s);
    // "An owl, by contrast, hunts at night": the tagger may read the verb after the adverbial's
    // commas as a noun; WordNet knows it as a verb.
    if (v < 0) {
        const wordnet::Database* db = wordnet::Database::shared();
        for (int c = 1; c + 2 < s.tokens.size() && v < 0; ++c) {
            if (!comma(s.tokens[c])) continue;
            int next = c + 1;
            while (next < s.tokens.size() && !comma(s.tokens[next]) && next - c <= 3) ++next;
            const Token& first = s.tokens[c + 1];
            const bool adverbial = next < s.tokens.size() && comma(s.tokens[next]) &&
                                   (first.tag.startsWith(QLatin1String("RB")) || first.tag == QLatin1String("IN"));
            if (adverbial && next + 1 < s.tokens.size() && db && !db->base_forms(s.tokens[next + 1].lower, wordnet::Pos::Verb).isEmpty())
                v = next + 1;
            break;
        }
    }
    return subject_of(s, v);
}

// What a pronoun asks of the phrase it stands for.
enum class Stands { Thing, Things, Person };
bool fits(const Named& n, Stands kind) {
    switch (kind) {
        case Stands::Thing: return !n.plural && n.person != 1;
        case Stands::Things: return n.plural;
        case Stands::Person: return !n.plural && n.person == 1;
    }
    return false;
}

// The phrase as a name in another sentence: "a young bird" is "the young bird" once named.
QString as_name(const Sentence& s, const Named& n) {
    QString text = s.span_text(n.first, n.last);
    const Token& first = s.tokens[n.first];
    if (first.lower == QLatin1String("a") || first.lower == QLatin1String("an"))
        text = QStringLiteral("the") + text.mid(first.length);
    else if (!first.tag.startsWith(QLatin1String("NNP")))
        text = decapitalized(text);
    return text;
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

// The clause a sentence turns to: its first and last token, and where the clause it turns from
// begins (its subject names what the turned clause's pronoun stands for). Two halves set side by
// side are both the claim (`both`), with the word the second says "it" for named.
struct Turn {
    int first = 0, last = 0;
    int conceded = 0;  // the first token of the conceded clause
    bool both = false;
    int it_token = -1;  // the "it" of the second half that stands for the first half's object
    QString it_name;
};
Turn turn_to(int first, int last, int conceded) {
    Turn out;
    out.first = first;
    out.last = last;
    out.conceded = conceded;
    return out;
}

// The lemma of a noun phrase's head: the noun before "of" ("the size of a place"), else its last.
QString head_lemma(const Sentence& s, const Named& n) {
    for (int i = n.first + 1; i < n.last; ++i)
        if (s.tokens[i].lower == QLatin1String("of")) return s.tokens[i - 1].lemma.toLower();
    return s.tokens[n.last].lemma.toLower();
}

// Words by which a clause grants what the next one answers ("Some say …", "It may seem …", "Of
// course …"), or tells what someone thinks rather than what is.
bool grants(const Sentence& s, int from, int to) {
    static const QSet<QString> lemmas = {"may", "might", "could", "can", "seem", "appear", "say", "think", "believe", "claim",
                                         "argue", "admit", "grant", "assume", "suppose", "feel"};
    static const QSet<QString> words = {"true", "course", "certainly", "admittedly", "perhaps", "maybe", "surely", "some",
                                        "many", "most", "often"};
    for (int i = from; i <= to; ++i)
        if (lemmas.contains(s.tokens[i].lemma.toLower()) || words.contains(s.tokens[i].lower)) return true;
    return false;
}

// "The silkworm makes silk for one job, but the spider treats it as a tool for many": two subjects
// set side by side, neither half granted, both in the present: a comparison whose two halves are
// the claim. The second half's "it" is named where it stands for the first half's object.
std::optional<Turn> comparison_at(const Sentence& s, int but, int end) {
    int verb = 0;
    while (verb < but && !finite_at(s, verb)) ++verb;
    const auto first = subject_of(s, verb);
    if (verb >= but || !first || !subject_at(s, but + 1) || grants(s, 0, but - 2)) return std::nullopt;
    int second_verb = but + 1;
    while (second_verb <= end && !finite_at(s, second_verb)) ++second_verb;
    const auto second = noun_phrase(s, but + 1, second_verb - 1);
    if (!second || head_lemma(s, *first) == head_lemma(s, *second)) return std::nullopt;
    auto present = [&s](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (s.tokens[i].tag == QLatin1String("VBD")) return false;
        return true;
    };
    if (!present(verb, but - 1) || !present(second_verb, end)) return std::nullopt;
    Turn out = turn_to(0, end, 0);
    out.both = true;
    // The first half's object: the noun phrase right after its verb.
    static const QSet<QString> in_phrase = {"DT", "JJ", "JJR", "JJS", "NN", "NNS", "PRP$", "CD"};
    int object_end = verb + 1;
    while (object_end < but && in_phrase.contains(s.tokens[object_end].tag)) ++object_end;
    const auto object = object_end > verb + 1 ? noun_phrase(s, verb + 1, object_end - 1) : std::nullopt;
    for (int i = second_verb + 1; i <= end && object && fits(*object, Stands::Thing); ++i)
        if (s.tokens[i].lower == QLatin1String("it") && s.tokens[i].tag == QLatin1String("PRP")) {
            out.it_token = i;
            out.it_name = as_name(s, *object);
            break;
        }
    return out;
}

// A clause that tells one case rather than a claim: a number in it, an example named, or a past
// event where the sentence speaks of now.
bool tells_one_case(const Sentence& s, int from, int to) {
    bool past = false, now = false;
    for (int i = 0; i < from; ++i) now = now || s.tokens[i].tag == QLatin1String("VBZ") || s.tokens[i].tag == QLatin1String("VBP");
    for (int i = from; i <= to; ++i) {
        const Token& t = s.tokens[i];
        if ((t.tag == QLatin1String("CD") && t.lower != QLatin1String("one")) ||
            ((t.lower == QLatin1String("example") || t.lower == QLatin1String("instance")) && s.tokens[i - 1].lower == QLatin1String("for")))
            return true;
        past = past || t.tag == QLatin1String("VBD");
    }
    return past && now;
}

// "…, so every jar …", "…, and so they …": the result the sentence draws, where it is a claim of
// its own (no "so that" of purpose, no "so many" of degree, no single case).
std::optional<Turn> result_at(const Sentence& s, int i, int end) {
    if (s.tokens[i].lower != QLatin1String("so") || i + 1 > end) return std::nullopt;
    const Token& next = s.tokens[i + 1];
    static const QSet<QString> degree = {"many", "much", "few", "little", "far", "long", "often"};
    if (next.lower == QLatin1String("that") || degree.contains(next.lower)) return std::nullopt;
    if ((next.tag.startsWith(QLatin1String("JJ")) || next.tag.startsWith(QLatin1String("RB"))) &&
        (i + 2 > end || !s.tokens[i + 2].tag.startsWith(QLatin1String("NN"))))
        return std::nullopt;
    if (!clause_opens(s, i + 1) || tells_one_case(s, i + 1, end)) return std::nullopt;
    // "…, so gardeners keep them near a window": an object that points back at the clause left out.
    static const QSet<QString> objects = {"it", "them", "him", "her"};
    for (int k = i + 2; k <= end; ++k)
        if (objects.contains(s.tokens[k].lower) && s.tokens[k].tag == QLatin1String("PRP")) return std::nullopt;
    return turn_to(i + 1, end, 0);
}

std::optional<Turn> turn_of(const Sentence& s) {
    const int n = static_cast<int>(s.tokens.size());
    int end = n - 1;
    while (end > 0 && s.tokens[end].pos == QLatin1String("PUNCT")) --end;
    // "…, but they …", "…, yet for many families …"; "…, so every jar …", "…, and so they …".
    for (int i = 2; i < end; ++i) {
        if (!comma(s.tokens[i - 1])) continue;
        const QString& w = s.tokens[i].lower;
        if ((w == QLatin1String("but") || w == QLatin1String("yet")) && clause_opens(s, i + 1)) {
            if (w == QLatin1String("but"))
                if (const auto side_by_side = comparison_at(s, i, end)) return side_by_side;
            return turn_to(i + 1, end, 0);
        }
        if (const auto result = result_at(s, w == QLatin1String("and") ? i + 1 : i, end)) return result;
    }
    // "Although the old bridge still stands, engineers say …": the main clause after the concession's comma.
    static const QSet<QString> conceding = {"although", "though", "whereas", "while"};
    const bool even_though = n > 1 && s.tokens[0].lower == QLatin1String("even") && s.tokens[1].lower == QLatin1String("though");
    if (conceding.contains(s.tokens[0].lower) || even_though) {
        bool verb = false;
        for (int i = 1; i < end; ++i) {
            verb = verb || finite_at(s, i);
            if (comma(s.tokens[i])) return verb && clause_opens(s, i + 1) ? std::optional<Turn>(turn_to(i + 1, end, even_though ? 2 : 1)) : std::nullopt;
        }
        return std::nullopt;
    }
    // "…, although it is cheap": the main clause before the concession.
    static const QSet<QString> conceding_after = {"although", "though", "whereas"};
    for (int i = 3; i < end; ++i)
        if (conceding_after.contains(s.tokens[i].lower) && comma(s.tokens[i - 1]) && clause_opens(s, i + 1)) return turn_to(0, i - 2, -1);
    return std::nullopt;
}

// The place of a turn in the words of a sentence as a rewriting of it writes them: its commas stay
// where they were, so the turn is told by the comma before it (or after the claim) counted from the
// start; the subject a pronoun stands for is the passage's own words.
struct TurnInText {
    int comma = 0;         // which comma of the sentence (from 1)
    bool claim_after = true;
    int skip_words = 0;    // "but", "yet", "so" or "and so" after the comma
    QString subject;       // what the turned clause's pronoun stands for, empty when it says no pronoun
    bool both = false;     // both halves kept, the second's "it" said as `it_name`
    QString it_name;
};

std::optional<TurnInText> turn_in_text(const Sentence& s) {
    const auto turn = turn_of(s);
    if (!turn) return std::nullopt;
    TurnInText out;
    if (turn->both) {
        if (turn->it_token < 0) return std::nullopt;
        out.both = true;
        out.it_name = turn->it_name;
        for (int i = 0; i < turn->it_token; ++i) out.comma += comma(s.tokens[i]) ? 1 : 0;
        return out;
    }
    // The comma just before the turned clause ("…, but they"), or just after the claim ("…, although").
    int comma_at = turn->first > 0 ? turn->first - 1 : turn->last + 1;
    while (turn->first > 0 && comma_at > 0 && !comma(s.tokens[comma_at])) {
        ++out.skip_words;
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
    if (turn.both) {
        // The first "it" after the comma before it: a rewriting swaps words, never a pronoun.
        static const QRegularExpression it(QStringLiteral("\\bit\\b"));
        const auto m = it.match(body, at);
        return m.hasMatch() ? claim_of(QString(body).replace(m.capturedStart(), m.capturedLength(), turn.it_name)) : claim_of(sentence);
    }
    if (!turn.claim_after) return claim_of(body.left(at));
    QStringList words = body.mid(at + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < turn.skip_words && !words.isEmpty(); ++k) words.removeFirst();
    if (!turn.subject.isEmpty() && !words.isEmpty()) {
        words.removeFirst();
        // "they also create": "also" leans on the clause left out.
        if (!words.isEmpty() && (words.front().toLower() == QLatin1String("also") || words.front().toLower() == QLatin1String("too")))
            words.removeFirst();
        words.prepend(turn.subject);
    }
    return words.isEmpty() ? claim_of(sentence) : claim_of(words.join(QLatin1Char(' ')));
}

// The subject of a question after its first verb ("Why are some city streets so much hotter …?").
std::optional<Named> question_subject(const Sentence& s) {
    if (!s.text.trimmed().endsWith(QLatin1Char('?'))) return std::nullopt;
    const int n = static_cast<int>(s.tokens.size());
    int verb = 0;
    while (verb < n && verb <= 2 && !finite(s.tokens[verb])) ++verb;
    if (verb >= n || verb > 2) return std::nullopt;
    static const QSet<QString> in_phrase = {"DT", "JJ", "JJR", "JJS", "NN", "NNS", "NNP", "NNPS", "CD"};
    int last = verb + 1;
    while (last < n && in_phrase.contains(s.tokens[last].tag)) ++last;
    return last > verb + 1 ? noun_phrase(s, verb + 1, last - 1) : std::nullopt;
}

// Whether two pronouns stand for the same thing as they go on ("they" and "their", "it" and "its").
bool same_pronoun(const QString& a, const QString& b) {
    static const QHash<QString, int> family = {{"they", 0}, {"their", 0}, {"them", 0}, {"it", 1}, {"its", 1},
                                                {"he", 2}, {"his", 2}, {"him", 2}, {"she", 3}, {"her", 3}};
    return a == b || (family.contains(a) && family.value(a) == family.value(b, -1));
}

// What the pronoun at token `p` of sentence `i` stands for: the subject of a clause before it in
// its sentence ("When a young bird leaves the nest, it …"), else the subject of the sentence
// before, or of the one before that where that sentence says the same pronoun for it; with
// whether its own sentence names it.
struct Referent {
    QString name;
    bool own_sentence = false;
};
std::optional<Referent> stands_for(const Text& text, int i, int p, Stands kind) {
    const Sentence& s = text.sentences()[i];
    static const QSet<QString> subordinators = {"when", "if", "because", "after", "before", "once", "as", "since", "while",
                                                "although", "though", "until", "unless"};
    // "Each time paper goes through this process, its fibers …".
    const bool each_time = p > 3 && (s.tokens[0].lower == QLatin1String("each") || s.tokens[0].lower == QLatin1String("every")) &&
                           s.tokens[1].lower == QLatin1String("time");
    if ((p > 2 && subordinators.contains(s.tokens[0].lower)) || each_time) {
        const int opens = each_time ? 2 : 1;
        int verb = opens;
        while (verb < p && !finite_at(s, verb)) ++verb;
        // … unless the clause after the pronoun names that thing again ("As the stars appear, they
        // steer by the patterns around the North Star": the stars do not steer by a star).
        if (verb < p)
            if (const auto n = noun_phrase(s, opens, verb - 1); n && fits(*n, kind)) {
                const QString head = head_lemma(s, *n);
                bool named_again = false;
                for (int k = p + 1; k < s.tokens.size(); ++k)
                    named_again = named_again || (s.tokens[k].tag.startsWith(QLatin1String("NN")) && s.tokens[k].lemma.toLower() == head);
                if (!named_again) return Referent{as_name(s, *n), true};
            }
    }
    const QString& word = s.tokens[p].lower;
    for (int back = i - 1; back >= 0 && back >= i - 5; --back) {
        const Sentence& before = text.sentences()[back];
        if (const auto n = main_subject(before)) return fits(*n, kind) ? std::optional<Referent>(Referent{as_name(before, *n)}) : std::nullopt;
        if (const auto n = question_subject(before)) return fits(*n, kind) ? std::optional<Referent>(Referent{as_name(before, *n)}) : std::nullopt;
        // "They …. They …", "They …. Their …": the same pronoun for the same thing, named further back.
        const int v = clause_main_verb(before);
        if (v <= 0 || !same_pronoun(before.tokens[v - 1].lower, word)) return std::nullopt;
    }
    return std::nullopt;
}

// Whether the word at `k` opens the clause whose subject begins at `from`: only a phrase of time or
// place, a linking adverbial or a conjunction before it ("Within six weeks it", "Every evening she",
// "But they"), not a
// noun ("Owls and their chicks"), a verb ("comparing it") or a clause of its own ("since it").
bool opens_subject(const Sentence& s, int from, int k) {
    if (k == from) return true;
    static const QSet<QString> subordinators = {"because", "since", "when", "if", "although", "though", "while", "until",
                                                "unless", "as", "once", "whereas", "whether"};
    const Token& first = s.tokens[from];
    // "Every evening she …", "One day they …": a time named before the subject.
    static const QSet<QString> times = {"day",  "days",   "evening", "morning", "afternoon", "night", "week",  "weeks",  "month",
                                        "months", "year", "years", "summer", "winter", "spring", "autumn", "time", "moment"};
    bool time = false;
    for (int x = from; x < k; ++x) time = time || times.contains(s.tokens[x].lower);
    const bool names_time = time && (first.tag == QLatin1String("DT") || first.tag == QLatin1String("JJ") || first.tag == QLatin1String("CD"));
    if (subordinators.contains(first.lower) ||
        !(names_time || first.tag == QLatin1String("IN") || first.tag.startsWith(QLatin1String("RB")) || first.tag == QLatin1String("CC")))
        return false;
    for (int x = from; x < k; ++x) {
        const QString& tag = s.tokens[x].tag;
        if (tag.startsWith(QLatin1String("VB")) || tag == QLatin1String("MD") || tag == QLatin1String("WDT") || tag == QLatin1String("WP"))
            return false;
    }
    return true;
}

// The words before a group's noun that count or limit it ("only nine", "some", "the"): a pronoun
// of a part of the group or of the group as a whole names it without them.
const QRegularExpression& counting_words() {
    static const QRegularExpression re(
        QStringLiteral("^(?:(?:many|most|some|all|both|several|few|the|a|an|only|just|about|almost|nearly|over|under|around|"
                       "roughly|exactly|at least|no more than|more than|fewer than|less than|\\d[\\d,.]*|one|two|three|four|five|"
                       "six|seven|eight|nine|ten|eleven|twelve|twenty|thirty|forty|fifty|hundreds|hundred|thousands|thousand|"
                       "millions|million|dozens|dozen) )+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// "The answer is … the number of trees along them": a "them" after a preposition for which its
// sentence names no plural before it (the noun its own phrase hangs on is not one) is named by what
// the sentence before speaks of ("along city streets" after "Why are some city streets …?"); one
// that names nothing the passage gives stays as it is.
void name_objects_after_prepositions(const Text& text, int i, int v, std::map<int, QString>& out) {
    const Sentence& s = text.sentences()[i];
    const int n = static_cast<int>(s.tokens.size());
    for (int k = std::max(v, 2); k < n; ++k) {
        if (s.tokens[k].lower != QLatin1String("them") || s.tokens[k - 1].tag != QLatin1String("IN")) continue;
        bool named = false;
        for (int x = 0; x < k - 2 && !named; ++x) {
            const Token& t = s.tokens[x];
            const bool head = (t.tag == QLatin1String("NNS") || t.tag == QLatin1String("NNPS")) &&
                              !(x + 1 < n && s.tokens[x + 1].tag.startsWith(QLatin1String("NN")));
            named = head || same_pronoun(t.lower, QStringLiteral("they")) || (t.lower == QLatin1String("and") && x > 0 && s.tokens[x - 1].tag.startsWith(QLatin1String("NN")));
        }
        if (named) continue;
        const auto referent = stands_for(text, i, k, Stands::Things);
        if (!referent || referent->own_sentence) continue;
        const QString group = QString(referent->name).remove(counting_words());
        if (!group.isEmpty()) out[k] = group;
    }
}

// The names of the words of a sentence's subject that stand for what came before it, by token;
// nullopt where one of them names nothing the passage gives. Where the sentence keeps its opening
// clause (`own_opening`), a word that clause names stays ("When the mind …, it begins to wander").
std::optional<std::map<int, QString>> named_referents(const Text& text, int i, bool own_opening) {
    const Sentence& s = text.sentences()[i];
    const int n = static_cast<int>(s.tokens.size());
    const int v = clause_main_verb(s);
    // The subject: from the last comma before the main verb (its first words where the main verb
    // is not sure).
    // Where the main verb is not sure, the words after an opening phrase set off by its comma
    // ("For many years, this led …").
    int from = 0, to = v - 1;
    if (v < 0) {
        to = std::min(n - 1, 2);
        const bool opening_phrase = n > 0 && (s.tokens[0].tag == QLatin1String("IN") || s.tokens[0].tag.startsWith(QLatin1String("RB")));
        for (int k = 0; k < n && k <= (opening_phrase ? 6 : to); ++k)
            if (comma(s.tokens[k])) {
                from = k + 1, to = std::min(n - 1, k + 1);
                if (opening_phrase) break;
            }
    }
    if (v > 0) from = subject_start(s, v);
    // "Their early slowness, it seems, is …": a sentence that opens with a word standing for what
    // came before has its subject there, whatever an aside after it says.
    static const QSet<QString> opening_referents = {"their", "its", "his", "her", "this", "these", "those", "such"};
    if (from > 0 && opening_referents.contains(s.tokens[0].lower) && s.tokens[0].tag != QLatin1String("IN")) from = 0;
    // "It is clear that …", "It takes years to …": an "it" that stands for nothing.
    auto dummy = [&s, v, n](int k) {
        if (v != k + 1) return false;
        static const QSet<QString> verbs = {"be", "seem", "appear", "take", "make"};
        if (!verbs.contains(s.tokens[v].lemma.toLower())) return false;
        for (int x = v + 1; x < n; ++x)
            if (s.tokens[x].lower == QLatin1String("to") || s.tokens[x].lower == QLatin1String("that")) return true;
        return false;
    };
    // "The key to good design, they say, is …": a speaker set between commas stands for no one named.
    auto aside = [&s, n](int k) {
        return k > 0 && k + 2 < n && comma(s.tokens[k - 1]) && s.tokens[k + 1].tag.startsWith(QLatin1String("VB")) && comma(s.tokens[k + 2]);
    };
    static const QHash<QString, Stands> subjects = {{"it", Stands::Thing}, {"they", Stands::Things}, {"he", Stands::Person}, {"she", Stands::Person}};
    static const QHash<QString, Stands> owners = {{"its", Stands::Thing}, {"their", Stands::Things}, {"his", Stands::Person}, {"her", Stands::Person}};
    std::map<int, QString> out;
    // The words of the subject before its verb or the comma after it, where the main verb is not sure.
    int inner_to = to;
    if (v < 0)
        for (inner_to = from; inner_to + 1 < n && inner_to - from < 6; ++inner_to) {
            const QString& tag = s.tokens[inner_to + 1].tag;
            if (comma(s.tokens[inner_to + 1]) || tag.startsWith(QLatin1String("VB")) || tag == QLatin1String("MD")) break;
        }
    for (int k = from; k <= inner_to && k < n; ++k) {
        const QString& w = s.tokens[k].lower;
        // "Large numbers of them die …", "Long stretches of it are …": the pronoun after "of" named,
        // without the quantity its name came with ("birds" of "many birds").
        if (k > from && s.tokens[k - 1].lower == QLatin1String("of") && (w == QLatin1String("it") || w == QLatin1String("them"))) {
            const auto referent = stands_for(text, i, k, w == QLatin1String("it") ? Stands::Thing : Stands::Things);
            if (!referent) return std::nullopt;
            // "Most of them" of "only nine students came": "most of the students", the group named by
            // its noun without the words that counted or limited it.
            const QString group = QString(referent->name).remove(counting_words());
            if (group.isEmpty()) return std::nullopt;
            out[k] = QStringLiteral("the ") + group;
            continue;
        }
        // "Fixing such a problem at this stage costs …": what "such" or "this" points back at inside
        // the subject has no name to give ("such as" points at nothing).
        const QString next = k + 1 < n ? s.tokens[k + 1].tag : QString();
        const bool such = w == QLatin1String("such") && k + 1 < n && s.tokens[k + 1].lower != QLatin1String("as");
        const bool pointing = (w == QLatin1String("this") || w == QLatin1String("these") || w == QLatin1String("those")) &&
                              (next.startsWith(QLatin1String("NN")) || next.startsWith(QLatin1String("JJ")));
        if (such || pointing) return std::nullopt;
    }
    for (int k = from; k <= to && k < n; ++k) {
        const Token& t = s.tokens[k];
        const QString& w = t.lower;
        if (!opens_subject(s, from, k)) continue;
        // "This time we …", "These changes …", "Such a map …": what they point back at has no name to give.
        if (w == QLatin1String("this") || w == QLatin1String("these") || w == QLatin1String("those") || w == QLatin1String("such"))
            return std::nullopt;
        const bool subject = subjects.contains(w) && t.tag == QLatin1String("PRP");
        const bool owner = owners.contains(w) && t.tag == QLatin1String("PRP$");
        if (!subject && !owner) continue;
        if (subject && ((w == QLatin1String("it") && dummy(k)) || aside(k))) continue;
        const Stands kind = subject ? subjects.value(w) : owners.value(w);
        const auto referent = stands_for(text, i, k, kind);
        if (!referent) return std::nullopt;
        if (referent->own_sentence && own_opening) continue;
        const bool plural = kind == Stands::Things && referent->name.endsWith(QLatin1Char('s'));
        out[k] = subject ? referent->name : referent->name + (plural ? QStringLiteral("'") : QStringLiteral("'s"));
    }
    name_objects_after_prepositions(text, i, v, out);
    return out;
}

}  // namespace

std::optional<QString> standing_alone(const Text& text, int sentence, const QString& version, bool own_opening) {
    const auto names = named_referents(text, sentence, own_opening);
    if (!names) return std::nullopt;
    const Sentence& s = text.sentences()[sentence];
    QString out = version;
    // Each word found in the rewriting as the how-manieth of its kind it is in the sentence: a
    // rewriting swaps words, never a pronoun.
    for (auto it = names->rbegin(); it != names->rend(); ++it) {
        const Token& t = s.tokens[it->first];
        int nth = 0;
        for (int k = 0; k < it->first; ++k) nth += s.tokens[k].lower == t.lower ? 1 : 0;
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(t.lower)), QRegularExpression::CaseInsensitiveOption);
        auto m = word.match(out);
        for (int k = 0; k < nth && m.hasMatch(); ++k) m = word.match(out, m.capturedEnd(0));
        // A word the rewriting left out with its phrase ("their" of "on their screens") has nothing to name.
        if (!m.hasMatch() && out.count(word) < s.text.count(word)) continue;
        if (!m.hasMatch()) return std::nullopt;
        const QString name = m.captured(0).front().isUpper() ? capitalized(it->second) : it->second;
        out.replace(m.capturedStart(0), m.capturedLength(0), name);
    }
    return out;
}

ClaimCut claim_cut(const Sentence& s) {
    ClaimCut out{0, static_cast<int>(s.tokens.size()) - 1, {}};
    const auto turn = turn_of(s);
    const auto in_text = turn ? turn_in_text(s) : std::nullopt;
    if (!in_text) return out;
    out.first = turn->first;
    out.last = turn->last;
    if (in_text->both) {
        out.replacements[turn->it_token] = in_text->it_name;
        return out;
    }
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

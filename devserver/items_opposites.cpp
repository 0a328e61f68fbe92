// Where an opposite can stand in its sentence: the places a word's antonym reads as English with
// the words around it (its grading word, its measure, its complement, its pair, its preposition)
// and those where it does not, so that a turned fact stays a sentence a teacher would write.
#include "devserver/items_opposites.h"

#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

namespace sorvik::dev::items {

namespace {

bool np_start(const Token& t) {
    static const QSet<QString> tags = {"DT", "PRP", "PRP$", "CD", "JJ", "JJR", "JJS", "PDT"};
    return t.tag.startsWith(QLatin1String("NN")) || tags.contains(t.tag);
}

// A word that grades the next one ("almost entirely", "far more common", "slightly different"): the
// opposite of the word it grades is seldom English after it ("almost partly", "far more
// individual"). "a little", "a bit", "much", "far", "even" and "still" take a comparative, whose
// opposite they take too ("a little shorter" → "a little longer").
bool graded(const Sentence& s, int t) {
    static const QSet<QString> degree = {"almost", "nearly", "virtually", "practically", "very", "so", "too", "extremely",
                                         "really", "quite", "rather", "fairly", "somewhat", "slightly", "entirely", "completely",
                                         "totally", "highly", "incredibly", "truly", "most", "least"};
    static const QSet<QString> comparative = {"little", "bit", "much", "far", "even", "still", "slightly", "somewhat", "lot"};
    if (t == 0) return false;
    const QString& before = s.tokens[t - 1].lower;
    const bool compared = s.tokens[t].tag == QLatin1String("JJR") || s.tokens[t].tag == QLatin1String("RBR");
    if (compared) return !comparative.contains(before) && degree.contains(before);
    if (degree.contains(before)) return true;
    // "far more common", "much less likely": the word after a graded "more" or "less".
    if ((before == QLatin1String("more") || before == QLatin1String("less")) && t >= 2)
        return comparative.contains(s.tokens[t - 2].lower) || degree.contains(s.tokens[t - 2].lower);
    // "a little", "a bit" before a word that is no comparative.
    return before == QLatin1String("little") || before == QLatin1String("bit");
}

// The kind of an adverb that says how often or how much: an opposite must be of the same kind
// ("usually" → "rarely", never "remarkably").
enum class AdverbKind { Frequency, Degree, Other };
AdverbKind adverb_kind(const QString& w) {
    static const QSet<QString> frequency = {"always", "usually", "often", "frequently", "sometimes", "occasionally", "rarely",
                                            "seldom", "never", "generally", "normally", "commonly", "typically", "regularly",
                                            "constantly", "hardly ever", "ever", "repeatedly"};
    static const QSet<QString> degree = {"entirely", "completely", "totally", "fully", "wholly", "partly", "partially", "slightly",
                                         "barely", "hardly", "largely", "mostly", "highly", "greatly", "strongly", "weakly",
                                         "somewhat", "utterly", "perfectly", "scarcely", "considerably", "deeply"};
    if (frequency.contains(w)) return AdverbKind::Frequency;
    if (degree.contains(w)) return AdverbKind::Degree;
    return AdverbKind::Other;
}

// An adjective after a measure ("twenty meters tall", "a meter long", "ten years old"): the measure
// belongs to the word, and its opposite takes none ("twenty meters short").
bool measured(const Sentence& s, int t) {
    if (t < 2 || !s.tokens[t].tag.startsWith(QLatin1String("JJ")) || !s.tokens[t - 1].tag.startsWith(QLatin1String("NN"))) return false;
    const Token& count = s.tokens[t - 2];
    return count.tag == QLatin1String("CD") || count.lower == QLatin1String("a") || count.lower == QLatin1String("an");
}

// An adjective where the tagger's reading is in doubt ("gathers/NNS sound/JJ toward its ears"): one
// that stands before no noun and after no verb that takes an adjective ("is", "seems", "grew")
// names a thing, or completes an object ("make its flight almost silent"), where its opposite seldom reads.
bool doubtful_adjective(const Sentence& s, int t) {
    static const QSet<QString> linking = {"be", "seem", "become", "look", "feel", "remain", "stay", "get", "grow", "turn", "appear",
                                          "sound", "keep", "prove", "taste", "smell", "go", "come"};
    if (s.tokens[t].tag != QLatin1String("JJ")) return false;
    for (int i = t + 1; i < s.tokens.size() && i <= t + 3; ++i) {
        const QString& tag = s.tokens[i].tag;
        if (tag.startsWith(QLatin1String("NN"))) return false;
        if (!tag.startsWith(QLatin1String("JJ")) && tag != QLatin1String("CC") && tag != QLatin1String(",")) break;
    }
    int back = t - 1;
    while (back >= 0 && (s.tokens[back].tag.startsWith(QLatin1String("RB")) || s.tokens[back].tag == QLatin1String("CC") ||
                         s.tokens[back].tag.startsWith(QLatin1String("JJ")) || s.tokens[back].text == QLatin1String(",")))
        --back;
    if (back < 0) return false;
    const Token& before = s.tokens[back];
    return (before.tag.startsWith(QLatin1String("NN")) || before.tag.startsWith(QLatin1String("VB"))) && !linking.contains(before.lemma.toLower());
}

// Whether the clause of the token at `t` denies already: an opposite that denies ("rarely", "never")
// would deny it twice ("rarely cannot be rushed").
bool clause_denies(const Sentence& s, int t) {
    auto edge = [&s](int i) { return s.tokens[i].text == QLatin1String(",") || s.tokens[i].text == QLatin1String(";") ||
                                     s.tokens[i].tag == QLatin1String("CC"); };
    int first = t, last = t;
    while (first > 0 && !edge(first - 1)) --first;
    while (last + 1 < s.tokens.size() && !edge(last + 1)) ++last;
    for (int i = first; i <= last; ++i)
        if (i != t && denies(s, i)) return true;
    return false;
}

bool denying_word(const QString& w) {
    static const QSet<QString> words = {"never", "rarely", "seldom", "hardly", "barely", "scarcely", "no", "none", "nothing", "nobody",
                                        "nowhere", "neither", "little", "few"};
    return words.contains(w);
}

// The lexicographer files of the verbs a person does (of thinking, speaking and feeling): with a thing for its subject such a verb is used as "make possible" is ("this allows it
// to find"), and the opposite of its own sense ("forbid") is a person's doing again.
const QSet<int> kPersonsDoing = {31, 32, 37};

// Whether the subject of the verb at `t` is a thing: a pronoun that stands for one ("this", "it")
// or a noun whose commonest sense is no person; false where it may be a person.
bool thing_subject(const Sentence& s, int t) {
    int i = t - 1;
    while (i >= 0 && (s.tokens[i].tag.startsWith(QLatin1String("RB")) || s.tokens[i].tag == QLatin1String("MD"))) --i;
    if (i < 0) return false;
    const Token& head = s.tokens[i];
    static const QSet<QString> things = {"this", "that", "it", "which", "these", "those"};
    if (things.contains(head.lower)) return true;
    if (!head.tag.startsWith(QLatin1String("NN")) || head.tag.startsWith(QLatin1String("NNP"))) return false;
    return person_object(s.tokens, i, i) == 0;
}

// An adjective with a gerund after it ("busy building", "worth seeing"): the gerund is its
// complement, and its opposite seldom takes one ("idle building").
bool gerund_complement(const Sentence& s, int t) {
    return s.tokens[t].tag.startsWith(QLatin1String("JJ")) && t + 1 < s.tokens.size() && s.tokens[t + 1].tag == QLatin1String("VBG");
}

// A verb whose manner is compared after it ("sleep less well", "sleep better", "wake more
// easily"): the comparison is the fact a reader weighs, and the opposite verb seldom takes the
// same manner ("wake less well").
bool manner_compared(const Sentence& s, int t) {
    if (!s.tokens[t].tag.startsWith(QLatin1String("VB"))) return false;
    const int n = static_cast<int>(s.tokens.size());
    int i = t + 1;
    if (i < n && s.tokens[i].tag == QLatin1String("RBR")) return true;
    if (i + 1 < n && (s.tokens[i].lower == QLatin1String("less") || s.tokens[i].lower == QLatin1String("more")))
        return s.tokens[i + 1].tag.startsWith(QLatin1String("RB"));
    return false;
}

// An adjective with its complement after it: an infinitive ("feel safe to fail") or a clause ("it is
// true that …"). The complement belongs to the word, and its opposite seldom takes it ("feel
// dangerous to fail") or denies a granted fact clumsily ("it is false that"). A comparative keeps
// its opposite ("easier to keep up" → "harder to keep up"): its comparison is turned whole.
bool clause_complement(const Sentence& s, int t) {
    const int n = static_cast<int>(s.tokens.size());
    if (s.tokens[t].tag != QLatin1String("JJ") || t + 1 >= n) return false;
    const Token& next = s.tokens[t + 1];
    if (next.tag == QLatin1String("TO")) return t + 2 < n && s.tokens[t + 2].tag == QLatin1String("VB");
    return next.lower == QLatin1String("that") && next.tag != QLatin1String("DT");
}

// An adjective of ease in an equal comparison ("the answer is as simple as the number of trees",
// "as easy as asking"): it says what a thing merely comes to, and its opposite there ("as complex as
// the number of trees") says nothing a reader weighs. Other equal comparisons turn ("as large as
// the town" → "as small as the town").
bool equal_comparison(const Sentence& s, int t) {
    static const QSet<QString> ease = {"simple", "easy"};
    return t > 0 && t + 1 < s.tokens.size() && s.tokens[t - 1].lower == QLatin1String("as") && s.tokens[t + 1].lower == QLatin1String("as") &&
           ease.contains(s.tokens[t].lower);
}

// An adjective under "no" ("need no fresh decision"): its phrase denies already, and the opposite
// under the denial ("no stale decision") says nothing a reader weighs.
bool under_no(const Sentence& s, int t) {
    if (!s.tokens[t].tag.startsWith(QLatin1String("JJ"))) return false;
    int i = t - 1;
    while (i >= 0 && (s.tokens[i].tag.startsWith(QLatin1String("JJ")) || s.tokens[i].tag.startsWith(QLatin1String("RB")))) --i;
    return i >= 0 && s.tokens[i].lower == QLatin1String("no");
}

// One of two adjectives that go together before their noun ("slow, hard work", "a flat, empty
// place", "rare, dramatic efforts"): one turned leaves a pair no one writes ("fast, hard work").
bool paired_adjective(const Sentence& s, int t) {
    const int n = static_cast<int>(s.tokens.size());
    auto adjective = [&s, n](int i) { return i >= 0 && i < n && s.tokens[i].tag.startsWith(QLatin1String("JJ")); };
    auto joint = [&s, n](int i) { return i >= 0 && i < n && (s.tokens[i].text == QLatin1String(",") || s.tokens[i].lower == QLatin1String("and")); };
    auto noun = [&s, n](int i) { return i >= 0 && i < n && s.tokens[i].tag.startsWith(QLatin1String("NN")); };
    if (!adjective(t)) return false;
    if (joint(t + 1) && adjective(t + 2)) return noun(t + 3);
    return joint(t - 1) && adjective(t - 2) && noun(t + 1);
}

// A verb with the place its object goes to or from, or what its subject becomes, after it ("release
// moisture into the air", "spreads its roots just under the surface", "lifted straight from a truck
// onto a ship", "begins as nectar"): the phrase belongs to the movement or the change, and an
// opposite verb seldom takes it ("hold moisture into the air", "gathers its roots under the
// surface", "ends as nectar"). A range of amounts ("fell from days to hours") moves either way.
// The first token after the verb at `t`, its object (with an "of" phrase: "large amounts of
// moisture") and its adverbs ("straight", "deep").
int after_object(const Sentence& s, int t) {
    const int n = static_cast<int>(s.tokens.size());
    int i = t + 1;
    while (i < n && (s.tokens[i].tag.startsWith(QLatin1String("RB")) || np_start(s.tokens[i]) || s.tokens[i].tag == QLatin1String("POS") ||
                     s.tokens[i].lower == QLatin1String("of")))
        ++i;
    return i;
}

bool movement_phrase(const Sentence& s, int t) {
    static const QSet<QString> places = {"into", "onto", "from", "to", "toward", "towards", "under", "through", "across", "out",
                                         "off", "beneath", "below", "above", "as"};
    const int n = static_cast<int>(s.tokens.size());
    const int i = after_object(s, t);
    if (i >= n || !places.contains(s.tokens[i].lower)) return false;
    // "began to lift": an infinitive, no place.
    if (s.tokens[i].tag == QLatin1String("TO") && i + 1 < n && s.tokens[i + 1].tag == QLatin1String("VB")) return false;
    if (s.tokens[i].lower == QLatin1String("from"))
        for (int k = i + 1; k < n && k <= i + 4; ++k)
            if (s.tokens[k].lower == QLatin1String("to")) return false;
    return true;
}

}  // namespace

// A verb with how long it lasts after it or its object ("studies that followed such children for
// longer", "stayed friends for years"): a doing or a state that lasts, whose opposite seldom does
// ("preceded such children for longer").
bool lasting(const Sentence& s, int t) {
    static const QSet<QString> spans = {"longer", "ever", "life", "while", "time", "ages", "second", "seconds", "minute", "minutes", "hour",
                                        "hours", "day", "days", "week", "weeks", "month", "months", "year", "years", "decade",
                                        "decades", "century", "centuries"};
    const int n = static_cast<int>(s.tokens.size());
    const int i = after_object(s, t);
    if (i + 1 >= n || s.tokens[i].lower != QLatin1String("for")) return false;
    for (int k = i + 1; k < n && k <= i + 4; ++k) {
        if (spans.contains(s.tokens[k].lower)) return true;
        if (!np_start(s.tokens[k])) return false;
    }
    return false;
}

// The opposites of the word at `t` that its sentence can take in its place.
QStringList opposites_in_place(const Sentence& s, int t, const LexEntry& e) {
    if (graded(s, t) || measured(s, t) || doubtful_adjective(s, t) || gerund_complement(s, t) || manner_compared(s, t)) return {};
    if (clause_complement(s, t) || equal_comparison(s, t) || under_no(s, t) || paired_adjective(s, t)) return {};
    QStringList out = e.antonyms;
    const Token& tok = s.tokens[t];
    const AdverbKind kind = tok.tag.startsWith(QLatin1String("RB")) ? adverb_kind(tok.lower) : AdverbKind::Other;
    if (kind != AdverbKind::Other) out.removeIf([kind](const QString& x) { return adverb_kind(x) != kind; });
    if (clause_denies(s, t)) out.removeIf([](const QString& x) { return denying_word(x); });
    if (e.word_class == WordClass::Verb) {
        if (movement_phrase(s, t) || lasting(s, t)) return {};
        int back = t - 1;
        while (back >= 0 && s.tokens[back].tag.startsWith(QLatin1String("RB"))) --back;
        const bool passive = tok.tag == QLatin1String("VBN") && back >= 0 && s.tokens[back].lemma.toLower() == QLatin1String("be");
        const bool phrase_after = t + 1 < s.tokens.size() && (s.tokens[t + 1].tag == QLatin1String("IN") || s.tokens[t + 1].tag == QLatin1String("TO")) &&
                                  s.tokens[t + 1].lower != QLatin1String("by");
        // A passive with its own preposition ("tied to one another") takes no opposite that undoes the
        // doing ("unlaced to one another"): such a verb takes another preposition, or none.
        static const QRegularExpression undoing(QStringLiteral("^(un|dis)"));
        if (passive && phrase_after) out.removeIf([](const QString& x) { return undoing.match(x).hasMatch(); });
        if (!passive && thing_subject(s, t) && kPersonsDoing.contains(e.lex_file)) return {};
        // A phrasal opposite before the verb's object ("enter the sea" → "go out the sea") wants a
        // preposition the sentence does not have.
        if (!passive && t + 1 < s.tokens.size() && np_start(s.tokens[t + 1]))
            out.removeIf([](const QString& x) { return x.contains(QLatin1Char(' ')); });
    }
    return out;
}

}  // namespace sorvik::dev::items

// Forms that say a claim otherwise while keeping what it claims. Each reads the clause through the
// tagger and takes it only where its parts are plain: a contrast whose halves hold no word pointing
// at the other, a comparison of two things (not of a thing in two places), a condition whose main
// clause denies nothing yet, a modal of the main clause after a subject whose number is sure.
#include "devserver/items_restate.h"

#include "devserver/items_builders.h"
#include "devserver/items_restate_parts.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <optional>

namespace sorvik::dev::items {

namespace restate {

QRegularExpression pattern(const char* re) {
    return QRegularExpression(QString::fromUtf8(re), QRegularExpression::CaseInsensitiveOption);
}

QList<Token> words_of(const QString& clause) { return tagged_words(capitalized(clause) + QLatin1Char('.')); }

bool finite(const Token& t) {
    return t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("VBP") || t.tag == QLatin1String("VBD") || t.tag == QLatin1String("MD");
}

bool has_finite(const QString& clause) {
    const QList<Token> tokens = words_of(clause);
    return std::any_of(tokens.begin(), tokens.end(), finite);
}

// A word that points back at something named before it; a half of a contrast holding one cannot be
// moved before the half it points at.
bool points_back(const QString& part) {
    static const QRegularExpression re = pattern("\\b(it|its|them|they|their|this|these|that one|those|one|ones)\\b");
    return re.match(part).hasMatch();
}

// A clause that denies already: a condition turned through "unless" would deny it twice.
bool denies_already(const QString& clause) {
    static const QRegularExpression re =
        pattern("\\b(not|n't|never|no|nothing|none|nobody|nowhere|neither|nor|hardly|rarely|seldom|barely|scarcely|cannot)\\b");
    return re.match(clause).hasMatch();
}

// Whether the words name several things (true), one (false), or cannot be read (nullopt): a
// clause or a gerund names one; a noun phrase its head noun, the noun before "of", "that", "who" or
// a preposition; "and" joins several.
std::optional<bool> plural(const QString& phrase) {
    static const QRegularExpression clause = pattern("^(whether|how|what|why|that|who|where|when|if)\\b");
    if (clause.match(phrase).hasMatch()) return false;
    const QList<Token> tokens = words_of(phrase);
    if (tokens.isEmpty()) return std::nullopt;
    const Token& first = tokens.front();
    static const QSet<QString> several = {"they", "we", "you", "i"};
    static const QSet<QString> one = {"it", "he", "she", "this", "that", "everyone", "everybody", "nobody", "someone", "something"};
    if (several.contains(first.lower)) return true;
    if (one.contains(first.lower)) return false;
    if (first.tag == QLatin1String("VBG")) return false;
    int head = -1;
    bool joined = false;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // "rare, dramatic efforts": a comma between adjectives ends nothing.
        const bool between_adjectives = t.text == QLatin1String(",") && i > 0 && i + 1 < tokens.size() &&
                                        tokens[i - 1].tag.startsWith(QLatin1String("JJ")) && tokens[i + 1].tag.startsWith(QLatin1String("JJ"));
        if (t.pos == QLatin1String("PUNCT") && !between_adjectives) break;
        if (t.tag.startsWith(QLatin1String("NN"))) {
            head = i;
            // The first run of nouns ends the head ("a whole room full of broken models"), unless
            // "and" joins another to it.
            const bool run_goes_on = i + 1 < tokens.size() && tokens[i + 1].tag.startsWith(QLatin1String("NN"));
            const bool joins = i + 1 < tokens.size() && tokens[i + 1].lower == QLatin1String("and");
            if (!run_goes_on && !joins) break;
        } else if (t.lower == QLatin1String("and")) {
            joined = true;
        } else if (finite(t)) {
            break;
        }
    }
    if (head < 0) return std::nullopt;
    return joined || tokens[head].tag.endsWith(QLatin1Char('S'));
}

}  // namespace restate

namespace {

using namespace restate;

// ---- the forms ----

// "X is not A but B" → "X is B rather than A"; "X comes not from A but from B" → "X comes from B
// rather than from A", both halves opening with one preposition. A pronoun of B that stands for a
// noun of A is named as B moves first, and A says the pronoun for it ("not how long students
// practise but how carefully they work" → "how carefully students work … rather than how long they
// practise").
std::optional<QString> not_but(const QString& c) {
    static const QRegularExpression copula = pattern("^(.+?) (is|are|was|were) not (.+?),? but (.+)$");
    static const QRegularExpression prepositional =
        pattern("^(.+?) ([a-z]+) not ((by|from|in|on|at|for|with|through|about|to|of) .+?),? but (\\4 .+)$");
    auto m = copula.match(c);
    int a_at = 3, b_at = 4;
    if (!m.hasMatch()) {
        m = prepositional.match(c);
        a_at = 3, b_at = 5;
        if (!m.hasMatch()) return std::nullopt;
        const QList<Token> verb = words_of(m.captured(1) + QLatin1Char(' ') + m.captured(2));
        if (verb.size() < 2 || !verb[verb.size() - 2].tag.startsWith(QLatin1String("VB")) || !std::any_of(verb.begin(), verb.end(), finite))
            return std::nullopt;
    }
    QString a = m.captured(a_at);
    QString b = m.captured(b_at);
    // "not the end of progress but the part of it …": the "it" named once it comes first.
    static const QRegularExpression of_noun = pattern("\\bof ([a-z]+)$"), of_it = pattern("\\bof it\\b");
    if (const auto n = of_noun.match(a); n.hasMatch() && of_it.match(b).hasMatch() && !words_of(n.captured(1)).isEmpty() &&
                                         words_of(n.captured(1)).front().tag.startsWith(QLatin1String("NN")))
        b.replace(of_it, QStringLiteral("of ") + n.captured(1));
    static const QRegularExpression personal = pattern("\\b(it|they|them)\\b");
    if (personal.match(b).hasMatch()) {
        const auto named = named_across(b, a);
        if (!named) return std::nullopt;
        b = named->first;
        a = named->second;
        // The pronouns left in B stand for what B now names.
        static const QRegularExpression other_pointer = pattern("\\b(this|these|that one|those|one|ones)\\b");
        if (other_pointer.match(b).hasMatch()) return std::nullopt;
    } else if (points_back(b)) {
        return std::nullopt;
    }
    static const QRegularExpression only = pattern("^(only|just|merely|simply)\\b");
    static const QRegularExpression also = pattern("^(also|rather|instead)\\b");
    if (only.match(a).hasMatch() || also.match(b).hasMatch() || a.contains(QStringLiteral(" not ")) || b.contains(QStringLiteral(" but ")) ||
        denies_already(m.captured(1)))
        return std::nullopt;
    return m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + b + QStringLiteral(" rather than ") + a;
}

// "X is B rather than A" → "X is not A but B"; "X comes as B rather than A" → "X comes not as A but as B".
std::optional<QString> rather_than(const QString& c) {
    if (denies_already(c)) return std::nullopt;
    static const QRegularExpression copula = pattern("^(.+?) (is|are|was|were) (.+?) rather than (.+)$");
    if (const auto m = copula.match(c); m.hasMatch() && !points_back(m.captured(3)) && !has_finite(m.captured(3)))
        return m.captured(1) + QLatin1Char(' ') + m.captured(2) + QStringLiteral(" not ") + m.captured(4) + QStringLiteral(" but ") +
               m.captured(3);
    static const QRegularExpression prepositional = pattern("^(.+?) ([a-z]+) (as|in|by|for|with|at|on|from|into) (.+?) rather than (.+)$");
    const auto m = prepositional.match(c);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression preposition = pattern("^(as|in|by|for|with|at|on|from|into|to|of)\\b");
    const QList<Token> tokens = words_of(m.captured(1) + QLatin1Char(' ') + m.captured(2));
    const bool verb = tokens.size() >= 2 && finite(tokens[tokens.size() - 2]);
    if (!verb || preposition.match(m.captured(5)).hasMatch() || points_back(m.captured(4)) || has_finite(m.captured(4))) return std::nullopt;
    return m.captured(1) + QLatin1Char(' ') + m.captured(2) + QStringLiteral(" not ") + m.captured(3) + QLatin1Char(' ') + m.captured(5) +
           QStringLiteral(" but ") + m.captured(3) + QLatin1Char(' ') + m.captured(4);
}

// "instead of A, X should B" and "X should B instead of A" → "X should B rather than A".
std::optional<QString> instead_of(const QString& c) {
    static const QRegularExpression before = pattern("^instead of ([a-z]+ing\\b[^,]*), (.+)$");
    if (const auto m = before.match(c); m.hasMatch() && has_finite(m.captured(2)))
        return m.captured(2) + QStringLiteral(" rather than ") + m.captured(1);
    static const QRegularExpression after = pattern("^(.+?) instead of ([a-z]+ing\\b[^,]*)$");
    if (const auto m = after.match(c); m.hasMatch() && has_finite(m.captured(1)))
        return m.captured(1) + QStringLiteral(" rather than ") + m.captured(2);
    return std::nullopt;
}

// "X matters less than Y" → "Y matters more than X": a comparison of two things, the verb straight
// before it, agreeing with its new subject.
std::optional<QString> other_side(const QString& c) {
    static const QRegularExpression re = pattern("^(.+?)(, it seems,|, it appears,)? ([a-z]+) ((?:far |much |even |a lot )?)(less|more) than (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QString x = m.captured(1), y = m.captured(6);
    const QList<Token> verb_tokens = words_of(x + QLatin1Char(' ') + m.captured(3));
    if (verb_tokens.size() < 2) return std::nullopt;
    Token verb = verb_tokens[verb_tokens.size() - 2];
    // "A place matters less than …": a word before "less than" that the tagger reads as a plural
    // noun is the verb.
    if (verb.tag == QLatin1String("NNS")) {
        verb.tag = QStringLiteral("VBZ");
        verb.lemma = lemmatize(verb.lower, QStringLiteral("VBZ"));
    }
    if (verb.tag != QLatin1String("VBZ") && verb.tag != QLatin1String("VBP")) return std::nullopt;
    // The subject before the verb holds no verb of its own but in a clause of its own, and the
    // thing compared is no phrase of place or time ("less in big cities than in small towns").
    static const QRegularExpression pronoun = pattern("^(it|they|we|you|i|he|she|them|us|him|her)\\b");
    static const QRegularExpression preposition = pattern("^(in|on|at|for|with|by|from|to|during|when|if|before|after)\\b");
    // "a bird that weighs less than a coin is able to …": the comparison of a relative clause
    // inside the subject, whose head would be left behind.
    static const QRegularExpression relative = pattern("\\b(that|who|which)$");
    if (pronoun.match(x).hasMatch() || pronoun.match(y).hasMatch() || preposition.match(y).hasMatch() || y.contains(QStringLiteral(" than ")) ||
        relative.match(x).hasMatch())
        return std::nullopt;
    const auto x_plural = plural(x), y_plural = plural(y);
    if (!x_plural || !y_plural || *x_plural != (verb.tag == QLatin1String("VBP"))) return std::nullopt;
    const QString lemma = verb.lemma.toLower();
    const QString said = *y_plural == *x_plural ? m.captured(3) : (*y_plural ? lemma : inflect(lemma, Form::ThirdPerson, WordClass::Verb));
    const QString turned = m.captured(5).toLower() == QLatin1String("less") ? QStringLiteral("more") : QStringLiteral("less");
    return y + m.captured(2) + QLatin1Char(' ') + said + QLatin1Char(' ') + m.captured(4) + turned + QStringLiteral(" than ") + x;
}

// "Q only when P" → "Q, denied, unless P": "we remember a dream only when we wake" → "we do not
// remember a dream unless we wake".
std::optional<QString> only_when(const QString& c) {
    static const QRegularExpression re = pattern("^(.+?),? only (?:when|if) (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression aside = pattern(",\\s*then$");
    const QString q = QString(m.captured(1)).remove(aside), p = m.captured(2);
    if (denies_already(q) || !has_finite(q) || !has_finite(p) || q.contains(QLatin1Char(','))) return std::nullopt;
    const Text main(capitalized(q) + QLatin1Char('.'));
    if (main.sentence_count() != 1) return std::nullopt;
    const QString denied = negated_sentence(main.sentences()[0]);
    if (denied == main.sentences()[0].text) return std::nullopt;
    return decapitalized(without_end_mark(denied)) + QStringLiteral(" unless ") + p;
}

// "A business that tries to be everything often ends up …" → "when a business tries to be
// everything, it often ends up …".
std::optional<QString> generic_when(const QString& c) {
    static const QRegularExpression re = pattern(
        "^(a|an) ([a-z]+(?: [a-z]+)?) (that|who|which) ([a-z]+)\\b(.*?) (often|usually|always|sometimes|rarely|seldom|soon|"
        "eventually|quickly|tends to|is likely to|may|can|will|might) (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    // The noun phrase and the relative clause's verb as the tagger reads them: "a business that tries".
    const QList<Token> tokens = words_of(m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3) + QLatin1Char(' ') +
                                         m.captured(4) + m.captured(5) + QLatin1Char(' ') + m.captured(6) + QLatin1Char(' ') + m.captured(7));
    const int noun_end = static_cast<int>(m.captured(2).split(QLatin1Char(' ')).size());
    if (tokens.size() < noun_end + 4) return std::nullopt;
    for (int i = 1; i <= noun_end; ++i)
        if (!tokens[i].tag.startsWith(QLatin1String("NN")) && !tokens[i].tag.startsWith(QLatin1String("JJ"))) return std::nullopt;
    if (!tokens[noun_end].tag.startsWith(QLatin1String("NN")) || tokens[noun_end].tag.endsWith(QLatin1Char('S'))) return std::nullopt;
    // "who plants": after the relative word a verb, which the tagger may read as a plural noun.
    const bool relative_verb = tokens[noun_end + 2].tag == QLatin1String("VBZ") || tokens[noun_end + 2].tag == QLatin1String("MD") ||
                               (tokens[noun_end + 2].tag == QLatin1String("NNS") && m.captured(3).toLower() == QLatin1String("who"));
    if (!relative_verb) return std::nullopt;
    // The relative clause ends where the main clause's adverb or modal stands: no verb of another
    // clause between ("a bird that weighs less than a coin is able to …, because it can …").
    if (m.captured(5).contains(QLatin1Char(',')) || has_finite(QStringLiteral("it") + m.captured(5))) return std::nullopt;
    // The main verb follows the adverb: "often ends", "tends to lose".
    const QString after = m.captured(7);
    const QList<Token> rest = words_of(QStringLiteral("it ") + m.captured(6) + QLatin1Char(' ') + after);
    const bool verb = std::any_of(rest.begin(), rest.begin() + std::min<qsizetype>(4, rest.size()), [](const Token& t) {
        return t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("MD");
    });
    if (!verb) return std::nullopt;
    const bool person = m.captured(3).toLower() == QLatin1String("who");
    const QString subject = person ? QStringLiteral("he or she") : QStringLiteral("it");
    return QStringLiteral("when ") + m.captured(1).toLower() + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(4) +
           m.captured(5) + QStringLiteral(", ") + subject + QLatin1Char(' ') + m.captured(6) + QLatin1Char(' ') + after;
}

// "A, so B" → "because A, B".
std::optional<QString> so_because(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+), so (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QList<Token> b = words_of(m.captured(2));
    static const QSet<QString> opens = {"DT", "NN", "NNS", "NNP", "NNPS", "PRP", "PRP$", "CD", "EX", "JJ"};
    static const QSet<QString> degree = {"that", "much", "many", "few", "little", "far", "too", "very"};
    if (b.isEmpty() || !opens.contains(b.front().tag) || degree.contains(b.front().lower) || !has_finite(m.captured(1)) ||
        !has_finite(m.captured(2)))
        return std::nullopt;
    // "so" before an adjective or adverb is a degree, no result.
    if (b.front().tag == QLatin1String("JJ") && b.size() > 1 && !b[1].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    return QStringLiteral("because ") + m.captured(1) + QStringLiteral(", ") + m.captured(2);
}

// "X, not by Y" → "X not by Y but by …": "colds are caused by viruses, not by low temperatures" →
// "colds are caused not by low temperatures but by viruses", the two phrases opening with one preposition.
std::optional<QString> not_after(const QString& c) {
    static const QRegularExpression re = pattern("^(.+), not ((by|in|at|on|for|with|from|to|through|about) .+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || m.captured(2).contains(QLatin1Char(','))) return std::nullopt;
    const QString head = m.captured(1), preposition = m.captured(3).toLower();
    const qsizetype at = head.lastIndexOf(QLatin1Char(' ') + preposition + QLatin1Char(' '));
    if (at < 0 || head.mid(at).contains(QLatin1Char(',')) || !has_finite(head.left(at)) || denies_already(head)) return std::nullopt;
    return head.left(at) + QStringLiteral(" not ") + m.captured(2) + QStringLiteral(" but") + head.mid(at);
}

// "X says less about A than about B" → "X says more about B than about A": the same preposition
// before both things compared.
std::optional<QString> less_about(const QString& c) {
    static const QRegularExpression re = pattern("^(.+?) (less|more) (about|of|on|in|to|for|with) (.+?) than (about|of|on|in|to|for|with) (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || m.captured(3).toLower() != m.captured(5).toLower() || !has_finite(m.captured(1))) return std::nullopt;
    const QString turned = m.captured(2).toLower() == QLatin1String("less") ? QStringLiteral("more") : QStringLiteral("less");
    return m.captured(1) + QLatin1Char(' ') + turned + QLatin1Char(' ') + m.captured(3) + QLatin1Char(' ') + m.captured(6) +
           QStringLiteral(" than ") + m.captured(5) + QLatin1Char(' ') + m.captured(4);
}

// "X works because Y" → "the reason X works is that Y".
std::optional<QString> because_reason(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+?) because ([^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(1)) || !has_finite(m.captured(2))) return std::nullopt;
    static const QRegularExpression pronoun = pattern("^(it|they|we|you|i|he|she|this|that|there)\\b");
    static const QRegularExpression of = pattern("^of\\b");
    if (pronoun.match(m.captured(1)).hasMatch() || of.match(m.captured(2)).hasMatch()) return std::nullopt;
    // "go on simply because …": the adverb of the cause goes with it ("is simply that …").
    static const QRegularExpression degree = pattern("^(.+) (simply|only|just|partly|largely|mainly|mostly)$");
    if (const auto d = degree.match(m.captured(1)); d.hasMatch())
        return QStringLiteral("the reason ") + d.captured(1) + QStringLiteral(" is ") + d.captured(2).toLower() + QStringLiteral(" that ") +
               m.captured(2);
    return QStringLiteral("the reason ") + m.captured(1) + QStringLiteral(" is that ") + m.captured(2);
}

// "the key to X is to do Y" → "doing Y is the key to X".
std::optional<QString> role_first(const QString& c) {
    static const QRegularExpression re = pattern(
        "^the ((?:real |main |simple )?(?:key|secret) to [^,]+)(, (?:they say|it seems),)? is ((?:often|usually|always|simply|sometimes) )?"
        "to ([a-z]+)\\b([^,]*)$");
    const auto m = re.match(c);
    if (!m.hasMatch()) return std::nullopt;
    const QList<Token> verb = words_of(QStringLiteral("to ") + m.captured(4));
    if (verb.size() < 2 || verb[1].tag != QLatin1String("VB")) return std::nullopt;
    return inflect(m.captured(4).toLower(), Form::Gerund, WordClass::Verb) + m.captured(5) + m.captured(2) + QStringLiteral(" is ") +
           m.captured(3) + QStringLiteral("the ") + m.captured(1);
}

// "A, but B" → "although A, B": the concession said as one.
std::optional<QString> but_although(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+), but (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(1)) || !has_finite(m.captured(2))) return std::nullopt;
    const QList<Token> b = words_of(m.captured(2));
    static const QSet<QString> opens = {"DT", "NN", "NNS", "NNP", "NNPS", "PRP", "PRP$", "EX"};
    if (b.isEmpty() || !opens.contains(b.front().tag)) return std::nullopt;
    return QStringLiteral("although ") + m.captured(1) + QStringLiteral(", ") + m.captured(2);
}

std::optional<bool> subject_number(const Sentence& s, int v) {
    int from = v - 1;
    while (from > 0 && s.tokens[from - 1].text != QLatin1String(",")) --from;
    while (from < v - 1 && s.tokens[from].tag == QLatin1String("CC")) ++from;
    auto several = plural(s.span_text(from, v - 1));
    if (!several && from > 0) several = plural(s.span_text(0, v - 1));
    return several;
}

// "X cannot be rushed" → "X is impossible to rush": an adverb before the modal goes after "is".
std::optional<QString> impossible_to(const Sentence& s, int v, int be) {
    const bool cannot = s.tokens[v].lower == QLatin1String("cannot") || (s.tokens[v].lower == QLatin1String("can") && be == v + 2);
    if (!cannot || be + 1 >= s.tokens.size() || s.tokens[be + 1].tag != QLatin1String("VBN") ||
        (be + 2 < s.tokens.size() && s.tokens[be + 2].pos != QLatin1String("PUNCT")))
        return std::nullopt;
    const auto several = subject_number(s, v);
    if (!several) return std::nullopt;
    int cut_from = v;
    QString adverb;
    if (v > 0 && s.tokens[v - 1].tag == QLatin1String("RB") && s.tokens[v - 1].lower != QLatin1String("not")) {
        cut_from = v - 1;
        adverb = s.tokens[v - 1].lower + QLatin1Char(' ');
    }
    const QString lemma = s.tokens[be + 1].lemma.toLower();
    const QString phrase = (*several ? QStringLiteral("are ") : QStringLiteral("is ")) + adverb + QStringLiteral("impossible to ") + lemma;
    const QString out = s.text.left(s.tokens[cut_from].start) + phrase + s.text.mid(s.tokens[be + 1].end());
    return decapitalized(without_end_mark(out));
}


// "X gives the mind the space it needs" → "the mind gets the space it needs from X".
std::optional<QString> gets_from(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+?) (gives|give|gave) ((?:the|a|an|its|their|our) [a-z]+) ((?:the|a|an|its|their|our) [^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || has_finite(m.captured(1))) return std::nullopt;
    const auto several = plural(m.captured(3));
    const QList<Token> y = words_of(m.captured(3));
    if (!several || y.size() < 2 || !y[1].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    const QString verb = m.captured(2).toLower();
    const QString gets = verb == QLatin1String("gave") ? QStringLiteral("got") : (*several ? QStringLiteral("get") : QStringLiteral("gets"));
    return m.captured(3) + QLatin1Char(' ') + gets + QLatin1Char(' ') + m.captured(4) + QStringLiteral(" from ") + m.captured(1);
}

// "the invention of the press changed the way knowledge spread" → "the way knowledge spread was
// changed by the invention of the press": a subject without a verb of its own, a verb that takes an
// object straight after it, the object running to the clause's end.
std::optional<QString> passive(const QString& c) {
    if (c.contains(QLatin1Char(',')) || denies_already(c)) return std::nullopt;
    const QList<Token> t = words_of(c);
    int v = -1;
    for (int i = 1; i < t.size(); ++i)
        if (finite(t[i])) {
            v = i;
            break;
        }
    // "can reshape an entire landscape" → "can be reshaped": a modal before the verb's base form.
    static const QSet<QString> modals = {"can", "could", "may", "might", "will", "would", "should", "must"};
    const bool modal = v > 0 && t[v].tag == QLatin1String("MD");
    const int w = modal ? v + 1 : v;
    if (modal && (!modals.contains(t[v].lower) || w >= t.size() || t[w].tag != QLatin1String("VB"))) return std::nullopt;
    if (v < 2 || w + 2 >= t.size() ||
        (!modal && t[v].tag != QLatin1String("VBD") && t[v].tag != QLatin1String("VBZ") && t[v].tag != QLatin1String("VBP")))
        return std::nullopt;
    static const QSet<QString> not_transitive = {"be", "have", "become", "remain", "seem", "cost", "take", "last", "weigh", "mean", "get",
                                                 "do", "make", "let", "feel", "look", "sound", "say", "tell", "show", "find", "need"};
    static const QSet<QString> object_opens = {"the", "a", "an", "its", "their", "our", "this", "these", "his", "her"};
    if (not_transitive.contains(t[w].lemma.toLower()) || !object_opens.contains(t[w + 1].lower)) return std::nullopt;
    for (int i = 0; i < v; ++i)
        if (t[i].tag.startsWith(QLatin1String("VB")) || t[i].tag == QLatin1String("WDT") || t[i].tag == QLatin1String("WP")) return std::nullopt;
    if (!t[v - 1].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    // The object a noun phrase to the end: no adverb or purpose after it ("its roots deep into …",
    // "the setting sun to judge …") and no pronoun that would come before what it names ("the air
    // around it").
    for (int i = w + 1; i + 1 < t.size(); ++i)
        if (t[i].tag.startsWith(QLatin1String("RB")) || t[i].tag == QLatin1String("TO") || t[i].tag == QLatin1String("PRP")) return std::nullopt;
    const QString subject = decapitalized(c.left(t[v].start).trimmed());
    const QString object = c.mid(t[w + 1].start);
    static const QRegularExpression by = pattern("\\bby\\b");
    if (subject.isEmpty() || object.isEmpty() || by.match(object).hasMatch()) return std::nullopt;
    // "works the same way", "spent the whole day": a phrase of manner or time after the verb is no object.
    static const QSet<QString> adverbial = {"time", "times", "day", "days", "week", "weeks", "year", "years", "night",
                                            "morning", "evening", "moment", "while", "same", "other", "rest"};
    static const QRegularExpression quantity = pattern("^(much|many|most|some|all|each|every|few|little|none|any) ");
    for (int i = w + 1; i < t.size() && !t[i].tag.startsWith(QLatin1String("IN")); ++i)
        if (adverbial.contains(t[i].lower)) return std::nullopt;
    static const QRegularExpression manner = pattern("^(this|that|another|every|either) ways?$");
    // A quantity made the subject reads as a measure ("a great deal of money could be saved"), and
    // "on their own" is no part of an object.
    static const QRegularExpression measure = pattern("^(a great deal|a lot|a number|a few|a little|a bit)\\b");
    static const QRegularExpression alone = pattern("\\b(on|by) (its|their|his|her|our|my|your) own\\b");
    if (quantity.match(subject).hasMatch() || manner.match(object).hasMatch() || measure.match(object).hasMatch() || alone.match(object).hasMatch())
        return std::nullopt;
    const auto several = plural(object);
    if (!several) return std::nullopt;
    const bool past = t[v].tag == QLatin1String("VBD");
    const QString be = modal ? t[v].lower + QStringLiteral(" be")
                             : past ? (*several ? QStringLiteral("were") : QStringLiteral("was")) : (*several ? QStringLiteral("are") : QStringLiteral("is"));
    return object + QLatin1Char(' ') + be + QLatin1Char(' ') + inflect(t[w].lemma.toLower(), Form::Participle, WordClass::Verb) +
           QStringLiteral(" by ") + subject;
}

// "affects living things as surely as dirty air" → "affects living things no less surely than dirty
// air": an equal comparison said as no smaller one. Not the "as … as" of a joint or a measure ("as
// well as", "as soon as", "as long as", "as much as").
std::optional<QString> as_as(const QString& c) {
    static const QRegularExpression re = pattern("^(.+?) as ([a-z]+) as (.+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(1)) || denies_already(m.captured(1))) return std::nullopt;
    // "as simple as" says "nothing more than", which "no less simple than" does not.
    static const QSet<QString> joints = {"well", "soon", "long", "much", "many", "far", "few", "little", "good", "often", "simple", "easy"};
    const QString word = m.captured(2).toLower();
    const QList<Token> t = words_of(QStringLiteral("it is as ") + word + QStringLiteral(" as that"));
    if (joints.contains(word) || t.size() < 4 || !(t[3].tag.startsWith(QLatin1String("JJ")) || t[3].tag.startsWith(QLatin1String("RB"))) ||
        t[3].tag.size() > 2)
        return std::nullopt;
    return m.captured(1) + QStringLiteral(" no less ") + m.captured(2) + QStringLiteral(" than ") + m.captured(3);
}

// "turning old newspapers into new paper takes several careful steps" → "it takes several careful
// steps to turn old newspapers into new paper".
std::optional<QString> takes_to(const QString& c) {
    static const QRegularExpression re = pattern("^([a-z]+ing) ([^,]+?) (takes|took) ([^,]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || has_finite(m.captured(2))) return std::nullopt;
    const QList<Token> t = words_of(m.captured(0));
    if (t.isEmpty() || t.front().tag != QLatin1String("VBG")) return std::nullopt;
    const QString verb = t.front().lemma.toLower();
    if (verb.isEmpty() || verb == t.front().lower) return std::nullopt;
    return QStringLiteral("it ") + m.captured(3) + QLatin1Char(' ') + m.captured(4) + QStringLiteral(" to ") + verb + QLatin1Char(' ') +
           m.captured(2);
}

// "small daily habits shape our health far more than rare, dramatic efforts" → "compared with rare,
// dramatic efforts, small daily habits shape our health far more": the thing compared put first,
// which keeps whichever of the clause's parts it is compared with.
std::optional<QString> compared_with(const QString& c) {
    static const QRegularExpression re = pattern("^(.+ (?:more|less|[a-z]+er)(?: [a-z]+)?) than ([^.]+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(1)) || m.captured(1).contains(QStringLiteral(" than "))) return std::nullopt;
    const QString than = m.captured(2);
    // A noun phrase at the clause's end: no clause, no place or time, no pronoun, no number.
    const QList<Token> t = tagged_words(c + QLatin1Char('.'));
    int than_at = static_cast<int>(t.size()) - 1;
    while (than_at > 0 && t[than_at].lower != QLatin1String("than")) --than_at;
    const bool clause_after = std::any_of(t.begin() + than_at + 1, t.end(), finite);
    const bool number = std::any_of(t.begin() + than_at + 1, t.end(), [](const Token& x) { return x.tag == QLatin1String("CD"); });
    static const QRegularExpression pronoun = pattern("^(it|they|we|you|i|he|she|them|us|him|her|ever|before|usual|expected|one|that|those)\\b");
    static const QRegularExpression preposition = pattern("^(in|on|at|for|with|by|from|to|during|when|if|before|after|about|under|over)\\b");
    static const QRegularExpression rather = pattern(" (rather|other)$");
    // "more than a kilometer away": a measure, not a thing compared.
    static const QRegularExpression measure = pattern("\\b(away|ago|long|old|high|deep|wide|tall|later|earlier)$");
    if (measure.match(than).hasMatch()) return std::nullopt;
    // No question, and no "more" of a quantity after a preposition ("fell by more than half").
    static const QRegularExpression question = pattern("^(why|how|what|where|when|who|which|do|does|did|is|are|was|were|can)\\b");
    static const QRegularExpression quantity = pattern("\\b(by|of|to|for|in|at|with|from|over|under|about|within) (more|less)$");
    if (clause_after || number || pronoun.match(than).hasMatch() || preposition.match(than).hasMatch() || rather.match(m.captured(1)).hasMatch() ||
        question.match(c).hasMatch() || quantity.match(m.captured(1)).hasMatch())
        return std::nullopt;
    const bool noun = std::any_of(t.begin() + than_at + 1, t.end(), [](const Token& x) { return x.tag.startsWith(QLatin1String("NN")); });
    if (!noun) return std::nullopt;
    return QStringLiteral("compared with ") + than + QStringLiteral(", ") + m.captured(1);
}

// "a good map is useful exactly because of what it leaves out" → "what it leaves out is exactly
// what makes a good map useful".
std::optional<QString> what_makes(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+?) (is|are) ([a-z]+) (?:(precisely|exactly|simply|partly|largely) )?because of (what .+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || has_finite(m.captured(1))) return std::nullopt;
    const QList<Token> adjective = words_of(QStringLiteral("it is ") + m.captured(3));
    if (adjective.size() < 3 || adjective[2].tag != QLatin1String("JJ")) return std::nullopt;
    const QString how = m.captured(4).isEmpty() ? QString() : m.captured(4) + QLatin1Char(' ');
    return m.captured(5) + QStringLiteral(" is ") + how + QStringLiteral("what makes ") + m.captured(1) + QLatin1Char(' ') + m.captured(3);
}

// "X shows no result for a long time, and then it appears" → "for a long time, X shows no result,
// and then it appears": the span of time put first.
std::optional<QString> time_first(const QString& c) {
    static const QRegularExpression re = pattern("^([^,]+?) (for a long time|for years|for months|for weeks|at first)(, and then .+)$");
    const auto m = re.match(c);
    if (!m.hasMatch() || !has_finite(m.captured(1))) return std::nullopt;
    return m.captured(2).toLower() + QStringLiteral(", ") + m.captured(1) + m.captured(3);
}

// The main clause's modal said as the phrase it stands for: "can" → "is able to", "cannot" → "is
// unable to", "must" → "has to", "should" → "ought to", agreeing with the subject.
std::optional<QString> modal_phrase(const QString& c) {
    Sentence s;
    s.text = capitalized(c) + QLatin1Char('.');
    s.tokens = tagged_words(s.text);
    const int v = main_verb(s);
    if (v <= 0 || s.tokens[v].tag != QLatin1String("MD") || v + 1 >= s.tokens.size()) return std::nullopt;
    const Token& modal = s.tokens[v];
    const QString word = modal.lower;
    const bool denied = s.tokens[v + 1].lower == QLatin1String("not") || word == QLatin1String("cannot");
    const int verb = v + 1 + (s.tokens[v + 1].lower == QLatin1String("not") ? 1 : 0);
    // "could now share" of a time now past: "were now able to share".
    static const QSet<QString> past_ability = {"now", "finally", "soon", "suddenly"};
    if (word == QLatin1String("could") && verb == v + 1 && v + 2 < s.tokens.size() && past_ability.contains(s.tokens[v + 1].lower) &&
        s.tokens[v + 2].tag == QLatin1String("VB")) {
        const auto several = subject_number(s, v);
        if (!several) return std::nullopt;
        const QString phrase = (*several ? QStringLiteral("were ") : QStringLiteral("was ")) + s.tokens[v + 1].lower + QStringLiteral(" able to");
        return decapitalized(without_end_mark(s.text.left(s.tokens[v].start) + phrase + s.text.mid(s.tokens[v + 1].end())));
    }
    if (verb >= s.tokens.size() || s.tokens[verb].tag != QLatin1String("VB")) return std::nullopt;
    // "cannot be rushed" → "is impossible to rush"; another passive reads badly said so ("is able to be seen").
    const bool passive = s.tokens[verb].lower == QLatin1String("be");
    if (passive) return impossible_to(s, v, verb);
    QString phrase;
    if (word == QLatin1String("should")) {
        phrase = denied ? QStringLiteral("ought not to") : QStringLiteral("ought to");
    } else {
        if (word != QLatin1String("can") && word != QLatin1String("cannot") && word != QLatin1String("must")) return std::nullopt;
        if (word == QLatin1String("must") && denied) return std::nullopt;  // "must not" forbids; "has not to" is no English
        if (word == QLatin1String("can") && denied) return std::nullopt;   // "can not" is rare and may stress the verb
        // The subject: the words before the modal, from the last comma.
        const auto several = subject_number(s, v);
        if (!several) return std::nullopt;
        const bool i = v == 1 && s.tokens[0].lower == QLatin1String("i");
        if (word == QLatin1String("must")) {
            phrase = *several ? QStringLiteral("have to") : QStringLiteral("has to");
        } else {
            const QString be = i ? QStringLiteral("am") : (*several ? QStringLiteral("are") : QStringLiteral("is"));
            phrase = be + (denied ? QStringLiteral(" unable to") : QStringLiteral(" able to"));
        }
    }
    const int cut_from = s.tokens[v].start, cut_to = s.tokens[verb - 1].end();
    const QString out = s.text.left(cut_from) + phrase + s.text.mid(cut_to);
    return decapitalized(without_end_mark(out));
}

// "a single hunter can reshape a landscape" → "it is a single hunter that can reshape a landscape":
// the subject set apart, the claim's own words around it; only where the subject is a noun phrase
// before the main verb, with no comma or clause of its own in front.
std::optional<QString> cleft(const QString& c) {
    if (c.contains(QLatin1Char(','))) return std::nullopt;
    Sentence s;
    s.text = capitalized(c) + QLatin1Char('.');
    s.tokens = tagged_words(s.text);
    const int v = main_verb(s);
    if (v <= 0) return std::nullopt;
    static const QRegularExpression opener = pattern(
        "^(it|they|we|you|i|he|she|there|this|these|that|those|what|how|whether|why|when|if|because|although|though|while|"
        "as|once|since|after|before|until|unless|each|every)\\b");
    const QString subject = c.left(s.tokens[v].start).trimmed();
    // A quantity set apart says another thing ("it is many ports that were slow"): only a plain
    // noun phrase, no gerund, no clause, participle or adverb of its own ("it is travellers who
    // try … often that …"), before a verb other than "be" ("it is the lesson … that is that …").
    static const QRegularExpression quantity =
        pattern("^(many|most|some|few|all|only|several|no|both|much|a few|one of|millions|thousands|hundreds|dozens|more than|less than)\\b");
    if (subject.isEmpty() || opener.match(subject).hasMatch() || quantity.match(subject).hasMatch() ||
        s.tokens[v].lemma.toLower() == QLatin1String("be"))
        return std::nullopt;
    bool noun = false;
    for (int i = 0; i < v; ++i) {
        const Token& t = s.tokens[i];
        if (t.tag.startsWith(QLatin1String("VB")) || t.tag.startsWith(QLatin1String("RB")) || t.tag == QLatin1String("WDT") ||
            t.tag == QLatin1String("WP") || t.lower == QLatin1String("that"))
            return std::nullopt;
        noun = noun || t.tag.startsWith(QLatin1String("NN"));
    }
    if (!noun) return std::nullopt;
    return QStringLiteral("it is ") + decapitalized(subject) + QStringLiteral(" that ") + c.mid(s.tokens[v].start);
}

struct NamedForm {
    const char* name;
    std::function<std::optional<QString>(const QString&)> apply;
};

}  // namespace

Restatement restated_claim(const QString& claim, bool cleft_too) {
    // The forms that move a clause's parts first, one of them at most; a modal after them.
    static const NamedForm moving[] = {{"not-but", not_but},           {"rather-than", rather_than},   {"instead-of", instead_of},
                                       {"not-after", not_after},       {"other-side", other_side},     {"less-about", less_about},
                                       {"only-when", only_when},       {"generic-when", generic_when}, {"so-because", so_because},
                                       {"because-reason", because_reason}, {"role-first", role_first}, {"but-although", but_although},
                                       {"gets-from", gets_from},       {"as-as", as_as},               {"takes-to", takes_to},
                                       {"nothing-else", nothing_else}, {"begins-with", begins_with},
                                       {"compared-with", compared_with}, {"what-makes", what_makes},
                                       {"time-first", time_first},     {"made-possible", made_possible}, {"own-noun", own_noun},
                                       {"as-simple", as_simple},       {"generic-if", generic_if},     {"same-ones", same_ones},
                                       {"when-first", when_first},     {"impossible-for", impossible_for}, {"as-known", as_known},
                                       {"passive", passive},           {"what-should", what_should}};
    Restatement out{claim.simplified(), {}};
    for (const NamedForm& f : moving)
        if (const auto said = f.apply(out.text)) {
            out.text = *said;
            out.forms << QString::fromLatin1(f.name);
            break;
        }
    if (const auto said = modal_phrase(out.text)) {
        // "cannot be rushed" → "is impossible to rush" turns the clause; "can" → "is able to" says one word again.
        const bool turned = said->contains(QStringLiteral(" impossible to ")) && !out.text.contains(QStringLiteral(" impossible to "));
        out.text = *said;
        out.forms << QString::fromLatin1(turned ? "impossible-to" : "modal");
    }
    if (cleft_too && out.forms.isEmpty())
        if (const auto said = cleft(out.text)) {
            out.text = *said;
            out.forms << QStringLiteral("cleft");
        }
    return out;
}

QStringList claim_words(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}\\d']+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

// Whether `text` is a run of `sentence`'s words with at most one word swapped: the sentence
// itself, not said otherwise.
bool near_copy(const QString& text, const QString& sentence) {
    const QStringList said = claim_words(sentence), own = claim_words(text);
    for (qsizetype i = 0; !own.isEmpty() && i + own.size() <= said.size(); ++i) {
        int differ = 0;
        for (qsizetype k = 0; k < own.size() && differ <= 1; ++k) differ += said[i + k] == own[k] ? 0 : 1;
        if (differ <= 1) return true;
    }
    return false;
}

// The view the passage opens by reporting and then turns from ("Many people believe that X", "It
// is often said that X"): X, said otherwise where it can be, with the sentence that reports it;
// empty where the opening reports no such view.
std::pair<QString, int> reported_view(const Text& text) {
    static const QRegularExpression view(
        QStringLiteral("^(?:(?:many|most|some) (?:people|of us|students|parents|teachers|experts|adults)|people|we) (?:often |still "
                       "|usually |commonly )?(?:believe|think|assume|say|feel|claim|argue|imagine) that (.+)$|^it is (?:often|commonly|"
                       "widely|generally|usually|popularly) (?:said|believed|thought|assumed|claimed|argued) that (.+)$|"
                       // What was held once and is no more: "For a long time, scientists believed that …".
                       "^(?:for (?:a long time|years|decades|centuries|generations)|until recently|in the past), (?:many |most )?(?:people|"
                       "scientists|researchers|experts|doctors) (?:believed|thought|assumed) that (.+)$|^(?:many |most )?(?:people|scientists|"
                       "researchers|experts|doctors) once (?:believed|thought|assumed) that (.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    // A warning handed down ("For generations, parents have warned their children that X"): X, its
    // "them" said as those warned.
    static const QRegularExpression warned(
        QStringLiteral("^(?:for (?:a long time|years|decades|centuries|generations)|until recently|in the past), (?:many |most )?(?:people|"
                       "parents|teachers|doctors|adults) (?:have |had )?(?:warned|told) (?:their |)(children|kids|students|us) that (.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < std::min(2, text.sentence_count()); ++i) {
        const QString said = without_end_mark(restated_sentence(text, i));
        if (const auto w = warned.match(said); w.hasMatch()) {
            static const QRegularExpression them(QStringLiteral("\\bthem\\b"));
            const QString who = w.captured(1).toLower() == QLatin1String("us") ? QStringLiteral("us") : w.captured(1).toLower();
            return {restated_claim(stated_claim(QString(w.captured(2)).replace(them, who), 16)).text, i};
        }
        const auto m = view.match(said);
        if (!m.hasMatch()) continue;
        QString clause;
        for (int g = 1; g <= m.lastCapturedIndex() && clause.isEmpty(); ++g) clause = m.captured(g);
        return {restated_claim(stated_claim(clause, 16)).text, i};
    }
    return {QString(), -1};
}

namespace {

// An answer after the passage's question says "them" for what the question asks about ("Why are
// some city streets so much hotter …? The answer is … the number of trees along them"): the key
// names it ("city streets"), its quantity word left out.
QString named_from_question(const Text& text, int sentence, const QString& key) {
    static const QRegularExpression them(QStringLiteral("\\bthem\\b"));
    if (sentence == 0 || !them.match(key).hasMatch()) return key;
    const Sentence& q = text.sentences()[sentence - 1];
    if (!q.text.endsWith(QLatin1Char('?')) || q.tokens.size() < 4) return key;
    const QList<Token>& t = q.tokens;
    if (!t[0].tag.startsWith(QLatin1String("W")) || !(finite(t[1]) || t[1].tag == QLatin1String("MD"))) return key;
    static const QSet<QString> quantity = {"some", "many", "most", "these", "those", "all", "the"};
    int first = 2;
    if (quantity.contains(t[first].lower)) ++first;
    int last = first;
    while (last < t.size() && (t[last].tag.startsWith(QLatin1String("NN")) || t[last].tag == QLatin1String("JJ"))) ++last;
    --last;
    if (last < first || t[last].tag != QLatin1String("NNS")) return key;
    return QString(key).replace(them, q.span_text(first, last).toLower());
}

}  // namespace

std::optional<ImpliedKey> implied_key(const Text& text, int sentence, bool cleft_too) {
    const Sentence& s = text.sentences()[sentence];
    const auto alone = standing_alone(text, sentence, s.text, false);
    const auto swapped = standing_alone(text, sentence, restated_sentence(text, sentence), false);
    if (!alone || !swapped) return std::nullopt;
    QString own = stated_claim(turned_claim_of(s, *alone), 40);
    QString said = stated_claim(turned_claim_of(s, *swapped), 40);
    Restatement r = restated_claim(said);
    // A sentence that turns and whose turned clause no form says otherwise: the whole sentence,
    // its concession said as one ("although A, B").
    if (r.forms.isEmpty() && !claim_cut(s).replacements.empty()) {
        const Restatement whole = restated_claim(stated_claim(claim_of(*swapped), 40));
        if (!whole.forms.isEmpty()) {
            own = stated_claim(claim_of(*alone), 40);
            said = stated_claim(claim_of(*swapped), 40);
            r = whole;
        }
    }
    // A modal said as its phrase ("is able to" for "can") changes one word: no restatement alone.
    auto moved = [](const Restatement& x) { return static_cast<int>(x.forms.size()) - (x.forms.contains(QStringLiteral("modal")) ? 1 : 0); };
    // "Instead of A, X should B": the opening phrase the claim leaves out is what its form turns.
    static const QRegularExpression instead(QStringLiteral("^Instead of [a-z]+ing\\b[^,]*, "));
    if (moved(r) == 0 && instead.match(*swapped).hasMatch()) {
        const Restatement whole = restated_claim(decapitalized(without_end_mark(*swapped)));
        if (moved(whole) > 0) {
            own = decapitalized(without_end_mark(*alone));
            r = whole;
        }
    }
    if (moved(r) == 0 && cleft_too) {
        const Restatement set_apart = restated_claim(said, true);
        if (moved(set_apart) > 0) r = set_apart;
    }
    const QStringList own_words = claim_words(own);
    int swaps = 0;
    for (const QString& w : claim_words(said)) swaps += own_words.contains(w) ? 0 : 1;
    ImpliedKey key{named_from_question(text, sentence, r.text), moved(r), swaps};
    // Never the passage's own words, nor one of its sentences with one word swapped.
    for (const Sentence& other : text.sentences())
        if (near_copy(key.text, other.text)) key.forms = key.swaps = 0;
    return key;
}

}  // namespace sorvik::dev::items

// Grammar items on the passage's own words: each place where a form can be got wrong
// (agreement of subject and verb, a parallel verb, a passive participle, the verb after "to",
// an adverb, a relative pronoun or "that") is marked; the wrong ones carry a wrong form and the
// correction names the passage's own. 어법1단계 writes the right and the wrong form as a pair.
#include "devserver/items_builders.h"

#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// Finds tokens of a passage that can be put in a wrong form and writes the passage out with those
// places marked, as right/wrong pairs or as numbered brackets. wrong_form judges one token,
// grammar_spots collects its results sentence by sentence, and chosen_spots raises the limit per
// sentence until there are enough to spread out. marked_passage then rewrites the text around the
// chosen spots. A spot points into its Text by index, so finding and marking must use the same
// Text, with the spots in passage order.
struct GrammarSpot {
    int sentence = 0;
    int first = 0, last = 0;  // tokens
    QString right, wrong;
};

// The nearest noun or pronoun within four tokens back decides: for a verb after "the boxes in the
// shop" the search stops at "shop" and answers false. "people" is matched by word, so its tag does
// not matter.
bool plural_subject_before(const Sentence& s, int t) {
    for (int i = t - 1; i >= 0 && i >= t - 4; --i) {
        const Token& tok = s.tokens[i];
        if (tok.tag == QLatin1String("NNS") || tok.lower == QLatin1String("they") || tok.lower == QLatin1String("we") ||
            tok.lower == QLatin1String("people"))
            return true;
        // Must follow the NNS test above, since "NNS" also starts with "NN" and would be turned
        // away as singular.
        if (tok.tag.startsWith(QLatin1String("NN")) || tok.tag == QLatin1String("PRP")) return false;
    }
    return false;
}

// Undoes the spelling of "-ly" and keeps the first guess that is_english accepts: "happily" gives
// "happy", "possibly" gives "possible", "quickly" gives "quick". Words under five letters, such as
// "only", give nothing.
QString adjective_of_adverb(const QString& adverb) {
    if (!adverb.endsWith(QLatin1String("ly")) || adverb.size() < 5) return {};
    QStringList candidates;
    if (adverb.endsWith(QLatin1String("ily"))) candidates << adverb.chopped(3) + QLatin1Char('y');
    if (adverb.endsWith(QLatin1String("ably")) || adverb.endsWith(QLatin1String("ibly"))) candidates << adverb.chopped(1) + QLatin1Char('e');
    candidates << adverb.chopped(2);
    for (const QString& c : candidates)
        if (is_english(c, WordClass::Adjective)) return c;
    return {};
}

// Adjectives already in "-ly", such as "friendly", are refused. The spelling follows the last
// letters: "happy" to "happily", "gentle" to "gently", "basic" to "basically".
QString adverb_of_adjective(const QString& adjective) {
    if (!is_english(adjective, WordClass::Adjective) || adjective.endsWith(QLatin1String("ly"))) return {};
    QString adverb = adjective + QStringLiteral("ly");
    if (adjective.endsWith(QLatin1Char('y'))) adverb = adjective.chopped(1) + QStringLiteral("ily");
    else if (adjective.endsWith(QLatin1String("le"))) adverb = adjective.chopped(1) + QLatin1Char('y');
    else if (adjective.endsWith(QLatin1String("ic"))) adverb = adjective + QStringLiteral("ally");
    // A wrong form is an English word in the wrong place, never a word made up ("fastly").
    return is_english(adverb, WordClass::Adverb) ? adverb : QString();
}

const QSet<QString>& be_forms() {
    static const QSet<QString> s = {"is", "are", "was", "were", "be", "been", "being"};
    return s;
}

// The wrong form of the token at t, empty when no error of a known kind can be made there.
QString wrong_form(const Sentence& s, int t, int& last) {
    // Only the rule for "to" widens this to a second token. The rules below run in order and the
    // first that returns settles the token, so moving one can change which error is made.
    last = t;
    const Token& tok = s.tokens[t];
    const Token* prev = t > 0 ? &s.tokens[t - 1] : nullptr;
    const Token* next = t + 1 < s.tokens.size() ? &s.tokens[t + 1] : nullptr;
    static const std::map<QString, QString> agreement = {{"is", "are"}, {"are", "is"},  {"was", "were"},
                                                         {"were", "was"}, {"has", "have"}, {"does", "do"}};
    if (const auto it = agreement.find(tok.lower); it != agreement.end() && t > 0) return it->second;
    if (tok.tag == QLatin1String("VBZ") && tok.lower != tok.lemma.toLower()) return tok.lemma.toLower();
    // Adding "-s" is a sure error only after a plural subject: "plants grow" becomes "plants
    // grows". After "you" the helper answers false and this rule passes.
    if (tok.tag == QLatin1String("VBP") && tok.lower == tok.lemma.toLower() && plural_subject_before(s, t) &&
        !be_forms().contains(tok.lower) && tok.lower != QLatin1String("have") && tok.lower != QLatin1String("do"))
        return inflect(tok.lower, Form::ThirdPerson, WordClass::Verb);
    // Breaks a parallel pair: "stopped and looked" becomes "stopped and looking". A VBP gets here
    // only when the rule above refused it.
    if (prev && (prev->lower == QLatin1String("and") || prev->lower == QLatin1String("or")) &&
        (tok.tag == QLatin1String("VBD") || tok.tag == QLatin1String("VBP")) && !be_forms().contains(tok.lower))
        return inflect(tok.lemma.toLower(), Form::Gerund, WordClass::Verb);
    if (tok.tag == QLatin1String("VBN") && prev && be_forms().contains(prev->lower) && tok.lower != tok.lemma.toLower())
        return inflect(tok.lemma.toLower(), Form::Gerund, WordClass::Verb);
    if (tok.tag == QLatin1String("VBN") && prev && prev->tag.startsWith(QLatin1String("NN")) && next &&
        (next->tag == QLatin1String("IN")))
        return inflect(tok.lemma.toLower(), Form::Gerund, WordClass::Verb);
    // One adverb may stand between, so "can easily find" counts like "can find"; t > 1 guards the
    // look two tokens back.
    const bool after_modal = prev && (prev->tag == QLatin1String("MD") ||
                                      (prev->tag == QLatin1String("RB") && t > 1 && s.tokens[t - 2].tag == QLatin1String("MD")));
    if (tok.tag == QLatin1String("VB") && after_modal && !be_forms().contains(tok.lower))
        return inflect(tok.lower, Form::ThirdPerson, WordClass::Verb);
    // After a preposition the gerund becomes the base, "by making" to "by make". "that" can carry
    // the IN tag too but opens a clause, so it is left out.
    if (tok.tag == QLatin1String("VBG") && prev && prev->tag == QLatin1String("IN") && prev->lower != QLatin1String("that") &&
        tok.lower != tok.lemma.toLower())
        return tok.lemma.toLower();
    if (tok.tag == QLatin1String("TO") && next && next->tag == QLatin1String("VB") && next->lower != QLatin1String("be")) {
        // The spot now covers both tokens, "to find" against "to finding"; without this the old
        // verb would be left standing after the wrong form.
        last = t + 1;
        return tok.text + QLatin1Char(' ') + inflect(next->lower, Form::Gerund, WordClass::Verb);
    }
    // The verb of a clause right after its subject cannot be a participle.
    if (tok.tag == QLatin1String("VBD") && prev &&
        (prev->tag.startsWith(QLatin1String("NN")) || prev->tag == QLatin1String("PRP")) && !be_forms().contains(tok.lower) &&
        tok.lower != QLatin1String("had"))
        return inflect(tok.lemma.toLower(), Form::Gerund, WordClass::Verb);
    if (tok.tag == QLatin1String("RB")) return adjective_of_adverb(tok.lower);
    // A complement after "be" is an adjective, not an adverb.
    if (tok.tag == QLatin1String("JJ") && prev && be_forms().contains(prev->lower)) {
        const QString adverb = adverb_of_adjective(tok.lower);
        if (!adverb.isEmpty()) return adverb;
    }
    // A plural noun after a word of number stays plural.
    static const QSet<QString> counted = {"many", "several", "few", "these", "those", "both", "two", "three", "various"};
    // The counting word must stand directly before, so "many books" is used and "many old books"
    // is not. A plural spelled like its lemma, such as "sheep", is passed over.
    if (tok.tag == QLatin1String("NNS") && prev && counted.contains(prev->lower) && tok.lemma.toLower() != tok.lower)
        return tok.lemma.toLower();
    if (tok.tag == QLatin1String("WDT") && (tok.lower == QLatin1String("that") || tok.lower == QLatin1String("which")) && prev &&
        prev->tag.startsWith(QLatin1String("NN")))
        return QStringLiteral("what");
    if (tok.lower == QLatin1String("that") && tok.tag == QLatin1String("IN") && prev && prev->tag.startsWith(QLatin1String("VB")))
        return QStringLiteral("what");
    if (tok.lower == QLatin1String("who") && prev && prev->tag.startsWith(QLatin1String("NN"))) return QStringLiteral("which");
    return {};
}

// Every place of the passage where a form can go wrong, at most `per_sentence` a sentence, in order.
std::vector<GrammarSpot> grammar_spots(const Text& text, int per_sentence = 2) {
    std::vector<GrammarSpot> out;
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        int taken = 0, free_from = 0;
        for (int t = 0; t < sentence.tokens.size() && taken < per_sentence; ++t) {
            if (t < free_from) continue;
            int last = t;
            const QString wrong = wrong_form(sentence, t, last);
            if (wrong.isEmpty()) continue;
            const QString right = sentence.span_text(t, last);
            // A form that inflects to itself would make a pair with no wrong half, so it is
            // dropped and does not use up the limit.
            if (wrong.compare(right, Qt::CaseInsensitive) == 0) continue;
            out.push_back({s, t, last, right, right.front().isUpper() ? capitalized(wrong) : wrong});
            // Keeps at least one unmarked token between two spots: after a spot on token 3 alone,
            // the next can start at 5.
            free_from = last + 2;
            ++taken;
        }
    }
    return out;
}

// `count` spots spread over the passage, in order: at first two or three a sentence, more where a
// short passage has too few that way.
std::vector<GrammarSpot> chosen_spots(const Text& text, int count, ItemRng& rng) {
    std::vector<GrammarSpot> spots;
    // Each round scans again from nothing with a higher limit. With count 8 it starts at 3 a
    // sentence and stops once 8 or more spots are found; after 12 it gives up, so callers must
    // expect fewer than count.
    for (int per_sentence = count > 5 ? 3 : 2; per_sentence <= 12; ++per_sentence) {
        spots = grammar_spots(text, per_sentence);
        if (static_cast<int>(spots.size()) >= count) break;
    }
    return spread_over_passage(std::move(spots), count, rng, [](const GrammarSpot& g) { return std::pair(g.sentence, g.first); });
}

// The passage with each spot written by `mark` (the spot's index).
QString marked_passage(const Text& text, const std::vector<GrammarSpot>& spots,
                       const std::function<QString(const GrammarSpot&, int)>& mark) {
    QStringList parts;
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        QString out;
        int cursor = 0;
        for (int i = 0; i < static_cast<int>(spots.size()); ++i) {
            const GrammarSpot& g = spots[i];
            if (g.sentence != s) continue;
            // Offsets are into the sentence's own text. In "He can swim." the spot "swim" runs
            // from 7 to 11: seven characters are copied, the mark replaces the word, and the full
            // stop follows after the loop. Spots out of order would move the cursor back and
            // repeat text.
            const int start = sentence.tokens[g.first].start, end = sentence.tokens[g.last].end();
            out += sentence.text.mid(cursor, start - cursor) + mark(g, i);
            cursor = end;
        }
        parts << out + sentence.text.mid(cursor);
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

std::vector<std::pair<QString, QString>> grammar_forms(const Text& text) {
    std::vector<std::pair<QString, QString>> out;
    for (const GrammarSpot& g : grammar_spots(text)) out.emplace_back(g.right, g.wrong);
    return out;
}

QString build_어법1단계(const ItemContext& c) {
    const std::vector<GrammarSpot> spots = chosen_spots(c.text, 8, c.rng);
    if (spots.empty()) return kErrorText;
    return marked_passage(c.text, spots, [](const GrammarSpot& g, int) {
        // Both values go in by one arg call, so a percent sign within the passage's words is not
        // taken for a placeholder.
        return QStringLiteral("❮ %1 / %2 ❯").arg(g.right, g.wrong);
    });
}

QString build_어법2단계(const ItemContext& c) {
    // Hard items outside a mock ask for several errors among up to ten spots; every other case
    // plants one error among five.
    const bool all = c.hard && !c.mock;
    const std::vector<GrammarSpot> spots = chosen_spots(c.text, all ? 10 : 5, c.rng);
    if (spots.size() < 5) return kErrorText;
    const int n = static_cast<int>(spots.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    // Taking the head of a shuffled index list gives distinct spots without drawing again: order
    // {3, 0, 4, 1, 2} with one error makes spot 3 wrong, which is numbered 4.
    c.rng.shuffle(order);
    const int wrong_count = all ? 3 + c.rng.below(2) : 1;
    std::vector<int> wrong(order.begin(), order.begin() + std::min(wrong_count, n));
    // Sorted so that the answer lists its numbers in passage order.
    std::sort(wrong.begin(), wrong.end());
    const auto is_wrong = [&wrong](int i) { return std::find(wrong.begin(), wrong.end(), i) != wrong.end(); };
    const QString passage = marked_passage(c.text, spots, [&](const GrammarSpot& g, int i) {
        return circled(i + 1) + QLatin1Char('[') + (is_wrong(i) ? g.wrong : g.right) + QLatin1Char(']');
    });
    if (!all)
        return passage + QStringLiteral("\n밑줄 친 부분 중 어법상 틀린 것을 고르시오.\n\nAnswer: ") + circled(wrong[0] + 1) +
               QStringLiteral("\nOriginal form: ") + spots[wrong[0]].right;
    QStringList numerals, originals;
    for (const int i : wrong) {
        numerals << circled(i + 1);
        originals << circled(i + 1) + QLatin1Char(' ') + spots[i].right;
    }
    return passage + QStringLiteral("\n밑줄 친 부분 중 어법상 틀린 것을 모두 고르시오.\n\nAnswer: ") +
           numerals.join(QStringLiteral(", ")) + QStringLiteral("\nOriginal form:\n") + originals.join(QLatin1Char('\n'));
}

}  // namespace sorvik::dev::items

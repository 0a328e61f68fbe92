// Items on what the passage says: its topic, title and main point, and what can or cannot be
// inferred (the summary with two blanks is in items_summary.cpp). The right choice comes from the
// passage's topic sentence or its facts restated; the wrong ones from its other sentences (details
// too narrow for a topic) or from a fact turned into its opposite.
#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

const QRegularExpression& leading_connective() {
    static const QRegularExpression re = [] {
        // A member that opens a sentence as another word too is one only with its comma ("Still water").
        QStringList bare{QStringLiteral("But"), QStringLiteral("And"), QStringLiteral("Also")}, with_comma{QStringLiteral("So")};
        for (const ConnectiveGroup& g : connective_groups())
            for (const QString& m : g.members) (needs_comma(m) ? with_comma : bare) << QRegularExpression::escape(m);
        // "Instead of leaving, …" opens with no connective.
        return QRegularExpression(QStringLiteral("^(?:(?:%1)(?!\\s+of\\b)\\s*,?|(?:%2)\\s*,)\\s+").arg(bare.join(QLatin1Char('|')), with_comma.join(QLatin1Char('|'))),
                                  QRegularExpression::CaseInsensitiveOption);
    }();
    return re;
}

bool has_modal(const QString& clause) {
    static const QRegularExpression re(QStringLiteral("\\b(should|must|need to|needs to|have to|has to|ought to)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(clause).hasMatch();
}

// Whether the words hold a finite verb or a modal as the tagger reads them.
bool has_finite_verb(const QString& words) {
    const QList<Token> tokens = tagged_words(words + QLatin1Char('.'));
    return std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return t.tag == QLatin1String("MD") || t.tag == QLatin1String("VBD") || t.tag == QLatin1String("VBP") ||
               t.tag == QLatin1String("VBZ");
    });
}

// A clause's first words without a that-clause whose verb the words after them hold ("… warned
// their children that going out with wet hair" of "… that going out with wet hair on a winter day
// will give them a cold"): that verb is an auxiliary or a modal among the words cut, before another
// clause opens.
QStringList with_its_verb(const QStringList& head, const QStringList& rest) {
    static const QSet<QString> auxiliaries = {"will", "would", "can", "could", "may", "might", "must", "should",
                                              "shall", "is", "are", "was", "were", "has", "have", "had",
                                              "does", "do", "did"};
    static const QSet<QString> clause_openers = {"who", "which", "that", "than", "when", "where", "because", "if", "while"};
    const int that_at = static_cast<int>(head.lastIndexOf(QStringLiteral("that")));
    if (that_at < 4) return head;
    for (const QString& word : rest) {
        const QString w = word.toLower();
        if (clause_openers.contains(w)) break;
        if (!auxiliaries.contains(w)) {
            if (w.endsWith(QLatin1Char(','))) break;
            continue;
        }
        // … and none in the words kept ("… found that sleep helps memory, and it is …").
        return has_finite_verb(head.mid(that_at + 1).join(QLatin1Char(' '))) ? head : head.mid(0, that_at);
    }
    return head;
}

// Whether a cut after the first `n` of a clause's tokens keeps whole what the clause says as one:
// no "not A but B" nor "A rather than B" without its second half ("measured not by the number of
// places", with "but by how deeply we see them" cut), no modal, adverb or "not" without the verb
// after it ("what they cannot" of "what they cannot yet play"), no noun cut from the one joined to
// it ("the arms" of "the arms and legs"), no particle from the phrase that completes it ("comes
// back" of "comes back with clearer memories"), no verb from a phrase of place with no article
// ("spend a week" of "spend a week in port"), no reason, infinitive or comparison cut from what it
// completes.
bool cut_keeps_its_group(const QList<Token>& tokens, int n) {
    if (n <= 0 || n >= tokens.size()) return true;
    bool denied = false, but = false;
    for (int i = 0; i < n; ++i) {
        denied = denied || tokens[i].lower == QLatin1String("not") || tokens[i].lower == QLatin1String("n't");
        but = but || tokens[i].lower == QLatin1String("but");
    }
    for (int i = n; i < tokens.size() && denied && !but; ++i)
        if (tokens[i].lower == QLatin1String("but")) return false;
    if (tokens[n].lower == QLatin1String("rather") && n + 1 < tokens.size() && tokens[n + 1].lower == QLatin1String("than")) return false;
    // A reason is what the sentence explains ("is able to cross a continent because it can find its
    // direction in several different ways"), an infinitive what its verb or adjective needs ("is
    // able to cross").
    if (tokens[n].lower == QLatin1String("because")) return false;
    if (tokens[n].tag == QLatin1String("TO") && n + 1 < tokens.size() && tokens[n + 1].tag == QLatin1String("VB")) return false;
    // A measure or a subject before its comparison ("rises by about two metres" of "… two metres
    // higher than it did").
    const bool comparison_next = tokens[n].tag == QLatin1String("JJR") || tokens[n].tag == QLatin1String("RBR") ||
                                 tokens[n].lower == QLatin1String("more") || tokens[n].lower == QLatin1String("less");
    for (int i = n + 1; comparison_next && i < tokens.size() && tokens[i].text != QLatin1String(","); ++i)
        if (tokens[i].lower == QLatin1String("than")) return false;
    const Token& last = tokens[n - 1];
    int next = n;
    while (next < tokens.size() && tokens[next].tag.startsWith(QLatin1String("RB"))) ++next;
    const bool verb_next = next < tokens.size() && (tokens[next].tag.startsWith(QLatin1String("VB")) || tokens[next].tag == QLatin1String("MD"));
    const bool leads_to_verb = last.tag == QLatin1String("MD") || last.tag.startsWith(QLatin1String("RB")) || last.tag == QLatin1String("TO") ||
                               last.lower == QLatin1String("not");
    if (leads_to_verb && verb_next) return false;
    const Token& after = tokens[n];
    if (last.tag.startsWith(QLatin1String("NN")) && after.tag == QLatin1String("CC") && n + 1 < tokens.size() &&
        (tokens[n + 1].tag.startsWith(QLatin1String("NN")) || tokens[n + 1].tag.startsWith(QLatin1String("JJ")))) {
        bool clause_after = false;
        for (int i = n + 1; i < tokens.size() && tokens[i].text != QLatin1String(","); ++i)
            clause_after = clause_after || tokens[i].tag == QLatin1String("VBZ") || tokens[i].tag == QLatin1String("VBP") ||
                           tokens[i].tag == QLatin1String("VBD") || tokens[i].tag == QLatin1String("MD");
        if (!clause_after) return false;
    }
    static const QSet<QString> particles = {"back", "up", "out", "down", "off", "away", "on", "in"};
    if ((last.tag == QLatin1String("RP") || (last.tag.startsWith(QLatin1String("RB")) && particles.contains(last.lower))) && n >= 2 &&
        tokens[n - 2].tag.startsWith(QLatin1String("VB")) && after.tag == QLatin1String("IN"))
        return false;
    static const QSet<QString> places = {"in", "at", "on"};
    if (places.contains(after.lower) && n + 2 < tokens.size() && tokens[n + 1].tag == QLatin1String("NN") && !tokens[n + 2].is_word())
        return false;
    return true;
}

// Whether the first words of a clause, cut before the rest (`tokens` are the whole clause's, the
// head its first `length` characters), read as a clause of their own: a main verb, not only the
// verb of a clause after "who", "which", "that" or "after" ("people who were shown a photo"), and
// a verb for every clause it opens ("believe that children"); no last word that opens what was
// cut (a preposition, an article, a conjunction: "should look first at"), nor a verb that loses
// what follows it ("may find", "can cost") unless a comma closed it; no comparison cut before its
// "than" or its second "as" ("may say less about boredom").
bool whole_head(const QList<Token>& tokens, int length, bool at_comma) {
    int n = 0;
    while (n < tokens.size() && tokens[n].end() <= length) ++n;
    if (n == 0) return false;
    auto finite = [&tokens](int i) {
        const QString& tag = tokens[i].tag;
        return tag == QLatin1String("VBZ") || tag == QLatin1String("VBP") || tag == QLatin1String("VBD") || tag == QLatin1String("MD");
    };
    static const QSet<QString> subordinators = {"when", "if", "because", "while", "although", "though", "once", "unless", "whereas", "whether"};
    // "after lunch" is a phrase, "after the chairs have left" a clause: a finite verb within a few words.
    static const QSet<QString> may_be_prepositions = {"after", "before", "since", "until"};
    auto opens_clause = [&](int i) {
        const Token& t = tokens[i];
        const bool infinitive = i + 1 < tokens.size() && tokens[i + 1].tag == QLatin1String("TO");  // "how to", "what to"
        if (t.tag == QLatin1String("WP") || t.tag == QLatin1String("WDT") || t.tag == QLatin1String("WRB")) return !infinitive;
        if (subordinators.contains(t.lower) || (t.lower == QLatin1String("that") && t.tag != QLatin1String("DT"))) return true;
        if (!may_be_prepositions.contains(t.lower)) return false;
        for (int j = i + 1; j < tokens.size() && j <= i + 5 && tokens[j].text != QLatin1String(","); ++j)
            if (finite(j)) return true;
        return false;
    };
    // A clause after a noun with no comma before it goes on over the verbs of its own list ("a
    // student who plays a passage slowly, stops at every mistake and tries again is …").
    bool main = false, opened = false, in_list = false;
    for (int i = 0; i < n; ++i) {
        if (opens_clause(i)) {
            opened = true;
            const bool relative = tokens[i].tag == QLatin1String("WP") || tokens[i].tag == QLatin1String("WDT") || tokens[i].lower == QLatin1String("that");
            in_list = relative && i > 0 && tokens[i - 1].text != QLatin1String(",");
            continue;
        }
        if (!finite(i)) continue;
        if (opened) {
            opened = false;
            continue;
        }
        int before = i - 1;
        while (before > 0 && tokens[before].tag.startsWith(QLatin1String("RB"))) --before;
        if (in_list && before > 0 && (tokens[before].text == QLatin1String(",") || tokens[before].tag == QLatin1String("CC"))) continue;
        in_list = false;
        main = true;
    }
    // … and every clause opened has its verb ("believe that children", "than about how closely").
    if (!main || opened) return false;
    if (!cut_keeps_its_group(tokens, n)) return false;
    const Token& last = tokens[n - 1];
    static const QSet<QString> open_ends = {"IN", "TO", "DT", "CC", "PRP$", "MD", "WDT", "WP", "WRB", "RP", "POS", "EX", "PDT"};
    if (open_ends.contains(last.tag) || (!at_comma && last.tag.startsWith(QLatin1String("VB")))) return false;
    // An adjective cut from its noun ("than an expensive", "the quiet").
    if (last.tag.startsWith(QLatin1String("JJ")) && n < tokens.size() && tokens[n].tag.startsWith(QLatin1String("NN"))) return false;
    // A noun of a part or an amount says nothing without its "of" ("let a corner", "leave part").
    static const QSet<QString> part_of = {"part", "corner", "piece", "kind", "sort", "type", "number", "lot", "half", "rest",
                                          "portion", "share", "bit", "amount", "group", "majority", "edge", "side", "top", "bottom"};
    if (n < tokens.size() && tokens[n].lower == QLatin1String("of") && part_of.contains(last.lower)) return false;
    // The rest of the cut clause: up to its next comma.
    int rest_end = n;
    while (rest_end < tokens.size() && tokens[rest_end].text != QLatin1String(",")) ++rest_end;
    auto rest_has = [&](const QString& word) {
        for (int i = n; i < rest_end; ++i)
            if (tokens[i].lower == word) return true;
        return false;
    };
    bool compares = false, than = false;
    int as_count = 0;
    for (int i = 0; i < n; ++i) {
        const Token& t = tokens[i];
        compares = compares || t.tag == QLatin1String("JJR") || t.tag == QLatin1String("RBR") || t.lower == QLatin1String("more") ||
                   t.lower == QLatin1String("less") || t.lower == QLatin1String("fewer");
        than = than || t.lower == QLatin1String("than");
        if (t.lower == QLatin1String("as")) ++as_count;
    }
    if (compares && !than && rest_has(QStringLiteral("than"))) return false;
    return as_count % 2 == 0 || !rest_has(QStringLiteral("as"));
}

// A long clause cut where a topic or title would end: before "while", "unless", a comma, … , where
// the words kept read as a clause of their own; the whole clause where no cut does.
QString shortened(const QString& whole, int max_words) {
    const QString clause = whole.simplified();
    const QStringList words = clause.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A clause a few words over the limit is kept whole: a cut there often leaves a clause
    // without its verb ("… found that patients").
    if (words.size() <= max_words + 3) return clause;
    const QList<Token> tokens = tagged_words(clause + QLatin1Char('.'));
    auto sound = [&tokens](const QString& head, bool at_comma) {
        return !head.isEmpty() && whole_head(tokens, static_cast<int>(head.size()), at_comma);
    };
    // Words that end nothing: a cut drops them from its end.
    auto weak = [](const QString& w) {
        QString t = w.toLower();
        while (!t.isEmpty() && !t.back().isLetter()) t.chop(1);
        // Nouns the function words hold close a phrase as any noun does ("the easiest way").
        static const QSet<QString> nouns = {"way", "ways", "thing", "things", "lot", "lots", "kind", "sort", "ones"};
        return t.isEmpty() || (is_function_word(t) && !nouns.contains(t)) || w.endsWith(QLatin1Char(',')) ||
               w.endsWith(QLatin1String("'s")) || w.endsWith(QStringLiteral("’s"));
    };
    // The first words up to the limit, cut before the phrase or clause the limit would break ("… of
    // rice on [volcanic land]"), the limit itself last; a few words over it where none within does.
    auto cut_words = [&] {
        static const QSet<QString> openers = {"of", "on", "in", "at", "with", "for", "to", "from", "by", "into",
                                              "that", "which", "who", "where", "when", "than", "as"};
        std::vector<int> ends;
        for (int j = max_words - 1; j >= 5; --j)
            if (openers.contains(words[j].toLower())) ends.push_back(j);
        ends.push_back(max_words);
        for (int j = max_words + 1; j <= max_words + 3 && j < words.size(); ++j) ends.push_back(j);
        for (const int j : ends) {
            QStringList head = with_its_verb(words.mid(0, j), words.mid(j));
            while (head.size() > 3 && weak(head.back())) head.removeLast();
            const QString joined = head.join(QLatin1Char(' '));
            if (sound(joined, false)) return joined;
        }
        return clause;
    };
    static const QRegularExpression cut(
        QStringLiteral(",| while | unless | although | so that | when | if | and "));
    // A whole clause a few words over the limit reads better than the limit's cut inside a
    // phrase ("… is the best" of "… is the best way to remember a lecture").
    QString over;
    for (auto it = cut.globalMatch(clause); it.hasNext();) {
        const auto m = it.next();
        const QStringList head_words = clause.left(m.capturedStart(0)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList kept = with_its_verb(head_words, clause.mid(m.capturedEnd(0)).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        const QString head = kept.join(QLatin1Char(' ')).trimmed();
        const int n = static_cast<int>(kept.size());
        // Not the end of a clause set between commas after a subject with no verb yet ("newly
        // hatched sea turtles, which crawl toward the brightest horizon" of "…, often head for …").
        static const QRegularExpression aside(QStringLiteral(", (?:which|who|whose|where) "));
        if (const auto a = aside.match(head); a.hasMatch() && !has_finite_verb(head.left(a.capturedStart(0)))) continue;
        const bool at_comma = kept.size() == head_words.size() && m.captured(0) == QLatin1String(",");
        if (!sound(head, at_comma)) continue;
        if (n >= 5 && n <= max_words) return head;
        if (over.isEmpty() && n > max_words && n <= max_words + 3) over = head;
    }
    return over.isEmpty() ? cut_words() : over;
}

// The sentences other than the topic's that state something (no speech, no question).
std::vector<int> details(const Text& text, int topic) {
    std::vector<int> out;
    for (int i = 0; i < text.sentence_count(); ++i) {
        const QString& sentence = text.sentences()[i].text;
        if (i == topic || sentence.contains(QLatin1Char('"')) || sentence.contains(QChar(0x201C)) || sentence.endsWith(QLatin1Char('?')))
            continue;
        // Nor one that tells the reader to do something ("Imagine a map of your town …"): no topic says that.
        if (!text.sentences()[i].tokens.isEmpty() && text.sentences()[i].tokens[0].tag == QLatin1String("VB")) continue;
        out.push_back(i);
    }
    return out;
}

// The main clause of a clause that opens with a phrase or clause of time, place, way or purpose
// ("for forty years, …", "each time we recall an experience, …", "to remove the ink, …") or with a
// fronted phrase of contrast ("instead of fighting every weed, …"): what a topic or title states.
QString main_clause(const QString& whole) {
    // "(Since then) I have learned that …": what the writer came to know is the claim.
    static const QRegularExpression learned(
        QStringLiteral("^(?:since then,? |now,? |over the years,? )?(?:i|we) (?:have |had )?(?:learned|learnt|realized|realised|"
                       "discovered|found out|come to see|understood) that (.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto known = learned.match(whole);
    QString clause = known.hasMatch() ? known.captured(1) : whole;
    // "Slowly, the quiet singers began …": an adverb and its comma before the clause tell how or
    // when it happened; a topic or title states what.
    static const QRegularExpression fronted_adverb(QStringLiteral("^[A-Za-z]+,\\s+(.+)$"));
    if (const auto a = fronted_adverb.match(clause); a.hasMatch() && a.captured(1).count(QLatin1Char(' ')) >= 3) {
        const QList<Token> tokens = tagged_words(clause + QLatin1Char('.'));
        if (tokens.size() > 2 && tokens[0].tag.startsWith(QLatin1String("RB")) && tokens[1].text == QLatin1String(",")) clause = a.captured(1);
    }
    static const QRegularExpression opener(
        QStringLiteral("^(?:(?:when|if|as|because|although|though|while|once|after|before|since|unless|each time|every time|to|"
                       "for|in|on|at|over|during|by|with|within|throughout|across|under|among|despite|until|from|after|today|now|then|"
                       "instead of|rather than|unlike|like|thanks to|because of|according to|apart from)"
                       "\\b[^,]*),\\s+(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = opener.match(clause);
    if (!m.hasMatch() || m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 4) return clause;
    // "Since then I have learned that the things …, like …": the opening holds the main clause.
    static const QRegularExpression that_clause(QStringLiteral("\\bthat\\b"), QRegularExpression::CaseInsensitiveOption);
    if (clause.left(m.capturedStart(1)).contains(that_clause)) return clause;
    // "In the morning it had grown slowly into a soft, …": a phrase of time or place with a subject
    // and its verb after it is the main clause.
    static const QRegularExpression phrase_then_clause(
        QStringLiteral("^(?:for|in|on|at|over|during|by|with|within|throughout|across|under|among|despite|from|today|now|then)\\b"
                       "[^,]*\\b(?:it|they|we|i|he|she|you|there) [a-z]+"),
        QRegularExpression::CaseInsensitiveOption);
    if (phrase_then_clause.match(clause.left(m.capturedStart(1))).hasMatch()) return clause;
    return m.captured(1);
}

// A clause whose subject is a clause of its own ("what matters to people …", "whether we …"):
// "how" before it would read as a question about a question.
bool opens_with_clause(const QString& clause) {
    static const QRegularExpression wh(QStringLiteral("^(what|whatever|whether|how|why|who|whoever)\\b"), QRegularExpression::CaseInsensitiveOption);
    return wh.match(clause).hasMatch();
}

// "how" before the clause, "why" before a claim of what should be done; "the fact that" where
// "how" would ask an amount ("how many cities …") or the clause opens with one of its own.
QString lead_word(const QString& clause) {
    if (opens_with_clause(clause)) return QStringLiteral("the fact that ");
    if (has_modal(clause)) return QStringLiteral("why ");
    static const QRegularExpression amount(QStringLiteral("^(many|much|few|little|long|often|far|more|less)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return amount.match(clause).hasMatch() ? QStringLiteral("the fact that ") : QStringLiteral("how ");
}

// A title: the clause under its lead word, or, where the clause opens with one of its own ("What
// Matters … Is Not …"), the clause alone.
QString title_of(const QString& clause) {
    const QString main = main_clause(clause);
    return title_case((opens_with_clause(main) ? QString() : lead_word(main)) + shortened(main, 14));
}

// Wrong topics that name a word of the passage but nothing it says.
QStringList framed_topics(const Text& text) {
    QStringList out;
    const QStringList keys = text.key_lemmas(4);
    const char* frames[] = {"the history of %1", "the cost of %1", "ways to avoid %1", "the dangers of ignoring %1"};
    // Each key word as the passage writes it, in the plural where it writes one ("children", never "child").
    auto as_written = [&text](const QString& lemma) {
        for (const Sentence& s : text.sentences())
            for (const Token& t : s.tokens)
                if (t.lemma.toLower() == lemma && (t.tag == QLatin1String("NNS"))) return t.lower;
        return lemma;
    };
    for (int i = 0; i < static_cast<int>(keys.size()) && i < 4; ++i) out << QString::fromLatin1(frames[i]).arg(as_written(keys[i]));
    return out;
}

// A clause whose first word is a name keeps its capital ("Mina realized …"): a name is a word the
// passage writes with a capital inside a sentence.
QString with_its_name(const Text& text, const QString& clause) {
    const QString first = clause.section(QLatin1Char(' '), 0, 0);
    if (first.isEmpty() || !first.front().isLower()) return clause;
    for (const Sentence& s : text.sentences())
        for (int i = 1; i < s.tokens.size(); ++i)
            if (s.tokens[i].lower == first && s.tokens[i].text.front().isUpper() && s.tokens[i].tag.startsWith(QLatin1String("NNP")))
                return capitalized(clause);
    return clause;
}

// A sentence whose words point back at another one past what a choice names for them: an object
// "it" or "them", "this" or "these" before a noun, a "there" after a noun.
bool leans_on_another(const Sentence& s) {
    for (int i = 1; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        const Token& before = s.tokens[i - 1];
        const bool object = (t.lower == QLatin1String("it") || t.lower == QLatin1String("them")) && t.tag == QLatin1String("PRP") &&
                            (before.tag.startsWith(QLatin1String("VB")) || before.tag == QLatin1String("IN"));
        const bool pointing = (t.lower == QLatin1String("this") || t.lower == QLatin1String("these")) && i + 1 < s.tokens.size() &&
                              s.tokens[i + 1].tag.startsWith(QLatin1String("NN"));
        const bool there = t.lower == QLatin1String("there") && before.tag.startsWith(QLatin1String("NN"));
        if (object || pointing || there) return true;
    }
    return false;
}

// Whether a clause opens with a word that stands for what came before it ("they", "this", "its"),
// not an "it" that stands for what follows ("it is clear that …").
bool opens_with_a_referring_word(const QString& clause) {
    static const QRegularExpression re(QStringLiteral("^(?:they|he|she|this|these|those|their|its|his|her|such|it(?! (?:is|was|seems|takes|makes)\\b))\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(clause).hasMatch();
}

struct TopicChoices {
    QStringList choices;  // the right one first
    QStringList reasons;
};

// The topic's choices: the topic sentence restated, its clause turned, two details, framed
// words; `form` writes each clause as the choice ("how …", a title, a Korean sentence).
TopicChoices topic_choices(const ItemContext& c, const std::function<QString(const QString&)>& form, bool claims = false) {
    const int t = c.text.topic_sentence();
    const QString topic_quote = point_quote(c.text);
    // The point says its claim: where its sentence turns, the clause it turns to; a sentence's "it"
    // or "they" named where the passage names it. A detail that says "this" or "it" for what no
    // sentence names is no choice (an empty one); the point is its key all the same.
    // A claim whose "it" or "them" stands for what it does not name ("the spider treats it as a
    // tool", the clause after ", but" of "The silkworm makes silk …, but the spider treats it …")
    // is no choice either; the point's key is then its whole sentence.
    auto claim_in = [&c, t](int sentence, const QString& version) {
        const auto alone = standing_alone(c.text, sentence, version, false);
        if (sentence == t) {
            const QString turned = with_its_name(c.text, turned_claim_of(c.text.sentences()[t], alone.value_or(version)));
            return pronoun_names_nothing(turned) ? with_its_name(c.text, claim_of(alone.value_or(version))) : turned;
        }
        // A passage of five sentences or fewer has too few details to leave one out.
        const bool short_passage = c.text.sentence_count() <= 5;
        return alone && (short_passage || !pronoun_names_nothing(c.text.sentences()[sentence].tokens)) ? with_its_name(c.text, claim_of(*alone))
                                                                                                      : QString();
    };
    TopicChoices out;
    QSet<QString> seen;
    auto add = [&](const QString& clause, const QString& reason) {
        if (clause.isEmpty() || out.choices.size() >= 5) return;
        // A wrong choice whose clause, its opening phrase left out, opens with a word that stands for
        // what only that phrase or another sentence names ("they steer by …" of "as the stars
        // appear, they steer by …").
        if (!out.choices.isEmpty() && opens_with_a_referring_word(main_clause(clause))) return;
        QString choice = form(clause);
        // A framed topic names a matter ("the history of children"): no "how" before it.
        if (framed_topics(c.text).contains(clause)) {
            static const QRegularExpression lead(QStringLiteral("^(?:how|why|the fact that) "), QRegularExpression::CaseInsensitiveOption);
            const bool title = choice.front().isUpper();
            choice.remove(lead);
            if (title) choice = capitalized(choice);
        }
        if (seen.contains(choice.toLower())) return;
        seen.insert(choice.toLower());
        out.choices << choice;
        out.reasons << reason;
    };
    add(claim_in(t, restated_sentence(c.text, t)), QStringLiteral("정답. 글의 핵심 문장 ‘%1’의 내용을 담았다.").arg(topic_quote));
    // A turned clause is a wrong choice only where the turned word is still in the choice.
    // A choice cut short before its turned word ("… Gives the Mind the Quiet Space" of "… the Quiet
    // Space It Needs to Create") says only words the right one says: no wrong choice.
    auto words_of = [](const QString& choice) {
        static const QRegularExpression apart(QStringLiteral("[^\\p{L}']+"));
        const QStringList words = choice.toLower().split(apart, Qt::SkipEmptyParts);
        return QSet<QString>(words.begin(), words.end());
    };
    auto turned_shows = [&form, &c, &words_of, &claim_in](const QString& turned, int sentence) {
        const QString plain = claim_in(sentence, c.text.sentences()[sentence].text);
        const QString own = form(plain);
        const QString restated = form(claim_in(sentence, restated_sentence(c.text, sentence)));
        const QString shown = form(turned);
        return turned != plain && shown != own && shown != restated &&
               !words_of(own).unite(words_of(restated)).contains(words_of(shown));
    };
    // A fact of the claim turned: a turn in the conceded clause leaves the claim as it was, so
    // another try may find one in the claim.
    for (int tries = 0; tries < 3; ++tries) {
        const QString turned = claim_in(t, contradicted_sentence(c.text, t, c.rng));
        if (!turned_shows(turned, t)) continue;
        add(turned, QStringLiteral("오답. 글의 ‘%1’와 반대되는 내용이다.").arg(topic_quote));
        break;
    }
    // The details in an order of the item's own: a re-issue or extra choices take others. A
    // sentence that says the point again or backs it is a second right answer, never a wrong one.
    std::vector<int> others = details(c.text, t);
    c.rng.shuffle(others);
    // Details that name all they speak of first: "expected them to change the rivers", "call this
    // stage a plateau" lean on a sentence the choice does not give.
    std::stable_partition(others.begin(), others.end(), [&c](int d) { return !leans_on_another(c.text.sentences()[d]); });
    QSet<int> used_details;
    for (const int d : others) {
        if (out.choices.size() >= 4) break;
        if (backs_the_point(c.text, d)) continue;
        used_details.insert(d);
        add(claim_in(d, restated_sentence(c.text, d)),
            QStringLiteral("오답. ‘%1’는 글의 일부 내용일 뿐이다.").arg(quoted(c.text.sentences()[d].text)));
    }
    // A sentence turned into its opposite only where it is not a choice already: the two side by
    // side would point at each other; a passage too short for five choices takes them too. A
    // sentence that backs the point, turned, says the point's opposite.
    auto add_turned = [&](int d) {
        const QString wrong = claim_in(d, contradicted_sentence(c.text, d, c.rng));
        if (!wrong.isEmpty() && turned_shows(wrong, d))
            add(wrong, QStringLiteral("오답. 글의 ‘%1’와 반대되는 내용이다.").arg(quoted(c.text.sentences()[d].text)));
    };
    for (const int d : others)
        if (!used_details.contains(d)) add_turned(d);
    if (!claims)
        for (const QString& f : framed_topics(c.text)) add(f, QStringLiteral("오답. 글에서 다루지 않는 내용이다."));
    for (const int d : others)
        if (used_details.contains(d)) add_turned(d);
    return out;
}

ChoiceItem item_of(const TopicChoices& t, const QString& stem, ItemRng& rng) {
    ChoiceItem item;
    item.stem = stem;
    if (t.choices.size() < 5) return item;
    const auto [order, answer] = shuffled_with_answer(t.choices, rng);
    item.choices = order;
    item.answers = {answer};
    for (const QString& choice : order) item.reasons << t.reasons[t.choices.indexOf(choice)];
    return item;
}

QString answer_family_text(const ChoiceItem& item) {
    if (!item.valid()) return kErrorText;
    return item.stem + QLatin1Char('\n') + numbered_choices(item.choices) + QStringLiteral("\n\nAnswer: ") +
           item.answer_numerals() + QStringLiteral("\n\n") + item.option_analysis();
}

}  // namespace

// A linking adverbial set off by commas inside a clause (", in other words,"): the claim reads on without it.
static const QRegularExpression& inner_connective() {
    static const QRegularExpression re = [] {
        QStringList members;
        for (const ConnectiveGroup& g : connective_groups())
            for (const QString& m : g.members) members << QRegularExpression::escape(m);
        return QRegularExpression(QStringLiteral(",\\s+(?:%1)\\s*,").arg(members.join(QLatin1Char('|'))), QRegularExpression::CaseInsensitiveOption);
    }();
    return re;
}

// Words set off by commas that link the claim to what came before or say who holds it (", then,",
// ", it seems,", ", they say,"): the claim reads the same without them, and so it does where a
// rewriting denied the aside instead of the claim.
static const QRegularExpression& inner_aside() {
    static const QRegularExpression re(
        QStringLiteral(",\\s+(?:then|it (?:does not |doesn't )?(?:seems?|appears?)|it turns out|they (?:do not |don't )?say|we are told|"
                       "it is said|you see|I think|we know)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString claim_of(const QString& sentence) {
    QString s = without_end_mark(sentence);
    s.remove(leading_connective());
    s.replace(inner_connective(), QString());
    s.replace(inner_aside(), QString());
    return decapitalized(s.trimmed());
}

QString claim_clause(const Text& text, int sentence) { return claim_of(text.sentences()[sentence].text); }

QString title_case(const QString& phrase) {
    static const QSet<QString> small = {"a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "but", "or",
                                        "with", "by", "as", "than", "from", "into", "nor"};
    QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first word and the last (a particle there, "Going On", ends the title) take a capital.
    for (int i = 0; i < words.size(); ++i)
        if (i == 0 || i + 1 == words.size() || !small.contains(words[i].toLower())) words[i] = capitalized(words[i]);
    return words.join(QLatin1Char(' '));
}

QString stated_claim(const QString& clause, int max_words) { return shortened(main_clause(clause), max_words); }

QString point_quote(const Text& text, int words) {
    const Sentence& point = text.sentences()[text.topic_sentence()];
    // A sentence that does not turn is quoted as it stands, its linking adverbial with it.
    if (claim_cut(point).replacements.empty()) return quoted(point.text, words);
    return quoted(capitalized(point_claim(text, text.topic_sentence())), words);
}

QString topic_phrase(const ItemContext& c) {
    const QString clause = main_clause(point_claim(c.text, c.text.topic_sentence()));
    return lead_word(clause) + shortened(clause, 16);
}

ChoiceItem topic_item(const ItemContext& c) {
    const TopicChoices t = topic_choices(c, [](const QString& clause) {
        const QString main = main_clause(clause);
        return lead_word(main) + shortened(main, 16);
    });
    return item_of(t, QStringLiteral("What is the most appropriate topic of the passage?"), c.rng);
}

ChoiceItem title_item(const ItemContext& c) {
    const TopicChoices t = topic_choices(c, [](const QString& clause) { return title_of(clause); });
    return item_of(t, QStringLiteral("What is the most appropriate title of the passage?"), c.rng);
}

ChoiceItem gist_item(const ItemContext& c, bool korean) {
    const TopicChoices t = topic_choices(c, [korean](const QString& clause) {
        const QString main = main_clause(clause);
        return korean ? QStringLiteral("‘%1’라는 것이 필자의 주장이다.").arg(shortened(main, 16))
                      : QStringLiteral("The writer argues that %1.").arg(shortened(main, 16));
    }, true);
    ChoiceItem item = item_of(t, QStringLiteral("윗글의 요지로 가장 적절한 것은?"), c.rng);
    const int topic = c.text.topic_sentence();
    item.explanation = QStringLiteral("필자는 ‘%1’라고 말하며, 이것이 글 전체를 이끄는 요지이다. 나머지 선택지는 글의 일부 내용만 다루거나 "
                                      "글의 내용과 반대된다.")
                           .arg(point_quote(c.text, 12));
    const QString vocab = vocabulary_line(known_lemmas(c.text, topic));
    if (!vocab.isEmpty()) item.explanation += QLatin1Char('\n') + vocab;
    return item;
}

QString build_주제(const ItemContext& c) { return answer_family_text(topic_item(c)); }
QString build_제목(const ItemContext& c) { return answer_family_text(title_item(c)); }

QString build_요지(const ItemContext& c) {
    const ChoiceItem item = gist_item(c, c.options.mode != 2);
    if (!item.valid()) return kErrorText;
    return item.stem + QLatin1Char('\n') + numbered_choices(item.choices) + QStringLiteral("\n\nAnswer: ") +
           item.answer_numerals() + QStringLiteral("\n\nExplanation: ") + item.explanation;
}

// ---- what can be inferred ----

ChoiceItem inference_item(const ItemContext& c, bool cannot, int right_count) {
    ChoiceItem item;
    const int falses = cannot ? right_count : 5 - right_count;
    std::vector<Statement> list = statements(c, 5 - falses, falses);
    QString stem = cannot ? QStringLiteral("Which of the following CANNOT be inferred from the passage?")
                          : QStringLiteral("Which of the following can be inferred from the passage?");
    if (right_count == 2) stem += QStringLiteral(" (Choose Two)");
    item.stem = stem;
    if (list.size() != 5) return item;
    c.rng.shuffle(list);
    for (int i = 0; i < 5; ++i) {
        const Statement& s = list[i];
        const QString source = quoted(c.text.sentences()[s.sentence].text, 10);
        item.choices << s.text;
        const bool right = cannot ? !s.true_ : s.true_;
        if (right) item.answers.push_back(i);
        if (cannot)
            item.reasons << (s.true_ ? QStringLiteral("추론 가능. 본문의 ‘%1’에서 알 수 있다.").arg(source)
                                     : QStringLiteral("정답. 본문에서는 ‘%1’라고 했으므로 추론할 수 없다.").arg(source));
        else
            item.reasons << (s.true_ ? QStringLiteral("정답. 본문의 ‘%1’에서 알 수 있다.").arg(source)
                                     : QStringLiteral("오답. 본문에서는 ‘%1’라고 했다.").arg(source));
    }
    return item;
}

QString build_추론(const ItemContext& c) {
    return answer_family_text(inference_item(c, false, c.options.mode == 2 ? 2 : 1));
}
QString build_추론불가(const ItemContext& c) {
    return answer_family_text(inference_item(c, true, c.options.mode == 2 ? 2 : 1));
}

}  // namespace sorvik::dev::items

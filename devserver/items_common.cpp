// The words and phrases of a passage that the builders take, and the pieces of text every
// answer is made of.
#include "devserver/items_builders.h"

#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

// ---- words ----

const Token& token_of(const Text& text, const WordSlot& slot) {
    return text.sentences()[slot.sentence].tokens[slot.token];
}

bool compound_modifier(const Sentence& s, int t) {
    auto noun = [&s](int i) { return i >= 0 && i < s.tokens.size() && s.tokens[i].tag.startsWith(QLatin1String("NN")); };
    return noun(t) && (noun(t + 1) || noun(t - 1));
}

// A singular noun with no determiner ("praise for effort", "talent alone") is used as a mass
// noun, in a sense WordNet's counts do not tell: it keeps its word.
bool bare_singular(const Sentence& s, int t) {
    if (s.tokens[t].tag != QLatin1String("NN")) return false;
    int i = t - 1;
    while (i >= 0 && (s.tokens[i].tag.startsWith(QLatin1String("JJ")) || s.tokens[i].tag.startsWith(QLatin1String("NN")))) --i;
    static const QSet<QString> determiners = {"DT", "PRP$", "POS", "CD", "WP$", "PDT"};
    if (i < 0 || !determiners.contains(s.tokens[i].tag)) return true;
    // "concluded that praise …": "that" after a verb opens a clause.
    return s.tokens[i].lower == QLatin1String("that") && i > 0 && s.tokens[i - 1].tag.startsWith(QLatin1String("VB"));
}

bool keeps_its_word(const Sentence& s, int t) {
    // "helped prepare the ground": the word list's other verbs take no bare verb after them.
    const bool bare_verb_follows = s.tokens[t].pos == QLatin1String("VERB") && t + 1 < s.tokens.size() &&
                                   s.tokens[t + 1].tag == QLatin1String("VB");
    return compound_modifier(s, t) || bare_verb_follows || bare_singular(s, t);
}

std::vector<WordSlot> known_words(const Text& text, const std::function<bool(const LexEntry&)>& keep, WordUse use) {
    std::vector<WordSlot> out;
    QSet<QString> seen;
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        for (int t = 0; t < sentence.tokens.size(); ++t) {
            const Token& tok = sentence.tokens[t];
            if (!tok.is_content() || tok.pos == QLatin1String("PROPN") || !tok.entry || !tok.entry->sure) continue;
            // A word of a fixed phrase ("for instance", "holds water") or a linking word ("moreover") is
            // no word of the passage's matter.
            if (tok.fixed || group_of(tok.lower) || (use == WordUse::Replace && keeps_its_word(sentence, t))) continue;
            const LexEntry* e = tok.entry.get();
            if (!keep(*e)) continue;
            const QString key = e->word + QLatin1Char('/') + QString::number(static_cast<int>(e->word_class));
            if (seen.contains(key)) continue;
            seen.insert(key);
            out.push_back({s, t, e});
        }
    }
    return out;
}

QStringList fitting(const Text& text, const WordSlot& slot, const QStringList& candidates) {
    const Token& tok = token_of(text, slot);
    QStringList single, several;
    for (const QString& c : candidates) {
        const auto shown = in_form_of(c, tok.text, tok.tag, slot.entry->word_class);
        if (!shown) continue;
        (c.contains(QLatin1Char(' ')) ? several : single) << *shown;
    }
    // Words of one piece read best in the passage's sentence; a phrase only when nothing else fits.
    return single + several;
}

QString replacement_for(const Text& text, const WordSlot& slot, const QStringList& candidates) {
    // Never a word its sentence already says: "parents have warned their children" turned to
    // "children have warned their children" is no statement a reader could weigh. The word then
    // keeps its place; a word further down the list is seldom as plain ("dry the thirsty sheet").
    const QStringList shown = fitting(text, slot, candidates);
    if (shown.isEmpty()) return {};
    const QString lower = shown.front().toLower();
    const auto& tokens = text.sentences()[slot.sentence].tokens;
    if (std::any_of(tokens.begin(), tokens.end(), [&lower](const Token& t) { return t.lower == lower; })) return {};
    return shown.front();
}

namespace {
// "a" before a vowel, "an" before a consonant, after a word was replaced.
QString fixed_articles(QString text) {
    // Words spoken with a consonant first ("one", "unit", "use") keep "a".
    static const QRegularExpression a_vowel(QStringLiteral("\\b([Aa]) (?!(?:one|once|uni|use|usu|eu)\\w*)([aeiouAEIOU])"));
    // … and words with a silent "h" ("an hour") keep "an".
    static const QRegularExpression an_consonant(
        QStringLiteral("\\b([Aa])n (?!(?:hour|honest|honou?r|heir)\\w*)([b-df-hj-np-tv-zB-DF-HJ-NP-TV-Z])"));
    static const QRegularExpression a_silent_h(QStringLiteral("\\b([Aa]) ((?:hour|honest|honou?r|heir)\\w*)"));
    text.replace(a_vowel, QStringLiteral("\\1n \\2"));
    text.replace(a_silent_h, QStringLiteral("\\1n \\2"));
    text.replace(an_consonant, QStringLiteral("\\1 \\2"));
    return text;
}
}  // namespace

QString with_replacements(const Sentence& s, const std::map<int, QString>& replacements) {
    QString out;
    int cursor = 0;
    for (int t = 0; t < s.tokens.size(); ++t) {
        const auto it = replacements.find(t);
        if (it == replacements.end()) continue;
        const Token& tok = s.tokens[t];
        out += s.text.mid(cursor, tok.start - cursor);
        out += it->second;
        cursor = tok.end();
    }
    out += s.text.mid(cursor);
    return replacements.empty() ? out : fixed_articles(out);
}

QString passage_with(const Text& text, const std::map<std::pair<int, int>, QString>& replacements) {
    QStringList parts;
    for (int s = 0; s < text.sentence_count(); ++s) {
        std::map<int, QString> mine;
        for (const auto& [key, value] : replacements)
            if (key.first == s) mine[key.second] = value;
        parts << with_replacements(text.sentences()[s], mine);
    }
    return parts.join(QLatin1Char(' '));
}

// ---- phrases ----

namespace {

bool tag_in(const Token& t, std::initializer_list<const char*> tags) {
    for (const char* x : tags)
        if (t.tag == QLatin1String(x)) return true;
    return false;
}

bool noun_tag(const Token& t) { return tag_in(t, {"NN", "NNS", "NNP", "NNPS"}); }
// A noun that a clause follows without "that": "the way [knowledge spread]", "the time [people spend]".
bool clause_head(const Token& t) {
    static const QSet<QString> heads = {"way", "ways", "time", "reason", "moment", "place", "day"};
    return heads.contains(t.lower);
}
bool np_tag(const Token& t) {
    return noun_tag(t) || tag_in(t, {"DT", "PRP$", "CD", "JJ", "JJR", "JJS", "POS"});
}
bool verb_tag(const Token& t) { return tag_in(t, {"VB", "VBD", "VBZ", "VBP", "VBG", "VBN"}); }
bool is_aux(const Token& t) {
    static const QSet<QString> aux = {"be", "is", "are", "was", "were", "been", "being", "am", "have", "has", "had",
                                      "do", "does", "did"};
    return aux.contains(t.lower);
}
bool clause_break(const Token& t) {
    static const QSet<QString> subordinators = {"unless", "because", "if", "while", "when", "although", "though",
                                                "since", "than", "whether", "until", "whereas", "so", "that"};
    return t.pos == QLatin1String("PUNCT") || tag_in(t, {"CC", "WDT", "WP", "WRB"}) || t.lower == QLatin1String("that") ||
           (tag_in(t, {"IN", "RB"}) && subordinators.contains(t.lower));
}
// Where a verb phrase can end: a noun, a pronoun, a particle or adverb, or the verb itself.
bool verb_phrase_end(const Token& t) {
    return noun_tag(t) || tag_in(t, {"PRP", "RP", "RB", "VB", "VBD", "VBN", "VBG", "VBZ", "VBP"});
}
bool weak_end(const Token& t) {
    return tag_in(t, {"DT", "IN", "TO", "CC", "PRP$", "MD", "WDT", "WP", "POS"}) || is_aux(t);
}

int words_in(const Sentence& s, int first, int last) {
    int n = 0;
    for (int i = first; i <= last; ++i) n += s.tokens[i].is_word() ? 1 : 0;
    return n;
}

bool has_content(const Sentence& s, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (s.tokens[i].is_content()) return true;
    return false;
}

}  // namespace

std::vector<Phrase> phrases(const Text& text, int min_words, int max_words) {
    std::vector<Phrase> out;
    QSet<QString> seen;
    auto add = [&](int s, int first, int last, Phrase::Kind kind) {
        const Sentence& sentence = text.sentences()[s];
        if (first <= 0 || last < first || last >= sentence.tokens.size()) return;
        const int n = words_in(sentence, first, last);
        if (n < min_words || n > max_words || !has_content(sentence, first, last)) return;
        if (weak_end(sentence.tokens[last]) || sentence.tokens[first].pos == QLatin1String("PUNCT")) return;
        // Never part of a fixed phrase ("instance" of "for instance") nor a comparison cut before its "than".
        const auto& k = sentence.tokens;
        if ((k[first].fixed && k[first - 1].fixed) || (last + 1 < k.size() && k[last].fixed && k[last + 1].fixed)) return;
        if (last + 1 < k.size() && k[last + 1].lower == QLatin1String("than")) return;
        // Nor a noun cut from its "of" ("the end | of the northern cape").
        if (last + 1 < k.size() && k[last + 1].lower == QLatin1String("of") && k[last].tag.startsWith(QLatin1String("NN"))) return;
        // Never half a compound noun ("ocean" of "ocean life").
        auto noun = [&sentence](int i) {
            return i >= 0 && i < sentence.tokens.size() && sentence.tokens[i].tag.startsWith(QLatin1String("NN"));
        };
        // A verb phrase never ends on the subject of the clause that follows it ("changed the way
        // knowledge | spread").
        if (kind != Phrase::Noun && last + 1 < sentence.tokens.size() &&
            tag_in(sentence.tokens[last + 1], {"VBD", "VBZ", "VBP", "VBN", "VBG", "MD"}))
            return;
        // Nor on the noun a clause follows ("changed the way | knowledge spread").
        if (kind != Phrase::Noun && clause_head(sentence.tokens[last]) && last + 1 < sentence.tokens.size() &&
            (noun(last + 1) || tag_in(sentence.tokens[last + 1], {"DT", "PRP", "PRP$", "JJ"})))
            return;
        if ((noun(last) && noun(last + 1) && !clause_head(sentence.tokens[last])) ||
            (noun(first) && noun(first - 1) && !clause_head(sentence.tokens[first - 1])))
            return;
        const QString key = QStringLiteral("%1/%2/%3").arg(s).arg(first).arg(last);
        if (seen.contains(key)) return;
        seen.insert(key);
        out.push_back({s, first, last, kind, sentence.span_text(first, last), n});
    };
    for (int s = 0; s < text.sentence_count(); ++s) {
        const QList<Token>& t = text.sentences()[s].tokens;
        const int n = static_cast<int>(t.size());
        // Noun phrases: a run of determiners, adjectives and nouns that ends in a noun, with
        // its "of"-phrase.
        for (int i = 0; i < n;) {
            // "that" after a verb opens a clause ("believe that praise …"): it is no determiner there.
            if (!np_tag(t[i]) || (t[i].lower == QLatin1String("that") && i > 0 && verb_tag(t[i - 1]))) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < n && np_tag(t[j + 1]) && !clause_head(t[j])) ++j;
            int end = j;
            while (end >= i && !noun_tag(t[end])) --end;
            if (end >= i) {
                add(s, i, end, Phrase::Noun);
                if (tag_in(t[i], {"DT", "PRP$"})) add(s, i + 1, end, Phrase::Noun);
                if (end + 2 < n && t[end + 1].lower == QLatin1String("of") && np_tag(t[end + 2])) {
                    int k = end + 2;
                    while (k + 1 < n && np_tag(t[k + 1])) ++k;
                    while (k > end + 2 && !noun_tag(t[k])) --k;
                    if (noun_tag(t[k])) add(s, i, k, Phrase::Noun);
                }
            }
            i = j + 1;
        }
        // Verb phrases: a verb with what follows it up to the clause's end.
        // A verb form after a preposition or article names a thing ("on learning"): no verb phrase starts there.
        auto gerund_object = [&t](int i) { return t[i].tag == QLatin1String("VBG") && tag_in(t[i - 1], {"IN", "DT", "PRP$"}); };
        for (int i = 1; i < n; ++i) {
            if (!verb_tag(t[i]) || is_aux(t[i]) || gerund_object(i)) continue;
            int j = i;
            while (j + 1 < n && !clause_break(t[j + 1]) && !(verb_tag(t[j + 1]) && j + 1 > i + 1)) ++j;
            for (int end = j; end >= i; --end)
                if (verb_phrase_end(t[end])) add(s, i, end, Phrase::Verb);
        }
        // Clause tails: from a verb, modal or "to" to the clause's end.
        for (int i = 1; i < n; ++i) {
            if (!(verb_tag(t[i]) || tag_in(t[i], {"MD", "TO"})) || gerund_object(i)) continue;
            if (i > 0 && (verb_tag(t[i - 1]) || tag_in(t[i - 1], {"MD", "TO"}))) continue;  // inside a verb group
            int j = i;
            while (j + 1 < n && t[j + 1].pos != QLatin1String("PUNCT")) ++j;
            add(s, i, j, Phrase::Tail);
        }
    }
    return out;
}

namespace {
// Tokens [first, last] of a sentence as it writes them, some replaced.
QString span_with(const Sentence& s, int first, int last, const std::map<int, QString>& rep) {
    QString out;
    for (int i = first; i <= last; ++i) {
        if (i > first) out += s.text.mid(s.tokens[i - 1].end(), s.tokens[i].start - s.tokens[i - 1].end());
        const auto it = rep.find(i);
        out += it == rep.end() ? s.tokens[i].text : it->second;
    }
    return rep.empty() ? out : fixed_articles(out);
}

// The tokens of [first, last] that can take a word of the list `pick` chooses in their form.
std::vector<std::pair<int, const LexEntry*>> replaceable(const Text& text, int sentence, int first, int last,
                                                         const QStringList LexEntry::*pick, Swap swap) {
    const Sentence& s = text.sentences()[sentence];
    std::vector<std::pair<int, const LexEntry*>> out;
    for (int i = first; i <= last; ++i) {
        const Token& tok = s.tokens[i];
        if (!tok.is_content() || tok.fixed || !tok.entry || !tok.entry->sure || keeps_its_word(s, i)) continue;
        const LexEntry* e = tok.entry.get();
        if (swap == Swap::NoVerbs && e->word_class == WordClass::Verb) continue;
        if (!replacement_for(text, {sentence, i, e}, e->*pick).isEmpty()) out.emplace_back(i, e);
    }
    return out;
}
}  // namespace

QString restated(const Text& text, const Phrase& p, Swap swap) {
    const Sentence& s = text.sentences()[p.sentence];
    std::map<int, QString> rep;
    for (const auto& [i, e] : replaceable(text, p.sentence, p.first, p.last, &LexEntry::synonyms, swap))
        rep[i] = replacement_for(text, {p.sentence, i, e}, e->synonyms);
    return rep.empty() ? QString() : span_with(s, p.first, p.last, rep);
}

QString contradicted(const Text& text, const Phrase& p, ItemRng& rng) {
    const Sentence& s = text.sentences()[p.sentence];
    const auto candidates = replaceable(text, p.sentence, p.first, p.last, &LexEntry::antonyms, Swap::AnyWord);
    if (candidates.empty()) return {};
    const auto& [i, e] = candidates[rng.below(static_cast<int>(candidates.size()))];
    return span_with(s, p.first, p.last, {{i, replacement_for(text, {p.sentence, i, e}, e->antonyms)}});
}

QString restated_sentence(const Text& text, int sentence, Swap swap) {
    const Sentence& s = text.sentences()[sentence];
    std::map<int, QString> rep;
    for (const auto& [i, e] : replaceable(text, sentence, 0, static_cast<int>(s.tokens.size()) - 1, &LexEntry::synonyms, swap)) {
        if (rep.size() == 3) break;
        rep[i] = replacement_for(text, {sentence, i, e}, e->synonyms);
    }
    return with_replacements(s, rep);
}

QString contradicted_sentence(const Text& text, int sentence, ItemRng& rng) {
    const Sentence& s = text.sentences()[sentence];
    const auto candidates = replaceable(text, sentence, 0, static_cast<int>(s.tokens.size()) - 1, &LexEntry::antonyms, Swap::AnyWord);
    if (!candidates.empty()) {
        const auto& [i, e] = candidates[rng.below(static_cast<int>(candidates.size()))];
        return with_replacements(s, {{i, replacement_for(text, {sentence, i, e}, e->antonyms)}});
    }
    // No word with an opposite: the statement turned by a negation.
    return negated_sentence(s);
}

bool denies(const Sentence& s, int i) {
    static const QSet<QString> words = {"not", "n't", "never", "no", "nothing", "none", "nobody", "nowhere", "neither", "nor",
                                        "hardly", "rarely", "seldom", "barely", "scarcely", "without", "cannot"};
    const QString& w = s.tokens[i].lower;
    if (words.contains(w)) return true;
    // "little" and "few" deny without an article or another determiner before them ("see little",
    // "little evidence", "few people"; not "a few sheets", "the little shoot", "little children").
    if (w != QLatin1String("little") && w != QLatin1String("few")) return false;
    if (i > 0 && (s.tokens[i - 1].tag == QLatin1String("DT") || s.tokens[i - 1].tag == QLatin1String("PRP$"))) return false;
    return !(w == QLatin1String("little") && i + 1 < s.tokens.size() && s.tokens[i + 1].tag == QLatin1String("NNS"));
}

// The finite verb of the sentence's main clause: the first finite verb or modal that opens no
// clause of its own (after "when", "who", "that", "what", … the next finite verb is that clause's;
// after "before" or "after", which may be prepositions, it is the main clause's when no other
// follows), read as a verb by the tagger and by WordNet, after its subject (never a noun after a
// determiner or an adjective, nor one a finite verb follows: "garden plants grow"); -1 when none
// is sure.
int main_verb(const Sentence& s) {
    static const QSet<QString> opens_clause = {"when", "if", "although", "though", "because", "while", "once", "unless",
                                               "whenever", "whereas", "where", "that", "who", "which", "what", "whom",
                                               "whose", "how", "why", "whether"};
    static const QSet<QString> may_be_preposition = {"as", "since", "after", "before", "until"};
    static const QSet<QString> after_subject = {"NN", "NNS", "NNP", "NNPS", "PRP", "RB", "EX", "CD", "WDT", "WP", "VBG", "VBN", ")", "''"};
    const wordnet::Database* db = wordnet::Database::shared();
    enum class Read { Main, Noun, Unsure };
    int subject_end = -1;  // a word tagged as a verb that reads as the subject's noun ("plants" of "garden plants grow")
    auto read = [&](int i) {
        const Token& t = s.tokens[i];
        const bool after_its_subject = i > 0 && (after_subject.contains(s.tokens[i - 1].tag) || subject_end == i - 1);
        if (t.tag != QLatin1String("MD") && t.pos != QLatin1String("AUX")) {
            if (db && !db->has(t.lemma.toLower(), wordnet::Pos::Verb)) return Read::Unsure;
            const bool verb_follows = i + 1 < s.tokens.size() && (s.tokens[i + 1].tag == QLatin1String("VBP") ||
                                                                  s.tokens[i + 1].tag == QLatin1String("VBZ") || s.tokens[i + 1].tag == QLatin1String("MD"));
            if (verb_follows || !after_its_subject) return Read::Noun;
            // "Small sums saved every day grow …": a past form after its noun that a present verb
            // of the same clause follows is a participle of the subject; not a verb whose object
            // takes a bare infinitive ("Parents helped children grow").
            static const QSet<QString> bare_infinitive = {"help", "make", "let", "see", "watch", "hear", "have", "feel", "notice"};
            if (t.tag == QLatin1String("VBD") && s.tokens[i - 1].tag.startsWith(QLatin1String("NN")))
                for (int k = i + 1; k < s.tokens.size(); ++k) {
                    const Token& next = s.tokens[k];
                    if (next.text == QLatin1String(",") || next.tag == QLatin1String("CC") || next.tag == QLatin1String("PRP") ||
                        next.tag == QLatin1String("TO") || opens_clause.contains(next.lower) || next.tag == QLatin1String("VBD"))
                        break;
                    const bool bare = next.tag == QLatin1String("VB") && !bare_infinitive.contains(t.lemma.toLower());
                    if (next.tag == QLatin1String("VBP") || next.tag == QLatin1String("VBZ") || bare) return Read::Noun;
                }
        }
        return after_its_subject ? Read::Main : Read::Unsure;
    };
    int pending = 0;  // 1: a clause opened, 2: a clause or a prepositional phrase opened
    int fallback = -1, aside_verb = -1;
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        // A comma closes an opening clause without a finite verb of its own ("While writing reports, …").
        if (t.text == QLatin1String(",")) pending = 0;
        // "Each time paper goes through this process, …" opens a clause as "when" does.
        const bool each_time = t.lower == QLatin1String("time") && i > 0 &&
                               (s.tokens[i - 1].lower == QLatin1String("each") || s.tokens[i - 1].lower == QLatin1String("every"));
        // ", though," set off by commas is an adverb: it opens nothing.
        const bool aside = t.lower == QLatin1String("though") && i > 0 && i + 1 < s.tokens.size() &&
                           s.tokens[i - 1].text == QLatin1String(",") && s.tokens[i + 1].text == QLatin1String(",");
        if (each_time || (!aside && t.tag != QLatin1String("DT") && (opens_clause.contains(t.lower) || may_be_preposition.contains(t.lower)))) {
            pending = opens_clause.contains(t.lower) ? 1 : 2;
            continue;
        }
        // A base form after the participle's phrase is the verb the tagger did not read as present ("… every day grow").
        const bool after_participle = subject_end >= 0 && t.tag == QLatin1String("VB") && s.tokens[i - 1].tag.startsWith(QLatin1String("NN"));
        const bool finite = t.tag == QLatin1String("VBZ") || t.tag == QLatin1String("VBP") || t.tag == QLatin1String("VBD") ||
                            t.tag == QLatin1String("MD") || after_participle;
        if (!finite) continue;
        // ", it seems," or ", they say," set off by commas is an aside: the claim's verb comes after
        // it, where the tagger reads one.
        if (i >= 2 && i + 1 < s.tokens.size() && s.tokens[i - 1].tag == QLatin1String("PRP") && s.tokens[i - 2].text == QLatin1String(",") &&
            s.tokens[i + 1].text == QLatin1String(",")) {
            if (aside_verb < 0) aside_verb = i;
            continue;
        }
        if (pending) {
            if (pending == 2 && fallback < 0) fallback = i;
            pending = 0;
            continue;
        }
        const Read r = read(i);
        if (r == Read::Noun) {
            subject_end = i;
            continue;
        }
        return r == Read::Main ? i : -1;
    }
    if (fallback >= 0 && read(fallback) == Read::Main) return fallback;
    return aside_verb >= 0 && read(aside_verb) == Read::Main ? aside_verb : -1;
}

namespace {

// A comparative: "longer", "faster", "more", "less", "better".
bool compared_word(const Token& t) {
    return t.tag == QLatin1String("JJR") || t.tag == QLatin1String("RBR") || t.lower == QLatin1String("more") ||
           t.lower == QLatin1String("less");
}

// The clause of the token at `i`: the tokens between the commas, semicolons or colons around it.
std::pair<int, int> clause_around(const Sentence& s, int i) {
    auto edge = [&s](int k) {
        const QString& x = s.tokens[k].text;
        return x == QLatin1String(",") || x == QLatin1String(";") || x == QLatin1String(":");
    };
    int first = i, last = i;
    while (first > 0 && !edge(first - 1)) --first;
    while (last + 1 < s.tokens.size() && !edge(last + 1)) ++last;
    return {first, last};
}

// The "than" of a comparison in tokens [first, last] ("less useful than", "deeper … than",
// "rather than"), nothing when the clause compares nothing.
std::optional<int> comparison_in(const Sentence& s, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (s.tokens[k].lower == QLatin1String("than")) return k;
    return std::nullopt;
}

// The comparison before tokens' "than" at `than` turned: "more" ⇄ "less", a comparative into its
// opposite where its sense is sure ("deeper" → "shallower", "easier" → "harder"); the sentence
// itself where it cannot be turned ("rather than", a comparative with no sure opposite).
QString turned_comparison(const Sentence& s, int first, int than) {
    if (than > 0 && s.tokens[than - 1].lower == QLatin1String("rather")) return s.text;
    // "does more than hide the stars" says "not only": "does less than hide" is no turn of it.
    if (than + 1 < s.tokens.size() && s.tokens[than + 1].tag == QLatin1String("VB")) return s.text;
    // "in more ways than one" is a set phrase, and "fewer ways than one" says nothing.
    if (than + 1 < s.tokens.size() && s.tokens[than + 1].lower == QLatin1String("one")) return s.text;
    for (int k = than - 1; k >= first; --k) {
        const Token& t = s.tokens[k];
        if (!compared_word(t)) continue;
        auto cased = [&t](const QString& w) { return t.text.front().isUpper() ? capitalized(w) : w; };
        // "more dreams" → "fewer dreams", "more energy" → "less energy".
        const bool counted = k + 1 < s.tokens.size() && s.tokens[k + 1].tag == QLatin1String("NNS");
        if (t.lower == QLatin1String("more")) return with_replacements(s, {{k, cased(counted ? QStringLiteral("fewer") : QStringLiteral("less"))}});
        if (t.lower == QLatin1String("less")) return with_replacements(s, {{k, cased(QStringLiteral("more"))}});
        if (!t.entry || !t.entry->sure) return s.text;
        for (const QString& opposite : t.entry->antonyms)
            if (const auto shown = in_form_of(opposite, t.text, t.tag, t.entry->word_class); shown && !shown->contains(QLatin1Char(' ')))
                return with_replacements(s, {{k, *shown}});
        return s.text;
    }
    return s.text;
}

// A sentence that already denies something, turned by taking the denial back; nothing when it
// denies nothing.
std::optional<QString> denial_taken_back(const Sentence& s) {
    // A sentence that already denies something is turned by taking the denial back ("had never
    // taken" → "had always taken", "had no pedals at all" → "had some pedals", "rarely appears" →
    // "often appears"), never by one more "not"; one whose denial cannot be taken back stays as it is.
    static const QHash<QString, QString> taken_back = {{"never", "always"}, {"nothing", "something"}, {"nobody", "somebody"},
                                                       {"nowhere", "somewhere"}, {"no", "some"}, {"rarely", "often"},
                                                       {"seldom", "often"}};
    for (int i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        if (!denies(s, i)) continue;
        // "no longer" is taken back by "still", "no faster than" by "faster than" ("longer" of time
        // is read as a comparative whatever its tag).
        if (t.lower == QLatin1String("no") && i + 1 < s.tokens.size() &&
            (compared_word(s.tokens[i + 1]) || s.tokens[i + 1].lower == QLatin1String("longer"))) {
            if (s.tokens[i + 1].lower == QLatin1String("longer"))
                return with_replacements(s, {{i, t.text.front().isUpper() ? QStringLiteral("Still") : QStringLiteral("still")}, {i + 1, QString()}})
                    .remove(QRegularExpression(QStringLiteral(" +(?=[ .,;!?])")));
            std::map<int, QString> rep{{i, QString()}};
            if (t.text.front().isUpper()) rep[i + 1] = capitalized(s.tokens[i + 1].text);
            return with_replacements(s, rep).remove(QRegularExpression(QStringLiteral("^ +| +(?= )")));
        }
        if (!taken_back.contains(t.lower)) return s.text;
        // "almost nothing" has no opposite of that form ("almost something"); "almost never" has one.
        static const QSet<QString> graders = {"almost", "nearly", "virtually", "practically"};
        if (i > 0 && graders.contains(s.tokens[i - 1].lower) && t.lower != QLatin1String("never")) return s.text;
        std::map<int, QString> rep;
        if (t.lower == QLatin1String("no") && i + 1 < s.tokens.size() && s.tokens[i + 1].lower == QLatin1String("one"))
            rep = {{i, QStringLiteral("someone")}, {i + 1, QString()}};
        else
            rep[i] = t.text.front().isUpper() ? capitalized(taken_back.value(t.lower)) : taken_back.value(t.lower);
        // "at all" belongs to the denial.
        for (int k = i + 1; k + 1 < s.tokens.size(); ++k)
            if (s.tokens[k].lower == QLatin1String("at") && s.tokens[k + 1].lower == QLatin1String("all")) rep[k] = rep[k + 1] = QString();
        // A second denial elsewhere in the sentence stays: taking one back must not leave the other doubled.
        for (int k = i + 1; k < s.tokens.size(); ++k)
            if (denies(s, k)) return s.text;
        static const QRegularExpression gap(QStringLiteral(" +(?=[ .,;!?])"));
        return with_replacements(s, rep).remove(gap);
    }
    return std::nullopt;
}

// Whether the clause from `first` holds "only", "just" or "even" ("does not make only a twelfth",
// "did not remain even when", "only a small shoot does not appear", "do not remember a dream, then,
// only when …"): a denial beside one makes no clear claim a reader can weigh ("even though" and
// "even if" join clauses).
bool focused_clause(const Sentence& s, int first) {
    static const QSet<QString> focusing = {"only", "just", "even"};
    const int n = static_cast<int>(s.tokens.size());
    for (int k = first; k < n && s.tokens[k].tag != QLatin1String("CC"); ++k) {
        if (s.tokens[k].text == QLatin1String(",")) {
            // A one-word aside (", then,") stays inside the clause; any other comma ends it.
            if (k + 2 < n && s.tokens[k + 2].text == QLatin1String(",") && s.tokens[k + 1].tag.startsWith(QLatin1String("RB"))) {
                k += 2;
                continue;
            }
            break;
        }
        const bool joins = k + 1 < n && s.tokens[k].lower == QLatin1String("even") &&
                           (s.tokens[k + 1].lower == QLatin1String("though") || s.tokens[k + 1].lower == QLatin1String("if"));
        if (focusing.contains(s.tokens[k].lower) && !joins) return true;
    }
    return false;
}

// The verb after a denied "do", "does" or "did" (ending at `after`) in the form it takes without
// them ("did not like" → "liked", "do not matter" → "matter"), with where the verb ends: "did like"
// is no plain statement. Nothing when no base verb follows or its form is not sure.
std::optional<std::pair<QString, int>> undenied_verb(const Sentence& s, const QString& aux, int after) {
    static const QHash<QString, Form> forms = {{"do", Form::Base}, {"does", Form::ThirdPerson}, {"did", Form::Past}};
    if (!forms.contains(aux)) return std::nullopt;
    for (const Token& t : s.tokens) {
        if (t.start <= after) continue;
        // The tagger may read the verb after "did not" as another word ("did not like/IN tea").
        const wordnet::Database* db = wordnet::Database::shared();
        if (t.tag != QLatin1String("VB") && (t.tag.startsWith(QLatin1String("RB")) || !db || !db->has(t.lower, wordnet::Pos::Verb)))
            return std::nullopt;
        const Form form = forms.value(aux);
        const auto shown = form == Form::Base ? std::optional<QString>(t.lower) : inflected(t.lower, form, WordClass::Verb);
        if (!shown) return std::nullopt;
        return std::make_pair(*shown, t.end());
    }
    return std::nullopt;
}

}  // namespace

QString negated_sentence(const Sentence& s) {
    static const QRegularExpression negated(QStringLiteral("\\b(is|are|was|were|do|does|did|will|would|should|could) not\\b|\\bcannot\\b"));
    if (const auto m = negated.match(s.text); m.hasMatch()) {
        // "is not a warehouse of books but a bridge", "does not make them worthless, but it should
        // make us humble": without its "not" the "but" sets nothing against it.
        static const QRegularExpression but_after(QStringLiteral("^[^.;:]*\\bbut\\b"));
        if (but_after.match(s.text.mid(m.capturedEnd(0))).hasMatch()) return s.text;
        if (const auto verb = undenied_verb(s, m.captured(1).toLower(), m.capturedEnd(0)))
            return QString(s.text).replace(m.capturedStart(0), verb->second - m.capturedStart(0), verb->first);
        return QString(s.text).replace(m.capturedStart(0), m.capturedLength(0),
                                       m.captured(1).isEmpty() ? QStringLiteral("can") : m.captured(1));
    }
    if (auto back = denial_taken_back(s)) return *back;
    const int i = main_verb(s);
    if (i < 0) return s.text;
    const auto [first, last] = clause_around(s, i);
    if (focused_clause(s, first)) return s.text;
    // "The size of a place, it seems, matters …": a verb set off by commas with its pronoun is an
    // aside, and denying it ("it does not seem") denies nothing the sentence claims.
    // The claim around it may still compare ("matters less than" → "matters more than").
    if (first > 0 && last + 1 < s.tokens.size() && last - first <= 2) {
        const auto than = comparison_in(s, 0, static_cast<int>(s.tokens.size()) - 1);
        return than ? turned_comparison(s, 0, *than) : s.text;
    }
    // A comparison is turned by its opposite comparison ("less useful than" → "more useful than"),
    // never denied ("does not lead to deeper understanding than").
    if (const auto than = comparison_in(s, first, last)) return turned_comparison(s, first, *than);
    const Token& t = s.tokens[i];
    if (t.lower == QLatin1String("can")) return with_replacements(s, {{i, t.text + QStringLiteral("not")}});
    static const QSet<QString> aux = {"is", "are", "was", "were", "am", "will", "would", "should", "could", "may",
                                      "might", "must", "has", "have", "had"};
    // "have (even) found": an adverb may stand between the perfect's "have" and its participle.
    int after = i + 1;
    while (after < s.tokens.size() && s.tokens[after].tag.startsWith(QLatin1String("RB"))) ++after;
    const bool perfect = (t.lower == QLatin1String("has") || t.lower == QLatin1String("have") || t.lower == QLatin1String("had")) &&
                         after < s.tokens.size() && s.tokens[after].tag == QLatin1String("VBN");
    if (aux.contains(t.lower) && (t.tag == QLatin1String("MD") || t.lemma == QLatin1String("be") || perfect)) {
        // "have also found" is denied as "have not found": "not also" is no English.
        std::map<int, QString> rep{{i, t.text + QStringLiteral(" not")}};
        for (int k = i + 1; k < after; ++k)
            if (s.tokens[k].lower == QLatin1String("also")) rep[k] = QString();
        static const QRegularExpression gap(QStringLiteral(" +(?=[ .,;!?])"));
        return with_replacements(s, rep).remove(gap);
    }
    if (t.tag == QLatin1String("MD") || aux.contains(t.lower)) return s.text;
    // "sucks the nectar up … and stores it": a "does not" before the first of two verbs leaves the
    // second in its own form ("does not suck … and stores"), and before both it denies another thing.
    for (int k = i + 1; k + 1 <= last; ++k) {
        if (s.tokens[k].tag != QLatin1String("CC")) continue;
        int next = k + 1;
        while (next <= last && s.tokens[next].tag.startsWith(QLatin1String("RB"))) ++next;
        if (next <= last && s.tokens[next].tag == t.tag) return s.text;
    }
    const QString lemma = t.lemma.toLower();
    if (t.tag == QLatin1String("VBZ")) return with_replacements(s, {{i, QStringLiteral("does not ") + lemma}});
    // A base form as the main verb is a present one of a plural subject ("sums saved every day grow").
    if (t.tag == QLatin1String("VBP") || t.tag == QLatin1String("VB")) return with_replacements(s, {{i, QStringLiteral("do not ") + lemma}});
    return with_replacements(s, {{i, QStringLiteral("did not ") + lemma}});
}

namespace {

// A noun that heads its phrase (not "job" of "job seekers"), or a word that names what "it" may
// stand for ("what matters").
bool singular_head(const QList<Token>& k, int i) {
    const QString& tag = k[i].tag;
    const bool next_noun = i + 1 < k.size() && k[i + 1].tag.startsWith(QLatin1String("NN"));
    // A subject's "it", "he" or "she", which standing_alone names.
    const bool named_subject = tag == QLatin1String("PRP") && (k[i].lower == QLatin1String("it") || k[i].lower == QLatin1String("he") ||
                                                               k[i].lower == QLatin1String("she"));
    return ((tag == QLatin1String("NN") || tag == QLatin1String("NNP")) && !next_noun) || tag == QLatin1String("WP") ||
           tag == QLatin1String("VBG") || named_subject;
}
bool plural_head(const QList<Token>& k, int i) {
    const QString& tag = k[i].tag;
    const bool next_noun = i + 1 < k.size() && k[i + 1].tag.startsWith(QLatin1String("NN"));
    // "owls and hawks", "the spider and the silkworm": two things joined.
    const bool joined = k[i].lower == QLatin1String("and") && i > 0 && k[i - 1].tag.startsWith(QLatin1String("NN"));
    // A subject's "they", which standing_alone names.
    const bool named_subject = tag == QLatin1String("PRP") && k[i].lower == QLatin1String("they");
    return ((tag == QLatin1String("NNS") || tag == QLatin1String("NNPS")) && !next_noun) || joined || named_subject;
}

// Where the subject of the verb at `verb` begins: after the last comma, conjunction, relative
// word or preposition before it.
int subject_start(const QList<Token>& k, int verb) {
    int i = verb - 1;
    while (i >= 0) {
        const Token& t = k[i];
        if (t.text == QLatin1String(",") || t.tag == QLatin1String("CC") || t.tag == QLatin1String("WDT") || t.tag == QLatin1String("WP") ||
            t.tag == QLatin1String("IN") || t.lower == QLatin1String("that"))
            break;
        --i;
    }
    return i + 1;
}

}  // namespace

bool pronoun_names_nothing(const QString& clause) { return pronoun_names_nothing(tagged_words(clause)); }

bool pronoun_names_nothing(const QList<Token>& k) {
    int opening = 0;
    while (opening < k.size() && !k[opening].is_word()) ++opening;
    for (int p = opening + 1; p < k.size(); ++p) {
        const QString& w = k[p].lower;
        const bool possessive = w == QLatin1String("its") || w == QLatin1String("their");
        const bool object = (w == QLatin1String("it") || w == QLatin1String("them")) &&
                            (k[p - 1].tag.startsWith(QLatin1String("VB")) || k[p - 1].tag == QLatin1String("RP"));
        // "find it hard to get up", "make it possible for …": an "it" that stands for what follows.
        static const QSet<QString> what_follows = {"to", "for", "that"};
        const bool ahead = object && p + 2 < k.size() &&
                           (k[p + 1].tag.startsWith(QLatin1String("JJ")) || k[p + 1].tag.startsWith(QLatin1String("RB"))) &&
                           what_follows.contains(k[p + 2].lower);
        if ((!possessive && !object) || ahead) continue;
        const bool plural = w == QLatin1String("them") || w == QLatin1String("their");
        // An object stands for no word of its own verb's subject ("the spider treats it"), nor for one
        // of a clause set off by a comma before it, which a choice may leave out ("When wolves were
        // brought back …, few people expected them"); a possessive may ("the brain begins to release
        // its hormone").
        int from = 0, before = p;
        if (object) {
            int verb = p - 1;
            while (verb > 0 && !k[verb].tag.startsWith(QLatin1String("VB"))) --verb;
            before = subject_start(k, verb);
            // A clause joined by ", but", ", and" or ", so" stays with the one before it.
            auto joins = [&k](int i) { return k[i].tag == QLatin1String("CC") || k[i].lower == QLatin1String("so") || k[i].lower == QLatin1String("yet"); };
            from = before;
            while (from > 0 && (k[from - 1].text != QLatin1String(",") || joins(from))) --from;
        }
        bool named = false;
        for (int i = from; i < before && !named; ++i) named = plural ? plural_head(k, i) : singular_head(k, i);
        if (!named) return true;
    }
    return false;
}

// ---- pieces of answers ----

QString numbered_choices(const QStringList& choices, int from) {
    QStringList lines;
    for (int i = 0; i < choices.size(); ++i) lines << circled(from + i) + QLatin1Char(' ') + choices[i];
    return lines.join(QLatin1Char('\n'));
}

QString word_key(const Token& t) {
    return t.lemma.toLower() + QLatin1Char('/') + QString::number(static_cast<int>(word_class_of(t.pos)));
}

const KoreanWord* held_key(const QString& key) {
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return held_word(key);
    const auto wc = static_cast<WordClass>(key.mid(slash + 1).toInt());
    const QString lemma = key.left(slash);
    // The word's own class first ("open" the verb), any other when the list has only that.
    if (const KoreanWord* e = held_word(lemma, wc)) return e;
    return held_word(lemma);
}

QString vocabulary_line(const QStringList& lemmas) {
    QStringList parts;
    QSet<QString> seen;
    for (const QString& l : lemmas) {
        const KoreanWord* e = held_key(l);
        if (!e || seen.contains(e->word)) continue;
        seen.insert(e->word);
        parts << e->word + QLatin1Char(' ') + e->korean;
        if (parts.size() == 5) break;
    }
    return parts.isEmpty() ? QString() : QStringLiteral("[어휘] ") + parts.join(QStringLiteral(" / "));
}

QStringList known_lemmas(const Text& text, int sentence) {
    QStringList out;
    if (sentence < 0 || sentence >= text.sentence_count()) return out;
    for (const Token& t : text.sentences()[sentence].tokens)
        if (t.is_content() && held_word(t.lemma, word_class_of(t.pos)) && !out.contains(word_key(t))) out << word_key(t);
    return out;
}

QString quoted(const QString& sentence, int words) {
    const QStringList parts = without_end_mark(sentence).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() <= words) return parts.join(QLatin1Char(' '));
    return parts.mid(0, words).join(QLatin1Char(' ')) + QStringLiteral(" …");
}

QString meaning_phrase(const QString& korean) {
    return QStringLiteral("‘") + korean + QStringLiteral("’") + particle(korean, QStringLiteral("이라는"), QStringLiteral("라는"));
}

std::pair<QStringList, int> shuffled_with_answer(QStringList choices, ItemRng& rng) {
    std::vector<int> order(choices.size());
    for (int i = 0; i < static_cast<int>(order.size()); ++i) order[i] = i;
    rng.shuffle(order);
    QStringList out;
    int answer = 0;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        out << choices[order[i]];
        if (order[i] == 0) answer = i;
    }
    return {out, answer};
}

}  // namespace sorvik::dev::items

namespace sorvik::dev::items {

QString ChoiceItem::answer_numerals() const {
    QString out;
    for (const int a : answers) out += circled(a + 1);
    return out;
}

QString ChoiceItem::option_analysis() const {
    QStringList lines{QStringLiteral("1. Option Analysis:")};
    for (int i = 0; i < choices.size(); ++i)
        lines << QStringLiteral("%1 %2: %3").arg(circled(i + 1), choices[i], reasons.value(i));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace sorvik::dev::items

// The words and phrases of a passage that the builders take, and the pieces of text every
// answer is made of.
#include "devserver/items_builders.h"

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

bool keeps_its_word(const Sentence& s, int t) {
    // "helped prepare the ground": the word list's other verbs take no bare verb after them.
    const bool bare_verb_follows = s.tokens[t].pos == QLatin1String("VERB") && t + 1 < s.tokens.size() &&
                                   s.tokens[t + 1].tag == QLatin1String("VB");
    return compound_modifier(s, t) || bare_verb_follows;
}

std::vector<WordSlot> known_words(const Text& text, const std::function<bool(const LexEntry&)>& keep) {
    std::vector<WordSlot> out;
    QSet<QString> seen;
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        for (int t = 0; t < sentence.tokens.size(); ++t) {
            const Token& tok = sentence.tokens[t];
            if (!tok.is_content() || tok.pos == QLatin1String("PROPN") || keeps_its_word(sentence, t)) continue;
            const WordClass wc = word_class_of(tok.pos);
            const LexEntry* e = lookup(tok.lemma, wc);
            if (!e || !keep(*e)) continue;
            const QString key = e->word + QLatin1Char('/') + QString::number(static_cast<int>(wc));
            if (seen.contains(key)) continue;
            seen.insert(key);
            out.push_back({s, t, e});
        }
    }
    return out;
}

QString replacement_for(const Text& text, const WordSlot& slot, const QStringList& candidates, ItemRng& rng) {
    if (candidates.isEmpty()) return {};
    const Token& tok = token_of(text, slot);
    // Words of one piece read best in the passage's sentence; a phrase only when nothing else is there.
    QStringList single;
    for (const QString& c : candidates)
        if (!c.contains(QLatin1Char(' '))) single << c;
    const QStringList& pool = single.isEmpty() ? candidates : single;
    QString pick = pool[rng.below(static_cast<int>(pool.size()))];
    if (form_of_tag(tok.tag) == Form::Base) {
        if (tok.text.front().isUpper()) pick = capitalized(pick);
        return pick;
    }
    return in_form_of(pick, tok.text, tok.tag, slot.entry->word_class);
}

namespace {
// "a" before a vowel, "an" before a consonant, after a word was replaced.
QString fixed_articles(QString text) {
    // Words spoken with a consonant first ("one", "unit", "use") keep "a".
    static const QRegularExpression a_vowel(QStringLiteral("\\b([Aa]) (?!(?:one|once|uni|use|usu|eu)\\w*)([aeiouAEIOU])"));
    static const QRegularExpression an_consonant(QStringLiteral("\\b([Aa])n ([b-df-hj-np-tv-zB-DF-HJ-NP-TV-Z])"));
    text.replace(a_vowel, QStringLiteral("\\1n \\2"));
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
            if (!np_tag(t[i])) {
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

// The tokens of [first, last] whose entries have words of the list `pick` chooses.
std::vector<std::pair<int, const LexEntry*>> replaceable(const Sentence& s, int first, int last,
                                                         const QStringList LexEntry::*pick) {
    std::vector<std::pair<int, const LexEntry*>> out;
    for (int i = first; i <= last; ++i) {
        const Token& tok = s.tokens[i];
        if (!tok.is_content() || keeps_its_word(s, i)) continue;
        const LexEntry* e = lookup(tok.lemma, word_class_of(tok.pos));
        if (e && !(e->*pick).isEmpty()) out.emplace_back(i, e);
    }
    return out;
}
}  // namespace

QString restated(const Text& text, const Phrase& p, ItemRng& rng) {
    const Sentence& s = text.sentences()[p.sentence];
    std::map<int, QString> rep;
    for (const auto& [i, e] : replaceable(s, p.first, p.last, &LexEntry::synonyms))
        rep[i] = replacement_for(text, {p.sentence, i, e}, e->synonyms, rng);
    return rep.empty() ? QString() : span_with(s, p.first, p.last, rep);
}

QString contradicted(const Text& text, const Phrase& p, ItemRng& rng) {
    const Sentence& s = text.sentences()[p.sentence];
    const auto candidates = replaceable(s, p.first, p.last, &LexEntry::antonyms);
    if (candidates.empty()) return {};
    const auto& [i, e] = candidates[rng.below(static_cast<int>(candidates.size()))];
    return span_with(s, p.first, p.last, {{i, replacement_for(text, {p.sentence, i, e}, e->antonyms, rng)}});
}

QString restated_sentence(const Text& text, int sentence, ItemRng& rng) {
    const Sentence& s = text.sentences()[sentence];
    std::map<int, QString> rep;
    for (const auto& [i, e] : replaceable(s, 0, static_cast<int>(s.tokens.size()) - 1, &LexEntry::synonyms)) {
        if (rep.size() == 3) break;
        rep[i] = replacement_for(text, {sentence, i, e}, e->synonyms, rng);
    }
    return with_replacements(s, rep);
}

QString contradicted_sentence(const Text& text, int sentence, ItemRng& rng) {
    const Sentence& s = text.sentences()[sentence];
    const auto candidates = replaceable(s, 0, static_cast<int>(s.tokens.size()) - 1, &LexEntry::antonyms);
    if (!candidates.empty()) {
        const auto& [i, e] = candidates[rng.below(static_cast<int>(candidates.size()))];
        return with_replacements(s, {{i, replacement_for(text, {sentence, i, e}, e->antonyms, rng)}});
    }
    // No word with an opposite: the statement turned by a negation.
    static const QRegularExpression negated(QStringLiteral("\\b(is|are|was|were|can|could|do|does|did|will|would|should) not\\b"));
    if (const auto m = negated.match(s.text); m.hasMatch())
        return QString(s.text).replace(m.capturedStart(0), m.capturedLength(0), m.captured(1));
    static const QRegularExpression be(QStringLiteral("\\b(is|are|was|were|can|will|should)\\b"));
    if (const auto m = be.match(s.text); m.hasMatch())
        return QString(s.text).insert(m.capturedEnd(0), QStringLiteral(" not"));
    return s.text;
}

// ---- pieces of answers ----

QString numbered_choices(const QStringList& choices, int from) {
    QStringList lines;
    for (int i = 0; i < choices.size(); ++i) lines << circled(from + i) + QLatin1Char(' ') + choices[i];
    return lines.join(QLatin1Char('\n'));
}

QString vocabulary_line(const QStringList& lemmas) {
    QStringList parts;
    QSet<QString> seen;
    for (const QString& l : lemmas) {
        const LexEntry* e = lookup(l);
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
        if (t.is_content() && lookup(t.lemma, word_class_of(t.pos)) && !out.contains(t.lemma)) out << t.lemma;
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

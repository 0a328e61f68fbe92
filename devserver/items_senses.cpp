// The sense of each word of a sentence and what WordNet gives for it: the senses of a verb
// that allow the way the sentence uses it (the generic sentence frames of data.verb), the most
// frequent of them by the concordance's tag counts, and a sense counted sure only when it
// stands well above the others and no other sense speaks of the words around it. Of the sure
// sense come the synonyms and antonyms a replacement may take (a word the concordance tags in
// that sense or the Korean list holds; a word of several only when the list holds it) and the
// definition. Words of a fixed phrase ("went out", "on purpose") are marked: they are never
// replaced one by one.
#include "devserver/items_text.h"

#include "devserver/items_lexicon.h"
#include "devserver/items_opposites.h"
#include "devserver/wordnet.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

using wordnet::Pos;
using wordnet::Synset;


bool tag_in(const Token& t, std::initializer_list<const char*> tags) {
    for (const char* x : tags)
        if (t.tag == QLatin1String(x)) return true;
    return false;
}
bool noun_tag(const Token& t) { return t.tag.startsWith(QLatin1String("NN")); }
bool np_start(const Token& t) { return noun_tag(t) || tag_in(t, {"DT", "PRP", "PRP$", "CD", "JJ", "JJR", "JJS", "PDT"}); }

// The generic frames (numbered as data.verb numbers them) of the ways a sentence uses a verb.
const QSet<int> kAlone = {1, 2, 3, 23};
const QSet<int> kPhrase = {1, 2, 3, 4, 12, 13, 22, 23, 27};
const QSet<int> kObject = {8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 30, 31};
const QSet<int> kAdjective = {5, 6, 7};
const QSet<int> kToInfinitive = {28, 32, 35};
const QSet<int> kClause = {26, 34};

}  // namespace

int person_object(const QList<Token>& k, int from, int to) {
    int head = -1;
    for (int x = from; x <= to; ++x)
        if (noun_tag(k[x]) || k[x].tag == QLatin1String("PRP")) head = x;
    if (head < 0 || k[head].tag.startsWith(QLatin1String("NNP"))) return -1;
    static const QSet<QString> people = {"me", "him", "her", "us", "you", "himself", "herself", "myself", "yourself", "ourselves"};
    if (k[head].tag == QLatin1String("PRP")) return people.contains(k[head].lower) ? 1 : -1;
    const wordnet::Database* db = wordnet::Database::shared();
    const QList<Synset> senses = db ? db->senses(k[head].lemma.toLower(), Pos::Noun) : QList<Synset>();
    if (senses.isEmpty()) return -1;
    constexpr int kPeople = 18;
    return senses.front().lex_file == kPeople ? 1 : 0;
}

namespace {

// A noun an infinitive completes ("a way to", "the chance to").
bool infinitive_noun(const Token& t) {
    static const QSet<QString> nouns = {"way", "chance", "opportunity", "ability", "time", "need", "right", "attempt", "effort",
                                        "decision", "plan", "money", "place", "reason", "means", "method", "power", "permission",
                                        "courage", "tendency", "desire", "wish", "freedom", "choice", "thing", "something",
                                        "nothing", "anything", "room", "energy", "strength", "skill", "patience"};
    return noun_tag(t) && nouns.contains(t.lemma.toLower());
}

// The frames of a verb with an object: a thing ("answer questions": "Somebody ----s something")
// is no person ("Somebody ----s somebody", which "reply" alone allows), and the other way round.
QSet<int> object_frames(const QList<Token>& k, int from, int to) {
    const int person = person_object(k, from, to);
    QSet<int> out = kObject;
    if (person == 1) out -= QSet<int>{8, 11};
    if (person == 0) out -= QSet<int>{9, 10};
    return out;
}

// The frames the verb at `t` may stand in; empty when its use is not clear (a particle after it).
QSet<int> frames_of_use(const Sentence& s, int t) {
    const QList<Token>& k = s.tokens;
    const int n = static_cast<int>(k.size());
    static const QSet<QString> be = {"be", "is", "are", "was", "were", "been", "being", "am"};
    int back = t - 1;
    while (back >= 0 && k[back].tag.startsWith(QLatin1String("RB"))) --back;
    if (k[t].tag == QLatin1String("VBN") && back >= 0 && be.contains(k[back].lower)) return kObject;  // passive
    int i = t + 1;
    static const QSet<QString> particles = {"up", "down", "out", "off", "away", "back", "over", "around", "along",
                                            "through", "in", "on", "about", "apart", "aside", "ahead", "together"};
    for (; i < n && k[i].tag.startsWith(QLatin1String("RB")) && k[i].lower != QLatin1String("not"); ++i) {
        if (particles.contains(k[i].lower)) return {};            // "went out", "broke down": a phrasal verb
        if (k[i].lower == QLatin1String("near")) return kPhrase;  // "live near the sea"
        if (k[i].tag != QLatin1String("RB")) return kAdjective + kAlone;  // "became harder", "works harder"
    }
    if (i >= n || k[i].pos == QLatin1String("PUNCT") || k[i].tag == QLatin1String("CC")) return kAlone;
    const Token& next = k[i];
    if (next.tag == QLatin1String("RP")) return {};
    if (next.tag == QLatin1String("TO")) return i + 1 < n && k[i + 1].tag == QLatin1String("VB") ? kToInfinitive : kPhrase;
    if (next.lower == QLatin1String("that") && next.tag != QLatin1String("DT")) return kClause;
    if (tag_in(next, {"WDT", "WP", "WRB"}) || next.lower == QLatin1String("whether")) return QSet<int>{29, 26, 8};
    if (next.tag == QLatin1String("IN")) return kPhrase;
    if (next.tag == QLatin1String("VBG")) return QSet<int>{33, 8};
    if (next.tag == QLatin1String("VB")) return QSet<int>{32, 35};
    if (tag_in(next, {"JJ", "JJR", "JJS"}) && !(i + 1 < n && noun_tag(k[i + 1]))) return kAdjective;
    if (!np_start(next)) return {};
    // An object: what follows it tells an infinitive, a bare verb or a clause after it.
    int j = i;
    while (j + 1 < n && (np_start(k[j + 1]) || k[j + 1].tag == QLatin1String("POS"))) ++j;
    if (j + 1 < n) {
        const Token& after = k[j + 1];
        // "ask them to wait", "allow ideas to travel"; after a noun that takes an infinitive of its
        // own the infinitive tells of the noun ("found ways to survive", "had the chance to speak").
        if (after.tag == QLatin1String("TO") && j + 2 < n && k[j + 2].tag == QLatin1String("VB") && !infinitive_noun(k[j]))
            return QSet<int>{24};
        if (after.tag == QLatin1String("VB")) return QSet<int>{25};
        if (tag_in(after, {"VBZ", "VBD", "VBP", "MD"})) return kClause;
        if (after.lower == QLatin1String("as")) return {};  // "see it as a gift", "treat a translation as a draft"
    }
    return object_frames(k, i, j);
}

// The tag count of the lemma's word in a synset.
int count_of(const Synset& s, const QString& lemma) {
    const int i = s.word_index(lemma);
    return i < 0 ? 0 : s.words[i].tag_count;
}

// The content words next to a token (two either side), in lower case: what another sense's gloss may speak of.
QStringList neighbours(const Sentence& s, int t) {
    QStringList out;
    for (int i = std::max(0, t - 2); i < std::min<int>(static_cast<int>(s.tokens.size()), t + 3); ++i)
        if (i != t && s.tokens[i].is_content()) out << s.tokens[i].lemma.toLower();
    return out;
}

bool gloss_speaks_of(const Synset& s, const QStringList& words) {
    // Whole words of the gloss and its examples ("rich soil"), not parts ("friend" of "friendship").
    const QStringList gloss = s.gloss.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
    for (const QString& w : words)
        if (w.size() >= 3 && (gloss.contains(w) || gloss.contains(w + QLatin1Char('s')))) return true;
    return false;
}

struct Chosen {
    int sense = -1;
    bool sure = false;
};

// The sense of the lemma among `senses` that its use allows (`frames`, for a verb; every sense
// when null), the most frequent; sure when it is the only one, or tagged three times as often
// as the next (twice, for a sense tagged twenty times or more) with no other sense speaking of
// the words around it.
Chosen chosen_sense(const QList<Synset>& senses, const QString& lemma, const QSet<int>* frames, const QStringList& around) {
    std::vector<int> allowed;
    for (int i = 0; i < senses.size(); ++i) {
        if (frames) {
            const QList<int> own = senses[i].frames_of(senses[i].word_index(lemma));
            if (std::none_of(own.begin(), own.end(), [frames](int f) { return frames->contains(f); })) continue;
        }
        allowed.push_back(i);
    }
    if (allowed.empty()) return {};
    std::stable_sort(allowed.begin(), allowed.end(),
                     [&](int a, int b) { return count_of(senses[a], lemma) > count_of(senses[b], lemma); });
    Chosen c{allowed.front(), false};
    if (allowed.size() == 1) {
        c.sure = true;
        return c;
    }
    const int best = count_of(senses[allowed[0]], lemma), second = count_of(senses[allowed[1]], lemma);
    c.sure = best >= 3 && (best >= 3 * second || (best >= 20 && best >= 2 * second));
    if (c.sure && !gloss_speaks_of(senses[c.sense], around))
        for (std::size_t k = 1; k < allowed.size(); ++k)
            if (gloss_speaks_of(senses[allowed[k]], around)) c.sure = false;
    return c;
}

// Verbs that take a bare infinitive after their object ("let them go"): they cannot stand for a
// verb that takes "to".
bool bare_infinitive_verb(const QString& w) {
    static const QSet<QString> verbs = {"let", "make", "have", "help", "see", "watch", "hear", "feel", "bid"};
    return verbs.contains(w);
}

// Verbs of telling that name their hearer before their clause ("tell them that …"): they cannot
// stand for a verb whose clause follows it ("says they were wrong" is never "tells they were wrong").
bool hearer_first_verb(const QString& w) {
    static const QSet<QString> verbs = {"tell", "inform", "remind", "assure", "convince", "persuade", "notify", "warn", "teach"};
    return verbs.contains(w);
}

// A word a reader writes out: letters (a space, hyphen or apostrophe between them) and a vowel;
// not an abbreviation such as "yr" or "o.k.".
bool plain_word(const QString& x) {
    if (x.size() < 3) return false;
    bool vowel = false;
    for (const QChar c : x) {
        if (QStringLiteral("aeiouy").contains(c)) vowel = true;
        else if (!c.isLetter() && c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('\'')) return false;
    }
    return vowel;
}

// Whether the gloss of `near` says what the gloss of `s` says: it names `lemma`, or the two share
// a word of four letters or more that is no function word.
bool says_the_same(const Synset& s, const Synset& near, const QString& lemma) {
    static const QRegularExpression split(QStringLiteral("[^a-z]+"));
    const QStringList own = s.definition().toLower().split(split, Qt::SkipEmptyParts);
    const QStringList other = near.definition().toLower().split(split, Qt::SkipEmptyParts);
    if (other.contains(lemma)) return true;
    for (const QString& w : other)
        if (w.size() >= 4 && !is_function_word(w) && own.contains(w)) return true;
    return false;
}

using Offered = std::vector<std::pair<QString, int>>;

// The offered words, those the concordance tags most often first.
QStringList by_count(Offered offered) {
    std::stable_sort(offered.begin(), offered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList out;
    for (const auto& [word, count] : offered) out << word;
    return out;
}

struct Offer {
    const wordnet::Database& db;
    QString lemma;
    WordClass wc;
    Offered* out;
    bool loose = false;  // for a word table: a word in one of its first three senses
    // The word at `index` of `from`; `direct` for the opposite WordNet names for the lemma itself.
    void add(const Synset& from, int index, bool needs_list = false, bool direct = false) const {
        const wordnet::Word& w = from.words[index];
        const QString& x = w.lemma;
        if (x == lemma || !plain_word(x) || is_function_word(x)) return;
        // "worse" is a form of "bad", no word of its own for "good" to turn into.
        if (from.pos != Pos::Noun && !x.contains(QLatin1Char(' ')) && db.base_forms(x, from.pos).value(0, x) != x) return;
        if (std::any_of(out->begin(), out->end(), [&x](const auto& o) { return o.first == x; })) return;
        // "easily" is not "easy": an adverb of "-ly" stands for one of "-ly".
        if (wc == WordClass::Adverb && lemma.endsWith(QLatin1String("ly")) && !x.endsWith(QLatin1String("ly"))) return;
        // "care" and "careful", "important" and "all-important": one word inside the other says the same.
        // "sec" of "second": an abbreviation.
        if (x.size() >= 3 && lemma.size() >= 3 && (x.contains(lemma) || lemma.contains(x))) return;
        const bool held = held_word(x, wc) != nullptr;
        if (x.contains(QLatin1Char(' ')) && !held) return;
        if (needs_list ? !(held && w.tag_count > 0) : !(held || w.tag_count > 0)) return;
        // A reader takes a word in its common sense: "hot" is no word for "new", however WordNet
        // links them. The synset must be the word's most frequent sense, or one of its first
        // three that it often has (not for a word of a neighbouring synset, `needs_list`).
        // A word table may take a word in one of its first three senses.
        if (!direct) {
            const QList<qint64> own = db.sense_offsets(x, from.pos);
            const qsizetype place = own.indexOf(from.offset);
            if (loose ? place < 0 || place > 2 : place != 0 && (needs_list || w.tag_count < 5 || place < 0 || place > 2)) return;
        }
        out->emplace_back(x, w.tag_count);
    }
    void add_all(const Synset& s, bool needs_list = false) const {
        for (int i = 0; i < s.words.size(); ++i) add(s, i, needs_list);
    }
};

QList<Synset> pointed(const wordnet::Database& db, const Synset& s, const char* symbol) {
    QList<Synset> out;
    for (const wordnet::Pointer& p : s.pointers)
        if (p.symbol == symbol)
            if (auto t = db.synset(p.pos, p.offset)) out << *t;
    return out;
}

QStringList synonyms_of(const wordnet::Database& db, const Synset& s, const QString& lemma, WordClass wc, const QSet<int>* frames,
                        bool loose = false) {
    Offered out;
    const Offer offer{db, lemma, wc, &out, loose};
    for (int i = 0; i < s.words.size(); ++i) {
        if (frames) {
            // A verb of the synset stands in the lemma's place only in a frame the sentence uses.
            const QList<int> own = s.frames_of(i);
            if (std::none_of(own.begin(), own.end(), [frames](int f) { return frames->contains(f); })) continue;
            if ((frames->contains(24) || frames->contains(28)) && bare_infinitive_verb(s.words[i].lemma)) continue;
            if (frames->contains(26) && hearer_first_verb(s.words[i].lemma)) continue;
        }
        offer.add(s, i);
    }
    // A satellite stands for its head's meaning ("messy" of "untidy"); a head for those of its
    // common satellites that say what it says ("enjoyable" of "pleasant": "affording … pleasure"),
    // not for a narrower one ("teenage" of "young").
    if (s.pos == Pos::Adjective)
        for (const Synset& near : pointed(db, s, "&"))
            if (s.satellite || says_the_same(s, near, lemma)) offer.add_all(near, !s.satellite);
    // A verb's close senses ("$", the verb group), words in their common sense only.
    if (s.pos == Pos::Verb)
        for (const Synset& near : pointed(db, s, "$")) offer.add_all(near, true);
    return by_count(std::move(out));
}

QStringList antonyms_of(const wordnet::Database& db, const Synset& s, const QString& lemma, WordClass wc, bool loose = false) {
    Offered out;
    const Offer offer{db, lemma, wc, &out, loose};
    const int own = s.word_index(lemma);
    auto direct = [&db](const Synset& from, int word) {
        QList<std::pair<Synset, int>> found;
        for (const wordnet::Pointer& p : from.pointers)
            if (p.symbol == "!" && (word < 0 || p.source == word + 1))
                if (auto t = db.synset(p.pos, p.offset)) found.append({*t, p.target - 1});
        return found;
    };
    // The lemma's own opposites first, then those of the other words of its synset ("remain" of
    // "stay"): a word's opposite in a sense is the sense's opposite.
    QList<std::pair<Synset, int>> opposites = direct(s, own);
    for (const auto& other : direct(s, -1))
        if (std::none_of(opposites.begin(), opposites.end(), [&other](const auto& o) { return o.first.offset == other.first.offset; }))
            opposites.append(other);
    // A satellite's opposite is its head's ("messy" → "untidy" → "tidy").
    if (s.satellite)
        for (const Synset& head : pointed(db, s, "&")) opposites += direct(head, -1);
    // The words WordNet names as the opposites of the lemma first, the most tagged of them first.
    for (const auto& [opposite, word] : opposites)
        if (word >= 0 && word < opposite.words.size()) offer.add(opposite, word, false, true);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const std::size_t named = out.size();
    for (const auto& [opposite, word] : opposites) {
        offer.add_all(opposite);
        if (opposite.pos == Pos::Adjective && !opposite.satellite) {
            const QString head = word >= 0 && word < opposite.words.size() ? opposite.words[word].lemma : QString();
            for (const Synset& near : pointed(db, opposite, "&"))
                if (says_the_same(opposite, near, head)) offer.add_all(near, true);
            for (const Synset& also : pointed(db, opposite, "^")) offer.add_all(also, true);
        }
    }
    QStringList words;
    for (std::size_t i = 0; i < named; ++i) words << out[i].first;
    return words + by_count(Offered(out.begin() + static_cast<std::ptrdiff_t>(named), out.end()));
}

// The Korean meanings the list gives a word of a class, each once.
QSet<QString> korean_meanings(const QString& word, WordClass wc) {
    QSet<QString> out;
    if (const KoreanWord* k = held_word(word, wc))
        for (const QString& m : k->korean.split(QLatin1Char(','), Qt::SkipEmptyParts)) out.insert(m.trimmed());
    return out;
}

// Of the words close to a sense (its synset's, and the neighbours whose gloss says what it says),
// those that can stand for the word in its sentence and keep what it says: the list gives them
// the Korean meaning the word has in that sense. WordNet links "slow" to "lazy" and "honestly" to
// "frankly" through another sense; "느린" is no meaning of "lazy", "정직하게" none of "frankly".
// The sense's meaning is the one the word shares with most of the other words of its synset the
// list holds ("soil" and "dirt": 흙; "keep" and "maintain": 유지하다); where two meanings tie, or no
// other word shares one, the list cannot tell which meaning the sentence uses, and a word of
// several meanings keeps its place unless the other carries them all: "a job" (일, 직업) to be done is no "business" (사업, 일),
// though WordNet puts both in its sense of an occupation (직업), and "short" (짧은, 부족한) fibres
// are not "brief" (짧은, 간단한). A neighbouring synset's word always carries them all.
QStringList same_meaning(const QStringList& close, const Synset& sense, const QString& lemma, WordClass wc) {
    const QSet<QString> own = korean_meanings(lemma, wc);
    if (own.isEmpty()) return {};
    QHash<QString, int> votes;
    for (const wordnet::Word& w : sense.words)
        if (w.lemma != lemma)
            for (const QString& m : korean_meanings(w.lemma, wc) & own) ++votes[m];
    QSet<QString> of_sense = own;
    int best = 0, tied = 0;
    for (auto it = votes.begin(); it != votes.end(); ++it) {
        if (it.value() > best) best = it.value(), tied = 0, of_sense = {it.key()};
        else if (it.value() == best) ++tied;
    }
    if (best == 0 || tied > 0) of_sense = own;
    QStringList out;
    for (const QString& w : close)
        if (korean_meanings(w, wc).contains(sense.word_index(w) >= 0 ? of_sense : own)) out << w;
    return out;
}

// Whether a verb in one of its first three senses stands in one of the frames.
bool allows_use(const wordnet::Database& db, const QString& verb, const QSet<int>& frames) {
    const QList<Synset> senses = db.senses(verb, Pos::Verb);
    for (int i = 0; i < senses.size() && i < 3; ++i) {
        const QList<int> own = senses[i].frames_of(senses[i].word_index(verb));
        if (std::any_of(own.begin(), own.end(), [&frames](int f) { return frames.contains(f); })) return true;
    }
    return false;
}

// A verb that ends its clause ("the ride they had never taken") often has its object before it:
// when the verb's most frequent sense takes an object, its use there is not clear.
bool object_moved(const QString& lemma, const QSet<int>& frames) {
    if (frames != kAlone) return false;
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db) return false;
    const QList<Synset> senses = db->senses(lemma.toLower(), Pos::Verb);
    int best = -1;
    for (int i = 0; i < senses.size(); ++i)
        if (best < 0 || count_of(senses[i], lemma.toLower()) > count_of(senses[best], lemma.toLower())) best = i;
    if (best < 0) return false;
    const QList<int> own = senses[best].frames_of(senses[best].word_index(lemma.toLower()));
    return std::none_of(own.begin(), own.end(), [](int f) { return kAlone.contains(f); });
}

std::optional<LexEntry> entry_of(const QString& lemma, WordClass wc, const QSet<int>* frames, const QStringList& around) {
    if (wc == WordClass::Other || lemma.isEmpty()) return std::nullopt;
    LexEntry e;
    e.word = lemma.toLower();
    e.word_class = wc;
    if (const KoreanWord* k = held_word(e.word, wc)) e.korean = k->korean;
    const wordnet::Database* db = wordnet::Database::shared();
    const QList<Synset> senses = db ? db->senses(e.word, wordnet_pos(wc)) : QList<Synset>();
    if (senses.isEmpty()) {
        if (e.korean.isEmpty()) return std::nullopt;
        return e;
    }
    const Chosen c = chosen_sense(senses, e.word, frames, around);
    if (c.sense < 0) return e;
    const Synset& s = senses[c.sense];
    e.sure = c.sure;
    e.definition = s.definition();
    e.lex_file = s.lex_file;
    e.sense_offset = s.offset;
    const QStringList close = synonyms_of(*db, s, e.word, wc, frames);
    for (const QString& w : close)
        if (s.word_index(w) >= 0) e.sense_synonyms << w;
    e.synonyms = same_meaning(close, s, e.word, wc);
    e.synonyms.removeIf([wc](const QString& w) { return narrower_than_its_sense(w, wc); });
    e.antonyms = antonyms_of(*db, s, e.word, wc);
    // An opposite verb stands in the sentence only where one of its common senses allows the way
    // the sentence uses the verb ("differ in the way" is never "equal in the way").
    if (frames && wc == WordClass::Verb)
        e.antonyms.removeIf([db, frames](const QString& x) { return !allows_use(*db, x, *frames); });
    e.related_synonyms = close;
    for (const QString& w : synonyms_of(*db, s, e.word, wc, nullptr, true))
        if (!e.related_synonyms.contains(w) && !e.antonyms.contains(w)) e.related_synonyms << w;
    e.related_antonyms = e.antonyms;
    for (const QString& w : antonyms_of(*db, s, e.word, wc, true))
        if (!e.related_antonyms.contains(w) && !e.related_synonyms.contains(w)) e.related_antonyms << w;
    return e;
}

// The fixed phrases of a sentence: from a word, two to four words that WordNet or the list holds
// as one ("go out" for "went out", "on purpose", "take care of").
void mark_fixed_phrases(Sentence& s) {
    const wordnet::Database* db = wordnet::Database::shared();
    const int n = static_cast<int>(s.tokens.size());
    auto holds = [db](const QString& phrase) {
        if (held_word(phrase)) return true;
        if (!db) return false;
        for (const Pos p : {Pos::Verb, Pos::Adverb, Pos::Noun, Pos::Adjective})
            if (db->has(phrase, p)) return true;
        return false;
    };
    for (int i = 0; i < n; ++i) {
        if (!s.tokens[i].is_word()) continue;
        for (int len = std::min(4, n - i); len >= 2; --len) {
            bool words = true;
            for (int k = i; k < i + len; ++k) words = words && s.tokens[k].is_word();
            if (!words) continue;
            QStringList parts;
            for (int k = i; k < i + len; ++k) parts << s.tokens[k].lower;
            const QString plain = parts.join(QLatin1Char(' '));
            parts[0] = s.tokens[i].lemma.toLower();
            const QString first_base = parts.join(QLatin1Char(' '));
            parts[0] = s.tokens[i].lower;
            parts[len - 1] = s.tokens[i + len - 1].lemma.toLower();
            const QString last_base = parts.join(QLatin1Char(' '));
            if (!holds(plain) && !holds(first_base) && !holds(last_base)) continue;
            for (int k = i; k < i + len; ++k) s.tokens[k].fixed = true;
            break;
        }
    }
    // A phrasal verb with its object between its parts ("put their laptops away", "turn it off"):
    // the particle belongs to the verb.
    static const QSet<QString> particles = {"away", "out", "up", "down", "off", "back", "on", "in", "over", "aside", "around",
                                            "along", "through", "together", "apart", "forward", "by"};
    for (int i = 0; db && i < n; ++i) {
        if (!s.tokens[i].tag.startsWith(QLatin1String("VB"))) continue;
        for (int j = i + 2; j < n && j <= i + 5; ++j) {
            const Token& t = s.tokens[j];
            if (!t.is_word() || t.tag.startsWith(QLatin1String("VB")) || t.tag == QLatin1String("MD")) break;
            // A preposition with its own object ("put them in their own words") is no particle.
            const bool ends_clause = j + 1 >= n || !s.tokens[j + 1].is_word();
            if (!particles.contains(t.lower) || (t.tag == QLatin1String("IN") && !ends_clause)) continue;
            if (db->has(s.tokens[i].lemma.toLower() + QLatin1Char(' ') + t.lower, Pos::Verb)) s.tokens[i].fixed = s.tokens[j].fixed = true;
            break;
        }
    }
}

// An adjective before its noun in a sense WordNet gives as a satellite, a shade of a central
// adjective ("entire" of "whole"): the words of such a sense go with different nouns ("an entire
// landscape", "a total failure", "full attention"), which WordNet does not record, so the
// passage's word stays. A central sense ("difficult", "hard") and a word after its verb ("the
// notes are short") may still take a synonym.
bool satellite_before_noun(const Sentence& s, int t, const LexEntry& e) {
    if (e.word_class != WordClass::Adjective || e.sense_offset < 0) return false;
    const int n = static_cast<int>(s.tokens.size());
    int next = t + 1;
    while (next < n && s.tokens[next].tag.startsWith(QLatin1String("JJ"))) ++next;
    if (next >= n || !s.tokens[next].tag.startsWith(QLatin1String("NN"))) return false;
    const wordnet::Database* db = wordnet::Database::shared();
    const auto sense = db ? db->synset(Pos::Adjective, e.sense_offset) : std::nullopt;
    return sense && sense->satellite;
}

// A participle before its noun ("complaints about blocked pavements", "the setting sun") is used as
// an adjective, whose sense the verb's frames do not tell ("block" as "be unable to remember").
bool participle_before_noun(const Sentence& s, int t) {
    const Token& k = s.tokens[t];
    if ((k.tag != QLatin1String("VBN") && k.tag != QLatin1String("VBG")) || t + 1 >= s.tokens.size() ||
        !s.tokens[t + 1].tag.startsWith(QLatin1String("NN")))
        return false;
    if (t == 0) return true;
    const QString& before = s.tokens[t - 1].tag;
    return tag_in(s.tokens[t - 1], {"DT", "IN", "PRP$", "CC", ",", "POS"}) || before.startsWith(QLatin1String("JJ"));
}

// A noun written with a capital inside its sentence is a name ("the Earth's magnetic field"),
// however the tagger reads it: it keeps its word ("the Globe's") and takes no opposite.
bool named_inside(const Sentence& s, int t) {
    if (t == 0 || s.tokens[t].text.isEmpty() || !s.tokens[t].text.front().isUpper()) return false;
    static const QSet<QString> openers = {"\"", "“", "‘", "'", ":", "("};
    return !openers.contains(s.tokens[t - 1].text);
}

// A verb with its object and the state it leaves the object in ("keeps the brain active", "made it
// possible"): WordNet gives the frame to every word of the sense, but few of them take the state
// after their object ("maintains the brain active"), so the verb keeps its word.
bool object_complement(const Sentence& s, int t) {
    const int n = static_cast<int>(s.tokens.size());
    if (!s.tokens[t].tag.startsWith(QLatin1String("VB"))) return false;
    for (int i = t + 1; i < n && tag_in(s.tokens[i], {"DT", "PRP$", "PRP", "JJ", "CD", "NN", "NNS", "POS"}); ++i) {
        const bool after_object = noun_tag(s.tokens[i - 1]) || s.tokens[i - 1].tag == QLatin1String("PRP");
        const bool ends = i + 1 >= n || !(noun_tag(s.tokens[i + 1]) || s.tokens[i + 1].tag.startsWith(QLatin1String("JJ")));
        if (s.tokens[i].tag == QLatin1String("JJ") && i > t + 1 && after_object && ends) return true;
    }
    return false;
}

}  // namespace

std::optional<LexEntry> word_entry(const QString& lemma, WordClass wc) { return entry_of(lemma, wc, nullptr, {}); }

bool near_in_meaning(const QString& a, const QString& b, WordClass wc) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db || wc == WordClass::Other) return false;
    auto close = [db, wc](const QString& w) {
        QSet<qint64> out;
        const QList<Synset> senses = db->senses(w.toLower(), wordnet_pos(wc));
        for (int i = 0; i < senses.size() && i < 2; ++i) {
            out.insert(senses[i].offset);
            for (const Synset& up : pointed(*db, senses[i], "@")) out.insert(up.offset);
        }
        return out;
    };
    return close(a).intersects(close(b));
}

// Whether one noun names a kind of what the other names, in the common senses of their base
// forms ("customers" of "people", through "person"): a blank of one is filled by the other too.
bool one_a_kind_of_the_other(const QString& a, const QString& b) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db) return false;
    // The first two senses of each base form ("people", which WordNet lists apart, is "person" too).
    auto common_senses = [db](const QString& w) {
        QStringList forms = db->base_forms(w.toLower(), wordnet::Pos::Noun);
        forms << w.toLower() << irregular_singular(w);
        QList<Synset> out;
        for (const QString& f : forms) {
            const QList<Synset> all = db->senses(f, wordnet::Pos::Noun);
            out << all.mid(0, 2);
        }
        return out;
    };
    auto offsets = [](const QList<Synset>& senses) {
        QSet<qint64> out;
        for (const Synset& s : senses) out.insert(s.offset);
        return out;
    };
    // The broader terms within a few steps: a kind of a kind is still one ("shopper" → "buyer" →
    // "customer" → "consumer" → "user" → "person").
    auto reaches = [db](QList<Synset> level, const QSet<qint64>& target) {
        QSet<qint64> seen;
        for (int step = 0; step < 6 && !level.isEmpty(); ++step) {
            QList<Synset> next;
            for (const Synset& s : level)
                for (const Synset& up : pointed(*db, s, "@") + pointed(*db, s, "@i")) {
                    if (target.contains(up.offset)) return true;
                    if (!seen.contains(up.offset)) {
                        seen.insert(up.offset);
                        next << up;
                    }
                }
            level = next;
        }
        return false;
    };
    const QList<Synset> senses_a = common_senses(a), senses_b = common_senses(b);
    const QSet<qint64> of_a = offsets(senses_a), of_b = offsets(senses_b);
    return of_a.intersects(of_b) || reaches(senses_a, of_b) || reaches(senses_b, of_a);
}

QStringList sister_words(const LexEntry& e) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db || e.sense_offset < 0 || e.word_class == WordClass::Other) return {};
    const wordnet::Pos pos = wordnet_pos(e.word_class);
    const auto own = db->synset(pos, e.sense_offset);
    if (!own) return {};
    auto up = [db](const Synset& s) { return pointed(*db, s, "@") + pointed(*db, s, "@i"); };
    auto down = [db](const Synset& s) { return pointed(*db, s, "~") + pointed(*db, s, "~i"); };
    QStringList out;
    // A word of the kind in its own common sense: "pilot" names a kind of framework only in a rare
    // one, and a reader takes it for the flier.
    auto take = [&](const Synset& s) {
        for (const wordnet::Word& w : s.words) {
            if (w.lemma == e.word || e.synonyms.contains(w.lemma) || e.sense_synonyms.contains(w.lemma) ||
                e.related_synonyms.contains(w.lemma) || out.contains(w.lemma))
                continue;
            const QList<qint64> common = db->sense_offsets(w.lemma, pos);
            if (!common.isEmpty() && common.front() == s.offset) out << w.lemma;
        }
    };
    // A very broad term ("entity", "act") holds hundreds of narrower ones, and one said by a word of
    // no content ("be", "have") gathers ways of being that have nothing else in common ("cost",
    // "rest", "depend"): their kinds are no near words.
    constexpr int kBroadest = 250;
    const QList<Synset> parents = up(*own);
    for (const Synset& parent : parents) {
        const QList<Synset> sisters = down(parent);
        if (sisters.size() > kBroadest || is_function_word(parent.words.front().lemma)) continue;
        for (const Synset& sister : sisters)
            if (sister.offset != own->offset) take(sister);
    }
    return out;
}

void read_senses(Sentence& s) {
    mark_fixed_phrases(s);
    for (int t = 0; t < s.tokens.size(); ++t) {
        Token& tok = s.tokens[t];
        if (!tok.is_content() || tok.pos == QLatin1String("PROPN")) continue;
        // A comparative the tagger reads as a plain adjective ("to warmer/JJ lands"): its opposite
        // takes its form ("cooler lands", never "cool lands").
        if (tok.tag == QLatin1String("JJ") && tok.lower != tok.lemma.toLower() &&
            inflected(tok.lemma.toLower(), Form::Comparative, WordClass::Adjective) == tok.lower)
            tok.tag = QStringLiteral("JJR");
        const WordClass wc = word_class_of(tok.pos);
        QSet<int> frames;
        if (wc == WordClass::Verb) frames = frames_of_use(s, t);
        const bool verb_use_unclear = wc == WordClass::Verb && (frames.isEmpty() || object_moved(tok.lemma, frames));
        auto entry = entry_of(tok.lemma, wc, wc == WordClass::Verb && !verb_use_unclear ? &frames : nullptr, neighbours(s, t));
        if (!entry) continue;
        // A hyphened word is used as its parts say ("the so-called safety bicycle" is no questionable one).
        if (verb_use_unclear || tok.text.contains(QLatin1Char('-')) || participle_before_noun(s, t)) entry->sure = false;
        entry->antonyms = opposites_in_place(s, t, *entry);
        // Its opposites come through its central adjective ("entire" → "whole" → "fractional"), and
        // go with other nouns no more than its synonyms do ("a fractional landscape").
        if (satellite_before_noun(s, t, *entry)) entry->synonyms.clear(), entry->antonyms.clear();
        if (wc == WordClass::Noun && named_inside(s, t)) entry->synonyms.clear(), entry->antonyms.clear();
        if (wc == WordClass::Verb && object_complement(s, t)) entry->synonyms.clear();
        tok.entry = std::make_shared<const LexEntry>(std::move(*entry));
    }
}

}  // namespace sorvik::dev::items

// Items on the passage's flow: the order of its parts (순서), the place of a sentence taken
// out (삽입), a sentence added that leaves its topic (무관한문장), and its connectives (연결어).
#include "devserver/items_builders.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

const QString kTooFew = QStringLiteral("문제 미출제 (문장 수 부족)");

// The given text and the parts in their true order: the teacher's cuts when there are as many
// as the question needs, else the sentences after the first, shared out evenly.
bool order_parts(const ItemContext& c, int parts, QString& given, QStringList& pieces) {
    if (static_cast<int>(c.marks.cuts.size()) == parts) {
        const QString& plain = c.text.plain();
        std::vector<int> cuts = c.marks.cuts;
        std::sort(cuts.begin(), cuts.end());
        given = plain.left(cuts.front()).trimmed();
        for (int i = 0; i < parts; ++i) {
            const int end = i + 1 < parts ? cuts[i + 1] : static_cast<int>(plain.size());
            pieces << plain.mid(cuts[i], end - cuts[i]).trimmed();
        }
        return !given.isEmpty() && std::none_of(pieces.begin(), pieces.end(), [](const QString& p) { return p.isEmpty(); });
    }
    const int n = c.text.sentence_count();
    if (n < parts + 1) return false;
    given = c.text.sentences()[0].text;
    int next = 1;
    for (int i = 0; i < parts; ++i) {
        const int size = (n - 1) / parts + (i < (n - 1) % parts ? 1 : 0);
        QStringList group;
        for (int k = 0; k < size; ++k) group << c.text.sentences()[next++].text;
        pieces << group.join(QLatin1Char(' '));
    }
    return true;
}

QString label(QChar letter) { return QStringLiteral("(%1)").arg(letter); }

QString order_text(const QString& letters) {
    QStringList out;
    for (const QChar l : letters) out << label(l);
    return out.join(QStringLiteral(" - "));
}

// The parts printed under their letters in letter order; `letters` gives the letter of each
// part in its true order.
QString lettered_parts(const QStringList& pieces, const QString& letters) {
    QStringList lines;
    for (QChar l = QLatin1Char('A'); l.unicode() < 'A' + pieces.size(); l = QChar(l.unicode() + 1))
        lines << label(l) + QLatin1Char(' ') + pieces[letters.indexOf(l)];
    return lines.join(QLatin1Char('\n'));
}

QString link_reason(const QStringList& pieces, const QString& letters) {
    QStringList steps;
    for (int i = 0; i < pieces.size(); ++i) steps << label(letters[i]) + QStringLiteral(" ‘") + quoted(pieces[i], 5) + QStringLiteral("’");
    return steps.join(QStringLiteral(" → ")) + QStringLiteral(": 앞 단락의 끝과 뒤 단락의 처음이 자연스럽게 이어지는 순서이다.");
}

}  // namespace

ChoiceItem order_item(const ItemContext& c) {
    ChoiceItem item;
    QString given;
    QStringList pieces;
    if (!order_parts(c, 3, given, pieces)) return item;
    static const QStringList orders = {QStringLiteral("ACB"), QStringLiteral("BAC"), QStringLiteral("BCA"),
                                       QStringLiteral("CAB"), QStringLiteral("CBA")};
    const int answer = c.turn(5);
    item.passage = given + QLatin1Char('\n') + lettered_parts(pieces, orders[answer]);
    item.stem = QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것은?");
    for (const QString& o : orders) item.choices << order_text(o);
    item.answers = {answer};
    for (int i = 0; i < 5; ++i)
        item.reasons << (i == answer ? QStringLiteral("정답. ") + link_reason(pieces, orders[answer])
                                     : QStringLiteral("오답. %1 다음에 %2%3 오면 앞뒤 내용이 이어지지 않는다.")
                                           .arg(label(orders[i][0]), label(orders[i][1]),
                                                particle(orders[i][1], QStringLiteral("이"), QStringLiteral("가"))));
    return item;
}

QString build_순서(const ItemContext& c) {
    if (!c.hard) {
        const ChoiceItem item = order_item(c);
        if (!item.valid()) return kTooFew;
        return item.passage + QLatin1Char('\n') + numbered_choices(item.choices) + QStringLiteral("\n\nAnswer: ") +
               item.answer_numerals() + QStringLiteral("\n\n") + item.option_analysis();
    }
    QString given;
    QStringList pieces;
    if (!order_parts(c, 4, given, pieces)) return kTooFew;
    // One of the 23 orders that are not (A) - (B) - (C) - (D); a re-issue takes the next.
    QString letters = QStringLiteral("ABCD");
    for (int k = c.turn(23) + 1; k > 0; --k) std::next_permutation(letters.begin(), letters.end());
    return given + QLatin1Char('\n') + lettered_parts(pieces, letters) + QStringLiteral("\n\nAnswer: ") +
           order_text(letters) + QStringLiteral("\n\n1. Option Analysis:\n") + link_reason(pieces, letters);
}

// ---- insertion ----

namespace {

int marked_sentence(const ItemContext& c) {
    for (const Marks::Span& span : c.marks.double_brackets) {
        const int s = c.text.sentence_at(span.start);
        if (s > 0) return s;
    }
    return -1;
}

// A sentence that leans on the one before it: it opens with a connective or a word that points back.
bool leans_back(const Sentence& s) {
    static const QRegularExpression re(
        QStringLiteral("^(This|These|That|Those|They|It|Such|He|She|Their|Its|However|But|Yet|Still|Instead|Then|As a result|"
                       "Therefore|Thus|For example|For instance|In addition|Moreover|In fact|Even so)\\b"));
    return re.match(s.text).hasMatch();
}

}  // namespace

ChoiceItem insertion_item(const ItemContext& c) {
    ChoiceItem item;
    const int n = c.text.sentence_count();
    if (n < 6) return item;
    int removed = marked_sentence(c);
    if (removed < 1) {
        std::vector<int> leaning, any;
        for (int i = 1; i < n; ++i) (leans_back(c.text.sentences()[i]) ? leaning : any).push_back(i);
        const std::vector<int>& pool = leaning.empty() ? any : leaning;
        removed = pool[c.turn(static_cast<int>(pool.size()))];
    }
    QStringList rest;
    for (int i = 0; i < n; ++i)
        if (i != removed) rest << c.text.sentences()[i].text;
    const int m = static_cast<int>(rest.size());
    // Five gaps in a row that hold the right one: gap g stands after rest[g - 1].
    const int low = std::max(1, removed - 4), high = std::min(removed, m - 4);
    const int window = low + c.rng.below(high - low + 1);
    QString body;
    for (int i = 0; i < m; ++i) {
        if (i > 0) body += QLatin1Char(' ');
        body += rest[i];
        const int gap = i + 1;
        if (gap >= window && gap < window + 5) body += QStringLiteral(" ( %1 )").arg(circled(gap - window + 1));
    }
    const QString sentence = c.text.sentences()[removed].text;
    item.passage = QStringLiteral("❮") + sentence + QStringLiteral("❯\n") + body;
    item.stem = QStringLiteral("글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?");
    item.choices_in_passage = true;
    const int answer = removed - window;
    for (int i = 0; i < 5; ++i) item.choices << circled(i + 1);
    item.answers = {answer};
    QStringList wrong;
    for (int i = 0; i < 5; ++i)
        if (i != answer) wrong << circled(i + 1);
    const QString link = removed < m ? QStringLiteral("에 이어지고, 뒤 문장 ‘%1’로 연결된다").arg(quoted(rest[removed], 6))
                                     : QStringLiteral("에 이어져 글을 맺는다");
    item.explanation = QStringLiteral("%1: 정답. 주어진 문장은 앞 문장 ‘%2’%3.\n%4: 오답. 이 자리에 넣으면 앞뒤 문장의 흐름이 끊긴다.")
                           .arg(circled(answer + 1), quoted(rest[removed - 1], 6), link, wrong.join(QStringLiteral(", ")));
    return item;
}

QString build_삽입(const ItemContext& c) {
    const ChoiceItem item = insertion_item(c);
    if (!item.valid()) return kErrorText;
    return item.passage + QStringLiteral("\n\nAnswer: ") + item.answer_numerals() + QStringLiteral("\n\n1. Option Analysis:\n") +
           item.explanation;
}

// ---- an irrelevant sentence ----

namespace {

// WordNet's lexicographer files of the nouns a passage's topic may be: a thing, a creature, a
// plant, an activity, a language or an art, a thought, a substance. A person or a group of
// people, a time, a place, a quantity or an attribute is no subject a poet, a museum or a painter
// takes ("exhibitions on night", "exhibitions on music students", "interest in peoples").
enum NounFile { kAct = 4, kAnimal = 5, kArtifact = 6, kCognition = 9, kCommunication = 10, kFood = 13, kObject = 17,
                kPhenomenon = 19, kPlant = 20, kSubstance = 27 };

// A sentence that leaves the passage's line of thought on its broad subject, and the kinds of
// noun its subject may be: museums show things, creatures and plants, not activities or groups.
struct OffLineFrame {
    const char* text;
    std::initializer_list<int> files;
};
const OffLineFrame kOffLineFrames[] = {
    {"Many famous poets have written about %1.",
     {kAct, kAnimal, kArtifact, kCognition, kCommunication, kFood, kObject, kPhenomenon, kPlant, kSubstance}},
    {"Interest in %1 varies greatly from one country to another.", {kAct, kAnimal, kArtifact, kCognition, kCommunication, kFood, kPlant}},
    {"Several museums around the world have held exhibitions on %1.", {kAnimal, kArtifact, kObject, kPhenomenon, kPlant}},
    {"Some painters have made %1 the subject of their best-known works.",
     {kAnimal, kArtifact, kFood, kObject, kPhenomenon, kPlant, kSubstance}},
};
// Where no noun of the passage is sure to read in those frames: one that quotes its word, and one
// that names none.
const char* const kQuotedWordFrame = "The word \"%1\" has a long and interesting history.";
const char* const kNoNounFrame = "Many famous poets have written about this subject.";

// A common noun; the capital of a sentence's first word may have made the tagger read it as a name
// ("Volcanoes are …").
bool is_noun(const Sentence& s, int i) {
    const Token& t = s.tokens[i];
    if (!t.is_word() || t.fixed) return false;
    if (t.tag == QLatin1String("NN") || t.tag == QLatin1String("NNS")) return true;
    const wordnet::Database* db = wordnet::Database::shared();
    return i == 0 && t.tag.startsWith(QLatin1String("NNP")) && db && !db->base_forms(t.lower, wordnet::Pos::Noun).isEmpty();
}

// Its base form, also where the tagger read it as a name.
QString noun_lemma(const Token& t) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!t.tag.startsWith(QLatin1String("NNP")) || !db) return t.lemma.toLower();
    const QStringList bases = db->base_forms(t.lower, wordnet::Pos::Noun);
    return bases.isEmpty() ? t.lower : bases.front();
}

int noun_file(const Token& t) {
    if (t.entry && t.entry->word_class == WordClass::Noun && t.entry->lex_file >= 0) return t.entry->lex_file;
    const wordnet::Database* db = wordnet::Database::shared();
    const QList<wordnet::Synset> senses = db ? db->senses(noun_lemma(t), wordnet::Pos::Noun) : QList<wordnet::Synset>();
    return senses.isEmpty() ? -1 : senses.front().lex_file;
}

// A noun before the head that belongs to it ("city streets"), not a verb the tagger read as one
// ("both need water").
bool noun_modifier(const Sentence& s, int i) {
    const wordnet::Database* db = wordnet::Database::shared();
    return is_noun(s, i) && db && !db->has(s.tokens[i].lemma.toLower(), wordnet::Pos::Verb);
}


// The tokens of a sentence's main subject: before its main verb, after an opening phrase set off
// by a comma ("Every autumn, millions of small songbirds fly"); in a question, the words after its
// verb ("Why are some city streets …").
std::pair<int, int> subject_span(const Sentence& s) {
    const int n = static_cast<int>(s.tokens.size());
    if (s.text.endsWith(QLatin1Char('?'))) {
        int v = 0;
        while (v < n && !s.tokens[v].tag.startsWith(QLatin1String("VB")) && s.tokens[v].tag != QLatin1String("MD")) ++v;
        int end = v + 1;
        while (end < n && (s.tokens[end].tag.startsWith(QLatin1String("NN")) || s.tokens[end].tag == QLatin1String("DT") ||
                           s.tokens[end].tag.startsWith(QLatin1String("JJ"))))
            ++end;
        return {v + 1, end};
    }
    const int verb = main_verb(s);
    int from = 0;
    for (int i = 0; i < verb; ++i)
        if (s.tokens[i].text == QLatin1String(",")) from = i + 1;
    // Not the clause that tells which ("A musician who practises a difficult piece …").
    int to = verb;
    for (int i = from; i < verb; ++i)
        if (s.tokens[i].tag == QLatin1String("WP") || s.tokens[i].tag == QLatin1String("WDT")) {
            to = i;
            break;
        }
    bool named = false;
    for (int i = from; i < to; ++i) named = named || is_noun(s, i);
    if (named) return {from, to};
    // No main verb sure, or a pronoun before it ("…, but they handle it"): the sentence's first noun
    // phrase, which may join two ("A cactus and an oak tree").
    static const QSet<QString> np = {"DT", "PDT", "JJ", "JJS", "JJR", "CD", "PRP$", "CC", "NN", "NNS", "NNP", "NNPS"};
    int end = 0;
    auto new_phrase = [&s, n](int i) {
        const Token& t = s.tokens[i];
        if (i == 0 || !s.tokens[i - 1].tag.startsWith(QLatin1String("NN"))) return false;
        // "an oak tree both need water": a joining word that no article or adjective follows ends it.
        if (t.tag == QLatin1String("CC"))
            return i + 1 >= n || !(s.tokens[i + 1].tag == QLatin1String("DT") || s.tokens[i + 1].tag.startsWith(QLatin1String("JJ")));
        return t.tag == QLatin1String("DT") || t.tag == QLatin1String("PRP$");
    };
    while (end < n && np.contains(s.tokens[end].tag) && !new_phrase(end)) ++end;
    return {0, end};
}

struct TopicNoun {
    QString lemma;
    int file = -1;
    int score = 0;
    int order = 0;            // its first place in the passage
    int uses = 0;
    bool opening_or_point = false;
    bool in_point = false;
    bool mass = false;        // the passage uses it without an article ("need water", "counts as practice")
    bool head = false;        // the passage uses it as a head noun, not only before another
    QString modifiers;        // the nouns before its first use as a head ("city" of "city streets")
    QString plural;           // its plural as the passage writes it
};

// The passage's nouns of a kind a frame can take, with how much the passage speaks of each.
std::vector<TopicNoun> topic_nouns(const Text& text, bool any_kind) {
    std::vector<TopicNoun> found;
    const int point = text.topic_sentence();
    for (int si = 0; si < text.sentence_count(); ++si) {
        const Sentence& s = text.sentences()[si];
        const auto [subject_from, subject_to] = si == 0 ? subject_span(s) : std::pair<int, int>{0, 0};
        for (int t = 0; t < s.tokens.size(); ++t) {
            // "The value of a journey", "the number of trees": a measure or a part of the topic, not the topic.
            if (!is_noun(s, t) || (t + 1 < s.tokens.size() && s.tokens[t + 1].lower == QLatin1String("of"))) continue;
            const Token& tok = s.tokens[t];
            const int file = noun_file(tok);
            // For the frame that quotes the word, any noun but a person or a group of people, a place,
            // a time, a quantity or a relation ("The word "people" …" says nothing of the topic).
            static const QSet<int> never = {3, 14, 15, 18, 23, 24, 28};
            const bool framed = std::any_of(std::begin(kOffLineFrames), std::end(kOffLineFrames), [file](const OffLineFrame& f) {
                return std::find(f.files.begin(), f.files.end(), file) != f.files.end();
            });
            if (any_kind ? (file < 0 || never.contains(file)) : !framed) continue;
            const QString lemma = noun_lemma(tok);
            auto it = std::find_if(found.begin(), found.end(), [&lemma](const TopicNoun& n) { return n.lemma == lemma; });
            if (it == found.end()) {
                TopicNoun noun;
                noun.lemma = lemma;
                noun.file = file;
                noun.order = static_cast<int>(found.size());
                found.push_back(noun);
                it = std::prev(found.end());
            }
            const bool subject = t >= subject_from && t < subject_to;
            it->score += 1 + (subject ? 4 : 0) + (si == point ? 2 : 0);
            ++it->uses;
            it->opening_or_point = it->opening_or_point || si == 0 || si == point;
            it->in_point = it->in_point || si == point;
            if (t + 1 < s.tokens.size() && s.tokens[t + 1].tag.startsWith(QLatin1String("NN"))) continue;  // "oak" of "oak tree"
            int first = t;
            while (first > 0 && noun_modifier(s, first - 1)) --first;
            int before = first - 1;
            while (before >= 0 && s.tokens[before].tag.startsWith(QLatin1String("JJ"))) --before;
            static const QSet<QString> determiners = {"DT", "PRP$", "CD", "POS"};
            if (tok.tag.startsWith(QLatin1String("NNS")) || tok.tag == QLatin1String("NNPS")) it->plural = tok.lower;
            if (tok.tag == QLatin1String("NN") && !(before >= 0 && determiners.contains(s.tokens[before].tag))) it->mass = true;
            if (!it->head) it->modifiers = s.span_text(first, t).toLower().chopped(tok.text.size()).trimmed();
            it->head = true;
        }
    }
    return found;
}

// The noun that names what the passage is about: the one its opening subject names, the point
// speaks of and the passage comes back to most, with the nouns that name a kind of it or what it
// is a kind of ("songbirds" and "birds", "a cactus", "an oak" and "each plant"); nothing unless
// it is sure: it comes back and the opening or the point names it, or (for the frame that quotes
// a word) the point names it.
std::optional<TopicNoun> topic_noun(const Text& text, bool any_kind) {
    std::vector<TopicNoun> found = topic_nouns(text, any_kind);
    std::vector<TopicNoun> merged = found;
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t k = i + 1; k < found.size(); ++k) {
            if (!(found[i].opening_or_point || found[k].opening_or_point) || !one_a_kind_of_the_other(found[i].lemma, found[k].lemma))
                continue;
            for (const auto& [to, from] : {std::pair{i, k}, std::pair{k, i}}) {
                merged[to].score += found[from].score;
                merged[to].uses += found[from].uses;
                merged[to].opening_or_point = merged[to].opening_or_point || found[from].opening_or_point;
                merged[to].in_point = merged[to].in_point || found[from].in_point;
            }
        }
    // The word itself comes back, not only its kin ("each plant" once beside "a cactus" and "an oak").
    std::erase_if(merged, [any_kind, &found](const TopicNoun& n) {
        return !(n.uses >= 2 && found[n.order].uses >= 2 && n.opening_or_point) && !(any_kind && found[n.order].in_point);
    });
    if (merged.empty()) return std::nullopt;
    // Of a kind and its kinds, the word the passage uses most ("bees", not the "insects" they attract).
    const auto own = [&found](const TopicNoun& n) { return found[n.order].score; };
    return *std::min_element(merged.begin(), merged.end(), [&own](const TopicNoun& a, const TopicNoun& b) {
        if (a.score != b.score) return a.score > b.score;
        return own(a) != own(b) ? own(a) > own(b) : a.order < b.order;
    });
}

// The topic as the frames name it: a plural where the passage counts it ("a cactus" → "cacti"),
// the noun alone where it uses it as a mass ("water", "music") or only before another noun
// ("music" of "music students").
std::optional<QString> topic_phrase(const TopicNoun& topic) {
    QString noun = topic.lemma;
    const bool uncounted = topic.file == kAct || topic.file == kCommunication || topic.file == kFood;
    if (!topic.mass && topic.file != kSubstance && (topic.head || !uncounted)) {
        const auto plural = topic.plural.isEmpty() ? inflected(topic.lemma, Form::Plural, WordClass::Noun) : topic.plural;
        if (!plural) return std::nullopt;
        noun = *plural;
    }
    return topic.modifiers.isEmpty() ? noun : topic.modifiers + QLatin1Char(' ') + noun;
}

// A sentence on the passage's topic that leaves the passage's line of thought: the topic as
// poets, museums or countries take it; where no noun of the passage is sure to read in those
// frames, its word quoted, which needs no form of a phrase.
QString off_line_sentence(const Text& text, ItemRng& rng) {
    if (const std::optional<TopicNoun> topic = topic_noun(text, false)) {
        std::vector<const OffLineFrame*> fitting;
        for (const OffLineFrame& f : kOffLineFrames)
            if (std::find(f.files.begin(), f.files.end(), topic->file) != f.files.end()) fitting.push_back(&f);
        if (const std::optional<QString> phrase = topic_phrase(*topic))
            return QString::fromLatin1(fitting[rng.below(static_cast<int>(fitting.size()))]->text).arg(*phrase);
    }
    const std::optional<TopicNoun> word = topic_noun(text, true);
    return word ? QString::fromLatin1(kQuotedWordFrame).arg(word->lemma) : QString::fromLatin1(kNoNounFrame);
}

}  // namespace

ChoiceItem irrelevant_item(const ItemContext& c) {
    ChoiceItem item;
    const int n = c.text.sentence_count();
    if (n < 4) return item;
    const int first_numbered = n >= 5 ? 1 : 0;
    QStringList numbered;
    for (int i = first_numbered; i < first_numbered + 4; ++i)
        numbered << (c.hard ? restated_sentence(c.text, i) : c.text.sentences()[i].text);
    const QString added = off_line_sentence(c.text, c.rng);
    const int answer = 1 + c.turn(4);  // never the first numbered place: it follows the opening
    numbered.insert(answer, added);
    QStringList parts;
    if (first_numbered) parts << c.text.sentences()[0].text;
    for (int i = 0; i < 5; ++i) parts << circled(i + 1) + QLatin1Char(' ') + numbered[i];
    for (int i = first_numbered + 4; i < n; ++i) parts << c.text.sentences()[i].text;
    item.passage = parts.join(QLatin1Char(' '));
    item.stem = QStringLiteral("윗글에서 전체 흐름과 관계 없는 문장은?");
    item.choices_in_passage = true;
    for (int i = 0; i < 5; ++i) item.choices << circled(i + 1);
    item.answers = {answer};
    const int topic = c.text.topic_sentence();
    item.explanation = QStringLiteral("글은 ‘%1’라는 흐름으로 이어지는데, %2의 ‘%3’는 이 흐름과 관계가 없다.")
                           .arg(quoted(c.text.sentences()[topic].text, 10), circled(answer + 1), quoted(added, 8));
    const QString vocab = vocabulary_line(known_lemmas(c.text, topic));
    if (!vocab.isEmpty()) item.explanation += QLatin1Char('\n') + vocab;
    return item;
}

QString build_무관한문장(const ItemContext& c) {
    const ChoiceItem item = irrelevant_item(c);
    if (!item.valid()) return kErrorText;
    return item.passage + QLatin1Char('\n') + item.stem + QStringLiteral("\n\nAnswer: ") + item.answer_numerals() +
           QStringLiteral("\n\nExplanation: ") + item.explanation;
}

// ---- connectives ----

namespace {

QString in_case_of(const QString& word, const QString& original) {
    return original.front().isUpper() ? capitalized(word) : word.toLower();
}

QString function_reason(const QString& function) {
    static const std::map<QString, QString> reasons = {
        {QStringLiteral("역접"), QStringLiteral("앞의 내용과 반대되는 내용이 이어지므로")},
        {QStringLiteral("대조"), QStringLiteral("앞의 내용과 대조되는 내용이 이어지므로")},
        {QStringLiteral("결과"), QStringLiteral("앞의 내용이 원인이 되어 그 결과가 이어지므로")},
        {QStringLiteral("첨가"), QStringLiteral("앞의 내용에 새로운 내용을 덧붙이므로")},
        {QStringLiteral("예시"), QStringLiteral("앞의 내용에 대한 구체적인 예가 이어지므로")},
        {QStringLiteral("유사"), QStringLiteral("앞의 내용과 비슷한 내용이 이어지므로")},
        {QStringLiteral("강조"), QStringLiteral("앞의 내용을 더 분명하게 밝히므로")},
        {QStringLiteral("환언"), QStringLiteral("앞의 내용을 다른 말로 정리하므로")},
        {QStringLiteral("대안"), QStringLiteral("앞의 내용 대신 다른 내용을 내세우므로")},
        {QStringLiteral("조건"), QStringLiteral("앞의 내용이 이루어지거나 이루어지지 않을 경우를 말하므로")},
        {QStringLiteral("양보"), QStringLiteral("앞의 내용을 일단 인정하고 다른 내용을 이어 말하므로")},
        {QStringLiteral("요약"), QStringLiteral("앞의 내용을 짧게 정리하므로")},
        {QStringLiteral("결론"), QStringLiteral("앞의 내용에서 결론을 끌어내므로")},
        {QStringLiteral("열거"), QStringLiteral("여러 내용을 차례로 늘어놓기 시작하므로")},
        {QStringLiteral("순서"), QStringLiteral("앞의 내용에 이어 다음 내용을 차례로 말하므로")},
        {QStringLiteral("마무리"), QStringLiteral("차례로 늘어놓은 내용을 마무리하므로")},
        {QStringLiteral("전환"), QStringLiteral("앞의 내용에서 화제를 바꾸므로")},
    };
    const auto it = reasons.find(function);
    return it == reasons.end() ? QStringLiteral("앞뒤 내용의 관계에 맞으므로") : it->second;
}

}  // namespace

QStringList passage_connectives(const Text& text) {
    QStringList out;
    for (const FoundConnective& f : connectives(text))
        if (f.group) out << f.text;
    return out;
}

QString build_연결어(const ItemContext& c) {
    std::vector<FoundConnective> found = connectives(c.text);
    std::erase_if(found, [](const FoundConnective& f) { return f.group == nullptr; });
    if (found.empty()) return QStringLiteral("연결어 없음");
    std::map<int, std::vector<std::pair<const FoundConnective*, int>>> by_sentence;
    QStringList questions, answers, explanations;
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
        const FoundConnective& f = found[k];
        by_sentence[f.sentence].emplace_back(&f, k + 1);
        QStringList same = f.group->members;
        same.removeIf([&f](const QString& m) { return m.compare(f.text, Qt::CaseInsensitive) == 0; });
        const bool other_member = c.hard && !same.isEmpty();
        const QString right = other_member ? in_case_of(same[c.rng.below(static_cast<int>(same.size()))], f.text) : f.text;
        QStringList choices{right};
        // Wrong choices of three other families: none of them could stand in the blank as well.
        std::vector<const ConnectiveGroup*> others;
        for (const ConnectiveGroup& g : connective_groups())
            if (g.family != f.group->family) others.push_back(&g);
        c.rng.shuffle(others);
        QSet<QString> families;
        for (const ConnectiveGroup* g : others) {
            if (choices.size() == 4) break;
            if (families.contains(g->family)) continue;
            families.insert(g->family);
            choices << in_case_of(g->members.front(), f.text);
        }
        const auto [order, answer] = shuffled_with_answer(choices, c.rng);
        const QString stem = other_member ? QStringLiteral("(%1) 빈칸 (%1)에 들어갈 연결어와 같은 기능을 하는 것은?").arg(k + 1)
                                          : QStringLiteral("(%1) 빈칸 (%1)에 들어갈 연결어로 가장 적절한 것은?").arg(k + 1);
        questions << stem + QLatin1Char('\n') + numbered_choices(order);
        answers << QStringLiteral("(%1) %2 %3").arg(k + 1).arg(circled(answer + 1), right);
        explanations << (other_member ? QStringLiteral("(%1) %2%3 %4의 연결어이므로 같은 기능을 하는 %5%6 알맞다.")
                                            .arg(k + 1)
                                            .arg(f.text, particle(f.text, QStringLiteral("은"), QStringLiteral("는")),
                                                 f.group->function, right, particle(right, QStringLiteral("이"), QStringLiteral("가")))
                                      : QStringLiteral("(%1) %2 %3의 %4%5 알맞다.")
                                            .arg(k + 1)
                                            .arg(function_reason(f.group->function), f.group->function, right,
                                                 particle(right, QStringLiteral("이"), QStringLiteral("가"))));
    }
    QStringList parts;
    for (int i = 0; i < c.text.sentence_count(); ++i) {
        QString s = c.text.sentences()[i].text;
        auto it = by_sentence.find(i);
        if (it != by_sentence.end()) {
            // From the last to the first, so that the earlier places stay where they are.
            for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
                s.replace(r->first->start, r->first->length, QStringLiteral("(%1)[%2]").arg(r->second).arg(r->first->text));
        }
        parts << s;
    }
    return parts.join(QLatin1Char(' ')) + QLatin1Char('\n') + questions.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nAnswer:\n") + answers.join(QLatin1Char('\n')) + QStringLiteral("\n\nExplanation: ") +
           explanations.join(QLatin1Char(' '));
}

}  // namespace sorvik::dev::items

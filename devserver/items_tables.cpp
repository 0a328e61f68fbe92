// Materials on the passage: the word tables of its important words (synonyms and antonyms,
// English definitions), a summary sheet (topics and summaries), and the item of a teacher's
// own prompt. A table asked for with "[수동]" lists the teacher's words.
#include "devserver/items_builders.h"
#include "devserver/wordnet.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace sorvik::dev::items {

namespace {

struct TableWord {
    QString word;
    QString korean;
    std::optional<LexEntry> entry;
};

// A word of the teacher's list: its meaning as the teacher wrote it or as the list has it, and
// its most frequent sense.
TableWord listed_word(const QString& word, const QString& meaning) {
    TableWord out{word, meaning, std::nullopt};
    const QString lower = word.trimmed().toLower();
    for (const WordClass wc : {WordClass::Noun, WordClass::Verb, WordClass::Adjective, WordClass::Adverb}) {
        QString lemma = lower;
        if (!held_word(lemma, wc) && wc == WordClass::Noun) lemma = lemmatize(lower, QStringLiteral("NNS"));
        const KoreanWord* held = held_word(lemma, wc);
        auto entry = word_entry(lemma, wc);
        if (!held && !(entry && !entry->definition.isEmpty())) continue;
        if (out.korean.isEmpty() && held) out.korean = held->korean;
        out.entry = std::move(entry);
        break;
    }
    if (out.korean.isEmpty()) out.korean = QStringLiteral("(뜻 입력 필요)");
    return out;
}

// Words of time and the commonest nouns, which are no important words of a passage.
bool common_word(const QString& lemma) {
    static const QSet<QString> common = {"year", "day", "time", "month", "week", "hour", "minute", "morning", "evening", "night",
                                         "age", "people", "person", "thing", "way", "century"};
    return common.contains(lemma);
}

// The table's words: the teacher's when listed, else the passage's important words among those
// the list holds, each entry as `prepare` makes it (`rank` puts the ones the table wants first, -1
// leaves a word out; then its key words, then longer words), in passage order.
std::vector<TableWord> table_words(const ItemContext& c, const std::function<int(const LexEntry&)>& rank, int count,
                                   const std::function<LexEntry(const LexEntry&)>& prepare = [](const LexEntry& e) { return e; }) {
    std::vector<TableWord> out;
    if (!c.marks.manual_words.isEmpty()) {
        for (int i = 0; i < c.marks.manual_words.size(); ++i) {
            out.push_back(listed_word(c.marks.manual_words[i], c.marks.manual_meanings.value(i)));
            if (out.back().entry) out.back().entry = prepare(*out.back().entry);
        }
        return out;
    }
    std::vector<LexEntry> entries;
    for (const WordSlot& w : known_words(c.text, [](const LexEntry& e) { return !e.korean.isEmpty() && !common_word(e.word); },
                                         WordUse::Describe))
        if (LexEntry e = prepare(*w.entry); rank(e) >= 0) entries.push_back(std::move(e));
    const QStringList keys = c.text.key_lemmas(8);
    std::vector<std::tuple<int, int, int>> ranked;  // (the table's rank, importance, index)
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const int key = keys.indexOf(entries[i].word);
        ranked.emplace_back(rank(entries[i]), key >= 0 ? key : 100 - static_cast<int>(entries[i].word.size()), i);
    }
    std::stable_sort(ranked.begin(), ranked.end());
    if (static_cast<int>(ranked.size()) > count) ranked.resize(count);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return std::get<2>(a) < std::get<2>(b); });
    for (const auto& r : ranked) {
        const LexEntry& e = entries[std::get<2>(r)];
        out.push_back({e.word, e.korean, e});
    }
    return out;
}

// The list's words of one piece of a class that it gives a meaning, in the list's order (indexed once).
const QStringList& words_meaning(const QString& korean, WordClass wc) {
    static const QHash<QString, QStringList> index = [] {
        QHash<QString, QStringList> out;
        for (const KoreanWord& k : korean_words())
            if (!k.word.contains(QLatin1Char(' ')))
                for (const QString& m : k.korean.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    out[QString::number(static_cast<int>(k.word_class)) + QLatin1Char('/') + m.trimmed()] << k.word;
        return out;
    }();
    static const QStringList none;
    const auto it = index.find(QString::number(static_cast<int>(wc)) + QLatin1Char('/') + korean);
    return it == index.end() ? none : *it;
}

// The Korean meanings the list gives a word of a class; empty when it does not hold the word.
QSet<QString> meanings_of(const QString& word, WordClass wc) {
    QSet<QString> out;
    if (const KoreanWord* k = held_word(word, wc))
        for (const QString& m : k->korean.split(QLatin1Char(','), Qt::SkipEmptyParts)) out.insert(m.trimmed());
    return out;
}

// "-ly" adverbs whose meaning left their adjective's: "hardly" is no adverb of "hard".
bool adverb_of_its_own(const QString& adverb) {
    static const QSet<QString> own = {"hardly", "lately", "nearly", "highly", "shortly", "mostly", "fairly", "presently", "scarcely"};
    return own.contains(adverb);
}

// Whether two sets of Korean meanings share one, a meaning inside another counting ("아주 작은",
// "작은").
bool meanings_meet(const QSet<QString>& a, const QSet<QString>& b) {
    for (const QString& x : a)
        for (const QString& y : b)
            if (x == y || (x.size() > 1 && y.contains(x)) || (y.size() > 1 && x.contains(y))) return true;
    return false;
}

// Whether WordNet relates two words of a class in any of their senses: one synset, or one's sense
// pointing at the other's as its head, its broader term or a close sense ("fine" and "good",
// "launch" and "begin"); what a thesaurus may list together. A Korean meaning two words share
// says nothing by itself: "배" is a ship and a stomach, "다리" a leg and a bridge.
bool related_in_wordnet(const QString& a, const QString& b, WordClass wc) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db || wc == WordClass::Other) return false;
    const QList<wordnet::Synset> of_a = db->senses(a.toLower(), wordnet_pos(wc));
    const QList<wordnet::Synset> of_b = db->senses(b.toLower(), wordnet_pos(wc));
    QSet<qint64> offsets_a, offsets_b;
    for (const wordnet::Synset& s : of_a) offsets_a.insert(s.offset);
    for (const wordnet::Synset& s : of_b) offsets_b.insert(s.offset);
    if (offsets_a.intersects(offsets_b)) return true;
    auto points_at = [](const QList<wordnet::Synset>& from, const QSet<qint64>& to) {
        for (const wordnet::Synset& s : from)
            for (const wordnet::Pointer& p : s.pointers)
                if ((p.symbol == "&" || p.symbol == "@" || p.symbol == "$" || p.symbol == "^") && to.contains(p.offset)) return true;
        return false;
    };
    return points_at(of_a, offsets_b) || points_at(of_b, offsets_a);
}

// The other words of the synset of a word's sense, whatever the sentence's frame.
QStringList sense_words(const LexEntry& e) {
    const wordnet::Database* db = wordnet::Database::shared();
    if (!db || e.sense_offset < 0 || e.word_class == WordClass::Other) return e.sense_synonyms;
    const auto sense = db->synset(wordnet_pos(e.word_class), e.sense_offset);
    if (!sense) return e.sense_synonyms;
    QStringList out;
    for (const wordnet::Word& w : sense->words)
        if (w.lemma != e.word) out << w.lemma;
    return out;
}

// A word's entry for the synonym table, which a thesaurus fills more fully than a replacement
// may be. Its synonyms: WordNet's words of its sense and of the senses WordNet links to it, and the
// list's words of its first meaning that WordNet also relates to it — a Korean word of two
// meanings says nothing of English ("배" is a ship and a stomach, "다리" a leg and a bridge, "벌" a
// bee and a penalty). A sense none of whose other words the list gives one of the word's meanings
// is not the one the list means ("block" of "blocked pavements" read as "forget"): of its words
// only those that keep a meaning of the word, and none of its opposites. Its opposites: those of
// its sense, those of the synonyms of its sense, the synonyms of its opposites, its own form with a
// negative prefix where English has one ("possible", "impossible").
LexEntry thesaurus_entry(const LexEntry& e) {
    LexEntry out = e;
    const QSet<QString> own = meanings_of(e.word, e.word_class);
    auto keeps_meaning = [&e, &own](const QString& w) {
        const QSet<QString> theirs = meanings_of(w, e.word_class);
        return e.synonyms.contains(w) || own.isEmpty() || theirs.isEmpty() || meanings_meet(own, theirs);
    };
    bool held_any = false, shared = false;
    for (const QString& w : sense_words(e))
        if (const QSet<QString> theirs = meanings_of(w, e.word_class); !theirs.isEmpty()) {
            held_any = true;
            shared = shared || meanings_meet(own, theirs);
        }
    const bool sense_doubtful = !own.isEmpty() && held_any && !shared;
    if (sense_doubtful) out.related_synonyms.removeIf([&keeps_meaning](const QString& w) { return !keeps_meaning(w); });
    if (sense_doubtful) out.related_antonyms.clear();
    auto add = [&out](QStringList& list, const QString& w) {
        if (w.isEmpty() || w == out.word || list.contains(w) || out.related_synonyms.contains(w) || out.related_antonyms.contains(w)) return;
        list << w;
    };
    // The list's words of the word's first meaning ("bright" 밝은 gives "light", not "clever" of 영리한).
    const KoreanWord* held = held_word(e.word, e.word_class);
    const QString first = held ? held->korean.section(QLatin1Char(','), 0, 0).trimmed() : QString();
    for (const QString& w : words_meaning(first, e.word_class))
        if (related_in_wordnet(w, e.word, e.word_class)) add(out.related_synonyms, w);
    if (!sense_doubtful)
        for (const QString& s : e.sense_synonyms)
            if (const auto other = word_entry(s, e.word_class))
                for (const QString& a : other->antonyms) add(out.related_antonyms, a);
    for (const QString& a : QStringList(out.related_antonyms.mid(0, 3)))
        if (const auto other = word_entry(a, e.word_class))
            for (const QString& s : other->related_synonyms.mid(0, 3)) add(out.related_antonyms, s);
    // An adverb of "-ly" is the opposite of the adverbs of its adjective's direct opposites
    // ("quickly", "slowly"; not "remarkably" of "usually", whose adjective's neighbours are no opposites).
    if (e.word_class == WordClass::Adverb && e.word.endsWith(QLatin1String("ly")) && out.related_antonyms.size() < 3)
        for (const QString& base : {e.word.chopped(2), e.word.chopped(3) + QLatin1Char('e'), e.word.chopped(3) + QLatin1Char('y')})
            if (const auto adjective = word_entry(base, WordClass::Adjective))
                for (const QString& a : adjective->antonyms)
                    for (const QString& adverb : {a + QStringLiteral("ly"), a.endsWith(QLatin1Char('y')) ? a.chopped(1) + QStringLiteral("ily") : QString()})
                        if (!adverb.isEmpty() && !adverb_of_its_own(adverb) && is_english(adverb, WordClass::Adverb))
                            add(out.related_antonyms, adverb);
    if (e.word_class == WordClass::Adjective || e.word_class == WordClass::Adverb)
        // Not "in-", which makes words of their own ("indifferent", "invaluable").
        for (const char* prefix : {"un", "im", "il", "ir", "dis"})
            if (const QString negative = QString::fromLatin1(prefix) + e.word; is_english(negative, e.word_class)) add(out.related_antonyms, negative);
    return out;
}

// Up to three words; an empty cell when there are none.
QString cell(const QStringList& words) { return words.mid(0, 3).join(QStringLiteral(", ")); }

}  // namespace

QString build_동반의어(const ItemContext& c) {
    // Words with three synonyms and three antonyms first; where the passage has too few of them,
    // words with fewer, their cells holding what there is.
    const std::vector<TableWord> words = table_words(
        c,
        [](const LexEntry& e) {
            const int have =
                static_cast<int>(std::min<qsizetype>(3, e.related_synonyms.size()) + std::min<qsizetype>(3, e.related_antonyms.size()));
            return e.related_synonyms.isEmpty() ? -1 : 6 - have;
        },
        8, thesaurus_entry);
    if (words.empty()) return kErrorText;
    QStringList lines{QStringLiteral("| English Word | Korean Translation | Synonyms | Antonyms |"), QStringLiteral("|---|---|---|---|")};
    for (const TableWord& w : words)
        lines << QStringLiteral("| %1 | %2 | %3 | %4 |")
                     .arg(w.word, w.korean, cell(w.entry ? w.entry->related_synonyms : QStringList()),
                          cell(w.entry ? w.entry->related_antonyms : QStringList()));
    return lines.join(QLatin1Char('\n'));
}

QString build_영영정의(const ItemContext& c) {
    const std::vector<TableWord> words = table_words(c, [](const LexEntry& e) { return e.definition.isEmpty() ? -1 : 0; }, 8);
    if (words.empty()) return kErrorText;
    QStringList lines{QStringLiteral("| English Word | Korean Translation | English Definition |"), QStringLiteral("|---|---|---|")};
    for (const TableWord& w : words)
        lines << QStringLiteral("| %1 | %2 | %3 |")
                     .arg(w.word, w.korean,
                          w.entry && !w.entry->definition.isEmpty() ? w.entry->definition : QStringLiteral("(정의 입력 필요)"));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The passage's key nouns with their Korean meanings: "노력(effort)"; nouns, which "…에 관한" takes
// ("shipping goods" is no "좋은").
QStringList korean_keys(const Text& text, int n) {
    QStringList out;
    for (const QString& k : text.key_lemmas(n * 3)) {
        const KoreanWord* e = held_word(k, WordClass::Noun);
        if (!e || common_word(k)) continue;
        out << QStringLiteral("%1(%2)").arg(e->korean.section(QLatin1Char(','), 0, 0).trimmed(), k);
        if (out.size() == n) break;
    }
    return out;
}

}  // namespace

QString build_요약문(const ItemContext& c) {
    if (c.text.sentence_count() == 0) return kErrorText;
    const int topic = c.text.topic_sentence();
    const QStringList keys = korean_keys(c.text, 3);
    const QString korean_topic =
        keys.isEmpty() ? QStringLiteral("글의 핵심 문장 ‘%1’에 담긴 필자의 생각").arg(point_quote(c.text, 10))
                       : QStringLiteral("%1에 관한 필자의 생각").arg(keys.join(QStringLiteral(", ")));
    // The English summary: the opening and the point, each said in other words where it can be.
    QStringList summary;
    if (topic != 0) summary << restated_sentence(c.text, 0);
    summary << restated_sentence(c.text, topic);
    const QString korean_summary =
        QStringLiteral("이 글은 %1%2 다루며, 필자는 ‘%3’라는 결론을 내린다.")
            .arg(keys.isEmpty() ? QStringLiteral("한 가지 주제") : keys.join(QStringLiteral(", ")),
                 // The particle follows the Korean word, not the English in brackets after it.
                 keys.isEmpty() ? QStringLiteral("를")
                                : particle(keys.last().section(QLatin1Char('('), 0, 0), QStringLiteral("을"), QStringLiteral("를")),
                 point_quote(c.text, 14));
    return QStringLiteral("[영어 주제]\n") + topic_phrase(c) + QStringLiteral("\n\n[한글 주제]\n") + korean_topic +
           QStringLiteral("\n\n[영어 요약]\n") + summary.join(QLatin1Char(' ')) + QStringLiteral("\n\n[한글 요약]\n") + korean_summary;
}

QString build_커스텀(const ItemContext& c) {
    if (c.text.sentence_count() == 0) return kErrorText;
    const int topic = c.text.topic_sentence();
    const QString& prompt = c.custom_prompt;
    QString question, answer, explanation;
    if (prompt.contains(QStringLiteral("요약"))) {
        question = QStringLiteral("윗글의 내용을 한 문장의 영어로 요약하시오.");
        answer = restated_sentence(c.text, topic);
        explanation = QStringLiteral("글의 핵심 문장 ‘%1’를 바탕으로 요약한다.").arg(point_quote(c.text, 10));
    } else if (prompt.contains(QStringLiteral("제목"))) {
        question = QStringLiteral("윗글의 제목을 영어로 쓰시오.");
        answer = title_case(topic_phrase(c));
        explanation = QStringLiteral("글 전체가 ‘%1’라는 내용을 중심으로 전개된다.").arg(point_quote(c.text, 10));
    } else {
        question = QStringLiteral("윗글에서 필자의 생각이 가장 잘 드러난 문장을 찾아 그대로 쓰시오.");
        answer = c.text.sentences()[topic].text;
        const QStringList keys = korean_keys(c.text, 3);
        explanation = keys.isEmpty()
                          ? QStringLiteral("이 문장이 글 전체의 결론을 담고 있다.")
                          : QStringLiteral("글은 %1에 관해 이야기하며, 이 문장이 그 결론을 담고 있다.").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("다음 글을 읽고 물음에 답하시오.\n") + c.text.paragraph() + QStringLiteral("\nQ. ") + question +
           QStringLiteral("\n\nAnswer: ") + answer + QStringLiteral("\n\nExplanation: ") + explanation;
}

}  // namespace sorvik::dev::items

// A part of the passage to write in English (영작1, 영작2): the teacher's [[ ]], else a short
// phrase or a whole sentence with the passage's key words.
#include "devserver/items_builders.h"
#include "devserver/items_phrase_parts.h"

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// The part to write: the teacher's [[ ]], else a short phrase (Normal) or a whole sentence
// (Hard) with the passage's key words.
std::optional<Stretch> composition_part(const ItemContext& c) {
    if (const auto marked = marked_stretch(c)) return marked;
    if (!c.hard) {
        const std::vector<Phrase> ranked = ranked_phrases(c, 3, 6, Phrase::Verb);
        if (ranked.empty()) return std::nullopt;
        return stretch_of(c.text, ranked[best_place(c, ranked)]);
    }
    // The sentences of a length to write, the topic sentence and those with key words first.
    const QStringList keys = c.text.key_lemmas(6);
    std::vector<std::pair<int, int>> scored;
    for (int i = 0; i < c.text.sentence_count(); ++i) {
        const Sentence& s = c.text.sentences()[i];
        const int n = s.word_count();
        if (n < 6 || n > 24) continue;
        int score = i == c.text.topic_sentence() ? 3 : 0;
        for (const Token& t : s.tokens) score += keys.contains(t.lemma.toLower()) ? 1 : 0;
        scored.emplace_back(-score, i);
    }
    std::stable_sort(scored.begin(), scored.end());
    const int best = scored.empty() ? c.text.topic_sentence() : scored[c.turn(std::min<int>(3, static_cast<int>(scored.size())))].second;
    if (best < 0 || best >= c.text.sentence_count()) return std::nullopt;
    const Sentence& s = c.text.sentences()[best];
    return Stretch{s.start, static_cast<int>(s.text.size()), s.text};
}

// What the server cannot translate is left to the teacher, marked, with the words' meanings.
QString translation_line(const ItemContext& c, const Stretch& st) {
    const Text part(st.text);
    QStringList meanings;
    for (int s = 0; s < part.sentence_count(); ++s)
        for (const QString& l : known_lemmas(part, s))
            if (const KoreanWord* e = held_key(l)) meanings << e->korean.section(QLatin1Char(','), 0, 0).trimmed();
    meanings.removeDuplicates();
    Q_UNUSED(c);
    return meanings.isEmpty() ? QStringLiteral("해석: (우리말 해석 입력 필요)")
                              : QStringLiteral("해석: (우리말 해석 입력 필요 - 낱말 뜻: %1)").arg(meanings.join(QStringLiteral(", ")));
}

// The base forms of the part's words for the word box of 영작2.
QString word_box(const Stretch& st) {
    const Text part(st.text);
    QStringList words;
    for (const Sentence& s : part.sentences())
        for (const Token& t : s.tokens)
            if (t.is_content() && t.pos != QLatin1String("ADV")) words << (t.pos == QLatin1String("PROPN") ? t.text : t.lemma.toLower());
    words.removeDuplicates();
    if (words.isEmpty())
        for (const Sentence& s : part.sentences())
            for (const Token& t : s.tokens)
                if (t.is_word()) words << t.lower;
    return QStringLiteral("[보기] ") + words.join(QStringLiteral(" / "));
}

QString composition(const ItemContext& c, bool with_box) {
    const auto st = composition_part(c);
    if (!st || st->text.isEmpty()) return kErrorText;
    const QString passage = plain_with(c.text, *st, QStringLiteral("[[") + st->text + QStringLiteral("]]"));
    return passage + (with_box ? QStringLiteral("\n\n") + word_box(*st) : QString()) + QLatin1Char('\n') +
           translation_line(c, *st);
}

}  // namespace

QString build_영작1(const ItemContext& c) { return composition(c, false); }
QString build_영작2(const ItemContext& c) { return composition(c, true); }

}  // namespace sorvik::dev::items

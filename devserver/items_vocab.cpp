// Vocabulary items on the passage's own words: choice pairs of the passage's word and its
// antonym (어휘1단계) or of a synonym and an antonym (어휘2단계), five or about ten underlined
// words with one or several turned into their opposites (어휘3단계), several questions on its
// words (어휘종합), and the passage with its important words blanked (빈칸암기).
#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// `count` of the slots, spread over the passage, in passage order.
std::vector<WordSlot> spread(std::vector<WordSlot> slots, int count, ItemRng& rng) {
    return spread_over_passage(std::move(slots), count, rng, [](const WordSlot& w) { return std::pair(w.sentence, w.token); });
}

bool has_antonyms(const LexEntry& e) { return !e.antonyms.isEmpty(); }
bool has_both(const LexEntry& e) { return !e.antonyms.isEmpty() && !e.synonyms.isEmpty(); }

// Whether a word shown in place of the slot's word agrees with the article before it ("a tired"
// and "an exhausted" cannot share one "a"): the item prints the choices, not a mended article.
bool article_fits(const Text& text, const WordSlot& w, const QString& shown) {
    const Sentence& s = text.sentences()[w.sentence];
    if (w.token == 0 || shown.isEmpty()) return true;
    const QString before = s.tokens[w.token - 1].lower;
    if (before != QLatin1String("a") && before != QLatin1String("an")) return true;
    static const QRegularExpression vowel_sound(
        QStringLiteral("^(?:(?!(?:one|once|uni|use|usu|eu))[aeiou]|(?:hour|honest|honou?r|heir))"), QRegularExpression::CaseInsensitiveOption);
    return vowel_sound.match(shown).hasMatch() == (before == QLatin1String("an"));
}

// The slots whose antonym (and synonym, with `synonym_too`) fits the passage's form of the word.
std::vector<WordSlot> turnable(const Text& text, std::vector<WordSlot> slots, bool synonym_too) {
    std::erase_if(slots, [&](const WordSlot& w) {
        const QString antonym = replacement_for(text, w, w.entry->antonyms);
        const QString synonym = synonym_too ? replacement_for(text, w, w.entry->synonyms) : QString();
        return antonym.isEmpty() || !article_fits(text, w, antonym) ||
               (synonym_too && (synonym.isEmpty() || !article_fits(text, w, synonym)));
    });
    return slots;
}

// A word of the list of the same class that is neither the entry nor one of its synonyms or
// antonyms, nor a word of the passage: a wrong choice that names nothing of the passage.
QStringList unrelated_words(const Text& text, const LexEntry& e, int count, ItemRng& rng) {
    QSet<QString> passage;
    for (const Sentence& s : text.sentences())
        for (const Token& t : s.tokens) passage.insert(t.lemma.toLower());
    std::vector<const KoreanWord*> pool;
    for (const KoreanWord& other : korean_words()) {
        if (other.word_class != e.word_class || other.word == e.word || other.word.contains(QLatin1Char(' '))) continue;
        if (e.synonyms.contains(other.word) || e.antonyms.contains(other.word) || passage.contains(other.word)) continue;
        pool.push_back(&other);
    }
    rng.shuffle(pool);
    QStringList out;
    for (const KoreanWord* p : pool) {
        if (out.size() == count) break;
        out << p->word;
    }
    return out;
}

QString pair_marker(const QString& right, const QString& wrong) {
    return QStringLiteral("❮ ■ %1 / □ %2 ❯").arg(right, wrong);
}

// The words turned into pairs: the passage with each chosen word replaced by its marker.
QString paired_passage(const ItemContext& c, const std::vector<WordSlot>& slots,
                       const std::function<QString(const WordSlot&, int)>& marker) {
    std::map<std::pair<int, int>, QString> rep;
    int n = 0;
    for (const WordSlot& slot : slots) rep[{slot.sentence, slot.token}] = marker(slot, ++n);
    return passage_with(c.text, rep);
}

}  // namespace

QString build_어휘1단계(const ItemContext& c) {
    const std::vector<WordSlot> slots = spread(turnable(c.text, known_words(c.text, has_antonyms), false), c.hard ? 9 : 5, c.rng);
    if (slots.empty()) return kErrorText;
    return paired_passage(c, slots, [&c](const WordSlot& slot, int) {
        return pair_marker(token_of(c.text, slot).text, replacement_for(c.text, slot, slot.entry->antonyms));
    });
}

QString build_어휘2단계(const ItemContext& c) {
    std::vector<WordSlot> slots = spread(turnable(c.text, known_words(c.text, has_both), true), c.hard ? 7 : 4, c.rng);
    // A passage none of whose words has both in WordNet: its words with a synonym, each against a
    // word of another meaning; where none has a synonym of the list's meaning, the words of its
    // sentence's own sense.
    const bool unrelated = slots.empty();
    const QStringList LexEntry::*synonyms = &LexEntry::synonyms;
    for (const auto pick : {&LexEntry::synonyms, &LexEntry::sense_synonyms}) {
        if (!slots.empty()) break;
        slots = known_words(c.text, [pick](const LexEntry& e) { return !(e.*pick).isEmpty(); });
        std::erase_if(slots, [&c, pick](const WordSlot& w) { return replacement_for(c.text, w, w.entry->*pick).isEmpty(); });
        slots = spread(std::move(slots), c.hard ? 7 : 4, c.rng);
        synonyms = pick;
    }
    if (slots.empty()) return kErrorText;
    QStringList originals;
    const QString passage = paired_passage(c, slots, [&](const WordSlot& slot, int n) {
        originals << QStringLiteral("(%1) %2").arg(n).arg(decapitalized(token_of(c.text, slot).text));
        const QString right = replacement_for(c.text, slot, slot.entry->*synonyms);
        QString wrong = unrelated ? QString() : replacement_for(c.text, slot, slot.entry->antonyms);
        if (unrelated) {
            // A word of another meaning: never the right word again, nor a word of the sense
            // ("survey" of "study" is its synonym, not its wrong word).
            const Token& tok = token_of(c.text, slot);
            const LexEntry& e = *slot.entry;
            for (const QString& w : unrelated_words(c.text, e, 6, c.rng)) {
                if (!wrong.isEmpty()) break;
                if (e.synonyms.contains(w) || e.sense_synonyms.contains(w) || e.related_synonyms.contains(w)) continue;
                if (const auto shown = in_form_of(w, tok.text, tok.tag, e.word_class); shown && shown->compare(right, Qt::CaseInsensitive) != 0)
                    wrong = *shown;
            }
        }
        return QStringLiteral("(%1)").arg(n) + pair_marker(right, wrong);
    });
    if (passage.contains(QStringLiteral("□  ❯"))) return kErrorText;
    return passage + QStringLiteral("\nOriginal Words:\n") + originals.join(QLatin1Char(' '));
}

namespace {

// The slot of a word a teacher marked, when the passage has it and the list knows it.
std::optional<WordSlot> slot_at(const Text& text, const Marks::Span& span, bool needs_antonym) {
    for (int s = 0; s < text.sentence_count(); ++s) {
        const Sentence& sentence = text.sentences()[s];
        for (int t = 0; t < sentence.tokens.size(); ++t) {
            const Token& tok = sentence.tokens[t];
            if (sentence.start + tok.start < span.start || sentence.start + tok.start >= span.start + span.length) continue;
            if (!tok.is_word()) continue;
            const WordSlot slot{s, t, tok.entry.get()};
            if (needs_antonym && (!slot.entry || replacement_for(text, slot, slot.entry->antonyms).isEmpty())) continue;
            return slot;
        }
    }
    return std::nullopt;
}

struct Underlined {
    WordSlot slot;
    bool wrong = false;
    QString shown;  // the word as the item prints it
};

// The underlined words of 어휘3단계: the teacher's when marked (<answer>, [distractors]),
// else content words spread over the passage, `wrong_count` of them turned.
std::vector<Underlined> underlined_words(const ItemContext& c, int count, int wrong_count) {
    std::vector<Underlined> out;
    QSet<QString> used;
    auto take = [&](const WordSlot& slot, bool wrong) {
        const QString key = QStringLiteral("%1/%2").arg(slot.sentence).arg(slot.token);
        if (used.contains(key)) return;
        used.insert(key);
        out.push_back({slot, wrong, {}});
    };
    for (const Marks::Span& a : c.marks.angles)
        if (auto slot = slot_at(c.text, a, true)) take(*slot, true);
    for (const Marks::Span& b : c.marks.brackets)
        if (auto slot = slot_at(c.text, b, false)) take(*slot, false);
    const int wrong_marked = static_cast<int>(std::count_if(out.begin(), out.end(), [](const Underlined& u) { return u.wrong; }));
    std::vector<WordSlot> turned = turnable(c.text, known_words(c.text, has_antonyms), false);
    c.rng.shuffle(turned);
    for (const WordSlot& slot : turned) {
        if (wrong_marked > 0 || static_cast<int>(out.size()) >= wrong_count) break;
        take(slot, true);
    }
    // The rest: other content words the list knows, then any content words.
    std::vector<WordSlot> others = known_words(c.text, [](const LexEntry&) { return true; }, WordUse::Describe);
    c.rng.shuffle(others);
    for (int s = 0; s < c.text.sentence_count(); ++s)
        for (int t = 0; t < c.text.sentences()[s].tokens.size(); ++t)
            if (c.text.sentences()[s].tokens[t].is_content() && c.text.sentences()[s].tokens[t].pos != QLatin1String("ADV"))
                others.push_back({s, t, nullptr});
    for (const WordSlot& slot : others) {
        if (static_cast<int>(out.size()) >= count) break;
        take(slot, false);
    }
    std::sort(out.begin(), out.end(), [](const Underlined& a, const Underlined& b) {
        return a.slot.sentence != b.slot.sentence ? a.slot.sentence < b.slot.sentence : a.slot.token < b.slot.token;
    });
    for (Underlined& u : out)
        u.shown = u.wrong ? replacement_for(c.text, u.slot, u.slot.entry->antonyms) : token_of(c.text, u.slot).text;
    return out;
}

}  // namespace

QString build_어휘3단계(const ItemContext& c) {
    const bool all = c.hard && !c.mock;
    const std::vector<Underlined> words = underlined_words(c, all ? 10 : 5, all ? 2 + c.rng.below(2) : 1);
    const int wrong = static_cast<int>(std::count_if(words.begin(), words.end(), [](const Underlined& u) { return u.wrong; }));
    if (static_cast<int>(words.size()) < 5 || wrong == 0) return kErrorText;
    std::map<std::pair<int, int>, QString> rep;
    QStringList answers, corrections, fitting;
    for (int i = 0; i < static_cast<int>(words.size()); ++i) {
        const Underlined& u = words[i];
        rep[{u.slot.sentence, u.slot.token}] = circled(i + 1) + QLatin1Char('<') + u.shown + QLatin1Char('>');
        if (!u.wrong) {
            fitting << circled(i + 1);
            continue;
        }
        answers << circled(i + 1);
        const Token& original = token_of(c.text, u.slot);
        corrections << QStringLiteral("%1 %2 → %3: ‘%4’의 흐름상 반대 의미의 %5%6 아니라 %7%8 와야 한다.")
                           .arg(circled(i + 1), u.shown, original.text, quoted(c.text.sentences()[u.slot.sentence].text, 7),
                                u.shown, particle(u.shown, QStringLiteral("이"), QStringLiteral("가")), original.text,
                                particle(original.text, QStringLiteral("이"), QStringLiteral("가")));
    }
    const QString instruction = answers.size() > 1 || all ? QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오.")
                                                          : QStringLiteral("밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오.");
    QStringList lemmas;
    for (const Underlined& u : words) lemmas << word_key(token_of(c.text, u.slot));
    QString explanation = corrections.join(QLatin1Char('\n')) + QStringLiteral("\n나머지 밑줄 친 낱말(") +
                          fitting.join(QStringLiteral(", ")) + QStringLiteral(")은 앞뒤 문맥에 맞게 쓰였다.");
    const QString vocab = vocabulary_line(lemmas);
    if (!vocab.isEmpty()) explanation += QLatin1Char('\n') + vocab;
    return QStringLiteral("Step 1: ") + passage_with(c.text, rep) + QLatin1Char('\n') + instruction +
           QStringLiteral("\n\nStep 2: 밑줄 친 낱말을 하나씩 앞뒤 문장과 대조하여, 글의 흐름과 반대되는 뜻으로 쓰인 낱말을 찾는다.\n\nAnswer: ") +
           answers.join(QLatin1Char(' ')) + QStringLiteral("\n\nExplanation:\n") + explanation;
}

QString build_어휘종합(const ItemContext& c) {
    // Words with a synonym or an antonym that fits the passage's form; those with both first.
    std::vector<WordSlot> both = turnable(c.text, known_words(c.text, [](const LexEntry& e) { return has_both(e) && !e.korean.isEmpty(); }), true);
    std::vector<WordSlot> some = known_words(c.text, [](const LexEntry& e) { return !e.korean.isEmpty() && !has_both(e); });
    std::erase_if(some, [&c](const WordSlot& w) {
        return replacement_for(c.text, w, w.entry->synonyms).isEmpty() && replacement_for(c.text, w, w.entry->antonyms).isEmpty();
    });
    c.rng.shuffle(some);
    both.insert(both.end(), some.begin(), some.end());
    std::vector<WordSlot> slots(both.begin(), both.begin() + std::min<std::size_t>(4, both.size()));
    std::sort(slots.begin(), slots.end(), [](const WordSlot& a, const WordSlot& b) { return std::pair(a.sentence, a.token) < std::pair(b.sentence, b.token); });
    if (slots.size() < 2) return kErrorText;
    QStringList questions, answers, explanations;
    int n = 0;
    for (const WordSlot& slot : slots) {
        ++n;
        const Sentence& s = c.text.sentences()[slot.sentence];
        const Token& tok = s.tokens[slot.token];
        const LexEntry& e = *slot.entry;
        // The word with a few words around it, as the passage writes them.
        int first = std::max(0, slot.token - 2), last = std::min<int>(static_cast<int>(s.tokens.size()) - 1, slot.token + 3);
        while (first < slot.token && !s.tokens[first].is_word()) ++first;
        while (last > slot.token && !s.tokens[last].is_word()) --last;
        const QString context = s.span_text(first, last);
        const QString word = tok.text;
        QStringList choices;
        QString stem, why;
        const QString right_syn = replacement_for(c.text, slot, e.synonyms);
        const QString wrong_ant = replacement_for(c.text, slot, e.antonyms);
        // A question on the synonym (its meaning, a word to put in its place) or the antonym, as
        // the word has them.
        int kind = (n - 1) % 3;
        if (right_syn.isEmpty()) kind = 2;
        else if (e.antonyms.isEmpty()) kind = kind == 2 ? 0 : kind;
        if (kind == 2) {
            stem = QStringLiteral("다음 중 \"%1\"의 반의어로 가장 적절한 것은?").arg(word);
            choices << e.antonyms.front() << e.synonyms.mid(0, 2) << unrelated_words(c.text, e, 1, c.rng);
            why = QStringLiteral("%1(%2)의 반의어는 %3%4.")
                      .arg(e.word, e.korean, e.antonyms.front(), particle(e.antonyms.front(), QStringLiteral("이다"), QStringLiteral("다")));
        } else {
            stem = kind == 0 ? QStringLiteral("밑줄 친 \"%1\"의 문맥상 의미로 가장 적절한 것은? \"%2\"").arg(word, context)
                             : QStringLiteral("밑줄 친 \"%1\"%2 바꿔 쓸 수 있는 것은? \"%3\"")
                                   .arg(word, particle(word, QStringLiteral("과"), QStringLiteral("와")), context);
            choices << right_syn;
            if (!wrong_ant.isEmpty()) choices << wrong_ant;
            for (const QString& w : unrelated_words(c.text, e, 6, c.rng))
                if (const auto shown = in_form_of(w, word, tok.tag, e.word_class); shown && choices.size() < 4) choices << *shown;
            why = QStringLiteral("%1%2 %3 뜻으로 %4%5 의미가 가장 가깝다.")
                      .arg(e.word, particle(e.word, QStringLiteral("은"), QStringLiteral("는")), meaning_phrase(e.korean), right_syn,
                           particle(right_syn, QStringLiteral("과"), QStringLiteral("와")));
            if (!wrong_ant.isEmpty())
                why += QStringLiteral(" %1%2 반대 의미이다.").arg(wrong_ant, particle(wrong_ant, QStringLiteral("은"), QStringLiteral("는")));
        }
        choices.removeDuplicates();
        if (choices.size() < 4) choices << unrelated_words(c.text, e, 4 - static_cast<int>(choices.size()) + 2, c.rng);
        choices.removeDuplicates();
        choices = choices.mid(0, 4);
        if (choices.size() < 4) return kErrorText;
        const auto [order, answer] = shuffled_with_answer(choices, c.rng);
        QStringList line;
        for (int i = 0; i < 4; ++i) line << circled(i + 1) + QLatin1Char(' ') + order[i];
        questions << QStringLiteral("(%1) %2\n%3").arg(n).arg(stem, line.join(QLatin1Char(' ')));
        answers << QStringLiteral("(%1) %2").arg(n).arg(circled(answer + 1));
        explanations << QStringLiteral("(%1) %2").arg(n).arg(why);
    }
    return questions.join(QLatin1Char('\n')) + QStringLiteral("\n\nAnswers:\n") + answers.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nExplanations:\n") + explanations.join(QLatin1Char('\n'));
}

QString build_빈칸암기(const ItemContext& c) {
    // Important words first: the passage's key words, the words of the list, then the other
    // content words, longer ones first.
    struct Candidate {
        int sentence, token, rank, length;
    };
    const QStringList keys = c.text.key_lemmas(8);
    std::vector<Candidate> candidates;
    for (int s = 0; s < c.text.sentence_count(); ++s) {
        const Sentence& sentence = c.text.sentences()[s];
        for (int t = 0; t < sentence.tokens.size(); ++t) {
            const Token& tok = sentence.tokens[t];
            if (!tok.is_word()) continue;
            int rank = 3;
            if (tok.is_content()) rank = keys.contains(tok.lemma.toLower()) ? 0 : held_word(tok.lemma) ? 1 : 2;
            candidates.push_back({s, t, rank, static_cast<int>(tok.length)});
        }
    }
    if (candidates.empty()) return kErrorText;
    const int wanted = std::max(1, static_cast<int>(candidates.size() * (c.hard ? 50 : 30) / 100));
    // Longer words first within a rank, with a little chance in it, so that a re-issue blanks others.
    std::vector<std::pair<int, int>> ranked;  // (order key, candidate)
    for (int i = 0; i < static_cast<int>(candidates.size()); ++i)
        ranked.emplace_back(candidates[i].rank * 100 - std::min(candidates[i].length, 12) + c.rng.below(4), i);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::pair<int, int>, QString> rep;
    for (int i = 0; i < wanted && i < static_cast<int>(ranked.size()); ++i) {
        const Candidate& k = candidates[ranked[i].second];
        rep[{k.sentence, k.token}] = QLatin1Char('[') + c.text.sentences()[k.sentence].tokens[k.token].text + QLatin1Char(']');
    }
    return passage_with(c.text, rep);
}

}  // namespace sorvik::dev::items

// The summary item: the point's sentence with two of its words blanked, and pairs of words of the
// same classes and forms for its choices (the passage's own words, their opposites, others of the
// passage), one pair the sentence's own.
#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

struct SummaryBlank {
    QString right;
    QString opposite;  // an antonym in the same form, or empty
    WordClass word_class = WordClass::Other;
    QString tag;  // the passage's tag of the word, empty for a word of the teacher's summary
};

// A word of the same class in the blank's form, for the choices that name neither blank: another
// word of the passage first (a reader who skims may take it), else a word of the list.
QString other_word(const Text& text, const SummaryBlank& blank, const QSet<QString>& avoid, ItemRng& rng) {
    QStringList passage, listed;
    for (int i = 0; i < text.sentence_count(); ++i) {
        const Sentence& s = text.sentences()[i];
        // Not a word of a linking adverbial ("addition" of "In addition"): it names nothing the passage speaks of.
        const std::vector<FoundConnective> links = sentence_connectives(s, i);
        for (const Token& t : s.tokens)
            if (t.is_content() && !t.fixed && word_class_of(t.pos) == blank.word_class && held_word(t.lemma, blank.word_class) &&
                std::none_of(links.begin(), links.end(), [&t](const FoundConnective& f) { return t.start >= f.start && t.end() <= f.start + f.length; }))
                passage << t.lemma.toLower();
    }
    passage.removeDuplicates();
    for (const KoreanWord& e : korean_words())
        if (e.word_class == blank.word_class && !e.word.contains(QLatin1Char(' '))) listed << e.word;
    rng.shuffle(passage);
    rng.shuffle(listed);
    for (const QString& w : passage + listed) {
        // Not a word close to the right one: "town planners" would be right too.
        const QString right = lemmatize(blank.right, blank.tag);
        if (avoid.contains(w) || w == right || near_in_meaning(w, right, blank.word_class)) continue;
        const auto shown = blank.tag.isEmpty() ? std::optional<QString>(w) : in_form_of(w, blank.right, blank.tag, blank.word_class);
        if (shown && !avoid.contains(*shown)) return *shown;
    }
    return {};
}

// "let a corner of their lawns grow", "made the children laugh": a verb of letting, making or
// perceiving whose object a bare verb follows in its clause.
bool takes_a_bare_verb(const Sentence& s, int i) {
    static const QSet<QString> verbs = {"let", "make", "help", "have", "see", "watch", "hear", "feel", "notice"};
    if (!verbs.contains(s.tokens[i].lemma.toLower())) return false;
    for (int k = i + 2; k < s.tokens.size() && s.tokens[k].text != QLatin1String(","); ++k) {
        const Token& t = s.tokens[k];
        if (t.tag == QLatin1String("TO") || t.tag == QLatin1String("WDT") || t.tag == QLatin1String("WP")) return false;
        if ((t.tag == QLatin1String("VB") || t.tag == QLatin1String("VBP")) && s.tokens[k - 1].tag.startsWith(QLatin1String("NN"))) return true;
    }
    return false;
}

// The words of the point's sentence that can be blanked, those with a fitting opposite and the
// passage's key words first.
std::vector<WordSlot> blankable(const ItemContext& c, int t) {
    const Sentence& s = c.text.sentences()[t];
    std::vector<WordSlot> out;
    // The words of the claim: a concession left out of the summary has no blank, nor a word the
    // summary says again elsewhere (the "silk" a pronoun is named as), which would give it away.
    const ClaimCut claim = claim_cut(s);
    QStringList said;
    for (int i = claim.first; i <= claim.last; ++i)
        said << (claim.replacements.count(i) ? claim.replacements.at(i).toLower() : s.tokens[i].lemma.toLower());
    for (int i = claim.first; i <= claim.last; ++i) {
        const Token& tok = s.tokens[i];
        if (said.count(tok.lemma.toLower()) > 1) continue;
        // Not a verb a bare verb follows ("helped prepare", "let a corner of their lawns grow"): another
        // verb in its blank would not take it.
        if (!tok.is_content() || tok.fixed || tok.pos == QLatin1String("PROPN") || tok.pos == QLatin1String("ADV") ||
            (tok.pos == QLatin1String("VERB") && (keeps_its_word(s, i) || takes_a_bare_verb(s, i))))
            continue;
        out.push_back({t, i, tok.entry && tok.entry->sure ? tok.entry.get() : nullptr});
    }
    const QStringList keys = c.text.key_lemmas(8);
    auto rank = [&](const WordSlot& w) {
        const bool opposite = w.entry && !replacement_for(c.text, w, w.entry->antonyms).isEmpty();
        return (opposite ? 0 : 2) + (keys.contains(token_of(c.text, w).lemma.toLower()) ? 0 : 1);
    };
    std::stable_sort(out.begin(), out.end(), [&rank](const WordSlot& a, const WordSlot& b) { return rank(a) < rank(b); });
    return out;
}

// The point's sentence, -1 when it has too few words to blank: a summary of another sentence
// would sum up something else than the passage's point.
int summary_sentence_of(const ItemContext& c) {
    const int topic = c.text.topic_sentence();
    return blankable(c, topic).size() >= 2 ? topic : -1;
}

}  // namespace

QString build_요약(const ItemContext& c) {
    QString summary;
    int summary_sentence = -1;
    std::vector<SummaryBlank> blanks;
    if (!c.marks.summary.isEmpty()) {
        summary = c.marks.summary;
        for (int k = 0; k < 2; ++k) {
            const QString w = c.marks.summary_words[k];
            std::optional<LexEntry> e;
            for (const WordClass wc : {WordClass::Noun, WordClass::Adjective, WordClass::Verb, WordClass::Adverb})
                if (!e || e->antonyms.isEmpty())
                    if (auto found = word_entry(lemmatize(w, wc == WordClass::Noun ? QStringLiteral("NNS") : QStringLiteral("NN")), wc);
                        found && (!e || !found->antonyms.isEmpty()))
                        e = found;
            summary.replace(QStringLiteral("[[%1]]").arg(w), k == 0 ? QStringLiteral("(A)__________") : QStringLiteral("(B)__________"));
            blanks.push_back({w, e && !e->antonyms.isEmpty() ? e->antonyms.front() : QString(), e ? e->word_class : WordClass::Noun, {}});
        }
        static const QRegularExpression rest(QStringLiteral("\\[\\[(.*?)\\]\\]"));
        summary.replace(rest, QStringLiteral("\\1"));
    } else {
        // The point's sentence.
        const int t = summary_sentence_of(c);
        if (t < 0) return kErrorText;
        summary_sentence = t;
        const std::vector<WordSlot> known = blankable(c, t);
        WordSlot a = known[0], b = known[1];
        for (const WordSlot& k : known)
            if (std::abs(k.token - a.token) > 2) {
                b = k;
                break;
            }
        if (a.token > b.token) std::swap(a, b);
        // The rest of the sentence in other words where it can be, its verbs kept.
        std::map<int, QString> rep;
        const Sentence& s = c.text.sentences()[t];
        for (const WordSlot& k : known) {
            if (k.token == a.token || k.token == b.token || !k.entry || k.entry->word_class == WordClass::Verb ||
                keeps_its_word(s, k.token))
                continue;
            const QString other = replacement_for(c.text, k, k.entry->synonyms);
            if (!other.isEmpty()) rep[k.token] = other;
        }
        rep[a.token] = QStringLiteral("(A)__________");
        rep[b.token] = QStringLiteral("(B)__________");
        for (const auto& [token, text] : claim_cut(s).replacements) rep.emplace(token, text);
        static const QRegularExpression gap(QStringLiteral(" +(?=[ .,;!?])"));
        summary = capitalized(claim_of(with_replacements(s, rep).simplified().remove(gap))) + QLatin1Char('.');
        // Its pronouns named where the passage names them ("along city streets", never "along them").
        summary = standing_alone(c.text, t, summary, true).value_or(summary);
        for (const WordSlot& k : {a, b}) {
            const Token& tok = token_of(c.text, k);
            const QString opposite = k.entry ? replacement_for(c.text, k, k.entry->antonyms) : QString();
            // In lower case as the right word is, though the word opened the sentence ("Small" → "large").
            blanks.push_back({tok.lower, opposite.toLower(), word_class_of(tok.pos), tok.tag});
        }
    }
    QSet<QString> avoid{blanks[0].right, blanks[1].right, blanks[0].opposite, blanks[1].opposite};
    // Nor a word the summary itself holds.
    if (summary_sentence >= 0)
        for (const Token& t : c.text.sentences()[summary_sentence].tokens) avoid << t.lemma.toLower();
    auto opposite_of = [&](const SummaryBlank& x) {
        return x.opposite.isEmpty() ? other_word(c.text, x, avoid, c.rng) : x.opposite;
    };
    const QString a_wrong = opposite_of(blanks[0]);
    avoid << a_wrong;
    const QString b_wrong = opposite_of(blanks[1]);
    avoid << b_wrong;
    QStringList choices{blanks[0].right + QStringLiteral(" - ") + blanks[1].right,
                        a_wrong + QStringLiteral(" - ") + blanks[1].right, blanks[0].right + QStringLiteral(" - ") + b_wrong,
                        a_wrong + QStringLiteral(" - ") + b_wrong,
                        other_word(c.text, blanks[0], avoid, c.rng) + QStringLiteral(" - ") + other_word(c.text, blanks[1], avoid, c.rng)};
    choices.removeDuplicates();
    if (choices.size() < 5 || choices.contains(QStringLiteral(" - "))) return kErrorText;
    ChoiceItem item;
    const auto [order, answer] = shuffled_with_answer(choices, c.rng);
    item.choices = order;
    item.answers = {answer};
    for (const QString& choice : order)
        item.reasons << (choice == choices[0] ? QStringLiteral("정답. 글의 요지를 요약문에 바르게 옮겼다.")
                                              : QStringLiteral("오답. 글의 내용과 맞지 않는 낱말이 들어 있다."));
    return QStringLiteral("윗글의 내용을 한 문장으로 요약하고자 한다. 빈칸 (A), (B)에 들어갈 말로 가장 적절한 것은?\n") + summary +
           QStringLiteral("\n(A) - (B)\n") + numbered_choices(item.choices) + QStringLiteral("\n\nAnswer: ") +
           item.answer_numerals() + QStringLiteral("\n\n") + item.option_analysis();
}

}  // namespace sorvik::dev::items

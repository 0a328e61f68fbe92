// Items on one phrase or sentence of the passage: a blank among five phrases (빈칸추론), the
// meaning of a bracketed expression (함축의미), five underlined parts and what is said of them
// (밑줄의미). A part the teacher marked with [[ ]] is the one taken.
#include "devserver/items_builders.h"
#include "devserver/items_phrase_parts.h"
#include "devserver/items_restate.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace sorvik::dev::items {

Stretch stretch_of(const Text& text, const Phrase& p) {
    const Sentence& s = text.sentences()[p.sentence];
    const int start = s.start + s.tokens[p.first].start;
    const int end = s.start + s.tokens[p.last].end();
    return {start, end - start, text.plain().mid(start, end - start)};
}

// The plain passage with a stretch replaced.
QString plain_with(const Text& text, const Stretch& st, const QString& replacement) {
    return text.plain().left(st.start) + replacement + text.plain().mid(st.end());
}

std::optional<Stretch> marked_stretch(const ItemContext& c) {
    if (c.marks.double_brackets.empty()) return std::nullopt;
    const Marks::Span& m = c.marks.double_brackets.front();
    return Stretch{m.start, m.length, m.text};
}

// The phrase of the marked stretch: the tokens it covers in its sentence.
std::optional<Phrase> phrase_of(const Text& text, const Stretch& st) {
    const int s = text.sentence_at(st.start);
    if (s < 0) return std::nullopt;
    const Sentence& sentence = text.sentences()[s];
    int first = -1, last = -1;
    for (int t = 0; t < sentence.tokens.size(); ++t) {
        const int at = sentence.start + sentence.tokens[t].start;
        if (at < st.start || at >= st.end()) continue;
        if (first < 0) first = t;
        last = t;
    }
    if (first < 0) return std::nullopt;
    return Phrase{s, first, last, Phrase::Tail, sentence.span_text(first, last), last - first + 1};
}

// Candidates scored: the topic sentence, the passage's key words and the wanted kind count.
std::vector<Phrase> ranked_phrases(const ItemContext& c, int min_words, int max_words, Phrase::Kind preferred) {
    std::vector<Phrase> all = phrases(c.text, min_words, max_words);
    const int topic = c.text.topic_sentence();
    const QStringList keys = c.text.key_lemmas(6);
    std::vector<std::pair<int, int>> scored;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        const Phrase& p = all[i];
        int score = p.sentence == topic ? 4 : 0;
        if (p.kind == preferred) score += 2;
        for (int t = p.first; t <= p.last; ++t)
            score += keys.contains(c.text.sentences()[p.sentence].tokens[t].lemma.toLower()) ? 1 : 0;
        scored.emplace_back(-score, i);
    }
    std::stable_sort(scored.begin(), scored.end());
    std::vector<Phrase> out;
    for (const auto& [score, i] : scored) out.push_back(all[i]);
    return out;
}

// One of the best few; a re-issue takes the next.
int best_place(const ItemContext& c, const std::vector<Phrase>& ranked) {
    return c.turn(std::min<int>(4, static_cast<int>(ranked.size())));
}

namespace {

QSet<QString> content_lemmas(const Text& text, const Phrase& p) {
    QSet<QString> out;
    for (int t = p.first; t <= p.last; ++t) {
        const Token& tok = text.sentences()[p.sentence].tokens[t];
        if (tok.is_content()) out.insert(tok.lemma.toLower());
    }
    return out;
}

// The head noun (the last noun) of a phrase, empty when it has none.
QString head_noun(const Text& text, const Phrase& p) {
    const auto& tokens = text.sentences()[p.sentence].tokens;
    for (int t = p.last; t >= p.first; --t)
        if (tokens[t].tag.startsWith(QLatin1String("NN"))) return tokens[t].text;
    return {};
}

// Whether the head nouns of two noun phrases name one thing or one a kind of the other.
bool head_noun_kin(const Text& text, const Phrase& a, const Phrase& b) {
    const QString ha = head_noun(text, a), hb = head_noun(text, b);
    return !ha.isEmpty() && !hb.isEmpty() && one_a_kind_of_the_other(ha, hb);
}

// Phrases of other sentences that share no content word with the answer, the preferred kind first.
std::vector<Phrase> other_phrases(const ItemContext& c, const Phrase& answer, int min_words, int max_words) {
    std::vector<Phrase> out;
    const QSet<QString> own = content_lemmas(c.text, answer);
    std::vector<std::pair<Phrase::Kind, QSet<QString>>> taken;
    for (const Phrase& p : phrases(c.text, min_words, max_words)) {
        // "the second group" and "second group" say one thing: the first of them is taken.
        const std::pair<Phrase::Kind, QSet<QString>> mine{p.kind, content_lemmas(c.text, p)};
        if (std::find(taken.begin(), taken.end(), mine) != taken.end()) continue;
        taken.push_back(mine);
        // A phrase of the answer's sentence, or one that says much of what the answer says, could fit the blank too.
        const int shared = static_cast<int>(QSet<QString>(mine.second).intersect(own).size());
        if (p.sentence == answer.sentence || shared >= 2 || (shared == 1 && own.size() <= 2)) continue;
        // A noun that names a kind of the answer's, or the answer's kind, fits its blank as well
        // ("customers" in the blank of "people").
        if (answer.kind == Phrase::Noun && p.kind == Phrase::Noun && head_noun_kin(c.text, answer, p)) continue;
        out.push_back(p);
    }
    c.rng.shuffle(out);
    std::stable_sort(out.begin(), out.end(), [&answer](const Phrase& a, const Phrase& b) {
        return (a.kind == answer.kind) > (b.kind == answer.kind);
    });
    // One phrase a sentence first: two of one sentence read as one choice said twice. Then, for a
    // short passage, phrases apart from those taken.
    std::vector<Phrase> first, rest;
    for (const Phrase& p : out) {
        const bool seen = std::any_of(first.begin(), first.end(), [&p](const Phrase& q) { return q.sentence == p.sentence; });
        (seen ? rest : first).push_back(p);
    }
    for (const Phrase& p : rest)
        if (std::none_of(first.begin(), first.end(), [&p](const Phrase& q) {
                return q.sentence == p.sentence && q.first <= p.last && p.first <= q.last;
            }))
            first.push_back(p);
    return first;
}

QString ro(const QString& word) {
    const QString w = word.trimmed();
    if (!w.isEmpty() && (w.back() == QLatin1Char('l') || w.back() == QLatin1Char('L'))) return QStringLiteral("로");
    return particle(w, QStringLiteral("으로"), QStringLiteral("로"));
}

int clamped(int v, int low, int high) { return std::max(low, std::min(high, v)); }

}  // namespace

// ---- blank ----

namespace {
ChoiceItem blank_choices(const ItemContext& c, const Phrase& answer, const Stretch& st, int min_words, int max_words);
}  // namespace

ChoiceItem blank_item(const ItemContext& c) {
    ChoiceItem item;
    const int min_words = clamped(c.min_words(), 1, 20), max_words = clamped(c.max_words(), min_words, 25);
    std::optional<Phrase> answer;
    Stretch st;
    if (const auto marked = marked_stretch(c)) {
        answer = phrase_of(c.text, *marked);
        st = *marked;
    }
    std::vector<Phrase> ranked;
    int next = 0;
    if (!answer) {
        st = {};
        ranked = ranked_phrases(c, min_words, max_words, c.hard ? Phrase::Tail : Phrase::Noun);
        if (ranked.empty()) return item;
        next = best_place(c, ranked);
    }
    // The best phrase that gets five choices; the teacher's only, when marked.
    for (int tries = 0; tries < std::max<int>(1, static_cast<int>(ranked.size())); ++tries) {
        if (!ranked.empty()) {
            answer = ranked[(next + tries) % ranked.size()];
            st = stretch_of(c.text, *answer);
        }
        item = blank_choices(c, *answer, st, min_words, max_words);
        if (item.valid() || ranked.empty()) break;
    }
    return item;
}

namespace {

// The five choices of a blank: the answer (restated, unless the option keeps the original),
// its opposite, and phrases of the passage's other sentences.
ChoiceItem blank_choices(const ItemContext& c, const Phrase& answer, const Stretch& st, int min_words, int max_words) {
    ChoiceItem item;
    const bool restate = c.options.mode != 2;
    const QString original = st.text;
    QString right = restate ? restated(c.text, answer) : QString();
    if (right.isEmpty()) right = original;
    QStringList choices{right}, reasons{restate && right != original
                                            ? QStringLiteral("정답. 원문의 ‘%1’를 바꾸어 표현했다.").arg(original)
                                            : QStringLiteral("정답. 빈칸에 들어갈 원문의 표현이다.")};
    QSet<QString> seen{right.toLower()};
    auto add = [&](const QString& text, const QString& reason) {
        if (text.isEmpty() || seen.contains(text.toLower()) || choices.size() >= 5) return;
        seen.insert(text.toLower());
        choices << text;
        reasons << reason;
    };
    add(contradicted(c.text, answer, c.rng),
        QStringLiteral("오답. 원문의 ‘%1’%2 반대되는 의미이다.").arg(original, particle(original, QStringLiteral("과"), QStringLiteral("와"))));
    const int low = std::max(1, min_words - 1), high = max_words + 2;
    const QString answer_head = answer.kind == Phrase::Noun ? head_noun(c.text, answer) : QString();
    for (const Phrase& p : other_phrases(c, answer, low, high)) {
        QString shown = restate ? restated(c.text, p, Swap::AnyWord) : QString();
        // A swap may make a noun the answer's kind ("shoppers" said as "customers").
        static const QRegularExpression last_word(QStringLiteral("(\\p{L}+)\\W*$"));
        if (!shown.isEmpty() && !answer_head.isEmpty() && p.kind == Phrase::Noun &&
            one_a_kind_of_the_other(answer_head, last_word.match(shown).captured(1)))
            shown.clear();
        add(shown.isEmpty() ? p.text : shown,
            QStringLiteral("오답. 글의 다른 부분(‘%1’)의 표현으로 빈칸의 문맥에 맞지 않는다.").arg(quoted(c.text.sentences()[p.sentence].text, 6)));
    }
    if (choices.size() < 5) return item;
    const auto [order, at] = shuffled_with_answer(choices, c.rng);
    item.passage = plain_with(c.text, st, QStringLiteral("__________"));
    item.stem = QStringLiteral("Which of the following is the most appropriate for the blank?");
    item.choices = order;
    item.answers = {at};
    for (const QString& ch : order) item.reasons << reasons[choices.indexOf(ch)];
    item.explanation = original;  // the original expression
    return item;
}

}  // namespace

QString build_빈칸추론(const ItemContext& c) {
    const ChoiceItem item = blank_item(c);
    if (!item.valid()) return kErrorText;
    return item.passage + QLatin1Char('\n') + item.stem + QLatin1Char('\n') + numbered_choices(item.choices) +
           QStringLiteral("\n\nAnswer: ") + item.answer_numerals() + QStringLiteral("\nOriginal expression: <") +
           item.explanation + QStringLiteral(">\n\n") + item.option_analysis();
}

// ---- implied meaning ----

namespace {

// What a sentence says, as a choice: its claim (the clause it turns to, where it turns), a few
// words said in other words where the word list allows.
QString sentence_claim(const Text& text, int sentence) {
    return stated_claim(turned_claim_of(text.sentences()[sentence], restated_sentence(text, sentence)), 16);
}

// Whether the words of `part` stand in `text` in their order.
bool says_in_order(const QString& text, const QString& part) {
    const QStringList said = claim_words(text), own = claim_words(part);
    for (qsizetype i = 0; !own.isEmpty() && i + own.size() <= said.size(); ++i)
        if (said.mid(i, own.size()) == own) return true;
    return false;
}

// A clause cut after its joint ("and scientists use them"): a piece of a sentence, no claim.
bool opens_with_joint(const QString& text) {
    static const QRegularExpression joint(QStringLiteral("^(?:and|but|or|so|yet|nor) "), QRegularExpression::CaseInsensitiveOption);
    return joint.match(text).hasMatch();
}

// A sentence's claim as it stands, and the claim with one of its facts turned, in the order they
// are tried: a word of the sentence swapped for its opposite, its main verb denied (or its denial
// taken away), then the same on the claim alone, where the sentence's turn falls outside what the
// claim keeps. A turn that still says what the passage says is none: the sentence's own words, or
// its claim as the passage makes it or said otherwise ("Owls and hawks are both birds of prey, but
// they are built for …" turned in its first clause still claims "owls and hawks are built for …";
// "An owl's feathers, on the other hand, have …" turned outside its claim still says what they have).
QString own_claim(const Text& text, int sentence) { return stated_claim(point_claim(text, sentence), 16); }
QStringList turned_claims(const ItemContext& c, int sentence) {
    const Sentence& s = c.text.sentences()[sentence];
    const QString own = own_claim(c.text, sentence), restated = sentence_claim(c.text, sentence);
    QStringList out;
    // A turn that would break its clause (a denial put on an aside, "not A but B" taken apart) the
    // turns themselves never make.
    auto take = [&](const QString& turned) {
        const bool says = says_in_order(s.text, turned) || turned.compare(own, Qt::CaseInsensitive) == 0 ||
                          turned.compare(restated, Qt::CaseInsensitive) == 0;
        if (!turned.isEmpty() && !says && !opens_with_joint(turned) && !out.contains(turned)) out << turned;
    };
    take(stated_claim(turned_claim_of(s, contradicted_sentence(c.text, sentence, c.rng)), 16));
    take(stated_claim(turned_claim_of(s, negated_sentence(s)), 16));
    if (own.isEmpty()) return out;
    const Text claim(capitalized(own) + QLatin1Char('.'));
    if (claim.sentence_count() != 1) return out;
    auto claim_turn = [](const QString& turned) { return stated_claim(decapitalized(without_end_mark(turned)), 16); };
    take(claim_turn(negated_sentence(claim.sentences()[0])));
    take(claim_turn(contradicted_sentence(claim, 0, c.rng)));
    return out;
}

// The sentences that can give a wrong meaning: statements of the passage other than `own`, no
// question and no speech, in an order of the item's own.
std::vector<int> other_sentences(const ItemContext& c, int own) {
    std::vector<int> out;
    for (int i = 0; i < c.text.sentence_count(); ++i) {
        const QString& t = c.text.sentences()[i].text;
        if (i != own && !t.endsWith(QLatin1Char('?')) && !t.contains(QLatin1Char('"')) && !t.contains(QChar(0x201C))) out.push_back(i);
    }
    c.rng.shuffle(out);
    return out;
}

// The sentences whose claim can be asked, in order: the point's, those that restate it (a general
// claim sharing its words), then the passage's other general claims; never a detail.
std::vector<int> claim_sentences(const Text& text) {
    const int point = text.topic_sentence();
    const int view = reported_view(text).second;
    std::vector<int> out{point}, restating, other;
    auto whole = [&text](int i) {
        Phrase p;
        p.sentence = i;
        p.last = static_cast<int>(text.sentences()[i].tokens.size()) - 1;
        return content_lemmas(text, p);
    };
    const QSet<QString> point_words = whole(point);
    for (int i = 0; i < text.sentence_count(); ++i) {
        if (i == point || i == view || !states_a_claim(text, i)) continue;
        (whole(i).intersect(point_words).size() >= 2 ? restating : other).push_back(i);
    }
    out.insert(out.end(), restating.begin(), restating.end());
    // The closing claims first: an argument ends on what it holds.
    out.insert(out.end(), other.rbegin(), other.rend());
    // A passage told in the past (a history, a process) states its point in its opening or
    // closing sentence: those, where they hold no question and no number.
    for (const int i : {0, text.sentence_count() - 1}) {
        const Sentence& s = text.sentences()[i];
        const bool number = std::any_of(s.tokens.begin(), s.tokens.end(), [](const Token& t) {
            return t.tag == QLatin1String("CD") && t.lower != QLatin1String("one");
        });
        if (i != view && !number && !s.text.endsWith(QLatin1Char('?')) && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    }
    return out;
}

// The main verb of a claim's sentence: "The size of a place, it seems, matters …" — the verb of
// an aside between commas is not the main one.
int claim_verb(const Sentence& s) {
    int verb = main_verb(s);
    // "Notes written slowly by hand lead to …": a verb the tagger read as a noun after the
    // participle's phrase of the subject, which WordNet knows as a verb.
    const wordnet::Database* db = wordnet::Database::shared();
    if (verb < 0 && db && s.tokens.size() > 4 && s.tokens[1].tag == QLatin1String("VBN"))
        for (int k = 2; k + 1 < s.tokens.size(); ++k) {
            const bool between = s.tokens[k - 1].tag.startsWith(QLatin1String("NN")) &&
                                 (s.tokens[k + 1].tag == QLatin1String("TO") || s.tokens[k + 1].tag == QLatin1String("IN"));
            if (s.tokens[k].tag == QLatin1String("NN") && between && db->has(s.tokens[k].lower, wordnet::Pos::Verb)) return k;
        }
    if (verb >= 2 && verb + 2 < s.tokens.size() && s.tokens[verb - 1].tag == QLatin1String("PRP") && s.tokens[verb - 2].text == QLatin1String(",") &&
        s.tokens[verb + 1].text == QLatin1String(","))
        verb += 2;
    return verb;
}

// Where the claim's tokens [first, last] hold it: its main verb.
struct ClaimSpan {
    int sentence = 0, first = 0, last = 0, verb = -1;
};

// The passage's phrases within the claim after its main verb, no number, none that ends on a word
// leaning on what follows ("starting later instead"); those that close the claim, of three to eight
// words, open where a predicate or complement does, or are said otherwise in the key first.
std::vector<Phrase> scored_phrases(const ItemContext& c, const ClaimSpan& span, const QString& key) {
    const Sentence& s = c.text.sentences()[span.sentence];
    static const QSet<QString> leaning = {"instead", "rather", "also", "too", "then", "even", "only", "just"};
    static const QSet<QString> open_tags = {"IN", "DT", "CC", "TO", "MD", "PRP$", "WDT", "WP", "RP"};
    static const QSet<QString> openers = {"not", "but", "than", "to", "that", "whether", "when", "is", "are"};
    std::vector<std::pair<int, Phrase>> scored;
    for (const Phrase& p : phrases(c.text, 2, 9)) {
        if (p.sentence != span.sentence || p.first < span.first || p.last > span.last || p.first < std::max(span.verb, span.first)) continue;
        if (span.verb < 0 && p.kind == Phrase::Noun && p.first == span.first) continue;
        bool number = false, content = false;
        for (int t = p.first; t <= p.last; ++t) {
            number = number || (s.tokens[t].tag == QLatin1String("CD") && s.tokens[t].lower != QLatin1String("one"));
            content = content || (s.tokens[t].is_content() && s.tokens[t].pos != QLatin1String("ADV"));
        }
        const Token& end = s.tokens[p.last];
        if (number || !content || leaning.contains(end.lower) || open_tags.contains(end.tag)) continue;
        const Token& before = s.tokens[std::max(0, p.first - 1)];
        const bool opens = p.first == span.verb || before.tag.startsWith(QLatin1String("VB")) || before.tag == QLatin1String("MD") ||
                           openers.contains(before.lower);
        const int score = (p.last == span.last ? 3 : 0) + (p.words >= 3 && p.words <= 8 ? 2 : 0) + (opens ? 2 : 0) +
                          (says_in_order(key, p.text) ? 0 : 1);
        scored.emplace_back(-score, p);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Phrase> out;
    for (const auto& [score, p] : scored) out.push_back(p);
    return out;
}

// Where each complement of the claim opens: after the "but" of a contrast, at "only when", at the
// verb of a second main clause after ", so" or ", and" (after it where it is a modal or "is"),
// after the main verb where it is a modal or "is", at the main verb.
std::vector<int> complement_openings(const Sentence& s, const ClaimSpan& span) {
    std::vector<int> opens;
    const int from = std::max(span.verb, span.first);
    for (int t = span.last - 1; t > from; --t)
        if (s.tokens[t].lower == QLatin1String("but")) opens.push_back(t + 1);
    for (int t = from; t < span.last; ++t)
        if (s.tokens[t].lower == QLatin1String("only") && (s.tokens[t + 1].lower == QLatin1String("when") || s.tokens[t + 1].lower == QLatin1String("if")))
            opens.push_back(t);
    static const QSet<QString> joints = {"so", "and", "yet"};
    static const QSet<QString> subordinate = {"when", "while", "that", "what", "whether", "how", "if", "who", "which", "because", "unless", "where"};
    auto verb_at = [&s, &opens](int k) {
        const Token& v = s.tokens[k];
        if (v.tag != QLatin1String("MD") && v.tag != QLatin1String("VBZ") && v.tag != QLatin1String("VBP") && v.tag != QLatin1String("VBD")) return false;
        if (v.tag == QLatin1String("MD") || v.lemma.toLower() == QLatin1String("be")) opens.push_back(k + 1);
        opens.push_back(k);
        return true;
    };
    for (int t = from + 1; t + 1 < span.last; ++t) {
        if (s.tokens[t].text != QLatin1String(",") || !joints.contains(s.tokens[t + 1].lower)) continue;
        for (int k = t + 2; k <= span.last && !subordinate.contains(s.tokens[k].lower); ++k)
            if (verb_at(k)) break;
    }
    if (span.verb >= 0 && !verb_at(span.verb)) opens.push_back(span.verb);
    // "made it possible for ordinary shops to sell …": the infinitive of "for X to" holds the claim.
    for (int t = from + 2; t + 1 < span.last; ++t)
        if (s.tokens[t].tag == QLatin1String("TO") && s.tokens[t + 1].tag == QLatin1String("VB"))
            for (int k = t - 1; k >= std::max(from, t - 4); --k)
                if (s.tokens[k].lower == QLatin1String("for")) {
                    opens.push_back(t + 1);
                    break;
                }
    return opens;
}

// The complement from token `from` to the claim's end (or, with `to_comma`, to a comma inside it:
// "look first at when and how lunch is served, not only …"), of three to `longest` words and no
// number; nullopt for a verb of a clause inside a noun phrase ("the quiet space it needs …").
std::optional<Phrase> complement_from(const Sentence& s, const ClaimSpan& span, int from, bool to_comma, int longest) {
    if (from < span.first || from > span.last || from < span.verb) return std::nullopt;
    if (s.tokens[from].lower == QLatin1String("not")) ++from;
    if (from >= 2 && s.tokens[from - 1].tag == QLatin1String("PRP") && s.tokens[from - 2].tag.startsWith(QLatin1String("NN"))) return std::nullopt;
    Phrase p;
    p.sentence = span.sentence;
    p.first = from;
    p.kind = Phrase::Tail;
    p.words = 0;
    int end = from;
    for (; end <= span.last; ++end) {
        // "rare, dramatic efforts": a comma between adjectives ends nothing.
        const bool between_adjectives = end > from && end < span.last && s.tokens[end - 1].tag.startsWith(QLatin1String("JJ")) &&
                                        s.tokens[end + 1].tag.startsWith(QLatin1String("JJ"));
        if (s.tokens[end].text == QLatin1String(",") && !between_adjectives) {
            if (!to_comma) return std::nullopt;
            break;
        }
        p.words += s.tokens[end].is_word() ? 1 : 0;
        if (s.tokens[end].tag == QLatin1String("CD") && s.tokens[end].lower != QLatin1String("one")) return std::nullopt;
    }
    p.last = end - 1;
    p.text = s.span_text(from, p.last);
    if (p.words < 3 || p.words > longest) return std::nullopt;
    return p;
}

// The phrases of a sentence that carry its claim, the best first: the complements that close it,
// then the passage's phrases within it (claim_phrases never gives the subject alone); a claim
// whose phrases all run longer gives its predicate whole.
std::vector<Phrase> claim_phrases(const ItemContext& c, int sentence, const QString& key) {
    const Sentence& s = c.text.sentences()[sentence];
    const ClaimCut cut = claim_cut(s);
    ClaimSpan span{sentence, cut.first, cut.last, claim_verb(s)};
    while (span.last > span.first && s.tokens[span.last].pos == QLatin1String("PUNCT")) --span.last;
    std::vector<Phrase> out;
    auto add = [&out](const std::optional<Phrase>& p) {
        if (p && std::none_of(out.begin(), out.end(), [&p](const Phrase& q) { return q.first == p->first && q.last == p->last; }))
            out.push_back(*p);
    };
    const std::vector<int> opens = complement_openings(s, span);
    for (const bool to_comma : {false, true})
        for (const int from : opens) add(complement_from(s, span, from, to_comma, 11));
    for (const Phrase& p : scored_phrases(c, span, key)) out.push_back(p);
    if (out.empty() && span.verb >= 0)
        add(complement_from(s, span, s.tokens[span.verb].tag == QLatin1String("MD") ? span.verb + 1 : span.verb, true, 14));
    return out;
}

// In a passage that compares two kinds named together in its point ("Owls and hawks are both …"),
// the claims of its other sentences about one of them said of the other: what the passage says of
// a hawk, said of an owl, is plainly no meaning of the expression. Each with the sentence it turns.
std::vector<std::pair<int, QString>> claims_of_the_other_kind(const Text& text, int own) {
    std::vector<std::pair<int, QString>> out;
    const Sentence& point = text.sentences()[text.topic_sentence()];
    QString one, other;
    for (int i = 1; i + 1 < point.tokens.size() && one.isEmpty(); ++i) {
        const Token &a = point.tokens[i - 1], &b = point.tokens[i + 1];
        // The sentence's first word may be read as a name ("Owls/NNP"): a noun ending in "s" there.
        const auto plural_noun = [](const Token& t) {
            return t.tag == QLatin1String("NNS") || t.tag == QLatin1String("NNPS") ||
                   (t.tag.startsWith(QLatin1String("NN")) && t.lower.endsWith(QLatin1Char('s')) && lemmatize(t.lower, QStringLiteral("NNS")) != t.lower);
        };
        if (point.tokens[i].lower == QLatin1String("and") && plural_noun(a) && plural_noun(b) && i - 1 <= 1) {
            one = lemmatize(a.lower, QStringLiteral("NNS"));
            other = lemmatize(b.lower, QStringLiteral("NNS"));
        }
    }
    if (one.isEmpty() || one == other) return out;
    static const QRegularExpression opening(QStringLiteral("^(a|an|the) ([a-z]+)\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int k = 0; k < text.sentence_count(); ++k) {
        if (k == own || k == text.topic_sentence()) continue;
        const QString claim = own_claim(text, k);
        const auto m = opening.match(claim);
        if (!m.hasMatch()) continue;
        const QString noun = m.captured(2).toLower();
        const QString swapped = noun == one ? other : noun == other ? one : QString();
        if (swapped.isEmpty() || pronoun_names_nothing(claim)) continue;
        QString article = m.captured(1).toLower();
        if (article != QLatin1String("the")) article = QStringLiteral("aeiou").contains(swapped.front()) ? QStringLiteral("an") : QStringLiteral("a");
        out.emplace_back(k, article + QLatin1Char(' ') + swapped + claim.mid(m.capturedEnd(0)));
    }
    return out;
}

// The item on one expression and the meaning keyed for it. A wrong choice is plainly no meaning of
// the expression: its sentence's claim turned, another claim of the passage with a fact turned,
// which the passage says is not so, or the view the passage turns from. A claim of the passage as
// it stands is never one: it may be the passage's own explanation of the expression, a second
// right answer.
ChoiceItem implied_on(const ItemContext& c, const Phrase& phrase, const Stretch& st, const QString& meaning) {
    ChoiceItem item;
    const int own = phrase.sentence;
    if (meaning.isEmpty()) return item;
    QStringList choices{meaning},
        reasons{QStringLiteral("정답. ‘%1’%2 이 글에서 ‘%3’라는 뜻을 담고 있다.")
                    .arg(st.text, particle(st.text, QStringLiteral("은"), QStringLiteral("는")), quoted(c.text.sentences()[own].text, 10))};
    // No claim of the passage as it makes it, of any sentence.
    QSet<QString> seen{meaning.toLower(), st.text.toLower()};
    for (int k = 0; k < c.text.sentence_count(); ++k) seen.insert(own_claim(c.text, k).toLower());
    // A wrong choice names what it speaks of: one opened by "it" or "they" for what another sentence
    // named, or saying "it" or "them" for nothing it names, is taken only where the passage gives
    // too few others.
    static const QRegularExpression pronoun_subject(
        QStringLiteral("^(?:it|they|he|she) (?!(?:is|was) (?:true|false|often|commonly|widely|generally|said|believed|thought)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<QString, QString>> leaning;
    auto add = [&](const QString& text, const QString& reason) {
        if (text.isEmpty() || seen.contains(text.toLower()) || choices.size() >= 5) return;
        if (!choices.isEmpty() && (pronoun_subject.match(text).hasMatch() || pronoun_names_nothing(text))) {
            if (std::none_of(leaning.begin(), leaning.end(), [&text](const auto& l) { return l.first == text; })) leaning.emplace_back(text, reason);
            return;
        }
        seen.insert(text.toLower());
        choices << text;
        reasons << reason;
    };
    std::vector<std::pair<int, QStringList>> turns{{own, turned_claims(c, own)}};
    if (!turns.front().second.isEmpty()) {
        add(turns.front().second.front(), QStringLiteral("오답. ‘%1’의 내용과 반대된다.").arg(quoted(c.text.sentences()[own].text, 8)));
        turns.front().second.removeFirst();
    }
    if (const auto [view, at] = reported_view(c.text); at >= 0 && at != own)
        add(view, QStringLiteral("오답. 글이 받아들이지 않는 통념(‘%1’)이다.").arg(quoted(c.text.sentences()[at].text, 6)));
    // One turn of each claim first; a short passage gives further turns of its claims.
    for (const int k : other_sentences(c, own)) turns.emplace_back(k, turned_claims(c, k));
    for (int round = 0; round < 4 && choices.size() < 5; ++round)
        for (const auto& [k, turned] : turns) {
            if (round >= turned.size()) continue;
            add(turned[round], k == own ? QStringLiteral("오답. ‘%1’의 내용과 반대된다.").arg(quoted(c.text.sentences()[own].text, 8))
                                        : QStringLiteral("오답. 글의 ‘%1’와 맞지 않는 내용이다.").arg(quoted(c.text.sentences()[k].text, 6)));
        }
    for (const auto& [k, said] : claims_of_the_other_kind(c.text, own))
        add(said, QStringLiteral("오답. 글의 ‘%1’는 다른 쪽에 대한 내용이다.").arg(quoted(c.text.sentences()[k].text, 6)));
    for (const auto& [text, reason] : leaning)
        if (choices.size() < 5 && !seen.contains(text.toLower())) {
            seen.insert(text.toLower());
            choices << text;
            reasons << reason;
        }
    if (choices.size() < 5) return item;
    const auto [order, at] = shuffled_with_answer(choices, c.rng);
    item.passage = plain_with(c.text, st, QStringLiteral("[[") + st.text + QStringLiteral("]]"));
    item.stem = QStringLiteral("Which of the following is the most appropriate meaning of the bracketed expression?");
    item.choices = order;
    item.answers = {at};
    for (const QString& ch : order) item.reasons << reasons[choices.indexOf(ch)];
    return item;
}

}  // namespace

ChoiceItem implied_item(const ItemContext& c) {
    // The teacher's expression, and only it, where one is marked: its sentence said as far
    // otherwise as it can be.
    if (const auto marked = marked_stretch(c)) {
        const auto phrase = phrase_of(c.text, *marked);
        if (!phrase) return {};
        const auto key = implied_key(c.text, phrase->sentence, true);
        return implied_on(c, *phrase, *marked, key ? key->text : sentence_claim(c.text, phrase->sentence));
    }
    // Else a phrase that carries the point's claim, the key that claim said otherwise; where the
    // point cannot be said so, a sentence that restates it, then another claim of the passage. A
    // re-issue takes the next phrase of the same sentence.
    // The forms that say a claim otherwise first; the subject set apart ("it is X that …") on the
    // point itself, and on the other claims only where no form takes any of them.
    const int point = c.text.topic_sentence();
    for (const bool cleft_too : {false, true})
        for (const int sentence : claim_sentences(c.text)) {
            if (cleft_too && sentence == point) continue;
            const auto key = implied_key(c.text, sentence, cleft_too || sentence == point);
            if (!key || !key->sound()) continue;
            const std::vector<Phrase> ranked = claim_phrases(c, sentence, key->text);
            const int size = static_cast<int>(ranked.size());
            const int start = size == 0 ? 0 : c.variant % std::min(2, size);
            for (int tries = 0; tries < size; ++tries) {
                const Phrase& phrase = ranked[(start + tries) % size];
                const ChoiceItem item = implied_on(c, phrase, stretch_of(c.text, phrase), key->text);
                if (item.valid()) return item;
            }
        }
    return {};
}

QString build_함축의미(const ItemContext& c) {
    const ChoiceItem item = implied_item(c);
    if (!item.valid()) return kErrorText;
    return item.passage + QLatin1Char('\n') + item.stem + QLatin1Char('\n') + numbered_choices(item.choices) +
           QStringLiteral("\n\nAnswer: ") + item.answer_numerals() + QStringLiteral("\n\n") + item.option_analysis();
}

// ---- underlined parts ----

namespace {

struct Part {
    Phrase phrase;
    WordSlot word;
};

// The list's meaning of a word when it has only one; empty when it has several (which of them
// the passage uses the list does not say).
QString single_meaning(const QString& korean) { return korean.contains(QLatin1Char(',')) ? QString() : korean.trimmed(); }

// Five underlined parts, each with a word of a sure sense that the list holds (with one meaning,
// or in a part that can be said in other words), the words all
// different, from different sentences where there are enough.
std::vector<Part> underlined_parts(const ItemContext& c) {
    std::vector<Part> parts;
    QSet<int> sentences_used;
    QSet<QString> words_used;
    // Parts of two to five words; on a short passage single words too.
    std::vector<Phrase> pool = phrases(c.text, c.text.sentence_count() < 6 ? 1 : 2, 5);
    c.rng.shuffle(pool);
    for (int round = 0; round < 2 && parts.size() < 5; ++round)
        for (const Phrase& p : pool) {
            if (parts.size() >= 5) break;
            if (round == 0 && sentences_used.contains(p.sentence)) continue;
            const bool overlaps = std::any_of(parts.begin(), parts.end(), [&p](const Part& q) {
                return q.phrase.sentence == p.sentence && q.phrase.first <= p.last && p.first <= q.phrase.last;
            });
            if (overlaps) continue;
            const Sentence& s = c.text.sentences()[p.sentence];
            for (int t = p.first; t <= p.last; ++t) {
                const Token& tok = s.tokens[t];
                const LexEntry* e = tok.is_content() && tok.entry && tok.entry->sure ? tok.entry.get() : nullptr;
                if (!e || e->korean.isEmpty() || words_used.contains(e->word)) continue;
                if (single_meaning(e->korean).isEmpty() && restated(c.text, p).isEmpty()) continue;
                parts.push_back({p, {p.sentence, t, e}});
                sentences_used.insert(p.sentence);
                words_used.insert(e->word);
                break;
            }
        }
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.phrase.sentence != b.phrase.sentence ? a.phrase.sentence < b.phrase.sentence : a.phrase.first < b.phrase.first;
    });
    return parts;
}

// The meanings of a list entry ("창, 창문" → 창, 창문).
QStringList meanings_of(const QString& korean) {
    QStringList out;
    for (const QString& m : korean.split(QLatin1Char(','), Qt::SkipEmptyParts)) out << m.trimmed();
    return out;
}

// Whether two entries share a meaning, or one's meaning holds the other's ("비용" in "비용이 들다":
// the noun and the verb of one idea).
bool shares_a_meaning(const QString& a, const QString& b) {
    const QStringList mine = meanings_of(a), theirs = meanings_of(b);
    return std::any_of(mine.begin(), mine.end(), [&theirs](const QString& m) {
        return std::any_of(theirs.begin(), theirs.end(), [&m](const QString& t) { return m.contains(t) || t.contains(m); });
    });
}

// A meaning a student could take for the word in its sentence, for the statement that is wrong:
// the list's meaning of the same word in another class ("light" as 가벼운 for the noun), else the
// meaning of a word of the same kind ("door" 문 for "window"), the closest kind first. Never one
// the word has in the list, nor that of a word close in meaning; empty when there is none.
QString other_meaning(const ItemContext& c, const LexEntry& e) {
    auto far_enough = [&e](const KoreanWord& k) {
        return !k.korean.isEmpty() && !shares_a_meaning(k.korean, e.korean) && !e.synonyms.contains(k.word);
    };
    for (const WordClass wc : {WordClass::Noun, WordClass::Verb, WordClass::Adjective, WordClass::Adverb}) {
        if (wc == e.word_class) continue;
        const KoreanWord* k = held_word(e.word, wc);
        if (k && k->word_class == wc && far_enough(*k)) return meanings_of(k->korean).front();
    }
    std::vector<const KoreanWord*> near;
    for (const QString& w : sister_words(e)) {
        const KoreanWord* k = held_word(w, e.word_class);
        if (k && k->word_class == e.word_class && far_enough(*k)) near.push_back(k);
        if (near.size() >= 3) break;
    }
    return near.empty() ? QString() : meanings_of(near[c.rng.below(static_cast<int>(near.size()))]->korean).front();
}

QString meaning_line(const QString& word, const QString& meaning) {
    return QStringLiteral("‘%1’%2 %3 뜻으로 쓰였다.").arg(word, particle(word, QStringLiteral("은"), QStringLiteral("는")), meaning_phrase(meaning));
}

}  // namespace

namespace {

// The part of the five to say wrongly: one that can be turned, else one whose word has a meaning
// to mistake (`mistaken`); -1 when none of them has either.
int wrong_part(const ItemContext& c, const std::vector<Part>& parts, QString& mistaken) {
    std::vector<int> order{0, 1, 2, 3, 4};
    c.rng.shuffle(order);
    for (const int i : order)
        if (!contradicted(c.text, parts[i].phrase, c.rng).isEmpty()) return i;
    for (const int i : order) {
        mistaken = other_meaning(c, *parts[i].word.entry);
        if (!mistaken.isEmpty()) return i;
    }
    return -1;
}

}  // namespace

QString build_밑줄의미(const ItemContext& c) {
    // Five other parts where none of those drawn can be said wrongly.
    std::vector<Part> parts;
    QString mistaken;
    int wrong = -1;
    for (int tries = 0; tries < 4 && wrong < 0; ++tries) {
        parts = underlined_parts(c);
        if (parts.size() < 5) return kErrorText;
        wrong = wrong_part(c, parts, mistaken);
    }
    if (wrong < 0) return kErrorText;
    QStringList choices;
    QString why;
    for (int i = 0; i < 5; ++i) {
        const Part& part = parts[i];
        const QString mark = QString(QChar(0x24D0 + i));  // ⓐ …
        const QString word = token_of(c.text, part.word).text;
        const QString meaning = single_meaning(part.word.entry->korean);
        const QString restate = restated(c.text, part.phrase);
        QString line;
        if (i != wrong) {
            if (!restate.isEmpty() && (meaning.isEmpty() || c.rng.chance(50)))
                line = QStringLiteral("‘%1’%2 바꾸어 쓸 수 있다.").arg(restate, ro(restate));
            else if (!meaning.isEmpty())
                line = meaning_line(word, meaning);
            else
                line = QStringLiteral("‘%1’%2 바꾸어 쓸 수 있다.").arg(restate, ro(restate));
        } else if (const QString turned = contradicted(c.text, part.phrase, c.rng); !turned.isEmpty()) {
            line = QStringLiteral("‘%1’%2 바꾸어 쓸 수 있다.").arg(turned, ro(turned));
            why = QStringLiteral("%1의 ‘%2’%3 ‘%4’%5 반대되는 뜻이 되므로 %6의 설명은 적절하지 않다.")
                      .arg(mark, turned, particle(turned, QStringLiteral("은"), QStringLiteral("는")), part.phrase.text,
                           particle(part.phrase.text, QStringLiteral("과"), QStringLiteral("와")), circled(i + 1));
        } else {
            const QString other = mistaken.isEmpty() ? other_meaning(c, *part.word.entry) : mistaken;
            if (other.isEmpty()) return kErrorText;
            line = meaning_line(word, other);
            why = QStringLiteral("%1의 ‘%2’%3 %4 뜻이므로 %5의 설명은 적절하지 않다.")
                      .arg(mark, word, particle(word, QStringLiteral("은"), QStringLiteral("는")),
                           meaning_phrase(part.word.entry->korean), circled(i + 1));
        }
        choices << mark + QStringLiteral(": ") + line;
    }
    if (QSet<QString>(choices.begin(), choices.end()).size() != 5) return kErrorText;
    std::map<std::pair<int, int>, QString> rep;
    QStringList sentences;
    for (int s = 0; s < c.text.sentence_count(); ++s) {
        const Sentence& sentence = c.text.sentences()[s];
        QString text = sentence.text;
        for (int i = 4; i >= 0; --i) {
            const Phrase& p = parts[i].phrase;
            if (p.sentence != s) continue;
            const int start = sentence.tokens[p.first].start, end = sentence.tokens[p.last].end();
            text.replace(start, end - start, QString(QChar(0x24D0 + i)) + QLatin1Char('[') + p.text + QLatin1Char(']'));
        }
        sentences << text;
    }
    return sentences.join(QLatin1Char(' ')) + QStringLiteral("\nWhich of the following interpretations of ⓐ-ⓔ is NOT correct?\n") +
           numbered_choices(choices) + QStringLiteral("\n\nAnswer: ") + circled(wrong + 1) + QStringLiteral("\n\nExplanation: ") +
           why + QStringLiteral(" 나머지는 밑줄 친 부분의 뜻을 바르게 설명한다.");
}

}  // namespace sorvik::dev::items

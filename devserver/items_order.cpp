// Items on the passage's flow: the order of its parts (순서), the place of a sentence taken
// out (삽입), a sentence added that leaves its topic (무관한문장), and its connectives (연결어).
#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// Returned by build_순서 in place of an item when order_parts fails, in the easy and the hard form
// alike; the other builders here give kErrorText or a message of their own.
const QString kTooFew = QStringLiteral("문제 미출제 (문장 수 부족)");

// The given text and the parts in their true order: the teacher's cuts when there are as many
// as the question needs, else the sentences after the first, shared out evenly.
bool order_parts(const ItemContext& c, int parts, QString& given, QStringList& pieces) {
    // The cuts count only when there are exactly `parts` of them; one more or one fewer and they
    // are passed over for the even sharing below. The easy order item asks for 3 and the hard one
    // for 4, so the same marks can serve one and not the other.
    if (static_cast<int>(c.marks.cuts.size()) == parts) {
        const QString& plain = c.text.plain();
        // A sorted copy, since the context is const and each piece ends where the next cut begins.
        // Cuts at 120, 260 and 400 in a text of 520 characters give 0-120 as the given text and
        // 120-260, 260-400 and 400-520 as the pieces.
        std::vector<int> cuts = c.marks.cuts;
        std::sort(cuts.begin(), cuts.end());
        given = plain.left(cuts.front()).trimmed();
        for (int i = 0; i < parts; ++i) {
            const int end = i + 1 < parts ? cuts[i + 1] : static_cast<int>(plain.size());
            pieces << plain.mid(cuts[i], end - cuts[i]).trimmed();
        }
        // A cut at the very start leaves no given text, and two cuts at one place leave an empty
        // piece. Either fails the whole item: there is no falling back to the sentences once the
        // cuts were taken.
        return !given.isEmpty() && std::none_of(pieces.begin(), pieces.end(), [](const QString& p) { return p.isEmpty(); });
    }
    // One sentence for the given text and at least one for each part: three parts need 4
    // sentences, four parts need 5.
    const int n = c.text.sentence_count();
    if (n < parts + 1) return false;
    given = c.text.sentences()[0].text;
    int next = 1;
    for (int i = 0; i < parts; ++i) {
        // The first (n - 1) % parts groups take one sentence more. With 9 sentences and 3 parts, 8
        // are shared out as 3, 3 and 2. The sizes add up to n - 1, so `next` stops at the end of
        // the passage and no sentence is lost or used twice.
        const int size = (n - 1) / parts + (i < (n - 1) % parts ? 1 : 0);
        QStringList group;
        for (int k = 0; k < size; ++k) group << c.text.sentences()[next++].text;
        pieces << group.join(QLatin1Char(' '));
    }
    return true;
}

QString label(QChar letter) { return QStringLiteral("(%1)").arg(letter); }

// Spells an order out for print: "BAC" becomes "(B) - (A) - (C)".
QString order_text(const QString& letters) {
    QStringList out;
    for (const QChar l : letters) out << label(l);
    return out.join(QStringLiteral(" - "));
}

// The parts printed under their letters in letter order; `letters` gives the letter of each
// part in its true order.
QString lettered_parts(const QStringList& pieces, const QString& letters) {
    // With letters "BCA" the first true part is printed as (B), the second as (C) and the third as
    // (A), so line (A) shows pieces[2]. Reading the letters from left to right gives the true
    // order back, which is why the same string also serves as the answer. `letters` must hold each
    // letter from A up to the number of pieces, or indexOf finds no place.
    QStringList lines;
    for (QChar l = QLatin1Char('A'); l.unicode() < 'A' + pieces.size(); l = QChar(l.unicode() + 1))
        lines << label(l) + QLatin1Char(' ') + pieces[letters.indexOf(l)];
    return lines.join(QLatin1Char('\n'));
}

// Walks the pieces in their true order, not in the printed one, so the arrows spell out the answer
// with a few words of each part beside its letter.
QString link_reason(const QStringList& pieces, const QString& letters) {
    QStringList steps;
    for (int i = 0; i < pieces.size(); ++i) steps << label(letters[i]) + QStringLiteral(" ‘") + quoted(pieces[i], 5) + QStringLiteral("’");
    return steps.join(QStringLiteral(" → ")) + QStringLiteral(": 앞 단락의 끝과 뒤 단락의 처음이 자연스럽게 이어지는 순서이다.");
}

}  // namespace

// The three-part item with five orders to choose from. When the passage can't be split it comes
// back unfilled, so a caller has to ask valid() before printing it.
ChoiceItem order_item(const ItemContext& c) {
    ChoiceItem item;
    QString given;
    QStringList pieces;
    if (!order_parts(c, 3, given, pieces)) return item;
    // Five of the six orders of three letters. ABC is left out because it would print the parts
    // already in their true order.
    static const QStringList orders = {QStringLiteral("ACB"), QStringLiteral("BAC"), QStringLiteral("BCA"),
                                       QStringLiteral("CAB"), QStringLiteral("CBA")};
    // One index does two jobs: it picks the lettering of the parts and the choice that is right.
    // The choices themselves stay in this fixed order, so the lettering must come from
    // orders[answer] and from nowhere else.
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
    // The easy form offers choices over three parts; the hard one has four parts and no choices,
    // and its answer is the order written out.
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
    // Steps through the 24 orders in dictionary order from ABCD. A turn of 0 takes one step, to
    // ABDC; a turn of 22 takes 23, to DCBA. One more step would wrap round to ABCD, the order that
    // gives the answer away.
    for (int k = c.turn(23) + 1; k > 0; --k) std::next_permutation(letters.begin(), letters.end());
    return given + QLatin1Char('\n') + lettered_parts(pieces, letters) + QStringLiteral("\n\nAnswer: ") +
           order_text(letters) + QStringLiteral("\n\n1. Option Analysis:\n") + link_reason(pieces, letters);
}

// ---- insertion ----

namespace {

// Finds the first marked sentence that can be taken out. A mark in the opening sentence is passed
// over, since every gap of the item stands after some sentence; -1 leaves the choice to
// insertion_item.
int marked_sentence(const ItemContext& c) {
    for (const Marks::Span& span : c.marks.double_brackets) {
        const int s = c.text.sentence_at(span.start);
        if (s > 0) return s;
    }
    return -1;
}

// A sentence that leans on the one before it: it opens with a connective or a word that points back.
bool leans_back(const Sentence& s) {
    // Tells by the opening words alone, with their capital letter. The \b keeps "It" from matching
    // "Items"; "Its" still matches through its own entry.
    static const QRegularExpression re(
        QStringLiteral("^(This|These|That|Those|They|It|Such|He|She|Their|Its|However|But|Yet|Still|Instead|Then|As a result|"
                       "Therefore|Thus|For example|For instance|In addition|Moreover|In fact|Even so)\\b"));
    return re.match(s.text).hasMatch();
}

}  // namespace

ChoiceItem insertion_item(const ItemContext& c) {
    ChoiceItem item;
    const int n = c.text.sentence_count();
    // Taking one sentence out of six leaves five, and five sentences have just the five gaps the
    // choices need.
    if (n < 6) return item;
    int removed = marked_sentence(c);
    if (removed < 1) {
        // The two lists split sentences 1 to n - 1, so `any` is used only when it holds all of
        // them, and the pool is never empty. A sentence that leans back is preferred, as its place
        // can be told from the one before it.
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
    // The right gap has the number `removed`, as the sentence goes back after rest[removed - 1].
    // With 10 sentences and the one at index 7 taken out, m is 9, low is 3 and high is 5, so the
    // window opens at gap 3, 4 or 5. Opened at 4 it covers gaps 4 to 8, and the answer is the
    // fourth, ④. As m is at least 5 and `removed` at most m, high is never below low.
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
    // Counted from 0 within the window, between 0 and 4; the printed number is one higher.
    const int answer = removed - window;
    for (int i = 0; i < 5; ++i) item.choices << circled(i + 1);
    item.answers = {answer};
    QStringList wrong;
    for (int i = 0; i < 5; ++i)
        if (i != answer) wrong << circled(i + 1);
    // rest[removed] is the sentence that followed the one taken out. When the last sentence was
    // taken, `removed` equals m and there is none to quote, so the reason says that it closes the
    // passage.
    const QString link = removed < m ? QStringLiteral("에 이어지고, 뒤 문장 ‘%1’로 연결된다").arg(quoted(rest[removed], 6))
                                     : QStringLiteral("에 이어져 글을 맺는다");
    // One arg call with all four strings fills the places in a single pass, so a "%1" that happens
    // to stand in a quoted sentence is not taken for a place to fill.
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

// The passage's topic as a noun phrase of its own words, as it first names it ("a messy desk",
// "plastic waste", "the printing press"): its most frequent noun with the words before it that
// belong to it, a possessive or pointing word made "the".
QString topic_phrase_of(const Text& text) {
    // A key noun of the point's sentence first: the passage is about it.
    const Sentence& point = text.sentences()[text.topic_sentence()];
    // Keys found in the point's sentence go first, then the whole list again. The repeats do no
    // harm: a key that found no phrase the first time finds none the second.
    QStringList keys;
    const QStringList all = text.key_lemmas(8);
    for (const QString& key : all)
        if (std::any_of(point.tokens.begin(), point.tokens.end(), [&key](const Token& t) {
                return t.tag.startsWith(QLatin1String("NN")) && !t.fixed && t.lemma.toLower() == key;
            }))
            keys << key;
    keys << all;
    // Time is no topic ("for forty years").
    static const QSet<QString> times = {"year", "day", "time", "month", "week", "hour", "minute", "second", "century", "decade"};
    keys.removeIf([](const QString& k) { return times.contains(k); });
    // The order of the keys outweighs the order of the passage: a key is looked for in all the
    // sentences before the next one is tried, and the first noun that passes the tests below gives
    // the phrase.
    for (const QString& key : keys)
        for (const Sentence& s : text.sentences())
            for (int t = 0; t < s.tokens.size(); ++t) {
                const Token& tok = s.tokens[t];
                // Not a word of a fixed phrase ("fact" of "in fact").
                if (!tok.tag.startsWith(QLatin1String("NN")) || tok.tag.startsWith(QLatin1String("NNP")) || tok.fixed ||
                    tok.lemma.toLower() != key)
                    continue;
                // With the nouns before it ("ocean life"), not its adjectives ("tiny pieces").
                int first = t;
                while (first > 0 && s.tokens[first - 1].tag.startsWith(QLatin1String("NN")) &&
                       !s.tokens[first - 1].tag.startsWith(QLatin1String("NNP")))
                    --first;
                // A noun with another after it isn't the head of its phrase, so the search goes on
                // to the key's next use.
                if (t + 1 < s.tokens.size() && s.tokens[t + 1].tag.startsWith(QLatin1String("NN"))) continue;  // "plastic" of "plastic waste"
                // "his desk" and "this desk" both become "the desk", for a possessive or a
                // pointing word would refer to nothing in the added sentence. With a plural the
                // made-up "the" is dropped again ("these cups" gives "cups"), while a "the" of the
                // passage's own stays.
                QString determiner;
                if (first > 0 && !s.tokens[first - 1].tag.startsWith(QLatin1String("JJ"))) {
                    const Token& d = s.tokens[first - 1];
                    if (d.lower == QLatin1String("a") || d.lower == QLatin1String("an") || d.lower == QLatin1String("the")) determiner = d.lower;
                    else if (d.tag == QLatin1String("PRP$") || d.tag == QLatin1String("DT")) determiner = QStringLiteral("the");
                }
                // A plural or a mass noun stands without an article; a singular one the passage gave none keeps none.
                if (tok.tag == QLatin1String("NNS") && determiner == QLatin1String("the") && s.tokens[first - 1].lower != QLatin1String("the"))
                    determiner.clear();
                QString phrase = s.span_text(first, t);
                // The phrase lands in the middle of a frame, so the capital of a sentence's first
                // word has to go.
                if (first == 0) phrase = decapitalized(phrase);
                // "a market" of the passage is "markets" in general.
                if (determiner == QLatin1String("a") || determiner == QLatin1String("an")) {
                    // "a paper cup" becomes "paper cups": only the head is inflected and the nouns
                    // before it are kept. Where no plural can be made, the phrase keeps its
                    // article.
                    if (const auto plural = inflected(tok.lemma.toLower(), Form::Plural, WordClass::Noun)) {
                        phrase = first < t ? s.span_text(first, t - 1) + QLatin1Char(' ') + *plural : *plural;
                        if (first == 0) phrase = decapitalized(phrase);
                        determiner.clear();
                    }
                }
                return determiner.isEmpty() ? phrase : determiner + QLatin1Char(' ') + phrase;
            }
    return {};
}

// A sentence on the passage's topic that leaves the passage's line of thought: the topic as
// poets, museums or countries take it.
QString off_line_sentence(const Text& text, ItemRng& rng) {
    QString topic = topic_phrase_of(text);
    if (topic.isEmpty()) topic = QStringLiteral("this subject");
    // The topic is an object in each frame, never the subject of a verb, so a singular, a plural
    // and a mass noun all fit without any change to the verb. A new frame must keep to this.
    static const char* const frames[] = {
        "Many famous poets have written about %1.",
        "Interest in %1 varies greatly from one country to another.",
        "Several museums around the world have held exhibitions on %1.",
        "Some painters have made %1 the subject of their best-known works.",
    };
    return QString::fromLatin1(frames[rng.below(static_cast<int>(std::size(frames)))]).arg(topic);
}

}  // namespace

ChoiceItem irrelevant_item(const ItemContext& c) {
    ChoiceItem item;
    const int n = c.text.sentence_count();
    if (n < 4) return item;
    // Four sentences of the passage are numbered along with the added one. With five or more, the
    // first stands unnumbered as the opening: of 7 sentences, 1 to 4 are numbered and 5 and 6
    // follow plain. With just four, all of them are numbered.
    const int first_numbered = n >= 5 ? 1 : 0;
    QStringList numbered;
    for (int i = first_numbered; i < first_numbered + 4; ++i)
        numbered << (c.hard ? restated_sentence(c.text, i) : c.text.sentences()[i].text);
    const QString added = off_line_sentence(c.text, c.rng);
    // The places 1 to 4 are printed as ② to ⑤. Place 4 is the end of the four-item list, which
    // insert accepts as an append.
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

// Gives a choice the case of the word it stands in for, so that a capital or the lack of one
// doesn't single out the answer. `original` must not be empty, as its first letter is read.
QString in_case_of(const QString& word, const QString& original) {
    return original.front().isUpper() ? capitalized(word) : word.toLower();
}

// Each reason is a clause ending in "므로", so that it runs straight on into the explanation
// build_연결어 makes of it; a new entry must end the same way. A function not listed here gets a
// general reason.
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

// Leaves out a connective that belongs to no group, by the same test as build_연결어, so both speak
// of the same words. A connective used twice is listed twice.
QStringList passage_connectives(const Text& text) {
    QStringList out;
    for (const FoundConnective& f : connectives(text))
        if (f.group) out << f.text;
    return out;
}

QString build_연결어(const ItemContext& c) {
    std::vector<FoundConnective> found = connectives(c.text);
    // Has to come first: the loop below reads f.group without asking whether it is null.
    std::erase_if(found, [](const FoundConnective& f) { return f.group == nullptr; });
    if (found.empty()) return QStringLiteral("연결어 없음");
    // Holds pointers into `found` with the question numbers, so `found` must not grow, shrink or
    // be reordered from here on.
    std::map<int, std::vector<std::pair<const FoundConnective*, int>>> by_sentence;
    QStringList questions, answers, explanations;
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
        const FoundConnective& f = found[k];
        by_sentence[f.sentence].emplace_back(&f, k + 1);
        QStringList same = f.group->members;
        // Compared without regard to case, since the passage may have "However" where the group
        // lists "however"; otherwise the word itself could be offered as its own equivalent.
        same.removeIf([&f](const QString& m) { return m.compare(f.text, Qt::CaseInsensitive) == 0; });
        // The hard form asks for another connective of the same group. A group with no other
        // member falls back to the plain question with the passage's own word as the answer.
        const bool other_member = c.hard && !same.isEmpty();
        const QString right = other_member ? in_case_of(same[c.rng.below(static_cast<int>(same.size()))], f.text) : f.text;
        QStringList choices{right};
        // Wrong choices of three other families: none of them could stand in the blank as well.
        std::vector<const ConnectiveGroup*> others;
        for (const ConnectiveGroup& g : connective_groups())
            if (g.family != f.group->family) others.push_back(&g);
        // Shuffling before the pick varies which families are used, and which group speaks for a
        // family that has several. The loop stops at four choices, the right one included.
        c.rng.shuffle(others);
        QSet<QString> families;
        for (const ConnectiveGroup* g : others) {
            if (choices.size() == 4) break;
            if (families.contains(g->family)) continue;
            families.insert(g->family);
            choices << in_case_of(g->members.front(), f.text);
        }
        // The right word was put in first; `answer` is its place after the shuffle, counted from
        // 0, hence the + 1 in the answer line.
        const auto [order, answer] = shuffled_with_answer(choices, c.rng);
        // "%1" stands twice in the stem, and the single arg fills both places with the number.
        const QString stem = other_member ? QStringLiteral("(%1) 빈칸 (%1)에 들어갈 연결어와 같은 기능을 하는 것은?").arg(k + 1)
                                          : QStringLiteral("(%1) 빈칸 (%1)에 들어갈 연결어로 가장 적절한 것은?").arg(k + 1);
        questions << stem + QLatin1Char('\n') + numbered_choices(order);
        answers << QStringLiteral("(%1) %2 %3").arg(k + 1).arg(circled(answer + 1), right);
        // The number goes in with its own arg call; the strings then fill the places left, from
        // the lowest up. The particles are chosen by the word before them, so they must follow any
        // change to which word is shown.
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
        // A copy to mark up, as the text is const. The places are those of the unmarked sentence,
        // and walking backwards keeps them true only while connectives() gives the words of one
        // sentence from left to right.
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

// True and false statements of a passage's sentences, which 내용일치, 추론 and 추론불가 share: a
// true one is the sentence in other words or with less of its detail, a false one a fact of it
// turned; each stands alone, its "it" or "they" named where the passage names it.
#include "devserver/items_builders.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {
// A sentence's text without the phrase of time, place or way that opens it ("Every year,", "In
// this way,"): a few words before the first comma, no verb among them, and after them neither a
// pronoun that would lose what it stands for nor a verb that would lose its subject.
QString without_intro(const Sentence& s, const QString& text) {
    int comma = -1;
    for (int i = 0; i < s.tokens.size() && i <= 6; ++i)
        if (s.tokens[i].text == QLatin1String(",")) {
            comma = i;
            break;
        }
    if (comma <= 0 || comma + 1 >= s.tokens.size()) return text;
    static const QSet<QString> subordinators = {"if", "because", "although", "though", "while", "since", "as", "once", "unless", "whereas"};
    if (subordinators.contains(s.tokens[0].lower)) return text;
    // It opens with a preposition or an adverb ("Over time,", "Today,"), or names a time ("Every
    // year,", "Last summer,"); words of another kind are the subject ("Memories, in other words, …").
    static const QSet<QString> times = {"year", "years", "day", "days", "week", "weeks", "month", "months", "time", "times",
                                        "morning", "evening", "night", "afternoon", "summer", "winter", "spring", "autumn",
                                        "fall", "century", "centuries", "decade", "decades", "hour", "hours", "moment",
                                        "today", "yesterday", "tomorrow", "now", "weekend", "season"};
    const QString& lead = s.tokens[0].tag;
    bool opens_well = lead == QLatin1String("IN") || lead.startsWith(QLatin1String("RB")) || lead == QLatin1String("TO") ||
                      lead == QLatin1String("CD");
    for (int i = 0; i < comma && !opens_well; ++i) opens_well = times.contains(s.tokens[i].lower);
    if (!opens_well) return text;
    for (int i = 0; i < comma; ++i)
        if (s.tokens[i].tag.startsWith(QLatin1String("VB")) || s.tokens[i].tag == QLatin1String("MD") || s.tokens[i].tag == QLatin1String("WRB"))
            return text;
    // A phrase that sets the fact in a time now past ("A century ago,", "In 1450,", "In the 1880s,")
    // is what makes it true: "Almost anyone could see the Milky Way" is not.
    static const QRegularExpression year(QStringLiteral("^\\d{4}s?$"));
    for (int i = 0; i < comma; ++i)
        if (s.tokens[i].lower == QLatin1String("ago") || year.match(s.tokens[i].text).hasMatch()) return text;
    if (s.tokens[comma + 1].tag.startsWith(QLatin1String("PRP"))) return text;
    // "The first bicycles, built in …, had …": the words before the comma are the subject.
    const QString& next = s.tokens[comma + 1].tag;
    if (next.startsWith(QLatin1String("VB")) || next == QLatin1String("MD") || next == QLatin1String("WDT") || next == QLatin1String("WP"))
        return text;
    // "Light at night, in other words, is …", "A little boredom now and then, though, gives …": a
    // few words set off by a second comma, with no verb, are an aside after the subject.
    for (int k = comma + 1; k < s.tokens.size() && k <= comma + 4; ++k) {
        const QString& tag = s.tokens[k].tag;
        if (tag.startsWith(QLatin1String("VB")) || tag == QLatin1String("MD")) break;
        if (s.tokens[k].text == QLatin1String(",")) return text;
    }
    const QString head = s.text.left(s.tokens[comma].end());
    if (!text.startsWith(head)) return text;
    return capitalized(text.mid(head.size()).trimmed());
}

// A sentence as a statement of its own: without the connective that tied it to the one before.
QString as_statement(const QString& sentence) {
    const QString end = sentence.trimmed().endsWith(QLatin1Char('?')) ? QStringLiteral("?") : QStringLiteral(".");
    return capitalized(claim_of(sentence)) + end;
}

}  // namespace

// A sentence with less of its detail, which it still implies: without an adverb of time or manner
// ("could now share", "fell sharply") and a closing phrase of time or place ("… in a single day").
QString with_less_detail(const Sentence& s) {
    static const QSet<QString> detail = {"now", "also", "even", "simply", "really", "actually", "quickly", "sharply", "suddenly",
                                         "proudly", "slowly", "easily", "certainly", "surely", "indeed"};
    std::map<int, QString> cut;
    for (int i = 1; i < s.tokens.size(); ++i)
        if (s.tokens[i].tag.startsWith(QLatin1String("RB")) && detail.contains(s.tokens[i].lower)) {
            // … but not half of a phrase: "now and then", "now that", "even though", "even if", "even so".
            static const QSet<QString> joined = {"and", "that", "though", "if", "so", "then"};
            if (i + 1 < s.tokens.size() && joined.contains(s.tokens[i + 1].lower)) continue;
            // … nor the adverb a comparison weighs: "repair a friendship more quickly than anything
            // else" is not "more than anything else".
            static const QSet<QString> comparing = {"more", "less", "as", "so", "too", "most", "least"};
            if (comparing.contains(s.tokens[i - 1].lower)) continue;
            cut[i] = QString();
        }
    static const QSet<QString> places = {"in", "on", "at", "during", "within", "across", "over", "throughout"};
    int end = static_cast<int>(s.tokens.size()) - 1;
    while (end > 0 && s.tokens[end].pos == QLatin1String("PUNCT")) --end;
    for (int k = end; k > 4 && k >= end - 5; --k) {
        const Token& t = s.tokens[k];
        if (t.pos == QLatin1String("PUNCT") || t.tag.startsWith(QLatin1String("VB")) || t.tag == QLatin1String("WDT")) break;
        if (t.tag == QLatin1String("IN") && places.contains(t.lower) && !s.tokens[k - 1].tag.startsWith(QLatin1String("VB"))) {
            // … but not one that says when as the sentence means it ("at the same time", "at once"):
            // "cannot focus on two tasks" says what "… at the same time" does not.
            static const QSet<QString> binding = {"once", "same", "together", "time", "simultaneously"};
            bool binds = false;
            for (int x = k + 1; x <= end; ++x) binds = binds || binding.contains(s.tokens[x].lower);
            if (binds) break;
            // … nor one a comparison needs ("less in big cities than in small towns"), nor a bare
            // noun's, which the verb means with it ("spend a week in port", "anyone in trouble").
            if (s.tokens[k - 1].lower == QLatin1String("than") || s.tokens[k - 1].lower == QLatin1String("as") ||
                (end == k + 1 && s.tokens[end].tag == QLatin1String("NN")))
                break;
            for (int x = k; x <= end; ++x) cut[x] = QString();
            break;
        }
    }
    static const QRegularExpression gap(QStringLiteral(" +(?=[ .,;!?])"));
    return with_replacements(s, cut).remove(gap);
}

namespace {

// A true statement of a sentence: in other words where its words allow, else with less of its
// detail, so that a choice does not print the passage's sentence again where it can be helped.
// Its "it" or "they" named where the passage names it (the sentence is one that stands alone).
QString true_statement(const Text& text, int i) {
    const Sentence& s = text.sentences()[i];
    auto alone = [&text, i](const QString& version) { return standing_alone(text, i, version, true).value_or(version); };
    const QString said = as_statement(without_intro(s, alone(restated_sentence(text, i))));
    if (said.simplified().toLower() != as_statement(alone(s.text)).simplified().toLower()) return said;
    return as_statement(without_intro(s, alone(with_less_detail(s))));
}
}  // namespace

namespace {

// Which sentences give statements: those that stand alone, their subject's "it" or "they" named
// where the passage names it, and with no "it", "them", "its" or "their" left that stands for what
// only another sentence names ("The bees fan it with their wings" of "Next, they fan it …"); those
// whose subject alone is named; any.
enum class Taken { Alone, SubjectNamed, Any };

bool taken(const Text& text, int i, Taken which) {
    if (which == Taken::Any) return true;
    const Sentence& s = text.sentences()[i];
    return standing_alone(text, i, s.text, true) && (which == Taken::SubjectNamed || !pronoun_names_nothing(s.tokens));
}

// The statements of the sentences `which` takes.
std::vector<Statement> statements_of(const ItemContext& c, int true_count, int false_count, const QStringList& avoid, Taken which) {
    std::vector<int> order;
    for (int i = 0; i < c.text.sentence_count(); ++i)
        // No question, nor a sentence that tells the reader to do something ("Imagine a map …").
        if (!c.text.sentences()[i].text.endsWith(QLatin1Char('?')) && c.text.sentences()[i].word_count() >= 4 &&
            c.text.sentences()[i].tokens.value(0).tag != QLatin1String("VB") && taken(c.text, i, which))
            order.push_back(i);
    c.rng.shuffle(order);
    // The sentences nearest the option's length of a choice first (longer ones at Hard).
    auto distance = [&c](int i) {
        const int n = c.text.sentences()[i].word_count();
        return n < c.min_words() ? c.min_words() - n : n > c.max_words() ? n - c.max_words() : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&distance](int a, int b) { return distance(a) < distance(b); });
    std::vector<Statement> out;
    int trues = 0, falses = 0;
    auto taken = [&out](int i) { return std::any_of(out.begin(), out.end(), [i](const Statement& s) { return s.sentence == i; }); };
    // A true statement is the passage's sentence in other words where its words allow, or without
    // the phrase that set it in the passage ("In this way, …"); such sentences first, so that a
    // choice does not print the passage's sentence again.
    auto add_true = [&](int i, bool only_changed) {
        const Sentence& s = c.text.sentences()[i];
        const QString statement = true_statement(c.text, i);
        if (avoid.contains(statement) || (only_changed && statement.simplified().toLower() == s.text.simplified().toLower())) return;
        out.push_back({i, statement, true});
        ++trues;
    };
    for (const int i : order)
        if (trues < true_count && static_cast<int>(order.size()) - trues > false_count) add_true(i, true);
    auto said = [&out](const QString& text) { return std::any_of(out.begin(), out.end(), [&text](const Statement& s) { return s.text == text; }); };
    // Turned facts: a word turned into its opposite, else the main verb negated. A passage of fewer
    // sentences than statements gives further statements of a sentence, never the same one twice.
    for (const bool again : {false, true}) {
        for (const int i : order) {
            if (falses >= false_count) break;
            if (taken(i) && !again) continue;
            // Once more: another of its words turned, or its verb denied.
            QStringList ways{contradicted_sentence(c.text, i, c.rng)};
            if (again) ways << contradicted_sentence(c.text, i, c.rng) << contradicted_sentence(c.text, i, c.rng) << negated_sentence(c.text.sentences()[i]);
            const QString own = c.text.sentences()[i].text;
            for (QString& way : ways) way = way == own ? QString() : standing_alone(c.text, i, way, true).value_or(way);
            for (const QString& turned : ways) {
                if (turned.isEmpty() || avoid.contains(as_statement(turned)) || said(as_statement(turned))) continue;
                out.push_back({i, as_statement(turned), false});
                ++falses;
                // A second time round, every other way of turning it where the passage is short.
                if (!again || falses >= false_count) break;
            }
        }
        for (const int i : order)
            if (trues < true_count && (!taken(i) || again)) {
                if (!again || !said(true_statement(c.text, i))) {
                    add_true(i, false);
                    continue;
                }
                // A passage of fewer sentences than statements: the sentence said another true way
                // (with less of its detail, or as it stands) where the first way is taken.
                const Sentence& s = c.text.sentences()[i];
                for (const QString& way : {with_less_detail(s), s.text}) {
                    const QString statement = as_statement(without_intro(s, standing_alone(c.text, i, way, true).value_or(way)));
                    if (said(statement) || avoid.contains(statement)) continue;
                    out.push_back({i, statement, true});
                    ++trues;
                    break;
                }
            }
        if (trues >= true_count && falses >= false_count) break;
    }
    if (trues < true_count || falses < false_count) return {};
    return out;
}

}  // namespace

std::vector<Statement> statements(const ItemContext& c, int true_count, int false_count, const QStringList& avoid) {
    // A statement stands alone: not a sentence whose subject says "this" or "it" for what no
    // sentence names. A passage too short for the item without such sentences takes them too: an
    // item whose statement reads back to the passage, rather than no item.
    for (const Taken which : {Taken::Alone, Taken::SubjectNamed})
        if (std::vector<Statement> out = statements_of(c, true_count, false_count, avoid, which); !out.empty()) return out;
    return statements_of(c, true_count, false_count, avoid, Taken::Any);
}

}  // namespace sorvik::dev::items

// How the teacher-reading tests read a choice of the development server's items: its words, the
// sentence of the passage it states, and what keeps it from reading as a whole sentence or title;
// the main-point choices of a passage, each with the clause its frame holds.
#pragma once

#include "items_support.h"

#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace sorvik::test::reading {

// The words of a text in lower case.
inline QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}'’-]+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

inline QString capitalized_first(const QString& s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// A word a clause uses as a verb: tagged as one, or a form WordNet has as a verb right after a
// noun or a pronoun, an adverb between them allowed ("the evidence points", "a small shoot
// vanishes", "sea turtles, which …, often head", which the tagger calls nouns).
inline bool verb_in_use(const QList<dev::items::Token>& k, int i, bool after_clause) {
    static const QSet<QString> tags = {"VB", "VBZ", "VBP", "VBD", "MD"};
    if (tags.contains(k[i].tag)) return true;
    int before = i - 1;
    while (before >= 0 && (k[before].tag.startsWith(QLatin1String("RB")) || (after_clause && k[before].text == QLatin1String(",")))) --before;
    // Right after "who", "which" or "that" too ("a person who rides", "studies that preceded").
    const bool relative_word = before >= 0 && (k[before].tag == QLatin1String("WP") || k[before].tag == QLatin1String("WDT") ||
                                               (k[before].lower == QLatin1String("that") && before > 0 && k[before - 1].tag.startsWith(QLatin1String("NN"))));
    if (before < 0 || !(k[before].tag.startsWith(QLatin1String("NN")) || k[before].tag == QLatin1String("PRP") || relative_word ||
                        (after_clause && before < i - 1)))
        return false;
    if (k[i].tag == QLatin1String("VBN")) return true;
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    return k[i].tag.startsWith(QLatin1String("NN")) && db && !db->base_forms(k[i].lower, dev::wordnet::Pos::Verb).isEmpty();
}

// The passage's sentence a choice states: the one holding most of its words.
inline const dev::items::Sentence* source_of(const dev::items::Text& passage, const QString& choice) {
    const QStringList words = words_of(choice);
    const dev::items::Sentence* best = nullptr;
    int best_shared = 0;
    for (const dev::items::Sentence& s : passage.sentences()) {
        const QStringList own = words_of(s.text);
        const int shared = static_cast<int>(std::count_if(words.begin(), words.end(), [&own](const QString& w) { return own.contains(w); }));
        if (shared > best_shared) best = &s, best_shared = shared;
    }
    return best;
}

// Where a choice is cut inside what its sentence says as one: a "not … but" or an "A rather than B"
// without its second half, a clause cut before its verb ("what they cannot" of "what they cannot
// yet play"), a noun cut from the one it is joined to ("the arms" of "the arms and legs"), a verb
// cut from a closing phrase of place with no article ("spend a week" of "spend a week in port").
inline QStringList cut_faults(const QString& clause, const dev::items::Text& passage) {
    QStringList out;
    const dev::items::Sentence* source = source_of(passage, clause);
    if (!source) return out;
    const QString lower = clause.toLower(), said = source->text.toLower();
    static const QRegularExpression not_but(QStringLiteral("\\bnot\\b[^,.;]*\\bbut\\b"));
    static const QRegularExpression word_not(QStringLiteral("\\bnot\\b")), word_but(QStringLiteral("\\bbut\\b"));
    if (not_but.match(said).hasMatch() && lower.contains(word_not) && !lower.contains(word_but))
        out << QStringLiteral("a \"not … but\" cut before its \"but\"");
    const qsizetype rather = said.indexOf(QStringLiteral(" rather than "));
    if (rather > 0 && !lower.contains(QStringLiteral("rather than"))) {
        const QStringList before = words_of(said.left(rather));
        if (!before.isEmpty() && words_of(lower).endsWith(before.back())) out << QStringLiteral("an \"A rather than B\" cut before \"rather than\"");
    }
    // The choice's last word in its sentence, after its first.
    const dev::items::Text own(capitalized_first(clause) + QLatin1Char('.'));
    if (own.sentence_count() != 1) return out;
    const auto& k = own.sentences()[0].tokens;
    int n = static_cast<int>(k.size()) - 1;
    while (n > 0 && !k[n - 1].is_word()) --n;
    if (n <= 0) return out;
    const auto& t = source->tokens;
    int first = 0;
    while (first < t.size() && t[first].lower != k[0].lower) ++first;
    int at = -1;
    for (int i = std::max(first, 0); i < t.size(); ++i)
        if (t[i].lower == k[n - 1].lower) at = i;
    if (at < 0 || at + 1 >= t.size()) return out;
    const dev::items::Token& last = k[n - 1];
    int next = at + 1;
    while (next < t.size() && t[next].tag.startsWith(QLatin1String("RB"))) ++next;
    if (next >= t.size()) return out;
    static const QSet<QString> verbs = {"VB", "VBN", "VBG", "VBP", "VBZ", "VBD"};
    const bool leads_to_verb = last.tag == QLatin1String("MD") || last.tag.startsWith(QLatin1String("RB")) || last.tag == QLatin1String("TO") ||
                               last.lower == QLatin1String("not");
    if (leads_to_verb && verbs.contains(t[next].tag)) out << QStringLiteral("cut before its verb \"%1\"").arg(t[next].text);
    if (last.tag.startsWith(QLatin1String("NN")) && next == at + 1 && t[next].tag == QLatin1String("CC") && next + 1 < t.size() &&
        (t[next + 1].tag.startsWith(QLatin1String("NN")) || t[next + 1].tag.startsWith(QLatin1String("JJ")))) {
        bool clause_after = false;
        for (int i = next + 1; i < t.size() && t[i].text != QLatin1String(","); ++i)
            clause_after = clause_after || t[i].tag == QLatin1String("VBZ") || t[i].tag == QLatin1String("VBP") ||
                           t[i].tag == QLatin1String("VBD") || t[i].tag == QLatin1String("MD");
        if (!clause_after) out << QStringLiteral("cut inside \"%1 %2 %3\"").arg(last.text, t[next].text, t[next + 1].text);
    }
    static const QSet<QString> places = {"in", "at", "on"};
    if (next == at + 1 && places.contains(t[next].lower) && next + 2 < t.size() && t[next + 1].tag == QLatin1String("NN") &&
        !t[next + 2].is_word())
        out << QStringLiteral("cut before \"%1 %2\"").arg(t[next].text, t[next + 1].text);
    return out;
}

// Whether a topic or a title opens with an adverb and its comma ("slowly, the quiet singers …").
inline bool opens_with_an_adverb_and_its_comma(const QString& clause) {
    const dev::items::Text own(capitalized_first(clause) + QLatin1Char('.'));
    if (own.sentence_count() != 1) return false;
    const auto& k = own.sentences()[0].tokens;
    return k.size() > 2 && k[0].tag.startsWith(QLatin1String("RB")) && k[1].text == QLatin1String(",");
}

// Whether a "them" after a preposition names nothing in its clause: no plural noun before it, nor
// "they" or "their", other than the noun its own phrase hangs on ("the number of trees along them",
// where the trees are not along themselves).
inline bool object_names_nothing(const QString& clause) {
    const QList<dev::items::Token> k = dev::items::tagged_words(capitalized_first(clause) + QLatin1Char('.'));
    for (int p = 2; p < k.size(); ++p) {
        if (k[p].lower != QLatin1String("them") || k[p - 1].tag != QLatin1String("IN")) continue;
        bool named = false;
        for (int x = 0; x < p - 2 && !named; ++x)
            named = k[x].tag == QLatin1String("NNS") || k[x].tag == QLatin1String("NNPS") || k[x].lower == QLatin1String("they") ||
                    k[x].lower == QLatin1String("their") || (k[x].lower == QLatin1String("and") && x > 0 && k[x - 1].tag.startsWith(QLatin1String("NN")));
        if (!named) return true;
    }
    return false;
}

// "Most of only nine students", "many of students": a part of a group named after "of" with no
// word that says which group ("the", "these", "their").
inline bool part_of_an_unnamed_group(const QString& clause) {
    static const QRegularExpression re(QStringLiteral("\\b(?:most|many|some|all|none|few|several|each|one|both|half) of "
                                                      "(?!the\\b|these\\b|those\\b|this\\b|that\\b|their\\b|its\\b|our\\b|his\\b|her\\b|"
                                                      "my\\b|your\\b|them\\b|us\\b|it\\b|which\\b|whom\\b|what\\b)[a-z]+"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(clause).hasMatch();
}

// What keeps a choice from reading as a sentence or a title: no main verb (only a clause's after
// "who", "which" or "that"), a bare verb or "to" for its first word, a pronoun or "such" in its
// subject that stands for something the choice does not name, a cut before the rest of its clause
// after a preposition, an article or a verb, a comparison cut before its "than".
inline QStringList clause_faults(const QString& clause, const dev::items::Text& passage) {
    QStringList out;
    const dev::items::Text own(capitalized_first(clause) + QLatin1Char('.'));
    if (own.sentence_count() != 1) return {QStringLiteral("not one clause")};
    const auto& k = own.sentences()[0].tokens;
    const int n = static_cast<int>(k.size()) - 1;  // without the end mark
    if (n <= 0) return {QStringLiteral("empty")};
    // The main verb: the first verb that no "who", "which" or "that" after a noun opened a clause for.
    // A clause after a noun with no comma before it goes on over the verbs of its own list ("a
    // student who plays a passage slowly, stops at every mistake and tries again is …").
    int verb = -1;
    bool relative = false, relative_verb = false, restrictive = false;
    for (int i = 0; i < n && verb < 0; ++i) {
        const bool opens = k[i].tag == QLatin1String("WP") || k[i].tag == QLatin1String("WDT") ||
                           (k[i].lower == QLatin1String("that") && i > 0 && k[i - 1].tag.startsWith(QLatin1String("NN")));
        if (opens) {
            relative = true;
            relative_verb = false;
            restrictive = i > 0 && k[i - 1].text != QLatin1String(",");
            continue;
        }
        if (!verb_in_use(k, i, relative_verb)) continue;
        int before = i - 1;
        while (before > 0 && k[before].tag.startsWith(QLatin1String("RB"))) --before;
        const bool listed = before > 0 && (k[before].text == QLatin1String(",") || k[before].tag == QLatin1String("CC"));
        if (relative_verb && restrictive && listed) continue;
        // A noun WordNet has as a verb is one only where a clause's verb came before it ("the drops that
        // carry a virus stay"), or as an -s form after a noun of one ("the evidence points").
        const bool s_form = i > 0 && k[i].tag == QLatin1String("NNS") && k[i - 1].tag == QLatin1String("NN");
        const bool after_relative_word = relative && !relative_verb && i > 0 &&
                                         (k[i - 1].tag == QLatin1String("WP") || k[i - 1].tag == QLatin1String("WDT") || k[i - 1].lower == QLatin1String("that"));
        if (k[i].tag.startsWith(QLatin1String("NN")) && !relative_verb && !s_form && !after_relative_word) continue;
        if (relative && !relative_verb) {
            relative_verb = true;
            continue;
        }
        verb = i;
    }
    if (verb < 0) out << QStringLiteral("no main verb");
    if (k[0].tag == QLatin1String("VB")) out << QStringLiteral("opens with a bare verb");
    // Not a purpose set off by its comma before the clause ("To remove the ink, air is blown …").
    if (k[0].tag == QLatin1String("TO") && !clause.contains(QLatin1Char(','))) out << QStringLiteral("opens with \"to\"");
    // "Is a kind of pollution that …" of "Light at night, in other words, is …": the choice opens
    // where its sentence has its verb, the subject before it lost.
    const dev::items::Sentence* from = source_of(passage, clause);
    static const QSet<QString> finite = {"VBZ", "VBP", "VBD", "MD"};
    if (from && !from->tokens.isEmpty() && from->tokens[0].lower != k[0].lower)
        for (const dev::items::Token& t : from->tokens)
            if (t.lower == k[0].lower) {
                if (finite.contains(t.tag)) out << QStringLiteral("no subject: opens with its verb \"%1\"").arg(k[0].text);
                break;
            }
    // A clause that opens with a word standing for what came before it ("This allows it", "Its face",
    // "Such changes"), or whose subject is a pronoun after an opening phrase ("Within six weeks it can").
    static const QSet<QString> referring = {"this", "these", "those", "it", "its", "they", "their", "such", "he", "she", "his", "her"};
    const bool dummy_it = n > 1 && (k[1].lemma.toLower() == QLatin1String("be") || k[1].lower == QLatin1String("seems"));
    if (referring.contains(k[0].lower) && !(k[0].lower == QLatin1String("it") && dummy_it))
        out << QStringLiteral("refers back: opens with \"%1\"").arg(k[0].text);
    static const QSet<QString> subjects = {"it", "they", "he", "she"};
    // Not a speaker set between commas ("the key, they say, is …").
    const bool aside = verb > 1 && verb + 1 < n && k[verb + 1].text == QLatin1String(",") && k[verb - 2].text == QLatin1String(",");
    if (verb > 1 && !aside && subjects.contains(k[verb - 1].lower) && !k[verb - 2].tag.startsWith(QLatin1String("VB")) &&
        k[verb - 2].tag != QLatin1String("IN") && k[verb - 2].tag != QLatin1String("TO"))
        out << QStringLiteral("refers back: \"%1\" for its subject").arg(k[verb - 1].text);
    // "Long stretches of it are …", "Fixing such a problem at this stage costs …": a word inside the
    // subject that stands for what came before (not "such as"), after a phrase that opens the
    // clause ("In this way, …") and before the first word that may be its verb.
    int subject_from = 1;
    if (k[0].tag == QLatin1String("IN") || k[0].tag.startsWith(QLatin1String("RB")) || k[0].lower == QLatin1String("every"))
        for (int i = 1; i < verb; ++i)
            if (k[i].text == QLatin1String(",")) {
                subject_from = i + 1;
                break;
            }
    for (int i = subject_from; i < verb && !verb_in_use(k, i, false); ++i) {
        const bool of_pronoun = k[i - 1].lower == QLatin1String("of") && (k[i].lower == QLatin1String("it") || k[i].lower == QLatin1String("them"));
        const bool such = k[i].lower == QLatin1String("such") && i + 1 < n && k[i + 1].lower != QLatin1String("as");
        const bool pointing = (k[i].lower == QLatin1String("this") || k[i].lower == QLatin1String("these")) && i + 1 < n &&
                              (k[i + 1].tag.startsWith(QLatin1String("NN")) || k[i + 1].tag.startsWith(QLatin1String("JJ")));
        if (of_pronoun || such || pointing) out << QStringLiteral("refers back: \"%1\" in its subject").arg(k[i].text);
    }
    // Cut before the rest of its clause: the passage's sentence goes on after the choice's last word.
    const dev::items::Sentence* source = source_of(passage, clause);
    if (!source) return out;
    const QStringList said = words_of(source->text), mine = words_of(clause);
    const qsizetype first = said.indexOf(mine.front());
    const qsizetype at = mine.isEmpty() ? -1 : said.indexOf(mine.back(), std::max<qsizetype>(0, first));
    if (at < 0 || at + 1 >= said.size()) return out;
    const QString lower_source = source->text.toLower();
    const qsizetype in_text = lower_source.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(mine.back()))),
                                                   lower_source.indexOf(mine.front()));
    // A comma after it, or nothing but an adverb of manner before the sentence's end ("dropped" of
    // "dropped sharply"): the clause is closed.
    static const QRegularExpression adverb_to_end(QStringLiteral("^\\s+[a-z]+ly\\s*[.!?]?$"));
    const QString after_last = in_text >= 0 ? lower_source.mid(in_text + mine.back().size()) : QString();
    const bool comma_after = in_text >= 0 && (after_last.startsWith(QLatin1Char(',')) || adverb_to_end.match(after_last).hasMatch());
    const auto& last = k[n - 1];
    static const QSet<QString> open_ends = {"IN", "TO", "CC", "PRP$", "MD", "WDT", "WP", "RP"};
    static const QSet<QString> articles = {"a", "an", "the"};
    // A particle before a phrase of time or place closes its verb ("add up" of "add up over a day").
    static const QSet<QString> time_or_place = {"in", "on", "at", "during", "within", "across", "over", "throughout"};
    const bool particle_closed = last.tag == QLatin1String("RP") && time_or_place.contains(said.value(at + 1));
    if (!comma_after && !particle_closed && (open_ends.contains(last.tag) || articles.contains(last.lower)))
        out << QStringLiteral("cut after \"%1\"").arg(last.text);
    if (!comma_after && last.tag.startsWith(QLatin1String("VB"))) out << QStringLiteral("cut after its verb \"%1\"").arg(last.text);
    // "… than an expensive" of "than an expensive cleaning once a year": an adjective without its noun.
    if (!comma_after && last.tag.startsWith(QLatin1String("JJ")))
        for (int j = 0; j + 1 < source->tokens.size(); ++j)
            if (source->tokens[j].lower == last.lower && source->tokens[j + 1].tag.startsWith(QLatin1String("NN"))) {
                out << QStringLiteral("cut between \"%1\" and its noun").arg(last.text);
                break;
            }
    // "… Let a Corner" of "let a corner of their lawns grow wild", "… Leave Part" of "leave part of
    // their lawns unmown": a part or an amount cut from the "of" that says of what.
    static const QSet<QString> parts = {"part", "corner", "piece", "half", "rest", "portion", "share", "bit", "number", "lot", "amount"};
    if (!comma_after && parts.contains(last.lower) && said.value(at + 1) == QLatin1String("of"))
        out << QStringLiteral("cut before the \"of\" of \"%1\"").arg(last.text);
    out << cut_faults(clause, passage);
    const bool compares = std::any_of(k.begin(), k.end(), [](const dev::items::Token& t) {
        return t.lower == QLatin1String("less") || t.lower == QLatin1String("more") || t.tag == QLatin1String("JJR") || t.tag == QLatin1String("RBR");
    });
    if (compares && !mine.contains(QStringLiteral("than")) && said.mid(at + 1).contains(QStringLiteral("than")))
        out << QStringLiteral("a comparison without its \"than\"");
    return out;
}

// A choice of a main-point item as the item writes it, with the item it stands in.
struct MainPointChoice {
    std::string type;  // the type and variant, for a trace
    QString made;      // the whole item
    QString choice;
    QString clause;    // what stands in the choice's frame ("how …", "‘…’라는 것이 필자의 주장이다.")
};

// The choices of a passage's 제목, 주제 and 요지 items (요지 in both of its forms), three of each.
inline std::vector<MainPointChoice> main_point_choices(const QString& passage) {
    // The frames of a topic, a title and a point are the item's: what stands in them is a clause.
    static const QRegularExpression frame(
        QStringLiteral("^(?:the fact that|how|why|the writer argues that)\\s+|라는 것이 필자의 주장이다\\.$|^‘|’$|\\.$"),
        QRegularExpression::CaseInsensitiveOption);
    struct Kind {
        const char* type;
        int mode;
    } kinds[] = {{"제목_Normal", 1}, {"주제_Normal", 1}, {"요지_Normal", 1}, {"요지_Normal", 2}};
    std::vector<MainPointChoice> out;
    for (const Kind& kind : kinds)
        for (int variant = 0; variant < 3; ++variant) {
            const QString made = items::item(QString::fromUtf8(kind.type), passage, {{"mode", kind.mode}}, variant);
            for (const QString& choice : items::choice_lines(made)) {
                QString clause = choice;
                for (int i = 0; i < 3; ++i) clause.remove(frame);
                out.push_back({std::string(kind.type) + " / " + std::to_string(variant), made, choice, clause});
            }
        }
    return out;
}

// Every main-point choice of a passage is a whole sentence or title (clause_faults finds nothing
// in it); the number of choices read.
inline int expect_whole_main_point_choices(const QString& passage) {
    const dev::items::Text text(passage);
    int read = 0;
    for (const MainPointChoice& c : main_point_choices(passage)) {
        SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
        // A framed topic ("the history of maps") names a matter, not a claim: a topic or a title only.
        static const QRegularExpression framed(QStringLiteral("^(the history of|the cost of|ways to avoid|the dangers of ignoring) "),
                                               QRegularExpression::CaseInsensitiveOption);
        if (framed.match(c.clause).hasMatch() && !c.type.starts_with("요지")) {
            // … and stands alone: "How the History of Child" is no title.
            static const QRegularExpression led(QStringLiteral("^(?:how|why|the fact that) "), QRegularExpression::CaseInsensitiveOption);
            EXPECT_FALSE(led.match(c.choice).hasMatch()) << c.choice.toStdString() << ": a framed topic after a lead word";
            continue;
        }
        const QStringList faults = clause_faults(c.clause.toLower(), text);
        EXPECT_TRUE(faults.isEmpty()) << c.clause.toStdString() << ": " << faults.join(QStringLiteral("; ")).toStdString();
        ++read;
    }
    return read;
}

// The choices of a passage's 추론 and 추론불가 items at both levels, three variants each: every one
// a whole statement (clause_faults finds nothing in it but a word that refers back, no group left
// unnamed after "most of");
// the number of choices read.
inline int expect_whole_inference_choices(const QString& passage) {
    const dev::items::Text text(passage);
    int read = 0;
    for (const char* type : {"추론_Normal", "추론_Hard", "추론불가_Normal", "추론불가_Hard"})
        for (int variant = 0; variant < 3; ++variant) {
            const QString made = items::item(QString::fromUtf8(type), passage, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(type) + " / " + std::to_string(variant) + "\n" + made.toStdString());
            for (const QString& choice : items::choice_lines(made)) {
                QString clause = choice.trimmed();
                if (clause.endsWith(QLatin1Char('.'))) clause.chop(1);
                // A statement whose subject leans on the sentence before ("Their early slowness …")
                // is whole; the statements take such sentences where too few stand alone.
                QStringList faults;
                for (const QString& fault : clause_faults(clause, text))
                    if (!fault.startsWith(QLatin1String("refers back"))) faults << fault;
                if (part_of_an_unnamed_group(clause)) faults << QStringLiteral("a part of a group no word names");
                EXPECT_TRUE(faults.isEmpty()) << choice.toStdString() << ": " << faults.join(QStringLiteral("; ")).toStdString();
                ++read;
            }
        }
    return read;
}

}  // namespace sorvik::test::reading

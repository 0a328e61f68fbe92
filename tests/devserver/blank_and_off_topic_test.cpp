// The development server's 무관한문장 and 빈칸추론 items read as a teacher reads them, on the
// passages of third_passages.h and the earlier sets: the sentence added off the passage's flow is
// English whose inserted words are a noun phrase naming the passage's subject; a blank is a whole
// word group, and every wrong choice a whole group of the key's form, so that each fits the gap's
// grammar and only its sense rules it out.
#include "choice_reading.h"
#include "items_support.h"
#include "later_passages.h"
#include "third_passages.h"
#include "unseen_passages.h"

#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <string>
#include <vector>

using namespace sorvik;

namespace {

// A passage of any set as these tests read it: its text and the sentence a teacher reads as its point.
struct Read {
    std::string name;
    QString text;
    int point;
};

std::vector<Read> passages() {
    std::vector<Read> out;
    for (const auto* p : test::third_passages::kAll) out.push_back({std::string("third: ") + p->name, p->text, p->point});
    for (const auto* p : test::later_passages::kAll) out.push_back({std::string("later: ") + p->name, p->text, p->point});
    for (const auto* p : test::unseen_passages::kAll) out.push_back({std::string("unseen: ") + p->name, p->text, p->point});
    return out;
}

QList<dev::items::Token> tagged(const QString& sentence) { return dev::items::tagged_words(sentence); }

// ---- the added sentence ----

// The sentences the server adds, each with the place its topic stands in.
const QList<QRegularExpression>& off_line_frames() {
    static const QList<QRegularExpression> frames = {
        QRegularExpression(QStringLiteral("^Many famous poets have written about (.+)\\.$")),
        QRegularExpression(QStringLiteral("^Interest in (.+) varies greatly from one country to another\\.$")),
        QRegularExpression(QStringLiteral("^Several museums around the world have held exhibitions on (.+)\\.$")),
        QRegularExpression(QStringLiteral("^Some painters have made (.+) the subject of their best-known works\\.$")),
        QRegularExpression(QStringLiteral("^The word \"(\\p{L}+)\" has a long and interesting history\\.$")),
    };
    return frames;
}

// The base forms of a noun as WordNet has them, itself first.
QStringList noun_bases(const QString& word) {
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    QStringList out{word.toLower()};
    if (db) out << db->base_forms(word.toLower(), dev::wordnet::Pos::Noun);
    return out;
}

// WordNet's lexicographer file of a noun's commonest sense, -1 when it has none.
int noun_file(const QString& word) {
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    if (!db) return -1;
    for (const QString& base : noun_bases(word)) {
        const auto senses = db->senses(base, dev::wordnet::Pos::Noun);
        if (!senses.isEmpty()) return senses.front().lex_file;
    }
    return -1;
}

// Whether a sentence of the passage names the noun, or one it names a kind of or that is a kind of it.
bool names(const QString& sentence, const QString& noun) {
    for (const dev::items::Token& t : tagged(sentence))
        if (t.tag.startsWith(QLatin1String("NN")) &&
            (noun_bases(noun).contains(t.lemma.toLower()) || dev::items::one_a_kind_of_the_other(t.lemma.toLower(), noun)))
            return true;
    return false;
}

// What keeps the topic put into a frame from reading as the noun phrase the frame needs, naming the
// passage's subject. The inserted words, tagged where a noun phrase stands, are nouns alone: no
// article or possessive (the frame adds its own), no verb taken with its object ("need water").
// Its head names no person or group of people, no time, place or quantity ("music students",
// "night", "places"); the opening or the point names it or a kind of it, so it is the passage's
// subject and not a detail ("ash" of a passage on farming by volcanoes); and where the passage
// writes the words together, they stand there as a noun phrase, after an article, an adjective, a
// preposition or at the sentence's start.
QStringList topic_faults(const QString& topic, const Read& p) {
    QStringList out;
    // Tagged after a preposition, where a noun phrase stands ("have made wolves the subject" reads
    // "wolves" as a verb to the tagger).
    const QList<dev::items::Token> k = tagged(QStringLiteral("People have written about %1.").arg(topic));
    const QStringList words = topic.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int at = -1;
    for (int i = 0; i + words.size() <= k.size() && at < 0; ++i)
        if (k[i].text == words.front()) at = i;
    if (at < 0) return {QStringLiteral("topic not found in its sentence")};
    for (int i = at; i < at + words.size(); ++i)
        if (!(k[i].tag == QLatin1String("NN") || k[i].tag == QLatin1String("NNS")))
            out << QStringLiteral("\"%1\" is no noun (%2)").arg(k[i].text, k[i].tag);
    const QString head = words.back();
    static const QSet<int> no_topic = {14, 15, 18, 23, 28};  // group, location, person, quantity, time
    if (no_topic.contains(noun_file(head))) out << QStringLiteral("\"%1\" names no subject a frame takes").arg(head);
    const dev::items::Text text(p.text);
    if (!names(text.sentences()[0].text, head) && !names(text.sentences()[p.point].text, head))
        out << QStringLiteral("neither the opening nor the point names \"%1\"").arg(head);
    if (words.size() > 1)
        for (const dev::items::Sentence& s : text.sentences())
            for (int i = 0; i + words.size() <= s.tokens.size(); ++i) {
                bool same = true;
                for (int w = 0; w < words.size() - 1 && same; ++w) same = s.tokens[i + w].lower == words[w].toLower();
                same = same && noun_bases(words.back()).contains(s.tokens[i + words.size() - 1].lemma.toLower());
                if (!same) continue;
                static const QSet<QString> before = {"DT", "JJ", "JJS", "JJR", "IN", "PRP$", "CD", "TO"};
                if (i > 0 && !before.contains(s.tokens[i - 1].tag))
                    out << QStringLiteral("the passage writes \"%1\" after \"%2\", not as a noun phrase").arg(topic, s.tokens[i - 1].text);
            }
    return out;
}

TEST(OffTopicSentence, ItsTopicIsANounPhraseOfThePassagesSubjectInTheFormItsFrameNeeds) {
    int checked = 0;
    for (const Read& p : passages())
        for (const char* type : {"무관한문장_Normal", "무관한문장_Hard"})
            for (int variant = 0; variant < 2; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(type), p.text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(p.name + " / " + type + " / " + std::to_string(variant) + "\n" + made.toStdString());
                const QList<int> answer = test::items::answer_numbers(made);
                ASSERT_EQ(answer.size(), 1);
                const QString added = test::items::capture(
                    made, QString(QChar(0x2460 + answer[0] - 1)) + QStringLiteral(" ([^①-⑤]+?[.?!])(?= [①-⑤]| [A-Z]|\\n)"));
                ASSERT_FALSE(added.isEmpty());
                EXPECT_FALSE(p.text.contains(added));
                QString topic;
                for (const QRegularExpression& frame : off_line_frames())
                    if (const auto m = frame.match(added); m.hasMatch()) topic = m.captured(1);
                // The frame that names no noun at all is English as it stands.
                if (added == QStringLiteral("Many famous poets have written about this subject.")) continue;
                ASSERT_FALSE(topic.isEmpty()) << "not a sentence the server adds: " << added.toStdString();
                const QStringList faults = topic_faults(topic, p);
                EXPECT_TRUE(faults.isEmpty()) << added.toStdString() << "\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
                ++checked;
            }
    EXPECT_GE(checked, 100);
}

// ---- the blank ----

// A blank item as a reader takes it: the sentence with its gap, the key and the choices.
struct Blank {
    QString sentence;  // the passage's sentence holding the gap
    QString original;  // the passage's words the gap takes
    QStringList choices;
    int key = -1;
};

std::optional<Blank> blank_of(const QString& made) {
    static const QRegularExpression gap_sentence(QStringLiteral("[^.?!]*__________[^.?!]*[.?!]"));
    Blank b;
    const QString passage = made.section(QLatin1Char('\n'), 0, 0);
    b.sentence = gap_sentence.match(passage).captured(0).trimmed();
    b.original = test::items::capture(made, QStringLiteral("Original expression: <([^>\\n]*)>"));
    b.choices = test::items::choice_lines(made);
    const QList<int> answer = test::items::answer_numbers(made);
    if (b.sentence.isEmpty() || b.original.isEmpty() || b.choices.size() != 5 || answer.size() != 1) return std::nullopt;
    b.key = answer[0] - 1;
    return b;
}

// The tokens of a group as it stands in the gap: the sentence tagged with the group put in, and
// the first and last token of the group.
struct InGap {
    QList<dev::items::Token> k;
    int first = -1, last = -1;
};

InGap in_gap(const QString& sentence, const QString& group) {
    InGap g;
    const qsizetype at = sentence.indexOf(QStringLiteral("__________"));
    const QString filled = sentence.left(at) + group + sentence.mid(at + 10);
    g.k = tagged(filled);
    for (int i = 0; i < g.k.size(); ++i) {
        if (g.k[i].start < at || g.k[i].start >= at + group.size()) continue;
        if (g.first < 0) g.first = i;
        g.last = i;
    }
    return g;
}

// The form of a group's first word as a reader parses it in the gap: a noun phrase (with its
// number, and for a singular one whether an article or possessive leads it), or the form of the
// verb it opens with, read from the word itself (the tagger's guess between a bare form, a past
// and a participle follows the gap: "come", "set" are all three); "to" before a verb, a modal, or
// another opening word as itself.
QString form_in_gap(const InGap& g, bool verb_key) {
    const auto& k = g.k;
    if (g.first < 0) return QStringLiteral("nothing");
    const dev::items::Token& lead = k[g.first];
    static const QSet<QString> modals = {"can", "could", "will", "would", "shall", "should", "may", "might", "must"};
    if (modals.contains(lead.lower)) return QStringLiteral("modal");
    if (lead.lower == QLatin1String("to"))
        return g.first + 1 <= g.last && !QSet<QString>{"DT", "PRP$", "NN", "NNS", "JJ", "CD"}.contains(k[g.first + 1].tag)
                   ? QStringLiteral("to-infinitive")
                   : QStringLiteral("\"to\"");
    // Beside a verb group, a verb as the group itself reads after a subject ("They bury fields
    // under ash."), where the gap's words may mislead the tagger.
    const QList<dev::items::Token> alone = tagged(QStringLiteral("They ") + [&] {
        QStringList words;
        for (int i = g.first; i <= g.last; ++i) words << k[i].text;
        return words.join(QLatin1Char(' '));
    }() + QLatin1Char('.'));
    const bool verb_in_gap = lead.tag.startsWith(QLatin1String("VB"));
    const bool verb_alone = alone.size() > 1 && alone[1].tag.startsWith(QLatin1String("VB"));
    static const QSet<QString> nominal = {"DT", "PDT", "PRP$", "CD", "JJ", "JJR", "JJS", "NN", "NNS", "NNP", "NNPS", "POS"};
    // A word WordNet has as a verb, which the tagger called a noun ("plants thousands of trees").
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    const bool may_be_verb = db && !db->base_forms(lead.lower, dev::wordnet::Pos::Verb).isEmpty();
    const bool misread = lead.tag.startsWith(QLatin1String("NN")) || (lead.tag.startsWith(QLatin1String("JJ")) && lead.lower.endsWith(QLatin1String("ing")));
    if (!verb_in_gap && !(verb_key && (verb_alone || may_be_verb) && misread) && nominal.contains(lead.tag)) {
        int head = -1;
        for (int i = g.first; i <= g.last && k[i].lower != QLatin1String("of"); ++i)
            if (k[i].tag.startsWith(QLatin1String("NN")) || (i > g.first && k[i].tag.startsWith(QLatin1String("VB")))) head = i;
        if (head < 0) return QStringLiteral("noun phrase");
        const bool plural = k[head].tag == QLatin1String("NNS") || k[head].tag == QLatin1String("NNPS") ||
                            (k[head].lower.endsWith(QLatin1Char('s')) && !k[head].tag.startsWith(QLatin1String("NN")));
        const bool led = QSet<QString>{"DT", "PDT", "PRP$", "CD"}.contains(lead.tag);
        return plural ? QStringLiteral("plural noun phrase") : led ? QStringLiteral("singular noun phrase with its article")
                                                                    : QStringLiteral("singular noun phrase, no article");
    }
    const dev::items::Token& verb = verb_in_gap || !verb_alone ? lead : alone[1];
    const QString word = verb.lower;
    const QStringList bases = db ? db->base_forms(word, dev::wordnet::Pos::Verb) : QStringList();
    const QString lemma = verb.tag.startsWith(QLatin1String("VB")) || bases.isEmpty() ? verb.lemma.toLower() : bases.front();
    using dev::items::Form;
    using dev::items::WordClass;
    if (verb.tag == QLatin1String("VBG") || (word.endsWith(QLatin1String("ing")) && word != lemma)) return QStringLiteral("-ing form");
    if (word == lemma || (lemma == QLatin1String("be") && (word == QLatin1String("are") || word == QLatin1String("be")))) return QStringLiteral("bare verb");
    if (word == dev::items::inflect(lemma, Form::ThirdPerson, WordClass::Verb) || word == QLatin1String("is") || word == QLatin1String("has"))
        return QStringLiteral("-s form");
    return QStringLiteral("past or participle");
}

// What cuts a group inside a phrase, or runs two clauses into one, as a reader sees it: it ends on
// "not", "never", a degree word or a subject pronoun ("loses very", "measured not", "tell they"),
// leaves the article or adjective of its noun outside ("The | same forces"), holds "not" or "as"
// without the "but" or "as" that pairs with it in its sentence, or holds a second clause's verb
// with no word that opens that clause ("asked travellers about their trips found the same
// pattern", "followed such children for longer tell …").
QStringList group_faults(const QString& sentence, const QString& group, bool is_key) {
    QStringList out;
    const InGap g = in_gap(sentence, group);
    if (g.first < 0) return {QStringLiteral("empty")};
    const auto& k = g.k;
    static const QSet<QString> cut_ends = {"not", "never", "very", "too", "so", "quite", "rather", "they", "we", "he", "she", "i"};
    const QString end = k[g.last].lower;
    if (cut_ends.contains(end)) out << QStringLiteral("ends on \"%1\"").arg(end);
    if (QSet<QString>{"DT", "IN", "TO", "CC", "PRP$", "MD"}.contains(k[g.last].tag) && end != QLatin1String("up"))
        out << QStringLiteral("ends on the %1 \"%2\"").arg(k[g.last].tag, end);
    if (is_key && g.first > 0 && QSet<QString>{"DT", "PRP$", "JJ", "JJS"}.contains(k[g.first - 1].tag) &&
        QSet<QString>{"NN", "NNS", "JJ", "JJS", "JJR"}.contains(k[g.first].tag))
        out << QStringLiteral("leaves \"%1\" of its noun phrase outside").arg(k[g.first - 1].text);
    auto has = [&k](int from, int to, const char* w) {
        for (int i = std::max(0, from); i <= to && i < k.size(); ++i)
            if (k[i].lower == QLatin1String(w)) return true;
        return false;
    };
    const int n = static_cast<int>(k.size()) - 1;
    if (is_key) {
        if (has(g.first, g.last, "not") && !has(g.first, g.last, "but") && has(g.last + 1, n, "but")) out << QStringLiteral("\"not\" without its \"but\"");
        if (has(g.first, g.last, "but") && !has(g.first, g.last, "not") && has(0, g.first - 1, "not")) out << QStringLiteral("\"but\" without its \"not\"");
    }
    if (QSet<QString>{"DT", "PDT", "PRP$", "CD", "JJ", "JJS", "JJR"}.contains(k[g.first].tag)) return out;  // a noun phrase
    static const QSet<QString> openers = {"that", "which", "who", "what", "how", "where", "when", "why", "whether", "if", "because",
                                          "although", "though", "while", "since", "until", "unless", "and", "or", "but", "than", "as", "whom"};
    static const QSet<QString> finite = {"VBZ", "VBP", "VBD", "MD"};
    bool opened = false;
    for (int i = g.first + 1; i <= g.last; ++i) {
        static const QSet<QString> also_prepositions = {"before", "after", "until", "since", "once"};
        if (openers.contains(k[i].lower) || (also_prepositions.contains(k[i].lower) && i + 1 < k.size() && k[i + 1].tag == QLatin1String("PRP")))
            opened = true;
        if (opened) continue;
        int prev = i - 1;
        while (prev > g.first && k[prev].tag.startsWith(QLatin1String("RB"))) --prev;
        const bool after_subject_pronoun = k[i - 1].tag == QLatin1String("PRP") && i >= 2 && k[i - 2].tag.startsWith(QLatin1String("NN"));
        const bool chained = k[prev].tag.startsWith(QLatin1String("VB")) || k[prev].tag == QLatin1String("MD") || k[prev].tag == QLatin1String("TO");
        // The word right after the group's verb is no verb of a clause of its own, which needs its
        // subject first ("answer emails" the tagger may read as two verbs).
        if (i == g.first + 1) continue;
        const bool second = finite.contains(k[i].tag) ||
                            (k[i].tag == QLatin1String("VB") && !chained && !k[prev].tag.startsWith(QLatin1String("NN")) && k[prev].tag != QLatin1String("PRP"));
        // A clause that follows its noun ("the number of places we visit") stands in its noun phrase.
        const bool after_noun_phrase = i >= 3 && k[i - 1].tag.startsWith(QLatin1String("NN")) &&
                                       (k[i - 2].tag == QLatin1String("DT") || k[i - 2].tag == QLatin1String("PRP$")) &&
                                       k[i - 3].tag.startsWith(QLatin1String("NN"));
        if (second && !after_subject_pronoun && !after_noun_phrase)
            out << QStringLiteral("a second clause's verb \"%1\"").arg(k[i].text);
    }
    return out;
}

TEST(BlankItem, TheBlankIsAWholeGroupAndEveryChoiceAWholeGroupOfTheKeysForm) {
    int checked = 0;
    for (const Read& p : passages())
        for (const char* type : {"빈칸추론_Normal", "빈칸추론_Hard"})
            for (int variant = 0; variant < 2; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(type), p.text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(p.name + " / " + type + " / " + std::to_string(variant) + "\n" + made.toStdString());
                const std::optional<Blank> b = blank_of(made);
                ASSERT_TRUE(b.has_value());
                const QStringList key_faults = group_faults(b->sentence, b->original, true);
                EXPECT_TRUE(key_faults.isEmpty()) << "the blank <" << b->original.toStdString() << ">: "
                                                  << key_faults.join(QStringLiteral("; ")).toStdString();
                const InGap key_gap = in_gap(b->sentence, b->choices[b->key]);
                const bool verb_key = key_gap.first >= 0 && (key_gap.k[key_gap.first].tag.startsWith(QLatin1String("VB")) ||
                                                            key_gap.k[key_gap.first].tag == QLatin1String("MD") ||
                                                            key_gap.k[key_gap.first].tag == QLatin1String("TO"));
                const QString key_form = form_in_gap(key_gap, verb_key);
                QSet<QString> seen;
                for (int i = 0; i < b->choices.size(); ++i) {
                    const QString& choice = b->choices[i];
                    EXPECT_FALSE(seen.contains(choice.toLower())) << "two equal choices: " << choice.toStdString();
                    seen.insert(choice.toLower());
                    if (i == b->key) continue;
                    // Read in the gap and, where the tagger may be misled there, alone after a subject
                    // or a verb as the key's kind wants: the form must agree in one reading at least.
                    const QString form = form_in_gap(in_gap(b->sentence, choice), verb_key);
                    const QString frame = verb_key ? QStringLiteral("They __________.") : QStringLiteral("They saw __________.");
                    const bool agrees = form == key_form || form_in_gap(in_gap(frame, choice), verb_key) ==
                                                                form_in_gap(in_gap(frame, b->choices[b->key]), verb_key);
                    EXPECT_TRUE(agrees) << "wrong choice \"" << choice.toStdString() << "\" (" << form.toStdString() << ") beside the key \""
                                        << b->choices[b->key].toStdString() << "\" (" << key_form.toStdString() << ")";
                    const QStringList faults = group_faults(b->sentence, choice, false);
                    EXPECT_TRUE(faults.isEmpty()) << "wrong choice \"" << choice.toStdString() << "\": " << faults.join(QStringLiteral("; ")).toStdString();
                }
                ++checked;
            }
    EXPECT_GE(checked, 100);
}

}  // namespace

// What a Korean teacher of English reads in the development server's choices and keys: an opposite
// only where English takes it, a main-point key that carries the claim after a turn, choices that
// are whole sentences or titles, a wrong word meaning a student could take for the word's, no
// main-point distractor that states the point, and an implied meaning said in other words. The
// cases are sentences and passages of unseen_passages.h and of the older passages of this folder.
#include "items_support.h"
#include "more_passages.h"
#include "teacher_passages.h"
#include "unseen_passages.h"

#include "devserver/items_builders.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

using namespace sorvik;

namespace {

// The words of a text in lower case.
QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}'’-]+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

QString without_end(const QString& s) { return s.endsWith(QLatin1Char('.')) ? s.chopped(1) : s; }
QString capitalized_first(const QString& s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

// Every passage of this folder written apart from the server: the unseen ones and the older ones.
QStringList every_passage() {
    QStringList out;
    for (const auto* p : test::unseen_passages::kAll) out << p->text;
    for (const auto* p : test::more_passages::kAll) out << p->text;
    out << test::teacher_passages::kAll;
    return out;
}

// A word a clause uses as a verb: tagged as one, or a form WordNet has as a verb right after a
// noun or a pronoun, an adverb between them allowed ("the evidence points", "a small shoot
// vanishes", "sea turtles, which …, often head", which the tagger calls nouns).
bool verb_in_use(const QList<dev::items::Token>& k, int i, bool after_clause) {
    static const QSet<QString> tags = {"VB", "VBZ", "VBP", "VBD", "MD"};
    if (tags.contains(k[i].tag)) return true;
    int before = i - 1;
    while (before >= 0 && (k[before].tag.startsWith(QLatin1String("RB")) || (after_clause && k[before].text == QLatin1String(",")))) --before;
    if (before < 0 || !(k[before].tag.startsWith(QLatin1String("NN")) || k[before].tag == QLatin1String("PRP") ||
                        (after_clause && before < i - 1)))
        return false;
    if (k[i].tag == QLatin1String("VBN")) return true;
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    return k[i].tag.startsWith(QLatin1String("NN")) && db && !db->base_forms(k[i].lower, dev::wordnet::Pos::Verb).isEmpty();
}

// The statements of a true/false item: its choices, or its "(n) … ❮ T / F ❯" lines.
QStringList statements_of(const QString& made) {
    QStringList out = test::items::choice_lines(made);
    static const QRegularExpression question(QStringLiteral("^\\(\\d\\) (.+) ❮ T / F ❯$"), QRegularExpression::MultilineOption);
    for (auto it = question.globalMatch(made); it.hasNext();) out << it.next().captured(1);
    return out;
}

// The passage's sentence a choice states: the one holding most of its words.
const dev::items::Sentence* source_of(const dev::items::Text& passage, const QString& choice) {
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

// What keeps a choice from reading as a sentence or a title: no main verb (only a clause's after
// "who", "which" or "that"), a bare verb or "to" for its first word, a pronoun or "such" in its
// subject that stands for something the choice does not name, a cut before the rest of its clause
// after a preposition, an article or a verb, a comparison cut before its "than".
QStringList clause_faults(const QString& clause, const dev::items::Text& passage) {
    QStringList out;
    const dev::items::Text own(capitalized_first(clause) + QLatin1Char('.'));
    if (own.sentence_count() != 1) return {QStringLiteral("not one clause")};
    const auto& k = own.sentences()[0].tokens;
    const int n = static_cast<int>(k.size()) - 1;  // without the end mark
    if (n <= 0) return {QStringLiteral("empty")};
    // The main verb: the first verb that no "who", "which" or "that" after a noun opened a clause for.
    int verb = -1;
    bool relative = false, relative_verb = false;
    for (int i = 0; i < n && verb < 0; ++i) {
        const bool opens = k[i].tag == QLatin1String("WP") || k[i].tag == QLatin1String("WDT") ||
                           (k[i].lower == QLatin1String("that") && i > 0 && k[i - 1].tag.startsWith(QLatin1String("NN")));
        if (opens) {
            relative = true;
            relative_verb = false;
            continue;
        }
        if (!verb_in_use(k, i, relative_verb)) continue;
        // A noun WordNet has as a verb is one only where a clause's verb came before it ("the drops that
        // carry a virus stay"), or as an -s form after a noun of one ("the evidence points").
        const bool s_form = i > 0 && k[i].tag == QLatin1String("NNS") && k[i - 1].tag == QLatin1String("NN");
        if (k[i].tag.startsWith(QLatin1String("NN")) && !relative_verb && !s_form) continue;
        if (relative && !relative_verb) {
            relative_verb = true;
            continue;
        }
        verb = i;
    }
    if (verb < 0) out << QStringLiteral("no main verb");
    if (k[0].tag == QLatin1String("VB")) out << QStringLiteral("opens with a bare verb");
    if (k[0].tag == QLatin1String("TO")) out << QStringLiteral("opens with \"to\"");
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
    const bool comma_after = in_text >= 0 && lower_source.mid(in_text + mine.back().size()).startsWith(QLatin1Char(','));
    const auto& last = k[n - 1];
    static const QSet<QString> open_ends = {"IN", "TO", "CC", "PRP$", "MD", "WDT", "WP", "RP"};
    static const QSet<QString> articles = {"a", "an", "the"};
    if (!comma_after && (open_ends.contains(last.tag) || articles.contains(last.lower))) out << QStringLiteral("cut after \"%1\"").arg(last.text);
    if (!comma_after && last.tag.startsWith(QLatin1String("VB"))) out << QStringLiteral("cut after its verb \"%1\"").arg(last.text);
    const bool compares = std::any_of(k.begin(), k.end(), [](const dev::items::Token& t) {
        return t.lower == QLatin1String("less") || t.lower == QLatin1String("more") || t.tag == QLatin1String("JJR") || t.tag == QLatin1String("RBR");
    });
    if (compares && !mine.contains(QStringLiteral("than")) && said.mid(at + 1).contains(QStringLiteral("than")))
        out << QStringLiteral("a comparison without its \"than\"");
    return out;
}

}  // namespace

TEST(TeacherReading, AnOppositeStandsOnlyWhereEnglishTakesIt) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr) << "WordNet is not in the build's assets (Debian package wordnet-base)";
    struct Case {
        const char* sentence;
        const char* word;             // a word of the sentence
        const char* never;            // what a turned sentence must never say there, or nothing
        std::vector<const char*> may; // what it may put in the word's place (empty: the word stays)
    };
    const Case cases[] = {
        // After a degree word that does not take the opposite: "almost partly", "almost something",
        // "far more individual", "slightly similar", "almost noisy".
        {"A hawk hunts in daylight and depends almost entirely on its sharp eyes.", "entirely", "", {}},
        {"Such changes cost almost nothing, yet they can save both food and money.", "nothing", "almost something", {}},
        {"A farmer who plants a certain kind of bamboo may water it every day for years and see almost nothing.", "nothing", "almost something", {}},
        {"The warning seems to make sense, since colds are far more common in the colder months.", "common", "", {}},
        {"Its face is shaped like a dish that gathers sound toward its ears, which sit at slightly different heights on its head.",
         "different", "", {}},
        // A word the tagger reads as an adjective where the sentence names a thing ("gathers sound").
        {"Its face is shaped like a dish that gathers sound toward its ears, which sit at slightly different heights on its head.",
         "sound", "", {}},
        {"An owl's feathers, on the other hand, have soft edges that make its flight almost silent.", "silent", "", {}},
        // A frequency adverb turns only into another ("remarkably" is none), and never into a denial
        // of a clause that denies already ("rarely cannot").
        {"Since then I have learned that the things worth having, like good bread, usually cannot be rushed.", "usually", "", {}},
        {"Doing one thing at a time may feel slow, but it is usually the faster way to finish good work.", "usually", "remarkably",
         {"rarely", "seldom"}},
        {"Contagious yawning rarely appears in children younger than four, the age at which most children begin to understand what others feel.",
         "rarely", "", {"frequently", "often", "usually"}},
        // An adjective after a measure: "twenty meters short" is no English.
        {"Within six weeks it can stand more than twenty meters tall.", "tall", "", {}},
        // A verb whose opposite does not take the sentence's complement or its subject: "unlaced to
        // one another", "this forbids it to find".
        {"A yawn that spreads through a room may say less about boredom than about how closely we are tied to one another.", "tied",
         "unlaced", {}},
        {"This allows it to find a mouse under snow by sound alone.", "allows", "forbids", {}},
        {"The new technology allowed workshops to produce hundreds of identical pages in a single day.", "allowed", "forbade", {}},
        // Where English takes one, the opposite is still made.
        {"Each time paper goes through this process, its fibers become a little shorter, so it can be recycled only five to seven times.",
         "shorter", "", {"longer"}},
        {"The key to good design, they say, is to fail early and cheaply.", "good", "", {"bad"}},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1) << c.sentence;
        const QStringList own = words_of(text.sentences()[0].text);
        const int at = static_cast<int>(own.indexOf(QString::fromLatin1(c.word)));
        ASSERT_GE(at, 0) << c.sentence;
        QSet<QString> turned;
        for (std::uint64_t seed = 1; seed <= 24; ++seed) {
            dev::items::ItemRng rng(seed);
            turned << dev::items::contradicted_sentence(text, 0, rng);
        }
        turned << dev::items::negated_sentence(text.sentences()[0]);
        QSet<QString> put;
        for (const QString& t : turned) {
            SCOPED_TRACE(std::string(c.sentence) + "\n  turned: " + t.toStdString());
            if (*c.never) {
                EXPECT_FALSE(t.contains(QString::fromLatin1(c.never))) << c.never;
            }
            // The words around the word stay where they were when only it was turned.
            const QStringList words = words_of(t);
            if (words.size() == own.size() && words[at] != own[at]) put.insert(words[at]);
        }
        for (const QString& w : put) {
            const bool allowed = std::any_of(c.may.begin(), c.may.end(), [&w](const char* m) { return w == QLatin1String(m); });
            EXPECT_TRUE(allowed) << c.sentence << "\n  '" << c.word << "' turned into '" << w.toStdString() << "'";
        }
        // A case whose opposite English takes shows one.
        if (!c.may.empty() && !*c.never) {
            EXPECT_FALSE(put.isEmpty()) << c.sentence << ": no opposite of " << c.word;
        }
    }
}

TEST(TeacherReading, AMainPointKeyCarriesTheClaimAfterItsTurn) {
    // The claim of a sentence that turns: the clause after "but" or "yet", the main clause after an
    // "although" clause, its subject named where the turned clause says "it" or "they" for it. A
    // clause with nothing of its own to say ("but only when …"), a pronoun that stands for nothing
    // the sentence names, and a "while" of time leave the sentence whole.
    struct Case {
        const char* sentence;
        const char* claim;
    };
    const Case cases[] = {
        {"Owls and hawks are both birds of prey, but they are built for very different hours of the day.",
         "owls and hawks are built for very different hours of the day"},
        {"Doing one thing at a time may feel slow, but it is usually the faster way to finish good work.",
         "doing one thing at a time is usually the faster way to finish good work"},
        {"Volcanoes destroy, but they also create some of the richest farmland on Earth.",
         "volcanoes create some of the richest farmland on Earth"},
        {"Living near a volcano is dangerous, yet for many families the harvest is worth the risk.",
         "for many families the harvest is worth the risk"},
        // Written for this test: a concession before the main clause.
        {"Although the old bridge still stands, engineers say that it must be replaced within ten years.",
         "engineers say that it must be replaced within ten years"},
        {"The tool is useful, but only when the person using it keeps thinking.",
         "the tool is useful, but only when the person using it keeps thinking"},
        {"While many people see boredom as a waste of time, it can give the mind room to wander.",
         "while many people see boredom as a waste of time, it can give the mind room to wander"},
        {"Many writers and scientists say that their best ideas arrived while they were walking, washing dishes or staring out of a window.",
         "many writers and scientists say that their best ideas arrived while they were walking, washing dishes or staring out of a window"},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1) << c.sentence;
        EXPECT_EQ(dev::items::point_claim(text, 0).toStdString(), std::string(c.claim));
    }
    // The items on passages whose point turns: the key, the summary and the explanation carry the
    // claim and its subject, not the concession.
    struct Turned {
        QString passage;
        QStringList claim;  // words of the claim and of its named subject
        QString concession;
    };
    const Turned turned[] = {
        {test::unseen_passages::kOwls.text, {QStringLiteral("different hours"), QStringLiteral("owls and hawks")}, QStringLiteral("birds of prey")},
        {test::unseen_passages::kMultitasking.text, {QStringLiteral("faster way"), QStringLiteral("doing one thing at a time")},
         QStringLiteral("feel slow")},
        {test::more_passages::kVolcano.text, {QStringLiteral("richest farmland"), QStringLiteral("volcanoes")}, QStringLiteral("destroy")},
    };
    struct Keyed {
        const char* type;
        int mode;
    } keyed[] = {{"요지_Normal", 1}, {"요지_Normal", 2}, {"주제_Normal", 1}, {"제목_Normal", 1}};
    for (const Turned& t : turned) {
        for (const Keyed& k : keyed)
            for (int variant = 0; variant < 2; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(k.type), t.passage, {{"mode", k.mode}}, variant);
                SCOPED_TRACE(std::string(k.type) + "\n" + made.toStdString());
                const QList<int> answer = test::items::answer_numbers(made);
                ASSERT_EQ(answer.size(), 1);
                const QString key = test::items::choice_lines(made).value(answer[0] - 1).toLower();
                for (const QString& w : t.claim) EXPECT_TRUE(key.contains(w)) << key.toStdString() << "\n  lacks: " << w.toStdString();
                EXPECT_FALSE(key.contains(t.concession)) << key.toStdString();
                // The explanation quotes the claim, not the concession before it.
                const QString quote = test::items::capture(made, QStringLiteral("필자는 ‘([^’]+)’")).toLower();
                EXPECT_FALSE(quote.contains(t.concession)) << quote.toStdString();
                const QString reason = test::items::capture(made, QStringLiteral("정답\\. 글의 핵심 문장 ‘([^’]+)’")).toLower();
                EXPECT_FALSE(reason.contains(t.concession)) << reason.toStdString();
            }
        const QString summary = test::items::item(QStringLiteral("요약_Normal"), t.passage);
        SCOPED_TRACE(summary.toStdString());
        const QString line = summary.section(QLatin1Char('\n'), 1, 1).toLower();
        EXPECT_FALSE(line.contains(t.concession)) << line.toStdString();
    }
}

TEST(TeacherReading, EveryChoiceIsAWholeSentenceOrTitle) {
    // The frames of a topic, a title and a point are the item's: what stands in them is a clause.
    static const QRegularExpression frame(
        QStringLiteral("^(?:the fact that|how|why|the writer argues that)\\s+|라는 것이 필자의 주장이다\\.$|^‘|’$|\\.$"),
        QRegularExpression::CaseInsensitiveOption);
    struct Kind {
        const char* type;
        int mode;
    } kinds[] = {{"제목_Normal", 1}, {"주제_Normal", 1}, {"요지_Normal", 1}, {"요지_Normal", 2}};
    int read = 0;
    for (const QString& passage : every_passage()) {
        const dev::items::Text text(passage);
        for (const Kind& kind : kinds)
            for (int variant = 0; variant < 3; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(kind.type), passage, {{"mode", kind.mode}}, variant);
                SCOPED_TRACE(std::string(kind.type) + " / " + std::to_string(variant) + "\n" + made.toStdString());
                for (QString choice : test::items::choice_lines(made)) {
                    for (int i = 0; i < 3; ++i) choice.remove(frame);
                    // A framed topic ("the history of maps") names a matter, not a claim: a topic or a title only.
                    static const QRegularExpression framed(QStringLiteral("^(the history of|the cost of|ways to avoid|the dangers of ignoring) "),
                                                           QRegularExpression::CaseInsensitiveOption);
                    if (framed.match(choice).hasMatch() && QString::fromUtf8(kind.type) != QStringLiteral("요지_Normal")) continue;
                    const QStringList faults = clause_faults(choice.toLower(), text);
                    EXPECT_TRUE(faults.isEmpty()) << choice.toStdString() << ": " << faults.join(QStringLiteral("; ")).toStdString();
                    ++read;
                }
            }
        // A true or false statement stands alone: no "this" or "it" before its verb that stands for
        // what the passage said before it, and a subject before its verb.
        for (const char* type : {"내용일치_Normal", "내용일치_Hard", "추론_Normal", "추론불가_Normal", "추론_Hard"})
            for (int variant = 0; variant < 2; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(type), passage, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(type) + " / " + std::to_string(variant) + "\n" + made.toStdString());
                for (const QString& statement : statements_of(made)) {
                    const QStringList faults = clause_faults(without_end(statement).toLower(), text);
                    for (const QString& f : faults)
                        EXPECT_FALSE(f.startsWith(QStringLiteral("refers back")) || f.startsWith(QStringLiteral("no subject")))
                            << statement.toStdString() << ": " << f.toStdString();
                    ++read;
                }
            }
    }
    EXPECT_GT(read, 1000);
}

namespace {

// The words of a main-point choice that carry its matter: without its frame and the words of grammar.
QSet<QString> content_words(const QString& choice) {
    static const QSet<QString> grammar = {
        "a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "but", "or", "with", "by", "as", "than", "from", "into",
        "is", "are", "was", "were", "be", "been", "being", "it", "its", "they", "their", "them", "this", "that", "these", "those",
        "how", "why", "what", "which", "who", "whom", "fact", "writer", "argues", "can", "may", "might", "will", "would", "should",
        "must", "do", "does", "did", "not", "no", "so", "such", "we", "our", "us", "you", "your", "he", "she", "his", "her", "one",
        "there", "has", "have", "had", "also", "only", "even", "very", "more", "most", "less", "much", "many", "when", "while", "if"};
    static const QRegularExpression korean_frame(QStringLiteral("^‘(.*)’라는 것이 필자의 주장이다\\.$"));
    QString text = choice;
    if (const auto m = korean_frame.match(choice); m.hasMatch()) text = m.captured(1);
    QSet<QString> out;
    for (const QString& w : words_of(text))
        if (!grammar.contains(w) && w.size() > 2) out.insert(w);
    return out;
}

// The sentences a teacher reads as the point said again in other words (a second right answer
// wherever a main-point item offers them as wrong), by passage: read from the passages, not from
// what the server makes of them.
const std::map<QString, std::vector<int>>& restating_sentences() {
    namespace u = test::unseen_passages;
    static const std::map<QString, std::vector<int>> table = {
        {u::kMaps.text, {2}},   // "A mapmaker must choose which details matter …" of "a good map is useful … because of what it leaves out"
        {u::kYawns.text, {3}},  // "A newer idea links the yawn to the way we connect with other people."
        {u::kBoredom.text, {2}},  // "Boredom, however, may be more useful than it seems."
        {u::kMultitasking.text, {2}},  // "In reality, the brain cannot focus on two demanding tasks at the same time."
    };
    return table;
}

// Two passages written for this test, each with a sentence a careless item takes for a wrong
// choice: the reason of its closing point marked by "This is why", and a sentence that says the
// point in nearly its own words.
const QStringList kBackingPassages = {
    QStringLiteral(
        "Many families keep a jar of coins on a shelf in the kitchen. The coins seem too small to matter, so nobody counts "
        "them. A child who drops ten coins into the jar every evening will have more than three thousand by the end of the "
        "year. Some banks even give children a small gift when they bring their first jar to the counter. Grown-ups often "
        "forget how quickly little things add up. Small sums saved every day grow into large sums over time. This is why "
        "children should learn to save small amounts of money while they are young."),
    QStringLiteral(
        "Reading aloud to young children every evening builds their vocabulary. A picture book holds many words that parents "
        "rarely use in ordinary talk, such as names of animals, tools and feelings. When a child hears such a word in a story, "
        "she meets it together with a picture and a plot, which makes it easier to remember. Children also ask questions "
        "about the story, and each answer brings more new words. Teachers can often tell which pupils were read to at home. "
        "Parents who read aloud to their young children every evening help to build the vocabulary of those children. Even "
        "ten minutes a night makes a difference.")};

// Whether the passage gives sentence `d` as the reason of the point sentence `p`: the point opens
// with "so", "this is why" or "for this reason" right after it, or it opens with "this is because"
// or "because" right after the point.
bool given_as_reason(const dev::items::Text& passage, int d, int p) {
    static const QRegularExpression result(QStringLiteral("^(so\\b|this is why|that is why|for this reason|for that reason)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cause(QStringLiteral("^(this is because|that is because|because|the reason is)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto& s = passage.sentences();
    return (d == p - 1 && result.match(s[p].text).hasMatch()) || (d == p + 1 && cause.match(s[d].text).hasMatch());
}

// The synsets a word may stand in, by its base forms, in any class.
QSet<qint64> synsets_of(const QString& word) {
    QSet<qint64> out;
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    if (!db) return out;
    for (const auto pos : {dev::wordnet::Pos::Noun, dev::wordnet::Pos::Verb, dev::wordnet::Pos::Adjective, dev::wordnet::Pos::Adverb})
        for (const QString& base : db->base_forms(word, pos))
            for (const qint64 offset : db->sense_offsets(base, pos)) out.insert(offset * 4 + static_cast<int>(pos));
    return out;
}

// Whether a choice says its source sentence again: no denial the sentence lacks, and every word
// of its matter the sentence's own or one that shares a synset with a word of the sentence ("a
// newer thought links …" of "A newer idea links …"). An opposite swapped in shares none.
bool says_again(const QString& choice, const QString& sentence) {
    static const QSet<QString> denials = {"not", "never", "no", "nothing", "none", "cannot"};
    const QStringList said = words_of(sentence), mine = words_of(choice);
    for (const QString& w : mine)
        if (denials.contains(w) && !said.contains(w)) return false;
    const QSet<QString> own = content_words(sentence);
    for (const QString& w : content_words(choice)) {
        if (own.contains(w)) continue;
        const QSet<qint64> senses = synsets_of(w);
        if (std::none_of(own.begin(), own.end(), [&senses](const QString& x) { return synsets_of(x).intersects(senses); })) return false;
    }
    return true;
}

int index_of(const dev::items::Text& passage, const dev::items::Sentence* s) {
    for (int i = 0; i < passage.sentence_count(); ++i)
        if (&passage.sentences()[i] == s) return i;
    return -1;
}

}  // namespace

TEST(TeacherReading, NoWrongChoiceOfAMainPointItemStatesThePoint) {
    // A wrong choice that shares most of the key's words, that the passage gives as the point's
    // reason, or that says the point again in other words is a second right answer.
    struct Kind {
        const char* type;
        int mode;
    } kinds[] = {{"제목_Normal", 1}, {"주제_Normal", 1}, {"요지_Normal", 1}, {"요지_Normal", 2}};
    int read = 0;
    for (const QString& passage : every_passage() + kBackingPassages) {
        const dev::items::Text text(passage);
        const auto restating = restating_sentences().find(passage);
        for (const Kind& kind : kinds)
            for (int variant = 0; variant < 3; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(kind.type), passage, {{"mode", kind.mode}}, variant);
                SCOPED_TRACE(std::string(kind.type) + " / " + std::to_string(variant) + "\n" + made.toStdString());
                const QList<int> answer = test::items::answer_numbers(made);
                ASSERT_EQ(answer.size(), 1);
                const QStringList choices = test::items::choice_lines(made);
                const QString key = choices.value(answer[0] - 1);
                const QSet<QString> key_words = content_words(key);
                const int point = index_of(text, source_of(text, key));
                ASSERT_GE(point, 0);
                for (int i = 0; i < choices.size(); ++i) {
                    if (i == answer[0] - 1) continue;
                    const int from = index_of(text, source_of(text, choices[i]));
                    // The point, or a sentence near it, turned into its opposite is a sound wrong choice.
                    if (from == point || !says_again(choices[i], text.sentences()[from].text)) continue;
                    const QSet<QString> shared = content_words(choices[i]) & key_words;
                    EXPECT_LE(shared.size() * 2, key_words.size())
                        << choices[i].toStdString() << ": shares " << QStringList(shared.begin(), shared.end()).join(QLatin1Char(' ')).toStdString();
                    EXPECT_FALSE(given_as_reason(text, from, point)) << choices[i].toStdString() << ": the point's reason";
                    const bool restates = restating != restating_sentences().end() &&
                                          std::find(restating->second.begin(), restating->second.end(), from) != restating->second.end();
                    EXPECT_FALSE(restates) << choices[i].toStdString() << ": says the point again";
                    ++read;
                }
            }
    }
    EXPECT_GT(read, 400);
}

TEST(TeacherReading, AStatementKeepsTheTimeItsFactHoldsFor) {
    // "A century ago, almost anyone could … see the Milky Way" is true; without its opening phrase
    // it says the opposite of the passage's "Today, … cannot see it". A phrase that sets a fact in
    // a time now past ("… ago", "In 1450", "In the 1880s") stays with every statement of its sentence.
    static const QRegularExpression past(QStringLiteral("^([^,]*\\b(?:ago|in (?:the )?\\d{4}s?)\\b[^,]*),"), QRegularExpression::CaseInsensitiveOption);
    int read = 0;
    for (const QString& passage : every_passage()) {
        const dev::items::Text text(passage);
        for (const char* type : {"내용일치_Normal", "내용일치_Hard", "추론_Normal", "추론불가_Normal", "추론_Hard"})
            for (int variant = 0; variant < 3; ++variant) {
                const QString made = test::items::item(QString::fromUtf8(type), passage, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(type) + " / " + std::to_string(variant) + "\n" + made.toStdString());
                for (const QString& statement : statements_of(made)) {
                    const dev::items::Sentence* from = source_of(text, statement);
                    const auto m = from ? past.match(from->text) : QRegularExpressionMatch();
                    if (!m.hasMatch()) continue;
                    EXPECT_TRUE(statement.toLower().contains(m.captured(1).toLower())) << statement.toStdString() << " without \"" << m.captured(1).toStdString() << "\"";
                    ++read;
                }
            }
    }
    EXPECT_GT(read, 10);
}

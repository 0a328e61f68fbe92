// What a Korean teacher of English reads in the development server's choices and keys: an opposite
// only where English takes it, a main-point key that carries the claim after a turn, choices that
// are whole sentences or titles, a wrong word meaning a student could take for the word's, no
// main-point distractor that states the point, and an implied meaning said in other words. The
// cases are sentences and passages of unseen_passages.h and of the older passages of this folder;
// the main-point distractors are read on later_passages.h too.
#include "choice_reading.h"
#include "items_support.h"
#include "later_passages.h"
#include "main_point_reading.h"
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
using test::reading::clause_faults;
using test::reading::source_of;
using test::reading::words_of;

namespace {

QString without_end(const QString& s) { return s.endsWith(QLatin1Char('.')) ? s.chopped(1) : s; }

// Every passage of this folder written apart from the server: the unseen ones and the older ones.
QStringList every_passage() {
    QStringList out;
    for (const auto* p : test::unseen_passages::kAll) out << p->text;
    for (const auto* p : test::more_passages::kAll) out << p->text;
    out << test::teacher_passages::kAll;
    return out;
}

// The statements of a true/false item: its choices, or its "(n) … ❮ T / F ❯" lines.
QStringList statements_of(const QString& made) {
    QStringList out = test::items::choice_lines(made);
    static const QRegularExpression question(QStringLiteral("^\\(\\d\\) (.+) ❮ T / F ❯$"), QRegularExpression::MultilineOption);
    for (auto it = question.globalMatch(made); it.hasNext();) out << it.next().captured(1);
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
    test::reading::expect_point_claims({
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
    });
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
    int read = 0;
    for (const QString& passage : every_passage()) {
        const dev::items::Text text(passage);
        read += test::reading::expect_whole_main_point_choices(passage);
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
        // "Scientists who study sleep believe that the answer lies in the timing of waking."
        {test::later_passages::kDreams.text, {1}},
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
    QStringList later;
    for (const auto* p : test::later_passages::kAll) later << p->text;
    for (const QString& passage : every_passage() + kBackingPassages + later) {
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

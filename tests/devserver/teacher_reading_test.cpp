// What a Korean teacher of English reads in the development server's choices and keys: an opposite
// only where English takes it, a main-point key that carries the claim after a turn, choices that
// are whole sentences or titles, a wrong word meaning a student could take for the word's, no
// main-point distractor that states the point, and an implied meaning said in other words. The
// cases are sentences and passages of unseen_passages.h and of the older passages of this folder.
#include "items_support.h"
#include "more_passages.h"
#include "unseen_passages.h"

#include "devserver/items_builders.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <vector>

using namespace sorvik;

namespace {

// The words of a text in lower case.
QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}'’-]+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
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

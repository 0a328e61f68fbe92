// The development server's main-point, topic, title and inference items on the passages of
// third_passages.h, written before its rules for a process closed by a general claim, a title
// that keeps its contrast whole and a subject with a clause of its own: the sentence a teacher
// reads as the point is the one 요지, 주제, 제목 and 요약 key; a title is cut only where the cut
// keeps the claim ("not … but" whole, a clause to its last word); no topic or title opens with an
// adverb and its comma; every choice of the topic, title, point and inference items is a whole
// clause, its pronoun named by words that read well.
#include "choice_reading.h"
#include "items_support.h"
#include "later_passages.h"
#include "main_point_reading.h"
#include "teacher_passages.h"
#include "third_passages.h"
#include "unseen_passages.h"

#include "devserver/items_builders.h"
#include "devserver/items_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <string>
#include <vector>

using namespace sorvik;
using test::later_passages::Passage;

namespace {

// The words of what each point sentence claims, as a teacher reads it: both halves of its
// "not … but", the closing claim rather than the process or the view before it.
const std::map<const Passage*, QStringList>& claims() {
    namespace t = test::third_passages;
    static const std::map<const Passage*, QStringList> table = {
        {&t::kSlowTravel, {"value", "journey", "number", "deeply"}},
        {&t::kVolcanoes, {"forces", "destroy", "richest"}},
        {&t::kContainers, {"box", "possible", "products"}},
        {&t::kChoir, {"braver", "safe", "fail"}},
        {&t::kCactus, {"plant", "way", "water"}},
        {&t::kStreetTrees, {"number", "trees"}},
        {&t::kPractice, {"long", "carefully", "yet", "play"}},
        {&t::kMigration, {"bird", "continent", "direction"}},
        {&t::kApologies, {"apology", "repair", "friendship"}},
        {&t::kSwimming, {"swim", "begins", "relax"}},
        {&t::kBikes, {"key", "choice", "easy"}},
        {&t::kTwoLanguages, {"language", "burden", "gift"}},
    };
    return table;
}

// Every passage of the sets the reading rules hold on, with its name for a trace.
std::vector<const Passage*> every_passage() {
    std::vector<const Passage*> out(test::third_passages::kAll.begin(), test::third_passages::kAll.end());
    out.insert(out.end(), test::later_passages::kAll.begin(), test::later_passages::kAll.end());
    return out;
}

}  // namespace

TEST(ThirdPassagesPoint, TheMainPointIsTheSentenceATeacherReadsAndItsItemsKeyWhatItClaims) {
    for (const Passage* p : test::third_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        ASSERT_EQ(claims().count(p), 1u);
        test::reading::expect_items_key_the_point(p->text, p->point, claims().at(p));
    }
}

TEST(ThirdPassagesPoint, AHistorysPointIsNoEventItTellsAfterAResultConnective) {
    // The printing press: "As a result, the price of books fell …" is one event of the history
    // and "Scholars … could now share …" another; the opening claim is what the passage bears out.
    test::reading::expect_items_key_the_point(test::teacher_passages::kPrinting, 0, {"invention", "printing", "knowledge"});
}

TEST(ThirdPassagesReading, ATitleKeepsItsContrastWholeAndEndsOnAWholeWordGroup) {
    // "How the Value of a Journey Is Measured Not by the Number of Spots" says the opposite of its
    // sentence; "… Work on What They Cannot" ends before its verb.
    int read = 0;
    for (const Passage* p : every_passage()) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        const dev::items::Text text(p->text);
        for (const test::reading::MainPointChoice& c : test::reading::main_point_choices(p->text)) {
            if (!c.type.starts_with("제목") && !c.type.starts_with("주제")) continue;
            SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
            const QStringList faults = test::reading::cut_faults(c.clause.toLower(), text);
            EXPECT_TRUE(faults.isEmpty()) << c.choice.toStdString() << ": " << faults.join(QStringLiteral("; ")).toStdString();
            ++read;
        }
    }
    EXPECT_GT(read, 400);
}

TEST(ThirdPassagesReading, NoTopicOrTitleOpensWithAnAdverbAndItsComma) {
    // "how slowly, the quiet singers began …", "How Quickly, the Quiet Singers …".
    int read = 0;
    for (const Passage* p : every_passage()) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        for (const test::reading::MainPointChoice& c : test::reading::main_point_choices(p->text)) {
            SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
            EXPECT_FALSE(test::reading::opens_with_an_adverb_and_its_comma(c.clause)) << c.choice.toStdString();
            ++read;
        }
    }
    EXPECT_GT(read, 500);
}

TEST(ThirdPassagesReading, EveryMainPointChoiceIsAWholeSentenceOrTitle) {
    int read = 0;
    for (const Passage* p : test::third_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        read += test::reading::expect_whole_main_point_choices(p->text);
    }
    EXPECT_GT(read, 500);
}

TEST(ThirdPassagesReading, EveryInferenceChoiceIsAWholeStatementOfWhatThePassageSays) {
    // "A student who plays a difficult passage slowly, starts at every mistake" (a subject cut at a
    // comma of its own clause), "… and a large ship could spend a week." ("in port" cut), "Most of
    // only nine students did not sing quietly".
    int read = 0;
    for (const Passage* p : every_passage()) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        read += test::reading::expect_whole_inference_choices(p->text);
    }
    for (const test::unseen_passages::Passage* p : test::unseen_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        read += test::reading::expect_whole_inference_choices(p->text);
    }
    EXPECT_GT(read, 1500);
}

TEST(ThirdPassagesReading, NoChoiceLeansOnAPronounItDoesNotName) {
    // "the answer is often as simple as the number of trees along them": "them" is the city streets
    // of the opening question, which the choice, the statement or the summary's sentence does not name.
    int read = 0;
    for (const Passage* p : every_passage()) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        for (const test::reading::MainPointChoice& c : test::reading::main_point_choices(p->text)) {
            SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
            EXPECT_FALSE(test::reading::object_names_nothing(c.clause)) << c.choice.toStdString();
            ++read;
        }
        const QString summary = test::items::item(QStringLiteral("요약_Normal"), p->text);
        EXPECT_FALSE(test::reading::object_names_nothing(summary.section(QLatin1Char('\n'), 1, 1))) << summary.toStdString();
        for (const char* type : {"추론_Normal", "추론불가_Normal"}) {
            const QString made = test::items::item(QString::fromUtf8(type), p->text);
            SCOPED_TRACE(std::string(type) + "\n" + made.toStdString());
            for (const QString& choice : test::items::choice_lines(made)) {
                EXPECT_FALSE(test::reading::object_names_nothing(choice)) << choice.toStdString();
                ++read;
            }
        }
    }
    EXPECT_GT(read, 600);
}

TEST(ThirdPassagesClaims, APronounAfterAnOpeningClauseStandsForWhatThatClauseNamesOnlyWhereItCan) {
    // Two sentences written for the rule: the second stated alone, its opening clause kept.
    struct Case {
        const char* passage;
        const char* alone;  // the second sentence as a statement of its own
    } cases[] = {
        // The stars do not steer by a star: "they" are the birds of the sentence before.
        {"Many songbirds fly south at night. As the stars appear, they steer by the patterns around the North Star.",
         "As the stars appear, many songbirds steer by the patterns around the North Star."},
        // The trees are what grows the new leaves: the clause's own subject.
        {"Trees lose water in summer. When trees lose their leaves, they grow new ones in spring.",
         "When trees lose their leaves, they grow new ones in spring."},
        {"Bees visit many flowers. When a bee finds nectar, it tells the others by dancing.",
         "When a bee finds nectar, it tells the others by dancing."},
    };
    for (const Case& k : cases) {
        const dev::items::Text text(QString::fromLatin1(k.passage));
        ASSERT_EQ(text.sentence_count(), 2) << k.passage;
        const auto alone = dev::items::standing_alone(text, 1, text.sentences()[1].text, true);
        ASSERT_TRUE(alone.has_value()) << k.passage;
        EXPECT_EQ(alone->toStdString(), std::string(k.alone));
    }
}

TEST(ThirdPassagesClaims, AClaimIsShortenedOnlyWhereWhatItKeepsStaysWhole) {
    // Clauses of twenty words and more, written for the rule, as a topic, a title and the wrong
    // meanings of 함축의미 shorten them.
    struct Case {
        const char* clause;
        const char* must_hold;      // words the shortened clause keeps
        const char* must_not_end;   // a word it never ends on
    } cases[] = {
        // A measure before its comparison: "rises about two metres" says no more than that.
        {"in the rainy season the old river near the village often rises by about two metres higher than it did a century ago",
         "", "metres"},
        // A verb's object before its infinitive: "ask parents" asks nothing.
        {"some schools have begun to ask parents to keep their children at home for a day when they show the first signs of a cold",
         "", "parents"},
        // "not … but" whole.
        {"the worth of a school trip is judged not by the number of museums the pupils see but by what they remember years later",
         "but by what they remember", ""},
        {"what counts in a garden is not how many plants a gardener buys but how well she looks after the ones she already has",
         "the ones she already has", ""},
        // A reason that is what the clause explains.
        {"a seed that is smaller than a grain of rice is able to grow into a tall tree because it holds everything the young plant needs",
         "because it holds", ""},
    };
    for (const Case& k : cases) {
        const QString shortened = dev::items::stated_claim(QString::fromLatin1(k.clause), 16);
        SCOPED_TRACE(std::string(k.clause) + "\n  -> " + shortened.toStdString());
        if (*k.must_hold) {
            EXPECT_TRUE(shortened.contains(QString::fromLatin1(k.must_hold)));
        }
        if (*k.must_not_end) {
            EXPECT_FALSE(shortened.endsWith(QString::fromLatin1(k.must_not_end)));
        }
    }
    // Where a cut keeps a whole clause, the clause is cut there.
    EXPECT_EQ(dev::items::stated_claim(QStringLiteral("most visitors walk quickly through the gallery, glance at a few famous paintings, and "
                                                      "leave within an hour without reading a single label"),
                                       16)
                  .toStdString(),
              "most visitors walk quickly through the gallery");
}

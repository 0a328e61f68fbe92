// The development server's main-point items on the passages of later_passages.h, written before
// its rules for a closing result clause and a comparison: the sentence a teacher reads as the
// point is the one 요지, 주제, 제목 and 요약 key, with what that sentence claims (the result after
// ", so", both halves of a comparison); the choices read as an exam writes them: no linking
// adverbial or aside left between commas, no fronted phrase before the claim, no "how" before a
// clause that opens with its own question word, a name with its capital, a title's last word
// capitalized, every choice a whole sentence or title. And the claim of single sentences written for the rules.
#include "choice_reading.h"
#include "items_support.h"
#include "later_passages.h"
#include "main_point_reading.h"

#include "devserver/items_builders.h"
#include "devserver/items_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <map>
#include <string>

using namespace sorvik;
using test::later_passages::Passage;

namespace {

// The words of what each point sentence claims, as a teacher reads it: the result after ", so",
// both subjects of a comparison, the closing claim rather than the turn before it.
const std::map<const Passage*, QStringList>& claims() {
    namespace l = test::later_passages;
    static const std::map<const Passage*, QStringList> table = {
        {&l::kHoney, {"jar", "shelf"}},
        {&l::kLibraries, {"library", "bridge", "community"}},
        {&l::kTeaShop, {"business", "everything", "nothing"}},
        {&l::kTeenSleep, {"schools", "later"}},
        {&l::kSilk, {"silkworm", "spider", "tool"}},
        {&l::kLawns, {"homeowners", "lawns", "wild"}},
        {&l::kDreams, {"remember", "dream", "wake"}},
        {&l::kHabits, {"habits", "health"}},
        {&l::kPlateau, {"plateau", "progress"}},
        {&l::kQueues, {"queue", "fair"}},
        {&l::kHelping, {"size", "willing"}},
        {&l::kWolves, {"hunter", "landscape"}},
    };
    return table;
}

// Linking adverbials of school English and the asides a writer sets between commas to say who
// holds a claim: none belongs in a topic, a title, a point or a summary, which state the claim.
const QRegularExpression& linking_between_commas() {
    static const QRegularExpression re(
        QStringLiteral(",\\s*(?:then|in short|in sum|in brief|in other words|that is|therefore|thus|hence|however|nevertheless|"
                       "in fact|indeed|in contrast|by contrast|on the other hand|for example|for instance|as a result|after all|"
                       "of course|in the end|it seems|it appears|they say|we are told)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

TEST(LaterPassagesPoint, TheMainPointIsTheSentenceATeacherReadsAndItsItemsKeyWhatItClaims) {
    for (const Passage* p : test::later_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        ASSERT_EQ(claims().count(p), 1u);
        test::reading::expect_items_key_the_point(p->text, p->point, claims().at(p));
    }
}

TEST(LaterPassagesReading, TheMainPointChoicesStateTheClaimAsAnExamWritesIt) {
    static const QRegularExpression fronted(
        QStringLiteral("^(?:instead of|rather than|unlike|in spite of|despite|because of|thanks to|apart from)\\b[^,]*,"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression question_after_how(QStringLiteral("^(?:how|why|the fact that how) (?:what|whether|why|how|who)\\b"),
                                                       QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> small = {"a", "an", "the", "of", "in", "on", "at", "to", "for", "and", "but", "or", "with", "by",
                                        "as", "than", "from", "into", "nor"};
    int read = 0;
    for (const Passage* p : test::later_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        // The names of the passage: words it writes with a capital inside a sentence, never in lower case.
        QStringList names;
        static const QRegularExpression inside(QStringLiteral("(?<=[a-z,] )[A-Z][a-z]+"));
        for (auto it = inside.globalMatch(p->text); it.hasNext();) {
            const QString name = it.next().captured(0);
            if (!p->text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name.toLower())))) names << name;
        }
        for (const test::reading::MainPointChoice& c : test::reading::main_point_choices(p->text)) {
            SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
            for (const QString& name : names)
                EXPECT_FALSE(c.clause.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name.toLower())))) << c.choice.toStdString();
            EXPECT_FALSE(c.clause.contains(linking_between_commas())) << c.choice.toStdString();
            EXPECT_FALSE(c.clause.contains(fronted)) << c.choice.toStdString();
            EXPECT_FALSE(c.choice.contains(question_after_how)) << c.choice.toStdString();
            if (c.type.starts_with("제목")) {
                // A title capitalizes its first and last words and every word but the small ones.
                const QStringList words = c.choice.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (int i = 0; i < words.size(); ++i) {
                    const bool may_be_small = i > 0 && i + 1 < words.size() && small.contains(words[i].toLower());
                    if (!may_be_small && words[i].front().isLetter()) {
                        EXPECT_TRUE(words[i].front().isUpper()) << c.choice.toStdString() << ": " << words[i].toStdString();
                    }
                }
            }
            ++read;
        }
        // The summary's sentence too; its pairs of words in the case the words take inside a
        // sentence ("small - health", "large - illness", never "Large").
        for (int variant = 0; variant < 2; ++variant) {
            const QString summary = test::items::item(QStringLiteral("요약_Normal"), p->text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(summary.toStdString());
            const QString line = summary.section(QLatin1Char('\n'), 1, 1);
            EXPECT_FALSE(line.contains(linking_between_commas())) << line.toStdString();
            for (const QString& pair : test::items::choice_lines(summary))
                for (const QString& word : pair.split(QStringLiteral(" - "))) {
                    const bool named = p->text.contains(QRegularExpression(QStringLiteral("\\w \\b%1\\b").arg(QRegularExpression::escape(word))));
                    EXPECT_TRUE(word.isEmpty() || word.front().isLower() || named) << pair.toStdString();
                }
        }
    }
    EXPECT_GT(read, 500);
}

TEST(LaterPassagesReading, ASummarysBlankBeforeAnObjectAndABareVerbTakesOnlyAVerbThatLetsOrMakes) {
    // "homeowners should (A) a corner of their lawns grow wild": "let" fits the blank, and so would
    // "make" or "help"; "prevent" would not take "grow".
    static const QSet<QString> takers = {"let", "lets", "make", "makes", "made", "help", "helps", "helped", "have", "has", "had",
                                         "see", "saw", "watch", "hear", "heard", "feel", "felt", "notice", "bid"};
    for (const Passage* p : test::later_passages::kAll)
        for (int variant = 0; variant < 3; ++variant) {
            const QString summary = test::items::item(QStringLiteral("요약_Normal"), p->text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(p->name) + "\n" + summary.toStdString());
            const QString line = summary.section(QLatin1Char('\n'), 1, 1);
            const QList<int> answer = test::items::answer_numbers(summary);
            ASSERT_EQ(answer.size(), 1);
            const QStringList choices = test::items::choice_lines(summary);
            const QStringList right = choices.value(answer[0] - 1).split(QStringLiteral(" - "));
            ASSERT_EQ(right.size(), 2);
            for (int blank = 0; blank < 2; ++blank) {
                if (!takers.contains(right[blank])) continue;
                // The words after the blank up to the next comma: a noun, then a bare verb.
                const QString mark = blank == 0 ? QStringLiteral("(A)__________") : QStringLiteral("(B)__________");
                const QString after = line.mid(line.indexOf(mark) + mark.size()).section(QLatin1Char(','), 0, 0);
                const dev::items::Text rest(QStringLiteral("They ") + right[blank] + after + QLatin1Char('.'));
                const auto& k = rest.sentences()[0].tokens;
                bool bare = false;
                for (int i = 3; i < k.size(); ++i)
                    bare = bare || ((k[i].tag == QLatin1String("VB") || k[i].tag == QLatin1String("VBP")) && k[i - 1].tag.startsWith(QLatin1String("NN")));
                if (!bare) continue;
                for (const QString& choice : choices) {
                    const QString word = choice.split(QStringLiteral(" - ")).value(blank);
                    EXPECT_TRUE(takers.contains(word)) << choice.toStdString() << " before \"" << after.toStdString() << "\"";
                }
            }
        }
}

TEST(LaterPassagesReading, NoWrongChoiceLeansOnASentenceItDoesNotGive) {
    // "the fact that few people expected them to change the rivers", "how teachers call this stage
    // a plateau", "How the Old Trees There Had Been Eaten": a choice that says "them", "this" or
    // "these" before a noun, or "there" after one, for what only another sentence names. Each of
    // these passages has details enough that name all they speak of.
    static const QRegularExpression leaning(QStringLiteral("\\b(?:this|these) (?!is\\b|are\\b)[a-z]+|[a-z]+ there\\b(?! (?:is|are|was|were)\\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "them" with no plural named before it in the choice ("lifts them" of "a few species … lifts them").
    auto them_unnamed = [](const QString& clause) {
        const dev::items::Text own(clause.toLower() + QLatin1Char('.'));
        bool plural = false;
        for (const dev::items::Token& t : own.sentences().value(0).tokens) {
            if (t.lower == QLatin1String("them") && !plural) return true;
            plural = plural || t.tag == QLatin1String("NNS") || t.tag == QLatin1String("NNPS");
        }
        return false;
    };
    int read = 0;
    for (const Passage* p : test::later_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        for (const test::reading::MainPointChoice& c : test::reading::main_point_choices(p->text)) {
            SCOPED_TRACE(c.type + "\n" + c.made.toStdString());
            EXPECT_FALSE(c.clause.contains(leaning) || them_unnamed(c.clause)) << c.choice.toStdString();
            ++read;
        }
    }
    EXPECT_GT(read, 500);
}

TEST(LaterPassagesReading, EveryMainPointChoiceIsAWholeSentenceOrTitle) {
    int read = 0;
    for (const Passage* p : test::later_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        read += test::reading::expect_whole_main_point_choices(p->text);
    }
    EXPECT_GT(read, 500);
}

TEST(LaterPassagesClaims, AResultAfterSoAndBothHalvesOfAComparisonAreTheClaim) {
    // Sentences written for these rules, none of them from a passage the server is tested on.
    test::reading::expect_point_claims({
        // The result a sentence draws after ", so" or ", and so" is its claim, its "they" named.
        {"Salt draws water out of living cells, so slugs avoid the ground around a salted path.",
         "slugs avoid the ground around a salted path"},
        {"Cold air holds less water than warm air, and so skin loses its moisture faster in winter.",
         "skin loses its moisture faster in winter"},
        {"Octopuses have no bones, so they can squeeze through any gap larger than their beak.",
         "octopuses can squeeze through any gap larger than their beak"},
        // A result whose object points back at the clause before it stays with that clause.
        {"Tomato plants need a lot of sunlight, so gardeners keep them near a window.",
         "tomato plants need a lot of sunlight, so gardeners keep them near a window"},
        // "so that" gives a purpose, no result: the sentence stays whole.
        {"Farmers plant hedges between their fields, so that birds and insects can move from one patch of land to the next.",
         "farmers plant hedges between their fields, so that birds and insects can move from one patch of land to the next"},
        // A result that is one case (a number, a past event) is no claim: the sentence stays whole.
        {"Small savings grow quickly, so a child who saves ten coins a day will have more than three thousand by the end of the year.",
         "small savings grow quickly, so a child who saves ten coins a day will have more than three thousand by the end of the year"},
        {"People trust a familiar face, so the bakery on our corner soon had loyal customers.",
         "people trust a familiar face, so the bakery on our corner soon had loyal customers"},
        // Two subjects set side by side, neither granted: both halves, the second's "it" named.
        {"A bee keeps nectar as food for the winter, but a hummingbird burns it within hours.",
         "a bee keeps nectar as food for the winter, but a hummingbird burns nectar within hours"},
        {"Cats usually hunt alone at night, but lions hunt in groups by day.", "cats usually hunt alone at night, but lions hunt in groups by day"},
        // A half that grants ("Some say", "may") is a concession: the claim is what it turns to.
        {"Some say that city parks are a luxury, but every city needs the shade that trees give.",
         "every city needs the shade that trees give"},
        {"A handwritten letter may take longer to arrive, but an email rarely carries the same warmth.",
         "an email rarely carries the same warmth"},
        // A linking adverbial or an aside between commas is no part of the claim.
        {"Good teachers, it seems, ask more questions than they answer.", "good teachers ask more questions than they answer"},
        {"The best ideas, then, come from ordinary days.", "the best ideas come from ordinary days"},
        {"The key to a calm morning, they say, is a tidy evening.", "the key to a calm morning is a tidy evening"},
    });
}

TEST(LaterPassagesReading, ABlanksWrongChoiceNeverNamesAKindOfWhatTheBlankNames) {
    // "What matters to __________ in a queue …" keyed "people": "customers" or "shoppers" fill it
    // as well, a second right answer. The words a teacher reads as filling the blank of a passage
    // noun, for the blanks a teacher marks and the ones the server picks.
    struct Case {
        const Passage* passage;
        const char* marked;        // the passage's words to blank, empty for the server's own pick
        QStringList also_fit;      // nouns of the passage that fill that blank too
    };
    const std::vector<Case> cases = {
        {&test::later_passages::kQueues, "people", {"customers", "shoppers", "designers"}},
        {&test::later_passages::kQueues, "", {}},
        {&test::later_passages::kLibraries, "a person", {"librarians", "children", "arrivals", "visitors", "members"}},
        {&test::later_passages::kSilk, "the spider", {"a silkworm", "the silkworm", "spiders", "silkworms", "the insect", "insects"}},
    };
    static const QRegularExpression people_word(QStringLiteral("\\b(customers?|shoppers?|designers?)\\b"));
    for (const Case& k : cases) {
        QString passage = k.passage->text;
        if (*k.marked) {
            const QString words = QString::fromUtf8(k.marked);
            const qsizetype at = passage.indexOf(QLatin1Char(' ') + words + QLatin1Char(' '));
            ASSERT_GE(at, 0) << k.marked;
            passage.replace(at + 1, words.size(), QStringLiteral("[[") + words + QStringLiteral("]]"));
        }
        for (int variant = 0; variant < 4; ++variant) {
            const QString made = test::items::item(QStringLiteral("빈칸추론_Normal"), passage, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(k.passage->name) + " / " + k.marked + " / " + std::to_string(variant) + "\n" + made.toStdString());
            const QStringList choices = test::items::choice_lines(made);
            ASSERT_EQ(choices.size(), 5);
            const QList<int> key = test::items::answer_numbers(made);
            ASSERT_EQ(key.size(), 1);
            const QString answer = choices[key[0] - 1];
            for (int i = 0; i < choices.size(); ++i) {
                if (i == key[0] - 1) continue;
                EXPECT_FALSE(k.also_fit.contains(choices[i], Qt::CaseInsensitive)) << "fills the blank too: " << choices[i].toStdString();
                // The server's own blank "people" of the queue passage: no group of its people.
                if (answer == QStringLiteral("people")) {
                    EXPECT_FALSE(people_word.match(choices[i]).hasMatch()) << "fills the blank too: " << choices[i].toStdString();
                }
            }
        }
    }
}

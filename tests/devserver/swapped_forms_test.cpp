// The English of swapped words and turned sentences: a form English has, a particle kept with
// its verb, a denial that reads as English, and the Korean particle after an English word.

#include "items_support.h"

#include "devserver/items_builders.h"
#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <optional>
#include <vector>

using namespace sorvik;
using dev::items::WordClass;

namespace {

struct FormCase {
    const char* replacement;
    const char* original;
    const char* tag;
    WordClass word_class;
    std::optional<const char*> expected;  // nothing: no form English has
};

// A sentence and what a function of one sentence makes of it.
struct SentenceCase {
    const char* sentence;
    const char* made;
};

void expect_each(const std::vector<SentenceCase>& cases, QString (*make)(const dev::items::Sentence&)) {
    for (const SentenceCase& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1);
        EXPECT_EQ(make(text.sentences()[0]).toStdString(), std::string(c.made));
    }
}

}  // namespace

TEST(SwappedForms, AReplacementTakesTheOriginalsFormOnlyWhereEnglishHasIt) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr) << "WordNet is not in the build's assets (Debian package wordnet-base)";
    const FormCase cases[] = {
        // The opposite of "much better" is "much worse", never "iller".
        {"ill", "better", "RBR", WordClass::Adverb, "worse"},
        {"ill", "healthier", "JJR", WordClass::Adjective, "worse"},
        {"badly", "better", "RBR", WordClass::Adverb, "worse"},
        {"thin", "thicker", "JJR", WordClass::Adjective, "thinner"},
        // A mass noun has no plural: "foliage" cannot stand for "leaves", "equipment" for "tools".
        {"foliage", "leaves", "NNS", WordClass::Noun, std::nullopt},
        {"equipment", "tools", "NNS", WordClass::Noun, std::nullopt},
        {"information", "facts", "NNS", WordClass::Noun, std::nullopt},
        {"creature", "animals", "NNS", WordClass::Noun, "creatures"},
        {"foliage", "leaf", "NN", WordClass::Noun, "foliage"},
        // A word that is a plural already takes no "-s": "people" for "schools", never "peoples".
        {"people", "schools", "NNS", WordClass::Noun, "people"},
        {"children", "students", "NNS", WordClass::Noun, "children"},
    };
    for (const FormCase& c : cases) {
        const auto out = dev::items::in_form_of(QString::fromLatin1(c.replacement), QString::fromLatin1(c.original),
                                                QString::fromLatin1(c.tag), c.word_class);
        SCOPED_TRACE(std::string(c.replacement) + " for " + c.original);
        if (c.expected)
            EXPECT_EQ(out.value_or(QStringLiteral("(none)")).toStdString(), std::string(*c.expected));
        else
            EXPECT_FALSE(out.has_value()) << out->toStdString();
    }
}

TEST(SwappedForms, AParticleStaysWithItsVerbWhenTheObjectStandsBetween) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    struct Case {
        const char* sentence;
        const char* particle;
    };
    // Each a phrasal verb with its object between its parts; the particle alone is an adverb
    // that has synonyms of its own ("away": "forth", "off": "away", "back": "rearward").
    const Case cases[] = {
        {"Before the exam begins, every student must put the phone away and wait quietly.", "away"},
        {"When the last visitor leaves the museum, the guard turns all the lights off.", "off"},
        {"After a long argument, the angry customer finally gave the broken camera back.", "back"},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1);
        const dev::items::Sentence& s = text.sentences()[0];
        const QString particle = QString::fromLatin1(c.particle);
        int at = -1;
        for (int i = 0; i < s.tokens.size(); ++i)
            if (s.tokens[i].lower == particle) at = i;
        ASSERT_GE(at, 0) << c.sentence;
        EXPECT_TRUE(s.tokens[at].fixed) << c.sentence;
        for (const auto swap : {dev::items::Swap::NoVerbs, dev::items::Swap::AnyWord}) {
            const QString restated = dev::items::restated_sentence(text, 0, swap);
            EXPECT_TRUE(restated.contains(QLatin1Char(' ') + particle)) << restated.toStdString();
        }
    }
}

TEST(SwappedForms, ADeniedSentenceReadsAsEnglishWithOneDenialOnTheMainVerb) {
    expect_each({
        // "have not also found" and "is not also" are no English: the "also" goes.
        {"Many desert plants have also found clever ways to survive.", "Many desert plants have not found clever ways to survive."},
        // A comparison is turned by its opposite comparison, not denied.
        {"The new bridge is also much wider than the old one.", "The new bridge is also much narrower than the old one."},
        // Another adverb stays where it stands; beside "even" a denial makes no clear claim, and the
        // sentence stays as it is.
        {"Some studies have often found that music helps memory.", "Some studies have not often found that music helps memory."},
        {"Some studies have even found that music helps memory.", "Some studies have even found that music helps memory."},
        // The main clause's verb, not that of a clause before it or inside its subject.
        {"What feels like multitasking is actually rapid switching from one task to another.",
         "What feels like multitasking is not actually rapid switching from one task to another."},
        {"Schools that moved recess before lunch saw students eat more and waste less.",
         "Schools that moved recess before lunch did not see students eat more and waste less."},
        {"Discovering the same problem after ten thousand chairs have left the factory can cost a company millions of dollars.",
         "Discovering the same problem after ten thousand chairs have left the factory cannot cost a company millions of dollars."},
        // A word the tagger may read as a verb but the sentence uses as a noun is passed over.
        {"Some garden plants grow best in partial shade.", "Some garden plants do not grow best in partial shade."},
        // A past participle after its noun ("sums saved every day") describes the subject: the verb comes after it.
        {"Small sums saved every day grow into large sums over time.", "Small sums saved every day do not grow into large sums over time."},
        // A clause that denies already is turned by taking its denial back, or stays as it is.
        {"Contagious yawning rarely appears in children younger than four.", "Contagious yawning often appears in children younger than four."},
        {"Recent studies have found little evidence that the diet works.", "Recent studies have found little evidence that the diet works."},
        {"Few visitors ever return to the island.", "Few visitors ever return to the island."},
    }, dev::items::negated_sentence);
}

TEST(SwappedForms, AnEnglishWordEndingInCkTakesTheParticleOfAClosedSyllable) {
    // "thick" 씩, "back" 백, "clock" 클락: "thick이", never "thick가"; "fact" 팩트 ends in a vowel.
    for (const char* word : {"thick", "back", "clock", "quick"})
        EXPECT_EQ(dev::items::particle(QString::fromLatin1(word), QStringLiteral("이"), QStringLiteral("가")), QStringLiteral("이")) << word;
    for (const char* word : {"fact", "make", "work"})
        EXPECT_EQ(dev::items::particle(QString::fromLatin1(word), QStringLiteral("이"), QStringLiteral("가")), QStringLiteral("가")) << word;
}

TEST(SwappedForms, ATopicTitleOrPointChoiceEndsOnAWholePhrase) {
    // Written for this test: its details are long clauses with a "because" after them.
    const QString libraries = QStringLiteral(
        "Some people say that public libraries are no longer needed in a world where almost every book can be found "
        "online. This view misses what libraries actually do. Many families believe that a library card is the easiest "
        "way to give children a love of books, because the books cost nothing. Librarians also help older people learn "
        "to use computers and fill in forms for jobs and benefits. In many towns, the library is the only warm public "
        "place where anyone can sit for hours without paying. Students without a quiet room at home come there to study "
        "after school. Cities should therefore keep their libraries open and give them the money they need.");
    static const QRegularExpression korean_frame(QStringLiteral("^‘(.*)’라는 것이 필자의 주장이다\\.$"));
    int seen = 0;
    for (const char* type : {"요지_Normal", "주제_Normal", "제목_Normal"})
        for (int variant = 0; variant < 4; ++variant) {
            const QString text = test::items::item(QString::fromUtf8(type), libraries, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(type) + "\n" + text.toStdString());
            for (QString choice : test::items::choice_lines(text)) {
                if (const auto m = korean_frame.match(choice); m.hasMatch()) choice = m.captured(1);
                const dev::items::Text own(choice.toLower());
                ASSERT_GT(own.sentence_count(), 0);
                const auto& tokens = own.sentences()[0].tokens;
                int last = static_cast<int>(tokens.size()) - 1;
                while (last > 0 && !tokens[last].is_word()) --last;
                // Not "… is the easiest", "… a love of": an adjective or a function word closes no phrase.
                const QString& tag = tokens[last].tag;
                EXPECT_FALSE(tag.startsWith(QLatin1String("JJ")) || tag == QLatin1String("DT") || tag == QLatin1String("IN") ||
                             tag == QLatin1String("TO"))
                    << choice.toStdString() << " ends on " << tokens[last].text.toStdString() << "/" << tag.toStdString();
                ++seen;
            }
        }
    EXPECT_GT(seen, 30);
}

TEST(SwappedForms, AVerbWithAThingForItsObjectTakesNoSynonymThatOnlyAPersonCanFollow) {
    // WordNet lets "reply" and "respond" take "somebody" only: "answered the questions" never
    // becomes "replied the questions".
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    const dev::items::Text text(QStringLiteral("In the final round, the two teams answered every question about the planets quickly."));
    ASSERT_EQ(text.sentence_count(), 1);
    const dev::items::Token* answered = nullptr;
    for (const dev::items::Token& t : text.sentences()[0].tokens)
        if (t.lower == QLatin1String("answered")) answered = &t;
    ASSERT_NE(answered, nullptr);
    ASSERT_TRUE(answered->entry);
    for (const QString& w : {QStringLiteral("reply"), QStringLiteral("respond")}) {
        EXPECT_FALSE(answered->entry->synonyms.contains(w)) << answered->entry->synonyms.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(answered->entry->related_synonyms.contains(w)) << answered->entry->related_synonyms.join(QLatin1Char(',')).toStdString();
    }
    static const QRegularExpression wrong_verb(QStringLiteral("(replied|responded) every"));
    const QString restated = dev::items::restated_sentence(text, 0, dev::items::Swap::AnyWord);
    EXPECT_FALSE(restated.contains(wrong_verb)) << restated.toStdString();
}

TEST(SwappedForms, AnInfinitiveAfterANounItCompletesTellsOfTheNounNotOfTheVerb) {
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    struct Case {
        const char* sentence;
        const char* verb;
        std::vector<const char*> never;   // synonyms of the sense the sentence does not use
        std::vector<const char*> always;  // synonyms of the sense it uses
    };
    const Case cases[] = {
        // "found cheap ways to store" is no "found somebody to do": discovering, not witnessing.
        {"Engineers in several countries have found cheap ways to store energy from the sun.", "found", {"witness", "see"}, {}},
        // "allowed ideas to travel" is "let something do": the sense of permitting stays.
        {"Cheap paper allowed new ideas to travel quickly from one city to another.", "allowed", {}, {"permit"}},
    };
    for (const Case& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1);
        const dev::items::Token* verb = nullptr;
        for (const dev::items::Token& t : text.sentences()[0].tokens)
            if (t.lower == QLatin1String(c.verb)) verb = &t;
        ASSERT_NE(verb, nullptr) << c.sentence;
        ASSERT_TRUE(verb->entry) << c.sentence;
        const std::string shown = verb->entry->related_synonyms.join(QLatin1Char(',')).toStdString();
        for (const char* w : c.never) EXPECT_FALSE(verb->entry->related_synonyms.contains(QLatin1String(w))) << c.sentence << ": " << shown;
        for (const char* w : c.always) EXPECT_TRUE(verb->entry->related_synonyms.contains(QLatin1String(w))) << c.sentence << ": " << shown;
    }
}

TEST(SwappedForms, APhraseIsOfferedOnlyWhereTheWordListHoldsIt) {
    // WordNet puts rare phrases beside common words ("ab initio" beside "initially", "get down"
    // beside "begin"); a synonym of several words is offered only when the Korean word list has it.
    ASSERT_NE(dev::wordnet::Database::shared(), nullptr);
    struct Case {
        const char* word;
        WordClass word_class;
    };
    const Case cases[] = {{"initially", WordClass::Adverb}, {"begin", WordClass::Verb},    {"solve", WordClass::Verb},
                          {"check", WordClass::Verb},       {"continue", WordClass::Verb}, {"remove", WordClass::Verb},
                          {"discover", WordClass::Verb},    {"die", WordClass::Verb},      {"quickly", WordClass::Adverb},
                          {"immediately", WordClass::Adverb}, {"happen", WordClass::Verb}, {"tolerate", WordClass::Verb}};
    int phrases = 0;
    for (const Case& c : cases) {
        const auto e = dev::items::word_entry(QString::fromLatin1(c.word), c.word_class);
        ASSERT_TRUE(e.has_value()) << c.word;
        for (const QStringList* list : {&e->synonyms, &e->related_synonyms, &e->antonyms, &e->related_antonyms})
            for (const QString& w : *list) {
                if (!w.contains(QLatin1Char(' '))) continue;
                ++phrases;
                EXPECT_NE(dev::items::held_word(w), nullptr) << c.word << ": " << w.toStdString();
            }
        EXPECT_FALSE(e->synonyms.contains(QStringLiteral("ab initio"))) << c.word;
    }
    EXPECT_GT(phrases, 0);
}

TEST(SwappedForms, AClaimCutShortKeepsItsVerbsAndItsComparison) {
    struct Case {
        const char* clause;
        const char* keeps;  // words a cut must not lose, or nothing
    };
    // Each longer than a choice holds, with the limit falling inside a that-clause before its verb
    // or a clause between commas before the main verb, or inside a comparison; the last two's verbs
    // and comparisons come before the limit.
    const Case cases[] = {
        {"parents have warned their children that going out with wet hair on a winter day will give them a cold", ""},
        {"many teachers have told their students that reading the same page again and again before an exam will help them "
         "remember it",
         ""},
        {"doctors have long reminded their patients that a short walk after every meal in the evening can lower blood sugar", ""},
        // A clause set between commas after the subject: the main verb comes after it.
        {"newly hatched sea turtles, which crawl toward the brightest horizon, often head for the lights of a road instead of "
         "the sea",
         "often head"},
        // "may say less about boredom" alone says what the clause denies.
        {"a yawn that spreads through a room may say less about boredom than about how closely we are tied to one another",
         "than about how closely we are tied"},
        {"many parents now firmly believe that children who sleep well learn faster in school than those who sleep badly "
         "during the week",
         "learn faster"},
        {"many scientists have found that a short sleep after lunch improves memory, and it is also good for the hearts of "
         "older people",
         "improves memory"},
    };
    for (const Case& c : cases) {
        const QString claim = dev::items::stated_claim(QString::fromLatin1(c.clause), 16);
        SCOPED_TRACE(claim.toStdString());
        EXPECT_TRUE(claim.contains(QString::fromLatin1(c.keeps)));
        const dev::items::Text own(claim + QLatin1Char('.'));
        ASSERT_EQ(own.sentence_count(), 1);
        const auto& tokens = own.sentences()[0].tokens;
        for (int i = 0; i < tokens.size(); ++i) {
            if (tokens[i].lower != QLatin1String("that")) continue;
            // A finite verb or a modal after the "that".
            const bool verb = std::any_of(tokens.begin() + i + 1, tokens.end(), [](const dev::items::Token& t) {
                return t.tag == QLatin1String("MD") || t.tag == QLatin1String("VBD") || t.tag == QLatin1String("VBP") ||
                       t.tag == QLatin1String("VBZ");
            });
            EXPECT_TRUE(verb) << "a that-clause with no verb";
        }
    }
}

TEST(SwappedForms, ATurnedSentenceTakesNoWordItAlreadySays) {
    // Each holds a word and its opposite: turning the one into the other would say a word twice
    // ("children have warned their children", "the new bridge was replaced by a new one").
    const char* sentences[] = {
        "For generations, parents have warned their children that going out with wet hair on a winter day will give them a cold.",
        "The old bridge was finally replaced by a new one made of steel.",
        "Every child in the village learned to swim from the adults who fished there.",
    };
    for (const char* sentence : sentences) {
        const dev::items::Text text(QString::fromLatin1(sentence));
        ASSERT_EQ(text.sentence_count(), 1);
        QMap<QString, int> before;
        for (const auto& t : text.sentences()[0].tokens) ++before[t.lower];
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            dev::items::ItemRng rng(seed);
            const QString turned = dev::items::contradicted_sentence(text, 0, rng);
            SCOPED_TRACE(turned.toStdString());
            const dev::items::Text own(turned);
            ASSERT_EQ(own.sentence_count(), 1);
            QMap<QString, int> after;
            for (const auto& t : own.sentences()[0].tokens)
                if (t.is_content()) ++after[t.lower];
            for (auto it = after.begin(); it != after.end(); ++it)
                EXPECT_FALSE(it.value() > before.value(it.key()) && before.value(it.key()) > 0) << it.key().toStdString() << " said twice";
        }
    }
}

TEST(SwappedForms, ASentenceWithLessDetailStillSaysWhatItSays) {
    expect_each({
        // An adverb of manner and a closing phrase of time go: the sentence still implies them.
        {"The price of fresh fruit fell sharply in a single day.", "The price of fresh fruit fell."},
        {"Most of the water drains away within a few minutes.", "Most of the water drains away."},
        // A phrase that says the things happen together is what the sentence says.
        {"In reality, the brain cannot focus on two demanding tasks at the same time.",
         "In reality, the brain cannot focus on two demanding tasks at the same time."},
        {"Many office workers are proud of their ability to do several things at once.",
         "Many office workers are proud of their ability to do several things at once."},
        // An adverb that is half of a phrase ("now and then", "even though") stays with it.
        {"A little boredom now and then gives the mind the quiet space it needs.", "A little boredom now and then gives the mind the quiet space it needs."},
        {"She kept walking even though her feet hurt.", "She kept walking even though her feet hurt."},
    }, dev::items::with_less_detail);
}

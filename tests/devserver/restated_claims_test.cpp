// The forms that say a claim otherwise (devserver/items_restate.cpp), on claims of the test
// passages: each form gives the English a teacher would write, and leaves alone a clause whose
// parts it cannot be sure of.
#include "devserver/items_restate.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

using sorvik::dev::items::restated_claim;

namespace {

struct Case {
    const char* claim;
    const char* form;
    const char* said;
};

// The claim said by its form, or left as it is where the case names no form.
void expect_said(const Case& c, bool cleft_too) {
    SCOPED_TRACE(c.claim);
    const auto r = restated_claim(QString::fromUtf8(c.claim), cleft_too);
    if (*c.form == '\0') {
        EXPECT_TRUE(r.forms.isEmpty()) << r.text.toStdString();
        return;
    }
    EXPECT_TRUE(r.forms.contains(QString::fromUtf8(c.form))) << r.forms.join(QStringLiteral(",")).toStdString();
    EXPECT_EQ(r.text.toStdString(), c.said);
}

}  // namespace

TEST(RestatedClaims, EachFormSaysTheClaimOtherwiseInSoundEnglish) {
    const Case cases[] = {
        {"a library is not a warehouse of books but a bridge to the rest of the community", "not-but",
         "a library is a bridge to the rest of the community rather than a warehouse of books"},
        {"what matters to people in a queue is not how long they wait but whether the wait seems fair", "not-but",
         "what matters to people in a queue is whether the wait seems fair rather than how long they wait"},
        {"a plateau is not the end of progress but the part of it that cannot be seen", "not-but",
         "a plateau is the part of progress that cannot be seen rather than the end of progress"},
        {"it often comes as a sudden jump rather than a slow climb", "rather-than", "it often comes not as a slow climb but as a sudden jump"},
        {"the real answer is patience rather than speed", "rather-than", "the real answer is not speed but patience"},
        {"instead of fighting every weed, homeowners should let a corner of their lawns grow wild for the bees", "instead-of",
         "homeowners ought to let a corner of their lawns grow wild for the bees rather than fighting every weed"},
        {"schools should consider starting later instead of blaming students for being tired", "instead-of",
         "schools ought to consider starting later rather than blaming students for being tired"},
        {"colds are caused by viruses, not by low temperatures", "not-after", "colds are caused not by low temperatures but by viruses"},
        {"the size of a place, it seems, matters less than whether someone is willing to go first", "other-side",
         "whether someone is willing to go first, it seems, matters more than the size of a place"},
        {"a yawn that spreads through a room may say less about boredom than about how closely we are tied to one another", "less-about",
         "a yawn that spreads through a room may say more about how closely we are tied to one another than about boredom"},
        {"people help strangers less in big cities than in small towns", "less-about",
         "people help strangers more in small towns than in big cities"},
        {"we remember a dream, then, only when we wake up while it is still going on", "only-when",
         "we do not remember a dream unless we wake up while it is still going on"},
        {"a business that tries to be everything to everyone often ends up meaning nothing to anybody", "generic-when",
         "when a business tries to be everything to everyone, it often ends up meaning nothing to anybody"},
        {"a musician who practises a difficult piece for hours often reaches a point where nothing seems to improve", "generic-when",
         "when a musician practises a difficult piece for hours, he or she often reaches a point where nothing seems to improve"},
        {"a single bee makes only a twelfth of a teaspoon of honey in her whole life, so every jar on a kitchen shelf is the work of thousands of bees",
         "so-because",
         "because a single bee makes only a twelfth of a teaspoon of honey in her whole life, every jar on a kitchen shelf is the work of thousands of bees"},
        {"habits work because they need no fresh decision each time", "because-reason",
         "the reason habits work is that they need no fresh decision each time"},
        {"the key to good design, they say, is to fail early and cheaply", "role-first", "failing early and cheaply, they say, is the key to good design"},
        {"the silkworm makes silk for one job, but the spider treats it as a tool for many", "but-although",
         "although the silkworm makes silk for one job, the spider treats it as a tool for many"},
        {"doing one thing at a time may feel slow, but it is usually the faster way to finish good work", "but-although",
         "although doing one thing at a time may feel slow, it is usually the faster way to finish good work"},
        {"small daily habits shape our health far more than rare, dramatic efforts", "compared-with",
         "compared with rare, dramatic efforts, small daily habits shape our health far more"},
        {"notes written slowly by hand lead to deeper understanding than notes typed at speed", "compared-with",
         "compared with notes typed at speed, notes written slowly by hand lead to deeper understanding"},
        {"a good map is useful precisely because of what it leaves out", "what-makes",
         "what it leaves out is precisely what makes a good map useful"},
        {"the effort we put into a skill often shows no result for a long time, and then it appears all at once", "time-first",
         "for a long time, the effort we put into a skill often shows no result, and then it appears all at once"},
        {"light at night is a kind of pollution that affects living things as surely as dirty air or water", "as-as",
         "light at night is a kind of pollution that affects living things no less surely than dirty air or water"},
        {"turning old newspapers into new paper takes several careful steps", "takes-to",
         "it takes several careful steps to turn old newspapers into new paper"},
        {"the invention of the printing press changed the way knowledge spread across Europe", "passive",
         "the way knowledge spread across Europe was changed by the invention of the printing press"},
        {"a little boredom now and then gives the mind the quiet space it needs to create", "gets-from",
         "the mind gets the quiet space it needs to create from a little boredom now and then"},
        {"scholars in distant cities could now share their ideas quickly and check one another's work", "modal",
         "scholars in distant cities were now able to share their ideas quickly and check one another's work"},
        {"a single hunter at the top of a food chain can reshape an entire landscape", "modal",
         "a single hunter at the top of a food chain is able to reshape an entire landscape"},
        {"fish and birds often mistake these pieces for food, and the plastic can harm their health", "modal",
         "fish and birds often mistake these pieces for food, and the plastic is able to harm their health"},
        {"such changes can save both food and money", "modal", "such changes are able to save both food and money"},
        {"a mapmaker must choose which details matter for the people who will use the map", "modal",
         "a mapmaker has to choose which details matter for the people who will use the map"},
        {"teachers who want to build confidence should focus on the process rather than on the result", "modal",
         "teachers who want to build confidence ought to focus on the process rather than on the result"},
        {"that student cannot possibly get the nine hours of sleep that doctors recommend", "", ""},
        {"the things worth having, like good bread, usually cannot be rushed", "modal",
         "the things worth having, like good bread, are usually impossible to rush"},
    };
    for (const Case& c : cases) expect_said(c, false);
}

TEST(RestatedClaims, AClauseWhosePartsAreNotSureIsLeftAsItIs) {
    // Each of these would read wrongly or mean something else if a form took it.
    const char* const claims[] = {
        // "not only … but" adds, it does not replace.
        "the library is not only a place for books but also a place for people",
        // A comparison of a number or of a clause, not of a thing.
        "more than ninety percent of the letters came back",
        "waiting with a number feels shorter than waiting without one",
        // A condition whose main clause denies already.
        "nobody who arrives later can be served first",
        // "so" of degree, not of result.
        "the water was so cold, so clear that we could see the bottom",
        // "must not" forbids: "has not to" is no English.
        "visitors must not feed the animals",
        // A passive after "can" reads badly said through "able to".
        "the part of the brain can be switched off",
        // A pronoun that points back at what the moved half names.
        "the answer is not the first idea but the one after it",
        "the spider treats it as a tool for many",
        // A phrase of manner after the verb is no object for a passive.
        "much of our own progress works the same way",
        // "as well as" joins, it compares nothing.
        "bees carry pollen as well as nectar",
        // "could" of what may be, not of what one was able to do.
        "a small change could save a great deal of money",
    };
    for (const char* claim : claims) {
        const auto r = restated_claim(QString::fromUtf8(claim));
        EXPECT_TRUE(r.forms.isEmpty()) << claim << "\n -> " << r.text.toStdString() << " (" << r.forms.join(QStringLiteral(",")).toStdString() << ")";
    }
}

TEST(RestatedClaims, ALastResortSetsTheSubjectApartOnlyWhereItIsANounPhrase) {
    const Case cases[] = {
        {"plastic waste has become one of the most serious threats to ocean life", "cleft",
         "it is plastic waste that has become one of the most serious threats to ocean life"},
        {"a dramatic effort depends on willpower", "cleft", "it is a dramatic effort that depends on willpower"},
        // A pronoun, a clause before the verb or a comma: no subject to set apart.
        {"they help each other", "", ""},
        {"what matters most is the wait", "", ""},
        {"when the mind has nothing to hold its attention, it begins to wander", "", ""},
    };
    for (const Case& c : cases) {
        expect_said(c, true);
        // Never without being asked for.
        EXPECT_FALSE(restated_claim(QString::fromUtf8(c.claim)).forms.contains(QStringLiteral("cleft"))) << c.claim;
    }
}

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
        {"fish and birds often mistake these pieces for food, and the plastic can harm their health", "modal",
         "fish and birds often mistake these pieces for food, and the plastic is able to harm their health"},
        {"such changes can save both food and money", "modal", "such changes are able to save both food and money"},
        {"a mapmaker must choose which details matter for the people who will use the map", "what-should",
         "what a mapmaker must do is choose which details matter for the people who will use the map"},
        {"teachers who want to build confidence should focus on the process rather than on the result", "generic-if",
         "if teachers want to build confidence, they ought to focus on the process rather than on the result"},
        {"we should ask more questions in class", "modal", "we ought to ask more questions in class"},
        {"that student cannot possibly get the nine hours of sleep that doctors recommend", "", ""},
        {"the things worth having, like good bread, usually cannot be rushed", "impossible-to",
         "the things worth having, like good bread, are usually impossible to rush"},
        // A pronoun of the half moved first names what the other half names, which then says the
        // pronoun for it.
        {"what matters is not how long students practise but how carefully they work on what they cannot yet play", "not-but",
         "what matters is how carefully students work on what they cannot yet play rather than how long they practise"},
        {"a second language is not a burden on a young mind but a gift to it", "not-but",
         "a second language is a gift to a young mind rather than a burden on it"},
        {"the value of a journey is measured not by the number of places we visit but by how deeply we see them", "not-but",
         "the value of a journey is measured by how deeply we see places rather than by the number of them we visit"},
        {"good writing comes not from talent but from practice", "not-but", "good writing comes from practice rather than from talent"},
        {"the lesson of his choir is that people grow braver when they feel safe to fail", "when-first",
         "the lesson of his choir is that when people feel safe to fail, they grow braver"},
        {"most children learn faster when they feel safe", "when-first", "when most children feel safe, they learn faster"},
        {"the key to changing how people behave is often to make the right choice the easy one", "role-first",
         "making the right choice the easy one is often the key to changing how people behave"},
        {"a simple metal box made it possible for ordinary shops to sell products made on the other side of the world", "made-possible",
         "because of a simple metal box, ordinary shops could sell products made on the other side of the world"},
        {"the internet makes it possible for students to learn at home", "made-possible", "because of the internet, students are able to learn at home"},
        {"each plant has found its own way to live with the amount of water its home provides", "own-noun",
         "each plant has found a way of its own to live with the amount of water its home provides"},
        {"the two friends chose their own paths after school", "own-noun", "the two friends chose paths of their own after school"},
        {"a bird that weighs less than a coin is able to cross a continent because it can find its direction in several different ways",
         "because-reason",
         "the reason a bird that weighs less than a coin is able to cross a continent is that it can find its direction in several different ways"},
        {"many arguments go on simply because one side feels that nobody cares how they feel", "because-reason",
         "the reason many arguments go on is simply that one side feels that nobody cares how they feel"},
        {"the answer is often as simple as the number of trees along the street", "as-simple",
         "the answer often comes down to nothing more than the number of trees along the street"},
        {"a single hunter at the top of a food chain can reshape an entire landscape", "passive",
         "an entire landscape can be reshaped by a single hunter at the top of a food chain"},
        {"schools that want less waste should look first at when and how lunch is served, not only at what is on the plate", "generic-if",
         "if schools want less waste, they ought to look first at when and how lunch is served, not only at what is on the plate"},
        {"students who want better marks must sleep more", "generic-if", "if students want better marks, they have to sleep more"},
        {"a sincere apology can repair a friendship more quickly than almost anything else", "nothing-else",
         "almost nothing is able to repair a friendship more quickly than a sincere apology"},
        {"fresh air helps a tired mind more than anything else", "nothing-else", "nothing helps a tired mind more than fresh air"},
        {"the human brain cannot focus on two demanding tasks at the same time", "impossible-for",
         "it is impossible for the human brain to focus on two demanding tasks at the same time"},
        {"more than a third of the world's people cannot see the Milky Way from their homes", "impossible-for",
         "it is impossible for more than a third of the world's people to see the Milky Way from their homes"},
        {"city planners should count trees as part of a town's infrastructure, just like pipes and bridges", "what-should",
         "what city planners should do is count trees as part of a town's infrastructure, just like pipes and bridges"},
        {"every visitor must leave a bag at the door", "modal", "every visitor has to leave a bag at the door"},
        {"a farmer who plants a certain kind of bamboo may water it every day for years", "generic-when",
         "when a farmer plants a certain kind of bamboo, he or she may water it every day for years"},
        {"scientists now know that the body clock of a teenager really shifts during puberty", "as-known",
         "the body clock of a teenager really shifts during puberty, as scientists now know"},
        {"researchers have found that short breaks help students remember more", "as-known",
         "short breaks help students remember more, as researchers have found"},
        {"learning to swim begins with learning to relax in the water", "begins-with",
         "the first step in learning to swim is learning to relax in the water"},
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
        // The subject's relative clause holds the comparison: turned, it would leave "a bird that" behind.
        "a bird that weighs less than a coin flies south",
        // "more" of a quantity, and a question.
        "complaints about blocked pavements fell by more than half in several cities",
        "why are some city streets so much hotter than others on a summer afternoon",
        // No object to make a subject: an adverb or an infinitive of purpose after the verb's noun,
        // a pronoun that would come before what it names.
        "an oak sends its roots deep into the ground to reach water far below the surface",
        "a tree cools the air around it in two ways",
        "millions of small songbirds use the setting sun to judge which way is west",
        // "when" of a question or of a time named, not of a condition.
        "nobody knows when they will come back",
        "people remember the day when they first met",
        // "as simple as" of a measure, and no "as … as" turned into "no less … than" for it.
        "the rules are as simple as they were before",
        // "all … cannot" may mean that not all can.
        "all students cannot finish the test in an hour",
        // What is only believed is no fact to report as known.
        "many parents assume that teenagers who stay up late are simply lazy",
        // A beginning that is no step of the same doing.
        "the concert begins with a short song",
        // "their own" with no noun after it.
        "the students solved the problem on their own",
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
    // A subject that is no plain noun phrase, before a copula, or a quantity: set apart, it would
    // break the clause or change what it says (another form may still take the claim).
    const char* const never[] = {
        "the lesson of his choir is that people grow braver when they feel safe to fail",
        "learning to swim begins with learning to relax in the water",
        "travellers who try to do everything often remember very little of what they saw",
        "the other person no longer has to defend themselves",
        "many ports were slow to build the cranes the boxes needed",
        "an American trucking businessman named Malcom McLean tried a different idea",
        "the same forces that destroy a landscape can also make it one of the richest places to grow food",
        "a second language is not a burden on a young mind but a gift to it",
    };
    for (const char* claim : never) {
        const auto r = restated_claim(QString::fromUtf8(claim), true);
        EXPECT_FALSE(r.forms.contains(QStringLiteral("cleft"))) << claim << "\n -> " << r.text.toStdString();
    }
}

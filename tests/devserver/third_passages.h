// A third set of passages of eight sentences, written for these tests before the development
// server's next round of rules, on subjects no other test passage touches: a common view turned by a
// closing "not ... but", a danger and its hidden use, a history closed by a result connective, a story
// whose moral names its role, a comparison summed up, a question answered at once, a practice turned
// by "Still,", a process, a point in the first sentence, a restatement after a result, a problem and
// its better answer, a conclusion connective inside the closing sentence. Each names, as read by a
// teacher and not by the code, the sentence that states its main point and the linking adverbials it
// writes. They are never changed to suit the server.
#pragma once

#include "later_passages.h"

#include <vector>

namespace sorvik::test::third_passages {

using later_passages::Passage;

// The number after the text is the zero-based position of the main-point sentence, so in a text of
// eight sentences 7 is the last one, here "The value of a journey...". Adding, removing or merging
// a sentence before it means changing the number too. The list that follows gives each linking
// adverbial as the text spells it, same capitals and no comma, in reading order. Adjacent string
// pieces are joined with nothing between them, so the space that ends a piece is what keeps two
// words apart.
inline const Passage kSlowTravel{
    "slow travel",
    "a common view, its turn and a closing \"not ... but\" point",
    QStringLiteral(
        "Many tourists believe that a good holiday means seeing as many famous places as possible. They plan every "
        "hour, rush from one museum to the next, and come home with hundreds of photos. Yet travellers who try to do "
        "everything often remember very little of what they saw. A slower traveller who spends a whole morning in one "
        "small town usually comes back with clearer memories. She has time to talk to shop owners, to notice how "
        "people greet each other, and to get a little lost. These small moments are what people tend to describe "
        "years later. Researchers who asked travellers about their trips found the same pattern. The value of a "
        "journey is measured not by the number of places we visit but by how deeply we see them."),
    7,
    {QStringLiteral("Yet")}};

// The turn and the point lie far apart: "Even so" opens the third sentence, position 2, while the
// main point is the eighth, position 7. That closing sentence has no listed adverbial, so nothing
// in the list leads to it. Its "also" is not listed, and no other passage here lists that word
// either.
inline const Passage kVolcanoes{
    "farming by volcanoes",
    "a danger, its hidden use and a closing claim with no marker",
    QStringLiteral(
        "Volcanoes are usually seen as a threat to the people who live near them. An eruption can bury fields under "
        "ash and force whole villages to move. Even so, farmers have returned to the slopes of volcanoes for "
        "thousands of years. The reason lies in the ground itself. Volcanic ash is rich in minerals such as potassium "
        "and phosphorus, which crops need to grow. Rain and roots slowly break the ash down into dark, fertile soil. "
        "Some of the most productive farmland in Indonesia and Italy lies close to active volcanoes. The same forces "
        "that destroy a landscape can also make it one of the richest places to grow food."),
    7,
    {QStringLiteral("Even so")}};

// The two adverbials sit differently in their sentences. In the sixth sentence "however" stands
// between commas after "Within twenty years", so it is listed in lower case, while "As a result"
// opens the eighth and keeps its capital. Only the second one falls in the main-point sentence,
// position 7.
inline const Passage kContainers{
    "the shipping container",
    "a history closed by a result connective at the closing sentence's start",
    QStringLiteral(
        "Before the 1950s, loading a ship was slow, hard work. Dockworkers carried sacks, barrels and boxes on board "
        "one at a time, and a large ship could spend a week in port. In 1956, an American trucking businessman named "
        "Malcom McLean tried a different idea. He put goods into steel boxes of the same size that could be lifted "
        "straight from a truck onto a ship. Many ports were slow to build the cranes the boxes needed. Within twenty "
        "years, however, almost every major port in the world had changed its docks to handle them. Loading times "
        "fell from days to hours, and the cost of shipping goods dropped sharply. As a result, a simple metal box "
        "made it possible for ordinary shops to sell products made on the other side of the world."),
    7,
    {QStringLiteral("however"), QStringLiteral("As a result")}};

// The full stop in "Mr." does not end a sentence. Counted as one, it would give nine pieces, and
// position 7 would land on "Many parents asked him..." instead of "The lesson of his choir...".
// The adverbial list is empty on purpose: "Instead of", "Slowly" and "By spring" open sentences
// here but are not counted as linking adverbials.
inline const Passage kChoir{
    "a school choir",
    "a story with a moral in a closing sentence that names its role",
    QStringLiteral(
        "When Mr. Ortiz took over the school choir, only nine students came to the first practice. Most of them sang "
        "quietly, afraid that others would hear their mistakes. Instead of correcting each voice, he asked the group "
        "to sing one simple song together every day for a month. He praised every week in which they sounded a little "
        "better than the week before. Slowly, the quiet singers began to lift their voices. By spring, the choir had "
        "grown to thirty members and performed at the town festival. Many parents asked him what special method he "
        "had used. The lesson of his choir is that people grow braver when they feel safe to fail."),
    7,
    {}};

// Both contrast markers follow the subject "A cactus", in the fourth and seventh sentences, so
// they are listed in lower case; "In short" opens the eighth, which is the main point. The phrase
// "on the other hand" runs across two string pieces and is whole only because the first of them
// ends in a space. Keep that space when rewrapping the text, or the listed phrase no longer
// matches.
inline const Passage kCactus{
    "a cactus and an oak",
    "a comparison summed up by a connective at the closing sentence's start",
    QStringLiteral(
        "A cactus and an oak tree both need water, but they handle it in very different ways. An oak sends its roots "
        "deep into the ground to reach water far below the surface. Its broad leaves release large amounts of "
        "moisture into the air on warm days. A cactus, by contrast, spreads its roots just under the surface to catch "
        "rain the moment it falls. It stores that water in its thick stem and has sharp spines instead of leaves, so "
        "it loses very little. During a long dry season, an oak may drop its leaves to survive. A cactus, on the "
        "other hand, can stay green for months without a single drop of rain. In short, each plant has found its own "
        "way to live with the amount of water its home provides."),
    7,
    {QStringLiteral("by contrast"), QStringLiteral("on the other hand"), QStringLiteral("In short")}};

// The point is at position 1, the second sentence, not at the end as in most of these passages.
// The count relies on the question mark closing the first sentence: if only full stops ended
// sentences, the question and its answer would merge and position 1 would fall on "A tree cools
// the air...". The list is empty, although "also" and "In one study" appear in the text.
inline const Passage kStreetTrees{
    "trees on hot streets",
    "a question in the opening, answered by the next sentence and borne out by examples",
    QStringLiteral(
        "Why are some city streets so much hotter than others on a summer afternoon? The answer is often as simple as "
        "the number of trees along them. A tree cools the air around it in two ways. Its leaves block sunlight before "
        "it can heat the road and the walls of buildings. It also releases water through its leaves, and this water "
        "takes heat from the air as it dries. In one study, streets lined with tall trees were up to five degrees "
        "cooler than streets with none. People walking there said they felt more comfortable and stayed outside "
        "longer. When Melbourne planted thousands of trees in its hottest suburbs, fewer people there needed hospital "
        "care during heat waves."),
    1,
    {}};

// The passage turns twice, and only the second turn has a listed marker. The third sentence sets
// the teachers' view against the students' with no adverbial, and "Still" opens the sixth. The
// main point comes two sentences after that, at position 7, so the marked turn is not itself the
// point.
inline const Passage kPractice{
    "practising music",
    "a common view, a turn after \"Still,\" and a closing \"what matters is not ... but\"",
    QStringLiteral(
        "Many music students measure their practice by the clock. They feel proud after playing the piano for two "
        "hours, even if they spent most of that time repeating pieces they already knew. Teachers have a different "
        "view of what counts as practice. A student who plays a difficult passage slowly, stops at every mistake and "
        "tries again is doing the real work of learning. This kind of practice is tiring, and it rarely sounds "
        "beautiful. Still, ten focused minutes of it can do more than an hour of comfortable playing. Some of the "
        "world's best violinists say they seldom practise for more than three hours a day. What matters is not how "
        "long students practise but how carefully they work on what they cannot yet play."),
    7,
    {QStringLiteral("Still")}};

// "First" and "Then" order the steps in the fourth and fifth sentences, well before the general
// claim at position 7. The seventh sentence also contains "first", in "for the first time", but
// there it is a plain adjective and adds no entry. A comparison that ignored case would find the
// word twice.
inline const Passage kMigration{
    "birds that fly at night",
    "a process closed by a general claim",
    QStringLiteral(
        "Every autumn, millions of small songbirds fly thousands of kilometres to warmer lands, mostly at night. "
        "Before they leave, they eat far more than usual and store the extra food as fat. When darkness falls, they "
        "rise into the sky and turn towards the south. First, they use the setting sun to judge which way is west. "
        "Then, as the stars appear, they steer by the patterns around the North Star. On cloudy nights, they can also "
        "sense the Earth's magnetic field and follow it like a compass. Young birds flying south for the first time "
        "learn the star patterns in the weeks before they set out. A bird that weighs less than a coin is able to "
        "cross a continent because it can find its direction in several different ways."),
    7,
    {QStringLiteral("First"), QStringLiteral("Then")}};

// Position 0 makes the opening sentence the point, and the seven after it support it. This is the
// one passage here whose point comes first, so a reading that favours the closing sentence would
// pick the study of friends instead. The three entries mark the reasons in the second, fourth and
// seventh sentences. The "then" inside "can then move" is not listed.
inline const Passage kApologies{
    "a sincere apology",
    "a point in the first sentence, borne out by reasons in order and closed by a study",
    QStringLiteral(
        "A sincere apology can repair a friendship more quickly than almost anything else. First, it shows the other "
        "person that their hurt has been noticed. Many arguments go on simply because one side feels that nobody "
        "cares how they feel. Second, an apology takes away the need to keep proving who was right. Once someone says "
        "they were wrong, the other person no longer has to defend themselves. The conversation can then move from "
        "blame to solving the problem. In addition, a good apology often leads the other person to admit their own "
        "part in the problem. Psychologists who studied pairs of friends found that those who apologised easily "
        "stayed friends for longer."),
    0,
    {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("In addition")}};

// Two connectives open neighbouring sentences, and only the later one marks the point: "For this
// reason" begins the seventh with a consequence, "In other words" the eighth with the restatement
// at position 7. The count of eight includes the three-word "Swimming teachers disagree." and
// treats the colon after "fear" as part of its sentence.
inline const Passage kSwimming{
    "learning to swim",
    "a common view, its turn, a result connective and a closing restatement",
    QStringLiteral(
        "People often assume that the hardest part of learning to swim is moving the arms and legs correctly. "
        "Swimming teachers disagree. Most beginners who struggle in the water can already copy the right movements on "
        "dry land. Their real problem is fear: they hold their breath, tighten their muscles and sink. A tense body "
        "sinks lower in the water, which makes the swimmer even more frightened. Once learners can float calmly with "
        "their faces in the water, the strokes usually come within a few lessons. For this reason, many teachers "
        "spend the first weeks on breathing and floating alone. In other words, learning to swim begins with learning "
        "to relax in the water."),
    7,
    {QStringLiteral("For this reason"), QStringLiteral("In other words")}};

// The fifth sentence, "A better answer came from...", can look like the point, but it only reports
// what worked; the general claim is the closing "The key to...", position 7. The list is empty
// because the joins are made by plain conjunctions such as "so" and "but", which are not listed as
// adverbials.
inline const Passage kBikes{
    "shared bicycles",
    "a problem, failed answers, a better one and a closing sentence that names its role",
    QStringLiteral(
        "In many cities, shared bicycles were once left lying on pavements, in rivers and in front of shop doors. "
        "Riders could leave a bike anywhere, so few of them thought about where it ended up. Some cities tried fining "
        "riders, but the fines were hard to collect. Others simply removed hundreds of bikes every week. A better "
        "answer came from painting small parking areas on the street and letting riders end a trip only inside them. "
        "Riders who left a bike outside such an area kept paying for the ride until they moved it. Within months, "
        "complaints about blocked pavements fell by more than half in several cities. The key to changing how people "
        "behave is often to make the right choice the easy one."),
    7,
    {}};

// The conclusion marker comes after the subject, in "A second language, therefore, is not...", so
// looking only at how sentences begin would miss it. It is listed in lower case for the same
// reason. Another phrase set off by commas, "it seems" in the sixth sentence, is not an entry, so
// the commas alone do not make one.
inline const Passage kTwoLanguages{
    "growing up with two languages",
    "a worry, the findings against it and a conclusion connective inside the closing sentence",
    QStringLiteral(
        "Children who grow up speaking two languages sometimes begin to talk a little later than other children. For "
        "many years, this led some parents to worry that a second language would confuse their child. Studies that "
        "followed such children for longer tell a different story. By the age of five, most of them speak both "
        "languages as well as children who speak only one. They also tend to be better at switching between tasks and "
        "at ignoring things that do not matter. Their early slowness, it seems, is simply the time it takes to learn "
        "twice as many words. Some researchers even think that using two languages keeps the brain active in old age. "
        "A second language, therefore, is not a burden on a young mind but a gift to it."),
    7,
    {QStringLiteral("therefore")}};

// Holds the address of each passage above, in the order they are defined. A new passage has to be
// added here by hand, since nothing collects them automatically. The pointers own nothing and must
// not be deleted: they refer to namespace-scope objects that last as long as the program. Because
// those objects are inline, every source file that includes this header sees the same addresses.
inline const std::vector<const Passage*> kAll = {&kSlowTravel, &kVolcanoes, &kContainers, &kChoir, &kCactus, &kStreetTrees, &kPractice, &kMigration, &kApologies, &kSwimming, &kBikes, &kTwoLanguages};

}  // namespace sorvik::test::third_passages

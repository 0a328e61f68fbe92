// Passages of eight to ten sentences written for these tests before the development server's
// rules for a main point, a denial and a swap were changed, on subjects no other test passage
// touches, in the shapes of school reading: an argument whose point closes it without a marker, a
// point in a sentence that names its role, a conclusion connective inside the closing sentence,
// a common view and its turn, a story with a moral, a process, a comparison, a passage that
// opens with a question, a problem and its answer, and a few more. Each names, as read by a
// teacher and not by the code, the sentence that states its main point and the linking
// adverbials it writes. They are never changed to suit the server.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvik::test::unseen_passages {

// A plain aggregate, so each constant below fills it by position: a field added or moved here must
// be added or moved in every initializer, and swapping name with shape would still compile. It is
// a type of its own, apart from the Passage of later_passages.h, which is why the inference test
// in third_passages_test.cpp reads these passages in a second loop instead of through
// every_passage().
struct Passage {
    // Shown in the trace of a failing test, where it is what tells one passage from another. The
    // tests build a std::string from it, so it must not be null.
    const char* name;
    // The place of the point in the passage's argument, for the reader of a failure. The tests
    // that use it print it in brackets after the name and choose nothing by it.
    const char* shape;
    // One string, written as adjacent literals that the compiler joins. Each piece but the last
    // ends in a space; without it the words on both sides of the break would run together, and a
    // break after a full stop would hide the start of the next sentence from a splitter that looks
    // for white space.
    QString text;
    // Counted over the sentences of text, so it runs from 0 to one less than their number. Adding,
    // joining or splitting a sentence before the point moves it, and this number has to move with
    // it: in a passage of nine sentences whose last is the point it is 8.
    int point;                 // the sentence (0-based) that states the main point
    // Kept in the order and the letter case of the text: "However" where it opens a sentence,
    // "however" where it stands inside one. The comma beside it is left out. The list is empty
    // where the passage links its sentences without such words.
    QStringList connectives;   // the linking adverbials as the passage writes them
};

// Eight sentences, the point in the last (index 7). The only connective, "however" in the third
// sentence, marks the turn from typing being fast to typing being shallow, and not the point, so a
// reading that follows the marker lands five sentences too early.
inline const Passage kNotes{
    "notes by hand",
    "a point closing an argument with no marker",
    QStringLiteral(
        "Many students now bring laptops to class and type almost every word their teachers say. Typing is fast, and a "
        "typed page is easy to read and search later. A student who types, however, tends to copy the lecture word for "
        "word without thinking about what it means. A student who writes by hand cannot keep up with the speaker, so she "
        "has to decide what matters and put it in her own words. This small struggle forces the brain to work on the "
        "ideas while they are still fresh. In several experiments, students who took notes by hand answered questions "
        "about concepts better than students who used laptops. The difference remained even when the laptop users were "
        "allowed to review their notes before the test. Notes written slowly by hand lead to deeper understanding than "
        "notes typed at speed."),
    7,
    {QStringLiteral("however")}};

// Nine sentences with the point in the second (index 1), where "The key to good design" names its
// role. All that follows is support: thirty versions of a chair, an afternoon against millions of
// dollars. The closing sentence is one more example, so taking the last sentence for the point
// fails here. The "such as" of the sixth sentence introduces examples within its clause and is not
// listed.
inline const Passage kPrototypes{
    "prototypes",
    "a point in a sentence that names its role",
    QStringLiteral(
        "Engineers who design a new product rarely get it right the first time. The key to good design, they say, is to "
        "fail early and cheaply. Before any factory machine is switched on, a team builds rough models out of cardboard, "
        "foam or cheap plastic. These early models look nothing like the finished product, and many of them break within "
        "minutes. A team designing a new chair may test thirty versions before choosing one. Each failure shows the "
        "designers something that no drawing could reveal, such as a leg that wobbles or a seat that is too hard. Fixing "
        "such a problem at this stage costs an afternoon and a few sheets of cardboard. Discovering the same problem after "
        "ten thousand chairs have left the factory can cost a company millions of dollars. One furniture maker in Sweden "
        "keeps a whole room full of broken models to remind its workers of this."),
    1,
    {}};

// The point is the ninth sentence (index 8), and its marker "in short" stands after the subject,
// so looking only at how sentences open would miss it. The third sentence, "A mapmaker must choose
// which details matter", is a general claim too and the nearest rival to the point.
inline const Passage kMaps{
    "what a map leaves out",
    "a conclusion connective in the middle of the closing sentence",
    QStringLiteral(
        "Imagine a map of your town that showed every tree, every mailbox and every crack in the pavement. Such a map "
        "would have to be as large as the town itself, and it would be useless to anyone trying to find the station. A "
        "mapmaker must choose which details matter for the people who will use the map. A subway map, for example, shows "
        "the order of the stations but ignores the real distances between them. A hiking map does the opposite: it marks "
        "every hill and stream but hardly any shops. Neither map is wrong, because each one serves a different purpose. "
        "Problems begin only when a map is used for a job it was never meant to do. A tourist who plans a walk with a "
        "subway map may find that two stations next to each other are an hour apart on foot. A good map, in short, is "
        "useful precisely because of what it leaves out."),
    8,
    {QStringLiteral("for example"), QStringLiteral("in short")}};

// The turn itself is the point, the third of eight sentences (index 2); the rest explains it, and
// the last one reports a study. The word "however" comes twice, but in "however long she stands in
// the snow" it measures "long" and links nothing, so only the capitalised one is listed. A search
// that ignores case would find both.
inline const Passage kColds{
    "colds and cold weather",
    "a common view and its turn",
    QStringLiteral(
        "For generations, parents have warned their children that going out with wet hair on a winter day will give them "
        "a cold. The warning seems to make sense, since colds are far more common in the colder months. However, colds "
        "are caused by viruses, not by low temperatures. A person who never meets the virus will not catch a cold, however "
        "long she stands in the snow. The real reason for the winter rise is that people spend more time indoors, close to "
        "one another, with the windows shut. In such rooms, the tiny drops that carry a virus stay in the air longer and "
        "pass easily from one person to the next. Dry winter air may also help some viruses survive outside the body. In "
        "one study, soldiers who slept in crowded rooms caught colds far more often than soldiers who slept in open "
        "tents."),
    2,
    {QStringLiteral("However")}};

// Eight sentences of story, then the lesson in the ninth (index 8). "This time", "In the morning"
// and "Since then" tell when things happen and are not counted as connectives, so the list is
// empty.
inline const Passage kBread{
    "bread that cannot be rushed",
    "a story with a moral",
    QStringLiteral(
        "When I was twelve, my grandmother tried to teach me how to bake bread. I wanted to finish quickly, so I added "
        "extra yeast and put the dough next to the heater. It rose fast, and I proudly pushed it into the oven after only "
        "half an hour. The loaf that came out was pale, heavy and strangely sour. My grandmother tasted it, smiled, and "
        "told me to try again the next day with her. This time we mixed the dough in the evening and left it in a cool "
        "corner of the kitchen overnight. In the morning it had grown slowly into a soft, smooth ball that smelled of "
        "wheat. The bread we baked that day was the best I had ever eaten. Since then I have learned that the things worth "
        "having, like good bread, usually cannot be rushed."),
    8,
    {}};

// The point is the opening sentence (index 0), which sums up the steps the others tell. The ninth
// sentence is general in form, but it adds a limit on recycling and does not sum up the process.
// The "then" of "The pulp is then pushed" stands inside its clause and is not listed with the four
// step markers that open sentences.
inline const Passage kPaper{
    "recycled paper",
    "a process",
    QStringLiteral(
        "Turning old newspapers into new paper takes several careful steps. First, the collected paper is sorted by type, "
        "because office paper and cardboard are made of different fibers. Next, it is mixed with water and chemicals in a "
        "huge tank and beaten into a thick gray soup called pulp. The pulp is then pushed through screens that remove "
        "staples, bits of plastic and other unwanted material. To remove the ink, air is blown through the mixture, and "
        "the ink sticks to the bubbles that rise to the surface. After that, the clean pulp is sprayed onto a moving belt "
        "of fine wire, where most of the water drains away. Heated rollers press and dry the wet sheet until it becomes a "
        "long roll of fresh paper. Finally, the roll is cut to size and sent to printers, who may use it for tomorrow's "
        "newspaper. Each time paper goes through this process, its fibers become a little shorter, so it can be recycled "
        "only five to seven times."),
    0,
    {QStringLiteral("First"), QStringLiteral("Next"), QStringLiteral("After that"), QStringLiteral("Finally")}};

// The first of nine sentences (index 0) covers both birds; each later one covers one bird or one
// difference. The two connectives set an owl sentence against the hawk sentences before it, so
// what they introduce is half of the comparison and not the point.
inline const Passage kOwls{
    "owls and hawks",
    "a comparison",
    QStringLiteral(
        "Owls and hawks are both birds of prey, but they are built for very different hours of the day. A hawk hunts in "
        "daylight and depends almost entirely on its sharp eyes. From high in the sky, it can spot a mouse moving through "
        "the grass more than a kilometer away. An owl, by contrast, hunts at night, when even the best eyes see little. "
        "Its face is shaped like a dish that gathers sound toward its ears, which sit at slightly different heights on its "
        "head. This allows it to find a mouse under snow by sound alone. The two birds also differ in the way they fly. A "
        "hawk's wings make a soft rushing noise, which hardly matters to prey that can already see it coming. An owl's "
        "feathers, on the other hand, have soft edges that make its flight almost silent."),
    0,
    {QStringLiteral("by contrast"), QStringLiteral("on the other hand")}};

// The opening question is answered only in the eighth and last sentence (index 7), after the old
// view, the "Yet" that turns against it and the evidence for the newer idea. The claim is itself a
// contrast, "less about boredom than about how closely we are tied", and half of it would not
// state the point.
inline const Passage kYawns{
    "catching a yawn",
    "a passage with a question in its opening",
    QStringLiteral(
        "Why do we so often yawn when we see someone else yawn? For a long time, scientists believed that yawning simply "
        "brought more oxygen into a tired body. Yet experiments in which people breathed extra oxygen showed no change in "
        "how often they yawned. A newer idea links the yawn to the way we connect with other people. Contagious yawning "
        "rarely appears in children younger than four, the age at which most children begin to understand what others "
        "feel. Adults, too, catch yawns more easily from family members and friends than from strangers. Even dogs have "
        "been seen yawning after their owners yawn, but seldom after a stranger does. A yawn that spreads through a room "
        "may say less about boredom than about how closely we are tied to one another."),
    7,
    {QStringLiteral("Yet")}};

inline const Passage kLunch{
    "wasted school lunches",
    "a problem and its answer",
    QStringLiteral(
        "In many schools, a surprising amount of lunch ends up in the trash. One survey of middle schools found that "
        "students threw away nearly a third of the food they were served. Vegetables were left most often, but bread and "
        "milk were not far behind. Part of the problem is timing. When lunch comes right after a long morning of classes, "
        "many students are tired and would rather have something sweet than a plate of carrots. Schools that moved recess "
        "before lunch saw students eat more and waste less, because the children arrived at the table hungry and calm. "
        "Letting students help plan the menu also made a difference, since people are more likely to eat food they chose "
        "themselves. Such changes cost almost nothing, yet they can save both food and money. Schools that want less waste "
        "should look first at when and how lunch is served, not only at what is on the plate."),
    8,
    {}};

// "As a result" opens the seventh sentence, which still belongs to the farmer's story. The eighth
// only carries the story over to "our own progress", and the ninth (index 8) says what is meant,
// so neither the sentence with the result connective nor the one right after it is the point.
inline const Passage kBamboo{
    "bamboo roots",
    "a result connective followed by a closing general claim",
    QStringLiteral(
        "A farmer who plants a certain kind of bamboo may water it every day for years and see almost nothing. For the "
        "first four years, only a small shoot appears above the ground. Under the soil, however, the plant is busy "
        "building a huge network of roots. In the fifth year, the bamboo suddenly shoots up, sometimes growing nearly a "
        "meter in a single day. Within six weeks it can stand more than twenty meters tall. The roots that grew in silence "
        "are what make this speed possible. As a result, the farmer who gave up in the third year would never see the "
        "forest he had almost grown. Much of our own progress works the same way. The effort we put into a skill often "
        "shows no result for a long time, and then it appears all at once."),
    8,
    {QStringLiteral("however"), QStringLiteral("As a result")}};

// The cause comes in the third sentence and the harm to birds, turtles and people in the fifth to
// eighth. The ninth (index 8) gathers them into one claim, with "in other words" set after its
// subject as "in short" is in kMaps.
inline const Passage kNightLight{
    "light at night",
    "a restatement connective inside the closing sentence, after examples",
    QStringLiteral(
        "A century ago, almost anyone could step outside at night and see the Milky Way. Today, more than a third of the "
        "world's people cannot see it from their homes. The cause is artificial light from streets, buildings and "
        "advertising signs, which scatters in the air and turns the night sky a dull orange. This glow does more than hide "
        "the stars. Many birds migrate at night and find their way by the stars, so bright cities can lead them off "
        "course. Every year, large numbers of them die after flying into lit windows. Newly hatched sea turtles, which "
        "crawl toward the brightest horizon, often head for the lights of a road instead of the sea. Even people sleep "
        "less well when light from outside enters their bedrooms. Light at night, in other words, is a kind of pollution "
        "that affects living things as surely as dirty air or water."),
    8,
    {QStringLiteral("in other words")}};

// Set against kColds, where the turn is the point: here "In reality" opens the third sentence, but
// the point is the eighth and last (index 7), which draws the advice from it. "Surprisingly"
// comments on a finding instead of linking two sentences, so it is not listed.
inline const Passage kMultitasking{
    "doing two things at once",
    "a common view, its turn and a closing claim on the same thing",
    QStringLiteral(
        "Many office workers are proud of their ability to do several things at once. They answer emails during meetings, "
        "listen to podcasts while writing reports and keep a dozen windows open on their screens. In reality, the brain "
        "cannot focus on two demanding tasks at the same time. What feels like multitasking is actually rapid switching "
        "from one task to another. Each switch costs a little time and attention, and the costs add up over a day. In one "
        "experiment, people who were interrupted by messages while solving problems made twice as many mistakes as those "
        "who worked without interruption. Surprisingly, the people who multitasked most often were the worst at ignoring "
        "distractions. Doing one thing at a time may feel slow, but it is usually the faster way to finish good work."),
    7,
    {QStringLiteral("In reality")}};

// Two sentences could pass for the point: the turn in the third and the concession that "Still"
// opens in the seventh. The ninth (index 8) weighs both and is the one marked. The second sentence
// also has "still", in "is still talking", where it speaks of time; only the capitalised one is a
// connective, so letter case matters when it is looked up.
inline const Passage kBoredom{
    "the use of boredom",
    "a common view, a turn, a concession and a closing claim",
    QStringLiteral(
        "Most of us do everything we can to avoid being bored. We check our phones in lines, on buses and even while a "
        "friend is still talking. Boredom, however, may be more useful than it seems. When the mind has nothing to hold "
        "its attention, it begins to wander, and wandering minds often make unexpected connections. In one study, people "
        "who first spent fifteen minutes copying numbers from a phone book later came up with more creative uses for a "
        "pair of plastic cups. Many writers and scientists say that their best ideas arrived while they were walking, "
        "washing dishes or staring out of a window. Still, boredom is not always good for us. Long stretches of it, "
        "especially at work, are linked to stress and poor health. A little boredom now and then, though, gives the mind "
        "the quiet space it needs to create."),
    8,
    {QStringLiteral("however"), QStringLiteral("Still"), QStringLiteral("though")}};

// The tests loop over this list, so a passage left out of it is tested by none of them. Nine of
// the thirteen close on their point; kPrototypes, kColds, kPaper and kOwls do not, which keeps
// "take the last sentence" from passing as a rule. Adding a passage also raises the floor in
// underlined_meaning_test.cpp: twenty-four passages in three variants ask for 72 items and need 42
// made, so one that yields no item counts against the share.
inline const std::vector<const Passage*> kAll = {&kNotes, &kPrototypes, &kMaps,  &kColds, &kBread,       &kPaper,  &kOwls,
                                                 &kYawns, &kLunch,      &kBamboo, &kNightLight, &kMultitasking, &kBoredom};

}  // namespace sorvik::test::unseen_passages

// A second set of passages of eight sentences, written for these tests before the development
// server's rules for a closing result clause and for the implied meaning's restatement were
// changed, on subjects no other test passage touches: a process whose closing sentence gives its
// result after ", so", a common view and a closing claim, a story with a moral, a conclusion
// connective at the closing sentence's start, a comparison, a problem and its answer, a question
// in the opening, a point in the first sentence, a restatement that names its role, a cause and
// its chain of results. Each names, as read by a teacher and not by the code, the sentence that
// states its main point and the linking adverbials it writes. They are never changed to suit the
// server.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvik::test::later_passages {

// Fixed test data for reading a passage: each record pairs an English text with the answers a
// reader gives for it, namely which sentence carries the point and which linking words it uses.
// The records are constants built in place, and kAll at the end gathers their addresses so that a
// test can walk the whole set in one loop. The struct is an aggregate filled by position, so the
// order of the fields is part of every definition below; reordering them means reordering each
// initialiser too.
struct Passage {
    // Sits next to another const char* in a positional initialiser, so swapping the two strings
    // would still compile and only the labels would be wrong.
    const char* name;
    // Describes how the passage is built in words; the index and the list below are the parts of
    // the record that can be compared with a result.
    const char* shape;
    // One run of prose with no line breaks: the adjacent literals are joined by the compiler, so
    // the space at the end of each piece is what keeps two words apart. Every text here has eight
    // sentences, which makes 0 to 7 the valid range for the index below. Splitting or merging a
    // sentence moves that index.
    QString text;
    // Counting starts at zero, so 7 means the eighth and last sentence. Most of the records use 7;
    // kLibraries has 6, kQueues 4 and kHabits 0, so an answer that always picked the closing
    // sentence would be wrong for those three.
    int point;                 // the sentence (0-based) that states the main point
    // Spelling and capitals follow the text, such as "Yet" at the start of a sentence but
    // "however" in the middle of one, and the entries stand in reading order. An empty list is a
    // real answer, meaning that the passage has none.
    QStringList connectives;   // the linking adverbials as the passage writes them
};

// The steps are marked at sentences 4, 5 and 6, while the point comes after them in sentence 7,
// which opens with a figure, a twelfth of a teaspoon, and draws its result from it. The ", so"
// joining the two halves is left out of the list, as is "During this time" in sentence 3.
inline const Passage kHoney{
    "making honey",
    "a process whose closing sentence gives its result after \", so\"",
    QStringLiteral(
        "Honey begins as nectar, a thin sugary liquid that flowers produce to attract insects. A worker bee sucks the "
        "nectar up with her long tongue and stores it in a special stomach. Back at the hive, she passes it from her "
        "mouth to another bee, which chews it for about half an hour. During this time, substances in the bees' mouths "
        "break the sugars down into simpler forms. After that, the bees spread the liquid in thin layers across the "
        "cells of the honeycomb. Next, they fan it with their wings until most of the water has gone and the liquid "
        "turns thick and sticky. Finally, they seal each cell with a cap of wax to keep the honey clean. A single bee "
        "makes only a twelfth of a teaspoon of honey in her whole life, so every jar on a kitchen shelf is the work of "
        "thousands of bees."),
    7,
    {QStringLiteral("After that"), QStringLiteral("Next"), QStringLiteral("Finally")}};

// The point is not in the last sentence here. Sentence 6 says what a library is for its visitors,
// and sentence 7 only adds what closing it would cost. The turn comes in sentence 2, where
// "however" stands after the subject and so is written in lower case.
inline const Passage kLibraries{
    "what libraries are for",
    "a common view, its turn and a sentence that names its role with \"not ... but\"",
    QStringLiteral(
        "Many people believe that public libraries have become unnecessary now that almost any book or fact can be "
        "found online. It is true that fewer people visit libraries simply to borrow novels or look up dates. "
        "Libraries, however, have quietly changed what they offer. In many towns, the library is the only place where "
        "a person without a computer at home can apply for a job or fill in a government form. Librarians run reading "
        "hours for small children, language classes for new arrivals and help desks for older people who are confused "
        "by their phones. On cold days, the reading room is also a warm, safe place that costs nothing to enter. For "
        "these visitors, a library is not a warehouse of books but a bridge to the rest of the community. Closing it "
        "would save a town a little money and cost its weakest members a great deal."),
    6,
    {QStringLiteral("however")}};

// The list is empty although the text contains "then" and "finally": in sentence 1 both only order
// the items added to the menu and link no sentences. Sentence 4 already tells what Mina learned,
// but about her alone; sentence 7 makes it general and is the one counted as the point.
inline const Passage kTeaShop{
    "a tea shop that grew",
    "a story with a moral in its closing sentence",
    QStringLiteral(
        "When Mina opened her small tea shop, she wanted every customer to leave happy. She added coffee for people "
        "who did not like tea, then cakes, sandwiches and finally a full lunch menu. Her kitchen grew crowded, her "
        "prices rose, and the tea she loved took up only one corner of the menu. One afternoon, an old customer told "
        "her that he could no longer find the quiet shop he used to visit. Mina realized that in trying to please "
        "everyone, she had stopped being special to anyone. The next month she cut the menu back to twelve kinds of "
        "tea and a single cake. Some customers left, but the ones who stayed came more often and brought their "
        "friends. A business that tries to be everything to everyone often ends up meaning nothing to anybody."),
    7,
    {}};

// Two connectives do different work: "Yet" in sentence 1 turns against the common view, and
// "Therefore" opens sentence 7, the point itself. The times 7:30 and 8:30 in sentence 5 contain
// colons but end no sentence, so the count stays at eight.
inline const Passage kTeenSleep{
    "why teenagers sleep late",
    "a common view, its turn and a conclusion connective at the closing sentence's start",
    QStringLiteral(
        "Teenagers are often called lazy because they find it hard to get up for school. Yet the problem is not a "
        "lack of effort. During the teenage years, the body clock shifts, and the brain begins to release its sleep "
        "hormone about two hours later than it did in childhood. A fifteen-year-old who goes to bed at ten o'clock may "
        "simply lie awake until midnight. If school starts at eight, that student cannot possibly get the nine hours "
        "of sleep that doctors recommend. When one school district in the United States moved its start time from "
        "7:30 to 8:30, attendance rose and car accidents among young drivers fell. Students also reported feeling "
        "less depressed. Therefore, schools should consider starting later instead of blaming students for being "
        "tired."),
    7,
    {QStringLiteral("Yet"), QStringLiteral("Therefore")}};

// All three connectives stand inside their sentences or open them at 3, 6 and 7. Sentence 0
// already announces the difference, but the point is sentence 7, which says what the difference
// is: one job against many.
inline const Passage kSilk{
    "spiders and silkworms",
    "a comparison summed up by a connective inside the closing sentence",
    QStringLiteral(
        "Both spiders and silkworms produce silk, but they use it in very different ways. A silkworm spins a single "
        "thread up to a kilometre long and wraps it around itself to make a cocoon. The cocoon protects the insect "
        "while it changes into a moth, and it is never used again. A spider, in contrast, makes several kinds of silk "
        "from different glands in its body. One kind is dry and strong, for the frame of a web, while another is "
        "sticky, for catching insects. Some spiders even eat their old webs so that they can reuse the protein to make "
        "new silk. In addition, a few species spin a thin line of silk that lifts them into the wind and carries them "
        "for hundreds of kilometres. The silkworm, in short, makes silk for one job, but the spider treats it as a "
        "tool for many."),
    7,
    {QStringLiteral("in contrast"), QStringLiteral("In addition"), QStringLiteral("in short")}};

// The one listed connective is in sentence 1, far from the point in sentence 7. That last sentence
// opens with "Instead of", which governs "fighting every weed" and is not counted as a linking
// adverbial, nor is "also" in sentence 6.
inline const Passage kLawns{
    "lawns and bees",
    "a problem and its answer in a closing should-claim",
    QStringLiteral(
        "Every spring, millions of homeowners spray their lawns to get rid of dandelions and clover. These small "
        "flowers, however, are among the first sources of food for bees after the winter. A lawn of perfect green "
        "grass offers bees almost nothing to eat. As bee numbers fall around the world, farmers are paying more to "
        "have their fruit trees pollinated. Some cities have begun to ask residents to leave part of their lawns "
        "unmown until the end of May. In one town in Britain, gardens that followed this advice had ten times as many "
        "bees as neatly cut lawns. The flowers also returned each year without any cost or effort from the owners. "
        "Instead of fighting every weed, homeowners should let a corner of their lawns grow wild for the bees."),
    7,
    {QStringLiteral("however")}};

// The opening sentence ends in a question mark, so it counts as sentence 0 and the answer is
// sentence 7. This is the longest list of connectives in the set, one each from sentences 3, 4, 6
// and 7. "therefore" in sentence 4 introduces a comparison, not the conclusion, so a result word
// alone does not mark the point.
inline const Passage kDreams{
    "remembering dreams",
    "a question in the opening, answered by the closing sentence",
    QStringLiteral(
        "Why do we remember some dreams and forget most of them within minutes? Scientists who study sleep believe "
        "that the answer lies in the timing of waking. We dream most vividly during a stage of sleep in which the "
        "brain is almost as active as when we are awake. During this stage, however, the part of the brain that "
        "stores new memories is mostly switched off. A dream, therefore, is like a film playing in an empty cinema "
        "with no one recording it. If we wake in the middle of a dream, the memory system has a few moments to catch "
        "the last scenes. People who wake several times a night, for instance, tend to recall more dreams than deep "
        "sleepers. We remember a dream, then, only when we wake up while it is still going on."),
    7,
    {QStringLiteral("however"), QStringLiteral("therefore"), QStringLiteral("for instance"), QStringLiteral("then")}};

// The only record whose index is 0. The last sentence is a study's finding that supports the
// claim, and "by contrast" in sentence 6 sets dramatic efforts against habits. The "then" of "once
// and then rests" in sentence 1 is part of the story told there and is not listed.
inline const Passage kHabits{
    "small habits",
    "a point in the first sentence, supported by the rest and closed by a number",
    QStringLiteral(
        "Small daily habits shape our health far more than rare, dramatic efforts. A person who walks for twenty "
        "minutes every day burns more energy over a year than someone who runs a marathon once and then rests. "
        "Drinking a glass of water before each meal is easier to keep up than a strict diet that lasts two weeks. "
        "Dentists say the same about teeth: brushing for two minutes twice a day prevents more problems than an "
        "expensive cleaning once a year. Habits work because they need no fresh decision each time. After a few "
        "weeks, the action happens almost by itself, like fastening a seat belt. A dramatic effort, by contrast, "
        "depends on willpower, and willpower runs out. One study found that most people who join a gym in January "
        "have stopped going by March."),
    0,
    {QStringLiteral("by contrast")}};

// Sentence 3 also says what a plateau is not, but it stops at the denial; sentence 7 goes on to
// say what it is, and that makes it the point. The "finally" in sentence 6 means "at last" inside
// a clause, so it is left out of the list.
inline const Passage kPlateau{
    "the learning plateau",
    "a closing restatement that names its role with \"not ... but\"",
    QStringLiteral(
        "A musician who practises a difficult piece for hours often reaches a point where nothing seems to improve. "
        "Her fingers feel slow, and the same mistakes return again and again. Many students give up at this stage, "
        "believing they have reached the limit of their talent. Teachers call this stage a plateau, but it is not a "
        "flat, empty place. While the performance seems stuck, the brain is quietly rebuilding the connections that "
        "the new skill needs. The improvement is happening underground, like the roots of a tree in winter. When it "
        "finally shows, it often comes as a sudden jump rather than a slow climb. A plateau, in other words, is not "
        "the end of progress but the part of it that cannot be seen."),
    7,
    {QStringLiteral("in other words")}};

// The point lies in the middle, at sentence 4, with three more sentences after it that support or
// extend it. "Yet" belongs to sentence 3, just before the point, and "on average" in sentence 2 is
// not counted as a connective.
inline const Passage kQueues{
    "waiting in line",
    "a point in a sentence that names its role, inside the passage",
    QStringLiteral(
        "Supermarkets once made customers choose a line at one of many checkout counters. Everyone has had the "
        "experience of picking a line that moves more slowly than all the others. A single long line that feeds "
        "every counter is, on average, no faster than many short ones. Yet shoppers who wait in a single line report "
        "feeling far less annoyed. What matters to people in a queue is not how long they wait but whether the wait "
        "seems fair. In a single line, nobody who arrives later can be served first. Some banks and airports even "
        "show how many minutes remain, because waiting with a number feels shorter than waiting without one. "
        "Designers of waiting areas now spend as much effort on how a wait feels as on how long it lasts."),
    4,
    {QStringLiteral("Yet")}};

// Sentence 0 states the view that the passage goes on to weaken, and "In fact" in sentence 2
// begins the turn. Sentence 7 returns to the size of a place and gives the final claim; its "it
// seems" softens that claim and is not listed.
inline const Passage kHelping{
    "strangers who help",
    "a common view, its turn and a closing claim on the same matter",
    QStringLiteral(
        "It is often said that people help strangers less in big cities than in small towns. City dwellers walk "
        "fast, avoid eye contact and seem too busy to notice anyone in trouble. In fact, studies of helping behaviour "
        "tell a more complicated story. When researchers dropped letters on streets around the world, the number "
        "returned depended less on the size of the city than on how wealthy and safe it was. In some crowded cities, "
        "more than ninety percent of the letters came back. People in large crowds do sometimes fail to act, but "
        "usually because each person assumes that someone else will help. Once a single person steps forward, others "
        "quickly follow. The size of a place, it seems, matters less than whether someone is willing to go first."),
    7,
    {QStringLiteral("In fact")}};

// "As a result" opens sentence 6, which is only the last link in the chain, the changed rivers.
// The point is the next sentence, 7, which draws a general claim from the whole story and carries
// no connective, so the two answers of this record lie in different sentences.
inline const Passage kWolves{
    "wolves and rivers",
    "a chain of results, a result connective and a closing general claim",
    QStringLiteral(
        "When wolves were brought back to Yellowstone National Park in 1995, few people expected them to change the "
        "rivers. For seventy years without wolves, herds of deer had grazed freely along the riverbanks. The young "
        "trees there had been eaten before they could grow, and the banks had begun to wash away. Once the wolves "
        "returned, the deer started to avoid open valleys where they could easily be hunted. Willows and aspens grew "
        "back along the water within a few years. Their roots held the soil in place, and beavers returned to build "
        "dams with the new wood. As a result, the rivers became narrower, deeper and more stable. A single hunter at "
        "the top of a food chain can reshape an entire landscape."),
    7,
    {QStringLiteral("As a result")}};

// Holds addresses, not copies, so an entry is the same object as the named constant, and since the
// constants are inline variables that holds in every source file that includes this header. The
// order is that of the definitions above. A new passage has to be added here by hand, or a loop
// over this list will pass it by.
inline const std::vector<const Passage*> kAll = {&kHoney,  &kLibraries, &kTeaShop, &kTeenSleep, &kSilk,    &kLawns,
                                                 &kDreams, &kHabits,    &kPlateau, &kQueues,    &kHelping, &kWolves};

}  // namespace sorvik::test::later_passages

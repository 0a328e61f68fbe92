// More passages a teacher might type, written for these tests on subjects, shapes and lengths of
// their own (a view the passage turns against, a point stated first, a conclusion at the close,
// a story, a long argument): none of them was written with the development server's word list
// at hand. Each names where its main point stands and which linking adverbials it uses.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvik::test::more_passages {

struct Passage {
    const char* name;
    QString text;
    int point;                 // the sentence (0-based) that states the main point, -1 when the test does not ask
    QStringList connectives;   // the linking adverbials as the passage writes them
};

// Opens with a common view and turns against it in its second sentence.
inline const Passage kSleep{
    "teenagers' sleep",
    QStringLiteral(
        "Many parents assume that teenagers who stay up late and sleep until noon are simply lazy. However, scientists "
        "now know that the body clock of a teenager really shifts during puberty. The brain begins to release melatonin, "
        "the hormone that makes us sleepy, about two hours later than it did in childhood. Most schools, on the other "
        "hand, still start early in the morning. As a result, millions of students arrive in class having slept only six "
        "or seven hours. A tired brain struggles to store new facts, and it reacts more strongly to small frustrations. "
        "In one district in Minnesota, classes were moved to begin an hour later, and attendance and grades rose within a "
        "year. What looks like laziness is often a body that is working on a different schedule."),
    1,
    {QStringLiteral("However"), QStringLiteral("on the other hand"), QStringLiteral("As a result")}};

// States its point in its first sentence and then shows it.
inline const Passage kVolcano{
    "volcanic soil",
    QStringLiteral(
        "Volcanoes destroy, but they also create some of the richest farmland on Earth. When a volcano erupts, it throws "
        "out ash that contains minerals such as potassium and phosphorus. Over time, rain and wind break the ash down "
        "into fine soil that holds water well. For instance, the slopes of Mount Etna in Sicily are covered with "
        "vineyards and orange groves, even though the mountain erupts every few years. Farmers on the Indonesian island "
        "of Java grow three crops of rice a year on volcanic land. Moreover the ash keeps the ground loose, so roots can "
        "spread easily. Living near a volcano is dangerous, yet for many families the harvest is worth the risk."),
    0,
    {QStringLiteral("For instance"), QStringLiteral("Moreover")}};

// Gives its examples first and closes with its conclusion.
inline const Passage kMarkets{
    "weekly markets",
    QStringLiteral(
        "In many towns, a market opens in the main square once a week. Farmers bring vegetables that were picked the "
        "day before, and bakers sell bread that is still warm. Shoppers can ask how a cheese was made or why the "
        "tomatoes taste sweeter this month. Supermarkets, by contrast, offer lower prices and longer opening hours. "
        "Their goods, however, often travel hundreds of kilometers before they reach the shelves. Money spent at a "
        "market stall also stays in the local area, where it pays the wages of neighbors. In short, a weekly market "
        "feeds a town in more ways than one."),
    6,
    {QStringLiteral("by contrast"), QStringLiteral("however"), QStringLiteral("In short")}};

// Asks a question, states a widely held view, turns against it with a sentence that only points,
// and makes its claim after that.
inline const Passage kMemory{
    "memory",
    QStringLiteral(
        "Why do two friends remember the same trip so differently? It is widely believed that the brain stores "
        "memories like a video camera, recording events exactly as they happened. But the evidence points elsewhere. "
        "Each time we recall an experience, the brain rebuilds it from scattered pieces and fills the gaps with "
        "guesses. For example, people who were shown a photo of a hot-air balloon later described a balloon ride they "
        "had never taken. Memories, in other words, are stories that change a little every time we tell them. That "
        "does not make them worthless, but it should make us humble when we argue about the past."),
    3,
    {QStringLiteral("For example"), QStringLiteral("in other words")}};

// A story, told in the past, with a line of speech.
inline const Passage kLighthouse{
    "a lighthouse keeper",
    QStringLiteral(
        "For forty years, Elena Ruiz kept the lighthouse at the end of the northern cape. Every evening she climbed one "
        "hundred and twelve steps to light the lamp, and every morning she wrote the weather in a thick notebook. When "
        "the government replaced the lamp with an automatic light, she was told that her job was over. Instead of "
        "leaving, she asked to stay as a volunteer and guide visitors up the tower. Children listened as she described "
        "the storm of 1987, when a fishing boat lost its engine near the rocks. \"The light did not save them,\" she "
        "would say. \"The people who watched it did.\" Today her notebooks are kept in the town library, and "
        "scientists use them to study how the climate of the coast has changed."),
    -1,
    {}};

// A long argument with its claim in the middle, a "should" of what readers ought to do.
inline const Passage kTranslation{
    "machine translation",
    QStringLiteral(
        "Free translation apps can now turn a menu, a street sign or a short email into dozens of languages within "
        "seconds. Travelers use them to order food, and students use them to check their homework. The results are "
        "often surprisingly good for simple sentences. Jokes, poems and polite requests, however, are much harder for a "
        "machine. A phrase that sounds friendly in one culture may sound rude in another, and an app cannot see the "
        "face of the person it is speaking to. Language learners should therefore treat a translation as a first draft "
        "rather than a final answer. Reading the result aloud, comparing it with an example written by a person and "
        "asking a native speaker are simple habits that catch many mistakes. In addition, learners who write a "
        "sentence themselves before checking it remember the grammar far longer than those who only copy. Teachers "
        "report that students who use apps this way make faster progress. The tool is useful, but only when the "
        "person using it keeps thinking."),
    5,
    {QStringLiteral("however"), QStringLiteral("therefore"), QStringLiteral("In addition")}};

// Opens with a common view; its turn names nothing ("they do much more than that"), and the
// claim that answers the view closes it with a "should".
inline const Passage kTrees{
    "trees in a city",
    QStringLiteral(
        "Most people think of trees in a city as decoration, something pleasant to look at on the way to work. In fact, "
        "they do much more than that. On a hot afternoon, a street lined with trees can be several degrees cooler than a "
        "street without them, because leaves shade the pavement and release water into the air. Trees also catch dust "
        "from passing traffic and slow the rain so that drains do not overflow. Some studies have even found that "
        "patients in hospital rooms facing trees recover faster. Yet many cities cut down old trees when they widen roads "
        "and replace them with young ones that will take decades to grow. City planners should count trees as part of a "
        "town's infrastructure, just like pipes and bridges."),
    6,
    {QStringLiteral("In fact")}};

// A history told in order, with no linking adverbial; nothing marks a point, so the first
// sentence stands for it.
inline const Passage kBicycle{
    "the first bicycles",
    QStringLiteral(
        "The first bicycles, built in the early nineteenth century, had no pedals at all. Riders sat on a wooden frame "
        "and pushed themselves along with their feet. Later models added pedals to the front wheel, which was made larger "
        "and larger so that one turn would carry the rider farther. These tall machines were fast but dangerous, and a "
        "sudden stop could throw a rider over the handlebars. In the 1880s, the so-called safety bicycle changed "
        "everything. Its wheels were the same size, and a chain connected the pedals to the back wheel. Women in "
        "particular welcomed the new design, since it allowed them to travel alone without a horse or a driver. Within a "
        "few years, the bicycle had become one of the most popular inventions of its time."),
    0,
    {}};

inline const std::vector<const Passage*> kAll = {&kSleep, &kVolcano, &kMarkets, &kMemory, &kLighthouse, &kTranslation, &kTrees, &kBicycle};

}  // namespace sorvik::test::more_passages

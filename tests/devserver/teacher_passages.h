// Passages a teacher might type, written for these tests: three reading passages of the length
// of a school exam on three subjects, and short ones at the edges of what a type can carry.
// None of them is the text the development server's fixed answers were written for.
#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace sorvik::test::teacher_passages {

inline const QString kEffort = QStringLiteral(
    "Many people believe that talent alone decides who succeeds. However, research on learning suggests that effort "
    "matters more than we think. In one study, children who were praised for their hard work chose more difficult "
    "puzzles than children who were praised for being smart. When the tasks became harder, the first group kept trying, "
    "while the second group quickly gave up. The researchers concluded that praise for effort encourages students to see "
    "mistakes as a natural part of learning. Therefore, teachers who want to build confidence should focus on the process "
    "rather than on the result.");

inline const QString kPlastic = QStringLiteral(
    "Plastic waste has become one of the most serious threats to ocean life. Every year, millions of tons of plastic "
    "enter the sea, where it slowly breaks into tiny pieces. Fish and birds often mistake these pieces for food, and the "
    "plastic can harm their health. In addition, chemicals from the plastic may travel up the food chain and reach the "
    "people who eat seafood. Some countries have banned single-use bags, and the results are encouraging. For example, "
    "beaches in those countries now collect far less litter than before. Still, laws alone cannot solve the problem "
    "unless consumers change their daily habits.");

inline const QString kPrinting = QStringLiteral(
    "The invention of the printing press changed the way knowledge spread across Europe. Before Gutenberg built his "
    "machine in the fifteenth century, books were copied by hand, so they were rare and expensive. The new technology "
    "allowed workshops to produce hundreds of identical pages in a single day. As a result, the price of books fell "
    "sharply, and more ordinary people learned to read. Scholars in distant cities could now share their ideas quickly "
    "and check one another's work. In this way, the printing press helped prepare the ground for the scientific "
    "revolution.");

inline const QStringList kAll = {kEffort, kPlastic, kPrinting};

// One sentence: too short for an order, an insertion or an irrelevant sentence.
inline const QString kOneSentence = QStringLiteral(
    "Regular exercise improves both the health of the body and the calm of the mind.");

// Several sentences without a single connective.
inline const QString kNoConnective = QStringLiteral(
    "Bees visit thousands of flowers every day. They carry pollen from one plant to another. Many fruits depend on "
    "this work. Farmers often keep hives near their fields. A field without bees produces a smaller harvest.");

// Words of the passage the development server's fixed answers were written for (city trees and
// heat): an item made on another passage never holds them.
inline const QStringList kCannedWords = {QStringLiteral("Phoenix"),  QStringLiteral("heat island"), QStringLiteral("asphalt"),
                                         QStringLiteral("canopies"), QStringLiteral("urban heat"),  QStringLiteral("cooler streets")};

// The passage's own words of four letters or more that carry meaning, in lower case.
inline QSet<QString> passage_words(const QString& passage) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{4,}"));
    static const QSet<QString> common = {"that", "this", "than", "with", "from", "their", "they", "were", "have", "when",
                                         "while", "more", "most", "many", "some", "only", "into", "could", "would"};
    QSet<QString> out;
    for (auto it = word.globalMatch(passage); it.hasNext();) {
        const QString w = it.next().captured(0).toLower();
        if (!common.contains(w)) out.insert(w);
    }
    return out;
}

// How many of the words a text holds (case-insensitive), in the passage's form or its base form
// as a word table lists it ("changed" as "change", "scholars" as "scholar").
inline int shared_words(const QString& text, const QSet<QString>& words) {
    int n = 0;
    const QString lower = text.toLower();
    for (const QString& w : words) {
        QStringList forms{w};
        for (const char* ending : {"s", "es", "d", "ed", "ing"})
            if (w.endsWith(QLatin1String(ending)) && w.size() - static_cast<int>(strlen(ending)) >= 4) forms << w.chopped(static_cast<int>(strlen(ending)));
        if (std::any_of(forms.begin(), forms.end(), [&lower](const QString& f) { return lower.contains(f); })) ++n;
    }
    return n;
}

}  // namespace sorvik::test::teacher_passages

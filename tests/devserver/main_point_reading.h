// How the tests on passages written apart from the development server read its main-point items:
// which sentence of the passage a keyed answer restates (the one that shares most of its content
// words), and the check that the sentence a teacher reads as the point is the one the server
// takes and the one its 요지, 주제, 제목 and 요약 keys say.
#pragma once

#include "items_support.h"
#include "passage_reading_support.h"

#include "devserver/items_builders.h"
#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sorvik::test::reading {

// The base forms of a text's words, as the server's tagger reads them, in lower case.
inline QSet<QString> base_forms(const QString& text) {
    QSet<QString> out;
    const dev::items::Text read(text);
    for (const dev::items::Sentence& s : read.sentences())
        for (const dev::items::Token& t : s.tokens)
            if (t.is_word()) {
                out.insert(t.lower);
                out.insert(t.lemma.toLower());
            }
    return out;
}

// The content words of a text (three letters or more, no closed-class word), in lower case, a
// possessive's "'s" left off.
inline QStringList content_words(const QString& text) {
    QStringList out;
    static const QRegularExpression possessive(QStringLiteral("['’]s$"));
    for (const QString& w : latin_words(text)) {
        const QString lower = w.toLower().remove(possessive);
        if (lower.size() >= 3 && !closed_class_words().contains(lower) && !dev::items::is_function_word(lower)) out << lower;
    }
    return out;
}

// The passage's sentence that shares most content words (by base form) with a text, and how many;
// of equals, the one that shares most words of any kind.
inline std::pair<int, int> closest_sentence(const dev::items::Text& passage, const QString& text) {
    const QSet<QString> mine = base_forms(text);
    int best = -1, best_shared = 0, best_all = 0;
    for (int s = 0; s < passage.sentence_count(); ++s) {
        int shared = 0, all = 0;
        for (const QString& w : content_words(passage.sentences()[s].text))
            if (mine.contains(w) || mine.contains(dev::items::lemmatize(w, QStringLiteral("NNS")))) ++shared;
        for (const QString& w : latin_words(passage.sentences()[s].text)) all += mine.contains(w.toLower()) ? 1 : 0;
        if (shared > best_shared || (shared == best_shared && shared > 0 && all > best_all)) best = s, best_shared = shared, best_all = all;
    }
    return {best, best_shared};
}

// The sentence the server takes as the point is `point`, and each main-point key restates it: it
// shares more of its words with that sentence than with any other, and holds every word of
// `claim` (the words of what the sentence claims, as a teacher reads it; a sentence whose claim is
// one clause of it says the others too). The summary's sentence, its blanks filled with the keyed
// pair, does the same.
inline void expect_items_key_the_point(const QString& passage, int point, const QStringList& claim = {}) {
    const dev::items::Text text(passage);
    EXPECT_EQ(text.topic_sentence(), point) << text.sentences()[text.topic_sentence()].text.toStdString();
    auto holds_the_claim = [&claim](const QString& key) {
        static const QRegularExpression korean_frame(QStringLiteral("^‘(.*)’라는 것이 필자의 주장이다\\.$"));
        const auto framed = korean_frame.match(key);
        const QSet<QString> said = base_forms(framed.hasMatch() ? framed.captured(1) : key);
        for (const QString& w : claim) EXPECT_TRUE(said.contains(w)) << key.toStdString() << "\n  lacks: " << w.toStdString();
    };
    struct Keyed {
        const char* type;
        int mode;
    } keyed[] = {{"요지_Normal", 1}, {"요지_Normal", 2}, {"주제_Normal", 1}, {"제목_Normal", 1}};
    for (const Keyed& k : keyed)
        for (int variant = 0; variant < 2; ++variant) {
            const QString made = items::item(QString::fromUtf8(k.type), passage, {{"mode", k.mode}}, variant);
            SCOPED_TRACE(std::string(k.type) + "\n" + made.toStdString());
            const QList<int> answer = items::answer_numbers(made);
            ASSERT_EQ(answer.size(), 1);
            const QString key = items::choice_lines(made).value(answer[0] - 1);
            EXPECT_EQ(closest_sentence(text, key).first, point) << key.toStdString();
            holds_the_claim(key);
        }
    const QString summary = items::item(QStringLiteral("요약_Normal"), passage);
    SCOPED_TRACE(summary.toStdString());
    const QString line = summary.section(QLatin1Char('\n'), 1, 1);
    EXPECT_EQ(closest_sentence(text, line).first, point);
    const QList<int> answer = items::answer_numbers(summary);
    ASSERT_EQ(answer.size(), 1);
    const QStringList pair = items::choice_lines(summary).value(answer[0] - 1).split(QStringLiteral(" - "));
    ASSERT_EQ(pair.size(), 2);
    holds_the_claim(QString(line).replace(QStringLiteral("(A)__________"), pair[0]).replace(QStringLiteral("(B)__________"), pair[1]));
}

// A sentence and what its claim is, as a main-point key says it.
struct ClaimCase {
    const char* sentence;
    const char* claim;
};

// Each sentence, a text of its own, claims what its case says.
inline void expect_point_claims(const std::vector<ClaimCase>& cases) {
    for (const ClaimCase& c : cases) {
        const dev::items::Text text(QString::fromLatin1(c.sentence));
        ASSERT_EQ(text.sentence_count(), 1) << c.sentence;
        EXPECT_EQ(dev::items::point_claim(text, 0).toStdString(), std::string(c.claim)) << c.sentence;
    }
}

}  // namespace sorvik::test::reading

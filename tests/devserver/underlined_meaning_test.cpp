// The two types on an underlined or bracketed part of the passage, on every test passage (those
// written before the server's rules and the older ones): 함축의미's key says what the bracketed
// expression means in other words, never the words of its sentence as they stand, and no wrong
// choice is something the passage itself says; 밑줄의미's wrong meaning is one a student could
// take for the word there (the same word in another class, or a word of the same kind), never a
// word of another field.
#include "items_support.h"
#include "more_passages.h"
#include "teacher_passages.h"
#include "unseen_passages.h"

#include "devserver/items_lexicon.h"
#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::items;
using dev::wordnet::Database;
using dev::wordnet::Pos;

namespace {

struct Named {
    std::string name;
    QString text;
};

// Every test passage of eight sentences or more, by name.
std::vector<Named> all_passages() {
    std::vector<Named> out;
    for (const auto* p : test::unseen_passages::kAll) out.push_back({p->name, p->text});
    for (const auto* p : test::more_passages::kAll) out.push_back({p->name, p->text});
    int n = 0;
    for (const QString& t : test::teacher_passages::kAll) out.push_back({"teacher passage " + std::to_string(++n), t});
    return out;
}

// The words of a text, lower case, without its marks.
QStringList words_of(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}\\d']+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

// Whether `part`'s words stand in `whole` one after another.
bool runs_in(const QStringList& part, const QStringList& whole) {
    if (part.isEmpty() || part.size() > whole.size()) return false;
    for (qsizetype i = 0; i + part.size() <= whole.size(); ++i)
        if (whole.mid(i, part.size()) == part) return true;
    return false;
}

// A word that denies or limits what its clause says.
bool denies(const QString& w) {
    static const QSet<QString> denying = {"not", "no", "never", "nothing", "none", "nor", "hardly", "rarely", "seldom", "only",
                                          "little", "few", "cannot", "can't", "don't", "doesn't", "didn't", "isn't", "aren't",
                                          "wasn't", "weren't", "won't"};
    return denying.contains(w);
}

// The words of a sentence, lower case, its commas kept as words of their own.
QStringList words_and_commas(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\d']+|,"));
    QStringList out;
    for (auto it = word.globalMatch(text.toLower()); it.hasNext();) out << it.next().captured(0);
    return out;
}

// Whether a statement says what the sentence says: its words stand in the sentence in their order,
// and what it leaves out between them denies nothing, or is a part set off by a comma ("Such
// changes cost almost nothing, yet they can save both food and money" states "such changes can
// save both food and money"; "bread and milk were not far behind" does not state "bread and milk
// were far behind").
bool states(const QStringList& statement, const QStringList& sentence) {
    if (statement.isEmpty()) return false;
    qsizetype at = 0;
    QList<qsizetype> matched;
    for (const QString& w : statement) {
        at = sentence.indexOf(w, at);
        if (at < 0) return false;
        matched << at++;
    }
    matched.prepend(-1);
    matched << sentence.size();
    for (qsizetype m = 0; m + 1 < matched.size(); ++m) {
        const QStringList left_out = sentence.mid(matched[m] + 1, matched[m + 1] - matched[m] - 1);
        if (std::any_of(left_out.begin(), left_out.end(), denies) && !left_out.contains(QStringLiteral(","))) return false;
    }
    return true;
}

// The words of the passage's sentences, each sentence apart.
std::vector<QStringList> sentence_words(const QString& passage) {
    std::vector<QStringList> out;
    for (const QString& s : dev::items::split_sentences(passage)) out.push_back(words_of(s));
    return out;
}

}  // namespace

TEST(ImpliedMeaning, TheKeySaysTheExpressionInOtherWordsAndNoWrongChoiceIsWhatThePassageSays) {
    static const QRegularExpression bracketed(QStringLiteral("\\[\\[(.+?)\\]\\]"));
    int made_count = 0, asked = 0;
    for (const Named& p : all_passages())
        for (int variant = 0; variant < 3; ++variant) {
            const QString made = item(QStringLiteral("함축의미_Normal"), p.text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(p.name + " / " + std::to_string(variant) + "\n" + made.toStdString());
            ++asked;
            // Where no sound restatement can be made the server makes no item.
            if (made == QStringLiteral("Error")) continue;
            ++made_count;
            const QString expression = bracketed.match(made).captured(1);
            ASSERT_FALSE(expression.isEmpty());
            const QList<int> answer = answer_numbers(made);
            ASSERT_EQ(answer.size(), 1);
            const QStringList choices = choice_lines(made);
            ASSERT_EQ(choices.size(), 5);
            const QStringList key = words_of(choices.value(answer[0] - 1));
            const std::vector<QStringList> sentences = sentence_words(p.text);
            std::vector<QStringList> with_commas;
            for (const QString& s : dev::items::split_sentences(p.text)) with_commas.push_back(words_and_commas(s));
            // The key is no run of the passage's words: not the expression's sentence as it stands.
            EXPECT_FALSE(std::any_of(sentences.begin(), sentences.end(), [&key](const QStringList& s) { return runs_in(key, s); }))
                << "the key is the passage's own words";
            // It says the expression otherwise: not all of its words in their order.
            EXPECT_FALSE(runs_in(words_of(expression), key)) << "the key keeps the bracketed words";
            // A wrong choice that the passage says in its own words, whole or with a part between
            // left out, is a second meaning of the expression.
            for (int i = 0; i < choices.size(); ++i) {
                if (answer.contains(i + 1)) continue;
                const QStringList wrong = words_of(choices[i]);
                EXPECT_FALSE(std::any_of(with_commas.begin(), with_commas.end(), [&wrong](const QStringList& s) { return states(wrong, s); }))
                    << "a wrong choice the passage says: " << choices[i].toStdString();
            }
        }
    // An item on most passages: one where no expression's words can be said otherwise while
    // keeping their sense gets none (two of the thirteen written before the rules, ten of all
    // twenty-four: the recycling passage's "become a little shorter" had only "briefer", a word of
    // time, to say it otherwise).
    EXPECT_GE(made_count * 12, asked * 7) << made_count << " of " << asked;
}

namespace {

// The base forms of a word in a class, by WordNet's rules, the word itself among them.
QStringList bases(const Database& db, const QString& word, Pos pos) {
    QStringList out = db.base_forms(word.toLower(), pos);
    out.prepend(word.toLower());
    out.removeDuplicates();
    return out;
}

// The offsets of a synset's broader terms.
QList<qint64> broader(const dev::wordnet::Synset& s) {
    QList<qint64> out;
    for (const auto& ptr : s.pointers)
        if (ptr.symbol == "@" || ptr.symbol == "@i") out << ptr.offset;
    return out;
}

// The broader terms of a lemma's first `count` senses.
QSet<qint64> kinds_of(const Database& db, const QString& lemma, Pos pos, int count) {
    QSet<qint64> out;
    const QList<dev::wordnet::Synset> senses = db.senses(lemma, pos);
    for (int i = 0; i < senses.size() && i < count; ++i)
        for (const qint64 up : broader(senses[i])) out.insert(up);
    return out;
}

// Whether a wrong meaning is one a student could take for `word` here: the meaning the list gives
// the same word in another class, or that of a word of the same kind, which in its most common
// sense has a broader term in common with one of the word's common senses.
bool near_meaning(const Database& db, const QString& word, const QString& meaning) {
    for (const dev::items::KoreanWord& k : dev::items::korean_words()) {
        const QStringList meanings = k.korean.split(QLatin1Char(','));
        if (std::none_of(meanings.begin(), meanings.end(), [&meaning](const QString& m) { return m.trimmed() == meaning; })) continue;
        for (const Pos pos : {Pos::Noun, Pos::Verb, Pos::Adjective, Pos::Adverb})
            for (const QString& base : bases(db, word, pos)) {
                if (base == k.word) return true;
                if (pos == dev::items::wordnet_pos(k.word_class) && db.has(base, pos) &&
                    kinds_of(db, base, pos, 3).intersects(kinds_of(db, k.word, pos, 1)))
                    return true;
            }
    }
    return false;
}

}  // namespace

TEST(UnderlinedMeaning, AWrongMeaningIsOneAStudentCouldTakeForTheWord) {
    const Database* db = Database::shared();
    ASSERT_NE(db, nullptr);
    static const QRegularExpression meaning_line(QStringLiteral("^[①-⑤] [ⓐ-ⓔ]: ‘(.+)’[은는] ‘(.+)’(?:이)?라는 뜻으로 쓰였다\\.$"),
                                                 QRegularExpression::MultilineOption);
    int checked = 0;
    for (const Named& p : all_passages())
        for (int variant = 0; variant < 6; ++variant) {
            const QString made = item(QStringLiteral("밑줄의미_Normal"), p.text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(p.name + " / " + std::to_string(variant) + "\n" + made.toStdString());
            EXPECT_NE(made, QStringLiteral("Error"));
            const QList<int> answer = answer_numbers(made);
            ASSERT_EQ(answer.size(), 1);
            for (auto it = meaning_line.globalMatch(made); it.hasNext();) {
                const auto m = it.next();
                if (dev::items::circled_number(m.captured(0).front()) != answer[0]) continue;
                ++checked;
                EXPECT_TRUE(near_meaning(*db, m.captured(1), m.captured(2)))
                    << "‘" << m.captured(2).toStdString() << "’ is far from ‘" << m.captured(1).toStdString() << "’";
            }
        }
    // The passages give wrong meanings to check, not only turned parts.
    EXPECT_GT(checked, 0);
}

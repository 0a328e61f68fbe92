// The three local word quizzes, built from the development server's word tables and cut
// by their parsers as the run engine does.
#include "generation/parsers_support.h"
#include "generation/result_parsers.h"
#include "generation/word_quizzes.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvik;
using namespace sorvik::generation;

namespace {

// Builds synonym and definition quizzes from word tables with seeded generators and checks them
// against the words those tables hold. In the synonym tests the raw quiz text is read in two ways:
// questions_of takes out the numbered questions with their options, while cut collapses the line
// breaks and splits the text into question, answer and explanation cells. The question number ties
// the two together, as question k belongs to line k of the answers and of the explanations. Since
// the drawing is random, the tests check what holds for any order, or collect results over several
// seeds.
struct Word {
    QString korean;
    QStringList synonyms, antonyms;
};

// What the fixture table 동반의어_Normal holds, word by word ("surrounding" has only two
// antonyms and is never asked).
QMap<QString, Word> synonym_table_words() {
    // An option has to be judged by the word asked, not by itself: "emit" is an antonym of
    // "absorb" but a synonym of "release". The table is therefore keyed by the English word.
    return {
        {"absorb", {"흡수하다", {"soak up", "take in", "assimilate", "draw in"}, {"emit", "release", "discharge", "give off"}}},
        {"mitigate", {"완화하다", {"ease", "lessen", "alleviate", "reduce"}, {"aggravate", "worsen", "intensify"}}},
        {"dense", {"빽빽한", {"thick", "crowded", "compact"}, {"sparse", "thin", "scattered", "light"}}},
        {"release", {"방출하다", {"emit", "discharge", "give off", "let out"}, {"absorb", "retain", "hold", "keep"}}},
        {"maintenance", {"유지 관리", {"upkeep", "care", "preservation"}, {"neglect", "disregard", "abandonment"}}},
    };
}

// The number is the one printed in the quiz, counted from 1. The options keep their printed order,
// so index 0 is ① and index 3 is ④.
struct Question {
    int number;
    QString word;
    QStringList options;
};

// The questions of a synonym quiz text as the builder writes it (before the collapse).
std::vector<Question> questions_of(const QString& quiz, const QString& stem) {
    // Captures 1 and 2 are the number and the word, 3 to 6 the options. The dot does not match a
    // line break, so a question cannot run into the next one. A tab is required after each option,
    // the last one included, and the stem is escaped because it is plain text.
    const QRegularExpression re(QStringLiteral("\\((\\d+)\\) ") + QRegularExpression::escape(stem) +
                                QStringLiteral(": (.+)\\n① (.*)\\t② (.*)\\t③ (.*)\\t④ (.*)\\t\\n"));
    std::vector<Question> out;
    // A question in another shape is passed over without an error, so callers have to check how
    // many came back.
    auto it = re.globalMatch(quiz);
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(1).toInt(), m.captured(2), {m.captured(3), m.captured(4), m.captured(5), m.captured(6)}});
    }
    return out;
}

// Indexed by the position of an option, to build the expected answer line.
const QStringList kNumerals = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"), QStringLiteral("④")};

ParsedCells cut(const QString& quiz, const QString& sheet_type) {
    const QString text = collapse_double_line_breaks(quiz);
    // Only the definition quiz has its own parser; both types of the synonym quiz go through the
    // other one.
    return sheet_type.startsWith(QStringLiteral("영영")) ? result가공_영영정의문제(text) : result가공_동반의어문제(text);
}

}  // namespace

TEST(SynonymQuiz, TypeOneAsksForTheSynonymAmongThreeAntonyms) {
    const QString table = sorvik::test::result_fixture(QStringLiteral("동반의어_Normal"));
    const auto words = synonym_table_words();
    // Several seeds, because one lucky draw could hide a wrong choice of options.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const QString quiz = 동반의어문제출제(table, QStringLiteral("type1"), rng);
        const auto questions = questions_of(quiz, QStringLiteral("다음 단어의 동의어를 고르시오"));
        // Fatal because the number of questions is the basis for the line-by-line checks below; on
        // failure the whole quiz is printed.
        ASSERT_EQ(questions.size(), 5u) << quiz.toStdString();

        const ParsedCells cells = cut(quiz, QStringLiteral("동반의어문제1_Normal"));
        ASSERT_FALSE(cells.cannot_cut());
        const QStringList answers = cells.d->split(QLatin1Char('\n'));
        const QStringList explanations = cells.e->split(QLatin1Char('\n'));
        ASSERT_EQ(answers.size(), 5);
        ASSERT_EQ(explanations.size(), 5);
        EXPECT_FALSE(cells.c->contains(QStringLiteral("\n\n")));  // no empty line between questions

        QSet<QString> asked;
        for (const Question& q : questions) {
            // The expected number comes from the set of words seen so far. If a word were asked
            // twice, the set would not grow and the number of the next question would no longer
            // fit.
            const int k = static_cast<int>(asked.size()) + 1;
            EXPECT_EQ(q.number, k);
            // Looking up a missing word in a const QMap gives an empty value and no error, so this
            // has to be checked first.
            ASSERT_TRUE(words.contains(q.word)) << q.word.toStdString();
            asked.insert(q.word);
            const Word& w = words[q.word];
            int synonyms = 0;
            // A set, so an antonym offered twice counts once and the size falls below three.
            QSet<QString> wrong;
            for (const QString& option : q.options) {
                if (w.synonyms.contains(option)) ++synonyms;
                else if (w.antonyms.contains(option)) wrong.insert(option);
            }
            EXPECT_EQ(synonyms, 1);
            EXPECT_EQ(wrong.size(), 3);  // three different antonyms
            // With exactly three antonyms there is no choice: "mitigate" must offer aggravate,
            // worsen and intensify. For a word with four, any three will do.
            if (w.antonyms.size() == 3) {
                EXPECT_EQ(wrong, QSet<QString>(w.antonyms.begin(), w.antonyms.end()));
            }
            // The position of the only synonym gives the answer. If it is the third option of
            // question 1, the index is 2 and the expected line is "(1) ③".
            const qsizetype correct = std::find_if(q.options.begin(), q.options.end(),
                                                   [&](const QString& o) { return w.synonyms.contains(o); }) -
                                      q.options.begin();
            EXPECT_EQ(answers.at(k - 1), QStringLiteral("(%1) %2").arg(k).arg(kNumerals.at(correct)));
            // The explanation of a question is the Korean meaning of the word asked.
            EXPECT_EQ(explanations.at(k - 1), QStringLiteral("(%1) %2").arg(k).arg(w.korean));
        }
        EXPECT_FALSE(asked.contains(QStringLiteral("surrounding")));
    }
}

TEST(SynonymQuiz, TypeTwoAsksForTheAntonymAmongThreeSynonyms) {
    const QString table = sorvik::test::result_fixture(QStringLiteral("동반의어_Normal"));
    const auto words = synonym_table_words();
    std::mt19937 rng(11);
    const QString quiz = 동반의어문제출제(table, QStringLiteral("type2"), rng);
    const auto questions = questions_of(quiz, QStringLiteral("다음 단어의 동의어가 아닌 것을 고르시오"));
    ASSERT_EQ(questions.size(), 5u) << quiz.toStdString();
    const ParsedCells cells = cut(quiz, QStringLiteral("동반의어문제2_Normal"));
    const QStringList answers = cells.d->split(QLatin1Char('\n'));
    ASSERT_EQ(answers.size(), 5);
    for (const Question& q : questions) {
        const Word& w = words[q.word];
        QSet<QString> synonyms;
        int antonyms = 0;
        // Takes the position of the antonym, which is the correct option in this type; -1 means
        // that none has been found yet.
        qsizetype odd = -1;
        for (qsizetype i = 0; i < 4; ++i) {
            if (w.antonyms.contains(q.options[i])) {
                ++antonyms;
                odd = i;
            } else if (w.synonyms.contains(q.options[i])) {
                synonyms.insert(q.options[i]);
            }
        }
        EXPECT_EQ(antonyms, 1);
        EXPECT_EQ(synonyms.size(), 3);
        // The mirror of the first type: a word with three synonyms has to show all of them, one
        // with four shows any three.
        if (w.synonyms.size() == 3) {
            EXPECT_EQ(synonyms, QSet<QString>(w.synonyms.begin(), w.synonyms.end()));
        }
        // The printed number selects the answer line, so a shift between the questions and the
        // answers would show here.
        EXPECT_EQ(answers.at(q.number - 1), QStringLiteral("(%1) %2").arg(q.number).arg(kNumerals.at(odd)));
    }
}

TEST(SynonymQuiz, TheSeedDecidesTheQuiz) {
    const QString table = sorvik::test::result_fixture(QStringLiteral("동반의어_Normal"));
    // Two generators with one seed, because a call advances the generator it is given; using one
    // for both calls would give different quizzes.
    std::mt19937 a(21), b(21);
    EXPECT_EQ(동반의어문제출제(table, QStringLiteral("type1"), a), 동반의어문제출제(table, QStringLiteral("type1"), b));
    QSet<QString> quizzes;
    QSet<QString> absorb_wrong_options;  // "absorb" has four antonyms, so three are drawn
    QSet<QString> first_words, answer_numerals;
    for (unsigned seed = 0; seed < 12; ++seed) {
        std::mt19937 rng(seed);
        const QString quiz = 동반의어문제출제(table, QStringLiteral("type1"), rng);
        quizzes.insert(quiz);
        const auto questions = questions_of(quiz, QStringLiteral("다음 단어의 동의어를 고르시오"));
        // front() on an empty vector is undefined, hence the check.
        if (!questions.empty()) first_words.insert(questions.front().word);
        // An answer line such as "(3) ②" ends in its numeral, so its last character is the
        // position of the correct option. split() returns a list of its own, which outlives the
        // temporary cells.
        for (const QString& line : cut(quiz, QStringLiteral("동반의어문제1_Normal")).d->split(QLatin1Char('\n')))
            answer_numerals.insert(line.right(1));
        for (const Question& q : questions) {
            if (q.word != QLatin1String("absorb")) continue;
            QStringList wrong;
            for (const QString& o : q.options)
                if (synonym_table_words()[q.word].antonyms.contains(o)) wrong << o;
            // Sorted before joining, so the same three antonyms in another order count as one
            // choice. Three out of four allow four choices for "absorb".
            wrong.sort();
            absorb_wrong_options.insert(wrong.join(QLatin1Char('|')));
        }
    }
    // Seven different quizzes out of twelve are enough, so a few equal draws do not fail the test.
    EXPECT_GT(quizzes.size(), 6);
    EXPECT_GT(absorb_wrong_options.size(), 1);
    EXPECT_GT(first_words.size(), 1);      // the words are asked in a random order
    EXPECT_EQ(answer_numerals.size(), 4);  // the correct option lands on every position
}

TEST(SynonymQuiz, ListsSplitAtCommaAndBlankOnly) {
    const QString header = QStringLiteral("| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n");
    std::mt19937 rng(3);
    // "abate,lessen" is one synonym, so the first word has only two and is not asked.
    const QString quiz = 동반의어문제출제(
        header + QStringLiteral("| wane | 줄어들다 | abate,lessen, dwindle | grow, swell, rise |\n"
                                "| vivid | 생생한 | bright, clear, lively | dull, faint, pale |"),
        QStringLiteral("type1"), rng);
    EXPECT_FALSE(quiz.contains(QStringLiteral("wane")));
    // The skipped word takes no number: the first usable word becomes question 1 although its row
    // is the second.
    EXPECT_TRUE(quiz.startsWith(QStringLiteral("(1) 다음 단어의 동의어를 고르시오: vivid\n")));
    EXPECT_FALSE(quiz.contains(QStringLiteral("(2)")));
}

TEST(SynonymQuiz, BlankAndBrokenLinesAreSkipped) {
    // An empty line or a line of one cell among the rows does not stop the quiz: the other
    // words are still asked.
    const QString table = QStringLiteral(
        "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n"
        "| vivid | 생생한 | bright, clear, lively | dull, faint, pale |\n"
        "\n"
        "| broken |\n"
        "   \n"
        "| calm | 고요한 | quiet, still, peaceful | noisy, stormy, wild |");
    for (const char* type : {"type1", "type2"}) {
        std::mt19937 rng(8);
        const QString quiz = 동반의어문제출제(table, QString::fromLatin1(type), rng);
        // The sheet type stays the same for both question types, which makes no difference here,
        // as cut sends both to the same parser.
        const ParsedCells cells = cut(quiz, QStringLiteral("동반의어문제1_Normal"));
        ASSERT_FALSE(cells.cannot_cut());
        // One answer line for each of the two usable rows. The order is random, so the words are
        // only looked for and not placed.
        EXPECT_EQ(cells.d->split(QLatin1Char('\n')).size(), 2) << quiz.toStdString();
        EXPECT_TRUE(cells.c->contains(QStringLiteral("vivid")));
        EXPECT_TRUE(cells.c->contains(QStringLiteral("calm")));
        EXPECT_FALSE(cells.c->contains(QStringLiteral("broken")));
    }
}

// A table a quiz can ask nothing from - a failed table, none, no word with three synonyms and three
// antonyms, no definition line of three cells - gives a quiz without questions: all three cells
// empty, which the run and the editor count as no quiz.
TEST(WordQuizzes, ATableWithoutUsableWordsGivesAQuizWithEmptyCells) {
    // Three synonyms but only two antonyms, so the word cannot be asked in either type.
    const QString synonyms = QStringLiteral(
        "| English Word | Korean Translation | Synonyms | Antonyms |\n|---|---|---|---|\n"
        "| surrounding | 주변의 | nearby, neighboring, adjacent | distant, remote |");
    // The only row has two cells and lacks the definition.
    const QString definitions = QStringLiteral(
        "| English Word | Korean Translation | English Definition |\n|---|---|---|\n| vivid | 생생한 |");
    for (const QString& sheet_type : {QStringLiteral("동반의어문제2_Normal"), QStringLiteral("영영정의문제_Normal")}) {
        const bool definition = sheet_type.startsWith(QStringLiteral("영영"));
        // Each quiz gets a failed table, no table at all and a table whose only row it cannot use.
        for (const QString& table : {QStringLiteral("Error"), QString(), definition ? definitions : synonyms}) {
            SCOPED_TRACE((sheet_type + QStringLiteral(": ") + table).toStdString());
            std::mt19937 rng(1);
            const QString quiz = definition ? 영영정의문제출제(table, rng) : 동반의어문제출제(table, QStringLiteral("type2"), rng);
            const ParsedCells cells = cut(quiz, sheet_type);
            // Having no questions is not a cutting failure: the text still has a form that the
            // parser can split.
            ASSERT_FALSE(cells.cannot_cut());
            // An unset cell would not equal QString(), so the cells have to be set and empty.
            EXPECT_EQ(cells.c, QString());
            EXPECT_EQ(cells.d, QString());
            EXPECT_EQ(cells.e, QString());
        }
    }
}

TEST(SynonymQuiz, RejectsAnUnknownQuestionType) {
    std::mt19937 rng(1);
    try {
        // The table is empty as well, so the type is rejected even when there is nothing to ask.
        동반의어문제출제(QString(), QStringLiteral("type3"), rng);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid question type. Use 'type1' or 'type2'.");
    }
}

TEST(DefinitionQuiz, AnswerKNamesTheWordOfDefinitionK) {
    const QString table = sorvik::test::result_fixture(QStringLiteral("영영정의_Normal"));
    // Each word is mapped to its Korean meaning and then its definition, which are expected in
    // different cells: the definition among the questions, the meaning among the explanations.
    const QMap<QString, QPair<QString, QString>> entries = {
        {"phenomenon", {"현상", "a fact or situation that is observed to exist or happen"}},
        {"absorb", {"흡수하다", "to take in a liquid, heat or light"}},
        {"mitigate", {"완화하다", "to make something bad less severe or serious"}},
        {"dense", {"빽빽한", "closely packed together"}},
        {"canopy", {"(나무의) 수관", "the layer of branches and leaves at the top of a tree"}},
        {"maintenance", {"유지 관리", "the work needed to keep something in good condition"}},
    };
    // Gathered over all seeds, since with a single seed the box and the definitions could fall
    // into the same order by chance.
    bool orders_differ = false;
    QSet<QString> boxes;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const QString quiz = 영영정의문제출제(table, rng);
        ASSERT_TRUE(quiz.startsWith(QStringLiteral("[보기] ")));
        const ParsedCells cells = cut(quiz, QStringLiteral("영영정의문제_Normal"));
        ASSERT_FALSE(cells.cannot_cut());
        const QStringList c_lines = cells.c->split(QLatin1Char('\n'));
        // The box, the instruction line and six definitions.
        ASSERT_EQ(c_lines.size(), 8);
        // The first five characters are the label "[보기] "; the rest is the word list.
        const QStringList box = c_lines[0].mid(5).split(QStringLiteral(" / "));
        // Compared as sets because the box is shuffled. The length of box is not checked here, so
        // a repeated word would pass this line.
        EXPECT_EQ(QSet<QString>(box.begin(), box.end()), QSet<QString>(entries.keyBegin(), entries.keyEnd()));
        EXPECT_EQ(c_lines[1], QStringLiteral("아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오."));
        const QStringList answers = cells.d->split(QLatin1Char('\n'));
        const QStringList explanations = cells.e->split(QLatin1Char('\n'));
        ASSERT_EQ(answers.size(), 6);
        ASSERT_EQ(explanations.size(), 6);
        QStringList definition_order;
        for (int k = 1; k <= 6; ++k) {
            const QString prefix = QStringLiteral("(%1) ").arg(k);
            ASSERT_TRUE(answers[k - 1].startsWith(prefix));
            const QString word = answers[k - 1].mid(prefix.size());
            ASSERT_TRUE(entries.contains(word)) << word.toStdString();
            // Two lines come before the definitions, so definition k is at index k + 1: the first
            // at 2, the sixth at 7.
            EXPECT_EQ(c_lines[k + 1], prefix + entries[word].second);
            EXPECT_EQ(explanations[k - 1], prefix + entries[word].first);
            // The answers give the order in which the words were asked, to be compared with the
            // order of the box.
            definition_order << word;
        }
        if (definition_order != box) orders_differ = true;
        boxes.insert(c_lines[0]);
    }
    EXPECT_TRUE(orders_differ);  // the box and the definitions are shuffled apart
    EXPECT_GT(boxes.size(), 1);  // and the box itself is shuffled
}

TEST(DefinitionQuiz, OnlyLinesOfThreeCellsAreEntries) {
    // Besides the two good rows there are rows of two and of four cells, an empty line, and a row
    // of five cells of which three are blank. Without its blanks that last row would have two
    // cells, so it is no entry either way.
    const QString table = QStringLiteral(
        "| English Word | Korean Translation | English Definition |\n|---|---|---|\n"
        "| vivid | 생생한 |\n"
        "| calm | 고요한 | not excited or upset |\n"
        "| a | b | c | d |\n"
        "\n"
        "|  | x |  | y |  |\n"
        "| still | 고요한 | not moving |");
    std::mt19937 rng(4);
    const ParsedCells cells = cut(영영정의문제출제(table, rng), QStringLiteral("영영정의문제_Normal"));
    const QStringList answers = cells.d->split(QLatin1Char('\n'));
    ASSERT_EQ(answers.size(), 2);
    // Cuts off "(1) " and "(2) ", four characters each.
    QStringList words = {answers[0].mid(4), answers[1].mid(4)};
    // The quiz is shuffled, so the words are sorted before the comparison.
    words.sort();
    EXPECT_EQ(words, (QStringList{QStringLiteral("calm"), QStringLiteral("still")}));
    EXPECT_FALSE(cells.c->contains(QStringLiteral("vivid")));
}

TEST(QuizParser, CutsBetweenTheFirstTwoAnswerLabels) {
    // Both labels occur twice. The answers end at the first "Explanations:", the explanation ends
    // at the second one, and "more" and the last answer are in no cell.
    const ParsedCells p = result가공_동반의어문제(
        QStringLiteral("(1) q\nAnswers:\n(1) ②\nExplanations:\n(1) 뜻\nExplanations:\nmore\nAnswers:\n(9) ④"));
    EXPECT_EQ(p.c, QStringLiteral("(1) q"));
    EXPECT_EQ(p.d, QStringLiteral("(1) ②"));
    EXPECT_EQ(p.e, QStringLiteral("(1) 뜻"));
    // With the explanations before the answers the order is wrong, and the text counts as one that
    // cannot be cut.
    EXPECT_TRUE(result가공_영영정의문제(QStringLiteral("(1) q\nExplanations:\nx\nAnswers:\n(1) w")).cannot_cut());
}

// The development server's items on the passage's sentences and phrases: the order of its
// parts, a sentence taken out or added, its connectives, a blank, a bracketed or underlined
// phrase, a part to write, its topic, title, main point, summary and facts, the same-form item
// of a sample, and the editor's review answers on a row. Each is checked against the passage it
// was made on, and against the teacher's marks of manual placement where the type takes them.
#include "items_support.h"

#include "generation/result_parsers.h"
#include "shared/logging.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::items;
using namespace sorvik::test::teacher_passages;

namespace {

// The exact text an order item gives in place of a question. The tests compare it whole, so a
// change of wording in the server must be made here too.
const QString kTooFew = QStringLiteral("문제 미출제 (문장 수 부족)");

// The order item read back: the given text and the parts in the order the answer names.
QString in_answer_order(const QString& text, const QString& letters) {
    // The first line is the given text, and each part is found by its label at the start of a
    // later line. Letters "BAC" give the given text, then (B), (A) and (C), joined by single
    // spaces, so the result can equal the passage only if its pieces are parted by single spaces.
    QStringList out{text.section(QLatin1Char('\n'), 0, 0)};
    for (const QChar l : letters) out << capture(text, QStringLiteral("\\n\\(%1\\) ([^\\n]+)").arg(l));
    return out.join(QLatin1Char(' '));
}

// Drops everything but the letters A to D, so "(B) - (A) - (C)" becomes "BAC", and a numeral
// before the choice goes too.
QString order_letters(const QString& order) { return QString(order).remove(QRegularExpression(QStringLiteral("[^A-D]"))); }

}  // namespace

// Rebuilds the passage from the item itself: the answer picks the order, the order picks the
// parts, and the joined parts must equal the passage character for character. A part lost,
// repeated or altered by the server therefore fails.
TEST(OrderItems, ThePartsInTheAnswersOrderAreThePassage) {
    for (const QString& passage : kAll) {
        const QString normal = item(QStringLiteral("순서_Normal"), passage);
        SCOPED_TRACE(normal.toStdString());
        const QStringList choices = choice_lines(normal);
        ASSERT_EQ(choices.size(), 5);
        const QList<int> answer = answer_numbers(normal);
        ASSERT_EQ(answer.size(), 1);
        // Answer numbers count from 1 and the list from 0: answer 2 is choices[1]. The two ASSERTs
        // above make the indexing valid.
        EXPECT_EQ(in_answer_order(normal, order_letters(choices[answer[0] - 1])), passage);

        // The Hard form has no choices to look up; its order is read from the Answer line. The
        // trace in force shows the Normal item, so these checks print the Hard text themselves.
        const QString hard = item(QStringLiteral("순서_Hard"), passage);
        // One label and then three more after " - ", so only an order of four parts matches, such
        // as "(C) - (A) - (D) - (B)".
        const QString order = capture(hard, QStringLiteral("Answer: (\\(.\\)( - \\(.\\)){3})"));
        ASSERT_FALSE(order.isEmpty()) << hard.toStdString();
        EXPECT_EQ(in_answer_order(hard, order_letters(order)), passage) << hard.toStdString();
        // With the order ABCD the parts would already stand as in the passage and there would be
        // nothing to arrange.
        EXPECT_NE(order_letters(order), QStringLiteral("ABCD"));
    }
}

// Normal needs four pieces, the given text and three parts, while Hard needs five, the given text
// and four parts. The same four short sentences are therefore refused at Hard and accepted at
// Normal, which pins the limit on both sides.
TEST(OrderItems, TooFewSentencesGiveNoOrderAndTheTeachersCutsAreKept) {
    EXPECT_EQ(item(QStringLiteral("순서_Normal"), kOneSentence), kTooFew);
    EXPECT_EQ(item(QStringLiteral("순서_Hard"), QStringLiteral("One. Two sentences. Three here. Four now.")), kTooFew);
    EXPECT_NE(item(QStringLiteral("순서_Normal"), QStringLiteral("One. Two sentences. Three here. Four now.")), kTooFew);
    // Three "//" cut the passage into the given text and (A), (B), (C), wherever they stand.
    const QString cut = QStringLiteral(
        "Plastic waste has become one of the most serious threats to ocean life. Every year, millions of tons of plastic "
        "enter the sea. // Fish and birds often mistake these pieces for food. // In addition, chemicals from the plastic "
        "may travel up the food chain, // and they reach the people who eat seafood.");
    const QString text = item(QStringLiteral("순서_Normal"), cut);
    SCOPED_TRACE(text.toStdString());
    // Two sentences stand before the first "//", and both must stay in the given text. The newline
    // right after the full stop shows that the mark and the spaces around it are gone.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Plastic waste has become one of the most serious threats to ocean life. Every "
                                               "year, millions of tons of plastic enter the sea.\n")));
    // The letter before each part is left open, because the parts may be shuffled. The second part
    // ends in a comma: the teacher's cut holds even inside a sentence.
    for (const char* part : {"Fish and birds often mistake these pieces for food.",
                             "In addition, chemicals from the plastic may travel up the food chain,",
                             "and they reach the people who eat seafood."})
        EXPECT_TRUE(text.contains(QStringLiteral(") ") + QString::fromUtf8(part) + QLatin1Char('\n'))) << part;
}

// Puts the item back together: the sentence between ❮ and ❯ goes into the gap the answer names,
// the other gaps are taken out, and what is left must be the passage.
TEST(OrderItems, TheGivenSentenceGoesBackIntoItsGap) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("삽입_Normal"), passage);
        SCOPED_TRACE(text.toStdString());
        const QString given = capture(text, QStringLiteral("^❮(.+)❯\\n"));
        ASSERT_FALSE(given.isEmpty());
        QString body = capture(text, QStringLiteral("❯\\n([^\\n]+)"));
        for (int n = 1; n <= 5; ++n) {
            // The circled numerals are consecutive from U+2460, so n = 1 gives ① and n = 5 gives
            // ⑤.
            EXPECT_TRUE(body.contains(QStringLiteral("( %1 )").arg(QChar(0x2460 + n - 1))));
        }
        const QList<int> answer = answer_numbers(text);
        ASSERT_EQ(answer.size(), 1);
        // The answer's gap must be filled before the next line removes the gaps, or its place
        // would be lost. With answer 2, "A. ( ① ) B. ( ② ) C." becomes "A. ( ① ) B. X. C." and
        // then "A. B. X. C.".
        body.replace(QStringLiteral("( %1 )").arg(QChar(0x2460 + answer[0] - 1)), given);
        // The pattern takes the space before the gap along with it, so one space is left between
        // the sentences on either side.
        body.remove(QRegularExpression(QStringLiteral(" \\( [①-⑤] \\)")));
        EXPECT_EQ(plain(body), passage);
    }
    // Five gaps need six sentences; the teacher's [[ ]] chooses the sentence.
    EXPECT_EQ(item(QStringLiteral("삽입_Normal"), kNoConnective), QStringLiteral("Error"));
    // The replacement works on a copy and only where the sentence matches word for word. If
    // kPrinting is reworded, this text must follow, or no mark is put in and the server chooses
    // the sentence by itself.
    const QString marked = QString(kPrinting).replace(QStringLiteral("Scholars in distant cities could now share their ideas quickly and "
                                                                     "check one another's work."),
                                                      QStringLiteral("[[Scholars in distant cities could now share their ideas quickly "
                                                                     "and check one another's work.]]"));
    EXPECT_TRUE(item(QStringLiteral("삽입_Normal"), marked).startsWith(QStringLiteral("❮Scholars in distant cities")));
}

// Takes the sentence at the answer's numeral out of the item, then the remaining numerals. If what
// is left is the passage, that sentence was the only addition and the others are unchanged.
TEST(OrderItems, TheAddedSentenceIsTheOnlyOneThePassageLacks) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("무관한문장_Normal"), passage);
        SCOPED_TRACE(text.toStdString());
        const QList<int> answer = answer_numbers(text);
        ASSERT_EQ(answer.size(), 1);
        QString body = text.section(QStringLiteral("\n윗글에서"), 0, 0);
        const QString mark = QString(QChar(0x2460 + answer[0] - 1));
        // The class without numerals keeps the match from running on into the next numbered
        // sentence, and the lazy count ends it at the first full stop followed by a space.
        const QString added = capture(body, mark + QStringLiteral(" ([^①-⑤]+?\\.) "));
        ASSERT_FALSE(added.isEmpty());
        EXPECT_FALSE(passage.contains(added));
        // The numeral and both spaces go with the sentence: "A. ③ X. ④ B." becomes "A. ④ B.", and
        // the next line makes it "A. B.".
        body.remove(mark + QLatin1Char(' ') + added + QLatin1Char(' '));
        body.remove(QRegularExpression(QStringLiteral("[①-⑤] ")));
        EXPECT_EQ(body, passage);
    }
    // Too short a passage gives "Error" here, not the message that the order items give.
    EXPECT_EQ(item(QStringLiteral("무관한문장_Normal"), QStringLiteral("One here. Two there. Three now.")), QStringLiteral("Error"));
}

// Normal brackets the passage's own connectives and wants them as the answers; Hard wants a
// different word of the same function. A passage with no connective gives a fixed message at both
// levels.
TEST(OrderItems, ConnectivesAreThePassagesOwnOrOfTheSameFunction) {
    EXPECT_EQ(item(QStringLiteral("연결어_Normal"), kNoConnective), QStringLiteral("연결어 없음"));
    EXPECT_EQ(item(QStringLiteral("연결어_Hard"), kOneSentence), QStringLiteral("연결어 없음"));
    const QString normal = item(QStringLiteral("연결어_Normal"), kPlastic);
    SCOPED_TRACE(normal.toStdString());
    EXPECT_TRUE(normal.contains(QStringLiteral("(1)[In addition], chemicals")));
    EXPECT_TRUE(normal.contains(QStringLiteral("(2)[For example], beaches")));
    EXPECT_TRUE(normal.contains(QStringLiteral("(3)[Still], laws")));
    const QString answers = *generation::result가공_연결어(normal).d;
    // One pattern over three lines checks that the answers come in the order of the blanks. The
    // numeral may be any of the four, since only the word behind it matters here.
    EXPECT_TRUE(answers.contains(QRegularExpression(QStringLiteral("\\(1\\) [①-④] In addition\\n\\(2\\) [①-④] For example\\n\\(3\\) [①-④] Still"))))
        << answers.toStdString();
    // Hard: another connective of the same function is the answer.
    const QString hard = *generation::result가공_연결어(item(QStringLiteral("연결어_Hard"), kPlastic)).d;
    // The list leaves out "In addition", the passage's own word, so a Hard item that merely
    // repeats it fails. The same holds for "For example" below.
    EXPECT_TRUE(hard.contains(QRegularExpression(QStringLiteral("\\(1\\) [①-④] (Moreover|Furthermore|Besides|Additionally)"))))
        << hard.toStdString();
    EXPECT_TRUE(hard.contains(QRegularExpression(QStringLiteral("\\(2\\) [①-④] (For instance|To illustrate|As an illustration)"))))
        << hard.toStdString();
}

// Fills the blank with the original expression printed in the item and expects the passage back,
// then checks the expression's word count against the level or the option.
TEST(PhraseItems, TheBlanksOriginalFillsItAndHasTheLevelsLength) {
    // The first two rows use the default lengths. In the others, the expected range shows which
    // numbers count: Normal takes option's first pair (2 to 3), Hard its second (6 to 8).
    struct Case {
        const char* type;
        nlohmann::ordered_json option;
        int min, max;
        bool original_is_a_choice;
    } cases[] = {
        {"빈칸추론_Normal", nlohmann::ordered_json::array(), 1, 4, false},
        {"빈칸추론_Hard", nlohmann::ordered_json::array(), 5, 10, false},
        {"빈칸추론_Normal", option(2, 3, 5, 10, 2), 2, 3, true},
        {"빈칸추론_Hard", option(1, 4, 6, 8, 2), 6, 8, true},
    };
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(k.type), passage, k.option);
            SCOPED_TRACE(std::string(k.type) + "\n" + text.toStdString());
            const QString original = capture(text, QStringLiteral("Original expression: <(.+)>"));
            EXPECT_GE(word_count(original), k.min);
            EXPECT_LE(word_count(original), k.max);
            const QString body = text.section(QStringLiteral("\nWhich of the following"), 0, 0);
            // The body ends where the question begins, so the choices take no part in the
            // comparison. The copy is needed because replace changes the string it is called on.
            EXPECT_EQ(QString(body).replace(QStringLiteral("__________"), original), passage);
            const QStringList choices = choice_lines(text);
            ASSERT_EQ(choices.size(), 5);
            const QList<int> answer = answer_numbers(text);
            ASSERT_EQ(answer.size(), 1);
            // Rows with false leave the wording of the right choice unchecked; they do not claim
            // that it differs from the original.
            if (k.original_is_a_choice) {
                EXPECT_EQ(choices[answer[0] - 1], original);
            }
        }
    // The teacher's [[ ]] is the blank.
    const QString marked = QString(kEffort).replace(QStringLiteral("the process"), QStringLiteral("[[the process]]"));
    // "the process" is two words, within Normal's default of one to four, so this shows that the
    // mark decides the place, not that it overrides the length.
    EXPECT_TRUE(item(QStringLiteral("빈칸추론_Normal"), marked).contains(QStringLiteral("Original expression: <the process>")));
}

// The item types that mark a part of the passage must leave its text untouched: with the marks
// removed, the first two give the passage back. For the writing types, the marked part itself must
// occur in the passage.
TEST(PhraseItems, BracketedUnderlinedAndComposedPartsAreThePassages) {
    for (const QString& passage : kAll) {
        const QString implied = item(QStringLiteral("함축의미_Normal"), passage);
        SCOPED_TRACE(implied.toStdString());
        const QString bracketed = capture(implied, QStringLiteral("\\[\\[(.+?)\\]\\]"));
        EXPECT_GE(word_count(bracketed), 3);
        EXPECT_EQ(QString(implied.section(QStringLiteral("\nWhich of the"), 0, 0)).remove(QStringLiteral("[[")).remove(QStringLiteral("]]")), passage);
        EXPECT_EQ(choice_lines(implied).size(), 5);

        const QString underlined = item(QStringLiteral("밑줄의미_Normal"), passage);
        QString body = underlined.section(QStringLiteral("\nWhich of the"), 0, 0);
        for (const QChar mark : QStringLiteral("ⓐⓑⓒⓓⓔ")) {
            EXPECT_TRUE(body.contains(QString(mark) + QLatin1Char('['))) << underlined.toStdString();
        }
        // Each mark goes together with its opening bracket, then every closing bracket goes, so
        // "ⓐ[word]" becomes "word".
        body.remove(QRegularExpression(QStringLiteral("[ⓐ-ⓔ]\\["))).remove(QLatin1Char(']'));
        EXPECT_EQ(body, passage);

        for (const char* type : {"영작1_Normal", "영작1_Hard", "영작2_Normal", "영작2_Hard"}) {
            const QString text = item(QString::fromUtf8(type), passage);
            const QString part = capture(text, QStringLiteral("\\[\\[(.+?)\\]\\]"));
            EXPECT_TRUE(passage.contains(part)) << type << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\n해석: (우리말 해석 입력 필요"))) << type;
            // The levels differ in what is to be written: Hard takes a part that ends in a full
            // stop, Normal at most six words.
            if (QString::fromUtf8(type).endsWith(QStringLiteral("_Hard")))
                EXPECT_TRUE(part.endsWith(QLatin1Char('.'))) << "a whole sentence: " << part.toStdString();
            else
                EXPECT_LE(word_count(part), 6) << part.toStdString();
            if (QString::fromUtf8(type).startsWith(QStringLiteral("영작2"))) {
                const QString box = capture(text, QStringLiteral("\\[보기\\] ([^\\n]+)"));
                ASSERT_FALSE(box.isEmpty()) << text.toStdString();
                // Comparing only the first three letters, without regard to case, lets a box word
                // differ in its ending: "change" is found in "changing" through "cha". A shorter
                // word is compared whole.
                for (const QString& word : box.split(QStringLiteral(" / ")))
                    EXPECT_TRUE(part.contains(word.left(3), Qt::CaseInsensitive)) << word.toStdString() << " of " << part.toStdString();
            }
        }
    }
    // The teacher's [[ ]] is the part asked about and the part to write, whatever its words.
    const QString marked = QString(kPlastic).replace(QStringLiteral("change their daily habits"), QStringLiteral("[[change their daily habits]]"));
    // The marked phrase has four words and no full stop, yet 영작1_Hard must keep it, although it
    // picks a whole sentence when left to itself.
    for (const char* type : {"함축의미_Normal", "영작1_Hard", "영작2_Normal"})
        EXPECT_TRUE(item(QString::fromUtf8(type), marked).contains(QStringLiteral("[[change their daily habits]]"))) << type;
    // A marked clause with a subject and verb of its own is taken as well.
    const QString said_otherwise =
        QString(kPlastic).replace(QStringLiteral("the results are encouraging"), QStringLiteral("[[the results are encouraging]]"));
    EXPECT_TRUE(item(QStringLiteral("함축의미_Normal"), said_otherwise).contains(QStringLiteral("[[the results are encouraging]]")));
}

TEST(ContentItems, TopicTitleMainPointAndInferenceHaveOneRightChoiceOfFive) {
    // The field answers is the number of right choices, and stem is the whole first line. The rows
    // with an option ending in 2 expect two answers and "(Choose Two)" in the stem.
    struct Case {
        const char* type;
        nlohmann::ordered_json option;
        int answers;
        const char* stem;
    } cases[] = {
        {"주제_Normal", nlohmann::ordered_json::array(), 1, "What is the most appropriate topic of the passage?"},
        {"제목_Normal", nlohmann::ordered_json::array(), 1, "What is the most appropriate title of the passage?"},
        {"요지_Normal", nlohmann::ordered_json::array(), 1, "윗글의 요지로 가장 적절한 것은?"},
        {"추론_Normal", nlohmann::ordered_json::array(), 1, "Which of the following can be inferred from the passage?"},
        {"추론_Hard", option(10, 15, 17, 22, 2), 2, "Which of the following can be inferred from the passage? (Choose Two)"},
        {"추론불가_Normal", nlohmann::ordered_json::array(), 1, "Which of the following CANNOT be inferred from the passage?"},
        {"추론불가_Normal", option(10, 15, 17, 22, 2), 2, "Which of the following CANNOT be inferred from the passage? (Choose Two)"},
    };
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(k.type), passage, k.option);
            SCOPED_TRACE(std::string(k.type) + "\n" + text.toStdString());
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(k.stem) + QLatin1Char('\n')));
            // Cutting at the answer keeps numbered lines after it, such as an analysis of the
            // options, from being counted as choices.
            const QStringList choices = choice_lines(text.section(QStringLiteral("\n\nAnswer:"), 0, 0));
            EXPECT_EQ(choices.size(), 5);
            // A set drops duplicates, so a size of five means that no two choices are alike.
            EXPECT_EQ(QSet<QString>(choices.begin(), choices.end()).size(), 5);
            EXPECT_EQ(answer_numbers(text).size(), k.answers);
            // The analysis is checked only where the item has one; it must call exactly as many
            // choices right as the answer names.
            if (text.contains(QStringLiteral("Option Analysis:"))) {
                EXPECT_EQ(text.count(QRegularExpression(QStringLiteral(": 정답\\. "))), k.answers);
            }
        }
    // 요지 writes its choices in Korean, or in English when the option says so.
    EXPECT_TRUE(item(QStringLiteral("요지_Normal"), kEffort).contains(QStringLiteral("라는 것이 필자의 주장이다.")));
    // The filter keeps the choices containing the English opening, so a count of five means that
    // none stayed in Korean.
    EXPECT_EQ(choice_lines(item(QStringLiteral("요지_Normal"), kEffort, {{"mode", 2}})).filter(QStringLiteral("The writer argues that ")).size(), 5);
}

TEST(ContentItems, TheSummaryBlanksTwoWordsOrTheTeachersTwo) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("요약_Normal"), passage);
        SCOPED_TRACE(text.toStdString());
        const QString summary = text.section(QLatin1Char('\n'), 1, 1);
        EXPECT_TRUE(summary.contains(QStringLiteral("(A)__________")));
        EXPECT_TRUE(summary.contains(QStringLiteral("(B)__________")));
        EXPECT_EQ(text.section(QLatin1Char('\n'), 2, 2), QStringLiteral("(A) - (B)"));
        const QStringList choices = choice_lines(text);
        ASSERT_EQ(choices.size(), 5);
        for (const QString& c : choices) {
            EXPECT_TRUE(c.contains(QStringLiteral(" - "))) << c.toStdString();
        }
    }
    // A summary under the passage with its two words in [[ ]].
    const QString marked = kEffort + QStringLiteral("\n\nPraise for [[effort]] helps students more than praise for [[talent]].");
    const QString text = item(QStringLiteral("요약_Normal"), marked);
    SCOPED_TRACE(text.toStdString());
    // The first mark becomes (A) and the second (B), while the rest of the teacher's sentence
    // stands word for word.
    EXPECT_EQ(text.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Praise for (A)__________ helps students more than praise for (B)__________."));
    const QStringList choices = choice_lines(text);
    const QList<int> answer = answer_numbers(text);
    ASSERT_EQ(answer.size(), 1);
    // The pair must follow the order of the blanks. value() gives an empty string for an index
    // outside the list, so a bad answer number fails the comparison instead of reading past the
    // end.
    EXPECT_EQ(choices.value(answer[0] - 1), QStringLiteral("effort - talent"));
}

// Runs each item through the program's own parser and reads the verdicts from its d cell, one line
// for each of the five statements.
TEST(ContentItems, StatementsAreTrueOrFalseOfThePassagesFactsAndTheMockTestCanAskForThem) {
    for (const char* type : {"내용일치_Normal", "내용일치_Hard", "내용일치(한)_Normal"})
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(type), passage);
            SCOPED_TRACE(std::string(type) + "\n" + text.toStdString());
            const generation::ParsedCells cells = generation::result가공_내용일치(text);
            ASSERT_FALSE(cells.cannot_cut());
            const QStringList verdicts = cells.d->split(QLatin1Char('\n'));
            ASSERT_EQ(verdicts.size(), 5);
            const int trues = static_cast<int>(verdicts.filter(QStringLiteral(" T")).size());
            // The mock test's question asks for one to four true or false statements.
            EXPECT_GE(trues, 1);
            // At most four true means at least one false, so a question can be asked either way.
            EXPECT_LE(trues, 4);
            // A false statement says what no sentence of the passage says.
            for (int n = 1; n <= 5; ++n) {
                // The statement is what stands between its number and the T / F mark, with n
                // matching the line verdicts[n - 1].
                const QString statement = capture(text, QStringLiteral("\\(%1\\) (.+) ❮ T / F ❯").arg(n));
                if (verdicts[n - 1].endsWith(QStringLiteral("F"))) {
                    // Only false statements are held to this; a true one may repeat the passage or
                    // reword it. An empty capture fails as well, because every string contains the
                    // empty one.
                    EXPECT_FALSE(passage.contains(statement)) << statement.toStdString();
                }
            }
        }
}

TEST(ContentItems, AVerbThatABareVerbOrAnInfinitiveFollowsKeepsItsPlaceInTheStatements) {
    // "helped prepare the ground", "allowed workshops to produce": a word put in the place of
    // such a verb must take what follows it, or the statement is no English ("impeded prepare",
    // "let workshops to produce"); no more than "a single day" may become "a several day".
    // Every variant of the statement types on the passage.
    const struct {
        const char* phrase;  // what follows the word in the passage
        const char* verbs;   // the words that may stand before it
    } cases[] = {{"prepare the ground", "helped|help"}, {"workshops to produce", "allowed|permitted|enabled|authorized|forbade"},
                 {"day\\b", "single"}};
    for (const char* type : {"내용일치_Normal", "내용일치_Hard", "내용일치(한)_Normal", "내용일치(한)_Hard", "추론_Normal", "추론불가_Normal", "요약_Normal"})
        for (int variant = 0; variant < 6; ++variant) {
            // The variant changes the words chosen, so one item could miss a bad substitution that
            // another shows; six are made of each type.
            const QString text = item(QString::fromUtf8(type), kPrinting, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(type) + " " + std::to_string(variant) + "\n" + text.toStdString());
            for (const auto& c : cases) {
                // Captures the one word before the phrase. For the last case, "single day" passes
                // and "several day" fails, while the \b leaves "several days" alone.
                const QRegularExpression before(QStringLiteral("(\\w+) %1").arg(QString::fromUtf8(c.phrase)));
                // The group makes both anchors apply to every alternative; without it,
                // "^helped|help$" would accept a longer word that merely ends in "help".
                const QRegularExpression allowed(QStringLiteral("^(%1)$").arg(QString::fromUtf8(c.verbs)), QRegularExpression::CaseInsensitiveOption);
                // Checks each occurrence in the item, choices and explanations included. An item
                // where the phrase does not occur passes, since a statement need not use it.
                for (auto it = before.globalMatch(text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    EXPECT_TRUE(allowed.match(m.captured(1)).hasMatch()) << m.captured(0).toStdString();
                }
            }
        }
}

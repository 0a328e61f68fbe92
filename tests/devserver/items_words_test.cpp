// The development server's items on the passage's words: vocabulary pairs and underlined
// words, grammar marks, blanked words, the word tables and the quizzes the program makes from
// them, the summary sheet and the custom prompt's item. Each is checked against the passage
// it was made on: taking the marks back out gives that passage again.
#include "items_support.h"
#include "third_passages.h"
#include "unseen_passages.h"

#include "devserver/items_text.h"
#include "generation/result_parsers.h"
#include "generation/word_quizzes.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::items;
using namespace sorvik::test::teacher_passages;

namespace {

struct Pairs {
    QString restored;  // the passage with every pair replaced by its first choice
    QStringList right, wrong;
};

Pairs read_pairs(const QString& text, const QString& pattern) {
    Pairs p;
    p.restored = text;
    const QRegularExpression re(pattern);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        p.right << m.captured(1);
        p.wrong << m.captured(2);
    }
    p.restored.replace(re, QStringLiteral("\\1"));
    return p;
}

// The base forms of a passage's words, as the server reads them ("fell" is "fall").
QSet<QString> passage_lemmas(const QString& passage) {
    QSet<QString> out;
    const dev::items::Text text(passage);
    for (const dev::items::Sentence& s : text.sentences())
        for (const dev::items::Token& t : s.tokens) out << t.lemma.toLower() << t.lower;
    return out;
}

}  // namespace

TEST(VocabularyItems, PairsHoldThePassagesOwnWordFirstAndItsOppositeSecond) {
    // As many pairs as the passage has words whose sense WordNet gives an opposite, up to five
    // (Normal) or nine (Hard).
    struct Case {
        const char* type;
        int min, max;
    } cases[] = {{"어휘1단계_Normal", 1, 5}, {"어휘1단계_Hard", 1, 9}};
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            SCOPED_TRACE(std::string(k.type) + " / " + passage.left(30).toStdString());
            const Pairs p = read_pairs(item(QString::fromUtf8(k.type), passage), QStringLiteral("❮ ■ (.+?) / □ (.+?) ❯"));
            EXPECT_GE(p.right.size(), k.min);
            EXPECT_LE(p.right.size(), k.max);
            if (QString::fromUtf8(k.type).endsWith(QStringLiteral("Hard"))) {
                EXPECT_GE(p.right.size(), read_pairs(item(QStringLiteral("어휘1단계_Normal"), passage), QStringLiteral("❮ ■ (.+?) / □ (.+?) ❯")).right.size());
            }
            EXPECT_EQ(p.restored, passage);
            for (int i = 0; i < p.right.size(); ++i) {
                EXPECT_NE(p.right[i].toLower(), p.wrong[i].toLower());
            }
        }
}

TEST(VocabularyItems, NumberedPairsListThePassagesWordsUnderOriginalWords) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("어휘2단계_Hard"), passage);
        SCOPED_TRACE(text.toStdString());
        const qsizetype tail = text.indexOf(QStringLiteral("\nOriginal Words:\n"));
        ASSERT_GT(tail, 0);
        const QStringList originals =
            text.mid(tail + 17).split(QRegularExpression(QStringLiteral("\\s*\\(\\d+\\)\\s*")), Qt::SkipEmptyParts);
        // Each numbered pair stands where the passage has the original word of its number.
        QString restored = text.left(tail);
        const QRegularExpression pair(QStringLiteral("\\((\\d+)\\)❮ ■ (.+?) / □ (.+?) ❯"));
        int count = 0;
        for (auto m = pair.match(restored); m.hasMatch(); m = pair.match(restored)) {
            const int k = m.captured(1).toInt();
            ASSERT_LE(k, originals.size());
            QString original = originals[k - 1];
            if (m.capturedStart(0) == 0 || restored.mid(m.capturedStart(0) - 2, 2) == QStringLiteral(". "))
                original[0] = original[0].toUpper();
            restored.replace(m.capturedStart(0), m.capturedLength(0), original);
            ++count;
        }
        EXPECT_EQ(count, originals.size());
        EXPECT_GE(count, 1);
        EXPECT_EQ(restored, passage);
    }
}

TEST(VocabularyItems, UnderlinedWordsTurnOneOrSeveralIntoTheirOpposites) {
    struct Case {
        const char* type;
        int marks, min_answers, max_answers;
        const char* instruction;
    } cases[] = {
        {"어휘3단계_Normal", 5, 1, 1, "밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오."},
        {"어휘3단계_Hard", 10, 2, 3, "밑줄 친 부분 중 문맥상 적절하지 않은 것을 모두 고르시오."},
        // A mock test asks for one: the type is Normal there.
        {"어휘3단계_Hard_실모", 5, 1, 1, "밑줄 친 부분 중 문맥상 적절하지 않은 것을 고르시오."},
    };
    const QRegularExpression mark(QStringLiteral("([①-⑳])<([^>]+)>"));
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(k.type), passage);
            SCOPED_TRACE(std::string(k.type) + "\n" + text.toStdString());
            EXPECT_TRUE(text.contains(QString::fromUtf8(k.instruction)));
            const QList<int> answers = answer_numbers(text);
            EXPECT_GE(answers.size(), k.min_answers);
            EXPECT_LE(answers.size(), k.max_answers);
            // Each answer's correction names the passage's own word; with it the passage comes back.
            int marks = 0;
            const QString step1 = without_numbered_marks(
                capture(text, QStringLiteral("Step 1: (.*)\\n밑줄 친")), mark, answers,
                [&text](const QString& n) { return capture(text, n + QStringLiteral(" \\S+ → (\\S+):")); }, &marks);
            EXPECT_EQ(marks, k.marks);
            EXPECT_EQ(step1, passage);
        }
}

TEST(VocabularyItems, TheTeachersMarksChooseTheAnswerWord) {
    // "<" and ">" around the word to turn, "[" and "]" around the others to underline.
    const QString marked = QStringLiteral(
        "Many people believe that talent alone decides who succeeds. However, research on learning suggests that "
        "[effort] matters more than we think. In one study, children who were <praised> for their hard work chose more "
        "[difficult] puzzles than children who were praised for being [smart]. When the tasks became harder, the first "
        "group kept trying, while the second group [quickly] gave up.");
    const QString text = item(QStringLiteral("어휘3단계_Normal"), marked);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("<effort>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<difficult>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<smart>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<quickly>")));
    const QList<int> answers = answer_numbers(text);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(text.contains(QRegularExpression(QString(QChar(0x2460 + answers[0] - 1)) + QStringLiteral(" \\S+ → praised:"))));
    EXPECT_FALSE(text.section(QStringLiteral("\nStep 2:"), 0, 0).contains(QLatin1Char('[')));
}

TEST(VocabularyItems, BlanksCoverAThirdOrHalfOfTheWordsImportantOnesFirst) {
    struct Case {
        const char* type;
        double low, high;
    } cases[] = {{"빈칸암기_Normal", 0.25, 0.35}, {"빈칸암기_Hard", 0.45, 0.55}};
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(k.type), passage);
            SCOPED_TRACE(text.toStdString());
            const int blanks = static_cast<int>(text.count(QLatin1Char('[')));
            const double share = static_cast<double>(blanks) / word_count(passage);
            EXPECT_GE(share, k.low);
            EXPECT_LE(share, k.high);
            EXPECT_EQ(QString(text).remove(QLatin1Char('[')).remove(QLatin1Char(']')), passage);
        }
    // The passage's most frequent word is among the blanks.
    EXPECT_TRUE(item(QStringLiteral("빈칸암기_Normal"), kPrinting).contains(QStringLiteral("[books]")));
}

TEST(VocabularyItems, SeveralQuestionsQuoteThePassageWhereTheProgramMarksIt) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("어휘종합_Normal"), passage);
        SCOPED_TRACE(text.toStdString());
        const generation::ParsedCells cells = generation::result가공_어휘종합(passage, text);
        ASSERT_TRUE(cells.c && cells.d);
        const int questions = static_cast<int>(text.left(text.indexOf(QStringLiteral("Answers:"))).count(QRegularExpression(QStringLiteral("(^|\\n)\\(\\d\\) "))));
        EXPECT_GE(questions, 3);
        EXPECT_EQ(cells.d->split(QLatin1Char('\n')).size(), questions);
        // Every question's word is marked in the passage above the questions.
        for (int n = 1; n <= questions; ++n) {
            EXPECT_TRUE(cells.c->contains(QStringLiteral("(%1)[").arg(n))) << n;
        }
    }
}

TEST(GrammarItems, OneOrSeveralMarkedFormsAreWrongAndTheirCorrectionsAreThePassages) {
    struct Case {
        const char* type;
        int marks, min_wrong, max_wrong;
    } cases[] = {{"어법2단계_Normal", 5, 1, 1}, {"어법2단계_Hard", 10, 3, 4}};
    const QRegularExpression mark(QStringLiteral("([①-⑳])\\[([^\\]]+)\\]"));
    for (const Case& k : cases)
        for (const QString& passage : kAll) {
            const QString text = item(QString::fromUtf8(k.type), passage);
            SCOPED_TRACE(std::string(k.type) + "\n" + text.toStdString());
            const QList<int> wrong = answer_numbers(text);
            EXPECT_GE(wrong.size(), k.min_wrong);
            EXPECT_LE(wrong.size(), k.max_wrong);
            const QString originals = text.mid(text.indexOf(QStringLiteral("Original form:")) + 14).trimmed();
            int marks = 0;
            const QString body = without_numbered_marks(
                text.left(text.indexOf(QStringLiteral("\n밑줄 친"))), mark, wrong,
                [&](const QString& n) {
                    return wrong.size() == 1 ? originals : capture(originals, n + QStringLiteral(" ([^\\n]+)"));
                },
                &marks);
            EXPECT_EQ(marks, k.marks);
            EXPECT_EQ(body, passage);
            // The program's parser reads the corrections in the explanation.
            const generation::ParsedCells cells = generation::result가공_어법2단계(text, QString::fromUtf8(k.type));
            ASSERT_FALSE(cells.cannot_cut());
            EXPECT_EQ(cells.e->count(QStringLiteral(" > ")), wrong.size());
        }
}

TEST(GrammarItems, GrammarPairsPutThePassagesFormFirstAndKeepClearOfTheSettledPairs) {
    for (const QString& passage : kAll) {
        const QString text = item(QStringLiteral("어법1단계_Normal"), passage);
        SCOPED_TRACE(text.toStdString());
        const Pairs p = read_pairs(text, QStringLiteral("❮ (.+?) / (.+?) ❯"));
        EXPECT_GE(p.right.size(), 5);
        EXPECT_EQ(p.restored, passage);
        // The parser settles five broken pairs by their first choice; no pair of these is one of them.
        EXPECT_EQ(*generation::result가공_어법1단계(text).c, text);
    }
}

TEST(WordTables, TablesListThePassagesWordsAndTheQuizzesAreMadeFromThem) {
    std::mt19937 rng(5);
    for (const QString& passage : kAll) {
        const QString synonyms = item(QStringLiteral("동반의어_Normal"), passage);
        SCOPED_TRACE(synonyms.toStdString());
        QStringList rows = synonyms.split(QLatin1Char('\n'));
        ASSERT_GE(rows.size(), 2 + 3);
        EXPECT_EQ(rows[0], QStringLiteral("| English Word | Korean Translation | Synonyms | Antonyms |"));
        // Each word has a synonym and up to three of each; a cell WordNet has nothing for is empty.
        for (const QString& row : rows.mid(2)) {
            const QStringList cells = row.split(QLatin1Char('|'));
            ASSERT_EQ(cells.size(), 6) << row.toStdString();
            EXPECT_TRUE(passage_lemmas(passage).contains(cells[1].trimmed())) << row.toStdString();
            EXPECT_NE(cells[2].trimmed(), QStringLiteral("(뜻 입력 필요)")) << row.toStdString();
            EXPECT_FALSE(cells[3].trimmed().isEmpty()) << row.toStdString();
            EXPECT_LE(cells[3].split(QStringLiteral(", ")).size(), 3) << row.toStdString();
            EXPECT_LE(cells[4].split(QStringLiteral(", ")).size(), 3) << row.toStdString();
        }
        // The program's quiz asks on the rows with three of each.
        const qsizetype full = std::count_if(rows.begin() + 2, rows.end(), [](const QString& row) {
            const QStringList cells = row.split(QLatin1Char('|'));
            return cells.size() == 6 && cells[3].split(QStringLiteral(", ")).size() == 3 && cells[4].split(QStringLiteral(", ")).size() == 3;
        });
        const QString quiz_text = generation::동반의어문제출제(synonyms, QStringLiteral("type1"), rng);
        EXPECT_EQ(quiz_text.count(QRegularExpression(QStringLiteral("(^|\\n)\\(\\d+\\) 다음 단어의 동의어를 고르시오"))), full) << quiz_text.toStdString();

        const QString definitions = item(QStringLiteral("영영정의_Normal"), passage);
        rows = definitions.split(QLatin1Char('\n'));
        ASSERT_GE(rows.size(), 2 + 3) << definitions.toStdString();
        for (const QString& row : rows.mid(2)) {
            EXPECT_EQ(row.split(QLatin1Char('|'), Qt::SkipEmptyParts).size(), 3) << row.toStdString();
        }
        const generation::ParsedCells words = generation::result가공_영영정의문제(generation::영영정의문제출제(definitions, rng));
        EXPECT_EQ(words.d->split(QLatin1Char('\n')).size(), rows.size() - 2);
    }
}

// A thesaurus lists a word's synonyms and opposites in the sense its passage uses: never a word that
// only shares a Korean word of two meanings with it ("배", ship and stomach; "다리", leg and bridge;
// "벌", bee and penalty; "거리", street and distance; "열", heat, fever and a row; "나무", tree and
// wood), nor the words of a sense the list does not mean ("blocked pavements" read as "forget"),
// nor an "-ly" adverb that left its adjective ("hardly" of "hard") or of an adjective that is no
// opposite ("differently" of "usually").
TEST(WordTables, ASynonymOrOppositeIsOfTheWordsSenseNotOfAKoreanWordOfTwoMeanings) {
    const std::vector<std::pair<QString, QStringList>> wrong = {
        {"ship", {"stomach"}},          {"leg", {"bridge"}},       {"bee", {"penalty"}},   {"street", {"distance"}},
        {"heat", {"fever", "row"}},     {"tree", {"wood"}},        {"block", {"forget", "remember", "recall"}},
        {"easily", {"hardly"}},         {"usually", {"differently"}}};
    QStringList passages;
    for (const auto* p : sorvik::test::third_passages::kAll) passages << p->text;
    for (const auto* p : sorvik::test::later_passages::kAll) passages << p->text;
    for (const auto* p : sorvik::test::unseen_passages::kAll) passages << p->text;
    QSet<QString> held;  // the words of the table above that the passages hold
    for (const QString& passage : passages)
        for (const auto& [of, words] : wrong)
            if (passage_lemmas(passage).contains(of)) held.insert(of);
    EXPECT_EQ(held.size(), static_cast<qsizetype>(wrong.size())) << QStringList(held.values()).join(QStringLiteral(", ")).toStdString();
    for (const QString& passage : passages) {
        const QString table = item(QStringLiteral("동반의어_Normal"), passage);
        SCOPED_TRACE(table.toStdString());
        for (const QString& row : table.split(QLatin1Char('\n')).mid(2)) {
            const QStringList cells = row.split(QLatin1Char('|'));
            if (cells.size() < 5) continue;
            const QString word = cells[1].trimmed();
            const QStringList others = (cells[3] + QLatin1Char(',') + cells[4]).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const auto& [of, words] : wrong) {
                if (of != word) continue;
                for (const QString& w : others) EXPECT_FALSE(words.contains(w.trimmed())) << row.toStdString();
            }
        }
    }
}

TEST(WordTables, AWordListOfTheTeachersOwnIsTheTable) {
    // "[수동]" on the first line, one word a line, a Korean meaning after a comma where wanted.
    const QString list = QStringLiteral("[수동]\nconfidence\napple, 사과\nreduce");
    const QString table = item(QStringLiteral("동반의어_Normal"), list);
    SCOPED_TRACE(table.toStdString());
    const QStringList rows = table.split(QLatin1Char('\n')).mid(2);
    ASSERT_EQ(rows.size(), 3);
    // The words' most frequent senses in WordNet: "confidence" of "assurance, self-confidence, …",
    // "reduce" of "cut down, cut back, trim, cut, …" ("cut down on; make a reduction in").
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("| confidence | 자신감")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("assurance")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("| apple | 사과 | ")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("| reduce | 줄이다 | ")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral("cut")));
    EXPECT_TRUE(item(QStringLiteral("영영정의_Normal"), list).contains(QStringLiteral("| reduce | 줄이다 | cut down on; make a reduction in |")));
}

TEST(Materials, TheSummarySheetAndTheCustomItemAreOfThePassage) {
    for (const QString& passage : kAll) {
        const QString sheet = item(QStringLiteral("요약문_Normal"), passage);
        SCOPED_TRACE(sheet.toStdString());
        qsizetype at = 0;
        for (const char* label : {"[영어 주제]\n", "\n\n[한글 주제]\n", "\n\n[영어 요약]\n", "\n\n[한글 요약]\n"}) {
            const qsizetype next = sheet.indexOf(QString::fromUtf8(label), at);
            EXPECT_GE(next, at) << label;
            at = next;
        }
    }
    struct Case {
        const char* prompt;
        const char* question;
    } cases[] = {{"요약해 주세요", "Q. 윗글의 내용을 한 문장의 영어로 요약하시오."},
                 {"제목을 묻는 문제", "Q. 윗글의 제목을 영어로 쓰시오."},
                 {"", "Q. 윗글에서 필자의 생각이 가장 잘 드러난 문장을 찾아 그대로 쓰시오."}};
    for (const Case& k : cases) {
        const QString text = item(QStringLiteral("커스텀_Normal"), kPrinting, nlohmann::ordered_json::array(), 0, QString::fromUtf8(k.prompt));
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.question)));
        const generation::ParsedCells cells = generation::result가공_커스텀(text);
        EXPECT_TRUE(cells.c->contains(kPrinting));
        EXPECT_FALSE(cells.d->isEmpty());
        EXPECT_FALSE(cells.e->isEmpty());
    }
}

// The summary sheet's Korean topic names the passage's key nouns, which "…에 관한" takes: no
// adjective's or verb's meaning ("shipping goods" is no "좋은(good)"), and no word of time or
// "people" that every passage uses ("one at a time" is no topic).
TEST(Materials, TheSummarySheetsKoreanTopicNamesKeyNouns) {
    static const QRegularExpression key(QStringLiteral("([^ ,(]+)\\(([a-z]+)\\)"));
    static const QRegularExpression not_a_noun(QStringLiteral("(다|은|운|한|는|인|른|던|ㄴ)$"));
    static const QStringList everyday = {"time", "day", "week", "hour", "year", "night", "age", "people", "person", "thing", "way"};
    int keys = 0;
    for (const auto* p : sorvik::test::third_passages::kAll) {
        const QString sheet = item(QStringLiteral("요약문_Normal"), p->text);
        const QString topic = sheet.section(QStringLiteral("[한글 주제]\n"), 1).section(QLatin1Char('\n'), 0, 0);
        SCOPED_TRACE(std::string(p->name) + ": " + topic.toStdString());
        for (auto it = key.globalMatch(topic); it.hasNext();) {
            const auto m = it.next();
            ++keys;
            EXPECT_FALSE(m.captured(1).contains(not_a_noun)) << m.captured(0).toStdString();
            EXPECT_FALSE(everyday.contains(m.captured(2))) << m.captured(0).toStdString();
        }
    }
    EXPECT_GE(keys, 2 * static_cast<int>(sorvik::test::third_passages::kAll.size()));
}

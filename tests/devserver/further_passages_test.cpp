// The development server's items on passages written apart from it (more_passages.h, and the
// three of teacher_passages.h): every type makes an item on a passage of six sentences or more,
// its choices differ, its words are English, its important words have their Korean meanings, the
// connectives are found and the main point is where the passage puts it.
#include "items_support.h"
#include "more_passages.h"
#include "passage_reading_support.h"

#include "devserver/items_text.h"
#include "devserver/wordnet.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::items;
using test::more_passages::Passage;

namespace {

// The passages: the further ones and the three of the older tests (no point named).
std::vector<Passage> all_passages() {
    std::vector<Passage> out;
    for (const Passage* p : test::more_passages::kAll) out.push_back(*p);
    int n = 0;
    for (const QString& text : test::teacher_passages::kAll) out.push_back({n++ == 0 ? "talent" : "older passage", text, -1, {}});
    return out;
}

QSet<QString> lower_words(const QString& text) {
    QSet<QString> out;
    for (const QString& w : test::reading::latin_words(text)) out.insert(w.toLower());
    return out;
}

// The content words of a sentence, in lower case (four letters or more, as a reader counts them).
QStringList content_words(const dev::items::Sentence& s) {
    QStringList out;
    for (const dev::items::Token& t : s.tokens)
        if (t.is_content()) out << t.lower;
    return out;
}

}  // namespace

namespace {

// Every type on the passages: an item, its choices distinct, its words English, its important
// words with their meanings.
void expect_every_type_made_well(const std::vector<Passage>& passages) {
    const dev::wordnet::Database* db = dev::wordnet::Database::shared();
    ASSERT_NE(db, nullptr) << "WordNet is not in the build's assets (Debian package wordnet-base)";
    for (const Passage& p : passages) {
        ASSERT_GE(dev::items::Text(p.text).sentence_count(), 6) << p.name;
        const QSet<QString> own = lower_words(p.text);
        for (const char* name : kTypes) {
            const QString type = QString::fromUtf8(name);
            const QString text = item(type, p.text);
            SCOPED_TRACE(std::string(p.name) + " / " + type.toStdString() + "\n" + text.toStdString());
            if (type.startsWith(QStringLiteral("연결어")) &&
                (p.text == test::more_passages::kLighthouse.text || p.text == test::more_passages::kBicycle.text)) {
                EXPECT_EQ(text, QStringLiteral("연결어 없음"));
                continue;
            }
            EXPECT_FALSE(text.startsWith(QStringLiteral("Error")));
            EXPECT_FALSE(text.contains(QStringLiteral("문제 미출제")));
            // No important word without its meaning, no definition left to the teacher.
            EXPECT_FALSE(text.contains(QStringLiteral("(뜻 입력 필요)")));
            EXPECT_FALSE(text.contains(QStringLiteral("(정의 입력 필요)")));
            // No question offers one choice twice.
            for (const QStringList& group : test::reading::choice_groups(text)) {
                QSet<QString> seen;
                for (const QString& choice : group) {
                    const QString key = choice.simplified().toLower();
                    EXPECT_FALSE(seen.contains(key)) << "twice: " << choice.toStdString();
                    seen.insert(key);
                }
            }
            // No "not" that breaks the English: a perfect's "have" taken for the verb ("do not have
            // even found"), a denial denied again ("did not have no pedals").
            static const QRegularExpression broken_not(QStringLiteral(
                "\\b(do|does|did) not (have|has|had) (\\w+ )?\\w+(ed|en|wn)\\b|\\bnot (\\w+ )?(no|never|nothing|nobody)\\b"));
            EXPECT_FALSE(text.contains(broken_not)) << text.toStdString();
            // Every word it writes is the passage's or an English word.
            QStringList foreign;
            for (const QString& w : test::reading::latin_words(text))
                if (!own.contains(w.toLower()) && !test::reading::english_word(*db, w)) foreign << w;
            foreign.removeDuplicates();
            EXPECT_TRUE(foreign.isEmpty()) << "no English words: " << foreign.join(QStringLiteral(", ")).toStdString();
        }
    }
}

}  // namespace

TEST(FurtherPassages, EveryTypeMakesAnItemOfDistinctEnglishChoicesWithTheMeaningsOfItsWords) {
    const std::vector<Passage> all = all_passages();
    expect_every_type_made_well(std::vector<Passage>(all.begin(), all.begin() + 3));
}

TEST(FurtherPassages, EveryTypeMakesAnItemOfDistinctEnglishChoicesOnTheLaterPassagesToo) {
    const std::vector<Passage> all = all_passages();
    expect_every_type_made_well(std::vector<Passage>(all.begin() + 3, all.begin() + 6));
}

TEST(FurtherPassages, EveryTypeMakesAnItemOfDistinctEnglishChoicesOnACityArgumentAndAHistory) {
    const std::vector<Passage> all = all_passages();
    expect_every_type_made_well(std::vector<Passage>(all.begin() + 6, all.begin() + 8));
}

TEST(FurtherPassages, EveryTypeMakesAnItemOfDistinctEnglishChoicesOnTheOlderTestsPassages) {
    const std::vector<Passage> all = all_passages();
    expect_every_type_made_well(std::vector<Passage>(all.begin() + 8, all.end()));
}

TEST(FurtherPassages, TheMainPointIsWhereThePassagePutsItAndTheItemsFollowIt) {
    // The shapes: a common view turned in the next sentence (sleep) or refuted after a sentence
    // that only points (memory); a conclusion at the close (markets); the point first (volcano);
    // a claim with "should" after a turn that follows no common view (translation).
    for (const Passage* p : test::more_passages::kAll) {
        if (p->point < 0) continue;
        SCOPED_TRACE(p->name);
        const dev::items::Text text(p->text);
        EXPECT_EQ(text.topic_sentence(), p->point);
        const dev::items::Sentence& point = text.sentences()[p->point];
        const QStringList words = content_words(point);
        ASSERT_GE(words.size(), 3);
        // The key of 요지 states it (its words, a few said in other words).
        const QString gist = item(QStringLiteral("요지_Normal"), p->text);
        const QList<int> answer = answer_numbers(gist);
        ASSERT_EQ(answer.size(), 1) << gist.toStdString();
        const QString key = choice_lines(gist).value(answer[0] - 1);
        const qsizetype kept = std::count_if(words.begin(), words.end(), [&key](const QString& w) { return key.contains(w, Qt::CaseInsensitive); });
        EXPECT_GE(kept * 2, words.size()) << key.toStdString() << "\n" << point.text.toStdString();
        // Its explanation quotes the point's sentence (its claim, where it turns): words of that
        // sentence, four or more.
        const QString quote = capture(gist, QStringLiteral("Explanation: 필자는 ‘([^’]+)’")).remove(QStringLiteral(" …"));
        const QSet<QString> said = lower_words(point.text);
        EXPECT_GE(word_count(quote), 4) << gist.toStdString();
        for (const QString& w : lower_words(quote)) EXPECT_TRUE(said.contains(w)) << w.toStdString() << " of " << quote.toStdString();
        // 요약's sentence is the point's, two of its words blanked, a few said in other words.
        const QString summary = item(QStringLiteral("요약_Normal"), p->text).section(QLatin1Char('\n'), 1, 1);
        const qsizetype in_summary =
            std::count_if(words.begin(), words.end(), [&summary](const QString& w) { return summary.contains(w, Qt::CaseInsensitive); });
        EXPECT_GE((in_summary + 2) * 2, words.size()) << summary.toStdString() << "\n" << point.text.toStdString();
        EXPECT_EQ(summary.count(QStringLiteral("__________")), 2) << summary.toStdString();
    }
}

TEST(FurtherPassages, LinkingAdverbialsAreFoundAtTheStartWithOrWithoutACommaAndBetweenCommas) {
    for (const Passage* p : test::more_passages::kAll) {
        SCOPED_TRACE(p->name);
        const QString normal = item(QStringLiteral("연결어_Normal"), p->text);
        if (p->connectives.isEmpty()) {
            EXPECT_EQ(normal, QStringLiteral("연결어 없음"));
            continue;
        }
        SCOPED_TRACE(normal.toStdString());
        for (int k = 0; k < p->connectives.size(); ++k)
            EXPECT_TRUE(normal.contains(QStringLiteral("(%1)[%2]").arg(k + 1).arg(p->connectives[k]))) << p->connectives[k].toStdString();
        // At Hard the answer is another connective than the passage's own.
        const QString hard = item(QStringLiteral("연결어_Hard"), p->text);
        const QString answers = hard.section(QStringLiteral("Answer:"), 1).section(QStringLiteral("Explanation:"), 0, 0);
        for (int k = 0; k < p->connectives.size(); ++k) {
            const QString line = capture(answers, QStringLiteral("\\(%1\\) [①-④] ([^\\n]+)").arg(k + 1));
            EXPECT_FALSE(line.isEmpty()) << hard.toStdString();
            EXPECT_NE(line.toLower(), p->connectives[k].toLower()) << hard.toStdString();
        }
    }
    // Phrases of time are no linking adverbials.
    const QString times = QStringLiteral(
        "At first, the village had only one well. Then the families dug a second one near the school. Later that "
        "year, a pipe carried water down from the hills. In the morning, children still walked to the well with buckets.");
    EXPECT_EQ(item(QStringLiteral("연결어_Normal"), times), QStringLiteral("연결어 없음"));
}

TEST(FurtherPassages, TrueStatementsKeepTheVerbsOfTheirSentences) {
    // A true statement is the passage's sentence or its paraphrase with the sentence's own verbs
    // ("turned sour" never becomes "rotated sour").
    for (const Passage& p : all_passages()) {
        const dev::items::Text text(p.text);
        for (const char* type : {"내용일치_Normal", "내용일치_Hard", "추론불가_Normal"}) {
            const QString item_text = item(QString::fromUtf8(type), p.text);
            SCOPED_TRACE(std::string(p.name) + " / " + type + "\n" + item_text.toStdString());
            QStringList trues;
            if (QString::fromUtf8(type).startsWith(QStringLiteral("내용일치"))) {
                const QString questions = item_text.section(QStringLiteral("Answers:"), 0, 0);
                const QString answers = item_text.section(QStringLiteral("Answers:"), 1);
                for (int n = 1; n <= 5; ++n)
                    if (capture(answers, QStringLiteral("\\(%1\\) [^\\n]*True\\.").arg(n), 0).size() > 0)
                        trues << capture(questions, QStringLiteral("\\(%1\\) ([^\\n]+) ❮").arg(n));
            } else {
                const QList<int> wrong = answer_numbers(item_text);
                const QStringList choices = choice_lines(item_text);
                for (int i = 0; i < choices.size(); ++i)
                    if (!wrong.contains(i + 1)) trues << choices[i];
            }
            ASSERT_FALSE(trues.isEmpty());
            for (const QString& statement : trues) {
                // It keeps its sentence's subject: it opens with no finite verb or participle
                // ("Built in the early nineteenth century, had no pedals at all.").
                const dev::items::Text own(statement);
                ASSERT_GT(own.sentence_count(), 0);
                const QString first = own.sentences()[0].tokens.value(0).tag;
                EXPECT_FALSE(first == QLatin1String("VBN") || first == QLatin1String("VBD") || first == QLatin1String("VBZ") ||
                             first == QLatin1String("VBP") || first == QLatin1String("MD"))
                    << statement.toStdString();
                // Its sentence: the passage's that shares most of its words.
                int best = -1, best_shared = 0;
                const QSet<QString> mine = lower_words(statement);
                for (int s = 0; s < text.sentence_count(); ++s) {
                    const int shared = static_cast<int>(QSet<QString>(lower_words(text.sentences()[s].text)).intersect(mine).size());
                    if (shared > best_shared) best = s, best_shared = shared;
                }
                ASSERT_GE(best, 0) << statement.toStdString();
                for (const dev::items::Token& t : text.sentences()[best].tokens)
                    if (t.tag.startsWith(QLatin1String("VB")) && t.is_content()) {
                        EXPECT_TRUE(mine.contains(t.lower)) << "the verb " << t.text.toStdString() << " of " << text.sentences()[best].text.toStdString()
                                                            << "\nin " << statement.toStdString();
                    }
            }
        }
    }
}

TEST(FurtherPassages, PhrasalVerbsFixedPhrasesAndLinkingVerbsAreNeverSwappedWordByWord) {
    // Written for this test: a linking verb ("turned sour"), a phrasal verb ("went out"), a fixed
    // phrase ("on purpose") and an irregular verb ("brought").
    const QString story = QStringLiteral(
        "Last summer my grandfather left a bottle of milk on the porch, and by the afternoon it had turned sour. That "
        "evening a storm rolled in from the lake. Just as we sat down to dinner, the lamp in the kitchen went out. My "
        "younger brother admitted that he had switched off the power on purpose, because he wanted to tell ghost "
        "stories in the dark. Grandma was not angry; she brought candles from the cellar and lit them one by one. We "
        "stayed at the table long after the rain stopped, and nobody mentioned the milk again.");
    const QRegularExpression before_sour(QStringLiteral("(\\w+) sour\\b")), before_out(QStringLiteral("(\\w+) out\\b")),
        before_purpose(QStringLiteral("(\\w+) purpose\\b"));
    const QStringList turned_forms = {QStringLiteral("turned"), QStringLiteral("turn"), QStringLiteral("turns"), QStringLiteral("turning")};
    const QStringList go_forms = {QStringLiteral("went"), QStringLiteral("go"), QStringLiteral("goes"), QStringLiteral("going"), QStringLiteral("gone")};
    for (const char* name : kTypes)
        for (int variant = 0; variant < 3; ++variant) {
            const QString type = QString::fromUtf8(name);
            const QString text = item(type, story, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(type.toStdString() + " " + std::to_string(variant) + "\n" + text.toStdString());
            for (auto it = before_sour.globalMatch(text); it.hasNext();)
                EXPECT_TRUE(turned_forms.contains(it.next().captured(1).toLower()));
            for (auto it = before_out.globalMatch(text); it.hasNext();)
                EXPECT_TRUE(go_forms.contains(it.next().captured(1).toLower()));
            for (auto it = before_purpose.globalMatch(text); it.hasNext();) EXPECT_EQ(it.next().captured(1).toLower(), QStringLiteral("on"));
            EXPECT_FALSE(text.contains(QStringLiteral("bringed"), Qt::CaseInsensitive));
        }
    // A hyphened word keeps its parts' sense: "the so-called safety bicycle" is no questionable one.
    static const QRegularExpression before_safety(QStringLiteral("([A-Za-z-]+) safety bicycle\\b"));
    for (const char* name : kTypes) {
        const QString text = item(QString::fromUtf8(name), test::more_passages::kBicycle.text);
        SCOPED_TRACE(std::string(name) + "\n" + text.toStdString());
        for (auto it = before_safety.globalMatch(text); it.hasNext();) EXPECT_EQ(it.next().captured(1).toLower(), QStringLiteral("so-called"));
    }
}

TEST(FurtherPassages, EveryReissueOfAGrammarItemOnAFourSentencePassageIsMade) {
    // Four sentences each; in the last two, a question and a reply of a few words hold little to mark.
    const QStringList passages = {
        QStringLiteral("Bees visit thousands of flowers every day. They carry pollen from one plant to another, which helps the "
                       "plants make seeds. Without bees, many fruits and vegetables would become rare and expensive. Farmers in "
                       "some regions now rent hives to protect their harvests."),
        QStringLiteral("Is silence golden? Not always. In meetings where people are afraid to speak, silence often hides doubts "
                       "that could save a project from failure if someone voiced them early enough. Good leaders invite "
                       "disagreement."),
        QStringLiteral("Who was Ada Lovelace? A mathematician. Working with Charles Babbage in the 1840s, she wrote notes on his "
                       "planned engine which described how it might be used to compose music and to handle symbols as well as "
                       "numbers. Many call her the first programmer."),
    };
    for (const QString& passage : passages)
        for (int variant = 0; variant < 6; ++variant) {
            const QString text = item(QStringLiteral("어법2단계_Normal"), passage, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(text.toStdString());
            EXPECT_FALSE(text.startsWith(QStringLiteral("Error")));
            EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("[①-⑤]\\["))), 5);
        }
}

TEST(FurtherPassages, TheAddedSentenceSpeaksOfThePassagesTopicAndIsEachPassagesOwn) {
    QStringList added;
    for (const Passage& p : all_passages()) {
        const QString text = item(QStringLiteral("무관한문장_Normal"), p.text);
        SCOPED_TRACE(std::string(p.name) + "\n" + text.toStdString());
        const QList<int> answer = answer_numbers(text);
        ASSERT_EQ(answer.size(), 1);
        const QString sentence = capture(text, QString(QChar(0x2460 + answer[0] - 1)) + QStringLiteral(" ([^①-⑤]+?[.?!])(?= [①-⑤]| [A-Z]|\\n)"));
        ASSERT_FALSE(sentence.isEmpty());
        EXPECT_FALSE(p.text.contains(sentence));
        // A noun of the passage's own, one it names more than once or in its point.
        const dev::items::Text passage(p.text);
        const QString point = passage.sentences()[passage.topic_sentence()].text;
        bool shares = false;
        for (const QString& word : test::reading::latin_words(sentence)) {
            const QString w = word.endsWith(QLatin1Char('s')) ? word.chopped(1) : word;  // "markets" of "a market"
            if (w.size() >= 4 && (p.text.count(w, Qt::CaseInsensitive) >= 2 || point.contains(w, Qt::CaseInsensitive)) &&
                !test::reading::closed_class_words().contains(w.toLower()))
                shares = true;
        }
        EXPECT_TRUE(shares) << sentence.toStdString();
        EXPECT_FALSE(added.contains(sentence)) << sentence.toStdString();
        added << sentence;
    }
}

TEST(FurtherPassages, KoreanStatementsAreKoreanFramesAroundThePassagesWords) {
    static const QRegularExpression hangul(QStringLiteral("[가-힣]"));
    for (const Passage& p : all_passages())
        for (const char* type : {"내용일치(한)_Normal", "내용일치(한)_Hard"}) {
            const QString text = item(QString::fromUtf8(type), p.text);
            SCOPED_TRACE(std::string(p.name) + "\n" + text.toStdString());
            const QString questions = text.section(QStringLiteral("Answers:"), 0, 0);
            int lines = 0;
            for (auto it = QRegularExpression(QStringLiteral("\\(\\d\\) ([^\\n]+) ❮")).globalMatch(questions); it.hasNext();) {
                const QString statement = it.next().captured(1);
                ++lines;
                QString frame = statement;
                frame.remove(QRegularExpression(QStringLiteral("‘[^’]*’")));
                EXPECT_TRUE(frame.contains(hangul)) << statement.toStdString();
                EXPECT_FALSE(statement.contains(QStringLiteral("according to"), Qt::CaseInsensitive)) << statement.toStdString();
                EXPECT_FALSE(statement.contains(QStringLiteral("따르면"))) << statement.toStdString();
            }
            EXPECT_EQ(lines, 5);
        }
}

TEST(FurtherPassages, ALabelTakesTheParticleOfItsLettersName) {
    // "(A)가", "(B)가", "(C)가", "(D)가": the letters read 에이, 비, 씨, 디.
    for (const char* label : {"A", "B", "C", "D", "(B)"})
        EXPECT_EQ(dev::items::particle(QString::fromLatin1(label), QStringLiteral("이"), QStringLiteral("가")), QStringLiteral("가")) << label;
    EXPECT_EQ(dev::items::particle(QStringLiteral("L"), QStringLiteral("이"), QStringLiteral("가")), QStringLiteral("이"));
    for (const Passage* p : test::more_passages::kAll) {
        const QString text = item(QStringLiteral("순서_Normal"), p->text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\([A-D]\\)이"))));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\([A-D]\\)가"))));
    }
}

TEST(FurtherPassages, ATopicCalledTheOppositeOfASentenceSaysSomethingElse) {
    // A wrong topic or title called the opposite of a sentence differs from it in what it says:
    // a "not" more or less or a word the sentence does not hold, not the sentence cut before its
    // turned word.
    static const QRegularExpression opposite_line(QStringLiteral("^[①-⑤] (.+): 오답\\. 글의 ‘([^’]+?)(?:…)?’와 반대되는 내용이다\\.$"),
                                                  QRegularExpression::MultilineOption);
    static const QRegularExpression amount(QStringLiteral("^(how) (many|much|few|little|often|long|far)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    int opposites = 0;
    for (const Passage& p : all_passages())
        for (const char* type : {"주제_Normal", "제목_Normal"})
            for (int variant = 0; variant < 2; ++variant) {
                const QString text = item(QString::fromUtf8(type), p.text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(p.name) + " / " + type + "\n" + text.toStdString());
                // "how many cities …" would ask an amount the passage never asks.
                for (const QString& choice : choice_lines(text)) EXPECT_FALSE(amount.match(choice).hasMatch()) << choice.toStdString();
                for (auto it = opposite_line.globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    const QString choice = m.captured(1).toLower();
                    const dev::items::Text passage(p.text);
                    QString source;
                    // The sentence quoted: the one it opens, or the point whose claim it quotes.
                    const QSet<QString> quoted_words = lower_words(m.captured(2));
                    for (const dev::items::Sentence& s : passage.sentences())
                        if (s.text.startsWith(m.captured(2).trimmed())) source = s.text.toLower();
                    if (source.isEmpty() && lower_words(passage.sentences()[passage.topic_sentence()].text).contains(quoted_words))
                        source = passage.sentences()[passage.topic_sentence()].text.toLower();
                    ASSERT_FALSE(source.isEmpty()) << m.captured(2).toStdString();
                    const QSet<QString> said = lower_words(source);
                    bool differs = choice.count(QStringLiteral(" not ")) != source.count(QStringLiteral(" not "));
                    for (const QString& w : lower_words(choice))
                        if (w.size() >= 3 && !said.contains(w) && !QStringList{"how", "why", "the", "fact", "that"}.contains(w)) differs = true;
                    EXPECT_TRUE(differs) << "called opposite: " << choice.toStdString() << "\nof: " << source.toStdString();
                    ++opposites;
                }
            }
    EXPECT_GT(opposites, 0);
}

TEST(FurtherPassages, ASummaryIsMadeWhereThePointNamesTooLittleAndItsWrongWordsAreNotItsOwn) {
    // Written for this test: the point is a closing sentence of three words.
    const QString repair = QStringLiteral(
        "Our school started a repair café last spring. Once a month, students and parents bring broken lamps, radios and "
        "bicycles to the gym, and volunteers show them how to fix the things themselves. Nothing is sold, and no one is "
        "paid. Some visitors come back every month to learn a new skill. The café has kept more than two hundred objects "
        "out of the rubbish bin. In short, it works.");
    std::vector<Passage> passages = all_passages();
    passages.push_back({"repair café", repair, -1, {}});
    for (const Passage& p : passages) {
        const QString text = item(QStringLiteral("요약_Normal"), p.text);
        SCOPED_TRACE(std::string(p.name) + "\n" + text.toStdString());
        ASSERT_FALSE(text.startsWith(QStringLiteral("Error")));
        const QString summary = text.section(QLatin1Char('\n'), 1, 1);
        EXPECT_EQ(summary.count(QStringLiteral("__________")), 2);
        // A wrong choice's word is not one the summary holds already ("town planners … a town's").
        const QSet<QString> own = lower_words(summary);
        const QList<int> answer = answer_numbers(text);
        ASSERT_EQ(answer.size(), 1);
        const QStringList choices = choice_lines(text);
        const QStringList right = choices.value(answer[0] - 1).split(QStringLiteral(" - "));
        for (const QString& choice : choices)
            for (const QString& word : choice.split(QStringLiteral(" - ")))
                if (!right.contains(word)) { EXPECT_FALSE(own.contains(word.toLower())) << word.toStdString(); }
    }
}

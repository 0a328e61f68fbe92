// The same-form item of a teacher's sample, and the question editor's review answers: a new
// explanation of the row's own answer and extra choices from the passage, each on what the
// editor sends of its row.
#include "items_support.h"
#include "main_point_reading.h"
#include "more_passages.h"
#include "third_passages.h"

#include "generation/result_parsers.h"
#include "shared/logging.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::items;
using namespace sorvik::test::teacher_passages;

namespace {

QString sample_of(const QString& question) {
    return QStringLiteral("[Passage]\nA sample passage about something else entirely, with its own words.\n[Question]\n") + question +
           QStringLiteral("\n[Answer]\n②\n[Explanation]\n샘플의 해설.\n\n#Your Passage\n");
}

struct Row {
    QString c, d, e;
};

class ReviewAnswers : public WithEnglishPipeline {
protected:
    // The row a run writes for the server's item.
    Row row_of(const QString& sheet_type, const QString& passage) {
        const generation::ParsedCells cells = generation::process_result_based_on_sheet_type(
            generation::collapse_double_line_breaks(item(sheet_type, passage)), sheet_type, passage, QStringLiteral("7"), false,
            *nlp, rng_, log_);
        return {cells.c.value_or(QString()), cells.d.value_or(QString()), cells.e.value_or(QString())};
    }
    static QString reexplained(const QString& sheet_type, const QString& passage, const Row& row) {
        return dev::items::make_reexplanation({sheet_type, passage, row.c, row.d, row.e, nlohmann::ordered_json::array(), 0});
    }
    static QString extra(const QString& sheet_type, const QString& passage, const Row& row) {
        return dev::items::make_extra_choices({sheet_type, passage, row.c, row.d, row.e, nlohmann::ordered_json::array(), 0});
    }
    std::mt19937 rng_{9};
    Logger log_{QStringLiteral("review-test"), LogLevel::Info, nullptr};
};

}  // namespace

TEST(SameFormItems, TheSamplesQuestionLineTellsTheFormOfTheItemOnTheTeachersPassage) {
    struct Case {
        const char* question;
        const char* in_passage;   // what the item's passage section holds
        const char* in_question;  // what its question section holds after the sample's line
    } cases[] = {
        {"다음 빈칸에 들어갈 말로 가장 적절한 것은?\n① luck\n② persistence\n③ wealth\n④ age\n⑤ speed", "__________", "\n① "},
        {"다음 글의 주제로 가장 적절한 것은?\n① a\n② b\n③ c\n④ d\n⑤ e", "", "\n① how "},
        {"주어진 글 다음에 이어질 글의 순서로 가장 적절한 것은?\n① (A)-(C)-(B)", "\n(A) ", "\n① (A) - (C) - (B)"},
        {"다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?", "①[", ""},
        {"글의 흐름으로 보아, 주어진 문장이 들어가기에 가장 적절한 곳은?", "( ⑤ )", ""},
        {"다음 글의 요지로 가장 적절한 것은?\n① 한국어 선택지\n② 둘째", "", "필자의 주장이다."},
    };
    for (const Case& k : cases) {
        const QString question = QString::fromUtf8(k.question);
        const QString text = item(QStringLiteral("동형문제"), sample_of(question) + kPrinting);
        SCOPED_TRACE(text.toStdString());
        const generation::ParsedCells cells = generation::result가공_동형문제(generation::collapse_double_line_breaks(text));
        ASSERT_FALSE(cells.cannot_cut()) << cells.reason.toStdString();
        const QString passage = capture(text, QStringLiteral("\\[Passage\\]\\n([\\s\\S]*?)\\n\\n\\[Question\\]"));
        const QString asked = capture(text, QStringLiteral("\\[Question\\]\\n([\\s\\S]*?)\\n\\n\\[Answer\\]"));
        EXPECT_TRUE(passage.contains(QString::fromUtf8(k.in_passage)));
        EXPECT_TRUE(passage.contains(QStringLiteral("Gutenberg")) || passage.isEmpty() || asked.contains(QStringLiteral("Gutenberg")));
        EXPECT_TRUE(asked.startsWith(question.section(QLatin1Char('\n'), 0, 0)));
        EXPECT_TRUE(asked.contains(QString::fromUtf8(k.in_question)));
        EXPECT_FALSE(text.contains(QStringLiteral("sample passage")));
        EXPECT_GT(numeral(*cells.d), 0) << cells.d->toStdString();
    }
}

TEST_F(ReviewAnswers, ANewExplanationExplainsTheRowsOwnAnswer) {
    for (const QString& passage : kAll) {
        // A topic row: the explanation names its answer first.
        Row topic = row_of(QStringLiteral("주제_Normal"), passage);
        EXPECT_TRUE(reexplained(QStringLiteral("주제_Normal"), passage, topic).startsWith(QStringLiteral("정답 ") + topic.d));
        // The teacher changed the answer: the explanation follows the row, not the server's first item.
        topic.d = topic.d == QStringLiteral("①") ? QStringLiteral("②") : QStringLiteral("①");
        EXPECT_TRUE(reexplained(QStringLiteral("주제_Normal"), passage, topic).startsWith(QStringLiteral("정답 ") + topic.d));

        // A blank row: choice by choice, the row's answer right and its original named.
        const Row blank = row_of(QStringLiteral("빈칸추론_Normal"), passage);
        const QString analysis = reexplained(QStringLiteral("빈칸추론_Normal"), passage, blank);
        SCOPED_TRACE(analysis.toStdString());
        EXPECT_TRUE(analysis.startsWith(QStringLiteral("1. Option Analysis:\n")));
        const QStringList lines = analysis.split(QLatin1Char('\n')).mid(1);
        ASSERT_EQ(lines.size(), 5);
        const QString original = capture(blank.e, QStringLiteral("Original expression: <(.+)>"));
        for (const QString& line : lines) {
            const bool right = line.startsWith(blank.d);
            EXPECT_EQ(line.contains(QStringLiteral(": 정답. ")), right) << line.toStdString();
            if (right) {
                EXPECT_TRUE(line.contains(original)) << original.toStdString();
            }
        }


        // True/false statements: one line a statement, its verdict the row's.
        const Row facts = row_of(QStringLiteral("내용일치_Normal"), passage);
        const QStringList verdicts = reexplained(QStringLiteral("내용일치_Normal"), passage, facts).split(QLatin1Char('\n'));
        const QStringList expected = facts.d.split(QLatin1Char('\n'));
        ASSERT_EQ(verdicts.size(), expected.size());
        for (int i = 0; i < verdicts.size(); ++i)
            EXPECT_TRUE(verdicts[i].endsWith(expected[i].endsWith(QLatin1Char('T')) ? QStringLiteral("True.") : QStringLiteral("False.")))
                << verdicts[i].toStdString();

        // Several questions: asked again with the row's answers, cut as a run cuts them.
        const Row words = row_of(QStringLiteral("어휘종합_Normal"), passage);
        const generation::ParsedCells again =
            generation::result가공_어휘종합(passage, reexplained(QStringLiteral("어휘종합_Normal"), passage, words));
        EXPECT_EQ(*again.d, words.d);
        EXPECT_EQ(*again.c, words.c);
    }
}

TEST_F(ReviewAnswers, ANewExplanationOfABlankCallsTheOriginalsOppositeItsOpposite) {
    // Blanks whose words have opposites: a teacher's [[ ]] and the further passages' own.
    QStringList passages{QString(kPlastic).replace(QStringLiteral("the most serious threats"), QStringLiteral("[[the most serious threats]]"))};
    for (const auto* p : test::more_passages::kAll) passages << p->text;
    int opposites = 0;
    for (const QString& passage : passages)
        for (int variant = 0; variant < 3; ++variant) {
            const QString type = QStringLiteral("빈칸추론_Normal");
            const QString text = item(type, passage, nlohmann::ordered_json::array(), variant);
            const generation::ParsedCells cells = generation::process_result_based_on_sheet_type(
                generation::collapse_double_line_breaks(text), type, passage, QStringLiteral("7"), false, *nlp, rng_, log_);
            const Row blank{cells.c.value_or(QString()), cells.d.value_or(QString()), cells.e.value_or(QString())};
            const QStringList lines = reexplained(type, passage, blank).split(QLatin1Char('\n')).mid(1);
            SCOPED_TRACE(blank.e.toStdString() + "\n---\n" + lines.join(QLatin1Char('\n')).toStdString());
            for (const QString& first : blank.e.split(QLatin1Char('\n')))
                if (first.contains(QStringLiteral("반대되는 의미"))) {
                    ++opposites;
                    const QString numeral = first.trimmed().left(1);
                    const auto again = std::find_if(lines.begin(), lines.end(), [&numeral](const QString& l) { return l.startsWith(numeral); });
                    ASSERT_NE(again, lines.end()) << first.toStdString();
                    EXPECT_TRUE(again->contains(QStringLiteral("반대"))) << again->toStdString();
                }
        }
    EXPECT_GT(opposites, 0) << "no blank row had the original's opposite among its choices";
}

TEST_F(ReviewAnswers, ExtraChoicesComeFromThePassageAndAreNotTheQuestionsOwn) {
    for (const QString& passage : kAll)
        for (const char* type : {"빈칸추론_Normal", "주제_Normal", "제목_Normal", "요지_Normal", "추론_Normal", "함축의미_Normal"}) {
            const Row row = row_of(QString::fromUtf8(type), passage);
            const QString memo = extra(QString::fromUtf8(type), passage, row);
            SCOPED_TRACE(std::string(type) + "\n" + memo.toStdString());
            ASSERT_TRUE(memo.startsWith(QStringLiteral("[정답 선지]\n- ")));
            ASSERT_TRUE(memo.contains(QStringLiteral("\n[오답 선지]\n- ")));
            for (const QString& line : memo.split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("- "))) {
                    EXPECT_FALSE(choice_lines(row.c).contains(line.mid(2))) << line.toStdString();
                }
        }
    // Statements go on from the question's last number.
    const Row facts = row_of(QStringLiteral("내용일치(한)_Normal"), kPlastic);
    const QStringList added = extra(QStringLiteral("내용일치(한)_Normal"), kPlastic, facts).split(QLatin1Char('\n'));
    ASSERT_EQ(added.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(added[i].contains(QRegularExpression(QStringLiteral("^\\(%1\\) .+ ❮ T / F ❯ - (True|False)$").arg(6 + i))))
            << added[i].toStdString();
}

// Extra choices are of the row's own kind: a blank's phrases, an implied meaning's statements, a
// gist in the gist's frame, a title, a statement of what can be inferred; never a topic's "how …"
// that a row of another type falls back on. Where the passage has no new one, the memo says so.
TEST_F(ReviewAnswers, ExtraChoicesAreOfTheRowsOwnKind) {
    static const QRegularExpression topic_head(QStringLiteral("^(how|why|the fact that) "));
    static const QRegularExpression note(QStringLiteral("^\\(새 (정답|오답) 선지 없음: .+\\)$"));
    QStringList passages(kAll.begin(), kAll.end());
    for (const auto* p : sorvik::test::third_passages::kAll) passages << p->text;
    int rows = 0, without_new_wrong = 0;
    for (const QString& passage : passages)
        for (const char* type : {"빈칸추론_Normal", "함축의미_Normal", "요지_Normal", "제목_Normal", "추론_Normal", "추론불가_Normal"}) {
            const Row row = row_of(QString::fromUtf8(type), passage);
            const QStringList own = choice_lines(row.c);
            const bool own_topics = std::any_of(own.begin(), own.end(), [](const QString& x) { return x.contains(topic_head); });
            const QString memo = extra(QString::fromUtf8(type), passage, row);
            SCOPED_TRACE(std::string(type) + "\n" + row.c.toStdString() + "\n추가선지:\n" + memo.toStdString());
            ASSERT_TRUE(memo.startsWith(QStringLiteral("[정답 선지]\n- ")));
            ++rows;
            without_new_wrong += memo.contains(QStringLiteral("[오답 선지]\n- (새 오답 선지 없음")) ? 1 : 0;
            for (const QString& line : memo.split(QLatin1Char('\n'))) {
                if (!line.startsWith(QStringLiteral("- "))) continue;
                const QString choice = line.mid(2);
                if (choice.contains(note)) continue;
                if (!own_topics) {
                    EXPECT_FALSE(choice.contains(topic_head)) << choice.toStdString();
                }
                if (QString::fromUtf8(type).startsWith(QStringLiteral("요지"))) {
                    EXPECT_TRUE(choice.endsWith(QStringLiteral("라는 것이 필자의 주장이다.")) || choice.startsWith(QStringLiteral("The writer argues that ")))
                        << choice.toStdString();
                }
            }
        }
    // Most rows get new wrong choices of their own kind.
    EXPECT_LE(without_new_wrong * 5, rows);
}

// A new explanation of what can or cannot be inferred calls a statement that denies its sentence
// ("Researchers … did not find the same pattern" of "… found the same pattern") the sentence's
// opposite, not something the passage does not say.
TEST_F(ReviewAnswers, ANewExplanationCallsADeniedSentenceItsOpposite) {
    static const QRegularExpression denial(QStringLiteral("\\b(?:not|never|cannot)\\b|n't\\b"));
    static const QRegularExpression analysed(QStringLiteral("^[①-⑤] (.+?): (.+)$"));
    QStringList passages(kAll.begin(), kAll.end());
    for (const auto* p : sorvik::test::third_passages::kAll) passages << p->text;
    int denied = 0;
    for (const QString& passage : passages) {
        const dev::items::Text text(passage);
        for (const char* type : {"추론_Normal", "추론불가_Normal"}) {
            const Row row = row_of(QString::fromUtf8(type), passage);
            const QString again = reexplained(QString::fromUtf8(type), passage, row);
            SCOPED_TRACE(std::string(type) + "\n" + again.toStdString());
            for (const QString& line : again.split(QLatin1Char('\n'))) {
                const auto m = analysed.match(line);
                if (!m.hasMatch()) continue;
                const QString choice = m.captured(1);
                const int sentence = sorvik::test::reading::closest_sentence(text, choice).first;
                if (sentence < 0 || choice.count(denial) <= text.sentences()[sentence].text.count(denial)) continue;
                ++denied;
                EXPECT_FALSE(m.captured(2).contains(QStringLiteral("본문에서 알 수 없는"))) << line.toStdString();
            }
        }
    }
    EXPECT_GT(denied, 5);
}

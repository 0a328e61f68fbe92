// The development server's items on passages written before its rules for a main point, a
// denial and a swap (unseen_passages.h): on each passage every type at both levels, in a run, its
// re-issues, the mock test, a new explanation and extra choices of its row, makes an item with
// no two equal choices; a keyed answer says what the passage says (a word swapped into it shares
// a Korean meaning with the word it stands for); a denial goes on a verb and never doubles; the
// main-point items follow the sentence a teacher reads as the point; the word table holds words
// with three synonyms and three antonyms; the linking adverbials are found.
#include "items_support.h"
#include "later_passages.h"
#include "main_point_reading.h"
#include "passage_reading_support.h"
#include "teacher_passages.h"
#include "third_passages.h"
#include "unseen_passages.h"

#include "devserver/items_text.h"
#include "generation/result_parsers.h"
#include "shared/constants.h"
#include "shared/logging.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace sorvik;
using namespace sorvik::test::items;
using test::unseen_passages::Passage;
using test::reading::base_forms;
using test::reading::closest_sentence;
using test::reading::content_words;

namespace {

// A teacher's saved sample for the mock test's same-form row.
QString with_sample(const QString& passage) {
    return QStringLiteral("[Passage]\nA sample passage about something else entirely, with its own words.\n[Question]\n"
                          "다음 글의 주제로 가장 적절한 것은?\n① a\n② b\n③ c\n④ d\n⑤ e\n[Answer]\n②\n[Explanation]\n샘플의 해설.\n\n"
                          "#Your Passage\n") +
           passage;
}

// The base forms a word may have, and the Korean meanings the server's list gives them.
QSet<QString> korean_meanings(const QString& word) {
    QSet<QString> out;
    const QString lower = word.toLower();
    QStringList bases{lower};
    for (const char* tag : {"NNS", "VBZ", "VBD", "VBN", "VBG", "JJR", "JJS"}) bases << dev::items::lemmatize(lower, QString::fromLatin1(tag));
    for (const QString& base : bases)
        for (const dev::items::WordClass wc : {dev::items::WordClass::Noun, dev::items::WordClass::Verb, dev::items::WordClass::Adjective,
                                               dev::items::WordClass::Adverb})
            if (const dev::items::KoreanWord* k = dev::items::held_word(base, wc))
                for (const QString& m : k->korean.split(QLatin1Char(','))) out.insert(m.trimmed());
    return out;
}

// The words of a keyed text that the passage does not hold and that share no Korean meaning with a
// word of what the text restates (`source`, the passage's word of a word choice; else the
// passage's sentence it restates): a swap must share one.
QStringList swaps_without_a_shared_meaning(const QString& passage_text, const QString& keyed, const QString& source_text = {}) {
    const dev::items::Text passage(passage_text);
    const QSet<QString> own = source_text.isEmpty() ? base_forms(passage_text) : base_forms(source_text);
    const int source = closest_sentence(passage, keyed).first;
    QStringList out;
    if (source < 0 && source_text.isEmpty()) return {keyed};
    QSet<QString> source_meanings;
    for (const QString& w : content_words(source_text.isEmpty() ? passage.sentences()[source].text : source_text)) source_meanings += korean_meanings(w);
    for (const QString& w : content_words(keyed)) {
        if (own.contains(w) || own.contains(dev::items::lemmatize(w, QStringLiteral("NNS")))) continue;
        if (!korean_meanings(w).intersects(source_meanings)) out << w;
    }
    return out;
}

// A "not" the server put where English has none: before a word its passage uses only as a noun,
// into a clause that already denies, or into a what-clause that is the subject.
QStringList broken_denials(const QString& marked_text, const QString& passage_text) {
    QStringList out;
    // The passage as an item prints it, its marks taken out: a pair "❮ left / right ❯" read as its
    // left word (the passage's, or the keyed one), "ⓐ[…]", "①[…]" and "(1)[…]" as what they mark.
    QString item_text = marked_text;
    item_text.replace(QRegularExpression(QStringLiteral("❮ (?:■ )?([^/❯]+?) / [^❯]*❯")), QStringLiteral("\\1"));
    item_text.remove(QRegularExpression(QStringLiteral("(?:[ⓐ-ⓔ①-⑳]|\\(\\d+\\))\\[|\\]")));
    const dev::items::Text passage(passage_text);
    static const QRegularExpression do_not(QStringLiteral("\\b(?:do|does|did) not (\\w+)"));
    for (auto it = do_not.globalMatch(item_text); it.hasNext();) {
        const auto m = it.next();
        if (passage_text.contains(m.captured(0))) continue;
        const QString word = m.captured(1).toLower();
        bool verb = false, seen = false;
        for (const dev::items::Sentence& s : passage.sentences())
            for (const dev::items::Token& t : s.tokens)
                if (t.lemma.toLower() == word || t.lower == word) {
                    seen = true;
                    verb = verb || t.pos == QLatin1String("VERB") || t.pos == QLatin1String("AUX");
                }
        if (seen && !verb) out << m.captured(0);
    }
    // Two denials in one clause (no comma, semicolon or end mark between them); "a little" and
    // "a few" deny nothing.
    // A table's cell ends a clause: "rarely | 드물게 | not often" is a word and its definition.
    static const QRegularExpression twice(QStringLiteral(
        "\\b(?:not|cannot|\\w+n't)\\b[^,;:.?!|\\n]*?(?<!\\ba )\\b(?:no|never|nothing|none|nobody|hardly|rarely|seldom|little|few)\\b|"
        "\\b(?:no|never|nothing|none|nobody|hardly|rarely|seldom)\\b[^,;:.?!|\\n]*?\\b(?:not|cannot)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // The passage's own two denials of one sentence (whatever an item marks between them) are no fault.
    const QStringList passage_sentences = dev::items::split_sentences(passage_text);
    for (auto it = twice.globalMatch(item_text); it.hasNext();) {
        const QString found = it.next().captured(0);
        const QStringList words = found.toLower().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
        const QRegularExpression both(QStringLiteral("\\b%1\\b.*\\b%2\\b").arg(words.front(), words.back()), QRegularExpression::CaseInsensitiveOption);
        if (std::none_of(passage_sentences.begin(), passage_sentences.end(), [&both](const QString& x) { return both.match(x).hasMatch(); }))
            out << found;
    }
    static const QRegularExpression what_not(QStringLiteral("\\bWhat (?:\\w+ )?(?:do|does|did|is|was|are|were|can) not\\b"));
    // A what-clause the passage itself writes before "is not" (a grammar item may mark its verb) is
    // the passage's.
    QSet<QString> passage_what_nots;
    for (auto it = what_not.globalMatch(passage_text); it.hasNext();) passage_what_nots << it.next().captured(0).section(QLatin1Char(' '), -2);
    for (auto it = what_not.globalMatch(item_text); it.hasNext();) {
        const QString found = it.next().captured(0);
        if (!passage_what_nots.contains(found.section(QLatin1Char(' '), -2))) out << found;
    }
    return out;
}

// What every answer of any type and action must be: made, with no choice twice (an item, not an
// explanation, which names choices without being them), no broken denial.
void expect_sound(const QString& text, const QString& passage, const QString& type, bool choices = true) {
    EXPECT_FALSE(text.trimmed().isEmpty());
    EXPECT_FALSE(text.startsWith(QStringLiteral("Error")));
    EXPECT_FALSE(text.contains(QStringLiteral("문제 미출제")));
    for (const QStringList& group : choices ? test::reading::choice_groups(text) : std::vector<QStringList>{}) {
        QSet<QString> seen;
        for (const QString& choice : group) {
            const QString key = choice.simplified().toLower();
            EXPECT_FALSE(seen.contains(key)) << "twice: " << choice.toStdString();
            seen.insert(key);
        }
    }
    const QStringList broken = broken_denials(text, passage);
    EXPECT_TRUE(broken.isEmpty()) << type.toStdString() << ": " << broken.join(QStringLiteral(" | ")).toStdString();
}

bool connective_type(const QString& type) { return type.startsWith(QStringLiteral("연결어")); }

class UnseenPassages : public WithEnglishPipeline {
protected:
    // On each passage: every type at both levels and three variants, the editor's new explanation
    // and extra choices of the first variant's row, and every row of the mock test.
    template <class P>
    void expect_every_type_level_and_action_sound(const std::vector<const P*>& passages);
    // The row a run writes for an item, as the editor sends it back.
    struct Row {
        QString c, d, e;
    };
    Row row_of(const QString& type, const QString& passage, const QString& text) {
        const generation::ParsedCells cells = generation::process_result_based_on_sheet_type(
            generation::collapse_double_line_breaks(text), type, passage, QStringLiteral("3"), false, *nlp, rng_, log_);
        return {cells.c.value_or(QString()), cells.d.value_or(QString()), cells.e.value_or(QString())};
    }
    std::mt19937 rng_{11};
    Logger log_{QStringLiteral("unseen-test"), LogLevel::Info, nullptr};
};

}  // namespace

template <class P>
void UnseenPassages::expect_every_type_level_and_action_sound(const std::vector<const P*>& passages) {
    for (const P* p : passages) {
        ASSERT_GE(dev::items::Text(p->text).sentence_count(), 8) << p->name;
        for (const char* name : kTypes) {
            const QString type = QString::fromUtf8(name);
            for (int variant = 0; variant < 3; ++variant) {
                const QString text = item(type, p->text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(p->name) + " / " + name + " / " + std::to_string(variant) + "\n" + text.toStdString());
                if (connective_type(type) && p->connectives.isEmpty()) {
                    EXPECT_EQ(text, QStringLiteral("연결어 없음"));
                    continue;
                }
                expect_sound(text, p->text, type);
                if (variant > 0) continue;
                // The editor's two review answers on the row of this item.
                const Row row = row_of(type, p->text, text);
                const dev::items::ReviewRequest review{type, p->text, row.c, row.d, row.e, nlohmann::ordered_json::array(), 0};
                const QString again = dev::items::make_reexplanation(review);
                SCOPED_TRACE("재해설:\n" + again.toStdString());
                expect_sound(again, p->text, type + QStringLiteral(" 재해설"), false);
                const QString extra = dev::items::make_extra_choices(review);
                SCOPED_TRACE("추가선지:\n" + extra.toStdString());
                expect_sound(extra, p->text, type + QStringLiteral(" 추가선지"));
            }
        }
        // The mock test's rows, at Normal and at the Hard level where a row has one.
        for (const QString& row : 실모rows) {
            QStringList levels{QStringLiteral("_Normal")};
            if (실모rows_with_hard_level.contains(row)) levels << QStringLiteral("_Hard");
            for (const QString& level : levels) {
                const QString type = row == QStringLiteral("동형문제") ? QStringLiteral("동형문제_실모") : row + level + QStringLiteral("_실모");
                const QString passage = row == QStringLiteral("동형문제") ? with_sample(p->text) : p->text;
                const QString text = item(type, passage);
                SCOPED_TRACE(std::string(p->name) + " / " + type.toStdString() + "\n" + text.toStdString());
                expect_sound(text, p->text, type);
            }
        }
    }
}

TEST_F(UnseenPassages, EveryTypeLevelAndActionMakesASoundItem) { expect_every_type_level_and_action_sound(test::unseen_passages::kAll); }

// The same on the two sets of passages written after those, each before the rules it tests.
TEST_F(UnseenPassages, EveryTypeLevelAndActionMakesASoundItemOnTheLaterPassages) {
    expect_every_type_level_and_action_sound(test::later_passages::kAll);
}

TEST_F(UnseenPassages, EveryTypeLevelAndActionMakesASoundItemOnTheThirdPassages) {
    expect_every_type_level_and_action_sound(test::third_passages::kAll);
}

TEST(UnseenPassagesPoint, TheMainPointIsTheSentenceATeacherReadsAndItsItemsKeyIt) {
    for (const Passage* p : test::unseen_passages::kAll) {
        SCOPED_TRACE(std::string(p->name) + " (" + p->shape + ")");
        test::reading::expect_items_key_the_point(p->text, p->point);
    }
}

TEST(UnseenPassagesPoint, AWordSwappedIntoAKeyedAnswerSharesAKoreanMeaningWithThePassagesWord) {
    // The keyed texts of each type: a choice keyed right, a statement keyed true, a line called correct.
    auto keyed_texts = [](const QString& type, const QString& made) {
        QStringList out;
        const QList<int> answer = answer_numbers(made);
        const QStringList choices = choice_lines(made);
        if (type.startsWith(QStringLiteral("추론불가"))) {
            for (int i = 0; i < choices.size(); ++i)
                if (!answer.contains(i + 1)) out << choices[i];
        } else if (type.startsWith(QStringLiteral("내용일치"))) {
            const QString questions = made.section(QStringLiteral("Answers:"), 0, 0);
            const QString answers = made.section(QStringLiteral("Answers:"), 1);
            for (int n = 1; n <= 5; ++n)
                if (!capture(answers, QStringLiteral("\\(%1\\) [^\\n]*True\\.").arg(n), 0).isEmpty())
                    out << capture(questions, QStringLiteral("\\(%1\\) ([^\\n]+) ❮").arg(n));
        } else if (type.startsWith(QStringLiteral("어휘2단계"))) {
            // The right word of each pair, with the passage's word after a tab.
            static const QRegularExpression right(QStringLiteral("\\((\\d+)\\)❮ ■ (.+?) / "));
            const QString originals = made.section(QStringLiteral("Original Words:"), 1);
            for (auto it = right.globalMatch(made); it.hasNext();) {
                const auto m = it.next();
                out << m.captured(2) + QLatin1Char('\t') + capture(originals, QStringLiteral("\\(%1\\) (\\S+)").arg(m.captured(1)));
            }
        } else if (type.startsWith(QStringLiteral("밑줄의미"))) {
            // A line called correct, with its underlined part after a tab.
            static const QRegularExpression said(QStringLiteral("^[①-⑤] ([ⓐ-ⓔ]): ‘(.+)’으?로 바꾸어 쓸 수 있다\\.$"),
                                                 QRegularExpression::MultilineOption);
            for (auto it = said.globalMatch(made); it.hasNext();) {
                const auto m = it.next();
                if (!answer.contains(dev::items::circled_number(m.captured(0).front())))
                    out << m.captured(2) + QLatin1Char('\t') + capture(made, m.captured(1) + QStringLiteral("\\[([^\\]]+)\\]"));
            }
        } else if (type.startsWith(QStringLiteral("요약"))) {
            out << made.section(QLatin1Char('\n'), 1, 1).remove(QStringLiteral("(A)__________")).remove(QStringLiteral("(B)__________"));
        } else if (type.startsWith(QStringLiteral("빈칸추론"))) {
            // The blank's key with the passage's own words after a tab.
            for (const int a : answer)
                out << choices.value(a - 1) + QLatin1Char('\t') + capture(made, QStringLiteral("Original expression: <(.+)>"));
        } else {
            for (const int a : answer) out << choices.value(a - 1);
        }
        // The words a restatement of 함축의미's key frames a claim with ("is able to", "ought to",
        // "rather than", "the reason … is that", "compared with", "what makes", "is impossible to")
        // are the key's own, as a frame is, not swaps of the passage's words.
        if (type.startsWith(QStringLiteral("함축의미")))
            for (QString& t : out)
                t.remove(QRegularExpression(QStringLiteral("\\b(?:able|unable|ought|rather|reason|compared|makes|gets|impossible)\\b")));
        // The frames of the topic and main-point choices are the item's, not the passage's.
        for (QString& t : out)
            t.remove(QRegularExpression(QStringLiteral("^(The writer argues that|the fact that|how|why)\\b|라는 것이 필자의 주장이다\\.?"),
                                        QRegularExpression::CaseInsensitiveOption));
        return out;
    };
    const char* const types[] = {"어휘2단계_Normal", "어휘2단계_Hard", "빈칸추론_Normal", "빈칸추론_Hard", "함축의미_Normal", "밑줄의미_Normal",
                                 "주제_Normal",      "제목_Normal",    "요지_Normal",     "추론_Normal",   "추론_Hard",       "추론불가_Normal",
                                 "내용일치_Normal",  "내용일치_Hard",  "요약_Normal"};
    for (const Passage* p : test::unseen_passages::kAll)
        for (const char* name : types)
            for (int variant = 0; variant < 3; ++variant) {
                const QString type = QString::fromUtf8(name);
                const QString made = item(type, p->text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(p->name) + " / " + name + " / " + std::to_string(variant) + "\n" + made.toStdString());
                for (const QString& pair : keyed_texts(type, made)) {
                    const QString keyed = pair.section(QLatin1Char('\t'), 0, 0), source = pair.section(QLatin1Char('\t'), 1);
                    const QStringList foreign = swaps_without_a_shared_meaning(p->text, keyed, source);
                    EXPECT_TRUE(foreign.isEmpty()) << keyed.toStdString() << "\nswapped: " << foreign.join(QStringLiteral(", ")).toStdString();
                }
            }
}

TEST(UnseenPassagesPoint, TheImpliedMeaningsKeyIsNoCopyOfTheBracketedWords) {
    static const QRegularExpression bracketed(QStringLiteral("\\[\\[(.+?)\\]\\]"));
    for (const Passage* p : test::unseen_passages::kAll)
        for (int variant = 0; variant < 3; ++variant) {
            const QString made = item(QStringLiteral("함축의미_Normal"), p->text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(std::string(p->name) + "\n" + made.toStdString());
            const QString underlined = bracketed.match(made).captured(1);
            ASSERT_FALSE(underlined.isEmpty());
            const QList<int> answer = answer_numbers(made);
            ASSERT_EQ(answer.size(), 1);
            const QStringList key = choice_lines(made).value(answer[0] - 1).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList own = underlined.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Its own words with a word or two swapped is no meaning.
            const qsizetype kept = std::count_if(key.begin(), key.end(), [&own](const QString& w) { return own.contains(w); });
            EXPECT_FALSE(std::abs(key.size() - own.size()) <= 1 && kept >= own.size() - 2) << "a copy of: " << underlined.toStdString();
        }
}

TEST(UnseenPassagesPoint, TheSynonymTableHoldsWordsWithThreeSynonymsAndThreeAntonymsForTheQuizzes) {
    // WordNet names three opposites of a sense for few words but adjectives and some verbs, and a
    // word of an unsure sense is left out: the quizzes, which take only words with three of each,
    // get a question on every passage but at most one, five on none.
    int without = 0;
    for (const Passage* p : test::unseen_passages::kAll) {
        const QString table = item(QStringLiteral("동반의어_Normal"), p->text);
        SCOPED_TRACE(std::string(p->name) + "\n" + table.toStdString());
        int full = 0;
        for (const QString& line : table.split(QLatin1Char('\n')).mid(2)) {
            const QStringList cells = line.split(QLatin1Char('|'));
            if (cells.size() < 5) continue;
            const bool three_each = cells[3].split(QLatin1Char(','), Qt::SkipEmptyParts).size() >= 3 &&
                                    cells[4].split(QLatin1Char(','), Qt::SkipEmptyParts).size() >= 3;
            full += three_each ? 1 : 0;
        }
        without += full == 0 ? 1 : 0;
    }
    EXPECT_LE(without, 1);
}

TEST(UnseenPassagesPoint, EveryLinkingAdverbialOfThePassageIsAsked) {
    for (const Passage* p : test::unseen_passages::kAll) {
        const QString normal = item(QStringLiteral("연결어_Normal"), p->text);
        SCOPED_TRACE(std::string(p->name) + "\n" + normal.toStdString());
        if (p->connectives.isEmpty()) {
            EXPECT_EQ(normal, QStringLiteral("연결어 없음"));
            continue;
        }
        for (int k = 0; k < p->connectives.size(); ++k)
            EXPECT_TRUE(normal.contains(QStringLiteral("(%1)[%2]").arg(k + 1).arg(p->connectives[k]))) << p->connectives[k].toStdString();
        EXPECT_FALSE(normal.contains(QStringLiteral("(%1)[").arg(p->connectives.size() + 1)));
    }
}

// The openings where a type still makes no item, by type: each is a fault to mend, and the
// table only shrinks (a type that misses an opening not listed here fails).
const std::map<QString, QStringList>& openings_still_missed() {
    static const std::map<QString, QStringList> missed = [] {
        std::map<QString, QStringList> out;
        auto add = [&out](const char* types, const char* passages) {
            for (const QString& t : QString::fromUtf8(types).split(QLatin1Char(' ')))
                out[t] = QString::fromUtf8(passages).split(QStringLiteral(", "));
        };
        add("어휘1단계_Normal 어휘1단계_Hard 어휘3단계_Normal 어휘3단계_Hard", "wasted school lunches, farming by volcanoes, shared bicycles");
        add("밑줄의미_Normal", "doing two things at once, the use of boredom, waiting in line");
        add("함축의미_Normal", "bamboo roots, doing two things at once, waiting in line, slow travel, the shipping container, a school choir, "
                                "learning to swim, shared bicycles, growing up with two languages");
        add("빈칸추론_Hard", "owls and hawks, wasted school lunches, waiting in line, trees on hot streets, learning to swim");
        add("추론_Normal 추론_Hard", "catching a yawn, bamboo roots, spiders and silkworms, lawns and bees, waiting in line, learning to swim, "
                                    "shared bicycles, growing up with two languages");
        add("추론불가_Normal", "what a map leaves out");
        add("추론불가_Hard", "what a map leaves out, trees on hot streets");
        add("요지_Normal", "what a map leaves out, colds and cold weather, a tea shop that grew, remembering dreams, a school choir, "
                           "growing up with two languages");
        add("어휘종합_Normal", "light at night, doing two things at once, spiders and silkworms, learning to swim, shared bicycles");
        return out;
    }();
    return missed;
}

// The opening sentences of each passage: four for every type, five for an order of four parts,
// six for an insertion among five gaps. Every type makes a sound item there, at three variants.
template <class P>
void expect_an_item_on_every_opening(const std::vector<const P*>& passages) {
    auto opening = [](const QString& text, int n) { return QStringList(dev::items::split_sentences(text).mid(0, n)).join(QLatin1Char(' ')); };
    for (const char* name : kTypes) {
        const QString type = QString::fromUtf8(name);
        const int floor = type.startsWith(QStringLiteral("삽입")) ? 6 : type == QStringLiteral("순서_Hard") ? 5 : 4;
        const auto known = openings_still_missed().find(type);
        for (const P* p : passages) {
            const QString passage = opening(p->text, floor);
            if (known != openings_still_missed().end() && known->second.contains(QString::fromUtf8(p->name))) {
                bool made = true;
                for (int variant = 0; variant < 3; ++variant) {
                    const QString text = item(type, passage, nlohmann::ordered_json::array(), variant);
                    made = made && !text.trimmed().isEmpty() && !text.startsWith(QStringLiteral("Error")) &&
                           !text.contains(QStringLiteral("문제 미출제"));
                }
                EXPECT_FALSE(made) << p->name << " / " << name << " makes its item now: take it off the table";
                continue;
            }
            for (int variant = 0; variant < 3; ++variant) {
                const QString text = item(type, passage, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(p->name) + " / " + name + " / " + std::to_string(variant) + "\n" + text.toStdString());
                if (connective_type(type) && dev::items::connectives(dev::items::Text(passage)).empty()) {
                    EXPECT_EQ(text, QStringLiteral("연결어 없음"));
                    continue;
                }
                expect_sound(text, passage, type);
            }
        }
    }
}

TEST(UnseenPassagesOpenings, EveryTypeMakesAnItemOnTheShortestPassageItsFormTakes) {
    expect_an_item_on_every_opening(test::unseen_passages::kAll);
}

TEST(UnseenPassagesOpenings, EveryTypeMakesAnItemOnTheLaterPassagesOpenings) { expect_an_item_on_every_opening(test::later_passages::kAll); }

TEST(UnseenPassagesOpenings, EveryTypeMakesAnItemOnTheThirdPassagesOpenings) { expect_an_item_on_every_opening(test::third_passages::kAll); }

TEST(UnseenPassagesPoint, NoWrongChoiceOfAMainPointItemSaysOnlyWordsOfTheRightOne) {
    // A choice cut short before the word that makes it wrong ("… Gives the Mind the Quiet Space"
    // beside "… Gives the Mind the Quiet Space It Needs to Create") is a second right answer.
    static const QRegularExpression korean_frame(QStringLiteral("^‘(.*)’라는 것이 필자의 주장이다\\.$"));
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}']+"));
    auto words_of = [](QString choice) {
        if (const auto m = korean_frame.match(choice); m.hasMatch()) choice = m.captured(1);
        const QStringList words = choice.toLower().split(apart, Qt::SkipEmptyParts);
        return QSet<QString>(words.begin(), words.end());
    };
    for (const Passage* p : test::unseen_passages::kAll)
        for (const char* type : {"요지_Normal", "주제_Normal", "제목_Normal"})
            for (int variant = 0; variant < 3; ++variant) {
                const QString made = item(QString::fromUtf8(type), p->text, nlohmann::ordered_json::array(), variant);
                SCOPED_TRACE(std::string(p->name) + " " + type + "\n" + made.toStdString());
                const QList<int> answer = answer_numbers(made);
                ASSERT_EQ(answer.size(), 1);
                const QStringList choices = choice_lines(made);
                const QSet<QString> right = words_of(choices.value(answer[0] - 1));
                for (int i = 0; i < choices.size(); ++i) {
                    if (i != answer[0] - 1) {
                        EXPECT_FALSE(right.contains(words_of(choices[i]))) << choices[i].toStdString();
                    }
                }
            }
}

namespace {

// The part of a sentence that claims: after a turn (", but", ", yet") the clause turned to.
QString claiming_part(const QString& sentence) {
    static const QRegularExpression turn(QStringLiteral(", (?:but|yet) "));
    const auto m = turn.match(sentence);
    return m.hasMatch() ? sentence.mid(m.capturedEnd(0)) : sentence;
}

// The content words of `sentence` that `text` carries: the word or its base form, or a word of a
// Korean meaning in common with it (a swap the list allows).
std::pair<int, int> carried(const QString& text, const QString& sentence) {
    const QSet<QString> mine = base_forms(text);
    QSet<QString> meanings;
    for (const QString& w : content_words(text)) meanings += korean_meanings(w);
    int kept = 0, all = 0;
    for (const QString& w : content_words(sentence)) {
        ++all;
        const bool same = mine.contains(w) || mine.contains(dev::items::lemmatize(w, QStringLiteral("NNS"))) ||
                          std::any_of(base_forms(w).begin(), base_forms(w).end(), [&mine](const QString& b) { return mine.contains(b); });
        kept += same || korean_meanings(w).intersects(meanings) ? 1 : 0;
    }
    return {kept, all};
}

// Whether a key reads as one claim a teacher writes: no cleft around a copula, a gerund or a subject
// that holds a clause or an adverb of its own ("it is the lesson of his choir that is that …",
// "it is learning to swim that begins …", "it is travellers who try to do everything often that
// remember …"), no comparison whose subject
// was a relative clause's head left behind ("… weighs more than a bird that"), no clause opened by
// a question word and closed without its mark, and no word that leans on what follows at its end.
bool reads_as_one_clause(const QString& key) {
    static const QRegularExpression cleft_copula(QStringLiteral("^it is .+ that (?:is|are|was|were)\\b"));
    static const QRegularExpression cleft_clause(QStringLiteral("^it is (?:[a-z]+ing\\b|[^,]*\\b(?:who|which|that|often|usually|normally|simply|even|no longer|"
                                                                "named|called)\\b)[^,]* that "));
    static const QRegularExpression that_is_that(QStringLiteral("\\bthat (?:is|are|was|were) that\\b"));
    static const QRegularExpression left_behind(QStringLiteral("\\b(?:that|who|which|than|a|an|the|of|to)$"));
    static const QRegularExpression question(QStringLiteral("(?:^|, )(?:why|how|what|where|when|who) (?:is|are|was|were|do|does|did)\\b"));
    return !cleft_copula.match(key).hasMatch() && !cleft_clause.match(key).hasMatch() && !that_is_that.match(key).hasMatch() &&
           !left_behind.match(key).hasMatch() && !question.match(key).hasMatch();
}

// Whether a key is its sentence with one word or short phrase swapped ("is able to" for "can",
// "ought to" for "should"): a run of the sentence's words, the same before and after one change of
// at most three words on either side. That says the sentence again rather than in other words; a
// part moved ("compared with …, X …") or a clause turned round is no such change.
bool one_place_changed(const QString& key, const QString& sentence) {
    const QStringList k = word_run(key), s = word_run(sentence);
    const qsizetype n = k.size(), m = s.size();
    for (qsizetype p = 0; p < m; ++p) {
        qsizetype prefix = 0;
        while (prefix < n && p + prefix < m && k[prefix] == s[p + prefix]) ++prefix;
        for (qsizetype e = p; e <= m; ++e) {
            qsizetype suffix = 0;
            while (suffix < n - prefix && e - suffix > p + prefix && k[n - 1 - suffix] == s[e - 1 - suffix]) ++suffix;
            const qsizetype added = n - prefix - suffix, replaced = (e - suffix) - (p + prefix);
            if (added <= 3 && replaced <= 3 && added + replaced > 0) return true;
        }
    }
    return false;
}

struct PointPassage {
    std::string name;
    QString text;
    int point;  // -1 where no teacher named it
};

std::vector<PointPassage> point_passages() {
    std::vector<PointPassage> out;
    for (const auto* p : test::later_passages::kAll) out.push_back({p->name, p->text, p->point});
    for (const auto* p : test::unseen_passages::kAll) out.push_back({p->name, p->text, p->point});
    for (const auto* p : test::third_passages::kAll) out.push_back({p->name, p->text, p->point});
    // The teacher passages' points as a teacher reads them: kEffort's closing "Therefore …",
    // kPlastic's opening claim and kPrinting's opening sentence (its "As a result" tells one event of
    // the history).
    out.push_back({"teacher passage kEffort", test::teacher_passages::kEffort, 5});
    out.push_back({"teacher passage kPlastic", test::teacher_passages::kPlastic, 0});
    out.push_back({"teacher passage kPrinting", test::teacher_passages::kPrinting, 0});
    return out;
}

}  // namespace

TEST(UnseenPassagesPoint, TheImpliedMeaningBracketsThePointAndKeysItRestated) {
    for (const PointPassage& p : point_passages())
        for (int variant = 0; variant < 2; ++variant) {
            const QString made = item(QStringLiteral("함축의미_Normal"), p.text, nlohmann::ordered_json::array(), variant);
            SCOPED_TRACE(p.name + " / " + std::to_string(variant) + "\n" + made.toStdString());
            const auto read = implied_read(made);
            ASSERT_TRUE(read) << "no item of one expression, one key and five choices";
            const QStringList& choices = read->choices;
            EXPECT_EQ(QSet<QString>(choices.begin(), choices.end()).size(), 5);
            const QStringList sentences = dev::items::split_sentences(p.text);
            // The bracketed sentence of the item, its marks taken out.
            QString own;
            for (const QString& s : dev::items::split_sentences(made.section(QStringLiteral("\nWhich of the"), 0, 0))) {
                if (s.contains(QStringLiteral("[["))) own = QString(s).remove(QStringLiteral("[[")).remove(QStringLiteral("]]"));
            }
            ASSERT_TRUE(sentences.contains(own)) << own.toStdString();
            if (p.point >= 0) {
                EXPECT_EQ(own.toStdString(), sentences[p.point].toStdString()) << "the expression is no phrase of the point";
            }
            const QString key = choices[read->key];
            // The key says the sentence's claim: most of its content words, in other words.
            const auto [kept, all] = carried(key, claiming_part(own));
            EXPECT_GT(kept * 2, all) << key.toStdString() << " carries " << kept << " of " << all;
            for (const QString& s : sentences) EXPECT_FALSE(near_run(key, s)) << "the key is the passage's words: " << s.toStdString();
            EXPECT_TRUE(reads_as_one_clause(key)) << "the key is no clause a teacher reads: " << key.toStdString();
            EXPECT_FALSE(one_place_changed(key, own)) << "the key changes one word of its sentence: " << key.toStdString();
            // No wrong choice is a claim the passage makes as it stands, nor a turn that breaks its
            // clause: a denial on an aside ("the key, they do not say, is …"), "not A but B" left as
            // "A but B".
            static const QRegularExpression aside(QStringLiteral(", (?:it|they) (?:does|do) not (?:seem|say),"));
            static const QRegularExpression not_but(QStringLiteral("\\bnot\\b[^,.;]*\\bbut\\b"));
            for (int i = 0; i < choices.size(); ++i) {
                EXPECT_FALSE(aside.match(choices[i]).hasMatch()) << choices[i].toStdString();
                const bool contrast = std::any_of(sentences.begin(), sentences.end(), [&](const QString& s) {
                    return not_but.match(s).hasMatch() && near_run(QString(choices[i]).remove(QStringLiteral("not ")), QString(s).remove(QStringLiteral("not ")));
                });
                EXPECT_FALSE(contrast && !not_but.match(choices[i]).hasMatch() && choices[i].contains(QStringLiteral(" but ")))
                    << "a contrast without its denial: " << choices[i].toStdString();
                if (i == read->key) continue;
                // A wrong choice stands alone: no "it" or "they" opening it for what another sentence named.
                static const QRegularExpression pronoun_subject(
                    QStringLiteral("^(?:it|they|he|she) (?!(?:is|was) (?:true|false|often|commonly|widely|generally|said|believed|thought)\\b)"));
                EXPECT_FALSE(pronoun_subject.match(choices[i]).hasMatch()) << "a wrong choice names nothing: " << choices[i].toStdString();
                if (reported_belief(choices[i], p.text)) continue;
                for (const QString& s : sentences)
                    EXPECT_FALSE((QLatin1Char(' ') + word_run(s).join(QLatin1Char(' ')) + QLatin1Char(' '))
                                     .contains(QLatin1Char(' ') + word_run(choices[i]).join(QLatin1Char(' ')) + QLatin1Char(' ')))
                        << "a wrong choice the passage says: " << choices[i].toStdString();
            }
        }
}

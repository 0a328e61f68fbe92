// What the item tests share: asking the development server's builders for an item, and reading
// the pieces of its answer back.
#pragma once

#include "teacher_passages.h"

#include "support/qt_print.h"

#include "support/english_pipeline.h"

#include "devserver/items.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace sorvik::test::items {

// Every sheet type of Make Questions and its materials at each level it has.
inline const char* const kTypes[] = {
    "어휘1단계_Normal", "어휘1단계_Hard", "어휘2단계_Normal", "어휘2단계_Hard", "어휘3단계_Normal", "어휘3단계_Hard", "밑줄의미_Normal",
    "함축의미_Normal", "무관한문장_Normal", "무관한문장_Hard", "내용일치_Normal", "내용일치_Hard", "내용일치(한)_Normal",
    "내용일치(한)_Hard", "빈칸추론_Normal", "빈칸추론_Hard", "추론_Normal", "추론_Hard", "추론불가_Normal", "추론불가_Hard",
    "순서_Normal", "순서_Hard", "삽입_Normal", "주제_Normal", "제목_Normal", "요지_Normal", "연결어_Normal", "연결어_Hard",
    "요약_Normal", "어법1단계_Normal", "어법2단계_Normal", "어법2단계_Hard", "빈칸암기_Normal", "빈칸암기_Hard", "어휘종합_Normal",
    "내용종합_Normal", "영작1_Normal", "영작1_Hard", "영작2_Normal", "영작2_Hard", "동반의어_Normal", "영영정의_Normal",
    "요약문_Normal"};

// The words of a text in lower case, without its marks.
inline QStringList word_run(const QString& text) {
    static const QRegularExpression apart(QStringLiteral("[^\\p{L}\\d']+"));
    return text.toLower().split(apart, Qt::SkipEmptyParts);
}

// Whether `text` is a run of the words of `within` with at most one word changed.
inline bool near_run(const QString& text, const QString& within) {
    const QStringList said = word_run(within), own = word_run(text);
    for (qsizetype i = 0; !own.isEmpty() && i + own.size() <= said.size(); ++i) {
        int differ = 0;
        for (qsizetype k = 0; k < own.size(); ++k) differ += said[i + k] == own[k] ? 0 : 1;
        if (differ <= 1) return true;
    }
    return false;
}

// Whether a choice is what the passage reports people to believe or say ("Many people believe
// that …", "It is often said that …"): the passage does not claim it, it turns from it.
inline bool reported_belief(const QString& choice, const QString& passage) {
    static const QRegularExpression view(QStringLiteral("(?:believe|think|say|assume|said|believed|thought|assumed) that ([^.]+)\\."),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = view.globalMatch(passage); it.hasNext();)
        if (near_run(choice, it.next().captured(1))) return true;
    return false;
}

inline QString item(const QString& sheet_type, const QString& passage, const nlohmann::ordered_json& option = nlohmann::ordered_json::array(),
                    int variant = 0, const QString& prompt = {}) {
    return dev::items::make_item({sheet_type, passage, prompt, option, variant});
}

inline nlohmann::ordered_json option(int normal_min, int normal_max, int hard_min, int hard_max, int mode) {
    return {{"normal_min_val", std::to_string(normal_min)}, {"normal_max_val", std::to_string(normal_max)},
            {"hard_min_val", std::to_string(hard_min)},     {"hard_max_val", std::to_string(hard_max)},
            {"mode", mode}};
}

// The text with its runs of white space made single blanks, trimmed.
inline QString plain(const QString& s) { return s.simplified(); }

// The first capture of a pattern in a text, empty when it does not match.
inline QString capture(const QString& text, const QString& pattern, int n = 1) {
    return QRegularExpression(pattern).match(text).captured(n);
}

// The circled numeral's number (① → 1), 0 for anything else.
inline int numeral(const QString& s) {
    const int u = s.isEmpty() ? 0 : s.front().unicode();
    return u >= 0x2460 && u <= 0x2473 ? u - 0x2460 + 1 : 0;
}

// The numerals after "Answer:" (a blank and commas between them allowed), as numbers.
inline QList<int> answer_numbers(const QString& text) {
    QList<int> out;
    const QString line = capture(text, QStringLiteral("Answer:([^\\n]*)"));
    for (const QChar c : line)
        if (numeral(QString(c))) out << numeral(QString(c));
    return out;
}

// The choice lines "① …" of a question (the text before "Answer:"), without their numerals.
inline QStringList choice_lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.section(QRegularExpression(QStringLiteral("\n+Answer:")), 0, 0).split(QLatin1Char('\n')))
        if (numeral(line.trimmed()) && numeral(line.trimmed()) <= 5) out << line.trimmed().mid(1).trimmed();
    return out;
}

// A 함축의미 item as the tests read it: its bracketed expression, its choices and the key's index;
// nullopt unless it has one expression, one key and five choices.
struct ImpliedRead {
    QString expression;
    QStringList choices;
    int key = -1;
};
inline std::optional<ImpliedRead> implied_read(const QString& made) {
    static const QRegularExpression bracketed(QStringLiteral("\\[\\[(.+?)\\]\\]"));
    ImpliedRead read{bracketed.match(made).captured(1), choice_lines(made), -1};
    const QList<int> answer = answer_numbers(made);
    if (read.expression.isEmpty() || answer.size() != 1 || read.choices.size() != 5) return std::nullopt;
    read.key = answer[0] - 1;
    return read;
}

inline int word_count(const QString& s) { return static_cast<int>(s.split(QLatin1Char(' '), Qt::SkipEmptyParts).size()); }

// The numbered marks of an item ("③<word>", "③[word]": the numeral, then the word) written back
// as the passage has them: a mark whose number is an answer takes the correction the item gives
// for that numeral, which must differ from the wrong word it replaces; the others keep their own
// word. `count` receives the number of marks.
inline QString without_numbered_marks(QString text, const QRegularExpression& mark, const QList<int>& answers,
                                      const std::function<QString(const QString& numeral)>& correction, int* count) {
    *count = 0;
    for (auto m = mark.match(text); m.hasMatch(); m = mark.match(text)) {
        QString word = m.captured(2);
        if (answers.contains(numeral(m.captured(1)))) {
            const QString right = correction(m.captured(1));
            EXPECT_FALSE(right.isEmpty()) << m.captured(0).toStdString();
            EXPECT_NE(right, word);
            word = right;
        }
        text.replace(m.capturedStart(0), m.capturedLength(0), word);
        ++*count;
    }
    return text;
}

// The program's English pipeline, which the 영작1 parser tags with.
class WithEnglishPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        nlp = english_pipeline(&error);
        ASSERT_NE(nlp, nullptr) << "the English pipeline did not load: " << error.toStdString();
    }
    const platform::NlpPipeline* nlp = nullptr;
};

}  // namespace sorvik::test::items

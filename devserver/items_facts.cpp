// True/false items on the passage's facts: five statements, in English (내용일치) or in Korean
// frames around the passage's words (내용일치(한)), some restating a sentence and the others
// turning one of its facts, and several four-choice questions on its content (내용종합).
#include "devserver/items_builders.h"

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// Five statements with two or three true ones (never none or all: the mock test's question
// asks for the true or the false ones by their number).
std::vector<Statement> five_statements(const ItemContext& c) {
    const int first = 2 + c.rng.below(2);
    for (const int trues : {first, 5 - first, 4, 1}) {
        std::vector<Statement> list = statements(c, trues, 5 - trues);
        if (list.size() == 5) {
            c.rng.shuffle(list);
            return list;
        }
    }
    return {};
}

QString vocabulary_block(const Text& text) {
    QStringList lemmas;
    for (int i = 0; i < text.sentence_count(); ++i) lemmas << known_lemmas(text, i);
    QString line = vocabulary_line(lemmas);
    line.remove(QStringLiteral("[어휘] "));
    return line.isEmpty() ? QString() : QStringLiteral("\n\n[어휘]\n") + line;
}

QString statement_text(const Statement& s, bool korean, int n) { return korean ? korean_statement(s.text, n) : s.text; }

QString reason_text(const Text& text, const Statement& s, bool korean) {
    const QString source = quoted(text.sentences()[s.sentence].text, 12);
    if (korean)
        return s.true_ ? QStringLiteral("본문에서 ‘%1’라고 했으므로 True.").arg(source)
                       : QStringLiteral("본문에서는 ‘%1’라고 했으므로 False.").arg(source);
    const QString said = claim_clause(text, s.sentence);
    return s.true_ ? QStringLiteral("The passage says that %1. True.").arg(said)
                   : QStringLiteral("The passage says that %1, which the statement turns around. False.").arg(said);
}

QString true_false_item(const ItemContext& c, bool korean) {
    const std::vector<Statement> list = five_statements(c);
    if (list.size() != 5) return kErrorText;
    QStringList questions, answers;
    for (int i = 0; i < 5; ++i) {
        questions << QStringLiteral("(%1) %2 ❮ T / F ❯").arg(i + 1).arg(statement_text(list[i], korean, i));
        answers << QStringLiteral("(%1) %2").arg(i + 1).arg(reason_text(c.text, list[i], korean));
    }
    return QStringLiteral("Questions:\n") + questions.join(QLatin1Char('\n')) + QStringLiteral("\n\nAnswers:\n") +
           answers.join(QLatin1Char('\n')) + vocabulary_block(c.text);
}

// One four-choice question on the facts: `trues` restated sentences and the rest turned, the
// odd one out the answer; statements that no question before (`used`) printed, where there are enough.
bool fact_question(const ItemContext& c, int trues, QStringList& choices, int& answer, QString& why, QStringList& used) {
    std::vector<Statement> list = statements(c, trues, 4 - trues, used);
    if (list.size() != 4) list = statements(c, trues, 4 - trues);
    if (list.size() != 4) return false;
    for (const Statement& s : list) used << s.text;
    c.rng.shuffle(list);
    const bool want_true = trues == 1;
    choices.clear();
    for (int i = 0; i < 4; ++i) {
        choices << list[i].text;
        if (list[i].true_ == want_true) {
            answer = i;
            why = QStringLiteral("본문의 ‘%1’%2.")
                      .arg(quoted(c.text.sentences()[list[i].sentence].text, 10),
                           want_true ? QStringLiteral("와 일치한다") : QStringLiteral("와 반대되는 내용이다"));
        }
    }
    return true;
}

}  // namespace

QString korean_statement(const QString& statement, int n) {
    // The server writes no Korean of its own: a short Korean frame around the passage's words.
    const QString claim = claim_of(statement);
    switch (n % 3) {
        case 0: return QStringLiteral("글에서 ‘%1’라고 했다.").arg(claim);
        case 1: return QStringLiteral("필자는 ‘%1’라고 말한다.").arg(claim);
        default: return QStringLiteral("본문에 ‘%1’라는 내용이 나온다.").arg(claim);
    }
}

QString build_내용일치(const ItemContext& c) { return true_false_item(c, false); }
QString build_내용일치한(const ItemContext& c) { return true_false_item(c, true); }

QString build_내용종합(const ItemContext& c) {
    QStringList questions, answers, explanations;
    auto add = [&](const QString& stem, const QStringList& choices, int answer, const QString& why) {
        const int n = static_cast<int>(questions.size()) + 1;
        questions << QStringLiteral("(%1) %2\n%3").arg(n).arg(stem, numbered_choices(choices));
        answers << QStringLiteral("(%1) %2").arg(n).arg(circled(answer + 1));
        explanations << QStringLiteral("(%1) %2").arg(n).arg(why);
    };
    QStringList choices;
    int answer = 0;
    QString why;
    QStringList used;
    if (fact_question(c, 1, choices, answer, why, used)) add(QStringLiteral("윗글의 내용과 일치하는 것은?"), choices, answer, why);
    if (fact_question(c, 3, choices, answer, why, used)) add(QStringLiteral("윗글의 내용과 일치하지 않는 것은?"), choices, answer, why);
    const ChoiceItem topic = topic_item(c);
    if (topic.valid()) {
        // Four of the five topics: the right one and three wrong ones.
        QStringList four{topic.choices[topic.answers.front()]};
        for (int i = 0; i < topic.choices.size() && four.size() < 4; ++i)
            if (i != topic.answers.front()) four << topic.choices[i];
        const auto [order, right] = shuffled_with_answer(four, c.rng);
        add(QStringLiteral("윗글의 주제로 가장 적절한 것은?"), order, right, topic.reasons[topic.answers.front()].mid(4));
    }
    if (questions.size() < 2) return kErrorText;
    return questions.join(QLatin1Char('\n')) + QStringLiteral("\n\nAnswers:\n") + answers.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nExplanations:\n") + explanations.join(QLatin1Char('\n'));
}

}  // namespace sorvik::dev::items

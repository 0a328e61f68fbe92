// The same-form item (동형문제): a question of the form of the teacher's sample, on the
// teacher's passage. The sample's question line tells the form (a blank, a topic, an order,
// …); the item is that type's item written in the sample's sections, under the sample's own
// question line.
#include "devserver/items_builders.h"

#include <QRegularExpression>

namespace sorvik::dev::items {

namespace {

struct Sample {
    QString passage, question, answer, explanation;
};

Sample read_sample(const QString& text) {
    Sample s;
    QString* current = nullptr;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QStringLiteral("[Passage]"))) current = &s.passage;
        else if (t.startsWith(QStringLiteral("[Question]"))) current = &s.question;
        else if (t.startsWith(QStringLiteral("[Answer]"))) current = &s.answer;
        else if (t.startsWith(QStringLiteral("[Explanation]"))) current = &s.explanation;
        else if (current) *current += line + QLatin1Char('\n');
    }
    s.passage = s.passage.trimmed();
    s.question = s.question.trimmed();
    return s;
}

// The sample's question line: its first line that is no choice.
QString instruction_of(const Sample& s) {
    for (const QString& line : s.question.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !circled_number(t.front())) return t;
    }
    return {};
}

bool korean_choices(const Sample& s) {
    static const QRegularExpression hangul(QStringLiteral("[가-힣]"));
    for (const QString& line : s.question.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && circled_number(t.front()) && hangul.match(t).hasMatch()) return true;
    }
    return false;
}

QString sections(const QString& passage, const QString& question, const QString& answer, const QString& explanation) {
    return QStringLiteral("[Passage]\n%1\n\n[Question]\n%2\n\n[Answer]\n%3\n\n[Explanation]\n%4")
        .arg(passage, question, answer, explanation);
}

QString explanation_of(const ChoiceItem& item) {
    if (!item.explanation.isEmpty() && item.choices_in_passage) return item.explanation;
    QStringList lines;
    for (int i = 0; i < item.choices.size(); ++i) lines << circled(i + 1) + QStringLiteral(": ") + item.reasons.value(i);
    return lines.join(QLatin1Char('\n'));
}

// The grammar form: the 어법2단계 item cut into its parts.
QString grammar_form(const ItemContext& c, const QString& instruction) {
    const QString item = build_어법2단계(c);
    const qsizetype cut = item.indexOf(QStringLiteral("\n밑줄 친 부분 중"));
    static const QRegularExpression answer(QStringLiteral("Answer: (\\S+)\\nOriginal form: (.+)$"));
    const auto m = answer.match(item);
    if (cut < 0 || !m.hasMatch()) return kErrorText;
    return sections(item.left(cut), instruction, m.captured(1),
                    QStringLiteral("%1의 밑줄 친 부분은 %2%3 고쳐야 어법에 맞다.")
                        .arg(m.captured(1), m.captured(2), particle(m.captured(2), QStringLiteral("으로"), QStringLiteral("로"))));
}

// A blank of the length of an ordinary blank question (the same-form type has no option of its own).
ChoiceItem blank_phrase_item(const ItemContext& c) {
    ItemContext blank = c;
    blank.options = Options{};
    return blank_item(blank);
}

}  // namespace

QString build_동형문제(const ItemContext& c) {
    const Sample sample = read_sample(c.sample);
    const QString& form = sample.question;
    auto has = [&form](const char* word) { return form.contains(QString::fromUtf8(word)); };
    QString instruction = instruction_of(sample);
    if (has("어법")) return grammar_form(c, instruction.isEmpty() ? QStringLiteral("다음 글의 밑줄 친 부분 중, 어법상 틀린 것은?") : instruction);
    ChoiceItem item;
    if (has("순서")) item = order_item(c);
    else if (has("주어진 문장") || has("들어가기에")) item = insertion_item(c);
    else if (has("관계 없는") || has("무관한")) item = irrelevant_item(c);
    else if (has("함축") || has("의미하는 바")) item = implied_item(c);
    else if (has("빈칸")) item = blank_phrase_item(c);
    else if (has("제목")) item = title_item(c);
    else if (has("주제")) item = topic_item(c);
    else if (has("요지") || has("주장")) item = gist_item(c, korean_choices(sample));
    else if (has("추론") || has("일치")) item = inference_item(c, has("없는") || has("않는"), 1);
    else item = blank_phrase_item(c);
    if (!item.valid()) return kErrorText;
    if (instruction.isEmpty()) instruction = item.stem;
    QString passage = item.passage;
    if (passage.isEmpty()) passage = c.text.paragraph();
    const QString question = item.choices_in_passage ? instruction : instruction + QLatin1Char('\n') + numbered_choices(item.choices);
    return sections(passage, question, item.answer_numerals(), explanation_of(item));
}

}  // namespace sorvik::dev::items

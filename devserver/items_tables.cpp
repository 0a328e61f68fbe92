// Materials on the passage: the word tables of its important words (synonyms and antonyms,
// English definitions), a summary sheet (topics and summaries), and the item of a teacher's
// own prompt. A table asked for with "[수동]" lists the teacher's words.
#include "devserver/items_builders.h"

#include <algorithm>

namespace sorvik::dev::items {

namespace {

struct TableWord {
    QString word;
    QString korean;
    const LexEntry* entry = nullptr;
};

// The table's words: the teacher's when listed, else the passage's important words the word
// list knows (its key words first, then longer words), in passage order.
std::vector<TableWord> table_words(const ItemContext& c, const std::function<bool(const LexEntry&)>& keep, int count) {
    std::vector<TableWord> out;
    if (!c.marks.manual_words.isEmpty()) {
        for (int i = 0; i < c.marks.manual_words.size(); ++i) {
            const QString w = c.marks.manual_words[i];
            const LexEntry* e = lookup(w.toLower());
            if (!e) e = lookup(lemmatize(w, QStringLiteral("NNS")));
            QString korean = c.marks.manual_meanings.value(i);
            if (korean.isEmpty()) korean = e ? e->korean : QStringLiteral("(뜻 입력 필요)");
            out.push_back({w, korean, e});
        }
        return out;
    }
    std::vector<WordSlot> slots = known_words(c.text, keep);
    const QStringList keys = c.text.key_lemmas(8);
    std::vector<std::pair<int, int>> ranked;  // (rank, index)
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const int key = keys.indexOf(slots[i].entry->word);
        ranked.emplace_back(key >= 0 ? key : 100 - static_cast<int>(slots[i].entry->word.size()), i);
    }
    std::stable_sort(ranked.begin(), ranked.end());
    if (static_cast<int>(ranked.size()) > count) ranked.resize(count);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [rank, i] : ranked) out.push_back({slots[i].entry->word, slots[i].entry->korean, slots[i].entry});
    return out;
}

QString cell(const QStringList& words) { return words.isEmpty() ? QStringLiteral("-") : words.mid(0, 3).join(QStringLiteral(", ")); }

}  // namespace

QString build_동반의어(const ItemContext& c) {
    const std::vector<TableWord> words = table_words(
        c, [](const LexEntry& e) { return e.synonyms.size() >= 3 && e.antonyms.size() >= 3; }, 8);
    if (words.empty()) return kErrorText;
    QStringList lines{QStringLiteral("| English Word | Korean Translation | Synonyms | Antonyms |"), QStringLiteral("|---|---|---|---|")};
    for (const TableWord& w : words)
        lines << QStringLiteral("| %1 | %2 | %3 | %4 |")
                     .arg(w.word, w.korean, cell(w.entry ? w.entry->synonyms : QStringList()),
                          cell(w.entry ? w.entry->antonyms : QStringList()));
    return lines.join(QLatin1Char('\n'));
}

QString build_영영정의(const ItemContext& c) {
    const std::vector<TableWord> words = table_words(c, [](const LexEntry& e) { return !e.definition.isEmpty(); }, 8);
    if (words.empty()) return kErrorText;
    QStringList lines{QStringLiteral("| English Word | Korean Translation | English Definition |"), QStringLiteral("|---|---|---|")};
    for (const TableWord& w : words)
        lines << QStringLiteral("| %1 | %2 | %3 |")
                     .arg(w.word, w.korean, w.entry ? w.entry->definition : QStringLiteral("(정의 입력 필요)"));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The passage's key words with their Korean meanings: "노력(effort)".
QStringList korean_keys(const Text& text, int n) {
    QStringList out;
    for (const QString& k : text.key_lemmas(n * 2)) {
        const LexEntry* e = lookup(k);
        if (!e) continue;
        out << QStringLiteral("%1(%2)").arg(e->korean.section(QLatin1Char(','), 0, 0).trimmed(), k);
        if (out.size() == n) break;
    }
    return out;
}

}  // namespace

QString build_요약문(const ItemContext& c) {
    if (c.text.sentence_count() == 0) return kErrorText;
    const int topic = c.text.topic_sentence();
    const QStringList keys = korean_keys(c.text, 3);
    const QString korean_topic =
        keys.isEmpty() ? QStringLiteral("글의 핵심 문장 ‘%1’에 담긴 필자의 생각").arg(quoted(c.text.sentences()[topic].text, 10))
                       : QStringLiteral("%1에 관한 필자의 생각").arg(keys.join(QStringLiteral(", ")));
    // The English summary: the opening and the point, each said in other words where it can be.
    QStringList summary;
    if (topic != 0) summary << restated_sentence(c.text, 0, c.rng);
    summary << restated_sentence(c.text, topic, c.rng);
    const QString korean_summary =
        QStringLiteral("이 글은 %1%2 다루며, 필자는 ‘%3’라는 결론을 내린다.")
            .arg(keys.isEmpty() ? QStringLiteral("한 가지 주제") : keys.join(QStringLiteral(", ")),
                 keys.isEmpty() ? QStringLiteral("를") : particle(keys.last(), QStringLiteral("을"), QStringLiteral("를")),
                 quoted(c.text.sentences()[topic].text, 14));
    return QStringLiteral("[영어 주제]\n") + topic_phrase(c) + QStringLiteral("\n\n[한글 주제]\n") + korean_topic +
           QStringLiteral("\n\n[영어 요약]\n") + summary.join(QLatin1Char(' ')) + QStringLiteral("\n\n[한글 요약]\n") + korean_summary;
}

QString build_커스텀(const ItemContext& c) {
    if (c.text.sentence_count() == 0) return kErrorText;
    const int topic = c.text.topic_sentence();
    const QString& prompt = c.custom_prompt;
    QString question, answer, explanation;
    if (prompt.contains(QStringLiteral("요약"))) {
        question = QStringLiteral("윗글의 내용을 한 문장의 영어로 요약하시오.");
        answer = restated_sentence(c.text, topic, c.rng);
        explanation = QStringLiteral("글의 핵심 문장 ‘%1’를 바탕으로 요약한다.").arg(quoted(c.text.sentences()[topic].text, 10));
    } else if (prompt.contains(QStringLiteral("제목"))) {
        question = QStringLiteral("윗글의 제목을 영어로 쓰시오.");
        answer = title_case(topic_phrase(c));
        explanation = QStringLiteral("글 전체가 ‘%1’라는 내용을 중심으로 전개된다.").arg(quoted(c.text.sentences()[topic].text, 10));
    } else {
        question = QStringLiteral("윗글에서 필자의 생각이 가장 잘 드러난 문장을 찾아 그대로 쓰시오.");
        answer = c.text.sentences()[topic].text;
        const QStringList keys = korean_keys(c.text, 3);
        explanation = keys.isEmpty()
                          ? QStringLiteral("이 문장이 글 전체의 결론을 담고 있다.")
                          : QStringLiteral("글은 %1에 관해 이야기하며, 이 문장이 그 결론을 담고 있다.").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("다음 글을 읽고 물음에 답하시오.\n") + c.text.paragraph() + QStringLiteral("\nQ. ") + question +
           QStringLiteral("\n\nAnswer: ") + answer + QStringLiteral("\n\nExplanation: ") + explanation;
}

}  // namespace sorvik::dev::items

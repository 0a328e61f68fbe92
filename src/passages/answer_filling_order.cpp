// The two order kinds of answer filling: three parts (A)-(C) after a given passage, or four
// parts (A)-(D) after (A); the parts put back in the order the answer names, the options and the
// answer line taken out, a glossary line kept at the end.
#include "passages/answer_filling.h"
#include "passages/answer_filling_parts.h"

#include <map>

namespace sorvik::passages::filling {

namespace {

const QString kOrderWarning = QStringLiteral(
    "순서 문제가 2개 이상 인식되었습니다. 문제가 구분될 수 있도록 각 문제마다 위에 \"[문제]\"(따옴표 제외)라고 적어주세요.");

// The answer of the order kinds: a circled number with the mark after it on its line, else
// the first ①-⑤ or 1-5 after "정답".
int order_answer(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("([①②③④⑤])[^\n]*ㅁ"));
    if (const auto m = marked.match(text); m.hasMatch()) return circled_value(m.captured(1).front());
    return answer_line_number(text);
}

// Takes out the first line beginning with "*" (the glossary line).
QString take_glossary(QString& text) {
    QStringList lines = lines_of(text);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().startsWith(QLatin1Char('*'))) {
            const QString g = lines.takeAt(i).trimmed();
            text = joined(lines);
            return g;
        }
    return {};
}

QString options_on_own_lines_removed(QString text) {
    static const QRegularExpression circles(QStringLiteral("([①②③④⑤])"));
    text.replace(circles, QStringLiteral("\n\\1"));
    text = collapse_breaks(text);
    text = remove_answer_lines(text);
    return remove_option_lines(text);
}

QString finish_glossary(QString result) {
    result.replace(QStringLiteral("\n\n*"), QStringLiteral("\n*"));
    return result;
}

// What both order kinds start from: the answer, the glossary line taken out of `text`, which
// becomes the section's text, the title set aside and the body without options and answer lines.
struct OrderStart {
    int n = 0;
    QString glossary;
    QString body;
};

OrderStart order_start(Section& s, QString text) {
    OrderStart o;
    o.n = order_answer(text);
    o.glossary = take_glossary(text);
    s.text = text;
    split_title(s);
    o.body = options_on_own_lines_removed(s.body);
    return o;
}

}  // namespace

Treated treat_order_three(Section& s) {
    if (!s.titled && count_of(s.text, QStringLiteral("(A)")) > 6) return ends_with(kOrderWarning);
    QString text = s.text;
    text.remove(QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오."));
    text.remove(QStringLiteral("주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오"));
    const auto [n, glossary, body] = order_start(s, text);

    // The parts: each marker (with or without a blank after it) and the rest of its line.
    static const QRegularExpression part_re(QStringLiteral("\\(([ABC])\\) ?[^\n]*"));
    std::vector<std::pair<QChar, QString>> parts;
    for (auto it = part_re.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        parts.emplace_back(m.captured(1).front(), m.captured(0));
    }
    const int first_a = body.indexOf(QStringLiteral("(A)"));
    const QString lead = (first_a >= 0 ? body.left(first_a) : body).trimmed();
    static const std::map<int, QString> orders = {{1, "ACB"}, {2, "BAC"}, {3, "BCA"}, {4, "CAB"}, {5, "CBA"}};
    QStringList paragraph{lead};
    QStringList notes;
    const QString order = n > 0 ? orders.at(n) : QStringLiteral("ABC");
    if (n == 0) notes << MISSING_ANSWER_NOTE;  // the parts keep their given order
    if (n == 0) {
        for (const auto& p : parts) paragraph << p.second;
    } else {
        for (const QChar letter : order)
            for (const auto& p : parts)
                if (p.first == letter) paragraph << p.second;
    }
    QString joined_paragraph = paragraph.join(QLatin1Char(' '));
    joined_paragraph.remove(re(QStringLiteral("\\([ABC]\\) ?")));
    joined_paragraph.replace(re(QStringLiteral("\\s{2,}")), QStringLiteral(" "));
    joined_paragraph = joined_paragraph.trimmed();
    QString result = joined_paragraph;
    if (!glossary.isEmpty()) result += QLatin1Char('\n') + glossary;
    return gives(finish_glossary(section_result(s, true, result, notes)));
}

Treated treat_order_four(Section& s) {
    const auto [n, glossary, body] = order_start(s, s.text);
    static const QRegularExpression marker(QStringLiteral("\\(([ABCD])\\)"));
    std::map<QChar, QString> parts;
    std::vector<QChar> given;
    int first_marker = -1;
    QRegularExpressionMatchIterator it = marker.globalMatch(body);
    std::vector<QRegularExpressionMatch> markers;
    while (it.hasNext()) markers.push_back(it.next());
    for (size_t i = 0; i < markers.size(); ++i) {
        const QChar letter = markers[i].captured(1).front();
        const int from = markers[i].capturedEnd();
        const int to = i + 1 < markers.size() ? markers[i + 1].capturedStart() : body.size();
        if (first_marker < 0) first_marker = markers[i].capturedStart();
        if (parts.count(letter)) continue;
        parts[letter] = body.mid(from, to - from).trimmed();
        given.push_back(letter);
    }
    const int first_a = body.indexOf(QStringLiteral("(A)"));
    const QString lead = s.titled && first_a >= 0 ? body.left(first_a).trimmed() : QString();
    static const std::map<int, QString> orders = {{1, "BDC"}, {2, "CBD"}, {3, "CDB"}, {4, "DBC"}, {5, "DCB"}};
    QStringList notes;
    QString built = lead + QLatin1Char('\n');
    if (parts.count(QLatin1Char('A'))) built += QStringLiteral("(A) ") + parts[QLatin1Char('A')] + QLatin1Char('\n');
    auto add = [&](QChar letter) {
        if (letter == QLatin1Char('A') || !parts.count(letter)) return;
        built += QStringLiteral("(") + letter + QStringLiteral(") ") + parts[letter] + QLatin1Char('\n');
    };
    if (n > 0) {
        for (const QChar letter : orders.at(n)) add(letter);
    } else {
        notes << MISSING_ANSWER_NOTE;  // the parts keep their given order
        for (const QChar letter : given) add(letter);
    }
    built.remove(re(QStringLiteral("\\([a-e]\\)")));
    built.remove(re(QStringLiteral("\\([A-D]\\) ")));
    built = collapse_breaks(built);
    built.replace(re(QStringLiteral(" {2,}")), QStringLiteral(" "));
    QString result;
    if (s.titled) result += s.title;
    result += QLatin1Char('\n') + built.trimmed();
    for (const QString& nt : notes) result += QStringLiteral("\n\n") + note(nt);
    result += QStringLiteral("\n\n");
    if (!glossary.isEmpty()) result += glossary + QLatin1Char('\n');
    return gives(finish_glossary(result.remove(kSectionMark)));
}

}  // namespace sorvik::passages::filling

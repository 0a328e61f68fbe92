// Text helpers shared by the shaping functions and the page layouts that follow them.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

namespace sorvik::shaping {

// A text cut at the first occurrence of a marker: the part before it and the part from it on.
struct Cut {
    bool found = false;
    QString before;  // the text before the marker (the whole text when not found)
    QString from;    // the text from the marker on (empty when not found)
};

inline Cut cut_at(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return Cut{false, text, QString()};
    return Cut{true, text.left(at), text.mid(at)};
}

// The lines of a text, cut at "\r\n", "\r" and "\n" (empty lines kept), as a split at the
// pattern "\r\n|\r|\n" gives them, without a pattern match for every question. A text
// without "\r" (nearly all) is cut where indexOf finds its "\n"s.
inline QStringList split_line_ends(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    if (!text.contains(u'\r')) {
        for (qsizetype at; (at = text.indexOf(u'\n', start)) >= 0; start = at + 1) lines.append(text.mid(start, at - start));
        lines.append(text.mid(start));
        return lines;
    }
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// True when the text holds one of the parts. The parts are UTF-16 literals: looked for as they
// stand, without a QString made of each.
inline bool contains_any(const QString& text, std::initializer_list<QStringView> parts) {
    for (const QStringView part : parts)
        if (text.contains(part)) return true;
    return false;
}

// Removes the given characters from both ends (any number of them, in any order).
inline QString strip_chars(const QString& text, const QString& chars) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && chars.contains(text.at(start))) ++start;
    while (end > start && chars.contains(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// Puts an empty line before every line that begins with "(".
inline QString blank_line_before_items(QString text) {
    return text.replace(QStringLiteral("\n("), QStringLiteral("\n\n("));
}

// The instruction of a composition question: from its opening words to the nearest ")" on
// the same line ("다음의 밑줄 친 …)" for 영작1, "[보기]에 …)" for 영작2).
inline const QRegularExpression& composition1_instruction() {
    static const QRegularExpression pattern(QStringLiteral("다음의 밑줄 친[^\\n]*?\\)"));
    return pattern;
}
inline const QRegularExpression& composition2_instruction() {
    static const QRegularExpression pattern(QStringLiteral("\\[보기\\]에[^\\n]*?\\)"));
    return pattern;
}

}  // namespace sorvik::shaping

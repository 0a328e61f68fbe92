/*
 * Finds labels, answer numerals and bracketed text in a result, for the parsers to build cells
 * from. A label that is not found gives empty text or, where the caller asks for it, the whole
 * text; nothing here throws or reports. A parser that must tell "missing" from "empty" has to
 * check for the label itself.
 */
#include "generation/parser_blocks.h"

#include <QRegularExpression>

namespace sorvik::generation::blocks {

QString before_first(const QString& text, const QString& label, bool whole_if_missing) {
    const qsizetype at = text.indexOf(label);
    if (at < 0) return whole_if_missing ? text : QString();
    return text.left(at);
}

QString before_last(const QString& text, const QString& label, bool whole_if_missing) {
    const qsizetype at = text.lastIndexOf(label);
    if (at < 0) return whole_if_missing ? text : QString();
    return text.left(at);
}

QString after_first(const QString& text, const QString& label) {
    const qsizetype at = text.indexOf(label);
    if (at < 0) return {};
    return text.mid(at + label.size());
}

QString answer_numeral(const QString& text) {
    // The server writes "Answer: ②" but also "Answer:②" and "Answer:  ②"; all mean ②.
    static const QRegularExpression re(QStringLiteral("Answer:\\s*([①②③④⑤])"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString answer_numeral_run(const QString& text) {
    static const QRegularExpression re(QStringLiteral("Answer:\\s*([①②③④⑤]+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString option_analysis(const QString& text) {
    static const QString label = QStringLiteral("1. Option Analysis:");
    const qsizetype at = text.indexOf(label);
    if (at < 0) return {};
    return text.mid(at + label.size()).trimmed();
}

// The break is added without a look at what stands before the label, so a label that already
// begins a line gets an empty line above it.
QString with_explanation_breaks(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("[해석]"), QStringLiteral("\n[해석]"));
    out.replace(QStringLiteral("[어휘]"), QStringLiteral("\n[어휘]"));
    return out;
}

// Cutting at the last label keeps a question whole that itself contains "Answer:".
QString question_before_last_answer(const QString& text) {
    return before_last(text, QStringLiteral("Answer:"), false).trimmed();
}

QString between_labels(const QString& text, const QString& open, const QString& close,
                       bool at_least_one) {
    // Both labels are escaped, so brackets or dots in them are taken literally. The lazy group
    // stops at the nearest `close`.
    const QRegularExpression re(QRegularExpression::escape(open) +
                                    (at_least_one ? QStringLiteral("(.+?)") : QStringLiteral("(.*?)")) +
                                    QRegularExpression::escape(close),
                                QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString bracket_after(const QString& text, const QString& prefix) {
    // With the prefix "②", the text "He ②[goes] home" gives "goes", while "② [goes]" gives nothing
    // because of the blank.
    const QRegularExpression re(QRegularExpression::escape(prefix) + QStringLiteral("\\[(.*?)\\]"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n')); }

}  // namespace sorvik::generation::blocks

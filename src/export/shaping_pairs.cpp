// Choice pairs of the vocabulary and grammar types.
//
// A pair holds two choices, the right one marked "■" and the wrong one "□":
// ❮ ■ right / □ wrong ❯. The booklet shows them as ⓐ and ⓑ in random order, numbers the
// pairs (1), (2), … in text order and gives one answer line per pair with the letter and the
// word of the right choice. A marker that cannot be read as a pair stays as it is, keeps its
// number unused and gives no answer line.
#include "export/question_shaping.h"
#include "shared/logging.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>

namespace sorvik {

namespace {

const QString kFilled = QStringLiteral("■");
const QString kEmpty = QStringLiteral("□");
const QString kSwapSeparator = QStringLiteral("/ □");
const QString kOriginalWords = QStringLiteral("Original Words:");

const QRegularExpression& marker_pattern() {
    static const QRegularExpression re(QStringLiteral("❮[^❯]*❯"));
    return re;
}

struct PairShape {
    bool readable = false;
    QString marker;      // the marker after the swap (as logged when unreadable)
    QString relabelled;  // ❮ ⓐ … / ⓑ … ❯
    QString letter;      // "ⓐ" or "ⓑ": the right choice
    QString word;        // the right choice, trimmed
};

// Swaps, labels and reads one marker. `middle` is what stands between the two labelled
// choices (" / ", or "/ " for the numbered pairs).
PairShape shape_pair(QString marker, const QString& middle, std::mt19937& random) {
    if (marker.contains(kFilled) && marker.contains(kEmpty) && draw_pair_swap(random)) {
        // The marked choice runs from "■" to the first "/ □" after it, the other from there
        // to "❯"; they change places, each with its square.
        const qsizetype fill = marker.indexOf(kFilled);
        const qsizetype sep = marker.indexOf(kSwapSeparator, fill + 1);
        if (sep >= 0) {
            const qsizetype close = marker.size() - 1;
            const QString marked = marker.mid(fill + 1, sep - fill - 1);
            const QString other = marker.mid(sep + kSwapSeparator.size(),
                                             close - sep - kSwapSeparator.size());
            marker = marker.left(fill) + kEmpty + other + QStringLiteral("/ ") + kFilled + marked +
                     QStringLiteral("❯");
        }
    }

    PairShape shape;
    shape.marker = marker;
    const qsizetype slash = marker.indexOf(QLatin1Char('/'));
    shape.letter = marker.left(slash < 0 ? marker.size() : slash).contains(kFilled)
                       ? QStringLiteral("ⓐ")
                       : QStringLiteral("ⓑ");

    static const QRegularExpression pair(
        QStringLiteral("^❮([^■□]*)[■□]([\\s\\S]*?)/\\s*[■□]([\\s\\S]*)❯$"));
    const QRegularExpressionMatch m = pair.match(marker);
    if (!m.hasMatch()) return shape;
    const QString first = m.captured(2);
    const QString second = m.captured(3);
    shape.readable = true;
    shape.relabelled = QStringLiteral("❮") + m.captured(1) + QStringLiteral("ⓐ") + first + middle +
                       QStringLiteral("ⓑ") + second + QStringLiteral("❯");
    shape.word = (shape.letter == QStringLiteral("ⓐ") ? first : second).trimmed();
    return shape;
}

void warn_unreadable(ShapingContext& context, const PairShape& shape) {
    context.logger.warning(QStringLiteral("Pattern not found in bracket: %1").arg(shape.marker));
}

// Numbers and labels every marker of the text (어휘1단계, 어법1단계).
ShapedQuestion shape_plain_pairs(const ShapingInput& row, const QString& text,
                                 ShapingContext& context) {
    QString out;
    QStringList answers;
    qsizetype last = 0;
    int n = 0;
    QRegularExpressionMatchIterator it = marker_pattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++n;  // an unreadable marker keeps its number unused
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const PairShape shape = shape_pair(m.captured(), QStringLiteral(" / "), context.random);
        if (!shape.readable) {
            warn_unreadable(context, shape);
            out += m.captured();
            continue;
        }
        out += QStringLiteral("(%1)").arg(n) + shape.relabelled;
        answers << QStringLiteral("%1. %2 %3").arg(QString::number(n), shape.letter, shape.word);
    }
    out += text.mid(last);
    return ShapedQuestion{row.title, row.passage, QString(), out.trimmed(),
                          answers.join(QLatin1Char('\n')), QString()};
}

// The numbered list after "Original Words:": "(1) happy (2) run out" → {1: happy, 2: run out}.
std::map<int, QString> parse_original_words(const QString& tail, ShapingContext& context) {
    std::map<int, QString> words;
    QString text = tail.trimmed();
    static const QRegularExpression closing_without_blank(QStringLiteral("\\)(?=\\S)"));
    text.replace(closing_without_blank, QStringLiteral(") "));
    if (text.isEmpty()) return words;
    const QStringList pieces = text.split(QStringLiteral(" ("));
    for (const QString& piece : pieces) {
        QString entry = piece;
        while (entry.startsWith(QLatin1Char(')'))) entry.remove(0, 1);
        while (entry.endsWith(QLatin1Char(')'))) entry.chop(1);
        const QStringList parts = entry.split(QStringLiteral(") "));
        QString reason;
        bool ok = false;
        int number = 0;
        if (parts.size() != 2) {
            reason = QStringLiteral("expected a number and a word, found %1 part(s)")
                         .arg(parts.size());
        } else {
            number = QString(parts[0]).remove(QLatin1Char('(')).trimmed().toInt(&ok);
            if (!ok) reason = QStringLiteral("'%1' is not a number").arg(parts[0]);
        }
        if (!reason.isEmpty()) {
            context.logger.error(QStringLiteral("Error processing word '%1': %2").arg(piece, reason));
            continue;
        }
        words[number] = parts[1].trimmed();
    }
    return words;
}

}  // namespace

std::mt19937 make_shaping_random() {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    return std::mt19937(seed);
}

bool draw_pair_swap(std::mt19937& random) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return uniform(random) > 0.5;
}

ShapeResult 어휘1단계_편집(const ShapingInput& row, ShapingContext& context) {
    return shape_plain_pairs(row, row.result, context);
}

ShapeResult 어법1단계_편집(const ShapingInput& row, ShapingContext& context) {
    // A stored grammar pair ❮ right / wrong ❯ becomes a marked pair ❮ ■ right / □ wrong ❯.
    // Only the pairs are rewritten: a slash elsewhere in the passage (and/or) stays as it is.
    QString text;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = marker_pattern().globalMatch(row.result);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        text += row.result.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QString marker = m.captured();
        marker.replace(QStringLiteral("❮"), QStringLiteral("❮ ■"));
        marker.replace(QStringLiteral("/"), QStringLiteral("/ □"));
        text += marker;
    }
    text += row.result.mid(last);
    return shape_plain_pairs(row, text, context);
}

ShapeResult 어휘2단계_편집(const ShapingInput& row, ShapingContext& context) {
    const qsizetype tails = row.result.count(kOriginalWords);
    if (tails != 1) {
        const QString reason =
            tails == 0 ? QStringLiteral("no \"Original Words:\" list")
                       : QStringLiteral("\"Original Words:\" stands %1 times").arg(tails);
        context.logger.error(
            QStringLiteral("어휘 2단계 Error: %1 - 어휘2단계 문제가 형식에 맞지 않습니다.").arg(reason));
        return std::nullopt;
    }
    const qsizetype at = row.result.indexOf(kOriginalWords);
    const QString text = row.result.left(at);
    const std::map<int, QString> words =
        parse_original_words(row.result.mid(at + kOriginalWords.size()), context);

    // Only numbered pairs (k)❮ … ❯ count; the number k names the pair's entry in the list.
    static const QRegularExpression numbered(QStringLiteral("\\((\\d+)\\)(❮[^❯]*❯)"));
    QString out;
    QStringList answers;
    qsizetype last = 0;
    int n = 0;
    int max_k = 0;
    QRegularExpressionMatchIterator it = numbered.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++n;
        const int k = m.captured(1).toInt();
        max_k = std::max(max_k, k);
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const PairShape shape = shape_pair(m.captured(2), QStringLiteral("/ "), context.random);
        if (!shape.readable) {
            warn_unreadable(context, shape);
            out += m.captured();
            continue;
        }
        out += QStringLiteral("(%1)").arg(n) + shape.relabelled;
        const auto word = words.find(k);
        answers << QStringLiteral("%1. %2 %3 (=%4)")
                       .arg(QString::number(n), shape.letter, shape.word,
                            word == words.end() ? QString() : word->second);
    }
    out += text.mid(last);

    if (n == 0) {
        context.logger.warning(
            QStringLiteral("%1: Warning! No brackets found in the passage.").arg(row.title));
    } else {
        if (words.empty())
            throw ShapingError(QStringLiteral("no entry of the \"Original Words:\" list could be read"));
        const int max_listed = words.rbegin()->first;
        if (max_k != max_listed) {
            context.logger.info(
                QStringLiteral("%1: Error! The last number in the passage (%2) does not match the "
                               "last number in the original words (%3).")
                    .arg(row.title, QString::number(max_k), QString::number(max_listed)));
        }
    }
    return ShapedQuestion{row.title, row.passage, QString(), out.trimmed(),
                          answers.join(QLatin1Char('\n')), QString()};
}

}  // namespace sorvik

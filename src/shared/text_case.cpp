/*
 * Decides first by pattern, then by counting capitals, whether a word keeps its case; characters
 * that are not letters are skipped, so "U.S." counts two.
 */
#include "shared/text_case.h"

#include <QRegularExpression>

namespace sorvik {

bool keeps_capital(const QString& word) {
    static const QRegularExpression pronoun_re(QStringLiteral("^I(?:['’](?:m|ve|ll|d))?$"));
    if (pronoun_re.match(word).hasMatch()) return true;
    int letters = 0;
    for (const QChar ch : word) {
        if (!ch.isLetter()) continue;
        if (!ch.isUpper()) return false;
        ++letters;
    }
    // A lone capital such as "A" counts one and fails, as does a word without letters.
    return letters >= 2;
}

}  // namespace sorvik

/*
 * Maps a sheet name to the text key its shaping function is looked up by. Names that match no rule
 * come back unchanged.
 */
#include "export/question_shaping.h"

#include "shared/logging.h"

#include <QRegularExpression>

namespace sorvik {

ShapingError::ShapingError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString shaping_key_for_sheet(const QString& sheet_name) {
    // The anchors demand the whole name, digits included: "동형문제 3회" matches, while "동형문제 회" falls
    // through to the replacements below.
    static const QRegularExpression numbered_same_form(QStringLiteral("^동형문제 \\d+회$"));
    if (sheet_name == QStringLiteral("동형문제") || numbered_same_form.match(sheet_name).hasMatch())
        return QStringLiteral("동형문제_편집");
    QString key = sheet_name;
    key.replace(QStringLiteral("_Normal"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("_Hard"), QStringLiteral("_편집"));
    key.replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"));
    key.replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
    return key;
}

}  // namespace sorvik

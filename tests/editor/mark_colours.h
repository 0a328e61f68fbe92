// The colours a text box shows its bracketed marks in, as a test reads them.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

namespace sorvik::editor::test {

// The coloured spans of a box as "[text]:red" or "[text]:blue", in order.
inline QStringList colours(const QPlainTextEdit* box) {
    QStringList out;
    for (const auto& s : box->extraSelections())
        out << s.cursor.selectedText() + (s.format.foreground().color() == Qt::red ? QStringLiteral(":red") : QStringLiteral(":blue"));
    return out;
}

}  // namespace sorvik::editor::test

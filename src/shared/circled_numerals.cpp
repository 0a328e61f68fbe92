/*
 * Converts "line.column" positions to character offsets and finds the circled numerals a text
 * contains or has left free, both by membership in the list circled_numbers.
 */
#include "shared/circled_numerals.h"

#include "shared/constants.h"

namespace sorvik {

int get_char_index(const QString& text, const QString& index) {
    const QStringList parts = index.split(QLatin1Char('.'));
    if (parts.size() != 2) return -1;
    bool ok_line = false, ok_col = false;
    const int line = parts[0].toInt(&ok_line);
    const int column = parts[1].toInt(&ok_col);
    if (!ok_line || !ok_col || line < 1 || column < 0) return -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int offset = 0;
    // For "ab\ncd" and "2.1" this gives 2 + 1, then the column makes 4. A line past the end counts
    // as empty, and the column is not checked against its line's length.
    for (int i = 0; i < line - 1; ++i) offset += (i < lines.size() ? lines[i].size() : 0) + 1;
    return offset + column;
}

QStringList fetch_circled_numbers(const QString& text) {
    QStringList found;
    for (const QChar c : text) {
        const QString s(c);
        if (circled_numbers.contains(s)) found.append(s);
    }
    return found;
}

std::optional<QString> find_smallest_unused_number(const QStringList& existing_numbers) {
    for (const QString& n : circled_numbers)
        if (!existing_numbers.contains(n)) return n;
    return std::nullopt;
}

}  // namespace sorvik

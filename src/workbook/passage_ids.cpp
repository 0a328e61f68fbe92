/*
 * Turns passage lists into trimmed lines and cells into text, and looks up a passage by its number
 * in column A. A missing cell and an empty one both read as empty text, so the lookup treats them
 * alike.
 */
#include "workbook/passage_ids.h"

namespace sorvik::workbook {

namespace xlsx = platform::xlsx;

QStringList passage_ids_from(const nlohmann::ordered_json& value) {
    QStringList lines;
    if (value.is_array()) {
        for (const auto& v : value)
            if (v.is_string()) lines << QString::fromStdString(v.get<std::string>());
            else if (v.is_number()) lines << QString::fromStdString(v.dump());
    } else if (value.is_string()) {
        lines = QString::fromStdString(value.get<std::string>()).split(QLatin1Char('\n'));
    }
    QStringList out;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QString cell_text(const xlsx::SheetContent& sheet, int row, int column) {
    const xlsx::Cell* c = sheet.cell(row, column);
    return c && !c->empty() ? c->text : QString();
}

std::optional<QString> find_passage_in_sheet(const xlsx::SheetContent& sheet, const QString& passage_id,
                                             int column) {
    for (int r = 1; r <= sheet.row_count(); ++r) {
        const QString a = cell_text(sheet, r, 1);
        if (a.isEmpty() || a.trimmed() != passage_id) continue;
        // `column` counts from 0, the sheet's cells from 1.
        const QString v = cell_text(sheet, r, column + 1);
        // The first matching row decides: if its value is empty the answer is none, even when a
        // later row repeats the passage.
        if (v.isEmpty()) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

}  // namespace sorvik::workbook

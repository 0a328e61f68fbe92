// Passage numbers as the sheets and the windows' lists hold them: the lines of a list, a cell's
// text, and the passage a number stands for in a sheet. Column A compares as text: a passage
// number stored as a number counts as its text ("12").
#pragma once

#include "platform/xlsx.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace sorvik::workbook {

// The lines of a passage-number list, stripped, blank lines dropped, order and repeats kept.
// `value` is the list as collected (an array of texts, or one text of lines).
QStringList passage_ids_from(const nlohmann::ordered_json& value);

// A cell's value as text ("" for an empty cell); numbers as the reader formats them.
QString cell_text(const platform::xlsx::SheetContent& sheet, int row, int column);

// The value in column `column` (0 = A) of the first row whose A, as text and stripped,
// equals `passage_id`; none when there is no such row or the value is empty.
std::optional<QString> find_passage_in_sheet(const platform::xlsx::SheetContent& sheet, const QString& passage_id,
                                             int column = 1);

}  // namespace sorvik::workbook

// Stepping the sheet selector through the workbook's sheets: previous and next wrap around,
// first and last jump to the ends.
#pragma once

#include "workbook/grid_services.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvik::workbook {

enum class SheetStep { Previous, Next, First, Last };

// The sheet a step from `shown` lands on; none for an empty list. A shown value that the list
// lacks steps to the first sheet whatever the step.
std::optional<QString> stepped_sheet(const QStringList& names, const QString& shown, SheetStep step);

// Shows the stepped-to sheet in the selector and loads it into the grid (also when it is the sheet
// shown already). Nothing happens without an open workbook or with an empty list.
void step_sheet(GridServices& services, SheetStep step);

}  // namespace sorvik::workbook

/*
 * Finds the target sheet by its position in the selector's list, then moves the selector and loads
 * the grid from the open workbook.
 */
#include "workbook/sheet_steps.h"

#include "workbook/sheet_selector_model.h"

namespace sorvik::workbook {

std::optional<QString> stepped_sheet(const QStringList& names, const QString& shown, SheetStep step) {
    if (names.isEmpty()) return std::nullopt;
    const qsizetype n = names.size();
    switch (step) {
    case SheetStep::First: return names.front();
    case SheetStep::Last: return names.back();
    case SheetStep::Previous:
    case SheetStep::Next: break;
    }
    const qsizetype at = names.indexOf(shown);
    if (at < 0) return names.front();
    // Adding n keeps the remainder from going negative: with 4 sheets, Previous from index 0 gives
    // (0 - 1 + 4) % 4 = 3, and Next from 3 gives 4 % 4 = 0.
    const qsizetype to = step == SheetStep::Next ? (at + 1) % n : (at - 1 + n) % n;
    return names[to];
}

void step_sheet(GridServices& services, SheetStep step) {
    const auto& file = services.values().excel_file;
    if (!file || file->isEmpty()) return;
    SheetSelectorModel& selector = services.sheet_selector();
    const auto target = stepped_sheet(selector.values(), selector.current(), step);
    if (!target) return;
    selector.set_current(*target);
    services.load_excel_into_treeview(*file, *target);
}

}  // namespace sorvik::workbook

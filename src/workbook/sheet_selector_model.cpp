/*
 * Stores new sheet names or a new current value, then calls the listener, even when nothing
 * differs.
 */
#include "workbook/sheet_selector_model.h"

namespace sorvik::workbook {

void SheetSelectorModel::set_values(const QStringList& values) {
    values_ = values;
    changed();
}

void SheetSelectorModel::set_current(const QString& value) {
    current_ = value;
    changed();
}

}  // namespace sorvik::workbook

// The workbook merger as plain code: the checks of the chosen output file, and the merge of
// several workbooks into a new one (sheets of the same name stacked in list order, then put
// into the standard order and formatted). The output is written beside its place and renamed
// over it only when the whole merge succeeded, so a failed merge leaves no half-written file
// and a file it was to replace stays as it was.
#pragma once

#include "workbook/sheet_tools.h"
#include "workbook/workbook_store.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sorvik::workbook {

// The same file: the same file on disk, or the same path once both are made absolute, composed
// (NFC) and compared without regard to letter case, as the file systems of macOS and Windows
// compare names.
bool same_workbook_file(const QString& a, const QString& b);

// ".xlsx" appended unless the name ends with it (letters of any case).
QString with_xlsx_suffix(const QString& path);

// The "경고" box for an output that is one of the inputs or the workbook open in the main window;
// none when the output may be written.
std::optional<ToolMessage> output_refusal(const QString& output, const QStringList& inputs,
                                          const std::optional<QString>& open_workbook);

// Whether an existing file can be written (opened for appending and closed again).
bool file_writable(const QString& path);

// Swaps the entry at `index` with its neighbour `delta` places away; false when there is none.
bool move_entry(QStringList& list, int index, int delta);

// The merge; the box that tells its outcome ("Success" or one "Error").
ToolMessage merge_excel_files(WorkbookStore& store, const QStringList& inputs, const QString& output);

}  // namespace sorvik::workbook

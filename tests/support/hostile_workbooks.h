// Writes the workbooks whose cells lie far from each other or come in great numbers: a stray value
// far down or far right, a damaged row number, a million tiny rows. Made on demand by the tests and
// the benchmark, so no such file is kept in the source tree.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace sorvik::test {

enum class HostileWorkbook {
    FarCorner,    // a single value at XFD1048576
    FarColumn,    // 1,200 rows, each with a value in column XFD
    FarRow,       // rows 1 and 2, then a row numbered 1048575 (as a one-byte change of a valid file makes)
    MillionRows,  // 1,000,000 rows of one tiny cell
};

struct HostileCell {
    int row;
    int column;
    QString text;
};

// The kinds in the order above, and a short name of each for messages.
const std::vector<HostileWorkbook>& hostile_workbooks();
const char* hostile_name(HostileWorkbook kind);

// Writes the workbook (one sheet, "대기열") at `path`; false when the file cannot be written.
bool write_hostile_workbook(HostileWorkbook kind, const QString& path);

// Writes a workbook of one sheet named `sheet_name` whose worksheet part holds `head` (say a
// dimension) and then `sheet_data` as the content of its sheetData element, as given.
bool write_workbook_with_sheet_data(const QString& path, const QString& sheet_name, const std::string& head,
                                    const std::string& sheet_data);

// The cells the workbook holds, in sheet order (rows, then columns). For MillionRows the list is
// long (a million entries).
std::vector<HostileCell> hostile_cells(HostileWorkbook kind);

}  // namespace sorvik::test

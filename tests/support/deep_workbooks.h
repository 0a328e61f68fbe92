// Workbooks whose XML nests far deeper than any spreadsheet program writes, as a damaged file or
// a hostile one holds them. The workbook itself comes from python3-openpyxl ("대기열" and
// "요지_Normal" with three passages each, a note on a cell of "요지_Normal"; python3-xlsxwriter for
// the shared strings, which openpyxl does not write); one of its parts then gets a run of nested
// elements. 100,000 levels deflate to a few kilobytes, so nothing of the kind
// is kept in the source tree.
#pragma once

#include <QString>

namespace sorvik::test {

enum class DeepPart {
    SheetExtension,  // the worksheet of "대기열", the sheet every open shows: an extLst after its
                     // cells, nested inside its ext
    Comments,        // the comments part of "요지_Normal": nested elements after its comment list
    CellFormat,      // the styles part: the first cell format (cellXfs) with an extLst nested inside
    Rows,            // the worksheet of "대기열": nested elements inside its first row, after its cells
    SharedStrings,   // the shared strings (of a workbook by xlsxwriter): nested elements inside the
                     // first string item
};

inline const char* deep_part_name(DeepPart part) {
    switch (part) {
        case DeepPart::SheetExtension: return "an extension list after the cells";
        case DeepPart::Comments: return "the comments part";
        case DeepPart::CellFormat: return "a cell format of the styles";
        case DeepPart::Rows: return "a row of the cells";
        case DeepPart::SharedStrings: return "a shared string";
    }
    return "";
}

// The parts whose walks recursed once a level, and every part the tests nest.
inline constexpr DeepPart kWalkedDeepParts[] = {DeepPart::SheetExtension, DeepPart::Comments, DeepPart::CellFormat};
inline constexpr DeepPart kEveryDeepPart[] = {DeepPart::SheetExtension, DeepPart::Comments, DeepPart::CellFormat,
                                              DeepPart::Rows, DeepPart::SharedStrings};

// The sheet of the comments part (the extension list is the first sheet's, the styles the
// workbook's).
inline const QString kCommentedSheet = QStringLiteral("요지_Normal");

// Writes the workbook at `path` with `levels` nested elements in the part (levels counted from the
// part's root, which is level 1, as the file's readers count them). `levels` 0 writes the
// workbook as openpyxl saved it. False, with the reason in *why, when it cannot.
bool write_deep_workbook(const QString& path, DeepPart part, int levels, QString* why = nullptr);

}  // namespace sorvik::test

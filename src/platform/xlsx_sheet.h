// Reading a worksheet part into SheetContent and writing SheetContent back as a worksheet part.
#pragma once

#include "platform/xlsx.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvik::platform::xlsx::detail {

// What a worksheet part holds besides cells and column formats, kept so that a rewritten sheet
// keeps its view, margins, merged ranges, links and drawings. Each string is raw XML.
struct SheetShell {
    std::string root_open;         // the root start tag with its namespace declarations
    std::string root_close;
    std::string prefix;            // prefix of the spreadsheet namespace on the root ("" or "x:")
    std::string before_dimension;  // sheetPr
    std::string before_cols;       // sheetViews, sheetFormatPr
    std::string after_data;        // everything after sheetData

    // The shell of a sheet made here. `selected` marks it as the workbook's selected tab.
    static SheetShell fresh(bool selected);
};

enum class SheetFailure { None, Malformed, Unsafe, TooLarge };

struct SheetParse {
    SheetFailure failure = SheetFailure::None;
    std::string description;
    explicit operator bool() const { return failure == SheetFailure::None; }
};

// Parses a worksheet part (in place: `bytes` is used as scratch). `shared` may be null when the
// workbook has no shared strings. `content` receives cells and column formats, `shell` the rest of
// the part; either may be null (a null `content` skips the cells). Without `content`, `texts`
// receives the texts of the cells that hold one (a lighter read for callers that want only those).
SheetParse parse_sheet(std::string& bytes, const SharedStrings* shared, const StyleTable& styles,
                       std::int64_t max_cells, SheetContent* content, SheetShell* shell, TextRows* texts = nullptr);

// A worksheet part for `content` inside `shell`. Text is written as inline strings; formats are
// resolved against `styles` (which may grow by a wrapping variant of a format).
std::string write_sheet(const SheetContent& content, const SheetShell& shell, StyleTable& styles);
// Adds to `styles` every format that write_sheet() will ask of it for `content`, so that the styles
// part can be settled before the sheet itself is written (write_sheet then only looks them up).
void prepare_styles(const SheetContent& content, StyleTable& styles);
// True when prepare_styles() would add nothing to `styles` for `content`.
bool styles_ready(const SheetContent& content, const StyleTable& styles);

}  // namespace sorvik::platform::xlsx::detail

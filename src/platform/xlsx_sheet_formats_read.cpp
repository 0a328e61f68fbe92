// The row and column settings a worksheet keeps as they are (RowFormat, ColumnFormat), read from
// its <row> and <cols> elements; the rest of the part is xlsx_sheet_read.cpp's.
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace sorvik::platform::xlsx::detail {

namespace {

bool truthy(const char* v) { return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0; }

}  // namespace

// The settings of a <row> that the program keeps as they are.
RowFormat read_row_format(pugi::xml_node rowx) {
    RowFormat f;
    if (const auto h = parse_number(rowx.attribute("ht").value()); h && *h > 0 && *h < 1e6) f.height = *h;
    f.custom_height = truthy(rowx.attribute("customHeight").value());
    f.hidden = truthy(rowx.attribute("hidden").value());
    f.style = rowx.attribute("s").as_uint(0);
    f.custom_format = truthy(rowx.attribute("customFormat").value());
    f.outline_level = std::clamp(rowx.attribute("outlineLevel").as_int(0), 0, 7);
    f.collapsed = truthy(rowx.attribute("collapsed").value());
    return f;
}

std::vector<ColumnFormat> read_columns(pugi::xml_node cols) {
    std::vector<ColumnFormat> out;
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (col.type() != pugi::node_element || local_name(col.name()) != "col") continue;
        ColumnFormat f;
        f.first = std::max(1, col.attribute("min").as_int(0));
        f.last = std::min(kMaxColumns, col.attribute("max").as_int(0));
        if (f.last < f.first) continue;
        f.width = std::max(0.0, col.attribute("width").as_double(0));
        f.custom_width = truthy(col.attribute("customWidth").value());
        f.hidden = truthy(col.attribute("hidden").value());
        f.style = col.attribute("style").as_uint(0);
        out.push_back(f);
    }
    std::stable_sort(out.begin(), out.end(), [](const ColumnFormat& a, const ColumnFormat& b) { return a.first < b.first; });
    std::vector<ColumnFormat> clean;
    for (ColumnFormat f : out) {
        if (!clean.empty() && f.first <= clean.back().last) f.first = clean.back().last + 1;
        if (f.first > f.last) continue;
        clean.push_back(f);
    }
    return clean;
}

}  // namespace sorvik::platform::xlsx::detail

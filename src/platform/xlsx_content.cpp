// Cells, rows and sheet content: the plain data half of the .xlsx layer (xlsx.h), with no file
// behind it: making cells, walking and changing a sheet's rows and columns, and the error codes.
// Files and parts are the workbook's (xlsx_workbook.h).
#include "platform/xlsx.h"
#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cmath>

namespace sorvik::platform::xlsx {

// Codes missing from this list, including ones added later, fall to the default and count as not
// the file's fault.
bool Error::is_invalid_file() const {
    switch (code) {
    case ErrorCode::NotAZip:
    case ErrorCode::DamagedZip:
    case ErrorCode::NotAWorkbook:
    case ErrorCode::UnsafeXml:
    case ErrorCode::TooLarge: return true;
    default: return false;
    }
}

// NaN and the infinities bypass number_text and take Qt's own text for them, such as "nan" or
// "inf".
QString format_number(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    return QString::fromLatin1(detail::number_text(value));
}

InlineRuns::InlineRuns(std::string xml, QString text) : d_(std::make_shared<const Data>(Data{std::move(xml), std::move(text)})) {}

// Returns a reference even when there is no data: the static empty string outlives every caller,
// so nothing dangles in that case.
const std::string& InlineRuns::xml() const {
    static const std::string kNone;
    return d_ ? d_->xml : kNone;
}

// An empty text gives an Empty cell rather than a Text cell holding nothing, yet the wrap flag is
// still kept on it.
Cell Cell::make_text(const QString& text, bool wrap) {
    Cell c;
    c.type = text.isEmpty() ? CellType::Empty : CellType::Text;
    c.text = text;
    c.wrap = wrap;
    return c;
}

// A value that is not finite becomes a Text cell showing what format_number gives, so a Number
// cell made here holds a finite value.
Cell Cell::make_number(double value, bool wrap) {
    Cell c;
    c.type = std::isfinite(value) ? CellType::Number : CellType::Text;
    c.text = format_number(value);
    c.wrap = wrap;
    return c;
}

Cell Cell::make_boolean(bool value, bool wrap) {
    Cell c;
    c.type = CellType::Boolean;
    c.text = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    c.wrap = wrap;
    return c;
}

// Gives exactly `count` texts, or none for a negative count. Entries come in ascending 1-based
// order, so each gap is padded before its entry: with "a" in column 1, "c" in column 3 and a count
// of 4, the result is "a", "", "c", "".
QStringList Row::texts(int count) const {
    QStringList out;
    out.reserve(std::max(0, count));
    for (const Entry& e : *this) {
        if (e.index > count) break;
        while (out.size() < e.index - 1) out.append(QString());
        out.append(e.value.text);
    }
    while (out.size() < count) out.append(QString());
    return out;
}

// Only looks: a missing row or column gives nullptr, and nothing is added to the sheet.
const Cell* SheetContent::cell(int row, int column) const {
    const Row* r = rows.find(row);
    return r ? r->find(column) : nullptr;
}

// Positions outside the sheet are clamped rather than refused, so at(0, 0) is the cell at row 1,
// column 1.
Cell& SheetContent::at(int row, int column) {
    row = std::clamp(row, 1, detail::kMaxRows);
    column = std::clamp(column, 1, detail::kMaxColumns);
    return rows.at(row).at(column);
}

// The result is ragged: each line is as long as its own row's last column, and a row number
// without an entry leaves an empty line. Numbers are 1-based, hence the "- 1" on both indexes.
std::vector<std::vector<QString>> SheetContent::texts() const {
    std::vector<std::vector<QString>> out(static_cast<std::size_t>(row_count()));
    for (const auto& [number, row] : rows) {
        std::vector<QString>& line = out[static_cast<std::size_t>(number - 1)];
        line.resize(static_cast<std::size_t>(row.last_column()));
        for (const auto& [column, cell] : row) line[static_cast<std::size_t>(column - 1)] = cell.text;
    }
    return out;
}

// Keeps the row and column numbers but drops cells without text, and rows left with no cells, so
// the result has gaps where the sheet has only formatting.
TextRows text_rows_of(const SheetContent& content) {
    TextRows texts;
    for (const auto& [number, row] : content.rows) {
        Sparse<QString> cells;
        for (const auto& [column, cell] : row)
            if (!cell.text.isEmpty()) cells.append(column, cell.text);
        if (!cells.empty()) texts.append(number, std::move(cells));
    }
    return texts;
}

// Walks from the end, so trailing rows whose cells are all empty() are passed over. 0 means that
// no row holds a value.
int SheetContent::last_value_row() const {
    for (auto it = rows.end(); it != rows.begin();) {
        --it;
        for (const auto& c : it->value)
            if (!c.value.empty()) return it->index;
    }
    return 0;
}

int SheetContent::last_value_column() const {
    int best = 0;
    for (const auto& r : rows) {
        for (auto it = r.value.end(); it != r.value.begin();) {
            --it;
            // Entries further left cannot beat `best`. With best at 5, a row holding an empty cell
            // in column 9 and a value in column 3 is left at column 3.
            if (it->index <= best) break;
            if (!it->value.empty()) {
                best = it->index;
                break;
            }
        }
    }
    return best;
}

// The first range that covers the column decides. A stored width of 0 is reported like no width at
// all.
std::optional<double> SheetContent::column_width(int column) const {
    for (const ColumnFormat& f : columns)
        if (column >= f.first && column <= f.last) return f.width > 0 ? std::optional<double>(f.width) : std::nullopt;
    return std::nullopt;
}

// Rebuilds the list, cutting the range that covers the column: with a range 2 to 6 and column 4 it
// leaves 2 to 3, 4 and 5 to 6. One range can become three, hence the two extra places reserved. A
// column or width out of range changes nothing.
void SheetContent::set_column_width(int column, double width) {
    if (column < 1 || column > detail::kMaxColumns || !std::isfinite(width) || width < 0) return;
    std::vector<ColumnFormat> out;
    out.reserve(columns.size() + 2);
    bool placed = false;
    for (const ColumnFormat& f : columns) {
        if (column < f.first || column > f.last) {
            // The new entry goes in before the first range that lies to its right, which keeps the
            // list in column order.
            if (!placed && f.first > column) {
                out.push_back(ColumnFormat{column, column, width, true, false, 0});
                placed = true;
            }
            out.push_back(f);
            continue;
        }
        if (f.first < column) {
            ColumnFormat left = f;
            left.last = column - 1;
            out.push_back(left);
        }
        // Copied from the range, so the column keeps its other formatting and only its width
        // changes.
        ColumnFormat mid = f;
        mid.first = mid.last = column;
        mid.width = width;
        mid.custom_width = true;
        out.push_back(mid);
        placed = true;
        if (f.last > column) {
            ColumnFormat right = f;
            right.first = column + 1;
            out.push_back(right);
        }
    }
    // Reached when the list is empty or all its ranges end left of the column.
    if (!placed) out.push_back(ColumnFormat{column, column, width, true, false, 0});
    columns = std::move(out);
}

// Inserting below the last row would move nothing, so it is skipped.
void SheetContent::insert_rows(int before, int count) {
    if (before < 1 || count <= 0 || before > row_count()) return;
    rows.shift(before, std::min(count, detail::kMaxRows), detail::kMaxRows);
}

void SheetContent::set_wrap(int first_column, int last_column, bool wrap, WrapScope scope) {
    first_column = std::max(1, first_column);
    last_column = std::min(detail::kMaxColumns, last_column);
    // Rows after the last value stay as they are, and a sheet without values gives 0, so neither
    // branch touches a cell.
    const int last_row = last_value_row();
    // Only turning wrap on creates cells. Turning it off for AllCells goes on to the loop below,
    // which changes just the cells that exist.
    if (scope == WrapScope::AllCells && wrap) {
        // The caller asks for the whole block, so the block is made.
        for (int r = 1; r <= last_row; ++r)
            for (int c = first_column; c <= last_column; ++c) at(r, c).wrap = true;
        return;
    }
    for (auto& [number, row] : rows) {
        if (number > last_row) break;
        for (auto& [column, cell] : row) {
            if (column < first_column) continue;
            if (column > last_column) break;
            if (scope == WrapScope::NonEmptyCells && cell.empty()) continue;
            cell.wrap = wrap;
        }
    }
}

}  // namespace sorvik::platform::xlsx

// Cells, rows and sheet content: the plain data half of the .xlsx layer.
#include "platform/xlsx.h"
#include "platform/xlsx_xml.h"

#include <algorithm>
#include <cmath>

namespace sorvik::platform::xlsx {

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

QString format_number(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    return QString::fromLatin1(detail::number_text(value));
}

Cell Cell::make_text(const QString& text, bool wrap) {
    Cell c;
    c.type = text.isEmpty() ? CellType::Empty : CellType::Text;
    c.text = text;
    c.wrap = wrap;
    return c;
}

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

const Cell* SheetContent::cell(int row, int column) const {
    if (row < 1 || column < 1 || static_cast<std::size_t>(row) > rows.size()) return nullptr;
    const Row& r = rows[static_cast<std::size_t>(row - 1)];
    if (static_cast<std::size_t>(column) > r.size()) return nullptr;
    return &r[static_cast<std::size_t>(column - 1)];
}

Cell& SheetContent::at(int row, int column) {
    row = std::clamp(row, 1, detail::kMaxRows);
    column = std::clamp(column, 1, detail::kMaxColumns);
    if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
    Row& r = rows[static_cast<std::size_t>(row - 1)];
    if (r.size() < static_cast<std::size_t>(column)) r.resize(static_cast<std::size_t>(column));
    return r[static_cast<std::size_t>(column - 1)];
}

std::vector<std::vector<QString>> SheetContent::texts() const {
    std::vector<std::vector<QString>> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        std::vector<QString> line;
        line.reserve(r.size());
        for (const Cell& c : r) line.push_back(c.text);
        out.push_back(std::move(line));
    }
    return out;
}

int SheetContent::last_value_row() const {
    for (std::size_t i = rows.size(); i > 0; --i)
        for (const Cell& c : rows[i - 1])
            if (!c.empty()) return static_cast<int>(i);
    return 0;
}

int SheetContent::last_value_column() const {
    std::size_t best = 0;
    for (const Row& r : rows)
        for (std::size_t i = r.size(); i > best; --i)
            if (!r[i - 1].empty()) {
                best = i;
                break;
            }
    return static_cast<int>(best);
}

std::optional<double> SheetContent::column_width(int column) const {
    for (const ColumnFormat& f : columns)
        if (column >= f.first && column <= f.last) return f.width > 0 ? std::optional<double>(f.width) : std::nullopt;
    return std::nullopt;
}

void SheetContent::set_column_width(int column, double width) {
    if (column < 1 || column > detail::kMaxColumns || !std::isfinite(width) || width < 0) return;
    std::vector<ColumnFormat> out;
    out.reserve(columns.size() + 2);
    bool placed = false;
    for (const ColumnFormat& f : columns) {
        if (column < f.first || column > f.last) {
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
    if (!placed) out.push_back(ColumnFormat{column, column, width, true, false, 0});
    columns = std::move(out);
}

void SheetContent::insert_rows(int before, int count) {
    if (before < 1 || count <= 0 || static_cast<std::size_t>(before) > rows.size()) return;
    const std::size_t room = static_cast<std::size_t>(detail::kMaxRows) - std::min<std::size_t>(rows.size(), detail::kMaxRows);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), room);
    rows.insert(rows.begin() + (before - 1), n, Row{});
}

void SheetContent::set_wrap(int first_column, int last_column, bool wrap, WrapScope scope) {
    first_column = std::max(1, first_column);
    last_column = std::min(detail::kMaxColumns, last_column);
    const int last_row = last_value_row();
    for (int r = 1; r <= last_row; ++r) {
        for (int c = first_column; c <= last_column; ++c) {
            if (scope == WrapScope::AllCells && wrap) {
                at(r, c).wrap = true;
                continue;
            }
            const Cell* existing = cell(r, c);
            if (!existing) continue;
            if (scope == WrapScope::NonEmptyCells && existing->empty()) continue;
            at(r, c).wrap = wrap;
        }
    }
}

}  // namespace sorvik::platform::xlsx

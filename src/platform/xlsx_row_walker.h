// The walk over the rows and cells of a worksheet's sheetData, into the sheet's rows or only its
// texts, block after block (RowWalker): the blocks walked on their own are joined in the part's
// order, and the shared strings and shared formulas the cells use are filled in at the end. How
// the part is cut into blocks is the sheet reader's (xlsx_sheet_read.cpp).
#pragma once

#include "platform/xlsx_sheet.h"
#include "platform/xlsx_xml.h"

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace sorvik::platform::xlsx::detail {

// A failure of a part's XML as the reading of a sheet reports it, `about` put before its text.
inline SheetParse failure_of(const XmlResult& r, const std::string& about = {}) {
    return {r.failure == XmlFailure::Unsafe ? SheetFailure::Unsafe : SheetFailure::Malformed, about + r.description};
}

// The walk over rows and cells, into the sheet's rows or only its texts, block after block. A
// walker of one block on its own (open_start) does not know the row before the block: it leaves
// the order of its first row to the join, and stops at a first row without a number, whose number
// only the row before can give (deferred: that block is walked again in order).
class RowWalker {
public:
    RowWalker(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, Sparse<Row>* rows, TextRows* texts)
        : shared(std::move(shared)), styles(styles), max_cells(max_cells), rows(rows), texts(texts) {}

    // Walks the row elements among the children of `container`.
    SheetParse walk(pugi::xml_node container);

    static SheetParse too_many_cells() { return {SheetFailure::TooLarge, "the sheet holds too many cells"}; }

    // Joins the walk of the next block, made on its own (open_start), to this walk, as if this one
    // had walked it: the order of its first row, the cell limit (a failure in the block comes after
    // the limit when the cells before it already pass it), its rows, and its shared-string cells at
    // the places their rows take here.
    SheetParse join(RowWalker& block, const SheetParse& outcome);

    // Decodes the shared strings the cells use, each once, and puts them into their cells.
    SheetParse finish();

    bool open_start = false;  // a block walked on its own: the row before it is not known
    bool deferred = false;    // such a block stopped at a first row without a number
    bool fixed_formulas = false;  // a cell holds an array formula, or a shared one it cannot have alone

private:
    struct Pending {
        std::uint32_t index;  // into the shared strings
        std::size_t row;      // entry of the row
        std::size_t cell;     // entry of the cell in its row
    };
    // Where the cells of the row being walked go: its entry in the rows or the texts, made at the
    // first cell it keeps (or at its format).
    struct RowPlace {
        int number = 0;
        std::size_t elements = 0;  // its child elements: room for every cell at once
        Row* row = nullptr;
        Sparse<QString>* texts = nullptr;
    };

    // One row element: its number and order, then its cells.
    SheetParse walk_row(pugi::xml_node rowx);
    // The value of a cell of type `t` from its <v> or <is>; a shared string's index, for the texts
    // filled in at the end.
    SheetParse read_value(const char* t, pugi::xml_node v, pugi::xml_node is, Cell& cell,
                          std::optional<std::uint32_t>& shared_index);
    // Keeps the cell at column `col` of the row, with what the end of the walk must fill in.
    void keep_cell(RowPlace& place, int col, Cell&& cell, std::optional<std::uint32_t> shared_index,
                   std::optional<unsigned> shared_formula);
    // The cell's formula from its <f>: its own, or the first cell's of a shared one (which keeps
    // it for the others). For any other cell of a shared formula, the formula's index: the cell
    // gets its formula once the walk is done.
    std::optional<unsigned> read_formula(pugi::xml_node f, Cell& cell, int row, int column);
    // Positions in `pending` ordered by shared-string index (stable).
    std::vector<std::uint32_t> order_by_index() const;
    // A shared string may be empty: the texts keep only cells that hold one.
    void drop_empty_texts();

    SharedLookup shared;
    const StyleTable& styles;
    std::int64_t max_cells;
    Sparse<Row>* rows;
    TextRows* texts;
    int prev_row = 0;
    int first_row = 0;  // the number of the first row walked, 0 before it
    std::int64_t cells = 0;
    std::vector<Pending> pending;
    SharedFormulas formulas;
};

}  // namespace sorvik::platform::xlsx::detail

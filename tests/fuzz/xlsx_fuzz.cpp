// libFuzzer target: the bytes of one input are a workbook file. It is opened, every sheet read
// (whole, and as texts only, which must agree), its rows moved as the sorting and row tools move
// them and its cells given wrapping as the grid's saves give it; when something reads, it is
// written back and read again, so the writer sees what the reader made of the input - the moves
// of what is anchored to rows, of the comments, and the cell formats that wrapping adds. Any
// crash, sanitizer report, hang or oversized allocation is a finding; errors are the expected
// outcome for nearly all inputs.
#include "fuzz_support.h"
#include "platform/xlsx.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace xlsx = sorvik::platform::xlsx;
using sorvik::fuzz::scratch;

namespace {

std::size_t touch(const xlsx::SheetContent& content) {
    std::size_t n = static_cast<std::size_t>(content.last_value_row() + content.last_value_column());
    for (const auto& [row, cells] : content.rows)
        for (const auto& [column, cell] : cells) n += static_cast<std::size_t>(cell.text.size() + row + column);
    return n;
}

// A move of the first rows as the input's size picks it: reversed, the first one dropped, or
// the first one put last of them.
xlsx::RowMove row_move(int rows, std::size_t size) {
    xlsx::RowMove move;
    const int n = std::min(rows, 4);
    switch (size % 3) {
        case 0:
            for (int r = 0; r < n; ++r) move.add(1, n - r);
            break;
        case 1: move.add(1, 0); break;
        default:
            move.add(1, n);
            move.add(n - 1, 1);
            break;
    }
    return move;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString input = scratch("in.xlsx");
    static const QString output = scratch("out.xlsx");
    if (!sorvik::fuzz::put_file(input, data, size)) return 0;
    auto wb = xlsx::Workbook::open(input);
    if (!wb) return 0;
    volatile std::size_t sink = 0;
    bool changed = false;
    for (int i = 0; i < wb->sheet_count(); ++i) {
        auto content = wb->read_sheet(i);
        if (!content) continue;
        sink = sink + touch(*content);
        // The lighter read of the values must agree with the full one.
        const QString name = wb->sheet_names()[i];
        if (wb->sheet_index(name) == i) {  // a damaged workbook may give two sheets one name
            auto texts = wb->read_sheet_texts(name);
            if (!texts || texts.value() != xlsx::text_rows_of(*content)) __builtin_trap();
        }
        if (content->row_count() >= 2) (void)content->move_rows(row_move(content->row_count(), size), name);
        content->set_wrap(1, 5, true, xlsx::WrapScope::NonEmptyCells);
        if (wb->sheet_kind(i) == xlsx::SheetKind::Worksheet && wb->replace_sheet(i, std::move(content).value()))
            changed = true;
    }
    if (changed && wb->save_as(output)) {
        auto again = xlsx::Workbook::open(output);
        if (again)
            if (auto all = again->read_sheets({}, 1))
                for (const auto& c : *all) sink = sink + touch(c);
    }
    QFile::remove(output);
    return 0;
}

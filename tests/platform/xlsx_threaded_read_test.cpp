// A sheet whose blocks of rows are walked on the worker threads reads as the walk of one block
// after the other gives it: the same rows, row formats, cells and texts, and the same first
// failure, wherever the blocks end and whatever the first row of a block lacks.
#include "platform/xlsx.h"
#include "platform/xlsx_sheet.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sorvik::platform::xlsx;
using sorvik::platform::xlsx::detail::SharedStrings;
using sorvik::platform::xlsx::detail::SheetFailure;
using sorvik::platform::xlsx::detail::SheetParse;
using sorvik::platform::xlsx::detail::SheetReader;
using sorvik::platform::xlsx::detail::StyleTable;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

SharedStrings shared_of(int count) {
    std::string xml = "<sst xmlns=\"" + kMain + "\">";
    // Every fifth item empty: the texts leave such cells out.
    for (int i = 0; i < count; ++i) xml += "<si><t>" + (i % 5 == 0 ? std::string() : "item " + std::to_string(i)) + "</t></si>";
    xml += "</sst>";
    SharedStrings s;
    EXPECT_TRUE(s.add(xml.data(), xml.size()));
    EXPECT_TRUE(s.finish());
    return s;
}

std::string part_of(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain +
           "\"><cols><col min=\"1\" max=\"2\" width=\"12\" customWidth=\"1\"/></cols><sheetData>" + rows +
           "</sheetData><pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/></worksheet>";
}

// Row r with a shared string, an inline string, a number and, on every fourth row, settings of
// its own; `numbered` false leaves out the row's and its cells' references.
std::string row_xml(int r, bool numbered = true) {
    const std::string n = std::to_string(r);
    std::string x = numbered ? "<row r=\"" + n + "\"" : std::string("<row");
    if (r % 4 == 0) x += " ht=\"30\" customHeight=\"1\"";
    x += ">";
    x += std::string(numbered ? "<c r=\"A" + n + "\"" : "<c") + " t=\"s\"><v>" + std::to_string(r % 12) + "</v></c>";
    x += std::string(numbered ? "<c r=\"B" + n + "\"" : "<c") + " t=\"inlineStr\"><is><t>지문 " + n + "</t></is></c>";
    x += std::string(numbered ? "<c r=\"D" + n + "\"" : "<c") + "><v>" + std::to_string(r * 3) + ".5</v></c></row>";
    return x;
}

std::string rows_of(int first, int last, bool numbered = true) {
    std::string x;
    for (int r = first; r <= last; ++r) x += row_xml(r, numbered);
    return x;
}

// The part without its end from the end of its rows on.
std::string cut_short(std::string part) {
    part.resize(part.find("</sheetData>"));
    return part;
}

struct Read {
    SheetParse parse;
    SheetContent content;
    TextRows texts;
};

Read read(const std::string& part, const SharedStrings& shared, std::int64_t max_cells, bool texts_only, bool threaded,
          std::size_t block, std::size_t piece) {
    const StyleTable styles;
    Read r;
    SheetReader reader([&shared] { return &shared; }, styles, max_cells, texts_only ? nullptr : &r.content, nullptr,
                       texts_only ? &r.texts : nullptr);
    reader.set_block_bytes(block);
    reader.set_threaded(threaded);
    reader.expect_bytes(part.size());
    const std::size_t step = piece ? piece : part.size();
    for (std::size_t at = 0; at < part.size(); at += step) reader.add(part.data() + at, std::min(step, part.size() - at));
    r.parse = reader.finish();
    return r;
}

}  // namespace

TEST(XlsxThreadedRead, BlocksWalkedOnThreadsGiveTheWalkInOrder) {
    const SharedStrings shared = shared_of(12);
    struct Case {
        const char* what;
        std::string part;
        std::int64_t max_cells;
        SheetFailure failure;
        const char* description;  // a part of the failure's description
    };
    // Rows without a number follow the row before, so a block that starts with one cannot be
    // walked alone; every third row here has none.
    std::string unnumbered;
    for (int r = 1; r <= 60; ++r) unnumbered += row_xml(r, r % 3 != 0);
    const std::vector<Case> cases = {
        {"numbered rows", part_of(rows_of(1, 60)), 1'000'000, SheetFailure::None, ""},
        {"rows and cells without numbers", part_of(unnumbered), 1'000'000, SheetFailure::None, ""},
        {"no row numbered at all", part_of(rows_of(1, 30, false)), 1'000'000, SheetFailure::None, ""},
        {"comments and gaps between rows", part_of(rows_of(1, 10) + "<!-- </row> -->" + rows_of(200, 230) + "\n  " + rows_of(900, 905)),
         1'000'000, SheetFailure::None, ""},
        {"an empty last row keeps the extent", part_of(rows_of(1, 30) + "<row r=\"45\"/>"), 1'000'000, SheetFailure::None, ""},
        {"an empty last row without a number", part_of(rows_of(1, 30) + "<row/>"), 1'000'000, SheetFailure::None, ""},
        {"rows that go back across blocks", part_of(rows_of(1, 40) + rows_of(7, 12)), 1'000'000, SheetFailure::Malformed,
         "row 7 after row 40"},
        {"a repeated row", part_of(rows_of(1, 20) + rows_of(20, 25)), 1'000'000, SheetFailure::Malformed, "row 20 after row 20"},
        {"an unnumbered row past the last row", part_of(rows_of(1, 3) + "<row r=\"1048576\"/><row><c><v>1</v></c></row>"),
         1'000'000, SheetFailure::Malformed, "beyond the sheet"},
        {"a bad cell in a later block", part_of(rows_of(1, 35) + "<row r=\"36\"><c r=\"B36\"/><c r=\"A36\"/></row>" + rows_of(37, 50)),
         1'000'000, SheetFailure::Malformed, "cell A36 out of order"},
        {"a bad row number, then rows that go back", part_of(rows_of(1, 30) + "<row r=\"x\"/>" + rows_of(2, 5)), 1'000'000,
         SheetFailure::Malformed, "bad row number x"},
        {"rows that go back, then a bad row number", part_of(rows_of(1, 30) + rows_of(2, 5) + "<row r=\"x\"/>"), 1'000'000,
         SheetFailure::Malformed, "row 2 after row 30"},
        {"a block that does not parse after good ones", part_of(rows_of(1, 30) + "<row r=\"31\"><c><v>1</v></row>" + rows_of(32, 40)),
         1'000'000, SheetFailure::Malformed, ""},
        {"a shared string out of range", part_of(rows_of(1, 30) + "<row r=\"31\"><c t=\"s\"><v>99</v></c></row>"), 1'000'000,
         SheetFailure::Malformed, "shared string index out of range: 99"},
        {"too many cells", part_of(rows_of(1, 60)), 100, SheetFailure::TooLarge, "too many cells"},
        {"too many cells before a later failure", part_of(rows_of(1, 40) + rows_of(3, 4)), 100, SheetFailure::TooLarge,
         "too many cells"},
        {"a failure before too many cells", part_of(rows_of(1, 20) + rows_of(3, 40)), 100, SheetFailure::Malformed,
         "row 3 after row 20"},
        {"too many cells in formatted empty rows", part_of("<row r=\"1\" hidden=\"1\"/><row r=\"2\" hidden=\"1\"/>" + rows_of(3, 9)),
         24, SheetFailure::TooLarge, "too many cells"},
        {"rows that fail, then a part cut short", cut_short(part_of(rows_of(1, 20) + rows_of(3, 5))), 1'000'000,
         SheetFailure::Malformed, "the part ends inside an element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool texts_only : {false, true}) {
            SCOPED_TRACE(texts_only ? "texts only" : "content");
            // Only the rows failure of a texts-only read can differ in kind: it counts no row formats.
            const Read whole = read(c.part, shared, c.max_cells, texts_only, false, SheetReader::kRowBlockBytes, 0);
            if (!texts_only || c.failure != SheetFailure::TooLarge) {
                EXPECT_EQ(whole.parse.failure, c.failure) << whole.parse.description;
                EXPECT_NE(whole.parse.description.find(c.description), std::string::npos) << whole.parse.description;
            }
            for (const std::size_t block : {std::size_t(1), std::size_t(150), std::size_t(700)})
                for (const std::size_t piece : {std::size_t(0), std::size_t(64)}) {
                    SCOPED_TRACE(testing::Message() << "block " << block << ", piece " << piece);
                    const Read in_order = read(c.part, shared, c.max_cells, texts_only, false, block, piece);
                    const Read threaded = read(c.part, shared, c.max_cells, texts_only, true, block, piece);
                    EXPECT_EQ(in_order.parse.failure, whole.parse.failure);
                    EXPECT_EQ(in_order.parse.description, whole.parse.description);
                    EXPECT_EQ(threaded.parse.failure, whole.parse.failure);
                    EXPECT_EQ(threaded.parse.description, whole.parse.description);
                    if (!whole.parse) continue;
                    EXPECT_TRUE(threaded.content.rows == whole.content.rows);
                    EXPECT_TRUE(threaded.content.columns == whole.content.columns);
                    EXPECT_TRUE(threaded.texts == whole.texts);
                }
        }
    }
}

// What the table's sound cases give, checked once, so that the reads compared above are known to
// be right and not only alike.
TEST(XlsxThreadedRead, TheComparedReadsAreRight) {
    const SharedStrings shared = shared_of(12);
    std::string unnumbered;
    for (int r = 1; r <= 60; ++r) unnumbered += row_xml(r, r % 3 != 0);
    const Read r = read(part_of(unnumbered + "<row/>"), shared, 1'000'000, false, true, 1, 64);
    ASSERT_TRUE(r.parse) << r.parse.description;
    ASSERT_EQ(r.content.rows.count(), 61u);
    EXPECT_EQ(r.content.row_count(), 61);
    EXPECT_TRUE(r.content.rows.find(61)->empty());
    for (int row : {1, 3, 4, 12, 59, 60}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(r.content.cell(row, 1)->text, row % 12 % 5 == 0 ? QString() : QStringLiteral("item %1").arg(row % 12));
        EXPECT_EQ(r.content.cell(row, 2)->text, QStringLiteral("지문 %1").arg(row));
        // Without references the cells follow one another: the number lands in C, not D.
        EXPECT_EQ(r.content.cell(row, row % 3 != 0 ? 4 : 3)->text, QStringLiteral("%1.5").arg(row * 3));
        EXPECT_EQ(r.content.rows.find(row)->format.custom_height, row % 4 == 0);
    }
    ASSERT_EQ(r.content.columns.size(), 1u);

    // The texts leave out the empty shared strings, rows 5 and 10 included.
    const Read t = read(part_of(unnumbered), shared, 1'000'000, true, true, 1, 64);
    ASSERT_TRUE(t.parse) << t.parse.description;
    EXPECT_EQ(t.texts.find(5)->find(1), nullptr);
    EXPECT_EQ(*t.texts.find(7)->find(1), "item 7");
    EXPECT_EQ(*t.texts.find(10)->find(2), "지문 10");
}

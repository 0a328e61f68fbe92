// Sheets whose rows are parsed in blocks: a long sheet reads as one whatever falls on a block's
// edge, the texts-only read agrees with the full read, and a part in another encoding is read
// whole.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

// Each test builds a sheet part as a string, swaps it into a minimal package on disk and opens
// that through Workbook. A good sheet is read twice, in full and as texts only, and text_rows_of
// brings the full result into the form of the other, so the two readers check each other. The long
// sheet is also replaced, saved and opened again to compare what was written with what was read.
// For the broken sheet both reads must report the same error.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Row r of the long sheet: shared strings, inline strings with markup-like text in CDATA,
// comments between rows that name a row end, and a prefixed namespace.
std::string long_row(int r) {
    // Column B is left out, so cells must be placed by their references. Row 97 gives shared
    // string 1 in A, the text "</x:row> 97" in C and the number 97 in D, then a comment holding
    // false end tags. A search for row ends that ignored CDATA or comments would cut the sheet at
    // these places.
    std::string x = "<x:row r=\"" + std::to_string(r) + "\">";
    x += "<x:c r=\"A" + std::to_string(r) + "\" t=\"s\"><x:v>" + std::to_string(r % 2) + "</x:v></x:c>";
    x += "<x:c r=\"C" + std::to_string(r) + "\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:row> " + std::to_string(r) +
         "]]></x:t></x:is></x:c>";
    x += "<x:c r=\"D" + std::to_string(r) + "\"><x:v>" + std::to_string(r) + "</x:v></x:c></x:row>";
    if (r % 97 == 0) x += "<!-- </x:row></x:sheetData> -->";
    return x;
}

}  // namespace

TEST(XlsxBlocks, ALongSheetReadsWholeAcrossBlockEdges) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xlsx");
    const int rows = 12'000;  // several blocks of rows
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet xmlns:x=\"" + kMain +
                        "\"><x:cols><x:col min=\"2\" max=\"2\" width=\"30\" customWidth=\"1\"/></x:cols><x:sheetData>";
    for (int r = 1; r <= rows; ++r) sheet += long_row(r);
    sheet += "</x:sheetData><x:pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/></x:worksheet>";
    // Guards the test's own premise: should long_row shrink, the test stops here instead of
    // passing on a short sheet.
    ASSERT_GT(sheet.size(), 1'000'000u);
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml", sheet));

    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    auto content = wb->read_sheet("First");
    ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
    ASSERT_EQ(content->rows.count(), static_cast<std::size_t>(rows));
    // Odd and even rows cover both shared strings, and 97 and 98 stand on either side of the first
    // comment with false end tags.
    for (int r : {1, 2, 97, 98, 5000, rows}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(content->cell(r, 1)->text, r % 2 ? "second" : "hello");
        EXPECT_EQ(content->cell(r, 3)->text, "</x:row> " + QString::number(r));
        EXPECT_EQ(content->cell(r, 4)->type, CellType::Number);
        EXPECT_EQ(content->cell(r, 4)->text, QString::number(r));
    }
    EXPECT_EQ(content->column_width(2), 30.0);

    auto texts = wb->read_sheet_texts("First");
    ASSERT_TRUE(texts.ok());
    EXPECT_TRUE(texts.value() == text_rows_of(*content));

    // Written back and read again: the same cells, and the parts after the cells kept.
    ASSERT_TRUE(wb->replace_sheet("First", *content).ok());
    ASSERT_TRUE(wb->save().ok());
    auto again = Workbook::open(path);
    ASSERT_TRUE(again.ok());
    auto back = again->read_sheet("First");
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back->rows == content->rows);
    // The page margins come after the cells in the part, so they survive only if replacing the
    // rows keeps what follows sheetData.
    EXPECT_NE(read_zip(path)["xl/worksheets/sheet1.xml"].find("pageMargins"), std::string::npos);
}

TEST(XlsxBlocks, BrokenRowsInALaterBlockFailTheRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.xlsx");
    std::string sheet = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    // 8000 well-formed rows come first, so the fault lies at the very end and the rows parsed
    // before it must not come out as a partial success.
    for (int r = 1; r <= 8000; ++r) sheet += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
    sheet += "<row r=\"8001\"><c><v>1</v></row></sheetData></worksheet>";  // a cell that never ends
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml", sheet));
    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    // Both reads use the same open workbook, the full one first, so one failure must not change
    // what the other reports.
    for (bool texts_only : {false, true}) {
        const ErrorCode code = texts_only ? wb->read_sheet_texts("First").error().code : wb->read_sheet("First").error().code;
        EXPECT_EQ(code, ErrorCode::NotAWorkbook) << texts_only;
    }
}

TEST(XlsxBlocks, APartInAnotherEncodingIsReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("utf16.xlsx");
    // The only cell is B2, with no row 1 before it, and its text mixes Hangul with ASCII, so a
    // wrong byte order or a shifted position shows in the comparison.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"%1\"><sheetData>"
                                       "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>지문 two</t></is></c></row>"
                                       "</sheetData></worksheet>")
                            .arg(QString::fromStdString(kMain));
    const std::string utf16 = utf16le_with_bom(xml);
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml", utf16));
    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    auto content = wb->read_sheet("First");
    ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
    EXPECT_EQ(content->cell(2, 2)->text, QStringLiteral("지문 two"));
    auto texts = wb->read_sheet_texts("First");
    ASSERT_TRUE(texts.ok());
    EXPECT_TRUE(texts.value() == text_rows_of(*content));
}

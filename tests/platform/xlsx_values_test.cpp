// The workbook layer's values and formats: values and types through a save, number texts, the
// wrap formats and a styles part made when one is needed, and hand-made packages read as other
// programs write them (rich text, formulas, prefixes), one sheet or several at a time.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"
#include "xlsx_workbook_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

// Writes one sheet holding each value type, saves it, and compares what a second Workbook reads
// from the file with a table of expected types and texts. Reading through a newly opened workbook
// makes the file the thing under test, not content the first workbook still holds in memory.
TEST(XlsxValues, TypesAndTextsSurviveASave) {
    QTemporaryDir dir;
    Result<Workbook> wb = Workbook::create(QStringLiteral("대기열"));
    ASSERT_TRUE(wb.ok());
    SheetContent c;
    const QString korean = QStringLiteral("다음 글의 주제로 가장 적절한 것은? The passage argues that…");
    // The second argument asks for wrapping. The texts below leave it out, which is why the checks
    // at the end find A1 wrapped and B1 not.
    c.at(1, 1) = Cell::make_text(korean, true);
    c.at(1, 2) = Cell::make_text(QStringLiteral("=SUM(A1)"));
    c.at(1, 3) = Cell::make_text(QStringLiteral("  padded  "));
    // An XML parser turns a literal CR LF into a single LF, so the carriage return survives only
    // if the writer stores it in escaped form.
    c.at(1, 4) = Cell::make_text(QStringLiteral("line1\r\nline2\ttab"));
    // The text itself looks like the format's _xHHHH_ escape, and 0041 is the code of the letter
    // A. Written as it stands it would read back as "A", so the leading underscore has to be
    // escaped too.
    c.at(1, 5) = Cell::make_text(QStringLiteral("_x0041_ & <tag> \"q\""));
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // \x01 would swallow the "e" of "end". XML 1.0 does not allow character 1 even as a numeric
    // reference, so this text also depends on the format's own escape.
    c.at(1, 6) = Cell::make_text(QStringLiteral("bell\x01" "end"));
    c.at(2, 1) = Cell::make_number(12);
    c.at(2, 2) = Cell::make_number(3.5);
    c.at(2, 3) = Cell::make_number(0.1);
    // Negative zero is expected back as "0": the sign is dropped in the number's text.
    c.at(2, 4) = Cell::make_number(-0.0);
    c.at(2, 5) = Cell::make_number(1e20);
    c.at(2, 6) = Cell::make_number(-7);
    c.at(3, 1) = Cell::make_boolean(true);
    c.at(3, 3) = Cell::make_boolean(false);  // B3 stays empty
    c.at(5, 2) = Cell::make_text(QStringLiteral("after an empty row"));
    c.set_column_width(1, 10);
    c.set_column_width(2, 80);
    ASSERT_TRUE(wb->replace_sheet(QStringLiteral("대기열"), c).ok());
    const QString path = dir.path() + "/values.xlsx";
    ASSERT_TRUE(wb->save_as(path).ok());
    // A successful save_as leaves no pending changes and makes the new file the workbook's path.
    EXPECT_FALSE(wb->has_changes());
    EXPECT_EQ(wb->path(), path);

    Workbook back = open_ok(path);
    ASSERT_EQ(back.sheet_names(), QStringList{QStringLiteral("대기열")});
    const SheetContent r = read_ok(back, QStringLiteral("대기열"));
    struct Expect {
        int row, col;
        CellType type;
        QString text;
    };
    // Numbers and booleans are compared by the text the cell holds after reading, so 3.5 is
    // expected as "3.5" and true as "TRUE". The entry for row 3, column 2 stands for a cell that
    // was never set.
    const std::vector<Expect> expected = {
        {1, 1, CellType::Text, korean},
        {1, 2, CellType::Text, "=SUM(A1)"},
        {1, 3, CellType::Text, "  padded  "},
        {1, 4, CellType::Text, "line1\r\nline2\ttab"},
        {1, 5, CellType::Text, "_x0041_ & <tag> \"q\""},
        {1, 6, CellType::Text, QStringLiteral("bell\x01" "end")},
        {2, 1, CellType::Number, "12"},
        {2, 2, CellType::Number, "3.5"},
        {2, 3, CellType::Number, "0.1"},
        {2, 4, CellType::Number, "0"},
        {2, 5, CellType::Number, "1e+20"},
        {2, 6, CellType::Number, "-7"},
        {3, 1, CellType::Boolean, "TRUE"},
        {3, 2, CellType::Empty, ""},
        {3, 3, CellType::Boolean, "FALSE"},
        {5, 2, CellType::Text, "after an empty row"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.col);
        const Cell* cell = r.cell(e.row, e.col);
        // An empty position may come back as no cell at all or as a cell without a value; both are
        // accepted. The continue keeps such an entry away from the null check below, which would
        // end the test.
        if (e.type == CellType::Empty) {
            EXPECT_TRUE(!cell || cell->empty());
            continue;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, e.type);
        EXPECT_EQ(cell->text.toStdString(), e.text.toStdString());
        EXPECT_TRUE(cell->formula.isEmpty());
    }
    EXPECT_TRUE(r.cell(1, 1)->wrap);
    EXPECT_FALSE(r.cell(1, 2)->wrap);
    // The row count is the number of the last row, not how many rows are stored: four rows hold
    // cells, yet the count is 5.
    EXPECT_EQ(r.row_count(), 5);
    EXPECT_EQ(r.rows.find(4), nullptr);  // row 4 holds nothing
    // The widest rows are 1 and 2, which both end at column 6.
    EXPECT_EQ(r.last_value_column(), 6);
    EXPECT_EQ(r.column_width(1), 10.0);
    EXPECT_EQ(r.column_width(2), 80.0);
    // A column that was given no width reports none, instead of a default number that could be
    // mistaken for a setting.
    EXPECT_FALSE(r.column_width(3).has_value());

    // Text is stored as inline strings, and a text that looks like a formula is no formula.
    const std::string xml = read_zip(path)["xl/worksheets/sheet1.xml"];
    EXPECT_NE(xml.find("t=\"inlineStr\""), std::string::npos);
    EXPECT_EQ(xml.find("<f>"), std::string::npos);
}

TEST(XlsxValues, NumberTextIsIntegralOrShortestRoundTrip) {
    // Whole numbers such as 123456789012345 appear without a fraction or exponent. Others use the
    // fewest digits that parse back to the same double, so 1/3 needs sixteen threes, and an
    // exponent has at least two digits, as in 1e-07.
    const std::vector<std::pair<double, QString>> cases = {
        {12.0, "12"}, {-3.0, "-3"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345.0, "123456789012345"}, {1e-7, "1e-07"}, {2.5e300, "2.5e+300"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value).toStdString(), text.toStdString()) << value;
}

// Follows the cell formats through three saves: wrap switched on, the same content saved again,
// and wrap switched off. Each step starts from what the previous save wrote, so the order matters.
TEST(XlsxStyles, WrapAddsAFormatOnceAndKeepsTheCellsOwnFormat) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // Format 1 is bold (font 1); the workbook has no wrapping format.
    Parts parts = with_part(minimal_package(), "xl/styles.xml",
                            "<styleSheet xmlns=\"" + main + "\"><fonts count=\"2\"><font><sz val=\"11\"/></font><font><b/><sz val=\"11\"/></font></fonts>"
                            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
                            "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                            "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs></styleSheet>");
    // A1 uses format 1, the bold one. B1 names no format and so falls back to format 0, which
    // gives the save two different formats to extend.
    parts = with_part(parts, "xl/worksheets/sheet1.xml",
                      "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                      "<c r=\"B1\"><v>42</v></c></row></sheetData></worksheet>");
    const QString path = dir.path() + "/styles.xlsx";
    write_zip(path, parts);

    Workbook wb = open_ok(path);
    SheetContent c = read_ok(wb, "First");
    ASSERT_EQ(c.cell(1, 1)->style, 1u);
    EXPECT_FALSE(c.cell(1, 1)->wrap);
    // Row 1 has no cell in column 3. With AllCells the request reaches it anyway and creates an
    // empty cell that carries only the format.
    c.set_wrap(1, 3, true, WrapScope::AllCells);
    ASSERT_TRUE(wb.replace_sheet("First", c).ok());
    ASSERT_TRUE(wb.save().ok());

    std::string styles = read_zip(path)["xl/styles.xml"];
    // Three cells wrap but only two formats are added: B1 and C1 both start from the plain format
    // and share its wrapping copy, so 2 + 2 = 4.
    EXPECT_NE(styles.find("<cellXfs count=\"4\">"), std::string::npos) << styles;  // plain+wrap and bold+wrap added
    SheetContent r = read_ok(wb, "First");
    for (int col = 1; col <= 3; ++col) EXPECT_TRUE(r.cell(1, col) && r.cell(1, col)->wrap) << col;
    EXPECT_EQ(r.cell(1, 3)->type, CellType::Empty);  // a formatted empty cell
    EXPECT_EQ(text_at(r, 1, 1), "hello");
    EXPECT_EQ(text_at(r, 1, 2), "42");
    // The wrapping copy of the bold format must keep fontId 1 and applyFont and add nothing but
    // the alignment; losing either would change how A1 looks.
    EXPECT_NE(styles.find("fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\"/>"),
              std::string::npos)
        << styles;

    // The same request again reuses the formats; switching wrap off goes back to the old ones.
    const auto before = read_zip(path)["xl/styles.xml"];
    // The content in r was read after the first save, so its cells already wrap. Saving it must
    // find the existing formats and leave the styles part identical to the byte.
    ASSERT_TRUE(wb.replace_sheet("First", r).ok());
    ASSERT_TRUE(wb.save().ok());
    EXPECT_EQ(read_zip(path)["xl/styles.xml"], before);
    r.set_wrap(1, 3, false, WrapScope::AllCells);
    ASSERT_TRUE(wb.replace_sheet("First", r).ok());
    ASSERT_TRUE(wb.save().ok());
    const SheetContent off = read_ok(wb, "First");
    // Index 1 is the original bold format: switching wrap off finds it again instead of adding a
    // fifth one.
    EXPECT_EQ(off.cell(1, 1)->style, 1u);
    EXPECT_FALSE(off.cell(1, 1)->wrap);
}

TEST(XlsxRead, HandMadePackageWithRichTextFormulasAndPrefixes) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    Parts parts = minimal_package();
    // The first item is split into two runs that must be joined, with its phonetic text left out.
    // The second holds an escaped carriage return before a real line feed, which together read as
    // CR LF. The third is a single space that must not be trimmed.
    parts = with_part(parts, "xl/sharedStrings.xml",
                      "<sst xmlns=\"" + main + "\" count=\"3\" uniqueCount=\"3\">"
                      "<si><r><rPr><b/></rPr><t>굵은 </t></r><r><t xml:space=\"preserve\">and plain</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
                      "<si><t>line_x000D_\nnext</t></si><si><t xml:space=\"preserve\"> </t></si></sst>");
    // Every element carries the prefix x, so the reader has to go by namespace and local name. The
    // first row and its cells have no references and take their places by counting: row 1, columns
    // A to C. The next row then jumps to 3.
    parts = with_part(parts, "xl/worksheets/sheet1.xml",
                      "<x:worksheet xmlns:x=\"" + main + "\"><x:sheetData>"
                      "<x:row><x:c t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c><x:c t=\"s\"><x:v>2</x:v></x:c></x:row>"
                      "<x:row r=\"3\"><x:c r=\"B3\" t=\"inlineStr\"><x:is><x:r><x:t>in</x:t></x:r><x:r><x:t>line</x:t></x:r></x:is></x:c>"
                      "<x:c r=\"C3\"><x:f>1+1</x:f><x:v>2.0</x:v></x:c>"
                      "<x:c r=\"D3\" t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
                      "<x:c r=\"E3\" t=\"e\"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c>"
                      "<x:c r=\"F3\" t=\"b\"><x:v>1</x:v></x:c>"
                      "<x:c r=\"G3\"><x:v>1.5E-3</x:v></x:c>"
                      "<x:c r=\"H3\"><x:f>NOW()</x:f><x:v></x:v></x:c>"
                      "<x:c r=\"I3\"><x:f t=\"shared\" ref=\"I3:I4\" si=\"0\">A1</x:f><x:v>7</x:v></x:c></x:row>"
                      "</x:sheetData></x:worksheet>");
    const QString path = dir.path() + "/hand.xlsx";
    write_zip(path, parts);

    Workbook wb = open_ok(path);
    const SheetContent c = read_ok(wb, "First");
    EXPECT_EQ(text_at(c, 1, 1), "굵은 and plain");
    EXPECT_EQ(text_at(c, 1, 2), "line\r\nnext");
    EXPECT_EQ(text_at(c, 1, 3), " ");
    // Row 2 lies between the counted row 1 and the numbered row 3, and a skipped row is not
    // stored.
    EXPECT_EQ(c.rows.find(2), nullptr);
    EXPECT_EQ(text_at(c, 3, 2), "inline");
    EXPECT_EQ(c.cell(3, 3)->type, CellType::Number);
    // Stored number texts are put into the layer's own form: "2.0" becomes "2" here, and "1.5E-3"
    // becomes "0.0015" below.
    EXPECT_EQ(text_at(c, 3, 3), "2");
    EXPECT_EQ(c.cell(3, 3)->formula, "1+1");
    EXPECT_EQ(c.cell(3, 4)->type, CellType::Text);
    EXPECT_EQ(text_at(c, 3, 4), "ab");
    EXPECT_EQ(c.cell(3, 5)->type, CellType::Error);
    EXPECT_EQ(text_at(c, 3, 5), "#DIV/0!");
    EXPECT_EQ(text_at(c, 3, 6), "TRUE");
    EXPECT_EQ(text_at(c, 3, 7), "0.0015");
    EXPECT_EQ(c.cell(3, 8)->type, CellType::Empty);  // a formula without a stored result
    EXPECT_EQ(text_at(c, 3, 9), "7");
    EXPECT_EQ(c.cell(3, 9)->formula, "A1");  // the first cell of a shared formula holds its text

    // Written back unchanged, formulas stay formulas with their results.
    ASSERT_TRUE(wb.replace_sheet("First", c).ok());
    ASSERT_TRUE(wb.save().ok());
    const SheetContent back = read_ok(wb, "First");
    EXPECT_EQ(back.cell(3, 3)->formula, "1+1");
    EXPECT_EQ(back.cell(3, 4)->formula, "\"a\"&\"b\"");
    EXPECT_EQ(text_at(back, 3, 4), "ab");
    EXPECT_EQ(back.cell(3, 5)->type, CellType::Error);
    EXPECT_EQ(text_at(back, 1, 2), "line\r\nnext");
    EXPECT_EQ(text_at(back, 1, 3), " ");
    EXPECT_EQ(text_at(read_ok(wb, "Second"), 1, 1), "line\r\nnext");  // still from the shared strings
}

// Compares reading many sheets in one call with reading them one by one, including a replaced
// sheet and an added one that are not saved yet.
TEST(XlsxRead, ReadSheetsGivesWhatReadSheetGives) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C", "D", "E", "F"});
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("C", one_cell("pending")).ok());
    // The new sheet goes in at index 2, so C moves from index 2 to 3. The checks on (*all)[3] and
    // (*all)[2] rely on this.
    ASSERT_TRUE(wb.add_sheet("New", 2).ok());

    Result<std::vector<SheetContent>> all = wb.read_sheets();
    ASSERT_TRUE(all.ok()) << all.error().message.toStdString();
    ASSERT_EQ(all->size(), 7u);
    // This workbook is opened from the file, which the unsaved changes have not reached, so it
    // still has the six sheets A to F at indices 0 to 5.
    Workbook fresh = open_ok(path);
    for (int i = 0; i < wb.sheet_count(); ++i) {
        const SheetContent one = wb.read_sheet(i).value();
        EXPECT_EQ(one.texts(), (*all)[static_cast<std::size_t>(i)].texts()) << i;
    }
    EXPECT_EQ(text_at((*all)[3], 1, 1), "pending");
    EXPECT_EQ((*all)[2].row_count(), 0);

    // Results follow the order of the request, not that of the workbook: index 5 comes first and
    // gives F, then index 0 gives A.
    Result<std::vector<SheetContent>> some = fresh.read_sheets({5, 0}, 2);
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(text_at((*some)[0], 1, 1), "F");
    EXPECT_EQ(text_at((*some)[1], 1, 1), "A");
    // One index beyond the last sheet fails the whole call, even though index 0 could be read.
    const auto bad = fresh.read_sheets({0, 9});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, ErrorCode::NoSuchSheet);

    // A broken sheet fails the whole read, naming that sheet; parts stored without compression read too.
    const QString broken = dir.path() + "/broken.xlsx";
    write_zip(broken, with_part(minimal_package(), "xl/worksheets/sheet2.xml", "<worksheet><x"), true);
    Workbook b = open_ok(broken);
    const auto r = b.read_sheets();
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains("Second")) << r.error().message.toStdString();
    // The failed read of all sheets does not spoil the workbook: the intact sheet can still be
    // read by itself.
    EXPECT_EQ(text_at(b.read_sheet("First").value(), 1, 1), "hello");
}

TEST(XlsxStyles, AWorkbookWithoutStylesGetsAStylesPartWhenWrapIsAsked) {
    QTemporaryDir dir;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts = without_part(minimal_package(), "xl/styles.xml");
    // With the styles part removed, the relationships are replaced as well, so that none of them
    // points to a part the package does not have.
    parts = with_part(parts, "xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                      "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    const QString path = dir.path() + "/nostyles.xlsx";
    write_zip(path, parts);
    {
        Workbook wb = open_ok(path);
        // Writing a sheet back without asking for a format must not create a styles part. This
        // save comes first because the next one adds the part for good.
        SheetContent plain = read_ok(wb, "Second");
        ASSERT_TRUE(wb.replace_sheet("Second", plain).ok());
        ASSERT_TRUE(wb.save().ok());
        EXPECT_EQ(read_zip(path).count("xl/styles.xml"), 0u);  // nothing asked for a format

        SheetContent c = read_ok(wb, "First");
        // NonEmptyCells limits the request to cells that hold a value, here A1 and B1.
        c.set_wrap(1, 2, true, WrapScope::NonEmptyCells);
        ASSERT_TRUE(wb.replace_sheet("First", c).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    auto files = read_zip(path);
    // A new part counts only if the package knows it, so three things are checked: the part
    // itself, the workbook's relationship to it and its entry in the content types.
    ASSERT_EQ(files.count("xl/styles.xml"), 1u);
    EXPECT_NE(files["xl/_rels/workbook.xml.rels"].find("Target=\"styles.xml\""), std::string::npos);
    EXPECT_NE(files["[Content_Types].xml"].find("/xl/styles.xml"), std::string::npos);
    // Opening the file again shows that the new styles part can be read back as wrap, and that B1
    // kept its value.
    Workbook wb = open_ok(path);
    const SheetContent c = read_ok(wb, "First");
    EXPECT_TRUE(c.cell(1, 1)->wrap);
    EXPECT_TRUE(c.cell(1, 2)->wrap);
    EXPECT_EQ(text_at(c, 1, 2), "42");
}

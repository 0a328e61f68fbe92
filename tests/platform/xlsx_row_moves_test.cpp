// Rows moved with what is anchored to them: the runs of a move, the formulas that may follow their
// row, the ranges, links and comments of the sheet's part moved in the saved file (or the move
// refused), and rich shared texts that stay references while their cells keep their text.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"

#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

RowMove runs(std::initializer_list<std::pair<int, int>> counts_and_targets) {
    RowMove m;
    for (const auto& [count, to] : counts_and_targets) m.add(count, to);
    return m;
}

RowMove added(RowMove m, int rows) {
    m.added = rows;
    return m;
}

TEST(RowMoves, RunsTargetsAndValidity) {
    struct Case {
        const char* name;
        RowMove move;
        bool valid;
        std::vector<std::pair<int, int>> targets;  // row -> where it goes
    };
    const std::vector<Case> cases = {
        {"reversed", runs({{1, 3}, {1, 2}, {1, 1}}), true, {{1, 3}, {2, 2}, {3, 1}, {4, 4}}},
        {"second dropped", runs({{1, 1}, {1, 0}, {2, 2}}), true, {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {9, 8}}},
        {"runs joined", runs({{2, 1}, {3, 3}}), true, {{4, 4}, {6, 6}}},
        {"two rows to one", runs({{1, 1}, {1, 1}}), false, {}},
        {"a gap", runs({{1, 1}, {1, 3}}), false, {}},
        {"not from row 1", runs({{1, 2}, {1, 3}}), false, {}},
        {"a row put in at 2", added(runs({{1, 1}, {2, 3}}), 1), true, {{1, 1}, {2, 3}, {3, 4}, {4, 5}, {9, 10}}},
        {"a row put in for one taken out", added(runs({{1, 0}, {2, 2}}), 1), true, {{1, 0}, {2, 2}, {3, 3}, {4, 4}}},
        {"more rows put in than gaps", added(runs({{1, 4}}), 1), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.move.valid(), c.valid);
        for (const auto& [row, to] : c.targets) EXPECT_EQ(c.move.target(row), to) << row;
    }
    EXPECT_EQ(runs({{2, 1}, {3, 3}}).runs.size(), 1u);
    EXPECT_TRUE(runs({{4, 1}}).moves_nothing());
    EXPECT_FALSE(runs({{1, 2}, {1, 1}}).moves_nothing());
    EXPECT_FALSE(added(runs({{4, 1}}), 1).moves_nothing());
    SheetContent content;
    content.at(1, 1) = Cell::make_text("a");
    EXPECT_EQ(content.move_rows(runs({{1, 1}, {1, 1}}), "S"), Unmovable::InvalidMove);
    EXPECT_EQ(content.cell(1, 1)->text, "a");
}

// A formula in C2 of sheet "S" whose rows 1 and 2 trade places.
TEST(RowMoves, FormulasOnTheirOwnRowMoveOthersKeepTheSheet) {
    struct Case {
        const char* formula;
        const char* moved;  // as it reads in C1 afterwards; null when the sheet stays
    };
    const Case cases[] = {
        {"A2*2", "A1*2"},
        {"$A$2+SUM(A2:B2)", "$A$1+SUM(A1:B1)"},
        {"S!A2&'S'!B2", "S!A1&'S'!B1"},
        {"Other!A1+'My sheet'!B7", "Other!A1+'My sheet'!B7"},
        {"SUM(A:A)+LOG10(4)", "SUM(A:A)+LOG10(4)"},
        {"\"A1\"&TRUE&#REF!", "\"A1\"&TRUE&#REF!"},
        {"1.5E+3*A2", "1.5E+3*A1"},
        {"[1]Book!A1+A2", "[1]Book!A1+A1"},
        {"A1", nullptr},
        {"SUM(A1:A2)", nullptr},
        {"SUM(2:2)+SUM(1:2)", nullptr},
        {"MyName*2", nullptr},
        {"Marks[Score]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        SheetContent content;
        content.at(1, 1) = Cell::make_text("first");
        content.at(2, 1) = Cell::make_text("second");
        content.at(2, 3).formula = QString::fromUtf8(c.formula);
        const Unmovable why = content.move_rows(runs({{1, 2}, {1, 1}}), "S");
        if (!c.moved) {
            EXPECT_EQ(why, Unmovable::FormulaToOtherRow);
            EXPECT_EQ(content.cell(2, 3)->formula, QString::fromUtf8(c.formula));
            EXPECT_TRUE(content.moves.empty());
            continue;
        }
        ASSERT_EQ(why, Unmovable::None);
        EXPECT_EQ(content.cell(1, 1)->text, "second");
        EXPECT_EQ(content.cell(1, 3)->formula, QString::fromUtf8(c.moved));
        EXPECT_EQ(content.moves.size(), 1u);
    }
}

// Sheet "First": rows 1 to 3 with a merged range in row 1, a link on B3, a conditional format
// on C1:C3 and E2, a validation on D2, an extension's conditional format on F1:F3, and notes
// on A1 and A3 (the comments part and the drawing of their boxes). `before_merged` goes between
// the cells and the merged ranges (a filter), `extra_after_data` after the links; `drawing`, when
// given, is the part of the sheet's drawing (rId6), and `filter_name` the workbook's hidden name
// of the filter range.
Parts anchored_package(const std::string& extra_after_data = {}, const std::string& merged = "B1:C1",
                       const std::string& before_merged = {}, const std::string& drawing = {},
                       const std::string& filter_name = {}) {
    Parts p = minimal_package();
    p = with_part(p, "xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                      "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><sheetData>"
                      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row></sheetData>" + before_merged +
                      "<mergeCells count=\"1\"><mergeCell ref=\"" + merged + "\"/></mergeCells>"
                      "<conditionalFormatting sqref=\"C1:C3 E2\"><cfRule type=\"cellIs\" priority=\"1\" operator=\"equal\">"
                      "<formula>1</formula></cfRule></conditionalFormatting>"
                      "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"D2\"><formula1>\"a,b\"</formula1>"
                      "</dataValidation></dataValidations>"
                      "<hyperlinks><hyperlink ref=\"B3\" r:id=\"rId9\"/></hyperlinks>" +
                      extra_after_data +
                      "<legacyDrawing r:id=\"rId8\"/>"
                      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings "
                      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormatting>"
                      "<x14:cfRule type=\"dataBar\" id=\"{1}\"/><xm:sqref>F1:F3</xm:sqref></x14:conditionalFormatting>"
                      "</x14:conditionalFormattings></ext></extLst></worksheet>");
    p = with_part(p, "xl/worksheets/_rels/sheet1.xml.rels",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId7\" Type=\"" + kRel + "/comments\" Target=\"../comments1.xml\"/>"
                  "<Relationship Id=\"rId8\" Type=\"" + kRel + "/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>"
                  "<Relationship Id=\"rId9\" Type=\"" + kRel + "/hyperlink\" Target=\"https://example.org\" TargetMode=\"External\"/>" +
                      (drawing.empty() ? std::string()
                                       : "<Relationship Id=\"rId6\" Type=\"" + kRel + "/drawing\" Target=\"../drawings/drawing1.xml\"/>") +
                      "</Relationships>");
    if (!drawing.empty()) p = with_part(p, "xl/drawings/drawing1.xml", drawing);
    if (!filter_name.empty())
        p = with_part(p, "xl/workbook.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">"
                      "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                      "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">" + filter_name +
                      "</definedName><definedName name=\"Kept\">Second!$A$1</definedName></definedNames></workbook>");
    p = with_part(p, "xl/comments1.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments xmlns=\"" + kMain + "\"><authors><author>t</author></authors>"
                  "<commentList><comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"
                  "<comment ref=\"A3\" authorId=\"0\"><text><t>three</t></text></comment></commentList></comments>");
    const auto note = [](int row) {
        return "<v:shape id=\"_x0000_s" + std::to_string(1024 + row) + "\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\">"
               "<x:Anchor>1, 15, " + std::to_string(row - 1) + ", 2, 3, 15, " + std::to_string(row + 2) + ", 16</x:Anchor>"
               "<x:Row>" + std::to_string(row - 1) + "</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>";
    };
    p = with_part(p, "xl/drawings/vmlDrawing1.vml",
                  "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
                  "<v:shapetype id=\"_x0000_t202\"/>" + note(1) + note(3) + "</xml>");
    return p;
}

// Whether `text` holds every one of `parts`, and none of `absent`.
using Texts = std::vector<const char*>;
void expect_parts(const std::string& text, const Texts& parts, const Texts& absent = {}) {
    for (const char* p : parts) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const char* p : absent) EXPECT_EQ(text.find(p), std::string::npos) << p << "\n" << text;
}

TEST(RowMoves, WhatSitsOnTheRowsMovesInTheSavedFile) {
    struct Case {
        const char* name;
        RowMove move;
        Texts sheet, sheet_absent, comments, comments_absent, vml, vml_absent;
    };
    const std::vector<Case> cases = {
        {"reversed", runs({{1, 3}, {1, 2}, {1, 1}}),
         {"<mergeCell ref=\"B3:C3\"/>", "sqref=\"C1:C3 E2\"", "sqref=\"D2\"", "<hyperlink ref=\"B1\"", "<xm:sqref>F1:F3</xm:sqref>"},
         {"B1:C1"},
         {"<comment ref=\"A3\" authorId=\"0\"><text><t>one</t>", "<comment ref=\"A1\" authorId=\"0\"><text><t>three</t>"},
         {},
         {"<x:Row>2</x:Row>", "<x:Row>0</x:Row>", "1, 15, 2, 2, 3, 15, 5, 16", "1, 15, 0, 2, 3, 15, 3, 16"},
         {}},
        {"first dropped", runs({{1, 0}, {2, 1}}),
         {"sqref=\"C1:C2 E1\"", "sqref=\"D1\"", "<hyperlink ref=\"B2\"", "<xm:sqref>F1:F2</xm:sqref>"},
         {"mergeCell", "B1:C1"},
         {"<comment ref=\"A2\" authorId=\"0\"><text><t>three</t>"},
         {"<t>one</t>"},
         {"<x:Row>1</x:Row>", "1, 15, 1, 2, 3, 15, 4, 16"},
         {"<x:Row>0</x:Row>", "<x:Row>2</x:Row>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("anchored.xlsx");
        write_zip(path, anchored_package());
        {
            Workbook wb = std::move(Workbook::open(path)).value();
            SheetContent content = std::move(wb.read_sheet("First")).value();
            EXPECT_EQ(content.anchors.blocks.size(), 2u);  // the merged range, the link
            EXPECT_EQ(content.anchors.areas.size(), 4u);   // C1:C3, E2, D2, F1:F3
            ASSERT_EQ(content.move_rows(c.move, "First"), Unmovable::None);
            ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
            ASSERT_TRUE(wb.save().ok());
        }
        const auto parts = read_zip(path);
        expect_parts(parts.at("xl/worksheets/sheet1.xml"), c.sheet, c.sheet_absent);
        expect_parts(parts.at("xl/comments1.xml"), c.comments, c.comments_absent);
        expect_parts(parts.at("xl/drawings/vmlDrawing1.vml"), c.vml, c.vml_absent);
        // The saved file reads back with the moved rows and ranges.
        Workbook again = std::move(Workbook::open(path)).value();
        const SheetContent back = std::move(again.read_sheet("First")).value();
        EXPECT_EQ(back.cell(1, 1)->text, c.move.target(1) == 1 ? "1" : c.move.target(3) == 1 ? "3" : "2");
        EXPECT_TRUE(back.moves.empty());
    }
}

// What cannot follow its rows keeps the sheet as it was; the filter, a region of the sheet and
// not of its rows, never does: it keeps its place whatever the rows in it, loses the rows taken
// out, goes with the last of them, and its hidden name in the workbook follows it; a stored sort
// goes once a row under it moves.
TEST(RowMoves, WhatCannotFollowItsRowsKeepsTheSheetTheFilterKeepsItsPlace) {
    struct Case {
        const char* name;
        std::string extra;
        std::string merged;
        RowMove move;
        Unmovable why;
        std::string filter = {};       // between the cells and the merged ranges
        std::string filter_name = {};  // the hidden name's range as the workbook holds it
        Texts sheet = {}, sheet_absent = {}, book = {}, book_absent = {};  // in the saved parts, once moved
        std::string drawing = {};
    };
    const RowMove swap = runs({{1, 2}, {1, 1}, {1, 3}});
    const RowMove second_out = runs({{1, 1}, {1, 0}, {1, 2}});
    const std::string sorted_filter = "<autoFilter ref=\"A1:C3\"><sortState ref=\"A2:C3\"><sortCondition ref=\"A2:A3\"/></sortState></autoFilter>";
    const std::vector<Case> cases = {
        {"merged across rows", {}, "B2:C3", runs({{1, 1}, {1, 3}, {1, 2}}), Unmovable::RangeAcrossRows},
        {"merged across rows, one taken out", {}, "B1:C2", runs({{1, 0}, {2, 1}}), Unmovable::RangeAcrossRows},
        {"an area scattered", "<conditionalFormatting sqref=\"H1:H2\"><cfRule type=\"top10\" priority=\"2\" rank=\"1\"/></conditionalFormatting>",
         "B1:C1", runs({{1, 1}, {1, 3}, {1, 2}}), Unmovable::RangeAcrossRows},
        {"a validation on a fixed row",
         "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"H1\"><formula1>$J$1:$J$3</formula1></dataValidation></dataValidations>",
         "B1:C1", swap, Unmovable::FormulaToOtherRow},
        {"a table", "<tableParts count=\"1\"><tablePart r:id=\"rId5\"/></tableParts>", "B1:C1", swap, Unmovable::Table},
        // A drawing whose part does not parse: what it holds, and where, is not known.
        {"a drawing that cannot be read", "<drawing r:id=\"rId6\"/>", "B1:C1", swap, Unmovable::Drawing, {}, {}, {}, {}, {}, {},
         "<wsDr><twoCellAnchor>"},
        {"a filter over the rows, sorted", {}, "B1:C1", swap, Unmovable::None, "<autoFilter ref=\"A1:C3\"/>", "'First'!$A$1:$C$3",
         {"<autoFilter ref=\"A1:C3\"/>", "<mergeCell ref=\"B2:C2\"/>"}, {}, {">'First'!$A$1:$C$3<", ">Second!$A$1<"}},
        {"a filter on row 1 alone, sorted", {}, "B1:C1", swap, Unmovable::None, "<autoFilter ref=\"A1:C1\"/>", "First!$A$1:$C$1",
         {"<autoFilter ref=\"A1:C1\"/>"}, {"A2:C2"}, {">First!$A$1:$C$1<"}},
        {"a filter losing a row", {}, "B1:C1", second_out, Unmovable::None, "<autoFilter ref=\"A1:C3\"/>", "'First'!$A$1:$C$3",
         {"<autoFilter ref=\"A1:C2\"/>"}, {"A1:C3"}, {">'First'!$A$1:$C$2<", "localSheetId=\"0\""}, {"$C$3"}},
        {"a filter whose rows all go", {}, "B1:C1", second_out, Unmovable::None, "<autoFilter ref=\"A2:C2\"/>", "'First'!$A$2:$C$2",
         {"<mergeCell ref=\"B1:C1\"/>"}, {"autoFilter"}, {">Second!$A$1<"}, {"_xlnm._FilterDatabase"}},
        {"a stored sort, rows moved under it", {}, "B1:C1", swap, Unmovable::None, sorted_filter, "'First'!$A$1:$C$3",
         {"<autoFilter ref=\"A1:C3\"/>"}, {"sortState", "sortCondition"}, {">'First'!$A$1:$C$3<"}},
        {"a stored sort, no row under it moved", {}, "B1:C1", runs({{1, 1}, {1, 3}, {1, 2}}), Unmovable::None,
         "<autoFilter ref=\"A1:C3\"><sortState ref=\"A1:C1\"><sortCondition ref=\"A1:A1\"/></sortState></autoFilter>",
         "'First'!$A$1:$C$3", {"<autoFilter ref=\"A1:C3\"><sortState ref=\"A1:C1\"><sortCondition ref=\"A1:A1\"/>"}, {},
         {">'First'!$A$1:$C$3<"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("anchored.xlsx");
        write_zip(path, anchored_package(c.extra, c.merged, c.filter, c.drawing, c.filter_name));
        Workbook wb = std::move(Workbook::open(path)).value();
        SheetContent content = std::move(wb.read_sheet("First")).value();
        const SheetContent as_read = content;
        EXPECT_EQ(content.move_rows(c.move, "First"), c.why);
        if (c.why != Unmovable::None) {
            EXPECT_EQ(content.texts(), as_read.texts());
            EXPECT_EQ(content.anchors, as_read.anchors);
            EXPECT_TRUE(content.moves.empty());
            // A move that moves nothing always goes.
            EXPECT_EQ(content.move_rows(runs({{3, 1}}), "First"), Unmovable::None);
            continue;
        }
        ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
        ASSERT_TRUE(wb.save().ok());
        const auto parts = read_zip(path);
        expect_parts(parts.at("xl/worksheets/sheet1.xml"), c.sheet, c.sheet_absent);
        expect_parts(parts.at("xl/workbook.xml"), c.book, c.book_absent);
        EXPECT_TRUE(Workbook::open(path).ok());
    }
}

// A text with runs of its own fonts in the shared strings stays a reference to its item while its
// cell keeps the text; a changed cell, or one carried into another workbook, is plain text.
TEST(RichSharedText, StaysAReferenceWhileItsTextStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rich.xlsx");
    Parts p = with_part(minimal_package(), "xl/sharedStrings.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMain + "\" count=\"3\" uniqueCount=\"2\">"
                        "<si><t>hello</t></si><si><r><t xml:space=\"preserve\">rich </t></r><r><rPr><b/></rPr><t>bold</t></r></si></sst>");
    p = with_part(p, "xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain + "\"><sheetData>"
                  "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
                  "</sheetData></worksheet>");
    write_zip(path, p);
    SheetContent copied;
    {
        Workbook wb = std::move(Workbook::open(path)).value();
        SheetContent content = std::move(wb.read_sheet("First")).value();
        EXPECT_EQ(content.cell(1, 2)->text, "rich bold");
        EXPECT_EQ(content.cell(1, 2)->shared_item, 2u);
        EXPECT_EQ(content.cell(1, 1)->shared_item, 0u);  // a plain item is written inline as before
        copied = content;
        content.at(1, 3).text = "rich bold, changed";
        content.at(2, 1) = Cell::make_text("new");
        ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const std::string sheet = read_zip(path).at("xl/worksheets/sheet1.xml");
    expect_parts(sheet, {"<c r=\"B1\" t=\"s\"><v>1</v></c>", "<c r=\"C1\" t=\"inlineStr\"><is><t>rich bold, changed</t>",
                         "<c r=\"A1\" t=\"inlineStr\"><is><t>hello</t>"});
    Workbook again = std::move(Workbook::open(path)).value();
    EXPECT_EQ(std::move(again.read_sheet("First")).value().cell(1, 2)->text, "rich bold");

    // Into a workbook of its own, whose shared strings have no such item.
    const QString other = dir.filePath("other.xlsx");
    Workbook made = std::move(Workbook::create("Only")).value();
    ASSERT_TRUE(made.replace_sheet("Only", copied).ok());
    ASSERT_TRUE(made.save_as(other).ok());
    expect_parts(read_zip(other).at("xl/worksheets/sheet1.xml"), {"<c r=\"B1\" t=\"inlineStr\"><is><t>rich bold</t>"}, {"t=\"s\""});
}

}  // namespace

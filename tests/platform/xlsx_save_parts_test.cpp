// What a save of the workbook layer rewrites and what it copies: the unchanged parts byte for byte
// and first in the file, the workbook-level parts that follow the sheets, and what a rewritten
// sheet keeps besides its cells.
#include "platform/xlsx.h"
#include "platform/zip_archive.h"
#include "xlsx_test_util.h"
#include "xlsx_workbook_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;
namespace zipio = sorvik::platform::zipio;

// The archive is read as a map from part name to stored bytes before and after the save, and the
// two maps are compared name by name. Equal sizes together with every old name found again mean
// that no part was added or dropped.
TEST(XlsxSave, ChangingOneSheetCopiesEveryOtherPartAsItsCompressedBytes) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C"});
    const auto before = read_zip(path, true);
    {
        // The workbook is destroyed at the end of this block, so the archive read after it shows
        // what the save left on disk.
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("B", one_cell("changed")).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const auto after = read_zip(path, true);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        // B is the second sheet given to make_workbook, so sheet2.xml is its part. Its bytes have
        // to differ, or the test would also pass for a save that wrote nothing.
        if (name == "xl/worksheets/sheet2.xml") {
            EXPECT_NE(after.at(name), bytes) << name;
        } else {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
    }
    Workbook wb = open_ok(path);
    EXPECT_EQ(text_at(read_ok(wb, "B"), 1, 1), "changed");
    EXPECT_EQ(text_at(read_ok(wb, "C"), 1, 1), "C");

    // A rename rewrites the workbook-level parts only; every sheet is copied.
    ASSERT_TRUE(wb.rename_sheet("C", "C2").ok());
    // The rename is pending in the open workbook only; the file keeps its old parts until save().
    // The copy for the comparison therefore has to be read before that call.
    const auto before_rename = read_zip(path, true);
    ASSERT_TRUE(wb.save().ok());
    const auto after_rename = read_zip(path, true);
    for (const auto& [name, bytes] : before_rename) {
        // A sheet's name stands in workbook.xml and not in the sheet's own part, so this is where
        // a rename must show. Parts that match neither branch are not compared.
        if (name == "xl/workbook.xml") {
            EXPECT_NE(after_rename.at(name), bytes);
        } else if (name.rfind("xl/worksheets/", 0) == 0) {
            EXPECT_EQ(after_rename.at(name), bytes) << name;
        }
    }
}

// The parts a save copies lie first in the new file, in one run where they lay one after another
// in the old one, and the rewritten ones after them; readers list the parts in the old order.
TEST(XlsxSave, CopiedPartsComeFirstAndThePartsKeepTheirListedOrder) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C", "D"});
    const auto names_of = [](const QString& p) {
        zipio::ZipReader r;
        // open() returns a value that tests true on failure, so EXPECT_FALSE is the check for
        // success. It is not an ASSERT because those return without a value, which a lambda that
        // returns the names can't do.
        EXPECT_FALSE(r.open(p, std::int64_t(1) << 30));
        std::vector<std::string> names;
        for (const auto& e : r.entries()) names.push_back(e.name);
        return names;
    };
    const std::vector<std::string> listed = names_of(path);
    // The part is the archive name of the sheet's XML: the one left out of the byte comparison and
    // expected behind all the others.
    struct Step {
        const char* sheet;
        std::string part;
    };
    // B is rewritten twice, then A: each time the part of another sheet moves to the end.
    const std::vector<Step> steps = {{"B", "xl/worksheets/sheet2.xml"}, {"B", "xl/worksheets/sheet2.xml"}, {"A", "xl/worksheets/sheet1.xml"}};
    // The steps work on one file, so each starts from the layout the one before left. In the
    // second step B's part already lies last; in the third A's part has to move behind B's, and
    // the gap it leaves must close.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sheet);
        const auto before = read_zip(path, true);
        {
            Workbook wb = open_ok(path);
            ASSERT_TRUE(wb.replace_sheet(step.sheet, one_cell(QStringLiteral("changed %1").arg(step.sheet))).ok());
            ASSERT_TRUE(wb.save().ok());
        }
        // entries() gives the listed order, which must stay that of the first file although the
        // places of the parts in the archive change. Those places are checked through
        // raw_entries() below.
        EXPECT_EQ(names_of(path), listed);
        const auto after = read_zip(path, true);
        for (const auto& [name, bytes] : before) {
            if (name == step.part) continue;
            EXPECT_EQ(after.at(name), bytes) << name;
        }

        zipio::ZipReader r;
        ASSERT_FALSE(r.open(path, std::int64_t(1) << 30));
        const auto& raw = r.raw_entries();
        // The end is one past the last byte of a part, so two parts touch when the end of one
        // equals the start of the next.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> copied;  // (start, end) in the file
        std::uint64_t rewritten = 0;
        // The same index names the same part in raw_entries() and entries(); the name comes from
        // one and the position from the other.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            ASSERT_TRUE(raw[i].copyable) << r.entries()[i].name;
            if (r.entries()[i].name == step.part) rewritten = raw[i].start;
            else copied.emplace_back(raw[i].start, raw[i].end);
        }
        // The ranges were gathered in listed order, which need not be the order in the file.
        // Sorting pairs puts them by start, so that neighbours in the vector are neighbours in the
        // archive.
        std::sort(copied.begin(), copied.end());
        // Together these checks leave no room for a hole. Parts at (0, 300) and (300, 450) pass,
        // with the rewritten part then starting at 450; a start of 460 would fail. If the
        // rewritten part were never found, its start would stay 0 and the last check would fail.
        EXPECT_EQ(copied.front().first, 0u);
        for (std::size_t k = 1; k < copied.size(); ++k) EXPECT_EQ(copied[k].first, copied[k - 1].second);
        EXPECT_EQ(rewritten, copied.back().second);
    }
    // The changes of all three steps must have survived: the save that rewrote A copied the B
    // written earlier. C and D were never replaced and still hold their own names as text.
    Workbook wb = open_ok(path);
    for (const char* sheet : {"A", "B"}) EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), QStringLiteral("changed %1").arg(sheet));
    for (const char* sheet : {"C", "D"}) EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), sheet);
}

// One package is built with every kind of reference to a sheet that has to follow the sheet list:
// positions, relationships, content types and the titles in app.xml. The edits are collected in
// the workbook and written by a single save.
TEST(XlsxSave, WorkbookLevelPartsFollowSheetChanges) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts = minimal_package();
    // activeTab and localSheetId are zero-based positions in the sheets list, not sheetId values.
    // So activeTab 1 and the print area's localSheetId 1 both mean "Second", and moving a sheet
    // makes these numbers stale.
    parts = with_part(parts, "xl/workbook.xml",
                      "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><bookViews><workbookView activeTab=\"1\"/></bookViews>"
                      "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                      "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Second!$A$1:$B$2</definedName>"
                      "<definedName name=\"keepme\" localSheetId=\"0\">First!$A$1</definedName></definedNames>"
                      "<calcPr calcId=\"1\"/></workbook>");
    // The two sheet targets are written in both permitted forms: rId1 relative to the folder of
    // workbook.xml, rId2 as an absolute name from the package root. Both must lead to parts in
    // xl/worksheets.
    parts = with_part(parts, "xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                      "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                      "<Relationship Id=\"rId4\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
                      "<Relationship Id=\"rId5\" Type=\"" + rel + "/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    // The calculation chain lists cells that hold formulas. Once a sheet's cells are replaced it
    // can name a formula that no longer exists, so the save is expected to drop the part and the
    // references to it.
    parts.emplace_back("xl/calcChain.xml", "<calcChain xmlns=\"" + main + "\"><c r=\"B1\" i=\"1\"/></calcChain>");
    // app.xml repeats the number and the names of the sheets, so adding, moving or renaming a
    // sheet makes it out of date as well.
    parts.emplace_back("docProps/app.xml",
                       "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                       "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                       "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
                       "<vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs>"
                       "<TitlesOfParts><vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>First</vt:lpstr><vt:lpstr>Second</vt:lpstr></vt:vector></TitlesOfParts>"
                       "</Properties>");
    parts = with_part(parts, "_rels/.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + rel + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");
    const QString path = dir.path() + "/levels.xlsx";
    write_zip(path, parts);

    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.add_sheet("Third").ok());
    ASSERT_TRUE(wb.move_sheet("Second", 0).ok());   // Second, First, Third
    ASSERT_TRUE(wb.rename_sheet("First", "Erste").ok());
    // The pending rename already counts here: the sheet is addressed by its new name before
    // anything is saved.
    ASSERT_TRUE(wb.replace_sheet("Erste", one_cell("x")).ok());
    ASSERT_TRUE(wb.save().ok());

    auto files = read_zip(path);
    // wbxml and app below refer to strings inside files, so neither may be used after files is
    // assigned again further down.
    const std::string& wbxml = files["xl/workbook.xml"];
    EXPECT_NE(wbxml.find("activeTab=\"0\""), std::string::npos) << wbxml;  // "Second" stays the active sheet
    // The print area goes from 1 to 0 with "Second", and keepme from 0 to 1 because "First", now
    // "Erste", was pushed back one place.
    EXPECT_NE(wbxml.find("localSheetId=\"0\">Second"), std::string::npos) << wbxml;
    EXPECT_NE(wbxml.find("name=\"keepme\" localSheetId=\"1\""), std::string::npos) << wbxml;
    EXPECT_NE(wbxml.find("<calcPr"), std::string::npos);
    EXPECT_EQ(files.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(files["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
    EXPECT_EQ(files["[Content_Types].xml"].find("calcChain"), std::string::npos);
    // The added sheet takes the next part number after sheet1 and sheet2, and the new part must be
    // declared among the content types.
    EXPECT_NE(files["[Content_Types].xml"].find("/xl/worksheets/sheet3.xml"), std::string::npos);
    const std::string& app = files["docProps/app.xml"];
    EXPECT_NE(app.find("<vt:i4>3</vt:i4>"), std::string::npos) << app;
    // Searching for the three titles as one run of text checks their order along with their names.
    EXPECT_NE(app.find("<vt:lpstr>Second</vt:lpstr><vt:lpstr>Erste</vt:lpstr><vt:lpstr>Third</vt:lpstr>"), std::string::npos) << app;
    EXPECT_NE(app.find("size=\"3\" baseType=\"lpstr\""), std::string::npos) << app;

    // Removing the active sheet puts the first one in front.
    Workbook again = open_ok(path);
    EXPECT_EQ(again.sheet_names(), (QStringList{"Second", "Erste", "Third"}));
    ASSERT_TRUE(again.remove_sheet("Second").ok());
    ASSERT_TRUE(again.save().ok());
    files = read_zip(path);
    // "Second" was at position 0, so the number stays 0 but now stands for "Erste", which moved
    // up.
    EXPECT_NE(files["xl/workbook.xml"].find("activeTab=\"0\""), std::string::npos);
    EXPECT_EQ(files["xl/workbook.xml"].find("Print_Area"), std::string::npos);  // its sheet is gone
    EXPECT_EQ(files.count("xl/worksheets/sheet2.xml"), 0u);
    EXPECT_EQ(files["[Content_Types].xml"].find("sheet2.xml"), std::string::npos);
    EXPECT_EQ(open_ok(path).sheet_names(), (QStringList{"Erste", "Third"}));
}

TEST(XlsxSave, RewrittenSheetKeepsWhatTheFileHasBesidesCells) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // The sheet uses the prefix x: instead of a default namespace, so the rewrite has to recognise
    // elements by namespace and write its own with the same prefix. Tab colour, zoom, merged range
    // and margins are the things around the cells that must survive.
    Parts parts = with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                            "<x:worksheet xmlns:x=\"" + main + "\"><x:sheetPr><x:tabColor rgb=\"FFFF0000\"/></x:sheetPr>"
                            "<x:dimension ref=\"A1:B1\"/><x:sheetViews><x:sheetView workbookViewId=\"0\" zoomScale=\"150\"/></x:sheetViews>"
                            "<x:cols><x:col min=\"1\" max=\"3\" width=\"20\" customWidth=\"1\"/></x:cols>"
                            "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData>"
                            "<x:mergeCells count=\"1\"><x:mergeCell ref=\"A5:B5\"/></x:mergeCells>"
                            "<x:pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/></x:worksheet>");
    parts = with_part(parts, "xl/worksheets/sheet2.xml",
                      "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>"
                      "<mergeCells count=\"1\"><mergeCell ref=\"C1:D1\"/></mergeCells></worksheet>");
    const QString path = dir.path() + "/shell.xlsx";
    write_zip(path, parts);
    {
        Workbook wb = open_ok(path);
        // No read_sheet call comes before this replacement, so the merged range C1:D1 can reach
        // the new part only if the workbook fetches it from the old one itself.
        ASSERT_TRUE(wb.replace_sheet("Second", one_cell("never read first")).ok());
        SheetContent c = read_ok(wb, "First");
        EXPECT_EQ(c.column_width(2), 20.0);
        c.set_column_width(2, 80);  // splits the A:C range
        c.at(2, 1) = Cell::make_text("new");
        ASSERT_TRUE(wb.replace_sheet("First", c).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const std::string xml = read_zip(path)["xl/worksheets/sheet1.xml"];
    // find gives npos, the largest possible value, for missing text. An element on the left side
    // of an EXPECT_LT below must therefore be present for the check to pass.
    const auto pos = [&](const char* s) { return xml.find(s); };
    ASSERT_NE(pos("<x:tabColor"), std::string::npos) << xml;
    ASSERT_NE(pos("zoomScale=\"150\""), std::string::npos);
    ASSERT_NE(pos("<x:mergeCell ref=\"A5:B5\"/>"), std::string::npos);
    // Schema order: sheetPr, dimension, sheetViews, cols, sheetData, mergeCells, pageMargins.
    EXPECT_LT(pos("<x:sheetPr"), pos("<x:dimension ref=\"A1:A2\""));
    EXPECT_LT(pos("<x:dimension"), pos("<x:sheetViews"));
    EXPECT_LT(pos("<x:sheetViews"), pos("<x:cols>"));
    EXPECT_LT(pos("<x:cols>"), pos("<x:sheetData>"));
    EXPECT_LT(pos("<x:sheetData>"), pos("<x:mergeCells"));
    EXPECT_LT(pos("<x:mergeCells"), pos("<x:pageMargins"));

    const std::string second = read_zip(path)["xl/worksheets/sheet2.xml"];
    EXPECT_NE(second.find("<mergeCell ref=\"C1:D1\"/>"), std::string::npos) << second;

    Workbook wb = open_ok(path);
    EXPECT_EQ(text_at(read_ok(wb, "Second"), 1, 1), "never read first");
    const SheetContent c = read_ok(wb, "First");
    EXPECT_EQ(text_at(c, 1, 1), "hello");
    EXPECT_EQ(text_at(c, 2, 1), "new");
    // One col element for columns 1 to 3 with width 20 has become 20, 80, 20: changing the middle
    // column must not touch its neighbours.
    EXPECT_EQ(c.column_width(1), 20.0);
    EXPECT_EQ(c.column_width(2), 80.0);
    EXPECT_EQ(c.column_width(3), 20.0);
}

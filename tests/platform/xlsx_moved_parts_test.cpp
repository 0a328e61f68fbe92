// What else a sheet's rows carry when they move or when the sheet is rewritten: the pictures and
// charts of its drawing (one within a single row goes with it, the others stay, an empty drawing
// holds nothing), the cells of a shared formula (each written out as a formula of its own), and
// rich text stored in its cell (kept while the cell keeps its text).
#include "platform/xlsx.h"
#include "platform/xlsx_sheet.h"
#include "xlsx_test_util.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";

// A cell's formula and text, "(no cell)" where the content holds none.
QString formula_at(const SheetContent& c, int row, int column) {
    const Cell* cell = c.cell(row, column);
    return cell ? cell->formula : QStringLiteral("(no cell)");
}
QString text_at(const SheetContent& c, int row, int column) {
    const Cell* cell = c.cell(row, column);
    return cell ? cell->text : QStringLiteral("(no cell)");
}

RowMove runs(std::initializer_list<std::pair<int, int>> counts_and_targets) {
    RowMove m;
    for (const auto& [count, to] : counts_and_targets) m.add(count, to);
    return m;
}

// Sheet "First" of rows 1 to 3 (A = 1, 2, 3; row 2 30 points high), its cells `cells` added to
// row 1, and when `drawing` is given, that part as its drawing.
Parts sheet_package(const std::string& drawing, const std::string& row1_cells = {}, const std::string& root_attrs = {},
                    const std::string& prefix = {}) {
    const auto el = [&](const std::string& name) { return prefix + name; };
    const std::string root = root_attrs.empty() ? "xmlns=\"" + kMain + "\"" : root_attrs;
    Parts p = minimal_package();
    p = with_part(p, "xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + el("worksheet") + " " + root + " xmlns:r=\"" + kRel +
                      "\"><" + el("sheetFormatPr") + " defaultRowHeight=\"15\"/><" + el("sheetData") + ">"
                      "<" + el("row") + " r=\"1\"><" + el("c") + " r=\"A1\"><" + el("v") + ">1</" + el("v") + "></" + el("c") + ">" +
                      row1_cells + "</" + el("row") + ">"
                      "<" + el("row") + " r=\"2\" ht=\"30\" customHeight=\"1\"><" + el("c") + " r=\"A2\"><" + el("v") + ">2</" + el("v") +
                      "></" + el("c") + "></" + el("row") + ">"
                      "<" + el("row") + " r=\"3\"><" + el("c") + " r=\"A3\"><" + el("v") + ">3</" + el("v") + "></" + el("c") + "></" +
                      el("row") + "></" + el("sheetData") + ">" + (drawing.empty() ? std::string() : "<" + el("drawing") + " r:id=\"rId6\"/>") +
                      "</" + el("worksheet") + ">");
    if (!drawing.empty()) {
        p = with_part(p, "xl/worksheets/_rels/sheet1.xml.rels",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId6\" Type=\"" + kRel + "/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>");
        p = with_part(p, "xl/drawings/drawing1.xml", drawing);
    }
    return p;
}

std::string two_cell(int from_row, int from_offset, int to_row, int to_offset, const char* name) {
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(from_row) +
           "</xdr:row><xdr:rowOff>" + std::to_string(from_offset) + "</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(to_row) + "</xdr:row><xdr:rowOff>" + std::to_string(to_offset) +
           "</xdr:rowOff></xdr:to><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"1\" name=\"" + name + "\"/></xdr:nvSpPr></xdr:sp>"
           "<xdr:clientData/></xdr:twoCellAnchor>";
}

std::string one_cell(int row, long long height_emu, const char* name) {
    return "<xdr:oneCellAnchor><xdr:from><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row) +
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"100000\" cy=\"" + std::to_string(height_emu) +
           "\"/><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"" + name + "\"/></xdr:nvSpPr></xdr:sp><xdr:clientData/></xdr:oneCellAnchor>";
}

// Six drawn things: "in row 1" (rows 1 to 1), "in row 2" (down to the very top of row 3), "across
// rows" (1 to 3), "logo in row 3" (a one-cell anchor 12 points high, in a row of 15), "tall in
// row 2" (40 points from row 2, whose 30 it passes), and "placed" (by position, on no row).
std::string six_drawn() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xdr:wsDr xmlns:xdr=\"" + kDrawingNs + "\">" + two_cell(0, 0, 0, 90000, "in row 1") +
           two_cell(1, 0, 2, 0, "in row 2") + two_cell(0, 0, 2, 10, "across rows") + one_cell(2, 12 * 12700, "logo in row 3") +
           one_cell(1, 40 * 12700, "tall in row 2") +
           "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"10\" cy=\"10\"/><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"3\" "
           "name=\"placed\"/></xdr:nvSpPr></xdr:sp><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>";
}

// Each anchor's name with its first and last row (from 0) as the part holds them.
std::vector<std::string> anchor_rows(const std::string& drawing) {
    std::vector<std::string> out;
    static const QRegularExpression anchor(
        "<xdr:(twoCellAnchor|oneCellAnchor|absoluteAnchor)>(.*?)</xdr:\\1>", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row("<xdr:row>(\\d+)</xdr:row>");
    static const QRegularExpression name("name=\"([^\"]*)\"");
    for (auto it = anchor.globalMatch(QString::fromStdString(drawing)); it.hasNext();) {
        const QString body = it.next().captured(2);
        QStringList rows;
        for (auto r = row.globalMatch(body); r.hasNext();) rows << r.next().captured(1);
        out.push_back((name.match(body).captured(1) + " " + rows.join('-')).toStdString());
    }
    return out;
}

TEST(DrawingMoves, ADrawingWithinOneRowGoesWithItEveryOtherStays) {
    struct Case {
        const char* name;
        RowMove move;
        std::vector<std::string> rows;  // as anchor_rows() reads the saved part
        std::vector<SheetAnchors::Span> pictures;  // as the saved sheet reads
    };
    const std::vector<Case> cases = {
        {"reversed", runs({{1, 3}, {1, 2}, {1, 1}}),
         {"in row 1 2-2", "in row 2 1-2", "across rows 0-2", "logo in row 3 0", "tall in row 2 1", "placed "},
         {{3, 3}, {2, 2}, {1, 3}, {1, 1}, {2, 3}, {0, 0}}},
        // Row 1 taken out: what stood in it stays where it was, the rows below move up.
        {"first taken out", runs({{1, 0}, {2, 1}}),
         {"in row 1 0-0", "in row 2 0-1", "across rows 0-2", "logo in row 3 1", "tall in row 2 1", "placed "},
         // Measured anew against the rows now under it: the tall one reaches row 4.
         {{1, 1}, {1, 1}, {1, 3}, {2, 2}, {2, 4}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("drawn.xlsx");
        write_zip(path, sheet_package(six_drawn()));
        {
            Workbook wb = std::move(Workbook::open(path)).value();
            SheetContent content = std::move(wb.read_sheet("First")).value();
            EXPECT_EQ(content.anchors.pictures,
                      (std::vector<SheetAnchors::Span>{{1, 1}, {2, 2}, {1, 3}, {3, 3}, {2, 3}, {0, 0}}));
            EXPECT_TRUE(content.anchors.drawings);
            EXPECT_FALSE(content.holds_nothing());
            ASSERT_EQ(content.move_rows(c.move, "First"), Unmovable::None);
            ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
            ASSERT_TRUE(wb.save().ok());
        }
        EXPECT_EQ(anchor_rows(read_zip(path).at("xl/drawings/drawing1.xml")), c.rows);
        Workbook again = std::move(Workbook::open(path)).value();
        EXPECT_EQ(std::move(again.read_sheet("First")).value().anchors.pictures, c.pictures);
    }
}

// A drawing part without anchors (LibreOffice gives one to every sheet with a filter) holds
// nothing: the sheet is empty when its cells are, and its rows move freely.
TEST(DrawingMoves, AnEmptyDrawingHoldsNothing) {
    const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xdr:wsDr xmlns:xdr=\"" + kDrawingNs + "\"></xdr:wsDr>";
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.xlsx");
    write_zip(path, sheet_package(empty));
    Workbook wb = std::move(Workbook::open(path)).value();
    SheetContent content = std::move(wb.read_sheet("First")).value();
    EXPECT_FALSE(content.anchors.drawings);
    EXPECT_TRUE(content.anchors.pictures.empty());
    EXPECT_EQ(content.move_rows(runs({{1, 3}, {1, 2}, {1, 1}}), "First"), Unmovable::None);
    SheetContent values_gone;
    values_gone.anchors = content.anchors;
    EXPECT_TRUE(values_gone.holds_nothing());
    // With one anchor it is a drawing.
    write_zip(path, sheet_package("<xdr:wsDr xmlns:xdr=\"" + kDrawingNs + "\">" + two_cell(0, 0, 0, 5, "one") + "</xdr:wsDr>"));
    Workbook drawn = std::move(Workbook::open(path)).value();
    SheetContent with_one;
    with_one.anchors = std::move(drawn.read_sheet("First")).value().anchors;
    EXPECT_FALSE(with_one.holds_nothing());
}

TEST(SharedFormulas, ReferencesShiftedByRowsAndColumns) {
    struct Case {
        const char* formula;
        int rows, columns;
        const char* shifted;  // null: a reference would leave the sheet
    };
    const Case cases[] = {
        {"A1*10", 2, 0, "A3*10"},
        {"$A$1+A$1+$A1", 1, 1, "$A$1+B$1+$A2"},
        {"SUM(A1:B2)", 1, 0, "SUM(A2:B3)"},
        {"SUM(1:1)+SUM(A:A)+SUM($2:$2)", 1, 1, "SUM(2:2)+SUM(B:B)+SUM($2:$2)"},
        {"Other!A1&'My sheet'!B1", 1, 0, "Other!A2&'My sheet'!B2"},
        {"\"A1\"&LOG10(A1)&TRUE", 1, 0, "\"A1\"&LOG10(A2)&TRUE"},
        {"Z9", 0, 1, "AA9"},
        {"A1", -1, 0, nullptr},
        {"XFD1", 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const std::optional<QString> got = sorvik::platform::xlsx::detail::shifted_formula(QString::fromUtf8(c.formula), c.rows, c.columns);
        if (!c.shifted) {
            EXPECT_FALSE(got.has_value()) << got.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, QString::fromUtf8(c.shifted));
    }
}

// A column filled down and a row filled right, each stored as one shared formula: every cell reads
// as its own formula, moves with its row like one, and is written out as one; a shared formula
// whose first cell is missing keeps the sheet's rows where they are.
TEST(SharedFormulas, EachCellIsAFormulaOfItsOwnThatFollowsItsRow) {
    const std::string filled =
        "<c r=\"G1\"><f t=\"shared\" ref=\"G1:G3\" si=\"0\">A1*10</f><v>10</v></c>"
        "<c r=\"H1\"><f t=\"shared\" ref=\"H1:I1\" si=\"1\">$A1+A$1</f><v>2</v></c><c r=\"I1\"><f t=\"shared\" si=\"1\"/><v>1</v></c>";
    Parts p = sheet_package({}, filled);
    std::string& sheet = [&]() -> std::string& {
        for (auto& [n, d] : p)
            if (n == "xl/worksheets/sheet1.xml") return d;
        throw std::runtime_error("no sheet");
    }();
    for (const int r : {2, 3}) {
        const std::string at = "<c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c>";
        sheet.replace(sheet.find(at), at.size(), at + "<c r=\"G" + std::to_string(r) + "\"><f t=\"shared\" si=\"0\"/></c>");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.xlsx");
    write_zip(path, p);
    {
        Workbook wb = std::move(Workbook::open(path)).value();
        SheetContent content = std::move(wb.read_sheet("First")).value();
        EXPECT_FALSE(content.anchors.fixed_rows);
        EXPECT_EQ(formula_at(content, 2, 7), "A2*10");
        EXPECT_EQ(formula_at(content, 3, 7), "A3*10");
        EXPECT_EQ(formula_at(content, 1, 9), "$A1+B$1");
        ASSERT_EQ(content.move_rows(runs({{1, 3}, {1, 2}, {1, 1}}), "First"), Unmovable::None);
        ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const std::string saved = read_zip(path).at("xl/worksheets/sheet1.xml");
    EXPECT_EQ(saved.find("t=\"shared\""), std::string::npos) << saved;
    Workbook again = std::move(Workbook::open(path)).value();
    const SheetContent back = std::move(again.read_sheet("First")).value();
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text_at(back, r, 1), QString::number(4 - r));
        EXPECT_EQ(formula_at(back, r, 7), QStringLiteral("A%1*10").arg(r));
    }
    // A reference to its own row names the row it went to, a fixed one too.
    EXPECT_EQ(formula_at(back, 3, 8), "$A3+A$3");
    EXPECT_EQ(formula_at(back, 3, 9), "$A3+B$3");
    EXPECT_EQ(text_at(back, 3, 7), "10");  // the stored result travels with the row

    // Without its first cell the others cannot be written out.
    const std::string orphan = "<c r=\"G1\"><f t=\"shared\" si=\"4\"/><v>10</v></c>";
    write_zip(path, sheet_package({}, orphan));
    Workbook broken = std::move(Workbook::open(path)).value();
    SheetContent kept = std::move(broken.read_sheet("First")).value();
    EXPECT_TRUE(kept.anchors.fixed_rows);
    EXPECT_EQ(kept.move_rows(runs({{1, 3}, {1, 2}, {1, 1}}), "First"), Unmovable::FormulaToOtherRow);
}

// Rich text held in its cell keeps its runs through a rewrite of its sheet while the cell keeps
// its text, under a sheet with a namespace prefix too; a cell given another text is plain.
TEST(InlineRichText, UnchangedCellsKeepTheirRuns) {
    struct Case {
        const char* name;
        std::string prefix;
    };
    for (const Case& c : {Case{"default namespace", ""}, Case{"prefixed", "x:"}}) {
        SCOPED_TRACE(c.name);
        const std::string p = c.prefix;
        const std::string rich = "<" + p + "c r=\"B1\" t=\"inlineStr\"><" + p + "is><" + p + "r><" + p + "t xml:space=\"preserve\">rich </" +
                                 p + "t></" + p + "r><" + p + "r><" + p + "rPr><" + p + "color rgb=\"FFFF0000\"/></" + p + "rPr><" + p +
                                 "t>red</" + p + "t></" + p + "r></" + p + "is></" + p + "c>";
        std::string changed = rich;
        changed.replace(changed.find("B1"), 2, "C1");
        const std::string root = c.prefix.empty() ? "xmlns=\"" + kMain + "\"" : "xmlns:x=\"" + kMain + "\"";
        QTemporaryDir dir;
        const QString path = dir.filePath("inline.xlsx");
        write_zip(path, sheet_package({}, rich + changed, root, c.prefix));
        {
            Workbook wb = std::move(Workbook::open(path)).value();
            SheetContent content = std::move(wb.read_sheet("First")).value();
            EXPECT_EQ(text_at(content, 1, 2), "rich red");
            ASSERT_NE(content.cell(1, 2), nullptr);
            EXPECT_FALSE(content.cell(1, 2)->runs.empty());
            content.at(2, 1) = Cell::make_text("edited elsewhere");
            content.at(1, 3).text = "rich red, changed";
            ASSERT_TRUE(wb.replace_sheet("First", std::move(content)).ok());
            ASSERT_TRUE(wb.save().ok());
        }
        const std::string saved = read_zip(path).at("xl/worksheets/sheet1.xml");
        EXPECT_NE(saved.find("<r><rPr><color rgb=\"FFFF0000\"/></rPr><t>red</t></r>"), std::string::npos) << saved;
        EXPECT_NE(saved.find("<" + p + "t>rich red, changed</" + p + "t>"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("<r>", saved.find("C1")), std::string::npos) << saved;
        Workbook again = std::move(Workbook::open(path)).value();
        const SheetContent back = std::move(again.read_sheet("First")).value();
        EXPECT_EQ(text_at(back, 1, 2), "rich red");
        ASSERT_NE(back.cell(1, 2), nullptr);
        ASSERT_NE(back.cell(1, 3), nullptr);
        EXPECT_FALSE(back.cell(1, 2)->runs.empty());
        EXPECT_TRUE(back.cell(1, 3)->runs.empty());
        EXPECT_EQ(text_at(back, 2, 1), "edited elsewhere");
    }
}

}  // namespace

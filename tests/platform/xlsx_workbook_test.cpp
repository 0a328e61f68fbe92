// The workbook layer on its own: values and types through a save, sheet operations, what a save
// rewrites and what it copies, formats, and atomic replacement.
#include "platform/xlsx.h"
#include "platform/zip_archive.h"
#include "xlsx_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;
namespace zipio = sorvik::platform::zipio;

namespace {

Workbook open_ok(const QString& path) {
    Result<Workbook> wb = Workbook::open(path);
    EXPECT_TRUE(wb.ok()) << (wb.ok() ? "" : wb.error().message.toStdString());
    if (!wb.ok()) std::abort();
    return std::move(wb).value();
}

SheetContent read_ok(Workbook& wb, const QString& name) {
    Result<SheetContent> c = wb.read_sheet(name);
    EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().message.toStdString());
    return c.ok() ? std::move(c).value() : SheetContent{};
}

QString text_at(const SheetContent& c, int row, int col) {
    const Cell* cell = c.cell(row, col);
    return cell ? cell->text : QString();
}

Status status_of(const Result<int>& r) { return r.ok() ? Status{} : Status{r.error()}; }

SheetContent one_cell(const QString& text) {
    SheetContent c;
    c.at(1, 1) = Cell::make_text(text);
    return c;
}

// A workbook saved by this layer with the given sheets, each holding its name in A1.
QString make_workbook(const QString& dir, const QStringList& sheets, const QString& file = "book.xlsx") {
    Result<Workbook> wb = Workbook::create(sheets.front());
    EXPECT_TRUE(wb.ok());
    for (qsizetype i = 1; i < sheets.size(); ++i) EXPECT_TRUE(wb->add_sheet(sheets[i]).ok());
    for (const QString& s : sheets) EXPECT_TRUE(wb->replace_sheet(s, one_cell(s)).ok());
    const QString path = dir + "/" + file;
    const Status saved = wb->save_as(path);
    EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().message.toStdString());
    return path;
}

}  // namespace

TEST(XlsxValues, TypesAndTextsSurviveASave) {
    QTemporaryDir dir;
    Result<Workbook> wb = Workbook::create(QStringLiteral("대기열"));
    ASSERT_TRUE(wb.ok());
    SheetContent c;
    const QString korean = QStringLiteral("다음 글의 주제로 가장 적절한 것은? The passage argues that…");
    c.at(1, 1) = Cell::make_text(korean, true);
    c.at(1, 2) = Cell::make_text(QStringLiteral("=SUM(A1)"));
    c.at(1, 3) = Cell::make_text(QStringLiteral("  padded  "));
    c.at(1, 4) = Cell::make_text(QStringLiteral("line1\r\nline2\ttab"));
    c.at(1, 5) = Cell::make_text(QStringLiteral("_x0041_ & <tag> \"q\""));
    c.at(1, 6) = Cell::make_text(QStringLiteral("bell\x01" "end"));
    c.at(2, 1) = Cell::make_number(12);
    c.at(2, 2) = Cell::make_number(3.5);
    c.at(2, 3) = Cell::make_number(0.1);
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
    EXPECT_EQ(r.row_count(), 5);
    EXPECT_EQ(r.rows.find(4), nullptr);  // row 4 holds nothing
    EXPECT_EQ(r.last_value_column(), 6);
    EXPECT_EQ(r.column_width(1), 10.0);
    EXPECT_EQ(r.column_width(2), 80.0);
    EXPECT_FALSE(r.column_width(3).has_value());

    // Text is stored as inline strings, and a text that looks like a formula is no formula.
    const std::string xml = read_zip(path)["xl/worksheets/sheet1.xml"];
    EXPECT_NE(xml.find("t=\"inlineStr\""), std::string::npos);
    EXPECT_EQ(xml.find("<f>"), std::string::npos);
}

TEST(XlsxValues, NumberTextIsIntegralOrShortestRoundTrip) {
    const std::vector<std::pair<double, QString>> cases = {
        {12.0, "12"}, {-3.0, "-3"}, {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345.0, "123456789012345"}, {1e-7, "1e-07"}, {2.5e300, "2.5e+300"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value).toStdString(), text.toStdString()) << value;
}

TEST(XlsxSheets, OperationsKeepContentWithItsSheet) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"대기열", "B", "C"});
    {
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.add_sheet("D").ok());                     // at the end
        ASSERT_EQ(wb.add_sheet("Front", 0).value(), 0);         // at an index
        ASSERT_TRUE(wb.replace_sheet("D", one_cell("D")).ok());
        ASSERT_TRUE(wb.replace_sheet("Front", one_cell("Front")).ok());
        ASSERT_TRUE(wb.rename_sheet("B", "B renamed").ok());
        ASSERT_TRUE(wb.remove_sheet("C").ok());
        ASSERT_TRUE(wb.move_sheet("D", 1).ok());
        EXPECT_EQ(wb.sheet_names(), (QStringList{"Front", "D", "대기열", "B renamed"}));
        ASSERT_TRUE(wb.save().ok());
    }
    Workbook wb = open_ok(path);
    EXPECT_EQ(wb.sheet_names(), (QStringList{"Front", "D", "대기열", "B renamed"}));
    for (const auto& [sheet, marker] : std::vector<std::pair<QString, QString>>{
             {"Front", "Front"}, {"D", "D"}, {"대기열", "대기열"}, {"B renamed", "B"}})
        EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), marker) << sheet.toStdString();
    // The removed sheet's part is gone from the package.
    const auto names = zip_names(path);
    int sheet_parts = 0;
    for (const auto& n : names)
        if (n.rfind("xl/worksheets/sheet", 0) == 0) ++sheet_parts;
    EXPECT_EQ(sheet_parts, 4);

    ASSERT_TRUE(wb.reorder_sheets({"대기열", "B renamed", "D", "Front"}).ok());
    ASSERT_TRUE(wb.save().ok());
    Workbook again = open_ok(path);
    EXPECT_EQ(again.sheet_names(), (QStringList{"대기열", "B renamed", "D", "Front"}));
    EXPECT_EQ(text_at(read_ok(again, "Front"), 1, 1), "Front");
}

TEST(XlsxSheets, RefusedOperations) {
    Result<Workbook> wb = Workbook::create("대기열");
    ASSERT_TRUE(wb.ok());
    ASSERT_TRUE(wb->add_sheet("Other").ok());
    struct Case {
        const char* what;
        Status status;
        ErrorCode code;
    };
    const std::vector<Case> cases = {
        {"duplicate ignoring case", status_of(wb->add_sheet("OTHER")), ErrorCode::InvalidSheetName},
        {"new sheet at a bad index", status_of(wb->add_sheet("New", 5)), ErrorCode::InvalidArgument},
        {"empty name", wb->rename_sheet("Other", ""), ErrorCode::InvalidSheetName},
        {"forbidden character", wb->rename_sheet("Other", "a/b"), ErrorCode::InvalidSheetName},
        {"bracket", wb->rename_sheet("Other", "[x]"), ErrorCode::InvalidSheetName},
        {"32 characters", wb->rename_sheet("Other", QString(32, 'x')), ErrorCode::InvalidSheetName},
        {"apostrophe at the start", wb->rename_sheet("Other", "'quoted"), ErrorCode::InvalidSheetName},
        {"rename onto another sheet", wb->rename_sheet("Other", "대기열"), ErrorCode::InvalidSheetName},
        {"missing sheet", wb->remove_sheet("Nope"), ErrorCode::NoSuchSheet},
        {"move out of range", wb->move_sheet("Other", 2), ErrorCode::InvalidArgument},
        {"reorder naming one twice", wb->reorder_sheets({"Other", "Other"}), ErrorCode::InvalidArgument},
        {"reorder missing one", wb->reorder_sheets({"Other"}), ErrorCode::InvalidArgument},
        {"width out of range", wb->set_column_widths("Other", {{0, 10}}), ErrorCode::InvalidArgument},
        {"save without a path", wb->save(), ErrorCode::InvalidArgument},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.error().code, c.code) << c.what;
        EXPECT_FALSE(c.status.error().message.isEmpty()) << c.what;
    }
    EXPECT_TRUE(wb->rename_sheet("Other", "other").ok());  // a sheet may change its own case
    EXPECT_TRUE(wb->rename_sheet("other", QString(31, 'x')).ok());
    EXPECT_TRUE(wb->remove_sheet(QString(31, 'x')).ok());
    const Status last = wb->remove_sheet("대기열");
    ASSERT_FALSE(last.ok());
    EXPECT_EQ(last.error().code, ErrorCode::InvalidArgument);
}

TEST(XlsxSave, ChangingOneSheetCopiesEveryOtherPartAsItsCompressedBytes) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C"});
    const auto before = read_zip(path, true);
    {
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("B", one_cell("changed")).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const auto after = read_zip(path, true);
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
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
    const auto before_rename = read_zip(path, true);
    ASSERT_TRUE(wb.save().ok());
    const auto after_rename = read_zip(path, true);
    for (const auto& [name, bytes] : before_rename) {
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
        EXPECT_FALSE(r.open(p, std::int64_t(1) << 30));
        std::vector<std::string> names;
        for (const auto& e : r.entries()) names.push_back(e.name);
        return names;
    };
    const std::vector<std::string> listed = names_of(path);
    struct Step {
        const char* sheet;
        std::string part;
    };
    // B is rewritten twice, then A: each time the part of another sheet moves to the end.
    const std::vector<Step> steps = {{"B", "xl/worksheets/sheet2.xml"}, {"B", "xl/worksheets/sheet2.xml"}, {"A", "xl/worksheets/sheet1.xml"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sheet);
        const auto before = read_zip(path, true);
        {
            Workbook wb = open_ok(path);
            ASSERT_TRUE(wb.replace_sheet(step.sheet, one_cell(QStringLiteral("changed %1").arg(step.sheet))).ok());
            ASSERT_TRUE(wb.save().ok());
        }
        EXPECT_EQ(names_of(path), listed);
        const auto after = read_zip(path, true);
        for (const auto& [name, bytes] : before) {
            if (name == step.part) continue;
            EXPECT_EQ(after.at(name), bytes) << name;
        }

        zipio::ZipReader r;
        ASSERT_FALSE(r.open(path, std::int64_t(1) << 30));
        const auto& raw = r.raw_entries();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> copied;  // (start, end) in the file
        std::uint64_t rewritten = 0;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            ASSERT_TRUE(raw[i].copyable) << r.entries()[i].name;
            if (r.entries()[i].name == step.part) rewritten = raw[i].start;
            else copied.emplace_back(raw[i].start, raw[i].end);
        }
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied.front().first, 0u);
        for (std::size_t k = 1; k < copied.size(); ++k) EXPECT_EQ(copied[k].first, copied[k - 1].second);
        EXPECT_EQ(rewritten, copied.back().second);
    }
    Workbook wb = open_ok(path);
    for (const char* sheet : {"A", "B"}) EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), QStringLiteral("changed %1").arg(sheet));
    for (const char* sheet : {"C", "D"}) EXPECT_EQ(text_at(read_ok(wb, sheet), 1, 1), sheet);
}

#ifdef Q_OS_LINUX
// Each save lets go of the file it replaced (off the save's way, but soon): a descriptor kept on
// it would hold the old workbook's disk space for as long as the object lives.
TEST(XlsxSave, TheFilesASaveReplacedAreLetGo) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    const std::string folder = QDir(dir.path()).canonicalPath().toStdString();
    const auto replaced_files_held = [&] {
        int held = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (!ec && target.rfind(folder, 0) == 0 && target.find("(deleted)") != std::string::npos) ++held;
        }
        return held;
    };
    Workbook wb = open_ok(path);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(wb.replace_sheet("B", one_cell(QStringLiteral("save %1").arg(i))).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (replaced_files_held() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(replaced_files_held(), 0);
    EXPECT_EQ(text_at(read_ok(wb, "B"), 1, 1), "save 2");
    EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "A");
}
#endif

TEST(XlsxSave, WorkbookLevelPartsFollowSheetChanges) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts = minimal_package();
    parts = with_part(parts, "xl/workbook.xml",
                      "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><bookViews><workbookView activeTab=\"1\"/></bookViews>"
                      "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                      "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Second!$A$1:$B$2</definedName>"
                      "<definedName name=\"keepme\" localSheetId=\"0\">First!$A$1</definedName></definedNames>"
                      "<calcPr calcId=\"1\"/></workbook>");
    parts = with_part(parts, "xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                      "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                      "<Relationship Id=\"rId4\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
                      "<Relationship Id=\"rId5\" Type=\"" + rel + "/calcChain\" Target=\"calcChain.xml\"/></Relationships>");
    parts.emplace_back("xl/calcChain.xml", "<calcChain xmlns=\"" + main + "\"><c r=\"B1\" i=\"1\"/></calcChain>");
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
    ASSERT_TRUE(wb.replace_sheet("Erste", one_cell("x")).ok());
    ASSERT_TRUE(wb.save().ok());

    auto files = read_zip(path);
    const std::string& wbxml = files["xl/workbook.xml"];
    EXPECT_NE(wbxml.find("activeTab=\"0\""), std::string::npos) << wbxml;  // "Second" stays the active sheet
    EXPECT_NE(wbxml.find("localSheetId=\"0\">Second"), std::string::npos) << wbxml;
    EXPECT_NE(wbxml.find("name=\"keepme\" localSheetId=\"1\""), std::string::npos) << wbxml;
    EXPECT_NE(wbxml.find("<calcPr"), std::string::npos);
    EXPECT_EQ(files.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(files["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
    EXPECT_EQ(files["[Content_Types].xml"].find("calcChain"), std::string::npos);
    EXPECT_NE(files["[Content_Types].xml"].find("/xl/worksheets/sheet3.xml"), std::string::npos);
    const std::string& app = files["docProps/app.xml"];
    EXPECT_NE(app.find("<vt:i4>3</vt:i4>"), std::string::npos) << app;
    EXPECT_NE(app.find("<vt:lpstr>Second</vt:lpstr><vt:lpstr>Erste</vt:lpstr><vt:lpstr>Third</vt:lpstr>"), std::string::npos) << app;
    EXPECT_NE(app.find("size=\"3\" baseType=\"lpstr\""), std::string::npos) << app;

    // Removing the active sheet puts the first one in front.
    Workbook again = open_ok(path);
    EXPECT_EQ(again.sheet_names(), (QStringList{"Second", "Erste", "Third"}));
    ASSERT_TRUE(again.remove_sheet("Second").ok());
    ASSERT_TRUE(again.save().ok());
    files = read_zip(path);
    EXPECT_NE(files["xl/workbook.xml"].find("activeTab=\"0\""), std::string::npos);
    EXPECT_EQ(files["xl/workbook.xml"].find("Print_Area"), std::string::npos);  // its sheet is gone
    EXPECT_EQ(files.count("xl/worksheets/sheet2.xml"), 0u);
    EXPECT_EQ(files["[Content_Types].xml"].find("sheet2.xml"), std::string::npos);
    EXPECT_EQ(open_ok(path).sheet_names(), (QStringList{"Erste", "Third"}));
}

TEST(XlsxSave, RewrittenSheetKeepsWhatTheFileHasBesidesCells) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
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
        ASSERT_TRUE(wb.replace_sheet("Second", one_cell("never read first")).ok());
        SheetContent c = read_ok(wb, "First");
        EXPECT_EQ(c.column_width(2), 20.0);
        c.set_column_width(2, 80);  // splits the A:C range
        c.at(2, 1) = Cell::make_text("new");
        ASSERT_TRUE(wb.replace_sheet("First", c).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const std::string xml = read_zip(path)["xl/worksheets/sheet1.xml"];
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
    EXPECT_EQ(c.column_width(1), 20.0);
    EXPECT_EQ(c.column_width(2), 80.0);
    EXPECT_EQ(c.column_width(3), 20.0);
}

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
    parts = with_part(parts, "xl/worksheets/sheet1.xml",
                      "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                      "<c r=\"B1\"><v>42</v></c></row></sheetData></worksheet>");
    const QString path = dir.path() + "/styles.xlsx";
    write_zip(path, parts);

    Workbook wb = open_ok(path);
    SheetContent c = read_ok(wb, "First");
    ASSERT_EQ(c.cell(1, 1)->style, 1u);
    EXPECT_FALSE(c.cell(1, 1)->wrap);
    c.set_wrap(1, 3, true, WrapScope::AllCells);
    ASSERT_TRUE(wb.replace_sheet("First", c).ok());
    ASSERT_TRUE(wb.save().ok());

    std::string styles = read_zip(path)["xl/styles.xml"];
    EXPECT_NE(styles.find("<cellXfs count=\"4\">"), std::string::npos) << styles;  // plain+wrap and bold+wrap added
    SheetContent r = read_ok(wb, "First");
    for (int col = 1; col <= 3; ++col) EXPECT_TRUE(r.cell(1, col) && r.cell(1, col)->wrap) << col;
    EXPECT_EQ(r.cell(1, 3)->type, CellType::Empty);  // a formatted empty cell
    EXPECT_EQ(text_at(r, 1, 1), "hello");
    EXPECT_EQ(text_at(r, 1, 2), "42");
    EXPECT_NE(styles.find("fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\"><alignment wrapText=\"1\"/>"),
              std::string::npos)
        << styles;

    // The same request again reuses the formats; switching wrap off goes back to the old ones.
    const auto before = read_zip(path)["xl/styles.xml"];
    ASSERT_TRUE(wb.replace_sheet("First", r).ok());
    ASSERT_TRUE(wb.save().ok());
    EXPECT_EQ(read_zip(path)["xl/styles.xml"], before);
    r.set_wrap(1, 3, false, WrapScope::AllCells);
    ASSERT_TRUE(wb.replace_sheet("First", r).ok());
    ASSERT_TRUE(wb.save().ok());
    const SheetContent off = read_ok(wb, "First");
    EXPECT_EQ(off.cell(1, 1)->style, 1u);
    EXPECT_FALSE(off.cell(1, 1)->wrap);
}

TEST(XlsxSheets, InsertRowsMovesLaterRowsDown) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"S"});
    Workbook wb = open_ok(path);
    SheetContent c;
    for (int r = 1; r <= 3; ++r) c.at(r, 1) = Cell::make_text(QString::number(r));
    ASSERT_TRUE(wb.replace_sheet("S", c).ok());
    ASSERT_TRUE(wb.insert_rows("S", 2, 2).ok());
    ASSERT_TRUE(wb.set_column_widths("S", {{1, 10}, {2, 80}, {3, 80}, {4, 20}, {5, 60}}).ok());
    ASSERT_TRUE(wb.save().ok());
    const SheetContent r = read_ok(wb, "S");
    EXPECT_EQ(r.texts(), (std::vector<std::vector<QString>>{{"1"}, {}, {}, {"2"}, {"3"}}));
    EXPECT_EQ(r.column_width(5), 60.0);
    EXPECT_FALSE(wb.insert_rows("S", 0, 1).ok());
}

TEST(XlsxSave, FailedSavesLeaveTheOldFile) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    const QByteArray old_bytes = file_bytes(path);
    const QStringList before_listing = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    // Stopped after the new file is written, before it replaces the old one.
    {
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("lost")).ok());
        SaveOptions stop;
        stop.before_replace = [] { return false; };
        const Status s = wb.save(stop);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().code, ErrorCode::WriteFailed);
        EXPECT_EQ(file_bytes(path), old_bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before_listing);
        EXPECT_TRUE(wb.has_changes());  // still pending: a retry writes it
        ASSERT_TRUE(wb.save().ok());
        EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "lost");
    }

    // The source breaks under the workbook while it copies its parts into another existing file.
    const QString source = make_workbook(dir.path(), {"A", "B"}, "source.xlsx");
    {
        // Enough data that the parts are not all in a read buffer already.
        Workbook wb = open_ok(source);
        SheetContent big;
        quint32 x = 12345;
        for (int r = 1; r <= 400; ++r) {
            QString t;
            for (int k = 0; k < 200; ++k) {
                x = x * 1103515245u + 12345u;
                t += QChar(0xAC00 + (x >> 16) % 11000);
            }
            big.at(r, 1) = Cell::make_text(t);
        }
        ASSERT_TRUE(wb.replace_sheet("B", big).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const QString target = dir.path() + "/target.xlsx";
    QFile::copy(path, target);
    const QByteArray target_bytes = file_bytes(target);
    {
        Workbook wb = open_ok(source);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("x")).ok());
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(40));
        f.close();
        const Status s = wb.save_as(target);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(file_bytes(target), target_bytes);
        EXPECT_EQ(wb.path(), QFileInfo(source).absoluteFilePath());
    }
    const QStringList leftovers = QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(",").toStdString();

    // A folder that does not exist.
    Workbook wb = open_ok(path);
    const Status s = wb.save_as(dir.path() + "/missing/x.xlsx");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, ErrorCode::WriteFailed);
}

TEST(XlsxSave, KeepsTheFilesPermissions) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A"});
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const auto perms = QFile::permissions(path);
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("A", one_cell("y")).ok());
    ASSERT_TRUE(wb.save().ok());
    EXPECT_EQ(QFile::permissions(path), perms);
}

namespace {
// What a reader handed to a save (SaveOptions::while_syncing) saw, and the means to hold it until
// the test lets it go.
struct HeldReader {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
    int calls = 0;
    QString path;
    QByteArray seen, target_then;
    std::pair<dev_t, ino_t> file_id{};  // of the file the path opened
    std::thread::id thread;

    std::function<void(const QString&)> callback(const QString& target) {
        return [this, target](const QString& file) {
            QFile f(file);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
            struct stat st {};
            const bool stated = f.isOpen() && ::fstat(f.handle(), &st) == 0;
            std::unique_lock lock(m);
            ++calls;
            path = file;
            if (stated) file_id = {st.st_dev, st.st_ino};
            seen = bytes;
            target_then = file_bytes(target);
            thread = std::this_thread::get_id();
            entered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
        };
    }
    void release() {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
};

#ifdef Q_OS_LINUX
// True when the thread `tid` of this process sleeps (state S): it waits for something.
bool thread_sleeps(pid_t tid) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype name_end = stat.lastIndexOf(')');
    return name_end > 0 && stat.size() > name_end + 2 && stat[name_end + 2] == 'S';
}
#endif
}  // namespace

TEST(XlsxSave, AReaderBesideTheFsyncSeesTheWholeNewFileAndTheRenameWaitsForIt) {
    struct Case {
        const char* name;
        bool stop_before_replace;  // the save is abandoned after its file is complete
        bool into_missing_folder;  // the save fails before it has a file
    };
    const Case cases[] = {
        {"saved", false, false},
        {"stopped before the replace", true, false},
        {"no folder to write in", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = make_workbook(dir.path(), {"A", "B"});
        const QString target = c.into_missing_folder ? dir.path() + "/missing/book.xlsx" : path;
        const QByteArray old_bytes = file_bytes(target);
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("new")).ok());

        HeldReader reader;
        SaveOptions options;
        options.while_syncing = reader.callback(target);
        if (c.stop_before_replace) options.before_replace = [] { return false; };
        std::atomic<bool> returned = false;
        std::atomic<pid_t> saver_tid = 0;
        Status saved;
        std::thread saver([&] {
#ifdef Q_OS_LINUX
            saver_tid = ::gettid();
#endif
            saved = c.into_missing_folder ? wb.save_as(target, options) : wb.save(options);
            returned = true;
            reader.cv.notify_all();
        });
        {
            std::unique_lock lock(reader.m);
            ASSERT_TRUE(reader.cv.wait_for(lock, std::chrono::seconds(60), [&] { return reader.entered || returned; }));
        }
        if (reader.entered) {
#ifdef Q_OS_LINUX
            // The save goes on until it waits for the reader (or, wrongly, ends).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!returned && !thread_sleeps(saver_tid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
#endif
            EXPECT_FALSE(returned) << "the save ended while its reader was still reading";
            EXPECT_EQ(file_bytes(target), old_bytes) << "the file was replaced while its reader was still reading";
            EXPECT_TRUE(QFileInfo::exists(reader.path));
        }
        reader.release();
        saver.join();

        const QStringList leftovers = QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(",").toStdString();
        if (c.into_missing_folder) {
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(reader.calls, 0);
            continue;
        }
        ASSERT_EQ(reader.calls, 1);
        EXPECT_NE(reader.thread, std::thread::id());
        EXPECT_NE(reader.thread, std::this_thread::get_id());
        EXPECT_EQ(reader.target_then, old_bytes);
        // The reader had the new file itself: the workbook once saved, never the old one.
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
        const std::pair<dev_t, ino_t> target_id{now.st_dev, now.st_ino};
        if (c.stop_before_replace) {
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(file_bytes(path), old_bytes);
            EXPECT_NE(reader.file_id, target_id);
        } else {
            EXPECT_EQ(reader.file_id, target_id);
            ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
            // What the reader had is the workbook as saved, byte for byte.
            EXPECT_EQ(reader.seen, file_bytes(path));
            EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "new");
        }
    }
}

TEST(XlsxRead, HandMadePackageWithRichTextFormulasAndPrefixes) {
    QTemporaryDir dir;
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    Parts parts = minimal_package();
    parts = with_part(parts, "xl/sharedStrings.xml",
                      "<sst xmlns=\"" + main + "\" count=\"3\" uniqueCount=\"3\">"
                      "<si><r><rPr><b/></rPr><t>굵은 </t></r><r><t xml:space=\"preserve\">and plain</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
                      "<si><t>line_x000D_\nnext</t></si><si><t xml:space=\"preserve\"> </t></si></sst>");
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
    EXPECT_EQ(c.rows.find(2), nullptr);
    EXPECT_EQ(text_at(c, 3, 2), "inline");
    EXPECT_EQ(c.cell(3, 3)->type, CellType::Number);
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

TEST(XlsxWorkbook, SeparateWorkbooksOnSeparateThreads) {
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) paths.push_back(make_workbook(dir.path(), {"A", "B"}, QString("t%1.xlsx").arg(i)));
    std::vector<int> failures(paths.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < paths.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 15; ++round) {
                Result<Workbook> wb = Workbook::open(paths[t]);
                if (!wb.ok()) {
                    ++failures[t];
                    continue;
                }
                const QString mark = QString("%1-%2").arg(t).arg(round);
                SheetContent c;
                c.at(1, 1) = Cell::make_text(mark, round % 2 == 0);
                if (!wb->replace_sheet("B", c).ok() || !wb->save().ok()) ++failures[t];
                Result<SheetContent> r = wb->read_sheet("B");
                if (!r.ok() || r->cell(1, 1)->text != mark) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < paths.size(); ++t) EXPECT_EQ(failures[t], 0) << t;
}

TEST(XlsxRead, ReadSheetsGivesWhatReadSheetGives) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C", "D", "E", "F"});
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("C", one_cell("pending")).ok());
    ASSERT_TRUE(wb.add_sheet("New", 2).ok());

    Result<std::vector<SheetContent>> all = wb.read_sheets();
    ASSERT_TRUE(all.ok()) << all.error().message.toStdString();
    ASSERT_EQ(all->size(), 7u);
    Workbook fresh = open_ok(path);
    for (int i = 0; i < wb.sheet_count(); ++i) {
        const SheetContent one = wb.read_sheet(i).value();
        EXPECT_EQ(one.texts(), (*all)[static_cast<std::size_t>(i)].texts()) << i;
    }
    EXPECT_EQ(text_at((*all)[3], 1, 1), "pending");
    EXPECT_EQ((*all)[2].row_count(), 0);

    Result<std::vector<SheetContent>> some = fresh.read_sheets({5, 0}, 2);
    ASSERT_TRUE(some.ok());
    EXPECT_EQ(text_at((*some)[0], 1, 1), "F");
    EXPECT_EQ(text_at((*some)[1], 1, 1), "A");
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
    EXPECT_EQ(text_at(b.read_sheet("First").value(), 1, 1), "hello");
}

TEST(XlsxStyles, AWorkbookWithoutStylesGetsAStylesPartWhenWrapIsAsked) {
    QTemporaryDir dir;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts = without_part(minimal_package(), "xl/styles.xml");
    parts = with_part(parts, "xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                      "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    const QString path = dir.path() + "/nostyles.xlsx";
    write_zip(path, parts);
    {
        Workbook wb = open_ok(path);
        SheetContent plain = read_ok(wb, "Second");
        ASSERT_TRUE(wb.replace_sheet("Second", plain).ok());
        ASSERT_TRUE(wb.save().ok());
        EXPECT_EQ(read_zip(path).count("xl/styles.xml"), 0u);  // nothing asked for a format

        SheetContent c = read_ok(wb, "First");
        c.set_wrap(1, 2, true, WrapScope::NonEmptyCells);
        ASSERT_TRUE(wb.replace_sheet("First", c).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    auto files = read_zip(path);
    ASSERT_EQ(files.count("xl/styles.xml"), 1u);
    EXPECT_NE(files["xl/_rels/workbook.xml.rels"].find("Target=\"styles.xml\""), std::string::npos);
    EXPECT_NE(files["[Content_Types].xml"].find("/xl/styles.xml"), std::string::npos);
    Workbook wb = open_ok(path);
    const SheetContent c = read_ok(wb, "First");
    EXPECT_TRUE(c.cell(1, 1)->wrap);
    EXPECT_TRUE(c.cell(1, 2)->wrap);
    EXPECT_EQ(text_at(c, 1, 2), "42");
}

namespace {

// Many sheets changed in one save are written on several threads: each part must still hold its
// own sheet, and the file must read back whole (CRC and sizes of the deflated streams right).
TEST(XlsxWorkbook, ManyChangedSheetsInOneSaveEachKeepTheirOwnContent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("many.xlsx");
    Result<Workbook> made = Workbook::create("S0");
    ASSERT_TRUE(made.ok());
    Workbook wb = std::move(made).value();
    constexpr int kSheets = 24;
    for (int s = 1; s < kSheets; ++s) ASSERT_TRUE(status_of(wb.add_sheet(QString("S%1").arg(s))).ok());
    for (int s = 0; s < kSheets; ++s) {
        SheetContent c;
        // Sizes differ widely, so the threads finish out of order.
        for (int r = 1; r <= 5 + (s % 5) * 200; ++r) {
            c.at(r, 1) = Cell::make_text(QString("S%1 row %2 빈칸").arg(s).arg(r), r % 2 == 0);
            c.at(r, 2) = Cell::make_number(s * 1000 + r);
        }
        ASSERT_TRUE(wb.replace_sheet(QString("S%1").arg(s), std::move(c)).ok());
    }
    ASSERT_TRUE(wb.save_as(path).ok());
    Workbook back = open_ok(path);
    ASSERT_EQ(back.sheet_count(), kSheets);
    for (int s = 0; s < kSheets; ++s) {
        const SheetContent c = read_ok(back, QString("S%1").arg(s));
        const int rows = 5 + (s % 5) * 200;
        ASSERT_EQ(c.last_value_row(), rows) << s;
        EXPECT_EQ(text_at(c, rows, 1), QString("S%1 row %2 빈칸").arg(s).arg(rows));
        EXPECT_EQ(text_at(c, rows, 2), QString::number(s * 1000 + rows));
        EXPECT_EQ(c.cell(2, 1)->wrap, true);
    }
}

}  // namespace

namespace {

// Sheets packed before the save read back as they were given, a sheet replaced after packing
// takes its new content, and a failed save keeps the packed sheets for the next one.
TEST(XlsxWorkbook, PackedSheetsReadBackAndSurviveAFailedSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("packed.xlsx");
    Result<Workbook> made = Workbook::create("A");
    ASSERT_TRUE(made.ok());
    Workbook wb = std::move(made).value();
    ASSERT_TRUE(status_of(wb.add_sheet("B")).ok());
    ASSERT_TRUE(wb.save_as(path).ok());
    SheetContent a;
    a.at(1, 1) = Cell::make_text("가 wrapped", true);
    a.at(2, 2) = Cell::make_number(12);
    ASSERT_TRUE(wb.replace_sheet("A", a).ok());
    ASSERT_TRUE(wb.replace_sheet("B", one_cell("first")).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    EXPECT_TRUE(wb.has_changes());
    SheetContent back = read_ok(wb, "A");
    EXPECT_EQ(text_at(back, 1, 1), "가 wrapped");
    EXPECT_TRUE(back.cell(1, 1)->wrap);
    EXPECT_EQ(back.cell(2, 2)->type, CellType::Number);
    ASSERT_TRUE(wb.replace_sheet("B", one_cell("second")).ok());
    SaveOptions failing;
    failing.before_replace = [] { return false; };
    EXPECT_FALSE(wb.save(failing).ok());
    EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "가 wrapped");
    ASSERT_TRUE(wb.save().ok());
    Workbook reopened = open_ok(path);
    back = read_ok(reopened, "A");
    EXPECT_EQ(text_at(back, 1, 1), "가 wrapped");
    EXPECT_TRUE(back.cell(1, 1)->wrap);
    EXPECT_EQ(text_at(back, 2, 2), "12");
    EXPECT_EQ(text_at(read_ok(reopened, "B"), 1, 1), "second");
}

}  // namespace

namespace {

// A sheet of `rows` rows: A the row's number, B a text of the sheet, C a number; B2 wraps.
SheetContent numbered_sheet(const QString& name, int rows) {
    SheetContent c;
    for (int r = 1; r <= rows; ++r) {
        c.at(r, 1) = Cell::make_text(QString::number(r));
        c.at(r, 2) = Cell::make_text(name + " 본문 " + QString::number(r), r == 2);
        c.at(r, 3) = Cell::make_number(r * 10);
    }
    return c;
}

// Changing many sheets at once on several threads: only the sheets the callback changed are
// written anew (the others are copied byte for byte), every sheet reads back as the callback left
// it before and after the save, and sheets replaced or packed earlier are taken as they stand.
TEST(XlsxWorkbook, RewriteSheetsKeepsWhatTheCallbackChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rewrite.xlsx");
    constexpr int kSheets = 9;
    {
        Result<Workbook> made = Workbook::create("S0");
        ASSERT_TRUE(made.ok());
        for (int s = 1; s < kSheets; ++s) ASSERT_TRUE(status_of(made->add_sheet(QString("S%1").arg(s))).ok());
        for (int s = 0; s < kSheets; ++s) ASSERT_TRUE(made->replace_sheet(s, numbered_sheet(QString("S%1").arg(s), 40)).ok());
        // A sheet whose stream does not fit one piece of the deflater: text that does not compress.
        SheetContent noisy = numbered_sheet("S8", 40);
        std::uint32_t seed = 7;
        for (int r = 1; r <= 400; ++r) {
            QString t;
            for (int k = 0; k < 300; ++k) {
                seed = seed * 1103515245u + 12345u;
                t += QChar(0xAC00 + static_cast<int>((seed >> 8) % 11000));
            }
            noisy.at(r, 4) = Cell::make_text(t);
        }
        ASSERT_TRUE(made->replace_sheet(8, std::move(noisy)).ok());
        ASSERT_TRUE(made->save_as(path).ok());
    }
    const auto before = read_zip(path, true);
    // The written streams wait in a temporary file that has no name: nothing in the folder.
    QTemporaryDir spill_dir;
    TemporaryFolderAs tmp(spill_dir.path());
    Workbook wb = open_ok(path);
    // S1 waits as replaced content, S2 as a packed stream, when the rewrite comes to them.
    ASSERT_TRUE(wb.replace_sheet("S1", numbered_sheet("S1 replaced", 3)).ok());
    ASSERT_TRUE(wb.replace_sheet("S2", numbered_sheet("S2 packed", 4)).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    ASSERT_TRUE(wb.replace_sheet("S1", numbered_sheet("S1 replaced", 3)).ok());

    std::vector<int> all;
    for (int s = 0; s < kSheets; ++s) all.push_back(s);
    const Status st = wb.rewrite_sheets(
        all,
        [](std::size_t k, SheetContent& c) {
            if (k % 2 == 0) return false;  // S0, S2, S4, S6, S8 stay as they are
            c.at(1, 2) = Cell::make_text(QString("changed %1").arg(k));
            return true;
        },
        3);
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    EXPECT_TRUE(QDir(spill_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    tmp.restore();

    auto check = [&](Workbook& book) {
        for (int s = 0; s < kSheets; ++s) {
            const QString name = QString("S%1").arg(s);
            const SheetContent c = read_ok(book, name);
            const int rows = s == 1 ? 3 : s == 2 ? 4 : s == 8 ? 400 : 40;
            EXPECT_EQ(c.last_value_row(), rows) << s;
            EXPECT_EQ(text_at(c, 1, 2), s % 2 ? QString("changed %1").arg(s)
                                               : (s == 2 ? "S2 packed" : name) + QString(" 본문 1"))
                << s;
            EXPECT_TRUE(c.cell(2, 2)->wrap) << s;
            EXPECT_EQ(c.cell(3, 3)->type, CellType::Number) << s;
            // The texts alone agree with the content, also for sheets not saved yet.
            Result<TextRows> texts = book.read_sheet_texts(name);
            ASSERT_TRUE(texts.ok());
            EXPECT_EQ(*texts->find(1)->find(2), text_at(c, 1, 2)) << s;
        }
    };
    check(wb);
    ASSERT_TRUE(wb.save().ok());
    Workbook back = open_ok(path);
    check(back);
    const auto after = read_zip(path, true);
    for (const int s : {0, 4, 6, 8})
        EXPECT_EQ(after.at("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml"),
                  before.at("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml"))
            << s;
    EXPECT_NE(after.at("xl/worksheets/sheet4.xml"), before.at("xl/worksheets/sheet4.xml"));
}

// A sheet that does not parse fails the rewrite naming it; a sheet named twice is refused.
TEST(XlsxWorkbook, RewriteSheetsFailsOnASheetItCannotRead) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C"});
    auto parts = read_zip(path);
    Parts broken;
    for (auto& [name, data] : parts)
        broken.push_back({name, name == "xl/worksheets/sheet2.xml" ? std::string("<worksheet><sheetData><row") : data});
    write_zip(path, broken);
    Workbook wb = open_ok(path);
    Status st = wb.rewrite_sheets({0, 1, 2}, [](std::size_t, SheetContent&) { return true; }, 2);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().message.contains("\"B\"")) << st.error().message.toStdString();
    st = wb.rewrite_sheets({0, 0}, [](std::size_t, SheetContent&) { return true; });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, ErrorCode::InvalidArgument);
}

}  // namespace

namespace {

// Without a usable temporary folder the written sheets wait in memory instead (and nothing is
// left in the current folder): the change and its save work the same.
TEST(XlsxWorkbook, PackedSheetsStayInMemoryWithoutATemporaryFolder) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    // A folder that does not exist, then a file where the folder should be.
    int round = 0;
    for (const QString& folder : {dir.filePath("no such folder"), path}) {
        TemporaryFolderAs tmp(folder);
        Workbook wb = open_ok(path);
        const Status st = wb.rewrite_sheets({0, 1}, [&](std::size_t k, SheetContent& c) {
            c.at(2, 1) = Cell::make_text(QString("new %1 %2").arg(k).arg(round));
            return true;
        });
        EXPECT_TRUE(st.ok());
        EXPECT_TRUE(QDir::current().entryList({"sorvik-sheets.*"}, QDir::Files).isEmpty());
        EXPECT_EQ(text_at(read_ok(wb, "B"), 2, 1), QString("new 1 %1").arg(round));
        EXPECT_TRUE(wb.save().ok());
        tmp.restore();
        Workbook back = open_ok(path);
        EXPECT_EQ(text_at(read_ok(back, "A"), 1, 1), "A");
        EXPECT_EQ(text_at(read_ok(back, "A"), 2, 1), QString("new 0 %1").arg(round));
        EXPECT_EQ(text_at(read_ok(back, "B"), 2, 1), QString("new 1 %1").arg(round));
        ++round;
    }
}

}  // namespace

namespace {

// The changes that read a sheet before changing it find a packed sheet's stream where it waits,
// in the temporary file: rows inserted into one and widths set on another reach the saved file
// together with what the sheets held.
TEST(XlsxWorkbook, SpilledSheetsTakeRowsAndWidths) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    QTemporaryDir spill_dir;
    TemporaryFolderAs tmp(spill_dir.path());
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("A", numbered_sheet("A", 5)).ok());
    ASSERT_TRUE(wb.replace_sheet("B", numbered_sheet("B", 3)).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    Status st = wb.insert_rows("A", 3, 2);
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    st = wb.set_column_widths("B", {{2, 42.5}});
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    ASSERT_TRUE(wb.save().ok());
    tmp.restore();

    Workbook back = open_ok(path);
    const SheetContent a = read_ok(back, "A");
    EXPECT_EQ(a.last_value_row(), 7);
    EXPECT_EQ(text_at(a, 2, 2), "A 본문 2");
    EXPECT_TRUE(a.cell(2, 2)->wrap);
    EXPECT_EQ(a.cell(3, 1), nullptr);
    EXPECT_EQ(a.cell(4, 2), nullptr);
    EXPECT_EQ(text_at(a, 5, 1), "3");
    EXPECT_EQ(text_at(a, 7, 2), "A 본문 5");
    const SheetContent b = read_ok(back, "B");
    EXPECT_EQ(b.last_value_row(), 3);
    EXPECT_EQ(text_at(b, 3, 2), "B 본문 3");
    EXPECT_EQ(b.cell(3, 3)->type, CellType::Number);
    EXPECT_EQ(b.column_width(2), 42.5);
}

}  // namespace

// A renamed sheet keeps what names it: each reference of a formula in the forms a spreadsheet
// program writes, the parts of a workbook read in pieces of any size, the sheets changed and not
// yet saved, and the refusal of a rename that would leave a part naming the old sheet because it
// cannot be read (while a part that does not name it stays as it is, readable or not).
#include "platform/xlsx.h"
#include "platform/xlsx_sheet.h"
#include "support/named_sheets.h"
#include "support/python_peer.h"
#include "support/qt_print.h"
#include "xlsx_test_util.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;
using sorvik::platform::xlsx::detail::XmlFailure;
using sorvik::platform::xlsx::detail::XmlResult;
using sorvik::test::NamedSheetChange;
using sorvik::test::places_naming;

namespace {

const char* failure_name(XmlFailure failure) {
    switch (failure) {
    case XmlFailure::None: return "none";
    case XmlFailure::Malformed: return "malformed";
    case XmlFailure::Unsafe: return "unsafe";
    }
    return "?";
}

class SheetRenames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("named.xlsx");
        QString why;
        ASSERT_TRUE(sorvik::test::write_named_sheet_workbook(path, "요지_Normal", false, &why)) << why.toStdString();
    }
    QTemporaryDir dir;
    QString path;
};

}  // namespace

TEST(SheetRenameFormulas, EveryReferenceToTheSheetNamesItAnew) {
    struct Case {
        const char* formula;
        const char* old_name;
        const char* new_name;
        const char* renamed;  // null: the formula names no such sheet
    };
    const Case cases[] = {
        {"요지_Normal!C2*2", "요지_Normal", "Gist", "Gist!C2*2"},
        {"'요지_Normal'!C2", "요지_Normal", "Gist", "Gist!C2"},
        {"요지_normal!C2", "요지_Normal", "Gist", "Gist!C2"},  // letter case aside, as the sheet is found
        {"SUM(요지_Normal!F1:F4)+요지_Normal!$A$1", "요지_Normal", "Gist", "SUM(Gist!F1:F4)+Gist!$A$1"},
        {"요지_Normal!A1:요지_Normal!B2", "요지_Normal", "Gist", "Gist!A1:Gist!B2"},
        {"A1:요지_Normal!B2", "요지_Normal", "Gist", "A1:Gist!B2"},
        {"요지_Normal!점수+요지_Normal!1:1", "요지_Normal", "Gist", "Gist!점수+Gist!1:1"},
        // Quoted where a formula must quote it.
        {"요지_Normal!C2", "요지_Normal", "동형문제 1회", "'동형문제 1회'!C2"},
        {"요지_Normal!C2", "요지_Normal", "Teacher's", "'Teacher''s'!C2"},
        {"요지_Normal!C2", "요지_Normal", "2학기", "'2학기'!C2"},
        {"요지_Normal!C2", "요지_Normal", "AB12", "'AB12'!C2"},
        {"요지_Normal!C2", "요지_Normal", "R1C1", "'R1C1'!C2"},
        {"요지_Normal!C2", "요지_Normal", "rc", "'rc'!C2"},
        {"요지_Normal!C2", "요지_Normal", "C3", "'C3'!C2"},
        {"요지_Normal!C2", "요지_Normal", "a-b", "'a-b'!C2"},
        {"요지_Normal!C2", "요지_Normal", "Gist.v2_요약", "Gist.v2_요약!C2"},
        {"요지_Normal!C2", "요지_Normal", "ABCD1", "ABCD1!C2"},
        {"'Sheet 1'!A1+'Teacher''s'!A1", "Sheet 1", "Sheet2", "Sheet2!A1+'Teacher''s'!A1"},
        {"'Teacher''s'!A1", "Teacher's", "Gist", "Gist!A1"},
        // A range of sheets: the end that is the renamed sheet.
        {"SUM(대기열:요지_Normal!A1)", "요지_Normal", "Gist", "SUM(대기열:Gist!A1)"},
        {"SUM(대기열:요지_Normal!A1)", "요지_Normal", "동형문제 1회", "SUM('대기열:동형문제 1회'!A1)"},
        {"SUM('Sheet 1:요지_Normal'!A1)", "Sheet 1", "Gist", "SUM(Gist:요지_Normal!A1)"},
        // What only looks like it, and the sheets of other workbooks.
        {"\"요지_Normal!C2\"&요지_Normal!C2", "요지_Normal", "Gist", "\"요지_Normal!C2\"&Gist!C2"},
        {"\"'요지_Normal'!C2\"", "요지_Normal", "Gist", nullptr},
        {"요지_Normal2!C2+요지_Normal_사본!C2", "요지_Normal", "Gist", nullptr},
        {"요지_Normal!C2", "요지", "Gist", nullptr},
        {"[1]요지_Normal!A1", "요지_Normal", "Gist", nullptr},
        {"'[1]요지_Normal'!A1+'C:\\folder\\[book.xlsx]요지_Normal'!A1", "요지_Normal", "Gist", nullptr},
        {"Table1[요지_Normal]", "요지_Normal", "Gist", nullptr},
        {"#REF!A1+요지_Normal", "요지_Normal", "Gist", nullptr},
        {"SUM(A1:B2)", "요지_Normal", "Gist", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " / " + c.old_name + " -> " + c.new_name);
        const std::optional<QString> got =
            sorvik::platform::xlsx::detail::renamed_sheet_formula(QString::fromUtf8(c.formula), QString::fromUtf8(c.old_name),
                                                                  QString::fromUtf8(c.new_name));
        // What the formula is once the rename is through: as it was when it names no such sheet.
        EXPECT_EQ(got.value_or("(as it was)").toStdString(), c.renamed ? c.renamed : "(as it was)");
    }
}

// The sheet "계산" of the workbook names 요지_Normal from its cells (char references, as openpyxl
// writes Korean), a conditional format, a list and a link: given in pieces of any size, the filter
// gives what it gives for the part whole; a part that does not name the sheet comes out as it came.
TEST_F(SheetRenames, APartInPiecesOfAnySizeComesOutAsWhole) {
    const auto parts = read_zip(path);
    const std::string calc = parts.at("xl/worksheets/sheet4.xml"), waiting = parts.at("xl/worksheets/sheet1.xml");
    XmlResult failure;
    const std::optional<std::string> whole = detail::renamed_sheet_xml(calc, "요지_Normal", "동형문제 1회", failure);
    ASSERT_TRUE(failure) << failure.description;
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->find("요지_Normal!"), std::string::npos);
    EXPECT_EQ(whole->find("(&#50836;&#51648;_Normal!"), std::string::npos);
    EXPECT_NE(whole->find("<f>'동형문제 1회'!F2*2</f>"), std::string::npos) << *whole;
    EXPECT_NE(whole->find("<f>SUM('동형문제 1회'!F1:F4)</f>"), std::string::npos) << *whole;
    EXPECT_NE(whole->find("<formula1>'동형문제 1회'!$B$1:$B$4</formula1>"), std::string::npos) << *whole;
    EXPECT_NE(whole->find("location=\"'동형문제 1회'!A1\""), std::string::npos) << *whole;
    EXPECT_NE(whole->find("<f>\"&#50836;&#51648;_Normal!F2\"</f>"), std::string::npos) << "a text stays as it was";
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        for (const std::string* part : {&calc, &waiting}) {
            std::string out;
            detail::SheetRenameFilter filter("요지_Normal", "동형문제 1회", [&](std::string_view b) { out.append(b); });
            for (std::size_t at = 0; at < part->size(); at += size) filter.add(std::string_view(*part).substr(at, size));
            ASSERT_TRUE(filter.finish());
            EXPECT_EQ(out, part == &calc ? *whole : waiting);
            EXPECT_EQ(filter.changes(), part == &calc ? 8u : 0u);  // A1 to A3, A7, B1, the format, the list, the link
        }
    }
}

TEST(SheetRenameFilter, RefusesWhatNoReaderReads) {
    const std::string deep = "<worksheet>" + [] {
        std::string s;
        for (int k = 0; k < 300; ++k) s += "<a>";
        for (int k = 0; k < 300; ++k) s += "</a>";
        return s;
    }() + "</worksheet>";
    struct Case {
        const char* what;
        std::string xml;
        XmlFailure failure;
    };
    const Case cases[] = {
        {"nested too deeply", deep, XmlFailure::Malformed},
        {"a document type", "<!DOCTYPE w [<!ENTITY e \"x\">]><w><f>&e;</f></w>", XmlFailure::Unsafe},
        {"cut inside a tag", "<w><f>Gist!A1</f><c r=\"A", XmlFailure::Malformed},
        {"cut inside an element", "<w><f>Gist!A1</f>", XmlFailure::Malformed},
        {"another element closed", "<w><f>Gist!A1</c></w>", XmlFailure::Malformed},
        {"an unknown reference", "<w><f>Gist!A1&bogus;</f></w>", XmlFailure::Malformed},
        {"a run of elements", "<a><f>Gist!A1</f></a><b location=\"x\"/>", XmlFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detail::SheetRenameFilter filter("Gist", "New", {});
        filter.add(c.xml);
        const XmlResult got = filter.finish();
        EXPECT_STREQ(failure_name(got.failure), failure_name(c.failure)) << got.description;
    }
}

// Sheets changed and not yet saved - replaced, or already written and deflated - name the renamed
// sheet anew in their cells, conditional formats, lists and links, as does a sheet renamed twice
// before the save; the saved file names the old sheet nowhere.
TEST_F(SheetRenames, SheetsChangedAndNotYetSavedFollowTheRename) {
    enum class Before { Nothing, Replaced, Packed, RenamedTwice };
    for (const Before before : {Before::Nothing, Before::Replaced, Before::Packed, Before::RenamedTwice}) {
        SCOPED_TRACE(static_cast<int>(before));
        const QString copy = dir.filePath(QStringLiteral("copy%1.xlsx").arg(static_cast<int>(before)));
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        Result<Workbook> wb = Workbook::open(copy);
        ASSERT_TRUE(wb.ok());
        if (before == Before::Replaced || before == Before::Packed) {
            Result<SheetContent> calc = wb->read_sheet("계산");
            ASSERT_TRUE(calc.ok());
            calc->at(9, 1) = Cell::make_text("changed");
            ASSERT_TRUE(wb->replace_sheet("계산", std::move(calc).value()).ok());
            if (before == Before::Packed) {
                ASSERT_TRUE(wb->pack_changed_sheets().ok());
            }
        }
        QString now = "요지_Normal";
        if (before == Before::RenamedTwice) {
            ASSERT_TRUE(wb->rename_sheet(now, "Gist").ok());
            now = "Gist";
        }
        const Status st = wb->rename_sheet(now, "선생님's 요지");
        ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
        Result<SheetContent> calc = wb->read_sheet("계산");
        ASSERT_TRUE(calc.ok());
        EXPECT_EQ(calc->cell(1, 1)->formula, "'선생님''s 요지'!F2*2");
        EXPECT_EQ(calc->cell(3, 2)->formula, "'선생님''s 요지'!F3*10");
        EXPECT_EQ(calc->cell(6, 1)->formula, "요지_Normal_사본!F1+1");
        ASSERT_TRUE(wb->save().ok());
        const QJsonObject refs = sorvik::test::sheet_references(copy);
        EXPECT_EQ(places_naming(refs, "요지_Normal"), QStringList());
        EXPECT_EQ(places_naming(refs, "Gist"), QStringList());
        const QStringList renamed = places_naming(refs, "선생님's 요지");
        for (const char* place : {"xl/worksheets/sheet4.xml: formula", "xl/worksheets/sheet4.xml: formula1",
                                  "xl/worksheets/sheet4.xml: hyperlink", "xl/charts/chart1.xml: f", "xl/workbook.xml: definedName 점수",
                                  "xl/workbook.xml: definedName _xlnm._FilterDatabase", "xl/workbook.xml: definedName _xlnm.Print_Area"})
            EXPECT_FALSE(renamed.filter(place).isEmpty()) << place << "\n" << renamed.join("\n").toStdString();
    }
}

// A part that names the sheet and cannot be read refuses the rename and leaves the workbook as it
// was; a part that does not name it, unreadable or not, and a part in another encoding take the
// rename, those that do not name it as they were.
TEST_F(SheetRenames, APartThatNamesTheSheetAndCannotBeReadRefusesTheRename) {
    struct Case {
        NamedSheetChange change;
        std::optional<ErrorCode> refused;
        QString sheet;      // the sheet the refusal names
        std::string kept;   // a part that stays byte for byte
    };
    const Case cases[] = {
        {NamedSheetChange::DeepFormulas, ErrorCode::NotAWorkbook, "계산", {}},
        {NamedSheetChange::DoctypeFormulas, ErrorCode::UnsafeXml, "계산", {}},
        {NamedSheetChange::CutChart, ErrorCode::NotAWorkbook, {}, {}},
        {NamedSheetChange::ChartChecksum, ErrorCode::DamagedZip, {}, {}},
        {NamedSheetChange::DeepWaiting, std::nullopt, {}, "xl/worksheets/sheet1.xml"},
        {NamedSheetChange::Utf16Chart, std::nullopt, {}, {}},
        {NamedSheetChange::CalculationChain, std::nullopt, {}, "xl/calcChain.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sorvik::test::change_name(c.change));
        const QString copy = dir.filePath(QString::fromLatin1(sorvik::test::change_name(c.change)) + ".xlsx");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        QString why;
        ASSERT_TRUE(sorvik::test::change_named_sheet_workbook(copy, c.change, &why)) << why.toStdString();
        const auto before = read_zip(copy);
        Result<Workbook> wb = Workbook::open(copy);
        ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
        const QStringList names = wb->sheet_names();
        const Status st = wb->rename_sheet("요지_Normal", "Gist");
        if (c.refused) {
            ASSERT_FALSE(st.ok());
            EXPECT_EQ(st.error().code, *c.refused) << st.error().message.toStdString();
            EXPECT_EQ(st.error().sheet, c.sheet);
            EXPECT_EQ(wb->sheet_names(), names);
            EXPECT_FALSE(wb->has_changes());
            continue;
        }
        ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
        ASSERT_TRUE(wb->save().ok());
        const QJsonObject refs = sorvik::test::sheet_references(copy);
        EXPECT_EQ(places_naming(refs, "요지_Normal"), QStringList());
        EXPECT_EQ(places_naming(refs, "Gist").filter("xl/charts/chart1.xml: f").size(), 4);
        if (!c.kept.empty()) {
            EXPECT_EQ(read_zip(copy).at(c.kept), before.at(c.kept));
        }
    }
}

// A table column's calculated formula and a pivot cache's source name the sheet as a cell's
// formula does: both take the new name, while a structured reference, the sheet whose name holds
// the old one and a source given by a defined name stay as they were.
TEST(SheetRenameFilter, TableFormulasAndPivotSourcesNameTheSheetAnew) {
    struct Case {
        const char* what;
        const char* xml;
        const char* renamed;  // null: nothing changes
    };
    const Case cases[] = {
        {"a calculated column",
         "<table><tableColumns count=\"1\"><tableColumn id=\"3\" name=\"합계\"><calculatedColumnFormula>"
         "점수표[[#This Row],[점수]]+요지_Normal!$C$2</calculatedColumnFormula></tableColumn></tableColumns></table>",
         "<table><tableColumns count=\"1\"><tableColumn id=\"3\" name=\"합계\"><calculatedColumnFormula>"
         "점수표[[#This Row],[점수]]+'동형문제 1회'!$C$2</calculatedColumnFormula></tableColumn></tableColumns></table>"},
        {"a totals row", "<table><tableColumn id=\"1\" name=\"점수\"><totalsRowFormula>SUM(요지_Normal!C2:C4)</totalsRowFormula></tableColumn></table>",
         "<table><tableColumn id=\"1\" name=\"점수\"><totalsRowFormula>SUM('동형문제 1회'!C2:C4)</totalsRowFormula></tableColumn></table>"},
        {"a structured reference alone",
         "<table><tableColumn id=\"3\"><calculatedColumnFormula>점수표[[#This Row],[요지_Normal]]*2</calculatedColumnFormula></tableColumn></table>",
         nullptr},
        {"a pivot cache's source sheet",
         "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:C4\" sheet=\"요지_normal\"/>"
         "</cacheSource></pivotCacheDefinition>",
         "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:C4\" sheet=\"동형문제 1회\"/>"
         "</cacheSource></pivotCacheDefinition>"},
        {"a source sheet whose name holds the old one",
         "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:C4\" sheet=\"요지_Normal_사본\"/>"
         "</cacheSource></pivotCacheDefinition>",
         nullptr},
        {"a source by a defined name",
         "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource name=\"요지_Normal\"/></cacheSource></pivotCacheDefinition>",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlResult failure;
        const std::optional<std::string> out = detail::renamed_sheet_xml(c.xml, "요지_Normal", "동형문제 1회", failure);
        ASSERT_TRUE(failure) << failure.description;
        if (!c.renamed) {
            EXPECT_FALSE(out.has_value()) << *out;
            continue;
        }
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.renamed);
    }
}

// A workbook whose table, written by openpyxl, takes a column's formula from the sheet: after the
// rename and the save, the table's part names the new sheet and no longer the old one.
TEST(SheetRenameParts, ATablesCalculatedColumnFollowsTheRenameThroughTheSave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("table.xlsx");
    const sorvik::test::PeerResult made = sorvik::test::run_python(QStringLiteral(R"(
import sys
from openpyxl import Workbook
from openpyxl.worksheet.table import Table, TableFormula
wb = Workbook()
wb.active.title = "대기열"
wb.create_sheet("요지_Normal")["C2"] = 5
scores = wb.create_sheet("점수")
scores.append(["번호", "점수", "합계"])
scores.append([1, 2, "=B2+요지_Normal!$C$2"])
table = Table(displayName="점수표", ref="A1:C2")
table._initialise_columns()
for column, name in zip(table.tableColumns, ["번호", "점수", "합계"]):
    column.name = name
table.tableColumns[2].calculatedColumnFormula = TableFormula(attr_text="점수표[[#This Row],[점수]]+요지_Normal!$C$2")
scores.add_table(table)
wb.save(sys.argv[1])
)"),
                                                                   {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    Result<Workbook> wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
    ASSERT_TRUE(wb->rename_sheet("요지_Normal", "동형문제 1회").ok());
    ASSERT_TRUE(wb->save().ok());
    const std::string table = read_zip(path).at("xl/tables/table1.xml");
    EXPECT_EQ(table.find("요지_Normal"), std::string::npos) << table;
    EXPECT_NE(table.find("점수표[[#This Row],[점수]]+'동형문제 1회'!$C$2"), std::string::npos) << table;
}

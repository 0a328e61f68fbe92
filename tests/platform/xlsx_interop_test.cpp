// Interoperability with real peers: workbooks written by python3-openpyxl read right here, and
// workbooks written here read right in openpyxl and open in LibreOffice.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

// The expected B1 text in both directions: the fixture made by the openpyxl script must hold this
// same string, so changing it here alone fails the first test.
const QString kPassage = QStringLiteral("다음 글의 요지로 가장 적절한 것은? Reading is a habit.");

// The script prints the workbook as JSON on its standard output. Both checks are non-fatal, since
// a function that returns a value cannot use ASSERT; after a failure the caller goes on with an
// empty object.
QJsonObject dump_with_openpyxl(const QString& path) {
    const ProcessResult r = run_python("dump_with_openpyxl.py", {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.left(500).toStdString();
    return doc.object();
}

// A missing sheet records a failure and gives an empty object, in which peer_cell() then finds
// only nulls.
QJsonObject sheet_of(const QJsonObject& dump, const QString& name) {
    for (const QJsonValue& s : dump["sheets"].toArray())
        if (s.toObject()["name"].toString() == name) return s.toObject();
    ADD_FAILURE() << "openpyxl has no sheet " << name.toStdString();
    return {};
}

QStringList sheet_names_of(const QJsonObject& dump) {
    QStringList names;
    for (const QJsonValue& s : dump["sheets"].toArray()) names << s.toObject()["name"].toString();
    return names;
}

// The openpyxl value of a cell (1-based), as null / {"s"} / {"n"} / {"b"}.
QJsonValue peer_cell(const QJsonObject& sheet, int row, int col) {
    const QJsonArray rows = sheet["rows"].toArray();
    // The dump may hold fewer rows or cells than asked for; whatever lies past its end counts as
    // an empty cell.
    if (row > rows.size()) return QJsonValue::Null;
    const QJsonArray cells = rows[row - 1].toArray();
    if (col > cells.size()) return QJsonValue::Null;
    return cells[col - 1];
}

// The type of our cell chooses which key of the peer's value is compared, so a number that arrived
// as a string fails even if it looks the same.
void expect_peer_has(const QJsonObject& sheet, int row, int col, const Cell& ours) {
    SCOPED_TRACE(testing::Message() << sheet["name"].toString().toStdString() << " row " << row << " column " << col);
    const QJsonValue v = peer_cell(sheet, row, col);
    switch (ours.type) {
    case CellType::Empty: EXPECT_TRUE(v.isNull()); break;
    case CellType::Text:
    case CellType::Error: EXPECT_EQ(v.toObject()["s"].toString().toStdString(), ours.text.toStdString()); break;
    // The fallback keeps a missing "n" from reading as 0 and so matching a real zero.
    case CellType::Number: EXPECT_EQ(v.toObject()["n"].toDouble(-12345), ours.text.toDouble()); break;
    case CellType::Boolean: EXPECT_EQ(v.toObject()["b"].toBool(), ours.text == "TRUE"); break;
    }
}

// Without a workbook there is nothing to return, so a failed open ends the whole test program, not
// just the current test.
Workbook open_ok(const QString& path) {
    Result<Workbook> wb = Workbook::open(path);
    if (!wb.ok()) {
        ADD_FAILURE() << wb.error().message.toStdString();
        std::abort();
    }
    return std::move(wb).value();
}

QString make_openpyxl_fixture(const QString& dir) {
    const QString path = dir + "/openpyxl.xlsx";
    const ProcessResult r = run_python("make_openpyxl_workbook.py", {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return path;
}

}  // namespace

TEST(XlsxInterop, OpenpyxlWorkbookReadsWithTheRightValuesAndOrder) {
    QTemporaryDir dir;
    const QString path = make_openpyxl_fixture(dir.path());
    Workbook wb = open_ok(path);
    ASSERT_EQ(wb.sheet_names(), (QStringList{"대기열", "유형 B", "Empty"}));

    const SheetContent q = wb.read_sheet("대기열").value();
    // Values are compared as text, whatever their type. Each row ends at its last value: the blank
    // row 4 is an empty list, while row 5 reaches column H and so has 8 entries, the gaps as empty
    // strings. 9007199254740992 is 2^53 and must come back digit for digit.
    const std::vector<std::vector<QString>> texts = {
        {"1-1", kPassage, "", "", "해설입니다"},
        {"12", "3.5", "-7", "0.1", "9007199254740992"},
        {"TRUE", "FALSE", "", "  앞뒤 공백  ", "줄1\n줄2"},
        {},
        {"after a blank row", "", "", "", "", "F열", "", "H열"},
        {"=SUM(A1)"},
    };
    EXPECT_EQ(q.texts(), texts);
    EXPECT_EQ(q.cell(2, 2)->type, CellType::Number);
    EXPECT_EQ(q.cell(3, 1)->type, CellType::Boolean);
    // A leading equals sign does not make a formula: this cell was stored as a string, so it reads
    // as text with no formula.
    EXPECT_EQ(q.cell(6, 1)->type, CellType::Text);
    EXPECT_TRUE(q.cell(6, 1)->formula.isEmpty());
    EXPECT_EQ(q.column_width(1), 10.0);
    EXPECT_EQ(q.column_width(2), 80.0);
    EXPECT_EQ(q.column_width(5), 50.0);
    // A column without a width of its own gives no value rather than a default one.
    EXPECT_FALSE(q.column_width(3).has_value());

    const SheetContent b = wb.read_sheet("유형 B").value();
    EXPECT_EQ(b.texts(), (std::vector<std::vector<QString>>{{"공식", "21"}, {"", "42"}}));
    // The formula is held without its equals sign, beside the stored result: B1 is 21, so the text
    // of B2 is "42".
    EXPECT_EQ(b.cell(2, 2)->formula, "B1*2");
    EXPECT_EQ(b.cell(2, 2)->type, CellType::Number);

    // Rows count from 1, so 0 means that no row has a value.
    EXPECT_EQ(wb.read_sheet("Empty").value().last_value_row(), 0);
}

TEST(XlsxInterop, OpenpyxlReadsWhatWeWrite) {
    QTemporaryDir dir;

    // A new workbook.
    Result<Workbook> made = Workbook::create("대기열");
    ASSERT_TRUE(made.ok());
    SheetContent q;
    q.at(1, 1) = Cell::make_text("1-1", true);
    q.at(1, 2) = Cell::make_text(kPassage, true);
    // Written as a string, not as a formula; the loop below expects the peer to give it back under
    // "s".
    q.at(1, 4) = Cell::make_text("=SUM(A1)");
    q.at(1, 5) = Cell::make_text(QStringLiteral("줄1\n줄2\r\n줄3"));
    q.at(2, 1) = Cell::make_number(12);
    q.at(2, 2) = Cell::make_number(0.1);
    q.at(2, 3) = Cell::make_boolean(true);
    q.at(2, 7) = Cell::make_text("G열");
    q.at(4, 1) = Cell::make_text("  공백  ");
    for (const auto& [col, width] : std::vector<std::pair<int, double>>{{1, 10}, {2, 80}, {3, 80}, {4, 20}, {5, 60}})
        q.set_column_width(col, width);
    ASSERT_TRUE(made->replace_sheet("대기열", q).ok());
    ASSERT_TRUE(made->add_sheet("Third").ok());
    // The position counts from 0, so 1 puts this sheet between the first one and "Third", which
    // was added before it.
    ASSERT_TRUE(made->add_sheet("두번째", 1).ok());
    SheetContent s2;
    s2.at(1, 1) = Cell::make_text("second sheet");
    ASSERT_TRUE(made->replace_sheet("두번째", s2).ok());
    const QString fresh = dir.path() + "/ours.xlsx";
    ASSERT_TRUE(made->save_as(fresh).ok());

    QJsonObject dump = dump_with_openpyxl(fresh);
    EXPECT_EQ(sheet_names_of(dump), (QStringList{"대기열", "두번째", "Third"}));
    QJsonObject peer = sheet_of(dump, "대기열");
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 7; ++c) {
            // The range takes in every cell set above and the gaps between them, such as C1 and
            // all of row 3. A cell never set comes back as a null pointer and is compared as an
            // empty one.
            const Cell* ours = q.cell(r, c);
            expect_peer_has(peer, r, c, ours ? *ours : Cell{});
        }
    const QJsonObject widths = peer["widths"].toObject();
    EXPECT_EQ(widths["A"].toDouble(), 10);
    EXPECT_EQ(widths["B"].toDouble(), 80);
    EXPECT_EQ(widths["E"].toDouble(), 60);
    const QJsonArray wrap = peer["wrap"].toArray();
    EXPECT_TRUE(wrap.contains(QJsonValue("A1")));
    EXPECT_TRUE(wrap.contains(QJsonValue("B1")));
    // D1 was made without the wrap argument that A1 and B1 were given, so it must not be listed.
    EXPECT_FALSE(wrap.contains(QJsonValue("D1")));
    expect_peer_has(sheet_of(dump, "두번째"), 1, 1, *s2.cell(1, 1));

    // An openpyxl workbook changed here: one sheet replaced, one renamed, one added in between.
    const QString theirs = make_openpyxl_fixture(dir.path());
    {
        Workbook wb = open_ok(theirs);
        // Editing starts from what was read because the replacement is the sheet's whole content;
        // cells left out of it would be lost. The checks on E2, H5 and A6 below cover cells that
        // only pass through.
        SheetContent c = wb.read_sheet("대기열").value();
        c.at(1, 3) = Cell::make_text(QStringLiteral("새 문제"), true);
        // One row past the fixture's last, so the sheet also grows.
        c.at(7, 1) = Cell::make_number(2.25);
        ASSERT_TRUE(wb.replace_sheet("대기열", c).ok());
        ASSERT_TRUE(wb.rename_sheet("유형 B", "유형 C").ok());
        ASSERT_TRUE(wb.add_sheet("Inserted", 1).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    dump = dump_with_openpyxl(theirs);
    EXPECT_EQ(sheet_names_of(dump), (QStringList{"대기열", "Inserted", "유형 C", "Empty"}));
    peer = sheet_of(dump, "대기열");
    EXPECT_EQ(peer_cell(peer, 1, 2).toObject()["s"].toString(), kPassage);
    EXPECT_EQ(peer_cell(peer, 1, 3).toObject()["s"].toString(), QStringLiteral("새 문제"));
    EXPECT_EQ(peer_cell(peer, 2, 5).toObject()["n"].toDouble(), 9007199254740992.0);
    EXPECT_EQ(peer_cell(peer, 5, 8).toObject()["s"].toString(), QStringLiteral("H열"));
    EXPECT_EQ(peer_cell(peer, 6, 1).toObject()["s"].toString(), QStringLiteral("=SUM(A1)"));
    EXPECT_EQ(peer_cell(peer, 7, 1).toObject()["n"].toDouble(), 2.25);
    EXPECT_TRUE(peer["wrap"].toArray().contains(QJsonValue("C1")));
    EXPECT_EQ(peer["widths"].toObject()["B"].toDouble(), 80);
    // The untouched sheet still has its formula (copied as it was).
    EXPECT_EQ(peer_cell(sheet_of(dump, "유형 C"), 2, 2).toObject()["f"].toString(), "=B1*2");
}

TEST(XlsxInterop, LibreOfficeOpensOurWorkbook) {
    QTemporaryDir dir;
    Result<Workbook> wb = Workbook::create("대기열");
    ASSERT_TRUE(wb.ok());
    SheetContent c;
    c.at(1, 1) = Cell::make_text("1-1");
    c.at(1, 2) = Cell::make_text(QStringLiteral("한국어 지문 and English"), true);
    c.at(2, 1) = Cell::make_number(42);
    c.at(2, 2) = Cell::make_text("=1+1");
    c.set_column_width(2, 80);
    ASSERT_TRUE(wb->replace_sheet("대기열", c).ok());
    ASSERT_TRUE(wb->add_sheet("Other").ok());
    const QString path = dir.path() + "/lo.xlsx";
    ASSERT_TRUE(wb->save_as(path).ok());

    // A new profile for each run keeps this soffice apart from one already running, which could
    // otherwise take over the request or hold the profile locked.
    const QString profile = dir.path() + "/lo-profile-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The conversion names its output after the input, so lo.xlsx becomes lo.csv in the same
    // directory.
    const ProcessResult r = run_process(
        QStringLiteral("soffice"),
        {"--headless", "--norestore", "-env:UserInstallation=file://" + profile, "--convert-to",
         "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path(), path},
        180000);
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const QByteArray csv = file_bytes(dir.path() + "/lo.csv");
    // An exit code of zero alone does not show that a file was written, so the process output is
    // printed if there is none.
    ASSERT_FALSE(csv.isEmpty()) << r.out.toStdString() << r.err.toStdString();
    const QString text = QString::fromUtf8(csv);
    EXPECT_TRUE(text.contains(QStringLiteral("1-1,한국어 지문 and English"))) << text.toStdString();
    // The cell must stay text: had it been taken as a formula, the line would read 42,2.
    EXPECT_TRUE(text.contains(QStringLiteral("42,=1+1"))) << text.toStdString();
}

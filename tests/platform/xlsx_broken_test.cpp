// Broken and hostile files: each gives a clear error at open or at the read of the sheet concerned,
// and the file is never written.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

// A table of cases drives the two main tests. Each case writes one damaged package, names the
// stage at which it must fail and the error code expected there, and may lower the limits. One
// test opens the file by path and compares its bytes afterwards, the other passes the same bytes
// from memory, so both ways in are held to one table. The remaining tests cover what stays
// possible: saving a package opened from bytes, a missing file, repairing one bad sheet and
// carrying oddly named entries along.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Copies the bytes because a zip field can start at an odd offset, where reading through a cast
// pointer would be undefined. The value comes out in the machine's byte order, which matches the
// little-endian zip fields on a little-endian machine. The caller must keep at + 4 within the
// array.
std::uint32_t get32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}
std::uint16_t get16(const QByteArray& b, qsizetype at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.constData() + at, 2);
    return v;
}
void put32(QByteArray& b, qsizetype at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Rewrites the uncompressed size that the zip declares for an entry, in the central directory and in
// the local header alike (so that the archive stays self-consistent and only the size lies).
void patch_declared_size(QByteArray& zip, const std::string& name, std::uint32_t size) {
    // Stays false if no central directory record has the name. Without the check at the end, a
    // misspelt name would leave the archive intact and the case would fail later for a misleading
    // reason.
    bool found = false;
    // Walks the central directory by its record signature, stepping past the four signature bytes
    // after each hit. In a record the name length is at offset 28 and the name itself at 46.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const std::uint16_t name_len = get16(zip, at + 28);
        if (std::string(zip.constData() + at + 46, name_len) != name) continue;
        put32(zip, at + 24, size);
        // Offset 42 of the central record holds the position of the entry's local header, where
        // the uncompressed size is at offset 22. Both writes replace four bytes by four, so no
        // other offset in the archive moves.
        const std::uint32_t local = get32(zip, at + 42);
        put32(zip, local + 22, size);
        found = true;
    }
    ASSERT_TRUE(found) << name;
}

// Open means that Workbook::open itself refuses the file. Read means that opening must succeed and
// the error must come from reading the sheet "First", so a check moved from one stage to the other
// makes its case fail.
enum class Stage { Open, Read };

struct BrokenCase {
    // Only the pointer is kept, so this must be a string literal or something else that outlives
    // the list of cases.
    const char* what;
    // Writes the damaged file at the path given. It returns nothing, so a failed ASSERT inside
    // only leaves the function, and the test has to ask HasFatalFailure afterwards.
    std::function<void(const QString& path)> make;
    Stage stage;
    ErrorCode code;
    // Comes last and has a default, so the brace lists can leave it out. The cases that need a
    // lower limit set it on a named BrokenCase before it is added.
    Limits limits = {};
};

void zip_with(const QString& path, const Parts& parts) { write_zip(path, parts); }

std::vector<BrokenCase> broken_cases() {
    std::vector<BrokenCase> cases;
    cases.push_back({"a text file", [](const QString& p) { write_bytes(p, "name,score\nkim,90\n"); }, Stage::Open, ErrorCode::NotAZip});
    cases.push_back({"an empty file", [](const QString& p) { write_bytes(p, ""); }, Stage::Open, ErrorCode::NotAZip});
    cases.push_back({"a truncated zip",
                     [](const QString& p) {
                         write_zip(p, minimal_package());
                         QByteArray b = file_bytes(p);
                         // Keeps the first 60 percent, so 2000 bytes become 1200. The front still
                         // looks like a zip, but the central directory, which a zip keeps at its
                         // end, is lost. That is why the code differs from that of the text file.
                         write_bytes(p, b.left(b.size() * 6 / 10));
                     },
                     Stage::Open, ErrorCode::DamagedZip});
    cases.push_back({"a zip without a workbook", [](const QString& p) { zip_with(p, {{"readme.txt", "hello"}}); },
                     Stage::Open, ErrorCode::NotAWorkbook});
    // The missing part belongs to the second sheet, yet opening must already fail: a sheet that
    // the workbook lists has to be present even if it is not going to be read.
    cases.push_back({"a missing sheet part",
                     [](const QString& p) { zip_with(p, without_part(minimal_package(), "xl/worksheets/sheet2.xml")); },
                     Stage::Open, ErrorCode::NotAWorkbook});
    // Compare the later cases where this part exists but is damaged: its absence is reported at
    // open, its broken content only when a sheet is read.
    cases.push_back({"a missing shared strings part",
                     [](const QString& p) { zip_with(p, without_part(minimal_package(), "xl/sharedStrings.xml")); },
                     Stage::Open, ErrorCode::NotAWorkbook});
    cases.push_back({"a workbook part that does not parse",
                     [](const QString& p) { zip_with(p, with_part(minimal_package(), "xl/workbook.xml", "<workbook><sheets>")); },
                     Stage::Open, ErrorCode::NotAWorkbook});
    cases.push_back({"a workbook without sheets",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\"><sheets/></workbook>"));
                     },
                     Stage::Open, ErrorCode::NotAWorkbook});
    cases.push_back({"a relationship that leaves the package",
                     [](const QString& p) {
                         Parts parts = minimal_package();
                         for (auto& [n, d] : parts)
                             if (n == "xl/_rels/workbook.xml.rels") {
                                 const std::string from = "worksheets/sheet2.xml";
                                 // The target is resolved from xl/, so the first ".." reaches the
                                 // package root and the second goes past it. The text searched for
                                 // must be in the part: with no match, replace would get npos and
                                 // throw std::out_of_range.
                                 d.replace(d.find(from), from.size(), "../../../../etc/passwd");
                             }
                         zip_with(p, parts);
                     },
                     Stage::Open, ErrorCode::NotAWorkbook});
    // The workbook part is parsed while opening, so the refusal comes there. The same kind of
    // declaration in a sheet or in the shared strings is met only at the read.
    cases.push_back({"a workbook part with a DTD and an external entity",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/workbook.xml",
                                               "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                               "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                               "<sheets><sheet name=\"&x;\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
                     },
                     Stage::Open, ErrorCode::UnsafeXml});
    cases.push_back({"a sheet part that does not parse",
                     [](const QString& p) { zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>")); },
                     Stage::Read, ErrorCode::NotAWorkbook});
    cases.push_back({"a sheet part with an external entity",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                                               "<!DOCTYPE worksheet [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]><worksheet xmlns=\"" + kMain +
                                                   "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>"));
                     },
                     Stage::Read, ErrorCode::UnsafeXml});
    // Entity b stands for ten times a, and a for ten letters, so the cell would grow to just 100
    // characters. Size cannot be the reason for the refusal here: the entity declarations must be.
    cases.push_back({"shared strings with nested entities",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/sharedStrings.xml",
                                               "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                               "<sst xmlns=\"" + kMain + "\"><si><t>&b;</t></si><si><t>x</t></si></sst>"));
                     },
                     Stage::Read, ErrorCode::UnsafeXml});
    cases.push_back({"shared strings that do not parse",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/sharedStrings.xml",
                                               "<sst xmlns=\"" + kMain + "\"><si><t>hello</t></si><si><t>cut"));
                     },
                     Stage::Read, ErrorCode::NotAWorkbook});
    // The sheet part itself is untouched. Reading "First" must still fail, because its shared
    // strings inflate to more than the 40 bytes declared for them.
    cases.push_back({"shared strings that inflate beyond their declared size",
                     [](const QString& p) {
                         write_zip(p, minimal_package());
                         QByteArray b = file_bytes(p);
                         patch_declared_size(b, "xl/sharedStrings.xml", 40);
                         write_bytes(p, b);
                     },
                     Stage::Read, ErrorCode::DamagedZip});
    cases.push_back({"a shared string index out of range",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                                               "<worksheet xmlns=\"" + kMain + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c></row></sheetData></worksheet>"));
                     },
                     Stage::Read, ErrorCode::NotAWorkbook});
    // Rows count from 1, so A0 has a valid column and no valid row.
    cases.push_back({"a bad cell reference",
                     [](const QString& p) {
                         zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                                               "<worksheet xmlns=\"" + kMain + "\"><sheetData><row r=\"1\"><c r=\"A0\"><v>1</v></c></row></sheetData></worksheet>"));
                     },
                     Stage::Read, ErrorCode::NotAWorkbook});
    // Positions beyond the format's limits, and rows or cells that go back, are damage.
    for (const auto& [what, data] : std::vector<std::pair<const char*, std::string>>{
             {"a row beyond row 1048576", "<row r=\"1048577\"><c><v>1</v></c></row>"},
             {"a cell beyond column XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"},
             {"a cell after XFD without a reference", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"},
             {"a row number that goes back", "<row r=\"5\"><c><v>1</v></c></row><row r=\"3\"><c><v>2</v></c></row>"},
             {"a row number given twice", "<row r=\"2\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>"},
             {"a cell that goes back in its row", "<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"},
         }) {
        // The last valid column, XFD, is 24 * 676 + 6 * 26 + 4 = 16384, so XFE is 16385. A cell
        // without a reference takes the column after the one before it, which puts the cell after
        // XFD at 16385 too. The last row is 2^20 = 1048576. Row and column numbers must rise
        // strictly, so a repeated row is refused just like one that goes back.
        const std::string sheet = "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + data + "</sheetData></worksheet>";
        // The lambda captures the sheet by value because it runs long after this loop turn has
        // ended and its string is gone.
        cases.push_back({what,
                         [sheet](const QString& p) { zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml", sheet)); },
                         Stage::Read, ErrorCode::NotAWorkbook});
    }
    cases.push_back({"an entry declared above 512 MiB",
                     [](const QString& p) {
                         write_zip(p, minimal_package(), true);
                         QByteArray b = file_bytes(p);
                         // 600 MiB is above the limit for one entry, while the sum stays below 2
                         // GiB. Opening therefore succeeds and the refusal comes when the entry is
                         // read.
                         patch_declared_size(b, "xl/worksheets/sheet1.xml", 600u << 20);
                         write_bytes(p, b);
                     },
                     Stage::Read, ErrorCode::TooLarge});
    cases.push_back({"entries declared above 2 GiB together",
                     [](const QString& p) {
                         // Four entries of 600 MiB declare 2400 MiB, above the 2048 MiB allowed
                         // together. Three would give 1800 MiB and still open. The sum is checked
                         // at open, before the limit for a single entry comes into play.
                         write_zip(p, minimal_package(), true);
                         QByteArray b = file_bytes(p);
                         for (const char* n : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
                             patch_declared_size(b, n, 600u << 20);
                         write_bytes(p, b);
                     },
                     Stage::Open, ErrorCode::TooLarge});
    cases.push_back({"a stored part whose bytes fail its checksum",
                     [](const QString& p) {
                         // The third argument keeps the parts uncompressed, so the cell's text can
                         // be found and changed in the raw file.
                         write_zip(p, minimal_package(), true);
                         QByteArray b = file_bytes(p);
                         const qsizetype at = b.indexOf("<v>42</v>");
                         ASSERT_GT(at, 0);
                         // Offset 3 skips "<v>", so 42 becomes 72. The length is unchanged and the
                         // XML still parses.
                         b[at + 3] = '7';  // still a number: only the checksum tells
                         write_bytes(p, b);
                     },
                     Stage::Read, ErrorCode::DamagedZip});
    // Here the sheet's own part carries the false size. Inflating has to stop with an error at the
    // declared 40 bytes instead of trusting the stream to end there.
    cases.push_back({"a part that inflates beyond its declared size",
                     [](const QString& p) {
                         write_zip(p, minimal_package());
                         QByteArray b = file_bytes(p);
                         patch_declared_size(b, "xl/worksheets/sheet1.xml", 40);
                         write_bytes(p, b);
                     },
                     Stage::Read, ErrorCode::DamagedZip});
    {
        // The declared size is true here, unlike in the patched cases. The default limit of 512
        // MiB would let 3 MiB through, so only the lowered limit can refuse it.
        BrokenCase bomb{"a part above a lowered entry limit (3 MiB of blanks, limit 1 MiB)",
                        [](const QString& p) {
                            zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                                                  "<worksheet xmlns=\"" + kMain + "\">" + std::string(3 << 20, ' ') + "<sheetData/></worksheet>"));
                        },
                        Stage::Read, ErrorCode::TooLarge};
        bomb.limits.max_entry_bytes = 1 << 20;
        cases.push_back(bomb);
    }
    {
        // The limit counts the cells held: a far cell is one cell (see the sparse reading tests),
        // more cells than the limit are refused.
        BrokenCase many{"more cells than the cell limit",
                        [](const QString& p) {
                            std::string rows;
                            // 1001 rows with one cell each exceed the limit of 1000 by a single
                            // cell.
                            for (int r = 1; r <= 1001; ++r)
                                rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
                            zip_with(p, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                                                  "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>"));
                        },
                        Stage::Read, ErrorCode::TooLarge};
        many.limits.max_cells = 1000;
        cases.push_back(many);
    }
    return cases;
}

}  // namespace

TEST(XlsxBrokenInput, EachGivesAClearErrorAndNothingIsWritten) {
    QTemporaryDir dir;
    int n = 0;
    for (const BrokenCase& c : broken_cases()) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + QString("/case%1.xlsx").arg(n++);
        c.make(path);
        // A failed ASSERT in make has only left that function. Without this check the loop would
        // go on with a file that was not made as the case describes.
        if (HasFatalFailure()) return;
        // Taken before the open, so that the comparison at the end of the turn covers opening as
        // well as reading.
        const QByteArray before = file_bytes(path);

        Result<Workbook> wb = Workbook::open(path, c.limits);
        if (c.stage == Stage::Open) {
            ASSERT_FALSE(wb.ok());
            EXPECT_EQ(wb.error().code, c.code) << wb.error().message.toStdString();
            EXPECT_TRUE(wb.error().is_invalid_file());
            EXPECT_FALSE(wb.error().message.isEmpty());
        } else {
            ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
            Result<SheetContent> content = wb->read_sheet(QStringLiteral("First"));
            ASSERT_FALSE(content.ok());
            EXPECT_EQ(content.error().code, c.code) << content.error().message.toStdString();
            EXPECT_TRUE(content.error().is_invalid_file());
            // The sheet's name must be in the message even where the damage is in the shared
            // strings, since the user asked for a sheet and not for a part.
            EXPECT_TRUE(content.error().message.contains("First")) << content.error().message.toStdString();
        }
        EXPECT_EQ(file_bytes(path), before);
    }
    // Nothing but the case files was made in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), n);
}

// A download is opened from memory with the same checks: every broken case fails the same way.
TEST(XlsxBrokenInput, FromBytesEachGivesTheSameError) {
    QTemporaryDir dir;
    int n = 0;
    for (const BrokenCase& c : broken_cases()) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + QString("/case%1.xlsx").arg(n++);
        c.make(path);
        if (HasFatalFailure()) return;
        // The byte array passed in is a temporary that is gone after this statement, while
        // read_sheet runs later, so the workbook must hold on to the data itself.
        Result<Workbook> wb = Workbook::open_bytes(file_bytes(path), c.limits);
        if (c.stage == Stage::Open) {
            ASSERT_FALSE(wb.ok());
            EXPECT_EQ(wb.error().code, c.code) << wb.error().message.toStdString();
            EXPECT_TRUE(wb.error().is_invalid_file());
        } else {
            ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
            Result<SheetContent> content = wb->read_sheet(QStringLiteral("First"));
            ASSERT_FALSE(content.ok());
            EXPECT_EQ(content.error().code, c.code) << content.error().message.toStdString();
        }
    }
    // Empty data and a package above the limit are refused before libzip sees them.
    EXPECT_EQ(Workbook::open_bytes(QByteArray()).error().code, ErrorCode::NotAZip);
    Limits tiny;
    // The bytes below begin with the signature of a zip entry and are longer than 10. TooLarge
    // shows that the size is checked before the content, which would otherwise count as damaged.
    tiny.max_package_bytes = 10;
    EXPECT_EQ(Workbook::open_bytes(QByteArray("PK\x03\x04 and more than ten bytes"), tiny).error().code,
              ErrorCode::TooLarge);
}

TEST(XlsxBrokenInput, FromBytesReadsAndSavesOnlyUnderANewPath) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/made.xlsx";
    {
        Result<Workbook> made = Workbook::create(QStringLiteral("대기열"));
        ASSERT_TRUE(made.ok());
        SheetContent c;
        c.at(1, 1) = Cell::make_text(QStringLiteral("24-03-고1-18"));
        c.at(1, 2) = Cell::make_text(QStringLiteral("Dear Residents, ..."));
        // Columns 3 to 7 stay unset, so the value must come back in column 8 and not move up to
        // the next free place.
        c.at(1, 8) = Cell::make_number(0.85);
        ASSERT_TRUE(made->replace_sheet(QStringLiteral("대기열"), c).ok());
        ASSERT_TRUE(made->save_as(path).ok());
    }
    QByteArray bytes = file_bytes(path);
    Result<Workbook> wb = Workbook::open_bytes(bytes);
    bytes.fill('x');  // the reader keeps its own copy
    ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
    EXPECT_TRUE(wb->path().isEmpty());
    Result<SheetContent> content = wb->read_sheet(QStringLiteral("대기열"));
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->cell(1, 1)->text, QStringLiteral("24-03-고1-18"));
    EXPECT_EQ(content->cell(1, 8)->type, CellType::Number);
    // 0.85 has no exact binary form, so this also checks that the number is written in its short
    // form and not with stray digits.
    EXPECT_EQ(content->cell(1, 8)->text, QStringLiteral("0.85"));
    // A workbook opened from bytes has no path to save to. The refusal must leave it usable, as it
    // is moved and saved under a new name next.
    EXPECT_EQ(wb->save().error().code, ErrorCode::InvalidArgument);
    // Moving the result must carry along the package data that save_as still needs.
    Result<Workbook> moved = std::move(wb);
    ASSERT_TRUE(moved->save_as(dir.path() + "/copy.xlsx").ok());
    Result<Workbook> again = Workbook::open(dir.path() + "/copy.xlsx");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->read_sheet(0)->cell(1, 2)->text, QStringLiteral("Dear Residents, ..."));
}

TEST(XlsxBrokenInput, MissingFileIsNotAnInvalidWorkbook) {
    Result<Workbook> wb = Workbook::open(QStringLiteral("/nonexistent/folder/none.xlsx"));
    ASSERT_FALSE(wb.ok());
    // A file that is not there says nothing about its content, so callers can tell this case from
    // a damaged workbook by is_invalid_file.
    EXPECT_EQ(wb.error().code, ErrorCode::FileNotFound);
    EXPECT_FALSE(wb.error().is_invalid_file());
}

TEST(XlsxBrokenInput, ABrokenSheetLeavesTheOthersReadableAndCanBeReplaced) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/one_bad.xlsx";
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml", "<worksheet><oops"));
    Result<Workbook> wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    EXPECT_FALSE(wb->read_sheet("First").ok());
    Result<SheetContent> second = wb->read_sheet("Second");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->cell(1, 1)->text, "second");

    SheetContent fixed;
    fixed.at(1, 1) = Cell::make_text("repaired");
    // Replacing must work without parsing the old part, since that part cannot be read. The
    // earlier failed read must not block it either.
    ASSERT_TRUE(wb->replace_sheet("First", fixed).ok());
    ASSERT_TRUE(wb->save().ok());
    Result<Workbook> again = Workbook::open(path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->read_sheet("First")->cell(1, 1)->text, "repaired");
}

TEST(XlsxBrokenInput, EntryNamesNeverBecomePathsOnDisk) {
    QTemporaryDir outer;
    // The workbook lies one folder down, so that "../escaped.txt", taken as a path from there,
    // would land in the outer temporary folder, where the test can look for it.
    QDir(outer.path()).mkdir("inner");
    const QString path = outer.path() + "/inner/names.xlsx";
    Parts parts = minimal_package();
    parts.emplace_back("../escaped.txt", "outside?");
    parts.emplace_back("/abs/escaped.txt", "absolute?");
    write_zip(path, parts);

    Result<Workbook> wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
    SheetContent c;
    c.at(1, 1) = Cell::make_text("x");
    // The save needs a real change, so that the package is written anew and the odd entries have
    // to be carried over.
    ASSERT_TRUE(wb->replace_sheet("First", c).ok());
    ASSERT_TRUE(wb->save().ok());
    EXPECT_FALSE(QFile::exists(outer.path() + "/escaped.txt"));
    EXPECT_FALSE(QFile::exists("/abs/escaped.txt"));
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // The workbook must be the only file here, which also rules out a temporary file left behind
    // by the save.
    EXPECT_EQ(QDir(outer.path() + "/inner").entryList(QDir::Files | QDir::Hidden), QStringList{"names.xlsx"});
    // The odd entries travel inside the package as they were.
    const auto files = read_zip(path);
    EXPECT_EQ(files.at("../escaped.txt"), "outside?");
}

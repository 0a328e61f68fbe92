// The shared strings read only when a cell needs them, and kept between opens of a file that did
// not change.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The rows are inserted as they are, so the caller has to pass well-formed row elements.
std::string sheet_xml(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// "Second" holds only inline strings and numbers: it never needs the shared strings.
Parts with_inline_second(const std::string& shared_strings) {
    // The table goes in unchecked, which lets a test hand over a broken one. "First" keeps the
    // package's own sheet, whose cells do refer to the table.
    Parts parts = with_part(minimal_package(), "xl/sharedStrings.xml", shared_strings);
    return with_part(parts, "xl/worksheets/sheet2.xml",
                     sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"B1\"><v>7</v></c></row>"));
}

// A shared cell names its text by position, so items[0] is what a cell with value 0 shows. The
// items are not escaped and must not contain characters such as < or &.
std::string table_of(const std::vector<std::string>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMain + "\">";
    for (const std::string& s : items) xml += "<si><t>" + s + "</t></si>";
    return xml + "</sst>";
}

// The text of A1 of a sheet, or the error that reading it gave.
QString first_text(Result<Workbook>& wb, const QString& sheet = QStringLiteral("First")) {
    // Failures come back as text in angle brackets, so they match none of the expected cell texts
    // and a failed comparison prints the reason. A cell that is absent gives an empty string.
    if (!wb) return QStringLiteral("<not open: %1>").arg(wb.error().message);
    auto content = wb->read_sheet(sheet);
    if (!content) return QStringLiteral("<error: %1>").arg(content.error().message);
    const Cell* c = content->cell(1, 1);
    return c ? c->text : QString();
}

// Flips a byte in the middle of an entry's stored (deflated) bytes.
void damage_entry(const QString& path, const std::string& name) {
    QByteArray zip = file_bytes(path);
    // ZIP numbers are little-endian: the bytes 34 12 give 0x1234. Going through unsigned char
    // keeps a byte of 0x80 or more from being widened as a negative number.
    const auto u16 = [&](qsizetype at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
    // Each local file header starts with this signature. Counted from it, the compressed size is
    // at 18, the name length at 26, the length of the extra field at 28 and the name at 30. The
    // size must be filled in there by whatever wrote the archive.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        const std::uint16_t name_len = u16(at + 26);
        if (std::string(zip.constData() + at + 30, name_len) != name) continue;
        // The data follows the name and the extra field. For xl/sharedStrings.xml, 20 characters
        // long, with no extra field it starts 50 bytes after the signature; with 1000 compressed
        // bytes the one changed is at 550.
        const qsizetype data = at + 30 + name_len + u16(at + 28);
        // XOR with a nonzero value is sure to change the byte, while the length of the file and
        // all offsets stay right. The damage is thus in the compressed data alone.
        zip[data + u32(at + 18) / 2] = static_cast<char>(zip[data + u32(at + 18) / 2] ^ 0x5A);
        write_bytes(path, zip);
        return;
    }
    // FAIL leaves only this helper, so a caller that must not go on has to ask HasFatalFailure().
    FAIL() << name << " not found";
}

// This overload of last_write_time throws on failure, so a time that could not be set ends the
// test instead of passing unnoticed.
void set_mtime(const QString& path, std::filesystem::file_time_type t) {
    std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()), t);
}

std::filesystem::file_time_type mtime_of(const QString& path) {
    return std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

}  // namespace

// Each table is broken in a way that shows only when it is read. The cache's load counter proves
// that opening the workbook and reading "Second" do not touch it, and "First" then shows that the
// damage is real.
TEST(XlsxSharedStringsCache, ASheetWithoutSharedCellsNeverReadsTheTable) {
    QTemporaryDir dir;
    struct Damage {
        const char* what;
        std::function<void(const QString&)> make;
        // The expected error differs by where the reading breaks: XML that ends too early is
        // NotAWorkbook, while compressed data that does not unpack properly is DamagedZip.
        ErrorCode code;
    };
    const std::vector<Damage> damages = {
        {"shared strings that do not parse",
         [](const QString& p) { write_zip(p, with_inline_second(table_of({"hello"}).substr(0, 90))); }, ErrorCode::NotAWorkbook},
        {"shared strings whose stored bytes are damaged",
         [](const QString& p) {
             // 10007 is prime, so the numbers are all different: 0, 7919, 5831 and so on. That
             // gives the table a good length of compressed data for the changed byte to fall into.
             std::vector<std::string> items;
             for (int i = 0; i < 2000; ++i) items.push_back("item " + std::to_string(i * 7919 % 10007));
             write_zip(p, with_inline_second(table_of(items)));
             damage_entry(p, "xl/sharedStrings.xml");
         },
         ErrorCode::DamagedZip},
    };
    int n = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const QString path = dir.filePath(QStringLiteral("d%1.xlsx").arg(n++));
        d.make(path);
        // A fatal failure inside make returns only from the function it happened in. Without this
        // check the test would go on with a file that was not damaged as planned.
        if (HasFatalFailure()) return;
        // A new cache for each case lets its counters start at zero.
        auto cache = std::make_shared<SharedStringsCache>();
        auto wb = Workbook::open(path, {}, cache);
        ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();

        auto second = wb->read_sheet("Second");
        ASSERT_TRUE(second.ok()) << second.error().message.toStdString();
        EXPECT_EQ(second->cell(1, 1)->text, "inline");
        EXPECT_EQ(second->cell(1, 2)->text, "7");
        auto texts = wb->read_sheet_texts("Second");
        ASSERT_TRUE(texts.ok());
        // Only A1 counts as a text; the number 7 in B1 does not, although read_sheet gives it as
        // the text "7".
        EXPECT_EQ(texts->count(), 1u);
        EXPECT_EQ(cache->loads(), 0u);

        // The sheet that needs them fails as a damaged file, on every way of reading it.
        auto first = wb->read_sheet("First");
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.error().code, d.code) << first.error().message.toStdString();
        EXPECT_TRUE(first.error().is_invalid_file());
        EXPECT_TRUE(first.error().message.contains("First")) << first.error().message.toStdString();
        // An empty list asks for all sheets, so "First" is among them and its failure fails the
        // whole call, even though "Second" could be read.
        auto all = wb->read_sheets({}, 4);
        ASSERT_FALSE(all.ok());
        EXPECT_EQ(all.error().code, d.code);
        auto first_texts = wb->read_sheet_texts("First");
        ASSERT_FALSE(first_texts.ok());
        EXPECT_EQ(first_texts.error().code, d.code);
        EXPECT_EQ(cache->size(), 0u);  // a table that failed is never kept
    }
}

// Each case fills a new cache from the file, changes the file and opens it again with the same
// cache. The counters then tell whether the table was read anew, and the cell texts whether it was
// the right one.
TEST(XlsxSharedStringsCache, ReusedWhileTheFileIsUnchangedAndReadAgainWhenItChanges) {
    QTemporaryDir dir;
    // Stored (not deflated), so that a table of the same length gives a file of the same size.
    struct Change {
        const char* what;
        // The change is given the modification time from before it, so that it can put that time
        // back and hide the change from a check of the time alone.
        std::function<void(const QString& path, std::filesystem::file_time_type was)> make;
        const char* text;  // of First!A1 afterwards
        bool reads_again;
    };
    // A new time alone is enough to cause another read, even with the same bytes. The reverse does
    // not hold: "jello" for "hello" keeps the size and gets the old time back, yet must be
    // noticed, so size and modification time together are not enough to recognise the file.
    const std::vector<Change> changes = {
        {"nothing", [](const QString&, std::filesystem::file_time_type) {}, "hello", false},
        {"the same bytes, a new modification time",
         [](const QString& p, std::filesystem::file_time_type was) { set_mtime(p, was + std::chrono::seconds(5)); }, "hello", true},
        {"another table of the same size, the modification time put back",
         [](const QString& p, std::filesystem::file_time_type was) {
             write_zip(p, with_part(minimal_package(), "xl/sharedStrings.xml", table_of({"jello", "second"})), true);
             set_mtime(p, was);
         },
         "jello", true},
        {"a longer table, the modification time put back",
         [](const QString& p, std::filesystem::file_time_type was) {
             write_zip(p, with_part(minimal_package(), "xl/sharedStrings.xml", table_of({"hello there", "second"})), true);
             set_mtime(p, was);
         },
         "hello there", true},
        {"another workbook in its place, with another table",
         [](const QString& p, std::filesystem::file_time_type) {
             write_zip(p, with_part(minimal_package(), "xl/sharedStrings.xml", table_of({"other", "book", "more"})));
         },
         "other", true},
    };
    int n = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("c%1.xlsx").arg(n++));
        write_zip(path, with_part(minimal_package(), "xl/sharedStrings.xml", table_of({"hello", "second"})), true);
        const auto was = mtime_of(path);
        auto cache = std::make_shared<SharedStringsCache>();
        {
            auto wb = Workbook::open(path, {}, cache);
            ASSERT_TRUE(wb.ok());
            EXPECT_EQ(first_text(wb), "hello");
        }
        ASSERT_EQ(cache->loads(), 1u);
        const qint64 size_before = QFileInfo(path).size();
        c.make(path, was);
        // The case is picked by the words in its label, so rewording the label would silently drop
        // this check. It makes sure that the size really gives the change away to nobody.
        if (std::string(c.what).find("same size") != std::string::npos) { ASSERT_EQ(QFileInfo(path).size(), size_before); }
        auto wb = Workbook::open(path, {}, cache);
        ASSERT_TRUE(wb.ok());
        EXPECT_EQ(first_text(wb), c.text);
        // A1 of "Second" is the table's second item. It stays "second" in the changed tables
        // except in the last case, where it is "book".
        EXPECT_EQ(first_text(wb, "Second"), c.reads_again && std::string(c.text) == "other" ? "book" : "second");
        // Two sheets were read through the new workbook, but the counters go up by one at most: a
        // table is fetched once per opened workbook, not once per sheet.
        EXPECT_EQ(cache->loads(), c.reads_again ? 2u : 1u);
        EXPECT_EQ(cache->reuses(), c.reads_again ? 0u : 1u);
        EXPECT_EQ(cache->size(), 1u);  // the old table of that file is gone
    }
}

TEST(XlsxSharedStringsCache, ASaveKeepsTheTableForTheSavedFileAndTheCacheStaysBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    write_zip(path, minimal_package());
    // The cache may hold two tables, so the third file at the end has to push one out.
    auto cache = std::make_shared<SharedStringsCache>(2);
    {
        auto wb = Workbook::open(path, {}, cache);
        ASSERT_TRUE(wb.ok());
        EXPECT_EQ(first_text(wb), "hello");
        // Only "Second" is replaced. "First" is copied and goes on referring to the shared
        // strings, so it still needs the table after the save.
        SheetContent changed;
        changed.at(1, 1) = Cell::make_text("written");
        ASSERT_TRUE(wb->replace_sheet("Second", changed).ok());
        ASSERT_TRUE(wb->save().ok());
        // The same object reads on from the saved file with the same table.
        EXPECT_EQ(first_text(wb), "hello");
        EXPECT_EQ(first_text(wb, "Second"), "written");
        const QString copy = dir.filePath("copy.xlsx");
        // The copy is a different file, yet opening it later must not cost a read: the cache has
        // to know the table under both files.
        ASSERT_TRUE(wb->save_as(copy).ok());
    }
    // Both saved files find the table; nothing was read again.
    for (const char* name : {"book.xlsx", "copy.xlsx"}) {
        auto wb = Workbook::open(dir.filePath(name), {}, cache);
        ASSERT_TRUE(wb.ok());
        EXPECT_EQ(first_text(wb), "hello") << name;
        EXPECT_EQ(first_text(wb, "Second"), "written") << name;
    }
    EXPECT_EQ(cache->loads(), 1u);
    // One reuse for each of the two openings in the loop. Reading on in the workbook that did the
    // saving is not counted as a reuse.
    EXPECT_EQ(cache->reuses(), 2u);

    // A third file pushes out the least recently used one.
    const QString third = dir.filePath("third.xlsx");
    // The package is the one book.xlsx started from, with the same strings, and still its table is
    // loaded anew: the cache goes by the file, not by equal contents.
    write_zip(third, minimal_package());
    {
        auto wb = Workbook::open(third, {}, cache);
        EXPECT_EQ(first_text(wb), "hello");
    }
    EXPECT_EQ(cache->size(), 2u);
    EXPECT_EQ(cache->loads(), 2u);
    // The loop opened book.xlsx before copy.xlsx, so book.xlsx was the one used longest ago when
    // the third file came. That it has to be loaded again, as load number three, shows that it was
    // the one dropped.
    auto wb = Workbook::open(path, {}, cache);
    EXPECT_EQ(first_text(wb), "hello");
    EXPECT_EQ(cache->loads(), 3u);
    cache->clear();
    EXPECT_EQ(cache->size(), 0u);
}

TEST(XlsxSharedStringsCache, SheetsReadAtOnceShareOneTable) {
    // Twelve sheets, every other one of shared strings, over a table of many blocks that is
    // deflated into more pieces than one read of the archive takes.
    const int sheets = 12;
    std::vector<std::string> items;
    // The seed is fixed and mt19937 gives the same sequence everywhere, so every run builds the
    // same table.
    std::mt19937 random(18);
    // Random letters carry about 4.7 bits each, so 540,000 of them can't shrink much below 317,000
    // bytes, which keeps the compressed table over the 256 KiB asserted below. The Korean prefix
    // adds characters of several bytes.
    for (int i = 0; i < 6000; ++i) {
        std::string s = "지문 " + std::to_string(i) + " ";
        for (int k = 0; k < 90; ++k) s += static_cast<char>('a' + random() % 26);
        items.push_back(s);
    }
    Parts parts = minimal_package();
    std::string sheet_list, rels, overrides;
    for (int s = 1; s <= sheets; ++s) {
        const std::string n = std::to_string(s);
        sheet_list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        std::string rows;
        for (int r = 1; r <= 300; ++r) {
            // check() repeats this formula to know the expected text, so the two must stay alike.
            // Sheet 1 row 1 gives 1010; sheet 12 row 300 gives 15864 % 6000 = 3864. As 13 and 6000
            // share no factor, the 300 rows of a sheet all take different items.
            const int item = (s * 997 + r * 13) % 6000;
            rows += "<row r=\"" + std::to_string(r) + "\">";
            rows += s % 2 ? "<c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(item) + "</v></c>"
                          : "<c r=\"A" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>" + items[static_cast<std::size_t>(item)] +
                                "</t></is></c>";
            rows += "</row>";
        }
        parts = with_part(parts, "xl/worksheets/sheet" + n + ".xml", sheet_xml(rows));
    }
    parts = with_part(parts, "xl/workbook.xml",
                      "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>" + sheet_list + "</sheets></workbook>");
    // The sheets use rId1 to rId12, so 90 and 91 can't collide with them.
    parts = with_part(parts, "xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                          "<Relationship Id=\"rId90\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                          "<Relationship Id=\"rId91\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/></Relationships>");
    parts = with_part(parts, "xl/sharedStrings.xml", table_of(items));
    QTemporaryDir dir;
    const QString path = dir.filePath("many.xlsx");
    write_zip(path, parts);
    // If the compressed table were smaller, the test could pass without ever joining several
    // pieces, so its size is made a condition.
    ASSERT_GT(read_zip(path, true)["xl/sharedStrings.xml"].size(), 256u * 1024);

    // The sheets are expected in workbook order, sheet s at index s - 1, whatever order the
    // threads finish in.
    const auto check = [&](const std::vector<SheetContent>& read) {
        ASSERT_EQ(read.size(), static_cast<std::size_t>(sheets));
        for (int s = 1; s <= sheets; ++s)
            for (int r = 1; r <= 300; ++r) {
                const Cell* c = read[static_cast<std::size_t>(s - 1)].cell(r, 1);
                ASSERT_NE(c, nullptr);
                ASSERT_EQ(c->text, QString::fromStdString(items[static_cast<std::size_t>((s * 997 + r * 13) % 6000)]))
                    << "sheet " << s << " row " << r;
            }
    };
    auto cache = std::make_shared<SharedStringsCache>();
    {
        auto wb = Workbook::open(path, {}, cache);
        ASSERT_TRUE(wb.ok());
        // Up to eight threads want the table at about the same time, but the load counter must end
        // at one: the others have to use what one of them read.
        auto read = wb->read_sheets({}, 8);
        ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
        check(read.value());
        EXPECT_EQ(cache->loads(), 1u);
    }
    // Workbooks on several threads at once, all with the cached table.
    std::vector<std::thread> threads;
    std::vector<std::vector<SheetContent>> results(4);
    // results has its full size before any thread starts and each thread writes only its own
    // element, so no lock is needed. A thread that fails leaves its element empty, which check()
    // reports as 0 sheets instead of 12. The index is captured by value because the loop goes on
    // changing it.
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            auto wb = Workbook::open(path, {}, cache);
            if (!wb) return;
            auto read = wb->read_sheets({}, 3);
            if (read) results[t] = std::move(read).value();
        });
    // The results may be read only after all threads have been joined.
    for (std::thread& t : threads) t.join();
    for (const auto& r : results) check(r);
    EXPECT_EQ(cache->loads(), 1u);
    EXPECT_EQ(cache->reuses(), 4u);

    // A rewrite of every sheet on several threads, reading the table on one of them while the others
    // read the archive, without a cache: every shared-string sheet is written with its texts inline.
    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    std::vector<int> all(sheets);
    for (int s = 0; s < sheets; ++s) all[static_cast<std::size_t>(s)] = s;
    // The callback leaves the contents alone and returns true, so the sheets are written anew with
    // the texts they had. That makes the same check() valid for the reopened file.
    ASSERT_TRUE(wb->rewrite_sheets(all, [](std::size_t, SheetContent&) { return true; }, 6).ok());
    ASSERT_TRUE(wb->save().ok());
    auto reopened = Workbook::open(path);
    ASSERT_TRUE(reopened.ok());
    auto read = reopened->read_sheets({}, 4);
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    check(read.value());
    // Sheet 1 has an odd number and was built from shared cells only, so any shared cell left in
    // it would mean that it was copied, not rewritten.
    EXPECT_EQ(read_zip(path)["xl/worksheets/sheet1.xml"].find("t=\"s\""), std::string::npos);
}

namespace {

Parts with_merged_second(const std::string& range) {
    return with_part(minimal_package(), "xl/worksheets/sheet2.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain + "\"><sheetData>"
                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData>"
                     "<mergeCells count=\"1\"><mergeCell ref=\"" + range + "\"/></mergeCells></worksheet>");
}

// Opens the file with the cache, replaces "Second" with one cell and saves.
void replace_second(const QString& path, const std::shared_ptr<SharedStringsCache>& cache, const QString& text) {
    // The new content is built without reading the sheet and has no merged range of its own. A
    // range found in the saved part must therefore have come from the old part or from the cache.
    auto wb = Workbook::open(path, {}, cache);
    ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
    SheetContent content;
    content.at(1, 1) = Cell::make_text(text);
    ASSERT_TRUE(wb->replace_sheet("Second", std::move(content)).ok());
    ASSERT_TRUE(wb->save().ok());
}

}  // namespace

// A sheet written anew keeps what its part holds besides the cells (here a merged range): the cache
// gives that shell again only for the part's very bytes, so a part rewritten by another program
// between two opens is read again.
TEST(XlsxSharedStrings, ASheetShellIsKeptOnlyForThePartItWasReadFrom) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    write_zip(path, with_merged_second("A1:B1"));
    auto cache = std::make_shared<SharedStringsCache>(2);
    {
        auto wb = Workbook::open(path, {}, cache);
        ASSERT_TRUE(wb.ok());
        ASSERT_TRUE(wb->read_sheet("Second").ok());  // its shell is kept
    }
    // Another program rewrites the sheet with another merged range.
    write_zip(path, with_merged_second("C3:D4"));
    // At this point the cache has the shell with A1:B1 while the file holds C3:D4. Using the
    // cached one would silently undo the other program's change.
    replace_second(path, cache, QStringLiteral("first save"));
    std::string sheet = read_zip(path).at("xl/worksheets/sheet2.xml");
    // Both checks are needed: the new range must be there, and the old one must not have been
    // written beside it.
    EXPECT_NE(sheet.find("C3:D4"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("A1:B1"), std::string::npos) << sheet;
    // The shell of the sheet this save wrote serves the next save.
    replace_second(path, cache, QStringLiteral("second save"));
    sheet = read_zip(path).at("xl/worksheets/sheet2.xml");
    EXPECT_NE(sheet.find("C3:D4"), std::string::npos) << sheet;
    // The new text shows that the second save did rewrite the part, so the merged range found
    // above was carried over and is not just left from the first save.
    EXPECT_NE(sheet.find("second save"), std::string::npos) << sheet;
}

// The shared-strings table read in steps and kept in blocks, and the archive writer that streams a
// save into its file.
#include "platform/xlsx.h"
#include "platform/xlsx_strings.h"
#include "platform/zip_archive.h"
#include "xlsx_test_util.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <zlib.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;
using sorvik::platform::xlsx::detail::SharedStrings;
using sorvik::platform::xlsx::detail::XmlFailure;
using sorvik::platform::xlsx::detail::XmlResult;
namespace zipio = sorvik::platform::zipio;

namespace {

// varied_table binds this namespace to the prefix x:, while the other parts built here use it as
// the default namespace, so both spellings of the element names are read. The Latin-1 table below
// declares no namespace and must be read all the same.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// texts[i] is the text that item i of xml must give, so whoever adds an item to one must add it to
// the other at the same place.
struct Table {
    std::string xml;
    std::vector<QString> texts;
};

// Items of every kind a spreadsheet program writes, enough of them for many blocks, and one item
// larger than a block on its own.
Table varied_table(int count) {
    // Below, each round appends exactly one <x:si> and one expected text, which keeps indices and
    // texts in step. The count has to be at least 7 for the oversized item, which is made only at
    // i == 6.
    Table t;
    t.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- made by hand -->"
            "<x:sst xmlns:x=\"" + kMain + "\" count=\"" + std::to_string(count) + "\">";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The remainder picks the kind of item: 0, 7 and 14 are plain Korean texts, 4 and 11 empty
        // items. The kinds thus repeat evenly through the table, and neighbouring items differ.
        switch (i % 7) {
        case 0:
            t.xml += "<x:si><x:t>지문 " + n + " passage</x:t></x:si>";
            t.texts.push_back(QString::fromUtf8("지문 " + n + " passage"));
            break;
        case 1:
            // The runs of an item are joined and its phonetic run is left out: item 1 reads "bold
            // 1 plain", with the leading space of the second run kept and no PHONETIC.
            t.xml += "<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>bold " + n + "</x:t></x:r><x:r><x:t xml:space=\"preserve\"> plain</x:t></x:r>"
                     "<x:rPh sb=\"0\" eb=\"1\"><x:t>PHONETIC</x:t></x:rPh></x:si>";
            t.texts.push_back(QString::fromStdString("bold " + n + " plain"));
            break;
        case 2:
            // Three decodings in one item: _x000D_ stands for a carriage return, &amp; and &gt;
            // are entities, and 54620 is the code of 한. Item 2 becomes "line", CR, LF, "2 & 한>".
            t.xml += "<x:si><x:t>line_x000D_\n" + n + " &amp; &#54620;&gt;</x:t></x:si>";
            t.texts.push_back(QString::fromUtf8("line\r\n" + n + " & 한>"));
            break;
        case 3:
            // The markup-like text in the CDATA section is plain text, so item 3 reads "a<b> 3".
            // The line break and the comment behind the item must not count as an item or reach a
            // text.
            t.xml += "<x:si><x:t><![CDATA[a<b> " + n + "]]></x:t></x:si>\n  <!-- between -->";
            t.texts.push_back(QString::fromStdString("a<b> " + n));
            break;
        case 4:
            // A self-closed item has no text but still takes an index. If it were skipped, every
            // later cell would show the text of the item after its own.
            t.xml += "<x:si/>";
            t.texts.push_back(QString());
            break;
        case 5:
            // The quoted '>' must not end the tag early, and the extLst element between two items
            // must not take an index.
            t.xml += "<x:si><x:t attr='has > inside'>" + n + "</x:t></x:si><x:extLst><x:ext uri=\"u\"/></x:extLst>";
            t.texts.push_back(QString::fromStdString(n));
            break;
        default:
            // The remainder 6 leads here for 6, 13, 20 and so on, but only the first gets the
            // 204,800 letters; the others are short numbers. One big item is enough, and more
            // would only slow the reads in steps of one byte.
            if (i == 6) {
                const std::string big(200 * 1024, 'z');
                t.xml += "<x:si><x:t>" + big + "</x:t></x:si>";
                t.texts.push_back(QString::fromStdString(big));
            } else {
                t.xml += "<x:si><x:t>" + n + "</x:t></x:si>";
                t.texts.push_back(QString::fromStdString(n));
            }
        }
    }
    t.xml += "</x:sst>\n<!-- after -->\n";
    return t;
}

// Hands the part over in pieces of `step` bytes, the last one shorter where it does not divide
// evenly: 10 bytes in steps of 4 arrive as 4, 4 and 2. The first refusal ends the load and is
// returned; otherwise finish() has the last word. A step of 0 would never advance.
XmlResult load(SharedStrings& table, const std::string& xml, std::size_t step) {
    for (std::size_t pos = 0; pos < xml.size(); pos += step)
        if (XmlResult r = table.add(xml.data() + pos, std::min(step, xml.size() - pos)); !r) return r;
    return table.finish();
}

// visit() reports the position k within `sorted`, not the index of the item, so an item asked for
// twice fills two places. The output has its full size beforehand because it is filled by
// position. Every caller passes its indices in ascending order.
std::vector<QString> texts_of(const SharedStrings& table, const std::vector<std::uint32_t>& sorted) {
    std::vector<QString> out(sorted.size());
    const XmlResult r = table.visit(sorted, [&](std::size_t k, const QString& text) { out[k] = text; });
    EXPECT_TRUE(r) << r.description;
    return out;
}

}  // namespace

// The expected texts are built once and compared with a fresh table for each step size, so a
// difference can only come from where the pieces were cut.
TEST(XlsxSharedStrings, SameItemsWhicheverStepsThePartArrivesIn) {
    const Table t = varied_table(6000);
    // Guards the test itself: with a smaller part the table might fit in one block, and the reads
    // across block edges would go untried.
    ASSERT_GT(t.xml.size(), 4 * SharedStrings::kBlockBytes);
    std::vector<std::uint32_t> all(t.texts.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    // A few scattered items, some asked twice, over several blocks.
    const std::vector<std::uint32_t> some = {0, 0, 6, 7, 1999, 2000, 2000, 4321, 5999};

    // Steps of one byte cut every tag, entity and multi-byte Korean character at each possible
    // place. The last step is the size of the part, so the whole of it arrives in a single add().
    for (std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(4096), t.xml.size()}) {
        SCOPED_TRACE(step);
        SharedStrings table;
        const XmlResult r = load(table, t.xml, step);
        ASSERT_TRUE(r) << r.description;
        ASSERT_EQ(table.size(), t.texts.size());
        const std::vector<QString> got = texts_of(table, all);
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], t.texts[i]) << "item " << i;
        // The picked items cover special kinds as well as distance: 6 is the oversized one, 1999
        // an empty one (1999 % 7 is 4), 4321 has the entities (remainder 2), and 5999 is the last
        // of the table.
        const std::vector<QString> picked = texts_of(table, some);
        for (std::size_t k = 0; k < some.size(); ++k) EXPECT_EQ(picked[k], t.texts[some[k]]);
    }
}

// The blocks wait in a nameless scratch file; without a usable temporary folder, or when asked, in
// memory. The texts come back the same every way.
TEST(XlsxSharedStrings, KeptInAScratchFileOrInMemoryTheSame) {
    // Not const here, since one more item is put in before the tables are loaded.
    Table t = varied_table(3000);
    // A long Korean item: it must come back at its size, not at three bytes a character.
    const QString korean = QString::fromUtf8("학생들은 기후 변화에 관한 지문을 읽었다 ").repeated(200);
    // The item goes in front of the root's end tag, and its text goes last in texts. The count
    // attribute still says 3000 while 3001 items follow, so the size checked below is that of the
    // items found, not the one declared.
    t.xml.insert(t.xml.rfind("</x:sst>"), "<x:si><x:t>" + korean.toStdString() + "</x:t></x:si>");
    t.texts.push_back(korean);
    std::vector<std::uint32_t> all(t.texts.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;

    QTemporaryDir dir;
    const QString scratch = dir.filePath("scratch");
    ASSERT_TRUE(QDir().mkpath(scratch));
    // `keep` is what the table is asked for and `in_memory` what must come of it. The two differ
    // on purpose: a folder that is missing or is really a file asks for OnDisk and still has to
    // end in memory, without an error.
    struct Case {
        const char* what;
        QString folder;
        SharedStrings::Keep keep;
        bool in_memory;
    };
    const Case cases[] = {
        {"scratch file", scratch, SharedStrings::Keep::OnDisk, false},
        {"no such folder", dir.filePath("missing"), SharedStrings::Keep::OnDisk, true},
        {"a file for a folder", dir.filePath("plain"), SharedStrings::Keep::OnDisk, true},
        {"asked for memory", scratch, SharedStrings::Keep::InMemory, true},
    };
    // The case list above holds only the path; the file has to exist before the loop reaches the
    // case that uses it.
    write_bytes(dir.filePath("plain"), "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to stand before the table is made and filled, because the folder matters at the
        // moment the table looks for a place for its blocks.
        TemporaryFolderAs tmp(c.folder);
        SharedStrings table(c.keep);
        const XmlResult r = load(table, t.xml, 5000);
        ASSERT_TRUE(r) << r.description;
#ifdef Q_OS_UNIX
        // Looked at while the table is alive and loaded, so a scratch file with a name would show
        // up, hidden or not. It is checked on Unix only, where an open file can exist without a
        // directory entry.
        EXPECT_TRUE(QDir(scratch).entryList(QDir::Files | QDir::Hidden).isEmpty());
#endif
        // The temporary folder is put back before any text is fetched, so the reads below have to
        // work from what the table already holds, whatever that folder is by then.
        tmp.restore();
        // Compares two truths, so it fails both when blocks stay in memory although the scratch
        // file should have them and when nothing is held although there was no file to use.
        EXPECT_EQ(table.bytes_in_memory() > 0, c.in_memory);
        ASSERT_EQ(table.size(), t.texts.size());
        const std::vector<QString> got = texts_of(table, all);
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], t.texts[i]) << "item " << i;
        // The last item is the long Korean one: 23 characters repeated 200 times, which is 4,600
        // UTF-16 units but 11,400 bytes of UTF-8. A string still holding room for the byte count
        // would be far over the 16 spare units allowed.
        EXPECT_LE(got.back().capacity(), got.back().size() + 16);
    }
}

// Sheets are parsed on several threads at once, each reading blocks back from the one file.
TEST(XlsxSharedStrings, SeveralThreadsReadTheScratchFileAtOnce) {
    // The table is filled by this thread alone and only then read by four threads through visit(),
    // so loading and reading never overlap.
    const Table t = varied_table(4000);
    SharedStrings table;
    ASSERT_TRUE(load(table, t.xml, 4096));
    // Without this the test could pass on blocks kept in memory and never read the shared file. It
    // therefore needs a temporary folder that can be written.
    ASSERT_EQ(table.bytes_in_memory(), 0u);
    std::vector<std::vector<std::uint32_t>> wanted(4);
    // Puts every index in exactly one of four lists: multiples of 4 in list 0, the rest by their
    // remainder of 3, so 4, 5, 6 and 7 go to lists 0, 3, 1 and 2. Each list is ascending and runs
    // through the whole table, so the threads want items from the same blocks.
    for (std::uint32_t i = 0; i < t.texts.size(); ++i) wanted[i % 4 == 0 ? 0 : i % 3 + 1].push_back(i);
    // Raised from all the threads, hence atomic. The one check on it comes after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Each thread gets its own copy of its list, while the table, the expected texts and the
    // counter are shared by reference. They outlive the threads because all are joined before the
    // test ends.
    for (const auto& sorted : wanted)
        threads.emplace_back([&, sorted] {
            // Several rounds keep the threads running side by side for longer, which makes
            // overlapping reads likelier than a single pass would.
            for (int round = 0; round < 5; ++round) {
                const XmlResult r = table.visit(sorted, [&](std::size_t k, const QString& text) {
                    if (text != t.texts[sorted[k]]) ++wrong;
                });
                // A visit that fails may have reported few texts or none, which the comparison
                // inside would not notice, so the failure itself is counted.
                if (!r) ++wrong;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Each case expects a kind of failure, not a wording: Unsafe for a document type declaration, with
// or without entities of its own, and Malformed for broken XML.
TEST(XlsxSharedStrings, RefusesWhatTheWholePartParserRefuses) {
    struct Case {
        const char* what;
        std::string xml;
        XmlFailure failure;
    };
    const std::string sst = "<sst xmlns=\"" + kMain + "\">";
    const std::vector<Case> cases = {
        {"a DTD with entities", "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaa\">]>" + sst + "<si><t>&a;</t></si></sst>",
         XmlFailure::Unsafe},
        {"a DTD after a comment", "<!-- c --><!DOCTYPE sst SYSTEM \"http://127.0.0.1:9/x.dtd\">" + sst + "</sst>", XmlFailure::Unsafe},
        {"a root never closed", sst + "<si><t>a</t></si>", XmlFailure::Malformed},
        {"an item cut short", sst + "<si><t>a</si></sst>", XmlFailure::Malformed},
        {"text after the root", sst + "<si><t>a</t></si></sst>junk", XmlFailure::Malformed},
        {"a second root", sst + "</sst><sst/>", XmlFailure::Malformed},
        {"no root at all", "<?xml version=\"1.0\"?>", XmlFailure::Malformed},
        {"an unknown declaration", sst + "<!ELEMENT si ANY></sst>", XmlFailure::Malformed},
    };
    for (const Case& c : cases) {
        // A table is used for one load only. In single bytes the reader has to recognise
        // "<!DOCTYPE" from fragments; in one piece it sees the offending part together with
        // everything around it.
        for (std::size_t step : {std::size_t(1), c.xml.size()}) {
            SCOPED_TRACE(std::string(c.what) + " in steps of " + std::to_string(step));
            SharedStrings table;
            // The refusal may come from add() or from finish(). A root that is never closed is
            // correct up to its last byte, so only the end of the input can show the fault.
            const XmlResult r = load(table, c.xml, step);
            EXPECT_EQ(r.failure, c.failure) << r.description;
        }
    }
}

TEST(XlsxSharedStrings, PartsInOtherEncodingsReadAsBefore) {
    // UTF-16 with a byte-order mark.
    const QString text = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?><sst xmlns=\"") + QString::fromStdString(kMain) +
                         QString::fromUtf8("\"><si><t>한국어 one</t></si><si><r><t>two</t></r><r><t> runs</t></r></si></sst>");
    // In steps of 3 bytes the two-byte units are cut in half at every other edge, so the reader
    // has to carry the odd byte over to the next piece.
    const std::string utf16 = utf16le_with_bom(text);
    // Latin-1, declared.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst><si><t>caf\xE9</t></si><si><t>x</t></si></sst>";

    // Both tuples must have the same type for the list to be deduced, which is why the plain ASCII
    // texts are wrapped in QString too. The second item of the UTF-16 part has two runs, and the
    // space that starts " runs" is kept though nothing marks it as preserved.
    for (const auto& [xml, first, second] : {std::tuple{utf16, QString::fromUtf8("한국어 one"), QString("two runs")},
                                             std::tuple{latin1, QString::fromUtf8("café"), QString("x")}}) {
        for (std::size_t step : {std::size_t(3), xml.size()}) {
            SharedStrings table;
            const XmlResult r = load(table, xml, step);
            ASSERT_TRUE(r) << r.description;
            ASSERT_EQ(table.size(), 2u);
            const std::vector<QString> got = texts_of(table, {0, 1});
            EXPECT_EQ(got[0], first);
            EXPECT_EQ(got[1], second);
        }
    }
}

TEST(XlsxSharedStrings, SheetsReadTheirOwnItemsFromALargeTable) {
    // 30,000 items; each sheet uses its own scattered part of them, some cells the same item.
    QTemporaryDir dir;
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + kMain + "\">";
    for (int i = 0; i < 30000; ++i) sst += "<si><t>문장 " + std::to_string(i) + "</t></si>";
    sst += "</sst>";
    // Row r shows item (first + r * stride) % 30000 in both A and B. With 29999 and 7919, rows 1
    // and 2 use items 7918 and 15837; with 5 and 101, row 296 uses 29901 and row 297 wraps round
    // to item 2. The rows therefore do not ask for items in table order.
    auto sheet = [&](int first, int stride) {
        std::string xml = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
        for (int r = 1; r <= 300; ++r) {
            const int item = (first + r * stride) % 30000;
            xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(item) +
                   "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(item) + "</v></c></row>";
        }
        return xml + "</sheetData></worksheet>";
    };
    // Each with_part() gives a package with one part replaced, so the three calls build on one
    // another: the table first, then the two sheets that point into it.
    Parts parts = with_part(minimal_package(), "xl/sharedStrings.xml", sst);
    parts = with_part(parts, "xl/worksheets/sheet1.xml", sheet(29999, 7919));
    parts = with_part(parts, "xl/worksheets/sheet2.xml", sheet(5, 101));
    const QString path = dir.path() + "/large_table.xlsx";
    write_zip(path, parts);

    // Works out the expected item with the same formula as `sheet`, so it has to be called with
    // the same numbers. An ASSERT in here leaves only the lambda, and the test goes on to its next
    // line.
    auto check = [](const SheetContent& c, int first, int stride) {
        ASSERT_EQ(c.row_count(), 300);
        for (int r = 1; r <= 300; ++r) {
            const QString want = QString::fromUtf8("문장 ") + QString::number((first + r * stride) % 30000);
            ASSERT_EQ(c.cell(r, 1)->text, want) << "row " << r;
            ASSERT_EQ(c.cell(r, 2)->text, want) << "row " << r;
        }
    };
    Result<Workbook> wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    // The empty list of names brings both sheets, in workbook order, as the two checks below rely
    // on.
    Result<std::vector<SheetContent>> both = wb->read_sheets({}, 2);
    ASSERT_TRUE(both.ok()) << both.error().message.toStdString();
    check(both.value()[0], 29999, 7919);
    check(both.value()[1], 5, 101);

    // A save that rewrites one sheet keeps the table for the other.
    SheetContent mine;
    mine.at(1, 1) = Cell::make_text("rewritten");
    ASSERT_TRUE(wb->replace_sheet("First", mine).ok());
    ASSERT_TRUE(wb->save().ok());
    // Read from the saved file through a new Workbook, so nothing the first one still holds can
    // hide a table that was lost or renumbered. The second sheet's cells carry bare indices and
    // are only right if the items kept their places.
    Result<Workbook> again = Workbook::open(path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->read_sheet("First")->cell(1, 1)->text, "rewritten");
    Result<SheetContent> second = again->read_sheet("Second");
    ASSERT_TRUE(second.ok());
    check(second.value(), 5, 101);
}

TEST(XlsxZipWriter, MakesEachNewEntryWhenItIsWrittenAndReportsAProducerFailure) {
    QTemporaryDir dir;
    // Entries made on demand come out whole, and each is made for the size and for the data only.
    {
        QFile file(dir.path() + "/made.zip");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Counts the calls of the producer. It and `big` are captured by reference and are
        // declared outside the writer's block, so they are still there whenever the writer calls.
        int made = 0;
        std::string big;
        for (int i = 0; i < 20000; ++i) big += "행 " + std::to_string(i) + "\n";
        {
            zipio::ZipWriter writer(file);
            writer.add("fixed.txt", std::string("fixed content"), 1);
            writer.add("made.txt", zipio::ZipWriter::Producer([&](std::string& out, QString&) {
                           ++made;
                           out = big;
                           return true;
                       }), 6);
            ASSERT_TRUE(writer.finish()) << writer.error().message.toStdString();
        }
        file.close();
        // One call for the size and one for the data are allowed; a third would mean the content
        // is built again for nothing. That it was made at all is shown by the contents read back
        // below.
        EXPECT_LE(made, 2);
        const auto entries = read_zip(file.fileName());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries.at("fixed.txt"), "fixed content");
        EXPECT_EQ(entries.at("made.txt"), big);
        zipio::ZipReader reader;
        // The reader's calls give a ZipError, which is true when something failed, so success is
        // asserted with ASSERT_FALSE. The writer's finish() is the other way round and gives true
        // for success.
        ASSERT_FALSE(reader.open(file.fileName(), std::int64_t(1) << 30));
        std::string back;
        ASSERT_FALSE(reader.read("made.txt", std::int64_t(1) << 30, back));
        EXPECT_EQ(back, big);
    }
    // A producer that cannot make its entry fails the whole archive with its reason.
    {
        QFile file(dir.path() + "/failed.zip");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        zipio::ZipWriter writer(file);
        writer.add("a.txt", std::string("a"), 1);
        writer.add("b.txt", zipio::ZipWriter::Producer([](std::string&, QString& why) {
                       // The producer leaves its reason in the second argument and returns false.
                       // The reason has to reach the writer's error message, where other words may
                       // stand around it.
                       why = QStringLiteral("no memory for sheet B");
                       return false;
                   }), 1);
        ASSERT_FALSE(writer.finish());
        EXPECT_EQ(writer.error().failure, zipio::ZipFailure::Write);
        EXPECT_TRUE(writer.error().message.contains("no memory for sheet B")) << writer.error().message.toStdString();
    }
}

namespace {

// A zip written by hand, so that its entries can be laid out as other writers lay them out: stored
// entries, each with a data descriptor after its data (with or without its signature), and bytes
// of nothing between two entries.
struct HandZip {
    // `bytes` collects the local headers with their data and `central` the matching directory
    // records. Every add() extends both, and finish() puts the directory behind the data.
    std::string bytes, central;
    int count = 0;
    // Zip numbers have their low byte first: 0x0102 is written as 02 01. put32 writes the low half
    // before the high half for the same reason.
    static void put16(std::string& s, unsigned v) { s += char(v & 0xff), s += char((v >> 8) & 0xff); }
    static void put32(std::string& s, std::uint32_t v) { put16(s, v & 0xffff), put16(s, v >> 16); }
    // `signature` counts only together with `descriptor`; without a descriptor nothing is written
    // after the data.
    void add(const std::string& name, const std::string& data, bool descriptor, bool signature) {
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // Taken before anything of this entry is written, because the directory has to point at
        // the start of the local header. Bytes a test appends to `bytes` between two calls simply
        // move the next offset along.
        const std::uint32_t offset = static_cast<std::uint32_t>(bytes.size());
        const unsigned flags = descriptor ? 0x0008 : 0;
        // These five fields stand in the same order in the local header and in the directory
        // record, so they are built once and used in both.
        std::string fields;
        put16(fields, 10), put16(fields, flags), put16(fields, 0), put16(fields, 0x6000), put16(fields, 0x5a21);
        std::string sizes;
        // The entry is stored, so its packed and plain sizes are equal and the same number is
        // written twice after the checksum.
        put32(sizes, crc), put32(sizes, static_cast<std::uint32_t>(data.size())), put32(sizes, static_cast<std::uint32_t>(data.size()));
        put32(bytes, 0x04034b50);
        bytes += fields;
        // With a descriptor the local header leaves the checksum and both sizes at zero, 12 bytes
        // in all, and the real values follow the data. A reader can then learn the sizes only from
        // the directory, which has them in either case.
        bytes += descriptor ? std::string(12, '\0') : sizes;
        put16(bytes, static_cast<unsigned>(name.size())), put16(bytes, 0);
        bytes += name + data;
        if (descriptor) {
            if (signature) put32(bytes, 0x08074b50);
            bytes += sizes;
        }
        put32(central, 0x02014b50);
        put16(central, 0x031e);
        central += fields + sizes;
        put16(central, static_cast<unsigned>(name.size())), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
        put32(central, 0), put32(central, offset);
        central += name;
        ++count;
    }
    std::string finish() {
        std::string out = bytes;
        // The end record needs the place where the directory begins, so the length is taken before
        // the directory is appended.
        const std::uint32_t at = static_cast<std::uint32_t>(out.size());
        out += central;
        // The number of entries is written twice, as the count on this disk and the count in all.
        // Each has 16 bits.
        put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, static_cast<unsigned>(count)),
            put16(out, static_cast<unsigned>(count));
        put32(out, static_cast<std::uint32_t>(central.size())), put32(out, at), put16(out, 0);
        return out;
    }
};

// The bytes of each entry from its local header to the end of its data (and descriptor), by name.
std::map<std::string, std::string> entry_ranges(const QString& path) {
    zipio::ZipReader reader;
    std::map<std::string, std::string> out;
    // A file that does not open gives an empty map, and entries that are not copyable or cannot be
    // read are missing from it. Callers therefore check the number of ranges before they compare
    // any.
    if (reader.open(path, std::int64_t(1) << 30)) return out;
    const auto& raw = reader.raw_entries();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!raw[i].copyable) continue;
        // `end` is exclusive, so the difference is the length. raw_entries() and entries() run in
        // parallel, which lets the name be taken at the same index.
        std::string bytes(raw[i].end - raw[i].start, '\0');
        if (reader.read_at(raw[i].start, bytes.data(), bytes.size())) out[reader.entries()[i].name] = bytes;
    }
    return out;
}

}  // namespace

TEST(XlsxZipWriter, CopiesEntriesAsTheRangesOfTheSourceFileWhateverTheirLayout) {
    QTemporaryDir dir;
    const std::string big(300000, 'x');
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"written by libzip, deflated",
         [&](const QString& p) { write_zip(p, {{"a.xml", "<a>one</a>"}, {"b/b.xml", big}, {"c.bin", "three"}}); }},
        {"data descriptors with and without their signature, a gap between entries",
         [&](const QString& p) {
             // The three layouts give local records of 61, 300,049 and 40 bytes: a 30-byte header,
             // the name, the data, then a descriptor of 16 bytes with its signature, 12 without
             // it, or none. The bytes of the gap belong to no entry.
             HandZip z;
             z.add("a.xml", "<a>one</a>", true, true);
             z.add("b/b.xml", big, true, false);
             z.bytes += "unused bytes between entries";
             z.add("c.bin", "three", false, false);
             write_bytes(p, QByteArray::fromStdString(z.finish()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = dir.filePath("source.zip");
        c.make(source);
        const auto ranges = entry_ranges(source);
        ASSERT_EQ(ranges.size(), 3u);
        for (const bool from_memory : {false, true}) {
            SCOPED_TRACE(from_memory ? "source opened from memory" : "source opened from its file");
            zipio::ZipReader reader;
            ASSERT_FALSE(from_memory ? reader.open_buffer(file_bytes(source), std::int64_t(1) << 30)
                                     : reader.open(source, std::int64_t(1) << 30));
            const QString target = dir.filePath("copy.zip");
            QFile file(target);
            // The same target is written again in every round, so it has to be emptied first or
            // the tail of an earlier archive could remain behind a shorter one.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            {
                zipio::ZipWriter writer(file);
                // The second argument is the index of the entry in the source, and the reader has
                // to stay open until finish(). A new entry is put between the copies so that they
                // are not one unbroken run of calls.
                writer.copy_entry(reader, 0, "a.xml");
                writer.add("new.xml", std::string("<new/>"), 1);
                writer.copy_entry(reader, 1, "b/b.xml");
                writer.copy_entry(reader, 2, "c.bin");
                ASSERT_TRUE(writer.finish()) << writer.error().message.toStdString();
                // Counts whole records, headers and descriptors included, and leaves out new.xml,
                // which was packed here and not copied.
                EXPECT_EQ(writer.copied_bytes(), ranges.at("a.xml").size() + ranges.at("b/b.xml").size() + ranges.at("c.bin").size());
            }
            file.close();
            // Each copied entry is the same bytes, header and descriptor included; all read back.
            const auto copied = entry_ranges(target);
            for (const char* name : {"a.xml", "b/b.xml", "c.bin"}) EXPECT_EQ(copied.at(name), ranges.at(name)) << name;
            const auto entries = read_zip(target);
            ASSERT_EQ(entries.size(), 4u);
            EXPECT_EQ(entries.at("a.xml"), "<a>one</a>");
            EXPECT_EQ(entries.at("b/b.xml"), big);
            EXPECT_EQ(entries.at("c.bin"), "three");
            EXPECT_EQ(entries.at("new.xml"), "<new/>");
            zipio::ZipReader back;
            ASSERT_FALSE(back.open(target, std::int64_t(1) << 30));
            std::string b;
            ASSERT_FALSE(back.read("b/b.xml", std::int64_t(1) << 30, b));
            EXPECT_EQ(b, big);
        }
    }
}

TEST(XlsxZipWriter, CopiedEntriesComeFirstInTheFileWhileTheDirectoryKeepsTheOrderAdded) {
    QTemporaryDir dir;
    const std::string big(300000, 'x');
    const QString source = dir.filePath("source.zip");
    // Add::index counts in this list and is also given to copy_entry(), so the order here has to
    // be the order of the entries in the source archive.
    const Parts source_parts = {{"a.xml", "<a>one</a>"}, {"b/b.xml", big}, {"c.bin", "three"}, {"d.xml", "<d/>"}};
    write_zip(source, source_parts);
    const auto ranges = entry_ranges(source);
    ASSERT_EQ(ranges.size(), 4u);

    // An entry to add: a copy of the source's entry at that index, new content, or a stream
    // given only when the writer comes to it.
    struct Add {
        enum { Copy, New, Later } kind;
        // Used by copies only; the new kinds leave it at -1 and carry a name, whose content is
        // looked up in `made`.
        int index = -1;
        std::string name{};
    };
    struct Case {
        const char* what;
        std::vector<Add> adds;
    };
    // In the second case the adds are d, c, x, b, a. The directory must list them so, while the
    // file must hold a, b, c, d and then x. In the third case b is missing, and c still has to
    // follow a directly.
    const std::vector<Case> cases = {
        {"new entries between copies in the source's order",
         {{Add::Copy, 0}, {Add::New, -1, "x.xml"}, {Add::Copy, 1}, {Add::Later, -1, "y.xml"}, {Add::Copy, 2}, {Add::Copy, 3}}},
        {"copies added against the source's order",
         {{Add::Copy, 3}, {Add::Copy, 2}, {Add::New, -1, "x.xml"}, {Add::Copy, 1}, {Add::Copy, 0}}},
        {"a source entry left out between copies", {{Add::Later, -1, "y.xml"}, {Add::Copy, 0}, {Add::Copy, 2}, {Add::Copy, 3}}},
        {"no copies", {{Add::New, -1, "x.xml"}, {Add::Later, -1, "y.xml"}}},
    };
    const std::map<std::string, std::string> made = {{"x.xml", "<x>new</x>"}, {"y.xml", std::string(100000, 'y')}};
    // A name that is not in the source gives source_parts.size(), here 4, and this is how the
    // content check below tells new entries from copies.
    const auto in_source = [&](const std::string& name) {
        return static_cast<std::size_t>(
            std::find_if(source_parts.begin(), source_parts.end(), [&](const auto& p) { return p.first == name; }) -
            source_parts.begin());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zipio::ZipReader reader;
        ASSERT_FALSE(reader.open(source, std::int64_t(1) << 30));
        const QString target = dir.filePath("out.zip");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // The names in the order they are added, which is the order the directory must show.
        std::vector<std::string> names;
        {
            zipio::ZipWriter writer(file);
            for (const Add& a : c.adds) {
                if (a.kind == Add::Copy) {
                    names.push_back(source_parts[static_cast<std::size_t>(a.index)].first);
                    writer.copy_entry(reader, a.index, names.back());
                    continue;
                }
                names.push_back(a.name);
                const std::string content = made.at(a.name);
                if (a.kind == Add::New) {
                    writer.add(a.name, content, 1);
                    continue;
                }
                // The content is captured by value: the writer may ask for the stream later, when
                // this round's `content` is gone.
                writer.add_deflated(a.name, [content](zipio::ZipWriter::Deflated& out, QString&) {
                    return zipio::deflate_raw(content, 6, out);
                });
            }
            ASSERT_TRUE(writer.finish()) << writer.error().message.toStdString();
        }
        file.close();

        zipio::ZipReader back;
        ASSERT_FALSE(back.open(target, std::int64_t(1) << 30));
        std::vector<std::string> listed;
        for (const auto& e : back.entries()) listed.push_back(e.name);
        EXPECT_EQ(listed, names);  // the order readers see
        const auto contents = read_zip(target);
        for (const std::string& n : names) {
            const std::size_t at = in_source(n);
            EXPECT_EQ(contents.at(n), at < source_parts.size() ? source_parts[at].second : made.at(n)) << n;
        }

        // Where each entry lies in the new file: the copies (their bytes unchanged) before every
        // new entry, in the source's order and one after the other where the source has them so.
        const auto copied = entry_ranges(target);
        // raw_entries() follows the directory, and the directory was just compared with `names`,
        // so index i means the same entry in `raw`, `names` and the case's adds.
        const auto& raw = back.raw_entries();
        std::vector<std::pair<std::uint64_t, std::string>> copies;  // (start in the new file, name)
        // Starts at the largest value so that the first new entry always lowers it. It ends as the
        // lowest start of all new entries, and every copy has to lie below it.
        std::uint64_t first_new = std::numeric_limits<std::uint64_t>::max();
        for (std::size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(raw[i].copyable) << names[i];
            if (c.adds[i].kind == Add::Copy) {
                copies.emplace_back(raw[i].start, names[i]);
                EXPECT_EQ(copied.at(names[i]), ranges.at(names[i])) << names[i];
            } else {
                first_new = std::min(first_new, raw[i].start);
            }
        }
        std::sort(copies.begin(), copies.end());
        // The first copy must begin at byte 0 and each further one where the one before it ends.
        // In the third case a copy of c therefore starts at the length of a, although the source
        // has b between them.
        std::uint64_t expected_start = 0;
        for (const auto& [start, name] : copies) {
            EXPECT_LT(start, first_new) << name;
            EXPECT_EQ(start, expected_start) << name;  // no gap: one run after another
            expected_start = start + ranges.at(name).size();
        }
        // With the copies sorted by their place in the new file, their places in the source must
        // rise too. With no copies neither loop runs.
        for (std::size_t k = 1; k < copies.size(); ++k)
            EXPECT_LT(in_source(copies[k - 1].second), in_source(copies[k].second)) << copies[k].second;
    }

    // A stream that cannot be given fails the archive with the reason.
    zipio::ZipReader reader;
    ASSERT_FALSE(reader.open(source, std::int64_t(1) << 30));
    QFile file(dir.filePath("failed.zip"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    zipio::ZipWriter writer(file);
    // The copy before it can be made, so the failure of the later stream has to fail an archive
    // that already has a good entry.
    writer.copy_entry(reader, 0, "a.xml");
    writer.add_deflated("y.xml", [](zipio::ZipWriter::Deflated&, QString& why) {
        why = QStringLiteral("the sheet could not be written");
        return false;
    });
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.error().message.contains("the sheet could not be written")) << writer.error().message.toStdString();
}

// A stream joined from pieces deflated apart (in any order, as threads finish them) holds, inflated,
// the head, the pieces in their order and the tail, with their size and checksum; empty parts
// anywhere included.
TEST(XlsxZipWriter, AStreamJoinedFromPiecesHoldsHeadPiecesAndTail) {
    std::vector<std::string> rows;
    for (int i = 0; i < 12; ++i) {
        std::string piece;
        // Each piece has 400 cells and the numbering runs on from piece to piece, A0 to A399 and
        // then A400, so two pieces joined in the wrong order would change the content.
        for (int k = 0; k < 400; ++k) piece += "<c r=\"A" + std::to_string(i * 400 + k) + "\"><v>" + std::to_string(k * 7919 % 1013) + "</v></c>";
        rows.push_back(piece);
    }
    struct Case {
        const char* what;
        std::string head;
        std::vector<std::string> pieces;
        std::string tail;
    };
    // An empty piece must add nothing and must not end the stream early. With nothing at all the
    // result still has to be a complete stream, one that inflates to zero bytes.
    const Case cases[] = {
        {"many pieces", "<head>", rows, "</tail>"},
        {"no head, no tail", "", rows, ""},
        {"empty pieces among them", "<h/>", {"", "<row>", "", "first</row>", ""}, "<t/>"},
        {"no pieces", "<head/>", {}, "<tail/>"},
        {"nothing at all", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string whole = c.head;
        // One slot for every piece from the start, so each can be filled by its index in whatever
        // order the pieces are finished.
        std::vector<zipio::DeflatedPiece> pieces(c.pieces.size());
        for (const std::string& p : c.pieces) whole += p;
        whole += c.tail;
        // Deflated last to first, each on its own.
        for (std::size_t k = c.pieces.size(); k-- > 0;) ASSERT_TRUE(zipio::deflate_middle_piece(c.pieces[k], 1, pieces[k]));
        zipio::ZipWriter::Deflated out;
        ASSERT_TRUE(zipio::join_pieces(c.head, pieces, c.tail, 1, out));
        EXPECT_EQ(out.size, whole.size());
        // The joined checksum and size go along with the data, so unpacking compares them with
        // what really comes out of the stream.
        zipio::ZipReader::Packed packed{"stream", out.data, false, true, out.crc, out.size};
        std::string back;
        ASSERT_FALSE(zipio::ZipReader::unpack(packed, back));
        EXPECT_EQ(back, whole);
    }
}

TEST(XlsxZipWriter, ADeflateInPiecesIsOneStreamOfTheWholeContent) {
    std::string content;
    // About 13 MB of rows, enough to be divided. The product i * 7919 stays within an int up to i
    // = 271181, which limits how far the number of rows can be raised.
    for (int i = 0; i < 200000; ++i) content += "<row r=\"" + std::to_string(i) + "\"><c t=\"inlineStr\"><is><t>행 " + std::to_string(i * 7919 % 1000) + "</t></is></c></row>";
    zipio::ZipWriter::Deflated one, pieces;
    // Both calls pack the same content at the same level; only the last argument differs, so any
    // difference in size comes from the splitting.
    ASSERT_TRUE(zipio::deflate_raw(content, 1, one, 1));
    ASSERT_TRUE(zipio::deflate_raw(content, 1, pieces, 4));
    EXPECT_EQ(pieces.size, content.size());
    // The checksum is that of the plain content, so it must not depend on how the work was
    // divided. The packed bytes themselves may differ.
    EXPECT_EQ(pieces.crc, one.crc);
    // The split stream has to stay below 110 % of the single one: 1,000,000 bytes in one go allow
    // less than 1,100,000 in pieces.
    EXPECT_LT(pieces.data.size(), one.data.size() * 11 / 10);  // primed pieces pack about as well
    zipio::ZipReader::Packed packed{"pieces", pieces.data, false, true, pieces.crc, pieces.size};
    std::string back;
    ASSERT_FALSE(zipio::ZipReader::unpack(packed, back));
    EXPECT_EQ(back, content);
}

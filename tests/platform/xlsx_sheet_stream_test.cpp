// A worksheet part read as it inflates: whatever the sizes of the pieces that arrive and wherever a
// block of rows ends, the reader gives what a read of the whole part gives, failures included, and
// an archive that is damaged stays a damaged archive.
#include "platform/xlsx.h"
#include "platform/xlsx_sheet.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"
#include "platform/zip_archive.h"
#include "xlsx_test_util.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <zlib.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;
using sorvik::platform::xlsx::detail::SharedStrings;
using sorvik::platform::xlsx::detail::SheetFailure;
using sorvik::platform::xlsx::detail::SheetParse;
using sorvik::platform::xlsx::detail::SheetReader;
using sorvik::platform::xlsx::detail::SheetShell;
using sorvik::platform::xlsx::detail::StyleTable;
namespace zipio = sorvik::platform::zipio;

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The lookup a sheet reader gets for a table held here (none for null).
sorvik::platform::xlsx::detail::SharedLookup lookup(const SharedStrings* shared) {
    if (!shared) return {};
    return [shared] { return shared; };
}

SharedStrings shared_of(const std::vector<std::string>& items) {
    std::string xml = "<sst xmlns=\"" + kMain + "\">";
    for (const std::string& t : items) xml += "<si><t>" + t + "</t></si>";
    xml += "</sst>";
    SharedStrings s;
    EXPECT_TRUE(s.add(xml.data(), xml.size()));
    EXPECT_TRUE(s.finish());
    return s;
}

// One read of `part` handed over in pieces of `piece` bytes (0: whole), rows in blocks of `block`
// bytes (0: the usual size).
struct Read {
    SheetParse parse;
    SheetContent content;
    SheetShell shell;
    TextRows texts;
};

Read read_in_pieces(const std::string& part, std::size_t piece, std::size_t block, const SharedStrings* shared,
                    bool texts_only = false) {
    const StyleTable styles;
    Read r;
    SheetReader reader(lookup(shared), styles, 1'000'000, texts_only ? nullptr : &r.content, &r.shell, texts_only ? &r.texts : nullptr);
    if (block) reader.set_block_bytes(block);
    const std::size_t step = piece ? piece : std::max<std::size_t>(part.size(), 1);
    for (std::size_t at = 0; at < part.size(); at += step) reader.add(part.data() + at, std::min(step, part.size() - at));
    r.parse = reader.finish();
    return r;
}

// The same in exactly two pieces, split at `at`.
Read read_split(const std::string& part, std::size_t at, std::size_t block, const SharedStrings* shared) {
    const StyleTable styles;
    Read r;
    SheetReader reader(lookup(shared), styles, 1'000'000, &r.content, &r.shell);
    reader.set_block_bytes(block);
    reader.add(part.data(), at);
    reader.add(part.data() + at, part.size() - at);
    r.parse = reader.finish();
    return r;
}

void expect_same(const Read& got, const Read& want) {
    ASSERT_TRUE(got.parse) << got.parse.description;
    EXPECT_TRUE(got.content.rows == want.content.rows);
    EXPECT_TRUE(got.content.columns == want.content.columns);
    EXPECT_TRUE(got.texts == want.texts);
    EXPECT_EQ(got.shell.root_open, want.shell.root_open);
    EXPECT_EQ(got.shell.root_close, want.shell.root_close);
    EXPECT_EQ(got.shell.prefix, want.shell.prefix);
    EXPECT_EQ(got.shell.before_dimension, want.shell.before_dimension);
    EXPECT_EQ(got.shell.before_cols, want.shell.before_cols);
    EXPECT_EQ(got.shell.after_data, want.shell.after_data);
}

// A small part with every kind of token a program writes, inside and outside the rows: a
// declaration, comments and processing instructions, CDATA with markup-like text, quoted '>' in
// attributes, a prefix, a formatted empty row, shared, inline, number, boolean and formula cells,
// and parts before and after the rows.
std::string varied_part() {
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- made by hand -->"
           "<x:worksheet xmlns:x=\"" + kMain + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<x:sheetPr><x:tabColor rgb=\"FF00FF00\"/></x:sheetPr><x:dimension ref=\"A1:D4\"/>"
           "<x:sheetViews><x:sheetView workbookViewId=\"0\"/></x:sheetViews>"
           "<x:cols><x:col min=\"2\" max=\"3\" width=\"18.5\" customWidth=\"1\"/></x:cols>"
           "<x:sheetData>\n  "
           "<x:row r=\"1\" spans=\"1:4\"><x:c r=\"A1\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>"
           "<![CDATA[</x:row> 지문 ]]></x:t></x:is></x:c><x:c r=\"D1\"><x:v>0.85</x:v></x:c></x:row>"
           "<!-- </x:sheetData> --><?keep row-note?>"
           "<x:row r=\"2\" ht=\"30\" customHeight=\"1\" hidden=\"1\"/>"
           "<x:row r=\"3\"><x:c r=\"A3\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"B3\" t=\"str\"><x:f>\"a&gt;b\"&amp;C3</x:f><x:v>a&gt;b</x:v></x:c>"
           "<x:c r=\"C3\" t=\"inlineStr\"><x:is><x:r><x:t xml:space=\"preserve\">run </x:t></x:r><x:r><x:t>two_x000D_</x:t></x:r></x:is></x:c></x:row>"
           "<x:row r=\"4\" x14ac:dyDescent='0.3 > 0.2' xmlns:x14ac=\"urn:x14ac\"><x:c r=\"A4\" t=\"s\"><x:v>0</x:v></x:c>"
           "<x:c r=\"C4\"><x:v>12345</x:v></x:c><x:c r=\"D4\" t=\"e\"><x:v>#N/A</x:v></x:c></x:row>\n"
           "</x:sheetData>"
           "<x:mergeCells count=\"1\"><x:mergeCell ref=\"B1:C1\"/></x:mergeCells>"
           "<x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "<!-- after --></x:worksheet>\n";
}

}  // namespace

TEST(XlsxSheetStream, EveryPieceSizeAndBlockEdgeGivesTheWholeRead) {
    const SharedStrings shared = shared_of({"zero", "one"});
    const std::string part = varied_part();
    const Read whole = read_in_pieces(part, 0, 0, &shared);
    ASSERT_TRUE(whole.parse) << whole.parse.description;
    // What the whole read gives, checked once, so that every other read is compared with the truth.
    ASSERT_EQ(whole.content.rows.count(), 4u);
    EXPECT_EQ(whole.content.cell(1, 1)->text, "one");
    EXPECT_EQ(whole.content.cell(1, 2)->text, QStringLiteral("</x:row> 지문 "));
    EXPECT_EQ(whole.content.cell(1, 4)->text, "0.85");
    EXPECT_TRUE(whole.content.rows.find(2)->empty());
    EXPECT_TRUE(whole.content.rows.find(2)->format.hidden);
    EXPECT_EQ(whole.content.cell(3, 1)->text, "TRUE");
    EXPECT_EQ(whole.content.cell(3, 2)->formula, "\"a>b\"&C3");
    EXPECT_EQ(whole.content.cell(3, 3)->text, "run two\r");
    EXPECT_EQ(whole.content.cell(4, 1)->text, "zero");
    EXPECT_EQ(whole.content.cell(4, 3)->type, CellType::Number);
    EXPECT_EQ(whole.content.cell(4, 4)->type, CellType::Error);
    EXPECT_EQ(whole.content.column_width(3), 18.5);
    EXPECT_EQ(whole.shell.prefix, "x:");
    EXPECT_NE(whole.shell.before_dimension.find("tabColor"), std::string::npos);
    EXPECT_NE(whole.shell.before_cols.find("sheetView"), std::string::npos);
    EXPECT_NE(whole.shell.after_data.find("mergeCell ref=\"B1:C1\""), std::string::npos);
    EXPECT_NE(whole.shell.after_data.find("pageMargins"), std::string::npos);

    // Pieces of every size up to a tag's length and a little more, with rows in blocks of one
    // row, of a few rows and of the usual size.
    for (std::size_t block : {std::size_t(1), std::size_t(90), SheetReader::kRowBlockBytes})
        for (std::size_t piece = 1; piece <= 48; ++piece) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", piece " << piece);
            expect_same(read_in_pieces(part, piece, block, &shared), whole);
        }
    // Two pieces split at every offset: every tag, row and cell cut at every place.
    for (std::size_t block : {std::size_t(1), SheetReader::kRowBlockBytes})
        for (std::size_t at = 0; at <= part.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", split at " << at);
            expect_same(read_split(part, at, block, &shared), whole);
        }
    // The texts-only read in pieces gives the full read's texts.
    const Read texts = read_in_pieces(part, 0, 0, &shared, true);
    ASSERT_TRUE(texts.parse);
    for (std::size_t piece : {1, 5, 13}) {
        const Read r = read_in_pieces(part, piece, 1, &shared, true);
        ASSERT_TRUE(r.parse) << piece;
        EXPECT_TRUE(r.texts == texts.texts) << piece;
    }
    EXPECT_EQ(*texts.texts.find(1)->find(1), "one");

    // A part in UTF-16 waits for its first bytes to tell, then is read whole, in any pieces.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"%1\"><sheetData>"
                                       "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>지문</t></is></c></row></sheetData>"
                                       "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/></worksheet>")
                            .arg(QString::fromStdString(kMain));
    const std::string utf16 = utf16le_with_bom(xml);
    const Read wide = read_in_pieces(utf16, 0, 0, nullptr);
    ASSERT_TRUE(wide.parse) << wide.parse.description;
    EXPECT_EQ(wide.content.cell(2, 2)->text, QStringLiteral("지문"));
    EXPECT_NE(wide.shell.after_data.find("pageMargins"), std::string::npos);
    for (std::size_t piece = 1; piece <= 5; ++piece) expect_same(read_in_pieces(utf16, piece, 1, nullptr), wide);
}

TEST(XlsxSheetStream, EmptyOrSelfClosedSheetDataKeepsWhatFollowsIt) {
    for (const std::string data : {"<sheetData/>", "<sheetData></sheetData>", "<sheetData>\n  </sheetData>"}) {
        SCOPED_TRACE(data);
        const std::string part = "<worksheet xmlns=\"" + kMain + "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>" +
                                 data + "<hyperlinks><hyperlink ref=\"A1\" display=\"&lt;link&gt;\"/></hyperlinks>"
                                        "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/></worksheet>";
        for (std::size_t piece : {0, 1, 7}) {
            const Read r = read_in_pieces(part, piece, 1, nullptr);
            ASSERT_TRUE(r.parse) << r.parse.description;
            EXPECT_TRUE(r.content.rows.empty());
            EXPECT_EQ(r.shell.after_data,
                      "<hyperlinks><hyperlink ref=\"A1\" display=\"&lt;link>\"/></hyperlinks>"
                      "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/>");
            EXPECT_NE(r.shell.before_cols.find("sheetView"), std::string::npos);
        }
    }

    // Through the workbook: a sheet without rows gets rows, and the parts after them stay.
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.xlsx");
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml",
                              "<worksheet xmlns=\"" + kMain + "\"><sheetData/><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/>"
                              "</mergeCells><pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/></worksheet>"));
    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    auto content = wb->read_sheet("First");
    ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
    EXPECT_TRUE(content->rows.empty());
    content->at(1, 1) = Cell::make_text("new");
    ASSERT_TRUE(wb->replace_sheet("First", *content).ok());
    ASSERT_TRUE(wb->save().ok());
    const std::string saved = read_zip(path)["xl/worksheets/sheet1.xml"];
    EXPECT_NE(saved.find("<mergeCell ref=\"A1:B1\""), std::string::npos);
    EXPECT_LT(saved.find("</sheetData>"), saved.find("<mergeCells"));
    auto again = Workbook::open(path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->read_sheet("First")->cell(1, 1)->text, "new");
}

// Each broken part fails alike whole and in pieces, with the failure a whole read reports first:
// the part's form before its rows.
TEST(XlsxSheetStream, FailuresAreTheSameInPieces) {
    const std::string head = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    std::string good_rows;
    for (int r = 1; r <= 40; ++r) good_rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
    const std::string tail = "</sheetData></worksheet>";
    struct Case {
        const char* what;
        std::string part;
        SheetFailure failure;
        const char* description;  // a part of the description
    };
    const std::vector<Case> cases = {
        {"a DTD before the root", "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + head + good_rows + tail, SheetFailure::Unsafe, "DTD"},
        {"a DTD after rows that fail", head + "<row r=\"9\"/><row r=\"3\"/></sheetData><!DOCTYPE x></worksheet>",
         SheetFailure::Unsafe, "DTD"},
        {"the part ends inside a tag", head + good_rows + "<row r=\"41\"", SheetFailure::Malformed, "ends inside a tag"},
        {"the part ends inside a comment", head + good_rows + "<!-- </sheetData>", SheetFailure::Malformed, "inside a comment"},
        {"the part ends inside CDATA", head + good_rows + "<row><c t=\"inlineStr\"><is><t><![CDATA[x", SheetFailure::Malformed,
         "inside a CDATA section"},
        {"the part ends inside an element", head + good_rows, SheetFailure::Malformed, "ends inside an element"},
        {"a '<' inside a tag", head + "<row r=\"1\" <c/>" + tail, SheetFailure::Malformed, "'<' inside a tag"},
        {"an unknown declaration", head + "<!ELEMENT x>" + tail, SheetFailure::Malformed, "unknown declaration"},
        {"a cell that never ends in a later row", head + good_rows + "<row r=\"41\"><c><v>1</v></row>" + tail,
         SheetFailure::Malformed, ""},
        {"rows that go back", head + good_rows + "<row r=\"7\"/>" + tail, SheetFailure::Malformed, "row 7 after row 40"},
        {"bad rows, then an end tag too many", head + "<row r=\"9\"/><row r=\"3\"/>" + tail + "</worksheet>",
         SheetFailure::Malformed, "an end tag without its start"},
        {"bad rows in a part whose root is no worksheet",
         "<chartsheet xmlns=\"" + kMain + "\"><sheetData><row r=\"9\"/><row r=\"3\"/></sheetData></chartsheet>",
         SheetFailure::Malformed, "not a worksheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read whole = read_in_pieces(c.part, 0, 0, nullptr);
        EXPECT_EQ(whole.parse.failure, c.failure);
        EXPECT_NE(whole.parse.description.find(c.description), std::string::npos) << whole.parse.description;
        for (std::size_t piece : {1, 2, 3, 7, 64})
            for (std::size_t block : {std::size_t(1), std::size_t(50), SheetReader::kRowBlockBytes}) {
                const Read r = read_in_pieces(c.part, piece, block, nullptr);
                EXPECT_EQ(r.parse.failure, c.failure) << piece << " " << block;
                EXPECT_EQ(r.parse.description, whole.parse.description) << piece << " " << block;
            }
    }

    // The cell limit holds across blocks.
    const StyleTable styles;
    SheetContent content;
    SheetReader reader({}, styles, 30, &content, nullptr);
    reader.set_block_bytes(64);
    const std::string part = head + good_rows + tail;
    for (std::size_t at = 0; at < part.size(); at += 10) reader.add(part.data() + at, std::min<std::size_t>(10, part.size() - at));
    EXPECT_EQ(reader.finish().failure, SheetFailure::TooLarge);
}

TEST(XlsxSheetStream, SharedStringCellsGetTheirTextsInAnyOrder) {
    // More distinct indices than one pass of the ordering covers, used out of order and twice.
    const int count = 5000;
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back("item " + std::to_string(i));
    const SharedStrings shared = shared_of(items);
    std::string part = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    auto index_of = [&](int r, int c) { return (r * 7919 + c * 104729) % count; };
    for (int r = 1; r <= 1500; ++r) {
        part += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 1; c <= 4; ++c) part += "<c t=\"s\"><v>" + std::to_string(index_of(r, c)) + "</v></c>";
        part += "</row>";
    }
    part += "</sheetData></worksheet>";
    for (bool texts_only : {false, true}) {
        const Read r = read_in_pieces(part, 4096, 8192, &shared, texts_only);
        ASSERT_TRUE(r.parse) << r.parse.description;
        for (int row : {1, 2, 777, 1500})
            for (int c = 1; c <= 4; ++c) {
                const QString want = QString::fromStdString("item " + std::to_string(index_of(row, c)));
                if (texts_only) EXPECT_EQ(r.texts.find(row)->find(c) ? *r.texts.find(row)->find(c) : QString(), want);
                else EXPECT_EQ(r.content.cell(row, c)->text, want);
            }
    }
}

// Empty shared strings leave no text behind: a cell that gets one is dropped from the texts, and a
// row left with none goes too, while the content keeps such cells as empty texts.
TEST(XlsxSheetStream, EmptySharedStringsLeaveNoTexts) {
    const SharedStrings shared = shared_of({"", "one", ""});
    const std::string part = "<worksheet xmlns=\"" + kMain + "\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>0</v></c></row>"
                             "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>2</v></c><c r=\"D3\"><v>7</v></c></row>"
                             "</sheetData></worksheet>";
    const Read texts = read_in_pieces(part, 0, 0, &shared, true);
    ASSERT_TRUE(texts.parse) << texts.parse.description;
    ASSERT_EQ(texts.texts.count(), 2u);
    ASSERT_EQ(texts.texts.find(1)->count(), 1u);
    EXPECT_EQ(*texts.texts.find(1)->find(2), "one");
    EXPECT_EQ(texts.texts.find(2), nullptr);
    ASSERT_EQ(texts.texts.find(3)->count(), 1u);
    EXPECT_EQ(*texts.texts.find(3)->find(4), "7");
    const Read whole = read_in_pieces(part, 0, 0, &shared);
    ASSERT_TRUE(whole.parse) << whole.parse.description;
    EXPECT_EQ(whole.content.cell(2, 1)->type, CellType::Text);
    EXPECT_TRUE(whole.content.cell(2, 1)->text.isEmpty());
}

// The archive's checks come first: a stream that does not inflate, or inflates beyond its declared
// size, is a damaged archive even when its first pieces parse, and the reader never gets more than
// the declared size.
TEST(XlsxSheetStream, ADamagedStreamIsADamagedArchive) {
    std::string part = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    for (int r = 1; r <= 20000; ++r)
        part += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is><t>row " + std::to_string(r * 31) + "</t></is></c></row>";
    part += "</sheetData></worksheet>";
    zipio::ZipWriter::Deflated deflated;
    ASSERT_TRUE(zipio::deflate_raw(part, 6, deflated));
    ASSERT_GT(deflated.data.size(), 100'000u);

    const auto stream = [&](zipio::ZipReader::Packed packed, std::size_t& handed) {
        const StyleTable styles;
        SheetContent content;
        SheetReader reader({}, styles, 1'000'000, &content, nullptr);
        handed = 0;
        const zipio::ZipError e = zipio::ZipReader::unpack_in_steps(packed, [&](const char* d, std::size_t n) {
            handed += n;
            reader.add(d, n);
            return true;
        });
        return std::make_pair(e, reader.finish());
    };
    const zipio::ZipReader::Packed sound{"xl/worksheets/sheet1.xml", deflated.data, false, true, deflated.crc, deflated.size};
    std::size_t handed = 0;
    {
        const auto [e, p] = stream(sound, handed);
        EXPECT_FALSE(e);
        EXPECT_TRUE(p) << p.description;
        EXPECT_EQ(handed, part.size());
    }
    {
        // While it reads, the reader holds about a block and a piece of the part, never all of it.
        const StyleTable styles;
        SheetContent content;
        SheetReader reader({}, styles, 1'000'000, &content, nullptr);
        std::size_t most = 0;
        zipio::ZipReader::Packed packed = sound;
        ASSERT_FALSE(zipio::ZipReader::unpack_in_steps(packed, [&](const char* d, std::size_t n) {
            reader.add(d, n);
            most = std::max(most, reader.held_bytes());
            return true;
        }));
        ASSERT_TRUE(reader.finish());
        EXPECT_EQ(content.rows.count(), 20000u);
        EXPECT_GT(part.size(), 4 * SheetReader::kRowBlockBytes);
        EXPECT_LE(most, 2 * SheetReader::kRowBlockBytes + 1024);
    }
    {
        zipio::ZipReader::Packed cut = sound;
        cut.data.resize(cut.data.size() / 2);
        const auto [e, p] = stream(cut, handed);
        EXPECT_EQ(e.failure, zipio::ZipFailure::Damaged);
        EXPECT_LT(handed, part.size());
    }
    {
        zipio::ZipReader::Packed lying = sound;
        lying.size = 300'000;
        const auto [e, p] = stream(lying, handed);
        EXPECT_EQ(e.failure, zipio::ZipFailure::Damaged);
        EXPECT_LE(handed, 300'000u);
    }

    // Through the workbook: a sheet whose deflated bytes are damaged past their first pieces (they
    // inflate to garbage or not at all) is DamagedZip, for both reads; a lowered entry limit
    // refuses the part before inflating it.
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.xlsx");
    write_zip(path, with_part(minimal_package(), "xl/worksheets/sheet1.xml", part));
    QByteArray bytes = file_bytes(path);
    const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
    ASSERT_GT(at, 0);
    for (qsizetype k = at + 60'000; k < at + 60'400; ++k) bytes[k] = static_cast<char>(bytes[k] ^ 0x5A);
    write_bytes(path, bytes);
    auto wb = Workbook::open(path);
    ASSERT_TRUE(wb.ok()) << wb.error().message.toStdString();
    EXPECT_EQ(wb->read_sheet("First").error().code, ErrorCode::DamagedZip);
    EXPECT_EQ(wb->read_sheet_texts("First").error().code, ErrorCode::DamagedZip);
    EXPECT_TRUE(wb->read_sheet("Second").ok());

    const QString big = dir.filePath("big.xlsx");
    write_zip(big, with_part(minimal_package(), "xl/worksheets/sheet1.xml", part));
    Limits limits;
    limits.max_entry_bytes = static_cast<std::int64_t>(part.size()) - 1;
    auto limited = Workbook::open(big, limits);
    ASSERT_TRUE(limited.ok());
    EXPECT_EQ(limited->read_sheet("First").error().code, ErrorCode::TooLarge);
    EXPECT_EQ(limited->read_sheet_texts("First").error().code, ErrorCode::TooLarge);
}

// A sheet deflated while it is written is, inflated, the sheet written whole: for any size of the
// pieces handed to the deflater (a piece boundary after every row, inside the first kilobytes,
// never), one thread or several, a prefixed shell, and a sheet without cells.
TEST(XlsxSheetWrite, DeflatedAsItIsWrittenIsTheSheetWrittenWhole) {
    SheetContent cells;
    for (int r = 1; r <= 3000; ++r) {
        cells.at(r, 1) = Cell::make_text(QStringLiteral("지문 %1 <a> & \"b\"").arg(r * 7919 % 10007));
        if (r % 3 == 0) cells.at(r, 2) = Cell::make_number(r * 1.5);
        if (r % 11 == 0) cells.at(r, 4) = Cell::make_text(QStringLiteral(" spaced "));
    }
    cells.columns.push_back(ColumnFormat{1, 2, 30.5, true, false, 0});
    SheetShell prefixed = SheetShell::fresh(true);
    prefixed.prefix = "x:";
    prefixed.root_open = "<x:worksheet xmlns:x=\"" + kMain + "\">";
    prefixed.root_close = "</x:worksheet>";
    const SheetContent empty;
    struct Case {
        const char* what;
        const SheetContent* content;
        const SheetShell shell;
        std::size_t piece_bytes;
        int threads;
    };
    const Case cases[] = {
        {"a piece after every row, one thread", &cells, SheetShell::fresh(false), 1, 1},
        {"a piece after every row, three threads", &cells, SheetShell::fresh(false), 1, 3},
        {"pieces of 4 KiB, two threads, prefixed", &cells, prefixed, 4096, 2},
        {"pieces of 4 KiB, one thread, prefixed", &cells, prefixed, 4096, 1},
        {"the default pieces, two threads", &cells, SheetShell::fresh(true), 128 * 1024, 2},
        {"one piece", &cells, SheetShell::fresh(false), std::size_t(1) << 40, 2},
        {"no cells, one thread", &empty, SheetShell::fresh(false), 1, 1},
        {"no cells, two threads", &empty, prefixed, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StyleTable styles;
        const std::string whole = sorvik::platform::xlsx::detail::write_sheet(*c.content, c.shell, styles);
        zipio::ZipWriter::Deflated deflated;
        ASSERT_TRUE(sorvik::platform::xlsx::detail::write_sheet_deflated(*c.content, c.shell, styles, nullptr, 1, c.threads, deflated,
                                                                         c.piece_bytes));
        EXPECT_EQ(deflated.size, whole.size());
        zipio::ZipReader::Packed packed{"sheet.xml", deflated.data, false, true, deflated.crc, deflated.size};
        std::string back;
        ASSERT_FALSE(zipio::ZipReader::unpack(packed, back));  // the stream and its checksum hold
        EXPECT_EQ(back, whole);
    }
}

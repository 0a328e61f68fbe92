/*
 * Writes small but valid packages whose single worksheet puts its cells in extreme places or
 * numbers. hostile_cells lists the cells of a kind, sheet_xml turns the list into a worksheet,
 * package adds the parts a workbook needs around it, and write_zip stores them all.
 * write_workbook_with_sheet_data skips the first two steps and wraps XML from the caller instead.
 */
#include "hostile_workbooks.h"

#include <QFile>
#include <zip.h>

#include <string>

namespace sorvik::test {

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r prefix in the workbook part and as the stem of the
// relationship types.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Column letters have no zero digit, so 1 is subtracted before each remainder and division. For
// 16384 the remainders are 3, 5 and 23, giving D, F and X from right to left: XFD. A column of 0
// gives an empty string.
std::string column_letters(int column) {
    std::string out;
    for (; column > 0; column = (column - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
    return out;
}

// The cells must come grouped by row, since a new row element starts whenever the row number
// changes; a row that came back later would be opened a second time.
std::string sheet_xml(const std::vector<HostileCell>& cells) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain +
                      "\"><sheetData>";
    // A starting size, not a limit: a million cells reserve about 40 MB and the string grows if
    // they need more.
    xml.reserve(cells.size() * 40 + 256);
    // 0 means that no row is open, which works because rows are numbered from 1.
    int open_row = 0;
    for (const HostileCell& c : cells) {
        if (c.row != open_row) {
            if (open_row) xml += "</row>";
            xml += "<row r=\"" + std::to_string(c.row) + "\">";
            open_row = c.row;
        }
        const std::string ref = column_letters(c.column) + std::to_string(c.row);
        // Text made up of digits is stored as a number. Empty text, "-3" and "1.5" fail this test
        // and become inline strings.
        bool numeric = !c.text.isEmpty();
        for (const QChar ch : c.text) numeric = numeric && ch.isDigit();
        if (numeric)
            xml += "<c r=\"" + ref + "\"><v>" + c.text.toStdString() + "</v></c>";
        else
            xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + c.text.toHtmlEscaped().toStdString() + "</t></is></c>";
    }
    if (open_row) xml += "</row>";
    xml += "</sheetData></worksheet>";
    return xml;
}

struct Part {
    std::string name;
    std::string data;
};

// The parts refer to each other by name: rId1 in the workbook part leads through its relationships
// to worksheets/sheet1.xml, relative to xl/. The sheet name is escaped here, while the sheet XML
// goes in as given.
std::vector<Part> package(std::string sheet, const QString& sheet_name = QStringLiteral("대기열")) {
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">"
         "<sheets><sheet name=\"" + sheet_name.toHtmlEscaped().toStdString() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", std::move(sheet)},
    };
}

bool write_zip(const QString& path, const std::vector<Part>& parts) {
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return false;
    for (const Part& p : parts) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it in zip_close, so
        // the parts must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
        if (!src) return zip_discard(za), false;
        const zip_int64_t i = zip_file_add(za, p.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // The archive owns the source only once zip_file_add succeeds, so after a failure it is
        // freed here, before the archive is discarded.
        if (i < 0) return zip_source_free(src), zip_discard(za), false;
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
    }
    // libzip compresses and writes the file at this point, so a full disk or an unwritable folder
    // shows up here.
    return zip_close(za) == 0;
}

}  // namespace

const std::vector<HostileWorkbook>& hostile_workbooks() {
    static const std::vector<HostileWorkbook> all = {HostileWorkbook::FarCorner, HostileWorkbook::FarColumn,
                                                     HostileWorkbook::FarRow, HostileWorkbook::MillionRows};
    return all;
}

const char* hostile_name(HostileWorkbook kind) {
    switch (kind) {
    case HostileWorkbook::FarCorner: return "one cell at XFD1048576";
    case HostileWorkbook::FarColumn: return "1,200 rows with a cell in column XFD";
    case HostileWorkbook::FarRow: return "a row numbered 1048575 after rows 1-2";
    case HostileWorkbook::MillionRows: return "1,000,000 rows of one tiny cell";
    }
    return "";
}

// Rows ascend, and columns ascend within a row, as sheet_xml needs.
std::vector<HostileCell> hostile_cells(HostileWorkbook kind) {
    std::vector<HostileCell> cells;
    switch (kind) {
    // The last row (2^20) and last column (2^14) of the format: a grid sized to reach this one
    // value would have over 17 billion cells.
    case HostileWorkbook::FarCorner: cells.push_back({1048576, 16384, QStringLiteral("stray")}); break;
    case HostileWorkbook::FarColumn:
        // The 1,200 values span 1,200 x 16,384 = 19,660,800 grid positions.
        for (int r = 1; r <= 1200; ++r) cells.push_back({r, 16384, QString::number(r)});
        break;
    case HostileWorkbook::FarRow:
        // Twenty values: two passage rows, and the third row whose number was damaged.
        for (int r : {1, 2, 1048575})
            for (int c = 1; c <= (r == 1048575 ? 6 : 7); ++c)
                cells.push_back({r, c, c == 1 ? QString::number(r == 1048575 ? 3 : r) : QStringLiteral("text %1-%2").arg(r).arg(c)});
        break;
    case HostileWorkbook::MillionRows:
        cells.reserve(1'000'000);
        // The remainder keeps each value to one digit, so row 10 holds 0 and row 11 holds 1.
        for (int r = 1; r <= 1'000'000; ++r) cells.push_back({r, 1, QString::number(r % 10)});
        break;
    }
    return cells;
}

bool write_hostile_workbook(HostileWorkbook kind, const QString& path) {
    return write_zip(path, package(sheet_xml(hostile_cells(kind))));
}

// The head and the sheet data go in unescaped, so the caller must pass well-formed XML unless
// broken XML is what the test wants.
bool write_workbook_with_sheet_data(const QString& path, const QString& sheet_name, const std::string& head,
                                    const std::string& sheet_data) {
    return write_zip(path, package("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                                       kMain + "\">" + head + "<sheetData>" + sheet_data + "</sheetData></worksheet>",
                                   sheet_name));
}

}  // namespace sorvik::test

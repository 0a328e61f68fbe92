// Reading a worksheet part into SheetContent (xlsx_sheet_read.cpp) and writing SheetContent back as
// a worksheet part (xlsx_sheet_write.cpp). A sheet's XML is all these know: where the part comes
// from and goes to, and the shared strings and styles it refers to, are the workbook's.
#pragma once

#include "platform/xlsx.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"
#include "platform/xlsx_xml.h"
#include "platform/zip_archive.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::platform::xlsx::detail {

// What a worksheet part holds besides cells and column formats, kept so that a rewritten sheet
// keeps its view, margins, merged ranges, links and drawings. Each string is raw XML.
struct SheetShell {
    std::string root_open;         // the root start tag with its namespace declarations
    std::string root_close;
    std::string prefix;            // prefix of the spreadsheet namespace on the root ("" or "x:")
    std::string before_dimension;  // sheetPr
    std::string before_cols;       // sheetViews, sheetFormatPr
    std::string after_data;        // everything after sheetData

    // The shell of a sheet made here. `selected` marks it as the workbook's selected tab.
    static SheetShell fresh(bool selected);
};

// SharedStrings: a cell needs the shared strings and the lookup gave none (its owner knows why).
enum class SheetFailure { None, Malformed, Unsafe, TooLarge, SharedStrings };

struct SheetParse {
    SheetFailure failure = SheetFailure::None;
    std::string description;
    explicit operator bool() const { return failure == SheetFailure::None; }
};

// Reads a worksheet part as its bytes arrive (an inflate in steps hands them over piece by piece).
// The content of sheetData is cut into blocks of whole rows, each parsed and walked once complete,
// so the reader holds only the rows not yet parsed (about one block), the token not yet complete
// and the part outside sheetData (kept whole, as the shell needs it). A part in an encoding other
// than UTF-8 is kept whole and parsed at finish(). A document type declaration is refused.
//
// The blocks of a large part are parsed and walked on the shared worker threads while the bytes
// go on arriving, and joined in the part's order: the content, and the first failure, are those of
// the walk of one block after the other. Those blocks count among the bytes held until they are
// walked, and only a few are handed out at a time.
//
// `shared` is called only when a cell refers to a shared string, once the rows were walked; it may
// be empty when the workbook has no shared strings. `content` receives cells and
// column formats, `shell` the rest of the part; either may be null (a null `content` skips the
// cells). Without `content`, `texts` receives the texts of the cells that hold one (a lighter read
// for callers that want only those). A failure of the part's form is reported before one of its
// rows, as it would be if the part were read whole.
class SheetReader {
public:
    SheetReader(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, SheetContent* content,
                SheetShell* shell, TextRows* texts = nullptr);
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // The next bytes of the part, in pieces of any size. After a failure the rest is only counted
    // as read.
    void add(const char* data, std::size_t size);
    // Once every byte has been added: the outcome.
    SheetParse finish();

    // Rows are parsed in blocks of about this many bytes of XML.
    static constexpr std::size_t kRowBlockBytes = 256 * 1024;
    // Smaller blocks, so that tests can put block edges anywhere in a small part.
    void set_block_bytes(std::size_t bytes);
    // The size of the part, when known before its bytes come: a part of a block or two is walked
    // on the calling thread alone, as handing its blocks out costs more than it gains.
    void expect_bytes(std::uint64_t size);
    // Off: every block walked on the calling thread, one after the other (as the reads that the
    // threaded ones are compared with).
    void set_threaded(bool on);
    // The bytes of the part held now, not yet parsed (for tests of the reader's memory).
    std::size_t held_bytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A worksheet part for `content` inside `shell`. Text is written as inline strings, but a cell
// whose text is still that of the rich item of `shared` it was read from (Cell::shared_item) as a
// reference to it (without `shared`, every text inline). Formats are resolved against `styles`
// (which may grow by a wrapping variant of a format).
std::string write_sheet(const SheetContent& content, const SheetShell& shell, StyleTable& styles,
                        const SharedStrings* shared = nullptr);
// The same part, deflated (for ZipWriter::add_deflated) as it is written: its rows in runs of about
// `piece_bytes` of XML, each written and deflated on its own, on up to `threads` threads at once.
// Only the runs in hand are held as XML. False when memory ran out.
bool write_sheet_deflated(const SheetContent& content, const SheetShell& shell, StyleTable& styles,
                          const SharedStrings* shared, int level, int threads, zipio::ZipWriter::Deflated& out,
                          std::size_t piece_bytes = 128 * 1024);
// Adds to `styles` every format that write_sheet() will ask of it for `content`, so that the styles
// part can be settled before the sheet itself is written (write_sheet then only looks them up).
void prepare_styles(const SheetContent& content, StyleTable& styles);
// True when prepare_styles() would add nothing to `styles` for `content`.
bool styles_ready(const SheetContent& content, const StyleTable& styles);

// ---- rows moved with what sits on them (xlsx_row_moves.cpp, xlsx_sheet_anchors.cpp)

// A block moves whole or not at all (a merged range); the rows of an area may trade places
// inside it (a conditional format); a region keeps its place on the sheet whatever rows come to
// stand in it, losing the rows taken out (the filter); a stored order goes once a row under it
// moves (the filter's sort).
enum class SpanKind { Block, Area, Region, Order };
enum class SpanFate { Kept, Dropped, Unmovable };
struct SpanMove {
    SpanFate fate = SpanFate::Kept;
    int first = 0, last = 0;  // the rows it covers after the move, when kept
};
// Rows first..last of a range of this kind, moved.
SpanMove move_span(const RowMove& move, int first, int last, SpanKind kind);
// The rows of a range ("B2:C4", "3:5"); none for whole columns or what is no range.
std::optional<SheetAnchors::Span> range_rows(std::string_view range);
// The rows of each range of a space-separated list (sqref).
std::vector<SheetAnchors::Span> list_rows(std::string_view list);
struct MovedText {
    SpanFate fate = SpanFate::Kept;
    std::string text;
};
// The range ("B2:E9") over rows first..last instead, its columns and "$" marks kept; none for
// what is no range or covers whole columns.
std::optional<std::string> range_with_rows(std::string_view range, int first, int last);
// A space-separated list of ranges moved: the ranges whose rows are all dropped left out.
MovedText move_range_list(std::string_view list, const RowMove& move, SpanKind kind);

// A reference to a row of the formula's own sheet: where its row number stands in the formula.
struct FormulaRef {
    qsizetype at = 0, length = 0;
    int row = 0;
    bool absolute = false;   // "$12"
    bool range_end = false;  // the second end of a range whose first end is the reference before
};
struct FormulaScan {
    std::vector<FormulaRef> refs;
    bool unknown = false;  // a name, a table's column or another workbook: rows not known here
};
// The references of a formula (without its "="): those without a sheet and those that name
// `sheet`; references to other sheets are left out (xlsx_formulas.cpp).
FormulaScan scan_formula(QStringView formula, const QString& sheet);
// The formula with every relative reference, to any sheet, moved by `rows` and `columns` (what a
// shared formula reads as in a cell away from its first one); none when one would leave the sheet.
std::optional<QString> shifted_formula(QStringView formula, int rows, int columns);

// ---- a renamed sheet (xlsx_formulas.cpp, xlsx_sheet_renames.cpp)

// Whether a formula must quote the sheet's name before its "!": a name that holds anything but
// letters, digits, "_" and ".", begins with a digit or reads as a cell reference (A1, R1C1).
bool sheet_name_needs_quotes(const QString& name);
// The formula (without its "=") with every reference to the sheet `old_name` - in any letter
// case, alone or as an end of a range of sheets ("Sheet1:Sheet3!A1") - naming `new_name`
// instead, quoted where it must be ('동형문제 1회'!A1, an apostrophe doubled); none when it names
// no such sheet. Texts in quotes and sheets of other workbooks ([1]Sheet1!A1) are left alone, as
// is a sheet whose name merely holds the old one.
std::optional<QString> renamed_sheet_formula(QStringView formula, const QString& old_name, const QString& new_name);

// The references to a renamed sheet in a part's XML (UTF-8), rewritten as its bytes arrive: the
// text of every formula element (f, formula, formula1, formula2 whatever their prefix: the cells,
// conditional formats and validations of a sheet, the series and titles of a chart; a table
// column's calculatedColumnFormula and totalsRowFormula), the location of every internal link
// (hyperlink) and the sheet a pivot cache takes its data from (worksheetSource). Every other byte goes to the sink as it came, in
// pieces of any size; without a sink the filter only counts what it would change. A part nested
// deeper than kMaxXmlDepth, one with a document type declaration, one that ends inside a tag or
// an element, and an end tag that closes another element are refused: finish() says why. A run of
// elements without one root (what a sheet holds after its cells) passes as well as a whole part.
class SheetRenameFilter {
public:
    using Sink = std::function<void(std::string_view)>;
    SheetRenameFilter(QString old_name, QString new_name, Sink sink = {});

    void add(std::string_view bytes);
    XmlResult finish();
    // The formulas and links changed so far.
    std::size_t changes() const { return changes_; }

private:
    void cut();
    void text(std::string_view bytes);
    void token(std::string_view tok, const XmlToken& t);
    void end_formula();
    std::string renamed_attribute(std::string_view tag, std::string_view attribute, bool bare_name);
    void emit(std::string_view bytes);
    void fail(XmlFailure failure, std::string description);

    QString old_name_, new_name_;
    Sink sink_;
    std::string held_;  // from the token at hand on, not yet passed on
    XmlTokenCutter cutter_;
    std::vector<std::string> open_;  // the names of the elements open
    std::size_t formula_depth_ = 0;  // the level of the formula element whose text is gathered; 0: none
    std::string formula_;            // its text as the part holds it
    std::size_t changes_ = 0;
    XmlResult failure_;
};

// The whole text `xml` (a part, or a run of elements) through a SheetRenameFilter: the text with
// the references changed, or none when nothing names the sheet. `failure` learns why it was
// refused (and then nothing comes back).
std::optional<std::string> renamed_sheet_xml(std::string_view xml, const QString& old_name, const QString& new_name,
                                             XmlResult& failure);

// The shared formulas of a sheet as its rows are read: the first cell of each holds its text, the
// others refer to it by index. Once the rows are read each of those cells gets its own formula,
// so that they can move like any other.
class SharedFormulas {
public:
    void add_master(unsigned index, QString formula, int row, int column);
    // A cell of the shared formula `index`: entry `cell_entry` of the row at entry `row_entry` of
    // the rows read.
    void add_use(unsigned index, std::size_t row_entry, std::size_t cell_entry, int row, int column);
    // The formulas of the rows read after these (their entries counted from `row_offset` on).
    void join(SharedFormulas&& later, std::size_t row_offset);
    // Gives every cell of a shared formula its own; false when one could not have it (its first
    // cell missing, or a reference that would leave the sheet), which then keeps its result only.
    bool write_out(Sparse<Row>& rows) const;
    bool empty() const { return uses_.empty(); }

private:
    struct Master {
        QString formula;
        int row = 0, column = 0;
    };
    struct Use {
        unsigned index = 0;
        std::size_t row_entry = 0, cell_entry = 0;
        int row = 0, column = 0;
    };
    std::map<unsigned, Master> masters_;
    std::vector<Use> uses_;
};

// The settings of a <row> element, and the column formats of a <cols> element in column order
// without overlaps.
RowFormat read_row_format(pugi::xml_node rowx);
std::vector<ColumnFormat> read_columns(pugi::xml_node cols);

// Adds to `anchors` what `part`, an element of a worksheet part after its cells, holds on rows.
void read_anchors(pugi::xml_node part, SheetAnchors& anchors);
// How the moves changed the range of the sheet's filter: `ref` empty once the filter went.
struct FilterChange {
    bool changed = false;
    std::string ref;
};
// The elements after a sheet's cells (SheetShell::after_data) with the moves made on their ranges
// in order; none when a range cannot follow them. `filter`, when given, learns what became of the
// sheet's filter. With `filter_rows`, the sheet's filter that the moves kept covers those rows
// (SheetAnchors::filter) whatever the moves made of it.
std::optional<std::string> moved_after_data(const std::string& after_data, const std::vector<RowMove>& moves,
                                            FilterChange* filter = nullptr,
                                            const std::optional<SheetAnchors::Span>& filter_rows = std::nullopt);
// A comments part (notes or threaded comments) with each comment at its cell's new row, the
// comments of dropped rows left out; none when it does not parse, with the parser's reason in
// *why when given.
std::optional<std::string> moved_comments(std::string xml, const std::vector<RowMove>& moves, std::string* why = nullptr);
// The drawing that holds the notes' boxes, each box with its note's cell.
std::string moved_vml(std::string vml, const std::vector<RowMove>& moves);
// The rows of each anchor of a drawing part (SheetAnchors::pictures); none when the part does not
// parse or an anchor has no rows to read. `row_height` gives a row's height in points.
std::optional<std::vector<SheetAnchors::Span>> drawing_rows(std::string xml, const std::function<double(int)>& row_height);
// The drawing part with each anchor at the first row `rows` gives it (drawing_rows() of the part,
// then moved), its size in rows kept; none when nothing changes or the anchors do not match.
std::optional<std::string> moved_drawing(std::string xml, const std::vector<SheetAnchors::Span>& rows);

}  // namespace sorvik::platform::xlsx::detail

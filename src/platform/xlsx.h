// Reading and writing .xlsx workbooks (Office Open XML spreadsheets) on libzip and pugixml.
//
// Shape of the layer:
// - Workbook::open reads only the package index: the workbook part, its relationships, the sheet
//   names and their order. A sheet's XML (and the styles) is parsed when a sheet is first read; the
//   shared strings only when a cell read needs one of them (a sheet of inline strings never does).
// - Cell values come out as text (QString) together with the cell's type; a formula cell gives its
//   stored result. Rows are vectors indexed from column A.
// - Changes are kept in memory until save(). A save writes a new zip beside the target, copies every
//   unchanged part as its compressed bytes, writes only the changed sheets (text as inline strings,
//   but rich shared texts that kept their text stay references; a sheet that only names a renamed
//   sheet keeps its own XML with the name changed), the comments of a sheet whose rows moved, the
//   charts that name a renamed sheet and, when sheets were added, renamed, removed or reordered,
//   the workbook-level parts; then it renames the new file over the target. A failed save leaves the file on disk as it was and the
//   Workbook object as it was before the call (its pending changes kept, so the save can be retried).
// - Every failure is a Result carrying an Error (code + message). Nothing here throws, and no zip
//   entry name is ever used as a path on disk.
// - A Workbook is not thread-safe (callers serialise access); the layer keeps no global state, so
//   different Workbook objects may be used on different threads at once. A SharedStringsCache is
//   what the caller chooses to share between them.
// - Behind this header: the cells and contents in xlsx_content.cpp; the Workbook in the files that
//   xlsx_workbook.h lists (index, reading, changed sheets, save); the package names in
//   xlsx_package.h; a sheet's XML in xlsx_sheet.h; the shared strings, styles and XML helpers in
//   xlsx_strings.h, xlsx_styles.h and xlsx_xml.h; the zip in zip_archive.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace sorvik::platform::xlsx {

// ---------------------------------------------------------------------------------------------
// Errors and results

enum class ErrorCode {
    FileNotFound,      // no file at the path, or it cannot be opened for reading
    NotAZip,           // the file is not a zip archive at all
    DamagedZip,        // a zip archive that is truncated or inconsistent, or an entry that fails to inflate
    NotAWorkbook,      // a zip without the parts of a spreadsheet (no workbook part, missing part, bad XML)
    UnsafeXml,         // a part with a DTD or entity declarations (refused, never expanded)
    TooLarge,          // an entry or the package above the limits, or a sheet with too many cells
    NoSuchSheet,       // no sheet of that name / index
    InvalidSheetName,  // empty, longer than 31 characters, a forbidden character, or a name in use
    InvalidArgument,   // e.g. a row or column number out of range, a sheet that is not a worksheet
    WriteFailed,       // the new file could not be written or could not replace the old one
    ReadOnlyFile,      // the file a save would replace is one this user may not write (nothing written)
};

// What stopped an operation, beyond its code, for callers that word the failure for the user.
enum class ErrorDetail {
    None,
    CommentsUnreadable,  // InvalidArgument: a comments part of the sheet does not parse
    AnchorsUnmovable,    // InvalidArgument: what the sheet's part anchors to rows cannot move with them
    NotAWorksheet,       // InvalidArgument: a chart sheet (or other) where cells are needed
    NameEmpty,           // InvalidSheetName: ...
    NameTooLong,         // longer than 31 characters
    NameCharacter,       // a character the format forbids (in Error::subject)
    NameControl,         // a control character
    NameApostrophe,      // begins or ends with an apostrophe
    NameTaken,           // another sheet has the name (letter case aside)
};

struct Error {
    ErrorCode code = ErrorCode::InvalidArgument;
    QString message;  // English, one line, names the file part or sheet concerned
    ErrorDetail detail = ErrorDetail::None;
    // The system's error number (errno) of the call that failed when a file could not be read,
    // made or written (a folder the user may not write in, a full disk); 0 when none is known.
    int system_error = 0;
    // Every member has an initializer, so that Error{code, message} leaves the rest at theirs.
    QString sheet{};    // the sheet the failure is about, when it is one sheet's
    QString subject{};  // the forbidden character of NameCharacter

    // True for the codes that mean "this file is not a valid workbook or is corrupted":
    // NotAZip, DamagedZip, NotAWorkbook, UnsafeXml, TooLarge.
    bool is_invalid_file() const;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only when !ok().
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

// ---------------------------------------------------------------------------------------------
// Cells, rows and sheet content

enum class CellType {
    Empty,    // no value (the cell may still carry a format)
    Text,     // shared, inline or rich text (runs joined), a formula's text result, an ISO date cell (t="d")
    Number,   // text is the number: integral values without a fraction ("12", "-3", never "12.0"),
              // others in the shortest form that reads back as the same double ("0.1", "1e+300")
    Boolean,  // text is "TRUE" or "FALSE"
    Error,    // a stored error value such as "#DIV/0!" (read only; written back as text)
};

// The runs of a text stored in its cell (an inline string with runs in fonts of their own), as
// the file holds them, and the text they make. Shared between copies of a cell.
class InlineRuns {
public:
    InlineRuns() = default;
    // `xml`: the string item's children without namespace prefixes.
    InlineRuns(std::string xml, QString text);
    bool empty() const { return !d_; }
    // True when these are the runs of `text`.
    bool of(const QString& text) const { return d_ && d_->text == text; }
    const std::string& xml() const;
    bool operator==(const InlineRuns& o) const { return d_ == o.d_ || (d_ && o.d_ && d_->xml == o.d_->xml && d_->text == o.d_->text); }

private:
    struct Data {
        std::string xml;
        QString text;
    };
    std::shared_ptr<const Data> d_;
};

struct Cell {
    CellType type = CellType::Empty;
    // A text read from the shared strings whose item there has more than its text (runs in fonts of
    // their own, phonetic hints): that item's index + 1, else 0. While `text` is still the item's
    // text, the cell is written back as a reference to the item, so its runs stay; a cell given
    // another text, or written into a workbook whose item differs, is written as plain text.
    std::uint32_t shared_item = 0;
    QString text;  // the value as text; empty for Empty
    // The runs of a text read from the cell itself: kept the same way while `text` is theirs.
    InlineRuns runs;

    // The cell's format wraps text. Read from the workbook's styles; on write the cell gets a format
    // that equals its own format with wrapping switched on or off (an existing one when the workbook
    // has it, else one added to the styles part).
    bool wrap = false;

    // Opaque index of the cell's format in the workbook the cell was read from (0 = default). Kept
    // when the cell is written back, so fonts and alignment survive a rewrite of the sheet. It means
    // nothing in another workbook: cells copied between workbooks should be made anew (or have
    // style set to 0); an index that the target workbook does not have is written as 0.
    std::uint32_t style = 0;

    // A plain formula as read (without the leading "="), with `text` holding its stored result.
    // Written back as a formula with that result while it is set; set only by reading (callers that
    // give a cell a new value use the factories below, which leave it empty). Each cell of a
    // shared formula reads as its own formula; array formulas read as their results only.
    QString formula;

    static Cell make_text(const QString& text, bool wrap = false);  // always a text, even "=SUM(A1)"
    static Cell make_number(double value, bool wrap = false);       // non-finite values become text
    static Cell make_boolean(bool value, bool wrap = false);

    bool empty() const { return type == CellType::Empty; }
    bool operator==(const Cell&) const = default;
};

// A sparse list by position (rows and columns count from 1): only the positions that hold something are stored, in ascending
// order, so its cost follows what it holds and never the numbers of the positions. A sheet's rows
// and a row's cells are kept this way: a stray cell at XFD1048576 costs one entry, not a million
// rows of sixteen thousand columns.
template <class T>
class Sparse {
public:
    struct Entry {
        int index = 1;
        T value{};
        bool operator==(const Entry&) const = default;
    };
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // nullptr when nothing is held at `index`.
    const T* find(int index) const {
        const auto it = lower(index);
        return it != entries_.end() && it->index == index ? &it->value : nullptr;
    }
    T* find(int index) { return const_cast<T*>(std::as_const(*this).find(index)); }
    // The value at `index`, made (default) when absent.
    T& at(int index) {
        if (entries_.empty() || entries_.back().index < index) return entries_.push_back(Entry{index, T{}}), entries_.back().value;
        const auto it = lower(index);
        if (it->index == index) return entries_[static_cast<std::size_t>(it - entries_.begin())].value;
        return entries_.insert(entries_.begin() + (it - entries_.cbegin()), Entry{index, T{}})->value;
    }
    // Appends past the last held index (the reader's fast path); the caller keeps the order.
    T& append(int index, T value) { return entries_.push_back(Entry{index, std::move(value)}), entries_.back().value; }

    void reserve(std::size_t count) { entries_.reserve(count); }
    int last_index() const { return entries_.empty() ? 0 : entries_.back().index; }
    bool empty() const { return entries_.empty(); }
    std::size_t count() const { return entries_.size(); }
    // Drops what is held past `index`.
    void truncate(int index) { entries_.erase(upper(index), entries_.end()); }
    // Moves what is held at `index` or later `by` places on; what would pass `limit` is dropped.
    void shift(int index, int by, int limit) {
        for (auto it = lower(index); it != entries_.cend(); ++it)
            entries_[static_cast<std::size_t>(it - entries_.cbegin())].index += by;
        truncate(limit);
    }
    void erase(int index) {
        const auto it = lower(index);
        if (it != entries_.end() && it->index == index) entries_.erase(it);
    }
    void clear() { entries_.clear(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool operator==(const Sparse&) const = default;

private:
    const_iterator lower(int index) const {
        return std::lower_bound(entries_.begin(), entries_.end(), index,
                                [](const Entry& e, int i) { return e.index < i; });
    }
    const_iterator upper(int index) const {
        return std::upper_bound(entries_.begin(), entries_.end(), index,
                                [](int i, const Entry& e) { return i < e.index; });
    }
    std::vector<Entry> entries_;
};

// The settings of a row that a spreadsheet program gives it (height, hidden, outline, format).
// The program never changes them; they are read so that a rewritten sheet keeps them.
struct RowFormat {
    double height = 0;          // ht, in points; 0 = none given
    bool custom_height = false;
    bool hidden = false;
    std::uint32_t style = 0;    // s, opaque as Cell::style (used when custom_format is set)
    bool custom_format = false;
    int outline_level = 0;
    bool collapsed = false;
    bool empty() const { return *this == RowFormat{}; }
    bool operator==(const RowFormat&) const = default;
};

// A row: its cells by column number (1 = column A). A row read from a sheet holds the cell
// elements that carry a value, a format or a formula; the columns between them hold nothing.
// A row with settings but no cell is held too (a hidden or tall empty row).
struct Row : Sparse<Cell> {
    RowFormat format;
    bool operator==(const Row&) const = default;

    // The cell's text; empty where the row holds no cell.
    QString text(int column) const {
        const Cell* c = find(column);
        return c ? c->text : QString();
    }
    // The texts of columns 1..count, empty texts where nothing is held.
    QStringList texts(int count) const;
    int last_column() const { return last_index(); }
};

// The texts of a sheet's cells that hold one, by row and column number.
using TextRows = Sparse<Sparse<QString>>;

// One <col> range of the sheet: columns first..last (1-based, inclusive) share these settings.
struct ColumnFormat {
    int first = 1;
    int last = 1;
    double width = 0;        // in characters, as the format stores it; 0 = no width given
    bool custom_width = false;
    bool hidden = false;
    std::uint32_t style = 0; // opaque, as Cell::style
    bool operator==(const ColumnFormat&) const = default;
};

// Where the rows of a sheet go when a tool moves them (sorting, rows taken out, rows put in): rows
// in runs, from row 1 on, each run going to consecutive rows or dropped; `added` new rows stand in
// the gaps the kept rows leave, and the rows after the last run move by the number added less the
// number dropped. Valid when the kept rows of the runs go to distinct rows among 1 to their count
// plus `added`.
struct RowMove {
    struct Run {
        int first = 1;  // the run's first row
        int count = 0;
        int to = 0;     // where its first row goes; 0: the run is dropped
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    int added = 0;  // new rows, in the rows among the targets that no kept row goes to

    // Adds the next `count` rows (after the last run), going to `to` on (0: dropped).
    void add(int count, int to);
    int end() const { return runs.empty() ? 0 : runs.back().first + runs.back().count - 1; }  // last row of the runs
    int dropped() const;
    // Where a row goes; 0 when it is dropped.
    int target(int row) const;
    bool valid() const;
    bool moves_nothing() const;
    // True when the kept rows keep their order (rows only taken out or put in between).
    bool keeps_order() const;
    // Calls piece(first, count, to) on the pieces of rows first..last in order, each piece going to
    // consecutive rows (to 0: dropped).
    void pieces(int first, int last, const std::function<void(int first, int count, int to)>& piece) const;
};

// Why rows cannot move with what is anchored to them: a table on the sheet, a drawing whose part
// cannot be read, a range across rows that the move would separate, or a formula that refers to
// another row (or that the cells cannot carry: array formulas, a name whose rows are not known
// here).
enum class Unmovable { None, Table, Drawing, RangeAcrossRows, FormulaToOtherRow, InvalidMove };

// What a worksheet part holds besides cells and column formats that sits on rows, as read from it:
// the rows of its ranges, and what cannot move with rows at all. Written back from the part
// itself (moved there by the moves a content records), never from here.
struct SheetAnchors {
    struct Span {
        int first = 1;
        int last = 1;
        bool operator==(const Span&) const = default;
    };
    // Merged ranges, links: each moves whole (its rows staying together in their order) or is
    // dropped with all of its rows. (The filter is a region of the sheet, not of rows: it keeps
    // its place and loses the rows taken out, whatever the move.)
    std::vector<Span> blocks;
    // Conditional formats, data validations, protected ranges, ignored errors: the same for every
    // cell inside, so their rows may trade places within them; they may not be scattered.
    std::vector<Span> areas;
    // The pictures, charts and shapes of the sheet's drawing, one for each anchor of its part in
    // the part's order: the rows it covers (first 0 for one placed on the sheet, not on rows). One
    // within a single row moves with that row; every other one stays where it is, as does one
    // whose row is taken out (a drawing is never dropped).
    std::vector<Span> pictures;
    // The rows of the sheet's own filter, as read and moved like a region (none without a filter,
    // or for one over whole columns). Its range is written with these rows after a move, so a
    // caller that puts rows back may put the filter back with them.
    std::optional<Span> filter;
    // The cells of the header rows of the sheet's tables, whose texts are the tables' column names.
    struct Cells {
        int first_row = 1, last_row = 1, first_column = 1, last_column = 1;
        bool operator==(const Cells&) const = default;
    };
    std::vector<Cells> table_headers;
    bool unread_tables = false;  // a table whose part could not be read: its header is not known
    bool tables = false;      // the sheet has a table
    bool drawings = false;    // the sheet's drawing holds something: a chart, a picture, shapes
    bool unread_drawing = false;  // the sheet has a drawing whose anchors could not be read
    bool fixed_rows = false;  // a formula that names fixed rows: array formulas in cells (or
                              // shared ones this layer cannot write out cell by cell), absolute
                              // rows in a conditional format's or a validation's formula
    bool operator==(const SheetAnchors&) const = default;
};

// Which cells set_wrap() changes.
enum class WrapScope { AllCells, NonEmptyCells };

// What a sheet holds, as read and as written. rows[0] is row 1.
struct SheetContent {
    Sparse<Row> rows;                    // by row number; only rows that hold a cell element or settings, and the last row
    std::vector<ColumnFormat> columns;   // sorted by `first`, ranges do not overlap
    SheetAnchors anchors;                // as read, and moved by move_rows()
    // The moves of rows made since the content was read. Replacing the sheet with this content
    // makes the same moves of what the sheet's part holds besides cells (merged ranges, links,
    // conditional formats, comments ...), so they belong to the sheet the content was read from.
    std::vector<RowMove> moves;

    // 1-based access. cell() gives nullptr outside what is held; at() makes the cell when absent.
    const Cell* cell(int row, int column) const;
    Cell& at(int row, int column);

    // The texts of rows 1..row_count(), each row as its cells' texts from column A to its last
    // cell. Dense, so for small sheets (tests, tools); readers of whole sheets walk `rows`.
    std::vector<std::vector<QString>> texts() const;

    // The last row the sheet holds: a cell element, row settings, or the sheet's last row
    // element even when empty (its extent, as a grid saved with blank rows at its end leaves it).
    int row_count() const { return rows.last_index(); }
    int last_value_row() const;     // last row with a non-Empty cell; 0 when none
    int last_value_column() const;  // last column with a non-Empty cell in any row; 0 when none

    // Width of a column (1-based) when a range with a width covers it.
    std::optional<double> column_width(int column) const;
    // Sets the width of one column (custom width on), splitting an existing range when needed.
    void set_column_width(int column, double width);

    // Inserts `count` empty rows before row `before` (1-based; row_count()+1 appends): rows from
    // `before` on move down; rows pushed past the last row of the format are dropped. Only the cell rows move; merged ranges, links and similar sheet
    // features that the sheet keeps from the file are not renumbered.
    void insert_rows(int before, int count);

    // Moves the rows as `move` says with what is anchored to them: cells, row settings, formulas
    // that refer to their own row (now the row they go to), and the ranges of `anchors`; the move
    // is recorded in `moves`. `sheet` is the sheet's name, for formulas that name it. Changes
    // nothing and says why where something cannot follow its rows; a move that moves nothing
    // always succeeds.
    Unmovable move_rows(const RowMove& move, const QString& sheet);

    // True when no cell holds a value or a formula and the sheet's drawing (if any) holds nothing.
    bool holds_nothing() const;

    // Sets Cell::wrap on the cells of columns first..last (1-based) in rows 1..last_value_row().
    // AllCells also creates the empty cells of that block (as a formatted empty cell);
    // NonEmptyCells touches only cells with a value.
    void set_wrap(int first_column, int last_column, bool wrap, WrapScope scope);
};

// The texts of the cells of `content` that hold one, by row and column: what
// Workbook::read_sheet_texts gives for a sheet that reads as `content`.
TextRows text_rows_of(const SheetContent& content);

// ---------------------------------------------------------------------------------------------
// Limits against hostile or broken files

struct Limits {
    std::int64_t max_entry_bytes = std::int64_t(512) << 20;   // one part, decompressed
    std::int64_t max_package_bytes = std::int64_t(2) << 30;   // the file, and all parts decompressed together
    std::int64_t max_cells = 20'000'000;                      // cells a sheet read may hold
};

// What a save spent on each of its steps, in seconds.
struct SaveSteps {
    double sheets = 0;   // writing and deflating the changed sheets
    double archive = 0;  // writing the new file, the copy of the unchanged parts included
    double copy = 0;     // of which copying the unchanged parts
    double fsync = 0;    // putting the new file on disk
    double beside_fsync = 0;  // SaveOptions::while_syncing, run while the fsync runs
    double replace = 0;  // the rename over the target and the folder's fsync
    double reopen = 0;   // opening the saved file as the source of the next save
    std::uint64_t copied_bytes = 0;
};

struct SaveOptions {
    int deflate_level = 1;  // for the parts written anew (1 = fast .. 9 = small)
    // Called once the new file is complete beside the target and before it replaces the target.
    // Returning false abandons the save (the temporary file is removed; WriteFailed is returned).
    // Used by tests to stop a save between writing and replacing.
    std::function<bool()> before_replace;
    // Filled with the cost of each step when set.
    SaveSteps* steps = nullptr;
    // Called with a path that opens the new file (its descriptor's while it has no name) once it
    // is complete beside the target and flushed (a second reader sees all of its bytes), on a
    // thread of its own while the file is put on disk; the save waits for it to return before
    // the file replaces the target, so it reads a file that is neither written nor renamed
    // meanwhile. It only reads the file (opened read-only, the save keeps it open). When no
    // thread can be started it runs on the saving thread before the fsync. Not called when the
    // save fails before its file is complete; when the save fails after, it has run all the same.
    // It must not throw: an exception from it is dropped and the save goes on.
    std::function<void(const QString& path)> while_syncing = {};
};

enum class SheetKind { Worksheet, Chartsheet, Other };

// A file's size and modification time (in nanoseconds); size -1 when the file cannot be had.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const QString& path);

// The shared-strings tables of recently opened files, kept so that opening the same unchanged file
// again does not read its table again (for a workbook saved by a spreadsheet program that table
// can be the largest part of the file). A table is kept under the file's path, size and
// modification time and the part's checksum and sizes in the zip directory: a file that differs in
// any of them reads its table anew, and its old table is dropped. A save that copies the part as
// it is (every save here does) keeps the table for the saved file. At most `capacity` tables are
// held, the least recently used one goes first. Tables never change once read, so workbooks on
// different threads may share them; the cache itself is thread-safe.
class SharedStringsCache {
public:
    explicit SharedStringsCache(std::size_t capacity = 2);
    ~SharedStringsCache();
    SharedStringsCache(const SharedStringsCache&) = delete;
    SharedStringsCache& operator=(const SharedStringsCache&) = delete;

    std::size_t size() const;     // tables held now
    std::uint64_t loads() const;  // tables read from a file by workbooks opened with this cache
    std::uint64_t reuses() const; // opens that found their file's table here
    void clear();

    struct Impl;
    Impl& impl() const { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

// ---------------------------------------------------------------------------------------------
// The workbook

class Workbook {
public:
    // Opens an existing file read-only and reads its index. Nothing is written until save().
    // With a cache, the shared strings come from it while the file is unchanged, and a table read
    // or kept by a save goes into it.
    static Result<Workbook> open(const QString& path, const Limits& limits = {},
                                 std::shared_ptr<SharedStringsCache> cache = {});
    // Opens a workbook held in memory (a download) with the same limits and refusals; nothing is
    // written to disk. It has no path: save() refuses, save_as() writes it to a file.
    static Result<Workbook> open_bytes(const QByteArray& bytes, const Limits& limits = {});

    // A new workbook in memory with one empty worksheet of that name (not on disk until save_as).
    static Result<Workbook> create(const QString& first_sheet_name);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook();

    // The file it was opened from or last saved to, as an absolute path; empty for a workbook never
    // saved.
    QString path() const;

    // True when there are changes not yet saved.
    bool has_changes() const;

    // ---- sheets, in workbook order ----
    int sheet_count() const;
    QStringList sheet_names() const;
    int sheet_index(const QString& name) const;  // exact name; -1 when absent
    SheetKind sheet_kind(int index) const;       // Other for an index out of range
    bool sheet_hidden(int index) const;          // state="hidden" or "veryHidden"

    // Reads a sheet's content (the pending content when the sheet was changed and not yet saved).
    // A chartsheet reads as empty content. Sheet names are exact.
    Result<SheetContent> read_sheet(const QString& name);
    Result<SheetContent> read_sheet(int index);
    // Only the texts of the cells that hold one (what read_sheet gives as Cell::text), without the
    // cells' types, formats and the sheet's column formats: the lighter read of callers that want
    // the values alone.
    Result<TextRows> read_sheet_texts(const QString& name);
    // Reads several sheets (by index; all of them, in workbook order, when `indices` is empty) with
    // the same results as read_sheet. Their parts are inflated and parsed on up to `threads` threads
    // at once (0 = one per processor core), which makes reading a whole large workbook several times
    // faster than a loop of read_sheet. Fails as a whole on the first sheet that cannot be read.
    Result<std::vector<SheetContent>> read_sheets(std::vector<int> indices = {}, int threads = 0);

    // Replaces what a worksheet holds with `content`: the sheet keeps its name, its position and
    // what the file has besides cells and column formats (sheet view, margins, merged ranges,
    // links, drawings). Written at the next save.
    Status replace_sheet(const QString& name, SheetContent content);
    Status replace_sheet(int index, SheetContent content);

    // Writes and deflates every sheet whose replaced content is pending (on one thread per core)
    // and keeps only the deflated streams, so that a change of many sheets holds a few sheets'
    // contents at a time, not all of them. Reads and the next save use the streams; replacing the
    // sheet again drops its stream. Use the level of the save that follows.
    Status pack_changed_sheets(int deflate_level = 1);

    // Reads each sheet of `indices` (distinct positions), calls change(k, content) on it (k is the
    // position in `indices`) and keeps the content of those for which it returns true as replaced,
    // already written and deflated as by pack_changed_sheets. Up to `threads` sheets (0 = one per
    // processor core) are read, changed and written at once, each on its own thread and let go once
    // written, so the memory is about one sheet a thread whatever the number of sheets. `change`
    // runs on those threads and must touch only the content it is given. Fails on the first sheet
    // that cannot be read or written, or that is not a worksheet and was changed; the sheets done
    // by then stay replaced.
    using RewriteFn = std::function<bool(std::size_t k, SheetContent& content)>;
    Status rewrite_sheets(const std::vector<int>& indices, const RewriteFn& change, int threads = 0,
                          int deflate_level = 1);

    // Adds an empty worksheet at `index` (0 = first; -1 or sheet_count() = after the last).
    // Returns the index it got.
    Result<int> add_sheet(const QString& name, int index = -1);
    // Renames a sheet, and every reference to it with it, as a spreadsheet program does: the
    // defined names (its filter, print area and titles, the teacher's names), the formulas of
    // every sheet (cells, conditional formats, validations), the internal links and the charts,
    // each written quoted where a formula must quote the name. The sheets and charts that name it
    // are written anew at the next save; every other part stays as it is. A part that names the
    // sheet and cannot be read (damaged, nested too deeply) refuses the rename with its error,
    // and the object stays as it was.
    Status rename_sheet(const QString& old_name, const QString& new_name);
    Status remove_sheet(const QString& name);  // the last remaining sheet cannot be removed
    // Moves one sheet to `new_index` (0-based, counted after removing it from its place).
    Status move_sheet(const QString& name, int new_index);
    // Puts all sheets in the given order: `order` must name every sheet exactly once.
    Status reorder_sheets(const QStringList& order);
    // At the next save the workbook's views show the tab strip from the first sheet, with the
    // first sheet active (firstSheet and activeTab 0), whatever they showed before.
    Status show_first_tab();

    // Inflates every part of the file and checks it against its checksum, also the parts that
    // nothing here reads (a save copies those as they are): DamagedZip names the first that fails.
    // Parts this object has already inflated whole and checked are not inflated again.
    Status verify_parts();

    // Conveniences that read the worksheet, change it and keep it as pending content.
    Status set_column_widths(const QString& sheet, const std::vector<std::pair<int, double>>& widths);
    Status insert_rows(const QString& sheet, int before_row, int count);

    // Writes the workbook over path() (an opened or already saved workbook).
    Status save(const SaveOptions& options = {});
    // Writes the workbook to `path` (replacing a file there atomically); afterwards path() is `path`.
    Status save_as(const QString& path, const SaveOptions& options = {});

    // A sheet name the format accepts: 1 to 31 characters, none of : \ / ? * [ ], not beginning
    // or ending with an apostrophe. (Uniqueness, compared without regard to case, is checked by the
    // operations that name sheets.)
    static bool valid_sheet_name(const QString& name, QString* why = nullptr);

    struct Impl;

private:
    explicit Workbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

// Formats a number as the reader gives it (see CellType::Number).
QString format_number(double value);

}  // namespace sorvik::platform::xlsx

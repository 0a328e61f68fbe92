// A .docx (WordprocessingML) editor on libzip and pugixml.
//
// A document is either a blank one (styles "Normal", "Heading 1", "Heading 2" under Word's
// built-in names and ids, one A4 section) or an existing package opened from disk, such as a
// cover template made in Word. New content is appended at the end of the body. Saving writes
// word/document.xml, word/styles.xml, word/_rels/document.xml.rels and [Content_Types].xml
// anew (plus any picture parts added); every other part of an opened package is copied as its
// stored bytes. Unknown XML (mc:Ignorable, w14/w15 markup, xml:space) stays as it was.
//
// Handles (Paragraph, Run, Table, Cell, Section, Style) are small views of an element of
// the document they came from. They stay valid while that document lives and the element is
// not removed; a default-constructed handle is null (`bool(handle)` is false) and must not be
// used otherwise.
//
// Every XML element that this layer writes is placed where the schema orders it among its
// siblings (pPr, rPr, tblPr, tcPr, sectPr, style and their border lists), whatever the
// template already holds there. Characters that XML 1.0 does not allow (U+0000-U+0008,
// U+000B, U+000C, U+000E-U+001F, U+FFFE, U+FFFF, lone surrogates) are dropped from every text
// written. In run text "\n" (and "\r\n" or a lone "\r") becomes a line break and "\t" a tab.
//
// Failures (a package that cannot be read, a limit exceeded, a style name already taken, a
// picture whose bytes are no PNG, JPEG or GIF, a save that cannot be written) throw DocxError.
//
// Reading a package is guarded: no DTD may appear in any XML part (so no entity of any
// kind can be declared), an entry may inflate to at most 512 MiB and the whole package to at
// most 2 GiB (ReadLimits), no element may nest deeper than MAX_XML_DEPTH, and no entry name is
// ever used as a path on disk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace sorvik::platform::docx {

class DocxError : public std::runtime_error {
public:
    // `error_number` is the system's error number behind the failure (EACCES, ENOSPC ...) where a
    // system call gave one, as for a file that cannot be written; 0 otherwise.
    explicit DocxError(const QString& message, int error_number = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int error_number() const { return error_number_; }

private:
    int error_number_ = 0;
};

// How deeply elements may nest in a part that is read, the part's root element being level 1.
// The documents of word processors nest a few dozen levels (a table in a table in a text box);
// collecting a paragraph's text, finding its page breaks and removing an element (pugixml frees
// a subtree recursively) recurse once per level, so a damaged or hostile part of thousands of
// nested elements, which packs into a few kilobytes, would overflow the stack. A deeper part is
// refused when the package is read, before anything walks it.
inline constexpr int MAX_XML_DEPTH = 256;

// The refusal of a part that nests deeper than MAX_XML_DEPTH.
class DocxNestingError : public DocxError {
public:
    using DocxError::DocxError;
};

// A length, kept in English Metric Units (914400 an inch, 12700 a point, 635 a twip) like
// the file format's drawing units. Conversions to twips round to the nearest whole twip.
struct Length {
    std::int64_t emu = 0;

    static constexpr Length inches(double v) { return {static_cast<std::int64_t>(v * 914400.0)}; }
    static constexpr Length cm(double v) { return {static_cast<std::int64_t>(v * 360000.0)}; }
    static constexpr Length pt(double v) { return {static_cast<std::int64_t>(v * 12700.0)}; }
    static constexpr Length twips(std::int64_t v) { return {v * 635}; }
    std::int64_t to_twips() const;
    double to_pt() const { return static_cast<double>(emu) / 12700.0; }
    double to_inches() const { return static_cast<double>(emu) / 914400.0; }
    friend constexpr bool operator==(Length, Length) = default;
};

// A colour as three components 0-255.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    // "RRGGBB", upper case, as the file format writes colours.
    QString hex() const;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

enum class Alignment { Left, Center, Right, Justify };
enum class VerticalAlignment { Top, Center, Bottom };
enum class SectionStart { Continuous, NewPage, OddPage, EvenPage, NewColumn };
enum class BreakType { Line, Page, Column };

// One border line. `size` in eighths of a point (4 = 0.5 pt), `space` in points, `color`
// as "RRGGBB" or "auto", `style` a ST_Border value such as "single", "double", "nil".
struct Border {
    QString style = QStringLiteral("single");
    int size = 4;
    int space = 0;
    QString color = QStringLiteral("auto");
};

// Character formatting. An empty field leaves that property as it is (inherited).
// Underline is always single. `font` sets the Latin (ascii, hAnsi) and East Asian font to
// one family. `shading` fills the run's background (pattern "clear", colour "auto").
// Designated initialisers read well: RunFormat{.bold = true, .underline = true}.
struct RunFormat {
    std::optional<bool> bold = std::nullopt;
    std::optional<bool> italic = std::nullopt;
    std::optional<bool> underline = std::nullopt;
    std::optional<double> size_pt = std::nullopt;
    std::optional<Rgb> color = std::nullopt;
    std::optional<QString> font = std::nullopt;
    std::optional<Rgb> shading = std::nullopt;
};

class Document;
class Paragraph;
class Table;
class Section;
class Style;

namespace detail {
struct DocImpl;
}

class Run {
public:
    Run() = default;
    explicit operator bool() const { return node_ != nullptr; }

    // The run's text as the document shows it: w:t, w:tab as "\t", w:br and w:cr as "\n".
    QString text() const;
    // Appends text (with "\n" and "\t" translated, forbidden characters dropped).
    void add_text(const QString& text);
    void add_break(BreakType type = BreakType::Line);

    void apply(const RunFormat& format);
    void set_bold(bool on);
    void set_italic(bool on);
    void set_underline(bool on);
    void set_size(double pt);
    void set_color(Rgb color);
    void set_font(const QString& family);
    void set_shading(Rgb fill);

    // Read back (nothing when the run itself does not set the property).
    std::optional<bool> bold() const;
    std::optional<bool> italic() const;
    std::optional<bool> underline() const;
    std::optional<double> size() const;
    std::optional<Rgb> color() const;
    std::optional<QString> font() const;      // the ascii font
    std::optional<Rgb> shading() const;

    // An inline picture in this run, `width` wide, its height from the pixel aspect ratio.
    // The bytes must be a PNG, JPEG or GIF whose header gives both pixel sizes; anything
    // else throws DocxError and leaves the document unchanged.
    void add_picture(const QByteArray& bytes, Length width);

private:
    friend class Paragraph;
    Run(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

struct TabStop {
    Length position;
    QString alignment = QStringLiteral("left");  // ST_TabJc: left, center, right, decimal
};

class Paragraph {
public:
    Paragraph() = default;
    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(const Paragraph& a, const Paragraph& b) { return a.node_ == b.node_; }

    // ---- reading
    // The paragraph's text (see Run::text), over all its runs, hyperlinks and inserted
    // text, not counting text boxes inside it.
    QString text() const;
    // The name of its style; the document's default paragraph style when it names none.
    // Built-in names come in their displayed form ("Heading 1" for Word's "heading 1").
    QString style_name() const;
    // True when a run holds a page break (w:br w:type="page"; a rendered page break does not count).
    bool holds_page_break() const;
    // True when the paragraph closes a section (carries a w:sectPr).
    bool ends_section() const;
    // True when the text is empty after trimming white space.
    bool is_blank() const;
    std::vector<Run> runs() const;

    // ---- writing
    // Sets the style by name (see Document::find_style). An unknown name throws DocxError.
    void set_style(const QString& style_name);
    Run add_run(const QString& text = QString(), const RunFormat& format = {});
    // Removes every run, hyperlink and other content but the paragraph properties, then
    // writes the text as one plain run (the paragraph keeps its style).
    void set_text(const QString& text);
    void clear_content();

    void set_alignment(Alignment alignment);
    void set_indent_left(Length v);
    void set_indent_right(Length v);
    void set_space_before(Length v);
    void set_space_after(Length v);
    // Line spacing as a multiple of single spacing (w:line = 240 x multiple, lineRule auto).
    void set_line_spacing(double multiple);
    void add_tab_stop(Length position, const QString& alignment = QStringLiteral("left"));
    // Keeps the paragraph on the page (or in the column) of the next one's first lines.
    void set_keep_with_next(bool on);
    // Keeps all the paragraph's lines on one page (or in one column): w:keepLines.
    void set_keep_lines(bool on);
    // Keeps a paragraph's first and last lines from standing alone at the foot or the head of a
    // page (or column): w:widowControl.
    void set_widow_control(bool on);

    // Paragraph borders, each side on its own; sides not given stay as they are.
    void set_border_top(const Border& b);
    void set_border_left(const Border& b);
    void set_border_bottom(const Border& b);
    void set_border_right(const Border& b);

    // Read back what the paragraph itself sets.
    std::optional<Alignment> alignment() const;
    std::optional<bool> keep_with_next() const;
    std::optional<bool> keep_lines() const;
    std::optional<bool> widow_control() const;
    std::optional<Length> indent_left() const;
    std::optional<Length> indent_right() const;
    std::optional<Length> space_before() const;
    std::optional<Length> space_after() const;
    std::optional<double> line_spacing() const;
    std::vector<TabStop> tab_stops() const;
    // Border of a side: "top", "left", "bottom", "right".
    std::optional<Border> border(const QString& side) const;

    // Removes the paragraph from its container. A paragraph that closes a section is never
    // removed (that would merge two sections): the call then returns false and does nothing.
    // A paragraph that is the only one of a table cell is emptied instead, since every cell
    // must end with a paragraph; the call then returns false as well.
    bool remove();

    // Inserts a new empty paragraph right after this one (in the same container).
    Paragraph insert_paragraph_after(const QString& style_name = QString());

private:
    friend class Document;
    friend class Cell;
    friend class Run;
    Paragraph(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

class Cell {
public:
    Cell() = default;
    explicit operator bool() const { return node_ != nullptr; }

    std::vector<Paragraph> paragraphs() const;
    // Cell text: its paragraphs' texts joined by "\n".
    QString text() const;
    // Appends a paragraph after the cell's last paragraph (the cell may hold only an empty one).
    Paragraph add_paragraph(const QString& text = QString(), const QString& style_name = QString());
    // Removes every paragraph and table of the cell but one empty first paragraph
    // (properties kept), and returns it.
    Paragraph clear();
    // The cell's content replaced by one paragraph holding the text as one run.
    void set_text(const QString& text);

    void set_width(Length width);
    // Cell borders by edge: "top", "left", "bottom", "right", "insideH", "insideV".
    void set_border(const QString& edge, const Border& b);
    // The top, left, bottom and right edges set to one border.
    void set_box_border(const Border& b);
    // Margins in twentieths of a point.
    void set_margins(int top, int bottom, int left, int right);
    void set_shading(const QString& fill_hex);
    void set_vertical_alignment(VerticalAlignment v);

    std::optional<Length> width() const;
    std::optional<Border> border(const QString& edge) const;
    // The margin of an edge ("top", "left", "bottom", "right") in twentieths of a point.
    std::optional<int> margin(const QString& edge) const;
    std::optional<QString> shading() const;  // the fill
    std::optional<VerticalAlignment> vertical_alignment() const;

private:
    friend class Table;
    Cell(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

class Table {
public:
    Table() = default;
    explicit operator bool() const { return node_ != nullptr; }

    int row_count() const;
    int column_count() const;  // the grid's columns
    Cell cell(int row, int column) const;  // null when out of range
    // Appends a row of empty cells, one per grid column; returns its index.
    int add_row();

    // The section the table lies in (the first section break after it, else the last section).
    Section section() const;
    // Sets the grid column's width and the width of that column's cell in every row.
    void set_column_width(int column, Length width);
    // The same for the first widths.size() columns at once, in one walk over the rows. Throws
    // DocxError, changing nothing, when the grid has fewer columns.
    void set_column_widths(const std::vector<Length>& widths);
    // Table-level borders by edge: "top", "left", "bottom", "right", "insideH", "insideV".
    void set_border(const QString& edge, const Border& b);
    // Keeps every row the table has now whole on one page (w:cantSplit); a row taller than a
    // page starts on a new one and flows on from there.
    void set_rows_cant_split(bool on);

    std::optional<Length> grid_column_width(int column) const;
    // What the row itself sets; nothing when it does not say (or there is no such row).
    std::optional<bool> row_cant_split(int row) const;

private:
    friend class Document;
    Table(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

struct PageMargins {
    Length top, bottom, left, right, header, footer, gutter;
};

class Section {
public:
    Section() = default;
    explicit operator bool() const { return node_ != nullptr; }

    std::optional<SectionStart> start_type() const;  // nothing: not written (new page)
    void set_start_type(SectionStart start);
    std::optional<Length> page_width() const;
    std::optional<Length> page_height() const;
    // True when the page is set landscape (w:orient).
    bool landscape() const;
    // The page's size; its orientation follows it (landscape only when wider than high), and a
    // paper code of the old size (w:code) goes, since it would name another paper.
    void set_page_size(Length width, Length height);
    // Missing margins read as zero. Setting any margin writes all seven attributes.
    PageMargins margins() const;
    void set_margins(Length top, Length bottom, Length left, Length right);
    // Columns: count, separator line, space between (written explicitly).
    void set_columns(int count, bool separator, Length space = Length::twips(720));
    int column_count() const;       // 1 when not written
    bool column_separator() const;

private:
    friend class Document;
    friend class Table;
    Section(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

// A paragraph style of the document's styles part.
class Style {
public:
    Style() = default;
    explicit operator bool() const { return node_ != nullptr; }

    QString name() const;  // displayed form for built-in names
    QString style_id() const;
    QString based_on() const;  // the base style's name; empty when none

    // Sets the Latin (ascii, hAnsi) and East Asian font to one family and removes the
    // theme-font attributes of that element, which would otherwise win over the family.
    void set_font(const QString& family);
    void set_size(double pt);
    // Sets the colour and removes the theme-colour attributes of that element.
    void set_color(Rgb color);
    void set_bold(bool on);
    void set_line_spacing(double multiple);
    void set_space_before(Length v);
    void set_space_after(Length v);
    void set_alignment(Alignment alignment);

    // Read back what this style itself sets.
    std::optional<QString> font() const;            // the ascii font
    std::optional<QString> east_asia_font() const;
    std::optional<double> size() const;
    std::optional<Rgb> color() const;
    std::optional<bool> bold() const;
    std::optional<double> line_spacing() const;
    std::optional<Length> space_before() const;
    std::optional<Length> space_after() const;
    std::optional<Alignment> alignment() const;
    // True when its run properties still name a theme font or theme colour.
    bool uses_theme_attributes() const;

    // Drops everything the style sets - its paragraph and run properties, its base, next and
    // linked styles and the rest - but its type, id and name, then bases it on `based_on` (a
    // name; empty for none). Paragraphs and styles that name it keep naming it. Throws
    // DocxError for an unknown base.
    void reset(const QString& based_on = QString());

private:
    friend class Document;
    Style(detail::DocImpl* doc, pugi::xml_node_struct* node) : doc_(doc), node_(node) {}
    detail::DocImpl* doc_ = nullptr;
    pugi::xml_node_struct* node_ = nullptr;
};

// Limits on reading a package: what one entry and the whole package may inflate to.
struct ReadLimits {
    std::int64_t entry_bytes = std::int64_t{512} * 1024 * 1024;
    std::int64_t package_bytes = std::int64_t{2} * 1024 * 1024 * 1024;
};

class Document {
public:
    // A blank document: "Normal", "Heading 1", "Heading 2" and an A4 section
    // (11906 x 16838 twips, 1-inch margins).
    static Document blank();
    // Opens a package from disk. Throws DocxError when it is not a readable .docx or breaks
    // the limits.
    static Document open(const QString& path, const ReadLimits& limits = {});
    // The same from bytes in memory.
    static Document from_bytes(const QByteArray& bytes, const ReadLimits& limits = {});

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // Writes the package atomically: a temporary file beside `path`, then renamed over it.
    void save(const QString& path) const;
    QByteArray to_bytes() const;

    // ---- body
    Paragraph add_paragraph(const QString& text = QString(), const QString& style_name = QString());
    Table add_table(int rows, int columns);
    // Appends a paragraph holding one run with a page break.
    Paragraph add_page_break();

    // Direct body paragraphs in order (tables are not paragraphs).
    std::vector<Paragraph> paragraphs() const;
    std::vector<Table> tables() const;
    // The last body paragraph; null when the body has none.
    Paragraph last_paragraph() const;
    // True when the last body block (paragraph or table) is a table.
    bool ends_with_table() const;
    int body_block_count() const;

    // Removes blank paragraphs from the end of the body while the last paragraph is blank,
    // holds no page break (when `keep_page_break`) and does not close a section. Stops at
    // the first paragraph that does not qualify; returns how many were removed.
    int remove_trailing_blank_paragraphs(bool keep_page_break = true);

    // ---- sections
    // The sections in document order; the last one is the body's own sectPr (created when
    // the package had none).
    std::vector<Section> sections() const;
    Section first_section() const;
    Section last_section() const;
    // Closes the current last section with a new paragraph carrying a copy of its
    // properties, and starts a new section of the given start type that carries on the page
    // size, margins and columns (header and footer references are inherited, not copied).
    // Returns the new last section.
    Section add_section(SectionStart start = SectionStart::NewPage);
    // Ends the current last section at the body's last block and starts a new one, as
    // add_section does, but a last block that is a paragraph carries the closed section's
    // properties itself instead of a paragraph added for them (so a full last page stays one
    // page); with `drop_final_page_break` the page breaks at its very end go first, since the
    // new section starts a page by itself. When the last block already ends a section,
    // nothing changes. Returns the last section.
    Section end_section_at_last_block(SectionStart start, bool drop_final_page_break);

    // ---- settings
    // Word's compatibility options (w:compat of the settings part), named without prefix,
    // such as "doNotExpandShiftReturn". Setting one reads the settings part (created when the
    // package has none) and keeps the rest of it as it was. An unknown name throws DocxError.
    void set_compatibility_option(const QString& option, bool on = true);
    // Nothing when the option is not written (or the package has no settings part).
    std::optional<bool> compatibility_option(const QString& option) const;

    // ---- styles
    // A paragraph style by name: exact match, or case-insensitive for Word's built-in names
    // (Word stores "heading 1", people say "Heading 1"). Null when none.
    Style find_style(const QString& name) const;
    // The default paragraph style (w:default="1"); null when the styles part has none.
    Style default_paragraph_style() const;
    // Adds a paragraph style with that name and base style (a name; empty for none).
    // Throws DocxError when a style of that name exists or the base is unknown.
    Style add_paragraph_style(const QString& name, const QString& based_on = QString());
    // Adds a copy of a paragraph style of another document, with all it sets. Its base and
    // next styles point at the styles of this document that carry their names (and are left
    // out where this document has none); a linked character style is left out; the copy is
    // not the default paragraph style when this document has one. Throws DocxError when a
    // style of that name exists.
    Style add_style_copy(const Style& source);
    std::vector<Style> paragraph_styles() const;
    // True when a style of any type has this name as Paragraph::style_name() gives it.
    bool has_style_named(const QString& name) const;

    // Names of the package's parts, in package order (for tests and diagnostics).
    QStringList part_names() const;

    // Checks every XML part of the package the document was read from against MAX_XML_DEPTH:
    // those read here and those only copied into what is saved (headers, footers, numbering,
    // custom XML ...), which a document made from this one hands on to the programs that open
    // it. Throws DocxNestingError for the first part that nests deeper, and DocxError for the
    // first part that does not parse as XML, which such a program may refuse the whole document for.
    void check_nesting_of_parts() const;

private:
    Document();
    std::unique_ptr<detail::DocImpl> impl_;
};

// Drops the characters that XML 1.0 does not allow (see the file comment).
QString xml_safe_text(const QString& text);

}  // namespace sorvik::platform::docx

// Internals of the .docx layer shared by its source files: the document's state, the
// schema order of the property elements and small DOM helpers.
#pragma once

#include "platform/docx.h"

#include <pugixml.hpp>

#include <QHash>
#include <QSet>
#include <array>
#include <map>
#include <string>
#include <vector>

struct zip;

namespace sorvik::platform::docx::detail {


inline const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const char* const kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const char* const kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
inline const char* const kWpNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline const char* const kANs = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline const char* const kPicNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";

inline const char* const kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline const char* const kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline const char* const kRelSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline const char* const kSettingsContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline const char* const kStylesContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline const char* const kDocumentContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline const char* const kTemplateContentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";

// A schema sequence: the names of an element's children in the order the format requires.
// Every element written looks up its own place and that of each sibling before it, so the
// places are found through a small hash table of the names (keyed by a name's length and a few
// of its bytes, then one comparison) rather than by comparing the name with each entry in turn.
class Order {
public:
    Order(std::initializer_list<const char*> names);
    // The place of the name in the sequence (its first, should it stand twice); -1 when absent.
    int index(const char* name) const;
    const char* const* begin() const { return names_.data(); }
    const char* const* end() const { return names_.data() + names_.size(); }
    std::size_t size() const { return names_.size(); }

private:
    struct Slot {
        std::uint32_t key = 0;
        int index = -1;  // -1: empty
    };
    std::vector<const char*> names_;
    std::vector<std::uint32_t> lengths_;
    std::vector<Slot> slots_;  // open addressing, a power of two at least twice the names
    std::uint32_t mask_ = 0;
};

extern const Order kPPrOrder;
extern const Order kRPrOrder;
extern const Order kPBdrOrder;
extern const Order kTblPrOrder;
extern const Order kTblBordersOrder;
extern const Order kTcPrOrder;
extern const Order kTcBordersOrder;
extern const Order kTcMarOrder;
extern const Order kTrPrOrder;
extern const Order kSectPrOrder;
extern const Order kStyleOrder;
extern const Order kRunOrder;  // w:rPr before the run content
extern const Order kSettingsOrder;  // children of w:settings (extensions of later versions follow them)
extern const Order kCompatOrder;    // children of w:compat

// The child of that name, created at its schema place when missing.
pugi::xml_node ensure_child(pugi::xml_node parent, const char* name, const Order& order);
// The same for a part whose later versions append elements of their own namespaces (the
// settings): an element of another prefix that the order does not name counts as later.
pugi::xml_node ensure_child_before_extensions(pugi::xml_node parent, const char* name, const Order& order);
// Puts an element given as XML text (`xml`, one element named `name`) at its schema place among
// the children, and returns it. Its names and values stay in the parsed copy of the text, kept
// with the document, instead of one allocation each: for the many small property elements
// written afresh (cell borders and margins), which would otherwise take most of the tree's memory.
// With `like` (an element of the same document made from the same text, so holding names and
// values of such a parsed copy), the element is a copy of it instead: pugixml's copy within one
// document shares those names and values, so the text is neither parsed nor kept again.
pugi::xml_node insert_parsed(pugi::xml_node parent, const char* name, const Order& order, const std::string& xml,
                             pugi::xml_node like = {});
// True when the text is ASCII letters and digits only (nothing to escape in XML).
bool is_plain_token(const QString& s);
// True when the element children named in `order` stand in that order.
bool children_in_order(pugi::xml_node parent, const Order& order);

void set_attr(pugi::xml_node node, const char* name, const char* value);
void set_attr(pugi::xml_node node, const char* name, const QString& value);
void set_attr(pugi::xml_node node, const char* name, std::int64_t value);
QString attr(pugi::xml_node node, const char* name);
std::optional<std::int64_t> attr_int(pugi::xml_node node, const char* name);
// An on/off property (w:b and the like): absent val or 1/true/on is on.
std::optional<bool> on_off(pugi::xml_node parent, const char* name);
void set_on_off(pugi::xml_node parent, const char* name, bool on, const Order& order);

// The node behind a handle of the document model.
inline pugi::xml_node N(pugi::xml_node_struct* s) { return pugi::xml_node(s); }
// The property element that must be an element's first child (pPr, rPr, tblPr, tcPr).
pugi::xml_node ensure_first(pugi::xml_node parent, const char* name);
// The last element child, or null.
pugi::xml_node last_element(pugi::xml_node parent);
bool named(pugi::xml_node n, const char* name);
// The element name in `order` of a border edge ("top" -> "w:top"); DocxError for another edge.
const char* valid_edge(const QString& edge, const Order& order);
// A plain fill: w:shd with val "clear", color "auto" and the fill, theme attributes dropped.
void set_shading_element(pugi::xml_node parent, const char* name, const Order& order, const QString& fill);
// Appends a row of empty cells of these widths (twips) to a w:tbl.
void add_table_row(pugi::xml_node tbl, const std::vector<std::int64_t>& widths);

QString from_utf8(const char* s);
std::string to_utf8(const QString& s);
std::string to_utf8(QStringView s);

// Writes run content for text: w:t pieces, w:tab for "\t", w:br for line ends.
void append_run_text(pugi::xml_node run, const QString& text);
void append_run_text(pugi::xml_node run, QStringView text);
// Throws DocxNestingError when an element of the parsed part `name` nests deeper than
// MAX_XML_DEPTH. Every part is checked as it is parsed, so the recursive walks below (and
// pugixml's removal of an element) never meet a deeper tree.
void check_nesting(const pugi::xml_document& doc, const QString& name);

// Text of an element's runs (recursively through hyperlinks, insertions, fields, content
// controls), skipping text boxes, deletions and properties.
void collect_text(pugi::xml_node node, QString& out);
QString run_text(pugi::xml_node run);
// Whether a run of the element holds a page break (recursively through the same containers).
bool contains_page_break(pugi::xml_node node);

// Property setters shared by paragraphs and styles.
void set_spacing_line(pugi::xml_node pPr, double multiple);
void set_spacing_before(pugi::xml_node pPr, Length v);
void set_spacing_after(pugi::xml_node pPr, Length v);
void set_justification(pugi::xml_node pPr, Alignment a);
std::optional<Alignment> justification(pugi::xml_node pPr);
std::optional<double> spacing_line(pugi::xml_node pPr);
std::optional<Length> spacing_twips(pugi::xml_node pPr, const char* which);
void set_fonts(pugi::xml_node rPr, const QString& family);
void set_color(pugi::xml_node rPr, Rgb color);
void set_size(pugi::xml_node rPr, double pt);
std::optional<Rgb> parse_hex(const QString& hex);
void set_border_element(pugi::xml_node border, const Border& b);
Border read_border(pugi::xml_node border);

struct ImageInfo {
    QString extension;     // "png", "jpeg", "gif"
    QString content_type;  // "image/png", ...
    int width = 0;
    int height = 0;
};
// Sniffs the bytes; nothing when they are no complete PNG, JPEG or GIF with both pixel sizes.
std::optional<ImageInfo> sniff_image(const QByteArray& bytes);

struct SourceEntry {
    QString name;
    std::uint64_t index = 0;
    bool directory = false;
    int method = -1;  // the stored compression method
};

struct DocImpl {
    DocImpl();
    ~DocImpl();

    // The package as it was opened (empty for a blank document).
    QByteArray source_bytes;
    ReadLimits limits;
    mutable std::int64_t inflated_bytes = 0;  // bytes read out of the package so far
    zip* source = nullptr;
    std::vector<SourceEntry> entries;  // package order
    QSet<QString> part_names;          // every part name, case-folded

    QString document_part = QStringLiteral("word/document.xml");
    QString styles_part;
    QString document_rels_part;
    bool styles_part_is_new = false;
    bool rels_part_is_new = false;
    // The document settings: found through the main part's relationships, read when first
    // changed (until then the part is copied as stored), created when the package lacks one.
    QString settings_part;
    bool settings_loaded = false;
    bool settings_part_is_new = false;

    pugi::xml_document document;
    pugi::xml_document styles;
    pugi::xml_document document_rels;
    pugi::xml_document content_types;
    pugi::xml_document settings;
    pugi::xml_node body;
    pugi::xml_node styles_root;

    // Where Table::cell last found a row, so that filling a table row by row does not walk it from
    // its first row each time. Rows are only ever appended; a removal that may take a table (a
    // cell cleared) counts in `removals` and makes the cursor stale.
    struct RowCursor {
        pugi::xml_node_struct* table = nullptr;
        int row = -1;
        pugi::xml_node_struct* tr = nullptr;
        std::uint64_t removals = 0;
    };
    RowCursor row_cursor;
    std::uint64_t removals = 0;

    // The borders and margins last written whole into a cell (Cell::set_box_border,
    // Cell::set_margins): the cells of a table take the same ones one after another, so the text
    // is made once and each further cell takes a copy of the element last written (see
    // insert_parsed). That element is a cell's property, which nothing takes out of the tree (a
    // cleared cell keeps its properties, and no table, row or cell is ever removed); a removal
    // that could take it must count in `removals`, which makes the element stale.
    struct CellElement {
        std::string xml;  // empty: none made yet
        pugi::xml_node_struct* last = nullptr;
        std::uint64_t removals = 0;
        // A new text: the element last written was made from the one before.
        void remake(std::string text) {
            xml = std::move(text);
            last = nullptr;
        }
        // Writes the element into a cell's properties: a copy of the last one while no removal
        // came between, else parsed from the text.
        void insert_into(pugi::xml_node tcPr, const char* name, std::uint64_t now) {
            const pugi::xml_node like = now == removals ? pugi::xml_node(last) : pugi::xml_node();
            last = insert_parsed(tcPr, name, kTcPrOrder, xml, like).internal_object();
            removals = now;
        }
    };
    struct BoxBorderXml : CellElement {
        QString style;
        QString color;
        int size = 0;
        int space = 0;
    };
    BoxBorderXml box_border_xml;
    struct MarginsXml : CellElement {
        int top = 0, bottom = 0, left = 0, right = 0;
    };
    MarginsXml margins_xml;

    // Parts added since opening (pictures), in order of addition.
    std::vector<std::pair<QString, QByteArray>> added_parts;

    // Style index: id → element; exact name → element; folded built-in name → element.
    QHash<QString, pugi::xml_node_struct*> style_by_id;
    QHash<QString, pugi::xml_node_struct*> style_by_name;
    QHash<QString, pugi::xml_node_struct*> style_by_folded_builtin;
    pugi::xml_node_struct* default_paragraph_style = nullptr;
    // The styles last found by name: a booklet asks for a few names over and over, and a name
    // that shares the text kept here compares equal at once. Emptied whenever the index changes.
    mutable std::array<std::pair<QString, pugi::xml_node_struct*>, 4> recent_styles{};
    mutable std::size_t next_recent_style = 0;

    int next_rel_number = 1;
    QSet<QString> rel_ids;
    std::int64_t next_docpr_id = -1;  // found on first use

    // ---- helpers
    void index_styles();
    void index_style(pugi::xml_node style);
    pugi::xml_node find_style(const QString& name) const;
    QString display_name(pugi::xml_node style) const;
    pugi::xml_node body_sectpr(bool create);
    pugi::xml_node append_body_block(const char* name);
    QString add_image_part(const ImageInfo& info, const QByteArray& bytes);  // → rId
    pugi::xml_node settings_root();  // loads or creates the settings part
    QString add_relationship(const char* type, const QString& target);  // → rId
    std::int64_t take_docpr_id();
    QByteArray read_entry(const QString& name) const;  // bounded; throws
    void parse_part(pugi::xml_document& doc, const QByteArray& bytes, const QString& name) const;

    void load_package();   // from source_bytes
    // The steps of load_package: the archive opened, its entries listed within the limits, the
    // main part, its relationships (which name the styles and settings parts) and the styles
    // part read, or an empty styles part made.
    void open_source();
    void index_entries();
    bool has_part(const QString& name) const;
    QString actual_name(const QString& name) const;  // the entry's own spelling of a part name
    void load_main_part();
    void load_document_rels();
    void load_styles_part();
    void load_blank();
    QByteArray write_package() const;
};

// Word's built-in style names that are matched without regard to case.
bool is_builtin_style_name(const QString& folded);

}  // namespace sorvik::platform::docx::detail

// XML helpers of the .xlsx layer: safe parsing (no DTD), local names, OOXML text escapes,
// cell references and number text.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace sorvik::platform::xlsx::detail {

enum class XmlFailure { None, Malformed, Unsafe };

// How deeply elements may nest in a part, its root element being level 1. Spreadsheet programs
// nest a dozen levels at most (an extension's list inside a conditional format); the walks over a
// part's elements (the ranges on rows, the comments, a cell format compared with another) and
// pugixml's removal of a subtree recurse once a level, on worker threads with smaller stacks too,
// so a part of thousands of nested elements - a few kilobytes once deflated - would overflow
// the stack. Every part parsed here is refused beyond this depth before anything walks it, and
// the parts read in steps count their levels as they are cut into tokens.
inline constexpr int kMaxXmlDepth = 256;
// The description of that refusal.
std::string too_deep_text();

struct XmlResult {
    XmlFailure failure = XmlFailure::None;
    std::string description;
    explicit operator bool() const { return failure == XmlFailure::None; }
};

// The bytes of a part as the readers in steps take them: UTF-8 (or ASCII), as every program
// writes them. A part in another encoding is parsed whole.
bool byte_scannable(std::string_view xml);
// Whether `xml`, the first bytes of a part, can be read in steps; nothing while that cannot be
// told yet (fewer bytes than the byte order mark and the declaration need).
std::optional<bool> scannable_start(std::string_view xml, bool at_end);

// Parses a part. A document with a DOCTYPE (and so any entity declaration) is refused.
// `in_place` parses inside `bytes`, which must then outlive the document.
XmlResult parse_xml(pugi::xml_document& doc, std::string& bytes, bool in_place);
// Parses a run of UTF-8 elements and text that need not have one root (part of a document), with
// the same options and the same refusal of a DTD. `in_place` parses inside `data`.
XmlResult parse_xml_fragment(pugi::xml_document& doc, char* data, std::size_t size, bool in_place);

// The element or attribute name without its namespace prefix.
inline std::string_view local_name(const char* name) {
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}
// The prefix of a qualified name including the colon ("x:"), or "".
inline std::string prefix_of(const char* name) {
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

pugi::xml_node child_local(pugi::xml_node parent, std::string_view local);
pugi::xml_attribute attr_local(pugi::xml_node node, std::string_view local);

// Writes one node (and its subtree) without formatting.
std::string node_to_string(pugi::xml_node node);
// A whole document with the standard declaration, without formatting.
std::string document_to_string(const pugi::xml_document& doc);

// Text of a spreadsheet string item (<si> or <is>): the <t> texts and the runs' <t> texts joined,
// phonetic runs left out, _xHHHH_ escapes decoded.
QString string_item_text(pugi::xml_node item);
// Decodes OOXML _xHHHH_ escapes of UTF-8 text.
QString decode_ooxml_text(const char* utf8);

// Appends text as XML character data (or an attribute value), UTF-8, with the escapes that keep it
// exact through XML parsers: CR as a character reference, other control characters and literal
// "_xHHHH_" sequences as OOXML escapes, unpaired surrogates as U+FFFD.
void append_escaped(std::string& out, QStringView text, bool attribute);
std::string escaped(QStringView text, bool attribute);

// "B12" -> column 2, row 12 (1-based). Nothing for anything else or out of the sheet's range.
struct CellRef {
    int column = 0;
    int row = 0;
};
std::optional<CellRef> parse_cell_ref(std::string_view ref);
int parse_column_letters(std::string_view letters);  // 0 when not letters or out of range
void append_column_letters(std::string& out, int column);
std::string cell_ref(int column, int row);

constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// Reads a number as stored in <v> (leading and trailing blanks allowed).
std::optional<double> parse_number(std::string_view text);
std::string number_text(double value);  // integral without fraction, otherwise shortest round-trip

bool has_space_at_ends(QStringView text);

// One markup token of a part that is read as it arrives: from the '<' at tok[0] to its end.
struct XmlToken {
    enum class Kind { Tag, Instruction, Comment, CData, Doctype, Unknown };
    Kind kind = Kind::Tag;
    // Just after the token, counted from its '<'; 0 while the text at hand ends before it does
    // (and always for a Doctype, which readers refuse as soon as they see it).
    std::size_t end = 0;
    // While incomplete, what the text ends inside ("a tag", "a comment" ...). An Unknown
    // declaration that more text could still make a comment, CDATA section or DOCTYPE is inside
    // "a declaration"; one that it cannot has nothing here.
    const char* inside = nullptr;
    bool lt_inside = false;  // a '<' inside a tag, which no well-formed part has
    bool closing = false;    // an end tag
    bool empty = false;      // an empty-element tag
};

// The tokenizer of the parts read in steps (sheets, shared strings): it finds where the token at
// hand ends - a tag's first '>' outside quotes, the end of a comment, a CDATA section or a
// processing instruction - and what it is. The text between tokens and the meaning of the tags
// are the caller's. A token that arrives in pieces is scanned once, not once a piece: next() goes
// on where its last call on the same token stopped, until reset().
class XmlTokenCutter {
public:
    // `tok` starts with '<' and runs to the end of the text at hand.
    XmlToken next(std::string_view tok);
    // Call once a token is complete, and before a new one.
    void reset() {
        from_ = 0;
        quote_ = 0;
    }

private:
    std::size_t from_ = 0;  // where the search for the token's end goes on
    char quote_ = 0;        // the quote that search stands inside
};

}  // namespace sorvik::platform::xlsx::detail

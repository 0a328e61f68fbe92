// The XML helpers of the .xlsx layer (see xlsx_xml.h): parsing without a DTD, local names,
// OOXML text escapes both ways, cell references, number text, and the tokenizer of the parts
// read in steps. What the elements mean is left to the sheet, strings and styles files.
#include "platform/xlsx_xml.h"
#include "platform/xml_depth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace sorvik::platform::xlsx::detail {

namespace {

// parse_ws_pcdata_single keeps a text of nothing but whitespace when it is the sole child of its
// element, so the blank in `<t> </t>` survives while indentation between elements is dropped.
// parse_doctype puts a document type declaration into the tree; without it pugixml skips the
// declaration silently and check_parsed has nothing to find.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// Lets pugixml print into a std::string. The string is held by reference and appended to, so it
// must outlive the writer, and text already in it stays.
struct StringWriter final : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The value of a hex digit in either case, or -1 for another character, which decode_ooxml_text
// takes as "this is no escape".
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs seven code units from `p`, so a sequence cut short by `end` is not an escape. The `x` must
// be lower case, but the digits may be in either case. This has to accept what decode_ooxml_text
// accepts, or a literal text could change on its way out and back.
bool is_escape_at(const char16_t* p, const char16_t* end) {
    // "_xHHHH_"
    if (end - p < 7 || p[0] != u'_' || p[1] != u'x' || p[6] != u'_') return false;
    for (int i = 2; i < 6; ++i) {
        const char16_t c = p[i];
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex) return false;
    }
    return true;
}

// Encodes one code point in one to four bytes, for example U+AC00 as EA B0 80. Neither surrogates
// nor values above U+10FFFF are checked here, so callers sort those out first.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// QString::fromUtf8 keeps room for one UTF-16 unit per UTF-8 byte: three times what Korean text
// needs. Cell texts live as long as the sheet is held, so they keep only what they use.
QString fitted(QString text) {
    if (text.capacity() > text.size()) text.squeeze();
    return text;
}

// Writes exactly four digits, highest first, as the reader expects: 0x1F becomes `_x001F_`. Bits
// above the low sixteen are dropped.
void append_hex_escape(std::string& out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(value >> shift) & 0xF]);
    out.push_back('_');
}

// A parse error, a document type declaration among the top-level nodes, or elements nested
// deeper than the walks over a part may go.
XmlResult check_parsed(const pugi::xml_document& doc, const pugi::xml_parse_result& r) {
    // The parse status comes first because a failed parse can leave a partial tree, which the
    // checks below should not judge.
    if (!r) {
        std::ostringstream s;
        s << r.description() << " at offset " << r.offset;
        return {XmlFailure::Malformed, s.str()};
    }
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            return {XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted"};
    }
    if (nests_deeper_than(doc, kMaxXmlDepth)) return {XmlFailure::Malformed, too_deep_text()};
    return {};
}

}  // namespace

std::string too_deep_text() {
    return "elements nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
}

// Whether the bytes can be cut into tokens as they stand, that is, whether markup characters are
// single ASCII bytes and the text is UTF-8. False sends no error; it says that the encoding needs
// a converting parser such as the one behind parse_xml.
bool byte_scannable(std::string_view xml) {
    // The UTF-16 byte order marks start with FE or FF, and UTF-16 or UTF-32 without a mark has a
    // zero in its first two bytes, as `<` does in 3C 00 or 00 3C.
    if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) >= 0xFE || xml[0] == 0 || xml[1] == 0)) return false;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    if (xml.substr(0, 5) != "<?xml") return true;
    const std::string_view decl = xml.substr(0, xml.find("?>"));
    const std::size_t at = decl.find("encoding");
    // XML without a stated encoding is UTF-8 by default, the UTF-16 forms having been ruled out
    // above.
    if (at == std::string_view::npos) return true;
    std::string_view rest = decl.substr(at + 8);
    const std::size_t q = rest.find_first_of("\"'");
    if (q == std::string_view::npos) return false;
    rest = rest.substr(q + 1);
    std::string name(rest.substr(0, rest.find_first_of("\"'")));
    // Encoding names ignore case, so `UTF-8` must match as well. Other names give false, even
    // those of ASCII supersets, since their bytes above 0x7F would be misread.
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return name == "utf-8" || name == "utf8";
}

// Gives byte_scannable's answer for a text that is still arriving, or nullopt while more bytes
// could change that answer. With `at_end` set, or once kDeclarationBytes have arrived, the answer
// is given from what is there, so a caller is not kept waiting without limit.
std::optional<bool> scannable_start(std::string_view xml, bool at_end) {
    // A declaration this long is no declaration; the parse says what is wrong with it.
    constexpr std::size_t kDeclarationBytes = 64 * 1024;
    if (!at_end && xml.size() < kDeclarationBytes) {
        if (xml.size() < 2) return std::nullopt;
        std::string_view v = xml;
        // EF may be the first byte of a UTF-8 byte order mark, which takes three bytes to
        // recognise.
        if (static_cast<unsigned char>(v[0]) == 0xEF) {
            if (v.size() < 3) return std::nullopt;
            if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
        }
        const std::string_view decl = "<?xml";
        // `<?x` may still grow into a declaration and must wait; `<wo` cannot, and is decided at
        // once. Nothing left after the byte order mark also counts as a possible start.
        if (v.size() < decl.size() && decl.substr(0, v.size()) == v) return std::nullopt;
        // The encoding may stand anywhere up to `?>`, so a declaration that has begun must be
        // whole before byte_scannable reads it.
        if (v.substr(0, decl.size()) == decl && v.find("?>") == std::string_view::npos) return std::nullopt;
    }
    return byte_scannable(xml);
}

// With `in_place`, pugixml parses inside `bytes`, overwriting it, and the nodes may point into it:
// the string must then outlive `doc` unchanged and is no longer readable as XML. Otherwise pugixml
// works on its own copy. The encoding is detected from the bytes.
XmlResult parse_xml(pugi::xml_document& doc, std::string& bytes, bool in_place) {
    const pugi::xml_parse_result r =
        in_place ? doc.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto)
                 : doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
    if (XmlResult bad = check_parsed(doc, r); !bad) return bad;
    if (!doc.document_element()) return {XmlFailure::Malformed, "no root element"};
    return {};
}

// Parses a piece of a part: unlike parse_xml it accepts several top-level elements or none, and
// takes the bytes as UTF-8 without detection. The DTD and depth checks still apply. With
// `in_place`, `data` is overwritten and must outlive `doc`.
XmlResult parse_xml_fragment(pugi::xml_document& doc, char* data, std::size_t size, bool in_place) {
    const unsigned options = kParseOptions | pugi::parse_fragment;
    const pugi::xml_parse_result r = in_place ? doc.load_buffer_inplace(data, size, options, pugi::encoding_utf8)
                                              : doc.load_buffer(data, size, options, pugi::encoding_utf8);
    if (XmlResult bad = check_parsed(doc, r); !bad) return bad;
    return {};
}

// Looks at direct children alone and returns the first match in document order, so `x:row` and
// `row` are alike; the namespace URI is not compared. When there is no match the result is a null
// node, on which further pugixml lookups give empty results.
pugi::xml_node child_local(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && local_name(n.name()) == local) return n;
    return {};
}

// Matches like child_local: the prefix does not count, the first match in document order wins, and
// a null attribute means none was found.
pugi::xml_attribute attr_local(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (local_name(a.name()) == local) return a;
    return {};
}

std::string node_to_string(pugi::xml_node node) {
    std::string out;
    StringWriter w(out);
    node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

std::string document_to_string(const pugi::xml_document& doc) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    StringWriter w(out);
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // The declaration was already written above, and XML allows just one, at the very start.
        // The document's own one is therefore left out, whatever encoding it named, since the
        // output is UTF-8.
        if (n.type() == pugi::node_declaration) continue;
        n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    }
    return out;
}

// Turns `_xHHHH_` back into the character it stands for. Most texts hold no `_x` and skip the byte
// loop. The input must be a null-terminated string.
QString decode_ooxml_text(const char* utf8) {
    if (!std::strstr(utf8, "_x")) return fitted(QString::fromUtf8(utf8));
    std::string out;
    const std::size_t len = std::strlen(utf8);
    out.reserve(len);
    // Decoded output is not scanned again, which is what makes an escaped underscore work: in
    // `_x005F_x000D_` the first seven bytes give `_`, the scan goes on at `x000D_`, and the result
    // is the literal text `_x000D_`.
    for (std::size_t i = 0; i < len;) {
        if (utf8[i] == '_' && i + 6 < len && utf8[i + 1] == 'x' && utf8[i + 6] == '_') {
            int v = 0;
            bool hex = true;
            for (int k = 2; k < 6; ++k) {
                const int h = hex_value(utf8[i + k]);
                if (h < 0) {
                    hex = false;
                    break;
                }
                v = v * 16 + h;
            }
            if (hex) {
                // A surrogate code unit alone cannot be represented; keep the escape as text.
                if (v >= 0xD800 && v <= 0xDFFF) {
                    out.append(utf8 + i, 7);
                } else {
                    append_utf8(out, static_cast<char32_t>(v));
                }
                i += 7;
                continue;
            }
        }
        out.push_back(utf8[i]);
        ++i;
    }
    return fitted(QString::fromUtf8(out));
}

// The text of an item that holds either a `t` directly or runs `r` with a `t` in each, joined in
// document order. Escapes are decoded per `t`, so one split across two runs stays as text. An item
// without a `t` gives an empty string.
QString string_item_text(pugi::xml_node item) {
    QString text;
    bool first = true;
    auto add = [&](pugi::xml_node t) {
        const char* v = t.child_value();
        // The first piece is moved in rather than appended, so the common single-piece text takes
        // over an already fitted string.
        if (first) {
            text = decode_ooxml_text(v);
            first = false;
        } else {
            text += decode_ooxml_text(v);
        }
    };
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const std::string_view name = local_name(n.name());
        if (name == "t") {
            add(n);
        } else if (name == "r") {
            for (pugi::xml_node t = n.first_child(); t; t = t.next_sibling())
                if (t.type() == pugi::node_element && local_name(t.name()) == "t") add(t);
        }
        // rPh (phonetic hints) and phoneticPr are not part of the value.
    }
    return fitted(std::move(text));
}

namespace {

// Appends the characters from `p` on that are written as they are (most of a text), up to the
// first that needs more than its UTF-8; where it stopped. They go through a buffer on the stack
// in runs, not one string append each: writing a sheet's texts is most of writing a sheet.
const char16_t* append_plain_run(std::string& out, const char16_t* p, const char16_t* end) {
    char buffer[4096];
    std::size_t n = 0;
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c >= 0x20 && c < 0x80) {
            // `"` stops the run even in element text, because this function does not know whether
            // it writes an attribute. `_` stops it because it may begin a literal `_xHHHH_`.
            // append_special settles both.
            if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'_') break;
            buffer[n++] = static_cast<char>(c);
        } else if ((c >= 0x80 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE)) {
            if (c < 0x800) {
                buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
            } else {
                buffer[n++] = static_cast<char>(0xE0 | (c >> 12));
                buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            break;
        }
        // A character takes at most three bytes, and flushing above 4092 leaves at least four free
        // at the start of the next one. Widen this margin if a longer output is ever written in
        // the loop.
        if (n > sizeof buffer - 4) {
            out.append(buffer, n);
            n = 0;
        }
    }
    out.append(buffer, n);
    return p;
}

// Appends the character at `p`, one that append_plain_run stopped at, as the part must hold it: an
// entity, an "_xHHHH_" escape, a surrogate pair as one character, a lone surrogate as U+FFFD; the
// position after it.
const char16_t* append_special(std::string& out, const char16_t* p, const char16_t* end, bool attribute) {
    const char16_t c = *p;
    // Cases that return have a fixed replacement. Those that break fall through to the range tests
    // below, where `"`, `_`, tab and newline are written as they are.
    switch (c) {
    case u'&': out += "&amp;"; return p + 1;
    case u'<': out += "&lt;"; return p + 1;
    case u'>': out += "&gt;"; return p + 1;
    case u'"':
        if (attribute) {
            out += "&quot;";
            return p + 1;
        }
        break;
    // An XML parser turns a raw carriage return into a line feed, so it must be a character
    // reference to survive, in text as well as in attributes.
    case u'\r': out += "&#13;"; return p + 1;
    case u'\n':
        // Attribute value normalisation turns a raw newline or tab into a space; a character
        // reference is exempt. In element text both survive unchanged.
        if (attribute) {
            out += "&#10;";
            return p + 1;
        }
        break;
    case u'\t':
        if (attribute) {
            out += "&#9;";
            return p + 1;
        }
        break;
    case u'_':
        if (is_escape_at(p, end)) {  // a literal "_xHHHH_" must not read back as an escape
            // Just the underscore is consumed. `_x0041_` is written as `_x005F_x0041_`, which
            // decode_ooxml_text reads back as `_x0041_`.
            out += "_x005F_";
            return p + 1;
        }
        break;
    default: break;
    }
    // XML 1.0 forbids these control characters even as character references, so they take the
    // OOXML form: 0x01 becomes `_x0001_`. Carriage return has already returned above.
    if (c < 0x20 && c != u'\n' && c != u'\t') {
        append_hex_escape(out, c);
        return p + 1;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return p + 1;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // For D83D DE00: 0x3D shifted left by ten is 0xF400, the low half adds 0x200, and with
            // 0x10000 the result is U+1F600. Both units are consumed.
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            append_utf8(out, cp);
            return p + 2;
        }
        // One unit is consumed, so whatever follows the unpaired half is still handled on its own
        // merits.
        append_utf8(out, 0xFFFD);
        return p + 1;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
        append_utf8(out, 0xFFFD);
        return p + 1;
    }
    // Both are outside XML's character range, so they are escaped like the control characters.
    if (c == 0xFFFE || c == 0xFFFF) {
        append_hex_escape(out, c);
        return p + 1;
    }
    append_utf8(out, c);
    return p + 1;
}

}  // namespace

// Alternates between the two helpers: a plain run up to the first special character, then that one
// character. append_special moves on by at least one unit, so the loop ends. The result is added
// to `out`, and `attribute` must say where the text will stand, because quotes, tabs and newlines
// depend on it.
void append_escaped(std::string& out, QStringView text, bool attribute) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    while (p < end) {
        p = append_plain_run(out, p, end);
        if (p == end) break;
        p = append_special(out, p, end, attribute);
    }
}

std::string escaped(QStringView text, bool attribute) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) + 8);
    append_escaped(out, text, attribute);
    return out;
}

// Reads letters as base 26 with digits 1 to 26: `AA` is 1 * 26 + 1 = 27 and `XFD` is 16384.
// Returns 0, which is no column, for empty, overlong, non-letter or out-of-range input. The limit
// of three letters also keeps `col` far from overflow.
int parse_column_letters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    int col = 0;
    for (char ch : letters) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') return 0;
        col = col * 26 + (ch - 'A' + 1);
    }
    return col <= kMaxColumns ? col : 0;
}

// Accepts one cell with optional `$` signs, so `$B$12` gives column 2, row 12. The whole text must
// match: a range such as `A1:B2` fails at the colon.
std::optional<CellRef> parse_cell_ref(std::string_view ref) {
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    const std::size_t letters_start = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) ++i;
    const int col = parse_column_letters(ref.substr(letters_start, i - letters_start));
    if (col == 0) return std::nullopt;
    if (i < ref.size() && ref[i] == '$') ++i;
    if (i >= ref.size()) return std::nullopt;
    long row = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return std::nullopt;
        row = row * 10 + (ref[i] - '0');
        // Checked at each digit, not after the loop, so that a long run of digits cannot overflow
        // `row`.
        if (row > kMaxRows) return std::nullopt;
    }
    // Rows count from 1, so `A0` is not a cell.
    if (row < 1) return std::nullopt;
    return CellRef{col, static_cast<int>(row)};
}

// The reverse of parse_column_letters. There is no zero digit, hence the `column - 1`: 28 gives
// remainder 1, `B`, then 27 / 26 = 1, `A`. Letters come out last first and are reversed at the
// end, giving `AB`. A column below 1 appends nothing.
void append_column_letters(std::string& out, int column) {
    char buf[4];
    int n = 0;
    while (column > 0 && n < 4) {
        const int rem = (column - 1) % 26;
        buf[n++] = static_cast<char>('A' + rem);
        column = (column - 1) / 26;
    }
    while (n > 0) out.push_back(buf[--n]);
}

std::string cell_ref(int column, int row) {
    std::string out;
    append_column_letters(out, column);
    out += std::to_string(row);
    return out;
}

// Reads a number with a decimal point whatever the locale, as from_chars ignores it. Surrounding
// XML whitespace is allowed.
std::optional<double> parse_number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, as in `12abc`, and values out of double's range are refused. The
    // isfinite test is needed because from_chars accepts `inf` and `nan`.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string number_text(double value) {
    if (value == 0) return "0";  // also -0
    // Whole numbers are written in full because to_chars picks the shorter form and would give
    // `1e+05` for 100000. Below 1e16 the value fits in a long long, so the cast is exact.
    if (std::abs(value) < 1e16 && std::floor(value) == value)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    // Gives the shortest text that reads back as the same double, for instance `0.1`, with a point
    // in any locale.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buf, ptr);
}

// The empty test must come first, as front() and back() need a character. isSpace covers Unicode
// spaces such as the no-break space, not just the XML ones.
bool has_space_at_ends(QStringView text) {
    if (text.isEmpty()) return false;
    return text.front().isSpace() || text.back().isSpace();
}

namespace {

// Whether `s`, the start of a token, could still become `word` once more bytes arrive.
bool may_become(std::string_view s, std::string_view word) {
    return s.size() < word.size() && word.substr(0, s.size()) == s;
}

}  // namespace

// Finds where the token at the start of `tok` ends. If the text stops first, `inside` names what
// was cut off, and the caller can try again with the same token start and more bytes. from_ and
// quote_ carry the progress between such calls, so a long token is not scanned from its beginning
// each time; they are meaningless for a different token.
XmlToken XmlTokenCutter::next(std::string_view tok) {
    XmlToken t;
    // Just after `terminator` searched after `skip` bytes, from where an earlier search stopped; 0
    // when the text ends first.
    const auto find_end = [&](std::string_view terminator, std::size_t skip) -> std::size_t {
        // `skip` passes over the opening mark, so that its own characters cannot close it: `<!-->`
        // is still an open comment.
        const std::size_t e = tok.find(terminator, std::max(skip, from_));
        if (e != std::string_view::npos) return e + terminator.size();
        // Steps back by one byte less than the terminator, which may be split between two calls.
        // With 10 bytes and `-->`, the next search starts at 8 and finds a `--` at 8 and 9
        // completed by a later `>`.
        from_ = tok.size() >= terminator.size() ? tok.size() - terminator.size() + 1 : 0;
        return 0;
    };
    const auto ends_inside = [&](const char* what) {
        if (!t.end) t.inside = what;
        return t;
    };
    if (tok.size() < 2) return ends_inside("a tag");
    if (tok[1] == '?') {
        t.kind = XmlToken::Kind::Instruction;
        t.end = find_end("?>", 2);
        return ends_inside("a processing instruction");
    }
    if (tok[1] == '!') {
        if (tok.substr(0, 4) == "<!--") {
            t.kind = XmlToken::Kind::Comment;
            t.end = find_end("-->", 4);
            return ends_inside("a comment");
        }
        if (tok.substr(0, 9) == "<![CDATA[") {
            t.kind = XmlToken::Kind::CData;
            t.end = find_end("]]>", 9);
            return ends_inside("a CDATA section");
        }
        if (tok.substr(0, 9) == "<!DOCTYPE") {
            t.kind = XmlToken::Kind::Doctype;
            return t;
        }
        t.kind = XmlToken::Kind::Unknown;
        // `<![CD` may yet become a CDATA section and is reported as cut off. `<!ELEMENT` matches
        // no known opening, so it stays Unknown with `inside` not set, and more bytes would not
        // help.
        if (may_become(tok, "<!--") || may_become(tok, "<![CDATA[") || may_become(tok, "<!DOCTYPE")) t.inside = "a declaration";
        return t;
    }
    // A start, end or empty-element tag: it ends at the first '>' outside quotes.
    std::size_t e = std::max<std::size_t>(from_, 1);
    for (; e < tok.size(); ++e) {
        const char ch = tok[e];
        // Inside quotes just the same quote character matters, so the `>` in `<c r="a>b">` does
        // not end the tag. quote_ outlives the call because the text may stop within an attribute
        // value.
        if (quote_) {
            if (ch == quote_) quote_ = 0;
        } else if (ch == '"' || ch == '\'') {
            quote_ = ch;
        } else if (ch == '>') {
            break;
        } else if (ch == '<') {
            from_ = e;
            t.lt_inside = true;
            return t;
        }
    }
    from_ = e;
    if (e >= tok.size()) return ends_inside("a tag");
    t.end = e + 1;
    t.closing = tok[1] == '/';
    // The slash must stand directly before `>`. A closing tag is never also marked empty.
    t.empty = !t.closing && tok[e - 1] == '/';
    return t;
}

}  // namespace sorvik::platform::xlsx::detail

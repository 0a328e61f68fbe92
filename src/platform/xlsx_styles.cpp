// The cell formats of a workbook's styles part (see xlsx_styles.h): read, looked up, given a
// wrapping variant when a written cell needs one, and written back with the formats added. The
// rest of the styles part (fonts, fills, borders, number formats) is kept as it is.
#include "platform/xlsx_styles.h"

#include <algorithm>
#include <cstring>

namespace sorvik::platform::xlsx::detail {

namespace {

// Works on the styles XML itself and on lists derived from it: index() walks the cellXfs element
// and keeps, for each xf, its node and whether it wraps, so a format's number is its position in
// those lists. The lists point into the document, so whatever replaces the document has to call
// index() before a lookup. resolve() is the one place that adds formats after loading; it appends
// at the end, so numbers already given to cells keep their meaning, and it remembers its answers
// in resolved_.
constexpr const char* kDefaultStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// XML booleans may be written as a digit or as a word, so both spellings of true count.
bool truthy(const char* v) { return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0; }

bool xf_wraps(pugi::xml_node xf) {
    const pugi::xml_node alignment = child_local(xf, "alignment");
    if (!alignment) return false;
    const pugi::xml_attribute w = attr_local(alignment, "wrapText");
    return w && truthy(w.value());
}

// Builds a text that is equal for formats that mean the same: prefixes are dropped and attributes
// sorted. For example, <x:xf fontId="1" borderId="0"/> gives "xf borderId=0 fontId=1{}".
void canonical_into(std::string& out, pugi::xml_node node, bool top) {
    out += local_name(node.name());
    std::vector<std::pair<std::string, std::string>> attrs;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = local_name(a.name());
        // applyAlignment is left out, so a candidate that resolve() marked with it still matches a
        // format that lacks the flag but is otherwise equal.
        if (top && (name == "applyAlignment")) continue;
        attrs.emplace_back(std::string(name), a.value());
    }
    std::sort(attrs.begin(), attrs.end());
    for (const auto& [k, v] : attrs) {
        out += ' ';
        out += k;
        out += '=';
        out += v;
    }
    out += '{';
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) canonical_into(out, c, false);
        else if (c.type() == pugi::node_pcdata) out += c.value();
    }
    out += '}';
}

}  // namespace

// Node handles belong to one document, so they cannot be copied; index() makes new ones for the
// copied XML. resolved_ holds only numbers, which stay right because the formats keep their order.
StyleTable& StyleTable::operator=(const StyleTable& other) {
    if (this == &other) return *this;
    doc_.reset(other.doc_);
    present_ = other.present_;
    dirty_ = other.dirty_;
    resolved_ = other.resolved_;
    index();
    return *this;
}

XmlResult StyleTable::load(std::string bytes) {
    XmlResult r = parse_xml(doc_, bytes, false);
    // A part that does not parse leaves an empty document and no formats, not the table that was
    // there before.
    if (!r) {
        doc_.reset();
        present_ = false;
        index();
        return r;
    }
    present_ = true;
    dirty_ = false;
    resolved_.clear();
    index();
    return r;
}

void StyleTable::create_default() {
    doc_.load_string(kDefaultStyles);
    present_ = true;
    dirty_ = true;
    resolved_.clear();
    index();
}

// Formats are numbered by counting xf elements only, so comments and other nodes between them do
// not shift the numbers. Without a root or a cellXfs element the lists stay empty, which resolve()
// handles.
void StyleTable::index() {
    xfs_.clear();
    wrap_.clear();
    canon_.clear();
    cell_xfs_ = {};
    const pugi::xml_node root = doc_.document_element();
    if (!root) return;
    cell_xfs_ = child_local(root, "cellXfs");
    if (!cell_xfs_) return;
    for (pugi::xml_node xf = cell_xfs_.first_child(); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || local_name(xf.name()) != "xf") continue;
        xfs_.push_back(xf);
        wrap_.push_back(xf_wraps(xf));
    }
}

std::string StyleTable::canonical(pugi::xml_node xf) const {
    std::string out;
    canonical_into(out, xf, true);
    return out;
}

// Tries the cheapest answer first: xf itself, then a remembered one, then an equal format in the
// table, and only then a new one. On a table with nothing loaded, resolve(5, true) creates the
// default, takes 5 as 0, finds that format 0 does not wrap and appends a wrapping copy, so it
// returns 1.
std::uint32_t StyleTable::resolve(std::uint32_t xf, bool wrap) {
    if (xfs_.empty()) {
        // No formats to build on: only the default exists, and it does not wrap.
        if (!wrap) return 0;
        if (!present_) {
            create_default();
        } else {
            pugi::xml_node root = doc_.document_element();
            if (!cell_xfs_) {
                const std::string prefix = prefix_of(root.name());
                // cellXfs follows cellStyleXfs (or what comes before it) in the schema's order.
                pugi::xml_node after;
                // The names run backwards through the schema's order, so the first one found is
                // the nearest element that may stand before cellXfs.
                for (const char* name : {"cellStyleXfs", "borders", "fills", "fonts", "numFmts"}) {
                    after = child_local(root, name);
                    if (after) break;
                }
                cell_xfs_ = after ? root.insert_child_after((prefix + "cellXfs").c_str(), after)
                                  : root.prepend_child((prefix + "cellXfs").c_str());
                cell_xfs_.append_attribute("count") = 0;
            }
            pugi::xml_node d = cell_xfs_.append_child((prefix_of(cell_xfs_.name()) + "xf").c_str());
            for (const char* name : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) d.append_attribute(name) = "0";
            dirty_ = true;
            // The new xf must be in xfs_ before valid() and the copy below use it; the count is
            // also taken from that list.
            index();
            if (pugi::xml_attribute c = cell_xfs_.attribute("count")) c = static_cast<unsigned>(xfs_.size());
        }
    }
    xf = valid(xf);
    if (wraps(xf) == wrap) return xf;
    if (auto it = resolved_.find({xf, wrap}); it != resolved_.end()) return it->second;

    // The wanted format: a copy of xf with wrapping switched.
    pugi::xml_document scratch;
    // The copy is made in a scratch document, so the workbook's XML stays untouched when an equal
    // format turns up.
    pugi::xml_node cand = scratch.append_copy(xfs_[xf]);
    const std::string prefix = prefix_of(cand.name());
    pugi::xml_node alignment = child_local(cand, "alignment");
    if (wrap) {
        // The schema puts alignment before the other children of an xf, so it goes first.
        if (!alignment) alignment = cand.prepend_child((prefix + "alignment").c_str());
        pugi::xml_attribute w = attr_local(alignment, "wrapText");
        if (!w) w = alignment.append_attribute("wrapText");
        w = "1";
        pugi::xml_attribute apply = cand.attribute("applyAlignment");
        if (!apply) apply = cand.append_attribute("applyAlignment");
        apply = "1";
    } else if (alignment) {
        alignment.remove_attribute(attr_local(alignment, "wrapText"));
        // An alignment left with nothing in it is removed, so that the result can match a format
        // that never had one.
        if (!alignment.first_attribute() && !alignment.first_child()) {
            cand.remove_child(alignment);
            cand.remove_attribute("applyAlignment");
        }
    }

    // The texts are made on the first real search. Later additions push to both lists, so the
    // sizes differ only after index() has cleared canon_.
    if (canon_.size() != xfs_.size()) {
        canon_.clear();
        for (pugi::xml_node n : xfs_) canon_.push_back(canonical(n));
    }
    const std::string want = canonical(cand);
    for (std::size_t i = 0; i < canon_.size(); ++i) {
        if (canon_[i] == want && wrap_[i] == wrap) {
            resolved_[{xf, wrap}] = static_cast<std::uint32_t>(i);
            return static_cast<std::uint32_t>(i);
        }
    }

    pugi::xml_node added = cell_xfs_.append_copy(cand);
    xfs_.push_back(added);
    wrap_.push_back(wrap);
    canon_.push_back(want);
    if (pugi::xml_attribute c = cell_xfs_.attribute("count")) c = static_cast<unsigned>(xfs_.size());
    dirty_ = true;
    const auto index = static_cast<std::uint32_t>(xfs_.size() - 1);
    resolved_[{xf, wrap}] = index;
    return index;
}

}  // namespace sorvik::platform::xlsx::detail

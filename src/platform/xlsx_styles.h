// The cell formats (cellXfs) of a workbook's styles part, as far as the .xlsx layer needs them:
// which formats wrap text, and a format equal to another but with wrapping on or off.
#pragma once

#include "platform/xlsx_xml.h"

#include <cstdint>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::platform::xlsx::detail {

class StyleTable {
public:
    StyleTable() = default;
    StyleTable(const StyleTable& other) { *this = other; }
    StyleTable& operator=(const StyleTable& other);

    // Reads a styles part. A part without cell formats is taken as having the default one.
    XmlResult load(std::string bytes);
    // The minimal styles part of a new workbook (one font, the two required fills, one border,
    // one cell format).
    void create_default();

    bool present() const { return present_; }
    bool dirty() const { return dirty_; }
    std::size_t count() const { return xfs_.size(); }
    bool wraps(std::uint32_t xf) const { return xf < wrap_.size() && wrap_[xf]; }

    // The format to write for a cell whose format is `xf` and that should (not) wrap text. An index
    // the table does not have counts as 0. May append a format (then dirty()).
    std::uint32_t resolve(std::uint32_t xf, bool wrap);
    // True when resolve(xf, wrap) only looks up a format the table has (it would change nothing).
    bool resolves_as_is(std::uint32_t xf, bool wrap) const {
        if (xfs_.empty()) return !wrap;
        xf = valid(xf);
        return wraps(xf) == wrap || resolved_.count({xf, wrap}) > 0;
    }
    // An index valid in this table (out-of-range ones become 0).
    std::uint32_t valid(std::uint32_t xf) const { return xf < xfs_.size() ? xf : 0; }

    std::string serialize() const { return document_to_string(doc_); }
    void mark_saved() { dirty_ = false; }

private:
    void index();
    std::string canonical(pugi::xml_node xf) const;

    pugi::xml_document doc_;
    pugi::xml_node cell_xfs_;
    std::vector<pugi::xml_node> xfs_;
    std::vector<bool> wrap_;
    mutable std::vector<std::string> canon_;  // filled on first need
    std::map<std::pair<std::uint32_t, bool>, std::uint32_t> resolved_;
    bool present_ = false;
    bool dirty_ = false;
};

}  // namespace sorvik::platform::xlsx::detail

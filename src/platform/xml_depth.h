// How deep the elements of a parsed XML tree nest, walked without recursion: the workbook and the
// Word layers both refuse a part past a fixed depth before any recursive walk of theirs meets it.
#pragma once

#include <pugixml.hpp>

namespace sorvik::platform {

// Whether an element lies deeper than `limit` levels below the document (its top-level elements,
// or a fragment's, being level 1).
bool nests_deeper_than(const pugi::xml_document& doc, int limit);

}  // namespace sorvik::platform

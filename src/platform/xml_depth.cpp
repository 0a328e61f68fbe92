#include "platform/xml_depth.h"

namespace sorvik::platform {

bool nests_deeper_than(const pugi::xml_document& doc, int limit) {
    // A walk in document order that counts the levels.
    int depth = 1;  // of n
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (depth > limit && n.type() == pugi::node_element) return true;
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (--depth == 0) return false;
        }
        if (n) n = n.next_sibling();
    }
    return false;
}

}  // namespace sorvik::platform

// Part names, relationships, content types and the sheet list of docProps/app.xml (see xlsx_package.h).
#include "platform/xlsx_package.h"

#include "platform/xlsx_xml.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvik::platform::xlsx::detail {

// Changes only the bytes A to Z, so the result does not depend on the locale and the bytes of
// UTF-8 characters pass through unchanged.
std::string fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The "/" before the suffix must be there, so ".../worksheet" matches "worksheet" but
// ".../myworksheet" does not. Since only the end is compared, types under different base addresses
// match alike.
bool type_is(const char* type, std::string_view suffix) {
    std::string_view t(type);
    return t.size() > suffix.size() && t.substr(t.size() - suffix.size()) == suffix &&
           t[t.size() - suffix.size() - 1] == '/';
}

std::string dir_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// An empty part name gives "_rels/.rels", the relationships of the package itself.
std::string rels_part_of(const std::string& part) {
    const std::string dir = dir_of(part);
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

// Splits the joined path at "/" and keeps the segments as a stack: "xl/worksheets/" with
// "../drawings/drawing1.xml" pushes xl and worksheets, drops worksheets at "..", and ends as
// "xl/drawings/drawing1.xml". Empty segments and "." are skipped, so doubled slashes do no harm.
std::string resolve_target(const std::string& base_dir, const std::string& target) {
    std::string path = (!target.empty() && target[0] == '/') ? target.substr(1) : base_dir + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            // Nothing is left to step out of, so the target would leave the package root.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// Never writes "..": from "xl/", "xl/styles.xml" becomes "styles.xml" and "docProps/app.xml"
// becomes "/docProps/app.xml". resolve_target turns both forms back into the part name. `base_dir`
// must end in "/", as dir_of gives it, or the relative form would start with a slash.
std::string relative_target(const std::string& base_dir, const std::string& part) {
    if (!base_dir.empty() && part.compare(0, base_dir.size(), base_dir) == 0) return part.substr(base_dir.size());
    return "/" + part;
}

// Looks for both the transitional and the strict namespace, on `root` only. The default namespace
// is passed over because it does not apply to attributes such as r:id.
std::string relationship_prefix(pugi::xml_node root) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name(a.name());
        if (name.substr(0, 6) == "xmlns:" &&
            (std::strcmp(a.value(), kRelNs) == 0 || std::strcmp(a.value(), kRelNsStrict) == 0))
            return std::string(name.substr(6));
    }
    return {};
}

// The colon is required, so a plain "id" attribute is not taken for the relationship id. A null
// attribute comes back when there is none.
pugi::xml_attribute sheet_rel_attr(pugi::xml_node sheet) {
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name(a.name());
        if (name.find(':') != std::string_view::npos && local_name(a.name()) == "id") return a;
    }
    return {};
}

std::string element_name(pugi::xml_node sibling_or_parent, const char* local) {
    return prefix_of(sibling_or_parent.name()) + local;
}

void remove_overrides(pugi::xml_node types, const std::set<std::string>& folded_parts) {
    for (pugi::xml_node o = types.first_child(); o;) {
        // Fetched before the removal, since a removed node can no longer be asked for its sibling.
        pugi::xml_node next = o.next_sibling();
        if (o.type() == pugi::node_element && local_name(o.name()) == "Override") {
            std::string name = o.attribute("PartName").value();
            // Part names in the file start with "/", while the names in `folded_parts` are
            // compared without it.
            if (!name.empty() && name[0] == '/') name.erase(0, 1);
            if (folded_parts.count(fold(name))) types.remove_child(o);
        }
        o = next;
    }
}

// `part` comes without its leading "/". An override found under the same folded name is left
// untouched, even if its content type differs from the one given.
void add_override(pugi::xml_node types, const std::string& part, const char* content_type) {
    const std::string wanted = fold("/" + part);
    for (pugi::xml_node o = types.first_child(); o; o = o.next_sibling())
        if (o.type() == pugi::node_element && local_name(o.name()) == "Override" &&
            fold(o.attribute("PartName").value()) == wanted)
            return;
    pugi::xml_node o = types.append_child(element_name(types, "Override").c_str());
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = content_type;
}

// The id is not compared with those already in `rels`, so the caller has to bring one that is free
// there.
void add_relationship(pugi::xml_node rels, const std::string& id, const char* type_suffix, const std::string& target) {
    pugi::xml_node r = rels.append_child(element_name(rels, "Relationship").c_str());
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = (std::string(kRelTypeBase) + type_suffix).c_str();
    r.append_attribute("Target") = target.c_str();
}

// Finds the sheets' group by its titles, not by its heading text, which varies with the language
// of the program that wrote the file. A group matches when it has as many titles as `old_names`,
// with the same names in the same order. True means that the document was changed and needs
// writing.
bool update_app_properties(pugi::xml_document& app, const QStringList& old_names, const QStringList& new_names) {
    pugi::xml_node root = app.document_element();
    pugi::xml_node heading = child_local(root, "HeadingPairs");
    pugi::xml_node titles = child_local(root, "TitlesOfParts");
    if (!titles) return false;
    pugi::xml_node title_vector = child_local(titles, "vector");
    std::vector<pugi::xml_node> title_nodes;
    for (pugi::xml_node t = title_vector.first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_element) title_nodes.push_back(t);

    // Heading pairs: (name, count) variants, each group naming `count` consecutive titles.
    std::vector<pugi::xml_node> variants;
    pugi::xml_node heading_vector = child_local(heading, "vector");
    for (pugi::xml_node v = heading_vector.first_child(); v; v = v.next_sibling())
        if (v.type() == pugi::node_element) variants.push_back(v);
    // Index of the current group's first title. With the counts 2 and 1, the first group covers
    // titles 0 and 1 and the second starts at 2.
    std::size_t offset = 0;
    for (std::size_t k = 0; k + 1 < variants.size(); k += 2) {
        // The count is the text of the element inside the variant; text that is no number reads as
        // 0.
        pugi::xml_node count_node = variants[k + 1].first_child();
        const long count = std::atol(count_node.child_value());
        // Counts that do not fit the titles make the later offsets meaningless, so the search
        // stops and the fallback below decides.
        if (count < 0 || offset + static_cast<std::size_t>(count) > title_nodes.size()) break;
        bool match = static_cast<qsizetype>(count) == old_names.size();
        for (long j = 0; match && j < count; ++j)
            match = QString::fromUtf8(title_nodes[offset + static_cast<std::size_t>(j)].child_value()) ==
                    old_names[static_cast<qsizetype>(j)];
        if (match) {
            pugi::xml_node templ = count > 0 ? title_nodes[offset] : pugi::xml_node();
            pugi::xml_node insert_after = offset > 0 ? title_nodes[offset - 1] : pugi::xml_node();
            for (long j = 0; j < count; ++j) title_vector.remove_child(title_nodes[offset + static_cast<std::size_t>(j)]);
            std::string tname = templ ? templ.name() : prefix_of(title_vector.name()) + "lpstr";
            for (const QString& n : new_names) {
                // Each new title goes after the one before it, which keeps the order of
                // `new_names` and leaves the other groups' titles in place. Only a group at the
                // very start has no predecessor and begins by prepending.
                pugi::xml_node t = insert_after ? title_vector.insert_child_after(tname.c_str(), insert_after)
                                                : title_vector.prepend_child(tname.c_str());
                t.text().set(n.toUtf8().constData());
                insert_after = t;
            }
            count_node.text().set(static_cast<long long>(new_names.size()));
            // The vector's size covers all groups: 3 titles of which 2 were sheets, with 3 new
            // names, make 3 - 2 + 3 = 4. The heading vector keeps its size, as no pair is added or
            // removed.
            const std::size_t total = title_nodes.size() - static_cast<std::size_t>(count) + static_cast<std::size_t>(new_names.size());
            if (pugi::xml_attribute size = title_vector.attribute("size")) size = static_cast<unsigned long long>(total);
            return true;
        }
        offset += static_cast<std::size_t>(count);
    }
    // A list that cannot be matched is dropped rather than left naming sheets that are gone.
    bool names_sheets = false;
    for (pugi::xml_node t : title_nodes)
        if (old_names.contains(QString::fromUtf8(t.child_value()))) names_sheets = true;
    // The titles name none of the old sheets, so nothing in them has become outdated.
    if (!names_sheets) return false;
    // Both go together, because the heading counts describe the titles.
    if (heading) root.remove_child(heading);
    root.remove_child(titles);
    return true;
}

}  // namespace sorvik::platform::xlsx::detail

// The package of a workbook as Open Packaging Conventions see it: part names and the folders
// they stand in, relationship targets resolved and made relative, the relationships and
// content-type overrides a save adds or drops, and the sheet names listed in docProps/app.xml.
// Works on names and pugixml documents only: which parts a workbook has and when they change is
// the workbook's (xlsx_workbook.h); reading and writing the zip is zip_archive.h's.
#pragma once

#include <QStringList>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

namespace sorvik::platform::xlsx::detail {

inline constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kRelNsStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr const char* kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kCtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// A part name in ASCII lower case: zip entry names of a package compare without regard to case.
std::string fold(std::string s);
// Whether a relationship type ends in "/" + suffix ("…/relationships/worksheet").
bool type_is(const char* type, std::string_view suffix);
// The folder of a part with its trailing "/", or "" at the package root.
std::string dir_of(const std::string& part);
// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string rels_part_of(const std::string& part);
// A relationship target as a part name: relative to `base_dir`, or absolute with a leading "/".
// Empty when it leaves the package root; the result is only ever a zip entry name.
std::string resolve_target(const std::string& base_dir, const std::string& target);
// A part as a target relative to `base_dir` when it lies below it, else absolute.
std::string relative_target(const std::string& base_dir, const std::string& part);
// The prefix (without colon) under which `root` declares the relationships namespace, or "".
std::string relationship_prefix(pugi::xml_node root);
// The r:id of a <sheet> element, whatever its prefix.
pugi::xml_attribute sheet_rel_attr(pugi::xml_node sheet);
// `local` with the namespace prefix of `sibling_or_parent`.
std::string element_name(pugi::xml_node sibling_or_parent, const char* local);

// Drops the content-type overrides of the parts named (folded) in `folded_parts`.
void remove_overrides(pugi::xml_node types, const std::set<std::string>& folded_parts);
// Adds an override for `part` unless one is there.
void add_override(pugi::xml_node types, const std::string& part, const char* content_type);
void add_relationship(pugi::xml_node rels, const std::string& id, const char* type_suffix, const std::string& target);
// docProps/app.xml lists the sheet names under its heading pairs; keep that list true.
// Returns false when the part should stay as it is.
bool update_app_properties(pugi::xml_document& app, const QStringList& old_names, const QStringList& new_names);

}  // namespace sorvik::platform::xlsx::detail

// The package side of the .docx layer: reading a .docx under limits, the blank document, the
// parts a document adds (pictures, settings, relationships), and the document's public calls
// that work on the whole package. Writing the package is docx_package_write.cpp's.
#include "platform/docx_internal.h"
#include "platform/docx_parts.h"
#include "platform/xml_pages.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace sorvik::platform::docx::detail {

namespace {

// The whitespace option keeps a blank text only where it is the sole child of its element, so a
// run text holding one space survives while indentation between elements is dropped. Asking for
// the doctype makes pugixml keep it as a node; without that flag it would be skipped silently and
// parse_part could not refuse it.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata_single;

// Part names inside the package: "word/document.xml" for a target "document.xml" of a
// relationship of "word/document.xml". Nothing when the target leaves the package.
std::optional<QString> resolve_target(const QString& source_part, const QString& target) {
    // Joins the target to the folder of the source part, then folds the segments one by one. From
    // "word/document.xml", "../media/a.png" becomes "word/../media/a.png" and ends as
    // "media/a.png"; "/word/styles.xml" starts at the package root and ignores the source part.
    QString path;
    if (target.startsWith('/')) {
        path = target.mid(1);
    } else {
        // The package's own relationships pass an empty source part: no slash is found, and the
        // target is taken from the root.
        const int slash = source_part.lastIndexOf('/');
        path = (slash >= 0 ? source_part.left(slash + 1) : QString()) + target;
    }
    QStringList out;
    for (const QString& seg : path.split('/')) {
        if (seg.isEmpty() || seg == ".") continue;
        if (seg == "..") {
            // A ".." with no folder left to drop would climb above the package root.
            if (out.isEmpty()) return std::nullopt;
            out.removeLast();
        } else {
            out.append(seg);
        }
    }
    if (out.isEmpty()) return std::nullopt;
    return out.join('/');
}

// "word/document.xml" gives "word/_rels/document.xml.rels". Without a slash lastIndexOf gives -1,
// so the left part is empty and the whole name follows "_rels/".
QString rels_part_of(const QString& part) {
    const int slash = part.lastIndexOf('/');
    return part.left(slash + 1) + "_rels/" + part.mid(slash + 1) + ".rels";
}

// The prefix that an element binds to a namespace on itself ("" for a default namespace).
std::optional<std::string> prefix_of(pugi::xml_node root, const char* ns) {
    // The attributes are tried in document order, and the first one that declares this namespace
    // decides. An ordinary attribute that merely holds the same text is passed over.
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.value(), ns) != 0) continue;
        const char* n = a.name();
        if (std::strcmp(n, "xmlns") == 0) return std::string();
        if (std::strncmp(n, "xmlns:", 6) == 0) return std::string(n + 6);
    }
    return std::nullopt;
}

// pugixml does not resolve namespaces: elements are found by their literal names, such as
// "w:body". Under another prefix each such lookup would miss and the document would look empty, so
// the part is refused instead.
void require_w_prefix(pugi::xml_node root, const QString& part) {
    const auto p = prefix_of(root, kWordNs);
    if (!p || *p != "w")
        throw DocxError(QStringLiteral("%1: the WordprocessingML namespace is not bound to the prefix \"w\" "
                                       "(Strict Open XML or an unusual writer); this file cannot be edited")
                            .arg(part));
}

// Adds the declaration only when the prefix has none yet, so it can be called for each picture; a
// second attribute of the same name would make the XML malformed.
void ensure_namespace(pugi::xml_node root, const char* prefix, const char* ns) {
    const std::string a = std::string("xmlns:") + prefix;
    if (!root.attribute(a.c_str())) root.append_attribute(a.c_str()) = ns;
}

}  // namespace

// The page pool is set before main (xml_pages.cpp); this call only keeps that file in every
// program that makes documents, where a static library would otherwise leave it out.
DocImpl::DocImpl() { use_xml_page_pool(); }

// zip_discard closes the archive without writing anything. The destructor body runs before the
// members are destroyed, so source_bytes, which the archive reads from, is still alive here. The
// pointer is null for a blank document and after a failed open.
DocImpl::~DocImpl() {
    if (source) zip_discard(source);
}

// Inflates one entry in blocks and tests each block against the entry limit, the declared size and
// the package total before keeping it. The total runs over the document's whole life, so a part
// read twice counts twice. Each way out after the entry is opened closes it.
QByteArray DocImpl::read_entry(const QString& name) const {
    // This lookup is case-sensitive, so callers holding a name from a relationship pass it through
    // actual_name first.
    zip_int64_t idx = zip_name_locate(source, to_utf8(name).c_str(), ZIP_FL_ENC_GUESS);
    if (idx < 0) throw DocxError(QStringLiteral("the package has no part %1").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(source, static_cast<zip_uint64_t>(idx), 0, &st);
    // Without a recorded size the entry limit stands in, and the test against the declared size
    // then adds nothing to the limit test. zip_stat_init cleared the valid flags, so a failed stat
    // ends here as well.
    const std::int64_t declared = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(st.size) : limits.entry_bytes;
    zip_file_t* f = zip_fopen_index(source, static_cast<zip_uint64_t>(idx), 0);
    if (!f) throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(name, QString::fromUtf8(zip_strerror(source))));
    QByteArray out;
    // Room for the declared size (within the limit) at once: a large body is not copied on every
    // growth of its buffer. A size that lies is still caught below.
    out.reserve(static_cast<qsizetype>(std::clamp<std::int64_t>(declared, 0, limits.entry_bytes)));
    char buf[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            const QString why = QString::fromUtf8(zip_file_strerror(f));
            zip_fclose(f);
            throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(name, why));
        }
        if (n == 0) break;
        // Bounded inflate: the stored size may lie, the bytes that come out do not.
        if (out.size() + n > limits.entry_bytes) {
            zip_fclose(f);
            throw DocxError(QStringLiteral("%1 inflates beyond %2 bytes").arg(name).arg(limits.entry_bytes));
        }
        // With 100 bytes declared and 90 read, a block of 20 is refused; a block of 10 reaches the
        // size exactly and passes.
        if (out.size() + n > declared) {
            zip_fclose(f);
            throw DocxError(QStringLiteral("%1 inflates beyond its declared size").arg(name));
        }
        // Counted block by block, so many parts that each keep within their own limit are still
        // stopped at the package total.
        inflated_bytes += n;
        if (inflated_bytes > limits.package_bytes) {
            zip_fclose(f);
            throw DocxError(QStringLiteral("the package inflates beyond %1 bytes").arg(limits.package_bytes));
        }
        out.append(buf, static_cast<qsizetype>(n));
    }
    if (zip_fclose(f) != 0) throw DocxError(QStringLiteral("%1 is damaged (checksum)").arg(name));
    return out;
}

// load_buffer copies the bytes, so callers may pass a temporary. The name serves only the error
// messages. The nesting check comes last because it needs a parsed tree.
void DocImpl::parse_part(pugi::xml_document& doc, const QByteArray& bytes, const QString& name) const {
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseOptions);
    if (!r)
        throw DocxError(QStringLiteral("%1 is not well-formed XML: %2").arg(name, QString::fromUtf8(r.description())));
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_doctype)
            throw DocxError(QStringLiteral("%1 declares a DTD, which a .docx never does").arg(name));
    if (!doc.document_element()) throw DocxError(QStringLiteral("%1 has no root element").arg(name));
    check_nesting(doc, name);
}

// The order matters: names can be looked up only once the entries are indexed, the main part's
// name gives that of its relationships, and these name the styles part. The content types must be
// parsed before the styles step, which may add an entry to them, and the style index needs the
// styles root.
void DocImpl::load_package() {
    open_source();
    index_entries();
    if (!has_part("[Content_Types].xml")) throw DocxError(QStringLiteral("not a .docx package: no [Content_Types].xml"));
    parse_part(content_types, read_entry(actual_name("[Content_Types].xml")), "[Content_Types].xml");
    load_main_part();
    load_document_rels();
    load_styles_part();

    // A template's main part saved as a document must carry the document content type,
    // or Word refuses the file for its extension.
    for (pugi::xml_node o : content_types.document_element().children("Override")) {
        // PartName is absolute while document_part is not: "/word/document.xml" is compared with
        // "/" plus "word/document.xml", both case-folded.
        if (folded(attr(o, "PartName")) == folded("/" + document_part) && attr(o, "ContentType") == kTemplateContentType)
            o.attribute("ContentType").set_value(kDocumentContentType);
    }
    index_styles();
}

// The archive reads straight from source_bytes: the 0 tells libzip not to free the buffer, and
// libzip makes no copy of it. The bytes must therefore stay unchanged for as long as the archive
// is open.
void DocImpl::open_source() {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(source_bytes.constData(), static_cast<zip_uint64_t>(source_bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        throw DocxError(QStringLiteral("cannot read the package"));
    }
    // ZIP_CHECKCONS asks libzip for stricter consistency checks of the archive while it opens.
    source = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        // After a failed open the source still belongs to the caller and must be freed here; after
        // a successful one the archive owns it.
        zip_source_free(src);
        zip_error_fini(&err);
        throw DocxError(QStringLiteral("not a .docx package (%1)").arg(why));
    }
    zip_error_fini(&err);
}

// Applies the limits to the sizes the archive declares, before anything is inflated. These sizes
// are only claims, so read_entry measures again what really comes out.
void DocImpl::index_entries() {
    const zip_int64_t count = zip_get_num_entries(source, 0);
    std::int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(source, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw DocxError(QStringLiteral("the package index is damaged"));
        const QString name = QString::fromUtf8(st.name);
        // An entry that declares no size passes here and is bounded when it is read.
        if (st.valid & ZIP_STAT_SIZE) {
            if (st.size > static_cast<zip_uint64_t>(limits.entry_bytes))
                throw DocxError(QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(limits.entry_bytes));
            // Duplicates are added to the total too, since they are skipped only further down. The
            // sum cannot run away: each addend is within the entry limit and the total is tested
            // after each step.
            total += static_cast<std::int64_t>(st.size);
            if (total > limits.package_bytes)
                throw DocxError(QStringLiteral("the package is larger than %1 bytes").arg(limits.package_bytes));
        }
        // Names are only keys here; nothing is ever extracted to disk.
        if (part_names.contains(folded(name))) continue;  // a duplicate name: the first one counts
        // The index kept is the position in the archive, which differs from the position in this
        // vector once a duplicate has been skipped. A name ending in a slash is a directory, and
        // -1 marks an unknown compression method.
        entries.push_back({name, static_cast<std::uint64_t>(i), name.endsWith('/'),
                           (st.valid & ZIP_STAT_COMP_METHOD) ? static_cast<int>(st.comp_method) : -1});
        part_names.insert(folded(name));
    }
}

// Also true for parts added since opening, such as pictures or a new settings part; those are not
// in the archive, so read_entry cannot deliver them.
bool DocImpl::has_part(const QString& name) const { return part_names.contains(folded(name)); }

// Part names are matched without regard to case, as the format says.
QString DocImpl::actual_name(const QString& name) const {
    // A linear search over the entries. A name that matches none comes back unchanged.
    for (const SourceEntry& e : entries)
        if (folded(e.name) == folded(name)) return e.name;
    return name;
}

// The main part is found through the package relationships, not by a fixed name, so a package may
// call it something other than "word/document.xml".
void DocImpl::load_main_part() {
    if (!has_part("_rels/.rels")) throw DocxError(QStringLiteral("not a .docx package: no _rels/.rels"));
    pugi::xml_document pkg_rels;
    parse_part(pkg_rels, read_entry(actual_name("_rels/.rels")), "_rels/.rels");
    std::optional<QString> main;
    for (pugi::xml_node r : pkg_rels.document_element().children("Relationship")) {
        // Comparing only the end of the type also accepts the relationship type of Strict Open
        // XML. Such a file then gets the clearer message of require_w_prefix instead of "no main
        // document part". The first internal match decides, even if its target does not resolve.
        if (attr(r, "Type").endsWith("/officeDocument") && attr(r, "TargetMode") != "External") {
            main = resolve_target(QString(), attr(r, "Target"));
            break;
        }
    }
    if (!main || !has_part(*main)) throw DocxError(QStringLiteral("not a .docx package: no main document part"));
    // From here on the name has the archive's own spelling, which read_entry needs.
    document_part = actual_name(*main);
    parse_part(document, read_entry(document_part), document_part);
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "w:document") != 0) throw DocxError(QStringLiteral("%1 is not a Word document").arg(document_part));
    require_w_prefix(root, document_part);
    // A missing body is created, so the body handle is valid after a successful load.
    body = root.child("w:body");
    if (!body) body = root.append_child("w:body");
}

// Loads the relationships of the main part, collects their ids for add_relationship and picks out
// the styles and settings parts. It relies on document_part being final.
void DocImpl::load_document_rels() {
    document_rels_part = rels_part_of(document_part);
    if (has_part(document_rels_part)) {
        document_rels_part = actual_name(document_rels_part);
        parse_part(document_rels, read_entry(document_rels_part), document_rels_part);
    } else {
        // An empty set is made in memory, so that add_relationship has a root to append to.
        document_rels.load_string(kEmptyRels, kParseOptions);
        rels_part_is_new = true;
    }
    for (pugi::xml_node r : document_rels.document_element().children("Relationship")) {
        const QString id = attr(r, "Id");
        rel_ids.insert(id);
        if (id.startsWith("rId")) {
            bool ok = false;
            // Ids rId1, rId7 and rIdX leave next_rel_number at 8: the last one has no number and
            // is only remembered in rel_ids.
            const int n = id.mid(3).toInt(&ok);
            if (ok && n >= next_rel_number) next_rel_number = n + 1;
        }
        // The name is set only when the target exists in the package, so a dangling relationship
        // is passed over and a later one may still serve. The first that resolves wins.
        if (attr(r, "Type") == kRelStyles && attr(r, "TargetMode") != "External" && styles_part.isEmpty()) {
            if (auto t = resolve_target(document_part, attr(r, "Target")); t && has_part(*t)) styles_part = actual_name(*t);
        }
        // The settings part is only located here; settings_root reads it on first use.
        if (attr(r, "Type") == kRelSettings && attr(r, "TargetMode") != "External" && settings_part.isEmpty()) {
            if (auto t = resolve_target(document_part, attr(r, "Target")); t && has_part(*t)) settings_part = actual_name(*t);
        }
    }
}

// Runs after load_document_rels, which sets styles_part and the ids that a new relationship must
// avoid.
void DocImpl::load_styles_part() {
    if (!styles_part.isEmpty()) {
        parse_part(styles, read_entry(styles_part), styles_part);
        if (std::strcmp(styles.document_element().name(), "w:styles") != 0)
            throw DocxError(QStringLiteral("%1 is not a styles part").arg(styles_part));
        require_w_prefix(styles.document_element(), styles_part);
    } else {
        // A package without styles: give it an empty styles part.
        styles.load_string(kEmptyStyles, kParseOptions);
        styles_part = document_part.left(document_part.lastIndexOf('/') + 1) + "styles.xml";
        // A part of that name which no usable relationship names as the styles would clash with
        // the new one, so the package is refused.
        if (has_part(styles_part)) throw DocxError(QStringLiteral("%1 exists but is not the styles part").arg(styles_part));
        styles_part_is_new = true;
        // The target is relative to the main part's folder: "word/styles.xml" is written as
        // "styles.xml".
        add_relationship(kRelStyles, styles_part.mid(styles_part.lastIndexOf('/') + 1));
        pugi::xml_node o = content_types.document_element().append_child("Override");
        set_attr(o, "PartName", "/" + styles_part);
        o.append_attribute("ContentType") = kStylesContentType;
        part_names.insert(folded(styles_part));
    }
    // A handle into the styles tree, valid for either branch; index_styles works from it.
    styles_root = styles.document_element();
}

// Fills the same state as load_package, but from built-in texts. The archive pointer stays null,
// and that is how settings_root, take_docpr_id and part_names recognise a blank document.
void DocImpl::load_blank() {
    auto load = [](pugi::xml_document& d, const char* xml) {
        if (!d.load_string(xml, kParseOptions)) throw DocxError(QStringLiteral("internal: blank part does not parse"));
    };
    load(content_types, kBlankContentTypes);
    load(document, kBlankDocument);
    load(styles, kBlankStyles);
    load(document_rels, kBlankDocumentRels);
    document_part = QStringLiteral("word/document.xml");
    styles_part = QStringLiteral("word/styles.xml");
    document_rels_part = QStringLiteral("word/_rels/document.xml.rels");
    body = document.document_element().child("w:body");
    styles_root = styles.document_element();
    // Only the name is set here; settings_root parses the blank settings when they are first asked
    // for.
    settings_part = QStringLiteral("word/settings.xml");
    // Written out by hand rather than read from the tree, so these ids and the next number must
    // agree with kBlankDocumentRels.
    rel_ids = {QStringLiteral("rId1"), QStringLiteral("rId2")};
    next_rel_number = 3;
    for (const char* n : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                          "word/settings.xml", "word/_rels/document.xml.rels"})
        part_names.insert(folded(QString::fromUtf8(n)));
    index_styles();
}

// Registers a picture in three places: its bytes in added_parts, its extension in the content
// types and its name in the relationships. The same bytes added twice give two parts.
QString DocImpl::add_image_part(const ImageInfo& info, const QByteArray& bytes) {
    const QString dir = document_part.left(document_part.lastIndexOf('/') + 1) + "media/";
    // image<k>.<ext> with a number that no media part of any extension uses yet.
    QString name;
    for (int k = 1;; ++k) {
        // The closing dot keeps "image1." from matching "image10.png", and leaving out the
        // extension makes image1.png block image1.jpeg as well. The stem is folded because
        // part_names holds folded names.
        const QString stem = folded(QStringLiteral("%1image%2.").arg(dir).arg(k));
        bool taken = false;
        for (const QString& n : part_names) taken = taken || n.startsWith(stem);
        if (taken) continue;
        name = QStringLiteral("%1image%2.%3").arg(dir).arg(k).arg(info.extension);
        break;
    }
    part_names.insert(folded(name));
    added_parts.emplace_back(name, bytes);

    pugi::xml_node types = content_types.document_element();
    bool known = false;
    // A Default entry covers every part with its extension, so one is needed only for the first
    // picture of a kind.
    for (pugi::xml_node d : types.children("Default"))
        if (attr(d, "Extension").toLower() == info.extension) known = true;
    if (!known) {
        pugi::xml_node d = types.prepend_child("Default");
        set_attr(d, "Extension", info.extension);
        set_attr(d, "ContentType", info.content_type);
    }

    // For "word/document.xml" the cut falls after "word/", which gives the target
    // "media/image1.png".
    const QString id = add_relationship(kRelImage, name.mid(document_part.lastIndexOf('/') + 1));
    ensure_namespace(document.document_element(), "r", kRelNs);
    ensure_namespace(document.document_element(), "wp", kWpNs);
    return id;
}

// Appends an internal relationship of the main part and returns its id. The target must be
// relative to that part's folder.
QString DocImpl::add_relationship(const char* type, const QString& target) {
    QString id;
    // The counter moves on at each try, so with rId3 taken and the counter at 3 the result is rId4
    // and the next try starts at 5.
    do { id = QStringLiteral("rId%1").arg(next_rel_number++); } while (rel_ids.contains(id));
    rel_ids.insert(id);
    pugi::xml_node r = document_rels.document_element().append_child("Relationship");
    set_attr(r, "Id", id);
    r.append_attribute("Type") = type;
    set_attr(r, "Target", target);
    return id;
}

// Returns the settings root, loading it once. There are three cases: the blank text for a blank
// document, the package's own part, or a new part registered in the relationships and content
// types.
pugi::xml_node DocImpl::settings_root() {
    if (settings_loaded) return settings.document_element();
    // load_blank has already named this part, so only its text is needed.
    if (!source) {
        if (!settings.load_string(kBlankSettings, kParseOptions)) throw DocxError(QStringLiteral("internal: blank part does not parse"));
    } else if (!settings_part.isEmpty()) {
        parse_part(settings, read_entry(settings_part), settings_part);
        if (std::strcmp(settings.document_element().name(), "w:settings") != 0)
            throw DocxError(QStringLiteral("%1 is not a settings part").arg(settings_part));
        require_w_prefix(settings.document_element(), settings_part);
    } else {
        // A package without settings gets a part of its own beside the main part.
        const QString dir = document_part.left(document_part.lastIndexOf('/') + 1);
        settings_part = dir + "settings.xml";
        // If "word/settings.xml" exists without a usable relationship, the new part becomes
        // settings1.xml, then settings2.xml and so on, and the existing one is left alone.
        for (int k = 1; part_names.contains(folded(settings_part)); ++k) settings_part = QStringLiteral("%1settings%2.xml").arg(dir).arg(k);
        part_names.insert(folded(settings_part));
        settings_part_is_new = true;
        if (!settings.load_string(kBlankSettings, kParseOptions)) throw DocxError(QStringLiteral("internal: blank part does not parse"));
        add_relationship(kRelSettings, settings_part.mid(dir.size()));
        pugi::xml_node o = content_types.document_element().append_child("Override");
        set_attr(o, "PartName", "/" + settings_part);
        o.append_attribute("ContentType") = kSettingsContentType;
    }
    // Set only at the end, so a settings part that fails to load is not taken for loaded by a
    // later call.
    settings_loaded = true;
    return settings.document_element();
}

// The first call searches for the highest id in use; later calls only count on. With 12 as the
// highest, the calls give 13, 14 and so on.
std::int64_t DocImpl::take_docpr_id() {
    if (next_docpr_id < 0) {
        // Drawing ids must not clash with the template's, in the body, headers, footers, notes
        // or comments.
        std::int64_t max_id = 0;
        for (pugi::xpath_node n : document.select_nodes("//wp:docPr"))
            max_id = std::max(max_id, attr_int(n.node(), "id").value_or(0));
        // The other parts are searched as text instead of being parsed. [^>]* keeps the match
        // inside one tag, so the id may follow other attributes.
        static const QRegularExpression re(QStringLiteral("docPr\\b[^>]*\\bid=\"(\\d+)\""));
        if (source) {
            for (const SourceEntry& e : entries) {
                // Matches names such as "word/header1.xml". Requiring ".xml" at the very end
                // leaves out "word/_rels/header1.xml.rels".
                static const QRegularExpression story(QStringLiteral("(header|footer|footnotes|endnotes|comments)[^/]*\\.xml$"));
                if (e.name == document_part || !story.match(e.name).hasMatch()) continue;
                // This read counts towards the package limit and can throw; the next id is then
                // still unset, and a later call searches again.
                const QString xml = QString::fromUtf8(read_entry(e.name));
                for (auto it = re.globalMatch(xml); it.hasNext();) max_id = std::max<std::int64_t>(max_id, it.next().captured(1).toLongLong());
            }
        }
        next_docpr_id = max_id + 1;
    }
    return next_docpr_id++;
}

}  // namespace sorvik::platform::docx::detail

namespace sorvik::platform::docx {

// what() returns the message as UTF-8.
DocxError::DocxError(const QString& message, int error_number)
    : std::runtime_error(message.toUtf8().toStdString()), error_number_(error_number) {}

// An inch is 914400 EMU or 1440 twips, hence 635 EMU to a twip: 12700 EMU, one point, gives 20.
// Halves round away from zero.
std::int64_t Length::to_twips() const { return static_cast<std::int64_t>(std::llround(static_cast<double>(emu) / 635.0)); }

// Components outside 0 to 255 are clamped, and each is padded to two digits: 255, 10, 300 gives
// "FF0AFF".
QString Rgb::hex() const {
    return QStringLiteral("%1%2%3")
        .arg(qBound(0, r, 255), 2, 16, QChar('0'))
        .arg(qBound(0, g, 255), 2, 16, QChar('0'))
        .arg(qBound(0, b, 255), 2, 16, QChar('0'))
        .toUpper();
}

Document::Document() : impl_(std::make_unique<detail::DocImpl>()) {}
// The special members are defaulted here, where DocImpl is a complete type, as unique_ptr needs in
// order to delete it. A moved-from document holds no DocImpl and may only be assigned to or
// destroyed.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::blank() {
    Document d;
    d.impl_->load_blank();
    return d;
}

Document Document::from_bytes(const QByteArray& bytes, const ReadLimits& limits) {
    if (bytes.size() > limits.package_bytes)
        throw DocxError(QStringLiteral("the package is larger than %1 bytes").arg(limits.package_bytes));
    Document d;
    // Limits and bytes must be in place before loading, which reads both. If loading throws, the
    // local document closes the archive again.
    d.impl_->limits = limits;
    d.impl_->source_bytes = bytes;
    d.impl_->load_package();
    return d;
}

Document Document::open(const QString& path, const ReadLimits& limits) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("%1 cannot be opened: %2").arg(path, f.errorString()));
    // Tested before reading, so that an oversized file is never brought into memory.
    if (f.size() > limits.package_bytes)
        throw DocxError(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limits.package_bytes));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
    try {
        // Errors from here name no file, so the handlers put its name, without the folder, in
        // front of the message.
        return from_bytes(bytes, limits);
    } catch (const DocxNestingError& e) {  // keeps its kind, which callers word for the user
        throw DocxNestingError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    } catch (const DocxError& e) {
        throw DocxError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

// Loading parses only the parts it needs; this goes through the remaining ones too, such as
// headers and notes, and throws at the first that fails. A blank document has no archive and
// nothing to check.
void Document::check_nesting_of_parts() const {
    if (!impl_->source) return;
    for (const auto& e : impl_->entries) {
        if (e.directory) continue;
        const QString name = e.name.toLower();
        // Parts are chosen by extension, so pictures and other binary entries are not inflated.
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")) &&
            !name.endsWith(QLatin1String(".vml")))
            continue;
        const QByteArray bytes = impl_->read_entry(e.name);
        pugi::xml_document doc;  // parsed without recursion; freed by its pages, not node by node
        const pugi::xml_parse_result r =
            doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), detail::kParseOptions);
        // A part copied as it is would reach the word processors that open the new document, and
        // some of them refuse a whole document for one part that is not XML.
        if (!r)
            throw DocxError(QStringLiteral("%1 is not well-formed XML: %2").arg(e.name, QString::fromUtf8(r.description())));
        detail::check_nesting(doc, e.name);
    }
}

// Lists the archive's entries in package order, directories included and duplicates once, then the
// parts made since opening, then the pictures. A new settings part appears only after
// settings_root has created it.
QStringList Document::part_names() const {
    QStringList out;
    if (impl_->source) {
        for (const auto& e : impl_->entries) out << e.name;
        if (impl_->styles_part_is_new) out << impl_->styles_part;
        if (impl_->rels_part_is_new) out << impl_->document_rels_part;
        if (impl_->settings_part_is_new) out << impl_->settings_part;
    } else {
        out << "[Content_Types].xml" << "_rels/.rels" << impl_->document_part << impl_->styles_part
            << impl_->settings_part << impl_->document_rels_part;
    }
    for (const auto& p : impl_->added_parts) out << p.first;
    return out;
}

}  // namespace sorvik::platform::docx

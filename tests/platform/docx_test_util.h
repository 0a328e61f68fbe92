// Helpers for tests of .docx output: the parts of a package as stored, their XML, the
// schema order of property elements (written out here from the format, independently of the
// writer), and python-docx as a reader.
#pragma once

#include "support/libreoffice.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace sorvik::test::docx_util {

// Both forms are kept because equal data can come from different compressed streams; only equal
// raw bytes show that an entry's stream is the same. The CRC is the one recorded in the package,
// taken over the uncompressed bytes.
struct StoredEntry {
    QByteArray data;        // uncompressed
    QByteArray raw;         // as stored (compressed)
    int method = 0;
    unsigned crc = 0;
};

// Every entry of a package by name, in package order.
inline std::vector<std::pair<QString, StoredEntry>> entries(const QByteArray& package) {
    std::vector<std::pair<QString, StoredEntry>> out;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 leaves ownership of the buffer with the caller, so libzip reads straight from
    // `package`, which must stay alive until the archive is discarded.
    zip_source_t* src = zip_source_buffer_create(package.constData(), static_cast<zip_uint64_t>(package.size()), 0, &err);
    // ZIP_CHECKCONS adds consistency checks on the archive's structure, so a package whose records
    // disagree fails to open instead of being listed.
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    zip_error_fini(&err);
    if (!z) {
        // An archive that opened owns its source, but after a failed open the source still belongs
        // to the caller and has to be freed here.
        if (src) zip_source_free(src);
        // The failure is recorded without ending the test, and the caller goes on with an empty
        // list.
        ADD_FAILURE() << "not a zip package";
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        StoredEntry e;
        e.method = st.comp_method;
        e.crc = st.crc;
        // The first pass reads the entry inflated, the second with ZIP_FL_COMPRESSED reads the
        // stored stream. An entry that cannot be opened in a pass leaves that array empty.
        for (int pass = 0; pass < 2; ++pass) {
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), pass == 0 ? 0 : ZIP_FL_COMPRESSED);
            QByteArray& target = pass == 0 ? e.data : e.raw;
            char buf[65536];
            zip_int64_t got = 0;
            while (f && (got = zip_fread(f, buf, sizeof buf)) > 0) target.append(buf, static_cast<qsizetype>(got));
            if (f) zip_fclose(f);
        }
        // The name belongs to the archive, so it is copied into a QString before the archive goes
        // away.
        out.emplace_back(QString::fromUtf8(st.name), e);
    }
    // Closes the archive without writing anything and releases the source it owns.
    zip_discard(z);
    return out;
}

// A zip package built from (name, bytes) pairs, in that order.
inline QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& parts) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out_src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close gives up the archive's reference to this source. The extra reference keeps the
    // finished bytes alive to be read back, and is dropped by zip_source_free at the end.
    zip_source_keep(out_src);
    zip_t* z = zip_open_from_source(out_src, ZIP_TRUNCATE, &err);
    // libzip reads the added buffers only when zip_close writes the package, so their bytes must
    // outlive the loop that adds them.
    std::vector<QByteArray> keep;
    keep.reserve(parts.size());
    for (const auto& [name, bytes] : parts) {
        keep.push_back(bytes);
        zip_source_t* s = zip_source_buffer(z, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // The package is written here; reading the source back any earlier would not yield the new
    // entries.
    zip_close(z);
    zip_source_open(out_src);
    QByteArray result;
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_source_read(out_src, buf, sizeof buf)) > 0) result.append(buf, static_cast<qsizetype>(n));
    zip_source_close(out_src);
    zip_source_free(out_src);
    zip_error_fini(&err);
    return result;
}

// Matches the full name exactly, with no leading slash, as in "word/document.xml". A missing part
// gives an empty array and no test failure, so a check that some text is absent passes for a
// mistyped name too. Each call unpacks the whole package.
inline QByteArray part(const QByteArray& package, const QString& name) {
    for (auto& [n, e] : entries(package))
        if (n == name) return e.data;
    return {};
}

// A parsed part; the document is kept in the holder.
inline pugi::xml_node xml(pugi::xml_document& holder, const QByteArray& bytes) {
    // The whitespace option keeps a blank text that is its element's only content, such as the
    // space in <w:t> </w:t>, and still drops the indentation between elements.
    const auto r = holder.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                      pugi::parse_default | pugi::parse_ws_pcdata_single);
    EXPECT_TRUE(r) << r.description();
    // The node is only a handle into `holder`, so it is valid no longer than the holder lives or
    // keeps this document.
    return holder.document_element();
}

// Schema sequences (ECMA-376, transitional), restricted to what matters here.
inline const std::map<std::string, std::vector<std::string>>& schema_orders() {
    // A name's position in its list is its rank in order_violations. Header and footer references
    // must stay the first two entries of w:sectPr, since that function treats rank 1 there as rank
    // 0. Names are compared as text, so the w: prefix is part of the match.
    static const std::map<std::string, std::vector<std::string>> orders = {
        {"w:pPr", {"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr", "w:widowControl",
                   "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs", "w:suppressAutoHyphens",
                   "w:kinsoku", "w:wordWrap", "w:overflowPunct", "w:topLinePunct", "w:autoSpaceDE",
                   "w:autoSpaceDN", "w:bidi", "w:adjustRightInd", "w:snapToGrid", "w:spacing", "w:ind",
                   "w:contextualSpacing", "w:mirrorIndents", "w:suppressOverlap", "w:jc", "w:textDirection",
                   "w:textAlignment", "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr",
                   "w:sectPr", "w:pPrChange"}},
        {"w:rPr", {"w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps", "w:strike",
                   "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint", "w:noProof", "w:snapToGrid",
                   "w:vanish", "w:webHidden", "w:color", "w:spacing", "w:w", "w:kern", "w:position", "w:sz",
                   "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr", "w:shd", "w:fitText", "w:vertAlign",
                   "w:rtl", "w:cs", "w:em", "w:lang", "w:eastAsianLayout", "w:specVanish", "w:oMath"}},
        {"w:pBdr", {"w:top", "w:left", "w:bottom", "w:right", "w:between", "w:bar"}},
        {"w:tblPr", {"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
                     "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders",
                     "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription"}},
        {"w:tcPr", {"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
                    "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark"}},
        {"w:tcBorders", {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV", "w:tl2br", "w:tr2bl"}},
        {"w:tcMar", {"w:top", "w:left", "w:bottom", "w:right"}},
        {"w:sectPr", {"w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr", "w:type", "w:pgSz",
                      "w:pgMar", "w:paperSrc", "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols",
                      "w:formProt", "w:vAlign", "w:noEndnote", "w:titlePg", "w:textDirection", "w:bidi",
                      "w:rtlGutter", "w:docGrid", "w:printerSettings"}},
        {"w:style", {"w:name", "w:aliases", "w:basedOn", "w:next", "w:link", "w:autoRedefine", "w:hidden",
                     "w:uiPriority", "w:semiHidden", "w:unhideWhenUsed", "w:qFormat", "w:locked", "w:personal",
                     "w:personalCompose", "w:personalReply", "w:rsid", "w:pPr", "w:rPr", "w:tblPr", "w:trPr",
                     "w:tcPr", "w:tblStylePr"}},
    };
    return orders;
}

// Every element below `root` whose children have a schema sequence above must hold them in
// that order (header and footer references of a sectPr may interleave). Returns the
// offending elements, described, and how many elements were checked.
inline QStringList order_violations(pugi::xml_node root, int* checked = nullptr) {
    // The walk visits what lies below `root` but not `root` itself, so a property element has to
    // be passed by way of its parent. A `checked` of 0 beside an empty list means that nothing was
    // examined.
    QStringList bad;
    int count = 0;
    // A local class cannot use the function's local variables, so the results are reached through
    // pointers set before the walk.
    struct Walker : pugi::xml_tree_walker {
        QStringList* bad;
        int* count;
        bool for_each(pugi::xml_node& n) override {
            const auto& orders = schema_orders();
            auto it = orders.find(n.name());
            if (it == orders.end()) return true;
            ++*count;
            int last = -1;
            QString seq;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                seq += QString::fromUtf8(c.name()) + " ";
                const auto& o = it->second;
                auto pos = std::find(o.begin(), o.end(), std::string(c.name()));
                // A child missing from the list is passed over without moving `last`, so the known
                // children around it are still compared with each other.
                if (pos == o.end()) continue;
                int idx = static_cast<int>(pos - o.begin());
                if (n.name() == std::string("w:sectPr") && idx == 1) idx = 0;  // header/footer refs
                // Equal ranks pass, which allows repeated elements. In a w:rPr holding w:color
                // (18) and then w:b (2), 2 < 18 is reported as "w:rPr: w:color w:b ". Only the
                // first misplaced child of an element is listed.
                if (idx < last) {
                    *bad << QString::fromUtf8(n.name()) + ": " + seq;
                    break;
                }
                last = idx;
            }
            return true;
        }
    } w;
    w.bad = &bad;
    w.count = &count;
    root.traverse(w);
    if (checked) *checked = count;
    return bad;
}

// Writes the bytes to a file in `dir` and returns its path.
inline QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to disk before another process opens the path.
    f.close();
    return path;
}

// Runs a python-docx script on a document given as bytes; the script gets the path as
// sys.argv[1] and `doc` already opened. Returns standard output; fails the test on error.
inline QString python_docx(const QByteArray& package, const QString& body) {
    // The directory and the document in it are deleted on return, so the script's printed output
    // is all that remains.
    QTemporaryDir dir;
    const QString path = write_file(dir, QStringLiteral("doc.docx"), package);
    // The body is appended to this prelude as it stands, so its top-level lines must start at
    // column 0. Setting stdout to UTF-8 lets scripts print text such as Korean whatever the
    // system's locale.
    const QString script = QStringLiteral(
                               "import sys, docx\n"
                               "from docx.shared import Emu\n"
                               "sys.stdout.reconfigure(encoding='utf-8')\n"
                               "doc = docx.Document(sys.argv[1])\n") +
                           body;
    bool ok = false;
    QString err;
    const QString out = run_system_python(script, {path}, &ok, &err);
    // A failed script marks the test as failed but does not stop it; whatever was printed is still
    // returned.
    EXPECT_TRUE(ok) << err.toStdString();
    return out;
}

}  // namespace sorvik::test::docx_util

// Word documents whose XML nests far deeper than any word processor writes, as a damaged file or
// a hostile one holds them: a shipped cover whose body starts with one deeply nested block.
// 100,000 levels pack into a few tens of kilobytes.
#pragma once

#include "platform/zip_archive.h"

#include <QFile>
#include <QString>
#include <string>

namespace sorvik::test {

enum class DeepKind {
    Hyperlinks,        // a paragraph of hyperlinks in hyperlinks around one run
    ContentControls,   // a paragraph of run-level content controls, each w:sdt/w:sdtContent
    Tables,            // a table in a cell of a table in a cell ..., each cell ending in a paragraph
};

inline const char* deep_kind_name(DeepKind kind) {
    switch (kind) {
        case DeepKind::Hyperlinks: return "hyperlinks";
        case DeepKind::ContentControls: return "content controls";
        case DeepKind::Tables: return "tables";
    }
    return "";
}

// The block nested `levels` times (levels of the kind: a hyperlink, a content control, a table).
inline std::string deep_block(DeepKind kind, int levels) {
    std::string open, close, inner;
    switch (kind) {
        case DeepKind::Hyperlinks:
            open = "<w:hyperlink w:anchor=\"a\">", close = "</w:hyperlink>";
            inner = "<w:r><w:t>deep</w:t></w:r>";
            break;
        case DeepKind::ContentControls:
            open = "<w:sdt><w:sdtContent>", close = "</w:sdtContent></w:sdt>";
            inner = "<w:r><w:t>deep</w:t></w:r>";
            break;
        case DeepKind::Tables:
            open = "<w:tbl><w:tr><w:tc>", close = "<w:p/></w:tc></w:tr></w:tbl>";
            inner = "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
            break;
    }
    std::string out;
    out.reserve((open.size() + close.size()) * static_cast<std::size_t>(levels) + inner.size() + 16);
    const bool in_paragraph = kind != DeepKind::Tables;
    if (in_paragraph) out += "<w:p>";
    for (int i = 0; i < levels; ++i) out += open;
    out += inner;
    for (int i = 0; i < levels; ++i) out += close;
    if (in_paragraph) out += "</w:p>";
    return out;
}

// Writes `target`: the package at `source` with the block put last in the body of its
// word/document.xml (before the body's own section properties), among the last paragraphs,
// where the opening of a cover looks for its page break. False when the source cannot be read
// or the target written.
inline bool write_deep_docx(const QString& source, const QString& target, DeepKind kind, int levels) {
    namespace zipio = platform::zipio;
    zipio::ZipReader reader;
    if (reader.open(source, std::int64_t{64} << 20)) return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    zipio::ZipWriter writer(out);
    for (const zipio::EntryInfo& e : reader.entries()) {
        std::string content;
        if (reader.read(e.name, std::int64_t{64} << 20, content)) return false;
        if (e.name == "word/document.xml") {
            const std::size_t end = content.rfind("</w:body>");
            if (end == std::string::npos) return false;
            const std::size_t sect = content.rfind("<w:sectPr", end);
            const std::size_t last_paragraph = content.rfind("</w:p>", end);
            const bool body_sect = sect != std::string::npos && (last_paragraph == std::string::npos || sect > last_paragraph);
            content.insert(body_sect ? sect : end, deep_block(kind, levels));
        }
        writer.add(e.name, std::move(content), 6);
    }
    return writer.finish();
}

// Writes `target`: the package at `source` with the block put last inside the root element of
// `part` (a header, the numbering: a part the program copies into a booklet without reading it).
// False when the source cannot be read, has no such part, or the target cannot be written.
inline bool write_deep_docx_part(const QString& source, const QString& target, const std::string& part, DeepKind kind,
                                 int levels) {
    namespace zipio = platform::zipio;
    zipio::ZipReader reader;
    if (reader.open(source, std::int64_t{64} << 20)) return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    zipio::ZipWriter writer(out);
    bool found = false;
    for (const zipio::EntryInfo& e : reader.entries()) {
        std::string content;
        if (reader.read(e.name, std::int64_t{64} << 20, content)) return false;
        if (e.name == part) {
            const std::size_t end = content.rfind("</");
            if (end == std::string::npos) return false;
            content.insert(end, deep_block(kind, levels));
            found = true;
        }
        writer.add(e.name, std::move(content), 6);
    }
    return writer.finish() && found;
}

}  // namespace sorvik::test

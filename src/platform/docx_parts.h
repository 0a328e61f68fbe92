// What the package files of the .docx layer share: parts serialised in chunks, the threaded
// deflate of a large body (docx_body_deflate.cpp), the blank parts of a new document
// (docx_blank_parts.cpp) and the folding of part names. Reading the package is docx_package.cpp's,
// writing it docx_package_write.cpp's.
#pragma once

#include "platform/docx_internal.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::platform::docx::detail {

// Part names compare without regard to case.
inline QString folded(const QString& name) { return name.toCaseFolded(); }

// Serialised XML in chunks of about 1 MiB: a large body never needs one growing buffer
// (whose every doubling copies it and touches fresh memory).
struct Chunks {
    std::vector<std::string> parts;
    // The parts are a raw deflate stream of `size` bytes of XML with checksum `crc`.
    bool deflated = false;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::string& take(std::string s) {
        parts.push_back(std::move(s));
        return parts.back();
    }
};

// The document serialised in chunks.
Chunks serialise(const pugi::xml_document& doc);
// One chunk holding `s`.
Chunks single(std::string s);

// The deflate level of the rewritten parts: a booklet body is megabytes of repetitive XML, which
// the fastest level still packs about tenfold, in a third of the time of the default level.
constexpr int kDeflateLevel = 1;

// The main part with a large body, deflated: the body's elements are written in runs on several
// threads at once (writing only reads the tree), each run deflated as it is written into a piece
// of one stream, the text before the body's elements in the first run and the text after them in
// the last. That text is the part written with the body's elements replaced by a mark: the
// content is the same bytes as one whole save. There are a few runs a thread, of about equal size
// (weighed by a sample of the elements), taken in order by the threads as they come free, so that
// none keeps its thread busy long after the others are done; each is primed with the text just
// before it. An element of many children (an answer table of a thousand rows) is written as its
// start tag, its children and its end tag. Nothing when the body is too small for threads.
std::optional<Chunks> deflate_document(const pugi::xml_document& doc, pugi::xml_node body);

// The parts of a blank document, and the empty parts given to a package that lacks them.
extern const char* const kBlankContentTypes;
extern const char* const kBlankPackageRels;
extern const char* const kBlankDocumentRels;
extern const char* const kBlankDocument;
extern const char* const kBlankStyles;
extern const char* const kBlankSettings;
extern const char* const kEmptyStyles;
extern const char* const kEmptyRels;

}  // namespace sorvik::platform::docx::detail

// The package side of the .docx layer: reading a .docx under limits, the blank document,
// and writing a package in which untouched parts keep their stored bytes.
#include "platform/docx_internal.h"
#include "platform/thread_share.h"
#include "platform/xml_pages.h"

#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace sorvik::platform::docx::detail {

namespace {

constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata_single;

QString folded(const QString& name) { return name.toCaseFolded(); }

// Part names inside the package: "word/document.xml" for a target "document.xml" of a
// relationship of "word/document.xml". Nothing when the target leaves the package.
std::optional<QString> resolve_target(const QString& source_part, const QString& target) {
    QString path;
    if (target.startsWith('/')) {
        path = target.mid(1);
    } else {
        const int slash = source_part.lastIndexOf('/');
        path = (slash >= 0 ? source_part.left(slash + 1) : QString()) + target;
    }
    QStringList out;
    for (const QString& seg : path.split('/')) {
        if (seg.isEmpty() || seg == ".") continue;
        if (seg == "..") {
            if (out.isEmpty()) return std::nullopt;
            out.removeLast();
        } else {
            out.append(seg);
        }
    }
    if (out.isEmpty()) return std::nullopt;
    return out.join('/');
}

QString rels_part_of(const QString& part) {
    const int slash = part.lastIndexOf('/');
    return part.left(slash + 1) + "_rels/" + part.mid(slash + 1) + ".rels";
}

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

struct ChunkWriter : pugi::xml_writer {
    static constexpr size_t kChunk = 1 << 20;
    Chunks out;
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            if (out.parts.empty() || out.parts.back().size() >= kChunk) {
                out.parts.emplace_back();
                out.parts.back().reserve(kChunk);
            }
            std::string& last = out.parts.back();
            const size_t n = std::min(size, kChunk - last.size());
            last.append(p, n);
            p += n;
            size -= n;
        }
    }
};

Chunks serialise(const pugi::xml_document& doc) {
    ChunkWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

// The deflate level of the rewritten parts: a booklet body is megabytes of repetitive XML, which
// the fastest level still packs about tenfold, in a third of the time of the default level.
constexpr int kDeflateLevel = 1;

// Serialised XML deflated as it comes, through one buffer used again and again, so the text is
// never held whole: one piece of a raw deflate stream that ends on a byte boundary, or the
// stream's end.
class DeflatingWriter : public pugi::xml_writer {
public:
    // A piece after the first is primed with the text just before it (what the inflater holds
    // when it gets there), so that it packs nearly as well as one whole stream would.
    explicit DeflatingWriter(std::string_view dictionary = {}) {
        ok_ = deflateInit2(&zs_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        if (ok_ && !dictionary.empty())
            ok_ = deflateSetDictionary(&zs_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                       static_cast<uInt>(dictionary.size())) == Z_OK;
        pending_.reserve(kBuffer);
    }
    ~DeflatingWriter() override { deflateEnd(&zs_); }
    DeflatingWriter(const DeflatingWriter&) = delete;
    DeflatingWriter& operator=(const DeflatingWriter&) = delete;

    void write(const void* data, size_t size) override {
        pending_.append(static_cast<const char*>(data), size);
        if (pending_.size() >= kBuffer) push(Z_NO_FLUSH);
    }
    // Ends the piece; false when deflate failed on the way.
    bool finish(bool last) {
        push(last ? Z_FINISH : Z_SYNC_FLUSH);
        return ok_ && (!last || ended_);
    }
    // Starts the next piece with the memory of this one (fresh memory is dear): what was deflated
    // so far is taken out first.
    void restart(std::string_view dictionary) {
        out_.clear();
        crc_ = 0;
        size_ = 0;
        ended_ = false;
        ok_ = ok_ && deflateReset(&zs_) == Z_OK;
        if (ok_ && !dictionary.empty())
            ok_ = deflateSetDictionary(&zs_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                       static_cast<uInt>(dictionary.size())) == Z_OK;
    }
    std::string& stream() { return out_; }
    std::uint32_t crc() const { return crc_; }
    std::uint64_t size() const { return size_; }

private:
    static constexpr std::size_t kBuffer = 64 * 1024;

    void push(int flush) {
        crc_ = static_cast<std::uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(pending_.data()), pending_.size()));
        size_ += pending_.size();
        zs_.next_in = reinterpret_cast<Bytef*>(pending_.data());
        zs_.avail_in = static_cast<uInt>(pending_.size());
        while (ok_) {
            const std::size_t had = out_.size();
            out_.resize(had + 64 * 1024);
            zs_.next_out = reinterpret_cast<Bytef*>(out_.data() + had);
            zs_.avail_out = 64 * 1024;
            const int rc = deflate(&zs_, flush);
            out_.resize(out_.size() - zs_.avail_out);
            if (rc == Z_STREAM_ERROR) ok_ = false;
            if (rc == Z_STREAM_END) ended_ = true;
            if (zs_.avail_out != 0) break;
        }
        pending_.clear();
    }

    z_stream zs_{};
    bool ok_ = false;
    bool ended_ = false;
    std::string pending_;
    std::string out_;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

// A copy of `element` under `parent` with its name and attributes and, for its children, only
// the text `mark`: printed, it shows where the children's text goes.
void append_marked_copy(pugi::xml_node parent, pugi::xml_node element, const char* mark) {
    pugi::xml_node copy = parent.append_child(element.name());
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) copy.append_copy(a);
    copy.append_child(pugi::node_pcdata).set_value(mark);
}

// The printed text before the mark and after it. Nothing when the mark turns up anywhere but
// where it was put (once).
std::optional<std::pair<std::string, std::string>> split_at_mark(const std::string& text, const char* mark) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos || text.find(mark, at + 1) != std::string::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + std::strlen(mark))};
}

// The text of an element without its children: its start tag and its end tag, printed as a
// whole save prints them.
std::optional<std::pair<std::string, std::string>> element_frame(pugi::xml_node element, const char* mark) {
    pugi::xml_document frame;
    append_marked_copy(frame, element, mark);
    struct : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } w;
    frame.first_child().print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return split_at_mark(w.text, mark);
}

// About how many bytes the subtree prints to: enough to share the printing out evenly.
std::size_t printed_weight(pugi::xml_node node) {
    std::size_t w = 0;
    for (pugi::xml_node n = node; n;) {
        if (n.type() == pugi::node_pcdata) {
            w += std::strlen(n.value());
        } else {
            w += 16;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) w += 16;
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node && !n.next_sibling()) n = n.parent();
        if (n == node) break;
        n = n.next_sibling();
    }
    return w;
}

// What pugixml prints, appended to a string.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The main part with a large body, deflated: the body's elements are written in runs on several
// threads at once (writing only reads the tree), each run deflated as it is written into a piece
// of one stream, the text before the body's elements in the first run and the text after them in
// the last. That text is the part written with the body's elements replaced by a mark: the
// content is the same bytes as one whole save. There are a few runs a thread, of about equal size
// (weighed by a sample of the elements), taken in order by the threads as they come free, so that
// none keeps its thread busy long after the others are done; each is primed with the text just
// before it. An element of many children (an answer table of a thousand rows) is written as its
// start tag, its children and its end tag. Nothing when the body is too small for threads.
std::optional<Chunks> deflate_document(const pugi::xml_document& doc, pugi::xml_node body) {
    constexpr std::size_t kPerThread = 500;  // body elements below which a thread is not worth it
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) items.push_back(c);
    const std::size_t threads = std::min<std::size_t>({shared_worker_count() + 1, 8, items.size() / kPerThread});
    if (threads < 2 || body.root() != doc.root() || body.parent().parent() != doc.root()) return std::nullopt;

    static const char kMark[] = "#body-elements#";
    pugi::xml_document frame;
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
        if (top != body.parent()) {
            frame.append_copy(top);
            continue;
        }
        pugi::xml_node root = frame.append_child(top.name());
        for (pugi::xml_attribute a = top.first_attribute(); a; a = a.next_attribute()) root.append_copy(a);
        for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling()) {
            if (c != body) {
                root.append_copy(c);
                continue;
            }
            append_marked_copy(root, c, kMark);
        }
    }
    std::string whole;
    {
        ChunkWriter w;
        frame.save(w, "", pugi::format_raw, pugi::encoding_utf8);
        for (const std::string& part : w.out.parts) whole += part;
    }
    const std::optional<std::pair<std::string, std::string>> outline = split_at_mark(whole, kMark);
    if (!outline) return std::nullopt;

    // What the runs print, in order: whole elements, or the tags of an element split up. Only
    // tables and the like are counted: a paragraph's runs are never that many, and looking at
    // every paragraph's children costs a walk over much of the tree.
    // An item is small (a large body has tens of thousands, in fresh memory), the few tags lie
    // apart.
    std::vector<std::string> tags_of_split;
    struct Item {
        pugi::xml_node node;  // null for a tag
        std::size_t tag = 0;  // then its place in tags_of_split
    };
    constexpr std::size_t kSplitChildren = 64;
    std::vector<Item> order;
    order.reserve(2 * items.size());  // room for split elements' children; what is not used is not touched
    const auto tag = [&](std::string text) {
        tags_of_split.push_back(std::move(text));
        return Item{{}, tags_of_split.size() - 1};
    };
    for (pugi::xml_node item : items) {
        std::optional<std::pair<std::string, std::string>> tags;
        if (item.type() == pugi::node_element && std::strcmp(item.name(), "w:p") != 0) {
            std::size_t children = 0;
            for (pugi::xml_node c = item.first_child(); c && children <= kSplitChildren; c = c.next_sibling()) ++children;
            if (children > kSplitChildren) tags = element_frame(item, kMark);
        }
        if (!tags) {
            order.push_back({item});
            continue;
        }
        order.push_back(tag(std::move(tags->first)));
        for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) order.push_back({c});
        order.push_back(tag(std::move(tags->second)));
    }

    // One element in kSampled is weighed and stands for the ones after it (neighbours are alike:
    // an answer table's rows lie together), a slice at a time as the threads come free.
    constexpr std::size_t kSampled = 8;
    constexpr std::size_t kWeighedTogether = 512;
    std::vector<std::size_t> weights(order.size(), 0);
    std::atomic<std::size_t> next_item{0};
    run_on_threads(threads, [&](std::size_t) {
        for (std::size_t from = next_item.fetch_add(kWeighedTogether); from < order.size();
             from = next_item.fetch_add(kWeighedTogether))
            for (std::size_t i = from, to = std::min(order.size(), from + kWeighedTogether); i < to; i += kSampled)
                if (order[i].node) weights[i] = printed_weight(order[i].node) * kSampled;
    });
    std::size_t total = 0;
    for (std::size_t w : weights) total += w;
    constexpr std::size_t kRunsPerThread = 4;
    const std::size_t runs = std::min(threads * kRunsPerThread, std::max<std::size_t>(order.size() / 64, 1));
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0, sum = 0; i < order.size() && bounds.size() < runs; sum += weights[i++])
        if (i > bounds.back() && sum >= total * bounds.size() / runs) bounds.push_back(i);
    const std::size_t pieces = bounds.size();
    bounds.push_back(order.size());

    constexpr std::size_t kPrimed = 4096;  // the text a piece is primed with
    // A deflater serves the pieces one after another: at most one a thread is ever made.
    std::mutex free_mutex;
    std::vector<std::unique_ptr<DeflatingWriter>> free_writers;
    struct Piece {
        std::string stream;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        bool done = false;
    };
    std::vector<Piece> made(pieces);
    run_on_threads(pieces, [&](std::size_t r) {
        std::unique_ptr<DeflatingWriter> writer;
        {
            std::lock_guard lock(free_mutex);
            if (!free_writers.empty()) {
                writer = std::move(free_writers.back());
                free_writers.pop_back();
            }
        }
        try {
            std::string before;
            for (std::size_t i = bounds[r]; i > 0 && before.size() < kPrimed; --i) {
                StringWriter w;
                if (order[i - 1].node)
                    order[i - 1].node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
                else
                    w.text = tags_of_split[order[i - 1].tag];
                before.insert(0, w.text);
            }
            if (r > 0 && before.size() < kPrimed) before.insert(0, outline->first);
            const std::size_t primed = std::min(before.size(), kPrimed);
            const std::string_view dictionary = std::string_view(before).substr(before.size() - primed);
            if (writer)
                writer->restart(dictionary);
            else
                writer = std::make_unique<DeflatingWriter>(dictionary);
            DeflatingWriter& w = *writer;
            if (r == 0) w.write(outline->first.data(), outline->first.size());
            for (std::size_t i = bounds[r]; i < bounds[r + 1]; ++i) {
                if (order[i].node)
                    order[i].node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
                else
                    w.write(tags_of_split[order[i].tag].data(), tags_of_split[order[i].tag].size());
            }
            if (r + 1 == pieces) w.write(outline->second.data(), outline->second.size());
            made[r].done = w.finish(r + 1 == pieces);
            made[r].stream = std::move(w.stream());
            made[r].crc = w.crc();
            made[r].size = w.size();
        } catch (const std::bad_alloc&) {
            made[r].done = false;  // the part is then written in one plain save, which reports the failure
        }
        if (writer) {
            std::lock_guard lock(free_mutex);
            free_writers.push_back(std::move(writer));
        }
    });
    for (const Piece& p : made)
        if (!p.done) return std::nullopt;

    Chunks out;
    out.deflated = true;
    out.crc = made[0].crc;
    out.size = made[0].size;
    for (std::size_t r = 1; r < pieces; ++r) {
        out.crc = static_cast<std::uint32_t>(crc32_combine(out.crc, made[r].crc, static_cast<z_off_t>(made[r].size)));
        out.size += made[r].size;
    }
    for (Piece& p : made) out.take(std::move(p.stream));
    return out;
}

// A libzip source of a stream deflated beforehand: its state tells libzip the method, both sizes
// and the checksum, so the bytes are written as they are, neither inflated nor deflated again.
struct DeflatedSource {
    const Chunks* chunks = nullptr;
    std::size_t part = 0;
    std::size_t offset = 0;
    zip_error_t error{};
};

zip_int64_t deflated_source_call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<DeflatedSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        s->part = 0;
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t given = 0;
        auto* to = static_cast<char*>(data);
        while (given < length && s->part < s->chunks->parts.size()) {
            const std::string& p = s->chunks->parts[s->part];
            const std::size_t n = std::min<std::size_t>(p.size() - s->offset, length - given);
            std::memcpy(to + given, p.data() + s->offset, n);
            given += n;
            s->offset += n;
            if (s->offset == p.size()) {
                ++s->part;
                s->offset = 0;
            }
        }
        return static_cast<zip_int64_t>(given);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&s->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        std::uint64_t stored = 0;
        for (const std::string& p : s->chunks->parts) stored += p.size();
        st->size = s->chunks->size;
        st->comp_size = stored;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->chunks->crc;
        st->encryption_method = ZIP_EM_NONE;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The chunks must live until the archive is closed.
zip_source_t* deflated_source(zip_t* archive, const Chunks& chunks) {
    auto* state = new DeflatedSource;
    state->chunks = &chunks;
    zip_error_init(&state->error);
    zip_source_t* s = zip_source_function(archive, deflated_source_call, state);
    if (!s) {
        zip_error_fini(&state->error);
        delete state;
    }
    return s;
}

Chunks single(std::string s) {
    Chunks c;
    c.take(std::move(s));
    return c;
}

const char* const kBlankContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
    R"(</Types>)";

const char* const kBlankPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char* const kBlankDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(</Relationships>)";

const char* const kBlankDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
    R"(<w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
    R"(<w:cols w:space="720"/><w:docGrid w:linePitch="360"/></w:sectPr></w:body></w:document>)";

const char* const kBlankStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="Calibri" w:eastAsia="Malgun Gothic" w:hAnsi="Calibri" w:cs="Times New Roman"/>)"
    R"(<w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-US" w:eastAsia="ko-KR" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>)"
    R"(<w:spacing w:before="240" w:after="0"/><w:outlineLvl w:val="0"/></w:pPr>)"
    R"(<w:rPr><w:color w:val="2F5496"/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>)"
    R"(<w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:unhideWhenUsed/><w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>)"
    R"(<w:spacing w:before="40" w:after="0"/><w:outlineLvl w:val="1"/></w:pPr>)"
    R"(<w:rPr><w:color w:val="2F5496"/><w:sz w:val="26"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/>)"
    R"(<w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/>)"
    R"(<w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar>)"
    R"(<w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/>)"
    R"(<w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
    R"(</w:styles>)";

const char* const kBlankSettings =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:defaultTabStop w:val="720"/><w:characterSpacingControl w:val="doNotCompress"/><w:compat>)"
    R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
    R"(</w:compat></w:settings>)";

const char* const kEmptyStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)";

const char* const kEmptyRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";

// The prefix that an element binds to a namespace on itself ("" for a default namespace).
std::optional<std::string> prefix_of(pugi::xml_node root, const char* ns) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.value(), ns) != 0) continue;
        const char* n = a.name();
        if (std::strcmp(n, "xmlns") == 0) return std::string();
        if (std::strncmp(n, "xmlns:", 6) == 0) return std::string(n + 6);
    }
    return std::nullopt;
}

void require_w_prefix(pugi::xml_node root, const QString& part) {
    const auto p = prefix_of(root, kWordNs);
    if (!p || *p != "w")
        throw DocxError(QStringLiteral("%1: the WordprocessingML namespace is not bound to the prefix \"w\" "
                                       "(Strict Open XML or an unusual writer); this file cannot be edited")
                            .arg(part));
}

void ensure_namespace(pugi::xml_node root, const char* prefix, const char* ns) {
    const std::string a = std::string("xmlns:") + prefix;
    if (!root.attribute(a.c_str())) root.append_attribute(a.c_str()) = ns;
}

}  // namespace

// The page pool is set before main (xml_pages.cpp); this call only keeps that file in every
// program that makes documents, where a static library would otherwise leave it out.
DocImpl::DocImpl() { use_xml_page_pool(); }

DocImpl::~DocImpl() {
    if (source) zip_discard(source);
}

QByteArray DocImpl::read_entry(const QString& name) const {
    zip_int64_t idx = zip_name_locate(source, to_utf8(name).c_str(), ZIP_FL_ENC_GUESS);
    if (idx < 0) throw DocxError(QStringLiteral("the package has no part %1").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(source, static_cast<zip_uint64_t>(idx), 0, &st);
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
        if (out.size() + n > declared) {
            zip_fclose(f);
            throw DocxError(QStringLiteral("%1 inflates beyond its declared size").arg(name));
        }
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

void DocImpl::load_package() {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(source_bytes.constData(), static_cast<zip_uint64_t>(source_bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        throw DocxError(QStringLiteral("cannot read the package"));
    }
    source = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!source) {
        const QString why = QString::fromUtf8(zip_error_strerror(&err));
        zip_source_free(src);
        zip_error_fini(&err);
        throw DocxError(QStringLiteral("not a .docx package (%1)").arg(why));
    }
    zip_error_fini(&err);

    const zip_int64_t count = zip_get_num_entries(source, 0);
    std::int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(source, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw DocxError(QStringLiteral("the package index is damaged"));
        const QString name = QString::fromUtf8(st.name);
        if (st.valid & ZIP_STAT_SIZE) {
            if (st.size > static_cast<zip_uint64_t>(limits.entry_bytes))
                throw DocxError(QStringLiteral("%1 is larger than %2 bytes").arg(name).arg(limits.entry_bytes));
            total += static_cast<std::int64_t>(st.size);
            if (total > limits.package_bytes)
                throw DocxError(QStringLiteral("the package is larger than %1 bytes").arg(limits.package_bytes));
        }
        // Names are only keys here; nothing is ever extracted to disk.
        if (part_names.contains(folded(name))) continue;  // a duplicate name: the first one counts
        entries.push_back({name, static_cast<std::uint64_t>(i), name.endsWith('/'),
                           (st.valid & ZIP_STAT_COMP_METHOD) ? static_cast<int>(st.comp_method) : -1});
        part_names.insert(folded(name));
    }

    auto has_part = [&](const QString& n) { return part_names.contains(folded(n)); };
    // Part names are matched without regard to case, as the format says.
    auto actual_name = [&](const QString& n) {
        for (const SourceEntry& e : entries)
            if (folded(e.name) == folded(n)) return e.name;
        return n;
    };

    if (!has_part("[Content_Types].xml")) throw DocxError(QStringLiteral("not a .docx package: no [Content_Types].xml"));
    parse_part(content_types, read_entry(actual_name("[Content_Types].xml")), "[Content_Types].xml");

    if (!has_part("_rels/.rels")) throw DocxError(QStringLiteral("not a .docx package: no _rels/.rels"));
    pugi::xml_document pkg_rels;
    parse_part(pkg_rels, read_entry(actual_name("_rels/.rels")), "_rels/.rels");
    std::optional<QString> main;
    for (pugi::xml_node r : pkg_rels.document_element().children("Relationship")) {
        if (attr(r, "Type").endsWith("/officeDocument") && attr(r, "TargetMode") != "External") {
            main = resolve_target(QString(), attr(r, "Target"));
            break;
        }
    }
    if (!main || !has_part(*main)) throw DocxError(QStringLiteral("not a .docx package: no main document part"));
    document_part = actual_name(*main);
    parse_part(document, read_entry(document_part), document_part);
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "w:document") != 0) throw DocxError(QStringLiteral("%1 is not a Word document").arg(document_part));
    require_w_prefix(root, document_part);
    body = root.child("w:body");
    if (!body) body = root.append_child("w:body");

    document_rels_part = rels_part_of(document_part);
    if (has_part(document_rels_part)) {
        document_rels_part = actual_name(document_rels_part);
        parse_part(document_rels, read_entry(document_rels_part), document_rels_part);
    } else {
        document_rels.load_string(kEmptyRels, kParseOptions);
        rels_part_is_new = true;
    }
    for (pugi::xml_node r : document_rels.document_element().children("Relationship")) {
        const QString id = attr(r, "Id");
        rel_ids.insert(id);
        if (id.startsWith("rId")) {
            bool ok = false;
            const int n = id.mid(3).toInt(&ok);
            if (ok && n >= next_rel_number) next_rel_number = n + 1;
        }
        if (attr(r, "Type") == kRelStyles && attr(r, "TargetMode") != "External" && styles_part.isEmpty()) {
            if (auto t = resolve_target(document_part, attr(r, "Target")); t && has_part(*t)) styles_part = actual_name(*t);
        }
        if (attr(r, "Type") == kRelSettings && attr(r, "TargetMode") != "External" && settings_part.isEmpty()) {
            if (auto t = resolve_target(document_part, attr(r, "Target")); t && has_part(*t)) settings_part = actual_name(*t);
        }
    }
    if (!styles_part.isEmpty()) {
        parse_part(styles, read_entry(styles_part), styles_part);
        if (std::strcmp(styles.document_element().name(), "w:styles") != 0)
            throw DocxError(QStringLiteral("%1 is not a styles part").arg(styles_part));
        require_w_prefix(styles.document_element(), styles_part);
    } else {
        // A package without styles: give it an empty styles part.
        styles.load_string(kEmptyStyles, kParseOptions);
        styles_part = document_part.left(document_part.lastIndexOf('/') + 1) + "styles.xml";
        if (has_part(styles_part)) throw DocxError(QStringLiteral("%1 exists but is not the styles part").arg(styles_part));
        styles_part_is_new = true;
        add_relationship(kRelStyles, styles_part.mid(styles_part.lastIndexOf('/') + 1));
        pugi::xml_node o = content_types.document_element().append_child("Override");
        set_attr(o, "PartName", "/" + styles_part);
        o.append_attribute("ContentType") = kStylesContentType;
        part_names.insert(folded(styles_part));
    }
    styles_root = styles.document_element();

    // A template's main part saved as a document must carry the document content type,
    // or Word refuses the file for its extension.
    for (pugi::xml_node o : content_types.document_element().children("Override")) {
        if (folded(attr(o, "PartName")) == folded("/" + document_part) && attr(o, "ContentType") == kTemplateContentType)
            o.attribute("ContentType").set_value(kDocumentContentType);
    }
    index_styles();
}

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
    settings_part = QStringLiteral("word/settings.xml");
    rel_ids = {QStringLiteral("rId1"), QStringLiteral("rId2")};
    next_rel_number = 3;
    for (const char* n : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                          "word/settings.xml", "word/_rels/document.xml.rels"})
        part_names.insert(folded(QString::fromUtf8(n)));
    index_styles();
}

QString DocImpl::add_image_part(const ImageInfo& info, const QByteArray& bytes) {
    const QString dir = document_part.left(document_part.lastIndexOf('/') + 1) + "media/";
    // image<k>.<ext> with a number that no media part of any extension uses yet.
    QString name;
    for (int k = 1;; ++k) {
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
    for (pugi::xml_node d : types.children("Default"))
        if (attr(d, "Extension").toLower() == info.extension) known = true;
    if (!known) {
        pugi::xml_node d = types.prepend_child("Default");
        set_attr(d, "Extension", info.extension);
        set_attr(d, "ContentType", info.content_type);
    }

    const QString id = add_relationship(kRelImage, name.mid(document_part.lastIndexOf('/') + 1));
    ensure_namespace(document.document_element(), "r", kRelNs);
    ensure_namespace(document.document_element(), "wp", kWpNs);
    return id;
}

QString DocImpl::add_relationship(const char* type, const QString& target) {
    QString id;
    do { id = QStringLiteral("rId%1").arg(next_rel_number++); } while (rel_ids.contains(id));
    rel_ids.insert(id);
    pugi::xml_node r = document_rels.document_element().append_child("Relationship");
    set_attr(r, "Id", id);
    r.append_attribute("Type") = type;
    set_attr(r, "Target", target);
    return id;
}

pugi::xml_node DocImpl::settings_root() {
    if (settings_loaded) return settings.document_element();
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
        for (int k = 1; part_names.contains(folded(settings_part)); ++k) settings_part = QStringLiteral("%1settings%2.xml").arg(dir).arg(k);
        part_names.insert(folded(settings_part));
        settings_part_is_new = true;
        if (!settings.load_string(kBlankSettings, kParseOptions)) throw DocxError(QStringLiteral("internal: blank part does not parse"));
        add_relationship(kRelSettings, settings_part.mid(dir.size()));
        pugi::xml_node o = content_types.document_element().append_child("Override");
        set_attr(o, "PartName", "/" + settings_part);
        o.append_attribute("ContentType") = kSettingsContentType;
    }
    settings_loaded = true;
    return settings.document_element();
}

std::int64_t DocImpl::take_docpr_id() {
    if (next_docpr_id < 0) {
        // Drawing ids must not clash with the template's, in the body, headers, footers, notes
        // or comments.
        std::int64_t max_id = 0;
        for (pugi::xpath_node n : document.select_nodes("//wp:docPr"))
            max_id = std::max(max_id, attr_int(n.node(), "id").value_or(0));
        static const QRegularExpression re(QStringLiteral("docPr\\b[^>]*\\bid=\"(\\d+)\""));
        if (source) {
            for (const SourceEntry& e : entries) {
                static const QRegularExpression story(QStringLiteral("(header|footer|footnotes|endnotes|comments)[^/]*\\.xml$"));
                if (e.name == document_part || !story.match(e.name).hasMatch()) continue;
                const QString xml = QString::fromUtf8(read_entry(e.name));
                for (auto it = re.globalMatch(xml); it.hasNext();) max_id = std::max<std::int64_t>(max_id, it.next().captured(1).toLongLong());
            }
        }
        next_docpr_id = max_id + 1;
    }
    return next_docpr_id++;
}

QByteArray DocImpl::write_package() const {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out_src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!out_src) throw DocxError(QStringLiteral("cannot create the package in memory"));
    zip_source_keep(out_src);
    zip_t* out = zip_open_from_source(out_src, ZIP_TRUNCATE, &err);
    if (!out) {
        zip_source_free(out_src);
        zip_error_fini(&err);
        throw DocxError(QStringLiteral("cannot create the package in memory"));
    }
    zip_error_fini(&err);
    auto fail = [&](const QString& what) {
        const QString why = QString::fromUtf8(zip_strerror(out));
        zip_discard(out);
        zip_source_free(out_src);
        throw DocxError(QStringLiteral("%1: %2").arg(what, why));
    };

    // The rewritten parts live until the archive is closed.
    std::vector<std::unique_ptr<Chunks>> keep;
    auto add_bytes = [&](const QString& name, Chunks data) {
        const bool deflated = data.deflated;
        keep.push_back(std::make_unique<Chunks>(std::move(data)));
        zip_source_t* s = deflated ? deflated_source(out, *keep.back()) : nullptr;
        if (!deflated) {
            std::vector<zip_buffer_fragment_t> fragments;
            for (std::string& part : keep.back()->parts)
                fragments.push_back({reinterpret_cast<zip_uint8_t*>(part.data()), part.size()});
            s = zip_source_buffer_fragment(out, fragments.data(), fragments.size(), 0);
        }
        if (!s) fail("cannot add " + name);
        const zip_int64_t idx = zip_file_add(out, to_utf8(name).c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(s);
            fail("cannot add " + name);
        }
        // A stream deflated beforehand is stored as it is; the rest is deflated here.
        if (!deflated) zip_set_file_compression(out, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kDeflateLevel);
    };

    // Moved in and out, never copied: the body can be megabytes.
    std::map<QString, Chunks> rewritten;
    rewritten.emplace(folded("[Content_Types].xml"), serialise(content_types));
    std::optional<Chunks> main_part = body ? deflate_document(document, body) : std::nullopt;
    rewritten.emplace(folded(document_part), main_part ? std::move(*main_part) : serialise(document));
    rewritten.emplace(folded(styles_part), serialise(styles));
    rewritten.emplace(folded(document_rels_part), serialise(document_rels));
    if (settings_loaded) rewritten.emplace(folded(settings_part), serialise(settings));
    const auto take = [&](const QString& key) {
        auto node = rewritten.extract(key);
        return node ? std::move(node.mapped()) : Chunks{};
    };

    if (source) {
        for (const SourceEntry& e : entries) {
            const QString key = folded(e.name);
            if (rewritten.count(key)) {
                add_bytes(e.name, take(key));
            } else if (e.directory) {
                if (zip_dir_add(out, to_utf8(e.name).c_str(), ZIP_FL_ENC_UTF_8) < 0) fail("cannot add " + e.name);
            } else {
                // Copied as stored: the compressed bytes, unchanged.
                zip_source_t* s = zip_source_zip(out, source, e.index, 0, 0, -1);
                if (!s) fail("cannot copy " + e.name);
                const zip_int64_t idx = zip_file_add(out, to_utf8(e.name).c_str(), s, ZIP_FL_ENC_UTF_8);
                if (idx < 0) {
                    zip_source_free(s);
                    fail("cannot copy " + e.name);
                }
                // A stored entry would otherwise be deflated on the way.
                if (e.method == ZIP_CM_STORE) zip_set_file_compression(out, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
            }
        }
        // Parts that the package lacked (styles, document relationships).
        if (styles_part_is_new) add_bytes(styles_part, take(folded(styles_part)));
        if (rels_part_is_new) add_bytes(document_rels_part, take(folded(document_rels_part)));
        if (settings_part_is_new) add_bytes(settings_part, take(folded(settings_part)));
    } else {
        add_bytes("[Content_Types].xml", take(folded("[Content_Types].xml")));
        add_bytes("_rels/.rels", single(kBlankPackageRels));
        add_bytes(document_part, take(folded(document_part)));
        add_bytes(styles_part, take(folded(styles_part)));
        add_bytes(settings_part, settings_loaded ? take(folded(settings_part)) : single(kBlankSettings));
        add_bytes(document_rels_part, take(folded(document_rels_part)));
    }
    for (const auto& [name, bytes] : added_parts) add_bytes(name, single(bytes.toStdString()));

    if (zip_close(out) != 0) fail("cannot write the package");
    QByteArray result;
    if (zip_source_open(out_src) != 0) {
        zip_source_free(out_src);
        throw DocxError(QStringLiteral("cannot read back the package"));
    }
    char buf[65536];
    for (;;) {
        const zip_int64_t n = zip_source_read(out_src, buf, sizeof buf);
        if (n < 0) {
            zip_source_close(out_src);
            zip_source_free(out_src);
            throw DocxError(QStringLiteral("cannot read back the package"));
        }
        if (n == 0) break;
        result.append(buf, static_cast<qsizetype>(n));
    }
    zip_source_close(out_src);
    zip_source_free(out_src);
    return result;
}

}  // namespace sorvik::platform::docx::detail

namespace sorvik::platform::docx {

DocxError::DocxError(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

std::int64_t Length::to_twips() const { return static_cast<std::int64_t>(std::llround(static_cast<double>(emu) / 635.0)); }

QString Rgb::hex() const {
    return QStringLiteral("%1%2%3")
        .arg(qBound(0, r, 255), 2, 16, QChar('0'))
        .arg(qBound(0, g, 255), 2, 16, QChar('0'))
        .arg(qBound(0, b, 255), 2, 16, QChar('0'))
        .toUpper();
}

Document::Document() : impl_(std::make_unique<detail::DocImpl>()) {}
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
    d.impl_->limits = limits;
    d.impl_->source_bytes = bytes;
    d.impl_->load_package();
    return d;
}

Document Document::open(const QString& path, const ReadLimits& limits) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("%1 cannot be opened: %2").arg(path, f.errorString()));
    if (f.size() > limits.package_bytes)
        throw DocxError(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limits.package_bytes));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) throw DocxError(QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString()));
    try {
        return from_bytes(bytes, limits);
    } catch (const DocxNestingError& e) {  // keeps its kind, which callers word for the user
        throw DocxNestingError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    } catch (const DocxError& e) {
        throw DocxError(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), e.message()));
    }
}

QByteArray Document::to_bytes() const { return impl_->write_package(); }

void Document::save(const QString& path) const {
    const QByteArray bytes = impl_->write_package();
    // QSaveFile writes a temporary file beside the target and renames it over the target.
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) throw DocxError(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        throw DocxError(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
    }
    if (!f.commit()) throw DocxError(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
}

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

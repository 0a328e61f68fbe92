// The deflate of the parts a .docx save writes anew: XML serialised in chunks, and the main part
// with a large body written and deflated on several threads into one stream (docx_parts.h).
#include "platform/docx_parts.h"
#include "platform/thread_share.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace sorvik::platform::docx::detail {

namespace {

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

}  // namespace

Chunks serialise(const pugi::xml_document& doc) {
    ChunkWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

Chunks single(std::string s) {
    Chunks c;
    c.take(std::move(s));
    return c;
}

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

}  // namespace sorvik::platform::docx::detail

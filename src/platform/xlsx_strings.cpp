// The shared-strings table read in steps and kept as deflated blocks of its items' texts, in a
// scratch file (see xlsx_strings.h), and the cache of tables and sheet shells across opens. When a
// workbook reads its table, and under which key it is kept, is the workbook's (xlsx_read.cpp); the
// tokens of the part come from xlsx_xml.h.
#include "platform/xlsx_strings.h"

#include "platform/temp_files.h"

#include <QHash>
#include <QTemporaryFile>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace sorvik::platform::xlsx::detail {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// substr stops at the end of `s`, so a text shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The kept blocks are deflated with a smaller window and hash than zlib's default: a quarter of the
// working memory for about one per cent more bytes on text.
constexpr int kWindowBits = 14;
// visit() unpacks with zlib's plain uncompress, whose 15-bit window also covers streams made with
// a smaller one; raising these numbers costs memory only while a block is packed.
constexpr int kMemLevel = 5;

}  // namespace

// Held through a pointer, so a table can be moved although a mutex cannot.
struct SharedStrings::Scratch {
    std::unique_ptr<QTemporaryFile> file;
    std::mutex mutex;  // a seek and its read go together
};

SharedStrings::SharedStrings(Keep keep) : keep_(keep) {}
// Defaulted here and not in a header, because destroying or moving the table needs Scratch as a
// complete type.
SharedStrings::~SharedStrings() = default;
SharedStrings::SharedStrings(SharedStrings&&) noexcept = default;
SharedStrings& SharedStrings::operator=(SharedStrings&&) noexcept = default;

// Counts only the packed blocks kept in memory, not those in the scratch file nor the index of
// ends and rich items.
std::size_t SharedStrings::bytes_in_memory() const { return memory_.size(); }

// Remembers the failure, which add() and finish() then return without doing more work. The buffer
// is freed at once, so no view into it may be used after this call.
XmlResult SharedStrings::fail(XmlFailure failure, std::string description) {
    failure_ = XmlResult{failure, std::move(description)};
    buf_.clear();
    buf_.shrink_to_fit();
    return failure_;
}

// Takes the part in pieces cut anywhere, even inside a tag. Bytes gather in buf_, scan() finds
// whole items in them, cut_block() turns those into texts and keep_text() packs the texts. An
// XmlResult tests false when it holds a failure.
XmlResult SharedStrings::add(const char* data, std::size_t size) {
    if (!failure_) return failure_;
    buf_.append(data, size);
    if (stage_ == Stage::Start) {
        // The encoding is judged by the first four bytes, so shorter input waits for the next call
        // or for finish().
        if (buf_.size() < 4) return {};
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(buf_[i]); };
        if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
            buf_.erase(0, 3);
            stage_ = Stage::Prolog;
        } else if (b(0) == 0 || b(1) == 0 || b(0) == 0xFE || b(0) == 0xFF) {
            stage_ = Stage::Whole;  // UTF-16 or UTF-32: left to the XML parser, whole
        } else {
            stage_ = Stage::Prolog;
        }
    }
    // Nothing is scanned in this stage: the bytes pile up until finish() parses them together.
    if (stage_ == Stage::Whole) return {};
    return scan(false);
}

// Must follow the last add(): it handles the end of the input, packs the texts still waiting and
// releases the working buffers. An empty part ends here as one without a root element.
XmlResult SharedStrings::finish() {
    if (!failure_) return failure_;
    if (stage_ == Stage::Start) stage_ = Stage::Prolog;  // fewer than four bytes
    if (stage_ != Stage::Whole) {
        if (XmlResult r = scan(true); !r) return r;
        if (stage_ != Stage::Epilog)
            return fail(XmlFailure::Malformed, stage_ == Stage::Prolog ? "no root element" : "the root element is not closed");
        buf_.clear();
        buf_.shrink_to_fit();
        return keep_text(true);
    }

    // An encoding other than UTF-8: the parser reads the part whole, as any other part, and its
    // items go through the same blocks.
    pugi::xml_document doc;
    std::string bytes = std::move(buf_);
    buf_.clear();
    if (XmlResult r = parse_xml(doc, bytes, false); !r) return fail(r.failure, r.description);
    bytes.clear();
    bytes.shrink_to_fit();
    std::string block;
    // Items are written back as XML and gathered until a block is large enough, so cut_block()
    // gets the same kind of fragment as from scan().
    for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        block += node_to_string(n);
        if (block.size() >= kBlockBytes) {
            if (XmlResult r = cut_block(block.data(), block.size()); !r) return r;
            block.clear();
        }
    }
    if (!block.empty())
        if (XmlResult r = cut_block(block.data(), block.size()); !r) return r;
    return keep_text(true);
}

// Its answer is the stage, not the result, which is a success on each path. A declaration without
// a complete quoted encoding counts as UTF-8. "UTF-8" is lowered to "utf-8" and leaves the stage
// alone, while "EUC-KR" switches it to Whole.
XmlResult SharedStrings::check_declaration(std::string_view decl) {
    // <?xml version="1.0" encoding="..."?>: only UTF-8 is read in steps.
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    const std::size_t close = decl.find(decl[q], q + 1);
    if (close == std::string_view::npos) return {};
    std::string name(decl.substr(q + 1, close - q - 1));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "utf-8" || name == "utf8") return {};
    stage_ = Stage::Whole;
    return {};
}

// Walks the tokens from pos_ on, moving from Prolog through Body to Epilog. depth_ counts the open
// elements, the root being 1, and block_start_ marks the first byte not yet handed to cut_block().
// Tag names are not compared here, only their nesting is counted.
XmlResult SharedStrings::scan(bool at_end) {
    // An incomplete token is an error only at the end of the part; before that it is a success
    // that waits for more bytes.
    const auto more = [&](const char* what) -> XmlResult {
        if (at_end) return fail(XmlFailure::Malformed, std::string("the part ends inside ") + what);
        return {};
    };
    XmlResult result;
    while (true) {
        const std::size_t lt = buf_.find('<', pos_);
        const std::size_t text_end = lt == std::string::npos ? buf_.size() : lt;
        // Outside the root only white space may stand between tokens. Text in the body is passed
        // over here and reaches the parser with its block.
        if (stage_ != Stage::Body)
            for (std::size_t i = pos_; i < text_end; ++i)
                if (!is_space(buf_[i])) return fail(XmlFailure::Malformed, "text outside the root element");
        if (lt == std::string::npos) {
            pos_ = text_end;
            break;
        }
        // A '<' lying exactly at pos_ may be the token the previous call left incomplete, so the
        // cutter keeps its progress on it.
        if (lt != pos_) cutter_.reset();  // a new token
        pos_ = text_end;

        const std::string_view rest(buf_.data() + lt, buf_.size() - lt);
        const XmlToken t = cutter_.next(rest);
        // Depth 1 is directly under the root, so character data needs at least depth 2.
        if (t.kind == XmlToken::Kind::CData && (stage_ != Stage::Body || depth_ < 2))
            return fail(XmlFailure::Malformed, "character data outside an item");
        // Refused as soon as it is recognised, before the check for a complete token, so its end
        // is not waited for.
        if (t.kind == XmlToken::Kind::Doctype) return fail(XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted");
        if (t.kind == XmlToken::Kind::Unknown && !t.inside) return fail(XmlFailure::Malformed, "an unknown declaration");
        if (t.lt_inside) return fail(XmlFailure::Malformed, "a '<' inside a tag");
        if (!t.end) {
            result = more(t.inside);
            break;
        }
        const std::size_t end = lt + t.end;  // just after the token
        cutter_.reset();
        if (t.kind == XmlToken::Kind::Instruction) {
            // The space after the five letters tells the XML declaration from other instructions
            // that begin alike, such as xml-stylesheet.
            if (stage_ == Stage::Prolog && starts_with(rest, "<?xml") && rest.size() > 5 && is_space(rest[5])) {
                // The last two characters, the closing "?>", are left off.
                check_declaration(rest.substr(0, t.end - 2));
                // Returning here skips the trimming at the end, so buf_ still holds the
                // declaration and all that follows it for finish().
                if (stage_ == Stage::Whole) return {};  // the rest arrives whole
            }
        } else if (t.kind == XmlToken::Kind::Tag) {
            if (stage_ == Stage::Epilog) return fail(XmlFailure::Malformed, "content after the root element");
            if (stage_ == Stage::Prolog) {
                if (t.closing) return fail(XmlFailure::Malformed, "an end tag before the root element");
                if (t.empty) {
                    stage_ = Stage::Epilog;  // a table without items
                } else {
                    stage_ = Stage::Body;
                    depth_ = 1;
                    // Blocks start after the root's start tag, so each is a run of items without
                    // the root around them.
                    block_start_ = end;
                }
            } else if (t.closing) {
                --depth_;
                if (depth_ == 0) {
                    // The last block stops before the root's end tag, and may be shorter than the
                    // others. Nothing is cut if no bytes follow the previous block.
                    if (lt > block_start_)
                        if (XmlResult r = cut_block(buf_.data() + block_start_, lt - block_start_); !r) return r;
                    // Back at depth 1 an item has just closed. Blocks are cut only there, so no
                    // item is split between two of them.
                    stage_ = Stage::Epilog;
                } else if (depth_ == 1 && end - block_start_ >= kBlockBytes) {
                    if (XmlResult r = cut_block(buf_.data() + block_start_, end - block_start_); !r) return r;
                    block_start_ = end;
                }
            } else if (!t.empty) {
                if (++depth_ > kMaxXmlDepth) return fail(XmlFailure::Malformed, too_deep_text());
            } else if (depth_ == 1 && end - block_start_ >= kBlockBytes) {
                if (XmlResult r = cut_block(buf_.data() + block_start_, end - block_start_); !r) return r;
                block_start_ = end;
            }
        }
        pos_ = end;
    }
    if (!result) return result;

    // Keep only what is still needed: the current block's XML, or the token not yet complete.
    const std::size_t keep = stage_ == Stage::Body ? std::min(block_start_, pos_) : pos_;
    if (keep > 0) {
        buf_.erase(0, keep);
        pos_ -= keep;
        if (stage_ == Stage::Body) block_start_ -= keep;
    }
    return {};
}

// Appends the text of each item to text_ and the offset where it ends to ends_. Texts of 2, 1 and
// 3 bytes give the ends 2, 3 and 6. Offsets count from the start of the current text block, as
// keep_text() empties text_ after packing it.
XmlResult SharedStrings::cut_block(char* xml, std::size_t size) {
    // Checked now, so that a damaged part fails on its first use, as it always has. Parsed where it
    // lies: the parser overwrites the block, which no one reads again once it is cut.
    pugi::xml_document doc;
    if (XmlResult r = parse_xml_fragment(doc, xml, size, true); !r) return fail(r.failure, r.description);
    for (pugi::xml_node item = doc.first_child(); item; item = item.next_sibling()) {
        // Other elements under the root are skipped without an entry, since an item's index is its
        // place among the si elements.
        if (item.type() != pugi::node_element || local_name(item.name()) != "si") continue;
        const QString text = string_item_text(item);
        text_ += text.toStdString();
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        bool plain = true;
        // An item is plain while all its child elements are t; one run or any other element makes
        // it rich.
        for (pugi::xml_node ch = item.first_child(); ch && plain; ch = ch.next_sibling())
            plain = ch.type() != pugi::node_element || local_name(ch.name()) == "t";
        // Indexes are added in rising order, which the binary searches in rich() and
        // rich_with_text() rely on.
        if (!plain) rich_.emplace_back(static_cast<std::uint32_t>(ends_.size() - 1), text_hash(text));
        if (text_.size() >= kTextBlockBytes)
            if (XmlResult r = keep_text(false); !r) return r;
    }
    return {};
}

// Packs the items from count_ on as one block. The test is on the number of items, not of bytes:
// items that are all empty still need a block, as visit() finds them through one.
XmlResult SharedStrings::keep_text(bool last) {
    if (ends_.size() > count_) {
        Block block;
        block.first = static_cast<std::uint32_t>(count_);
        block.raw_size = static_cast<std::uint32_t>(text_.size());
        z_stream z{};
        const int init = deflateInit2(&z, 1, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
        // Lack of memory is thrown, not returned, so it is not reported as a malformed part.
        if (init == Z_MEM_ERROR) throw std::bad_alloc();
        if (init != Z_OK) return fail(XmlFailure::Malformed, "the shared strings cannot be kept");
        // With room for the bound, a single deflate call can finish the stream, so anything but
        // Z_STREAM_END below is a failure. The bound depends on the settings and so must be asked
        // after the init.
        pack_buf_.resize(deflateBound(&z, static_cast<uLong>(text_.size())));
        z.next_in = reinterpret_cast<Bytef*>(text_.data());
        z.avail_in = static_cast<uInt>(text_.size());
        z.next_out = reinterpret_cast<Bytef*>(pack_buf_.data());
        z.avail_out = static_cast<uInt>(pack_buf_.size());
        const int rc = deflate(&z, Z_FINISH);
        block.packed_size = static_cast<std::uint32_t>(pack_buf_.size() - z.avail_out);
        deflateEnd(&z);
        if (rc != Z_STREAM_END) return fail(XmlFailure::Malformed, "the shared strings cannot be kept");

        // The file is opened with the first block, and only one attempt is made; after a failure
        // the blocks go to memory.
        if (keep_ == Keep::OnDisk && !scratch_ && !scratch_failed_) {
            if (auto file = open_scratch_file(QStringLiteral("sorvik-strings"))) {
                scratch_ = std::make_unique<Scratch>();
                scratch_->file = std::move(file);
            } else {
                scratch_failed_ = true;
            }
        }
        const auto n = static_cast<qint64>(block.packed_size);
        if (scratch_) {
            // Each block goes to the current end of the file, so bytes left by a write cut short
            // are not overwritten, merely not referred to.
            const qint64 at = scratch_->file->size();
            if (scratch_->file->seek(at) && scratch_->file->write(pack_buf_.data(), n) == n) {
                block.at = static_cast<std::uint64_t>(at);
                block.in_file = true;
            }
        }
        if (!block.in_file) {  // a full disk costs memory, not the table
            // `at` is now an offset in memory_, not in the file; in_file tells read_packed() which
            // it is, block by block.
            block.at = memory_.size();
            memory_.append(pack_buf_.data(), block.packed_size);
        }
        blocks_.push_back(block);
        // Moved on only once the block is recorded, so each index below count_ has a block holding
        // it.
        count_ = ends_.size();
        text_.clear();
    }
    if (last) {
        blocks_.shrink_to_fit();
        ends_.shrink_to_fit();
        rich_.shrink_to_fit();
        memory_.shrink_to_fit();
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(text_);
        std::string().swap(pack_buf_);
    }
    return {};
}

// The seed is fixed at 0 so that the hash taken here while reading equals the one cell_form()
// takes of a cell's text when writing.
std::size_t SharedStrings::text_hash(const QString& text) { return qHash(text, 0); }

bool SharedStrings::rich(std::uint32_t i) const {
    const auto it = std::lower_bound(rich_.begin(), rich_.end(), i, [](const auto& r, std::uint32_t v) { return r.first < v; });
    return it != rich_.end() && it->first == i;
}

// Tells whether item `i`, counted from 0, is rich and its text still has this hash. The text is
// not unpacked for it. A cell whose text was changed gives another hash, and cell_form() then does
// not write a reference to the item.
bool SharedStrings::rich_with_text(std::uint32_t i, std::size_t hash) const {
    const auto it = std::lower_bound(rich_.begin(), rich_.end(), i, [](const auto& r, std::uint32_t v) { return r.first < v; });
    return it != rich_.end() && it->first == i && it->second == hash;
}

// `out` points into memory_ or into `buf`, so it lasts only until either changes. The lock is
// needed for file blocks alone, because calls share one file position.
bool SharedStrings::read_packed(const Block& block, std::string& buf, std::string_view& out) const {
    if (!block.in_file) {
        out = std::string_view(memory_).substr(block.at, block.packed_size);
        return true;
    }
    buf.resize(block.packed_size);
    // The view is taken after the resize, which may move the storage; the read below then fills
    // the bytes it points to.
    out = buf;
    std::lock_guard lock(scratch_->mutex);
    const auto n = static_cast<qint64>(block.packed_size);
    return scratch_->file->seek(static_cast<qint64>(block.at)) && scratch_->file->read(buf.data(), n) == n;
}

// `sorted` must be ascending and may repeat an index; `fn` gets the position in `sorted`, not the
// item's index. For {3, 3, 7} it is called with 0 and 1 for item 3, then 2 for item 7. Each block
// needed is unpacked once. On a failure, calls already made stand.
XmlResult SharedStrings::visit(const std::vector<std::uint32_t>& sorted,
                               const std::function<void(std::size_t, const QString&)>& fn) const {
    std::size_t k = 0;
    std::string raw;
    std::string buf;
    std::string_view packed;
    while (k < sorted.size()) {
        const std::size_t wanted = sorted[k];
        if (wanted >= count_) return {XmlFailure::Malformed, "shared string index out of range"};
        // The block holding `wanted`: the last one whose first item is not after it.
        const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), wanted,
                                         [](std::size_t v, const Block& b) { return v < b.first; });
        // The first block starts at item 0 and `wanted` is below count_, so there is a block
        // before `it`. With first items 0, 40 and 90, `wanted` 40 finds the block at 90 and steps
        // back to the one at 40.
        const Block& block = *(it - 1);

        raw.resize(block.raw_size);
        // Room available going in, bytes produced coming out; a size other than the recorded one
        // counts as damage.
        uLongf raw_size = static_cast<uLongf>(block.raw_size);
        if (!read_packed(block, buf, packed))
            return {XmlFailure::Malformed, "the shared strings cannot be read back from the scratch file"};
        if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())) != Z_OK ||
            raw_size != block.raw_size)
            return {XmlFailure::Malformed, "the shared strings cannot be read back"};
        const std::size_t block_end = it == blocks_.end() ? count_ : it->first;
        while (k < sorted.size() && sorted[k] < block_end) {
            const std::size_t i = sorted[k];
            // ends_[i - 1] of a block's first item belongs to the block before, so that item
            // starts at 0. With the ends 2, 3 and 6, the third item starts at 3 and is 3 bytes
            // long.
            const std::size_t begin = i == block.first ? 0 : ends_[i - 1];
            QString text = QString::fromUtf8(raw.data() + begin, static_cast<qsizetype>(ends_[i] - begin));
            // fromUtf8 leaves room for a UTF-16 unit per byte, three times what Korean needs; these
            // texts live on in the sheet's cells, so they are kept at their size.
            if (text.capacity() > text.size() + 16) text = QString(text.constData(), text.size());
            // The text is converted once for all the repeats of an index.
            for (const std::size_t index = sorted[k]; k < sorted.size() && sorted[k] == index;) fn(k++, text);
        }
    }
    return {};
}

namespace {

// Every element below `n` under its local name (attributes are the spreadsheet's, without prefix).
void drop_prefixes(pugi::xml_node n) {
    for (pugi::xml_node ch = n.first_child(); ch; ch = ch.next_sibling()) {
        if (ch.type() != pugi::node_element) continue;
        // Copied before set_name replaces the name it was taken from.
        const std::string local(local_name(ch.name()));
        ch.set_name(local.c_str());
        drop_prefixes(ch);
    }
}

}  // namespace

// The item's child elements as XML without prefixes and without the item's own tag, or an empty
// string when it has no r element. Text between the children, such as line breaks, is left out.
std::string item_runs_xml(pugi::xml_node item) {
    if (!child_local(item, "r")) return {};
    // The renaming is done on a copy, so the caller's item stays as it was.
    pugi::xml_document copy;
    const pugi::xml_node top = copy.append_copy(item);
    drop_prefixes(top);
    std::string out;
    for (pugi::xml_node ch = top.first_child(); ch; ch = ch.next_sibling())
        if (ch.type() == pugi::node_element) out += node_to_string(ch);
    return out;
}

}  // namespace sorvik::platform::xlsx::detail

namespace sorvik::platform::xlsx {

// A capacity of 0 becomes 1: put() evicts whenever the cache is full and needs an entry to evict.
SharedStringsCache::SharedStringsCache(std::size_t capacity)
    : d_(std::make_unique<Impl>(std::max<std::size_t>(capacity, 1))) {}
SharedStringsCache::~SharedStringsCache() = default;

// Counts the tables only, not the sheet shells.
std::size_t SharedStringsCache::size() const {
    std::lock_guard lock(d_->mutex);
    return d_->entries.size();
}

std::uint64_t SharedStringsCache::loads() const {
    std::lock_guard lock(d_->mutex);
    return d_->loads;
}

std::uint64_t SharedStringsCache::reuses() const {
    std::lock_guard lock(d_->mutex);
    return d_->reuses;
}

// Tables and shells already handed out live on through their shared pointers, and the counters are
// not reset.
void SharedStringsCache::clear() {
    std::lock_guard lock(d_->mutex);
    d_->entries.clear();
    d_->shells.clear();
}

// put() keeps at most one table a path, so the first entry with the path decides. If the rest of
// its key differs, it is dropped and the caller gets null, as for an unknown path.
std::shared_ptr<const detail::SharedStrings> SharedStringsCache::Impl::find(const detail::SharedStringsKey& key) {
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key.path != key.path) continue;
        if (!(it->key == key)) {
            entries.erase(it);
            return nullptr;
        }
        // A counter instead of a time: the larger `used`, the more recent the use.
        it->used = ++clock;
        ++reuses;
        return it->table;
    }
    return nullptr;
}

// The path's old entry goes first, so replacing a table in a full cache does not push out another
// file's. Otherwise the least recently used one goes: of `used` 5 and 9, the 5.
void SharedStringsCache::Impl::put(const detail::SharedStringsKey& key, std::shared_ptr<const detail::SharedStrings> table) {
    std::lock_guard lock(mutex);
    std::erase_if(entries, [&](const Entry& e) { return e.key.path == key.path; });
    if (entries.size() >= capacity) {
        const auto oldest = std::min_element(entries.begin(), entries.end(),
                                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
        entries.erase(oldest);
    }
    entries.push_back(Entry{key, std::move(table), ++clock});
}

// Needs the whole key to match. Unlike find(), it leaves an outdated entry for put_shell() to
// replace, and does not count a reuse.
std::shared_ptr<const detail::SheetShell> SharedStringsCache::Impl::find_shell(const detail::SheetPartKey& key) {
    std::lock_guard lock(mutex);
    for (ShellEntry& e : shells) {
        if (e.key == key) {
            e.used = ++clock;
            return e.shell;
        }
    }
    return nullptr;
}

void SharedStringsCache::Impl::put_shell(const detail::SheetPartKey& key, std::shared_ptr<const detail::SheetShell> shell) {
    std::lock_guard lock(mutex);
    // One shell a part of a file: the part's older bytes are gone.
    std::erase_if(shells, [&](const ShellEntry& e) { return e.key.path == key.path && e.key.part == key.part; });
    // Shells have a limit of their own, so they do not push out tables, though both take their
    // order from the same clock.
    if (shells.size() >= kShells) {
        const auto oldest = std::min_element(shells.begin(), shells.end(),
                                             [](const ShellEntry& a, const ShellEntry& b) { return a.used < b.used; });
        shells.erase(oldest);
    }
    shells.push_back(ShellEntry{key, std::move(shell), ++clock});
}

// Counted apart from put(), so storing a table does not by itself raise the number of loads.
void SharedStringsCache::Impl::count_load() {
    std::lock_guard lock(mutex);
    ++loads;
}

}  // namespace sorvik::platform::xlsx

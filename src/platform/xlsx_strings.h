// The shared-strings part of a workbook, held small. Spreadsheet programs put every text of every
// sheet in this one part, so decoding it whole would hold all the workbook's text at once. Instead
// the part is read once in steps and checked, and its items' texts are kept as blocks of UTF-8,
// each deflated on its own, with where each item ends; a sheet read inflates only the blocks that
// hold the items its cells use, and never parses XML again. (The XML can be ten times the text:
// LibreOffice writes a run with its font for every change of script.) The deflated blocks wait in
// a scratch file, so a table kept for sheet switches costs the program only where each block is.
#pragma once

#include "platform/xlsx.h"
#include "platform/xlsx_xml.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::platform::xlsx::detail {

class SharedStrings {
public:
    // Where the deflated blocks are kept. OnDisk falls back to memory when no scratch file can be
    // made or written.
    enum class Keep { OnDisk, InMemory };
    explicit SharedStrings(Keep keep = Keep::OnDisk);
    ~SharedStrings();
    SharedStrings(SharedStrings&&) noexcept;
    SharedStrings& operator=(SharedStrings&&) noexcept;

    // Raw bytes of the part as they come; then finish(). The first failure sticks.
    XmlResult add(const char* data, std::size_t size);
    XmlResult finish();

    // Number of string items (<si>).
    std::size_t size() const { return count_; }
    // Whether item `i` holds more than its text: runs in fonts of their own, phonetic hints. A cell
    // that keeps such an item's text is written back as a reference to it (Cell::shared_item).
    bool rich(std::uint32_t i) const;
    // Whether item `i` is such an item and its text has this hash (text_hash).
    bool rich_with_text(std::uint32_t i, std::size_t hash) const;
    static std::size_t text_hash(const QString& text);
    // Bytes of deflated blocks held in memory (not in the scratch file).
    std::size_t bytes_in_memory() const;

    // Calls fn(k, text) for each k of `sorted` (item indices in ascending order, each < size(),
    // repeats allowed). Only reads: several threads may call it at once.
    XmlResult visit(const std::vector<std::uint32_t>& sorted,
                    const std::function<void(std::size_t k, const QString& text)>& fn) const;

    // The part's XML is parsed in pieces of about this many bytes (an item is never split).
    static constexpr std::size_t kBlockBytes = 16 * 1024;
    // Items per kept block aim at this many bytes of text.
    static constexpr std::size_t kTextBlockBytes = 16 * 1024;

private:
    enum class Stage { Start, Prolog, Body, Epilog, Whole };
    struct Block {
        std::uint64_t at = 0;           // where its zlib stream is: in the scratch file, or in memory_
        std::uint32_t first = 0;        // index of its first item
        std::uint32_t raw_size = 0;     // bytes of text
        std::uint32_t packed_size = 0;  // bytes of that stream
        bool in_file = false;
    };
    struct Scratch;
    // The block's deflated stream, in `out`; `buf` holds it when it comes from the scratch file.
    bool read_packed(const Block& block, std::string& buf, std::string_view& out) const;

    XmlResult scan(bool at_end);
    // Parses the items of `xml` in place (the bytes are spoiled) and takes their texts.
    XmlResult cut_block(char* xml, std::size_t size);
    XmlResult keep_text(bool last);
    XmlResult fail(XmlFailure failure, std::string description);
    XmlResult check_declaration(std::string_view decl);

    Keep keep_;
    std::vector<Block> blocks_;
    // Where each item's text ends in its block's text; the items not yet in a block come last.
    std::vector<std::uint32_t> ends_;
    // The rich items with their texts' hashes, by item.
    std::vector<std::pair<std::uint32_t, std::size_t>> rich_;
    std::size_t count_ = 0;            // items in blocks
    std::string memory_;               // the streams of the blocks not in the scratch file
    std::unique_ptr<Scratch> scratch_;
    bool scratch_failed_ = false;
    std::string pack_buf_;             // a block being deflated
    std::string text_;                 // texts of the items not yet in a block

    // Reading state.
    Stage stage_ = Stage::Start;
    std::string buf_;
    std::size_t pos_ = 0;          // scanned up to here
    std::size_t block_start_ = 0;  // start of the current block's XML in buf_ (Body)
    int depth_ = 0;                // element depth at pos_ (1 = inside the root)
    XmlTokenCutter cutter_;        // goes on with the token not yet complete
    XmlResult failure_;
};

// Gives a sheet parse the shared strings when a cell first needs them: null when they cannot be
// read (whoever gives them keeps the reason). Called from the threads that parse sheets at once.
using SharedLookup = std::function<const SharedStrings*()>;

// What a kept table belongs to: the file as it stood when it was opened, and the part in its zip
// directory. Any difference means another table may be in the file.
struct SharedStringsKey {
    QString path;  // absolute
    std::int64_t file_size = -1;
    std::int64_t mtime_ns = 0;
    std::string part;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    bool operator==(const SharedStringsKey&) const = default;
};

struct SheetShell;

// A worksheet part's bytes in a file: its name, and its checksum and sizes in the zip directory.
struct SheetPartKey {
    QString path;  // absolute
    std::string part;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressed_size = 0;
    bool operator==(const SheetPartKey&) const = default;
};

// The runs of a string item (<si> or <is>) held inline in a cell: its children without namespace
// prefixes, for InlineRuns; empty when the item has no runs (a plain text).
std::string item_runs_xml(pugi::xml_node item);

}  // namespace sorvik::platform::xlsx::detail

namespace sorvik::platform::xlsx {

struct SharedStringsCache::Impl {
    explicit Impl(std::size_t capacity) : capacity(capacity) {}

    // The table kept for exactly this key; a table kept for the same file under another key is
    // dropped (the file changed).
    std::shared_ptr<const detail::SharedStrings> find(const detail::SharedStringsKey& key);
    // Keeps `table` for `key`, in place of what was kept for that file, dropping the least
    // recently used table when full.
    void put(const detail::SharedStringsKey& key, std::shared_ptr<const detail::SharedStrings> table);
    void count_load();

    // The shells of the sheets read or written lately (what a sheet holds besides its cells), so
    // that a save that writes a sheet anew does not read the whole part again for them.
    std::shared_ptr<const detail::SheetShell> find_shell(const detail::SheetPartKey& key);
    void put_shell(const detail::SheetPartKey& key, std::shared_ptr<const detail::SheetShell> shell);
    static constexpr std::size_t kShells = 256;

    struct Entry {
        detail::SharedStringsKey key;
        std::shared_ptr<const detail::SharedStrings> table;
        std::uint64_t used = 0;
    };
    mutable std::mutex mutex;
    const std::size_t capacity;
    std::vector<Entry> entries;
    struct ShellEntry {
        detail::SheetPartKey key;
        std::shared_ptr<const detail::SheetShell> shell;
        std::uint64_t used = 0;
    };
    std::vector<ShellEntry> shells;
    std::uint64_t clock = 0;
    std::uint64_t loads = 0;
    std::uint64_t reuses = 0;
};

}  // namespace sorvik::platform::xlsx

// Reading a worksheet part as it is inflated (SheetReader): the part cut into tokens, the rows of
// sheetData parsed block by block and walked (by xlsx_row_walker.cpp) into the sheet's content or
// its texts, on the workers for a large part, the rest of the part kept for the shell and the
// column formats. The row and column settings are read by xlsx_sheet_formats_read.cpp, a sheet is
// written by xlsx_sheet_write.cpp, and which part is read, and from where, is the workbook's
// (xlsx_read.cpp).
#include "platform/xlsx_sheet.h"

#include "platform/thread_share.h"
#include "platform/xlsx_row_walker.h"
#include "platform/xlsx_xml.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <pugixml.hpp>

namespace sorvik::platform::xlsx::detail {

namespace {

std::string utf8_attr(const char* value) { return escaped(QString::fromUtf8(value), true); }

std::string start_tag(pugi::xml_node node) {
    std::string out = "<";
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        out += utf8_attr(a.value());
        out += '"';
    }
    out += '>';
    return out;
}

enum class Place { BeforeDimension, BeforeCols, Skip, After };

Place place_of(std::string_view name) {
    if (name == "sheetPr") return Place::BeforeDimension;
    if (name == "sheetViews" || name == "sheetFormatPr") return Place::BeforeCols;
    if (name == "dimension" || name == "cols" || name == "sheetData") return Place::Skip;
    return Place::After;
}

// The bytes of a worksheet part as the scan below reads them: UTF-8 (or ASCII), as every
// program writes them. Other encodings go through the whole-document parse.
bool byte_scannable(std::string_view xml) {
    if (xml.size() >= 2 && (static_cast<unsigned char>(xml[0]) >= 0xFE || xml[0] == 0 || xml[1] == 0)) return false;
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    if (xml.substr(0, 5) != "<?xml") return true;
    const std::string_view decl = xml.substr(0, xml.find("?>"));
    const std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return true;
    std::string_view rest = decl.substr(at + 8);
    const std::size_t q = rest.find_first_of("\"'");
    if (q == std::string_view::npos) return false;
    rest = rest.substr(q + 1);
    std::string name(rest.substr(0, rest.find_first_of("\"'")));
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return name == "utf-8" || name == "utf8";
}

// Whether `xml`, the first bytes of a part, can be read in steps; nothing while that cannot be
// told yet (fewer bytes than the byte order mark and the declaration need).
std::optional<bool> scannable_start(std::string_view xml, bool at_end) {
    // A declaration this long is no declaration; the parse says what is wrong with it.
    constexpr std::size_t kDeclarationBytes = 64 * 1024;
    if (!at_end && xml.size() < kDeclarationBytes) {
        if (xml.size() < 2) return std::nullopt;
        std::string_view v = xml;
        if (static_cast<unsigned char>(v[0]) == 0xEF) {
            if (v.size() < 3) return std::nullopt;
            if (v.substr(0, 3) == "\xEF\xBB\xBF") v.remove_prefix(3);
        }
        const std::string_view decl = "<?xml";
        if (v.size() < decl.size() && decl.substr(0, v.size()) == v) return std::nullopt;
        if (v.substr(0, decl.size()) == decl && v.find("?>") == std::string_view::npos) return std::nullopt;
    }
    return byte_scannable(xml);
}

}  // namespace

// A block of rows walked on a worker thread: its bytes until they are walked, and what its walk
// gave until the block's turn comes to be joined.
struct RowBlock {
    RowBlock(const StyleTable& styles, std::int64_t max_cells, bool content)
        : walker({}, styles, max_cells, content ? &rows : nullptr, content ? nullptr : &texts) {
        walker.open_start = true;
    }

    std::string bytes;
    bool counted = false;    // among the reader's blocks not yet walked (handed to a worker)
    pugi::xml_document doc;  // kept for the walk in order when the walk here was deferred
    Sparse<Row> rows;
    TextRows texts;
    RowWalker walker;
    SheetParse outcome;
    bool out_of_memory = false;
    std::atomic<bool> done{false};

    // Parses and walks the block, unless `skip` says the rows already failed before it.
    void run(const std::atomic<bool>& skip) {
        try {
            if (!skip.load(std::memory_order_relaxed)) {
                if (const XmlResult r = parse_xml_fragment(doc, bytes.data(), bytes.size(), true); !r)
                    outcome = failure_of(r);
                else
                    outcome = walker.walk(doc);
            }
        } catch (const std::bad_alloc&) {
            out_of_memory = true;  // thrown at the block's turn, where the walk in order would throw it
        }
        if (!walker.deferred) {
            doc.reset();
            bytes = std::string();
        }
        done.store(true, std::memory_order_release);
    }
};

struct SheetReader::Impl {
    // Blocks walked on the workers are smaller: enough of them in flight for every thread, each
    // small enough to stay in its core's cache. The bytes handed out and not yet walked stay under
    // kUnwalkedBytes, so that with the rows being cut and the piece being scanned the reader
    // holds no more than two blocks of a walk on one thread would.
    static constexpr std::size_t kThreadedBlockBytes = 32 * 1024;
    static constexpr std::size_t kUnwalkedBytes = 3 * kRowBlockBytes / 2;

    Impl(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, SheetContent* content,
         SheetShell* shell, TextRows* texts)
        : content(content), shell(shell), cells_wanted(content || texts), styles(styles), max_cells(max_cells),
          walker(std::move(shared), styles, max_cells, content ? &content->rows : nullptr, content ? nullptr : texts) {
        if (content) *content = SheetContent{};
        if (texts) *texts = TextRows{};
    }

    enum class Stage { Start, Scan, Whole };

    SheetContent* content;
    SheetShell* shell;
    bool cells_wanted;
    const StyleTable& styles;
    std::int64_t max_cells;
    RowWalker walker;
    std::size_t block_bytes = 0;                  // as set, else decided with `threaded`
    std::optional<std::uint64_t> expected_bytes;  // the part's size, when told
    bool threads_allowed = true;

    Stage stage = Stage::Start;
    std::string buf;               // bytes not yet handed on (Whole: the part)
    std::size_t pos = 0;           // scanned up to here: the start of a token not yet complete
    std::size_t kept = 0;          // outside sheetData: bytes before this are in `rest`
    std::size_t block_start = 0;   // inside sheetData: the start of the rows not yet parsed
    XmlTokenCutter cutter;         // goes on with the token not yet complete
    int depth = 0;                 // element depth at `pos` (1 = inside the root)
    bool in_data = false;
    std::string rest;              // the part without the content of its sheetData elements
    SheetParse form;               // of the part's form: on a failure the reading stops
    SheetParse rows;               // of its rows: reported once the form is known to be sound

    // The blocks handed to the workers, in the part's order, until they are joined.
    std::optional<bool> threaded;  // decided at the first block
    std::size_t workers = 0;
    std::deque<std::shared_ptr<RowBlock>> blocks;
    std::atomic<std::size_t> unwalked_bytes{0};   // of the blocks handed out and not yet walked
    std::atomic<std::size_t> unwalked_blocks{0};
    std::atomic<bool> rows_failed{false};         // the blocks not yet started need not be walked
    std::mutex queue_mutex;                       // guards `queue` and `takers`
    std::deque<std::shared_ptr<RowBlock>> queue;  // handed out, not yet taken by a worker's task
    std::size_t takers = 0;                       // tasks in the group that go on taking blocks
    // Last, so that it is gone (and every task it ran with it) before what the tasks use.
    std::unique_ptr<TaskGroup> group;

    void fail(XmlFailure kind, std::string what) {
        form = failure_of(XmlResult{kind, std::move(what)});
        buf = std::string();
        rest = std::string();
        rows_failed = true;
    }

    void add(const char* data, std::size_t size) {
        if (!form) return;
        buf.append(data, size);
        if (stage == Stage::Start) {
            const std::optional<bool> scannable = scannable_start(buf, false);
            if (!scannable) return;
            stage = *scannable ? Stage::Scan : Stage::Whole;
        }
        if (stage == Stage::Scan) scan(false);
    }

    // Whether the blocks go to the workers, and their size: not for a part of a block or two,
    // whose hand-over would cost more than it saves, nor without workers.
    void decide() {
        if (threaded) return;
        const std::size_t size = block_bytes ? block_bytes : kThreadedBlockBytes;
        if (threads_allowed && cells_wanted) workers = shared_worker_count();
        threaded = workers > 0 &&
                   (!expected_bytes || *expected_bytes > 2 * static_cast<std::uint64_t>(size));
        if (!block_bytes) block_bytes = *threaded ? size : kRowBlockBytes;
    }

    // Parses and walks the complete rows in buf[b, e): here, or on a worker and joined in order.
    void walk_block(std::size_t b, std::size_t e) {
        if (!cells_wanted || !rows) return;
        if (!*threaded) {
            pugi::xml_document block;
            if (const XmlResult r = parse_xml_fragment(block, buf.data() + b, e - b, true); !r) rows = failure_of(r);
            else if (SheetParse p = walker.walk(block); !p) rows = std::move(p);
            return;
        }
        auto block = std::make_shared<RowBlock>(styles, max_cells, content != nullptr);
        block->bytes.assign(buf, b, e - b);
        blocks.push_back(block);
        // The blocks not yet walked are bounded, so that a reader faster than the workers holds
        // no more than a few blocks: past that the block is walked here.
        const std::size_t most_blocks = 2 * (workers + 1);
        if (unwalked_blocks.load() >= most_blocks || unwalked_bytes.load() + block->bytes.size() > kUnwalkedBytes) {
            block->run(rows_failed);
        } else {
            unwalked_bytes += block->bytes.size();
            ++unwalked_blocks;
            block->counted = true;
            bool another = false;
            {
                std::lock_guard lock(queue_mutex);
                queue.push_back(block);
                if (takers < workers) {
                    ++takers;
                    another = true;
                }
            }
            if (another) {
                if (!group) group = std::make_unique<TaskGroup>(workers);
                group->run([this] { take_blocks(); });
            }
        }
        join_ready();
    }

    // A task on a worker: walks the blocks handed out, oldest first, until none is waiting. One
    // task takes many blocks, so that a block costs no hand-over of its own to the pool (each
    // wakes a thread).
    void take_blocks() {
        for (;;) {
            std::shared_ptr<RowBlock> block;
            {
                std::lock_guard lock(queue_mutex);
                if (queue.empty()) {
                    --takers;
                    return;
                }
                block = std::move(queue.front());
                queue.pop_front();
            }
            const std::size_t size = block->bytes.size();
            block->run(rows_failed);
            if (!block->walker.deferred) unwalked(size);
        }
    }

    void unwalked(std::size_t size) {
        unwalked_bytes -= size;
        --unwalked_blocks;
    }

    // Joins the blocks at the front that are walked, in order.
    void join_ready() {
        while (!blocks.empty() && blocks.front()->done.load(std::memory_order_acquire)) {
            const std::shared_ptr<RowBlock> block = std::move(blocks.front());
            blocks.pop_front();
            join(*block);
        }
    }

    void join(RowBlock& block) {
        if (block.walker.deferred) {
            if (block.counted) unwalked(block.bytes.size());
            if (rows)
                if (SheetParse p = walker.walk(block.doc); !p) rows = std::move(p);
            block.doc.reset();
            block.bytes = std::string();
        } else if (rows) {
            if (block.out_of_memory) throw std::bad_alloc();
            if (SheetParse p = walker.join(block.walker, block.outcome); !p) rows = std::move(p);
        }
        if (!rows) rows_failed = true;
    }

    // Every block handed out walked and joined.
    void settle() {
        if (group) group->wait();
        if (form) join_ready();  // a failure of the form is reported whatever the rows hold
    }

    // Cuts what has arrived into tokens up to the first one not yet complete (at the end of the
    // part, that is a form).
    void scan(bool at_end) {
        decide();
        while (true) {
            const std::size_t lt = buf.find('<', pos);
            if (lt == std::string::npos) {
                pos = buf.size();
                break;
            }
            if (lt != pos) {
                pos = lt;
                cutter.reset();
            }
            const std::string_view tok(buf.data() + lt, buf.size() - lt);
            const XmlToken t = cutter.next(tok);
            if (t.kind == XmlToken::Kind::Doctype) {
                fail(XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted");
                break;
            }
            if (t.kind == XmlToken::Kind::Unknown && (at_end || !t.inside)) {
                fail(XmlFailure::Malformed, "an unknown declaration");
                break;
            }
            if (t.lt_inside) {
                fail(XmlFailure::Malformed, "a '<' inside a tag");
                break;
            }
            if (!t.end) {
                if (at_end) fail(XmlFailure::Malformed, std::string("the part ends inside ") + t.inside);
                break;
            }
            const std::size_t end = lt + t.end;  // just after the token
            if (t.kind == XmlToken::Kind::Tag) {
                if (t.closing) {
                    if (depth == 0) {
                        fail(XmlFailure::Malformed, "an end tag without its start");
                        break;
                    }
                    --depth;
                    if (in_data && depth == 1) {  // the end of sheetData
                        if (lt > block_start) walk_block(block_start, lt);
                        in_data = false;
                        kept = lt;
                    } else if (in_data && depth == 2 && end - block_start >= block_bytes) {
                        walk_block(block_start, end);
                        block_start = end;
                    }
                } else {
                    if (depth == 1 && !t.empty) {
                        const std::size_t name_end = tok.find_first_of(" \t\r\n/>", 1);
                        if (local_name(std::string(tok.substr(1, name_end - 1)).c_str()) == "sheetData") {
                            in_data = true;
                            rest.append(buf, kept, end - kept);
                            block_start = end;
                        }
                    }
                    if (!t.empty) {
                        if (++depth > kMaxXmlDepth) {
                            fail(XmlFailure::Malformed, too_deep_text());
                            break;
                        }
                    } else if (in_data && depth == 2 && end - block_start >= block_bytes) {
                        walk_block(block_start, end);
                        block_start = end;
                    }
                }
            }
            pos = end;
            cutter.reset();
        }
        if (!form) return;
        // Keep only what is still needed: the rows not yet parsed, or the token not yet complete.
        std::size_t drop = pos;
        if (in_data) {
            drop = block_start;
        } else {
            rest.append(buf, kept, pos - kept);
            kept = pos;
        }
        if (drop > 0) {
            buf.erase(0, drop);
            pos -= drop;
            if (in_data) block_start = 0;
            else kept = 0;
        }
    }

    // The part outside the rows: the shell and the column formats; and, when the part was read
    // whole, its rows.
    SheetParse finish_document(std::string& xml, bool rows_inside) {
        pugi::xml_document doc;
        if (const XmlResult xr = parse_xml(doc, xml, true); !xr) return failure_of(xr);
        const pugi::xml_node root = doc.document_element();
        if (local_name(root.name()) != "worksheet") return {SheetFailure::Malformed, "the root element is not a worksheet"};
        if (shell) {
            *shell = SheetShell{};
            shell->root_open = start_tag(root);
            shell->root_close = std::string("</") + root.name() + ">";
            shell->prefix = prefix_of(root.name());
        }
        for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
            if (part.type() != pugi::node_element) continue;
            const std::string_view pname = local_name(part.name());
            if (shell) {
                switch (place_of(pname)) {
                case Place::BeforeDimension: shell->before_dimension += node_to_string(part); break;
                case Place::BeforeCols: shell->before_cols += node_to_string(part); break;
                case Place::After: shell->after_data += node_to_string(part); break;
                case Place::Skip: break;
                }
            }
            if (!cells_wanted) continue;  // only the shell is wanted
            if (content && place_of(pname) == Place::After) read_anchors(part, content->anchors);
            if (pname == "cols" && content) {
                std::vector<ColumnFormat> cols = read_columns(part);
                content->columns.insert(content->columns.end(), cols.begin(), cols.end());
                continue;
            }
            if (pname == "sheetData" && rows_inside)
                if (SheetParse p = walker.walk(part); !p) return p;
        }
        return {};
    }

    SheetParse finish() {
        if (stage == Stage::Start && form) stage = *scannable_start(buf, true) ? Stage::Scan : Stage::Whole;
        if (stage == Stage::Whole) {
            if (SheetParse p = finish_document(buf, true); !p) return p;
        } else {
            if (form) {
                scan(true);
                if (form && (in_data || depth != 0)) fail(XmlFailure::Malformed, "the part ends inside an element");
            }
            settle();
            if (!form) return form;
            rest.append(buf, kept, std::string::npos);
            buf = std::string();
            if (SheetParse p = finish_document(rest, false); !p) return p;
            if (!rows) return rows;
        }
        if (!cells_wanted) return {};
        const SheetParse done = walker.finish();
        if (content) content->anchors.fixed_rows = content->anchors.fixed_rows || walker.fixed_formulas;
        return done;
    }
};

SheetReader::SheetReader(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells,
                         SheetContent* content, SheetShell* shell, TextRows* texts)
    : d_(std::make_unique<Impl>(std::move(shared), styles, max_cells, content, shell, texts)) {}

SheetReader::~SheetReader() = default;

void SheetReader::add(const char* data, std::size_t size) { d_->add(data, size); }

SheetParse SheetReader::finish() { return d_->finish(); }

std::size_t SheetReader::held_bytes() const { return d_->buf.size() + d_->rest.size() + d_->unwalked_bytes.load(); }

void SheetReader::expect_bytes(std::uint64_t size) { d_->expected_bytes = size; }

void SheetReader::set_threaded(bool on) { d_->threads_allowed = on; }

void SheetReader::set_block_bytes(std::size_t bytes) { d_->block_bytes = std::max<std::size_t>(bytes, 1); }

}  // namespace sorvik::platform::xlsx::detail

// Reading a worksheet part as it is inflated (SheetReader): the part cut into tokens, the rows of
// sheetData parsed block by block and walked into the sheet's content or its texts, the rest of
// the part kept for the shell and the column formats. The row and column settings are read by
// xlsx_sheet_formats_read.cpp, a sheet is written by xlsx_sheet_write.cpp, and which part is
// read, and from where, is the workbook's (xlsx_read.cpp).
#include "platform/xlsx_sheet.h"

#include "platform/thread_share.h"
#include "platform/xlsx_xml.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <pugixml.hpp>

namespace sorvik::platform::xlsx::detail {

namespace {

std::optional<long> parse_uint(const char* text) {
    if (!text || !*text) return std::nullopt;
    long value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

// Whether an element's name is `local` once its namespace prefix is left out.
bool local_is(const char* name, const char* local) {
    if (std::strcmp(name, local) == 0) return true;
    const char* colon = std::strchr(name, ':');
    return colon && std::strcmp(colon + 1, local) == 0;
}

// The length of `text` when it is a whole number as number_text() writes one (digits without a
// leading zero, few enough to be exact in a double); 0 otherwise.
std::size_t plain_integer(const char* text) {
    std::size_t n = 0;
    while (text[n] >= '0' && text[n] <= '9') ++n;
    if (text[n] != '\0' || n == 0 || n > 15 || (n > 1 && text[0] == '0')) return 0;
    return n;
}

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

}  // namespace

namespace {

SheetParse failure_of(const XmlResult& r, const std::string& about = {}) {
    return {r.failure == XmlFailure::Unsafe ? SheetFailure::Unsafe : SheetFailure::Malformed, about + r.description};
}

SheetParse rows_out_of_order(int row, int before) {
    return {SheetFailure::Malformed, "row " + std::to_string(row) + " after row " + std::to_string(before)};
}

// The walk over rows and cells, into the sheet's rows or only its texts, block after block. A
// walker of one block on its own (open_start) does not know the row before the block: it leaves
// the order of its first row to the join, and stops at a first row without a number, whose number
// only the row before can give (deferred: that block is walked again in order).
class RowWalker {
public:
    RowWalker(SharedLookup shared, const StyleTable& styles, std::int64_t max_cells, Sparse<Row>* rows, TextRows* texts)
        : shared(std::move(shared)), styles(styles), max_cells(max_cells), rows(rows), texts(texts) {}

    SheetParse walk(pugi::xml_node container) {
        for (pugi::xml_node rowx = container.first_child(); rowx; rowx = rowx.next_sibling()) {
            if (rowx.type() != pugi::node_element || !local_is(rowx.name(), "row")) continue;
            int rnum = prev_row + 1;
            if (const char* rv = rowx.attribute("r").value(); *rv) {
                const auto v = parse_uint(rv);
                if (!v || *v < 1 || *v > kMaxRows) return {SheetFailure::Malformed, std::string("bad row number ") + rv};
                rnum = static_cast<int>(*v);
            } else if (open_start && first_row == 0) {
                deferred = true;
                return {};
            }
            if (rnum > kMaxRows) return {SheetFailure::Malformed, "row number beyond the sheet"};
            // Rows come in ascending order, as the format requires; a file that goes back is damaged.
            if (rnum <= prev_row) return rows_out_of_order(rnum, prev_row);
            if (first_row == 0) first_row = rnum;
            prev_row = rnum;
            // Room for every cell element at once: a row's cells are not moved as it grows.
            std::size_t elements = 0;
            for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) ++elements;
            Row* row = nullptr;               // made at the first cell the row keeps
            if (rows) {
                if (RowFormat format = read_row_format(rowx); !format.empty()) {
                    // Kept even without cells, so that a rewrite keeps a hidden or tall empty row.
                    if (++cells > max_cells) return too_many_cells();
                    row = &rows->append(rnum, Row{});
                    row->format = format;
                    row->reserve(elements);
                }
            }
            Sparse<QString>* row_texts = nullptr;
            int prev_col = 0;
            for (pugi::xml_node c = rowx.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element || !local_is(c.name(), "c")) continue;
                // The cell's attributes in one pass (the first of each name counts, as for a lookup).
                pugi::xml_attribute ref_attr, style_attr, type_attr;
                for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                    const char* n = a.name();
                    if (!n[0] || n[1]) continue;
                    if (n[0] == 'r' && !ref_attr) ref_attr = a;
                    else if (n[0] == 's' && !style_attr) style_attr = a;
                    else if (n[0] == 't' && !type_attr) type_attr = a;
                }
                int col = prev_col + 1;
                if (const char* ref = ref_attr.value(); *ref) {
                    const auto cr = parse_cell_ref(ref);
                    if (!cr) return {SheetFailure::Malformed, std::string("bad cell reference ") + ref};
                    col = cr->column;
                }
                if (col > kMaxColumns) return {SheetFailure::Malformed, "cell beyond the last column"};
                if (col <= prev_col)
                    return {SheetFailure::Malformed, std::string("cell ") + cell_ref(col, rnum) + " out of order in its row"};
                prev_col = col;

                std::optional<std::uint32_t> shared_index;
                Cell cell;
                cell.style = style_attr.as_uint(0);
                cell.wrap = styles.wraps(cell.style);
                const char* t = type_attr.value();
                pugi::xml_node v, f, is;
                for (pugi::xml_node ch = c.first_child(); ch; ch = ch.next_sibling()) {
                    if (ch.type() != pugi::node_element) continue;
                    const char* n = ch.name();
                    if (local_is(n, "v")) v = ch;
                    else if (local_is(n, "f")) f = ch;
                    else if (local_is(n, "is")) is = ch;
                }
                const std::optional<unsigned> shared_formula = f ? read_formula(f, cell, rnum, col) : std::nullopt;
                if (std::strcmp(t, "inlineStr") == 0) {
                    if (is) {
                        cell.type = CellType::Text;
                        cell.text = string_item_text(is);
                        if (std::string runs = item_runs_xml(is); !runs.empty() && rows) cell.runs = InlineRuns(std::move(runs), cell.text);
                    } else if (v) {
                        cell.type = CellType::Text;
                        cell.text = decode_ooxml_text(v.child_value());
                    }
                } else if (v && *v.child_value()) {
                    const char* vt = v.child_value();
                    if (std::strcmp(t, "s") == 0) {
                        const auto idx = parse_uint(vt);
                        // Checked against the table once the walk is over: the table is looked at
                        // only when a cell needs it.
                        if (!idx || *idx > static_cast<long>(UINT32_MAX))
                            return {SheetFailure::Malformed, std::string("shared string index out of range: ") + vt};
                        cell.type = CellType::Text;
                        shared_index = static_cast<std::uint32_t>(*idx);  // its text comes after the walk
                    } else if (std::strcmp(t, "str") == 0 || std::strcmp(t, "d") == 0) {
                        cell.type = CellType::Text;
                        cell.text = decode_ooxml_text(vt);
                    } else if (std::strcmp(t, "b") == 0) {
                        cell.type = CellType::Boolean;
                        const auto n = parse_number(vt);
                        cell.text = (n && *n != 0) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    } else if (std::strcmp(t, "e") == 0) {
                        cell.type = CellType::Error;
                        cell.text = QString::fromUtf8(vt);
                    } else if (const std::size_t digits = plain_integer(vt)) {
                        // Already in the form number_text() gives it.
                        cell.type = CellType::Number;
                        cell.text = QString::fromLatin1(vt, static_cast<qsizetype>(digits));
                    } else if (const auto n = parse_number(vt)) {
                        cell.type = CellType::Number;
                        cell.text = QString::fromLatin1(number_text(*n));
                    } else {
                        cell.type = CellType::Text;  // not a number after all: keep what is stored
                        cell.text = QString::fromUtf8(vt);
                    }
                }
                if (cell.type == CellType::Empty && cell.style == 0 && cell.formula.isEmpty() && !shared_formula) continue;
                if (++cells > max_cells) return too_many_cells();
                if (texts) {
                    if (cell.text.isEmpty() && !shared_index) continue;
                    if (!row_texts) {
                        row_texts = &texts->append(rnum, {});
                        row_texts->reserve(elements);
                    }
                    row_texts->append(col, std::move(cell.text));
                    if (shared_index) pending.push_back({*shared_index, texts->count() - 1, row_texts->count() - 1});
                } else {
                    if (!row) {
                        row = &rows->append(rnum, Row{});
                        row->reserve(elements);
                    }
                    row->append(col, std::move(cell));
                    if (shared_index) pending.push_back({*shared_index, rows->count() - 1, row->count() - 1});
                    if (shared_formula) formulas.add_use(*shared_formula, rows->count() - 1, row->count() - 1, rnum, col);
                }
            }
        }
        return {};
    }

    static SheetParse too_many_cells() { return {SheetFailure::TooLarge, "the sheet holds too many cells"}; }

    // Joins the walk of the next block, made on its own (open_start), to this walk, as if this one
    // had walked it: the order of its first row, the cell limit (a failure in the block comes after
    // the limit when the cells before it already pass it), its rows, and its shared-string cells at
    // the places their rows take here.
    SheetParse join(RowWalker& block, const SheetParse& outcome) {
        if (block.first_row != 0 && block.first_row <= prev_row) return rows_out_of_order(block.first_row, prev_row);
        if (cells + block.cells > max_cells) return too_many_cells();
        if (!outcome) return outcome;
        cells += block.cells;
        fixed_formulas = fixed_formulas || block.fixed_formulas;
        if (block.first_row != 0) prev_row = block.prev_row;
        const std::size_t offset = rows ? rows->count() : texts->count();
        if (rows) {
            for (auto& [number, row] : *block.rows) rows->append(number, std::move(row));
        } else {
            for (auto& [number, row] : *block.texts) texts->append(number, std::move(row));
        }
        for (Pending p : block.pending) {
            p.row += offset;
            pending.push_back(p);
        }
        formulas.join(std::move(block.formulas), offset);
        return {};
    }

    // Decodes the shared strings the cells use, each once, and puts them into their cells.
    SheetParse finish() {
        // The sheet holds rows up to its last row element, an empty one included: a row there
        // keeps the sheet's extent, so blank rows saved at its end read back as rows.
        if (rows && prev_row > rows->last_index()) rows->append(prev_row, Row{});
        if (rows && !formulas.empty() && !formulas.write_out(*rows)) fixed_formulas = true;
        if (pending.empty()) return {};
        // The distinct indices in ascending order and, for each cell, its place among them, by a
        // sort whose cost follows the number of cells.
        const std::vector<std::uint32_t> order = order_by_index();
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> slot(pending.size());
        for (const std::uint32_t k : order) {
            const std::uint32_t index = pending[k].index;
            if (indices.empty() || indices.back() != index) indices.push_back(index);
            slot[k] = static_cast<std::uint32_t>(indices.size() - 1);
        }
        const SharedStrings* table = shared ? shared() : nullptr;
        if (!table) return {SheetFailure::SharedStrings, "the shared strings cannot be read"};
        if (indices.back() >= table->size())
            return {SheetFailure::Malformed, "shared string index out of range: " + std::to_string(indices.back())};
        std::vector<QString> found(indices.size());
        if (const XmlResult r = table->visit(indices, [&](std::size_t k, const QString& text) { found[k] = text; }); !r)
            return failure_of(r, "the shared strings: ");
        bool some_empty = false;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const Pending& p = pending[k];
            const QString& text = found[slot[k]];
            if (texts) {
                (texts->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value = text;
                some_empty = some_empty || text.isEmpty();
            } else {
                Cell& cell = (rows->begin() + static_cast<std::ptrdiff_t>(p.row))->value.begin()[static_cast<std::ptrdiff_t>(p.cell)].value;
                cell.text = text;
                if (table->rich(p.index)) cell.shared_item = p.index + 1;
            }
        }
        if (some_empty) drop_empty_texts();  // a rebuild of all the texts, for the rare empty item
        return {};
    }

private:
    struct Pending {
        std::uint32_t index;  // into the shared strings
        std::size_t row;      // entry of the row
        std::size_t cell;     // entry of the cell in its row
    };
    // Positions in `pending` ordered by shared-string index (stable): a radix sort on 11 bits at a
    // time, leaving out the passes above the largest index.
    std::vector<std::uint32_t> order_by_index() const {
        constexpr unsigned kBits = 11;
        constexpr std::size_t kBuckets = std::size_t(1) << kBits;
        std::vector<std::uint32_t> order(pending.size()), next(pending.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
        std::uint32_t largest = 0;
        for (const Pending& p : pending) largest = std::max(largest, p.index);
        for (unsigned shift = 0; shift < 32 && (shift == 0 || (largest >> shift) != 0); shift += kBits) {
            std::vector<std::size_t> start(kBuckets + 1, 0);
            for (const Pending& p : pending) ++start[((p.index >> shift) & (kBuckets - 1)) + 1];
            for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
            for (const std::uint32_t k : order) next[start[(pending[k].index >> shift) & (kBuckets - 1)]++] = k;
            order.swap(next);
        }
        return order;
    }

    // A shared string may be empty: the texts keep only cells that hold one.
    void drop_empty_texts() {
        TextRows kept;
        for (auto& [number, row] : *texts) {
            Sparse<QString> cells;
            for (auto& [column, text] : row)
                if (!text.isEmpty()) cells.append(column, std::move(text));
            if (!cells.empty()) kept.append(number, std::move(cells));
        }
        *texts = std::move(kept);
    }

    // The cell's formula from its <f>: its own, or the first cell's of a shared one (which keeps
    // it for the others). For any other cell of a shared formula, the formula's index: the cell
    // gets its formula once the walk is done.
    std::optional<unsigned> read_formula(pugi::xml_node f, Cell& cell, int row, int column) {
        const char* ft = f.attribute("t").value();
        if (!*ft || std::strcmp(ft, "normal") == 0) {
            cell.formula = QString::fromUtf8(f.child_value());
        } else if (std::strcmp(ft, "shared") == 0 && rows && f.attribute("si")) {
            const unsigned si = f.attribute("si").as_uint();
            if (!f.attribute("ref") || !*f.child_value()) return si;
            cell.formula = QString::fromUtf8(f.child_value());
            formulas.add_master(si, cell.formula, row, column);
        } else {
            fixed_formulas = true;  // array formulas: the cell keeps only the result
        }
        return std::nullopt;
    }

public:
    bool open_start = false;  // a block walked on its own: the row before it is not known
    bool deferred = false;    // such a block stopped at a first row without a number
    bool fixed_formulas = false;  // a cell holds an array formula, or a shared one it cannot have alone

private:
    SharedLookup shared;
    const StyleTable& styles;
    std::int64_t max_cells;
    Sparse<Row>* rows;
    TextRows* texts;
    int prev_row = 0;
    int first_row = 0;  // the number of the first row walked, 0 before it
    std::int64_t cells = 0;
    std::vector<Pending> pending;
    SharedFormulas formulas;
};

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

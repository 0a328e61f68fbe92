// Reading sheets: the lazy loading of the styles and the shared strings (and the cache that keeps
// a table across opens), the inflating and parsing of sheet parts on several threads, the lighter
// read of texts alone, and the check of every part against its checksum. The sheet XML itself is
// xlsx_sheet.h's; the streams of sheets changed and not yet saved are xlsx_write.cpp's.
#include "platform/xlsx_workbook.h"

#include "platform/xlsx_package.h"

#include <atomic>
#include <new>

namespace sorvik::platform::xlsx {

// Remembers the entry by its position in the archive, which is how verify_parts knows to skip it.
// Callers come here only after the part was read to its end without an archive error. A name the
// archive does not hold gives a negative position and is left out. The set has its own mutex
// because parse_packed calls this from several threads.
void Workbook::Impl::mark_checked(const std::string& part) const {
    const std::int64_t at = zip.find(part);
    std::lock_guard lock(checked_mutex);
    if (at >= 0) checked_entries.insert(at);
}

Status Workbook::Impl::load_part(const std::string& name, pugi::xml_document& doc) const {
    std::string bytes;
    if (const zipio::ZipError e = zip.read(name, limits.max_entry_bytes, bytes)) return from_zip(e);
    // Marked before the XML is parsed, because the mark concerns the bytes alone: a part that is
    // malformed XML still counts as read in full.
    mark_checked(name);
    if (const XmlResult r = parse_xml(doc, bytes, false); !r) return from_xml(r, name);
    return {};
}

Result<std::shared_ptr<const SharedStrings>> Workbook::Impl::load_shared() const {
    auto strings = std::make_shared<SharedStrings>();
    // A workbook without a shared strings part is no error. It gets an empty table, so that
    // callers can tell this from a failed load.
    if (shared_part.empty()) return std::shared_ptr<const SharedStrings>(std::move(strings));
    // Read and inflated in steps and kept as blocks, never whole. The part is inflated to its end
    // even when its XML fails early, so that a damaged archive is reported as such.
    XmlResult xml;
    // A sheet being parsed on another thread may bring us here through shared_table, so the
    // archive must be locked. The order is shared_mutex first, then zip_mutex; code that holds
    // zip_mutex must not ask for the table, or two threads could wait on each other.
    std::lock_guard zip_lock(zip_mutex);
    const zipio::ZipError ze = zip.read_in_steps(shared_part, limits.max_entry_bytes, [&](const char* data, std::size_t size) {
        if (xml) xml = strings->add(data, size);
        return true;
    });
    if (ze) return from_zip(ze);
    mark_checked(shared_part);
    if (xml) xml = strings->finish();
    if (!xml) return from_xml(xml, shared_part);
    return std::shared_ptr<const SharedStrings>(std::move(strings));
}

// Loads the table at the first request, with the mutex held throughout: when several sheets ask at
// once, one thread loads and the others wait for its result. Success and failure are both
// remembered, so a failed load is not tried again until keep_shared_after_save clears it. The
// pointer returned is owned by this object and must not be used once that method has reset the
// table.
const SharedStrings* Workbook::Impl::shared_table() const {
    std::lock_guard lock(shared_mutex);
    if (shared) return shared.get();
    if (shared_error) return nullptr;
    try {
        Result<std::shared_ptr<const SharedStrings>> loaded = load_shared();
        if (!loaded) {
            shared_error = loaded.error();
            return nullptr;
        }
        shared = std::move(loaded).value();
    } catch (const std::bad_alloc&) {
        shared_error = err(ErrorCode::TooLarge, QStringLiteral("not enough memory for the shared strings"));
        return nullptr;
    }
    // Reached only after a real load, since a table already held returns at the top. The load
    // count therefore leaves out tables that were merely reused.
    if (cache && shared_key) {
        cache->impl().count_load();
        cache->impl().put(*shared_key, shared);
    }
    return shared.get();
}

const SharedStrings* Workbook::Impl::shared_if_read() const {
    std::lock_guard lock(shared_mutex);
    return shared.get();
}

Error Workbook::Impl::shared_failure() const {
    std::lock_guard lock(shared_mutex);
    return shared_error ? *shared_error : err(ErrorCode::NotAWorkbook, QStringLiteral("The shared strings cannot be read"));
}

// Joins what identifies the file (path, size, time of change) with what identifies the part inside
// it (name, checksum, both sizes). No key means no caching: when there is no shared strings part,
// the file's size is unknown, or the archive lacks the part.
std::optional<SharedStringsKey> Workbook::Impl::key_for(const QString& file, const FileStamp& stamp) const {
    if (shared_part.empty() || stamp.size < 0) return std::nullopt;
    const std::int64_t at = zip.find(shared_part);
    if (at < 0) return std::nullopt;
    const zipio::EntryInfo& entry = zip.entries()[static_cast<std::size_t>(at)];
    return SharedStringsKey{file, stamp.size, stamp.mtime_ns, shared_part, entry.crc, entry.size, entry.compressed_size};
}

// The flag is set only at the end, so a failed load is tried again by the next call, while a
// workbook without a styles part counts as loaded. There is no lock here: read_many calls this
// before its workers start, and they then only read the styles.
Status Workbook::Impl::ensure_styles() {
    if (styles_loaded) return {};
    if (!styles_part.empty()) {
        std::string bytes;
        if (const zipio::ZipError e = zip.read(styles_part, limits.max_entry_bytes, bytes)) return from_zip(e);
        mark_checked(styles_part);
        if (const XmlResult r = styles.load(std::move(bytes)); !r) return from_xml(r, styles_part);
    }
    styles_loaded = true;
    return {};
}

Error Workbook::Impl::about_sheet(const SheetEntry& e, Error error) const {
    // Both texts go through one arg call, which replaces the places in a single pass. With two
    // chained calls, a sheet named "%2" would have the message put into its name.
    error.message = QStringLiteral("Sheet \"%1\": %2").arg(e.name, error.message);
    error.sheet = e.name;
    return error;
}

Error Workbook::Impl::not_a_worksheet(const SheetEntry& e) {
    Error error = err(ErrorCode::InvalidArgument, QStringLiteral("Sheet \"%1\" is not a worksheet").arg(e.name),
                      ErrorDetail::NotAWorksheet);
    error.sheet = e.name;
    return error;
}

zipio::ZipError Workbook::Impl::stream_sheet(zipio::ZipReader::Packed& packed, SheetReader& reader) {
    // The callback returns true whatever the reader made of the block, so the part is inflated to
    // its end and a damaged archive shows as a ZipError. Trouble with the XML comes out later,
    // from the reader's finish().
    return zipio::ZipReader::unpack_in_steps(packed, [&](const char* data, std::size_t size) {
        reader.add(data, size);
        return true;
    });
}

// Parses one inflated stream into whichever of content, shell and texts is not null; an empty
// result means success. It runs on several threads at once, so it changes the workbook only
// through members that have a mutex.
std::optional<Error> Workbook::Impl::parse_packed(const SheetEntry& e, zipio::ZipReader::Packed& packed, SheetContent* content,
                                  SheetShell* shell, TextRows* texts) const {
    // The table is handed over as a function, so the shared strings are loaded only if the reader
    // asks for them.
    SheetReader reader([this] { return shared_table(); }, styles, limits.max_cells, content, shell, texts);
    reader.expect_bytes(packed.size);
    reader.set_threaded(!beside_other_jobs());
    if (const zipio::ZipError ze = stream_sheet(packed, reader)) return about_sheet(e, from_zip(ze));
    if (!e.packed) mark_checked(e.part);  // the file's part, not a stream written here
    const SheetParse p = reader.finish();
    if (p) return std::nullopt;
    // The reader knows only that it got no table. The reason was kept by shared_table, so it is
    // fetched from there.
    if (p.failure == SheetFailure::SharedStrings) return about_sheet(e, shared_failure());
    const QString where = QStringLiteral("Sheet \"%1\" (%2)").arg(e.name, qs(e.part));
    Error error = [&] {
        switch (p.failure) {
        case SheetFailure::Unsafe:
            return err(ErrorCode::UnsafeXml, QStringLiteral("%1 is refused: %2").arg(where, qs(p.description)));
        case SheetFailure::TooLarge: return err(ErrorCode::TooLarge, QStringLiteral("%1: %2").arg(where, qs(p.description)));
        default: return err(ErrorCode::NotAWorkbook, QStringLiteral("%1 does not parse: %2").arg(where, qs(p.description)));
        }
    }();
    error.sheet = e.name;
    return error;
}

namespace {

// The height a row has without one of its own, in points (sheetFormatPr), as the shell keeps it.
double default_row_height(const SheetShell* shell) {
    static constexpr std::string_view kAttr = "defaultRowHeight=\"";
    if (shell) {
        const std::size_t at = shell->before_cols.find(kAttr);
        if (at != std::string::npos) {
            const std::size_t from = at + kAttr.size();
            const std::size_t end = shell->before_cols.find('"', from);
            // The text is cut out by position, without parsing XML: from defaultRowHeight="12.75"
            // the part between the quotes gives 12.75. A value that is no number, zero or negative
            // falls through to the fixed height below.
            if (const auto h = parse_number(std::string_view(shell->before_cols).substr(from, end - from)); h && *h > 0) return *h;
        }
    }
    return 15;
}

}  // namespace

// Finds the rows the sheet's drawing covers. Each return on a failed read leaves unread_drawing
// set, and SheetContent::move_rows then refuses to move rows, as it cannot know what is anchored
// to them. The rows must be parsed already, because their heights are used here.
void Workbook::Impl::read_drawing(const SheetEntry& e, const SheetShell* shell, SheetContent& content) const {
    SheetAnchors& anchors = content.anchors;
    if (!anchors.unread_drawing || e.is_new || !zip.is_open()) return;
    std::string part;
    {
        std::string rels_bytes;
        std::lock_guard lock(zip_mutex);
        const std::string rels_part = rels_part_of(e.part);
        if (zip.find(rels_part) < 0 || zip.read(rels_part, limits.max_entry_bytes, rels_bytes)) return;
        pugi::xml_document rels;
        if (!parse_xml(rels, rels_bytes, true)) return;
        // The first drawing relationship that resolves to a part inside the package ends the loop;
        // external targets are passed over.
        for (pugi::xml_node rel = rels.document_element().first_child(); rel && part.empty(); rel = rel.next_sibling())
            if (rel.type() == pugi::node_element && type_is(rel.attribute("Type").value(), "drawing") &&
                std::string_view(rel.attribute("TargetMode").value()) != "External")
                part = resolve_target(dir_of(e.part), rel.attribute("Target").value());
    }
    std::string bytes;
    bool found = false;
    {
        std::lock_guard lock(replaced_mutex);
        // A drawing replaced in memory goes before the one in the archive, which is out of date by
        // then. The two mutexes are taken one after the other, never together.
        if (const auto it = replaced_parts.find(part); !part.empty() && it != replaced_parts.end()) {
            bytes = it->second;
            found = true;
        }
    }
    if (!found) {
        std::lock_guard lock(zip_mutex);
        if (part.empty() || zip.find(part) < 0) {
            // Named but not there: nothing is drawn.
            anchors.drawings = anchors.unread_drawing = false;
            return;
        }
        if (zip.read(part, limits.max_entry_bytes, bytes)) return;
    }
    const double usual = default_row_height(shell);
    // A hidden row takes no space, even when it has a height of its own. Otherwise its own height
    // counts if positive, then the sheet's usual one.
    const auto height = [&](int row) {
        const Row* r = content.rows.find(row);
        if (r && r->format.hidden) return 0.0;
        return r && r->format.height > 0 ? r->format.height : usual;
    };
    std::optional<std::vector<SheetAnchors::Span>> rows = drawing_rows(std::move(bytes), height);
    if (!rows) return;
    anchors.pictures = std::move(*rows);
    anchors.drawings = !anchors.pictures.empty();
    anchors.unread_drawing = false;
}

namespace {

// The header cells of a table part (none for a table without a header row); none at all when the
// part does not say where the table stands.
std::optional<std::vector<SheetAnchors::Cells>> table_header(std::string xml) {
    pugi::xml_document doc;
    if (!parse_xml(doc, xml, true)) return std::nullopt;
    const pugi::xml_node table = doc.document_element();
    const std::string ref = table.attribute("ref").value();
    const std::size_t colon = ref.find(':');
    const std::optional<CellRef> from = parse_cell_ref(std::string_view(ref).substr(0, colon));
    const std::optional<CellRef> to =
        colon == std::string::npos ? from : parse_cell_ref(std::string_view(ref).substr(colon + 1));
    if (!from || !to) return std::nullopt;
    // The attribute may be absent, which means one header row. For ref="B3:D10" that gives rows 3
    // to 3 and columns B to D.
    const int header_rows = table.attribute("headerRowCount").as_int(1);
    if (header_rows <= 0) return std::vector<SheetAnchors::Cells>{};
    const int top = std::min(from->row, to->row);
    return std::vector<SheetAnchors::Cells>{
        {top, top + header_rows - 1, std::min(from->column, to->column), std::max(from->column, to->column)}};
}

}  // namespace

void Workbook::Impl::read_tables(const SheetEntry& e, SheetContent& content) const {
    SheetAnchors& anchors = content.anchors;
    if (!anchors.tables) return;
    // All or nothing: the flag goes up first and comes down only after every table part has been
    // read. Headers are gathered in a local list, so a failure halfway leaves no partial list in
    // the anchors.
    anchors.unread_tables = true;
    if (e.is_new || !zip.is_open()) return;
    std::vector<SheetAnchors::Cells> headers;
    std::lock_guard lock(zip_mutex);
    const std::string rels_part = rels_part_of(e.part);
    std::string rels_bytes;
    if (zip.find(rels_part) < 0 || zip.read(rels_part, limits.max_entry_bytes, rels_bytes)) return;
    pugi::xml_document rels;
    if (!parse_xml(rels, rels_bytes, true)) return;
    for (pugi::xml_node rel = rels.document_element().first_child(); rel; rel = rel.next_sibling()) {
        if (rel.type() != pugi::node_element || !type_is(rel.attribute("Type").value(), "table") ||
            std::string_view(rel.attribute("TargetMode").value()) == "External")
            continue;
        const std::string part = resolve_target(dir_of(e.part), rel.attribute("Target").value());
        std::string bytes;
        if (part.empty() || zip.find(part) < 0 || zip.read(part, limits.max_entry_bytes, bytes)) return;
        const auto header = table_header(std::move(bytes));
        if (!header) return;
        headers.insert(headers.end(), header->begin(), header->end());
    }
    anchors.table_headers = std::move(headers);
    anchors.unread_tables = false;
}

// Results stand in the order of `indices`, whose positions the caller must have checked. Archive
// reads come first on this thread, then the parsing on workers, then shells, drawings and tables
// on this thread again, since these change the sheet entries.
Result<std::vector<SheetContent>> Workbook::Impl::read_many(const std::vector<int>& indices, int threads) {
    if (Status u = usable(); !u) return u.error();
    std::vector<SheetContent> out(indices.size());
    std::vector<std::size_t> jobs;  // positions in `indices` that need their part parsed
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const SheetEntry& e = sheets[static_cast<std::size_t>(indices[k])];
        // Content not yet written out is copied as it stands. A sheet that is neither pending,
        // packed nor a worksheet of the file keeps its empty content and is no error.
        if (e.pending) out[k] = *e.pending;
        else if (e.packed || (!e.is_new && e.kind == SheetKind::Worksheet)) jobs.push_back(k);
    }
    if (jobs.empty()) return out;
    const SheetEntry& first = sheets[static_cast<std::size_t>(indices[jobs.front()])];
    if (Status s = ensure_styles(); !s) return about_sheet(first, s.error());

    // The archive is read on this thread; inflating and parsing may spread over several.
    std::vector<zipio::ZipReader::Packed> packed(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const SheetEntry& e = sheets[static_cast<std::size_t>(indices[jobs[j]])];
        if (e.packed) {
            // Written by this object and not saved yet.
            if (Status s = written_stream(e, packed[j]); !s) return s.error();
            continue;
        }
        if (const zipio::ZipError ze = zip.read_packed(e.part, limits.max_entry_bytes, packed[j]))
            return about_sheet(e, from_zip(ze));
    }
    // Each job has its own slot here and in `out`, and the vectors are not resized while workers
    // run, so no lock is needed.
    std::vector<std::optional<Error>> errors(jobs.size());
    std::vector<std::optional<SheetShell>> shells(jobs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each worker takes the next free number. With three jobs and two workers, 0, 1 and 2 are
        // handed out, and 3 and 4 end the two loops.
        for (std::size_t j = next++; j < jobs.size(); j = next++) {
            const SheetEntry& e = sheets[static_cast<std::size_t>(indices[jobs[j]])];
            try {
                SheetShell shell;
                const bool want_shell = !e.shell && !e.packed;
                errors[j] = parse_packed(e, packed[j], &out[jobs[j]], want_shell ? &shell : nullptr);
                if (!errors[j] && want_shell) shells[j] = std::move(shell);
            } catch (const std::bad_alloc&) {
                // The half-filled content is released first, which frees memory for building the
                // error.
                out[jobs[j]] = SheetContent{};
                errors[j] = about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to read it")));
            }
        }
    };
    run_workers(threads, jobs.size(), work);

    // The first error in the order asked for is returned, whichever thread failed first. No shell
    // has been stored by then.
    for (std::size_t j = 0; j < jobs.size(); ++j)
        if (errors[j]) return *errors[j];
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        SheetEntry& e = sheets[static_cast<std::size_t>(indices[jobs[j]])];
        // The same sheet may be listed twice, as in {2, 2}. Both jobs then bring a shell; the
        // first is kept and the second dropped.
        if (shells[j] && !e.shell) {
            e.shell = std::move(shells[j]);
            remember_shell(e);
        }
        read_drawing(e, e.packed ? &*e.packed_shell : e.shell ? &*e.shell : nullptr, out[jobs[j]]);
        read_tables(e, out[jobs[j]]);
    }
    return out;
}

// Follows the same choice of source as read_many (pending content, then the written stream, then
// the file's part) but builds no cells. The shell met on the way is kept, so a later read need not
// collect it.
Result<TextRows> Workbook::Impl::read_texts(int index) {
    if (Status u = usable(); !u) return u.error();
    SheetEntry& e = sheets[static_cast<std::size_t>(index)];
    TextRows texts;
    if (e.pending) return text_rows_of(*e.pending);
    if (!e.packed && (e.is_new || e.kind != SheetKind::Worksheet)) return texts;
    if (Status s = ensure_styles(); !s) return about_sheet(e, s.error());
    zipio::ZipReader::Packed packed;
    if (e.packed) {
        // The texts of the content written by this object, not of the file's part.
        if (Status s = written_stream(e, packed); !s) return s.error();
    } else if (const zipio::ZipError ze = zip.read_packed(e.part, limits.max_entry_bytes, packed)) {
        return about_sheet(e, from_zip(ze));
    }
    try {
        SheetShell shell;
        const bool want_shell = !e.shell && !e.packed;
        if (std::optional<Error> error = parse_packed(e, packed, nullptr, want_shell ? &shell : nullptr, &texts)) return *error;
        if (want_shell) {
            e.shell = std::move(shell);
            remember_shell(e);
        }
    } catch (const std::bad_alloc&) {
        return about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to read it")));
    }
    return texts;
}

Result<SheetContent> Workbook::Impl::read(int index) {
    Result<std::vector<SheetContent>> one = read_many({index}, 1);
    if (!one) return one.error();
    return std::move(one.value().front());
}

// After a save the file's size and time differ, so the key is made anew. If the part has the same
// name, checksum and size, the table in memory still holds and is cached under the new key.
// Otherwise table and error are both dropped, and the next request loads again.
void Workbook::Impl::keep_shared_after_save() {
    if (!cache) return;
    const std::optional<SharedStringsKey> before = shared_key;
    shared_key = key_for(path, file_stamp(path));
    std::lock_guard lock(shared_mutex);
    const bool same_part =
        before && shared_key && before->part == shared_key->part && before->crc == shared_key->crc && before->size == shared_key->size;
    if (!same_part) {
        shared.reset();
        shared_error.reset();
        return;
    }
    if (shared) cache->impl().put(*shared_key, shared);
}

// ---------------------------------------------------------------------------------------------
// Reading sheets

Result<SheetContent> Workbook::read_sheet(const QString& name) {
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    return read_sheet(*i);
}

Result<TextRows> Workbook::read_sheet_texts(const QString& name) {
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    return d_->read_texts(*i);
}

Result<std::vector<SheetContent>> Workbook::read_sheets(std::vector<int> indices, int threads) {
    // An empty list stands for all sheets. Every position is checked before anything is read, as
    // read_many indexes without checking.
    if (indices.empty())
        for (int i = 0; i < sheet_count(); ++i) indices.push_back(i);
    for (int i : indices)
        if (i < 0 || i >= sheet_count())
            return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(i));
    return d_->read_many(indices, threads);
}

Result<SheetContent> Workbook::read_sheet(int index) {
    if (index < 0 || index >= sheet_count())
        return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(index));
    return d_->read(index);
}

// Inflates each entry not yet read in full and throws the bytes away, since only the archive's own
// verdict matters. It stops at the first failure. Entries passed here are not marked, so another
// call inflates them again.
Status Workbook::verify_parts() {
    if (Status u = d_->usable(); !u) return u;
    if (!d_->zip.is_open()) return {};
    const auto& entries = d_->zip.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const zipio::EntryInfo& entry = entries[i];
        if (!entry.name.empty() && entry.name.back() == '/') continue;  // a folder entry
        {
            std::lock_guard lock(d_->checked_mutex);
            if (d_->checked_entries.count(static_cast<std::int64_t>(i))) continue;
        }
        zipio::ZipReader::Packed packed;
        if (const zipio::ZipError e = d_->zip.read_packed(entry.name, d_->limits.max_entry_bytes, packed)) return from_zip(e);
        if (const zipio::ZipError e = zipio::ZipReader::unpack_in_steps(packed, [](const char*, std::size_t) { return true; }))
            return from_zip(e);
    }
    return {};
}

}  // namespace sorvik::platform::xlsx

// Changed sheets until the save: replaced contents, their writing and deflating on several threads
// (pack_changed_sheets, rewrite_sheets), the scratch file the written streams wait in, and the
// shells (what a sheet holds besides its cells) that a sheet is written into. The save that puts
// them into the new package is xlsx_save.cpp's; the sheet XML xlsx_sheet.h's.
#include "platform/xlsx_workbook.h"

#include "platform/temp_files.h"
#include "platform/xlsx_package.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <shared_mutex>
#include <thread>

namespace sorvik::platform::xlsx {

namespace detail {

// Threads draw job numbers from one counter until it passes the end or a sheet has failed. A
// failure stops new sheets from being taken, while those in hand run to their end; `out` is then
// incomplete and not to be used.
bool write_sheets(const std::vector<SheetJob>& jobs, const StyleTable& styles, const SharedStrings* shared, int level,
                  std::vector<zipio::ZipWriter::Deflated>& out) {
    // Each job's slot exists before the threads start, so they fill `out` without a lock and the
    // streams come in the order of the jobs.
    out.assign(jobs.size(), {});
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // The cores the sheets leave free write and deflate runs of their rows (four a sheet at most;
    // the threads take the runs as they get to them, so one that a busy machine holds back delays
    // only its own run): a grid save writes one sheet, which is then much of its time.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 cores, one sheet gets 4 threads (8 cut to the cap), three sheets get 2 each (8 / 3)
    // and sixteen get 1 (0 raised to 1). The inner max keeps an empty job list from dividing by
    // zero.
    const int sheet_threads = std::clamp(cores / static_cast<int>(std::max<std::size_t>(jobs.size(), 1)), 1, 4);
    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size() || failed.load()) return;
            try {
                // All threads share this one table without a lock, which holds only because the
                // caller ran prepare_styles on every content first. A format added during the
                // writing would change the table under the other threads.
                if (!write_sheet_deflated(*jobs[i].content, *jobs[i].shell, const_cast<StyleTable&>(styles), shared,
                                          level, sheet_threads, out[i]))
                    failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    };
    run_workers(0, jobs.size(), work);
    return !failed;
}

}  // namespace detail

// Tries the cheapest source first: the entry's own shell, a fresh one for a new sheet, the cache,
// then the part itself. It reads the archive without locking, so a caller with other threads
// beside it must hold zip_mutex, as rewrite does.
SheetShell Workbook::Impl::shell_for(const SheetEntry& e, bool first_of_fresh) const {
    // The entry's shell goes before the cache and the file because it may already hold moved
    // anchors that the file's part does not have yet.
    if (e.shell) return *e.shell;
    if (e.is_new) return SheetShell::fresh(first_of_fresh);
    const std::optional<SheetPartKey> key = part_key(e);
    if (cache && key)
        if (const std::shared_ptr<const SheetShell> kept = cache->impl().find_shell(*key)) return *kept;
    zipio::ZipReader::Packed packed;
    if (!zip.read_packed(e.part, limits.max_entry_bytes, packed)) {
        SheetShell shell;
        // Only the shell is kept from this pass, so an empty style table is enough for the reader.
        const StyleTable none;
        SheetReader reader({}, none, limits.max_cells, nullptr, &shell);
        // The shell counts only once the stream has inflated without error and the reader has
        // finished. One read halfway is neither returned nor put into the cache.
        if (!stream_sheet(packed, reader) && reader.finish()) {
            if (cache && key) cache->impl().put_shell(*key, std::make_shared<const SheetShell>(shell));
            return shell;
        }
    }
    return SheetShell::fresh(false);
}

// Built from the archive's index alone, without inflating anything. Checksum and sizes are part of
// the key, so a shell kept for an older state of the part is not found once these differ. A new
// sheet, a closed archive, an empty path or a part the archive lacks gives no key.
std::optional<SheetPartKey> Workbook::Impl::part_key(const SheetEntry& e) const {
    if (e.is_new || !zip.is_open() || path.isEmpty()) return std::nullopt;
    const std::int64_t at = zip.find(e.part);
    if (at < 0) return std::nullopt;
    const zipio::EntryInfo& info = zip.entries()[static_cast<std::size_t>(at)];
    return SheetPartKey{path, info.name, info.crc, info.size, info.compressed_size};
}

// The key describes the part in the file, so `e.shell` must match that part when this is called. A
// shell with moves not yet saved would otherwise be handed to a later open whose cells have not
// moved. The cache gets its own copy.
void Workbook::Impl::remember_shell(const SheetEntry& e) {
    if (!cache || !e.shell) return;
    if (const std::optional<SheetPartKey> key = part_key(e)) cache->impl().put_shell(*key, std::make_shared<const SheetShell>(*e.shell));
}

// Works on local copies and stores the results only at the end, so a refusal leaves `shell`,
// replaced_parts and filter_refs as they were.
Status Workbook::Impl::move_anchored(const SheetEntry& e, SheetShell& shell, const std::vector<RowMove>& moves,
                                     const SheetAnchors& anchors) {
    if (moves.empty()) return {};
    const auto cannot = [&](const QString& why, ErrorDetail detail) {
        return about_sheet(e, err(ErrorCode::InvalidArgument, why, detail));
    };
    FilterChange filter;
    std::optional<std::string> after = moved_after_data(shell.after_data, moves, &filter, anchors.filter);
    if (!after)
        return cannot(QStringLiteral("what is anchored to its rows cannot move with them"), ErrorDetail::AnchorsUnmovable);
    // The sheet's comments, in the parts its relationships name; what an earlier move of this
    // change wrote is moved again.
    std::vector<std::pair<std::string, std::string>> parts;
    if (!e.is_new && zip.is_open()) {
        const std::string rels_part = rels_part_of(e.part);
        std::string rels_bytes;
        {
            // The lock covers only the lookup and the read; parsing goes on outside it so that
            // other threads get to the archive. A sheet without a relationships part leaves
            // `rels_bytes` empty, and the loop below then has nothing to visit.
            std::lock_guard lock(zip_mutex);
            if (zip.find(rels_part) >= 0)
                if (const zipio::ZipError ze = zip.read(rels_part, limits.max_entry_bytes, rels_bytes))
                    return about_sheet(e, from_zip(ze));
        }
        pugi::xml_document rels;
        if (!rels_bytes.empty())
            if (const XmlResult r = parse_xml(rels, rels_bytes, false); !r) return about_sheet(e, from_xml(r, rels_part));
        for (pugi::xml_node rel = rels.document_element().first_child(); rel; rel = rel.next_sibling()) {
            // An external target lies outside the package, so there is no part here to move.
            if (rel.type() != pugi::node_element || std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
            const char* type = rel.attribute("Type").value();
            const bool vml = type_is(type, "vmlDrawing");
            const bool drawing = type_is(type, "drawing");
            if (!vml && !drawing && !type_is(type, "comments") && !type_is(type, "threadedComment")) continue;
            // A drawing moves only where one of its pictures went with its row.
            if (drawing && anchors.unread_drawing) continue;
            // Targets are relative to the folder of the sheet's part: "../comments1.xml" seen from
            // "xl/worksheets/sheet1.xml" is "xl/comments1.xml".
            const std::string part = resolve_target(dir_of(e.part), rel.attribute("Target").value());
            if (part.empty()) continue;
            std::string bytes;
            bool found = false;
            {
                // replaced_parts is asked before the archive, since the archive's copy lacks the
                // earlier moves and would undo them. This lock is released before zip_mutex is
                // taken, so the two are never held together here.
                std::lock_guard lock(replaced_mutex);
                if (const auto it = replaced_parts.find(part); it != replaced_parts.end()) {
                    bytes = it->second;
                    found = true;
                }
            }
            if (!found) {
                std::lock_guard lock(zip_mutex);
                // A relationship to a part that the archive does not have is passed over, while a
                // part that is there but cannot be read refuses the move.
                if (zip.find(part) < 0) continue;
                if (const zipio::ZipError ze = zip.read(part, limits.max_entry_bytes, bytes)) return about_sheet(e, from_zip(ze));
            }
            // The three kinds differ in how they fail: VML is stored whatever comes back, a
            // drawing without a moved version stays as it is, and comments that cannot be moved
            // refuse the whole move.
            if (vml) {
                parts.emplace_back(part, moved_vml(std::move(bytes), moves));
            } else if (drawing) {
                // Charts keep their data ranges, as a spreadsheet program's sort leaves them.
                if (std::optional<std::string> moved = moved_drawing(std::move(bytes), anchors.pictures))
                    parts.emplace_back(part, std::move(*moved));
            } else if (std::string why; std::optional<std::string> moved = moved_comments(std::move(bytes), moves, &why)) {
                parts.emplace_back(part, std::move(*moved));
            } else {
                // The parser's reason is the one the teacher can pass on.
                return cannot(QStringLiteral("its comments cannot be read (%1: %2)")
                                  .arg(QString::fromStdString(part), QString::fromStdString(why)),
                              ErrorDetail::CommentsUnreadable);
            }
        }
    }
    // Every refusal lies above this line; from here on the results are only stored.
    shell.after_data = std::move(*after);
    std::lock_guard lock(replaced_mutex);
    for (auto& [name, bytes] : parts) replaced_parts[name] = std::move(bytes);
    if (filter.changed) filter_refs[e.part] = filter.ref;
    return {};
}

// Takes the sheets with pending content through three steps: formats and shells on this thread,
// writing on several, then the exchange of content for stream. `which`, `shells`, `jobs` and
// `streams` run in parallel, entry k of each belonging to the same sheet.
Status Workbook::Impl::pack_changed(int level) {
    if (Status u = usable(); !u) return u;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].pending) which.push_back(i);
    if (which.empty()) return {};
    if (Status s = ensure_styles(); !s) return s;
    std::vector<SheetShell> shells;
    shells.reserve(which.size());
    std::vector<SheetJob> jobs;
    for (const std::size_t i : which) {
        // Formats are added here, one sheet after another, because write_sheets shares the table
        // among its threads without a lock.
        prepare_styles(*sheets[i].pending, styles);
        shells.push_back(shell_for(sheets[i], fresh && i == 0));
    }
    // The jobs point into `shells` and into the pending contents, so neither may grow, move or be
    // reset until write_sheets has returned.
    for (std::size_t k = 0; k < which.size(); ++k)
        jobs.push_back({sheets[which[k]].part, &*sheets[which[k]].pending, &shells[k]});
    std::vector<zipio::ZipWriter::Deflated> streams;
    // No entry has been touched yet, so when memory runs out every sheet still has its pending
    // content.
    if (!write_sheets(jobs, styles, shared_if_read(), level, streams))
        return err(ErrorCode::TooLarge, QStringLiteral("Not enough memory to write the changed sheets"));
    for (std::size_t k = 0; k < which.size(); ++k) {
        SheetEntry& e = sheets[which[k]];
        e.packed = std::move(streams[k]);
        e.packed_shell = std::move(shells[k]);
        e.pending.reset();
        // The stream now holds the content's own cells, so they must no longer be taken from the
        // file's part.
        e.references_renamed = false;
        spill_stream(e);
    }
    return {};
}

std::optional<Error> Workbook::Impl::content_to_rewrite(const SheetEntry& e, SheetContent& content,
                                                       std::optional<SheetShell>& parsed_shell, std::mutex& spill_mutex,
                                                       std::shared_mutex& styles_mutex) {
    if (e.pending) {
        // A copy, so that a change that fails or is declined leaves the pending content as it was.
        content = *e.pending;
        return std::nullopt;
    }
    // A chart sheet, or a new sheet without content, is no error here: the change is still called,
    // with empty content, and rewrite refuses a chart sheet only if the change reports that it
    // altered it.
    if (!e.packed && (e.is_new || e.kind != SheetKind::Worksheet)) return std::nullopt;
    zipio::ZipReader::Packed packed;
    if (e.packed) {
        // Other threads add their streams to the spill file meanwhile.
        std::lock_guard lock(spill_mutex);
        if (Status s = written_stream(e, packed); !s) return s.error();
    } else {
        // Only fetching the packed bytes needs the lock; inflating and parsing them happens below,
        // side by side with other sheets.
        std::lock_guard lock(zip_mutex);
        if (const zipio::ZipError ze = zip.read_packed(e.part, limits.max_entry_bytes, packed)) return about_sheet(e, from_zip(ze));
    }
    SheetShell shell;
    // A kept shell, or the one a packed stream was written in, makes parsing another needless.
    const bool want_shell = !e.shell && !e.packed;
    std::shared_lock lock(styles_mutex);  // the cells' formats are looked up
    if (std::optional<Error> error = parse_packed(e, packed, &content, want_shell ? &shell : nullptr)) return error;
    if (want_shell) parsed_shell = std::move(shell);
    // Comes after the parse because the drawing's anchors are measured against the row heights
    // just read into `content`.
    read_drawing(e, parsed_shell ? &*parsed_shell : e.packed ? &*e.packed_shell : e.shell ? &*e.shell : nullptr, content);
    read_tables(e, content);
    return std::nullopt;
}

// Each sheet is independent: one that was finished before another failed keeps its new stream, and
// the error returned does not undo it.
Status Workbook::Impl::rewrite(const std::vector<int>& indices, const Workbook::RewriteFn& change, int threads, int level) {
    if (Status u = usable(); !u) return u;
    if (indices.empty()) return {};
    const SheetEntry& first = sheets[static_cast<std::size_t>(indices.front())];
    // Loaded before the threads start, so none of them has to read the styles part.
    if (Status s = ensure_styles(); !s) return about_sheet(first, s.error());

    std::shared_mutex styles_mutex;  // formats are added alone, looked up together
    std::mutex spill_mutex;
    // The cores the sheets in hand leave free write and deflate runs of their rows.
    const int workers = std::clamp(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   static_cast<int>(std::clamp<std::size_t>(indices.size(), 1, 16)));
    // With 16 cores and three sheets there are 3 workers, and 16 / 3 = 5 is cut to 2 threads a
    // sheet; with 8 cores and sixteen sheets, 8 workers get 1 each.
    const int sheet_threads =
        std::clamp(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) / workers, 1, 2);
    std::vector<std::optional<Error>> errors(indices.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto one = [&](std::size_t j) -> std::optional<Error> {
        // `j` is the place in `indices`, and the change is given `j` too, not the sheet's
        // position. The entry is altered without a lock, so no sheet may appear twice in
        // `indices`.
        SheetEntry& e = sheets[static_cast<std::size_t>(indices[j])];
        SheetContent content;
        std::optional<SheetShell> parsed_shell;
        if (std::optional<Error> error = content_to_rewrite(e, content, parsed_shell, spill_mutex, styles_mutex)) return error;
        if (!change(j, content)) {
            // The content is dropped, but the shell that was parsed with it is kept, which spares
            // a later write from reading the part again.
            if (parsed_shell) e.shell = std::move(parsed_shell);
            return std::nullopt;
        }
        if (e.kind != SheetKind::Worksheet)
            return not_a_worksheet(e);
        SheetShell shell;
        // The packed shell goes first, being the one the sheet's present stream was written in.
        if (e.packed) shell = *e.packed_shell;
        else if (parsed_shell) shell = *parsed_shell;
        else if (e.shell || e.is_new) shell = shell_for(e, fresh && indices[j] == 0);
        else {
            // Reached when the content was pending and no shell is kept, so shell_for may read the
            // archive. The lock must end with this block: move_anchored takes the same mutex,
            // which one thread cannot lock twice.
            std::lock_guard lock(zip_mutex);
            shell = shell_for(e, false);
        }
        if (!content.moves.empty()) {
            if (Status s = move_anchored(e, shell, content.moves, content.anchors); !s) return s.error();
            content.moves.clear();
            parsed_shell = shell;  // the shell the sheet is written in from now on
        }
        bool ready = false;
        {
            std::shared_lock lock(styles_mutex);
            // Checked under the shared lock first, so a sheet whose formats are all present does
            // not hold up the others.
            ready = styles_ready(content, styles);
        }
        if (!ready) {
            // The shared lock is already gone at this point; asking for the lone one while still
            // holding it would wait forever. It is granted only when no other thread is parsing or
            // writing a sheet.
            std::unique_lock lock(styles_mutex);
            prepare_styles(content, styles);
        }
        zipio::ZipWriter::Deflated stream;
        {
            std::shared_lock lock(styles_mutex);
            if (!write_sheet_deflated(content, shell, styles, shared_if_read(), level, sheet_threads, stream))
                return about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to write it")));
        }
        // The cells are freed now rather than on return, so a thread that waits for the spill file
        // below holds its stream but not the content too.
        content = SheetContent{};
        if (parsed_shell) e.shell = std::move(parsed_shell);
        e.packed = std::move(stream);
        e.packed_shell = std::move(shell);
        e.pending.reset();
        e.references_renamed = false;
        std::lock_guard lock(spill_mutex);
        spill_stream(e);
        return std::nullopt;
    };
    auto work = [&] {
        // After a failure no further sheet is started, and those in hand finish. Each thread
        // writes only the error slot of the `j` it drew, so the slots need no lock.
        for (std::size_t j = next++; j < indices.size() && !failed; j = next++) {
            try {
                errors[j] = one(j);
            } catch (const std::bad_alloc&) {
                errors[j] = about_sheet(sheets[static_cast<std::size_t>(indices[j])],
                                        err(ErrorCode::TooLarge, QStringLiteral("not enough memory to change it")));
            }
            if (errors[j]) failed = true;
        }
    };
    run_workers(threads, indices.size(), work);
    // With several failures, the one returned is the first in the order of `indices`, not the
    // first to happen.
    for (const auto& error : errors)
        if (error) return *error;
    return {};
}

void Workbook::Impl::spill_stream(SheetEntry& e) {
    if (!e.packed || e.packed->data.empty()) return;
    if (!spill) spill = open_scratch_file(QStringLiteral("sorvik-sheets"));
    if (!spill) return;
    // Streams are appended: one of 100 bytes and then one of 40 stand at 0 and 100. The space of a
    // replaced stream is not used again, and whatever a failed write left behind is skipped, since
    // the next stream starts at the file's new end.
    const qint64 at = spill->size();
    const auto bytes = static_cast<qint64>(e.packed->data.size());
    if (!spill->seek(at) || spill->write(e.packed->data.data(), bytes) != bytes) return;
    // Set only after the whole stream was written, so a failed write leaves the entry pointing at
    // its bytes in memory.
    e.spilled_at = at;
    e.spilled_bytes = e.packed->data.size();
    std::string().swap(e.packed->data);  // an assignment would keep the capacity
}

// Needs `e.packed` to be set. Reading from the spill file moves its one position, so callers on
// several threads hold the spill mutex; spill_stream seeks before each write and is not disturbed
// by reads in between.
bool Workbook::Impl::packed_bytes(const SheetEntry& e, std::string& out) const {
    if (e.spilled_at < 0) {
        out = e.packed->data;
        return true;
    }
    out.resize(static_cast<std::size_t>(e.spilled_bytes));
    return spill && spill->seek(e.spilled_at) &&
           spill->read(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size());
}

Status Workbook::Impl::written_stream(const SheetEntry& e, zipio::ZipReader::Packed& out) const {
    // The entry carries the sheet's name instead of a part name, and the checksum and size
    // recorded when the stream was made.
    out = {e.name, {}, false, true, e.packed->crc, e.packed->size};
    if (packed_bytes(e, out.data)) return {};
    return err(ErrorCode::DamagedZip, QStringLiteral("Sheet \"%1\": its written content cannot be read back").arg(e.name));
}

Status Workbook::replace_sheet(int index, SheetContent content) {
    if (Status u = d_->usable(); !u) return u;
    if (index < 0 || index >= sheet_count())
        return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(index));
    SheetEntry& e = d_->sheets[static_cast<std::size_t>(index)];
    if (e.kind != SheetKind::Worksheet)
        return Impl::not_a_worksheet(e);
    // The moves are made on the anchored parts at once and then cleared, so that writing the sheet
    // later does not make them again. A refusal returns before the entry changes; on success
    // pack_changed finds the moved shell through shell_for.
    if (!content.moves.empty()) {
        SheetShell shell = d_->shell_for(e, d_->fresh && index == 0);
        if (Status s = d_->move_anchored(e, shell, content.moves, content.anchors); !s) return s;
        content.moves.clear();
        e.shell = std::move(shell);
    }
    e.pending = std::move(content);
    e.packed.reset();
    e.packed_shell.reset();
    e.references_renamed = false;
    // Without this, packed_bytes would look for the sheet's next stream at the old place in the
    // spill file.
    e.spilled_at = -1;
    return {};
}

Status Workbook::pack_changed_sheets(int deflate_level) { return d_->pack_changed(deflate_level); }

Status Workbook::rewrite_sheets(const std::vector<int>& indices, const RewriteFn& change, int threads, int deflate_level) {
    // The whole list is checked before any sheet is read: {2, 5, 2} is refused at the second 2,
    // since two threads would otherwise change the same entry.
    std::set<int> seen;
    for (const int i : indices) {
        if (i < 0 || i >= sheet_count())
            return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(i));
        if (!seen.insert(i).second)
            return err(ErrorCode::InvalidArgument, QStringLiteral("The sheet at position %1 is named twice").arg(i));
    }
    return d_->rewrite(indices, change, threads, deflate_level);
}

Status Workbook::replace_sheet(const QString& name, SheetContent content) {
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    return replace_sheet(*i, std::move(content));
}

Status Workbook::set_column_widths(const QString& sheet, const std::vector<std::pair<int, double>>& widths) {
    // All pairs are checked before the sheet is read, so one bad pair leaves every width as it
    // was. NaN needs the isfinite test because it would pass both range comparisons.
    for (const auto& [column, width] : widths) {
        if (column < 1 || column > kMaxColumns || !std::isfinite(width) || width < 0 || width > 255)
            return err(ErrorCode::InvalidArgument, QStringLiteral("Column %1 cannot get the width %2").arg(column).arg(width));
    }
    const Result<int> i = d_->locate(sheet);
    if (!i) return i.error();
    Result<SheetContent> content = d_->read(*i);
    if (!content) return content.error();
    // Applied in the order given, so when a column is named twice its last width is set last.
    for (const auto& [column, width] : widths) content->set_column_width(column, width);
    return replace_sheet(*i, std::move(content).value());
}

Status Workbook::insert_rows(const QString& sheet, int before_row, int count) {
    // A count of 0 is accepted and still replaces the sheet's content with what was read; a
    // negative one is refused.
    if (before_row < 1 || before_row > kMaxRows || count < 0 || count > kMaxRows)
        return err(ErrorCode::InvalidArgument, QStringLiteral("Cannot insert %1 rows before row %2").arg(count).arg(before_row));
    const Result<int> i = d_->locate(sheet);
    if (!i) return i.error();
    Result<SheetContent> content = d_->read(*i);
    if (!content) return content.error();
    content->insert_rows(before_row, count);
    // Going through replace_sheet is what makes the row moves recorded in the content reach the
    // filter, the comments and the drawing.
    return replace_sheet(*i, std::move(content).value());
}

}  // namespace sorvik::platform::xlsx

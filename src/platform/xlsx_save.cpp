// The save: a new package written beside the target - every unchanged part copied as its stored
// bytes, the changed sheets written or taken as packed, and, when sheets were added, renamed,
// removed or reordered, the workbook part, its relationships, the content types and the app
// properties anew - then put in place atomically (atomic_file.h), and the saved file
// opened as the source of the next save.
//
// What a failed save leaves: every step up to the rename works on a draft (copies of the
// workbook-level parts and the styles), so the object is as it was before the save, its pending
// and packed sheets included, and the target is untouched; the new package is a file without a
// name, gone with the process however it ends (where the system has no unnamed files, a
// temporary file that is removed, or left by a killed process for the next open to clear up).
// Only a save whose file replaced the target but cannot be read back leaves the object unusable
// ("broken"): the file on disk is then the new one.
#include "platform/xlsx_workbook.h"

#include "platform/atomic_file.h"
#include "platform/xlsx_package.h"
#include "platform/thread_share.h"

#include <QFileInfo>

#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace sorvik::platform::xlsx {

namespace {

// What a save changes, as copies of the object's state: the object takes them over only once the
// new file is in place.
struct SaveDraft {
    StyleTable styles;
    std::string styles_part;
    pugi::xml_document ct, wb, wbrels;
    bool ct_changed = false, wb_changed = false, rels_changed = false;
    bool rewrote_existing = false;  // a sheet that the file holds is written anew
    // The sheets written anew, and the shells they are written in (by sheet position).
    std::vector<SheetJob> jobs;
    std::vector<std::optional<SheetShell>> used_shells;
    std::vector<const SheetEntry*> packed_before;  // by pack_changed_sheets
    std::set<std::string> dropped;                 // folded names of the parts the new file leaves out
    std::optional<pugi::xml_document> app;         // docProps/app.xml when its sheet list changes
    std::string calc_chain;
};

// A part written anew, in the order a new package lists them.
struct NewPart {
    std::string name{};
    std::string data{};
    std::optional<std::size_t> job{};    // when set, the stream of that changed sheet
    const SheetEntry* packed = nullptr;  // when set, its stream is taken as the archive comes to it
};

// The copies a draft starts from, and whether the save writes any sheet.
void start_draft(const Workbook::Impl& d, SaveDraft& draft) {
    draft.styles = d.styles;
    draft.styles_part = d.styles_part;
    draft.ct.reset(d.content_types);
    draft.wb.reset(d.workbook);
    draft.wbrels.reset(d.workbook_rels);
    draft.ct_changed = draft.wb_changed = draft.rels_changed = d.fresh;
    draft.used_shells.resize(d.sheets.size());
    for (const std::string& p : d.removed_parts) draft.dropped.insert(fold(p));
    draft.calc_chain = d.calc_chain_part;
    // A sheet whose formulas only name a renamed sheet anew keeps its formula cells.
    for (const SheetEntry& e : d.sheets)
        if ((e.pending || (e.packed && !e.references_renamed)) && !e.is_new) draft.rewrote_existing = true;
}

// The sheets to write (their formats settled in the draft's styles first: the styles part may
// come before them in the archive) and the packed ones to take as they are.
void plan_sheets(const Workbook::Impl& d, SaveDraft& draft) {
    static const SheetContent kEmpty;
    for (std::size_t i = 0; i < d.sheets.size(); ++i) {
        const SheetEntry& e = d.sheets[i];
        if (e.packed) {
            draft.used_shells[i] = e.packed_shell;
            draft.packed_before.push_back(&e);
            continue;
        }
        if (!e.pending && !e.is_new) continue;
        draft.used_shells[i] = d.shell_for(e, d.fresh && i == 0);
        const SheetContent* content = e.pending ? &*e.pending : &kEmpty;
        prepare_styles(*content, draft.styles);
        draft.jobs.push_back({e.part, content, &*draft.used_shells[i]});
    }
}

// The <sheets> element of the workbook part, found or made at its place.
pugi::xml_node sheets_element(pugi::xml_node root) {
    pugi::xml_node sheets_node = child_local(root, "sheets");
    if (sheets_node) return sheets_node;
    pugi::xml_node before = child_local(root, "calcPr");
    return before ? root.insert_child_before(element_name(root, "sheets").c_str(), before)
                  : root.append_child(element_name(root, "sheets").c_str());
}

// The prefix of the relationships namespace on the workbook part, declared when missing.
std::string declared_relationship_prefix(pugi::xml_node root) {
    std::string rprefix = relationship_prefix(root);
    if (!rprefix.empty()) return rprefix;
    rprefix = "r";
    for (int k = 0; root.attribute(("xmlns:" + rprefix).c_str()); ++k) rprefix = "r" + std::to_string(k);
    root.append_attribute(("xmlns:" + rprefix).c_str()) = kRelNs;
    return rprefix;
}

// Sheet-local names and the active tab follow their sheets (`moved`: old position -> new one).
void follow_moved_sheets(const Workbook::Impl& d, pugi::xml_node root, const std::map<int, int>& moved) {
    if (pugi::xml_node names = child_local(root, "definedNames")) {
        for (pugi::xml_node n = names.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (pugi::xml_attribute local = n.attribute("localSheetId")) {
                const auto it = moved.find(local.as_int(-1));
                if (it == moved.end()) names.remove_child(n);
                else local = it->second;
            }
            n = next;
        }
        if (!names.first_child()) root.remove_child(names);
    }
    if (pugi::xml_node views = child_local(root, "bookViews")) {
        for (pugi::xml_node v = views.first_child(); v; v = v.next_sibling()) {
            if (v.type() != pugi::node_element) continue;
            for (const char* attr : {"activeTab", "firstSheet"}) {
                pugi::xml_attribute a = v.attribute(attr);
                const int old = a ? a.as_int(0) : 0;
                const auto it = moved.find(old);
                const int now = d.first_tab || it == moved.end() ? 0 : it->second;
                if (a) a = now;
                else if (now != 0) v.append_attribute(attr) = now;
            }
        }
    }
}

// The sheet index of the workbook part: the <sheet> elements in the object's order under their
// present names, new ones added. Gives the sheet names before and after.
std::pair<QStringList, QStringList> update_sheet_index(const Workbook::Impl& d, SaveDraft& draft) {
    pugi::xml_node root = draft.wb.document_element();
    pugi::xml_node sheets_node = sheets_element(root);
    const std::string rprefix = declared_relationship_prefix(root);
    pugi::xml_document scratch;
    std::map<std::string, pugi::xml_node> old_nodes;
    QStringList old_names;
    for (pugi::xml_node s = sheets_node.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || local_name(s.name()) != "sheet") continue;
        old_nodes[sheet_rel_attr(s).value()] = scratch.append_copy(s);
        old_names << QString::fromUtf8(s.attribute("name").value());
    }
    while (sheets_node.first_child()) sheets_node.remove_child(sheets_node.first_child());
    std::map<int, int> moved;  // old position -> new position
    QStringList new_names;
    for (std::size_t i = 0; i < d.sheets.size(); ++i) {
        const SheetEntry& e = d.sheets[i];
        new_names << e.name;
        if (e.doc_index >= 0) moved[e.doc_index] = static_cast<int>(i);
        pugi::xml_node node;
        if (auto it = old_nodes.find(e.rel_id); !e.is_new && it != old_nodes.end()) {
            node = sheets_node.append_copy(it->second);
            node.attribute("name").set_value(e.name.toUtf8().constData());
        } else {
            node = sheets_node.append_child(element_name(sheets_node, "sheet").c_str());
            node.append_attribute("name") = e.name.toUtf8().constData();
            node.append_attribute("sheetId") = e.sheet_id;
            node.append_attribute((rprefix + ":id").c_str()) = e.rel_id.c_str();
        }
    }
    follow_moved_sheets(d, root, moved);
    draft.wb_changed = true;
    return {old_names, new_names};
}

// The workbook's relationships without the removed sheets', with the new sheets'.
void update_sheet_relationships(const Workbook::Impl& d, SaveDraft& draft) {
    pugi::xml_node rels = draft.wbrels.document_element();
    const std::set<std::string> gone(d.removed_rel_ids.begin(), d.removed_rel_ids.end());
    for (pugi::xml_node r = rels.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (r.type() == pugi::node_element && gone.count(r.attribute("Id").value())) rels.remove_child(r);
        r = next;
    }
    const std::string base = dir_of(d.workbook_part);
    for (const SheetEntry& e : d.sheets)
        if (e.is_new) add_relationship(rels, e.rel_id, "worksheet", relative_target(base, e.part));
    draft.rels_changed = true;
}

// The content types without the dropped parts, with the new sheets.
void update_sheet_content_types(const Workbook::Impl& d, SaveDraft& draft) {
    pugi::xml_node types = draft.ct.document_element();
    remove_overrides(types, draft.dropped);
    for (const SheetEntry& e : d.sheets)
        if (e.is_new) add_override(types, e.part, kCtWorksheet);
    draft.ct_changed = true;
}

// docProps/app.xml lists the sheet names: written anew when they changed.
Status update_app_part(const Workbook::Impl& d, SaveDraft& draft, const QStringList& old_names,
                       const QStringList& new_names) {
    if (d.app_part.empty() || old_names == new_names) return {};
    draft.app.emplace();
    if (Status s = d.load_part(d.app_part, *draft.app); !s) return s;
    if (!update_app_properties(*draft.app, old_names, new_names)) draft.app.reset();
    return {};
}

// The calculation chain names formula cells; once cells are rewritten or sheets removed it may
// point at cells that hold no formula, which spreadsheet programs report as damage. They rebuild it.
void drop_stale_calc_chain(const Workbook::Impl& d, SaveDraft& draft) {
    if (draft.calc_chain.empty() || (!draft.rewrote_existing && d.removed_parts.empty())) return;
    draft.dropped.insert(fold(draft.calc_chain));
    pugi::xml_node rels = draft.wbrels.document_element();
    for (pugi::xml_node r = rels.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        if (r.type() == pugi::node_element && type_is(r.attribute("Type").value(), "calcChain")) rels.remove_child(r);
        r = next;
    }
    remove_overrides(draft.ct.document_element(), {fold(draft.calc_chain)});
    draft.calc_chain.clear();
    draft.rels_changed = draft.ct_changed = true;
}

// A styles part for the new formats when the file has none: a free name, its relationship and
// content type.
void add_styles_part_when_missing(const Workbook::Impl& d, SaveDraft& draft) {
    if (!draft.styles.dirty() || !draft.styles_part.empty()) return;
    const std::string dir = dir_of(d.workbook_part);
    draft.styles_part = dir + "styles.xml";
    for (int k = 1; d.part_taken(draft.styles_part); ++k) draft.styles_part = dir + "styles" + std::to_string(k) + ".xml";
    std::set<std::string> ids;
    for (pugi::xml_node r = draft.wbrels.document_element().first_child(); r; r = r.next_sibling())
        ids.insert(r.attribute("Id").value());
    for (const SheetEntry& e : d.sheets) ids.insert(e.rel_id);
    std::string id;
    for (int k = 1;; ++k) {
        id = "rId" + std::to_string(k);
        if (!ids.count(id)) break;
    }
    add_relationship(draft.wbrels.document_element(), id, "styles", relative_target(dir, draft.styles_part));
    add_override(draft.ct.document_element(), draft.styles_part, kCtStyles);
    draft.rels_changed = draft.ct_changed = true;
}

// "B2:E9" as the absolute reference a defined name holds ("$B$2:$E$9"); empty when it is none.
std::string absolute_range(const std::string& ref) {
    std::string out;
    std::size_t from = 0;
    while (from <= ref.size()) {
        const std::size_t colon = std::min(ref.find(':', from), ref.size());
        const std::optional<CellRef> end = parse_cell_ref(std::string_view(ref).substr(from, colon - from));
        if (!end) return {};
        if (!out.empty()) out += ':';
        out += '$';
        append_column_letters(out, end->column);
        out += '$';
        out += std::to_string(end->row);
        from = colon + 1;
    }
    return out;
}

// The hidden name that spreadsheet programs keep a sheet's filter range under follows the filters
// that moved rows changed: the range after the sheet's name, or the name gone with its filter.
// Sheet-local names count sheets by their place in the workbook part as read (doc_index).
void follow_filters(const Workbook::Impl& d, SaveDraft& draft) {
    pugi::xml_node root = draft.wb.document_element();
    pugi::xml_node names = child_local(root, "definedNames");
    if (d.filter_refs.empty() || !names) return;
    for (const SheetEntry& e : d.sheets) {
        const auto it = d.filter_refs.find(e.part);
        if (it == d.filter_refs.end() || e.doc_index < 0) continue;
        for (pugi::xml_node n = names.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (n.type() == pugi::node_element && std::string_view(n.attribute("name").value()) == "_xlnm._FilterDatabase" &&
                n.attribute("localSheetId").as_int(-1) == e.doc_index) {
                const std::string range = absolute_range(it->second);
                const std::string text = n.text().get();
                const std::size_t bang = text.rfind('!');
                if (range.empty()) names.remove_child(n);
                else n.text().set(((bang == std::string::npos ? std::string() : text.substr(0, bang + 1)) + range).c_str());
                draft.wb_changed = true;
            }
            n = next;
        }
    }
    if (!names.find_child([](pugi::xml_node ch) { return ch.type() == pugi::node_element; })) root.remove_child(names);
}

// The whole draft: sheets planned, workbook-level parts changed as the object's changes need.
Status make_draft(const Workbook::Impl& d, SaveDraft& draft) {
    start_draft(d, draft);
    plan_sheets(d, draft);
    follow_filters(d, draft);
    if (d.structure_changed) {
        const auto [old_names, new_names] = update_sheet_index(d, draft);
        update_sheet_relationships(d, draft);
        update_sheet_content_types(d, draft);
        if (Status s = update_app_part(d, draft, old_names, new_names); !s) return s;
    }
    drop_stale_calc_chain(d, draft);
    add_styles_part_when_missing(d, draft);
    return {};
}

// The parts the new package holds anew, in the order a new package lists them.
std::vector<NewPart> new_parts(const Workbook::Impl& d, const SaveDraft& draft) {
    std::vector<NewPart> parts;
    const auto whole = [&](const std::string& name, std::string data) { parts.push_back({.name = name, .data = std::move(data)}); };
    if (draft.ct_changed) whole("[Content_Types].xml", document_to_string(draft.ct));
    if (d.fresh) whole("_rels/.rels", document_to_string(d.root_rels));
    if (draft.wb_changed) whole(d.workbook_part, document_to_string(draft.wb));
    if (draft.rels_changed) whole(d.workbook_rels_part, document_to_string(draft.wbrels));
    if (draft.styles.dirty()) whole(draft.styles_part, draft.styles.serialize());
    if (draft.app) whole(d.app_part, document_to_string(*draft.app));
    // The moved comments of a sheet that is still there (a removed sheet's parts are dropped).
    for (const auto& [name, data] : d.replaced_parts)
        if (!draft.dropped.count(fold(name))) whole(name, data);
    for (const SheetEntry* e : draft.packed_before) parts.push_back({.name = e->part, .packed = e});
    for (std::size_t i = 0; i < draft.jobs.size(); ++i) parts.push_back({.name = draft.jobs[i].part, .job = i});
    return parts;
}

// The changed sheets' streams, handed from the thread that writes them to the archive's thread.
struct SheetStreams {
    std::vector<zipio::ZipWriter::Deflated> packed;
    std::mutex mutex;
    std::condition_variable ready;
    bool over = false, written = false;

    void announce(bool ok) {
        {
            std::lock_guard lock(mutex);
            over = true;
            written = ok;
        }
        ready.notify_all();
    }
};

// Adds one new part to the archive: whole data, a packed sheet's stream (copied from memory or the
// spill file one part at a time, so that the save holds no second copy of the streams; the object
// keeps them until the save has succeeded), or a changed sheet's stream once it is written.
void add_part(const Workbook::Impl& d, zipio::ZipWriter& writer, NewPart& part, SheetStreams& streams, int level) {
    if (part.packed) {
        const SheetEntry* e = part.packed;
        const std::uint64_t bytes = e->spilled_at < 0 ? e->packed->data.size() : e->spilled_bytes;
        writer.add_deflated(
            part.name,
            [&d, e](std::string& data, QString& why) {
                if (d.packed_bytes(*e, data)) return true;
                why = QStringLiteral("the written content of sheet \"%1\" cannot be read back").arg(e->name);
                return false;
            },
            bytes, e->packed->size, e->packed->crc);
    } else if (part.job) {
        writer.add_deflated(part.name, [&streams, k = *part.job](zipio::ZipWriter::Deflated& stream, QString& why) {
            std::unique_lock lock(streams.mutex);
            streams.ready.wait(lock, [&] { return streams.over; });
            if (!streams.written) {
                why = QStringLiteral("not enough memory to write the changed sheets");
                return false;
            }
            stream = std::move(streams.packed[k]);
            return true;
        });
    } else {
        writer.add(part.name, std::move(part.data), level);
    }
}

// Lists every entry of the new archive: the old file's entries in their order (a part written
// anew takes the place of its old self, a dropped one goes), then the new parts it did not hold.
void list_entries(const Workbook::Impl& d, const SaveDraft& draft, zipio::ZipWriter& writer,
                  std::vector<NewPart>& parts, SheetStreams& streams, int level) {
    std::unordered_map<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < parts.size(); ++i) by_name[fold(parts[i].name)] = i;
    std::vector<bool> placed(parts.size(), false);
    if (d.zip.is_open()) {
        const auto& entries = d.zip.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string f = fold(entries[i].name);
            if (draft.dropped.count(f)) continue;
            if (auto it = by_name.find(f); it != by_name.end()) {
                if (!placed[it->second]) {
                    add_part(d, writer, parts[it->second], streams, level);
                    placed[it->second] = true;
                }
                continue;
            }
            writer.copy_entry(d.zip, static_cast<std::int64_t>(i), entries[i].name);
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!placed[i]) add_part(d, writer, parts[i], streams, level);
}

// Writes the new package into `file`: the changed sheets written and deflated on one thread per
// core, each sheet's XML let go once deflated, while the archive is written on a thread of its
// own - the unchanged parts first (copied in the kernel, the disk starting on them while the
// sheets, whose content is in this thread's caches, are written), then the sheets' streams once
// they are there.
Status write_package(const Workbook::Impl& d, const SaveDraft& draft, std::vector<NewPart>& parts,
                     QFileDevice& file, const SaveOptions& options, const QElapsedTimer& step) {
    zipio::ZipWriter writer(file);
    SheetStreams streams;
    streams.packed.resize(draft.jobs.size());
    list_entries(d, draft, writer, parts, streams, options.deflate_level);
    bool finished = false, out_of_memory = false;
    const auto write_archive = [&] {
        try {
            finished = writer.finish();
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    };
    {
        // Taken by a worker at once; when none is free, this thread writes the archive after
        // the sheets. Leaving the block by an exception waits for it.
        TaskGroup archive_writer;
        archive_writer.run(write_archive);
        try {
            QElapsedTimer timer;
            timer.start();
            streams.announce(write_sheets(draft.jobs, draft.styles, d.shared_if_read(), options.deflate_level, streams.packed));
            if (options.steps) options.steps->sheets = seconds_of(timer);
        } catch (...) {
            streams.announce(false);  // the archive's thread ends before this goes on
            throw;
        }
        archive_writer.wait();
    }
    if (out_of_memory) throw std::bad_alloc();
    if (!finished)
        return streams.written ? from_zip(writer.error())
                               : err(ErrorCode::WriteFailed, QStringLiteral("Not enough memory to write the changed sheets"));
    if (options.steps) {
        options.steps->archive = seconds_of(step);
        options.steps->copy = writer.copy_seconds();
        options.steps->copied_bytes = writer.copied_bytes();
    }
    return {};
}

// The new file of the save beside the target (the end of its links).
// The error of a failed step of the new file, with the system's reason (and the file concerned).
Error file_failure(ErrorCode code, const AtomicFile& out, const QString& absolute) {
    Error e = err(code, out.error());
    e.system_error = out.error_number();
    e.subject = absolute;
    return e;
}

Status open_new_file(AtomicFile& out, const QString& absolute) {
    if (out.open(absolute)) return {};
    return file_failure(out.read_only() ? ErrorCode::ReadOnlyFile : ErrorCode::WriteFailed, out, absolute);
}

// Puts the written file in place of the target, with the save's hooks and the cost of its steps.
// On Windows an open file cannot be replaced: the old one is let go first, and opened again when
// the replacement fails.
Status replace_target(Workbook::Impl& d, AtomicFile& out, const QString& absolute, const SaveOptions& options) {
#ifdef Q_OS_WIN
    const bool same_file = d.zip.is_open() && QFileInfo(d.path) == QFileInfo(absolute);
    if (same_file) d.zip.close();
#else
    (void)absolute;
#endif
    AtomicFile::Timings spent;
    const bool written = out.commit({.while_syncing = options.while_syncing, .before_replace = options.before_replace}, &spent);
    if (options.steps) {
        options.steps->fsync = spent.fsync;
        options.steps->beside_fsync = spent.beside_fsync;
        options.steps->replace = spent.replace;
    }
    if (written) return {};
#ifdef Q_OS_WIN
    if (same_file && d.zip.open(d.path, d.limits.max_package_bytes)) d.broken = true;
#else
    (void)d;
#endif
    return file_failure(ErrorCode::WriteFailed, out, absolute);
}

// The new file is in place: the draft becomes the object's state and the file the source of the
// next save.
Status adopt_saved(Workbook::Impl& d, SaveDraft& draft, const QString& absolute, const SaveOptions& options) {
    QElapsedTimer step;
    step.start();
    zipio::ZipReader reopened;
    const zipio::ZipError reopen_error = reopened.open(absolute, d.limits.max_package_bytes);
    if (options.steps) options.steps->reopen = seconds_of(step);
    d.content_types.reset(draft.ct);
    d.workbook.reset(draft.wb);
    d.workbook_rels.reset(draft.wbrels);
    if (d.styles_loaded || draft.styles.dirty()) {
        d.styles = std::move(draft.styles);
        d.styles.mark_saved();
        d.styles_loaded = true;
    }
    d.styles_part = draft.styles_part;
    d.calc_chain_part = draft.calc_chain;
    for (std::size_t i = 0; i < d.sheets.size(); ++i) {
        SheetEntry& e = d.sheets[i];
        if (draft.used_shells[i]) e.shell = std::move(draft.used_shells[i]);
        e.is_new = false;
        e.pending.reset();
        e.packed.reset();
        e.packed_shell.reset();
        e.references_renamed = false;
        e.spilled_at = -1;
        e.doc_index = static_cast<int>(i);
    }
    d.spill.reset();
    d.checked_entries.clear();  // of the old file
    d.removed_parts.clear();
    d.replaced_parts.clear();
    d.filter_refs.clear();
    d.removed_rel_ids.clear();
    d.structure_changed = false;
    d.first_tab = false;
    d.fresh = false;
    d.path = absolute;
    if (reopen_error) {
        d.zip.close();
        d.broken = true;
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("The workbook was saved but cannot be read back: %1").arg(reopen_error.message));
    }
    zipio::ZipReader::close_later(std::move(d.zip));  // the replaced file
    d.zip = std::move(reopened);
    d.keep_shared_after_save();
    for (const SheetEntry& e : d.sheets) d.remember_shell(e);
    return {};
}

}  // namespace

Status Workbook::Impl::save_to(const QString& target, const SaveOptions& options) {
    if (Status u = usable(); !u) return u;
    bool any_pending = false;
    for (const SheetEntry& e : sheets)
        if (e.pending || e.packed || e.is_new) any_pending = true;
    if (any_pending)
        if (Status s = ensure_styles(); !s) return s;

    SaveDraft draft;
    if (Status s = make_draft(*this, draft); !s) return s;
    std::vector<NewPart> parts = new_parts(*this, draft);

    const QString absolute = QFileInfo(target).absoluteFilePath();
    AtomicFile out;
    QElapsedTimer step;
    step.start();
    if (Status s = open_new_file(out, absolute); !s) return s;
    if (Status s = write_package(*this, draft, parts, out.device(), options, step); !s) return s;
    if (out.size() > limits.max_package_bytes)
        return err(ErrorCode::TooLarge, QStringLiteral("The workbook would be larger than %1 bytes").arg(limits.max_package_bytes));
    if (Status s = replace_target(*this, out, absolute, options); !s) return s;
    return adopt_saved(*this, draft, absolute, options);
}

namespace {
Status guarded_save(Workbook::Impl& d, const QString& path, const SaveOptions& options) {
    try {
        return d.save_to(path, options);
    } catch (const std::bad_alloc&) {
        return err(ErrorCode::WriteFailed, QStringLiteral("Not enough memory to save %1").arg(path));
    }
}
}  // namespace

Status Workbook::save(const SaveOptions& options) {
    if (d_->path.isEmpty())
        return err(ErrorCode::InvalidArgument, QStringLiteral("The workbook has no file yet: save it under a path"));
    return guarded_save(*d_, d_->path, options);
}

Status Workbook::save_as(const QString& path, const SaveOptions& options) {
    if (path.isEmpty()) return err(ErrorCode::InvalidArgument, QStringLiteral("No path to save the workbook to"));
    return guarded_save(*d_, path, options);
}

}  // namespace sorvik::platform::xlsx

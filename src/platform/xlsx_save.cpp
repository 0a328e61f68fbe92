// The save: a new package written beside the target - every unchanged part copied as its stored
// bytes, the changed sheets written or taken as packed, and, when sheets were added, renamed,
// removed or reordered, the workbook part, its relationships, the content types and the app
// properties anew - then put in place atomically (xlsx_atomic_file.h), and the saved file
// opened as the source of the next save. A failed save leaves the file and the object as they were.
#include "platform/xlsx_workbook.h"

#include "platform/xlsx_atomic_file.h"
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

Status Workbook::Impl::save_to(const QString& target, const SaveOptions& options) {
    if (Status u = usable(); !u) return u;

    bool any_pending = false;
    bool rewrote_existing = false;
    for (const SheetEntry& e : sheets) {
        if (e.pending || e.packed || e.is_new) any_pending = true;
        if ((e.pending || e.packed) && !e.is_new) rewrote_existing = true;
    }
    if (any_pending)
        if (Status s = ensure_styles(); !s) return s;

    // Everything below works on copies, so that a failed save leaves this object as it was.
    StyleTable new_styles = styles;
    std::string new_styles_part = styles_part;
    pugi::xml_document ct, wb, wbrels;
    ct.reset(content_types);
    wb.reset(workbook);
    wbrels.reset(workbook_rels);
    bool ct_changed = fresh, wb_changed = fresh, rels_changed = fresh;

    // The formats that the sheets written anew need are settled first (the styles part may come
    // before them in the archive); then the sheets are written and deflated on one thread per core,
    // each sheet's XML let go once deflated, while the archive is written on a thread of its own:
    // the unchanged parts first, then the sheets' streams once they are there.
    std::vector<SheetJob> jobs;
    std::vector<std::optional<SheetShell>> used_shells(sheets.size());
    std::vector<const SheetEntry*> packed_before;  // by pack_changed_sheets
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const SheetEntry& e = sheets[i];
        if (e.packed) {
            used_shells[i] = e.packed_shell;
            packed_before.push_back(&e);
            continue;
        }
        if (!e.pending && !e.is_new) continue;
        used_shells[i] = shell_for(e, fresh && i == 0);
        static const SheetContent kEmpty;
        const SheetContent* content = e.pending ? &*e.pending : &kEmpty;
        prepare_styles(*content, new_styles);
        jobs.push_back({e.part, content, &*used_shells[i]});
    }
    std::vector<zipio::ZipWriter::Deflated> packed(jobs.size());

    std::set<std::string> dropped;  // folded part names
    for (const std::string& p : removed_parts) dropped.insert(fold(p));
    std::optional<pugi::xml_document> app;
    std::string new_calc_chain = calc_chain_part;

    if (structure_changed) {
        pugi::xml_node root = wb.document_element();
        pugi::xml_node sheets_node = child_local(root, "sheets");
        if (!sheets_node) {
            pugi::xml_node before = child_local(root, "calcPr");
            sheets_node = before ? root.insert_child_before(element_name(root, "sheets").c_str(), before)
                                 : root.append_child(element_name(root, "sheets").c_str());
        }
        std::string rprefix = relationship_prefix(root);
        if (rprefix.empty()) {
            rprefix = "r";
            for (int k = 0; root.attribute(("xmlns:" + rprefix).c_str()); ++k) rprefix = "r" + std::to_string(k);
            root.append_attribute(("xmlns:" + rprefix).c_str()) = kRelNs;
        }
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
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const SheetEntry& e = sheets[i];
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
        // Sheet-local names and the active tab follow their sheets.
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
                    const int now = first_tab || it == moved.end() ? 0 : it->second;
                    if (a) a = now;
                    else if (now != 0) v.append_attribute(attr) = now;
                }
            }
        }
        wb_changed = true;

        pugi::xml_node rels = wbrels.document_element();
        const std::set<std::string> gone(removed_rel_ids.begin(), removed_rel_ids.end());
        for (pugi::xml_node r = rels.first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            if (r.type() == pugi::node_element && gone.count(r.attribute("Id").value())) rels.remove_child(r);
            r = next;
        }
        const std::string base = dir_of(workbook_part);
        for (const SheetEntry& e : sheets)
            if (e.is_new) add_relationship(rels, e.rel_id, "worksheet", relative_target(base, e.part));
        rels_changed = true;

        pugi::xml_node types = ct.document_element();
        remove_overrides(types, dropped);
        for (const SheetEntry& e : sheets)
            if (e.is_new) add_override(types, e.part, kCtWorksheet);
        ct_changed = true;

        if (!app_part.empty() && old_names != new_names) {
            app.emplace();
            if (Status s = load_part(app_part, *app); !s) return s;
            if (!update_app_properties(*app, old_names, new_names)) app.reset();
        }
    }

    // The calculation chain names formula cells; once cells are rewritten or sheets removed it may
    // point at cells that hold no formula, which spreadsheet programs report as damage. They rebuild it.
    if (!new_calc_chain.empty() && (rewrote_existing || !removed_parts.empty())) {
        dropped.insert(fold(new_calc_chain));
        const std::string base = dir_of(workbook_part);
        pugi::xml_node rels = wbrels.document_element();
        for (pugi::xml_node r = rels.first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            if (r.type() == pugi::node_element && type_is(r.attribute("Type").value(), "calcChain")) rels.remove_child(r);
            r = next;
        }
        remove_overrides(ct.document_element(), {fold(new_calc_chain)});
        new_calc_chain.clear();
        rels_changed = ct_changed = true;
    }

    if (new_styles.dirty() && new_styles_part.empty()) {
        new_styles_part = dir_of(workbook_part) + "styles.xml";
        for (int k = 1; part_taken(new_styles_part); ++k)
            new_styles_part = dir_of(workbook_part) + "styles" + std::to_string(k) + ".xml";
        std::set<std::string> ids;
        for (pugi::xml_node r = wbrels.document_element().first_child(); r; r = r.next_sibling())
            ids.insert(r.attribute("Id").value());
        for (const SheetEntry& e : sheets) ids.insert(e.rel_id);
        std::string id;
        for (int k = 1;; ++k) {
            id = "rId" + std::to_string(k);
            if (!ids.count(id)) break;
        }
        add_relationship(wbrels.document_element(), id, "styles", relative_target(dir_of(workbook_part), new_styles_part));
        add_override(ct.document_element(), new_styles_part, kCtStyles);
        rels_changed = ct_changed = true;
    }

    // The parts written anew, in the order a new package lists them.
    struct NewPart {
        std::string name{};
        std::string data{};
        std::optional<std::size_t> job{};    // when set, the stream of that changed sheet
        const SheetEntry* packed = nullptr;  // when set, its stream is taken as the archive comes to it
    };
    std::vector<NewPart> parts;
    const auto whole = [&](const std::string& name, std::string data) { parts.push_back({.name = name, .data = std::move(data)}); };
    if (ct_changed) whole("[Content_Types].xml", document_to_string(ct));
    if (fresh) whole("_rels/.rels", document_to_string(root_rels));
    if (wb_changed) whole(workbook_part, document_to_string(wb));
    if (rels_changed) whole(workbook_rels_part, document_to_string(wbrels));
    if (new_styles.dirty()) whole(new_styles_part, new_styles.serialize());
    if (app) whole(app_part, document_to_string(*app));
    for (const auto& [name, data] : replaced_parts) whole(name, data);
    for (const SheetEntry* e : packed_before) parts.push_back({.name = e->part, .packed = e});
    for (std::size_t i = 0; i < jobs.size(); ++i) parts.push_back({.name = jobs[i].part, .job = i});

    std::unordered_map<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < parts.size(); ++i) by_name[fold(parts[i].name)] = i;
    std::vector<bool> placed(parts.size(), false);

    const QString absolute = QFileInfo(target).absoluteFilePath();
    AtomicFile out;
    QElapsedTimer step;
    step.start();
    if (Status s = out.open(absolute); !s) return s;
    {
        zipio::ZipWriter writer(out.device());
        std::mutex sheets_mutex;
        std::condition_variable sheets_ready;
        bool sheets_over = false, sheets_written = false;
        auto add = [&](NewPart& part) {
            if (part.packed) {
                // Copied from memory or the spill file one part at a time, so that the save holds no
                // second copy of the streams; the object keeps them until the save has succeeded.
                const SheetEntry* e = part.packed;
                const std::uint64_t bytes = e->spilled_at < 0 ? e->packed->data.size() : e->spilled_bytes;
                writer.add_deflated(
                    part.name,
                    [this, e](std::string& data, QString& why) {
                        if (packed_bytes(*e, data)) return true;
                        why = QStringLiteral("the written content of sheet \"%1\" cannot be read back").arg(e->name);
                        return false;
                    },
                    bytes, e->packed->size, e->packed->crc);
            } else if (part.job) {
                writer.add_deflated(part.name, [&, k = *part.job](zipio::ZipWriter::Deflated& stream, QString& why) {
                    std::unique_lock lock(sheets_mutex);
                    sheets_ready.wait(lock, [&] { return sheets_over; });
                    if (!sheets_written) {
                        why = QStringLiteral("not enough memory to write the changed sheets");
                        return false;
                    }
                    stream = std::move(packed[k]);
                    return true;
                });
            } else writer.add(part.name, std::move(part.data), options.deflate_level);
        };
        if (zip.is_open()) {
            const auto& entries = zip.entries();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const std::string f = fold(entries[i].name);
                if (dropped.count(f)) continue;
                if (auto it = by_name.find(f); it != by_name.end()) {
                    if (!placed[it->second]) {
                        add(parts[it->second]);
                        placed[it->second] = true;
                    }
                    continue;
                }
                writer.copy_entry(zip, static_cast<std::int64_t>(i), entries[i].name);
            }
        }
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!placed[i]) add(parts[i]);
        // The archive's thread copies the unchanged parts (in the kernel) and has the disk start
        // on them while this thread writes the changed sheets, whose content is in its caches.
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
            const auto announce = [&](bool written) {
                {
                    std::lock_guard lock(sheets_mutex);
                    sheets_over = true;
                    sheets_written = written;
                }
                sheets_ready.notify_all();
            };
            try {
                QElapsedTimer timer;
                timer.start();
                announce(write_sheets(jobs, new_styles, shared_if_read(), options.deflate_level, packed));
                if (options.steps) options.steps->sheets = seconds_of(timer);
            } catch (...) {
                announce(false);  // the archive's thread ends before this goes on
                throw;
            }
            archive_writer.wait();
        }
        if (out_of_memory) throw std::bad_alloc();
        if (!finished)
            return sheets_written ? from_zip(writer.error())
                                  : err(ErrorCode::WriteFailed, QStringLiteral("Not enough memory to write the changed sheets"));
        if (options.steps) {
            options.steps->archive = seconds_of(step);
            options.steps->copy = writer.copy_seconds();
            options.steps->copied_bytes = writer.copied_bytes();
        }
    }
    if (out.size() > limits.max_package_bytes)
        return err(ErrorCode::TooLarge, QStringLiteral("The workbook would be larger than %1 bytes").arg(limits.max_package_bytes));

#ifdef Q_OS_WIN
    // An open file cannot be replaced there: let go of the old one first.
    const bool same_file = zip.is_open() && QFileInfo(path) == QFileInfo(absolute);
    if (same_file) zip.close();
#endif
    Status written = out.commit(options);
    if (!written) {
#ifdef Q_OS_WIN
        if (same_file) {
            if (zip.open(path, limits.max_package_bytes)) broken = true;
        }
#endif
        return written;
    }

    // The new file is in place: it becomes the source of the next save.
    step.restart();
    zipio::ZipReader reopened;
    const zipio::ZipError reopen_error = reopened.open(absolute, limits.max_package_bytes);
    if (options.steps) options.steps->reopen = seconds_of(step);
    content_types.reset(ct);
    workbook.reset(wb);
    workbook_rels.reset(wbrels);
    if (styles_loaded || new_styles.dirty()) {
        styles = std::move(new_styles);
        styles.mark_saved();
        styles_loaded = true;
    }
    styles_part = new_styles_part;
    calc_chain_part = new_calc_chain;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SheetEntry& e = sheets[i];
        if (used_shells[i]) e.shell = std::move(used_shells[i]);
        e.is_new = false;
        e.pending.reset();
        e.packed.reset();
        e.packed_shell.reset();
        e.spilled_at = -1;
        e.doc_index = static_cast<int>(i);
    }
    spill.reset();
    checked_entries.clear();  // of the old file
    removed_parts.clear();
    replaced_parts.clear();
    removed_rel_ids.clear();
    structure_changed = false;
    first_tab = false;
    fresh = false;
    path = absolute;
    if (reopen_error) {
        zip.close();
        broken = true;
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("The workbook was saved but cannot be read back: %1").arg(reopen_error.message));
    }
    zipio::ZipReader::close_later(std::move(zip));  // the replaced file
    zip = std::move(reopened);
    keep_shared_after_save();
    for (const SheetEntry& e : sheets) remember_shell(e);
    return {};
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

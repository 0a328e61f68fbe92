/*
 * Opens workbooks for reading or editing under one lock and numbers the changes to their sheets,
 * so that a caller can tell whether a sheet differs from what it last saw. A call stamps the file,
 * opens it, runs the caller's callback on a reader or an edit, and for an edit saves and raises
 * the revisions of the sheets it touched. A counter shared by the store's files supplies those
 * numbers, both for its own saves and for changes found in a file's stamp. Callbacks run with the
 * lock held and must not call back into the store's reading or writing; observers are told after
 * the lock is released.
 */
#include "workbook/workbook_store.h"

#include "shared/constants.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace sorvik::workbook {

namespace {
// Set while this thread is inside the store's lock, to refuse a nested call instead of
// deadlocking or opening a second copy of a file that is being changed.
thread_local bool inside_store = false;

// Clears the flag on each way out, exceptions included. It resets to false rather than to an
// earlier value, which holds because a nested call is refused before it can make a guard of its
// own.
struct InsideGuard {
    InsideGuard() { inside_store = true; }
    ~InsideGuard() { inside_store = false; }
};

double seconds_of(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

xlsx::Error nested_call() {
    return xlsx::Error{xlsx::ErrorCode::InvalidArgument,
                       QStringLiteral("the workbook store was called again from inside one of its callbacks")};
}
}  // namespace

// ---- WorkbookReader / WorkbookEdit ----

QString SheetTexts::text(int row, int column) const {
    // A row that is not held and a column that is not held both come out as an empty string, so
    // the result does not tell a missing cell from an empty one.
    const Row* r = rows_.find(row);
    const QString* t = r ? r->find(column) : nullptr;
    return t ? *t : QString();
}

// The cells of a sparse row as a list in which column c sits at c - 1. A negative `columns` means
// up to the row's last held cell; otherwise the list has exactly that length, cut or padded. Cells
// "a" in 1 and "c" in 3 give "a", "", "c", "" for 4 columns and "a", "" for 2. The early break and
// the filling of gaps both rely on cells coming in ascending column order.
QStringList SheetTexts::list_of(const Row& row, int columns) {
    const int count = columns < 0 ? row.last_index() : columns;
    QStringList out;
    out.reserve(count);
    for (const auto& [column, text] : row) {
        if (column > count) break;
        while (out.size() < column - 1) out.append(QString());
        out.append(text);
    }
    while (out.size() < count) out.append(QString());
    return out;
}

// A row that is not held gives `columns` empty strings, or an empty list when `columns` is
// negative, since such a row has no last cell to take a length from.
QStringList SheetTexts::row(int number, int columns) const {
    const Row* r = rows_.find(number);
    return r ? list_of(*r, columns) : list_of(Row{}, std::max(0, columns));
}

// Gaps between rows are dropped, so a position in the result is not a row number: held rows 2 and
// 5 come out at 0 and 1. Use dense() where the number matters.
std::vector<QStringList> SheetTexts::held_rows(int columns) const {
    std::vector<QStringList> out;
    out.reserve(rows_.count());
    for (const auto& r : rows_) out.push_back(list_of(r.value, columns));
    return out;
}

// Row n lands at n - 1 and rows that are not held stay as empty lists. Each list ends at its own
// row's last held cell, so lengths differ from row to row.
std::vector<QStringList> SheetTexts::dense() const {
    std::vector<QStringList> out(static_cast<std::size_t>(size()));
    for (const auto& r : rows_) out[static_cast<std::size_t>(r.index - 1)] = list_of(r.value, -1);
    return out;
}

// Cells without text are left out, and so are rows left with no cells, so a row that has only
// formatted blanks is not held in the result.
SheetTexts texts_of(const xlsx::SheetContent& content) {
    xlsx::TextRows rows;
    for (const auto& [number, row] : content.rows) {
        SheetTexts::Row texts;
        for (const auto& [column, cell] : row)
            if (!cell.text.isEmpty()) texts.append(column, cell.text);
        if (!texts.empty()) rows.append(number, std::move(texts));
    }
    return SheetTexts(std::move(rows));
}

xlsx::Result<SheetTexts> WorkbookReader::read_texts(const QString& name) {
    auto texts = wb_.read_sheet_texts(name);
    if (!texts) return texts.error();
    return SheetTexts(std::move(texts).value());
}

// A reader lives inside a store call that already holds the lock, hence the variant that does not
// lock again.
std::uint64_t WorkbookReader::revision(const QString& sheet) const { return store_.revision_locked(key_, sheet); }

// All names are turned into indices first, so an unknown name fails before a single sheet is
// rewritten. `fn` returns whether it changed the content, and only sheets it says it changed are
// recorded for a new revision.
xlsx::Status WorkbookEdit::rewrite_sheets(const QStringList& names, const RewriteFn& fn) {
    std::vector<int> indices;
    for (const QString& name : names) {
        const int at = wb_.sheet_index(name);
        if (at < 0) {
            xlsx::Error gone{xlsx::ErrorCode::NoSuchSheet, QStringLiteral("No sheet named \"%1\"").arg(name)};
            gone.sheet = name;
            return gone;
        }
        indices.push_back(at);
    }
    // One char a sheet, not vector<bool>: the callback may run on several threads at once, and
    // packed bits would make writes for neighbouring sheets race. The set `changed_` is filled
    // only afterwards, on the calling thread.
    std::vector<char> changed(indices.size(), 0);
    const xlsx::Status st = wb_.rewrite_sheets(
        indices,
        [&](std::size_t k, xlsx::SheetContent& content) {
            changed[k] = fn(names[static_cast<qsizetype>(k)], content) ? 1 : 0;
            return changed[k] != 0;
        },
        sheets_at_once(), store_.deflate_level());
    for (std::size_t k = 0; k < changed.size(); ++k)
        if (changed[k]) changed_.insert(names[static_cast<qsizetype>(k)]);
    return st;
}

// hardware_concurrency() may return 0 when the count is unknown, which the clamp turns into 1; 2
// cores give 2 and 16 give 3.
int WorkbookEdit::sheets_at_once() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 3u));
}

xlsx::Status WorkbookEdit::replace_sheet(const QString& name, xlsx::SheetContent content) {
    auto st = wb_.replace_sheet(name, std::move(content));
    if (!st) return st;
    changed_.insert(name);
    // An edit that replaces sheet after sheet holds only the last few in memory: once there are as
    // many as processor cores (three to eight), the replaced contents are written and deflated, one
    // a thread, into the scratch file and let go. Its memory then follows the cores, not the sheets.
    if (++unpacked_ >= static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 3u, 8u))) {
        // The count starts afresh after each batch: with 4 cores the 4th, 8th and 12th
        // replacements pack, with 2 cores every 3rd does.
        unpacked_ = 0;
        if (auto packed = wb_.pack_changed_sheets(store_.deflate_level()); !packed) return packed;
    }
    return st;
}

xlsx::Result<int> WorkbookEdit::add_sheet(const QString& name, int index) {
    auto r = wb_.add_sheet(name, index);
    if (r) {
        changed_.insert(name);
        structure_changed_ = true;
    }
    return r;
}

// Both names are recorded, so a caller holding a revision of the old name sees it move as well as
// one asking for the new name.
xlsx::Status WorkbookEdit::rename_sheet(const QString& old_name, const QString& new_name) {
    auto st = wb_.rename_sheet(old_name, new_name);
    if (st) {
        changed_.insert(old_name);
        changed_.insert(new_name);
        structure_changed_ = true;
    }
    return st;
}

// The removed name still gets a new revision, which is how a caller that kept its contents learns
// they are stale.
xlsx::Status WorkbookEdit::remove_sheet(const QString& name) {
    auto st = wb_.remove_sheet(name);
    if (st) {
        changed_.insert(name);
        structure_changed_ = true;
    }
    return st;
}

// Moving a tab leaves the contents alone, so no sheet is recorded as changed; the structure flag
// alone makes modify save the file.
xlsx::Status WorkbookEdit::move_sheet(const QString& name, int new_index) {
    auto st = wb_.move_sheet(name, new_index);
    if (st) structure_changed_ = true;
    return st;
}

xlsx::Status WorkbookEdit::reorder_sheets(const QStringList& order) {
    auto st = wb_.reorder_sheets(order);
    if (st) structure_changed_ = true;
    return st;
}

xlsx::Status WorkbookEdit::show_first_tab() {
    auto st = wb_.show_first_tab();
    if (st) structure_changed_ = true;
    return st;
}

xlsx::Status WorkbookEdit::set_column_widths(const QString& sheet, const std::vector<std::pair<int, double>>& widths) {
    auto st = wb_.set_column_widths(sheet, widths);
    if (st) changed_.insert(sheet);
    return st;
}

xlsx::Status WorkbookEdit::insert_rows(const QString& sheet, int before_row, int count) {
    auto st = wb_.insert_rows(sheet, before_row, count);
    if (st) changed_.insert(sheet);
    return st;
}

// ---- WorkbookStore ----

QString WorkbookStore::key_of(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

FileStamp WorkbookStore::stamp_of(const QString& path) { return xlsx::file_stamp(path); }

// Compares the file's stamp with the last one known. A file met for the first time is only
// recorded; a different stamp later means that something other than this store wrote it. Which
// sheets changed is not known then, so a single number is kept for the whole file.
void WorkbookStore::observe_file(const QString& key, const QString& path) {
    const FileStamp now = stamp_of(path);
    auto it = stamps_.find(key);
    if (it == stamps_.end()) {
        stamps_[key] = now;
    } else if (!(it->second == now)) {
        outside_change_[key] = ++counter_;
        it->second = now;
    }
}

// Takes the stamp the store's own save has just produced; without this the next observe_file would
// count that save as an outside change.
void WorkbookStore::committed(const QString& key, const QString& path) { stamps_[key] = stamp_of(path); }

// The later of the sheet's own last write and the file's last outside change, or 0 when neither is
// known. A sheet written at 5 in a file changed outside at 8 has revision 8, and 9 once the store
// writes it again as number 9. The caller must hold the lock.
std::uint64_t WorkbookStore::revision_locked(const QString& key, const QString& sheet) const {
    std::uint64_t rev = 0;
    if (auto it = revisions_.find({key, sheet}); it != revisions_.end()) rev = it->second;
    if (auto it = outside_change_.find(key); it != outside_change_.end()) rev = std::max(rev, it->second);
    return rev;
}

namespace {
// A workbook too large for the machine's memory fails as a file that cannot be read, naming its
// size, instead of ending the program; the file on disk is as it was (a save is atomic).
xlsx::Error out_of_memory(const QString& path) {
    return xlsx::Error{xlsx::ErrorCode::TooLarge, QStringLiteral("Not enough memory for the workbook %1 (%2 bytes)")
                                                      .arg(path)
                                                      .arg(WorkbookStore::stamp_of(path).size)};
}

}  // namespace

// By the time the handler runs, unwinding has released the lock and cleared `inside_store`.
// Exceptions of other kinds pass through to the caller.
xlsx::Status WorkbookStore::modify(const QString& path, const EditFn& fn, const ModifyOptions& options) {
    try {
        return modify_unguarded(path, fn, options);
    } catch (const std::bad_alloc&) {
        return out_of_memory(path);
    }
}

xlsx::Status WorkbookStore::read(const QString& path, const ReadFn& fn) {
    try {
        return read_unguarded(path, fn);
    } catch (const std::bad_alloc&) {
        return out_of_memory(path);
    }
}

xlsx::Status WorkbookStore::read_all(const QStringList& paths, const ReadAllFn& fn, int* failed) {
    try {
        return read_all_unguarded(paths, fn, failed);
    } catch (const std::bad_alloc&) {
        // Memory ran out over the whole set, so no one file is to blame: the message lists them
        // all with their sizes and `failed` is left as the caller set it.
        QStringList each;
        for (const QString& p : paths) each << QStringLiteral("%1 (%2 bytes)").arg(p).arg(stamp_of(p).size);
        return xlsx::Error{xlsx::ErrorCode::TooLarge,
                           QStringLiteral("Not enough memory for the workbooks ") + each.join(QStringLiteral(", "))};
    }
}

// Open, edit, save, then record. If opening, `fn` or the save fails, the call returns before any
// sheet gets a new revision and before observers hear of it.
xlsx::Status WorkbookStore::modify_unguarded(const QString& path, const EditFn& fn, const ModifyOptions& options) {
    if (inside_store) return nested_call();
    std::set<QString> announce;
    {
        std::unique_lock lock(mutex_);
        InsideGuard guard;
        const QString key = key_of(path);
        // Stamped before the file is opened: a write that falls between the two shows up as a
        // change next time, whereas stamping afterwards would take it as already seen.
        observe_file(key, path);
        QElapsedTimer step;
        step.start();
        auto wb = xlsx::Workbook::open(path, {}, shared_strings_);
        if (!wb) return wb.error();
        ChangeCost cost;
        cost.open = seconds_of(step);
        step.restart();
        WorkbookEdit edit(*wb, *this, key);
        // The number the changed sheets will carry if this edit is saved: with `counter_` at 7 it
        // is 8, the value the increment after the save gives. It must be taken after observe_file,
        // which may raise the counter itself.
        edit.next_revision_ = counter_ + 1;
        if (auto st = fn(edit); !st) return st;
        cost.edit = seconds_of(step);
        const bool changed = wb->has_changes() || !edit.changed_.empty() || edit.structure_changed_;
        // Nothing to write: the file, its stamp, the revisions and `last_cost_` all stay as they
        // were.
        if (!changed && !options.always_save) return {};
        // A copy, so that this call's step timings and hook do not stay in the store's own
        // options.
        xlsx::SaveOptions save = save_options_;
        save.steps = &cost.save;
        if (options.while_syncing && save.while_syncing)
            save.while_syncing = [&](const QString& file) {
                // Called through `save_options_`, not `save`, whose hook is now this very lambda
                // and would call itself without end.
                save_options_.while_syncing(file);
                options.while_syncing(file);
            };
        else if (options.while_syncing)
            save.while_syncing = options.while_syncing;
        if (auto st = wb->save(save); !st) return st.error();
        last_cost_ = cost;
        committed(key, path);
        // All sheets of one edit share one number. An edit that only moved tabs is saved without
        // raising any revision.
        if (!edit.changed_.empty()) {
            ++counter_;
            for (const auto& s : edit.changed_) revisions_[{key, s}] = counter_;
        }
        if (options.writer == Writer::Other) announce = edit.changed_;
    }
    // Past the end of the locked block, so an observer may read the sheet it is told about through
    // the store.
    if (!announce.empty()) notify(path, announce);
    return {};
}

xlsx::Status WorkbookStore::read_unguarded(const QString& path, const ReadFn& fn) {
    if (inside_store) return nested_call();
    std::unique_lock lock(mutex_);
    InsideGuard guard;
    const QString key = key_of(path);
    observe_file(key, path);
    auto wb = xlsx::Workbook::open(path, {}, shared_strings_);
    if (!wb) return wb.error();
    WorkbookReader reader(*wb, *this, key);
    return fn(reader);
}

// Opens every file before `fn` runs, and stops at the first that cannot be opened, putting its
// index in `failed`. The books and readers live only until `fn` returns, so no pointer to them may
// be kept beyond that.
xlsx::Status WorkbookStore::read_all_unguarded(const QStringList& paths, const ReadAllFn& fn, int* failed) {
    if (inside_store) return nested_call();
    std::unique_lock lock(mutex_);
    InsideGuard guard;
    std::vector<xlsx::Workbook> books;
    std::vector<std::unique_ptr<WorkbookReader>> readers;
    books.reserve(static_cast<std::size_t>(paths.size()));
    for (qsizetype k = 0; k < paths.size(); ++k) {
        const QString key = key_of(paths[k]);
        observe_file(key, paths[k]);
        auto wb = xlsx::Workbook::open(paths[k]);
        if (!wb) {
            if (failed) *failed = static_cast<int>(k);
            return wb.error();
        }
        books.push_back(std::move(wb).value());
    }
    std::vector<WorkbookReader*> views;
    // Readers are made only once `books` is complete, so that none is tied to a workbook that is
    // still to be moved. `views` points at heap objects, which stay put while `readers` grows.
    for (qsizetype k = 0; k < paths.size(); ++k) {
        readers.push_back(std::make_unique<WorkbookReader>(books[static_cast<std::size_t>(k)], *this, key_of(paths[k])));
        views.push_back(readers.back().get());
    }
    return fn(views);
}

// Takes the lock so that no save by the store falls in the middle of the reading. No callback runs
// here, so no guard is needed.
xlsx::Result<QByteArray> WorkbookStore::read_bytes(const QString& path) {
    if (inside_store) return nested_call();
    std::unique_lock lock(mutex_);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return xlsx::Error{xlsx::ErrorCode::FileNotFound, QStringLiteral("cannot open %1: %2").arg(path, f.errorString())};
    QByteArray bytes = f.readAll();
    // readAll() has no way to report a failure other than through error(); a short or empty result
    // alone would look like a whole file.
    if (f.error() != QFileDevice::NoError)
        return xlsx::Error{xlsx::ErrorCode::FileNotFound, QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    return bytes;
}

// All sheets are read within one read call, so they come from the same opening of the file, and
// contents and names match by position. One sheet that cannot be read fails the whole copy.
xlsx::Result<WorkbookCopy> WorkbookStore::read_copy(const QString& path) {
    WorkbookCopy copy;
    auto st = read(path, [&](WorkbookReader& r) -> xlsx::Status {
        copy.sheet_names = r.sheet_names();
        for (const auto& name : copy.sheet_names) {
            auto content = r.read_sheet(name);
            if (!content) return content.error();
            copy.sheets.push_back(std::move(content).value());
        }
        return {};
    });
    if (!st) return st.error();
    return copy;
}

xlsx::Result<QStringList> WorkbookStore::sheet_names(const QString& path) {
    QStringList names;
    auto st = read(path, [&](WorkbookReader& r) -> xlsx::Status {
        names = r.sheet_names();
        return {};
    });
    if (!st) return st.error();
    return names;
}

xlsx::Result<SheetTexts> WorkbookStore::read_texts(const QString& path, const QString& sheet) {
    SheetTexts rows;
    auto st = read(path, [&](WorkbookReader& r) -> xlsx::Status {
        auto t = r.read_texts(sheet);
        if (!t) return t.error();
        rows = std::move(t).value();
        return {};
    });
    if (!st) return st.error();
    return rows;
}

xlsx::Status WorkbookStore::create(const QString& path, const QString& first_sheet) {
    auto wb = xlsx::Workbook::create(first_sheet);
    if (!wb) return wb.error();
    return write_new(path, wb.value());
}

xlsx::Status WorkbookStore::write_new(const QString& path, xlsx::Workbook& wb) {
    if (inside_store) return nested_call();
    std::unique_lock lock(mutex_);
    InsideGuard guard;
    if (auto st = wb.save_as(path, save_options_); !st) return st.error();
    // The file is new: whatever was known of a file at that path is stale now.
    const QString key = key_of(path);
    // Counted as an outside change so that every sheet name at this path gets a newer revision,
    // including names the earlier file had and this one lacks. Observers are not told.
    outside_change_[key] = ++counter_;
    committed(key, path);
    return {};
}

xlsx::Status WorkbookStore::create_with(const QString& path,
                                        std::vector<std::pair<QString, xlsx::SheetContent>> sheets) {
    if (sheets.empty()) return xlsx::Error{xlsx::ErrorCode::InvalidArgument, QStringLiteral("a workbook needs a sheet")};
    // Refused before the build, so that a nested call never hears of a bad sheet instead.
    if (inside_store) return nested_call();
    // Built in memory, outside the lock: nothing of the store is touched until write_new.
    auto wb = xlsx::Workbook::create(sheets.front().first);
    if (!wb) return wb.error();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // The first sheet came with the workbook itself; the others are added one by one, so that
        // index i exists by the time its contents are put in.
        if (i > 0)
            if (auto added = wb->add_sheet(sheets[i].first); !added) return added.error();
        if (auto st = wb->replace_sheet(static_cast<int>(i), std::move(sheets[i].second)); !st) return st;
    }
    return write_new(path, *wb);
}

// Reports what the store knows so far and does not look at the file: an outside change counts from
// the next read or modify that stamps it.
std::uint64_t WorkbookStore::revision(const QString& path, const QString& sheet) const {
    std::unique_lock lock(mutex_);
    return revision_locked(key_of(path), sheet);
}

int WorkbookStore::add_sheet_written_observer(SheetWrittenObserver observer) {
    std::lock_guard lock(observers_mutex_);
    const int id = next_observer_++;
    observers_[id] = std::move(observer);
    return id;
}

void WorkbookStore::remove_sheet_written_observer(int id) {
    std::lock_guard lock(observers_mutex_);
    observers_.erase(id);
}

// The observers are copied under their own lock and called without it, so one of them may add or
// remove observers. One removed meanwhile can still be called from a copy already taken.
void WorkbookStore::notify(const QString& path, const std::set<QString>& sheets) {
    std::vector<SheetWrittenObserver> copy;
    {
        std::lock_guard lock(observers_mutex_);
        for (auto& [id, o] : observers_) copy.push_back(o);
    }
    for (const auto& sheet : sheets)
        for (auto& o : copy) o(path, sheet);
}

WorkbookStore& workbook_store() {
    static WorkbookStore store;
    return store;
}

namespace {
// Sheets of other kinds are skipped; -1 when there is no worksheet at all.
int first_worksheet(const WorkbookReader& reader, const QStringList& names) {
    for (int i = 0; i < names.size(); ++i)
        if (reader.is_worksheet(names[i])) return i;
    return -1;
}
}  // namespace

// The sheet that stands for the waiting sheet, found without changing the file: WAITING_SHEET if
// it comes after the first worksheet, else the first worksheet, which may already bear that name.
// Empty when there is no worksheet.
QString waiting_sheet_source(const WorkbookReader& reader) {
    const QStringList names = reader.sheet_names();
    const int first = first_worksheet(reader, names);
    if (first < 0) return {};
    return names.indexOf(WAITING_SHEET) > first ? WAITING_SHEET : names[first];
}

// Brings WAITING_SHEET to the first worksheet's place, or gives its name to the first worksheet if
// no sheet has it. With a chart, A and WAITING_SHEET in that order, `first` is 1 and `waiting` 2,
// so the sheet moves to index 1. When it is already in place nothing is touched, so the edit gives
// no reason to save.
xlsx::Status name_first_sheet_waiting(WorkbookEdit& edit) {
    const QStringList names = edit.sheet_names();
    const int first = first_worksheet(edit, names);
    if (first < 0 || names[first] == WAITING_SHEET) return {};
    const int waiting = names.indexOf(WAITING_SHEET);
    if (waiting > first) {
        if (auto st = edit.move_sheet(WAITING_SHEET, first); !st) return st;
        return edit.show_first_tab();
    }
    if (waiting >= 0) return {};  // a sheet of another kind before the first worksheet has the name
    return edit.rename_sheet(names[first], WAITING_SHEET);
}

}  // namespace sorvik::workbook

// The QuestionWorkbook store: the one way the program reads and writes workbook files.
//
// One lock serialises every read-change-save of every workbook, whichever thread runs it (the
// UI's grid saves, tool windows, a generation worker). A change opens the file as it is at that
// moment, lets the caller change sheets, and saves: the changed sheets are written anew and every
// other part of the file is copied as it stands, so two writers that change different sheets
// never undo each other, and nobody keeps a copy of the workbook between changes. Only the
// shared-strings tables of the last workbooks opened are kept (see shared_strings()), and only
// while their files are as the store left them.
//
// Each sheet has a revision number that grows with every committed change of it; the grid uses
// it to notice that someone else wrote the sheet it shows since it was loaded. Writers other
// than the grid (its save and its own sort) are announced to observers, so the undo history can
// forget snapshots of a sheet that changed under it.
#pragma once

#include "platform/xlsx.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

// Who writes: the grid's own saves and sort, or anyone else.
enum class Writer { Grid, Other };

class WorkbookStore;

// What the store knows of a file on disk: its size and modification time.
using FileStamp = xlsx::FileStamp;

// The texts of a sheet's rows 1 to the last row holding a value (a formula gives its stored
// result). Only the rows that hold a value are kept, and in them only the cells that hold one, so
// a stray value far down or far right costs one text, not the rows and columns up to it.
class SheetTexts {
public:
    using Row = xlsx::Sparse<QString>;  // texts by column number (1 = A)

    SheetTexts() = default;
    // Rows as Workbook::read_sheet_texts gives them: only the cells that hold a text.
    explicit SheetTexts(xlsx::TextRows rows) : rows_(std::move(rows)) {}

    int size() const { return rows_.last_index(); }  // the last row holding a value; 0 when none
    bool empty() const { return rows_.empty(); }
    // The text of a cell (1-based); empty where the sheet holds no value.
    QString text(int row, int column) const;
    // Row `number` (1-based) as texts from column A: its first `columns` texts (padded with empty
    // texts), or up to its last value when `columns` is negative.
    QStringList row(int number, int columns = -1) const;
    // A row of rows() as row() gives it, for walks over rows() that hold the row already.
    static QStringList list_of(const Row& row, int columns);
    // Index from 0, as a list of rows: row(index + 1).
    QStringList operator[](std::size_t index) const { return row(static_cast<int>(index) + 1); }
    QStringList at(std::size_t index) const { return (*this)[index]; }
    // The rows that hold a value, in order, each as its first `columns` texts.
    std::vector<QStringList> held_rows(int columns) const;
    const xlsx::TextRows& rows() const { return rows_; }

    // Rows 1..size() as lists: dense, for small sheets.
    std::vector<QStringList> dense() const;
    bool operator==(const SheetTexts&) const = default;

private:
    xlsx::TextRows rows_;
};

// The texts of a sheet's rows, 1 to the last row holding a value.
SheetTexts texts_of(const xlsx::SheetContent& content);

// Read access to a workbook opened under the store's lock.
class WorkbookReader {
public:
    WorkbookReader(xlsx::Workbook& wb, WorkbookStore& store, QString key) : wb_(wb), store_(store), key_(std::move(key)) {}
    virtual ~WorkbookReader() = default;

    QStringList sheet_names() const { return wb_.sheet_names(); }
    bool has_sheet(const QString& name) const { return wb_.sheet_index(name) >= 0; }
    bool is_worksheet(const QString& name) const {
        return wb_.sheet_kind(wb_.sheet_index(name)) == xlsx::SheetKind::Worksheet;
    }
    xlsx::Result<xlsx::SheetContent> read_sheet(const QString& name) { return wb_.read_sheet(name); }
    // The sheet's rows as texts (a formula gives its stored result), rows 1 to the last row holding
    // a value.
    xlsx::Result<SheetTexts> read_texts(const QString& name);
    // The revision of a sheet as the file stands now. It grows with every change of the sheet made
    // through the store, and for every sheet when the file was changed by something else.
    std::uint64_t revision(const QString& sheet) const;

    // The workbook itself, for reads the methods above do not cover. Do not save it.
    xlsx::Workbook& workbook() { return wb_; }

protected:
    xlsx::Workbook& wb_;
    WorkbookStore& store_;
    QString key_;
};

// Read and change access inside WorkbookStore::modify. Changes become part of the file when the
// callback returns success; the sheets named by these calls are the "changed sheets".
class WorkbookEdit : public WorkbookReader {
public:
    using WorkbookReader::WorkbookReader;

    xlsx::Status replace_sheet(const QString& name, xlsx::SheetContent content);
    xlsx::Result<int> add_sheet(const QString& name, int index = -1);
    xlsx::Status rename_sheet(const QString& old_name, const QString& new_name);
    xlsx::Status remove_sheet(const QString& name);
    xlsx::Status move_sheet(const QString& name, int new_index);
    xlsx::Status reorder_sheets(const QStringList& order);
    xlsx::Status show_first_tab();
    xlsx::Status set_column_widths(const QString& sheet, const std::vector<std::pair<int, double>>& widths);
    xlsx::Status insert_rows(const QString& sheet, int before_row, int count);
    // Calls `fn` on each named sheet's content and keeps the content of those for which it returns
    // true as their new content. Several sheets are read, changed and written at once, each on its
    // own thread and let go once written (Workbook::rewrite_sheets): `fn` runs on those threads and
    // must touch only the content it is given, and what it shares with other calls safely.
    using RewriteFn = std::function<bool(const QString& name, xlsx::SheetContent& content)>;
    xlsx::Status rewrite_sheets(const QStringList& names, const RewriteFn& fn);

    // The sheets whose content or name this edit changed (old and new names of a rename).
    const std::set<QString>& changed_sheets() const { return changed_; }
    bool structure_changed() const { return structure_changed_; }
    // The revision that the changed sheets will carry once this edit is saved.
    std::uint64_t next_revision() const { return next_revision_; }

private:
    friend class WorkbookStore;
    // How many sheets rewrite_sheets() works on at once: each one more costs about a sheet's
    // content and XML in memory, and beyond three the time gained is small next to that.
    static int sheets_at_once();
    std::set<QString> changed_;
    int unpacked_ = 0;  // sheets replaced since the last pack_changed_sheets
    bool structure_changed_ = false;
    std::uint64_t next_revision_ = 0;
};

struct ModifyOptions {
    Writer writer = Writer::Other;
    // Save even when nothing changed (opening a workbook rewrites it at once): a file its user
    // may not write then fails as one that cannot be opened.
    bool always_save = false;
    // Given to the save as xlsx::SaveOptions::while_syncing (after the store's own one, when it
    // has one): reads the new file while it is put on disk. Not called when nothing is saved.
    std::function<void(const QString& path)> while_syncing = {};
};

// A whole workbook read under the lock: the export and similar readers work on this copy.
struct WorkbookCopy {
    QStringList sheet_names;
    std::vector<xlsx::SheetContent> sheets;  // in the order of sheet_names
};

class WorkbookStore {
public:
    using SheetWrittenObserver = std::function<void(const QString& path, const QString& sheet)>;
    using EditFn = std::function<xlsx::Status(WorkbookEdit&)>;
    using ReadFn = std::function<xlsx::Status(WorkbookReader&)>;

    // Opens the file, calls `fn`, and saves when `fn` succeeded and changed something. A failing
    // `fn` or save leaves the file as it was. Observers hear of every changed sheet of a
    // committed edit by a Writer::Other, after the lock is released, on the calling thread.
    // Calling the store again from inside `fn` is refused (it would open a second copy). Running
    // out of memory (here or in `fn`) fails with TooLarge, naming the file's size.
    xlsx::Status modify(const QString& path, const EditFn& fn, const ModifyOptions& options = {});

    // Opens the file read-only and calls `fn` under the lock: a consistent view of one moment.
    xlsx::Status read(const QString& path, const ReadFn& fn);

    // Opens every file of `paths` read-only and calls `fn` with their readers (in that order) under
    // the lock: a tool that reads several workbooks together. When a file cannot be opened, its
    // error is returned and `failed` (if given) is set to its position.
    using ReadAllFn = std::function<xlsx::Status(std::vector<WorkbookReader*>&)>;
    xlsx::Status read_all(const QStringList& paths, const ReadAllFn& fn, int* failed = nullptr);

    // Every sheet of the file, read under the lock.
    xlsx::Result<WorkbookCopy> read_copy(const QString& path);
    xlsx::Result<QStringList> sheet_names(const QString& path);
    xlsx::Result<SheetTexts> read_texts(const QString& path, const QString& sheet);
    // The file's bytes as one save left them: read under the lock, so no save is half-way through
    // it and none waits longer than the read itself.
    xlsx::Result<QByteArray> read_bytes(const QString& path);

    // Writes a new workbook with the single empty sheet `first_sheet` at `path` (replacing a file
    // there atomically).
    xlsx::Status create(const QString& path, const QString& first_sheet);
    // Writes a new workbook holding these sheets, in this order (at least one), at `path` in one
    // atomic save: a failure leaves whatever stood at the path as it was.
    xlsx::Status create_with(const QString& path, std::vector<std::pair<QString, xlsx::SheetContent>> sheets);
    // Writes a workbook built in memory at `path`, replacing a file there atomically.
    xlsx::Status write_new(const QString& path, xlsx::Workbook& wb);

    // The current revision of a sheet of a file (0 when this process never wrote it).
    std::uint64_t revision(const QString& path, const QString& sheet) const;

    // Observers of writes by other writers than the grid. Returns an id for removal.
    int add_sheet_written_observer(SheetWrittenObserver observer);
    void remove_sheet_written_observer(int id);

    // The shared-strings tables of the workbooks last opened here: a sheet switch or a save of an
    // unchanged file (or of one this store saved last) does not read its table again.
    const xlsx::SharedStringsCache& shared_strings() const { return *shared_strings_; }

    // What the last change saved by modify() cost, step by step (seconds): the open of the file,
    // the caller's edit, and the save.
    struct ChangeCost {
        double open = 0;
        double edit = 0;
        xlsx::SaveSteps save;
    };
    ChangeCost last_change_cost() const {
        std::unique_lock lock(mutex_);
        return last_cost_;
    }

    // How changed parts are compressed.
    void set_save_options(const xlsx::SaveOptions& options) { save_options_ = options; }
    int deflate_level() const { return save_options_.deflate_level; }

    // The file identity used for revisions: the absolute path.
    static QString key_of(const QString& path);
    static FileStamp stamp_of(const QString& path);

private:
    friend class WorkbookReader;
    xlsx::Status modify_unguarded(const QString& path, const EditFn& fn, const ModifyOptions& options);
    xlsx::Status read_unguarded(const QString& path, const ReadFn& fn);
    xlsx::Status read_all_unguarded(const QStringList& paths, const ReadAllFn& fn, int* failed);
    void notify(const QString& path, const std::set<QString>& sheets);
    // Under the lock, before a file is opened: a file changed by something other than this store
    // since the store last saw it makes every sheet of it count as changed.
    void observe_file(const QString& key, const QString& path);
    void committed(const QString& key, const QString& path);
    std::uint64_t revision_locked(const QString& key, const QString& sheet) const;

    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, std::uint64_t> revisions_;
    std::map<QString, std::uint64_t> outside_change_;  // revision of the last change from outside
    std::map<QString, FileStamp> stamps_;              // the file as the store last saw it
    std::uint64_t counter_ = 0;
    xlsx::SaveOptions save_options_;
    ChangeCost last_cost_;
    // Two workbooks: the one the grid shows and one a tool or a generation reads beside it.
    std::shared_ptr<xlsx::SharedStringsCache> shared_strings_ = std::make_shared<xlsx::SharedStringsCache>(2);

    std::mutex observers_mutex_;
    std::map<int, SheetWrittenObserver> observers_;
    int next_observer_ = 1;
};

// The process-wide store.
WorkbookStore& workbook_store();

// Names the first worksheet "대기열" (a chart sheet before it keeps its name and place). When a
// later sheet already has that name, that sheet is moved to the first worksheet's place instead,
// so the names stay unique, and the tab strip then starts at the first tab again. Nothing
// changes when the first worksheet is already "대기열" or the workbook has no worksheet.
xlsx::Status name_first_sheet_waiting(WorkbookEdit& edit);
// The sheet that name_first_sheet_waiting() makes "대기열", under its present name; empty when
// the workbook has none.
QString waiting_sheet_source(const WorkbookReader& reader);

}  // namespace sorvik::workbook

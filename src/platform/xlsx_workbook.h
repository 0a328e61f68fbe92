// The state behind a Workbook (xlsx.h) that its source files share: the index of the sheets with
// their pending, packed and spilled contents, the package parts the workbook knows of, the shared
// strings and styles as read, and the locks of the reads that run on several threads. Each part of
// the work lives in its own file: opening and the sheet index (renames, moves, additions, removals)
// in xlsx_workbook.cpp, the references a rename rewrites in xlsx_sheet_renames.cpp, reading sheets
// and the shared strings in xlsx_read.cpp, replacing, packing and rewriting sheets with the scratch
// file of their streams in xlsx_write.cpp, and the save that writes the new package in xlsx_save.cpp. Part names and relationships are xlsx_package.h's,
// the sheet XML xlsx_sheet.h's, the zip zip_archive.h's.
#pragma once

#include "platform/xlsx.h"
#include "platform/xlsx_sheet.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"
#include "platform/xlsx_xml.h"
#include "platform/zip_archive.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace sorvik::platform::xlsx {

namespace detail {

double seconds_of(const QElapsedTimer& timer);
Error err(ErrorCode code, const QString& message);
Error err(ErrorCode code, const QString& message, ErrorDetail detail);
QString qs(const std::string& s);
// The workbook error for a failure of the zip layer or of a part's XML.
Error from_zip(const zipio::ZipError& e);
Error from_xml(const XmlResult& r, const std::string& part);
// The refusal of a sheet name the format does not accept (Workbook::valid_sheet_name), with what
// is wrong with it in the error's detail.
Status check_sheet_name(const QString& name);

struct SheetEntry {
    QString name;
    std::string part;     // zip entry name
    std::string rel_id;   // relationship id in the workbook's relationships
    unsigned sheet_id = 0;
    SheetKind kind = SheetKind::Worksheet;
    bool hidden = false;
    bool is_new = false;  // not yet in the file
    int doc_index = -1;   // position among <sheets> of the workbook part as last read or saved
    std::optional<SheetContent> pending;
    // Pending content already written and deflated (pack_changed_sheets), with the shell it was
    // written in; read back by inflating it.
    std::optional<zipio::ZipWriter::Deflated> packed;
    std::optional<SheetShell> packed_shell;
    // Where the stream waits in the spill file while `packed->data` is empty; -1 when in memory.
    qint64 spilled_at = -1;
    std::uint64_t spilled_bytes = 0;
    std::optional<SheetShell> shell;
    // Packed only by a rename: its cells, and which of them hold formulas, are the file part's.
    bool references_renamed = false;
};

// Runs `work` (which takes jobs until none is left) on `threads` threads at once, this one among
// them: 0 means one per processor core, and never more threads than jobs or than sixteen.
void run_workers(int threads, std::size_t jobs, const std::function<void()>& work);
// True on a thread of run_workers that shares its jobs out to several threads (sheets read or
// written side by side). A sheet read there walks its rows on that thread alone: the sheets
// beside it keep the cores busy, and its blocks handed to the other workers would only add their
// memory (each worker's heap growing by what it walked) to the few sheets such a run holds.
bool beside_other_jobs();

// A sheet to write anew: its part, content and shell.
struct SheetJob {
    std::string part;
    const SheetContent* content;
    const SheetShell* shell;
};

// Writes and deflates the sheets on one thread per core (at most one per sheet), each sheet's XML
// let go once deflated. Every format the contents need is resolved in `styles` beforehand, so
// writing only looks formats up. False when memory ran out.
bool write_sheets(const std::vector<SheetJob>& jobs, const StyleTable& styles, const SharedStrings* shared, int level,
                  std::vector<zipio::ZipWriter::Deflated>& out);

}  // namespace detail

using namespace detail;

struct Workbook::Impl {
    QString path;
    Limits limits;
    zipio::ZipReader zip;
    bool fresh = false;   // made in memory: every part is new
    bool broken = false;  // a save succeeded but the saved file could not be opened again

    std::string workbook_part;
    std::string workbook_rels_part;
    std::string shared_part;
    std::string styles_part;
    std::string calc_chain_part;
    std::string app_part;

    pugi::xml_document content_types;
    pugi::xml_document root_rels;
    pugi::xml_document workbook;
    pugi::xml_document workbook_rels;

    // The shared strings: read when a cell first needs them, or found in the cache at open. A table
    // never changes once read, so the threads of read_many share it; the lock makes the first one
    // that needs it read it while the others wait for it (those that need none never wait).
    mutable std::mutex shared_mutex;
    // Held by whoever reads the archive while other threads may read it too (rewrite's threads,
    // and the first read of the shared strings from any of them).
    mutable std::mutex zip_mutex;
    mutable std::shared_ptr<const SharedStrings> shared;
    mutable std::optional<Error> shared_error;  // why they cannot be read (it stays so for this file)
    std::shared_ptr<SharedStringsCache> cache;
    std::optional<SharedStringsKey> shared_key;  // what the cache keeps this file's table under
    bool styles_loaded = false;
    StyleTable styles;

    std::vector<SheetEntry> sheets;
    std::vector<std::string> removed_parts;    // parts of removed sheets, dropped at the next save
    std::vector<std::string> removed_rel_ids;
    bool structure_changed = false;
    bool first_tab = false;  // the next save shows the tab strip from the first sheet, that one active
    // The packed sheets' streams wait here until the save, so that a change of every sheet of a
    // large workbook does not hold all of them in memory. Removed with the object.
    std::unique_ptr<QTemporaryFile> spill;
    // Parts besides sheets written anew at the next save, by name: the comments of a sheet whose
    // rows moved. Guarded by replaced_mutex while sheets are rewritten on several threads.
    std::map<std::string, std::string> replaced_parts;
    // The range each moved sheet's filter has now, by the sheet's part ("" once the filter went):
    // the hidden name of the filter (_xlnm._FilterDatabase) follows it at the next save. Guarded
    // by replaced_mutex too.
    std::map<std::string, std::string> filter_refs;
    mutable std::mutex replaced_mutex;
    // The archive's entries (by index: names may repeat) already inflated to their end against
    // their checksum, which verify_parts need not inflate again. Sheet reads on several threads add to it.
    mutable std::mutex checked_mutex;
    mutable std::set<std::int64_t> checked_entries;

    // ---- the index (xlsx_workbook.cpp)
    Status usable() const;

    int find(const QString& name) const;

    Result<int> locate(const QString& name) const;

    Status check_new_name(const QString& name, int except) const;

    bool part_taken(const std::string& part) const;

    std::string new_sheet_part() const;

    std::string new_rel_id() const;

    bool has_changes() const;

    Status index_package();

    // ---- reading (xlsx_read.cpp)
    void mark_checked(const std::string& part) const;

    Status load_part(const std::string& name, pugi::xml_document& doc) const;

    Result<std::shared_ptr<const SharedStrings>> load_shared() const;

    // The shared strings, read at the first call; null when they cannot be read (shared_failure()
    // says why). Safe to call from several threads at once.
    const SharedStrings* shared_table() const;

    Error shared_failure() const;

    // The shared strings when they have been read, else null (it never reads them): what rich
    // texts kept as references are checked against when sheets are written.
    const SharedStrings* shared_if_read() const;

    // Where the cache keeps the table of the file at `file` as it stands now (taken before the file is
    // read, so that a file replaced meanwhile is never keyed by its older self).
    std::optional<SharedStringsKey> key_for(const QString& file, const FileStamp& stamp) const;

    Status ensure_styles();

    Error about_sheet(const SheetEntry& e, Error error) const;
    // The refusal to give cells to a sheet that holds none (a chart sheet).
    static Error not_a_worksheet(const SheetEntry& e);

    // Inflates a sheet's part in steps into `reader`, which parses it as it comes. The part is
    // inflated to its end even when its XML fails early, so that a damaged archive is reported as
    // such.
    static zipio::ZipError stream_sheet(zipio::ZipReader::Packed& packed, SheetReader& reader);

    // Inflates and parses a sheet's part. Touches only what does not change during a read (the
    // shared strings, the styles, the limits), so several sheets can be parsed at once.
    std::optional<Error> parse_packed(const SheetEntry& e, zipio::ZipReader::Packed& packed, SheetContent* content,
                                      SheetShell* shell, TextRows* texts = nullptr) const;

    // What the drawing of a sheet just parsed into `content` holds (SheetAnchors::pictures): its
    // part is found through the sheet's relationships, the version this object moved first, and
    // its one-cell anchors measured against the rows' heights (the sheet's default from `shell`,
    // when known). A drawing without anchors holds nothing; one that does not parse stays unread.
    // Safe beside other sheets' calls.
    void read_drawing(const SheetEntry& e, const SheetShell* shell, SheetContent& content) const;
    // Where the header rows of the tables of a sheet just parsed into `content` stand
    // (SheetAnchors::table_headers); a table part that cannot be read leaves them unknown
    // (unread_tables). Safe beside other sheets' calls.
    void read_tables(const SheetEntry& e, SheetContent& content) const;

    Result<std::vector<SheetContent>> read_many(const std::vector<int>& indices, int threads);

    Result<TextRows> read_texts(int index);

    Result<SheetContent> read(int index);

    // After a save: the shared-strings part was copied as it was, so the table read from the old
    // file is the new file's too, as long as the part in the new file holds the same content (the
    // copy may have compressed a stored part, so its compressed size does not count).
    void keep_shared_after_save();

    // ---- changed sheets (xlsx_write.cpp)
    // The shell for writing a sheet anew: cached, read from the file, or a fresh one when the
    // sheet's part does not parse (the replacement then repairs it).
    SheetShell shell_for(const SheetEntry& e, bool first_of_fresh) const;

    // Where the cache keeps the shell of a sheet's part as the file holds it now.
    std::optional<SheetPartKey> part_key(const SheetEntry& e) const;

    // Keeps a sheet's shell, read from the file's part or written into it, for later opens.
    void remember_shell(const SheetEntry& e);

    Status pack_changed(int level);

    // The moves of rows that a content of sheet `e` recorded, made on what the sheet's part holds
    // besides cells (`shell`, changed in place), on the sheet's comments and on its drawing, whose
    // anchors go where the content's `anchors` have them (into replaced_parts). Safe beside other
    // sheets' calls on rewrite's threads.
    Status move_anchored(const SheetEntry& e, SheetShell& shell, const std::vector<RowMove>& moves,
                         const SheetAnchors& anchors);

    // Each sheet read, changed and, when changed, written and deflated on one thread, several
    // sheets at once; see Workbook::rewrite_sheets.
    Status rewrite(const std::vector<int>& indices, const Workbook::RewriteFn& change, int threads, int level);
    // What a rewrite changes of a sheet: its pending content, else its cells read from its stream
    // with its drawing and tables (`parsed_shell` its shell when none was kept); nothing for a
    // sheet that holds no cells.
    std::optional<Error> content_to_rewrite(const SheetEntry& e, SheetContent& content, std::optional<SheetShell>& parsed_shell,
                                            std::mutex& spill_mutex, std::shared_mutex& styles_mutex);

    // Moves a packed sheet's stream into the spill file; it stays in memory when the file cannot be
    // made or written (a full disk costs memory, not the change).
    void spill_stream(SheetEntry& e);

    // A packed sheet's stream, from memory or from the spill file.
    bool packed_bytes(const SheetEntry& e, std::string& out) const;

    // A packed sheet's stream as an entry to inflate and parse, wherever it waits; it stays there,
    // so that a read costs the memory of one copy only while it lasts.
    Status written_stream(const SheetEntry& e, zipio::ZipReader::Packed& out) const;

    // ---- a renamed sheet (xlsx_sheet_renames.cpp)
    // Gives sheet `index` the name `new_name` with every reference to it in the workbook: the
    // defined names, the formulas and links of every sheet (pending, packed or as the file holds
    // them, each part read in steps), the charts. A part that does not name the sheet stays as it
    // is; one that names it and cannot be read refuses the rename, the object left as it was.
    Status rename_with_references(int index, const QString& new_name);

    // ---- the save (xlsx_save.cpp)
    Status save_to(const QString& target, const SaveOptions& options);
};

}  // namespace sorvik::platform::xlsx

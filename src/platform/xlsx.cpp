// The workbook: package index, lazy sheet reads, pending changes and the part-copying save.
#include "platform/xlsx.h"

#include "platform/xlsx_sheet.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"
#include "platform/xlsx_xml.h"
#include "platform/temp_files.h"
#include "platform/zip_archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sorvik::platform::xlsx {

using namespace detail;

namespace {

double seconds_of(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

// Relationship types are written as this base plus a last segment, so "worksheet" gives
// ".../relationships/worksheet". Reading goes the other way through type_is(), which compares the
// last segment alone and therefore also accepts types that start with another base.
constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The second namespace under which a workbook may declare its r: prefix. relationship_prefix()
// accepts either one; a declaration that save_to() has to add itself uses kRelNs.
constexpr const char* kRelNsStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr const char* kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kCtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// No Override for a worksheet stands here: save_to() adds one for each new sheet, which it reaches
// because create() sets structure_changed.
constexpr const char* kFreshContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
constexpr const char* kFreshRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The sheets element is left empty on purpose. The first save fills it from the entries in
// `sheets`, as it does after any other change of structure.
constexpr const char* kFreshWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/></workbook>";
// Takes rId1 for the styles part. new_rel_id() reads this document, finds rId1 used and gives the
// first sheet of a created workbook rId2.
constexpr const char* kFreshWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

Error err(ErrorCode code, const QString& message) { return Error{code, message}; }


QString qs(const std::string& s) { return QString::fromStdString(s); }

// Lowers ASCII letters only and leaves every other byte alone, so UTF-8 sequences come through
// whole and the result does not depend on the locale. Part names are compared in this form:
// "XL/Styles.xml" and "xl/styles.xml" count as one part.
std::string fold(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// True when `suffix` is the whole last segment of the type. For "worksheet",
// ".../relationships/worksheet" matches, while ".../myworksheet" does not, since the character
// before the suffix is no slash. The strict size comparison is what makes looking at that
// character valid.
bool type_is(const char* type, std::string_view suffix) {
    std::string_view t(type);
    return t.size() > suffix.size() && t.substr(t.size() - suffix.size()) == suffix &&
           t[t.size() - suffix.size() - 1] == '/';
}

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a folder gives "".
// Callers can thus put a file name straight behind the result in both cases.
std::string dir_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships of a part sit in a _rels folder beside it: "xl/workbook.xml" has them in
// "xl/_rels/workbook.xml.rels".
std::string rels_part_of(const std::string& part) {
    const std::string dir = dir_of(part);
    return dir + "_rels/" + part.substr(dir.size()) + ".rels";
}

// A relationship target as a part name: relative to `base_dir`, or absolute with a leading "/".
// Empty when it leaves the package root; the result is only ever a zip entry name.
std::string resolve_target(const std::string& base_dir, const std::string& target) {
    // With the base "xl/", the target "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"
    // and "../docProps/app.xml" becomes "docProps/app.xml". A leading slash makes the base
    // irrelevant, and "/xl/styles.xml" gives "xl/styles.xml".
    std::string path = (!target.empty() && target[0] == '/') ? target.substr(1) : base_dir + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Equality is allowed because `start` reaches the size when the path ends in a slash. The
    // segment is then empty and skipped, and substr() accepts that position.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            // A ".." with no folder left to leave means the target points above the package root.
            // "xl/../../a" takes "xl" off at the first ".." and ends here at the second.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// The reverse of resolve_target() for parts this code adds. Below `base_dir` the folder is cut
// off, so "xl/worksheets/sheet3.xml" from "xl/" is "worksheets/sheet3.xml"; a part elsewhere, or
// an empty base, gets the absolute form with a leading slash.
std::string relative_target(const std::string& base_dir, const std::string& part) {
    if (!base_dir.empty() && part.compare(0, base_dir.size(), base_dir) == 0) return part.substr(base_dir.size());
    return "/" + part;
}

// A part that is absent from a readable archive is reported as NotAWorkbook, not as damage: the
// zip itself is in order and what it holds is not a complete workbook. There is no default label,
// so a compiler can warn when a new ZipFailure is not listed.
Error from_zip(const zipio::ZipError& e) {
    switch (e.failure) {
    case zipio::ZipFailure::FileNotFound: return err(ErrorCode::FileNotFound, e.message);
    case zipio::ZipFailure::NotAZip: return err(ErrorCode::NotAZip, e.message);
    case zipio::ZipFailure::Damaged: return err(ErrorCode::DamagedZip, e.message);
    case zipio::ZipFailure::TooLarge: return err(ErrorCode::TooLarge, e.message);
    case zipio::ZipFailure::Missing: return err(ErrorCode::NotAWorkbook, e.message);
    case zipio::ZipFailure::Write: return err(ErrorCode::WriteFailed, e.message);
    case zipio::ZipFailure::None: break;
    }
    return err(ErrorCode::WriteFailed, e.message);
}

Error from_xml(const XmlResult& r, const std::string& part) {
    if (r.failure == XmlFailure::Unsafe)
        return err(ErrorCode::UnsafeXml, QStringLiteral("The part %1 is refused: %2").arg(qs(part), qs(r.description)));
    return err(ErrorCode::NotAWorkbook, QStringLiteral("The part %1 does not parse: %2").arg(qs(part), qs(r.description)));
}

// The prefix (without colon) under which `root` declares the relationships namespace, or "".
std::string relationship_prefix(pugi::xml_node root) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name(a.name());
        // A default declaration, plain "xmlns", is passed over. In XML an attribute without a
        // prefix belongs to no namespace, so a default one could not qualify the id of a sheet.
        if (name.substr(0, 6) == "xmlns:" &&
            (std::strcmp(a.value(), kRelNs) == 0 || std::strcmp(a.value(), kRelNsStrict) == 0))
            return std::string(name.substr(6));
    }
    return {};
}

// The r:id of a <sheet> element, whatever its prefix.
pugi::xml_attribute sheet_rel_attr(pugi::xml_node sheet) {
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name(a.name());
        // The colon is required so that an unprefixed "id" is not taken for the relationship.
        // "sheetId" has no colon either. When nothing matches, the null attribute returned reads
        // as an empty string, which index_package() then fails to find among the relationships.
        if (name.find(':') != std::string_view::npos && local_name(a.name()) == "id") return a;
    }
    return {};
}

// Gives a new element the namespace prefix of one already in the document. A package whose
// elements all carry a prefix would otherwise get children outside its namespace.
std::string element_name(pugi::xml_node sibling_or_parent, const char* local) {
    return prefix_of(sibling_or_parent.name()) + local;
}

// The new file of a save: a temporary file beside the target that commit() puts in its place.
// Until then the target is untouched, and a file never committed is removed.
class AtomicFile {
public:
    // Checks the target and creates the temporary file. Nothing at the target is changed here, and
    // a return on error leaves no file behind, since the temporary one removes itself with this
    // object.
    Status open(const QString& target) {
        target_ = target;
        const QFileInfo info(target);
        const QDir dir = info.absoluteDir();
        if (!dir.exists())
            return err(ErrorCode::WriteFailed, QStringLiteral("The folder %1 does not exist").arg(dir.path()));
        if (info.exists() && !info.isFile())
            return err(ErrorCode::WriteFailed, QStringLiteral("%1 is not a file").arg(target));
        tmp_ = std::make_unique<QTemporaryFile>(save_temporary_template(target));
        // In force until commit() has renamed the file. Each return on error before that point,
        // here or in save_to(), relies on it for the clean-up.
        tmp_->setAutoRemove(true);
        if (!tmp_->open())
            return err(ErrorCode::WriteFailed,
                       QStringLiteral("Cannot create a temporary file in %1: %2").arg(dir.path(), tmp_->errorString()));
        // Opening the workbook again removes what a killed save left; this one is alive.
        hold_ = TemporaryHold(*tmp_);
        return {};
    }

    // Valid only after open() has succeeded: until then tmp_ is null. The same goes for size() and
    // commit().
    QFileDevice& device() { return *tmp_; }
    qint64 size() const { return tmp_->size(); }

    // The order matters: the bytes reach the disk first, then the permissions are set, then the
    // file is closed, the caller is asked one last time, and the rename puts it in place. Had the
    // rename come before the fsync, a power cut could leave the target's name on a file without
    // its content.
    Status commit(const SaveOptions& options) {
        const QFileInfo info(target_);
        const QDir dir = info.absoluteDir();
        QTemporaryFile& tmp = *tmp_;
        // Hands Qt's own buffer to the system. The fsync below covers what the system has
        // received, so bytes still in that buffer would be missed.
        if (!tmp.flush())
            return err(ErrorCode::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(tmp.fileName(), tmp.errorString()));
        QElapsedTimer timer;
        timer.start();
#ifdef Q_OS_UNIX
        if (::fsync(tmp.handle()) != 0)
            return err(ErrorCode::WriteFailed, QStringLiteral("Cannot flush %1 to disk").arg(tmp.fileName()));
#endif
        if (options.steps) options.steps->fsync = seconds_of(timer);
        // A temporary file is created for its owner alone. Without this step, saving over a
        // workbook that others may read would shut them out. An existing target passes its
        // permissions on; a new one becomes readable for all and writable for its owner.
        const QFileDevice::Permissions perms =
            info.exists() ? QFile::permissions(target_)
                          : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther | QFileDevice::ReadUser | QFileDevice::WriteUser);
        tmp.setPermissions(perms);
        const QString tmp_name = tmp.fileName();
        tmp.close();

        // The caller's last chance to stop, with the new file complete and the target still the
        // old one. A hook that returns false ends in an error, and the temporary file is removed
        // with the object.
        if (options.before_replace && !options.before_replace())
            return err(ErrorCode::WriteFailed, QStringLiteral("The save was stopped before replacing %1").arg(target_));

        timer.restart();
        std::error_code ec;
        // This rename replaces an existing file in one step, whereas QFile::rename() refuses when
        // the target exists. The overload with an error code reports failure without throwing.
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(tmp_name).toStdString()),
                                std::filesystem::path(QFile::encodeName(info.absoluteFilePath()).toStdString()), ec);
        if (ec)
            return err(ErrorCode::WriteFailed,
                       QStringLiteral("Cannot replace %1: %2").arg(target_, QString::fromLocal8Bit(ec.message().c_str())));
        // The temporary name no longer exists and the file now belongs to the target. The
        // automatic removal and the hold end here, after the rename, so that a failed rename still
        // cleans up.
        tmp.setAutoRemove(false);
        hold_.release();
#ifdef Q_OS_UNIX
        // The rename is an entry in the folder, and the folder has to be flushed for that entry to
        // last through a power cut. The result is not turned into an error, because the
        // replacement has already happened.
        const QByteArray native_dir = QFile::encodeName(dir.absolutePath());
        const int fd = ::open(native_dir.constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
#endif
        if (options.steps) options.steps->replace = seconds_of(timer);
        return {};
    }

private:
    QString target_;
    TemporaryHold hold_;  // declared before tmp_: let go only once the file is removed or renamed
    std::unique_ptr<QTemporaryFile> tmp_;
};

// A sheet's current content is in one of three places: `pending` when it was replaced, `packed`
// when it has been written and deflated already, otherwise the part in the file. Setting one of
// the first two clears the other. A new sheet with neither is an empty one, and is saved as such.
struct SheetEntry {
    QString name;
    std::string part;     // zip entry name
    // Stays the same when a sheet is renamed or moved, which is why save_to() uses it to find the
    // sheet's old element in the workbook part.
    std::string rel_id;   // relationship id in the workbook's relationships
    unsigned sheet_id = 0;
    SheetKind kind = SheetKind::Worksheet;
    bool hidden = false;
    bool is_new = false;  // not yet in the file
    // Defined names and the active tab refer to sheets by this position. save_to() compares it
    // with the place in `sheets` to redirect them; a sheet that is not in the workbook part yet
    // keeps -1.
    int doc_index = -1;   // position among <sheets> of the workbook part as last read or saved
    std::optional<SheetContent> pending;
    // Pending content already written and deflated (pack_changed_sheets), with the shell it was
    // written in; read back by inflating it.
    std::optional<zipio::ZipWriter::Deflated> packed;
    std::optional<SheetShell> packed_shell;
    // Where the stream waits in the spill file while `packed->data` is empty; -1 when in memory.
    qint64 spilled_at = -1;
    // Recorded because `packed->data` is empty once the stream is in the spill file, while reading
    // it back and announcing it to the archive writer both need its length.
    std::uint64_t spilled_bytes = 0;
    // The shell of the part as the file holds it, filled as a by-product of reading or by a save.
    // The one that belongs to a packed stream is kept apart in `packed_shell`.
    std::optional<SheetShell> shell;
};

// Runs `work` (which takes jobs until none is left) on `threads` threads at once, this one among
// them: 0 means one per processor core, and never more threads than jobs or than sixteen.
void run_workers(int threads, std::size_t jobs, const std::function<void()>& work) {
    int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    // With 8 cores and 3 jobs this gives 3: two threads are started and the caller is the third.
    // With no jobs the upper bound is still 1, so `work` runs once here and finds nothing. An
    // unknown core count, reported as 0, also becomes 1.
    count = std::clamp(count, 1, static_cast<int>(std::clamp<std::size_t>(jobs, 1, 16)));
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t) pool.emplace_back(work);
    // `work` must keep its exceptions to itself: one that leaves a std::thread ends the process.
    // That is why the loops passed in turn std::bad_alloc into a flag or an error of their job.
    work();
    for (std::thread& t : pool) t.join();
}

// A sheet to write anew: its part, content and shell.
struct SheetJob {
    std::string part;
    // Borrowed, as is the shell. Both must stay where they are until write_sheets() returns, so a
    // container they live in must have its full size before jobs point into it.
    const SheetContent* content;
    const SheetShell* shell;
};

// Writes and deflates the sheets on one thread per core (at most one per sheet), each sheet's XML
// let go once deflated. Every format the contents need is resolved in `styles` beforehand, so
// writing only looks formats up. False when memory ran out.
bool write_sheets(const std::vector<SheetJob>& jobs, const StyleTable& styles, int level,
                  std::vector<zipio::ZipWriter::Deflated>& out) {
    // One slot per job, made before the threads start. Each thread fills just the slot of the
    // index it drew, so the vector needs no lock, and the streams come out in the order of the
    // jobs whichever is done first.
    out.assign(jobs.size(), {});
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // The cores the sheets leave free deflate pieces of them (two a sheet at most: on a busy
    // machine every further thread is one more to wait for): a grid save writes one sheet, whose
    // deflate is then much of its time.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // With 8 cores, one sheet gets 2 threads (8 / 1, capped), four sheets get 2 each, and six get
    // 1 each (8 / 6). With more sheets than cores the division gives 0, which the lower bound
    // lifts to 1.
    const int deflate_threads = std::clamp(cores / static_cast<int>(std::max<std::size_t>(jobs.size(), 1)), 1, 2);
    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            // After a failure the result is thrown away as a whole, so the remaining sheets are
            // not started. Those in hand run to their end.
            if (i >= jobs.size() || failed.load()) return;
            try {
                // The threads share one style table and take no lock here. This holds as long as
                // each content has been through prepare_styles() with this same table beforehand;
                // a format added at this point would change the table under the other threads.
                const std::string xml = write_sheet(*jobs[i].content, *jobs[i].shell, const_cast<StyleTable&>(styles));
                if (!zipio::deflate_raw(xml, level, out[i], deflate_threads)) failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
    };
    run_workers(0, jobs.size(), work);
    return !failed;
}

}  // namespace

// Size and time together tell whether a file is still the one seen before. When either cannot be
// read, a default stamp is returned instead of half a one.
FileStamp file_stamp(const QString& path) {
    std::error_code ec;
    const std::filesystem::path p(path.toStdU16String());
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec) return {};
    // The count runs from the epoch of the file clock, which the standard leaves to the library.
    // It serves to compare stamps with each other and is not a calendar time.
    return {static_cast<std::int64_t>(size),
            static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())};
}

// The state behind a Workbook: the open archive, the parsed documents that index it, and the list
// of sheets with their unsaved content. Changes collect here and the file is written only by
// save_to(), after which the new file becomes the archive that later reads use.
struct Workbook::Impl {
    QString path;
    Limits limits;
    zipio::ZipReader zip;
    bool fresh = false;   // made in memory: every part is new
    bool broken = false;  // a save succeeded but the saved file could not be opened again

    // Names of zip entries. The shared strings, styles, calculation chain and application
    // properties are optional in a package, and an empty name means it has none.
    std::string workbook_part;
    std::string workbook_rels_part;
    std::string shared_part;
    std::string styles_part;
    std::string calc_chain_part;
    std::string app_part;

    // These four are the package's index as last read or saved. save_to() edits copies of them and
    // puts the copies here once the new file is in place.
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
    // May be null, in which case nothing is shared with other workbooks. It keeps shared strings
    // and sheet shells between opens.
    std::shared_ptr<SharedStringsCache> cache;
    std::optional<SharedStringsKey> shared_key;  // what the cache keeps this file's table under
    bool styles_loaded = false;
    StyleTable styles;

    std::vector<SheetEntry> sheets;
    // Holds the relationship parts of removed sheets too. The names stay reserved until the save,
    // see part_taken().
    std::vector<std::string> removed_parts;    // parts of removed sheets, dropped at the next save
    std::vector<std::string> removed_rel_ids;
    bool structure_changed = false;
    bool first_tab = false;  // the next save shows the tab strip from the first sheet, that one active
    // The packed sheets' streams wait here until the save, so that a change of every sheet of a
    // large workbook does not hold all of them in memory. Removed with the object.
    std::unique_ptr<QTemporaryFile> spill;
    // The archive's entries (by index: names may repeat) already inflated to their end against
    // their checksum, which verify_parts need not inflate again. Sheet reads on several threads add to it.
    mutable std::mutex checked_mutex;
    mutable std::set<std::int64_t> checked_entries;

    // To be called after an entry has been inflated to its end without an error. Marking a part
    // earlier would make verify_parts() skip one that nobody has checked.
    void mark_checked(const std::string& part) const {
        const std::int64_t at = zip.find(part);
        std::lock_guard lock(checked_mutex);
        if (at >= 0) checked_entries.insert(at);
    }

    // Reads a small part whole and parses it. The entry is marked before the parse, because bad
    // XML says nothing against the archive: the bytes have passed their checksum by then.
    Status load_part(const std::string& name, pugi::xml_document& doc) const {
        std::string bytes;
        if (const zipio::ZipError e = zip.read(name, limits.max_entry_bytes, bytes)) return from_zip(e);
        mark_checked(name);
        if (const XmlResult r = parse_xml(doc, bytes, false); !r) return from_xml(r, name);
        return {};
    }

    // Goes first in the operations that read sheets or change the workbook. Once `broken` is set
    // there is no open archive behind this object, and the entries describe a file that cannot be
    // read.
    Status usable() const {
        if (broken)
            return err(ErrorCode::WriteFailed,
                       QStringLiteral("The workbook was saved but cannot be read back; open it again"));
        return {};
    }

    Result<std::shared_ptr<const SharedStrings>> load_shared() const {
        auto strings = std::make_shared<SharedStrings>();
        // A package without shared strings gets an empty table, not an error. A cell that refers
        // to a string is then left to the sheet reader.
        if (shared_part.empty()) return std::shared_ptr<const SharedStrings>(std::move(strings));
        // Read and inflated in steps and kept as blocks, never whole. The part is inflated to its end
        // even when its XML fails early, so that a damaged archive is reported as such.
        XmlResult xml;
        // Taken while shared_table() holds shared_mutex, so the order is shared_mutex first,
        // zip_mutex second. Code that holds zip_mutex must not ask for the shared strings, or two
        // threads could wait for each other.
        std::lock_guard zip_lock(zip_mutex);
        const zipio::ZipError ze = zip.read_in_steps(shared_part, limits.max_entry_bytes, [&](const char* data, std::size_t size) {
            // After the first XML error the remaining pieces are inflated and ignored. The error
            // is looked at only when the archive has proved sound to the end.
            if (xml) xml = strings->add(data, size);
            return true;
        });
        if (ze) return from_zip(ze);
        mark_checked(shared_part);
        if (xml) xml = strings->finish();
        if (!xml) return from_xml(xml, shared_part);
        return std::shared_ptr<const SharedStrings>(std::move(strings));
    }

    // The shared strings, read at the first call; null when they cannot be read (shared_failure()
    // says why). Safe to call from several threads at once.
    const SharedStrings* shared_table() const {
        // Held during the whole load, which is what makes other threads wait for the first one
        // instead of reading the part again. The pointer returned stays valid until `shared` is
        // reset, which can happen after a save.
        std::lock_guard lock(shared_mutex);
        if (shared) return shared.get();
        // A failure is remembered: otherwise each sheet of the workbook would inflate and parse
        // the same bad part again, only to fail in the same way.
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
        // The key was taken at open, from the file this table was just read from. Without a cache,
        // or without a key, the table serves this object alone.
        if (cache && shared_key) {
            cache->impl().count_load();
            cache->impl().put(*shared_key, shared);
        }
        return shared.get();
    }

    Error shared_failure() const {
        std::lock_guard lock(shared_mutex);
        // The general message stands in when a sheet reader reports missing shared strings and no
        // cause has been recorded.
        return shared_error ? *shared_error : err(ErrorCode::NotAWorkbook, QStringLiteral("The shared strings cannot be read"));
    }

    // Where the cache keeps the table of the file at `file` as it stands now (taken before the file is
    // read, so that a file replaced meanwhile is never keyed by its older self).
    std::optional<SharedStringsKey> key_for(const QString& file, const FileStamp& stamp) const {
        // No key means no caching: the package has no shared strings, or the file's size and time
        // could not be read, so a later change of the file would go unnoticed.
        if (shared_part.empty() || stamp.size < 0) return std::nullopt;
        const std::int64_t at = zip.find(shared_part);
        if (at < 0) return std::nullopt;
        const zipio::EntryInfo& entry = zip.entries()[static_cast<std::size_t>(at)];
        // Besides the path, size and time of the file, the key holds the checksum and both sizes
        // of the part. A file replaced by another with the same size and time still gets a key of
        // its own when its strings differ.
        return SharedStringsKey{file, stamp.size, stamp.mtime_ns, shared_part, entry.crc, entry.size, entry.compressed_size};
    }

    // Has to run before threads start to parse or write, since they use `styles` without loading
    // it. A failure leaves styles_loaded false, so the next call tries again. A package without a
    // styles part goes on with the table as it was constructed.
    Status ensure_styles() {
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

    Error about_sheet(const SheetEntry& e, Error error) const {
        error.message = QStringLiteral("Sheet \"%1\": %2").arg(e.name, error.message);
        return error;
    }

    // Inflates a sheet's part in steps into `reader`, which parses it as it comes. The part is
    // inflated to its end even when its XML fails early, so that a damaged archive is reported as
    // such.
    static zipio::ZipError stream_sheet(zipio::ZipReader::Packed& packed, SheetReader& reader) {
        return zipio::ZipReader::unpack_in_steps(packed, [&](const char* data, std::size_t size) {
            reader.add(data, size);
            return true;
        });
    }

    // Inflates and parses a sheet's part. Touches only what does not change during a read (the
    // shared strings, the styles, the limits), so several sheets can be parsed at once.
    std::optional<Error> parse_packed(const SheetEntry& e, zipio::ZipReader::Packed& packed, SheetContent* content,
                                      SheetShell* shell, TextRows* texts = nullptr) const {
        // The shared strings are passed as a function and not as a table, so a sheet without
        // string cells does not cause them to be read. `content`, `shell` and `texts` may each be
        // null when the caller has no use for them.
        SheetReader reader([this] { return shared_table(); }, styles, limits.max_cells, content, shell, texts);
        // An archive error is returned ahead of anything the parser found, since broken XML is
        // then just a consequence of broken bytes.
        if (const zipio::ZipError ze = stream_sheet(packed, reader)) return about_sheet(e, from_zip(ze));
        if (!e.packed) mark_checked(e.part);  // the file's part, not a stream written here
        const SheetParse p = reader.finish();
        if (p) return std::nullopt;
        // The reader knows only that the table was not available. The cause lies with the
        // workbook, in shared_error, and is the same for each sheet that runs into it.
        if (p.failure == SheetFailure::SharedStrings) return about_sheet(e, shared_failure());
        const QString where = QStringLiteral("Sheet \"%1\" (%2)").arg(e.name, qs(e.part));
        switch (p.failure) {
        case SheetFailure::Unsafe:
            return err(ErrorCode::UnsafeXml, QStringLiteral("%1 is refused: %2").arg(where, qs(p.description)));
        case SheetFailure::TooLarge:
            return err(ErrorCode::TooLarge, QStringLiteral("%1: %2").arg(where, qs(p.description)));
        default:
            return err(ErrorCode::NotAWorkbook, QStringLiteral("%1 does not parse: %2").arg(where, qs(p.description)));
        }
    }

    // Works in three stages: content in memory is copied, the compressed parts are read on this
    // thread, then inflating and parsing are spread over the threads. The results go into the
    // entries on this thread again. Positions must be valid, which the public methods check.
    Result<std::vector<SheetContent>> read_many(const std::vector<int>& indices, int threads) {
        if (Status u = usable(); !u) return u.error();
        std::vector<SheetContent> out(indices.size());
        std::vector<std::size_t> jobs;  // positions in `indices` that need their part parsed
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const SheetEntry& e = sheets[static_cast<std::size_t>(indices[k])];
            // Unsaved content wins over the file. A new sheet without content, or a sheet that is
            // no worksheet, gets no job and comes back as an empty SheetContent.
            if (e.pending) out[k] = *e.pending;
            else if (e.packed || (!e.is_new && e.kind == SheetKind::Worksheet)) jobs.push_back(k);
        }
        if (jobs.empty()) return out;
        const SheetEntry& first = sheets[static_cast<std::size_t>(indices[jobs.front()])];
        // Done once before the threads start. An error here is reported under the name of the
        // first sheet that needed parsing.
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
            // No zip_mutex is needed here: the parsing threads do not exist yet, and they are the
            // ones that may read the shared strings from the archive.
            if (const zipio::ZipError ze = zip.read_packed(e.part, limits.max_entry_bytes, packed[j]))
                return about_sheet(e, from_zip(ze));
        }
        std::vector<std::optional<Error>> errors(jobs.size());
        std::vector<std::optional<SheetShell>> shells(jobs.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) {
                const SheetEntry& e = sheets[static_cast<std::size_t>(indices[jobs[j]])];
                try {
                    SheetShell shell;
                    // The shell is a by-product of parsing, collected when none is cached. A
                    // packed stream is left out, because it was written here and has its own shell
                    // in packed_shell.
                    const bool want_shell = !e.shell && !e.packed;
                    errors[j] = parse_packed(e, packed[j], &out[jobs[j]], want_shell ? &shell : nullptr);
                    // Kept aside and not put into the entry, because the same sheet may be asked
                    // for twice and two threads would then write to one entry.
                    if (!errors[j] && want_shell) shells[j] = std::move(shell);
                } catch (const std::bad_alloc&) {
                    // Frees what was read of this sheet at once, so that the other threads have a
                    // better chance to finish. The error makes the whole call fail in any case.
                    out[jobs[j]] = SheetContent{};
                    errors[j] = about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to read it")));
                }
            }
        };
        run_workers(threads, jobs.size(), work);

        // Looks in the order of the request, so which error is reported depends less on which
        // thread was faster. One unreadable sheet fails the call, and no partial result is handed
        // out.
        for (std::size_t j = 0; j < jobs.size(); ++j)
            if (errors[j]) return *errors[j];
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            SheetEntry& e = sheets[static_cast<std::size_t>(indices[jobs[j]])];
            // With the request {2, 2} both jobs may have produced a shell for the same sheet. The
            // first is kept, the second finds the entry filled.
            if (shells[j] && !e.shell) {
                e.shell = std::move(shells[j]);
                remember_shell(e);
            }
        }
        return out;
    }

    // The single-sheet read for callers that want texts and no cells. It follows the same choice
    // of source as read_many(), but passes no content to the parser, so the cells are not built up
    // in memory as well.
    Result<TextRows> read_texts(int index) {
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
                // Parsing for texts passes over the shell anyway. Keeping it spares a later write
                // of this sheet from inflating the part again.
                e.shell = std::move(shell);
                remember_shell(e);
            }
        } catch (const std::bad_alloc&) {
            return about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to read it")));
        }
        return texts;
    }

    // One index gives one result, so front() exists whenever there is no error. One thread is
    // enough for one sheet.
    Result<SheetContent> read(int index) {
        Result<std::vector<SheetContent>> one = read_many({index}, 1);
        if (!one) return one.error();
        return std::move(one.value().front());
    }

    // The shell for writing a sheet anew: cached, read from the file, or a fresh one when the
    // sheet's part does not parse (the replacement then repairs it).
    SheetShell shell_for(const SheetEntry& e, bool first_of_fresh) const {
        // Reads the archive without a lock, so a caller with other threads at work must hold
        // zip_mutex when no shell is cached. The entry is not updated here; the callers decide
        // whether the shell is to be kept.
        if (e.shell) return *e.shell;
        if (e.is_new) return SheetShell::fresh(first_of_fresh);
        const std::optional<SheetPartKey> key = part_key(e);
        if (cache && key)
            if (const std::shared_ptr<const SheetShell> kept = cache->impl().find_shell(*key)) return *kept;
        zipio::ZipReader::Packed packed;
        if (!zip.read_packed(e.part, limits.max_entry_bytes, packed)) {
            SheetShell shell;
            // Only the shell is wanted, so an empty style table and no function for the shared
            // strings will do. The latter also means that shared_mutex is not touched, which lets
            // rewrite() call this while holding zip_mutex.
            const StyleTable none;
            SheetReader reader({}, none, limits.max_cells, nullptr, &shell);
            // Both calls have to succeed: the part must inflate to its end and its XML must parse.
            // A shell from a part that broke off halfway could be missing what follows the cells.
            if (!stream_sheet(packed, reader) && reader.finish()) {
                if (cache && key) cache->impl().put_shell(*key, std::make_shared<const SheetShell>(shell));
                return shell;
            }
        }
        return SheetShell::fresh(false);
    }

    // Where the cache keeps the shell of a sheet's part as the file holds it now.
    std::optional<SheetPartKey> part_key(const SheetEntry& e) const {
        // A new sheet has no part in the file, and a workbook opened from bytes has no path, so
        // neither can be recognised at a later open.
        if (e.is_new || !zip.is_open() || path.isEmpty()) return std::nullopt;
        const std::int64_t at = zip.find(e.part);
        if (at < 0) return std::nullopt;
        const zipio::EntryInfo& info = zip.entries()[static_cast<std::size_t>(at)];
        // The file's time is left out: the checksum and sizes stand for the part's own content. A
        // sheet that is unchanged in a file saved again can therefore keep its shell.
        return SheetPartKey{path, info.name, info.crc, info.size, info.compressed_size};
    }

    // Keeps a sheet's shell, read from the file's part or written into it, for later opens.
    void remember_shell(const SheetEntry& e) {
        // After a save this runs for all sheets, once the entries and the archive both describe
        // the new file. Called earlier, it would file the new shell under the old part.
        if (!cache || !e.shell) return;
        if (const std::optional<SheetPartKey> key = part_key(e)) cache->impl().put_shell(*key, std::make_shared<const SheetShell>(*e.shell));
    }

    // Trades the cells of changed sheets for their deflated XML, which takes far less memory,
    // without saving. The entries are changed at the very end, so a failure on the way leaves each
    // `pending` as it was.
    Status pack_changed(int level) {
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
            // The formats go into the object's own table and not into a copy, because the packed
            // stream is written against it. save_to() later starts from this table and takes the
            // stream as it is.
            prepare_styles(*sheets[i].pending, styles);
            shells.push_back(shell_for(sheets[i], fresh && i == 0));
        }
        // The jobs are made in a loop of their own, after the last push_back into `shells`, since
        // they hold pointers into it.
        for (std::size_t k = 0; k < which.size(); ++k)
            jobs.push_back({sheets[which[k]].part, &*sheets[which[k]].pending, &shells[k]});
        std::vector<zipio::ZipWriter::Deflated> streams;
        if (!write_sheets(jobs, styles, level, streams))
            return err(ErrorCode::TooLarge, QStringLiteral("Not enough memory to write the changed sheets"));
        for (std::size_t k = 0; k < which.size(); ++k) {
            SheetEntry& e = sheets[which[k]];
            e.packed = std::move(streams[k]);
            e.packed_shell = std::move(shells[k]);
            // The cells are let go only now that the entry has the stream and its shell to take
            // their place.
            e.pending.reset();
            spill_stream(e);
        }
        return {};
    }

    // Each sheet read, changed and, when changed, written and deflated on one thread, several
    // sheets at once; see Workbook::rewrite_sheets.
    Status rewrite(const std::vector<int>& indices, const Workbook::RewriteFn& change, int threads, int level) {
        // The positions must be distinct, which rewrite_sheets() has checked: each thread works on
        // its SheetEntry without a lock. Locks guard just what the sheets share, namely the
        // archive, the style table and the spill file.
        if (Status u = usable(); !u) return u;
        if (indices.empty()) return {};
        const SheetEntry& first = sheets[static_cast<std::size_t>(indices.front())];
        if (Status s = ensure_styles(); !s) return about_sheet(first, s.error());

        std::shared_mutex styles_mutex;  // formats are added alone, looked up together
        std::mutex spill_mutex;
        // The cores the sheets in hand leave free deflate pieces of them.
        const int workers = std::clamp(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()), 1,
                                       static_cast<int>(std::clamp<std::size_t>(indices.size(), 1, 16)));
        const int deflate_threads =
            std::clamp(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) / workers, 1, 2);
        std::vector<std::optional<Error>> errors(indices.size());
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        auto one = [&](std::size_t j) -> std::optional<Error> {
            SheetEntry& e = sheets[static_cast<std::size_t>(indices[j])];
            SheetContent content;
            std::optional<SheetShell> parsed_shell;
            if (e.pending) {
                // A copy, so that the entry keeps its content should the callback or the writing
                // fail. The original is dropped at the end, when the new stream is in place.
                content = *e.pending;
            } else if (e.packed || (!e.is_new && e.kind == SheetKind::Worksheet)) {
                zipio::ZipReader::Packed packed;
                if (e.packed) {
                    // Other threads add their streams to the spill file meanwhile.
                    std::lock_guard lock(spill_mutex);
                    if (Status s = written_stream(e, packed); !s) return s.error();
                } else {
                    // Covers the reading of the compressed bytes and ends with this block. Parsing
                    // may have to load the shared strings, which takes zip_mutex itself; holding
                    // it until then would lock the thread against itself.
                    std::lock_guard lock(zip_mutex);
                    if (const zipio::ZipError ze = zip.read_packed(e.part, limits.max_entry_bytes, packed))
                        return about_sheet(e, from_zip(ze));
                }
                SheetShell shell;
                const bool want_shell = !e.shell && !e.packed;
                // Held to the end of this block, so that no format is added while cells are being
                // matched to theirs. It must be gone before the exclusive lock further down, which
                // would otherwise wait for this very thread.
                std::shared_lock lock(styles_mutex);  // the cells' formats are looked up
                if (std::optional<Error> error = parse_packed(e, packed, &content, want_shell ? &shell : nullptr)) return error;
                if (want_shell) parsed_shell = std::move(shell);
            }
            // The callback gets the position in `indices`, not the sheet's index. When it returns
            // false nothing is written, yet the shell that parsing produced is kept for later.
            if (!change(j, content)) {
                if (parsed_shell) e.shell = std::move(parsed_shell);
                return std::nullopt;
            }
            if (e.kind != SheetKind::Worksheet)
                return err(ErrorCode::InvalidArgument, QStringLiteral("Sheet \"%1\" is not a worksheet").arg(e.name));
            SheetShell shell;
            // In order of preference: the shell of the stream being replaced, the one just parsed,
            // then one that needs no archive access. packed_shell is set wherever `packed` is, so
            // it can be read without a check.
            if (e.packed) shell = *e.packed_shell;
            else if (parsed_shell) shell = *parsed_shell;
            else if (e.shell || e.is_new) shell = shell_for(e, fresh && indices[j] == 0);
            else {
                // Reached by a sheet with pending content and no cached shell, whose shell may
                // have to come from the archive. Other threads may be reading there at the same
                // moment.
                std::lock_guard lock(zip_mutex);
                shell = shell_for(e, false);
            }
            bool ready = false;
            {
                std::shared_lock lock(styles_mutex);
                // Asks first under the shared lock, because sheets often use formats the table
                // already has, and then no thread has to stop the others.
                ready = styles_ready(content, styles);
            }
            if (!ready) {
                std::unique_lock lock(styles_mutex);
                // Other threads may have added formats between the two locks. The whole content is
                // therefore gone through again, not just what was found missing before.
                prepare_styles(content, styles);
            }
            zipio::ZipWriter::Deflated stream;
            {
                std::string xml;
                {
                    std::shared_lock lock(styles_mutex);
                    // Several sheets may be written at once under the shared lock. Each finds its
                    // formats, since prepare_styles() or styles_ready() has dealt with this
                    // content.
                    xml = write_sheet(content, shell, styles);
                }
                // The cells are no longer needed once the XML exists. Freed before the deflate,
                // they do not add to its memory, which counts with up to sixteen sheets in hand.
                content = SheetContent{};
                if (!zipio::deflate_raw(xml, level, stream, deflate_threads))
                    return about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to write it")));
            }
            if (parsed_shell) e.shell = std::move(parsed_shell);
            // The entry changes from here on, when nothing is left that could fail except the move
            // to the spill file, and a failure there just keeps the stream in memory.
            e.packed = std::move(stream);
            e.packed_shell = std::move(shell);
            e.pending.reset();
            // The spill file has one position and one end shared by all threads, so streams are
            // appended one at a time.
            std::lock_guard lock(spill_mutex);
            spill_stream(e);
            return std::nullopt;
        };
        auto work = [&] {
            // A failure stops further sheets from being taken up, while those in hand are
            // finished. Sheets that were done before keep their new content even though the call
            // returns an error.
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
        // Reports the failed sheet that comes first in `indices`, not the one that failed first.
        for (const auto& error : errors)
            if (error) return *error;
        return {};
    }

    // Moves a packed sheet's stream into the spill file; it stays in memory when the file cannot be
    // made or written (a full disk costs memory, not the change).
    void spill_stream(SheetEntry& e) {
        if (!e.packed || e.packed->data.empty()) return;
        if (!spill) spill = open_scratch_file(QStringLiteral("sorvik-sheets"));
        if (!spill) return;
        // Streams are appended. The space of a stream that was replaced is not used again; the
        // file goes away as a whole after a save.
        const qint64 at = spill->size();
        const auto bytes = static_cast<qint64>(e.packed->data.size());
        if (!spill->seek(at) || spill->write(e.packed->data.data(), bytes) != bytes) return;
        // Set after the write has succeeded in full. Before that the stream is still in memory,
        // and an offset would send readers to bytes that are not there.
        e.spilled_at = at;
        e.spilled_bytes = e.packed->data.size();
        std::string().swap(e.packed->data);  // an assignment would keep the capacity
    }

    // A packed sheet's stream, from memory or from the spill file.
    bool packed_bytes(const SheetEntry& e, std::string& out) const {
        if (e.spilled_at < 0) {
            out = e.packed->data;
            return true;
        }
        out.resize(static_cast<std::size_t>(e.spilled_bytes));
        // Moves the position of the shared spill file, so calls must not overlap with each other
        // or with spill_stream(); rewrite() holds spill_mutex for this. A short read counts as a
        // failure.
        return spill && spill->seek(e.spilled_at) &&
               spill->read(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size());
    }

    // A packed sheet's stream as an entry to inflate and parse, wherever it waits; it stays there,
    // so that a read costs the memory of one copy only while it lasts.
    Status written_stream(const SheetEntry& e, zipio::ZipReader::Packed& out) const {
        // Carries the checksum and size recorded when the XML was deflated, so that a stream from
        // the spill file can go through the same unpacking as an entry of the archive.
        out = {e.name, {}, false, true, e.packed->crc, e.packed->size};
        if (packed_bytes(e, out.data)) return {};
        return err(ErrorCode::DamagedZip, QStringLiteral("Sheet \"%1\": its written content cannot be read back").arg(e.name));
    }

    // Compares names exactly, unlike check_new_name(). "data" does not find a sheet called "Data",
    // though it could not be added beside it either.
    int find(const QString& name) const {
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name) return static_cast<int>(i);
        return -1;
    }

    Result<int> locate(const QString& name) const {
        const int i = find(name);
        if (i < 0) return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet named \"%1\"").arg(name));
        return i;
    }

    Status check_new_name(const QString& name, int except) const {
        QString why;
        if (!Workbook::valid_sheet_name(name, &why))
            return err(ErrorCode::InvalidSheetName, QStringLiteral("Invalid sheet name \"%1\": %2").arg(name, why));
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // Leaves out the sheet being renamed, so that "data" may become "Data" although the
            // two are equal without regard to case. add_sheet() passes -1, which matches no
            // position.
            if (static_cast<int>(i) == except) continue;
            if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return err(ErrorCode::InvalidSheetName, QStringLiteral("A sheet named \"%1\" already exists").arg(sheets[i].name));
        }
        return {};
    }

    bool part_taken(const std::string& part) const {
        const std::string f = fold(part);
        if (zip.is_open() && zip.contains(part)) return true;
        // Looks at the entries as well as the archive, since a sheet added since the last save has
        // a name but no part in the file yet. Names of removed sheets count as taken until the
        // save has dropped them.
        for (const SheetEntry& e : sheets)
            if (fold(e.part) == f) return true;
        for (const std::string& r : removed_parts)
            if (fold(r) == f) return true;
        return false;
    }

    std::string new_sheet_part() const {
        const std::string base = dir_of(workbook_part) + "worksheets/sheet";
        // Tries the numbers from 1 up and takes the first that is free: with sheet1.xml and
        // sheet2.xml in use the result is sheet3.xml. The number has nothing to do with the
        // sheet's position or name.
        for (int k = 1;; ++k) {
            std::string candidate = base + std::to_string(k) + ".xml";
            if (!part_taken(candidate)) return candidate;
        }
    }

    std::string new_rel_id() const {
        std::set<std::string> used;
        const pugi::xml_node root = workbook_rels.document_element();
        for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
            if (r.type() == pugi::node_element) used.insert(r.attribute("Id").value());
        // Sheets added since the last save have ids that the relationships document does not list
        // yet. Without them, two sheets added in a row would get the same id.
        for (const SheetEntry& e : sheets) used.insert(e.rel_id);
        for (const std::string& id : removed_rel_ids) used.insert(id);
        for (int k = 1;; ++k) {
            std::string id = "rId" + std::to_string(k);
            if (!used.count(id)) return id;
        }
    }

    bool has_changes() const {
        // A change of the style table counts by itself. It is asked only once the table is loaded,
        // as there is nothing to have changed before.
        if (fresh || structure_changed || (styles_loaded && styles.dirty())) return true;
        for (const SheetEntry& e : sheets)
            if (e.pending || e.packed || e.is_new) return true;
        return false;
    }

    // After a save: the shared-strings part was copied as it was, so the table read from the old
    // file is the new file's too, as long as the part in the new file holds the same content (the
    // copy may have compressed a stored part, so its compressed size does not count).
    void keep_shared_after_save() {
        if (!cache) return;
        // The old key has to be put aside before the new one overwrites it: the comparison of the
        // two decides whether the table can stay.
        const std::optional<SharedStringsKey> before = shared_key;
        // Looks the part up in `zip` and uses `path`, so both must describe the new file already.
        // save_to() calls this after it has taken over the reopened archive.
        shared_key = key_for(path, file_stamp(path));
        std::lock_guard lock(shared_mutex);
        const bool same_part =
            before && shared_key && before->part == shared_key->part && before->crc == shared_key->crc && before->size == shared_key->size;
        if (!same_part) {
            // The strings can no longer be vouched for. With the table and any old error cleared,
            // the next cell that needs them has them read from the new file.
            shared.reset();
            shared_error.reset();
            return;
        }
        if (shared) cache->impl().put(*shared_key, shared);
    }

    Status index_package();
    Status save_to(const QString& target, const SaveOptions& options);
};

// ---------------------------------------------------------------------------------------------
// Opening

Status Workbook::Impl::index_package() {
    // Follows the chain of the package: root relationships to the workbook part, its relationships
    // to the other parts, its sheets element to the entries. Sheets, styles and shared strings are
    // merely checked for being there; their content is read when needed.
    if (Status s = load_part("[Content_Types].xml", content_types); !s) return s;
    if (Status s = load_part("_rels/.rels", root_rels); !s) return s;

    const pugi::xml_node rels = root_rels.document_element();
    for (pugi::xml_node r = rels.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "Relationship") continue;
        // An external target is an address outside the package and must not be looked for among
        // the zip entries.
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const char* type = r.attribute("Type").value();
        const std::string target = resolve_target("", r.attribute("Target").value());
        if (type_is(type, "officeDocument") && workbook_part.empty()) workbook_part = target;
        else if (type_is(type, "extended-properties") && zip.contains(target)) app_part = target;
    }
    if (workbook_part.empty() || !zip.contains(workbook_part))
        return err(ErrorCode::NotAWorkbook, QStringLiteral("The package has no workbook part"));
    if (Status s = load_part(workbook_part, workbook); !s) return s;
    if (local_name(workbook.document_element().name()) != "workbook")
        return err(ErrorCode::NotAWorkbook, QStringLiteral("The part %1 is not a workbook").arg(qs(workbook_part)));

    workbook_rels_part = rels_part_of(workbook_part);
    if (Status s = load_part(workbook_rels_part, workbook_rels); !s) return s;

    struct Rel {
        std::string type;
        std::string part;
    };
    // From relationship id to part. A sheet element names its part just by such an id, so this has
    // to be complete before the sheets are read.
    std::unordered_map<std::string, Rel> by_id;
    const std::string base = dir_of(workbook_part);
    for (pugi::xml_node r = workbook_rels.document_element().first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "Relationship") continue;
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const char* type = r.attribute("Type").value();
        const std::string target = resolve_target(base, r.attribute("Target").value());
        by_id[r.attribute("Id").value()] = Rel{type, target};
        // Shared strings and styles that are announced must exist, because cells depend on them. A
        // missing calculation chain is let pass below, since programs can rebuild it.
        auto require = [&](std::string& slot) -> Status {
            if (!zip.contains(target))
                return err(ErrorCode::NotAWorkbook, QStringLiteral("The part %1 is missing").arg(qs(target)));
            slot = target;
            return {};
        };
        if (type_is(type, "sharedStrings")) {
            if (Status s = require(shared_part); !s) return s;
        } else if (type_is(type, "styles")) {
            if (Status s = require(styles_part); !s) return s;
        } else if (type_is(type, "calcChain")) {
            if (zip.contains(target)) calc_chain_part = target;
        }
    }

    const pugi::xml_node sheets_node = child_local(workbook.document_element(), "sheets");
    // Counts sheet elements only, not comments or other nodes between them, as this is how
    // localSheetId and activeTab count.
    int position = 0;
    for (pugi::xml_node s = sheets_node.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || local_name(s.name()) != "sheet") continue;
        SheetEntry e;
        e.name = QString::fromUtf8(s.attribute("name").value());
        e.sheet_id = s.attribute("sheetId").as_uint(0);
        const std::string state = s.attribute("state").value();
        // Both ways of hiding become one flag. The distinction is not lost on a save, because
        // save_to() copies the old element along with its state attribute.
        e.hidden = state == "hidden" || state == "veryHidden";
        e.rel_id = sheet_rel_attr(s).value();
        e.doc_index = position++;
        if (e.name.isEmpty())
            return err(ErrorCode::NotAWorkbook, QStringLiteral("A sheet of the workbook has no name"));
        const auto it = by_id.find(e.rel_id);
        if (it == by_id.end())
            return err(ErrorCode::NotAWorkbook, QStringLiteral("Sheet \"%1\" has no part").arg(e.name));
        e.part = it->second.part;
        const char* type = it->second.type.c_str();
        // The kind comes from the relationship type, not from the part's name. What is not a
        // worksheet keeps its place in the list and its part in the package, but reads as empty
        // and cannot be replaced.
        e.kind = type_is(type, "worksheet") ? SheetKind::Worksheet
                 : type_is(type, "chartsheet") ? SheetKind::Chartsheet
                                               : SheetKind::Other;
        if (e.part.empty() || !zip.contains(e.part))
            return err(ErrorCode::NotAWorkbook,
                       QStringLiteral("The part %1 of sheet \"%2\" is missing").arg(qs(e.part), e.name));
        sheets.push_back(std::move(e));
    }
    if (sheets.empty()) return err(ErrorCode::NotAWorkbook, QStringLiteral("The workbook has no sheets"));
    return {};
}

Workbook::Workbook(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// Defaulted here and not in the header, since moving or destroying the unique_ptr needs the
// complete type Impl.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// Indexes the package without reading a sheet. With a cache, the stamp is taken before the archive
// is opened, and the key is made after index_package(), which is what finds the name of the
// shared-strings part. A hit in the cache fills `shared`, so the part need not be read at all.
Result<Workbook> Workbook::open(const QString& path, const Limits& limits, std::shared_ptr<SharedStringsCache> cache) {
    auto d = std::make_unique<Impl>();
    d->limits = limits;
    const FileStamp stamp = cache ? file_stamp(path) : FileStamp{};
    if (const zipio::ZipError e = d->zip.open(path, limits.max_package_bytes)) return from_zip(e);
    if (Status s = d->index_package(); !s) return s.error();
    d->path = QFileInfo(path).absoluteFilePath();
    if (cache) {
        d->shared_key = d->key_for(d->path, stamp);
        if (d->shared_key) d->shared = cache->impl().find(*d->shared_key);
        // A cached table came from a part of this checksum and size that inflated against it (or
        // from the copy a save made of one), in a file unchanged since.
        if (d->shared) d->mark_checked(d->shared_part);
        d->cache = std::move(cache);
    }
    return Workbook(std::move(d));
}

// The workbook has no path: save() refuses until save_as() has given it one. There is no cache
// either, as its keys are built from a path.
Result<Workbook> Workbook::open_bytes(const QByteArray& bytes, const Limits& limits) {
    auto d = std::make_unique<Impl>();
    d->limits = limits;
    if (const zipio::ZipError e = d->zip.open_buffer(bytes, limits.max_package_bytes)) return from_zip(e);
    if (Status s = d->index_package(); !s) return s.error();
    return Workbook(std::move(d));
}

// Builds a workbook in memory with one empty sheet and touches no file. `fresh` makes the first
// save write the index parts, and structure_changed makes it fill in the sheet list, the
// relationship and the content type of the sheet.
Result<Workbook> Workbook::create(const QString& first_sheet_name) {
    QString why;
    if (!valid_sheet_name(first_sheet_name, &why))
        return err(ErrorCode::InvalidSheetName, QStringLiteral("Invalid sheet name \"%1\": %2").arg(first_sheet_name, why));
    auto d = std::make_unique<Impl>();
    d->fresh = true;
    d->workbook_part = "xl/workbook.xml";
    d->workbook_rels_part = "xl/_rels/workbook.xml.rels";
    d->styles_part = "xl/styles.xml";
    d->content_types.load_string(kFreshContentTypes);
    d->root_rels.load_string(kFreshRootRels);
    d->workbook.load_string(kFreshWorkbook);
    d->workbook_rels.load_string(kFreshWorkbookRels);
    d->styles.create_default();
    d->styles_loaded = true;
    SheetEntry e;
    e.name = first_sheet_name;
    e.part = "xl/worksheets/sheet1.xml";
    // Called while `sheets` is still empty, after workbook_rels has been loaded with its rId1 for
    // the styles. The result is rId2.
    e.rel_id = d->new_rel_id();
    e.sheet_id = 1;
    e.is_new = true;
    e.shell = SheetShell::fresh(true);
    d->sheets.push_back(std::move(e));
    d->structure_changed = true;
    return Workbook(std::move(d));
}

// ---------------------------------------------------------------------------------------------
// Queries

QString Workbook::path() const { return d_->path; }
bool Workbook::has_changes() const { return d_->has_changes(); }
int Workbook::sheet_count() const { return static_cast<int>(d_->sheets.size()); }

QStringList Workbook::sheet_names() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(d_->sheets.size()));
    for (const SheetEntry& e : d_->sheets) names << e.name;
    return names;
}

int Workbook::sheet_index(const QString& name) const { return d_->find(name); }

SheetKind Workbook::sheet_kind(int index) const {
    // A position out of range is not an error here: it gives Other, and sheet_hidden() gives
    // false.
    if (index < 0 || index >= sheet_count()) return SheetKind::Other;
    return d_->sheets[static_cast<std::size_t>(index)].kind;
}

bool Workbook::sheet_hidden(int index) const {
    if (index < 0 || index >= sheet_count()) return false;
    return d_->sheets[static_cast<std::size_t>(index)].hidden;
}

// Checks the name by itself; whether another sheet has it is the business of check_new_name().
// `why` may be null, and is written only when the name is refused.
bool Workbook::valid_sheet_name(const QString& name, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.isEmpty()) return fail(QStringLiteral("the name is empty"));
    // Counts UTF-16 units. A character outside the basic plane takes two, so 16 emoji make 32
    // units and are refused.
    if (name.size() > 31) return fail(QStringLiteral("the name is longer than 31 characters"));
    for (const QChar ch : name) {
        if (QStringLiteral(":\\/?*[]").contains(ch))
            return fail(QStringLiteral("the name contains the character %1").arg(ch));
        if (ch.unicode() < 0x20) return fail(QStringLiteral("the name contains a control character"));
    }
    // front() and back() need a character to look at, which the test for an empty name at the top
    // guarantees.
    if (name.front() == QLatin1Char('\'') || name.back() == QLatin1Char('\''))
        return fail(QStringLiteral("the name begins or ends with an apostrophe"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading and changing sheets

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

// An empty list stands for all sheets in their order. The positions are all checked before the
// first part is read, because read_many() uses them as they are.
Result<std::vector<SheetContent>> Workbook::read_sheets(std::vector<int> indices, int threads) {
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

// Stores the content in the object; the file changes at the next save. The sheet keeps its part,
// its relationship and its cached shell.
Status Workbook::replace_sheet(int index, SheetContent content) {
    if (Status u = d_->usable(); !u) return u;
    if (index < 0 || index >= sheet_count())
        return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(index));
    SheetEntry& e = d_->sheets[static_cast<std::size_t>(index)];
    if (e.kind != SheetKind::Worksheet)
        return err(ErrorCode::InvalidArgument, QStringLiteral("Sheet \"%1\" is not a worksheet").arg(e.name));
    e.pending = std::move(content);
    // The stream packed earlier holds the content just replaced. Left in place, it would win over
    // `pending` in save_to(), which looks at `packed` first.
    e.packed.reset();
    e.packed_shell.reset();
    e.spilled_at = -1;
    return {};
}

Status Workbook::pack_changed_sheets(int deflate_level) { return d_->pack_changed(deflate_level); }

Status Workbook::rewrite_sheets(const std::vector<int>& indices, const RewriteFn& change, int threads, int deflate_level) {
    std::set<int> seen;
    for (const int i : indices) {
        if (i < 0 || i >= sheet_count())
            return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(i));
        // Two threads working on the same entry would write to it without a lock, so a position
        // given twice is refused before any thread starts.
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

// -1 and the current count both append. The sheet starts out empty, and its index is returned
// because later sheets have moved up by one.
Result<int> Workbook::add_sheet(const QString& name, int index) {
    if (Status u = d_->usable(); !u) return u.error();
    if (Status s = d_->check_new_name(name, -1); !s) return s.error();
    const int count = sheet_count();
    if (index == -1) index = count;
    if (index < 0 || index > count)
        return err(ErrorCode::InvalidArgument, QStringLiteral("No position %1 for a new sheet").arg(index));
    SheetEntry e;
    e.name = name;
    e.part = d_->new_sheet_part();
    e.rel_id = d_->new_rel_id();
    // One more than the highest id in use, not the number of sheets plus one: the ids 1, 5 and 3
    // give 6, where counting would give 4 and could meet an existing id in another workbook.
    unsigned max_id = 0;
    for (const SheetEntry& s : d_->sheets) max_id = std::max(max_id, s.sheet_id);
    e.sheet_id = max_id + 1;
    e.is_new = true;
    d_->sheets.insert(d_->sheets.begin() + index, std::move(e));
    d_->structure_changed = true;
    return index;
}

// Changes the name in the entry alone; the part and the relationship id stay. Renaming a sheet to
// its present name succeeds and does not mark the workbook as changed.
Status Workbook::rename_sheet(const QString& old_name, const QString& new_name) {
    if (Status u = d_->usable(); !u) return u;
    const Result<int> i = d_->locate(old_name);
    if (!i) return i.error();
    if (old_name == new_name) return {};
    if (Status s = d_->check_new_name(new_name, *i); !s) return s;
    d_->sheets[static_cast<std::size_t>(*i)].name = new_name;
    d_->structure_changed = true;
    return {};
}

Status Workbook::remove_sheet(const QString& name) {
    if (Status u = d_->usable(); !u) return u;
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    if (sheet_count() == 1)
        return err(ErrorCode::InvalidArgument, QStringLiteral("The last sheet of a workbook cannot be removed"));
    SheetEntry& e = d_->sheets[static_cast<std::size_t>(*i)];
    // A sheet added since the last save has left no trace in the file, so there is nothing to
    // drop. For one in the file, its part, the part's own relationships and its id are noted for
    // save_to().
    if (!e.is_new) {
        d_->removed_parts.push_back(e.part);
        const std::string rels = rels_part_of(e.part);
        if (d_->zip.contains(rels)) d_->removed_parts.push_back(rels);
        d_->removed_rel_ids.push_back(e.rel_id);
    }
    d_->sheets.erase(d_->sheets.begin() + *i);
    d_->structure_changed = true;
    return {};
}

// `new_index` is the position the sheet has afterwards. Moving A of A, B, C, D to 2 first leaves
// B, C, D and then inserts before D, giving B, C, A, D.
Status Workbook::move_sheet(const QString& name, int new_index) {
    if (Status u = d_->usable(); !u) return u;
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    if (new_index < 0 || new_index >= sheet_count())
        return err(ErrorCode::InvalidArgument, QStringLiteral("No position %1 to move a sheet to").arg(new_index));
    if (new_index == *i) return {};
    SheetEntry e = std::move(d_->sheets[static_cast<std::size_t>(*i)]);
    d_->sheets.erase(d_->sheets.begin() + *i);
    d_->sheets.insert(d_->sheets.begin() + new_index, std::move(e));
    d_->structure_changed = true;
    return {};
}

// Inflates the entries that no read has been through so far and throws the bytes away; what counts
// is whether the archive reports an error. A workbook that was just created has no archive and
// passes.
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

Status Workbook::show_first_tab() {
    if (Status u = d_->usable(); !u) return u;
    d_->first_tab = true;
    // The flag alone would have no effect: the views are rewritten in the part of save_to() that
    // runs for a change of structure.
    d_->structure_changed = true;
    return {};
}

Status Workbook::reorder_sheets(const QStringList& order) {
    if (Status u = d_->usable(); !u) return u;
    // Equal length, each name found and none named twice together mean that `order` is a
    // rearrangement of the sheets. All this is settled before the first entry is moved, so a
    // refused order changes nothing.
    if (order.size() != sheet_count())
        return err(ErrorCode::InvalidArgument, QStringLiteral("The new order must name every sheet once"));
    std::vector<SheetEntry> next;
    std::vector<bool> used(d_->sheets.size(), false);
    for (const QString& name : order) {
        const int i = d_->find(name);
        if (i < 0) return err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet named \"%1\"").arg(name));
        if (used[static_cast<std::size_t>(i)])
            return err(ErrorCode::InvalidArgument, QStringLiteral("Sheet \"%1\" is named twice").arg(name));
        used[static_cast<std::size_t>(i)] = true;
    }
    bool same = true;
    for (qsizetype k = 0; k < order.size(); ++k) {
        // The entries are being moved out of the list while names are still looked up in it. This
        // works because each name is asked for once, before its own entry is moved.
        const int i = d_->find(order[k]);
        if (i != k) same = false;
        next.push_back(std::move(d_->sheets[static_cast<std::size_t>(i)]));
    }
    d_->sheets = std::move(next);
    if (!same) d_->structure_changed = true;
    return {};
}

Status Workbook::set_column_widths(const QString& sheet, const std::vector<std::pair<int, double>>& widths) {
    for (const auto& [column, width] : widths) {
        // isfinite() is needed besides the range: NaN is neither below 0 nor above 255 and would
        // pass both comparisons.
        if (column < 1 || column > kMaxColumns || !std::isfinite(width) || width < 0 || width > 255)
            return err(ErrorCode::InvalidArgument, QStringLiteral("Column %1 cannot get the width %2").arg(column).arg(width));
    }
    const Result<int> i = d_->locate(sheet);
    if (!i) return i.error();
    // Widths are part of the content, so the sheet is read in full, changed and stored as pending,
    // and the next save writes it anew. Unsaved content is what read() returns if there is any, so
    // earlier changes are kept.
    Result<SheetContent> content = d_->read(*i);
    if (!content) return content.error();
    for (const auto& [column, width] : widths) content->set_column_width(column, width);
    return replace_sheet(*i, std::move(content).value());
}

// A count of 0 is accepted. The sheet is then stored again all the same and counts as changed.
Status Workbook::insert_rows(const QString& sheet, int before_row, int count) {
    if (before_row < 1 || before_row > kMaxRows || count < 0 || count > kMaxRows)
        return err(ErrorCode::InvalidArgument, QStringLiteral("Cannot insert %1 rows before row %2").arg(count).arg(before_row));
    const Result<int> i = d_->locate(sheet);
    if (!i) return i.error();
    Result<SheetContent> content = d_->read(*i);
    if (!content) return content.error();
    content->insert_rows(before_row, count);
    return replace_sheet(*i, std::move(content).value());
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

void remove_overrides(pugi::xml_node types, const std::set<std::string>& folded_parts) {
    for (pugi::xml_node o = types.first_child(); o;) {
        // Taken before the node may be removed, as a removed node no longer leads to its sibling.
        pugi::xml_node next = o.next_sibling();
        if (o.type() == pugi::node_element && local_name(o.name()) == "Override") {
            std::string name = o.attribute("PartName").value();
            // The content types name parts with a leading slash, "/xl/calcChain.xml", while the
            // sets here hold zip entry names without one.
            if (!name.empty() && name[0] == '/') name.erase(0, 1);
            if (folded_parts.count(fold(name))) types.remove_child(o);
        }
        o = next;
    }
}

// Does nothing when the part has an Override already, whatever type it gives, since a part may be
// listed just once.
void add_override(pugi::xml_node types, const std::string& part, const char* content_type) {
    const std::string wanted = fold("/" + part);
    for (pugi::xml_node o = types.first_child(); o; o = o.next_sibling())
        if (o.type() == pugi::node_element && local_name(o.name()) == "Override" &&
            fold(o.attribute("PartName").value()) == wanted)
            return;
    pugi::xml_node o = types.append_child(element_name(types, "Override").c_str());
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = content_type;
}

// The id must be unused in `rels`; the callers choose it. `target` is to be relative to the part
// the relationships belong to, or absolute with a leading slash.
void add_relationship(pugi::xml_node rels, const std::string& id, const char* type_suffix, const std::string& target) {
    pugi::xml_node r = rels.append_child(element_name(rels, "Relationship").c_str());
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = (std::string(kRelTypeBase) + type_suffix).c_str();
    r.append_attribute("Target") = target.c_str();
}

// docProps/app.xml lists the sheet names under its heading pairs; keep that list true.
// Returns false when the part should stay as it is.
bool update_app_properties(pugi::xml_document& app, const QStringList& old_names, const QStringList& new_names) {
    pugi::xml_node root = app.document_element();
    pugi::xml_node heading = child_local(root, "HeadingPairs");
    pugi::xml_node titles = child_local(root, "TitlesOfParts");
    if (!titles) return false;
    pugi::xml_node title_vector = child_local(titles, "vector");
    std::vector<pugi::xml_node> title_nodes;
    for (pugi::xml_node t = title_vector.first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_element) title_nodes.push_back(t);

    // Heading pairs: (name, count) variants, each group naming `count` consecutive titles.
    std::vector<pugi::xml_node> variants;
    pugi::xml_node heading_vector = child_local(heading, "vector");
    for (pugi::xml_node v = heading_vector.first_child(); v; v = v.next_sibling())
        if (v.type() == pugi::node_element) variants.push_back(v);
    // `offset` is where the titles of the current group begin. With "Worksheets" 2 and "Named
    // Ranges" 1 over the titles Sheet1, Sheet2, Area, the first group covers the titles 0 and 1
    // and the second starts at 2.
    std::size_t offset = 0;
    for (std::size_t k = 0; k + 1 < variants.size(); k += 2) {
        pugi::xml_node count_node = variants[k + 1].first_child();
        const long count = std::atol(count_node.child_value());
        // The counts do not fit the titles. No group after this one could be located, so the loop
        // ends and the decision falls to the check at the end.
        if (count < 0 || offset + static_cast<std::size_t>(count) > title_nodes.size()) break;
        // The sheets' group is recognised by its content, with the old names in their old order,
        // and not by its heading, which is written in the language of the program that made the
        // file.
        bool match = static_cast<qsizetype>(count) == old_names.size();
        for (long j = 0; match && j < count; ++j)
            match = QString::fromUtf8(title_nodes[offset + static_cast<std::size_t>(j)].child_value()) ==
                    old_names[static_cast<qsizetype>(j)];
        if (match) {
            pugi::xml_node templ = count > 0 ? title_nodes[offset] : pugi::xml_node();
            pugi::xml_node insert_after = offset > 0 ? title_nodes[offset - 1] : pugi::xml_node();
            for (long j = 0; j < count; ++j) title_vector.remove_child(title_nodes[offset + static_cast<std::size_t>(j)]);
            std::string tname = templ ? templ.name() : prefix_of(title_vector.name()) + "lpstr";
            // Inserted one after the other behind the title that stood before the group, or at the
            // start when there was none, so the groups around keep their places.
            for (const QString& n : new_names) {
                pugi::xml_node t = insert_after ? title_vector.insert_child_after(tname.c_str(), insert_after)
                                                : title_vector.prepend_child(tname.c_str());
                t.text().set(n.toUtf8().constData());
                insert_after = t;
            }
            count_node.text().set(static_cast<long long>(new_names.size()));
            // The other groups' titles stay: three titles, of which two were sheets, and three new
            // names make 3 - 2 + 3 = 4.
            const std::size_t total = title_nodes.size() - static_cast<std::size_t>(count) + static_cast<std::size_t>(new_names.size());
            if (pugi::xml_attribute size = title_vector.attribute("size")) size = static_cast<unsigned long long>(total);
            return true;
        }
        offset += static_cast<std::size_t>(count);
    }
    // A list that cannot be matched is dropped rather than left naming sheets that are gone.
    bool names_sheets = false;
    for (pugi::xml_node t : title_nodes)
        if (old_names.contains(QString::fromUtf8(t.child_value()))) names_sheets = true;
    // None of the old sheet names is listed, so the part says nothing about sheets that could have
    // become wrong.
    if (!names_sheets) return false;
    // Headings and titles go together, as the counts in the one describe the other.
    if (heading) root.remove_child(heading);
    root.remove_child(titles);
    return true;
}

}  // namespace

// Settles the formats, writes and deflates the changed sheets, edits copies of the index
// documents, then builds the new archive in a temporary file, copying the entries that did not
// change. The rename follows, and only then does the object take on the new state. An error up to
// that point leaves the target as it was.
Status Workbook::Impl::save_to(const QString& target, const SaveOptions& options) {
    if (Status u = usable(); !u) return u;

    bool any_pending = false;
    bool rewrote_existing = false;
    for (const SheetEntry& e : sheets) {
        if (e.pending || e.packed || e.is_new) any_pending = true;
        // Decides about the calculation chain further down. New sheets do not count, since the old
        // chain cannot point into them.
        if ((e.pending || e.packed) && !e.is_new) rewrote_existing = true;
    }
    if (any_pending)
        if (Status s = ensure_styles(); !s) return s;

    // Everything below works on copies, so that a failed save leaves this object as it was.
    StyleTable new_styles = styles;
    std::string new_styles_part = styles_part;
    pugi::xml_document ct, wb, wbrels;
    // pugi documents cannot be copied by assignment; reset() with another document makes a full
    // copy.
    ct.reset(content_types);
    wb.reset(workbook);
    wbrels.reset(workbook_rels);
    // A workbook made in memory has no archive to copy the index parts from, so they are written
    // whether or not anything changed them. For an opened one, parts whose flag stays false are
    // copied over as they are.
    bool ct_changed = fresh, wb_changed = fresh, rels_changed = fresh;

    // The formats that the sheets written anew need are settled first (the styles part may come
    // before them in the archive); then the sheets are written and deflated on one thread per core,
    // each sheet's XML let go once deflated, and the archive takes the streams in order.
    std::vector<SheetJob> jobs;
    // Sized once, before the loop, because the jobs point into it. It also keeps the shells until
    // the save has succeeded, when they move into the entries.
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
        // A new sheet that nobody filled still needs a part. Static, so that the pointer in the
        // job outlives this round of the loop.
        static const SheetContent kEmpty;
        const SheetContent* content = e.pending ? &*e.pending : &kEmpty;
        prepare_styles(*content, new_styles);
        jobs.push_back({e.part, content, &*used_shells[i]});
    }
    QElapsedTimer step;
    step.start();
    std::vector<zipio::ZipWriter::Deflated> packed(jobs.size());
    if (!write_sheets(jobs, new_styles, options.deflate_level, packed))
        return err(ErrorCode::WriteFailed, QStringLiteral("Not enough memory to write the changed sheets"));
    if (options.steps) options.steps->sheets = seconds_of(step);

    std::set<std::string> dropped;  // folded part names
    for (const std::string& p : removed_parts) dropped.insert(fold(p));
    std::optional<pugi::xml_document> app;
    std::string new_calc_chain = calc_chain_part;

    // Skipped when just cells changed: the workbook part, and with it what other programs stored
    // there, is then copied untouched.
    if (structure_changed) {
        pugi::xml_node root = wb.document_element();
        pugi::xml_node sheets_node = child_local(root, "sheets");
        if (!sheets_node) {
            // The format fixes the order of the workbook's children, and the sheets must come
            // before calcPr.
            pugi::xml_node before = child_local(root, "calcPr");
            sheets_node = before ? root.insert_child_before(element_name(root, "sheets").c_str(), before)
                                 : root.append_child(element_name(root, "sheets").c_str());
        }
        std::string rprefix = relationship_prefix(root);
        if (rprefix.empty()) {
            rprefix = "r";
            // The prefix "r" is in use for some other namespace here. The loop tries r0, r1 and so
            // on until one is not declared on the root.
            for (int k = 0; root.attribute(("xmlns:" + rprefix).c_str()); ++k) rprefix = "r" + std::to_string(k);
            root.append_attribute(("xmlns:" + rprefix).c_str()) = kRelNs;
        }
        // The old sheet elements have to live somewhere while the list is emptied and rebuilt.
        // Copying them back preserves the attributes this code does not know.
        pugi::xml_document scratch;
        std::map<std::string, pugi::xml_node> old_nodes;
        QStringList old_names;
        for (pugi::xml_node s = sheets_node.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element || local_name(s.name()) != "sheet") continue;
            old_nodes[sheet_rel_attr(s).value()] = scratch.append_copy(s);
            old_names << QString::fromUtf8(s.attribute("name").value());
        }
        while (sheets_node.first_child()) sheets_node.remove_child(sheets_node.first_child());
        // When C of A, B, C moves to the front, this holds 0 to 1, 1 to 2 and 2 to 0. A removed
        // sheet has no entry here, which is how the code below notices that it is gone.
        std::map<int, int> moved;  // old position -> new position
        QStringList new_names;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const SheetEntry& e = sheets[i];
            new_names << e.name;
            if (e.doc_index >= 0) moved[e.doc_index] = static_cast<int>(i);
            pugi::xml_node node;
            if (auto it = old_nodes.find(e.rel_id); !e.is_new && it != old_nodes.end()) {
                node = sheets_node.append_copy(it->second);
                // The name is the only thing that can differ from the old element: the sheetId and
                // relationship of a sheet do not change after it is added.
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
                    // A name local to a removed sheet goes with it. Kept, its number would attach
                    // it to whichever sheet now has that position. Names without localSheetId
                    // belong to the workbook and are not touched.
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
                    // A missing attribute means 0. If the first sheet was the active one and has
                    // moved to position 2, the attribute has to be added, or another sheet would
                    // open. A view of a removed sheet falls back to 0.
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
        // Overrides of dropped parts go first and those of new sheets are added after, since
        // add_override() leaves an existing one as it is.
        remove_overrides(types, dropped);
        for (const SheetEntry& e : sheets)
            if (e.is_new) add_override(types, e.part, kCtWorksheet);
        ct_changed = true;

        // Adding, removing, renaming and moving sheets all change the list of names or its order.
        // When the two lists are equal the part is not even read, and is copied like any other.
        if (!app_part.empty() && old_names != new_names) {
            app.emplace();
            if (Status s = load_part(app_part, *app); !s) return s;
            if (!update_app_properties(*app, old_names, new_names)) app.reset();
        }
    }

    // The calculation chain names formula cells; once cells are rewritten or sheets removed it may
    // point at cells that hold no formula, which spreadsheet programs report as damage. They rebuild it.
    if (!new_calc_chain.empty() && (rewrote_existing || !removed_parts.empty())) {
        // The part, its relationship and its content type have to disappear together: a reference
        // to a part that is not in the package would itself be damage.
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

    // The package had no styles part, but the new sheets need formats. It gets styles.xml beside
    // the workbook part, or styles1.xml, styles2.xml and so on if that is taken, together with a
    // relationship and a content type.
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
        std::optional<zipio::ZipWriter::Deflated> deflated{};  // when set, compressed already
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
    // Points into `sheets`, which must not change until the archive is finished. The streams
    // themselves are fetched one by one while writing.
    for (const SheetEntry* e : packed_before) parts.push_back({.name = e->part, .packed = e});
    for (std::size_t i = 0; i < jobs.size(); ++i) parts.push_back({.name = jobs[i].part, .deflated = std::move(packed[i])});

    std::unordered_map<std::string, std::size_t> by_name;
    // Looked up by folded name, so a part replaces the entry of the old archive even when the two
    // spell it with different case.
    for (std::size_t i = 0; i < parts.size(); ++i) by_name[fold(parts[i].name)] = i;
    std::vector<bool> placed(parts.size(), false);

    const QString absolute = QFileInfo(target).absoluteFilePath();
    AtomicFile out;
    step.restart();
    if (Status s = out.open(absolute); !s) return s;
    {
        zipio::ZipWriter writer(out.device());
        auto add = [&](NewPart& part) {
            if (part.packed) {
                // Copied from memory or the spill file one part at a time, so that the save holds no
                // second copy of the streams; the object keeps them until the save has succeeded.
                const SheetEntry* e = part.packed;
                // The length of the deflated stream is known without loading it, whichever place
                // it waits in.
                const std::uint64_t bytes = e->spilled_at < 0 ? e->packed->data.size() : e->spilled_bytes;
                writer.add_deflated(
                    part.name,
                    [this, e](std::string& data, QString& why) {
                        if (packed_bytes(*e, data)) return true;
                        why = QStringLiteral("the written content of sheet \"%1\" cannot be read back").arg(e->name);
                        return false;
                    },
                    bytes, e->packed->size, e->packed->crc);
            } else if (part.deflated) writer.add_deflated(part.name, std::move(*part.deflated));
            else writer.add(part.name, std::move(part.data), options.deflate_level);
        };
        if (zip.is_open()) {
            const auto& entries = zip.entries();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const std::string f = fold(entries[i].name);
                if (dropped.count(f)) continue;
                if (auto it = by_name.find(f); it != by_name.end()) {
                    // A changed part goes where the old one stood, so the order of the archive is
                    // kept. Should the old archive hold the name twice, the new part is written
                    // once and the other entry left out.
                    if (!placed[it->second]) {
                        add(parts[it->second]);
                        placed[it->second] = true;
                    }
                    continue;
                }
                writer.copy_entry(zip, static_cast<std::int64_t>(i), entries[i].name);
            }
        }
        // What the old archive had no entry for, such as new sheets, follows at the end. In a
        // fresh workbook this writes everything, in the order of `parts`.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!placed[i]) add(parts[i]);
        // The single additions are not checked above; an error in one of them comes out here,
        // before the target is touched.
        if (!writer.finish()) return from_zip(writer.error());
        if (options.steps) {
            options.steps->archive = seconds_of(step);
            options.steps->copy = writer.copy_seconds();
            options.steps->copied_bytes = writer.copied_bytes();
        }
    }
    // The same limit applies when a workbook is opened. Checked before the commit, it keeps the
    // good old file from being replaced by one that could not be read back.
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
            // The replacement failed and the old file should still be there. If it cannot be
            // opened again, this object has nothing left to read from.
            if (zip.open(path, limits.max_package_bytes)) broken = true;
        }
#endif
        return written;
    }

    // The new file is in place: it becomes the source of the next save.
    step.restart();
    // Opened into a second reader first; `zip` is replaced below once this has worked. The state
    // in between is taken over in either case, because the file at the target is the new one by
    // now.
    zipio::ZipReader reopened;
    const zipio::ZipError reopen_error = reopened.open(absolute, limits.max_package_bytes);
    if (options.steps) options.steps->reopen = seconds_of(step);
    content_types.reset(ct);
    workbook.reset(wb);
    workbook_rels.reset(wbrels);
    if (styles_loaded || new_styles.dirty()) {
        styles = std::move(new_styles);
        // From here on the table counts as unchanged, so has_changes() no longer reports it and
        // the next save can copy the styles part.
        styles.mark_saved();
        styles_loaded = true;
    }
    styles_part = new_styles_part;
    calc_chain_part = new_calc_chain;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SheetEntry& e = sheets[i];
        // The shell a sheet was written in is now the shell of its part in the file. Sheets that
        // were copied keep the one they had.
        if (used_shells[i]) e.shell = std::move(used_shells[i]);
        e.is_new = false;
        e.pending.reset();
        e.packed.reset();
        e.packed_shell.reset();
        e.spilled_at = -1;
        // The workbook part now lists the sheets in this order, so the next save measures moves
        // from here.
        e.doc_index = static_cast<int>(i);
    }
    // Possible only after the loop above has dropped the packed streams, which had their bytes in
    // this file.
    spill.reset();
    // The numbers are positions in the old archive and would point at other entries in the new
    // one.
    checked_entries.clear();  // of the old file
    removed_parts.clear();
    removed_rel_ids.clear();
    structure_changed = false;
    first_tab = false;
    fresh = false;
    path = absolute;
    // The save itself has worked, and the message says so. The object cannot go on without its
    // archive, however, and usable() turns later calls away.
    if (reopen_error) {
        zip.close();
        broken = true;
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("The workbook was saved but cannot be read back: %1").arg(reopen_error.message));
    }
    zip = std::move(reopened);
    // Comes after `path` and `zip` have been set, as the new key is made from both. The shells are
    // filed for the same reason after this point.
    keep_shared_after_save();
    for (const SheetEntry& e : sheets) remember_shell(e);
    return {};
}

namespace {
// Catches running out of memory on the calling thread, for instance while the XML documents are
// copied or turned into text. The threads that write sheets catch their own, since an exception
// cannot cross from one thread to another.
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

// After success the workbook belongs to the new path: save_to() stores it, and later reads and
// saves use that file.
Status Workbook::save_as(const QString& path, const SaveOptions& options) {
    if (path.isEmpty()) return err(ErrorCode::InvalidArgument, QStringLiteral("No path to save the workbook to"));
    return guarded_save(*d_, path, options);
}

}  // namespace sorvik::platform::xlsx

// Opening a workbook (its package index: the workbook part, its relationships and the sheets),
// making a new one, and the sheet index: names, kinds, positions, and the renames, moves,
// additions and removals kept until the save. Reading, changing and saving are the other
// xlsx_*.cpp files' (see xlsx_workbook.h).
#include "platform/xlsx_workbook.h"

#include "platform/xlsx_package.h"
#include "platform/thread_share.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace sorvik::platform::xlsx {

namespace detail {

// Opens or creates a workbook and keeps its list of sheets. index_package() follows the
// relationships from the package root to the workbook part and from there to each sheet, filling
// one entry per sheet in tab order. Adding, removing, moving and reordering then change that list
// and set structure_changed, while removed parts and relationship ids are noted so that their
// names are not given out again. Each changing method first asks usable() and checks its arguments
// before it touches the list. The helpers at the top turn zip and XML failures into Error values
// and share work out over threads.
double seconds_of(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

Error err(ErrorCode code, const QString& message) { return Error{code, message}; }

QString qs(const std::string& s) { return QString::fromStdString(s); }

Error err(ErrorCode code, const QString& message, ErrorDetail detail) {
    Error e{code, message};
    e.detail = detail;
    return e;
}

// A part missing from the zip means the package is no workbook, not that a file was not found.
// WriteFailed is also the fallback for a failure without a case of its own.
Error from_zip(const zipio::ZipError& e) {
    const auto code = [&] {
        switch (e.failure) {
        case zipio::ZipFailure::FileNotFound: return ErrorCode::FileNotFound;
        case zipio::ZipFailure::NotAZip: return ErrorCode::NotAZip;
        case zipio::ZipFailure::Damaged: return ErrorCode::DamagedZip;
        case zipio::ZipFailure::TooLarge: return ErrorCode::TooLarge;
        case zipio::ZipFailure::Missing: return ErrorCode::NotAWorkbook;
        case zipio::ZipFailure::Write: return ErrorCode::WriteFailed;
        case zipio::ZipFailure::None: break;
        }
        return ErrorCode::WriteFailed;
    };
    Error out = err(code(), e.message);
    out.system_error = e.system_error;
    return out;
}

// Keeps XML that was refused as unsafe apart from XML that is merely malformed, so callers can
// tell the two by their code.
Error from_xml(const XmlResult& r, const std::string& part) {
    if (r.failure == XmlFailure::Unsafe)
        return err(ErrorCode::UnsafeXml, QStringLiteral("The part %1 is refused: %2").arg(qs(part), qs(r.description)));
    return err(ErrorCode::NotAWorkbook, QStringLiteral("The part %1 does not parse: %2").arg(qs(part), qs(r.description)));
}

namespace {
// Set while this thread runs one of several workers; each thread has its own copy, so it needs no
// lock.
thread_local bool tl_beside_other_jobs = false;
}

// Runs `work` once on each worker without telling it which one it is, so `work` must itself take
// the next job from shared state until none is left. With threads = 0 on 24 cores, 5 jobs get 5
// workers and 40 jobs get 16.
void run_workers(int threads, std::size_t jobs, const std::function<void()>& work) {
    int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency() may return 0 when it cannot tell, and there may be no jobs; the lower
    // bounds still give one worker.
    count = std::clamp(count, 1, static_cast<int>(std::clamp<std::size_t>(jobs, 1, 16)));
    const bool several = count > 1;
    run_on_threads(static_cast<std::size_t>(count), [&](std::size_t) {
        const bool before = tl_beside_other_jobs;
        // A run with a single worker inside a larger run keeps the mark, since other jobs still go
        // on beside it.
        tl_beside_other_jobs = before || several;
        // A destructor puts the old value back, so the mark does not stay on the thread when
        // work() throws.
        struct Restore {
            bool value;
            ~Restore() { tl_beside_other_jobs = value; }
        } restore{before};
        work();
    });
}

bool beside_other_jobs() { return tl_beside_other_jobs; }

}  // namespace detail

namespace {

// The part names in these templates must agree with the ones Workbook::create() sets. Only the
// workbook and its styles are listed here, no worksheet.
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
// The sheets element is empty: the first sheet exists only as an entry in the sheet list.
constexpr const char* kFreshWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/></workbook>";
// rId1 is taken by the styles, so new_rel_id() gives the first sheet rId2.
constexpr const char* kFreshWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

}  // namespace

// Any failure gives the default stamp instead of an exception. The time counts from the epoch of
// the file clock, which differs between standard libraries, so compare it only with other stamps
// made here.
FileStamp file_stamp(const QString& path) {
    std::error_code ec;
    const std::filesystem::path p(path.toStdU16String());
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(p, ec);
    if (ec) return {};
    return {static_cast<std::int64_t>(size),
            static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())};
}

// Once `broken` is set, every method here that changes the workbook stops with this error before
// doing anything.
Status Workbook::Impl::usable() const {
    if (broken)
        return err(ErrorCode::WriteFailed,
                   QStringLiteral("The workbook was saved but cannot be read back; open it again"));
    return {};
}

// Matches the exact spelling, case included, and returns -1 when there is none; check_new_name()
// is the one that ignores case.
int Workbook::Impl::find(const QString& name) const {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].name == name) return static_cast<int>(i);
    return -1;
}

Result<int> Workbook::Impl::locate(const QString& name) const {
    const int i = find(name);
    if (i < 0) {
        Error e = err(ErrorCode::NoSuchSheet, QStringLiteral("No sheet named \"%1\"").arg(name));
        e.sheet = name;
        return e;
    }
    return i;
}

// `except` is the position of the sheet being renamed, so "data" can become "Data" without
// clashing with itself; -1 compares with every sheet. The error carries the existing sheet's
// spelling, not the one asked for.
Status Workbook::Impl::check_new_name(const QString& name, int except) const {
    if (Status s = check_sheet_name(name); !s) return s;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (static_cast<int>(i) == except) continue;
        if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            Error e = err(ErrorCode::InvalidSheetName, QStringLiteral("A sheet named \"%1\" already exists").arg(sheets[i].name),
                          ErrorDetail::NameTaken);
            e.sheet = sheets[i].name;
            return e;
        }
    }
    return {};
}

// Names are compared folded, against the file, the sheet list and the removed parts. A removed
// part's name stays taken, or one name could stand for both a part to drop and a new sheet.
bool Workbook::Impl::part_taken(const std::string& part) const {
    const std::string f = fold(part);
    // A workbook made by create() has no zip behind it, hence the check that one is open.
    if (zip.is_open() && zip.contains(part)) return true;
    for (const SheetEntry& e : sheets)
        if (fold(e.part) == f) return true;
    for (const std::string& r : removed_parts)
        if (fold(r) == f) return true;
    return false;
}

// Takes the lowest free number, so gaps are filled: with sheet1.xml and sheet3.xml taken, the new
// part is sheet2.xml.
std::string Workbook::Impl::new_sheet_part() const {
    const std::string base = dir_of(workbook_part) + "worksheets/sheet";
    for (int k = 1;; ++k) {
        std::string candidate = base + std::to_string(k) + ".xml";
        if (!part_taken(candidate)) return candidate;
    }
}

// The ids of added sheets may stand only in the sheet list, so the relationships document alone is
// not enough. Removed ids count as used too.
std::string Workbook::Impl::new_rel_id() const {
    std::set<std::string> used;
    const pugi::xml_node root = workbook_rels.document_element();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
        if (r.type() == pugi::node_element) used.insert(r.attribute("Id").value());
    for (const SheetEntry& e : sheets) used.insert(e.rel_id);
    for (const std::string& id : removed_rel_ids) used.insert(id);
    for (int k = 1;; ++k) {
        std::string id = "rId" + std::to_string(k);
        if (!used.count(id)) return id;
    }
}

// A fresh workbook counts as changed even when nothing was done to it since create(). The styles
// are asked only once they are loaded.
bool Workbook::Impl::has_changes() const {
    if (fresh || structure_changed || (styles_loaded && styles.dirty())) return true;
    for (const SheetEntry& e : sheets)
        if (e.pending || e.packed || e.is_new) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Opening

Status Workbook::Impl::index_package() {
    // The order of the steps matters: the root relationships name the workbook part, that part's
    // place gives its own relationships, and the sheets can be matched to parts only once those
    // are collected by id.
    if (Status s = load_part("[Content_Types].xml", content_types); !s) return s;
    if (Status s = load_part("_rels/.rels", root_rels); !s) return s;

    const pugi::xml_node rels = root_rels.document_element();
    for (pugi::xml_node r = rels.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "Relationship") continue;
        // An external target is an address outside the package, not a part of it.
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const char* type = r.attribute("Type").value();
        const std::string target = resolve_target("", r.attribute("Target").value());
        // The first officeDocument relationship wins.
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
    // Sheets name their part by relationship id, so every internal relationship is kept here; if
    // an id occurs twice, the later one holds.
    std::unordered_map<std::string, Rel> by_id;
    const std::string base = dir_of(workbook_part);
    for (pugi::xml_node r = workbook_rels.document_element().first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "Relationship") continue;
        if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const char* type = r.attribute("Type").value();
        const std::string target = resolve_target(base, r.attribute("Target").value());
        by_id[r.attribute("Id").value()] = Rel{type, target};
        // Used for parts the workbook cannot be read without: a relationship that points to
        // nothing fails the whole opening. A calcChain whose part is absent is just left unset.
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
    int position = 0;
    for (pugi::xml_node s = sheets_node.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || local_name(s.name()) != "sheet") continue;
        SheetEntry e;
        e.name = QString::fromUtf8(s.attribute("name").value());
        e.sheet_id = s.attribute("sheetId").as_uint(0);
        const std::string state = s.attribute("state").value();
        // Both hidden states become one flag here, so `hidden` does not tell them apart.
        e.hidden = state == "hidden" || state == "veryHidden";
        e.rel_id = sheet_rel_attr(s).value();
        // The position among the sheet elements of the workbook's XML. Moving sheets changes their
        // order in `sheets` but not this number, so the element can still be found.
        e.doc_index = position++;
        if (e.name.isEmpty())
            return err(ErrorCode::NotAWorkbook, QStringLiteral("A sheet of the workbook has no name"));
        // A sheet whose relationship is external ends here as well, because those were left out of
        // by_id.
        const auto it = by_id.find(e.rel_id);
        if (it == by_id.end())
            return err(ErrorCode::NotAWorkbook, QStringLiteral("Sheet \"%1\" has no part").arg(e.name));
        e.part = it->second.part;
        const char* type = it->second.type.c_str();
        // Sheets that are neither worksheets nor chartsheets stay in the list as Other, so that
        // indices still match the tabs.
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
// Defaulted here, where Impl is a complete type, which a unique_ptr needs in order to destroy what
// it holds.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// The cache is optional. With one, the shared strings of an unchanged file are taken over from an
// earlier opening; without one, neither a stamp nor a key is made.
Result<Workbook> Workbook::open(const QString& path, const Limits& limits, std::shared_ptr<SharedStringsCache> cache) {
    auto d = std::make_unique<Impl>();
    d->limits = limits;
    // The stamp is taken before the file is opened. Taken afterwards, it could describe a file
    // replaced in the meantime and tie the old strings to the new contents.
    const FileStamp stamp = cache ? file_stamp(path) : FileStamp{};
    if (const zipio::ZipError e = d->zip.open(path, limits.max_package_bytes)) return from_zip(e);
    if (Status s = d->index_package(); !s) return s.error();
    // Made absolute because the cache key needs an absolute path: the same file must give the same
    // key whatever the current directory is.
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

// Bytes have no file to stamp, so the path stays empty and no cache takes part.
Result<Workbook> Workbook::open_bytes(const QByteArray& bytes, const Limits& limits) {
    auto d = std::make_unique<Impl>();
    d->limits = limits;
    if (const zipio::ZipError e = d->zip.open_buffer(bytes, limits.max_package_bytes)) return from_zip(e);
    if (Status s = d->index_package(); !s) return s.error();
    return Workbook(std::move(d));
}

// Builds in memory what index_package() would otherwise read. The relationships must be loaded
// before new_rel_id() is asked, or it would hand out the id the styles already have.
Result<Workbook> Workbook::create(const QString& first_sheet_name) {
    if (Status s = check_sheet_name(first_sheet_name); !s) return s.error();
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

// An index out of range gives Other instead of an error; sheet_hidden() likewise answers false.
SheetKind Workbook::sheet_kind(int index) const {
    if (index < 0 || index >= sheet_count()) return SheetKind::Other;
    return d_->sheets[static_cast<std::size_t>(index)].kind;
}

bool Workbook::sheet_hidden(int index) const {
    if (index < 0 || index >= sheet_count()) return false;
    return d_->sheets[static_cast<std::size_t>(index)].hidden;
}

namespace {

// What is wrong with a sheet name, with the reason in `why` and a forbidden character in
// `character`; None when the format accepts it.
ErrorDetail sheet_name_problem(const QString& name, QString* why, QString* character) {
    auto fail = [&](ErrorDetail detail, const QString& reason) {
        if (why) *why = reason;
        return detail;
    };
    if (name.isEmpty()) return fail(ErrorDetail::NameEmpty, QStringLiteral("the name is empty"));
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two of the 31.
    if (name.size() > 31) return fail(ErrorDetail::NameTooLong, QStringLiteral("the name is longer than 31 characters"));
    for (const QChar ch : name) {
        if (QStringLiteral(":\\/?*[]").contains(ch)) {
            if (character) *character = QString(ch);
            return fail(ErrorDetail::NameCharacter, QStringLiteral("the name contains the character %1").arg(ch));
        }
        if (ch.unicode() < 0x20) return fail(ErrorDetail::NameControl, QStringLiteral("the name contains a control character"));
    }
    // front() and back() need a name that is not empty, which the first check has made sure of.
    if (name.front() == QLatin1Char('\'') || name.back() == QLatin1Char('\''))
        return fail(ErrorDetail::NameApostrophe, QStringLiteral("the name begins or ends with an apostrophe"));
    return ErrorDetail::None;
}

}  // namespace

// `subject` is filled only for a forbidden character; for the other problems it stays empty.
Status detail::check_sheet_name(const QString& name) {
    QString why, character;
    const ErrorDetail problem = sheet_name_problem(name, &why, &character);
    if (problem == ErrorDetail::None) return {};
    Error e = err(ErrorCode::InvalidSheetName, QStringLiteral("Invalid sheet name \"%1\": %2").arg(name, why), problem);
    e.subject = character;
    return e;
}

bool Workbook::valid_sheet_name(const QString& name, QString* why) {
    return sheet_name_problem(name, why, nullptr) == ErrorDetail::None;
}

// The index is where the sheet will stand, and -1 means at the end. With 3 sheets, 0 to 3 are
// accepted and 3 equals -1.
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
    // One above the highest id in the list, so the new id differs from that of every sheet now in
    // the workbook.
    unsigned max_id = 0;
    for (const SheetEntry& s : d_->sheets) max_id = std::max(max_id, s.sheet_id);
    e.sheet_id = max_id + 1;
    e.is_new = true;
    // The list changes only here, after all checks and after the part name and id are chosen, so a
    // refused call leaves the workbook as it was.
    d_->sheets.insert(d_->sheets.begin() + index, std::move(e));
    d_->structure_changed = true;
    return index;
}

// The old name is looked up first, so renaming an unknown sheet to itself is still an error, while
// for a known one it succeeds and changes nothing.
Status Workbook::rename_sheet(const QString& old_name, const QString& new_name) {
    if (Status u = d_->usable(); !u) return u;
    const Result<int> i = d_->locate(old_name);
    if (!i) return i.error();
    if (old_name == new_name) return {};
    if (Status s = d_->check_new_name(new_name, *i); !s) return s;
    // Running out of memory is reported as an ordinary error, so callers need not catch the
    // exception.
    try {
        return d_->rename_with_references(*i, new_name);
    } catch (const std::bad_alloc&) {
        return err(ErrorCode::TooLarge, QStringLiteral("Not enough memory to rename sheet \"%1\"").arg(old_name));
    }
}

Status Workbook::remove_sheet(const QString& name) {
    if (Status u = d_->usable(); !u) return u;
    const Result<int> i = d_->locate(name);
    if (!i) return i.error();
    if (sheet_count() == 1)
        return err(ErrorCode::InvalidArgument, QStringLiteral("The last sheet of a workbook cannot be removed"));
    SheetEntry& e = d_->sheets[static_cast<std::size_t>(*i)];
    // A sheet added since the opening has nothing in the file, so only one that came from the file
    // leaves a part, its relationships part if there is one, and an id to note.
    if (!e.is_new) {
        d_->removed_parts.push_back(e.part);
        const std::string rels = rels_part_of(e.part);
        if (d_->zip.contains(rels)) d_->removed_parts.push_back(rels);
        d_->removed_rel_ids.push_back(e.rel_id);
    }
    // This ends the life of `e`, so everything needed from it has to be noted before.
    d_->sheets.erase(d_->sheets.begin() + *i);
    d_->structure_changed = true;
    return {};
}

// `new_index` is the position in the finished order. Moving A to 2 in A B C D first leaves B C D,
// then inserting at 2 gives B C A D.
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

// Only sets a flag; no sheet moves. structure_changed makes has_changes() report it.
Status Workbook::show_first_tab() {
    if (Status u = d_->usable(); !u) return u;
    d_->first_tab = true;
    d_->structure_changed = true;
    return {};
}

// Works in two passes: the first only checks, so a bad order returns before any entry is moved.
// The right length, no unknown name and no repeat together prove that every sheet is named once.
Status Workbook::reorder_sheets(const QStringList& order) {
    if (Status u = d_->usable(); !u) return u;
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
        // Looking up by name still works while entries are being moved out, because each name is
        // sought once and its entry stays in place until its turn.
        const int i = d_->find(order[k]);
        if (i != k) same = false;
        next.push_back(std::move(d_->sheets[static_cast<std::size_t>(i)]));
    }
    d_->sheets = std::move(next);
    // An order equal to the present one is accepted but does not count as a change.
    if (!same) d_->structure_changed = true;
    return {};
}

}  // namespace sorvik::platform::xlsx

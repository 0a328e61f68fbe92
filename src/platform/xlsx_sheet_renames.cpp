// A renamed sheet keeps everything that names it: the filter that rewrites the references of a
// part's XML as its bytes arrive (formulas, internal links), and the rename of a sheet with every
// reference to it throughout the workbook - the defined names, the formulas and links of every
// sheet (changed and not yet saved, or as the file holds them), the charts, tables and pivot caches. The formulas
// themselves are rewritten by xlsx_formulas.cpp; the save that writes what changed is xlsx_save.cpp's.
#include "platform/xlsx_workbook.h"

#include "platform/xlsx_package.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace sorvik::platform::xlsx {

namespace detail {

namespace {

std::string_view local_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The elements whose text is a formula: a cell's, a conditional format's and a validation's, a
// chart's series and titles (c:f), a table column's calculated and totals formulas.
bool formula_element(std::string_view local) {
    return local == "f" || local == "formula" || local == "formula1" || local == "formula2" ||
           local == "calculatedColumnFormula" || local == "totalsRowFormula";
}

// The attributes that name a sheet: an internal link's place, as a formula writes a reference,
// and a pivot cache's source, by the sheet's bare name.
struct NamingAttribute {
    std::string_view element;
    std::string_view attribute;
    bool bare_name;
};
constexpr NamingAttribute kNamingAttributes[] = {
    {"hyperlink", "location", false},
    {"worksheetSource", "sheet", true},
};

const NamingAttribute* naming_attribute_of(std::string_view local) {
    for (const NamingAttribute& a : kNamingAttributes)
        if (a.element == local) return &a;
    return nullptr;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text of XML character data (or an attribute's value) as a parser gives it: references
// resolved, CDATA sections taken as they stand, a line end as one line feed. None for a reference
// XML does not know.
std::optional<std::string> xml_text(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (raw.substr(i, 9) == "<![CDATA[") {
            const std::size_t end = raw.find("]]>", i + 9);
            if (end == std::string_view::npos) return std::nullopt;
            out.append(raw.substr(i + 9, end - i - 9));
            i = end + 3;
        } else if (c == '&') {
            const std::size_t end = raw.find(';', i);
            if (end == std::string_view::npos) return std::nullopt;
            const std::string_view ref = raw.substr(i + 1, end - i - 1);
            if (ref == "lt") out += '<';
            else if (ref == "gt") out += '>';
            else if (ref == "amp") out += '&';
            else if (ref == "quot") out += '"';
            else if (ref == "apos") out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                char32_t code = 0;
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                if (digits.empty() || digits.size() > 8) return std::nullopt;
                for (const char d : digits) {
                    const int v = d >= '0' && d <= '9'           ? d - '0'
                                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                                : -1;
                    if (v < 0) return std::nullopt;
                    code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
                }
                if (code == 0 || code > 0x10FFFF) return std::nullopt;
                append_utf8(out, code);
            } else {
                return std::nullopt;
            }
            i = end + 1;
        } else if (c == '\r') {
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Text as XML character data (`quote` 0) or as an attribute's value between that quote: the
// characters markup would take escaped, the line ends a parser would change as references.
void append_xml_text(std::string& out, std::string_view text, char quote) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        case '\n': out += quote ? "&#10;" : "\n"; break;
        case '\t': out += quote ? "&#9;" : "\t"; break;
        default: out += c;
        }
    }
}

}  // namespace

SheetRenameFilter::SheetRenameFilter(QString old_name, QString new_name, Sink sink)
    : old_name_(std::move(old_name)), new_name_(std::move(new_name)), sink_(std::move(sink)) {}

void SheetRenameFilter::add(std::string_view bytes) {
    if (!failure_) return;
    held_.append(bytes);
    cut();
}

void SheetRenameFilter::cut() {
    std::size_t at = 0;
    while (at < held_.size() && failure_) {
        if (held_[at] != '<') {
            const std::size_t lt = std::min(held_.find('<', at), held_.size());
            text(std::string_view(held_).substr(at, lt - at));
            at = lt;
            continue;
        }
        const std::string_view tok = std::string_view(held_).substr(at);
        const XmlToken t = cutter_.next(tok);
        if (t.kind == XmlToken::Kind::Doctype) return fail(XmlFailure::Unsafe, "a document type declaration (DTD) is not accepted");
        if (t.lt_inside) return fail(XmlFailure::Malformed, "a '<' inside a tag");
        if (!t.end) {
            if (t.kind == XmlToken::Kind::Unknown && !t.inside) return fail(XmlFailure::Malformed, "an unknown declaration");
            break;  // the token goes on in the bytes to come
        }
        token(tok.substr(0, t.end), t);
        cutter_.reset();
        at += t.end;
    }
    held_.erase(0, at);
}

void SheetRenameFilter::text(std::string_view bytes) {
    if (formula_depth_) formula_.append(bytes);
    else emit(bytes);
}

void SheetRenameFilter::token(std::string_view tok, const XmlToken& t) {
    using Kind = XmlToken::Kind;
    if (t.kind == Kind::CData && formula_depth_) {
        formula_.append(tok);
        return;
    }
    // Anything but text inside a formula element makes it no formula: its content goes on as it is.
    const auto leave_formula = [&] {
        if (!formula_depth_) return;
        emit(formula_);
        formula_.clear();
        formula_depth_ = 0;
    };
    if (t.kind == Kind::Unknown) return fail(XmlFailure::Malformed, "an unknown declaration");
    if (t.kind != Kind::Tag) {
        leave_formula();
        emit(tok);
        return;
    }
    const std::size_t from = t.closing ? 2 : 1;
    const std::string_view name = tok.substr(from, std::min(tok.find_first_of(" \t\r\n/>", from), tok.size()) - from);
    if (name.empty()) return fail(XmlFailure::Malformed, "a tag without a name");
    if (t.closing) {
        if (open_.empty() || open_.back() != name) return fail(XmlFailure::Malformed, "an end tag that closes another element");
        if (formula_depth_ == open_.size()) end_formula();
        open_.pop_back();
        emit(tok);
        return;
    }
    leave_formula();
    const std::string_view local = local_of(name);
    if (const NamingAttribute* a = naming_attribute_of(local)) {
        emit(renamed_attribute(tok, a->attribute, a->bare_name));
    } else {
        emit(tok);
    }
    if (t.empty) return;
    open_.emplace_back(name);
    if (open_.size() > static_cast<std::size_t>(kMaxXmlDepth)) return fail(XmlFailure::Malformed, too_deep_text());
    if (formula_element(local)) formula_depth_ = open_.size();
}

void SheetRenameFilter::end_formula() {
    std::optional<QString> renamed;
    // Every reference to a sheet has its "!" (a reference in the text can hide it).
    if (formula_.find('!') != std::string::npos || formula_.find('&') != std::string::npos) {
        const std::optional<std::string> text = xml_text(formula_);
        if (!text) return fail(XmlFailure::Malformed, "a formula with a reference XML does not know");
        renamed = renamed_sheet_formula(QString::fromUtf8(*text), old_name_, new_name_);
    }
    if (renamed) {
        std::string out;
        append_xml_text(out, renamed->toUtf8().toStdString(), 0);
        emit(out);
        ++changes_;
    } else {
        emit(formula_);
    }
    formula_.clear();
    formula_depth_ = 0;
}

std::string SheetRenameFilter::renamed_attribute(std::string_view tag, std::string_view attribute, bool bare_name) {
    std::size_t i = tag.find_first_of(" \t\r\n/>", 1);
    const auto skip_spaces = [&] {
        while (i < tag.size() && is_space(tag[i])) ++i;
    };
    while (i < tag.size()) {
        skip_spaces();
        const std::size_t name_from = i;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/' && tag[i] != '>') ++i;
        const std::string_view attr = tag.substr(name_from, i - name_from);
        skip_spaces();
        if (attr.empty() || i >= tag.size() || tag[i] != '=') break;
        ++i;
        skip_spaces();
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
        const char quote = tag[i];
        const std::size_t value_from = i + 1;
        const std::size_t value_end = tag.find(quote, value_from);
        if (value_end == std::string_view::npos) break;
        i = value_end + 1;
        if (local_of(attr) != attribute) continue;
        const std::optional<std::string> value = xml_text(tag.substr(value_from, value_end - value_from));
        if (!value) break;
        std::optional<QString> renamed;
        if (!bare_name) {
            renamed = renamed_sheet_formula(QString::fromUtf8(*value), old_name_, new_name_);
        } else if (QString::fromUtf8(*value).compare(old_name_, Qt::CaseInsensitive) == 0) {
            renamed = new_name_;  // letter case aside, as a sheet is found by its name
        }
        if (!renamed) break;
        std::string out(tag.substr(0, value_from));
        append_xml_text(out, renamed->toUtf8().toStdString(), quote);
        out.append(tag.substr(value_end));
        ++changes_;
        return out;
    }
    return std::string(tag);
}

void SheetRenameFilter::emit(std::string_view bytes) {
    if (sink_ && !bytes.empty()) sink_(bytes);
}

void SheetRenameFilter::fail(XmlFailure failure, std::string description) {
    if (failure_) failure_ = {failure, std::move(description)};
}

XmlResult SheetRenameFilter::finish() {
    if (failure_ && !held_.empty()) fail(XmlFailure::Malformed, "the part ends inside a tag");
    if (failure_ && !open_.empty()) fail(XmlFailure::Malformed, "the part ends before its elements do");
    return failure_;
}

std::optional<std::string> renamed_sheet_xml(std::string_view xml, const QString& old_name, const QString& new_name,
                                             XmlResult& failure) {
    std::string out;
    SheetRenameFilter filter(old_name, new_name, [&](std::string_view bytes) { out.append(bytes); });
    filter.add(xml);
    failure = filter.finish();
    if (!failure || filter.changes() == 0) return std::nullopt;
    return out;
}

}  // namespace detail

namespace {

// The parts besides the workbook and its sheets that name cells of a sheet: charts (series and
// titles), tables (their columns' formulas), pivot caches (the sheet their data come from).
constexpr const char* kNamingPartTypes[] = {
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    "application/vnd.ms-office.chartex+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
};

bool names_cells(const char* content_type) {
    for (const char* t : kNamingPartTypes)
        if (std::strcmp(content_type, t) == 0) return true;
    return false;
}

// A part's bytes handed on as UTF-8, as the filter takes them: as they come, or - for a part in
// another encoding, which only a parse can read - parsed whole at the end and written as UTF-8.
class Utf8Feed {
public:
    explicit Utf8Feed(std::function<void(std::string_view)> take) : take_(std::move(take)) {}
    void add(std::string_view bytes) {
        if (direct_ && *direct_) return take_(bytes);
        start_.append(bytes);
        if (direct_) return;
        direct_ = scannable_start(start_, false);
        if (direct_ && *direct_) {
            take_(start_);
            std::string().swap(start_);
        }
    }
    XmlResult finish() {
        if (!direct_) direct_ = scannable_start(start_, true);
        if (*direct_) {
            if (!start_.empty()) take_(start_);
            return {};
        }
        pugi::xml_document doc;
        if (XmlResult r = parse_xml(doc, start_, true); !r) return r;
        take_(document_to_string(doc));
        return {};
    }

private:
    std::function<void(std::string_view)> take_;
    std::optional<bool> direct_;
    std::string start_;
};

// Whether the bytes of a part that does not parse may name the sheet: they hold its name (or the
// name with its apostrophes doubled, as a quoted reference writes it) in any letter case, the
// references of the text read as the characters they stand for.
class NameSearch {
public:
    explicit NameSearch(const QString& name) {
        needles_.push_back(lower(name.toUtf8().toStdString()));
        if (name.contains(u'\'')) needles_.push_back(lower(QString(name).replace(u'\'', QStringLiteral("''")).toUtf8().toStdString()));
        for (const std::string& n : needles_) longest_ = std::max(longest_, n.size());
    }
    void add(std::string_view bytes) {
        if (found_) return;
        std::string text = std::move(carry_);
        carry_.clear();
        text.append(bytes);
        std::string window = std::move(tail_);
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] != '&') {
                const std::size_t amp = std::min(text.find('&', i), text.size());
                window.append(text, i, amp - i);
                i = amp;
                continue;
            }
            const std::size_t semi = text.find(';', i);
            if (semi == std::string::npos && text.size() - i < kLongestReference) {
                carry_ = text.substr(i);  // a reference that goes on in the bytes to come
                break;
            }
            const std::optional<std::string> c =
                semi != std::string::npos && semi - i < kLongestReference ? xml_text(std::string_view(text).substr(i, semi - i + 1))
                                                                          : std::nullopt;
            window.append(c ? *c : std::string(1, '&'));
            i = c ? semi + 1 : i + 1;
        }
        const std::string folded = lower(std::move(window));
        for (const std::string& n : needles_) found_ = found_ || folded.find(n) != std::string::npos;
        tail_ = folded.substr(folded.size() - std::min(folded.size(), longest_));
    }
    bool found() const { return found_; }

private:
    static constexpr std::size_t kLongestReference = 12;  // "&#x10FFFF;" and a little more
    static std::string lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    std::vector<std::string> needles_;
    std::size_t longest_ = 0;
    std::string carry_, tail_;
    bool found_ = false;
};

// A part rewritten by the filter, deflated in pieces as its bytes come, so that its XML is never
// held whole.
class PieceDeflater {
public:
    void add(std::string_view bytes) {
        piece_.append(bytes);
        if (piece_.size() >= kPieceBytes) flush();
    }
    bool finish(zipio::ZipWriter::Deflated& out) {
        if (!piece_.empty()) flush();
        return !failed_ && zipio::join_pieces({}, pieces_, {}, kLevel, out);
    }

private:
    static constexpr std::size_t kPieceBytes = 256 * 1024;
    static constexpr std::size_t kWindow = 32 * 1024;
    static constexpr int kLevel = 1;  // as the saves deflate what they write
    void flush() {
        zipio::DeflatedPiece piece;
        if (!zipio::deflate_middle_piece(piece_, kLevel, piece, window_)) failed_ = true;
        pieces_.push_back(std::move(piece));
        window_ += piece_;
        if (window_.size() > kWindow) window_.erase(0, window_.size() - kWindow);
        piece_.clear();
    }
    std::string piece_, window_;
    std::vector<zipio::DeflatedPiece> pieces_;
    bool failed_ = false;
};

// What the rename of one sheet's part gives: its stream and shell rewritten, when it names the
// sheet; why it cannot be had, when it names it and cannot be read.
struct StreamRename {
    std::optional<zipio::ZipWriter::Deflated> stream;
    std::optional<SheetShell> shell;
    std::optional<Error> error;
};

// Everything a rename changes, worked out before any of it is taken over.
struct RenamePlan {
    QString old_name{}, new_name{};
    std::vector<std::pair<pugi::xml_node, std::string>> names{};  // defined names and their new texts
    std::vector<std::optional<SheetShell>> shells{};             // by sheet: the entry's shell renamed
    std::vector<StreamRename> streams{};                          // by sheet
    std::map<std::string, std::string> parts{};                   // charts, tables, pivot caches written anew
};

using Impl = Workbook::Impl;

Error unreadable(const QString& sheet, const std::string& part, const XmlResult& r) {
    Error e = from_xml(r, part);
    if (!sheet.isEmpty()) {
        e.message = QStringLiteral("Sheet \"%1\": %2").arg(sheet, e.message);
        e.sheet = sheet;
    }
    return e;
}

Error out_of_memory(const Impl& d, const SheetEntry& e) {
    return d.about_sheet(e, err(ErrorCode::TooLarge, QStringLiteral("not enough memory to rewrite it")));
}

void plan_names(const Impl& d, RenamePlan& plan) {
    const pugi::xml_node defined = child_local(d.workbook.document_element(), "definedNames");
    for (pugi::xml_node n = defined.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (const std::optional<QString> text = renamed_sheet_formula(QString::fromUtf8(n.child_value()), plan.old_name, plan.new_name))
            plan.names.emplace_back(n, text->toUtf8().toStdString());
    }
}

// The shells kept with the entries, and the shell a sheet replaced and not yet written is to be
// written in (the one of the file's part when none is kept).
Status plan_shells(const Impl& d, RenamePlan& plan) {
    plan.shells.resize(d.sheets.size());
    for (std::size_t k = 0; k < d.sheets.size(); ++k) {
        const SheetEntry& e = d.sheets[k];
        if (!e.shell && !e.pending) continue;
        const SheetShell base = e.shell ? *e.shell : d.shell_for(e, d.fresh && k == 0);
        XmlResult failure;
        if (std::optional<std::string> after = renamed_sheet_xml(base.after_data, plan.old_name, plan.new_name, failure)) {
            plan.shells[k] = base;
            plan.shells[k]->after_data = std::move(*after);
        } else if (!failure) {
            return unreadable(e.name, e.part, failure);
        }
    }
    return {};
}

// Inflates a sheet's part or stream through `sink`.
std::optional<Error> inflate(const Impl& d, const SheetEntry& e, zipio::ZipReader::Packed packed,
                             const std::function<void(std::string_view)>& sink) {
    if (const zipio::ZipError ze = zipio::ZipReader::unpack_in_steps(packed, [&](const char* data, std::size_t size) {
            sink({data, size});
            return true;
        }))
        return d.about_sheet(e, from_zip(ze));
    return std::nullopt;
}

// Whether the part names the sheet: read once through the filter. A part that does not parse
// names it when its bytes may (and is then refused).
std::optional<Error> names_sheet(const Impl& d, const SheetEntry& e, const zipio::ZipReader::Packed& packed,
                                 const RenamePlan& plan, bool& names) {
    SheetRenameFilter look(plan.old_name, plan.new_name);
    Utf8Feed feed([&](std::string_view b) { look.add(b); });
    if (std::optional<Error> error = inflate(d, e, packed, [&](std::string_view b) { feed.add(b); })) return error;
    XmlResult looked = feed.finish();
    if (looked) looked = look.finish();
    names = looked && look.changes() > 0;
    if (looked) return std::nullopt;
    NameSearch search(plan.old_name);
    (void)inflate(d, e, packed, [&](std::string_view b) { search.add(b); });
    if (search.found()) return unreadable(e.name, e.part, looked);
    return std::nullopt;
}

// The part read once more through the filter into its new stream. A part of the file is read again
// as it comes out, for the shell of its next writes; a stream of this object's keeps its shell.
void rewrite_stream(const Impl& d, const SheetEntry& e, zipio::ZipReader::Packed packed, const RenamePlan& plan,
                    StreamRename& out) {
    PieceDeflater deflater;
    SheetShell shell;
    const StyleTable none;
    std::optional<SheetReader> reader;
    if (!e.packed) {
        reader.emplace(SharedLookup{}, none, d.limits.max_cells, nullptr, &shell);
        reader->set_threaded(false);
    }
    SheetRenameFilter write(plan.old_name, plan.new_name, [&](std::string_view b) {
        deflater.add(b);
        if (reader) reader->add(b.data(), b.size());
    });
    Utf8Feed feed([&](std::string_view b) { write.add(b); });
    if (std::optional<Error> error = inflate(d, e, std::move(packed), [&](std::string_view b) { feed.add(b); }))
        return void(out.error = std::move(error));
    XmlResult written = feed.finish();
    if (written) written = write.finish();
    if (!written) return void(out.error = unreadable(e.name, e.part, written));
    if (reader)
        if (const SheetParse p = reader->finish(); !p)
            return void(out.error = unreadable(e.name, e.part, {XmlFailure::Malformed, p.description}));
    zipio::ZipWriter::Deflated stream;
    if (!deflater.finish(stream)) return void(out.error = out_of_memory(d, e));
    out.stream = std::move(stream);
    if (!e.packed) out.shell = std::move(shell);
}

// Every worksheet's part or stream (but those replaced, whose cells are in memory) through the
// filter, several at once.
Status plan_streams(const Impl& d, RenamePlan& plan) {
    plan.streams.resize(d.sheets.size());
    std::vector<std::size_t> jobs;
    for (std::size_t k = 0; k < d.sheets.size(); ++k) {
        const SheetEntry& e = d.sheets[k];
        if (!e.pending && (e.packed || (!e.is_new && e.kind == SheetKind::Worksheet))) jobs.push_back(k);
    }
    std::mutex spill_mutex;
    const auto one = [&](const SheetEntry& e, StreamRename& out) {
        zipio::ZipReader::Packed packed;
        if (e.packed) {
            std::lock_guard lock(spill_mutex);
            if (Status s = d.written_stream(e, packed); !s) return void(out.error = s.error());
        } else {
            std::lock_guard lock(d.zip_mutex);
            if (const zipio::ZipError ze = d.zip.read_packed(e.part, d.limits.max_entry_bytes, packed))
                return void(out.error = d.about_sheet(e, from_zip(ze)));
        }
        bool names = false;
        if ((out.error = names_sheet(d, e, packed, plan, names)) || !names) return;
        rewrite_stream(d, e, std::move(packed), plan, out);
    };
    std::atomic<std::size_t> next{0};
    run_workers(0, jobs.size(), [&] {
        for (std::size_t j = next++; j < jobs.size(); j = next++) {
            const SheetEntry& e = d.sheets[jobs[j]];
            try {
                one(e, plan.streams[jobs[j]]);
            } catch (const std::bad_alloc&) {
                plan.streams[jobs[j]].error = out_of_memory(d, e);
            }
        }
    });
    for (const StreamRename& s : plan.streams)
        if (s.error) return *s.error;
    return {};
}

// The charts, tables and pivot caches, which name cells of sheets: the parts of their content types.
Status plan_naming_parts(const Impl& d, RenamePlan& plan) {
    for (pugi::xml_node o = d.content_types.document_element().first_child(); o; o = o.next_sibling()) {
        if (o.type() != pugi::node_element || local_name(o.name()) != "Override" ||
            !names_cells(o.attribute("ContentType").value()))
            continue;
        std::string part = o.attribute("PartName").value();
        if (!part.empty() && part.front() == '/') part.erase(0, 1);
        std::string bytes;
        if (const auto it = d.replaced_parts.find(part); it != d.replaced_parts.end()) {
            bytes = it->second;
        } else {
            if (!d.zip.is_open() || d.zip.find(part) < 0) continue;
            if (const zipio::ZipError ze = d.zip.read(part, d.limits.max_entry_bytes, bytes)) return from_zip(ze);
        }
        std::string text;
        Utf8Feed feed([&](std::string_view b) { text.append(b); });
        feed.add(bytes);
        XmlResult failure = feed.finish();
        if (failure)
            if (std::optional<std::string> out = renamed_sheet_xml(text, plan.old_name, plan.new_name, failure))
                plan.parts[part] = std::move(*out);
        if (failure) continue;
        NameSearch search(plan.old_name);
        search.add(bytes);
        if (search.found()) return unreadable({}, part, failure);
    }
    return {};
}

// The plan taken over: nothing fails from here on.
void take_over(Impl& d, RenamePlan& plan) {
    for (auto& [node, text] : plan.names) node.text().set(text.c_str());
    for (std::size_t k = 0; k < d.sheets.size(); ++k) {
        SheetEntry& e = d.sheets[k];
        if (e.pending)
            for (auto& row : e.pending->rows)
                for (auto& cell : row.value)
                    if (!cell.value.formula.isEmpty())
                        if (std::optional<QString> f = renamed_sheet_formula(cell.value.formula, plan.old_name, plan.new_name))
                            cell.value.formula = std::move(*f);
        if (plan.shells[k]) e.shell = std::move(plan.shells[k]);
        StreamRename& s = plan.streams[k];
        if (!s.stream) continue;
        if (e.packed) {
            XmlResult ignored;
            if (std::optional<std::string> after = renamed_sheet_xml(e.packed_shell->after_data, plan.old_name, plan.new_name, ignored))
                e.packed_shell->after_data = std::move(*after);
        } else {
            e.packed_shell = *s.shell;
            if (!e.shell) e.shell = std::move(s.shell);
            e.references_renamed = true;
        }
        e.packed = std::move(s.stream);
        e.spilled_at = -1;
        d.spill_stream(e);
    }
    for (auto& [part, data] : plan.parts) d.replaced_parts[part] = std::move(data);
}

}  // namespace

Status Workbook::Impl::rename_with_references(int index, const QString& new_name) {
    SheetEntry& renamed = sheets[static_cast<std::size_t>(index)];
    RenamePlan plan{.old_name = renamed.name, .new_name = new_name};
    plan_names(*this, plan);
    if (Status s = plan_shells(*this, plan); !s) return s;
    if (Status s = plan_streams(*this, plan); !s) return s;
    if (Status s = plan_naming_parts(*this, plan); !s) return s;
    take_over(*this, plan);
    renamed.name = new_name;
    structure_changed = true;
    return {};
}

}  // namespace sorvik::platform::xlsx

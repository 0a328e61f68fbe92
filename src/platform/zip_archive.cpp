/*
 * Reads and writes zip packages with libzip and zlib. A reader first opens and indexes an archive;
 * a part is then found by name, taken as its stored bytes and inflated either whole or piece by
 * piece, with its declared size and checksum tested on the way. A writer queues entries as copies
 * from a reader, ready bytes or producers that make their bytes on demand. Nearly all of its work
 * happens in finish(), when libzip calls back into the two source callbacks, so whatever the
 * queued entries refer to must live until then.
 */
#include "platform/zip_archive.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

namespace sorvik::platform::zipio {

namespace {

std::string fold_ascii(std::string s) {
    // Changes the letters A to Z and leaves other bytes alone, so the bytes of multi-byte UTF-8
    // characters pass through unharmed: "xl/Workbook.XML" becomes "xl/workbook.xml". Names that
    // differ only in the case of accented letters stay different.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The text belongs to the error object, so it is copied into the QString here, before a caller
// runs zip_error_fini on it.
QString zip_error_text(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

ZipError make(ZipFailure failure, const QString& message) { return ZipError{failure, message}; }

// The checksum a zip entry carries, of `size` bytes at once: crc32_z takes any length, where
// crc32 would need steps below 4 GiB.
std::uint32_t crc_of(const char* data, std::size_t size) {
    // crc32 with a null buffer yields the starting value of the checksum; an empty part therefore
    // gets that same value as its result.
    return static_cast<std::uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), size));
}

}  // namespace

// The archive handle is taken out of the source object and replaced by null, so one reader alone
// discards it. Moving buffer_ hands over the same heap bytes without copying them, which keeps the
// address libzip reads from valid for an archive opened from memory.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : za_(std::exchange(other.za_, nullptr)),
      entries_(std::move(other.entries_)),
      exact_(std::move(other.exact_)),
      folded_(std::move(other.folded_)),
      buffer_(std::move(other.buffer_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        // The archive held so far is discarded first; overwriting za_ without this would leak it.
        // The self-assignment test above matters for the same reason, as close() would empty the
        // very object being moved from.
        close();
        za_ = std::exchange(other.za_, nullptr);
        entries_ = std::move(other.entries_);
        exact_ = std::move(other.exact_);
        folded_ = std::move(other.folded_);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

ZipReader::~ZipReader() { close(); }

void ZipReader::close() {
    // The archive goes before the buffer is cleared, because an archive from open_buffer() still
    // has a source that points into those bytes. zip_discard fits a reader as it drops the handle
    // without writing anything.
    if (za_) zip_discard(za_);
    za_ = nullptr;
    buffer_.clear();
    entries_.clear();
    exact_.clear();
    folded_.clear();
}

ZipError ZipReader::open(const QString& path, std::int64_t max_package_bytes) {
    // Whatever was open is let go before the checks, so a failed open leaves an empty reader and
    // not the previous archive.
    close();
    QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return make(ZipFailure::FileNotFound, QStringLiteral("No file at %1").arg(path));
    if (info.size() > max_package_bytes)
        return make(ZipFailure::TooLarge,
                    QStringLiteral("The file is larger than %1 bytes").arg(max_package_bytes));

    // libzip takes an empty or foreign file for an empty archive in some cases; a workbook always
    // begins with a local file header (or, for an empty archive, the end record).
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return make(ZipFailure::FileNotFound, QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
        const QByteArray head = f.read(4);
        if (head != QByteArray("PK\x03\x04", 4) && head != QByteArray("PK\x05\x06", 4))
            return make(ZipFailure::NotAZip, QStringLiteral("The file is not a zip archive"));
    }

    int code = 0;
    const QByteArray native = QFile::encodeName(path);
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers while
    // opening, so an inconsistent archive is refused here and not when a part is read.
    zip_t* za = zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) return open_failure(code, path);
    // From here the handle belongs to index_entries(), which either stores it in za_ or discards
    // it.
    return index_entries(za, max_package_bytes);
}

// Same steps as open(), with memory in place of a file. The order of cleanup differs on each
// failure path: the libzip source or archive goes first and buffer_ after it, since both read from
// its bytes.
ZipError ZipReader::open_buffer(const QByteArray& bytes, std::int64_t max_package_bytes) {
    close();
    if (bytes.size() > max_package_bytes)
        return make(ZipFailure::TooLarge, QStringLiteral("The data is larger than %1 bytes").arg(max_package_bytes));
    if (!bytes.startsWith(QByteArray("PK\x03\x04", 4)) && !bytes.startsWith(QByteArray("PK\x05\x06", 4)))
        return make(ZipFailure::NotAZip, QStringLiteral("The data is not a zip archive"));
    // The source reads the caller's bytes in place; the reader keeps a (shared) copy of the
    // array so the data stays where libzip expects it for as long as the archive is open.
    buffer_ = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src =
        zip_source_buffer_create(buffer_.constData(), static_cast<zip_uint64_t>(buffer_.size()), 0, &error);
    // No archive exists yet at this point, so only the error object and the kept bytes need
    // undoing.
    if (!src) {
        zip_error_fini(&error);
        buffer_.clear();
        return make(ZipFailure::TooLarge, QStringLiteral("The zip archive cannot be read"));
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        // The code is read out before zip_error_fini. The source is freed by hand because
        // zip_open_from_source takes ownership of it only when it succeeds.
        const int code = zip_error_code_zip(&error);
        zip_source_free(src);
        zip_error_fini(&error);
        buffer_.clear();
        return open_failure(code, QStringLiteral("the data"));
    }
    zip_error_fini(&error);
    ZipError e = index_entries(za, max_package_bytes);
    // index_entries() has already discarded the archive when it reports a failure, so nothing
    // points into the bytes any more.
    if (e) buffer_.clear();
    return e;
}

// Sorts libzip's codes into the failures callers tell apart: a file that cannot be opened, lack of
// memory (reported as TooLarge), and everything else as damage. `what` is the path or a phrase
// such as "the data", placed into the message.
ZipError ZipReader::open_failure(int code, const QString& what) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zip_error_text(&error);
    zip_error_fini(&error);
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return make(ZipFailure::FileNotFound, QStringLiteral("Cannot open %1: %2").arg(what, text));
    case ZIP_ER_MEMORY:
        return make(ZipFailure::TooLarge, QStringLiteral("The zip archive cannot be read: %1").arg(text));
    default:
        return make(ZipFailure::Damaged, QStringLiteral("The zip archive is damaged or truncated: %1").arg(text));
    }
}

// Takes over `za`: each failure return discards it, and za_ is set only after every entry has
// passed. The entries are gathered in a local vector for the same reason, so a refused archive
// leaves the members as close() left them.
ZipError ZipReader::index_entries(::zip* za, std::int64_t max_package_bytes) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<EntryInfo> entries;
    // The count is signed in libzip and may be negative for an error; it is raised to 0 here so
    // that the cast cannot turn it into a huge reservation.
    entries.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    std::uint64_t declared_total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            zip_discard(za);
            return make(ZipFailure::Damaged, QStringLiteral("Zip entry %1 cannot be read").arg(i));
        }
        EntryInfo e;
        e.name = st.name;
        e.size = st.size;
        // Compressed size and checksum may be absent, and 0 stands in for them. Name and size are
        // required above because lookup and the size limits depend on them.
        e.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        declared_total += e.size;
        if (declared_total > static_cast<std::uint64_t>(max_package_bytes)) {
            zip_discard(za);
            return make(ZipFailure::TooLarge,
                        QStringLiteral("The zip entries add up to more than %1 bytes").arg(max_package_bytes));
        }
        entries.push_back(std::move(e));
    }

    za_ = za;
    entries_ = std::move(entries);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // emplace keeps the first entry of a given key. With "A.xml" at index 0 and "a.xml" at
        // index 1, exact_ holds both, while folded_ holds "a.xml" with index 0 only.
        exact_.emplace(entries_[i].name, static_cast<std::int64_t>(i));
        folded_.emplace(fold_ascii(entries_[i].name), static_cast<std::int64_t>(i));
    }
    return {};
}

// An exact match wins over one that ignores ASCII case. Given "A.xml" at 0 and "a.xml" at 1,
// asking for "a.xml" gives 1, while "A.XML" has no exact match and gives 0 through the folded map.
// The result is an index into entries_, which is also libzip's entry index, or -1.
std::int64_t ZipReader::find(const std::string& name) const {
    if (auto it = exact_.find(name); it != exact_.end()) return it->second;
    if (auto it = folded_.find(fold_ascii(name)); it != folded_.end()) return it->second;
    return -1;
}

// The two halves run back to back: read_packed() needs the open archive, unpack() only the Packed
// it filled. `out` is empty after a failure in either half.
ZipError ZipReader::read(const std::string& name, std::int64_t max_bytes, std::string& out) const {
    Packed packed;
    if (ZipError e = read_packed(name, max_bytes, packed)) {
        out.clear();
        return e;
    }
    return unpack(packed, out);
}

// Does the part of reading that needs the archive. It leaves `out` in one of three forms: a raw
// deflate stream (deflated), the stored bytes (neither flag), or content already inflated by
// libzip (ready). The first two still await the size and checksum tests of unpack().
ZipError ZipReader::read_packed(const std::string& name, std::int64_t max_bytes, Packed& out) const {
    out = Packed{};
    const std::int64_t index = find(name);
    // A closed reader has empty maps, so find() gives -1 there too, and entries_ is not indexed.
    if (!za_ || index < 0)
        return make(ZipFailure::Missing, QStringLiteral("The part %1 is missing").arg(QString::fromStdString(name)));
    const EntryInfo& e = entries_[static_cast<std::size_t>(index)];
    const QString qname = QString::fromStdString(e.name);
    // Name and declared size are filled in before the limit is tested, so they are available even
    // when the part is refused as too large.
    out.name = qname;
    out.size = e.size;
    if (e.size > static_cast<std::uint64_t>(max_bytes))
        return make(ZipFailure::TooLarge,
                    QStringLiteral("The part %1 is larger than %2 bytes").arg(qname).arg(max_bytes));

    // The entry is asked for again because the index keeps neither its compression method nor its
    // encryption, and both decide how it is read.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be read").arg(qname));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 is encrypted").arg(qname));
    const std::size_t declared = static_cast<std::size_t>(e.size);

    // Deflated and stored parts (all that spreadsheet programs write) are taken as stored and
    // inflated by unpack(); anything else is inflated by libzip here.
    const bool direct = (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_CRC) &&
                        (st.valid & ZIP_STAT_COMP_SIZE) &&
                        (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
    if (direct) {
        // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive, neither inflated nor
        // checked, which is why the checksum travels along in out.crc.
        zip_file_t* file = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
        if (!file)
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be opened: %2")
                                                 .arg(qname, QString::fromUtf8(zip_strerror(za_))));
        out.data.resize(static_cast<std::size_t>(st.comp_size));
        std::size_t got = 0;
        // zip_fread may return fewer bytes than asked for, so the loop adds up until the
        // compressed size is reached. An end or error before that shows as got falling short.
        while (got < out.data.size()) {
            const zip_int64_t n = zip_fread(file, out.data.data() + got, out.data.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        zip_fclose(file);
        if (got != out.data.size())
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 is cut short").arg(qname));
        out.deflated = st.comp_method == ZIP_CM_DEFLATE;
        out.crc = st.crc;
        return {};
    }

    // Without the flag libzip decompresses while reading, so the loop below counts inflated bytes
    // against the declared size instead of compressed ones.
    zip_file_t* file = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be opened: %2")
                                             .arg(qname, QString::fromUtf8(zip_strerror(za_))));
    out.data.resize(declared);
    std::size_t got = 0;
    ZipError result;
    while (got < declared) {
        const zip_int64_t n = zip_fread(file, out.data.data() + got, declared - got);
        if (n < 0) {
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate: %2")
                                                   .arg(qname, QString::fromUtf8(zip_file_strerror(file))));
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (!result && got != declared)
        result = make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
    if (!result) {
        // Anything beyond the declared size means the header lies; never read on.
        char extra = 0;
        // Only a clean end, a return of 0, is accepted here. One more byte gives 1 and a read
        // error gives a negative value, and both refuse the part.
        if (zip_fread(file, &extra, 1) != 0)
            result = make(ZipFailure::Damaged,
                          QStringLiteral("The part %1 does not match its declared size").arg(qname));
    }
    zip_fclose(file);
    if (result) out.data.clear();
    // Tells unpack() and unpack_in_steps() to hand the data on as it is, without inflating or
    // testing the checksum.
    out.ready = !result;
    return result;
}

// Works on the Packed alone and touches no archive state. It uses the Packed up: the data is moved
// out or freed, so a second call on the same object does not yield the part again.
ZipError ZipReader::unpack(Packed& packed, std::string& out) {
    out.clear();
    const QString& qname = packed.name;
    if (packed.ready) {
        out = std::move(packed.data);
        return {};
    }
    const std::size_t declared = static_cast<std::size_t>(packed.size);
    ZipError result;
    if (!packed.deflated) {
        if (packed.data.size() != declared)
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
        out = std::move(packed.data);
    } else {
        out.resize(declared);
        z_stream z{};
        // The negative window size selects a raw deflate stream, which is what zip entries hold:
        // no zlib header and no trailing checksum. The checksum is therefore compared separately
        // below.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return make(ZipFailure::TooLarge, QStringLiteral("Cannot inflate %1").arg(qname));
        // zlib counts in 32 bits: feed and drain in steps. The output is exactly the declared size;
        // one byte more means the header lies, and inflating stops there.
        std::size_t in_pos = 0, out_pos = 0;
        int rc = Z_OK;
        char spare = 0;
        bool overflow = false;
        while (rc == Z_OK) {
            z.next_in = reinterpret_cast<Bytef*>(packed.data.data() + in_pos);
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.data.size() - in_pos, 1u << 30));
            // Once all declared bytes are out, zlib still needs a place to write to while it reads
            // the end of the stream. With 10 bytes declared, a good stream then ends and adds
            // nothing to `spare`; a stream of 12 puts its eleventh byte there and is stopped as an
            // overflow. A declared size of 0 goes straight to the spare byte.
            if (out_pos < declared) {
                z.next_out = reinterpret_cast<Bytef*>(out.data() + out_pos);
                z.avail_out = static_cast<uInt>(std::min<std::size_t>(declared - out_pos, 1u << 30));
            } else {
                z.next_out = reinterpret_cast<Bytef*>(&spare);
                z.avail_out = 1;
            }
            const uInt out_before = z.avail_out;
            const uInt in_before = z.avail_in;
            rc = inflate(&z, Z_NO_FLUSH);
            const std::size_t produced = out_before - z.avail_out;
            const std::size_t consumed = in_before - z.avail_in;
            in_pos += consumed;
            if (out_pos >= declared && produced > 0) {
                overflow = true;
                break;
            }
            out_pos += produced;
            // Without this a truncated stream could turn the loop endlessly, taking nothing and
            // giving nothing while the code stays Z_OK.
            if (rc == Z_OK && produced == 0 && consumed == 0) rc = Z_BUF_ERROR;  // no progress: input ended early
        }
        inflateEnd(&z);
        if (overflow)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
        else if (rc != Z_STREAM_END)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate").arg(qname));
        else if (out_pos != declared)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
        // The compressed bytes are freed before the checksum pass; clear() alone would keep their
        // memory allocated.
        packed.data.clear();
        packed.data.shrink_to_fit();
    }
    // Applies to both the stored and the deflated form. A mismatch empties `out`, so damaged
    // content does not reach the caller.
    if (!result) {
        if (crc_of(out.data(), out.size()) != packed.crc)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
    }
    if (result) out.clear();
    return result;
}

namespace {

// Inflates a raw deflate stream that `next` hands over in pieces (an empty piece: no more), giving
// each inflated piece to `sink`, with the checks of unpack(): exactly `declared` bytes, and the
// checksum once all of them have passed.
ZipError inflate_in_steps(const QString& qname, std::size_t declared, std::uint32_t expected_crc,
                          const std::function<std::string_view()>& next,
                          const std::function<bool(const char*, std::size_t)>& sink,
                          const std::function<ZipError()>& stopped) {
    // The sink receives pieces before the checksum can be known, as it covers the whole part. A
    // caller must therefore treat what it has built as provisional until this returns without an
    // error.
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return make(ZipFailure::TooLarge, QStringLiteral("Cannot inflate %1").arg(qname));
    constexpr std::size_t kStep = 64 * 1024;
    // No piece larger than the part needs (one byte more shows a lying header at once): a small
    // part does not pay for a large buffer.
    std::string piece(std::min<std::size_t>(kStep, declared + 1), '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t out_total = 0;
    bool input_done = false;
    int rc = Z_OK;
    ZipError result;
    while (rc == Z_OK) {
        // New input is requested only when zlib has used up the last piece, so the memory behind a
        // piece may be reused by `next` at the following call. After an empty piece `next` is not
        // called again.
        if (z.avail_in == 0 && !input_done) {
            const std::string_view in = next();
            input_done = in.empty();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            z.avail_in = static_cast<uInt>(in.size());
        }
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = static_cast<uInt>(piece.size());
        const uInt in_before = z.avail_in;
        // One piece of input can inflate to many pieces of output; each round drains at most one
        // output buffer, and the input position stays in `z` between rounds.
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = piece.size() - z.avail_out;
        const std::size_t consumed = in_before - z.avail_in;
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && !input_done) rc = Z_OK;  // wants the next piece
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // Beyond the declared size the header lies: stop before handing any of it on.
        if (out_total + produced > declared) {
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
            break;
        }
        out_total += produced;
        // A round may take input and give no output yet, for instance while zlib reads the code
        // tables of a block; the sink is not called for it.
        if (produced > 0) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(produced));
            if (!sink(piece.data(), produced)) {
                result = stopped();
                break;
            }
        }
        if (rc == Z_OK && produced == 0 && consumed == 0 && input_done) rc = Z_BUF_ERROR;  // input ended early
    }
    inflateEnd(&z);
    // Oversize and a sink that stopped are reported first, because rc may still be Z_OK in those
    // cases and the next test would blame the stream instead.
    if (result) return result;
    if (rc != Z_STREAM_END) return make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate").arg(qname));
    if (out_total != declared)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
    if (crc != expected_crc) return make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
    return {};
}

}  // namespace

// The counterpart of unpack() for consumers that take content in pieces. Stored or ready content
// reaches the sink in one call, even when it is empty; deflated content comes in pieces of at most
// 64 KiB, and an empty part then makes no call. The data is released once the sink has been run.
ZipError ZipReader::unpack_in_steps(Packed& packed, const std::function<bool(const char*, std::size_t)>& sink,
                                    const QString& stop_message) {
    const QString& qname = packed.name;
    const auto stopped = [&] {
        return make(ZipFailure::Damaged, stop_message.isEmpty() ? QStringLiteral("The part %1 cannot be read").arg(qname)
                                                                : stop_message);
    };
    const std::size_t declared = static_cast<std::size_t>(packed.size);
    if (packed.ready || !packed.deflated) {
        // Already the content (or stored): check it and hand it over whole.
        if (!packed.ready && packed.data.size() != declared)
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
        if (!packed.ready) {
            if (crc_of(packed.data.data(), packed.data.size()) != packed.crc)
                return make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
        }
        // The checks come before this call, so for stored data, unlike deflated data, the sink
        // sees nothing of a part that fails them.
        const bool go_on = sink(packed.data.data(), packed.data.size());
        packed.data.clear();
        packed.data.shrink_to_fit();
        return go_on ? ZipError{} : stopped();
    }

    std::size_t at = 0;
    ZipError result = inflate_in_steps(
        qname, declared, packed.crc,
        [&]() -> std::string_view {
            // The input is already in memory, but zlib counts it in 32 bits, so it is passed on in
            // steps of at most 1 GiB. When `at` reaches the end the step is 0, and the empty piece
            // signals the end of input.
            const std::size_t step = std::min<std::size_t>(packed.data.size() - at, 1u << 30);
            const std::string_view piece(packed.data.data() + at, step);
            at += step;
            return piece;
        },
        sink, stopped);
    packed.data.clear();
    packed.data.shrink_to_fit();
    return result;
}

// For a deflated part neither the compressed nor the inflated form is held whole: a 64 KiB input
// buffer and the output piece are all that is kept. The archive is read while the sink runs, so
// the reader must stay open and unchanged during the call.
ZipError ZipReader::read_in_steps(const std::string& name, std::int64_t max_bytes,
                                  const std::function<bool(const char*, std::size_t)>& sink) const {
    const std::int64_t index = find(name);
    if (!za_ || index < 0)
        return make(ZipFailure::Missing, QStringLiteral("The part %1 is missing").arg(QString::fromStdString(name)));
    const EntryInfo& e = entries_[static_cast<std::size_t>(index)];
    const QString qname = QString::fromStdString(e.name);
    zip_stat_t st;
    zip_stat_init(&st);
    // The order counts: the size test uses the index alone, and `st` is looked at only after
    // zip_stat_index has filled it. A false result does not say why, so the path below lets
    // read_packed() either accept the part or name the reason.
    const bool deflated = e.size <= static_cast<std::uint64_t>(max_bytes) &&
                          zip_stat_index(za_, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
                          !((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) &&
                          (st.valid & ZIP_STAT_COMP_METHOD) && (st.valid & ZIP_STAT_CRC) && (st.valid & ZIP_STAT_COMP_SIZE) &&
                          st.comp_method == ZIP_CM_DEFLATE;
    if (!deflated) {
        // Stored, or refused: as read_packed() takes it.
        Packed packed;
        if (ZipError error = read_packed(name, max_bytes, packed)) return error;
        return unpack_in_steps(packed, sink);
    }
    zip_file_t* file = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    if (!file)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be opened: %2")
                                             .arg(qname, QString::fromUtf8(zip_strerror(za_))));
    std::string buffer(64 * 1024, '\0');
    std::uint64_t got = 0;
    bool cut = false;
    ZipError result = inflate_in_steps(
        qname, static_cast<std::size_t>(e.size), st.crc,
        [&]() -> std::string_view {
            // Counts down the compressed bytes. With 150000 of them and full reads, the pieces are
            // 65536, 65536 and 18928 bytes, and the next call returns an empty piece.
            const std::uint64_t left = st.comp_size - got;
            if (left == 0) return {};
            const zip_int64_t n = zip_fread(file, buffer.data(), std::min<std::uint64_t>(left, buffer.size()));
            if (n <= 0) {
                // To inflate_in_steps() a failed read looks like the normal end of input, an empty
                // piece. This flag keeps the two apart.
                cut = true;
                return {};
            }
            got += static_cast<std::uint64_t>(n);
            return {buffer.data(), static_cast<std::size_t>(n)};
        },
        sink, [&] { return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be read").arg(qname)); });
    zip_fclose(file);
    // Tested before `result`, which would only say that the part does not inflate, a consequence
    // of the missing input.
    if (cut) return make(ZipFailure::Damaged, QStringLiteral("The part %1 is cut short").arg(qname));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing: libzip writes the archive through a source of our own that puts the bytes into the
// caller's file, and reads each new entry from a source that makes its content on first need.

struct ZipWriter::Sink {
    Sink() { zip_error_init(&error); }
    ~Sink() { zip_error_fini(&error); }
    // The file belongs to the caller and must stay open and outlive the writer's use of it.
    QFileDevice* file = nullptr;
    zip_error_t error;
    QString message;  // the file's own error, when writing failed
};

// The state behind one new entry, handed to libzip as the userdata of produced_callback. Content
// is either fixed, and kept, or made by `produce` and dropped between uses; the size outlives the
// dropped data so that a second making can be compared with the first.
struct ZipWriter::Produced {
    Produced() { zip_error_init(&error); }
    ~Produced() { zip_error_fini(&error); }
    Producer produce;
    std::string data;
    bool made = false;
    bool fixed = false;  // content given up front: kept until the writer goes
    bool deflated = false;  // `data` is a raw deflate stream of `raw_size` bytes with `crc`
    std::uint64_t raw_size = 0;
    std::uint32_t crc = 0;
    bool open = false;
    bool size_known = false;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::time_t mtime = 0;
    zip_error_t error;
    QString* message = nullptr;  // where a failed producer leaves its reason (the writer's)
};

namespace {

// libzip callbacks signal failure by returning -1 and keep the cause in their own error object,
// which libzip then fetches with ZIP_SOURCE_ERROR.
zip_int64_t fail_with(zip_error_t* error, int zip_code, int system_code = 0) {
    zip_error_set(error, zip_code, system_code);
    return -1;
}

// Lets libzip write into the caller's file. The write commands map onto the file's seek, write,
// position and flush; libzip seeks back to complete headers it has already written, so the file
// must be seekable and not a pipe.
zip_int64_t sink_callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* sink = static_cast<ZipWriter::Sink*>(userdata);
    QFileDevice& f = *sink->file;
    auto write_failed = [&] {
        // The first message is kept, since later failures are often only consequences of it.
        if (sink->message.isEmpty()) sink->message = f.errorString();
        return fail_with(&sink->error, ZIP_ER_WRITE, EIO);
    };
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
        // There is no archive in the file yet: libzip starts a new one.
        return fail_with(&sink->error, ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&sink->error, data, len);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        // Beginning, rolling back and removing all come down to an empty file with the position at
        // its start, so whatever the file held before is lost as soon as writing begins.
        if (!f.seek(0) || !f.resize(0)) return write_failed();
        return 0;
    case ZIP_SOURCE_WRITE: {
        const qint64 n = f.write(static_cast<const char*>(data), static_cast<qint64>(len));
        // A short write counts as a failure as well, because the bytes left out would leave a hole
        // in the archive.
        if (n != static_cast<qint64>(len)) return write_failed();
        return n;
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &sink->error);
        if (!args) return -1;
        qint64 base = 0;
        switch (args->whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = f.pos(); break;
        case SEEK_END: base = f.size(); break;
        default: return fail_with(&sink->error, ZIP_ER_INVAL);
        }
        // With the position at 500, SEEK_CUR and an offset of -30 give 470; a target before the
        // start of the file is refused as an invalid argument.
        const qint64 to = base + static_cast<qint64>(args->offset);
        if (to < 0) return fail_with(&sink->error, ZIP_ER_INVAL);
        if (!f.seek(to)) return write_failed();
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(f.pos());
    case ZIP_SOURCE_COMMIT_WRITE:
        // Flushes and no more: closing the file, or committing it where its class has such a step,
        // stays with the owner.
        if (!f.flush()) return write_failed();
        return 0;
    default: return fail_with(&sink->error, ZIP_ER_OPNOTSUPP);
    }
}

// Serves one entry to libzip. For a producer without a known size the usual course is STAT, which
// makes the content, measures it and drops it; OPEN, which makes it again; READ until it is used
// up; and CLOSE, which drops it. Such a producer is thus run twice or more and must give the same
// content each time.
zip_int64_t produced_callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* p = static_cast<ZipWriter::Produced*>(userdata);
    auto drop_data = [&] {
        p->data.clear();
        p->data.shrink_to_fit();
        p->made = false;
    };
    // Makes sure the content is in memory, running the producer only when it is not; fixed content
    // has `made` set from the start and needs no producer. On failure the reason goes to the
    // writer's message and the code to this source's error.
    auto make_data = [&]() -> bool {
        if (p->made) return true;
        try {
            QString why;
            std::string out;
            if (!p->produce(out, why)) {
                // The producer's own words are saved aside because a libzip error carries only
                // codes; finish() prefers this text over the others.
                if (p->message && p->message->isEmpty()) *p->message = why;
                zip_error_set(&p->error, ZIP_ER_INTERNAL, 0);
                return false;
            }
            p->data = std::move(out);
        } catch (const std::bad_alloc&) {
            zip_error_set(&p->error, ZIP_ER_MEMORY, 0);
            return false;
        }
        p->made = true;
        p->offset = 0;
        return true;
    };
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_STAT: {
        // libzip asks every entry for its size before it writes the first one. Made content is
        // measured and let go again, so that only the entry being written is held.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &p->error);
        if (!st) return -1;
        if (!p->size_known) {
            const bool was_made = p->made;
            if (!make_data()) return -1;
            p->size = p->data.size();
            p->size_known = true;
            // The content is dropped only if this question caused it to be made. Fixed content
            // could not be made again, and content of an open source is still being read.
            if (!was_made && !p->fixed && !p->open) drop_data();
        }
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        // Uncompressed content reports itself as stored with equal sizes, and libzip then
        // compresses it by the method set in add_source().
        st->size = st->comp_size = p->size;
        st->comp_method = ZIP_CM_STORE;
        if (p->deflated) {
            // Already compressed: libzip copies the stream as it is.
            st->valid |= ZIP_STAT_CRC;
            st->size = p->raw_size;
            st->crc = p->crc;
            st->comp_method = ZIP_CM_DEFLATE;
        }
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = p->mtime;
        return sizeof(*st);
    }
    case ZIP_SOURCE_OPEN:
        if (!make_data()) return -1;
        // libzip was already told the size, so other content would contradict it. For a stream
        // announced through add_deflated() this also compares the `compressed` argument with what
        // the producer really gave.
        if (p->size_known && p->data.size() != p->size) {
            drop_data();
            return fail_with(&p->error, ZIP_ER_INCONS);  // made differently the second time
        }
        p->offset = 0;
        p->open = true;
        return 0;
    case ZIP_SOURCE_READ: {
        // The offset is capped at the data's size before subtracting, as the unsigned difference
        // would otherwise wrap to a huge count. At or past the end this gives 0, which libzip
        // takes as the end of the content.
        const std::uint64_t left = p->data.size() - std::min<std::uint64_t>(p->offset, p->data.size());
        const std::uint64_t n = std::min<std::uint64_t>(left, len);
        if (n) std::memcpy(data, p->data.data() + p->offset, static_cast<std::size_t>(n));
        p->offset += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        // Written: let go of it (it is made again should libzip read it once more).
        p->open = false;
        if (!p->fixed) drop_data();
        return 0;
    case ZIP_SOURCE_SEEK: {
        // libzip's helper resolves the whence value and refuses targets outside 0 to the data's
        // size, so the offset stays in range.
        const zip_int64_t to = zip_source_seek_compute_offset(p->offset, p->data.size(), data, len, &p->error);
        if (to < 0) return -1;
        p->offset = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(p->offset);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&p->error, data, len);
    // Nothing is freed here: the Produced belongs to the writer's produced_ list, not to the
    // libzip source.
    case ZIP_SOURCE_FREE: return 0;
    default: return fail_with(&p->error, ZIP_ER_OPNOTSUPP);
    }
}

}  // namespace

// Errors are recorded through fail() and not thrown, so callers learn of them from ok() or
// finish(). The Sink lives on the heap because libzip keeps its address for as long as the archive
// exists.
ZipWriter::ZipWriter(QFileDevice& file) : sink_(std::make_unique<Sink>()) {
    sink_->file = &file;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_function_create(sink_callback, sink_.get(), &error);
    if (!src) {
        fail(QStringLiteral("Cannot start the archive: %1").arg(zip_error_text(&error)));
        zip_error_fini(&error);
        return;
    }
    za_ = zip_open_from_source(src, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za_) {
        fail(QStringLiteral("Cannot start the archive: %1").arg(zip_error_text(&error)));
        // Still ours to free, as a failed zip_open_from_source does not take the source. On
        // success it goes away together with the archive.
        zip_source_free(src);
    }
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
    if (za_) zip_discard(za_);  // before produced_ goes: its sources point into it
    za_ = nullptr;
    produced_.clear();
}

void ZipWriter::fail(const QString& message) {
    // The first failure stays; later calls that fail because of it do not replace its message.
    if (error_.failure == ZipFailure::None) error_ = make(ZipFailure::Write, message);
}

// Copies an entry in its compressed form, without inflating and deflating it again. Nothing is
// read yet: libzip takes the data from `from` during finish(), so that reader must stay open, and
// must not be reopened or moved over, until then.
void ZipWriter::copy_entry(const ZipReader& from, std::int64_t index, const std::string& name) {
    if (!ok()) return;
    zip_source_t* src = zip_source_zip(za_, from.handle(), static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED, 0, -1);
    if (!src) {
        fail(QStringLiteral("Cannot copy the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
        return;
    }
    if (zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
        // zip_file_add takes the source only on success, so it is freed here and nowhere else.
        zip_source_free(src);
        fail(QStringLiteral("Cannot copy the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
    }
}

void ZipWriter::add(const std::string& name, std::string data, int level) {
    auto p = std::make_unique<Produced>();
    p->data = std::move(data);
    // Being fixed, the data stays in memory until finish() succeeds or the writer is destroyed.
    // Large parts are cheaper on memory through the overload that takes a producer.
    p->made = p->fixed = true;
    add_source(name, std::move(p), level);
}

void ZipWriter::add_deflated(const std::string& name, Deflated deflated) {
    auto p = std::make_unique<Produced>();
    p->data = std::move(deflated.data);
    // The stream is used as it stands, so the size and checksum given along must describe the
    // content before compression. They go straight into what libzip is told about the entry.
    p->made = p->fixed = p->deflated = true;
    p->raw_size = deflated.size;
    p->crc = deflated.crc;
    add_source(name, std::move(p), 0);
}

// `produce` must return the raw deflate stream itself, exactly `compressed` bytes long, while
// `size` and `crc` describe the inflated content. Since the size question needs no making, the
// producer first runs when its entry is opened for writing.
void ZipWriter::add_deflated(const std::string& name, Producer produce, std::uint64_t compressed, std::uint64_t size,
                             std::uint32_t crc) {
    auto p = std::make_unique<Produced>();
    p->produce = std::move(produce);
    p->deflated = true;
    p->raw_size = size;
    p->crc = crc;
    // Known up front, so that libzip's question for every entry's size does not make it.
    p->size = compressed;
    p->size_known = true;
    add_source(name, std::move(p), 0);
}

// Makes a stream in the form add_deflated() takes, together with the size and checksum of the
// input. Returns false when zlib cannot start, fails, or memory runs out; `out` may then hold a
// partial stream and is not to be used.
bool deflate_raw(std::string_view in, int level, ZipWriter::Deflated& out) {
    out = {};
    out.size = in.size();
    out.crc = crc_of(in.data(), in.size());
    z_stream zs{};
    // The level is held between 1 and 9, so 0 compresses at level 1 and 12 at level 9. The
    // negative window size leaves out the zlib header, which a zip entry does not carry.
    if (deflateInit2(&zs, std::clamp(level, 1, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The stream grows as it is made, from a guess of a quarter of the content (spreadsheet XML
    // deflates about five times), so only what it needs is ever touched; several sheets are
    // deflated at once.
    constexpr uInt kPiece = 64 * 1024;
    bool done = false;
    try {
        std::vector<Bytef> piece(kPiece);
        // For 1 MiB of input this reserves 262144 + 65536 = 327680 bytes; a stream that needs more
        // makes the string grow.
        out.data.reserve(in.size() / 4 + kPiece);
        const char* at = in.data();
        std::size_t in_left = in.size();
        int rc = Z_OK;
        do {
            const uInt chunk = static_cast<uInt>(std::min<std::size_t>(in_left, 1u << 30));
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(at));
            zs.avail_in = chunk;
            at += chunk;
            in_left -= chunk;
            // Z_FINISH goes with the last chunk only. An input of 1.5 GiB is fed as 1 GiB with
            // Z_NO_FLUSH and then 0.5 GiB with Z_FINISH. Empty input makes one round with a chunk
            // of 0 and Z_FINISH, which still writes a valid empty stream.
            const int flush = in_left == 0 ? Z_FINISH : Z_NO_FLUSH;
            // A completely filled piece means zlib may hold more output, so it is called again
            // until it leaves room. By then it has also taken the whole input chunk, which lets
            // the outer loop replace next_in.
            do {
                zs.next_out = piece.data();
                zs.avail_out = kPiece;
                rc = deflate(&zs, flush);
                if (rc == Z_STREAM_ERROR) break;
                out.data.append(reinterpret_cast<const char*>(piece.data()), kPiece - zs.avail_out);
            } while (zs.avail_out == 0);
        } while (in_left > 0 && rc != Z_STREAM_ERROR);
        // Only Z_STREAM_END shows that the final block has been written out in full.
        done = rc == Z_STREAM_END;
        // Every changed sheet's stream may wait in memory until the archive is written.
        out.data.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        done = false;
    }
    // Reached after success, a zlib error and a failed allocation alike, so zlib's state is
    // released on each of these paths.
    deflateEnd(&zs);
    return done;
}

// Keeps only the function, not the content. The producer runs during finish(), so anything it
// refers to must still exist then, and it must be able to run more than once.
void ZipWriter::add(const std::string& name, Producer produce, int level) {
    auto p = std::make_unique<Produced>();
    p->produce = std::move(produce);
    add_source(name, std::move(p), level);
}

// Common end of the add functions: it stores the entry's state, wraps it in a libzip source and
// adds that to the archive. After an earlier failure it does nothing, so callers may queue all
// parts and look at the outcome once.
void ZipWriter::add_source(const std::string& name, std::unique_ptr<Produced> produced, int level) {
    if (!ok()) return;
    Produced* p = produced.get();
    p->mtime = std::time(nullptr);
    p->message = &producer_message_;
    // The list owns the state from before the source is created, so the pointer libzip holds is
    // valid from the beginning. Growth of the list moves only the owning pointers, not the objects
    // they point to.
    produced_.push_back(std::move(produced));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_function_create(produced_callback, p, &error);
    if (!src) {
        fail(QStringLiteral("Cannot add the part %1: %2").arg(QString::fromStdString(name), zip_error_text(&error)));
        zip_error_fini(&error);
        return;
    }
    zip_error_fini(&error);
    const zip_int64_t index = zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        fail(QStringLiteral("Cannot add the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
        return;
    }
    if (p->deflated) return;  // the stream's own method stands
    // The level is limited to 1 to 9 as in deflate_raw(), since libzip reads a level of 0 as its
    // default.
    if (zip_set_file_compression(za_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::clamp(level, 1, 9))) != 0)
        fail(QStringLiteral("Cannot set the compression of %1").arg(QString::fromStdString(name)));
}

// Writes the archive: zip_close asks the entries for their sizes, runs the producers and sends
// everything through sink_callback. It can succeed once only, as za_ is null afterwards and a
// second call returns false.
bool ZipWriter::finish() {
    if (!ok() || !za_) return false;
    if (zip_close(za_) != 0) {
        // The most specific reason is looked for first: the producer's message, then the file's
        // error, then libzip's own text, which for the first two cases would be just a general
        // code.
        QString why = producer_message_;  // a failing producer left its reason here
        if (why.isEmpty()) why = sink_->message;
        if (why.isEmpty()) {
            // A copied part whose data fails its checks: the source is damaged, not the new file.
            const int code = zip_error_code_zip(zip_get_error(za_));
            if (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB) {
                // Set directly because fail() would label it as a write failure. No earlier error
                // is lost, as ok() was tested at the top.
                error_ = make(ZipFailure::Damaged, QStringLiteral("A part of the archive is damaged: %1")
                                                       .arg(QString::fromUtf8(zip_strerror(za_))));
                return false;
            }
            why = QString::fromUtf8(zip_strerror(za_));
        }
        fail(QStringLiteral("Cannot write the archive: %1").arg(why));
        return false;  // za_ is still ours; the destructor discards it
    }
    // A successful zip_close has freed the archive and its sources, so the pointer is cleared to
    // keep the destructor from discarding it again. Only now may the states in produced_ go, as no
    // source refers to them any longer.
    za_ = nullptr;
    produced_.clear();
    return true;
}

}  // namespace sorvik::platform::zipio

// Reading a zip archive: the entries opened through libzip with the size limits, read whole, in
// steps or as their stored bytes (inflated later, on any thread), and the central directory read by
// hand so that an entry can be copied as the range of the file that holds it. Writing is
// zip_writer.cpp's.
#include "platform/zip_archive.h"

#include "platform/zip_format.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace sorvik::platform::zipio {

using namespace detail;

namespace {

// Only the bytes A to Z change, so "XL/Workbook.XML" becomes "xl/workbook.xml" while the bytes of
// non-ASCII characters in UTF-8 stay as they are. No locale takes part, so index_entries() and
// find() get the same key for the same name.
std::string fold_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

QString zip_error_text(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

}  // namespace

// The archive handle and the descriptor are swapped for null and -1, so the destructor of the
// moved-from reader releases nothing. raw_ is exchanged because a moved-from optional would still
// count as filled. Moving buffer_ hands over the same heap block, so a libzip source that reads it
// in place keeps a valid pointer.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : za_(std::exchange(other.za_, nullptr)),
      fd_(std::exchange(other.fd_, -1)),
      entries_(std::move(other.entries_)),
      raw_(std::exchange(other.raw_, std::nullopt)),
      exact_(std::move(other.exact_)),
      folded_(std::move(other.folded_)),
      buffer_(std::move(other.buffer_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        // What this reader holds is released first, or the old archive and descriptor would leak.
        // The self-assignment test above matters for the same reason: close() would otherwise
        // destroy the very archive that is about to be taken over.
        close();
        za_ = std::exchange(other.za_, nullptr);
        fd_ = std::exchange(other.fd_, -1);
        entries_ = std::move(other.entries_);
        raw_ = std::exchange(other.raw_, std::nullopt);
        exact_ = std::move(other.exact_);
        folded_ = std::move(other.folded_);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

ZipReader::~ZipReader() { close(); }

void ZipReader::close() {
    // The archive goes before buffer_ is cleared further down, because its source may read those
    // bytes in place. Every field is put back to its empty value, so a second close(), or the
    // destructor after it, finds nothing to release.
    if (za_) zip_discard(za_);
    za_ = nullptr;
#ifdef Q_OS_UNIX
    // This is the reader's own descriptor. libzip read through a duplicate, which went with the
    // archive above, so neither close touches the other's number.
    if (fd_ >= 0) ::close(fd_);
#endif
    fd_ = -1;
    raw_.reset();
    buffer_.clear();
    entries_.clear();
    exact_.clear();
    folded_.clear();
}

namespace {

// The thread of close_later: it closes the readers handed to it in turn, and at exit closes what
// is left before it ends.
class Closer {
public:
    // The flag is set under the mutex so that run() cannot test it, miss the change and then sleep
    // through the notification. The join returns only after run() has emptied the queue. If no
    // reader was ever queued there is no thread, and the join is skipped.
    ~Closer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    // The thread is started by the first reader that needs it. A new thread blocks on the mutex at
    // the top of run() until this method unlocks, so it finds the reader already queued.
    void add(ZipReader&& reader) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                // The lock is dropped before closing, so other callers of add() need not wait for
                // it. The reader has not been moved from yet, so it is still whole here.
                lock.unlock();
                reader.close();  // no thread to be had: here and now
                return;
            }
        }
        waiting_.push_back(std::move(reader));
        lock.unlock();
        wake_.notify_one();
    }

private:
    // The mutex is held except while waiting and while a reader is being closed. The loop ends
    // only when the queue is empty after a wake-up, which can then only mean that stop_ is set, so
    // readers queued before the stop are still closed.
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            ZipReader reader = std::move(waiting_.front());
            waiting_.pop_front();
            // Closing happens outside the lock, so add() is not held up by a slow close. The
            // reader was moved out of the deque first, so nothing shared is touched meanwhile.
            lock.unlock();
            reader.close();
            lock.lock();
        }
    }
    // Guards waiting_ and stop_, and also the check and start of thread_ in add().
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ZipReader> waiting_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

void ZipReader::close_later(ZipReader&& reader) {
    // A reader that holds neither an archive nor a descriptor is left with the caller, which
    // avoids starting the thread for nothing.
    if (!reader.is_open() && reader.fd_ < 0) return;
    // Built on the first call that has something to close and destroyed at program exit, where its
    // destructor waits for the queue to drain.
    static Closer closer;
    closer.add(std::move(reader));
}

ZipError ZipReader::open(const QString& path, std::int64_t max_package_bytes) {
    // The previous archive is given up before anything is checked, so a failed open leaves the
    // reader closed and not on the old file.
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

    const QByteArray native = QFile::encodeName(path);
#ifdef Q_OS_UNIX
    // libzip reads the file through a descriptor of ours, so that a copy of its entries (see
    // raw_entries) reads the very file libzip checked, even should the path be replaced meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at once, since building the message makes calls that may change it.
        const int failure = errno;
        ZipError e = make(ZipFailure::FileNotFound,
                          QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure))));
        e.system_error = failure;
        return e;
    }
    // libzip gets a duplicate because it closes the stream it is given, while fd_ must live on for
    // read_at(). The two descriptors share one file position, which is harmless only because
    // read_at() uses pread and never moves it.
    const int libzip_fd = ::dup(fd);
    FILE* stream = libzip_fd >= 0 ? ::fdopen(libzip_fd, "rb") : nullptr;
    if (!stream) {
        // fdopen does not close the descriptor when it fails, so the duplicate is closed by hand
        // here, if there is one.
        if (libzip_fd >= 0) ::close(libzip_fd);
        ::close(fd);
        return make(ZipFailure::TooLarge, QStringLiteral("Cannot open %1: no file descriptor left").arg(path));
    }
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 cover the whole file. From here on a successful source owns the
    // stream, and closing the stream separately would close it twice.
    zip_source_t* src = zip_source_filep_create(stream, 0, -1, &error);
    if (!src) {
        // Without a source nobody has taken the stream, so it is still ours to close, and fclose
        // takes the duplicate descriptor with it.
        std::fclose(stream);
        ::close(fd);
        zip_error_fini(&error);
        return make(ZipFailure::TooLarge, QStringLiteral("The zip archive cannot be read"));
    }
    // Both src and error are handed over: open_source() releases them on failure and must not be
    // followed by another free here. Only fd is left to settle, and it becomes fd_ only once the
    // archive has been opened and indexed.
    ZipError e = open_source(src, &error, path, max_package_bytes);
    if (e) ::close(fd);
    else fd_ = fd;
    return e;
#else
    int code = 0;
    // On this branch fd_ stays -1, so read_at() fails for an archive opened from a path and
    // raw_entries() marks none of its entries as copyable.
    zip_t* za = zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) return open_failure(code, path);
    return index_entries(za, max_package_bytes);
#endif
}

ZipError ZipReader::open_buffer(const QByteArray& bytes, std::int64_t max_package_bytes) {
    close();
    if (bytes.size() > max_package_bytes)
        return make(ZipFailure::TooLarge, QStringLiteral("The data is larger than %1 bytes").arg(max_package_bytes));
    // Passing this test also means the array holds at least four bytes. An open archive with a
    // non-empty buffer_ is therefore one read from memory, and read_at() and raw_entries() choose
    // their source by that.
    if (!bytes.startsWith(QByteArray("PK\x03\x04", 4)) && !bytes.startsWith(QByteArray("PK\x05\x06", 4)))
        return make(ZipFailure::NotAZip, QStringLiteral("The data is not a zip archive"));
    // The source reads the caller's bytes in place; the reader keeps a (shared) copy of the
    // array so the data stays where libzip expects it for as long as the archive is open.
    buffer_ = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src =
        zip_source_buffer_create(buffer_.constData(), static_cast<zip_uint64_t>(buffer_.size()), 0, &error);
    if (!src) {
        zip_error_fini(&error);
        buffer_.clear();
        return make(ZipFailure::TooLarge, QStringLiteral("The zip archive cannot be read"));
    }
    ZipError e = open_source(src, &error, QStringLiteral("the data"), max_package_bytes);
    // By now open_source() has released the archive and its source, so nothing points into the
    // bytes any more.
    if (e) buffer_.clear();
    return e;
}

// Takes charge of src and error on every path. On success the archive owns the source; on failure
// zip_open_from_source leaves it with the caller, so it is freed here. The caller must use neither
// afterwards.
ZipError ZipReader::open_source(zip_source_t* src, zip_error_t* error, const QString& what,
                                std::int64_t max_package_bytes) {
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, error);
    if (!za) {
        // The code is read out before the error object is finished, and open_failure() builds a
        // fresh one from it for the text.
        const int code = zip_error_code_zip(error);
        zip_source_free(src);
        zip_error_fini(error);
        return open_failure(code, what);
    }
    zip_error_fini(error);
    return index_entries(za, max_package_bytes);
}

// Sorts libzip's codes into the reader's own failures: a file that cannot be found or opened,
// memory running out (reported as TooLarge), and anything else as damage, which includes the
// consistency errors that ZIP_CHECKCONS brings up.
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

// Owns za from the call on: it is discarded on each failure and stored in za_ only when all
// entries have passed. The new list is built in a local vector, so the members stay empty if an
// entry is refused.
ZipError ZipReader::index_entries(::zip* za, std::int64_t max_package_bytes) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<EntryInfo> entries;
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
        // The compressed size and checksum are optional here and become 0 when libzip does not
        // know them. read_packed() therefore asks for them again with their validity flags and
        // does not rely on these fields.
        e.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        declared_total += e.size;
        // The limit applies to the sum of the unpacked sizes that the headers declare, before
        // anything is inflated. With a limit of 100, entries of 60 and 50 bytes are refused at the
        // second one, where the total reaches 110.
        if (declared_total > static_cast<std::uint64_t>(max_package_bytes)) {
            zip_discard(za);
            return make(ZipFailure::TooLarge,
                        QStringLiteral("The zip entries add up to more than %1 bytes").arg(max_package_bytes));
        }
        entries.push_back(std::move(e));
    }

    za_ = za;
    entries_ = std::move(entries);
    // The stored number is both the position in entries_ and libzip's own index, since the loop
    // above adds exactly one element per index. Reordering or filtering entries_ would make the
    // read methods open the wrong entry.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        exact_.emplace(entries_[i].name, static_cast<std::int64_t>(i));
        folded_.emplace(fold_ascii(entries_[i].name), static_cast<std::int64_t>(i));
    }
    return {};
}

// The exact spelling is tried first, so an archive that holds both "a.xml" and "A.xml" gives back
// the one asked for. Ignoring ASCII case is only the fallback. After close() both maps are empty
// and the answer is -1.
std::int64_t ZipReader::find(const std::string& name) const {
    if (auto it = exact_.find(name); it != exact_.end()) return it->second;
    if (auto it = folded_.find(fold_ascii(name)); it != folded_.end()) return it->second;
    return -1;
}

// Takes the entry's bytes out of the archive and inflates them in one go. out is empty after any
// failure, whichever half failed.
ZipError ZipReader::read(const std::string& name, std::int64_t max_bytes, std::string& out) const {
    Packed packed;
    if (ZipError e = read_packed(name, max_bytes, packed)) {
        out.clear();
        return e;
    }
    return unpack(packed, out);
}

ZipError ZipReader::read_packed(const std::string& name, std::int64_t max_bytes, Packed& out) const {
    // Resetting the result first keeps bytes and flags of an earlier part from surviving. After a
    // failure the name and size may be set already, so only the returned error tells whether the
    // content can be used.
    out = Packed{};
    const std::int64_t index = find(name);
    if (!za_ || index < 0)
        return make(ZipFailure::Missing, QStringLiteral("The part %1 is missing").arg(QString::fromStdString(name)));
    const EntryInfo& e = entries_[static_cast<std::size_t>(index)];
    const QString qname = QString::fromStdString(e.name);
    out.name = qname;
    out.size = e.size;
    // Only the declared size is compared with the limit. That is enough because each way of
    // inflating later refuses content that goes beyond the declared size.
    if (e.size > static_cast<std::uint64_t>(max_bytes))
        return make(ZipFailure::TooLarge,
                    QStringLiteral("The part %1 is larger than %2 bytes").arg(qname).arg(max_bytes));

    zip_stat_t st;
    zip_stat_init(&st);
    // entries_ keeps neither the compression method nor the encryption, so libzip is asked again.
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
        // With this flag libzip hands over the bytes without inflating them, so the checksum of
        // the content has not been tested. The expected value travels along in out.crc for
        // unpack() or unpack_in_steps() to compare.
        zip_file_t* file = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
        if (!file)
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be opened: %2")
                                                 .arg(qname, QString::fromUtf8(zip_strerror(za_))));
        out.data.resize(static_cast<std::size_t>(st.comp_size));
        std::size_t got = 0;
        // zip_fread may give fewer bytes than asked for, so it is repeated until the buffer is
        // full. An error and an early end both leave the loop and show up as a short count below.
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
        // A return of 1 is a byte too many and a negative one a read error; only 0, the clean end
        // of the entry, is accepted.
        if (zip_fread(file, &extra, 1) != 0)
            result = make(ZipFailure::Damaged,
                          QStringLiteral("The part %1 does not match its declared size").arg(qname));
    }
    zip_fclose(file);
    if (result) out.data.clear();
    // ready tells the unpack methods that data is already the finished content, so they pass it on
    // without inflating or comparing the checksum; crc is not filled on this path.
    out.ready = !result;
    return result;
}

// Works on packed alone and touches no archive, which is what lets it run away from the reader. It
// moves or clears the packed data as it goes, so a Packed can be unpacked only once.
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
        // Negative window bits select a raw deflate stream, which is how zip stores it, without
        // zlib's header and trailer. The checksum therefore has to be compared separately below.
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
            // Once the output is full, zlib may still need a call to reach the end mark, so it
            // gets one spare byte of room. For a declared size of 5, the turn after the fifth byte
            // either ends the stream with nothing produced or writes a sixth byte, which is the
            // overflow. A declared size of 0 starts here directly.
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
            if (rc == Z_OK && produced == 0 && consumed == 0) rc = Z_BUF_ERROR;  // no progress: input ended early
        }
        inflateEnd(&z);
        // The overflow is tested first because the loop was left early and rc says nothing about
        // it. A stream that ends properly but too soon is caught last, by the count.
        if (overflow)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
        else if (rc != Z_STREAM_END)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate").arg(qname));
        else if (out_pos != declared)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
        packed.data.clear();
        // clear() alone would keep the capacity, and the packed copy would stay in memory beside
        // the inflated one.
        packed.data.shrink_to_fit();
    }
    if (!result) {
        // Reached by stored and inflated content alike, so both are compared with the checksum
        // from the archive.
        if (crc_of(out.data(), out.size()) != packed.crc)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
    }
    // No partial or mismatching content is left for a caller that overlooks the error.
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
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return make(ZipFailure::TooLarge, QStringLiteral("Cannot inflate %1").arg(qname));
    // For a declared size of 10 the buffer has 11 bytes, and for 0 it has one, so inflate always
    // has some room to work in.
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
        // The next piece is fetched only when zlib has used up the last one, as z.next_in points
        // straight into it. This is what allows next() to overwrite one buffer again and again, as
        // read_in_steps() does. After an empty piece it is not called again.
        if (z.avail_in == 0 && !input_done) {
            const std::string_view in = next();
            input_done = in.empty();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            // zlib counts input in 32 bits, so next() must keep its pieces below 4 GiB.
            z.avail_in = static_cast<uInt>(in.size());
        }
        z.next_out = reinterpret_cast<Bytef*>(piece.data());
        z.avail_out = static_cast<uInt>(piece.size());
        const uInt in_before = z.avail_in;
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
        // A turn that only consumes input does not reach the sink, so an empty deflated part ends
        // without a single call to it.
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
    // A lying size or a sink that stopped comes first, since rc may still be Z_OK then and would
    // give the wrong message.
    if (result) return result;
    if (rc != Z_STREAM_END) return make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate").arg(qname));
    if (out_total != declared)
        return make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
    // The sink has had all the bytes by the time the checksum is known, so what it built from them
    // counts only if this function returns no error.
    if (crc != expected_crc) return make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
    return {};
}

}  // namespace

ZipError ZipReader::unpack_in_steps(Packed& packed, const std::function<bool(const char*, std::size_t)>& sink,
                                    const QString& stop_message) {
    const QString& qname = packed.name;
    const auto stopped = [&] {
        // The caller's text is used when the sink stops the reading, with a general one in its
        // place if none was given.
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
        // The sink is called exactly once here, even for empty content, unlike in the deflated
        // case. Its answer is kept until the data has been released.
        const bool go_on = sink(packed.data.data(), packed.data.size());
        packed.data.clear();
        packed.data.shrink_to_fit();
        return go_on ? ZipError{} : stopped();
    }

    std::size_t at = 0;
    ZipError result = inflate_in_steps(
        qname, declared, packed.crc,
        [&]() -> std::string_view {
            // Pieces are capped at 1 GiB to fit zlib's counter: 2.5 GiB goes out as 1, 1 and 0.5
            // GiB. After that the step is 0, and the empty piece marks the end of the input.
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

// A deflated entry is inflated while it is being read from the archive, so neither its packed nor
// its unpacked form is ever held whole. Anything else goes through read_packed() and arrives at
// the sink in one call.
ZipError ZipReader::read_in_steps(const std::string& name, std::int64_t max_bytes,
                                  const std::function<bool(const char*, std::size_t)>& sink) const {
    const std::int64_t index = find(name);
    if (!za_ || index < 0)
        return make(ZipFailure::Missing, QStringLiteral("The part %1 is missing").arg(QString::fromStdString(name)));
    const EntryInfo& e = entries_[static_cast<std::size_t>(index)];
    const QString qname = QString::fromStdString(e.name);
    zip_stat_t st;
    zip_stat_init(&st);
    // The order matters: zip_stat_index must fill st before its flags are tested. An entry that is
    // too large, encrypted or unreadable also comes out false, and read_packed() then words the
    // refusal.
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
            // An entry of 100000 packed bytes is read as at most 65536 and then the rest. When
            // nothing is left, the empty piece tells inflate_in_steps() that the input is over.
            const std::uint64_t left = st.comp_size - got;
            if (left == 0) return {};
            const zip_int64_t n = zip_fread(file, buffer.data(), std::min<std::uint64_t>(left, buffer.size()));
            if (n <= 0) {
                // A failed read looks like the end of the input to inflate_in_steps(), so the flag
                // remembers the difference.
                cut = true;
                return {};
            }
            got += static_cast<std::uint64_t>(n);
            return {buffer.data(), static_cast<std::size_t>(n)};
        },
        sink, [&] { return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be read").arg(qname)); });
    zip_fclose(file);
    // This replaces the error from inflating, which would only say that the part does not inflate.
    if (cut) return make(ZipFailure::Damaged, QStringLiteral("The part %1 is cut short").arg(qname));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Where the entries lie: the central directory read by hand, each record checked against its local
// header. Only what a plain zip holds is vouched for; anything else is left to libzip.

bool ZipReader::read_at(std::uint64_t offset, char* out, std::size_t size) const {
    if (!buffer_.isEmpty()) {
        // The size is compared with what remains after offset, so no sum can wrap. With 100 bytes
        // held, offset 90 and size 20, only 10 remain and the read is refused; nothing is ever
        // copied in part.
        if (offset > static_cast<std::uint64_t>(buffer_.size()) || size > static_cast<std::uint64_t>(buffer_.size()) - offset)
            return false;
        std::memcpy(out, buffer_.constData() + offset, size);
        return true;
    }
#ifdef Q_OS_UNIX
    if (fd_ < 0) return false;
    std::size_t got = 0;
    // pread may return less than asked for and may be interrupted by a signal, so it is repeated.
    // Reaching the end of the file before size bytes counts as failure, and out may then be partly
    // written.
    while (got < size) {
        const ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
#else
    return false;
#endif
}

const std::vector<ZipReader::RawEntry>& ZipReader::raw_entries() const {
    // The result is worked out once and kept, including one cut short by an early return below.
    // The reference is good until close() resets raw_ or the reader is moved.
    if (raw_) return *raw_;
    // One element per entry from the start, so the result always lines up with entries_. Elements
    // that the code below does not reach or accept are simply never marked copyable.
    raw_.emplace(entries_.size());
    std::vector<RawEntry>& raw = *raw_;
    std::uint64_t file_size = 0;
    if (!buffer_.isEmpty()) {
        file_size = static_cast<std::uint64_t>(buffer_.size());
    } else {
#ifdef Q_OS_UNIX
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return raw;
        file_size = static_cast<std::uint64_t>(st.st_size);
#else
        return raw;
#endif
    }
    // The end record: the last signature whose comment reaches exactly to the end of the file.
    const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(file_size, kEndSize + 0xffff));
    if (tail_size < kEndSize) return raw;
    std::string tail(tail_size, '\0');
    if (!read_at(file_size - tail_size, tail.data(), tail_size)) return raw;
    std::size_t end_at = std::string::npos;
    // Runs from the last place where 22 bytes still fit down to 0; a tail of 100 bytes starts at
    // 78. A signature at 70 counts only if its comment length is 8, since 70 + 22 + 8 = 100, which
    // rules out most chance matches.
    for (std::size_t i = tail_size - kEndSize + 1; i-- > 0;) {
        if (get32(tail.data() + i) == kEndSig && i + kEndSize + get16(tail.data() + i + 20) == tail_size) {
            end_at = i;
            break;
        }
    }
    if (end_at == std::string::npos) return raw;
    const char* end = tail.data() + end_at;
    const std::uint16_t count = get16(end + 10);
    const std::uint32_t cd_size = get32(end + 12);
    const std::uint32_t cd_offset = get32(end + 16);
    // A zip64 archive (or one that says it might be) is left to libzip.
    if (get16(end + 4) != 0 || get16(end + 6) != 0 || count == 0xffff || cd_size == 0xffffffff || cd_offset == 0xffffffff)
        return raw;
    // The zip64 locator is 20 bytes long and sits directly before the end record.
    if (end_at >= 20 && get32(end - 20) == kZip64LocatorSig) return raw;
    // The directory is walked in step with entries_, so the counts must agree. It must also end no
    // later than the end record, whose place in the file is file_size - tail_size + end_at. The
    // sum is made in 64 bits so that two large fields cannot wrap.
    if (count != entries_.size() || static_cast<std::uint64_t>(cd_offset) + cd_size > file_size - tail_size + end_at)
        return raw;
    std::string cd(cd_size, '\0');
    if (!read_at(cd_offset, cd.data(), cd.size())) return raw;
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (at + kCentralSize > cd.size() || get32(cd.data() + at) != kCentralSig) return raw;
        const char* r = cd.data() + at;
        // The fixed 46 bytes are followed by the name, the extra field and the comment, whose
        // lengths stand at 28, 30 and 32.
        const std::size_t record = kCentralSize + get16(r + 28) + get16(r + 30) + get16(r + 32);
        if (at + record > cd.size()) return raw;
        const std::uint16_t flags = get16(r + 8);
        const std::uint32_t csize = get32(r + 20);
        const std::uint32_t usize = get32(r + 24);
        const std::uint32_t offset = get32(r + 42);
        const std::string_view name(r + kCentralSize, get16(r + 28));
        RawEntry& e = raw[i];
        // The whole record is kept even when the entry is refused below, so a filled central does
        // not mean that it can be copied. at moves on before those tests, so that a skipped entry
        // does not upset the place of the next one.
        e.central.assign(r, record);
        at += record;
        if (csize == 0xffffffff || usize == 0xffffffff || offset == 0xffffffff || get16(r + 34) != 0) continue;
        if (name != entries_[i].name) continue;  // a name libzip converted
        char local[kLocalSize];
        if (!read_at(offset, local, kLocalSize) || get32(local) != kLocalSig) continue;
        if (get16(local + 26) != name.size()) continue;
        // The name and extra lengths come from the local header, as its extra field may differ
        // from the central one. The packed size comes from the central record, because a local
        // header with a data descriptor may hold 0. At offset 0 with a name of 5, no extra field
        // and 100 packed bytes, stop is 135.
        std::uint64_t stop = static_cast<std::uint64_t>(offset) + kLocalSize + get16(local + 26) + get16(local + 28) + csize;
        if (flags & 0x0008) {
            // The data descriptor after the data: with or without its signature.
            char sig[4];
            if (!read_at(stop, sig, 4)) continue;
            // The descriptor holds the checksum and two sizes of 4 bytes each, 12 in all, or 16
            // with a signature. The entry that stopped at 135 then ends at 151 or 147.
            stop += get32(sig) == kDescriptorSig ? 16 : 12;
        }
        // An entry that would run into the central directory is not vouched for. end is the offset
        // just past the last byte, so the entry takes end - start bytes.
        if (stop > cd_offset) continue;
        e.start = offset;
        e.end = stop;
        e.copyable = true;
    }
    return raw;
}

}  // namespace sorvik::platform::zipio

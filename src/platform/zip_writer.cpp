// Writing a zip archive straight into a file: entries copied from another archive as the ranges of
// its file that hold them (runs of them in one copy by the kernel), new entries deflated here, in
// pieces on several threads for a large one, and the central directory. Reading is zip_reader.cpp's.
// The copied entries come first in the file, in the order of their source, and the disk starts
// writing them at once; the new entries follow. The central directory lists every entry in the
// order it was added, which is the order readers see.
#include "platform/zip_archive.h"

#include "platform/atomic_file.h"
#include "platform/thread_share.h"
#include "platform/zip_format.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>
#include <utility>

namespace sorvik::platform::zipio {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Writing

struct ZipWriter::Item {
    // Each kind uses its own fields: Copy has from and index, Data has data and level, Deflated
    // has stream, Made has produce and level, LaterDeflated has later. MadeDeflated has produce
    // and compressed, with only the size and crc of stream filled in advance.
    enum class Kind { Copy, Data, Deflated, MadeDeflated, Made, LaterDeflated };
    Kind kind = Kind::Data;
    std::string name;
    const ZipReader* from = nullptr;
    std::int64_t index = -1;
    std::string data;
    Deflated stream;
    Producer produce;
    Later later;
    std::uint64_t compressed = 0;
    int level = 1;
};

namespace {

// The reference points into the vector and holds only until the next item is pushed, so each
// caller fills its item at once.
ZipWriter::Item& push_item(std::vector<ZipWriter::Item>& items, ZipWriter::Item::Kind kind, const std::string& name) {
    ZipWriter::Item& item = items.emplace_back();
    item.kind = kind;
    item.name = name;
    return item;
}

}  // namespace

ZipWriter::ZipWriter(QFileDevice& file) : file_(file) {}

ZipWriter::~ZipWriter() = default;

// The first failure is the one kept: a later one is often just its consequence and would hide the
// cause.
void ZipWriter::fail(const QString& message, int system_error) {
    if (error_.failure != ZipFailure::None) return;
    error_ = make(ZipFailure::Write, message);
    error_.system_error = system_error;
}

// Nothing is written yet. The address of the reader is kept, so the reader has to stay alive and
// in place until finish() is done with the item.
void ZipWriter::copy_entry(const ZipReader& from, std::int64_t index, const std::string& name) {
    Item& item = push_item(items_, Item::Kind::Copy, name);
    item.from = &from;
    item.index = index;
}

void ZipWriter::add(const std::string& name, std::string data, int level) {
    Item& item = push_item(items_, Item::Kind::Data, name);
    item.data = std::move(data);
    item.level = level;
}

void ZipWriter::add_deflated(const std::string& name, Deflated deflated) {
    Item& item = push_item(items_, Item::Kind::Deflated, name);
    item.stream = std::move(deflated);
}

// The producer runs only in finish(), which compares the length of what it makes with
// `compressed`. The uncompressed size and the crc go into the headers just as given here, so they
// must belong to the content the stream inflates to.
void ZipWriter::add_deflated(const std::string& name, Producer produce, std::uint64_t compressed, std::uint64_t size,
                             std::uint32_t crc) {
    Item& item = push_item(items_, Item::Kind::MadeDeflated, name);
    item.produce = std::move(produce);
    item.compressed = compressed;
    item.stream.size = size;
    item.stream.crc = crc;
}

void ZipWriter::add_deflated(const std::string& name, Later later) {
    Item& item = push_item(items_, Item::Kind::LaterDeflated, name);
    item.later = std::move(later);
}

void ZipWriter::add(const std::string& name, Producer produce, int level) {
    Item& item = push_item(items_, Item::Kind::Made, name);
    item.produce = std::move(produce);
    item.level = level;
}

// Writes in steps of at most 1 GiB: 2.5 GiB goes out as 1, 1 and 0.5. pos_ moves on after each
// written step and is where the offsets in the central directory come from, so bytes written past
// this method must be added to it by hand, as copy_range does.
bool ZipWriter::put(const char* data, std::size_t size) {
    while (size > 0) {
        const qint64 step = static_cast<qint64>(std::min<std::size_t>(size, std::size_t(1) << 30));
        int failure = 0;
        if (!write_fully(file_, data, step, &failure)) {
            fail(QStringLiteral("Cannot write the archive: %1").arg(file_.errorString()), failure);
            return false;
        }
        data += step;
        size -= static_cast<std::size_t>(step);
        pos_ += static_cast<std::uint64_t>(step);
    }
    return true;
}

bool ZipWriter::copy_range(const ZipReader& from, std::uint64_t offset, std::uint64_t size) {
    QElapsedTimer timer;
    timer.start();
    const std::uint64_t start_pos = pos_;
    std::uint64_t done = 0;
#ifdef Q_OS_LINUX
    // File to file in the kernel: the bytes never pass through the program.
    const int in = from.file_descriptor();
    // The kernel writes through the bare descriptor and knows nothing of bytes still in the buffer
    // of the QFileDevice, so these must be out first. If they cannot be flushed, the plain copy
    // below does the whole range.
    if (in >= 0 && flush_fully(file_)) {
        const int out = file_.handle();
        // With offsets of its own the call leaves the positions of both descriptors alone. That is
        // why file_ has to be moved by a seek afterwards, or the next put would write over the
        // copied bytes.
        loff_t off_in = static_cast<loff_t>(offset);
        loff_t off_out = static_cast<loff_t>(pos_);
        while (out >= 0 && done < size) {
            const ssize_t n = ::copy_file_range(in, &off_in, out, &off_out, static_cast<std::size_t>(size - done), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // not on these file systems (or not at all): the plain copy goes on
            done += static_cast<std::uint64_t>(n);
        }
        if (done > 0 && !file_.seek(static_cast<qint64>(pos_ + done))) {
            fail(QStringLiteral("Cannot write the archive: %1").arg(file_.errorString()), errno);
            return false;
        }
        // Only the part the kernel copied is added here; put adds the rest as the plain copy
        // writes it.
        pos_ += done;
    }
#endif
    std::string buffer;
    // Goes on at offset + done, so a kernel copy that stopped halfway is completed and not begun
    // again. After a full kernel copy the loop does not run.
    while (done < size) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 20));
        buffer.resize(step);
        if (!from.read_at(offset + done, buffer.data(), step)) {
            fail(QStringLiteral("Cannot write the archive: the source archive cannot be read"));
            return false;
        }
        if (!put(buffer)) return false;
        done += step;
    }
    copy_seconds_ += static_cast<double>(timer.nsecsElapsed()) / 1e9;
    copied_bytes_ += pos_ - start_pos;
    return true;
}

namespace {

// The local time of now as the zip format keeps it.
std::pair<std::uint16_t, std::uint16_t> dos_now() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The year has seven bits counted from 1980, so 1980 + 127 = 2107 is the last one that fits.
    const int year = std::clamp(d.year(), 1980, 2107);
    // Seconds are kept in steps of two, as five bits hold no more than 31: 13:45:31 becomes (13 <<
    // 11) | (45 << 5) | 15 = 28079 and reads back as 13:45:30.
    return {static_cast<std::uint16_t>((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2)),
            static_cast<std::uint16_t>(((year - 1980) << 9) | (d.month() << 5) | d.day())};
}

bool ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The fields local header and central record share, from "version needed" to the name length.
std::string common_fields(unsigned version_needed, const std::string& name, std::uint16_t method, std::uint32_t crc,
                          std::uint64_t csize, std::uint64_t usize, std::pair<std::uint16_t, std::uint16_t> time) {
    std::string s;
    put16(s, version_needed);
    put16(s, ascii(name) ? 0 : 0x0800);  // bit 11: the name is UTF-8
    put16(s, method);
    put16(s, time.first);
    put16(s, time.second);
    put32(s, crc);
    put32(s, static_cast<std::uint32_t>(csize));
    put32(s, static_cast<std::uint32_t>(usize));
    put16(s, static_cast<unsigned>(name.size()));
    return s;
}

}  // namespace

// Writes the local header and the data at pos_, and leaves the matching central record in `record`
// for finish() to collect. With `deflated` false, stream.data holds the content itself and the
// entry is marked as stored (method 0).
bool ZipWriter::write_new(const std::string& name, const Deflated& stream, bool deflated, std::string& record) {
    const std::uint16_t method = deflated ? 8 : 0;
    const unsigned version = deflated ? 20 : 10;
    const auto time = dos_now();
    const std::string fields = common_fields(version, name, method, stream.crc, stream.data.size(), stream.size, time);
    // The central record needs the place of the local header, so it is taken before put moves
    // pos_.
    const std::uint64_t offset = pos_;
    // The fields above are already cut to 16 and 32 bits, but nothing has been written from them
    // yet. The limit is 0xfffffffe because 0xffffffff in a size field means that the real value
    // stands in a zip64 record.
    if (name.size() > 0xffff || stream.data.size() > 0xfffffffeu || stream.size > 0xfffffffeu) {
        fail(QStringLiteral("The part %1 is too large for the archive").arg(QString::fromStdString(name)));
        return false;
    }
    std::string local;
    put32(local, kLocalSig);
    local += fields;
    put16(local, 0);  // extra field
    local += name;
    if (!put(local) || !put(stream.data)) return false;
    record.clear();
    put32(record, kCentralSig);
    put16(record, (3u << 8) | 30u);  // made on Unix by a zip 3.0 writer
    record += fields;
    put16(record, 0);  // extra field
    put16(record, 0);  // comment
    put16(record, 0);  // disk
    put16(record, 0);  // internal attributes
    put32(record, 0100644u << 16);  // a regular file, rw-r--r--
    put32(record, static_cast<std::uint32_t>(offset));
    record += name;
    ++count_;
    return true;
}

// The way for the copies that copyable turns down: the entry is read by its name and written like
// a new one, with a header made here and the time of now.
bool ZipWriter::copy_through_libzip(const Item& item, std::string& record) {
    // The stored bytes as libzip reads them (an entry of another method comes inflated, and is
    // deflated anew).
    ZipReader::Packed packed;
    if (ZipError e = item.from->read_packed(item.name, std::numeric_limits<std::int64_t>::max(), packed)) {
        // Set directly, since fail would record every failure as Write, and damage in the source
        // has to remain distinguishable from a failed write.
        error_ = e.failure == ZipFailure::Damaged
                     ? make(ZipFailure::Damaged, QStringLiteral("A part of the archive is damaged: %1").arg(e.message))
                     : make(ZipFailure::Write, QStringLiteral("Cannot copy the part %1: %2").arg(QString::fromStdString(item.name), e.message));
        return false;
    }
    Deflated stream;
    if (packed.ready) {
        if (!deflate_raw(packed.data, 6, stream)) {
            fail(QStringLiteral("Not enough memory to copy the part %1").arg(QString::fromStdString(item.name)));
            return false;
        }
        return write_new(item.name, stream, true, record);
    }
    // The bytes go over as they were stored, so the size and crc of the content come from `packed`
    // and are not worked out again.
    stream.size = packed.size;
    stream.crc = packed.crc;
    stream.data = std::move(packed.data);
    return write_new(item.name, stream, packed.deflated, record);
}

// A range copy takes the local header and the central record of the source unchanged, the name in
// them included, so an item under a different name does not qualify.
bool ZipWriter::copyable(const Item& item) const {
    if (item.kind != Item::Kind::Copy) return false;
    const auto& raw = item.from->raw_entries();
    // An index of -1 turns into the largest size_t here, so the one comparison with raw.size()
    // catches negative and too large values alike.
    const auto at = static_cast<std::size_t>(item.index);
    return at < raw.size() && raw[at].copyable && item.name == item.from->entries()[at].name;
}

bool ZipWriter::write_copies(std::vector<std::string>& records) {
    // In the order of the source file, so that entries lying one after the other there go in one
    // copy, whatever the order they were added in.
    std::vector<std::size_t> order;
    // `order` holds positions in items_, not entries, so that after sorting each record still
    // finds its slot.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (copyable(items_[i])) order.push_back(i);
    const auto start_of = [this](std::size_t i) {
        return items_[i].from->raw_entries()[static_cast<std::size_t>(items_[i].index)].start;
    };
    // std::less gives pointers to unrelated readers a consistent order, which a plain < does not
    // promise. Entries of one reader end up side by side, and an entry added twice keeps the order
    // of adding.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (items_[a].from != items_[b].from) return std::less<const ZipReader*>()(items_[a].from, items_[b].from);
        return start_of(a) < start_of(b);
    });
    // Each round copies one run of entries that touch in the source. With entries at 0-100,
    // 100-250 and 300-400, the first two go as one range of 250 bytes and the third, after the
    // gap, as a range of its own.
    for (std::size_t k = 0; k < order.size();) {
        const Item& item = items_[order[k]];
        const auto& raw = item.from->raw_entries();
        std::size_t last = k;
        while (last + 1 < order.size() && items_[order[last + 1]].from == item.from &&
               start_of(order[last + 1]) == raw[static_cast<std::size_t>(items_[order[last]].index)].end)
            ++last;
        const std::uint64_t from = raw[static_cast<std::size_t>(item.index)].start;
        const std::uint64_t to = raw[static_cast<std::size_t>(items_[order[last]].index)].end;
        const std::uint64_t base = pos_;
        if (!copy_range(*item.from, from, to - from)) return false;
        for (std::size_t j = k; j <= last; ++j) {
            const std::size_t i = order[j];
            const ZipReader::RawEntry& e = raw[static_cast<std::size_t>(items_[i].index)];
            // An entry keeps its distance from the start of the run: if the run began at 5000 in
            // the source and at 200 here, the entry from 5300 now starts at 500.
            const std::uint64_t offset = base + (e.start - from);
            if (offset > 0xfffffffeu) {
                fail(QStringLiteral("The archive would be larger than 4 GiB"));
                return false;
            }
            // The slot is that of the item, not of its place in the file, which keeps the
            // directory in the order of adding. The record stays as in the source but for the four
            // bytes at 42, the offset of the local header.
            records[i] = e.central;
            set32(records[i], 42, static_cast<std::uint32_t>(offset));
            ++count_;
        }
        k = last + 1;
    }
    start_writeback();
    return true;
}

void ZipWriter::start_writeback() {
#ifdef Q_OS_LINUX
    // Only a start: the caller's fsync still waits for every byte. What the disk writes now, while
    // the new entries are still being made, the fsync need not wait for later.
    if (pos_ > 0 && flush_fully(file_) && file_.handle() >= 0)
        ::sync_file_range(file_.handle(), 0, static_cast<off64_t>(pos_), SYNC_FILE_RANGE_WRITE);
#endif
}

// Does all the writing: first the range copies, then the other items in the order of adding, then
// the central directory and the end record. The first failure stops it and leaves a partial file
// behind. Success ends with a flush, not an fsync, which is left to the caller.
bool ZipWriter::finish() {
    if (!ok()) return false;
    std::vector<std::string> records(items_.size());  // the central record of each item
    if (!write_copies(records)) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        std::string& record = records[i];
        switch (item.kind) {
        case Item::Kind::Copy:
            // A copyable item already has its data in the file and its record filled by
            // write_copies; just the others are still to be written.
            if (!copyable(item) && !copy_through_libzip(item, record)) return false;
            break;
        case Item::Kind::Data: {
            Deflated stream;
            if (!deflate_raw(item.data, item.level, stream)) {
                fail(QStringLiteral("Not enough memory to write the part %1").arg(QString::fromStdString(item.name)));
                return false;
            }
            // The swap gives the memory back, where clear() may keep it, so the content is not
            // held beside its stream during the write.
            std::string().swap(item.data);
            if (!write_new(item.name, stream, true, record)) return false;
            break;
        }
        case Item::Kind::Deflated:
            if (!write_new(item.name, item.stream, true, record)) return false;
            std::string().swap(item.stream.data);
            break;
        case Item::Kind::LaterDeflated: {
            QString why;
            Deflated stream;
            if (!item.later(stream, why)) {
                fail(QStringLiteral("Cannot write the archive: %1").arg(why.isEmpty() ? QStringLiteral("a part cannot be made") : why));
                return false;
            }
            if (!write_new(item.name, stream, true, record)) return false;
            break;
        }
        case Item::Kind::MadeDeflated:
        case Item::Kind::Made: {
            QString why;
            std::string made;
            bool produced = false;
            // Running out of memory in a producer becomes an ordinary failure of the archive with
            // a message.
            try {
                produced = item.produce(made, why);
            } catch (const std::bad_alloc&) {
                why = QStringLiteral("not enough memory");
            }
            if (!produced) {
                fail(QStringLiteral("Cannot write the archive: %1").arg(why.isEmpty() ? QStringLiteral("a part cannot be made") : why));
                return false;
            }
            Deflated stream;
            if (item.kind == Item::Kind::MadeDeflated) {
                // The length is the one promise of add_deflated that can be checked without
                // inflating the stream.
                if (made.size() != item.compressed) {
                    fail(QStringLiteral("Cannot write the archive: the part %1 came out at another size")
                             .arg(QString::fromStdString(item.name)));
                    return false;
                }
                stream.data = std::move(made);
                stream.size = item.stream.size;
                stream.crc = item.stream.crc;
            } else if (!deflate_raw(made, item.level, stream)) {
                fail(QStringLiteral("Not enough memory to write the part %1").arg(QString::fromStdString(item.name)));
                return false;
            }
            if (!write_new(item.name, stream, true, record)) return false;
            break;
        }
        }
    }
    // The records are joined in the order of items_, whatever order the data has in the file, and
    // each is freed once it is appended.
    for (std::string& r : records) {
        central_ += r;
        std::string().swap(r);
    }
    // Checked before the directory is written. An entry count of 0xffff, like an offset or size of
    // 0xffffffff, would send readers to a zip64 record, so the largest values allowed are one
    // less.
    if (count_ > 0xfffe || pos_ > 0xfffffffeu || central_.size() > 0xfffffffeu) {
        fail(QStringLiteral("The archive would be larger than the zip format allows without zip64"));
        return false;
    }
    std::string end;
    put32(end, kEndSig);
    put16(end, 0);
    put16(end, 0);
    // Written twice: the entries on this disk and those in the whole archive, which are the same
    // for an archive in one file.
    put16(end, static_cast<unsigned>(count_));
    put16(end, static_cast<unsigned>(count_));
    put32(end, static_cast<std::uint32_t>(central_.size()));
    // pos_ is still the end of the last entry and so the start of the directory. The end record
    // must therefore be built before put(central_) moves it.
    put32(end, static_cast<std::uint32_t>(pos_));
    put16(end, 0);
    if (!put(central_) || !put(end)) return false;
    int failure = 0;
    if (!flush_fully(file_, &failure)) {
        fail(QStringLiteral("Cannot write the archive: %1").arg(file_.errorString()), failure);
        return false;
    }
    items_.clear();
    return true;
}

namespace {

// Deflates `in` as one piece of a stream: primed with `dictionary` (what comes before it), ending
// on a byte boundary (Z_SYNC_FLUSH) unless it is the last piece (Z_FINISH).
bool deflate_piece(std::string_view in, std::string_view dictionary, int level, bool last, std::string& out) {
    z_stream zs{};
    // Negative window bits make a raw deflate stream, without the zlib header and checksum, which
    // is what a zip entry holds.
    if (deflateInit2(&zs, std::clamp(level, 1, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    if (!dictionary.empty() &&
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size())) != Z_OK) {
        deflateEnd(&zs);
        return false;
    }
    // The stream grows as it is made, from a guess of a quarter of the content (spreadsheet XML
    // deflates about five times), so only what it needs is ever touched; several sheets are
    // deflated at once.
    constexpr uInt kPiece = 64 * 1024;
    bool done = false;
    // Growing the output may throw, and deflateEnd must still run after that to free the state of
    // zlib.
    try {
        std::vector<Bytef> piece(kPiece);
        out.reserve(in.size() / 4 + kPiece);
        const char* at = in.data();
        std::size_t in_left = in.size();
        int rc = Z_OK;
        // The loop body runs at least once, so empty input still yields the flush or the final
        // block that ends the piece.
        do {
            // avail_in is a 32-bit count, so larger input is fed in chunks of 1 GiB, and only the
            // last chunk carries the closing flush.
            const uInt chunk = static_cast<uInt>(std::min<std::size_t>(in_left, 1u << 30));
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(at));
            zs.avail_in = chunk;
            at += chunk;
            in_left -= chunk;
            const int flush = in_left > 0 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            do {
                zs.next_out = piece.data();
                zs.avail_out = kPiece;
                rc = deflate(&zs, flush);
                if (rc == Z_STREAM_ERROR) break;
                out.append(reinterpret_cast<const char*>(piece.data()), kPiece - zs.avail_out);
            } while (zs.avail_out == 0);
        } while (in_left > 0 && rc != Z_STREAM_ERROR);
        // Z_BUF_ERROR is no failure here: when the output ended exactly at the edge of the buffer,
        // the loop calls deflate once more, and it reports that nothing was left to do. The last
        // piece must reach Z_STREAM_END, or the stream has no end.
        done = last ? rc == Z_STREAM_END : rc == Z_OK || rc == Z_BUF_ERROR;
    } catch (const std::bad_alloc&) {
        done = false;
    }
    deflateEnd(&zs);
    return done;
}

}  // namespace

// The crc and size in `out` are those of the uncompressed content. The number of threads is an
// upper limit, and changing it can change the compressed bytes but not what they inflate to.
bool deflate_raw(std::string_view in, int level, ZipWriter::Deflated& out, int threads) {
    out = {};
    out.size = in.size();
    // Pieces of at least 256 KiB: below that the priming and the flush cost more than they win.
    constexpr std::size_t kMinPiece = 256 * 1024;
    constexpr std::size_t kWindow = 32 * 1024;
    // 1 MiB with 8 threads gives 4 pieces, 10 MiB with 3 threads gives 3, and 100 KiB gives 0,
    // which is raised to 1.
    const std::size_t pieces =
        threads > 1 ? std::clamp<std::size_t>(in.size() / kMinPiece, 1, static_cast<std::size_t>(threads)) : 1;
    if (pieces == 1) {
        out.crc = crc_of(in.data(), in.size());
        if (!deflate_piece(in, {}, level, true, out.data)) return false;
        // Every changed sheet's stream may wait in memory until the archive is written.
        out.data.shrink_to_fit();
        return true;
    }
    // Rounded up so that the pieces cover everything: 1,000,001 bytes in 3 pieces make two of
    // 333,334 and a last one of 333,333.
    const std::size_t each = (in.size() + pieces - 1) / pieces;
    std::vector<DeflatedPiece> made(pieces);
    std::atomic<bool> failed{false};
    auto work = [&](std::size_t k) {
        const std::size_t from = k * each;
        const std::string_view piece = in.substr(from, std::min(each, in.size() - from));
        // Up to 32 KiB just before the piece, as far back as deflate can refer, so that cutting
        // the content costs little compression. The first piece has nothing before it and gets an
        // empty view.
        const std::string_view dictionary = in.substr(from - std::min(from, kWindow), std::min(from, kWindow));
        // Each call writes to its own slot of `made`; the flag is shared by the threads and is
        // therefore atomic.
        if (!deflate_middle_piece(piece, level, made[k], dictionary)) failed = true;
    };
    run_on_threads(pieces, work);
    if (failed) return false;
    // The pieces are all middle ones without an end, so the empty tail supplies the final block.
    return join_pieces({}, made, {}, level, out);
}

// ---------------------------------------------------------------------------------------------
// A stream joined from pieces deflated apart

bool deflate_middle_piece(std::string_view in, int level, DeflatedPiece& out, std::string_view dictionary) {
    out.size = in.size();
    out.crc = crc_of(in.data(), in.size());
    out.data.clear();
    // Never the last piece, so that more can follow it. If a dictionary was given, the result
    // inflates correctly only right after those same bytes, because it may refer back to them.
    return deflate_piece(in, dictionary, level, false, out.data);
}

// Strings the pieces together in the order head, middle, tail. The data of the middle pieces is
// used up: their strings are empty after a success.
bool join_pieces(std::string_view head, std::vector<DeflatedPiece>& middle, std::string_view tail, int level,
                 ZipWriter::Deflated& out) {
    out = {};
    try {
        std::string head_out, tail_out;
        // An empty head can be left out, but the tail is deflated even when empty, since its final
        // block closes the stream.
        if (!head.empty() && !deflate_piece(head, {}, level, false, head_out)) return false;
        if (!deflate_piece(tail, {}, level, true, tail_out)) return false;
        std::uint32_t crc = crc_of(head.data(), head.size());
        std::uint64_t size = head.size();
        const auto follow = [&](std::uint32_t c, std::uint64_t n) {
            // crc32_combine works from the two checksums and the length of the second part, so the
            // content of the middle pieces is not needed here. The parts must be followed in the
            // order in which they are joined.
            crc = static_cast<std::uint32_t>(crc32_combine(crc, c, static_cast<z_off_t>(n)));
            size += n;
        };
        std::size_t total = head_out.size() + tail_out.size();
        for (const DeflatedPiece& p : middle) {
            total += p.data.size();
            follow(p.crc, p.size);
        }
        follow(crc_of(tail.data(), tail.size()), tail.size());
        out.data.reserve(total);
        out.data += head_out;
        for (DeflatedPiece& p : middle) {
            out.data += p.data;
            // Freed as soon as it is appended, so that the pieces and the joined stream are not
            // both held in full.
            std::string().swap(p.data);
        }
        out.data += tail_out;
        out.size = size;
        out.crc = crc;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace sorvik::platform::zipio

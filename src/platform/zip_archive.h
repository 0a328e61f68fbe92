// The zip layer of the .xlsx layer: a read-only archive on libzip whose entries are read with size
// limits, and an archive written straight into a file from copied and new entries. The writer is
// our own: an entry copied from another archive is one range of that file (its local header, its
// stored bytes and any data descriptor, byte for byte), so runs of unchanged entries are copied
// by the kernel without passing through the program.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_source;
struct zip_error;
class QFileDevice;

namespace sorvik::platform::zipio {

enum class ZipFailure { None, FileNotFound, NotAZip, Damaged, TooLarge, Missing, Write };

struct ZipError {
    ZipFailure failure = ZipFailure::None;
    QString message;
    int system_error = 0;  // errno of the system call that failed, 0 when none is known
    explicit operator bool() const { return failure != ZipFailure::None; }
};

struct EntryInfo {
    std::string name;
    std::uint64_t size = 0;             // declared uncompressed size
    std::uint64_t compressed_size = 0;
    std::uint32_t crc = 0;              // CRC-32 of the content, as the central directory gives it
};

class ZipReader {
public:
    ZipReader() = default;
    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // Opens read-only. Refuses a file above max_package_bytes, an archive whose declared sizes add up
    // above max_package_bytes, and inconsistent archives.
    ZipError open(const QString& path, std::int64_t max_package_bytes);
    // The same for an archive held in memory (a download): nothing touches the disk.
    ZipError open_buffer(const QByteArray& bytes, std::int64_t max_package_bytes);
    void close();
    // Closes `reader` on a thread of its own, soon. The last close of a file that a save has
    // replaced is when the kernel frees its pages and blocks, which the save need not wait for.
    static void close_later(ZipReader&& reader);
    bool is_open() const { return za_ != nullptr; }
    ::zip* handle() const { return za_; }

    const std::vector<EntryInfo>& entries() const { return entries_; }

    // Where an entry lies in the archive's bytes, for a copy of it as it stands: from its local
    // header to the end of its data (with the data descriptor when it has one), and its record
    // in the central directory. `copyable` is false for what this cannot vouch for (a zip64
    // archive or entry, a name libzip converted, a local header that does not match); such an
    // entry is copied through libzip instead.
    struct RawEntry {
        bool copyable = false;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::string central;  // the record's bytes, its offset field as in this archive
    };
    // Read from the central directory on first use, on the thread that owns the reader.
    const std::vector<RawEntry>& raw_entries() const;
    // Reads `size` bytes at `offset` of the archive (from the open file or the bytes in memory).
    bool read_at(std::uint64_t offset, char* out, std::size_t size) const;
    // The descriptor of the open file, for in-kernel copies; -1 when the archive is in memory.
    int file_descriptor() const { return fd_; }
    // Index of the entry with this name (exact first, then ignoring ASCII case); -1 when absent.
    std::int64_t find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) >= 0; }

    // Reads one entry whole. The declared size must not pass max_bytes, and the data must not
    // inflate beyond the declared size (so a lying header cannot make the read unbounded).
    ZipError read(const std::string& name, std::int64_t max_bytes, std::string& out) const;

    // The same in two steps: read_packed() takes the entry's stored bytes out of the archive (on the
    // thread that owns this reader), unpack() inflates them and needs nothing else, so several
    // entries can be unpacked on other threads at once.
    struct Packed {
        QString name;
        std::string data;         // deflated bytes, or the content itself when `ready`
        bool ready = false;
        bool deflated = false;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;   // declared
    };
    ZipError read_packed(const std::string& name, std::int64_t max_bytes, Packed& out) const;
    static ZipError unpack(Packed& packed, std::string& out);
    // Inflates in steps, handing each piece to `sink` (which may stop the read by returning false;
    // the result is then a Damaged error carrying `stop_message`). The same checks as unpack():
    // exactly the declared size, and the checksum once all of it has passed.
    static ZipError unpack_in_steps(Packed& packed, const std::function<bool(const char*, std::size_t)>& sink,
                                    const QString& stop_message = {});
    // read_packed() and unpack_in_steps() at once, on the thread that owns this reader: a deflated
    // entry is read from the archive as it inflates, so its stored bytes are never held whole.
    ZipError read_in_steps(const std::string& name, std::int64_t max_bytes,
                           const std::function<bool(const char*, std::size_t)>& sink) const;

private:
    static ZipError open_failure(int code, const QString& what);
    ZipError index_entries(::zip* za, std::int64_t max_package_bytes);
    // Opens the archive over `src` (which it takes) and indexes it; ends `error` either way.
    ZipError open_source(::zip_source* src, ::zip_error* error, const QString& what, std::int64_t max_package_bytes);

    ::zip* za_ = nullptr;
    int fd_ = -1;  // the open file libzip reads (a copy of its descriptor)
    std::vector<EntryInfo> entries_;
    mutable std::optional<std::vector<RawEntry>> raw_;
    std::unordered_map<std::string, std::int64_t> exact_;
    std::unordered_map<std::string, std::int64_t> folded_;
    QByteArray buffer_;  // the archive's bytes when it was opened from memory
};

// Writes a new archive into an open, empty file (the caller's temporary file). Nothing is written
// before finish(); finish() then writes the entries one after another: copied entries as the
// ranges of the source archive that hold them, new ones deflated as they go, so at most one new
// part is in memory at a time. The archive is a plain zip (no zip64): the workbook limits keep it
// far below 4 GiB and 65,535 entries, and finish() refuses what would pass them.
class ZipWriter {
public:
    // Makes an entry's content when finish() comes to it; the content is dropped once written.
    // Returns false (with a message) when it cannot.
    using Producer = std::function<bool(std::string& out, QString& error)>;

    explicit ZipWriter(QFileDevice& file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool ok() const { return error_.failure == ZipFailure::None; }
    const ZipError& error() const { return error_; }

    // Copies an entry of `from` as it stands (no inflate, no deflate). `from` must stay open until
    // finish().
    void copy_entry(const ZipReader& from, std::int64_t index, const std::string& name);
    // Adds new content, deflated at `level`.
    void add(const std::string& name, std::string data, int level);
    // Content deflated beforehand (deflate_raw), written as it is.
    struct Deflated {
        std::string data;       // a raw deflate stream
        std::uint64_t size = 0;  // of the content before deflating
        std::uint32_t crc = 0;   // CRC-32 of that content
    };
    void add_deflated(const std::string& name, Deflated deflated);
    // A deflated stream of `compressed` bytes that `produce` gives when the archive comes to it
    // (and that is let go once written), for `size` bytes of content with checksum `crc`.
    void add_deflated(const std::string& name, Producer produce, std::uint64_t compressed, std::uint64_t size,
                      std::uint32_t crc);
    void add(const std::string& name, Producer produce, int level);
    // A deflated stream that `later` gives when the archive comes to it, after the copied entries
    // (which are written first): it may still be being made meanwhile. Returns false (with a
    // message) when it cannot.
    using Later = std::function<bool(Deflated& out, QString& error)>;
    void add_deflated(const std::string& name, Later later);
    // Writes the archive into the file: the copied entries first, then the others, each in the
    // order added; the central directory lists them all in the order added. On failure the
    // file's content is undefined (the caller throws it away).
    bool finish();

    // What finish() spent on copying the entries of other archives (seconds), and how many bytes.
    double copy_seconds() const { return copy_seconds_; }
    std::uint64_t copied_bytes() const { return copied_bytes_; }

    struct Item;

private:
    void fail(const QString& message, int system_error = 0);
    bool put(const char* data, std::size_t size);
    bool put(const std::string& bytes) { return put(bytes.data(), bytes.size()); }
    bool copy_range(const ZipReader& from, std::uint64_t offset, std::uint64_t size);
    bool write_new(const std::string& name, const Deflated& stream, bool deflated, std::string& record);
    bool copy_through_libzip(const Item& item, std::string& record);
    bool copyable(const Item& item) const;
    bool write_copies(std::vector<std::string>& records);
    void start_writeback();
    QFileDevice& file_;
    std::vector<Item> items_;
    std::string central_;
    std::uint64_t pos_ = 0;
    std::uint64_t count_ = 0;
    double copy_seconds_ = 0;
    std::uint64_t copied_bytes_ = 0;
    ZipError error_;
};

// Deflates `in` at `level` (1..9) into a raw stream for ZipWriter::add_deflated, with its size and
// CRC-32. It needs nothing else, so several entries can be deflated on different threads at once.
// With `threads` above 1 a large input is cut into pieces deflated on that many threads at once
// and joined into one stream (each piece primed with the 32 KiB before it, so the stream is about
// as small). False when it could not (memory).
bool deflate_raw(std::string_view in, int level, ZipWriter::Deflated& out, int threads = 1);

// A raw deflate stream for ZipWriter::add_deflated put together from pieces deflated apart, on
// different threads at once or one after another while the content is still being written. The
// content is a head, the middle pieces in their order and a tail; the head and the tail are
// deflated by join_pieces, so that a writer may put in front what it learns from the middle (a
// sheet's extent).
struct DeflatedPiece {
    std::string data;        // ends on a byte boundary and refers to nothing before the piece but its dictionary
    std::uint64_t size = 0;  // of the content
    std::uint32_t crc = 0;   // CRC-32 of the content
};
// Deflates `in` as such a piece, primed with `dictionary` when one is given: that must be the
// content just before the piece (its last 32 KiB count). False when it could not (memory).
bool deflate_middle_piece(std::string_view in, int level, DeflatedPiece& out, std::string_view dictionary = {});
// The stream of head + the pieces + tail; the pieces are let go as they are joined. False when it
// could not be made (memory).
bool join_pieces(std::string_view head, std::vector<DeflatedPiece>& middle, std::string_view tail, int level,
                 ZipWriter::Deflated& out);

}  // namespace sorvik::platform::zipio

// Thin RAII wrappers over libzip for the .xlsx layer: a read-only archive whose entries are read with
// size limits, and an archive assembled in memory from copied and new entries.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;
struct zip_source;

namespace sorvik::platform::zipio {

enum class ZipFailure { None, FileNotFound, NotAZip, Damaged, TooLarge, Missing, Write };

struct ZipError {
    ZipFailure failure = ZipFailure::None;
    QString message;
    explicit operator bool() const { return failure != ZipFailure::None; }
};

struct EntryInfo {
    std::string name;
    std::uint64_t size = 0;             // declared uncompressed size
    std::uint64_t compressed_size = 0;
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
    void close();
    bool is_open() const { return za_ != nullptr; }
    ::zip* handle() const { return za_; }

    const std::vector<EntryInfo>& entries() const { return entries_; }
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

private:
    ::zip* za_ = nullptr;
    std::vector<EntryInfo> entries_;
    std::unordered_map<std::string, std::int64_t> exact_;
    std::unordered_map<std::string, std::int64_t> folded_;
};

// Assembles a new archive in memory.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool ok() const { return error_.failure == ZipFailure::None; }
    const ZipError& error() const { return error_; }

    // Copies an entry of `from` as its compressed bytes (no inflate, no deflate).
    void copy_entry(const ZipReader& from, std::int64_t index, const std::string& name);
    // Adds new content, deflated at `level`.
    void add(const std::string& name, std::string data, int level);
    // Finishes the archive and gives its bytes.
    bool finish(std::string& out);

private:
    void fail(const QString& message);
    ::zip_source* buffer_ = nullptr;
    ::zip* za_ = nullptr;
    std::vector<std::unique_ptr<std::string>> owned_;  // data of added entries lives until finish()
    ZipError error_;
};

}  // namespace sorvik::platform::zipio

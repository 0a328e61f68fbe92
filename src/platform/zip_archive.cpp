#include "platform/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

namespace sorvik::platform::zipio {

namespace {

std::string fold_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

QString zip_error_text(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

ZipError make(ZipFailure failure, const QString& message) { return ZipError{failure, message}; }

}  // namespace

ZipReader::ZipReader(ZipReader&& other) noexcept
    : za_(std::exchange(other.za_, nullptr)),
      entries_(std::move(other.entries_)),
      exact_(std::move(other.exact_)),
      folded_(std::move(other.folded_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        close();
        za_ = std::exchange(other.za_, nullptr);
        entries_ = std::move(other.entries_);
        exact_ = std::move(other.exact_);
        folded_ = std::move(other.folded_);
    }
    return *this;
}

ZipReader::~ZipReader() { close(); }

void ZipReader::close() {
    if (za_) zip_discard(za_);
    za_ = nullptr;
    entries_.clear();
    exact_.clear();
    folded_.clear();
}

ZipError ZipReader::open(const QString& path, std::int64_t max_package_bytes) {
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
    zip_t* za = zip_open(native.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zip_error_text(&error);
        zip_error_fini(&error);
        switch (code) {
        case ZIP_ER_NOENT:
        case ZIP_ER_OPEN:
            return make(ZipFailure::FileNotFound, QStringLiteral("Cannot open %1: %2").arg(path, text));
        case ZIP_ER_MEMORY:
            return make(ZipFailure::TooLarge, QStringLiteral("The zip archive cannot be read: %1").arg(text));
        default:
            return make(ZipFailure::Damaged,
                        QStringLiteral("The zip archive is damaged or truncated: %1").arg(text));
        }
    }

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
        e.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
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
        exact_.emplace(entries_[i].name, static_cast<std::int64_t>(i));
        folded_.emplace(fold_ascii(entries_[i].name), static_cast<std::int64_t>(i));
    }
    return {};
}

std::int64_t ZipReader::find(const std::string& name) const {
    if (auto it = exact_.find(name); it != exact_.end()) return it->second;
    if (auto it = folded_.find(fold_ascii(name)); it != folded_.end()) return it->second;
    return -1;
}

ZipError ZipReader::read(const std::string& name, std::int64_t max_bytes, std::string& out) const {
    Packed packed;
    if (ZipError e = read_packed(name, max_bytes, packed)) {
        out.clear();
        return e;
    }
    return unpack(packed, out);
}

ZipError ZipReader::read_packed(const std::string& name, std::int64_t max_bytes, Packed& out) const {
    out = Packed{};
    const std::int64_t index = find(name);
    if (!za_ || index < 0)
        return make(ZipFailure::Missing, QStringLiteral("The part %1 is missing").arg(QString::fromStdString(name)));
    const EntryInfo& e = entries_[static_cast<std::size_t>(index)];
    const QString qname = QString::fromStdString(e.name);
    out.name = qname;
    out.size = e.size;
    if (e.size > static_cast<std::uint64_t>(max_bytes))
        return make(ZipFailure::TooLarge,
                    QStringLiteral("The part %1 is larger than %2 bytes").arg(qname).arg(max_bytes));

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
        zip_file_t* file = zip_fopen_index(za_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
        if (!file)
            return make(ZipFailure::Damaged, QStringLiteral("The part %1 cannot be opened: %2")
                                                 .arg(qname, QString::fromUtf8(zip_strerror(za_))));
        out.data.resize(static_cast<std::size_t>(st.comp_size));
        std::size_t got = 0;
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
        if (zip_fread(file, &extra, 1) != 0)
            result = make(ZipFailure::Damaged,
                          QStringLiteral("The part %1 does not match its declared size").arg(qname));
    }
    zip_fclose(file);
    if (result) out.data.clear();
    out.ready = !result;
    return result;
}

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
        if (overflow)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not match its declared size").arg(qname));
        else if (rc != Z_STREAM_END)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 does not inflate").arg(qname));
        else if (out_pos != declared)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 is shorter than its declared size").arg(qname));
        packed.data.clear();
        packed.data.shrink_to_fit();
    }
    if (!result) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (std::size_t pos = 0; pos < out.size();) {
            const std::size_t step = std::min<std::size_t>(out.size() - pos, 1u << 30);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + pos), static_cast<uInt>(step));
            pos += step;
        }
        if (crc != packed.crc)
            result = make(ZipFailure::Damaged, QStringLiteral("The part %1 fails its checksum").arg(qname));
    }
    if (result) out.clear();
    return result;
}

// ---------------------------------------------------------------------------------------------

ZipWriter::ZipWriter() {
    zip_error_t error;
    zip_error_init(&error);
    buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer_) {
        fail(QStringLiteral("Cannot create an archive in memory: %1").arg(zip_error_text(&error)));
        zip_error_fini(&error);
        return;
    }
    zip_source_keep(buffer_);  // stays ours after zip_close
    za_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
    if (!za_) {
        fail(QStringLiteral("Cannot create an archive in memory: %1").arg(zip_error_text(&error)));
        zip_source_free(buffer_);
        buffer_ = nullptr;
    }
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter() {
    if (za_) zip_discard(za_);
    if (buffer_) zip_source_free(buffer_);
}

void ZipWriter::fail(const QString& message) {
    if (error_.failure == ZipFailure::None) error_ = make(ZipFailure::Write, message);
}

void ZipWriter::copy_entry(const ZipReader& from, std::int64_t index, const std::string& name) {
    if (!ok()) return;
    zip_source_t* src = zip_source_zip(za_, from.handle(), static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED, 0, -1);
    if (!src) {
        fail(QStringLiteral("Cannot copy the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
        return;
    }
    if (zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        fail(QStringLiteral("Cannot copy the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
    }
}

void ZipWriter::add(const std::string& name, std::string data, int level) {
    if (!ok()) return;
    owned_.push_back(std::make_unique<std::string>(std::move(data)));
    const std::string& bytes = *owned_.back();
    zip_source_t* src = zip_source_buffer(za_, bytes.data(), bytes.size(), 0);
    if (!src) {
        fail(QStringLiteral("Cannot add the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
        return;
    }
    const zip_int64_t index = zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        fail(QStringLiteral("Cannot add the part %1: %2").arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(za_))));
        return;
    }
    if (zip_set_file_compression(za_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::clamp(level, 1, 9))) != 0)
        fail(QStringLiteral("Cannot set the compression of %1").arg(QString::fromStdString(name)));
}

bool ZipWriter::finish(std::string& out) {
    out.clear();
    if (!ok()) return false;
    if (zip_close(za_) != 0) {
        fail(QStringLiteral("Cannot assemble the archive: %1").arg(QString::fromUtf8(zip_strerror(za_))));
        return false;  // za_ is still ours; the destructor discards it
    }
    za_ = nullptr;
    owned_.clear();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer_) != 0) {
        fail(QStringLiteral("Cannot read the assembled archive"));
        return false;
    }
    out.resize(static_cast<std::size_t>(st.size));
    std::size_t got = 0;
    while (got < out.size()) {
        const zip_int64_t n = zip_source_read(buffer_, out.data() + got, out.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    zip_source_close(buffer_);
    if (got != out.size()) {
        out.clear();
        fail(QStringLiteral("Cannot read the assembled archive"));
        return false;
    }
    return true;
}

}  // namespace sorvik::platform::zipio

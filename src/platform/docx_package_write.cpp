// Writing a .docx package: every part the document did not change copied as its stored bytes,
// the rewritten parts (a large body deflated beforehand, docx_body_deflate.cpp) added, and the
// package put in place of the target atomically.
#include "platform/docx_parts.h"
#include "platform/atomic_file.h"

#include <zip.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sorvik::platform::docx::detail {

namespace {

// A libzip source of a stream deflated beforehand: its state tells libzip the method, both sizes
// and the checksum, so the bytes are written as they are, neither inflated nor deflated again.
struct DeflatedSource {
    const Chunks* chunks = nullptr;
    std::size_t part = 0;
    std::size_t offset = 0;
    zip_error_t error{};
};

zip_int64_t deflated_source_call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<DeflatedSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        s->part = 0;
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t given = 0;
        auto* to = static_cast<char*>(data);
        while (given < length && s->part < s->chunks->parts.size()) {
            const std::string& p = s->chunks->parts[s->part];
            const std::size_t n = std::min<std::size_t>(p.size() - s->offset, length - given);
            std::memcpy(to + given, p.data() + s->offset, n);
            given += n;
            s->offset += n;
            if (s->offset == p.size()) {
                ++s->part;
                s->offset = 0;
            }
        }
        return static_cast<zip_int64_t>(given);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&s->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        std::uint64_t stored = 0;
        for (const std::string& p : s->chunks->parts) stored += p.size();
        st->size = s->chunks->size;
        st->comp_size = stored;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->chunks->crc;
        st->encryption_method = ZIP_EM_NONE;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// The chunks must live until the archive is closed.
zip_source_t* deflated_source(zip_t* archive, const Chunks& chunks) {
    auto* state = new DeflatedSource;
    state->chunks = &chunks;
    zip_error_init(&state->error);
    zip_source_t* s = zip_source_function(archive, deflated_source_call, state);
    if (!s) {
        zip_error_fini(&state->error);
        delete state;
    }
    return s;
}

// The package being written, in memory: the parts added or copied, each failure thrown with
// libzip's reason after the archive is let go, and its bytes once it is closed.
class PackageWriter {
public:
    PackageWriter() {
        zip_error_t err;
        zip_error_init(&err);
        out_src_ = zip_source_buffer_create(nullptr, 0, 0, &err);
        if (!out_src_) throw DocxError(QStringLiteral("cannot create the package in memory"));
        zip_source_keep(out_src_);
        out_ = zip_open_from_source(out_src_, ZIP_TRUNCATE, &err);
        if (!out_) {
            zip_source_free(out_src_);
            zip_error_fini(&err);
            throw DocxError(QStringLiteral("cannot create the package in memory"));
        }
        zip_error_fini(&err);
    }

    [[noreturn]] void fail(const QString& what) {
        const QString why = QString::fromUtf8(zip_strerror(out_));
        zip_discard(out_);
        zip_source_free(out_src_);
        throw DocxError(QStringLiteral("%1: %2").arg(what, why));
    }

    // A rewritten part. A stream deflated beforehand is stored as it is; the rest is deflated here.
    void add_bytes(const QString& name, Chunks data) {
        const bool deflated = data.deflated;
        keep_.push_back(std::make_unique<Chunks>(std::move(data)));
        zip_source_t* s = deflated ? deflated_source(out_, *keep_.back()) : nullptr;
        if (!deflated) {
            std::vector<zip_buffer_fragment_t> fragments;
            for (std::string& part : keep_.back()->parts)
                fragments.push_back({reinterpret_cast<zip_uint8_t*>(part.data()), part.size()});
            s = zip_source_buffer_fragment(out_, fragments.data(), fragments.size(), 0);
        }
        if (!s) fail("cannot add " + name);
        const zip_int64_t idx = zip_file_add(out_, to_utf8(name).c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(s);
            fail("cannot add " + name);
        }
        if (!deflated) zip_set_file_compression(out_, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kDeflateLevel);
    }

    void add_directory(const QString& name) {
        if (zip_dir_add(out_, to_utf8(name).c_str(), ZIP_FL_ENC_UTF_8) < 0) fail("cannot add " + name);
    }

    // A part of the source copied as stored: the compressed bytes, unchanged.
    void copy_entry(zip_t* source, const SourceEntry& e) {
        zip_source_t* s = zip_source_zip(out_, source, e.index, 0, 0, -1);
        if (!s) fail("cannot copy " + e.name);
        const zip_int64_t idx = zip_file_add(out_, to_utf8(e.name).c_str(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            fail("cannot copy " + e.name);
        }
        // A stored entry would otherwise be deflated on the way.
        if (e.method == ZIP_CM_STORE) zip_set_file_compression(out_, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }

    // Closes the archive and reads its bytes back.
    QByteArray finish() {
        if (zip_close(out_) != 0) fail("cannot write the package");
        QByteArray result;
        if (zip_source_open(out_src_) != 0) {
            zip_source_free(out_src_);
            throw DocxError(QStringLiteral("cannot read back the package"));
        }
        char buf[65536];
        for (;;) {
            const zip_int64_t n = zip_source_read(out_src_, buf, sizeof buf);
            if (n < 0) {
                zip_source_close(out_src_);
                zip_source_free(out_src_);
                throw DocxError(QStringLiteral("cannot read back the package"));
            }
            if (n == 0) break;
            result.append(buf, static_cast<qsizetype>(n));
        }
        zip_source_close(out_src_);
        zip_source_free(out_src_);
        return result;
    }

private:
    zip_source_t* out_src_ = nullptr;
    zip_t* out_ = nullptr;
    std::vector<std::unique_ptr<Chunks>> keep_;  // the rewritten parts live until the archive is closed
};

}  // namespace

QByteArray DocImpl::write_package() const {
    PackageWriter w;

    // Moved in and out, never copied: the body can be megabytes.
    std::map<QString, Chunks> rewritten;
    rewritten.emplace(folded("[Content_Types].xml"), serialise(content_types));
    std::optional<Chunks> main_part = body ? deflate_document(document, body) : std::nullopt;
    rewritten.emplace(folded(document_part), main_part ? std::move(*main_part) : serialise(document));
    rewritten.emplace(folded(styles_part), serialise(styles));
    rewritten.emplace(folded(document_rels_part), serialise(document_rels));
    if (settings_loaded) rewritten.emplace(folded(settings_part), serialise(settings));
    const auto take = [&](const QString& key) {
        auto node = rewritten.extract(key);
        return node ? std::move(node.mapped()) : Chunks{};
    };

    if (source) {
        for (const SourceEntry& e : entries) {
            const QString key = folded(e.name);
            if (rewritten.count(key))
                w.add_bytes(e.name, take(key));
            else if (e.directory)
                w.add_directory(e.name);
            else
                w.copy_entry(source, e);
        }
        // Parts that the package lacked (styles, document relationships).
        if (styles_part_is_new) w.add_bytes(styles_part, take(folded(styles_part)));
        if (rels_part_is_new) w.add_bytes(document_rels_part, take(folded(document_rels_part)));
        if (settings_part_is_new) w.add_bytes(settings_part, take(folded(settings_part)));
    } else {
        w.add_bytes("[Content_Types].xml", take(folded("[Content_Types].xml")));
        w.add_bytes("_rels/.rels", single(kBlankPackageRels));
        w.add_bytes(document_part, take(folded(document_part)));
        w.add_bytes(styles_part, take(folded(styles_part)));
        w.add_bytes(settings_part, settings_loaded ? take(folded(settings_part)) : single(kBlankSettings));
        w.add_bytes(document_rels_part, take(folded(document_rels_part)));
    }
    for (const auto& [name, bytes] : added_parts) w.add_bytes(name, single(bytes.toStdString()));
    return w.finish();
}

}  // namespace sorvik::platform::docx::detail

namespace sorvik::platform::docx {

QByteArray Document::to_bytes() const { return impl_->write_package(); }

void Document::save(const QString& path) const {
    const QByteArray bytes = impl_->write_package();
    // Every failure's text names the file.
    QString why;
    int error_number = 0;
    if (!write_file_atomically(path, bytes, &why, std::nullopt, &error_number)) throw DocxError(why, error_number);
}

}  // namespace sorvik::platform::docx

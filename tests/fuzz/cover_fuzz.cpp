// libFuzzer target: the bytes of one input are a book cover (.docx). The cover library's import
// check decides whether the file can serve as a cover; a cover it takes is then used for a whole
// export (a small workbook, a type sheet in two columns and a word list in one), and the booklet
// must open again. Any crash, sanitizer report, hang or oversized allocation is a finding, and
// so is an export that fails with a cover the check took. Refused covers are the expected
// outcome for most inputs.
//
// A .docx is a zip whose parts carry checksums, so most byte-level changes end at the package.
// The custom mutator therefore also changes the content of one part (document, styles, settings
// or any other) and packs the archive again, so that the XML and the document model beneath the
// export are reached too.
#include "fuzz_support.h"

#include "export/converter.h"
#include "export/cover_document.h"
#include "platform/docx.h"
#include "platform/zip_archive.h"
#include "shared/logging.h"
#include "workbook/workbook_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t max_size);

namespace {

namespace booklet = sorvik::booklet;
namespace docx = sorvik::platform::docx;
namespace xlsx = sorvik::platform::xlsx;
namespace zipio = sorvik::platform::zipio;
using sorvik::fuzz::scratch;

// The workbook every export reads: passages, a sheet set in two columns and a word list in one.
QString workbook_path() {
    static const QString path = [] {
        const QString p = scratch("book.xlsx");
        QFile::remove(p);
        auto& store = sorvik::workbook::workbook_store();
        if (!store.create(p, QStringLiteral("대기열")).ok()) sorvik::fuzz::finding();
        const auto written = store.modify(p, [](sorvik::workbook::WorkbookEdit& e) -> xlsx::Status {
            const std::vector<std::pair<QString, std::vector<QStringList>>> sheets = {
                {QStringLiteral("대기열"), {{"1", "The first passage."}, {"2", "The second passage."}}},
                {QStringLiteral("빈칸추론_Normal"),
                 {{"1", "p", "PASSAGE text.\nWhich of the following fits?\n① a\n② b\n③ c", "②", "해설"},
                  {"2", "p", "Another [[blank]] text.\nWhich fits?\n① x\n② y", "①", "해설 둘"}}},
                {QStringLiteral("동반의어_Normal"),
                 {{"1", "p", "| 영어 | 뜻 | 동의어 | 반의어 |\n|---|---|---|---|\n| rapidly | 빠르게 | quickly | slowly |", " ", ""}}},
            };
            for (std::size_t i = 0; i < sheets.size(); ++i) {
                if (i > 0)
                    if (auto added = e.add_sheet(sheets[i].first); !added) return added.error();
                xlsx::SheetContent content;
                for (std::size_t r = 0; r < sheets[i].second.size(); ++r)
                    for (int c = 0; c < sheets[i].second[r].size(); ++c)
                        content.at(static_cast<int>(r) + 1, c + 1) = xlsx::Cell::make_text(sheets[i].second[r][c]);
                if (auto s = e.replace_sheet(sheets[i].first, std::move(content)); !s) return s;
            }
            return {};
        });
        if (!written.ok()) sorvik::fuzz::finding();
        return p;
    }();
    return path;
}

// One export with the cover; false when it ended in an exception (what the handover reports
// as an unexpected error).
bool export_with(const QString& cover, bool two_column) {
    static sorvik::Logger logger(QStringLiteral("cover-fuzz"), sorvik::LogLevel::Critical, nullptr);
    static const QString output = scratch("booklet.docx");
    booklet::ConverterSettings settings = booklet::default_converter_settings(QDir::tempPath());
    settings.applyoption_var = QStringLiteral("1");
    settings.book_cover_path = cover;
    settings.two_column = two_column;
    booklet::ExcelToWordConverter converter(
        settings, logger, [] { return QStringLiteral("1\n2"); }, [](const QString&, const QString&) {}, [] {});
    try {
        converter.excel_to_word(workbook_path(), QStringLiteral("대기열"), output,
                                {{QStringLiteral("빈칸추론_Normal"), true}, {QStringLiteral("동반의어_Normal"), true}},
                                {QStringLiteral("빈칸추론"), QStringLiteral("동반의어")});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the export failed: %s\n", e.what());
        return false;
    }
    if (!converter.close_export_popup()) {
        std::fprintf(stderr, "the export saved no booklet\n");
        return false;
    }
    try {
        volatile std::size_t sink = docx::Document::open(output).paragraphs().size();
        (void)sink;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the booklet does not open again: %s\n", e.what());
        return false;
    }
    QFile::remove(output);
    return true;
}

// The parts of a package, in order; nothing when it is no readable zip.
bool unpack(const std::uint8_t* data, std::size_t size, std::vector<std::pair<std::string, std::string>>& parts) {
    zipio::ZipReader reader;
    if (reader.open_buffer(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 64 << 20))
        return false;
    for (const zipio::EntryInfo& e : reader.entries()) {
        std::string content;
        if (reader.read(e.name, 16 << 20, content)) return false;
        parts.emplace_back(e.name, std::move(content));
    }
    return !parts.empty();
}

std::string pack(const std::vector<std::pair<std::string, std::string>>& parts) {
    static const QString path = scratch("mutated.zip");
    std::string bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return bytes;
        zipio::ZipWriter writer(file);
        for (const auto& [name, content] : parts) writer.add(name, content, 1);
        if (!writer.finish()) return bytes;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll().toStdString();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    workbook_path();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand random(seed);
    std::vector<std::pair<std::string, std::string>> parts;
    if (random() % 4 == 0 || !unpack(data, size, parts)) return LLVMFuzzerMutate(data, size, max_size);
    // The document and its styles most of the time, any part now and then.
    std::size_t chosen = random() % parts.size();
    if (random() % 3 != 0)
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].first == (random() % 2 ? "word/document.xml" : "word/styles.xml")) chosen = i;
    std::string& content = parts[chosen].second;
    const std::size_t used = content.size();
    content.resize(used + 64 + used / 8);
    content.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(content.data()), used, content.size()));
    const std::string packed = pack(parts);
    if (packed.empty() || packed.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, packed.data(), packed.size());
    return packed.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString cover = scratch("cover.docx");
    if (!sorvik::fuzz::put_file(cover, data, size)) return 0;
    // What "표지 추가" asks of a file before it copies it into the library.
    if (booklet::cover_refusal(cover)) return 0;
    // A cover the import takes makes a booklet, in both column settings of its first section.
    if (!export_with(cover, size % 2 == 0)) sorvik::fuzz::finding();
    return 0;
}

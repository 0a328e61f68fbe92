// The store keeps a workbook's shared strings between its calls while the file is unchanged,
// also across its own saves, and reads them again once something else changed the file.
#include "platform/xlsx_test_util.h"
#include "workbook/workbook_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace sorvik::workbook;
using namespace sorvik::test::xlsx;

namespace {
std::string table_of(const char* first, const char* second) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") +
           "<si><t>" + first + "</t></si><si><t>" + second + "</t></si></sst>";
}

QString text_of(WorkbookStore& store, const QString& path, const QString& sheet) {
    auto texts = store.read_texts(path, sheet);
    return texts ? texts->text(1, 1) : QStringLiteral("<error: %1>").arg(texts.error().message);
}
}  // namespace

TEST(StoreSharedStrings, KeptAcrossReadsAndOwnSavesAndReadAgainAfterAnOutsideChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    write_zip(path, with_part(minimal_package(), "xl/sharedStrings.xml", table_of("hello", "second")), true);
    WorkbookStore store;
    const auto& cache = store.shared_strings();

    EXPECT_EQ(text_of(store, path, "First"), "hello");
    EXPECT_EQ(text_of(store, path, "Second"), "second");
    EXPECT_EQ(cache.loads(), 1u);

    // A grid save of one sheet: that sheet is written with inline strings, the table stays valid.
    auto st = store.modify(path, [](WorkbookEdit& e) -> sorvik::platform::xlsx::Status {
        auto content = e.read_sheet("Second");
        if (!content) return content.error();
        content->at(1, 1) = sorvik::platform::xlsx::Cell::make_text("edited");
        return e.replace_sheet("Second", std::move(content).value());
    }, ModifyOptions{Writer::Grid});
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    EXPECT_EQ(text_of(store, path, "First"), "hello");
    EXPECT_EQ(text_of(store, path, "Second"), "edited");
    EXPECT_EQ(cache.loads(), 1u);

    // Something else writes a workbook of the same size with another table, and even puts the
    // modification time back: the table is read again.
    const auto fs_path = std::filesystem::path(QFile::encodeName(path).toStdString());
    const auto was = std::filesystem::last_write_time(fs_path);
    const auto size = std::filesystem::file_size(fs_path);
    write_zip(path, with_part(minimal_package(), "xl/sharedStrings.xml", table_of("jello", "secant")), true);
    std::filesystem::last_write_time(fs_path, was);
    ASSERT_NE(std::filesystem::file_size(fs_path), size);  // the first save made it another file
    EXPECT_EQ(text_of(store, path, "First"), "jello");
    EXPECT_EQ(text_of(store, path, "Second"), "secant");
    EXPECT_EQ(cache.loads(), 2u);
    EXPECT_EQ(cache.size(), 1u);
}

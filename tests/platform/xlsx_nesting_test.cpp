// Workbook parts whose elements nest far deeper than any spreadsheet program writes: a few
// kilobytes once deflated, and each walk over a part that recurses once a level (on worker
// threads with smaller stacks too) would end the program. Every part is refused where it is
// parsed, in the error the layer gives for a damaged file, before anything walks it; a part just
// within the limit reads, moves and saves as any other.
#include "platform/xlsx.h"
#include "support/deep_workbooks.h"
#include "support/small_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sorvik::platform::test {
namespace {

namespace xlsx = platform::xlsx;
using sorvik::test::DeepPart;

const QString kQueue = QStringLiteral("대기열");

struct Made {
    QTemporaryDir dir;
    QString path;
};

// The workbook with the part nested `levels` deep, in a folder of its own.
std::unique_ptr<Made> deep_workbook(DeepPart part, int levels) {
    auto made = std::make_unique<Made>();
    made->path = made->dir.filePath(QStringLiteral("deep.xlsx"));
    QString why;
    EXPECT_TRUE(sorvik::test::write_deep_workbook(made->path, part, levels, &why)) << why.toStdString();
    return made;
}

// What a tool does to a workbook: every sheet read, its rows moved (the last one first) and its
// cells wrapped, written back and saved. The first failure, or nothing.
std::optional<xlsx::Error> read_move_wrap_save(const QString& path) {
    auto wb = xlsx::Workbook::open(path);
    if (!wb) return wb.error();
    for (int i = 0; i < wb->sheet_count(); ++i) {
        auto content = wb->read_sheet(i);
        if (!content) return content.error();
        auto texts = wb->read_sheet_texts(wb->sheet_names()[i]);
        if (!texts) return texts.error();
        const int rows = content->last_value_row();
        xlsx::RowMove move;
        move.add(rows - 1, 2);
        move.add(1, 1);
        if (content->move_rows(move, wb->sheet_names()[i]) != xlsx::Unmovable::None) ADD_FAILURE() << "rows cannot move";
        content->set_wrap(1, 5, true, xlsx::WrapScope::NonEmptyCells);
        if (auto st = wb->replace_sheet(i, std::move(content).value()); !st) return st.error();
    }
    if (auto st = wb->save(); !st) return st.error();
    return std::nullopt;
}

TEST(XlsxNesting, APartNestedDeeplyIsRefusedAsADamagedFileBeforeAnyWalkAndTheFileStays) {
    for (const DeepPart part : sorvik::test::kEveryDeepPart) {
        SCOPED_TRACE(sorvik::test::deep_part_name(part));
        const auto made = deep_workbook(part, 100000);
        ASSERT_LT(sorvik::test::read_bytes(made->path).size(), 64 * 1024);
        const QByteArray before = sorvik::test::read_bytes(made->path);
        const std::optional<xlsx::Error> failed = read_move_wrap_save(made->path);
        ASSERT_TRUE(failed) << "the deep part was taken";
        EXPECT_EQ(sorvik::test::read_bytes(made->path), before);
        if (part == DeepPart::Comments) {
            // Read only when rows move with them: the tool stops, naming the sheet, with the
            // part and the parser's reason.
            EXPECT_TRUE(failed->message.contains(QStringLiteral("its comments cannot be read (xl/")) &&
                        failed->message.contains(QStringLiteral(": elements nested deeper than 256 levels)")))
                << failed->message.toStdString();
            EXPECT_EQ(failed->code, xlsx::ErrorCode::InvalidArgument);
            EXPECT_EQ(failed->detail, xlsx::ErrorDetail::CommentsUnreadable);
            EXPECT_EQ(failed->sheet, sorvik::test::kCommentedSheet);
        } else {
            EXPECT_TRUE(failed->message.contains(QStringLiteral("nested deeper than 256 levels"))) << failed->message.toStdString();
            EXPECT_TRUE(failed->is_invalid_file()) << failed->message.toStdString();
            EXPECT_EQ(failed->code, xlsx::ErrorCode::NotAWorkbook);
            EXPECT_EQ(failed->sheet, kQueue) << "the first sheet read names it";
        }
        // The same bytes from memory (a downloaded workbook) fail as the file does.
        auto from_bytes = xlsx::Workbook::open_bytes(before);
        ASSERT_TRUE(from_bytes);
        auto first = from_bytes->read_sheet(kQueue);
        EXPECT_EQ(first.ok(), part == DeepPart::Comments);
    }
}

TEST(XlsxNesting, TheLimitCountsFromThePartsRootAndAPartAtItReadsMovesAndSaves) {
    for (const DeepPart part : sorvik::test::kEveryDeepPart) {
        SCOPED_TRACE(sorvik::test::deep_part_name(part));
        {
            const auto at_limit = deep_workbook(part, 256);
            const std::optional<xlsx::Error> failed = read_move_wrap_save(at_limit->path);
            EXPECT_FALSE(failed) << failed->message.toStdString();
            auto wb = xlsx::Workbook::open(at_limit->path);
            ASSERT_TRUE(wb);
            auto queue = wb->read_sheet(kQueue);
            ASSERT_TRUE(queue) << queue.error().message.toStdString();
            EXPECT_EQ(queue->cell(1, 2)->text, QStringLiteral("A third one, with a comma.")) << "the moved rows were saved";
            EXPECT_EQ(queue->cell(2, 2)->text, QStringLiteral("The first passage is short."));
        }
        const auto beyond = deep_workbook(part, 257);
        const std::optional<xlsx::Error> failed = read_move_wrap_save(beyond->path);
        ASSERT_TRUE(failed) << "one level more was taken";
        EXPECT_TRUE(failed->message.contains(part == DeepPart::Comments ? QStringLiteral("its comments cannot be read")
                                                                        : QStringLiteral("nested deeper than 256 levels")))
            << failed->message.toStdString();
    }
}

}  // namespace
}  // namespace sorvik::platform::test

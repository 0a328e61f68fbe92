// The workbook layer with many sheets at once: workbooks on separate threads, many changed sheets
// in one save, sheets packed before the save, rewritten on several threads, kept in memory without
// a temporary folder, and changed again where their streams wait.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"
#include "xlsx_workbook_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

TEST(XlsxWorkbook, SeparateWorkbooksOnSeparateThreads) {
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) paths.push_back(make_workbook(dir.path(), {"A", "B"}, QString("t%1.xlsx").arg(i)));
    std::vector<int> failures(paths.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < paths.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 15; ++round) {
                Result<Workbook> wb = Workbook::open(paths[t]);
                if (!wb.ok()) {
                    ++failures[t];
                    continue;
                }
                const QString mark = QString("%1-%2").arg(t).arg(round);
                SheetContent c;
                c.at(1, 1) = Cell::make_text(mark, round % 2 == 0);
                if (!wb->replace_sheet("B", c).ok() || !wb->save().ok()) ++failures[t];
                Result<SheetContent> r = wb->read_sheet("B");
                if (!r.ok() || r->cell(1, 1)->text != mark) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < paths.size(); ++t) EXPECT_EQ(failures[t], 0) << t;
}

namespace {

// Many sheets changed in one save are written on several threads: each part must still hold its
// own sheet, and the file must read back whole (CRC and sizes of the deflated streams right).
TEST(XlsxWorkbook, ManyChangedSheetsInOneSaveEachKeepTheirOwnContent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("many.xlsx");
    Result<Workbook> made = Workbook::create("S0");
    ASSERT_TRUE(made.ok());
    Workbook wb = std::move(made).value();
    constexpr int kSheets = 24;
    for (int s = 1; s < kSheets; ++s) ASSERT_TRUE(status_of(wb.add_sheet(QString("S%1").arg(s))).ok());
    for (int s = 0; s < kSheets; ++s) {
        SheetContent c;
        // Sizes differ widely, so the threads finish out of order.
        for (int r = 1; r <= 5 + (s % 5) * 200; ++r) {
            c.at(r, 1) = Cell::make_text(QString("S%1 row %2 빈칸").arg(s).arg(r), r % 2 == 0);
            c.at(r, 2) = Cell::make_number(s * 1000 + r);
        }
        ASSERT_TRUE(wb.replace_sheet(QString("S%1").arg(s), std::move(c)).ok());
    }
    ASSERT_TRUE(wb.save_as(path).ok());
    Workbook back = open_ok(path);
    ASSERT_EQ(back.sheet_count(), kSheets);
    for (int s = 0; s < kSheets; ++s) {
        const SheetContent c = read_ok(back, QString("S%1").arg(s));
        const int rows = 5 + (s % 5) * 200;
        ASSERT_EQ(c.last_value_row(), rows) << s;
        EXPECT_EQ(text_at(c, rows, 1), QString("S%1 row %2 빈칸").arg(s).arg(rows));
        EXPECT_EQ(text_at(c, rows, 2), QString::number(s * 1000 + rows));
        EXPECT_EQ(c.cell(2, 1)->wrap, true);
    }
}

}  // namespace

namespace {

// Sheets packed before the save read back as they were given, a sheet replaced after packing
// takes its new content, and a failed save keeps the packed sheets for the next one.
TEST(XlsxWorkbook, PackedSheetsReadBackAndSurviveAFailedSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("packed.xlsx");
    Result<Workbook> made = Workbook::create("A");
    ASSERT_TRUE(made.ok());
    Workbook wb = std::move(made).value();
    ASSERT_TRUE(status_of(wb.add_sheet("B")).ok());
    ASSERT_TRUE(wb.save_as(path).ok());
    SheetContent a;
    a.at(1, 1) = Cell::make_text("가 wrapped", true);
    a.at(2, 2) = Cell::make_number(12);
    ASSERT_TRUE(wb.replace_sheet("A", a).ok());
    ASSERT_TRUE(wb.replace_sheet("B", one_cell("first")).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    EXPECT_TRUE(wb.has_changes());
    SheetContent back = read_ok(wb, "A");
    EXPECT_EQ(text_at(back, 1, 1), "가 wrapped");
    EXPECT_TRUE(back.cell(1, 1)->wrap);
    EXPECT_EQ(back.cell(2, 2)->type, CellType::Number);
    ASSERT_TRUE(wb.replace_sheet("B", one_cell("second")).ok());
    SaveOptions failing;
    failing.before_replace = [] { return false; };
    EXPECT_FALSE(wb.save(failing).ok());
    EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "가 wrapped");
    ASSERT_TRUE(wb.save().ok());
    Workbook reopened = open_ok(path);
    back = read_ok(reopened, "A");
    EXPECT_EQ(text_at(back, 1, 1), "가 wrapped");
    EXPECT_TRUE(back.cell(1, 1)->wrap);
    EXPECT_EQ(text_at(back, 2, 2), "12");
    EXPECT_EQ(text_at(read_ok(reopened, "B"), 1, 1), "second");
}

}  // namespace

namespace {

// A sheet of `rows` rows: A the row's number, B a text of the sheet, C a number; B2 wraps.
SheetContent numbered_sheet(const QString& name, int rows) {
    SheetContent c;
    for (int r = 1; r <= rows; ++r) {
        c.at(r, 1) = Cell::make_text(QString::number(r));
        c.at(r, 2) = Cell::make_text(name + " 본문 " + QString::number(r), r == 2);
        c.at(r, 3) = Cell::make_number(r * 10);
    }
    return c;
}

// Changing many sheets at once on several threads: only the sheets the callback changed are
// written anew (the others are copied byte for byte), every sheet reads back as the callback left
// it before and after the save, and sheets replaced or packed earlier are taken as they stand.
TEST(XlsxWorkbook, RewriteSheetsKeepsWhatTheCallbackChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rewrite.xlsx");
    constexpr int kSheets = 9;
    {
        Result<Workbook> made = Workbook::create("S0");
        ASSERT_TRUE(made.ok());
        for (int s = 1; s < kSheets; ++s) ASSERT_TRUE(status_of(made->add_sheet(QString("S%1").arg(s))).ok());
        for (int s = 0; s < kSheets; ++s) ASSERT_TRUE(made->replace_sheet(s, numbered_sheet(QString("S%1").arg(s), 40)).ok());
        // A sheet whose stream does not fit one piece of the deflater: text that does not compress.
        SheetContent noisy = numbered_sheet("S8", 40);
        std::uint32_t seed = 7;
        for (int r = 1; r <= 400; ++r) {
            QString t;
            for (int k = 0; k < 300; ++k) {
                seed = seed * 1103515245u + 12345u;
                t += QChar(0xAC00 + static_cast<int>((seed >> 8) % 11000));
            }
            noisy.at(r, 4) = Cell::make_text(t);
        }
        ASSERT_TRUE(made->replace_sheet(8, std::move(noisy)).ok());
        ASSERT_TRUE(made->save_as(path).ok());
    }
    const auto before = read_zip(path, true);
    // The written streams wait in a temporary file that has no name: nothing in the folder.
    QTemporaryDir spill_dir;
    TemporaryFolderAs tmp(spill_dir.path());
    Workbook wb = open_ok(path);
    // S1 waits as replaced content, S2 as a packed stream, when the rewrite comes to them.
    ASSERT_TRUE(wb.replace_sheet("S1", numbered_sheet("S1 replaced", 3)).ok());
    ASSERT_TRUE(wb.replace_sheet("S2", numbered_sheet("S2 packed", 4)).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    ASSERT_TRUE(wb.replace_sheet("S1", numbered_sheet("S1 replaced", 3)).ok());

    std::vector<int> all;
    for (int s = 0; s < kSheets; ++s) all.push_back(s);
    const Status st = wb.rewrite_sheets(
        all,
        [](std::size_t k, SheetContent& c) {
            if (k % 2 == 0) return false;  // S0, S2, S4, S6, S8 stay as they are
            c.at(1, 2) = Cell::make_text(QString("changed %1").arg(k));
            return true;
        },
        3);
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    EXPECT_TRUE(QDir(spill_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    tmp.restore();

    auto check = [&](Workbook& book) {
        for (int s = 0; s < kSheets; ++s) {
            const QString name = QString("S%1").arg(s);
            const SheetContent c = read_ok(book, name);
            const int rows = s == 1 ? 3 : s == 2 ? 4 : s == 8 ? 400 : 40;
            EXPECT_EQ(c.last_value_row(), rows) << s;
            EXPECT_EQ(text_at(c, 1, 2), s % 2 ? QString("changed %1").arg(s)
                                               : (s == 2 ? "S2 packed" : name) + QString(" 본문 1"))
                << s;
            EXPECT_TRUE(c.cell(2, 2)->wrap) << s;
            EXPECT_EQ(c.cell(3, 3)->type, CellType::Number) << s;
            // The texts alone agree with the content, also for sheets not saved yet.
            Result<TextRows> texts = book.read_sheet_texts(name);
            ASSERT_TRUE(texts.ok());
            EXPECT_EQ(*texts->find(1)->find(2), text_at(c, 1, 2)) << s;
        }
    };
    check(wb);
    ASSERT_TRUE(wb.save().ok());
    Workbook back = open_ok(path);
    check(back);
    const auto after = read_zip(path, true);
    for (const int s : {0, 4, 6, 8})
        EXPECT_EQ(after.at("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml"),
                  before.at("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml"))
            << s;
    EXPECT_NE(after.at("xl/worksheets/sheet4.xml"), before.at("xl/worksheets/sheet4.xml"));
}

// A sheet that does not parse fails the rewrite naming it; a sheet named twice is refused.
TEST(XlsxWorkbook, RewriteSheetsFailsOnASheetItCannotRead) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B", "C"});
    auto parts = read_zip(path);
    Parts broken;
    for (auto& [name, data] : parts)
        broken.push_back({name, name == "xl/worksheets/sheet2.xml" ? std::string("<worksheet><sheetData><row") : data});
    write_zip(path, broken);
    Workbook wb = open_ok(path);
    Status st = wb.rewrite_sheets({0, 1, 2}, [](std::size_t, SheetContent&) { return true; }, 2);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().message.contains("\"B\"")) << st.error().message.toStdString();
    st = wb.rewrite_sheets({0, 0}, [](std::size_t, SheetContent&) { return true; });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().code, ErrorCode::InvalidArgument);
}

}  // namespace

namespace {

// Without a usable temporary folder the written sheets wait in memory instead (and nothing is
// left in the current folder): the change and its save work the same.
TEST(XlsxWorkbook, PackedSheetsStayInMemoryWithoutATemporaryFolder) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    // A folder that does not exist, then a file where the folder should be.
    int round = 0;
    for (const QString& folder : {dir.filePath("no such folder"), path}) {
        TemporaryFolderAs tmp(folder);
        Workbook wb = open_ok(path);
        const Status st = wb.rewrite_sheets({0, 1}, [&](std::size_t k, SheetContent& c) {
            c.at(2, 1) = Cell::make_text(QString("new %1 %2").arg(k).arg(round));
            return true;
        });
        EXPECT_TRUE(st.ok());
        EXPECT_TRUE(QDir::current().entryList({"sorvik-sheets.*"}, QDir::Files).isEmpty());
        EXPECT_EQ(text_at(read_ok(wb, "B"), 2, 1), QString("new 1 %1").arg(round));
        EXPECT_TRUE(wb.save().ok());
        tmp.restore();
        Workbook back = open_ok(path);
        EXPECT_EQ(text_at(read_ok(back, "A"), 1, 1), "A");
        EXPECT_EQ(text_at(read_ok(back, "A"), 2, 1), QString("new 0 %1").arg(round));
        EXPECT_EQ(text_at(read_ok(back, "B"), 2, 1), QString("new 1 %1").arg(round));
        ++round;
    }
}

}  // namespace

namespace {

// The changes that read a sheet before changing it find a packed sheet's stream where it waits,
// in the temporary file: rows inserted into one and widths set on another reach the saved file
// together with what the sheets held.
TEST(XlsxWorkbook, SpilledSheetsTakeRowsAndWidths) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    QTemporaryDir spill_dir;
    TemporaryFolderAs tmp(spill_dir.path());
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("A", numbered_sheet("A", 5)).ok());
    ASSERT_TRUE(wb.replace_sheet("B", numbered_sheet("B", 3)).ok());
    ASSERT_TRUE(wb.pack_changed_sheets().ok());
    Status st = wb.insert_rows("A", 3, 2);
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    st = wb.set_column_widths("B", {{2, 42.5}});
    ASSERT_TRUE(st.ok()) << st.error().message.toStdString();
    ASSERT_TRUE(wb.save().ok());
    tmp.restore();

    Workbook back = open_ok(path);
    const SheetContent a = read_ok(back, "A");
    EXPECT_EQ(a.last_value_row(), 7);
    EXPECT_EQ(text_at(a, 2, 2), "A 본문 2");
    EXPECT_TRUE(a.cell(2, 2)->wrap);
    EXPECT_EQ(a.cell(3, 1), nullptr);
    EXPECT_EQ(a.cell(4, 2), nullptr);
    EXPECT_EQ(text_at(a, 5, 1), "3");
    EXPECT_EQ(text_at(a, 7, 2), "A 본문 5");
    const SheetContent b = read_ok(back, "B");
    EXPECT_EQ(b.last_value_row(), 3);
    EXPECT_EQ(text_at(b, 3, 2), "B 본문 3");
    EXPECT_EQ(b.cell(3, 3)->type, CellType::Number);
    EXPECT_EQ(b.column_width(2), 42.5);
}

}  // namespace

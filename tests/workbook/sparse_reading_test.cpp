// Workbooks whose few cells lie far apart: reading them costs the cells they hold, the grid shows
// every row up to the last value without making the blank ones, and a round trip writes back the
// same cells. (The file of a million tiny rows is measured by bench/sparse_bench against openpyxl:
// too slow for the sanitizer build.)
#include "platform/memory.h"
#include "platform/sanitizer.h"
#include "support/hostile_workbooks.h"
#include "workbook_fixture.h"

#include "shared/constants.h"

#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <set>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using sorvik::test::HostileCell;
using sorvik::test::HostileWorkbook;

namespace {

namespace xlsx = sorvik::platform::xlsx;

#if defined(NDEBUG) && !SORVIK_ADDRESS_SANITIZER
constexpr double kSlowdown = 1;
#else
constexpr double kSlowdown = 10;  // unoptimised code under the sanitizers
#endif
// What the sparse files may cost above what the process held before (Release figures). The time is
// the processor time of the whole process (every thread), not the clock: a loaded machine
// stretches the clock several times over, while work that made every blank cell would cost
// seconds of processor time however quiet the machine.
constexpr double kSeconds = 0.1 * kSlowdown;
constexpr double kMiB = 30;

const std::vector<HostileWorkbook> kFar = {HostileWorkbook::FarCorner, HostileWorkbook::FarColumn,
                                           HostileWorkbook::FarRow};

// Processor time and growth of the resident memory from construction to check(); the caller keeps what it
// read alive until then, so the growth counts it.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Cost {
    double start_cpu = process_cpu_seconds();
    double start_mib = sorvik::platform::resident_memory_mib();
    void check(const char* what) const {
        const double seconds = process_cpu_seconds() - start_cpu;
        const double mib = sorvik::platform::resident_memory_mib() - start_mib;
        EXPECT_LT(seconds, kSeconds) << what;
        EXPECT_LT(mib, kMiB) << what;
    }
};

std::vector<HostileCell> cells_of(const xlsx::SheetContent& content) {
    std::vector<HostileCell> out;
    for (const auto& [row, cells] : content.rows)
        for (const auto& [column, cell] : cells) out.push_back({row, column, cell.text});
    return out;
}

bool same_cells(const std::vector<HostileCell>& a, const std::vector<HostileCell>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const HostileCell& x, const HostileCell& y) {
        return x.row == y.row && x.column == y.column && x.text == y.text;
    });
}

class SparseReadingTest : public WorkbookTest {
protected:
    QString hostile(HostileWorkbook kind) {
        const QString path = file(QStringLiteral("hostile%1.xlsx").arg(static_cast<int>(kind)));
        EXPECT_TRUE(sorvik::test::write_hostile_workbook(kind, path));
        return path;
    }
};

}  // namespace

TEST_F(SparseReadingTest, FarCellsAreReadAtTheCostOfTheCellsThemselves) {
    for (HostileWorkbook kind : kFar) {
        SCOPED_TRACE(sorvik::test::hostile_name(kind));
        const QString path = hostile(kind);
        const std::vector<HostileCell> want = sorvik::test::hostile_cells(kind);

        Cost cost;
        auto texts = workbook_store().read_texts(path, WAITING_SHEET);
        ASSERT_TRUE(texts.ok()) << texts.error().message.toStdString();
        cost.check("the store's texts");
        EXPECT_EQ(texts->size(), want.back().row) << "rows 1 to the last row holding a value";
        std::set<int> rows;
        for (const HostileCell& c : want) rows.insert(c.row);
        EXPECT_EQ(texts->rows().count(), rows.size()) << "only the rows that hold a value";
        for (const HostileCell& c : want) EXPECT_EQ(texts->text(c.row, c.column), c.text) << c.row << "," << c.column;
    }
}

TEST_F(SparseReadingTest, GridShowsTheStrayRowWithoutMakingTheBlankOnes) {
    for (HostileWorkbook kind : kFar) {
        SCOPED_TRACE(sorvik::test::hostile_name(kind));
        const QString path = hostile(kind);
        const std::vector<HostileCell> want = sorvik::test::hostile_cells(kind);
        const int last = want.back().row;

        Cost cost;
        grid->load_excel_into_treeview(path, WAITING_SHEET);
        cost.check("the grid load");
        const GridModel& g = grid->treeview();
        ASSERT_FALSE(g.failed_load());
        ASSERT_EQ(g.row_count(), std::max(last, WAITING_SHEET_MIN_ROWS));
        EXPECT_LE(g.spans().size(), 2 * static_cast<std::size_t>(want.size()) + 2) << "blank rows stay runs";

        // Every value of columns A to E in its own row; the columns past E are not shown.
        for (const HostileCell& c : want) {
            const GridRow row = g.row_at(c.row - 1);
            ASSERT_EQ(row.values.size(), GRID_COLUMNS);
            if (c.column <= GRID_COLUMNS) {
                EXPECT_EQ(row.values[c.column - 1], c.text) << c.row;
            }
            EXPECT_EQ(row.tag, stripe_tag(c.row - 1));
            EXPECT_EQ(runtime().row_to_treeview_id_map.at(c.row), row.id);
        }
        EXPECT_EQ(runtime().row_to_treeview_id_map.size(), static_cast<std::size_t>(last)) << "one entry per sheet row";
        // A blank row between the filled ones is an ordinary row of five empty values.
        if (last > 3) {
            const GridRow blank = g.row_at(last - 2);
            EXPECT_EQ(blank.values, QStringList(GRID_COLUMNS, QString()));
            EXPECT_EQ(blank.tag, stripe_tag(last - 2));
            EXPECT_EQ(g.position_of(blank.id), last - 2);
        }
    }
}

TEST_F(SparseReadingTest, EditingABlankRowFarDownSavesThatRowAndNothingMore) {
    const QString path = hostile(HostileWorkbook::FarRow);
    grid->load_excel_into_treeview(path, WAITING_SHEET);
    GridModel& g = grid->treeview();
    const int far = 1048575;
    const int middle = 500000;
    ASSERT_TRUE(g.set_values(g.row_at(middle - 1).id, cells({"9", "typed far down"})));
    EXPECT_EQ(g.row_at(middle - 2).values, QStringList(GRID_COLUMNS, QString()));
    EXPECT_EQ(g.row_at(middle).values, QStringList(GRID_COLUMNS, QString()));
    EXPECT_LE(g.spans().size(), 10u);

    Cost cost;
    ASSERT_TRUE(grid->save_treeview_to_excel(path, WAITING_SHEET));
    cost.check("the grid save");
    auto wb = xlsx::Workbook::open(path);
    ASSERT_TRUE(wb.ok());
    auto content = wb->read_sheet(WAITING_SHEET);
    ASSERT_TRUE(content.ok());
    // Rows 1, 2, the typed row and the far row, five columns each at most: the save empties
    // the columns past E and writes no cell for a blank row.
    std::vector<int> rows;
    for (const auto& [number, row] : content->rows) {
        rows.push_back(number);
        EXPECT_LE(row.last_column(), GRID_COLUMNS);
        for (const auto& [column, cell] : row) EXPECT_FALSE(cell.text.isEmpty()) << number << "," << column;
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, middle, far}));
    EXPECT_EQ(content->cell(middle, 2)->text, "typed far down");
    EXPECT_EQ(content->cell(far, 1)->text, "3");
}

TEST_F(SparseReadingTest, ARoundTripWritesBackTheSameCells) {
    for (HostileWorkbook kind : kFar) {
        SCOPED_TRACE(sorvik::test::hostile_name(kind));
        const QString path = hostile(kind);
        const QString copy = file("copy.xlsx");
        {
            auto wb = xlsx::Workbook::open(path);
            ASSERT_TRUE(wb.ok());
            auto content = wb->read_sheet(WAITING_SHEET);
            ASSERT_TRUE(content.ok());
            EXPECT_TRUE(same_cells(cells_of(*content), sorvik::test::hostile_cells(kind)));
            Cost cost;
            ASSERT_TRUE(wb->replace_sheet(WAITING_SHEET, std::move(content).value()).ok());
            ASSERT_TRUE(wb->save_as(copy).ok());
            cost.check("the save");
        }
        auto again = xlsx::Workbook::open(copy);
        ASSERT_TRUE(again.ok());
        auto content = again->read_sheet(WAITING_SHEET);
        ASSERT_TRUE(content.ok()) << content.error().message.toStdString();
        EXPECT_TRUE(same_cells(cells_of(*content), sorvik::test::hostile_cells(kind)));
    }
}

// The grid shows a sheet to the last row it holds, blank rows at its end included, as one run
// whatever their number; a declared dimension is no row. A save of the grid keeps that extent
// in the file as one empty row, so the rows come back on the next load.
TEST_F(SparseReadingTest, BlankRowsToTheLastRowTheSheetHoldsAreOneRun) {
    const std::string valued = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>7</t></is></c></row>"
                               "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>passage</t></is></c></row>";
    struct Case {
        const char* what;
        std::string head, data;
        int rows;  // what the grid shows
    };
    const std::vector<Case> cases = {
        {"blank rows saved at the end", "", valued + "<row r=\"30\"/>", 30},
        {"an empty row element at the last row", "", valued + "<row r=\"1048576\"/>", 1048576},
        {"a tall empty row at the last row", "", valued + "<row r=\"1048576\" ht=\"30\" customHeight=\"1\"/>", 1048576},
        {"a huge declared dimension", "<dimension ref=\"A1:XFD1048576\"/>", valued, 2},
        {"only blank rows", "", "<row r=\"5\"/>", 5},
    };
    const QString sheet = QStringLiteral("단어 복습");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("blank.xlsx"));
        ASSERT_TRUE(sorvik::test::write_workbook_with_sheet_data(path, sheet, c.head, c.data));
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "as written" : "after a save of the grid");
            Cost cost;
            grid->load_excel_into_treeview(path, sheet);
            cost.check("the grid load");
            const GridModel& g = grid->treeview();
            ASSERT_FALSE(g.failed_load());
            ASSERT_EQ(g.row_count(), c.rows);
            EXPECT_LE(g.spans().size(), 4u) << "blank rows stay one run";
            EXPECT_EQ(runtime().row_to_treeview_id_map.size(), static_cast<std::size_t>(c.rows));
            const GridRow last = g.row_at(c.rows - 1);
            if (c.rows > 2) {
                EXPECT_EQ(last.values, QStringList(GRID_COLUMNS, QString()));
            }
            EXPECT_EQ(last.tag, stripe_tag(c.rows - 1));
            EXPECT_EQ(runtime().row_to_treeview_id_map.at(c.rows), last.id);
            if (pass == 0) {
                Cost save;
                ASSERT_TRUE(grid->save_treeview_to_excel(path, sheet));
                save.check("the grid save");
                EXPECT_LT(QFileInfo(path).size(), 8 * 1024) << "the blank rows are not written one by one";
            }
        }
    }
}

// Rows removed from the end of the grid are gone from the sheet: a shorter grid saved reads back
// as that many rows.
TEST_F(SparseReadingTest, RowsDroppedFromTheGridsEndStayGone) {
    const QString path = file(QStringLiteral("blank.xlsx"));
    const QString sheet = QStringLiteral("단어 복습");
    ASSERT_TRUE(sorvik::test::write_workbook_with_sheet_data(path, sheet, "", "<row r=\"30\"/>"));
    grid->load_excel_into_treeview(path, sheet);
    GridModel& g = grid->treeview();
    ASSERT_EQ(g.row_count(), 30);
    const std::vector<int> ids = g.ids();
    for (int i = 29; i >= 12; --i) ASSERT_TRUE(g.remove_row(ids[i]));
    ASSERT_EQ(g.row_count(), 12);
    ASSERT_TRUE(grid->save_treeview_to_excel(path, sheet));
    grid->load_excel_into_treeview(path, sheet);
    EXPECT_EQ(grid->treeview().row_count(), 12);
}

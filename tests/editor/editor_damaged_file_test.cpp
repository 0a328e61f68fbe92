// A move of the editor on a workbook that was replaced by a file of another kind, or moved away,
// since it was opened: every row move and type move says the read's own reason in Korean, the
// grid keeps its rows and the editor its row; the grid's save after a load that failed names that
// load's reason, and the sheet loads again once it is chosen again. On a workbook written by
// python3-openpyxl.
#include "editor_fixture.h"

#include "support/python_peer.h"
#include "shared/file_failure_texts.h"

#include <QFile>

namespace sorvik::editor::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const QString kBook = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 4): q.cell(r, 1, str(r)); q.cell(r, 2, "passage %d" % r)
g = wb.create_sheet("빈칸추론_Normal")
for r in range(1, 4):
    for c, v in enumerate([str(r), "passage %d" % r, "Q%d" % r, "②", "E%d" % r], 1): g.cell(r, c, v)
wb.save(sys.argv[1])
)");

class EditorDamagedFile : public EditorTest {
protected:
    void open_written(const QString& sheet) {
        path = QDir(home.path()).filePath(QStringLiteral("book.xlsx"));
        QFile::remove(path);
        const auto r = sorvik::test::run_python(kBook, {path});
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        runtime().excel_file = path;
        show(sheet);
    }
};

struct Damage {
    const char* name;
    void (*apply)(const QString& path);
    const char* words;  // the start of the read's reason, as failure_texts words it
};

void replace_by_text(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("these are the notes of a teacher, not a workbook\n");
}
void remove_file(const QString& path) { ASSERT_TRUE(QFile::remove(path)); }

const Damage kDamages[] = {
    {"replaced by a text file", &replace_by_text, "이 파일은 엑셀 파일(.xlsx)이 아닙니다."},
    {"moved away", &remove_file, "파일을 찾을 수 없습니다."},
};

TEST_F(EditorDamagedFile, EveryMoveSaysWhyTheFileCannotBeReadAndTheGridKeepsItsRows) {
    struct Move {
        const char* name;
        void (EditorLogic::*move)();
    };
    const Move moves[] = {
        {"previous row", &EditorLogic::previous_row}, {"next row", &EditorLogic::next_row},
        {"first row", &EditorLogic::first_row},       {"last row", &EditorLogic::last_row},
        {"next type", &EditorLogic::next_유형},        {"previous type", &EditorLogic::previous_유형},
    };
    for (const Damage& d : kDamages) {
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(d.name) + ", " + m.name);
            open_written(U("빈칸추론_Normal"));
            open_editor_at(1);
            const std::vector<workbook::GridRow> rows = grid->treeview().rows();
            d.apply(path);
            view->shown.clear();
            (logic.get()->*m.move)();
            ASSERT_EQ(view->shown.size(), 1u) << view->texts().join(" | ").toStdString();
            EXPECT_EQ(view->shown[0].kind, U("error"));
            EXPECT_TRUE(view->shown[0].text.startsWith(U("파일을 읽지 못했습니다: ") + U(d.words)))
                << view->shown[0].text.toStdString();
            EXPECT_EQ(grid->treeview().rows(), rows);
            EXPECT_FALSE(grid->treeview().failed_load());
            EXPECT_EQ(selected_position(), 1);
            EXPECT_EQ(view->boxes[0], U("2"));
        }
    }
}

TEST_F(EditorDamagedFile, TheSaveAfterAFailedLoadNamesItsReasonAndChoosingTheSheetAgainLoadsIt) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        open_written(U("대기열"));
        const QByteArray good = sorvik::test::file_bytes(path);
        d.apply(path);
        grid->sheet_selector().set_current(U("빈칸추론_Normal"));
        grid->on_sheet_select(U("빈칸추론_Normal"));
        ASSERT_TRUE(grid->treeview().failed_load());
        // The file back where it was: the save still refuses the empty grid, saying why it is empty.
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(good);
        }
        std::vector<sorvik::ui::DialogCall> boxes;
        sorvik::ui::set_dialog_responder([&](const sorvik::ui::DialogCall& c) {
            boxes.push_back(c);
            return sorvik::ui::DialogAnswer{};
        });
        EXPECT_FALSE(grid->save_treeview_to_excel(path, U("빈칸추론_Normal")));
        sorvik::ui::set_dialog_responder({});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(U(d.words))) << boxes[0].text.toStdString();
        EXPECT_EQ(sorvik::test::file_bytes(path), good);
        // Chosen again, the same sheet loads.
        grid->on_sheet_select(U("빈칸추론_Normal"));
        EXPECT_FALSE(grid->treeview().failed_load());
        ASSERT_EQ(grid->treeview().row_count(), 3);
        EXPECT_EQ(grid->treeview().rows()[2].values.value(2), U("Q3"));
    }
}

}  // namespace
}  // namespace sorvik::editor::test

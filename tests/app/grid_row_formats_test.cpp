// The grid's row operations carry each row's formats (its fill, font and height) to wherever the
// row goes, as the grid's sort does, and their undo puts the formats back with the texts: run
// through the row menu on a workbook written by python3-openpyxl, and read back by openpyxl.
#include "main_frame_support.h"

#include "support/event_pump.h"
#include "support/python_peer.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

namespace sorvik::test {
namespace {

// "대기열" passages 1 to 4; passage 2's row yellow in A and 30 points high, passage 3's B bold.
const QString kFormattedRows = QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 5): q.cell(r, 1, r); q.cell(r, 2, "passage %d" % r)
q["A2"].fill = PatternFill("solid", fgColor="FFFFFF00"); q.row_dimensions[2].height = 30
q["B3"].font = Font(bold=True)
wb.save(sys.argv[1])
)");

// Each of rows 1 to 5 of "대기열" as openpyxl reads it: "A value|fill of A|B bold|height".
QStringList rows_read(const QString& path) {
    const auto r = run_python(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["대기열"]
out = []
for r in range(1, 6):
    a = ws.cell(r, 1)
    fill = a.fill.fgColor.rgb if a.fill.fill_type == "solid" else "-"
    height = ws.row_dimensions[r].height
    out.append("%s|%s|%s|%s" % (a.value if a.value is not None else "", fill, "bold" if ws.cell(r, 2).font.b else "-",
                                "%g" % height if height else "-"))
print(json.dumps(out))
)"),
                              {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array()) out << v.toString();
    return out;
}

const QString kYellow = QStringLiteral("FFFFFF00");
QString row(const char* a, const QString& fill = "-", const char* bold = "-", const char* height = "-") {
    return QStringLiteral("%1|%2|%3|%4").arg(QString::fromUtf8(a), fill, QString::fromUtf8(bold), QString::fromUtf8(height));
}

class GridRowFormats : public MainFrameFixture {
protected:
    void choose(int position, const QString& entry) { choose_in_row_menu(position, entry); }
};

TEST_F(GridRowFormats, EveryRowOperationCarriesItsRowsFormatsAndItsUndoPutsThemBack) {
    struct Step {
        int position;
        const char* entry;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        QStringList rows;  // as rows_read() gives them afterwards
    };
    const QStringList as_made = {row("1"), row("2", kYellow, "-", "30"), row("3", "-", "bold"), row("4"), row("")};
    const std::vector<Case> cases = {
        {"down", {{1, "아래로 이동"}}, {row("1"), row("3", "-", "bold"), row("2", kYellow, "-", "30"), row("4"), row("")}},
        {"up", {{2, "위로 이동"}}, {row("1"), row("3", "-", "bold"), row("2", kYellow, "-", "30"), row("4"), row("")}},
        {"insert above", {{1, "행 삽입 (위)"}}, {row("1"), row(""), row("2", kYellow, "-", "30"), row("3", "-", "bold"), row("4")}},
        {"insert below", {{0, "행 삽입 (아래)"}}, {row("1"), row(""), row("2", kYellow, "-", "30"), row("3", "-", "bold"), row("4")}},
        {"delete", {{1, "행 삭제"}}, {row("1"), row("3", "-", "bold"), row("4"), row(""), row("")}},
        // Cut passage 2, then paste it over passage 4 (now the third row).
        {"cut and paste", {{1, "행 잘라내기"}, {2, "행 붙여넣기"}}, {row("1"), row("3", "-", "bold"), row("2", kYellow, "-", "30"), row(""), row("")}},
        // Copy passage 3 over passage 1: the row pasted over takes its formats.
        {"copy and paste", {{2, "행 복사하기"}, {0, "행 붙여넣기"}}, {row("3", "-", "bold"), row("2", kYellow, "-", "30"), row("3", "-", "bold"), row("4"), row("")}},
    };
    const QString made = home.path() + "/made.xlsx";
    const auto written = run_python(kFormattedRows, {made});
    ASSERT_EQ(written.exit_code, 0) << written.err.toStdString();
    ASSERT_EQ(rows_read(made), as_made);
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A workbook of its own for each case: opening it writes the grid into the one before.
        const QString path = home.path() + "/서식 " + QString::fromUtf8(c.name) + ".xlsx";
        ASSERT_TRUE(QFile::copy(made, path));
        ASSERT_TRUE(frame->load_file(path));
        for (const Step& s : c.steps) choose(s.position, QString::fromUtf8(s.entry));
        EXPECT_EQ(rows_read(path), c.rows);
        // Each step undone, the last first.
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            if (std::string(c.steps[k].entry) == "행 복사하기") continue;  // copying takes no snapshot
            QTest::keyClick(frame->treeview_widget, Qt::Key_Z, Qt::ControlModifier);
        }
        EXPECT_EQ(rows_read(path), as_made);
    }
}

}  // namespace
}  // namespace sorvik::test

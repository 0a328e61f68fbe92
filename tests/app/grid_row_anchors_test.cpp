// The grid's row operations treat what sits on a sheet's rows as the row tools do: a picture
// within one row goes with its row and every other one stays, a filter grows and shrinks with the
// rows inside it and moves down whole with a row put in above it, and on a sheet with a table the
// operation is refused with what the teacher can do; every undo, the grid's own sort's included,
// puts them back. Run through the row menu on workbooks written by python3-openpyxl and the same
// re-saved by LibreOffice, read back from the package and by LibreOffice.
#include "main_frame_support.h"

#include "support/event_pump.h"
#include "support/libreoffice.h"
#include "support/modal.h"
#include "support/python_peer.h"
#include "support/require.h"
#include "support/screens.h"
#include "workbook/grid_row_moves.h"
#include "workbook/row_operations.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace sorvik::test {
namespace {

const QString kPassages = QStringLiteral(R"(
import base64, sys, openpyxl
from openpyxl.drawing.image import Image
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 5): q.cell(r, 1, str(r)); q.cell(r, 2, "passage %d" % r)
)");

// A logo 16 pixels high at J2, within passage 2's row.
const QString kLogo = kPassages + QStringLiteral(R"(
class Png(Image):  # a picture without the imaging library openpyxl would measure it with
    def __init__(self, data, size):
        self.data = data; self.ref = None; self.width = self.height = size; self.format = "png"
    def _data(self): return self.data
png = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC")
q.add_image(Png(png, 16), "J2")
wb.save(sys.argv[1])
)");

// A filter over A1:B4.
const QString kFilter = kPassages + QStringLiteral(R"(
q.auto_filter.ref = "A1:B4"
wb.save(sys.argv[1])
)");

// "주제_Normal" passages 4, 1, 3, 2 under the table T1 over A1:E4.
const QString kTable = kPassages + QStringLiteral(R"(
t = wb.create_sheet("주제_Normal")
for r, n in enumerate([4, 1, 3, 2], 1):
    for c, v in enumerate([str(n), "P%d" % n, "Q%d" % n, "A%d" % n, "E%d" % n], 1): t.cell(r, c, v)
t.add_table(Table(displayName="T1", ref="A1:E4"))
wb.save(sys.argv[1])
)");

// Of "대기열": column A of rows 1 to 5, the filter's range and the range of its hidden name (or
// ""), and the first row (from 0) of each anchor of its drawing.
QJsonObject read_waiting(const QString& path) {
    const auto r = run_python(QStringLiteral(R"(
import json, posixpath, sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
D = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
P = "{http://schemas.openxmlformats.org/package/2006/relationships}"
z = zipfile.ZipFile(sys.argv[1])
def rels(part):
    d, n = posixpath.split(part)
    name = posixpath.join(d, "_rels", n + ".rels")
    if name not in z.namelist(): return []
    def full(t): return t.lstrip("/") if t.startswith("/") else posixpath.normpath(posixpath.join(d, t))
    return [(r.get("Type").rsplit("/", 1)[-1], full(r.get("Target"))) for r in ET.fromstring(z.read(name)).iter(P + "Relationship")]
book = ET.fromstring(z.read("xl/workbook.xml"))
first = [s for s in book.iter(M + "sheet")][0]
assert first.get("name") == "대기열"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
target = dict((r.get("Id"), r.get("Target")) for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(P + "Relationship"))[first.get(R + "id")]
part = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join("xl", target))
root = ET.fromstring(z.read(part))
f = root.find(M + "autoFilter")
name = [d.text.split("!")[-1] for d in book.iter(M + "definedName") if d.get("name") == "_xlnm._FilterDatabase" and d.get("localSheetId") == "0"]
anchors = []
for t, p in rels(part):
    if t == "drawing":
        for a in ET.fromstring(z.read(p)):
            fr = a.find(D + "from")
            if fr is not None: anchors.append(int(fr.find(D + "row").text))
ws = openpyxl.load_workbook(sys.argv[1])["대기열"]
print(json.dumps({"a": ["" if ws.cell(r, 1).value is None else str(ws.cell(r, 1).value) for r in range(1, 6)],
                  "filter": f.get("ref") if f is not None else "", "filter_name": name[0] if name else "",
                  "openpyxl_filter": ws.auto_filter.ref or "", "anchors": anchors}))
)"),
                              {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

QList<int> numbers(const QJsonValue& v) {
    QList<int> out;
    for (const QJsonValue& x : v.toArray()) out << x.toInt();
    return out;
}

// "A1:B4" as a defined name holds it: "$A$1:$B$4".
QString absolute(const QString& range) {
    QString out;
    bool letters = false, digits = false;
    for (const QChar ch : range) {
        if (ch.isLetter() && !letters) out += '$';
        if (ch.isDigit() && !digits) out += '$';
        letters = ch.isLetter();
        digits = ch.isDigit();
        out += ch;
    }
    return out;
}

struct Step {
    int position;
    const char* entry;
};

struct AnchorCase;

class GridRowAnchors : public MainFrameFixture {
protected:
    void run_cases(const QString& script, const QString& name, const std::vector<AnchorCase>& cases);
    void choose(const Step& step) { choose_in_row_menu(step.position, QString::fromUtf8(step.entry)); }
    // Each step that took a snapshot undone, the last first.
    void undo_all(const std::vector<Step>& steps) {
        for (const Step& s : steps)
            if (std::string(s.entry) != "행 복사하기") QTest::keyClick(frame->treeview_widget, Qt::Key_Z, Qt::ControlModifier);
    }
    // The workbook written by `script`, and the same re-saved by LibreOffice.
    QStringList written_and_resaved(const QString& script, const QString& name) {
        const QString dir = home.path() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(dir + "/calc"));
        const QString written = dir + "/as_written.xlsx";
        const auto w = run_python(script, {written});
        EXPECT_EQ(w.exit_code, 0) << w.err.toStdString();
        const auto c = convert_all_with_libreoffice({written}, dir + "/calc", QStringLiteral("xlsx:Calc MS Excel 2007 XML"));
        EXPECT_TRUE(c.ok) << c.error.toStdString() << c.log.toStdString();
        return {written, dir + "/calc/as_written.xlsx"};
    }
    // A copy of `source` of its own, opened in the main window.
    QString open_copy(const QString& source, const QString& name) {
        const QString path = home.path() + "/" + name + ".xlsx";
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(source, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(frame->load_file(path));
        return path;
    }
    // LibreOffice's own save of each of `paths`, in their order.
    QStringList libreoffice_saves(const QStringList& paths, const QString& dir) {
        EXPECT_TRUE(QDir().mkpath(dir));
        const auto c = convert_all_with_libreoffice(paths, dir, QStringLiteral("xlsx:Calc MS Excel 2007 XML"));
        EXPECT_TRUE(c.ok) << c.error.toStdString() << c.log.toStdString();
        QStringList out;
        for (const QString& p : paths) out << QDir(dir).filePath(QFileInfo(p).fileName());
        return out;
    }
};

const QStringList kAsMade = {"1", "2", "3", "4", ""};

// Steps through the row menu, and what "대기열" holds afterwards: column A, and the logo's first
// row (from 0) or the filter's range.
struct AnchorCase {
    const char* name;
    std::vector<Step> steps;
    QStringList a;
    QList<int> logo;
    QString filter;
};

// Each case on a copy of the workbook `script` writes and on one of the same re-saved by
// LibreOffice: what "대기열" holds afterwards, as the package and openpyxl read it; then every step
// undone, and the workbook as it was made; then LibreOffice's reading of each result.
void GridRowAnchors::run_cases(const QString& script, const QString& name, const std::vector<AnchorCase>& cases) {
    const QStringList sources = written_and_resaved(script, name);
    build();
    const auto expect_holds = [](const QJsonObject& view, const QStringList& a, const QList<int>& logo, const QString& filter) {
        EXPECT_EQ(json_texts(view["a"]), a);
        EXPECT_EQ(numbers(view["anchors"]), logo);
        EXPECT_EQ(view["filter"].toString(), filter);
    };
    QStringList kept;
    for (int k = 0; k < 2; ++k) {
        const QJsonObject made = read_waiting(sources[k]);
        for (const AnchorCase& c : cases) {
            const QString run = QString(k ? "resaved " : "written ") + c.name;
            SCOPED_TRACE(run.toStdString());
            const QString path = open_copy(sources[k], run);
            expect_holds(read_waiting(path), kAsMade, numbers(made["anchors"]), made["filter"].toString());
            for (const Step& s : c.steps) choose(s);
            const QJsonObject after = read_waiting(path);
            expect_holds(after, c.a, c.logo, c.filter);
            EXPECT_EQ(after["openpyxl_filter"].toString(), c.filter);
            // The hidden name that spreadsheet programs keep a filter's range under follows it.
            if (!made["filter_name"].toString().isEmpty()) {
                EXPECT_EQ(after["filter_name"].toString(), absolute(c.filter));
            }
            kept << home.path() + "/kept " + run + ".xlsx";
            EXPECT_TRUE(QFile::copy(path, kept.back()));
            undo_all(c.steps);
            expect_holds(read_waiting(path), kAsMade, numbers(made["anchors"]), made["filter"].toString());
        }
    }
    const QStringList calc = libreoffice_saves(kept, home.path() + "/" + name + "/after");
    for (qsizetype k = 0; k < calc.size(); ++k) {
        const AnchorCase& c = cases[static_cast<std::size_t>(k) % cases.size()];
        SCOPED_TRACE(("LibreOffice, " + QFileInfo(calc[k]).baseName()).toStdString());
        expect_holds(read_waiting(calc[k]), c.a, c.logo, c.filter);
    }
}

TEST_F(GridRowAnchors, APictureWithinOneRowGoesWithItsRowAndComesBackWithTheUndo) {
    SORVIK_NEED_LIBREOFFICE();
    run_cases(kLogo, "logo",
              {
                  {"up", {{1, "위로 이동"}}, {"2", "1", "3", "4", ""}, {0}, {}},
                  {"down", {{1, "아래로 이동"}}, {"1", "3", "2", "4", ""}, {2}, {}},
                  {"insert above", {{1, "행 삽입 (위)"}}, {"1", "", "2", "3", "4"}, {2}, {}},
                  {"insert below", {{0, "행 삽입 (아래)"}}, {"1", "", "2", "3", "4"}, {2}, {}},
                  {"delete above", {{0, "행 삭제"}}, {"2", "3", "4", "", ""}, {0}, {}},
                  // The logo's own row taken out: the logo stays where it is.
                  {"delete its row", {{1, "행 삭제"}}, {"1", "3", "4", "", ""}, {1}, {}},
                  {"cut and paste", {{0, "행 잘라내기"}, {2, "행 붙여넣기"}}, {"2", "3", "1", "", ""}, {0}, {}},
                  {"sort descending", {{0, "내림차순 정렬"}}, {"4", "3", "2", "1", ""}, {2}, {}},
              });
}

TEST_F(GridRowAnchors, AFilterGrowsAndShrinksWithItsRowsAndComesBackWithTheUndo) {
    SORVIK_NEED_LIBREOFFICE();
    run_cases(kFilter, "filter",
              {
                  {"insert above its first row", {{0, "행 삽입 (위)"}}, {"", "1", "2", "3", "4"}, {}, "A2:B5"},
                  {"insert inside", {{1, "행 삽입 (아래)"}}, {"1", "2", "", "3", "4"}, {}, "A1:B5"},
                  {"delete inside", {{1, "행 삭제"}}, {"1", "3", "4", "", ""}, {}, "A1:B3"},
                  {"delete its first row", {{0, "행 삭제"}}, {"2", "3", "4", "", ""}, {}, "A1:B3"},
                  {"delete its last row", {{3, "행 삭제"}}, {"1", "2", "3", "", ""}, {}, "A1:B3"},
                  {"cut", {{2, "행 잘라내기"}}, {"1", "2", "4", "", ""}, {}, "A1:B3"},
                  {"up", {{3, "위로 이동"}}, {"1", "2", "4", "3", ""}, {}, "A1:B4"},
                  {"sort descending", {{0, "내림차순 정렬"}}, {"4", "3", "2", "1", ""}, {}, "A1:B4"},
              });
}

TEST_F(GridRowAnchors, OnASheetWithATableEveryRowOperationIsRefusedAndSaysWhatToDo) {
    const std::vector<std::vector<Step>> operations = {
        {{1, "위로 이동"}}, {{1, "아래로 이동"}}, {{1, "행 삽입 (위)"}}, {{1, "행 삽입 (아래)"}},
        {{1, "행 삭제"}},   {{1, "행 잘라내기"}}, {{1, "행 복사하기"}, {0, "행 붙여넣기"}},
    };
    const QString made = home.path() + "/table.xlsx";
    const auto w = run_python(kTable, {made});
    ASSERT_EQ(w.exit_code, 0) << w.err.toStdString();
    build();
    const QString refusal = workbook::grid_row_refusal(
        [] {
            platform::xlsx::SheetAnchors a;
            a.tables = true;
            return a;
        }(),
        QStringLiteral("주제_Normal"));
    ASSERT_TRUE(refusal.contains(workbook::TABLE_ADVICE));
    for (const auto& steps : operations) {
        SCOPED_TRACE(steps.back().entry);
        const QString path = home.path() + "/표 " + QString::fromUtf8(steps.back().entry) + ".xlsx";
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(made, path));
        ASSERT_TRUE(frame->load_file(path));
        frame->sheet_selector().set_current(QStringLiteral("주제_Normal"));
        frame->on_sheet_select(QStringLiteral("주제_Normal"));
        const auto rows = frame->treeview().rows();
        const QByteArray before = file_bytes(path);
        dialogs.clear();
        for (const Step& s : steps) choose(s);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, ui::DialogKind::Warning);
        EXPECT_EQ(dialogs[0].text, refusal);
        EXPECT_EQ(frame->treeview().rows(), rows);
        EXPECT_EQ(file_bytes(path), before);
    }
}

// The refusal on a table's sheet as the real box shows it, for a person to look at.
TEST_F(GridRowAnchors, TheTableRefusalBoxScreens) {
    SORVIK_NEED_SCREENS();
    const QString path = home.path() + "/표.xlsx";
    const auto w = run_python(kTable, {path});
    ASSERT_EQ(w.exit_code, 0) << w.err.toStdString();
    build();
    ASSERT_TRUE(frame->load_file(path));
    frame->sheet_selector().set_current(QStringLiteral("주제_Normal"));
    frame->on_sheet_select(QStringLiteral("주제_Normal"));
    ui::set_dialog_responder([this](const ui::DialogCall& call) {
        dialogs.push_back(call);
        ui::DialogAnswer a;
        a.show_real = call.kind == ui::DialogKind::Warning;
        return a;
    });
    const QString picture = QDir(screens_dir()).filePath("table_refusal_box.png");
    QString shown;
    on_next_modal<QMessageBox>([&](QMessageBox* box) {
        QCoreApplication::processEvents();
        shown = box->text();
        EXPECT_TRUE(box->grab().save(picture));
        box->button(QMessageBox::Ok)->click();
    });
    choose({1, "아래로 이동"});
    EXPECT_TRUE(shown.contains(workbook::TABLE_ADVICE)) << shown.toStdString();
    EXPECT_TRUE(QFileInfo::exists(picture));
}

}  // namespace
}  // namespace sorvik::test

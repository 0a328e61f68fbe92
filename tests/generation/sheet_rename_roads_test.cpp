// A sheet renamed on any road that renames one - the first open of a workbook, which names its first
// sheet "대기열", the rename window's tool, and a run that turns "동형문제" into "동형문제 1회" -
// keeps everything that names it: its filter, print area and titles, the teacher's defined
// name, the formulas of the other sheets in every form (a shared one and an array formula among
// them), a conditional format, a list, an internal link and a chart. On a workbook as openpyxl
// writes it and as LibreOffice saves it; read back from the package, and by LibreOffice, which
// calculates every formula anew. The delete of a sheet goes on doing what it did.
#include "run_fixture.h"

#include "generation/run_copy_sample.h"
#include "support/libreoffice.h"
#include "support/named_sheets.h"
#include "support/qt_print.h"
#include "workbook/sheet_tools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using dev::ScriptedAnswer;

namespace {

enum class Road { Open, Tool, Run, Delete };

struct RoadCase {
    const char* name;
    Road road;
    QString sheet;    // the sheet renamed or deleted
    bool first;       // it is the workbook's first sheet
    QString renamed;  // its name afterwards
};

// The parts that list the sheets, which every change of the sheet list writes anew.
const QStringList kIndexParts = {"xl/workbook.xml", "docProps/app.xml", "[Content_Types].xml", "xl/_rels/workbook.xml.rels"};

bool is(const QJsonValue& sheet, const QString& name) { return sheet.toString().compare(name, Qt::CaseInsensitive) == 0; }

// The places of a part other than the sheet list of the workbook part.
QJsonArray formulas_of(const QJsonValue& part) {
    QJsonArray out;
    for (const QJsonValue& p : part.toArray())
        if (p.toArray()[0].toString() != "sheet") out.append(p);
    return out;
}

// Every place that named `old_name` names `new_name` instead and nothing else changed sheet; no
// place names the old sheet; every part that did not name it is as it was, but for the parts that
// list the sheets and those in `written`.
void expect_renamed(const QJsonObject& before, const QJsonObject& after, const QJsonObject& hashes_before,
                    const QJsonObject& hashes_after, const QString& old_name, const QString& new_name,
                    const QStringList& written) {
    EXPECT_EQ(places_naming(after, old_name), QStringList());
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonArray was = formulas_of(it.value()), now = formulas_of(after[it.key()]);
        ASSERT_EQ(now.size(), was.size());
        for (qsizetype k = 0; k < was.size(); ++k) {
            QJsonArray want;
            for (const QJsonValue& s : was[k].toArray()[2].toArray()) want.append(is(s, old_name) ? QJsonValue(new_name) : s);
            EXPECT_EQ(now[k].toArray().at(0), was[k].toArray().at(0));
            EXPECT_EQ(now[k].toArray()[2].toArray(), want) << now[k].toArray()[1].toString().toStdString();
        }
    }
    for (auto it = hashes_before.begin(); it != hashes_before.end(); ++it) {
        const bool named = !places_naming(QJsonObject{{it.key(), before[it.key()]}}, old_name).isEmpty();
        if (named || kIndexParts.contains(it.key()) || written.contains(it.key())) continue;
        EXPECT_EQ(hashes_after[it.key()].toString(), it.value().toString()) << it.key().toStdString() << " changed";
    }
}

// The delete as it was: the sheet's part and its own names gone, the teacher's name and every
// formula left as they were (naming a sheet that is no more), every other part as it was.
void expect_deleted(const QJsonObject& before, const QJsonObject& after, const QJsonObject& hashes_before,
                    const QJsonObject& hashes_after, const QString& sheet_part) {
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == sheet_part) continue;
        QJsonArray want;
        for (const QJsonValue& p : formulas_of(it.value()))
            if (it.key() != "xl/workbook.xml" || p.toArray()[0].toString() == "definedName 점수") want.append(p);
        EXPECT_EQ(formulas_of(after[it.key()]), want) << it.key().toStdString();
    }
    EXPECT_FALSE(hashes_after.contains(sheet_part));
    for (auto it = hashes_before.begin(); it != hashes_before.end(); ++it) {
        if (kIndexParts.contains(it.key()) || it.key() == sheet_part || it.key().startsWith("xl/worksheets/_rels/")) continue;
        EXPECT_EQ(hashes_after[it.key()].toString(), it.value().toString()) << it.key().toStdString() << " changed";
    }
}

class SheetRenameRoads : public RunTest {
protected:
    // The workbook at `source` copied to a file of its own (`path` from now on) and opened as the
    // teacher opens it.
    void open_copy(const QString& source, const QString& name) {
        path = QDir(home->path()).filePath(name + ".xlsx");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(source, path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        build();
        ASSERT_TRUE(grid->load_file(path)) << grid_host.boxes.join("\n").toStdString();
    }

    // The run that makes a same-form item for passage 1, on a workbook whose sheet "동형문제"
    // holds an earlier set.
    void run_same_form() {
        QDir().mkpath(app_data_dir());
        QFile f(app_data_file(generation::LAST_COPY_QUESTION_FILE));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Passage]\nS\n[Question]\nQ\n[Answer]\n②\n[Explanation]\nE");
        f.close();
        select({"동형문제"}, {}, {"1"});
        host->selections.저장된동형문제샘플 = app_data_file(generation::LAST_COPY_QUESTION_FILE);
        gen().script(ScriptedAnswer::result(gen().result_for("동형문제")));
        run_and_wait();
    }

    // Takes the road; what it showed goes into `shown`.
    void take(const RoadCase& c, QStringList& shown) {
        const auto show = [&](const workbook::ToolMessage& m) { shown << m.title + ": " + m.text; };
        switch (c.road) {
        case Road::Open: break;  // the open that brought it here
        case Road::Tool: {
            workbook::SheetRenameTool tool(*grid, path, c.sheet, show);
            EXPECT_TRUE(tool.rename_sheet(c.renamed));
            break;
        }
        case Road::Run: run_same_form(); break;
        case Road::Delete: {
            workbook::SheetDeleteTool tool(*grid, path, c.sheet, show);
            EXPECT_TRUE(tool.delete_sheet());
            break;
        }
        }
    }
};

TEST_F(SheetRenameRoads, ARenamedSheetKeepsWhatNamesItOnEveryRoad) {
    SORVIK_NEED_LIBREOFFICE();
    const std::vector<RoadCase> cases = {
        {"open", Road::Open, "Sheet1", true, "대기열"},
        {"tool_plain", Road::Tool, "요지_Normal", false, "Gist"},
        {"tool_quoted", Road::Tool, "요지_Normal", false, "선생님's 요지"},
        {"run", Road::Run, "동형문제", false, "동형문제 1회"},
        {"delete", Road::Delete, "요지_Normal", false, ""},
    };
    // The workbooks: for each sheet, as openpyxl writes it and as LibreOffice saves it.
    const QDir dir(QDir(home->path()).filePath("fixtures"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("resaved")));
    QStringList written;
    for (const RoadCase& c : cases) {
        const QString p = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(c.sheet, c.first ? "first" : "after"));
        if (written.contains(p)) continue;
        QString why;
        ASSERT_TRUE(write_named_sheet_workbook(p, c.sheet, c.first, &why)) << why.toStdString();
        written << p;
    }
    const Conversion resave = convert_all_with_libreoffice(written, dir.filePath("resaved"), "xlsx:Calc MS Excel 2007 XML");
    ASSERT_TRUE(resave.ok) << resave.error.toStdString() << resave.log.toStdString();
    const auto source_of = [&](const RoadCase& c, bool resaved) {
        const QString name = QStringLiteral("%1_%2.xlsx").arg(c.sheet, c.first ? "first" : "after");
        return resaved ? QDir(dir.filePath("resaved")).filePath(name) : dir.filePath(name);
    };

    // Every road on both; the results and their sources, without stored results, for LibreOffice.
    const QString calc_in = dir.filePath("calculate"), calc_out = dir.filePath("calculated");
    ASSERT_TRUE(QDir().mkpath(calc_in) && QDir().mkpath(calc_out));
    QStringList to_calculate;
    for (const bool resaved : {false, true}) {
        for (const RoadCase& c : cases) {
            const QString name = QString::fromUtf8(resaved ? "resaved_" : "written_") + c.name;
            SCOPED_TRACE(name.toStdString());
            const QString source = source_of(c, resaved);
            ASSERT_TRUE(QFileInfo::exists(source)) << resave.log.toStdString();
            QJsonObject before = sheet_references(source), hashes_before = part_hashes(source);
            ASSERT_FALSE(places_naming(before, c.sheet).isEmpty());
            const QString sheet_part = sheet_parts(source)[c.sheet].toString();
            grid_host.boxes.clear();
            open_copy(source, name);
            if (c.road != Road::Open) {
                before = sheet_references(path);
                hashes_before = part_hashes(path);
            }
            QStringList shown;
            take(c, shown);
            const QJsonObject after = sheet_references(path), hashes_after = part_hashes(path);
            if (c.road == Road::Delete) {
                EXPECT_EQ(shown, QStringList({"Success: '요지_Normal' 유형이 성공적으로 삭제되었습니다. '대기열' 화면으로 전환합니다."}));
                expect_deleted(before, after, hashes_before, hashes_after, sheet_part);
                continue;
            }
            if (c.road == Road::Tool) {
                EXPECT_EQ(shown, QStringList({QStringLiteral("Success: 시트 이름이 '%1'에서 '%2'으로 성공적으로 변경되었습니다.").arg(c.sheet, c.renamed)}));
            }
            EXPECT_EQ(grid_host.boxes, QStringList());
            // By the run: the grid's save of 대기열 at its start, its new sheet and the formats of its cells.
            QStringList rewritten;
            if (c.road == Road::Run) {
                EXPECT_EQ(sheet_names(), QStringList({"대기열", "동형문제 1회", "동형문제_사본", "계산", "동형문제 2회"}));
                const QJsonObject parts = sheet_parts(path);
                rewritten << parts["대기열"].toString() << parts["동형문제 2회"].toString() << "xl/styles.xml";
            }
            expect_renamed(before, after, hashes_before, hashes_after, c.sheet, c.renamed, rewritten);
            const QString plain = QDir(calc_in).filePath(name + ".xlsx");
            ASSERT_TRUE(without_stored_results(path, plain));
            to_calculate << plain;
            const QString from = QDir(calc_in).filePath(name + "_source.xlsx");
            ASSERT_TRUE(without_stored_results(source, from));
            to_calculate << from;
        }
    }

    // LibreOffice calculates every formula of each result as of its source, and keeps the filter.
    const Conversion calc = convert_all_with_libreoffice(to_calculate, calc_out, "xlsx:Calc MS Excel 2007 XML");
    ASSERT_TRUE(calc.ok) << calc.error.toStdString() << calc.log.toStdString();
    for (const bool resaved : {false, true}) {
        for (const RoadCase& c : cases) {
            if (c.road == Road::Delete) continue;
            const QString name = QString::fromUtf8(resaved ? "resaved_" : "written_") + c.name;
            SCOPED_TRACE("LibreOffice, " + name.toStdString());
            const QString result = QDir(calc_out).filePath(name + ".xlsx"), source = QDir(calc_out).filePath(name + "_source.xlsx");
            ASSERT_TRUE(QFileInfo::exists(result) && QFileInfo::exists(source)) << calc.log.toStdString();
            const QJsonObject now = stored_reading(result, {"계산", c.renamed}), was = stored_reading(source, {"계산", c.sheet});
            EXPECT_EQ(now["values"]["계산"], was["values"]["계산"]);
            EXPECT_FALSE(was["values"]["계산"].toObject().isEmpty());
            const QJsonObject filter = now["filters"][c.renamed].toObject();
            EXPECT_EQ(filter["ref"].toString(), "A1:F4");
            EXPECT_TRUE(filter["name"].toString().endsWith("!$A$1:$F$4")) << filter["name"].toString().toStdString();
            const QJsonObject read = sheet_references(result);
            EXPECT_EQ(places_naming(read, c.sheet), QStringList());
            EXPECT_FALSE(places_naming(read, c.renamed).filter("definedName _xlnm._FilterDatabase").isEmpty());
            EXPECT_FALSE(places_naming(read, c.renamed).filter("definedName 점수").isEmpty());
        }
    }
}

}  // namespace

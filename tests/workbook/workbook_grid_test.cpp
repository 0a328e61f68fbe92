// The grid and the workbook behind it: loads, saves, opens, the start-up reopen, New File's
// save dialog, the sheet selector and the run buttons.
#include "shared/constants.h"
#include "workbook/app_files.h"
#include "workbook/backups.h"
#include "workbook_fixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <memory>

using namespace sorvik;
using namespace sorvik::workbook;
using namespace sorvik::workbook::test;
using ui::DialogKind;

namespace {
// Opening a workbook puts a sheet of this name first, by renaming the first sheet or by moving one
// that already has the name. The grid pads this sheet to thirty rows.
const QString Q = QStringLiteral("대기열");

// Makes the XML of one sheet unreadable, the rest of the package intact.
void break_sheet(const QString& path, const QString& sheet) {
    // The script follows the sheet name to its r:id in workbook.xml, then that id to a part name
    // in the relationships file. Each search is tried with the attributes in both orders, because
    // XML fixes none. A target may be relative to xl/ or start with a slash, hence the strip and
    // the prefix. The replacement XML ends inside a cell's text, so a reader has already entered a
    // row when the input stops. The package is written anew beside the old one and then moved over
    // it.
    const char* script = R"PY(
import sys, zipfile, re, shutil
path, sheet = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path)
wb = z.read('xl/workbook.xml').decode()
rels = z.read('xl/_rels/workbook.xml.rels').decode()
rid = re.search(r'<sheet[^>]*name="%s"[^>]*r:id="([^"]+)"' % re.escape(sheet), wb) or \
      re.search(r'<sheet[^>]*r:id="([^"]+)"[^>]*name="%s"' % re.escape(sheet), wb)
rid = rid.group(1)
target = re.search(r'<Relationship[^>]*Id="%s"[^>]*Target="([^"]+)"' % rid, rels) or \
         re.search(r'<Relationship[^>]*Target="([^"]+)"[^>]*Id="%s"' % rid, rels)
target = target.group(1).lstrip('/')
if not target.startswith('xl/'): target = 'xl/' + target
out = zipfile.ZipFile(path + '.tmp', 'w', zipfile.ZIP_DEFLATED)
for item in z.infolist():
    data = z.read(item.filename)
    if item.filename == target: data = b'<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x'
    out.writestr(item, data)
out.close(); z.close()
shutil.move(path + '.tmp', path)
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path, sheet});
    // False after thirty seconds without an end, and also when the process never started, so the
    // exit code below is read only from a script that ran. An ASSERT here returns from this helper
    // alone; the calling test goes on.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void write_file(const QString& path, const QByteArray& data) {
    // The file is flushed and closed when f goes out of scope, so callers can read the path or
    // reopen it as soon as this returns. Truncate drops whatever was there, so a shorter text
    // leaves no tail of the old one.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}
// A file that can't be opened gives empty bytes, the same result as an empty file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading a sheet into the grid

TEST_F(WorkbookTest, WaitingSheetIsPaddedToThirtyRowsOfFiveValues) {
    const QString path = file("a.xlsx");
    // The three rows have two, one and five cells, so the load has to fill up short rows as well
    // as add the missing 27.
    make_workbook(path, {{Q, {cells({"1", "p1"}), cells({"2"}), cells({"3", "p3", "q", "a", "e"})}}});
    grid->load_excel_into_treeview(path, Q);
    const Rows rows = grid_rows();
    ASSERT_EQ(rows.size(), 30u);
    for (const auto& r : rows) EXPECT_EQ(r.size(), 5);
    EXPECT_EQ(rows[1], cells({"2", "", "", "", ""}));  // only column A filled
    EXPECT_EQ(rows[2][4], "e");
    // The map goes from a row number counted from 1 to the id of the grid row, so number r belongs
    // to index r - 1. With three filled rows it holds 1, 2 and 3.
    const auto& map = runtime().row_to_treeview_id_map;
    ASSERT_EQ(map.size(), 3u);  // none for the padding
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(map.at(r), grid->treeview().rows()[r - 1].id);
    // Stripes follow the index in the grid, so the padding rows carry them too.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(grid->treeview().rows()[i].tag, stripe_tag(i));
    EXPECT_TRUE(grid->treeview().scrollbar_visible());
    EXPECT_EQ(grid->previous_sheet_selection(), Q);
}

// Loads a filled sheet and then an empty one into the same grid. The second load has to clear both
// the three rows and their entries in the row map, or old ids would point at rows that are gone.
TEST_F(WorkbookTest, TypeSheetsAreNotPadded) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {}}, {"빈칸추론_Normal", {cells({"1", "p"}), cells({"2", "p"}), cells({"3", "p"})}},
                         {"요지_Normal", {}}});
    grid->load_excel_into_treeview(path, "빈칸추론_Normal");
    EXPECT_EQ(grid->treeview().row_count(), 3);
    grid->load_excel_into_treeview(path, "요지_Normal");
    EXPECT_EQ(grid->treeview().row_count(), 0);
    EXPECT_TRUE(runtime().row_to_treeview_id_map.empty());
}

TEST_F(WorkbookTest, WideSheetShowsFiveColumnsAndTheSaveEmptiesTheRest) {
    const QString path = file("a.xlsx");
    // F, G and F2 lie beyond the five columns of the grid. The second row has text only there, so
    // it shows as a blank grid row.
    make_workbook(path, {{Q, {}}, {"T", {cells({"1", "b", "c", "d", "e", "F", "G"}), cells({"", "", "", "", "", "F2"})}}});
    grid->load_excel_into_treeview(path, "T");
    ASSERT_EQ(grid->treeview().row_count(), 2);
    EXPECT_EQ(grid->treeview().rows()[0].values, cells({"1", "b", "c", "d", "e"}));
    // The save writes the sheet as the grid shows it: columns past E are emptied and not kept from
    // the old file. Row 2 had only F2, so nothing of it is left and one row is read back.
    ASSERT_TRUE(grid->save_treeview_to_excel(path, "T"));
    const Rows saved = sheet_texts(path, "T");
    ASSERT_EQ(saved.size(), 1u);  // the second row held nothing within A to E
    EXPECT_EQ(saved[0].mid(0, 5), cells({"1", "b", "c", "d", "e"}));
    // The reader may return no cells past E or blank ones; the loop accepts both.
    for (int c = 5; c < saved[0].size(); ++c) EXPECT_TRUE(saved[0][c].isEmpty());
}

TEST_F(WorkbookTest, MissingSheetLeavesAnEmptyGridThatNoSaveWrites) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p1"})}}});
    // The selector stands on a sheet that exists while the load asks for one that doesn't. A save
    // of the resulting empty grid into the existing sheet would wipe its row, which is what the
    // refusal below prevents.
    grid->sheet_selector().set_current(Q);
    grid->load_excel_into_treeview(path, "없는시트");
    EXPECT_TRUE(logged_error(QStringLiteral("Sheet 없는시트 not found in the workbook.")));
    EXPECT_EQ(grid->treeview().row_count(), 0);
    EXPECT_FALSE(grid->save_treeview_to_excel(path, Q));
    EXPECT_EQ(sheet_texts(path, Q), Rows{cells({"1", "p1"})});
    // One box in total for the failed load and the refused save together.
    EXPECT_EQ(dialogs.count(DialogKind::Error), 1);
}

TEST_F(WorkbookTest, SheetThatFailsHalfWayLeavesNoPartialGridToSave) {
    const QString path = file("a.xlsx");
    Rows many;
    for (int i = 1; i <= 50; ++i) many.push_back(cells({"1", "passage"}));
    make_workbook(path, {{Q, {}}, {"T", many}});
    break_sheet(path, "T");
    grid->load_excel_into_treeview(path, "T");
    EXPECT_TRUE(logged_error("Error loading Excel file into treeview"));
    EXPECT_EQ(grid->treeview().row_count(), 0);
    // With a row in it the grid is no longer empty, so the refusal below has to come from the
    // failed load and not from a lack of rows.
    grid->treeview().append_row(cells({"typed after the failure"}));
    // Compared as raw bytes, since the broken sheet can't be read back as texts.
    const QByteArray before = read_file(path);
    EXPECT_FALSE(grid->save_treeview_to_excel(path, "T"));
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, QStringLiteral("오류"));
    // A successful load makes the grid savable again.
    grid->load_excel_into_treeview(path, Q);
    // The refusal is tied to the last load, not to the grid for good: loading another sheet with
    // success lifts it.
    EXPECT_TRUE(grid->save_treeview_to_excel(path, Q));
}

// ---------------------------------------------------------------------------------------------
// Saving the grid into a sheet

TEST_F(WorkbookTest, SaveTrimsInTheFileOnlyThenRecordsAndBacksUp) {
    const QString path = file("과제.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p1"}), cells({"2", "p2"}), cells({"3", "p3"})}}});
    grid->load_excel_into_treeview(path, Q);
    GridModel& g = grid->treeview();
    // Blanks and a line break around the values show where trimming takes place: the file gets the
    // trimmed text, while the grid row stays as typed.
    g.set_values(g.rows()[0].id, cells({" 1 ", "  padded passage\n", "", "", ""}));
    // Rows are addressed by id, because an index shifts once a row is removed. The load gave 30
    // rows; 29 remain, of which 27 are blank padding.
    g.remove_row(g.rows()[2].id);
    ASSERT_TRUE(grid->save_treeview_to_excel(path, Q));
    const Rows saved = sheet_texts(path, Q);
    // Two rows come back, so the save also cleared the sheet row that the grid no longer has.
    // Writing only the filled rows would have left the old "3" in place.
    ASSERT_EQ(saved.size(), 2u);  // the deleted third row is empty in the file
    EXPECT_EQ(saved[0].mid(0, 2), cells({"1", "padded passage"}));
    EXPECT_EQ(g.rows()[0].values[1], "  padded passage\n");  // the grid keeps the blanks
    // A successful save also records the path as the recent workbook and fills the first backup
    // slot; the next test checks that a failed one does neither.
    EXPECT_EQ(load_recent_file_info(), path);
    EXPECT_TRUE(QFileInfo::exists(backup_slot_path(path, 1)));
}

TEST_F(WorkbookTest, FailedSaveIsReportedAndMakesNoBackup) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "p1"})}}});
    grid->load_excel_into_treeview(path, Q);
    // The grid was loaded properly, so the save isn't refused for its state. It fails because the
    // file to change is gone.
    QFile::remove(path);
    EXPECT_FALSE(grid->save_treeview_to_excel(path, Q));
    EXPECT_TRUE(logged_error(QStringLiteral("시트를 저장하지 못했습니다")));
    ASSERT_NE(dialogs.last(DialogKind::Error), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, QStringLiteral("오류"));
    EXPECT_FALSE(QFileInfo::exists(backup_slot_path(path, 1)));
    EXPECT_FALSE(QFileInfo::exists(app_data_file("last_saved_file.json")));

    // A sheet that was deleted meanwhile is a failure too.
    make_workbook(path, {{Q, {}}});
    // The workbook exists again, but has no sheet of this name. The save doesn't create it; it
    // reports a second error, which brings the count to two.
    EXPECT_FALSE(grid->save_treeview_to_excel(path, "삭제된시트"));
    EXPECT_EQ(dialogs.count(DialogKind::Error), 2);
}

namespace {
// The lines of the root logger (where the backups note what they did) while it lives.
class RootLines {
public:
    // The member initializer of lines_ runs before this body, so the handler exists by the time it
    // is added. Removing it in the destructor keeps each case's lines apart from those of the
    // next.
    RootLines() { root_logger().add_handler(lines_); }
    ~RootLines() { root_logger().remove_handler(lines_); }
    // Matches the start of a line only, so a caller can leave out what follows, such as the reason
    // after "Backup failed: ".
    bool has(const QString& start) const {
        for (const QString& m : lines_->messages())
            if (m.startsWith(start)) return true;
        return false;
    }

private:
    std::shared_ptr<MemoryLogHandler> lines_ = std::make_shared<MemoryLogHandler>();
};

// The hidden files of the backup folder: copies not yet in their slots.
QStringList hidden_backup_files() {
    // Without the Hidden flag Qt leaves dot files out of the listing, and the name filter alone
    // would find nothing. A missing folder gives an empty list.
    return QDir(backup_data_dir()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

QDateTime modified(const QString& path) { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); }
}  // namespace

// Runs the same save with empty and with full backup slots. In both, the slot must hold exactly
// the bytes and the modification time of the saved workbook, and no temporary copy may stay in the
// folder.
TEST_F(WorkbookTest, SaveBacksUpTheBytesItSavedCopiedWhileTheDiskTookThem) {
    struct Case {
        const char* name;
        bool slots_full;  // all slots taken, slot 1 the oldest
    };
    for (const Case c : {Case{"a free slot", false}, Case{"all slots taken", true}}) {
        SCOPED_TRACE(c.name);
        // Both cases use the same workbook path, so the slots left by the first would otherwise
        // count in the second.
        QDir(backup_data_dir()).removeRecursively();
        const QString path = file("과제.xlsx");
        make_workbook(path, {{Q, {cells({"1", "p1"})}}});
        const QDateTime now = QDateTime::currentDateTime();
        if (c.slots_full)
            for (int k = 1; k <= MAX_BACKUPS; ++k) {
                const QString slot = backup_slot_path(path, k);
                // The backup folder was just removed, and QFile doesn't create missing folders.
                QDir().mkpath(QFileInfo(slot).absolutePath());
                write_file(slot, "slot " + QByteArray::number(k));
                QFile f(slot);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                // Slot k is dated 100 - k minutes back: slot 1 by 99 minutes, slot 2 by 98, so a
                // higher slot is newer. The times are set by hand because files written in one go
                // would have nearly equal ones. setFileTime needs an open file, which is why the
                // slot is opened again.
                ASSERT_TRUE(f.setFileTime(now.addSecs(-60 * (100 - k)), QFileDevice::FileModificationTime));
            }
        grid->load_excel_into_treeview(path, Q);
        GridModel& g = grid->treeview();
        g.set_values(g.rows()[0].id, cells({"1", "changed", "", "", ""}));
        RootLines lines;
        ASSERT_TRUE(grid->save_treeview_to_excel(path, Q));

        // The copy was made beside the save's fsync, from the file that became the workbook.
        EXPECT_GT(workbook_store().last_change_cost().save.beside_fsync, 0.0);
        // A free slot is taken from the front; when all are taken, the new copy lands in the last
        // one.
        const QString slot = backup_slot_path(path, c.slots_full ? MAX_BACKUPS : 1);
        EXPECT_EQ(read_file(slot), read_file(path));
        // The times agree to the millisecond, so the copy carries the workbook's own time and not
        // the moment it was made.
        EXPECT_EQ(modified(slot).toMSecsSinceEpoch(), modified(path).toMSecsSinceEpoch());
        EXPECT_TRUE(lines.has(QStringLiteral("Backup created: ") + slot));
        if (c.slots_full) {
            // The oldest copy went and the slots after it moved down.
            for (int k = 1; k < MAX_BACKUPS; ++k)
                EXPECT_EQ(read_file(backup_slot_path(path, k)), "slot " + QByteArray::number(k + 1)) << k;
        } else {
            // One save fills one slot.
            EXPECT_FALSE(QFile::exists(backup_slot_path(path, 2)));
        }
        // A copy still waiting under a hidden name would mean that it was never moved into its
        // slot.
        EXPECT_TRUE(hidden_backup_files().isEmpty()) << hidden_backup_files().join(' ').toStdString();
    }
}

// Lets a save fail at two points: after the new file is written but before it replaces the
// workbook, and earlier, when the sheet isn't found. Either way the workbook keeps its bytes and
// no backup appears.
TEST_F(WorkbookTest, SaveThatStopsAfterWritingItsFileLeavesNoBackupBehind) {
    struct Case {
        const char* name;
        bool stop_before_replace;  // else the sheet is gone when the save comes
    };
    for (const Case c : {Case{"stopped before the replace", true}, Case{"no such sheet", false}}) {
        SCOPED_TRACE(c.name);
        QDir(backup_data_dir()).removeRecursively();
        const QString path = file("a.xlsx");
        make_workbook(path, {{Q, {cells({"1", "p1"})}}, {QStringLiteral("유형"), {cells({"1", "t1"})}}});
        const QString sheet = c.stop_before_replace ? Q : QStringLiteral("유형");
        grid->load_excel_into_treeview(path, sheet);
        GridModel& g = grid->treeview();
        g.set_values(g.rows()[0].id, cells({"1", "changed", "", "", ""}));
        if (!c.stop_before_replace) {
            // The sheet is taken out through the store, behind the grid's back. The grid still
            // shows its rows and counts as loaded, so the failure comes from the store.
            ASSERT_TRUE(workbook_store()
                            .modify(path, [](WorkbookEdit& e) { return e.remove_sheet(QStringLiteral("유형")); })
                            .ok());
        }
        // Read after the sheet was removed, so the later comparison covers the save alone.
        const QByteArray before = read_file(path);
        bool copied = false;
        xlsx::SaveOptions options;
        // The hook runs only if the save gets as far as syncing its new file, so the flag tells
        // the two cases apart.
        options.while_syncing = [&](const QString&) { copied = true; };
        // Returning false stops the save just before the new file would take the workbook's place.
        if (c.stop_before_replace) options.before_replace = [] { return false; };
        workbook_store().set_save_options(options);
        const bool saved = grid->save_treeview_to_excel(path, sheet);
        // The options stay on the store until they are set again, so they are cleared right after
        // the save and before any check can end the test.
        workbook_store().set_save_options({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(copied, c.stop_before_replace);  // the backup copy was made in the first case
        EXPECT_EQ(read_file(path), before);
        EXPECT_FALSE(QFile::exists(backup_slot_path(path, 1)));
        EXPECT_TRUE(hidden_backup_files().isEmpty()) << hidden_backup_files().join(' ').toStdString();
        EXPECT_TRUE(logged_error(QStringLiteral("시트를 저장하지 못했습니다")));
    }
}

// A backup that can't be made doesn't fail the save. If the folder works again by the time the
// workbook is saved, a backup is still made; if not, the log says that it failed.
TEST_F(WorkbookTest, SaveWhoseBackupCopyFailsBacksUpAsBeforeOrSaysWhy) {
    struct Case {
        const char* name;
        bool usable_after_the_save;  // the backup folder works again once the workbook is saved
    };
    for (const Case c : {Case{"unusable while the save copies", true}, Case{"unusable throughout", false}}) {
        SCOPED_TRACE(c.name);
        const QString backups = backup_data_dir();
        // The folder has to go first: no file can be created under the name of an existing folder.
        QDir(backups).removeRecursively();
        const QString path = file("b.xlsx");
        make_workbook(path, {{Q, {cells({"1", "p1"})}}});
        grid->load_excel_into_treeview(path, Q);
        GridModel& g = grid->treeview();
        g.set_values(g.rows()[0].id, cells({"1", "changed", "", "", ""}));
        // A file stands where the backup folder should be.
        const auto block = [&] { write_file(backups, "not a folder"); };
        block();
        xlsx::SaveOptions options;
        // This hook comes after the attempt to copy and before the replace, so the copy meets the
        // blocked folder while everything after the save finds a working one. The result of the &&
        // is also the hook's answer: true lets the save go on.
        if (c.usable_after_the_save)
            options.before_replace = [&] { return QFile::remove(backups) && QDir().mkpath(backups); };
        workbook_store().set_save_options(options);
        RootLines lines;
        const bool saved = grid->save_treeview_to_excel(path, Q);
        workbook_store().set_save_options({});
        // Expected in both cases, the one with no usable backup folder included.
        ASSERT_TRUE(saved);
        EXPECT_EQ(sheet_texts(path, Q).front().mid(0, 2), cells({"1", "changed"}));
        if (c.usable_after_the_save) {
            EXPECT_EQ(read_file(backup_slot_path(path, 1)), read_file(path));
            EXPECT_TRUE(lines.has(QStringLiteral("Backup created: ") + backup_slot_path(path, 1)));
            EXPECT_TRUE(hidden_backup_files().isEmpty()) << hidden_backup_files().join(' ').toStdString();
        } else {
            EXPECT_TRUE(lines.has(QStringLiteral("Backup failed: ")));
            EXPECT_FALSE(QFileInfo(backups).isDir());
            // Puts a real folder back where the blocking file stood.
            QFile::remove(backups);
            QDir().mkpath(backups);
        }
    }
}

// An empty path means that there is nothing to save into. The save returns false, but with no
// dialog and no error line, unlike a save that fails.
TEST_F(WorkbookTest, SaveWithoutAWorkbookIsQuiet) {
    grid->start_up();
    EXPECT_FALSE(grid->save_treeview_to_excel(QString(), Q));
    EXPECT_TRUE(dialogs.calls.empty());
    // Every message contains the empty text, so this rules out any record of level Error or above.
    EXPECT_FALSE(logged_error(""));
}

// ---------------------------------------------------------------------------------------------
// Opening workbooks

TEST_F(WorkbookTest, OpeningNamesTheFirstSheetAndRecordsTheWorkbook) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{"Sheet1", {cells({"7", "p7"})}}, {"T", {}}});
    // Set before the load, because the run buttons need both a login and an open workbook.
    runtime().is_logged_in = true;
    ASSERT_TRUE(grid->load_file(path));
    // The first sheet is renamed in the file itself, not just in the selector, and keeps its rows.
    EXPECT_EQ(sheet_names(path), (QStringList{Q, "T"}));
    EXPECT_EQ(grid->sheet_selector().values(), (QStringList{Q, "T"}));
    EXPECT_EQ(grid->get_sheetname(), Q);
    EXPECT_EQ(grid_rows()[0], cells({"7", "p7", "", "", ""}));
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_EQ(grid->filepath_label(), open_workbook_label_text(path));
    EXPECT_TRUE(logged(QStringLiteral("파일을 불러왔습니다.\n(파일 경로: ") + path));
    EXPECT_EQ(load_recent_file_info(), path);
    EXPECT_EQ(grid->recent_files().first(), path);
    EXPECT_TRUE(grid->run_buttons().make_questions && grid->run_buttons().export_questions);
    EXPECT_FALSE(grid->run_buttons().abort);
}

// Here the name is already in use by the second sheet. Renaming "Sheet1" would give two sheets of
// one name, so the existing sheet moves forward instead: Sheet1, waiting sheet, B becomes waiting
// sheet, Sheet1, B.
TEST_F(WorkbookTest, ALaterWaitingSheetMovesToTheFrontInsteadOfADuplicateName) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{"Sheet1", {cells({"x"})}}, {Q, {cells({"1", "queued"})}}, {"B", {}}});
    ASSERT_TRUE(grid->load_file(path));
    EXPECT_EQ(sheet_names(path), (QStringList{Q, "Sheet1", "B"}));
    EXPECT_EQ(grid_rows()[0][1], "queued");
    EXPECT_EQ(sheet_texts(path, "Sheet1"), Rows{cells({"x"})});
}

TEST_F(WorkbookTest, CancellingOpenStillSavesTheGridIntoTheCurrentWorkbook) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "old"})}}});
    ASSERT_TRUE(grid->load_file(path));
    GridModel& g = grid->treeview();
    g.set_values(g.rows()[0].id, cells({"1", "edited"}));
    // Without a path the call asks for one. The edit reaches the file although no other workbook
    // is chosen, so the save doesn't depend on the answer.
    EXPECT_FALSE(grid->load_file());  // no answer queued: the dialog is cancelled
    EXPECT_EQ(dialogs.count(DialogKind::OpenFile), 1);
    EXPECT_EQ(dialogs.last(DialogKind::OpenFile)->filter, EXCEL_FILE_FILTER);
    EXPECT_EQ(sheet_texts(path, Q)[0][1], "edited");
    EXPECT_EQ(runtime().excel_file, path);
}

TEST_F(WorkbookTest, OpenIsRefusedDuringARun) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {}}});
    // Both ways of opening check this flag. Each refusal shows its own box, hence the count of
    // two, and no workbook becomes the current one.
    runtime().processing_flag = true;
    EXPECT_FALSE(grid->load_file(path));
    EXPECT_FALSE(grid->load_file_from_server(path));
    EXPECT_EQ(dialogs.count(DialogKind::Error), 2);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->text, QStringLiteral("출제중엔 다른 파일을 열 수 없습니다."));
    EXPECT_FALSE(runtime().excel_file.has_value());
}

// A path that can't be found is reported in a dialog and in the log, each with its own wording,
// but isn't dropped from the recent list.
TEST_F(WorkbookTest, MovedRecentFileIsReportedAndStaysInTheList) {
    const QString gone = file("moved.xlsx");
    grid->add_to_recent_files(gone);
    EXPECT_FALSE(grid->load_file(gone));
    ASSERT_NE(dialogs.last(DialogKind::Error), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->text, QStringLiteral("The file does not exist: ") + gone);
    EXPECT_TRUE(logged_error(QStringLiteral("파일이 존재하지 않습니다: ") + gone));
    EXPECT_EQ(grid->recent_files(), QStringList{gone});
}

TEST_F(WorkbookTest, DecomposedFileNameIsMovedToItsComposedName) {
    const QString composed = file(QStringLiteral("과제.xlsx"));
    // Form D splits each Hangul syllable into its letters: the two syllables of this name become
    // four code points. The text looks the same, but it names a different file.
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    make_workbook(decomposed, {{Q, {cells({"1", "p"})}}});
    ASSERT_TRUE(grid->load_file(decomposed));
    EXPECT_TRUE(QFileInfo::exists(composed));
    EXPECT_FALSE(QFileInfo::exists(decomposed));
    // After the move, the current workbook, the saved record and the recent list must all use the
    // new name, since the old one no longer exists.
    EXPECT_EQ(runtime().excel_file, composed);
    EXPECT_EQ(load_recent_file_info(), composed);
    EXPECT_EQ(grid->recent_files().first(), composed);
}

// Both spellings exist as separate files here, so moving the chosen one would overwrite the other.
// The open goes ahead under the decomposed name, and later saves have to stay with that file too.
TEST_F(WorkbookTest, DecomposedNameNeverReplacesAnotherFileOfTheComposedName) {
    const QString composed = file(QStringLiteral("과제.xlsx"));
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    make_workbook(composed, {{Q, {cells({"1", "the other workbook"})}}});
    make_workbook(decomposed, {{Q, {cells({"1", "chosen"})}}});
    const QByteArray other = read_file(composed);
    ASSERT_TRUE(grid->load_file(decomposed));
    EXPECT_EQ(read_file(composed), other);
    EXPECT_EQ(runtime().excel_file, decomposed);  // the file that was actually opened
    EXPECT_EQ(grid_rows()[0][1], "chosen");
    grid->treeview().set_values(grid->treeview().rows()[0].id, cells({"1", "chosen, edited"}));
    ASSERT_TRUE(grid->save_treeview_to_excel(*runtime().excel_file, Q));
    EXPECT_EQ(read_file(composed), other);
}

TEST_F(WorkbookTest, InvalidFilesAreReportedAndThePreviousWorkbookStays) {
    const QString good = file("good.xlsx");
    make_workbook(good, {{Q, {}}});
    ASSERT_TRUE(grid->load_file(good));
    const QString bad = file("bad.xlsx");
    // Plain text under an .xlsx name: the file exists, so this fails on its content and not on its
    // path.
    write_file(bad, "this is not a zip");
    EXPECT_FALSE(grid->load_file(bad));
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, "Error");
    EXPECT_EQ(dialogs.last(DialogKind::Error)->text,
              QStringLiteral("The selected file is not a valid Excel file or is corrupted."));
    EXPECT_TRUE(logged_error(QStringLiteral("파일을 불러오는데 실패했습니다.")));
    // The current workbook changes only once an open succeeds; the earlier one stays after this
    // failure and after the next.
    EXPECT_EQ(runtime().excel_file, good);

    EXPECT_FALSE(grid->load_file_from_server(file("never_written.xlsx")));
    EXPECT_EQ(runtime().excel_file, good);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, "Unexpected Error");

    const QString downloaded = file("bank.xlsx");
    make_workbook(downloaded, {{"기출", {cells({"1", "bank passage"})}}});
    // A download that opens gets the same treatment as a chosen file: its only sheet is renamed to
    // the waiting sheet.
    ASSERT_TRUE(grid->load_file_from_server(downloaded));
    EXPECT_EQ(runtime().excel_file, downloaded);
    EXPECT_EQ(sheet_names(downloaded), QStringList{Q});
}

// ---------------------------------------------------------------------------------------------
// Reopening at start-up

TEST_F(WorkbookTest, StartUpReopensTheLastSavedWorkbook) {
    const QString path = file("last.xlsx");
    make_workbook(path, {{"first", {cells({"1", "p"})}}, {"T", {}}});
    // Writes the record that start_up reads to find the workbook; no dialog is involved.
    ASSERT_TRUE(write_last_saved_file(path));
    grid->start_up();
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_EQ(runtime().sheet_name, Q);
    EXPECT_EQ(sheet_names(path), (QStringList{Q, "T"}));
    EXPECT_EQ(grid->get_sheetname(), Q);
    EXPECT_EQ(grid_rows().size(), 30u);
    EXPECT_EQ(grid_rows()[0][1], "p");
    EXPECT_TRUE(grid->run_buttons().make_questions);
    EXPECT_FALSE(grid->run_buttons().abort);
    EXPECT_EQ(grid->filepath_label(), open_workbook_label_text(path));
    EXPECT_EQ(grid->recent_files(), QStringList{path});
    EXPECT_TRUE(grid->recent_files_menu().empty());  // the submenu is built afterwards
    grid->set_recent_files_menu_built();
    // One recent path makes a menu of three entries.
    EXPECT_EQ(grid->recent_files_menu().size(), 3u);
}

TEST_F(WorkbookTest, StartUpWithoutAUsableRecord) {
    // A record naming a file that no longer exists stays, and nothing is reopened.
    ASSERT_TRUE(write_last_saved_file(file("gone.xlsx")));
    // The missing file leaves a blank grid of thirty rows and the label for no workbook. The
    // record is kept, in contrast to the damaged file below.
    grid->start_up();
    EXPECT_FALSE(runtime().excel_file.has_value());
    EXPECT_TRUE(QFileInfo::exists(app_data_file("last_saved_file.json")));
    EXPECT_EQ(grid->treeview().row_count(), 30);
    EXPECT_EQ(grid->filepath_label(), no_workbook_label_text());

    // A damaged workbook is reported once and forgotten.
    const QString damaged = file("damaged.xlsx");
    // Begins with the signature of a zip entry and then breaks off, so it looks like a package at
    // first and fails when read.
    write_file(damaged, QByteArray("PK\x03\x04 truncated"));
    ASSERT_TRUE(write_last_saved_file(damaged));
    // A second grid on the same host stands for the next launch of the program.
    WorkbookGrid again(host);
    again.start_up();
    EXPECT_FALSE(runtime().excel_file.has_value());
    ASSERT_NE(dialogs.last(DialogKind::Error), nullptr);
    EXPECT_EQ(dialogs.last(DialogKind::Error)->title, QStringLiteral("파일 오류"));
    EXPECT_FALSE(QFileInfo::exists(app_data_file("last_saved_file.json")));
}

// ---------------------------------------------------------------------------------------------
// A workbook for an unsaved grid

TEST_F(WorkbookTest, NewFilePromptOnlyWithoutAnOpenWorkbook) {
    // With no record to reopen, this gives the blank padded grid that a user can type into before
    // any file exists.
    grid->start_up();
    GridModel& g = grid->treeview();
    g.set_values(g.rows()[0].id, cells({"1", "typed before any file"}));

    // No path is queued, so the save dialog is answered with Cancel; file_saved stays false and
    // only a log line tells of it.
    grid->new_새파일저장묻기();  // cancelled
    EXPECT_FALSE(runtime().file_saved);
    EXPECT_TRUE(logged(QStringLiteral("저장이 취소되었습니다.\n")));

    // Chosen without an extension; the prompt adds ".xlsx" itself, as the path below shows.
    const QString chosen = file("new_workbook");
    dialogs.paths.push_back(chosen);
    grid->new_새파일저장묻기();
    EXPECT_TRUE(runtime().file_saved);
    const QString path = chosen + ".xlsx";
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_EQ(runtime().sheet_name, Q);
    EXPECT_EQ(sheet_names(path), QStringList{Q});
    EXPECT_EQ(sheet_texts(path, Q)[0].mid(0, 2), cells({"1", "typed before any file"}));
    EXPECT_TRUE(QFileInfo::exists(backup_slot_path(path, 1)));
    // The selector is filled by work that waits in the event loop, so its sheets can be checked
    // only after the events ran.
    process_events();
    EXPECT_EQ(grid->sheet_selector().values(), QStringList{Q});

    const int dialogs_before = dialogs.count(DialogKind::SaveFile);
    // A workbook is open now, so the call returns without asking: the number of save dialogs stays
    // the same.
    grid->new_새파일저장묻기();
    EXPECT_EQ(dialogs.count(DialogKind::SaveFile), dialogs_before);
    EXPECT_TRUE(runtime().file_saved);
}

// ---------------------------------------------------------------------------------------------
// Sheet selector and run buttons

TEST_F(WorkbookTest, SelectorRefreshLaterEndsOnTheFirstSheet) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {}}, {"A", {}}, {"B", {}}});
    int calls = 0;
    // An empty path schedules nothing that would call back, so the counter is still 0 after the
    // events ran.
    grid->update_sheet_selector(QString(), [&] { ++calls; });
    process_events();
    EXPECT_EQ(calls, 0);

    QString selected_in_callback;
    grid->update_sheet_selector(path, [&] {
        ++calls;
        selected_in_callback = grid->get_sheetname();
    });
    // The refresh has not run yet at this point. When it does, it picks the first sheet over this
    // choice, and does so before the callback, which already sees the new selection.
    grid->sheet_selector().set_current("B");  // replaced by the scheduled work
    process_events();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(selected_in_callback, Q);
    EXPECT_EQ(grid->get_sheetname(), Q);
    EXPECT_EQ(grid->sheet_selector().values(), (QStringList{Q, "A", "B"}));

    // This variant works at once, with no events processed in between. It keeps the sheet asked
    // for, and falls back to the first one if the workbook has no such sheet.
    grid->update_sheet_selector_realtime(path, "B");
    EXPECT_EQ(grid->get_sheetname(), "B");
    grid->update_sheet_selector_realtime(path, "없음");
    EXPECT_EQ(grid->get_sheetname(), Q);

    grid->update_sheet_selector(file("missing.xlsx"), [&] { ++calls; });
    process_events();
    // The failed refresh shows an error and skips its callback, so the count stays at 1 from the
    // earlier success.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dialogs.last(DialogKind::Error)->text.startsWith(QStringLiteral("시트 선택기 업데이트 중 오류가 발생했습니다: ")));
}

TEST_F(WorkbookTest, ChoosingASheetReloadsOnlyWhenItChanged) {
    const QString path = file("a.xlsx");
    make_workbook(path, {{Q, {cells({"1", "q"})}}, {"T", {cells({"1", "t"})}}});
    ASSERT_TRUE(grid->load_file(path));
    grid->on_sheet_select("T");
    EXPECT_EQ(grid->previous_sheet_selection(), "T");
    ASSERT_EQ(grid->treeview().row_count(), 1);
    EXPECT_EQ(grid_rows()[0][1], "t");
    // Changed in the grid only. A reload would bring back "t" from the file, so this text shows
    // whether one took place.
    grid->treeview().set_values(grid->treeview().rows()[0].id, cells({"1", "unsaved view"}));
    grid->on_sheet_select("T");  // same choice: no reload
    EXPECT_EQ(grid_rows()[0][1], "unsaved view");
}

TEST_F(WorkbookTest, RunButtonsNeedAWorkbookAndALogin) {
    struct Case {
        bool workbook, logged_in;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        runtime().excel_file.reset();
        // No file is ever made at this path: the buttons depend on whether a workbook path is set,
        // not on the file being there.
        if (c.workbook) runtime().excel_file = file("a.xlsx");
        runtime().is_logged_in = c.logged_in;
        grid->update_run_button_state();
        EXPECT_EQ(grid->run_buttons().make_questions, c.workbook && c.logged_in);
        EXPECT_EQ(grid->run_buttons().export_questions, c.workbook && c.logged_in);
        EXPECT_FALSE(grid->run_buttons().abort);
    }
}

TEST_F(WorkbookTest, ClearingTheRecentListSavesItAndSaysSo) {
    // The menu is marked as built first, so that adding a path shows up in it: three entries for
    // one recent file, none after clearing.
    grid->set_recent_files_menu_built();
    grid->add_to_recent_files(file("a.xlsx"));
    EXPECT_EQ(grid->recent_files_menu().size(), 3u);
    grid->clear_recent_files();
    EXPECT_TRUE(grid->recent_files_menu().empty());
    EXPECT_EQ(dialogs.last(DialogKind::Info)->text, QStringLiteral("최근 파일 목록이 삭제되었습니다."));
    // A fresh list that loads from storage shows that clearing was written out and didn't just
    // empty the grid's own copy.
    RecentFiles reread;
    reread.load();
    EXPECT_TRUE(reread.paths().isEmpty());
}

// Temporary files that a save or a backup copy killed half-way leaves behind: a child process
// runs the real save or copy, stops at a point of it, and is killed there with SIGKILL. Where the
// system has unnamed files, a killed save or copy leaves nothing; where it has not (the named
// fallback, forced here), opening the workbook and the backup clean-up remove exactly those
// leftovers, and never a file a live save still holds. Grid saves killed at random moments, many
// times over, leave no broken workbook either way.
#include "shared/app_paths.h"
#include "workbook/backups.h"
#include "support/paused_child.h"
#include "support/qt_print.h"
#include "support/small_files.h"
#include "workbook/file_util.h"
#include "platform/atomic_file.h"
#include "workbook_fixture.h"

#include <QRandomGenerator>
#include <QSet>

#include <chrono>
#include <iostream>
#include <thread>
#include <filesystem>
#include <functional>
#include <sys/file.h>

namespace sorvik::workbook::test {
namespace {

namespace xlsx = platform::xlsx;

// A change of "대기열" saved through a store whose saves stop at `pause` before their rename.
xlsx::Status save_stopping_before_rename(const QString& path, const std::function<void()>& pause,
                                         const ModifyOptions& options = {}) {
    WorkbookStore store;
    xlsx::SaveOptions save;
    save.before_replace = [pause] {
        pause();
        return true;
    };
    store.set_save_options(save);
    return store.modify(
        path,
        [](WorkbookEdit& e) -> xlsx::Status {
            auto content = e.read_sheet(QStringLiteral("대기열"));
            if (!content) return content.error();
            content->at(1, 2) = xlsx::Cell::make_text(QStringLiteral("changed"));
            return e.replace_sheet(QStringLiteral("대기열"), std::move(content).value());
        },
        options);
}

// The jobs killed half-way, on a file system without unnamed files: the save of a grid change,
// stopped before its rename; the same with the grid's backup copy, stopped once the copy waits
// in the backup folder; and a backup copy, stopped once its temporary file is complete.
[[maybe_unused]] const bool save_job = sorvik::test::register_child_job(
    "stray-files-save", [](const QStringList& args, const std::function<void()>& pause) {
        platform::allow_unnamed_files(false);
        (void)save_stopping_before_rename(args.at(0), pause);
    });
[[maybe_unused]] const bool save_backup_job = sorvik::test::register_child_job(
    "stray-files-save-backup", [](const QStringList& args, const std::function<void()>& pause) {
        platform::allow_unnamed_files(false);
        SaveBackup backup(args.at(0));
        if (save_stopping_before_rename(args.at(0), pause, ModifyOptions{Writer::Grid, false, backup.copier()}))
            backup.place();
    });
[[maybe_unused]] const bool copy_job = sorvik::test::register_child_job(
    "stray-files-copy", [](const QStringList& args, const std::function<void()>& pause) {
        platform::allow_unnamed_files(false);
        (void)copy_file_keeping_times(args.at(0), args.at(1), true, nullptr, [pause] {
            pause();
            return true;
        });
    });

void age(const QString& path, std::chrono::seconds by) {
    const std::filesystem::path p(QFile::encodeName(path).toStdString());
    std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - by);
}

void touch(const QString& path, std::chrono::seconds age_by) {
    ASSERT_TRUE(sorvik::test::write_bytes(path, "x"));
    age(path, age_by);
}

// The hidden files of a folder, by name.
QStringList hidden_files(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList matching(const QStringList& names, const QString& pattern) {
    return names.filter(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
}

constexpr std::chrono::seconds kOld{120};     // older than the minute a live save may take
constexpr std::chrono::seconds kFresh{10};

TEST_F(WorkbookTest, OpeningRemovesWhatAKilledSaveLeftBesideTheWorkbook) {
    const QString folder = file(QStringLiteral("work"));
    const QString path = QDir(folder).filePath(QStringLiteral("wb.xlsx"));
    make_workbook(path, {{QStringLiteral("대기열"), {cells({"1", "passage"})}}});

    sorvik::test::PausedChild child;
    ASSERT_TRUE(child.start("stray-files-save", {path}));
    const QStringList left = matching(hidden_files(folder), QStringLiteral("\\.wb\\.xlsx\\.[A-Za-z0-9]{6}\\.tmp"));
    ASSERT_EQ(left.size(), 1) << hidden_files(folder).join(' ').toStdString();
    const QString leftover = QDir(folder).filePath(left.front());
    EXPECT_GT(QFileInfo(leftover).size(), 0);

    // Ours but young, and names that only look like ours: all of these stay.
    const QStringList kept = {
        QStringLiteral(".wb.xlsx.Fresh1.tmp"),    // young: a save may still be writing it
        QStringLiteral(".notes.xlsx.tmp"),        // the user's
        QStringLiteral(".wb.xlsx.tmp"),           // no random part
        QStringLiteral(".wb.xlsx.Abc1234.tmp"),   // seven characters
        QStringLiteral(".wb.xlsx.Ab-12c.tmp"),    // not a character QTemporaryFile uses
        QStringLiteral(".wbAxlsx.Abc123.tmp"),    // the dot of the name is a dot
        QStringLiteral(".other.xlsx.Abc123.tmp"), // another workbook's save
        QStringLiteral("wb.xlsx.Abc123.tmp"),     // not hidden
        QStringLiteral(".wb.xlsx.Abc123.tmp.bak"),
    };
    for (const QString& name : kept)
        touch(QDir(folder).filePath(name), name.contains(QStringLiteral("Fresh")) ? kFresh : kOld);
    const QString held_dir = QDir(folder).filePath(QStringLiteral(".wb.xlsx.Dir123.tmp"));
    ASSERT_TRUE(QDir().mkpath(held_dir));

    // While the save is alive its file is held, however old it looks.
    age(leftover, kOld);
    ASSERT_TRUE(grid->load_file(path));
    EXPECT_TRUE(QFileInfo::exists(leftover));

    child.kill();
    age(leftover, kOld);
    ASSERT_TRUE(grid->load_file(path));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(held_dir).isDir());
    // The killed save never replaced the workbook; the opens' own saves left nothing behind.
    EXPECT_EQ(sheet_texts(path, QStringLiteral("대기열")).front(), cells({"1", "passage"}));
    EXPECT_EQ(matching(hidden_files(folder), QStringLiteral("\\.wb\\.xlsx\\.[A-Za-z0-9]{6}\\.tmp")),
              QStringList({QStringLiteral(".wb.xlsx.Fresh1.tmp")}));

    // At start-up as well.
    const QString young = QDir(folder).filePath(QStringLiteral(".wb.xlsx.Fresh1.tmp"));
    age(young, kOld);
    ASSERT_TRUE(write_last_saved_file(path));
    WorkbookGrid starting(host);
    starting.load_recent_file();
    EXPECT_EQ(runtime().excel_file, path);
    EXPECT_FALSE(QFileInfo::exists(young));
}

TEST_F(WorkbookTest, BackupCleanUpRemovesWhatAKilledCopyLeft) {
    struct Case {
        const char* job;
        bool named;  // the copy has its temporary name when the job stops (else it may have none yet)
    };
    for (const Case c : {Case{"stray-files-copy", true}, Case{"stray-files-save-backup", false}}) {
        SCOPED_TRACE(c.job);
        const QString backups = backup_data_dir();
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        const QString path = file(QStringLiteral("과제.xlsx"));
        make_workbook(path, {{QStringLiteral("대기열"), {cells({"1"})}}});
        // A copy gives its temporary file the workbook's time: days old here.
        age(path, std::chrono::hours(24));
        const QByteArray workbook_before = sorvik::test::file_bytes(path);
        ASSERT_TRUE(sorvik::test::write_bytes(backup_slot_path(path, 1), "an older copy"));

        sorvik::test::PausedChild child;
        const QStringList args = c.named ? QStringList{path, backup_slot_path(path, 1)} : QStringList{path};
        ASSERT_TRUE(child.start(c.job, args));
        const QStringList left = matching(hidden_files(backups), QStringLiteral("\\.copy\\.[A-Za-z0-9]{6}"));
        if (c.named) {
            ASSERT_EQ(left.size(), 1) << hidden_files(backups).join(' ').toStdString();
        }
        ASSERT_LE(left.size(), 1) << hidden_files(backups).join(' ').toStdString();
        const QString leftover = left.isEmpty() ? QString() : QDir(backups).filePath(left.front());

        const QStringList kept = {QStringLiteral(".copy.Fresh1"), QStringLiteral(".copy.abc"),
                                  QStringLiteral(".copy.Abc1234"), QStringLiteral("copy.Abc123"),
                                  QStringLiteral(".copy.Abc123.xlsx"), QStringLiteral(".copyXAbc123")};
        for (const QString& name : kept)
            touch(QDir(backups).filePath(name), name.contains(QStringLiteral("Fresh")) ? kFresh : kOld);

        if (!leftover.isEmpty()) {
            age(leftover, kOld);
            cleanup_old_backups();
            EXPECT_TRUE(QFileInfo::exists(leftover)) << "a live copy lost its file";
        }

        child.kill();
        if (!leftover.isEmpty()) age(leftover, kOld);
        cleanup_old_backups();
        if (!leftover.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(leftover));
        }
        // Of the names of copies only the young one the test made is left.
        EXPECT_EQ(matching(hidden_files(backups), QStringLiteral("\\.copy\\.[A-Za-z0-9]{6}")),
                  QStringList({QStringLiteral(".copy.Fresh1")}));
        for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(name))) << name.toStdString();
        // The slots and the workbook are as they were before the killed job.
        EXPECT_EQ(sorvik::test::file_bytes(backup_slot_path(path, 1)), "an older copy");
        EXPECT_FALSE(QFileInfo::exists(backup_slot_path(path, 2)));
        EXPECT_EQ(sorvik::test::file_bytes(path), workbook_before);
        // A backup after it works as before.
        EXPECT_TRUE(create_backup(path));
        EXPECT_EQ(sorvik::test::file_bytes(backup_slot_path(path, 2)), workbook_before);
    }
}


// The grid of a child job: the workbook opened as the program opens it, every box answered.
struct ChildGrid {
    DialogScript dialogs;
    StandardGridHost host;
    WorkbookGrid grid{host};

    // Types `text` into the first row's passage and saves the grid, as the program does.
    bool save_edit(const QString& path, const QString& text) {
        auto& g = grid.treeview();
        if (g.rows().empty()) return false;
        g.set_values(g.rows()[0].id, QStringList{QStringLiteral("1"), text, QString(), QString(), QString()});
        return grid.save_treeview_to_excel(path, QStringLiteral("대기열"));
    }
};

// A grid save stopped while its new file is put on disk ("fsync", before the backup copy is
// taken) or once it is complete and the backup copy waits ("replace").
[[maybe_unused]] const bool grid_save_job = sorvik::test::register_child_job(
    "stray-files-grid-save", [](const QStringList& args, const std::function<void()>& pause) {
        ensure_app_data_dirs();
        ChildGrid child;
        if (!child.grid.load_file(args.at(0))) return;
        xlsx::SaveOptions options;
        if (args.at(1) == QStringLiteral("fsync")) options.while_syncing = [pause](const QString&) { pause(); };
        else options.before_replace = [pause] {
            pause();
            return true;
        };
        workbook_store().set_save_options(options);
        (void)child.save_edit(args.at(0), QStringLiteral("changed"));
    });

// Grid saves one after another until the job is killed; the pause only tells the test that
// they have begun (it waits on a thread of its own).
[[maybe_unused]] const bool grid_saves_job = sorvik::test::register_child_job(
    "stray-files-grid-saves", [](const QStringList& args, const std::function<void()>& pause) {
        if (args.at(1) == QStringLiteral("named")) platform::allow_unnamed_files(false);
        ensure_app_data_dirs();
        ChildGrid child;
        if (!child.grid.load_file(args.at(0))) return;
        std::thread(pause).detach();
        for (int k = 0;; ++k) (void)child.save_edit(args.at(0), QStringLiteral("edit %1 ").arg(k).repeated(20));
    });

// The hidden files of the workbook's folder and of the backup folder, as paths.
QStringList hidden_beside(const QString& workbook) {
    QStringList out;
    for (const QString& folder : {QFileInfo(workbook).absolutePath(), backup_data_dir()})
        for (const QString& name : hidden_files(folder)) out << QDir(folder).filePath(name);
    return out;
}

// The workbook opens, every part inflates against its checksum and every sheet reads.
bool intact(const QString& path) {
    auto wb = xlsx::Workbook::open(path);
    if (!wb || !wb->verify_parts()) return false;
    for (const QString& name : wb->sheet_names())
        if (!wb->read_sheet(name)) return false;
    return true;
}

TEST_F(WorkbookTest, AGridSaveKilledHalfWayLeavesNothingBesideTheWorkbookOrItsBackups) {
    for (const char* point : {"fsync", "replace"}) {
        SCOPED_TRACE(point);
        QDir(backup_data_dir()).removeRecursively();
        QDir().mkpath(backup_data_dir());
        const QString path = QDir(file(QStringLiteral("work"))).filePath(QStringLiteral("wb.xlsx"));
        QDir(file(QStringLiteral("work"))).removeRecursively();
        make_workbook(path, {{QStringLiteral("대기열"), {cells({"1", "passage"})}}});

        sorvik::test::PausedChild child;
        ASSERT_TRUE(child.start("stray-files-grid-save", {path, QString::fromLatin1(point)}));
        // The new file and, at the second point, the backup copy are complete, and have no name.
        EXPECT_EQ(hidden_beside(path), QStringList()) << "while the save is alive";
        child.kill();
        EXPECT_EQ(hidden_beside(path), QStringList()) << "after the kill";
        ASSERT_TRUE(intact(path));
        EXPECT_EQ(sheet_texts(path, QStringLiteral("대기열")), Rows({cells({"1", "passage"})}));
        EXPECT_FALSE(QFileInfo::exists(backup_slot_path(path, 1)));
    }
}

TEST_F(WorkbookTest, GridSavesKilledAtRandomMomentsLeaveNoBrokenWorkbookAndNoLastingStray) {
    const auto rounds_of = [](int usual) {
        return qEnvironmentVariableIsSet("SORVIK_KILL_ROUNDS") ? qEnvironmentVariableIntValue("SORVIK_KILL_ROUNDS") : usual;
    };
    const QString path = QDir(file(QStringLiteral("work"))).filePath(QStringLiteral("wb.xlsx"));
    // A sheet of text that deflates little beside the one the grid saves: the new file is large
    // enough for the kills to land while it is written, synced or renamed.
    Rows body;
    for (int r = 0; r < 1500; ++r) {
        QString text;
        for (int c = 0; c < 1000; ++c) text += QChar('a' + QRandomGenerator::global()->bounded(26));
        body.push_back({QString::number(r + 1), text});
    }
    make_workbook(path, {{QStringLiteral("대기열"), {cells({"1", "passage"})}}, {QStringLiteral("본문"), body}});
    struct Mode {
        const char* name;
        int rounds;
        bool age_strays;  // what the named fallback leaves goes only once it is old
    };
    for (const Mode mode : {Mode{"unnamed", rounds_of(25), false}, Mode{"named", rounds_of(10), true}}) {
        SCOPED_TRACE(mode.name);
        int broken = 0;
        QSet<QString> strays;
        for (int round = 0; round < mode.rounds; ++round) {
            sorvik::test::PausedChild child;
            ASSERT_TRUE(child.start("stray-files-grid-saves", {path, QString::fromLatin1(mode.name)}));
            // The moment of the crash: anywhere in the saves (not a wait for anything).
            std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(400)));
            child.kill();
            if (!intact(path)) ++broken;
            for (const QString& left : hidden_beside(path)) {
                strays.insert(left);
                if (mode.age_strays) age(left, kOld);
            }
        }
        std::cout << "[ kill -9 ] " << mode.name << ": " << mode.rounds << " kills, " << broken << " broken workbooks, "
                  << strays.size() << " stray files" << std::endl;
        RecordProperty(std::string(mode.name) + "_kills", mode.rounds);
        RecordProperty(std::string(mode.name) + "_broken", broken);
        RecordProperty(std::string(mode.name) + "_strays", static_cast<int>(strays.size()));
        EXPECT_EQ(broken, 0);
        // Whatever a kill left, the next opening of the workbook and the backup clean-up take
        // away: at once where the new files had no name, else once it is old.
        ASSERT_TRUE(grid->load_file(path));
        cleanup_old_backups();
        EXPECT_EQ(hidden_beside(path), QStringList());
    }
}

TEST_F(WorkbookTest, ALeftoverThatGotItsNameWhileHeldGoesAtOnceUnlessALiveSaveHoldsIt) {
    const QString folder = file(QStringLiteral("work"));
    const QString path = QDir(folder).filePath(QStringLiteral("wb.xlsx"));
    make_workbook(path, {{QStringLiteral("대기열"), {cells({"1", "passage"})}}});
    const QString left = QDir(folder).filePath(QStringLiteral(".wb.xlsx.Left12.new"));
    const QString held = QDir(folder).filePath(QStringLiteral(".wb.xlsx.Held12.new"));
    const QString copy_left = QDir(backup_data_dir()).filePath(QStringLiteral(".copy.Left12.new"));
    for (const QString& p : {left, held, copy_left}) touch(p, kFresh);
    QFile live(held);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);  // as a save that is renaming it holds it

    ASSERT_TRUE(grid->load_file(path));
    cleanup_old_backups();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(copy_left));
    EXPECT_TRUE(QFileInfo::exists(held));
    live.close();
    ASSERT_TRUE(grid->load_file(path));
    EXPECT_FALSE(QFileInfo::exists(held));
}

}  // namespace
}  // namespace sorvik::workbook::test

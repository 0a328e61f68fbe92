// Where every save of a workbook lands, whoever saves it (the grid's open and saves, a sorting
// tool, the backups taken beside them): through a symbolic link onto the file it points at, under
// a name of the whole length a file system takes (its backup slots too), and never over a file
// its user may not write.
#include "shared/app_paths.h"
#include "shared/constants.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/qt_print.h"
#include "support/small_files.h"
#include "workbook/backups.h"
#include "shared/file_failure_texts.h"
#include "workbook/row_operations.h"
#include "workbook_fixture.h"

#include <QFileInfo>

#include <chrono>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::workbook::test {
namespace {

namespace xlsx = platform::xlsx;
const QString Q = QStringLiteral("대기열");

// Types a passage and its number into the first row and saves the grid, as the program does.
bool type_and_save(WorkbookGrid& grid, const QString& path, const QString& passage,
                   const QString& number = QStringLiteral("1")) {
    auto& g = grid.treeview();
    if (g.rows().empty()) return false;
    g.set_values(g.rows()[0].id, QStringList{number, passage, QString(), QString(), QString()});
    return grid.save_treeview_to_excel(path, Q);
}

// The first row of a sheet's texts; empty when the sheet has none (or cannot be read).
QStringList first_row(const QString& path, const QString& sheet) {
    const Rows rows = sheet_texts(path, sheet);
    return rows.empty() ? QStringList() : rows.front();
}

QStringList visible_and_hidden(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(WorkbookTest, AWorkbookOpenedThroughALinkIsSavedThroughItByEveryWriter) {
    // The teacher's synced folder, linked into the home; the link is relative.
    const QString real = file(QStringLiteral("동기화/과제.xlsx"));
    make_workbook(real, {{QStringLiteral("Sheet1"), {cells({"2", "second"}), cells({"1", "first"})}}});
    const QString link = file(QStringLiteral("수업/과제.xlsx"));
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_EQ(::symlink("../동기화/과제.xlsx", QFile::encodeName(link).constData()), 0);
    const auto link_stays = [&](const char* after) {
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << after;
        EXPECT_EQ(sorvik::test::link_text(link), QStringLiteral("../동기화/과제.xlsx")) << after;
        EXPECT_EQ(visible_and_hidden(QFileInfo(link).absolutePath()), QStringList({QStringLiteral("과제.xlsx")})) << after;
        EXPECT_EQ(visible_and_hidden(QFileInfo(real).absolutePath()), QStringList({QStringLiteral("과제.xlsx")})) << after;
    };

    // The open renames the first sheet, and saves.
    ASSERT_TRUE(grid->load_file(link));
    link_stays("the open");
    EXPECT_EQ(sheet_names(real), QStringList({Q}));

    // The grid's save, with its backup taken from the new file.
    ASSERT_TRUE(type_and_save(*grid, link, QStringLiteral("typed"), QStringLiteral("3")));
    link_stays("the grid's save");
    EXPECT_EQ(first_row(real, Q), cells({"3", "typed"}));
    EXPECT_EQ(sorvik::test::read_bytes(backup_slot_path(link, 1)), sorvik::test::read_bytes(real));

    // A sorting tool.
    QString why;
    ASSERT_EQ(sort_sheet(workbook_store(), link, Q, true, &why, Writer::Other), SortOutcome::Sorted) << why.toStdString();
    link_stays("the sorting tool");
    EXPECT_EQ(first_row(real, Q), cells({"1", "first"}));

    // A backup made after the save copies the file the link points at.
    ASSERT_TRUE(create_backup(link));
    EXPECT_EQ(sorvik::test::read_bytes(backup_slot_path(link, 2)), sorvik::test::read_bytes(real));
    link_stays("the backup");
}

TEST_F(WorkbookTest, ANameOfTheWholeLengthOpensSavesAndKeepsItsRotatingBackups) {
    for (const int bytes : {249, 255}) {
        SCOPED_TRACE(bytes);
        QDir(backup_data_dir()).removeRecursively();
        QDir().mkpath(backup_data_dir());
        const QString name = sorvik::test::name_of_utf8_bytes(bytes, QStringLiteral(".xlsx"));
        ASSERT_EQ(name.toUtf8().size(), bytes);
        const QString path = QDir(file(QStringLiteral("긴 이름 %1").arg(bytes))).filePath(name);
        make_workbook(path, {{QStringLiteral("Sheet1"), {cells({"1", "passage"})}}});

        dialogs.calls.clear();
        ASSERT_TRUE(grid->load_file(path));
        // One save more than there are slots: the oldest copy goes and the others move down.
        std::vector<QByteArray> saved;
        for (int k = 0; k <= MAX_BACKUPS; ++k) {
            ASSERT_TRUE(type_and_save(*grid, path, QStringLiteral("save %1").arg(k)));
            saved.push_back(sorvik::test::read_bytes(path));
        }
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls.front().text.toStdString();
        EXPECT_EQ(first_row(path, Q), cells({"1", "save 15"}));
        EXPECT_EQ(visible_and_hidden(QFileInfo(path).absolutePath()), QStringList({name}));

        const QStringList slots = visible_and_hidden(backup_data_dir());
        ASSERT_EQ(slots.size(), MAX_BACKUPS) << slots.join('\n').toStdString();
        for (int k = 1; k <= MAX_BACKUPS; ++k) {
            SCOPED_TRACE(k);
            const QString slot = backup_slot_path(path, k);
            const QString slot_name = QFileInfo(slot).fileName();
            EXPECT_LE(slot_name.toUtf8().size(), 255);
            EXPECT_TRUE(slot_name.endsWith(QStringLiteral("_backup") + (k == 1 ? QString() : QString::number(k)) + ".xlsx"));
            EXPECT_TRUE(name.startsWith(slot_name.left(slot_name.indexOf(QStringLiteral("_backup")))));
            EXPECT_EQ(sorvik::test::read_bytes(slot), saved[static_cast<std::size_t>(k)]);
        }
        // The clean-up knows the slots: once they are old enough, they go.
        for (const QString& slot : slots) {
            const std::filesystem::path p(QFile::encodeName(QDir(backup_data_dir()).filePath(slot)).toStdString());
            std::filesystem::last_write_time(
                p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * (LAST_BACKUP_RETENTION_DAYS + 1)));
        }
        cleanup_old_backups();
        EXPECT_EQ(visible_and_hidden(backup_data_dir()), QStringList());
    }
}

// As the ordinary user, in its own home: opens the workbook (writable), makes it read-only as a
// teacher would, then saves the grid, runs a sorting tool, writes a new workbook at its path and
// opens it again. Writes what each step said, and whether the file stayed as it was, to
// "steps.txt" beside it.
[[maybe_unused]] const bool read_only_job = sorvik::test::register_child_job(
    "read-only-workbook", [](const QStringList& args, const std::function<void()>& pause) {
        qputenv("HOME", QFile::encodeName(args.at(0)));
        ensure_app_data_dirs();
        const QString path = args.at(1);
        DialogScript dialogs;
        StandardGridHost host;
        WorkbookGrid grid(host);
        QStringList steps;
        // A step: its name, whether it succeeded, whether the file stayed as it was, its boxes.
        const auto step = [&](const QString& name, bool ok, const QByteArray& before, const QStringList& boxes) {
            steps << QStringLiteral("%1|%2|%3|%4")
                         .arg(name)
                         .arg(int(ok))
                         .arg(int(sorvik::test::read_bytes(path) == before))
                         .arg(boxes.join(QStringLiteral(" || ")))
                         .replace('\n', ' ');
            dialogs.calls.clear();
        };
        const auto error_boxes = [&] {
            QStringList out;
            for (const QString& b : dialogs.boxes(sorvik::ui::DialogKind::Error)) out << b;
            return out;
        };
        bool ok = grid.load_file(path);
        step(QStringLiteral("open writable"), ok, {}, error_boxes());
        ::chmod(QFile::encodeName(path).constData(), 0444);
        const QByteArray before = sorvik::test::read_bytes(path);
        ok = type_and_save(grid, path, QStringLiteral("typed"));
        step(QStringLiteral("grid save"), ok, before, error_boxes());
        QString why;
        ok = sort_sheet(workbook_store(), path, Q, true, &why, Writer::Other) == SortOutcome::Sorted;
        step(QStringLiteral("sorting tool"), ok, before, {why});
        // A new workbook (or a merger's result) written where it stands.
        const xlsx::Status created = workbook_store().create(path, Q);
        step(QStringLiteral("new workbook over it"), created.ok(), before, {created.ok() ? QString() : failure_text(created.error())});
        // The next start of the program opens it.
        runtime().reset();
        WorkbookGrid starting(host);
        ok = starting.load_file(path);
        step(QStringLiteral("open read-only"), ok, before, error_boxes());
        (void)sorvik::test::write_bytes(QFileInfo(path).absolutePath() + "/steps.txt", steps.join('\n').toUtf8());
        pause();
    });

TEST_F(WorkbookTest, AWorkbookItsUserMayNotWriteIsNeverReplaced) {
    sorvik::test::OrdinaryUserFolder folder;
    ASSERT_TRUE(folder.made());
    const QString home = folder.file(QStringLiteral("home"));
    const QString work = folder.file(QStringLiteral("work"));
    const QString path = QDir(work).filePath(QStringLiteral("wb.xlsx"));
    make_workbook(path, {{QStringLiteral("Sheet1"), {cells({"2", "second"}), cells({"1", "first"})}}});
    ASSERT_TRUE(QDir().mkpath(home));
    for (const auto& [p, mode] : {std::pair{home, 0755}, std::pair{work, 0755}, std::pair{path, 0644}})
        ASSERT_TRUE(sorvik::test::give_to_ordinary_user(p, static_cast<mode_t>(mode))) << p.toStdString();

    sorvik::test::PausedChild child;
    ASSERT_TRUE(child.start("read-only-workbook", {home, path}, true));
    child.kill();
    const QStringList steps = QString::fromUtf8(sorvik::test::read_bytes(QDir(work).filePath("steps.txt"))).split('\n');
    const QString native = QDir::toNativeSeparators(path);
    const QString advice = QStringLiteral(". 파일 속성에서 읽기 전용을 해제하거나, 파일을 다른 폴더에 복사한 뒤 복사한 파일을 다시 열어 "
                                          "주세요. (%1 is read-only: this user may not change it)")
                               .arg(path);
    const QString saving = QStringLiteral("이 파일은 읽기 전용이라 저장할 수 없습니다: ") + native + advice;
    const QStringList expected = {
        QStringLiteral("open writable|1|0|"),
        QStringLiteral("grid save|0|1|오류 | 변경 내용을 '대기열' 시트에 저장하지 못했습니다. ") + saving,
        QStringLiteral("sorting tool|0|1|") + saving,
        QStringLiteral("new workbook over it|0|1|") + saving,
        QStringLiteral("open read-only|0|1|Unexpected Error | An unexpected error occurred: 이 파일은 읽기 전용이라 열 수 없습니다: ") +
            native + advice,
    };
    EXPECT_EQ(steps, expected) << steps.join('\n').toStdString();
    // The file is as the first open left it, and nothing stands beside it.
    EXPECT_EQ(sheet_names(path), QStringList({Q}));
    EXPECT_EQ(first_row(path, Q), cells({"2", "second"}));
    EXPECT_EQ(visible_and_hidden(work), QStringList({QStringLiteral("steps.txt"), QStringLiteral("wb.xlsx")}));
}

}  // namespace
}  // namespace sorvik::workbook::test

// Pictures, for a person to look at, of the boxes the program itself shows when its workbook
// cannot be written: the grid's save after a row is deleted, in a folder that lost its write
// permission (as the ordinary user), and "전체 유형 실행" of "지문번호 정렬 툴" on a full disk (a small
// file system of the child's own). The main window and the tool window are the program's, driven
// through their menu and buttons; the boxes are the real ones, saved once they are up.
#include "main_frame_support.h"

#include "support/full_disk.h"
#include "support/modal.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/screens.h"
#include "support/small_files.h"
#include "workbook/ui/sorting_windows.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <random>
#include <sys/stat.h>

namespace sorvik::test {
namespace {

// Between the lines a child writes: a line may hold line breaks of its own.

QString why_full_disk_failed;  // the child's, when it could not make its file system

// A teacher's workbook of `rows` passages, each a run of words that do not deflate much, with
// "요지_Normal" in descending order so that sorting moves its rows.
void write_workbook(const QString& path, int rows) {
    std::mt19937 random(7);
    const auto words = [&](int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            QString w;
            for (int k = 2 + int(random() % 8); k > 0; --k) w += QChar('a' + int(random() % 26));
            out << w;
        }
        return out.join(' ');
    };
    Rows waiting, type;
    for (int r = 1; r <= rows; ++r) waiting.push_back({QString::number(r), words(60)});
    for (int r = rows; r >= 1; --r) type.push_back({QString::number(r), words(60), words(20), "②", words(30)});
    make_workbook(path, {{QStringLiteral("대기열"), waiting}, {QStringLiteral("요지_Normal"), type}});
}

class ProgramRun : public MainFrameFixture {
public:
    using MainFrameFixture::frame;
    using MainFrameFixture::root;
    void TestBody() override {}

    void open(const QString& workbook) {
        SetUp();
        (void)workbook::write_last_saved_file(workbook);
        build();
        // Every error box is the real one; its picture is taken and its OK pressed.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            a.show_real = call.kind == ui::DialogKind::Error;
            return a;
        });
    }
    QAction* menu_action(const QString& name) {
        for (QAction* top : root->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->objectName() == name) return a;
        return nullptr;
    }
    // Saves the next box as `name` in `shots` once it is up, and closes it; the line says how.
    void shoot_next_box(const QString& shots, const QString& name, QStringList& lines) {
        on_next_modal<QMessageBox>([shots, name, &lines](QMessageBox* box) {
            QCoreApplication::processEvents();
            lines << QStringLiteral("picture|%1|").arg(name) + QString::number(box->grab().save(QDir(shots).filePath(name))) +
                         QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        });
    }
};

// args: "read-only folder" or "full disk", the workbook's folder, the workbook made beforehand
// (copied onto the small disk for the full one), the result file and the folder for the picture.
[[maybe_unused]] const bool program_job = register_widget_child_job(
    "program-failure-screens",
    [](const QStringList& args, const std::function<void()>& pause) {
        const bool full = args.at(0) == QStringLiteral("full disk");
        const QString folder = args.at(1), source = args.at(2), result = args.at(3), shots = args.at(4);
        QStringList lines;
        const auto finish = child_finish(result, lines, pause);
        if (no_full_disk(lines, why_full_disk_failed)) return finish();
        const QString workbook = QDir(folder).filePath(QStringLiteral("과제.xlsx"));
        if (full && !QFile::copy(source, workbook)) {
            lines << QStringLiteral("no copy");
            return finish();
        }
        ProgramRun run;
        run.open(workbook);
        run.root->move(0, 0);
        QString why;
        const bool stopped = full ? fill_leaving(QDir(folder).filePath(QStringLiteral("filler")), 32 * 1024, &why)
                                  : ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
        if (!stopped) {
            lines << QStringLiteral("no stop: ") + why;
            return finish();
        }
        if (full) {
            run.menu_action(QStringLiteral("open_combined_sorting_app"))->trigger();
            QCoreApplication::processEvents();
            workbook::ui::CombinedSortingApp* tool = nullptr;
            for (auto* w : run.frame->findChildren<workbook::ui::CombinedSortingApp*>())
                if (w->isVisible()) tool = w;
            if (!tool) {
                lines << QStringLiteral("no tool window");
                return finish();
            }
            QTest::mouseClick(tool->method_buttons[2], Qt::LeftButton);
            run.shoot_next_box(shots, QStringLiteral("program_full_disk_box.png"), lines);
            QTest::mouseClick(tool->all_button, Qt::LeftButton);
        } else {
            // The first passage picked in the grid and deleted: the grid writes its sheet.
            run.frame->treeview_widget->select_ids({run.frame->treeview().rows().front().id});
            run.shoot_next_box(shots, QStringLiteral("program_read_only_folder_box.png"), lines);
            // "행 삭제" of the grid's context menu.
            for (QAction* a : run.frame->findChildren<QAction*>())
                if (a->objectName() == QStringLiteral("delete_row")) a->trigger();
        }
        lines << QStringLiteral("left|") +
                     QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' ');
        finish();
    },
    [](const QStringList& args) {
        if (args.at(0) == QStringLiteral("full disk")) why_full_disk_failed = why_no_small_file_system(args.at(1), 1 << 20);
    });

TEST(ProgramFailureBoxes, ReadOnlyFolderAndFullDiskBoxScreens) {
    SORVIK_NEED_SCREENS();
    const QString shots = screens_dir();
    QDir().mkpath(shots);
    for (const char* name : {"read-only folder", "full disk"}) {
        SCOPED_TRACE(name);
        const bool full = QString::fromUtf8(name) == QStringLiteral("full disk");
        QTemporaryDir dir;
        const QString folder = dir.filePath(full ? QStringLiteral("작은 디스크") : QStringLiteral("공유 폴더"));
        const QString source = dir.filePath(QStringLiteral("원본.xlsx"));
        const QString result = dir.filePath(QStringLiteral("result.txt"));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (full) {
            write_workbook(source, 200);
        } else {
            write_workbook(QDir(folder).filePath(QStringLiteral("과제.xlsx")), 3);
            for (const QString& p : {dir.path(), folder, QDir(folder).filePath(QStringLiteral("과제.xlsx"))})
                ASSERT_TRUE(give_to_ordinary_user(p, p.endsWith(".xlsx") ? 0644 : 0755));
        }
        // The child saves its picture beside its result, where the ordinary user may write; it is
        // then copied among the others.
        PausedChild child;
        ASSERT_TRUE(child.start("program-failure-screens", {name, folder, source, result, dir.path()}, !full));
        child.kill();
        const QStringList lines = read_child_lines(result);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        const QString picture = full ? QStringLiteral("program_full_disk_box.png") : QStringLiteral("program_read_only_folder_box.png");
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("picture|%1|1|").arg(picture))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(full ? QStringLiteral("디스크 공간이 부족하여") : QStringLiteral("쓸 권한이 없어")))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1], full ? QStringLiteral("left|filler 과제.xlsx") : QStringLiteral("left|과제.xlsx"));
        QFile::remove(QDir(shots).filePath(picture));
        EXPECT_TRUE(QFile::copy(dir.filePath(picture), QDir(shots).filePath(picture)));
    }
}

}  // namespace
}  // namespace sorvik::test

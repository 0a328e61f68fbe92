// The boxes a teacher meets when a workbook cannot be written or read say in Korean what
// happened and what to do about it, with the system's own text after it: a workbook in a folder
// its user may not write in (the grid's save, the open, the tools), a full disk (the grid's save
// and the tools that rewrite every sheet, which once said only "Unknown error"), a workbook
// replaced by another file, a sheet that holds no cells, a sheet name the format refuses.
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/python_peer.h"
#include "support/screens.h"
#include "support/small_files.h"
#include "tool_window_fixture.h"
#include "workbook/sheet_sorting.h"
#include "workbook/sheet_tools.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::workbook::test {
namespace {

const QString Q = QStringLiteral("대기열");

const QString kFolderWords = QStringLiteral(
    "파일이 있는 폴더에 쓸 권한이 없어 저장하지 못했습니다. 파일을 쓸 수 있는 다른 폴더(예: 문서 폴더)에 복사한 뒤, 복사한 "
    "파일을 다시 열어 주세요.");
const QString kDiskWords = QStringLiteral(
    "디스크 공간이 부족하여 저장하지 못했습니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 다시 시도해 주세요.");

// "대기열" and "요지_Normal" of `rows` passages each by python3-openpyxl, the type sheet's numbers
// in descending order; with `filled`, every passage a long run of words that do not deflate
// much, and "빈칸추론_Normal" besides.
void write_teachers_workbook(const QString& path, int rows, bool filled) {
    const auto r = sorvik::test::run_python(QStringLiteral(R"(
import random, string, sys, openpyxl
path, rows, filled = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
random.seed(7)
def words(n):
    if not filled: return "passage"
    return " ".join("".join(random.choice(string.ascii_lowercase) for _ in range(random.randint(2, 9))) for _ in range(n))
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, rows + 1): q.append([str(r), words(60)])
for name in ["요지_Normal", "빈칸추론_Normal"] if filled else ["요지_Normal"]:
    ws = wb.create_sheet(name)
    for r in range(rows, 0, -1): ws.append([str(r), words(60), words(20), "②", words(30)])
wb.save(path)
)"),
                                            {path, QString::number(rows), filled ? "1" : "0"});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
}

// The steps of a teacher's work on a workbook that the file system stops, each written as
// "name|succeeded|file as it was|its boxes", the boxes as "title | text" with line breaks kept as
// "\n".
class Steps {
public:
    Steps(const QString& path, DialogScript& dialogs) : path_(path), dialogs_(dialogs) {}
    void add(const QString& name, bool ok, const QByteArray& before) {
        QStringList boxes;
        for (const QString& b : dialogs_.boxes(sorvik::ui::DialogKind::Error)) boxes << b;
        for (const QString& b : tool_boxes_) boxes << b;
        lines_ << QStringLiteral("%1|%2|%3|%4")
                      .arg(name)
                      .arg(int(ok))
                      .arg(int(sorvik::test::read_bytes(path_) == before))
                      .arg(boxes.join(QStringLiteral(" || ")).replace('\n', QStringLiteral("\\n")));
        dialogs_.calls.clear();
        tool_boxes_.clear();
    }
    void note(const QString& line) { lines_ << line; }
    ShowMessage show() {
        return [this](const ToolMessage& m) { tool_boxes_ << m.title + " | " + m.text; };
    }
    bool write(const QString& to) const { return sorvik::test::write_bytes(to, lines_.join('\n').toUtf8()); }

private:
    QString path_;
    DialogScript& dialogs_;
    QStringList lines_, tool_boxes_;
};

bool type_and_save(WorkbookGrid& grid, const QString& path) {
    auto& g = grid.treeview();
    if (g.rows().empty()) return false;
    g.set_values(g.rows()[0].id, QStringList{"1", "typed", QString(), QString(), QString()});
    return grid.save_treeview_to_excel(path, Q);
}

// The changes that write the workbook, after it was opened: the grid's save, "전체 유형 실행"
// (descending, so that rows move), "유형순서 정렬 및 빈 시트 삭제", a new sheet.
void write_steps(WorkbookGrid& grid, const QString& path, Steps& steps) {
    QByteArray before = sorvik::test::read_bytes(path);
    steps.add(QStringLiteral("grid save"), type_and_save(grid, path), before);
    CombinedSortingTool sorting(grid, steps.show());
    sorting.sorting_method = 2;
    steps.add(QStringLiteral("전체 유형 실행"), sorting.execute_sorting_all(), before);
    SheetOrderTool order(grid, steps.show());
    steps.add(QStringLiteral("유형순서 정렬"), order.execute_sheet_sorting(), before);
    SheetCreateTool creating(grid, path, steps.show());
    steps.add(QStringLiteral("sheet creator"), creating.create_sheet(QStringLiteral("새 시트")), before);
}

// As the ordinary user, in its own home: opens the workbook while its folder may be written, takes
// the folder's write permission away as a shared or synced folder may, then writes the workbook
// every way the teacher can and opens it again. The steps go to "steps.txt" in the home.
[[maybe_unused]] const bool read_only_folder_job = sorvik::test::register_child_job(
    "read-only-folder", [](const QStringList& args, const std::function<void()>& pause) {
        qputenv("HOME", QFile::encodeName(args.at(0)));
        ensure_app_data_dirs();
        const QString path = args.at(1);
        DialogScript dialogs;
        StandardGridHost host;
        WorkbookGrid grid(host);
        Steps steps(path, dialogs);
        steps.add(QStringLiteral("open writable"), grid.load_file(path), {});
        ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0555);
        write_steps(grid, path, steps);
        const QByteArray before = sorvik::test::read_bytes(path);
        runtime().reset();
        WorkbookGrid starting(host);
        steps.add(QStringLiteral("open"), starting.load_file(path), before);
        // A new workbook saved into the same folder.
        dialogs.paths = {QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("새 과제.xlsx"))};
        starting.new_새파일저장묻기();
        steps.add(QStringLiteral("new workbook"), runtime().file_saved, before);
        steps.note(QStringLiteral("left in the folder: ") +
                   QDir(QFileInfo(path).absolutePath())
                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
                       .join(' '));
        (void)steps.write(QDir(args.at(0)).filePath("steps.txt"));
        pause();
    });

// On a file system of its own of 1 MiB: copies the workbook there, opens it, fills the file system
// but for 32 KiB, then writes the workbook every way the teacher can. The steps, or why the file
// system could not be made, go to "steps.txt" in the home.
[[maybe_unused]] const bool full_disk_job = sorvik::test::register_child_job(
    "full-disk", [](const QStringList& args, const std::function<void()>& pause) {
        const QString home = args.at(0), source = args.at(1), folder = args.at(2);
        const auto give_up = [&](const QString& why) {
            (void)sorvik::test::write_bytes(QDir(home).filePath("steps.txt"), ("no full disk|" + why).toUtf8());
            pause();
        };
        QString why;
        if (!sorvik::test::own_small_file_system(folder, 1 << 20, &why)) return give_up(why);
        const QString path = QDir(folder).filePath(QStringLiteral("과제.xlsx"));
        if (!QFile::copy(source, path)) return give_up(QStringLiteral("cannot copy the workbook"));
        qputenv("HOME", QFile::encodeName(home));
        ensure_app_data_dirs();
        DialogScript dialogs;
        StandardGridHost host;
        WorkbookGrid grid(host);
        Steps steps(path, dialogs);
        steps.add(QStringLiteral("open"), grid.load_file(path), {});
        if (!sorvik::test::fill_leaving(QDir(folder).filePath(QStringLiteral("filler")), 32 * 1024, &why)) return give_up(why);
        write_steps(grid, path, steps);
        steps.note(QStringLiteral("left in the folder: ") +
                   QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' '));
        (void)steps.write(QDir(home).filePath("steps.txt"));
        pause();
    });

// The steps a child wrote.
QStringList steps_of(const QString& home) {
    return QString::fromUtf8(sorvik::test::read_bytes(QDir(home).filePath("steps.txt"))).split('\n');
}

// The box text of `line`: its fourth field, line breaks restored.
QString box_of(const QString& line) { return line.section('|', 3).replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

struct ReadOnlyFolderRun {
    sorvik::test::OrdinaryUserFolder root;
    QString folder, path;
    QStringList steps;
};

// The workbook in a folder of the ordinary user's that loses its write permission once open.
std::unique_ptr<ReadOnlyFolderRun> run_in_read_only_folder() {
    auto run = std::make_unique<ReadOnlyFolderRun>();
    EXPECT_TRUE(run->root.made());
    const QString home = run->root.file(QStringLiteral("home"));
    run->folder = run->root.file(QStringLiteral("공유 폴더"));
    run->path = QDir(run->folder).filePath(QStringLiteral("과제.xlsx"));
    EXPECT_TRUE(QDir().mkpath(home) && QDir().mkpath(run->folder));
    write_teachers_workbook(run->path, 3, false);
    for (const auto& [p, mode] : {std::pair{home, 0755}, std::pair{run->folder, 0755}, std::pair{run->path, 0644}})
        EXPECT_TRUE(sorvik::test::give_to_ordinary_user(p, static_cast<mode_t>(mode))) << p.toStdString();
    sorvik::test::PausedChild child;
    EXPECT_TRUE(child.start("read-only-folder", {home, run->path}, true));
    child.kill();
    run->steps = steps_of(home);
    return run;
}

struct FullDiskRun {
    QTemporaryDir dir;
    QStringList steps;
};

std::unique_ptr<FullDiskRun> run_on_a_full_disk() {
    auto run = std::make_unique<FullDiskRun>();
    const QString home = run->dir.filePath(QStringLiteral("home"));
    const QString source = run->dir.filePath(QStringLiteral("원본.xlsx"));
    const QString folder = run->dir.filePath(QStringLiteral("작은 디스크"));
    EXPECT_TRUE(QDir().mkpath(home) && QDir().mkpath(folder));
    write_teachers_workbook(source, 200, true);
    EXPECT_GT(sorvik::test::read_bytes(source).size(), 128 * 1024) << "a save must need more than the space left";
    sorvik::test::PausedChild child;
    EXPECT_TRUE(child.start("full-disk", {home, source, folder}));
    child.kill();
    run->steps = steps_of(home);
    return run;
}

TEST_F(WorkbookTest, AFolderItsUserMayNotWriteInIsSaidInKoreanInEveryBoxAndNothingIsWritten) {
    const auto run = run_in_read_only_folder();
    const QString system = QStringLiteral("\\n(Cannot create a temporary file in %1: Permission denied)").arg(run->folder);
    const QString words = kFolderWords + system;
    const QStringList expected = {
        QStringLiteral("open writable|1|0|"),
        QStringLiteral("grid save|0|1|오류 | 변경 내용을 '대기열' 시트에 저장하지 못했습니다.\\n") + words,
        QStringLiteral("전체 유형 실행|0|1|Error | 정렬 중 오류가 발생했습니다: ") + words,
        QStringLiteral("유형순서 정렬|1|1|Error | 시트 정렬 또는 삭제 중 오류가 발생했습니다: ") + words,
        QStringLiteral("sheet creator|0|1|Error | 시트 생성 중 오류가 발생했습니다: ") + words,
        QStringLiteral("open|0|1|Unexpected Error | An unexpected error occurred: ") + words,
        // Nothing to copy elsewhere yet: another folder is to be chosen.
        QStringLiteral("new workbook|0|1|오류 | 새 파일을 만들지 못했습니다.\\n이 폴더나 파일에 쓸 권한이 없어 저장하지 못했습니다. 쓸 수 "
                       "있는 다른 폴더(예: 문서 폴더)를 골라 다시 저장해 주세요.") +
            system,
        QStringLiteral("left in the folder: 과제.xlsx"),
    };
    EXPECT_EQ(run->steps, expected) << run->steps.join('\n').toStdString();
}

TEST_F(WorkbookTest, AFullDiskIsSaidInKoreanWithTheSystemsReasonByEveryWriterAndNothingIsLeft) {
    const auto run = run_on_a_full_disk();
    ASSERT_FALSE(run->steps.value(0).startsWith(QStringLiteral("no full disk"))) << run->steps.join('\n').toStdString();
    ASSERT_EQ(run->steps.size(), 6) << run->steps.join('\n').toStdString();
    EXPECT_EQ(run->steps[0], QStringLiteral("open|1|0|"));
    const struct {
        const char* step;
        const char* box;  // the title and the tool's own words before the reason
    } writers[] = {
        {"grid save|0|1|", "오류 | 변경 내용을 '대기열' 시트에 저장하지 못했습니다.\n"},
        {"전체 유형 실행|0|1|", "Error | 정렬 중 오류가 발생했습니다: "},
        {"유형순서 정렬|1|1|", "Error | 시트 정렬 또는 삭제 중 오류가 발생했습니다: "},
        {"sheet creator|0|1|", "Error | 시트 생성 중 오류가 발생했습니다: "},
    };
    for (std::size_t k = 0; k < std::size(writers); ++k) {
        const QString& line = run->steps[static_cast<qsizetype>(k + 1)];
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(writers[k].step)));
        const QString box = box_of(line);
        EXPECT_TRUE(box.startsWith(QString::fromUtf8(writers[k].box) + kDiskWords + QStringLiteral("\n(")));
        EXPECT_TRUE(box.endsWith(QStringLiteral(": No space left on device)")));
        EXPECT_FALSE(box.contains(QStringLiteral("Unknown error")));
    }
    EXPECT_EQ(run->steps[5], QStringLiteral("left in the folder: filler 과제.xlsx"));
}

class FailureBoxes : public ToolWindowTest {};

// The failures that need no other user or file system, each through the tool a teacher uses.
TEST_F(FailureBoxes, AReplacedFileASheetWithoutCellsAndABadSheetNameAreSaidInKorean) {
    // A chart sheet among the sheets, by openpyxl.
    const auto made = sorvik::test::run_python(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); q = wb.active; q.title = "대기열"
for r in range(1, 4): q.append([str(r), "passage %d" % r])
chart = BarChart(); chart.add_data(Reference(q, min_col=1, min_row=1, max_row=3))
wb.create_chartsheet("차트").add_chart(chart)
wb.save(sys.argv[1])
)"),
                                               {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.toStdString();
    ASSERT_TRUE(grid->load_file(path));
    dialogs.calls.clear();
    std::vector<ToolMessage> shown;
    const ShowMessage show = [&](const ToolMessage& m) { shown.push_back(m); };
    const QByteArray before = bytes_of(path);

    SheetCreateTool creating(*grid, path, show);
    EXPECT_FALSE(creating.create_sheet(QStringLiteral("1/2학기")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], error_message(QStringLiteral("Error"),
                                      QStringLiteral("시트 생성 중 오류가 발생했습니다: 시트 이름에는 '/' 문자를 쓸 수 없습니다(: \\ / "
                                                     "? * [ ] 는 시트 이름에 쓸 수 없습니다). 다른 이름을 입력해 주세요.\n(Invalid "
                                                     "sheet name \"1/2학기\": the name contains the character /)")));
    // A row typed into the grid while it shows the chart sheet.
    show_sheet(QStringLiteral("차트"));
    grid->treeview().append_row(QStringList{"1", "typed"});
    EXPECT_FALSE(grid->save_treeview_to_excel(path, QStringLiteral("차트")));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("오류"));
    EXPECT_EQ(boxes()[0].text, QStringLiteral("변경 내용을 '차트' 시트에 저장하지 못했습니다.\n'차트' 시트는 셀이 없는 시트(차트 시트 "
                                              "등)라 이 작업을 할 수 없습니다. 다른 시트를 골라 주세요.\n(Sheet \"차트\" is not a "
                                              "worksheet)"));
    EXPECT_EQ(bytes_of(path), before);

    // The workbook replaced by another file while it is open.
    shown.clear();
    ASSERT_TRUE(sorvik::test::write_bytes(path, QByteArray("this is a letter, not a workbook")));
    EXPECT_FALSE(creating.create_sheet(QStringLiteral("새 시트")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], error_message(QStringLiteral("Error"),
                                      QStringLiteral("시트 생성 중 오류가 발생했습니다: 이 파일은 엑셀 파일(.xlsx)이 아닙니다. 파일이 다른 "
                                                     "종류의 파일로 바뀌었거나 손상되었습니다. 파일을 다시 열거나, 상단 메뉴의 '설정' → "
                                                     "'백업 파일 보기'에서 백업된 파일을 열어 주세요.\n(The file is not a zip archive)")));
}

// The workbook moved to another folder or deleted after it was opened, then a row typed into the
// grid: the save's box says what happened, that the change on screen is in no file, and how to get
// it back; nothing is written where the workbook was, and the moved file stays as it was.
TEST_F(FailureBoxes, AWorkbookMovedOrDeletedSinceItWasOpenedIsSaidWithWhatWasNotSavedAndWhatToDo) {
    const QString moved = file(QStringLiteral("옮긴 곳/과제.xlsx"));
    const struct {
        const char* name;
        bool keep;  // moved, not deleted
    } cases[] = {{"moved", true}, {"deleted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make({{Q, {cells({"1", "P1"})}}});
        const QByteArray before = bytes_of(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
        QFile::remove(moved);
        ASSERT_TRUE(c.keep ? QFile::rename(path, moved) : QFile::remove(path));
        grid->treeview().append_row(QStringList{"2", "typed"});
        EXPECT_FALSE(grid->save_treeview_to_excel(path, Q));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].kind, ui::DialogKind::Error);
        EXPECT_EQ(boxes()[0].title, QStringLiteral("오류"));
        EXPECT_EQ(boxes()[0].text,
                  QStringLiteral("변경 내용을 '대기열' 시트에 저장하지 못했습니다.\n파일이 열린 뒤에 다른 곳으로 옮겨졌거나 지워져서, "
                                 "화면에 보이는 변경 내용은 저장되지 않았습니다. 파일을 지금 있는 곳에서 다시 연 뒤 같은 변경을 "
                                 "다시 해 주시거나, 상단 메뉴의 '설정' → '백업 파일 보기'에서 백업된 파일을 열어 주세요.\n(") +
                      path + QStringLiteral(": no such file)"))
            << boxes()[0].text.toStdString();
        EXPECT_TRUE(logged_error(path + QStringLiteral(": no such file")));
        EXPECT_FALSE(QFileInfo::exists(path)) << "nothing written where the workbook was";
        if (c.keep) { EXPECT_EQ(bytes_of(moved), before); }
    }
}

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR)

// The box as the program shows it, with the text a run gave, saved as `name`.
void shoot_error_box(const QString& text, const QString& name) {
    const auto at = text.indexOf(QStringLiteral(" | "));
    QMessageBox box(QMessageBox::Critical, text.left(at), text.mid(at + 3), QMessageBox::Ok);
    box.show();
    ASSERT_TRUE(sorvik::test::settle_windows());
    EXPECT_TRUE(box.grab().save(QDir(sorvik::test::screens_dir()).filePath(name)));
}

TEST_F(WorkbookTest, FailureBoxScreens) {
    SORVIK_NEED_SCREENS();
    QDir().mkpath(sorvik::test::screens_dir());
    const auto folder = run_in_read_only_folder();
    ASSERT_GE(folder->steps.size(), 2);
    shoot_error_box(box_of(folder->steps[1]), QStringLiteral("read_only_folder_grid_save.png"));
    const auto disk = run_on_a_full_disk();
    ASSERT_GE(disk->steps.size(), 3);
    shoot_error_box(box_of(disk->steps[2]), QStringLiteral("full_disk_sorting_tool.png"));
}

}  // namespace
}  // namespace sorvik::workbook::test

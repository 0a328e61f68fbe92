// "동형문제 복사기" where the program's data folder cannot take the sample: the folder its user may
// not write in (as the ordinary user) and a full disk (a small file system of the child's own
// over the folder). "저장 후 닫기" says in Korean what happened and what the teacher can do, with
// the system's own text after it; the old sample stays whole and the window stays open.
#include "options/ui/copy_question_popup.h"

#include "shared/app_paths.h"
#include "shared/ui/dialogs.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/small_files.h"
#include "support/widget_picks.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sorvik::test {
namespace {

// Between the lines a child writes: a line may hold line breaks of its own.

QString why_full_disk_failed;  // the child's, when it could not make its file system

const QByteArray kOldSample = "[Passage]\nOld passage\n[Question]\nQ\n[Answer]\nA\n[Explanation]\nE";

QString listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' ');
}

// args: "read-only folder" or "full disk", the home, the result file. The data folder holds the old
// sample when the window opens; then it stops taking files, and the teacher types a new passage and
// presses "저장 후 닫기".
[[maybe_unused]] const bool sample_job = register_widget_child_job(
    "sample-file-failure",
    [](const QStringList& args, const std::function<void()>& pause) {
        const bool full = args.at(0) == QStringLiteral("full disk");
        const QString result = args.at(2);
        QStringList lines;
        const auto finish = child_finish(result, lines, pause);
        if (no_full_disk(lines, why_full_disk_failed)) return finish();
        qputenv("HOME", QFile::encodeName(args.at(1)));
        const QString sample = app_data_file(QStringLiteral("last_copy_question.txt"));
        if (!write_bytes(sample, kOldSample)) {
            lines << QStringLiteral("no sample");
            return finish();
        }
        std::vector<ui::DialogCall> calls;
        ui::set_dialog_responder([&calls](const ui::DialogCall& c) {
            calls.push_back(c);
            return ui::DialogAnswer{};
        });
        options::CopyQuestionArgs a;
        a.default_font = QStringLiteral("Arial");
        options::CopyQuestionPopup popup(a, workbook::ClipboardPlatform::Other);
        popup.show();
        if (!QTest::qWaitForWindowExposed(&popup)) lines << QStringLiteral("not shown");
        QString why;
        const bool stopped = full ? fill_leaving(app_data_file(QStringLiteral("filler")), 0, &why)
                                  : ::chmod(QFile::encodeName(app_data_dir()).constData(), 0555) == 0;
        if (!stopped) {
            lines << QStringLiteral("no stop: ") + why;
            return finish();
        }
        popup.passage_box->setFocus();
        popup.passage_box->selectAll();
        type_text(popup.passage_box, QStringLiteral("A new passage typed by the teacher."));
        QTest::mouseClick(popup.save_close_button, Qt::LeftButton);
        for (const ui::DialogCall& c : calls)
            if (c.kind == ui::DialogKind::Error) lines << QStringLiteral("box|") + c.title + " | " + c.text;
        lines << QStringLiteral("open|%1").arg(int(popup.isVisible()));
        lines << QStringLiteral("sample|%1").arg(int(read_bytes(sample) == kOldSample));
        lines << QStringLiteral("left|") + listing(app_data_dir());
        finish();
    },
    [](const QStringList& args) {
        // The data folder on a file system of 1 MiB of the child's own.
        if (args.at(0) != QStringLiteral("full disk")) return;
        const QString folder = QDir(args.at(1)).filePath(QStringLiteral(".my_application_data"));
        why_full_disk_failed = why_no_small_file_system(folder, 1 << 20);
    });

TEST(SampleFileFailures, ADataFolderThatTakesNoFileIsSaidInKoreanAndTheOldSampleStays) {
    const struct {
        const char* name;
        QString words;
        const char* system;  // how the system's text ends
        const char* left;    // the data folder afterwards
    } cases[] = {
        {"read-only folder",
         QStringLiteral("프로그램의 데이터 폴더나 그 안의 파일에 쓸 권한이 없어 저장하지 못했습니다. 그 폴더와 파일에 쓸 권한이 "
                        "있는지 확인한 뒤 다시 시도해 주세요.\n(Cannot create a temporary file in "),
         ": Permission denied)", "backups last_copy_question.txt"},
        {"full disk",
         QStringLiteral("디스크 공간이 부족하여 저장하지 못했습니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 다시 시도해 주세요.\n("),
         ": No space left on device)", "filler last_copy_question.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const bool ordinary = name == QStringLiteral("read-only folder");
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString data = QDir(home).filePath(QStringLiteral(".my_application_data"));
        const QString result = dir.filePath(QStringLiteral("result.txt"));
        ASSERT_TRUE(QDir().mkpath(QDir(data).filePath(QStringLiteral("backups"))));
        if (ordinary) {
            for (const QString& p : {dir.path(), home, data, QDir(data).filePath(QStringLiteral("backups"))})
                ASSERT_TRUE(give_to_ordinary_user(p, 0755)) << p.toStdString();
        }
        PausedChild child;
        ASSERT_TRUE(child.start("sample-file-failure", {name, home, result}, ordinary)) << read_bytes(result).toStdString();
        child.kill();
        const QStringList lines = read_child_lines(result);
        ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
        const QString start = QStringLiteral("box|Error | Failed to save copy question content: ") + c.words;
        EXPECT_TRUE(lines[0].startsWith(start)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.system))) << lines[0].toStdString();
        if (ordinary) { EXPECT_TRUE(lines[0].contains(data)) << lines[0].toStdString(); }
        EXPECT_EQ(lines.mid(1), QStringList({"open|1", "sample|1", QStringLiteral("left|") + QString::fromUtf8(c.left)}));
    }
}

}  // namespace
}  // namespace sorvik::test

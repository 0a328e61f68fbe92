// The speech pass where its folder cannot take the MP3: a folder its user may not write in (as the
// ordinary user) and a full disk (a small file system of the child's own). The run's failure lines
// say in Korean what happened and what the teacher can do, with the system's own text after it,
// and the folder is left as it was.
#include "run_fixture.h"

#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/small_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sorvik::test {
namespace {

// Between the lines a child writes: a line may hold line breaks of its own.

const QString kAudio = QStringLiteral("음성파일_Normal");

// One run of "음성파일" for passage 1 into a folder, in a child, outside any test.
class SpeechRun : public RunTest {
public:
    void TestBody() override {}

    void open(const QString& folder) {
        SetUp();
        timeouts().speech_read_ms = 5000;
        make_workbook({{"1", "One sentence read aloud.\n\nAnother sentence after it."}});
        select({}, {kAudio}, {}, {"1"});
        host->selections.tts_file_path = folder;
        host->selections.selected_voice = QStringLiteral("nova");
    }
    void go() { run_and_wait(); }
    QStringList errors() const {
        QStringList out;
        for (const auto& r : log->records())
            if (r.level >= LogLevel::Error) out << r.message;
        return out;
    }
};

QString listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' ');
}

// args: "read-only folder" or "full disk", the audio folder, the result file.
[[maybe_unused]] const bool speech_job = register_child_job(
    "speech-failure", [](const QStringList& args, const std::function<void()>& pause) {
        const QString folder = args.at(1), result = args.at(2);
        QStringList lines;
        const auto finish = child_finish(result, lines, pause);
        const bool full = args.at(0) == QStringLiteral("full disk");
        QString why;
        if (full && no_full_disk(lines, why_no_small_file_system(folder, 1 << 20))) return finish();
        SpeechRun speech;
        speech.open(folder);
        const bool stopped = full ? fill_leaving(QDir(folder).filePath(QStringLiteral("filler")), 0, &why)
                                  : ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
        if (!stopped) {
            lines << QStringLiteral("no stop: ") + why;
            return finish();
        }
        speech.go();
        for (const QString& e : speech.errors())
            if (e.startsWith(QStringLiteral("Audio combination error: ")) || e.startsWith(QStringLiteral("Error: ")))
                lines << e;
        lines << QStringLiteral("left|") + listing(folder);
        finish();
    });

TEST(SpeechFailures, AFolderOrAFullDiskThatRefusesTheMp3IsSaidInKoreanAndLeavesNothing) {
    const struct {
        const char* name;
        QString words;
        const char* system;  // how the system's text ends
        const char* left;
    } cases[] = {
        {"read-only folder",
         QStringLiteral("이 폴더나 파일에 쓸 권한이 없어 저장하지 못했습니다. 쓸 수 있는 다른 폴더(예: 문서 폴더)를 골라 다시 저장해 "
                        "주세요.\n(Cannot create a temporary file in "),
         ": Permission denied)", ""},
        {"full disk",
         QStringLiteral("디스크 공간이 부족하여 저장하지 못했습니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 다시 시도해 주세요.\n("),
         ": No space left on device)", "filler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("음성 파일"));
        const QString result = dir.filePath(QStringLiteral("result.txt"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const bool ordinary = name == QStringLiteral("read-only folder");
        if (ordinary) {
            ASSERT_TRUE(give_to_ordinary_user(dir.path(), 0755));
            ASSERT_TRUE(give_to_ordinary_user(folder, 0755));
        }
        PausedChild child;
        ASSERT_TRUE(child.start("speech-failure", {name, folder, result}, ordinary));
        child.kill();
        const QStringList lines = read_child_lines(result);
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        const QString combination = QStringLiteral("Audio combination error: ") + c.words;
        EXPECT_TRUE(lines[0].startsWith(combination)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.system))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Error: ") + c.words)) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.system) + QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)")))
            << lines[1].toStdString();
        if (ordinary) { EXPECT_TRUE(lines[0].contains(folder)) << lines[0].toStdString(); }
        EXPECT_EQ(lines[2], QStringLiteral("left|") + QString::fromUtf8(c.left));
    }
}

}  // namespace
}  // namespace sorvik::test

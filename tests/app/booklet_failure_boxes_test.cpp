// "편집본 추출" where the booklet cannot be written or its cover cannot be read: the box and the
// log line say in Korean what happened and what the teacher can do, with the system's own text
// after it, and nothing is left half-written. The booklet goes into a folder its user may not
// write in (as the ordinary user), onto a full disk (a small file system of the child's own)
// before its first save or between the save and the second one that fills the cover's texts, and
// is made on a cover that is not a Word file, whose header is no XML, or that its user may not read.
#include "main_frame_support.h"

#include "export/converter.h"
#include "export/extract_selection.h"
#include "support/broken_docx.h"
#include "support/full_disk.h"
#include "support/modal.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/screens.h"
#include "support/small_files.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sorvik::test {
namespace {

// Between the lines a child writes: a line may hold line breaks of its own.

const QString kBooklet = QStringLiteral("교재.docx");
const QString kFolderWords =
    QStringLiteral("이 폴더나 파일에 쓸 권한이 없어 저장하지 못했습니다. 쓸 수 있는 다른 폴더(예: 문서 폴더)를 골라 다시 저장해 주세요.");
const QString kDiskWords = QStringLiteral(
    "디스크 공간이 부족하여 저장하지 못했습니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 다시 시도해 주세요.");
const QString kUnexpected = QStringLiteral("An unexpected error occurred: ");
const QString kSaveLine = QStringLiteral("Failed to save Word document '%1': ");

QString why_full_disk_failed;  // the child's, when it could not make its file system

// The main window of a teacher who exports passage 1 of "빈칸추론_Normal" with "옵션 적용" ticked,
// so that the cover's texts are filled by a second save; run in a child, outside any test.
class BookletRun : public MainFrameFixture {
public:
    using MainFrameFixture::dialogs;
    using MainFrameFixture::home;
    using MainFrameFixture::next_paths;
    void TestBody() override {}

    void open(const QString& cover) {
        SetUp();
        set_base_path_for_tests(QStringLiteral(SORVIK_SOURCE_DIR));
        const QString workbook = home.path() + "/수업/과제.xlsx";
        make_workbook(workbook, {{QStringLiteral("대기열"), {{"1", "First passage."}}},
                                 {QStringLiteral("빈칸추론_Normal"),
                                  {{"1", "First passage.", "First passage text.\nWhich of the following fits?\n① a\n② b\n③ c",
                                    "②", "해설"}}}});
        (void)workbook::write_last_saved_file(workbook);
        build();
        runtime().is_logged_in = true;
        frame->global_text_input_to_extract = [] { return QStringLiteral("1"); };
        frame->applyoption_var = QStringLiteral("1");
        if (!cover.isEmpty()) frame->book_cover_path = cover;
        frame->text_school_grade = QStringLiteral("2026 서울고 2학년");
        frame->save_추출옵션_for_save_document_as(frame->export_settings_record());
    }

    // "편집본 추출" into `path` from an export window of its own (a saved booklet closes it), the save
    // dialog answering it.
    void export_to(const QString& path) {
        window = new QWidget(frame);
        window->setWindowFlag(Qt::Window);
        window->show();
        frame->extract_popup = window;
        dialogs.clear();
        logs->clear();
        next_paths = {path};
        frame->save_document_as(window, choice);
        next_paths.clear();
    }

    // "box|title | text" for each error box, "log|text" for each error line about the booklet's save.
    QStringList reported() const {
        QStringList out;
        for (const ui::DialogCall& c : dialogs)
            if (c.kind == ui::DialogKind::Error) out << QStringLiteral("box|") + c.title + " | " + c.text;
        for (const LogRecord& r : logs->records())
            if (r.level >= LogLevel::Error && r.message.startsWith(QStringLiteral("Failed to save Word document")))
                out << QStringLiteral("log|") + r.message;
        return out;
    }

    QWidget* window = nullptr;
    booklet::ExportChoice choice{{{QStringLiteral("빈칸추론_Normal"), true}}, {QStringLiteral("빈칸추론")}};
};

QString listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(' ');
}

// Where each case's booklet cannot be written, and how the child makes it so.
enum class Stop { ReadOnlyFolder, FullBeforeFirstSave, FullBeforeCoverTexts, DamagedCover, UnreadableCover, CoverPartNoXml };

Stop stop_of(const QString& name) {
    static const std::map<QString, Stop> stops = {{"read-only folder", Stop::ReadOnlyFolder},
                                                  {"full before the first save", Stop::FullBeforeFirstSave},
                                                  {"full before the cover texts", Stop::FullBeforeCoverTexts},
                                                  {"damaged cover", Stop::DamagedCover},
                                                  {"unreadable cover", Stop::UnreadableCover},
                                                  {"cover whose header is no XML", Stop::CoverPartNoXml}};
    return stops.at(name);
}

bool on_full_disk(Stop s) { return s == Stop::FullBeforeFirstSave || s == Stop::FullBeforeCoverTexts; }

// The picture of a case's box.
QString picture_of(Stop s) {
    return s == Stop::CoverPartNoXml ? QStringLiteral("program_booklet_cover_no_xml_box.png")
                                     : QStringLiteral("program_booklet_full_disk_box.png");
}

// Makes the folder (or the disk under it) stop the booklet. Before the cover texts the disk keeps
// room for one booklet and a half: the first save fits, the second one does not.
bool make_the_stop(BookletRun& run, Stop stop, const QString& folder, QString* why) {
    switch (stop) {
    case Stop::ReadOnlyFolder: return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
    case Stop::FullBeforeFirstSave: return fill_leaving(QDir(folder).filePath(QStringLiteral("filler")), 4096, why);
    case Stop::FullBeforeCoverTexts: {
        const QString measured = run.home.path() + "/measured.docx";
        run.export_to(measured);
        const qint64 size = QFileInfo(measured).size();
        if (size < 16 * 1024) {
            *why = QStringLiteral("the measured booklet is %1 bytes").arg(size);
            return false;
        }
        return fill_leaving(QDir(folder).filePath(QStringLiteral("filler")), size + size / 2, why);
    }
    case Stop::DamagedCover:
    case Stop::UnreadableCover:
    case Stop::CoverPartNoXml: return true;
    }
    return false;
}

// args: the case, the booklet's folder, the cover (or ""), the result file, and the folder to save
// a picture of the real box in (or "").
[[maybe_unused]] const bool booklet_job = register_widget_child_job(
    "booklet-failure",
    [](const QStringList& args, const std::function<void()>& pause) {
        const Stop stop = stop_of(args.at(0));
        const QString folder = args.at(1), cover = args.at(2), result = args.at(3), shots = args.at(4);
        QStringList lines;
        const auto finish = child_finish(result, lines, pause);
        if (no_full_disk(lines, why_full_disk_failed)) return finish();
        BookletRun run;
        run.open(cover);
        QString why;
        if (!make_the_stop(run, stop, folder, &why)) {
            lines << QStringLiteral("no stop: ") + why;
            return finish();
        }
        if (!shots.isEmpty()) {
            // The box as the program shows it, saved once it is up, then closed with its OK.
            ui::set_dialog_responder([&run](const ui::DialogCall& call) {
                run.dialogs.push_back(call);
                ui::DialogAnswer a;
                a.paths = run.next_paths;
                a.show_real = call.kind == ui::DialogKind::Error;
                return a;
            });
            on_next_modal<QMessageBox>([&](QMessageBox* box) {
                QCoreApplication::processEvents();
                lines << QStringLiteral("picture|") + QString::number(box->grab().save(QDir(shots).filePath(picture_of(stop))));
                box->button(QMessageBox::Ok)->click();
            });
        }
        run.export_to(QDir(folder).filePath(kBooklet));
        lines << run.reported() << QStringLiteral("left|") + listing(folder);
        finish();
    },
    [](const QStringList& args) {
        if (on_full_disk(stop_of(args.at(0)))) why_full_disk_failed = why_no_small_file_system(args.at(1), 4 << 20);
    });

struct Outcome {
    QTemporaryDir dir;
    QString folder;
    QStringList lines;
};

// Runs the case in a child (as the ordinary user for the permission cases) and reads what it saw.
std::unique_ptr<Outcome> run_case(const QString& name, const QString& shots = QString()) {
    auto out = std::make_unique<Outcome>();
    const Stop stop = stop_of(name);
    const bool ordinary = stop == Stop::ReadOnlyFolder || stop == Stop::UnreadableCover;
    out->folder = out->dir.filePath(QStringLiteral("내보내기"));
    const QString result = out->dir.filePath(QStringLiteral("result.txt"));
    EXPECT_TRUE(QDir().mkpath(out->folder));
    QString cover;
    if (stop == Stop::DamagedCover || stop == Stop::UnreadableCover || stop == Stop::CoverPartNoXml) {
        cover = out->dir.filePath(QStringLiteral("봄 표지.docx"));
        if (stop == Stop::DamagedCover) {
            EXPECT_TRUE(write_bytes(cover, "a letter saved under the cover's name"));
        } else if (stop == Stop::CoverPartNoXml) {
            const QString whole = out->dir.filePath(QStringLiteral("whole.docx"));
            EXPECT_TRUE(write_cover_with_header(whole));
            EXPECT_TRUE(write_docx_with_cut_part(whole, cover, QStringLiteral("word/header1.xml")));
        } else {
            EXPECT_TRUE(QFile::copy(QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers_default/default_bookcover01.docx"), cover));
        }
    }
    if (ordinary) {
        EXPECT_TRUE(give_to_ordinary_user(out->dir.path(), 0755));
        EXPECT_TRUE(give_to_ordinary_user(out->folder, 0755));
        // Root's cover, which the ordinary user may not read.
        if (stop == Stop::UnreadableCover) { EXPECT_EQ(::chmod(QFile::encodeName(cover).constData(), 0600), 0); }
    }
    PausedChild child;
    EXPECT_TRUE(child.start("booklet-failure", {name, out->folder, cover, result, shots}, ordinary)) << name.toStdString();
    child.kill();
    out->lines = read_child_lines(result);
    return out;
}

TEST(BookletFailureBoxes, AFolderAFullDiskOrACoverThatStopsTheBookletIsSaidInKoreanAndNothingIsLeftHalfWritten) {
    const QString cover_words = QStringLiteral(
        "표지 파일 '봄 표지.docx'을(를) 열 수 없습니다. 파일을 읽을 권한이 없거나, 손상되었거나, Word 문서(.docx)가 아닙니다. "
        "'편집 옵션'에서 다른 표지를 고르거나, 표지를 Word에서 다시 저장한 뒤 다시 추가해 주세요.\n(");
    const struct {
        const char* name;
        bool box;               // an error box; else the log line of a failed save
        QString words;          // after the box's or the line's own words
        const char* system;     // how the system's text ends
        const char* left;       // the folder afterwards
    } cases[] = {
        {"read-only folder", false, kFolderWords + "\n(Cannot create a temporary file in ", ": Permission denied)", ""},
        {"full before the first save", false, kDiskWords + "\n(", ": No space left on device)", "filler"},
        // The first save stays as it was saved, without the cover's texts.
        {"full before the cover texts", true, kDiskWords + "\n(", ": No space left on device)", "filler 교재.docx"},
        {"damaged cover", true, cover_words, ")", ""},
        {"unreadable cover", true, cover_words, ": Permission denied)", ""},
        // A part the booklet would copy unread: refused before anything is written.
        {"cover whose header is no XML", true, cover_words + "word/header1.xml is not well-formed XML: ", ")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_case(QString::fromUtf8(c.name));
        ASSERT_EQ(run->lines.size(), 2) << run->lines.join('\n').toStdString();
        const QString& said = run->lines[0];
        const QString booklet = QDir(run->folder).filePath(kBooklet);
        const QString start = c.box ? QStringLiteral("box|Error | ") + kUnexpected + c.words
                                    : QStringLiteral("log|") + kSaveLine.arg(booklet) + c.words;
        EXPECT_TRUE(said.startsWith(start)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QString::fromUtf8(c.system))) << said.toStdString();
        if (QString::fromUtf8(c.name).contains("folder")) { EXPECT_TRUE(said.contains(run->folder)) << said.toStdString(); }
        EXPECT_EQ(run->lines[1], QStringLiteral("left|") + QString::fromUtf8(c.left));
    }
}

// The boxes of "편집본 추출" on a full disk and on a cover whose header is no XML as the program
// shows them, for a person to look at.
TEST(BookletFailureBoxes, FullDiskAndBrokenCoverBoxScreens) {
    SORVIK_NEED_SCREENS();
    const QString shots = screens_dir();
    QDir().mkpath(shots);
    const struct {
        const char* name;
        QString words;
    } cases[] = {{"full before the cover texts", kDiskWords},
                 {"cover whose header is no XML", QStringLiteral("표지 파일 '봄 표지.docx'을(를) 열 수 없습니다.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_case(QString::fromUtf8(c.name), shots);
        ASSERT_EQ(run->lines.size(), 3) << run->lines.join('\n').toStdString();
        EXPECT_EQ(run->lines[0], QStringLiteral("picture|1"));
        EXPECT_TRUE(run->lines[1].startsWith(QStringLiteral("box|Error | ") + kUnexpected + c.words)) << run->lines[1].toStdString();
    }
}

}  // namespace
}  // namespace sorvik::test

// The one atomic write of the program, through each of its users - bytes (app-data files, keys,
// downloads), a workbook save, a document save and the speech pass's joined MP3: links are
// written through and stay links, every name the file system takes works, a file this user may
// not write is never replaced, and the new file has no name while it is written where the
// system allows it.
#include "platform/atomic_file.h"
#include "platform/audio.h"
#include "platform/docx.h"
#include "platform/temp_files.h"
#include "platform/xlsx.h"
#include "support/audio_files.h"
#include "support/ordinary_user.h"
#include "support/paused_child.h"
#include "support/qt_print.h"
#include "support/small_files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::platform::test {
namespace {

namespace xlsx = platform::xlsx;
namespace docx = platform::docx;

const QString kNew = QStringLiteral("new content");

struct Outcome {
    bool ok = false;
    bool read_only = false;  // the writer said the file may not be written
    QString why = {};
};

Outcome write_bytes(const QString& path) {
    AtomicFile file;
    if (!file.open(path)) return {false, file.read_only(), file.error()};
    file.device().write(kNew.toUtf8());
    return file.commit() ? Outcome{true} : Outcome{false, false, file.error()};
}

bool holds_bytes(const QString& path) { return sorvik::test::read_bytes(path) == kNew.toUtf8(); }

Outcome save_workbook(const QString& path) {
    auto wb = xlsx::Workbook::create(QStringLiteral("A"));
    if (!wb) return {false, false, wb.error().message};
    xlsx::SheetContent content;
    content.at(1, 1) = xlsx::Cell::make_text(kNew);
    if (auto st = wb->replace_sheet(0, std::move(content)); !st) return {false, false, st.error().message};
    const xlsx::Status st = wb->save_as(path);
    if (st) return {true};
    return {false, st.error().code == xlsx::ErrorCode::ReadOnlyFile, st.error().message};
}

bool holds_workbook(const QString& path) {
    auto wb = xlsx::Workbook::open(path);
    if (!wb) return false;
    auto content = wb->read_sheet(QStringLiteral("A"));
    return content && content->cell(1, 1) && content->cell(1, 1)->text == kNew;
}

Outcome save_document(const QString& path) {
    docx::Document d = docx::Document::blank();
    d.add_paragraph(kNew);
    try {
        d.save(path);
    } catch (const docx::DocxError& e) {
        const QString why = e.message();
        return {false, why.contains(QStringLiteral("read-only")), why};
    }
    return {true};
}

bool holds_document(const QString& path) {
    try {
        const docx::Document d = docx::Document::open(path);
        const auto paragraphs = d.paragraphs();
        return paragraphs.size() == 1 && paragraphs.front().text() == kNew;
    } catch (const docx::DocxError&) {
        return false;
    }
}

// The speech pass's joined MP3, from a short tone: encoded by the media module, written here.
Outcome join_speech(const QString& path) {
    QTemporaryDir parts;  // not beside the target: the folders under test hold only what is written
    const QString part = parts.filePath(QStringLiteral("part.mp3"));
    if (!sorvik::test::write_tone_mp3(part, 400)) return {false, false, QStringLiteral("no tone to join")};
    const QString why = QString::fromStdString(join_to_mp3({part.toStdString()}, path.toStdString()));
    if (why.isEmpty()) return {true};
    return {false, why.contains(QStringLiteral("read-only")), why};
}

bool holds_speech(const QString& path) {
    const SoundInfo info = sound_info(path.toStdString());
    return info.frames > 0 && info.samplerate == 24000;
}

// The program's ways of writing a file in place, each with the check that a file holds what it
// wrote.
struct Writer {
    const char* name;
    const char* extension;
    Outcome (*write)(const QString& path);
    bool (*holds_new)(const QString& path);
};
const Writer kWriters[] = {
    {"bytes", ".json", write_bytes, holds_bytes},
    {"workbook", ".xlsx", save_workbook, holds_workbook},
    {"document", ".docx", save_document, holds_document},
    {"speech", ".mp3", join_speech, holds_speech},
};

// Restores unnamed files for the next test, whatever this one did.
struct UnnamedFilesAllowed {
    explicit UnnamedFilesAllowed(bool allowed) { allow_unnamed_files(allowed); }
    ~UnnamedFilesAllowed() { allow_unnamed_files(true); }
};

bool is_link(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool make_link(const QString& to, const QString& link) {
    return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()) == 0;
}

// Every entry of the folder and the folders below it, hidden ones included, relative to it, sorted.
QStringList entries(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        out << e.fileName();
        if (e.isDir() && !e.isSymLink())
            for (const QString& below : entries(e.absoluteFilePath())) out << e.fileName() + "/" + below;
    }
    out.sort();
    return out;
}

TEST(AtomicFile, WritesThroughAChainOfLinksAndLeavesTheLinksInPlace) {
    struct Layout {
        const char* name;
        QString real;                                // where the content lands, relative to the folder
        std::vector<std::pair<QString, QString>> links;  // link (relative to the folder) -> its text
        QString written;                             // the path written to
    };
    const std::vector<Layout> layouts = {
        {"a link beside its file", "real", {{"link", "real"}}, "link"},
        {"a chain through other folders, relative and absolute",
         "sub/real",
         {{"first", "sub/real"}, {"other/second", "../first"}, {"third", "@/other/second"}},
         "third"},
        {"a link to a file not made yet", "sub/new", {{"link", "sub/new"}}, "link"},
    };
    for (const Writer& w : kWriters) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE(std::string(w.name) + ": " + l.name);
            QTemporaryDir dir;
            const QDir folder(dir.path());
            ASSERT_TRUE(folder.mkpath("sub") && folder.mkpath("other"));
            const bool exists = !QString(l.name).contains("not made");
            if (exists) {
                ASSERT_TRUE(sorvik::test::write_bytes(folder.filePath(l.real + w.extension), QByteArray("old")));
            }
            for (const auto& [link, text] : l.links) {
                const QString to = (text.startsWith('@') ? dir.path() + text.mid(1) : text) + w.extension;
                ASSERT_TRUE(make_link(to, folder.filePath(link + w.extension)));
            }
            QStringList links_before;
            for (const auto& [link, text] : l.links) links_before << sorvik::test::link_text(folder.filePath(link + w.extension));
            const QStringList before = entries(dir.path());

            const Outcome out = w.write(folder.filePath(l.written + w.extension));
            ASSERT_TRUE(out.ok) << out.why.toStdString();
            EXPECT_TRUE(w.holds_new(folder.filePath(l.real + w.extension)));
            QStringList links_after;
            for (const auto& [link, text] : l.links) {
                EXPECT_TRUE(is_link(folder.filePath(link + w.extension))) << link.toStdString();
                links_after << sorvik::test::link_text(folder.filePath(link + w.extension));
            }
            EXPECT_EQ(links_after, links_before);
            // Nothing else came or went: no copy in place of a link, no temporary file.
            QStringList expected = before;
            if (!exists) expected << l.real + w.extension;
            expected.sort();
            EXPECT_EQ(entries(dir.path()), expected);
        }
    }
}

TEST(AtomicFile, ALoopOfLinksIsAClearErrorAndWritesNothing) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a") + w.extension);
        const QString b = dir.filePath(QStringLiteral("b") + w.extension);
        ASSERT_TRUE(make_link(b, a) && make_link(a, b));
        const Outcome out = w.write(a);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.why.contains(QStringLiteral("symbolic links"))) << out.why.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList({QStringLiteral("a") + w.extension, QStringLiteral("b") + w.extension}));
    }
}

TEST(AtomicFile, NamesAreCutToTheBytesTheyMayHaveNeverInsideACharacter) {
    struct Case {
        QString text;
        int bytes;
        QString cut;
    };
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"가나", 5, "가"},
        {"가나", 6, "가나"},
        {"a😀b", 4, "a"},
        {"a😀b", 5, "a😀"},
        {"가", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cut_to_utf8_bytes(c.text, c.bytes), c.cut) << c.text.toStdString() << " " << c.bytes;

    // The temporary name of a save fits beside a target of any length, and the clean-up knows it.
    for (const int bytes : {10, 243, 244, 249, 255}) {
        SCOPED_TRACE(bytes);
        const QString target = sorvik::test::name_of_utf8_bytes(bytes, ".xlsx");
        ASSERT_EQ(target.toUtf8().size(), bytes);
        const TemporaryNames names = save_temporary_names(target);
        for (const TemporaryKind kind : {TemporaryKind::Named, TemporaryKind::Linked}) {
            const QString temporary = names.make(kind);
            EXPECT_LE(temporary.toUtf8().size(), kMaxFileNameBytes);
            EXPECT_EQ(names.kind_of(temporary), kind);
            EXPECT_EQ(save_temporary_names("x" + target).kind_of(temporary), TemporaryKind::None);
        }
    }
}

TEST(AtomicFile, EveryNameTheFileSystemTakesCanBeWrittenAndReplaced) {
    for (const bool unnamed : {true, false}) {
        const UnnamedFilesAllowed mode(unnamed);
        for (const Writer& w : kWriters) {
            for (const int bytes : {242, 249, 255}) {
                SCOPED_TRACE(std::string(w.name) + (unnamed ? " unnamed " : " named ") + std::to_string(bytes));
                QTemporaryDir dir;
                const QString name = sorvik::test::name_of_utf8_bytes(bytes, w.extension);
                ASSERT_EQ(name.toUtf8().size(), bytes);
                const QString path = dir.filePath(name);
                // Made, then replaced: the second write needs a temporary name beside the first.
                for (int round = 0; round < 2; ++round) {
                    const Outcome out = w.write(path);
                    ASSERT_TRUE(out.ok) << out.why.toStdString();
                    EXPECT_TRUE(w.holds_new(path));
                }
                EXPECT_EQ(entries(dir.path()), QStringList({name}));
            }
            // One byte more than a name may have: a clear failure, and nothing is left.
            QTemporaryDir dir;
            const Outcome out = w.write(dir.filePath(sorvik::test::name_of_utf8_bytes(kMaxFileNameBytes + 1, w.extension)));
            EXPECT_FALSE(out.ok);
            EXPECT_FALSE(out.why.isEmpty());
            EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(' ').toStdString();
        }
    }
}

TEST(AtomicFile, TheNewFileHasNoNameWhileItIsWrittenWhereTheSystemAllowsIt) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const UnnamedFilesAllowed mode(unnamed);
        QTemporaryDir dir;
        const QString target = dir.filePath("wb.xlsx");
        ASSERT_TRUE(sorvik::test::write_bytes(target, QByteArray("old")));
        const QByteArray data(1 << 20, 'x');

        AtomicFile file;
        ASSERT_TRUE(file.open(target)) << file.error().toStdString();
        ASSERT_EQ(file.device().write(data), data.size());
        QByteArray read_beside;
        QStringList while_syncing, before_replace;
        AtomicFile::Hooks hooks;
        hooks.while_syncing = [&](const QString& path) {
            read_beside = sorvik::test::read_bytes(path);
            while_syncing = entries(dir.path());
        };
        hooks.before_replace = [&] {
            before_replace = entries(dir.path());
            return true;
        };
        ASSERT_TRUE(file.commit(hooks)) << file.error().toStdString();
        EXPECT_EQ(read_beside, data);
        EXPECT_EQ(sorvik::test::read_bytes(target), data);
        if (unnamed) {
            EXPECT_EQ(while_syncing, QStringList({"wb.xlsx"}));
            EXPECT_EQ(before_replace, QStringList({"wb.xlsx"}));
        } else {
            ASSERT_EQ(before_replace.size(), 2) << before_replace.join(' ').toStdString();
            EXPECT_EQ(save_temporary_names("wb.xlsx").kind_of(before_replace.front()), TemporaryKind::Named)
                << before_replace.front().toStdString();
        }
        EXPECT_EQ(entries(dir.path()), QStringList({"wb.xlsx"}));

        // Given up, stopped before the rename, or never committed: the target as it was, nothing beside it.
        for (const bool stop : {true, false}) {
            AtomicFile abandoned;
            ASSERT_TRUE(abandoned.open(target));
            abandoned.device().write("half");
            if (stop) {
                EXPECT_FALSE(abandoned.commit({.before_replace = [] { return false; }}));
            }
        }
        EXPECT_EQ(sorvik::test::read_bytes(target), data);
        EXPECT_EQ(entries(dir.path()), QStringList({"wb.xlsx"}));
    }
}

// As the ordinary user: each writer over a file of that user's with mode 0444 (read-only) and
// one with 0644, in a folder that user may write in; one line per file, "name|ok|read_only|why".
[[maybe_unused]] const bool read_only_job = sorvik::test::register_child_job(
    "atomic-file-read-only", [](const QStringList& args, const std::function<void()>& pause) {
        const QDir folder(args.at(0));
        QStringList lines;
        for (const Writer& w : kWriters) {
            for (const QString& stem : {QStringLiteral("ro"), QStringLiteral("rw")}) {
                const QString name = stem + w.extension;
                const Outcome out = w.write(folder.filePath(name));
                lines << QStringLiteral("%1|%2|%3|%4").arg(name).arg(int(out.ok)).arg(int(out.read_only)).arg(out.why);
            }
        }
        (void)sorvik::test::write_bytes(folder.filePath("result.txt"), lines.join('\n').toUtf8());
        pause();
    });

TEST(AtomicFile, AFileThisUserMayNotWriteIsNeverReplaced) {
    sorvik::test::OrdinaryUserFolder folder;
    ASSERT_TRUE(folder.made());
    for (const Writer& w : kWriters) {
        for (const auto& [stem, mode] : {std::pair{"ro", 0444}, std::pair{"rw", 0644}}) {
            const QString path = folder.file(QString::fromLatin1(stem) + w.extension);
            ASSERT_TRUE(sorvik::test::write_bytes(path, QByteArray("old")));
            ASSERT_TRUE(sorvik::test::give_to_ordinary_user(path, static_cast<mode_t>(mode)));
        }
    }
    sorvik::test::PausedChild child;
    ASSERT_TRUE(child.start("atomic-file-read-only", {folder.path()}, true));
    child.kill();
    const QStringList lines = QString::fromUtf8(sorvik::test::read_bytes(folder.file("result.txt"))).split('\n');
    ASSERT_EQ(lines.size(), 2 * int(std::size(kWriters))) << lines.join('\n').toStdString();
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        for (const QString& line : lines) {
            const QStringList f = line.split('|');
            ASSERT_EQ(f.size(), 4);
            if (!f[0].endsWith(w.extension)) continue;
            const QString path = folder.file(f[0]);
            if (f[0].startsWith("ro")) {
                EXPECT_EQ(f[1], "0") << "replaced a read-only file";
                EXPECT_EQ(f[2], "1") << f[3].toStdString();
                EXPECT_TRUE(f[3].contains(path + " is read-only")) << f[3].toStdString();
                EXPECT_EQ(sorvik::test::read_bytes(path), "old");
            } else {
                EXPECT_EQ(f[1], "1") << f[3].toStdString();
                EXPECT_TRUE(w.holds_new(path));
            }
        }
    }
    // Nothing but the files and the child's result is in the folder.
    EXPECT_EQ(entries(folder.path()).size(), 2 * std::size(kWriters) + 1) << entries(folder.path()).join(' ').toStdString();
}

}  // namespace
}  // namespace sorvik::platform::test

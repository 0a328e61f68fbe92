// The workbook layer's saves as atomic replacements: the replaced files let go, a failed save that
// leaves the old file as it was, the file's permissions kept, and a reader beside the fsync that
// sees the whole new file while the rename waits for it.
#include "platform/xlsx.h"
#include "xlsx_test_util.h"
#include "xlsx_workbook_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

using namespace sorvik::platform::xlsx;
using namespace sorvik::test::xlsx;

#ifdef Q_OS_LINUX
// Each save lets go of the file it replaced (off the save's way, but soon): a descriptor kept on
// it would hold the old workbook's disk space for as long as the object lives.
TEST(XlsxSave, TheFilesASaveReplacedAreLetGo) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    const std::string folder = QDir(dir.path()).canonicalPath().toStdString();
    const auto replaced_files_held = [&] {
        int held = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (!ec && target.rfind(folder, 0) == 0 && target.find("(deleted)") != std::string::npos) ++held;
        }
        return held;
    };
    Workbook wb = open_ok(path);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(wb.replace_sheet("B", one_cell(QStringLiteral("save %1").arg(i))).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (replaced_files_held() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(replaced_files_held(), 0);
    EXPECT_EQ(text_at(read_ok(wb, "B"), 1, 1), "save 2");
    EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "A");
}
#endif

TEST(XlsxSave, FailedSavesLeaveTheOldFile) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A", "B"});
    const QByteArray old_bytes = file_bytes(path);
    const QStringList before_listing = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    // Stopped after the new file is written, before it replaces the old one.
    {
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("lost")).ok());
        SaveOptions stop;
        stop.before_replace = [] { return false; };
        const Status s = wb.save(stop);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().code, ErrorCode::WriteFailed);
        EXPECT_EQ(file_bytes(path), old_bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before_listing);
        EXPECT_TRUE(wb.has_changes());  // still pending: a retry writes it
        ASSERT_TRUE(wb.save().ok());
        EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "lost");
    }

    // The source breaks under the workbook while it copies its parts into another existing file.
    const QString source = make_workbook(dir.path(), {"A", "B"}, "source.xlsx");
    {
        // Enough data that the parts are not all in a read buffer already.
        Workbook wb = open_ok(source);
        SheetContent big;
        quint32 x = 12345;
        for (int r = 1; r <= 400; ++r) {
            QString t;
            for (int k = 0; k < 200; ++k) {
                x = x * 1103515245u + 12345u;
                t += QChar(0xAC00 + (x >> 16) % 11000);
            }
            big.at(r, 1) = Cell::make_text(t);
        }
        ASSERT_TRUE(wb.replace_sheet("B", big).ok());
        ASSERT_TRUE(wb.save().ok());
    }
    const QString target = dir.path() + "/target.xlsx";
    QFile::copy(path, target);
    const QByteArray target_bytes = file_bytes(target);
    {
        Workbook wb = open_ok(source);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("x")).ok());
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(40));
        f.close();
        const Status s = wb.save_as(target);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(file_bytes(target), target_bytes);
        EXPECT_EQ(wb.path(), QFileInfo(source).absoluteFilePath());
    }
    const QStringList leftovers = QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(",").toStdString();

    // A folder that does not exist.
    Workbook wb = open_ok(path);
    const Status s = wb.save_as(dir.path() + "/missing/x.xlsx");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, ErrorCode::WriteFailed);
}

TEST(XlsxSave, KeepsTheFilesPermissions) {
    QTemporaryDir dir;
    const QString path = make_workbook(dir.path(), {"A"});
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const auto perms = QFile::permissions(path);
    Workbook wb = open_ok(path);
    ASSERT_TRUE(wb.replace_sheet("A", one_cell("y")).ok());
    ASSERT_TRUE(wb.save().ok());
    EXPECT_EQ(QFile::permissions(path), perms);
}

namespace {
// What a reader handed to a save (SaveOptions::while_syncing) saw, and the means to hold it until
// the test lets it go.
struct HeldReader {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, released = false;
    int calls = 0;
    QString path;
    QByteArray seen, target_then;
    std::pair<dev_t, ino_t> file_id{};  // of the file the path opened
    std::thread::id thread;

    std::function<void(const QString&)> callback(const QString& target) {
        return [this, target](const QString& file) {
            QFile f(file);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
            struct stat st {};
            const bool stated = f.isOpen() && ::fstat(f.handle(), &st) == 0;
            std::unique_lock lock(m);
            ++calls;
            path = file;
            if (stated) file_id = {st.st_dev, st.st_ino};
            seen = bytes;
            target_then = file_bytes(target);
            thread = std::this_thread::get_id();
            entered = true;
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
        };
    }
    void release() {
        std::lock_guard lock(m);
        released = true;
        cv.notify_all();
    }
};

#ifdef Q_OS_LINUX
// True when the thread `tid` of this process sleeps (state S): it waits for something.
bool thread_sleeps(pid_t tid) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype name_end = stat.lastIndexOf(')');
    return name_end > 0 && stat.size() > name_end + 2 && stat[name_end + 2] == 'S';
}
#endif
}  // namespace

TEST(XlsxSave, AReaderBesideTheFsyncSeesTheWholeNewFileAndTheRenameWaitsForIt) {
    struct Case {
        const char* name;
        bool stop_before_replace;  // the save is abandoned after its file is complete
        bool into_missing_folder;  // the save fails before it has a file
    };
    const Case cases[] = {
        {"saved", false, false},
        {"stopped before the replace", true, false},
        {"no folder to write in", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = make_workbook(dir.path(), {"A", "B"});
        const QString target = c.into_missing_folder ? dir.path() + "/missing/book.xlsx" : path;
        const QByteArray old_bytes = file_bytes(target);
        Workbook wb = open_ok(path);
        ASSERT_TRUE(wb.replace_sheet("A", one_cell("new")).ok());

        HeldReader reader;
        SaveOptions options;
        options.while_syncing = reader.callback(target);
        if (c.stop_before_replace) options.before_replace = [] { return false; };
        std::atomic<bool> returned = false;
        std::atomic<pid_t> saver_tid = 0;
        Status saved;
        std::thread saver([&] {
#ifdef Q_OS_LINUX
            saver_tid = ::gettid();
#endif
            saved = c.into_missing_folder ? wb.save_as(target, options) : wb.save(options);
            returned = true;
            reader.cv.notify_all();
        });
        {
            std::unique_lock lock(reader.m);
            ASSERT_TRUE(reader.cv.wait_for(lock, std::chrono::seconds(60), [&] { return reader.entered || returned; }));
        }
        if (reader.entered) {
#ifdef Q_OS_LINUX
            // The save goes on until it waits for the reader (or, wrongly, ends).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!returned && !thread_sleeps(saver_tid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
#endif
            EXPECT_FALSE(returned) << "the save ended while its reader was still reading";
            EXPECT_EQ(file_bytes(target), old_bytes) << "the file was replaced while its reader was still reading";
            EXPECT_TRUE(QFileInfo::exists(reader.path));
        }
        reader.release();
        saver.join();

        const QStringList leftovers = QDir(dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(",").toStdString();
        if (c.into_missing_folder) {
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(reader.calls, 0);
            continue;
        }
        ASSERT_EQ(reader.calls, 1);
        EXPECT_NE(reader.thread, std::thread::id());
        EXPECT_NE(reader.thread, std::this_thread::get_id());
        EXPECT_EQ(reader.target_then, old_bytes);
        // The reader had the new file itself: the workbook once saved, never the old one.
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
        const std::pair<dev_t, ino_t> target_id{now.st_dev, now.st_ino};
        if (c.stop_before_replace) {
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(file_bytes(path), old_bytes);
            EXPECT_NE(reader.file_id, target_id);
        } else {
            EXPECT_EQ(reader.file_id, target_id);
            ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
            // What the reader had is the workbook as saved, byte for byte.
            EXPECT_EQ(reader.seen, file_bytes(path));
            EXPECT_EQ(text_at(read_ok(wb, "A"), 1, 1), "new");
        }
    }
}

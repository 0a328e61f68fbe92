// One open file's rest copied into another: from any position of the source to any position of
// the target, in the kernel between files and through the buffer into a pipe, both left past what
// was copied; a target that cannot be written is a failure with its reason.
#include "platform/file_copy.h"

#include "support/small_files.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace sorvik::platform::test {
namespace {

QByteArray random_bytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(size);
    for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
    return bytes;
}

TEST(FileCopy, TheRestOfTheSourceLandsAtTheTargetsPosition) {
    // Larger than the buffer of the plain copy, so that every path copies several pieces.
    const QByteArray source = random_bytes((3 << 20) + 4321);
    struct Case {
        const char* name;
        qint64 from;          // the source's position
        QByteArray already;   // what the target holds, its position at the end of it
    };
    const Case cases[] = {
        {"all of it into a new file", 0, {}},
        {"from the middle, after what the target holds", 70001, "held before\n"},
        {"from the last byte", source.size() - 1, "x"},
        {"from the end: nothing", source.size(), "kept"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = dir.filePath("from"), to = dir.filePath("to");
        ASSERT_TRUE(sorvik::test::write_bytes(from, source));
        ASSERT_TRUE(sorvik::test::write_bytes(to, c.already));
        QFile in(from), out(to);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_TRUE(in.seek(c.from));
        ASSERT_TRUE(out.seek(out.size()));
        QString error;
        ASSERT_TRUE(copy_rest_of_file(in, out, &error)) << error.toStdString();
        EXPECT_EQ(in.pos(), source.size());
        EXPECT_EQ(out.pos(), c.already.size() + source.size() - c.from);
        // What is written after the copy follows it.
        ASSERT_EQ(out.write("END"), 3);
        out.close();
        EXPECT_TRUE(sorvik::test::read_bytes(to) == c.already + source.mid(c.from) + "END");
    }
}

TEST(FileCopy, IntoAPipeTheBufferCopiesIt) {
    const QByteArray source = random_bytes((1 << 20) + 17);
    QTemporaryDir dir;
    ASSERT_TRUE(sorvik::test::write_bytes(dir.filePath("from"), source));
    QFile in(dir.filePath("from"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    QByteArray received;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) received.append(buf, n);
    });
    QString error;
    bool copied = false;
    {
        QFile out;
        if (out.open(fds[1], QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            copied = copy_rest_of_file(in, out, &error);
        else
            ::close(fds[1]);
    }  // the write end closed: the reader ends
    reader.join();
    ::close(fds[0]);
    EXPECT_TRUE(copied) << error.toStdString();
    EXPECT_TRUE(received == source) << received.size() << " bytes of " << source.size();
}

TEST(FileCopy, ATargetThatCannotBeWrittenFailsWithItsReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(sorvik::test::write_bytes(dir.filePath("from"), random_bytes(100000)));
    ASSERT_TRUE(sorvik::test::write_bytes(dir.filePath("to"), "old"));
    QFile in(dir.filePath("from")), out(dir.filePath("to"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QString error;
    EXPECT_FALSE(copy_rest_of_file(in, out, &error));
    EXPECT_FALSE(error.isEmpty());
    out.close();
    EXPECT_EQ(sorvik::test::read_bytes(dir.filePath("to")), "old");
}

}  // namespace
}  // namespace sorvik::platform::test

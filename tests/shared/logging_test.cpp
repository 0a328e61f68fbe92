/*
 * Checks how log records travel from the loggers to a text box and to an in-memory handler.
 * Records sent to the app logger, from the UI thread or a worker, wait in the event queue, and the
 * box shows them only once processEvents() runs. The tests therefore log first, run the queue, and
 * then read the lines and colours back. The loggers are shared by all tests, so each handler added
 * is removed again.
 */
#include "shared/logging.h"
#include "shared/ui/text_handler.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <thread>

using namespace sorvik;

namespace {

// The lines of a log box with the colour of each.
std::vector<std::pair<QString, QColor>> lines_of(QTextEdit& box) {
    std::vector<std::pair<QString, QColor>> out;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        // An empty block has no text fragment to take a colour from, and even an empty document
        // holds one such block.
        if (b.text().isEmpty()) continue;
        // The colour is that of the first fragment, which stands for the whole line.
        out.emplace_back(b.text(), b.begin().fragment().charFormat().foreground().color());
    }
    return out;
}

class LogBox : public ::testing::Test {
protected:
    void SetUp() override {
        setup_loggers();
        handler = std::make_shared<TextHandler>(&box);
        app_logger().add_handler(handler);
    }
    // The logger outlives the fixture; without this it would keep a handler whose box is gone.
    void TearDown() override { app_logger().remove_handler(handler); }
    QTextEdit box;
    std::shared_ptr<TextHandler> handler;
};

TEST_F(LogBox, LevelsAndColours) {
    app_logger().debug("debug line");
    app_logger().info("info line");
    app_logger().warning("warning line");
    app_logger().error("error line");
    app_logger().critical("critical line");
    QCoreApplication::processEvents();
    const auto lines = lines_of(box);
    // Five records were sent and four arrive: the debug one is dropped, so index 0 is the info
    // line.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].first, "info line");
    EXPECT_EQ(lines[1].first, "warning line");
    EXPECT_EQ(lines[1].second, QColor(Qt::black));
    EXPECT_EQ(lines[2].first, "error line");
    EXPECT_EQ(lines[2].second, QColor(Qt::red));
    EXPECT_EQ(lines[3].second, QColor(Qt::red));
    EXPECT_TRUE(box.isReadOnly());
}

TEST_F(LogBox, WorkerRecordsArriveInOrderOnTheUiThread) {
    app_logger().info("before");
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) app_logger().info(QStringLiteral("worker %1").arg(i));
        app_logger().error("worker failed");
    });
    // After the join every record has been sent, so the empty box below shows that they are
    // queued, including "before" from the UI thread.
    worker.join();
    // Nothing touches the box until the UI thread runs its queue.
    EXPECT_TRUE(box.toPlainText().isEmpty());
    QCoreApplication::processEvents();
    const auto lines = lines_of(box);
    // 1 line from before the worker, 50 from its loop and 1 error: 52, with the error at index 51.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0].first, "before");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(lines[i + 1].first, QStringLiteral("worker %1").arg(i));
    EXPECT_EQ(lines[51].second, QColor(Qt::red));
}

TEST_F(LogBox, ABoxGoneBeforeItsQueueRunsIsNotTouched) {
    auto* gone = new QTextEdit;
    auto h = std::make_shared<TextHandler>(gone);
    app_logger().add_handler(h);
    app_logger().info("late");
    app_logger().remove_handler(h);
    // The test gives up its own reference and the box goes next, both while the "late" record is
    // still queued; running the queue earlier would miss the case.
    h.reset();
    delete gone;
    QCoreApplication::processEvents();  // must not crash
    SUCCEED();
}

TEST(RootLogger, RecordsOfAppReachRootButNotBelowInfo) {
    setup_loggers();
    auto mem = std::make_shared<MemoryLogHandler>();
    root_logger().add_handler(mem);
    app_logger().debug("hidden");
    app_logger().warning("shown");
    root_logger().info("backup note");
    root_logger().remove_handler(mem);
    const auto recs = mem->records();
    // The debug record is filtered out, leaving the app warning and root's own info record.
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "app");
    EXPECT_EQ(level_name(recs[0].level) + ':' + recs[0].name + ':' + recs[0].message, "WARNING:app:shown");
    EXPECT_EQ(recs[1].name, "root");
}

}  // namespace

// The start-up's reopen of the remembered workbook ("last_saved_file.json"): a start that ended
// during it - a workbook that ends the program, a power cut - must not end the same way at every
// start after it. The reopen is marked on disk while it runs; the start that finds the mark
// forgets the workbook and says so once in the log.
#include "app/startup_steps.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"
#include "support/deep_workbooks.h"
#include "support/paused_child.h"
#include "support/small_files.h"
#include "support/temp_home.h"
#include "workbook/app_files.h"
#include "workbook/ui/standard_grid_host.h"
#include "workbook/workbook_grid.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvik;

namespace {

const QString kReopened = QStringLiteral("최근에 사용한 파일을 불러왔습니다.");
const QString kLoadFailed = QStringLiteral("파일 로딩 중 오류 발생: ");

// Calls `at` with each message of the logger "app" that starts with `start`.
class AtLine : public LogHandler {
public:
    AtLine(QString start, std::function<void()> at) : start_(std::move(start)), at_(std::move(at)) {}
    void emit(const LogRecord& record) override {
        if (record.message.startsWith(start_)) at_();
    }

private:
    QString start_;
    std::function<void()> at_;
};

// A start in a process of its own, with its home in args[0], that ends in the middle of the
// reopen: where the reopen says it opened the workbook, before it names the first sheet and saves.
[[maybe_unused]] const bool reopen_job = test::register_child_job(
    "start-ending-during-the-reopen", [](const QStringList& args, const std::function<void()>& pause) {
        qputenv("HOME", QFile::encodeName(args.at(0)));
        ensure_app_data_dirs();
        runtime().reset();
        ui::set_dialog_responder([](const ui::DialogCall&) { return ui::DialogAnswer{}; });
        workbook::StandardGridHost host;
        workbook::WorkbookGrid grid(host);
        app_logger().add_handler(std::make_shared<AtLine>(kReopened, pause));
        reopen_last_workbook(grid);
    });

class StartupReopen : public ::testing::Test {
protected:
    void SetUp() override {
        runtime().reset();
        ASSERT_TRUE(ensure_app_data_dirs());
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            boxes << call.title + " | " + call.text;
            return ui::DialogAnswer{};
        });
        logs = std::make_shared<MemoryLogHandler>();
        app_logger().add_handler(logs);
        workbook = QDir(home.path()).filePath(QStringLiteral("과제.xlsx"));
        QString why;
        // As openpyxl saved it: "대기열" and "요지_Normal", three passages each.
        ASSERT_TRUE(test::write_deep_workbook(workbook, test::DeepPart::SheetExtension, 0, &why)) << why.toStdString();
    }
    void TearDown() override {
        for (const auto& h : handlers) app_logger().remove_handler(h);
        app_logger().remove_handler(logs);
        ui::set_dialog_responder({});
        runtime().reset();
    }
    // One start's reopen, in a grid of its own.
    void start() {
        runtime().reset();
        workbook::StandardGridHost host;
        workbook::WorkbookGrid grid(host);
        reopen_last_workbook(grid);
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& r : logs->records())
            if (r.level >= LogLevel::Error) out << r.message;
        return out;
    }
    bool logged(const QString& start) const {
        for (const QString& m : logs->messages())
            if (m.startsWith(start)) return true;
        return false;
    }
    // Whether the mark is on disk each time the reopen logs a line that starts with `start`.
    std::shared_ptr<std::vector<bool>> mark_seen_at(const QString& start) {
        auto seen = std::make_shared<std::vector<bool>>();
        auto h = std::make_shared<AtLine>(start, [seen] { seen->push_back(QFileInfo::exists(app_data_file(REOPEN_MARK_NAME))); });
        app_logger().add_handler(h);
        handlers.push_back(h);
        return seen;
    }
    static QString record() { return app_data_file(workbook::LAST_SAVED_FILE_NAME); }
    static QString mark() { return app_data_file(REOPEN_MARK_NAME); }

    test::TempHome home;
    std::shared_ptr<MemoryLogHandler> logs;
    std::vector<std::shared_ptr<LogHandler>> handlers;
    QStringList boxes;
    QString workbook;
};

TEST_F(StartupReopen, AStartThatEndedDuringTheReopenLeavesTheWorkbookClosedAtTheNextAndSaysSoOnce) {
    ASSERT_TRUE(workbook::write_last_saved_file(workbook));
    {
        test::PausedChild child;
        ASSERT_TRUE(child.start("start-ending-during-the-reopen", {home.path()}));
        child.kill();  // the start ends there, as a crash would end it
    }
    ASSERT_TRUE(QFileInfo::exists(mark())) << "the reopen was not marked before it started";
    const QByteArray before = test::read_bytes(workbook);

    start();
    EXPECT_FALSE(runtime().excel_file) << "the workbook was opened again";
    EXPECT_FALSE(logged(kReopened));
    EXPECT_EQ(errors(), QStringList{kLoadFailed + QStringLiteral("지난 시작 때 이 파일을 여는 중 프로그램이 끝나 다시 열지 "
                                                                 "않았습니다: ") +
                                    workbook});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(record())) << "the workbook is not forgotten";
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_EQ(test::read_bytes(workbook), before);

    // The start after it has nothing to reopen and nothing to say.
    logs->clear();
    start();
    EXPECT_FALSE(runtime().excel_file);
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

    // Once the teacher opens the workbook again, the next start reopens it as before.
    ASSERT_TRUE(workbook::write_last_saved_file(workbook));
    start();
    EXPECT_EQ(runtime().excel_file, workbook);
    EXPECT_TRUE(logged(kReopened));
    EXPECT_FALSE(QFileInfo::exists(mark()));
}

TEST_F(StartupReopen, TheMarkStandsWhileTheReopenRunsAndGoesAfterItWhetherItWorkedOrNot) {
    const auto seen_opening = mark_seen_at(kReopened);
    const auto seen_failing = mark_seen_at(kLoadFailed);

    ASSERT_TRUE(workbook::write_last_saved_file(workbook));
    start();
    EXPECT_EQ(runtime().excel_file, workbook);
    EXPECT_EQ(*seen_opening, std::vector<bool>{true});
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_TRUE(QFileInfo::exists(record()));

    // A workbook that cannot be read: the reopen fails as it always has (the line, the record
    // forgotten), and the mark goes with it.
    QString why;
    ASSERT_TRUE(test::write_deep_workbook(workbook, test::DeepPart::SheetExtension, 100000, &why)) << why.toStdString();
    logs->clear();
    start();
    EXPECT_FALSE(runtime().excel_file);
    EXPECT_EQ(*seen_failing, std::vector<bool>{true});
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].startsWith(kLoadFailed)) << errors()[0].toStdString();
    EXPECT_FALSE(errors()[0].contains(QStringLiteral("지난 시작 때"))) << errors()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(mark()));
    EXPECT_FALSE(QFileInfo::exists(record()));

    // No record, or one naming a file that is not there: nothing is reopened or marked.
    ASSERT_TRUE(workbook::write_last_saved_file(QDir(home.path()).filePath(QStringLiteral("없는 파일.xlsx"))));
    logs->clear();
    start();
    EXPECT_FALSE(runtime().excel_file);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(mark()));
}

}  // namespace

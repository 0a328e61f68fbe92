// The root window's start: the version decision against the development server, the two
// version dialogs, the notice, and the frames built exactly once in one cell.
#include "app/notices.h"
#include "app/ui/notice_window.h"
#include "app/ui/usage_guide.h"
#include "app/ui/version_dialogs.h"
#include "root_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

using namespace sorvik;
using dev::VersionCase;
using ui::DialogKind;

namespace {

// Drives the root window from the server's version answer to its dialogs and frames. A test that
// needs a particular answer sets it before the start, because start() makes the version check.
// start_root() then handles the waiting events, while start_root_main_frame_later() returns before
// any is handled. The outcome is read from the ends, opened addresses and dialogs the fixture
// records, and from the stacked widget: it holds no frame while a version dialog waits or after a
// refused start, and two once the start went through.
class RootWindow : public test::RootFixture {
protected:
    int frames_in_cell() const { return root->container->count(); }

    // The root window started as start-up starts it: the rest of the main window after the
    // login frame is drawn. No event has been handled yet when it returns.
    MainApp& start_root_main_frame_later() {
        MainApp& r = make_root();
        // Must be set before start(), which builds the frames.
        r.main_frame_after_login_drawn = true;
        r.start();
        return r;
    }
};

// What the login frame's first drawing found: its place, the root window's menu bar and whether
// the main window was complete by then.
class FirstLoginPaint : public QObject {
public:
    // Takes the fixture's pointer by reference because the tests create this object before the
    // window it is to watch: make_root() later puts the new window into the same pointer.
    explicit FirstLoginPaint(std::unique_ptr<MainApp>& root) : root_(root) { qApp->installEventFilter(this); }
    ~FirstLoginPaint() override { qApp->removeEventFilter(this); }
    bool seen = false;
    QRect geometry;
    bool menu_bar_on_root = false;
    bool main_frame_completed = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Keeps the first paint only. root_ is null while make_root() replaces the window, since
        // reset() clears the pointer before it destroys the old one, so it is tested before use.
        if (!seen && event->type() == QEvent::Paint && root_ && watched == root_->login_frame) {
            seen = true;
            geometry = root_->login_frame->geometry();
            menu_bar_on_root = root_->main_frame && root_->menuBar() == root_->main_frame->menubar.data();
            main_frame_completed = root_->main_frame && root_->main_frame->completed();
        }
        // False passes the event on to its receiver, so watching does not change the drawing.
        return false;
    }

private:
    std::unique_ptr<MainApp>& root_;
};

// Goes through the submenus too, as findChildren() is recursive. Actions without an object name
// are left out, and the sorting lets two menu bars be compared whatever order their actions were
// made in.
QStringList menu_entry_names(QMenuBar* bar) {
    QStringList names;
    for (QAction* a : bar->findChildren<QAction*>())
        if (!a->objectName().isEmpty()) names << a->objectName();
    names.sort();
    return names;
}

// Plain copies of what is compared between a main window built at once and one completed later.
// They have to outlive the first window, which is destroyed before the second is made.
struct BuiltMainFrame {
    QRect login_geometry;
    QStringList menu_entries;
    std::size_t root_keys = 0;
    bool grid_shown = false;
};

// Both frames must exist; the pointers are used unchecked.
BuiltMainFrame built(const MainApp& r) {
    return {r.login_frame->geometry(), menu_entry_names(r.main_frame->menubar), r.main_frame->root_shortcuts.size(),
            r.main_frame->treeview_widget != nullptr};
}

TEST_F(RootWindow, MayRunBuildsBothFramesAndRaisesTheLogin) {
    MainApp& r = start_root();
    EXPECT_EQ(r.windowTitle(), "Sorvik v2.4.2");
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(r.version_dialog.isNull());
    EXPECT_TRUE(r.notice.isNull());  // the server's notice is empty
    ASSERT_TRUE(r.login_frame && r.main_frame);
    EXPECT_EQ(frames_in_cell(), 2);
    EXPECT_EQ(r.frames.at("LoginWindowApp"), r.login_frame);
    EXPECT_EQ(r.frames.at("MainFrame"), r.main_frame);
    EXPECT_EQ(current_frame(), r.login_frame);
    // The main window's menu bar is on the root window from the start.
    EXPECT_EQ(r.menuBar(), r.main_frame->menubar.data());
    EXPECT_FALSE(r.windowIcon().isNull());

    // Built once only.
    r.initialize_app();
    // A second build that added its frames again would make this four.
    EXPECT_EQ(frames_in_cell(), 2);
}

TEST_F(RootWindow, AllowedVersionRunsAndTheNoticeOpensOverTheFrames) {
    accounts().set_version_case(VersionCase::Allowed, "공지 https://sorvik.example/n");
    MainApp& r = start_root();
    ASSERT_TRUE(r.notice);
    EXPECT_TRUE(r.notice->isVisible());
    EXPECT_TRUE(r.notice->dont_show_again);
    EXPECT_EQ(r.notice->text_box->toPlainText(), "공지 https://sorvik.example/n");
    // The frames did not wait for the notice to close.
    EXPECT_EQ(frames_in_cell(), 2);
    EXPECT_EQ(current_frame(), r.login_frame);
    EXPECT_EQ(r.notice_message, "공지 https://sorvik.example/n");
}

TEST_F(RootWindow, WhiteSpaceNoticeOpensNothing) {
    // Not an empty string, but nothing is left of it once white space is taken off.
    accounts().set_version_case(VersionCase::MayRun, " \n\t ");
    MainApp& r = start_root();
    EXPECT_TRUE(r.notice.isNull());
    EXPECT_EQ(frames_in_cell(), 2);
}

TEST_F(RootWindow, WarningLaterBuildsTheFramesOnceWithoutTheNotice) {
    // A notice is sent along with the warning, so that finding none at the end shows it was passed
    // over and was not merely empty.
    accounts().set_version_case(VersionCase::Warned, "이 공지는 경고 뒤에 나오지 않습니다", "새 버전이 있습니다. <b>꼭</b> 받으세요.");
    MainApp& r = start_root();
    // A QPointer turns null when the dialog is destroyed, which is what the wait after the click
    // looks for.
    QPointer<app::VersionDialog> d = r.version_dialog;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Version Outdated");
    // The tags come out as written, so the message is shown as plain text; the dialog adds its own
    // sentence after a blank line.
    EXPECT_EQ(d->text_box->toPlainText(),
              "새 버전이 있습니다. <b>꼭</b> 받으세요.\n\n아래에서 '업데이트'를 클릭하시면 다운로드 페이지로 이동합니다.");
    EXPECT_EQ(d->ok_button->text(), "업데이트");
    EXPECT_EQ(d->cancel_button->text(), "나중에");
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    EXPECT_GE(d->width(), 500);
    EXPECT_EQ(frames_in_cell(), 0) << "the frames wait for the answer";

    QTest::mouseClick(d->cancel_button, Qt::LeftButton);
    EXPECT_TRUE(wait_for([&] { return d.isNull(); }));
    EXPECT_EQ(frames_in_cell(), 2);
    EXPECT_EQ(current_frame(), r.login_frame);
    EXPECT_TRUE(r.notice.isNull());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(RootWindow, WarningUpdateOpensTheDownloadPageAndEnds) {
    accounts().set_version_case(VersionCase::Warned);
    MainApp& r = start_root();
    ASSERT_TRUE(r.version_dialog);
    QTest::mouseClick(r.version_dialog->ok_button, Qt::LeftButton);
    // The fixture's end_process only counts, so the window is still there to be looked at
    // afterwards.
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QString::fromStdString(server.base_url()) + "/Sorvik-download/");
    EXPECT_EQ(frames_in_cell(), 0);
}

TEST_F(RootWindow, OutdatedDialogCancelEndsWithoutFrames) {
    accounts().set_version_case(VersionCase::Outdated, "안 보이는 공지");
    MainApp& r = start_root();
    QPointer<app::VersionDialog> d = r.version_dialog;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->text_box->toPlainText(),
              "현재 사용중인 버전은 더 이상 지원되지 않습니다. 최신버전을 사용해주세요. (기존 작업하신 데이터는 그대로 "
              "유지됩니다.)\n\n현재 버전: 2.4.2\n최신 버전: 2.10.0\n\n아래에서 'OK'를 클릭하시면 다운로드 페이지로 "
              "이동합니다.");
    EXPECT_EQ(d->ok_button->text(), "OK");
    EXPECT_EQ(d->cancel_button->text(), "Cancel");
    QTest::mouseClick(d->cancel_button, Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(frames_in_cell(), 0);
    EXPECT_TRUE(r.notice.isNull());
}

TEST_F(RootWindow, ClosingEitherVersionDialogEnds) {
    for (VersionCase c : {VersionCase::Outdated, VersionCase::Warned, VersionCase::MissingFields}) {
        // The count belongs to the fixture and outlives each window. start_root() destroys the
        // window of the pass before after this line, and the count must still be 0 after Escape,
        // so destroying a window must not count as an end.
        ended = 0;
        accounts().set_version_case(c);
        MainApp& r = start_root();
        ASSERT_TRUE(r.version_dialog) << static_cast<int>(c);
        QTest::keyClick(r.version_dialog, Qt::Key_Escape);  // Escape is no way on
        EXPECT_EQ(ended, 0);
        // Escape must have left the dialog standing before it is closed through the same pointer.
        ASSERT_TRUE(r.version_dialog);
        r.version_dialog->close();  // the window's close button
        EXPECT_EQ(ended, 1) << static_cast<int>(c);
        EXPECT_EQ(frames_in_cell(), 0);
    }
}

TEST_F(RootWindow, MissingLatestVersionIsShownAsUnknown) {
    accounts().set_version_case(VersionCase::MissingFields);
    MainApp& r = start_root();
    ASSERT_TRUE(r.version_dialog);
    // The line break in the compared text makes sure nothing follows the words on that line.
    EXPECT_TRUE(r.version_dialog->text_box->toPlainText().contains("최신 버전: 알 수 없음\n"));
    QTest::mouseClick(r.version_dialog->ok_button, Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RootWindow, FailedCheckShowsTheErrorAndEndsBeforeAnyFrame) {
    // Three ways to fail: an error status, a success status with an empty body, and a server that
    // does not finish its answer, so that the client's own time-out has to end the wait.
    const std::vector<dev::AccountReply> failures = {dev::AccountReply::status_code(500),
                                                     dev::AccountReply::raw(204, ""), dev::AccountReply::stall()};
    for (const auto& reply : failures) {
        // Both gather over the passes; without this the second pass would find two dialogs and two
        // ends.
        dialogs.clear();
        ended = 0;
        accounts().set_version_reply(reply);
        QElapsedTimer t;
        t.start();
        MainApp& r = start_root();
        // The fixture allows 1000 ms to connect and 1000 ms to read, so one stalled try is over
        // after about 2000 ms and as much again is left for the rest of the start.
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(r.exit_requested());
        EXPECT_FALSE(r.isVisible());
        EXPECT_EQ(frames_in_cell(), 0);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogs[0].title, "오류");
        EXPECT_EQ(dialogs[0].text, "서버에 연결할 수 없습니다. wexmoor 측에 문의하세요. (문의: help@sorvik.test)");
    }
}

TEST_F(RootWindow, ClosingBeforeTheFramesExistEnds) {
    accounts().set_version_case(VersionCase::Warned);
    MainApp& r = start_root();
    r.close();
    // Exactly one: the version dialog still waiting must not add an end of its own.
    EXPECT_EQ(ended, 1);
}

TEST_F(RootWindow, MainWindowRestFollowsTheLoginFramesFirstDrawingWhichAlreadyHasTheMenuBar) {
    MainApp& whole = start_root();
    ASSERT_TRUE(wait_for([&] { return whole.login_frame->isVisible(); }));
    // Copied now, because the next start destroys this window and leaves `whole` referring to
    // nothing.
    const BuiltMainFrame at_once = built(whole);
    ASSERT_TRUE(at_once.grid_shown);

    // In place before the new window exists, so that its first paint cannot be missed.
    FirstLoginPaint paint(root);
    MainApp& r = start_root_main_frame_later();
    ASSERT_TRUE(r.login_frame && r.main_frame);
    EXPECT_EQ(frames_in_cell(), 2);
    EXPECT_EQ(current_frame(), r.login_frame);
    EXPECT_EQ(r.menuBar(), r.main_frame->menubar.data());
    EXPECT_FALSE(r.main_frame->completed());
    EXPECT_EQ(r.main_frame->treeview_widget, nullptr);

    // The waiting runs the event loop for the first time since the start: the login frame is
    // painted, then the rest is built. The observer noted the state at the paint, so the order can
    // still be checked afterwards.
    ASSERT_TRUE(wait_for([&] { return r.main_frame->completed(); }));
    ASSERT_TRUE(paint.seen);
    EXPECT_FALSE(paint.main_frame_completed);
    // Drawn first where the whole build puts it: the menu bar was there already.
    EXPECT_TRUE(paint.menu_bar_on_root);
    // A menu bar that came after the drawing would change the room left for the frame, and the
    // user would see it jump.
    EXPECT_EQ(paint.geometry, at_once.login_geometry);
    // Completed, the frame is the one built at once.
    const BuiltMainFrame later = built(r);
    EXPECT_EQ(later.login_geometry, at_once.login_geometry);
    EXPECT_EQ(later.menu_entries, at_once.menu_entries);
    // An equal count shows that completing later registers no shortcut twice and leaves none out.
    EXPECT_EQ(later.root_keys, at_once.root_keys);
    EXPECT_TRUE(later.grid_shown);
    EXPECT_EQ(current_frame(), r.login_frame);
}

TEST_F(RootWindow, WhatNeedsTheMainWindowBeforeTheLoginFrameIsDrawnFindsItComplete) {
    // A login that ends at once, and menu entries chosen at once (one of them works on the grid
    // and its selector).
    const std::vector<std::pair<QString, std::function<void(MainApp&)>>> needs = {
        {"login", [](MainApp& r) { enter_main_window(r, QStringLiteral("kim")); }},
        {"undo", [](MainApp& r) { r.main_frame->menubar->findChild<QAction*>(QStringLiteral("undo"))->trigger(); }},
        {"manual_window",
         [](MainApp& r) { r.main_frame->menubar->findChild<QAction*>(QStringLiteral("manual_window"))->trigger(); }},
    };
    for (const auto& [name, need] : needs) {
        SCOPED_TRACE(name.toStdString());
        FirstLoginPaint paint(root);
        MainApp& r = start_root_main_frame_later();
        ASSERT_FALSE(r.main_frame->completed());
        // No event has been handled yet, so the login frame is not drawn. The call itself has to
        // complete the main window, which is why the next check does not wait.
        need(r);
        EXPECT_TRUE(r.main_frame->completed());
        ASSERT_NE(r.main_frame->treeview_widget, nullptr);
        // After a login the main frame is on top and the login frame may not be painted at all, so
        // its paint is waited for only after the menu entries.
        if (name == "login") {
            EXPECT_EQ(current_frame(), r.main_frame);
            EXPECT_EQ(r.main_frame->username_label->text(), "kim");
        } else {
            if (name == "manual_window") {
                EXPECT_FALSE(r.guide.isNull());
            }
            // Built once: the login frame's drawing that follows adds nothing.
            const std::size_t keys = r.main_frame->root_shortcuts.size();
            ASSERT_TRUE(wait_for([&] { return paint.seen; }));
            // The observer sees the paint before the login frame does, so what the drawing sets
            // off needs another round of events before the shortcuts are counted again.
            QCoreApplication::processEvents();
            EXPECT_EQ(r.main_frame->root_shortcuts.size(), keys);
        }
        // Takes the window down while `paint` still exists, and clears the shared state so that
        // nothing a login left there reaches the next pass.
        root.reset();
        runtime().reset();
    }
}

}  // namespace

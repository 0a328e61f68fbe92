// Screenshots of the question editor on a display (Xvfb): on a type sheet, on "대기열", on a
// mock-test row, its help window, and after marks made with the function keys. Skipped without a display and SORVIK_SCREENS_DIR.
#include "main_frame_support.h"
#include "support/event_pump.h"
#include "support/widget_picks.h"

#include "app/ui/notice_window.h"
#include "editor/ui/question_editor_window.h"
#include "support/screens.h"

#include <QPixmap>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>

namespace sorvik::test {
namespace {

// Decodes the literal explicitly as UTF-8, the encoding of the Korean sheet names and texts below.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test repeats one cycle on the workbook made in SetUp: open_on shows a sheet's first row in
// the editor, grab photographs the screen, and close_editor must finish before the next open_on,
// since the frame's single editor_window pointer is used for every round.
class EditorScreens : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        QDir().mkpath(dir);
        const QString path = home.path() + "/수업/과제.xlsx";
        // Shared by all four sheets. AfterMarks searches the vocabulary row for "release" and
        // "busy", so those words must stay in the passage.
        const char* passage =
            "Trees do more than shade a street. Their leaves release water that cools the air around them, and "
            "their canopies keep asphalt from absorbing the heat of the afternoon sun. Cities that plant trees "
            "along busy roads report cooler nights and lower energy bills.";
        // Each inner list holds the cells of one row, starting with the passage number and the
        // passage. The vocabulary row repeats the plain passage as its third cell, so every mark
        // seen in its picture was made by the test's keys.
        make_workbook(path,
                      {{U("대기열"), {{"7", passage}, {"8", "Second passage."}}},
                       {U("어법2단계_Hard"),
                        {{"7", passage,
                          U("다음 글의 밑줄 친 부분 중, 어법상 틀린 것을 모두 고르시오.\nTrees do more than ①[shading] a street. "
                            "Their leaves ②[releases] water that ③[cools] the air, and their canopies keep asphalt from "
                            "④[absorbing] the heat. Cities ⑤[that] plant trees report cooler nights."),
                          "①②", U("① shading → shade: do more than 뒤에는 동사원형이 온다.\n② releases → release: 주어 Their "
                                  "leaves는 복수이다.")}}},
                       {U("실전모의고사 1회"),
                        {{"7 // 빈칸추론_Hard", passage, U("다음 빈칸에 들어갈 말로 가장 적절한 것은?\n① cool the air\n② "
                                                            "block the wind"),
                          "①", U("잎이 내보내는 수분이 공기를 식힌다.")}}},
                       {U("어휘1단계_Normal"), {{"7", passage, passage, "", ""}}}});
        build();
        root->move(0, 0);
        // Set by hand because no login takes place in the test.
        runtime().is_logged_in = true;
        ASSERT_TRUE(frame->load_file(path));
    }
    void open_on(const QString& sheet) {
        frame->on_sheet_select(sheet);
        QCoreApplication::processEvents();
        auto* view = frame->treeview_widget;
        // Aims at the middle of the first row's second column, so the clicks below hit a real cell
        // of the sheet just selected.
        const QPoint p = view->visualRect(view->model()->index(0, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        // Clears whatever time the single click left in the frame, so the double click is not
        // measured against it.
        frame->last_click_time = 0;
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->editor_window);
        frame->editor_window->move(0, 0);
        ASSERT_TRUE(settle_windows());
    }
    // Window id 0 makes grabWindow take the whole screen, so the picture shows every window on it.
    // That is why the windows are moved to the corner and must settle first.
    void grab(const QString& name) {
        ASSERT_TRUE(settle_windows());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(screen.save(dir + "/" + name));
    }
    // Closes by way of the editor's own closing logic and waits up to 30 seconds. A null pointer
    // and a hidden window both count as closed.
    void close_editor() {
        frame->editor_window->logic().on_closing();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->editor_window || !frame->editor_window->isVisible(); }, 30000));
    }
    QString dir;
};

TEST_F(EditorScreens, TypeSheetWaitingSheetMockRowAndHelp) {
    open_on(U("어법2단계_Hard"));
    grab("editor_type_sheet.png");
    QTest::mouseClick(frame->editor_window->검토창help_button, Qt::LeftButton);
    ASSERT_TRUE(root->notice);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root->notice));
    grab("editor_help.png");
    // Tested again after the grab, so a help window that has gone meanwhile is left alone. It is
    // closed before the editor it was opened from.
    if (root->notice) root->notice->close();
    close_editor();

    open_on(U("대기열"));
    grab("editor_waiting_sheet.png");
    close_editor();

    open_on(U("실전모의고사 1회"));
    grab("editor_mock_row.png");
    close_editor();
}

// Pairs written with F1 and F2 in a vocabulary row and a grammar choice made with F1, a typed
// wrong form and F2: the colouring of the marks must show.
TEST_F(EditorScreens, AfterMarks) {
    open_on(U("어휘1단계_Normal"));
    QPlainTextEdit* q = frame->editor_window->box(2);
    frame->editor_window->activateWindow();
    // Keyboard focus takes effect only in the active window, so activation is awaited before
    // setFocus and the key presses.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->editor_window, 30000));
    q->setFocus();
    // The offset puts the cursor inside the word, not at its edge: "re|lease" here and "b|usy"
    // below.
    put_cursor(q, q->toPlainText().indexOf(U("release")) + 2);
    QTest::keyClick(q, Qt::Key_F1);
    QTest::keyClicks(q, "absorb");
    put_cursor(q, q->toPlainText().indexOf(U("busy")) + 1);
    QTest::keyClick(q, Qt::Key_F2);
    QTest::keyClicks(q, "quiet streets");
    grab("editor_marks_pairs.png");
    close_editor();

    open_on(U("어법2단계_Hard"));
    // The first editor has been closed, so the box must be fetched again from the new one.
    q = frame->editor_window->box(2);
    frame->editor_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->editor_window, 30000));
    q->setFocus();
    put_cursor(q, q->toPlainText().indexOf(U("report")) + 2);
    QTest::keyClick(q, Qt::Key_F1);
    // The cursor is not moved between the keys: the wrong form and F2 act where F1 left it.
    QTest::keyClicks(q, "reporting");
    QTest::keyClick(q, Qt::Key_F2);
    grab("editor_marks_choices.png");
    close_editor();
}

}  // namespace
}  // namespace sorvik::test

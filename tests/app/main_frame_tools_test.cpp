// The main window's workbook tools: the sheet windows and the sorting windows from their menu
// entries and keys, the sheet steps, the backups folder and the workbook mailed to a real mail
// server; and, end to end, a teacher's round through all of them. Under Xvfb with the xcb
// platform and SORVIK_SCREENS_DIR set, the windows are saved as screenshots too.
#include "main_frame_support.h"

#include "shared/settings.h"
#include "shared/timeouts.h"
#include "support/mail_server.h"
#include "support/event_pump.h"
#include "support/widget_picks.h"
#include "workbook/backup_mailer.h"
#include "workbook/copy_manager.h"
#include "workbook/sheet_tools.h"
#include "support/python_peer.h"
#include "workbook/ui/find_replace_windows.h"
#include "workbook/ui/passage_delete_window.h"
#include "workbook/ui/sheet_windows.h"
#include "workbook/ui/workbook_merger_window.h"
#include "workbook/ui/sorting_windows.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace sorvik;
using sorvik::test::MainFrameFixture;

namespace {

// With CS, Up and Down step one sheet and Delete asks to delete the shown one. With CSA, Up or
// Left jumps to the first sheet and Down or Right to the last.
constexpr Qt::KeyboardModifiers CS = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers CSA = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Adds local mail settings and helpers for driving the tool windows. A test opens a tool with
// menu_action() or root_key(), takes its window from window_of(), works it with real clicks and
// keys, and calls settle() once it has closed. Then boxes() gives the messages shown, and
// expect_agree() compares selector, grid and file. Settings and timeouts are global, so they are
// copied in SetUp and put back in TearDown.
class MainFrameTools : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // Both copies have to be taken before the lines below change the global values.
        saved_settings = settings();
        saved_timeouts = timeouts();
        // Bounds a mail attempt to 3 seconds for connecting and 15 in all, so a server that does
        // not answer fails the test instead of holding it up.
        timeouts().mail_connect_ms = 3000;
        timeouts().mail_total_ms = 15000;
        Settings s = settings();
        // A loopback address keeps the mail on this machine. The port is not set here: a test sets
        // it on the mailer once its server runs.
        s.mail_server = "127.0.0.1";
        s.mail_sender = "sender@example.com";
        s.mail_login = "sender@example.com";
        s.mail_password = "abcd efgh ijkl mnop";
        s.mail_recipient = "admin@example.com";
        set_settings(s);
    }
    void TearDown() override {
        // Tool windows a test left open are closed, and their deletions run, while the main window
        // still stands; the base TearDown then destroys it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<workbook::ui::ToolWindow*>(w)) w->close();
        settle();
        MainFrameFixture::TearDown();
        // Put back last, so the main window still sees the test's values while it is destroyed.
        set_settings(saved_settings);
        timeouts() = saved_timeouts;
    }
    static void settle() { sorvik::test::settle_deletions(); }
    template <class W>
    W* window_of() {
        // Pending events run first, so a window opened just now counts as visible. A closed window
        // still waiting for deletion is hidden and passed over; null means none is open, and of
        // several the last one found is returned.
        QCoreApplication::processEvents();
        W* found = nullptr;
        for (W* w : frame->findChildren<W*>())
            if (w->isVisible()) found = w;
        return found;
    }
    // Keeps only information and error boxes. File pickers and other dialogs stay in `dialogs`, so
    // a size of 1 means exactly one message.
    std::vector<ui::DialogCall> boxes() const {
        std::vector<ui::DialogCall> out;
        for (const auto& c : dialogs)
            if (c.kind == ui::DialogKind::Info || c.kind == ui::DialogKind::Error) out.push_back(c);
        return out;
    }
    // Looks one level below the menu bar, not into submenus, and matches the object name, which is
    // the action's method name, not the visible text. It returns null for an unknown name, and
    // callers that trigger the result at once rely on the name being there.
    QAction* menu_action(const QString& name) {
        for (QAction* top : root->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->objectName() == name) return a;
        return nullptr;
    }
    // A key on a plain button of the left column: the root window's bindings take it.
    // The main window is active again, as after a tool window closed.
    void root_key(Qt::Key key, Qt::KeyboardModifiers m) {
        if (QApplication::activeWindow() != root.get()) {
            root->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
        }
        // Focus has to leave the grid, whose own handler would take the sheet keys before the root
        // window's bindings.
        frame->newfile_button->setFocus();
        QTest::keyClick(frame->newfile_button, key, m);
        QCoreApplication::processEvents();
    }
    QString shown() const { return frame->sheet_selector().current(); }
    // The selector as the user sees it, its model and the grid name the same sheet, and the grid
    // holds that sheet's rows as the file has them.
    void expect_agree(const QString& path, const char* step) {
        EXPECT_EQ(frame->sheet_selector_widget->currentText(), shown()) << step;
        EXPECT_EQ(frame->previous_sheet_selection(), shown()) << step;
        QStringList items;
        for (int i = 0; i < frame->sheet_selector_widget->count(); ++i) items << frame->sheet_selector_widget->itemText(i);
        // The order counts as well: the selector has to list the sheets as the file does.
        EXPECT_EQ(items, workbook::workbook_store().sheet_names(path).value()) << step;
        auto file_rows = workbook::workbook_store().read_texts(path, shown());
        ASSERT_TRUE(file_rows.ok()) << step;
        const auto& rows = frame->treeview().rows();
        // The grid may hold more rows than the file gives back, but not fewer; this also keeps the
        // index in the next loop in range.
        ASSERT_GE(rows.size(), file_rows->size()) << step;
        // value() gives an empty string past the end of a short row, so {"1", "P1"} is compared as
        // five cells, the last three empty.
        for (qsizetype i = 0; i < static_cast<qsizetype>(file_rows->size()); ++i)
            for (int c = 0; c < 5; ++c) EXPECT_EQ(rows[i].values.value(c), file_rows->at(i).value(c)) << step << " row " << i;
        // Surplus grid rows have to be blank. If the file yields 1 row and the grid shows 30, rows
        // 1 to 29 are checked here.
        for (size_t i = file_rows->size(); i < rows.size(); ++i)
            EXPECT_EQ(rows[i].values.join(""), "") << step << " row " << i;
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb") return;
        QDir().mkpath(dir);
        ASSERT_TRUE(sorvik::test::settle_windows());
        // Window 0 is the whole screen, which is why the tests move their windows to fixed places
        // before a shot.
        ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name))) << name.toStdString();
    }
    // Only writes the file under the test's HOME. For build() to open it, the test also has to
    // call write_last_saved_file().
    QString workbook_at(const QString& name, const std::vector<std::pair<QString, test::Rows>>& sheets) {
        const QString path = home.path() + "/" + name;
        test::make_workbook(path, sheets);
        return path;
    }
    // Hands the certificates back through `certs`, because the mailer needs the same ca_file to
    // accept this server. `dir` holds the certificates and the server's files, so callers declare
    // it before the server and it is removed after it. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value; callers therefore assert running() themselves.
    std::unique_ptr<test::MailServer> mail_server(QTemporaryDir& dir, test::TestCertificates& certs) {
        QString error;
        certs = test::make_test_certificates(dir.path(), &error);
        EXPECT_FALSE(certs.ca_file.isEmpty()) << error.toStdString();
        test::MailServerOptions o;
        o.cert_file = certs.cert_file;
        o.key_file = certs.key_file;
        auto s = std::make_unique<test::MailServer>(dir.path() + "/mail", o);
        EXPECT_TRUE(s->running()) << s->error().toStdString();
        return s;
    }
    static QByteArray bytes_of(const QString& p) { return sorvik::test::file_bytes(p); }

    Settings saved_settings;
    Timeouts saved_timeouts;
};

TEST_F(MainFrameTools, WithoutAWorkbookEveryToolSaysSoAndOpensNothing) {
    // No last saved file was written, so the window starts without a workbook.
    build();
    for (const char* action : {"open_excel_sheet_delete_app", "open_excel_sheet_create_app", "open_excel_sheet_rename_app",
                               "open_combined_sorting_app", "open_excel_sheet_sorting_app", "open_excel_deleteapp_current"}) {
        // Cleared for each action, so the single box below belongs to this one.
        dialogs.clear();
        menu_action(action)->trigger();
        ASSERT_EQ(boxes().size(), 1u) << action;
        EXPECT_EQ(boxes()[0].title, "Error");
        EXPECT_EQ(boxes()[0].text, "현재 작업중인 엑셀 파일이 없습니다. 액셀 파일을 불러오세요.");
        EXPECT_EQ(window_of<workbook::ui::ToolWindow>(), nullptr) << action;
    }
}

TEST_F(MainFrameTools, ControlShiftDeleteOnTheQueueIsRefused) {
    reopenable_workbook();
    build();
    // The window starts on the first sheet, here the queue, so no step is needed before the key.
    ASSERT_EQ(shown(), "대기열");
    dialogs.clear();
    root_key(Qt::Key_Delete, CS);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].text, "대기열은 삭제할 수 없습니다.");
    EXPECT_EQ(window_of<workbook::ui::ExcelSheetDeleteApp>(), nullptr);
}

TEST_F(MainFrameTools, WhileARunIsUnderWayTheToolsDoNotOpenButStepsDo) {
    const QString path = reopenable_workbook();
    build();
    // Set by hand in place of a real run, and only after build(), so the workbook is already
    // loaded.
    runtime().processing_flag = true;
    for (const char* action : {"open_excel_sheet_create_app", "open_excel_sheet_rename_app", "open_combined_sorting_app",
                               "open_excel_sheet_sorting_app", "open_find_replace_window", "open_number_edit_window",
                               "open_excel_deleteapp_current"})
        menu_action(action)->trigger();
    // The step has to work during a run. It also leaves the queue, so the Delete that follows is
    // refused because of the run and not because the queue cannot be deleted.
    root_key(Qt::Key_Down, CS);  // the next sheet
    root_key(Qt::Key_Delete, CS);
    EXPECT_EQ(window_of<workbook::ui::ToolWindow>(), nullptr);
    // The merger leaves the open workbook alone: it opens during a run.
    menu_action("open_excel_merger")->trigger();
    EXPECT_NE(window_of<workbook::ui::ExcelMergerApp>(), nullptr);
    runtime().processing_flag = false;
    EXPECT_TRUE(boxes().empty());
    // Seven menu entries and the Delete key make eight refusals; the sheet step and the merger add
    // none. They go to the log, which is why no box is expected.
    EXPECT_EQ(logs->messages().count(workbook::PROCESSING_REFUSAL_TEXT), 8);
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    expect_agree(path, "step during a run");
}

TEST_F(MainFrameTools, SheetKeysInTheGridStepOnceAndWrapAround) {
    const QString path = workbook_at("세 시트.xlsx", {{"대기열", {{"1", "P1"}}},
                                                     {"빈칸추론_Normal", {{"1", "P1", "Q1"}}},
                                                     {"요지_Normal", {{"1", "P1", "Q2"}}}});
    ASSERT_TRUE(workbook::write_last_saved_file(path));
    build();
    QWidget* grid = frame->treeview_widget;
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m) {
        // Focus on the grid sends the key to its own handler; root_key() takes the other way,
        // through the root window.
        grid->setFocus();
        QTest::keyClick(grid, k, m);
        QCoreApplication::processEvents();
    };
    // From the first of three sheets straight to the last, so that the single step back below
    // lands on the middle one. Two steps would land on the queue.
    key(Qt::Key_Down, CSA);
    EXPECT_EQ(shown(), "요지_Normal");
    // Drops the jump's trace, so the counts below cover one key press.
    clear_counts();
    key(Qt::Key_Up, CS);
    // One step back, not two: the grid's handler ran and the root window's binding did not.
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    EXPECT_EQ(traced("handle_select_previous_item_in_sheet_selector"), 1);
    EXPECT_EQ(traced("select_previous_item_in_sheet_selector"), 0);
    expect_agree(path, "one back");
    // Two presses from the middle sheet: the first reaches the queue, the second wraps round to
    // the last sheet.
    key(Qt::Key_Up, CS);
    key(Qt::Key_Up, CS);
    EXPECT_EQ(shown(), "요지_Normal");  // the first steps back to the last
    key(Qt::Key_Down, CS);
    EXPECT_EQ(shown(), "대기열");  // the last steps on to the first
    // The same jumps with Right and Left, this time through the root window's bindings.
    root_key(Qt::Key_Right, CSA);
    EXPECT_EQ(shown(), "요지_Normal");
    root_key(Qt::Key_Left, CSA);
    EXPECT_EQ(shown(), "대기열");
    expect_agree(path, "first");
}

TEST_F(MainFrameTools, TheBackupsFolderOpensInTheFileManager) {
    build();
    // Only the launch made by the menu entry is to be counted.
    launches.clear();
    menu_action("open_backupfile_folder")->trigger();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, "xdg-open");
    // The folder is a single argument of its own, so a space in the path needs no quoting.
    EXPECT_EQ(launches[0].second, QStringList({QDir::toNativeSeparators(backup_data_dir())}));
}

TEST_F(MainFrameTools, TheMailCarriesTheWorkbookOpenWhenSending) {
    QTemporaryDir dir;
    test::TestCertificates certs;
    auto server = mail_server(dir, certs);
    ASSERT_TRUE(server->running());
    const QString a = reopenable_workbook();
    const QString b = workbook_at("B 반/둘째.xlsx", {{"대기열", {{"7", "Seventh passage."}}}});
    build();

    // No login yet: no mailer.
    dialogs.clear();
    menu_action("on_send_excelfile_email")->trigger();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "전송 실패");
    EXPECT_TRUE(boxes()[0].text.startsWith("메일 전송 중 오류가 발생했습니다:\n"));

    // The first workbook is open when the mailer is made, and the second is loaded only
    // afterwards. The mail therefore has to take the file open at the moment of sending, not the
    // one open at login.
    ASSERT_EQ(runtime().excel_file.value_or(""), a);
    // The spaces around the name are meant: the mail's subject is expected to carry them
    // unchanged.
    frame->set_username(" 김 선생 ");
    ASSERT_TRUE(frame->mailer);
    EXPECT_EQ(frame->mailer->smtp_port, 587);
    EXPECT_EQ(frame->mailer->recipient_addrs, QStringList({"admin@example.com"}));
    // The preset port was checked just above. The test server listens on a port of its own with a
    // certificate from the test authority, so both are set before sending.
    frame->mailer->smtp_port = server->port();
    frame->mailer->ca_file = certs.ca_file;
    ASSERT_TRUE(frame->load_file(b));

    dialogs.clear();
    logs->clear();
    menu_action("on_send_excelfile_email")->trigger();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "전송 완료") << boxes()[0].text.toStdString();
    EXPECT_EQ(boxes()[0].text, "백업 파일을 이메일로 전송했습니다.");
    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got[0].toObject();
    EXPECT_EQ(m["filename"].toString(), "둘째.xlsx");
    // The attachment travels as base64; decoded, it has to equal the file on disk byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(m["data"].toString().toLatin1()), bytes_of(b));
    EXPECT_EQ(m["subject"].toString(), "Sorvik 사용자 ' 김 선생 '가 보낸 파일");

    // A refused login: the red log line and the box, the password in neither.
    frame->mailer->auth_password = "wxyz wxyz wxyz wxyz";
    dialogs.clear();
    menu_action("on_send_excelfile_email")->trigger();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "전송 실패");
    // In Korean, what stopped it and what to do, then the server's text.
    EXPECT_TRUE(boxes()[0].text.startsWith("메일 전송 중 오류가 발생했습니다:\n메일 서버가 로그인을 거절했습니다. 설정 파일의 메일 "
                                           "계정이 맞는지 관리자에게 문의해 주세요.\n("))
        << boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes()[0].text.contains("wxyz"));
    // Without this flag the loop would pass even if no failure line had been logged at all.
    bool logged = false;
    for (const auto& r : logs->records())
        if (r.level >= LogLevel::Error && r.message.startsWith("메일 전송 실패: ")) {
            logged = true;
            EXPECT_FALSE(r.message.contains("wxyz"));
        }
    EXPECT_TRUE(logged);
    // Still the one message from before: the refused login delivered nothing.
    EXPECT_EQ(server->messages().size(), 1);
}

// A teacher's round: a new sheet typed in, renamed, stepped to with Control+Shift+Down, deleted
// with Control+Shift+Delete, the sheets sorted, the workbook mailed.
// A new sheet's thirty blank rows are rows of the sheet: after switching away and back the grid
// shows them, and a row picked among them takes a paste.
TEST_F(MainFrameTools, ANewSheetKeepsItsBlankRowsAcrossASwitchAndTakesAPaste) {
    const QString path = workbook_at("과제.xlsx", {{"대기열", {{"1", "First."}}}, {"요지_Normal", {{"1", "First.", "Q1"}}}});
    ASSERT_TRUE(workbook::write_last_saved_file(path));
    build();
    menu_action("open_excel_sheet_create_app")->trigger();
    auto* create = window_of<workbook::ui::ExcelSheetCreateApp>();
    ASSERT_TRUE(create);
    test::type_text(create->entry, "단어 복습");
    QTest::keyClick(create->entry, Qt::Key_Return);
    settle();
    ASSERT_EQ(shown(), "단어 복습");
    ASSERT_EQ(frame->treeview().row_count(), workbook::NEW_SHEET_ROWS);

    // Switching to a sheet with one row empties the grid of the blank rows, so the 30 expected
    // afterwards have to come from loading the sheet again.
    frame->on_sheet_select(QStringLiteral("요지_Normal"));
    ASSERT_EQ(frame->treeview().row_count(), 1);
    frame->on_sheet_select(QStringLiteral("단어 복습"));
    EXPECT_EQ(frame->treeview().row_count(), workbook::NEW_SHEET_ROWS) << "the blank rows came back";
    expect_agree(path, "back");

    const workbook::ClipRows pasted{{"7", "Trees cool a street.", "Q7", "②", "E7"}};
    // The text is built in this platform's clipboard form, so the paste can split it into the same
    // five cells.
    QGuiApplication::clipboard()->setText(workbook::rows_to_clipboard_text(pasted, workbook::current_clipboard_platform()));
    auto* grid = frame->treeview_widget;
    grid->setFocus();
    // Makes sure that model row 2 exists before its rectangle is clicked.
    ASSERT_GT(grid->model()->rowCount(), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
    ASSERT_EQ(grid->selected_ids().size(), 1u);
    dialogs.clear();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    for (const auto& d : dialogs) EXPECT_NE(d.text, QStringLiteral("No row selected for pasting."));
    auto rows = workbook::workbook_store().read_texts(path, QStringLiteral("단어 복습"));
    ASSERT_TRUE(rows.ok());
    // Model row 2 is the third row, which the store reads as row 3. The count below stays the same
    // because the paste fills a blank row and does not add one.
    EXPECT_EQ(rows->row(3, 5), pasted[0]);
    EXPECT_EQ(frame->treeview().row_count(), workbook::NEW_SHEET_ROWS);
}

TEST_F(MainFrameTools, EndToEndInTheMainWindow) {
    QTemporaryDir dir;
    test::TestCertificates certs;
    auto server = mail_server(dir, certs);
    ASSERT_TRUE(server->running());
    // The data gives each tool something to do: the queue's numbers are out of order, 요지_Normal
    // comes before 빈칸추론_Normal, passage 9 is not in the queue, and 제목_Normal has no rows.
    const QString path = workbook_at("수업 자료/과제.xlsx", {{"대기열", {{"3", "Third."}, {"1", "First."}, {"2", "Second."}}},
                                                           {"요지_Normal", {{"2", "Second.", "Q2"}, {"9", "Ninth.", "Q9"}}},
                                                           {"빈칸추론_Normal", {{"1", "First.", "Q1"}}},
                                                           {"제목_Normal", {}}});
    ASSERT_TRUE(workbook::write_last_saved_file(path));
    build();
    root->move(0, 0);
    // This makes the mailer, so its port and certificate can only be set after it.
    frame->set_username("김 선생");
    frame->mailer->smtp_port = server->port();
    frame->mailer->ca_file = certs.ca_file;
    expect_agree(path, "start");

    // A new sheet, typed in.
    menu_action("open_excel_sheet_create_app")->trigger();
    auto* create = window_of<workbook::ui::ExcelSheetCreateApp>();
    ASSERT_TRUE(create);
    create->move(360, 200);
    // Typed with spaces at both ends; the sheet is expected under the trimmed name "단어 복습".
    test::type_text(create->entry, "  단어 복습 ");
    shoot("sheet_create_window.png");
    QTest::keyClick(create->entry, Qt::Key_Return);
    settle();
    EXPECT_EQ(window_of<workbook::ui::ExcelSheetCreateApp>(), nullptr);
    EXPECT_EQ(shown(), "단어 복습");
    EXPECT_EQ(frame->treeview().row_count(), workbook::NEW_SHEET_ROWS);
    expect_agree(path, "created");

    // Renamed.
    menu_action("open_excel_sheet_rename_app")->trigger();
    auto* rename = window_of<workbook::ui::ExcelSheetRenameApp>();
    ASSERT_TRUE(rename);
    rename->move(360, 200);
    test::type_text(rename->entry, "단어 시험");
    shoot("sheet_rename_window.png");
    QTest::mouseClick(rename->confirm_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(shown(), "단어 시험");
    expect_agree(path, "renamed");

    // Stepped to from the queue with Control+Shift+Down.
    root_key(Qt::Key_Up, CSA);
    EXPECT_EQ(shown(), "대기열");
    // The new sheet was added as the last of five, so four steps from the queue reach it.
    for (int i = 0; i < 4; ++i) root_key(Qt::Key_Down, CS);
    EXPECT_EQ(shown(), "단어 시험");
    expect_agree(path, "stepped");

    // Deleted with Control+Shift+Delete.
    root_key(Qt::Key_Delete, CS);
    auto* del = window_of<workbook::ui::ExcelSheetDeleteApp>();
    ASSERT_TRUE(del);
    del->move(360, 200);
    shoot("sheet_delete_window.png");
    // Return confirms the deletion and the window closes, so `del` is not to be used after
    // settle().
    QTest::keyClick(del, Qt::Key_Return);
    settle();
    EXPECT_FALSE(workbook::workbook_store().sheet_names(path)->contains("단어 시험"));
    // The shown sheet no longer exists, and the selection falls back to the queue.
    EXPECT_EQ(shown(), "대기열");
    expect_agree(path, "deleted");

    // Rows by the queue's order, then the sheets into the standard order.
    root_key(Qt::Key_Right, CSA);
    menu_action("open_combined_sorting_app")->trigger();
    auto* rows = window_of<workbook::ui::CombinedSortingApp>();
    ASSERT_TRUE(rows);
    rows->move(360, 200);
    QTest::mouseClick(rows->method_buttons[2], Qt::LeftButton);
    shoot("combined_sorting_window.png");
    QTest::mouseClick(rows->all_button, Qt::LeftButton);
    settle();
    expect_agree(path, "rows sorted");
    menu_action("open_excel_sheet_sorting_app")->trigger();
    auto* sheets = window_of<workbook::ui::ExcelSheetSortingApp>();
    ASSERT_TRUE(sheets);
    sheets->move(360, 200);
    shoot("sheet_sorting_window.png");
    QTest::mouseClick(sheets->run_button, Qt::LeftButton);
    settle();
    // The two sheets have changed places, and 제목_Normal, which had no rows, is gone.
    EXPECT_EQ(workbook::workbook_store().sheet_names(path).value(), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal"}));
    EXPECT_EQ(shown(), "대기열");
    expect_agree(path, "sheets sorted");
    auto yoji = workbook::workbook_store().read_texts(path, "요지_Normal");
    ASSERT_TRUE(yoji.ok());
    // Passage 2 is in the queue and 9 is not: the row for 9 has to be kept, after the known one.
    EXPECT_EQ(yoji->at(0).value(0), "2");
    EXPECT_EQ(yoji->at(1).value(0), "9");

    // "도움말" → "관리자에게 현재 파일 보내기".
    dialogs.clear();
    QAction* send = menu_action("on_send_excelfile_email");
    ASSERT_TRUE(send);
    EXPECT_EQ(send->text(), "관리자에게 현재 파일 보내기");
    send->trigger();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "전송 완료") << boxes()[0].text.toStdString();
    const QJsonArray got = server->messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toObject()["filename"].toString(), "과제.xlsx");
    // Compared with the file as it stands now, so the mail carries the result of every step above.
    EXPECT_EQ(QByteArray::fromBase64(got[0].toObject()["data"].toString().toLatin1()), bytes_of(path));
    shoot("main_window_after_tools.png");
}

// How python3-openpyxl reads a workbook: the sheet names, and columns A and B of every sheet.
QJsonObject openpyxl_columns(const QString& path) {
    // A reader independent of the application's own store. Empty cells become "" and other values
    // text, so numbers compare as strings. The list of names shares one object with the sheets
    // under the key "sheets", so no sheet may have that title.
    const auto r = test::run_python(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    out[ws.title] = [["" if c.value is None else str(c.value) for c in row] for row in ws.iter_rows(max_col=2)]
print(json.dumps(out))
)"),
                                    {path});
    // If the script fails, its output parses to an empty object, and the callers' comparisons then
    // fail without a crash.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// Column 0 is A and column 1 is B. A sheet that is not in the view gives an empty list.
QStringList column_of(const QJsonObject& view, const QString& sheet, int column) {
    QStringList out;
    for (const auto& row : view[sheet].toArray()) out << row.toArray()[column].toString();
    return out;
}

// A teacher's round through the editing tools: a word replaced on every sheet, one passage's
// rows deleted everywhere, the passage numbers given a suffix on the shown sheet, and the
// workbook merged with a second one; python3-openpyxl reads both files.
TEST_F(MainFrameTools, EditingToolsAndTheMergerEndToEnd) {
    // "cat" occurs twice in the queue, three times in 빈칸추론_Normal, once of them in the question
    // column, and once in 요지_Normal: the six replacements counted below.
    const QString path = workbook_at("수업 자료/과제.xlsx", {{"대기열", {{"1", "The cat sat."}, {"2", "A cat ran."}, {"3", "Dogs bark."}}},
                                                           {"빈칸추론_Normal", {{"1", "The cat sat.", "Which cat?"}, {"2", "A cat ran.", "Q2"}}},
                                                           {"요지_Normal", {{"2", "A cat ran.", "Q"}}}});
    const QString second = workbook_at("B 반/둘째.xlsx", {{"대기열", {{"7", "Seventh."}}}, {"요지_Normal", {{"7", "Seventh.", "Q7"}}}});
    ASSERT_TRUE(workbook::write_last_saved_file(path));
    build();
    root->move(0, 0);
    expect_agree(path, "start");

    // "찾아 바꾸기" over "전체유형".
    menu_action("open_find_replace_window")->trigger();
    auto* replace = window_of<workbook::ui::FindReplaceWindow>();
    ASSERT_TRUE(replace);
    replace->move(200, 200);
    test::type_text(replace->find_box, "cat");
    test::type_text(replace->replace_box, "fox");
    // Clicks 6 pixels from the left edge, on the indicator. A button can be wider than its label,
    // and a click in the middle could then miss.
    auto tick = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); };
    tick(replace->type_.button("전체유형"));
    shoot("find_replace_window.png");
    dialogs.clear();
    QTest::mouseClick(replace->run_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "완료");
    EXPECT_EQ(boxes()[0].text, "총 6개의 항목이 교체되었습니다.");
    expect_agree(path, "replaced");
    EXPECT_EQ(frame->treeview().rows()[0].values.value(1), "The fox sat.");
    // The window stays open after a run, so the test closes it before the next tool.
    QTest::keyClick(replace, Qt::Key_Escape);
    settle();

    // Passage 2 deleted everywhere; "요지_Normal" held only its row and goes.
    root_key(Qt::Key_Down, CS);
    // The queue is left here because the number edit further down works on the shown sheet.
    ASSERT_EQ(shown(), "빈칸추론_Normal");
    menu_action("open_excel_deleteapp_current")->trigger();
    auto* del = window_of<workbook::ui::ExcelDeleteAppCurrent>();
    ASSERT_TRUE(del);
    del->move(200, 150);
    int asked = 0;
    // Shows the real confirmation box for the screenshot but answers yes without waiting for a
    // click, since a modal wait would block the test. `asked` proves that the question came
    // exactly once.
    del->confirm = [&](const QString& text) {
        workbook::ui::DeletionConfirmation box(text, del);
        box.show();
        box.move(320, 300);
        shoot("deletion_confirmation.png");
        ++asked;
        return true;
    };
    // Three boxes for the queue's three passages, although the shown sheet has only two rows.
    // Index 1 is passage 2.
    ASSERT_EQ(del->checkbox_vars.size(), 3);
    tick(del->checkbox_vars[1]);
    shoot("passage_delete_window.png");
    dialogs.clear();
    QTest::mouseClick(del->delete_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window_of<workbook::ui::ExcelDeleteAppCurrent>(), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success");
    // Passage 2 was the only row of 요지_Normal, so that sheet went with it; the other two keep
    // their remaining rows.
    EXPECT_EQ(workbook::workbook_store().sheet_names(path).value(), QStringList({"대기열", "빈칸추론_Normal"}));
    EXPECT_EQ(shown(), "빈칸추론_Normal");
    expect_agree(path, "deleted");

    // "-A" after the passage numbers of the shown sheet.
    menu_action("open_number_edit_window")->trigger();
    auto* numbers = window_of<workbook::ui::NumberEditWindow>();
    ASSERT_TRUE(numbers);
    numbers->move(200, 200);
    test::type_text(numbers->text_box, "-A");
    tick(numbers->position.button("모든 지문번호 뒤"));
    tick(numbers->type_.button("현재유형"));
    shoot("number_edit_window.png");
    dialogs.clear();
    QTest::mouseClick(numbers->run_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    // Only passage 1 is left on the shown sheet, so one number changes, from "1" to "1-A". The
    // queue keeps 1 and 3, as checked at the end.
    EXPECT_EQ(boxes()[0].text, "총 1개의 항목이 수정되었습니다.");
    expect_agree(path, "numbers");
    QTest::keyClick(numbers, Qt::Key_Escape);
    settle();

    // The workbook merged with the second one into a third file.
    menu_action("open_excel_merger")->trigger();
    auto* merger = window_of<workbook::ui::ExcelMergerApp>();
    ASSERT_TRUE(merger);
    merger->move(200, 200);
    // Each click on the add button opens one picker, which takes one path, so the list is filled
    // again just before each click.
    next_paths = {path};
    QTest::mouseClick(merger->add_button, Qt::LeftButton);
    next_paths = {second};
    QTest::mouseClick(merger->add_button, Qt::LeftButton);
    EXPECT_EQ(merger->file_list->count(), 2);
    shoot("merger_window.png");
    const QString merged = home.path() + "/합본.xlsx";
    // The save picker uses up this path before the success box appears, so that box gets a default
    // answer.
    next_paths = {merged};
    dialogs.clear();
    QTest::mouseClick(merger->save_button, Qt::LeftButton);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Success") << boxes()[0].text.toStdString();
    QTest::keyClick(merger, Qt::Key_Escape);
    settle();
    // Merging only reads its sources: the open workbook has to be as it was.
    expect_agree(path, "merged");

    const QJsonObject own = openpyxl_columns(path);
    EXPECT_EQ(sorvik::test::json_texts(own["sheets"]), QStringList({"대기열", "빈칸추론_Normal"}));
    EXPECT_EQ(column_of(own, "대기열", 0), QStringList({"1", "3"}));
    EXPECT_EQ(column_of(own, "대기열", 1), QStringList({"The fox sat.", "Dogs bark."}));
    EXPECT_EQ(column_of(own, "빈칸추론_Normal", 0), QStringList({"1-A"}));
    const QJsonObject all = openpyxl_columns(merged);
    // 요지_Normal is back in the merged file, and only from the second workbook, since the first one
    // lost its sheet.
    EXPECT_EQ(sorvik::test::json_texts(all["sheets"]), QStringList({"대기열", "빈칸추론_Normal", "요지_Normal"}));
    // Rows follow the order in which the files were added: 1 and 3 from the first, then 7 from the
    // second.
    EXPECT_EQ(column_of(all, "대기열", 0), QStringList({"1", "3", "7"}));
    EXPECT_EQ(column_of(all, "빈칸추론_Normal", 0), QStringList({"1-A"}));
    EXPECT_EQ(column_of(all, "요지_Normal", 0), QStringList({"7"}));
    shoot("main_window_after_editing_tools.png");
}

}  // namespace

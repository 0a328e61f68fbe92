// The main window as the user sees it: layout, colours, menus, buttons, start-up state,
// New File, the Editor button, the path label and the log box.
#include "main_frame_support.h"
#include "support/event_pump.h"
#include "support/modal.h"

#include "app/ui/notice_window.h"
#include "app/ui/usage_guide.h"
#include "support/passage_editor.h"
#include "shared/constants.h"
#include "support/screens.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextEdit>

using namespace sorvik;
using sorvik::test::MainFrameFixture;

namespace {

QColor pixel_at(const QImage& image, QWidget* root, QWidget* w, QPoint local) {
    const QPoint p = w->mapTo(root, local);
    return image.pixelColor(p);
}

QStringList menu_texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out.append(a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

}  // namespace

class MainFrameWindow : public MainFrameFixture {};

TEST_F(MainFrameWindow, RendersTheLayoutWithItsColoursAndSizes) {
    const QString path = reopenable_workbook();
    build();
    ASSERT_EQ(runtime().excel_file, path);
    const QImage shot = root->grab().toImage();

    // The left column: #2B3D2D, 200 wide, from top to bottom of the frame.
    EXPECT_EQ(frame->left_frame->width(), 200);
    EXPECT_EQ(frame->left_frame->height(), frame->height());
    EXPECT_EQ(pixel_at(shot, root.get(), frame->left_frame, {4, frame->left_frame->height() / 2}), QColor("#2B3D2D"));
    EXPECT_EQ(pixel_at(shot, root.get(), frame->left_frame, {195, 3}), QColor("#2B3D2D"));
    // The grid takes the rest of the width.
    EXPECT_EQ(frame->treeview_widget->mapTo(frame, QPoint(0, 0)).x(), 200);
    EXPECT_EQ(frame->treeview_widget->width(), frame->width() - 200);

    // STOP: #8B3A3A (disabled after the reopen, same colour).
    EXPECT_FALSE(frame->abort_button->isEnabled());
    EXPECT_EQ(pixel_at(shot, root.get(), frame->abort_button, {3, 3}), QColor("#8B3A3A"));
    // The menu buttons and the run buttons.
    EXPECT_EQ(frame->newfile_button->size(), QSize(127, 25));
    EXPECT_EQ(pixel_at(shot, root.get(), frame->newfile_button, {3, 3}), QColor("#FEF9E0"));
    EXPECT_EQ(pixel_at(shot, root.get(), frame->출제유형_button, {3, 3}), QColor("#F2CC8F"));
    // Top to bottom: logo, the four buttons, the run buttons, selector, log, progress, STOP, ID.
    const std::vector<QWidget*> order = {frame->logo_label,        frame->newfile_button,  frame->openfile_button,
                                         frame->loadfrom_button,   frame->editor_button,   frame->출제유형_button,
                                         frame->추출유형_button,   frame->sheet_selector_widget, frame->monitoring_window,
                                         frame->progressbar,       frame->abort_button,    frame->username_label};
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1]->y(), order[i]->y()) << i;
    EXPECT_EQ(frame->sheet_selector_widget->size(), QSize(127, 30));
    EXPECT_EQ(frame->monitoring_window->width(), 153);
    EXPECT_GE(frame->monitoring_window->height(), monitoring_window_height());
    EXPECT_EQ(frame->progressbar->size(), QSize(153, 4));
    EXPECT_EQ(frame->progressbar->value(), 0);
    EXPECT_EQ(frame->username_label->text(), QStringLiteral("ID: "));

    // The path label's strip: at least 40 high (more while its text wraps), #FEF9E0, at the
    // bottom of the right area.
    EXPECT_GE(frame->filepath_strip->height(), 40);
    EXPECT_EQ(frame->filepath_strip->mapTo(frame, QPoint(0, frame->filepath_strip->height())).y(), frame->height());
    EXPECT_EQ(pixel_at(shot, root.get(), frame->filepath_strip, {frame->filepath_strip->width() - 4, 3}), QColor("#FEF9E0"));
    EXPECT_EQ(frame->filepath_label_widget->text(), workbook::open_workbook_label_text(path));

    // The reopened "대기열": three rows and blank rows up to 30, shown in the grid.
    EXPECT_EQ(frame->treeview_widget->model()->rowCount(), 30);
    EXPECT_EQ(frame->treeview_widget->model()->index(1, 1).data().toString(), QStringLiteral("Second passage."));
    EXPECT_EQ(frame->treeview_widget->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("지문번호"));
    EXPECT_EQ(frame->sheet_selector_widget->currentText(), WAITING_SHEET);
    EXPECT_EQ(frame->sheet_selector_widget->count(), 2);
}

TEST_F(MainFrameWindow, MenuBarIsOnTheRootWindowWithEveryEntry) {
    reopenable_workbook();
    build(false);  // the login frame is raised: the menus are there all the same
    ASSERT_EQ(root->menuBar(), frame->menubar.data());
    QStringList titles;
    std::vector<QMenu*> menus;
    for (QAction* a : root->menuBar()->actions()) {
        titles.append(a->text());
        menus.push_back(a->menu());
    }
    EXPECT_EQ(titles, (QStringList{"파일", "편집", "정렬", "설정", "도움말"}));
    EXPECT_EQ(menu_texts(menus[0]), (QStringList{"새 열기", "파일 열기", "최근 파일", "---", "엑셀파일 합치기", "---", "로그아웃"}));
    // The recent files, the reopened workbook first.
    QMenu* recent = menus[0]->actions()[2]->menu();
    ASSERT_EQ(recent, frame->recent_files_menu);
    EXPECT_EQ(menu_texts(recent), (QStringList{"과제.xlsx", "---", "최근 파일 목록 삭제"}));
    EXPECT_EQ(menu_texts(menus[1]),
              (QStringList{"실행 취소", "재실행", "---", "찾아 바꾸기", "지문번호 일괄수정 툴", "---", "현재 유형(시트) 삭제 툴",
                           "새로운 시트 생성 툴", "시트 이름 변경 툴", "---", "특정 지문 전체 삭제 툴"}));
    EXPECT_EQ(menu_texts(menus[2]), (QStringList{"지문번호 정렬 툴", "유형순서 정렬 툴"}));
    EXPECT_EQ(menu_texts(menus[3]), (QStringList{"문제 출제 옵션 초기화", "커스텀 프롬프트 편집", "백업 파일 보기"}));
    EXPECT_EQ(menu_texts(menus[4]),
              (QStringList{"공지사항 보기", "기본 사용법 보기", "Sorvik 전체 매뉴얼", "---", "관리자에게 현재 파일 보내기"}));
    EXPECT_EQ(menu_texts(frame->context_menu),
              (QStringList{"위로 이동", "아래로 이동", "---", "행 삽입 (위)", "행 삽입 (아래)", "행 삭제", "---", "행 복사하기",
                           "행 잘라내기", "행 붙여넣기", "---", "오름차순 정렬", "내림차순 정렬"}));
    EXPECT_EQ(menu_texts(frame->empty_area_menu), QStringList{"행 추가"});
}

TEST_F(MainFrameWindow, EveryEntryAndButtonCallsItsMethodOnce) {
    build();
    struct Entry {
        QString action;  // also the name its method reports under
        bool reports_not_built;
    };
    // Menu bar and row menus: every action that is not a separator or a submenu.
    std::vector<QAction*> actions;
    for (QAction* top : root->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator() && !a->menu()) actions.push_back(a);
    for (QMenu* m : {frame->context_menu, frame->empty_area_menu})
        for (QAction* a : m->actions())
            if (!a->isSeparator()) actions.push_back(a);
    ASSERT_EQ(actions.size(), 21u + 10u + 1u);
    // Built here or by the root window: they do what they do; the rest say they are not built.
    const QStringList own = {"newfile_clicked", "load_file", "perform_logout", "open_notice_window", "manual_window",
                             "help_menu_window"};
    for (QAction* a : actions) {
        if (a->objectName() == "perform_logout") continue;  // raises the login frame: tested with it
        clear_counts();
        // A window run with exec(): closed as soon as it is up.
        if (a->objectName() == "open_custom_options_from_menu")
            test::on_next_modal<QDialog>([](QDialog* d) { d->reject(); });
        a->trigger();
        EXPECT_EQ(trace, std::vector<QString>{a->objectName()}) << a->text().toStdString();
        if (!own.contains(a->objectName()) && !is_built(a->objectName())) {
            EXPECT_EQ(not_built_lines(a->objectName()), 1) << a->text().toStdString();
        }
    }

    // The buttons of the left column.
    const std::vector<std::pair<QPushButton*, QString>> buttons = {
        {frame->newfile_button, "newfile_clicked"},        {frame->openfile_button, "load_file"},
        {frame->loadfrom_button, "load_questions"},        {frame->editor_button, "button_1_clicked"},
        {frame->출제유형_button, "pre_open_question_checkbox"}, {frame->추출유형_button, "open_extract_checkbox"},
    };
    for (const auto& [button, action] : buttons) {
        clear_counts();
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(traced(action), 1) << action.toStdString();
    }
    // "Load from" opens the question-bank chooser over the window; Escape closes it again.
    clear_counts();
    QTest::mouseClick(frame->loadfrom_button, Qt::LeftButton);
    ASSERT_TRUE(frame->bank_chooser);
    EXPECT_TRUE(frame->bank_chooser->isVisible());
    EXPECT_EQ(frame->bank_chooser->windowTitle(), "지문/문제 불러오기");
    EXPECT_EQ(frame->bank_chooser->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(not_built_lines("LoadTextOrQuestionPopup"), 0);
    QTest::keyClick(frame->bank_chooser, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->bank_chooser);
    // "Editor" opens the passage editor; closing it gives the tooltips back.
    QTest::mouseClick(frame->editor_button, Qt::LeftButton);
    auto* editor = test::find_passage_editor(root.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(not_built_lines("NewWindowApp"), 0);
    for (const auto& t : frame->menubutton_tooltips) EXPECT_FALSE(t->is_bound());
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // "Export Questions" without a workbook says so and opens nothing.
    dialogs.clear();
    QTest::mouseClick(frame->추출유형_button, Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Error");
    EXPECT_EQ(dialogs[0].text, "파일이 없습니다.");
    EXPECT_FALSE(frame->extract_popup);
    // With no window open, the six tooltips work again afterwards.
    for (const auto& t : frame->menubutton_tooltips) EXPECT_TRUE(t->is_bound());
}

TEST_F(MainFrameWindow, RunButtonsBeforeAndAfterLogin) {
    // Nothing reopened: every control starts enabled.
    build();
    EXPECT_TRUE(frame->출제유형_button->isEnabled());
    EXPECT_TRUE(frame->추출유형_button->isEnabled());
    EXPECT_TRUE(frame->abort_button->isEnabled());
    root.reset();

    // The start-up reopen, before anyone logged in: STOP off, the two run buttons on.
    const QString path = reopenable_workbook();
    build(false);
    EXPECT_FALSE(runtime().is_logged_in);
    EXPECT_TRUE(frame->출제유형_button->isEnabled());
    EXPECT_TRUE(frame->추출유형_button->isEnabled());
    EXPECT_FALSE(frame->abort_button->isEnabled());

    // Opening a workbook while logged out turns the run buttons off...
    ASSERT_TRUE(frame->load_file(path));
    EXPECT_FALSE(frame->출제유형_button->isEnabled());
    EXPECT_FALSE(frame->추출유형_button->isEnabled());

    // ...and once logged in, on.
    runtime().is_logged_in = true;
    runtime().user_token = QStringLiteral("token");
    stack->setCurrentWidget(frame);
    ASSERT_TRUE(frame->load_file(path));
    EXPECT_TRUE(frame->출제유형_button->isEnabled());
    EXPECT_TRUE(frame->추출유형_button->isEnabled());
    EXPECT_FALSE(frame->abort_button->isEnabled());

    // After a logout the next state change turns them off again.
    runtime().is_logged_in = false;
    runtime().user_token.reset();
    frame->update_run_button_state();
    EXPECT_FALSE(frame->출제유형_button->isEnabled());
    EXPECT_FALSE(frame->추출유형_button->isEnabled());
}

TEST_F(MainFrameWindow, StartValuesOfTheAttributes) {
    QFile options(OPTIONS_FILE());
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write(R"({"last_voice": "nova"})");
    options.close();
    QFile two(app_data_file("export_options_presets_last_state.json"));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly));
    two.write(R"({"two_column": "1"})");
    two.close();
    QFile presets(app_data_file("checkbox_presets_make_questions.json"));
    ASSERT_TRUE(presets.open(QIODevice::WriteOnly));
    presets.write(R"({"기본": {"문제_어휘1단계_Normal": true}})");
    presets.close();
    build();
    EXPECT_EQ(frame->modifier, QStringLiteral("Control"));
    EXPECT_EQ(frame->second_modifier, QStringLiteral("Alt"));
    EXPECT_EQ(frame->selected_voice, QStringLiteral("nova"));
    EXPECT_EQ(frame->selected_ai, QStringLiteral("gpt-4o"));
    EXPECT_EQ(frame->multicol_var, 1);
    EXPECT_TRUE(frame->MAKE_QUESTIONS_presets.contains("기본"));
    EXPECT_TRUE(frame->실모presets.empty());
    EXPECT_EQ(frame->circled_numbers.size(), 40);
    EXPECT_EQ(frame->default_font_size, 15);
    EXPECT_FALSE(frame->username.has_value());
    EXPECT_EQ(frame->previous_sheet_selection(), WAITING_SHEET);
    EXPECT_EQ(frame->저장된동형문제샘플, app_data_file("last_copy_question.txt"));
    EXPECT_EQ(frame->book_cover_path, frame->book_cover_path_default);
    EXPECT_TRUE(frame->book_cover_path.endsWith("assets/bookcovers/default_bookcover01.docx"));
    EXPECT_EQ(frame->filepath_label_widget->text(), workbook::no_workbook_label_text());
    ASSERT_TRUE(frame->session);
}

TEST_F(MainFrameWindow, NewFileStartsAScratchGrid) {
    const QString path = reopenable_workbook();
    build();
    QFile notice(app_data_file("newfile_notice_data.json"));
    ASSERT_TRUE(notice.open(QIODevice::WriteOnly));
    notice.write(R"({"dont_show_again": true})");
    notice.close();
    clear_counts();
    QTest::mouseClick(frame->newfile_button, Qt::LeftButton);

    EXPECT_FALSE(runtime().excel_file.has_value());
    EXPECT_EQ(runtime().sheet_name, WAITING_SHEET);
    EXPECT_TRUE(frame->filepath_label_widget->text().endsWith("현재 파일 경로: 없음"));
    ASSERT_FALSE(logs->messages().isEmpty());
    EXPECT_TRUE(logs->messages().first().contains("(기존 파일 경로: " + path + ")"));
    EXPECT_FALSE(root->guide);  // the guide was dismissed for good
    const workbook::GridModel& g = frame->treeview();
    ASSERT_EQ(g.row_count(), 30);
    for (const auto& r : g.rows()) EXPECT_EQ(r.values.join(""), QString());
    EXPECT_EQ(frame->treeview_widget->selected_ids(), std::vector<int>{g.rows().front().id});
    EXPECT_EQ(frame->treeview_widget->focus_id(), g.rows().front().id);
    EXPECT_EQ(frame->sheet_selector_widget->count(), 0);
    EXPECT_EQ(frame->sheet_selector_widget->currentText(), WAITING_SHEET);
    EXPECT_EQ(frame->get_sheetname(), WAITING_SHEET);
    // The workbook itself is untouched.
    EXPECT_EQ(workbook::workbook_store().read_texts(path, WAITING_SHEET).value().size(), 3);

    // Refused while a run is under way.
    runtime().processing_flag = true;
    dialogs.clear();
    frame->newfile_clicked();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("출제중엔 새 파일을 만들 수 없습니다."));
}

TEST_F(MainFrameWindow, HelpMenuAndLogoutReachTheRootWindow) {
    const QString path = reopenable_workbook();
    build();
    root->notice_message = QStringLiteral("점검 안내 https://example.org/notice");
    frame->open_notice_window();
    ASSERT_TRUE(root->notice);
    EXPECT_EQ(root->notice->shown_text(), root->notice_message);
    EXPECT_FALSE(root->notice->findChild<QCheckBox*>());  // shown again without its box
    root->notice->close();

    frame->trigger("manual_window");
    EXPECT_TRUE(root->guide);
    frame->trigger("help_menu_window");
    ASSERT_EQ(opened_urls.size(), 1u);

    // New File opens the guide unless it was dismissed.
    root->guide->close();
    QCoreApplication::processEvents();
    frame->newfile_clicked();
    EXPECT_TRUE(root->guide);

    // Logout: the login frame's way back; the main window keeps its workbook and grid.
    runtime().is_logged_in = true;
    runtime().user_token = QStringLiteral("t");
    frame->trigger("perform_logout");
    EXPECT_FALSE(runtime().is_logged_in);
    EXPECT_FALSE(runtime().user_token.has_value());
    EXPECT_EQ(frame->treeview().row_count(), 30);
    (void)path;
}

// One click on the selector's text opens its list and leaves it open: the press and the
// release go where the window system sends them (the release to the open list, if any).
TEST_F(MainFrameWindow, OneClickOnTheSelectorTextOpensItsList) {
    reopenable_workbook();
    build();
    QLineEdit* line = frame->sheet_selector_widget->lineEdit();
    ASSERT_TRUE(line);
    const QPoint at = line->rect().center();
    const QPoint global = line->mapToGlobal(at);
    QTest::mousePress(line, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : line;
    QWidget* under = target->childAt(target->mapFromGlobal(global));
    if (target != line && under) target = under;
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(frame->sheet_selector_widget->view()->isVisible()) << "the list is open after the click";
    EXPECT_EQ(frame->get_sheetname(), WAITING_SHEET) << "no sheet was chosen by the release";
    frame->sheet_selector_widget->hidePopup();
}

// The selector's list opens as wide as its longest sheet name, so no name is cut; the box
// itself keeps its width. With more sheets than the list shows at once, room is left for the
// scroll bar.
TEST_F(MainFrameWindow, SelectorListIsAsWideAsItsLongestName) {
    build();
    const QStringList few = {QStringLiteral("대기열"), QStringLiteral("어휘1단계_Normal"), QStringLiteral("어법2단계_Normal"),
                             QStringLiteral("내용일치(한)_Hard")};
    QStringList many = few;
    for (const char* t : {"어휘2단계_Normal", "어휘3단계_Normal", "밑줄의미_Normal", "함축의미_Normal", "무관한문장_Hard",
                          "빈칸추론_Hard", "순서_Normal", "삽입_Normal", "실전모의고사 12회"})
        many << QString::fromUtf8(t);
    for (const QStringList& names : {few, many}) {
        SCOPED_TRACE(names.size());
        const QString path = home.path() + QStringLiteral("/시트%1.xlsx").arg(names.size());
        std::vector<std::pair<QString, std::vector<QStringList>>> sheets;
        for (const QString& n : names) sheets.push_back({n, {{"1", "p"}}});
        test::make_workbook(path, sheets);
        ASSERT_TRUE(frame->load_file(path));
        QComboBox* box = frame->sheet_selector_widget;
        ASSERT_EQ(box->count(), names.size());
        box->showPopup();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty() && names.size() == few.size())
            QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/sheet_selector_list.png"));
        EXPECT_EQ(box->size(), QSize(127, 30)) << "the box keeps its size";
        const int room = list->viewport()->width();
        for (int i = 0; i < box->count(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            EXPECT_GE(room, list->sizeHintForIndex(index).width()) << box->itemText(i).toStdString() << " is cut";
        }
        EXPECT_GT(room, 127) << "the longest name is wider than the box";
        box->hidePopup();
    }
}

TEST_F(MainFrameWindow, EditorShowsTheWaitingSheetFirstAndIsRefusedDuringARun) {
    reopenable_workbook();
    build();
    // The user looks at another sheet.
    frame->sheet_selector_widget->setCurrentIndex(1);
    Q_EMIT frame->sheet_selector_widget->activated(1);
    ASSERT_EQ(frame->get_sheetname(), QStringLiteral("빈칸추론_Normal"));
    ASSERT_EQ(frame->treeview().row_count(), 1);

    frame->button_1_clicked();
    EXPECT_EQ(frame->treeview().row_count(), 30);
    EXPECT_EQ(frame->previous_sheet_selection(), WAITING_SHEET);
    QCoreApplication::processEvents();  // the selector is refilled later, with the first sheet
    EXPECT_EQ(frame->get_sheetname(), WAITING_SHEET);
    EXPECT_EQ(frame->sheet_selector_widget->currentText(), WAITING_SHEET);
    auto* editor = test::find_passage_editor(root.get());
    ASSERT_NE(editor, nullptr);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    runtime().processing_flag = true;
    dialogs.clear();
    frame->button_1_clicked();
    EXPECT_EQ(test::find_passage_editor(root.get()), nullptr);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text,
              QStringLiteral("진행중인 작업이 있습니다. 문제를 출제하려면 'STOP' 버튼을 눌러 기존 작업을 중단하세요."));
    for (const auto& t : frame->menubutton_tooltips) EXPECT_TRUE(t->is_bound());
}

TEST_F(MainFrameWindow, SheetChosenInTheSelectorIsWhereSavesGo) {
    const QString path = reopenable_workbook();
    build();
    const int idx = frame->sheet_selector_widget->findText("빈칸추론_Normal");
    frame->sheet_selector_widget->setCurrentIndex(idx);
    Q_EMIT frame->sheet_selector_widget->activated(idx);
    EXPECT_EQ(traced("on_sheet_select"), 1);
    ASSERT_EQ(frame->get_sheetname(), QStringLiteral("빈칸추론_Normal"));
    workbook::GridModel& g = frame->treeview();
    g.set_values(g.rows().front().id, {"1", "First passage.", "Q1 edited", "②", "E1"});
    ASSERT_TRUE(frame->save_treeview_to_excel(path, frame->get_sheetname()));
    EXPECT_EQ(workbook::workbook_store().read_texts(path, "빈칸추론_Normal").value()[0][2], QStringLiteral("Q1 edited"));
    EXPECT_EQ(workbook::workbook_store().read_texts(path, WAITING_SHEET).value().size(), 3);
}

TEST_F(MainFrameWindow, PathLabelOpensTheWorkbookFolderAsOneArgument) {
    build();
    QTest::mouseClick(frame->filepath_label_widget, Qt::LeftButton);
    EXPECT_EQ(traced("open_folder"), 1);
    EXPECT_TRUE(launches.empty());  // no workbook open: nothing happens

    const QString path = home.path() + "/a b; echo x/과제.xlsx";
    test::make_workbook(path, {{QStringLiteral("대기열"), {{"1", "p"}}}});
    ASSERT_TRUE(frame->load_file(path));
    QTest::mouseClick(frame->filepath_label_widget, Qt::LeftButton);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, QStringLiteral("xdg-open"));
    EXPECT_EQ(launches[0].second, QStringList{home.path() + "/a b; echo x"});

    // A folder that was removed meanwhile: nothing.
    QDir(home.path() + "/a b; echo x").removeRecursively();
    frame->open_folder(runtime().excel_file);
    EXPECT_EQ(launches.size(), 1u);
}

// A browser or file manager that does not start is reported in the log box in red, with the
// address or the folder.
TEST_F(MainFrameWindow, FailedBrowserOrFileManagerIsALoggedError) {
    build();
    root->open_url = [](const QUrl&) { return false; };
    frame->launch_detached = [](const QString&, const QStringList&) { return false; };
    root->open_webpage(QStringLiteral("https://sorvik.test/help"));
    const QString path = home.path() + "/수업/과제.xlsx";
    test::make_workbook(path, {{QStringLiteral("대기열"), {{"1", "p"}}}});
    ASSERT_TRUE(frame->load_file(path));
    frame->open_folder(runtime().excel_file);
    QCoreApplication::processEvents();

    const QStringList wanted = {QStringLiteral("웹 브라우저를 열 수 없습니다: https://sorvik.test/help"),
                                QStringLiteral("파일 탐색기를 열 수 없습니다: ") + home.path() + "/수업"};
    QTextDocument* doc = frame->monitoring_window->document();
    for (const QString& line : wanted) {
        bool red = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text() == line) red = b.begin().fragment().charFormat().foreground().color() == QColor(Qt::red);
        EXPECT_TRUE(red) << line.toStdString();
    }
}

// At 1100 x 650 the path strip's text wraps to the label's width, at spaces where it can and
// inside a folder name only when that name alone is longer than a line, and the strip grows to
// show every line; the whole text is also the tooltip.
TEST_F(MainFrameWindow, PathStripWrapsSoTheWholeTextIsShown) {
    build();
    const QString long_folder = QStringLiteral("2025학년도_1학기_고등학교_2학년_영어_독해_수업_자료_모음_최종본_수정본_"
                                               "다시_수정한_파일들_보관함_선생님_공유용_폴더");
    const std::vector<QString> paths = {
        home.path() + "/2025학년도 1학기 수업 자료/고등학교 2학년 영어 독해 과제.xlsx",
        home.path() + "/" + long_folder + "/과제.xlsx",
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        test::make_workbook(path, {{QStringLiteral("대기열"), {{"1", "p"}}}});
        ASSERT_TRUE(frame->load_file(path));
        root->resize(1100, 650);
        WrappingLabel* label = frame->filepath_label_widget;
        const QFontMetrics fm(label->font());
        ASSERT_TRUE(test::pump_until(
            [&] { return label->height() >= fm.lineSpacing() * static_cast<int>(label->shown_lines().size()); }, 30000))
            << "the strip grows to its lines";
        if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty() && path == paths.front())
            root->grab().save(dir + QStringLiteral("/main_window_path_strip.png"));

        const QString full = workbook::open_workbook_label_text(path);
        EXPECT_EQ(label->text(), full);
        EXPECT_EQ(label->toolTip(), full);
        const QStringList lines = label->shown_lines();
        EXPECT_EQ(lines.join(QString()), QString(full).remove('\n')) << "every character is shown";
        EXPECT_GT(lines.size(), full.count('\n') + 1) << "the text is wider than the window and wraps";
        const int width = label->contentsRect().width();
        for (const QString& line : lines) {
            EXPECT_LE(fm.horizontalAdvance(line.trimmed()), width) << line.toStdString();
            EXPECT_FALSE(line.endsWith(QChar(0x2026))) << line.toStdString();
        }
        // The first sentence wraps at its spaces.
        const QString first = full.section('\n', 0, 0);
        int taken = 0;
        for (const QString& line : lines) {
            taken += line.size();
            if (taken >= first.size()) break;
            EXPECT_TRUE(line.endsWith(' ')) << "broken inside a word: " << line.toStdString();
        }
        // The strip holds every line, sits at the bottom, and the grid takes the rest.
        QWidget* strip = frame->filepath_strip;
        EXPECT_GE(strip->height(), 40);
        EXPECT_EQ(strip->mapTo(frame, QPoint(0, strip->height())).y(), frame->height());
        EXPECT_TRUE(strip->rect().contains(label->geometry()));
        EXPECT_GE(label->height(), fm.lineSpacing() * static_cast<int>(lines.size()));
        EXPECT_EQ(frame->treeview_widget->height() + strip->height(), frame->height());
    }
    // Wide enough for the text's two lines, the strip is 40 high again.
    ASSERT_TRUE(frame->load_file(paths.front()));
    root->resize(1400, 900);
    WrappingLabel* label = frame->filepath_label_widget;
    ASSERT_TRUE(test::pump_until([&] { return frame->filepath_strip->height() == 40; }, 30000))
        << frame->filepath_strip->height() << " high for " << label->shown_lines().join('|').toStdString();
    EXPECT_EQ(label->shown_lines(), label->text().split('\n'));
}

// The grid's cell tip goes when the row menu opens over it and on Ctrl+Z, and the selector's
// tip goes when the pointer moves from the selector onto the grid.
TEST_F(MainFrameWindow, GridAndSelectorTipsCloseAsThePointerAndMenusMove) {
    reopenable_workbook();
    build();
    auto* grid = frame->treeview_widget;
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    auto hover_cell = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(cell), QPointF(grid->viewport()->mapToGlobal(cell)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
        return frame->tooltip->tip_window && frame->tooltip->tip_window->isVisible();
    };
    auto tip_up = [&] { return frame->tooltip->tip_window && frame->tooltip->tip_window->isVisible(); };

    ASSERT_TRUE(hover_cell()) << "the cell tip shows";
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->context_menu->isVisible());
    EXPECT_FALSE(tip_up()) << "the row menu opened over the tip";
    frame->context_menu->close();

    ASSERT_TRUE(hover_cell());
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(tip_up()) << "Ctrl+Z";

    ToolTip유형설명& selector_tip = *frame->sheet_selector_tooltip;
    selector_tip.show_tip(QStringLiteral("시트 선택"), 10, 10);
    ASSERT_TRUE(selector_tip.tip_window && selector_tip.tip_window->isVisible());
    QEnterEvent enter{QPointF(cell), QPointF(cell), QPointF(grid->viewport()->mapToGlobal(cell))};
    QCoreApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_FALSE(selector_tip.tip_window && selector_tip.tip_window->isVisible()) << "the pointer is on the grid";
}

TEST_F(MainFrameWindow, LogBoxShowsEveryLineAndErrorsInRed) {
    build();
    app_logger().info(QStringLiteral("보통 줄"));
    app_logger().error(QStringLiteral("오류 줄"));
    QCoreApplication::processEvents();
    QTextDocument* doc = frame->monitoring_window->document();
    QColor info_colour, error_colour;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text() == "보통 줄") info_colour = b.begin().fragment().charFormat().foreground().color();
        if (b.text() == "오류 줄") error_colour = b.begin().fragment().charFormat().foreground().color();
    }
    EXPECT_EQ(error_colour, QColor(Qt::red));
    EXPECT_EQ(info_colour, QColor(Qt::black));
    EXPECT_TRUE(frame->monitoring_window->isReadOnly());

    // The handler leaves with the window.
    root.reset();
    app_logger().info(QStringLiteral("창이 닫힌 뒤"));
    QCoreApplication::processEvents();
}

// A type name wider than the 153-pixel log box wraps between its parts: after "●" or before its
// level, never inside a word of it; the line keeps every character, and a copy of it has no
// invisible breaks in it.
TEST_F(MainFrameWindow, LogBoxWrapsATypeNameOnlyBetweenItsParts) {
    build();
    struct Case {
        const char* line;
        std::vector<const char*> words;  // the words no line may split
    };
    const std::vector<Case> cases = {
        {"●어법2단계_Normal - 출제중(18번)", {"어법2단계", "_Normal"}},
        {"●동반의어문제1_Normal - 출제중(3)", {"동반의어문제1", "_Normal"}},
        {"●무관한문장_Hard - 출제중(12)", {"무관한문장", "_Hard"}},
        {"●실전모의고사 1회 - 3행 출제중(7)", {"실전모의고사"}},
    };
    QTextDocument* doc = frame->monitoring_window->document();
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        SCOPED_TRACE(c.line);
        app_logger().info(line);
        QCoreApplication::processEvents();
        QTextBlock block = doc->lastBlock();
        while (block.isValid() && block.text().isEmpty()) block = block.previous();
        ASSERT_TRUE(block.isValid());
        const QString shown = block.text();
        EXPECT_EQ(QString(shown).remove(kNameBreak), line) << "nothing lost";
        frame->monitoring_window->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
        QTextLayout* layout = block.layout();
        ASSERT_GT(layout->lineCount(), 1) << "the line is wider than the box";
        for (const char* word : c.words) {
            const QString w = QString::fromUtf8(word);
            const int start = shown.indexOf(w);
            ASSERT_GE(start, 0);
            for (int i = 1; i < layout->lineCount(); ++i) {
                const int at = layout->lineAt(i).textStart();
                EXPECT_FALSE(at > start && at < start + w.size()) << "a line starts inside " << word;
            }
        }
    }
    if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty())
        frame->left_frame->grab().save(dir + QStringLiteral("/log_box_type_names.png"));

    // A copy of the box's text carries the line as it was logged.
    frame->monitoring_window->selectAll();
    frame->monitoring_window->copy();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->text().contains(QString::fromUtf8(cases[0].line)));
    EXPECT_FALSE(copied->text().contains(kNameBreak));
    EXPECT_FALSE(copied->html().contains(kNameBreak));
}

TEST_F(MainFrameWindow, MenuButtonTooltipsHideAndRebind) {
    build();
    ASSERT_EQ(frame->menubutton_tooltips.size(), 6u);
    EXPECT_EQ(frame->menubutton_tooltips[4]->tip_text, QStringLiteral("'대기열'에 있는 지문으로 AI 변형문제를 제작합니다."));
    EXPECT_EQ(frame->menubutton_tooltips[0]->delay, 1000);
    frame->menubutton_tooltips[0]->show_tip("tip", 10, 10);
    frame->hide_all_menubutton_tooltips();
    for (const auto& t : frame->menubutton_tooltips) {
        EXPECT_FALSE(t->is_bound());
        EXPECT_FALSE(t->tip_window);
    }
    EXPECT_TRUE(frame->abort_button_tooltip->is_bound());  // not one of the six
    frame->rebind_all_menubutton_tooltips();
    for (const auto& t : frame->menubutton_tooltips) EXPECT_TRUE(t->is_bound());

    QLabel label;
    frame->attach_tooltip(&label, "도움말");
    ASSERT_EQ(frame->tooltips.size(), 1u);
    EXPECT_EQ(frame->tooltips[0]->delay, 500);
}

TEST_F(MainFrameWindow, AllCircledNumbersUsedShowsTheErrorBox) {
    build();
    EXPECT_EQ(frame->find_smallest_unused_number({"①", "③"}), QStringLiteral("②"));
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(frame->find_smallest_unused_number(circled_numbers), std::nullopt);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs[0].text, QStringLiteral("모든 circled numbers가 사용되었습니다."));
    QTextEdit box;
    box.setPlainText("abcde\nfghij");
    EXPECT_EQ(frame->get_char_index(&box, "2.3"), 9);
}

// Under a real display (xvfb-run with QT_QPA_PLATFORM=xcb) and SORVIK_SCREENS_DIR set, the real
// window is shown and the screen saved as main_frame.png.
TEST_F(MainFrameWindow, ScreenshotOfTheRealWindow) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    reopenable_workbook();
    build();
    root->setWindowTitle(QStringLiteral("Sorvik ") + currentappver);
    root->move(0, 0);
    app_logger().info(QStringLiteral("최근에 사용한 파일을 불러왔습니다."));
    app_logger().error(QStringLiteral("오류는 빨간색으로 표시됩니다."));
    ASSERT_TRUE(test::settle_windows());
    QDir().mkpath(dir);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_TRUE(screen.save(dir + "/main_frame.png"));
}

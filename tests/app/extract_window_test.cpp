// "Export Questions": the removal of empty sheets when the window opens, the refusals, what the
// window writes when it closes, and its buttons over the main window (the handover included).
#include "main_frame_support.h"
#include "support/event_pump.h"

#include "export/extract_selection.h"
#include "export/ui/extract_window.h"
#include "export/ui/scrollable_image_frame.h"
#include "export/ui/thumbnail_popup_window.h"
#include "shared/app_paths.h"
#include "workbook/workbook_store.h"

#include "support/libreoffice.h"
#include "support/read_only_file.h"
#include "support/screens.h"
#include "platform/docx.h"
#include "platform/zip_archive.h"

#include <pugixml.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sorvik::test {
namespace {

namespace xlsx = platform::xlsx;
using booklet::ui::ExtractWindow;

// The table row in open_standard that uses this text is the one the export tests print. It puts
// the passage, the question line and the choices into a single cell, separated by line breaks.
const QString kQuestion = QStringLiteral("First passage text.\nWhich of the following fits?\n① a\n② b\n③ c");

// A file that cannot be opened gives an empty array, not a failure. Two failed reads would
// therefore compare equal, so a before-and-after check means something only while the path exists.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of a booklet's main part, tables included.
QString document_text(const QString& docx) {
    // Both calls give something true on failure, so the || stops at the first one that fails. The
    // caller then gets an empty text, in which no marker is found.
    platform::zipio::ZipReader reader;
    std::string xml;
    if (reader.open(docx, std::int64_t{256} << 20) || reader.read("word/document.xml", std::int64_t{256} << 20, xml))
        return {};
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return {};
    QString out;
    // A blank follows each text run, so a word that Word splits over two runs comes out broken. A
    // marker searched for in the result must lie whole in one run.
    for (const pugi::xpath_node& t : doc.select_nodes("//w:t")) out += QString::fromUtf8(t.node().text().get()) + ' ';
    return out;
}

// Fixture for the tests below. Call open_workbook or open_standard first: it writes the workbook,
// builds the main window, loads the file and sets the login, and the other helpers work on that
// state.
class ExtractWindowTest : public MainFrameFixture {
protected:
    // A workbook with 대기열 and a few type sheets, opened in the main window, user logged in.
    QString open_workbook(const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
        path = home.path() + "/수업/과제.xlsx";
        make_workbook(path, sheets);
        build();
        EXPECT_TRUE(frame->load_file(path));
        // The login is set last, so a test that needs the opposite must clear it after opening the
        // workbook, as the refusal cases do.
        runtime().is_logged_in = true;
        return path;
    }
    // Of the five sheets, 빈칸추론_Hard and 연습 have no rows and are the ones an opening removes. The
    // mock-test sheet has a row whose first cell joins the passage number and the type sheet, "1
    // // 빈칸추론_Normal", so it stays.
    QString open_standard() {
        return open_workbook({{"대기열", {{"1", "First passage."}, {"2", "Second passage."}}},
                              {"빈칸추론_Normal", {{"1", "First passage.", kQuestion, "②", "E1"}}},
                              {"빈칸추론_Hard", {}},
                              {"연습", {}},
                              {"실전모의고사 1회", {{"1 // 빈칸추론_Normal", "First passage.", "Q", "①", "E"}}}});
    }
    // Reads the names from the workbook at `path` and not from the main window's selector, so it
    // shows what was really saved. A failed read is recorded as a test failure and gives an empty
    // list.
    QStringList sheet_names() {
        auto names = workbook::workbook_store().sheet_names(path);
        EXPECT_TRUE(names.ok());
        return names.ok() ? names.value() : QStringList();
    }
    // Null when the main window holds no popup, or one of another type, so the tests use it both
    // to reach the window and to check that it has gone. Fetch it again after each opening.
    ExtractWindow* window() { return dynamic_cast<ExtractWindow*>(frame->extract_popup.data()); }
    // One unbound tooltip is enough for false, so EXPECT_FALSE on this shows that at least one is
    // hidden, not that all are. An empty list counts as bound.
    bool all_tooltips_bound() {
        for (const auto& t : frame->menubutton_tooltips)
            if (!t->is_bound()) return false;
        return true;
    }
    // Keeps only the message boxes among the recorded dialogs. Save dialogs and other kinds are
    // left out, so a test that cares about those looks at `dialogs` itself.
    std::vector<ui::DialogCall> boxes_shown() {
        std::vector<ui::DialogCall> out;
        for (const auto& d : dialogs)
            if (d.kind == ui::DialogKind::Info || d.kind == ui::DialogKind::Error || d.kind == ui::DialogKind::Warning)
                out.push_back(d);
        return out;
    }
    // The cover window that "편집 옵션" of the export window opens, `cover` clicked in it.
    booklet::ui::ThumbnailPopupWindow* open_cover_window(ExtractWindow* w, const QString& cover) {
        QTest::mouseClick(w->edit_options_button, Qt::LeftButton);
        auto* covers = w->findChild<booklet::ui::ThumbnailPopupWindow*>();
        // The strip finds its buttons by the full path of the cover file, so the name is joined to
        // the covers folder first. A missing window and a missing button both end as null here and
        // share the one failure message below.
        QPushButton* button = covers ? covers->strip->button_of(QDir(bookcovers_dir()).filePath(cover)) : nullptr;
        EXPECT_NE(button, nullptr) << "the window or its cover " << cover.toStdString();
        // EXPECT_NE does not leave the function, so this return keeps the click off a null button.
        // Callers have to check the result with ASSERT_NE.
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return covers;
    }
    // "선택" in the cover window, which ticks "옵션 적용"; then 빈칸추론_Normal ticked, passage 1
    // and "편집본 추출" into `name` under the home. The booklet's path.
    QString submit_and_export(ExtractWindow* w, booklet::ui::ThumbnailPopupWindow* covers, const QString& name) {
        QTest::mouseClick(covers->submit_button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Nothing here ticks the box directly: the click on the cover window's button must have
        // done it. Without the tick the export would not be one with the chosen options.
        EXPECT_TRUE(w->applyoption_checkbox->isChecked());
        w->boxes["빈칸추론_Normal"]->setChecked(true);
        w->text_input->setPlainText("1");
        const QString out = home.path() + "/" + name;
        // Answers the save dialog that the next click opens, so it must be set before that click.
        // With no path queued the dialog counts as cancelled, as the handover test shows.
        next_paths = {out};
        QTest::mouseClick(w->submit_button, Qt::LeftButton);
        // A widget released with deleteLater waits for an event loop, and none is running in the
        // test. Delivering the deferred deletes here lets the closed window really go before the
        // caller looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
        return out;
    }
    // The workbook of the current test, set by open_workbook and read by sheet_names. It does not
    // follow a later change of runtime().excel_file.
    QString path;
};

TEST_F(ExtractWindowTest, EmptySheetsAreRemovedAtOpeningEvenWhenCancelled) {
    open_workbook({{"대기열", {}},
                   {"빈칸추론_Normal", {{"1", "p", "Q1", "②", "E1"}}},
                   {"빈칸추론_Hard", {}},
                   {"연습", {}}});
    // Goes through the main window's named action, whereas the later tests call
    // open_extract_checkbox directly. This one therefore covers the wiring of the button as well.
    frame->trigger("open_extract_checkbox");
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(sheet_names(), (QStringList{"대기열", "빈칸추론_Normal"})) << "대기열 stays even when empty";
    EXPECT_EQ(frame->sheet_selector().values(), (QStringList{"대기열", "빈칸추론_Normal"}));
    EXPECT_FALSE(all_tooltips_bound()) << "hidden while the window is open";
    EXPECT_EQ(window()->windowTitle(), "추출 유형 선택");
    EXPECT_TRUE(window()->isModal());
    EXPECT_GE(window()->minimumWidth(), 630);

    QTest::mouseClick(window()->cancel_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(window(), nullptr);
    // This member is a callable that returns the text of the open window's box. It has to be empty
    // once the window is gone, or a later call would reach a deleted widget.
    EXPECT_FALSE(frame->global_text_input_to_extract);
    EXPECT_TRUE(all_tooltips_bound());
    // The same list as before the cancel: cancelling does not bring the removed sheets back.
    EXPECT_EQ(sheet_names(), (QStringList{"대기열", "빈칸추론_Normal"}));
}

TEST_F(ExtractWindowTest, RefusalsOpenNothingAndGiveTheTooltipsBack) {
    struct Case {
        const char* what;
        // Runs after a fresh standard workbook is open and before the export window is asked for,
        // so each case spoils exactly one thing in an otherwise good state.
        std::function<void()> prepare;
        QString title;    // empty: no box at all
        QString prefix;   // the box text starts with it
    };
    const std::vector<Case> cases = {
        {"no workbook", [] { runtime().excel_file.reset(); }, "Error", "파일이 없습니다."},
        {"not logged in", [] { runtime().is_logged_in = false; }, "오류",
         "데이터가 없습니다. 메인화면에 '지문번호' 및 '지문'을 입력한 후 'Make Questions'를 클릭하여 문제를 먼저 "
         "출제하세요."},
        {"no sheet 대기열",
         [this] {
             const QString other = home.path() + "/대기열없음.xlsx";
             make_workbook(other, {{"요지_Normal", {{"1", "p", "Q"}}}});
             // Only the runtime's file changes. The main window still shows the standard workbook,
             // so the refusal has to come from looking at the file that is current now.
             runtime().excel_file = other;
         },
         "", ""},
        {"a file that is not a workbook",
         [this] {
             QFile f(path);
             // An ASSERT inside the lambda leaves only the lambda. The loop goes on, with the
             // failure already recorded.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("not a zip");
         },
         "Error", "빈 시트 삭제 중 오류가 발생했습니다: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old main window is destroyed before the runtime state it uses is reset.
        // open_standard then builds a new one, so no case sees what the case before it left
        // behind.
        root.reset();
        runtime().reset();
        open_standard();
        c.prepare();
        // Drops whatever was recorded while the workbook was opened, so the count below covers the
        // refusal alone.
        dialogs.clear();
        frame->open_extract_checkbox();
        EXPECT_EQ(window(), nullptr);
        EXPECT_TRUE(all_tooltips_bound());
        const auto shown = boxes_shown();
        if (c.title.isEmpty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            // A second box would be a failure too: a refusal reports its reason once. The ASSERT
            // also protects the access to shown[0].
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, c.title);
            EXPECT_TRUE(shown[0].text.startsWith(c.prefix)) << shown[0].text.toStdString();
        }
    }
    // Not logged in: the empty sheets went all the same.
    root.reset();
    runtime().reset();
    open_standard();
    runtime().is_logged_in = false;
    frame->open_extract_checkbox();
    // 빈칸추론_Hard and 연습 are gone although the window was refused, so the removal comes before the
    // login check. The mock-test sheet has a row and stays.
    EXPECT_EQ(sheet_names(), (QStringList{"대기열", "빈칸추론_Normal", "실전모의고사 1회"}));
}

TEST_F(ExtractWindowTest, DuringARunNothingIsRemovedOrSaved) {
    open_standard();
    const QByteArray before = bytes_of(path);
    runtime().processing_flag = true;
    frame->open_extract_checkbox();
    // Cleared before the first ASSERT, so a failure below cannot leave the flag set. The flag
    // matters only during the opening call itself.
    runtime().processing_flag = false;
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_TRUE(sheet_names().contains("연습"));
    // The window lists what the copy holds.
    EXPECT_TRUE(window()->selection().rows().contains("빈칸추론"));
    // Rows are named by type and boxes by sheet: the row 빈칸추론 holds the box 빈칸추론_Hard. That sheet
    // has no rows, yet it keeps its box because it was not removed.
    EXPECT_TRUE(window()->boxes.count("빈칸추론_Hard"));
    window()->close();
}

TEST_F(ExtractWindowTest, AWorkbookWithoutEmptySheetsIsNotRewritten) {
    open_workbook({{"대기열", {{"1", "p"}}}, {"요지_Normal", {{"1", "p", "Q", "A", "E"}}}});
    // Comparing raw bytes is stricter than comparing sheets: saving the same content again could
    // already change the zip container.
    const QByteArray before = bytes_of(path);
    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(bytes_of(path), before);
    window()->close();
}

TEST_F(ExtractWindowTest, TheGridLeavesARemovedSheetSoItsSavesCannotReachTheQueue) {
    open_standard();
    // Puts the grid on an empty sheet that the opening is about to remove, which is the state the
    // test is about.
    frame->on_sheet_select("빈칸추론_Hard");
    ASSERT_EQ(frame->get_sheetname(), "빈칸추론_Hard");
    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    window()->close();

    // The grid has to change its name and its rows together. With the queue's name but the removed
    // sheet's empty rows, the next grid save would overwrite the queue with nothing.
    EXPECT_EQ(frame->get_sheetname(), "대기열");
    ASSERT_GE(frame->treeview().row_count(), 2);
    EXPECT_EQ(frame->treeview().rows()[0].values.value(1), "First passage.");
    // A grid save now writes the queue's own rows back into the queue.
    ASSERT_TRUE(frame->save_treeview_to_excel(path, frame->get_sheetname()));
    auto rows = workbook::workbook_store().read_texts(path, "대기열");
    ASSERT_TRUE(rows.ok());
    // Guards the two indexed reads below and is itself part of the check: a queue emptied by the
    // save would stop here. Index 1 in a row is the passage, after the number at index 0.
    ASSERT_GE(rows->size(), 2);
    EXPECT_EQ((*rows)[0].value(1), "First passage.");
    EXPECT_EQ((*rows)[1].value(1), "Second passage.");
}

TEST_F(ExtractWindowTest, EveryWayOfClosingWritesTheTextAndTheBoxes) {
    const std::vector<std::pair<const char*, std::function<void(ExtractWindow*)>>> ways = {
        {"취소", [](ExtractWindow* w) { QTest::mouseClick(w->cancel_button, Qt::LeftButton); }},
        {"Escape", [](ExtractWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"the title bar", [](ExtractWindow* w) { w->close(); }},
    };
    open_standard();
    const booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    int n = 0;
    for (const auto& [what, close_it] : ways) {
        SCOPED_TRACE(what);
        frame->open_extract_checkbox();
        ExtractWindow* w = window();
        ASSERT_NE(w, nullptr);
        // Without the remember box the numbers come from 대기열.
        EXPECT_EQ(w->box_text(), "1\n2\n");
        // The counter makes each round write something new: "3\n4-1" with the box ticked, then
        // "3\n4-2" unticked, then "3\n4-3" ticked. A way of closing that saved nothing would leave
        // the previous round's values and fail.
        const QString text = QStringLiteral("3\n4-%1").arg(++n);
        w->text_input->setPlainText(text);
        ASSERT_TRUE(w->boxes.count("빈칸추론_Normal"));
        w->boxes["빈칸추론_Normal"]->setChecked(n % 2 == 1);
        close_it(w);
        QCoreApplication::processEvents();
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(QString::fromUtf8(bytes_of(files.text_input)), text);
        const auto states = booklet::EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state);
        ASSERT_TRUE(states.count("빈칸추론_Normal"));
        EXPECT_EQ(states.at("빈칸추론_Normal"), n % 2 == 1);
        EXPECT_TRUE(all_tooltips_bound());
    }
}

TEST_F(ExtractWindowTest, RememberedTextAndTheQueueButton) {
    open_standard();
    const booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    window()->remember_checkbox->setChecked(true);
    EXPECT_TRUE(frame->extract_window_remember_var);
    // Checked while the window is still open, so the tick itself must write the file; it does not
    // wait for the closing.
    EXPECT_TRUE(booklet::load_extract_window_remember_state(files.remember));
    window()->text_input->setPlainText("7\n8");
    window()->close();
    QCoreApplication::processEvents();

    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->remember_checkbox->isChecked());
    EXPECT_EQ(window()->box_text(), "7\n8");
    // The button appends the queue's numbers; "지우기" empties the box and the hint returns.
    QTest::mouseClick(window()->fetch_button, Qt::LeftButton);
    // The remembered "7\n8" has no line break at its end, so one is added before the queue's
    // numbers. Without it the 8 and the 1 would run together as 81.
    EXPECT_EQ(window()->box_text(), "7\n8\n1\n2\n");
    // The callable reads the box of the open window and gives its present text, not the text it
    // opened with.
    EXPECT_EQ(frame->global_text_input_to_extract(), "7\n8\n1\n2\n");
    QTest::mouseClick(window()->clear_button, Qt::LeftButton);
    // box_text returns the hint itself when the box is empty, so code that reads the numbers has
    // to tell the hint from real input.
    EXPECT_EQ(window()->box_text(), booklet::PASSAGE_BOX_PLACEHOLDER);
    QTest::mouseClick(window()->fetch_button, Qt::LeftButton);
    EXPECT_EQ(window()->box_text(), "1\n2\n") << "the hint is not kept as a number";
    window()->close();
}

TEST_F(ExtractWindowTest, OptionButtonsAndTheCoverWindowsEntry) {
    open_standard();
    const booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(frame->applyoption_var, "0");
    window()->applyoption_checkbox->setChecked(true);
    EXPECT_EQ(frame->applyoption_var, "1");
    EXPECT_EQ(booklet::load_applyoption_state(files.applyoption), "1");

    // "편집 옵션" opens the cover window over it; its "선택" hands the cover back and ticks
    // "옵션 적용" as a click would.
    window()->applyoption_checkbox->setChecked(false);
    QTest::mouseClick(window()->edit_options_button, Qt::LeftButton);
    auto* covers = window()->findChild<booklet::ui::ThumbnailPopupWindow*>();
    ASSERT_NE(covers, nullptr);
    QPushButton* no_cover = covers->strip->button_of(QDir(bookcovers_dir()).filePath("no cover.docx"));
    ASSERT_NE(no_cover, nullptr);
    QTest::mouseClick(no_cover, Qt::LeftButton);
    covers->week_entry->setText("5주차");
    QTest::mouseClick(covers->submit_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->book_cover_path, QDir(bookcovers_dir()).filePath("no cover.docx"));
    EXPECT_EQ(frame->text_week, "5주차");
    EXPECT_TRUE(window()->applyoption_checkbox->isChecked());
    EXPECT_EQ(frame->applyoption_var, "1");
    EXPECT_EQ(booklet::load_applyoption_state(files.applyoption), "1");
    window()->close();
    QCoreApplication::processEvents();

    // The next opening starts from the file.
    frame->applyoption_var = "0";
    frame->open_extract_checkbox();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(frame->applyoption_var, "1");
    EXPECT_TRUE(window()->applyoption_checkbox->isChecked());
    window()->close();

    // What the cover window's "선택" hands back becomes the layout fields; no cover keeps the cover.
    const QString cover = frame->book_cover_path;
    // Calls the handover directly with a hand-made record, so several fields are checked without
    // driving the cover window. Some names change on the way: two_column becomes multicol_var, and
    // week becomes text_week.
    frame->on_popup_submit({{"selected_font_for_title", "NanumBarunGothic"}, {"size_heading", 14.0},
                            {"color_num", "#112233"}, {"line_text", 1.5}, {"tagremoval_flag", 1},
                            {"last_clicked_button", "No button clicked"}, {"book_cover_path", nullptr},
                            {"two_column", 1}, {"school_grade", "학교"}, {"exam_type", "기말"}, {"week", "3주차"}});
    EXPECT_EQ(frame->selected_font_for_title, "NanumBarunGothic");
    EXPECT_EQ(frame->size_heading, 14.0);
    EXPECT_EQ(frame->color_num, "#112233");
    EXPECT_EQ(frame->line_text, 1.5);
    EXPECT_TRUE(static_cast<bool>(frame->tagremoval_flag));
    // The record's cover is null, and the path chosen earlier in this test has to survive that.
    EXPECT_EQ(frame->book_cover_path, cover);
    EXPECT_EQ(frame->multicol_var, 1);
    EXPECT_EQ(frame->text_school_grade, "학교");
    EXPECT_EQ(frame->text_exam_type, "기말");
    EXPECT_EQ(frame->text_week, "3주차");
}

TEST_F(ExtractWindowTest, ExportChecksThenTheHandover) {
    open_standard();
    const booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    // The window opens with the queue's numbers in its box, so it must be emptied before the check
    // for missing passages can be reached.
    QTest::mouseClick(w->clear_button, Qt::LeftButton);

    // Nothing to export yet: the first check.
    dialogs.clear();
    QTest::mouseClick(w->submit_button, Qt::LeftButton);
    ASSERT_EQ(boxes_shown().size(), 1u);
    EXPECT_EQ(boxes_shown()[0].title, "오류");
    EXPECT_EQ(boxes_shown()[0].text, booklet::NO_PASSAGES_TEXT);

    // A mock-test set alone with an empty box goes on to the save dialog (cancelled here).
    dialogs.clear();
    w->boxes["실전모의고사 1회"]->setChecked(true);
    w->activateWindow();
    // Qt delivers shortcuts only to the active window, so the key press below must wait until the
    // window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QCoreApplication::processEvents();
    QTest::keyClick(w->text_input, Qt::Key_Return, Qt::ControlModifier);
    // Exactly one dialog, and it is the save dialog: no message box came first. No path is queued
    // in next_paths yet, so it returns as cancelled.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, ui::DialogKind::SaveFile);
    EXPECT_EQ(window(), w) << "a cancelled save dialog leaves the window open";
    // The options and the ticked boxes are on disk although the save dialog was cancelled, so they
    // are written without waiting for a booklet.
    EXPECT_TRUE(QFileInfo::exists(app_data_file("export_options_presets_last_state.json")));
    EXPECT_TRUE(booklet::EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state).at("실전모의고사 1회"));

    // Passage numbers and a level: the booklet is written and the window goes.
    w->boxes["실전모의고사 1회"]->setChecked(false);
    w->boxes["빈칸추론_Normal"]->setChecked(true);
    w->text_input->setPlainText("1");
    const QString out = home.path() + "/booklet.docx";
    next_paths = {out};
    dialogs.clear();
    QTest::mouseClick(w->submit_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(frame->global_text_input_to_extract);
    EXPECT_TRUE(all_tooltips_bound());
    EXPECT_EQ(booklet::load_text_input(files.text_input), "1");
    // Both rows are in the saved order although only 빈칸추론 was ticked: the order covers the rows of
    // the window, not the selection.
    EXPECT_EQ(booklet::load_last_rows_order(files.rows_order),
              (QStringList{"빈칸추론", "실전모의고사 1회"}));
}

// The window's files cannot be written (a full disk, an app-data folder without write
// permission) and still hold the last selection: unticking 빈칸추론 and ticking 주제 prints 주제
// and not 빈칸추론, and each failed write is an error in the log box.
TEST_F(ExtractWindowTest, TheBookletPrintsWhatIsTickedWhenTheWindowsFilesCannotBeWritten) {
    // Root may write to a read-only file, so the locks below would have no effect for that user.
    SORVIK_AS_ORDINARY_USER();
    // Each question carries a marker word found in no other sheet. Looking for the two words in
    // the finished booklet shows which sheets were printed.
    open_workbook({{"대기열", {{"1", "First passage."}}},
                   {"빈칸추론_Normal",
                    {{"1", "First passage.", "BLANKMARK text.\nWhich of the following fits?\n① a\n② b\n③ c", "②", "E1"}}},
                   {"주제_Normal",
                    {{"1", "First passage.", "TOPICMARK text.\nWhat is the main idea?\n① a\n② b\n③ c", "①", "E2"}}}});
    const booklet::ExtractFiles files = booklet::ExtractFiles::in_app_data();
    // Saved before the window opens, so the window starts from these files: 빈칸추론 ticked and 주제
    // not. That is the opposite of what is ticked later.
    ASSERT_TRUE(booklet::EXPORT_QUESTIONS_save_last_checkbox_state(files.last_checkbox_state,
                                                                   {{"빈칸추론_Normal", true}, {"주제_Normal", false}}));
    ASSERT_TRUE(booklet::save_last_rows_order(files.rows_order, {"빈칸추론", "주제"}));
    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->boxes.count("빈칸추론_Normal") && w->boxes.count("주제_Normal"));
    ASSERT_TRUE(w->boxes["빈칸추론_Normal"]->isChecked());
    w->text_input->setPlainText("1");

    // Locked only after the window has read the files and before the boxes change. Both objects
    // live until the end of the test, which covers the export and the reading back.
    ReadOnlyFile locked_states(files.last_checkbox_state);
    ReadOnlyFile locked_rows(files.rows_order);
    ASSERT_TRUE(locked_states.made() && locked_rows.made());
    // A click goes to the widget's centre by default, and a check box reacts only on its mark and
    // label. A point near the left edge hits the mark even when the layout has stretched the box.
    QTest::mouseClick(w->boxes["빈칸추론_Normal"], Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(w->boxes["주제_Normal"], Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_FALSE(w->boxes["빈칸추론_Normal"]->isChecked());
    ASSERT_TRUE(w->boxes["주제_Normal"]->isChecked());
    const QString out = home.path() + "/booklet.docx";
    next_paths = {out};
    QTest::mouseClick(w->submit_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
    const QString body = document_text(out);
    EXPECT_TRUE(body.contains("TOPICMARK")) << body.left(400).toStdString();
    EXPECT_FALSE(body.contains("BLANKMARK")) << "the selection the files still hold";
    // Still true although the box was unticked: this shows that the lock really held, and that the
    // booklet cannot have taken its selection from a saved change.
    EXPECT_EQ(booklet::EXPORT_QUESTIONS_load_last_state(files.last_checkbox_state).at("빈칸추론_Normal"), true)
        << "the files could not change";
    const QString prefix = QStringLiteral("추출 창 설정 파일을 저장하지 못했습니다: ");
    QStringList errors;
    for (const LogRecord& r : logs->records())
        if (r.level == LogLevel::Error && r.message.startsWith(prefix)) errors << r.message;
    // The path is part of the text filtered for, so each of the two files needs its own error. Two
    // errors about the same file would not pass.
    EXPECT_FALSE(errors.filter(prefix + files.last_checkbox_state).isEmpty()) << logs->messages().join("\n").toStdString();
    EXPECT_FALSE(errors.filter(prefix + files.rows_order).isEmpty()) << logs->messages().join("\n").toStdString();
}

// A colour stored in the last state that is no colour ended the export in "An unexpected error
// occurred: not a colour": "편집 옵션" → "선택" → "편집본 추출" with "옵션 적용" gives a booklet in
// the default colour instead.
TEST_F(ExtractWindowTest, AStoredColourThatIsNoColourGivesTheDefaultColour) {
    open_standard();
    QFile last(app_data_file("export_options_presets_last_state.json"));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    // One value has the shape of a colour with wrong digits and the other has not even the shape.
    // The valid size beside them shows whether the rest of the record survives.
    last.write(R"({"color_heading": "#zzzzzz", "color_exp": "zz", "size_text": 9.0})");
    // Closing writes out the buffered text, which the window must find when it reads the file.
    last.close();
    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    auto* covers = open_cover_window(w, "no cover.docx");
    ASSERT_NE(covers, nullptr);
    dialogs.clear();
    const QString out = submit_and_export(w, covers, "booklet.docx");
    // Turns each message box into a failure that carries its title and text, so the log shows what
    // was reported and not just a wrong count.
    for (const auto& d : boxes_shown()) ADD_FAILURE() << d.title.toStdString() << ": " << d.text.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out));
    const platform::docx::Document doc = platform::docx::Document::open(out);
    // 33 55 81 in hex is the heading's default colour, and the style checked next falls back to
    // black.
    EXPECT_EQ(doc.find_style("Heading 1").color(), (platform::docx::Rgb{0x33, 0x55, 0x81}));
    EXPECT_EQ(doc.find_style("Normal_exp").color(), (platform::docx::Rgb{0, 0, 0}));
    EXPECT_EQ(doc.find_style("Normal_modified").size(), 9.0) << "the rest of the record applies";
}

// The export settings file cannot be written and still holds the last record: "편집 옵션" →
// a passage size of 11 → "선택" → "편집본 추출" with "옵션 적용" prints 11, not the file's 9, and
// the failed write is an error in the log box.
TEST_F(ExtractWindowTest, TheBookletPrintsTheChosenOptionsWhenTheirFileCannotBeWritten) {
    SORVIK_AS_ORDINARY_USER();
    open_standard();
    const QString record_file = app_data_file("export_options_presets_last_state.json");
    QFile last(record_file);
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    last.write(R"({"size_text": 9.0, "last_clicked_button": "No button clicked"})");
    last.close();
    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    // Locked before the cover window opens. A read-only file can still be read, so the stored 9
    // reaches the entry while the later write fails.
    ReadOnlyFile locked(record_file);
    ASSERT_TRUE(locked.made());
    auto* covers = open_cover_window(w, "no cover.docx");
    ASSERT_NE(covers, nullptr);
    ASSERT_EQ(covers->size_entries[2]->text().toDouble(), 9.0) << "the record is read";
    // Selecting the old text makes the typed digits replace it. Otherwise 11 would be added to the
    // 9 already in the entry.
    covers->size_entries[2]->selectAll();
    QTest::keyClicks(covers->size_entries[2], "11");
    const QString out = submit_and_export(w, covers, "booklet.docx");
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(platform::docx::Document::open(out).find_style("Normal_modified").size(), 11.0);
    // Shows that the write really failed, so the 11 in the booklet must have come from memory and
    // not from the file.
    EXPECT_EQ(bytes_of(record_file), R"({"size_text": 9.0, "last_clicked_button": "No button clicked"})")
        << "the file could not change";
    bool logged = false;
    for (const LogRecord& r : logs->records())
        logged = logged || (r.level == LogLevel::Error && r.message.startsWith("Could not save to file: "));
    EXPECT_TRUE(logged) << logs->messages().join("\n").toStdString();
}

// A teacher's path: "편집 옵션", a cover, a cover text and a larger passage size, "선택", then
// "편집본 추출": the booklet starts with that cover showing the text, in the chosen size.
TEST_F(ExtractWindowTest, TheCoverWindowsChoicesReachTheBooklet) {
    SORVIK_NEED_LIBREOFFICE();
    open_standard();
    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    auto* covers = open_cover_window(w, "default_bookcover01.docx");
    ASSERT_NE(covers, nullptr);
    // Typed on the chosen cover and looked for again on page 1 of the PDF, which shows that the
    // text reaches the printed page and not only the settings.
    covers->school_grade_entry->setText(QStringLiteral("2026 한빛고 2학년 1학기"));
    covers->size_entries[2]->selectAll();
    QTest::keyClicks(covers->size_entries[2], "11");
    const QString out = submit_and_export(w, covers, "표지 숙제.docx");
    ASSERT_TRUE(QFileInfo::exists(out));

    bool ok = false;
    QString error;
    // Read with python-docx and not with the program's own reader, so a mistake shared by writer
    // and reader cannot hide. The size prints in points as a decimal, hence "11.0".
    const QString size = run_system_python(
        "import docx, sys\nd = docx.Document(sys.argv[1])\nprint(d.styles['Normal_modified'].font.size.pt)\n", {out},
        &ok, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(size.trimmed(), "11.0");

    const QString pdf_dir = home.path() + "/pdf";
    QDir().mkpath(pdf_dir);
    const Conversion pdf = convert_with_libreoffice(out, pdf_dir);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    QProcess first;
    // The options limit the output to the first page, and the final "-" sends it to standard
    // output. Text on a later page could not pass for the cover.
    first.start("pdftotext", {"-f", "1", "-l", "1", "-enc", "UTF-8", pdf.output_path, "-"});
    ASSERT_TRUE(first.waitForFinished(60000));
    const QString page1 = QString::fromUtf8(first.readAllStandardOutput());
    // pdftotext sets blanks between digits and Hangul: compare without them.
    EXPECT_TRUE(QString(page1).remove(' ').contains(QStringLiteral("2026한빛고2학년1학기"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("ENGLISH READING"))) << "the chosen cover is page 1";
    // The picture is an extra for a person to look at: it is made only when the variable names a
    // folder, and its result is not checked.
    if (const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR"); !dir.isEmpty()) {
        QProcess ppm;
        ppm.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf.output_path,
                               QDir(dir).filePath("booklet_cover_page1")});
        ppm.waitForFinished(60000);
    }
}

}  // namespace
}  // namespace sorvik::test

// ---- a real window under Xvfb, for a person to look at ----

namespace sorvik::test {
namespace {

// Deriving from the fixture gives this class its helpers but does not run the tests above again,
// as TEST_F ties a test to the one class it names.
class ExtractWindowScreens : public ExtractWindowTest {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so the screen requirement is dealt with before any window
        // is prepared.
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        ExtractWindowTest::SetUp();
        QDir().mkpath(dir);
    }
    QString dir;
};

TEST_F(ExtractWindowScreens, ExportFromTheWindow) {
    // A few type sheets with the rows of the booklet fixture, and two sheets left empty.
    auto fixture = workbook::workbook_store().read_copy(SORVIK_TEST_DATA_DIR "/export/data/booklet_workbook.xlsx");
    ASSERT_TRUE(fixture.ok());
    std::vector<std::pair<QString, std::vector<QStringList>>> sheets;
    for (const QString& name : {QStringLiteral("대기열"), QStringLiteral("빈칸추론_Normal"), QStringLiteral("빈칸추론_Hard"),
                                QStringLiteral("순서_Normal"), QStringLiteral("어휘1단계_Normal"),
                                QStringLiteral("내용일치(한)_Normal")}) {
        // indexOf gives -1 for a missing name, which becomes a huge number in the cast. The ASSERT
        // below then fails with the name instead of letting the index run outside the list.
        const auto i = static_cast<size_t>(fixture->sheet_names.indexOf(name));
        ASSERT_LT(i, fixture->sheets.size()) << name.toStdString();
        std::vector<QStringList> rows;
        for (const auto& r : workbook::texts_of(fixture->sheets[i]).dense()) rows.push_back(r);
        sheets.push_back({name, rows});
    }
    // The two sheets without rows. 요지_Hard has a type sheet's name and 메모 has not; the first is
    // checked below to be gone after the opening.
    sheets.push_back({"요지_Hard", {}});
    sheets.push_back({"메모", {}});
    open_workbook(sheets);
    root->move(0, 0);

    frame->open_extract_checkbox();
    ExtractWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(sheet_names().contains("요지_Hard"));
    // The picture is taken from the screen, so the window must be on it first. The later
    // settle_windows call comes after the last change to the window and before the grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->move(240, 40);
    for (const QString& key : {QStringLiteral("빈칸추론_Normal"), QStringLiteral("빈칸추론_Hard"),
                               QStringLiteral("순서_Normal"), QStringLiteral("내용일치(한)_Normal")}) {
        ASSERT_TRUE(w->boxes.count(key)) << key.toStdString();
        w->boxes[key]->setChecked(true);
    }
    // Moves the row one place up, so the picture shows an order that the user has changed. The box
    // is then looked up by its key again and not through a pointer kept from before the move.
    w->move_row(w->selection().rows().indexOf("내용일치(한)"), -1);
    w->boxes["내용일치(한)_Normal"]->setChecked(true);
    w->preset_name_entry->setText("내신 기본");
    ASSERT_TRUE(settle_windows());
    const QRect g = w->frameGeometry();
    // Window id 0 means the whole screen, cut to the frame's rectangle, so the title bar is in the
    // picture too. Anything lying over the window would be as well.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
    ASSERT_TRUE(shot.save(QDir(dir).filePath("extract_window.png")));

    const QString out = home.path() + "/내신 숙제.docx";
    next_paths = {out};
    QTest::mouseClick(w->submit_button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
    EXPECT_EQ(window(), nullptr);

    const QString pdf_dir = home.path() + "/pdf";
    QDir().mkpath(pdf_dir);
    const Conversion pdf = convert_with_libreoffice(out, pdf_dir);
    ASSERT_TRUE(pdf.ok) << pdf.error.toStdString();
    QProcess ppm;
    ppm.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf.output_path,
                           QDir(dir).filePath("booklet_page1")});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    // A finished process may still have failed, so the exit code is checked apart from the wait.
    // With -singlefile, pdftoppm adds only ".png" to the name given, which is the file looked for
    // next.
    EXPECT_EQ(ppm.exitCode(), 0) << ppm.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath("booklet_page1.png")));
    const QString text = pdf_text(pdf.output_path);
    EXPECT_TRUE(text.contains("빈칸추론")) << text.left(400).toStdString();
}

}  // namespace
}  // namespace sorvik::test

// The manual placement windows as a teacher uses them: the selection list of a type's passages
// and the placement window of one passage, driven with QTest over a real workbook, the boxes
// answered by the dialog seam; in mock-test mode over a real composer.
#include "options/manual_placement.h"
#include "support/event_pump.h"
#include "options/ui/manual_mocktest_popup.h"
#include "options/ui/manual_placement_popup.h"

#include "shared/constants.h"
#include "shared/ui/dialogs.h"
#include "support/temp_home.h"
#include "support/widget_picks.h"
#include "support/workbook_files.h"
#include "workbook/ui/clipboard_keys.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "option_windows_support.h"
#include "support/screens.h"

using namespace sorvik;
using namespace sorvik::options;

namespace {

using Frame = test::RecordingFrame;

// The passage has a blank line of its own on purpose. A saved summary is joined to it by another
// blank line, so cutting the stored text at the first one would lose "Second paragraph." from the
// passage box.
const QString kSummaryPassage = QStringLiteral("First paragraph.\n\nSecond paragraph.");

// Each test puts marks into frame.texts or starts without any, opens the list with open_list(),
// opens a row's placement window with press_manual(), works it by key and mouse events, and calls
// settle() before checking what closing the window changed. What was stored is read from
// frame.texts, what was warned from boxes.
class PlacementWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Every dialog is answered at once with a yes and noted as "title | text", so no modal box
        // stops a test and its wording can be compared as one string.
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            boxes.push_back(c.title + " | " + c.text);
            ui::DialogAnswer a;
            a.choice = true;
            return a;
        });
        // The number "13 " keeps a trailing space in the sheet while the tests ask for "13"; the
        // passage is found only if the lookup trims the cell.
        test::make_workbook(path(), {{"대기열",
                                      {{"12", "Passage twelve."},
                                       {"13 ", "Passage thirteen."},
                                       {"20", kSummaryPassage}}},
                                     {"빈칸추론_Normal", {}}});
    }
    void TearDown() override {
        // The list was given the address of frame, so it goes here, while the members still exist.
        // If it is already gone the QPointer is null and the delete does nothing. The responder is
        // cleared next because its lambda captures this fixture.
        delete list.data();
        ui::set_dialog_responder({});
    }
    QString path() const { return home.path() + "/수업.xlsx"; }

    // The ids are one per line, as typed into a text box. The fixture keeps only the latest list,
    // so a test that opens a second one deletes the first beforehand; otherwise TearDown could no
    // longer reach it.
    ManualQuestionPopup문제선택* open_list(const QString& type, const QString& ids) {
        ManualSelectionArgs a;
        a.excel_file = path();
        a.default_font = "Arial";
        a.passage_ids = ids;
        a.유형 = type;
        a.난이도 = "Hard";
        list = new ManualQuestionPopup문제선택(a, &frame);
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.data()));
        return list.data();
    }

    // The row's "수동출제" clicked: the placement window that opens over the list.
    ManualPlacementPopup* press_manual(int row) {
        // Rows count from 1: with the ids "12", "13", "99", row 2 is passage 13.
        QTest::mouseClick(list->manual_button(row), Qt::LeftButton);
        QCoreApplication::processEvents();
        // EXPECT and not ASSERT, since an ASSERT returns without a value and this function has to
        // return a pointer. On failure the caller gets null.
        EXPECT_TRUE(list->placement);
        if (list->placement) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list->placement.data()));
        }
        return list->placement.data();
    }

    // Lets a closed window really go. processEvents() alone does not run deleteLater() requests
    // made outside a running event loop, so they are sent by name first. A raw window pointer
    // taken before this call must not be used after it; take a new one from press_manual().
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The passage box's whole text marked as the blank, typed at both ends.
    static void mark_all(QPlainTextEdit* box) {
        // Ctrl+Home and Ctrl+End go to the ends of the whole document, not of the line, so a
        // passage of several lines is also enclosed completely. "Passage twelve." becomes
        // "[[Passage twelve.]]".
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(box, "[[");
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box, "]]");
    }

    QString status(int row) const { return list->status_label(row)->text(); }
    // A label without the "manual" property gives an invalid QVariant, which also reads as false.
    bool red(int row) const { return list->status_label(row)->property("manual").toBool(); }

    test::TempHome home;
    Frame frame;
    // Only watches the list and does not own it; TearDown deletes it.
    QPointer<ManualQuestionPopup문제선택> list;
    std::vector<QString> boxes;
};

TEST_F(PlacementWindows, TheListMarksAPassageAndShowsItsState) {
    // Stored before the list is built, so row 2 has to show the mark from its first display. The
    // list-mode key is the number and the type, without the level.
    frame.texts["13 // 빈칸추론"] = "Passage [[thirteen]].";
    ManualQuestionPopup문제선택* l = open_list("빈칸추론", "12 \n\n13\n99\n");
    EXPECT_EQ(l->windowTitle(), "수동으로 출제할 문제 선택");
    EXPECT_EQ(l->minimumSize(), QSize(580, 400));
    EXPECT_EQ(l->size(), QSize(580, 400));
    // Lines trimmed and blank ones skipped, as the run reads the box.
    EXPECT_EQ(l->passage_ids(), (QStringList{"12", "13", "99"}));
    EXPECT_EQ(status(1), "자동");
    EXPECT_FALSE(red(1));
    EXPECT_EQ(status(2), "수동");
    EXPECT_TRUE(red(2));

    // Row 1: the passage of "대기열", level "Normal" whatever the list was given.
    ManualPlacementPopup* w = press_manual(1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "수동출제할 지문 수정");
    EXPECT_EQ(w->minimumSize(), QSize(650, 400));
    EXPECT_EQ(w->row_field->text(), "1");
    EXPECT_EQ(w->passage_id_field->text(), "12");
    EXPECT_EQ(w->type_field->text(), "빈칸추론");
    EXPECT_EQ(w->level_field->text(), "Normal");
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage twelve.");
    EXPECT_EQ(w->instruction->text(), "빈칸으로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)");
    EXPECT_FALSE(w->passage_box->isReadOnly());
    EXPECT_FALSE(w->summary_box);

    // Unmarked: the warning, the window stays, nothing stored.
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "경고 | 빈칸으로 출제할 부분을 [[  ]]로 표시하세요.");
    EXPECT_TRUE(w->isVisible());
    // Checked with count() because operator[] would add the missing key with an empty text, and
    // the later check that texts is empty would then fail.
    EXPECT_EQ(frame.texts.count("12 // 빈칸추론"), 0u);

    mark_all(w->passage_box);
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    // The placement pointer clears and the row's status is renewed only once the closed window has
    // been dealt with, so both are checked after this.
    settle();
    EXPECT_FALSE(l->placement);
    EXPECT_EQ(frame.texts["12 // 빈칸추론"], "[[Passage twelve.]]");
    EXPECT_EQ(status(1), "수동");
    EXPECT_TRUE(red(1));

    // Reopened: the mark, not the passage; "원래 지문 복원" takes it back at once, "닫기" shows it.
    w = press_manual(1);
    EXPECT_EQ(w->passage_box->toPlainText(), "[[Passage twelve.]]");
    QTest::mouseClick(w->restore_button, Qt::LeftButton);
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage twelve.");
    EXPECT_EQ(frame.texts.count("12 // 빈칸추론"), 0u);
    EXPECT_EQ(status(1), "수동");  // until the window goes
    QTest::mouseClick(w->close_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(status(1), "자동");

    // The same through the window's close box.
    w = press_manual(2);
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage [[thirteen]].");
    QTest::mouseClick(w->restore_button, Qt::LeftButton);
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage thirteen.");  // "13 " in the sheet
    w->close();
    settle();
    EXPECT_EQ(status(2), "자동");
    EXPECT_TRUE(frame.texts.empty());

    // A number "대기열" lacks: an empty box, which 빈칸추론 refuses.
    w = press_manual(3);
    EXPECT_EQ(w->passage_box->toPlainText(), "");
    // The warning of row 1 is still recorded; without clearing, the comparison below would see two
    // entries.
    boxes.clear();
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<QString>{"경고 | 빈칸으로 출제할 부분을 [[  ]]로 표시하세요."});
    // Escape is "닫기".
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(l->placement);

    // "기본값 복원" only closes the list; the marks stay.
    frame.texts["12 // 빈칸추론"] = "kept";
    QTest::mouseClick(l->restore_button, Qt::LeftButton);
    settle();
    // The list is still used after settle(), so this holds only while its button hides the window
    // without deleting it.
    EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(frame.texts["12 // 빈칸추론"], "kept");
}

TEST_F(PlacementWindows, ModReturnConfirmsWithoutALineBreakAndEmptyComposingTextIsSaved) {
    open_list("영작1", "12");
    ManualPlacementPopup* w = press_manual(1);
    EXPECT_EQ(w->instruction->text(),
              "영작 문제로 출제할 부분을 [[   ]]로 표시하세요. (대괄호 2개씩)\n(영작1은 단어 배열식입니다.)");
    w->passage_box->setFocus();
    w->passage_box->selectAll();
    QTest::keyClick(w->passage_box, Qt::Key_Delete);
    QTest::keyClick(w->passage_box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(list->placement);
    // The count comes first because operator[] on a missing key also yields "", and the next check
    // would pass with nothing saved.
    ASSERT_EQ(frame.texts.count("12 // 영작1"), 1u);
    EXPECT_EQ(frame.texts["12 // 영작1"], "");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(status(1), "수동");

    // 순서: the count of "//" decides; Mod-Return adds no line break either way.
    delete list.data();
    open_list("순서", "12");
    w = press_manual(1);
    w->passage_box->setFocus();
    QTest::keyClick(w->passage_box, Qt::Key_End, Qt::ControlModifier);
    // This leaves two "//" in the text, one below the three or four that 순서 accepts, so the
    // confirmation is refused and the window stays open with its text.
    QTest::keyClicks(w->passage_box, " a // b // c");
    QTest::keyClick(w->passage_box, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "경고 | " + placement_kind("순서")->warning);
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage twelve. a // b // c");
    // "///" counts as one "//", since matches do not overlap. Two and one make three, the smallest
    // number accepted.
    QTest::keyClicks(w->passage_box, " ///");
    QTest::keyClick(w->passage_box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(frame.texts["12 // 순서"], "Passage twelve. a // b // c ///");
}

TEST_F(PlacementWindows, SummaryPassageReadOnlyPlaceholderWarnsAndAReopenedMarkComesBackWhole) {
    open_list("요약", "20");
    ManualPlacementPopup* w = press_manual(1);
    ASSERT_TRUE(w->summary_box);
    EXPECT_TRUE(w->passage_box->isReadOnly());
    EXPECT_EQ(w->passage_box->toPlainText(), kSummaryPassage);
    EXPECT_EQ(w->summary_box->placeholderText(), SUMMARY_PLACEHOLDER);
    // The placeholder is not part of toPlainText(), so although it contains "[[" and "]]" the
    // check sees an empty summary.
    EXPECT_EQ(w->summary_box->toPlainText(), "");

    // The untouched summary box fails the check.
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<QString>{"경고 | 아래 창에 요약문을 입력하고, 빈칸으로 출제할 단어 2개를 [[  ]]로 표시하세요."});

    // A summary of two lines, the second holding the marks.
    w->summary_box->setFocus();
    QTest::keyClicks(w->summary_box, "Both parts");
    // A plain Return breaks the line in the summary box; only Return with Ctrl confirms.
    QTest::keyClick(w->summary_box, Qt::Key_Return);
    QTest::keyClicks(w->summary_box, "show [[growth]] and [[change]].");
    QTest::keyClick(w->summary_box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    // The stored form is the passage, a blank line and the summary. Here it holds two blank lines,
    // and reopening must split at the second to give both boxes back.
    const QString saved = kSummaryPassage + "\n\nBoth parts\nshow [[growth]] and [[change]].";
    EXPECT_EQ(frame.texts["20 // 요약"], saved);

    // Reopened: the two boxes as written; "확인" stores the same text again.
    w = press_manual(1);
    EXPECT_EQ(w->passage_box->toPlainText(), kSummaryPassage);
    EXPECT_EQ(w->summary_box->toPlainText(), "Both parts\nshow [[growth]] and [[change]].");
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    settle();
    EXPECT_EQ(frame.texts["20 // 요약"], saved);

    // "원래 지문 복원": the passage again, the summary box back to its placeholder.
    w = press_manual(1);
    QTest::mouseClick(w->restore_button, Qt::LeftButton);
    EXPECT_EQ(w->passage_box->toPlainText(), kSummaryPassage);
    EXPECT_EQ(w->summary_box->toPlainText(), "");
    // Checked without closing the window: restoring drops the stored mark immediately.
    EXPECT_TRUE(frame.texts.empty());
}

TEST_F(PlacementWindows, MockTestModeRefreshesTheComposerOnEveryWayOut) {
    // The composer is told whether a mark exists by a lambda that looks into frame.texts at the
    // time of asking, so a status label is right only if it is refreshed after the texts change.
    const ManualMocktestContext ctx =
        test::composer_context(path(), 2, [this](const QString& k) { return frame.texts.count(k) > 0; });
    ManualMocktestPopup composer(ctx, nullptr);
    composer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer));
    auto* type = test::nth_visible<QComboBox>(&composer, "type", 2);
    auto* level = test::nth_visible<QComboBox>(&composer, "level", 2);
    test::choose_with_keys(type, "빈칸추론");
    test::choose_with_keys(level, "Hard");
    auto row_status = [&] { return test::nth_visible<QLabel>(&composer, "status", 2)->text(); };
    // open() below has row 2 and passage "13" written in, so the composer's row must really hold
    // that passage.
    ASSERT_EQ(composer.row_passage(2), "13");

    auto open = [&] {
        ManualPlacementArgs a;
        a.parent = &composer;
        a.excel_file = path();
        a.row_idx = 2;
        a.수동출제할지문번호 = "13";
        a.유형 = "빈칸추론";
        a.난이도 = "Hard";
        a.mode = MODE_실모;
        a.manual_edited_texts = &frame.texts;
        a.manual_mocktest_popup = &composer;
        // The callback holds the composer through a QPointer, so a save after the composer is gone
        // still stores the text and skips the label.
        QPointer<ManualMocktestPopup> c(&composer);
        // The text is stored before the label is refreshed. In the other order the label would ask
        // about a key not yet there and stay at "자동".
        a.save_callback = [this, c](int row, const QString& id, const QString& t, const QString& lv, const QString& text) {
            frame.save_manual_placement_text실모(row, id, t, lv, text);
            if (c) c->update_current_status_label수동실모(std::nullopt, manual_text_key_실모(id, t, lv));
        };
        auto* w = new ManualPlacementPopup(a);
        // No list owns this window, so closing it must delete it. The QPointer returned below then
        // turns null after settle(), which the test checks.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return QPointer<ManualPlacementPopup>(w);
    };
    QPointer<ManualPlacementPopup> w = open();
    // In mock-test mode the level belongs to the key, so one passage and type can hold a separate
    // mark for each level.
    EXPECT_EQ(w->key(), "13 // 빈칸추론_Hard");
    EXPECT_EQ(w->level_field->text(), "Hard");
    EXPECT_EQ(w->passage_box->toPlainText(), "Passage thirteen.");
    mark_all(w->passage_box);
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(frame.texts["13 // 빈칸추론_Hard"], "[[Passage thirteen.]]");
    EXPECT_EQ(row_status(), "수동");

    // The list-mode key of the same passage is another mark.
    w = open();
    EXPECT_EQ(w->passage_box->toPlainText(), "[[Passage thirteen.]]");
    QTest::mouseClick(w->restore_button, Qt::LeftButton);
    w->close();  // the close box
    settle();
    EXPECT_TRUE(frame.texts.empty());
    EXPECT_EQ(row_status(), "자동");
}

// On macOS every text box of the windows redoes on Control-Shift-Z (the platform is given, so
// this runs anywhere); elsewhere the boxes keep their own keys.
TEST_F(PlacementWindows, EveryBoxGetsTheClipboardKeysUnderMacOS) {
    // Tells whether the shortcut redoes. setPlainText() resets the undo history, "x" is typed and
    // undone, leaving "", and a redo brings "x" back. Qt calls the Mac's Control key Meta, hence
    // MetaModifier. The event carries no text, so the key itself cannot insert a character and be
    // taken for a redo.
    auto redoes = [](QPlainTextEdit* box) {
        box->setFocus();
        box->setPlainText("");
        QTest::keyClicks(box, "x");
        box->undo();
        const QString before = box->toPlainText();
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Z, QString(), Qt::MetaModifier | Qt::ShiftModifier);
        return box->toPlainText() != before;
    };
    // Two types cover both layouts. With the summary type the keys are tried in the summary box,
    // as the passage box is read-only there and could not take the "x".
    for (const QString& type : {QStringLiteral("빈칸추론"), SUMMARY_TYPE}) {
        for (const auto platform : {workbook::ClipboardPlatform::MacOS, workbook::ClipboardPlatform::Other}) {
            ManualPlacementArgs a;
            a.excel_file = path();
            a.row_idx = 1;
            a.수동출제할지문번호 = "12";
            a.유형 = type;
            a.mode = MODE_일반;
            ManualPlacementPopup w(a, platform);
            w.show();
            const bool mac = platform == workbook::ClipboardPlatform::MacOS;
            EXPECT_EQ(redoes(type == SUMMARY_TYPE ? w.summary_box : w.passage_box), mac) << type.toStdString();
            // Counts the helper objects on each box, the read-only passage box included, which the
            // key test above does not reach. Exactly one is expected per box, so installing it
            // twice fails too.
            for (QPlainTextEdit* box : w.findChildren<QPlainTextEdit*>())
                EXPECT_EQ(box->findChildren<workbook::ui::TextBoxClipboard*>().size(), mac ? 1 : 0)
                    << type.toStdString() << " " << box->objectName().toStdString();
        }
    }
}

}  // namespace

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR) ----

namespace {

TEST_F(PlacementWindows, Screenshots) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    QDir().mkpath(dir);
    // A failed ASSERT leaves only this lambda, so the test goes on to the remaining pictures.
    auto shoot = [&](QWidget* w, const QString& name) {
        ASSERT_TRUE(sorvik::test::settle_windows());
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(name))) << name.toStdString();
    };
    // Gives the list picture one marked row among unmarked ones, and the window opened from row 2
    // a passage with its blank.
    frame.texts["13 // 빈칸추론"] = "Passage [[thirteen]].";
    open_list("빈칸추론", "12\n13\n20\n21\n22\n23\n24\n25\n26\n27\n28\n29");
    shoot(list, "manual_selection_list.png");
    ManualPlacementPopup* w = press_manual(2);
    shoot(w, "manual_placement_blank.png");
    w->close();
    settle();
    delete list.data();

    // Two marked words are needed: a stored text with only one is not split, and would go whole
    // into the passage box.
    frame.texts["20 // 요약"] = kSummaryPassage + "\n\nThe two parts show [[growth]] and [[change]].";
    // Row 1 is the marked passage and row 2 an unmarked one, which gives the picture of the empty
    // summary box with its placeholder.
    open_list("요약", "20\n12");
    w = press_manual(1);
    shoot(w, "manual_placement_summary.png");
    w->close();
    settle();
    w = press_manual(2);
    shoot(w, "manual_placement_summary_placeholder.png");
    w->close();
    settle();
    delete list.data();

    // The longest instruction, two lines that wrap.
    open_list("어휘3단계", "12");
    shoot(press_manual(1), "manual_placement_vocabulary.png");
}

}  // namespace

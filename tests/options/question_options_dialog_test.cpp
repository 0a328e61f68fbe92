// The per-type option dialogs as a teacher uses them: entries typed, buttons clicked and keys
// pressed through QTest, the boxes answered by the dialog seam, the option file read back.
#include "options/question_options.h"
#include "support/event_pump.h"
#include "options/ui/question_options_dialog.h"

#include "shared/ui/dialogs.h"
#include "support/paste_checks.h"
#include "support/python_peer.h"
#include "support/temp_home.h"
#include "support/widget_picks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "option_windows_support.h"

#include <memory>

using namespace sorvik;
using namespace sorvik::options;
using ojson = nlohmann::ordered_json;

namespace {

using RecordingFrame = test::RecordingFrame;

// Drives real option dialogs on screen against an option file under a temporary home. A test may
// seed the file with write_file(), then goes through open(), retyped entries and click(), and at
// the end reads closed(), boxes and file() to see what the user would have been left with.
// Warnings never need a person: the responder notes each as "title | text" in boxes, and these
// pile up until a test clears them. Requests for other windows end in frame, whose address every
// dialog is given.
class OptionDialogWindows : public ::testing::Test {
protected:
    // The responder captures this fixture by pointer, so it may only be installed while the
    // fixture lives; TearDown() takes it out again.
    void SetUp() override {
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            boxes.push_back(c.title + " | " + c.text);
            return ui::DialogAnswer{};
        });
    }
    // The dialog goes first, while frame and the responder it may still use exist. A test that has
    // deleted its dialog leaves the QPointer null, and deleting null does nothing.
    void TearDown() override {
        delete dialog.data();
        ui::set_dialog_responder({});
    }

    // Shows a dialog built by `make` and waits until it has the focus.
    QuestionOptionsDialog* open(QuestionOptionsDialog* d) {
        // Only the newest dialog is tracked, so closed() and TearDown() speak of the last one
        // opened. A test that opens several has to be done with each before the next.
        dialog = d;
        d->show();
        d->activateWindow();
        // The checks on leaving an entry hang on real focus changes, which need an active window.
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that returns
        // a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        return d;
    }


    void click(QAbstractButton* b) {
        // A null button ends only this helper, not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Accepts both ends a dialog can have: destroyed, which nulls the QPointer, or merely hidden.
    // Pending events run first so that a close still in the queue counts.
    bool closed() {
        QCoreApplication::processEvents();
        return !dialog || !dialog->isVisible();
    }

    // A file that cannot be opened gives JSON null, which is how tests recognise that nothing was
    // saved. Text that does not parse gives nlohmann's discarded value instead of throwing, and
    // that is not null, so a corrupt file cannot pass for a missing one.
    ojson file() const {
        QFile f(make_questions_options_file());
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        return ojson::parse(f.readAll().toStdString(), nullptr, false);
    }
    // For comparisons where spacing and escapes matter, which file() loses by parsing.
    QByteArray file_bytes() const {
        QFile f(make_questions_options_file());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    void write_file(const ojson& o) {
        // QFile creates a file but not its folders, and the temporary home may not have this one
        // yet.
        QDir().mkpath(QFileInfo(make_questions_options_file()).absolutePath());
        QFile f(make_questions_options_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(option_file_bytes(o));
    }

    // Order is normal min, normal max, hard min, hard max. Call it only for a dialog with ranges:
    // one without, such as 요지, has null entries, and this would dereference them.
    static QStringList shown(const QuestionOptionsDialog* d) {
        return {d->normal_min_entry->text(), d->normal_max_entry->text(), d->hard_min_entry->text(),
                d->hard_max_entry->text()};
    }

    // Declared first, hence destroyed last: the home outlasts the other members.
    test::TempHome home;
    std::vector<QString> boxes;
    QPointer<QuestionOptionsDialog> dialog;
    RecordingFrame frame;
};

TEST_F(OptionDialogWindows, InferenceWithoutFileShowsDefaultsAndSavesItsFiveKeys) {
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    EXPECT_EQ(d->windowTitle(), "추론 옵션");
    EXPECT_EQ(d->size(), QSize(450, 350));
    EXPECT_EQ(d->minimumSize(), QSize(450, 350));
    EXPECT_EQ(shown(d), (QStringList{"10", "15", "17", "22"}));
    ASSERT_TRUE(d->mode1_button);
    EXPECT_EQ(d->mode1_button->text(), "정답 1개");
    EXPECT_TRUE(d->mode1_button->isChecked());
    EXPECT_FALSE(d->manual_button);
    click(d->confirm_button);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(closed());
    const ojson doc = file();
    // Range values are stored as the text typed, the mode as a number; "1" in place of 1 would
    // fail here.
    EXPECT_EQ(doc, ojson::parse(R"({"추론normal_min_val": "10", "추론normal_max_val": "15", "추론hard_min_val": "17",
                                    "추론hard_max_val": "22", "추론mode": 1})"));
}

TEST_F(OptionDialogWindows, BlankSaveKeepsOtherTypesKeysInPlace) {
    // None of these keys belongs to 빈칸추론, so the dialog has to fall back to its own defaults and
    // leave all three alone.
    write_file(ojson::parse(R"({"내용일치normal_min_val": "12", "내용일치mode": 2, "요지mode": 2})"));
    auto* d = open(new QuestionOptions빈칸추론(nullptr, QApplication::font().family(), "/w.xlsx", &frame));
    EXPECT_EQ(shown(d), (QStringList{"1", "4", "5", "10"}));
    click(d->mode2_button);
    click(d->confirm_button);
    EXPECT_TRUE(closed());
    // ordered_json keeps objects as a sequence, so this equality covers key order too: the old
    // keys stay in front and the five new ones follow.
    EXPECT_EQ(file(), ojson::parse(R"({"내용일치normal_min_val": "12", "내용일치mode": 2, "요지mode": 2,
        "빈칸추론normal_min_val": "1", "빈칸추론normal_max_val": "4", "빈칸추론hard_min_val": "5",
        "빈칸추론hard_max_val": "10", "빈칸추론mode": 2})"));
    // Written as Python's json module writes the same object.
    EXPECT_EQ(file_bytes(), test::python_json_dumps(file_bytes()));
}

TEST_F(OptionDialogWindows, LeavingAMaxBelowItsMinRaisesIt) {
    auto* d = open(new QuestionOptions추론불가(nullptr, QApplication::font().family(), &frame));
    // The min goes first because leaving it checks nothing. With 20 in place, the 15 typed next is
    // below it, and only the Tab out of the max entry brings the warning.
    test::retype(d->hard_min_entry, "20");
    test::retype(d->hard_max_entry, "15");
    QTest::keyClick(d->hard_max_entry, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "경고 | 우측 값이 좌측 값보다 작습니다. 우측 값을 20으로 설정합니다.");
    EXPECT_EQ(d->hard_max_entry->text(), "20");
    // Leaving a min entry checks nothing.
    test::retype(d->normal_min_entry, "30");
    // The row now reads 30 to 15, which is wrong, yet no box appears: the user is on the way to
    // the max entry and may be about to correct it, as the 40 below does.
    QTest::keyClick(d->normal_min_entry, Qt::Key_Tab);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), d->normal_max_entry);
    test::retype(d->normal_max_entry, "40");
    click(d->confirm_button);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(closed());
    EXPECT_EQ(file()["추론불가normal_min_val"], "30");
    EXPECT_EQ(file()["추론불가hard_min_val"], "20");
    EXPECT_EQ(file()["추론불가hard_max_val"], "20");
}

// The focus leaving for another window (a message box, another program) checks nothing.
TEST_F(OptionDialogWindows, FocusLeavingTheDialogChecksNothing) {
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    // 1 is below the default hard min of 17, so a check at any moment would show a box.
    test::retype(d->hard_max_entry, "1");
    QWidget other;
    auto* field = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Focus has to land in a field of the other window, so that the max entry really loses it.
    field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
    // Back in the dialog, Tab from the max entry checks its row.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    d->hard_max_entry->setFocus();
    QTest::keyClick(d->hard_max_entry, Qt::Key_Tab);
    // The bad value was still there and is reported once, now that the focus moves within the
    // dialog. The 17 is the untouched hard min.
    EXPECT_EQ(boxes, std::vector<QString>{"경고 | 우측 값이 좌측 값보다 작습니다. 우측 값을 17으로 설정합니다."});
}

TEST_F(OptionDialogWindows, ConfirmFromAMaxEntryWarnsOncePerRowAndSavesOnTheSecondPress) {
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    test::retype(d->normal_min_entry, "15");
    test::retype(d->normal_max_entry, "12");
    // Were the click to take the focus, leaving the entry would warn and the confirm check would
    // follow; the test wants exactly one box for the row.
    click(d->confirm_button);  // the focus stays in the max entry
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "경고 | 우측 값이 좌측 값보다 작습니다. 우측 값을 15으로 설정합니다.");
    EXPECT_EQ(d->normal_max_entry->text(), "15");
    EXPECT_FALSE(closed());
    // A corrected value is not saved on the same press. The user sees 15 to 15 first, and the
    // second press finds the row valid and writes it.
    EXPECT_TRUE(file().is_null());
    click(d->confirm_button);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(closed());
    EXPECT_EQ(file()["추론normal_max_val"], "15");

    // Both rows are checked: two warnings follow each other.
    boxes.clear();
    d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    // Puts 30 over a stored hard max of 22 without a warning, since min entries are not checked on
    // leaving. The normal row gets its error next, so both wait for the confirm button.
    test::retype(d->hard_min_entry, "30");
    test::retype(d->normal_max_entry, "x");
    click(d->confirm_button);
    // The order is that of the rows, normal before hard, although the hard row was spoilt first. A
    // bad first row does not stop the check of the second.
    EXPECT_EQ(boxes, (std::vector<QString>{"경고 | 숫자를 입력해주세요.",
                                           "경고 | 우측 값이 좌측 값보다 작습니다. 우측 값을 30으로 설정합니다."}));
}

TEST_F(OptionDialogWindows, NotANumberLeavesTheFileAndSignsZerosAndLeadingZerosAreKept) {
    write_file(ojson::parse(R"({"추론mode": 2})"));
    // Taken before the dialog opens, so the comparison after the refused save shows that not one
    // byte was rewritten.
    const QByteArray before = file_bytes();
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    EXPECT_TRUE(d->mode2_button->isChecked());
    test::retype(d->hard_max_entry, "abc");
    click(d->confirm_button);
    EXPECT_EQ(boxes, std::vector<QString>{"경고 | 숫자를 입력해주세요."});
    EXPECT_FALSE(closed());
    EXPECT_EQ(file_bytes(), before);

    test::retype(d->normal_min_entry, "-5");  // leaving "abc" warns again
    EXPECT_EQ(boxes.size(), 2u);
    boxes.clear();
    // The blanks around 3 are dropped on saving, while "07" below keeps its zero: values are
    // trimmed, not turned into numbers. Both rows hold as numbers, -5 to 3 and 0 to 7.
    test::retype(d->normal_max_entry, " 3 ");
    test::retype(d->hard_min_entry, "0");
    test::retype(d->hard_max_entry, "07");
    click(d->confirm_button);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(closed());
    const ojson doc = file();
    EXPECT_EQ(doc["추론normal_min_val"], "-5");
    EXPECT_EQ(doc["추론normal_max_val"], "3");
    EXPECT_EQ(doc["추론hard_min_val"], "0");
    EXPECT_EQ(doc["추론hard_max_val"], "07");
    EXPECT_EQ(doc["추론mode"], 2);
    EXPECT_EQ(file_bytes(), test::python_json_dumps(file_bytes()));
}

TEST_F(OptionDialogWindows, TheTwoContentMatchDialogsShareTheirKeysButNotTheirDefaults) {
    write_file(ojson::parse(R"({"내용일치mode": 2})"));
    auto* d = open(new QuestionOptions내용일치(nullptr, QApplication::font().family(), &frame));
    // This dialog has no mode choice, so the stored mode 2 must pass through its save unchanged;
    // writing a default 1 would lose what the file held.
    EXPECT_FALSE(d->mode1_button);
    EXPECT_EQ(shown(d), (QStringList{"10", "15", "15", "20"}));
    test::retype(d->normal_min_entry, "12");
    test::retype(d->normal_max_entry, "18");
    click(d->confirm_button);
    EXPECT_TRUE(closed());
    EXPECT_EQ(file()["내용일치mode"], 2);

    d = open(new QuestionOptions내용일치한(nullptr, QApplication::font().family(), &frame));
    EXPECT_EQ(d->windowTitle(), "내용일치(한) 옵션");
    EXPECT_EQ(d->findChild<QLabel*>("intro")->text(), "내용일치(한) 세부 옵션을 설정합니다. (모든 문항에 적용됩니다)");
    // 12 and 18 come from the save of the other dialog, because both use the prefix 내용일치. Stored
    // values win over this dialog's own defaults.
    EXPECT_EQ(shown(d), (QStringList{"12", "18", "15", "20"}));
    test::retype(d->hard_max_entry, "30");
    click(d->normal_default_button);
    // The button resets one row only: the hard max of 30 survives until its own button is pressed.
    EXPECT_EQ(shown(d), (QStringList{"10", "20", "15", "30"}));
    click(d->hard_default_button);
    EXPECT_EQ(shown(d), (QStringList{"10", "20", "15", "25"}));
    click(d->confirm_button);
    EXPECT_TRUE(closed());
    EXPECT_EQ(file()["내용일치mode"], 2);
    EXPECT_EQ(file()["내용일치normal_max_val"], "20");

    d = open(new QuestionOptions내용일치(nullptr, QApplication::font().family(), &frame));
    click(d->normal_default_button);
    // The file now says 10 to 20, but the button gives this dialog's own 10 to 15, so defaults
    // belong to the dialog and not to the shared keys.
    EXPECT_EQ(shown(d).mid(0, 2), (QStringList{"10", "15"}));
}

TEST_F(OptionDialogWindows, EscapeAndTheCloseBoxSaveNothingModReturnConfirms) {
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    test::retype(d->normal_min_entry, "11");
    QTest::keyClick(d->normal_min_entry, Qt::Key_Return);  // a plain Return presses nothing
    EXPECT_FALSE(closed());
    QTest::keyClick(d->normal_min_entry, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(file().is_null());

    d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    test::retype(d->normal_min_entry, "11");
    d->close();
    EXPECT_TRUE(closed());
    EXPECT_TRUE(file().is_null());

    d = open(new QuestionOptions요지(nullptr, QApplication::font().family(), &frame));
    // 요지 has a mode but no ranges, so its entries are null and its save writes a single key.
    EXPECT_FALSE(d->normal_min_entry);
    EXPECT_EQ(d->mode2_button->text(), "영어 선지");
    click(d->mode2_button);
    // Control+Return confirms even from a mode button, where a plain Return in an entry did
    // nothing above.
    QTest::keyClick(d->mode2_button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(closed());
    EXPECT_EQ(file(), ojson::parse(R"({"요지mode": 2})"));
}

TEST_F(OptionDialogWindows, FailedWriteShowsTheFileAndReasonAndStays) {
    // A folder with something in it at the file's own path makes the write fail without touching
    // permissions.
    ASSERT_TRUE(QDir().mkpath(make_questions_options_file() + "/in_the_way"));
    auto* d = open(new QuestionOptions추론(nullptr, QApplication::font().family(), &frame));
    click(d->confirm_button);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, because the reason after it is the system's wording.
    EXPECT_TRUE(boxes[0].startsWith("오류 | 옵션을 저장하지 못했습니다.\n파일: " + make_questions_options_file() + "\n원인: "))
        << boxes[0].toStdString();
    EXPECT_FALSE(closed());
}

TEST_F(OptionDialogWindows, ManualButtonsInListAndMockTestMode) {
    const QString font = QApplication::font().family();
    // From the question editor: no manual button.
    auto* d = open(new QuestionOptions빈칸추론(nullptr, font, {}, &frame, {}, {}, {}, "빈칸추론", {}, {}, nullptr, true));
    EXPECT_FALSE(d->manual_button);
    delete d;

    // List mode: a bad range warns, the dialog stays, the list opens all the same.
    d = open(new QuestionOptions빈칸추론(nullptr, font, "/w.xlsx", &frame, {}, {}, {}, "빈칸추론", {}, QString("12\n13")));
    ASSERT_TRUE(d->manual_button);
    EXPECT_EQ(d->manual_button->text(), "빈칸 위치 수동출제");
    EXPECT_EQ(d->manual_button->size(), QSize(160, 40));
    test::retype(d->hard_max_entry, "1");
    click(d->manual_button);
    EXPECT_EQ(boxes, std::vector<QString>{"경고 | 우측 값이 좌측 값보다 작습니다. 우측 값을 5으로 설정합니다."});
    EXPECT_FALSE(closed());
    ASSERT_EQ(frame.selections.size(), 1u);
    EXPECT_EQ(frame.selections[0].passage_ids, "12\n13");
    EXPECT_EQ(frame.selections[0].유형, "빈칸추론");
    EXPECT_EQ(frame.selections[0].excel_file, "/w.xlsx");
    delete d;

    // A manual-only dialog: the button opens the list and closes the dialog, nothing saved.
    frame.selections.clear();
    auto* order = open(new QuestionOptions순서(nullptr, font, "/w.xlsx", &frame, {}, {}, {}, "순서", {}, QString("7")));
    EXPECT_EQ(order->windowTitle(), "순서 옵션");
    EXPECT_EQ(order->size(), QSize(450, 100));
    EXPECT_FALSE(order->confirm_button);
    EXPECT_EQ(order->manual_button->text(), "순서 수동출제");
    click(order->manual_button);
    EXPECT_TRUE(closed());
    ASSERT_EQ(frame.selections.size(), 1u);
    EXPECT_EQ(frame.selections[0].passage_ids, "7");
    EXPECT_TRUE(file().is_null());

    // Mock-test mode without a row number: "필요한 정보가 부족합니다.", the dialog stays.
    auto* summary = open(new QuestionOptions요약(nullptr, font, "/w.xlsx", &frame, true, "12", 0, "요약", "Normal"));
    EXPECT_EQ(summary->manual_button->text(), "요약문 수동출제\n(현재 문항)");
    click(summary->manual_button);
    // Looks at the last box only, as the warning from the list-mode part is still in the vector.
    EXPECT_EQ(boxes.back(), "오류 | 필요한 정보가 부족합니다.");
    EXPECT_FALSE(closed());
    EXPECT_TRUE(frame.placements.empty());
    delete summary;

    // With everything: the placement window opens for the row; its save reaches the main window.
    auto* blank = open(new QuestionOptions빈칸추론(nullptr, font, "/w.xlsx", &frame, true, "12", 3, "빈칸추론", "Hard"));
    click(blank->manual_button);
    EXPECT_TRUE(closed());
    ASSERT_EQ(frame.placements.size(), 1u);
    const ManualPlacementArgs& a = frame.placements[0];
    EXPECT_EQ(a.row_idx, 3);
    EXPECT_EQ(a.수동출제할지문번호, "12");
    EXPECT_EQ(a.난이도, "Hard");
    EXPECT_EQ(a.mode, "실모");
    // Compares addresses: the placement window works on the main window's own map, so edits made
    // there need no copying back.
    EXPECT_EQ(a.manual_edited_texts, &frame.texts);
    // Plays the placement window's save. The key that appears has the level in it, which shows the
    // callback is tied to the mock-test saver and not to the plain one.
    a.save_callback(3, "12", "빈칸추론", "Hard", "marked");
    EXPECT_EQ(frame.texts, (std::map<QString, QString>{{"12 // 빈칸추론_Hard", "marked"}}));
    // The 빈칸추론 dialog saved its options on the way.
    EXPECT_EQ(file()["빈칸추론mode"], 1);
}

TEST_F(OptionDialogWindows, EveryTypeHasItsNamedDialog) {
    for (const QString& type : option_dialog_types()) {
        const OptionDialogKind* kind = option_dialog_kind(type);
        ManualPlacementContext m;
        m.유형 = type;
        // These dialogs are never shown or put in the fixture's pointer, so each is owned here and
        // freed at the end of its round.
        std::unique_ptr<QuestionOptionsDialog> d(make_question_options(type, nullptr, "Arial", &frame, m));
        ASSERT_TRUE(d) << type.toStdString();
        // The same object, not an equal one: the dialog refers to the entry that
        // option_dialog_kind() returns.
        EXPECT_EQ(&d->kind(), kind);
        EXPECT_EQ(d->windowTitle(), type + " 옵션");
        EXPECT_EQ(d->minimumSize(), kind->has_confirm() ? QSize(450, 350) : QSize(450, 100));
        EXPECT_EQ(bool(d->manual_button), !kind->manual_text.isEmpty()) << type.toStdString();
        EXPECT_EQ(bool(d->normal_min_entry), kind->defaults.has_value());
    }
    // A type without an option dialog gives null, which callers have to check.
    EXPECT_FALSE(make_question_options("주제", nullptr, "Arial", &frame, {}));
}

}  // namespace

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR) ----

namespace {

// Reuses the dialog fixture to save pictures; it judges nothing but that each image could be
// written.
class OptionDialogScreens : public OptionDialogWindows {
protected:
    void SetUp() override {
        dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
        // Skipping in SetUp() keeps the test body from running, but gtest still calls TearDown(),
        // which copes with no dialog and no responder.
        if (dir.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "screenshots only under Xvfb with SORVIK_SCREENS_DIR set";
        OptionDialogWindows::SetUp();
        QDir().mkpath(dir);
    }
    // Takes over d: it is shown, given time to settle, pictured and deleted, so the caller must
    // not use it afterwards.
    void shoot(QuestionOptionsDialog* d, const QString& name) {
        open(d);
        ASSERT_TRUE(sorvik::test::settle_windows());
        ASSERT_TRUE(d->grab().save(QDir(dir).filePath(name))) << name.toStdString();
        delete d;
    }
    QString dir;
};

TEST_F(OptionDialogScreens, TheThirteenAndTheMockTestMode) {
    const QString font = QApplication::font().family();
    for (const QString& type : option_dialog_types()) {
        ManualPlacementContext m;
        m.유형 = type;
        shoot(make_question_options(type, nullptr, font, &frame, m), "options_" + type + ".png");
    }
    // The loop above builds every dialog outside mock-test mode; these two add the look of the
    // manual button for a single row.
    shoot(new QuestionOptions빈칸추론(nullptr, font, "/w.xlsx", &frame, true, "12", 3, "빈칸추론", "Hard"),
          "options_빈칸추론_mocktest.png");
    shoot(new QuestionOptions영작1(nullptr, font, "/w.xlsx", &frame, true, "12", 3, "영작1", "Normal"),
          "options_영작1_mocktest.png");
}

// Control+V and Shift+Insert in every box of two option dialogs: a clipboard without text
// changes nothing, text pastes as plain text.
TEST_F(OptionDialogWindows, PasteKeysInEveryBoxTakeOnlyText) {
    // Factories rather than dialogs, because the two constructors differ in their parameters and
    // each dialog should exist only during its own round.
    const std::function<QuestionOptionsDialog*()> makes[] = {
        [&] { return new QuestionOptions추론(nullptr, QApplication::font().family(), &frame); },
        [&] { return new QuestionOptions빈칸추론(nullptr, QApplication::font().family(), "/w.xlsx", &frame); },
    };
    for (const auto& make : makes) {
        auto* d = open(make());
        SCOPED_TRACE(d->windowTitle().toStdString());
        // The pasted text is a number, so it is a valid value for the boxes it lands in.
        test::expect_safe_paste_in(test::editable_boxes(d), QStringLiteral("1"));
        delete d;
    }
}

}  // namespace

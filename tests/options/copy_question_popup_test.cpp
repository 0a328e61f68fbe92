// The same-form sample editor "동형문제 복사기" as a teacher uses it: boxes typed, buttons and
// keys pressed through QTest, the boxes answered by the dialog seam, the sample file and the
// presets file read back; in mock-test mode over a real composer.
#include "options/same_form_sample.h"
#include "support/event_pump.h"
#include "options/ui/copy_question_popup.h"
#include "options/ui/manual_mocktest_popup.h"

#include "shared/app_paths.h"
#include "shared/constants.h"
#include "shared/ui/dialogs.h"
#include "support/python_peer.h"
#include "support/read_only_file.h"
#include "support/temp_home.h"
#include "support/widget_picks.h"
#include "support/workbook_files.h"
#include "workbook/ui/clipboard_keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "option_windows_support.h"
#include "support/screens.h"

#include <deque>

using namespace sorvik;
using namespace sorvik::options;

namespace {

// Works the sample editor through real key and mouse events and checks the boxes, the message
// boxes and the bytes of the two files it writes. One editor is open at a time: open replaces the
// last one, and a window that closes itself is gone only after settle, when the QPointer turns
// null. The message boxes never appear; the responder records each as "title | text" and answers
// from a queue, with yes once the queue is empty. The derived fixture adds a composer, whose rows
// can hold samples of their own.
class SampleEditor : public ::testing::Test {
protected:
    // A test fills the answers queue only where it wants a No or wants to make a Yes plain. The
    // data folder is made here because put opens files without creating folders.
    void SetUp() override {
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            boxes.push_back(c.title + " | " + c.text);
            ui::DialogAnswer a;
            a.choice = answers.empty() ? true : answers.front();
            if (!answers.empty()) answers.pop_front();
            return a;
        });
        QDir().mkpath(app_data_dir());
    }
    // The editor goes first, while the responder can still answer it. The responder holds a
    // pointer to this fixture, so it must be removed before the fixture ends. Deleting is harmless
    // when the editor has already closed, as the QPointer is null then.
    void TearDown() override {
        delete editor.data();
        ui::set_dialog_responder({});
    }

    // Deletes the previous editor at once, so a pointer kept from an earlier call is dead after
    // this one. WA_DeleteOnClose lets a test tell a closed window from one that stayed: after
    // settle the QPointer is null.
    CopyQuestionPopup* open(CopyQuestionArgs a = {},
                            workbook::ClipboardPlatform platform = workbook::ClipboardPlatform::Other) {
        delete editor.data();
        a.default_font = "Arial";
        editor = new CopyQuestionPopup(a, platform);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.data()));
        return editor.data();
    }
    // Closing only posts a deferred delete, which processEvents alone may leave waiting, so it is
    // sent explicitly. Tests call this before they check that the editor is gone.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A box typed anew, key by key, lines joined with Return.
    static void write(QPlainTextEdit* box, const QString& text) {
        // The old text is selected and deleted by keys too, so an empty text leaves an empty box:
        // split gives one empty line and nothing is typed.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        const QStringList lines = text.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i) QTest::keyClick(box, Qt::Key_Return);
            test::type_text(box, lines[i]);
        }
    }
    void write_all(const SameFormSample& s) {
        write(editor->passage_box, s.passage);
        write(editor->question_box, s.question);
        write(editor->answer_box, s.answer);
        write(editor->explanation_box, s.explanation);
    }
    // The order must follow the fields of SameFormSample: passage, question, answer, explanation.
    SameFormSample shown() const {
        return {editor->passage_box->toPlainText(), editor->question_box->toPlainText(), editor->answer_box->toPlainText(),
                editor->explanation_box->toPlainText()};
    }
    static QString sample_file() { return app_data_file("last_copy_question.txt"); }
    static QString presets_file() { return app_data_file("copyquestion_presets.json"); }
    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared first, so it is destroyed after the other members.
    test::TempHome home;
    QPointer<CopyQuestionPopup> editor;
    std::vector<QString> boxes;
    std::deque<bool> answers;
};

TEST_F(SampleEditor, TheWindowAndTheSampleFileAsTheTeacherWritesIt) {
    // No sample file: the boxes open empty.
    CopyQuestionPopup* w = open();
    EXPECT_EQ(w->windowTitle(), "동형문제 복사기");
    EXPECT_EQ(w->minimumSize(), QSize(1250, 680));
    EXPECT_EQ(shown(), SameFormSample{});
    EXPECT_TRUE(w->save_close_button);
    EXPECT_FALSE(w->apply_all_button);
    EXPECT_EQ(w->preset_name_entry->placeholderText(), "저장할 프리셋 이름");
    // "정답" is the narrow column.
    EXPECT_LT(w->answer_box->width() * 5, w->passage_box->width());
    EXPECT_NEAR(w->passage_box->width(), w->question_box->width(), 2);
    EXPECT_NEAR(w->passage_box->width(), w->explanation_box->width(), 2);

    // Any of 지문, 문제, 정답 empty: the warning, no file, the window stays.
    const SameFormSample full{"The [sample] passage.\nSecond line.", "What does the bracket mean?\n① a ② b", "②", ""};
    for (int missing = 0; missing < 3; ++missing) {
        // A fresh copy in each pass, so exactly one of the three required boxes is blank: 0 is 지문,
        // 1 is 문제, 2 is 정답. It gets two spaces and not an empty text, to show that blanks count as
        // empty. 해설 is empty in every pass and is not what the warning is about.
        SameFormSample s = full;
        (missing == 0 ? s.passage : missing == 1 ? s.question : s.answer) = "  ";
        write_all(s);
        boxes.clear();
        QTest::mouseClick(w->save_close_button, Qt::LeftButton);
        EXPECT_EQ(boxes, std::vector<QString>{"Warning | '지문', '문제', '정답'란을 모두 채워주세요."}) << missing;
        EXPECT_FALSE(QFile::exists(sample_file()));
        EXPECT_TRUE(w->isVisible());
    }

    // Escape and the close box save nothing.
    write_all(full);
    // The window deletes itself after this, so w must not be used again until open returns a new
    // one.
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(editor);
    w = open();
    write_all(full);
    w->close();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_FALSE(QFile::exists(sample_file()));

    // Mod-Return in a box is "저장 후 닫기": the empty 해설 written as the default with "for".
    w = open();
    write_all(full);
    // Sent to one of the boxes and not to the window, since a text box could otherwise take the
    // key as a line break.
    QTest::keyClick(w->answer_box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(test::file_bytes(sample_file()),
              "[Passage]\nThe [sample] passage.\nSecond line.\n[Question]\nWhat does the bracket mean?\n① a ② b\n"
              "[Answer]\n②\n[Explanation]\n(Write your own explanation for the answer(s))");

    // Reopened: the boxes as saved, the default text in 해설.
    w = open();
    // The default text was written to the file, so it comes back as ordinary content and is not
    // filled in anew.
    EXPECT_EQ(shown(), (SameFormSample{full.passage, full.question, "②", "(Write your own explanation for the answer(s))"}));

    // A file of another hand: its empty explanation opens with "on", text above the first
    // marker is not shown and is lost at the next save.
    delete editor.data();
    // Planted while no editor is open, as the file is read at opening. The passage begins on the
    // marker's own line, which is accepted as well.
    put(sample_file(), "note above\n[Passage] Inline first line\nrest\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n");
    w = open();
    EXPECT_EQ(shown(), (SameFormSample{"Inline first line\nrest", "Q", "A", "(Write your own explanation on the answer(s))"}));
    QTest::mouseClick(w->save_close_button, Qt::LeftButton);
    settle();
    // The save puts every marker on a line of its own. The explanation says "on" and not "for"
    // because the box was already filled with that text at opening.
    EXPECT_EQ(test::file_bytes(sample_file()),
              "[Passage]\nInline first line\nrest\n[Question]\nQ\n[Answer]\nA\n[Explanation]\n"
              "(Write your own explanation on the answer(s))");

    // A question line beginning with "[Answer]" splits there when the sample is read back.
    w = open();
    // The file then holds "[Answer] hidden", a second "[Answer]" line and "A". Reading splits at
    // the first marker; the second drops out of the text, while the line breaks on both sides of
    // it stay, which gives "hidden", an empty line and "A".
    write(w->question_box, "Stem\n[Answer] hidden");
    QTest::mouseClick(w->save_close_button, Qt::LeftButton);
    settle();
    w = open();
    EXPECT_EQ(shown().question, "Stem");
    EXPECT_EQ(shown().answer, "hidden\n\nA");
}

TEST_F(SampleEditor, AFailedSaveKeepsTheOldFileAndTheWindow) {
    // File permissions do not stop root, so the save could not be made to fail under that account.
    SORVIK_AS_ORDINARY_USER();
    put(sample_file(), "[Passage]\nOld\n[Question]\nQ\n[Answer]\nA\n[Explanation]\nE");
    CopyQuestionPopup* w = open();
    write(w->passage_box, "New");
    {
        // The file is locked only inside this block, around the one click that has to fail.
        test::ReadOnlyFile locked(sample_file());
        ASSERT_TRUE(locked.made());
        QTest::mouseClick(w->save_close_button, Qt::LeftButton);
    }
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, because the reason that follows comes from the system.
    EXPECT_TRUE(boxes[0].startsWith("Error | Failed to save copy question content: ")) << boxes[0].toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(test::file_bytes(sample_file()), "[Passage]\nOld\n[Question]\nQ\n[Answer]\nA\n[Explanation]\nE");
}

TEST_F(SampleEditor, PresetsSaveOverwriteDeleteAndAFileThatIsNotJson) {
    CopyQuestionPopup* w = open();
    EXPECT_EQ(w->preset_combo->count(), 0);
    EXPECT_EQ(w->shown_preset(), "");
    // No name: the warning.
    QTest::mouseClick(w->save_preset_button, Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<QString>{"Warning | 프리셋 이름을 입력해주세요."});
    // Nothing shown: the delete warning.
    boxes.clear();
    QTest::mouseClick(w->delete_preset_button, Qt::LeftButton);
    EXPECT_EQ(boxes, std::vector<QString>{"Warning | 삭제할 프리셋을 선택해주세요."});

    // Captures w by reference, so after each open it types into the new window. A copy would still
    // point to the deleted one.
    auto save_as = [&](const QString& name, const SameFormSample& s) {
        write_all(s);
        test::retype(w->preset_name_entry, "");
        test::type_text(w->preset_name_entry, name);
        QTest::mouseClick(w->save_preset_button, Qt::LeftButton);
    };
    boxes.clear();
    // The blanks around the name are dropped: the message and the list both show it without them.
    save_as(" 어휘 샘플 ", {"P1 ", "Q1", "A1", ""});
    EXPECT_EQ(boxes, std::vector<QString>{"Success | 프리셋 '어휘 샘플'이(가) 저장되었습니다."});
    EXPECT_EQ(w->preset_combo->currentText(), "어휘 샘플");
    EXPECT_EQ(w->preset_name_entry->text(), "");
    save_as("second", {"P2", "Q2", "A2", "E2"});
    save_as("third", {"P3", "Q3", "A3", "E3"});

    // An existing name asks; No keeps the preset, Yes replaces it in its place.
    boxes.clear();
    // Holds one answer, for the overwrite question. After a No there is no second box, so the list
    // below has a single entry.
    answers = {false};
    save_as("어휘 샘플", {"X", "X", "X", "X"});
    EXPECT_EQ(boxes, std::vector<QString>{"Overwrite | 프리셋 '어휘 샘플'을(를) 덮어쓰시겠습니까?"});
    answers = {true};
    save_as("어휘 샘플", {"P1b", "Q1b", "A1b", ""});
    const QByteArray bytes = test::file_bytes(presets_file());
    // Dumping the parsed file again in Python's format must give the same bytes, which checks
    // indent, separators and unescaped Korean at once.
    EXPECT_EQ(bytes, test::python_json_dumps(bytes));
    // The replaced preset is still first, with the new texts. Its empty 해설 is stored as empty; the
    // default explanation belongs to the sample file alone.
    EXPECT_EQ(bytes, "{\n    \"어휘 샘플\": {\n        \"지문\": \"P1b\",\n        \"문제\": \"Q1b\",\n        \"정답\": \"A1b\",\n"
                     "        \"해설\": \"\"\n    },\n    \"second\": {\n        \"지문\": \"P2\",\n        \"문제\": \"Q2\",\n"
                     "        \"정답\": \"A2\",\n        \"해설\": \"E2\"\n    },\n    \"third\": {\n        \"지문\": \"P3\",\n"
                     "        \"문제\": \"Q3\",\n        \"정답\": \"A3\",\n        \"해설\": \"E3\"\n    }\n}");

    // Reopened: the names in order under the prompt; choosing one fills the boxes.
    w = open();
    // The prompt is shown but is not an entry: the list counts 3, and "second" is at index 1.
    EXPECT_EQ(w->shown_preset(), "불러올 프리셋을 선택하세요");
    ASSERT_EQ(w->preset_combo->count(), 3);
    EXPECT_EQ(w->preset_combo->itemText(1), "second");
    // The prompt names no preset: 삭제 does nothing.
    boxes.clear();
    // Unlike the empty list earlier, which brought a warning, the prompt makes the button do
    // nothing, so not even a message is recorded.
    QTest::mouseClick(w->delete_preset_button, Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    test::choose_with_keys(w->preset_combo, "second");
    EXPECT_EQ(shown(), (SameFormSample{"P2", "Q2", "A2", "E2"}));

    // Delete asks; Yes removes it and shows the first left.
    answers = {true};
    QTest::mouseClick(w->delete_preset_button, Qt::LeftButton);
    // Two boxes for one click: the queued Yes answers the first, and the notice after it gets the
    // default answer.
    EXPECT_EQ(boxes, (std::vector<QString>{"Confirm Delete | 프리셋 'second'을(를) 삭제하시겠습니까?",
                                           "Deleted | 프리셋 'second'이(가) 삭제되었습니다."}));
    EXPECT_EQ(w->shown_preset(), "어휘 샘플");
    EXPECT_EQ(w->preset_combo->count(), 2);
    EXPECT_FALSE(test::file_bytes(presets_file()).contains("second"));

    // A file that is not JSON: the error at opening, no presets; the next save replaces it.
    delete editor.data();
    // The file is broken while no editor is open, because the presets are read, and the error is
    // shown, at opening.
    put(presets_file(), "{not json");
    boxes.clear();
    w = open();
    EXPECT_EQ(boxes, std::vector<QString>{"Error | 프리셋 파일을 불러오는 중 오류가 발생했습니다."});
    EXPECT_EQ(w->preset_combo->count(), 0);
    save_as("fresh", {"P", "Q", "A", "E"});
    EXPECT_EQ(test::file_bytes(presets_file()),
              "{\n    \"fresh\": {\n        \"지문\": \"P\",\n        \"문제\": \"Q\",\n        \"정답\": \"A\",\n"
              "        \"해설\": \"E\"\n    }\n}");
}

TEST_F(SampleEditor, APresetThatCouldNotBeWrittenIsKeptForTheNextSave) {
    SORVIK_AS_ORDINARY_USER();
    CopyQuestionPopup* w = open();
    write_all({"P", "Q", "A", ""});
    test::retype(w->preset_name_entry, "first");
    QTest::mouseClick(w->save_preset_button, Qt::LeftButton);
    {
        // Locks the file that the first save has just made. "second" cannot reach the disk but
        // stays in the window's own list.
        test::ReadOnlyFile locked(presets_file());
        ASSERT_TRUE(locked.made());
        boxes.clear();
        test::retype(w->preset_name_entry, "second");
        QTest::mouseClick(w->save_preset_button, Qt::LeftButton);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].startsWith("Error | 프리셋을 저장하는 중 오류가 발생했습니다: ")) << boxes[0].toStdString();
        EXPECT_FALSE(test::file_bytes(presets_file()).contains("second"));
    }
    test::retype(w->preset_name_entry, "third");
    QTest::mouseClick(w->save_preset_button, Qt::LeftButton);
    const QByteArray bytes = test::file_bytes(presets_file());
    // The save of "third" writes the whole list, so "second" arrives with it and keeps its place
    // between the other two.
    EXPECT_TRUE(bytes.indexOf("first") < bytes.indexOf("second") && bytes.indexOf("second") < bytes.indexOf("third"))
        << bytes.toStdString();
    EXPECT_EQ(w->preset_combo->count(), 3);
}

class SampleEditorComposer : public SampleEditor {
protected:
    // The base set-up comes first, so the responder is in place before the composer is built. The
    // workbook has three waiting passages for a composer of three rows.
    void SetUp() override {
        SampleEditor::SetUp();
        test::make_workbook(home.path() + "/w.xlsx", {{"대기열", {{"1", "One."}, {"2", "Two."}, {"3", "Three."}}}});
        const ManualMocktestContext ctx =
            test::composer_context(home.path() + "/w.xlsx", 3, [](const QString&) { return false; });
        composer = std::make_unique<ManualMocktestPopup>(ctx, nullptr);
        composer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(composer.get()));
    }
    // The reverse order of the set-up: the editor was given a bare pointer to the composer, so it
    // has to go before the composer does.
    void TearDown() override {
        SampleEditor::TearDown();
        composer.reset();
    }
    // Rows count from 1, like the keys of copy_question_contents.
    void set_type(int row, const QString& type) {
        test::choose_with_keys(test::nth_visible<QComboBox>(composer.get(), "type", row), type);
    }
    // The editor gets the composer's address and a row number, and reads and writes that row's
    // sample through them.
    CopyQuestionPopup* open_for_row(int row) {
        CopyQuestionArgs a;
        a.is_manual_mocktest = true;
        a.row_idx = row;
        a.manual_mocktest_popup = composer.get();
        return open(a);
    }
    std::unique_ptr<ManualMocktestPopup> composer;
};

TEST_F(SampleEditorComposer, ARowsOwnSampleTheCurrentRowAndAllRows) {
    put(sample_file(), "[Passage]\nFile P\n[Question]\nFile Q\n[Answer]\nFile A\n[Explanation]\n");
    set_type(1, "동형문제");
    set_type(3, "동형문제");
    // Only row 3 gets a sample of its own. Row 1 has the same type but no entry, so its editor
    // falls back to the file.
    composer->copy_question_contents()[3] = "[Passage]\nRow P\n[Question]\nRow Q\n[Answer]\nRow A\n[Explanation]";

    // A row with its own sample shows it (its empty 해설 stays empty); one without, the file.
    CopyQuestionPopup* w = open_for_row(3);
    // In mock-test mode the two apply buttons take the place of the save button, whose pointer
    // stays null.
    EXPECT_FALSE(w->save_close_button);
    ASSERT_TRUE(w->apply_all_button && w->apply_current_button);
    EXPECT_LT(w->apply_all_button->x(), w->apply_current_button->x());
    EXPECT_EQ(shown(), (SameFormSample{"Row P", "Row Q", "Row A", ""}));
    w = open_for_row(1);
    EXPECT_EQ(shown(), (SameFormSample{"File P", "File Q", "File A", "(Write your own explanation on the answer(s))"}));

    // "현재 동형문제에만 적용" (and Mod-Return): the row and the file.
    write(w->passage_box, "Mine");
    // Here the shortcut stands for the button of the current row, not for the one that fills all
    // rows.
    QTest::keyClick(w->passage_box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(editor);
    // The explanation keeps "on" because that text was already in the box when the sample was
    // applied; "for" is written only for an empty box.
    const QString mine = "[Passage]\nMine\n[Question]\nFile Q\n[Answer]\nFile A\n[Explanation]\n"
                         "(Write your own explanation on the answer(s))";
    EXPECT_EQ(composer->copy_question_contents()[1], mine);
    // The first 16 characters are the marker line and "Row P" with their line breaks, enough to
    // show that row 3 was left alone.
    EXPECT_EQ(composer->copy_question_contents()[3].left(16), "[Passage]\nRow P\n");
    EXPECT_EQ(test::file_bytes(sample_file()), mine.toUtf8());

    // "모든 동형문제에 적용": No keeps the window; Yes fills every 동형문제 row, not row 2.
    w = open_for_row(3);
    write(w->passage_box, "All");
    // One No for the first click. The editor has to stay open with its text, since the second
    // click applies the same boxes.
    answers = {false};
    boxes.clear();
    QTest::mouseClick(w->apply_all_button, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("확인 | 실전모의고사의 모든 동형문제를 현재 유형으로 출제합니다."));
    EXPECT_TRUE(w->isVisible());
    answers = {true};
    QTest::mouseClick(w->apply_all_button, Qt::LeftButton);
    settle();
    EXPECT_FALSE(editor);
    // Row 3 opened with an empty 해설, so the default with "for" is written this time.
    const QString all = "[Passage]\nAll\n[Question]\nRow Q\n[Answer]\nRow A\n[Explanation]\n"
                        "(Write your own explanation for the answer(s))";
    // The whole map is compared, so an entry for row 2, which has another type, would fail.
    EXPECT_EQ(composer->copy_question_contents(), (std::map<int, QString>{{1, all}, {3, all}}));
    EXPECT_EQ(test::file_bytes(sample_file()), all.toUtf8());

    // With no 동형문제 row left only the file is written.
    set_type(1, "빈칸추론");
    set_type(3, "빈칸추론");
    // The stored samples are cleared by hand, so an entry found afterwards can only come from the
    // click below.
    composer->copy_question_contents().clear();
    w = open_for_row(2);
    write(w->passage_box, "Only the file");
    // The answers queue is empty here, so a question, if one is asked, is answered with yes.
    QTest::mouseClick(w->apply_all_button, Qt::LeftButton);
    settle();
    EXPECT_TRUE(composer->copy_question_contents().empty());
    EXPECT_TRUE(test::file_bytes(sample_file()).startsWith("[Passage]\nOnly the file\n"));
}

TEST_F(SampleEditor, EveryBoxGetsTheClipboardKeysUnderMacOS) {
    for (const auto platform : {workbook::ClipboardPlatform::MacOS, workbook::ClipboardPlatform::Other}) {
        CopyQuestionPopup* w = open({}, platform);
        const bool mac = platform == workbook::ClipboardPlatform::MacOS;
        for (QPlainTextEdit* box : {w->passage_box, w->question_box, w->answer_box, w->explanation_box}) {
            box->setFocus();
            // Typing and undoing leaves the box empty with one step to redo, so the text shows
            // whether the next key was taken as redo.
            QTest::keyClicks(box, "x");
            box->undo();
            // Sent with an empty text, so that where the shortcut is not bound the key cannot type
            // a letter and blur the result.
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Z, QString(), Qt::MetaModifier | Qt::ShiftModifier);
            // Compares with the platform flag, so it checks both ways: the "x" must come back
            // under MacOS and must not under the other platform.
            EXPECT_EQ(box->toPlainText() == "x", mac) << box->objectName().toStdString();
        }
    }
}

}  // namespace

// ---- screenshots for a person to look at (Xvfb, SORVIK_SCREENS_DIR) ----

namespace {

// Checks only that the windows settle and the pictures can be written; how they look is for a
// person to judge.
TEST_F(SampleEditorComposer, Screenshots) {
    SORVIK_NEED_SCREENS();
    const QString dir = sorvik::test::screens_dir();
    // Saving a picture does not create its folder, so the folder is made here.
    QDir().mkpath(dir);
    put(presets_file(), R"({"어휘 샘플": {"지문": "P", "문제": "Q", "정답": "A", "해설": ""}})");
    put(sample_file(),
        "[Passage]\nMany people believe that [success comes from talent alone], but research suggests otherwise.\n"
        "Persistence and practice matter more than we think.\n[Question]\n밑줄 친 부분이 의미하는 바로 가장 적절한 "
        "것은?\n① talent is enough\n② effort matters\n③ luck decides\n[Answer]\n②\n[Explanation]\n");
    // The plain editor is photographed first, because opening the one for row 2 deletes it.
    CopyQuestionPopup* w = open();
    ASSERT_TRUE(sorvik::test::settle_windows());
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath("copy_question_editor.png")));
    // Row 2 is given the 동형문제 type before its editor opens. It has no sample of its own, so the
    // second picture shows the file's text with the two apply buttons.
    set_type(2, "동형문제");
    w = open_for_row(2);
    ASSERT_TRUE(sorvik::test::settle_windows());
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath("copy_question_editor_mocktest.png")));
}

}  // namespace

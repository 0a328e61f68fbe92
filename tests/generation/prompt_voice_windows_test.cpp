// The prompt editors, the voice window and "파일 이름 중복", used through their widgets.
#include "client_fixture.h"
#include "support/small_files.h"
#include "support/widget_picks.h"

#include "devserver/speech_endpoints.h"
#include "generation/custom_prompt.h"
#include "generation/make_questions_state.h"
#include "generation/ui/file_exists_dialog.h"
#include "generation/ui/prompt_windows.h"
#include "generation/ui/voice_window.h"
#include "shared/app_paths.h"
#include "shared/ui/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace sorvik::test {
namespace {

using generation::custom_prompt_file;

// Works the prompt editors, the voice window and the existing-file question with simulated clicks
// and keys, then checks the files on disk, the public state of the window and the calls it made
// back. The tests share the WindowTest fixture, which adds a dialog responder to the development
// server fixture and collects message boxes in boxes and callback flags in ticks. Stored values
// are written before a window is constructed, because it is expected to show them at once. Files
// are compared as raw bytes, so key order and trimming count too.
QByteArray read(const QString& path) { return read_bytes(path); }
// The function returns void because a fatal gtest assertion needs that. A failure leaves only this
// helper; the calling test goes on.
void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(write_bytes(path, bytes)); }

class WindowTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        timeouts().download_read_ms = 2000;
        // Message boxes are answered at once with a default answer and kept as "title | text", so
        // no test waits for a user.
        ui::set_dialog_responder([this](const ui::DialogCall& c) {
            boxes << c.title + " | " + c.text;
            return ui::DialogAnswer{};
        });
    }
    void TearDown() override {
        // The responder captures this fixture, so it has to be removed before the fixture object
        // is destroyed.
        ui::set_dialog_responder({});
        DevServerTest::TearDown();
    }
    template <class W>
    static void show(W& w) {
        // Clicks, keys and focus checks need a window that is really on screen, hence the wait
        // until it is exposed.
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Finds a button by its object name. An unknown name gives null, which the callers do not
    // check for.
    static QPushButton* button(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }
    QStringList boxes;
    // The flags passed to the windows' callbacks, in order; the length of the list shows how often
    // a callback ran.
    QList<bool> ticks;
};

TEST_F(WindowTest, ConfirmingClaudeStoresTheModelAndPromptAndKeepsTheVoice) {
    // The options hold a voice but no model, so one file tests both the default model and that the
    // other key survives the save.
    write(OPTIONS_FILE(), R"({"last_voice":"nova"})");
    // The blanks and line breaks around the prompt are there to be trimmed: the text box below
    // shows the bare sentence.
    write(custom_prompt_file(), "\n  세 문장으로 요약하세요.  \n");
    generation::CustomOptionWindow w(nullptr, [this](bool s) { ticks << s; });
    show(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("커스텀 프롬프트 편집"));
    EXPECT_EQ(w.size(), QSize(800, 380));
    EXPECT_EQ(w.text_box->toPlainText(), QStringLiteral("세 문장으로 요약하세요."));
    ASSERT_EQ(w.model_buttons.size(), 4u);
    EXPECT_TRUE(w.model_buttons[0]->isChecked());  // no "last_ai": GPT-4o
    EXPECT_EQ(w.model_buttons[3]->text(), QStringLiteral("CLAUDE Sonnet 4"));
    // Clicks near the left edge at half height, where the radio button has its mark. The default
    // point is the centre of the widget, which may lie beyond the label, where a radio button does
    // not react.
    QTest::mouseClick(w.model_buttons[3], Qt::LeftButton, {}, QPoint(8, w.model_buttons[3]->height() / 2));
    // Korean text arrives as input-method commits (QTest types ASCII only).
    w.text_box->moveCursor(QTextCursor::End);
    // The cursor was moved to the end first, so this is appended. The leading blank ends up inside
    // the stored prompt and stays; the trailing one is trimmed on saving.
    w.text_box->insertPlainText(QStringLiteral(" 어휘도 정리하세요. "));
    QTest::mouseClick(w.confirm_button, Qt::LeftButton);
    EXPECT_EQ(w.selected_ai, std::optional<QString>("claude-sonnet-4-20250514"));
    // The new key follows the old one, so the file was updated and not written anew with the model
    // alone.
    EXPECT_EQ(read(OPTIONS_FILE()), QByteArray(R"({"last_voice":"nova","last_ai":"claude-sonnet-4-20250514"})"));
    EXPECT_EQ(QString::fromUtf8(read(custom_prompt_file())), QStringLiteral("세 문장으로 요약하세요. 어휘도 정리하세요."));
    EXPECT_EQ(ticks, QList<bool>{true});
    EXPECT_FALSE(w.isVisible());

    // Opened again, the stored model is selected; Escape stores nothing.
    generation::CustomOptionWindow again(nullptr, [this](bool s) { ticks << s; });
    show(again);
    EXPECT_TRUE(again.model_buttons[3]->isChecked());
    // Another model is picked first so that Escape has a change to discard.
    QTest::mouseClick(again.model_buttons[1], Qt::LeftButton, {}, QPoint(8, 8));
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.selected_ai);
    EXPECT_EQ(read(OPTIONS_FILE()), QByteArray(R"({"last_voice":"nova","last_ai":"claude-sonnet-4-20250514"})"));
    // Still the single entry of the first window: cancelling does not run the callback.
    EXPECT_EQ(ticks, QList<bool>{true});
}

TEST_F(WindowTest, PresetsAreSavedReplacedInPlaceChosenAndDeleted) {
    generation::PromptEditorWindow w(QStringLiteral("첫 프롬프트"), nullptr);
    show(w);
    auto* c = w.preset_controls();
    EXPECT_EQ(c->name_entry->placeholderText(), QStringLiteral("저장할 이름 입력"));
    EXPECT_EQ(c->chooser->placeholderText(), QStringLiteral("불러올 이름 선택"));
    EXPECT_EQ(c->chooser->currentIndex(), -1);
    // The entry shows its hint, so it is empty: nothing is saved.
    QTest::mouseClick(c->save_button, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(generation::custom_prompt_presets_file()));

    // insert() adds at the cursor and does not replace, so this relies on each save emptying the
    // name entry, as is checked after the second call.
    auto save_as = [&](const QString& name, const QString& text) {
        w.text_box->setPlainText(text);
        c->name_entry->setFocus();
        c->name_entry->insert(name);
        QTest::mouseClick(c->save_button, Qt::LeftButton);
    };
    save_as("요약", "요약하세요");
    save_as("어휘", "어휘를 뽑으세요");
    EXPECT_TRUE(c->name_entry->text().isEmpty());
    EXPECT_EQ(c->chooser->currentText(), QStringLiteral("어휘"));
    EXPECT_TRUE(w.text_box->hasFocus());
    // Saving under a name in use replaces its text and keeps its place: "요약" stays before "어휘",
    // and the list still has two names.
    save_as("요약", "세 문장으로 요약하세요");
    QStringList names;
    for (int i = 0; i < c->chooser->count(); ++i) names << c->chooser->itemText(i);
    EXPECT_EQ(names, QStringList({"요약", "어휘"}));

    // Emptied so that the text checked next can only come from the chosen preset.
    w.text_box->clear();
    choose_with_keys(c->chooser, QStringLiteral("어휘"));
    EXPECT_EQ(w.text_box->toPlainText(), QStringLiteral("어휘를 뽑으세요"));
    choose_with_keys(c->chooser, QStringLiteral("요약"));
    EXPECT_EQ(w.text_box->toPlainText(), QStringLiteral("세 문장으로 요약하세요"));
    QTest::mouseClick(c->delete_button, Qt::LeftButton);
    // After a deletion the remaining preset is selected, so the second click on the same button
    // deletes that one.
    EXPECT_EQ(c->chooser->currentText(), QStringLiteral("어휘"));
    QTest::mouseClick(c->delete_button, Qt::LeftButton);
    EXPECT_EQ(c->chooser->count(), 0);
    // Deleting the last preset leaves an empty object in the file instead of removing the file.
    EXPECT_EQ(read(generation::custom_prompt_presets_file()), QByteArray("{}"));
}

TEST_F(WindowTest, SelectWritesThePromptAndAFailedWriteKeepsTheWindowOpen) {
    generation::PromptEditorWindow w(QStringLiteral("  기존 프롬프트 \n"), nullptr);
    show(w);
    EXPECT_GE(w.minimumSize().width(), 600);
    EXPECT_GE(w.minimumSize().height(), 400);
    EXPECT_EQ(w.text_box->textCursor().position(), w.text_box->toPlainText().size());
    // A folder at the path of the file makes the write fail without touching permissions.
    QDir().mkpath(custom_prompt_file());  // a folder where the file should be
    QTest::mouseClick(w.select_button, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("오류 | ")));
    EXPECT_TRUE(boxes[0].contains(custom_prompt_file()));
    EXPECT_TRUE(w.isVisible());
    // The text is kept as typed, blanks included, so nothing is lost and the user can try again.
    EXPECT_EQ(w.text_box->toPlainText(), QStringLiteral("  기존 프롬프트 \n"));

    // With the folder gone, the same window can save on the second try.
    QDir(custom_prompt_file()).removeRecursively();
    w.text_box->clear();
    QTest::mouseClick(w.select_button, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // Checked apart from the content: an empty prompt has to be stored as an empty file, not as no
    // file.
    EXPECT_TRUE(QFile::exists(custom_prompt_file()));
    EXPECT_EQ(read(custom_prompt_file()), QByteArray());
}

TEST_F(WindowTest, ConfirmingNovaStoresItAndTicksTheBoxEscapeChangesNothing) {
    // "robot" matches none of the voices and leads to the default, while "last_ai" has to survive
    // the save.
    write(OPTIONS_FILE(), R"({"last_ai":"o4-mini","last_voice":"robot"})");
    {
        // The block destroys the cancelled window before the second one is opened.
        generation::VoiceOptionsWindow w(nullptr, [this](bool s) { ticks << s; });
        show(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("음성 옵션"));
        EXPECT_EQ(w.size(), QSize(250, 320));
        ASSERT_EQ(w.voice_buttons.size(), 6u);
        EXPECT_TRUE(w.voice_buttons[0]->isChecked());  // an unknown stored voice: Alloy
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.selected_voice);
        EXPECT_TRUE(ticks.isEmpty());
    }
    generation::VoiceOptionsWindow w(nullptr, [this](bool s) { ticks << s; });
    show(w);
    EXPECT_EQ(w.voice_buttons[4]->text(), QStringLiteral("Nova (여성2)"));
    QTest::mouseClick(w.voice_buttons[4], Qt::LeftButton, {}, QPoint(8, w.voice_buttons[4]->height() / 2));
    QTest::mouseClick(w.confirm_button, Qt::LeftButton);
    EXPECT_EQ(w.selected_voice, std::optional<QString>("nova"));
    // Only the voice is replaced, in its old place; the model before it is unchanged.
    EXPECT_EQ(read(OPTIONS_FILE()), QByteArray(R"({"last_ai":"o4-mini","last_voice":"nova"})"));
    EXPECT_EQ(ticks, QList<bool>{true});
}

TEST_F(WindowTest, PlayButtonsFetchEachClipOncePauseAndSwitchAndDeleteTheClipsAtClose) {
    Settings s = settings();
    // The clips are fetched from the development server, which records the requests that are
    // checked further down.
    s.voice_sample_url = QString::fromStdString(server.base_url()) + "/voices";
    set_settings(s);
    // One clip is scripted to fail, to show what happens to the clip already playing when the next
    // cannot be fetched.
    server.speech().script("/voices/fable.wav", dev::ScriptedAnswer::status_code(404));
    auto w = std::make_unique<generation::VoiceOptionsWindow>(nullptr, nullptr);
    show(*w);
    // Both helpers find a button by the name "play:" plus the voice id and look it up again at
    // each call.
    auto play = [&](const char* id) { QTest::mouseClick(button(w.get(), QStringLiteral("play:%1").arg(id)), Qt::LeftButton); };
    auto label = [&](const char* id) { return button(w.get(), QStringLiteral("play:%1").arg(id))->text(); };

    play("echo");
    EXPECT_EQ(label("echo"), QStringLiteral("⏸"));
    EXPECT_EQ(w->preview().active(), std::optional<QString>("echo"));
    play("echo");  // pause
    EXPECT_EQ(label("echo"), QStringLiteral("▶"));
    EXPECT_FALSE(w->preview().active());
    play("echo");  // from the start, without fetching again
    EXPECT_EQ(label("echo"), QStringLiteral("⏸"));
    play("onyx");
    EXPECT_EQ(label("echo"), QStringLiteral("▶"));
    EXPECT_EQ(label("onyx"), QStringLiteral("⏸"));
    play("fable");  // cannot be fetched: not played, the other clip stopped
    EXPECT_EQ(label("fable"), QStringLiteral("▶"));
    EXPECT_EQ(label("onyx"), QStringLiteral("▶"));
    EXPECT_FALSE(w->preview().active());

    QStringList fetched;
    for (const auto& r : server.speech().voice_requests()) fetched << QString::fromStdString(r.path);
    // One request for each clip, in the order of first play: echo was started twice but fetched
    // once, and the failed fable request is listed too.
    EXPECT_EQ(fetched, QStringList({"/voices/echo.wav", "/voices/onyx.wav", "/voices/fable.wav"}));
    // The path is copied before the window closes, so that the file can be looked for afterwards.
    const QString clip = *w->preview().clip_path("echo");
    EXPECT_TRUE(clip.endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(QFile::exists(clip));
    w->close();
    EXPECT_FALSE(QFile::exists(clip));
}

TEST_F(WindowTest, TheExistingFileQuestionAnswersItsButtonsAndTheTitleBarSkips) {
    {
        generation::FileExistsDialog d(QStringLiteral("12.mp3"), nullptr);
        show(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("파일 이름 중복"));
        EXPECT_EQ(d.minimumSize(), QSize(500, 170));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        EXPECT_EQ(d.maximumSize(), QSize(500, 170));
        EXPECT_EQ(d.findChild<QLabel*>("message")->text(),
                  QStringLiteral("\n파일명 '12.mp3'이 이미 존재합니다.\n어떻게 하시겠습니까?"));
        // The tick is set before the answer, because the click on "skip" closes the dialog; both
        // are read from the closed object.
        QTest::mouseClick(d.apply_to_all, Qt::LeftButton, {}, QPoint(8, d.apply_to_all->height() / 2));
        QTest::mouseClick(button(&d, "skip"), Qt::LeftButton);
        EXPECT_EQ(d.result, QStringLiteral("skip"));
        EXPECT_TRUE(d.apply_to_all->isChecked());
        EXPECT_FALSE(d.isVisible());
    }
    generation::FileExistsDialog d(QStringLiteral("12.mp3"), nullptr);
    show(d);
    d.close();  // the title bar's button
    // No button was pressed, so the result is empty and not the name of a button.
    EXPECT_EQ(d.result, QString());
}

}  // namespace
}  // namespace sorvik::test

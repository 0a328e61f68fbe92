// The custom prompt, model and voice windows opened from the main window and the Make
// Questions dialog, and spoken-audio runs from the dialog against the development server.
#include "launch_fixture.h"
#include "support/audio_files.h"
#include "support/modal.h"

#include "app/ui/main_frame_run_host.h"
#include "devserver/speech_endpoints.h"
#include "generation/make_questions_state.h"
#include "generation/run_engine.h"
#include "generation/ui/file_exists_dialog.h"
#include "generation/ui/prompt_windows.h"
#include "generation/ui/voice_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>

namespace sorvik::test {
namespace {

using generation::CustomOptionWindow;
using generation::VoiceOptionsWindow;

QAction* menu_entry(QMainWindow* root, const QString& name) {
    for (QAction* top : root->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == name) return a;
    return nullptr;
}

void click_radio(QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2)); }

// Answers the launch checks' questions with Yes and the folder chooser with `folder`.
class PromptVoiceLaunch : public LaunchRun {
protected:
    void SetUp() override {
        LaunchRun::SetUp();
        Settings s = settings();
        s.speech_url = QString::fromStdString(server.base_url());
        s.voice_sample_url = s.speech_url + "/voices";
        s.speech_token_key = QString::fromStdString(server.speech().signing_key());
        set_settings(s);
        timeouts().speech_read_ms = 5000;
        timeouts().download_read_ms = 2000;
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            a.choice = true;
            if (call.kind == ui::DialogKind::Directory) a.paths = {folder};
            return a;
        });
        folder = home.path() + "/음성 자료";
    }
    QCheckBox* tick(const QString& key) { return frame->popup->findChild<QCheckBox*>("tick:" + key); }
    QPushButton* popup_button(const QString& name) { return frame->popup->findChild<QPushButton*>(name); }
    void start_and_wait(int tab) {
        QTest::mouseClick(popup_button(QStringLiteral("submit:%1").arg(tab)), Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    }
    QString folder;
};

TEST_F(PromptVoiceLaunch, TheMenuWindowTicksNothingAndItsModelAndPromptReachTheRequests) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    QAction* entry = menu_entry(root.get(), "open_custom_options_from_menu");
    ASSERT_TRUE(entry);
    bool seen = false;
    on_next_modal<CustomOptionWindow>([&](CustomOptionWindow* w) {
        seen = true;
        w->text_box->setPlainText(QStringLiteral("  핵심 문장을 찾아 설명하세요.  "));
        click_radio(w->model_buttons[3]);
        QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    });
    entry->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(frame->selected_ai, "claude-sonnet-4-20250514");
    EXPECT_FALSE(frame->make_questions_state.tick("커스텀_Normal"));

    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    frame->make_questions_state.지문번호입력창in자료제작.set_text("1\n");
    frame->popup->refresh_ticks();
    tick("커스텀_Normal")->click();
    start_and_wait(1);
    // The launch showed the prompt and asked whether to use it.
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs[0].title, QStringLiteral("확인"));
    const auto requests = server.generation().requests(dev::kProcessPassage);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].field("sheet_type"), "커스텀_Normal");
    EXPECT_EQ(requests[0].field("ai"), "claude-sonnet-4-20250514");
    EXPECT_EQ(requests[0].field("custom_prompt"), "핵심 문장을 찾아 설명하세요.");
}

TEST_F(PromptVoiceLaunch, AnEmptyPromptSelectedInTheEditorIsAskedForAgain) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    open_dialog();
    frame->make_questions_state.지문번호입력창in자료제작.set_text("1\n");
    ASSERT_TRUE(frame->make_questions_state.set_tick("커스텀_Normal", true));
    frame->make_questions_state.자료checked_var = true;
    frame->make_questions_state.문제checked_var = false;
    const QString question = QStringLiteral("오류 | 커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?");

    frame->submit_selections();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), question);
    // Yes: the editor is open, modal, and the launch has stopped.
    ASSERT_TRUE(frame->prompt_window);
    auto* editor = dynamic_cast<generation::PromptEditorWindow*>(frame->prompt_window.data());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isModal());
    EXPECT_FALSE(runtime().processing_flag);
    QTest::mouseClick(editor->select_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->prompt_window);
    EXPECT_TRUE(exists("custom_prompt.txt"));

    dialogs.clear();
    frame->submit_selections();
    ASSERT_GE(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), question);
    if (frame->prompt_window) frame->prompt_window->close();
}

TEST_F(PromptVoiceLaunch, TheMaterialOptionButtonsTickTheirTypesAndEscapeKeepsTheVoice) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    on_next_modal<CustomOptionWindow>([](CustomOptionWindow* w) { QTest::mouseClick(w->confirm_button, Qt::LeftButton); });
    QTest::mouseClick(popup_button("option:1:커스텀"), Qt::LeftButton);
    EXPECT_TRUE(frame->make_questions_state.tick("커스텀_Normal"));
    EXPECT_TRUE(tick("커스텀_Normal")->isChecked());
    EXPECT_EQ(frame->selected_ai, "gpt-4o");

    on_next_modal<VoiceOptionsWindow>([](VoiceOptionsWindow* w) {
        click_radio(w->voice_buttons[2]);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::mouseClick(popup_button("option:1:음성파일"), Qt::LeftButton);
    EXPECT_EQ(frame->selected_voice, "alloy");
    EXPECT_FALSE(frame->make_questions_state.tick("음성파일_Normal"));
}

TEST_F(PromptVoiceLaunch, WindowsOpenedOverTheDialogKeepTheirOwnBackground) {
    open_workbook({{"1", "Passage one."}});
    open_dialog();
    generation::FileExistsDialog d(QStringLiteral("1.mp3"), frame->popup);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QImage shot = d.grab().toImage();
    EXPECT_NE(shot.pixelColor(4, 4), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(shot.width() - 4, shot.height() / 2), QColor(Qt::black));
}

TEST_F(PromptVoiceLaunch, AVoicePlayedAndConfirmedMakesTheMp3sOfTheMaterialTab) {
    open_workbook({{"1", "The first passage is read aloud.\n\nIt has two paragraphs."}, {"12-3", "The second one."}});
    log_in();
    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    bool played = false;
    on_next_modal<VoiceOptionsWindow>([&](VoiceOptionsWindow* w) {
        QPushButton* play = w->findChild<QPushButton*>("play:nova");
        QTest::mouseClick(play, Qt::LeftButton);
        played = play->text() == QStringLiteral("⏸");
        click_radio(w->voice_buttons[4]);
        QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    });
    QTest::mouseClick(popup_button("option:1:음성파일"), Qt::LeftButton);
    EXPECT_TRUE(played);
    EXPECT_EQ(frame->selected_voice, "nova");
    ASSERT_TRUE(tick("음성파일_Normal")->isChecked());
    frame->make_questions_state.지문번호입력창in자료제작.set_text("1\n12-3\n");
    frame->popup->refresh_ticks();
    start_and_wait(1);

    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"1.mp3", "12_3.mp3"}));
    const QStringList lines = logs->messages();
    EXPECT_TRUE(lines.contains(QStringLiteral("●음성파일_Normal - 12-3 제작완료.\n-선택한 음성: nova \n-경로: %1")
                                   .arg(QDir(folder).filePath("12_3.mp3"))))
        << lines.join('\n').toStdString();
    EXPECT_EQ(server.speech().requests(dev::kGetOpenaiKey).size(), 1u);
    for (const auto& r : server.speech().requests(dev::kAudioSpeech)) EXPECT_EQ(r.field("voice"), "nova");

    // After a logout and a new login the key is fetched again; the existing file is asked about.
    QTest::mouseClick(frame->logout_button, Qt::LeftButton);
    EXPECT_FALSE(frame->run_host->openai_client());
    log_in();
    open_dialog();
    frame->make_questions_state.지문번호입력창in자료제작.set_text("12-3\n");
    frame->make_questions_state.자료checked_var = true;
    frame->make_questions_state.문제checked_var = false;
    ASSERT_TRUE(frame->make_questions_state.set_tick("음성파일_Normal", true));
    bool asked = false;
    on_next_modal<generation::FileExistsDialog>([&](generation::FileExistsDialog* d) {
        asked = true;
        QTest::mouseClick(d->findChild<QPushButton*>("new_name"), Qt::LeftButton);
    });
    frame->submit_selections();
    ASSERT_TRUE(pump_until([&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(server.speech().requests(dev::kGetOpenaiKey).size(), 2u);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("12_3_1.mp3")));
}

}  // namespace
}  // namespace sorvik::test

namespace sorvik::test {
namespace {

// Screenshots of the four windows over the main window, for a person to look at: test_app
// under Xvfb with QT_QPA_PLATFORM=xcb and SORVIK_SCREENS_DIR set. Skipped everywhere else.
class PromptVoiceScreens : public PromptVoiceLaunch {
protected:
    void SetUp() override {
        dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "screenshots only under Xvfb with SORVIK_SCREENS_DIR set";
        PromptVoiceLaunch::SetUp();
        QDir().mkpath(dir);
    }
    void shoot(const QString& name) {
        QTest::qWait(400);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name))) << name.toStdString();
    }
    QString dir;
};

TEST_F(PromptVoiceScreens, TheFourWindows) {
    generation::PromptPresets presets = generation::PromptPresets::load();
    presets.save(QStringLiteral("세 문장 요약"), QStringLiteral("지문을 세 문장으로 요약하세요."));
    presets.save(QStringLiteral("어휘 정리"), QStringLiteral("핵심 어휘 10개를 뜻과 함께 정리하세요."));
    ASSERT_TRUE(generation::save_custom_prompt(
        QStringLiteral("다음 지문을 읽고 학생들이 토론할 수 있는 질문 다섯 개를 만드세요. 각 질문 뒤에 예시 답안을 한두 "
                       "문장으로 붙이세요.")));
    open_workbook({{"1", "The first passage."}});
    log_in();
    root->move(0, 0);

    frame->update_prompt();
    ASSERT_TRUE(frame->prompt_window);
    frame->prompt_window->move(150, 80);
    shoot("prompt_editor_window.png");
    frame->prompt_window->close();

    on_next_modal<CustomOptionWindow>([&](CustomOptionWindow* w) {
        w->move(120, 100);
        click_radio(w->model_buttons[3]);
        shoot("custom_option_window.png");
        w->reject();
    });
    menu_entry(root.get(), "open_custom_options_from_menu")->trigger();

    on_next_modal<VoiceOptionsWindow>([&](VoiceOptionsWindow* w) {
        w->move(400, 150);
        click_radio(w->voice_buttons[4]);
        QTest::mouseClick(w->findChild<QPushButton*>("play:nova"), Qt::LeftButton);
        shoot("voice_options_window.png");
        w->reject();
    });
    frame->open_voice_options();

    on_next_modal<generation::FileExistsDialog>([&](generation::FileExistsDialog* d) {
        d->move(300, 200);
        shoot("file_exists_dialog.png");
        d->reject();
    });
    generation::custom_file_exists_dialog(frame, QStringLiteral("2024 고1 3월 18번.mp3"));
}

}  // namespace
}  // namespace sorvik::test

// The custom prompt, model and voice windows opened from the main window and the Make
// Questions dialog, and spoken-audio runs from the dialog against the development server.
#include "launch_fixture.h"
#include "support/event_pump.h"
#include "support/audio_files.h"
#include "support/modal.h"
#include "support/widget_picks.h"

#include "app/ui/main_frame_run_host.h"
#include "devserver/speech_endpoints.h"
#include "generation/make_questions_state.h"
#include "generation/run_engine.h"
#include "generation/ui/file_exists_dialog.h"
#include "generation/ui/prompt_windows.h"
#include "generation/ui/voice_window.h"
#include "support/screens.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QElapsedTimer>
#include <QLabel>

namespace sorvik::test {
namespace {

using generation::CustomOptionWindow;
using generation::VoiceOptionsWindow;

// Looks exactly one level below the menu bar, so an entry in a nested submenu is not found. Each
// action on the bar has to own a menu, because its menu() is used directly. Returns null when no
// object name matches, so callers assert on the result before triggering it.
QAction* menu_entry(QMainWindow* root, const QString& name) {
    for (QAction* top : root->menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == name) return a;
    return nullptr;
}

// The click lands 8 pixels from the left edge at mid height, on the indicator. A radio button
// reacts only over its indicator and label, so a click in the centre of one stretched by its
// layout could hit blank space and select nothing.
void click_radio(QRadioButton* r) { QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2)); }

// Answers the launch checks' questions with Yes and the folder chooser with `folder`.
class PromptVoiceLaunch : public LaunchRun {
protected:
    void SetUp() override {
        LaunchRun::SetUp();
        Settings s = settings();
        // The service address, the voice samples and the token key all come from the test's own
        // server, so the key the program uses is the one that server signs with.
        s.speech_url = QString::fromStdString(server.base_url());
        s.voice_sample_url = s.speech_url + "/voices";
        s.speech_token_key = QString::fromStdString(server.speech().signing_key());
        set_settings(s);
        timeouts().speech_read_ms = 5000;
        timeouts().download_read_ms = 2000;
        // Each call is recorded before it is answered, so a test can check the questions and their
        // order through `dialogs`. The lambda reads `folder` through `this` at the moment a
        // chooser opens, which is why `folder` may be assigned after the responder is installed.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            a.choice = true;
            if (call.kind == ui::DialogKind::Directory) a.paths = {folder};
            return a;
        });
        // The name holds Korean letters and a space, so every run that writes here also exercises
        // such paths. Only the path is set; the directory is not created at this point.
        folder = home.path() + "/음성 자료";
    }
    // Finds the checkbox by its object name, the type's key behind "tick:". The dialog must be
    // open, and the result is null if it has no such checkbox.
    QCheckBox* tick(const QString& key) { return frame->popup->findChild<QCheckBox*>("tick:" + key); }
    QPushButton* popup_button(const QString& name) { return frame->popup->findChild<QPushButton*>(name); }
    // Waits for both the worker to stop and the processing flag to clear, so the checks that
    // follow see a finished run. A failed assertion in here leaves only this helper; the calling
    // test carries on.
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
    // The handler is registered before the trigger because the window is modal: trigger() returns
    // only once the handler has closed it. That is why `seen` can be checked on the very next
    // line.
    on_next_modal<CustomOptionWindow>([&](CustomOptionWindow* w) {
        seen = true;
        // The spaces around the prompt are deliberate. The request is expected to carry the text
        // without them.
        w->text_box->setPlainText(QStringLiteral("  핵심 문장을 찾아 설명하세요.  "));
        click_radio(w->model_buttons[3]);
        QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    });
    entry->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(frame->selected_ai, "claude-sonnet-4-20250514");
    // Opened from the menu, the window changes the model and the prompt but must not tick the
    // type. Opened from the dialog's option button, the same confirmation does tick it.
    EXPECT_FALSE(frame->make_questions_state.tick("커스텀_Normal"));

    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    // The passage number is written straight into the shared state and not typed into a widget, so
    // the dialog is refreshed before its checkbox is used.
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
    // The launch goes through submit_selections() directly and not through a tab's button, so the
    // test sets both of these flags by hand.
    frame->make_questions_state.자료checked_var = true;
    frame->make_questions_state.문제checked_var = false;
    const QString question = QStringLiteral("오류 | 커스텀 프롬프트가 없습니다. 지금 작성하시겠습니까?");

    frame->submit_selections();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), question);
    // Yes: the editor is open, modal, and the launch has stopped.
    ASSERT_TRUE(frame->prompt_window);
    // The frame holds the window through a more general pointer; the cast proves that it is the
    // prompt editor and gives access to its button.
    auto* editor = dynamic_cast<generation::PromptEditorWindow*>(frame->prompt_window.data());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isModal());
    // Answering Yes does not leave the launch waiting for the editor. The flag is already clear
    // while the editor is open, so the user has to start again afterwards.
    EXPECT_FALSE(runtime().processing_flag);
    // Nothing was typed, so this selects an empty prompt. The file is written all the same, and
    // the second launch below must ask the same question again: an existing but empty file does
    // not count as a prompt.
    QTest::mouseClick(editor->select_button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->prompt_window);
    EXPECT_TRUE(exists("custom_prompt.txt"));

    dialogs.clear();
    frame->submit_selections();
    ASSERT_GE(dialogs.size(), 1u);
    EXPECT_EQ(call_text(dialogs[0]), question);
    // The second question was answered Yes as well, which can open the editor again; it is closed
    // so that it does not stay up past the test.
    if (frame->prompt_window) frame->prompt_window->close();
}

TEST_F(PromptVoiceLaunch, TheMaterialOptionButtonsTickTheirTypesAndEscapeKeepsTheVoice) {
    open_workbook({{"1", "Passage one."}});
    log_in();
    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    // Confirms without touching a model button, so the type gets ticked while the model is still
    // expected to be gpt-4o.
    on_next_modal<CustomOptionWindow>([](CustomOptionWindow* w) { QTest::mouseClick(w->confirm_button, Qt::LeftButton); });
    QTest::mouseClick(popup_button("option:1:커스텀"), Qt::LeftButton);
    EXPECT_TRUE(frame->make_questions_state.tick("커스텀_Normal"));
    EXPECT_TRUE(tick("커스텀_Normal")->isChecked());
    EXPECT_EQ(frame->selected_ai, "gpt-4o");

    // A voice is picked and then abandoned with Escape. Neither the pick nor the tick may survive:
    // the voice stays alloy and the audio type stays unticked.
    on_next_modal<VoiceOptionsWindow>([](VoiceOptionsWindow* w) {
        click_radio(w->voice_buttons[2]);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::mouseClick(popup_button("option:1:음성파일"), Qt::LeftButton);
    EXPECT_EQ(frame->selected_voice, "alloy");
    EXPECT_FALSE(frame->make_questions_state.tick("음성파일_Normal"));
}

TEST_F(PromptVoiceLaunch, AWindowOverTheDialogGoesWithTheDialogWhenThatIsDeleted) {
    open_workbook({{"1", "Passage one."}});
    // The dialog goes while the window over it waits, as a queued close of a run would take it.
    auto check = [&](auto* window_type, const char* option) {
        using W = std::remove_pointer_t<decltype(window_type)>;
        SCOPED_TRACE(option);
        open_dialog();
        frame->popup->questions_tabview->setCurrentIndex(1);
        bool up = false;
        on_next_modal<W>([&](W* w) {
            // The parent is compared first because deleting the dialog also deletes `w`, its
            // child, while the call that opened it is still on the stack. Nothing may touch `w`
            // after the delete.
            up = w->parentWidget() == frame->popup.data();
            delete frame->popup.data();
        });
        QTest::mouseClick(popup_button(QString::fromUtf8(option)), Qt::LeftButton);
        EXPECT_TRUE(up);
        // Once the click returns, all three pointers must read null and both choices must be
        // unchanged, which shows that the opening code took no result from a window that no longer
        // exists.
        EXPECT_FALSE(frame->popup);
        EXPECT_FALSE(frame->voice_window);
        EXPECT_FALSE(frame->custom_option_window);
        EXPECT_EQ(frame->selected_voice, "alloy");
        EXPECT_EQ(frame->selected_ai, "gpt-4o");
    };
    // The null pointers are never dereferenced. They only carry the window class into the generic
    // lambda, which strips the pointer to get W.
    check(static_cast<VoiceOptionsWindow*>(nullptr), "option:1:음성파일");
    check(static_cast<CustomOptionWindow*>(nullptr), "option:1:커스텀");
}

TEST_F(PromptVoiceLaunch, WindowsOpenedOverTheDialogKeepTheirOwnBackground) {
    open_workbook({{"1", "Passage one."}});
    open_dialog();
    generation::FileExistsDialog d(QStringLiteral("1.mp3"), frame->popup);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QImage shot = d.grab().toImage();
    // Samples one point near the top left corner and one near the right edge at mid height, both
    // meant to lie on plain background. Black there would mean the window had lost its own
    // background colour.
    EXPECT_NE(shot.pixelColor(4, 4), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(shot.width() - 4, shot.height() / 2), QColor(Qt::black));
}

TEST_F(PromptVoiceLaunch, AVoicePlayedAndConfirmedMakesTheMp3sOfTheMaterialTab) {
    // The second number contains a hyphen to follow it through the run: "12-3" becomes the file
    // 12_3.mp3, while the log line still says 12-3.
    open_workbook({{"1", "The first passage is read aloud.\n\nIt has two paragraphs."}, {"12-3", "The second one."}});
    log_in();
    open_dialog();
    frame->popup->questions_tabview->setCurrentIndex(1);
    bool played = false;
    on_next_modal<VoiceOptionsWindow>([&](VoiceOptionsWindow* w) {
        QPushButton* play = w->findChild<QPushButton*>("play:nova");
        QTest::mouseClick(play, Qt::LeftButton);
        // Read inside the handler, straight after the click, because the window is gone once
        // confirmed. The pause sign shows that the button has switched to its playing state.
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

    // Hidden files are listed too, so a leftover hidden temporary file would fail this check as
    // well as a missing or extra MP3.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"1.mp3", "12_3.mp3"}));
    const QStringList lines = logs->messages();
    EXPECT_TRUE(lines.contains(QStringLiteral("●음성파일_Normal - 12-3 제작완료.\n-선택한 음성: nova \n-경로: %1")
                                   .arg(QDir(folder).filePath("12_3.mp3"))))
        << lines.join('\n').toStdString();
    // Two passages were read, yet the key was fetched once: the client is kept between requests.
    // Logging out drops it, so the count reaches 2 after the second login.
    EXPECT_EQ(server.speech().requests(dev::kGetOpenaiKey).size(), 1u);
    for (const auto& r : server.speech().requests(dev::kAudioSpeech)) EXPECT_EQ(r.field("voice"), "nova");

    // After a logout and a new login the key is fetched again; the existing file is asked about.
    QTest::mouseClick(frame->logout_button, Qt::LeftButton);
    EXPECT_FALSE(frame->run_host->openai_client());
    log_in();
    open_dialog();
    // Only 12-3 is run again, so exactly one name clashes. Choosing a new name leaves 12_3.mp3 in
    // place and adds 12_3_1.mp3.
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


// A click delivered through the window that holds the widget, as the window system delivers
// it: the widget receives it under the same event nesting as in the program.
void click_through_window(QWidget* w, const QPoint& at) {
    // The position is converted from the widget's coordinates to those of its window. The window
    // must already have been shown, since a widget has no window handle before its native window
    // is created.
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), at));
}
void click_through_window(QWidget* w) { click_through_window(w, w->rect().center()); }

// An audio run of the material tab onto a folder that holds 1.mp3 … 4.mp3 from an earlier run.
// The Make Questions dialog closes slowly, as on a busy display: the run's first "파일 이름 중복"
// question is already queued when the dialog goes away.
class AudioOntoExistingFiles : public PromptVoiceLaunch {
protected:
    // Length is how old and new files are told apart, so this must stay well above the length of
    // what the development server returns for these one-word passages.
    static constexpr int kOldMs = 500;  // the earlier files; the new ones are far shorter

    void SetUp() override {
        PromptVoiceLaunch::SetUp();
        open_workbook({{"1", "One."}, {"2", "Two."}, {"3", "Three."}, {"4", "Four."}});
        log_in();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : kOld) ASSERT_TRUE(write_tone_mp3(file(name), kOldMs));
        // One measurement serves for all four files, as they are written with the same length.
        old_frames = sndfile_frames(file("1.mp3"));
        ASSERT_GT(old_frames, 0);
        open_dialog();
        frame->popup->questions_tabview->setCurrentIndex(1);
        frame->make_questions_state.지문번호입력창in자료제작.set_text("1\n2\n3\n4\n");
        ASSERT_TRUE(frame->make_questions_state.set_tick("음성파일_Normal", true));
        frame->popup->refresh_ticks();
    }

    QString file(const QString& name) const { return QDir(folder).filePath(name); }

    // "출제 시작" clicked in the running loop; each question is answered by `answer`.
    void run(const std::function<void(generation::FileExistsDialog*)>& answer) {
        // Holds the GUI thread inside the dialog's Hide event until the worker is waiting for an
        // answer. Sleeping runs no events, so the question stays queued and cannot appear before
        // the dialog is gone. Returning false lets the event continue, and the 30 second limit
        // keeps a run that never asks from hanging the test.
        struct SlowClose : QObject {
            MainFrame* frame;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() != QEvent::Hide) return false;
                QElapsedTimer t;
                t.start();
                while (!frame->engine->waiting_for_answer() && t.elapsed() < 30000) QThread::msleep(2);
                return false;
            }
        } slow_close;
        slow_close.frame = frame;
        frame->popup->installEventFilter(&slow_close);
        // Each question once, as it comes up; the watch ends with the run.
        QTimer watch;
        bool answering = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (answering) return;  // a click of the answer runs the events itself
            // No window yet, or one that is not modal yet, is no error: the next tick, 10 ms
            // later, looks again.
            auto* d = shown_top_level<generation::FileExistsDialog>();
            if (!d || !d->isModal()) return;
            answering = true;
            EXPECT_EQ(d->parentWidget(), frame);  // the main window, which outlives the run
            // The text is stored before the answer, since `d` may not be used afterwards. The list
            // ends up with one entry per window shown, which is what the tests count.
            questions << d->findChild<QLabel*>("message")->text();
            answer(d);  // the window is gone after it
            answering = false;
        });
        watch.start(10);
        // The click is made from within the running loop, so the dialog closes and the questions
        // arrive under the same nesting as in the program.
        ASSERT_TRUE(run_loop_until([&] { click_through_window(popup_button("submit:1")); },
                                   [&] { return !frame->engine->worker_running() && !runtime().processing_flag; }));
        EXPECT_FALSE(frame->popup);
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    // Compares the number of audio frames, not the bytes. That is enough because a newly made file
    // is far shorter than the 500 ms of an earlier one.
    bool unchanged(const QString& name) const { return sndfile_frames(file(name)) == old_frames; }

    const QStringList kOld{"1.mp3", "2.mp3", "3.mp3", "4.mp3"};
    long long old_frames = 0;
    QStringList questions;
};

// One row of the table: what the user does with the window, and what must be true of the
// questions, the files and the service afterwards.
struct ExistingFileCase {
    const char* answer;  // a button of the window, or "title bar" / "Escape"
    bool apply_to_all;
    // 4 when each clash is asked about separately, 1 when the first answer is applied to all.
    int questions;
    bool renamed;         // 1_1.mp3 … 4_1.mp3 beside the earlier files
    bool old_kept;        // 1.mp3 … 4.mp3 as the earlier run left them
    bool made;            // the speech service read the passages
};

// Joins the prepared folder with the parameter interface, so SetUp() runs afresh for each row and
// no row sees files left by another.
class AudioAnswers : public AudioOntoExistingFiles, public ::testing::WithParamInterface<ExistingFileCase> {};

// Traced for "new_name" with apply_to_all: one question about 1.mp3, then eight files, the old
// four unchanged, four speech requests and four completion lines. For "skip" without it: four
// questions, the same four files, no request and four skip lines.
TEST_P(AudioAnswers, EachAnswerOfTheQuestionDoesWhatItSays) {
    const ExistingFileCase& c = GetParam();
    const QString answer = QString::fromLatin1(c.answer);
    run([&](generation::FileExistsDialog* d) {
        // Ticked before the answer is given, because the answer closes the window.
        if (c.apply_to_all) click_through_window(d->apply_to_all, QPoint(8, d->apply_to_all->height() / 2));
        if (answer == "title bar") d->close();
        else if (answer == "Escape") QTest::keyClick(d, Qt::Key_Escape);
        else click_through_window(d->findChild<QPushButton*>(answer));
    });

    ASSERT_EQ(questions.size(), c.questions);
    EXPECT_EQ(questions[0], QStringLiteral("\n파일명 '1.mp3'이 이미 존재합니다.\n어떻게 하시겠습니까?"));
    QStringList expected = kOld;
    // Listed in the order the directory listing sorts them: "1.mp3" comes before "1_1.mp3" because
    // a full stop sorts before an underscore.
    if (c.renamed) expected = {"1.mp3", "1_1.mp3", "2.mp3", "2_1.mp3", "3.mp3", "3_1.mp3", "4.mp3", "4_1.mp3"};
    EXPECT_EQ(files(), expected);
    // Checked for all four names in both directions: after "overwrite" each must have changed,
    // otherwise each must be as it was.
    for (const QString& name : kOld) EXPECT_EQ(unchanged(name), c.old_kept) << name.toStdString();
    for (const QString& name : expected)
        if (!kOld.contains(name)) {
            // A renamed file must hold real audio, not merely exist.
            EXPECT_GT(sndfile_frames(file(name)), 0) << name.toStdString();
        }
    // Skipping must be settled before the service is asked: no request at all, rather than audio
    // that is fetched and thrown away.
    EXPECT_EQ(server.speech().requests(dev::kAudioSpeech).size(), c.made ? 4u : 0u);
    const QStringList lines = logs->messages();
    for (const QString id : {"1", "2", "3", "4"}) {
        // Each passage logs exactly one of the two outcomes, so the two checks expect opposite
        // results.
        EXPECT_EQ(lines.contains(QStringLiteral("Skipped creating speech file for %1").arg(id)), !c.made);
        EXPECT_EQ(lines.join('\n').contains(QStringLiteral("●음성파일_Normal - %1 제작완료.").arg(id)), c.made);
    }
    // The completion line closes the run even when every passage was skipped.
    EXPECT_EQ(lines.last(), QStringLiteral("★★★작업 완료!★★★"));
}

// Closing by the title bar or with Escape has the same expectations as "skip" for a single file,
// so dismissing the window never overwrites anything.
INSTANTIATE_TEST_SUITE_P(Choices, AudioAnswers,
                         ::testing::Values(ExistingFileCase{"overwrite", false, 4, false, false, true},
                                           ExistingFileCase{"overwrite", true, 1, false, false, true},
                                           ExistingFileCase{"new_name", false, 4, true, true, true},
                                           ExistingFileCase{"new_name", true, 1, true, true, true},
                                           ExistingFileCase{"skip", false, 4, false, true, false},
                                           ExistingFileCase{"skip", true, 1, false, true, false},
                                           ExistingFileCase{"title bar", false, 4, false, true, false},
                                           ExistingFileCase{"Escape", false, 4, false, true, false}),
                         [](const ::testing::TestParamInfo<ExistingFileCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "title
                             // bar" becomes "title_bar". The suffix keeps the names unique:
                             // "overwrite" appears twice in the table and gives "overwrite" and
                             // "overwrite_ToAll".
                             std::string name = info.param.answer;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name + (info.param.apply_to_all ? "_ToAll" : "");
                         });

}  // namespace
}  // namespace sorvik::test

namespace sorvik::test {
namespace {

// Screenshots of the four windows over the main window, for a person to look at: test_app
// under Xvfb with QT_QPA_PLATFORM=xcb and SORVIK_SCREENS_DIR set. Skipped everywhere else.
class PromptVoiceScreens : public PromptVoiceLaunch {
protected:
    void SetUp() override {
        // Comes before the base SetUp(), so a skipped run does not start the fixture first.
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        PromptVoiceLaunch::SetUp();
        QDir().mkpath(dir);
    }
    void shoot(const QString& name) {
        ASSERT_TRUE(settle_windows());
        // Window id 0 grabs the whole screen, so the picture shows the window together with what
        // lies behind it. The windows must have settled first, or the shot could catch them half
        // drawn.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name))) << name.toStdString();
    }
    QString dir;
};

TEST_F(PromptVoiceScreens, TheFourWindows) {
    // The presets and the prompt are saved before the editor is opened, so that it has content to
    // show.
    generation::PromptPresets presets = generation::PromptPresets::load();
    presets.save(QStringLiteral("세 문장 요약"), QStringLiteral("지문을 세 문장으로 요약하세요."));
    presets.save(QStringLiteral("어휘 정리"), QStringLiteral("핵심 어휘 10개를 뜻과 함께 정리하세요."));
    ASSERT_TRUE(generation::save_custom_prompt(
        QStringLiteral("다음 지문을 읽고 학생들이 토론할 수 있는 질문 다섯 개를 만드세요. 각 질문 뒤에 예시 답안을 한두 "
                       "문장으로 붙이세요.")));
    open_workbook({{"1", "The first passage."}});
    log_in();
    // The main window goes to the corner of the screen so that the fixed positions used below fall
    // over it.
    root->move(0, 0);

    frame->update_prompt();
    ASSERT_TRUE(frame->prompt_window);
    frame->prompt_window->move(150, 80);
    shoot("prompt_editor_window.png");
    frame->prompt_window->close();

    // The picture has to be taken inside the handler, while the modal window is up. reject() then
    // ends the modal call without confirming the choice.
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
        // Playback is started so that the picture shows a play button in its playing state.
        QTest::mouseClick(w->findChild<QPushButton*>("play:nova"), Qt::LeftButton);
        shoot("voice_options_window.png");
        w->reject();
    });
    frame->open_voice_options();

    bool answered = false;
    // Unlike the two windows before it, this one is returned at once and reports through a
    // callback, so it is moved and photographed here. Rejecting it must still deliver an answer.
    generation::FileExistsDialog* d = generation::custom_file_exists_dialog(
        frame, QStringLiteral("2024 고1 3월 18번.mp3"), [&](const generation::ExistingFileAnswer&) { answered = true; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    d->move(300, 200);
    shoot("file_exists_dialog.png");
    d->reject();
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace sorvik::test

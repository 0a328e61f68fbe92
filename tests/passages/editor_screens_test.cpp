// The editor under Xvfb, for a person to look at: both tabs, 'Edit Cell' and the six popups.
#include "editor_fixture.h"
#include "support/event_pump.h"
#include "support/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace sorvik::passages::test {
namespace {

// Drives the real editor through its buttons and saves a picture of each state. Nothing compares
// the pixels: a test fails only when a window does not open or settle, or a picture cannot be
// saved. Each test opens the editor, brings it into a state, calls shoot, and closes a popup
// before opening the next.
class PassageEditorScreens : public EditorTest {
protected:
    void SetUp() override {
        SORVIK_NEED_SCREENS();
        dir = sorvik::test::screens_dir();
        // This override replaces the inherited SetUp, so the base has to be called here for the
        // workbook fixture to be prepared.
        EditorTest::SetUp();
        QDir().mkpath(dir);
    }
    void shoot(QWidget* w, const QString& name) {
        // A failed ASSERT leaves only shoot; the calling test goes on to its next picture.
        ASSERT_TRUE(sorvik::test::settle_windows());
        const QRect g = w->frameGeometry();
        // Window 0 is the whole screen, cut to the window with its frame. Whatever lies over that
        // area is in the picture too, so the window must be on the screen and in front.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        ASSERT_TRUE(shot.save(QDir(dir).filePath(name)));
    }
    QString dir;
};

TEST_F(PassageEditorScreens, TabsCellPopupAndOptionPopups) {
    open();
    editor->move(0, 0);
    paste(TWO_PASSAGES);
    click(editor->split_button);
    editor->한글삭제checkbox->setChecked(true);
    shoot(editor, "passage_editor_split_tab.png");

    editor->tabs->setCurrentIndex(1);
    editor->check01->setChecked(true);
    editor->check05->setChecked(true);
    shoot(editor, "passage_editor_advanced_tab.png");

    editor->tree_view->select_ids({editor->preview.rows()[0].id});
    const QRect cell = editor->tree_view->visualRect(editor->tree_view->table()->index(0, 1));
    // Item views take mouse events on their viewport, and visualRect gives the cell in the
    // viewport's coordinates.
    QTest::mouseDClick(editor->tree_view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(editor->popup);
    editor->popup->move(200, 100);
    shoot(editor->popup, "passage_editor_edit_cell.png");
    editor->popup_escape();

    const std::vector<std::pair<QPushButton*, QString>> popups = {
        {editor->option_buttons[0], "passage_editor_popup_korean.png"},
        {editor->option_buttons[1], "passage_editor_popup_english.png"},
        {editor->option_buttons[2], "passage_editor_popup_markers.png"},
        {editor->option_buttons[3], "passage_editor_popup_strings.png"},
        {editor->option_buttons[4], "passage_editor_popup_word_count.png"},
        {editor->option_buttons[5], "passage_editor_popup_stems.png"},
    };
    for (const auto& [button, name] : popups) {
        click(button);
        ASSERT_TRUE(editor->popup) << name.toStdString();
        editor->popup->move(300, 100);
        shoot(editor->popup, name);
        editor->popup_escape();
        // Lets the events left by the closed popup run before the next button is clicked.
        QCoreApplication::processEvents();
    }
}

// The two trigger popups of the editor modes, and the text box after an answer filling.
TEST_F(PassageEditorScreens, TriggerPopupsAndAnAnswerFilling) {
    open();
    editor->move(0, 0);
    editor->tabs->setCurrentIndex(1);
    // One trigger per line, set before the popups are opened.
    editor->제목인식 = QStringLiteral("Q\n문제");
    for (const auto& [button, name] : {std::pair{editor->문장합치기_option_button, QStringLiteral("passage_editor_popup_merge.png")},
                                       std::pair{editor->정답채우기_option_button, QStringLiteral("passage_editor_popup_answers.png")}}) {
        click(button);
        ASSERT_TRUE(editor->popup);
        editor->popup->move(300, 100);
        shoot(editor->popup, name);
        editor->popup_escape();
        QCoreApplication::processEvents();
    }
    // Two kinds of question in one text. In the first, answer 1 is "lack", so "a(n) ___" should be
    // seen as "a lack" in the picture.
    paste(QStringLiteral("[문제] 24-06-고3-31\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\n"
                         "Scientists have long known that a(n) ___ of sleep changes how we learn.\n"
                         "① lack\n② excess\n③ pattern\n정답 1\n"
                         "[문제] 24-06-고3-36\n주어진 글 다음에 이어질 글의 순서로 가장 적절한 것을 고르시오.\n"
                         "Many animals store food for the winter.\n(A) Squirrels bury nuts in the ground.\n"
                         "(B) Later they dig them up.\n(C) Some are never found and grow into trees.\n정답 1"));
    // 3 is the button's id in the group, not its place on the screen. The mode has to be chosen
    // before the edit button is pressed, because an edit without a mode is refused.
    click(editor->편집기_radio_var->button(3));
    click(editor->edit_button);
    shoot(editor, "passage_editor_after_answer_filling.png");
}

}  // namespace
}  // namespace sorvik::passages::test

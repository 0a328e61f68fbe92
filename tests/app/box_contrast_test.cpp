// Every window that sets a style sheet of its own raises message boxes that keep the normal
// look: the window's rules select the window, so a box's text stands out from its background.
#include "export/ui/extract_window.h"
#include "export/ui/nothing_to_export_window.h"
#include "generation/make_questions_opening.h"
#include "generation/ui/make_questions_dialog.h"
#include "options/question_options.h"
#include "options/ui/manual_mocktest_popup.h"
#include "options/ui/question_options_dialog.h"
#include "workbook/ui/tool_window.h"
#include "shared/constants.h"
#include "support/box_contrast.h"
#include "root_fixture.h"
#include "workbook/workbook_store.h"

#include <QDir>
#include <QGuiApplication>
#include <memory>

using namespace sorvik;

namespace {

// The look the workbook tools share, without a tool's action.
class PlainToolWindow : public workbook::ui::ToolWindow {
public:
    PlainToolWindow() : ToolWindow(QStringLiteral("SortingTool"), QStringLiteral("정렬"), 400, 300, nullptr) {}
    void run_action() override {}
};

// The single test drives this fixture by handing one window after another to check_boxes_over. The
// helper returns void because the ASSERT macros need that, and a failed ASSERT inside it leaves
// only the helper, so the test goes on to the next window.
class BoxContrast : public test::RootFixture {
protected:
    // Raises every kind of box the windows raise (one button, the yes/no and yes/no/cancel
    // questions) over `window` and checks each one's text.
    void check_boxes_over(QWidget* window, const QString& name) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const struct {
            QMessageBox::Icon icon;
            QMessageBox::StandardButtons buttons;
        } kinds[] = {{QMessageBox::Warning, QMessageBox::Ok},
                     {QMessageBox::Critical, QMessageBox::Ok},
                     {QMessageBox::Information, QMessageBox::Ok},
                     {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel}};
        // Numbers the kinds for the failure message, where "box 3" is the yes/no/cancel question,
        // and limits the screenshot to the first kind.
        int n = 0;
        for (const auto& k : kinds) {
            // Declared inside the loop so that the path set for the first box does not carry over
            // to the later ones, which pass a null path.
            QString shot;
            const QString dir = qEnvironmentVariable("SORVIK_SCREENS_DIR");
            // With the variable unset no path is built. When it is set, the warning box over the
            // login frame gets box_over_login_frame.png.
            if (!dir.isEmpty() && n == 0) {
                QDir().mkpath(dir);
                shot = QDir(dir).filePath(QStringLiteral("box_over_%1.png").arg(name));
            }
            // EXPECT rather than ASSERT, so one unreadable kind does not hide the result of the
            // others. A contrast of exactly 120 passes.
            EXPECT_GE(test::message_box_text_contrast(window, k.icon, k.buttons, shot), 120)
                << name.toStdString() << " box " << n;
            ++n;
        }
    }
};

TEST_F(BoxContrast, BoxesOverEveryStyledWindowKeepReadableText) {
    start_root();
    ASSERT_TRUE(root->login_frame && root->main_frame);
    // Qt keeps a child widget hidden while its parent is hidden, so the root is shown before the
    // helper shows and waits for the frames.
    root->show();
    check_boxes_over(root->login_frame, QStringLiteral("login_frame"));
    check_boxes_over(root->main_frame, QStringLiteral("main_frame"));

    // The context takes the addresses of this state and the two preset objects. They are declared
    // ahead of the dialog, so they outlive it even when a failed ASSERT leaves the test early.
    generation::MakeQuestionsState state;
    nlohmann::ordered_json presets = nlohmann::ordered_json::object(), mock_presets = nlohmann::ordered_json::object();
    generation::reset_make_questions_state(state);
    generation::MakeQuestionsDialogContext mq;
    mq.state = &state;
    mq.make_questions_presets = &presets;
    mq.mock_presets = &mock_presets;
    mq.font = QApplication::font().family();
    auto make_questions = std::make_unique<generation::MakeQuestionsDialog>(std::move(mq), nullptr);
    check_boxes_over(make_questions.get(), QStringLiteral("make_questions"));
    // Each of these windows is destroyed before the next is built, so a later window's boxes are
    // not measured with an earlier dialog still on screen.
    make_questions.reset();

    options::ManualMocktestContext mm;
    mm.default_font = QApplication::font().family();
    mm.실모rows = 실모rows;
    mm.실모rows_with_hard_level = 실모rows_with_hard_level;
    mm.store = &workbook::workbook_store();
    // A stub that answers false for every name, so the composer is built as if no manual text
    // existed.
    mm.has_manual_text = [](const QString&) { return false; };
    auto composer = std::make_unique<options::ManualMocktestPopup>(std::move(mm), nullptr);
    check_boxes_over(composer.get(), QStringLiteral("manual_mocktest"));
    composer.reset();

    nlohmann::ordered_json box_presets = nlohmann::ordered_json::object();
    booklet::ui::ExtractWindowContext ex;
    ex.font = QApplication::font().family();
    ex.files = booklet::ExtractFiles::in_app_data();
    ex.box_presets = &box_presets;
    auto extract = std::make_unique<booklet::ui::ExtractWindow>(std::move(ex), nullptr);
    check_boxes_over(extract.get(), QStringLiteral("extract"));
    extract.reset();

    const options::OptionDialogKind* kind = options::option_dialog_kind(QStringLiteral("빈칸추론"));
    // The pointer is dereferenced on the next statement, so a null one has to end the test here.
    // The tool window and the nothing-to-export window then go unchecked.
    ASSERT_TRUE(kind);
    auto option_dialog = std::make_unique<options::QuestionOptionsDialog>(*kind, nullptr,
                                                                          QApplication::font().family(), nullptr);
    check_boxes_over(option_dialog.get(), QStringLiteral("option_dialog"));
    option_dialog.reset();

    auto tool = std::make_unique<PlainToolWindow>();
    check_boxes_over(tool.get(), QStringLiteral("tool_window"));
    tool.reset();

    auto nothing = std::make_unique<booklet::ui::NothingToExportWindow>(QApplication::font().family(), nullptr);
    // The unique_ptr owns this window. With delete-on-close set, Qt would also delete it after a
    // close, so the attribute is cleared before the window is first shown.
    nothing->setAttribute(Qt::WA_DeleteOnClose, false);
    check_boxes_over(nothing.get(), QStringLiteral("nothing_to_export"));
}

}  // namespace

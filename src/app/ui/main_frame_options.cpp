// MainFrame: the per-type options. The fifteen launchers open the option dialog of one type
// from the Make Questions dialog, the question editor and the manual mock-test composer; the
// two save callbacks keep hand-marked passages in manual_edited_texts; the manual placement
// windows and the sample editor open over everything; "문제 출제 옵션 초기화" writes the option
// file anew. call_launcher dispatches every launcher by name.
#include "app/ui/main_frame.h"
#include "generation/make_questions_opening.h"
#include "generation/ui/make_questions_dialog.h"
#include "options/question_options.h"
#include "options/ui/copy_question_popup.h"
#include "options/ui/manual_placement_popup.h"
#include "options/ui/question_options_dialog.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"

#include <QDebug>
#include <QMainWindow>

namespace sorvik {

namespace {

using Launcher = void (MainFrame::*)(bool, const std::optional<options::MockTestArgs>&);

// The launcher of a name; a name with parentheses ("내용일치(한)_option") is the same launcher.
Launcher launcher_method(const QString& name) {
    // Built once, on the first call. The keys must be in the form that normalized_launcher_name()
    // returns, because the lookup uses the normalized name. A new launcher needs an entry here as
    // well as its SORVIK_LAUNCHER line below; without the entry, call_launcher() would pass its
    // name on to not_built().
    static const std::map<QString, Launcher> table = {
        {QStringLiteral("어휘3단계_option"), &MainFrame::어휘3단계_option},
        {QStringLiteral("내용일치_option"), &MainFrame::내용일치_option},
        {QStringLiteral("내용일치한_option"), &MainFrame::내용일치한_option},
        {QStringLiteral("함축의미_option"), &MainFrame::함축의미_option},
        {QStringLiteral("빈칸추론_option"), &MainFrame::빈칸추론_option},
        {QStringLiteral("추론_option"), &MainFrame::추론_option},
        {QStringLiteral("추론불가_option"), &MainFrame::추론불가_option},
        {QStringLiteral("순서_option"), &MainFrame::순서_option},
        {QStringLiteral("삽입_option"), &MainFrame::삽입_option},
        {QStringLiteral("요지_option"), &MainFrame::요지_option},
        {QStringLiteral("요약_option"), &MainFrame::요약_option},
        {QStringLiteral("영작1_option"), &MainFrame::영작1_option},
        {QStringLiteral("영작2_option"), &MainFrame::영작2_option},
        {QStringLiteral("동형문제_option"), &MainFrame::동형문제_option},
        {QStringLiteral("빈칸추론_option_from검토창"), &MainFrame::빈칸추론_option_from검토창},
    };
    const auto it = table.find(options::normalized_launcher_name(name));
    // A null pointer tells call_launcher() that the name is not an option launcher, and it goes on
    // to the remaining names.
    return it == table.end() ? nullptr : it->second;
}

}  // namespace

// The name alone picks the action. The flag and the mock-test arguments reach the launchers of the
// table; the other branches take no arguments, and a name that matches nothing ends in
// not_built().
void MainFrame::call_launcher(const QString& launcher, bool 자동실모flag,
                              const std::optional<options::MockTestArgs>& mock_test) {
    if (launcher == generation::MANUAL_MOCKTEST_LAUNCHER) {
        open_question_count_popup();
    } else if (const Launcher method = launcher_method(launcher)) {
        (this->*method)(자동실모flag, mock_test);
    } else if (launcher == QStringLiteral("open_custom_options")) {
        open_custom_options();
    } else if (launcher == QStringLiteral("open_voice_options")) {
        open_voice_options();
    } else if (launcher == QStringLiteral("update_prompt")) {
        update_prompt();
    } else {
        not_built(launcher);
    }
}

// The identifier is both the method's name and, through #Name, the text given to
// open_options_launcher(). So 추론_option calls it with "추론_option", and renaming a method also
// changes the name that launcher_info() is asked for.
#define SORVIK_LAUNCHER(Name)                                                                                 \
    void MainFrame::Name(bool 자동실모flag, const std::optional<options::MockTestArgs>& mock_test) {           \
        open_options_launcher(QStringLiteral(#Name), 자동실모flag, mock_test);                                 \
    }
SORVIK_LAUNCHER(어휘3단계_option)
SORVIK_LAUNCHER(내용일치_option)
SORVIK_LAUNCHER(내용일치한_option)
SORVIK_LAUNCHER(함축의미_option)
SORVIK_LAUNCHER(빈칸추론_option)
SORVIK_LAUNCHER(추론_option)
SORVIK_LAUNCHER(추론불가_option)
SORVIK_LAUNCHER(순서_option)
SORVIK_LAUNCHER(삽입_option)
SORVIK_LAUNCHER(요지_option)
SORVIK_LAUNCHER(요약_option)
SORVIK_LAUNCHER(영작1_option)
SORVIK_LAUNCHER(영작2_option)
SORVIK_LAUNCHER(동형문제_option)
SORVIK_LAUNCHER(빈칸추론_option_from검토창)
#undef SORVIK_LAUNCHER

void MainFrame::open_options_launcher(const QString& launcher, bool 자동실모flag,
                                      const std::optional<options::MockTestArgs>& mock_test) {
    // The kind found here decides the path: the same-form window, a dialog with an empty context,
    // a dialog opened from the review window, or a dialog that needs passage numbers. A name
    // without an entry opens nothing.
    const std::optional<options::LauncherInfo> info = options::launcher_info(launcher);
    if (!info) return;
    QWidget* parent = root ? static_cast<QWidget*>(root) : static_cast<QWidget*>(this);

    // This kind has its own window and leaves before any placement context is built. Without
    // mock-test arguments the three fields below keep the defaults of CopyQuestionArgs.
    if (info->kind == options::LauncherKind::SameForm) {
        options::CopyQuestionArgs a;
        a.parent = parent;
        a.default_font = default_font;
        if (mock_test) {
            a.is_manual_mocktest = mock_test->is_manual_mocktest;
            a.row_idx = mock_test->row_idx;
            a.manual_mocktest_popup = mock_test->manual_mocktest_popup;
        }
        // This calls the frame's member of that name, which set_option_windows() fills, so that
        // method must have run before a launcher of this kind is used.
        CopyQuestionPopup(a);
        return;
    }
    // These types get a default context, so the mock-test arguments and the passage boxes play no
    // part for them.
    if (info->kind == options::LauncherKind::RangeOrMode) {
        open_option_dialog(info->유형, {});
        return;
    }

    // The manual-placement dialogs get the full argument set.
    options::ManualPlacementContext m;
    m.excel_file = runtime().excel_file.value_or(QString());
    m.유형 = info->유형;
    // Outside the composer these fields keep their defaults; the workbook path and the type are
    // set in both cases.
    if (mock_test) {
        m.실모flag = mock_test->실모flag;
        m.수동출제할지문번호 = mock_test->수동출제할지문번호;
        m.row_idx = mock_test->row_idx;
        m.난이도 = mock_test->난이도;
        m.manual_mocktest_popup = mock_test->manual_mocktest_popup;
    }
    // Returns before the passage choice below, so the number boxes are not read and cannot refuse
    // the dialog. passage_ids keeps its default.
    if (info->kind == options::LauncherKind::FromReview) {
        m.검토창에서넘어옴 = true;
        open_option_dialog(info->유형, m);
        return;
    }
    // A box that shows its grey hint is empty to the launchers.
    const options::PassageChoice choice = options::choose_passage_ids(
        info->kind, 자동실모flag, mock_test.has_value(), make_questions_state.지문번호입력창in문제제작.value(),
        make_questions_state.지문번호입력창.value());
    // A refusal opens no option dialog. The box stands over the Make Questions dialog if that is
    // open, as the missing numbers are entered there, and otherwise over the main window.
    if (choice.refused) {
        QWidget* box_parent = popup ? static_cast<QWidget*>(popup.data()) : parent;
        ui::show_info(box_parent, options::NO_PASSAGE_IDS_TITLE, options::NO_PASSAGE_IDS_TEXT);
        return;
    }
    m.passage_ids = choice.passage_ids;
    open_option_dialog(info->유형, m);
}

// The common end of the dialog paths in open_options_launcher(). A type for which
// make_question_options() returns null opens nothing and leaves options_popup as it was.
void MainFrame::open_option_dialog(const QString& 유형, const options::ManualPlacementContext& manual) {
    QWidget* parent = root ? static_cast<QWidget*>(root) : static_cast<QWidget*>(this);
    options::QuestionOptionsDialog* dialog = options::make_question_options(유형, parent, default_font, this, manual);
    if (!dialog) return;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Modal over every window, the Make Questions dialog included, without a blocking loop.
    dialog->setWindowModality(Qt::ApplicationModal);
    options_popup = dialog;
    dialog->show();
    dialog->activateWindow();
}

// ---- the hand-marked passages ----

void MainFrame::save_manual_placement_text일반(int, const QString& 수동출제할지문번호, const QString& 유형,
                                            const QString&, const QString& edited_text) {
    // The key is made of the passage number and the type, so saving the same pair again replaces
    // the earlier text. The two unnamed parameters, the row and the level, are not used here.
    manual_edited_texts[options::manual_text_key(수동출제할지문번호, 유형)] = edited_text;
}

// Here the level is part of the key, so one passage and type can hold a separate text for each
// level. The composer's has_manual_text callback looks in this same map, so its keys must be built
// in the same way.
void MainFrame::save_manual_placement_text실모(int, const QString& 수동출제할지문번호, const QString& 유형,
                                            const QString& 난이도, const QString& edited_text) {
    manual_edited_texts[options::manual_text_key_실모(수동출제할지문번호, 유형, 난이도)] = edited_text;
}

// Goes through a replaceable member and does nothing while that member is empty, that is, until
// set_option_windows() or other code has filled it.
void MainFrame::open_manual_question_selection(const options::ManualSelectionArgs& args) {
    if (ManualQuestionPopup문제선택) ManualQuestionPopup문제선택(args);
}

void MainFrame::open_manual_placement(const options::ManualPlacementArgs& args) {
    if (ManualPlacementPopup) ManualPlacementPopup(args);
}

namespace {
// Modal over every window, the Make Questions dialog and the composer included, without a
// blocking loop; gone when closed.
void open_modal(QDialog* window, QPointer<QDialog>& held) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because Qt does not apply a change of modality to a window that is
    // already visible.
    window->setWindowModality(Qt::ApplicationModal);
    // QPointer turns null by itself when the dialog is deleted on closing, so the member does not
    // dangle. Overwriting it does not close a window it held before.
    held = window;
    window->show();
    window->activateWindow();
}
}  // namespace

// Fills the three members through which the option windows are opened. The lambdas hold this
// frame, so they must not be called after it is gone. Inside them the options:: prefix is needed,
// because the frame's own members have the same names as the window classes and would be found
// first.
void MainFrame::set_option_windows() {
    ManualQuestionPopup문제선택 = [this](const options::ManualSelectionArgs& args) {
        open_modal(new options::ManualQuestionPopup문제선택(args, this), manual_selection_popup);
    };
    ManualPlacementPopup = [this](const options::ManualPlacementArgs& args) {
        open_modal(new options::ManualPlacementPopup(args), manual_placement_popup);
    };
    CopyQuestionPopup = [this](const options::CopyQuestionArgs& args) {
        open_modal(new options::CopyQuestionPopup(args), copy_question_popup);
    };
}

// ---- "문제 출제 옵션 초기화" ----

void MainFrame::default_options() {
    QWidget* parent = root ? static_cast<QWidget*>(root) : static_cast<QWidget*>(this);
    // The question comes before the file is touched, so any answer but yes leaves the options as
    // they were.
    if (!ui::ask_yes_no(parent, options::RESET_TITLE, options::RESET_QUESTION, ui::BoxIcon::Warning)) return;
    QString error;
    if (!options::write_default_options(make_questions_options_file_path, &error)) {
        // The reset reports nothing to the user; the console keeps the reason.
        qWarning().noquote() << "option reset failed:" << make_questions_options_file_path << error;
        return;
    }
    // Reached only after a successful write, so the user is not told of a reset that failed.
    ui::show_info(parent, options::RESET_DONE_TITLE, options::RESET_DONE_TEXT);
}

}  // namespace sorvik

// The Make Questions dialog: tabs "문제출제", "자료제작" and "실전모의" over a MakeQuestionsState
// that the main window owns. Every change in a widget is written into the state at once, so the
// state is what the launch checks, the state files and the run read; the dialog itself holds
// nothing that outlives it.
//
// What the dialog cannot do by itself (start the run, open the option windows, the manual mock
// test) goes back to its opener through the functions of MakeQuestionsDialogContext.
#pragma once

#include "generation/make_questions_state.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTabWidget;
class QTextEdit;
class QKeyEvent;

namespace sorvik::generation {

struct MakeQuestionsDialogContext {
    MakeQuestionsState* state = nullptr;      // owned by the opener; outlives the dialog
    ojson* make_questions_presets = nullptr;  // the question/material preset store
    ojson* mock_presets = nullptr;            // the mock-test preset store
    QString font;                             // the UI font family
    // "출제 시작" on any tab and Command/Control+Return.
    std::function<void()> submit;
    // An option button: "«type»_option" (내용일치(한): "내용일치한_option") with 자동실모flag true on
    // tab "실전모의"; "open_custom_options", "open_voice_options"; "open_question_count_popup" for
    // "수동출제" (the opener closes the dialog without writing its state once its checks pass).
    std::function<void(const QString& launcher, bool 자동실모flag)> launch;
};

class MakeQuestionsDialog : public QDialog {
public:
    // Builds the three tabs from the state (which the opener has reset from the state files),
    // applying the remember rule to the passage-number boxes.
    MakeQuestionsDialog(MakeQuestionsDialogContext context, QWidget* parent);
    ~MakeQuestionsDialog() override;

    // "취소", Escape and the window's close: writes the dialog's memory, then closes.
    void cancel_select();
    // Closes without writing anything (after a successful submit, or "수동출제").
    void close_without_saving();
    // Shows the state's ticks again (after the opener changed one, e.g. set_custom_checkbox_state).
    void refresh_ticks();

    QTabWidget* questions_tabview = nullptr;
    QTextEdit* 지문번호입력창in문제제작 = nullptr;
    QTextEdit* 지문번호입력창in자료제작 = nullptr;
    QTextEdit* 지문번호입력창 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace sorvik::generation

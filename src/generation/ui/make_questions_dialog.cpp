// The Make Questions dialog itself: its window, the tab widget over the three tabs, the remember
// rule applied at opening, Command/Control+Return, and the ways of closing (cancel, Escape, the
// window's close button, a close without saving). What the tabs are built of is in the
// make_questions_*.cpp files beside it (see make_questions_dialog_impl.h).
#include "generation/ui/make_questions_dialog.h"

#include "generation/make_questions_opening.h"
#include "generation/ui/make_questions_dialog_impl.h"
#include "shared/runtime.h"
#include "shared/ui/dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sorvik::generation {

using namespace make_questions_look;

MakeQuestionsDialog::Impl::Impl(MakeQuestionsDialog* dialog, MakeQuestionsDialogContext context)
    : q(dialog),
      ctx(std::move(context)),
      st(ctx.state ? *ctx.state : own_state),
      presets(ctx.make_questions_presets ? *ctx.make_questions_presets : own_presets),
      mock_presets(ctx.mock_presets ? *ctx.mock_presets : own_mock_presets),
      family(ctx.font) {
    if (!ctx.state) reset_make_questions_state(own_state);
}

namespace {

// Focus changes of the passage-number boxes: the hint goes and comes back.
class BoxFilter : public QObject {
public:
    BoxFilter(QObject* parent, std::function<void(QObject*, bool)> focus) : QObject(parent), focus_(std::move(focus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) focus_(watched, true);
        if (event->type() == QEvent::FocusOut) focus_(watched, false);
        return false;
    }

private:
    std::function<void(QObject*, bool)> focus_;
};

}  // namespace

MakeQuestionsDialog::MakeQuestionsDialog(MakeQuestionsDialogContext context, QWidget* parent)
    : QDialog(parent), d_(std::make_unique<Impl>(this, std::move(context))) {
    Impl& d = *d_;
    setWindowTitle(QStringLiteral("문제 유형 선택"));
#if defined(Q_OS_MACOS)
    const int width = 560;
#else
    const int width = 600;
#endif
    setFixedWidth(width);
    setMinimumHeight(600);
    resize(width, 600);
    setModal(true);
    setFont(d.font(11));
    // Only this window: the boxes and windows it opens keep their own look.
    setObjectName(QStringLiteral("MakeQuestionsDialog"));
    setStyleSheet(QStringLiteral("QDialog#MakeQuestionsDialog { background: black; }"));

    d.box_filter = new BoxFilter(this, [this](QObject* w, bool in) { d_->focus_changed(w, in); });

    questions_tabview = new QTabWidget(this);
    questions_tabview->setObjectName(QStringLiteral("questions_tabview"));
    questions_tabview->setAttribute(Qt::WA_StyledBackground, true);
    questions_tabview->tabBar()->setFont(d.font(11, true));
    questions_tabview->tabBar()->setExpanding(true);
    questions_tabview->setStyleSheet(
        QStringLiteral("QTabWidget#questions_tabview { background: %1; }"
                       " QTabWidget::pane { border: none; background: %2; }"
                       " QTabBar { background: %1; }"
                       " QTabBar::tab { background: %3; color: white; padding: 6px 18px; margin: 4px 2px 0 2px;"
                       " border-top-left-radius: 6px; border-top-right-radius: 6px; }"
                       " QTabBar::tab:selected { background: %4; }")
            .arg(C_CREAM, C_DARK, C_TAB_OTHER, C_ORANGE));

    // Passage-number boxes: the remember rule fills them before the tabs show them.
    const RememberOutcome remembered = apply_remember_rule(d.st, d.passagenum, runtime().excel_file);
    for (FetchStatus f : remembered.fetches)
        if (f == FetchStatus::NoWorkbook) ui::show_error(this, QStringLiteral("Error"), NO_WORKBOOK_MESSAGE);

    questions_tabview->addTab(d.question_tab(), TAB_NAMES[0]);
    questions_tabview->addTab(d.material_tab(), TAB_NAMES[1]);
    questions_tabview->addTab(d.mock_tab(), TAB_NAMES[2]);
    questions_tabview->setCurrentIndex(0);

    지문번호입력창in문제제작 = d.boxes[0].edit;
    지문번호입력창in자료제작 = d.boxes[1].edit;
    지문번호입력창 = d.boxes[2].edit;
    const bool flags[3] = {remembered.flags.문제, remembered.flags.자료, remembered.flags.실모};
    for (int i = 0; i < 3; ++i) {
        QSignalBlocker b(d.remember[i]);
        d.remember[i]->setChecked(flags[i]);
        d.show_box(i);
    }
    d.show_groups();

    QObject::connect(questions_tabview, &QTabWidget::currentChanged, this, [this](int index) {
        d_->st.on_tab_clicked(index);
        d_->show_groups();
    });

    auto* submit_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    submit_key->setContext(Qt::WindowShortcut);
    QObject::connect(submit_key, &QShortcut::activated, this, [this] { d_->submit(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(questions_tabview);

    // The passage count follows the mock-test box from here on.
    d.update_passage_count();
}

MakeQuestionsDialog::~MakeQuestionsDialog() {
    // The children outlive d_ by a moment while QWidget deletes them: nothing they send may reach it.
    for (QObject* o : findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
    delete d_->box_filter;
    d_->box_filter = nullptr;
    d_->tooltips.clear();
}

void MakeQuestionsDialog::cancel_select() {
    if (!d_->closing) d_->save_memory();
    close_without_saving();
}

void MakeQuestionsDialog::close_without_saving() {
    d_->closing = true;
    close();
}

void MakeQuestionsDialog::refresh_ticks() {
    Impl& d = *d_;
    Impl::Sync s(d);
    for (auto& [key, box] : d.tick_boxes) box->setChecked(d.st.tick(key));
    for (std::size_t i = 0; i < d.hard_boxes.size(); ++i)
        if (d.hard_boxes[i]) d.hard_boxes[i]->setChecked(d.st.실모checkbox_vars[i].second);
}

void MakeQuestionsDialog::closeEvent(QCloseEvent* event) {
    // The window's close button is a cancel.
    if (!d_->closing) {
        d_->save_memory();
        d_->closing = true;
    }
    QDialog::closeEvent(event);
}

void MakeQuestionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel_select();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::generation

/*
 * Offers three large buttons and replaces itself with the window of the one pressed. Each button's
 * handler creates its window and hands it to leave_for, which shows it, hides the chooser and
 * schedules its deletion. Leaving by Escape or the close box goes through closeEvent instead. Both
 * ways hide the tips and run the main window's callback, so a change to that cleanup belongs in
 * both.
 */
#include "bank/ui/load_text_or_question_popup.h"

#include "bank/ui/bank_style.h"
#include "bank/ui/drag_drop_dialog_tk.h"
#include "bank/ui/load_questions_popup.h"
#include "bank/ui/load_questions_variant.h"
#include "shared/app_paths.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik::bank {

LoadTextOrQuestionPopup::LoadTextOrQuestionPopup(BankWindowArgs args)
    : QDialog(args.parent), args_(std::move(args)) {
    if (args_.default_font.isEmpty()) args_.default_font = QStringLiteral("Arial");
    set_up_bank_window(this, QStringLiteral("LoadTextOrQuestionPopup"), QStringLiteral("지문/문제 불러오기"),
                       QSize(600, 250));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row);
    passages_button = make_choice(QStringLiteral("지문만 불러오기"));
    originals_button = make_choice(QStringLiteral("기출문제(원본) 불러오기"));
    variants_button = make_choice(QStringLiteral("변형문제 불러오기"));
    for (QPushButton* b : {passages_button, originals_button, variants_button}) {
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(5, 10, 5, 10);
        cell->addWidget(b);
        row->addLayout(cell, 1);
    }
    // Each tip is attached to a button that must already exist, so the tips come after the loop
    // that lays the buttons out.
    tips.push_back(std::make_unique<ToolTip유형설명>(passages_button, PASSAGES_ONLY_TIP, args_.default_font, 500));
    tips.push_back(std::make_unique<ToolTip유형설명>(originals_button, ORIGINAL_QUESTIONS_TIP, args_.default_font, 500));
    tips.push_back(std::make_unique<ToolTip유형설명>(variants_button, VARIANT_SETS_TIP, args_.default_font, 500));

    QObject::connect(passages_button, &QPushButton::clicked, this, [this] {
        // The new window takes its own copy of the arguments, so args_ stays usable for the
        // callback in leave_for. Its parent is args_.parent rather than this chooser, so deleting
        // the chooser does not delete it.
        leave_for(new LoadQuestionsPopup(args_));
    });
    QObject::connect(originals_button, &QPushButton::clicked, this, [this] { leave_for(new DragDropDialogTK(args_)); });
    QObject::connect(variants_button, &QPushButton::clicked, this,
                     [this] { leave_for(new LoadQuestions_변형문제(args_)); });
}

LoadTextOrQuestionPopup::~LoadTextOrQuestionPopup() = default;

QPushButton* LoadTextOrQuestionPopup::make_choice(const QString& text) {
    // The button itself has no text, since the wrapping label inside shows it. The accessible name
    // set below gives the text back to screen readers.
    auto* b = make_bank_button(QString(), args_.default_font, 14);
    b->setObjectName(QStringLiteral("choice"));
    b->setMinimumSize(150, 150);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setAccessibleName(text);
    // The logo above a text that may wrap: two labels inside the button, transparent to the mouse.
    auto* v = new QVBoxLayout(b);
    v->setContentsMargins(6, 10, 6, 10);
    v->setSpacing(6);
    auto* logo = new QLabel;
    // Scaling keeps the proportions within 50 by 50, so a 200 by 100 image becomes 50 by 25. If
    // the image cannot be loaded, the label is simply empty and the button still works.
    logo->setPixmap(QPixmap(QDir(assets_dir()).filePath(QStringLiteral("images/wexmoorlogo.png")))
                        .scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("choice_text"));
    label->setFont(bank_font(args_.default_font, 14, true));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    for (QLabel* l : {logo, label}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addStretch(1);
    v->addWidget(logo);
    v->addWidget(label);
    v->addStretch(1);
    return b;
}

// Shows the new window before hiding the chooser, so there is no moment with neither on screen.
// The chooser is hidden rather than closed, because close() would run closeEvent and with it the
// callback a second time.
void LoadTextOrQuestionPopup::leave_for(QWidget* window) {
    importer = window;
    window->show();
    window->raise();
    window->activateWindow();
    for (auto& t : tips) t->hide_tip();
    hide();
    // The callback is optional, so it is tested before the call.
    if (args_.rebind_all_menubutton_tooltips) args_.rebind_all_menubutton_tooltips();
    // Never shown again: the next "Load from" builds a new chooser.
    deleteLater();
}

void LoadTextOrQuestionPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent does the cleanup, the same as for the close box.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoadTextOrQuestionPopup::closeEvent(QCloseEvent* event) {
    for (auto& t : tips) t->hide_tip();
    if (args_.rebind_all_menubutton_tooltips) args_.rebind_all_menubutton_tooltips();
    QDialog::closeEvent(event);
}

}  // namespace sorvik::bank

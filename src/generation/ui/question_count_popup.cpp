/*
 * Builds a small modal dialog of fixed size that shows a passage count and asks for a number of
 * questions. The button and the Return key both end in on_confirm_, which receives the entry's raw
 * text. Neither path parses that text or closes the dialog, so after a confirm the window stays
 * until the callback or the user closes it.
 */
#include "generation/ui/question_count_popup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik::generation {

// passage_count is written into its label once, here; a queue that changes later does not reach an
// open popup.
QuestionCountPopup::QuestionCountPopup(int passage_count, const QString& font_family,
                                       std::function<void(const QString&)> on_confirm, QWidget* parent)
    : QDialog(parent), on_confirm_(std::move(on_confirm)) {
    setObjectName(QStringLiteral("QuestionCountPopup"));
    setWindowTitle(QStringLiteral("출제 문항 수 설정"));
    setFixedSize(300, 200);
    setModal(true);
    // The dialog's font passes down to its child widgets, and only the widgets given the bold copy
    // differ from it.
    QFont base(font_family);
    base.setPointSize(11);
    setFont(base);
    QFont bold = base;
    bold.setBold(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(24, 24, 24, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    auto* queue_label = new QLabel(QStringLiteral("현재 대기열 지문 수: "));
    queue_label->setFont(bold);
    auto* queue_count = new QLabel(QString::number(passage_count));
    queue_count->setObjectName(QStringLiteral("queue_count"));
    auto* count_label = new QLabel(QStringLiteral("출제할 문항 수: "));
    count_label->setFont(bold);
    question_count_entry = new QLineEdit;
    question_count_entry->setObjectName(QStringLiteral("question_count_entry"));
    question_count_entry->setFixedWidth(50);
    grid->addWidget(queue_label, 0, 0, Qt::AlignLeft);
    grid->addWidget(queue_count, 0, 1, Qt::AlignLeft);
    grid->addWidget(count_label, 1, 0, Qt::AlignLeft);
    grid->addWidget(question_count_entry, 1, 1, Qt::AlignLeft);
    // Column 2 and row 2 hold no widget. Their stretch takes the spare room and keeps the labels
    // and the entry together at the top left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    layout->addWidget(body, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("count_bar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#count_bar { background: #2B3D2D; }"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(10, 10, 10, 10);
    auto* ok = new QPushButton(QStringLiteral("확인"));
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setFixedSize(100, 30);
    ok->setFont(bold);
    // With auto-default off, Return on a focused button is not a click but passes up to
    // keyPressEvent.
    ok->setAutoDefault(false);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: #FEF9E0; color: black; border: none; border-radius: 4px; }"
                                     " QPushButton:hover { background: #DDA15C; }"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        if (on_confirm_) on_confirm_(question_count_entry->text());
    });
    h->addStretch(1);
    h->addWidget(ok);
    h->addStretch(1);
    layout->addWidget(bar);

    question_count_entry->setFocus();
}

// Return typed in the entry arrives here too, since QLineEdit leaves that key to its parent.
void QuestionCountPopup::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries KeypadModifier, so both states count as a plain key press.
    // Combinations such as Shift+Return go on to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (on_confirm_) on_confirm_(question_count_entry->text());
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // close() takes the same path as the title bar's button.
            close();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace sorvik::generation

/*
 * Shows a notice in a non-modal window and hands the state of its checkbox to a callback when the
 * user confirms. The button, the three shortcuts and the key handler all end in confirm(), which
 * calls `on_confirm` and then accepts the dialog. Closing the window itself does not pass through
 * confirm(), so the callback stays silent.
 */
#include "app/ui/usage_guide.h"

#include "app/notices.h"
#include "app/ui/notice_window.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace sorvik::app {

UsageGuide::UsageGuide(QWidget* parent, const QString& text, bool dont_show_again_ticked,
                       const QString& font_family, std::function<void(const QString& link)> open_link)
    : QDialog(parent), shown_(text.isEmpty() ? EMPTY_GUIDE_TEXT : text) {
    // The dialog deletes itself once closed, so a pointer kept elsewhere must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(NOTICE_TITLE);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    resize(700, 400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    text_box = make_linked_text_box(this, shown_, font_family, std::move(open_link));
    column->addWidget(text_box, 1);
    BottomBar bar = make_bottom_bar(this, true, font_family);
    dont_show_again = bar.checkbox;
    dont_show_again->setChecked(dont_show_again_ticked);
    confirm_button = bar.confirm;
    column->addWidget(bar.bar);
    connect(confirm_button, &QPushButton::clicked, this, [this] { confirm(); });
    // Escape and Return confirm too, wherever the focus is inside the guide.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Return is the main key and Enter the keypad's, two separate key codes. Each shortcut is
        // a child of the guide and goes with it.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { confirm(); });
    }
    // The window's close button rejects: nothing is written.
}

void UsageGuide::keyPressEvent(QKeyEvent* event) {
    // The same keys when they reach the window itself (the shortcuts need it to be active).
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        confirm();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void UsageGuide::confirm() {
    // The box is read before accept(), which starts the deletion. With no callback set the guide
    // still closes.
    if (on_confirm) on_confirm(dont_show_again->isChecked());
    accept();
}

}  // namespace sorvik::app

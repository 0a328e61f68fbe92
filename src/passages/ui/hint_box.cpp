/*
 * Keeps the hint as real text in the box, with showing_ telling it from typed text; the look stays
 * as it was until show_hint(), show_text() or a focus change sets it.
 */
#include "passages/ui/hint_box.h"

#include <QEvent>
#include <QFont>
#include <QStyle>
#include <QTextCursor>

namespace sorvik::passages::ui {

void replace_all_text(QPlainTextEdit* box, const QString& text) {
    QTextCursor c(box->document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(text);
    c.endEditBlock();
}

HintBox::HintBox(QPlainTextEdit* box, QString hint, QString family, int hint_size, int text_size)
    : QObject(box), box_(box), hint_(std::move(hint)), family_(std::move(family)), hint_size_(hint_size),
      text_size_(text_size) {
    box_->installEventFilter(this);
}

void HintBox::set_look(bool hint) {
    showing_ = hint;
    box_->setProperty("hint", hint);
    box_->setFont(QFont(family_, hint ? hint_size_ : text_size_));
    // A style sheet does not re-evaluate rules on a dynamic property by itself; unpolishing and
    // polishing applies the new "hint" value.
    box_->style()->unpolish(box_);
    box_->style()->polish(box_);
}

void HintBox::show_hint() {
    if (box_->toPlainText() != hint_) replace_all_text(box_, hint_);
    set_look(true);
}

void HintBox::show_text() { set_look(false); }

QString HintBox::typed_text() const { return showing_ ? QString() : box_->toPlainText(); }

bool HintBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::FocusIn) {
            // Compares the text rather than showing_, so a hint put there by other means is
            // cleared too.
            if (box_->toPlainText().trimmed() == hint_.trimmed()) {
                replace_all_text(box_, QString());
                set_look(false);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (box_->toPlainText().trimmed().isEmpty()) show_hint();
        }
    }
    // The event goes on to the box, which needs it for its cursor.
    return false;
}

}  // namespace sorvik::passages::ui

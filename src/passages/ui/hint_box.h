// The text boxes of the passage editor: the box that shows a grey hint as its own text while it
// is empty (getting the focus clears the hint, losing it with nothing typed puts the hint back;
// a reader gets the hint as ordinary text unless it asks showing_hint()), the whole-text edit
// the engines make, and the font helper the editor's rows are built with.
#pragma once

#include <QFont>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>

namespace sorvik::passages::ui {

// Gives a widget the UI font at a size (points) and hands it back, for building rows inline.
template <class W>
W* with_font(W* widget, const QString& family, int size) {
    widget->setFont(QFont(family, size));
    return widget;
}

// The box's whole text replaced as one edit, so the box's own undo can take it back (setPlainText
// would wipe the history).
void replace_all_text(QPlainTextEdit* box, const QString& text);

class HintBox : public QObject {
public:
    HintBox(QPlainTextEdit* box, QString hint, QString family, int hint_size, int text_size);

    void show_hint();
    // Leaves the hint state: the box shows its text black at the typed size.
    void show_text();
    bool showing_hint() const { return showing_; }
    // The box's text, or nothing while it shows the hint.
    QString typed_text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_look(bool hint);

    QPlainTextEdit* box_;
    QString hint_;
    QString family_;
    int hint_size_;
    int text_size_;
    bool showing_ = false;
};

}  // namespace sorvik::passages::ui

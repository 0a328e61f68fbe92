// A text box that shows a grey hint as its own text while it is empty: getting the focus
// clears the hint, losing it with nothing typed puts the hint back. A reader gets the hint as
// ordinary text unless it asks showing_hint().
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QString>

namespace sorvik::passages::ui {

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
    const QString& hint() const { return hint_; }
    QPlainTextEdit* box() const { return box_; }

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

// The usage guide ("알림"): the guide's text with its link, a "다시 보지 않기" box and
// "확인". Not modal. "확인", Escape and Return write the box and close; the window's close
// button closes without writing.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QPushButton;
class QTextBrowser;

namespace sorvik::app {

class UsageGuide : public QDialog {
public:
    UsageGuide(QWidget* parent, const QString& text, bool dont_show_again_ticked, const QString& font_family,
               std::function<void(const QString& link)> open_link);

    // Called with the box's state when the guide is confirmed, before it closes.
    std::function<void(bool dont_show_again)> on_confirm;

    QTextBrowser* text_box = nullptr;
    QCheckBox* dont_show_again = nullptr;
    QPushButton* confirm_button = nullptr;
    QString shown_text() const { return shown_; }

    void confirm();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString shown_;
};

}  // namespace sorvik::app
